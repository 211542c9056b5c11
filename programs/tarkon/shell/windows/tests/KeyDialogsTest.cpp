/*
 * Drives the key dialogs and the erase-options dialog with simulated clicks and keystrokes, then
 * checks what each call hands back to its caller. A dialog call does not return until its dialog
 * closes, so a test first sets up an AnswerNext whose handler will work the dialog, and only then
 * makes the call. Handlers copy what they see into locals of the test, which are compared after
 * the call returns. The key tests share a table-driven path: a KeyCase is typed in by RunKeyCase,
 * collected as a KeyRun and judged by ExpectCase. The last test makes the request from a second
 * thread instead.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/windows/QtKeyDialogs.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "widgets/BitGridCtrl.h"
#include "widgets/DialogParts.h"
#include "widgets/QtText.h"

namespace {

using shellqt::AnswerNext;

// Looks a widget up by object name and type. A miss is recorded as a test failure but does not
// stop the test, because the fatal gtest assertions cannot be used in a function that returns a
// value; the caller then receives null.
template <typename W>
W* Child(QWidget& dialog, const char* name)
{
    W* w = dialog.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// The lookup uses the common button base class, so the same helper serves push buttons, check
// boxes and radio buttons.
void Click(QWidget& dialog, const char* name)
{
    if (auto* b = Child<QAbstractButton>(dialog, name))
        QTest::mouseClick(b, Qt::LeftButton);
}

// Replaces the content the way a user would. The old text is selected and deleted first, so a
// preset does not mix with the new text, and the characters arrive as single key events, which
// lets the field refuse some of them. An empty text just leaves the field cleared.
void Type(QWidget& dialog, const char* name, const std::string& text)
{
    if (auto* e = Child<QLineEdit>(dialog, name)) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, widgets::ToQt(text));
    }
}

// A missing field reads as an empty string, with the failure already recorded by the lookup.
std::string Text(QWidget& dialog, const char* name)
{
    auto* e = Child<QLineEdit>(dialog, name);
    return e ? widgets::FromQt(e->text()) : std::string();
}

// The form by keys, as a user picks it in the combo.
void ChooseForm(QWidget& dialog, bool hex)
{
    if (auto* combo = Child<QComboBox>(dialog, "format")) {
        combo->setFocus();
        // Hexadecimal sits above ASCII in the list, so one step up or down is enough. Asking for
        // the form that is already chosen runs into the end of the list and changes nothing.
        QTest::keyClick(combo, hex ? Qt::Key_Up : Qt::Key_Down);
    }
}

// Typed key and re-entered key, then Apply; a refusal box is answered and
// the dialog closed with Close.
struct KeyCase {
    const char* name;
    // Also decides the display value expected back: 0 for hexadecimal, 1 for ASCII.
    bool hexForm;
    const char* key;
    const char* again;
    const char* result; // empty: refused
    // Message text only; the box title is put in front of it when compared.
    const char* refusal;
};

// Outcome of one dialog call. Key and display stay unset when the call gave no entry, and box
// stays empty when no message box appeared.
struct KeyRun {
    std::optional<std::string> key;
    std::optional<int> display;
    std::string box;
};

// Open makes the dialog call and may return any optional entry that has key and display members,
// which is how both key dialogs share this code. The optional extra step runs after both keys are
// typed and before Apply, so it can set further fields of the same dialog.
template <typename Dialog, typename Open>
KeyRun RunKeyCase(const KeyCase& c, Open open, const std::function<void(QWidget&)>& more = {})
{
    QWidget owner;
    tarkon::QtKeyDialogs dialogs(&owner);
    shellqt::BoxAnswer box(QMessageBox::Ok);
    // Must exist before open is called, since that call blocks until this handler has closed the
    // dialog.
    AnswerNext<Dialog> answer([&](Dialog& d) {
        ChooseForm(d, c.hexForm);
        Type(d, "key", c.key);
        Type(d, "keyAgain", c.again);
        if (more)
            more(d);
        Click(d, "apply");
        // An accepted key closes the dialog by itself. After a refusal it is still open, and
        // without this second click the call below would not return.
        if (d.isVisible())
            Click(d, "close");
    });
    KeyRun run;
    if (const auto entry = open(dialogs)) {
        run.key = entry->key;
        run.display = entry->display;
    }
    EXPECT_TRUE(answer.seen) << c.name;
    // If several boxes came up, the last one is kept.
    run.box = box.texts.empty() ? std::string() : box.texts.back();
    return run;
}

// The fatal assertion leaves only this function, so a failed case does not keep the caller's loop
// from running the remaining ones.
void ExpectCase(const KeyCase& c, const KeyRun& run)
{
    if (*c.result) {
        ASSERT_TRUE(run.key.has_value()) << c.name << ": " << run.box;
        EXPECT_EQ(*run.key, c.result) << c.name;
        EXPECT_EQ(run.display, c.hexForm ? 0 : 1) << c.name;
        EXPECT_EQ(run.box, "") << c.name;
    } else {
        EXPECT_FALSE(run.key.has_value()) << c.name;
        // Box texts are recorded as title, a bar, then the message. The space after \xAE also ends
        // the hex escape; a hex digit there would be read as part of it.
        EXPECT_EQ(run.box, std::string("BVK Tarkon\xAE System|") + c.refusal) << c.name;
    }
}

TEST(FlashProtectKeyDialog, TypedKeysAreCheckedAndHandedBackAsSixteenDigits)
{
    // ASCII keys are turned into bytes and padded with zeros in front: "abc" is 61 62 63, so ten
    // zero digits come before 616263. Hex keys must be full length, and their letter case is not
    // normalised: lower case comes back as lower case, and when the entries differ only in case
    // the result has the spelling of the re-entry.
    const KeyCase cases[] = {
        {"hex as typed", true, "0123456789abcdef", "0123456789abcdef", "0123456789abcdef", ""},
        {"hex differing in case", true, "0123456789abcdef", "0123456789ABCDEF", "0123456789ABCDEF", ""},
        {"ascii padded in front", false, "abc", "abc", "0000000000616263", ""},
        {"ascii full", false, "Tarkon!?", "Tarkon!?", "5461726B6F6E213F", ""},
        {"short hex refused", true, "41", "41", "", "The Flash Protection Key must have 16 hexadecimal digits."},
        {"ascii case matters", false, "abc", "ABC", "", "The two entered Flash Protection Key did not match."},
        {"mismatch", true, "0123456789abcdef", "0123456789abcde0", "",
         "The two entered Flash Protection Key did not match."},
        {"empty key", true, "", "0123456789abcdef", "", "Please Enter the Flash Protection Key"},
        {"empty re-entry", true, "0123456789abcdef", "", "", "Please Re-Enter the Flash Protection Key"},
    };
    for (const KeyCase& c : cases) {
        const KeyRun run = RunKeyCase<CFlashProtectKeyDlg>(
            c, [](tarkon::QtKeyDialogs& d) { return d.FlashProtectKey("U1 (TV1024)", "Security Program Flash Protect Key"); });
        ExpectCase(c, run);
    }
}

TEST(FlashProtectKeyDialog, OpensWithTheDefaultKeyAndKeepsBytesAcrossForms)
{
    QWidget owner;
    tarkon::QtKeyDialogs dialogs(&owner);
    std::string ascii, hex, asciiAgain;
    shellqt::BoxAnswer box(QMessageBox::Ok);
    // Switches from ASCII to hex and back without typing. Bytes that ASCII can show only as dots
    // must survive this; if the visible text were read back, each dot would become 2E.
    AnswerNext<CFlashProtectKeyDlg> answer([&](CFlashProtectKeyDlg& d) {
        ascii = Text(d, "key");
        ChooseForm(d, true);
        hex = Text(d, "keyAgain");
        ChooseForm(d, false);
        asciiAgain = Text(d, "key");
        Click(d, "apply");
    });
    const auto entry = dialogs.FlashProtectKey("U1", "Security Program Flash Protect Key");
    EXPECT_EQ(answer.title, "Entering Flash Protection Key (ASCII Format)");
    // A3 D0 91 7B E6 2C 58 F1: the ASCII form shows only the printable bytes.
    EXPECT_EQ(box.texts, std::vector<std::string>{});
    EXPECT_EQ(ascii, "...{.,X.");
    EXPECT_EQ(ascii.size(), 8u);
    EXPECT_EQ(hex, "A3D0917BE62C58F1");
    EXPECT_EQ(asciiAgain, ascii);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->key, "A3D0917BE62C58F1");
    // The form showing when Apply was clicked, here ASCII again.
    EXPECT_EQ(entry->display, 1);
}

TEST(FlashProtectKeyDialog, APresetKeyShowsInItsFormAndTypingForgetsTheHiddenBytes)
{
    QWidget owner;
    tarkon::QtKeyDialogs dialogs(&owner);
    std::string shown, shownAgain;
    bool masked = false;
    AnswerNext<CFlashProtectKeyDlg> answer([&](CFlashProtectKeyDlg& d) {
        shown = Text(d, "key");
        shownAgain = Text(d, "keyAgain");
        // The field has to start masked and become readable after the click on hideKey; the second
        // check is joined to this one, so the flag is true only if both held.
        masked = Child<QLineEdit>(d, "key")->echoMode() == QLineEdit::Password;
        Click(d, "hideKey");
        masked = masked && Child<QLineEdit>(d, "key")->echoMode() == QLineEdit::Normal;
        // Typed again in full, the key is what the ASCII form says.
        Type(d, "key", ".......A");
        Click(d, "apply");
    });
    const auto entry = dialogs.FlashProtectKey("U1", "x", {"0000000000000041", 1});
    // The preset is seven zero bytes and 41, so the ASCII form shows seven dots and an A.
    EXPECT_EQ(shown, ".......A");
    EXPECT_EQ(shownAgain, ".......A");
    EXPECT_TRUE(masked);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->key, "0000000000000041");
}

TEST(FlashProtectKeyDialog, TypingStopsAtACharacterTheFormDoesNotTake)
{
    QWidget owner;
    tarkon::QtKeyDialogs dialogs(&owner);
    std::string typed;
    AnswerNext<CFlashProtectKeyDlg> answer([&](CFlashProtectKeyDlg& d) {
        ChooseForm(d, true);
        // The keys arrive one at a time: 1 and 2 are taken, G is no hex digit and leaves the text
        // at "12".
        Type(d, "key", "12G");
        typed = Text(d, "key");
        Click(d, "close");
    });
    EXPECT_FALSE(dialogs.FlashProtectKey("U1", "x").has_value());
    EXPECT_EQ(typed, "12");
}

TEST(FlashProtectKeyDialog, CloseGivesNoKey)
{
    QWidget owner;
    tarkon::QtKeyDialogs dialogs(&owner);
    // Escape goes to the dialog itself and rejects it. Even a complete preset key must then not be
    // returned.
    AnswerNext<CFlashProtectKeyDlg> answer([](CFlashProtectKeyDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_FALSE(dialogs.FlashProtectKey("U1", "x", {"0123456789ABCDEF", 0}).has_value());
    EXPECT_TRUE(answer.seen);
    EXPECT_EQ(answer.title, "Entering Flash Protection Key (Hexadecimal Format)");
}

// Both key dialogs show their key and its re-entry in red on white, as
// they show them to the user.
TEST(KeyDialogs, KeyAndReEntryStandOutInRedOnWhite)
{
    QWidget owner;
    tarkon::QtKeyDialogs dialogs(&owner);
    const auto look = [](QDialog& d) {
        std::vector<std::string> seen;
        d.show();
        for (const char* name : {"key", "keyAgain"}) {
            auto* edit = d.findChild<widgets::CKeyEdit*>(QString::fromLatin1(name));
            EXPECT_NE(edit, nullptr) << name;
            if (!edit)
                continue;
            const QImage shown = edit->grab().toImage();
            // A single pixel at mid width, close to the top edge, stands for the background. The
            // text colour is taken from the palette below, because smoothed glyph edges would not
            // give a pure red.
            seen.push_back(QColor(shown.pixel(shown.width() / 2, 3)).name().toStdString());
            EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(255, 0, 0)) << name;
        }
        QTest::keyClick(&d, Qt::Key_Escape);
        return seen;
    };
    std::vector<std::string> flash, encryption;
    {
        // The inner scope ends this handler before the one for the other dialog type is set up.
        AnswerNext<CFlashProtectKeyDlg> answer([&](CFlashProtectKeyDlg& d) { flash = look(d); });
        dialogs.FlashProtectKey("U1", "Security Program Flash Protect Key");
    }
    {
        AnswerNext<CEncryptionKeyDlg> answer([&](CEncryptionKeyDlg& d) { encryption = look(d); });
        dialogs.EncryptionKey("U2", "Security Program Key Lock");
    }
    const std::vector<std::string> white = {"#ffffff", "#ffffff"};
    EXPECT_EQ(flash, white);
    EXPECT_EQ(encryption, white);
}

TEST(EncryptionKeyDialog, TypedKeysAndTheKeyLockConfirmation)
{
    const char* lockRefusal = "Are you sure want to program the Key Lock?\nPlease type \"yes\" to confirm.\nOtherwise "
                              "uncheck the Program Key Lock Option.";
    struct Case {
        KeyCase key;
        // The operation text decides whether the dialog offers the key lock at all.
        const char* operation;
        const char* confirm; // typed into the confirmation; null: key lock unchecked by the user
        // Compared only when a key came back.
        int lock;
    };
    // Encryption keys have 32 digits, so "abc" is padded with 26 zeros. " YES " is accepted, so
    // neither surrounding blanks nor letter case matter in the confirmation, while "no" is
    // refused.
    const Case cases[] = {
        {{"ascii three characters", false, "abc", "abc", "00000000000000000000000000616263", ""}, "Program", " YES ", 1},
        {{"hex full", true, "00112233445566778899aabbccddeeff", "00112233445566778899AABBCCDDEEFF",
          "00112233445566778899AABBCCDDEEFF", ""},
         "Program", nullptr, 0},
        {{"no yes typed", true, "00112233445566778899aabbccddeeff", "00112233445566778899aabbccddeeff", "",
          lockRefusal},
         "Program", "no", 1},
        {{"short hex refused", true, "001122", "001122", "", "The Encryption Key must have 32 hexadecimal digits."},
         "Program", "yes", 1},
        // Verifying needs no lock, and offers none.
        {{"verify", false, "k", "k", "0000000000000000000000000000006B", ""}, "Security Verify Encryption Key",
         "", 0},
    };
    for (const Case& c : cases) {
        // Neither 0 nor 1, so a lock value that was not filled in cannot pass for a real one.
        int lock = -1;
        bool lockEnabled = true;
        const KeyRun run = RunKeyCase<CEncryptionKeyDlg>(
            c.key,
            [&](tarkon::QtKeyDialogs& d) {
                auto e = d.EncryptionKey("U2 (TV2048)", c.operation);
                if (e) {
                    lock = e->lock;
                    EXPECT_EQ(e->version, 0);
                    EXPECT_EQ(e->keyFile, "");
                }
                return e;
            },
            [&](QWidget& d) {
                auto* box = Child<QCheckBox>(d, "keyLock");
                lockEnabled = box->isEnabled();
                // Null unticks the lock, and an empty string leaves the confirmation field alone.
                // The click is aimed near the left edge because a check box reacts only on its
                // indicator and label, and the middle of a wide one may lie beyond them.
                if (!c.confirm)
                    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
                else if (*c.confirm)
                    Type(d, "lockConfirm", c.confirm);
            });
        ExpectCase(c.key, run);
        if (run.key) {
            EXPECT_EQ(lock, c.lock) << c.key.name;
        }
        EXPECT_EQ(lockEnabled, std::string(c.operation) != "Security Verify Encryption Key") << c.key.name;
    }
}

TEST(EncryptionKeyDialog, APresetConfirmationNeedsNoTyping)
{
    QWidget owner;
    tarkon::QtKeyDialogs dialogs(&owner);
    std::string confirm;
    AnswerNext<CEncryptionKeyDlg> answer([&](CEncryptionKeyDlg& d) {
        confirm = Text(d, "lockConfirm");
        Click(d, "apply");
    });
    // Everything the dialog asks for is preset, the "yes" included, so Apply alone has to succeed.
    engine::EncryptionKeyPreset preset;
    preset.key = "7E19C0A4B3F25D68E9A1074BC6D382F5";
    preset.display = 0;
    preset.lock = true;
    preset.lockConfirmation = "yes";
    const auto entry = dialogs.EncryptionKey("U2", "Security Program Key Lock", preset);
    EXPECT_EQ(answer.title, "Entering Encryption Key (Hexadecimal Format)");
    EXPECT_EQ(confirm, "yes");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->key, preset.key);
    EXPECT_EQ(entry->lock, 1);
    EXPECT_EQ(entry->display, 0);
}

TEST(EncryptionKeyDialog, ADunorDeviceAlwaysProgramsTheKeyLock)
{
    tarkon::ShellContext context;
    context.g_pDeviceList = std::make_unique<DeviceList>();
    FamilyList* family = context.g_pDeviceList->NewFamily();
    family->SetName("BrenvokDunor2");
    // Both devices go into the same family list and differ in code name and in the family set on
    // the device itself. The name of the list therefore cannot explain why they are treated
    // differently.
    for (const char* name : {"DN2-40", "TV1024"}) {
        DeviceInfo* device = family->NewDevice();
        device->SetCodeName(name);
        device->SetFamily(name[0] == 'D' ? "BrenvokDunor2" : "Tavrin");
    }
    QWidget owner;
    // The dialogs receive a pointer to the context, which is declared earlier and so outlives
    // them.
    std::unique_ptr<engine::KeyDialogs> dialogs = tarkon::MakeWindowKeyDialogs(&owner, &context);
    // The lock starts ticked for both devices. For DN2-40 it is also greyed out with "yes" filled
    // in, so Apply succeeds. For TV1024 the confirmation is empty, so Apply brings up a box and
    // the handler has to close the dialog.
    for (const bool dunor : {true, false}) {
        bool checked = false, enabled = true;
        std::string confirm;
        shellqt::BoxAnswer box(QMessageBox::Ok);
        AnswerNext<CEncryptionKeyDlg> answer([&](CEncryptionKeyDlg& d) {
            auto* lock = Child<QCheckBox>(d, "keyLock");
            checked = lock->isChecked();
            enabled = lock->isEnabled();
            confirm = Text(d, "lockConfirm");
            Type(d, "key", "abc");
            Type(d, "keyAgain", "abc");
            Click(d, "apply");
            if (d.isVisible())
                Click(d, "close");
        });
        const auto entry = dialogs->EncryptionKey(dunor ? "DN2-40" : "TV1024", "Security Program Key Lock");
        EXPECT_TRUE(checked);
        EXPECT_EQ(enabled, !dunor);
        EXPECT_EQ(confirm, dunor ? "yes" : "");
        // Elsewhere the lock still waits for the typed "yes".
        EXPECT_EQ(entry.has_value(), dunor);
        EXPECT_EQ(box.texts.empty(), dunor);
        if (entry) {
            EXPECT_EQ(entry->lock, 1);
        }
    }
}

TEST(EraseFeatureRowDialog, TheLastChoiceCountsAndJuvo2CannotChooseTheEncryptionKey)
{
    struct Case {
        const char* name;
        const char* family;
        // Object names of the radio buttons, clicked in this order.
        std::vector<const char*> clicks;
        bool ok;
        // No value means the dialog was cancelled, which differs from confirming with no lock
        // chosen.
        std::optional<int> choice;
        bool encryptionEnabled;
    };
    // Without a click, OK returns the no-lock choice. For Tavrin2 the encryption key button is
    // disabled, so the click on it has no effect and that same default comes back. Cancel drops a
    // choice already clicked.
    const Case cases[] = {
        {"ok without a click", "Dunor2", {}, true, engine::kNoFeatureRowLock, true},
        {"last click counts", "Dunor2", {"lockedByEncryptionKey", "lockedByProtectKey"}, true,
         engine::kLockedByProtectKey, true},
        {"encryption key", "Dunor2", {"lockedByEncryptionKey"}, true, engine::kLockedByEncryptionKey, true},
        {"juvo2 keeps its default", "Tavrin2", {"lockedByEncryptionKey"}, true, engine::kNoFeatureRowLock, false},
        {"cancel", "Dunor2", {"lockedByProtectKey"}, false, std::nullopt, true},
    };
    for (const Case& c : cases) {
        QWidget owner;
        tarkon::QtKeyDialogs dialogs(&owner);
        bool enabled = false;
        AnswerNext<CEraseFeatureRowDlg> answer([&](CEraseFeatureRowDlg& d) {
            enabled = Child<QRadioButton>(d, "lockedByEncryptionKey")->isEnabled();
            for (const char* name : c.clicks)
                Click(d, name);
            Click(d, c.ok ? "ok" : "cancel");
        });
        EXPECT_EQ(dialogs.EraseFeatureRowOptions(c.family), c.choice) << c.name;
        EXPECT_EQ(enabled, c.encryptionEnabled) << c.name;
        EXPECT_EQ(answer.title, "Erase Feature Row Options") << c.name;
    }
}

TEST(WindowDialogs, AWorkersRequestIsAnsweredOnTheGuiThreadWhileTheWorkerWaits)
{
    QWidget owner;
    std::unique_ptr<engine::KeyDialogs> keys = tarkon::MakeWindowKeyDialogs(&owner);
    const std::thread::id gui = std::this_thread::get_id();
    std::thread::id shownOn;
    AnswerNext<CFlashProtectKeyDlg> key([&](CFlashProtectKeyDlg& d) {
        shownOn = std::this_thread::get_id();
        ChooseForm(d, true);
        Type(d, "key", "0011223344556677");
        Type(d, "keyAgain", "0011223344556677");
        Click(d, "apply");
    });
    std::optional<engine::ProtectKeyEntry> entry;
    // Tells the waiting thread that the entry has been written. The entry itself is a plain
    // variable and is read only after the join.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        entry = keys->FlashProtectKey("U1", "Security Program Flash Protect Key");
        done = true;
    });
    // The waiting has to keep this thread's events running, because the dialog is shown here.
    // Going straight to the join would deadlock: the worker waits for an answer that only this
    // thread can produce.
    const bool finished = shellqt::WaitFor([&] { return done.load(); });
    worker.join();
    // Checked after the join, since a fatal assertion returns at once and destroying a thread that
    // is still joinable terminates the program.
    ASSERT_TRUE(finished);
    EXPECT_EQ(shownOn, gui);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->key, "0011223344556677");
}

} // namespace
