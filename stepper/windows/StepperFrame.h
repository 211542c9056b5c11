#pragma once

#include <QIcon>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "stepper/FrameTables.h"
#include "widgets/Frames.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;
class QUrl;

namespace widgets {
class CEditView;
class CommandActions;
}

namespace stepper {

struct StepperContext;

// What sets one stepper's main frame apart: its names, its tables and the
// commands that need a document.
struct FrameSpec {
    const char* name;        // the boxes' title ("SvfStepper")
    const char* title;       // the window's title before the document's
    const char* objectName;  // "SvfStepperFrame"
    const char* fileFilter;  // of the open and save dialogs
    const char* editSection; // the editor's settings ("SvfEdit")
    std::uint32_t helpContents;
    const std::vector<FrameCommand>& (*commands)();
    const std::vector<FrameMenu>& (*menus)(int resource);
    const std::vector<std::uint32_t>& (*toolbar)();
    const std::vector<FramePane>& (*panes)();
    std::vector<std::uint32_t> documentCommands;
    std::vector<std::uint32_t> checkable; // besides the tool bar, status bar and read-only ones
    // The pictures painted for the program's commands (null: the table's
    // alone) and its window's.
    QIcon (*commandIcon)(std::uint32_t id) = nullptr;
    QIcon (*programIcon)() = nullptr;
};

// A stepper's main window as both have it: documents as tabs of an MDI
// area, the actions from the command table, the tool bar,
// the status bar's panes, the menus without a document (36) and with one
// (37) with the recent files, and the log, help and window commands. The
// program adds its documents and its own commands.
class CStepperFrame : public widgets::CMDIFrameWndEx {
    Q_OBJECT
public:
    CStepperFrame(StepperContext& context, widgets::WidgetHost& host, FrameSpec spec, QWidget* parent = nullptr);
    ~CStepperFrame() override;

    QMdiArea* Client() const { return m_client; }
    widgets::CommandActions& Actions() { return *m_actions; }
    QLabel* Pane(std::uint32_t id) const;
    const std::vector<std::string>& RecentFiles() const { return m_recent; }

    virtual void OnCommand(std::uint32_t id) = 0;
    virtual void UpdateCommands() = 0;
    // The files of the open documents, which the log may not take.
    virtual std::vector<std::string> OpenDocumentFiles() const { return {}; }

    // How a file is shown (View Log File) and a help page opened; tests put
    // their own here. viewFile returns false when no viewer started.
    std::function<bool(const std::string& path)> viewFile;
    std::function<void(const QUrl& url)> openUrl;
    // The answer to "Save changes to ...?": 1 Yes, 0 No, -1 Cancel.
    std::function<int(const std::string& question)> askSave;
    // The file a save or open dialog gives (empty: cancelled); title empty:
    // the dialog's usual one.
    std::function<std::string(bool save, const std::string& suggested, const std::string& title)> chooseFile;
    // The answer to "<name> already exists. Do you want to replace it?"
    // (true: Yes); the save dialogs leave that question to the frame, which
    // asks it only of a file that may be written.
    std::function<bool(const std::string& question)> askReplace;

protected:
    // The tool bar from the table; `widgetFor` gives a control in place of
    // an id that has no action (null: none).
    void BuildToolBar(const std::function<QWidget*(std::uint32_t id)>& widgetFor = {});
    void BuildStatusBar();
    void BuildMenus(int resource);
    void AddRecent(const std::string& path);
    // The document window in front, also while the frame itself is not
    // the active window.
    QMdiSubWindow* CurrentWindow() const;
    // The window in front from now on: the given one, or the active one.
    void NoteActiveWindow(QMdiSubWindow* window = nullptr);
    // A new document window (already in the workspace, not yet shown) where
    // a new window goes: the first fills the workspace, each further one
    // steps down and right; the place kept in the profile, where there is
    // one, takes over at its first show.
    void PlaceNewWindow(QMdiSubWindow& window);
    // Opens a file named by Open or the recent files.
    virtual void OpenFile(const std::string& path) = 0;
    // The commands every stepper handles alike (false: not one of them).
    bool OnFrameCommand(std::uint32_t id);
    // The common enabling rules for a frame with or without a document and
    // its editor; `rule` gives the program's own answer for an id (none:
    // the common one). Then the checks, the undo texts, the title and the
    // panes.
    void UpdateFrameCommands(bool document, widgets::CEditView* view, bool readOnly, const std::string& title,
                             const std::function<std::optional<bool>(std::uint32_t id, bool enabled)>& rule);
    void InfoBox(const std::string& text);
    // A save target the user named: one in use (refusal not empty) is said
    // and refused without a question; an existing one is replaced only
    // after Yes.
    bool MayReplace(const std::string& path, const std::string& refusal);
    // View Log File: the log in the viewer, or why not.
    void ViewLogFile();
    // The commands the editor handles.
    static bool IsEditorCommand(std::uint32_t id);
    // Every document window asked to close; false when one stays.
    bool CloseDocuments();
    // A close while a run drives the board: the runs are asked to stop
    // before their next statement (StopRuns), and the close is taken up
    // again, with its questions, once they have ended (RunEnded). True when
    // the close waits.
    bool CloseWaitsForRuns();
    // Asks every busy run to stop; true when one was busy.
    virtual bool StopRuns() { return false; }
    // A run ended (on this thread): the commands follow, and a waiting
    // close goes on.
    void RunEnded();
    QToolBar* ToolBar() const { return m_toolBar; }
    int MenuResource() const { return m_menuResource; }

private:
    bool NeedsDocument(std::uint32_t id) const;
    void UpdatePanes(widgets::CEditView* view, bool readOnly);
    void ClearLogFile();
    void LogFileOptions();
    void Help();
    void Arrange(std::uint32_t id);

    bool m_closeAfterRuns = false;
    StepperContext& m_context;
    widgets::WidgetHost& m_host;
    FrameSpec m_spec;
    widgets::CommandActions* m_actions;
    QMdiArea* m_client;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_message = nullptr;
    std::map<std::uint32_t, QLabel*> m_panes;
    int m_menuResource = 0;
    std::vector<std::string> m_recent;
    QPointer<QMdiSubWindow> m_lastActive;
};

} // namespace stepper
