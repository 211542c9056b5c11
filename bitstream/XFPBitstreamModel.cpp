#include "bitstream/XFPBitstreamModel.h"

#include <algorithm>

#include "bitstream/XFPCRCFactory.h"
#include "bitstream/XFPNames.h"
#include "bitstream/XFPObjectFactory.h"
#include "bitstream/templates/XFPTemplate.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/FamilyList.h"

namespace {

constexpr const char* kDataFrame = "Data Frame";
constexpr const char* kCompressFrame = "Compress Frame";

// Points every frame and component that feeds a CRC at calculator.
void RebindCalculators(XFPBitstreamModel::FrameList& frames, XFPCRCFactory* calculator)
{
    for (const auto& f : frames) {
        if (f->GetCRCFactory() != nullptr)
            f->SetCRCFactory(calculator);
        for (int i = 0; i < f->GetComponentCount(); ++i) {
            XFPFrameComponentModel* c = f->GetComponent(i);
            if (c->GetCRCFactory() != nullptr)
                c->AddCRCFactory(calculator);
        }
    }
}

} // namespace

XFPBitstreamModel::XFPBitstreamModel() = default;

XFPBitstreamModel::XFPBitstreamModel(const XFPBitstreamModel& other)
{
    CopyFrom(other);
}

XFPBitstreamModel& XFPBitstreamModel::operator=(const XFPBitstreamModel& other)
{
    if (this == &other)
        return *this;
    m_frames.clear();
    m_template.reset();
    m_indexValid = false;
    CopyFrom(other);
    return *this;
}

XFPBitstreamModel::~XFPBitstreamModel()
{
    m_frames.clear();
    m_template.reset();
}

void XFPBitstreamModel::CopyFrom(const XFPBitstreamModel& other)
{
    m_device = other.m_device;
    m_comment = other.m_comment;
    m_frames.clear();
    m_frames.reserve(other.m_frames.size());
    for (const auto& f : other.m_frames) {
        m_frames.push_back(std::make_unique<XFPFrameModel>(*f));
        m_frames.back()->SetParent(this);
    }
    m_indexValid = false;
    m_fuseDataFrameCount = other.m_fuseDataFrameCount;
    m_verbatim = other.m_verbatim;
    SetLogFileName(other.m_log.GetLogFilename());
    m_operation = other.m_operation;
    CreateModelTemplate();
    // The copy's frames feed its own template's calculator, so that the copy
    // outlives its source.
    RebindCalculators(m_frames, m_template ? m_template->GetCRCCalculator() : nullptr);
}

void XFPBitstreamModel::SetLogFileName(const char* name)
{
    if (name != nullptr && *name != '\0')
        m_log.SetLogFilename(name, "a");
}

XFPTemplate* XFPBitstreamModel::CreateModelTemplate()
{
    m_template.reset();
    if (m_device == nullptr)
        return nullptr;
    const FamilyList* family = m_device->GetFamilyObject();
    const char* name = family != nullptr ? family->GetBitstreamModelTemplate() : nullptr;
    m_template.reset(XFPObjectFactory::CreateBitstreamModelTemplate(name, m_log, *m_device, m_operation.c_str()));
    return m_template.get();
}

const char* XFPBitstreamModel::GetTemplateType() const
{
    return m_template ? m_template->GetTemplateType() : "";
}

XFPFrameModel* XFPBitstreamModel::GetFrame(int i) const
{
    return (i >= 0 && i < GetFrameCount()) ? m_frames[static_cast<std::size_t>(i)].get() : nullptr;
}

void XFPBitstreamModel::Adopt(XFPFrameModel& frame)
{
    frame.SetParent(this);
}

void XFPBitstreamModel::SetFrameModel(const FrameList& frames, bool replace)
{
    FrameList copies;
    copies.reserve(frames.size());
    for (const auto& f : frames)
        copies.push_back(std::make_unique<XFPFrameModel>(*f));
    RebindCalculators(copies, m_template ? m_template->GetCRCCalculator() : nullptr);
    if (replace)
        m_frames.clear();
    for (auto& f : copies) {
        Adopt(*f);
        m_frames.push_back(std::move(f));
    }
    m_indexValid = false;
}

const XFPBitstreamModel::FrameIndex& XFPBitstreamModel::Index() const
{
    if (m_indexValid)
        return m_index;
    m_index = FrameIndex{};
    m_indexValid = true;
    for (std::size_t i = 0; i < m_frames.size(); ++i)
        IndexAppended(i);
    return m_index;
}

void XFPBitstreamModel::IndexAppended(std::size_t position) const
{
    if (!m_indexValid)
        return;
    const XFPFrameModel& f = *m_frames[position];
    m_index.byName[xfp::ToLower(f.FrameName())].push_back(position);
    if (xfp::EqualsNoCase(f.FrameName(), kDataFrame))
        m_index.dataFrames.emplace(f.GetFrameIndex(), position);
    else if (xfp::EqualsNoCase(f.FrameName(), kCompressFrame))
        m_index.compressFrames.emplace(f.GetFrameIndex(), position);
}

long XFPBitstreamModel::FindFrame(const char* name, bool last) const
{
    if (name == nullptr)
        return -1;
    // The templates add their bytes to the frame they made last, looking it
    // up by name per byte: a last frame of that very name is the answer.
    if (last && !m_frames.empty() && m_frames.back()->FrameName() == name)
        return static_cast<long>(m_frames.size() - 1);
    const FrameIndex& index = Index();
    auto it = index.byName.find(xfp::ToLower(name));
    if (it == index.byName.end() || it->second.empty())
        return -1;
    return static_cast<long>(last ? it->second.back() : it->second.front());
}

XFPFrameModel* XFPBitstreamModel::GetFrame(const char* name)
{
    const long i = FindFrame(name, true);
    return i < 0 ? nullptr : m_frames[static_cast<std::size_t>(i)].get();
}

const XFPFrameModel* XFPBitstreamModel::GetFrame(const char* name) const
{
    const long i = FindFrame(name, true);
    return i < 0 ? nullptr : m_frames[static_cast<std::size_t>(i)].get();
}

XFPFrameModel* XFPBitstreamModel::CreateFrame(const char* name)
{
    int index = -1;
    if (xfp::EqualsNoCase(name, kDataFrame))
        index = m_fuseDataFrameCount++;
    m_frames.push_back(std::make_unique<XFPFrameModel>(name, index, this));
    IndexAppended(m_frames.size() - 1);
    return m_frames.back().get();
}

XFPFrameComponentModel* XFPBitstreamModel::CreateComponent(const char* frame, const char* component)
{
    return CreateFrame(frame)->CreateComponent(component);
}

XFPFrameComponentModel* XFPBitstreamModel::GetComponent(const char* frame, const char* component, bool fromEnd)
{
    const long i = FindFrame(frame, fromEnd);
    return i < 0 ? nullptr : m_frames[static_cast<std::size_t>(i)]->GetComponent(component, false);
}

const XFPFrameComponentModel* XFPBitstreamModel::GetComponent(const char* frame, const char* component,
                                                              bool fromEnd) const
{
    const long i = FindFrame(frame, fromEnd);
    return i < 0 ? nullptr : static_cast<const XFPFrameModel&>(*m_frames[static_cast<std::size_t>(i)]).GetComponent(component);
}

XFPFrameModel* XFPBitstreamModel::GetFuseDataFrame(int i) const
{
    const FrameIndex& index = Index();
    auto it = index.dataFrames.find(i);
    return it == index.dataFrames.end() ? nullptr : m_frames[it->second].get();
}

XFPFrameModel* XFPBitstreamModel::GetCompressFuseDataFrame(int i) const
{
    const FrameIndex& index = Index();
    auto it = index.compressFrames.find(i);
    return it == index.compressFrames.end() ? nullptr : m_frames[it->second].get();
}

int XFPBitstreamModel::DeleteFrame(XFPFrameModel* frame, bool recalculate)
{
    auto it = std::find_if(m_frames.begin(), m_frames.end(), [frame](const auto& f) { return f.get() == frame; });
    if (it == m_frames.end())
        return -1;
    it->release();
    m_frames.erase(it);
    frame->SetParent(nullptr);
    m_indexValid = false;
    if (recalculate && AutoCalculateCRC() < 0)
        return -1;
    return 0;
}

int XFPBitstreamModel::MoveFrame(XFPFrameModel* frame, const XFPFrameModel* before, bool recalculate)
{
    if (frame == nullptr || before == nullptr)
        return -1;
    auto from = std::find_if(m_frames.begin(), m_frames.end(), [frame](const auto& f) { return f.get() == frame; });
    auto to = std::find_if(m_frames.begin(), m_frames.end(), [before](const auto& f) { return f.get() == before; });
    if (from == m_frames.end() || to == m_frames.end())
        return -1;
    if (from != to) {
        std::unique_ptr<XFPFrameModel> moving = std::move(*from);
        m_frames.erase(from);
        to = std::find_if(m_frames.begin(), m_frames.end(), [before](const auto& f) { return f.get() == before; });
        m_frames.insert(to, std::move(moving));
        m_indexValid = false;
    }
    if (recalculate && AutoCalculateCRC() < 0)
        return -1;
    return 0;
}

void XFPBitstreamModel::Clear()
{
    m_frames.clear();
    m_comment.clear();
    m_fuseDataFrameCount = 0;
    m_indexValid = false;
}

void XFPBitstreamModel::ReplaceFrames(XFPBitstreamModel& built)
{
    m_frames = std::move(built.m_frames);
    built.m_frames.clear();
    built.m_indexValid = false;
    for (const auto& f : m_frames)
        Adopt(*f);
    m_fuseDataFrameCount = built.m_fuseDataFrameCount;
    m_indexValid = false;
}

int XFPBitstreamModel::GetSize() const
{
    long n = static_cast<long>(m_verbatim.size());
    for (const auto& f : m_frames)
        n += f->GetByteSize();
    return static_cast<int>(std::min(n, 0x7FFFFFFFL));
}

void XFPBitstreamModel::ConvertModelToVector(std::vector<char>& out, bool withComment) const
{
    std::vector<unsigned char> bytes;
    ConvertModelToVector(bytes, withComment);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void XFPBitstreamModel::ConvertModelToVector(std::vector<unsigned char>& out, bool withComment) const
{
    out.clear();
    out.reserve(static_cast<std::size_t>(GetSize()));
    if (withComment)
        out.insert(out.end(), m_verbatim.begin(), m_verbatim.end());
    for (const auto& f : m_frames) {
        for (const auto& c : f->GetComponentModel())
            out.insert(out.end(), c->GetData().begin(), c->GetData().end());
    }
}

unsigned short XFPBitstreamModel::CalculateCRC() const
{
    XFPCRCFactory crc;
    for (const auto& f : m_frames)
        crc.CalcCRC16(*f);
    return crc.GetCRC(false);
}

namespace {

template <class Byte> void SerializeBits(std::vector<Byte>& v)
{
    std::vector<Byte> bits;
    bits.reserve(v.size() * 8);
    for (Byte b : v) {
        const auto u = static_cast<unsigned char>(b);
        for (int k = 7; k >= 0; --k)
            bits.push_back(static_cast<Byte>((u >> k) & 1));
    }
    v = std::move(bits);
}

template <class Byte> void OctalizeBits(std::vector<Byte>& v)
{
    std::vector<Byte> bytes;
    bytes.reserve((v.size() + 7) / 8);
    for (std::size_t i = 0; i < v.size(); i += 8) {
        unsigned b = 0;
        for (std::size_t k = 0; k < 8; ++k) {
            const bool bit = i + k < v.size() ? v[i + k] != 0 : true;
            b = (b << 1) | (bit ? 1u : 0u);
        }
        bytes.push_back(static_cast<Byte>(b));
    }
    v = std::move(bytes);
}

} // namespace

void XFPBitstreamModel::Serialize(std::vector<char>& bits) { SerializeBits(bits); }
void XFPBitstreamModel::Serialize(std::vector<unsigned char>& bits) { SerializeBits(bits); }
void XFPBitstreamModel::Octalize(std::vector<char>& bits) { OctalizeBits(bits); }
void XFPBitstreamModel::Octalize(std::vector<unsigned char>& bits) { OctalizeBits(bits); }

// ------------------------------------------------------- template forwarders

int XFPBitstreamModel::Compress(eCompress request, bool recalculateCRC)
{
    return m_template ? m_template->Compress(request, *this, recalculateCRC) : -1;
}

void XFPBitstreamModel::Secure(eSecure request, bool recalculateCRC)
{
    if (m_template)
        m_template->Secure(request, *this, recalculateCRC);
}

void XFPBitstreamModel::VerifyID(eIgnoreID request, bool recalculateCRC)
{
    if (m_template)
        m_template->VerifyID(request, *this, recalculateCRC);
}

int XFPBitstreamModel::AutoCalculateCRC()
{
    return m_template ? m_template->AutoCalculateCRC(*this) : -1;
}

int XFPBitstreamModel::SetSPIFlashSize(int size, bool recalculateCRC)
{
    return m_template ? m_template->SetSPIFlashSize(*this, size, recalculateCRC) : -1;
}

int XFPBitstreamModel::SetBitstreamFrequency(const char* frequency, bool recalculateCRC)
{
    return m_template ? m_template->SetBitstreamFrequency(*this, frequency, recalculateCRC) : -1;
}

void XFPBitstreamModel::GetFrequency(std::string& out) const
{
    if (m_template)
        m_template->GetFrequency(*this, out);
    else
        out = "2.5 MHz";
}

bool XFPBitstreamModel::IsIDIgnored() const
{
    return m_template ? m_template->IsIDIgnored(*this) : true;
}

bool XFPBitstreamModel::IsSecured() const
{
    return m_template ? m_template->IsSecured(*this) : false;
}

bool XFPBitstreamModel::IsCalculateCRC() const
{
    return m_template ? m_template->IsCalculateCRC(*this) : false;
}

void XFPBitstreamModel::SetCalculateCRC(bool on)
{
    if (m_template)
        m_template->SetCalculateCRC(on);
}

bool XFPBitstreamModel::IsCompressed() const
{
    return m_template ? m_template->IsCompressed(*this) : false;
}

bool XFPBitstreamModel::IsEncrypted() const
{
    return m_template ? m_template->IsEncrypted(*this) : false;
}

int XFPBitstreamModel::Encrypt(const std::vector<unsigned char>& key, eConfigMode mode)
{
    return m_template ? m_template->Encrypt(*this, key, mode) : -1;
}

int XFPBitstreamModel::Decrypt(const std::vector<unsigned char>& key)
{
    return m_template ? m_template->Decrypt(*this, key) : -1;
}
