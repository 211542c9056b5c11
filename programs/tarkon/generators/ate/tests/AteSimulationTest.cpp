// Tester vector files played on the simulated board: the line decoders of
// the six tester forms, and the simulation end to end on files that the
// SVF player's vector writer and the tester-program writer made.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "cable/eSignal.h"
#include "cable/ports/LptGate.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "converters/ateout/AteOut.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/generators/ate/AteSimulation.h"
#include "programs/tarkon/generators/ate/AteVectorText.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "programs/tarkon/svf/ProcessSVFFile.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace {

namespace fs = std::filesystem;

// The AteLines tests feed single lines to the decoder and its helpers, while the AteSimulation
// fixture plays whole files. There, ProcessSVFFile turns SVF text into generic vectors, DoHP
// rewrites those in a tester's dialect, and CATESimulationDlg::OnOK plays the result on a
// SimBoard. A run is judged by its return code and by the text gathered in Status(). The current
// board, the LPT gate and the environment are shared by the whole process, so the fixture sets
// them up anew for each test.
const std::vector<std::string> kJtagPins = {"TMS", "TCK", "TDI", "TDO"};

// Decodes the lines in order; the common text of each.
std::vector<std::string> Decoded(int type, const std::vector<std::string>& names, const std::vector<std::string>& lines)
{
    // One decoder takes all the lines, because it carries state from line to line: the HP form
    // compares TCK with its previous level, and the L200/300 form collects pin states until an F
    // line.
    ate::LineDecoder decoder(type, ate::ReadPinNames(names));
    std::vector<std::string> out;
    for (const std::string& line : lines)
        out.push_back(decoder.Decode(line));
    return out;
}

TEST(AteLines, EachTesterFormDecodesToTheCommonText)
{
    struct Case {
        const char* name;
        int type;
        std::vector<std::string> lines;
        std::vector<std::string> decoded;
    };
    // The columns are TMS, TCK, TDI, TDO unless the case names others. In the HP lines TCK goes
    // high, stays high and goes low, which gives U, X and D in the second column. A Teradyne 1800
    // wait is the pulse length times the repeat count: 10ms repeated 5 times is 50m, 1ms repeated
    // 3 times is 3m.
    const Case cases[] = {
        {"generic lines stay as they are", ate::kGenericVector, {"0C1L", "n$ wait 3u"}, {"0C1L", "n$ wait 3u"}},
        {"GenRad wait", ate::kGenRad, {"+wait 10m", "1C0X", "+N$ note"}, {"N$ wait 10m", "1C0X", "+N$ note"}},
        // Levels become edges: a second high TCK is no edge.
        {"HP levels to edges",
         ate::kHp3070,
         {"\"010X\"", "\"011X\"", "\"000L\"", "wait 5m"},
         {"0U0X", "0X1X", "0D0L", "N$ wait 5m"}},
        {"HP 3065 delay comment", ate::kHp3065, {"! Delay 10ms Cycle= 0.001ms"}, {"N$ wait 10ms"}},
        // Levels L/H, expectations D (low) and U (high); the delay pulses'
        // lines are no vectors; the repeat unit follows the pulse comment.
        {"Teradyne 1800",
         ate::kTeradyne1800,
         {"LLLHLLD;", "LLHLHLU;", "LL----X;", "'Pulse the 10ms delay 1shot", "Begin REPEAT 5;",
          "'Pulse the 1ms delay 1shot", "Begin REPEAT 3;"},
         {"0100L", "1010H", "LL----X;", "'Pulse the 10ms delay 1shot", "N$ wait 50m", "'Pulse the 1ms delay 1shot",
          "N$ wait 3m"}},
        // Pin states accumulate and an F line plays them; an expectation
        // holds until an I/O line changes it.
        {"Teradyne L200/300",
         ate::kTeradyneL200,
         {"MH TMS", "OL TDO", "FTEST;", "MH TCK", "FTEST;", "IOX TDO", "ML TCK TMS", "FTEST;", "!N$  wait 10m"},
         {"MH TMS", "OL TDO", "1XXL", "MH TCK", "1CXL", "IOX TDO", "ML TCK TMS", "00XX", "N$ wait 10m"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> names = kJtagPins;
        // The 1800 lines hold two leading columns that decode to nothing, then one per pin.
        // LLLHLLD; loses its first LL, and L H L L D becomes 0100L.
        if (c.type == ate::kTeradyne1800)
            names = {"TMS", "TCK", "TDI", "QOREN", "TDO"};
        EXPECT_EQ(Decoded(c.type, names, c.lines), c.decoded);
    }
}

TEST(AteLines, PinNamesGiveTheColumnsAndTheConfiguration)
{
    // Blanks around a name and its case do not matter, as " qoren" shows. ENABLE is no pin the
    // columns know, so seven names give a count of 6.
    const ate::PinColumns six = ate::ReadPinNames({" qoren", "TRST", "TMS", "TCK", "TDI", "TDO", "ENABLE"});
    EXPECT_EQ(six.count, 6);
    EXPECT_EQ(six.qoren, 0);
    EXPECT_EQ(six.trst, 1);
    EXPECT_EQ(six.tdo, 5);
    // PinStateLine takes its values in the fixed order TMS, TCK, TDI, TDO, QOREN, TRST and puts
    // each in its pin's own column. Here QOREN 0 and TRST 1 come first, then 1, C, 0, H, which
    // makes 011C0H.
    EXPECT_EQ(ate::PinStateLine(six, '1', 'C', '0', 'H', '0', '1'), "011C0H");
    const ate::PinColumns trst = ate::ReadPinNames({"TMS", "TCK", "TDI", "TDO", "TRST"});
    EXPECT_TRUE(trst.HasTrst());
    EXPECT_FALSE(trst.HasQoren());
    // Both optional values are passed, but only TRST has a column, so the QOREN value is dropped.
    EXPECT_EQ(ate::PinStateLine(trst, '0', 'C', '1', 'L', '1', '1'), "0C1L1");
    EXPECT_EQ(ate::PinStateLine(ate::ReadPinNames(kJtagPins), '0', 'C', '1', 'L'), "0C1L");
}

TEST(AteLines, WaitsAreNeverShorterThanAsked)
{
    // Fractions round up to a whole millisecond: 2.5m gives 3 and 100us gives 1. A missing or
    // negative number gives 0, and a huge one is held at 86400000 ms, which is one day.
    const std::pair<const char*, long> cases[] = {
        {"N$ wait 10m", 10},   {"N$ wait 2.5m", 3}, {"N$ wait 100us", 1}, {"n$ wait 5000u", 5},
        {"N$ wait 0.001m", 1}, {"N$ wait m", 0},    {"N$ wait -4m", 0},   {"N$ wait 1e300m", 86400000},
    };
    for (const auto& [line, ms] : cases)
        EXPECT_EQ(ate::WaitMilliseconds(line), ms) << line;
}

TEST(AteLines, TheFilesOfASplitSetAreNumberedFromTheFirst)
{
    // The four digits at the end of the stem are replaced by the member's number, so member 11
    // turns 0000 into 0011. The file name and extension become lower case, while the folder keeps
    // its case, as /Work.D shows; its dot is not taken for the extension.
    EXPECT_EQ(CATESimulationDlg::SetMember("C:\\T\\Prog0000.PCF", 2, ate::kHp3070), "C:\\T\\prog0002.pcf");
    EXPECT_EQ(CATESimulationDlg::SetMember("/Work.D/Chai0000.ASC", 11, ate::kTeradyneL200), "/Work.D/chai0011.asc");
    EXPECT_EQ(ate::TesterTypeOfPosition(3), ate::kGenRad);
    EXPECT_EQ(ate::PositionOfTesterType(ate::kTeradyne1800), 4);
    // A position outside the tester list falls back to the generic form.
    EXPECT_EQ(ate::TesterTypeOfPosition(9), ate::kGenericVector);
}

// The simulation on the default simulated board behind the "SIM" cable.
class AteSimulation : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_engine = std::make_unique<cablelink::ScopedEngine>();
        platform::LptGateReset();
        fs::create_directories(shell.folder.File("run"));
        // Owner-only access is what the XDG convention asks of a runtime folder. Keeping it in the
        // test's own folder separates it from the user's real one.
        fs::permissions(shell.folder.File("run"), fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", shell.folder.File("run").c_str(), 1);
        // A null value leaves the faults of the board file as they are.
        UseBoard(nullptr);
        dialogs::WritePortCableSetting(shell.context, dialogs::kKeyCable, "SIM");
        fresh->m_PinNames = kJtagPins;
        // Program() hands this project to DoHP, so its pins and a JTAG chain must be in place
        // before a test writes a tester program.
        for (const char* pin : {"TMS", "TCK", "TDI", "TDO"})
            project.GetOptions()->AddPin(pin, DONTCARE);
        project.NewChain()->SetComm("JTAG");
    }
    void TearDown() override
    {
        // The engine is ended before the gate is reset and the board is taken away. Clearing the
        // current board keeps the next test from finding this one.
        m_engine.reset();
        platform::LptGateReset();
        sim::SetCurrentBoard(nullptr);
    }
    void UseBoard(const nlohmann::json& faults)
    {
        // The board text is changed as JSON before parsing, and a given value replaces the whole
        // "faults" entry. ASSERT_TRUE leaves only this function on a parse error, so the caller
        // goes on without a new board.
        nlohmann::json text =
            nlohmann::json::parse(shelltest::ReadText(std::string(TARKON_SOURCE_DIR) + "/sim/boards/default.json"));
        if (!faults.is_null())
            text["faults"] = faults;
        std::string error;
        board = sim::SimBoard::Parse(text.dump(), "default.json", error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
    }
    // The generic vectors of an SVF text, as the SVF player writes them.
    std::string Vectors(const std::string& svfText)
    {
        const std::string svf = shell.folder.File("in.svf");
        shelltest::WriteText(svf, svfText);
        // The file names are fixed, so a second call in one test replaces the vectors of the
        // first. A failed conversion is reported, yet the path is still returned.
        const std::string tst = shell.folder.File("chain.tst");
        int failed = 0;
        EXPECT_EQ(ProcessSVFFile(shell.context, svf.c_str(), 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0, 1,
                                 &failed, 0, tst.c_str(), "BRENVOK", 1, 0, 1, 0, 0),
                  0);
        return tst;
    }
    // The tester program of the vectors in a dialect, written by DoHP; split
    // into numbered files of perFile vectors (at clocks with TMS high).
    std::string Program(const std::string& tst, const char* dialect, const char* extension, int perFile = 0,
                        const std::string& base = "prog")
    {
        const std::string out = shell.folder.File(base + extension);
        // DoHP takes writable character pointers, so each argument needs a string of its own here,
        // the unused ones included.
        std::string jtag = tst, legacy, name = dialect, file = out, header, param;
        int files = 0;
        EXPECT_EQ(DoHP(jtag.data(), legacy.data(), name.data(), perFile, file.data(), header.data(),
                       perFile > 0 ? 1 : 0, param.data(), &files, &project, 0, perFile > 0 ? 1 : 0),
                  0)
            << dialect;
        // In a split set this is only the unnumbered name; the files on disk carry four digits
        // between base and extension, such as PROG0000.
        return out;
    }
    int Simulate(const std::string& file, int type)
    {
        fresh->m_strFileName = file;
        // OnOK expects the tester's position in the list, not its type value, so the type is
        // converted first.
        return fresh->OnOK(ate::PositionOfTesterType(type));
    }
    const std::string& Status() const { return fresh->Status(); }

    shelltest::TestShell shell;
    std::shared_ptr<sim::SimBoard> board;
    XcfProject project;
    std::unique_ptr<CATESimulationDlg> fresh = std::make_unique<CATESimulationDlg>(shell.context);
    // A new simulation object for the next case of a table.
    CATESimulationDlg& Fresh()
    {
        // The pin names and the status text belong to the object, so a new one needs the names
        // again and starts with no text from an earlier run. A member set on the old object, such
        // as m_strFileName, is gone.
        fresh = std::make_unique<CATESimulationDlg>(shell.context);
        fresh->m_PinNames = kJtagPins;
        return *fresh;
    }

private:
    // Held by pointer so that TearDown can end the engine at a chosen point, before the gate and
    // the board go.
    std::unique_ptr<cablelink::ScopedEngine> m_engine;
};

// The three ID codes of the default board, read through the chain.
const char* const kIdcodes = "SIR 22 TDI (010101);\nSDR 96 TDI (0) TDO (1A5C0EFB2B6D1EFB3C7E2EFB);\n";

TEST_F(AteSimulation, EveryTesterFormOfTheIdCodeReadPlaysWithoutError)
{
    const std::string tst = Vectors(kIdcodes);
    struct Case {
        const char* dialect;
        int type;
    };
    const Case cases[] = {
        {"tst", ate::kGenericVector}, {"genrad", ate::kGenRad},         {"hp3070", ate::kHp3070},
        {"hp3065", ate::kHp3065},     {"tera1800", ate::kTeradyne1800}, {"teral200", ate::kTeradyneL200},
    };
    // One simulation object plays all six files, so the test also shows that a finished run does
    // not disturb the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialect);
        const std::string program = Program(tst, c.dialect, ate::TesterExtension(c.type));
        EXPECT_EQ(Simulate(program, c.type), CATESimulationDlg::kPass) << fresh->Status();
        EXPECT_NE(fresh->Status().rfind("\r\nSimulation Done. No error.\r\n"), std::string::npos) << fresh->Status();
    }
    EXPECT_EQ(shell.ui.Texts("box").back(), "\r\nSimulation Done. No error.\r\n");
}

TEST_F(AteSimulation, AWrongExpectationStopsAtItsVectorInEveryForm)
{
    // The first of the 96 bits out (bit 0 of the device nearest TDO) expected low.
    const std::string tst = Vectors("SIR 22 TDI (010101);\nSDR 96 TDI (0) TDO (1A5C0EFB2B6D1EFB3C7E2EFA);\n");
    for (int type : {ate::kGenericVector, ate::kHp3070, ate::kTeradyne1800, ate::kTeradyneL200}) {
        SCOPED_TRACE(type);
        const char* dialect = type == ate::kGenericVector  ? "tst"
                              : type == ate::kHp3070       ? "hp3070"
                              : type == ate::kTeradyne1800 ? "tera1800"
                                                           : "teral200";
        // The check below that "Simulation Done." is absent needs a status text holding this run
        // alone.
        Fresh();
        EXPECT_EQ(Simulate(Program(tst, dialect, ate::TesterExtension(type)), type), CATESimulationDlg::kTdoMismatch);
        // The last hex digit was changed from B (1011) to A (1010), so bit 0 is expected low while
        // the board still sends a 1.
        EXPECT_NE(Status().find("TDO Expected : L  TDO Read : H"), std::string::npos) << Status();
        EXPECT_NE(Status().find(" : Simulation unsuccessfull.\r\n"), std::string::npos);
        EXPECT_EQ(Status().find("Simulation Done."), std::string::npos);
    }
}

TEST_F(AteSimulation, TheFailureNamesItsLineAndVector)
{
    // Hand-written: five clocks with TMS high reset the chain, three more
    // reach Capture-DR, the ninth enters Shift-DR, where bit 0 of an ID
    // code (always 1) is on TDO; the vector expects it low.
    const std::string tst = shell.folder.File("hand.tst");
    shelltest::WriteText(tst, "N$ reset\r\n1C0X\r\n1C0X\r\n1C0X\r\n1C0X\r\n1C0X\r\n0C0X\r\n1C0X\r\n0C0X\r\n0C0L\r\n");
    EXPECT_EQ(Simulate(tst, ate::kGenericVector), CATESimulationDlg::kTdoMismatch);
    EXPECT_NE(Status().find("\r\nLine#: 10 Vector#: 9\r\nTDO Expected : L  TDO Read : H\r\n"), std::string::npos)
        << Status();
    // Expecting it high passes, the last line played once.
    shelltest::WriteText(tst, "1C0X\n1C0X\n1C0X\n1C0X\n1C0X\n0C0X\n1C0X\n0C0X\n0C0H");
    Fresh();
    EXPECT_EQ(Simulate(tst, ate::kGenericVector), CATESimulationDlg::kPass) << Status();
    // Without the note both counters end at 9. The text has bare line feeds and none after its
    // last line, which must still be played.
    EXPECT_NE(Status().find("Line#: 00000009\tVector#: 00000009\r\n"), std::string::npos) << Status();
}

TEST_F(AteSimulation, ASplitSetPlaysEachFileInTurn)
{
    const std::string tst = Vectors(kIdcodes);
    struct Case {
        const char* dialect;
        int type;
        const char* base; // the writer keeps the name's case; a set's names are lower case
    };
    for (const Case& c : {Case{"hp3070", ate::kHp3070, "PROG"}, Case{"teral200", ate::kTeradyneL200, "Tera"}}) {
        SCOPED_TRACE(c.dialect);
        const std::string extension = ate::TesterExtension(c.type);
        // Forty vectors per file is few enough for the 96-bit scan to spread over several files.
        Program(tst, c.dialect, extension.c_str(), 40, c.base);
        int files = 0;
        char number[16];
        // Program() does not pass on DoHP's file count, so the members are counted on disk, from
        // 0000 up to the first number missing.
        for (;; ++files) {
            std::snprintf(number, sizeof number, "%.4d", files);
            if (!fs::exists(shell.folder.File(c.base + std::string(number) + extension)))
                break;
        }
        // With fewer files the test would say little about going on from one member to the next.
        ASSERT_GT(files, 2);
        // The first file as Generate names it for Simulate: lower-cased base, upper-case extension.
        std::string upper = extension;
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        std::string first = std::string(c.base) + "0000" + upper;
        // Both bases are four letters long, so this lowers the base and leaves digits and
        // extension alone. PROG0000 on disk is thus asked for as prog0000, and must be found
        // without regard to case.
        for (std::size_t k = 0; k < 4; ++k)
            first[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(first[k])));
        Fresh().m_strFileName = shell.folder.File(first);
        fresh->m_nFileCount = static_cast<unsigned int>(files);
        fresh->m_nTesterType = c.type;
        EXPECT_EQ(fresh->OnOK(ate::PositionOfTesterType(c.type)), CATESimulationDlg::kPass) << Status();
        // Numbering starts at 0, so the last member is files - 1; its start message shows that the
        // run went through the whole set.
        EXPECT_NE(Status().find(CATESimulationDlg::SetMember(fresh->m_strFileName, files - 1, c.type) +
                                " : Simulation started."),
                  std::string::npos)
            << Status();
    }
}

TEST_F(AteSimulation, RefusalsPlayNothing)
{
    const std::string tst = Vectors(kIdcodes);
    struct Case {
        const char* name;
        std::string file;
        int type;
        int result;
        const char* shown;
    };
    // Both Teradyne forms accept this extension, so the file gets past the name check and fails
    // only when its lines are read. That is why its case expects kFileFailed and not kRefused.
    const std::string asc1800 = Program(tst, "tera1800", ".asc");
    const Case cases[] = {
        {"no name", "", ate::kGenericVector, CATESimulationDlg::kRefused, "No ATE vector file is named."},
        {"extension of another tester", tst, ate::kHp3070, CATESimulationDlg::kRefused,
         "and ATE Vector Type is not matched."},
        {"missing file", shell.folder.File("none.tst"), ate::kGenericVector, CATESimulationDlg::kFileFailed,
         "none.tst : Simulation unsuccessfull."},
        {"the other Teradyne form", asc1800, ate::kTeradyneL200, CATESimulationDlg::kFileFailed,
         "Invalid Teradyne L200/300 Vector format."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        EXPECT_EQ(Simulate(c.file, c.type), c.result);
        EXPECT_NE(Status().find(c.shown), std::string::npos) << Status();
        EXPECT_EQ(Status().find("Simulation Done."), std::string::npos);
    }
}

TEST_F(AteSimulation, ACableThatDoesNotStartOrIsUnknownPlaysNothing)
{
    const std::string tst = Vectors(kIdcodes);
    board->SetPowered(false);
    EXPECT_EQ(Simulate(tst, ate::kGenericVector), CATESimulationDlg::kCableFailed) << fresh->Status();
    EXPECT_NE(Status().find("The download cable did not start."), std::string::npos);
    // Power returns before the cable name is changed, so the second failure can come only from the
    // unknown cable.
    board->SetPowered(true);
    dialogs::WritePortCableSetting(shell.context, dialogs::kKeyCable, "NOSUCH");
    EXPECT_EQ(Simulate(tst, ate::kGenericVector), CATESimulationDlg::kCableFailed) << fresh->Status();
    EXPECT_EQ(fresh->Status().find("Simulation Done."), std::string::npos);
}

TEST_F(AteSimulation, AStopEndsTheRunAtTheNextLine)
{
    const std::string tst = Vectors(kIdcodes);
    int seen = 0;
    // OnOK returns when the run is over, so the stop has to come from inside it; the status
    // callback is the way in. The counter makes sure that Stop() is called once.
    fresh->m_onStatus = [&](const std::string& text) {
        if (text.find("Simulation started") != std::string::npos && ++seen == 1)
            fresh->Stop();
    };
    EXPECT_EQ(Simulate(tst, ate::kGenericVector), CATESimulationDlg::kStopped);
    EXPECT_NE(fresh->Status().find("Process aborted by user."), std::string::npos);
}

TEST(AteStatus, ATextThatWouldOverfillThePaneReplacesItsStart)
{
    shelltest::TestShell shell;
    CATESimulationDlg sim(shell.context);
    // The leading ">:" is not kept, so 19992 characters go in and 19990 stay. Ten more would make
    // 20000, and at that size the old text is dropped whole instead of being trimmed.
    sim.AppendStatus(">:" + std::string(19990, 'a'));
    EXPECT_EQ(sim.Status().size(), 19990u);
    sim.AppendStatus("0123456789");
    EXPECT_EQ(sim.Status(), "0123456789");
}

} // namespace
