#pragma once

#include <memory>
#include <thread>

#include "programs/kestrad/app/KestradWindows.h"

class QApplication;

namespace kestrad {

class CMainFrame;

// Kestrad's windows in Qt: the application on the display, the File
// Locations dialog of start-up and the main frame.
class QtKestradWindows : public KestradWindows {
public:
    QtKestradWindows(int& argc, char** argv);
    ~QtKestradWindows() override;

    bool OpenDisplay() override;
    bool RunFileLocations(tarkon::ShellContext& context) override;
    int CreateMainFrame(tarkon::ShellContext& context) override;
    int Run() override;
    std::optional<tarkon::YesNoCancel> AskInBox(const std::string& question, bool withCancel) override;

    CMainFrame* Frame() const { return m_frame.get(); }

private:
    int& m_argc;
    char** m_argv;
    std::unique_ptr<QApplication> m_app;
    std::unique_ptr<CMainFrame> m_frame;
    // The application lives on the thread that made this object (main's).
    std::thread::id m_mainThread = std::this_thread::get_id();
};

} // namespace kestrad
