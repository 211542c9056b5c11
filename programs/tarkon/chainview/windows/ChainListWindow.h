#pragma once

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/support/CommandTable.h"
#include "programs/tarkon/shell/windows/ChildFrame.h"

class ChainEngine;
namespace engine {
class DiagnosticsDialogs;
class CaptureDialogs;
class KeyDialogs;
class StepDialogs;
} // namespace engine
class QAction;
class QFont;
class QPrinter;
class QProgressBar;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarkon {
class CMainFrame;
class ConnectionMonitor;
class QtShellUi;
struct ShellContext;
struct WindowDownloadJob;
}

namespace widgets {
class CommandActions;
}

namespace chainwindows {

class ChainGridModel;
class ChainGridView;
class ChainListWindow;

// What every chain window of the program shares: the shell, the chain
// view's program-wide state, and the one run that holds the cable.
class ChainWindows : public QObject {
    Q_OBJECT
public:
    explicit ChainWindows(tarkon::ShellContext& context);
    ~ChainWindows() override;

    tarkon::ShellContext& Context() { return m_context; }
    chainview::ProgramState& State() { return m_state; }
    // The frame's factory of chain windows.
    tarkon::ChainViewFactory Factory();

    // The window whose run holds the cable; null: none.
    ChainListWindow* Running() const { return m_running; }
    void SetRunning(ChainListWindow* window);

    // A window's Cut or Copy filled the device slot.
    void NotifyClipboard() { emit clipboardChanged(); }

    // The grids' font as the profile keeps it under "Font"; a height of 0:
    // the grids keep their own.
    const tarkon::FontRecord& GridFont() const { return m_gridFont; }
    // A chosen font serves every later window and is stored at once.
    void StoreGridFont(const tarkon::FontRecord& font);

    // How often a window re-checks its cable after a download while the
    // connection monitor is on; 0: the monitor's own interval.
    int MonitorInterval() const { return m_monitorMs; }
    void SetMonitorInterval(int ms) { m_monitorMs = ms; }

signals:
    void runChanged();
    void clipboardChanged();

private:
    tarkon::ShellContext& m_context;
    chainview::ProgramState m_state;
    bool m_loaded = false;
    QPointer<ChainListWindow> m_running;
    tarkon::FontRecord m_gridFont;
    tarkon::FontRecord m_savedFont; // what the profile holds
    int m_monitorMs = 0;
};

// The chain list of a chain window: the grid over the headless chain view,
// the device tree pane filled from it, its commands, and its long runs on a
// worker thread.
class ChainListWindow : public QWidget,
                        public chainview::ChainViewRequests,
                        public chainview::ChainTreeObserver,
                        public chainview::ChainDocumentObserver {
    Q_OBJECT
public:
    ChainListWindow(ChainWindows& program, tarkon::CChildFrame& frame, const std::string& chainFile);
    ~ChainListWindow() override;

    // A named column fits its cells up to this width; a long path is cut.
    static constexpr int kWidestFit = 400;

    chainview::CMyListView& View() { return m_view; }
    ChainGridView* Grid() const { return m_grid; }
    ChainGridModel* Model() const { return m_model; }
    QAction* Action(std::uint32_t id) const;
    bool RunActive() const { return m_running.load(); }
    // The cable check after a download; null until the first download.
    tarkon::ConnectionMonitor* Monitor() const { return m_monitor.get(); }
    // Whether the frame's device tree pane shows.
    bool TreePaneShown() const;

    // A command of the window by id, as its menu item, key or button.
    void OnCommand(std::uint32_t id);
    // Download (Ctrl+G) on the worker; false when it could not start.
    bool StartDownload();
    // Check Configuration Setup (Ctrl+U) on the worker.
    bool StartCheckConfiguration();
    // Scan Chain (4) or Scan Mixed Chain (5) into this window on the
    // worker; a failed or aborted scan closes the window.
    bool StartScan(int request);

    // ChainViewRequests: the file dialogs, answered on the GUI thread.
    std::optional<std::string> RequestSaveAsName() override;
    std::optional<std::string> RequestDataFileName() override;
    void SetClipboardText(const std::string& text) override;
    void OnTreeChanged(std::vector<chainview::ChainTreeItem> roots) override;
    // Adds the devices first.. of a slice of roots[root] to the tree, and
    // the next slice after the next event.
    void AddTreeSlice(QPointer<tarkon::CChildFrame> frame, int generation,
                      std::shared_ptr<std::vector<chainview::ChainTreeItem>> roots, std::size_t root,
                      std::size_t first);
    void OnDocumentChanged(const std::string& title, bool modified) override;

    // A new grid font, as the Font dialog gives it.
    void SetGridFont(const QFont& font);
    // Prints the grid's rows under the document's title; false, and nothing
    // printed, for an empty grid.
    bool PrintTo(QPrinter& printer);
    // The candidate list of a row's device at the pointer; a choice of a
    // double-click also takes the new family's first operation.
    void ShowCandidates(int row, const QPoint& globalPos, bool doubleClick);
    // The device context menu of the row under the pointer.
    void ShowDeviceMenu(int row, const QPoint& globalPos);

    // The tree pane follows the setting "View Tree List" when the window
    // becomes the active one.
    void OnActivateView();

signals:
    // A run of this window ended.
    void runFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildActions();
    void UpdateCommands();
    bool StartRun(const std::function<void()>& job);
    // The -w programming job: Download once the chain is open, then the
    // results for start-up.
    void RunJob();
    void FinishJob();
    // The devices a scan left with several names, for the user to choose.
    void WriteScanChoiceNote();
    void FinishRun();
    // A long chain file is read off the window's thread, the wait cursor and
    // a busy bar showing, the window's commands held as in a run; the rows
    // come when it is read.
    static bool ReadsApart(const std::string& chainFile);
    void StartReading(const std::string& chainFile);
    void FinishReading();
    // A run or a monitor tick has the view: nothing changes the project.
    bool Busy() const { return m_running.load() || m_ticking || m_reading; }
    void ArmMonitor();
    ChainEngine& Engine();
    tarkon::CMainFrame* MainFrame() const;
    tarkon::QtShellUi* ShellUi() const;
    // What the command table's rules look at in this window.
    tarkon::CommandState CommandState();
    bool OwnRule(std::uint32_t id);
    void OnDeviceTreeWindow();
    void OnPrint(bool preview);
    void OnArrangeColumn();
    void OnChooseFont();
    // The main window's USERCODE display choice reaches the grid.
    void OnUsercodeDisplay(std::uint32_t id);
    void EditDeviceFromTree(QTreeWidgetItem* item);
    // Asks, aborts and waits for the run; false: the user keeps it.
    bool EndRunForClose();
    bool AskSaveOnClose();
    void StoreColumnWidths();
    void FitUnsizedColumns();
    int LastShownColumn() const;
    void OnGui(const std::function<void()>& f);

    ChainWindows& m_program;
    tarkon::ShellContext& m_context;
    QPointer<tarkon::CChildFrame> m_frame;
    chainview::CMyListView m_view;
    // The engine's dialogs, made on the GUI thread with the window; they
    // outlive the engine that asks them from its worker.
    std::unique_ptr<engine::KeyDialogs> m_keyDialogs;
    std::unique_ptr<engine::StepDialogs> m_stepDialogs;
    std::unique_ptr<engine::DiagnosticsDialogs> m_diagnosticsDialogs;
    std::unique_ptr<engine::CaptureDialogs> m_captureDialogs;
    std::unique_ptr<chainview::ProjectDialogs> m_projectDialogs;
    std::unique_ptr<chainview::DeviceEditors> m_deviceEditors;
    std::unique_ptr<chainview::GeneratorDialogs> m_generatorDialogs;
    std::unique_ptr<ChainEngine> m_engine;
    std::unique_ptr<chainview::BoardScanService> m_scanService;
    // The scan this window was opened for; 0 once it ran.
    int m_scanRequest = 0;
    std::atomic<bool> m_scanFound{false};
    ChainGridModel* m_model = nullptr;
    ChainGridView* m_grid = nullptr;
    widgets::CommandActions* m_actions = nullptr;
    std::thread m_worker;
    std::thread m_reader;
    bool m_reading = false;
    // Devices of the tree added in one event, and the rows past which the
    // grid's columns are fitted in an event of their own; the newest tree's
    // number.
    static constexpr std::size_t kSlice = 500;
    int m_treeGeneration = 0;
    chainview::CMyListView::ApartOpen m_opened; // the reader's, taken after its end
    bool m_refreshAfterRead = false;
    QProgressBar* m_readProgress = nullptr;
    std::atomic<bool> m_running{false};
    std::unique_ptr<tarkon::ConnectionMonitor> m_monitor;
    bool m_ticking = false;
    bool m_closing = false;
    bool m_frameCommands = false;
    // The -w job this window runs (null once told); a job's window closes
    // without asking, as a command-line run saves nothing.
    tarkon::WindowDownloadJob* m_job = nullptr;
    bool m_jobWindow = false;
};

} // namespace chainwindows
