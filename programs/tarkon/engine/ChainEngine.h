#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/RunRecord.h"
#include "programs/tarkon/cablescan/CableInit.h"
#include "programs/tarkon/shell/data/KeyEntries.h"
#include "programs/tarkon/svf/ChainShared.h"

class CControlStatus;
class DeviceInfo;
class DeviceList;
class IscChain;
class SvpData;
class SecurityOption;
class SVPTurboChain;
class SVPTurboDevice;
class SVPTurboProject;
class SvpPort;
class jtagShiftBitStream;
class XcfChain;
class XcfChainDev;
class XcfFlashDevice;
class XcfFPGALoader;
class XcfProject;
class XcfProjectOption;

namespace flashprep {
struct ScriptRun;
}

namespace tarkon {
struct ShellContext;
}

namespace chainview {
class CMyListView;
}
namespace dialogs {
struct ScannerFlavour;
}

namespace engine {

class ConfigurationCheck;
struct CheckTexts;

// Result codes of the operation engine besides the libraries' own.
enum : int {
    kFailed = -1,            // a key not entered, a file not found, a missing field
    kRunWithErrors = -11,    // a run with errors
    kAlgorithmStopped = -98, // the algorithm printed its own failure
    kProgramDoneInit = -99,  // failure inside VERIFY_PROGRAM_DONE_INIT
    kTurboFallsBack = -26,   // the turbo download asks for the sequential path
};

// Result of one device step that ends the device at once, uncounted.
inline constexpr int kEndDevice = -1;

// The state of one run of the engine; reset at the start of every run so
// that nothing of an earlier run reaches the next.
struct RunState {
    int failedRepetitions = 0; // failed steps over the whole run
    // What the run met, which alone decides its last line and status: a
    // failed device (kFailed), a device whose failed compares
    // continue-on-error passed over (kPassedOver; the run goes on, but it
    // did not succeed).
    bkit::RunRecord record;
    // The compares that failed in the device now running, over all its
    // algorithm runs and repetitions: a later run (a USERCODE check after a
    // verify) resets cableErrorCode, never this.
    bkit::RunRecord device;
    bool aborted = false; // the user's stop was reported: the run ends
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
    // The second executor runs: the operations a turbo stream cannot carry,
    // with their own device result, no repetition or elapsed-time lines
    // and no flash hand-off (the flash had a pass of its own); its other
    // steps differ where the per-device steps say so.
    bool afterStreams = false;
    bool endRunWithErrors = false; // a flash step failed: the run ends after this device
    bool cableFailed = false;      // pin writes did not all reach the port: the run fails
    // Operation steps
    int stopOnErrorNumber = 1; // failed repetitions after which a device ends
    bool initConnected = false;

    void Reset() { *this = RunState{}; }
    // Keeps the failed compares the last algorithm run or play left in
    // cableErrorCode.
    void KeepCompareErrors()
    {
        if (cableErrorCode != 0)
            device.Note(bkit::RunFailure::kPassedOver);
    }
    bool DeviceCompareErrors() const { return device.Met(bkit::RunFailure::kPassedOver); }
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

// The key entries and the key dialogs, shared with the device dialogs.
using enum tarkon::FeatureRowLock;
using tarkon::EncryptionKeyEntry;
using tarkon::EncryptionKeyPreset;
using tarkon::FeatureRowLock;
using tarkon::ProtectKeyEntry;
using tarkon::ProtectKeyPreset;

// The key dialogs the engine's runs ask; the device dialogs ask the same.
class KeyDialogs : public tarkon::KeyDialogs {
public:
    // False where nobody can answer: a question that only a dialog can
    // settle then fails with its reason instead of as a cancel.
    virtual bool CanAsk() const { return true; }
};

// The command line shows no dialog: keys come only from its options.
class ConsoleKeyDialogs : public KeyDialogs {
public:
    bool CanAsk() const override { return false; }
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
inline constexpr int kOutputFileRefused = -10; // a read-back target in use: the command line's output file error

// Where a step of a repetition leaves the device.
// kEndRepetition: the repetition ends failed (its operation does not run),
// the device goes on with its next repetition.
enum class Flow { kGoOn, kEndRepetition, kEndDevice };

// The log line of a device's or run's elapsed time; whole hours are not shown.
std::string ElapsedTimeText(long long seconds);

// Whether STAPL files can be written for the project: the last chain
// decides, over a flag that a device of a STAPL family sets and a slave
// SPI or I2C device clears; a chain of the older protocol disables.
bool CanGenerateStapl(const DeviceList* database, const XcfProject* project);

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
    // The turbo frames and the USERCODE checks around them take a USERCODE
    // option written without "0x" as it stands; the device's own data step
    // leaves the data's USERCODE then.
    bool usercodeWithoutPrefix = false;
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
// Whose table of re-initialise operations: Tarkon's; the second
// executor's, without the ATDI, slave SPI and I2C rows; Kestrad's, which
// also re-initialises the key and production security modes plainly.
enum class ReinitTable { kTarkon, kSecondExecutor, kKestrad };
// The re-initialise operation of an access mode.
std::string ReinitializeOperation(const std::string& accessMode, ReinitTable table = ReinitTable::kTarkon);

} // namespace engine

// Turbo, IEEE 1532 and serial-cable runs
namespace engine {

// How an IEEE 1532 chain is run again and again: Tarkon asks for a number
// of runs with Esc as a second abort; Kestrad also waits between runs.
struct IscLoop {
    int repetitions = 1;
    int repetitionDelayMs = 0;
    std::function<bool()> escapePressed; // null: only the wait window aborts
    // Kestrad's run: its panel has set up the cable (the flag then chooses
    // only the TAP states), the panel's continue-on-error holds rather than
    // the chain's, and every progress text offers the abort.
    bool setUpCable = true;
    std::optional<bool> continueOnError;
    bool abortHintAlways = false;
    std::function<void()> aborted; // told of a user's abort
};

// The TAP states around an IEEE 1532 run: from the project's TAP options
// when the run initialises the cable, else Run-Test/Idle throughout.
RunStates IscRunStates(bool initCable, const XcfProjectOption* options);

// The operation that assembles a turbo chain.
enum class TurboCaller { kDownload, kEnable, kDisable };
// The line a failure of the assembly ends the caller with.
const char* TurboFailureLine(TurboCaller caller);

// One device of a turbo chain as its caller chose it.
struct TurboDevice {
    TurboCaller caller = TurboCaller::kDownload;
    int chainIndex = 0;
    int index = 0; // in its chain
    bool dynamic = false; // some device of the chain has "Dynamic IO"
    XcfChainDev* device = nullptr;
    DeviceInfo* record = nullptr; // null: the database does not know it
    std::string operation;        // the entry's selected operation
    int operationGroup = 0;
    std::unique_ptr<SvpData> fuseData; // the entry's own copy (null: none)
};

// The operation select of a chain's turbo algorithm mask.
using svfgen::OperationSelect;

// What the turbo download keeps across runs: the turbo project with its
// stream and what it was built from.
struct TurboCache {
    TurboCache();
    ~TurboCache();
    TurboCache(const TurboCache&) = delete;
    TurboCache& operator=(const TurboCache&) = delete;
    std::unique_ptr<SVPTurboProject> project;
    std::string stamp;
    bool streamPlayed = false; // the first chain's stream was played
    // The ZEV chain's packed stream file: what it was built from, and its
    // last-write time right after the build.
    std::string packedStamp;
    long long packedBuildTime = 0;
    bool packedKept = false;
};

// A flash programmer with an FPGA loader stands for its loader's CPLD device.
XcfChainDev* StandingDevice(XcfChainDev* device);
bool HasDynamicIo(XcfChain* chain);
// The device's bypass as the database gives it for its family (the
// instruction; a 1-bit "0", 2 bits for platform-manager parts); a device
// whose family names none keeps its own.
void UseFamilyBypass(DeviceList* list, XcfChainDev* device);

// One page of the "Boundary Scan Register" sheet: a captured device.
struct CapturePage {
    std::string title; // "Device%d: %s"
    XcfChainDev* device = nullptr;
    int pins = 0; // of its package
    std::string bsdlFile;
    int preloadLength = 0;
    std::vector<unsigned char> bits; // preloadLength bits, one a byte
};

// The sheet only a window shows. The project the user changed with the
// captured values, or null when nothing is to be taken.
class CaptureDialogs {
public:
    virtual ~CaptureDialogs() = default;
    virtual std::unique_ptr<XcfProject> BoundaryScanRegister(const std::vector<CapturePage>& pages,
                                                             const XcfProject& project) = 0;
};

// The captured register (hexadecimal digits, the first the most
// significant) as length bits, from its last byte on, least significant
// bit first; a lone last digit stands for the high half of its byte.
std::vector<unsigned char> CapturedBits(const std::string& hex, int length);
// The pin count in front of the first '-' of a package name (0: none).
int PackagePins(const std::string& package);

// The "Board Diagnostics" dialog only a window shows: the project and the
// copy the scanner marked where the chain breaks.
class DiagnosticsDialogs {
public:
    virtual ~DiagnosticsDialogs() = default;
    virtual void BoardDiagnostics(const XcfProject& project, const XcfProject& diagnosis) = 0;
};

// The serial download cable's programmer "devprog": beside the program,
// else the first on PATH; empty when there is none.
std::string FindSerialProgrammer(const std::string& startDir);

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
    // The STAPL player's last word: shown, and kept as what ended the run,
    // when the action failed; else only logged.
    void ReportStaplOutcome(const std::string& text, bool failed);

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
    // afterTke: the road a compilation that found no TKE form falls back to.
    bool PlaySvfDevice(int chainIndex, int deviceIndex, int& result, bool afterTke = false);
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
    // The text of the last step that failed after its operation ran (a
    // read-back not saved, a read-out not shown); empty when none has.
    std::string m_lastStepFailure;
    // Kestrad's texts of the configuration and data-file checks; none
    // gives Tarkon's. Not owned.
    const engine::CheckTexts* m_checkTexts = nullptr;
    // Kestrad's chain scanner rules; none gives Tarkon's. Not owned.
    const dialogs::ScannerFlavour* m_scannerFlavour = nullptr;
    // Kestrad's unit in the serial access mode: QOREN pulses the part's
    // PROGRAMN and its DONE comes back on the TDO line, checked before a
    // programming operation (a warning) and after it (a failure), in place
    // of the cable's PROGRAMN, DONE and INITN pins.
    bool m_serialDoneOnTdo = false;
    // Kestrad's table of re-initialise operations after a failed programming.
    bool m_kestradReinitTable = false;
    // Kestrad has no chain rows to mark: every register and status read-out
    // is written to the Status panel as well (an editor may show it too), and
    // one that cannot be read fails the device.
    bool m_readOutsInStatus = false;
    // A security operation that reaches its run without its security setup
    // ends the device with "\r\nDevice<n> <name>: " and this reason; none:
    // Tarkon's rule (no setup runs the operation, a missing key ends it with
    // the fuse-check text).
    const char* m_securitySetupMissing = nullptr;
    // Whether the check warns of a project older than this version and
    // updates its version (Kestrad's own projects keep theirs).
    bool m_oldVersionWarning = true;
    // Set by a program whose configuration check reaches the cable only
    // once every device, data-file and key step has passed (Kestrad, whose
    // project pins switch the socket's supply): then its own cable comes up
    // here (false: the check fails, told already), then the engine's. None:
    // the engine's cable comes up before the steps, as Tarkon's check does.
    std::function<bool()> m_cableAfterDeviceSteps;
    // Called once every device, data-file and key step of the configuration
    // check has passed and the cable is up, before the check reaches the
    // board (Kestrad's socket supply comes on here, and only here); none:
    // nothing.
    std::function<void()> m_beforeBoardCheck;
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
    void UsercodeCheckWarns(engine::OperationStep& step);
    void ReadProgrammingStatus(engine::OperationStep& step);
    void Reinitialize(engine::OperationStep& step);
    int ReadInitializePattern(XcfChainDev* device, DeviceInfo* record, int jtag, std::string& failure);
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
    // Takes the cable engine's failure of pin writes that did not reach the
    // port, with its message; true once the run has met one.
    bool CableFailed();
    void Refuse(int row, const std::string& text);
    void DriveChainPins(XcfProject* project, XcfChain* chain);
    bool EndOfDevice(int chainIndex, int deviceIndex, int result);
    engine::Flow RouteDevice(int chainIndex, int deviceIndex, int& result, bool& repetitions);
    bool m_svfDevice = false; // the routed device plays its SVF file
    bool m_svfTke = false;    // ... compiled to TKE
    bool RunRoutedDevice(int chainIndex, int deviceIndex, int& result);
    bool AbortRequested();
    // "Process aborted by user.": the run ends here, unsuccessful.
    void ReportAbort();
    // A device that ran under continue-on-error with failed compares.
    void CountIgnoredErrors(int result);
    // The wait window's text in window mode; on a terminal the console's
    // progress line with its label.
    void ShowProgress(const std::string& text, const std::string& label);
    void StopProgress();
    void StatusBarText(const std::string& text);
    void ElapsedTime();
    void RunRepetition(engine::OperationStep& step);
    engine::Flow DeviceRecord(engine::OperationStep& step);
    engine::Flow ComposeAlgorithmFile(engine::OperationStep& step);
    engine::Flow TagFieldCheck(engine::OperationStep& step);
    engine::Flow ConfigurationPinChecks(engine::OperationStep& step);
    // Whether the part's DONE reaches the TDO line: low after a PROGRAMN
    // pulse, else only a warning.
    void DoneOnTdoWiringCheck();
    engine::Flow ProgramnSequence(engine::OperationStep& step);
    engine::Flow RegisterSteps(engine::OperationStep& step);
    engine::Flow EditRegister(engine::OperationStep& step, const engine::RegisterMember& member);
    engine::Flow CommandLineMfgRegister(engine::OperationStep& step, const engine::RegisterMember& member);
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

    // Flash memories behind FPGA loaders
public:
    // Every flash programmer device of the project; its worst result (0 when
    // none was found, kRunWithErrors after a stop by the user).
    int FPGALoaderDownload();
    // Only the flash programmers at that index of their chain.
    int FPGALoaderChainDownload(int deviceIndex);
    // A loader's flash chain: 0 or more, negative on failure.
    int FlashChainDownload(XcfFPGALoader* loader, const engine::HeaderTrailer& frame);
    // Every SPI flash of the database handed to the programmer's loader in
    // turn, download run each time: 0 when one or more answered.
    int DetectFlashByTrial(XcfChainDev* programmer, const std::string& operation,
                           const std::function<int()>& download);

    // "Generate STAPL File..." (command 1252): after the question whether to
    // save a modified project, the dialog over a copy of the project.
    void OnGenerateSTAPLFile();
    // Its menu state (engine::CanGenerateStapl of the open project).
    bool OnUpdateGenerateSTAPLFile() const;
    // A tick of the cable-connection monitor: the cable checked quietly and,
    // once it is gone, every Status cell reset to "N/A" and the monitor
    // disarmed. True when the timer is to stop.
    bool OnTimer();

private:
    enum class LoaderOutcome { kNext, kReturn, kStopped };
    enum class ChainFlashOutcome { kNext, kEnd, kStopped };
    struct LoaderParsers;
    struct LoaderFlash {
        int chainIndex = 0, deviceIndex = 0, row = 0;
        XcfChainDev* device = nullptr;
        XcfFPGALoader* loader = nullptr;
        XcfFlashDevice* flash = nullptr;
        engine::HeaderTrailer frame;
        std::string core, operation, script, bsdlFile, dataFile, readBack;
        int startReset = 0, endReset = 0;
        std::uint64_t size = 0;
        bool endFlashLoop = false;
    };
    struct ChainFlash {
        XcfFlashDevice* flash;
        std::string operation;
        bool start, end;
    };
    int LoaderDownload(int onlyIndex);
    LoaderOutcome LoaderDevice(int chainIndex, int deviceIndex, int& result);
    LoaderOutcome EndLoaderDevice(LoaderOutcome outcome);
    int ReadLoaderBsdl(const LoaderFlash& job, LoaderParsers& parsers);
    LoaderOutcome RunLoaderFlash(LoaderFlash& job, int& result);
    bool PrepareFlashOf(LoaderFlash& job, int index, int& result);
    LoaderOutcome RunFlashOf(LoaderFlash& job, int index, LoaderParsers* parsers, int& result);
    LoaderOutcome RunFlashOnce(LoaderFlash& job, LoaderParsers* parsers, bool verifyId, int& result);
    LoaderOutcome ConversionFailed(LoaderFlash& job, int& result);
    LoaderOutcome EvaluateFlashRun(LoaderFlash& job, LoaderParsers* parsers, bool verifyId, int result);
    bool FlashStopRequested();
    // Tells that the flash offers no such operation, and ends the run on it.
    void NotOffered(XcfFlashDevice& flash, const std::string& operation);
    void MarkProjectModified(bool refresh);
    int TurboFlashChain(XcfFPGALoader& loader, const engine::HeaderTrailer& frame, bool start, bool end);
    int SequentialFlashChain(XcfFPGALoader& loader, const engine::HeaderTrailer& frame, bool start, bool end);
    ChainFlashOutcome RunChainFlash(XcfFPGALoader& loader, ChainFlash& job, const engine::HeaderTrailer& frame,
                                    int& result);
    ChainFlashOutcome RepeatChainFlash(ChainFlash& job, flashprep::ScriptRun& run, int& result);
    bool ShowChainChecksum(XcfFlashDevice& flash, int& result);
    int FlashProgrammerStep(int chainIndex, int deviceIndex);
    static constexpr int kNotHandedOff = 1000;
    int TurboFlashHandOff(int chainIndex, int deviceIndex);
    int TurboFlashStep(XcfProject* project);
    engine::Flow RouteFlashProgrammer(int chainIndex, int deviceIndex, int& result, bool& repetitions);
    int m_flashFailures = 0;
    bool m_flashOneDevice = false;
    bool m_flashStopped = false;
    long long m_flashDeviceStart = 0;
    // The loader's own device that goes through the repetitions in its flash
    // programmer's place (null: the chain's device itself).
    XcfChainDev* m_routedDevice = nullptr;
    dialogs::CableRunState m_cableRun;
    std::string m_commandLineKey;
    std::string m_commandLineProtectKey;

    // Turbo, IEEE 1532 and serial-cable runs
public:
    // The serial download cable: the project handed to "devprog" as many
    // times as the repetitions ask. 1 when every run ended with 0; 0 after
    // an abort, a refused data file, or a run that failed or could not
    // start (run status -11 for those last two and an abort).
    int SerialDownload();
    // The project's IEEE 1532 model into the view's cache, when none is
    // cached (left empty when no device has IEEE 1532 work).
    void BuildIscChain();
    // The chain's operations through the programming unit, as often as the
    // repetitions ask: 1 when all ran (also for a null chain), -11 after an
    // abort, the cable initialisation's or the unit's negative result.
    int IEEE1532DeviceDownload(IscChain* chain, int initCable);
    int RunIscChain(IscChain* chain, int initCable, const engine::IscLoop& loop);
    // An IEEE 1532 device of the sequential path, run through the cached
    // model with this device selected: its Status cell and message; the
    // device's step result.
    int IscDeviceStep(int chainIndex, int deviceIndex);

private:
    bool SerialArguments(std::vector<std::string>& args);
    bool SerialDataFileCheck(XcfChainDev* device, int row);
    void MarkSerialRun(const char* done, int image);
    // The document is modified: its mark, and the run-time data of the
    // chain dropped.
    void MarkProjectModified();

public:
    // The enable-only mode of a chain: every device of the chain enters its
    // programming mode in one turbo run before the device loop, and leaves
    // it in one after. 0 or more on success (0 also when nothing had to be
    // done; an enable with no device to enable switches the chain back to
    // each device's own enable), else a negative code.
    int TurboEnable(XcfProject* copy, int chainIndex, XcfChain* chain);
    int TurboDisable(XcfProject* copy, int chainIndex, XcfChain* chain);
    // The USERCODE of the chain's verify-only and read-and-save KORDEL4
    // devices, checked on their own before the enable; takes the copy.
    void VerifyUsercodeBeforeEnable(XcfProject* copy);
    // After a failed disable: the programmed KORDEL4 devices' USERCODE.
    void VerifyUsercodeAfterDisable(XcfProject* project);
    // After a failed turbo download: each programmed device that asks for
    // it re-initialised (devices of CDR-fixed families verify their ID).
    int ReinitializeDevices(XcfProject* project);

private:
    int AddTurboDevice(SVPTurboChain& turbo, XcfChain* chain, const engine::TurboDevice& entry);
    std::string TurboAlgorithmPath(const XcfChainDev* device, DeviceInfo* record, int chainIndex, int index) const;
    DeviceInfo* TurboRecord(XcfChainDev* device);
    int AssembleFrame(SVPTurboProject& project, int chainIndex, XcfChain* chain, engine::TurboCaller caller);
    int DisableOperation(XcfChain* chain, engine::TurboDevice& entry);
    int DeviceFuseData(XcfChain* chain, int chainIndex, int deviceIndex, XcfChainDev* device, DeviceInfo* record,
                       const std::string& operation);
    int RunFrame(SVPTurboProject& project, bool enable);
    int RunDeviceOperation(int chainIndex, int deviceIndex, XcfChainDev* device, DeviceInfo* record,
                           const std::string& operation, bool fuseData, bool fresh = false, bool* ran = nullptr);
    void WrapTurboTap();
    bool GroupedEnable(XcfProject* project, int chainIndex);
    // Turbo path
public:
    // The turbo path of the executor: the streams of the project, then the
    // operations outside them; false when it hands the run to the
    // sequential path.
    bool ExecuteTurbo();
    // The process type the run takes: the project's, or the command line's.
    std::string RunMode() const;
    // False when a device's operation is not in its turbo algorithm's list:
    // each such device is named and marked, before the chain is touched.
    bool TurboOperationsListed(XcfProject* project);
    // The same for the enable and disable frames of a sequential run whose
    // chains are enabled together.
    bool FrameOperationsListed(XcfProject* project);
    // One device's check: false (after its line and mark) when its turbo
    // algorithm does not list the operation; shown names the operation.
    bool TurboOperationListed(XcfChain* chain, int chainIndex, int index, XcfChainDev* device,
                              const std::string& operation, int group, const std::string& shown);
    // Every JTAG chain of the project in one stream each, built once and
    // kept while the chain and its data files stay as they were: 0, or a
    // negative code (-11 when a play failed).
    int TurboDownload(XcfProject* project);
    // The operations outside the streams, device by device: 1, or -11 when
    // a device failed; 0 after an abort.
    int ExecuteNonTurboOperations(XcfProject* project);
    // Dropped when the project changes; kept across runs otherwise.
    void DropTurboCache();
    const engine::TurboCache& Turbo() const { return m_turbo; }

private:
    engine::TurboCache m_turbo;
    bool TurboPrePass(XcfProject* project);
    int ProgrammedPinsAfterPass();
    void TakeAllAlgorithmFiles(XcfProject* copy);
    void PassResults(XcfProject* copy, bool firstPass);
    // kFallBack: the sequential path runs instead; kEndedRun: the turbo
    // failure ended the run.
    enum class FirstPass { kDone, kFallBack, kEndedRun };
    FirstPass RunFirstPass(XcfProject& copy, long long start);
    int LeftoverPass(XcfProject* project);
    int TurboIscStep(XcfProject* project);
    bool TurboFailure(XcfProject* copy, int result, long long start);
    int TurboDownloadChain(XcfProject* project, int chainIndex, XcfChain* chain);
    bool ClassifyTurboChain(XcfChain* chain, int& mask, bool& pelmor);
    std::string TurboStamp(XcfChain* chain) const;
    int BuildTurboProject(int chainIndex, XcfChain* chain, int select);
    std::string KelmixOperation(XcfChainDev* device) const;
    int TurboDataStep(engine::TurboDevice& entry);
    int BuildTurboStream(XcfProject* project, XcfChain* chain);
    void StreamPins(SvpPort& port, XcfProject* project, XcfChain* chain, bool progPulse);
    int PlayTurboStream();
    // The packed stream of a ZEV chain: built from the chain's JEDEC files,
    // kept while nothing it was built from changed, played in the older
    // protocol.
    int TurboDownloadZevChain(XcfProject* project, XcfChain* chain);
    int ClassifyZevChain(XcfChain* chain);
    int BuildPackedStream(XcfChain* chain, std::vector<std::string>& copies);
    int PlayPackedStream(XcfProject* project, bool built);
    void DropPackedStream();
    // A data file changed since it was added: checked again and, when it
    // passes, its new time kept; the check's result.
    int RecheckChangedDataFile(XcfChainDev* device);

public:
    // The repetitions of a "JTAG-SVF" device whose file is compiled to TKE
    // and played by the TKE player (the SVF player when the chain has no
    // TKE form); false when the user aborted.
    bool PlaySvfAsTke(int chainIndex, int deviceIndex, int& result);

private:
    int CompileSvfDevice(int chainIndex, int deviceIndex, const std::string& tkePath);
    void MarkSvfTkeFailure(int row, const char* text);

public:
    // The boundary registers of the devices whose first I/O state is
    // "Capture", read onto the devices of the copy (and logged); in window
    // mode the sheet shows them. The last step's result.
    int CaptureBoundaryScan(XcfProject* project);
    // Borrowed; null: no sheet is shown.
    void SetCaptureDialogs(engine::CaptureDialogs* dialogs) { m_captureDialogs = dialogs; }

private:
    engine::CaptureDialogs* m_captureDialogs = nullptr;
    int CaptureDevice(XcfProject* project, int chainIndex, int deviceIndex, XcfChainDev* device, DeviceInfo* record);
    void AdoptCapturedProject(std::unique_ptr<XcfProject> changed);

public:
    // "Board Diagnostics": each chain verified by its IDs on the board, a
    // chain that does not verify walked for where it breaks; the result in
    // the dialog (window mode; the console logs only).
    void OnBoardDiagnostics();
    // Borrowed; null: no dialog is shown.
    void SetDiagnosticsDialogs(engine::DiagnosticsDialogs* dialogs) { m_diagnosticsDialogs = dialogs; }

private:
    engine::DiagnosticsDialogs* m_diagnosticsDialogs = nullptr;
    bool RefuseDiagnostics(const std::string& mode);
    std::unique_ptr<XcfProject> DiagnoseChain(XcfProject* project, int chainIndex);
    void GroupedDisable(XcfProject* project, int chainIndex);
    void TakeAlgorithmFiles(XcfProject* from, int chainIndex);
};
