#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "chain/XcfProject.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/cablescan/CableSetupCommand.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

// The two dialogs answered from a script, each call recorded.
class ScriptedDialogs : public tarkon::RecordingShellUi {
public:
    // Serves both dialogs: each reads its own field besides the result, so a script leaves the
    // other field empty.
    struct Ending {
        int result;
        tarkon::CableSetupChoice choice; // setup dialog: what it gives back
        std::string serialType;          // serial dialog: its cable type at the end
    };
    int RunCableSetupDialog(tarkon::CableSetupChoice& choice) override
    {
        // Logged before the ending overwrites the choice, so the entry shows what the caller
        // passed in.
        shown.push_back("setup:" + choice.cableType);
        Ending e = Next();
        choice = e.choice;
        return e.result;
    }
    int RunSerialPortsDialog(std::string& cableType) override
    {
        shown.push_back("serial:" + cableType);
        Ending e = Next();
        cableType = e.serialType;
        return e.result;
    }
    std::deque<Ending> endings;
    std::vector<std::string> shown;

private:
    // An exhausted script answers Cancel with empty values, so an unexpected extra dialog shows up
    // in the log instead of reading an empty queue.
    Ending Next()
    {
        if (endings.empty())
            return {tarkon::kDialogCancel, {}, {}};
        Ending e = endings.front();
        endings.pop_front();
        return e;
    }
};

class CableSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell.context.ui = &dialogs;
        view = std::make_unique<chainview::CMyListView>(shell.context, state);
    }
    void TearDown() override
    {
        // The project is a fixture member that the view merely points to; the pointer is cleared
        // first so the view is destroyed without a project.
        view->m_pProject = nullptr;
        view.reset();
    }
    std::string Get(const char* key) { return dialogs::ReadPortCableSetting(shell.context, key); }
    void Set(const char* key, const std::string& v) { dialogs::WritePortCableSetting(shell.context, key, v); }

    shelltest::TestShell shell;
    ScriptedDialogs dialogs;
    chainview::ProgramState state;
    std::unique_ptr<chainview::CMyListView> view;
    XcfProject project;
};

TEST_F(CableSetupTest, ProjectPinsAreWrittenBeforeTheDialogOpens)
{
    project.GetOptions()->AddPin("TRST", HIGH);
    project.GetOptions()->AddPin("QOREN", PULL1);
    project.GetOptions()->SetTRSTConnect(1);
    project.GetOptions()->SetQORENConnect(1);
    project.GetUSBOptions()->SetPortName("FTUSB-0");
    project.GetUSBOptions()->SetDONEConnect(true);
    Set(dialogs::kKeyCable, "USB");
    view->m_pProject = &project;
    EXPECT_EQ(dialogs::PrepareCableSetup(shell.context, *view), "USB");
    EXPECT_EQ(Get(dialogs::kKeyTrstConnected), "TRUE");
    EXPECT_EQ(Get(dialogs::kKeyTrstActive), "HIGH");
    EXPECT_EQ(Get(dialogs::kKeyQorenConnected), "TRUE");
    // A pulled pin counts as connected but has no active level: PULL1 gives an empty text where
    // HIGH gives "HIGH".
    EXPECT_EQ(Get(dialogs::kKeyQorenActive), "");
    // An FTDI name is not a "USB" cable's port, but its pin flags still count.
    EXPECT_EQ(Get(dialogs::kKeyPort), "");
    EXPECT_EQ(Get(dialogs::kKeyDoneConnected), "TRUE");
    EXPECT_EQ(Get(dialogs::kKeyProgConnected), "FALSE");
}

TEST_F(CableSetupTest, OkCarriesTheChoicesIntoTheProject)
{
    project.GetOptions()->AddPin("TRST", HIGH);
    view->m_pProject = &project;
    tarkon::CableSetupChoice choice;
    choice.cableType = "usb2";
    choice.qorenConnected = 1;
    choice.qorenHigh = 0;
    choice.doneConnected = 1;
    choice.usbPortName = "FTUSB-1";
    choice.physicalPort = "Dual RS232 Location 0011 Serial FT1";
    dialogs.endings = {{tarkon::kDialogOk, choice, {}}};
    dialogs::OnCableSetup(shell.context, *view);
    // No cable type was stored beforehand, and the setup dialog opens with BRENVOK.
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"setup:BRENVOK"}));
    const XcfProjectOption* options = project.GetOptions();
    // The choice leaves TRST unset, so the pin added above is removed and its state reads 9.
    EXPECT_EQ(options->GetPinState("TRST"), 9); // deleted
    EXPECT_EQ(view->m_nTRSTState, 8);
    EXPECT_EQ(options->GetPinState("QOREN"), 0);
    EXPECT_EQ(options->GetPinState("DONE"), 1);
    EXPECT_STREQ(project.GetUSBOptions()->GetPortName(), "FTUSB-1");
    EXPECT_TRUE(project.GetUSBOptions()->IsDONEConnect());
    EXPECT_TRUE(view->GetDocument().IsModified());
}

TEST_F(CableSetupTest, SerialCableSwitchesBetweenTheTwoDialogs)
{
    Set(dialogs::kKeyCable, "NARV Serial");
    tarkon::CableSetupChoice toSerial;
    toSerial.cableType = "NARV Serial";
    // All three endings are Cancel, so the cable type handed back drives the switching: BRENVOK
    // leaves the serial dialog for setup, NARV Serial returns to it, and keeping NARV Serial there
    // ends the loop.
    dialogs.endings = {{tarkon::kDialogCancel, {}, "BRENVOK"},
                       {tarkon::kDialogCancel, toSerial, {}},
                       {tarkon::kDialogCancel, {}, "NARV Serial"}};
    dialogs::OnCableSetup(shell.context, *view);
    EXPECT_EQ(dialogs.shown,
              (std::vector<std::string>{"serial:NARV Serial", "setup:BRENVOK", "serial:NARV Serial"}));
}

} // namespace
