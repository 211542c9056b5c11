// The vector file of an Erase, Program, Verify run, written as standard
// SVF, played by OpenOCD (an independent SVF player) over remote_bitbang on
// a fresh simulated flash board: the flash holds the image afterwards.

#include <nlohmann/json.hpp>

#include "sim/tests/OpenOcdHarness.h"
#include "vecscript/tests/VecScriptTestUtil.h"

namespace vstest {
namespace {

// Writes two uppercase digits per byte, high nibble first and without separators, so 0x4D gives
// "4D". The result is compared as text with the flash's "memory" entry, so any other form would
// fail the test.
std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string out;
    for (uint8_t b : bytes) {
        out += "0123456789ABCDEF"[b >> 4];
        out += "0123456789ABCDEF"[b & 0xF];
    }
    return out;
}

TEST(VecScriptOpenOcd, TheStandardSvfOfARunProgramsTheFlashOfAFreshBoard)
{
    const std::string openocd = simtest::FindProgram("openocd");
    if (openocd.empty())
        GTEST_SKIP() << "openocd is not installed";
    svptest::ScratchDir dir("vecscript", "openocd");
    const std::vector<uint8_t> image = Image(4096, 3);
    WriteBytes(dir.Path("image.bin"), image);
    Call call;
    call.script = Data("bridge_svf.svp");
    call.data = dir.Path("image.bin");
    call.dataSize = image.size();
    call.output = dir.Path("flash.svf");
    call.live = false;
    call.quiet = false;
    call.endReset = true;
    // Options set through these calls last for one call, so they must stand directly before the
    // RunScript they are meant for.
    fnVgSetVendorID(0x5A);
    fnVgSetWriteStandardSVF(true);
    fnVgSetTurbo(1);
    ASSERT_EQ(RunScript(call), 0) << Error();
    const std::string svf = svptest::ReadFile(call.output);
    ASSERT_EQ(svf.find("\nLOOP"), std::string::npos) << "standard SVF has no loops";

    simtest::RemoteBitbangRun run;
    const int port = run.StartServer(FlashBoardFile(), dir.Path("state.json"));
    // A port of 0 means that the server did not start; its own output then explains why.
    ASSERT_NE(port, 0) << run.ServerOutput();
    simtest::Child child;
    // The TAP is declared with the IDCODE that the player tests also read, 4D2A0EFB. The commands
    // run in order: "init" before "svf", and "shutdown" last, so that the process ends and Wait
    // returns.
    ASSERT_TRUE(child.Start({openocd, "-c", "adapter driver remote_bitbang", "-c", "remote_bitbang host 127.0.0.1",
                             "-c", "remote_bitbang port " + std::to_string(port), "-c", "transport select jtag", "-c",
                             "jtag newtap fpga tap -irlen 8 -expected-id 0x4d2a0efb", "-c", "init", "-c",
                             "svf -quiet " + call.output, "-c", "shutdown"}));
    ASSERT_EQ(child.Wait(std::chrono::seconds(90)), 0) << child.Output();
    EXPECT_NE(child.Output().find("svf file programmed successfully"), std::string::npos) << child.Output();
    // The state is taken once OpenOCD has ended, so every scan of the file has been played by
    // then.
    const nlohmann::json state = run.StopServer();
    ASSERT_TRUE(state.is_object());
    const nlohmann::json& flash = state["flashes"][0];
    EXPECT_EQ(flash["memory"], Hex(image));
    // 4096 bytes in 16 page programs make 256 bytes a page.
    EXPECT_EQ(flash["counters"]["pagePrograms"], 16);
    EXPECT_EQ(flash["busy"], false);
}

} // namespace
} // namespace vstest
