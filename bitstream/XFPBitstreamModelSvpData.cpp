// The conversion of a bitstream model into fuse data.
#include <map>
#include <string>

#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPNames.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

namespace {

// The fields in the order in which they enter the set.
constexpr const char* kFieldOrder[] = {
    "ArchArray_TDI",  "Control_Register_0_TDI", "Control_Register_0_TDO", "Control_Register_1_TDI",
    "Control_Register_1_TDO", "EFuseArray_MASK", "EFuseArray_TDI", "EFuseArray_TDO",
    "FuseArray_MASK", "FuseArray_TDI", "FuseArray_TDO", "SEDArray_TDI",
    "SEDArray_TDO", "QelIOArray_TDI", "Usercode_MASK", "Usercode_TDI",
    "Usercode_TDO",
};

using ByteLists = std::map<std::string, std::vector<unsigned char>>;

// These three lists take their row width from the device's data length in TagConversion, and
// WriteLists shifts their rows when that width is not a whole number of bytes. The EFuseArray
// lists are not among them.
bool IsFuseArray(const std::string& name)
{
    return name == "FuseArray_TDI" || name == "FuseArray_TDO" || name == "FuseArray_MASK";
}

// The bit string moves n places towards its front; zero bits enter at the end.
void MoveBitsToFront(std::vector<unsigned char>& bytes, int n)
{
    if (n <= 0)
        return;
    // Bit 0 is the top bit of byte 0. Moving {0x0F, 0xF0} by 4 gives {0xFF, 0x00}; a move by the
    // whole length or more leaves only zeros.
    std::vector<unsigned char> out(bytes.size(), 0x00);
    const std::size_t bits = bytes.size() * 8;
    const auto shift = static_cast<std::size_t>(n);
    for (std::size_t b = shift; b < bits; ++b) {
        if (bytes[b / 8] & (0x80 >> (b % 8)))
            out[(b - shift) / 8] |= static_cast<unsigned char>(0x80 >> ((b - shift) % 8));
    }
    bytes = std::move(out);
}

// Cuts every list into rows and adds them to the set, in the fixed order.
// widthOf gives a list's row width in bits, 0 for one row of the whole
// list; false for a list that no row could consume.
template <class WidthOf> bool WriteLists(SvpData& out, const ByteLists& lists, WidthOf widthOf)
{
    // The map would hand the lists over sorted by name, so the walk follows the table instead. A
    // name without a list is skipped, and a list whose name is not in the table is not written.
    for (const char* name : kFieldOrder) {
        auto it = lists.find(name);
        if (it == lists.end())
            continue;
        const std::vector<unsigned char>& list = it->second;
        int width = widthOf(it->first);
        if (width == 0)
            width = static_cast<int>(list.size() * 8);
        // A negative width marks a list that cannot be cut. An empty list passes and gets a field
        // with a name and no rows. After a false the fields already added stay in the set.
        if (width <= 0 && !list.empty())
            return false;
        SVFDataField* field = out.AddDataField();
        if (field == nullptr)
            return false;
        field->SetFieldName(name);
        if (list.empty())
            continue;
        // At a width of 12 bits a row takes 2 list bytes. Their first 4 bits are the filler, so a
        // move by 8 - 12 % 8 = 4 brings the 12 data bits to the front.
        const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
        for (std::size_t at = 0; at < list.size(); at += rowBytes) {
            // Starting from 0xFF fills up the last row when the list ends inside it: 40 bytes at a
            // width of 128 give two full rows and a third of 8 list bytes and 8 of 0xFF.
            std::vector<unsigned char> bytes(rowBytes, 0xFF);
            for (std::size_t k = 0; k < rowBytes && at + k < list.size(); ++k)
                bytes[k] = list[at + k];
            // The first bits of such a row are filler bits.
            if (IsFuseArray(it->first) && width % 8 != 0)
                MoveBitsToFront(bytes, 8 - width % 8);
            BByteBuffer* row = field->AddRow(width);
            if (row == nullptr)
                return false;
            xfp::WriteRow(*row, xfp::ReversedBytes(bytes));
        }
        field->ResetRowPointer();
    }
    return true;
}

bool IsEbrFrame(const XFPFrameModel& f)
{
    return xfp::EqualsNoCase(f.FrameName(), "Write EBR Address Frame")
        || xfp::EqualsNoCase(f.FrameName(), "Write EBR Frame");
}

void AppendComponents(const XFPFrameModel& f, std::vector<unsigned char>& out)
{
    for (const auto& c : f.GetComponentModel())
        out.insert(out.end(), c->GetData().begin(), c->GetData().end());
}

} // namespace

void XFPBitstreamModel::ArrangePaddingBits(std::vector<unsigned char>& bytes, int n)
{
    MoveBitsToFront(bytes, n);
}

bool XFPBitstreamModel::SetAllSVFPlusTag(const char* tag, bool flip)
{
    for (const auto& f : m_frames) {
        // SetSVFPlusTag refuses only a null or unknown tag, which is the same for each component,
        // so a refusal comes at the first one, before a tag has changed.
        for (int i = 0; i < f->GetComponentCount(); ++i) {
            if (!f->GetComponent(i)->SetSVFPlusTag(tag, flip))
                return false;
        }
    }
    return true;
}

bool XFPBitstreamModel::StartConversion(SvpData& out, bool decompress)
{
    if (m_device == nullptr)
        return false;
    if (decompress && IsCompressed() && Compress(eCompressOff, true) != 0)
        return false;
    out.AppendComment(m_comment.c_str());
    out.AppendComment("\n");
    const XFPFrameModel* security = GetFrame("Program Security Frame");
    if (security != nullptr && !security->IsNOOP())
        out.SetSecurity(1);
    return true;
}

bool XFPBitstreamModel::GetSvpData(SvpData& out)
{
    // A Juvo2 model is not expanded here, as its conversion takes the frames' bytes as they are.
    // GetJuvo2_SRAM_SvpData expands it first and then collects by tag like the other templates.
    const std::string type = GetTemplateType();
    const bool decompress = type == "Rovip Template" || type == "Rovip2 Template" || type == "Rovip3 Template"
        || type == "Dunor2 Template";
    if (!StartConversion(out, decompress))
        return false;
    return type == "Juvo2 Template" ? Juvo2Conversion(out) : TagConversion(out);
}

bool XFPBitstreamModel::GetJuvo2_SRAM_SvpData(SvpData& out)
{
    if (!StartConversion(out, std::string(GetTemplateType()) == "Juvo2 Template"))
        return false;
    return TagConversion(out);
}

bool XFPBitstreamModel::TagConversion(SvpData& out) const
{
    ByteLists lists;
    for (const auto& f : m_frames) {
        for (const auto& c : f->GetComponentModel()) {
            const char* tag = c->GetSVFPlusTag();
            if (tag == nullptr)
                continue;
            // Components with the same tag are joined in frame order into one list. Rows are cut
            // only afterwards, so a row may span two components.
            std::vector<unsigned char>& list = lists[tag];
            list.insert(list.end(), c->GetData().begin(), c->GetData().end());
        }
    }
    const int dataLength = static_cast<int>(m_device->GetDataLength());
    return WriteLists(out, lists, [dataLength](const std::string& name) {
        // A fuse-array row of no bits could consume nothing.
        return IsFuseArray(name) ? (dataLength > 0 ? dataLength : -1) : 0;
    });
}

bool XFPBitstreamModel::Juvo2Conversion(SvpData& out)
{
    const long fuses = static_cast<long>(m_device->GetFuseNumber());
    const long extra = static_cast<long>(m_device->GetERow()) * static_cast<long>(m_device->GetELength());
    // The fuses outside the extra rows, rounded up to whole bytes: 8192 fuses with 1024 of them
    // extra give 896 bytes.
    const std::size_t mainBytes = static_cast<std::size_t>((static_cast<unsigned long>(fuses - extra) + 7) / 8);
    std::vector<unsigned char> usercode, mainArray, extraArray;
    bool haveUsercode = false, haveMain = false, haveExtra = false;
    // The main array takes exactly its N bytes, the extra array the rest.
    auto route = [&](const XFPFrameModel& f) {
        haveMain = true;
        for (const auto& c : f.GetComponentModel()) {
            for (unsigned char b : c->GetData()) {
                if (mainArray.size() < mainBytes) {
                    mainArray.push_back(b);
                } else {
                    haveExtra = true;
                    extraArray.push_back(b);
                }
            }
        }
    };
    bool ebr = false;
    std::size_t position = m_frames.size();
    for (std::size_t i = 0; i < m_frames.size(); ++i) {
        XFPFrameModel& f = *m_frames[i];
        if (IsEbrFrame(f)) {
            ebr = true;
            position = i;
            break;
        }
        // A NOOP frame right in front of an EBR frame belongs to the tail. Its first component, if
        // longer than four bytes, is replaced in the model itself, before the tail is measured
        // below.
        if (xfp::EqualsNoCase(f.FrameName(), "NOOP Frame") && i + 1 < m_frames.size() && IsEbrFrame(*m_frames[i + 1])) {
            XFPFrameComponentModel* first = f.GetComponent(0);
            if (first != nullptr && first->GetByteSize() > 4)
                first->SetDataBytes({0xFF, 0xFF, 0xFF, 0xFF});
            ebr = true;
            position = i;
            break;
        }
        if (xfp::EqualsNoCase(f.FrameName(), "Verify ID Frame") || xfp::EqualsNoCase(f.FrameName(), "Program Security Frame"))
            continue;
        if (xfp::EqualsNoCase(f.FrameName(), "Usercode Frame")) {
            // The usercode is copied to its own list, and the frame's bytes also go through route
            // below like those of an ordinary frame.
            if (const XFPFrameComponentModel* u = static_cast<const XFPFrameModel&>(f).GetComponent("Usercode")) {
                haveUsercode = true;
                usercode.insert(usercode.end(), u->GetData().begin(), u->GetData().end());
            }
        }
        route(f);
    }
    long remaining = fuses / 8 - static_cast<long>(mainArray.size()) - static_cast<long>(extraArray.size());
    // The room left is brought down to whole rows of 16 bytes. With 8192 fuses and 590 bytes
    // routed, 434 are left, so q is 2: the main array grows to 592 and 432 remain.
    const long q = remaining % 16;
    if (q > 0)
        mainArray.insert(mainArray.end(), static_cast<std::size_t>(q), 0xFF);
    remaining -= q;
    if (ebr) {
        std::vector<unsigned char> tail;
        for (std::size_t i = position; i < m_frames.size(); ++i)
            AppendComponents(*m_frames[i], tail);
        if (static_cast<long>(tail.size()) > remaining)
            return false;
        // The place where the tail starts, in bits: in the example 8192 - 8 * 432 = 4736, which is
        // 592 bytes.
        out.SetEBRLoc(static_cast<int>(fuses - 8 * remaining));
        // Once the extra array has started, the tail follows there. Otherwise it goes through
        // route, which fills the main array first and may itself start the extra array, so
        // haveExtra is read again below.
        if (haveExtra) {
            extraArray.insert(extraArray.end(), tail.begin(), tail.end());
        } else {
            for (std::size_t i = position; i < m_frames.size(); ++i)
                route(*m_frames[i]);
        }
        long total = static_cast<long>(mainArray.size()) + (haveExtra ? static_cast<long>(extraArray.size()) : 0);
        // Whole rows of 16 bytes: the padding reaches the next multiple.
        if (total % 16 != 0) {
            const auto pad = static_cast<std::size_t>(16 - total % 16);
            (haveExtra ? extraArray : mainArray).insert((haveExtra ? extraArray : mainArray).end(), pad, 0xFF);
            total += static_cast<long>(pad);
        }
        out.SetEndDataLoc(static_cast<int>(8 * total));
        if (!haveExtra) {
            haveExtra = true;
            extraArray.assign(static_cast<std::size_t>(std::max(fuses / 8 - total, 0L)), 0x00);
        }
    } else {
        // Fewer than 16 free bytes have been used up as padding by now, so a device that full is
        // refused here.
        if (remaining < 1)
            return false;
        out.SetEndDataLoc(static_cast<int>(8 * remaining));
        if (mainArray.size() < mainBytes)
            mainArray.resize(mainBytes, 0x00);
        if (!haveExtra) {
            haveExtra = true;
            extraArray.assign(static_cast<std::size_t>((extra + 7) / 8), 0x00);
        }
    }
    ByteLists lists;
    if (haveUsercode)
        lists["Usercode_TDI"] = std::move(usercode);
    if (haveMain)
        lists["FuseArray_TDI"] = std::move(mainArray);
    if (haveExtra)
        lists["EFuseArray_TDI"] = std::move(extraArray);
    lists["ArchArray_TDI"] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x6C};
    // At 128 bits no row needs the filler shift; the other lists go out as one row each.
    return WriteLists(out, lists, [](const std::string& name) {
        return (IsFuseArray(name) || name == "EFuseArray_TDI") ? 128 : 0;
    });
}
