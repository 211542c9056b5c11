// The USERCODE verification after a verify-only operation and the device
// ID update after a zuASSP program, over a scripted algorithm processor.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "algorithm/runner/tests/RunnerTestUtil.h"
#include "chain/XcfChainDev.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/engine/tests/ChainRunSupport.h"

namespace {

TEST(UsercodeVerification, RunsForTheNamedVerifiesOfJtagDevicesAndOnlyWarns)
{
    struct Case {
        const char* operation;
        const char* vendor;
        const char* comm;
        const char* verification; // "" none
    };
    const Case cases[] = {
        {"Verify Only", "Tarkon", "JTAG", "Verify USERCODE"},
        {"SRAM Verify Only", "Tarkon", "JTAG", "SRAM Verify USERCODE"},
        {"FLASH Verify Only", "Tarkon", "JTAG", ""},
        {"Verify Only", "Pelmor", "JTAG", ""},
        {"Verify Only", "", "JTAG", ""},
        {"Verify Only", "Tarkon", "ZEV", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.vendor + " " + c.comm);
        enginetest::ChainRun r;
        ASSERT_EQ(r.loaded, 0);
        r.chain->SetComm(c.comm);
        XcfChainDev* d = r.AddFuse(c.operation);
        d->SetVendor(c.vendor);
        r.board.results[c.verification] = {-7};
        r.engine->ExecuteChain();
        std::vector<std::string> expected{c.operation};
        if (*c.verification)
            expected.push_back(c.verification);
        EXPECT_EQ(r.board.ran, expected);
        const bool warned = r.Pane().find("\r\nWarning: USERCODE failed verification. (see log file for more "
                                          "details)\r\n") != std::string::npos;
        EXPECT_EQ(warned, *c.verification != '\0') << r.Pane();
        // A mismatch never fails the device.
        EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    }
}

TEST(DeviceIdUpdate, TheProgrammedUsercodeBecomesTheIdAndMarksTheProjectModified)
{
    struct Case {
        std::vector<std::string> zuAssp; // rows; empty: no such field
        std::vector<std::string> usercode;
        std::uint32_t id;
        const char* text;
    };
    const Case cases[] = {
        {{"1234", "5678"}, {"AAAAAAAA"}, 0x12345678u, "12345678"},
        {{}, {"0BADF00D"}, 0x0BADF00Du, "0BADF00D"},
        // An ID text over eight digits keeps its low 32 bits.
        {{"0102030405"}, {}, 0x02030405u, "0102030405"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        enginetest::ChainRun r;
        ASSERT_EQ(r.loaded, 0);
        XcfChainDev* d = r.AddFuse("Security EPV with zu_ASSP Option");
        d->SetDeviceID(0x3C7E2EFB);
        // The programmed data, from the device's cached set.
        d->SetFile(r.shell.folder.File("zu.jed").c_str());
        SvpData data;
        if (!c.zuAssp.empty())
            runnertest::AddField(data, "zuASSP_Usercode_TDI", static_cast<int>(c.zuAssp[0].size() * 4), c.zuAssp);
        if (!c.usercode.empty())
            runnertest::AddField(data, "Usercode_TDI", 32, c.usercode);
        d->SetSvpDataStream(&data);
        r.engine->ExecuteChain();
        EXPECT_EQ(d->GetDeviceID(), c.id) << r.Pane();
        EXPECT_NE(r.Pane().find("\r\nDevice1 sf256: The ID has been changed to 0x" + std::string(c.text) +
                                ".\r\nPlease click on the Save button to save the new Device's ID.\r\n"),
                  std::string::npos)
            << r.Pane();
        EXPECT_TRUE(r.view->GetDocument().IsModified());
    }
}

TEST(DeviceIdUpdate, TheSameIdChangesNothing)
{
    enginetest::ChainRun r;
    ASSERT_EQ(r.loaded, 0);
    XcfChainDev* d = r.AddFuse("Security EPV with zu_ASSP Option");
    d->SetDeviceID(0x3C7E2EFB);
    d->SetFile(r.shell.folder.File("zu.jed").c_str());
    SvpData data;
    runnertest::AddField(data, "Usercode_TDI", 32, {"3C7E2EFB"});
    d->SetSvpDataStream(&data);
    r.engine->ExecuteChain();
    EXPECT_EQ(r.Pane().find("The ID has been changed"), std::string::npos) << r.Pane();
    EXPECT_FALSE(r.view->GetDocument().IsModified());
}

} // namespace
