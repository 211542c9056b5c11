// The device dialogs' forms, driven by keys and clicks on their controls.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <map>
#include <random>
#include <vector>

#include "bitstream/XFPNames.h"
#include "bitstream/XFPObjectFactory.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/svf/FlashPreparation.h"
#include "rules/ConverterRunner.h"

#include "chain/IscActionList.h"
#include "programs/tarkon/dialogs/deviceinfo/tests/DeviceInfoTestSupport.h"
#include "programs/tarkon/dialogs/flash/tests/FlashTestSupport.h"
#include "programs/tarkon/dialogs/deviceinfo/windows/DeviceInfoDialog.h"
#include "programs/tarkon/dialogs/flash/windows/FlashSetupDialogs.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "widgets/CheckMark.h"
#include "widgets/Combos.h"
#include "widgets/DialogParts.h"
#include "widgets/QtText.h"

namespace {

using namespace dialogwindows;
using namespace dialogs;

// Finds a control by its object name at any depth, hidden ones included. A missing name fails the
// test but does not stop it, since a function that returns a value cannot use ASSERT; the caller
// then gets null.
template <typename W = QWidget>
W* Child(QWidget& dialog, const char* name)
{
    W* w = dialog.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Replaces a field's text through key events, so the form reacts to each key as it would to a
// user. For a combo box the keys go to its line edit; a combo without one fails the assertion,
// which leaves this helper but not the calling test.
void Type(QWidget& dialog, const char* name, const QString& text)
{
    QWidget* w = Child<QWidget>(dialog, name);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        w = combo->lineEdit();
    auto* edit = qobject_cast<QLineEdit*>(w);
    ASSERT_NE(edit, nullptr) << name;
    edit->setFocus();
    edit->selectAll();
    // Delete clears the selected text even when the new text is empty; keyClicks() with an empty
    // string would send no key and leave the old text standing.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The click lands on the button's centre, as no point is given. A missing button has already been
// reported by Child(), so it is just skipped here.
void Click(QWidget& dialog, const char* name)
{
    if (auto* b = Child<QAbstractButton>(dialog, name))
        QTest::mouseClick(b, Qt::LeftButton);
}

// Reads what the control shows: a combo's current text, an edit's text or a spin's plain number.
// Any other widget, and a missing one, gives an empty string.
std::string Text(QWidget& dialog, const char* name)
{
    QWidget* w = Child<QWidget>(dialog, name);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return widgets::FromQt(combo->currentText());
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return widgets::FromQt(edit->text());
    if (auto* spin = qobject_cast<QSpinBox*>(w))
        return std::to_string(spin->value());
    return {};
}

// The mnemonic letters of the controls shown, by letter: each text and
// whether it is a label's (its buddy takes the focus) or OK's or Cancel's.
struct Mnemonic {
    QString text;
    bool label = false;
    bool okOrCancel = false;
};

// Collects the letters from visible buttons and from visible labels that have a buddy. Letters are
// lower-cased, so "&B" and "&b" meet under one key, as they do on the keyboard.
std::map<QChar, std::vector<Mnemonic>> Mnemonics(QWidget& dialog)
{
    std::map<QChar, std::vector<Mnemonic>> letters;
    const auto add = [&](const QString& text, bool label, bool okOrCancel) {
        // The loop stops one short of the end so that text[i + 1] exists; an ampersand in last
        // place is therefore ignored, and an empty text gives nothing.
        for (int i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != QLatin1Char('&'))
                continue;
            if (text[i + 1] != QLatin1Char('&'))
                letters[text[i + 1].toLower()].push_back({text, label, okOrCancel});
            // Skips the character after the ampersand as well. In "A&&&B" the first two form a
            // literal ampersand and are passed over together, and the third then yields the letter
            // b.
            ++i;
        }
    };
    // isVisibleTo() asks whether the control would show inside the dialog, so controls in a folded
    // or hidden area are left out.
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        if (b->isVisibleTo(&dialog))
            add(b->text(), false,
                b->objectName() == QStringLiteral("ok") || b->objectName() == QStringLiteral("cancel"));
    // A label without a buddy has no shortcut of its own, so its text is not searched.
    for (QLabel* l : dialog.findChildren<QLabel*>())
        if (l->isVisibleTo(&dialog) && l->buddy())
            add(l->text(), true, false);
    return letters;
}

// A field's label never shares its letter with another label, nor with OK
// or Cancel (the buttons' own captions are the dialogs' as given).
void ExpectLabelMnemonicsUnique(QWidget& dialog, const char* state)
{
    for (const auto& [letter, uses] : Mnemonics(dialog)) {
        int labels = 0, okCancel = 0;
        QStringList texts;
        for (const Mnemonic& m : uses) {
            // The flags add up as 0 or 1. Two labels on one letter give 2 and fail, and so does a
            // label together with OK; a label together with another button, say Browse, gives 1
            // and passes.
            labels += m.label;
            okCancel += m.okOrCancel;
            texts.append(m.text);
        }
        EXPECT_TRUE(labels + okCancel <= 1) << state << ": " << widgets::FromQt(texts.join(QStringLiteral(" | ")));
    }
}

// gtest builds a new fixture for each test, so the boxes and requests recorded by one test are not
// seen by the next. The dialogs are locals of the tests and are gone before the context they were
// built over.
struct Forms : ::testing::Test {
    dialogstest::DeviceInfoShell db;
    tarkon::ShellContext& context() { return db.shell.context; }
};

// Walks one form through its whole life: a name typed, the panel opened and folded, the wide area
// shown and hidden, an OK that is refused and one that passes. The form is shown without exec(),
// so each step can be checked in line.
TEST_F(Forms, DeviceInformationFollowsTheNameTypedAndEndsWithOk)
{
    CDeviceInfoDlg dialog(context(), db.requests);
    dialog.Model().m_strPackage = "SIM8";
    dialog.Initialise();
    dialog.show();
    EXPECT_TRUE(dialog.IsNarrow());
    EXPECT_FALSE(Child(dialog, "wideArea")->isVisible());
    EXPECT_FALSE(Child(dialog, "accessGroup")->isVisible());
    Type(dialog, "deviceName", QStringLiteral("fs1"));
    EXPECT_EQ(dialog.Model().m_strFamily, "FpgaSpi");
    // An FPGA shows the folded panel of the additional data files.
    EXPECT_TRUE(Child(dialog, "additionalFiles")->isVisible());
    EXPECT_FALSE(Child(dialog, "dataFilesSection")->isVisible());
    // A click on its arrow opens the section, a second folds it again.
    const int folded = dialog.height();
    // The point is given because a click without one goes to the middle of the widget and would
    // miss the arrow.
    QTest::mouseClick(Child(dialog, "additionalFiles"), Qt::LeftButton, {}, QPoint(4, 6));
    // The new size follows from layout events that are still queued; they have to run before the
    // heights can be compared.
    QApplication::processEvents();
    EXPECT_TRUE(Child(dialog, "dataFilesSection")->isVisible());
    EXPECT_FALSE(dialog.Model().panelCollapsed);
    EXPECT_GT(dialog.height(), folded);
    // The section ends in an etched line, never in the placeholder's text.
    EXPECT_NE(qobject_cast<widgets::CChildWndBase*>(Child(dialog, "panelEnd")), nullptr);
    for (QLabel* l : dialog.findChildren<QLabel*>())
        EXPECT_NE(l->text(), QStringLiteral("---"));
    QTest::mouseClick(Child(dialog, "additionalFiles"), Qt::LeftButton, {}, QPoint(4, 6));
    QApplication::processEvents();
    EXPECT_FALSE(Child(dialog, "dataFilesSection")->isVisible());
    EXPECT_TRUE(dialog.Model().panelCollapsed);
    // The height must return to exactly the folded one, so that opening and folding leaves no gap
    // behind.
    EXPECT_EQ(dialog.height(), folded);
    EXPECT_TRUE(Child(dialog, "accessGroup")->isVisible());
    EXPECT_EQ(Text(dialog, "irLength"), "8");
    EXPECT_FALSE(Child(dialog, "irLength")->isEnabled());

    const int narrow = dialog.width();
    // The first click needs the event loop to run before the width is compared; the second is
    // followed by a check of visibility alone, which needs no new layout.
    Click(dialog, "expand");
    QApplication::processEvents();
    EXPECT_TRUE(Child(dialog, "wideArea")->isVisible());
    EXPECT_GT(dialog.width(), narrow);
    Click(dialog, "expand");
    EXPECT_FALSE(Child(dialog, "wideArea")->isVisible());

    // OK refuses a device without its data file and stays open.
    Click(dialog, "ok");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(db.LastBox(), "Please Select the Device Data File.\r\n");
    Type(dialog, "dataFile", widgets::ToQt(dialogstest::DataFile("sf_64.bit")));
    db.shell.ui.answers = {1};
    // The key goes to the dialog itself, and QDialog passes Return on as a click on its default
    // button.
    QTest::keyClick(&dialog, Qt::Key_Return);
    // The last box is printed on failure, because a refused OK gives its reason there.
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << db.LastBox();
    EXPECT_EQ(dialog.Model().m_strDataFile, dialogstest::DataFile("sf_64.bit"));
}

// Shows that the vector's editor receives the path as it stands in the field at the click, without
// OK having been pressed first.
TEST_F(Forms, EditOfTheCustomVectorTakesTheBsdlFileTypedIntoItsField)
{
    ASSERT_TRUE(dialogstest::UseProgramDatabase(context()));
    CDeviceInfoDlg dialog(context(), db.requests);
    dialog.Model().m_strDeviceName = "sb24";
    dialog.Model().m_strPackage = "24-SIM24";
    dialog.Initialise();
    dialog.show();
    Click(dialog, "expand");
    Type(dialog, "ioState", QStringLiteral("Custom"));
    ASSERT_TRUE(Child(dialog, "bsdlFile")->isEnabled());
    const std::string bsdl = std::string(TARKON_SOURCE_DIR) + "/examples/sb24.bsm";
    Type(dialog, "bsdlFile", widgets::ToQt(bsdl));
    // The number of boxes is taken before the click, so the later comparison notices a new message
    // whatever was shown earlier.
    const std::size_t boxes = db.Boxes().size();
    dialogs::IoVectorEdit seen;
    // The request hands its data over by reference during the click; the copy in seen lets the
    // checks run afterwards.
    db.requests.ioVector = [&](dialogs::IoVectorEdit& e) {
        seen = e;
        return false;
    };
    Click(dialog, "editIOVector");
    EXPECT_EQ(db.Boxes().size(), boxes) << db.LastBox();
    ASSERT_EQ(db.requests.opened.size(), 1u);
    EXPECT_EQ(db.requests.opened.back(), "iovector");
    EXPECT_EQ(seen.bsdlFile, bsdl);
    EXPECT_EQ(seen.pinCount, 24);

    // An emptied field is refused again, as OK refuses it.
    Type(dialog, "bsdlFile", QString());
    Click(dialog, "editIOVector");
    EXPECT_EQ(db.LastBox(), "Please enter the BSDL file.\r\n");
    // The count is still 1, so the refusal came before the editor was asked for a second time.
    EXPECT_EQ(db.requests.opened.size(), 1u);
}

// The six-pin part of the shipped database: typing its name shows the
// wiring recommendation at the part description, and the spin starts at 6.
TEST_F(Forms, TheShippedSixPinPartShowsItsWiringHint)
{
    ASSERT_TRUE(dialogstest::UseProgramDatabase(context()));
    CDeviceInfoDlg dialog(context(), db.requests);
    dialog.Initialise();
    dialog.show();
    Type(dialog, "deviceName", QStringLiteral("sb6"));
    EXPECT_EQ(dialog.Model().m_strVendor, "Pelmor");
    // The name arrives as three keys, yet there is one balloon: the prefixes "s" and "sb" must not
    // raise the hint.
    ASSERT_EQ(db.requests.balloons.size(), 1u);
    EXPECT_EQ(db.requests.balloons[0].title, "Six-pins configuration device recommendation");
    EXPECT_EQ(db.requests.balloons[0].text,
              "Connect:\r\n\tReset (TRST) signal to VCC\r\n\tProgram Enable (ENABLE) signal to GND.");
    EXPECT_EQ(db.requests.balloons[0].anchor, kDiPartDescription);
    Type(dialog, "deviceName", QStringLiteral("sb24"));
    EXPECT_EQ(db.requests.balloons.size(), 1u) << "a part of other pins shows none";
}

// The first pick fills the form and leaves it open; the second names a family that this form does
// not edit, so the form ends by itself.
TEST_F(Forms, SelectRunsTheSelectDeviceRequestAndAHandOffClosesWithCancel)
{
    CDeviceInfoDlg dialog(context(), db.requests);
    dialog.Initialise();
    dialog.show();
    // The pick is queued before the click because the request is answered while the click is being
    // handled.
    db.requests.picks.push_back(DevicePick{"AccCpu", "cpu1", "SIM8", "CPU-1-SIM8"});
    Click(dialog, "select");
    EXPECT_EQ(Text(dialog, "deviceName"), "cpu1");
    EXPECT_EQ(Text(dialog, "fullName"), "CPU-1-SIM8");
    EXPECT_EQ(Text(dialog, "package"), "SIM8");
    EXPECT_TRUE(Child(dialog, "accessMode")->isVisible());
    EXPECT_EQ(Text(dialog, "operation"), "Erase,Program,Verify");

    db.requests.picks.push_back(DevicePick{"IEEE 1532", "is1", "SIM8", "IS-1-SIM8"});
    Click(dialog, "select");
    // An open dialog that has no result yet reports Rejected too, so it takes the visibility check
    // on the next line to show that the form has closed.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    // The model keeps the picked family, by which a caller can tell this ending from a plain
    // Cancel.
    EXPECT_EQ(dialog.Model().m_strFamily, "IEEE 1532");
}

// Types three digits into an eight-digit field and follows them through the form to the caller's
// struct, which is updated by reference.
TEST_F(Forms, AdvancedCompletesATypedUesOnOk)
{
    AdvancedDeviceFields f;
    f.deviceName = "sf1";
    f.operation = "Erase,Program,Verify";
    f.ues = "00000000";
    f.bypassPattern = "11111111";
    CAdvancedDeviceInfoDlg dialog(context(), f);
    // exec() blocks until the dialog ends, so the steps are queued here and run inside its event
    // loop. The last step has to close the dialog, otherwise exec() would not return.
    QTimer::singleShot(0, [&] {
        Type(dialog, "ues", QStringLiteral("abc"));
        EXPECT_EQ(Text(dialog, "ues"), "ABC");
        EXPECT_TRUE(Child(dialog, "useOverride")->isEnabled());
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // "ABC" is filled up on the right with F to the eight digits of the former value: three typed
    // and five added. The bypass pattern, which was not touched, must come back unchanged.
    EXPECT_EQ(f.ues, "ABCFFFFF");
    EXPECT_EQ(f.bypassPattern, "11111111");
}

// Checks the compact form first, then opens the options and chooses turbo there. The values are
// looked at after exec(), when OK has written them into the struct.
TEST_F(Forms, ProjectSettingsOpensCompactAndTurboLocksTheSelectedDevice)
{
    chainview::ProjectSettingsFields f;
    f.programMode = "SEQUENTIAL";
    f.deviceCount = 3;
    f.access = "";
    CProjectSettingsDlg dialog(context(), f);
    QTimer::singleShot(0, [&] {
        EXPECT_FALSE(dialog.IsExpanded());
        // Compact: the modes whole in their frames, OK within reach, the
        // options out of sight.
        for (const char* name : {"turbo", "sequential", "entireChain", "selectedDevice", "ok"}) {
            QWidget* w = Child(dialog, name);
            EXPECT_TRUE(w->isVisible()) << name;
            // A control squeezed below its size hint would still count as visible, so the height
            // is checked as well; the line after makes sure that its lower right corner lies
            // inside the dialog.
            EXPECT_GE(w->height(), w->sizeHint().height()) << name;
            EXPECT_TRUE(dialog.rect().contains(w->mapTo(&dialog, w->rect().bottomRight()))) << name;
        }
        EXPECT_FALSE(Child(dialog, "comment")->isVisible());
        const QSize compact = dialog.size();
        Click(dialog, "advanced");
        EXPECT_TRUE(Child(dialog, "comment")->isVisible());
        EXPECT_TRUE(dialog.IsExpanded());
        EXPECT_GT(dialog.height(), compact.height());
        EXPECT_EQ(Child<QPushButton>(dialog, "advanced")->text(), QStringLiteral("Advanced <<"));
        Click(dialog, "turbo");
        EXPECT_FALSE(Child(dialog, "selectedDevice")->isEnabled());
        EXPECT_TRUE(Child<QCheckBox>(dialog, "verifyUsercode")->isChecked());
        EXPECT_TRUE(Child<widgets::CCheckMark>(dialog, "mark389")->GetState() == 1);
        Type(dialog, "tckDelay", QStringLiteral("3"));
        Click(dialog, "ok");
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(f.programMode, "TURBO");
    EXPECT_EQ(f.tckDelay, 3);
    EXPECT_EQ(f.sequentialEnable, 0);
}

// A TCK delay of 0 shows as 1; one outside 1 to 10 is refused with the
// dialog left open and the field marked, so that the keys typed next
// replace it.
TEST_F(Forms, ProjectSettingsRefusesATckDelayOutOfRangeAndMarksTheField)
{
    chainview::ProjectSettingsFields f;
    f.programMode = "SEQUENTIAL";
    f.deviceCount = 2;
    f.tckDelay = 0;
    CProjectSettingsDlg dialog(context(), f);
    // Set inside the queued steps and checked after exec(), since by then the dialog is closed and
    // its visibility tells nothing about the refusal.
    bool stayed = false;
    QTimer::singleShot(0, [&] {
        Click(dialog, "advanced");
        EXPECT_EQ(Text(dialog, "tckDelay"), "1");
        Type(dialog, "tckDelay", QStringLiteral("11"));
        Click(dialog, "ok");
        stayed = dialog.isVisible();
        auto* delay = Child<QLineEdit>(dialog, "tckDelay");
        // focusWidget() gives the control that holds the focus within this dialog, which does not
        // depend on the window being the active one.
        EXPECT_EQ(dialog.focusWidget(), delay);
        EXPECT_EQ(delay->selectedText(), QStringLiteral("11"));
        // The key is sent directly and not through Type(), which selects everything first and
        // would hide a missing mark. With "11" marked the field becomes "4"; unmarked it would
        // become "114".
        QTest::keyClicks(delay, QStringLiteral("4"));
        Click(dialog, "ok");
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(db.LastBox(), "Please enter an integer between 1 and 10.");
    EXPECT_EQ(f.tckDelay, 4);
}

// The BSDL file's actions offered in the tree, one chosen there by keys or
// by a double click; OK hands it back as the device's operation.
TEST_F(Forms, JtagIscReadsItsBsdlFileAndTakesTheActionChosenInItsTree)
{
    const std::pair<shellqt::TreePick, std::string> cases[] = {{shellqt::TreePick::kKeys, "VERIFY"},
                                                               {shellqt::TreePick::kDoubleClick, "PROGRAM"}};
    // Each way of choosing gets a new dialog and a new struct, so the second round cannot pass on
    // values left by the first.
    for (const auto& [how, action] : cases) {
        SCOPED_TRACE(how == shellqt::TreePick::kKeys ? "keys" : "double click");
        chainview::JtagIscFields f;
        // The name is set because OK refuses an empty one.
        f.name = "JTAG-ISC";
        CJTAGISCDeviceInfoDlg dialog(context(), db.requests, f);
        dialog.Initialise();
        dialog.show();
        Type(dialog, "bsdlFile", widgets::ToQt(std::string(TARKON_SOURCE_DIR) + "/sim/boards/cpld1532.bsd"));
        // The length was not typed: it comes from the BSDL file as soon as its path is complete in
        // the field.
        EXPECT_EQ(Text(dialog, "irLength"), "8");
        EXPECT_EQ(Text(dialog, "idCode").substr(0, 2), "0x");
        EXPECT_TRUE(Child(dialog, "inputIsc")->isEnabled());
        Type(dialog, "inputIsc", widgets::ToQt(std::string(TARKON_SOURCE_DIR) + "/sim/boards/cpld1532_program.isc"));
        EXPECT_EQ(Text(dialog, "iscCrc"), "0x6548C751");
        shellqt::PickInTree(*dialog.Actions(), action, how);
        // Choosing must also close the list, whichever way it was done; an open one would take the
        // Return key that follows.
        EXPECT_FALSE(dialog.Actions()->IsDropped());
        EXPECT_EQ(dialog.Actions()->GetText(), action);
        // By keys to the end: Return on the action list is the dialog's OK.
        if (how == shellqt::TreePick::kKeys)
            QTest::keyClick(dialog.Actions()->Display(), Qt::Key_Return);
        else
            Click(dialog, "ok");
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << db.LastBox();
        EXPECT_EQ(f.operation, action);
        EXPECT_EQ(f.irLength, 8);
        // The bypass instruction has one bit for each of the eight bits of the instruction
        // register, all of them ones.
        EXPECT_EQ(f.bypassInstruction, "11111111");
    }
}

// The two refusals come in a fixed order: the name is checked first, so the length is complained
// about once a name has been typed.
TEST_F(Forms, JtagIscRefusesAnEmptyNameAndAnIRLengthOfZero)
{
    chainview::JtagIscFields f;
    f.name.clear();
    CJTAGISCDeviceInfoDlg dialog(context(), db.requests, f);
    dialog.Initialise();
    dialog.show();
    Click(dialog, "ok");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(db.LastBox(), "Device Name is not valid.\r\n");
    Type(dialog, "deviceName", QStringLiteral("JTAG-ISC"));
    Click(dialog, "ok");
    EXPECT_EQ(db.LastBox(), "Device Instruction Length is not valid.\r\n");
    // A length of eight is a bypass instruction of eight ones.
    Child<QSpinBox>(dialog, "irLength")->setValue(8);
    // The spin reports its change by signal, so setValue() is enough to make the form work out the
    // instruction anew.
    EXPECT_EQ(Text(dialog, "bypassInstruction"), "0xFF");
    // Any length: the bits, not a 32-bit number.
    Child<QSpinBox>(dialog, "irLength")->setValue(40);
    // Forty ones are ten hexadecimal digits, two more than a 32-bit number could show.
    EXPECT_EQ(Text(dialog, "bypassInstruction"), "0xFFFFFFFFFF");
}

// Hidden controls are not counted, so each form with a folded part is checked in both states. The
// blocks destroy one dialog before the next is built.
TEST_F(Forms, NoLabelSharesItsLetterWithAnotherLabelOrOkOrCancel)
{
    {
        CDeviceInfoDlg dialog(context(), db.requests);
        dialog.Model().m_strPackage = "SIM8";
        dialog.Initialise();
        dialog.show();
        // A device with an access mode is typed in so that the labels of that part are shown and
        // take part in the check.
        Type(dialog, "deviceName", QStringLiteral("cpu1"));
        ExpectLabelMnemonicsUnique(dialog, "Device Information");
        Click(dialog, "expand");
        ExpectLabelMnemonicsUnique(dialog, "Device Information, wide");
    }
    {
        AdvancedDeviceFields f;
        f.deviceName = "sf1";
        CAdvancedDeviceInfoDlg dialog(context(), f);
        QTimer::singleShot(0, [&] {
            ExpectLabelMnemonicsUnique(dialog, "Advanced Device Information");
            // Ends the event loop of exec() once the check is done; no field is needed afterwards.
            dialog.reject();
        });
        dialog.exec();
    }
    {
        chainview::JtagIscFields f;
        CJTAGISCDeviceInfoDlg dialog(context(), db.requests, f);
        dialog.Initialise();
        dialog.show();
        ExpectLabelMnemonicsUnique(dialog, "JTAG-ISC Device Information");
        Click(dialog, "expand");
        ExpectLabelMnemonicsUnique(dialog, "JTAG-ISC Device Information, expanded");
    }
    {
        // Its buttons too: each Alt key presses one of them (its three
        // Browse buttons and the I/O vector's among them).
        chainview::JtagIscFields f;
        CJTAGISCDeviceInfoDlg dialog(context(), db.requests, f);
        dialog.Initialise();
        dialog.show();
        Click(dialog, "expand");
        // This is stricter than the label check: across buttons and labels a letter may occur
        // once. The first and the last use are printed to name the clash.
        for (const auto& [letter, uses] : Mnemonics(dialog))
            EXPECT_EQ(uses.size(), 1u) << widgets::FromQt(QString(letter)) << ": " << widgets::FromQt(uses[0].text)
                                       << " | " << widgets::FromQt(uses.back().text);
        // The file request will be answered with no file, so the form's fields stay as they are
        // while the request itself is recorded.
        db.requests.files = {std::nullopt};
        dialog.activateWindow();
        // Qt delivers an Alt shortcut to the active window, so the key must wait for the
        // activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(&dialog, Qt::Key_B, Qt::AltModifier); // the button's animated click
        // The animated click reports itself a moment after the key, so the request is waited for
        // instead of being expected at once.
        ASSERT_TRUE(shellqt::WaitFor([&] { return !db.requests.fileRequests.empty(); }, 5));
        ASSERT_EQ(db.requests.fileRequests.size(), 1u);
        EXPECT_EQ(db.requests.fileRequests[0].title, "Open  BSDL  File");
    }
    {
        chainview::ProjectSettingsFields f;
        f.deviceCount = 2;
        CProjectSettingsDlg dialog(context(), f);
        QTimer::singleShot(0, [&] {
            ExpectLabelMnemonicsUnique(dialog, "Project Settings");
            Click(dialog, "advanced");
            ExpectLabelMnemonicsUnique(dialog, "Project Settings, advanced");
            dialog.reject();
        });
        dialog.exec();
    }
}

// --- SPI flash set-up --------------------------------------------------------

struct FlashForm : ::testing::Test {
    // The shell is declared further down, but members are constructed before this body runs, so
    // its context is ready for the devices.
    FlashForm() { dialogstest::LoadFlashDevices(shell.context); }
    std::string LastBox() const
    {
        // Gives the text of the latest box, or an empty string when none was shown, as back() on
        // an empty list is not allowed.
        const std::vector<std::string> b = shell.ui.Texts("box");
        return b.empty() ? "" : b.back();
    }
    // The dual-image form of the writer's FPGA PR2-S2 over an 8 Mbit flash.
    std::unique_ptr<CRovik2DualFlashDeviceInfoDlg> ShowDualForm()
    {
        FlashSetupFields fields;
        fields.family = "BrenvokRovip2";
        // The same code name that UseTheWriter() looks up, so the bitstreams made from that device
        // belong to the FPGA set in this form.
        fields.deviceName = "PR2-S2";
        fields.flashName = "simspi8";
        auto dialog = std::make_unique<CRovik2DualFlashDeviceInfoDlg>(shell.context, requests);
        // The model has to be filled before Initialise(), whose opening works from these values.
        dialog->Model().Fill(fields);
        dialog->Initialise();
        dialog->show();
        return dialog;
    }
    shelltest::TestShell shell;
    dialogstest::FlashRequests requests;
};

// Goes from the whole flash to a range fitted to a file, then presses OK and reads the settings
// back through Store().
TEST_F(FlashForm, LoadFromFileFitsTheRangeAndOkHandsTheSettingsBack)
{
    const std::string data = shell.folder.File("image.bit");
    // What counts here is the length: 40000 bytes, less than one 64 KB sector.
    shelltest::WriteText(data, std::string(40000, '\xA5'));
    FlashSetupFields fields;
    fields.family = "TestFpga";
    fields.flashName = "f4p";
    // Starts as true so that the single click on "eraseOnError" below has something to clear, and
    // the false at the end proves that the click reached the settings.
    fields.reinitialize = true;
    CRovik2FlashDeviceInfoDlg dialog(shell.context, requests, SingleImageFlashRules());
    dialog.Model().Fill(fields);
    dialog.Initialise();
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("SPI Serial Flash Device"));
    EXPECT_EQ(Text(dialog, "endAddress"), "0x070000");
    EXPECT_TRUE(Child(dialog, "mbits")->isVisible());
    EXPECT_FALSE(Child(dialog, "kbits")->isVisible());
    EXPECT_EQ(Text(dialog, "package"), "SO8");
    ExpectLabelMnemonicsUnique(dialog, "flash set-up");
    Type(dialog, "dataFile", widgets::PathToQt(data));
    Click(dialog, "loadFromFile");
    EXPECT_EQ(Text(dialog, "dataSize"), "40000");
    // 40000 is 0x9C40, and the next 64 KB boundary above it is 0x010000.
    EXPECT_EQ(Text(dialog, "endAddress"), "0x010000");
    Click(dialog, "eraseOnError");
    Click(dialog, "ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << LastBox();
    dialog.Model().Store(fields);
    EXPECT_EQ(fields.endAddress, 0x10000u);
    EXPECT_EQ(fields.fileText, data);
    EXPECT_EQ(fields.flashOperation, "SPI Flash Erase,Program,Verify");
    EXPECT_EQ(fields.partNumber, "F4P-SO8");
    EXPECT_FALSE(fields.reinitialize);
}

// The operation and the starting address are lists to choose from: letters
// typed into them never become a name the list lacks, which OK would take
// and the opener would silently replace by the list's first operation; the
// arrow keys choose, and OK hands the choice back.
TEST_F(FlashForm, TheOperationAndTheStartingAddressAreChosenByKeysNeverTyped)
{
    FlashSetupFields fields;
    fields.family = "TestFpga";
    fields.flashName = "f4p";
    // The dual-image form is held through a pointer to the single-image one, so both go through
    // the same steps; the trace says which of them failed.
    for (bool dual : {false, true}) {
        SCOPED_TRACE(dual ? "dual image" : "single image");
        std::unique_ptr<CRovik2FlashDeviceInfoDlg> dialog;
        if (dual)
            dialog = std::make_unique<CRovik2DualFlashDeviceInfoDlg>(shell.context, requests);
        else
            dialog = std::make_unique<CRovik2FlashDeviceInfoDlg>(shell.context, requests, SingleImageFlashRules());
        dialog->Model().Fill(fields);
        dialog->Initialise();
        dialog->show();
        auto* operation = dialog->findChild<QComboBox*>(QStringLiteral("operation"));
        auto* start = dialog->findChild<QComboBox*>(QStringLiteral("startAddress"));
        ASSERT_TRUE(operation && start);
        for (QComboBox* box : {operation, start}) {
            box->setFocus();
            QTest::keyClicks(box, QStringLiteral("Bogus 12"));
            // findText() gives -1 for a text that the list does not hold, so this fails as soon as
            // typed letters remain as the value.
            EXPECT_GE(box->findText(box->currentText()), 0) << widgets::FromQt(box->currentText());
        }
        start->setFocus();
        // The letters and digits typed before may have moved the choice, so Home brings it back to
        // the first entry and Down then reaches the second, 0x010000.
        QTest::keyClick(start, Qt::Key_Home);
        QTest::keyClick(start, Qt::Key_Down);
        EXPECT_EQ(Text(*dialog, "startAddress"), "0x010000");
        // The single-image form sizes the blank check's range as it is
        // chosen; the dual-image one leaves that to OK.
        operation->setFocus();
        const int blank = operation->findText(QStringLiteral("SPI Flash Blank Check"));
        ASSERT_GE(blank, 0);
        // The typed letters may have left the choice on either side of the wanted entry; one of
        // the two loops walks to it and the other does nothing.
        while (operation->currentIndex() < blank)
            QTest::keyClick(operation, Qt::Key_Down);
        while (operation->currentIndex() > blank)
            QTest::keyClick(operation, Qt::Key_Up);
        // The range runs from 0x010000 to the end of the sector at 0x070000: seven sectors of
        // 65536 bytes are 458752.
        EXPECT_EQ(Text(*dialog, "dataSize"), dual ? "0" : "458752");
        Click(*dialog, "ok");
        ASSERT_EQ(dialog->result(), QDialog::Accepted) << LastBox();
        // A new struct is filled, so that the values checked come from the form and not from the
        // fields it was opened with.
        FlashSetupFields back;
        dialog->Model().Store(back);
        EXPECT_EQ(back.flashOperation, "SPI Flash Blank Check");
        EXPECT_EQ(back.startAddress, 0x10000u);
        EXPECT_EQ(back.endAddress, 0x70000u);
    }
}

// The family alone is preset and the flash is left out, so the first OK must be refused; the
// selection then supplies what is missing.
TEST_F(FlashForm, OkWithoutADeviceIsRefusedAndEscCancels)
{
    CRovik2FlashDeviceInfoDlg dialog(shell.context, requests, SingleImageFlashRules());
    dialog.Model().m_strFPGAFamily = "TestFpga";
    dialog.Initialise();
    dialog.show();
    // The flash's picture button is there, hidden: a double-click button
    // the size of its picture.
    auto* picture = Child<widgets::CDblClkButton>(dialog, "flashPicture");
    ASSERT_NE(picture, nullptr);
    // isHidden() tells that the button itself was hidden; a mere false from isVisible() could also
    // come from a parent.
    EXPECT_TRUE(picture->isHidden());
    EXPECT_EQ(picture->size(), picture->iconSize());
    Click(dialog, "ok");
    EXPECT_EQ(LastBox(), "Please Select Flash Device.\r\n");
    EXPECT_TRUE(dialog.isVisible());
    // The selection fills the form from the chosen device.
    requests.picks.push_back(FlashPick{"Test SPI Flash", "f512", "Tarkon", "SO8"});
    Click(dialog, "select");
    EXPECT_EQ(Text(dialog, "flashName"), "f512");
    EXPECT_EQ(Text(dialog, "deviceSize"), "512");
    EXPECT_TRUE(Child(dialog, "kbits")->isVisible());
    // 512 Kbit are 64 KB, or 0x10000 bytes. The address shown is 0x1000 below that end, the start
    // of the last 4 KB.
    EXPECT_EQ(Text(dialog, "endAddress"), "0x00F000");
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// The build's own file writer runs for Generate, with its FPGA database;
// the FPGA of the dual boot PROMs.
DeviceInfo* UseTheWriter(shelltest::TestShell& shell, dialogstest::FlashRequests& requests)
{
    const std::unique_ptr<DeviceList> fpgas =
        dialogstest::ReadXdf(std::string(TARKON_SOURCE_DIR) + "/data/DataBase/Tarkon_Promwright.xdf");
    shell.context.g_pDeviceList->AddNewDeviceList(fpgas.get());
    shell.context.g_strStartDir = TARKON_BIN_DIR;
    // The writer keeps its settings in the test's folder.
    ::setenv("XDG_CONFIG_HOME", shell.folder.File("config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", shell.folder.File("state").c_str(), 1);
    requests.writerRuns = true;
    // The pointer comes from the context's device list. The callers assert that it is not null
    // before they build bitstreams from it.
    return shell.context.g_pDeviceList->GetDeviceWithCodeName("PR2-S2");
}

// A bitstream of a device of the database from pseudo-random fuses.
std::string MakeBitstream(DeviceInfo& d, const std::string& path, unsigned seed)
{
    // The generator's sequence is fixed by the seed, so a failure can be repeated. The tests use
    // seed 2 for the golden image and 1 for the primary, which makes the two differ.
    std::mt19937 gen(seed);
    SvpData data;
    // Adds one named field of rows with random bits. The calls draw from the same generator, so
    // changing their order changes the content of the file.
    const auto field = [&](const char* name, int width, int rows) {
        SVFDataField* f = data.AddDataField();
        f->SetFieldName(name);
        for (int r = 0; r < rows; ++r) {
            // Rounds up to whole bytes: a width of 12 bits takes (12 + 7) / 8 = 2 bytes.
            std::vector<unsigned char> row(static_cast<std::size_t>((width + 7) / 8));
            for (auto& b : row)
                b = static_cast<unsigned char>(gen());
            // The spare bits lie at the top of the first byte. For 12 bits the mask is (1 << 4) -
            // 1 = 0x0F; a multiple of 8 is skipped because its mask would be 0 and wipe a full
            // byte.
            if (width % 8 != 0)
                row[0] = static_cast<unsigned char>(row[0] & ((1u << (width % 8)) - 1));
            xfp::WriteRow(*f->AddRow(width), row);
        }
    };
    // One row for each address of the device, as wide as its data register.
    field("FuseArray_TDI", static_cast<int>(d.GetDataLength()), static_cast<int>(d.GetAddressLength()));
    for (const char* reg : {"Control_Register_0_TDI", "Control_Register_0_TDO"}) {
        SVFDataField* f = data.AddDataField();
        f->SetFieldName(reg);
        xfp::WriteRow(*f->AddRow(32), {0x00, 0x00, 0x00, 0x00});
    }
    field("Usercode_TDI", 32, 1);
    data.SetFilename("design.div");
    const std::string log = path + ".log";
    const int rc = XFPObjectFactory::GenerateBitstreamFile(d, data, log.c_str(), "Bitstream Binary", path.c_str(), "1.0",
                                                           "Program", false, eCompressLeave, eSecureLeave,
                                                           eIgnoreIDLeave, nullptr, nullptr);
    // The generator's log is printed on failure. EXPECT is used because the function returns a
    // value.
    EXPECT_EQ(rc, 0) << shelltest::ReadText(log);
    return path;
}

// Builds one PROM file and reads it in two independent ways, through the srecord tools and through
// the program's own converter, then compares the bytes. Without the tools the test is skipped, not
// failed.
TEST_F(FlashForm, GenerateBuildsTheDualBootPromThatSrecordAndTheHexReaderReadAlike)
{
    const std::string srecInfo = "/usr/bin/srec_info", srecCat = "/usr/bin/srec_cat";
    if (!std::filesystem::exists(srecInfo) || !std::filesystem::exists(srecCat))
        GTEST_SKIP() << "srec_info or srec_cat (Debian srecord) is missing";
    DeviceInfo* fpga = UseTheWriter(shell, requests);
    ASSERT_NE(fpga, nullptr);
    // The files answer the requests in the order they were queued: the golden image must come
    // first because "browseGolden" is clicked first.
    requests.files.push_back(MakeBitstream(*fpga, shell.folder.File("gold.bit"), 2));
    requests.files.push_back(MakeBitstream(*fpga, shell.folder.File("prim.bit"), 1));

    const std::unique_ptr<CRovik2DualFlashDeviceInfoDlg> shown = ShowDualForm();
    CRovik2DualFlashDeviceInfoDlg& dialog = *shown;
    // With no image chosen there is nothing to build from, so the button must be off until then.
    EXPECT_FALSE(Child(dialog, "generate")->isEnabled());
    ExpectLabelMnemonicsUnique(dialog, "dual-image flash set-up");
    Click(dialog, "browseGolden");
    Click(dialog, "browsePrimary");
    const std::string prom = shell.folder.File("gold.mcs");
    // The output path is proposed by the form: the golden image's folder and name with the
    // extension .mcs.
    EXPECT_EQ(Text(dialog, "dataFile"), prom);
    Click(dialog, "generate");
    // An ASSERT, because everything below reads the file that this step writes.
    ASSERT_EQ(LastBox(), "Built Dual Boot SPI Flash PROM file " + prom + " is successful.\r\n");

    std::string info;
    ASSERT_TRUE(rules::RunProcess(srecInfo, {prom, "-intel"}, "", info).Succeeded()) << info;
    // "Data:   0000 - 0031" and one more line for each further range.
    std::vector<std::pair<unsigned, unsigned>> ranges;
    const std::size_t at = info.find("Data:");
    ASSERT_NE(at, std::string::npos) << info;
    // Starts right after "Data:" and then moves from one newline to the next, so the first range
    // and those on the lines below it are read alike.
    for (std::size_t line = at + 5; line != std::string::npos && line < info.size(); line = info.find('\n', line + 1)) {
        unsigned a = 0, b = 0;
        // The offset steps over the newline that line points to, except on the first turn. "0000 -
        // 0031" gives a = 0 and b = 0x31; a line that does not give two numbers is passed over.
        if (std::sscanf(info.c_str() + line + (info[line] == '\n' ? 1 : 0), " %x - %x", &a, &b) == 2)
            ranges.emplace_back(a, b);
    }
    ASSERT_GE(ranges.size(), 2u) << info;
    // The jump first, the primary from 0x010000 and the golden image after it.
    EXPECT_EQ(ranges.front().first, 0u);
    EXPECT_GT(ranges.back().second, 0x30000u) << info;
    const std::string bin = shell.folder.File("prom.bin");
    ASSERT_TRUE(rules::RunProcess(srecCat, {prom, "-intel", "-o", bin, "-binary"}, "").Succeeded());
    const std::string srecord = shelltest::ReadText(bin);
    // The binary file runs from address 0 to the last data byte, so its size is the highest
    // address plus one.
    ASSERT_EQ(srecord.size(), ranges.back().second + 1u);
    // The suite's reader gives the image back in bitstream bit order.
    unsigned start = 1;
    const std::string image = shell.folder.File("prom.img");
    ASSERT_EQ(flashprep::MakeImage(prom, image, start), flashprep::Image::kConverted);
    // start was set to 1 beforehand, so a 0 here shows that the converter has written it.
    EXPECT_EQ(start, 0u);
    std::string mirrored = shelltest::ReadText(image);
    ASSERT_GE(mirrored.size(), srecord.size());
    // Reverses the bits in each byte, moving bit i to bit 7 - i: 0x01 becomes 0x80 and 0x03
    // becomes 0xC0. Without this the two readings would differ although they hold the same data.
    for (char& c : mirrored) {
        unsigned char b = static_cast<unsigned char>(c), r = 0;
        for (int i = 0; i < 8; ++i)
            r = static_cast<unsigned char>(r | (((b >> i) & 1) << (7 - i)));
        c = static_cast<char>(r);
    }
    // The comparison keeps to the ranges that hold data, since the gaps between them may be filled
    // differently by the two readers. Both ends are included: 0 to 0x31 are 0x32 bytes.
    for (const auto& [first, last] : ranges)
        EXPECT_TRUE(mirrored.compare(first, last - first + 1, srecord, first, last - first + 1) == 0)
            << std::hex << first << " - " << last;
    // The form's own size check reads the same file.
    Click(dialog, "loadFromFile");
    EXPECT_EQ(Text(dialog, "dataSize"), std::to_string(flashprep::ImageSize(image)));
}

// A flash that powers up block-protected: Select... ticks "Secure SPI Flash
// Device after Programming", a blank check clears and disables it, a
// programming operation ticks it again; Generate then hands the writer
// "-protection", logs the protected golden sectors, and the PROM holds the
// golden image in the upper half of the flash, not right after the primary.
TEST_F(FlashForm, TheSecureBoxFollowsTheProtectedFlashAndGenerateWritesTheProtectedLayout)
{
    DeviceInfo* fpga = UseTheWriter(shell, requests);
    ASSERT_NE(fpga, nullptr);
    // The log is switched on before anything is generated, as the sector addresses are checked in
    // it later.
    shell.UseLog();

    const std::unique_ptr<CRovik2DualFlashDeviceInfoDlg> shown = ShowDualForm();
    CRovik2DualFlashDeviceInfoDlg& dialog = *shown;
    auto* secure = Child<QCheckBox>(dialog, "secure");
    // The flash preset by ShowDualForm() gives the box nothing to protect, so it starts off and
    // cleared; this is what the selection below has to change.
    EXPECT_FALSE(secure->isEnabled());
    EXPECT_FALSE(secure->isChecked());
    requests.picks.push_back(FlashPick{"SimSPI Protected Flash", "simspi4l", "Tarkon", "SO8"});
    Click(dialog, "select");
    ASSERT_EQ(Text(dialog, "flashName"), "simspi4l");
    EXPECT_TRUE(secure->isEnabled());
    EXPECT_TRUE(secure->isChecked());
    auto* operation = Child<QComboBox>(dialog, "operation");
    // Chooses an operation by arrow keys, from either side of the current one. A failed assertion
    // leaves the lambda alone, and the checks after the call then show the failure.
    const auto choose = [&](const char* name) {
        const int at = operation->findText(QString::fromUtf8(name));
        ASSERT_GE(at, 0) << name;
        operation->setFocus();
        while (operation->currentIndex() < at)
            QTest::keyClick(operation, Qt::Key_Down);
        while (operation->currentIndex() > at)
            QTest::keyClick(operation, Qt::Key_Up);
    };
    choose("SPI Flash Blank Check");
    EXPECT_FALSE(secure->isEnabled());
    EXPECT_FALSE(secure->isChecked());
    choose("SPI Flash Erase,Program,Verify");
    EXPECT_TRUE(secure->isEnabled());
    EXPECT_TRUE(secure->isChecked());

    const std::string gold = MakeBitstream(*fpga, shell.folder.File("gold.bit"), 2);
    requests.files.push_back(gold);
    requests.files.push_back(MakeBitstream(*fpga, shell.folder.File("prim.bit"), 1));
    Click(dialog, "browseGolden");
    Click(dialog, "browsePrimary");
    const std::string prom = shell.folder.File("gold.mcs");
    Click(dialog, "generate");
    ASSERT_EQ(LastBox(), "Built Dual Boot SPI Flash PROM file " + prom + " is successful.\r\n") << shell.Log();
    // back() needs at least one call, so an empty list has to stop the test here.
    ASSERT_FALSE(requests.writerCalls.empty());
    // The option is the last argument handed to the writer, which is what the final check of this
    // test relies on too.
    EXPECT_EQ(requests.writerCalls.back().back(), "-protection");
    const std::string log = shell.Log();
    // 4 Mbit: eight sectors, the upper four from 0x040000; the bitstream
    // takes two.
    EXPECT_NE(log.find("  Protection Golden Sectors:  Start 0x040000 End 0x060000\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" -protection\r\n"), std::string::npos) << log;

    unsigned start = 1;
    const std::string image = shell.folder.File("prom.img");
    ASSERT_EQ(flashprep::MakeImage(prom, image, start), flashprep::Image::kConverted);
    const std::string bytes = shelltest::ReadText(image);
    // Makes sure that the sector at 0x40000 is there in full; substr() would otherwise return a
    // shorter piece, which would differ from the erased sector for the wrong reason.
    ASSERT_GT(bytes.size(), 0x40000u + 65536u);
    // The unprotected place of the golden image, sector 3, stays erased;
    // the golden image starts at sector 4.
    EXPECT_EQ(bytes.substr(0x30000, 0x10000), std::string(0x10000, '\xFF'));
    // A sector that is not all 0xFF holds data: the golden image here, and the primary at 0x10000
    // on the next line.
    EXPECT_NE(bytes.substr(0x40000, 0x10000), std::string(0x10000, '\xFF'));
    EXPECT_NE(bytes.substr(0x10000, 0x10000), std::string(0x10000, '\xFF'));

    // Without the box the writer gets no "-protection".
    Click(dialog, "secure");
    EXPECT_FALSE(secure->isChecked());
    Click(dialog, "generate");
    // With the option gone the primary image's path is the last argument again.
    EXPECT_EQ(requests.writerCalls.back().back(), shell.folder.File("prim.bit"));
}

} // namespace

// Keys typed into a list's field complete to its first entry that starts
// with them, the completed tail marked so that the next key replaces it;
// OK takes the completed entry.
namespace {

// Tries the completion in two forms: one whose list is read through its model, and one whose
// values come back in the caller's struct.
TEST_F(Forms, KeysTypedIntoAListCompleteToItsEntryAndOkTakesIt)
{
    CDeviceInfoDlg info(context(), db.requests);
    info.Model().m_strPackage = "SIM8";
    info.Initialise();
    info.show();
    Type(info, "deviceName", QStringLiteral("ser1"));
    Type(info, "operation", QStringLiteral("ver"));
    auto* operation = Child<QComboBox>(info, "operation");
    EXPECT_EQ(Text(info, "operation"), "Verify Only");
    // Three letters were typed, so the marked tail is the rest of "Verify Only" from the fourth
    // letter on. The match ignores case, as "ver" was typed in small letters.
    EXPECT_EQ(operation->lineEdit()->selectedText(), QStringLiteral("ify Only"));
    EXPECT_EQ(operation->currentIndex(), 1);
    Click(info, "ok");
    EXPECT_EQ(info.Model().m_strOperation, "Verify Only");
    // OK is still refused for the missing data file, yet the model already holds the completed
    // operation: the field is taken over even when the check fails.
    EXPECT_EQ(db.LastBox(), "Please Select the Device Data File.\r\n");

    chainview::ProjectSettingsFields f;
    f.programMode = "SEQUENTIAL";
    f.deviceCount = 2;
    CProjectSettingsDlg settings(context(), f);
    QTimer::singleShot(0, [&] {
        Click(settings, "advanced");
        Type(settings, "startTap", QStringLiteral("r"));
        Type(settings, "operationOverride", QStringLiteral("verify u"));
        EXPECT_EQ(Text(settings, "startTap"), "RTI");
        EXPECT_EQ(Text(settings, "operationOverride"), "Verify USERCODE");
        Click(settings, "ok");
    });
    EXPECT_EQ(settings.exec(), QDialog::Accepted);
    EXPECT_EQ(f.startTAP, "RTI");
    EXPECT_EQ(f.operationOverride, "Verify USERCODE");
}

} // namespace

// An operation that opens its option dialog, reached by keys on the shipped
// database: completed from a typed prefix and left by Tab, or stepped onto
// by an arrow key, its dialog opens once; leaving the box again without a
// new choice opens nothing more.
namespace {

// Goes through operations of three devices and counts how often the option dialog is asked for
// while typing, on leaving the box, on leaving it again and on stepping away and back.
TEST_F(Forms, AnOperationsOptionDialogOpensOncePerChoiceByKeys)
{
    ASSERT_TRUE(dialogstest::UseProgramDatabase(context()));
    struct Case {
        const char* device;
        const char* typed;
        const char* operation;
        const char* dialog;
        const char* access = ""; // the access mode whose list holds the operation
    };
    // Each typed text is a beginning of its operation, so the choice depends on the completion:
    // "FL" has to become "FLASH Kelmix".
    for (const Case& c : {Case{"dn610", "FL", "FLASH Kelmix", "kelmix"},
                          Case{"j2sim", "Security Program Flash", "Security Program Flash Protect Key with Lock",
                               "protect"},
                          Case{"j2sim", "Security Program Enc", "Security Program Encryption Key with Lock",
                               "encrypt"},
                          Case{"dn256", "Security Program Flash", "Security Program Flash Protect Key", "protect",
                               "Advanced Security Keys Programming"}}) {
        SCOPED_TRACE(std::string(c.device) + " " + c.operation);
        // Emptied before the dialog is built over it, so the counts of each case start at 0.
        db.requests = {};
        CDeviceInfoDlg info(context(), db.requests);
        info.Initialise();
        info.show();
        info.activateWindow();
        // Leaving a field by Tab is noticed through focus events, which need an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&info));
        Type(info, "deviceName", QString::fromLatin1(c.device));
        if (*c.access) {
            auto* access = Child<QComboBox>(info, "accessMode");
            const int at = access->findText(QString::fromLatin1(c.access));
            ASSERT_GE(at, 0) << c.access;
            access->setFocus();
            // Steps towards the wanted access mode from whichever side the current one lies.
            while (access->currentIndex() != at)
                QTest::keyClick(access, access->currentIndex() < at ? Qt::Key_Down : Qt::Key_Up);
        }
        auto* operation = Child<QComboBox>(info, "operation");
        // Checked first, so that a wrong list is reported as such and not as a failed completion.
        ASSERT_GE(operation->findText(QString::fromLatin1(c.operation)), 0);
        // Counts the requests whose name begins with the expected one; rfind() with position 0
        // tests the beginning alone. Both records are searched, as key dialogs are kept in a list
        // of their own.
        const auto opened = [&] {
            int n = 0;
            for (const std::string& o : db.requests.opened)
                n += o.rfind(c.dialog, 0) == 0;
            for (const std::string& o : db.requests.keys.opened)
                n += o.rfind(c.dialog, 0) == 0;
            return n;
        };
        Type(info, "operation", QString::fromLatin1(c.typed));
        EXPECT_EQ(opened(), 0) << "typing alone opens nothing";
        EXPECT_EQ(Text(info, "operation"), c.operation);
        // Tab leaves the field and so settles the choice; this is the moment at which the dialog
        // must open.
        QTest::keyClick(operation->lineEdit(), Qt::Key_Tab);
        EXPECT_EQ(opened(), 1);
        EXPECT_EQ(info.Model().m_strOperation, c.operation);
        operation->lineEdit()->setFocus();
        QTest::keyClick(operation->lineEdit(), Qt::Key_Tab);
        EXPECT_EQ(opened(), 1) << "the same entry left again";

        // Away by an arrow and back: one more opening, for the one choice.
        operation->setFocus();
        const int at = operation->currentIndex();
        // Goes up where there is an entry above and down from the first one, so that the step
        // always has a neighbour to land on if the list has more than one entry.
        const Qt::Key away = at > 0 ? Qt::Key_Up : Qt::Key_Down;
        QTest::keyClick(operation, away);
        ASSERT_NE(operation->currentIndex(), at);
        // The neighbour may ask for keys of its own (an encryption key with
        // its protection key first).
        const int before = opened();
        QTest::keyClick(operation, away == Qt::Key_Up ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(operation->currentIndex(), at);
        // Counted from the value taken after the step away, so that requests made by the
        // neighbouring entry do not disturb the result.
        EXPECT_EQ(opened(), before + 1);
        db.requests.kelmixOpen = false;
        info.close();
    }
}

} // namespace
