/*
 * Drives a cell-editing table and its filtered number field through simulated keys, mouse clicks
 * and clipboard pastes, then checks the cell texts, the current position and which editor is
 * visible. The table tests start from a shown two-row list, open an editor by Tab, click or
 * OpenCell, and type into the editor rather than the list. Tab carries the editor's text into the
 * cell, while scrolling drops it. The last test needs no table: it exercises the number field
 * alone, whose set of allowed characters can be emptied to let everything through.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>

#include <memory>
#include <QScrollBar>
#include <QTest>

#include "widgets/CellEditList.h"

namespace {

using widgets::CCellEditListCtrl;

// The list is shown and waited for on construction because the tests read isVisible(), cell
// rectangles and screen positions, which mean little before the window is laid out.
struct DataFrame {
    DataFrame()
    {
        list.setRowCount(2);
        list.resize(300, 200);
        list.show();
        (void)QTest::qWaitForWindowExposed(&list);
    }
    QString Cell(int r, int c) const { return list.item(r, c) ? list.item(r, c)->text() : QString(); }
    CCellEditListCtrl list;
};

TEST(CellEditList, TabCommitsAndMovesRowByRowAndPastTheLastCellOpensNothing)
{
    DataFrame f;
    // The key goes to the list itself, since no editor has been opened yet that could receive it.
    QTest::keyClick(&f.list, Qt::Key_Tab); // before any click: row 0, column 0
    EXPECT_EQ(f.list.CurrentColumn(), 0);
    ASSERT_NE(f.list.NumberEditor(), nullptr);
    QTest::keyClicks(f.list.NumberEditor(), QStringLiteral("12"));
    QTest::keyClick(f.list.NumberEditor(), Qt::Key_Tab);
    EXPECT_EQ(f.Cell(0, 0), QStringLiteral("12"));
    EXPECT_EQ(f.list.CurrentColumn(), 1);
    QTest::keyClick(f.list.NumberEditor(), Qt::Key_Tab); // empty: the cell keeps its text
    EXPECT_EQ(f.Cell(0, 1), QString());
    ASSERT_NE(f.list.ValueEditor(), nullptr);
    EXPECT_TRUE(f.list.ValueEditor()->isVisible());

    f.list.OpenCell(1, 2);
    // Index 2 of the drop-down is the entry whose text is "1", so the cell is expected to receive
    // the text and not the index.
    f.list.ValueEditor()->setCurrentIndex(2);
    QTest::keyClick(f.list.ValueEditor(), Qt::Key_Tab);
    EXPECT_EQ(f.Cell(1, 2), QStringLiteral("1"));
    EXPECT_EQ(f.list.CurrentColumn(), CCellEditListCtrl::PastTheEnd);
    // The row stays at 1 past the end; the column alone marks that no cell is current.
    EXPECT_EQ(f.list.CurrentRow(), 1);
    EXPECT_FALSE(f.list.ValueEditor()->isVisible());
    EXPECT_FALSE(f.list.NumberEditor()->isVisible());
    // Further Tabs, wherever the focus went, open nothing and commit nothing.
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &f.list;
    QTest::keyClick(focus, Qt::Key_Tab);
    QTest::keyClick(&f.list, Qt::Key_Tab);
    EXPECT_EQ(f.list.CurrentColumn(), CCellEditListCtrl::PastTheEnd);
    EXPECT_FALSE(f.list.EditorOpen());
    EXPECT_EQ(f.Cell(1, 2), QStringLiteral("1"));

    f.list.OpenCell(0, 0);
    // Shift+Tab from the first cell has nowhere to go back to, so the position must stay at row 0,
    // column 0 rather than turn negative or wrap.
    QTest::keyClick(f.list.NumberEditor(), Qt::Key_Backtab);
    EXPECT_EQ(f.list.CurrentRow(), 0);
    EXPECT_EQ(f.list.CurrentColumn(), 0);
}

// A click opens the cell's own editor over it; scrolling takes the editor
// away and commits nothing.
TEST(CellEditList, AClickOpensTheCellsEditorAndScrollingHidesItUncommitted)
{
    DataFrame f;
    f.list.setRowCount(40);
    const QRect cell = f.list.visualRect(f.list.model()->index(1, 0));
    QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_NE(f.list.NumberEditor(), nullptr);
    EXPECT_TRUE(f.list.NumberEditor()->isVisible());
    EXPECT_EQ(f.list.CurrentRow(), 1);
    EXPECT_EQ(f.list.CurrentColumn(), 0);
    // Both rectangles are compared in screen coordinates, so the check holds whichever widget is
    // the editor's parent.
    const QRect editor(f.list.NumberEditor()->mapToGlobal(QPoint(0, 0)), f.list.NumberEditor()->size());
    EXPECT_TRUE(editor.intersects(QRect(f.list.viewport()->mapToGlobal(cell.topLeft()), cell.size())));
    QTest::keyClicks(f.list.NumberEditor(), QStringLiteral("7"));
    f.list.verticalScrollBar()->setValue(f.list.verticalScrollBar()->value() + 3);
    EXPECT_FALSE(f.list.NumberEditor()->isVisible());
    EXPECT_EQ(f.Cell(1, 0), QString()) << "the typed text is not committed";
    const QRect value = f.list.visualRect(f.list.model()->index(5, 2));
    QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {}, value.center());
    ASSERT_NE(f.list.ValueEditor(), nullptr);
    EXPECT_TRUE(f.list.ValueEditor()->isVisible());
    EXPECT_EQ(f.list.ValueEditor()->currentText(), QStringLiteral("?"));
}

TEST(CellEditList, NumberEditFiltersTypingAndPastingUnlessItsSetIsEmpty)
{
    widgets::CNumberEdit edit;
    edit.show();
    QTest::keyClicks(&edit, QStringLiteral("1a2"));
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
    QApplication::clipboard()->setText(QStringLiteral(".5"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("12.5"));
    // A paste with one disallowed character is refused whole: keeping just its digits would have
    // given "12.512".
    QApplication::clipboard()->setText(QStringLiteral("12a"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("12.5"));
    // The context menu's Paste is filtered as Ctrl+V is.
    {
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QAction* paste = nullptr;
        for (QAction* a : menu->actions())
            if (a->text().startsWith(QStringLiteral("&Paste")))
                paste = a;
        ASSERT_NE(paste, nullptr);
        // The cursor goes to the end so that the accepted "3" is appended and gives "12.53".
        edit.setCursorPosition(edit.text().size());
        paste->trigger();
        EXPECT_EQ(edit.text(), QStringLiteral("12.5"));
        QApplication::clipboard()->setText(QStringLiteral("3"));
        paste->trigger();
        EXPECT_EQ(edit.text(), QStringLiteral("12.53"));
    }
    edit.setText(QStringLiteral("12.5"));
    QApplication::clipboard()->setText(QStringLiteral("12a"));
    // With the set empty, the paste that was refused above goes in: "12.5", then "12a", then the
    // typed "x" make "12.512ax".
    edit.m_allowed.clear();
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(&edit, QStringLiteral("x"));
    EXPECT_EQ(edit.text(), QStringLiteral("12.512ax"));
}

} // namespace
