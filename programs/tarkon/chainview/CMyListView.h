#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chain/XcfChainDev.h"
#include "programs/tarkon/chainview/CableRunGate.h"
#include "programs/tarkon/chainview/ChainFiles.h"
#include "programs/tarkon/chainview/ChainMixing.h"
#include "programs/tarkon/chainview/ChainRows.h"
#include "programs/tarkon/chainview/DeviceEditors.h"
#include "programs/tarkon/chainview/DeviceMenu.h"
#include "programs/tarkon/chainview/GeneratorDialogs.h"
#include "programs/tarkon/chainview/ProjectSettings.h"
#include "programs/tarkon/shell/data/ChainFileHolds.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"

class DeviceInfo;
class FamilyList;
class IscChain;
class SvpData;
class XcfChain;
class XcfChainDev;
class XcfProject;

namespace tarkon {
struct ShellContext;
}

namespace chainview {

// The messages of the data-file check that differ between the programs that
// share it. Frames are printf formats: "%s" the file, then the reason.
struct DataCheckTexts {
    const char* vectorFileFrame = "File %s\r\n\t%s\r\n";
    const char* jedecFileFrame = "File %s\r\n\t%s\r\n";
    // A JEDEC file that is missing or a folder; none: as jedecFileFrame.
    const char* jedecPresenceFrame = nullptr;
    // A reason alone: bitstream existence, a device the database lacks.
    const char* reasonFrame = "%s\r\n";
    const char* bitCountFrame = "File %s: is invalid for this device.\r\n";
    const char* iscFileFrame = "File %s\r\n\t%s\r\n";
    // An ISC file for a family without an ISC release.
    const char* iscNoReleaseFrame = "File %s: %s\r\n";
    const char* iscNoRelease = "Data File invalid.";
    const char* iscEntityFrame = "File %s:\r\n %s\r\n";
    const char* iscReadFrame = "File %s: %s\r\n";
    const char* iscInvalid = "ISC Data File is invalid.";
    const char* iscDeviceInvalid = "Device invalid.";
    // The lead of the transmission notes, followed by "File <name>: ...".
    const char* jedecTransmissionLead = "Note: file";
    const char* iscTransmissionLead = "Warning: File";
    bool boxJedecTransmissionNote = true;
    const char* productionMode =
        "Set the Device Access Options to Advanced Security Production Programming, then select the designed "
        "operation.\r\n";
    // The question before an SPI-encrypted bitstream is converted for JTAG,
    // and the tool text the converted file names.
    const char* spiConvertQuestion = "The Encrypted File %s:\r\nSPI/SPIm config mode selected in the file does not "
                                     "matched with JTAG.\r\nWould you like to convert to JTAG config mode?\r\n";
    const char* converterVersion = "Tarkon(R) System v18.0.2";
    // A JEDEC file offered to a burst operation is refused with this box
    // text; none: the file is checked as for any other operation.
    const char* burstJedecRefusal = nullptr;
    // The rows a bitstream or ISC file gives are held against the access
    // mode: one row does not fit the JTAG mode, more than one row does not
    // fit the SERIAL and BURST modes.
    bool rowsFitAccessMode = false;
    // An encrypted JEDEC file is refused at once for an operation that takes
    // no encrypted file and is no slave-SPI one, and the user is asked when
    // it targets another device than the selected one.
    bool encryptedJedecTarget = false;
    // An SVF file's syntax is checked before it is taken; without, only its
    // presence is, and the player reports the statement it cannot read.
    bool svfSyntaxCheck = true;
    // A burst bitstream whose encryption cannot be read is refused; with
    // this set it goes on to the bit count and rows like a plain one.
    bool unreadEncryptionPasses = false;
};

class BoardScanService;

// The USERCODE display modes of the grid.
enum UsercodeDisplay : int { kUsercodeHex = 1, kUsercodeAscii = 2, kUsercodeDecimal = 3 };

// The open requests the shell leaves for a new chain window, and what the
// window leaves behind.
enum OpenRequest : int {
    kRequestFailed = -1,
    kRequestInvalidFile = -9,
    kRequestOpen = 1,
    kRequestDone = 2,
    kRequestImport = 3,
    kRequestScan = 4,
    kRequestScanMixed = 5,
    kRequestImportAndRun = 6,
    kRequestOpenAndRun = 7,
};

// What every chain window of the program shares: the open request, the TCK
// delay, the grid's column list and USERCODE mode, and the Cut/Copy/Paste
// device slot.
struct ProgramState {
    int g_nOpenRequest = 0;
    std::string g_strPendingFile;
    std::uint16_t g_wTCKDelay = 1;
    std::vector<std::string> columns{"Device List", "FileName/IR-Length", "Operation", "Status"};
    int usercodeDisplay = kUsercodeHex;
    // The Cut/Copy/Paste slot: a copy of its own, so that it outlives the
    // window and the project it came from.
    std::unique_ptr<XcfChainDev> clipboardDevice;
    bool usbPortFromCommandLine = false;
    // Download (command 35) of the operation engine, which the command-line
    // requests 6 and 7 run once the chain is open; none: nothing runs.
    std::function<void(class CMyListView&)> download;
    // The chain scanner behind Scan Chain and Scan Mixed Chain (requests 4
    // and 5); none: those requests are refused.
    BoardScanService* scanService = nullptr;
    // The window whose run holds the cable, and the cable settings that
    // wait for its end.
    CableRunGate cableRun;
};

// A USERCODE text ("0x" and hexadecimal digits) in a display form.
std::string UsercodeForm(const std::string& stored, int form);

// Reads the column list from the settings section "Column" ("Number Column",
// "Column%d"; the old checksum and USERCODE titles read as the new ones).
void LoadColumnList(tarkon::ShellContext& context, ProgramState& state);

// The requests of the chain view that only a window can answer; the
// console answers as the command line does.
class ChainViewRequests {
public:
    virtual ~ChainViewRequests() = default;
    // The file name chosen in the "Save As .XCF File" dialog; none: Cancel.
    virtual std::optional<std::string> RequestSaveAsName() = 0;
    // The file chosen in the "Save as Data File" dialog of a bitstream
    // conversion; none: anything but OK.
    virtual std::optional<std::string> RequestDataFileName() = 0;
    // The text image of a cut or copied row, for other programs.
    virtual void SetClipboardText(const std::string& text) { (void)text; }
};

class ConsoleChainViewRequests : public ChainViewRequests {
public:
    std::optional<std::string> RequestSaveAsName() override { return std::nullopt; }
    std::optional<std::string> RequestDataFileName() override { return std::nullopt; }
};

// The chain window without its window: the chain project and its file, the
// grid and tree models, the option mirror, the cable and pin state, and the
// commands that build, arrange, open, import and save chains. Output and
// questions go through the shell's message sinks.
class CMyListView {
public:
    CMyListView(tarkon::ShellContext& context, ProgramState& state, ChainViewRequests* requests = nullptr);
    CMyListView(const CMyListView&) = delete;
    CMyListView& operator=(const CMyListView&) = delete;
    ~CMyListView();

    // Window creation: the columns, then the shell's pending request.
    void OnInitialUpdate();
    // Auto-scan: a new chain project from the board. 1 when found and
    // shown; 0 on failure, the open project left as it was.
    int ScanBoardChain();
    int ScanMixedBoardChains();
    void InitColumns();

    // Grid and tree from the project (refresh rules, then rows and tree).
    // What it sets for the cable waits while another window's run holds it.
    void RefreshView(std::string xcfFile, XcfProject* project);
    // Whether the view takes the project at all: RefreshView refuses one of
    // more than two chains, and such a project is never run.
    static bool ChainCountTaken(const XcfProject& project);
    // The grid and tree rebuilt from the project, the Status cells as they
    // stand (a run's results).
    void RefreshKeepingStatus();

    // A window's run (Download, Check Configuration, a scan), on the GUI
    // thread before its worker starts and after it has ended. Meanwhile the
    // run holds the cable with this window's own settings, and its data
    // files are the ones the chain file's folder holds (then the process's
    // folder); afterwards the project names them as the chain file does, so
    // that a save writes the texts it read.
    void BeginRun();
    void EndRun();
    // The run's project is now a copy of it (the capture sheet's Apply):
    // its file names are put back at the end as the original's would be.
    void RunProjectCopied() { m_runProject = m_pProject; }

    // The chain file and the files its devices name, entered anew in the
    // process's files in use as the project now stands; then the first
    // read-back target the run may not write, in the refusal's words
    // ("output file X is the <role> file Y"), empty when all are free.
    std::string RunOutputRefusal();
    // What a writer of a device's file (a read-back, the USERCODE rewrite,
    // a conversion in place) may replace: target when the chain's devices
    // name it as their data file or read-back target.
    bkit::WritePermit DeviceFilePermit(const std::string& target) const
    {
        return m_fileHolds.DeviceFilePermit(target);
    }
    // What a run may write: its read-backs' targets.
    bkit::WritePermit RunOutputsPermit() const { return m_fileHolds.OutputsPermit(); }

    // Selection and row commands.
    int GetSelectedItem() const { return m_rows.GetSelected(); }
    void OnMoveDeviceUp();
    void OnMoveDeviceDown();
    void OnDeleteDevice();
    void OnReverseChainOrder();

    // Set Chain Operations (commands 52 ... 509) and the row's bypass.
    void OnChainEraseProgramVerify();
    void OnChainEraseProgramVerifySecure();
    void OnChainVerifyOnly();
    void OnChainEraseOnly();
    void OnChainBypass();
    void OnChainCalculateChecksum();
    void OnChainVerifyId();
    void OnChainDisplayId();
    void OnChainVerifyUsercode();
    void OnChainDisplayUsercode();
    void OnChainReadAndSaveJedec();
    void SetSelectedDeviceBypass();
    void SetDeviceOperationFromMenu(std::string operation);

    // The context menu of a grid row: what it offers for that row's
    // device, and the operation chosen from it for the selected row.
    DeviceMenu BuildDeviceMenu(int row) const;
    void OnDeviceMenuOperation(const DeviceMenu& menu, const std::string& operation);

    // Add Device (command 40) through the device editors: a regular device
    // after the selected one, below a chain mark, at the end of the working
    // chain or into a new project. Every rule is tested before the chain
    // changes.
    void OnAddDevice(DeviceEditors& editors);
    // Edit Device (command 42) of a grid row in the editor its device
    // needs, moving between editors as the user picks other devices; true
    // once the flow has run.
    bool EditDevice(int row, DeviceEditors& editors);

    // The candidate names of a scanned device with several possible types:
    // (entry index, name) for each that the database holds in a family that
    // is not hidden; for a flash programmer its title and display lines.
    struct CandidateList {
        bool flashProgrammer = false;
        std::string title;
        std::vector<std::pair<int, std::string>> names;
        // The device's whole name list: a separator follows every entry
        // shown but one that ends it.
        int listCount = 0;
    };
    // None when the row's device has fewer than two names, or, when asked
    // for the double-click, its current type's family is not hidden.
    std::optional<CandidateList> DeviceCandidates(int row, bool doubleClick) const;
    // The row's device becomes the chosen type; full also takes the new
    // family's first operation.
    void ApplyCandidate(int row, const std::string& name, bool full);

    // Chain marks and Cut, Copy, Paste of one device.
    void OnAddChainMark();
    void OnDeleteChainMark();
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    bool CanCutOrCopy() const { return GetSelectedItem() >= 0; }
    bool CanPaste() const { return m_state.clipboardDevice != nullptr; }
    // The selected row's cells after the position, each followed by a TAB,
    // then a LF; none for no row or a chain mark.
    std::optional<std::string> MakeClipboardText() const;

    // Project Settings (command 48) through its dialogs, its menu state, and
    // F5's switch between turbo and sequential programming.
    void OnProjectSettings(ProjectDialogs& dialogs);
    bool CanProjectSettings() const { return m_pProject && m_strCableType != "NARV Serial"; }
    void OnToggleProcessMode();

    // The data file of the selected row in the data file editor, which is
    // started and not waited for; a missing editor is reported.
    void ViewDataFile();

    // The generator and tool commands (SVF, tester vectors, TKE, CPU,
    // slave SPI, I2C, TKE processor, support request), their enabling rules
    // and what each hands to its dialog. The TKE processor's rule writes the
    // default cable and port where none is set.
    bool CanGenerateSVF() const;
    bool CanGenerateATE() const;
    bool CanGenerateTKE() const;
    bool CanGenerateCPU() const;
    bool CanGenerateSSPI() const;
    bool CanGenerateI2C() const;
    bool CanTKEProcessor();
    void OnGenerateSVF(GeneratorDialogs& dialogs);
    void OnGenerateATE(GeneratorDialogs& dialogs);
    void OnGenerateTKE(GeneratorDialogs& dialogs);
    void OnGenerateCPU(GeneratorDialogs& dialogs);
    void OnGenerateSSPI(GeneratorDialogs& dialogs);
    void OnGenerateI2C(GeneratorDialogs& dialogs);
    void OnTKEProcessor(GeneratorDialogs& dialogs);
    void OnOnlineAssistance(GeneratorDialogs& dialogs);

    // Modified mark and the chain's run-time data.
    void UpdateModifiedState();
    // The chain file joins the File menu's recently used files.
    void NoteRecentFile(const std::string& path);
    void ReleaseRunTimeData();

    // Chain files.
    void OpenPendingChainFile();
    // What opening a chain file apart gave: the open request's result, and
    // what is left to run on the window's thread (messages, the cable).
    struct ApartOpen {
        int request = kRequestDone;
        std::vector<std::function<void()>> after;
    };
    // Opens a chain file read off the window's thread on that other thread,
    // while the window waits for it and leaves the view alone.
    ApartOpen OpenChainFileApart(const std::string& path, XcfFileRead read);
    // Opens path, or the read given of it: kRequestDone, or
    // kRequestInvalidFile after the refusal. It leaves the program's state
    // alone, so that another thread may run it for this view.
    int OpenChainFile(const std::string& path, std::optional<XcfFileRead> read);
    int LoadChainFile(std::string path);
    int AdoptChainFile(const std::string& path, XcfFileRead read);
    void OnFileSave();
    void OnFileSaveAs();
    // "Save current configuration setup?" before a generator opens: false
    // after Cancel, and after a Yes whose save failed or was cancelled (the
    // file on disk is not the chain shown, and the edits stay marked).
    bool AskSaveBeforeGenerating();
    void ImportPendingChainFile();
    int ImportChainFile(std::string path);

    // Chain mixing rules of Add Device. The program-mode rules come before
    // the device dialog; CheckChainMixing tests a new entry against the
    // receiving chain (list index) and sets that chain's interface, all
    // before anything is inserted. False after a refusal.
    bool CheckProgramModeRules();
    bool CheckChainMixing(Placement placement, const NewDeviceEntry& entry, int receivingChain);

    // Data files of the operation engine: the check before a run, the
    // reading into fuse data, the saving of read-back data and its displays.
    // Results are negative on failure; the fuse data is left in
    // m_pReadBackData.
    int CheckDataFile(XcfChainDev* device, const DataCheckTexts& texts = {});
    int ReadDataFile(std::string path, DeviceInfo* device, int protocol, const char* package, XcfChainDev* chainDevice);
    int ReadIniData(std::string path, DeviceInfo* device, int protocol, const char* package);
    int SaveReadData(const char* readBackFile, std::string output, DeviceInfo* device, int protocol,
                     const char* package);
    int DisplayID(const char* file, std::string& out);
    int DisplayDoneBit(const char* file, std::string& out, int bit);
    int DisplayStatusBit(const char* file, std::string& out, int bit);
    int DisplayConfigBits(const char* file, std::string& out, int bit);
    int DisplayControlRegister(const char* file, std::string& out, int registerNumber);
    int DisplayUsercode(const char* file, DeviceInfo* device, int protocol, std::string& out);
    int DisplayBoundaryScanRegister(const char* file, XcfChainDev* device);
    int DisplayChecksum(const char* kindFile, const char* file, DeviceInfo* device, int protocol, const char* package,
                        unsigned long* result);

    // Repetitions, the cable lock wait and the abort key.
    bool SetRepetitions(int repeatCount, int stopOnErrorCount);
    // The log file name confirmed in the Files Locations dialog: an empty
    // name stops the log, a new one takes it up after the lines it holds,
    // with a fresh header. The file left behind is kept.
    void OnFileLocations(const std::string& logFileName);
    // A new grid font: the columns are set up again and, with a project, the
    // rows rebuilt, so that the window measures them anew.
    void OnFontChanged();
    unsigned long ReadCableLockDelay();
    void OnCableLockDelay(unsigned long delay);
    // Repetitive Download (command 186) and Delay Option (command 970,
    // Ctrl+F7) through their dialogs. The repetitions stay in the window,
    // the delay goes to the cable library and the settings. False: nothing
    // changed (Cancel, or a value the dialog should have refused).
    bool OnRepetitiveDownload(ProjectDialogs& dialogs);
    bool OnCableLockDelay(ProjectDialogs& dialogs);
    bool IsEscapePressed();
    std::atomic<bool>& AbortToken() { return m_abort; }

    // The models the windows draw.
    ChainRows& Rows() { return m_rows; }
    ChainTree& Tree() { return m_tree; }
    ChainDocument& GetDocument() { return m_document; }
    const std::vector<std::string>& GridColumns() const { return m_gridColumns; }
    const std::vector<int>& ColumnWidths() const { return m_columnWidths; }

    // The device a grid row shows; null for the chain mark or no row.
    XcfChainDev* GetRowDevice(int row) const;

    // Chain project and files
    XcfProject* m_pProject = nullptr;
    XcfProject* m_pPreOverrideProject = nullptr;
    XcfProject* m_pBackupProject = nullptr;
    XcfProject* m_pDiagProject = nullptr;
    std::string m_strXcfFile;
    std::string m_strSaveFile;
    std::string m_strStartDir;
    std::string m_strWorkDir;

    // Mirror of the project options; also the options of the projects the
    // view creates.
    std::string m_strComment;
    std::string m_strProgramMode = "SEQUENTIAL";
    std::string m_strProcessType = "ENTIRED CHAIN";
    std::string m_strOperationOverride = "No Override";
    std::string m_strStartTAP = "TLR";
    std::string m_strEndTAP = "TLR";
    int m_bAvoidTLR = 0;
    int m_bContinueOnError = 0;
    int m_bDisableCheckConfig = 0;
    int m_bSequentialEnable = 1;
    int m_bVerifyUsercode = 0;
    int m_bDeglitch = 1;
    bool m_bParityCheck = false;

    // Cable, port and pins
    std::string m_strCableType = "BRENVOK";
    // Only the USB cables read a flash's BUSY line; with another cable a
    // download runs as if it were not wired, while the project keeps the
    // user's setting.
    bool BusyLineRead() const { return m_strCableType == "USB" || m_strCableType == "USB2"; }
    std::uint16_t m_wPortAddress = 0x378;
    std::uint16_t m_wPortStatusAddress = 0x379;
    int m_nLptPortMode = 0;
    int m_nBaudRate = 115200;
    std::string m_strComPort = "COM1";
    int m_bQORENConnected = 0;
    int m_bTRSTConnected = 0;
    int m_bPROGConnected = 0;
    int m_bDONEConnected = 0;
    int m_bINITConnected = 0;
    int m_nQORENState = 8;
    int m_nTRSTState = 8;

    // Repetitive download
    int m_nRepeatCount = 1;
    int m_nStopOnErrorCount = 1;

    // Operation engine state
    SvpData* m_pReadBackData = nullptr;
    // What a saved read-back JEDEC file's "CREATED BY" line names after the
    // maker: each program its own.
    std::string m_strJedecCreator = "18.0.2";
    // The creator an ISC file written from a read-back names, and the version
    // text of a read-back bitstream.
    std::string m_strIscCreator = "Tarkon(R) System v18.0.2";
    std::string m_strBitstreamVersion = "Tarkon(R) System Version 18.0.2";
    // The read-outs' failure texts, each program its own: a missing
    // read-back file ("%s" its name) for the value read-outs and for the
    // bit read-outs (status, control register, configuration bits).
    struct ReadOutTexts {
        const char* fileNotFound = "File not Found:%s\r\n";
        const char* bitsFileNotFound = "File not Found:%s\r\n";
        const char* idError = "\r\n\tError Display ID\r\n";
        const char* usercodeError = "\r\n\tError Display Usercode\r\n";
        const char* checksumError = "Error Reading Checksum.\r\n";
        const char* dataCrcError = "Error Reading Data CRC.\r\n";
        // A mask file that cannot be read while a data file is loaded.
        const char* maskError = "Error Reading Mask file.";
        // An initialize pattern that cannot be read.
        const char* iniError = "Error Reading INI File.\r\n";
    } m_readOutTexts;
    // What a read-back file's writer says and writes, each program its own:
    // the frames ("%s" the output, then the cause) of a failed JEDEC write,
    // of a failed ISC write and of a failed conversion of a JEDEC file into
    // ISC; the ISC file's header note ("%d" the fuse count; null: the header
    // of creator, device name, fuse count and data CRC); the creator an ISC
    // file converted through a JEDEC file names (null: m_strIscCreator).
    struct ReadBackTexts {
        const char* jedecWriteFailure = "File %s\r\n%s\r\n";
        const char* iscWriteFailure = "File %s\r\n%s\r\n";
        const char* iscConversionFailure = "File %s\r\n%s\r\n";
        const char* iscNote = nullptr;
        const char* iscConversionCreator = nullptr;
    } m_readBackTexts;
    // The texts of the data-file check under way.
    const DataCheckTexts* m_dataTexts = nullptr;
    std::string m_szTurboStreamFile;
    std::string m_szInitStreamFile;
    // The engine's IEEE 1532 chain and its programming-unit handle, dropped
    // with every change of the chain.
    std::unique_ptr<IscChain> m_pIscChain;
    int m_nScanUnitHandle = 0;
    int m_bCanGenerate = 1;
    int m_bChainMarkPending = 0;

private:
    friend struct RefreshPass;

    using Predicate = int (*)(const char*);
    struct ChainCommand {
        Predicate accept;
        int command;
    };

    tarkon::ShellContext& m_context;
    ProgramState& m_state;
    ChainViewRequests* m_requests;
    ConsoleChainViewRequests m_console;
    ChainRows m_rows;
    ChainTree m_tree;
    ChainDocument m_document;
    std::vector<std::string> m_gridColumns;
    std::vector<int> m_columnWidths;
    std::atomic<bool> m_abort{false};
    // What the last refresh set for the cable.
    std::optional<RefreshCableSettings> m_cableSettings;
    // The data file texts a run replaced, and the project it ran on.
    tarkon::ResolvedDataFiles m_runDataFiles;
    XcfProject* m_runProject = nullptr;
    // The open chain's files in the process's files in use.
    tarkon::ChainFileHolds m_fileHolds;

    // Refresh halves.
    bool ApplyProjectRules(XcfProject* project, RefreshCableSettings& cable);
    void OfferCableSettings();
    void FillRows(XcfProject* project);
    void AddTreeItems(XcfChainDev* device, int treeNumber, ChainTreeItem& root, bool flashProgrammer);
    std::string CellText(XcfChainDev* device, const std::string& title, int row);

    // The common end of every change.
    void FinishChange(int selectRow);
    void RunChainCommand(Predicate accept, int command);
    void Refuse(const std::string& text);
    void ReadCableType();
    void AlignUsbRecord();
    int WriteXcf(const std::string& file, const char* failureFormat);
    // False when path exists and the user would not have it replaced.
    bool ConfirmReplace(const std::string& path);
    // Why the chain may not be saved as path ("Error:  output file ..."),
    // asked before any question; empty when it may.
    std::string SaveRefusal(const std::string& path);
    void WriteDld(const std::string& path);
    XcfProject* NewProjectWithDefaults() const;
    // Auto-scan halves.
    void ReadCustomScanPins();
    XcfProject* NewScanProject() const;
    void AddLinePins(XcfProject* project) const;
    void ShowScannedProject(XcfProject* project, bool platformCleanUp);
    void RestoreAfterFailedScan(XcfProject* previous, const std::string& title);
    const FamilyList* Family(const char* name) const;
    bool CheckAccessModes(XcfChain* chain, const std::string& accessMode);
    bool CheckPaste(const XcfChainDev& device, int receivingChain);
    void DropEmptyProject();
    bool EditJtagIscDevice(int row, XcfChainDev* device, DeviceEditors& editors);
    bool EditInDeviceInformation(int row, DeviceEditors& editors, std::unique_ptr<DeviceInformation> restart);
    bool EditFlashProgrammer(int row, const XcfChainDev& source, const std::string& name,
                             const std::string& accessMode, bool flashTitle, DeviceEditors& editors,
                             std::unique_ptr<DeviceInformation>& restart);
    std::unique_ptr<DeviceInformation> RestartFields(const std::string& name, const std::string& family,
                                                     const std::string& package, const std::string& reference,
                                                     int row);
    JtagIscFields PickedJtagIscFields(const std::string& family, const std::string& name) const;
    bool StoreDeviceInformation(int row, XcfChainDev* device, DeviceInformation& fields);
    bool CheckEditedDevice(const DeviceInformation& fields, int chainIndex, const XcfChainDev* edited);
    // A flash programmer entry through its set-up dialog; true when the
    // dialog's Back asks for the command again.
    bool AddFlashProgrammer(const std::string& name, DeviceEditors& editors);
    void AddJtagIscDevice(const DeviceInformation& picked, DeviceEditors& editors);
    // Where a JTAG-ISC device, loader or flash programmer goes: the chain,
    // the list index of its slot, and whether a project was made for it.
    struct SpecialEntryPlace {
        int chain = 0;
        int insertAt = 0;
        bool belowMarkWithDevices = false;
        bool newProject = false;
    };
    bool PlaceSpecialEntry(SpecialEntryPlace& place);
    int EmptyChainOfLastMark(int markRow) const;
    void DropProjectMadeFor(const SpecialEntryPlace& place);
    XcfChainDev* InsertSpecialEntry(const SpecialEntryPlace& place, const XcfChainDev* record);
    bool AddDeviceOnce(DeviceEditors& editors);
    XcfChainDev* PlaceNewDevice(const DeviceInformation& fields, bool& newProject, bool& refused);
    void FillChainPicture(ProjectSettingsFields& fields) const;
    void ResetBypassRecords();
    void StoreProjectSettings(const ProjectSettingsFields& fields);
    void AddFamilyOperations(DeviceMenu& menu, XcfChainDev* device, const FamilyList* family) const;
    // The family whose operations a flash programmer runs in place of its
    // own: its flash's, for a serial MRAM or outside the flash access modes;
    // null: its own.
    const FamilyList* FlashProgrammerOperationFamily(XcfChainDev* device) const;
    bool ScanInterfaces(XcfChain* chain, const std::string& comm, bool& sawZev, bool& sawOther);
    bool CheckMixedProject(XcfChain* receiving, const std::string& comm);
    // Data files.
    int CheckSvfOrStapl(XcfChainDev* device, const std::string& path, bool svf);
    int CheckJedecFile(XcfChainDev* device, const std::string& path);
    int CheckJedecSecurity(XcfChainDev* device, DeviceInfo* info, const std::string& path);
    int CheckIscFile(XcfChainDev* device, const std::string& path);
    int CheckBitstreamFile(XcfChainDev* device, std::string path, bool binary);
    int ConvertToJtagMode(XcfChainDev* device, DeviceInfo* info, std::string& path);
    int ConvertFpgaBitstream(DeviceInfo* info, XcfChainDev* device, const std::string& path);
    int ReadDataFileInto(const std::string& path, DeviceInfo* device, int protocol, const char* package,
                         XcfChainDev* chainDevice);
    int ReadJedecInto(const std::string& path, DeviceInfo* device, int protocol, const char* package,
                      XcfChainDev* chainDevice);
    void SecureOperationLookup(XcfChainDev* device, DeviceInfo* info, int (*test)(const char*),
                               const std::string& message, bool boxToo);
    void ApplyCdrPartNumber(XcfChainDev* device, DeviceInfo* info, const std::string& path);
    int AddMask(DeviceInfo* device, SvpData* data, XcfChainDev* chainDevice, const char* failure);
    int DataFileRefusal(const std::string& text, int code);
    // The please-wait window of a run closes before the data-file routines
    // ask anything, so that no question hides behind it.
    void CloseWaitWindow();
    bool AskYesNo(const std::string& question);
    int AskYesNoCancel(const std::string& question);
    SvpData* FreshReadBackData();
    int LoadReadBackFile(const char* file, bool bits = false);
    int AskAboutSecuredReadBack(DeviceInfo* device, SvpData* data);
};

} // namespace chainview
