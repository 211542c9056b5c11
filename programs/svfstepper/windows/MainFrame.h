#pragma once

#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "programs/svfstepper/windows/SvfOptionsDialog.h"
#include "widgets/Frames.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;
class QUrl;

namespace widgets {
class CommandActions;
}

namespace svfstepper {

class CChildFrame;
class CSteppingRun;
class CSvfOptionsDlg;
class CSvfStepperDoc;
class CSvfStepperView;
struct SvfStepperContext;

// SvfStepper's main window: documents as tabs of an MDI area, the menus
// without a document (36) and with one (37) from the command table, the
// tool bar, the status bar's panes, the log, help and document commands,
// and Step, Go and Reset over the active document's stepping run. Commands whose windows are not in
// this build stay disabled with the tip "Not part of this build".
class CMainFrame : public widgets::CMDIFrameWndEx {
    Q_OBJECT
public:
    CMainFrame(SvfStepperContext& context, widgets::WidgetHost& host, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The end of start-up: a new document when no file was named, the window
    // shown at its kept place, then the file named on the command line.
    void Start();

    CChildFrame* NewDocument();
    // An open document's window is activated; a file that cannot be read is
    // said (null).
    CChildFrame* OpenDocument(const std::string& path);
    // A failed save is said and leaves the document modified (false).
    bool SaveDocument(CChildFrame& frame, bool saveAs);
    CChildFrame* ActiveChild() const;
    CSvfStepperView* ActiveView() const;
    QMdiArea* Client() const { return m_client; }
    widgets::CommandActions& Actions() { return *m_actions; }
    // The stepping run of a document (made at its first Step or Go).
    CSteppingRun* Run() const { return m_run; }
    CSvfOptionsDlg* OptionsDialog() const { return m_options; }
    QLabel* Pane(std::uint32_t id) const;
    const std::vector<std::string>& RecentFiles() const { return m_recent; }

    void OnCommand(std::uint32_t id);
    void UpdateCommands();

    // How a file is shown (View Log File) and a help page opened; tests put
    // their own here. viewFile returns false when no viewer started.
    std::function<bool(const std::string& path)> viewFile;
    std::function<void(const QUrl& url)> openUrl;
    // The answer to "Save changes to ...?": 1 Yes, 0 No, -1 Cancel.
    std::function<int(const std::string& question)> askSave;
    // The file a save or open dialog gives (empty: cancelled).
    std::function<std::string(bool save, const std::string& suggested)> chooseFile;
    // An information box, and one whose text goes to the log as well.
    std::function<void(const std::string& text)> showBox;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus(int resource);
    void BuildToolBar();
    void BuildStatusBar();
    CChildFrame* AddChild(std::shared_ptr<CSvfStepperDoc> document);
    bool CanCloseChild(CChildFrame& frame);
    void DocumentModified(CSvfStepperDoc* document);
    void WatchModified(CSvfStepperDoc& document);
    bool SaveOffThread(CSvfStepperDoc& document, const std::string& path, std::string& error);
    void AddRecent(const std::string& path);
    void ViewLogFile();
    void LogFileOptions();
    void ClearLogFile();
    void Help();
    void Stepping(std::uint32_t id);
    void SvfOptions();
    void CableSetup();
    void RunFinished();
    void UpdatePanes();
    void ActiveChanged();
    std::string DefaultLog() const;
    void InfoBox(const std::string& text);

    SvfStepperContext& m_context;
    widgets::WidgetHost& m_host;
    widgets::CommandActions* m_actions;
    QMdiArea* m_client;
    QToolBar* m_toolBar = nullptr;
    CSteppingRun* m_run = nullptr;
    // Each modeless dialog's own: one going leaves the others' commands alone.
    QPointer<CSvfOptionsDlg> m_options;
    bool m_closeAfterRun = false;
    QLabel* m_message = nullptr;
    std::map<std::uint32_t, QLabel*> m_panes;
    int m_menuResource = 0;
    int m_newCount = 0;
    std::vector<std::string> m_recent;
    QPointer<QMdiSubWindow> m_lastActive;
};

} // namespace svfstepper
