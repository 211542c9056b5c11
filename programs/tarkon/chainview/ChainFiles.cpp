/*
 * Opens chain files into the project the view owns, writes that project back as XCF or as DLD
 * text, and imports DLD and WCH files into a fresh project. Opening runs in two halves:
 * ReadXcfFile parses the file without touching the view, then AdoptChainFile checks the devices,
 * replaces the old project and refreshes the view. Saving goes through WriteXcf, and the title,
 * the modified flag and the settings change only after a write that succeeded. The paths share
 * m_pProject, which is null when no chain is open, m_strXcfFile, the document's title and
 * m_fileHolds. ReadCableType has to run before AlignUsbRecord, which decides by the cable type it
 * stores.
 */
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/Blanks.h"
#include "base/ErrorHandler.h"
#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfCodec.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfFPGADevice.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/ChainFiles.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/import/LegacyImport.h"
#include "programs/tarkon/shell/import/LegacyPartNames.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace chainview {

namespace {

// NewProjectWithDefaults puts this version into a project made for an import.
constexpr const char* kVersion = "18.0.2";


std::string Upper(std::string text)
{
    // The unsigned char parameter matters: a plain char above 127 can be negative, and passing
    // that to toupper is undefined.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

bool IsXcfName(const std::string& path) { return Contains(path, ".xcf") || Contains(path, ".XCF"); }

constexpr const char* kXcfNotFound =
    "XCF file: %s cannot be found or contains an invalid device.\r\nIf the device in the xcf file belongs to the "
    "mature families which are only available based on customer selection\r\nduring the installation setup process, "
    "please make sure that you have selected to install this family.\r\nThe option to add or remove the mature "
    "families is also available in tarkon menu->Options->Device Database Installations...\r\n";

constexpr const char* kImportNotFound =
    "Import file: %s cannot be found or contains an invalid device.\r\nIf the device in the import file belongs to "
    "the mature families which are only available based on customer selection\r\nduring the installation setup "
    "process, please make sure that you have selected to install this family.\r\nThe option to add or remove the "
    "mature families is also available in tarkon menu->Options->Device Database Installations...\r\n";

// Joins the codec's errors, one to a line. The codec owns the handler, so this has to be called
// while the codec still exists; without a handler the result is empty.
std::string ErrorTexts(XcfCodec& codec)
{
    std::string text;
    ErrorHandler* errors = codec.GetErrorHandler();
    for (int i = 0; errors && i < errors->GetNumberOfErrorOccured(); ++i) {
        text += Text(errors->GetErrorOccured(i));
        text += "\n";
    }
    return text;
}

// Renames the operation on the device and on its loader's flash record, each only on an exact
// match. The loader is used unchecked, so the caller makes sure there is one.
void ReplaceRetiredOperation(XcfChainDev* device)
{
    constexpr const char* kRetired = "SPI XFlash Erase,Program,Verify";
    constexpr const char* kCurrent = "SPI Flash Background Erase,Program,Verify";
    if (Text(device->GetOperation()) == kRetired)
        device->SetOperation(kCurrent);
    if (XcfChainDev* flash = device->GetFPGALoader()->GetFlashDeviceInfo(); flash && Text(flash->GetOperation()) == kRetired)
        flash->SetOperation(kCurrent);
}

// Folds two tests into one function with the signature the accept column in DldCode needs; the
// result is 1 or 0.
int IsChecksumOrCrc(const char* op) { return IsCalculateChecksumInst(op) || IsCalculateDataCRCInst(op) ? 1 : 0; }

// The DLD operation code of an operation name.
const char* DldCode(const char* op, bool zev)
{
    // One row pairs an operation test with the code for a ZEV chain and the code for the others.
    struct Code {
        int (*accept)(const char*);
        const char* zev;
        const char* jtag;
    };
    // The rows are tried from the top and the first that accepts the name wins, so their order
    // decides for a name that two tests accept. A verify-only operation, for example, becomes V in
    // a ZEV chain and JV elsewhere.
    static const Code kCodes[] = {
        {IsProgramInst, "PV", "JPV"},
        {IsProgramSecureInst, "PVS", "JPVS"},
        {IsVerifyOnlyInst, "V", "JV"},
        {IsChecksumOrCrc, "C", "JC"},
        {IsReadandSaveInst, "RS", "JRS"},
        {IsEraseOnlyInst, "E", "JE"},
        {IsBypassInst, "NOP", "JNOP"},
    };
    for (const Code& c : kCodes)
        if (c.accept(op))
            return zev ? c.zev : c.jtag;
    // An operation no row accepts is written as a no-operation, so the device still keeps its
    // place in the file.
    return zev ? "NOP" : "JNOP";
}

} // namespace

// Opening chain files.

void CMyListView::OpenPendingChainFile()
{
    // Judged before the open, and the string is cleared only after it, because OpenChainFile
    // receives a reference to this very string.
    const bool named = IsXcfName(m_state.g_strPendingFile);
    m_state.g_nOpenRequest = OpenChainFile(m_state.g_strPendingFile, std::nullopt);
    // A file of another kind leaves its request's file for the import.
    if (named)
        m_state.g_strPendingFile.clear();
}

// Adopts a file that was read beforehand. On return the view already holds the new project, while
// the work the batch held back is in after and still has to be carried out by the caller.
CMyListView::ApartOpen CMyListView::OpenChainFileApart(const std::string& path, XcfFileRead read)
{
    // One batch round the whole open, so that its messages and the cable's
    // settings wait for the window's thread instead of running here.
    m_rows.BeginBatch();
    ApartOpen open;
    open.request = OpenChainFile(path, std::move(read));
    open.after = m_rows.EndBatchDeferred();
    return open;
}

// With a read result the file is not read again; with nullopt it is read here. Either way the
// outcome is a request code, and the refusal texts have been passed on by then.
int CMyListView::OpenChainFile(const std::string& path, std::optional<XcfFileRead> read)
{
    m_strXcfFile = path;
    if (!IsXcfName(m_strXcfFile)) {
        Refuse("Use Import for opening the DLD or WCH file.\r\n");
        return kRequestInvalidFile;
    }
    const int rc = read ? AdoptChainFile(m_strXcfFile, std::move(*read)) : LoadChainFile(m_strXcfFile);
    // An invalid file or an unknown device has already given its own message; the general text
    // follows it. For a file that could not be opened the general text is the only one.
    if (rc != 0) {
        Refuse(OpenFailureText(m_strXcfFile));
        return kRequestInvalidFile;
    }
    return kRequestDone;
}

int CMyListView::LoadChainFile(std::string path)
{
    return AdoptChainFile(path, ReadXcfFile(m_context, path));
}

// Returns 0 when the project is in place and 1 on a failure. Up to the check of read.project a
// failure keeps the old project; after that a refused device leaves the view with none.
int CMyListView::AdoptChainFile(const std::string& path, XcfFileRead read)
{
    m_document.SetTitle(path);
    m_strStartDir = m_context.g_strStartDir;
    if (!read.opened)
        return 1;
    // The file opened but did not parse, so the codec's own errors follow the message.
    if (!read.project) {
        Refuse(Format("\r\nXCF file: %s is invalid.\r\n", path) + read.errors);
        return 1;
    }
    // Every pointer into the old project is invalid from here on. The view takes ownership of the
    // new one through release and has to delete it itself.
    delete m_pProject;
    m_pProject = read.project.release();
    const DeviceList* db = m_context.g_pDeviceList.get();
    for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
        XcfChain* chain = m_pProject->GetChain(c);
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            // Old part names are replaced first, because both the flash programmer test and the
            // database lookup below work on the device as renamed.
            device->SetName(tarkon::CurrentPartName(Text(device->GetName())).c_str());
            if (IsFlashProgrammerDevice(device)) {
                // RebuildNameList only appends, so the list is emptied first; otherwise the lines
                // read from the file would stand beside the rebuilt ones. Without a loader the
                // list stays empty.
                device->SetNameList(nullptr);
                if (device->GetFPGALoader()) {
                    ReplaceRetiredOperation(device);
                    RebuildNameList(device);
                }
            }
            // Stays null without a database, with a family the database does not have, or with an
            // unknown name. One such device rejects the whole file.
            const DeviceInfo* info = nullptr;
            if (db && db->GetFamily(device->GetFamily()))
                info = db->GetDeviceWithCodeName(device->GetName());
            if (!info) {
                // snprintf cuts an overlong name to fit the buffer and still ends the text with a
                // null.
                char text[1024];
                std::snprintf(text, sizeof text, "\r\nDevice%d %s: is invalid or not supported in this version.\r\n",
                              device->GetPos(), Text(device->GetName()).c_str());
                Refuse(text);
                delete m_pProject;
                m_pProject = nullptr;
                return 1;
            }
            // The lookup went by name alone, so the database's family replaces the one the file
            // gave.
            device->SetFamily(info->GetFamily());
            // The code name can find an entry whose own name is spelled differently; an FPGA then
            // takes the database's name.
            if (IsFPGADevice(m_context, info->GetFamily()) && Text(device->GetName()) != Text(info->GetName()))
                device->SetName(info->GetName());
        }
    }
    // A command-line run never saves the chain file, so its project may hold
    // the data files as found; a window keeps the texts the file gives, and
    // its runs find the files (BeginRun).
    if (m_context.g_bCommandLineMode)
        tarkon::ResolveChainDataFiles(*m_pProject, path);
    m_strXcfFile = path;
    // Entered only now, when device names and data file names are settled, so the holds are built
    // from the project as it will be used.
    m_fileHolds.Enter(m_pProject, m_strXcfFile);
    RefreshView(m_strXcfFile, m_pProject);
    return 0;
}

// Saving chain files.

void CMyListView::ReadCableType()
{
    // An empty setting falls back to the default, so the cable type is never empty after this
    // call.
    const std::string cable = tarkon::ReadSetting(m_context, "Port and Cable Setting", "Cable");
    m_strCableType = cable.empty() ? "BRENVOK" : cable;
}

// Brings the project's USB record in line with the chosen cable before a save. A cable that is not
// USB clears the port name; for a USB cable only what is empty gets filled in.
void CMyListView::AlignUsbRecord()
{
    XcfUSBOption* usb = m_pProject ? m_pProject->GetUSBOptions() : nullptr;
    if (!usb)
        return;
    if (m_strCableType != "USB" && m_strCableType != "USB2") {
        usb->SetPortName("");
        return;
    }
    // A port the project already names wins over the one in the settings.
    if (!Text(usb->GetPortName()).empty())
        return;
    const std::string port = tarkon::ReadSetting(m_context, "Port and Cable Setting", "Port");
    if (port.empty())
        return;
    usb->SetPortName(port.c_str());
    // With the physical port known there is no need to search the cables.
    if (!Text(usb->GetPhysicalPortName()).empty())
        return;
    if (m_strCableType == "USB")
        fnSearchUSBCables();
    else
        fnSearchFTUsbLink(usb->GetPhysicalPortName());
    // The first cable whose name equals the port gives the physical port. If none matches, the
    // port name stays and the physical port remains empty.
    for (const CUSBCable& cable : fnGetListUSBCables()) {
        if (port == cable.GetCableName()) {
            usb->SetPhysicalPortName(cable.GetPhysicalPort());
            break;
        }
    }
}

// Returns an empty text when the path may be written, otherwise the message to show. The holds are
// entered again first, since the chain may name other files since the last time. The check uses
// the same permit the write uses later.
std::string CMyListView::SaveRefusal(const std::string& path)
{
    m_fileHolds.Enter(m_pProject, m_strXcfFile);
    const std::string refused = bkit::FilesInUse::Check(path, m_fileHolds.ChainPermit());
    return refused.empty() ? refused : "Error:  " + refused + "\r\n";
}

// Returns the codec's result, where a negative value is a failure that has been reported.
// failureFormat needs one %s for the file name. The modified flag and the title are left to the
// callers.
int CMyListView::WriteXcf(const std::string& file, const char* failureFormat)
{
    m_strStartDir = m_context.g_strStartDir;
    std::string errors;
    const int rc = WriteXcfFile(m_context, m_pProject, file, errors, m_fileHolds.ChainPermit());
    // A file the system would not take (no room, no right) is no invalid
    // chain: the first line says so, the reason follows.
    if (rc == XcfCodec::kErrOutput)
        Refuse(Format("\r\nXCF file: %s cannot be written.\r\n", file) + errors);
    else if (rc < 0)
        Refuse(Format(failureFormat, file) + errors);
    return rc;
}

void CMyListView::OnFileSave()
{
    ReadCableType();
    if (!m_pProject)
        return;
    const std::string title = m_document.GetTitle();
    // The search ignores case. A title without the extension, or with nothing before it, names no
    // file to write, so the save becomes a Save As, even for an unmodified chain.
    const std::size_t xcf = Upper(title).find(".XCF");
    if (xcf == std::string::npos || xcf == 0) {
        OnFileSaveAs();
        return;
    }
    if (!m_document.IsModified())
        return;
    AlignUsbRecord();
    // The title can carry a star as its modified mark: "/tmp/a.xcf *" is cut at the star and
    // trimmed to "/tmp/a.xcf". Without a star, find gives npos and substr keeps the whole title.
    m_strSaveFile = std::string(bkit::TrimSpace(title.substr(0, title.find('*'))));
    // A failed write keeps the unsaved state, so nothing claims to be on disk.
    if (WriteXcf(m_strSaveFile, "\r\nXCF file: %s is invalid\r\n") < 0)
        return;
    m_document.SetModifiedFlag(false);
    UpdateModifiedState();
    m_strXcfFile = m_document.GetTitle();
    tarkon::WriteSetting(m_context, "TARKONSYS GUI", "Default XCF", m_strSaveFile);
}

// The name chosen decides the format: .DLD in any case writes DLD text, everything else XCF. Only
// the XCF branch makes the new file the view's current one; a DLD leaves the title, the modified
// flag and the recent files as they are.
void CMyListView::OnFileSaveAs()
{
    ReadCableType();
    const std::optional<std::string> chosen = m_requests->RequestSaveAsName();
    if (!chosen || chosen->empty())
        return;
    std::string path = *chosen;
    const std::string upper = Upper(std::string(bkit::TrimSpace(path)));
    if (!Contains(upper, ".DLD")) {
        // A dot counts as an extension only when no slash follows it. "/jobs.old/chain" has its
        // last dot in the folder name and becomes "/jobs.old/chain.xcf", while "/jobs/chain.v2" is
        // kept.
        const std::size_t dot = path.rfind('.');
        if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
            path += ".xcf";
        if (m_pProject)
            AlignUsbRecord();
        m_strSaveFile = std::string(bkit::TrimSpace(path));
        if (!m_pProject) {
            Refuse(Format("\r\nXCF file: %s is invalid.\r\n", m_strSaveFile));
            return;
        }
        // A file the process has in use (one the chain reads, a settings
        // file, a log) is refused before the question whether to replace it.
        if (const std::string refused = SaveRefusal(m_strSaveFile); !refused.empty()) {
            Refuse(refused);
            return;
        }
        if (!ConfirmReplace(m_strSaveFile))
            return;
        if (WriteXcf(m_strSaveFile, "\r\nXCF file: %s is invalid.\r\n") < 0)
            return;
        m_strXcfFile = m_strSaveFile;
        // The chain now lives in another file, so the holds are entered again under the new name.
        m_fileHolds.Enter(m_pProject, m_strXcfFile);
        m_document.SetPathName(m_strSaveFile);
        m_document.SetTitle(m_strSaveFile);
        m_document.SetModifiedFlag(false);
        UpdateModifiedState();
        NoteRecentFile(m_strSaveFile);
        tarkon::WriteSetting(m_context, "TARKONSYS GUI", "Default XCF", m_strSaveFile);
        return;
    }
    if (!m_pProject)
        return;
    path = std::string(bkit::TrimSpace(path));
    // The same order as for an XCF file: a path in use is refused before the user is asked about
    // replacing it.
    if (const std::string refused = SaveRefusal(path); !refused.empty()) {
        Refuse(refused);
        return;
    }
    if (ConfirmReplace(path))
        WriteDld(path);
}

// True when the write may go ahead. The error_code form of exists does not throw and gives false
// when the path cannot be examined; no question is asked then, and the write itself reports what
// is wrong.
bool CMyListView::ConfirmReplace(const std::string& path)
{
    std::error_code ec;
    return !std::filesystem::exists(path, ec) ||
           DisplayYesNoBox(m_context, path + " already exists.\r\nDo you want to replace it?");
}

// Dereferences the project, so the caller has to check it for null first.
void CMyListView::WriteDld(const std::string& path)
{
    if (!WriteDldFile(*m_pProject, path, m_fileHolds.ChainPermit()))
        Refuse(Format("Cannot open file %s to write.\r\n", path));
}

// The result has three shapes: opened false when the file could not be opened, opened true with
// only the error texts when it did not parse, and opened true with a project. It uses nothing of
// the view, only the context's two directories.
XcfFileRead ReadXcfFile(tarkon::ShellContext& context, const std::string& path)
{
    XcfFileRead result;
    XcfCodec codec;
    codec.SetWorkingDir(context.g_strWorkingDir.c_str());
    const int opened = codec.InitXCFFile(path.c_str(), context.g_strStartDir.c_str(), "READ");
    codec.UseDOM(0);
    if (opened < 0)
        return result;
    result.opened = true;
    const int read = codec.Read();
    // Closed before the result is judged, so a file that failed to parse is not left open either.
    codec.CloseFile();
    if (read < 0 || !codec.GetXCF()) {
        result.errors = ErrorTexts(codec);
        return result;
    }
    // The caller gets a project object of its own, built while the codec is still alive.
    result.project = std::make_unique<XcfProject>(codec.GetXCF());
    return result;
}

// Returns the codec's code, negative on a failure. errors is written only then and otherwise keeps
// what the caller had in it.
int WriteXcfFile(tarkon::ShellContext& context, XcfProject* project, const std::string& path, std::string& errors,
                 const bkit::WritePermit& permit)
{
    // The permit has to cover both the opening and the writing, so the scope lasts for the whole
    // function.
    const bkit::PermitScope scope(permit);
    XcfCodec codec;
    codec.SetWorkingDir(context.g_strWorkingDir.c_str());
    int rc = codec.InitXCFFile(path.c_str(), context.g_strStartDir.c_str(), "WRITE");
    // When the file cannot be opened, the write is skipped and the opening's code is returned.
    if (rc >= 0) {
        codec.UseDOM(0);
        codec.SetXCF(project);
        codec.SetEncrypted(0);
        rc = codec.Write();
    }
    if (rc < 0)
        errors = ErrorTexts(codec);
    return rc;
}

std::string ImportFailureText(const std::string& path) { return Format(kImportNotFound, path); }
std::string OpenFailureText(const std::string& path) { return Format(kXcfNotFound, path); }

// Writes one line per device: name, operation code and data file. The result is that of Commit, so
// a failure at the very end also reaches the caller.
bool WriteDldFile(const XcfProject& project, const std::string& path, const bkit::WritePermit& permit)
{
    platform::AtomicFile out;
    if (!out.Open(path, permit))
        return false;
    std::FILE* f = out.Stream();
    if (!Text(project.GetComment()).empty())
        std::fprintf(f, "//%s\r\n", project.GetComment());
    for (int c = 0; c < project.GetChainCount(); ++c) {
        const XcfChain* chain = project.GetChain(c);
        // Marks where the second chain begins; a project with a single chain has no such line.
        if (c == 1)
            std::fprintf(f, "CHAIN-M\r\n");
        const std::string comm = Text(chain->GetComm());
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            const XcfChainDev* device = chain->GetDevice(d);
            // A bypass device gives its instruction length where others give a file, followed by
            // the instruction if it has one: length 8 with 11111111 is written as "JTAG  JNOP
            // 8(11111111)", without an instruction as "JTAG  JNOP    8".
            if (IsBypassDevice(device, 6)) {
                const XcfDevBypass* bypass = device->GetByPass();
                const std::string instr = Text(bypass->GetInstr());
                if (instr.empty())
                    std::fprintf(f, "%s  %s    %d\r\n", "JTAG", "JNOP", bypass->GetInstrLen());
                else
                    std::fprintf(f, "%s  %s    %d(%s)\r\n", "JTAG", "JNOP", bypass->GetInstrLen(), instr.c_str());
                continue;
            }
            // A copy, so the suffix a JTAG chain needs for this one part goes into the file and
            // not into the project.
            std::string name = Text(device->GetName());
            if (comm == "JTAG" && name == tarkon::kJtagVariantPart)
                name += tarkon::kJtagVariantSuffix;
            std::fprintf(f, "%s  %s    %s\r\n", name.c_str(), DldCode(device->GetOperation(), comm == "ZEV"),
                         Text(device->GetFile()).c_str());
        }
    }
    return out.Commit();
}



// Legacy chain import.

XcfProject* CMyListView::NewProjectWithDefaults() const
{
    // The caller owns the returned object. Its options come from the view's current members, since
    // this import path starts without an XCF project to take them from.
    auto* project = new XcfProject();
    project->SetVersion(kVersion);
    project->SetComment("");
    XcfProjectOption* o = project->GetOptions();
    o->SetProgramMode(m_strProgramMode.c_str());
    o->SetProcessType(m_strProcessType.c_str());
    o->SetOperationOverride(m_strOperationOverride.c_str());
    o->SetStartTAP(m_strStartTAP.c_str());
    o->SetEndTAP(m_strEndTAP.c_str());
    o->SetAvoidTLR(m_bAvoidTLR);
    o->SetContinueOnError(m_bContinueOnError);
    o->SetDisableCheckConfig(m_bDisableCheckConfig);
    o->SetSequentialEnableDisable(m_bSequentialEnable);
    o->SetDeglitch(m_bDeglitch);
    o->SetVerifyUsercode(m_bVerifyUsercode);
    o->SetParityCheck(m_bParityCheck ? 1 : 0);
    return project;
}

// Sets the request's outcome to done and changes it to failed on a negative result. The pending
// name is cleared last because the failure text still needs it.
void CMyListView::ImportPendingChainFile()
{
    const int rc = ImportChainFile(m_state.g_strPendingFile);
    m_state.g_nOpenRequest = kRequestDone;
    if (rc < 0) {
        const std::string text = ImportFailureText(m_state.g_strPendingFile);
        DisplayMessageBox(m_context, text);
        // A window's box is the whole report; a command-line run, whose box
        // may say nothing, logs why it stopped.
        if (m_context.g_bCommandLineMode)
            DisplayMessage(m_context, text);
        m_state.g_nOpenRequest = kRequestFailed;
    }
    m_state.g_strPendingFile.clear();
}

int CMyListView::ImportChainFile(std::string path)
{
    // The old project goes before the import starts, so a failed import leaves no chain open.
    delete m_pProject;
    m_pProject = NewProjectWithDefaults();
    path = std::string(bkit::TrimSpace(path));
    const std::string upper = Upper(path);
    int rc = 0;
    if (Contains(upper, ".DLD"))
        rc = ImportDldFile(m_context, path, m_pProject);
    else if (Contains(upper, ".WCH"))
        rc = ImportWchFile(m_context, path, m_pProject);
    if (rc < 0) {
        delete m_pProject;
        m_pProject = nullptr;
        return rc;
    }
    // As for a chain file: a command-line run finds the data files beside
    // the legacy file; a window's runs do so when they begin.
    if (m_context.g_bCommandLineMode)
        tarkon::ResolveChainDataFiles(*m_pProject, path);
    m_strXcfFile = path;
    RefreshView(m_strXcfFile, m_pProject);
    m_document.SetPathName(path);
    NoteRecentFile(path);
    m_document.SetTitle(path);
    // The imported chain has not been saved as an XCF file yet, so it counts as modified from the
    // start. As its title names the legacy file, a plain save normally leads to Save As.
    m_document.SetModifiedFlag(true);
    UpdateModifiedState();
    return 1;
}

// Lists the parts of a flash programmer's loader for display. It appends to the existing list and
// uses the loader unchecked, so the caller empties the list and makes sure of the loader first.
void RebuildNameList(XcfChainDev* device)
{
    XcfFPGALoader* loader = device->GetFPGALoader();
    if (XcfChainDev* cpld = loader->GetCPLDDeviceInfo(); cpld && !Text(cpld->GetName()).empty())
        device->AddNameList(("CPLD/FPGA Device: " + Text(cpld->GetName())).c_str());
    XcfFlashChain* flashChain = loader->GetFlashChainInfo();
    // A flash chain with devices takes precedence; the single flash record is used only when there
    // is no such chain. Chain devices are numbered from 1, so index 2 reads "Flash Device 3: ".
    if (flashChain && flashChain->GetDeviceCount() > 0) {
        for (int i = 0; i < flashChain->GetDeviceCount(); ++i)
            device->AddNameList(
                ("Flash Device " + std::to_string(i + 1) + ": " + Text(flashChain->GetDevice(i)->GetName())).c_str());
    } else if (XcfFlashDevice* flash = loader->GetFlashDeviceInfo(); flash && !Text(flash->GetName()).empty()) {
        // One line for each flash counted, all with the same text: a count of 2 gives two equal
        // lines.
        for (int i = 0; i < flash->GetNumberFlash(); ++i)
            device->AddNameList(("Flash Device: " + Text(flash->GetName())).c_str());
    }
    if (XcfFPGADevice* fpga = loader->GetFPGADeviceInfo()) {
        for (const CLocalFPGAChain& entry : fpga->Get_LocalFPGAChain()) {
            std::string line = "Target FPGA Device: " + entry.GetName();
            // The value -99 leaves the index out of the line; any other value, 0 included, is
            // shown.
            if (entry.GetIndex() != -99)
                line += "  (JTAG Chain Index: " + std::to_string(entry.GetIndex()) + ")";
            device->AddNameList(line.c_str());
        }
    }
}

} // namespace chainview
