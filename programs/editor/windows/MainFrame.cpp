/*
 * Runs the main window: it opens, shows, saves and closes documents in child windows, and acts on
 * command ids. m_documents maps each child window to its document, and two windows can share one.
 * A file passes through PlanOpening and CTDoc before AddChild gives it a window. Commands arrive
 * in OnCommand, while UpdateCommands brings menus, enabled states, title and panes in line with
 * the active window and has to follow a change of state. Questions go through replaceable
 * functions such as askSave and chooseFile.
 */
#include "programs/editor/windows/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <filesystem>

#include "base/FileDoor.h"
#include "base/SameFile.h"
#include "programs/editor/EditorCommands.h"
#include "programs/editor/EditorDoc.h"
#include "programs/editor/EditorStart.h"
#include "programs/editor/windows/AboutDialog.h"
#include "programs/editor/windows/CompareDialog.h"
#include "programs/editor/windows/EditorView.h"
#include "stepper/CloseQuestion.h"
#include "widgets/DesktopFiles.h"
#include "widgets/DialogButtons.h"
#include "widgets/Frames.h"
#include "widgets/HelpKeys.h"
#include "widgets/HexEditorDialog.h"
#include "widgets/Menus.h"
#include "widgets/Pictures.h"
#include "widgets/QtText.h"
#include "widgets/SplitChildFrame.h"
#include "widgets/TextView.h"
#include "widgets/models/WidgetHost.h"

namespace editor {

namespace {

namespace t = widgets::textcmd;
constexpr const char* kRecentSection = "Recent File List";
// Also the width of the id range for recent files: OnCommand takes kRecentFile to kRecentFile + 3
// as list positions 0 to 3.
constexpr int kRecentCount = 4;

// These need an active child window. UpdateCommands asks IsViewCommand first, so kLineNumber,
// which is in both groups, follows the view's answer; for Save and Save As, CanSave then has the
// last word.
bool NeedsDocument(std::uint32_t id)
{
    switch (id) {
    case cmd::kClose:
    case cmd::kSave:
    case cmd::kSaveAs:
    case cmd::kPrint:
    case cmd::kPrintPreview:
    case cmd::kNewWindow:
    case cmd::kSplit:
    case cmd::kCascade:
    case cmd::kTile:
    case cmd::kArrange:
    case cmd::kLineNumber:
    case cmd::kNextPane:
    case cmd::kPrevPane: return true;
    default: return false;
    }
}

// The commands the view handles.
bool IsViewCommand(std::uint32_t id)
{
    if (id == cmd::kNextError || id == cmd::kPrevError || id == cmd::kLineNumber ||
        id == static_cast<std::uint32_t>(t::kGoTo))
        return true;
    for (const widgets::TextKey& k : widgets::EditorKeyTable())
        if (static_cast<std::uint32_t>(k.command) == id)
            return true;
    return false;
}

// Cuts off the shortcut: "&Undo\tCtrl+Z" gives "&Undo". Without a tab, find returns npos and
// substr keeps the whole text.
QString MenuText(const std::string& text)
{
    return widgets::ToQt(text.substr(0, text.find('\t')));
}

widgets::HexEditorTexts EditorHexTexts()
{
    widgets::HexEditorTexts texts;
    texts.title = "Hex Editor";
    texts.objectName = "HexEditorDialog";
    texts.openFilter = "Hex File (*.bit *.rbk *.msk);;ALL (*)";
    texts.saveTitle = "Browse  TKE  Files";
    texts.saveFilter = "Hex File (*.bit *.rbk *.msk);;ALL (*)";
    texts.defaultSuffix = "HEX";
    texts.closeText = "&Close";
    texts.closeName = "close";
    texts.createMissing = true;
    return texts;
}

} // namespace

// The program's picture: a data file's page under a pencil.
QIcon EditorIcon()
{
    return widgets::PaintedIcon(32, 32, [](QPainter& g) {
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(QColor(40, 40, 60), 1.5));
        g.setBrush(Qt::white);
        g.drawRect(QRectF(5, 3, 19, 26));
        g.setPen(QPen(QColor(48, 96, 192), 2));
        // Four lines of writing at y 9, 14, 19 and 24, ending in turn at x 20 and x 16 for a
        // ragged edge.
        for (int i = 0; i < 4; ++i)
            g.drawLine(QPointF(9, 9 + 5 * i), QPointF(20 - (i % 2) * 4, 9 + 5 * i));
        QPainterPath pencil;
        pencil.moveTo(15, 27);
        pencil.lineTo(17, 21);
        pencil.lineTo(27, 11);
        pencil.lineTo(31, 15);
        pencil.lineTo(21, 25);
        pencil.closeSubpath();
        g.setPen(QPen(QColor(96, 64, 16), 1));
        g.setBrush(QColor(224, 176, 64));
        g.drawPath(pencil);
    });
}

CMainFrame::CMainFrame(const EditorContext& context, widgets::WidgetHost& host, QWidget* parent)
    : widgets::CMDIFrameWndEx(host, "MainWnd", parent), m_context(context), m_host(host),
      m_actions(new widgets::CommandActions(this)), m_client(new QMdiArea)
{
    setObjectName(QStringLiteral("EditorFrame"));
    setWindowTitle(QString::fromLatin1(kEditorTitle));
    // The program's picture on its window and on every window it opens.
    QApplication::setWindowIcon(EditorIcon());
    setWindowIcon(EditorIcon());
    m_actions->AddTable(EditorMenuCommands());
    // Find's result is used unchecked here and in UpdateCommands, so an id in EditorCommands also
    // needs an entry in the table added just above.
    for (const EditorCommand& c : EditorCommands())
        m_actions->Find(c.id)->setStatusTip(QString::fromLatin1(c.tip));
    // F1 and Shift+F1 are on no menu: the frame itself takes them.
    for (const std::uint32_t id : {cmd::kHelp, cmd::kContextHelp})
        addAction(m_actions->Find(id));
    for (std::uint32_t id : {cmd::kToolbar, cmd::kStatusBar, cmd::kLineNumber})
        m_actions->Find(id)->setCheckable(true);
    connect(m_actions, &widgets::CommandActions::triggered, this, &CMainFrame::OnCommand);

    m_client->setObjectName(QStringLiteral("workspace"));
    m_client->setViewMode(QMdiArea::TabbedView);
    m_client->setTabPosition(QTabWidget::South);
    m_client->setDocumentMode(true);
    setCentralWidget(m_client);
    connect(m_client, &QMdiArea::subWindowActivated, this, &CMainFrame::ActiveChanged);

    // Read before BuildMenus, which puts m_recent into the menu. Blank slots are skipped, so the
    // list has no gaps.
    for (int i = 1; i <= kRecentCount; ++i) {
        const std::string file = m_host.GetProfileString(kRecentSection, "File" + std::to_string(i), "");
        if (!file.empty())
            m_recent.push_back(file);
    }
    BuildToolBar();
    BuildStatusBar();
    BuildMenus(3);
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &CMainFrame::UpdateCommands);

    // The help keys below and the Help commands call through this member when used, so replacing
    // it redirects them together.
    openHelp = [this](const std::string& path) { widgets::OpenWithDesktop(m_host, path); };
    // The help keys in the program's dialogs open the page as Help does.
    widgets::InstallHelpKeys(
        this, [this] { return m_context.programDirectory + "/webhelp/html/qorEditor/index.htm"; },
        [this](const std::string& page) { openHelp(page); });
    // Yes gives 1, No gives 0, and Cancel or closing the box gives -1, the form handed to
    // stepper::MayCloseDocument.
    askSave = [this](const std::string& question) {
        const auto answer = QMessageBox::question(this, QStringLiteral("qorEditor"), widgets::ToQt(question),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        return answer == QMessageBox::Yes ? 1 : answer == QMessageBox::No ? 0 : -1;
    };
    // No is the default button, so a stray Enter does not overwrite a file.
    askReplace = [this](const std::string& question) {
        return QMessageBox::warning(this, QStringLiteral("qorEditor"), widgets::ToQt(question),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    chooseFile = [this](bool save, const std::string& extension) {
        if (save) {
            const QString ext = widgets::ToQt(extension);
            QFileDialog dialog(this, QStringLiteral("Save As"), QString(), QStringLiteral("Data File (*.%1)").arg(ext));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            // A file in use is refused before any question: the frame asks.
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
            dialog.setDefaultSuffix(ext);
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return std::string();
            return widgets::PathFromQt(dialog.selectedFiles().front());
        }
        return widgets::PathFromQt(QFileDialog::getOpenFileName(
            this, QStringLiteral("Open Data File"), QString(),
            QStringLiteral("FILE (*.jed *.isc *.rbt *.rbka *.mska *.bit *.rbk *.msk *.out)")));
    };
    // Comes last because it uses the toolbar, panes and menus built above; it sets the first
    // enabled states and the title.
    UpdateCommands();
}

// QWidget's destructor deletes the children when this class's members are already gone. A child
// window's destroyed signal would then reach the lambda that erases from m_documents, so
// connections from the children are cut first. The clipboard is no child of the frame and is cut
// on its own.
CMainFrame::~CMainFrame()
{
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->disconnect(this);
}

void CMainFrame::BuildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("Standard"));
    m_toolBar->setObjectName(QStringLiteral("toolbar"));
    m_toolBar->setIconSize(QSize(18, 18));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const ToolButton& b : EditorToolbar()) {
        if (b.id == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        // The button's own short text; the menus keep the command's.
        QAction* a = m_actions->Find(b.id);
        a->setIconText(QString::fromLatin1(b.text));
        m_toolBar->addAction(a);
        if (QWidget* button = m_toolBar->widgetForAction(a))
            button->setObjectName(QStringLiteral("tool%1").arg(b.id));
    }
}

// Fills m_panes, in which Pane later finds the labels by id.
void CMainFrame::BuildStatusBar()
{
    m_message = widgets::BuildStatusPanes(statusBar(), EditorStatusPanes(), m_panes);
}

// Resource 3 is for no active child window, 4 for one. The number is kept so that UpdateCommands,
// which runs often, rebuilds only when it changes; AddRecent rebuilds with the same number to show
// the new names.
void CMainFrame::BuildMenus(int resource)
{
    m_menuResource = resource;
    QMenuBar* bar = menuBar();
    bar->clear();
    for (const EditorMenu& menu : EditorMenus(resource)) {
        QMenu* popup = bar->addMenu(QString::fromLatin1(menu.title));
        connect(popup, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
        m_actions->FillMenu(popup, menu.commands, cmd::kRecentFile, m_recent);
    }
}

// --- documents ---

CTDoc* CMainFrame::DocumentOf(widgets::CSplitChildFrame* frame) const
{
    // A null frame is simply not found and gives null, so callers may pass ActiveChild's result
    // unchecked.
    const auto it = m_documents.find(frame);
    return it == m_documents.end() ? nullptr : it->second.get();
}

// Gives a document a window; New Window calls it again with the same document, and both windows
// then show one buffer. The title and modified lambdas hold a raw pointer. It stays valid because
// the share in m_documents is dropped only at the frame's destroyed signal, which ~QObject sends
// after the frame's own members are gone.
widgets::CSplitChildFrame* CMainFrame::AddChild(std::shared_ptr<CTDoc> document)
{
    widgets::CSplitChildFrame::Parts parts;
    CTDoc* raw = document.get();
    parts.makePane = [this, document] { return new CTView(document, m_host); };
    parts.title = [raw] { return raw->GetTitle(); };
    parts.modified = [raw] { return raw->IsModified(); };
    parts.objectName = "EditorDocumentWindow";
    struct Frame : widgets::CSplitChildFrame {
        Frame(widgets::WidgetHost& host, Parts p) : widgets::CSplitChildFrame(host, std::move(p)) { Build(); }
    };
    auto* frame = new Frame(m_host, std::move(parts));
    m_documents[frame] = document;
    // The buffer holds one callback. Setting it again for a second window changes nothing, as
    // DocumentModified updates the title of each window on the document.
    raw->Buffer().modifiedChanged = [this, raw](bool) { DocumentModified(raw); };
    frame->canCloseFrame = [this](widgets::CSplitChildFrame& f) { return CanCloseChild(f); };
    // Here frame serves only as a key, since the object is already mostly destroyed. The refresh
    // waits for the event loop, so that the MDI area can finish dropping the window first.
    connect(frame, &QObject::destroyed, this, [this, frame] {
        m_documents.erase(frame);
        QTimer::singleShot(0, this, &CMainFrame::UpdateCommands);
    });
    // Splitting makes panes later, so this runs again at panesChanged. UniqueConnection keeps
    // panes already connected from calling UpdateCommands twice, which works because the slot is a
    // member function and not a lambda.
    const auto watch = [this, frame] {
        for (widgets::CTextView* pane : frame->AllPanes())
            connect(pane, &widgets::CTextView::stateChanged, this, &CMainFrame::UpdateCommands, Qt::UniqueConnection);
    };
    watch();
    connect(frame, &widgets::CSplitChildFrame::panesChanged, this, watch);
    m_client->addSubWindow(frame);
    frame->show();
    m_client->setActiveSubWindow(frame);
    m_lastActive = frame;
    frame->ActivePane()->setFocus();
    UpdateCommands();
    return frame;
}

widgets::CSplitChildFrame* CMainFrame::NewDocument()
{
    auto document = std::make_shared<CTDoc>();
    document->OnNewDocument(++m_newCount);
    return AddChild(std::move(document));
}

// The window of a document that stands for this file, under any spelling of
// its name; none when the file is not open.
widgets::CSplitChildFrame* CMainFrame::WindowOf(const std::string& path) const
{
    for (const auto& [frame, doc] : m_documents)
        if (bkit::IsSameTarget(doc->GetPathName(), path))
            return frame;
    return nullptr;
}

widgets::CSplitChildFrame* CMainFrame::OpenDataFile(const std::string& path, bool fromOpenCommand)
{
    // A file already open is shown in its window, edits and all: a second
    // window on it would hold it, and neither could then save.
    if (widgets::CSplitChildFrame* open = WindowOf(path)) {
        m_client->setActiveSubWindow(open);
        open->ActivePane()->setFocus();
        UpdateCommands();
        return open;
    }
    bool listingFailed = false;
    // The plan's shown is the file that gets read, which can be a temporary one. A failed listing
    // is reported for the Open command but does not end the opening by itself; a plan that is not
    // ok does.
    const Opening opening = PlanOpening(m_context, path, listingFailed);
    if (listingFailed && fromOpenCommand)
        m_host.ShowMessageBox("Cannot Open File\r\n");
    if (!opening.ok) {
        m_host.ShowMessageBox(opening.error);
        return nullptr;
    }
    auto document = std::make_shared<CTDoc>();
    std::string error;
    const bool loaded =
        document->OnOpenDocument(opening.shown, opening.dataFile, opening.hexDump, opening.plainText, error);
    // Loading is over by now, so the temporary file goes before the check below, whether or not
    // the load worked.
    if (opening.temporary) {
        bkit::RemoveFile(opening.shown, {});
    }
    if (!loaded) {
        m_host.ShowMessageBox(error);
        return nullptr;
    }
    // The list gets the name asked for, not opening.shown, and only after a successful load.
    AddRecent(path);
    return AddChild(std::move(document));
}

// Save turns into Save As when the document has no path yet, and "out" is then the extension
// offered. False covers a refusal, a cancelled box and a failed write alike; CanCloseChild hands
// this result to MayCloseDocument.
bool CMainFrame::SaveDocument(widgets::CSplitChildFrame& frame, bool saveAs)
{
    CTDoc* document = DocumentOf(&frame);
    if (!document)
        return false;
    std::string error;
    bool saved = false;
    // Qt stacks override cursors, so each set needs its own restore. The normal pointer returns
    // for the file box and the replace question, and the early returns below leave nothing on the
    // stack.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (saveAs || document->GetPathName().empty()) {
        QApplication::restoreOverrideCursor();
        const std::string extension = document->GetPathName().empty() ? "out" : document->Extension();
        if (extension.empty())
            return false;
        const std::string path = chooseFile(true, extension);
        if (path.empty() || !MayReplace(*document, path))
            return false;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        saved = document->SaveAs(path, error);
        if (saved)
            AddRecent(path);
    } else {
        saved = document->Save(error);
    }
    QApplication::restoreOverrideCursor();
    if (!saved && !error.empty())
        m_host.ShowMessageBox(error);
    DocumentModified(document);
    UpdateCommands();
    return saved;
}

// The refusal comes first, so the user is not asked about replacing a file that would be refused
// anyway. With an error code, exists returns false on failure, so a path that cannot be examined
// passes here and SaveAs has to report the trouble.
bool CMainFrame::MayReplace(const CTDoc& document, const std::string& path)
{
    if (const std::string refused = document.RefusalFor(path); !refused.empty()) {
        m_host.ShowMessageBox(refused + ".\r\n");
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return true;
    return askReplace(std::filesystem::path(path).filename().string() +
                      " already exists.\nDo you want to replace it?");
}

// Closing one of several windows loses no edits, so the save question is left out while another
// window holds the document. With two windows on one file, the first closes at once and the second
// goes through MayCloseDocument.
bool CMainFrame::CanCloseChild(widgets::CSplitChildFrame& frame)
{
    CTDoc* document = DocumentOf(&frame);
    if (!document)
        return true;
    for (const auto& [other, doc] : m_documents)
        if (other != &frame && doc.get() == document)
            return true; // another window keeps the document
    return stepper::MayCloseDocument(*document, askSave, [&] { return SaveDocument(frame, false); });
}

void CMainFrame::DocumentModified(CTDoc* document)
{
    for (const auto& [frame, doc] : m_documents)
        if (doc.get() == document)
            frame->UpdateTitle();
    UpdateTitle();
}

void CMainFrame::AddRecent(const std::string& named)
{
    // The list outlives the folder the program started in: a name given
    // on the command line is kept as the full path it stood for.
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(named, ec).lexically_normal().string();
    const std::string& path = ec || absolute.empty() ? named : absolute;
    // The name may refer to an entry of m_recent, as when a recent file is opened, so the new list
    // is made of copies before m_recent is replaced. With a, b, c, d kept, opening c gives c, a,
    // b, d, and opening e gives e, a, b, c and drops d.
    std::vector<std::string> list{path};
    for (const std::string& p : m_recent)
        if (p != path && static_cast<int>(list.size()) < kRecentCount)
            list.push_back(p);
    m_recent = list;
    // All four slots are written, unused ones as blanks, so an older name does not come back at
    // the next start.
    for (int i = 0; i < kRecentCount; ++i)
        m_host.WriteProfileString(kRecentSection, "File" + std::to_string(i + 1),
                                  i < static_cast<int>(m_recent.size()) ? m_recent[static_cast<std::size_t>(i)] : "");
    BuildMenus(m_menuResource);
}

// When the MDI area names no current window, the last active one stands in as long as the area
// still holds it, so commands keep their target. Null means there is no child window to act on.
widgets::CSplitChildFrame* CMainFrame::ActiveChild() const
{
    QMdiSubWindow* current = m_client->currentSubWindow();
    if (!current && m_lastActive && m_client->subWindowList().contains(m_lastActive.data()))
        current = m_lastActive.data();
    return qobject_cast<widgets::CSplitChildFrame*>(current);
}

// The cast is unchecked and rests on makePane in AddChild, which creates nothing but CTView.
CTView* CMainFrame::ActiveView() const
{
    widgets::CSplitChildFrame* frame = ActiveChild();
    return frame ? static_cast<CTView*>(frame->ActivePane()) : nullptr;
}

QLabel* CMainFrame::Pane(std::uint32_t id) const
{
    const auto it = m_panes.find(id);
    return it == m_panes.end() ? nullptr : it->second;
}

// A null active window does not clear m_lastActive, as ActiveChild falls back on it.
void CMainFrame::ActiveChanged()
{
    if (m_client->activeSubWindow())
        m_lastActive = m_client->activeSubWindow();
    UpdateCommands();
}

// A new document is made before the frame is shown, but a named file is opened after, so messages
// about it appear over a visible window. False means that the file could not be opened, and
// ProgramMain then ends with the failure code.
bool CMainFrame::Start(const std::string& file)
{
    if (file.empty())
        NewDocument();
    // Beside the left edge, as wide and high as the screen allows, unless a
    // place was kept.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        // A free area of 1920 by 1080 at 0,0 gives x 20, width 1900 and height 1080; the width is
        // not set below 200. RestorePosition follows, so that a kept place wins.
        setGeometry(room.left() + 20, room.top(), std::max(room.width() - 20, 200), room.height());
    }
    show();
    RestorePosition();
    // The first document window is maximised, after its own place (kept
    // in the profile) has been put back at its first show.
    const auto maximise = [this] {
        QMetaObject::invokeMethod(
            this, [this] {
                // Looked up when the queued call runs, so a window closed in the meantime is not
                // touched.
                if (QMdiSubWindow* first = m_client->currentSubWindow())
                    first->showMaximized();
            },
            Qt::QueuedConnection);
    };
    if (file.empty()) {
        maximise();
        return true;
    }
    if (!OpenDataFile(file))
        return false;
    maximise();
    return true;
}

// --- commands ---

void CMainFrame::UpdateCommands()
{
    widgets::CSplitChildFrame* child = ActiveChild();
    CTView* view = ActiveView();
    CTDoc* document = DocumentOf(child);
    const int resource = child ? 4 : 3;
    if (resource != m_menuResource)
        BuildMenus(resource);
    for (const EditorCommand& c : EditorCommands()) {
        bool enabled = true;
        if (IsViewCommand(c.id))
            enabled = view && view->IsCommandEnabled(static_cast<int>(c.id));
        else if (NeedsDocument(c.id))
            enabled = child != nullptr;
        if (c.id == cmd::kSave || c.id == cmd::kSaveAs)
            enabled = document && document->CanSave();
        m_actions->Find(c.id)->setEnabled(enabled);
    }
    // Before the frame is shown its bars report themselves as not visible, so the ticks are set
    // regardless until then.
    m_actions->Find(cmd::kToolbar)->setChecked(m_toolBar->isVisible() || !isVisible());
    m_actions->Find(cmd::kStatusBar)->setChecked(statusBar()->isVisible() || !isVisible());
    m_actions->Find(cmd::kLineNumber)->setChecked(view && view->MarginShown());
    m_actions->Find(t::kUndo)->setText(MenuText(view ? view->Editor().UndoMenuText() : "&Undo"));
    m_actions->Find(t::kRedo)->setText(MenuText(view ? view->Editor().RedoMenuText() : "&Redo"));
    for (std::size_t i = 0; i < m_recent.size(); ++i)
        if (QAction* a = m_actions->Find(cmd::kRecentFile + static_cast<std::uint32_t>(i)))
            a->setEnabled(true);
    UpdateTitle();
    UpdatePanes();
}

// The active document's name, marked while it holds edits not saved.
void CMainFrame::UpdateTitle()
{
    // Qt shows "[*]" as a star while the window is marked modified: a document titled a.isc with
    // edits ends the title in " - a.isc*". With no document the placeholder is left out and the
    // flag is false.
    const CTDoc* document = DocumentOf(ActiveChild());
    setWindowTitle(QString::fromLatin1(kEditorTitle) +
                   (document ? QStringLiteral(" - ") + widgets::PathToQt(document->GetTitle()) + QStringLiteral("[*]")
                             : QString()));
    setWindowModified(document && document->IsModified());
}

void CMainFrame::UpdatePanes()
{
    CTView* view = ActiveView();
    // An empty text also disables its pane, and an id without a pane is passed over.
    const auto set = [this](std::uint32_t id, const std::string& text) {
        if (QLabel* label = Pane(id)) {
            label->setText(widgets::ToQt(text));
            label->setEnabled(!text.empty());
        }
    };
    set(kPanePosition, view ? view->Editor().PositionText() : "");
    set(kPaneLineEnd, view ? view->Editor().LineEndModeText() : "");
    set(kPaneOverwrite, view && view->Editor().Overwrite() ? "OVR" : "");
    set(kPaneReadOnly, view && view->Editor().Buffer() && view->Editor().Buffer()->IsReadOnlyMode() ? "Read" : "");
}

// Recent files form a range of ids and are tested before the switch. The frame's own commands are
// cases that return, and an id left over goes to the active view if IsViewCommand knows it;
// otherwise nothing happens.
void CMainFrame::OnCommand(std::uint32_t id)
{
    widgets::CSplitChildFrame* child = ActiveChild();
    CTView* view = ActiveView();
    if (id >= cmd::kRecentFile && id < cmd::kRecentFile + kRecentCount) {
        const std::size_t i = id - cmd::kRecentFile;
        if (i < m_recent.size())
            OpenDataFile(m_recent[i]);
        return;
    }
    switch (id) {
    case cmd::kNew: NewDocument(); return;
    case cmd::kOpen: {
        const std::string path = chooseFile(false, std::string());
        if (!path.empty())
            OpenDataFile(path, true);
        return;
    }
    case cmd::kClose:
        if (child)
            child->close();
        return;
    case cmd::kSave:
    case cmd::kSaveAs:
        if (child)
            SaveDocument(*child, id == cmd::kSaveAs);
        return;
    case cmd::kPrint:
    case cmd::kPrintPreview:
        if (view)
            view->OnCommand(static_cast<int>(id));
        return;
    case cmd::kPrintSetup: widgets::CTextView::PageSetupDialog(m_host, kProfilePrefix, this); return;
    case cmd::kExit: close(); return;
    case cmd::kCompare: Compare(); return;
    case cmd::kHexEditor: HexEditor(); return;
    case cmd::kAbout: {
        CAboutDlg about(this);
        about.exec();
        return;
    }
    case cmd::kHelpTopics:
    case cmd::kHelp:
    case cmd::kContextHelp: openHelp(m_context.programDirectory + "/webhelp/html/qorEditor/index.htm"); return;
    case cmd::kToolbar:
        m_toolBar->setVisible(!m_toolBar->isVisible());
        UpdateCommands();
        return;
    case cmd::kStatusBar:
        statusBar()->setVisible(!statusBar()->isVisible());
        UpdateCommands();
        return;
    case cmd::kNewWindow:
        if (view)
            AddChild(view->SharedDocument());
        return;
    case cmd::kSplit:
        if (child)
            child->SplitCommand();
        return;
    case cmd::kNextPane:
    case cmd::kPrevPane:
        if (child) {
            const std::vector<widgets::CTextView*>& panes = child->AllPanes();
            const auto at = std::find(panes.begin(), panes.end(), child->ActivePane());
            const std::size_t i = static_cast<std::size_t>(at - panes.begin());
            // Steps round in a ring: with three panes and the first active, next gives 1 and
            // previous gives (0 + 3 - 1) % 3 = 2. Adding the size first keeps the unsigned value
            // from going below zero.
            const std::size_t next =
                id == cmd::kNextPane ? (i + 1) % panes.size() : (i + panes.size() - 1) % panes.size();
            panes[next]->setFocus();
        }
        return;
    case cmd::kCascade:
        // Tabbed windows have no places of their own, so the area leaves tabbed view before it
        // arranges them.
        m_client->setViewMode(QMdiArea::SubWindowView);
        m_client->cascadeSubWindows();
        return;
    case cmd::kTile:
        m_client->setViewMode(QMdiArea::SubWindowView);
        m_client->tileSubWindows();
        return;
    case cmd::kArrange: {
        m_client->setViewMode(QMdiArea::SubWindowView);
        // Lines up the minimised windows along the bottom edge from the left: two of width 160 go
        // to x 0 and x 160.
        int x = 0;
        for (QMdiSubWindow* w : m_client->subWindowList()) {
            if (!w->isMinimized())
                continue;
            w->move(x, m_client->viewport()->height() - w->height());
            x += w->width();
        }
        return;
    }
    default: break;
    }
    if (view && IsViewCommand(id)) {
        // The view takes the focus first, so that typing goes on in the text after a click on the
        // toolbar.
        view->setFocus();
        view->OnCommand(static_cast<int>(id));
        UpdateCommands();
    }
}

// The comparison has already run when exec returns Accepted, and what is left is to show the
// report. Cancelling or an empty report name opens nothing.
void CMainFrame::Compare()
{
    CCompareDlg dialog(m_context, m_host, this);
    if (dialog.exec() != QDialog::Accepted || dialog.Output().empty())
        return;
    OpenDataFile(dialog.Output());
}

void CMainFrame::HexEditor()
{
    // Every use opens another window of its own.
    auto* editor = new widgets::CHexEditorDlg(m_host, EditorHexTexts(), this);
    // Opened with show and not exec, so the frame can be used meanwhile. The frame is the parent
    // and deletes the window at the latest when it goes itself.
    editor->SetModeless(true);
    editor->show();
}

// Each child window is closed in turn and can refuse through canCloseFrame. The first refusal
// keeps the program running, though windows closed before it stay closed. The base handler runs
// only once all have closed.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    for (QMdiSubWindow* w : m_client->subWindowList()) {
        if (!w->close()) {
            event->ignore();
            return;
        }
    }
    widgets::CMDIFrameWndEx::closeEvent(event);
}

} // namespace editor
