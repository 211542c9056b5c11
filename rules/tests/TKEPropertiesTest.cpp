/*
 * Checks the settings object for TKE generation and the rules that decide whether a project can be
 * turned into a given kind of TKE. The first tests cover defaults, text ownership, copying and the
 * version table. The SlimTest fixture then pairs a one-chain project with a small family database
 * and runs ValidateSlim on variations of it. The last test covers the burst check for versions 8
 * and 9. A validator returns false with a message on refusal and leaves the message untouched on
 * success.
 */
#include <gtest/gtest.h>
#include <string>

#include "base/BCString.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "rules/TKEProperties.h"

namespace {

TEST(TKEProperties, NewObjectDefaults)
{
    const CTKEProperties p;
    EXPECT_STREQ(p.GetVersion(), "TarkonE V12");
    EXPECT_TRUE(p.GetTurboTKE());
    EXPECT_TRUE(p.GetCompressTKE());
    EXPECT_TRUE(p.GetEnableAlgo());
    EXPECT_FALSE(p.GetContinueIfFail());
    EXPECT_FALSE(p.GetLoopTKE());
    EXPECT_FALSE(p.GetEnableData());
    EXPECT_FALSE(p.GetGenerateHEX());
    EXPECT_FALSE(p.GetSlimDataRequired());
    EXPECT_FALSE(p.GetComment());
    EXPECT_EQ(p.GetOutputFileCount(), 1);
    // File names that were never set read back as null, not as an empty string, so callers must
    // test before using them.
    EXPECT_EQ(p.GetTKEFilename(), nullptr);
    EXPECT_EQ(p.GetDataFilename(), nullptr);
    EXPECT_EQ(p.GetAlgoFilename(), nullptr);
    EXPECT_EQ(p.GetSourceFilename(), nullptr);
}

TEST(TKEProperties, TextsAreCopiedNullKeepsEmptyClears)
{
    CTKEProperties p;
    std::string name = "board.tke";
    p.SetTKEFilename(name.c_str());
    // Changing the caller's buffer shows that the setter kept its own copy and not the pointer.
    name[0] = 'X';
    EXPECT_STREQ(p.GetTKEFilename(), "board.tke");
    // Null means "leave as is", while an empty string clears the text, after which the getter
    // returns null. The version follows the same rule, so clearing it does not bring back the
    // default.
    p.SetTKEFilename(nullptr);
    EXPECT_STREQ(p.GetTKEFilename(), "board.tke");
    p.SetVersion(nullptr);
    EXPECT_STREQ(p.GetVersion(), "TarkonE V12");
    p.SetVersion("");
    EXPECT_EQ(p.GetVersion(), nullptr);
    p.SetDataFilename("d.jed");
    p.SetAlgoFilename("a.xml");
    p.SetSourceFilename("s.svf");
    EXPECT_STREQ(p.GetDataFilename(), "d.jed");
    EXPECT_STREQ(p.GetAlgoFilename(), "a.xml");
    EXPECT_STREQ(p.GetSourceFilename(), "s.svf");
}

TEST(TKEProperties, CopiesAreIndependent)
{
    CTKEProperties p;
    p.SetVersion("TarkonE V9");
    p.SetLoopTKE(true);
    p.SetComment(true);
    p.SetTKEFilename("a.tke");
    CTKEProperties copy(p);
    // Changing the original after the copy would show through if the two shared their text
    // storage.
    p.SetTKEFilename("b.tke");
    EXPECT_STREQ(copy.GetVersion(), "TarkonE V9");
    EXPECT_TRUE(copy.GetLoopTKE());
    EXPECT_TRUE(copy.GetComment());
    EXPECT_STREQ(copy.GetTKEFilename(), "a.tke");
    CTKEProperties assigned;
    assigned = copy;
    EXPECT_STREQ(assigned.GetTKEFilename(), "a.tke");
    EXPECT_STREQ(assigned.GetVersion(), "TarkonE V9");
}

TEST(TKEProperties, VersionListEndsWithNull)
{
    int count = 0;
    // Walks to the terminating null, so the table can be read without a separate length. An entry
    // inserted before the end shifts the positions checked below.
    while (rules::kTKEVersions[count] != nullptr)
        ++count;
    EXPECT_EQ(count, 13);
    EXPECT_STREQ(rules::kTKEVersions[4], "TarkonE V8");
    EXPECT_STREQ(rules::kTKEVersions[12], "I2C V1.0");
}

// A project with one chain and a database that knows a compliant and a
// non-compliant family.
class SlimTest : public ::testing::Test {
protected:
    SlimTest()
    {
        FamilyList* compliant = db.NewFamily();
        compliant->SetName("Fam1532");
        // ValidateSlim looks up a device's family by name in this database, so the names here must
        // match those given to Add.
        compliant->Set1532Compliant(true);
        FamilyList* old = db.NewFamily();
        old->SetName("FamOld");
        old->Set1532Compliant(false);
        chain = project.NewChain();
        chain->SetComm("JTAG");
    }
    XcfChainDev* Add(const char* family, const char* operation)
    {
        XcfChainDev* dev = chain->NewDevice();
        dev->SetFamily(family);
        dev->SetName("Part");
        dev->SetOperation(operation);
        return dev;
    }
    // Folds the return value and the message into one string for a single comparison. The seeded
    // text shows whether the message was touched: success gives "true:unchanged", and a refusal
    // replaces the seed instead of appending to it.
    std::string Check()
    {
        BCString message("unchanged");
        const bool ok = props.ValidateSlim(project, db, message);
        return (ok ? "true:" : "false:") + std::string(message.c_str());
    }

    CTKEProperties props;
    XcfProject project;
    DeviceList db;
    // Points to the chain that the constructor adds to the project; nothing in the fixture deletes
    // it.
    XcfChain* chain = nullptr;
};

TEST_F(SlimTest, ACompliantProgrammedDeviceBesideBypassedOnesPasses)
{
    // A non-compliant family is accepted as long as its operation is "Bypass", and one programmed
    // device keeps the chain from counting as all bypass.
    Add("FamOld", "Bypass");
    Add("Fam1532", "Erase,Program,Verify");
    Add("Fam1532", "SRAM Bypass");
    EXPECT_EQ(Check(), "true:unchanged");
}

TEST_F(SlimTest, ProjectLimits)
{
    Add("Fam1532", "Erase,Program,Verify");
    // The steps build on each other: each limit is lifted before the next is tried, so that the
    // message can come from one cause. The odd capitals show that the mode is compared without
    // regard to case.
    project.GetOptions()->SetProgramMode("TurBo");
    EXPECT_EQ(Check(), "false:Slim TKE does not support turbo mode.\r\n");
    project.GetOptions()->SetProgramMode("sequential");
    // Sequential mode is refused with this value at 0 and accepted at 1, as the next check gets
    // past it to the chain type.
    project.GetOptions()->SetSequentialEnableDisable(0);
    EXPECT_EQ(Check(), "false:Slim TKE does not support synchronized enable and disable.\r\n");
    project.GetOptions()->SetSequentialEnableDisable(1);
    chain->SetComm("zev");
    EXPECT_EQ(Check(), "false:Slim TKE does not support ISC chain.\r\n");
    chain->SetComm("JTAG");
    // Kept for last because the extra chain stays in the project and would affect any check that
    // followed.
    project.NewChain();
    EXPECT_EQ(Check(), "false:Slim TKE does not support multiple chains.\r\n");
}

TEST_F(SlimTest, NoChainPassesAnEmptyChainIsAllBypass)
{
    XcfProject empty;
    BCString message("unchanged");
    EXPECT_TRUE(props.ValidateSlim(empty, db, message));
    EXPECT_STREQ(message.c_str(), "unchanged");
    // The fixture's chain has no devices yet. A chain without any programmed device counts as all
    // bypass, whereas a project without any chain passes.
    EXPECT_EQ(Check(), "false:Slim TKE does not support all bypass chain.\r\n");
    Add("Fam1532", "Bypass");
    Add("FamOld", "Bypass");
    EXPECT_EQ(Check(), "false:Slim TKE does not support all bypass chain.\r\n");
}

TEST_F(SlimTest, DeviceLimits)
{
    struct Case {
        const char* family;
        const char* operation;
        const char* message;
    };
    // A family missing from the database is treated as non-compliant. The bypass exemption is
    // case-sensitive, so "bypass" is refused for FamOld, but display operations are found in any
    // case and inside longer text, as in "my DISPLAY thing".
    const Case cases[] = {
        {"FamOld", "Erase,Program,Verify", "Non-1532 compliant devices must be set to bypass.\r\n"},
        {"FamOld", "bypass", "Non-1532 compliant devices must be set to bypass.\r\n"},
        {"NotInDatabase", "Erase,Program,Verify", "Non-1532 compliant devices must be set to bypass.\r\n"},
        {"Fam1532", "Read and Save JEDEC", "Slim TKE does not support read and save.\r\n"},
        {"Fam1532", "Calculate Checksum", "Slim TKE does not support calculate checksum.\r\n"},
        {"Fam1532", "FLASH Calculate Data CRC", "Slim TKE does not support calculate checksum.\r\n"},
        {"Fam1532", "Read DONE bit", "Slim TKE does not support read done instruction.\r\n"},
        {"Fam1532", "Display ID", "Slim TKE does not support display instructions.\r\n"},
        {"Fam1532", "Read Status Register", "Slim TKE does not support display instructions.\r\n"},
        {"Fam1532", "my DISPLAY thing", "Slim TKE does not support display instructions.\r\n"},
    };
    for (const Case& c : cases) {
        // A new project for each row keeps the devices of earlier rows, and the fixture's own
        // chain, out of the check.
        XcfProject p;
        XcfChain* ch = p.NewChain();
        XcfChainDev* dev = ch->NewDevice();
        dev->SetFamily(c.family);
        dev->SetOperation(c.operation);
        XcfChainDev* other = ch->NewDevice();
        other->SetFamily("Fam1532");
        // A second, acceptable device ensures that a refusal comes from the device under test and
        // not from the all-bypass rule.
        other->SetOperation("Program");
        BCString message;
        EXPECT_FALSE(props.ValidateSlim(p, db, message)) << c.operation;
        EXPECT_STREQ(message.c_str(), c.message) << c.operation;
    }
}

TEST_F(SlimTest, DynamicIOIsRefused)
{
    XcfChainDev* dev = Add("Fam1532", "Erase,Program,Verify");
    // Operation and family are both acceptable here, so the I/O state alone causes the refusal,
    // and it is recognised in lower case.
    dev->GetDeviceOption()->SetIOState("dynamic io");
    EXPECT_EQ(Check(), "false:Slim TKE does not support dynamic I/O.\r\n");
}

TEST(OldTKEVersions, BurstOperationsInTheFirstChainAreRefused)
{
    CTKEProperties props;
    XcfProject project;
    BCString message("unchanged");
    // A project without chains passes, so the validator must cope with having no first chain to
    // look at.
    EXPECT_TRUE(props.ValidateTKE8(project, message));
    XcfChain* first = project.NewChain();
    first->NewDevice()->SetOperation("Erase,Program,Verify");
    // Placed in the second chain, where it does not affect the outcome: both validators still
    // pass.
    project.NewChain()->NewDevice()->SetOperation("Fast Program");
    EXPECT_TRUE(props.ValidateTKE8(project, message));
    EXPECT_TRUE(props.ValidateTKE9(project, message));
    EXPECT_STREQ(message.c_str(), "unchanged");
    // The second device of the first chain is enough to refuse the project, and the lower-case
    // spelling shows that case does not matter.
    first->NewDevice()->SetOperation("jtag burst program");
    EXPECT_FALSE(props.ValidateTKE8(project, message));
    EXPECT_STREQ(message.c_str(), "TKE8 does not support JTAG Burst(Fast)");
    EXPECT_FALSE(props.ValidateTKE9(project, message));
    EXPECT_STREQ(message.c_str(), "TKE9 does not support JTAG Burst(Fast)");
}

} // namespace
