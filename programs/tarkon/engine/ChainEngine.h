#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "programs/tarkon/dialogs/CableInit.h"

class CControlStatus;
class DeviceInfo;
class SvpData;
class SecurityOption;
class XcfChain;
class XcfChainDev;
class XcfProject;

namespace tarkon {
struct ShellContext;
}

namespace chainview {
class CMyListView;
}

namespace engine {

class ConfigurationCheck;

// Result codes of the operation engine besides the libraries' own.
enum : int {
    kFailed = -1,            // a key not entered, a file not found, a missing field
    kRunWithErrors = -11,    // a run with errors
    kAlgorithmStopped = -98, // the algorithm printed its own failure
    kProgramDoneInit = -99,  // failure inside VERIFY_PROGRAM_DONE_INIT
};

// Result of one device step that ends the device at once, uncounted.
inline constexpr int kEndDevice = -1;

// The state of one run of the engine; reset at the start of every run so
// that nothing of an earlier run reaches the next.
struct RunState {
    int failedRepetitions = 0; // failed steps over the whole run
    int errorCount = 0;        // failed devices, decides the final message
    int cableErrorCode = 0;    // the cable engine's code after the last algorithm run
    bool continueOnError = false;
    bool sequentialEnableDisable = true;
    bool verifyUsercode = false;
    bool doneConnected = false;
    bool flashProgrammerInChain = false;
    bool boundaryScanCaptured = false;
    bool cdrFixed = false;
    int tckDelay = 1;
    // Chain executor
    int repetitionNumber = 0;     // 1-based number of the repetition last started
    int repetitions = 1;          // of each device's operation
    bool singleDevice = false;    // the scope is one device
    bool trstConnected = false;
    bool qorenConnected = false;
    bool progConnected = false;
    bool refused = false;         // a device asked for a step this engine cannot serve
    // Operation steps
    int stopOnErrorNumber = 1; // failed repetitions after which a device ends
    bool initConnected = false;

    void Reset() { *this = RunState{}; }
};

// The header (devices after the selected one) and the trailer (devices
// before it) of a chain device, for the instruction and the data register.
struct HeaderTrailer {
    int tirLength = 0;
    std::string tirPattern;
    int tdrLength = 0;
    std::string tdrPattern;
    int hirLength = 0;
    std::string hirPattern;
    int hdrLength = 0;
    std::string hdrPattern;
};

// A pattern text ('0'/'1', most significant first) packed for the SVF
// player: the last character is bit 0, at bit 7 of byte 0.
std::vector<unsigned char> PackPattern(const std::string& pattern);
// The data file of an SVF device: ".svf" anywhere in its name, in any case.
bool HasSvfExtension(const std::string& path);

// Choices of the "Erase Feature Row Options" dialog.
enum FeatureRowLock : int { kLockedByEncryptionKey = 0, kLockedByProtectKey = 1, kNoFeatureRowLock = 2 };

// "Flash Protection Key Setup": the typed key and its display format.
struct ProtectKeyEntry {
    std::string key;
    int display = 0;
};

// "Entering Encryption Key": the typed key and its settings.
struct EncryptionKeyEntry {
    std::string key;
    int version = 0;
    int display = 0;
    int lock = 0;
    std::string keyFile;
    std::string keyFilePassword;
};

// The key dialogs that only a window can show. None: the dialog was not
// closed with its OK button.
class KeyDialogs {
public:
    virtual ~KeyDialogs() = default;
    virtual std::optional<int> EraseFeatureRowOptions(const std::string& family) = 0;
    virtual std::optional<ProtectKeyEntry> FlashProtectKey(const std::string& device, const std::string& operation) = 0;
    virtual std::optional<EncryptionKeyEntry> EncryptionKey(const std::string& device,
                                                            const std::string& operation) = 0;
};

// The command line shows no dialog: keys come only from its options.
class ConsoleKeyDialogs : public KeyDialogs {
public:
    std::optional<int> EraseFeatureRowOptions(const std::string&) override { return std::nullopt; }
    std::optional<ProtectKeyEntry> FlashProtectKey(const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    std::optional<EncryptionKeyEntry> EncryptionKey(const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
};

// The register editors a step shows before it writes a register.
enum class RegisterEditor {
    kControlRegister0,
    kControlRegister1,
    kFeatureBits,
    kMfgRegister,     // the manufacturing register of Juvo2 families
    kMfgRegisterEdit, // ... of other families
    kConfigRegister,
    kMesFuses,   // shown only
    kFeatureRow, // shown only
};

// What a register editor is opened with: mode 2 edits and programs.
struct RegisterEdit {
    RegisterEditor editor = RegisterEditor::kControlRegister0;
    int mode = 2;
    std::string value;
    std::string device;
    // Shown after a read: what the editor answers is not written.
    bool readBack = false;
};

// One register step: its operations' read, editor and texts.
struct RegisterMember;

// What the EBR editor is opened with: a JEDEC file, and whether it shows
// what a read took from the device.
struct EbrView {
    std::string device;
    std::string dataFile;
    bool readBack = false;
};

// The dialogs of the steps before an operation that only a window can
// show. None: the dialog was not closed with its OK button.
class StepDialogs {
public:
    virtual ~StepDialogs() = default;
    // The value text to write.
    virtual std::optional<std::string> EditRegister(const RegisterEdit& request) = 0;
    // "Device Programming Status": the status bits, one character each;
    // the bits as the user left them.
    virtual std::optional<std::string> DeviceStatus(const std::string& device, const std::string& bits) = 0;
    // "Status Register": the value with the family's kind (0 to 3).
    virtual void StatusRegister(const std::string& value, int kind) = 0;
    // The TAG memory editor over the memory's bytes in dataFile: closed with
    // OK, the edited fuse data (null: none edited).
    virtual std::optional<std::unique_ptr<SvpData>> EditTagMemory(const std::string& device,
                                                                  const std::string& dataFile) = 0;
    // The EBR editor over a JEDEC file, view only; how it closes changes
    // nothing. None by default: only a window shows it.
    virtual void ShowEbr(const EbrView& /*request*/) {}
};

// The command line shows no editor: every edit is cancelled.
class ConsoleStepDialogs : public StepDialogs {
public:
    std::optional<std::string> EditRegister(const RegisterEdit&) override { return std::nullopt; }
    std::optional<std::string> DeviceStatus(const std::string&, const std::string&) override { return std::nullopt; }
    void StatusRegister(const std::string&, int) override {}
    std::optional<std::unique_ptr<SvpData>> EditTagMemory(const std::string& device,
                                                          const std::string& dataFile) override;
};

// One algorithm processor with its execution interface, for one run of an
// operation; the engine's own is made over SvpRunner and SvpPort for every
// call, tests put a recording one in its place.
class AlgorithmSession {
public:
    virtual ~AlgorithmSession() = default;
    // Initialize with the program folder, then load the algorithm file.
    virtual int Load(const std::string& startDir, const std::string& algorithmFile) = 0;
    virtual void SetData(SvpData* fuseData, bool spiSupport) = 0;
    // Moves the cable to start; tracked: the cable engine's tracked state
    // is set first (none: left as it is).
    virtual void InitState(int start, std::optional<int> tracked, int tckDelay) = 0;
    virtual int Execute(const std::string& operation, int operationGroup) = 0;
    virtual void WrapState(int end) = 0;
    virtual int ReturnCode() const = 0;
    // The processor's last error text; empty: none.
    virtual std::string LastError() const = 0;
};

class AlgorithmSessions {
public:
    virtual ~AlgorithmSessions() = default;
    virtual std::unique_ptr<AlgorithmSession> Make() = 0;
};

// The TAP states of one algorithm run.
struct RunStates {
    int start = 0;
    std::optional<int> tracked;
    int end = 0;
};

struct StateInputs {
    int stateMode = 1;
    bool sequentialEnableDisable = true;
    bool avoidTLR = false;
    bool startRTI = false;
    bool endRTI = false;
    bool jtagChain = true;
    bool boundaryScanCaptured = false;
};

RunStates ChooseRunStates(const StateInputs& in);

// Chain executor
// Run statuses of the chain executor besides kRunWithErrors.
inline constexpr int kRunSucceeded = 2;
inline constexpr int kCannotServe = -12; // no device selected for a single-device run, or a step not served

// Where a step of a repetition leaves the device.
// kEndRepetition: the repetition ends failed (its operation does not run),
// the device goes on with its next repetition.
enum class Flow { kGoOn, kEndRepetition, kEndDevice };

// The log line of a device's or run's elapsed time; whole hours are not shown.
std::string ElapsedTimeText(long long seconds);

} // namespace engine

// Operation steps
namespace engine {

// One device's road through the operation steps of a repetition: what the
// repetition loop gives them, and what they leave for it. One object serves
// all repetitions of a device; the loop clears stepResult and endDevice
// before each.
struct OperationStep {
    int chainIndex = 0;
    int deviceIndex = 0; // in its chain
    XcfChainDev* device = nullptr;
    DeviceInfo* record = nullptr; // the device's database record
    std::string operation;
    std::string algorithmFile;
    int jtagChain = 1; // 0 for a "QOR" chain
    int stepResult = 0;
    // The device ends at once: no further step or repetition, no device
    // result step.
    bool endDevice = false;
    // A repetition of the device failed: the device counts as failed,
    // however its later repetitions end.
    bool deviceFailed = false;
};

// "base" of a path: without the extension of its file name.
std::string BasePath(const std::string& path);
// The file an algorithm run saves what it read into.
std::string ReadBackPath(const std::string& algorithmFile);
// The status register (hexadecimal digits, the first most significant) as
// length characters "1" and "0", character j bit j.
std::string StatusRegisterBits(const std::string& hex, int length);
// The value text of each status bit by its kind from the register bits.
std::vector<std::string> StatusBitValues(const std::vector<CControlStatus>& bits, const std::string& registerBits);
// The re-initialise operation of an access mode.
std::string ReinitializeOperation(const std::string& accessMode);

} // namespace engine

// The operation engine of a chain window: runs each device's operation on
// the cable and turns what the devices answered into Status cells and log
// messages. It works on the chain view it is given and reaches the user
// only through the shell's interface and its key dialogs.
class ChainEngine {
public:
    ChainEngine(tarkon::ShellContext& context, chainview::CMyListView& view, engine::KeyDialogs* dialogs = nullptr);
    ChainEngine(const ChainEngine&) = delete;
    ChainEngine& operator=(const ChainEngine&) = delete;
    ~ChainEngine();

    // 1 on success, 0 when an SVF device's instruction length cannot be read.
    int BuildHeaderTrailer(XcfProject* project, int chainIndex, int deviceIndex, engine::HeaderTrailer& out);
    // A "JTAG-STAPL" device's repetitions: 0, or kFailed when one failed.
    int StaplDeviceStep(int chainIndex, int deviceIndex);

    // The key a locked device asks for by its check's code (-91 to -94);
    // 0 or more: go on with the device.
    int PrepareSecurityKeys(XcfChainDev* device, int code);
    // The security key into the fuse data before an operation that uses it;
    // 0 to go on, engine::kEndDevice after its message.
    int SecurityKeyStep(XcfChainDev* device, const std::string& operation);
    // One operation of an algorithm file on the cable; negative on failure.
    int ExecuteSVP(std::string algorithmFile, std::string operationName, int jtagChain, int stateMode);
    // Borrowed; null: the console's, which cancel every edit.
    void SetStepDialogs(engine::StepDialogs* dialogs) { m_stepDialogs = dialogs; }
    // The manufacturing register value of -mfg (32 hexadecimal digits),
    // written into the first device that programs that register.
    void SetCommandLineMfgValue(std::string value) { m_commandLineMfg = std::move(value); }
    // Borrowed; null: the engine's own.
    void SetAlgorithmSessions(engine::AlgorithmSessions* sessions) { m_sessions = sessions; }

    // The Status cell and closing message of a repetition.
    void DeviceResult(int chainIndex, int deviceIndex, int stepResult, const std::string& operation);

    // Chain executor
    // The Download command: the chain executor, then the USB cable freed and,
    // with connection monitoring on, the cable monitor armed.
    // Its outcome (2, -2, -11, -12 ...) is left in RunStatus(), kept across
    // runs for the shell's exit code.
    void OnDownload();
    // Runs the open project's operations on the board: scope, configuration
    // check, then chain by chain and device by device.
    void ExecuteChain();
    // The sequential path: every chain of the project in order. False when
    // the run ended early without its final message (abort, single device).
    bool ExecuteSequential();
    // One device of a chain: prologue, repetitions, end of the device.
    // False when the run ends with this device (abort, single device).
    bool ProcessDevice(int chainIndex, int deviceIndex, int& result);
    // The repetitions of one device on the algorithm path; false when the
    // user aborted. result is the device's step result.
    bool RunRepetitions(int chainIndex, int deviceIndex, int& result);
    // The repetitions of a "JTAG-SVF" device: its file played by the SVF
    // player with the other devices in bypass; false when the user aborted.
    bool PlaySvfDevice(int chainIndex, int deviceIndex, int& result);
    // The head of a repetition: database record, algorithm file, data file.
    engine::Flow PrepareRepetition(engine::OperationStep& step);
    // The device's algorithm file, composed from its family template unless
    // a readable one is recorded in the device.
    engine::Flow AlgorithmFile(engine::OperationStep& step);
    // The device's fuse data from its data file (or its cache), or from the
    // package's initialize pattern.
    engine::Flow DataFileStep(engine::OperationStep& step);
    // The configuration check before a run (CheckConfiguration unless one
    // was set); 1 or more: go on.
    int RunConfigurationCheck();
    // Tests run the executor apart from the board check; none restores it.
    void SetConfigurationCheck(std::function<int()> check) { m_configurationCheck = std::move(check); }
    // Program mode forced on the command line: 0 none, 1 "TURBO", 2 "SEQUENTIAL".
    int g_nProcessTypeOverride = 0;
    // The ending of the chain verification line ("No Errors."; Kestrad's
    // "No Error.").
    std::string m_chainVerifiedEnding = "No Errors.";
    // Whether the check warns of a project older than this version and
    // updates its version (Kestrad's own projects keep theirs).
    bool m_oldVersionWarning = true;
    // One repetition of a device on the algorithm route, for a program that
    // runs its own repetition loop over Run()'s state.
    void RunDeviceRepetition(engine::OperationStep& step) { RunRepetition(step); }

    // Operation steps
    // The key and protection steps before the operation, the run itself with
    // its pin checks and key retry, the status read and re-initialisation
    // after a failure, the failure report or the post-processing, and the
    // device result: everything of a repetition after the security key.
    void OperationSteps(engine::OperationStep& step);
    void PrepareOperation(engine::OperationStep& step);
    void RunOperation(engine::OperationStep& step);
    void ReadProgrammingStatus(engine::OperationStep& step);
    void Reinitialize(engine::OperationStep& step);
    void ReportFailure(engine::OperationStep& step);
    void PostProcess(engine::OperationStep& step);
    // The read-back EBR bitstream as a listing in the data file editor
    // (none starts on the command line: the listing is logged); the
    // listing is removed on every path. Negative on failure.
    int BuildEBRFile(DeviceInfo* device, const std::string& bitstream);

    // The read displays after an operation that reads an ID, a bit or a
    // register; false for other operations.
    bool ReadDisplay(engine::OperationStep& step);

    engine::RunState& Run() { return m_run; }
    const engine::RunState& Run() const { return m_run; }

    // The current device's fuse data (null: none); the only data channel
    // from the device steps to the algorithm.
    SvpData* FuseData() const { return m_pFuseData.get(); }
    // The set read from device's data file (device null: of no device).
    void SetFuseData(std::unique_ptr<SvpData> data, const XcfChainDev* device);

private:
    // Chain executor
    bool PrepareRun();
    void EndOfRun();
    void Refuse(int row, const std::string& text);
    void DriveChainPins(XcfProject* project, XcfChain* chain);
    bool EndOfDevice(int chainIndex, int deviceIndex, int result);
    engine::Flow RouteDevice(int chainIndex, int deviceIndex, int& result, bool& repetitions);
    bool m_svfDevice = false; // the routed device plays its SVF file
    bool AbortRequested();
    // The wait window's text in window mode; on a terminal the console's
    // progress line with its label.
    void ShowProgress(const std::string& text, const std::string& label);
    void StopProgress();
    void ElapsedTime();
    void RunRepetition(engine::OperationStep& step);
    engine::Flow DeviceRecord(engine::OperationStep& step);
    engine::Flow ComposeAlgorithmFile(engine::OperationStep& step);
    engine::Flow TagFieldCheck(engine::OperationStep& step);
    engine::Flow ConfigurationPinChecks(engine::OperationStep& step);
    engine::Flow ProgramnSequence(engine::OperationStep& step);
    engine::Flow RegisterSteps(engine::OperationStep& step);
    engine::Flow EditRegister(engine::OperationStep& step, const engine::RegisterMember& member);
    engine::Flow CommandLineMfgRegister(engine::OperationStep& step);
    engine::Flow TagMemoryStep(engine::OperationStep& step);
    engine::Flow FailRepetition(engine::OperationStep& step, const char* text);
    void CdrFlagAndDebugTrace(const engine::OperationStep& step);
    engine::Flow EndDevice(engine::OperationStep& step, const std::string& text, int result);
    engine::Flow ReadFuseData(engine::OperationStep& step,
                              const char* readFailed = "\r\n\tFailed to read Data file.\r\n");
    // EBR and user flash
    engine::Flow EbrSteps(engine::OperationStep& step);
    engine::Flow StaticEbrStep(engine::OperationStep& step);
    engine::Flow PromDataStep(engine::OperationStep& step);
    engine::Flow PromImage(engine::OperationStep& step, const std::string& prom, std::string& image);
    engine::Flow FillFromImage(engine::OperationStep& step, const std::string& prom, const std::string& image,
                               int blockCount, int endIndex);
    engine::Flow DeviceFuseData(engine::OperationStep& step);
    void ReadEbr(engine::OperationStep& step);
    void LogEbrBlocks(engine::OperationStep& step, const std::string& jedec);
    engine::Flow InitializePattern(engine::OperationStep& step);
    void RefreshKeepingStatus();
    bool IsSelected(int chainIndex, int deviceIndex) const;
    XcfChain* ChainOf(const engine::OperationStep& step) const;
    int m_selectedRow = -1;
    std::function<int()> m_configurationCheck;
    long long m_deviceStart = 0;

    engine::KeyDialogs& Dialogs();
    engine::StepDialogs& StepDialogs();
    bool InWindowMode() const;
    int PrepareKeyFor(XcfChainDev* device, int code);
    SvpData& EnsureFuseData(const XcfChainDev* device);
    void DropForeignSecurityKey(const XcfChainDev* device);
    int EnterProtectKey(XcfChainDev* device, SecurityOption& option);
    int EnterSecurityKey(XcfChainDev* device, SecurityOption& option);
    int ProgramProtectKey(XcfChainDev* device, int position);
    int RunResult(engine::AlgorithmSession& session, int result);
    int StatusRow(int chainIndex, int deviceIndex) const;
    void Mark(int row, const char* text, int image);
    // Operation steps
    void MarkFail(const engine::OperationStep& step);
    bool CountFailure();
    void FailStep(engine::OperationStep& step, const char* text);
    void EndDeviceFailed(engine::OperationStep& step, const std::string& text);
    void RestartWaitWindow();
    bool ConfirmOverwrite(engine::OperationStep& step, const std::string& path);
    void CheckProtection(engine::OperationStep& step, const std::string& check);
    void WriteProtectKey(engine::OperationStep& step);
    void ProgramUsercodeIntoData(engine::OperationStep& step);
    void RetryWithProtectKey(engine::OperationStep& step);
    void SaveReadBackIsc(engine::OperationStep& step);
    void VerifyUsercode(engine::OperationStep& step);
    void UpdateDeviceId(engine::OperationStep& step);
    void IncrementUsercode(engine::OperationStep& step);
    void ReadAndSave(engine::OperationStep& step);
    void ShowChecksum(engine::OperationStep& step, bool dataCrc);
    void AdoptReadBackData(const XcfChainDev* device);
    void ShowRegisterRead(engine::OperationStep& step, engine::RegisterEditor editor, const std::string& value);
    void ShowStatusRegister(engine::OperationStep& step, const std::string& value);
    void ShowProgrammingPins(engine::OperationStep& step);

    tarkon::ShellContext& m_context;
    chainview::CMyListView& m_view;
    engine::KeyDialogs* m_dialogs;
    engine::ConsoleKeyDialogs m_console;
    engine::StepDialogs* m_stepDialogs = nullptr;
    engine::ConsoleStepDialogs m_consoleSteps;
    std::string m_commandLineMfg;
    engine::AlgorithmSessions* m_sessions = nullptr;
    engine::RunState m_run;
    std::unique_ptr<SvpData> m_pFuseData;
    // The device whose data file gave m_pFuseData, and the device whose key
    // the engine wrote into its "SecurityKey" field (null: none).
    const XcfChainDev* m_fuseDataDevice = nullptr;
    const XcfChainDev* m_keyFieldDevice = nullptr;

    // Configuration check
public:
    // Checks the open project before a run and verifies its chains on the
    // board: 1 when every rule passed, 0 at the first failure (after its
    // message). Leaves 2 or -2 in the run status.
    int CheckConfiguration();
    // The "Check Configuration Setup" command: the check, then an open USB
    // cable released whatever the result.
    void OnCheckConfiguration();
    // The keys of -key and -protect, used only in a command-line run of a
    // chain file.
    void SetCommandLineKeys(std::string encryptionKey, std::string protectKey);
    // The cable initialisation's state and the run status (g_nRunStatus) the
    // shell keeps as the exit code.
    dialogs::CableRunState& CableRun() { return m_cableRun; }
    int RunStatus() const { return m_cableRun.g_nRunStatus; }

private:
    friend class engine::ConfigurationCheck;
    dialogs::CableRunState m_cableRun;
    std::string m_commandLineKey;
    std::string m_commandLineProtectKey;
};
