// The embedded SVF command player on the simulated flash board's FPGA: the
// bits it shifts, the masks it keeps, its clocks and waits, and its answers
// to texts it cannot take.

#include <gmock/gmock.h>

#include "vecscript/ScriptEngine.h"
#include "vecscript/tests/VecScriptTestUtil.h"

namespace vstest {
namespace {

using vecscript::kPlayFailed;
using vecscript::kPlayMismatch;

// Each test gets a fresh board and an engine of its own. The board is declared first, so it exists
// before the engine and is destroyed after it. What the player keeps from one text to the next
// (masks, the last TDI, the loop count) lives in the engine, and several tests play a sequence of
// texts to show it.
class Player : public ::testing::Test {
protected:
    int Play(const std::string& text) { return engine.Player().SvfPlayCommand(text, 0, 0, 0, 0, 0, 1, false); }
    const sim::SimDevice& Fpga() { return flash.board->Chain().Device(0); }
    // The TDI bits of the rising edges that shifted a data register.
    std::string ShiftedBits()
    {
        std::string bits;
        // An edge's state is the one it leads to, so a bit belongs to the state before the edge.
        // In a scan of 8 bits seven edges stay in Shift-DR and the eighth leaves for Exit1-DR: all
        // eight shift a bit, while the edge that enters from Capture-DR shifts none.
        sim::TapState before = sim::TapState::TestLogicReset;
        for (const sim::TraceEdge& e : flash.board->Chain().Trace()) {
            if (!e.rising)
                continue;
            if (before == sim::TapState::ShiftDR)
                bits += e.tdi ? '1' : '0';
            before = e.state;
        }
        return bits;
    }

    FlashBoard flash;
    vecscript::ScriptEngine engine;
};

TEST_F(Player, AnSdrShiftsTheValuesLowBitFirst)
{
    ASSERT_EQ(Play("STATE RESET ;"), 0);
    // Tracing starts after the reset, so the trace holds the edges of the scans alone. It is not
    // cleared between the two scans: the second check sees 8 + 8 bits.
    flash.board->Chain().SetTracing(true);
    ASSERT_EQ(Play("SDR 8 TDI(A5) ;"), 0);
    fnSetBufferAcess();
    EXPECT_EQ(ShiftedBits(), "10100101");
    // A scan of the same length without TDI shifts the last TDI again.
    ASSERT_EQ(Play("SDR 8 TDO(00) MASK(00) ;"), 0);
    fnSetBufferAcess();
    EXPECT_EQ(ShiftedBits(), "1010010110100101");
}

// A reset selects the IDCODE register in a device that has one, so the next 32-bit data scan reads
// the IDCODE. The reset is repeated before the second scan to load it again. The two expected
// values differ in bit 0 alone (B is 1011, A is 1010), so one wrong bit is enough to fail.
TEST_F(Player, AnSdrComparesWithTheIdcodeUnderItsMask)
{
    ASSERT_EQ(Play("STATE RESET ;"), 0);
    EXPECT_EQ(Play("SDR 32 TDI(00000000) TDO(4D2A0EFB) ;"), 0);
    ASSERT_EQ(Play("STATE RESET ;"), 0);
    // Without a log file the failed compare is told with -1.
    EXPECT_EQ(Play("SDR 32 TDI(00000000) TDO(4D2A0EFA) ;"), kPlayFailed);
}

TEST_F(Player, AMaskIsKeptForTheNextScanOfTheSameLength)
{
    ASSERT_EQ(Play("STATE RESET ;"), 0);
    // A mask of zeros lets any answer pass, here an expected value that the IDCODE does not match.
    // The next 32-bit scan names no MASK and can pass only with the one kept from here.
    ASSERT_EQ(Play("SDR 32 TDI(00000000) TDO(FFFFFFFF) MASK(00000000) ;"), 0);
    ASSERT_EQ(Play("STATE RESET ;"), 0);
    EXPECT_EQ(Play("SDR 32 TDI(00000000) TDO(FFFFFFFF) ;"), 0);
    ASSERT_EQ(Play("STATE RESET ;"), 0);
    ASSERT_EQ(Play("SDR 16 TDI(0000) TDO(0000) MASK(0000) ;"), 0);
    ASSERT_EQ(Play("STATE RESET ;"), 0);
    // The 16-bit mask took the place of the 32-bit one: every bit counts again.
    EXPECT_EQ(Play("SDR 32 TDI(00000000) TDO(FFFFFFFF) ;"), kPlayFailed);
}

TEST_F(Player, RuntestGivesAtLeastItsClocksAndItsTime)
{
    ASSERT_EQ(Play("STATE IDLE ;"), 0);
    // The counter runs on over the whole test, so the checks use the difference from this value:
    // 5, then 5 + 2000 = 2005, then 2005 + 10 = 2015 clocks.
    const uint64_t before = Fpga().Stats().idleClocks;
    ASSERT_EQ(Play("RUNTEST 5 TCK ;"), 0);
    fnSetBufferAcess();
    EXPECT_EQ(Fpga().Stats().idleClocks - before, 5u);
    ASSERT_EQ(Play("RUNTEST 2000 TCK ;"), 0);
    fnSetBufferAcess();
    EXPECT_EQ(Fpga().Stats().idleClocks - before, 2005u);
    const auto waited = flash.clock.BusyWaited();
    ASSERT_EQ(Play("RUNTEST IDLE 10 TCK 2.5E-3 SEC ;"), 0);
    // 2.5E-3 seconds are 2500 microseconds. The check is a lower bound, since a wait may take
    // longer but not less.
    EXPECT_GE(flash.clock.BusyWaited() - waited, std::chrono::microseconds(2500));
    fnSetBufferAcess();
    EXPECT_EQ(Fpga().Stats().idleClocks - before, 2015u);
}

TEST_F(Player, AMoveToThePauseStateItStandsInGivesOnlyTheLoopOfDrPause)
{
    ASSERT_EQ(Play("STATE IRPAUSE ;"), 0);
    fnSetBufferAcess();
    const uint64_t edges = flash.board->Chain().RisingEdges();
    ASSERT_EQ(Play("STATE IRPAUSE ;"), 0);
    fnSetBufferAcess();
    EXPECT_EQ(flash.board->Chain().RisingEdges(), edges);
    ASSERT_EQ(Play("STATE DRPAUSE ;"), 0);
    fnSetBufferAcess();
    const uint64_t atPause = flash.board->Chain().RisingEdges();
    ASSERT_EQ(Play("STATE DRPAUSE ;"), 0);
    fnSetBufferAcess();
    // The way round from DRPAUSE back to itself takes six rising edges: Exit2-DR, Update-DR,
    // Select-DR-Scan, Capture-DR, Exit1-DR and Pause-DR.
    EXPECT_EQ(flash.board->Chain().RisingEdges() - atPause, 6u);
}

TEST_F(Player, AStatePathWalksEveryStateItNames)
{
    using S = sim::TapState;
    // With ENDIR IRPAUSE the instruction scan ends in Pause-IR, from where IREXIT2 is one step
    // away. The path traced below depends on this start.
    ASSERT_EQ(Play("ENDIR IRPAUSE ;"), 0);
    ASSERT_EQ(Play("SIR 8 TDI (ff) ;"), 0);
    fnSetBufferAcess();
    flash.board->Chain().SetTracing(true);
    ASSERT_EQ(Play("STATE  IREXIT2 IRUPDATE DRSELECT DRCAPTURE DREXIT1 DRPAUSE;"), 0);
    ASSERT_EQ(Play("STATE  IREXIT2 IRUPDATE DRSELECT DRCAPTURE DREXIT1 DRUPDATE IDLE;"), kPlayFailed)
        << "IREXIT2 is no neighbour of DRPAUSE";
    ASSERT_EQ(Play("STATE DREXIT2 DRUPDATE IDLE ;"), 0);
    // This path fails although its step is taken: SelectDRScan is the last state of the expected
    // list. The path refused at its first name, by contrast, adds no state, and the next one goes
    // on from DRPAUSE.
    ASSERT_EQ(Play("STATE DRSELECT ;"), kPlayFailed) << "a path ends in a stable state";
    fnSetBufferAcess();
    std::vector<S> walked;
    for (const sim::TraceEdge& e : flash.board->Chain().Trace())
        if (e.rising)
            walked.push_back(e.state);
    const std::vector<S> expected = {S::Exit2IR, S::UpdateIR, S::SelectDRScan, S::CaptureDR,   S::Exit1DR,
                                     S::PauseDR, S::Exit2DR,  S::UpdateDR,     S::RunTestIdle, S::SelectDRScan};
    EXPECT_EQ(walked, expected);
}

TEST_F(Player, TextsItCannotTakeEndWithAnAnswer)
{
    EXPECT_EQ(Play("   "), 0);
    EXPECT_FALSE(engine.Player().Initialised()) << "blanks open no cable";
    EXPECT_EQ(Play("SDR 8 TDI(00)"), kPlayFailed) << "no ';'";
    // PIOMAP and XSDR are answered with 0, as if played, while a bad length or an unknown state
    // name has a failure code.
    EXPECT_EQ(Play("PIOMAP (IN A) ;"), 0);
    EXPECT_EQ(Play("XSDR 8 ;"), 0);
    EXPECT_EQ(Play("SDR 0 TDI(00) ;"), vecscript::kPlayZeroLength);
    EXPECT_EQ(Play("HDR -1 ;"), vecscript::kPlayNegativeLength);
    EXPECT_EQ(Play("STATE NOWHERE ;"), kPlayFailed);
    // Without TDI a scan of a new length has nothing to shift.
    EXPECT_EQ(Play("SDR 12 TDO(000) ;"), kPlayFailed);
}

// Continue on error records every SDR in the TDO log; without a log path
// nothing could record a mismatch, so no SDR passes, whatever its TDO.
TEST_F(Player, ContinueOnErrorWithoutALogFailsEverySdr)
{
    engine.Settings().continueOnError = true;
    ASSERT_EQ(Play("STATE RESET ;"), 0);
    EXPECT_EQ(Play("SDR 32 TDI(00000000) TDO(00000000) ;"), kPlayFailed) << "a TDO that differs";
    EXPECT_EQ(Play("SDR 32 TDI(00000000) ;"), kPlayFailed) << "no TDO given";
}

TEST_F(Player, AFailedCompareIsWrittenToTheTdoLog)
{
    svptest::ScratchDir dir("vecscript", "tdolog");
    // With a log path the answer to a failed compare is kPlayMismatch; without one, as in the
    // tests above, it is kPlayFailed. The value received is the IDCODE, as the scan follows a
    // reset.
    engine.Settings().logPath = dir.Path("tdo.log");
    ASSERT_EQ(Play("STATE RESET ;"), 0);
    EXPECT_EQ(Play("SDR 32 TDI(00000000) TDO(00000000) ;"), kPlayMismatch);
    EXPECT_EQ(svptest::ReadFile(engine.Settings().logPath),
              "\nSDR 32   TDI(00000000)\nExpected TDO(00000000)\nReceived TDO(4D2A0EFB)\n"
              "  TDO Received does not match Expected...\n\n");
}

TEST_F(Player, AnLsdrRetriesUpToTheLoopCount)
{
    ASSERT_EQ(Play("STATE RESET ;"), 0);
    ASSERT_EQ(Play("LCOUNT 3 ;"), 0);
    ASSERT_EQ(Play("LDELAY IDLE 4 TCK 2.0E-3 SEC ;"), 0);
    // A data scan passes Update-DR once, so the growth of this counter is the number of tries. The
    // expected zeros never match the IDCODE, so all three tries of LCOUNT 3 are used.
    const uint64_t updates = Fpga().Stats().drUpdates;
    EXPECT_NE(Play("LSDR 32 TDI(00000000) TDO(00000000) ;"), 0);
    EXPECT_EQ(Fpga().Stats().drUpdates - updates, 3u);
    // The time of the LDELAY, 2.0E-3 seconds, is kept as 2 milliseconds, and its 4 TCK as 4
    // clocks.
    EXPECT_EQ(engine.Player().PollDelay(), 2);
    EXPECT_EQ(engine.Player().PollClocks(), 4);
}

TEST_F(Player, FrequencyPassesTheFrequencyItNames)
{
    ASSERT_EQ(Play("FREQUENCY 2.5E6 HZ ;"), 0);
    // The frequency is read back in kHz: 2.5E6 Hz give 2500.
    EXPECT_FLOAT_EQ(fnGetFrequency(), 2500.0f);
    // Below 1 Hz the frequency the player opened with stands: never 0.
    ASSERT_EQ(Play("FREQUENCY 0 HZ ;"), 0);
    EXPECT_GT(fnGetFrequency(), 0.0f);
}

TEST_F(Player, ValuesLongerThanTheirScanAreRefused)
{
    ASSERT_EQ(Play("STATE RESET ;"), 0);
    // 1F has five significant bits and does not fit a scan of four. In the next line the TDI 0F
    // does fit, so it is the TDO, 10 with bit 4 set, that is refused.
    EXPECT_EQ(Play("SDR 4 TDI(1F) ;"), kPlayFailed);
    EXPECT_EQ(Play("SDR 4 TDI(0F) TDO(10) ;"), kPlayFailed);
    EXPECT_EQ(Play("SDR 8 TDI(0000F) ;"), 0) << "leading zero digits are no bits";
}

TEST_F(Player, AnLsdrWithoutALoopCountStillShiftsOnce)
{
    ASSERT_EQ(Play("STATE RESET ;"), 0);
    // A count of 0 does not skip the scan: one pass is made, and its compare decides the result.
    ASSERT_EQ(Play("LCOUNT 0 ;"), 0);
    const uint64_t updates = Fpga().Stats().drUpdates;
    EXPECT_EQ(Play("LSDR 32 TDI(00000000) TDO(4D2A0EFB) ;"), 0);
    fnSetBufferAcess();
    EXPECT_EQ(Fpga().Stats().drUpdates - updates, 1u);
}

TEST_F(Player, AStoredSmaskAloneMasksNothing)
{
    ASSERT_EQ(Play("STATE RESET ;"), 0);
    // SMASK marks the TDI bits that matter and says nothing about TDO. If its zeros were taken as
    // the compare mask, the wrong TDO below would pass.
    ASSERT_EQ(Play("SDR 32 TDI(00000000) SMASK(00000000) ;"), 0);
    ASSERT_EQ(Play("STATE RESET ;"), 0);
    EXPECT_EQ(Play("SDR 32 TDI(00000000) TDO(FFFFFFFF) ;"), kPlayFailed);
}

} // namespace
} // namespace vstest
