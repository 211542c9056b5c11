// Kestrad's key dialogs: Tarkon's, opened over Kestrad's window with the
// program's caption on their boxes and the window's icon, and the
// initialisation of each as the device setup panel asks for it.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "programs/kestrad/windows/QtKestradUi.h"
#include "programs/kestrad/windows/tests/KestradTestShell.h"
#include "programs/tarkon/shell/windows/QtKeyDialogs.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "widgets/Controls.h"
#include "widgets/QtText.h"
#include "widgets/tests/DesktopStandIn.h"

namespace {

using shellqt::AnswerNext;

// The window the dialogs open over, with an icon they could take.
struct Owner : kestradtest::Shell {
    // The icon is set once the members stand, and before any test opens a dialog. It is a real
    // picture because a null icon could not show whether a dialog took its parent's icon.
    Owner()
    {
        QPixmap picture(16, 16);
        picture.fill(Qt::blue);
        window.setWindowIcon(QIcon(picture));
    }
    QWidget window;
    // Declared after the window whose address it takes, so it is built after it and destroyed
    // before it.
    kestrad::QtKestradUi ui{shell.context, &window};
};

// Looks a control up by its object name. A missing one is recorded as a non-fatal failure and null
// is returned, so the test runs on. Text and Click therefore check the pointer.
template <typename W>
W* Child(QWidget& dialog, const char* name)
{
    W* w = dialog.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

std::string Text(QWidget& dialog, const char* name)
{
    auto* e = Child<QLineEdit>(dialog, name);
    return e ? widgets::FromQt(e->text()) : std::string();
}

// Searches for the common button base, so the same call serves push buttons, check boxes and radio
// buttons.
void Click(QWidget& dialog, const char* name)
{
    if (auto* b = Child<QAbstractButton>(dialog, name))
        QTest::mouseClick(b, Qt::LeftButton);
}

// What a key dialog showed when it opened.
struct Opened {
    // The encryption key cases fill this struct by position, from title to confirm. A field added
    // or moved here shifts the meaning of their values, and neighbouring fields of one type would
    // swap without a compile error.
    std::string title;
    std::string key, keyAgain;
    int limit = 0;
    std::string format;
    bool ownersIcon = false;
    // The lock fields and confirm keep these defaults when the dialog has no "keyLock" box.
    bool lockChecked = false, lockEnabled = false, confirmEnabled = false;
    std::string confirm;
};

// The icon of the window it was opened over, none of its own.
bool OwnersIcon(const QWidget& d)
{
    // A widget with no icon of its own reports its parent's, which then has the same cache key.
    // The null check comes first because two null icons have equal keys too and would pass as a
    // match.
    const QIcon icon = d.windowIcon();
    return !icon.isNull() && d.parentWidget() && icon.cacheKey() == d.parentWidget()->windowIcon().cacheKey();
}

// Takes the snapshot that the tests compare after the dialog has gone. The handlers call it before
// they touch any control, so it holds the state at opening and not the effect of a click.
template <typename D>
Opened Look(D& d)
{
    Opened o;
    o.title = widgets::FromQt(d.windowTitle());
    o.key = Text(d, "key");
    o.keyAgain = Text(d, "keyAgain");
    o.limit = Child<QLineEdit>(d, "key")->maxLength();
    o.format = widgets::FromQt(Child<QComboBox>(d, "format")->currentText());
    o.ownersIcon = OwnersIcon(d);
    // Searched for directly and not through Child, since a dialog without a key lock is no
    // failure.
    if (auto* lock = d.template findChild<QCheckBox*>(QStringLiteral("keyLock"))) {
        o.lockChecked = lock->isChecked();
        o.lockEnabled = lock->isEnabled();
        o.confirmEnabled = Child<QLineEdit>(d, "lockConfirm")->isEnabled();
        o.confirm = Text(d, "lockConfirm");
    }
    return o;
}

TEST(KestradKeyDialogs, TheyShowTheWindowsIconAndTheirBoxesCarryKestradsCaption)
{
    Owner o;
    Opened seen;
    std::vector<std::string> boxes;
    // Set up before the dialog is asked for, because the handler does its work while the dialog is
    // open.
    AnswerNext<CFlashProtectKeyDlg> answer([&](CFlashProtectKeyDlg& d) {
        seen = Look(d);
        // The box answer must be waiting before Apply is clicked. With the second key emptied,
        // Apply is refused with a message and the dialog stays open, so Close has to end it.
        shellqt::BoxAnswer ok(QMessageBox::Ok);
        Child<QLineEdit>(d, "keyAgain")->clear();
        Click(d, "apply");
        // Copied out here because the box answer ends with this handler, while the texts are
        // checked after it.
        boxes = ok.texts;
        Click(d, "close");
    });
    // Asked from the run's worker, shown on the GUI thread.
    std::optional<engine::ProtectKeyEntry> entry;
    // Set by the worker after it has stored the entry. The GUI thread waits on this flag and not
    // on join, which would block the very thread the dialog must open on. The entry is read only
    // after the join.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        entry = o.ui.KeyDialogs().FlashProtectKey("dn256", "Security Program Flash Protect Key");
        done = true;
    });
    ASSERT_TRUE(shellqt::WaitFor([&] { return done.load(); }));
    worker.join();
    ASSERT_TRUE(answer.seen);
    EXPECT_FALSE(entry);
    EXPECT_TRUE(seen.ownersIcon);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Kestrad Programmer|Please Re-Enter the Flash Protection Key");
    // The dialog's own preset: the default key, shown as its eight characters.
    EXPECT_EQ(seen.title, "Entering Flash Protection Key (ASCII Format)");
    EXPECT_EQ(seen.format, "ASCII");
    // Only the length of the default key is checked, not its characters.
    EXPECT_EQ(seen.key.size(), 8u);
    EXPECT_EQ(seen.limit, 8);
}

TEST(KestradKeyDialogs, AStoredProtectionKeyIsShownInItsFormat)
{
    Owner o;
    struct Case {
        const char* name;
        // 0 selects hexadecimal and 1 ASCII. The field's limit follows: the eight bytes of a key
        // take 16 digits or 8 characters.
        std::optional<int> display;
        std::string key, keyAgain;
        int limit;
        const char* format;
    };
    // 0x41 0x00 ... : the ASCII form shows the zero bytes as ".".
    const Case cases[] = {
        {"hexadecimal", 0, "4142434445464748", "4142434445464748", 16, "Hexadecimal"},
        {"ascii", 1, "ABCDEFGH", "ABCDEFGH", 8, "ASCII"},
        {"ascii of unprintable bytes", 1, "A.....B.", "A.....B.", 8, "ASCII"},
    };
    // Matched to the cases by index, so both arrays must keep the same order. The third key is the
    // bytes 41 00 00 00 00 00 42 00, shown as "A", five dots, "B" and a dot.
    const std::string stored[] = {"4142434445464748", "4142434445464748", "4100000000004200"};
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        Opened seen;
        std::optional<engine::ProtectKeyEntry> entry;
        AnswerNext<CFlashProtectKeyDlg> answer([&](CFlashProtectKeyDlg& d) {
            seen = Look(d);
            Click(d, "apply");
        });
        entry = o.ui.KeyDialogs().FlashProtectKey("dn256", "Security Program Flash Protect Key",
                                                  engine::ProtectKeyPreset{stored[i], c.display});
        EXPECT_EQ(seen.key, c.key) << c.name;
        EXPECT_EQ(seen.keyAgain, c.keyAgain) << c.name;
        EXPECT_EQ(seen.limit, c.limit) << c.name;
        EXPECT_EQ(seen.format, c.format) << c.name;
        // Untouched, the key comes back whole, the unprintable bytes too.
        ASSERT_TRUE(entry) << c.name;
        // The shown text alone could not give this result: read back as typed, each "." would
        // become 2E, and the third key would return as 412E2E2E2E2E422E.
        EXPECT_EQ(entry->key, stored[i]) << c.name;
        EXPECT_EQ(entry->display, *c.display) << c.name;
    }
}

TEST(KestradKeyDialogs, TheEncryptionKeyOpensInItsFormatWithTheKeyLockOfItsDevice)
{
    Owner o;
    // Sixteen bytes whose digits run on decimally: after 49 ("I") comes 50, which is "P" and not
    // "J". Hence the ASCII form ABCDEFGHIPQRSTUV.
    const std::string hex = "41424344454647484950515253545556";
    struct Case {
        const char* name;
        const char* device;
        const char* operation;
        engine::EncryptionKeyPreset preset;
        Opened expected;
    };
    auto preset = [](std::string key, int display, bool lock, std::string confirmation = {}) {
        engine::EncryptionKeyPreset p;
        p.key = std::move(key);
        p.display = display;
        p.lock = lock;
        p.lockConfirmation = std::move(confirmation);
        return p;
    };
    // On sf256 the lock follows the preset and can be changed, and the confirmation field is
    // enabled only while the lock is checked. On dn256 the operation decides: programming turns a
    // preset of false into a checked, fixed lock confirmed with "yes", while verifying drops both
    // a preset lock and its "yes".
    const Case cases[] = {
        {"32 digits held in ASCII", "sf256", "Security Program Encryption Key", preset(hex, 1, false),
         {"Entering Encryption Key (ASCII Format)", "ABCDEFGHIPQRSTUV", "ABCDEFGHIPQRSTUV", 16, "ASCII", true,
          false, true, false, ""}},
        {"held in hexadecimal", "sf256", "Security Program Encryption Key", preset(hex, 0, true, "yes"),
         {"Entering Encryption Key (Hexadecimal Format)", hex, hex, 32, "Hexadecimal", true, true, true, true,
          "yes"}},
        {"no key, hexadecimal", "sf256", "Security Program Encryption Key", preset("", 0, true),
         {"Entering Encryption Key (Hexadecimal Format)", "", "", 32, "Hexadecimal", true, true, true, true, ""}},
        {"no key, ASCII", "sf256", "Security Program Encryption Key", preset("", 1, false),
         {"Entering Encryption Key (ASCII Format)", "", "", 16, "ASCII", true, false, true, false, ""}},
        {"a Dunor device always locks", "dn256", "Security Program Encryption Key", preset("", 1, false),
         {"Entering Encryption Key (ASCII Format)", "", "", 16, "ASCII", true, true, false, false, "yes"}},
        {"verifying never locks", "dn256", "Security Verify Encryption Key", preset("", 1, true, "yes"),
         {"Entering Encryption Key (ASCII Format)", "", "", 16, "ASCII", true, false, false, false, ""}},
    };
    for (const Case& c : cases) {
        Opened seen;
        AnswerNext<CEncryptionKeyDlg> answer([&](CEncryptionKeyDlg& d) {
            seen = Look(d);
            Click(d, "close");
        });
        // Closing the dialog yields no entry, even where the preset already held a complete key.
        EXPECT_FALSE(o.ui.KeyDialogs().EncryptionKey(c.device, c.operation, c.preset)) << c.name;
        ASSERT_TRUE(answer.seen) << c.name;
        const Opened& e = c.expected;
        EXPECT_EQ(seen.title, e.title) << c.name;
        EXPECT_EQ(seen.key, e.key) << c.name;
        EXPECT_EQ(seen.keyAgain, e.keyAgain) << c.name;
        EXPECT_EQ(seen.limit, e.limit) << c.name;
        EXPECT_EQ(seen.format, e.format) << c.name;
        EXPECT_TRUE(seen.ownersIcon) << c.name;
        EXPECT_EQ(seen.lockChecked, e.lockChecked) << c.name;
        EXPECT_EQ(seen.lockEnabled, e.lockEnabled) << c.name;
        EXPECT_EQ(seen.confirmEnabled, e.confirmEnabled) << c.name;
        EXPECT_EQ(seen.confirm, e.confirm) << c.name;
    }
}

TEST(KestradKeyDialogs, TheDunorKeyLockNeedsNoTypingAndTheKeyComesBackAsHexadecimal)
{
    Owner o;
    AnswerNext<CEncryptionKeyDlg> answer([](CEncryptionKeyDlg& d) {
        QTest::keyClicks(Child<QLineEdit>(d, "key"), QStringLiteral("abc"));
        QTest::keyClicks(Child<QLineEdit>(d, "keyAgain"), QStringLiteral("abc"));
        Click(d, "apply");
        // An accepted key has already closed the dialog. If Apply was refused, this closes it, so
        // the call returns without an entry and the next assertion reports it.
        if (d.isVisible())
            Click(d, "close");
    });
    const auto entry = o.ui.KeyDialogs().EncryptionKey("dn256", "Security Program Encryption Key");
    ASSERT_TRUE(entry);
    // Three characters fill only the last three of sixteen bytes: "abc" is 61 62 63, with 13 zero
    // bytes, or 26 digits, in front.
    EXPECT_EQ(entry->key, std::string(26, '0') + "616263");
    EXPECT_EQ(entry->display, 1);
    // The lock is set although the handler never touched the lock box or its confirmation.
    EXPECT_EQ(entry->lock, 1);
}

// The key is hidden at first, and the guide that the link opens is the one
// of the device's family.
TEST(KestradKeyDialogs, TheEncryptionKeyStartsHiddenAndItsGuideIsTheFamilys)
{
    Owner o;
    struct Case {
        const char* device;
        const char* guide;
    };
    const Case cases[] = {
        {"dn256", "/documents/application notes/BrenvokDunor2_Advanced_Security.pdf"},
        {"sf256", "/documents/application notes/BrenvokRovip2S_Encryption.pdf"},
    };
    for (const Case& c : cases) {
        widgetstest::DesktopStandIn viewer;
        // Both start at the opposite of what is expected, so a handler that did not run cannot
        // pass for a hidden key.
        bool hidden = false;
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        std::string linkText;
        AnswerNext<CEncryptionKeyDlg> answer([&](CEncryptionKeyDlg& d) {
            hidden = Child<QCheckBox>(d, "hideKey")->isChecked();
            echo = Child<QLineEdit>(d, "key")->echoMode();
            auto* link = Child<widgets::CHyperLink>(d, "guide");
            linkText = link->Text();
            // The link is worked by the keyboard: Space on it opens the guide.
            QTest::keyClick(link, Qt::Key_Space);
            Click(d, "close");
        });
        o.ui.KeyDialogs().EncryptionKey(c.device, "Security Program Encryption Key");
        ASSERT_TRUE(answer.seen) << c.device;
        EXPECT_TRUE(hidden) << c.device;
        EXPECT_EQ(echo, QLineEdit::Password) << c.device;
        EXPECT_EQ(linkText, "Advanced Security Configuration Usage Guide.");
        EXPECT_EQ(viewer.Paths(), std::vector<std::string>{o.shell.context.g_strStartDir + c.guide}) << c.device;
    }
}

TEST(KestradKeyDialogs, TheFeatureRowChoiceStartsUnlockedAndJuvo2HasNoEncryptionKey)
{
    Owner o;
    for (const char* family : {"BrenvokJuvo2_ENG", "BrenvokDunor2", ""}) {
        // For BrenvokJuvo2_ENG the expected value of encryption equals its default. That the
        // handler ran is shown by the other two, which must turn true.
        bool encryption = false, checked = false, ownersIcon = false;
        AnswerNext<CEraseFeatureRowDlg> answer([&](CEraseFeatureRowDlg& d) {
            encryption = Child<QRadioButton>(d, "lockedByEncryptionKey")->isEnabled();
            checked = Child<QRadioButton>(d, "noFeatureRowLock")->isChecked();
            ownersIcon = OwnersIcon(d);
            Click(d, "ok");
        });
        // This call runs the dialog and its handler, so it has to come before the checks of the
        // captured values. OK is clicked with the choice untouched, which returns the preselected
        // option.
        EXPECT_EQ(o.ui.KeyDialogs().EraseFeatureRowOptions(family), engine::kNoFeatureRowLock) << family;
        // Only the Juvo2 family disables the encryption key choice; an empty family name leaves it
        // enabled.
        EXPECT_EQ(encryption, std::string(family) != "BrenvokJuvo2_ENG") << family;
        EXPECT_TRUE(checked) << family;
        EXPECT_TRUE(ownersIcon) << family;
    }
}

TEST(KestradKeyDialogs, TheKeyFilePasswordIsAskedOnceToLoadAndTwiceToSave)
{
    Owner o;
    for (bool single : {true, false}) {
        // Built and shown directly, not through KeyDialogs, so the test goes on while the dialog
        // is open and needs no prepared answer for it.
        CKeyFilePasswordDlg dialog("QUOLDRAXPYN", single, &o.window, kestrad::QtKestradUi::KeyLook());
        dialog.show();
        int shown = 0;
        // The search returns hidden fields as well, so visibility decides what counts as asked
        // for.
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
            shown += edit->isVisible() ? 1 : 0;
        EXPECT_EQ(shown, single ? 1 : 2);
        EXPECT_TRUE(OwnersIcon(dialog));
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
            if (edit->isVisible()) {
                EXPECT_EQ(edit->maxLength(), 16);
            }
        }
        // An empty password is refused in Kestrad's box.
        shellqt::BoxAnswer ok(QMessageBox::Ok);
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
            edit->clear();
        QTest::mouseClick(Child<QPushButton>(dialog, "ok"), Qt::LeftButton);
        ASSERT_TRUE(shellqt::WaitFor([&] { return !ok.texts.empty(); }));
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix: the caption must be Kestrad's, whatever message follows it.
        EXPECT_EQ(ok.texts[0].rfind("Kestrad Programmer|", 0), 0u) << ok.texts[0];
        EXPECT_TRUE(dialog.isVisible());
    }
}

} // namespace
