// OpenOCD, an independent SVF player, plays Promwright's SVF over
// remote_bitbang on a simulated board of the example's device alone.
#include <gtest/gtest.h>

#include <filesystem>

#include "algorithm/tests/SvfCheck.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"

namespace {

using prwtest::InProcessRun;
using prwtest::Scratch;
using Kind = promwright::PromwrightUi::Kind;

const std::string kBoard = PROMWRIGHT_TEST_DATA "/sf256.json";

// The rows of u3.jed as the device holds them after programming.
const std::vector<std::string> kU3Rows = {"A5A55A5A", "FFFFFFFF", "00000000", "F77DB57B",
                                          "FFFF0000", "0000FFFF", "F7B3D591", "E6A2C480"};

std::string Example(const Scratch& dir)
{
    std::filesystem::copy_file(TARKON_SOURCE_DIR "/examples/u3.jed", dir.File("u3.jed"));
    return dir.File("u3.jed");
}

TEST(SvfOutput, OpenOcdPlayingItLeavesTheRowsOfTheJedec)
{
    const std::string openocd = svftest::OpenOcd();
    if (openocd.empty())
        GTEST_SKIP() << "openocd is not installed";
    Scratch dir;
    const std::string in = Example(dir);
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-svf", "-op", "jpv", "-if", in, "-of", dir.File("play.svf")}, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error);
    const auto played = svftest::PlayOnFreshBoard(dir.File("play.svf"), kBoard, dir.File("state.json"));
    ASSERT_TRUE(played.Succeeded()) << played.output;
    EXPECT_EQ(played.state["devices"][0]["fuseRows"].get<std::vector<std::string>>(), kU3Rows);
}

// Every operation the generator offers for the example's device plays on
// the board: the secure one leaves the rows and the security bit set, the
// ID check passes on the device's own ID.
TEST(SvfOutput, OpenOcdPlaysEachOfferedOperation)
{
    const std::string openocd = svftest::OpenOcd();
    if (openocd.empty())
        GTEST_SKIP() << "openocd is not installed";
    Scratch dir;
    const std::string in = Example(dir);
    struct Case {
        const char* code;
        bool programmed;
        bool secured;
    };
    for (const Case& c : {Case{"JPV", true, false}, Case{"JPVS", true, true}, Case{"JVID", false, false},
                          Case{"JE", false, false}}) {
        const std::string svf = dir.File(std::string(c.code) + ".svf");
        InProcessRun run;
        prwtest::RunInProcess(run, {"-oft", "-svf", "-op", c.code, "-if", in, "-of", svf}, dir);
        ASSERT_EQ(run.code, 0) << c.code << ": " << run.ui.Texts(Kind::Error);
        const auto played = svftest::PlayOnFreshBoard(svf, kBoard, dir.File("state.json"));
        ASSERT_TRUE(played.Succeeded()) << c.code << ": " << played.output;
        const auto& device = played.state["devices"][0];
        EXPECT_EQ(device["fuseRows"].get<std::vector<std::string>>() == kU3Rows, c.programmed) << c.code;
        EXPECT_EQ(device.value("secured", false), c.secured) << c.code;
    }
}

// The same for a device of the Orbit CPLD family, from a JEDEC file of
// its fuses.
TEST(SvfOutput, OpenOcdPlaysEachOfferedOperationOfAnOrbitCpld)
{
    const std::string openocd = svftest::OpenOcd();
    if (openocd.empty())
        GTEST_SKIP() << "openocd is not installed";
    Scratch dir;
    const std::string jed = dir.File("or32.jed");
    prwtest::MakeIsc(dir, "or32.isc", "or32", 9, &jed);
    ASSERT_TRUE(std::filesystem::exists(jed));
    for (const auto& [code, secured] :
         {std::pair{"JPV", false}, std::pair{"JPVS", true}, std::pair{"JVID", false}, std::pair{"JE", false}}) {
        const std::string svf = dir.File(std::string(code) + ".svf");
        InProcessRun run;
        prwtest::RunInProcess(run, {"-oft", "-svf", "-op", code, "-if", jed, "-dev", "or32", "-of", svf}, dir);
        ASSERT_EQ(run.code, 0) << code << ": " << run.ui.Texts(Kind::Error);
        const auto played = svftest::PlayOnFreshBoard(svf, PROMWRIGHT_TEST_DATA "/or32.json", dir.File("after.json"));
        ASSERT_TRUE(played.Succeeded()) << code << ": " << played.output;
        EXPECT_EQ(played.state["devices"][0].value("secured", false), secured) << code;
    }
}

} // namespace
