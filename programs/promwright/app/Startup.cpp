/*
 * Takes the program from its arguments to an exit status, through either the window's start-up or
 * one command-line run. PromwrightMain reads the ini file, sets the folders and picks the branch:
 * without arguments and with a window to run it goes through StartWindowMode, otherwise it does
 * the command-line run itself. Both branches keep one order: a writable working folder, an open
 * log, the required data files, then the device database. The log comes before the last two
 * because their failures are reported through it. Where a folder or log cannot be written, the
 * window branch asks for another and the command line ends with an exit code.
 */
#include "programs/promwright/app/Startup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "base/BFile.h"
#include "base/FileDoor.h"
#include "devicedb/DatabaseLoader.h"
#include "devicedb/DeviceList.h"
#include "platform/system/OwnPath.h"
#include "platform/system/Settings.h"
#include "programs/promwright/app/ExitCodes.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "rules/CharFileUtil.h"

namespace promwright {

namespace {

// Makes the ini file's folder first, so that a first run can save. An error in making it is
// dropped here, since a folder that is still missing makes the write itself fail.
bool WriteIni(Inifile& ini)
{
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::path(ini.GetPath()).parent_path();
    // A bare file name has an empty parent path, and then there is no folder to make.
    if (!dir.empty())
        std::filesystem::create_directories(dir, ec);
    return ini.Write();
}

// The failure after the log was opened: said, logged, the log removed.
int FailAfterLog(PromwrightMainWindow& w, const std::string& text, int code)
{
    WarnAndLog(text.c_str());
    w.WaitForKey();
    bkit::RemoveFile(w.GetLogFile().GetLogFilename(), bkit::WritePermit::Log(""));
    return code;
}

// Loads the device database and hands it to w. A negative result and a null database both count as
// failure; the collected errors are then joined one to a line, so "a" and "b" give "a", "b", a
// blank line and the closing sentence. The splash screen is taken down before any of this is
// shown.
int LoadDatabase(PromwrightMainWindow& w)
{
    std::shared_ptr<const DeviceList> db;
    std::vector<std::string> errors;
    PromwrightUi& ui = w.Ui();
    const bool window = !w.IsCommandLineMode();
    // The splash screen names each further file before it is read.
    const auto reading = [&ui, window](const std::string& path, devicedb::DatabaseLoadFailure::File role) {
        if (window && role == devicedb::DatabaseLoadFailure::File::kPartial)
            ui.SplashMessage(path);
    };
    const int rc = devicedb::LoadSharedDeviceDatabase(w.GetStartDirectory(), "", db, errors, reading);
    if (window)
        ui.ShowSplash(false);
    if (rc < 0 || !db) {
        std::string text;
        for (const std::string& e : errors)
            text += e + "\n";
        if (!text.empty())
            text += "\n";
        text += "Failed to read XDF file.";
        return FailAfterLog(w, text, kExitDataFiles);
    }
    // Ownership moves to w; the local pointer is not used after this.
    w.SetDeviceList(std::move(db));
    return kExitOk;
}

// Stops at the first file that cannot be read, so the message names one file even when several are
// missing. The log must be open by now, because FailAfterLog writes to it and then removes it.
int CheckDataFiles(PromwrightMainWindow& w)
{
    for (const char* name : RequiredDataFiles()) {
        const std::string path = w.GetStartDirectory() + "/" + name;
        if (!IsFileReadable(path.c_str()))
            return FailAfterLog(w,
                                "Failed to read the file " + path + ".  This file is necessary to run "
                                    + PromwrightMainWindow::GetCaption() + ".",
                                kExitDataFiles);
    }
    return kExitOk;
}

} // namespace

const std::vector<const char*>& RequiredDataFiles()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<const char*> names{"REDO_Dare.dtd",     "QorXDF.dtd",    "SVF_Plus.dtd",
                                                "DIV_Avid_Iviz.dtd", "ErrorList.txt", "PackagePinMap.dat"};
    return names;
}

int StartWindowMode(PromwrightMainWindow& w, const StartupPaths& paths)
{
    Inifile& ini = w.GetIniFile();
    PromwrightUi& ui = w.Ui();
    // The working folder holds the algorithm files a generation composes:
    // by default a private folder of the user's, never the program's own.
    std::string work = ini.GetValue("Directory", "Working Directory", "");
    // Also supplies the default working folder, which is the folder this log lies in. When no
    // state folder is known it is empty, the working folder stays empty too, and the loop below
    // asks the user.
    const std::string logDefault = paths.logFile.empty() ? DefaultLogFile() : paths.logFile;
    if (work.empty() || work == "." || work == w.GetStartDirectory()) {
        work = std::filesystem::path(logDefault).parent_path().string();
        w.SetWorkingDirectory(work);
    }
    // Repeats until a writable folder is picked. An empty pick ends the start-up instead of asking
    // again.
    while (work.empty() || !BFile::IsDirectoryWritable(work.c_str())) {
        ShowWarningMessage(("Working directory " + work + " is not writable.  Please select a different directory.").c_str());
        work = ui.ChooseFile(PromwrightUi::Chooser::Directory, "Select Working Directory Path",
                             w.GetLastKnownDirectory(), "");
        if (work.empty())
            return kExitWorkingDirectory;
        w.SetWorkingDirectory(work);
        w.SetLastKnownDirectory(work);
        WriteIni(ini);
    }
    std::string logPath = ini.GetValue("Directory", "Log File", logDefault);
    w.GetLogFile().SetLogFilename(logPath.c_str(), "w");
    // The open is tried once before the loop and again after each pick, so the test sees the
    // latest file. The empty path is tested by itself because it can come from an unknown state
    // folder.
    while (logPath.empty() || !w.GetLogFile().IsOpen()) {
        ShowWarningMessage(("Log file " + logPath + " is not writable.  Please select a different file.").c_str());
        logPath = ui.ChooseFile(PromwrightUi::Chooser::Save, "Select Log File",
                                w.GetLastKnownDirectory() + "/promwright.log", "Log (*.log)");
        if (logPath.empty())
            return kExitLogFile;
        // Stored before the file is tried. A pick that does not open is replaced by the next one.
        ini.SetValue("Directory", "Log File", logPath);
        w.SetLastKnownDirectoryOf(logPath);
        WriteIni(ini);
        w.GetLogFile().SetLogFilename(logPath.c_str(), "w");
    }
    w.GetLogFile().LogHeader(PromwrightMainWindow::GetTitle());
    w.MarkLogEnd();
    if (const int rc = CheckDataFiles(w); rc != kExitOk)
        return rc;
    WriteIni(ini);
    // LoadDatabase hides the splash screen again, while the busy state is ended here, whether or
    // not the load succeeded.
    ui.ShowSplash(true);
    ui.SetBusy(true);
    const int rc = LoadDatabase(w);
    ui.SetBusy(false);
    return rc;
}

std::string ProgramDirectory()
{
    const std::string exe = platform::OwnExecutablePath();
    if (exe.empty())
        return ".";
    return std::filesystem::path(exe).parent_path().string();
}

std::string DefaultIniFile()
{
    return platform::Settings::UserFile("promwright.ini");
}

std::string DefaultLogFile()
{
    const std::string state = platform::Settings::StateDirectory();
    if (state.empty())
        return {};
    // Only this last folder gets the private mode; the folders above it are made with the usual
    // one. An existing folder keeps its mode, as mkdir then fails and changes nothing. Errors are
    // not looked at here: they show when the log is opened.
    const std::string dir = state + "/tarkon";
    std::error_code ec;
    std::filesystem::create_directories(state, ec);
    ::mkdir(dir.c_str(), 0700);
    return dir + "/promwright.log";
}

int PromwrightMain(const std::vector<std::string>& args, PromwrightUi& ui, const StartupPaths& paths,
                   const WindowRun& window)
{
    PromwrightMainWindow w(ui);
    Inifile& ini = w.GetIniFile();
    ini.SetPath(paths.iniFile);
    ini.Read();
    // Written back at once, so the file exists even if a later step ends the run.
    WriteIni(ini);
    // "." keeps the paths built from it relative to the current folder: "./ErrorList.txt" instead
    // of "/ErrorList.txt".
    const std::string programDir = paths.programDir.empty() ? "." : paths.programDir;
    w.GetWorkingDirectory();
    w.SetStartDirectory(programDir);
    w.SetDatabaseDirectory(programDir + "/DataBase");

    // An empty WindowRun means there is no window to show; such a start falls through to the usage
    // text below.
    if (args.size() <= 1 && window) {
        if (const int rc = StartWindowMode(w, paths); rc != kExitOk)
            return rc;
        return window(w);
    }
    w.SetCommandLineMode(true);
    w.StoreArguments(args);
    if (args.size() <= 1 || w.HasCommandLineOption("-h") || w.HasCommandLineOption("-help")) {
        // In this branch more than one argument means that help was asked for, which ends with
        // kExitOk. A bare start ends with kExitWrongArgument.
        const bool help = args.size() > 1;
        w.FindCommandLineOption("-h");
        w.FindCommandLineOption("-help");
        ui.OpenConsole();
        w.PrintBanner();
        if (!help) {
            // Without windows in this build, a start without arguments
            // says so and shows what the command line offers.
            ShowErrorMessage(paths.noWindow.c_str());
        }
        w.PrintUsage();
        w.WaitForKey();
        return help ? kExitOk : kExitWrongArgument;
    }
    w.OpenConsole();
    w.PrintBanner();
    std::string workDir;
    // The output file decides the working folder, and the input file is asked only when the output
    // gives none.
    w.GetCommandLineValue(workDir, "-of", "-outfile", true, true);
    if (workDir.empty())
        w.GetCommandLineValue(workDir, "-if", "-infile", true, true);
    if (workDir.empty()) {
        // With no input named at all, that is what the user has to mend: the
        // working directory would have come from it.
        std::string input;
        using Option = std::pair<const char*, const char*>;
        for (const auto& [name, alias] : {Option{"-if", "-infile"}, Option{"-golden", nullptr},
                                          Option{"-primary", nullptr}})
            if (input.empty())
                w.GetCommandLineValue(input, name, alias);
        // Tells two failures apart. With only -golden given, input is not empty, so the run ends
        // with kExitWorkingDirectory and not with a missing input.
        if (input.empty()) {
            ShowErrorMessage("Input data file was not specified.");
            WriteLogLine("Input data file was not specified.");
            w.WaitForKey();
            return kExitWrongArgument;
        }
        ShowWarningMessage("Failed to determine the working directory path.");
        w.WaitForKey();
        return kExitWorkingDirectory;
    }
    w.SetWorkingDirectory(workDir);
    if (!BFile::IsDirectoryWritable(workDir.c_str())) {
        ShowWarningMessage(("Working directory " + workDir + " is not writable.").c_str());
        w.WaitForKey();
        return kExitWorkingDirectory;
    }
    // The command-line log stays after the run, for the messages that send
    // the user to it, in the user's state folder: never a "promwright.log"
    // among the user's files.
    const std::string logPath = paths.logFile.empty() ? DefaultLogFile() : paths.logFile;
    // The ini file's "Log File" entry is not consulted here; it belongs to window mode.
    w.GetLogFile().SetLogFilename(logPath.c_str(), "w");
    if (logPath.empty() || !w.GetLogFile().IsOpen()) {
        ShowWarningMessage(("Log file " + logPath + " is not writable.").c_str());
        w.WaitForKey();
        return kExitLogFile;
    }
    w.GetLogFile().LogHeader(PromwrightMainWindow::GetTitle());
    w.MarkLogEnd();
    if (const int rc = CheckDataFiles(w); rc != kExitOk)
        return rc;
    WriteIni(ini);
    if (const int rc = LoadDatabase(w); rc != kExitOk)
        return rc;
    w.RunCommandLine();
    w.WaitForKey();
    // Failures during the run reach the caller through the code stored in w.
    return w.GetExitCode();
}

} // namespace promwright
