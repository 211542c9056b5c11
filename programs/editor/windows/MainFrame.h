#pragma once

#include <QIcon>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "widgets/Frames.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;

namespace widgets {
class CommandActions;
class CSplitChildFrame;
} // namespace widgets

namespace editor {

class CTDoc;
class CTView;
struct EditorContext;

// The program's window icon, painted at every size asked.
QIcon EditorIcon();

// qorEditor's main window: documents as tabs of an MDI area, each in the
// shared split frame, the menus without a document (3) and with one (4),
// the tool bar with its texts, the status bar's panes, the comparison, the
// hex editor windows, help and About.
class CMainFrame : public widgets::CMDIFrameWndEx {
    Q_OBJECT
public:
    CMainFrame(const EditorContext& context, widgets::WidgetHost& host, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The window shown with a new document, or with the file named (false,
    // said, when it cannot be opened: the start ends).
    bool Start(const std::string& file);

    widgets::CSplitChildFrame* NewDocument();
    // Opens a data file by the opening rules (fromOpenCommand: the Open
    // box chose it); a file that cannot be shown is said (null).
    widgets::CSplitChildFrame* OpenDataFile(const std::string& path, bool fromOpenCommand = false);
    widgets::CSplitChildFrame* WindowOf(const std::string& path) const;
    // The save rule of the active document; false when refused or failed.
    bool SaveDocument(widgets::CSplitChildFrame& frame, bool saveAs);
    widgets::CSplitChildFrame* ActiveChild() const;
    CTView* ActiveView() const;
    CTDoc* DocumentOf(widgets::CSplitChildFrame* frame) const;
    QMdiArea* Client() const { return m_client; }
    widgets::CommandActions& Actions() { return *m_actions; }
    QLabel* Pane(std::uint32_t id) const;

    void OnCommand(std::uint32_t id);
    void UpdateCommands();

    // How a help page is opened; tests put their own here.
    std::function<void(const std::string& path)> openHelp;
    // The answer to "Save changes to ...?": 1 Yes, 0 No, -1 Cancel.
    std::function<int(const std::string& question)> askSave;
    // The file the Open or Save As box gives (empty: cancelled): save, the
    // extension of the document for Save As.
    std::function<std::string(bool save, const std::string& extension)> chooseFile;
    // The answer to "<name> already exists. Do you want to replace it?"
    // (true: Yes), asked only of a file that may be written.
    std::function<bool(const std::string& question)> askReplace;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus(int resource);
    void BuildToolBar();
    void BuildStatusBar();
    widgets::CSplitChildFrame* AddChild(std::shared_ptr<CTDoc> document);
    bool CanCloseChild(widgets::CSplitChildFrame& frame);
    // A Save As target: one in use is said and refused without a question;
    // an existing one is replaced only after Yes.
    bool MayReplace(const CTDoc& document, const std::string& path);
    void DocumentModified(CTDoc* document);
    void UpdateTitle();
    void AddRecent(const std::string& path);
    void Compare();
    void HexEditor();
    void UpdatePanes();
    void ActiveChanged();

    const EditorContext& m_context;
    widgets::WidgetHost& m_host;
    widgets::CommandActions* m_actions;
    QMdiArea* m_client;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_message = nullptr;
    std::map<std::uint32_t, QLabel*> m_panes;
    std::map<widgets::CSplitChildFrame*, std::shared_ptr<CTDoc>> m_documents;
    int m_menuResource = 0;
    int m_newCount = 0;
    std::vector<std::string> m_recent;
    QPointer<QMdiSubWindow> m_lastActive;
};

} // namespace editor
