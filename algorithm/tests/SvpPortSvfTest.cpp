// The SVF output of the execution interface: each call form written byte for
// byte as the golden files show, requests that SVF cannot express refused,
// files opened, appended, replaced and failing, and no cable touched.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "algorithm/SvpPort.h"
#include "algorithm/tests/SvfCheck.h"
#include "algorithm/tests/ProgramSequence.h"
#include "algorithm/tests/SvpTestUtil.h"
#include "base/FileDoor.h"
#include "base/tests/Unprivileged.h"
#include "cable/ports/LptGate.h"
#include "sim/SimSession.h"

namespace {

using svptest::Filled;
using svptest::Golden;
using svptest::ReadFile;
using svptest::Row;

// Fixture for the SVF tests: each one starts from reset engine settings and works in a directory
// of its own. Most tests hand their calls to Written, which opens the output, runs them, closes it
// and returns the bytes for comparison; tests about opening, closing or failing drive a SvpPort
// directly.
class SvpPortSvf : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The engine's settings are reached through free functions and outlive a SvpPort, so
        // header lengths or end states set by one test would otherwise show up in the next one's
        // output.
        svptest::ResetEngineSettings();
        // Process id and test name together keep test processes running side by side from sharing
        // one out.svf.
        m_dir = std::filesystem::temp_directory_path() /
                ("svpport_svf_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override
    {
        // The current board, the gate and the cable name are process-wide too. They are put back
        // here rather than in the tests because TearDown also runs after an ASSERT has left a test
        // early.
        sim::SetCurrentBoard(nullptr);
        platform::LptGateReset();
        fnSetCable("");
        std::error_code ec;
        // With an error_code, remove_all reports a failure instead of throwing, so a leftover
        // directory does not fail the test.
        std::filesystem::remove_all(m_dir, ec);
    }

    std::string Path(const char* name = "out.svf") const { return (m_dir / name).string(); }

    // Writes the calls into a new SVF file (comments on) and returns the text.
    std::string Written(const std::function<void(SvpPort&)>& calls)
    {
        // A new port for each call, so sticky settings such as the split size or the mask choice
        // start from their defaults.
        SvpPort port;
        port.SetSVFFilename(Path().c_str());
        EXPECT_EQ(port.WriteSVF(1, true), 0);
        calls(port);
        // Closing has to come before ReadFile: a file written anew only takes its place under the
        // name when it is closed.
        EXPECT_EQ(port.WriteSVF(0, false), 0);
        const std::string text = ReadFile(Path());
        // An SVF file holds at least one statement; what is written passes the checker.
        if (!text.empty()) {
            EXPECT_TRUE(svftest::LintPasses(Path()));
        }
        return text;
    }

    std::filesystem::path m_dir;
};

TEST_F(SvpPortSvf, ScanStatementsAndTheirFields)
{
    // Most results are ignored here because the golden text judges the calls. Results are checked
    // where success matters in itself, such as a scan of no bits.
    const std::string text = Written([](SvpPort& p) {
        EXPECT_EQ(p.SIR(8, Row("16").get(), Row("01").get(), Row("03").get()), 0);
        p.SIR(8, Row("16").get(), nullptr, nullptr);
        p.SIRVerify(6, Row("3F").get(), Row("01").get(), Row("3F").get());
        // These lengths do not match the digits of their rows: 4 and 12 bits end inside a byte, 8
        // bits come from a single digit, and 3 bits can hold at most 7 while the row gives FF.
        p.SDR(4, Row("A").get(), nullptr, nullptr);
        p.SDR(12, Row("ABC").get(), nullptr, nullptr);
        p.SDR(8, Row("5").get(), nullptr, nullptr);
        p.SDR(3, Row("FF").get(), nullptr, nullptr);
        p.SDR(5, Row("1F").get(), nullptr, nullptr);
        p.SDRVerify(16, Row("1234").get(), Row("ABCD").get(), Row("FF00").get());
        // Without a mask every bit is compared: the earlier MASK must not stay in force.
        p.SDRVerify(16, Row("1234").get(), Row("ABCD").get(), nullptr);
        p.SIRVerify(6, Row("3F").get(), Row("01").get(), nullptr);
        p.SIRExclusive(8, Row("E8").get(), nullptr, nullptr);
        p.SDRExclusiveVerify(8, Row("00").get(), Row("5A").get(), Row("FF").get());
        p.BSDR(16, Row("1234").get(), nullptr, nullptr);
        p.BSDRVerify(8, Row("AA").get(), Row("55").get(), Row("FF").get());
        p.SDRwDMASK(8, Row("AA").get(), Row("00").get(), Row("0F").get());
        EXPECT_EQ(p.SDRwDMASK(8, Row("AA").get(), Row("00").get(), nullptr), 0); // nothing without a DMASK
        // A zero or negative scan length counts as success, unlike a negative header length, which
        // SetHDR refuses.
        EXPECT_EQ(p.SDR(0, Row("AA").get(), nullptr, nullptr), 0);
        EXPECT_EQ(p.SIR(-3, Row("AA").get(), nullptr, nullptr), 0);
        p.SDR(8, Row("FFFF12").get(), nullptr, nullptr); // the row's last bytes
        p.SDR(16, Row("12").get(), nullptr, nullptr);    // missing bytes are zeros
        // The setting stays on the port, so it comes after the other data verifies; any SDRVerify
        // placed below it is affected as well.
        p.SetSDRVerifywCMASK(true);
        p.SDRVerify(8, Row("00").get(), Row("5A").get(), Row("0F").get());
        p.SIRVerify(8, Row("01").get(), Row("01").get(), Row("03").get()); // IR scans keep MASK
    });
    EXPECT_EQ(text, Golden("scans.svf"));
}

TEST_F(SvpPortSvf, LongRowsBreakEveryFortyBufferBytes)
{
    const std::string text = Written([](SvpPort& p) {
        // Byte i holds i * step, and no value repeats within a row, so a lost, swapped or doubled
        // byte at a line break changes the text.
        auto counting = [](size_t n, int step) {
            auto b = std::make_unique<BByteBuffer>();
            for (size_t i = 0; i < n; ++i)
                svptest::Append(*b, static_cast<unsigned char>((i * step) & 0xFF));
            return b;
        };
        p.SDR(1000, counting(125, 1).get(), nullptr, nullptr);
        // 321 bits are 40 full bytes and one bit more, so the row needs a 41st byte, just past the
        // break at forty.
        p.SDR(321, counting(41, 3).get(), nullptr, nullptr);
        // 640 bits use 80 of the 90 bytes. The 10 surplus bytes make an index in the buffer differ
        // from a position in the written digits, which shows which of the two the break follows.
        p.SIR(640, counting(90, 1).get(), nullptr, nullptr); // the break counts buffer indexes
    });
    EXPECT_EQ(text, Golden("rows.svf"));
}

TEST_F(SvpPortSvf, LongScansSplitOnlyWhereTheyGoOnShifting)
{
    const std::string text = Written([](SvpPort& p) {
        p.SetSVFMaxSize(16);
        // Pausing in Pause-DR lets the next piece go back to Shift-DR without passing Update-DR or
        // Capture-DR, so the device sees one long scan. That is what makes a cut allowed.
        p.SetENDDR(PAUSE_DR);
        // With at most 16 bits to a piece, 40 bits need three, and TDI, TDO and MASK must all be
        // cut at the same bits.
        p.SDRVerify(40, Row("0102030405").get(), Row("1112131415").get(), Row("FFFFFFFFFF").get());
        // 36 is no multiple of 16: two full pieces leave 4 bits, half a byte, over.
        p.SDR(36, Row("123456789").get(), nullptr, nullptr);
        p.SetENDIR(PAUSE_IR);
        p.SIR(24, Row("ABCDEF").get(), nullptr, nullptr); // IR pieces stay SIR
        p.SDRwDMASK(24, Row("000000").get(), nullptr, Row("0F00FF").get());
        p.BSDR(24, Row("ABCDEF").get(), nullptr, nullptr); // a byte transfer is never cut
        p.SetENDDR(IDLE);
        p.SDR(24, Row("ABCDEF").get(), nullptr, nullptr); // update and capture between pieces
        p.SetENDDR(PAUSE_DR);
        // A player adds the header bits to each scan statement, so cutting here would put a header
        // bit into the middle of the data.
        p.SetHDR(1, nullptr);
        p.SDR(24, Row("ABCDEF").get(), nullptr, nullptr); // header bits between pieces
        // With the header gone again, the size limit alone decides about the scans that follow.
        p.SetHDR(0, nullptr);
        p.SetSVFMaxSize(12); // not whole bytes: no split
        p.SDR(24, Row("ABCDEF").get(), nullptr, nullptr);
        p.SetSVFMaxSize(8);
        p.SetSVFMaxSize(0); // keeps 8
        // Shows that the 0 was ignored: under the limit of 8 these 16 bits are still too long for
        // one statement.
        p.SDR(16, Row("ABCD").get(), nullptr, nullptr);
    });
    EXPECT_EQ(text, Golden("split.svf"));
}

TEST_F(SvpPortSvf, HeaderTrailerEndStatesAndFrequencyKeepTheEngineInStep)
{
    const std::string text = Written([](SvpPort& p) {
        p.SetHIR(6, nullptr); // no data: the engine's bypass ones, written out
        p.SetHIR(0, nullptr);
        p.SetHDR(2, Row("3").get());
        p.SetUHDR(4, nullptr); // written, but the engine keeps HDR 2
        p.SetTDR(3, Row("5").get());
        p.SetTIR(14, Row("3FFF").get());
        p.SetENDIR(PAUSE_IR);
        p.SetENDDR(IDLE);
        p.SetFrequency(1.0e6f);
        p.SetSVFRevD(true);
        p.SetFrequency(5.0e7f);
    });
    EXPECT_EQ(text, Golden("header.svf"));
    // Header lengths and end states go to the engine as well as into the file, and the last
    // accepted value counts: HIR was 6, then 0. SetUHDR(4) leaves the engine's HDR at 2.
    EXPECT_EQ(fnGetHDR(), 2);
    EXPECT_EQ(fnGetHIR(), 0);
    EXPECT_EQ(fnGetTDR(), 3);
    EXPECT_EQ(fnGetTIR(), 14);
    EXPECT_EQ(fnGetEndIR(), PAUSE_IR);
    EXPECT_EQ(fnGetEndDR(), IDLE);
    EXPECT_FLOAT_EQ(fnGetFrequency(), 1000.0f); // a file's frequency is not the cable's
}

TEST_F(SvpPortSvf, LoopStatements)
{
    SvpPort* seen = nullptr;
    const std::string text = Written([&seen](SvpPort& p) {
        seen = &p;
        p.SetLoopCountMax(10);
        // The four calls from here cover clocks with time, time alone, clocks alone and neither.
        p.SetLoopDelay(IDLE, 3, 10.0f);
        p.SetLoopDelay(IDLE, 0, 10.0f);
        p.SetLoopDelay(PAUSE_DR, 5, 0.0f);
        p.SetLoopDelay(RESET, 0, 0.0f);
        p.SetByteModeLoopDelay(IDLE, 2, 1.5f);
        // No device answers while a file is written, so a loop verify reports success once its
        // statements are out; the comparing is left to the player.
        EXPECT_EQ(p.SDRLoopVerify(8, Row("00").get(), Row("00").get(), Row("01").get()), 0);
        EXPECT_EQ(p.SDRLoopVerify(8, Row("00").get(), Row("80").get(), nullptr), 0); // every bit compared
        p.SetBeginLoop(5);
        p.SIR(8, Row("E2").get(), nullptr, nullptr);
        p.SetEndLoop();
        // The file's player runs the delays: the port keeps none of them.
        EXPECT_EQ(p.GetLoopCountMax(), 10);
        EXPECT_EQ(p.GetLoopDelayState(), STATE_UNDEFINED);
        EXPECT_EQ(p.GetLoopDelayTCK(), 0);
    });
    EXPECT_EQ(text, Golden("loops.svf"));
}

TEST_F(SvpPortSvf, CommentsArePiecesOfCommentLines)
{
    SvpPort port;
    port.SetSVFFilename(Path().c_str());
    // Comments are off at first, so the next three calls must leave no trace in the golden text.
    port.WriteSVF(1, false);
    port.WriteSVFComment("! not written");
    port.WriteSVFCommentwithQuote("! not written");
    port.WriteLOGComment("! not written");
    port.WriteSVF(1, true); // the file stays open; comments on
    port.WriteSVFComment("! Erase the device\n! Program");
    port.WriteSVFComment("  ! Done! Next  ");
    // The second line has no mark of its own. Put into the file bare, it would be read as a
    // statement.
    port.WriteSVFComment("! first line\ncontinued here");
    port.WriteSVFCommentwithQuote("! Title\nsecond line");
    port.WriteSVFCommentwithQuote("! A ! B");
    port.WriteLOGComment("! Erase\n! Program");
    // The percent sign must come out unchanged, which it would not if the text were used as a
    // printf format.
    port.WriteLOGComment("! 100% done");
    port.fnWriteLVDS("LVDS 2 (1 2);");
    port.WriteMessageComment("! a message is not for the file");
    // A null text is accepted and must not disturb the open file.
    port.WriteSVFComment(nullptr);
    port.WriteSVF(0, false);
    EXPECT_EQ(ReadFile(Path()), Golden("comments.svf"));
    // This test does not go through Written, so it runs the syntax check itself.
    EXPECT_TRUE(svftest::LintPasses(Path()));
}

TEST_F(SvpPortSvf, PinsStatesAndWaits)
{
    const std::string text = Written([](SvpPort& p) {
        p.SetPin(PIN_TDI, HIGH);
        p.SetPin(PIN_TDO, LOW);
        p.SetPin(PIN_TMS, DONTCARE);
        p.SetPin(PIN_TCK, ABSENT);
        p.SetPin(PIN_CABLE_EN, HIGH);
        p.SetPin(PIN_TRST, LOW);
        p.SetPin(PIN_TRST, DONTCARE); // no SVF level: a note
        p.SetPin(PIN_QOREN, HIGH);
        p.SetPin(PIN_QOREN, LOW, true);
        EXPECT_EQ(p.SetPin(PIN_QOREN, DONTCARE), 0);
        // 8 is no known pin, so the call is refused, whereas a known pin with a level SVF lacks
        // still returns 0.
        EXPECT_EQ(p.SetPin(static_cast<ePinName>(8), HIGH), kSvpRefused);
        p.SetTRST(HIGH);
        // Has to stay the last TRST call in this list, since the file may hold no TRST statement
        // after ABSENT.
        p.SetPin(PIN_TRST, ABSENT); // no TRST statement may follow
        EXPECT_EQ(p.SetTDI(HIGH), 0); // no SVF form: nothing
        p.State(RESET);
        p.State(IDLE);
        p.State(PAUSE_IR);
        p.State(PAUSE_DR);
        p.InitState(STATE_UNDEFINED);
        p.WrapState(STATE_UNDEFINED);
        // The protocol belongs to the engine, not to the port, and decides which idle state
        // WrapState picks. It is set back two lines on so that the waits below are written for
        // JTAG.
        fnSetProtocol(ISP_PROTOCOL);
        p.WrapState(STATE_UNDEFINED); // the older protocol's idle state
        fnSetProtocol(JTAG_1149_1);
        p.RunTest(STATE_UNDEFINED, 0, 0.0f); // neither clocks nor time: the move alone
        p.RunTest(IDLE, 100, 1.0f);
        p.RunTest(PAUSE_DR, 0, 2500.0f);
        // The port remembers the state of the latest RunTest: PAUSE_DR replaced the IDLE of the
        // call before.
        EXPECT_EQ(p.GetRunTestState(), PAUSE_DR);
        p.RunTest(PAUSE_IR, 7, 0.0f);
        p.SetI2CStart();
        p.SetI2CReStart();
        p.SetI2CStop();
        EXPECT_EQ(p._RunTCK(5), 0);
        EXPECT_EQ(p.Delay(3.0f), 0);
    });
    EXPECT_EQ(text, Golden("pins_states.svf"));
}

TEST_F(SvpPortSvf, InSlaveSpiModeThereIsNoTapToMove)
{
    // An engine setting, so it is switched off again after the calls rather than going away with
    // the port.
    fnSetSlaveSPISupport(1);
    const std::string text = Written([](SvpPort& p) {
        EXPECT_EQ(p.State(RESET), 0);
        EXPECT_EQ(p.InitState(STATE_UNDEFINED), 0);
        EXPECT_EQ(p.WrapState(IDLE), 0);
        p.SetENDDR(IDLE); // not a move: written
    });
    fnSetSlaveSPISupport(0);
    // The three moves returned 0 but wrote nothing; the ENDDR statement is the whole file.
    EXPECT_EQ(text, "ENDDR\tIDLE;\r\n");
}

TEST_F(SvpPortSvf, StatementsWithoutMeaningAreRefused)
{
    // One call that must be refused; what names it in the failure message.
    struct Case {
        const char* what;
        std::function<int(SvpPort&)> call;
    };
    // A scan or a wait may only end in a state where the TAP can stay: reset, idle or one of the
    // two pauses. Shift, capture, undefined and out-of-range states are therefore refused, as are
    // levels, frequencies and lengths without a meaning.
    const Case cases[] = {
        {"ENDIR in Shift-IR", [](SvpPort& p) { return p.SetENDIR(SHIFT_IR); }},
        {"ENDDR of no state", [](SvpPort& p) { return p.SetENDDR(STATE_UNDEFINED); }},
        {"STATE Shift-DR", [](SvpPort& p) { return p.State(SHIFT_DR); }},
        {"STATE Capture-DR", [](SvpPort& p) { return p.State(CAPTURE_DR); }},
        {"STATE of the older protocol's execute", [](SvpPort& p) { return p.State(qorEXECUTE); }},
        {"ENDIR of the older protocol's shift", [](SvpPort& p) { return p.SetENDIR(qorSHIFT); }},
        {"ENDDR in Capture-DR", [](SvpPort& p) { return p.SetENDDR(CAPTURE_DR); }},
        {"RUNTEST in Capture-DR", [](SvpPort& p) { return p.RunTest(CAPTURE_DR, 10, 0.0f); }},
        {"RUNTEST of the older protocol's execute", [](SvpPort& p) { return p.RunTest(qorEXECUTE, 0, 1.0f); }},
        {"InitState Shift-IR", [](SvpPort& p) { return p.InitState(SHIFT_IR); }},
        {"RUNTEST in Shift-IR", [](SvpPort& p) { return p.RunTest(SHIFT_IR, 10, 0.0f); }},
        {"LDELAY in Shift-DR", [](SvpPort& p) { return p.SetLoopDelay(SHIFT_DR, 1, 0.0f); }},
        {"BDELAY of an unknown state", [](SvpPort& p) { return p.SetByteModeLoopDelay(static_cast<eStates>(12), 1, 0.0f); }},
        {"TRST of level Z", [](SvpPort& p) { return p.SetTRST(static_cast<eSignal>(3)); }},
        {"SetPin TRST of level Z", [](SvpPort& p) { return p.SetPin(PIN_TRST, static_cast<eSignal>(9)); }},
        {"FREQUENCY 0", [](SvpPort& p) { return p.SetFrequency(0.0f); }},
        {"negative HDR", [](SvpPort& p) { return p.SetHDR(-1, nullptr); }},
    };
    // Known end states that none of the refused calls asks for, so a value that slipped through to
    // the engine would show below.
    fnSetEndIR(IDLE);
    fnSetEndDR(IDLE);
    const std::string text = Written([&](SvpPort& p) {
        for (const Case& c : cases)
            EXPECT_EQ(c.call(p), kSvpRefused) << c.what;
    });
    // A refusal leaves no partial statement behind, even with comments on.
    EXPECT_EQ(text, "");
    EXPECT_EQ(fnGetEndIR(), IDLE); // a refused end state does not reach the engine
    EXPECT_EQ(fnGetEndDR(), IDLE);
    EXPECT_EQ(fnGetHDR(), 0);
}

TEST_F(SvpPortSvf, AnOutputThatDidNotOpenFailsItsOperations)
{
    // A way to leave the port with an output that cannot be opened; setUp runs before WriteSVF.
    struct Case {
        const char* what;
        std::function<void(SvpPort&)> setUp;
    };
    const Case cases[] = {
        {"no file name", [](SvpPort&) {}},
        {"a directory that does not exist",
         [this](SvpPort& p) { p.SetSVFFilename((m_dir / "missing" / "out.svf").c_str()); }},
        {"a directory in place of the file", [this](SvpPort& p) { p.SetSVFFilename(m_dir.c_str()); }},
    };
    // The cable is there: nothing may reach it.
    auto board = sim::CurrentBoard();
    sim::SetCurrentBoard(board);
    // Selecting the simulated cable gives a call that falls through to the hardware path something
    // to drive, which the edge count would then reveal.
    fnSetCable("SIM");
    for (const Case& c : cases) {
        SvpPort port;
        c.setUp(port);
        EXPECT_EQ(port.WriteSVF(1, true), kSvpFailed) << c.what;
        // The port stays in writing mode after the failed open. If it dropped back, the operations
        // below would go to the cable instead of failing.
        EXPECT_TRUE(port.IsWriteSVF()) << c.what;
        EXPECT_EQ(port.SIR(8, Row("E8").get(), nullptr, nullptr), kSvpFailed) << c.what;
        EXPECT_EQ(port.SDRVerify(8, Row("00").get(), Row("00").get(), Row("FF").get()), kSvpFailed) << c.what;
        EXPECT_EQ(port.SetPin(PIN_TDI, HIGH), kSvpFailed) << c.what;
        EXPECT_EQ(port.State(RESET), kSvpFailed) << c.what;
        EXPECT_EQ(port.RunTest(IDLE, 100, 0.0f), kSvpFailed) << c.what;
        EXPECT_EQ(port.SetHDR(4, nullptr), kSvpFailed) << c.what;
        // SetTDI has no SVF form and needs no output, so it succeeds even here.
        EXPECT_EQ(port.SetTDI(HIGH), 0) << c.what;
        // The failure was already reported at the opening, so closing returns 0 and ends the
        // writing mode.
        EXPECT_EQ(port.WriteSVF(0, false), 0) << c.what;
        EXPECT_FALSE(port.IsWriteSVF()) << c.what;
    }
    // SetHDR(4) failed, so its length must not have reached the engine either.
    EXPECT_EQ(fnGetHDR(), 0);
    EXPECT_EQ(board->Chain().RisingEdges(), 0u);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "missing"));
}

TEST_F(SvpPortSvf, WritingAnAlgorithmRunNeverDrivesTheCable)
{
    auto board = sim::CurrentBoard();
    sim::SetCurrentBoard(board);
    fnSetCable("SIM");
    // Taken before the run and compared afterwards, so clocks the board has already seen do not
    // matter.
    const uint64_t edges = board->Chain().RisingEdges();
    // Starts as a failure, so the check for 0 only passes if the sequence really ran.
    int result = -1;
    const std::string text = Written([&](SvpPort& p) {
        result = svptest::ProgramU3(p);
        // These calls have no scan to write, yet on a live cable they would move lines or clock
        // TCK; they are added to show that they stay away from it too.
        p.SetTDI(HIGH);
        p.SetPROG(LOW);
        p.SetCableEN(HIGH);
        p._RunTCK(100);
    });
    EXPECT_EQ(result, 0);
    // One verify of the run as a sample: 32 bits, each compared, with 5A5AA5A5 expected from the
    // device.
    EXPECT_NE(text.find("SDR\t32\tTDI  (00000000)\r\n\t\tTDO  (5A5AA5A5)\r\n\t\tMASK (FFFFFFFF);\r\n"),
              std::string::npos);
    EXPECT_EQ(board->Chain().RisingEdges(), edges);
    const nlohmann::json u3 = nlohmann::json::parse(board->DumpState())["devices"][2];
    // The file expects 5A5AA5A5 on a verify, while all eight rows of the board's third device
    // still read FFFFFFFF: the programming went into the text alone.
    EXPECT_EQ(u3["fuseRows"].get<std::vector<std::string>>(), std::vector<std::string>(8, "FFFFFFFF"));
    EXPECT_EQ(u3["secured"], false);
}

TEST_F(SvpPortSvf, ModeTwoAppendsAndANewFileReplacesTheOldOneWhenClosed)
{
    svptest::WriteFile(Path(), "! earlier\r\n");
    {
        SvpPort port;
        port.SetSVFFilename(Path().c_str());
        // Mode 2 keeps what the file holds and writes behind it, so the earlier comment line comes
        // first in the result.
        ASSERT_EQ(port.WriteSVF(2, false), 0);
        port.State(RESET);
        port.WriteSVF(0, false);
    }
    EXPECT_EQ(ReadFile(Path()), "! earlier\r\nSTATE\tRESET;\r\n");
    EXPECT_TRUE(svftest::LintPasses(Path()));

    SvpPort port;
    port.SetSVFFilename(Path().c_str());
    ASSERT_EQ(port.WriteSVF(3, false), 0); // any mode but 2 writes anew
    port.State(IDLE);
    EXPECT_EQ(ReadFile(Path()), "! earlier\r\nSTATE\tRESET;\r\n"); // still the old file
    // Only this call swaps the new text in; until then a reader of the path sees the complete old
    // file.
    port.WriteSVF(0, false);
    EXPECT_EQ(ReadFile(Path()), "STATE\tIDLE;\r\n");
}

// Pin levels set while loading an algorithm with no cable go nowhere: no
// file is made, emptied or asked about, the statements succeed and a tap
// still sees them; naming a file again writes it.
TEST_F(SvpPortSvf, AnOutputToNowhereKeepsNothingAndOpensNoFile)
{
    svptest::WriteFile(Path(), "! earlier\r\n");
    // Marks the path as in use by someone else, so a port that did try to take the file would run
    // into this hold.
    bkit::FileUse held = bkit::FilesInUse::Enter(Path(), "chain");
    auto board = sim::CurrentBoard();
    sim::SetCurrentBoard(board);
    fnSetCable("SIM");
    const uint64_t edges = board->Chain().RisingEdges();
    // The count of requests so far; an unchanged count at the end shows that the port never asked
    // for the file.
    const auto asked = bkit::FilesInUse::CostsSoFar().asked;

    SvpPort port;
    port.SetSVFFilename(Path().c_str());
    // Comes after SetSVFFilename because naming a file ends the output to nowhere, as the second
    // half of the test relies on.
    port.SetSVFNowhere();
    std::string tapped;
    port.SetSVFTap([&tapped](std::string_view text) { tapped += text; });
    ASSERT_EQ(port.WriteSVF(1, true), 0);
    EXPECT_TRUE(port.IsWriteSVF());
    EXPECT_EQ(port.SetPin(PIN_TDI, HIGH), 0);
    EXPECT_EQ(port.State(RESET), 0);
    EXPECT_EQ(port.WriteSVF(0, false), 0);
    EXPECT_EQ(bkit::FilesInUse::CostsSoFar().asked, asked);
    EXPECT_NE(tapped.find("STATE\tRESET;"), std::string::npos);
    EXPECT_EQ(board->Chain().RisingEdges(), edges);
    EXPECT_EQ(ReadFile(Path()), "! earlier\r\n");
    // The single entry is out.svf itself, so no temporary file was made beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), std::filesystem::directory_iterator()), 1);

    // The hold has to end before the same path is opened for real.
    held.Release();
    port.SetSVFFilename(Path().c_str());
    ASSERT_EQ(port.WriteSVF(1, false), 0);
    port.State(IDLE);
    EXPECT_EQ(port.WriteSVF(0, false), 0);
    EXPECT_EQ(ReadFile(Path()), "STATE\tIDLE;\r\n");
}

TEST_F(SvpPortSvf, TheDestructorPutsAnOpenFileInPlace)
{
    {
        SvpPort port;
        port.SetSVFFilename(Path().c_str());
        port.SetSVFFilename(""); // keeps the name
        port.SetSVFFilename(nullptr);
        EXPECT_EQ(std::string(port.GetSVFFilename()), Path());
        port.WriteSVF(1, false);
        // There is no WriteSVF(0) after this: leaving the scope is what closes the file and puts
        // it in place.
        port.State(RESET);
    }
    EXPECT_EQ(ReadFile(Path()), "STATE\tRESET;\r\n");
}

TEST_F(SvpPortSvf, AFileThatCannotBeReplacedIsLeftAsItWas)
{
    svptest::WriteFile(Path(), "keep\r\n");
    // Read-only for its owner as well, so opening it for writing fails for an ordinary user.
    ASSERT_EQ(::chmod(Path().c_str(), 0444), 0);
    // Root may write read-only files: the port runs as an ordinary user.
    ASSERT_TRUE(testsupport::GiveToCheckUser(m_dir.string()));
    // The user owns the directory too and could therefore rename a new file over the old one
    // despite its mode. The port must respect the read-only file itself, not just what the
    // directory permits.
    ASSERT_TRUE(testsupport::GiveToCheckUser(Path()));
    const std::string target = Path();
    // The steps report by number instead of by EXPECT, so the outcome names the one that went
    // wrong; 0 means that both were refused.
    const int outcome = testsupport::RunUnprivileged([&target] {
        SvpPort port;
        port.SetSVFFilename(target.c_str());
        if (port.WriteSVF(1, false) != kSvpFailed)
            return 1;
        if (port.State(RESET) != kSvpFailed)
            return 2;
        port.WriteSVF(0, false);
        return 0;
    });
    EXPECT_EQ(outcome, 0) << "1: the file opened, 2: an operation succeeded";
    // Neither the failed opening nor the closing after it may touch the old text.
    EXPECT_EQ(ReadFile(Path()), "keep\r\n");
}

TEST_F(SvpPortSvf, AWriteThatFailsFailsItsOperationAndTheRest)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full to fail the writes";
    SvpPort port;
    port.SetSVFFilename("/dev/full");
    // /dev/full can be opened but fails writes for lack of space, so the opening succeeds and the
    // error only comes later. Mode 2 writes to the device itself instead of replacing it with a
    // new file.
    ASSERT_EQ(port.WriteSVF(2, false), 0);
    // 125000 bytes are exactly the 1000000 bits of the scan and become 250000 hex digits.
    auto row = Filled(125000, 0xA5); // more than a stream buffer: the write reaches the device
    EXPECT_EQ(port.SDR(1000000, row.get(), nullptr, nullptr), kSvpFailed);
    // So short a statement might sit in the buffer unnoticed; it fails because the earlier error
    // sticks.
    EXPECT_EQ(port.State(RESET), kSvpFailed);
    // Unlike after a failed opening, closing reports the error here, so a caller who checks only
    // the last result still learns that the file is incomplete.
    EXPECT_EQ(port.WriteSVF(0, false), kSvpFailed);
}

TEST_F(SvpPortSvf, LineFeedsInsideTextsBecomeTheFileLineEnd)
{
    const std::string text = Written([](SvpPort& p) {
        // The text already holds a carriage return before its line feed; turning each line feed
        // into the file's line end must not double it.
        p.WriteLOGComment("! one\r\n! two");
        p.fnWriteLVDS("LVDS 1\r\n(1:2);");
    });
    EXPECT_EQ(text, "! one\r\n! two\r\nLVDS 1\r\n(1:2);\r\n");
}

} // namespace
