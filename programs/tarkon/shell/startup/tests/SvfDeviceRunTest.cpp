// A "JTAG-SVF" device of a chain, played by the program on the simulated
// board while the other devices sit in bypass.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "base/tests/BrokenSvf.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

using programtest::kSource;

struct Outcome {
    programtest::Ended ended;
    std::string output;
};

Outcome RunTarkon(const shelltest::TempFolder& folder, const std::vector<std::string>& args)
{
    const programtest::Started s = programtest::StartTarkon(folder, args, "run");
    const programtest::Ended e = programtest::Wait(s);
    return {e, shelltest::ReadText(s.outPath)};
}

// The example chain written into folder, its files named where they lie;
// the SVF device's file replaced by `svf` when given.
std::string ExampleChain(const shelltest::TempFolder& folder, const std::string& svf)
{
    std::string text = shelltest::ReadText(kSource + "/examples/jtag_svf.xcf");
    const std::string open = "<File>";
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1))
        text.insert(at + open.size(), kSource + "/examples/");
    if (!svf.empty()) {
        const std::string own = kSource + "/examples/u2_usercode.svf";
        text.replace(text.find(own), own.size(), svf);
    }
    const std::string chain = folder.File("jtag_svf.xcf");
    shelltest::WriteText(chain, text);
    return chain;
}

TEST(SvfDeviceRun, TheSvfDevicePassesBetweenTheOthers)
{
    shelltest::TempFolder folder("svfdevice");
    const Outcome r = RunTarkon(folder, {"-infile", ExampleChain(folder, ""), "-cabletype", "sim", "-o"});
    ASSERT_TRUE(r.ended.ended);
    EXPECT_EQ(r.ended.code, 0) << r.output;
    EXPECT_NE(r.output.find("Device2 JTAG-SVF: Process SVF\r\n\r\n\tOperation Done. No errors."), std::string::npos)
        << r.output;
    // U3 after it still sees the right bypass bits.
    EXPECT_NE(r.output.find("Device3 sf256: Erase,Program,Verify\r\n\r\n\tOperation Done. No errors."),
              std::string::npos)
        << r.output;
}

// A STATE path through Exit2-DR to Update-DR updates the register once: on a
// part in programming mode a second Update-DR programs the next row with
// what it captured, and the file's next row lands one further on.
TEST(SvfDeviceRun, AStatePathFromExit2DrUpdatesTheRegisterOnce)
{
    shelltest::TempFolder folder("svfdevice");
    const std::string svf = folder.File("program.svf");
    shelltest::WriteText(svf, "STATE RESET;\nSTATE IDLE;\nSIR 8 TDI (E8);\nRUNTEST 10 TCK;\nSIR 8 TDI (E1);\n"
                              "SDR 3 TDI (0);\nSIR 8 TDI (E2);\nENDDR DRPAUSE;\nSDR 32 TDI (12345678);\n"
                              "STATE DREXIT2 DRUPDATE IDLE;\nRUNTEST 200 TCK;\nSDR 32 TDI (87654321);\n"
                              "STATE DREXIT2 DRUPDATE IDLE;\nRUNTEST 200 TCK;\nSIR 8 TDI (EF);\nSTATE RESET;\n");
    // The chain of the SVF device alone, on a board of the one part it drives.
    std::string text = shelltest::ReadText(ExampleChain(folder, svf));
    const std::size_t first = text.find("<Device>"), second = text.find("<Device>", first + 1);
    text.erase(first, second - first);
    const std::size_t third = text.find("<Device>", text.find("</Device>"));
    text.erase(third, text.find("</Device>", third) + 9 - third);
    text.replace(text.find("<Pos>2</Pos>"), 12, "<Pos>1</Pos>");
    const std::string chain = folder.File("one.xcf");
    shelltest::WriteText(chain, text);
    nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(kSource + "/sim/boards/default.json"));
    board["devices"].erase(board["devices"].begin(), board["devices"].begin() + 2);
    const std::string boardFile = folder.File("board.json");
    shelltest::WriteText(boardFile, board.dump());
    const std::string dump = folder.File("state.json");
    const programtest::Started s =
        programtest::StartTarkon(folder, {"-infile", chain, "-cabletype", "sim", "-o"}, "run",
                                 {"TARKON_SIM_BOARD=" + boardFile, "TARKON_SIM_DUMP=" + dump});
    const programtest::Ended e = programtest::Wait(s);
    const std::string output = shelltest::ReadText(s.outPath);
    ASSERT_TRUE(e.ended);
    EXPECT_EQ(e.code, 0) << output;
    const nlohmann::json state = nlohmann::json::parse(shelltest::ReadText(dump));
    const std::vector<std::string> rows = state["devices"][0]["fuseRows"].get<std::vector<std::string>>();
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0], "12345678");
    EXPECT_EQ(rows[1], "87654321");
    for (std::size_t r = 2; r < rows.size(); ++r)
        EXPECT_EQ(rows[r], "FFFFFFFF") << "row " << r << " stays erased";
    EXPECT_EQ(state["devices"][0]["counters"]["programsLost"], 0);
}

TEST(SvfDeviceRun, AWrongTdoFailsTheDeviceWithItsLine)
{
    shelltest::TempFolder folder("svfdevice");
    // In capitals: the extension is found in any case, and the path kept.
    const std::string svf = folder.File("U2_WRONG.SVF");
    shelltest::WriteText(svf, "STATE RESET;\nSTATE IDLE;\nSIR 8 TDI (03);\nSDR 32 TDI (0) TDO (CAFE0002);\n");
    const Outcome r = RunTarkon(folder, {"-infile", ExampleChain(folder, svf), "-cabletype", "sim", "-o"});
    ASSERT_TRUE(r.ended.ended);
    EXPECT_LT(r.ended.code, 0) << r.output;
    EXPECT_NE(r.output.find("File " + svf + ": fail at line#:4"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Operation: Unsuccessful"), std::string::npos) << r.output;
}

// Errors passed over: the check's refusal of a file that is not there lets
// the run go on, and the SVF device fails when its frame cannot be built,
// with the player road's own words.
TEST(SvfDeviceRun, AMissingFileUnderContinueOnErrorFailsTheDeviceAtItsFrame)
{
    shelltest::TempFolder folder("svfdevice");
    const std::string missing = folder.File("missing.svf");
    const std::string chain = ExampleChain(folder, missing);
    std::string text = shelltest::ReadText(chain);
    text.insert(text.find("</ProjectOptions>"), "<ContinueOnError value=\"TRUE\"/>");
    shelltest::WriteText(chain, text);
    const Outcome r = RunTarkon(folder, {"-infile", chain, "-cabletype", "sim", "-o"});
    ASSERT_TRUE(r.ended.ended);
    EXPECT_EQ(r.ended.code, -11) << r.output;
    EXPECT_NE(r.output.find("Device2 JTAG-SVF: Process SVF\r\nFile " + missing +
                            ": Failed to read the Instruction Length!\r\n\r\n\tFailed to get header and trailer "
                            "inforamtion.\r\n"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("There are errors (see log file for more details)."), std::string::npos) << r.output;
}

// A chain without file times, as one written by hand: nothing checks the
// file before the play, and the player refuses what it cannot read.
TEST(SvfDeviceRun, AStatementThePlayerCannotReadFailsTheDeviceWithItsLine)
{
    shelltest::TempFolder folder("svfdevice");
    for (const bkittest::BrokenSvfLine& broken : bkittest::kBrokenSvfLines) {
        const std::string svf = folder.File("broken.svf");
        shelltest::WriteText(svf, bkittest::BrokenSvf(broken));
        const Outcome r = RunTarkon(folder, {"-infile", ExampleChain(folder, svf), "-cabletype", "SIM", "-o"});
        ASSERT_TRUE(r.ended.ended) << broken.what;
        EXPECT_LT(r.ended.code, 0) << broken.what << "\n" << r.output;
        EXPECT_NE(r.output.find("File " + svf + ": fail at line#:" + std::to_string(bkittest::kBrokenSvfLineNumber)),
                  std::string::npos)
            << broken.what << "\n" << r.output;
        EXPECT_NE(r.output.find("Operation: Unsuccessful"), std::string::npos) << broken.what << "\n" << r.output;
        EXPECT_EQ(r.output.find("Operation: Successful"), std::string::npos) << broken.what << "\n" << r.output;
    }
    for (const bkittest::BrokenSvfLine& odd : bkittest::kOddSvfLines) {
        const std::string svf = folder.File("odd.svf");
        shelltest::WriteText(svf, bkittest::BrokenSvf(odd));
        const Outcome r = RunTarkon(folder, {"-infile", ExampleChain(folder, svf), "-cabletype", "SIM", "-o"});
        ASSERT_TRUE(r.ended.ended) << odd.what;
        EXPECT_EQ(r.ended.code, 0) << odd.what << "\n" << r.output;
    }
}


// A chain file as the examples and Ctrl+S write it names no start TAP: the
// run so far has left the TAP in Test-Logic-Reset, so an SVF file that does
// not begin with a reset still has its first instruction.
std::string SvfDeviceBlock(const std::string& ref, int pos, const std::string& svf)
{
    return "<Device>\n<Pos>" + std::to_string(pos) + "</Pos>\n<Ref>" + ref +
           "</Ref>\n<Family>Generic JTAG Device</Family>\n<Name>JTAG-SVF</Name>\n<File>" + svf +
           "</File>\n<Operation>Process SVF</Operation>\n<Option>\n<SVFVendor>JTAG STANDARD</SVFVendor>\n"
           "<TCKFrequency>1.000000 MHz</TCKFrequency>\n<SVFProcessor>SVF Processor</SVFProcessor>\n</Option>\n"
           "</Device>\n";
}

// The chain of `example` with device `ref`'s block replaced by `block`, the
// other devices' files named where they lie.
std::string ChainWith(const std::string& example, const std::string& ref, const std::string& block)
{
    std::string text = shelltest::ReadText(kSource + "/examples/" + example);
    const std::size_t refAt = text.find("<Ref>" + ref + "</Ref>");
    const std::size_t begin = text.rfind("<Device>", refAt);
    const std::size_t end = text.find("</Device>", refAt) + std::string("</Device>").size();
    text.replace(begin, end - begin, block);
    const std::string open = "<File>";
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1))
        if (text.compare(at + open.size(), 1, "/") != 0)
            text.insert(at + open.size(), kSource + "/examples/");
    return text;
}

TEST(SvfDeviceRun, AFileWithoutAResetPlaysFromWhereTheRunLeftTheTap)
{
    shelltest::TempFolder folder("svfdevice");
    // After two devices in bypass: the first instruction writes CTRL0.
    const std::string svf = folder.File("ctrl0.svf");
    shelltest::WriteText(svf, "SIR 8 TDI (E8);\nRUNTEST IDLE 3 TCK;\nSIR 8 TDI (C0);\nSDR 32 TDI (12345678);\n"
                              "SIR 8 TDI (EF);\n");
    const std::string chain = folder.File("chain.xcf");
    shelltest::WriteText(chain, ChainWith("chain.xcf", "U3", SvfDeviceBlock("U3", 3, svf)));
    const std::string dump = folder.File("state.json");
    programtest::Started s =
        programtest::StartTarkon(folder, {"-infile", chain, "-cabletype", "SIM", "-o"}, "run", {"TARKON_SIM_DUMP=" + dump});
    const programtest::Ended e = programtest::Wait(s);
    const std::string out = shelltest::ReadText(s.outPath);
    ASSERT_TRUE(e.ended);
    EXPECT_EQ(e.code, 0) << out;
    const std::string state = shelltest::ReadText(dump);
    EXPECT_NE(state.find("\"CTRL0\": \"12345678\""), std::string::npos) << state;

    // After a programmed device, on the eight-device board: a USERCODE read
    // with no reset before it compares the USERCODE, not the IDCODE that a
    // lost instruction would leave.
    std::string turbo = ChainWith("turbo.xcf", "F2", SvfDeviceBlock("F2", 2, folder.File("usercode.svf")));
    turbo.replace(turbo.find("<Program>TURBO</Program>"), 24, "<Program>SEQUENTIAL</Program>");
    for (const char* ref : {"F3", "F4", "F5", "F6", "F7", "F8"}) {
        const std::size_t at = turbo.find("<Operation>", turbo.find(std::string("<Ref>") + ref + "</Ref>"));
        turbo.replace(at, turbo.find("</Operation>", at) - at, "<Operation>Bypass");
    }
    shelltest::WriteText(folder.File("usercode.svf"), "SIR 8 TDI (03);\nSDR 32 TDI (00000000) TDO (FFFFFFFF);\n");
    const std::string chain8 = folder.File("chain8.xcf");
    shelltest::WriteText(chain8, turbo);
    programtest::Started s8 = programtest::StartTarkon(
        folder, {"-infile", chain8, "-cabletype", "SIM", "-o"}, "run8",
        {"TARKON_SIM_BOARD=" + kSource + "/sim/boards/fuse_chain8.json"});
    const programtest::Ended e8 = programtest::Wait(s8);
    const std::string out8 = shelltest::ReadText(s8.outPath);
    ASSERT_TRUE(e8.ended);
    EXPECT_EQ(e8.code, 0) << out8;
    EXPECT_NE(out8.find("Device2 JTAG-SVF: Process SVF\r\n\r\n\tOperation Done. No errors."), std::string::npos)
        << out8;
    EXPECT_EQ(out8.find("Received TDO"), std::string::npos) << out8;
}

} // namespace
