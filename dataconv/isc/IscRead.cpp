/*
 * Loads an ISC file into fuse data: the whole file, the usercode alone, one control register
 * alone, or just the header's entity names. The full reading goes over the text twice: WidthScan
 * stores sizes found in comments in the caller's device, then the rewound text is parsed with row
 * widths taken from that device. The ISC2SVFPlus overloads meet in FullRead and differ by their
 * FullReadForm. After the sections come the architecture rebuild, the ID field, the conversion for
 * IsPelmorDevice parts, the data CRC and the row count, in that order.
 */
#include <charconv>
#include <new>
#include <vector>

#include "base/BByteBuffer.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/isc/IscSupport.h"
#include "dataconv/jedec/JedecSupport.h"
#include "dataconv/jedec/Kordel.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"
#include "rules/FamilyRules.h"

namespace {

using isc::kAnyBlank;
using isc::kBlankTab;

// How the overloads of the full reader differ.
struct FullReadForm {
    bool handComment; // the comment lines before the data block go to the fuse data
    bool acceptTdo;   // the control-register and SED read-back sections are read
    // The rows of CFGArray_TDI are folded into ArchArray_TDI once the sections are read.
    bool vorpelRebuild;
};

// The width scan of the first "array" repeat block: its ROW_WIDTH and
// COLUMN_WIDTH comments set the device's fuse count and row count.
class WidthScan {
public:
    // Works on the caller's reader and leaves it somewhere inside the text, so the caller has to
    // rewind before parsing.
    WidthScan(isc::TokenReader& reader, DeviceInfo& device) : m_r(reader), m_device(device) {}
    int Run();

private:
    int ReadComments();
    // The number after the word (and an optional "="); false when there is none.
    static bool NumberAfter(const std::string& line, std::size_t at, std::uint64_t& value);

    isc::TokenReader& m_r;
    DeviceInfo& m_device;
};

// A text without such a block is no error here and leaves the device as it was. An array section
// that opens with another keyword is passed over and the search goes on.
int WidthScan::Run()
{
    while (m_r.Next(kAnyBlank) == 0) {
        if (isc::Upper(m_r.Word()) != "DATA")
            continue;
        if (m_r.Next(kBlankTab) != 0)
            return kIscOk;
        if (isc::Lower(m_r.Word()) != "array")
            continue;
        if (m_r.Next(kAnyBlank) != 0 || m_r.Word() != "(")
            return kIscSyntax;
        if (m_r.Next(kAnyBlank) != 0)
            return kIscOk;
        if (isc::Upper(m_r.Word()) == "REPEAT")
            return ReadComments();
    }
    return kIscOk;
}

// "ROW_WIDTH = 640 bits" gives 640, as reading stops at the first character that is no digit. A
// number too large for 64 bits, or one with a sign in front, counts as no number.
bool WidthScan::NumberAfter(const std::string& line, std::size_t at, std::uint64_t& value)
{
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    if (at < line.size() && line[at] == '=')
        ++at;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    const char* first = line.data() + at;
    const char* last = line.data() + line.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end != first;
}

int WidthScan::ReadComments()
{
    // "repeat (" on one line: the rows follow at once.
    if (m_r.RestOfLine().find('(') != std::string_view::npos)
        return kIscOk;
    // Row widths and counts that the text cannot fill are damage, never an allocation.
    const std::uint64_t size = m_r.TextSize();
    std::uint64_t width = 0;
    std::string line;
    // Physical lines are read because Next would pass over the comments that carry the numbers.
    // The first line that is no comment and holds a "(" ends the scan.
    while (m_r.NextPhysicalLine(line)) {
        if (line.compare(0, 2, "--") != 0) {
            if (line.find('(') != std::string::npos)
                return kIscOk;
            continue;
        }
        const std::string upper = isc::Upper(line);
        for (const char* word : {"DATA_WIDTH", "ROW_WIDTH"})
            if (const std::size_t at = upper.find(word); at != std::string::npos) {
                std::uint64_t v = 0;
                if (NumberAfter(upper, at + std::string_view(word).size(), v)) {
                    // One digit of text holds four bits, so a width of 640 needs at least 160
                    // characters.
                    if ((v + 3) / 4 > size)
                        return kIscWidth;
                    width = v;
                }
                break;
            }
        for (const char* word : {"ADDRESS_WIDTH", "COLUMN_WIDTH"})
            if (const std::size_t at = upper.find(word); at != std::string::npos) {
                std::uint64_t rows = 0;
                if (NumberAfter(upper, at + std::string_view(word).size(), rows)) {
                    if (rows > size)
                        return kIscWidth;
                    // The width matters only with a single row: ROW_WIDTH = 640 and then
                    // COLUMN_WIDTH = 1 set address length 1 and fuse number 640, and SectionWidth
                    // then gives 640 for the array. The fuse number takes the width read so far,
                    // so the width comment has to come first.
                    m_device.SetAddressLength(static_cast<uint32_t>(rows));
                    if (rows == 1)
                        m_device.SetFuseNumber(static_cast<uint32_t>(width));
                }
                break;
            }
    }
    // The text ended before the rows began.
    return kIscBadData;
}

// The configuration rows of a Vorpel device back into its one architecture row.
int RebuildVorpelArchitecture(SvpData& data, const DeviceInfo& device)
{
    if (!IsVorpelFamily(device.GetFamily()) || device.GetARCHRow() == 0)
        return kIscOk;
    data.DeleteDataField("CFGArray_TDO");
    SVFDataField* cfg = data.GetDataField("CFGArray_TDI");
    if (!cfg)
        return kIscOk;
    const std::size_t capacity = (static_cast<std::size_t>(device.GetARCHLength()) + 7) / 8;
    std::vector<std::uint8_t> bytes;
    // Rows are numbered from 1 and joined from the last to the first, while the bytes inside a row
    // keep their order. With a GetARCHLength of 20 the capacity is 3 bytes, and one-byte rows 11,
    // 22, 33 give 33 22 11. Bytes beyond the capacity are left out.
    for (int r = cfg->GetRowCount(); r >= 1 && bytes.size() < capacity; --r) {
        const int width = cfg->GetRowWidth(r);
        const BByteBuffer* row = cfg->GetRow(r);
        for (int i = 0; row && i < (width + 7) / 8 && bytes.size() < capacity; ++i)
            bytes.push_back(row->ReadData(i));
    }
    data.DeleteDataField("CFGArray_TDI");
    SVFDataField* arch = jedcodec::AddField(data, "ArchArray_TDI");
    if (!arch || !jedcodec::AppendRowBytes(*arch, device.GetARCHLength(), bytes))
        return kIscRowRefused;
    return kIscOk;
}

// The data CRC of what was read: the verify array for the fuse-map engine's
// parts, the programming array for all others.
void ReadDataCrc(SvpData& data, const DeviceInfo& device, std::string& out)
{
    // With no array field the text stays empty instead of keeping an older value.
    out.clear();
    const bool pelmor = isc::IsPelmorDevice(device);
    SVFDataField* first = data.GetDataField(pelmor ? "FuseArray_TDO" : "FuseArray_TDI");
    if (!first)
        return;
    first->ResetRowPointer();
    GetDataCRC("array", first, pelmor ? data.GetDataField("EFuseArray_TDO") : nullptr, nullptr, true, out);
}

int ReadAllOf(const char* path, DeviceInfo* device, int jtag, SvpData* data, const char* workDir, const char* tmpDir,
              const char* packageName, const char* engineDir, const std::vector<std::string>& checkList,
              std::string* dataCrc, std::string* transmissionCrc, int* rowCount, const FullReadForm& form);

// A file whose rows cannot all be held fails as a row that cannot be added.
int FullRead(const char* path, DeviceInfo* device, int jtag, SvpData* data, const char* workDir, const char* tmpDir,
             const char* packageName, const char* engineDir, const std::vector<std::string>& checkList,
             std::string* dataCrc, std::string* transmissionCrc, int* rowCount, const FullReadForm& form)
{
    // The data and the device keep what was filled in before memory ran out.
    try {
        return ReadAllOf(path, device, jtag, data, workDir, tmpDir, packageName, engineDir, checkList, dataCrc,
                         transmissionCrc, rowCount, form);
    } catch (const std::bad_alloc&) {
        return kIscNoData;
    }
}

int ReadAllOf(const char* path, DeviceInfo* device, int jtag, SvpData* data, const char* workDir, const char* tmpDir,
              const char* packageName, const char* engineDir, const std::vector<std::string>& checkList,
              std::string* dataCrc, std::string* transmissionCrc, int* rowCount, const FullReadForm& form)
{
    if (!data || !device)
        return kIscBadData;
    isc::TokenReader reader;
    if (!reader.Open(path))
        return kIscSyntax;
    // Has to come before the sections, because SectionWidth asks the device for the values set
    // here.
    if (const int r = WidthScan(reader, *device).Run(); r < 0)
        return r;
    // Also drops the comments the scan collected, which the parse below collects afresh.
    reader.Rewind();
    isc::Parser parser(reader);
    int status = kIscOk;
    // kIscOk means that another keyword is due; kIscEnd or a failure stops the loop. Fields filled
    // before a failure stay in data.
    while (status == kIscOk) {
        if (reader.Next(kAnyBlank) != 0) {
            status = kIscEnd;
            break;
        }
        const std::string keyword = isc::Upper(reader.Word());
        if (keyword == "IEEE_1532_DATA") {
            // Taken before StopComments: the comment holds the lines met before this keyword.
            if (form.handComment)
                data->SetComment(reader.Comment().c_str());
            if (reader.Next(kAnyBlank) != 0 || reader.Word() != "(")
                return kIscSyntax;
            reader.StopComments();
        } else if (keyword == "HEADER") {
            if (reader.Next(kAnyBlank) != 0 || reader.Word() != "(")
                return kIscSyntax;
            status = parser.ReadHeader(&checkList);
        } else if (keyword == "OVERRIDE") {
            status = parser.ReadOverride();
            data->SetSecurity(parser.Override() ? 1 : 0);
        } else if (keyword == "DATA") {
            if (reader.Next(kBlankTab) != 0)
                return kIscSyntax;
            const isc::ReadSection* section = isc::FindReadSection(isc::Lower(reader.Word()));
            // Where the form does not accept the control-register and SED read-back sections, they
            // fail like an unknown name.
            if (!section || (section->fullReaderOnly && !form.acceptTdo))
                return kIscSyntax;
            // Tested before AddField, so a section the device has no width for leaves no empty
            // field behind.
            const std::uint64_t width = isc::SectionWidth(*section, *device);
            if (width == 0)
                return kIscWidth;
            SVFDataField* field = jedcodec::AddField(*data, isc::SectionField(*section, *device));
            if (reader.Next(kAnyBlank) != 0 || reader.Word() != "(")
                return kIscSyntax;
            status = parser.ReadDataSection(width, field);
        } else {
            return kIscSyntax;
        }
    }
    if (status < 0)
        return status;
    if (transmissionCrc) {
        // Looks for the word behind the closed data block. Next replaces the status: 0 when a word
        // was found, 1 when the text is over, and then the caller's string is left alone.
        status = reader.Next(kBlankTab);
        if (status == 0 && !reader.Word().empty())
            *transmissionCrc = isc::Upper(reader.Word());
    }
    if (form.vorpelRebuild)
        if (const int r = RebuildVorpelArchitecture(*data, *device); r < 0)
            return r;
    // Without the ID field the reading stops here with the status reached so far; the conversion,
    // the data CRC and the row count are skipped, and the outputs of the last two stay untouched.
    if (!isc::AddIdField(*data, *device))
        return status;
    if (isc::IsPelmorDevice(*device)) {
        // Comes before the CRC and the row count, which look at the fields it leaves.
        const int r = kordel::VerifyDataToFuseData(*device, *data, jtag, workDir, tmpDir, packageName, engineDir);
        if (r < 0)
            return r;
        status = r;
    }
    if (dataCrc)
        ReadDataCrc(*data, *device, *dataCrc);
    // With no FuseArray_TDI field the caller's number is left as it was.
    if (rowCount)
        if (SVFDataField* fuses = data->GetDataField("FuseArray_TDI"))
            *rowCount = fuses->GetRowCount();
    return status;
}

// Used by one overload alone, the one with an object list and no row count.
constexpr FullReadForm kObjectListForm{true, true, true};

// The name (lower case) of the next data section, every other word passed
// over; false at the end of the text.
bool NextDataSection(isc::TokenReader& reader, std::string& name)
{
    // Whole words are compared, so DATA_CRC and IEEE_1532_DATA do not count as the start of a
    // section.
    while (reader.Next(kAnyBlank) == 0) {
        if (isc::Upper(reader.Word()) != "DATA")
            continue;
        if (reader.Next(kBlankTab) != 0)
            return false;
        name = isc::Lower(reader.Word());
        return true;
    }
    return false;
}
// With these values a control_register_0_tdo section ends the reading with kIscSyntax, the comment
// is not handed over, and configuration rows stay in CFGArray_TDI.
constexpr FullReadForm kOtherForms{false, false, false};

} // namespace

int ISC2SVFPlus(const char* path, DeviceInfo* device, int jtag, SvpData* data, const char* workDir, const char* tmpDir,
                const char* packageName, const char* engineDir, BObjList* checkList, std::string* dataCrc,
                std::string* transmissionCrc)
{
    return FullRead(path, device, jtag, data, workDir, tmpDir, packageName, engineDir, isc::CheckListTexts(checkList),
                    dataCrc, transmissionCrc, nullptr, kObjectListForm);
}

// The row count is not the only difference from the overload above: this one reads with
// kOtherForms.
int ISC2SVFPlus(const char* path, DeviceInfo* device, int jtag, SvpData* data, const char* workDir, const char* tmpDir,
                const char* packageName, const char* engineDir, BObjList* checkList, std::string* dataCrc,
                std::string* transmissionCrc, int* rowCount)
{
    return FullRead(path, device, jtag, data, workDir, tmpDir, packageName, engineDir, isc::CheckListTexts(checkList),
                    dataCrc, transmissionCrc, rowCount, kOtherForms);
}

int ISC2SVFPlus(const char* path, DeviceInfo* device, int jtag, SvpData* data, const char* workDir, const char* tmpDir,
                const char* packageName, const char* engineDir, const std::vector<std::string>& checkList,
                std::string* dataCrc, std::string* transmissionCrc)
{
    return FullRead(path, device, jtag, data, workDir, tmpDir, packageName, engineDir, checkList, dataCrc,
                    transmissionCrc, nullptr, kOtherForms);
}

int ISC2SVFPlus(const char* path, DeviceInfo* device, int jtag, SvpData* data, const char* workDir, const char* tmpDir,
                const char* packageName, const char* engineDir, const std::vector<std::string>& checkList,
                std::string* dataCrc, std::string* transmissionCrc, int* rowCount)
{
    return FullRead(path, device, jtag, data, workDir, tmpDir, packageName, engineDir, checkList, dataCrc,
                    transmissionCrc, rowCount, kOtherForms);
}

// Goes from section to section without checking the header or the entity names, and takes up only
// the usercode sections.
int USERCODEISC2SVFPlus(const char* path, DeviceInfo* device, int jtag, SvpData* data, const char* workDir,
                        const char* tmpDir, const char* packageName, const char* engineDir, BObjList* /*unusedList*/,
                        std::string* /*unusedDataCrc*/, std::string* /*unusedTransmissionCrc*/)
{
    if (!data || !device)
        return kIscBadData;
    isc::TokenReader reader;
    if (!reader.Open(path))
        return kIscSyntax;
    isc::Parser parser(reader);
    const bool pelmor = isc::IsPelmorDevice(*device);
    int status = kIscOk;
    std::string name;
    while (status == kIscOk) {
        if (!NextDataSection(reader, name)) {
            status = kIscEnd;
            break;
        }
        // The same mapping as in SectionField: on an IsPelmorDevice part "usercode" and
        // "usercode_tdo" both fill Usercode_TDO.
        const char* fieldName = name == "usercode"        ? (pelmor ? "Usercode_TDO" : "Usercode_TDI")
                                : name == "usercode_tdo"  ? "Usercode_TDO"
                                : name == "usercode_mask" ? "Usercode_MASK"
                                                          : nullptr;
        // The rows of a section left out here are passed over as plain words by NextDataSection.
        if (!fieldName)
            continue;
        const std::uint64_t width = device->GetPhysicalUESLength();
        if (width == 0)
            return kIscWidth;
        SVFDataField* field = jedcodec::AddField(*data, fieldName);
        if (reader.Next(kAnyBlank) != 0 || reader.Word() != "(")
            return kIscSyntax;
        status = parser.ReadDataSection(width, field);
    }
    if (status < 0)
        return status;
    if (!isc::AddIdField(*data, *device))
        return status;
    if (pelmor) {
        const int r = kordel::VerifyDataToFuseData(*device, *data, jtag, workDir, tmpDir, packageName, engineDir);
        if (r < 0)
            return r;
        status = r;
    }
    return status;
}

// A nonzero registerOne picks register 1, zero picks register 0; sections of the other register
// are passed over.
int CONTROLISC2SVFPlus(const char* path, DeviceInfo* device, int registerOne, SvpData* data, const char*, const char*,
                       const char*)
{
    if (!data || !device)
        return kIscBadData;
    isc::TokenReader reader;
    if (!reader.Open(path))
        return kIscSyntax;
    isc::Parser parser(reader);
    const char* wanted = registerOne ? "control_register_1" : "control_register_0";
    const char* fieldName = registerOne ? "Control_Register_1_TDI" : "Control_Register_0_TDI";
    bool found = false;
    int status = kIscOk;
    std::string name;
    while (status == kIscOk) {
        if (!NextDataSection(reader, name)) {
            status = kIscEnd;
            break;
        }
        if (name != wanted)
            continue;
        SVFDataField* field = jedcodec::AddField(*data, fieldName);
        if (reader.Next(kAnyBlank) != 0 || reader.Word() != "(")
            return kIscSyntax;
        // The fixed 32 bits match what SectionWidth gives for the register sections.
        status = parser.ReadDataSection(32, field);
        found = true;
    }
    if (status < 0)
        return status;
    if (!found)
        return kIscNoControl;
    // The result is not looked at, because the status is returned either way.
    isc::AddIdField(*data, *device);
    return status;
}

namespace {

// Reads up to the header; the header itself is read by `header`.
template <class HeaderReader>
int ToHeader(const char* path, isc::TokenReader& reader, HeaderReader&& header)
{
    if (!reader.Open(path))
        return kIscSyntax;
    // Only IEEE_1532_DATA and HEADER are accepted on the way. The function ends with what the
    // callable returns, and the reader then stands behind the part that it read.
    for (;;) {
        if (reader.Next(kAnyBlank) != 0)
            return kIscEnd;
        const std::string keyword = isc::Upper(reader.Word());
        if (keyword == "IEEE_1532_DATA") {
            if (reader.Next(kAnyBlank) != 0 || reader.Word() != "(")
                return kIscSyntax;
            reader.StopComments();
        } else if (keyword == "HEADER") {
            if (reader.Next(kAnyBlank) != 0 || reader.Word() != "(")
                return kIscSyntax;
            return header();
        } else {
            return kIscSyntax;
        }
    }
}

} // namespace

int ISCEntityNameCheck(const char* path, const std::vector<std::string>& checkList)
{
    isc::TokenReader reader;
    // Bound to the reader before there is a text in it; ToHeader opens the file and calls back
    // once the reader stands behind the header's "(".
    isc::Parser parser(reader);
    return ToHeader(path, reader, [&] { return parser.ReadHeader(&checkList); });
}

int ISCEntityNameCheck(const char* path, BObjList* checkList)
{
    return ISCEntityNameCheck(path, isc::CheckListTexts(checkList));
}

int ISCEntityNameReturn(const char* path, std::vector<std::string>& names, std::string* comment)
{
    isc::TokenReader reader;
    isc::Parser parser(reader);
    // Tells a failure before the header from one inside it: once the header is reached, the
    // comment is handed out even if reading the names fails, and names found until then stay in
    // the list.
    bool reached = false;
    const int r = ToHeader(path, reader, [&] {
        reached = true;
        return parser.ReadHeaderNames(names);
    });
    if (reached && comment)
        *comment = reader.Comment();
    return r;
}
