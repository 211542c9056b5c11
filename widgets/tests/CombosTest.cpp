/*
 * Operates the completing combo and the tree combo as a user would, with keys and clicks on real
 * widgets, and checks text, selection, focus and the codes sent out. The completing combo is
 * filled first and then typed into through its line edit. The tree combo is dropped by its button
 * or by a key, after which input goes to the tree; moving there changes the selected path at once,
 * but the displayed text waits until the choice is taken. Closing either takes the choice or
 * restores the earlier path, and a signal spy records which of the two was told, followed by the
 * loss of focus.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "widgets/Combos.h"

namespace {

using widgets::CMultiColumnCombo;
using widgets::CTreeCombo;

// Empties the combo, gives it one column and the framed look, and adds the entries in order, so
// that an entry's index is its place in the list.
void Fill(CMultiColumnCombo& combo, std::initializer_list<const char*> entries)
{
    combo.ResetContent(1, 0, 0xF000, 0);
    for (const char* e : entries)
        combo.AddString(e);
}

TEST(MultiColumnComboView, TypedPrefixCompletesBackspaceDoesNotAndTwoCombosKeepApart)
{
    CMultiColumnCombo first, second;
    Fill(first, {"Parallel Port", "USB Port", "Serial Port"});
    Fill(second, {"JTAG Mode", "Serial Mode"});
    first.show();
    second.show();
    first.lineEdit()->clear();
    second.lineEdit()->clear();

    QTest::keyClicks(first.lineEdit(), QStringLiteral("us"));
    EXPECT_EQ(first.lineEdit()->text(), QStringLiteral("USB Port"));
    // The two typed letters take the entry's capitals and the rest is left selected, so a further
    // key replaces the completed part instead of landing after it.
    EXPECT_EQ(first.lineEdit()->selectedText(), QStringLiteral("B Port"));
    EXPECT_EQ(first.currentIndex(), 1);

    // A key matching nothing is refused.
    QTest::keyClick(first.lineEdit(), Qt::Key_Q);
    EXPECT_EQ(first.lineEdit()->text(), QStringLiteral("USB Port"));

    // Backspace in the first combo does not stop the second completing.
    QTest::keyClick(first.lineEdit(), Qt::Key_End);
    // End first drops the selection, so Backspace removes just the "t". The shortened text must
    // stay as it is, since completing it would make deleting impossible.
    QTest::keyClick(first.lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(first.lineEdit()->text(), QStringLiteral("USB Por"));
    QTest::keyClicks(second.lineEdit(), QStringLiteral("s"));
    EXPECT_EQ(second.lineEdit()->text(), QStringLiteral("Serial Mode"));
    EXPECT_EQ(first.lineEdit()->text(), QStringLiteral("USB Por"));
}

// A dialog sets the choice; the user then types a key that no entry goes
// on with: the choice stays, shown as it was.
TEST(MultiColumnComboView, ARefusedKeyKeepsTheChoiceTheDialogSet)
{
    CMultiColumnCombo cables;
    Fill(cables, {"Parallel Port", "USB Port", "Serial Port"});
    cables.show();
    // The choice is set from code, not typed, so the combo has to know this text as the one to
    // return to when the following key is refused.
    ASSERT_EQ(cables.SetCurSel(1), 1);
    QTest::keyClick(cables.lineEdit(), Qt::Key_End);
    QTest::keyClick(cables.lineEdit(), Qt::Key_Q);
    EXPECT_EQ(cables.lineEdit()->text(), QStringLiteral("USB Port"));
    EXPECT_EQ(cables.currentIndex(), 1);
}

TEST(MultiColumnComboView, ThePortBoxCompletesAddressesAndRefusesOthers)
{
    CMultiColumnCombo ports;
    Fill(ports, {"0x03BC", "0x0378", "0x0278"});
    ports.show();
    ports.lineEdit()->clear();
    // Keeps the latest text the signal carried. A dialog that reads its value from this signal
    // would act on the bare "0x02" if the completed text were not sent after it.
    QString told; // what a dialog hears of the box's text
    QObject::connect(&ports, &QComboBox::editTextChanged, [&told](const QString& t) { told = t; });
    // Typed as a user types: into the box, which holds the focus.
    QTest::keyClicks(&ports, QStringLiteral("0x02"));
    EXPECT_EQ(ports.lineEdit()->text(), QStringLiteral("0x0278"));
    EXPECT_EQ(told, QStringLiteral("0x0278")) << "the completed text is told last";
    // Four characters were typed, so "0x02" stays unselected and "78" is what the next key
    // replaces; the 9 below therefore makes "0x029".
    EXPECT_EQ(ports.lineEdit()->selectedText(), QStringLiteral("78"));
    QTest::keyClick(&ports, Qt::Key_9);
    EXPECT_EQ(ports.lineEdit()->text(), QStringLiteral("0x0278")) << "no address begins 0x029";
    std::string text;
    // Row 7 does not exist among the three entries: the call returns 0 and leaves an empty text.
    EXPECT_EQ(ports.GetItemText(7, text, 0), 0);
    EXPECT_EQ(text, "");
    // Resetting must also drop the entries from the search, not just from the drop-down.
    ports.ResetContent(1, 0, 0xF000, 0);
    EXPECT_EQ(ports.SelectString("0x0378"), -1);
}

// A point is typed as it is, where a completion would refuse it: no
// address goes on with one.
TEST(MultiColumnComboView, APointTypedIntoThePortBoxStaysAsTyped)
{
    CMultiColumnCombo ports;
    Fill(ports, {"0x03BC", "0x0378", "0x0278"});
    ports.show();
    ports.lineEdit()->clear();
    QTest::keyClicks(&ports, QStringLiteral("0x03"));
    ASSERT_EQ(ports.lineEdit()->text(), QStringLiteral("0x03BC"));
    // The completed "BC" is still selected, so the point replaces it and leaves "0x03." on
    // display.
    QTest::keyClick(&ports, Qt::Key_Period, Qt::NoModifier);
    EXPECT_EQ(ports.lineEdit()->text(), QStringLiteral("0x03."));
    // The text becomes "0x03.7", which begins no entry, and the box goes back to the address it
    // last completed.
    QTest::keyClick(&ports, Qt::Key_7);
    EXPECT_EQ(ports.lineEdit()->text(), QStringLiteral("0x03BC")) << "the next key completes again";
}

TEST(MultiColumnComboView, RowsOfThreeColumnsAndTheirSearch)
{
    CMultiColumnCombo combo;
    combo.ResetContent();
    // The layout with three columns is set before any item is added, as the column numbers 0 to 2
    // used below depend on it.
    combo.SetLayout(3, 0, 0xF000, 0);
    combo.AddItem("P1", 0);
    combo.AddItem("Pin Name: TDI", 1);
    combo.AddItem("Index: 4", 2);
    combo.AddItem("P2", 0);
    combo.AddItem("Pin Name: TDO", 1);
    combo.AddItem("Index: 5", 2);
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.GetRowText(1, 1), "Pin Name: TDO");
    // A row is found by the text of its third column, and the search also makes it the current
    // one.
    EXPECT_EQ(combo.SelectString("Index: 5"), 1);
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(combo.SetCurSel(0), 0);
    EXPECT_EQ(combo.GetCurSel(), 0);
}

// The framed look's entries stand 40 pixels tall in the drop-down; the
// plain look keeps the style's own height.
TEST(MultiColumnComboView, FramedEntriesAreFortyPixelsTallPlainOnesKeepTheStyleHeight)
{
    CMultiColumnCombo framed, plain;
    Fill(framed, {"0x03BC", "0x0378"});
    // A third argument of 0, where Fill passes 0xF000, gives the plain look.
    plain.ResetContent(1, 0, 0, 0);
    plain.AddString("0x03BC");
    EXPECT_EQ(framed.view()->sizeHintForRow(0), 40);
    EXPECT_EQ(framed.view()->sizeHintForRow(1), 40);
    EXPECT_GT(plain.view()->sizeHintForRow(0), 0);
    EXPECT_LT(plain.view()->sizeHintForRow(0), 40);
}

// A shown tree combo with two top items, PROGRAM and READ, and four procedures below them carrying
// checks 1, 3, 2 and 2. PROGRAM/VERIFY is selected from the start, and that is the path the
// closing tests expect to be restored.
struct ActionTree {
    ActionTree()
    {
        combo.resize(220, 24);
        combo.AddItem("PROGRAM/ERASE", 1);
        combo.AddItem("PROGRAM/PROGRAM", 3);
        combo.AddItem("PROGRAM/VERIFY", 2);
        combo.AddItem("READ/READ_USERCODE", 2);
        combo.show();
        (void)QTest::qWaitForWindowExposed(&combo);
        combo.SelectString("PROGRAM/VERIFY");
    }
    CTreeCombo combo;
};

// The tree combo takes a dialog's combo box's place: in its layout, in the
// tab order, with its name and its list's height; no combo, no change.
TEST(TreeComboView, TakesThePlaceOfTheDialogsComboBox)
{
    QWidget dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* before = new QLineEdit(&dialog);
    auto* grid = new QGridLayout;
    auto* combo = new QComboBox(&dialog);
    combo->setObjectName(QStringLiteral("actions"));
    combo->setFixedWidth(150);
    combo->view()->setMaximumHeight(120);
    auto* after = new QLineEdit(&dialog);
    layout->addWidget(before);
    layout->addLayout(grid);
    grid->addWidget(new QLabel(QStringLiteral("&Action List:"), &dialog), 0, 0);
    grid->addWidget(combo, 0, 1);
    layout->addWidget(after);
    QWidget::setTabOrder(before, combo);
    QWidget::setTabOrder(combo, after);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The guarded pointer turns null when the combo is destroyed, which shows that the replacement
    // deletes it and does not merely hide it.
    const QPointer<QComboBox> replaced(combo);

    CTreeCombo tree;
    // With no combo to replace, the call reports failure and the tree combo stays without a
    // parent.
    EXPECT_FALSE(tree.CreateFromCombo(nullptr));
    EXPECT_EQ(tree.parentWidget(), nullptr);
    // Made with new because the dialog becomes its parent and so deletes it.
    auto* made = new CTreeCombo;
    ASSERT_TRUE(made->CreateFromCombo(combo));
    EXPECT_TRUE(replaced.isNull());
    EXPECT_EQ(made->parentWidget(), &dialog);
    EXPECT_EQ(made->objectName(), QStringLiteral("actions"));
    ASSERT_NE(grid->itemAtPosition(0, 1), nullptr) << "the combo's cell of the layout is kept";
    EXPECT_EQ(grid->itemAtPosition(0, 1)->widget(), made);
    // The height comes from the list's maximum of 120 and the width from the combo's fixed 150;
    // the tree dropped below must really be 120 tall.
    EXPECT_EQ(made->GetDroppedHeight(), 120);
    EXPECT_GE(made->GetDroppedWidth(), 150);
    // The focus chain is checked because the dialog's tab order was set on the combo that is now
    // gone.
    EXPECT_EQ(before->nextInFocusChain(), made);
    made->AddItem("PROGRAM/ERASE", 1);
    QTest::mouseClick(made->DropButton(), Qt::LeftButton);
    ASSERT_TRUE(made->IsDropped());
    EXPECT_EQ(made->Tree()->height(), 120);
    QTest::keyClick(made->Tree(), Qt::Key_Escape);
}

TEST(TreeComboView, ActionProcedureChecksToggleAndTheChoiceShowsTheAction)
{
    ActionTree t;
    // Four paths make six items, as PROGRAM and READ each count once beside their procedures.
    EXPECT_EQ(t.combo.GetCount(), 6);
    // Selecting by path from code shows the item's own text; the action above it is shown after a
    // choice made in the tree.
    EXPECT_EQ(t.combo.GetText(), "VERIFY");
    // The spy starts before the click so that it also catches the DropDown code.
    QSignalSpy codes(&t.combo, &CTreeCombo::notify);
    QTest::mouseClick(t.combo.DropButton(), Qt::LeftButton);
    ASSERT_TRUE(t.combo.IsDropped());
    QTreeWidget* tree = t.combo.Tree();
    // Looks for a code anywhere in the record, for codes whose exact place among the others does
    // not matter.
    const auto told = [&codes](int code) {
        for (const auto& c : codes)
            if (c.at(0).toInt() == code)
                return true;
        return false;
    };
    // The focus can arrive through the event loop, so the test waits for its code before it sends
    // keys to the tree.
    EXPECT_TRUE(QTest::qWaitFor([&] { return told(CTreeCombo::SetFocus); }, 2000)) << "the dropped tree has the focus";
    QTest::keyClick(tree, Qt::Key_Space); // VERIFY: empty box to checked
    EXPECT_EQ(t.combo.FindItem("PROGRAM/VERIFY")->check, 1);
    // The second child of PROGRAM is the procedure of the same name, whose check is 3.
    tree->setCurrentItem(tree->topLevelItem(0)->child(1));
    QTest::keyClick(tree, Qt::Key_Space); // a fixed check stays
    EXPECT_EQ(t.combo.FindItem("PROGRAM/PROGRAM")->check, 3);
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_EQ(t.combo.GetText(), "PROGRAM");
    EXPECT_FALSE(tree->isVisible());
    ASSERT_GE(codes.count(), 2);
    EXPECT_TRUE(told(CTreeCombo::DropDown));
    // Accepting is told while the tree still has the focus, hence SelEndOk stands just before the
    // closing KillFocus.
    EXPECT_EQ(codes.at(codes.count() - 2).at(0).toInt(), CTreeCombo::SelEndOk);
    EXPECT_EQ(codes.last().at(0).toInt(), CTreeCombo::KillFocus) << "the focus went with the tree";
}

// A press on a procedure's box toggles it and leaves the selection; a
// press on its text selects it.
TEST(TreeComboView, APressOnTheBoxTogglesItWithoutChoosingTheItem)
{
    ActionTree t;
    QTest::mouseClick(t.combo.DropButton(), Qt::LeftButton);
    QTreeWidget* tree = t.combo.Tree();
    // An item under a collapsed parent has no rectangle on the screen, so the tree is expanded
    // before positions are taken from it.
    tree->expandAll();
    QTreeWidgetItem* verify = tree->topLevelItem(0)->child(2);
    const QRect row = tree->visualItemRect(verify);
    const QString before = QString::fromStdString(t.combo.GetSelectedPath());
    // Ten pixels from the row's left edge lies on the check box; the press on the text further
    // down aims right of the row's centre to stay clear of it.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 10, row.center().y()));
    EXPECT_EQ(t.combo.FindItem("PROGRAM/VERIFY")->check, 1) << "the empty box was checked";
    EXPECT_EQ(QString::fromStdString(t.combo.GetSelectedPath()), before);
    QTreeWidgetItem* erase = tree->topLevelItem(0)->child(0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(erase).center() + QPoint(20, 0));
    EXPECT_EQ(t.combo.GetSelectedPath(), "PROGRAM/ERASE");
    // ERASE was added with check 1, so a toggle would have turned it into 2.
    EXPECT_EQ(t.combo.FindItem("PROGRAM/ERASE")->check, 1) << "a press on the text toggles nothing";
}

// From the keyboard alone: F4 or Alt+Down on the display drops the tree,
// the keys move in it and Return takes the action under the cursor.
TEST(TreeComboView, TheKeysOfAComboDropTheTreeAndReturnTakesTheChoice)
{
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_F4, Qt::KeyboardModifiers{}},
                                         std::pair{Qt::Key_Down, Qt::KeyboardModifiers{Qt::AltModifier}}}) {
        // The combo reached by its label's letter, as in a dialog.
        QWidget form;
        auto* layout = new QHBoxLayout(&form);
        auto* label = new QLabel(QStringLiteral("&Action List:"), &form);
        auto* other = new QLineEdit(&form);
        layout->addWidget(other);
        layout->addWidget(label);
        // Declared after the form so that it is destroyed first and leaves the form's children; in
        // the other order the form would delete a combo that lives on the stack.
        ActionTree t;
        t.combo.setParent(&form);
        layout->addWidget(&t.combo);
        label->setBuddy(&t.combo);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        other->setFocus();
        // Samples a pixel four from the right edge at half height, away from the short text at the
        // left, so that it shows the background colour.
        const auto middle = [&t] {
            QLineEdit* d = t.combo.Display();
            return QColor(d->grab().toImage().pixel(d->width() - 4, d->height() / 2));
        };
        const QColor highlight = t.combo.palette().color(QPalette::Highlight);
        EXPECT_NE(middle(), highlight);
        // Alt+A is the letter marked in the label "&Action List:"; the label hands the focus to
        // its buddy, and the combo must pass it on to its display.
        QTest::keyClick(other, Qt::Key_A, Qt::AltModifier);
        ASSERT_TRUE(t.combo.Display()->hasFocus());
        EXPECT_EQ(middle(), highlight) << "with the focus the display shows the choice selected";
        QTest::keyClick(t.combo.Display(), key, modifiers);
        ASSERT_TRUE(t.combo.IsDropped());
        QTreeWidget* tree = t.combo.Tree();
        QTest::keyClick(tree, Qt::Key_Home);
        EXPECT_EQ(t.combo.GetSelectedPath(), "PROGRAM");
        QTest::keyClick(tree, Qt::Key_End);
        // End goes to the last visible row, which is READ or its procedure depending on whether
        // READ is expanded, so only the start of the path is compared.
        EXPECT_EQ(t.combo.GetSelectedPath().rfind("READ", 0), 0u) << t.combo.GetSelectedPath();
        EXPECT_EQ(t.combo.GetText(), "VERIFY") << "moving shows nothing yet";
        QTest::keyClick(tree, Qt::Key_Return);
        EXPECT_FALSE(t.combo.IsDropped());
        // Both rows that End may have reached show READ once the choice is taken.
        EXPECT_EQ(t.combo.GetText(), "READ");
        other->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([other] { return other->hasFocus(); }));
        EXPECT_NE(middle(), highlight);
    }
}

// Tab in the dropped tree takes the choice and moves on in the dialog's
// tab order; Shift+Tab moves back.
TEST(TreeComboView, TabInTheTreeTakesTheChoiceAndMovesToTheNextControl)
{
    for (const bool back : {false, true}) {
        QWidget form;
        auto* layout = new QHBoxLayout(&form);
        auto* before = new QLineEdit(&form);
        // As the combo is a local that the form takes as its child, it has to be declared after
        // the form and so go before it.
        ActionTree t;
        // The combo joins the form between the making of the two line edits; with no tab order set
        // by hand, this puts it between them.
        t.combo.setParent(&form);
        auto* after = new QLineEdit(&form);
        layout->addWidget(before);
        layout->addWidget(&t.combo);
        layout->addWidget(after);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        t.combo.Display()->setFocus();
        QTest::mouseClick(t.combo.DropButton(), Qt::LeftButton);
        ASSERT_TRUE(t.combo.IsDropped());
        QTreeWidget* tree = t.combo.Tree();
        // Picks READ/READ_USERCODE, away from the initial PROGRAM/VERIFY, so that the text READ
        // proves that Tab took the choice.
        tree->setCurrentItem(tree->topLevelItem(1)->child(0));
        QTest::keyClick(tree, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_FALSE(t.combo.IsDropped());
        EXPECT_EQ(t.combo.GetText(), "READ");
        QLineEdit* expected = back ? before : after;
        // The focus may move only after the popup has closed, so the test waits instead of
        // checking at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return expected->hasFocus(); }, 2000)) << "back " << back;
    }
}

TEST(TreeComboView, EscapeRestoresThePathAndAKeyOnTheDisplayDropsTheTreeTypingNothing)
{
    ActionTree t;
    QTest::mouseClick(t.combo.DropButton(), Qt::LeftButton);
    QTreeWidget* tree = t.combo.Tree();
    tree->setCurrentItem(tree->topLevelItem(1)->child(0));
    // The path follows the tree's cursor at once, before anything is accepted, which is why Escape
    // has something to restore.
    EXPECT_EQ(t.combo.GetSelectedPath(), "READ/READ_USERCODE");
    QSignalSpy codes(&t.combo, &CTreeCombo::notify);
    QTest::keyClick(tree, Qt::Key_Escape);
    EXPECT_EQ(t.combo.GetSelectedPath(), "PROGRAM/VERIFY");
    EXPECT_EQ(t.combo.GetText(), "VERIFY");
    ASSERT_FALSE(codes.isEmpty());
    ASSERT_GE(codes.count(), 2);
    // Cancelling keeps the order used for accepting: the outcome first, then the loss of focus.
    EXPECT_EQ(codes.at(codes.count() - 2).at(0).toInt(), CTreeCombo::SelEndCancel);
    EXPECT_EQ(codes.last().at(0).toInt(), CTreeCombo::KillFocus);

    // A key on the display drops the tree as the button does and types
    // nothing; a modifier alone drops nothing.
    QTest::keyClick(t.combo.Display(), Qt::Key_Shift);
    EXPECT_FALSE(t.combo.IsDropped());
    codes.clear();
    // The x alone drops the tree; y and z, still sent to the display, must neither change its text
    // nor add a code after DropDown.
    QTest::keyClicks(t.combo.Display(), QStringLiteral("xyz"));
    EXPECT_EQ(t.combo.GetText(), "VERIFY");
    EXPECT_TRUE(t.combo.IsDropped());
    ASSERT_FALSE(codes.isEmpty());
    EXPECT_EQ(codes.last().at(0).toInt(), CTreeCombo::DropDown);
    QTest::keyClick(tree, Qt::Key_Escape);
    // An unknown path returns null and also clears the display, rather than leaving the earlier
    // choice showing.
    EXPECT_EQ(t.combo.SelectString("NO/SUCH"), nullptr);
    EXPECT_EQ(t.combo.GetText(), "");
}

TEST(TreeComboView, ClosingFromOutsideRestoresTheSelectionWithoutAccepting)
{
    ActionTree t;
    QTest::mouseClick(t.combo.DropButton(), Qt::LeftButton);
    QTreeWidget* tree = t.combo.Tree();
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    // The spy is attached after the drop, so it records just the codes of the closing.
    QSignalSpy codes(&t.combo, &CTreeCombo::notify);
    // The dropped tree has the mouse: a press beside it reaches it.
    const QPoint away = tree->mapFromGlobal(t.combo.mapToGlobal(QPoint(0, 0)) + QPoint(-40, 300));
    // The point is given in the tree's coordinates but lies outside it, 40 pixels left of the
    // combo, which is how a popup that holds the mouse sees a press elsewhere.
    QTest::mouseClick(tree, Qt::LeftButton, {}, away);
    EXPECT_FALSE(t.combo.IsDropped());
    EXPECT_EQ(t.combo.GetSelectedPath(), "PROGRAM/VERIFY");
    EXPECT_EQ(t.combo.GetText(), "VERIFY");
    ASSERT_FALSE(codes.isEmpty());
    EXPECT_EQ(codes.last().at(0).toInt(), CTreeCombo::KillFocus);
    for (const auto& c : codes)
        EXPECT_NE(c.at(0).toInt(), CTreeCombo::SelEndOk);

    // Closed by a click on the combo's own display: the choice is taken.
    QTest::mouseClick(t.combo.DropButton(), Qt::LeftButton);
    tree->setCurrentItem(tree->topLevelItem(1)->child(0));
    codes.clear();
    // The press is again sent to the tree, but its point falls on the combo's display; that
    // position alone makes the difference between taking and restoring.
    QTest::mouseClick(tree, Qt::LeftButton, {},
                      tree->mapFromGlobal(t.combo.Display()->mapToGlobal(t.combo.Display()->rect().center())));
    EXPECT_FALSE(t.combo.IsDropped());
    EXPECT_EQ(t.combo.GetText(), "READ");
    EXPECT_EQ(t.combo.GetSelectedPath(), "READ/READ_USERCODE");
    ASSERT_FALSE(codes.isEmpty());
    // SelEndOk must be the first code after the clear, ahead of any about the focus.
    EXPECT_EQ(codes.first().at(0).toInt(), CTreeCombo::SelEndOk);
}

// A click on the drop button (or the display) while the tree is dropped
// closes the tree as any click outside it does, but takes the choice made
// in it; the next click drops it again.
TEST(TreeComboView, TheDropButtonClosesTheDroppedTreeTakingTheChoice)
{
    ActionTree t;
    QTest::mouseClick(t.combo.DropButton(), Qt::LeftButton);
    QTreeWidget* tree = t.combo.Tree();
    ASSERT_TRUE(t.combo.IsDropped());
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    QSignalSpy codes(&t.combo, &CTreeCombo::notify);
    // Hiding the tree below carries no mouse position, so the real pointer is placed over the
    // button to tell this closing from one caused elsewhere.
    QCursor::setPos(t.combo.DropButton()->mapToGlobal(t.combo.DropButton()->rect().center()));
    // Some platforms ignore setPos; without the pointer on the button, the expectations below
    // would not apply, so the test is skipped.
    if (!t.combo.DropButton()->rect().contains(t.combo.DropButton()->mapFromGlobal(QCursor::pos())))
        GTEST_SKIP() << "this platform does not move the pointer";
    tree->hide(); // the popup closes on the press
    EXPECT_FALSE(t.combo.IsDropped());
    // The path names the chosen procedure while the display shows the action above it: ERASE is
    // selected and PROGRAM is shown.
    EXPECT_EQ(t.combo.GetSelectedPath(), "PROGRAM/ERASE");
    EXPECT_EQ(t.combo.GetText(), "PROGRAM"); // as Return shows it
    ASSERT_FALSE(codes.isEmpty());
    ASSERT_GE(codes.count(), 2);
    EXPECT_EQ(codes.at(codes.count() - 2).at(0).toInt(), CTreeCombo::SelEndOk);
    EXPECT_EQ(codes.last().at(0).toInt(), CTreeCombo::KillFocus);
    // The closing must leave nothing behind that swallows this click, or the user would have to
    // press twice to drop the tree again.
    QTest::mouseClick(t.combo.DropButton(), Qt::LeftButton);
    EXPECT_TRUE(t.combo.IsDropped());
    EXPECT_TRUE(tree->isVisible());
}

} // namespace
