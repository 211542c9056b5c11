// qorPORT's and qordriverinstl's windows by clicks: the port test and the
// cable search on the simulated board, the driver choices and their boxes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cable/CableLink.h"
#include "cable/ports/LptGate.h"
#include "platform/system/CableLock.h"
#include "platform/system/tests/ScopedEnv.h"
#include "programs/drivertools/PortTester.h"
#include "programs/drivertools/windows/DriverInstallDialog.h"
#include "programs/drivertools/windows/PortTestDialog.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "widgets/DialogParts.h"
#include "widgets/QtText.h"

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

namespace fs = std::filesystem;

// Shown and active, so that its mnemonics answer.
void ShowActive(QWidget& w)
{
    w.show();
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Every message box that shows while it lives, closed with OK: its
// caption and text.
class BoxCollector {
public:
    BoxCollector()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen.push_back(widgets::FromQt(box->windowTitle()) + "|" + widgets::FromQt(box->text()));
                box->accept();
            }
        });
        m_timer.start(10);
    }
    std::vector<std::string> seen;

private:
    QTimer m_timer;
};

class PortTestWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        board = sim::SimBoard::Parse(sim::DefaultBoardText(), "default board", error);
        ASSERT_TRUE(board) << error;
        sim::AttachToLptGate(board, 0);
        // The window takes the cable lock: a lock folder of the test's own,
        // so that no other test's run makes it wait.
        const fs::path runtime = folder.File("runtime");
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        env.emplace("XDG_RUNTIME_DIR", runtime.c_str());
        fnSetMaxMutexDelay(1000000);
        tester = std::make_unique<drivertools::PortTester>(folder.File("qorPORT.log"));
        tester->StartUp("Linux", {});
        dialog = std::make_unique<drivertools::CPortTestDlg>(*tester);
        ShowActive(*dialog);
    }
    void TearDown() override
    {
        dialog.reset();
        sim::DetachFromLptGate();
        platform::LptGateReset();
    }
    QString Field(int id) { return dialog->findChild<QLineEdit*>(QStringLiteral("field") + QString::number(id))->text(); }
    widgets::CLed* Lamp(int id) { return dialog->findChild<widgets::CLed*>(QStringLiteral("lamp") + QString::number(id)); }
    template <typename T>
    T* Find(const char* name)
    {
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }

    shelltest::TempFolder folder;
    std::optional<platform::test::ScopedEnv> env;
    std::shared_ptr<sim::SimBoard> board;
    std::unique_ptr<drivertools::PortTester> tester;
    std::unique_ptr<drivertools::CPortTestDlg> dialog;
};

TEST_F(PortTestWindow, DetectCableFindsTheBoardsCableOnTheFirstPort)
{
    EXPECT_TRUE(Find<QRadioButton>("port378")->isChecked());
    EXPECT_FALSE(Find<QLineEdit>("customPort")->isEnabled());
    EXPECT_EQ(Field(1031), QStringLiteral("Yes"));
    EXPECT_EQ(Lamp(1126)->m_nColour, 16); // green: the port opens
    QTest::keyClick(dialog.get(), Qt::Key_D, Qt::AltModifier); // the button's animated click
    QTRY_COMPARE(Field(1109), QStringLiteral("CB3A"));
    EXPECT_EQ(Field(1019), QStringLiteral("0x378"));
    EXPECT_EQ(Lamp(1098)->m_nColour, 16);
    EXPECT_EQ(Lamp(1098)->m_nState, 0);
    EXPECT_NE(shelltest::ReadText(folder.File("qorPORT.log")).find("Cable Detected at 0x378: CB3A\r\n"),
              std::string::npos);
}

// Another program holds the cable: Detect Cable shows the wait box and
// touches no port; its Cancel drops the search with the user's abort, and
// once the other lets go the search runs.
TEST_F(PortTestWindow, DetectCableWaitsForAnotherProgramsCableWithTheWaitBox)
{
    auto other = std::make_unique<platform::CableLock>("CableLinkParallel");
    ASSERT_EQ(other->TryLock(), platform::CableLock::kAcquired);

    const auto waitBox = [&] {
        QMessageBox* box = nullptr;
        for (int i = 0; i < 500 && !(box && box->isVisible()); ++i) {
            QTest::qWait(10);
            box = dialog->findChild<QMessageBox*>(QStringLiteral("CableWaitBox"));
        }
        return box && box->isVisible() ? box : nullptr;
    };
    // The window's own boxes, closed with OK as they show.
    std::vector<std::string> told;
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->objectName() == QStringLiteral("PortMessageBox")) {
            told.push_back(widgets::FromQt(box->text()));
            box->accept();
        }
    });
    boxes.start(10);
    bool released = false;
    QTimer::singleShot(0, [&] {
        QMessageBox* box = waitBox();
        ASSERT_NE(box, nullptr) << "no wait box";
        EXPECT_TRUE(box->text().contains(
            QStringLiteral("The other process currently running. Please wait...(or click Cancel to stop)")));
        EXPECT_EQ(Field(1109), QString()); // nothing searched meanwhile
        QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
    });
    QTest::mouseClick(Find<QPushButton>("detectCable"), Qt::LeftButton);
    EXPECT_EQ(told, std::vector<std::string>{"Process aborted by user."});
    EXPECT_EQ(Field(1109), QString());

    QTimer::singleShot(0, [&] {
        ASSERT_NE(waitBox(), nullptr);
        other.reset(); // the other program lets go of the cable
        released = true;
    });
    QTest::mouseClick(Find<QPushButton>("detectCable"), Qt::LeftButton);
    EXPECT_TRUE(released);
    EXPECT_EQ(Field(1109), QStringLiteral("CB3A"));
    // The window let go of the cable again.
    platform::CableLock after("CableLinkParallel");
    EXPECT_EQ(after.TryLock(), platform::CableLock::kAcquired);
}

// Enter presses the button that has the focus and leaves the window open;
// in a field, with no button focused, it closes the window as Close does.
TEST_F(PortTestWindow, EnterPressesTheFocusedButtonAndElsewhereCloses)
{
    QPushButton* testPort = Find<QPushButton>("testPort");
    testPort->setFocus();
    ASSERT_TRUE(testPort->hasFocus());
    QTest::keyClick(testPort, Qt::Key_Return);
    EXPECT_EQ(Field(1024), QStringLiteral("0x378"));
    EXPECT_NE(Field(1022), QString()) << "the registers were read";
    EXPECT_TRUE(dialog->isVisible());

    QLineEdit* port = dialog->findChild<QLineEdit*>(QStringLiteral("field1024"));
    port->setFocus();
    ASSERT_TRUE(port->hasFocus());
    QTest::keyClick(port, Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(PortTestWindow, ACustomPortIsParsedWhenTheTestRuns)
{
    QTest::mouseClick(Find<QRadioButton>("portCustom"), Qt::LeftButton);
    EXPECT_TRUE(Find<QLineEdit>("customPort")->isEnabled());
    EXPECT_EQ(Field(1024), QStringLiteral("Custom"));
    EXPECT_EQ(Lamp(1135)->m_nState, 0);
    QTest::keyClicks(Find<QLineEdit>("customPort"), QStringLiteral("zz"));
    BoxCollector boxes;
    QTest::mouseClick(Find<QPushButton>("testPort"), Qt::LeftButton);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen.front().rfind("qorPORT|", 0), 0u) << boxes.seen.front();
    EXPECT_FALSE(Find<QRadioButton>("port278")->isEnabled()); // no such port on the board
    QTest::mouseClick(Find<QRadioButton>("port378"), Qt::LeftButton);
    EXPECT_FALSE(Find<QLineEdit>("customPort")->isEnabled());
    EXPECT_EQ(Field(1024), QStringLiteral("0x378"));
}

// A computer whose ports the system does not give: the window opens over
// a box that says so and why, and Test Port shows no register of a port
// that is not there.
TEST(PortTestWindowWithoutAPort, SaysSoAtStartAndShowsNoRegisters)
{
    shelltest::TempFolder folder;
    sim::AttachToLptGate(nullptr, 0);
    drivertools::PortTester tester(folder.File("qorPORT.log"));
    tester.StartUp("Linux", {});
    BoxCollector boxes;
    {
        drivertools::CPortTestDlg dialog(tester);
        ShowActive(dialog);
        QTRY_COMPARE(boxes.seen.size(), std::size_t(1));
        EXPECT_EQ(boxes.seen.front().rfind("qorPORT|No parallel port detected:\n   0x378: ", 0), 0u)
            << boxes.seen.front();
        // Every standard port is offered, none chosen.
        for (const char* name : {"port378", "port278", "port3BC"}) {
            const auto* radio = dialog.findChild<QRadioButton*>(QString::fromLatin1(name));
            EXPECT_TRUE(radio->isEnabled()) << name;
            EXPECT_FALSE(radio->isChecked()) << name;
        }
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("testPort")), Qt::LeftButton);
        const auto field = [&](int id) {
            return dialog.findChild<QLineEdit*>(QStringLiteral("field") + QString::number(id))->text();
        };
        EXPECT_EQ(field(1072), QStringLiteral("No port"));
        for (int id : {1017, 1020, 1021, 1022})
            EXPECT_EQ(field(id), QString()) << id;
    }
    sim::DetachFromLptGate();
    platform::LptGateReset();
}

TEST(DriverInstallWindow, EachChoiceRunsItsStepsAndClosingNeverAsks)
{
    shelltest::TempFolder folder;
    drivertools::DriverPlaces places;
    for (const char* d : {"bin", "rules", "dev"})
        fs::create_directories(folder.File(d));
    places.programDir = folder.File("bin");
    places.rulesDir = folder.File("rules");
    places.devDir = folder.File("dev");
    const std::string shipped = std::string(TARKON_SOURCE_DIR) + "/scripts/60-tarkon-cables.rules";
    fs::copy_file(shipped, folder.File("bin/60-tarkon-cables.rules"));

    drivertools::CDriverInstallDlg dialog(places);
    ShowActive(dialog);
    EXPECT_TRUE(dialog.findChild<QRadioButton*>(QStringLiteral("allDrivers"))->isChecked());
    EXPECT_FALSE(dialog.findChild<QRadioButton*>(QStringLiteral("startOnDemand"))->isEnabled());
    BoxCollector boxes;
    QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("ftdiDriver")), Qt::LeftButton);
    EXPECT_FALSE(dialog.findChild<QRadioButton*>(QStringLiteral("allDrivers"))->isChecked());
    QTest::keyClick(&dialog, Qt::Key_I, Qt::AltModifier);
    QTRY_COMPARE(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen.back().rfind("FTDI USB Driver Install|The udev rules of the USB cables are not installed", 0),
              0u)
        << boxes.seen.back();
    EXPECT_EQ(dialog.ResultCode(), drivertools::kStepMissing);

    fs::copy_file(shipped, folder.File("rules/60-tarkon-cables.rules"));
    QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("parallelDriver")), Qt::LeftButton);
    QTest::keyClick(&dialog, Qt::Key_U, Qt::AltModifier);
    QTRY_COMPARE(boxes.seen.size(), 3u);
    EXPECT_EQ(boxes.seen[2], "BVK Parallel Port Driver Uninstall|Uninstallation completed.");
    EXPECT_EQ(dialog.ResultCode(), drivertools::kStepDone);

    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(boxes.seen.size(), 3u); // no restart question
}

} // namespace
