#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devicedb/DeviceList.h"
#include "programs/tarkon/shell/data/Stopwatch.h"
#include "programs/tarkon/shell/output/LogFile.h"
#include "programs/tarkon/shell/output/SystemInfo.h"
#include "platform/system/IniFile.h"

namespace tarkon {

class ShellUi;
class ConsoleProgress;

// The program version, in the launch history, the log header and the
// headers of generated files.
inline constexpr const char* kProgramVersion = "18.0.2";

// A -w job that programs a chain file. The chain window that start-up opens
// for it takes it: the window opens the file and runs its Download with the
// command line's engine settings, fills in the results, then calls finished
// on the GUI thread.
struct WindowDownloadJob {
    int processType = 0; // 1 turbo, 2 sequential; 0: the project's mode
    std::string encryptionKey;
    std::string protectKey;
    std::string mfgValue;
    bool usbPortGiven = false;
    int openRequest = 0; // the open request as the window left it (negative: failed)
    int runStatus = 0;   // the engine's run status
    std::function<void()> finished;
};

struct HeldTexts; // output/MessageSinks.h

// The shell's state that the program's parts share: the run mode, the
// directories, the settings store, the log, the device database, the abort
// flags and the seam to the windows. One per program run; tests build
// their own. Directory texts end without a "/".
struct ShellContext {
    ShellContext();
    ShellContext(const ShellContext&) = delete;
    ShellContext& operator=(const ShellContext&) = delete;
    ~ShellContext();

    // Another program's log leaf ("Kestrad.log" for a variant of the
    // shell): the log is taken up anew, so that its writer may write that
    // program's own logs and not Tarkon's. A log that was open stays open
    // under its name.
    void SetLogFileLeaf(std::string leaf);

    // Run mode.
    bool g_bCommandLineMode = false;
    bool g_bConsoleOutput = false;      // message mode (-o)
    bool g_bCmdChainFileInput = false;  // a command-line run of a chain file
    bool g_bCmdLegacyChainInput = false;// ... or of a legacy chain file
    // Scan Chain (4) or Scan Mixed Chain (5) while the main window opens the
    // chain window that scans; 0 otherwise.
    int g_nChainScanPending = 0;
    // The -w programming job while the main window opens the chain window
    // that runs it; that window takes it and leaves null.
    WindowDownloadJob* g_pWindowDownloadJob = nullptr;

    // Directories and files.
    std::string g_strStartDir;    // the program's folder
    std::string g_strDatabaseDir; // the device database folder
    std::string g_strWorkingDir;  // settings file, log, custom devices
    std::string g_strLogFileName; // empty: no log file
    std::string g_strHistoryLogFileName;
    bool g_bWriteLogFile = true;
    bool g_bClearLogAtStart = true;

    // Settings store.
    std::string profilePath;  // the profile: $XDG_CONFIG_HOME/tarkon/Tarkon.ini
    std::string registryPath; // the registry key's values: Registry.ini beside it
    bool g_bProfileWritable = true;
    CIniFile g_IniFile;          // "Tarkon.ini" of the working directory
    std::string g_strIniFileName;// set only when the profile is not writable
    // The program's own names of the fallback settings file and of the
    // custom devices (empty: none are read).
    std::string iniFileLeaf = "Tarkon.ini";
    // The program's own log in its working directory, unless the settings
    // name another: no program clears the log of another. Changed through
    // SetLogFileLeaf, as it names the log's program.
    std::string logFileLeaf = "Tarkon.log";
    std::string customDeviceLeaf = "Custom.xdf";

    // The device database in force, and the database dialog's cached copy
    // of the custom devices.
    std::unique_ptr<DeviceList> g_pDeviceList;
    std::unique_ptr<DeviceList> g_pCustomDeviceList;
    // The custom devices a database dialog took out of its list in this run
    // that the custom device file may still hold: a dialog that never reads
    // the file asks at its next OK whether they go from it too.
    struct RemovedCustomDevice {
        std::string family, comm, codeName;
        std::uint32_t id = 0;
    };
    std::vector<RemovedCustomDevice> g_removedCustomDevices;

    // Progress and abort, written by one side and read by the other.
    std::atomic<bool> g_bUserAbort{false};
    std::atomic<bool> g_bStopRequested{false};
    std::atomic<int> g_nProgressAddress{0};
    std::atomic<int> g_nProgressRange{0};
    // The vector script library's stop flag, once it is linked; the shell
    // only ever sets it.
    std::atomic<bool>* g_pbVecScriptStop = nullptr;

    // The windows (borrowed; null: none) and the console.
    ShellUi* ui = nullptr;
    std::FILE* consoleOut = stdout;
    int consoleIn = STDIN_FILENO;
    // Errors of a command-line run without message mode (an exit code alone
    // tells a user nothing).
    std::FILE* errorOut = stderr;
    // The progress line of a command-line run on a terminal (borrowed;
    // null: none); console texts erase it first.
    ConsoleProgress* progress = nullptr;
    // The last text each of the two streams took without message mode: a
    // text handed to both shows once where they are one file.
    std::string lastErrorText;
    std::string lastConsoleText;
    // The message that ended a failed run, which its closing line on the
    // error stream names (empty: the exit code's own words).
    std::string runEnding;
    // The closing success lines and boxes of a build whose output waits to
    // be put in place (tarkon::HeldSuccess); null: they show at once.
    HeldTexts* heldSuccess = nullptr;
    // What caused it, where the ending's words do not say (a line after
    // the closing line; empty: nothing more to say).
    std::string runCause;

    // Where the computer is described from; tests put fixed sources here.
    std::function<SystemSources()> readSystemSources;

    CLogFile log;
    CTimerRegistry g_TimerRegistry;
};

} // namespace tarkon
