/*
 * Tests the tree window together with its model inside a shown dialog. Simulated input goes to the
 * tree or its viewport, and the tests then compare the model's state, the matching QTreeWidgetItem
 * and the codes collected through `notify`. Items are filled in and changed through the model, and
 * the window follows; `ItemOf` leads from a model item to its row. What a notice asks for is left
 * to its receiver, and here the receiver only records it.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include "widgets/EditTreeCtrl.h"
#include "widgets/tests/EditTreeTestSupport.h"

namespace widgets {
namespace {

using testing::FlashTree;

struct EditTreeCtrlTest : ::testing::Test {
    QDialog dialog;
    // Owned by the dialog through Qt's parent link, so the fixture must not delete it.
    CEditTreeCtrl* tree = nullptr;
    std::vector<int> notices;
    std::unique_ptr<FlashTree> t;

    void SetUp() override
    {
        tree = new CEditTreeCtrl(&dialog);
        tree->setObjectName(QStringLiteral("tree"));
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(tree);
        // The width leaves room for a click 900 pixels right of a label to land inside the
        // viewport.
        dialog.resize(1300, 500);
        tree->InitImageList();
        // Set before the tree is filled, so a notice sent while building would be recorded as
        // well.
        tree->Model().notify = [this](int code) { notices.push_back(code); };
        t = std::make_unique<FlashTree>(tree->Model(), 2);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        tree->setFocus();
    }
    // Gives a point in viewport coordinates: the label's centre, or, when `right` is not 0, that
    // many pixels beyond its right edge. A label ending at x 250 with 900 gives 1150. Ask again
    // after text or layout changes, since the rectangle is read at the time of the call.
    QPoint LabelPoint(TreeItem item, int right = 0) const
    {
        const QRect label = tree->LabelRect(item);
        return QPoint(right ? label.right() + right : label.center().x(), label.center().y());
    }
};

TEST_F(EditTreeCtrlTest, TheWindowShowsTheModelsItemsInOrder)
{
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("The Flash Programmer"));
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("Flash Devices (Maximum 8)"));
    EXPECT_EQ(root->child(1)->childCount(), 2);
    EXPECT_TRUE(root->child(1)->child(0)->isExpanded());
    // No refresh call follows: a text set in the model must reach the row at once.
    tree->Model().SetItemText(t->device, "LFX9-T");
    EXPECT_EQ(tree->ItemOf(t->device)->text(0), QStringLiteral("LFX9-T"));
    EXPECT_EQ(tree->visualItemRect(root).height(), EditTreeModel::kRowHeight);
}

TEST_F(EditTreeCtrlTest, AClickFarRightOfABoxLabelStillTogglesIt)
{
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, LabelPoint(t->erase, 900));
    EXPECT_TRUE(tree->Model().GetCheck(t->erase));
    EXPECT_EQ(tree->Model().GetItemImage(t->erase), kTiChecked);
    EXPECT_EQ(tree->currentItem(), tree->ItemOf(t->erase));
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_FALSE(tree->Model().GetCheck(t->erase));
}

TEST_F(EditTreeCtrlTest, ADoubleClickOnAFlashEntryChoosesItWithoutCollapsingIt)
{
    const QPoint at = LabelPoint(t->flashes[0]);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    // The whole double click must yield exactly one notice, and must not trigger the usual
    // QTreeWidget toggling of the row.
    EXPECT_EQ(notices, std::vector<int>{kTnSelectFlash});
    EXPECT_TRUE(tree->ItemOf(t->flashes[0])->isExpanded());
    // A group's double click opens and closes it.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, LabelPoint(t->options));
    EXPECT_FALSE(tree->ItemOf(t->options)->isExpanded());
    // The collapse was done by the widget, so this checks that the model was told of it.
    EXPECT_FALSE(tree->Model().IsExpanded(t->options));
}

TEST_F(EditTreeCtrlTest, TheGroupsMenuAddsAFlashDeviceThroughTheParent)
{
    bool sawMenu = false;
    // The right click below blocks while the menu is open, so the code that works the menu has to
    // be queued beforehand. If no menu turns up, `sawMenu` stays false and the test fails after
    // the click.
    QTimer::singleShot(0, [&] {
        (void)QTest::qWaitFor([this] { return tree->OpenMenu() && tree->OpenMenu()->isVisible(); }, 2000);
        QMenu* menu = tree->OpenMenu();
        if (!menu)
            return;
        sawMenu = menu->actions().size() == 4 && menu->actions()[0]->text() == QStringLiteral("Add &Flash Device");
        menu->setActiveAction(menu->actions()[0]);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, LabelPoint(t->flashGroup));
    EXPECT_TRUE(sawMenu);
    EXPECT_EQ(notices, std::vector<int>{kTnAddFlash});
}

TEST_F(EditTreeCtrlTest, EscapeStaysInTheTreeAndDeleteRemovesTheSelectedEntry)
{
    tree->Model().SelectItem(t->flashes[1]);
    QTest::keyClick(tree, Qt::Key_Escape);
    // A QDialog closes when Escape reaches it, so a visible dialog means the tree kept the key.
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(tree->ItemOf(t->flashes[1]), nullptr);
    EXPECT_EQ(tree->topLevelItem(0)->child(1)->childCount(), 1);
    tree->Model().SelectItem(t->flashes[0]);
    QTest::keyClick(tree, Qt::Key_Delete);
    // The last flash entry survives Delete, so the count stays at 1.
    EXPECT_EQ(tree->topLevelItem(0)->child(1)->childCount(), 1);
    QTest::keyClick(tree, Qt::Key_Return);
    // Return acts on the surviving entry, which is still selected. A single code in the list also
    // shows that Escape and both Deletes sent nothing.
    EXPECT_EQ(notices, std::vector<int>{kTnSelectFlash});
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(EditTreeCtrlTest, HoveringANewFlashEntryTipsToDoubleClickIt)
{
    const QPoint at = LabelPoint(t->flashes[0]);
    // The move is sent straight to the viewport, so the test does not depend on where the real
    // pointer is.
    QMouseEvent move(QEvent::MouseMove, at, tree->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(tree->viewport(), &move);
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Double Click to Select Device"));
    // Child 2 is the entry's operation item, which has no tip with its initial text, so moving
    // onto it must take the old tip away.
    const QPoint op = LabelPoint(tree->Model().Children(t->flashes[0])[2]);
    QMouseEvent over(QEvent::MouseMove, op, tree->viewport()->mapToGlobal(op), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(tree->viewport(), &over);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}

} // namespace
} // namespace widgets
