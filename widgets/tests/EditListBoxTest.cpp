/*
 * Drives a shown list box with simulated keys and mouse and checks which editor appears for the
 * selected row. Each test builds its own `DeviceInformation`, whose four items cover an edit, a
 * read-only edit, a choice and a colour. The list works on those items by pointer, so an edit made
 * through a choice box or dialog is read back from the item's own `value`.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "widgets/Controls.h"
#include "widgets/EditListBox.h"

namespace {

using widgets::CEditListBox;
using widgets::CEditListItem;

struct DeviceInformation {
    DeviceInformation()
    {
        list.resize(300, 140);
        for (CEditListItem* r : {&voltage, &pins, &modes, &colour})
            list.AddItem(r);
        list.show();
        (void)QTest::qWaitForWindowExposed(&list);
    }
    // The items are declared ahead of the list, so they are destroyed after it and the pointers
    // given to AddItem outlive the list.
    CEditListItem voltage{"VCC Voltage Supply", "3.3V", 5, ""};
    CEditListItem pins{"Programming Pins", "TDI, TDO, TMS, TCK", 1, ""};
    // The text after the last bar counts as a choice too: this string gives three entries, the
    // third one empty.
    CEditListItem modes{"Program Access Modes", "serial mode", 0, "JTAG Mode|Serial Mode|"};
    CEditListItem colour{"Colour", "RGB(10,20,30)", 2, ""};
    CEditListBox list;
};

TEST(EditListBoxView, TheEditorFollowsTheSelectionByKeyboardToo)
{
    DeviceInformation d;
    d.list.setFocus();
    d.list.setCurrentItem(d.list.topLevelItem(0));
    QTest::keyClick(&d.list, Qt::Key_Down); // onto "Programming Pins"
    ASSERT_NE(d.list.TextEditor(), nullptr);
    EXPECT_TRUE(d.list.TextEditor()->isVisible());
    EXPECT_TRUE(d.list.TextEditor()->isReadOnly());
    EXPECT_EQ(d.list.TextEditor()->text(), QStringLiteral("TDI, TDO, TMS, TCK"));
    // The in-place edit is flat until the user clicks into it.
    EXPECT_FALSE(d.list.TextEditor()->IsHot());
    QTest::mouseClick(d.list.TextEditor(), Qt::LeftButton);
    EXPECT_TRUE(d.list.TextEditor()->hasFocus());
    EXPECT_TRUE(d.list.TextEditor()->IsHot());
    d.list.setFocus();
    QTest::keyClick(&d.list, Qt::Key_Down); // onto the choice row
    QComboBox* choice = d.list.ChoiceEditor();
    ASSERT_NE(choice, nullptr);
    EXPECT_FALSE(d.list.TextEditor()->isVisible());
    ASSERT_EQ(choice->count(), 3);
    EXPECT_EQ(choice->itemText(2), QString());
    EXPECT_EQ(choice->currentIndex(), 1); // the value matched without regard to case
    choice->setCurrentIndex(0);
    // QComboBox emits activated for user choices, not for setCurrentIndex, so the test emits it to
    // have the choice written back.
    emit choice->activated(0);
    EXPECT_EQ(d.modes.value, "JTAG Mode");
    EXPECT_EQ(d.list.topLevelItem(2)->text(1), QStringLiteral("JTAG Mode"));
}

TEST(EditListBoxView, ColourChooserStartsAtTheValueAndWritesTheChoice)
{
    DeviceInformation d;
    d.list.setCurrentItem(d.list.topLevelItem(3));
    ASSERT_NE(d.list.ChooserButton(), nullptr);
    EXPECT_TRUE(d.list.ChooserButton()->isVisible());
    QColor startedAt;
    // The click below does not return until the modal dialog closes, so this must be queued first;
    // it then runs inside the dialog's event loop.
    QTimer::singleShot(0, [&] {
        QColorDialog* dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())); }, 3000));
        startedAt = dialog->currentColor();
        dialog->setCurrentColor(QColor(0, 0, 255));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QTest::mouseClick(d.list.ChooserButton(), Qt::LeftButton);
    EXPECT_EQ(startedAt, QColor(10, 20, 30));
    EXPECT_EQ(d.colour.value, "RGB(0,0,255)");
    EXPECT_FALSE(d.list.ChooserButton()->isVisible());
}

TEST(EditListBoxView, DividerStartsHalfWayAndDraggingItLeavesTheRowAlone)
{
    DeviceInformation d;
    QTest::qWait(20);
    const int divider = d.list.Divider();
    EXPECT_EQ(divider, d.list.viewport()->width() / 2);
    d.list.setCurrentItem(d.list.topLevelItem(0));
    const int y = d.list.visualItemRect(d.list.topLevelItem(1)).center().y();
    // A press 5 pixels right of the divider grabs it. It then follows the pointer without keeping
    // that offset: from 148, a release at 188 leaves it at 188, not 183.
    QTest::mousePress(d.list.viewport(), Qt::LeftButton, {}, QPoint(divider + 5, y));
    QTest::mouseMove(d.list.viewport(), QPoint(divider + 40, y));
    QTest::mouseRelease(d.list.viewport(), Qt::LeftButton, {}, QPoint(divider + 40, y));
    EXPECT_EQ(d.list.currentItem(), d.list.topLevelItem(0));
    EXPECT_EQ(d.list.Divider(), divider + 40);
    // At 6 pixels the press is past the grab zone, so it selects the row.
    QTest::mouseClick(d.list.viewport(), Qt::LeftButton, {}, QPoint(d.list.Divider() + 6, y));
    EXPECT_EQ(d.list.currentItem(), d.list.topLevelItem(1));
}

} // namespace
