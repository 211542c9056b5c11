// Compact TKE 12 files written by the tarkon program: the checksum header
// checked by an outside CRC implementation, the file played by the suite's
// TKE player on a fresh simulated board, which must end programmed; and the
// refusals, which keep the old output and leave no temporary behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "algorithm/tests/TkeDecode.h"
#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "programs/tarkon/generators/tke/tests/FlashChain.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "rules/ConverterRunner.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "sim/tests/BoardCopies.h"
#include "tkprocessor/TKProcessor.h"

namespace {

namespace fs = std::filesystem;
using programtest::kSource;

std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The checksum as an outside CRC library computes it: CRC-16/ARC over the
// bytes after the header, each byte's bits reversed first.
int OutsideChecksum(const std::string& file)
{
    const std::string script = "import crcmod,sys\n"
                               "d=open(sys.argv[1],'rb').read()[3:]\n"
                               "f=crcmod.mkCrcFun(0x18005,initCrc=0,rev=True,xorOut=0)\n"
                               "print(f(bytes(int(format(b,'08b')[::-1],2) for b in d)))\n";
    std::string output;
    const rules::ProcessResult r = rules::RunProcess("/usr/bin/python3", {"-c", script, file}, "", output);
    if (!r.Succeeded())
        return -1;
    return std::stoi(output);
}

struct Played {
    tkprocessor::PlayReport report;
    nlohmann::json state;
};

Played PlayOnBoard(const std::vector<unsigned char>& file, const std::string& boardFile,
                   tkedecode::Tke10Layout layout = tkedecode::Tke10Layout::kQorBinary)
{
    Played p;
    platform::LptGateReset();
    cablelink::ScopedEngine engine;
    std::string error;
    // A name is a board of sim/boards/; a path names a board a test wrote.
    std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Load(
        boardFile.find('/') == std::string::npos ? kSource + "/sim/boards/" + boardFile : boardFile, error);
    EXPECT_TRUE(board) << error;
    if (!board)
        return p;
    sim::SetCurrentBoard(board);
    fnSetCable("SIM");
    tkprocessor::PlayOptions options;
    options.layout = layout; // what a 1.0 file's numbers are
    p.report = tkprocessor::Play(file.data(), file.size(), options);
    p.state = nlohmann::json::parse(board->DumpState());
    fnSetCable("");
    sim::SetCurrentBoard(nullptr);
    platform::LptGateReset();
    return p;
}

class CompactTke : public ::testing::Test {
protected:
    int Run(const std::vector<std::string>& args, std::string& output)
    {
        const programtest::Started s = programtest::StartTarkon(folder, args, "run");
        const int code = programtest::Wait(s).code;
        output = shelltest::ReadText(s.outPath);
        return code;
    }
    std::string Chain(const std::string& name, const std::string& text)
    {
        const std::string path = folder.File(name);
        shelltest::WriteText(path, text);
        return path;
    }
    // Files the run may have left in the output's folder or the temporary
    // folder besides the expected ones.
    std::vector<std::string> Leftovers(const std::vector<std::string>& expected)
    {
        std::vector<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
            const std::string name = entry.path().filename().string();
            if (entry.path().string().find("/config/") != std::string::npos)
                continue; // the program's own settings
            if (entry.is_directory() || name.rfind("run.", 0) == 0 || name.ends_with(".xcf") ||
                name.ends_with(".ini") || name.ends_with(".log"))
                continue;
            if (std::find(expected.begin(), expected.end(), name) == expected.end())
                left.push_back(entry.path().string());
        }
        return left;
    }

    shelltest::TempFolder folder;
};

TEST_F(CompactTke, AFlashChainGivesOneCheckedFileThatProgramsTheBoard)
{
    const std::string chain = Chain("flash.xcf", tketest::FlashChainText("TURBO"));
    const std::string out = folder.File("flash.tke");
    std::string output;
    ASSERT_EQ(Run({"-if", chain, "-oft", "-tke12", "-compact", "ON", "-of", out, "-o"}, output), 0) << output;
    EXPECT_NE(output.find("The file " + out + " generated successfully.\r\n"), std::string::npos) << output;

    const std::vector<unsigned char> file = ReadBytes(out);
    ASSERT_GT(file.size(), 12u);
    EXPECT_EQ(file[0], 'e');
    EXPECT_EQ(std::string(file.begin() + 3, file.begin() + 11), "____12.1");
    EXPECT_EQ(file.back(), 0x7F);
    EXPECT_EQ(OutsideChecksum(out), file[1] << 8 | file[2]);
    EXPECT_NE(std::string(file.begin(), file.end()).find("CREATED BY: Tarkon(R) System Version 18.0.2"),
              std::string::npos);
    EXPECT_EQ(Leftovers({"flash.tke"}), std::vector<std::string>{});

    const Played played = PlayOnBoard(file, "flash_chain3.json");
    ASSERT_EQ(played.report.result, kTkePlayed);
    EXPECT_EQ(played.report.failedCompares, 0);
    const std::vector<std::string> programmed = programtest::RowsOfJedec(kSource + "/examples/u3.jed");
    for (int d = 0; d < 3; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(played.state["devices"][d]["fuseRows"].get<std::vector<std::string>>(), programmed);
        EXPECT_EQ(played.state["devices"][d]["counters"]["erases"], 1);
    }
}

TEST_F(CompactTke, EighteenFlashPartsTakeCountsOfTwoGroupsAndAllEndProgrammed)
{
    const std::string chain = Chain("flash18.xcf", tketest::FlashPartsChainText(18));
    const std::string out = folder.File("flash18.tke");
    std::string output;
    ASSERT_EQ(Run({"-if", chain, "-oft", "-tke12", "-compact", "ON", "-of", out, "-o"}, output), 0) << output;
    const std::vector<unsigned char> file = ReadBytes(out);
    ASSERT_GT(file.size(), 3u);
    EXPECT_EQ(OutsideChecksum(out), file[1] << 8 | file[2]);

    // The parts nearest the ends see up to 136 bits of the others'
    // instruction registers beside them: counts of two 7-bit groups, from
    // 128 on.
    const std::vector<std::string> listing = svptest::DecodeTkeFile(file);
    ASSERT_FALSE(listing.empty());
    ASSERT_NE(listing.back().rfind("ERROR", 0), 0u) << listing.back();
    for (const char* count : {"HIR 128 ", "HIR 136 ", "TIR 128 ", "TIR 136 "}) {
        const auto line = std::find_if(listing.begin(), listing.end(),
                                       [&](const std::string& l) { return l.rfind(count, 0) == 0; });
        EXPECT_NE(line, listing.end()) << count;
    }

    const std::string board = simtest::WriteBoardOfCopies("flash_chain3.json", 1, 18, "X", folder.File("board18.json"));
    const Played played = PlayOnBoard(file, board);
    ASSERT_EQ(played.report.result, kTkePlayed);
    EXPECT_EQ(played.report.failedCompares, 0);
    const std::vector<std::string> programmed = programtest::RowsOfJedec(kSource + "/examples/u3.jed");
    for (int d = 0; d < 18; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(played.state["devices"][d]["fuseRows"].get<std::vector<std::string>>(), programmed);
        EXPECT_EQ(played.state["devices"][d]["counters"]["erases"], 1);
    }
}

TEST_F(CompactTke, HeaderOffLeavesTheCreationTextOut)
{
    const std::string chain = Chain("flash.xcf", tketest::FlashChainText("SEQUENTIAL"));
    const std::string out = folder.File("flash.tke");
    std::string output;
    ASSERT_EQ(Run({"-if", chain, "-oft", "-tke12", "-header", "OFF", "-compact", "ON", "-of", out, "-o"}, output), 0)
        << output;
    const std::vector<unsigned char> file = ReadBytes(out);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(std::string(file.begin(), file.end()).find("CREATED BY"), std::string::npos);
    EXPECT_EQ(OutsideChecksum(out), file[1] << 8 | file[2]);
}

// A legacy chain (.dld) has no compact form: TKE 12 with -compact too is
// converted from the chain's SVF file, and TKE 8, which holds no header
// scans, from its turbo SVF file; each file programs the board. TKE 8 gives
// a busy wait its time and three clocks, so its board's U3 ends an erase by
// time, as a real part does.
TEST_F(CompactTke, ALegacyChainIsConvertedFromItsSvfFileInEveryVersion)
{
    std::filesystem::copy_file(kSource + "/examples/u3.jed", folder.File("u3.jed"));
    const std::string chain = Chain("chain.dld", "// the example board\r\nJTAG  JNOP    6\r\nJTAG  JNOP    8\r\n"
                                                 "sf256  JPV    u3.jed\r\n");
    nlohmann::json timed = nlohmann::json::parse(shelltest::ReadText(kSource + "/sim/boards/default.json"));
    timed["devices"][2]["status"].erase("clearAfterClocks");
    timed["devices"][2]["status"]["clearAfterSeconds"] = 0.001;
    const std::string timedBoard = Chain("timed.json", timed.dump());
    struct Case {
        const char* name;
        std::vector<std::string> kind;
        tkedecode::Tke10Layout layout;
        std::string board;
    };
    const Case cases[] = {
        {"tke8", {"-tke8"}, tkedecode::Tke10Layout::kTwoByte, timedBoard},
        {"tke12compact", {"-tke12", "-compact", "ON"}, tkedecode::Tke10Layout::kQorBinary, "default.json"},
    };
    const std::vector<std::string> programmed = programtest::RowsOfJedec(kSource + "/examples/u3.jed");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = folder.File(std::string(c.name) + ".tke");
        std::vector<std::string> args = {"-if", chain, "-oft"};
        args.insert(args.end(), c.kind.begin(), c.kind.end());
        args.insert(args.end(), {"-of", out, "-o"});
        std::string output;
        ASSERT_EQ(Run(args, output), 0) << output;
        EXPECT_NE(output.find("\nFile: " + out + " built\n"), std::string::npos) << output;
        EXPECT_EQ(output.find("turbo mode"), std::string::npos) << output;
        const Played played = PlayOnBoard(ReadBytes(out), c.board, c.layout);
        ASSERT_EQ(played.report.result, kTkePlayed);
        EXPECT_EQ(played.report.failedCompares, 0);
        EXPECT_EQ(played.state["devices"][2]["fuseRows"].get<std::vector<std::string>>(), programmed);
    }
    EXPECT_EQ(Leftovers({"tke8.tke", "tke12compact.tke", "u3.jed", "chain.dld", "timed.json"}),
              std::vector<std::string>{});
}

// Each refusal: its text and code; the file that stood there before stays as
// it was, and nothing else is left.
TEST_F(CompactTke, RefusalsKeepTheOldFileAndLeaveNothingBehind)
{
    struct Case {
        const char* name;
        std::string chainText;
        const char* shown;
    };
    std::string slave = tketest::FlashChainText("SEQUENTIAL");
    slave.replace(slave.find("<Option>"), 8,
                  "<Option>\n\t\t\t\t<AccessMode>Slave SPI Interface Programming</AccessMode>");
    std::string i2c = tketest::FlashChainText("SEQUENTIAL");
    i2c.replace(i2c.find("<Option>"), 8, "<Option>\n\t\t\t\t<AccessMode>I2C Interface Programming</AccessMode>");
    std::string noFlash = shelltest::ReadText(kSource + "/examples/chain.xcf");
    noFlash.replace(noFlash.find("<File>u3.jed</File>"), 19, "<File>" + kSource + "/examples/u3.jed</File>");
    // The example's one flash programmer: its flash has no TKE form.
    std::string loader = shelltest::ReadText(kSource + "/examples/flash.xcf");
    loader.replace(loader.find("<File>flash.mcs</File>"), 22, "<File>" + kSource + "/examples/flash.mcs</File>");
    std::string missingData = tketest::FlashChainText("SEQUENTIAL");
    missingData.replace(missingData.find(kSource + "/examples/u3.jed"), kSource.size() + 16, folder.File("gone.jed"));
    const Case cases[] = {
        {"noFlash", noFlash, "TKE 12 does not support Compact Mode on this device."},
        {"flashLoader", loader, "TKE 12 does not support Compact Mode on this device."},
        {"slaveSpi", slave, "TKE 12 does not support Slave SPI Interface Programming."},
        {"i2c", i2c, "TKE 12 does not support I2C Interface Programming."},
        {"missingData", missingData, "Build Chain TKE File: Unsuccessful."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string chain = Chain(std::string(c.name) + ".xcf", c.chainText);
        const std::string out = folder.File("old.tke");
        shelltest::WriteText(out, "the old file");
        std::string output;
        // Without message mode an existing file is replaced without a question;
        // the messages go to the log.
        const std::string log = folder.File(std::string(c.name) + ".log");
        EXPECT_EQ(Run({"-if", chain, "-oft", "-tke12", "-compact", "ON", "-of", out, "-logfile", log}, output), -18);
        EXPECT_NE(shelltest::ReadText(log).find(c.shown), std::string::npos) << shelltest::ReadText(log);
        EXPECT_EQ(shelltest::ReadText(out), "the old file");
        EXPECT_EQ(Leftovers({"old.tke"}), std::vector<std::string>{});
    }
}

} // namespace
