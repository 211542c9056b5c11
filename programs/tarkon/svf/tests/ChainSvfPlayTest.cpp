// The chain SVF files that tarkon writes for the examples of the default
// board, played by the shared player on the "SIM" cable and by OpenOCD on
// sim_remote_bitbang: both boards end alike, with as many DR updates, and
// U3 holds the example's JEDEC file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/WholeFile.h"
#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "sim/tests/OpenOcdHarness.h"
#include "svfplayer/CablePort.h"
#include "svfplayer/SvfPlayer.h"

namespace {

using programtest::kSource;

// The instruction bits each SIR statement shifts through the whole chain:
// its own count with the HIR and TIR counts in force.
std::set<int> ChainInstructionBits(const std::string& svf)
{
    std::set<int> totals;
    std::istringstream in(svf);
    int hir = 0;
    int tir = 0;
    for (std::string word; in >> word;) {
        int count = 0;
        if (word == "HIR" && in >> hir)
            continue;
        if (word == "TIR" && in >> tir)
            continue;
        if (word == "SIR" && in >> count)
            totals.insert(hir + count + tir);
    }
    return totals;
}

// jtag_svf.xcf as a chain file of the test's folder, with the enable and
// disable frames written apart from the devices' parts.
std::string JtagSvfWithFrames(const shelltest::TempFolder& folder)
{
    std::string text = shelltest::ReadText(kSource + "/examples/jtag_svf.xcf");
    for (const char* file : {"u2_usercode.svf", "u3.jed"}) {
        const std::string from = std::string("<File>") + file + "</File>";
        text.replace(text.find(from), from.size(), "<File>" + kSource + "/examples/" + file + "</File>");
    }
    const std::string process = "<Process>ENTIRED CHAIN</Process>";
    text.replace(text.find(process), process.size(),
                 process + "\n\t\t<SequentializeEnableDisable value=\"FALSE\"/>");
    const std::string path = folder.File("frames.xcf");
    shelltest::WriteText(path, text);
    return path;
}

struct Case {
    const char* name;
    std::vector<std::string> args; // "$CHAIN" is the frames chain, "$SVF" the file written
    const char* built;             // the run's last line about the file
};

class ChainSvfPlay : public ::testing::TestWithParam<Case> {};

TEST_P(ChainSvfPlay, OursAndOpenOcdLeaveTheBoardAlikeWithU3Programmed)
{
    const std::string openocd = simtest::FindProgram("openocd");
    if (openocd.empty())
        GTEST_SKIP() << "OpenOCD is not installed";
    shelltest::TempFolder folder("chain_svf_play");
    const std::string svf = folder.File("chain.svf");
    std::vector<std::string> args = GetParam().args;
    for (std::string& a : args) {
        if (a == "$SVF")
            a = svf;
        else if (a == "$CHAIN")
            a = JtagSvfWithFrames(folder);
        else if (a == "$PLACEHOLDER")
            a = programtest::PlaceholderChain(folder);
    }
    // Its own working folder: tarkon's log goes there, not beside the program.
    shelltest::WriteText(folder.File("config/tarkon/Tarkon.ini"), "[Directory]\r\nWorking Directory=" + folder.Path() + "\r\n");
    const programtest::Started run = programtest::StartTarkon(folder, args, "tarkon");
    const programtest::Ended ended = programtest::Wait(run);
    const std::string output = shelltest::ReadText(run.outPath);
    ASSERT_TRUE(ended.ended);
    ASSERT_EQ(ended.code, 0) << output;
    EXPECT_NE(output.find(GetParam().built), std::string::npos) << output;
    std::string text;
    ASSERT_EQ(bkit::ReadRegularFile(svf, text, 1 << 26), bkit::WholeFile::kRead);
    // U1, U2 and U3 hold 6 + 8 + 8 instruction bits.
    EXPECT_EQ(ChainInstructionBits(text), std::set<int>{22});

    const std::string boardFile = kSource + "/sim/boards/default.json";
    const nlohmann::json theirs = simtest::PlaySvf(openocd, boardFile, svf, folder.File("theirs.json"));
    ASSERT_TRUE(theirs.is_object());
    // What OpenOCD's own start-up scans of the chain add to its counts.
    const std::string nothing = folder.File("nothing.svf");
    shelltest::WriteText(nothing, "STATE RESET;\r\n");
    const nlohmann::json start = simtest::PlaySvf(openocd, boardFile, nothing, folder.File("start.json"));
    ASSERT_TRUE(start.is_object());

    std::string error;
    std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Load(boardFile, error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    fnSetCable("SIM");
    {
        CInterface cable;
        svfplayer::CablePort port(cable);
        svfplayer::PlayerHost host;
        svfplayer::SvfPlayer player(port, host);
        EXPECT_EQ(player.Play(text, svfplayer::PlayOptions{}), 0) << "line " << player.LineNumber();
    }
    const nlohmann::json ours = nlohmann::json::parse(board->DumpState(), nullptr, false);
    fnSetCable("");
    sim::SetCurrentBoard(nullptr);
    simtest::ExpectSameDevices(theirs, ours);
    for (std::size_t d = 0; d < 3; ++d) {
        const auto updates = [d](const nlohmann::json& state) {
            return state["devices"][d]["counters"]["drUpdates"].get<int>();
        };
        EXPECT_GT(updates(ours), 0) << d;
        EXPECT_EQ(updates(ours), updates(theirs) - updates(start)) << d;
    }
    EXPECT_EQ(ours["devices"][2]["fuseRows"].get<std::vector<std::string>>(),
              programtest::RowsOfJedec(kSource + "/examples/u3.jed"));
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ChainSvfPlay,
    ::testing::Values(
        Case{"chain", {"-if", "examples/chain.xcf", "-oft", "-svf", "-of", "$SVF"}, "Build Sequential Chain SVF File: Successful."},
        // U2 is a "JTAG-SVF" device without a bypass record: its file gives its 8 bits.
        Case{"jtagSvfTurbo", {"examples/jtag_svf.xcf", "/o", "/t", "/f", "$SVF"}, "Build Turbo Chain SVF File: Successful."},
        Case{"jtagSvfFrames", {"-if", "$CHAIN", "-oft", "-svf", "-of", "$SVF"}, "Build Sequential Chain SVF File: Successful."},
        // U1 a placeholder with its instruction length alone: BYPASS and its one bit.
        Case{"placeholder", {"-if", "$PLACEHOLDER", "-oft", "-svf", "-of", "$SVF"},
             "Build Sequential Chain SVF File: Successful."}),
    [](const auto& info) { return std::string(info.param.name); });

std::string LongChainFile(const shelltest::TempFolder& folder, int devices)
{
    const std::string path = folder.File("long.xcf");
    shelltest::WriteText(path, shelltest::LongChainText(shelltest::ReadText(kSource + "/examples/chain.xcf"), devices,
                                                        kSource + "/examples/u3.jed"));
    return path;
}

// The default board's U3 at both ends of a chain of `devices`, plain
// devices of 8 instruction bits between them.
std::string LongBoardText(int devices)
{
    const nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(kSource + "/sim/boards/default.json"));
    nlohmann::json u3 = board["devices"][2];
    nlohmann::json text = {{"name", "long chain"}, {"devices", nlohmann::json::array()}};
    for (int i = 0; i < devices; ++i) {
        nlohmann::json d = i == 0 || i == devices - 1
                               ? u3
                               : nlohmann::json{{"irLength", 8}, {"idcode", "0x3C7E2EFB"}};
        d["name"] = "U" + std::to_string(i + 1);
        text["devices"].push_back(d);
    }
    return text.dump();
}

// A chain longer than one statement of an algorithm script used to hold:
// written by the program, it plays on a board of as many devices and
// programs both of its ends.
TEST(LongChainSvf, SixteenThousandDevicesAreWrittenAndPlayOnTheBoard)
{
    constexpr int kDevices = 16000;
    shelltest::TempFolder folder("long_chain_svf");
    const std::string svf = folder.File("long.svf");
    shelltest::WriteText(folder.File("config/tarkon/Tarkon.ini"), "[Directory]\r\nWorking Directory=" + folder.Path() + "\r\n");
    const programtest::Started run =
        programtest::StartTarkon(folder, {"-if", LongChainFile(folder, kDevices), "-oft", "-svf", "-of", svf}, "tarkon");
    const programtest::Ended ended = programtest::Wait(run);
    const std::string output = shelltest::ReadText(run.outPath);
    ASSERT_TRUE(ended.ended);
    ASSERT_EQ(ended.code, 0) << output.substr(0, 2000);
    EXPECT_NE(output.find("Build Sequential Chain SVF File: Successful."), std::string::npos);
    std::string text;
    ASSERT_EQ(bkit::ReadRegularFile(svf, text, 1 << 26), bkit::WholeFile::kRead);
    EXPECT_EQ(ChainInstructionBits(text), std::set<int>{8 * kDevices});

    std::string error;
    std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Parse(LongBoardText(kDevices), "long chain", error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    fnSetCable("SIM");
    {
        CInterface cable;
        svfplayer::CablePort port(cable);
        svfplayer::PlayerHost host;
        svfplayer::SvfPlayer player(port, host);
        EXPECT_EQ(player.Play(text, svfplayer::PlayOptions{}), 0) << "line " << player.LineNumber();
    }
    const nlohmann::json ours = nlohmann::json::parse(board->DumpState(), nullptr, false);
    fnSetCable("");
    sim::SetCurrentBoard(nullptr);
    const std::vector<std::string> rows = programtest::RowsOfJedec(kSource + "/examples/u3.jed");
    EXPECT_EQ(ours["devices"][0]["fuseRows"].get<std::vector<std::string>>(), rows);
    EXPECT_EQ(ours["devices"][kDevices - 1]["fuseRows"].get<std::vector<std::string>>(), rows);
}

// The chain's SVF file gives each programmed device the other devices'
// instruction bits as its headers. A chain whose headers a TKE file cannot
// hold is refused in the chain's terms before anything is built, and the
// older file stays; at 8,000 devices they just fit.
TEST(LongChainTke, AChainWhoseHeadersDoNotFitIsRefusedInItsOwnTerms)
{
    shelltest::TempFolder folder("long_chain_tke");
    shelltest::WriteText(folder.File("config/tarkon/Tarkon.ini"), "[Directory]\r\nWorking Directory=" + folder.Path() + "\r\n");
    const std::string tooLong = LongChainFile(folder, 8300);
    for (const std::string kind : {"-tke9", "-tke10", "-tke11", "-tke12"}) {
        const std::string tke = folder.File(kind.substr(1) + ".tke");
        shelltest::WriteText(tke, "older");
        const programtest::Started run = programtest::StartTarkon(folder, {"-if", tooLong, "-oft", kind, "-of", tke}, "tarkon");
        const programtest::Ended ended = programtest::Wait(run);
        const std::string output = shelltest::ReadText(run.outPath);
        ASSERT_TRUE(ended.ended) << kind;
        EXPECT_EQ(ended.code, -18) << kind << output.substr(0, 2000);
        EXPECT_NE(output.find("The chain of 8300 devices needs a header of 66392 instruction bits; a TKE file "
                              "holds at most 64000 bits in a header."),
                  std::string::npos)
            << kind << output.substr(0, 2000);
        EXPECT_EQ(output.find("Sequential Chain SVF File"), std::string::npos) << kind << ": nothing is built";
        EXPECT_EQ(shelltest::ReadText(tke), "older") << kind;
    }
    const std::string tke = folder.File("fits.tke");
    const programtest::Started run =
        programtest::StartTarkon(folder, {"-if", LongChainFile(folder, 8000), "-oft", "-tke12", "-of", tke}, "tarkon");
    const programtest::Ended ended = programtest::Wait(run);
    const std::string output = shelltest::ReadText(run.outPath);
    ASSERT_TRUE(ended.ended);
    EXPECT_EQ(ended.code, 0) << output.substr(output.size() > 2000 ? output.size() - 2000 : 0);
    EXPECT_GT(shelltest::ReadText(tke).size(), 100u);
}

} // namespace
