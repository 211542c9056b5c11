// The embedded chain check driven by a format's own table: the Slim TKE
// page's rows, and a one-device format with a required access mode.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/BCString.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "rules/EmbeddedChainRules.h"

namespace {

using namespace rules;

class EmbeddedRules : public ::testing::Test {
protected:
    EmbeddedRules()
    {
        FamilyList* compliant = db.NewFamily();
        compliant->SetName("Fam1532");
        compliant->Set1532Compliant(true);
        chain = project.NewChain();
        chain->SetComm("JTAG");
    }
    XcfChainDev* Add(const char* operation, const char* mode = nullptr)
    {
        XcfChainDev* dev = chain->NewDevice();
        dev->SetFamily("Fam1532");
        dev->SetOperation(operation);
        if (mode != nullptr)
            dev->GetDeviceOption()->SetAccessMode(mode);
        return dev;
    }
    std::string Check(const EmbeddedChainRules& table)
    {
        BCString message("unchanged");
        const bool ok = CheckEmbeddedChain(project, db, table, message);
        return (ok ? "true:" : "false:") + std::string(message.c_str());
    }

    XcfProject project;
    DeviceList db;
    XcfChain* chain = nullptr;
};

TEST_F(EmbeddedRules, SlimPageAllowsTurboAndRefusesOtherAccessModes)
{
    Add("Bypass");
    Add("Erase,Program,Verify");
    project.GetOptions()->SetProgramMode("Turbo");
    project.GetOptions()->SetSequentialEnableDisable(0);
    EXPECT_EQ(Check(SlimTkePageRules()), "true:unchanged");

    const struct {
        const char* mode;
        const char* message;
    } cases[] = {
        {"Slave SPI Interface Programming", "Slim TKE does not support Slave SPI Interface Programming.\r\n"},
        {"I2C Interface Programming", "Slim TKE does not support I2C Interface Programming.\r\n"},
        {"SECURITY", "Slim TKE does not support Security Programming.\r\n"},
        {"SECKEYS", "Slim TKE does not support Security Programming.\r\n"},
        {"SECPRODUCT", "Slim TKE does not support Security Programming.\r\n"},
    };
    for (const auto& c : cases) {
        chain->GetDevice(1)->GetDeviceOption()->SetAccessMode(c.mode);
        EXPECT_EQ(Check(SlimTkePageRules()), std::string("false:") + c.message) << c.mode;
    }
    // Compared exactly, and tried after read DONE but before bypass.
    chain->GetDevice(1)->GetDeviceOption()->SetAccessMode("security");
    EXPECT_EQ(Check(SlimTkePageRules()), "true:unchanged");
    chain->GetDevice(1)->GetDeviceOption()->SetAccessMode("SECURITY");
    chain->GetDevice(1)->SetOperation("Read DONE bit");
    EXPECT_EQ(Check(SlimTkePageRules()), "false:Slim TKE does not support read done instruction.\r\n");
    chain->GetDevice(0)->GetDeviceOption()->SetAccessMode("SECKEYS");
    EXPECT_EQ(Check(SlimTkePageRules()), "false:Slim TKE does not support Security Programming.\r\n");
}

// Each row of the Slim TKE page's table with the text it refuses by: a
// second chain before any device, then the device rows in their order, and
// a chain of nothing but bypassed devices (or none at all).
TEST_F(EmbeddedRules, TheSlimPageRefusesEachChainItsPlayerCannotRun)
{
    struct Case {
        const char* name;
        std::function<void(XcfProject&, XcfChainDev&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"second chain", [](XcfProject& p, XcfChainDev& d) { p.NewChain()->SetComm("JTAG"); d.SetFamily("Unknown"); },
         "Slim TKE does not support multiple chains.\r\n"},
        {"unknown family", [](XcfProject&, XcfChainDev& d) { d.SetFamily("Unknown"); },
         "Non-1532 compliant devices must be set to bypass.\r\n"},
        {"dynamic I/O", [](XcfProject&, XcfChainDev& d) { d.GetDeviceOption()->SetIOState(0, "dynamic io"); },
         "Slim TKE does not support dynamic I/O.\r\n"},
        {"read and save", [](XcfProject&, XcfChainDev& d) { d.SetOperation("Read and Save JEDEC"); },
         "Slim TKE does not support read and save.\r\n"},
        {"checksum", [](XcfProject&, XcfChainDev& d) { d.SetOperation("Calculate Checksum"); },
         "Slim TKE does not support calculate checksum.\r\n"},
        {"data CRC", [](XcfProject&, XcfChainDev& d) { d.SetOperation("Calculate Data CRC"); },
         "Slim TKE does not support calculate checksum.\r\n"},
        {"read", [](XcfProject&, XcfChainDev& d) { d.SetOperation("Read Status bit"); },
         "Slim TKE does not support display instructions.\r\n"},
        {"all bypass", [](XcfProject&, XcfChainDev& d) { d.SetOperation("Bypass"); },
         "Slim TKE does not support all bypass chain.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XcfProject fresh;
        chain = fresh.NewChain();
        chain->SetComm("JTAG");
        Add("Bypass");
        XcfChainDev* target = Add("Erase,Program,Verify");
        c.change(fresh, *target);
        BCString message("unchanged");
        EXPECT_FALSE(CheckEmbeddedChain(fresh, db, SlimTkePageRules(), message));
        EXPECT_EQ(std::string(message.c_str()), c.message);
    }
    // A chain without devices is an all-bypass chain too.
    XcfProject empty;
    empty.NewChain()->SetComm("JTAG");
    BCString message;
    EXPECT_FALSE(CheckEmbeddedChain(empty, db, SlimTkePageRules(), message));
    EXPECT_EQ(std::string(message.c_str()), "Slim TKE does not support all bypass chain.\r\n");
}

TEST_F(EmbeddedRules, AOneDeviceFormatWithItsOwnWordsAndRows)
{
    const std::string product = "Probe Embedded";
    EmbeddedChainRules table;
    table.turbo = NotSupported(product, "turbo mode");
    table.multipleChains = NotSupported(product, "multiple chains");
    table.iscComm = "QOR";
    table.iscChain = NotSupported(product, "ISC chain");
    table.multipleDevices = NotSupported(product, "multiple devices");
    table.devices.push_back({DeviceRuleKind::NotCompliant, "non compliant\r\n", ""});
    table.devices.push_back({DeviceRuleKind::AccessModeOnly, "only probe\r\n", "Probe Mode"});
    for (DeviceRule& row : CommonDeviceRules(product))
        table.devices.push_back(row);
    table.allBypass = NotSupported(product, "all bypass chain");

    EXPECT_EQ(Check(table), "false:Probe Embedded does not support all bypass chain.\r\n");
    XcfChainDev* dev = Add("Program");
    EXPECT_EQ(Check(table), "true:unchanged"); // no access mode set passes
    dev->GetDeviceOption()->SetAccessMode("Probe Mode");
    EXPECT_EQ(Check(table), "true:unchanged");
    dev->GetDeviceOption()->SetAccessMode("Other Mode");
    dev->GetDeviceOption()->SetIOState("Dynamic IO");
    EXPECT_EQ(Check(table), "false:only probe\r\n"); // the access row stands first here
    dev->GetDeviceOption()->SetAccessMode("");
    EXPECT_EQ(Check(table), "false:Probe Embedded does not support dynamic I/O.\r\n");
    chain->SetComm("qor");
    EXPECT_EQ(Check(table), "false:Probe Embedded does not support ISC chain.\r\n");
    Add("Bypass");
    chain->SetComm("ZEV"); // not this format's ISC word
    EXPECT_EQ(Check(table), "false:Probe Embedded does not support multiple devices.\r\n");
    project.GetOptions()->SetProgramMode("TURBO");
    project.NewChain();
    EXPECT_EQ(Check(table), "false:Probe Embedded does not support turbo mode.\r\n");
    project.GetOptions()->SetProgramMode("sequential");
    EXPECT_EQ(Check(table), "false:Probe Embedded does not support multiple chains.\r\n");
}

} // namespace
