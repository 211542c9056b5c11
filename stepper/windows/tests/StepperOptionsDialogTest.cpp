// The STAPL Options dialog driven by its controls: what it opens with and
// what OK saves, or says when a value is not valid.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "stepper/windows/StepperOptionsDialog.h"
#include "widgets/models/RecordingHost.h"

namespace {

using stepper::CStepperOptionsDlg;

// The dialog saves and reports through host, so host is declared first: members are destroyed in
// reverse order, and the dialog goes before the host it was built on.
struct Options {
    widgets::RecordingHost host;
    std::unique_ptr<CStepperOptionsDlg> dialog;
    void Open()
    {
        dialog = std::make_unique<CStepperOptionsDlg>(host, stepper::StaplOptionsKind(), QStringLiteral("STAPL Options"),
                                                      QStringLiteral("STAPL &Vendor:"));
        dialog->SetModeless(false);
        // show() returns at once where exec() would block, so the test body goes on to drive the
        // controls itself.
        dialog->show();
    }
    template <class T>
    T* Find(const char* name)
    {
        // Looks up by object name and by type together, so a right name on another widget type
        // also gives null. EXPECT_NE only records the failure and null is still returned.
        T* w = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // A successful OK hides the dialog without destroying it, so a test can still read its
    // controls afterwards.
    void Ok() { QTest::mouseClick(Find<QPushButton>("ok"), Qt::LeftButton); }
};

TEST(StaplOptionsDialog, OpensWithTheDefaultsOfAnEmptyProfile)
{
    Options o;
    o.Open();
    EXPECT_EQ(o.Find<QComboBox>("frequency")->currentText(), QStringLiteral("1"));
    EXPECT_EQ(o.Find<QComboBox>("vendor")->currentText(), QStringLiteral("JTAG STANDARD"));
    EXPECT_EQ(o.Find<QComboBox>("startState")->currentText(), QStringLiteral("TLR"));
    for (const char* name : {"hir", "tir", "hdr", "tdr"})
        EXPECT_EQ(o.Find<QLineEdit>(name)->text(), QStringLiteral("0")) << name;
    EXPECT_FALSE(o.Find<QCheckBox>("ignoreHeaderTrailer")->isChecked());
    EXPECT_FALSE(o.Find<QCheckBox>("continueOnError")->isChecked());
}

TEST(StaplOptionsDialog, AnInvalidFrequencySavesNothingAndKeepsTheDialog)
{
    Options o;
    o.Open();
    o.Find<QComboBox>("frequency")->setEditText(QStringLiteral("12"));
    o.Ok();
    EXPECT_TRUE(o.dialog->isVisible());
    // Comparing the whole vector checks the text and also that exactly one box came up.
    EXPECT_EQ(o.host.boxes, std::vector<std::string>{"Default frequency is not Valid.\r\n"});
    // One bad value holds back the valid ones too: nothing at all is written.
    EXPECT_TRUE(o.host.profile.empty());
}

// Keys typed into a combo box and Enter: OK checks the text as typed, not
// a list item that begins with it.
TEST(StaplOptionsDialog, ATypedBeginningOfAnItemIsNotTakenForIt)
{
    // The combo's object name and the profile key are kept apart because they differ: "startState"
    // is saved as "StartTAP Option".
    struct Case {
        const char* combo;
        const char* typed;
        const char* message;
        const char* key; // not saved
    };
    const Case cases[] = {
        {"frequency", "2", "Default frequency is not Valid.\r\n", "frequency"},
        {"vendor", "BR", "STAPL Vendor is not Valid.\r\n", "Vendor"},
        {"startState", "r", "JTAG TAP machine starting state  is not Valid.\r\n", "StartTAP Option"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo);
        // A fresh host and dialog for each row, so the boxes and profile of one case can't show up
        // in the next.
        Options o;
        o.Open();
        o.dialog->activateWindow();
        // Keyboard focus needs an active window, which the window system may grant late. Without
        // it the ASSERT ends the whole test, later rows included.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == o.dialog.get(); }));
        QComboBox* combo = o.Find<QComboBox>(c.combo);
        combo->setFocus();
        // With the default text selected, the first key replaces it instead of adding to it.
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), QString::fromLatin1(c.typed));
        // Checked before Enter, since an inline completion would already have lengthened the text
        // here, for example "BR" to a full vendor name.
        EXPECT_EQ(combo->currentText(), QString::fromLatin1(c.typed));
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(o.dialog->isVisible());
        EXPECT_EQ(o.host.boxes, std::vector<std::string>{c.message});
        // count() looks without inserting, where operator[] would create an empty entry for the
        // missing key.
        EXPECT_EQ(o.host.profile.count(std::string("Stapl Stepper Options/") + c.key), 0u);
    }
}

TEST(StaplOptionsDialog, TypedValuesAreSavedOnOk)
{
    Options o;
    o.Open();
    QLineEdit* hir = o.Find<QLineEdit>("hir");
    hir->clear();
    QTest::keyClicks(hir, QStringLiteral("4x"));
    EXPECT_EQ(hir->text(), QStringLiteral("4")); // digits only
    // The Up key steps the edit like its spin arrow: the "4" left after the refused "x" becomes
    // "5", and that is what OK saves.
    QTest::keyClick(hir, Qt::Key_Up);
    EXPECT_EQ(hir->text(), QStringLiteral("5"));
    o.Find<QComboBox>("startState")->setEditText(QStringLiteral("rti"));
    QTest::mouseClick(o.Find<QCheckBox>("continueOnError"), Qt::LeftButton);
    o.Ok();
    EXPECT_FALSE(o.dialog->isVisible());
    EXPECT_EQ(o.host.profile["Stapl Stepper Options/HIR"], "5");
    // The state is accepted in lower case and saved as typed, not rewritten to the capitals of the
    // list.
    EXPECT_EQ(o.host.profile["Stapl Stepper Options/StartTAP Option"], "rti");
    EXPECT_EQ(o.host.profile["Stapl Stepper Options/ContinueOnError Option"], "TRUE");
    EXPECT_TRUE(o.host.boxes.empty());
}

// Each length's spin arrows step it between 0 and 100; a larger typed
// value is kept until a spin steps it.
TEST(StaplOptionsDialog, SpinArrowsStepALengthFromZeroToAHundred)
{
    Options o;
    o.Open();
    QLineEdit* tdr = o.Find<QLineEdit>("tdr");
    auto* up = o.Find<QToolButton>("tdrUp");
    auto* down = o.Find<QToolButton>("tdrDown");
    ASSERT_TRUE(up && down);
    // The edit opens at 0, so this first step down has to stay there; the two steps up then give
    // 2.
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(tdr->text(), QStringLiteral("0"));
    QTest::mouseClick(up, Qt::LeftButton);
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(tdr->text(), QStringLiteral("2"));
    // One below the upper end: the first click reaches 100 and the second must leave it there.
    tdr->setText(QStringLiteral("99"));
    QTest::mouseClick(up, Qt::LeftButton);
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(tdr->text(), QStringLiteral("100"));
    // The range binds the arrows only. No arrow is clicked after this, so OK accepts 250 and saves
    // it unchanged.
    tdr->setText(QStringLiteral("250"));
    o.Ok();
    EXPECT_EQ(o.host.profile["Stapl Stepper Options/TDR"], "250");
    EXPECT_EQ(o.Find<QLineEdit>("hir")->text(), QStringLiteral("0")) << "each arrow steps its own edit";
}

} // namespace
