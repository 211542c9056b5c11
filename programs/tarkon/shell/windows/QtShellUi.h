#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/windows/WaitDialog.h"

namespace tarkon {

struct ShellContext;
class StatusPaneText;

// The shell's requests served by Qt windows. Made on the GUI thread; any
// thread may call it. A call from the GUI thread acts at once; a worker's
// question blocks the worker (never the GUI thread) until it is answered,
// and no lock is held meanwhile. The status pane's text is kept here under
// the pane's lock, so a worker's appends never wait for the window; a
// run's messages go to the pane of the window that started it, whichever
// window is active.
class QtShellUi : public QObject, public ShellUi {
    Q_OBJECT
public:
    // parent: the owner of the boxes (the main frame); closeAll closes the
    // chain windows.
    QtShellUi(QWidget* parent, std::function<void()> closeAll = {});
    ~QtShellUi() override;

    // The caption of the boxes: Tarkon's unless a program of its own sets one.
    void SetTitle(std::string title) { m_title = std::move(title); }
    // The pane of the active chain window (null: none); GUI thread.
    void SetActivePane(std::shared_ptr<StatusPaneText> pane);
    // The messages of the calling thread go to pane until UnbindRun.
    void BindRun(std::shared_ptr<StatusPaneText> pane);
    void UnbindRun();

    void ShowMessageBox(const std::string& text) override;
    bool AskYesNo(const std::string& question) override;
    YesNoCancel AskYesNoCancel(const std::string& question) override;
    std::optional<std::size_t> StatusPaneLength() override;
    void ReplaceStatusPaneText(std::size_t from, std::size_t to, const std::string& text) override;
    void CloseAllChainWindows() override;
    // The flash runs' stop flag (the context's g_bStopRequested) gets the
    // flash progress window over the context's progress address; any other
    // flag the please-wait window. Both wait while the window's Abort
    // question is open.
    void StartWaitWindow(const std::string& text, std::atomic<bool>& abort) override;
    void StopWaitWindow() override;
    // The user's stop of the running work (Esc, closing mid-run), on the GUI
    // thread: the open progress window stops as its Abort answered Yes
    // would; without one, the run's abort flag is set.
    void StopRun();
    // The parent's status bar, when it is a main window.
    void SetStatusText(const std::string& text) override;
    void AddRecentFile(const std::string& path) override;
    void StartLoadWindow(std::atomic<bool>& abort) override;
    void StopLoadWindow() override;
    // The run's progress globals for the flash progress window; GUI thread.
    void SetContext(ShellContext* context) { m_context = context; }
    void StartCableWait(const std::string& text, const std::string& cable, std::atomic<bool>& cancel) override;
    void StopCableWait() override;
    bool RequestKey(const std::string& prompt, std::string& key) override;
    bool RequestRegisterValue(const std::string& prompt, std::string& value) override;
    // The cable dialogs over the shell's settings and sinks (a context set).
    int RunCableSetupDialog(CableSetupChoice& choice) override;
    int RunSerialPortsDialog(std::string& cableType) override;
    // The "Generate STAPL File" dialog, run on the GUI thread by the window
    // library that has it; none: nothing shows.
    using StaplDialog = std::function<void(const XcfProject* project, const std::string& chainFile)>;
    void SetGenerateStaplDialog(StaplDialog dialog) { m_staplDialog = std::move(dialog); }
    void RunGenerateStaplDialog(const XcfProject* project, const std::string& chainFile) override;

    // The open boxes, for the tests that answer them.
    QMessageBox* CableWaitBox() const { return m_cableBox; }
    cWaitDlg* WaitDialog() const { return qobject_cast<cWaitDlg*>(m_wait.Window()); }
    CTestWaitDlg* FlashProgressDialog() const { return qobject_cast<CTestWaitDlg*>(m_flash.Window()); }
    cLoadDlg* LoadWindow() const { return qobject_cast<cLoadDlg*>(m_load.Window()); }

private:
    // Runs f on the GUI thread and returns when it has run.
    void OnGui(const std::function<void()>& f);
    // Runs f on the GUI thread without waiting for it.
    void PostGui(std::function<void()> f);
    std::shared_ptr<StatusPaneText> PaneForCaller();
    bool RequestText(const std::string& prompt, std::string& value, bool secret);

    QPointer<QWidget> m_parent;
    std::function<void()> m_closeAll;
    std::mutex m_panesLock;
    std::shared_ptr<StatusPaneText> m_active;
    std::map<std::thread::id, std::shared_ptr<StatusPaneText>> m_runs;
    QPointer<QMessageBox> m_cableBox;
    ShellContext* m_context = nullptr;
    cWaitDialog m_wait;
    CTestWaitDialog m_flash;
    cLoadDialog m_load;
    ProgressWindowOwner* m_running = nullptr; // the owner StopWaitWindow stops
    StaplDialog m_staplDialog;
    std::string m_title = kProgramTitle;
};

} // namespace tarkon
