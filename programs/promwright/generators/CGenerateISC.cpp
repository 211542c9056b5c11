/*
 * Builds one ISC file from the inputs the base class holds, either a JEDEC file or a bitstream
 * with optional readback and mask files. AcceptDevice narrows the input rules once a device is
 * known, and CloseFile widens them again when the last input goes. Generate checks files, device
 * and packages, then picks one of three conversion routes by document type and by the template
 * name of the device family. RunCommandLine fills the same documents and settings from options and
 * ends in the shared command-line run. The device object comes from the input's setting, so its
 * values are restored after a conversion, whether it worked or not.
 */
#include "programs/promwright/generators/CGenerateISC.h"

#include "dataconv/bitstream/BitstreamToISC.h"
#include "dataconv/isc/IscCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/promwright/app/CSADirRead.h"
#include "programs/promwright/app/CommandLine.h"
#include "programs/promwright/app/Documents.h"
#include "programs/promwright/app/ExitCodes.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Settings.h"
#include "rules/CharFileUtil.h"

using namespace promwright;

namespace {

// Readback and mask types count as bitstream kinds too, so AcceptDevice opens the bitstream rules
// even when one of them was loaded first. The match is exact, case included.
bool IsBitstreamKind(const std::string& type)
{
    return type == "BIT Document" || type == "RBT Document" || type == "RBK Document" || type == "RBKA Document"
           || type == "MSK Document" || type == "MSKA Document";
}

// The name is lowered but the endings are not, so callers must pass them in lower case. "TOP.RBKA"
// becomes "top.rbka" and its last five characters match ".rbka"; ".rbk" would not match it, since
// the last four are "rbka".
bool EndsWithAny(const std::string& name, std::initializer_list<const char*> endings)
{
    const std::string lower = ToLower(name);
    for (const char* e : endings) {
        const std::string end = e;
        // The size test comes first: with a name shorter than the ending the subtraction would
        // wrap round and compare would throw.
        if (lower.size() >= end.size() && lower.compare(lower.size() - end.size(), end.size(), end) == 0)
            return true;
    }
    return false;
}

} // namespace

CGenerateISC::CGenerateISC(PromwrightMainWindow* owner) : CGenerateFile(owner)
{
    m_knownExtensions = {".jed", ".bit", ".rbt", ".rbk", ".rbka", ".msk", ".mska"};
    // Virtual calls made while the base is being constructed do not reach this class, so the rules
    // are set here and not there.
    SetInputFileRules();
    SetOutputFileRules();
}

CGenerateISC::~CGenerateISC()
{
    DeleteDocuments();
    delete m_overwrite;
}

void CGenerateISC::CreateSettings()
{
    // Stays null until this runs, which is why the users of m_overwrite test it first. This class
    // owns the item and deletes it in its destructor.
    m_overwrite = CSettings::Make(m_owner->GetSettingsItem(), "Overwrite USERCODE with Checksum", {"ON", "OFF"}, "OFF");
}

void CGenerateISC::SetInputFileRules()
{
    FillExtensionRules(m_inputRules);
}

void CGenerateISC::SetOutputFileRules()
{
    // Cleared first so that a second call does not add the same rule twice.
    m_outputRules.Clear();
    m_outputRules.AddFileType(1, ".isc");
}

bool CGenerateISC::AcceptDevice(CSettingDevice* setting)
{
    if (!setting)
        return false;
    // An input with no known device is still accepted. The rules stay as they are, and Generate
    // refuses to run until a device is chosen.
    if (!setting->HasDevice()) {
        WarnAndLog("Failed to determine the device from the data file.  Please select the device.");
        return true;
    }
    const std::string value = ToLower(setting->GetValue());
    for (int i = 0; i < GetInputFileCount(); ++i) {
        CTextDoc* doc = GetInputFile(i);
        CSettingDevice* other = doc->GetDeviceSetting();
        // Skips the setting being checked, which may already belong to a listed input, and inputs
        // whose device is still open. Only settled devices can conflict.
        if (!other || other == setting || other->GetValue() == "??????")
            continue;
        // Names are compared without regard to case. A mismatch returns before the rules are
        // touched, so a refused file leaves them unchanged.
        if (ToLower(other->GetValue()) != value) {
            WarnAndLog(("Device name " + setting->GetValue() + " does not match already selected device name.").c_str());
            return false;
        }
    }
    // The first input decides what may follow: a bitstream its readback
    // and mask, a JEDEC file nothing.
    CTextDoc* first = GetInputFile(0);
    m_inputRules.Clear();
    if (first && IsBitstreamKind(first->GetDocumentType())) {
        m_inputRules.AddFileType(1, ".bit", ".rbt");
        m_inputRules.AddFileType(1, ".rbk", ".rbka");
        m_inputRules.AddFileType(1, ".msk", ".mska");
    } else {
        m_inputRules.AddFileType(1, ".jed");
    }
    return true;
}

void CGenerateISC::CloseFile(CTextDoc*& doc)
{
    // The base call must come first: the count below has to be taken after the document has gone.
    // With no input left, the rules narrowed by AcceptDevice would otherwise keep blocking other
    // kinds of file.
    CGenerateFile::CloseFile(doc);
    if (GetInputFileCount() == 0)
        SetInputFileRules();
}

// Reports the failure and returns the exit code, so Generate can return the result directly. The
// device values must be restored before the call, as nothing here does it.
int CGenerateISC::Failed(const std::string& output)
{
    // The ISC writers replace a file only when it is complete: an older
    // file of that name is left as it was.
    const std::string text = "Failed to generate file " + output + ".\n";
    ShowStatusMessage(text.c_str());
    WarnAndLog(text.c_str());
    return kExitModelResult;
}

int CGenerateISC::Generate()
{
    BusyCursor busy;
    if (GetInputFileCount() == 0) {
        WarnAndLog("Please select an input file.");
        return kExitFileMissing;
    }
    if (GetOutputFileCount() == 0) {
        WarnAndLog("Please select an output file.");
        return kExitFileMissing;
    }
    const std::string output = GetOutputFile(0)->GetName();
    // Asked only once both an input and an output are known, so nobody confirms an overwrite for a
    // run that lacks a file.
    if (!ConfirmOverwrite(output.c_str()))
        return kExitOverwriteRefused;
    // Each input must have a settled device. The one kept is that of the last input; it cannot be
    // null after the loop, because the input count was checked above and an input without a device
    // returns.
    DeviceInfo* device = nullptr;
    for (int i = 0; i < GetInputFileCount(); ++i) {
        CTextDoc* doc = GetInputFile(i);
        CSettingDevice* item = doc->GetDeviceSetting();
        if (!item || item->GetValue() == "??????" || !item->GetDevice()) {
            WarnAndLog(("Please select device for input file " + doc->GetName() + ".").c_str());
            return kExitNoDevice;
        }
        device = item->GetDevice();
    }
    PackageList* packages = device->GetDevicePackage();
    if (!packages || packages->GetPackageCount() == 0) {
        WarnAndLog((std::string("No packages were found for device ") + device->GetCodeName() + ".").c_str());
        return kExitNoHandler;
    }
    // The type of the first package stands for the device, while the names of all packages are
    // joined below. The separator goes before each name but the first, so a single package gives
    // just its name.
    const char* packageType = packages->GetPackage(0)->GetType();
    std::string names;
    for (int i = 0; i < packages->GetPackageCount(); ++i) {
        if (i > 0)
            names += ", \n\t\t\t\t\t\t";
        names += packages->GetPackage(i)->GetEntityName();
    }
    const std::string start = m_owner->GetStartDirectory();
    const std::string work = m_owner->GetWorkingDirectory();
    const std::string dbDir = m_owner->GetDatabaseDirectory();
    // Passed on as 1 or 0; a setting that was never created counts as off.
    const int overwrite = m_overwrite && m_overwrite->IsOn() ? 1 : 0;
    CTextDoc* first = GetInputFile(0);
    int rc = 0;
    if (first->GetDocumentType() != "JED Document") {
        FamilyList* family = device->GetFamilyObject();
        const char* tpl = family ? family->GetBitstreamModelTemplate() : nullptr;
        // This template name selects the converters that read a single file, so just the first
        // input is used here. The other branch can take readback and mask files as well.
        if (tpl && std::string(tpl) == "Unknown Template") {
            auto convert = first->GetDocumentType() == "BIT Document" ? BIT2ISC : RBT2ISC;
            rc = convert(first->GetName().c_str(), device, 1, start.c_str(), work.c_str(), packageType, dbDir.c_str(),
                         names.c_str(), output.c_str(), overwrite, PromwrightMainWindow::GetTitle());
        } else {
            // Files are sorted by extension, not by position, so the order of loading does not
            // matter. The first file of each kind wins, because a slot already filled is not
            // written again.
            std::string bitstream, readback, mask;
            for (int i = 0; i < GetInputFileCount(); ++i) {
                const std::string& n = GetInputFile(i)->GetName();
                if (bitstream.empty() && EndsWithAny(n, {".bit", ".rbt"}))
                    bitstream = n;
                else if (readback.empty() && EndsWithAny(n, {".rbk", ".rbka"}))
                    readback = n;
                else if (mask.empty() && EndsWithAny(n, {".msk", ".mska"}))
                    mask = n;
            }
            // Without a mask among the inputs, the file named by the first package's JDF entry is
            // looked up in the database directory. If that yields an empty name, the converter
            // gets null for the mask.
            if (mask.empty() && packages->GetPackage(0)->GetJDF()) {
                CSADirRead reader;
                reader.SetDirectory(dbDir);
                mask = reader.FindFile(packages->GetPackage(0)->GetJDF());
            }
            StatusAndLog("Initializing.....");
            CBitstreamToISC converter;
            const std::string log = m_owner->GetLogFile().GetLogFilename();
            if (converter.Initialize(*device, output.c_str(), log.c_str(), bitstream.empty() ? nullptr : bitstream.c_str(),
                                     readback.empty() ? nullptr : readback.c_str(), mask.empty() ? nullptr : mask.c_str())
                < 0) {
                // This return skips the common restore further down, so the device has to be put
                // back here.
                device->RestoreDeviceBackupValue();
                return Failed(output);
            }
            StatusAndLog("Generating ISC Data File.....");
            rc = converter.Generate(names.c_str(), PromwrightMainWindow::GetTitle(), overwrite,
                                    m_commentFile.empty() ? nullptr : m_commentFile.c_str());
        }
    } else {
        StatusAndLog("Generating ISC Data File.....");
        rc = JEDEC2ISC(first->GetName().c_str(), device, 1, start.c_str(), work.c_str(), packageType, dbDir.c_str(),
                       names.c_str(), output.c_str(), overwrite, PromwrightMainWindow::GetTitle());
    }
    // Done before the result is tested, so a failed conversion does not leave changed device
    // values for the next run.
    device->RestoreDeviceBackupValue();
    if (rc < 0)
        return Failed(output);
    const std::string done = "File " + output + " generated successfully.";
    ShowStatusMessage(done.c_str());
    InformAndLog(done.c_str());
    return kExitOk;
}

void CGenerateISC::RunCommandLine()
{
    PromwrightMainWindow& w = *m_owner;
    InformAndLog("Generating ISC.....");
    const std::string device = CommandLineDevice();
    std::vector<CCommandLineFile> records;
    // The helper also fails when there is no record, so records.front() and GetInputFile(0) can be
    // used below.
    if (!CommandLineRecords(records))
        return;
    for (const CCommandLineFile& r : records)
        if (!OpenCommandLineInput(r.GetInputFile(), true))
            return;
    if (!device.empty() && !GetInputFile(0)->CheckDevice(device.c_str())) {
        w.SetExitCode(kExitDeviceMismatch);
        return;
    }
    // Without an output option the name comes from the first input: "top.bit" gives "top.isc".
    if (!AddCommandLineOutput(records.front().GetInputFile(), ".isc"))
        return;
    if (w.FindCommandLineOption("-overwriteues") > 0 && m_overwrite) {
        m_overwrite->SetValue("ON");
        InformAndLog("Overwrite UES: ON");
    }
    // Only the route through CBitstreamToISC passes this file on; the single-file converters and
    // JEDEC2ISC do not receive it.
    w.GetCommandLineValue(m_commentFile, "-comment", nullptr);
    if (!m_commentFile.empty()) {
        if (!IsFileReadable(m_commentFile.c_str())) {
            CommandLineError("Comment file " + m_commentFile + " does not exists.", kExitFileMissing);
            return;
        }
        InformAndLog(("Comment File: " + m_commentFile).c_str());
    }
    GenerateForCommandLine();
}

std::string GetIscUsageSynopsis()
{
    return "                          < -isc [ -of \"<Data File Path>\" ]\r\n"
           "                                 [ -overwriteues ]\r\n"
           "                                 [ -comment \"<Arguement File Path>\" ]\r\n"
           "                                 [ -lever ]\r\n"
           "                          > |\r\n";
}

// Adjacent literals join into one string, so a long help line can be split in the source. Only an
// explicit \r\n ends a line on screen.
std::string GetIscOptionHelp()
{
    return "          -isc:            Generate ISC file.\r\n"
           "               -of \"< Data File Path >\": Indicates the output file path. If the path includes spaces,\r\n"
           "\t\t\t   enclose the path in quotes. Optional. Default file name is the same name as the input file.\r\n"
           "               -overwriteues: Generates an ISC data file with the usercode overwritten with the ISC data "
           "file's CRC value.\r\n"
           "\t\t\t   Optional. Default: Usercode value contained in the JEDEC is written in the ISC data file.\r\n";
}
