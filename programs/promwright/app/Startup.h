#pragma once

#include <functional>
#include <string>
#include <vector>

class PromwrightMainWindow;

namespace promwright {

class PromwrightUi;

// Where a run finds its files: the program's own folder (DTDs, message
// catalogue, "DataBase/"), the ini file and the command-line log (empty:
// DefaultLogFile).
struct StartupPaths {
    std::string programDir;
    std::string iniFile;
    std::string logFile;
    // Said when a start without arguments cannot show the window.
    std::string noWindow = "Promwright's windows are not available in this build; use the command line.";
};

// The folder of the running program (from /proc/self/exe), "." when unknown.
std::string ProgramDirectory();
// "promwright.ini" in the user's configuration folder.
std::string DefaultIniFile();
// "promwright.log" in the user's state folder ($XDG_STATE_HOME/tarkon/),
// which is made (mode 0700) when missing; empty when none is known.
std::string DefaultLogFile();

// The window's part: shows the main window over w and runs the event loop,
// returning its result.
using WindowRun = std::function<int(::PromwrightMainWindow& w)>;

// The whole program: start-up, then one command-line run, or without
// arguments the window (when the build has one). args[0] is the program's
// path. Returns the exit status.
int PromwrightMain(const std::vector<std::string>& args, PromwrightUi& ui, const StartupPaths& paths,
                   const WindowRun& window = {});

// The program's data files every run needs in its start folder, in the
// order they are looked for.
const std::vector<const char*>& RequiredDataFiles();

// Window mode's start-up after the ini file: the working directory proved
// writable (the user picks another while not), the log opened (likewise),
// the data files and the device database. kExitOk when the window may show.
int StartWindowMode(::PromwrightMainWindow& w, const StartupPaths& paths);

} // namespace promwright
