#include "programs/promwright/formats/CFormatSingleHexRubo1.h"

#include <strings.h>

#include <filesystem>
#include <memory>

#include "base/FileDoor.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPGenerateFile.h"
#include "bitstream/XFPHeader.h"
#include "bitstream/XFPObjectFactory.h"
#include "dataconv/isc/IscCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/Package.h"
#include "fusedata/SvpData.h"
#include "platform/system/PrivateTempFolder.h"
#include "programs/promwright/app/Documents.h"
#include "programs/promwright/app/ExitCodes.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/formats/CBitstreamDevice.h"
#include "programs/promwright/generators/CGenerateBitstream.h"

using namespace promwright;

namespace {

bool IsSingleHexName(const std::string& name)
{
    return name == "Intel Hex" || name == "Motorola Hex" || name == "Extended Tektronix Hex";
}

bool IsPcmName(const std::string& name)
{
    return name == "PCM Binary" || name == "PCM Hex";
}

// The temporary ISC file of a JEDEC input lives in the process's private
// folder and goes on every path out.
struct TempIsc {
    std::string path;
    ~TempIsc()
    {
        if (!path.empty())
            bkit::RemoveFile(path, {});
    }
};

} // namespace

int ConvertJedecToTempIsc(const char* iscPath, const char* jedecPath, DeviceInfo& device)
{
    PackageList* packages = device.GetDevicePackage();
    if (!packages || packages->GetPackageCount() == 0) {
        WarnAndLog((std::string("No packages were found for device ") + device.GetCodeName() + ".").c_str());
        return kExitOverwriteRefused;
    }
    const char* type = packages->GetPackage(0)->GetType();
    std::string list;
    for (int i = 0; i < packages->GetPackageCount(); ++i) {
        if (i > 0)
            list += ", \n\t\t\t\t\t\t";
        const char* pon = packages->GetPackage(i)->GetBackupPON();
        list += pon ? pon : "";
    }
    std::string cleaned;
    for (size_t i = 0; i < list.size(); ++i) {
        const char c = list[i];
        if (c == ',') {
            // The separator keeps its comma and the blank after it.
            cleaned += c;
            if (i + 1 < list.size())
                cleaned += list[++i];
            continue;
        }
        if (c == ' ')
            continue;
        cleaned += c == '-' || c == '/' || c == '(' || c == ')' ? '_' : c;
    }
    PromwrightMainWindow& w = *PromwrightMainWindow::Instance();
    const std::string start = w.GetStartDirectory();
    const std::string work = w.GetWorkingDirectory();
    const std::string db = w.GetDatabaseDirectory();
    if (JEDEC2ISC(jedecPath, &device, 1, start.c_str(), work.c_str(), type, db.c_str(), cleaned.c_str(), iscPath, 0,
                  PromwrightMainWindow::GetTitle())
        < 0) {
        bkit::RemoveFile(iscPath, {});
        return kExitOverwriteRefused;
    }
    return kExitOk;
}

CFormatRubo1Model::CFormatRubo1Model(CBitstreamDevice* handler, const char* name)
    : CFormat(handler, name),
      m_operation(CSettings::Make(handler->GetFormatItem(), "Operation", {"Program", "Read", "Read_Mask"}, "Program"))
{
}

CFormatRubo1Model::~CFormatRubo1Model()
{
    delete m_operation;
}

bool CFormatRubo1Model::IsSameKind(const std::string& formatName) const
{
    return IsSingleHexName(GetFormatName()) ? IsSingleHexName(formatName) : IsPcmName(formatName);
}

void CFormatRubo1Model::SetInputRules()
{
    CInputFileEnforcer& in = GetHandler()->GetGenerator()->GetInputFileEnforcer();
    in.Clear();
    const std::string family = GetHandler()->GetName();
    if (family == "Bitstream Rubo1") {
        in.AddFileType(1, ".isc");
    } else if (family == "Bitstream Glimbo") {
        in.AddFileType(1, ".jed");
        in.AddFileType(1, ".isc");
        in.SetMaxFileCount(1);
    }
}

bool CFormatRubo1Model::ApplyOperation()
{
    PromwrightMainWindow& w = *GetHandler()->GetOwner();
    std::string value;
    w.GetCommandLineValue(value, "-op", "-operation");
    if (value.empty()) {
        ErrorAndLog("Missing operation");
        w.SetExitCode(kExitWrongArgument);
        return false;
    }
    static const struct {
        const char* word;
        const char* value;
        const char* report;
    } table[] = {{"P", "Program", "Operation: Program"},
                 {"R", "Read", "Operation: Read"},
                 {"RM", "Read_Mask", "Operation: Read Mask"}};
    for (const auto& t : table)
        if (::strcasecmp(value.c_str(), t.word) == 0) {
            m_operation->SetValue(t.value);
            InformAndLog(t.report);
            return true;
        }
    ErrorAndLog((value + " is an unrecognized operation.").c_str());
    w.SetExitCode(kExitWrongArgument);
    return false;
}

int CFormatRubo1Model::BuildModel(XFPBitstreamModel& model, std::string& output, std::string& input,
                                  const char* statusFirst, bool withPackage)
{
    CGenerateBitstream& g = *GetHandler()->GetGenerator();
    CTextDoc* out = g.GetOutputFile(0);
    if (!out) {
        WarnAndLog("Please select an output file.");
        return kExitOverwriteRefused;
    }
    output = out->GetName();
    CTextDoc* in = g.GetInputFile(0);
    if (!ConfirmOverwrite(output.c_str()))
        return kExitOverwriteRefused;
    if (!CheckWriteLocation(output.c_str()))
        return kExitWorkingDirectory;
    DeviceInfo* device = in && in->GetDeviceSetting() ? in->GetDeviceSetting()->GetDevice() : nullptr;
    if (!device) {
        WarnAndLog("Please select a device.");
        return kExitNoHandler;
    }
    input = in->GetName();
    if (statusFirst && in->GetDocumentType() != "JED Document")
        StatusAndLog(statusFirst);
    std::string package;
    const PackageList* packages = device->GetDevicePackage();
    if (withPackage && packages && packages->GetPackageCount() > 0 && packages->GetPackage(0)->GetType())
        package = packages->GetPackage(0)->GetType();
    return BuildFuseFileModel(model, *in, *device, m_operation->GetValue(), package.empty() ? nullptr : package.c_str(),
                              output, in->GetDocumentType() == "JED Document" ? statusFirst : nullptr);
}

int BuildFuseFileModel(XFPBitstreamModel& model, CTextDoc& in, DeviceInfo& device, const std::string& operation,
                       const char* package, const std::string& output, const char* statusAfterConversion,
                       bool failureNamesOutput)
{
    PromwrightMainWindow& w = *PromwrightMainWindow::Instance();
    const std::string input = in.GetName();
    TempIsc temp;
    std::string isc = input;
    if (in.GetDocumentType() == "JED Document") {
        const std::string& folder = platform::PrivateTempFolder();
        if (folder.empty() || ConvertJedecToTempIsc((folder + "/TEMP.ISC").c_str(), input.c_str(), device) < 0) {
            if (failureNamesOutput) {
                const std::string text = "Failed to generate file " + output + ".\n";
                ShowStatusMessage(text.c_str());
                WarnAndLog(text.c_str());
            } else {
                WarnAndLog(("Failed to convert file " + input + " to temporary ISC data file.").c_str());
            }
            return kExitModel;
        }
        temp.path = isc = folder + "/TEMP.ISC";
        if (statusAfterConversion)
            StatusAndLog(statusAfterConversion);
    }
    SvpData data;
    const std::string start = w.GetStartDirectory();
    const std::string work = w.GetWorkingDirectory();
    const std::string db = w.GetDatabaseDirectory();
    if (ISC2SVFPlus(isc.c_str(), &device, 1, &data, start.c_str(), work.c_str(), package, db.c_str(),
                    std::vector<std::string>{}, nullptr, nullptr)
        < 0) {
        const std::string text = "Failed to generate file " + output + ".\n";
        ShowStatusMessage(text.c_str());
        WarnAndLog(text.c_str());
        return kExitModel;
    }
    int rc;
    if (operation == "Read")
        rc = XFPObjectFactory::CreateReadBackBitstreamModel(model, device, w.GetLogFile(), data, nullptr, nullptr);
    else if (operation == "Read_Mask")
        rc = XFPObjectFactory::CreateReadBackMaskBitstreamModel(model, device, w.GetLogFile(), data, nullptr, nullptr);
    else
        rc = XFPObjectFactory::CreateConfigBitstreamModel(model, device, w.GetLogFile(), data, nullptr, nullptr);
    if (rc < 0) {
        const std::string text =
            "Failed to generate file " + output + ".  Please see the log file for more information.\n";
        ShowStatusMessage(text.c_str());
        WarnAndLog(text.c_str());
        return kExitModel;
    }
    return kExitOk;
}

void CFormatRubo1Model::Succeeded(const std::string& output)
{
    const std::string text = "File " + output + " generated successfully.\n";
    ShowStatusMessage(text.c_str());
    InformAndLog(text.c_str());
}

int CFormatRubo1Model::Failed(const std::string& output)
{
    const std::string text = "Failed to generate file " + output + ".\n";
    ShowStatusMessage(text.c_str());
    WarnAndLog(text.c_str());
    return kExitModel;
}

CFormatSingleHexRubo1::CFormatSingleHexRubo1(CBitstreamDevice* handler, const char* name)
    : CFormatRubo1Model(handler, name),
      m_kind(GetFormatName() == "Intel Hex"      ? kIntel
             : GetFormatName() == "Motorola Hex" ? kMotorola
                                                 : kTektronix),
      m_mirror(CSettings::Make(handler->GetFormatItem(), "Byte Wide Bit Mirroring", {"ON", "OFF"}, "OFF"))
{
}

CFormatSingleHexRubo1::~CFormatSingleHexRubo1()
{
    delete m_mirror;
}

void CFormatSingleHexRubo1::SetFileRules()
{
    SetInputRules();
    CInputFileEnforcer& out = GetHandler()->GetGenerator()->GetOutputFileEnforcer();
    out.Clear();
    out.AddFileType(1, m_kind == kIntel ? ".mcs" : m_kind == kMotorola ? ".exo" : ".xtek");
    GetHandler()->CheckFiles();
}

void CFormatSingleHexRubo1::ApplyCommandLine()
{
    if (!ApplyOperation())
        return;
    if (GetHandler()->GetOwner()->FindCommandLineOption("-mirror") >= 0) {
        m_mirror->SetValue("ON");
        InformAndLog("Bit Mirror: ON");
    }
    SetFileRules();
}

void CFormatSingleHexRubo1::CopySettings(CFormat& previous)
{
    auto* p = dynamic_cast<CFormatRubo1Model*>(&previous);
    if (!p)
        return;
    m_operation->SetValue(p->GetOperationItem()->GetText());
    if (auto* hex = dynamic_cast<CFormatSingleHexRubo1*>(&previous))
        m_mirror->SetValue(hex->m_mirror->GetText());
}

int CFormatSingleHexRubo1::Generate()
{
    BusyCursor busy;
    XFPBitstreamModel model;
    std::string output, input;
    if (const int rc = BuildModel(model, output, input, nullptr, false); rc < 0)
        return rc;
    static const char* const status[] = {"Generating Intel Hex.....", "Generating Motorola Hex.....",
                                         "Generating Extended Tektronix Hex....."};
    StatusAndLog(status[m_kind - kIntel]);
    std::unique_ptr<XFPGenerateHexFile> writer;
    if (m_kind == kIntel)
        writer = std::make_unique<XFPGenerateIntelHex>();
    else if (m_kind == kMotorola)
        writer = std::make_unique<XFPGenerateMotorolaHex>();
    else
        writer = std::make_unique<XFPGenerateExtendedTektronixHex>();
    if (writer->Generate(output.c_str(), model, m_mirror->IsOn(), GetHandler()->GetOwner()->GetLogFile(), nullptr) < 0)
        return Failed(output);
    Succeeded(output);
    return kExitOk;
}

CFormatSinglePCM::CFormatSinglePCM(CBitstreamDevice* handler, const char* name)
    : CFormatRubo1Model(handler, name), m_binary(GetFormatName() != "PCM Hex")
{
}

void CFormatSinglePCM::SetFileRules()
{
    SetInputRules();
    CInputFileEnforcer& out = GetHandler()->GetGenerator()->GetOutputFileEnforcer();
    out.Clear();
    out.AddFileType(1, ".pcm");
    GetHandler()->CheckFiles();
}

void CFormatSinglePCM::ApplyCommandLine()
{
    PromwrightMainWindow& w = *GetHandler()->GetOwner();
    std::string type;
    w.GetCommandLineValue(type, "-type", "-type");
    if (::strcasecmp(type.c_str(), "h") == 0) {
        m_binary = false;
        InformAndLog("Format: Hex");
    } else if (::strcasecmp(type.c_str(), "b") == 0) {
        m_binary = true;
        InformAndLog("Format: Binary");
    } else if (!type.empty()) {
        ErrorAndLog((type + " is an unsupported format type.").c_str());
        w.SetExitCode(kExitWrongArgument);
        return;
    }
    if (!ApplyOperation())
        return;
    SetFileRules();
}

void CFormatSinglePCM::CopySettings(CFormat& previous)
{
    if (auto* p = dynamic_cast<CFormatRubo1Model*>(&previous))
        m_operation->SetValue(p->GetOperationItem()->GetText());
}

int CFormatSinglePCM::Generate()
{
    BusyCursor busy;
    XFPBitstreamModel model;
    std::string output, input;
    if (const int rc = BuildModel(model, output, input,
                                  m_binary ? "Generating Binary PCM....." : "Generating Hex PCM.....", true);
        rc < 0)
        return rc;
    DeviceInfo& device = *GetHandler()->GetGenerator()->GetInputFile(0)->GetDeviceSetting()->GetDevice();
    XFPHeader header;
    header.SetDeviceProperties(device, nullptr);
    header.SetDesignName(input.c_str());
    header.SetBitstreamFormat(m_binary ? eBitstreamBinary : eBitstreamHexText);
    header.SetReadBack(true);
    header.SetSecurity(eSecureOff);
    header.SetVersion(PromwrightMainWindow::GetTitle());
    header.SetOperation(m_operation->GetText());
    header.SetTransmissionCRC(model.CalculateCRC());
    XFPGenerateBitstream writer(m_binary ? eBitstreamBinary : eBitstreamHexText);
    writer.SetHeader(&header);
    if (writer.Generate(output.c_str(), model, false, GetHandler()->GetOwner()->GetLogFile(), nullptr) < 0)
        return Failed(output);
    Succeeded(output);
    return kExitOk;
}
