// The Device Setup panel's project: start state, opening, importing and
// saving chain files, and the unsaved mark with the cache clean-up.

#include <cstdio>
#include <filesystem>

#include "base/Blanks.h"
#include "base/FileDoor.h"
#include "chain/IscActionList.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfCodec.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceList.h"
#include "iscmodel/IscModel.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/kestrad/dialogs/KestradChainScanner.h"
#include "programs/kestrad/dialogs/KestradLegacyImport.h"
#include "programs/kestrad/engine/AccessModes.h"
#include "programs/kestrad/engine/CDeviceSetupPanel.h"
#include "programs/kestrad/engine/ProjectFiles.h"
#include "cable/CableLink.h"
#include "cable/UsbCable.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/kestrad/engine/PanelText.h"
#include "programs/tarkon/chainview/ChainFiles.h"
#include "programs/tarkon/dialogs/deviceinfo/AccessModes.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/import/LegacyImport.h"
#include "programs/tarkon/shell/import/LegacyPartNames.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/OperationRules.h"

using kestrad::Framed;
using kestrad::Text;

namespace {

// The folder a file lies in, as the file system names it (so that "./",
// ".." and a link to the folder count as the same one).
std::string FolderOf(const std::string& file)
{
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(file, ec).parent_path();
    const std::filesystem::path real = std::filesystem::weakly_canonical(folder, ec);
    return (ec ? folder : real).lexically_normal().string();
}

// Kestrad programs the one flash of a loader, the loader's own flash device,
// as a loader set up here holds it. A file read holds that device in the
// loader's flash chain too (a copy made where its ReInitialize stands), or
// beside an empty chain when ReInitialize is left out; a save writes the
// chain. The project keeps the one device alone, so that a save writes the
// flash the panel runs and its dialogs change (an empty chain wrote none).
void KeepOneFlash(XcfProject& project)
{
    for (int c = 0; c < project.GetChainCount(); ++c) {
        XcfChain* chain = project.GetChain(c);
        for (int d = 0; chain && d < chain->GetDeviceCount(); ++d) {
            XcfFPGALoader* loader = chain->GetDevice(d) ? chain->GetDevice(d)->GetFPGALoader() : nullptr;
            const XcfFlashChain* flashes = loader ? loader->GetFlashChainInfo() : nullptr;
            if (!flashes || flashes->GetDeviceCount() > 1)
                continue;
            if (flashes->GetDeviceCount() == 1)
                loader->SetFlashDeviceInfo(flashes->GetDevice(0));
            loader->SetFlashChainInfo(nullptr);
        }
    }
}

// Kestrad's words for the checks it shares with Tarkon.
engine::CheckTexts KestradCheckTexts()
{
    engine::CheckTexts t;
    t.data.vectorFileFrame = "\r\n\tFile %s: %s\r\n";
    t.data.jedecFileFrame = "\r\nFile %s\r\n%s\r\n";
    t.data.jedecPresenceFrame = "\r\nFile %s: %s\r\n";
    t.data.reasonFrame = "\r\n\t%s\r\n";
    t.data.bitCountFrame = "\r\nFile %s: is invalid for this device.\r\n";
    t.data.iscFileFrame = "\r\nFile %s:\r\n%s\r\n";
    t.data.iscNoReleaseFrame = "\r\n\tFile %s: %s\r\n";
    t.data.iscNoRelease = "is invalid.";
    t.data.iscEntityFrame = "\r\nFile %s:\r\n%s\r\n";
    t.data.iscReadFrame = "\r\nFile %s:\r\n%s\r\n";
    t.data.iscInvalid = "ISC data file is invalid.";
    t.data.iscDeviceInvalid = "Device is invalid.";
    t.data.jedecTransmissionLead = "\r\nNote: File";
    t.data.iscTransmissionLead = "Note: File";
    t.data.boxJedecTransmissionNote = false;
    t.data.productionMode =
        "Select the corresponding operation in the Advanced Security Production Programming Mode.\r\n";
    t.data.spiConvertQuestion = "Encrypted File %s:\r\nThe Config Mode is SPI not support by this operation.\r\n"
                                "Would you like to convert to JTAG Mode?\r\n";
    t.data.converterVersion = "Tarkon(R) System v7.4";
    t.data.burstJedecRefusal =
        "Jedec File is not supported in this operation.\r\nPlease convert to the bitstream file first.";
    t.data.rowsFitAccessMode = true;
    t.data.encryptedJedecTarget = true;
    t.data.svfSyntaxCheck = false;
    t.data.unreadEncryptionPasses = true;
    t.keyClosing = "\r\nCheck configuration setup: Unsuccessful.\r\n.\r\n";
    t.keyMessageEnd = "\r\n";
    t.keyFileFrame = "{file}\r\nFile {file} {why}";
    t.bsdlMissing = "BSDL File not found or invalid.\r\n";
    t.svfLengthLead = "\r\n";
    t.svfLengthUnread = "File %s: Failed to read the Instruction Length.\r\n";
    t.zelmoQuestion = "The chosen operation for this Zelmo device may allow the HVOUT pins to glitch high during the "
                      "read back.\r\nIf this is an issue with the board attached to the download cable, then click "
                      "NO.\r\nIs it safe to verify this Zelmo Device ?\r\n";
    // The unit serves the serial and byte-wide modes on its own cable.
    t.serialNeedsUsb = nullptr;
    t.i2cNeedsUsb = nullptr;
    t.byteWideNeedsCpuCable = nullptr;
    t.unsuccessful = "\r\nCheck configuration setup: Unsuccessful.\r\n";
    t.successUnverified = "\r\nCheck configuration setup: Successful.\r\n";
    t.verifyAgainAtRest = true;
    t.dataFileCheckEveryRun = true;
    return t;
}

} // namespace

const engine::CheckTexts& kestrad::CheckTexts()
{
    static const engine::CheckTexts texts = KestradCheckTexts();
    return texts;
}

CDeviceSetupPanel::CDeviceSetupPanel(tarkon::ShellContext& context, kestrad::KestradUi* ui,
                                     kestrad::HardwarePanel* hardware)
    : m_context(context), m_ui(ui ? ui : &m_console), m_hardware(hardware),
      m_chain(std::make_unique<chainview::CMyListView>(context, m_state, &m_requests)),
      m_engine(std::make_unique<ChainEngine>(context, *m_chain, &m_ui->KeyDialogs()))
{
    m_chain->InitColumns();
    m_engine->SetStepDialogs(m_ui->StepDialogs());
    // Kestrad's verification line says "No Error." where Tarkon's says "No Errors.".
    m_engine->m_chainVerifiedEnding = "No Error.";
    m_engine->m_oldVersionWarning = false;
    // The JEDEC writer puts the maker's name before the creator, which makes
    // Kestrad's header line "Brenvok Tarkon(R) System Version 7.4".
    m_chain->m_strJedecCreator = "Tarkon(R) System Version 7.4";
    m_chain->m_strIscCreator = "Tarkon(R) System v7.4";
    m_chain->m_strBitstreamVersion = "Tarkon(R) System Version 7.4";
    m_chain->m_readBackTexts.jedecWriteFailure = "\r\nFile %s\r\n%s\r\n";
    m_chain->m_readBackTexts.iscWriteFailure = "\r\n\tFile %s\r\n%s\r\n";
    m_chain->m_readBackTexts.iscConversionFailure = "\r\nFile %s\r\n%s\r\n";
    m_chain->m_readBackTexts.iscNote = "--CREATED BY:    Brenvok Tarkon(R) System\n--BRENVOK_NOTE TOTAL_FUSES = %d\n";
    m_chain->m_readBackTexts.iscConversionCreator = "7.4";
    m_chain->m_readOutTexts.fileNotFound = "\r\n\tFile not Found:%s\r\n";
    m_chain->m_readOutTexts.idError = "\r\n\tError Display ID.\r\n";
    m_chain->m_readOutTexts.usercodeError = "\r\n\tError Display Usercode.\r\n";
    m_chain->m_readOutTexts.checksumError = "\r\n\tError Reading Checksum.\r\n";
    m_chain->m_readOutTexts.dataCrcError = "\r\n\tError Reading Data CRC.\r\n";
    m_chain->m_readOutTexts.maskError = "Error Reading the Mask file.";
    m_chain->m_readOutTexts.iniError = "\r\n\tError Reading INI File.\r\n";
    m_engine->m_checkTexts = &kestrad::CheckTexts();
    m_engine->m_scannerFlavour = &kestrad::ChainScannerFlavour();
    m_engine->m_serialDoneOnTdo = true;
    m_engine->m_kestradReinitTable = true;
    m_engine->m_readOutsInStatus = true;
    m_engine->m_securitySetupMissing =
        "Failed to read the Security setup structure.\r\nThe structure can be setup in Device Information Dialog.\r\n";
}

CDeviceSetupPanel::~CDeviceSetupPanel()
{
    CleanUpCaches();
    ReleaseIscContext();
    m_engine.reset();
}

void CDeviceSetupPanel::SetAlgorithmSessions(engine::AlgorithmSessions* sessions)
{
    m_engine->SetAlgorithmSessions(sessions);
}

void CDeviceSetupPanel::Report(const std::string& text)
{
    DisplayMessageBox(m_context, text);
    DisplayMessage(m_context, text);
}

void CDeviceSetupPanel::RefuseProject(const std::string& text)
{
    Report(text);
    tarkon::NoteRunEnding(m_context, text);
}

void CDeviceSetupPanel::OnInitDialog()
{
    using namespace kestrad;
    m_view.actions = {{"Bypass", 0}};
    m_view.selectedAction = "Bypass";
    m_view.Show({kKeyButton}, false);
    m_view.Enable({kIrLength, kImportButton}, false);
    FillOperationList();
    m_view.adapters.entries = {"Default", "Device specific"};
    m_view.adapters.selected = 0;
    m_view[kDeviceName].text = m_strDeviceName;
    m_view[kDataFile].text = m_strDataFile;
    m_view[kIrLength].text = std::to_string(m_nIRLength);
    m_view.Show({kDataFile, kDataBrowse, kDataFileLabel, kIrLength, kImportButton, kIrLengthLabel, kOperationList,
                 kOperationLabel, kPackage, kPackageLabel, kAccessGroup, kAccessList},
                true);
    m_view.Show({kBsdlLabel, kBsdlFile, kBsdlBrowse, kInputIscRadio, kOutputIscRadio, kIscInputFile, kIscInputBrowse,
                 kIscOutputFile, kIscOutputBrowse, kActionListLabel, kActionTree, kKeyButton, kAdapterLabel,
                 kAdapterList},
                false);
    SetModified(false);
    const bool access = !m_strAccessMode.empty();
    m_view.Show({kAccessGroup, kAccessList}, access);
    if (!access)
        m_view.accessModes = {};
}

void CDeviceSetupPanel::ReplaceProject(std::unique_ptr<XcfProject> project, const std::string& path)
{
    CleanUpCaches();
    ReleaseIscContext();
    // The flash programmer device was the old project's.
    m_pFlashProgrammer = nullptr;
    delete m_chain->m_pProject;
    m_chain->m_pProject = project.release();
    m_strProjectFile = path;
    m_chain->RefreshView(path, m_chain->m_pProject);
    EnterFilesInUse();
}

void CDeviceSetupPanel::EnterFilesInUse()
{
    m_fileUses.clear();
    m_readBackUses.clear();
    m_projectUse = bkit::FilesInUse::Enter(m_strProjectFile, "chain");
    if (!Project())
        return;
    for (const kestrad::ProjectFile& f : kestrad::ProjectFiles(*Project())) {
        if (f.output)
            m_readBackUses.emplace_back(f.path, bkit::FilesInUse::Enter(f.path, f.role));
        else
            m_fileUses.push_back(bkit::FilesInUse::Enter(f.path, f.role));
    }
}

int CDeviceSetupPanel::CheckRunOutputs()
{
    EnterFilesInUse();
    for (const auto& [path, use] : m_readBackUses) {
        const std::string refused = platform::AtomicFile::InUse(path, bkit::WritePermit::Replacing(use));
        if (!refused.empty()) {
            RefuseProject("Error:  " + refused + "\r\n");
            return 0;
        }
    }
    return 1;
}

std::string CDeviceSetupPanel::SaveRefusal(const std::string& path)
{
    EnterFilesInUse();
    const std::string refused = platform::AtomicFile::InUse(path, bkit::WritePermit::Replacing(m_projectUse));
    return refused.empty() ? refused : "Error:  " + refused + "\r\n";
}

std::vector<std::string> CDeviceSetupPanel::FilesInUse() const
{
    if (!Project())
        return {};
    return tarkon::ChainFilesInUse(*Project(), m_strProjectFile);
}

void CDeviceSetupPanel::FillOperationList()
{
    m_view.operations.entries = dialogs::DefaultOperations();
    m_view.operations.selected = 0;
}

void CDeviceSetupPanel::CleanUpCaches()
{
    XcfProject* project = Project();
    for (int c = 0; project && c < project->GetChainCount(); ++c) {
        XcfChain* chain = project->GetChain(c);
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            const std::string file = Text(device->GetSVPFile());
            if (file.empty())
                continue;
            // The run's own cache of the device's algorithm: no file of the user's.
            bkit::RemoveFile(file, {});
            device->SetSVPFile("");
        }
    }
}

void CDeviceSetupPanel::SetModified(bool modified)
{
    std::string& title = m_view.title;
    if (modified) {
        if (title.find('*') == std::string::npos)
            title += "*";
    } else {
        title = title.substr(0, title.find('*'));
    }
    CleanUpCaches();
}

bool CDeviceSetupPanel::Modified() const
{
    // A project not yet saved has no name before its mark: it counts too,
    // or closing would drop it without a question.
    return m_view.title.find('*') != std::string::npos;
}

bool CDeviceSetupPanel::SaveModified()
{
    if (!Modified())
        return true;
    const int answer = DisplayYesNoCancelBox(m_context, "Save current configuration setup?");
    if (answer == tarkon::kAnswerCancel)
        return false;
    if (answer == tarkon::kAnswerYes)
        SaveChainFile();
    // Yes asked for the edits to be kept: they go only once they are on disk.
    return answer == tarkon::kAnswerNo || !Modified();
}

bool CDeviceSetupPanel::CheckShape(const XcfProject& project)
{
    if (project.GetChainCount() < 1 || project.GetChain(0)->GetDeviceCount() < 1) {
        RefuseProject(Framed("The project holds no device."));
        return false;
    }
    if (project.GetChainCount() > 2) {
        RefuseProject(Framed("Support only one(1) chain."));
        return false;
    }
    if (project.GetChain(0)->GetDeviceCount() > 2) {
        RefuseProject(Framed("Support only one(1) device."));
        return false;
    }
    return true;
}

// The project replaces the panel's: the device's choices into the panel and
// its controls, the device set up, then the file's project kept whole.
bool CDeviceSetupPanel::TakeProject(std::unique_ptr<XcfProject> project, const std::string& path)
{
    XcfChainDev* device = project->GetChain(0)->GetDevice(0);
    const XcfDevOption* option = device->GetDeviceOption();
    const std::string accessMode = option ? Text(option->GetAccessMode()) : "";
    if (!accessMode.empty())
        m_strAccessMode = accessMode;
    m_strDeviceName = Text(device->GetName());
    m_strDataFile = Text(device->GetFile());
    m_strPackage = Text(device->GetPackage());
    const std::string operation = Text(device->GetOperation());
    // The access pages choose their list by the file's operation.
    m_strOperation = operation;
    m_view[kestrad::kDeviceName].text = m_strDeviceName;
    OnDeviceChanged();
    ReplaceProject(std::move(project), path);
    device = Project()->GetChain(0)->GetDevice(0);
    m_strOperation = operation;
    // The flash modes need the file's loader, which the device's own setup
    // above had not: its entry and its operations come with the file's project.
    if (kestrad::IsLoaderFlashMode(accessMode) && LoaderFlash()) {
        m_strAccessMode = accessMode;
        BuildAccessOptions(true);
    }
    m_view.operations.Select(operation);
    if (m_view.operations.selected < 0) {
        m_view.operations.entries.push_back(operation);
        m_view.operations.Select(operation);
    }
    m_view[kestrad::kDataFile].text = m_strDataFile;
    if (m_strDeviceName == "JTAG-ISC" || Text(device->GetFamily()) == "IEEE 1532") {
        TakeIeee1532Files(*device);
    } else {
        // A key operation read from the file offers its key at once.
        ShowKeyButtonFor(m_strOperation);
        OnDataFileChanged(); // an SVF file's instruction length into its field; the mark is cleared below
    }
    if (!Text(device->GetKestradSetting()).empty()) {
        m_strKestradSetting = Text(device->GetKestradSetting());
        if (m_hardware)
            m_hardware->DetectProgrammer(m_strKestradSetting, true);
    }
    // The file's keys or none: the keys entered for the project before would
    // otherwise be saved into this one.
    if (option && option->GetSecurityOption())
        m_pSecurityOption = std::make_unique<SecurityOption>(device->GetDeviceOption()->GetSecurityOption());
    else
        m_pSecurityOption.reset();
    const XcfProjectOption* o = Project()->GetOptions();
    m_strStartTAP = Text(o->GetStartTAP());
    m_strEndTAP = Text(o->GetEndTAP());
    m_bAvoidTLR = o->IsAvoidTLR() != 0;
    m_bContinueOnError = o->IsContinueOnError() != 0;
    m_bDisableCheckConfig = o->IsDisableCheckConfig() != 0;
    m_bParityCheck = o->GetParityCheck() != 0;
    m_nTCKDelay = o->GetTCKDelay();
    m_view.title = path;
    SetModified(false);
    m_view.recentFiles.push_back(path);
    // An FPGA's read-back and mask files come back into their pane.
    if (m_options)
        m_options->ClearFileNames();
    if (m_options && IsFPGADevice(m_context, Text(device->GetFamily()).c_str()))
        m_options->ShowFileNames(Text(device->GetReadBackFile()), Text(device->GetMaskFile()));
    return true;
}

int CDeviceSetupPanel::OpenChainFile(const std::string& path)
{
    if (!SaveModified())
        return 0;
    chainview::XcfFileRead read = chainview::ReadXcfFile(m_context, path);
    if (!read.project) {
        RefuseProject(kestrad::Format("\r\n\tXCF file: %s is invalid.\r\n", path) + read.errors);
        return 0;
    }
    if (!CheckShape(*read.project))
        return 0;
    KeepOneFlash(*read.project);
    // Data files named relative to the project are found beside it; a save
    // into its folder names them as the file did.
    tarkon::ResolvedDataFiles resolved = tarkon::ResolveChainDataFilesForRun(*read.project, path);
    // The file's USB cable first: the device's setting is sent through it.
    OpenUsbPort(*read.project);
    if (!TakeProject(std::move(read.project), path))
        return 0;
    m_openedDataFiles = std::move(resolved);
    m_openedFolder = FolderOf(path);
    return 1;
}

void CDeviceSetupPanel::OpenUsbPort(XcfProject& project)
{
    XcfUSBOption* usb = project.GetUSBOptions();
    if (m_bCommandLineUsbPort || !usb || Text(usb->GetPortName()).empty())
        return;
    constexpr const char* kSection = "Port and Cable Setting";
    tarkon::WriteSetting(m_context, kSection, "Cable", "USB");
    const std::string physical = Text(usb->GetPhysicalPortName());
    if (!physical.empty()) {
        for (const auto& [name, port] : AttachedUsbCables()) {
            if (port != physical)
                continue;
            if (name != Text(usb->GetPortName())) {
                DisplayMessage(m_context, "\r\nNOTE: The USB port address " + Text(usb->GetPortName()) +
                                              " has been changed to " + name +
                                              " by the system.\r\nPlease click on the Save button to save the new "
                                              "USB port address.\r\n");
                usb->SetPortName(name.c_str());
                fnSetUSBPhysicalPort(name.c_str());
            }
            break;
        }
    }
    const std::string portName = Text(usb->GetPortName());
    if (fnGetUSBSupport())
        fnDisableUSBSupport();
    fnSetUsbLink(portName.c_str());
    tarkon::WriteSetting(m_context, kSection, "Port", portName);
    if (!m_hardware)
        return;
    m_hardware->SelectCable("USB");
    std::vector<std::string> ports;
    for (int i = 0; i < 16; ++i) {
        const std::string name = "EzUSB-" + std::to_string(i);
        if ((m_usbProbe ? m_usbProbe(name) : fnSearchUsbLink(name.c_str())) == 0)
            ports.push_back(name);
    }
    if (ports.empty())
        ports.push_back("EzUSB-0");
    m_hardware->SetPorts(ports, portName);
}

std::vector<std::pair<std::string, std::string>> CDeviceSetupPanel::AttachedUsbCables() const
{
    if (m_usbCables)
        return m_usbCables();
    std::vector<std::pair<std::string, std::string>> cables;
    fnSearchUSBCables();
    for (const CUSBCable& c : fnGetListUSBCables())
        cables.emplace_back(c.GetCableName(), c.GetPhysicalPort());
    return cables;
}

void CDeviceSetupPanel::StoreUsbPort()
{
    constexpr const char* kSection = "Port and Cable Setting";
    XcfUSBOption* usb = Project()->GetUSBOptions();
    const std::string cable = tarkon::ReadSetting(m_context, kSection, "Cable");
    if (!usb || (cable.empty() ? "BRENVOK" : cable) != "USB")
        return;
    const std::string port = tarkon::ReadSetting(m_context, kSection, "Port");
    if (port.empty() || kestrad::Upper(port).find("EZUSB-") == std::string::npos)
        return;
    usb->SetPortName(port.c_str());
    if (!Text(usb->GetPhysicalPortName()).empty())
        return;
    for (const auto& [name, physical] : AttachedUsbCables()) {
        if (name == port) {
            usb->SetPhysicalPortName(physical.c_str());
            break;
        }
    }
}

int CDeviceSetupPanel::ImportChainFile(const std::string& given)
{
    if (!SaveModified())
        return 0;
    const std::string path(bkit::TrimSpace(given));
    auto project = std::make_unique<XcfProject>();
    project->SetVersion("7.4");
    project->SetComment("");
    const std::string kind = chainview::LowerExtension(path);
    int rc = -1;
    if (kind == ".dld")
        rc = ImportDldFile(m_context, path, project.get(), kestrad::DldImportFlavour());
    else if (kind == ".wch")
        rc = ImportWchFile(m_context, path, project.get());
    if (rc < 0) {
        RefuseProject(kestrad::Format("\r\n\tFile: %s is invalid.\r\n", path));
        return 0;
    }
    if (!CheckShape(*project))
        return 0;
    XcfChainDev* device = project->GetChain(0)->GetDevice(0);
    device->SetName(tarkon::CurrentPartName(Text(device->GetName())).c_str());
    const DeviceList* db = m_context.g_pDeviceList.get();
    if (!db || !db->GetDeviceWithCodeName(device->GetName())) {
        char text[512];
        std::snprintf(text, sizeof text, "\r\nDevice%d %s: is invalid or not supported in this version.\r\n",
                      device->GetPos(), Text(device->GetName()).c_str());
        RefuseProject(text);
        return 0;
    }
    // Its data files are found beside it, as an opened project's are.
    tarkon::ResolvedDataFiles resolved = tarkon::ResolveChainDataFilesForRun(*project, path);
    if (!TakeProject(std::move(project), path))
        return 0;
    m_openedDataFiles = std::move(resolved);
    m_openedFolder = FolderOf(path);
    return 1;
}

// An IEEE 1532 device's files and actions into the panel.
void CDeviceSetupPanel::TakeIeee1532Files(XcfChainDev& device)
{
    using namespace kestrad;
    if (!Text(device.GetBSDLFile()).empty()) {
        m_strDataFile = Text(device.GetBSDLFile());
        m_view[kBsdlFile].text = m_strDataFile;
        // The field's change as a user's: the file read, the ISC fields
        // opened for it.
        OnUpdateBsdlFile();
    }
    if (!Text(device.GetISCDataFile()).empty()) {
        m_view[kIscInputFile].text = Text(device.GetISCDataFile());
        m_view[kIscOutputFile].text = Text(device.GetISCOutputDataFile());
    }
    const IscActionList* actions = device.GetActionList();
    if (!actions)
        return;
    const std::string selected = Text(actions->GetActionName(actions->GetSelectedAction()));
    if (selected != Text(device.GetOperation())) {
        m_pActionList = std::make_unique<IscActionList>();
        m_pActionList->NewAction()->SetActionName("Bypass");
        m_pActionList->SetSelectedAction(0);
        m_strOperation = "Bypass";
    } else {
        m_pActionList = std::make_unique<IscActionList>(actions);
        m_strOperation = selected;
    }
    FillActionList();
}

// The tree's procedure states into the panel's actions, and the actions
// into the IEEE 1532 device: a procedure shown skipped (2) does not run.
void CDeviceSetupPanel::StoreActionsInto(XcfChainDev& device)
{
    m_strOperation = m_view.selectedAction;
    if (!m_pActionList || m_pActionList->GetActionCount() == 0)
        return;
    const int index = m_pActionList->GetActionIndex(m_strOperation.c_str());
    if (index >= 0) {
        m_pActionList->SetSelectedAction(index);
        XcfAction* action = m_pActionList->GetAction(index);
        for (int p = 0; p < action->GetNumberOfProcedure(); ++p) {
            const std::string path = m_strOperation + "/" + Text(action->GetProcedureName(p));
            for (const kestrad::ActionItem& item : m_view.actions)
                if (item.path == path)
                    action->SetProcExecute(p, item.state != 2);
        }
    }
    IscActionList* target = device.GetActionList() ? device.GetActionList() : device.NewActionList();
    target->DeleteActionList();
    for (int a = 0; a < m_pActionList->GetActionCount(); ++a) {
        const XcfAction* source = m_pActionList->GetAction(a);
        XcfAction* copy = target->NewAction();
        copy->SetActionName(source->GetActionName());
        if (source->IsActionProprietary())
            copy->SetActionProprietary();
        int named = 0;
        for (int p = 0; p < source->GetNumberOfProcedure(); ++p)
            named += source->GetProcedureName(p) ? 1 : 0;
        if (named == 0 || !copy->Initialize(named))
            continue;
        int k = 0;
        for (int p = 0; p < source->GetNumberOfProcedure(); ++p) {
            if (!source->GetProcedureName(p))
                continue;
            copy->SetProcedureName(k, source->GetProcedureName(p));
            copy->SetProcOption(k, source->GetProcOption(p));
            copy->SetProcExecute(k, source->IsExecute(p));
            ++k;
        }
    }
    target->SetSelectedAction(m_pActionList->GetSelectedAction());
    device.SetOperation(Text(target->GetActionName(target->GetSelectedAction())).c_str());
}

// The panel's choices into the project's device before it is written.
void CDeviceSetupPanel::StoreIntoDevice()
{
    XcfChainDev* device = Project()->GetChain(0)->GetDevice(0);
    m_strDataFile = m_view[kestrad::kDataFile].text;
    if (!m_view.operations.Selected().empty())
        m_strOperation = m_view.operations.Selected();
    device->SetFile(m_strDataFile.c_str());
    device->SetOperation(m_strOperation.c_str());
    device->SetKestradSetting(m_strKestradSetting.c_str());
    if (m_pSecurityOption)
        device->GetDeviceOption()->SetSecurityOption(m_pSecurityOption.get());
    const std::string name = Text(device->GetName());
    const bool ieee1532 = name == "JTAG-ISC" || Text(device->GetFamily()) == "IEEE 1532";
    if (m_hardware && (ieee1532 || name == "JTAG-STAPL" || name == "JTAG-SVF"))
        device->SetKestradSetting(m_hardware->CurrentSetting().c_str());
    if (ieee1532)
        StoreActionsInto(*device);
}

void CDeviceSetupPanel::WriteXcf(const std::string& path)
{
    StoreIntoDevice();
    StoreUsbPort();
    if (const std::string refused = SaveRefusal(path); !refused.empty()) {
        Report(refused);
        return;
    }
    std::string errors;
    // The project's own hold is the only one the checked target may be: the
    // codec writes it without this panel's permit.
    m_projectUse.Release();
    int rc = 0;
    WriteAsOpened(path, [&] { rc = chainview::WriteXcfFile(m_context, Project(), path, errors); });
    if (rc < 0) {
        EnterFilesInUse();
        // The project is not on disk: its unsaved mark stays. A file the
        // system would not take is no invalid project: its reason follows.
        Report(kestrad::Format(rc == XcfCodec::kErrOutput ? "\r\n\tXCF file: %s cannot be written.\r\n"
                                                          : "\r\n\tXCF file: %s is invalid.\r\n",
                               path) +
               errors);
        return;
    }
    TakeSavedName(path);
}

// A save beside the file opened keeps the data-file texts it gave (a
// relative name stays relative, so that the folder can move); the panel
// goes on with the files as found.
void CDeviceSetupPanel::WriteAsOpened(const std::string& path, const std::function<void()>& write)
{
    const bool beside = !m_openedDataFiles.fields.empty() && FolderOf(path) == m_openedFolder;
    if (!beside) {
        write();
        return;
    }
    tarkon::ResolvedDataFiles found;
    for (const auto& [place, text] : m_openedDataFiles.fields)
        found.fields[place] = {text.resolved, text.written};
    tarkon::RestoreChainDataFiles(*Project(), m_openedDataFiles);
    write();
    tarkon::RestoreChainDataFiles(*Project(), found);
}

void CDeviceSetupPanel::TakeSavedName(const std::string& path)
{
    m_strProjectFile = path;
    EnterFilesInUse();
    m_view.title = path;
    SetModified(false);
    m_view.recentFiles.push_back(path);
}

void CDeviceSetupPanel::SaveChainFile()
{
    if (!Project())
        return;
    const std::string& title = m_view.title;
    const std::size_t xcf = kestrad::Upper(title).find(".XCF");
    if (xcf == std::string::npos || xcf == 0) {
        SaveChainFileAs();
        return;
    }
    WriteXcf(std::string(bkit::TrimSpace(title.substr(0, title.find('*')))));
}

void CDeviceSetupPanel::SaveChainFileAs()
{
    kestrad::FileRequest request;
    request.save = true;
    // A file in use is refused before the question whether to replace it.
    request.confirmOverwrite = false;
    request.defaultExtension = "XCF";
    request.filter = "Configuration File (*.xcf;*.dld)|*.xcf;*.dld|ALL (*.*)|*.*||";
    request.title = "Save As .XCF or .DLD File";
    const std::optional<std::string> chosen = m_ui->ChooseFile(request);
    if (!chosen || chosen->empty() || !Project())
        return;
    std::string path(bkit::TrimSpace(*chosen));
    const bool dld = chainview::LowerExtension(path) == ".dld";
    if (chainview::LowerExtension(path).empty())
        path += ".xcf";
    StoreIntoDevice();
    if (const std::string refused = SaveRefusal(path); !refused.empty()) {
        Report(refused);
        return;
    }
    std::error_code ec;
    if (std::filesystem::exists(path, ec) &&
        !DisplayYesNoBox(m_context, path + " already exists.\r\nDo you want to replace it?"))
        return;
    if (!dld) {
        WriteXcf(path);
        return;
    }
    m_projectUse.Release();
    bool written = false;
    WriteAsOpened(path, [&] { written = chainview::WriteDldFile(*Project(), path); });
    if (!written) {
        EnterFilesInUse();
        Report(kestrad::Format("Cannot open file %s to write.\r\n", path));
        return;
    }
    TakeSavedName(path);
}
