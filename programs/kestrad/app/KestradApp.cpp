#include "programs/kestrad/app/KestradApp.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "base/Blanks.h"
#include "base/FileDoor.h"
#include "cable/CableLink.h"
#include "platform/system/LogFile.h"
#include "platform/system/OwnPath.h"
#include "platform/system/Settings.h"
#include "platform/system/StopSignals.h"
#include "programs/kestrad/app/KestradSinks.h"
#include "programs/kestrad/app/KestradWindows.h"
#include "programs/kestrad/engine/CDeviceSetupPanel.h"
#include "programs/kestrad/engine/KestradUi.h"
#include "programs/kestrad/engine/ProjectFiles.h"
#include "programs/kestrad/panels/CHardwarePanel.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/chainview/ChainFiles.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/LogFile.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/startup/CommandLine.h"
#include "programs/tarkon/shell/startup/CommandLineRun.h"
#include "programs/tarkon/shell/startup/CommandLineSettings.h"
#include "programs/tarkon/shell/support/FileLocations.h"

namespace kestrad {
namespace {

constexpr unsigned kDefaultMutexDelay = 1000000;
constexpr int kExitNotApplied = -20;

constexpr const char* kWindowModeText =
    "This build of kestrad has no windows. Run it with a project on the command line "
    "(kestrad -help shows how).\n";

bool Exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

std::string MissingFileText(const std::string& name)
{
    return "File: " + name + " cannot be opened or cannot be found in the same directory as kestrad." +
           "\r\n This file is necessary to run kestrad.";
}

} // namespace

CKestradApp::CKestradApp(tarkon::ShellContext& context) : m_context(context)
{
    // Kestrad keeps its own profile beside Tarkon's and its own fallback
    // file; it reads no custom-device file at start.
    m_context.profilePath = platform::Settings::UserFile("Kestrad.ini");
    m_context.iniFileLeaf = "Kestrad.ini";
    m_context.SetLogFileLeaf("Kestrad.log");
    m_context.customDeviceLeaf.clear();
}

CKestradApp::~CKestradApp()
{
    m_deviceSetup.reset();
    m_hardware.reset();
    tarkon::ReleaseHostCallbacks(m_context);
    if (m_context.ui == m_shellUi.get())
        m_context.ui = nullptr;
}

int CKestradApp::Fatal(const std::string& text, int code)
{
    DisplayMessageBox(m_context, text + "\r\n");
    return code;
}

void CKestradApp::FixProgramDirectory()
{
    const std::string path = m_programPath.empty() ? platform::OwnExecutablePath() : m_programPath;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        std::error_code ec;
        m_context.g_strStartDir = std::filesystem::current_path(ec).string();
    } else {
        m_context.g_strStartDir = slash == 0 ? std::string() : path.substr(0, slash);
    }
}

// A uniquely named probe, so that runs sharing the folder never meet.
int CKestradApp::TestWorkingDirectory()
{
    std::string probe = m_context.g_strWorkingDir + "/Tarkon.txt.XXXXXX";
    const int fd = mkstemp(probe.data());
    if (fd >= 0) {
        close(fd);
        bkit::RemoveFile(probe, {});
        return 0;
    }
    return Fatal("Cannot Write to the selected Working directory. Select another one.", tarkon::kExitFileInvalid);
}

int CKestradApp::PrepareLogFile()
{
    const std::string write = tarkon::ReadSetting(m_context, "Log File Options", "Write");
    m_context.g_bWriteLogFile = write.empty() || write == "TRUE";
    if (!m_context.g_bWriteLogFile) {
        m_context.g_strLogFileName.clear();
        m_context.g_bClearLogAtStart = true;
        return 0;
    }
    if (m_context.g_strLogFileName.empty()) {
        // Kestrad's working directory is never the program's folder: without
        // one of the user's it is their state folder.
        const std::string name = tarkon::ReadSetting(m_context, "Log File Options", "Name");
        m_context.g_strLogFileName = name.empty() ? tarkon::DefaultLogFile(m_context, m_context.g_strWorkingDir) : name;
    }
    const std::string log = m_context.g_strLogFileName;
    if (const std::string clash =
            tarkon::LogClashText(m_context, log, {m_line.inputFile}, {}, tarkon::SettingsFiles(m_context));
        !clash.empty())
        return RefuseLog(clash, tarkon::kExitFileMissing);
    if (const std::string refused = LogRefusal(); !refused.empty())
        return RefuseLog(refused, tarkon::kExitFileMissing);
    // The project's own files are known only later: a log refused then
    // leaves no file that was not there.
    if (const std::string problem = platform::LogFileProblem(log, true); !problem.empty())
        return RefuseLog("Cannot write Log file to the selected directory. Select another one.\r\n" + log + problem +
                             ".",
                         tarkon::kExitFileInvalid);
    const std::string clear = tarkon::ReadSetting(m_context, "Log File Options", "Clear");
    m_context.g_bClearLogAtStart = clear.empty() || clear == "TRUE";
    return 0;
}

// Every file in use that is not Kestrad's own log (the suite's settings,
// another program's log, the run's files) is no log of Kestrad's.
std::string CKestradApp::LogRefusal() const
{
    const std::string refused =
        bkit::FilesInUse::Check(m_context.g_strLogFileName, bkit::WritePermit::Log(kLogProgram));
    return refused.empty() ? refused : "Error:  " + refused + "\n";
}

// The run's project, the files it reads and the read-backs it writes are in
// use from before the log is opened: a read-back into a file in use is
// refused here, before the cable.
int CKestradApp::EnterRunFiles()
{
    m_runFiles.push_back(bkit::FilesInUse::Enter(m_line.inputFile, "chain"));
    if (IsLegacyChainPath(m_line.inputFile))
        return 0;
    chainview::XcfFileRead read = chainview::ReadXcfFile(m_context, m_line.inputFile);
    if (!read.project)
        return 0; // the panel says why when it opens it
    tarkon::ResolveChainDataFiles(*read.project, m_line.inputFile);
    const std::vector<ProjectFile> files = ProjectFiles(*read.project);
    // Every file the run reads is in use before a read-back is checked, so
    // that one named after the read-back meets it too.
    for (const ProjectFile& f : files)
        if (!f.output)
            m_runFiles.push_back(bkit::FilesInUse::Enter(f.path, f.role));
    for (const ProjectFile& f : files) {
        if (!f.output)
            continue;
        bkit::FileUse use = bkit::FilesInUse::Enter(f.path, f.role);
        const std::string refused = bkit::FilesInUse::Check(f.path, bkit::WritePermit::Replacing(use));
        m_runOutputs.push_back(std::move(use));
        if (!refused.empty()) {
            const std::string text = "Error:  " + refused + "\n";
            tarkon::NoteRunEnding(m_context, text);
            return Fatal(text, tarkon::kExitOutputFile);
        }
    }
    return 0;
}

// The refusal's words go nowhere near the log refused, and they are the
// run's last word: a log that is another file is no missing file.
int CKestradApp::RefuseLog(const std::string& text, int code)
{
    m_context.log.Close();
    m_context.g_strLogFileName.clear();
    tarkon::NoteRunEnding(m_context, text);
    return Fatal(text, code);
}

int CKestradApp::CheckSupportFiles()
{
    if (!Exists(m_context.g_strDatabaseDir + "/Tarkon_All.xdf") && !Exists(m_context.g_strDatabaseDir + "/Tarkon.xdf"))
        return Fatal("The device list file cannot be opened or cannot be found in the database directory of "
                     "kestrad.\r\n This file is necessary to run kestrad.",
                     tarkon::kExitFileMissing);
    static const char* const kFiles[] = {"QorXCF.dtd",        "QorXDF.dtd",    "SVF_Plus.dtd",
                                         "DIV_Avid_Iviz.dtd", "ErrorList.txt", "PackagePinMap.dat"};
    for (const char* file : kFiles)
        if (!Exists(m_context.g_strStartDir + "/" + file))
            return Fatal(MissingFileText(file), tarkon::kExitFileMissing);
    return 0;
}

void CKestradApp::SetCableLockWait()
{
    std::uint32_t mutex = 1;
    if (!tarkon::ReadMutexSwitch(m_context, mutex))
        return;
    if (mutex == 0) {
        fnSetMaxMutexDelay(0);
        return;
    }
    const std::string delay = tarkon::ReadSetting(m_context, "Mutex Setting", "Max Delay Time");
    fnSetMaxMutexDelay(delay.empty() ? kDefaultMutexDelay
                                     : static_cast<unsigned>(std::strtoul(delay.c_str(), nullptr, 10)));
}

void CKestradApp::StoreCableSettings()
{
    if (m_line.cable.empty())
        return;
    dialogs::WritePortCableSetting(m_context, dialogs::kKeyCable, std::string(bkit::TrimSpace(m_line.cable)));
    if (!m_line.port.empty())
        dialogs::WritePortCableSetting(m_context, dialogs::kKeyPort, std::string(bkit::TrimSpace(m_line.port)));
}

int CKestradApp::ConsoleRun()
{
    // The panel holds the read-backs itself, and lets them go while its run
    // writes them.
    m_runOutputs.clear();
    m_dialogs = std::make_unique<ConsoleKestradUi>();
    m_hardware = std::make_unique<CHardwarePanel>(m_context);
    m_hardware->OnInitDialog();
    m_deviceSetup = std::make_unique<CDeviceSetupPanel>(m_context, m_dialogs.get(), m_hardware.get());
    m_deviceSetup->OnInitDialog();
    if (IsLegacyChainPath(m_line.inputFile))
        m_deviceSetup->ImportChainFile(m_line.inputFile);
    else
        m_deviceSetup->OpenChainFile(m_line.inputFile);
    if (!m_hardware->Applied())
        return kExitNotApplied;
    // Without the unit nothing reaches the socket: no run can pass. (A
    // cable that failed is told by the run's own check.)
    if (m_hardware->UnitMissing()) {
        tarkon::NoteRunEnding(m_context, "Kestrad Programmer: " + m_hardware->StatusText());
        return kExitNotApplied;
    }
    // The supply comes on inside the run, once every check has passed.
    // Ctrl-C and SIGTERM are the user's stop itself, as Yes to the window's
    // "Abort Operation?": the run ends at its next check without asking,
    // also where nobody could answer.
    std::jthread watcher([this](std::stop_token stop) {
        while (!stop.stop_requested()) {
            if (m_context.g_bUserAbort.load())
                m_deviceSetup->ConfirmAbort();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    m_deviceSetup->Download();
    watcher.request_stop();
    watcher.join();
    m_hardware->SwitchVcc(false);
    m_hardware->ReleaseProgrammer("00000000");
    // The run's record decides, as its closing line did: a stop that came
    // before that line is in it, one that came after found the run ended.
    return m_deviceSetup->ExitCode();
}

void CKestradApp::StartLog()
{
    if (!m_context.g_bWriteLogFile || m_context.g_strLogFileName.empty())
        return;
    m_context.log.SetFileName(m_context.g_strLogFileName);
    m_context.log.Open();
    if (m_context.g_bClearLogAtStart)
        m_context.log.Clear();
    m_context.log.WriteText(KestradLogHeader(m_context));
}

// The window's start-up: what the command line's does, with the File
// Locations dialog where a folder or the log cannot be written, then the
// main window until it closes.
int CKestradApp::WindowRun()
{
    if (PrepareLogFile() < 0) {
        if (!m_windows->RunFileLocations(m_context))
            return tarkon::kExitFileInvalid;
    }
    int rc = CheckSupportFiles();
    if (rc < 0)
        return rc;
    SetCableLockWait();
    if ((rc = tarkon::LoadStartupDeviceDatabase(m_context)) < 0)
        return rc;
    tarkon::RegisterHostCallbacks(m_context);
    // The window waits in its own box for a cable another program holds.
    if ((rc = m_windows->CreateMainFrame(m_context)) < 0)
        return rc;
    StartLog();
    return m_windows->Run();
}

int CKestradApp::InitInstance(const std::vector<std::string>& args)
{
    bool download = false;
    const int rc = Start(args, download);
    if (!download)
        return rc;
    const platform::StopSignals stopSignals(&m_context.g_bUserAbort);
    tarkon::RegisterHostCallbacks(m_context);
    return ConsoleRun();
}

int CKestradApp::Start(const std::vector<std::string>& args, bool& download)
{
    download = false;
    FixProgramDirectory();
    // The command line's own windows; a question waits for the user on the
    // terminal, else in a box on the display.
    m_shellUi = std::make_unique<KestradConsoleUi>(m_context);
    if (m_windows)
        m_shellUi->SetBoxQuestion([this](const std::string& question, bool withCancel) {
            return m_windows->AskInBox(question, withCancel);
        });
    m_context.ui = m_shellUi.get();
    m_context.g_bCommandLineMode = false;
    tarkon::OpenSettingsStore(m_context);
    int rc = TestWorkingDirectory();
    // The window's start-up offers File Locations for another folder.
    const bool windowMode = args.size() <= 1 && m_windows;
    if (rc < 0 && !(windowMode && m_windows->OpenDisplay() && m_windows->RunFileLocations(m_context)))
        return rc;

    std::string info;
    std::string error;
    rc = ParseKestradCommandLine(args, m_line, info, error);
    if (rc == 0 && m_line.help) {
        DisplayMessageBox(m_context, KestradUsageText());
        return tarkon::kExitSuccess;
    }
    if (args.size() <= 1) {
        if (!m_windows) {
            tarkon::PrintOnConsole(m_context, m_context.errorOut, kWindowModeText);
            return tarkon::kExitSyntax;
        }
        if (!m_windows->OpenDisplay()) {
            tarkon::PrintOnConsole(m_context, m_context.errorOut, kNoDisplayText);
            return tarkon::kExitSyntax;
        }
        return WindowRun();
    }
    if (rc == 0)
        rc = CheckInputFile(m_line, error);
    if (rc < 0) {
        DisplayMessageBox(m_context, error);
        DisplayMessageBox(m_context, KestradUsageText());
        return rc;
    }
    if (!m_line.logFile.empty())
        m_context.g_strLogFileName = m_line.logFile;
    StoreCableSettings();

    if ((rc = PrepareLogFile()) < 0 || (rc = CheckSupportFiles()) < 0)
        return rc;
    SetCableLockWait();
    // A run without windows never waits for a cable another process holds.
    fnSetMaxMutexDelay(0);
    if ((rc = tarkon::LoadStartupDeviceDatabase(m_context)) < 0)
        return rc;
    if ((rc = EnterRunFiles()) < 0)
        return rc;
    // The project's own files are known once it is read, which takes the
    // database: refused before the log is emptied or written.
    if (m_context.g_bWriteLogFile) {
        const std::string clash = tarkon::LogClashText(m_context, m_context.g_strLogFileName,
                                                       tarkon::RunInputFiles(m_context, m_line.inputFile), {});
        if (!clash.empty())
            return RefuseLog(clash, tarkon::kExitFileMissing);
        if (const std::string refused = LogRefusal(); !refused.empty())
            return RefuseLog(refused, tarkon::kExitFileMissing);
    }
    StartLog();
    download = true;
    return tarkon::kExitSuccess;
}

} // namespace kestrad
