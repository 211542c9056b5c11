// OpenOCD, an independent SVF player, plays Promwright's SVF over
// remote_bitbang on a simulated board of the example's device alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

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

// Every operation code on every family whose algorithm is the suite's own:
// a code the family's SVF list cannot run is refused before anything is
// written, as a refused option; every other one plays on the family's
// board, which is then read. A verify or ID check is played after a
// program, an erase after one too, so that each shows what it changes.
TEST(SvfOutput, EachCodeOfEachFamilyIsRefusedOrPlaysOnItsBoard)
{
    const std::string openocd = svftest::OpenOcd();
    Scratch dir;
    struct Family {
        const char* device;
        std::string board;
        bool secures;
    };
    const Family families[] = {
        {"sf256", kBoard, true},
        {"or32", PROMWRIGHT_TEST_DATA "/or32.json", true},
        {"bc1m", TARKON_SOURCE_DIR "/sim/boards/beacon.json", false},
        {"tv2", TARKON_SOURCE_DIR "/sim/boards/tavrin.json", false},
    };
    const char* const codes[] = {"JPV", "JV", "JPVS", "JE", "JVID",
                                 "XFLASH JPV", "XFLASH JPVS", "XFLASH JPS", "XFLASH JV", "XFLASH JE"};
    // Two written files played one after the other.
    const auto joined = [&](const std::string& first, const std::string& second, const std::string& name) {
        std::ofstream out(dir.File(name), std::ios::binary);
        out << prwtest::ReadText(first) << prwtest::ReadText(second);
        return dir.File(name);
    };
    for (const Family& f : families) {
        const std::string jed = dir.File(std::string(f.device) + ".jed");
        prwtest::MakeIsc(dir, std::string(f.device) + ".isc", f.device, 5, &jed);
        ASSERT_TRUE(std::filesystem::exists(jed)) << f.device;
        std::map<std::string, std::string> written;
        for (const std::string code : codes) {
            const bool xflash = code.rfind("XFLASH", 0) == 0;
            const bool runs = !xflash && (code != "JPVS" || f.secures);
            const std::string what = std::string(f.device) + " " + code;
            std::string file = code;
            std::replace(file.begin(), file.end(), ' ', '_');
            const std::string svf = dir.File(std::string(f.device) + "_" + file + ".svf");
            InProcessRun run;
            prwtest::RunInProcess(run, {"-oft", "-svf", "-op", code, "-if", jed, "-dev", f.device, "-of", svf}, dir);
            if (!runs) {
                EXPECT_EQ(run.code, -24) << what;
                EXPECT_NE(run.ui.Texts(Kind::Error).find("is not offered for the device"), std::string::npos)
                    << what << ": " << run.ui.Texts(Kind::Error);
                EXPECT_EQ(run.ui.Texts(Kind::Error).find("not in the algorithm's operation list"), std::string::npos)
                    << what;
                EXPECT_FALSE(std::filesystem::exists(svf)) << what;
                continue;
            }
            ASSERT_EQ(run.code, 0) << what << ": " << run.ui.Texts(Kind::Error);
            written[code] = svf;
        }
        // "Skip Verify" turns the program into "Program Only", which every family writes too.
        const std::string skipped = dir.File(std::string(f.device) + "_skip.svf");
        InProcessRun skip;
        prwtest::RunInProcess(skip, {"-oft", "-svf", "-op", "JPV", "-skip", "-if", jed, "-dev", f.device, "-of", skipped},
                              dir);
        ASSERT_EQ(skip.code, 0) << f.device << " -skip: " << skip.ui.Texts(Kind::Error);
        EXPECT_LT(std::filesystem::file_size(skipped), std::filesystem::file_size(written["JPV"])) << f.device;
        if (openocd.empty())
            continue;
        const auto play = [&](const std::string& svf, const std::string& what) {
            auto played = svftest::PlayOnFreshBoard(svf, f.board, dir.File("state.json"));
            EXPECT_TRUE(played.Succeeded()) << f.device << " " << what << ": " << played.output;
            return played.state["devices"][0];
        };
        // The ID check alone leaves the board blank, as it came.
        const auto blank = play(written["JVID"], "JVID");
        const auto programmed = play(written["JPV"], "JPV");
        EXPECT_NE(programmed["fuseRows"], blank["fuseRows"]) << f.device;
        EXPECT_FALSE(programmed.value("secured", false)) << f.device;
        // The verify compares: it fails on the blank board, passes on the programmed one.
        EXPECT_FALSE(svftest::PlayOnFreshBoard(written["JV"], f.board, dir.File("state.json")).Succeeded())
            << f.device;
        EXPECT_EQ(play(skipped, "-skip JPV")["fuseRows"], programmed["fuseRows"]) << f.device;
        const auto verified = play(joined(written["JPV"], written["JV"], "pv.svf"), "JPV then JV");
        EXPECT_EQ(verified["fuseRows"], programmed["fuseRows"]) << f.device;
        const auto erased = play(joined(written["JPV"], written["JE"], "pe.svf"), "JPV then JE");
        EXPECT_EQ(erased["fuseRows"], blank["fuseRows"]) << f.device;
        const auto checked = play(joined(written["JPV"], written["JVID"], "pid.svf"), "JPV then JVID");
        EXPECT_EQ(checked["fuseRows"], programmed["fuseRows"]) << f.device;
        if (f.secures) {
            const auto secured = play(written["JPVS"], "JPVS");
            EXPECT_EQ(secured["fuseRows"], programmed["fuseRows"]) << f.device;
            EXPECT_TRUE(secured.value("secured", false)) << f.device;
        }
    }
    if (openocd.empty())
        GTEST_SKIP() << "openocd is not installed: the written files were not played";
}

} // namespace
