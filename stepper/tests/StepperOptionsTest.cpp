/*
 * Checks how the STAPL options pass between stored text and the dialog's fields, using a
 * RecordingHost whose profile map takes the place of the settings store. Reading turns entries
 * into fields and fills in a default where a key is missing. Applying checks the fields one after
 * another and stores each accepted one at once, so a refusal leaves the earlier values saved. The
 * tests pin that order, the key names and the messages, so moving a check changes what a failed OK
 * leaves behind.
 */
#include <gtest/gtest.h>

#include "stepper/StepperOptions.h"
#include "widgets/models/RecordingHost.h"

namespace {

using stepper::ApplyStepperOptions;
using stepper::ReadStepperOptions;
using stepper::StaplOptionsKind;
using stepper::StepperOptionsFields;

// Profile keys are flat strings, section and name joined by a slash: Key("HIR") gives "Stapl
// Stepper Options/HIR".
std::string Key(const char* key) { return std::string("Stapl Stepper Options/") + key; }

TEST(StaplOptions, AnEmptyProfileOpensWithTheDefaults)
{
    widgets::RecordingHost host;
    const StepperOptionsFields f = ReadStepperOptions(host, StaplOptionsKind());
    EXPECT_EQ(f.frequency, "1");
    EXPECT_EQ(f.vendor, "JTAG STANDARD");
    EXPECT_EQ(f.startState, "TLR");
    EXPECT_EQ(f.hir + f.tir + f.hdr + f.tdr, "0000");
    EXPECT_FALSE(f.ignoreHeaderTrailer);
    EXPECT_FALSE(f.continueOnError);
}

TEST(StaplOptions, StoredValuesAreShownAsStored)
{
    widgets::RecordingHost host;
    host.profile = {{Key("frequency"), "10"},       {Key("Vendor"), "xilinx"}, {Key("StartTAP Option"), "RTI"},
                    {Key("HIR"), "4"},              {Key("TDR"), "2"},         {Key("Ignore Data Option"), "TRUE"},
                    {Key("ContinueOnError Option"), "true"}};
    const StepperOptionsFields f = ReadStepperOptions(host, StaplOptionsKind());
    EXPECT_EQ(f.frequency, "10");
    EXPECT_EQ(f.vendor, "xilinx");
    EXPECT_EQ(f.startState, "RTI");
    EXPECT_EQ(f.hir, "4");
    EXPECT_EQ(f.tdr, "2");
    // TIR has no entry in this profile, so defaults are filled in key by key, not just when the
    // whole profile is empty.
    EXPECT_EQ(f.tir, "0");
    EXPECT_TRUE(f.ignoreHeaderTrailer);
    EXPECT_FALSE(f.continueOnError); // only exactly "TRUE"

    // A stored frequency that is not on offer reads back as an empty string rather than as the
    // default "1". ApplyStepperOptions refuses the same "12" further down.
    host.profile[Key("frequency")] = "12";
    EXPECT_EQ(ReadStepperOptions(host, StaplOptionsKind()).frequency, ""); // no item selected
}

TEST(StaplOptions, OkSavesEveryValueTrimmedAndAsTyped)
{
    widgets::RecordingHost host;
    StepperOptionsFields f;
    f.frequency = " 10 ";
    f.vendor = "ALTERA";
    // The start state is checked without regard to case but keeps its spelling: "rTi" passes and
    // is stored as "rTi", not "RTI".
    f.startState = "rTi";
    f.hir = "3";
    // An empty count is not an error; it is stored as "0".
    f.tdr = "";
    f.ignoreHeaderTrailer = true;
    EXPECT_EQ(ApplyStepperOptions(host, StaplOptionsKind(), f), std::nullopt);
    EXPECT_EQ(host.profile[Key("frequency")], "10");
    EXPECT_EQ(host.profile[Key("Vendor")], "ALTERA");
    EXPECT_EQ(host.profile[Key("StartTAP Option")], "rTi");
    EXPECT_EQ(host.profile[Key("HIR")], "3");
    EXPECT_EQ(host.profile[Key("TDR")], "0");
    EXPECT_EQ(host.profile[Key("Ignore Data Option")], "TRUE");
    EXPECT_EQ(host.profile[Key("ContinueOnError Option")], "FALSE");
}

TEST(StaplOptions, TheFirstInvalidValueStopsTheRest)
{
    struct Case {
        const char* name;
        StepperOptionsFields fields;
        const char* message;
        std::vector<const char*> saved;
    };
    StepperOptionsFields badFrequency;
    badFrequency.frequency = "12";
    StepperOptionsFields badVendor;
    badVendor.vendor = "ACME";
    StepperOptionsFields badStart;
    badStart.vendor = "BRENVOK";
    badStart.startState = "PAUSE";
    StepperOptionsFields bigHeader;
    bigHeader.vendor = "BRENVOK";
    bigHeader.startState = "TLR";
    bigHeader.hir = "3000000000";
    // HIR becomes valid here so that TIR, one above 2147483647, is the only value to refuse.
    StepperOptionsFields bigTrailer = bigHeader;
    bigTrailer.hir = "1";
    bigTrailer.tir = "2147483648";
    // The trailer counts are handled before the header counts. A bad HIR finds TIR and TDR already
    // saved, while a bad TIR stops before TDR and leaves even the valid HIR of "1" unsaved.
    const Case cases[] = {
        {"frequency", badFrequency, "Default frequency is not Valid.", {}},
        {"vendor", badVendor, "STAPL Vendor is not Valid.", {"frequency"}},
        {"start", badStart, "JTAG TAP machine starting state  is not Valid.", {"frequency", "Vendor"}},
        {"header", bigHeader, "Instruction Header is not Valid.", {"frequency", "Vendor", "StartTAP Option", "TIR", "TDR"}},
        {"trailer", bigTrailer, "Instruction Trailer is not Valid.", {"frequency", "Vendor", "StartTAP Option"}},
    };
    for (const Case& c : cases) {
        widgets::RecordingHost host;
        EXPECT_EQ(ApplyStepperOptions(host, StaplOptionsKind(), c.fields), std::string(c.message)) << c.name;
        std::vector<std::string> expected;
        for (const char* k : c.saved)
            expected.push_back(Key(k));
        std::vector<std::string> saved;
        for (const auto& [k, v] : host.profile)
            saved.push_back(k);
        // The table lists keys in the order they are checked, but the profile yields them in key
        // order, so the expected list is sorted before the comparison.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(saved, expected) << c.name;
    }
}

TEST(StaplOptions, TheLargestCountIsTaken)
{
    widgets::RecordingHost host;
    StepperOptionsFields f;
    f.vendor = "JTAG STANDARD";
    f.startState = "TLR";
    // The upper limit is the largest signed 32-bit value, 2^31 - 1, and is itself accepted; one
    // more is refused in the test above.
    f.hdr = "2147483647";
    EXPECT_EQ(ApplyStepperOptions(host, StaplOptionsKind(), f), std::nullopt);
    EXPECT_EQ(host.profile[Key("HDR")], "2147483647");
}

} // namespace
