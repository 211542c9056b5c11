// Shows each window of the widget library with fixture data and saves it as
// <folder>/<window><suffix>.png. Run under a display (xvfb-run -a in the
// tests); QT_SCALE_FACTOR=2 gives the @2x pictures.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "programs/tarkon/shell/support/CommandTable.h"
#include "programs/tarkon/shell/windows/ShellPictures.h"
#include "widgets/Balloon.h"
#include "widgets/BaseDialog.h"
#include "widgets/BitGridCtrl.h"
#include "widgets/CellEditList.h"
#include "widgets/Combos.h"
#include "widgets/CheckMark.h"
#include "widgets/DialogParts.h"
#include "widgets/EditListBox.h"
#include "widgets/HexEditCtrl.h"
#include "widgets/ChooseDir.h"
#include "widgets/Controls.h"
#include "widgets/DialogButtons.h"
#include "widgets/FlatPopupMenu.h"
#include "widgets/Frames.h"
#include "widgets/Lists.h"
#include "widgets/Menus.h"
#include "widgets/PaintedControls.h"
#include "widgets/Pictures.h"
#include "widgets/ProgressWnd.h"
#include "widgets/ScreenShots.h"
#include "widgets/models/RecordingHost.h"

namespace {

// Builds small windows out of the widget library, fills them with fixed data and passes them to
// one Screens object, which saves the pictures and keeps the tally. Main creates the application,
// then that object, the in-memory host and the command actions, and calls the window functions one
// after another. Windows that are defined elsewhere reach the same Screens object through a
// callback. Calls that block while a menu or file dialog is open are served by a zero timer queued
// beforehand, which takes the picture and closes the window. The exit code comes from the tally at
// the end.
const std::vector<OvrelMenuModel::Entry>& MainMenu()
{
    // Built on the first call and kept for the whole run, so references into it stay valid. Zero
    // is the number of both the headings and the blank entries between commands, so a number alone
    // does not tell them apart. Menus takes the heading at index 2, so the order of the headings
    // matters.
    static const std::vector<OvrelMenuModel::Entry> menu = {
        {0, "&File", "", {{57600, "&New", "Ctrl+N", {}}, {57601, "&Open...", "Ctrl+O", {}},
                          {57603, "&Save", "Ctrl+S", {}}, {0, "", "", {}}, {57607, "&Print...", "Ctrl+P", {}},
                          {0, "", "", {}}, {57665, "E&xit", "", {}}}},
        {0, "&Operations", "", {{56, "&Scan Chain", "", {}}, {359, "&Check Configuration Setup", "", {}},
                                {35, "&Download", "Ctrl+G", {}}}},
        {0, "&Tools", "", {{49, "View &Log File...", "Ctrl+L", {}}, {360, "&Clear Log File", "Ctrl+D", {}},
                           {0, "", "", {}}, {506, "&Kestrad Programmer...", "Ctrl+M", {}},
                           {734, "&Promwright...", "", {}}, {1028, "Sv&f Stepper...", "", {}}}},
        {0, "&Help", "", {{909, "Tarkon\xae System &Help...", "", {}}, {707, "&Tutorials...", "", {}}}},
    };
    return menu;
}

// Every window through the one picture taker, which walks it too.
class Screens {
public:
    Screens(QString folder, QString suffix) : m_shots(std::move(folder), std::move(suffix), QString(), "tarkon_screens")
    {
    }

    // The window functions of this program ignore the result; main goes by the counters instead,
    // so one failed picture does not stop the later ones.
    bool Save(const QString& name, QWidget& w) { return m_shots.Save(name, w); }
    // Showing or laying out a widget posts further events, which may be left for a later pass, so
    // one pass may not be enough. The fixed count keeps a widget that goes on posting events from
    // holding the run forever.
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    int Failures() const { return m_shots.Failures(); }
    int Saved() const { return m_shots.Saved(); }

private:
    widgets::ScreenShots m_shots;
};

void MainFrame(Screens& s, widgets::RecordingHost& host, widgets::CommandActions& actions)
{
    widgets::CMDIFrameWndEx frame(host);
    frame.setWindowTitle(QString::fromLatin1("BVK Tarkon\xae System Version 18.0.2"));
    OvrelMenuModel menu;
    menu.Build(MainMenu());
    menu.LoadToolbars({8, 9, 1002});
    widgets::OvrelMenu::FillMenuBar(frame.menuBar(), menu, actions);
    auto* bar = frame.addToolBar(QStringLiteral("Toolbar"));
    // The pointer is followed directly, so the command table must contain toolbar 8. A zero in its
    // list stands for a separator, and the other numbers are looked up in the same actions that
    // filled the menu bar.
    for (const std::uint32_t id : widgets::FindToolbar(8)->commands) {
        if (id == 0)
            bar->addSeparator();
        else
            bar->addAction(actions.Action(id, "Command"));
    }
    auto* client = new widgets::CMDIClientWnd(host);
    client->SetAutoSaveRestore(false);
    client->LoadDefaultImage();
    client->SetDisplayMode(1);
    // The frame takes ownership of the client here, which is why the client is made with new and
    // never deleted by hand.
    frame.setCentralWidget(client);
    // The label is wrapped in a subwindow, and it is the wrapper that comes back, so the title and
    // size below apply to the child window and not to the label.
    auto* chain = client->addSubWindow(new QLabel(QStringLiteral("  chain.xcf: 3 devices")));
    chain->setWindowTitle(QStringLiteral("chain.xcf"));
    chain->resize(320, 160);
    frame.statusBar()->showMessage(QStringLiteral("Ready"));
    frame.resize(900, 620);
    s.Save(QStringLiteral("main-frame"), frame);
}

void Menus(Screens& s, widgets::CommandActions& actions)
{
    // A new menu is built on each pass, so the style set on the flat one cannot carry over into
    // the classic one.
    for (const bool flat : {false, true}) {
        widgets::OvrelMenu menu(actions);
        menu.Model().Build(MainMenu()[2].children);
        menu.Model().LoadToolbars({8, 1002});
        // Comes after the model has its entries and toolbars, because the menu's actions are made
        // from the model and are needed below.
        menu.Rebuild();
        widgets::FlatMenuStyle style;
        if (flat)
            menu.setStyle(&style);
        // Unlike exec, popup returns at once, so the picture can be taken by the lines that
        // follow.
        menu.popup(QPoint(40, 40));
        // The index counts from zero. Among the Tools entries, index 2 is the blank one and index
        // 3 is command 506, so the highlight falls on a command. A shorter menu would have no
        // action at this index.
        menu.setActiveAction(menu.actions().at(3));
        s.Save(flat ? QStringLiteral("menu-flat") : QStringLiteral("menu-classic"), menu);
        menu.close();
    }
}

void FlatPopup(Screens& s)
{
    widgets::CFlatPopupMenu popup;
    popup.Create();
    popup.AppendItem(6, "Device 2: TV1024", 0, -1);
    popup.AppendItem(0, "&Program", 35, 4);
    popup.AppendItem(0, "&Verify", 36, 5);
    popup.AppendItem(1, "", 0, -1);
    popup.AppendItem(8, "&Read and Save", 37, 8);
    // Queued before Track, because the picture has to be taken while Track holds the menu open and
    // the code after Track runs too late for that. The callback captures locals by reference, so
    // it must run before this function returns.
    QTimer::singleShot(0, [&] {
        Screens::Settle();
        if (QMenu* m = popup.OpenMenu()) {
            s.Save(QStringLiteral("flat-popup"), *m);
            // Closing the menu lets Track come back.
            m->close();
        }
    });
    popup.Track(QPoint(60, 60), nullptr);
}

void Progress(Screens& s, widgets::RecordingHost& host)
{
    widgets::CProgressWnd progress(host, nullptr);
    progress.Reset();
    progress.SetRange(0, 12, 1);
    progress.SetText("Trying flash device M25P32 ...");
    // With a range of 0 to 12, five steps of one leave the bar at 5 of 12, a little under half, so
    // both the filled and the empty part show.
    for (int i = 0; i < 5; ++i)
        progress.StepIt();
    s.Save(QStringLiteral("progress-window"), progress);
}

void WaitDialog(Screens& s)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Processing... Please Wait..."));
    // The layout and the widgets made below belong to the dialog, which deletes them when it goes
    // out of scope.
    auto* layout = new QVBoxLayout(&dialog);
    auto* busy = new widgets::CBusyProgressCtrl(&dialog);
    busy->Segments().SetPos(3);
    auto* percent = new widgets::CPercentProgressCtrl(&dialog);
    auto* clock = new widgets::CTextProgressCtrl(&dialog);
    // No label is tied to these three controls, so the names a screen reader announces are set by
    // hand.
    busy->setAccessibleName(QStringLiteral("Working"));
    percent->setAccessibleName(QStringLiteral("Progress"));
    clock->setAccessibleName(QStringLiteral("Elapsed time"));
    clock->SetDigitCount(8);
    clock->SetDisplayText("00:01:27");
    clock->setMinimumSize(180, 40);
    layout->addWidget(new QLabel(QStringLiteral("Programming device 2 of 3")));
    layout->addWidget(busy);
    layout->addWidget(percent);
    layout->addWidget(clock);
    dialog.resize(320, 160);
    widgets::MarkStays(&dialog);
    dialog.show();
    // The range goes in before the position, so that 42 is measured against 0 to 100.
    percent->SetRange(0, 100);
    percent->SetPos(42);
    s.Save(QStringLiteral("wait-dialog"), dialog);
}

void ArrangeColumns(Screens& s)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Arrange Column"));
    auto* grid = new QGridLayout(&dialog);
    auto* available = new widgets::CActionListBox(&dialog);
    auto* displayed = new widgets::CActionListBox(&dialog);
    auto* add = new QPushButton(QStringLiteral(">>>"), &dialog);
    // Attach is given the two buttons by object name, so this name and the one on the other button
    // must match the strings passed to it.
    add->setObjectName(QStringLiteral("add"));
    auto* remove = new QPushButton(QStringLiteral("<<<"), &dialog);
    remove->setObjectName(QStringLiteral("remove"));
    // A list is heard by its own name; its label's buddy does not reach it.
    available->setAccessibleName(QStringLiteral("Operations Available"));
    displayed->setAccessibleName(QStringLiteral("Operations displayed"));
    grid->addWidget(new QLabel(QStringLiteral("Operations Available")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Operations displayed")), 0, 2);
    // Both lists span grid rows 1 and 2, while the two buttons take one row each in the column
    // between them.
    grid->addWidget(available, 1, 0, 2, 1);
    grid->addWidget(add, 1, 1);
    grid->addWidget(remove, 2, 1);
    grid->addWidget(displayed, 1, 2, 2, 1);
    widgets::CDualList dual(&dialog);
    dual.Attach(&dialog, available, displayed, QStringLiteral("add"), QStringLiteral("remove"));
    // The lists are filled after they are attached, so the pair is already connected when its
    // entries arrive.
    for (const char* op : {"Erase Only", "Verify Only", "Read and Save JEDEC", "Calculate Checksum"})
        available->AddItem(op, 0);
    for (const char* op : {"Erase,Program,Verify", "Display ID"})
        displayed->AddItem(op, 0);
    available->SelectItem(1);
    s.Save(QStringLiteral("arrange-column"), dialog);
}

void OptionSheet(Screens& s)
{
    QDialog sheet;
    sheet.setWindowTitle(QStringLiteral("FPGA Loader"));
    auto* column = new QVBoxLayout(&sheet);
    auto* row = new QHBoxLayout;
    // The row goes into the column before the buttons do, which puts OK and Cancel below the list
    // and the page.
    column->addLayout(row);
    column->addWidget(widgets::MakeOkCancel(&sheet).box);
    auto* list = new widgets::COptionListBox(&sheet);
    auto* intro = new widgets::COptionPageStaticText("Introduction", 865, &sheet);
    // These pages are locals, while the introduction is made with new and owned by the sheet.
    // Declared after the sheet, they are destroyed before it, so even as its children they would
    // not be deleted a second time. Keep them below the sheet.
    widgets::COptionPage device("CPLD or FPGA Device"), data("Configuration Data Setup"), flash("Flash Device");
    list->AddPage(intro);
    list->AddPage(&device);
    // The parent page is already in the list at this point, so the child has an entry to go under.
    list->AddChildPage(&data, &device);
    list->AddPage(&flash);
    list->SelectPage(intro);
    list->setFixedWidth(190);
    row->addWidget(list);
    // The list keeps its fixed 190 pixels, and the stretch of 1 gives the rest of the 640 wide
    // sheet to the page.
    row->addWidget(intro, 1);
    sheet.resize(640, 420);
    s.Save(QStringLiteral("option-sheet"), sheet);
}

void SmallControls(Screens& s, widgets::RecordingHost& host)
{
    widgets::CBaseDialog dialog;
    dialog.SetModeless(false);
    dialog.SetBackColor(QColor(192, 192, 192));
    dialog.setWindowTitle(QStringLiteral("Cable and Port Setup"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new widgets::CFlatEdit(&dialog);
    edit->setText(QStringLiteral("0x378"));
    auto* link = new widgets::CHyperLink(&dialog);
    link->SetText("Application note AN-101 (cable wiring)");
    link->setMinimumHeight(24);
    auto* portLabel = new QLabel(QStringLiteral("Port &address:"));
    // The buddy is what makes the marked letter work: Alt+A moves the focus from the label to the
    // edit field.
    portLabel->setBuddy(edit);
    layout->addWidget(portLabel);
    layout->addWidget(edit);
    layout->addWidget(link);
    layout->addWidget(widgets::MakeOkCancel(&dialog).box);
    dialog.resize(360, 170);
    s.Save(QStringLiteral("base-dialog"), dialog);

    // The temporary folder gives the chooser a starting path without a fixed one being written
    // here; what the picture lists therefore depends on the machine.
    widgets::CChooseDir chooser(host, QDir::tempPath().toStdString());
    s.Save(QStringLiteral("folder-chooser"), chooser);

    QWidget target;
    target.resize(360, 200);
    auto* inner = new QVBoxLayout(&target);
    inner->addWidget(new QLabel(QStringLiteral("Loading the device database ...")));
    auto* tree = new QTreeWidget(&target);
    tree->setAccessibleName(QStringLiteral("Devices"));
    tree->setHeaderLabels({QStringLiteral("Position"), QStringLiteral("Device"), QStringLiteral("Operation")});
    // The number is appended to the text, so the rows read TV101, TV102 and TV103.
    for (int i = 1; i <= 3; ++i)
        new QTreeWidgetItem(tree, {QString::number(i), QStringLiteral("TV10%1").arg(i), QStringLiteral("Erase,Program,Verify")});
    inner->addWidget(tree);
    // The window is shown and its events are handled first, so the tree is laid out before the
    // fade window is put over it.
    target.show();
    Screens::Settle();
    auto* fade = new widgets::CFadeWnd(&target);
    fade->Fade(false);
    s.Save(QStringLiteral("fade-window"), target);
}

void InPlaceEditing(Screens& s)
{
    QTreeWidget list;
    list.setWindowTitle(QStringLiteral("Bitstream Merge"));
    list.setHeaderLabels({QStringLiteral("Address"), QStringLiteral("File")});
    list.setRootIsDecorated(false);
    for (const char* f : {"design_a.bit", "design_b.bit", "user_data.hex"})
        new QTreeWidgetItem(&list, {QStringLiteral("0x000000"), QString::fromLatin1(f)});
    // The same 90 pixels are cut from the left of the cell rectangle below; change both together.
    list.setColumnWidth(0, 90);
    list.resize(380, 140);
    // Item rectangles are only dependable once the list has been shown and laid out, so this comes
    // before the rectangle is asked for.
    list.show();
    Screens::Settle();
    // Both in-place controls report to this owner, which answers false to whatever they send.
    const auto owner = [](const widgets::InPlaceNotification&) { return false; };
    // Both controls are children of the viewport because item rectangles are in viewport
    // coordinates and can then be used unchanged.
    auto* edit = new widgets::CInPlaceEdit(list.viewport(), owner);
    auto* browse = new widgets::CInPlaceButton(list.viewport(), owner);
    // The item rectangle covers the whole row, so 90 pixels are cut for the address column and 22
    // for the button. For a row from x 0 to 377 the edit runs from 90 to 355, and the button takes
    // the 22 pixels from 356 to 377.
    const QRect cell = list.visualItemRect(list.topLevelItem(1)).adjusted(90, 0, -22, 0);
    edit->setText(QStringLiteral("design_b.bit"));
    edit->Show(cell);
    browse->Show(QRect(cell.right() + 1, cell.top(), 22, cell.height()));
    s.Save(QStringLiteral("in-place-editing"), list);
}

void RegisterGrids(Screens& s)
{
    widgets::CBitGridCtrl reg;
    reg.setWindowTitle(QStringLiteral("Register 0"));
    reg.Model().m_nRegisterStyle = 0;
    reg.SetFontSize(90, true);
    // Redrawing is off while 32 columns, two rows and 64 cell texts go in, and has to be turned on
    // again before the picture.
    reg.SetAutoRedraw(false);
    for (int b = 0; b < 32; ++b)
        reg.InsertColumn(std::to_string(b), 0);
    reg.InsertRow("Default Value");
    reg.InsertRow("Values");
    // The columns and rows exist by now, so each cell written here has a place. In the second row,
    // columns 0, 5, 10, 15, 20, 25 and 30 get a one.
    for (int c = 0; c < 32; ++c) {
        reg.SetCellText(c, 0, "0");
        reg.SetCellText(c, 1, c % 5 == 0 ? "1" : "0");
    }
    reg.SetAutoRedraw(true);
    reg.resize(760, 110);
    s.Save(QStringLiteral("bit-grid-register"), reg);

    widgets::CBitGridCtrl pins;
    pins.setWindowTitle(QStringLiteral("Grid Ctrl"));
    pins.SetFontSize(90, true);
    for (const char* t : {"TDI", "TDO", "TMS", "TCK", "TRST", "ENABLE"})
        pins.InsertColumn(t);
    for (const char* t : {"Drive", "Read"})
        pins.InsertRow(t);
    // The column comes first, then the row: a 2 can only be a column here, as the grid has just
    // two rows. The marked cells are TDI and TMS under Drive and TDO under Read.
    pins.SetCellBit(0, 0, '\xFC');
    pins.SetCellBit(2, 0, '\xFC');
    pins.SetCellBit(1, 1, '\xFC');
    pins.resize(320, 160);
    s.Save(QStringLiteral("bit-grid-pins"), pins);

    widgets::CHexEditCtrl hex;
    hex.SetOptions(true, true, true, true);
    hex.SetBytesPerRow(16);
    std::vector<std::uint8_t> data(120);
    // The first 32 bytes count down from 0xFF to 0xE0, and the rest run through the capital
    // letters. Byte 32 is G, since 32 % 26 is 6, and byte 119 is P. At 16 to a row, the 120 bytes
    // make seven full rows and a half one.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i < 32 ? 0xFF - i : 'A' + i % 26);
    hex.resize(620, 150);
    hex.show();
    Screens::Settle();
    hex.SetData(data.data(), static_cast<int>(data.size()), 0);
    hex.SetEditLimit(16);
    // At 16 bytes to a row, offset 64 is the start of the fifth row.
    hex.SetMarkPosition(64);
    s.Save(QStringLiteral("hex-editor"), hex);
}

void ComboBoxes(Screens& s)
{
    QWidget page;
    page.resize(360, 120);
    auto* grid = new QGridLayout(&page);
    auto* cable = new widgets::CMultiColumnCombo(&page);
    cable->ResetContent();
    for (const char* t : {"Parallel Port", "USB Port", "USB2 (FTDI)", "Serial Port"})
        cable->AddString(t);
    grid->addWidget(new QLabel(QStringLiteral("Cable:")), 0, 0);
    grid->addWidget(cable, 0, 1);
    auto* action = new widgets::CTreeCombo(&page);
    action->AddItem("PROGRAM/ERASE", 1);
    action->AddItem("PROGRAM/PROGRAM", 3);
    action->AddItem("PROGRAM/VERIFY", 2);
    action->AddItem("VERIFY/VERIFY", 1);
    // The full path is given because VERIFY alone would not be unique: it stands under both
    // PROGRAM and VERIFY. The text has to match one of the added items.
    action->SelectString("PROGRAM/VERIFY");
    grid->addWidget(new QLabel(QStringLiteral("Action:")), 1, 0);
    grid->addWidget(action, 1, 1);
    s.Save(QStringLiteral("combo-boxes"), page);
    // The branches are opened before the list is dropped, so that the picture shows the entries
    // under them.
    action->Tree()->expandAll();
    action->ShowDropDown();
    Screens::Settle();
    // The tree is saved as a window of its own, apart from the page that holds the combo box.
    s.Save(QStringLiteral("tree-combo-dropped"), *action->Tree());
    // Put away by hand, so that it does not stay up during the pictures that follow.
    action->Tree()->hide();

    QWidget frame;
    frame.resize(320, 260);
    auto* inner = new QVBoxLayout(&frame);
    auto* cells = new widgets::CCellEditListCtrl(&frame);
    cells->setAccessibleName(QStringLiteral("Cells"));
    cells->setRowCount(8);
    inner->addWidget(cells);
    frame.show();
    Screens::Settle();
    // The cell is opened after the list has been shown and laid out, when it has a place on the
    // screen for its editor.
    cells->OpenCell(1, 2);
    s.Save(QStringLiteral("cell-edit-list"), frame);
}

void PropertyList(Screens& s)
{
    // The list is given pointers to these rows, so the array is declared before the list and
    // outlives it. In the third row the choices are separated and ended by a bar, and the current
    // value is one of them.
    widgets::CEditListItem rows[] = {{"VCC Voltage Supply", "3.3V", 5, ""},
                                     {"Programming Pins", "TDI, TDO, TMS, TCK", 1, ""},
                                     {"Program Access Modes", "JTAG Mode", 0, "JTAG Mode|Serial Mode|"},
                                     {"Highlight", "RGB(255,200,255)", 2, ""}};
    widgets::CEditListBox list;
    list.setWindowTitle(QStringLiteral("Device Information"));
    for (auto& r : rows)
        list.AddItem(&r);
    list.resize(360, 120);
    list.show();
    Screens::Settle();
    list.setColumnWidth(0, 170);
    // Index 2 is the row with the choices, so the selection falls on the access modes.
    list.setCurrentItem(list.topLevelItem(2));
    s.Save(QStringLiteral("edit-list-box"), list);
}

void SmallParts(Screens& s)
{
    QWidget page;
    page.resize(420, 300);
    auto* v = new QVBoxLayout(&page);
    auto* banner = new widgets::CFontStatic(&page);
    banner->setText(QStringLiteral("Bitstream Data File"));
    banner->SetTextColor(Qt::white);
    banner->SetCaption("Split");
    v->addWidget(banner);
    auto* leds = new QHBoxLayout;
    // Twelve lamps: four values of c with three states each. For c 3 and st 2 the call is
    // SetLed(48, 2, 64), and the lamp is number 3 * 3 + 2 + 1 = 12, so the names run from 1 to 12
    // without a gap.
    for (int c = 0; c < 4; ++c)
        for (int st = 0; st < 3; ++st) {
            auto* led = new widgets::CLed(&page);
            led->SetLed(c * 16, st, c % 2 ? 64 : 0);
            led->setAccessibleName(QStringLiteral("Lamp %1").arg(c * 3 + st + 1));
            leds->addWidget(led);
        }
    leds->addStretch();
    v->addLayout(leds);
    auto* lamps = new QHBoxLayout;
    for (const char* t : {"TDI", "TMS", "TCK"}) {
        auto* lamp = new widgets::CLampButton(QString::fromLatin1(t), &page);
        // Only TMS has M as its second letter, so one lamp is lit and two are dark.
        lamp->setChecked(t[1] == 'M');
        lamps->addWidget(lamp);
    }
    v->addLayout(lamps);
    auto* panel = new widgets::CCollapsiblePanel(QStringLiteral("Advanced"), &page);
    v->addWidget(panel);
    auto* bar = new widgets::CProportionBar(&page);
    bar->setAccessibleName(QStringLiteral("Shares"));
    bar->setMinimumHeight(26);
    // The values add up to 100, so each share is also its percentage.
    for (unsigned value : {40u, 35u, 25u})
        bar->Parts().AddItem(value, "%0.1f%%", 0xFFC8FF);
    v->addWidget(bar);
    auto* buttons = new QHBoxLayout;
    auto* read = new widgets::CDropMenuButton(&page);
    read->setText(QStringLiteral("Read"));
    read->AddMenuItem(1, "Read to File...");
    read->AddMenuItem(2, "Read to Screen");
    buttons->addWidget(read);
    auto* key = new widgets::CKeyEdit(&page);
    key->setAccessibleName(QStringLiteral("Key"));
    key->setText(QStringLiteral("0123456789ABCDEF"));
    key->SetBkColor(Qt::white);
    key->SetTextColor(Qt::red);
    buttons->addWidget(key);
    v->addLayout(buttons);
    auto* line = new widgets::CChildWndBase(&page);
    line->setFixedHeight(2);
    v->addWidget(line);
    s.Save(QStringLiteral("dialog-parts"), page);

    QWidget anchorWindow;
    anchorWindow.resize(300, 160);
    anchorWindow.show();
    Screens::Settle();
    // Set on the class and not on one balloon, so it comes before the balloon is created and stays
    // in force for later ones.
    widgets::CBalloonHelp::SetTailLength(20);
    widgets::CBalloonHelp balloon;
    // The point is the middle of the 300 by 160 window, turned into screen coordinates. That is
    // why the window is shown and settled first.
    balloon.Create("Connect the cable", "Plug the cable into the board's JTAG header\nand switch the board on.",
                   anchorWindow.mapToGlobal(QPoint(150, 80)),
                   widgets::CBalloonHelp::BH_SHOW_CLOSE_BUTTON | widgets::CBalloonHelp::BH_DISABLE_FADE_IN,
                   &anchorWindow, "", 0);
    // The first fade step brings it to full opacity.
    QElapsedTimer shown;
    shown.start();
    // Ends at full opacity or after one second, whichever is first. Running out of time is not
    // treated as a failure: the balloon is then saved as it stands.
    while (balloon.Alpha() < 255 && shown.elapsed() < 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    s.Save(QStringLiteral("balloon-help"), balloon);

    QWidget options;
    options.setWindowTitle(QStringLiteral("Programming Options"));
    options.resize(380, 220);
    auto* toggle = new QPushButton(&options);
    toggle->setGeometry(260, 12, 110, 26);
    auto* check = new QLabel(QStringLiteral("Erase before programming"), &options);
    check->setGeometry(12, 16, 220, 20);
    auto* divider = new QFrame(&options);
    // The divider ends at y 60, between the first row, which ends at 38, and the further options,
    // which start at 80. Its place decides what belongs to the short form of the window.
    divider->setGeometry(0, 0, 380, 60);
    auto* more = new QLabel(QStringLiteral("Verify USERCODE\nSecure the device after programming"), &options);
    more->setGeometry(12, 80, 300, 60);
    widgets::CExpandingDialog expanding(&options, divider, toggle, QStringLiteral("Options >>"),
                                        QStringLiteral("Options <<"), true);
    s.Save(QStringLiteral("expanding-dialog-compact"), options);
    // The click runs the connected code before it returns, so the next picture already shows the
    // other form.
    toggle->click();
    s.Save(QStringLiteral("expanding-dialog-full"), options);
}

void FileParts(Screens& s)
{
    // The many-files dialog over a folder of bitstreams, saved while it waits.
    QTemporaryDir dir;
    // The text file does not match the dialog's filter, so the folder holds something for the
    // filter to leave out. Each file is closed at the end of its pass, before the dialog reads the
    // folder.
    for (const char* name : {"top_rev1.bit", "top_rev2.bit", "loader.bit", "notes.txt"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        if (f.open(QIODevice::WriteOnly))
            f.write("\xff\xff\xaa\x99");
    }
    QFileDialog* open = nullptr;
    // Queued before ChooseManyFiles, which keeps control while its dialog is open. The pointer is
    // captured by reference because it is still null here and is filled in by that call.
    QTimer::singleShot(0, [&] {
        QElapsedTimer waited;
        waited.start();
        // The timer can fire before the dialog is up, so events are run until it is visible, for
        // at most three seconds. If there is still no dialog then, a message is printed and no
        // picture is taken.
        while (!(open && open->isVisible()) && waited.elapsed() < 3000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!open) {
            std::fprintf(stderr, "tarkon_screens: the file dialog did not open\n");
            return;
        }
        open->resize(560, 360);
        // Several names go into the dialog's name field in quotes, separated by spaces.
        open->selectFile(QStringLiteral("\"top_rev1.bit\" \"top_rev2.bit\""));
        s.Save(QStringLiteral("multi-file-dialog"), *open);
        // Ends the dialog, so that ChooseManyFiles can return; the files it reports are not used.
        open->reject();
    });
    widgets::ChooseManyFiles(nullptr, "Open Multiple Bitstream Files", "Bitstream (*.bit)|*.bit||",
                             dir.path().toStdString(), &open);

    // The double-click button counts both clicks of a double click.
    QWidget counting;
    counting.setWindowTitle(QStringLiteral("Step"));
    auto* row = new QHBoxLayout(&counting);
    auto* step = new widgets::CDblClkButton(&counting);
    step->setIcon(widgets::CLed::Picture(16, 0, 0));
    step->setText(QStringLiteral("Step"));
    step->setAccessibleName(QStringLiteral("Step"));
    auto* count = new QLabel(QStringLiteral("Steps: 0"), &counting);
    int steps = 0;
    // The counter is captured by reference and has to live as long as clicks can arrive. The label
    // is the context object, so the connection goes away with it.
    QObject::connect(step, &QPushButton::clicked, count, [&steps, count] {
        count->setText(QStringLiteral("Steps: %1").arg(++steps));
    });
    // Two clicks in code stand in for a double click and leave the label at "Steps: 2".
    step->click();
    step->click();
    row->addWidget(step);
    row->addWidget(count);
    row->addStretch();
    counting.resize(220, 60);
    s.Save(QStringLiteral("double-click-button"), counting);

    // A dialog whose list grows with it while its buttons keep to the right.
    QWidget sized;
    sized.setWindowTitle(QStringLiteral("Device Properties"));
    sized.resize(360, 220);
    auto* list = new QTreeWidget(&sized);
    list->setAccessibleName(QStringLiteral("Properties"));
    list->setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    const char* const rows[][2] = {{"IDCODE", "0x0A0C10DD"}, {"Instruction length", "6"}, {"Boundary length", "288"}};
    for (const auto& r : rows)
        list->addTopLevelItem(new QTreeWidgetItem({QString::fromLatin1(r[0]), QString::fromLatin1(r[1])}));
    list->setGeometry(10, 10, 250, 200);
    auto* ok = new QPushButton(QStringLiteral("OK"), &sized);
    ok->setGeometry(270, 10, 80, 26);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &sized);
    cancel->setGeometry(270, 42, 80, 26);
    // The rules differ only in their last number, which selects the edge of the window.
    const widgets::EdgeRule left{1, 0, 1}, top{1, 0, 2}, right{1, 0, 3}, bottom{1, 0, 4};
    widgets::CControlResizer resizer;
    // The list ties each side to the matching window edge and so stretches. The buttons tie both
    // their left and right sides to the right edge, and both top and bottom to the top edge, so
    // they move without changing size.
    resizer.Init(&sized, {{{1, left, top, right, bottom}, list},
                          {{2, right, top, right, top}, ok},
                          {{3, right, top, right, top}, cancel}});
    s.Save(QStringLiteral("control-resizer-small"), sized);
    // The window grows by 160 and 100 pixels. With the distances to the edges kept, the list goes
    // from 250 by 200 to 410 by 300, and OK moves from x 270 to 430, still 80 wide.
    sized.resize(520, 320);
    s.Save(QStringLiteral("control-resizer-large"), sized);

    // A section folded away and open again.
    QWidget info;
    info.setWindowTitle(QStringLiteral("Device Information"));
    info.resize(360, 200);
    (new QLabel(QStringLiteral("Device: XC-200 at position 1"), &info))->setGeometry(12, 8, 300, 20);
    auto* section = new widgets::CCollapsiblePanel(QStringLiteral("Details"), &info);
    section->setGeometry(12, 34, 336, 18);
    (new QLabel(QStringLiteral("IDCODE 0x0A0C10DD\nUSERCODE 0xFFFFFFFF"), &info))->setGeometry(28, 58, 300, 40);
    auto* close = new QPushButton(QStringLiteral("Close"), &info);
    close->setGeometry(268, 160, 80, 26);
    info.show();
    Screens::Settle();
    // Nothing but its place ties the text to the section: it starts at y 58, between the section's
    // bottom at 52 and this button at 160. The section is told of the button before it is folded.
    section->SetEndControl(close);
    s.Save(QStringLiteral("collapsible-section-open"), info);
    section->Collapse();
    s.Save(QStringLiteral("collapsible-section-folded"), info);
}

} // namespace

// Tarkon's main window and dialogs (ShellScreens.cpp).
void ShellWindowScreens(const std::function<bool(const QString&, QWidget&)>& save);
// The chain window before and after Download (ChainScreens.cpp).
void ChainWindowScreens(const std::function<bool(const QString&, QWidget&)>& save);
// These functions are declared here by hand, so a changed signature must be changed here as well,
// or the program will not link.
void DialogWindowScreens(const std::function<bool(const QString&, QWidget&)>& save);
void MultiFlashWindowScreens(const std::function<bool(const QString&, QWidget&)>& save);
void EditorWindowScreens(const std::function<bool(const QString&, QWidget&)>& save);
// The cable, diagnostics, linker and generator dialogs (CableScreens.cpp).
void CableWindowScreens(const std::function<bool(const QString&, QWidget&)>& save);
void GeneratorWindowScreens(const std::function<bool(const QString&, QWidget&)>& save);
void GeneratorChainScreens(const std::function<bool(const QString&, QWidget&)>& save);

int main(int argc, char** argv)
{
    // Wrong usage returns 2, while a missing display, a folder that cannot be made or failed
    // pictures return 1, so a script can tell them apart.
    if (argc < 3) {
        std::fprintf(stderr, "usage: tarkon_screens <folder> <suffix>\n");
        return 2;
    }
    // Checked before the application object is made, because Qt ends the process itself when it
    // cannot start a platform plugin. Naming a plugin in QT_QPA_PLATFORM is enough to pass without
    // a display.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "tarkon_screens: no display to show windows on (run it under xvfb-run -a)\n");
        return 1;
    }
    QApplication app(argc, argv);
    // The program's picture on every window, as the program sets it.
    QApplication::setWindowIcon(tarkon::ProgramIcon());
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // An existing folder counts as success, so a second run can use the same one.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "tarkon_screens: %s cannot be made\n", argv[1]);
        return 1;
    }
    // One object serves the whole run, so its counters cover the pictures of this program's files
    // together. The picture's file name comes from the window name, so two windows must not share
    // one.
    Screens screens(folder, QString::fromLocal8Bit(argv[2]));
    // Settings in memory; nothing the screens do outlives them. Every
    // question is answered No.
    widgets::RecordingHost host;
    host.answer = false;
    // The program's commands with their pictures.
    widgets::CommandActions actions;
    // Filled before the first window, because the main frame and the menus draw their commands
    // from it.
    actions.AddTable(tarkon::MenuCommands(tarkon::CommandOwner::Frame));
    MainFrame(screens, host, actions);
    Menus(screens, actions);
    FlatPopup(screens);
    Progress(screens, host);
    WaitDialog(screens);
    ArrangeColumns(screens);
    OptionSheet(screens);
    SmallControls(screens, host);
    InPlaceEditing(screens);
    RegisterGrids(screens);
    ComboBoxes(screens);
    PropertyList(screens);
    SmallParts(screens);
    FileParts(screens);
    // The callback holds the Screens object by reference and passes the result of Save back, so
    // the called function may act on a failure or leave it to the counters.
    ShellWindowScreens([&](const QString& name, QWidget& w) { return screens.Save(name, w); });
    ChainWindowScreens([&](const QString& name, QWidget& w) { return screens.Save(name, w); });
    DialogWindowScreens([&](const QString& name, QWidget& w) { return screens.Save(name, w); });
    MultiFlashWindowScreens([&](const QString& name, QWidget& w) { return screens.Save(name, w); });
    EditorWindowScreens([&](const QString& name, QWidget& w) { return screens.Save(name, w); });
    CableWindowScreens([&](const QString& name, QWidget& w) { return screens.Save(name, w); });
    GeneratorWindowScreens([&](const QString& name, QWidget& w) { return screens.Save(name, w); });
    GeneratorChainScreens([&](const QString& name, QWidget& w) { return screens.Save(name, w); });
    std::printf("tarkon_screens: %d windows saved in %s\n", screens.Saved(), argv[1]);
    // A run that saved nothing also fails, even with no failure counted, so an empty folder is not
    // taken for success.
    return screens.Failures() == 0 && screens.Saved() > 0 ? 0 : 1;
}
