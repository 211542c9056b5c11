// The panel's small handlers: run options within their ranges, the
// operation's key button, the adapter's setting, the ISC direction buttons.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProjectOption.h"
#include "programs/kestrad/engine/tests/KestradTestSupport.h"

namespace {

// Fixture with a loaded panel and the sf256 project chosen, so the handlers have a project, a
// chain and a device to write into. A fatal failure in SetUp keeps the test body from running,
// which lets the tests use Project() without a null check.
class PanelHandlers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(p.loaded, 0);
        p.Choose("sf256");
        ASSERT_NE(p.panel->Project(), nullptr);
    }
    kestradtest::Panel p;
};

// One answer to the run options dialog, and whether the panel should take it.
struct OptionsCase {
    const char* name;
    kestrad::RunOptions options;
    bool taken;
};

// Limits holds high values that must still be taken. Each refused row puts a single field just
// outside its range, such as 10001 where 10000 is taken, so a missing check fails under its own
// name.
const OptionsCase optionCases[] = {
    {"Defaults", {1, 1, 0, 0, false}, true},        {"Limits", {1000000, 10000, 1000000, 1000000, true}, true},
    {"NoRepetition", {0, 1, 0, 0, false}, false},   {"TooManyErrors", {3, 10001, 0, 0, false}, false},
    {"NegativeDelay", {3, 1, -1, 0, false}, false}, {"LongPowerOnDelay", {3, 1, 0, 1000001, false}, false},
};

class RunOptionRanges : public PanelHandlers, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(RunOptionRanges, AreTakenOnlyWithinTheirRanges)
{
    // No row has 7 repetitions, so finding 7 afterwards means that the answer was refused.
    // TooManyErrors, for example, must leave 7 and not its own 3.
    p.panel->m_run.repetitions = 7;
    p.ui.runOptions.push_back(GetParam().options);
    p.panel->EditRepetitiveDownload();
    EXPECT_EQ(p.panel->m_run.repetitions, GetParam().taken ? GetParam().options.repetitions : 7);
}

// The row names become part of the test names, so they must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Options, RunOptionRanges, ::testing::ValuesIn(optionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelHandlers, TheDataFileIsKeptAsTyped)
{
    // The blanks around the path must go, while its mixed case stays.
    p.panel->View()[kestrad::kDataFile].text = "  /Data/Board.jed ";
    // Cleared first, so that the star in the title comes from the handler.
    p.panel->SetModified(false);
    p.panel->OnDataFileChanged();
    EXPECT_EQ(p.panel->m_strDataFile, "/Data/Board.jed");
    EXPECT_EQ(p.panel->View().title, "*");
}

// An SVF file gives the field its instruction length; one not there yet
// changes nothing, one without a length keeps the old one and says so.
TEST_F(PanelHandlers, AnSvfDataFileGivesItsInstructionLength)
{
    struct Case {
        const char* name;
        const char* text; // none: the file is not there
        const char* length;
        bool modified;
        bool refused;
    };
    const Case cases[] = {
        {"ir8.svf", "STATE RESET;\nSIR 8 TDI (01);\n", "8", true, false},
        {"later.svf", nullptr, "5", false, false},
        {"nosir.svf", "STATE RESET;\nRUNTEST 10 TCK;\n", "5", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = p.shell.folder.File(c.name);
        if (c.text)
            shelltest::WriteText(path, c.text);
        // The field starts at 5 for each row: ir8.svf must replace it with 8, the other two must
        // leave it.
        p.panel->View()[kestrad::kIrLength].text = "5";
        p.panel->SetModified(false);
        // The pane is not emptied between the rows, so the message is counted before and after the
        // call.
        const std::size_t said = p.Count("Failed to read the Instruction Length.");
        p.panel->View()[kestrad::kDataFile].text = path;
        p.panel->OnDataFileChanged();
        EXPECT_EQ(p.panel->View()[kestrad::kIrLength].text, c.length);
        EXPECT_EQ(p.panel->View().title.find('*') != std::string::npos, c.modified);
        EXPECT_EQ(p.Count("\r\n\tFailed to read the Instruction Length.\r\n"), said + (c.refused ? 1 : 0)) << p.Pane();
    }
}

// Entry 1 of the list must reach the first device of the first chain as its operation text. For
// this operation the key button must end up hidden.
TEST_F(PanelHandlers, AChosenOperationGoesIntoTheDevice)
{
    kestrad::ListState& ops = p.panel->View().operations;
    ops.entries = {"Erase,Program,Verify", "Verify Only"};
    ops.selected = 1;
    p.panel->OnOperationChanged();
    EXPECT_EQ(std::string(p.panel->Project()->GetChain(0)->GetDevice(0)->GetOperation()), "Verify Only");
    EXPECT_FALSE(p.panel->View().controls.at(kestrad::kKeyButton).shown);
}

// The setting must reach both the project's device and the hardware. Its third and fourth digits,
// 00, are the pair that CHardwarePanel::ReadySequence turns into the 1V8 lamp.
TEST_F(PanelHandlers, TheDefaultAdapterSetsTheLowVoltageSetting)
{
    p.panel->View().adapters.Select("Default");
    p.panel->OnAdapterChanged();
    EXPECT_EQ(std::string(p.panel->Project()->GetChain(0)->GetDevice(0)->GetKestradSetting()), "00001100");
    EXPECT_EQ(p.hardware.setting, "00001100");
    EXPECT_NE(p.Pane().find("Please select correct Voltage for current device."), std::string::npos);
}

// The dialog offers no hidden family; a refused pick keeps the setting and
// takes the unit's commands away until the unit is found again.
TEST_F(PanelHandlers, ADeviceSpecificAdapterTakesThePickedDevicesSetting)
{
    // Two picks are queued, one for each call of OnAdapterChanged: the SIM8 one is taken, the
    // DIP40 one is refused for its package.
    p.ui.devices.push_back(kestrad::DeviceChoice{"SimFuse", "sf256", "SIM8", "00110011"});
    p.ui.devices.push_back(kestrad::DeviceChoice{"SimFuse", "sf256", "DIP40", "11111111"});
    // Set by hand, so that the taken pick can be seen to leave it at 1 and the refused one to drop
    // it to 0.
    USE_KESTRAD_PROGRAMMER = 1;
    p.panel->View().adapters.Select("Device specific");
    p.panel->OnAdapterChanged();
    EXPECT_EQ(std::string(p.panel->Project()->GetChain(0)->GetDevice(0)->GetKestradSetting()), "00110011");
    EXPECT_EQ(p.hardware.setting, "00110011");
    EXPECT_EQ(USE_KESTRAD_PROGRAMMER, 1);
    const std::vector<std::string>& offered = p.ui.offeredFamilies;
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "KestradHidden"), 0);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "SimFuse"), 1);
    p.panel->OnAdapterChanged();
    EXPECT_EQ(std::string(p.panel->Project()->GetChain(0)->GetDevice(0)->GetKestradSetting()), "00110011");
    EXPECT_NE(p.Pane().find("\r\n\tDevice Package is not valid.\r\n"), std::string::npos) << p.Pane();
    EXPECT_EQ(USE_KESTRAD_PROGRAMMER, 0);
}

// A plain TEST, since the PanelHandlers fixture would choose a project.
TEST(PanelAdapters, WithoutAProjectNoAdapterChoiceDoesAnything)
{
    kestradtest::Panel p;
    ASSERT_EQ(p.loaded, 0);
    ASSERT_EQ(p.panel->Project(), nullptr);
    // Drops whatever loading recorded, so that an empty list at the end speaks for the adapter
    // choices alone.
    p.hardware.calls.clear();
    for (const char* adapter : {"Device specific", "Default"}) {
        p.panel->View().adapters.Select(adapter);
        p.panel->OnAdapterChanged();
    }
    EXPECT_TRUE(p.ui.requests.empty());
    EXPECT_TRUE(p.hardware.calls.empty());
}

TEST_F(PanelHandlers, TheDirectionButtonsShowOneIscFieldAndKeepBothTexts)
{
    kestrad::PanelView& v = p.panel->View();
    v[kestrad::kIscInputFile].text = "in.isc";
    v[kestrad::kIscOutputFile].text = "out.isc";
    p.panel->OnOutputIscFile();
    // A second press on the same button must not switch the fields back.
    p.panel->OnOutputIscFile();
    EXPECT_TRUE(v[kestrad::kIscOutputFile].shown);
    EXPECT_FALSE(v[kestrad::kIscInputFile].shown);
    p.panel->OnInputIscFile();
    EXPECT_TRUE(v[kestrad::kIscInputFile].shown);
    EXPECT_FALSE(v[kestrad::kIscOutputBrowse].shown);
    EXPECT_EQ(v[kestrad::kInputIscRadio].text, "1");
    // Hiding the output field must not clear its text.
    EXPECT_EQ(v[kestrad::kIscOutputFile].text, "out.isc");
}

TEST_F(PanelHandlers, TheSvfStepperNeedsAnSvfFile)
{
    p.panel->View()[kestrad::kDataFile].text = "board.jed";
    EXPECT_EQ(p.panel->LaunchSvfStepper(), 0);
    EXPECT_NE(p.Pane().find("SVF file is not found or invalid."), std::string::npos);
}

// The stepper runs beside the program on the SVF file, in the unit's mode
// with its setting, under supply; Kestrad waits for it and returns its code.
TEST_F(PanelHandlers, TheSvfStepperRunsOnTheFileUnderSupplyAndIsWaitedFor)
{
    // The stepper is looked for in the start directory, where this test later puts a script under
    // that name.
    const std::string stepper = p.shell.context.g_strStartDir + "/svfstepper";
    const std::string svf = p.shell.folder.File("board.svf");
    shelltest::WriteText(svf, "STATE RESET;\n");
    p.panel->View()[kestrad::kDataFile].text = " " + svf + " ";
    p.hardware.setting = "00101100";
    p.hardware.calls.clear();

    EXPECT_EQ(p.panel->LaunchSvfStepper(), 0);
    EXPECT_NE(p.Pane().find("\r\n\tError loading :" + stepper + "."), std::string::npos) << p.Pane();
    EXPECT_TRUE(p.hardware.calls.empty()) << "no supply for a stepper that is not there";

    const std::string seen = p.shell.folder.File("arguments.txt");
    // The script writes each argument followed by a bar, so their number and any stray blanks can
    // be seen, and its exit code 3 must come back as the result. The expected text has the path
    // without the blanks typed around it, then /m, then the hardware's setting.
    shelltest::WriteText(stepper, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + seen + "'\nexit 3\n");
    // The script needs the execute right to be started, which a newly written file need not have.
    std::filesystem::permissions(stepper, std::filesystem::perms::owner_all);
    EXPECT_EQ(p.panel->LaunchSvfStepper(), 3);
    EXPECT_EQ(shelltest::ReadText(seen), svf + "|/m|00101100|");
    // Exactly one switch on and one switch off, in that order.
    EXPECT_EQ(p.hardware.calls, (std::vector<std::string>{"vcc on", "vcc off"}));
}

} // namespace

namespace {

TEST_F(PanelHandlers, ProjectSettingsGoIntoThePanelAndTheProject)
{
    kestrad::ProjectSettings s;
    s.comment = "board 7";
    s.startTap = "RTI";
    s.tckDelay = 4;
    s.continueOnError = true;
    p.ui.settings.push_back(s);
    p.panel->SetModified(false);
    p.panel->EditProjectOptions();
    EXPECT_EQ(p.ui.shownSettings.device, "sf256");
    // The dialog is filled from the project before the edit, so it shows the delay 1, while the
    // project holds the answered 4 afterwards.
    EXPECT_EQ(p.ui.shownSettings.tckDelay, 1);
    const XcfProjectOption* o = p.panel->Project()->GetOptions();
    EXPECT_EQ(std::string(p.panel->Project()->GetComment()), "board 7");
    EXPECT_EQ(std::string(o->GetStartTAP()), "RTI");
    EXPECT_EQ(o->GetTCKDelay(), 4);
    EXPECT_TRUE(p.panel->m_bContinueOnError);
    EXPECT_EQ(p.panel->View().title, "*");
}

TEST_F(PanelHandlers, ProjectSettingsOutOfRangeAreRefused)
{
    // Both answers start with the delay 11; the second is then given the delay 1 and a comment of
    // 201 characters. The first edit is thus refused for its delay and the second for its comment.
    for (kestrad::ProjectSettings s : {kestrad::ProjectSettings{}, kestrad::ProjectSettings{}}) {
        s.tckDelay = 11;
        p.ui.settings.push_back(s);
    }
    p.ui.settings.back()->tckDelay = 1;
    p.ui.settings.back()->comment = std::string(201, 'c');
    p.panel->EditProjectOptions();
    p.panel->EditProjectOptions();
    EXPECT_EQ(p.panel->Project()->GetOptions()->GetTCKDelay(), 1);
    // GetComment may give null, from which a std::string must not be built.
    EXPECT_EQ(std::string(p.panel->Project()->GetComment() ? p.panel->Project()->GetComment() : ""), "");
    EXPECT_EQ(p.Count("Project Settings: a value is out of its range"), 2u);
}

} // namespace
