#pragma once

#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "programs/fleet/FleetCommands.h"
#include "programs/fleet/FleetUi.h"
#include "widgets/DialogWorker.h"

class QAction;
class QMenu;

namespace widgets {
class CommandActions;
}

namespace fleet {

class CTarkon_FleetView;
class FleetCables;
class FleetOutput;
class FleetView;
class FleetWidgetHost;
class QtFleetUi;
struct FleetSettings;

// What the frame works with; all outlive it.
struct FleetParts {
    FleetSettings& settings;
    FleetOutput& output;
    FleetCables& cables;
    QtFleetUi& ui;
    FleetView& view;
};

// Tarkon_Fleet's main window: the menus, the tool bar and the status bar
// around the station's form. It carries the commands out on the core; the
// configuration check and the production run go to a worker, Esc ends a
// run before its next pass, and the window does not close under a run.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(FleetParts parts, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CTarkon_FleetView& Form() { return *m_form; }
    QAction* Action(std::uint32_t id) const;
    bool Busy() const { return m_run.Busy(); }
    // Blocks, serving the GUI, until a check or run on the worker has ended.
    void WaitForRun();
    // The frame's title for the job's title ("Untitled" when it has none).
    static QString FrameTitle(const std::string& jobTitle);

    // The File Options dialog (the frame's own unless a test hands in
    // another); true on OK, with the log file name it ended with.
    std::function<bool(std::string& logName)> fileOptions;

    void OnCommand(std::uint32_t id);
    void UpdateCommands();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void BuildToolBar();
    void ShowRecentFiles();
    void StartRun(std::function<void()> job);
    void Escape();
    void OpenCommand();
    void FileOptionsCommand();
    void RepetitiveDownloadCommand();
    std::string HelpPage() const;
    void HelpCommand();
    bool EditBoard(int board, BoardSetup& setup);

    FleetParts m_parts;
    widgets::CommandActions* m_actions;
    CTarkon_FleetView* m_form;
    std::unique_ptr<FleetWidgetHost> m_host;
    std::vector<QAction*> m_recent;
    // Last, so that a run still going ends while the rest stands.
    widgets::DialogWorker m_run{nullptr, {}, false};
};

} // namespace fleet
