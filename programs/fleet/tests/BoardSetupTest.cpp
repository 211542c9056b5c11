// The Board Setup dialog's rules over a scripted cable engine.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/fleet/BoardSetupForm.h"
#include "programs/fleet/FleetCables.h"
#include "programs/fleet/tests/FleetTestSupport.h"
#include "programs/fleet/tests/ScriptedChildren.h"

namespace {

using fleet::BoardSetupForm;
using Entries = std::vector<std::string>;

// Each entry pairs a port setting with the place where the cable is attached; the tests below
// expect that second text as a found cable's description and as the board's port id.
const fleet::UsbCableEntry kEz0{"EzUSB-0", "bus 1-1"};
const fleet::UsbCableEntry kFt0{"FTUSB-0", "bus 2-1"};
const fleet::UsbCableEntry kFt1{"FTUSB-1", "bus 2-2"};

// One case: the cables attached and the texts the board holds, then what the boxes must show once
// the dialog has opened.
struct Opening {
    const char* name;
    std::vector<fleet::UsbCableEntry> attached;
    std::string cable, port;
    std::string type;   // the type box's text
    Entries ports;      // the port box's entries
    std::string chosen; // the port box's text
};

class BoardSetupOpening : public ::testing::TestWithParam<Opening> {};

TEST_P(BoardSetupOpening, FillsTheBoxesFromTheAttachedCables)
{
    const Opening& c = GetParam();
    fleettest::FakeCables cables;
    cables.list = c.attached;
    BoardSetupForm form(cables, "/log", "/bin");
    // Set before Open, which chooses the boxes' texts from the board's fields.
    form.fields.cable = c.cable;
    form.fields.port = c.port;
    form.Open();
    // The same two types are offered in every case, whatever is attached.
    EXPECT_EQ(form.cableTypes.entries, (Entries{"USB", "USB2"}));
    EXPECT_EQ(form.cableTypes.text, c.type);
    EXPECT_EQ(form.ports.entries, c.ports);
    EXPECT_EQ(form.ports.text, c.chosen);
}

// The case names become part of the test names, so each must be unique and hold only letters,
// digits and underscores. With no FTDI cable attached, a board set to USB2 still lists EzUSB-0;
// with FTDI cables alone, a board set to USB is switched to USB2.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoardSetupOpening,
    ::testing::Values(
        Opening{"NothingAttached", {}, "", "", "USB", {"EzUSB-0"}, "EzUSB-0"},
        // The EZ-USB cables are not searched for an FTDI board.
        Opening{"FtdiBoardWithoutFtdiCable", {kEz0}, "USB2", "FTUSB-0", "USB2", {"EzUSB-0"}, "EzUSB-0"},
        Opening{"NoEzUsbCableSwitchesToFtdi", {kFt0, kFt1}, "USB", "", "USB2", {"FTUSB-0", "FTUSB-1"}, "FTUSB-0"},
        Opening{"TheBoardsPortIsChosen", {kFt0, kFt1}, "USB2", "FTUSB-1", "USB2", {"FTUSB-0", "FTUSB-1"}, "FTUSB-1"},
        // A run leaves the job's texts in lower case.
        Opening{"LowerCaseTextsNameTheirEntries", {kFt0, kFt1}, "usb2", "ftusb-1", "USB2", {"FTUSB-0", "FTUSB-1"},
                "FTUSB-1"},
        Opening{"AGonePortFallsBackToTheFirst", {kFt0}, "USB2", "FTUSB-4", "USB2", {"FTUSB-0"}, "FTUSB-0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The port list is filled anew at each change of type, from the cables attached at that moment.
TEST(BoardSetup, ACableTypeListsItsOwnPorts)
{
    fleettest::FakeCables cables;
    cables.list = {kEz0, kFt0, kFt1};
    BoardSetupForm form(cables, "/log", "/bin");
    form.Open();
    form.CableTypeChanged("USB2");
    EXPECT_EQ(form.ports.entries, (Entries{"FTUSB-0", "FTUSB-1"}));
    form.CableTypeChanged("USB");
    EXPECT_EQ(form.ports.entries, (Entries{"EzUSB-0"}));
    // With nothing attached the FTDI type still offers one entry, FTUSB-0, rather than an empty
    // box.
    cables.list = {};
    form.CableTypeChanged("USB2");
    EXPECT_EQ(form.ports.entries, (Entries{"FTUSB-0"}));
    EXPECT_EQ(form.ports.text, "FTUSB-0");
}

// Takes one form through none, one and several cables, so each step starts from the state the one
// before it left.
TEST(BoardSetup, AutoDetectChoosesOneAsksAmongSeveralAndSaysWhenNone)
{
    fleettest::FakeCables cables;
    BoardSetupForm form(cables, "/log", "/bin");
    form.Open();
    std::vector<fleet::DetectedCable> found;
    std::string message;
    EXPECT_EQ(form.AutoDetect(found, message), BoardSetupForm::Detected::None);
    // rfind with position 0 gives 0 only if the message begins with this text; the finds below
    // check the rest.
    EXPECT_EQ(message.rfind("Failed to Load BVK Windows USB Driver.\r\n\r\nNo EZ-USB or FTDI cable is attached to "
                            "this computer.\r\n",
                            0),
              0u)
        << message;
    EXPECT_NE(message.find("\"Cables on Linux\""), std::string::npos) << message;
    EXPECT_EQ(message.find("Help topic"), std::string::npos) << message;
    EXPECT_EQ(form.ports.entries, (Entries{"EzUSB-0"})); // nothing changed

    // A single cable is put into the boxes at once, without a call of Choose.
    cables.list = {kFt1};
    EXPECT_EQ(form.AutoDetect(found, message), BoardSetupForm::Detected::One);
    EXPECT_EQ(form.cableTypes.text, "USB2");
    EXPECT_EQ(form.ports.text, "FTUSB-1");

    // The FTDI cable is listed first, yet the EZ-USB one is expected first: the result does not
    // follow the order of the list.
    cables.list = {kFt0, kEz0};
    ASSERT_EQ(form.AutoDetect(found, message), BoardSetupForm::Detected::Several);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].cableType + " " + found[0].portSetting + " " + found[0].description, "USB EzUSB-0 bus 1-1");
    EXPECT_EQ(found[1].cableType + " " + found[1].portSetting, "USB2 FTUSB-0");
    form.Choose(found[0]);
    EXPECT_EQ(form.cableTypes.text, "USB");
    EXPECT_EQ(form.ports.text, "EzUSB-0");
}

// Judged by the name's ending, in upper or lower case: neither path is created here, and "Xcf"
// passes.
TEST(BoardSetup, BrowseTakesChainFilesOnly)
{
    fleettest::FakeCables cables;
    const BoardSetupForm form(cables, "/log", "/bin");
    std::string message;
    EXPECT_TRUE(form.Browsed("/jobs/Board.Xcf", message));
    EXPECT_FALSE(form.Browsed("/jobs/board.jed", message));
    EXPECT_EQ(message, "XCF Source File is not valid\r\n");
}

TEST(BoardSetup, OkNeedsAFileAndACableThatOpens)
{
    fleettest::Folder folder;
    const std::string chain = folder.File("board.xcf");
    fleettest::WriteText(chain, "<xcf/>");
    fleettest::FakeCables cables;
    cables.open = true; // opened by an earlier dialog: let go of at the start
    cables.list = {kFt0, kFt1};
    BoardSetupForm form(cables, "/logs/fleet.log", "/bin");
    // The constructor itself closes, before Open is called.
    EXPECT_EQ(cables.closes, 1);
    form.Open();
    std::string message;
    EXPECT_FALSE(form.Ok("Left", "", "USB2", "FTUSB-1", message));
    EXPECT_EQ(message, "Please Select Project Setting File.\r\n");

    // Of the two failures tried, -78 makes Ok fail with a message, while -5 below lets it succeed.
    cables.openResults["FTUSB-1"] = -78;
    EXPECT_FALSE(form.Ok("Left", chain, "USB2", "FTUSB-1", message));
    EXPECT_EQ(message.rfind("Error detecting qorDOWNLOAD USB cable.\r\n", 0), 0u);

    cables.openResults["FTUSB-1"] = -5; // reported by the run, not here
    ASSERT_TRUE(form.Ok("Left", chain, "USB2", "FTUSB-1", message));
    EXPECT_EQ(cables.opened.back(), "USB2 FTUSB-1");
    EXPECT_EQ(form.fields.ref, "Left");
    EXPECT_EQ(form.fields.file, chain);
    EXPECT_EQ(form.fields.port, "FTUSB-1");
    // Taken from the attached cable of that port: Ok is given no port id.
    EXPECT_EQ(form.fields.portId, "bus 2-2");
    EXPECT_EQ(form.fields.fileTime, fleet::FileTimeText(chain));
    EXPECT_EQ(form.fields.fileTime.size(), 17u); // "%m/%d/%y %H:%M:%S"
}

} // namespace
