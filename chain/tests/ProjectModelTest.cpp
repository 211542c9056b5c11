/*
 * Checks the project side of the chain model: pin settings and flags in the project options,
 * actions with their procedures, and a project's chains and their copies. Pin texts are parsed
 * into a pin list that also drives the connected flags, and copying a project rebuilds those flags
 * from the pins. Lookups report failure through special values such as 9, 0xFF, null or index 0,
 * and some of these can also be genuine results. Several tests reuse one object, so later checks
 * rely on the state left by earlier calls.
 */
#include <gtest/gtest.h>

#include "chain/IscActionList.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"

namespace {

TEST(PinSetting, ParsesEntriesAndMarksConnectedPins)
{
    XcfProjectOption options;
    // An entry is a pin name, white space, a state and a closing semicolon, which the last entry
    // needs as well. The result is 0 on success, -1 for malformed text and 1 for null.
    EXPECT_EQ(options.PinSetUp("TRST HIGH;PROG LOW;"), 0);
    ASSERT_EQ(options.GetPinCount(), 2);
    EXPECT_STREQ(options.GetPinName(0), "TRST");
    EXPECT_EQ(options.GetPinState("TRST"), HIGH);
    EXPECT_EQ(options.GetPinState(1), LOW);
    EXPECT_EQ(options.IsTRSTConnect(), 1);
    EXPECT_EQ(options.IsPROGConnect(), 1);
    // 9 stands for a pin that is not in the list, whether it is asked for by name or by index.
    EXPECT_EQ(options.GetPinState("DONE"), 9);
    EXPECT_EQ(options.GetPinState(2), 9);
    EXPECT_EQ(options.GetPinName(2), nullptr);
}

TEST(PinSetting, MalformedAndSpecialTexts)
{
    struct Case {
        const char* text;
        int result;
        int pins;
    };
    // Parsing stops at the first bad entry but keeps the pins read before it. In the first row
    // PROG lacks its semicolon, so the result is -1 with TRST still stored; the leading semicolon
    // in the second row stops it before any pin is added.
    const Case cases[] = {
        {"TRST HIGH;PROG LOW", -1, 1},
        {";TRST HIGH;", -1, 0},
        {"TRST;", -1, 0},
        {"DONE X;", 0, 1},
        {"  INIT\tlow ;\r\n", 0, 1},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        XcfProjectOption options;
        EXPECT_EQ(options.PinSetUp(c.text), c.result) << c.text;
        EXPECT_EQ(options.GetPinCount(), c.pins) << c.text;
    }
    XcfProjectOption options;
    options.PinSetUp("DONE X;");
    // An unknown state word is no error: the pin is stored as ABSENT, and an absent pin does not
    // raise its connected flag.
    EXPECT_EQ(options.GetPinState("DONE"), ABSENT);
    EXPECT_EQ(options.IsDONEConnect(), 0);
    options.PinSetUp("INIT\tlow;"); // state words are case-sensitive
    EXPECT_EQ(options.GetPinState("INIT"), ABSENT);
    // Null leaves the pins as they are. The one pin counted below is INIT, since parsing its text
    // had replaced DONE.
    EXPECT_EQ(options.PinSetUp(nullptr), 1);
    EXPECT_EQ(options.GetPinCount(), 1);
}

TEST(PinSetting, AddSetDeleteAndConnectedFlags)
{
    XcfProjectOption options;
    EXPECT_NE(options.AddPin("PROG", HIGH), 0u);
    EXPECT_EQ(options.IsPROGConnect(), 1);
    options.AddPin("PROG", ABSENT); // existing: state changes, flag stays
    EXPECT_EQ(options.GetPinCount(), 1);
    EXPECT_EQ(options.GetPinState("PROG"), ABSENT);
    EXPECT_EQ(options.IsPROGConnect(), 1);
    // Overwrites entry 0 in place, so PROG becomes DONE. Unlike AddPin, SetPin does not raise the
    // connected flag, even for a LOW pin.
    options.SetPin(0, "DONE", LOW);
    EXPECT_EQ(options.GetPinState("DONE"), LOW);
    EXPECT_EQ(options.IsDONEConnect(), 0);
    options.DeletePin("DONE");
    EXPECT_EQ(options.GetPinCount(), 0);

    // These two flags are raised by hand with no pin behind them, to show that DeleteAllPin clears
    // the flags as well as the list.
    options.SetQORENConnect(1);
    options.SetINITConnect(1);
    options.AddPin("TRST", LOW);
    options.DeleteAllPin();
    EXPECT_EQ(options.IsQORENConnect() + options.IsINITConnect() + options.IsTRSTConnect(), 0);
}

TEST(ProjectOption, FlagWordAndDefaults)
{
    XcfProjectOption options;
    EXPECT_EQ(options.GetTCKDelay(), 1);
    EXPECT_EQ(options.GetDeviceSelectPos(), -1);
    EXPECT_EQ(options.IsSequentialEnableDisable(), 1);
    options.SetAvoidTLR(1);
    // Any bits of the 7 beyond the on state are dropped: the word gets 0x4 beside the 0x1 of
    // SetAvoidTLR, giving 0x5. GetDeGlitch returns the masked bit, 4, and IsDeGlitch returns 1.
    options.SetDeglitch(7);
    EXPECT_EQ(options.GetFlags(), 0x5u);
    EXPECT_EQ(options.GetDeGlitch(), 4);
    EXPECT_EQ(options.IsDeGlitch(), 1);
    EXPECT_EQ(options.GetContinueOnError(), 0);
    options.SetAvoidTLR(0);
    EXPECT_EQ(options.GetFlags(), 0x4u);
}

TEST(Actions, ProceduresAndOptionBits)
{
    XcfAction action;
    EXPECT_FALSE(action.Initialize(0));
    ASSERT_TRUE(action.Initialize(3));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(action.GetProcOption(i), 0xFF);
        // 0xFF means unset although all its bits are on, so the queries must check for it before
        // testing single bits; otherwise a fresh procedure would count as optional, recommended,
        // proprietary and executed.
        EXPECT_FALSE(action.IsOptional(i) || action.IsRecommended(i) || action.IsProprietary(i)
                     || action.IsExecute(i));
    }
    EXPECT_FALSE(action.Initialize(0)); // keeps the procedures
    EXPECT_EQ(action.GetNumberOfProcedure(), 3);

    action.SetProcOption(0, 0x03);
    // Execution is bit 0x80: 0x03 becomes 0x83, and switching it off gives back 0x03.
    action.SetProcExecute(0, true);
    EXPECT_EQ(action.GetProcOption(0), 0x83);
    action.SetProcExecute(0, false);
    EXPECT_EQ(action.GetProcOption(0), 0x03);
    // Starting from 0 gives 0x80. Setting the bit straight into 0xFF would change nothing and
    // leave the procedure unset.
    action.SetProcExecute(1, true); // unset counts as 0
    EXPECT_EQ(action.GetProcOption(1), 0x80);
    EXPECT_TRUE(action.IsExecute(1));
    EXPECT_FALSE(action.SetProcExecute(3, true));
    EXPECT_FALSE(action.SetProcOption(-1, 1));
    // An index past the end reads as 0xFF too, just like an unset procedure.
    EXPECT_EQ(action.GetProcOption(3), 0xFF);
    EXPECT_EQ(action.SetProcedureName(3, "x"), nullptr);
    EXPECT_STREQ(action.SetProcedureName(2, "verify"), "verify");
    EXPECT_EQ(action.GetProcedureName(0), nullptr);
}

TEST(Actions, ListIndexSelectionAndCopy)
{
    IscActionList list;
    EXPECT_EQ(list.GetSelectedActionName(), nullptr);
    list.NewAction()->SetActionName("erase");
    XcfAction* program = list.NewAction();
    program->SetActionName("program");
    program->Initialize(2);
    program->SetProcedureName(1, "p");
    program->SetProcOption(1, 0x01);
    // Leaves a null name in the list, which the name search below has to pass over when it looks
    // for "verify".
    list.NewAction(); // nameless
    list.SetActionProprietary();

    EXPECT_EQ(list.GetActionIndex("erase"), 0);
    EXPECT_EQ(list.GetActionIndex("program"), 1);
    // 0 is also "not found".
    EXPECT_EQ(list.GetActionIndex("verify"), 0);
    EXPECT_EQ(list.GetActionIndex(nullptr), 0);
    list.SetSelectedAction(1);
    EXPECT_STREQ(list.GetSelectedActionName(), "program");

    IscActionList copy(&list);
    EXPECT_EQ(copy.GetActionCount(), 3);
    EXPECT_STREQ(copy.GetSelectedActionName(), "program");
    // The proprietary mark set on the source list is not carried over, while the selected index
    // is.
    EXPECT_FALSE(copy.IsActionProprietary());
    EXPECT_EQ(copy.GetAction(1)->GetProcOption(0), 0xFF);
    EXPECT_EQ(copy.GetAction(1)->GetProcOption(1), 0x01);
    EXPECT_STREQ(copy.GetAction(1)->GetProcedureName(1), "p");
    EXPECT_EQ(copy.GetAction(2)->GetActionName(), nullptr);

    XcfAction single(program);
    EXPECT_EQ(single.GetProcOption(0), 0xFF);
    EXPECT_EQ(single.GetProcOption(1), 0x01);
    EXPECT_EQ(single.GetProcedureIndex(), 0);

    list.DeleteActionList();
    EXPECT_EQ(list.GetActionCount(), 0);
    // Deleting the actions leaves the selected index at 1. It now points outside the list, so the
    // name lookup has to check the range and answers null.
    EXPECT_EQ(list.GetSelectedAction(), 1);
    EXPECT_EQ(list.GetSelectedActionName(), nullptr);
}

TEST(Project, ChainsByIndexAndName)
{
    XcfProject project;
    EXPECT_STREQ(project.GetComment(), "");
    EXPECT_EQ(project.GetVersion(), nullptr);
    EXPECT_EQ(project.GetLastChain(), nullptr);
    project.NewChain(); // no communication text: never found by name
    XcfChain* jtag = project.NewChain();
    jtag->SetComm("JTAG");
    jtag->NewDevice()->SetName("d0");
    project.NewChain()->SetComm("JTAG");

    // Two chains carry this name and the first one is returned; the comparison is case-sensitive.
    EXPECT_EQ(project.GetChain("JTAG"), jtag);
    EXPECT_EQ(project.GetChain("jtag"), nullptr);
    EXPECT_EQ(project.GetChain(3), nullptr);
    EXPECT_STREQ(project.GetDevice("JTAG", 0)->GetName(), "d0");
    EXPECT_EQ(project.GetDevice("JTAG", 1), nullptr);
    EXPECT_EQ(project.GetDevice("SPI", 0), nullptr);

    project.DeleteChain("JTAG");
    EXPECT_EQ(project.GetChainCount(), 2);
    // One chain named JTAG remains, the second, which has no devices. The lookup now lands there
    // and finds nothing at index 0.
    EXPECT_EQ(project.GetDevice("JTAG", 0), nullptr);
    // An index outside the list is ignored, so just the next call removes a chain.
    project.DeleteChain(5);
    project.DeleteChain(0);
    EXPECT_EQ(project.GetChainCount(), 1);
}

TEST(Project, DeepCopyTakesConnectedFlagsFromThePins)
{
    XcfProject source;
    source.SetVersion("9.1");
    source.NewChain()->NewDevice()->SetName("d");
    XcfProjectOption* options = source.GetOptions();
    options->SetProgramMode("turbo");
    options->SetContinueOnError(1);
    options->SetTCKDelay(4);
    options->AddPin("TRST", HIGH);
    options->SetQORENConnect(1); // a flag without a pin is not copied
    source.GetUSBOptions()->SetPortName("USB21");
    // No pin is added here, yet this flag is expected in the copy: USB options copy their flags
    // directly, whereas the project options rebuild theirs from the pins.
    source.GetUSBOptions()->SetPROGConnect(true);

    XcfProject copy(&source);
    EXPECT_STREQ(copy.GetVersion(), "9.1");
    EXPECT_STREQ(copy.GetComment(), "");
    ASSERT_EQ(copy.GetChainCount(), 1);
    EXPECT_NE(copy.GetChain(0), source.GetChain(0));
    EXPECT_STREQ(copy.GetChain(0)->GetDevice(0)->GetName(), "d");
    EXPECT_STREQ(copy.GetOptions()->GetProgramMode(), "turbo");
    EXPECT_EQ(copy.GetOptions()->IsContinueOnError(), 1);
    EXPECT_EQ(copy.GetOptions()->GetTCKDelay(), 4);
    // TRST is connected in the copy because its HIGH pin was carried over.
    EXPECT_EQ(copy.GetOptions()->IsTRSTConnect(), 1);
    EXPECT_EQ(copy.GetOptions()->IsQORENConnect(), 0);
    EXPECT_STREQ(copy.GetUSBOptions()->GetPortName(), "USB21");
    EXPECT_TRUE(copy.GetUSBOptions()->IsPROGConnect());

    XcfProject empty;
    XcfProject emptyCopy(&empty);
    // An unset version stays null in a copied project, while an unset comment reads as an empty
    // string.
    EXPECT_EQ(emptyCopy.GetVersion(), nullptr);
}

} // namespace
