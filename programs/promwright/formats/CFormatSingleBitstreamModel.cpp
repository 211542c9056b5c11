#include "programs/promwright/formats/CFormatSingleBitstreamModel.h"

#include <strings.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPFrameModel.h"
#include "bitstream/XFPGenerateFile.h"
#include "bitstream/XFPHeader.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceRegisterLists.h"
#include "devicedb/FamilyList.h"
#include "programs/promwright/app/CommandLine.h"
#include "programs/promwright/app/Documents.h"
#include "programs/promwright/app/EncryptionKeys.h"
#include "programs/promwright/app/ExitCodes.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/formats/CBitstreamDevice.h"
#include "programs/promwright/formats/CBitstreamEncryptionMap.h"
#include "programs/promwright/formats/SingleOutputs.h"
#include "programs/promwright/generators/CGenerateBitstream.h"

using namespace promwright;

namespace {

const char* const kGenericFailure =
    "An error occurred while generating the bitstream file.  Please see the log file for more information.\n";
const char* const kRatioFailure =
    "Compression Ratio is negative.  File will be deleted.  \nPlease see the log file for more information.\n";

bool Same(const std::string& a, const char* b)
{
    return ::strcasecmp(a.c_str(), b) == 0;
}

bool IsRovip3Name(const char* family)
{
    if (!family)
        return false;
    for (const char* n : {"BrenvokRovip3", "BrenvokRovip3EA", "BrenvokRovip3_ES", "BrenvokRovip3_ENG"})
        if (std::string(family) == n)
            return true;
    return false;
}

DeviceInfo* DeviceOf(const CTextDoc* doc)
{
    CSettingDevice* s = doc ? doc->GetDeviceSetting() : nullptr;
    return s ? s->GetDevice() : nullptr;
}

XFPFrameComponentModel* Component(XFPFrameModel& frame, const char* name)
{
    return frame.GetComponent(name, false);
}

void SetBit0(XFPFrameComponentModel* c, bool value)
{
    if (c)
        c->SetBit(0, value);
}

bool Active(XFPFrameComponentModel* c)
{
    return c && !c->IsNOOP();
}

// A frame's CRC is its "CRC" component of two bytes; the template fills in
// the value when the CRCs are recalculated.
void AddCrc(XFPFrameModel& frame)
{
    if (frame.GetComponent("CRC", false))
        return;
    XFPFrameComponentModel* crc = frame.CreateComponent("CRC");
    crc->AddData(0xFF);
    crc->AddData(0xFF);
}

void RemoveCrc(XFPFrameModel& frame)
{
    frame.RemoveComponent("CRC");
}

} // namespace

CFormatSingleBitstreamModel::CFormatSingleBitstreamModel(CBitstreamDevice* handler, const char* name, Family family)
    : CFormat(handler, name), m_family(family), m_code(SingleOutputCodeOf(GetFormatName()))
{
    CTextDoc* in = handler->GetGenerator()->GetInputFile(0);
    const bool isc = in && in->GetDocumentType() == "ISC Document";
    CSettings* parent = handler->GetFormatItem();
    if (isc) {
        m_operation = CSettings::Make(parent, "Operation", {"Program", "Read", "Read_Mask"}, "Program");
        m_operation->AddHandler(this);
        parent = m_operation;
    }
    DeviceInfo* device = DeviceOf(in);
    auto frequency = [&] {
        m_frequency = CSettings::Make(parent, "Frequency", {"Default"}, "Default");
        if (device)
            for (const CControlRegZero& reg : device->GetlistControlRegZero())
                m_frequency->AddChoice(reg.GetFrequency().c_str());
    };
    switch (family) {
    case kRovip2:
        frequency();
        m_compression = MakeTriState(parent, "Compression");
        m_ignoreId = MakeTriState(parent, "Ignore ID Code");
        // The items Rovip2 shares with Rovip come first, mirroring with
        // them; its own encryption, CRC and secure items follow.
        if (IsHex())
            m_mirror = CSettings::Make(parent, "Byte Wide Bit Mirroring", {"ON", "OFF"}, "OFF");
        if (device && IsRovip3Name(device->GetFamily())) {
            m_compressionLocked = true;
            m_compression->SetValue("OFF");
        }
        if (device && device->GetFamilyObject())
            for (const std::string& mode : device->GetFamilyObject()->GetListProgrammingModeControl())
                m_encryptionCapable = m_encryptionCapable || mode == "SECURITY" || mode == "SECKEYS"
                                      || mode == "SECPRODUCT";
        if (m_encryptionCapable) {
            CSettings* under = isc ? m_operation : handler->GetFormatItem();
            m_encryption = new CSettingEncryption(under);
            MakeCrcItem(under);
            std::string family = device->GetFamilyObject()->GetName() ? device->GetFamilyObject()->GetName() : "";
            family = family.substr(0, family.find("_ENG"));
            m_encryption->SetFamilyName(family);
            m_encryption->AddHandler(this);
            m_secure = MakeTriState(m_encryption, "Program Secure");
        } else {
            MakeCrcItem(handler->GetFormatItem());
            m_secure = MakeTriState(handler->GetFormatItem(), "Program Secure");
        }
        break;
    case kFerrik:
        MakeCrcItem(parent);
        m_secure = MakeTriState(parent, "Program Secure");
        m_ignoreId = MakeTriState(parent, "Ignore ID Code");
        if (!isc)
            frequency();
        break;
    case kVondra:
        m_compression = MakeTriState(parent, "Compression");
        break;
    case kJuvo2:
        MakeCrcItem(parent);
        if (isc)
            m_secure = MakeTriState(parent, "Program Secure");
        frequency();
        m_compression = MakeTriState(parent, "Compression");
        m_ignoreId = MakeTriState(parent, "Verify ID Code");
        break;
    }
    if (IsHex() && !m_mirror)
        m_mirror = CSettings::Make(parent, "Byte Wide Bit Mirroring", {"ON", "OFF"}, "OFF");
    UpdateShownItems();
}

CFormatSingleBitstreamModel::~CFormatSingleBitstreamModel()
{
    // Children before their parent: the operation item holds the others
    // for an ISC input.
    for (CSettings** item : {&m_mirror, &m_crc, &m_ignoreId, &m_secure, &m_compression, &m_frequency}) {
        delete *item;
        *item = nullptr;
    }
    delete m_encryption;
    m_encryption = nullptr;
    delete m_operation;
    m_operation = nullptr;
}

CSettings* CFormatSingleBitstreamModel::MakeTriState(CSettings* parent, const char* label)
{
    return CSettings::Make(parent, label, {"Default", "ON", "OFF"}, "Default");
}

void CFormatSingleBitstreamModel::MakeCrcItem(CSettings* parent)
{
    if (m_family == kJuvo2)
        m_crc = CSettings::Make(parent, "CRC Calculation", {"Default", "Global CRC Only", "ON", "OFF"}, "Default");
    else
        m_crc = CSettings::Make(parent, "CRC Calculation", {"OFF", "Default", "Global CRC Only"}, "Default");
}

CSettings* CFormatSingleBitstreamModel::GetItem(const char* label) const
{
    for (CSettings* item : {m_operation, m_frequency, m_compression, m_secure, m_ignoreId, m_crc, m_mirror})
        if (item && item->GetLabel() == label)
            return item;
    return nullptr;
}

bool CFormatSingleBitstreamModel::IsProgram() const
{
    return !m_operation || Same(m_operation->GetValue(), "Program");
}

void CFormatSingleBitstreamModel::UpdateShownItems()
{
    const bool program = IsProgram();
    // "Byte Wide Bit Mirroring", the encryption item and Rovip2's CRC item
    // apply to every operation.
    std::vector<CSettings*> programOnly{m_frequency, m_compression, m_secure, m_ignoreId};
    if (m_family == kJuvo2)
        programOnly.push_back(m_crc);
    for (CSettings* item : programOnly)
        if (item)
            item->SetHidden(!program);
    // A value the format fixes is never offered, whatever the operation: an
    // item shown again after a "Read" would offer a choice that generation
    // overrides.
    if (m_compression && m_compressionLocked)
        m_compression->Hide();
    if (m_secure && EncryptionOn())
        m_secure->Hide();
}

void CFormatSingleBitstreamModel::OnSettingChanged(CSettings* item)
{
    if (!item || (item != m_operation && item != m_encryption))
        return;
    if (item == m_operation)
        SetFileRules(); // the extension follows the operation
    // An encrypted output always carries the security bit.
    if (item == m_encryption && m_secure)
        m_secure->SetValue(m_encryption->IsOn() ? "ON" : "Default");
    UpdateShownItems();
}

bool CFormatSingleBitstreamModel::EncryptionOn() const
{
    return m_encryption && m_encryption->IsOn();
}

bool CFormatSingleBitstreamModel::IsSameKind(const std::string& formatName) const
{
    return IsSingleOutputName(formatName);
}

void CFormatSingleBitstreamModel::SetFileRules()
{
    CGenerateBitstream& g = *GetHandler()->GetGenerator();
    CInputFileEnforcer& in = g.GetInputFileEnforcer();
    in.Clear();
    for (const char* ext : {".rbt", ".bit", ".isc"})
        in.AddFileType(1, ext);
    if (m_family == kFerrik || m_family == kJuvo2)
        in.AddFileType(1, ".jed");
    in.SetMaxFileCount(1);
    CInputFileEnforcer& out = g.GetOutputFileEnforcer();
    out.Clear();
    if (const char* ext = SingleOutputExtension(m_code, m_operation))
        out.AddFileType(1, ext);
    GetHandler()->CheckFiles();
}

void CFormatSingleBitstreamModel::SetInputModel(XFPBitstreamModel& model)
{
    if (m_frequency && m_family != kVondra) {
        std::string text;
        model.GetFrequency(text);
        m_frequency->SetValue(text.c_str());
    }
    if (m_compression && m_family != kFerrik)
        m_compression->SetValue(model.IsCompressed() ? "ON" : "OFF");
    if (m_secure)
        m_secure->SetValue(model.IsSecured() ? "ON" : "OFF");
    if (m_ignoreId) {
        const bool ignored = model.IsIDIgnored();
        // Juvo2's item says the reverse: whether the ID is verified.
        m_ignoreId->SetValue((m_family == kJuvo2 ? !ignored : ignored) ? "ON" : "OFF");
    }
}

void CFormatSingleBitstreamModel::CopySettings(CFormat& previous)
{
    auto* p = dynamic_cast<CFormatSingleBitstreamModel*>(&previous);
    if (!p)
        return;
    const std::pair<CSettings*, CSettings*> pairs[] = {{m_secure, p->m_secure},
                                                       {m_ignoreId, p->m_ignoreId},
                                                       {m_frequency, p->m_frequency},
                                                       {m_compression, p->m_compression},
                                                       {m_operation, p->m_operation}};
    for (const auto& [mine, theirs] : pairs)
        if (mine && theirs)
            mine->SetValue(theirs->GetText());
    // Juvo2 alone takes the CRC choice over.
    if (m_family == kJuvo2 && m_crc && p->m_crc)
        m_crc->SetValue(p->m_crc->GetText());
    if (m_mirror)
        m_mirror->SetValue(p->m_mirror ? p->m_mirror->GetText() : "OFF");
    if (m_encryption && p->m_encryption) {
        m_encryption->SetValue(p->m_encryption->GetText());
        if (m_encryption->IsOn()) {
            m_encryption->SetConfigModeFromName(p->m_encryption->GetConfigModeText());
            m_encryption->SetKey(p->m_encryption->GetKeyText(), p->m_encryption->GetKeyForm());
        }
    }
}

bool CFormatSingleBitstreamModel::ReportError(const std::string& text)
{
    ErrorAndLog(text.c_str());
    GetHandler()->GetOwner()->SetExitCode(kExitWrongArgument);
    return false;
}

namespace {

std::string Value(CBitstreamDevice& handler, const char* name, const char* alias = nullptr)
{
    std::string v;
    handler.GetOwner()->GetCommandLineValue(v, name, alias);
    return v;
}

} // namespace

bool CFormatSingleBitstreamModel::ReadType()
{
    if (m_code != 103 && m_code != 104)
        return true;
    const std::string v = Value(*GetHandler(), "-type");
    if (v.empty())
        return true;
    if (Same(v, "b") || Same(v, "a")) {
        m_code = Same(v, "b") ? 104 : 103;
        SetFileRules();
        InformAndLog(m_code == 104 ? "Format: Single Binary" : "Format: Single ASCII");
        return true;
    }
    return ReportError(v + " is an unsupported type.");
}

bool CFormatSingleBitstreamModel::ReadCompress()
{
    if (!m_compression)
        return true;
    const std::string v = Value(*GetHandler(), "-compress");
    if (m_family == kVondra)
        m_compression->SetValue("Default");
    if (v.empty())
        return true;
    if (Same(v, "ON") || Same(v, "OFF")) {
        m_compression->SetValue(Same(v, "ON") ? "ON" : "OFF");
        InformAndLog(Same(v, "ON") ? "Compression: ON" : "Compression: OFF");
        return true;
    }
    return ReportError(v + " is an invalid compression value.");
}

bool CFormatSingleBitstreamModel::ReadFrequency()
{
    if (!m_frequency)
        return true;
    m_frequency->SetValue("Default");
    const std::string v = Value(*GetHandler(), "-frequency");
    if (v.empty())
        return true;
    const std::string text = v + " MHz";
    bool known = m_family == kFerrik; // Ferrik takes the text as it is
    for (int i = 0; !known && i < m_frequency->GetChoiceCount(); ++i)
        known = text == m_frequency->GetChoice(i);
    if (!known)
        return ReportError(text + " is an invalid frequency.");
    m_frequency->SetValue(text.c_str());
    InformAndLog(("Frequency: " + text).c_str());
    return true;
}

bool CFormatSingleBitstreamModel::ReadIdNoop()
{
    if (!m_ignoreId)
        return true;
    m_ignoreId->SetValue("Default");
    const std::string v = Value(*GetHandler(), "-id_noop");
    if (v.empty())
        return true;
    if (!Same(v, "ON") && !Same(v, "OFF"))
        return ReportError(v + " is an invalid ID NOOP value.");
    const bool on = Same(v, "ON");
    if (m_family == kJuvo2) {
        m_ignoreId->SetValue(on ? "OFF" : "ON");
        InformAndLog(on ? "ID noop: ON" : "ID Noop: OFF");
    } else {
        m_ignoreId->SetValue(on ? "ON" : "OFF");
        InformAndLog(on ? "ID Noop: ON" : "ID Noop: OFF");
    }
    return true;
}

bool CFormatSingleBitstreamModel::ReadSecure()
{
    if (!m_secure)
        return true;
    if (m_family == kFerrik || m_family == kJuvo2)
        m_secure->SetValue("Default");
    const std::string v = Value(*GetHandler(), "-secure");
    if (v.empty())
        return true;
    if (Same(v, "ON") || Same(v, "OFF")) {
        m_secure->SetValue(Same(v, "ON") ? "ON" : "OFF");
        InformAndLog(Same(v, "ON") ? "Secure: ON" : "Secure: OFF");
        return true;
    }
    return ReportError(v + " is an invalid secure value.");
}

bool CFormatSingleBitstreamModel::ReadOperation()
{
    if (!m_operation)
        return true;
    const std::string v = Value(*GetHandler(), "-op", "-operation");
    if (v.empty())
        return ReportError("Missing operation");
    static const struct {
        const char* word;
        const char* value;
        const char* report;
    } table[] = {{"P", "Program", "Operation: Program"},
                 {"R", "Read", "Operation: Read Back"},
                 {"RM", "Read_Mask", "Operation: Read Back Mask"}};
    for (const auto& t : table)
        if (Same(v, t.word)) {
            m_operation->SetValue(t.value);
            InformAndLog(t.report);
            return true;
        }
    return ReportError(v + " is an unrecognized operation.");
}

void CFormatSingleBitstreamModel::ReadMirror()
{
    if (IsHex() && m_mirror && GetHandler()->GetOwner()->FindCommandLineOption("-mirror") >= 0) {
        m_mirror->SetValue("ON");
        InformAndLog("Bit Mirror: ON");
    }
}

bool CFormatSingleBitstreamModel::ReadCrc()
{
    if (!m_crc)
        return true;
    m_crc->SetValue("Default");
    const std::string v = Value(*GetHandler(), "-dis_crc");
    if (v.empty())
        return true;
    const bool juvo2 = m_family == kJuvo2;
    struct Choice {
        const char* word;
        const char* value;
        const char* report;
    };
    const Choice choices[] = {
        {"ON", "OFF", "CRC Calculation: OFF"},
        {"OFF", juvo2 ? "ON" : "Default", juvo2 ? "CRC Calculation: ON" : "CRC Calculation: Default"},
        {"FRAME", "Global CRC Only", juvo2 ? "CRC Calculation: Global CRC" : "CRC Calculation: Global CRC Only"}};
    for (const Choice& c : choices)
        if (Same(v, c.word)) {
            m_crc->SetValue(c.value);
            InformAndLog(c.report);
            return true;
        }
    return ReportError(v + (m_family == kFerrik ? " is an invalid Disable CRC Calculation option."
                                                : " is an invalid CRC Calculation option."));
}

bool CFormatSingleBitstreamModel::ReadRovip2Records()
{
    PromwrightMainWindow& w = *GetHandler()->GetOwner();
    std::vector<CCommandLineFile> records;
    if (!w.ParseEncryptionOptions(records))
        return false;
    if (!ReadCrc())
        return false;
    if (records.empty() || records.front().GetKey().empty())
        return true;
    CTextDoc* in = GetHandler()->GetGenerator()->GetInputFile(0);
    if (!in && !m_encryption) {
        WarnAndLog("Please select an input file.");
        w.SetExitCode(kExitWrongArgument);
        return false;
    }
    if (!m_encryption)
        return ReportError("The " + in->GetDeviceSetting()->GetValue() + " device does not support Encryption.");
    m_encryption->SetFromCommandLine(records.front());
    m_secure->SetValue("ON");
    return true;
}

void CFormatSingleBitstreamModel::ApplyCommandLine()
{
    switch (m_family) {
    case kRovip2: {
        const bool rovipSteps = ReadType() && ReadCompress() && ReadFrequency() && ReadIdNoop() && ReadSecure()
                                && ReadOperation();
        if (rovipSteps)
            ReadMirror();
        ReadRovip2Records(); // runs after an error of the steps above too
        break;
    }
    case kFerrik:
        if (ReadType() && ReadFrequency() && ReadIdNoop() && ReadSecure() && ReadOperation()) {
            ReadMirror();
            ReadCrc();
        }
        break;
    case kVondra:
        if (ReadType() && ReadCompress() && ReadOperation())
            ReadMirror();
        break;
    case kJuvo2:
        if (ReadType() && ReadFrequency() && ReadIdNoop() && ReadCompress() && ReadSecure() && ReadOperation()
            && ReadCrc())
            ReadMirror();
        break;
    }
}

bool CFormatSingleBitstreamModel::Fail(const std::string& text)
{
    // The writers replace a file only when it is complete: an older output
    // of that name stays as it was, so nothing of this run is deleted.
    ShowStatusMessage(text.c_str());
    WarnAndLog(text.c_str());
    return false;
}

bool CFormatSingleBitstreamModel::SetFrequency(XFPBitstreamModel& model)
{
    if (!m_frequency || Same(m_frequency->GetValue(), "Default"))
        return true;
    if (model.SetBitstreamFrequency(m_frequency->GetText(), false) < 0)
        return Fail(kGenericFailure);
    return true;
}

bool CFormatSingleBitstreamModel::EditCrcs(XFPBitstreamModel& model)
{
    const std::string choice = m_crc ? m_crc->GetValue() : "Default";
    const bool global = choice == "Global CRC Only";
    const bool off = choice == "OFF";
    const bool on = choice == "ON";
    auto recalc = [&] { return model.AutoCalculateCRC() >= 0 || Fail(kGenericFailure); };
    if (m_family == kJuvo2) {
        if (choice == "Default")
            return true;
        int dataFrames = 0;
        for (int i = 0; i < model.GetFrameCount(); ++i) {
            XFPFrameModel& f = *model.GetFrame(i);
            const std::string name = f.GetFrameName();
            XFPFrameComponentModel* info = Component(f, "CommandInfo");
            if ((on || off) && name == "Write CRC Frame") {
                model.DeleteFrame(&f, false);
                --i;
                continue;
            }
            if (global) {
                if (name == "Write Increment Frame") {
                    SetBit0(info, true);
                    if (info)
                        info->SetBit(1, true);
                } else if (name == "Usercode Frame") {
                    if (info) {
                        SetBit0(info, true);
                        AddCrc(f);
                    }
                } else if (name == "Data Frame") {
                    if (!Component(f, "Data"))
                        continue;
                    RemoveCrc(f);
                    if (++dataFrames != model.GetFuseDataFrameCount())
                        continue;
                    XFPFrameModel* next = i + 1 < model.GetFrameCount() ? model.GetFrame(i + 1) : nullptr;
                    if (next && next->FrameName() == "Write CRC Frame")
                        continue;
                    XFPFrameModel* crc = model.CreateFrame("Write CRC Frame");
                    XFPFrameComponentModel* c = crc->CreateComponent("CRC");
                    c->AddData(0xFF);
                    c->AddData(0xFF);
                    if (next)
                        model.MoveFrame(crc, next, false);
                } else {
                    if (Active(info) && info->GetBit(0)) {
                        info->SetBit(0, false);
                        RemoveCrc(f);
                    }
                    if (Component(f, "Terminator"))
                        RemoveCrc(f);
                }
            } else if (on) {
                if (name == "Data Frame")
                    AddCrc(f);
                else if (name != "Write EBR Frame" && name != "Write PCS Frame" && Active(info)) {
                    info->SetBit(0, true);
                    if (name == "Write Increment Frame")
                        info->SetBit(1, false);
                    else
                        AddCrc(f);
                }
            } else { // off
                if (Active(info) && info->GetBit(0)) {
                    info->SetBit(0, false);
                    RemoveCrc(f);
                }
                if (Component(f, "Data"))
                    RemoveCrc(f);
                if (Component(f, "Terminator"))
                    RemoveCrc(f);
            }
        }
        return true;
    }
    const bool ferrik = m_family == kFerrik;
    if (choice == "Default" && !ferrik)
        return true;
    for (int i = 0; i < model.GetFrameCount(); ++i) {
        XFPFrameModel& f = *model.GetFrame(i);
        const std::string name = f.GetFrameName();
        XFPFrameComponentModel* command = Component(f, "Command");
        if (off) {
            if (command) {
                f.DisableCRC();
            } else {
                if (Component(f, "Data"))
                    RemoveCrc(f);
                if (Component(f, "Terminator"))
                    RemoveCrc(f);
            }
            continue;
        }
        // Ferrik's default and both families' global CRC.
        if (!command) {
            if (global) {
                if (Component(f, "Data"))
                    RemoveCrc(f);
                if (Component(f, "Terminator"))
                    RemoveCrc(f);
            }
            continue;
        }
        if (Active(command))
            command->SetBit(0, false);
        const bool group = name == "Write Increment Frame"
                           || (!ferrik && (name == "Write EBR Frame" || name == "Read EBR Frame"));
        XFPFrameComponentModel* info = Component(f, "CommandInfo");
        if (global && group && Active(info)) {
            info->SetBit(0, false);
        } else if (name == "Program Done Frame") {
            f.GetComponent("CommandInfo", true)->SetBit(0, true);
            AddCrc(f);
            if (!recalc())
                return false;
        }
    }
    return true;
}

bool CFormatSingleBitstreamModel::ChangeModel(XFPBitstreamModel& model, const std::string& input, XFPHeader& header)
{
    auto mode = [](const CSettings* item) { return OnOffMode(item); };
    switch (m_family) {
    case kRovip2: {
        if (model.IsEncrypted()) {
            // A bitstream output of an encrypted input cannot be changed
            // without its key, ASCII no more than binary.
            if (!IsHex())
                return Fail("Encrypted bitstream file " + input + " cannot be converted without the encryption key.\n");
            bool changed = false;
            for (CSettings* item : {m_compression, m_frequency, m_secure, m_ignoreId})
                if (item && item->GetValue() != "Default") {
                    item->SetValue("Default");
                    changed = true;
                }
            if (m_mirror && m_mirror->GetValue() != "OFF") {
                m_mirror->SetValue("OFF");
                changed = true;
            }
            if (changed) {
                const std::string text = input + " is an encrypted bitstream file.  Generating file using default "
                                                 "settings.\n";
                // Shown, not logged: the run goes on and says nothing has failed.
                ShowStatusMessage(text.c_str());
                ShowWarningMessage(text.c_str());
            }
        }
        if (!IsProgram())
            return true;
        const bool rovip3Key = EncryptionOn() && IsRovip3Name(m_encryption->GetFamilyName().c_str());
        if (rovip3Key && model.IsCompressed())
            StatusAndLog((input + " is a compress bitstream file. The bitstream will be decompressing before "
                                  "encryption.\n")
                             .c_str());
        int rc = model.Compress(eCompressLeave, false);
        if (mode(m_compression))
            rc = model.Compress(static_cast<eCompress>(mode(m_compression)), false);
        if (rc < 0)
            return Fail(rc == -11 ? kRatioFailure : kGenericFailure);
        if (!SetFrequency(model))
            return false;
        if (rovip3Key && m_frequency && std::atoi(m_frequency->GetText()) > 20)
            ShowStatusMessage("NOTE: 20 MHz is the Maximum Frequency recommended for BrenvokRovip3 Encrypt Bitstream.\n");
        model.VerifyID(static_cast<eIgnoreID>(mode(m_ignoreId)), false);
        if (model.AutoCalculateCRC() < 0)
            return Fail(kGenericFailure);
        if (!EncryptionOn() && mode(m_secure))
            model.Secure(static_cast<eSecure>(mode(m_secure)), false);
        if (model.AutoCalculateCRC() < 0)
            return Fail(kGenericFailure);
        if (!EditCrcs(model))
            return false;
        return !EncryptionOn() || Encrypt(model, header);
    }
    case kFerrik:
        if (!SetFrequency(model))
            return false;
        if (IsProgram()) {
            model.VerifyID(static_cast<eIgnoreID>(mode(m_ignoreId)), false);
            model.Secure(static_cast<eSecure>(mode(m_secure)), false);
            if (model.AutoCalculateCRC() < 0)
                return Fail(kGenericFailure);
        }
        return EditCrcs(model);
    case kVondra:
        if (IsProgram() && m_compression && model.Compress(static_cast<eCompress>(mode(m_compression)), false) < 0)
            return Fail(kGenericFailure);
        return true;
    case kJuvo2: {
        if (!IsProgram())
            return true;
        int rc = model.Compress(eCompressLeave, false);
        if (mode(m_compression))
            rc = model.Compress(static_cast<eCompress>(mode(m_compression)), true);
        if (rc < 0)
            return Fail(rc == -11 ? kRatioFailure : kGenericFailure);
        model.Secure(static_cast<eSecure>(mode(m_secure)), false);
        // "Verify ID Code" ON verifies the ID, OFF ignores it.
        const int verify = mode(m_ignoreId);
        model.VerifyID(verify == 1 ? eIgnoreIDOff : verify == 2 ? eIgnoreIDOn : eIgnoreIDLeave, false);
        if (!SetFrequency(model) || !EditCrcs(model))
            return false;
        if (model.AutoCalculateCRC() < 0)
            return Fail(kGenericFailure);
        return true;
    }
    }
    return true;
}

bool CFormatSingleBitstreamModel::Encrypt(XFPBitstreamModel& model, XFPHeader& header)
{
    const std::vector<unsigned char> key = m_encryption->GetKey();
    const eConfigMode mode = m_encryption->GetConfigMode();
    header.SetConfigMode(mode);
    XFPFrameModel* frame = model.GetFrame("Usercode Frame");
    if (!frame)
        return Fail("Failed to locate USERCODE frame.\n");
    const XFPFrameComponentModel* usercode = frame->GetComponent("Usercode", false);
    if (!usercode)
        return Fail("Failed to locate USERCODE.\n");
    // Last byte first, each with its bits in reverse order.
    std::string text;
    for (int i = 3; i >= 0; --i) {
        unsigned char b = usercode->GetByte(i), r = 0;
        for (int k = 0; k < 8; ++k)
            r = static_cast<unsigned char>(r | (((b >> k) & 1) << (7 - k)));
        static const char digits[] = "0123456789ABCDEF";
        text += digits[r >> 4];
        text += digits[r & 15];
    }
    header.SetUsercode(text.c_str());
    model.Secure(eSecureLeave, false);
    if (const int m = OnOffMode(m_secure))
        model.Secure(static_cast<eSecure>(m), false);
    model.SetCalculateCRC(!(m_crc && m_crc->GetValue() == "OFF"));
    if (model.Encrypt(key, mode) < 0)
        return Fail(kGenericFailure);
    return true;
}

void CFormatSingleBitstreamModel::CompleteHeader(XFPHeader& header, const XFPBitstreamModel& model,
                                                 DeviceInfo& device, const std::string& input) const
{
    header.SetOperation(m_operation ? m_operation->GetText() : "Program");
    header.SetDeviceProperties(device, nullptr);
    header.SetDesignName(input.c_str());
    header.SetVersion(PromwrightMainWindow::GetTitle());
    if (m_family == kVondra) {
        header.EnableReadBackComment(false);
        header.EnableSecurityComment(false);
        header.EnableTransmissionCRCComment(false);
        header.EnableFormatComment(m_code == 104);
        return;
    }
    const std::string secure = m_secure ? m_secure->GetValue() : "";
    if (secure == "OFF")
        header.SetSecurity(eSecureOff);
    else if (secure == "ON")
        header.SetSecurity(eSecureOn);
    else if (m_secure || m_family != kJuvo2)
        header.SetSecurity(model.IsSecured() ? eSecureOn : eSecureOff);
    header.SetReadBack(true);
    const std::string crc = m_crc ? m_crc->GetValue() : "Default";
    if (crc == "OFF") {
        header.SetTransmissionCRC(0);
        header.SetCRCMode(static_cast<eCRCMode>(2));
    } else {
        header.SetTransmissionCRC(model.CalculateCRC());
        header.SetCRCMode(static_cast<eCRCMode>(crc == "Global CRC Only" ? 3 : 1));
    }
}

int CFormatSingleBitstreamModel::Generate()
{
    BusyCursor busy;
    CGenerateBitstream& g = *GetHandler()->GetGenerator();
    PromwrightMainWindow& w = *GetHandler()->GetOwner();
    CTextDoc* in = g.GetInputFile(0);
    if (!in) {
        WarnAndLog("Please select an input file.");
        return kExitWrongArgument;
    }
    DeviceInfo* device = DeviceOf(in);
    if (!device) {
        WarnAndLog("Please select a device.");
        return kExitNoHandler;
    }
    if (m_family == kRovip2 && m_compression && IsRovip3Name(device->GetFamily())) {
        m_compressionLocked = true;
        m_compression->Hide();
        m_compression->SetValue("OFF");
    }
    CTextDoc* out = g.GetOutputFile(0);
    if (!out) {
        WarnAndLog("Please select an output file.");
        return kExitWrongArgument;
    }
    if (EncryptionOn() && !promwright::CheckKeyGiven(m_encryption->GetKeyText()))
        return kExitWrongArgument;
    const std::string output = out->GetName();
    const std::string input = in->GetName();
    if (!ConfirmOverwrite(output.c_str()))
        return kExitOverwriteRefused;
    if (!CheckWriteLocation(output.c_str()))
        return kExitWorkingDirectory;
    StatusAndLog(SingleOutputOf(m_code).announce);
    if (m_family == kFerrik && GetEncrytedFromFile(input.c_str()) > 0) {
        const std::string text = "The file " + input + " is encrypted! Promwright cannot convert this file.";
        ShowStatusMessage(text.c_str());
        // The run fails on it: an error, not a warning.
        ErrorAndLog(text.c_str());
        return kExitInvalidFile;
    }
    XFPHeader header;
    if (m_code == 104)
        header.SetBitstreamFormat(eBitstreamBinary);
    else if (m_code == 103)
        header.SetBitstreamFormat(eBitstreamASCII);
    XFPBitstreamModel model;
    if (!in->BuildModel(model, m_operation ? m_operation->GetText() : "Program")) {
        Fail(kGenericFailure);
        return kExitModel;
    }
    if (!ChangeModel(model, input, header))
        return kExitModel;
    CompleteHeader(header, model, *device, input);
    const bool jedecInput = Same(LowerFileExtension(input), ".jed");
    const char* hexHeader = (m_family == kFerrik || m_family == kJuvo2) && jedecInput ? PromwrightMainWindow::GetCaption()
                                                                                      : nullptr;
    int rc;
    if (IsHex()) {
        if (m_family == kRovip2) {
            // The hex image carries the header comment as 0xFF bytes.
            std::vector<unsigned char> blank = model.GetVerbatimComment();
            XFPGenerateFile::FillCommentFF(blank);
            model.SetComment(std::string(blank.begin(), blank.end()).c_str());
            model.SetVerbatimComment(blank);
        }
        std::unique_ptr<XFPGenerateHexFile> writer;
        if (m_code == 100)
            writer = std::make_unique<XFPGenerateIntelHex>();
        else if (m_code == 101)
            writer = std::make_unique<XFPGenerateMotorolaHex>();
        else
            writer = std::make_unique<XFPGenerateExtendedTektronixHex>();
        rc = writer->Generate(output.c_str(), model, m_mirror && m_mirror->IsOn(), w.GetLogFile(), hexHeader);
    } else {
        XFPGenerateBitstream writer(m_code == 104 ? eBitstreamBinary : eBitstreamASCII);
        writer.SetHeader(&header);
        rc = writer.Generate(output.c_str(), model, false, w.GetLogFile(), nullptr);
    }
    if (rc < 0) {
        Fail(kGenericFailure);
        return kExitModel;
    }
    const std::string done = "The file " + output + " was generated successfully.\n";
    StatusAndLog(done.c_str());
    ShowInformationMessage(done.c_str());
    return kExitOk;
}
