#include "programs/promwright/formats/CFormatSingleBitstreamRovip.h"

#include <strings.h>

#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPObjectFactory.h"
#include "dataconv/isc/IscCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceRegisterLists.h"
#include "fusedata/SvpData.h"
#include "programs/promwright/app/CommandLine.h"
#include "programs/promwright/app/Documents.h"
#include "programs/promwright/app/ExitCodes.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/formats/CBitstreamDevice.h"
#include "programs/promwright/formats/SingleOutputs.h"
#include "programs/promwright/generators/CGenerateBitstream.h"

using namespace promwright;

namespace {

using Output = SingleOutput;

const Output& OutputOf(int code)
{
    return SingleOutputOf(code);
}

int CodeOf(const std::string& name)
{
    return SingleOutputCodeOf(name);
}

int Mode(const CSettings* item)
{
    if (!item)
        return 0;
    const int v = item->GetIntValue();
    return v == 1 ? 1 : v == 0 && item->GetValue() == "OFF" ? 2 : 0;
}

} // namespace

CFormatSingleBitstreamRovip::CFormatSingleBitstreamRovip(CBitstreamDevice* handler, const char* name)
    : CFormat(handler, name), m_code(CodeOf(GetFormatName()))
{
    CGenerateBitstream& g = *handler->GetGenerator();
    CSettings* parent = handler->GetFormatItem();
    CTextDoc* in = g.GetInputFile(0);
    if (in && in->GetDocumentType() == "ISC Document") {
        std::vector<std::string> ops;
        CFGBase::GetDefaultOperationList(ops);
        m_operation = new CSettings(parent, "Operation");
        for (const std::string& op : ops)
            m_operation->AddChoice(op.c_str());
        m_operation->SetValue(ops.front().c_str());
        m_operation->AddHandler(this);
        parent = m_operation;
    }
    m_frequency = CSettings::Make(parent, "Frequency", {"Default"}, "Default");
    DeviceInfo* device = in && in->GetDeviceSetting() ? in->GetDeviceSetting()->GetDevice() : nullptr;
    if (device)
        for (const CControlRegZero& reg : device->GetlistControlRegZero())
            m_frequency->AddChoice(reg.GetFrequency().c_str());
    m_compression = CSettings::Make(parent, "Compression", {"Default", "ON", "OFF"}, "Default");
    m_secure = CSettings::Make(parent, "Program Secure", {"Default", "ON", "OFF"}, "Default");
    m_ignoreId = CSettings::Make(parent, "Ignore ID Code", {"Default", "ON", "OFF"}, "Default");
    if (IsHex())
        m_mirror = CSettings::Make(parent, "Byte Wide Bit Mirroring", {"ON", "OFF"}, "OFF");
}

CFormatSingleBitstreamRovip::~CFormatSingleBitstreamRovip()
{
    // Children before their parent: the operation item holds the others
    // for an ISC input.
    for (CSettings** item : {&m_mirror, &m_ignoreId, &m_secure, &m_compression, &m_frequency, &m_operation}) {
        delete *item;
        *item = nullptr;
    }
}

CSettings* CFormatSingleBitstreamRovip::GetItem(const char* label) const
{
    const std::string l = label;
    for (CSettings* item : {m_frequency, m_compression, m_secure, m_ignoreId, m_operation, m_mirror})
        if (item && item->GetLabel() == l)
            return item;
    return nullptr;
}

void CFormatSingleBitstreamRovip::OnSettingChanged(CSettings* item)
{
    if (!item || item != m_operation)
        return;
    // Only programming uses these; the extension follows the operation.
    const bool program = ::strcasecmp(m_operation->GetText(), "Program") == 0;
    for (CSettings* shown : {m_frequency, m_compression, m_secure, m_ignoreId})
        shown->SetHidden(!program);
    SetFileRules();
}

bool CFormatSingleBitstreamRovip::IsSameKind(const std::string& formatName) const
{
    return IsSingleOutputName(formatName);
}

void CFormatSingleBitstreamRovip::SetFileRules()
{
    CGenerateBitstream& g = *GetHandler()->GetGenerator();
    CInputFileEnforcer& in = g.GetInputFileEnforcer();
    in.Clear();
    for (const char* ext : {".rbt", ".bit", ".isc"})
        in.AddFileType(1, ext);
    in.SetMaxFileCount(1);
    CInputFileEnforcer& out = g.GetOutputFileEnforcer();
    out.Clear();
    const Output& o = OutputOf(m_code);
    const std::string op = m_operation ? ToLower(m_operation->GetValue()) : "program";
    const int index = op == "program" ? 0 : op == "read" ? 1 : op == "read_mask" ? 2 : -1;
    if (index >= 0)
        out.AddFileType(1, o.extensions[index]);
    GetHandler()->CheckFiles();
}

void CFormatSingleBitstreamRovip::SetInputModel(XFPBitstreamModel& model)
{
    std::string frequency;
    model.GetFrequency(frequency);
    if (m_frequency)
        m_frequency->SetValue(frequency.c_str());
    if (m_compression)
        m_compression->SetValue(model.IsCompressed() ? "ON" : "OFF");
    if (m_secure)
        m_secure->SetValue(model.IsSecured() ? "ON" : "OFF");
    if (m_ignoreId)
        m_ignoreId->SetValue(model.IsIDIgnored() ? "ON" : "OFF");
}

void CFormatSingleBitstreamRovip::CopySettings(CFormat& previous)
{
    auto* p = dynamic_cast<CFormatSingleBitstreamRovip*>(&previous);
    if (!p)
        return;
    const std::pair<CSettings*, CSettings*> pairs[] = {{m_secure, p->m_secure},       {m_ignoreId, p->m_ignoreId},
                                                       {m_frequency, p->m_frequency}, {m_compression, p->m_compression},
                                                       {m_operation, p->m_operation}};
    for (const auto& [mine, theirs] : pairs)
        if (mine && theirs)
            mine->SetValue(theirs->GetText());
    if (m_mirror)
        m_mirror->SetValue(p->m_mirror ? p->m_mirror->GetText() : "OFF");
}

bool CFormatSingleBitstreamRovip::ReadOnOff(const char* option, CSettings* item, const char* announce,
                                           const char* invalid)
{
    PromwrightMainWindow& w = *GetHandler()->GetOwner();
    std::string value;
    w.GetCommandLineValue(value, option, nullptr);
    const std::string v = ToLower(value);
    if (v == "on" || v == "off") {
        item->SetValue(v == "on" ? "ON" : "OFF");
        InformAndLog((std::string(announce) + (v == "on" ? "ON" : "OFF")).c_str());
        return true;
    }
    if (value.empty())
        return true;
    ErrorAndLog((value + invalid).c_str());
    w.SetExitCode(kExitWrongArgument);
    return false;
}

void CFormatSingleBitstreamRovip::ApplyCommandLine()
{
    PromwrightMainWindow& w = *GetHandler()->GetOwner();
    auto error = [&](const std::string& text) {
        ErrorAndLog(text.c_str());
        w.SetExitCode(kExitWrongArgument);
    };
    std::string value;
    if (m_code == 103 || m_code == 104) {
        w.GetCommandLineValue(value, "-type", nullptr);
        const std::string v = ToLower(value);
        if (v == "b" || v == "a") {
            m_code = v == "b" ? 104 : 103;
            SetFileRules();
            InformAndLog(v == "b" ? "Format: Single Binary" : "Format: Single ASCII");
        } else if (!value.empty()) {
            return error(value + " is an unsupported type.");
        }
    }
    if (m_compression && !ReadOnOff("-compress", m_compression, "Compression: ", " is an invalid compression value."))
        return;
    if (m_frequency) {
        m_frequency->SetValue("Default");
        w.GetCommandLineValue(value, "-frequency", nullptr);
        if (!value.empty()) {
            const std::string text = value + " MHz";
            bool found = false;
            for (int i = 0; i < m_frequency->GetChoiceCount() && !found; ++i)
                found = text == m_frequency->GetChoice(i);
            if (!found)
                return error(text + " is an invalid frequency.");
            m_frequency->SetValue(text.c_str());
            InformAndLog(("Frequency: " + text).c_str());
        }
    }
    if (m_ignoreId) {
        m_ignoreId->SetValue("Default");
        if (!ReadOnOff("-id_noop", m_ignoreId, "ID Noop: ", " is an invalid ID NOOP value."))
            return;
    }
    if (m_secure && !ReadOnOff("-secure", m_secure, "Secure: ", " is an invalid secure value."))
        return;
    if (m_operation) {
        w.GetCommandLineValue(value, "-operation", "-op");
        const std::string v = ToLower(value);
        if (v.empty())
            return error("Missing operation");
        if (v == "p") {
            m_operation->SetValue("Program");
            InformAndLog("Operation: Program");
        } else if (v == "r") {
            m_operation->SetValue("Read");
            InformAndLog("Operation: Read Back");
        } else if (v == "rm") {
            m_operation->SetValue("Read_Mask");
            InformAndLog("Operation: Read Back Mask");
        } else {
            return error(value + " is an unrecognized operation.");
        }
    }
    if (IsHex() && m_mirror && w.FindCommandLineOption("-mirror") > 0) {
        m_mirror->SetValue("ON");
        InformAndLog("Bit Mirror: ON");
    }
}

bool CFormatSingleBitstreamRovip::Fail(const std::string& text)
{
    // The library writes a file only when it is complete, so an older
    // output stays as it was: nothing of this run is left to delete.
    ShowStatusMessage(text.c_str());
    WarnAndLog(text.c_str());
    return false;
}

int CFormatSingleBitstreamRovip::Generate()
{
    BusyCursor busy;
    CGenerateBitstream& g = *GetHandler()->GetGenerator();
    PromwrightMainWindow& w = *GetHandler()->GetOwner();
    CTextDoc* in = g.GetInputFile(0);
    if (!in) {
        WarnAndLog("Please select an input file.");
        return kExitWrongArgument;
    }
    DeviceInfo* device = in->GetDeviceSetting() ? in->GetDeviceSetting()->GetDevice() : nullptr;
    if (!device) {
        WarnAndLog("Please select a device.");
        return kExitNoHandler;
    }
    CSettings* packageItem = CSettings::FindChild(in->GetDeviceSetting(), "SettingPackage");
    const std::string package = packageItem ? packageItem->GetValue() : "";
    CTextDoc* out = g.GetOutputFile(0);
    if (!out) {
        WarnAndLog("Please select an output file.");
        return kExitWrongArgument;
    }
    const std::string output = out->GetName();
    if (!ConfirmOverwrite(output.c_str()))
        return kExitOverwriteRefused;
    if (!CheckWriteLocation(output.c_str()))
        return kExitWorkingDirectory;
    const Output& o = OutputOf(m_code);
    StatusAndLog(o.announce);
    const eCompress compress = static_cast<eCompress>(Mode(m_compression));
    const eSecure secure = static_cast<eSecure>(Mode(m_secure));
    const eIgnoreID ignore = static_cast<eIgnoreID>(Mode(m_ignoreId));
    const bool useFrequency = m_frequency && ToLower(m_frequency->GetValue()) != "default";
    const char* frequency = useFrequency ? m_frequency->GetText() : nullptr;
    const bool mirror = m_mirror && m_mirror->IsOn();
    const std::string operation = m_operation ? m_operation->GetValue() : "Program";
    const std::string log = w.GetLogFile().GetLogFilename();
    const char* pkg = package.empty() || package == "??????" ? nullptr : package.c_str();
    int rc = 0;
    if (in->GetDocumentType() == "ISC Document") {
        SvpData data;
        data.SetFilename(in->GetName().c_str());
        const std::string start = w.GetStartDirectory();
        const std::string work = w.GetWorkingDirectory();
        const std::string db = w.GetDatabaseDirectory();
        if (ISC2SVFPlus(in->GetName().c_str(), device, 1, &data, start.c_str(), work.c_str(), nullptr, db.c_str(),
                        static_cast<BObjList*>(nullptr), nullptr, nullptr)
            < 0) {
            Fail("Failed to process ISC data file.\n");
            return kExitModel;
        }
        rc = XFPObjectFactory::GenerateBitstreamFile(*device, data, log.c_str(), o.name, output.c_str(),
                                                     PromwrightMainWindow::GetTitle(), operation.c_str(), mirror,
                                                     compress, secure, ignore, frequency, pkg);
    } else {
        rc = XFPObjectFactory::GenerateBitstreamFile(*device, in->GetName().c_str(), log.c_str(), o.name,
                                                     output.c_str(), PromwrightMainWindow::GetTitle(),
                                                     operation.c_str(), mirror, compress, secure, ignore, frequency,
                                                     pkg);
    }
    if (rc < 0) {
        Fail(rc == -11 ? "Compression Ratio is negative.  File will be deleted.  \nPlease see the log file for more "
                         "information.\n"
                       : "An error occurred while generating the bitstream file. Please see the log file for more "
                         "information.\n");
        return kExitModel;
    }
    const std::string done = "The file " + output + " was generated successfully.\n";
    StatusAndLog(done.c_str());
    ShowInformationMessage(done.c_str());
    return kExitOk;
}
