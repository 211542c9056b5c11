/*
 * Drives the bit grid, the hex editor and the diagnostic grid with the keys, clicks and wheel
 * turns a user would give, then reads back their models, signals, pixels and scroll bars.
 * FillRegister and ChooseFromMenu set up and operate a register grid, while HexFixture holds a
 * shown, focused hex editor whose bytes start as their own indexes. Steps that depend on a window
 * being exposed, a menu being open or a repaint having run wait in the event loop first, so the
 * order of show, wait, act and check matters. Many checks come with a counter-check that fails if
 * the widget did nothing at all.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <memory>
#include <string>
#include <vector>

#include "widgets/BitGridCtrl.h"
#include "widgets/DiagnosticGrid.h"

namespace {

using widgets::BitGridModel;
using widgets::CBitGridCtrl;

// A 32-bit register as the editors lay it out ("31" leftmost).
void FillRegister(CBitGridCtrl& grid)
{
    // With redrawing off, the 64 cell writes below do not each ask for a repaint; turning it on
    // again at the end brings the grid up to date.
    grid.SetAutoRedraw(false);
    // Each column goes in at index 0 and pushes the earlier ones right, so bit b ends up in column
    // 31 - b: "0", inserted first, finishes in column 31.
    for (int b = 0; b < 32; ++b)
        grid.InsertColumn(std::to_string(b), 0);
    // Rows are appended, so "Default Value" is row 0 and "Values" row 1, which the tests rely on
    // when they address cells.
    grid.InsertRow("Default Value");
    grid.InsertRow("Values");
    for (int c = 0; c < 32; ++c)
        for (int r = 0; r < 2; ++r)
            grid.SetCellText(c, r, "0");
    grid.SetAutoRedraw(true);
}

// Opens the right-click menu on a cell and walks it with the keyboard:
// down to a submenu, into it, down to an entry.
void ChooseFromMenu(CBitGridCtrl& grid, int column, int row, int submenuDowns, int entryDowns)
{
    // Queued before the click, because the callers read the cells as soon as this function
    // returns: the walk has to run while the click is still being handled, in the event loop of
    // the open menu.
    QTimer::singleShot(0, [&grid, submenuDowns, entryDowns] {
        // A failed ASSERT in here leaves only the lambda; the test itself goes on and records
        // further failures.
        ASSERT_TRUE(QTest::qWaitFor([&grid] { return grid.Popup().OpenMenu() && grid.Popup().OpenMenu()->isVisible(); }, 2000));
        QMenu* menu = grid.Popup().OpenMenu();
        for (int i = 0; i < submenuDowns; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Right);
        // Right opens the submenu of the highlighted entry. The pointer is null if the downs ended
        // on an entry without a submenu.
        QMenu* sub = menu->activeAction() ? menu->activeAction()->menu() : nullptr;
        ASSERT_NE(sub, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([sub] { return sub->isVisible(); }, 2000));
        // With entryDowns 0 nothing is pressed here, and Return takes the entry that Right already
        // highlighted, the submenu's first.
        for (int i = 0; i < entryDowns; ++i)
            QTest::keyClick(sub, Qt::Key_Down);
        QTest::keyClick(sub, Qt::Key_Return);
    });
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, grid.CellCentre(column, row));
}

TEST(BitGridView, SettingOneRowFromTheRightClickMenuSetsThatRow)
{
    CBitGridCtrl grid;
    grid.Model().m_nEditStyle = 0;
    grid.SetFontSize(90, true);
    FillRegister(grid);
    grid.resize(900, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Down once: the caption cannot be chosen, so "1(One)"; then "Row".
    ChooseFromMenu(grid, 5, 1, 1, 1);
    std::string text;
    BitGridModel::Colour colour = 0;
    // Starts at 1 because a row fill leaves column 0 alone, which is checked after the loop.
    for (int c = 1; c < 32; ++c) {
        ASSERT_TRUE(grid.GetCellText(c, 1, text)) << c;
        EXPECT_EQ(text, "1") << c;
        grid.Model().GetCellColor(c, 1, colour);
        EXPECT_EQ(colour, BitGridModel::SetManyColour);
    }
    grid.GetCellText(0, 1, text);
    EXPECT_EQ(text, "0"); // column 0 is never set in bulk
    // The same column in the other row shows that "Row" did not spill over from row 1.
    grid.GetCellText(5, 0, text);
    EXPECT_EQ(text, "0");

    // "0(Zero)" > "Bit" on one cell.
    ChooseFromMenu(grid, 7, 0, 2, 0);
    // The cell held "0" before the menu was used, so the text alone proves nothing; the colour
    // below shows that the entry ran.
    grid.GetCellText(7, 0, text);
    EXPECT_EQ(text, "0");
    grid.Model().GetCellColor(7, 0, colour);
    EXPECT_EQ(colour, BitGridModel::SetZeroColour);
}

TEST(BitGridView, ReadOnlyGridRefusesBothButtons)
{
    CBitGridCtrl grid;
    grid.Model().m_nEditStyle = 0;
    grid.SetFontSize(90, true);
    FillRegister(grid);
    grid.Model().m_bReadOnly = true;
    grid.resize(900, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy clicks(&grid, &CBitGridCtrl::cellClicked);
    bool opened = false;
    // Looks for a menu from inside the event loop, so it would also notice one that kept the right
    // click from returning.
    QTimer::singleShot(200, [&] { opened = grid.Popup().OpenMenu() != nullptr; });
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, grid.CellCentre(4, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellCentre(4, 1));
    // Has to outlast the 200 ms timer: opened would otherwise still hold its initial false when it
    // is checked.
    QTest::qWait(300);
    EXPECT_FALSE(opened);
    EXPECT_EQ(clicks.count(), 0);
    // The same click on the same cell now gets through, so the refusal came from the flag and not
    // from a missed cell.
    grid.Model().m_bReadOnly = false;
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellCentre(4, 1));
    ASSERT_EQ(clicks.count(), 1);
    // The signal carries the column first, then the row.
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 4);
    EXPECT_EQ(clicks.at(0).at(1).toInt(), 1);
}

TEST(BitGridView, RegisterTipsInEachVariant)
{
    struct Case {
        int variant;
        bool v1, v4;
        int bit;
        const char* tip;
    };
    // The two flags are tried only under variant 0, where each changes which tip is given;
    // variants 3 to 6 expect just the row title and the bit number.
    const Case cases[] = {
        {0, false, false, 3, "Master Clock Frequency: 2.5MHz"}, {0, true, false, 9, "Done-Bit9"},
        {0, false, true, 7, "CPOL-Bit7"},                       {1, false, false, 20, "PLL-Bit20"},
        {3, false, false, 8, "Values - 8"},                     {4, false, false, 31, "Values - 31"},
        {5, false, false, 0, "Values - 0"},                     {6, false, false, 16, "Values - 16"},
    };
    for (const Case& c : cases) {
        CBitGridCtrl grid;
        grid.Model().m_nRegisterStyle = c.variant;
        grid.Model().m_bVariant1 = c.v1;
        grid.Model().m_bVariant4 = c.v4;
        grid.SetFontSize(90, true);
        FillRegister(grid);
        grid.resize(1200, 200);
        // Turns the bit back into its column, since FillRegister puts bit 31 leftmost: bit 9 is
        // looked up in column 22. The grid is never shown, so tips must work from the layout
        // alone.
        EXPECT_EQ(grid.TipTextAt(grid.CellCentre(31 - c.bit, 1)).toStdString(), c.tip) << c.variant << "/" << c.bit;
    }
}

TEST(BitGridView, TakesThePlaceOfItsPlaceholder)
{
    QWidget dialog;
    auto* placeholder = new QWidget(&dialog);
    placeholder->setObjectName(QStringLiteral("registerGrid"));
    placeholder->setGeometry(10, 20, 300, 90);
    // A QPointer turns null when its object is destroyed, so it can be tested after the deletion,
    // which the raw pointer could not.
    QPointer<QWidget> gone = placeholder;
    // Created without a parent; once it has taken the placeholder's place, the dialog is its
    // parent and deletes it.
    auto* grid = new CBitGridCtrl;
    ASSERT_TRUE(grid->CreateFromStatic(placeholder, "Register 0"));
    EXPECT_FALSE(gone);
    EXPECT_EQ(grid->parentWidget(), &dialog);
    EXPECT_EQ(grid->geometry(), QRect(10, 20, 300, 90));
    // The placeholder's object name moves to the grid, so code that looks the control up by name
    // finds the grid instead.
    EXPECT_EQ(dialog.findChild<CBitGridCtrl*>(QStringLiteral("registerGrid")), grid);
    CBitGridCtrl orphan;
    EXPECT_FALSE(orphan.CreateFromStatic(nullptr, "Grid Ctrl"));
}

// Titles inserted without a redraw (a dialog filling its grid) are laid
// out as soon as redrawing comes back, as if each had been drawn.
TEST(BitGridView, TitlesInsertedWithoutARedrawAreLaidOutWhenRedrawingComesBack)
{
    // Both grids get the same titles in the same order, one quietly and one with the default
    // redraw, so any difference in layout comes from the redraw setting.
    CBitGridCtrl quiet, drawn;
    quiet.SetAutoRedraw(false);
    for (const char* t : {"Toggle(1-0-1)", "Hold High", "Hold Low", "Read"}) {
        quiet.InsertColumn(t, -1, false);
        drawn.InsertColumn(t);
    }
    for (const char* t : {"TDO", "TDI", "QOREN"}) {
        quiet.InsertRow(t, -1, false);
        drawn.InsertRow(t);
    }
    quiet.SetAutoRedraw(true);
    // Keeps the comparisons below from passing merely because neither grid made room for its
    // titles.
    EXPECT_GT(quiet.Model().RowHeaderWidth(), 20) << "room for \"QOREN\"";
    EXPECT_EQ(quiet.Model().RowHeaderWidth(), drawn.Model().RowHeaderWidth());
    EXPECT_EQ(quiet.Model().CellSize(), drawn.Model().CellSize());
    EXPECT_EQ(quiet.Model().ContentWidth(), drawn.Model().ContentWidth());
    EXPECT_EQ(quiet.Model().ContentHeight(), drawn.Model().ContentHeight());
}

// Each slanted title stays between the two lines of its own header, as in
// the cable signal tests: title by title, the pixels it adds to a grid of
// the same layout without titles all lie inside its strip.
TEST(BitGridView, SlantedTitlesStayInsideTheirOwnStrips)
{
    const std::vector<std::string> titles = {"Toggle(1-0-1)", "Hold High", "Hold Low", "Read"};
    // shown: the one title drawn; -1 all of them, -2 none.
    const auto make = [&](int shown, const CBitGridCtrl* like) {
        auto grid = std::make_unique<CBitGridCtrl>();
        grid->SetAutoRedraw(false);
        // Every column is inserted even when its title is left blank, so column c has the same
        // index in each variant.
        for (int c = 0; c < static_cast<int>(titles.size()); ++c)
            grid->InsertColumn(shown == -1 || shown == c ? titles[static_cast<std::size_t>(c)] : "", -1, false);
        for (const char* t : {"TDO", "TDI", "PROG"})
            grid->InsertRow(t, -1, false);
        grid->SetAutoRedraw(true);
        // Blank titles would give a narrower layout, and the pixel comparison would then show
        // shifted lines as ink. The sizes are passed less 10 on the understanding that Layout adds
        // 10 to each, which brings the copy to the measures of like.
        if (like) {
            const BitGridModel& m = like->Model();
            grid->Model().Layout(m.RowHeaderWidth() - 10, m.CellSize() - 10, m.ColumnTitleWidth());
        }
        grid->resize(400, 300);
        return grid;
    };
    // Has to outlive the loop: m refers to its model, and each variant copies its layout.
    const std::unique_ptr<CBitGridCtrl> full = make(-1, nullptr);
    const BitGridModel& m = full->Model();
    const int h = m.ColumnHeaderHeight(), w = m.CellSize();
    ASSERT_GT(h, 0);
    // The temporary grid lives until the end of this statement, long enough for the grab; the
    // image is independent of it.
    const QImage bare = make(-2, full.get())->viewport()->grab().toImage();
    for (int c = 0; c < static_cast<int>(titles.size()); ++c) {
        SCOPED_TRACE(titles[static_cast<std::size_t>(c)]);
        const QImage shown = make(c, full.get())->viewport()->grab().toImage();
        ASSERT_EQ(shown.size(), bare.size());
        // The strip's lines: x + y equals left + h and left + w + h.
        const int left = m.RowHeaderWidth() - 2 + c * (w - 1);
        int inked = 0, outside = 0;
        // Only the header's height is scanned, but the full width, so ink that runs into any
        // neighbouring strip is counted too.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != bare.pixel(x, y)) {
                    ++inked;
                    // The strip leans right towards the top. With left 100, w 30 and h 40, a pixel
                    // is inside when x + y is 141 to 169: x 141 to 169 at y 0, but x 102 to 130 at
                    // y 39. A pixel on either line counts as outside.
                    if (x + y <= left + h || x + y >= left + w + h)
                        ++outside;
                }
        // Without this, a title that was not drawn at all would pass the check for ink outside its
        // strip.
        EXPECT_GT(inked, 20) << "the title is drawn";
        EXPECT_EQ(outside, 0) << "of " << inked << " pixels";
    }
}

TEST(BitGridView, BulkFillsRepaintOnceAndTheCornerIsOffered)
{
    CBitGridCtrl grid;
    FillRegister(grid);
    grid.resize(600, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Lets the paints caused by showing the window finish, so that the count taken below is
    // stable.
    QTest::qWait(50);
    int corners = 0;
    QObject::connect(&grid, &CBitGridCtrl::cornerPaint, [&](QPainter* p, const QRect& r) {
        ++corners;
        EXPECT_NE(p, nullptr);
        EXPECT_FALSE(r.isEmpty());
    });
    const int before = grid.Paints();
    grid.SetAutoRedraw(false);
    // As 32 is even, column and row always share their parity, so the 500 writes go round just 32
    // cells, each written 15 or 16 times.
    for (int i = 0; i < 500; ++i)
        grid.SetCellBit(i % 32, i % 2, '\xFC');
    // Gives a pending repaint the chance to run; without the wait the unchanged count would mean
    // nothing.
    QTest::qWait(50);
    EXPECT_EQ(grid.Paints(), before);
    grid.SetAutoRedraw(true);
    QTest::qWait(50);
    EXPECT_EQ(grid.Paints(), before + 1);
    EXPECT_GE(corners, 1);
    // Columns end at 31, so column 40 is refused, while the last cell of the grid is accepted.
    EXPECT_FALSE(grid.ScrollToCell(40, 0));
    EXPECT_TRUE(grid.ScrollToCell(31, 1));
}

} // namespace

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <numeric>

#include <QKeyEvent>
#include <QKeySequence>

#include "widgets/HexEditCtrl.h"

namespace {

using widgets::CHexEditCtrl;
using Bytes = std::vector<std::uint8_t>;

// A hex editor ready for typing, with helpers that send it keys and clicks. The caret starts on
// the high digit of byte 0.
struct HexFixture {
    HexFixture(int length)
    {
        // Byte i holds the value i, so a byte that has moved still tells where it came from.
        Bytes data(static_cast<std::size_t>(length));
        std::iota(data.begin(), data.end(), 0);
        edit.SetOptions(true, true, true, true);
        edit.SetBytesPerRow(16);
        edit.resize(600, 200);
        edit.show();
        (void)QTest::qWaitForWindowExposed(&edit);
        edit.SetData(data.data(), length, 0);
        edit.setFocus();
    }
    // Returns a copy, so a state saved before some keys can be compared with the one after them.
    // An emptied editor gives an empty vector without its model's data being read.
    Bytes Data() const { return edit.GetDataLength() ? Bytes(edit.Model().Data()) : Bytes(); }
    void Keys(const QString& text) { QTest::keyClicks(&edit, text); }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(&edit, key, mods); }
    void ClickHighDigit(int byte)
    {
        // Each byte takes three character widths in the hex column, and the extra pixel lands the
        // click inside the first digit. The click is at half a line's height, so only bytes 0 to
        // 15 of the first row can be reached.
        const auto& m = edit.Model();
        QTest::mouseClick(edit.viewport(), Qt::LeftButton, {},
                          QPoint(m.HexOffset() + 3 * byte * m.CharWidth() + 1, m.LineHeight() / 2));
    }
    mutable CHexEditCtrl edit;
};

TEST(HexEditView, TypingInEachMode)
{
    HexFixture f(4);
    f.Keys(QStringLiteral("G")); // no digit
    EXPECT_EQ(f.Data()[0], 0x00);
    f.Keys(QStringLiteral("A5")); // typed as the column shows its digits
    EXPECT_EQ(f.Data()[0], 0xA5);
    // Tab goes to the character column and keeps the byte: after two digits the caret is on byte
    // 1, so "Hi" overwrites bytes 1 and 2.
    f.Key(Qt::Key_Tab);
    f.Keys(QStringLiteral("Hi"));
    EXPECT_EQ(f.Data(), (Bytes{0xA5, 'H', 'i', 3}));
    // Removes the byte before the caret, the 'i', and the last byte closes up, so four bytes
    // become three.
    f.Key(Qt::Key_Backspace);
    EXPECT_EQ(f.Data(), (Bytes{0xA5, 'H', 3}));
    EXPECT_EQ(f.edit.GetDataLength(), 3);
}

// Alt+F in a dialog without that mnemonic once typed an F into the byte;
// Esc once stayed in the bytes and left the editor's dialog open.
TEST(HexEditView, AltCtrlEscAndEnterLeaveTheBytesAndGoOnToTheWindow)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* text = nullptr; // nullptr: the key's letter
    };
    const Case cases[] = {
        {"Alt+F", Qt::Key_F, Qt::AltModifier},
        {"Alt+Shift+E", Qt::Key_E, Qt::AltModifier | Qt::ShiftModifier},
        {"Alt+5", Qt::Key_5, Qt::AltModifier},
        {"Ctrl+F", Qt::Key_F, Qt::ControlModifier},
        {"Ctrl+B", Qt::Key_B, Qt::ControlModifier},
        {"Esc", Qt::Key_Escape, Qt::NoModifier, "\x1b"},
        {"Enter", Qt::Key_Return, Qt::NoModifier, "\r"},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r"},
    };
    // The first round types in the digits, the second in the characters, as the two columns take
    // different keys.
    for (bool characters : {false, true}) {
        HexFixture f(4);
        if (characters)
            f.Key(Qt::Key_Tab);
        const Bytes before = f.Data();
        for (const Case& c : cases) {
            const QString text =
                c.text ? QString::fromLatin1(c.text) : QKeySequence(c.key).toString().toLower();
            // The event is built by hand because its accepted flag is needed afterwards, which
            // keyClick does not give back. It carries text even with Alt or Ctrl held, so an
            // editor that went by the text alone would type it.
            QKeyEvent press(QEvent::KeyPress, c.key, c.mods, text);
            QApplication::sendEvent(&f.edit, &press);
            // Qt passes a key on to the parent widget only when it is left unaccepted; that is how
            // a dialog gets its mnemonics, Esc and Enter.
            EXPECT_FALSE(press.isAccepted()) << c.name << (characters ? " in the characters" : " in the digits");
            EXPECT_EQ(f.Data(), before) << c.name << (characters ? " in the characters" : " in the digits");
        }
        // "e" is both a hex digit and a character, so it changes the first byte in either column:
        // 0x00 becomes 0xE0 or 0x65.
        f.Keys(QStringLiteral("e")); // plain typing still reaches the data
        EXPECT_NE(f.Data(), before);
    }
}

TEST(HexEditView, ShiftArrowsSelectAndCutPasteThroughTheClipboardKeepsTheBytes)
{
    HexFixture f(40);
    f.Key(Qt::Key_Right);
    f.Key(Qt::Key_Right); // byte 1, high digit
    for (int i = 0; i < 5; ++i)
        f.Key(Qt::Key_Right, Qt::ShiftModifier);
    // The caret moves by digits but the selection covers whole bytes, with its end exclusive. From
    // digit 2, five steps reach digit 7, the low digit of byte 3, so bytes 1 to 3 are selected.
    EXPECT_EQ(f.edit.Model().NormalisedSel(), (std::pair<int, int>{1, 4}));
    const Bytes before = f.Data();
    f.Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(f.edit.GetDataLength(), 37);
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    const QByteArray raw = mime->data(QStringLiteral("application/x-tarkon-binarydata"));
    EXPECT_EQ(raw, QByteArray("\x01\x02\x03", 3));
    // The cut also offers text, so programs that do not know the binary format can paste
    // something.
    EXPECT_TRUE(mime->hasText());
    EXPECT_TRUE(f.edit.CanPaste());
    // Puts the caret back where the three bytes were cut; pasted there, they restore the original
    // order.
    f.ClickHighDigit(1);
    f.Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.Data(), before);
    // The clipboard keeps what it held.
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data(QStringLiteral("application/x-tarkon-binarydata")), raw);

    // Text from another program pastes as its bytes, nothing more.
    QApplication::clipboard()->setText(QStringLiteral("OK"));
    f.ClickHighDigit(0);
    f.Key(Qt::Key_V, Qt::ControlModifier);
    // The paste inserts instead of overwriting: 40 bytes and two characters make 42. The length
    // also rules out a pasted terminating zero, which byte 2 could not show, as the old byte 0 now
    // there is zero as well.
    EXPECT_EQ(f.edit.GetDataLength(), 42);
    EXPECT_EQ(f.Data()[0], 'O');
    EXPECT_EQ(f.Data()[2], 0);
}

TEST(HexEditView, TheLimitHoldsForKeysAndCommands)
{
    HexFixture f(32);
    // Bytes 0 to 15 are closed to changes and 16 to 31 stay open, so with 16 bytes a row the limit
    // falls between the two rows.
    f.edit.SetEditLimit(16);
    QApplication::clipboard()->setText(QStringLiteral("zz"));
    const Bytes before = f.Data();
    f.Keys(QStringLiteral("ff"));
    f.Key(Qt::Key_Down, Qt::ShiftModifier); // bytes 0..16
    // The selection holds byte 16, which is open, but also the closed ones, and the whole deletion
    // is refused rather than cut down to the open part.
    f.Key(Qt::Key_Delete);
    f.Key(Qt::Key_Insert);
    f.Key(Qt::Key_X, Qt::ControlModifier);
    f.edit.Clear();
    f.Key(Qt::Key_Down);
    f.Key(Qt::Key_Backspace); // at the limit
    EXPECT_EQ(f.Data(), before);
    f.Key(Qt::Key_Right);
    f.Key(Qt::Key_Right);
    // Two Rights moved the caret one byte on, to 17, so Backspace takes byte 16, the first one
    // open to change. At 16 it would have taken byte 15.
    f.Key(Qt::Key_Backspace); // above it
    EXPECT_EQ(f.edit.GetDataLength(), 31);
}

TEST(HexEditView, WrapperPropertiesReachTheEditor)
{
    widgets::CHexEdit wrapper;
    wrapper.SetBoolProperty(3, false);
    wrapper.SetShortProperty(7, 16);
    const Bytes data(20, 0x41);
    EXPECT_EQ(wrapper.SetBytes(data.data(), 20), 0);
    // A null pointer with a length is refused, and the 20 bytes set before stay, as the next check
    // shows.
    EXPECT_EQ(wrapper.SetBytes(nullptr, 5), widgets::CHexEdit::InvalidArgument);
    EXPECT_EQ(wrapper.Editor().GetDataLength(), 20);
    EXPECT_FALSE(wrapper.GetBoolProperty(3));
    EXPECT_FALSE(wrapper.Editor().Model().ShowChars());
    EXPECT_EQ(wrapper.GetShortProperty(7), 16);
    // With 16 bytes a row, the 20 bytes make two rows, and the second starts at 0x10.
    EXPECT_TRUE(wrapper.Editor().IsRowAddress("00000010"));
}

// The diagnostic grid: marks only where the last layout put cells, a
// second toggle clears, and the wheel moves one cell.
TEST(DiagnosticGrid, CellsExistOnlyWithinTheLastLayout)
{
    widgets::CDiagnostic grid;
    grid.resize(200, 120);
    for (const char* title : {"TMS", "TCK"})
        grid.AddColumn(title, false);
    grid.AddRow("U1", false);
    grid.AddRow("U2", false);
    for (const char* t : {"sb24", "sb16", "extra"})
        grid.AddRowText3(t);
    // A toggle before the first layout is dropped, not kept for later.
    grid.ToggleCell(0, 0);
    EXPECT_FALSE(grid.IsCellMarked(0, 0)) << "no layout yet: no cells";
    grid.RecalcLayout();
    // The table is as long as its longest text column: two device rows but three texts in column
    // 3.
    EXPECT_EQ(grid.Table().RowCount(), 3);

    grid.ToggleCell(1, 1);
    EXPECT_TRUE(grid.IsCellMarked(1, 1));
    grid.ToggleCell(1, 1);
    EXPECT_FALSE(grid.IsCellMarked(1, 1)) << "toggled twice: clear";
    const struct {
        int column, row;
    } outside[] = {{-1, 0}, {0, -1}, {2, 0}, {0, 3}, {0, 2} /* a row of text column 3 only */};
    for (const auto& c : outside) {
        grid.ToggleCell(c.column, c.row);
        EXPECT_FALSE(grid.IsCellMarked(c.column, c.row)) << c.column << "," << c.row;
    }
    const QPoint tck = grid.CellCentre(1, 0);
    EXPECT_EQ(grid.GetCellLabel(tck.x(), tck.y()), "U1 --- TCK");
    // One pixel from the left edge lies over the row texts, so the same height that gave a label
    // above gives none here.
    EXPECT_EQ(grid.GetCellLabel(1, tck.y()), "") << "over the texts, not a cell";
}

TEST(DiagnosticGrid, TheWheelScrollsOneCellAndCtrlTurnsItSideways)
{
    widgets::CDiagnostic empty;
    empty.resize(200, 120);
    empty.RecalcLayout();
    EXPECT_FALSE(empty.horizontalScrollBar()->isEnabled());
    EXPECT_FALSE(empty.verticalScrollBar()->isEnabled());

    widgets::CDiagnostic grid;
    // Too small for 12 columns and 20 rows, so both scroll bars have somewhere to go.
    grid.resize(120, 90);
    for (int c = 0; c < 12; ++c)
        grid.AddColumn("SIGNAL" + std::to_string(c), false);
    for (int r = 0; r < 20; ++r)
        grid.AddRow("device " + std::to_string(r), false);
    grid.RecalcLayout();
    grid.show();
    ASSERT_TRUE(grid.verticalScrollBar()->isEnabled());
    EXPECT_EQ(grid.verticalScrollBar()->value(), 0);
    EXPECT_EQ(grid.horizontalScrollBar()->value(), 0);
    const int cell = grid.Table().CellSize();
    const QPointF at = grid.viewport()->rect().center();
    // Sends one vertical wheel turn to the middle of the viewport; a negative delta scrolls down,
    // or to the right with Ctrl.
    const auto turn = [&](int delta, Qt::KeyboardModifiers keys) {
        QWheelEvent wheel(at, grid.viewport()->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, keys, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(grid.viewport(), &wheel);
    };
    turn(-360, Qt::NoModifier);
    EXPECT_EQ(grid.verticalScrollBar()->value(), cell) << "one line, whatever the delta";
    turn(-120, Qt::ControlModifier);
    EXPECT_EQ(grid.horizontalScrollBar()->value(), cell);
    // Still one cell from the first turn: with Ctrl held, the wheel moves only sideways.
    EXPECT_EQ(grid.verticalScrollBar()->value(), cell);
    grid.RecalcLayout();
    EXPECT_EQ(grid.verticalScrollBar()->value(), 0) << "a layout starts at the top";
    EXPECT_EQ(grid.horizontalScrollBar()->value(), 0);
}

} // namespace
