#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <functional>
#include <string>
#include <vector>

#include "base/FileDoor.h"
#include "base/RunRecord.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "programs/kestrad/engine/HardwarePanel.h"
#include "programs/kestrad/engine/OptionPanel.h"
#include "programs/kestrad/engine/KestradUi.h"
#include "programs/kestrad/engine/PanelView.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/dialogs/keys/KeyLaunchers.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"

class ChainEngine;
class DeviceInfo;
class FamilyList;
class IscActionList;
class IscChain;
class IscUserInterface;
class SecurityOption;
class XcfChainDev;
class XcfFlashDevice;

namespace tarkon {
struct ShellContext;
}

// Kestrad's engine: the Device Setup panel without its window. It holds the
// one project (one chain with one device; a second chain is accepted), the
// state of the panel's controls, the run options and the caches of the last
// run, and reaches the user through the shell's message sinks, its dialogs
// seam and the Hardware Setting panel it borrows.
class CDeviceSetupPanel {
public:
    CDeviceSetupPanel(tarkon::ShellContext& context, kestrad::KestradUi* ui = nullptr,
                      kestrad::HardwarePanel* hardware = nullptr);
    CDeviceSetupPanel(const CDeviceSetupPanel&) = delete;
    CDeviceSetupPanel& operator=(const CDeviceSetupPanel&) = delete;
    ~CDeviceSetupPanel();

    void OnInitDialog();
    void OnDestroy() { CleanUpCaches(); }
    // The cached files dropped, an open USB cable closed and the port driver
    // released before the window closes.
    void OnClose();

    // Project files: 1 when the panel took the file; 0 after the message,
    // or when the user kept the project that has unsaved changes.
    int OpenChainFile(const std::string& path);
    int ImportChainFile(const std::string& path);
    void SaveChainFile();
    void SaveChainFileAs();
    // Marks (true) or clears the unsaved state; both drop the cached
    // algorithm files.
    void SetModified(bool modified);
    bool Modified() const;
    // Before the project goes (Exit, Open, Import): with unsaved changes,
    // asks whether to save them. False keeps the project: Cancel, or Yes
    // with a save that did not happen.
    bool SaveModified();

    // The device field changed: the panel set up for the named device and a
    // new project built for it.
    void OnDeviceChanged();
    void SelectDevice();
    // The access-mode pages: the page of a mode, the option list's
    // selection handler, and the option list a device gets.
    void RunAccessPage(const std::string& mode);
    void OnAccessOptionChanged();
    // loaderFlash: the project is the one whose device reaches a flash
    // through its loader, and offers the flash modes; a device change
    // builds a project without one.
    void BuildAccessOptions(bool loaderFlash = false);
    // The mode a device chosen in the selection dialog starts in: the page
    // its family's first operation belongs to. True when the panel is to be
    // set up again in it.
    bool ChooseFirstAccessMode();
    // The Key button and its two actions; the keys are stored in the
    // security option copy as the devices take them.
    void OnKey();
    void SetupSecurityKeys();
    void EditEncryptionKeys();
    // "&Browse" of the data file; "&Import..." of the instruction length.
    void BrowseDataFile();
    void ImportIRLength();
    // A length typed or spun into the Instruction Register Length field.
    void OnIRLengthChanged();

    // "Board Diagnostics...": always 0. The auto scan: 1 when the board's
    // chain became the project.
    int DiagnoseBoard();
    int AutoScan();

    // The IEEE 1532 device's fields: the BSDL and ISC data files (their
    // parse results negative on failure) and the action-list tree.
    void OnUpdateBsdlFile();
    // The BSDL file chosen by Browse is parsed even when it is the one
    // parsed last.
    void ForgetBsdlFile()
    {
        m_strBsdlFile.clear();
        m_strBsdlTime.clear();
    }
    int ParseBsdlFile(const std::string& path);
    int OnUpdateIscDataFile();
    int ParseIscDataFile(const std::string& path);
    void FillActionList();

    // Handlers of the panel's fields and the Options menu.
    void OnDataFileChanged();
    void OnOperationChanged();
    void OnAdapterChanged();
    void OnAdapterDeviceSpecific();
    void EditRepetitiveDownload();
    void EditProjectOptions();
    // The stepper's exit code; 0 when it is not started, below 0 when it
    // could not run.
    int LaunchSvfStepper();
    // Drives the cable's pins from a run copy of the project's pins.
    void ApplyCablePins();
    // The ISC direction buttons (the check state is the radio's text, "1"/"0").
    void OnInputIscFile();
    void OnOutputIscFile();

    // The operation run: 1 when every device passed, 0 otherwise (also after
    // the user's abort); the pins and the cable are released on every exit.
    int Download();
    // The target supply, which Download switches on and leaves so: its host
    // switches it off after the run, as the window's commands do.
    void SwitchVcc(bool on)
    {
        if (m_hardware)
            m_hardware->SwitchVcc(on);
    }
    // The IEEE 1532 chain through the programming unit, once per
    // repetition: 1 when all ran (also for a null chain), 0 after the
    // user's abort, the unit's negative result of a failed repetition. The
    // flag 0 runs from and to Run-Test/Idle whatever the project says.
    int IEEE1532Download(IscChain* chain, int flag);
    // One run of a flash-programmer device's operation on the flash behind
    // its FPGA loader: the processor's result (0 or more a pass), 1 for a
    // bypass or an operation with nothing to do, -1 after the message when
    // the run cannot go (nothing to run, a bad data file, no script).
    int RunFlashOperation(int deviceIndex);
    // Requests the stop of a running Download; safe from any thread.
    void RequestAbort() { m_abortRequest = true; }
    // A stop the user has already answered Yes to (in the window): the run
    // ends at its next check without asking again, and the cable waits that
    // watch the context's flag end at once. Safe from any thread.
    void ConfirmAbort();
    // A stop has been asked for and not yet taken by the run: a run step that
    // ended then ended as the stop, not as a failure.
    bool StopPending() const;
    // 1 when a stop was requested since the last poll.
    int PollStopKey() { return m_abortRequest.exchange(false) ? 1 : 0; }
    // The window's "Abort Operation?" stands: the run waits at its next
    // check until it is answered (Yes stops it, No lets it go on). Safe from
    // any thread.
    void AbortQuestionOpened();
    void AbortQuestionAnswered(bool yes);
    // What the last Download met; its closing line and exit code come from
    // it alone.
    const bkit::RunRecord& Record() const { return m_record; }
    // The command line's exit code of the last Download.
    int ExitCode() const;
    // The device's place in its chain with the other devices in bypass: 1,
    // or 0 when an SVF device's length cannot be read or the target lies
    // outside the chain; without a project 1 and the place unchanged.
    int GetBypassHeaderTrailer(XcfProject* project, int chainIndex, int deviceIndex, engine::HeaderTrailer& place);
    // Leaves the cable's JTAG lines at the project's levels, CableEN low,
    // and releases the cable.
    void ReleasePins();

    // The check before a run: 1 when the project can run, 0 after the
    // message.
    int CheckConfiguration();
    // Whether the device's data file fits the device, its access mode and
    // operation: 0, or negative after the message. Leaves the file's time
    // and checksum texts on the panel.
    int CheckDeviceDataFile(XcfChainDev* device);

    // Read-outs of a read-back file (".bjd"): 0 or more, negative after the
    // message. The loaded data stays as the panel's read-back data.
    int DisplayID(const std::string& file, std::string& out) { return m_chain->DisplayID(file.c_str(), out); }
    int DisplayUsercode(const std::string& file, DeviceInfo* device, int jtag, std::string& out)
    {
        return m_chain->DisplayUsercode(file.c_str(), device, jtag, out);
    }
    int ReadDoneBit(const std::string& file, std::string& out, int bit)
    {
        return m_chain->DisplayDoneBit(file.c_str(), out, bit);
    }
    int ReadStatusBit(const std::string& file, std::string& out, int bit)
    {
        return m_chain->DisplayStatusBit(file.c_str(), out, bit);
    }
    int ReadControlRegister(const std::string& file, std::string& out, int number)
    {
        return m_chain->DisplayControlRegister(file.c_str(), out, number);
    }
    int ReadConfigBits(const std::string& file, std::string& out, int bit)
    {
        return m_chain->DisplayConfigBits(file.c_str(), out, bit);
    }

    XcfProject* Project() const { return m_chain->m_pProject; }
    // The project's file and every file its device names, which the log
    // may not take.
    std::vector<std::string> FilesInUse() const;
    // The project's file ("chain") and the files its devices name (data,
    // BSDL, ISC, mask, key files; a read-back's target) entered anew in the
    // process's files in use, as the project and its fields now stand.
    void EnterFilesInUse();
    // Before a run reaches the cable: 1 when every file the run is to write
    // is free, 0 after the refusal ("Error:  output file ...").
    int CheckRunOutputs();
    // The device's data file into the panel's fuse data; negative on failure.
    int ReadDataFile(const std::string& file, DeviceInfo* device, int jtag, const std::string& package,
                     XcfChainDev* chainDevice)
    {
        return m_chain->ReadDataFile(file, device, jtag, package.c_str(), chainDevice);
    }
    // A package's initialize pattern into the panel's fuse data; negative on failure.
    int ReadInitializePattern(const std::string& ini, DeviceInfo* device, int jtag, const std::string& package)
    {
        return m_chain->ReadIniData(ini, device, jtag, package.c_str());
    }
    // A device described only by an SVF or STAPL file: its target voltage is
    // the user's choice (the database's family of these is the generic one).
    bool VoltageIsUsersChoice() const;
    kestrad::PanelView& View() { return m_view; }
    const kestrad::PanelView& View() const { return m_view; }
    // Tests put a recording processor in place of the engine's own.
    void SetAlgorithmSessions(engine::AlgorithmSessions* sessions);

    // Members of the panel.
    std::string m_strDeviceName;
    std::string m_strProjectFile; // the file the project was read from
    // The data-file texts of the file opened, as it gave them and as found
    // beside it; the folder they were found in.
    tarkon::ResolvedDataFiles m_openedDataFiles;
    std::string m_openedFolder;
    std::string m_strDataFile;
    std::string m_strDataFileTime;
    std::string m_strDataFileChecksum;
    std::string m_strFamily;
    std::string m_strPackage;
    std::string m_strPartNumber;
    std::string m_strOperation;
    std::string m_strAccessMode;
    unsigned m_nIRLength = 5;
    int m_nVectorFileKind = 0; // 0 none, 1 SVF device, 2 STAPL device
    std::string m_strKestradSetting = "00000000";
    std::string m_strComment;
    std::string m_strProgramMode = "SEQUENTIAL";
    std::string m_strProcessType = "ENTIRED CHAIN";
    std::string m_strOperationOverride = "No Override";
    std::string m_strStartTAP = "TLR";
    std::string m_strEndTAP = "TLR";
    bool m_bAvoidTLR = false;
    bool m_bContinueOnError = false;
    bool m_bDisableCheckConfig = false;
    bool m_bParityCheck = false;
    int m_nTCKDelay = 1;
    bool m_bQORENConnected = false;
    int m_nQORENState = 8; // 8: absent
    bool m_bTRSTConnected = false;
    int m_nTRSTState = 8;
    kestrad::RunOptions m_run;
    bool m_bErrorsOccurred = false;
    std::unique_ptr<SecurityOption> m_pSecurityOption;
    // The device that carries the flash programmer's FPGA loader: the
    // project's device, or the panel's own while there is no project.
    // The main window's "Additional Device Setup Option" panel, or none.
    kestrad::OptionPanel* m_options = nullptr;
    // The command line named the USB port: an opened project's stays unused.
    bool m_bCommandLineUsbPort = false;
    // The attached USB cables (name, physical port) and the probe of a
    // cable instance (0: it opens); the cable library's unless replaced.
    std::function<std::vector<std::pair<std::string, std::string>>()> m_usbCables;
    std::function<int(const std::string&)> m_usbProbe;
    XcfChainDev* m_pFlashProgrammer = nullptr;
    std::unique_ptr<XcfChainDev> m_pOwnFlashProgrammer;
    std::string m_strBsdlFile;
    std::string m_strBsdlTime;
    std::string m_strIscDataFile;
    std::unique_ptr<IscUserInterface> m_pIscUi;
    std::unique_ptr<IscActionList> m_pActionList;

private:
    void CleanUpCaches();
    void BrowseStaplFile();
    void ShowKeyButtonFor(const std::string& operation);
    // The key dialog the current operation needs, if any.
    void RunKeyEntry();
    // Select Device over the database without its hidden families.
    std::optional<kestrad::DeviceChoice> ChooseDatabaseDevice();
    void EnableIscControls(bool enabled);
    bool LookUpPanelDevice();
    // What the encryption key dialog opens with, from the panel's key copy.
    dialogs::KeyLaunch KeyLaunchOfPanel();
    void StoreSecurityOption();
    // The database family of the device in the name field, with its access list.
    const FamilyList* FamilyOf(std::string& accessList);
    // The flash the project's device reaches through its FPGA loader, or none.
    const XcfFlashDevice* LoaderFlash() const;
    void Report(const std::string& text);
    void TakeIRLength(unsigned length);
    // A project that cannot be opened: reported, and the message that ends
    // a command-line run.
    void RefuseProject(const std::string& text);
    // The panel's project replaced whole, its cached files dropped first.
    void ReplaceProject(std::unique_ptr<XcfProject> project, const std::string& path);
    bool TakeProject(std::unique_ptr<XcfProject> project, const std::string& path);
    bool CheckShape(const XcfProject& project);
    void WriteXcf(const std::string& path);
    // Runs write with the data-file texts of the file opened where the
    // target lies beside it.
    void WriteAsOpened(const std::string& path, const std::function<void()>& write);
    // Why the project may not be saved as path (the refusal's words with
    // "Error:  "); empty when it may.
    std::string SaveRefusal(const std::string& path);
    // The project is now the file saved: its name, title and holds.
    void TakeSavedName(const std::string& path);
    void StoreIntoDevice();
    void TakeIeee1532Files(XcfChainDev& device);
    void StoreActionsInto(XcfChainDev& device);
    void FillOperationList();
    std::unique_ptr<XcfProject> NewDeviceProject(const DeviceInfo& info) const;
    std::unique_ptr<XcfProject> NewIeee1532Project(const DeviceInfo& info) const;
    void ShowIeee1532Layout(bool ieee1532);
    // Operation run
    void RunDevice(XcfChain* chain, int chainIndex, int deviceIndex, int& failedDevices, int& errorCount);
    void NoteDeviceFailure(bool ieee1532);
    int AlgorithmRepetition(int chainIndex, int deviceIndex);
    int SvfRepetition(int chainIndex, int deviceIndex);
    int StaplRepetition(int chainIndex, int deviceIndex, const std::string& action);
    // The project's IEEE 1532 chain model, built anew for a run.
    IscChain* FreshIscChain();
    void ReleaseIscContext();
    bool m_aborted = false;
    // The failed devices, devices whose errors continue-on-error passed
    // over, and the stop, of the run under way.
    bkit::RunRecord m_record;
    // The check answered No to replacing a file: continue-on-error goes on
    // past errors, not past the user's No.
    bool m_checkRefused = false;
    void EndOfRun();
    // Waits while the window's "Abort Operation?" stands unanswered.
    void HoldForAbortAnswer();
    // A stop the user confirmed (in the window, or by a signal), taken.
    bool TakeConfirmedStop();
    void ReportStop(long long start);
    // The Hardware Setting panel's status field and lamp at the end of a
    // run that did not pass, so that it never keeps an earlier run's words.
    void ShowUnpassed(const char* text);
    void DriveRunPins(const XcfProjectOption& pins, int count);
    // The project's pins for a run: the first TRST replaced by TRST low at
    // the end, the project itself left as it is.
    static void RunPins(const XcfProjectOption& project, XcfProjectOption& pins);
    XcfChainDev* ProjectDevice() const;
    // The device's data file and operation after a check into the panel's fields.
    void TakeCheckedDataFile(XcfChainDev* device);
    // The flash programmer branch of Select Device; false: none was set up.
    bool SetupFlashProgrammer();
    // An opened project's USB port: renamed to the attached cable of its
    // physical port, made current and offered by the hardware panel.
    void OpenUsbPort(XcfProject& project);
    // The cable settings' USB port into the project before it is written.
    void StoreUsbPort();
    // The attached USB cables: (name, physical port).
    std::vector<std::pair<std::string, std::string>> AttachedUsbCables() const;
    // Board scans
    void AddScanPins(XcfProjectOption& options, int qoren, eSignal trstNotConnected) const;
    std::unique_ptr<XcfProject> ScanProject(bool qorenLow);
    void ReleasePinsOf(const XcfProject& project);

    // The chain's file questions asked through the panel's dialogs.
    class ChainRequests : public chainview::ChainViewRequests {
    public:
        explicit ChainRequests(kestrad::KestradUi* ui) : m_ui(ui) {}
        std::optional<std::string> RequestSaveAsName() override { return std::nullopt; }
        std::optional<std::string> RequestDataFileName() override;

    private:
        kestrad::KestradUi* m_ui;
    };

    tarkon::ShellContext& m_context;
    kestrad::KestradUi* m_ui;
    kestrad::ConsoleKestradUi m_console;
    kestrad::HardwarePanel* m_hardware;
    kestrad::PanelView m_view;
    chainview::ProgramState m_state;
    ChainRequests m_requests{m_ui};
    std::unique_ptr<chainview::CMyListView> m_chain; // holds the project
    std::unique_ptr<ChainEngine> m_engine;
    std::atomic<bool> m_abortRequest{false};
    std::mutex m_questionMutex;
    std::condition_variable m_questionAnswered;
    bool m_questionOpen = false;
    // The files the open project has in use: its own file, the files it
    // reads, and its read-back targets with their holds.
    bkit::FileUse m_projectUse;
    std::vector<bkit::FileUse> m_fileUses;
    std::vector<std::pair<std::string, bkit::FileUse>> m_readBackUses;
};
