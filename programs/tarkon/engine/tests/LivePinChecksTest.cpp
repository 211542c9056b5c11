// The configuration-pin checks before a programming operation, on the
// "SIM" cable and the simulated EZ-USB cable: PROGRAMN pulsed, DONE and INITN watched as far as the
// project has them connected.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "cable/CableLink.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "platform/usblink/UsbLink.h"
#include "programs/tarkon/engine/tests/LiveChainSupport.h"
#include "sim/SimEzUsb.h"

namespace {

class LivePinChecks : public enginetest::LiveChainTest {
protected:
    void Pins(bool prog, bool done, bool init)
    {
        XcfProjectOption* options = r.project->GetOptions();
        options->SetPROGConnect(prog);
        options->SetDONEConnect(done);
        options->SetINITConnect(init);
    }
    long long RisingEdges() const { return nlohmann::json::parse(board->DumpState())["risingEdges"]; }
    bool U3Programmed() const
    {
        const nlohmann::json state = nlohmann::json::parse(board->DumpState());
        for (const auto& row : state["devices"][2]["fuseRows"])
            if (row.get<std::string>() != "FFFFFFFF")
                return true;
        return false;
    }
};

TEST_F(LivePinChecks, InitnThatNeverRisesEndsTheDeviceAfterExactly1000Clocks)
{
    // The serial access mode pulses PROGRAMN and watches both pins; the
    // check's demand for a USB cable is left out.
    r.engine->SetConfigurationCheck([this] {
        u3->GetDeviceOption()->SetAccessMode("");
        const int rc = r.engine->CheckConfiguration();
        u3->GetDeviceOption()->SetAccessMode("SERIAL");
        return rc;
    });
    // DONE stuck high: the device ends right after PROGRAMN went low, no
    // clock.
    Pins(true, true, false);
    board->SetDone(true);
    board->SetDoneStuck(true);
    long long before = RisingEdges();
    r.engine->OnDownload();
    EXPECT_NE(r.Pane().find("\r\n\tDONE pin (0x01) does not go LOW.\r\n"), std::string::npos) << r.Pane();
    const long long withoutWait = RisingEdges() - before;

    // The simulated parallel cable reads INITN as 0: it goes low at once
    // and never rises.
    Pins(true, false, true);
    board->SetDoneStuck(false);
    before = RisingEdges();
    r.engine->OnDownload();
    EXPECT_NE(r.Pane().find("\r\n\tINITN pin (0x00) does not go HIGH.\r\n"), std::string::npos) << r.Pane();
    EXPECT_EQ(RisingEdges() - before - withoutWait, 1000);
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors);
    EXPECT_EQ(r.Status(2), "FAIL");
    EXPECT_FALSE(U3Programmed());
}

TEST_F(LivePinChecks, OtherFamiliesOnlyReadDoneAndSkipTheChecksForAVerify)
{
    Pins(false, true, false);
    board->SetDone(true);
    board->SetDoneStuck(true);
    u3->SetOperation("Verify Only");
    r.engine->OnDownload();
    EXPECT_EQ(r.Pane().find("DONE pin is not connected"), std::string::npos) << r.Pane();

    u3->SetOperation("Erase,Program,Verify");
    r.engine->OnDownload();
    EXPECT_NE(r.Pane().find("\r\n\tDONE pin is not connected.\r\n"), std::string::npos) << r.Pane();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors);
    EXPECT_FALSE(U3Programmed());
}

} // namespace

namespace {

// The same checks on the simulated EZ-USB cable, whose INITN follows
// PROGRAMN: low while it is held low, high once it rises.
class EzUsbPinChecks : public LivePinChecks {
protected:
    void SetUp() override
    {
        LivePinChecks::SetUp();
        platform::usblink::SetBackend(std::make_shared<sim::SimEzUsbBus>(board));
        dialogs::WritePortCableSetting(r.shell.context, dialogs::kKeyCable, "USB");
        dialogs::WritePortCableSetting(r.shell.context, dialogs::kKeyPort, "EzUSB-0");
        fnSetMaxMutexDelay(0);
        u3->GetDeviceOption()->SetAccessMode("SERIAL");
        Pins(true, false, true);
    }
    void TearDown() override
    {
        fnDisableUSBSupport();
        platform::usblink::CloseAll();
        platform::usblink::SetBackend(nullptr);
        LivePinChecks::TearDown();
    }
};

TEST_F(EzUsbPinChecks, InitnThatFollowsProgramnLetsTheDeviceProgram)
{
    r.engine->OnDownload();
    EXPECT_EQ(r.Pane().find("INITN pin"), std::string::npos) << r.Pane();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(r.Status(2), "PASS");
    EXPECT_TRUE(U3Programmed());
}

struct StuckInitn {
    const char* name;
    sim::SimBoard::InitnFault fault;
    const char* message;
};

class EzUsbStuckInitn : public EzUsbPinChecks, public ::testing::WithParamInterface<StuckInitn> {};

TEST_P(EzUsbStuckInitn, EndsTheDeviceAfter1000Clocks)
{
    board->SetInitnFault(GetParam().fault);
    const long long before = RisingEdges();
    r.engine->OnDownload();
    EXPECT_NE(r.Pane().find(GetParam().message), std::string::npos) << r.Pane();
    EXPECT_GE(RisingEdges() - before, 1000);
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors);
    EXPECT_EQ(r.Status(2), "FAIL");
    EXPECT_FALSE(U3Programmed());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, EzUsbStuckInitn,
    ::testing::Values(StuckInitn{"High", sim::SimBoard::InitnFault::StuckHigh, "\r\n\tINITN pin (0x01) does not go LOW.\r\n"},
                      StuckInitn{"Low", sim::SimBoard::InitnFault::StuckLow, "\r\n\tINITN pin (0x00) does not go HIGH.\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
