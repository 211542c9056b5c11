#pragma once

#include <functional>
#include <string>

namespace tarkon {

struct ShellContext;
struct WindowDownloadJob;

// What start-up asks of the windows in window mode. The program's main
// hands one in; without one (a build without windows) window mode is
// refused. Start-up calls these in order: OpenDisplay, CreateMainFrame,
// ShowMainFrame, then RunDownloadInChainWindow, RunInChainWindow or Run.
class StartupWindows {
public:
    virtual ~StartupWindows() = default;

    // Makes the application on the display; false when there is none, and
    // then nothing else is called.
    virtual bool OpenDisplay() = 0;
    // A box of its own before the main frame exists (the usage text of a
    // -w command line that cannot run); after OpenDisplay.
    virtual void ShowStartupBox(const std::string& text) = 0;
    // The Files Locations dialog before the main frame exists, when the log
    // file cannot be written or the chain DTD is missing; true when the user
    // saved new locations (the context then holds them), false for Cancel.
    virtual bool RunFileLocations(ShellContext& context)
    {
        (void)context;
        return false;
    }
    // Creates the main frame, hidden, and gives the context its windows
    // (context.ui); a negative code when it cannot.
    virtual int CreateMainFrame(ShellContext& context) = 0;
    // The database is loaded: restores the frame's placement and shows it.
    virtual void ShowMainFrame() = 0;
    // A chain file named with -w: the job runs while its chain window is
    // shown; the job's code.
    virtual int RunInChainWindow(const std::string& chainFile, const std::function<int()>& job) = 0;
    // A -w job that programs the chain: the chain window opens the file and
    // runs its Download, the job's results are filled in and the main window
    // closes. False, with nothing run, when no chain window takes the job.
    virtual bool RunDownloadInChainWindow(const std::string& chainFile, WindowDownloadJob& job)
    {
        (void)chainFile;
        (void)job;
        return false;
    }
    // Opens the first chain window and runs until the main window closes;
    // the exit code.
    virtual int Run() = 0;
};

// The text and code of window mode without a display.
inline constexpr const char* kNoDisplayText = "tarkon: no display; run it with a chain file (tarkon -help).\n";

} // namespace tarkon
