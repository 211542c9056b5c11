#include "programs/tarkon/shell/startup/TarkonApp.h"

#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>

#include "cable/CableLink.h"
#include "cable/StopAwareWaits.h"
#include "platform/system/LogFile.h"
#include "platform/system/OwnPath.h"
#include "platform/system/StopSignals.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/output/Console.h"
#include "programs/tarkon/shell/output/ConsoleProgress.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/LogFile.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/output/SystemInfo.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/startup/CommandLine.h"
#include "programs/tarkon/shell/startup/CableWait.h"
#include "programs/tarkon/shell/startup/CommandLineRun.h"
#include "programs/tarkon/shell/startup/ProgrammingJob.h"
#include "programs/tarkon/shell/startup/StartupWindows.h"
#include "programs/tarkon/shell/support/AppOptions.h"
#include "programs/tarkon/shell/support/FileLocations.h"

namespace tarkon {
namespace {

constexpr int kLaunchCounterLimit = 10000;
constexpr unsigned kDefaultMutexDelay = 1000000;

constexpr const char* kWindowModeText =
    "This build of tarkon has no windows. Run it with a chain file on the command line "
    "(tarkon -help shows how).\n";

std::string LaunchStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%m/%d/%y %H:%M:%S  ", &local);
    return std::string(stamp) + " Version:   " + kProgramVersion;
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

} // namespace

std::string MissingSupportFileText(const std::string& name)
{
    return "File: " + name + " cannot be opened or cannot be found in the same directory as tarkon." +
           "\r\n This file is necessary to run tarkon.\r\n";
}

CTarkonApp::CTarkonApp(ShellContext& context) : m_context(context) {}

int CTarkonApp::Fatal(const std::string& text, int code)
{
    // Before the main frame gives the context its windows, window mode's
    // boxes are start-up's own.
    if (m_displayOpen && !m_context.ui && !m_context.g_bCommandLineMode)
        m_windows->ShowStartupBox(text);
    else
        DisplayMessageBox(m_context, text);
    DisplayConsoleMessage(m_context, text);
    NoteRunEnding(m_context, text);
    return code;
}

// The program's folder is the folder of the program file, as it stands.
int CTarkonApp::FixProgramDirectory()
{
    const std::string path = m_programPath.empty() ? platform::OwnExecutablePath() : m_programPath;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        std::error_code ec;
        m_context.g_strStartDir = std::filesystem::current_path(ec).string();
    } else {
        m_context.g_strStartDir = slash == 0 ? std::string() : path.substr(0, slash);
    }
    return 0;
}

// A uniquely named probe, so that runs sharing the folder never meet.
bool CTarkonApp::WorkingDirectoryWritable() const
{
    return DirectoryTakesAFile(m_context.g_strWorkingDir);
}

// The history of launches, written in one step: the settings file is
// replaced once a run, and parallel runs each count.
void CTarkonApp::KeepLaunchHistory()
{
    const std::string stamp = LaunchStamp();
    UpdateSettings(m_context, [&](const SettingsRead& read) {
        SettingsUpdate u;
        const bool first = read("History", "First Time Launch").empty();
        if (first)
            u.settings.push_back({"History", "First Time Launch", stamp});
        // A computer that names no maker has no "PC Brand": recorded again.
        if (first || read("History", "PC Brand").empty()) {
            const std::vector<platform::Settings::Value> info = SystemInfoValues(ContextSystemSources(m_context));
            u.settings.insert(u.settings.end(), info.begin(), info.end());
        }
        u.settings.push_back({"History", "Last Time Launch", stamp});
        u.counters = CountedSettings(read, "History", {"Launch Counter", "Reset Launch Counter"}, [](Counters& c) {
            if (c["Launch Counter"] >= kLaunchCounterLimit) {
                ++c["Reset Launch Counter"];
                c["Launch Counter"] = 0;
            }
            ++c["Launch Counter"];
        });
        return u;
    });
}

void CTarkonApp::ReadWindowSettings()
{
    g_astrColumnTitles.clear();
    const std::string count = ReadSetting(m_context, "Column", "Number Column");
    if (count.empty()) {
        g_astrColumnTitles = {"Device List", "FileName/IR-Length", "Operation", "Status"};
    } else {
        const int n = std::atoi(count.c_str());
        for (int i = 0; i < n; ++i) {
            std::string title = ReadSetting(m_context, "Column", "Column" + std::to_string(i));
            if (title == "JEDEC Checksum")
                title = "Checksum/CRC";
            else if (title == "JEDEC UES/USERCODE")
                title = "UES/USERCODE";
            if (!title.empty())
                g_astrColumnTitles.push_back(title);
        }
    }

    m_nAutoScanMode = ReadAutoScanMode(m_context);
    g_nUESDisplayMode = ReadUesDisplayMode(m_context);
}

int CTarkonApp::PrepareLogFile()
{
    const std::string write = ReadSetting(m_context, "Log File Options", "Write");
    m_context.g_bWriteLogFile = write.empty() || write == "TRUE";
    if (!m_context.g_bWriteLogFile) {
        m_context.g_strLogFileName.clear();
        m_context.g_bClearLogAtStart = true;
        return 0;
    }
    if (m_context.g_strLogFileName.empty()) {
        const std::string name = ReadSetting(m_context, "Log File Options", "Name");
        m_context.g_strLogFileName = name.empty() ? DefaultLogFile(m_context, m_context.g_strWorkingDir) : name;
    }
    // Before the probe makes it: a log that is the chain, an output or the
    // program's settings.
    const std::string log = m_context.g_strLogFileName;
    if (const std::string clash = LogClashText(m_context, log, {m_settings.g_strCmdInputFile},
                                               {m_settings.g_strCmdOutputFile, m_settings.g_strCmdSlimDataFile},
                                               SettingsFiles(m_context));
        !clash.empty())
        return RefuseLog(clash, kExitFileMissing);
    // The chain's own files are known only later: a log refused then leaves
    // no file that was not there.
    if (const std::string problem = platform::LogFileProblem(log, true); !problem.empty())
        return RefuseLog("Cannot Write The Log file to the selected directory. Select another one.\r\n" + log +
                             problem + ".\r\n",
                         kExitFileInvalid);
    const std::string clear = ReadSetting(m_context, "Log File Options", "Clear");
    m_context.g_bClearLogAtStart = clear.empty() || clear == "TRUE";
    return 0;
}

// The files the chain's devices read, and the pair that a TKE build of a
// chain with a pass-through SVF device writes, are known once the chain is
// read, which takes the database: refused before the log is emptied or
// written.
int CTarkonApp::RefuseLogOverInputs()
{
    if (!m_context.g_bWriteLogFile || m_settings.g_strCmdInputFile.empty())
        return 0;
    const std::string clash = LogClashText(m_context, m_context.g_strLogFileName,
                                           RunInputFiles(m_context, m_settings.g_strCmdInputFile),
                                           RunOutputFiles(m_context, m_settings));
    return clash.empty() ? 0 : RefuseLog(clash, kExitFileMissing);
}

// The refusal's words go nowhere near the log refused.
int CTarkonApp::RefuseLog(const std::string& text, int code)
{
    m_context.log.Close();
    m_context.g_strLogFileName.clear();
    return Fatal(text, code);
}

int CTarkonApp::CheckSupportFiles()
{
    static const char* const kFiles[] = {"QorXCF.dtd",    "QorXDF.dtd",    "SVF_Plus.dtd",
                                         "DIV_Avid_Iviz.dtd", "ErrorList.txt", "PackagePinMap.dat"};
    for (const char* file : kFiles) {
        if (Exists(m_context.g_strStartDir + "/" + file))
            continue;
        const bool chainDtd = std::string(file) == "QorXCF.dtd";
        return Fatal(MissingSupportFileText(file), chainDtd ? kExitFileInvalid : kExitFileMissing);
    }
    if (!Exists(m_context.g_strDatabaseDir + "/Tarkon_All.xdf") && !Exists(m_context.g_strDatabaseDir + "/Tarkon.xdf"))
        return Fatal(MissingSupportFileText("Tarkon.xdf"), kExitFileMissing);
    return 0;
}

void CTarkonApp::SetCableLockWait()
{
    std::uint32_t mutex = 1;
    if (!ReadMutexSwitch(m_context, mutex))
        return;
    if (mutex != 0) {
        const std::string delay = ReadSetting(m_context, "Mutex Setting", "Max Delay Time");
        fnSetMaxMutexDelay(delay.empty() ? kDefaultMutexDelay : static_cast<unsigned>(std::strtoul(delay.c_str(), nullptr, 10)));
        m_bMutexWait = 1;
    } else {
        fnSetMaxMutexDelay(0);
        m_bMutexWait = 0;
    }
}

// The window steps of start-up: the same checks as a command-line run, the
// main frame before the database loads, then the -w job in its chain window
// or the message loop.
int CTarkonApp::RunWindowMode()
{
    ReadWindowSettings();
    int rc = 0;
    // A log that cannot be written or a missing chain DTD opens Files
    // Locations until they are right or the user cancels.
    while ((rc = PrepareLogFile()) < 0 || (rc = CheckSupportFiles()) < 0) {
        if (rc != kExitFileInvalid || !m_windows->RunFileLocations(m_context))
            return rc;
    }
    if ((rc = m_windows->CreateMainFrame(m_context)) < 0)
        return rc;
    SetCableLockWait();
    const CableWaitMessage waitMessage(m_context);
    // A window's stop (Abort, Esc, closing mid-run) cuts the players' long
    // waits short as Ctrl-C does on the command line.
    const cablelink::WatchedStop watchedStop(m_context.g_bUserAbort);
    g_bMonitorConnection = ReadMonitorConnection(m_context);
    if ((rc = LoadStartupDeviceDatabase(m_context)) < 0)
        return rc == kExitFileMissing ? rc : kExitFileInvalid;
    if ((rc = RefuseLogOverInputs()) < 0)
        return rc;
    m_windows->ShowMainFrame();
    StartLogFile(m_context);
    RegisterHostCallbacks(m_context);
    int code = 0;
    const bool job = m_context.g_bCmdChainFileInput || m_context.g_bCmdLegacyChainInput;
    // Programming runs in the chain window's own view, which shows it.
    WindowDownloadJob download;
    download.processType = m_settings.g_nCmdProcessType;
    download.encryptionKey = m_settings.g_strCmdEncryptionKey;
    download.protectKey = m_settings.g_strCmdProtectKey;
    download.mfgValue = m_settings.g_strCmdMfgValue;
    download.usbPortGiven = m_settings.g_bCmdUsbPortGiven;
    if (job && IsProgrammingJob(m_context, m_settings) &&
        m_windows->RunDownloadInChainWindow(m_settings.g_strChainFile, download))
        code = ProgrammingJobCode(download.openRequest, download.runStatus);
    else if (job)
        code = m_windows->RunInChainWindow(m_settings.g_strCmdInputFile,
                                           [this] { return RunCommandLineJob(m_context, m_settings); });
    else
        code = m_windows->Run();
    ReleaseHostCallbacks(m_context);
    return code < 0 ? code : kExitSuccess;
}

int CTarkonApp::InitInstance(const std::vector<std::string>& args)
{
    // Ctrl-C and SIGTERM stop a command-line run from its first moment on: one
    // that comes during start-up stops the job at its first stopping point.
    std::optional<platform::StopSignals> stopSignals(std::in_place, &m_context.g_bUserAbort);
    utsname system{};
    if (uname(&system) != 0)
        return Fatal("Unable to detect Window Operating System. Cannot continue.\r\n", kExitSystem);
    FixProgramDirectory();
    // Without windows, start-up's errors before the command line is read
    // still reach the console.
    if (!m_context.ui)
        m_context.g_bCommandLineMode = true;
    OpenSettingsStore(m_context);
    static constexpr const char* kWorkingDirText =
        "Cannot Write to the selected Working directory. Select another one.\r\n";
    const bool workingDirWritable = WorkingDirectoryWritable();
    // A plain start with windows lets the user choose another folder in
    // Files Locations; a command line ends here.
    const bool plainWindowStart = m_windows && args.size() <= 1;
    if (!workingDirWritable && !plainWindowStart)
        return Fatal(kWorkingDirText, kExitFileInvalid);
    int rc = 0;
    KeepLaunchHistory();

    const ParseOutcome parsed = ParseCommandLine(m_context, m_settings, args);
    if (parsed.endProcess) {
        // A -w command line that cannot run shows the usage in a box.
        if (parsed.exitCode < 0 && !m_context.g_bCommandLineMode && m_windows) {
            if (m_windows->OpenDisplay())
                m_windows->ShowStartupBox(UsageText());
            else
                WriteConsoleText(stderr, kNoDisplayText);
        }
        return parsed.exitCode;
    }
    if (!m_context.g_bCommandLineMode) {
        // The windows stop their own runs.
        stopSignals.reset();
        if (platform::StopSignalReceived() != 0) {
            NoteRunEnding(m_context, "Process aborted by user.");
            return kExitVerifyFailed;
        }
        if (!m_windows) {
            WriteConsoleText(stderr, kWindowModeText);
            return kExitSyntax;
        }
        if (!m_windows->OpenDisplay()) {
            if (!workingDirWritable)
                return Fatal(kWorkingDirText, kExitFileInvalid);
            WriteConsoleText(stderr, kNoDisplayText);
            return kExitSyntax;
        }
        m_displayOpen = true;
        // Save goes on in the folder chosen, without a second test.
        if (!workingDirWritable) {
            Fatal(kWorkingDirText, kExitFileInvalid);
            if (!m_windows->RunFileLocations(m_context))
                return kExitFileInvalid;
        }
        return RunWindowMode();
    }

    ReadWindowSettings();
    if ((rc = PrepareLogFile()) < 0 || (rc = CheckSupportFiles()) < 0)
        return rc;
    SetCableLockWait();
    // A held cable is waited for visibly.
    const CableWaitMessage waitMessage(m_context);
    g_bMonitorConnection = ReadMonitorConnection(m_context);
    if ((rc = LoadStartupDeviceDatabase(m_context)) < 0)
        return rc == kExitFileMissing ? rc : kExitFileInvalid;
    if ((rc = RefuseLogOverInputs()) < 0)
        return rc;
    StartLogFile(m_context);

    RegisterHostCallbacks(m_context);
    ConsoleProgress progress(m_context.errorOut ? fileno(m_context.errorOut) : -1);
    m_context.progress = &progress;
    const int code = RunCommandLineJob(m_context, m_settings);
    m_context.progress = nullptr;
    if (ReleaseConsole(m_context) && code >= 0) {
        DisplayMessage(m_context, "\r\nProcess aborted by user.\r\n");
        NoteRunEnding(m_context, "Process aborted by user.");
        return kExitVerifyFailed;
    }
    return code < 0 ? code : kExitSuccess;
}

} // namespace tarkon
