#include "bitstream/templates/XFPTemplateFrameBase.h"

#include "base/BByteBuffer.h"
#include "base/BLog.h"
#include "bitstream/XFPBitstreamFile.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPNames.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

namespace {

using Kind = XFPTemplateFrameBase::FrameKind;

} // namespace

XFPTemplateFrameBase::XFPTemplateFrameBase(BLog& log, DeviceInfo& device) : XFPTemplate(log, device)
{
    using T = XFPTemplateFrameBase;
    SetCommand(0xBD, &T::CreatePreamble);
    SetCommandPair(0x62, &T::CreateResetAddress);
    SetCommandPair(0x70, &T::CreateClearAll);
    SetCommandPair(0x41, &T::CreateWriteIncrement);
    SetCommandPair(0x01, &T::CreateReadIncrement);
    SetCommandPair(0x43, &T::CreateWriteUsercode);
    SetCommandPair(0x03, &T::SkipCommand03);
    SetCommandPair(0x44, &T::CreateWriteControlRegister0);
    SetCommandPair(0x04, &T::SkipCommand04);
    SetCommandPair(0x66, &T::CreateResetCRC);
    SetCommandPair(0x46, &T::CreateWriteCRC);
    SetCommandPair(0x06, &T::SkipCommand06);
    SetCommandPair(0x73, &T::CreateProgramSecurity);
    SetCommandPair(0x7A, &T::CreateProgramDone);
    SetCommandPair(0x07, &T::SkipCommand07);
    SetCommandPair(0x47, &T::CreateVerifyID);
    SetCommandPair(0x7C, &T::CreateBypass);
    SetCommandPair(0x7D, &T::CreateFlowThrough);
    SetCommandPair(0x45, &T::CreateSEDCRC);
    SetCommand(0xFF, &T::CreateNOOP);
}

XFPTemplateFrameBase::~XFPTemplateFrameBase() = default;

void XFPTemplateFrameBase::SetCommandPair(unsigned char withCrc, CommandHandler handler)
{
    SetCommand(withCrc, handler);
    SetCommand(static_cast<unsigned char>(withCrc | 0x80), handler);
}

void XFPTemplateFrameBase::Clear()
{
    XFPTemplate::Clear();
    m_dataCount = 0;
    m_programDone = false;
    m_crcRecalculation = false;
    m_sedSeen = false;
    m_verifyIDSeen = false;
    m_securitySeen = false;
    m_readFromBuffer = false;
    m_readIndex = 0;
    m_buffer.clear();
    m_crcCalculator.Reset();
}

// ------------------------------------------------------------------- builds

int XFPTemplateFrameBase::ParseBytes(XFPBitstreamModel& model)
{
    unsigned char b = 0;
    while (ReadNextByte(b)) {
        if (!ProcessCommand(b, model))
            return -1;
    }
    return 0;
}

int XFPTemplateFrameBase::BuildModel(XFPBitstreamModel& model, const char* fileName)
{
    return BuildFromFile(model, fileName, 0xFF, false, [this](XFPBitstreamModel& m) { return ParseBytes(m); });
}

int XFPTemplateFrameBase::BuildModel(XFPBitstreamModel& model, const std::vector<unsigned char>& bytes)
{
    return BuildFromBytes(model, bytes, [this](XFPBitstreamModel& m) { return ParseBytes(m); });
}

bool XFPTemplateFrameBase::RunSteps(XFPBitstreamModel& model, const std::vector<BuildStep>& steps)
{
    for (BuildStep step : steps) {
        if (!(this->*step)(model))
            return false;
    }
    return true;
}

int XFPTemplateFrameBase::FinishFuseDataBuild(XFPBitstreamModel& model, bool fill)
{
    RightAlignFuseData(model, fill);
    return AutoCalculateCRC(model) < 0 ? -1 : 0;
}

void XFPTemplateFrameBase::BeginFuseDataBuild(XFPBitstreamModel& model, SvpData& data)
{
    m_fuseData = &data;
    m_nextRow = 1;
    m_totalRows = 0;
    model.SetDevice(m_device);
}

std::vector<XFPTemplateFrameBase::BuildStep> XFPTemplateFrameBase::StandardBuildSteps(BuildStep sedStep) const
{
    using T = XFPTemplateFrameBase;
    return {
        &T::CreateHeaderFrameFromSVFPlus,     &T::CreateVerifyIDFrameFromSVFPlus,
        &T::CreateControlRegister0FrameFromSVFPlus, &T::CreateResetAddressFrameFromSVFPlus,
        &T::CreateWriteIncrementFrameFromSVFPlus,   &T::CreateFuseDataFrameFromSVFPlus,
        &T::CreateEndFuseDataFrameFromSVFPlus,      &T::CreateUsercodeFrameFromSVFPlus,
        sedStep,                                    &T::CreateProgramSecurityFrameFromSVFPlus,
        &T::CreateProgramDoneFrameFromSVFPlus,      &T::CreateEndFrameFromSVFPlus,
    };
}

int XFPTemplateFrameBase::BuildModel(XFPBitstreamModel& model, SvpData& data)
{
    BeginFuseDataBuild(model, data);
    if (!RunSteps(model, StandardBuildSteps(&XFPTemplateFrameBase::CreateSEDCRCFrameFromSVFPlus)))
        return -1;
    return FinishFuseDataBuild(model, false);
}

int XFPTemplateFrameBase::FinishCompression(XFPBitstreamModel& model, xfp::FrameSnapshot& snapshot, bool compress,
                                            float before, bool recalcCRC)
{
    if (recalcCRC && AutoCalculateCRC(model) < 0) {
        snapshot.Restore();
        return -1;
    }
    const float ratio = LogSizes(compress, before, static_cast<float>(model.GetSize()) * 8.0f);
    if (compress && !(ratio > 0)) {
        Log("Compression Ratio is negative.  File will not be generated.\n");
        snapshot.Restore();
        return -11;
    }
    return 0;
}

int XFPTemplateFrameBase::AutoCalculateCRC(XFPBitstreamModel& model)
{
    // The model's bytes are parsed again with CRC components written from
    // the running CRC; the model takes the new frames only when that worked.
    std::vector<unsigned char> bytes;
    model.ConvertModelToVector(bytes, false);
    XFPBitstreamModel rebuilt;
    Clear();
    m_crcRecalculation = true;
    if (BuildModel(rebuilt, bytes) < 0)
        return -1;
    model.ReplaceFrames(rebuilt);
    return 0;
}

// ------------------------------------------------------------------- reader

bool XFPTemplateFrameBase::ReadNextByte(unsigned char& out)
{
    if (m_readFromBuffer) {
        if (m_readIndex < 0 || static_cast<std::size_t>(m_readIndex) >= m_buffer.size())
            return false;
        out = m_buffer[static_cast<std::size_t>(m_readIndex++)];
        return true;
    }
    return GetNextByte(out);
}

bool XFPTemplateFrameBase::EndOfBitstream() const
{
    Log("End of bitstream.\n");
    return false;
}

bool XFPTemplateFrameBase::ReadBytes(XFPFrameComponentModel& component, long count)
{
    unsigned char b = 0;
    for (long i = 0; i < count; ++i) {
        if (!ReadNextByte(b))
            return EndOfBitstream();
        component.AddData(b);
    }
    return true;
}

bool XFPTemplateFrameBase::ReadFixedBytes(const XFPFrameModel& frame, XFPFrameComponentModel& component, int count,
                                          unsigned char expected)
{
    unsigned char b = 0;
    for (int i = 0; i < count; ++i) {
        if (!ReadNextByte(b))
            return EndOfBitstream();
        if (b != expected) {
            std::string text;
            FormatByteMismatch(text, frame.GetFrameName(), component.GetComponentName(), expected, b);
            Log(text);
            return false;
        }
        component.AddData(b);
    }
    return true;
}

int XFPTemplateFrameBase::RowBytes() const
{
    return (m_device->GetBitstreamColWidth() + 7) / 8;
}

// --------------------------------------------------------------- dispatcher

bool XFPTemplateFrameBase::DispatchCommand(unsigned char command, XFPBitstreamModel& model)
{
    const CommandHandler handler = m_commands[command];
    if (handler == nullptr) {
        Log(xfp::Format("Detected invalid command: 0x%.2X\n", command));
        return false;
    }
    return (this->*handler)(command, model);
}

bool XFPTemplateFrameBase::ProcessCommand(unsigned char command, XFPBitstreamModel& model)
{
    if (!m_preambleFound)
        return command == 0xBD ? CreatePreamble(command, model) : CreateDummy(command, model);
    return DispatchCommand(command, model);
}

// ------------------------------------------------------- command information

bool XFPTemplateFrameBase::CreateCommandInfo(XFPFrameModel& frame, bool& crcFollows)
{
    XFPFrameComponentModel* info = frame.CreateComponent("CommandInfo");
    crcFollows = false;
    unsigned char b = 0;
    for (int i = 0; i < 3; ++i) {
        if (!ReadNextByte(b))
            return EndOfBitstream();
        const bool ok = b == 0x00 || (i == 0 && b == 0x80);
        if (!ok) {
            std::string text;
            FormatByteMismatch(text, frame.GetFrameName(), "CommandInfo", 0x00, b);
            Log(text);
            return false;
        }
        if (i == 0)
            crcFollows = b == 0x80;
        info->AddData(b);
    }
    return true;
}

bool XFPTemplateFrameBase::CreateNOOPCommandInfo(XFPFrameModel& frame)
{
    return ReadFixedBytes(frame, *frame.CreateComponent("CommandInfo"), 3, 0xFF);
}

bool XFPTemplateFrameBase::CreateIncrementCommandInfo(XFPFrameModel& frame, bool& crcFollows)
{
    XFPFrameComponentModel* info = frame.CreateComponent("CommandInfo");
    m_dataCount = 0;
    if (!ReadBytes(*info, 3))
        return false;
    const std::vector<unsigned char>& d = info->GetData();
    if (IsJuvo2()) {
        crcFollows = (d[0] & 0x80) != 0;
        m_dataCount = (d[1] << 8) | d[2];
    } else {
        const int value = (d[0] << 16) | (d[1] << 8) | d[2];
        crcFollows = (value & 0x800000) != 0;
        m_dataCount = value & 0x7FFFFF;
    }
    return true;
}

bool XFPTemplateFrameBase::CreateEBRCommandInfo(XFPFrameModel& frame, bool& crcFollows)
{
    XFPFrameComponentModel* info = frame.CreateComponent("CommandInfo");
    if (!ReadBytes(*info, 3))
        return false;
    const std::vector<unsigned char>& d = info->GetData();
    crcFollows = (d[0] & 0x80) != 0;
    m_dataCount = (((d[1] & 0x1F) << 8) | d[2]) + 1;
    return true;
}

bool XFPTemplateFrameBase::CreateCRC(XFPFrameModel& frame)
{
    XFPFrameComponentModel* crc = frame.CreateComponent("CRC");
    const unsigned short computed = m_crcCalculator.GetCRC(true);
    unsigned char hi = 0, lo = 0;
    if (m_crcRecalculation) {
        crc->AddData(static_cast<unsigned char>(computed >> 8));
        crc->AddData(static_cast<unsigned char>(computed & 0xFF));
        if (!ReadNextByte(hi) || !ReadNextByte(lo))
            return EndOfBitstream();
        m_crcCalculator.Reset();
        return true;
    }
    // A bitstream that ends inside a CRC is incomplete.
    if (!ReadNextByte(hi))
        return EndOfBitstream();
    crc->AddData(hi);
    if (!ReadNextByte(lo))
        return EndOfBitstream();
    crc->AddData(lo);
    const unsigned short stored = static_cast<unsigned short>((hi << 8) | lo);
    if (stored != computed) {
        std::string where = frame.GetFrameName();
        if (frame.GetFrameIndex() >= 0)
            where += xfp::Format(" %d", frame.GetFrameIndex());
        Log("CRC error at " + where + ":\n" + xfp::Format("Expected:     0x%.4X\n", stored)
            + xfp::Format("Calculated:   0x%.4X\n", computed));
        return false;
    }
    m_crcCalculator.Reset();
    return true;
}

// ----------------------------------------------------------- frame handlers

bool XFPTemplateFrameBase::ReadIDCode(XFPFrameModel& frame, XFPFrameComponentModel& component)
{
    unsigned long id = m_device->GetjtagDeviceID();
    unsigned long mask = m_device->GetDeviceIDMask();
    if (!IsJuvo2()) {
        id = xfp::Reverse32(id);
        mask = xfp::Reverse32(mask);
    }
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto expected = static_cast<unsigned char>((id >> shift) & 0xFF);
        const auto alternative = static_cast<unsigned char>(expected & ((mask >> shift) & 0xFF));
        unsigned char b = 0;
        if (!ReadNextByte(b))
            return EndOfBitstream();
        if (b != expected && b != alternative) {
            std::string text;
            FormatByteMismatch(text, frame.GetFrameName(), "IDCode", expected, b);
            Log(text);
            return false;
        }
        component.AddData(b);
    }
    return true;
}

bool XFPTemplateFrameBase::CreateStandardFrame(unsigned char command, XFPBitstreamModel& model,
                                               const FrameLayout& layout)
{
    XFPFrameModel* frame = model.CreateFrame(layout.frame);
    bool attach = (command & 0x80) == 0;
    if (IsJuvo2()) {
        switch (layout.kind) {
        case Kind::ResetAddress:
        case Kind::ControlRegister0: attach = true; break;
        case Kind::ResetCRC: attach = false; break;
        case Kind::Usercode:
        case Kind::ProgramSecurity:
        case Kind::ProgramDone:
        case Kind::VerifyID:
        case Kind::SED: attach = command != 0xFF; break;
        case Kind::Other: break;
        }
    }
    if (attach)
        frame->SetCRCFactory(&m_crcCalculator);
    frame->CreateComponent("Command")->AddData(command);
    if (command == 0xFF) {
        if (!CreateNOOPCommandInfo(*frame))
            return false;
        if (layout.data != nullptr) {
            XFPFrameComponentModel* data = frame->CreateComponent(layout.data);
            if (layout.tag != nullptr)
                data->SetSVFPlusTag(layout.tag, true);
            if (!ReadFixedBytes(*frame, *data, layout.dataBytes, 0xFF))
                return false;
        }
    } else {
        bool crcFollows = false;
        if (!CreateCommandInfo(*frame, crcFollows))
            return false;
        if (layout.data != nullptr) {
            XFPFrameComponentModel* data = frame->CreateComponent(layout.data);
            if (layout.tag != nullptr)
                data->SetSVFPlusTag(layout.tag, true);
            const bool ok = layout.kind == Kind::VerifyID ? ReadIDCode(*frame, *data) : ReadBytes(*data, layout.dataBytes);
            if (!ok)
                return false;
        }
        if (crcFollows && !CreateCRC(*frame))
            return false;
    }
    switch (layout.kind) {
    case Kind::ProgramDone: m_programDone = true; break;
    case Kind::ProgramSecurity: m_securitySeen = true; break;
    case Kind::VerifyID: m_verifyIDSeen = true; break;
    case Kind::SED: m_sedSeen = true; break;
    case Kind::ControlRegister0:
        if (IsJuvo2())
            m_verifyIDSeen = true;
        break;
    case Kind::ResetAddress:
        if (IsJuvo2())
            m_securitySeen = true;
        break;
    default: break;
    }
    return true;
}

bool XFPTemplateFrameBase::CreateResetAddress(unsigned char command, XFPBitstreamModel& model)
{
    return CreateStandardFrame(command, model, {"Reset Address Frame", nullptr, 0, nullptr, Kind::ResetAddress});
}

bool XFPTemplateFrameBase::CreateClearAll(unsigned char command, XFPBitstreamModel& model)
{
    return CreateStandardFrame(command, model, {"Clear All Frame", nullptr, 0, nullptr, Kind::Other});
}

bool XFPTemplateFrameBase::CreateWriteUsercode(unsigned char command, XFPBitstreamModel& model)
{
    return CreateStandardFrame(command, model, {"Usercode Frame", "Usercode", 4, "Usercode_TDI", Kind::Usercode});
}

bool XFPTemplateFrameBase::CreateWriteControlRegister0(unsigned char command, XFPBitstreamModel& model)
{
    return CreateStandardFrame(command, model, {"Control Register 0 Frame", "Control Register 0", 4,
                                                "Control_Register_0_TDI", Kind::ControlRegister0});
}

bool XFPTemplateFrameBase::CreateResetCRC(unsigned char command, XFPBitstreamModel& model)
{
    return CreateStandardFrame(command, model, {"Reset CRC Frame", nullptr, 0, nullptr, Kind::ResetCRC});
}

bool XFPTemplateFrameBase::CreateWriteCRC(unsigned char command, XFPBitstreamModel& model)
{
    return CreateStandardFrame(command, model, {"Write CRC Frame", "Write CRC", 2, nullptr, Kind::Other});
}

bool XFPTemplateFrameBase::CreateProgramSecurity(unsigned char command, XFPBitstreamModel& model)
{
    return CreateStandardFrame(command, model, {"Program Security Frame", nullptr, 0, nullptr, Kind::ProgramSecurity});
}

bool XFPTemplateFrameBase::CreateProgramDone(unsigned char command, XFPBitstreamModel& model)
{
    return CreateStandardFrame(command, model, {"Program Done Frame", nullptr, 0, nullptr, Kind::ProgramDone});
}

bool XFPTemplateFrameBase::CreateVerifyID(unsigned char command, XFPBitstreamModel& model)
{
    return CreateStandardFrame(command, model, {"Verify ID Frame", "IDCode", 4, nullptr, Kind::VerifyID});
}

bool XFPTemplateFrameBase::CreateBypass(unsigned char command, XFPBitstreamModel& model)
{
    return CreateStandardFrame(command, model, {"Bypass Frame", nullptr, 0, nullptr, Kind::Other});
}

bool XFPTemplateFrameBase::CreateFlowThrough(unsigned char command, XFPBitstreamModel& model)
{
    return CreateStandardFrame(command, model, {"Flow Through Frame", nullptr, 0, nullptr, Kind::Other});
}

bool XFPTemplateFrameBase::CreateSEDCRC(unsigned char command, XFPBitstreamModel& model)
{
    return CreateStandardFrame(command, model, {"SED Address Frame", "Propagate Data", 4, "SEDArray_TDI", Kind::SED});
}

bool XFPTemplateFrameBase::SkipCommand03(unsigned char, XFPBitstreamModel&) { return true; }
bool XFPTemplateFrameBase::SkipCommand04(unsigned char, XFPBitstreamModel&) { return true; }
bool XFPTemplateFrameBase::SkipCommand06(unsigned char, XFPBitstreamModel&) { return true; }
bool XFPTemplateFrameBase::SkipCommand07(unsigned char, XFPBitstreamModel&) { return true; }
bool XFPTemplateFrameBase::SkipCommand(unsigned char, XFPBitstreamModel&) { return true; }

bool XFPTemplateFrameBase::CreateWriteIncrement(unsigned char command, XFPBitstreamModel& model)
{
    XFPCRCFactory* crc = (command & 0x80) == 0 ? &m_crcCalculator : nullptr;
    XFPFrameModel* head = model.CreateFrame("Write Increment Frame");
    head->SetCRCFactory(crc);
    head->CreateComponent("Command")->AddData(command);
    bool crcFollows = false;
    if (!CreateIncrementCommandInfo(*head, crcFollows))
        return false;
    for (int row = 0; row < m_dataCount; ++row) {
        XFPFrameModel* frame = model.CreateFrame("Data Frame");
        frame->SetCRCFactory(crc);
        XFPFrameComponentModel* data = frame->CreateComponent("Data");
        data->SetSVFPlusTag("FuseArray_TDI", true);
        if (!ReadDataRow(*data))
            return false;
        if (crcFollows && !CreateCRC(*frame))
            return false;
        if (!ReadFixedBytes(*frame, *frame->CreateComponent("Stop Bytes"), 4, 0xFF))
            return false;
    }
    XFPFrameModel* end = model.CreateFrame("End Fuse Data Frame");
    end->SetCRCFactory(crc);
    if (!ReadFixedBytes(*end, *end->CreateComponent("Terminator"), 20, 0xFF))
        return false;
    return !crcFollows || CreateCRC(*end);
}

bool XFPTemplateFrameBase::ReadDataRow(XFPFrameComponentModel& data)
{
    return ReadBytes(data, RowBytes());
}

bool XFPTemplateFrameBase::CreateReadIncrement(unsigned char command, XFPBitstreamModel& model)
{
    XFPCRCFactory* crc = (command & 0x80) == 0 ? &m_crcCalculator : nullptr;
    XFPFrameModel* head = model.CreateFrame("Read Increment Frame");
    head->SetCRCFactory(crc);
    head->CreateComponent("Command")->AddData(command);
    bool crcFollows = false;
    if (!CreateIncrementCommandInfo(*head, crcFollows))
        return false;
    XFPFrameModel* end = model.CreateFrame("End Fuse Data Frame");
    end->SetCRCFactory(crc);
    if (!ReadFixedBytes(*end, *end->CreateComponent("Terminator"), 20, 0xFF))
        return false;
    const int rowBytes = RowBytes();
    for (int row = 0; row < m_dataCount; ++row) {
        XFPFrameModel* frame = model.CreateFrame("Data Frame");
        frame->SetCRCFactory(crc);
        if (!ReadFixedBytes(*frame, *frame->CreateComponent("Stop Bytes"), 4, 0xFF))
            return false;
        if (!ReadBytes(*frame->CreateComponent("Data"), rowBytes))
            return false;
    }
    return true;
}

bool XFPTemplateFrameBase::ReadHeaderPair(XFPBitstreamModel& model, const char* component, unsigned char first,
                                          XFPFrameModel** header)
{
    XFPFrameModel* frame = model.GetFrame("Header Frame");
    if (frame == nullptr)
        frame = model.CreateFrame("Header Frame");
    if (header != nullptr)
        *header = frame;
    XFPFrameComponentModel* c = frame->CreateComponent(component);
    c->AddData(first);
    return ReadBytes(*c, 1);
}

bool XFPTemplateFrameBase::CreatePreamble(unsigned char command, XFPBitstreamModel& model)
{
    if (m_preambleFound) {
        Log("Preamble already detected.\n");
        return false;
    }
    m_preambleFound = true;
    XFPFrameModel* header = nullptr;
    if (!ReadHeaderPair(model, "Preamble", command, &header))
        return false;
    return !IsJuvo2() || ReadFixedBytes(*header, *header->GetReverseComponent("Preamble"), 2, 0xFF);
}

bool XFPTemplateFrameBase::CreateDummy(unsigned char b, XFPBitstreamModel& model)
{
    const char* name = m_preambleFound ? "End Frame" : "Header Frame";
    XFPFrameModel* frame = model.GetFrame(name);
    if (frame == nullptr)
        frame = model.CreateFrame(name);
    frame->GetComponent("Dummy", true)->AddData(b);
    return true;
}

bool XFPTemplateFrameBase::CreateNOOP(unsigned char command, XFPBitstreamModel& model)
{
    if (!m_preambleFound || m_programDone)
        return CreateDummy(command, model);
    if (!m_verifyIDSeen)
        return CreateVerifyID(command, model);
    if (!m_securitySeen)
        return CreateProgramSecurity(command, model);
    AddNoopByte(command, model);
    return true;
}

void XFPTemplateFrameBase::AddNoopByte(unsigned char command, XFPBitstreamModel& model)
{
    XFPFrameModel* last = model.GetFrame(model.GetFrameCount() - 1);
    if (last == nullptr || !xfp::EqualsNoCase(last->FrameName(), "NOOP Frame"))
        last = model.CreateFrame("NOOP Frame");
    last->GetComponent("Command", true)->AddData(command);
}

// ------------------------------------------------------- fuse-data build

bool XFPTemplateFrameBase::MissingField(const char* name) const
{
    Log(std::string("ISC data file is missing the following field: ") + name + ".\n");
    return false;
}

SVFDataField* XFPTemplateFrameBase::RequireField(const char* name) const
{
    SVFDataField* field = m_fuseData != nullptr ? m_fuseData->GetDataField(name) : nullptr;
    if (field == nullptr)
        MissingField(name);
    return field;
}

BByteBuffer* XFPTemplateFrameBase::RequireRow(const char* name, int row) const
{
    SVFDataField* field = m_fuseData != nullptr ? m_fuseData->GetDataField(name) : nullptr;
    BByteBuffer* r = field != nullptr ? field->GetRow(row) : nullptr;
    if (r == nullptr)
        MissingField(name);
    return r;
}

void XFPTemplateFrameBase::FillReversed(XFPFrameComponentModel& component, const BByteBuffer& row)
{
    component.SetDataBytes(xfp::ReversedRow(row));
}

unsigned char XFPTemplateFrameBase::CommandByForm(unsigned char withCrc) const
{
    return m_crcCommandForm ? withCrc : static_cast<unsigned char>(withCrc | 0x80);
}

void XFPTemplateFrameBase::AddCalculatedCRC(XFPFrameModel& frame)
{
    const unsigned short value = m_crcCalculator.GetCRC(true);
    XFPFrameComponentModel* crc = frame.CreateComponent("CRC");
    crc->AddData(static_cast<unsigned char>(value >> 8));
    crc->AddData(static_cast<unsigned char>(value & 0xFF));
    m_crcCalculator.Reset();
}

namespace {

void AddBytes(XFPFrameComponentModel& c, std::initializer_list<unsigned char> bytes)
{
    for (unsigned char b : bytes)
        c.AddData(b);
}

void AddRepeated(XFPFrameComponentModel& c, int count, unsigned char b)
{
    for (int i = 0; i < count; ++i)
        c.AddData(b);
}

} // namespace

bool XFPTemplateFrameBase::CreateHeaderFrameFromSVFPlus(XFPBitstreamModel& model)
{
    if (m_fuseData == nullptr)
        return false;
    XFPFrameModel* f = model.CreateFrame("Header Frame");
    AddBytes(*f->CreateComponent("Dummy"), {0xFF, 0xFF});
    AddBytes(*f->CreateComponent("Preamble"), {0xBD, 0xB3});
    return true;
}

bool XFPTemplateFrameBase::CreateVerifyIDFrameFromSVFPlus(XFPBitstreamModel& model)
{
    if (m_fuseData == nullptr)
        return false;
    XFPFrameModel* f = model.CreateFrame("Verify ID Frame");
    f->CreateComponent("Command")->AddData(0xFF);
    AddRepeated(*f->CreateComponent("CommandInfo"), 3, 0xFF);
    AddRepeated(*f->CreateComponent("IDCode"), 4, 0xFF);
    return true;
}

bool XFPTemplateFrameBase::CreateControlRegister0FrameFromSVFPlus(XFPBitstreamModel& model)
{
    if (m_fuseData == nullptr)
        return false;
    BByteBuffer* row = RequireRow("Control_Register_0_TDI", 1);
    if (row == nullptr)
        return false;
    XFPFrameModel* f = model.CreateFrame("Control Register 0 Frame");
    f->CreateComponent("Command")->AddData(CommandByForm(0x44));
    AddRepeated(*f->CreateComponent("CommandInfo"), 3, 0x00);
    XFPFrameComponentModel* reg = f->CreateComponent("Control Register 0");
    FillReversed(*reg, *row);
    // The data frames of a fresh build are written uncompressed.
    reg->SetBit(ControlRegisterBuildClearBit(), false);
    reg->SetSVFPlusTag("Control_Register_0_TDI", true);
    return true;
}

bool XFPTemplateFrameBase::CreateResetAddressFrameFromSVFPlus(XFPBitstreamModel& model)
{
    if (m_fuseData == nullptr)
        return false;
    XFPFrameModel* f = model.CreateFrame("Reset Address Frame");
    f->CreateComponent("Command")->AddData(CommandByForm(0x62));
    AddRepeated(*f->CreateComponent("CommandInfo"), 3, 0x00);
    return true;
}

void XFPTemplateFrameBase::AddWriteIncrementFrame(XFPBitstreamModel& model, int count)
{
    m_dataCount = count;
    XFPFrameModel* f = model.CreateFrame("Write Increment Frame");
    f->SetCRCFactory(&m_crcCalculator);
    f->CreateComponent("Command")->AddData(0x41);
    const unsigned value = (static_cast<unsigned>(count) & 0x7FFFFF) | 0x800000;
    AddBytes(*f->CreateComponent("CommandInfo"), {static_cast<unsigned char>(value >> 16),
                                                  static_cast<unsigned char>(value >> 8),
                                                  static_cast<unsigned char>(value)});
}

bool XFPTemplateFrameBase::CreateWriteIncrementFrameFromSVFPlus(XFPBitstreamModel& model)
{
    if (m_fuseData == nullptr)
        return false;
    AddWriteIncrementFrame(model, static_cast<int>(m_device->GetAddressLength()));
    return true;
}

bool XFPTemplateFrameBase::CreateFuseDataFrameFromSVFPlus(XFPBitstreamModel& model)
{
    if (m_fuseData == nullptr)
        return false;
    SVFDataField* field = RequireField("FuseArray_TDI");
    if (field == nullptr)
        return false;
    const int expected = m_totalRows > 0 ? m_totalRows : m_dataCount;
    if (field->GetRowCount() != expected || m_nextRow - 1 + m_dataCount > expected) {
        Log(xfp::Format("Rows of data in ISC file does not match the expected value: \nExpected row size: %d\n"
                        "Actual row size:   %d\n", expected, field->GetRowCount()));
        return false;
    }
    const int first = m_nextRow;
    m_nextRow += m_dataCount;
    for (int row = first; row < first + m_dataCount; ++row) {
        XFPFrameModel* f = model.CreateFrame("Data Frame");
        f->SetCRCFactory(&m_crcCalculator);
        XFPFrameComponentModel* data = f->CreateComponent("Data");
        for (unsigned char b : xfp::ReversedRow(*field->GetRow(row)))
            data->AddData(b);
        data->SetSVFPlusTag("FuseArray_TDI", true);
        AddCalculatedCRC(*f);
        AddRepeated(*f->CreateComponent("Stop Bytes"), 4, 0xFF);
    }
    field->ResetRowPointer();
    return true;
}

bool XFPTemplateFrameBase::CreateEndFuseDataFrameFromSVFPlus(XFPBitstreamModel& model)
{
    if (m_fuseData == nullptr)
        return false;
    XFPFrameModel* f = model.CreateFrame("End Fuse Data Frame");
    f->SetCRCFactory(&m_crcCalculator);
    AddRepeated(*f->CreateComponent("Terminator"), 20, 0xFF);
    AddCalculatedCRC(*f);
    return true;
}

bool XFPTemplateFrameBase::CreateUsercodeFrameFromSVFPlus(XFPBitstreamModel& model)
{
    if (m_fuseData == nullptr)
        return false;
    BByteBuffer* row = RequireRow("Usercode_TDI", 1);
    if (row == nullptr)
        return false;
    XFPFrameModel* f = model.CreateFrame("Usercode Frame");
    f->CreateComponent("Command")->AddData(CommandByForm(0x43));
    AddRepeated(*f->CreateComponent("CommandInfo"), 3, 0x00);
    XFPFrameComponentModel* u = f->CreateComponent("Usercode");
    FillReversed(*u, *row);
    u->SetSVFPlusTag("Usercode_TDI", true);
    return true;
}

bool XFPTemplateFrameBase::CreateSEDCRCFrameFromSVFPlus(XFPBitstreamModel& model)
{
    if (m_fuseData == nullptr)
        return false;
    SVFDataField* field = m_fuseData->GetDataField("SEDArray_TDI");
    if (field == nullptr)
        return true;
    BByteBuffer* row = field->GetRow(1);
    if (row == nullptr) {
        Log("Data file is missing the following field: SEDArray_TDI.\n");
        return false;
    }
    XFPFrameModel* f = model.CreateFrame("SED_CRC Frame");
    f->CreateComponent("Command")->AddData(CommandByForm(0x45));
    AddRepeated(*f->CreateComponent("CommandInfo"), 3, 0x00);
    XFPFrameComponentModel* sed = f->CreateComponent("SED CRC");
    FillReversed(*sed, *row);
    sed->SetSVFPlusTag("SEDArray_TDI", true);
    return true;
}

bool XFPTemplateFrameBase::CreateProgramSecurityFrameFromSVFPlus(XFPBitstreamModel& model)
{
    if (m_fuseData == nullptr)
        return false;
    XFPFrameModel* f = model.CreateFrame("Program Security Frame");
    f->CreateComponent("Command")->AddData(0xFF);
    AddRepeated(*f->CreateComponent("CommandInfo"), 3, 0xFF);
    return true;
}

bool XFPTemplateFrameBase::CreateProgramDoneFrameFromSVFPlus(XFPBitstreamModel& model)
{
    if (m_fuseData == nullptr)
        return false;
    XFPFrameModel* f = model.CreateFrame("Program Done Frame");
    f->SetCRCFactory(&m_crcCalculator);
    f->CreateComponent("Command")->AddData(CommandByForm(0x7A));
    AddBytes(*f->CreateComponent("CommandInfo"), {0x80, 0x00, 0x00});
    AddCalculatedCRC(*f);
    return true;
}

bool XFPTemplateFrameBase::CreateEndFrameFromSVFPlus(XFPBitstreamModel& model)
{
    if (m_fuseData == nullptr)
        return false;
    XFPFrameModel* f = model.CreateFrame("End Frame");
    AddRepeated(*f->CreateComponent("Dummy"), 4, 0xFF);
    return true;
}

// ------------------------------------------------- security and verify ID

void XFPTemplateFrameBase::Secure(eSecure request, XFPBitstreamModel& model, bool recalcCRC)
{
    XFPFrameModel* frame = model.GetFrame("Program Security Frame");
    if (request == eSecureLeave || frame == nullptr)
        return;
    if (request == eSecureOn) {
        XFPFrameComponentModel* command = frame->GetComponent("Command", true);
        const unsigned char now = command->GetByte(0);
        if (command->GetByteSize() > 0 && (now == 0xF3 || now == 0x73)) {
            Log("Bitstream is already secured.\n");
            return;
        }
        command->SetDataBytes({static_cast<unsigned char>((IsJuvo2() || m_crcCommandForm) ? 0x73 : 0xF3)});
        frame->GetComponent("CommandInfo", true)->SetDataBytes({0x00, 0x00, 0x00});
        Log("Enable program security.\n");
    } else {
        if (frame->IsNOOP()) {
            Log("Bitstream is already unsecured.\n");
            return;
        }
        frame->SetNOOP();
        Log("Disable program security.\n");
    }
    if (recalcCRC)
        AutoCalculateCRC(model);
}

void XFPTemplateFrameBase::VerifyID(eIgnoreID request, XFPBitstreamModel& model, bool recalcCRC)
{
    XFPFrameModel* frame = model.GetFrame("Verify ID Frame");
    if (request == eIgnoreIDLeave || frame == nullptr)
        return;
    if (request == eIgnoreIDOn) {
        if (frame->IsNOOP()) {
            Log("Bitstream already has Verify ID frame set as NOOP.\n");
            return;
        }
        frame->SetNOOP();
        Log("Verify ID frame set as NOOP.\n");
    } else {
        if (!frame->IsNOOP()) {
            Log("Bitstream already has Verify ID frame set.\n");
            return;
        }
        const unsigned char command = IsJuvo2() ? 0xE2 : (m_crcCommandForm ? 0x47 : 0xC7);
        frame->GetComponent("Command", true)->SetDataBytes({command});
        frame->GetComponent("CommandInfo", true)->SetDataBytes({0x00, 0x00, 0x00});
        unsigned long id = m_device->GetjtagDeviceID();
        if (!IsJuvo2())
            id = xfp::Reverse32(id);
        frame->GetComponent("IDCode", true)->SetDataBytes({static_cast<unsigned char>(id >> 24),
                                                           static_cast<unsigned char>(id >> 16),
                                                           static_cast<unsigned char>(id >> 8),
                                                           static_cast<unsigned char>(id)});
        Log("Verify ID frame set from NOOP to verify ID.\n");
    }
    if (recalcCRC)
        AutoCalculateCRC(model);
}

bool XFPTemplateFrameBase::IsIDIgnored(const XFPBitstreamModel& model) const
{
    const XFPFrameModel* frame = model.GetFrame("Verify ID Frame");
    return frame != nullptr && frame->IsNOOP();
}

bool XFPTemplateFrameBase::IsSecured(const XFPBitstreamModel& model) const
{
    const XFPFrameModel* frame = model.GetFrame("Program Security Frame");
    return frame != nullptr && !frame->IsNOOP();
}
