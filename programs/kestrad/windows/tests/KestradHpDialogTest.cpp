// The HP characterization test's window: its own cable and port lists,
// Auto-Detect asking the part handler behind the simulated handshake port,
// the pattern index display, and a part announced by a handler and
// programmed from the HP file.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cable/CInterface.h"
#include "cable/Engine.h"
#include "platform/usblink/UsbLink.h"
#include "programs/kestrad/engine/CDeviceSetupPanel.h"
#include "programs/kestrad/panels/CHardwarePanel.h"
#include "programs/kestrad/panels/HpCable.h"
#include "programs/kestrad/windows/HpTestDialog.h"
#include "programs/kestrad/windows/tests/KestradTestShell.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "sim/SimEzUsb.h"
#include "sim/SimKestrad.h"
#include "widgets/DialogParts.h"
#include "widgets/QtText.h"
#include "widgets/StatusControls.h"
#include "widgets/tests/FileDialogAnswer.h"

namespace {

using shellqt::WaitFor;

// The dialog over the simulated unit with a part handler on its handshake
// port.
struct HpDialog : kestradtest::Shell {
    HpDialog()
    {
        handshake->SetStatus(0x40);
        sim::SetIoSpaceBesidePort(handshake);
        dialog = std::make_unique<kestrad::CHPCharacterizationDlg>(shell.context, nullptr);
        dialog->show();
    }
    ~HpDialog()
    {
        dialog.reset();
        sim::SetIoSpaceBesidePort(nullptr);
    }
    std::string Text(const char* name)
    {
        return widgets::FromQt(dialog->findChild<QLineEdit*>(QString::fromLatin1(name))->text());
    }
    QComboBox* Combo(const char* name) { return dialog->findChild<QComboBox*>(QString::fromLatin1(name)); }
    widgets::CLed* Led(const char* name) { return dialog->findChild<widgets::CLed*>(QString::fromLatin1(name)); }
    // Chooses an entry by keys, as a user does.
    void Choose(const char* combo, const QString& entry)
    {
        QComboBox* box = Combo(combo);
        box->setFocus();
        const int at = box->findText(entry);
        ASSERT_GE(at, 0) << widgets::FromQt(entry);
        while (box->currentIndex() < at)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > at)
            QTest::keyClick(box, Qt::Key_Up);
    }

    std::shared_ptr<sim::SimHandshakePort> handshake = std::make_shared<sim::SimHandshakePort>();
    std::unique_ptr<kestrad::CHPCharacterizationDlg> dialog;
};

constexpr int kRed = 0, kGreen = 16, kLit = 0;

TEST(KestradHpDialog, TheListsAreTheHardwarePanelsAndKeepTheirChoice)
{
    HpDialog d;
    QComboBox* cables = d.Combo("cableType");
    QComboBox* ports = d.Combo("portSetting");
    ASSERT_NE(cables, nullptr);
    ASSERT_NE(ports, nullptr);
    EXPECT_EQ(cables->count(), 4);
    EXPECT_EQ(cables->currentText(), QStringLiteral("SIM"));
    EXPECT_EQ(ports->currentText(), QStringLiteral("0x0378"));
    for (const char* field : {"hpState", "pcState", "resultState"})
        EXPECT_EQ(d.Text(field), "NA") << field;

    // USB with no EZ-USB cable attached: its one name; stored at once.
    d.Choose("cableType", QStringLiteral("USB"));
    EXPECT_EQ(ports->count(), 1);
    EXPECT_EQ(ports->currentText(), QStringLiteral("EzUSB-0"));
    EXPECT_EQ(dialogs::ReadPortCableSetting(d.shell.context, dialogs::kKeyCable), "USB");
    d.Choose("cableType", QStringLiteral("SIM"));
    EXPECT_EQ(ports->count(), 3);
    EXPECT_EQ(ports->currentText(), QStringLiteral("0x0378"));
    d.Choose("portSetting", QStringLiteral("0x0278"));
    EXPECT_EQ(dialogs::ReadPortCableSetting(d.shell.context, dialogs::kKeyPort), "0x0278");
    EXPECT_EQ(d.dialog->CableSetup().OutputPort(), 0x0278);

    // Opened again, the dialog shows the stored choice.
    d.dialog = std::make_unique<kestrad::CHPCharacterizationDlg>(d.shell.context, nullptr);
    EXPECT_EQ(d.Combo("cableType")->currentText(), QStringLiteral("SIM"));
    EXPECT_EQ(d.Combo("portSetting")->currentText(), QStringLiteral("0x0278"));
}

TEST(KestradHpDialog, AutoDetectReachesTheHandlerAndTheStatusLampFlashes)
{
    HpDialog d;
    QTest::mouseClick(d.dialog->findChild<QPushButton*>(QStringLiteral("autoDetect")), Qt::LeftButton);
    EXPECT_EQ(d.Text("pcState"), "READY");
    EXPECT_EQ(d.Text("hpState"), "NA");
    EXPECT_EQ(d.Text("resultState"), "NA");
    EXPECT_EQ(d.Led("pcLed")->m_nColour, kGreen);
    EXPECT_EQ(d.Led("pcLed")->m_nState, kLit);
    EXPECT_GT(d.handshake->StatusReads(), 0u) << "the handler was asked";
    // The lamp lights for a moment once a second.
    ASSERT_TRUE(WaitFor([&] { return d.Led("statusLed")->m_bFlashing; }, 3));

    // Unplugged, the cable is a connection error and the flashing stops.
    d.board->SetPlugged(false);
    QTest::mouseClick(d.dialog->findChild<QPushButton*>(QStringLiteral("autoDetect")), Qt::LeftButton);
    EXPECT_EQ(d.Text("resultState"), "Connection Error");
    EXPECT_EQ(d.Text("hpState"), "NOT READY");
    EXPECT_EQ(d.Text("pcState"), "NOT READY");
    ASSERT_TRUE(WaitFor([&] { return !d.Led("statusLed")->m_bFlashing; }, 3));
    for (const char* led : {"hpLed", "pcLed", "statusLed"}) {
        EXPECT_EQ(d.Led(led)->m_nColour, kRed) << led;
        EXPECT_EQ(d.Led(led)->m_nState, kLit) << led;
    }
}

TEST(KestradHpDialog, ThePatternIndexIsEightDigitsWithLeadingZeros)
{
    HpDialog d;
    const widgets::CDigitDisplay& index = d.dialog->PatternIndex();
    EXPECT_EQ(index.Digits(), 8);
    EXPECT_TRUE(index.LeadingZeros());
    EXPECT_EQ(index.Value(), 0);
    // Glyphs of 12 x 15 with a border of 3.
    EXPECT_EQ(index.size(), QSize(8 * 12 + 6, 15 + 6));
}

// A part handler that announces one part: NOT READY with the low half
// first, READY with it after some polls, and NOT READY again once it has a
// result.
class OnePartHandler final : public platform::IoSpace {
public:
    OnePartHandler(unsigned char index, int pollsBefore) : m_index(index), m_pollsBefore(pollsBefore) {}
    std::string Name() const override { return "one-part handler"; }
    bool Covers(unsigned short address) const override
    {
        return address == platform::kHandshakeStatusPort || address == platform::kHandshakeCommandPort;
    }
    int Read(unsigned short address) override
    {
        if (address != platform::kHandshakeStatusPort)
            return 0xFF;
        const std::lock_guard<std::mutex> hold(m_lock);
        const bool ready = m_results.empty() && ++m_reads > m_pollsBefore;
        return ready ? 0x40 | m_index : m_index;
    }
    int Write(unsigned short address, uint8_t value) override
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (address == platform::kHandshakeCommandPort && (value == 1 || value == 3))
            m_results.push_back(value);
        return platform::kPortOk;
    }
    std::vector<uint8_t> Results()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_results;
    }

private:
    std::mutex m_lock;
    const unsigned char m_index;
    const int m_pollsBefore;
    int m_reads = 0;
    std::vector<uint8_t> m_results;
};

TEST(KestradHpDialog, AnAnnouncedPartIsProgrammedFromItsFileAndItsIndexShown)
{
    kestradtest::Frame f;
    f.frame.OpenDocumentFile(f.project);
    ASSERT_EQ(f.Status(), "Ready");
    auto handler = std::make_shared<OnePartHandler>(5, 4);
    sim::SetIoSpaceBesidePort(handler);
    const std::string u3 = f.shell.folder.File("project/u3.jed");
    const std::string hp = f.shell.folder.File("parts.hp");
    shelltest::WriteText(hp, "* index and data file\r\n0 " + u3 + "\r\n5 " + u3 + "\r\n");
    {
        kestrad::CHPCharacterizationDlg dialog(f.shell.context, &f.frame.GetDeviceSetupPanel(), &f.frame);
        dialog.Cable().SetHandshakeTimeout(2);
        dialog.show();
        shellqt::TypeIn(dialog, "sourceFile", hp);
        EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("editHpFile"))->isEnabled());
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
        ASSERT_TRUE(dialog.Running());
        EXPECT_FALSE(dialog.findChild<QComboBox*>(QStringLiteral("cableType"))->isEnabled()) << "no cable change in a test";
        ASSERT_TRUE(WaitFor([&] { return !handler->Results().empty(); }, 30));
        EXPECT_EQ(handler->Results().front(), 3) << "PASS to the handler";
        // The test goes on for the next part until Esc and Yes.
        shellqt::BoxAnswer yes(QMessageBox::Yes);
        dialog.activateWindow();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        ASSERT_TRUE(WaitFor([&] { return !dialog.Running(); }, 30));
        ASSERT_FALSE(yes.texts.empty());
        EXPECT_NE(yes.texts[0].find("Abort Operation?"), std::string::npos) << yes.texts[0];
        EXPECT_EQ(dialog.PatternIndex().Value(), 5);
        EXPECT_EQ(widgets::FromQt(dialog.findChild<QLineEdit*>(QStringLiteral("resultState"))->text()), "PASS");
        EXPECT_EQ(widgets::FromQt(dialog.findChild<QLineEdit*>(QStringLiteral("currentFile"))->text()), u3);
        EXPECT_TRUE(dialog.findChild<QComboBox*>(QStringLiteral("cableType"))->isEnabled());
    }
    sim::SetIoSpaceBesidePort(nullptr);
    EXPECT_NE(f.Pane().find("Process aborted by user."), std::string::npos) << f.Pane();
    EXPECT_FALSE(f.frame.GetHardwarePanel().VccOn()) << "the abort leaves the socket unpowered";
}

// Browse offers the HP files under its own title and puts the chosen path
// into the source field; Edit on a name that opens no file says so.
TEST(KestradHpDialog, BrowseChoosesAnHpFileAndEditRefusesOneThatDoesNotOpen)
{
    HpDialog d;
    const std::string hp = d.shell.folder.File("parts.hp");
    shelltest::WriteText(hp, "* no entries\r\n");
    widgetstest::FileDialogAnswer browse(hp);
    QTest::mouseClick(d.dialog->findChild<QPushButton*>(QStringLiteral("browseHpFile")), Qt::LeftButton);
    ASSERT_TRUE(browse.seen);
    EXPECT_EQ(browse.title, "Browse  HP  Files");
    EXPECT_EQ(browse.filters, (QStringList{QStringLiteral("HP (*.hp)"), QStringLiteral("ALL (*)")}));
    EXPECT_EQ(d.Text("sourceFile"), hp);
    EXPECT_TRUE(d.dialog->findChild<QPushButton*>(QStringLiteral("editHpFile"))->isEnabled());

    // A name that does not open as a file: nothing is given to the editor.
    const std::string missing = d.shell.folder.File("gone.hp");
    const std::string folder = d.shell.folder.File("patterns.hp");
    std::filesystem::create_directories(folder);
    std::vector<std::string> boxes;
    for (const std::string& name : {missing, folder}) {
        shellqt::TypeIn(*d.dialog, "sourceFile", name);
        QTest::mouseClick(d.dialog->findChild<QPushButton*>(QStringLiteral("editHpFile")), Qt::LeftButton);
        boxes.push_back("\r\nError opening HP file\r\n" + name + ".\r\nNo OPEN is done.\r\n");
    }
    EXPECT_EQ(d.shell.ui.Texts("box"), boxes);
}

// Auto-Detect finds the USB cable and keeps it open for the test; Close
// leaves it closed for the program's other windows.
TEST(KestradHpDialog, CloseClosesTheUsbCableAutoDetectOpened)
{
    HpDialog d;
    platform::usblink::SetBackend(std::make_shared<sim::SimEzUsbBus>(d.board));
    d.Choose("cableType", QStringLiteral("BRENVOK"));
    QTest::mouseClick(d.dialog->findChild<QPushButton*>(QStringLiteral("autoDetect")), Qt::LeftButton);
    EXPECT_EQ(d.Combo("cableType")->currentText(), QStringLiteral("USB"));
    EXPECT_TRUE(cablelink::Current().UsbOpen());
    QTest::mouseClick(d.dialog->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
    EXPECT_FALSE(d.dialog->isVisible());
    EXPECT_FALSE(cablelink::Current().UsbOpen());
    platform::usblink::SetBackend(nullptr);
}

} // namespace
