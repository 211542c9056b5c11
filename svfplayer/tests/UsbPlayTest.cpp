// The player on the two USB cables of the simulated board: TAP routes go out
// as one state shift each, so their bit order decides where the TAP lands.

#include "cable/tests/CableFixture.h"

#include "cable/CInterface.h"
#include "svfplayer/CablePort.h"
#include "svfplayer/SvfPlayer.h"

namespace {

class LogHost : public svfplayer::PlayerHost {
public:
    bool LogOpen() const override { return true; }
    void Log(const std::string& text) override { log += text; }
    std::string log;
};

class UsbPlay : public cabletest::CableTest, public ::testing::WithParamInterface<bool> {
protected:
    int Play(const std::string& text)
    {
        CInterface cable;
        svfplayer::CablePort port(cable);
        svfplayer::SvfPlayer player(port, host);
        return player.Play(text, svfplayer::PlayOptions{});
    }
    LogHost host;
};

TEST_P(UsbPlay, ReadsTheBoardsIdcodesThroughItsRoutes)
{
    OpenUsb(GetParam());
    ASSERT_TRUE(fnGetUSBSupport());
    // IDCODE in the three devices of the default board, read from IDLE and
    // from Pause-DR, then a DR scan out of Pause-IR: every route is walked.
    const char* text = "STATE IDLE;\n"
                       "SIR 22 TDI (010101) TDO (010101) MASK (030303);\n"
                       "SDR 96 TDI (0) TDO (1A5C0EFB2B6D1EFB3C7E2EFB);\n"
                       "ENDDR DRPAUSE;\n"
                       "SDR 96 TDI (0) TDO (1A5C0EFB2B6D1EFB3C7E2EFB);\n"
                       "ENDDR IDLE;\n"
                       "STATE DRPAUSE IDLE;\n";
    EXPECT_EQ(Play(text), 0) << host.log;
    EXPECT_EQ(Chain().State(), sim::TapState::RunTestIdle);
}

INSTANTIATE_TEST_SUITE_P(Cables, UsbPlay, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Ftdi" : "EzUsb"); });

} // namespace
