#pragma once

#include <memory>
#include <string>
#include <vector>

#include "programs/tarkon/shell/startup/StartupWindows.h"
#include "programs/tarkon/shell/windows/ChildFrame.h"

#include <QPointer>

class QApplication;

namespace widgets {
class CFadeWnd;
}

namespace tarkon {

class CMainFrame;
class TarkonWidgetHost;

// Window mode's start-up steps in Qt: the application once a display
// answers, the main frame, the first chain window, and a -w job run on a
// worker while its chain window shows.
class QtStartupWindows : public StartupWindows {
public:
    QtStartupWindows(int argc, char** argv, ChainViewFactory factory = {}, ShellDialogOpeners openers = {});
    ~QtStartupWindows() override;

    bool OpenDisplay() override;
    void ShowStartupBox(const std::string& text) override;
    bool RunFileLocations(ShellContext& context) override;
    int CreateMainFrame(ShellContext& context) override;
    void ShowMainFrame() override;
    int RunInChainWindow(const std::string& chainFile, const std::function<int()>& job) override;
    bool RunDownloadInChainWindow(const std::string& chainFile, WindowDownloadJob& job) override;
    int Run() override;

    CMainFrame* MainFrame() const { return m_frame.get(); }

private:
    int m_argc;
    char** m_argv;
    ChainViewFactory m_factory;
    ShellDialogOpeners m_openers;
    std::unique_ptr<QApplication> m_app; // null when the caller made one
    ShellContext* m_context = nullptr;
    std::unique_ptr<TarkonWidgetHost> m_host;
    std::unique_ptr<CMainFrame> m_frame;
    QPointer<widgets::CFadeWnd> m_fade; // over the frame while the database loads
};

} // namespace tarkon
