// The painted views as a screen reader finds them: queried in process, each
// answers with its role, a name, and its text or its cells.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <QMainWindow>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "widgets/AccessibleViews.h"
#include "widgets/BitGridCtrl.h"
#include "widgets/Controls.h"
#include "widgets/DialogParts.h"
#include "widgets/DiagnosticGrid.h"
#include "widgets/HexEditCtrl.h"
#include "widgets/PaintedControls.h"
#include "widgets/PinGrid.h"
#include "widgets/StatusControls.h"
#include "widgets/TextView.h"
#include "widgets/models/RecordingHost.h"
#include "widgets/models/TextBuffer.h"

namespace {

using widgets::TextPos;

// A window holding one view; the view's name comes from a label, from the
// window's title, or from the view itself.
struct Window {
    // The title is the last source of a name: a view held without a label, and without a name of
    // its own, is expected to be announced by it.
    explicit Window(const QString& title) { frame.setWindowTitle(title); }
    // Puts the view into the layout, below a label if one is given, shows the window and waits
    // until it is on screen. The wait matters because tests ask for rectangles and points, which
    // mean little before the layout has run. The view comes back with its own type, so a caller
    // can go on setting it up.
    template <class View>
    View* Hold(View* view, const QString& label = {})
    {
        if (!label.isEmpty()) {
            auto* buddy = new QLabel(label, &frame);
            // The buddy link ties the label to the view. The ampersand in a label marks its
            // shortcut and is expected to be gone from the name: "&Source:" is read as "Source:".
            buddy->setBuddy(view);
            layout->addWidget(buddy);
        }
        layout->addWidget(view);
        frame.resize(640, 400);
        frame.show();
        (void)QTest::qWaitForWindowExposed(&frame);
        return view;
    }
    // The host and the buffer outlive the frame: its views detach from the
    // buffer as the frame deletes them.
    widgets::RecordingHost host;
    widgets::CTextBuffer buffer;
    QWidget frame;
    // Declared after frame, whose address its initializer needs; the frame owns the layout, so
    // nothing deletes it here.
    QVBoxLayout* layout = new QVBoxLayout(&frame);
};

// A null face is reported here but does not stop the test, since gtest's ASSERT macros need a
// function returning void. A caller that must stop asserts it again.
QAccessibleInterface* Face(QWidget* w)
{
    // Qt caches the interface and owns it, so it is not deleted here.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    EXPECT_NE(face, nullptr);
    return face;
}

// One view and what a screen reader should get from it. make builds the view in the window it is
// given and returns it already held, with its caret placed. Offsets count a line end as one
// character, though the buffers are loaded with two.
struct TextCase {
    const char* what;
    std::function<QWidget*(Window&)> make;
    QString name;
    bool readOnly;
    QString text;  // the whole text as read
    QString value; // the caret's line
    int cursor;    // the caret's offset
};

// The cases run the same checks, each in a window of its own, so the byte editor must answer in
// the same way as the text views.
TEST(AccessibleViews, TextViewsReadTheirTextCaretAndName)
{
    const std::vector<TextCase> cases = {
        {"read-only text view named by its window",
         [](Window& w) {
             w.buffer.LoadFromText("NOTE \"x\";\r\nACTION A = P;\r\n");
             w.buffer.SetReadOnly(true);
             auto* view = new widgets::CTextView(w.host, "Doc", &w.frame);
             view->BindBuffer(&w.buffer);
             view->Editor().SetCursorPos(TextPos{3, 1});
             return w.Hold(view);
         },
         "design.stp", true, "NOTE \"x\";\nACTION A = P;\n", "ACTION A = P;", 13},
        {"editing view named by its label",
         [](Window& w) {
             w.buffer.LoadFromText("SIR 8 TDI (FF);\r\nRUNTEST 10 TCK;");
             auto* view = new widgets::CEditView(w.host, "Edit", &w.frame);
             view->BindBuffer(&w.buffer);
             view->Editor().SetCursorPos(TextPos{15, 0});
             return w.Hold(view, QStringLiteral("&Source:"));
         },
         "Source:", false, "SIR 8 TDI (FF);\nRUNTEST 10 TCK;", "SIR 8 TDI (FF);", 15},
        {"byte editor as its rows are drawn",
         [](Window& w) {
             auto* hex = new widgets::CHexEditCtrl(&w.frame);
             hex->setAccessibleName(QStringLiteral("Bytes"));
             hex->SetOptions(true, true, true, false);
             hex->SetBytesPerRow(4);
             // Five bytes at four per row make a full row and a row of one byte, whose missing
             // cells are read as blanks. 00 and FF are expected as dots in the text column.
             const std::uint8_t bytes[] = {0x41, 0x42, 0x00, 0xFF, 0x43};
             hex->SetData(bytes, 5, 0);
             // Held before the click, which needs a viewport that is laid out and visible.
             w.Hold(hex);
             // The low digit of byte 4, the second row's first.
             hex->EnsureVisible(4);
             // Clicks one pixel into the second digit. The row is counted from the top one in
             // view: if the view has scrolled to byte 4, 1 - 4 / 4 = 0 and the click goes to the
             // first visible line.
             QTest::mouseClick(hex->viewport(), Qt::LeftButton, {},
                               QPoint(hex->Model().HexOffset() + hex->Model().CharWidth() + 1,
                                      hex->Model().LineHeight() * (1 - hex->Model().TopIndex() / 4) + 2));
             // The first row's 21 characters and its line feed make 22, and the low digit is
             // column 6 of the second row, hence the expected caret at 22 + 6.
             return hex;
         },
         "Bytes", false, "0000 41 42 00 FF AB..\n0004 43          C", "0004 43          C", 22 + 6},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew in each round, so a view is gone with its window before the next case starts.
        Window window(QStringLiteral("design.stp"));
        QWidget* view = c.make(window);
        QAccessibleInterface* face = Face(view);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::EditableText);
        EXPECT_EQ(face->text(QAccessible::Name), c.name);
        EXPECT_EQ(face->state().readOnly, c.readOnly);
        EXPECT_TRUE(face->state().multiLine);
        EXPECT_EQ(face->text(QAccessible::Value), c.value);
        QAccessibleTextInterface* text = face->textInterface();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->characterCount(), c.text.size());
        EXPECT_EQ(text->text(0, text->characterCount()), c.text);
        // An end of -1 has to mean the end of the text.
        EXPECT_EQ(text->text(2, -1), c.text.mid(2));
        EXPECT_EQ(text->cursorPosition(), c.cursor);
        // The caret's line, read from any offset in it, keeps its line feed
        // unless it is the last.
        int start = -1, end = -1;
        // Searches back from the character before the caret. With the caret on a line feed, as at
        // offset 15, a search from the caret would find that very feed and give the next line's
        // start.
        const int lineStart = static_cast<int>(c.text.lastIndexOf(QLatin1Char('\n'), c.cursor - 1) + 1);
        const QString line = text->textAtOffset(c.cursor, QAccessible::LineBoundary, &start, &end);
        EXPECT_EQ(start, lineStart);
        // end comes from the view, so this checks that the text and the range it reports agree;
        // the next check settles where the line stops.
        EXPECT_EQ(line, c.text.mid(lineStart, end - lineStart));
        EXPECT_TRUE(line == c.value || line == c.value + QLatin1Char('\n')) << line.toStdString();
        // A character's place on screen leads back to it.
        const QRect at = text->characterRect(c.cursor);
        // This includes a caret on a line feed, which needs a rectangle too although it has no
        // visible character.
        EXPECT_FALSE(at.isEmpty());
        EXPECT_EQ(text->offsetAtPoint(at.center()), c.cursor);
    }
}

// Goes the other way round: the accessible interface changes the selection and the caret, and the
// editor's own positions are compared. The text reads as "ab\ncdef\ng", 9 characters, with lines
// starting at 0, 3 and 8.
TEST(AccessibleViews, TheScreenReadersCaretAndSelectionMoveTheEditors)
{
    Window window(QStringLiteral("chain.svf"));
    window.buffer.LoadFromText("ab\r\ncdef\r\ng");
    auto* view = window.Hold(new widgets::CEditView(window.host, "Edit", &window.frame));
    view->BindBuffer(&window.buffer);
    QAccessibleTextInterface* text = Face(view)->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->selectionCount(), 0);

    text->setSelection(0, 1, 6); // "b\ncde"
    TextPos from, to;
    view->Editor().GetOrderedSelection(from, to);
    EXPECT_EQ(from, (TextPos{1, 0}));
    EXPECT_EQ(to, (TextPos{3, 1}));
    ASSERT_EQ(text->selectionCount(), 1);
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 6);
    EXPECT_EQ(text->text(start, end), QStringLiteral("b\ncde"));

    // Offsets past the end stop at the last character.
    text->setCursorPosition(100);
    EXPECT_EQ(view->Editor().GetCursorPos(), (TextPos{1, 2}));
    EXPECT_EQ(text->selectionCount(), 0);
    EXPECT_EQ(text->cursorPosition(), 9);
}

// One grid with the size of its table and a single cell to look at. The titles are not counted in
// rows and columns. A cell's name joins its row's and column's titles, except in the pin grid,
// which describes its cells itself.
struct GridCase {
    const char* what;
    std::function<QAbstractScrollArea*(Window&)> make;
    QString name;
    int rows, columns;
    int row, column; // a cell looked at
    QString cellName, cellValue, columnTitle;
};

// A cell can be reached by row and column, by child index and by a point on screen; the checks
// hold these against one another, and each way must lead to the same interface.
TEST(AccessibleViews, GridsAreTablesOfTheirCells)
{
    const std::vector<GridCase> cases = {
        {"bit grid",
         [](Window& w) {
             auto* grid = new widgets::CBitGridCtrl(&w.frame);
             grid->SetAutoRedraw(false);
             // Each column goes in at index 0, in front of the earlier ones, so the titles run
             // from 7 down to 0 and column 2 is titled "5".
             for (int b = 0; b < 8; ++b)
                 grid->InsertColumn(std::to_string(b), 0);
             grid->InsertRow("Default Value");
             grid->InsertRow("Values");
             for (int c = 0; c < 8; ++c)
                 grid->SetCellText(c, 1, c == 2 ? "1" : "0");
             grid->SetAutoRedraw(true);
             return w.Hold(grid, QStringLiteral("&USERCODE:"));
         },
         "USERCODE:", 2, 8, 1, 2, "Values - 5", "1", "5"},
        {"bit grid's tick",
         [](Window& w) {
             auto* grid = new widgets::CBitGridCtrl(&w.frame);
             grid->InsertColumn("A");
             grid->InsertRow("Row");
             // The cell stores the character \xFC but is expected to be read as a check mark,
             // U+2713.
             grid->SetCellBit(0, 0, '\xFC');
             // Held without a label, so the window's title names this grid.
             return w.Hold(grid);
         },
         "Feature Row", 1, 1, 0, 0, "Row - A", QString(QChar(0x2713)), "A"},
        {"diagnostic grid",
         [](Window& w) {
             auto* grid = new widgets::CDiagnostic(&w.frame);
             for (const char* signal : {"TDI", "TMS", "TCK"})
                 grid->AddColumn(signal, false);
             for (const char* device : {"Device", "SF-256"}) {
                 grid->AddRow(device, false);
                 grid->AddRowText2(device == std::string("Device") ? "IR" : "8");
             }
             grid->RecalcLayout();
             // Three signals give a table of seven columns here, in which the TMS cell is column
             // 5; its mark is read as "?".
             grid->MarkCell(1, 1);
             return w.Hold(grid);
         },
         "Feature Row", 2, 7, 1, 5, "SF-256 --- TMS", "?", "TMS"},
        {"pin grid",
         [](Window& w) {
             // Static because the grid gets only a pointer to it and is read after this lambda has
             // returned.
             static widgets::PinGridModel model;
             widgets::PinGridFile file;
             file.tag = widgets::PinGridModel::kVersion;
             file.rowLabels = {"1", "2"};
             file.columnLabels = {"A", "B", "C"};
             file.rows = {{widgets::PinGridModel::kHigh, widgets::PinGridModel::kLow, widgets::PinGridModel::kZ},
                          {widgets::PinGridModel::kVcc, widgets::PinGridModel::kZero, widgets::PinGridModel::kNoPin}};
             model.Load(file);
             auto* grid = new widgets::CBsdl(&w.frame);
             grid->setAccessibleName(QStringLiteral("Pins"));
             // Row 1, column 0 gives 1 * 3 + 0, so the name is "Pin 3"; the value expected for
             // that kVcc cell is the port label set below.
             grid->describe = [](int column, int row) { return "Pin " + std::to_string(row * 3 + column); };
             grid->portLabel = [](int, int) { return std::string("VCC"); };
             grid->SetModel(&model);
             grid->RecalcLayout();
             return w.Hold(grid);
         },
         "Pins", 2, 3, 1, 0, "Pin 3", "VCC", "A"},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.what);
        Window window(QStringLiteral("Feature Row"));
        QAbstractScrollArea* grid = c.make(window);
        QAccessibleInterface* face = Face(grid);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::Table);
        EXPECT_EQ(face->text(QAccessible::Name), c.name);
        QAccessibleTableInterface* table = face->tableInterface();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->rowCount(), c.rows);
        EXPECT_EQ(table->columnCount(), c.columns);
        // Only the cells are children; the column titles are reached through columnDescription.
        EXPECT_EQ(face->childCount(), c.rows * c.columns);
        EXPECT_EQ(table->columnDescription(c.column), c.columnTitle);
        // One row past the last must give no interface at all.
        EXPECT_EQ(table->cellAt(c.rows, 0), nullptr);

        QAccessibleInterface* cell = table->cellAt(c.row, c.column);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell, table->cellAt(c.row, c.column)); // kept, not made again
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        EXPECT_EQ(cell->parent(), face);
        EXPECT_EQ(cell->text(QAccessible::Name), c.cellName);
        EXPECT_EQ(cell->text(QAccessible::Value), c.cellValue);
        // Children are numbered row by row: cell (1, 2) in a table of 8 columns is child 10.
        EXPECT_EQ(face->indexOfChild(cell), c.row * c.columns + c.column);
        EXPECT_EQ(face->child(c.row * c.columns + c.column), cell);
        ASSERT_NE(cell->tableCellInterface(), nullptr);
        EXPECT_EQ(cell->tableCellInterface()->rowIndex(), c.row);
        EXPECT_EQ(cell->tableCellInterface()->columnIndex(), c.column);
        // The cell is where it is drawn, and the point finds it.
        const QRect r = cell->rect();
        ASSERT_FALSE(r.isEmpty());
        // Cell rectangles are in screen coordinates, so the centre is mapped back before it is
        // compared with the viewport.
        EXPECT_TRUE(grid->viewport()->rect().contains(grid->viewport()->mapFromGlobal(r.center())));
        EXPECT_EQ(face->childAt(r.center().x(), r.center().y()), cell);
    }
}

// A screen reader may hold on to a cell's interface while the grid changes. The interface must
// then say that it is not valid and give an empty text instead of reading a column that is gone.
TEST(AccessibleViews, ACellOfAGridThatShrankIsNoLongerValid)
{
    Window window(QStringLiteral("Register"));
    auto* grid = window.Hold(new widgets::CBitGridCtrl(&window.frame));
    grid->InsertColumn("0");
    grid->InsertColumn("1");
    grid->InsertRow("Value");
    QAccessibleInterface* cell = Face(grid)->tableInterface()->cellAt(0, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->isValid());
    // Removes the column of the cell held above; one row and one column remain, hence one child.
    grid->DeleteColumn(1);
    EXPECT_FALSE(cell->isValid());
    EXPECT_TRUE(cell->text(QAccessible::Value).isEmpty());
    EXPECT_EQ(Face(grid)->childCount(), 1);
}

} // namespace

namespace {

// The fade is given no title of its own: the name expected is that of the window it covers,
// "Chain", with " (busy)" added.
TEST(AccessibleViews, TheFadeOverABusyWindowIsHeardAsThatWindowBusy)
{
    QWidget target;
    target.setWindowTitle(QStringLiteral("Chain"));
    target.resize(320, 200);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    auto* fade = new widgets::CFadeWnd(&target);
    ASSERT_TRUE(fade->Fade(false));
    QAccessibleInterface* face = Face(fade);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Animation);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Chain (busy)"));
    EXPECT_TRUE(face->state().busy);
}

// The painted controls that show one thing are heard by their role, a
// name (the owner's, or a link's own text) and what they show.
TEST(AccessibleViews, PaintedControlsTellTheirRoleNameAndWhatTheyShow)
{
    // None of these controls is shown: only role, name and value are asked for, and no positions
    // that would need a layout.
    widgets::CDigitDisplay counter;
    counter.SetValue(42);
    counter.setAccessibleName(QStringLiteral("Pass counter"));
    widgets::CPercentProgressCtrl bar;
    bar.SetPos(30);
    widgets::CHyperLink link;
    link.SetText("support@brenvok.example");
    widgets::CChildWndBase line;
    widgets::CBusyProgressCtrl busy;
    busy.setAccessibleName(QStringLiteral("Working"));
    // Started, so that its value is expected as "Busy", where the bar with a position gives "30%".
    busy.Start();
    widgets::CLed lamp;
    lamp.setAccessibleName(QStringLiteral("1.8V"));
    lamp.SetLed(16, 0, 0); // green, lit, round
    // An empty name or value is a real expectation: the bar and the line must not make up a name,
    // and the link has no value besides its name. The table points to the locals above, which
    // outlive it.
    const struct {
        QWidget* control;
        QAccessible::Role role;
        const char* name;
        const char* value;
    } cases[] = {
        {&counter, QAccessible::StaticText, "Pass counter", "42"},
        {&bar, QAccessible::ProgressBar, "", "30%"},
        {&link, QAccessible::Link, "support@brenvok.example", ""},
        {&line, QAccessible::Separator, "", ""},
        {&busy, QAccessible::ProgressBar, "Working", "Busy"},
        {&lamp, QAccessible::Indicator, "1.8V", "Green, lit"},
    };
    for (const auto& c : cases) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(c.control);
        ASSERT_NE(face, nullptr);
        SCOPED_TRACE(c.control->metaObject()->className());
        EXPECT_EQ(face->role(), c.role);
        EXPECT_EQ(face->text(QAccessible::Name).toStdString(), c.name);
        EXPECT_EQ(face->text(QAccessible::Value).toStdString(), c.value);
        // A shown value is also the control's text, as AT-SPI hands it out.
        QAccessibleTextInterface* text = face->textInterface();
        // The two must agree: a control with an empty value offers no text interface, so a reader
        // is not led to an empty text.
        EXPECT_EQ(text != nullptr, *c.value != 0);
        if (text)
            EXPECT_EQ(text->text(0, text->characterCount()).toStdString(), c.value);
    }
    // A lamp that goes dark is heard so.
    lamp.SetLed(16, 1, 0);
    // Asked for again after the change: the text must follow the lamp's present state, not that of
    // the first query.
    QAccessibleTextInterface* said = QAccessible::queryAccessibleInterface(&lamp)->textInterface();
    EXPECT_EQ(said->text(0, -1).toStdString(), "Green, dark");
    // The owner's name comes before the link's text.
    link.setAccessibleName(QStringLiteral("Mail to support"));
    // Without a name from its owner, the link was announced above by its own text.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&link)->text(QAccessible::Name), QStringLiteral("Mail to support"));
    busy.Stop();
}

// A tool bar's extension button, which shows the buttons the bar has no
// room for, is named and pressed as a button.
TEST(AccessibleViews, AToolBarsExtensionButtonIsNamedAndPressable)
{
    // Called directly here, as this test creates only Qt's own widgets.
    widgets::InstallAccessibleViews();
    QMainWindow frame;
    QToolBar* bar = frame.addToolBar(QStringLiteral("Standard"));
    for (const char* t : {"Open", "Save", "Download"})
        bar->addAction(QString::fromLatin1(t));
    // QToolBar offers no call for this button, so it is looked up by the object name Qt gives it;
    // if that name changed, the check below would fail. The button is found although the window is
    // never shown.
    auto* extension = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(extension, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(extension);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("More tools"));
    EXPECT_TRUE(face->state().hasPopup);
    ASSERT_NE(face->actionInterface(), nullptr);
    // The count proves that an accessible press arrives as the button's own click, and arrives
    // just once.
    int clicks = 0;
    QObject::connect(extension, &QToolButton::clicked, [&] { ++clicks; });
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 1);
}

} // namespace
