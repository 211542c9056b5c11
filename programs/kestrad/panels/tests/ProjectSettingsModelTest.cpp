// Kestrad's Project Settings without its window: what the dialog offers for
// the project's device and chain, and what OK gives back.

#include <gtest/gtest.h>

#include <string>

#include "programs/kestrad/panels/ProjectSettingsModel.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

using kestrad::ProjectSettings;
using kestrad::ProjectSettingsModel;

// Each row goes through the whole dialog once: settings in, controls checked, OK, settings out.
// Nothing is edited, so whatever differs between in and out is decided by the device and the
// chain.
TEST(KestradProjectSettings, TheDeviceAndChainDecideReinitializeAndTheQorenPin)
{
    struct Case {
        const char* name;
        const char* device;
        const char* family;
        int chainKind;
        bool hasQoren;
        bool connected;
        // What the dialog shows.
        bool reinitEnabled, qorenShown, radiosEnabled, connectedTicked;
        // What OK gives back untouched.
        bool reinitOut, connectedOut;
    };
    // Chain kind 1 leaves the pin to the user. Kinds 0 and 2 tick it and lock the radios, so false
    // goes in and true comes out; without the pin, true goes in and false comes out.
    const Case cases[] = {
        {"jtagChainPinOpen", "sf256", "SimFuse", 1, true, false, true, true, true, false, true, false},
        {"jtagChainPinWired", "sf256", "SimFuse", 1, true, true, true, true, true, true, true, true},
        {"zevChainAlwaysDrivesIt", "sf256", "SimFuse", 0, true, false, true, true, false, true, true, true},
        {"twoChainsAlwaysDriveIt", "sf256", "SimFuse", 2, true, false, true, true, false, true, true, true},
        {"noQorenPin", "sf256", "SimFuse", 1, false, true, true, false, false, false, true, false},
        {"svfDeviceIsNotReinitialized", "JTAG-SVF", "SimFuse", 1, false, false, false, false, false, false, false,
         false},
        {"ieee1532FamilyIsNotReinitialized", "cpld1532", "IEEE 1532", 1, false, false, false, false, false, false,
         false, false},
        {"customFamilyIsNotReinitialized", "mine", "Custom", 1, false, false, false, false, false, false, false,
         false},
    };
    for (const Case& c : cases) {
        shelltest::TestShell shell;
        ProjectSettings f;
        f.device = c.device;
        f.family = c.family;
        f.chainKind = c.chainKind;
        f.hasQoren = c.hasQoren;
        f.qorenConnected = c.connected;
        // Always true on the way in, so a false after OK means that the model cleared it for a
        // device that does not support it.
        f.reinitialize = true;
        // The model writes back into f on OK, so f has to outlive it and is read directly
        // afterwards.
        ProjectSettingsModel m(shell.context, f);
        m.OnInitDialog();
        EXPECT_EQ(m[kestrad::kPsReinitialize].enabled, c.reinitEnabled) << c.name;
        // The tick follows the enabled state: with true stored, a box that cannot be used is shown
        // empty.
        EXPECT_EQ(m[kestrad::kPsReinitialize].checked, c.reinitEnabled) << c.name;
        for (int id : {kestrad::kPsMarkQoren, kestrad::kPsPinConnected, kestrad::kPsPinDisconnected})
            EXPECT_EQ(m[id].shown, c.qorenShown) << c.name << " " << id;
        // For a hidden pin the radios' enabled state is not checked, since nobody can reach them.
        if (c.qorenShown) {
            EXPECT_EQ(m[kestrad::kPsPinConnected].enabled, c.radiosEnabled) << c.name;
            EXPECT_EQ(m[kestrad::kPsPinDisconnected].enabled, c.radiosEnabled) << c.name;
        }
        EXPECT_EQ(m[kestrad::kPsPinConnected].checked, c.connectedTicked) << c.name;
        EXPECT_EQ(m[kestrad::kPsMarkQoren].checked, c.connectedTicked) << c.name;
        // A disabled box takes no click.
        m.OnClicked(kestrad::kPsReinitialize);
        // Two clicks return an enabled box to its tick, and a disabled one ignores both, so the
        // state is the untouched one either way.
        m.OnClicked(kestrad::kPsReinitialize);
        ASSERT_TRUE(m.OnOK()) << c.name;
        EXPECT_EQ(f.reinitialize, c.reinitOut) << c.name;
        EXPECT_EQ(f.qorenConnected, c.connectedOut) << c.name;
    }
}

TEST(KestradProjectSettings, AvoidTlrHoldsBothStatesAtRtiAndOkRefusesADelayOutOfRange)
{
    shelltest::TestShell shell;
    ProjectSettings f;
    f.startTap = "rti";
    f.endTap = "";
    f.tckDelay = 0;
    // Set to true so that a model which loses it on OK is noticed at the end.
    f.parity = true;
    f.comment = "socket";
    ProjectSettingsModel m(shell.context, f);
    m.OnInitDialog();
    EXPECT_EQ(m[kestrad::kPsStartTap].box.text, "RTI") << "a state stored in lower case shows in upper case";
    EXPECT_EQ(m[kestrad::kPsEndTap].box.text, "TLR");
    EXPECT_EQ(m[kestrad::kPsTckDelay].text, "1") << "a stored delay of 0 shows as 1";

    m.OnClicked(kestrad::kPsAvoidTlr);
    EXPECT_EQ(m[kestrad::kPsStartTap].box.text, "RTI");
    EXPECT_EQ(m[kestrad::kPsEndTap].box.text, "RTI");
    EXPECT_FALSE(m[kestrad::kPsEndTap].enabled);
    // Unticking gives back the end state shown before the tick and unlocks its box.
    m.OnClicked(kestrad::kPsAvoidTlr);
    EXPECT_EQ(m[kestrad::kPsEndTap].box.text, "TLR");
    EXPECT_TRUE(m[kestrad::kPsEndTap].enabled);
    // Ticked once more, so that OK has a forced end state to hand back.
    m.OnClicked(kestrad::kPsAvoidTlr);

    // One above the range, one below it, nothing at all, and a number with a letter behind it. A
    // typed 0 is refused, unlike the stored 0 that was raised to 1.
    for (const char* bad : {"11", "0", "", "3x"}) {
        m[kestrad::kPsTckDelay].text = bad;
        EXPECT_FALSE(m.OnOK()) << bad;
    }
    // 10 is the upper limit and passes, so the next refusal can come from the comment alone, which
    // is one character over 200.
    m[kestrad::kPsTckDelay].text = "10";
    m[kestrad::kPsComment].text = std::string(201, 'c');
    EXPECT_FALSE(m.OnOK());
    // The whole list is compared: five refusals give five boxes, and neither the start nor the
    // ticks add another.
    EXPECT_EQ(shell.ui.Texts("box"), (std::vector<std::string>{
                                         "Please enter an integer between 1 and 10.",
                                         "Please enter an integer between 1 and 10.",
                                         "Please enter an integer between 1 and 10.",
                                         "Please enter an integer between 1 and 10.",
                                         "Please enter no more than 200 characters."}));
    m[kestrad::kPsComment].text = "socket 2";
    ASSERT_TRUE(m.OnOK());
    EXPECT_TRUE(f.avoidTlr);
    // The forced state is what gets stored: the empty end state that went in comes back as RTI,
    // and the lower-case start state in upper case.
    EXPECT_EQ(f.startTap, "RTI");
    EXPECT_EQ(f.endTap, "RTI");
    EXPECT_EQ(f.tckDelay, 10);
    EXPECT_EQ(f.comment, "socket 2");
    EXPECT_TRUE(f.parity) << "no control shows it: it comes back as it went";
}

} // namespace
