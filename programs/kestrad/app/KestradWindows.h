#pragma once

#include <optional>
#include <string>

#include "programs/tarkon/shell/ShellUi.h"

namespace tarkon {
struct ShellContext;
}

namespace kestrad {

class CKestradApp;

// What Kestrad's start-up asks of its windows in window mode (no command
// line). The program's main hands one in; without one window mode is
// refused. Start-up calls OpenDisplay first; after the database is in,
// CreateMainFrame, then Run.
class KestradWindows {
public:
    virtual ~KestradWindows() = default;
    // Makes the application on the display; false when there is none.
    virtual bool OpenDisplay() = 0;
    // The File Locations dialog before the main frame exists (the working
    // folder or the log cannot be written); true when the user saved new
    // locations, false for Cancel.
    virtual bool RunFileLocations(tarkon::ShellContext& context) = 0;
    // Creates and shows the main frame; it becomes the context's windows.
    // A negative code when it cannot.
    virtual int CreateMainFrame(tarkon::ShellContext& context) = 0;
    // Runs until the main window closes; the exit code.
    virtual int Run() = 0;
    // A question of a command-line run whose standard input is no terminal,
    // in a box on the display (the application made for it when there is
    // one): the answer; none without a display.
    virtual std::optional<tarkon::YesNoCancel> AskInBox(const std::string& question, bool withCancel) = 0;
};

// Window mode without a display.
inline constexpr const char* kNoDisplayText =
    "kestrad: no display; run it with a project on the command line (kestrad -help shows how).\n";

} // namespace kestrad
