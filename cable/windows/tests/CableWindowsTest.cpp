// The cable dialogs as a user drives them: keys and clicks on their
// controls, OK and Auto Detect on their worker, the list of several finds
// asked from the worker and answered on the GUI thread, Loop stopped by Esc
// and by Close.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include "cable/Engine.h"
#include "cable/RecordingCableHost.h"
#include "cable/StopAwareWaits.h"
#include "cable/tests/CableFixture.h"
#include "cable/windows/CableSetupDialog.h"
#include "cable/windows/CableWaitBox.h"
#include "cable/windows/SerialPortsDialog.h"
#include "cable/windows/SignalTestDialog.h"
#include "platform/system/CableLock.h"
#include "platform/system/tests/ScopedEnv.h"
#include "widgets/BitGridCtrl.h"
#include "widgets/Controls.h"
#include "widgets/DialogParts.h"

namespace {

template <typename T>
T* Find(QWidget* parent, const char* name)
{
    T* w = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

bool WaitFor(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class CableWindows : public cabletest::CableTest {
protected:
    void SetUp() override
    {
        CableTest::SetUp();
        host.logFile = LogPath("tarkon.log");
    }
    cablelink::RecordingCableHost host;
};

TEST_F(CableWindows, TypingSimAndTrstLowStoresTheKeysAtOk)
{
    CCableSetupDlg dialog(host);
    QTimer::singleShot(0, [&] {
        auto* cable = Find<QComboBox>(&dialog, "cableType");
        cable->lineEdit()->selectAll();
        QTest::keyClicks(cable->lineEdit(), QStringLiteral("SIM"));
        QTest::mouseClick(Find<QCheckBox>(&dialog, "trst"), Qt::LeftButton);
        EXPECT_TRUE(Find<QRadioButton>(&dialog, "trstHigh")->isChecked()) << "a new TRST starts high";
        EXPECT_FALSE(Find<QCheckBox>(&dialog, "done")->isEnabled());
        QTest::mouseClick(Find<QRadioButton>(&dialog, "trstLow"), Qt::LeftButton);
        EXPECT_FALSE(Find<QRadioButton>(&dialog, "trstHigh")->isChecked());
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(host.settings["Cable"], "SIM");
    EXPECT_EQ(host.settings["TRST Connected"], "TRUE");
    EXPECT_EQ(host.settings["Active State"], "LOW");
    EXPECT_EQ(dialog.Model().m_strCable, "SIM");
}

TEST_F(CableWindows, TheUsbHelpLinkSaysWhenItsGuideIsNotInstalled)
{
    host.programDirectory = LogPath("program");
    CCableSetupDlg dialog(host);
    dialog.show();
    auto* link = dialog.findChild<widgets::CHyperLink*>(QStringLiteral("usbHelp"));
    ASSERT_TRUE(link);
    QTest::mouseMove(link, link->TextRect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->IsHovered(); }, 2000));
    QTest::mouseClick(link, Qt::LeftButton, {}, link->TextRect().center());
    EXPECT_EQ(host.boxes, std::vector<std::string>{"The guide " + host.programDirectory +
                                                   "/documents/application notes/Troubleshooting USB Driver "
                                                   "Installation.pdf cannot be found.\r\n"});
}

// The steppers' form: no custom port or Debug Mode, PROG shuts qorEN, a
// program's own box told at its click and again at OK.
TEST_F(CableWindows, TheSteppersFormStoresTheKeyBoxAndTellsItsOwnBox)
{
    CCableSetupDlg dialog(host, cablelink::StepperCableVariant());
    std::vector<bool> told;
    dialog.AddOption(QStringLiteral("Using &Slave SPI Interface Connection"), "slaveSpi",
                     [&](bool on) { told.push_back(on); });
    QTimer::singleShot(0, [&] {
        EXPECT_FALSE(Find<QRadioButton>(&dialog, "customPort")->isVisible());
        EXPECT_FALSE(Find<QPushButton>(&dialog, "debugMode")->isVisible());
        EXPECT_EQ(Find<QPushButton>(&dialog, "autoDetect")->text(), QStringLiteral("&Auto-Detect"));
        auto* cable = Find<QComboBox>(&dialog, "cableType");
        cable->lineEdit()->selectAll();
        QTest::keyClicks(cable->lineEdit(), QStringLiteral("SIM"));
        QTest::mouseClick(Find<QCheckBox>(&dialog, "prog"), Qt::LeftButton);
        EXPECT_TRUE(Find<QCheckBox>(&dialog, "prog")->isChecked());
        EXPECT_FALSE(Find<QCheckBox>(&dialog, "qoren")->isEnabled());
        // On the box itself: a check box that fills its row takes no click
        // right of its text.
        for (const char* box : {"keyPort", "slaveSpi"}) {
            auto* w = Find<QCheckBox>(&dialog, box);
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
        }
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(told, (std::vector<bool>{true, true}));
    const std::map<std::string, std::string> expected = {
        {"Port", "0x0378"},          {"Cable", "SIM"},           {"KeyPort", "TRUE"},
        {"TRST Connected", "FALSE"}, {"QOREN Connected", "FALSE"}, {"PROG Connected", "TRUE"},
        {"DONE Connected", "FALSE"}};
    EXPECT_EQ(host.settings, expected);
}

// The steppers' port box completes what is typed to the first port it
// begins and refuses a key that begins none; Backspace edits freely.
TEST_F(CableWindows, TheSteppersPortBoxCompletesTypedAddresses)
{
    CCableSetupDlg dialog(host, cablelink::StepperCableVariant());
    QTimer::singleShot(0, [&] {
        auto* cable = Find<QComboBox>(&dialog, "cableType");
        cable->lineEdit()->selectAll();
        QTest::keyClicks(cable->lineEdit(), QStringLiteral("SIM"));
        // The keys go to the box, where the focus stays, as a user's do.
        auto* box = Find<QComboBox>(&dialog, "port");
        QLineEdit* port = box->lineEdit();
        box->setFocus();
        port->selectAll();
        QTest::keyClicks(box, QStringLiteral("0x02"));
        EXPECT_EQ(port->text(), QStringLiteral("0x0278"));
        EXPECT_EQ(port->selectedText(), QStringLiteral("78"));
        QTest::keyClick(box, Qt::Key_9);
        EXPECT_EQ(port->text(), QStringLiteral("0x0278")) << "no port begins 0x029";
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(port->text(), QStringLiteral("0x027"));
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_3); // "0x03" completed, the rest selected
        EXPECT_EQ(port->text(), QStringLiteral("0x03BC"));
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(host.settings["Port"], "0x03BC") << "the completed text";
}

// The cable box completes as the port box does, in the main program's form
// and in the steppers': "P" becomes PELMOR with the completed tail
// selected, a key that begins no type is refused (after the whole name as
// well), and the type completed is the one stored.
TEST_F(CableWindows, TheCableTypeBoxCompletesTypedTypes)
{
    for (const bool stepper : {false, true}) {
        SCOPED_TRACE(stepper ? "steppers" : "main program");
        host.settings.clear();
        CCableSetupDlg dialog(host, stepper ? cablelink::StepperCableVariant() : cablelink::CableSetupVariant{});
        QTimer::singleShot(0, [&] {
            auto* box = Find<QComboBox>(&dialog, "cableType");
            QLineEdit* cable = box->lineEdit();
            box->setFocus();
            cable->selectAll();
            QTest::keyClick(box, Qt::Key_P);
            EXPECT_EQ(cable->text().toStdString(), "PELMOR");
            EXPECT_EQ(cable->selectedText().toStdString(), "ELMOR");
            EXPECT_EQ(box->currentText().toStdString(), "PELMOR");
            QTest::keyClick(box, Qt::Key_Q);
            EXPECT_EQ(cable->text().toStdString(), "PELMOR") << "no type begins PQ";
            QTest::keyClick(box, Qt::Key_End);
            QTest::keyClick(box, Qt::Key_N, Qt::ShiftModifier);
            EXPECT_EQ(cable->text().toStdString(), "PELMOR") << "no type begins PELMORN";
            cable->selectAll();
            QTest::keyClicks(box, QStringLiteral("si"));
            EXPECT_EQ(cable->text().toStdString(), "SIM") << "completion takes no notice of case";
            QTest::keyClick(&dialog, Qt::Key_Return);
        });
        ASSERT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(host.settings["Cable"], "SIM");
    }
}

// The CPU cable and the serial cable, which the list does not offer, are
// taken typed in the main program's box, whole or completed from their
// first letters in any case, and OK stores the serial cable so; the
// steppers' box, whose dialog has neither cable, refuses their keys.
TEST_F(CableWindows, TheCpuAndSerialTypesTheListDoesNotOfferAreTakenTyped)
{
    struct Case {
        const char* name;
        bool stepper;
        const char* typed;
        const char* shown; // null: the text before the keys
        bool ok;           // Enter, else Esc
    };
    const Case cases[] = {
        {"serial cable typed whole", false, "NARV Serial", "NARV Serial", true},
        {"serial cable from its first letter", false, "n", "NARV Serial", true},
        {"CPU cable typed whole", false, "CPU Parallel", "CPU Parallel", false},
        {"CPU cable from its first letters", false, "cp", "CPU Parallel", false},
        {"the steppers refuse the serial cable", true, "N", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.settings.clear();
        CCableSetupDlg dialog(host, c.stepper ? cablelink::StepperCableVariant() : cablelink::CableSetupVariant{});
        QTimer::singleShot(0, [&] {
            auto* box = Find<QComboBox>(&dialog, "cableType");
            QLineEdit* cable = box->lineEdit();
            const QString before = cable->text();
            box->setFocus();
            cable->selectAll();
            QTest::keyClicks(box, QString::fromLatin1(c.typed));
            EXPECT_EQ(cable->text(), c.shown ? QString::fromLatin1(c.shown) : before);
            QTest::keyClick(&dialog, c.ok ? Qt::Key_Return : Qt::Key_Escape);
        });
        const int ended = dialog.exec();
        EXPECT_EQ(ended, c.ok ? QDialog::Accepted : QDialog::Rejected);
        if (c.ok)
            EXPECT_EQ(host.settings["Cable"], c.shown);
    }
}

// A type typed into the box counts once Tab leaves it, as the same type
// picked from the list does: from PELMOR, BRENVOK enables Auto Detect and
// gives the parallel ports; leaving the box again changes nothing more.
TEST_F(CableWindows, ATypeTypedAndLeftByTabIsTakenAsOnePicked)
{
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "typed" : "picked");
        host.settings.clear();
        host.settings["Cable"] = "PELMOR";
        CCableSetupDlg dialog(host);
        QTimer::singleShot(0, [&] {
            auto* box = Find<QComboBox>(&dialog, "cableType");
            auto* detect = Find<QPushButton>(&dialog, "autoDetect");
            EXPECT_FALSE(detect->isEnabled());
            dialog.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            box->setFocus();
            if (typed) {
                box->lineEdit()->selectAll();
                QTest::keyClicks(box, QStringLiteral("brenvok"));
                EXPECT_EQ(box->currentText().toStdString(), "BRENVOK");
                QTest::keyClick(box, Qt::Key_Tab);
                EXPECT_FALSE(box->hasFocus());
            } else {
                box->showPopup();
                QAbstractItemView* list = box->view();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualRect(box->model()->index(0, 0)).center());
            }
            EXPECT_TRUE(detect->isEnabled());
            EXPECT_EQ(Find<QComboBox>(&dialog, "port")->currentText().toStdString(), "0x0378");
            EXPECT_TRUE(Find<QRadioButton>(&dialog, "customPort")->isEnabled());
            // Leaving the box once more with its type as chosen changes nothing.
            QTest::mouseClick(Find<QCheckBox>(&dialog, "trst"), Qt::LeftButton);
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Tab);
            EXPECT_TRUE(Find<QCheckBox>(&dialog, "trst")->isChecked());
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    }
}

TEST_F(CableWindows, TheCustomAddressRefusesWhatIsNoHexadecimalDigit)
{
    CCableSetupDlg dialog(host);
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(Find<QRadioButton>(&dialog, "customPort"), Qt::LeftButton);
        auto* address = Find<QLineEdit>(&dialog, "customAddress");
        EXPECT_TRUE(address->isEnabled());
        EXPECT_FALSE(Find<QComboBox>(&dialog, "port")->isEnabled());
        EXPECT_FALSE(Find<QPushButton>(&dialog, "autoDetect")->isEnabled());
        // Pasted at once, the text is cut at its first other character.
        address->insert(QStringLiteral("37G8"));
        EXPECT_EQ(address->text(), QStringLiteral("37"));
        EXPECT_EQ(address->cursorPosition(), 2);
        QTest::keyClicks(address, QStringLiteral("xF"));
        EXPECT_EQ(address->text(), QStringLiteral("37F")) << "a key that is no digit is refused";
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(host.settings.empty()) << "Cancel stores nothing";
}

// The search runs on the worker; its question of which cable to take is
// answered here, on the GUI thread, by a double click on the second row.
TEST_F(CableWindows, SeveralFindsAreOfferedInTheListFromTheWorker)
{
    const std::filesystem::path folder = LogPath("station");
    std::filesystem::create_directories(folder);
    for (const char* b : {"a.json", "b.json"})
        std::ofstream(folder / b) << sim::DefaultBoardText();
    platform::test::ScopedEnv station("TARKON_SIM_STATION", folder.c_str());
    CCableSetupDlg dialog(host);
    std::thread::id askedOn;
    bool answered = false;
    // Polled from the event loops that run meanwhile: the list's own, then
    // the setup dialog's once the search has ended.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!answered) {
            auto* list = qobject_cast<CCableDetectedListDlg*>(QApplication::activeModalWidget());
            if (!list)
                return;
            answered = true;
            askedOn = std::this_thread::get_id();
            EXPECT_TRUE(dialog.Working());
            ASSERT_EQ(list->List()->topLevelItemCount(), 2);
            EXPECT_TRUE(list->List()->selectedItems().isEmpty());
            // OK with no row chosen leaves the list open.
            QTest::keyClick(list, Qt::Key_Return);
            EXPECT_TRUE(list->isVisible());
            QTreeWidgetItem* second = list->List()->topLevelItem(1);
            list->List()->setCurrentItem(second);
            const QRect r = list->List()->visualItemRect(second);
            QTest::mouseClick(list->List()->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(list->List()->viewport(), Qt::LeftButton, {}, r.center());
            return;
        }
        if (dialog.Working())
            return;
        poll.stop();
        EXPECT_EQ(Find<QComboBox>(&dialog, "cableType")->currentText(), QStringLiteral("USB2"));
        EXPECT_EQ(Find<QComboBox>(&dialog, "port")->currentText(), QStringLiteral("FTUSB-1"));
        dialog.reject();
    });
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(Find<QPushButton>(&dialog, "autoDetect"), Qt::LeftButton);
        poll.start();
    });
    dialog.exec();
    EXPECT_TRUE(answered);
    EXPECT_EQ(askedOn, std::this_thread::get_id());
    EXPECT_EQ(dialog.Model().Cables().size(), 2u);
}

// The list as a user meets it: a row per find, numbered by its place
// among the finds, an empty Descriptions cell where the find has none, no
// row chosen at the start; the keys choose a row, Close chooses nothing.
TEST_F(CableWindows, TheDetectedListNumbersItsFindsAndCloseChoosesNothing)
{
    const std::vector<CCableDetected> found = {{"BRENVOK", "0x0378", "Parallel port"}, {}, {"USB2", "FTUSB-0", ""}};
    for (const bool close : {true, false}) {
        SCOPED_TRACE(close ? "Close" : "Down, Down, Enter");
        CCableDetectedListDlg list;
        list.SetCableList(found);
        QTimer::singleShot(0, [&] {
            QTreeWidget* rows = list.List();
            ASSERT_EQ(rows->topLevelItemCount(), 2);
            const QStringList first = {"1", "BRENVOK", "0x0378", "Parallel port"}, last = {"3", "USB2", "FTUSB-0", ""};
            for (int c = 0; c < 4; ++c) {
                EXPECT_EQ(rows->topLevelItem(0)->text(c), first[c]);
                EXPECT_EQ(rows->topLevelItem(1)->text(c), last[c]);
            }
            EXPECT_TRUE(rows->selectedItems().isEmpty());
            // Rows of 18 pixels, each cell ruled at its bottom and right.
            const QRect cell = rows->visualItemRect(rows->topLevelItem(0));
            EXPECT_EQ(cell.height(), 18);
            const QImage shown = rows->viewport()->grab().toImage();
            const QColor rule = rows->palette().color(QPalette::Mid);
            const int dpr = static_cast<int>(shown.devicePixelRatio());
            EXPECT_EQ(shown.pixelColor(rows->columnWidth(0) / 2 * dpr, cell.bottom() * dpr).rgb(), rule.rgb());
            EXPECT_EQ(shown.pixelColor((rows->columnWidth(0) - 1) * dpr, (cell.top() + 5) * dpr).rgb(), rule.rgb());
            if (close) {
                QTest::mouseClick(Find<QPushButton>(&list, "cancel"), Qt::LeftButton);
                return;
            }
            QTest::keyClick(rows, Qt::Key_Down); // onto the first row
            QTest::keyClick(rows, Qt::Key_Down);
            QTest::keyClick(rows, Qt::Key_Return);
        });
        EXPECT_EQ(list.exec(), close ? QDialog::Rejected : QDialog::Accepted);
        EXPECT_EQ(list.m_strCableType, close ? "" : "USB2");
        EXPECT_EQ(list.m_strPortSetting, close ? "" : "FTUSB-0");
    }
}

// A found FTDI cable whose port text is long: OK opens it, and the engine
// writes that text back into the name it was given.
TEST_F(CableWindows, OkOnAFoundUsb2CableOpensIt)
{
    FtdiBus().Channels()[0].description = std::string(200, 'D');
    host.settings = {{"Cable", "USB2"}, {"Port", "FTUSB-0"}};
    CCableSetupDlg dialog(host);
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(Find<QComboBox>(&dialog, "cableType")->currentText(), QStringLiteral("USB2"));
        EXPECT_EQ(Find<QComboBox>(&dialog, "port")->currentText(), QStringLiteral("FTUSB-0"));
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(fnGetFTUSBSupport());
    EXPECT_NE(ReadFile(host.logFile).find("FTUSB Cable Detected."), std::string::npos);
    EXPECT_EQ(host.settings["Cable"], "USB2");
    EXPECT_EQ(host.settings["Port"], "FTUSB-0");
}

class SignalWindow : public CableWindows {
protected:
    void SetUp() override
    {
        CableWindows::SetUp();
        host.start = [this](std::unique_ptr<CInterface>& cable, const std::function<void(int)>& led) {
            UseParallel("BRENVOK");
            cable = std::make_unique<CInterface>();
            cable->SetPortAddresses(0x378, 0x379);
            led(16);
            return 1;
        };
    }
    void Click(CCableSignalTestDlg& d, int column, int row)
    {
        widgets::CBitGridCtrl* grid = d.Grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellCentre(column, row));
    }
};

TEST_F(SignalWindow, ApplyTogglesTheTickedSignalAndPowerCheckLightsTheIndicator)
{
    CCableSignalTestDlg d(host, "BRENVOK", false, false, false);
    d.show();
    Click(d, 0, 5); // TCK: Toggle(1-0-1)
    EXPECT_TRUE(d.Model().Ticked(0, 5));
    board->Chain().SetTracing(true);
    QTest::mouseClick(Find<QPushButton>(&d, "apply"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !d.Working(); }));
    EXPECT_EQ(board->Chain().RisingEdges(), 2u);
    ASSERT_TRUE(WaitFor([&] { return d.Led()->m_nColour == 16; })) << "green once the cable answered";
}

TEST_F(SignalWindow, EscStopsTheLoopAndCloseEndsTheDialogAfterIt)
{
    CCableSignalTestDlg d(host, "BRENVOK", false, false, false);
    d.show();
    Click(d, 0, 5);
    QTest::mouseClick(Find<QPushButton>(&d, "loop"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return d.Model().Cycles() > 3; }));
    EXPECT_TRUE(d.Working());
    QTest::keyClick(&d, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return !d.Working(); }));
    EXPECT_TRUE(d.isVisible()) << "Esc stops the loop, not the dialog";

    QTest::mouseClick(Find<QPushButton>(&d, "loop"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return d.Model().Cycles() > 3; }));
    QPushButton* close = Find<QPushButton>(&d, "close");
    EXPECT_TRUE(close->isEnabled()) << "Close stays usable while the loop runs";
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !d.isVisible(); }));
    EXPECT_FALSE(d.Working());
}

TEST_F(CableWindows, PickingAParallelTypeEndsTheSerialDialogWithIt)
{
    host.serialPorts = {"COM1", "COM1", "COM3"};
    host.settings = {{"BaudRate", "9600"}};
    CSerialPortsDlg d(host);
    auto* ports = Find<QComboBox>(&d, "serialPorts");
    EXPECT_EQ(ports->count(), 2) << "a name repeated at once is listed once";
    EXPECT_EQ(Find<QComboBox>(&d, "cableType")->currentText(), QStringLiteral("NARV Serial"));
    EXPECT_EQ(Find<QComboBox>(&d, "baudRate")->currentText(), QStringLiteral("9600"));
    QTimer::singleShot(0, [&] {
        auto* cable = Find<QComboBox>(&d, "cableType");
        cable->setFocus();
        QTest::keyClick(cable, Qt::Key_Up);
        QTest::keyClick(cable, Qt::Key_Up);
        emit cable->activated(cable->currentIndex());
    });
    EXPECT_EQ(d.exec(), QDialog::Rejected);
    EXPECT_EQ(d.CableType(), "BRENVOK");
    EXPECT_TRUE(host.settings.count("Port") == 0);
}

// A system without a serial port the cable can use: OK says so and keeps
// the dialog open, storing nothing.
TEST_F(CableWindows, OkWithoutASerialPortIsRefused)
{
    host.serialPorts = {};
    CSerialPortsDlg d(host);
    d.show();
    EXPECT_EQ(Find<QComboBox>(&d, "serialPorts")->count(), 0);
    QTest::keyClick(&d, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return !host.boxes.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(host.boxes, std::vector<std::string>{
                              "No serial port is chosen: the system lists none the serial cable can use.\r\n"});
    EXPECT_EQ(host.settings.count("Port"), 0u);
    EXPECT_EQ(host.settings.count("Cable"), 0u);
}

} // namespace

namespace {

// The wait box as a user meets it while another process holds the cable:
// its Cancel (or Esc, or a stop of the run) ends the wait with -63; its OK
// takes the box away while the wait goes on; the holder letting go closes
// it and the wait takes the cable.
class CableWaitBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() / ("cable_wait_box_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all);
        m_env.emplace("XDG_RUNTIME_DIR", m_dir.c_str());
        fnSetMaxMutexDelay(1000000);
    }
    void TearDown() override
    {
        m_env.reset();
        std::filesystem::remove_all(m_dir);
    }

    // Takes the parallel lock on a thread of its own, as a run does.
    int TakeWhile(const std::function<void()>& user)
    {
        done = false;
        int result = 1000;
        std::thread run([&] {
            result = cablelink::Current().TakeCableLock(cablelink::kParallelLock,
                                                        cablelink::Engine::LockWait::AskAtOnce);
            done = true;
        });
        user();
        const bool ended = WaitFor([&] { return done.load(); });
        if (!ended)
            other.reset(); // lets the run go, so that the thread ends
        run.join();
        EXPECT_TRUE(ended) << "the wait went on";
        cablelink::Current().ReleaseMutex();
        return result;
    }

    bool BoxGone()
    {
        return WaitFor([&] {
            QMessageBox* box = owner.findChild<QMessageBox*>(QStringLiteral("CableWaitBox"));
            return !box || !box->isVisible();
        });
    }

    QMessageBox* ShownBox()
    {
        QMessageBox* found = nullptr;
        WaitFor([&] {
            found = owner.findChild<QMessageBox*>(QStringLiteral("CableWaitBox"));
            return found && found->isVisible();
        });
        return found;
    }

    std::filesystem::path m_dir;
    std::optional<platform::test::ScopedEnv> m_env;
    std::atomic<bool> done{false};
    QWidget owner;
    std::unique_ptr<platform::CableLock> other = std::make_unique<platform::CableLock>(cablelink::kParallelLock);
};

TEST_F(CableWaitBoxTest, CancelEndsTheWaitAndTheHoldersEndLetsItGoOn)
{
    ASSERT_EQ(other->TryLock(), platform::CableLock::kAcquired);
    const cablelink::CableWaitBox waitBox(owner);
    owner.show();
    const int cancelled = TakeWhile([&] {
        QMessageBox* box = ShownBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->text().contains(
            QStringLiteral("The other process currently running. Please wait...(or click Cancel to stop)")))
            << box->text().toStdString();
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Warning"));
        QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
    });
    EXPECT_EQ(cancelled, -63);

    // Esc is the box's Cancel too.
    const int escaped = TakeWhile([&] {
        QMessageBox* box = ShownBox();
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(escaped, -63);

    // A stop of the run (the window's Abort, Ctrl-C) ends the wait as well.
    std::atomic<bool> stop{false};
    const cablelink::WatchedStop watch(stop);
    const int stopped = TakeWhile([&] {
        ASSERT_NE(ShownBox(), nullptr);
        stop = true;
    });
    EXPECT_EQ(stopped, -63);
    // The stopped run asks no more: its next wait ends at once, boxless.
    EXPECT_EQ(TakeWhile([] {}), -63);
    EXPECT_TRUE(BoxGone());
    stop = false;

    const int taken = TakeWhile([&] {
        ASSERT_NE(ShownBox(), nullptr);
        other.reset(); // the other program lets go of the cable
    });
    EXPECT_EQ(taken, 0);
    EXPECT_TRUE(BoxGone()) << "the box closes when the wait ends";
}

TEST_F(CableWaitBoxTest, OkTakesTheBoxAwayAndTheWaitGoesOnUntilTheHolderLetsGo)
{
    ASSERT_EQ(other->TryLock(), platform::CableLock::kAcquired);
    const cablelink::CableWaitBox waitBox(owner);
    owner.show();
    const int taken = TakeWhile([&] {
        QMessageBox* box = ShownBox();
        ASSERT_NE(box, nullptr);
        EXPECT_NE(box->button(QMessageBox::Ok), nullptr);
        QTest::keyClick(box, Qt::Key_Return); // OK, the default button
        EXPECT_TRUE(BoxGone());
        QTest::qWait(300);
        EXPECT_FALSE(done.load()) << "OK ended the wait";
        other.reset();
    });
    EXPECT_EQ(taken, 0);
}

} // namespace
