/*
 * Assembles the main window and turns what the user does in menus, tool bars, shortcuts and the
 * file tree into calls on the core and its generator. Command actions meet in OnCommand();
 * handlers that change documents or settings then call RebuildTree(), because the tree is only a
 * disposable picture of the generator's state. RebuildTree() ends in UpdateCommands(), which works
 * out afresh what is enabled from the generator, the current tree item, the active document window
 * and m_listInFront. Generation runs on a worker thread, and IsGenerating() is the gate that other
 * handlers test until the queued generated signal reaches Finished().
 */
#include "programs/promwright/windows/PromwrightFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

#include <filesystem>
#include <memory>
#include <utility>

#include "programs/promwright/app/CommandLine.h"
#include "programs/promwright/app/Documents.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/generators/CGenerateFile.h"
#include "programs/promwright/windows/AboutDialog.h"
#include "programs/promwright/windows/CrcCalculatorDialog.h"
#include "programs/promwright/windows/DocumentWindow.h"
#include "programs/promwright/windows/FileSettingsDialog.h"
#include "programs/promwright/windows/FindDialog.h"
#include "programs/promwright/windows/QEditor.h"
#include "programs/promwright/windows/QtPromwrightUi.h"
#include "programs/promwright/windows/SplashScreen.h"
#include "rules/CharFileUtil.h"
#include "widgets/DesktopFiles.h"
#include "widgets/FlatPopupMenu.h"
#include "widgets/HelpKeys.h"
#include "widgets/Menus.h"
#include "widgets/Pictures.h"
#include "widgets/QtText.h"
#include "widgets/TextView.h"
#include "widgets/models/TextEditor.h"

namespace promwright {

namespace {

// What a list item stands for.
enum Role { kTopInput = 1, kTopOutput, kTopSettings, kEntry, kSetting };
// Holds a Role. Roles start at 1, so the 0 that toInt() gives for an unset value, or that
// RebuildTree() uses for no current item, matches none of them.
constexpr int kRoleData = Qt::UserRole;
// Holds the address of a CSettings as a quintptr. The three top items leave it unset, which
// SettingOf() reads back as null. The tree does not own the object.
constexpr int kSettingData = Qt::UserRole + 1;

// The output types in the box's order.
const char* const kTypes[] = {
    "Please Select Output File Format...",
    "Bitstream (*.bit; *.rbt; *.msk; *.mska; *.rbk; *.rbka; *.pcm; *.exo; *.mcs; *.xtek)",
    "PROM File (*.exo; *.mcs; *.xtek)",
    "Serial Vector Format (*.svf)",
    "In-System Configuration Data File (*.isc)",
    "JEDEC (*.jed)",
    "STAPL File (*.stp)",
};

// The one small picture on every item that offers values: three dots, as
// after a command that offers more; no triangle, which the tree's own
// expanders already are.
const QIcon& OffersValuesMarker()
{
    // Painted on the first call and kept from then on. A namespace-level icon would be built
    // before QApplication exists, which Qt does not allow for pixmaps.
    static const QIcon marker = widgets::PaintedIcon(11, 9, [](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 60, 60));
        // The centres lie 4 apart with a radius of 1.3, so 1.4 stays free between two dots. The
        // row spans 0.2 to 10.8 of the 11 wide picture.
        for (const qreal x : {1.5, 5.5, 9.5})
            p.drawEllipse(QPointF(x, 6.5), 1.3, 1.3);
    });
    return marker;
}

} // namespace

// The order of the steps below matters: the command actions come first because docks, menus and
// tool bars look them up by id, and the first OnSelectFileType() comes last because it reaches
// widgets that the Build methods create.
CPromwrightFrame::CPromwrightFrame(PromwrightMainWindow& core, QtPromwrightUi& ui, widgets::WidgetHost& host)
    : widgets::CFrameWndEx(host), m_core(core), m_ui(ui), m_host(host), m_actions(new widgets::CommandActions(this)),
      m_find(new CFindDlg(this))
{
    setObjectName(QStringLiteral("PromwrightMainWindow"));
    setWindowTitle(QString::fromLatin1(PromwrightMainWindow::GetTitle()));
    // The program's picture on its window and on every window it opens.
    QApplication::setWindowIcon(PromwrightIcon());
    setWindowIcon(PromwrightIcon());
    // QMainWindow's built-in popup would show and hide docks and tool bars directly, leaving the
    // check marks of the Tree View, Status Window and toolbar commands out of step.
    setContextMenuPolicy(Qt::NoContextMenu);
    m_workspace = new QMdiArea(this);
    m_workspace->setObjectName(QStringLiteral("workspace"));
    m_workspace->setBackground(palette().dark());
    setCentralWidget(m_workspace);
    BuildCommands();
    // F1 here and in every dialog opens the page as Help > Help does.
    widgets::InstallHelpKeys(
        this, [this] { return HelpPage(); }, [this](const std::string& page) { OpenHelp(page); });
    BuildDocks();
    BuildMenus();
    // Comes after BuildMenus(), whose tool bar break starts the row with the output type; the font
    // bar then lands on that same row.
    BuildFontBar();
    m_ui.SetParentWindow(this);
    // Set only after BuildDocks(), since AppendStatus() writes into m_status.
    m_ui.statusSink = [this](const std::string& text) { AppendStatus(text); };
    connect(m_workspace, &QMdiArea::subWindowActivated, this, [this] { UpdateCommands(); });
    // The signal is emitted on the worker thread. Queued delivery runs Finished() on the window's
    // thread, where it may touch widgets and join the worker; a thread cannot join itself.
    connect(this, &CPromwrightFrame::generated, this, &CPromwrightFrame::Finished, Qt::QueuedConnection);
    // Gives the tree and the commands their first state. It runs through RebuildTree() and
    // UpdateCommands(), so the type box, both font boxes and the list must already exist.
    OnSelectFileType(0);
    resize(900, 640);
    // The output type is the first choice a user makes.
    m_type->setFocus();
}

CPromwrightFrame::~CPromwrightFrame()
{
    // The worker uses both this window and the generator, so it has to end before anything is torn
    // down. Destroying a std::thread that is still joinable would also terminate the program.
    if (m_worker.joinable())
        m_worker.join();
    // The sink captured this window, and a status text arriving later would be written into a
    // destroyed object.
    m_ui.statusSink = nullptr;
    m_ui.SetParentWindow(nullptr);
    // The documents' windows go before the documents.
    for (CTextDoc* d : m_core.GetGenerator() ? m_core.GetGenerator()->GetDocuments() : std::vector<CTextDoc*>{})
        if (auto* w = dynamic_cast<CDocumentWindow*>(d->GetView()))
            delete w;
}

void CPromwrightFrame::BuildCommands()
{
    // One letter per item in each menu: Save keeps S, Save As takes its V.
    m_actions->AddTable({
        {kOpen, "&Open Input Data File...", "Ctrl+O"},
        {kAddOutput, "&Add Output Data File...", ""},
        {kSave, "&Save...", "Ctrl+S"},
        {kSaveAs, "Sa&ve As...", ""},
        {kPrint, "&Print...", "Ctrl+P"},
        {kExit, "E&xit", ""},
        {kCopy, "&Copy", "Ctrl+C"},
        {kSelectAll, "&Select All", "Ctrl+A"},
        {kFind, "&Find...", "Ctrl+F"},
        {kFindNext, "F&ind Next", "F3"},
        {kRemoveFile, "&Remove File", "Delete"},
        {kClearStatus, "C&lear Status Window", ""},
        {kMoveUp, "&Move File Up", ""},
        {kMoveDown, "Move File &Down", ""},
        {kViewLog, "&View Log...", ""},
        {kClearLog, "&Clear Log", ""},
        {kTreeView, "T&ree View", ""},
        {kStatusWindow, "&Status Window", ""},
        {kFileSettings, "&File Settings...", ""},
        {kGenerate, "&Generate", "Ctrl+G"},
        {kCrc, "&CRC Calculator", ""},
        {kTile, "&Tile", ""},
        {kHelp, "&Help...", ""},
        {kAbout, "&About...", ""},
        {kStandardBar, "Standard Toolbar", ""},
        {kViewBar, "View Toolbar", ""},
    });
    // What the status bar says of a command while it is under the pointer.
    static const std::pair<std::uint32_t, const char*> kTips[] = {
        {kOpen, "Open Input Data File"},
        {kSave, "Save"},
        {kSaveAs, "Save As"},
        {kPrint, "Print..."},
        {kExit, "Exit"},
        {kCopy, "Copy"},
        {kSelectAll, "Select All"},
        {kFind, "Find..."},
        {kFindNext, "Find Next"},
        {kRemoveFile, "Remove File"},
        {kClearStatus, "Clear Status Window"},
        {kMoveUp, "Move File Up"},
        {kMoveDown, "Move File Down"},
        {kViewLog, "View Log..."},
        {kClearLog, "Clear Log"},
        {kTreeView, "Tree View"},
        {kStatusWindow, "Status Window"},
        {kFileSettings, "File Settings..."},
        {kGenerate, "Generate"},
        {kCrc, "CRC Calculator"},
    };
    // Find() is dereferenced without a test, so an id listed in kTips must also stand in the
    // action table above.
    for (const auto& [id, tip] : kTips)
        m_actions->Find(id)->setStatusTip(QString::fromLatin1(tip));
    // The documents are read-only: Save stays off, Save As writes a copy.
    m_actions->Find(kSave)->setEnabled(false);
    // These four start checked because their docks and tool bars start out shown. OnCommand()
    // later copies the check mark to the visibility.
    for (const std::uint32_t id : std::initializer_list<std::uint32_t>{kTreeView, kStatusWindow, kStandardBar, kViewBar}) {
        m_actions->Find(id)->setCheckable(true);
        m_actions->Find(id)->setChecked(true);
    }
    // The window holds the actions itself, so their shortcuts do not depend on a tool bar that the
    // user can hide.
    for (QAction* a : m_actions->findChildren<QAction*>())
        addAction(a);
    connect(m_actions, &widgets::CommandActions::triggered, this, [this](std::uint32_t id) { OnCommand(id); });
}

void CPromwrightFrame::BuildMenus()
{
    auto* bar = menuBar();
    // An id of 0 in a list stands for a separator, which is possible because the Command values
    // start at 1. The same holds for the tool bar helper below.
    auto add = [this](QMenu* menu, std::initializer_list<std::uint32_t> ids) {
        for (const std::uint32_t id : ids) {
            if (id == 0)
                menu->addSeparator();
            else
                menu->addAction(m_actions->Find(id));
        }
    };
    add(bar->addMenu(QStringLiteral("&File")), {kOpen, kAddOutput, 0, kSave, kSaveAs, 0, kPrint, 0, kExit});
    add(bar->addMenu(QStringLiteral("&Edit")), {kCopy, kSelectAll, kFind, kFindNext, kRemoveFile, kClearStatus});
    QMenu* viewMenu = bar->addMenu(QStringLiteral("&View"));
    add(viewMenu, {kMoveUp, kMoveDown, 0, kViewLog, kClearLog, 0, kTreeView, kStatusWindow, 0});
    add(viewMenu->addMenu(QStringLiteral("&Toolbars")), {kStandardBar, kViewBar});
    add(bar->addMenu(QStringLiteral("&Project")), {kFileSettings, 0, kGenerate});
    add(bar->addMenu(QStringLiteral("&Tool")), {kCrc});
    m_windowMenu = bar->addMenu(QStringLiteral("&Window"));
    // Document windows come, go and hide while the program runs, so this menu is filled anew
    // whenever it is about to open.
    connect(m_windowMenu, &QMenu::aboutToShow, this, &CPromwrightFrame::FillWindowMenu);
    add(bar->addMenu(QStringLiteral("&Help")), {kHelp, 0, kAbout});

    auto fill = [this](QToolBar* toolBar, std::initializer_list<std::uint32_t> ids) {
        for (const std::uint32_t id : ids) {
            if (id)
                toolBar->addAction(m_actions->Find(id));
            else
                toolBar->addSeparator();
        }
    };
    m_standardBar = addToolBar(QStringLiteral("Standard Toolbar"));
    m_standardBar->setObjectName(QStringLiteral("standardToolBar"));
    fill(m_standardBar, {kOpen, kSave, 0, kCopy});
    m_viewBar = addToolBar(QStringLiteral("View Toolbar"));
    m_viewBar->setObjectName(QStringLiteral("viewToolBar"));
    fill(m_viewBar, {kMoveUp, kMoveDown, 0, kViewLog, 0, kTreeView, kStatusWindow});
    // The output type and the font on a row of their own: beside the
    // others a narrow window hid them behind the bar's overflow button.
    addToolBarBreak();
    auto* types = addToolBar(QStringLiteral("Output Type"));
    types->setObjectName(QStringLiteral("outputTypeBar"));
    m_type = new QComboBox(types);
    m_type->setObjectName(QStringLiteral("outputType"));
    m_type->setAccessibleName(QStringLiteral("Output type"));
    m_type->setMinimumWidth(150);
    auto* label = new QLabel(QStringLiteral("O&utput Type: "), types);
    // The mnemonic in the label, Alt+U, moves the focus to the box.
    label->setBuddy(m_type);
    types->addWidget(label);
    // The box's index is the index into kTypes, and OnSelectFileType() relies on that. Sorting or
    // filtering the box would select the wrong type.
    for (const char* t : kTypes)
        m_type->addItem(QString::fromLatin1(t));
    types->addWidget(m_type);
    types->addAction(m_actions->Find(kGenerate));
    // activated fires for a user's choice only, so the setCurrentIndex() calls inside
    // OnSelectFileType() do not call it again.
    connect(m_type, qOverload<int>(&QComboBox::activated), this, &CPromwrightFrame::OnSelectFileType);
}

void CPromwrightFrame::BuildFontBar()
{
    auto* bar = addToolBar(QStringLiteral("Font Toolbar"));
    bar->setObjectName(QStringLiteral("fontToolBar"));
    m_fontFamily = new QComboBox(bar);
    m_fontFamily->setObjectName(QStringLiteral("fontFamily"));
    m_fontFamily->setAccessibleName(QStringLiteral("Font"));
    // A column is one character wide: only fixed-pitch families.
    for (const QString& family : QFontDatabase::families())
        if (QFontInfo(QFont(family, 12)).fixedPitch())
            m_fontFamily->addItem(family);
    m_fontSize = new QComboBox(bar);
    m_fontSize->setObjectName(QStringLiteral("fontSize"));
    m_fontSize->setAccessibleName(QStringLiteral("Font size"));
    for (const int size : QFontDatabase::standardSizes())
        m_fontSize->addItem(QString::number(size));
    bar->addWidget(m_fontFamily);
    bar->addWidget(m_fontSize);
    Inifile& ini = m_core.GetIniFile();
    const QString family = widgets::ToQt(ini.GetValue("Font", "Font", "Courier New"));
    int at = m_fontFamily->findText(family);
    // A family the system lacks: the one it stands in with, when listed.
    if (at < 0)
        at = m_fontFamily->findText(QFontInfo(QFont(family)).family());
    if (at >= 0)
        m_fontFamily->setCurrentIndex(at);
    // A stored size that is not in the list, such as "13", is not found and leaves the first entry
    // selected, as Qt does once a box has been filled.
    at = m_fontSize->findText(widgets::ToQt(ini.GetValue("Font", "Font Size", "10")));
    if (at >= 0)
        m_fontSize->setCurrentIndex(at);
    // Off until a document window is active; UpdateCommands() switches both boxes from then on.
    m_fontFamily->setEnabled(false);
    m_fontSize->setEnabled(false);
    // textActivated reports user choices only, so restoring the stored font above writes nothing
    // back to the ini file.
    connect(m_fontFamily, &QComboBox::textActivated, this, [this](const QString& t) { FontChosen("Font", t); });
    connect(m_fontSize, &QComboBox::textActivated, this, [this](const QString& t) { FontChosen("Font Size", t); });
}

QFont CPromwrightFrame::CurrentFont() const
{
    // Text that is no number gives 0 and falls back to 10 points: "12" gives 12, an empty box
    // gives 10.
    const int size = m_fontSize->currentText().toInt();
    QFont font(m_fontFamily->currentText(), size > 0 ? size : 10);
    // A matching hint for Qt: when the family is missing, a fixed-pitch substitute is preferred,
    // which the text columns need.
    font.setFixedPitch(true);
    return font;
}

// key is the name under the ini's "Font" section, either "Font" or "Font Size". Only the active
// window is changed here; WindowOf() gives document windows a font source that reads
// CurrentFont().
void CPromwrightFrame::FontChosen(const char* key, const QString& text)
{
    if (CDocumentWindow* active = ActiveDocumentWindow())
        active->SetTextFont(CurrentFont());
    m_core.GetIniFile().SetValue("Font", key, text.toStdString());
    m_core.GetIniFile().Write();
}

// The tree reacts to Enter as to a double click.
class FileListTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    // Set by BuildDocks(). While it is empty, Enter falls through to the tree's own handling.
    std::function<void(QTreeWidgetItem*)> activate;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Covers both the main Enter key and the one on the keypad. Without a current item the key
        // goes to the base class.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem() && activate) {
            activate(currentItem());
            return;
        }
        QTreeWidget::keyPressEvent(event);
    }
};

void CPromwrightFrame::BuildDocks()
{
    // The local pointer keeps the derived type, which is needed to set activate; m_list only knows
    // a QTreeWidget.
    auto* list = new FileListTree;
    m_list = list;
    m_list->setObjectName(QStringLiteral("fileList"));
    // Docked, the views are heard by their docks' titles.
    m_list->setAccessibleName(QStringLiteral("Files"));
    m_list->setHeaderLabels({QStringLiteral("Input/Output/Settings")});
    m_list->setRootIsDecorated(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->activate = [this](QTreeWidgetItem* item) { OnActivate(item); };
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { OnActivate(item); });
    // Moving through the list counts as using it, so Delete and the moves act on its entry again.
    // The list has no caret, hence the position label goes away.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] {
        m_listInFront = true;
        m_position->hide();
        UpdateCommands();
    });
    // eventFilter() learns from this when the list takes the focus; m_status and the document
    // views get the same filter.
    m_list->installEventFilter(this);
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { OnContextMenu(m_list->itemAt(at)); });
    m_listDock = new QDockWidget(QStringLiteral("Files"), this);
    m_listDock->setObjectName(QStringLiteral("fileListDock"));
    m_listDock->setWidget(m_list);
    // Movable only: without a close button or floating, the dock can be hidden just through its
    // command, so the command's check mark stays true.
    m_listDock->setFeatures(QDockWidget::DockWidgetMovable);
    addDockWidget(Qt::LeftDockWidgetArea, m_listDock);
    resizeDocks({m_listDock}, {320}, Qt::Horizontal);

    m_status = new QPlainTextEdit;
    m_status->setObjectName(QStringLiteral("statusWindow"));
    m_status->setAccessibleName(QStringLiteral("Status"));
    m_status->setReadOnly(true);
    m_statusDock = new QDockWidget(QStringLiteral("Status"), this);
    m_statusDock->setObjectName(QStringLiteral("statusDock"));
    m_statusDock->setWidget(m_status);
    m_statusDock->setFeatures(QDockWidget::DockWidgetMovable);
    addDockWidget(Qt::BottomDockWidgetArea, m_statusDock);
    m_status->installEventFilter(this);
    // Clear Status Window follows the text, so the first message enables it and an emptied window
    // disables it.
    connect(m_status, &QPlainTextEdit::textChanged, this,
            [this] { m_actions->Find(kClearStatus)->setEnabled(!m_status->document()->isEmpty()); });
    // The block number and the position in the block are both zero-based, which is what
    // ShowPosition() expects. AppendStatus() moves this caret too and so brings the label up.
    connect(m_status, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        const QTextCursor at = m_status->textCursor();
        ShowPosition(at.blockNumber(), at.positionInBlock());
    });

    m_position = new QLabel(this);
    m_position->setObjectName(QStringLiteral("position"));
    statusBar()->addPermanentWidget(m_position);
    m_position->hide();
}

void CPromwrightFrame::ShowPosition(int line, int column)
{
    m_position->setText(QStringLiteral("  Ln %1, Col %2  ").arg(line + 1).arg(column + 1));
    m_position->show();
}

void CPromwrightFrame::AppendStatus(const std::string& text)
{
    // A cursor of its own writes at the end wherever the user's caret stands, and it can edit
    // although the widget is read-only. Making it the widget's cursor afterwards moves the caret
    // behind the new line and scrolls it into view.
    QTextCursor end(m_status->document());
    end.movePosition(QTextCursor::End);
    end.insertText(widgets::ToQt(text + "\n"));
    m_status->setTextCursor(end);
}

// Null for a null item and for the top items, which carry no address. The pointer is only as good
// as the last rebuild, so the tree must be rebuilt after settings objects are replaced or removed.
CSettings* CPromwrightFrame::SettingOf(QTreeWidgetItem* item) const
{
    return item ? reinterpret_cast<CSettings*>(item->data(0, kSettingData).value<quintptr>()) : nullptr;
}

// Compares addresses only and never looks into setting. A null argument would match the first top
// item, whose address is unset, so test for null before calling.
QTreeWidgetItem* CPromwrightFrame::ItemOf(const CSettings* setting) const
{
    for (QTreeWidgetItemIterator it(m_list); *it; ++it)
        if (SettingOf(*it) == setting)
            return *it;
    return nullptr;
}

// Recurses depth first below parent. A hidden setting is skipped together with everything under
// it, even children that are not hidden themselves.
void CPromwrightFrame::AddItems(QTreeWidgetItem* parent, CSettings* setting)
{
    for (CSettings* child : setting->GetChildren()) {
        if (child->IsHidden())
            continue;
        auto* item = new QTreeWidgetItem(parent, {widgets::ToQt(child->GetDisplayText())});
        item->setData(0, kRoleData, kSetting);
        item->setData(0, kSettingData, QVariant::fromValue(reinterpret_cast<quintptr>(child)));
        if (child->OffersValues()) {
            item->setIcon(0, OffersValuesMarker());
            item->setToolTip(0, QStringLiteral("Offers values: double click or Enter"));
        }
        AddItems(item, child);
    }
}

// Builds the tree from nothing and puts the selection back where it was if that item still exists.
// This destroys every QTreeWidgetItem, so a caller must not use an item pointer taken before the
// call.
void CPromwrightFrame::RebuildTree()
{
    // Remembered as an address to search for after the rebuild. It is not dereferenced, so the
    // object may already be gone.
    const CSettings* current = SettingOf(m_list->currentItem());
    const int currentRole = m_list->currentItem() ? m_list->currentItem()->data(0, kRoleData).toInt() : 0;
    m_list->clear();
    CGenerateFile* g = m_core.GetGenerator();
    auto top = [this](const char* text, int role) {
        auto* item = new QTreeWidgetItem(m_list, {QString::fromLatin1(text)});
        item->setData(0, kRoleData, role);
        return item;
    };
    m_inputItem = top("Input Data File", kTopInput);
    m_outputItem = top("Output Data File", kTopOutput);
    m_settingsItem = top("Settings", kTopSettings);
    // Without a generator nothing is shown. With one, the input item appears alone until
    // m_filesShown is set, and then the output and settings items join it.
    m_inputItem->setHidden(!g);
    m_outputItem->setHidden(!g || !m_filesShown);
    m_settingsItem->setHidden(!g || !m_filesShown);
    if (g) {
        for (CTextDoc* d : g->GetFileListOrder()) {
            CSettings* entry = d->GetListItem();
            auto* item = new QTreeWidgetItem(d->IsInputFile() ? m_inputItem : m_outputItem,
                                             {widgets::PathToQt(d->GetName())});
            item->setData(0, kRoleData, kEntry);
            item->setData(0, kSettingData, QVariant::fromValue(reinterpret_cast<quintptr>(entry)));
            AddItems(item, entry);
            // Called for its side effect: a document that has no window yet gets one here.
            WindowOf(d);
        }
        m_settingsItem->setText(0, widgets::ToQt(m_core.GetSettingsItem()->GetLabel()));
        AddItems(m_settingsItem, m_core.GetSettingsItem());
    }
    m_list->expandAll();
    // The null test matters because ItemOf(nullptr) would find a top item. Top items have no
    // address, so input and output are recognised by their role instead.
    QTreeWidgetItem* again = current ? ItemOf(current) : nullptr;
    if (!again && currentRole == kTopInput)
        again = m_inputItem;
    else if (!again && currentRole == kTopOutput)
        again = m_outputItem;
    // The fallback is the input item. If a removed document's entry was current, ItemOf() finds
    // nothing, its role is neither top role, and the selection lands here.
    m_list->setCurrentItem(again ? again : m_inputItem);
    UpdateCommands();
}

void CPromwrightFrame::Refresh()
{
    // Only ever sets the flag; choosing an output type is what clears it.
    if (m_core.GetGenerator() && m_core.GetGenerator()->GetInputFileCount() > 0)
        m_filesShown = true;
    RebuildTree();
}

// Null unless the current item is a document's own entry. A setting below that entry does not
// count, so Remove and the moves need the entry itself selected. A result that is not null also
// means that the generator exists.
CTextDoc* CPromwrightFrame::SelectedDocument() const
{
    QTreeWidgetItem* item = m_list->currentItem();
    if (!item || item->data(0, kRoleData).toInt() != kEntry || !m_core.GetGenerator())
        return nullptr;
    return m_core.GetGenerator()->FindFileByItem(SettingOf(item));
}

// Finds the document's window or creates and wires one. Creating it does not show it;
// ViewDocument() does that.
CDocumentWindow* CPromwrightFrame::WindowOf(CTextDoc* doc)
{
    if (!doc)
        return nullptr;
    if (auto* w = dynamic_cast<CDocumentWindow*>(doc->GetView()))
        return w;
    auto* w = new CDocumentWindow(*doc, *m_workspace, m_host);
    w->SetFontSource([this] { return CurrentFont(); });
    connect(w, &CDocumentWindow::documentHidden, this, [this] { UpdateCommands(); });
    // Find and Find Next are the window's, with its dialog, also while the
    // text has the focus.
    w->View().installEventFilter(this);
    // Caret changes in the text feed the same position label as the status window; ShowPosition()
    // turns the zero-based values into what the user reads.
    connect(&w->View(), &widgets::CTextView::stateChanged, this, [this, w] {
        const widgets::TextPos at = w->View().Editor().GetCursorPos();
        ShowPosition(at.line, at.ch);
    });
    // Copy follows the selection of the document in front.
    connect(&w->View(), &widgets::CTextView::copyAvailable, this, [this] { UpdateCommands(); });
    return w;
}

// A hidden window, or one without a document, counts as none even if the workspace still calls it
// active. Otherwise Save As, Print and Find would stay enabled with nothing to see.
CDocumentWindow* CPromwrightFrame::ActiveDocumentWindow() const
{
    auto* w = qobject_cast<CDocumentWindow*>(m_workspace->activeSubWindow());
    return w && w->isVisible() && w->Document() ? w : nullptr;
}

void CPromwrightFrame::UpdateCommands()
{
    const bool running = IsGenerating();
    CGenerateFile* g = m_core.GetGenerator();
    QTreeWidgetItem* item = m_list->currentItem();
    // Remove and the moves need three things: no generation running, the list used last, and a
    // document's entry selected.
    const bool entry = !running && m_listInFront && SelectedDocument();
    m_actions->Find(kOpen)->setEnabled(!running && g);
    m_actions->Find(kAddOutput)->setEnabled(!running && g && m_filesShown);
    m_actions->Find(kGenerate)->setEnabled(!running && g);
    m_actions->Find(kRemoveFile)->setEnabled(entry);
    QTreeWidgetItem* parent = item ? item->parent() : nullptr;
    // The position among the siblings decides. With three files, index 0 can only move down, as 0
    // > 0 fails and 1 < 3 holds; index 2 can only move up, as 3 < 3 fails.
    m_actions->Find(kMoveUp)->setEnabled(entry && parent && parent->indexOfChild(item) > 0);
    m_actions->Find(kMoveDown)->setEnabled(entry && parent && parent->indexOfChild(item) + 1 < parent->childCount());
    const bool doc = ActiveDocumentWindow() != nullptr;
    for (const std::uint32_t id : std::initializer_list<std::uint32_t>{kSaveAs, kPrint, kSelectAll, kFind, kFindNext})
        m_actions->Find(id)->setEnabled(doc);
    // doc has to be tested first, since ActiveDocumentWindow() may be null.
    m_actions->Find(kCopy)->setEnabled(doc && ActiveDocumentWindow()->View().Editor().HasSelection());
    m_fontFamily->setEnabled(doc);
    m_fontSize->setEnabled(doc);
    // The worker reads the generator's files and settings, so the ways to change them are shut
    // while it runs.
    m_list->setEnabled(!running);
    m_type->setEnabled(!running);
    m_actions->Find(kFileSettings)->setEnabled(!running);
}

void CPromwrightFrame::OnSelectFileType(int index)
{
    if (IsGenerating())
        return;
    // An index outside the table, such as the -1 of a box without a selection, is treated as the
    // first entry.
    if (index < 0 || index >= static_cast<int>(std::size(kTypes)))
        index = 0;
    BusyCursor busy;
    if (!m_core.ChooseOutputType(kTypes[index])) {
        // The box already shows the new choice when this is called, so a refusal has to put the
        // earlier one back.
        m_type->setCurrentIndex(m_currentType);
        RebuildTree();
        return;
    }
    m_currentType = index;
    m_type->setCurrentIndex(index);
    // After a change of type only the input item is offered again; the output and settings items
    // return once an input file is there.
    m_filesShown = false;
    RebuildTree();
}

void CPromwrightFrame::OnActivate(QTreeWidgetItem* item)
{
    if (!item || IsGenerating())
        return;
    // Must come before the switch, because the commands and ShowChoices() end in a rebuild that
    // destroys item.
    item->setExpanded(true);
    switch (item->data(0, kRoleData).toInt()) {
    case kTopInput:
        OnCommand(kOpen);
        return;
    case kTopOutput:
        OnCommand(kAddOutput);
        return;
    case kSetting:
        if (CSettings* s = SettingOf(item)) {
            s->ShowChoices();
            RebuildTree();
        }
        return;
    // A document's entry and the Settings heading have no action of their own here; they are only
    // unfolded.
    default:
        return;
    }
}

void CPromwrightFrame::OnContextMenu(QTreeWidgetItem* item)
{
    if (!item || IsGenerating())
        return;
    // Needed besides the next call, since making an item current that already is current emits no
    // change and would leave the flag as it was.
    m_listInFront = true;
    // Makes SelectedDocument() below answer for the item under the pointer.
    m_list->setCurrentItem(item);
    const int role = item->data(0, kRoleData).toInt();
    // A setting has no menu of commands; the context click offers its values just as a double
    // click does.
    if (role == kSetting) {
        OnActivate(item);
        return;
    }
    if (role != kEntry)
        return;
    CTextDoc* doc = SelectedDocument();
    if (!doc)
        return;
    widgets::CFlatPopupMenu menu;
    menu.Create();
    menu.AppendItem(0, "View", 1, -1);
    menu.AppendItem(1, "", 0, -1);
    menu.AppendItem(0, "Remove", 2, -1);
    menu.AppendItem(1, "", 0, -1);
    menu.AppendItem(0, "Browse", 3, -1);
    // The cases are the ids given to AppendItem() above; any other result leaves the document
    // alone.
    switch (menu.Track(QCursor::pos(), m_list)) {
    case 1:
        ViewDocument(doc);
        break;
    case 2:
        RemoveFile(doc);
        break;
    case 3:
        m_core.GetGenerator()->BrowseDataFile(doc);
        RebuildTree();
        break;
    default:
        break;
    }
}

void CPromwrightFrame::ViewDocument(CTextDoc* doc)
{
    CDocumentWindow* w = WindowOf(doc);
    if (!w)
        return;
    // The file is checked only when the window is not showing yet. A window already in view is
    // brought up even if its file has gone since.
    if (!w->isVisible() && !IsFileReadable(doc->GetName().c_str())) {
        WarnAndLog(("File " + doc->GetName() + " does not exists.").c_str());
        return;
    }
    BusyCursor busy;
    w->ShowDocument();
    // A bitstream's frames came under its entry.
    RebuildTree();
}

void CPromwrightFrame::RemoveFile(CTextDoc* doc)
{
    // SelectedDocument() may hand over null, which is ignored here. Any answer but 1 keeps the
    // file.
    if (!doc || ::AskYesNo(("Remove file " + doc->GetName() + "?").c_str()) != 1)
        return;
    // The view goes first, and a view that refuses to close cancels the removal before the
    // generator has changed anything.
    if (doc->GetView() && !doc->GetView()->CloseView())
        return;
    m_core.GetGenerator()->CloseFile(doc);
    RebuildTree();
}

void CPromwrightFrame::Generate()
{
    CGenerateFile* g = m_core.GetGenerator();
    if (!g || IsGenerating())
        return;
    // g is copied into the thread, so the generator must outlive it: closeEvent() and
    // OnSelectFileType() turn back while it runs. The result travels in the signal and no widget
    // is touched here.
    m_worker = std::thread([this, g] { emit generated(g->Generate()); });
    // The thread counts as joinable from the assignment on, even if it has already finished its
    // work, so this turns the commands off until Finished() runs.
    UpdateCommands();
}

void CPromwrightFrame::Finished(int result)
{
    // Joining is what makes IsGenerating() false, so it has to precede UpdateCommands(), which
    // would otherwise keep everything disabled. The wait is short, as the emit is the worker's
    // last step.
    if (m_worker.joinable())
        m_worker.join();
    UpdateCommands();
    // A negative result skips the refresh of open files; the tree is rebuilt either way.
    if (result >= 0 && m_core.GetGenerator())
        m_core.GetGenerator()->ReshowChangedFiles();
    RebuildTree();
}

void CPromwrightFrame::FillWindowMenu()
{
    // Deletes the window entries made for the last opening, which the menu owns. The Tile action
    // belongs to m_actions and survives.
    m_windowMenu->clear();
    m_windowMenu->addAction(m_actions->Find(kTile));
    bool first = true;
    for (QMdiSubWindow* w : m_workspace->subWindowList()) {
        // Hidden document windows stay in the workspace's list. The separator below is added only
        // at the first visible one, so a menu without windows ends at Tile.
        if (!w->isVisible())
            continue;
        if (first)
            m_windowMenu->addSeparator();
        first = false;
        // A path's '&' is a letter of the path, not a mnemonic.
        QAction* a = m_windowMenu->addAction(w->windowTitle().replace(QLatin1Char('&'), QStringLiteral("&&")));
        a->setCheckable(true);
        a->setChecked(w == m_workspace->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, w] {
            if (auto* d = qobject_cast<CDocumentWindow*>(w))
                d->ShowDocument();
        });
    }
}

// Ids without a case do nothing. A command may arrive without a generator or an active document,
// so the cases test for these themselves and do not lean on the actions being disabled.
void CPromwrightFrame::OnCommand(std::uint32_t id)
{
    CGenerateFile* g = m_core.GetGenerator();
    CDocumentWindow* active = ActiveDocumentWindow();
    switch (id) {
    case kOpen:
        if (g && g->OpenInputFile(nullptr)) {
            m_filesShown = true;
        }
        RebuildTree();
        break;
    case kAddOutput:
        if (g)
            g->AddFile(nullptr);
        RebuildTree();
        break;
    case kSaveAs:
        if (active) {
            CTextDoc* doc = active->Document();
            std::string ext;
            const std::string& name = doc->GetName();
            const size_t dot = name.rfind('.');
            if (dot != std::string::npos)
                ext = name.substr(dot + 1);
            std::string to = m_ui.ChooseFile(PromwrightUi::Chooser::Save, "Save As", m_core.GetLastKnownDirectory(),
                                             "Data File (*." + ext + ")");
            // An empty name means no file was chosen; the break leaves the whole switch.
            if (to.empty())
                break;
            // Adds the document's extension unless the name ends in it, in any case. With "bit",
            // "copy" becomes "copy.bit" and "COPY.BIT" stays. The length test comes first because
            // a short name like "ab" would make the unsigned subtraction wrap round.
            if (!ext.empty()
                && (to.size() <= ext.size() || ToLower(to.substr(to.size() - ext.size() - 1)) != "." + ToLower(ext)))
                to += "." + ext;
            // Asked after the extension was added, so the question names the file that would
            // really be written.
            if (ConfirmOverwrite(to.c_str()))
                doc->SaveCopyAs(to);
            RebuildTree();
        }
        break;
    case kPrint:
        if (active)
            active->View().PrintWithDialog();
        break;
    case kExit:
        // Goes through closeEvent(), which may refuse.
        close();
        break;
    case kCopy:
        if (active)
            active->View().OnCommand(widgets::textcmd::kCopy);
        break;
    case kSelectAll:
        if (active)
            active->View().OnCommand(widgets::textcmd::kSelectAll);
        break;
    case kFind:
        if (active && m_find->Run())
            FindInDocument(*active);
        break;
    case kFindNext:
        // Repeats the search with the text and options the find dialog still holds, without
        // opening it.
        if (active)
            FindInDocument(*active);
        break;
    case kRemoveFile:
        RemoveFile(SelectedDocument());
        break;
    case kClearStatus:
        m_status->clear();
        m_actions->Find(kClearStatus)->setEnabled(false);
        break;
    case kMoveUp:
    case kMoveDown:
        if (CTextDoc* doc = SelectedDocument()) {
            // g needs no test here, because SelectedDocument() returns a document only when there
            // is a generator.
            id == kMoveUp ? g->MoveUp(doc) : g->MoveDown(doc);
            RebuildTree();
        }
        break;
    case kViewLog:
        // Said in a box when no program of the desktop takes the log.
        widgets::OpenWithDesktop(m_host, m_core.GetLogFile().GetLogFilename());
        break;
    case kClearLog:
    {
        // A copy of the name, because it is passed back to the same object it was read from.
        const std::string log = m_core.GetLogFile().GetLogFilename();
        m_core.GetLogFile().SetLogFilename(log.c_str(), "w");
        m_core.GetLogFile().LogHeader(PromwrightMainWindow::GetTitle());
        break;
    }
    case kTreeView:
        // Qt toggles a checkable action before it reports the trigger, so isChecked() is already
        // the state wanted. The three cases below work the same way.
        m_listDock->setVisible(m_actions->Find(kTreeView)->isChecked());
        break;
    case kStatusWindow:
        m_statusDock->setVisible(m_actions->Find(kStatusWindow)->isChecked());
        break;
    case kStandardBar:
        m_standardBar->setVisible(m_actions->Find(kStandardBar)->isChecked());
        break;
    case kViewBar:
        m_viewBar->setVisible(m_actions->Find(kViewBar)->isChecked());
        break;
    case kGenerate:
        Generate();
        break;
    case kCrc: {
        CCRCCalculatorDlg dialog(this);
        dialog.exec();
        break;
    }
    case kTile:
        m_workspace->tileSubWindows();
        break;
    case kFileSettings: {
        CFileSettingsDlg dialog(m_core, this);
        dialog.ShowDialog();
        break;
    }
    case kAbout: {
        // Held by pointer so that the inner scope can end between building and running the dialog:
        // the busy cursor covers the construction but not the time the dialog is open.
        std::unique_ptr<CAboutDlg> dialog;
        {
            BusyCursor busy;
            dialog = std::make_unique<CAboutDlg>(m_core, this);
        }
        dialog->Run();
        break;
    }
    case kHelp: OpenHelp(HelpPage()); break;
    default:
        break;
    }
}

std::string CPromwrightFrame::HelpPage() const { return m_core.GetStartDirectory() + "/webhelp/html/Promwright/index.htm"; }

void CPromwrightFrame::OpenHelp(const std::string& page)
{
    std::error_code ec;
    // The overload with an error code does not throw. A path that cannot be examined gives false
    // and is reported like a missing page.
    if (std::filesystem::exists(page, ec))
        widgets::OpenWithDesktop(m_host, page);
    else
        WarnAndLog(("The following file cannot be found:\n\n" + page).c_str());
}

// Watches the file list, the status window and the document views. It keeps m_listInFront in step
// with the focus and takes the Find keys before the watched widget can use them.
bool CPromwrightFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // A document or the status window taking the focus takes Delete and
        // the moves from the list's entry; the list taking it gives them back.
        const bool list = watched == m_list;
        // Updates only on a real change, so focus moving between two documents costs nothing.
        if (list != m_listInFront) {
            m_listInFront = list;
            UpdateCommands();
        }
    }
    // Qt first asks the focused widget with ShortcutOverride whether it wants the key. Left
    // ignored, the key goes on to the window's shortcut; accepted, it would come to the widget as
    // a KeyPress.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (const std::uint32_t id : {kFind, kFindNext}) {
            QAction* action = m_actions->Find(id);
            if (action->shortcut() != pressed)
                continue;
            // Not the text's: the shortcut runs the window's command, and
            // a key that reaches the text anyway runs it too.
            if (event->type() == QEvent::ShortcutOverride)
                event->ignore();
            else if (action->isEnabled())
                action->trigger();
            // The watched widget does not get the key even when the command is disabled, so its
            // own handling of Ctrl+F or F3 stays out of play.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CPromwrightFrame::FindInDocument(CDocumentWindow& window)
{
    // The document's own search: it selects a hit and warns of a miss.
    window.View().FindAndSelect(m_find->Text(), m_find->MatchCase(), m_find->WholeWord(), m_find->Forward());
}

void CPromwrightFrame::closeEvent(QCloseEvent* event)
{
    // The worker still uses the generator that is deleted below, so the window stays open until
    // Finished() has run.
    if (IsGenerating()) {
        event->ignore();
        return;
    }
    BusyCursor busy;
    // One refusal from CloseAllFiles() cancels the close, and the generator is kept.
    if (m_core.GetGenerator() && !m_core.GetGenerator()->CloseAllFiles()) {
        event->ignore();
        return;
    }
    // Reached only once the files are closed and no worker is running.
    m_core.DeleteGenerator();
    widgets::CFrameWndEx::closeEvent(event);
    event->accept();
}

} // namespace promwright
