#pragma once

#include <memory>
#include <optional>
#include <string>

#include "programs/tarkon/dialogs/CableInit.h"

class SvpData;
class SecurityOption;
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

    // The key a locked device asks for by its check's code (-91 to -94);
    // 0 or more: go on with the device.
    int PrepareSecurityKeys(XcfChainDev* device, int code);
    // The security key into the fuse data before an operation that uses it;
    // 0 to go on, engine::kEndDevice after its message.
    int SecurityKeyStep(XcfChainDev* device, const std::string& operation);
    // One operation of an algorithm file on the cable; negative on failure.
    int ExecuteSVP(std::string algorithmFile, std::string operationName, int jtagChain, int stateMode);
    // Borrowed; null: the engine's own.
    void SetAlgorithmSessions(engine::AlgorithmSessions* sessions) { m_sessions = sessions; }

    // The Status cell and closing message of a repetition.
    void DeviceResult(int chainIndex, int deviceIndex, int stepResult, const std::string& operation);

    engine::RunState& Run() { return m_run; }
    const engine::RunState& Run() const { return m_run; }

    // The current device's fuse data (null: none); the only data channel
    // from the device steps to the algorithm.
    SvpData* FuseData() const { return m_pFuseData.get(); }
    // The set read from device's data file (device null: of no device).
    void SetFuseData(std::unique_ptr<SvpData> data, const XcfChainDev* device);

private:
    engine::KeyDialogs& Dialogs();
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

    tarkon::ShellContext& m_context;
    chainview::CMyListView& m_view;
    engine::KeyDialogs* m_dialogs;
    engine::ConsoleKeyDialogs m_console;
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
