#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "widgets/DialogWorker.h"

class CDeviceSetupPanel;
class CHardwarePanel;
class QAction;
class QMessageBox;

namespace tarkon {
struct ShellContext;
class QtShellUi;
class StatusPaneText;
class TarkonWidgetHost;
} // namespace tarkon

namespace cablelink {
class CableWaitBox;
}

namespace widgets {
class CommandActions;
}

namespace kestrad {

// The main window's caption, and its boxes'.
inline constexpr const char* kFrameTitle = "Kestrad Programmer";

// The program's window icon, painted at every size asked.
QIcon KestradIcon();

class CAdditionalSetupPane;
class CDeviceSetupForm;
class CHardwareForm;
class CKestradWnd;
class CStatusPanel;
class GuiHardwarePanel;
class QtKestradUi;

// Kestrad's one window: menus, tool bar and status bar around the panel
// container with its four panels. It owns the panels' engines and carries
// the commands out on them; Download, the configuration check, the board
// diagnosis and the stepper run on a worker, Esc stops a run, and the
// window does not close under one. Whatever else may drive the cable (a
// project opened, the panels' handlers, the unit enabled or shut down)
// runs on the same worker while the window waits for it, so that a cable
// another program holds is waited for in the wait box, never in a frozen
// window.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame(tarkon::ShellContext& context, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CDeviceSetupPanel& GetDeviceSetupPanel() { return *m_deviceSetup; }
    CHardwarePanel& GetHardwarePanel() { return *m_hardware; }
    CAdditionalSetupPane& GetOptionPanel() { return *m_optionPane; }
    CStatusPanel& GetStatusPanel() { return *m_statusPanel; }
    CKestradWnd& Container() { return *m_container; }
    CDeviceSetupForm& DeviceForm() { return *m_deviceForm; }
    CHardwareForm& HardwareForm() { return *m_hardwareForm; }
    QAction* Action(std::uint32_t id) const;
    bool Busy() const { return m_run.Busy(); }
    // Blocks, serving the GUI, until a run on the worker has ended.
    void WaitForRun();
    // Work asked on the GUI thread that may drive the cable: done on the
    // worker while the window stays served, and returns once it is done;
    // from the worker it is done at once. False (nothing done) while a run
    // stands.
    bool RunOffGui(const std::function<void()>& job);
    void ShowOptionPanel(bool show, bool collapse);
    // A recent file or a path from outside: imported when it is a legacy
    // chain file, else opened.
    void OpenDocumentFile(const std::string& path);

    void OnCommand(std::uint32_t id);
    void UpdateCommands();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void BuildToolBar();
    void ShowRecentFiles();
    void AddRecentFiles();
    void StartRun(std::function<void()> job);
    void AskAbort();
    void Refresh();
    // The window's width with its panels' content shown whole.
    int ContentFrameWidth() const;
    void OpenCommand(bool import);
    void FileLocationsCommand();
    void ClearLogFile();
    void ViewLogFile();
    void Launch(const char* program, const char* shownName);
    std::string HelpPage() const;
    void HelpCommand();
    void ManualCommand();
    void AboutCommand();
    void HpTestCommand();
    bool SvfStepperAvailable() const;

    tarkon::ShellContext& m_context;
    std::unique_ptr<tarkon::TarkonWidgetHost> m_host;
    // A QObject of no parent: the frame owns it.
    std::unique_ptr<tarkon::QtShellUi> m_shellUi;
    QtKestradUi* m_dialogs;
    std::unique_ptr<CHardwarePanel> m_hardware;
    std::unique_ptr<GuiHardwarePanel> m_guiHardware;
    CAdditionalSetupPane* m_optionPane;
    std::unique_ptr<CDeviceSetupPanel> m_deviceSetup;
    widgets::CommandActions* m_actions;
    CKestradWnd* m_container;
    CDeviceSetupForm* m_deviceForm;
    CHardwareForm* m_hardwareForm;
    CStatusPanel* m_statusPanel;
    std::shared_ptr<tarkon::StatusPaneText> m_pane;
    std::vector<QAction*> m_recent;
    std::vector<std::string> m_recentFiles;
    std::size_t m_recentSeen = 0;
    QTimer m_flash;
    // The open "Abort Operation?" of the run under way.
    QPointer<QMessageBox> m_abortBox;
    // A cable that another program holds is waited for in its box.
    std::unique_ptr<cablelink::CableWaitBox> m_cableWait;
    // Last, so that a run still going ends while the rest stands.
    widgets::DialogWorker m_run{nullptr, {}, false};
};

} // namespace kestrad
