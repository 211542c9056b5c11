#pragma once

#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "programs/staplstepper/windows/OutputInfoDialog.h"
#include "stepper/windows/StepperOptionsDialog.h"
#include "widgets/Frames.h"

class QComboBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;
class QUrl;

namespace widgets {
class CommandActions;
}


namespace staplstepper {

class CChildFrame;
class CDebugRun;
class CStaplStepperDoc;
class CStaplStepperView;
struct StaplStepperContext;

// StaplStepper's main window: documents as tabs of an MDI area, the menus
// without a document (36) and with one (37) from the command table, the
// tool bar with the action box, the status bar's panes, and the log, help,
// conversion and document commands. Commands whose windows are not in
// this build stay disabled with the tip "Not part of this build".
class CMainFrame : public widgets::CMDIFrameWndEx {
    Q_OBJECT
public:
    CMainFrame(StaplStepperContext& context, widgets::WidgetHost& host, QWidget* parent = nullptr);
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
    CStaplStepperView* ActiveView() const;
    QMdiArea* Client() const { return m_client; }
    widgets::CommandActions& Actions() { return *m_actions; }
    QComboBox* ActionCombo() const { return m_actionCombo; }
    QLabel* Pane(std::uint32_t id) const;
    // The STAPL Options dialog while it is open (command 162 is then disabled).
    stepper::CStepperOptionsDlg* OptionsDialog() const { return m_options; }
    // The Output Information window while it is open (command 163 is then disabled).
    COutputInfoDlg* OutputDialog() const { return m_output; }
    // The debugging run of a document window (made at its first use).
    CDebugRun* RunOf(CChildFrame* frame);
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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus(int resource);
    void BuildToolBar();
    void BuildStatusBar();
    CChildFrame* AddChild(std::shared_ptr<CStaplStepperDoc> document);
    bool CanCloseChild(CChildFrame& frame);
    void DocumentModified(CStaplStepperDoc* document);
    void AddRecent(const std::string& path);
    void ViewLogFile();
    void LogFileOptions();
    void ClearLogFile();
    void Help();
    void ConvertSvf();
    void StaplOptions();
    void FillActionCombo();
    void OutputInformation();
    void UpdatePanes();
    void ActiveChanged();
    void CyclePane(bool forward);
    std::string DefaultLog() const;
    void InfoBox(const std::string& text);

    StaplStepperContext& m_context;
    widgets::WidgetHost& m_host;
    widgets::CommandActions* m_actions;
    QMdiArea* m_client;
    QToolBar* m_toolBar = nullptr;
    QComboBox* m_actionCombo = nullptr;
    QLabel* m_message = nullptr;
    std::map<std::uint32_t, QLabel*> m_panes;
    int m_menuResource = 0;
    int m_newCount = 0;
    std::vector<std::string> m_recent;
    QPointer<QMdiSubWindow> m_lastActive;
    QPointer<stepper::CStepperOptionsDlg> m_options;
    QPointer<COutputInfoDlg> m_output;
};

} // namespace staplstepper
