// The SVF player on its three ports: the route table and scans on the
// simulated board's TAP, the reader's rules through the null port, and the
// tester vector lines.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/Crc.h"
#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "svfplayer/CablePort.h"
#include "svfplayer/SvfPlayer.h"
#include "svfplayer/VectorPort.h"

namespace {

using svfplayer::PlayOptions;
using svfplayer::SvfPlayer;

// The host a test reads back: the log text and whether a log is open.
class TestHost : public svfplayer::PlayerHost {
public:
    bool LogOpen() const override { return true; }
    void Log(const std::string& text) override { log += text; }
    std::string log;
};

// A port that records the TMS level of every pulse, for the route checks.
class TmsRecorder : public svfplayer::PlayerPort {
public:
    void SetPins(uint8_t mask, int level) override
    {
        if (mask & svfplayer::kPinTms)
            m_tms = level != 0;
        if (mask & svfplayer::kPinTrst)
            trst += level ? '1' : '0';
    }
    void TckPulse() override { tms += m_tms ? '1' : '0'; }
    void ClockN(int count) override { clocks += count; }
    void WaitMs(int ms) override { waits.push_back(ms); }
    void Shift(const svfplayer::ShiftRequest& r) override
    {
        shifted += r.bits;
        if (r.received)
            svfplayer::NullPort().Shift(r);
    }
    std::string tms;
    std::string trst; // each level driven, in order
    int clocks = 0;
    int shifted = 0;
    std::vector<int> waits;

private:
    bool m_tms = false;
};

sim::TapState SimStateOf(int player)
{
    using T = sim::TapState;
    static const T map[] = {T::TestLogicReset, T::TestLogicReset, T::RunTestIdle, T::CaptureDR, T::CaptureIR,
                            T::Exit1DR,        T::Exit1IR,        T::Exit2DR,     T::Exit2IR,   T::PauseDR,
                            T::PauseIR,        T::SelectDRScan,   T::SelectIRScan, T::UpdateDR, T::UpdateIR};
    return map[player];
}

// Every route of both tables, walked on a simulated TAP, ends in its target.
class SvfPlayerRoutes : public ::testing::TestWithParam<const svfplayer::RouteTable*> {};

TEST_P(SvfPlayerRoutes, EveryRouteEndsInItsTarget)
{
    const svfplayer::RouteTable* table = GetParam();
    std::string error;
    auto board = sim::SimBoard::Parse(sim::DefaultBoardText(), "default", error);
    ASSERT_TRUE(board) << error;
    sim::SimTapChain& chain = board->Chain();
    // Reaching each "from" state by the table itself, from reset.
    for (int from = svfplayer::kReset; from <= svfplayer::kIrUpdate; ++from) {
        for (int to = svfplayer::kReset; to <= svfplayer::kIrUpdate; ++to) {
            for (int i = 0; i < 5; ++i)
                chain.Clock(true, false);
            for (char c : SvfPlayer::Route(svfplayer::kReset, from, table))
                chain.Clock(c == '1', false);
            ASSERT_EQ(chain.State(), SimStateOf(from)) << from;
            const std::string_view route = from == to ? std::string_view() : SvfPlayer::Route(from, to, table);
            const bool none = from == to;
            EXPECT_EQ(route.empty(), none) << from << " -> " << to;
            if (none)
                continue;
            for (char c : route)
                chain.Clock(c == '1', false);
            EXPECT_EQ(chain.State(), SimStateOf(to)) << from << " -> " << to;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, SvfPlayerRoutes,
                         ::testing::Values(nullptr, svfplayer::SvfStepperFlavour().routes),
                         [](const auto& info) { return std::string(info.param ? "stepper" : "main"); });


struct MoveCase {
    const char* name;
    const char* text;
    std::string tms;
    int result;
};

// The clocks a play gives, from the reset at its start on.
TEST(SvfPlayerMoves, StatementsClockTheirRoutes)
{
    const MoveCase cases[] = {
        {"reset_only", "", "11111", 0},
        {"pause_to_pause", "STATE DRPAUSE; STATE DRPAUSE;", "11111" "01010" "111010", 0},
        {"idle_to_idle", "STATE IDLE; STATE IDLE;", "11111" "0", 0},
        // A failed play ends in Run-Test/Idle.
        {"unstable_end", "STATE IRSELECT;", "11111" "011" "10", -1},
        {"shift_state", "STATE DRSHIFT;", "11111" "0", -1},
        {"irpause_to_irpause", "STATE IRPAUSE; STATE IRPAUSE;", "11111" "011010", 0},
        {"select_then_idle", "STATE DRSELECT IDLE;", "11111" "01" "110", 0},
        // Exit2-DR to Update-DR is one clock: the register updates once.
        {"exit2_update_idle", "ENDDR DRPAUSE; SDR 4 TDI (F); STATE DREXIT2 DRUPDATE IDLE;",
         "11111" "01010" "10" "0" "1" "1" "0", 0},
        // Ten clocks counted in bulk, then the short wait's hundred pulses.
        {"no_blank_before_next", "STATE IDLE;RUNTEST 10 TCK;", "11111" "0" + std::string(100, '0'), 0},
        {"lower_case", "state idle; sdr 8 tdi (a5);", "11111" "0" "1010" "10" "0" "110", 0},
        {"sir_endir_pause", "ENDIR IRPAUSE; SIR 8 TDI (FF);", "11111" "011010" "10" "0", 0},
        {"endir_to_drpause", "ENDIR DRPAUSE; SIR 8 TDI (FF);", "11111" "011010" "10" "0" "111010", 0},
        {"enddr_irpause", "ENDDR IRPAUSE; SDR 4 TDI (F);", "11111" "01010" "10" "0" "1111010", 0},
        {"enddr_shift_means_idle", "ENDDR DRSHIFT; SDR 4 TDI (F);", "11111" "01010" "10" "0" "110", 0},
        // RUNTEST clocks in the Pause-DR it stands in (the short wait's
        // pulses), with no pass through Update-DR, also to its end state.
        {"runtest_stays_in_pause", "ENDDR DRPAUSE; SDR 4 TDI (F); RUNTEST DRPAUSE 2 TCK ENDSTATE DRPAUSE;",
         "11111" "01010" "10" "0" + std::string(100, '0'), 0},
        {"runtest_moves_to_pause", "RUNTEST DRPAUSE 2 TCK;", "11111" "01010" + std::string(100, '0'), 0},
        // TRST ON leaves the TAP in Test-Logic-Reset, also without a TRST line.
        {"trst_resets", "STATE IDLE; TRST ON; TRST OFF; STATE IDLE;", "11111" "0" "11111" "0", 0},
        {"trst_on_off_in_one", "STATE IDLE; TRST ON OFF; STATE IDLE;", "11111" "0" "11111" "0", 0},
        {"state_without_states", "STATE IDLE; STATE; SDR 4 TDI (F);", "11111" "0" "1010" "10" "0" "110", 0},
        // Two end states are no end state: the scans end in Run-Test/Idle.
        {"enddr_two_states", "ENDDR IDLE DRPAUSE; SDR 4 TDI (F);", "11111" "01010" "10" "0" "110", 0},
    };
    for (const MoveCase& c : cases) {
        TmsRecorder port;
        TestHost host;
        SvfPlayer player(port, host);
        EXPECT_EQ(player.Play(c.text, PlayOptions{}), c.result) << c.name;
        EXPECT_EQ(port.tms, c.tms) << c.name;
    }
}

// A play that did not start from reset hands the chain back in Run-Test/Idle,
// also after a failure; one that did leaves it where the file ended.
TEST(SvfPlayerMoves, APlayWithoutTheStartResetEndsInIdle)
{
    const struct {
        const char* text;
        int resetAtStart;
        const char* tms;
        int result;
    } cases[] = {
        {"STATE DRPAUSE;", 0, "1010" "110", 0},
        {"STATE IRSELECT;", 0, "11" "10", -1},
        {"STATE DRPAUSE;", 1, "11111" "01010", 0},
    };
    for (const auto& c : cases) {
        TmsRecorder port;
        TestHost host;
        SvfPlayer player(port, host);
        PlayOptions o;
        o.resetAtStart = c.resetAtStart;
        EXPECT_EQ(player.Play(c.text, o), c.result) << c.text;
        EXPECT_EQ(port.tms, c.tms) << c.text << " " << c.resetAtStart;
    }
}

// One TRST statement with two modes drives the line low, then high, each
// held for a millisecond; words it does not drive leave the line alone.
TEST(SvfPlayerPins, TrstModesOfOneStatementInTurn)
{
    TmsRecorder port;
    TestHost host;
    SvfPlayer player(port, host);
    ASSERT_EQ(player.Play("TRST ON OFF;", PlayOptions{}), 0);
    EXPECT_EQ(port.trst, "01");
    EXPECT_EQ(port.waits, (std::vector<int>{1, 1}));
    port.trst.clear();
    port.waits.clear();
    ASSERT_EQ(player.Play("TRST Z ABSENT;", PlayOptions{}), 0);
    EXPECT_EQ(port.trst, "");
    EXPECT_TRUE(port.waits.empty());
}

struct WaitCase {
    const char* name;
    const char* text;
    const char* vendor;
    float kHz;
    int clocks;
    std::vector<int> waits;
};

// The counted clocks and the waits of one play; the port for a closer look.
TmsRecorder ExpectClocksAndWaits(const WaitCase& c, const svfplayer::Flavour& flavour, int resetAtStart = 1)
{
    TmsRecorder port;
    TestHost host;
    SvfPlayer player(port, host, flavour);
    PlayOptions o;
    o.resetAtStart = resetAtStart;
    o.vendor = c.vendor;
    o.frequencyKHz = c.kHz;
    EXPECT_EQ(player.Play(c.text, o), 0) << c.name;
    EXPECT_EQ(port.clocks, c.clocks) << c.name;
    EXPECT_EQ(port.waits, c.waits) << c.name;
    return port;
}

TEST(SvfPlayerTiming, RunTestClocksAndWaits)
{
    const WaitCase cases[] = {
        {"short", "RUNTEST 10 TCK;", "JTAG STANDARD", 1000, 10, {}},
        {"capped", "RUNTEST IDLE 2000 TCK;", "JTAG STANDARD", 1000, 1000, {2}},
        {"vendor_clocks", "RUNTEST IDLE 2000 TCK;", "XILINX", 1000, 2000, {}},
        {"seconds", "RUNTEST 2 SEC;", "JTAG STANDARD", 1000, 0, {2000}},
        // The wait follows the real frequency: 2000 clocks at 100 kHz take 20 ms.
        {"slow_clock", "RUNTEST 2000 TCK;", "JTAG STANDARD", 100, 1000, {20}},
        {"frequency_statement", "FREQUENCY 1.00E+05 HZ; RUNTEST 2000 TCK;", "JTAG STANDARD", 1000, 1000, {20}},
        {"frequency_zero_keeps", "FREQUENCY 0 HZ; RUNTEST 2000 TCK;", "JTAG STANDARD", 1000, 1000, {2}},
        // Times that a wait holds but none lasts are held at the longest one.
        {"huge_time", "RUNTEST 1E18 SEC;", "JTAG STANDARD", 1000, 0, {2147483647}},
        {"huge_frequency", "FREQUENCY 1E18 HZ; RUNTEST 10 TCK;", "JTAG STANDARD", 1000, 10, {}},
        // A time may be written with an exponent: a millisecond as 1.00E-03,
        // which this flavour waits as the short wait's pulses.
        {"seconds_with_exponent", "RUNTEST 1.00E-03 SEC;", "JTAG STANDARD", 1000, 0, {}},
    };
    for (const WaitCase& c : cases)
        ExpectClocksAndWaits(c, svfplayer::TarkonFlavour());
    // A count past 64 bits or an infinite number holds no value at all, and
    // a count of clocks with an exponent would be read as none: the
    // statement fails at once, before a clock or a wait, in every flavour.
    const struct {
        const char* text;
        const char* error;
    } refused[] = {
        {"RUNTEST 99999999999999999999 TCK;", "RUNTEST: 99999999999999999999 is past what a count or a time can hold."},
        {"RUNTEST 1E300 SEC;", "RUNTEST: 1E300 is past what a count or a time can hold."},
        {"RUNTEST 1E999 SEC;", "RUNTEST: 1E999 is past what a count or a time can hold."},
        {"FREQUENCY 1E999 HZ;", "FREQUENCY: 1E999 HZ is past what a frequency can hold."},
        {"RUNTEST 1E3 TCK;", "RUNTEST: 1E3 TCK is no whole count of clocks."},
        {"RUNTEST IDLE 1.0e+2 tck 1.00E-03 SEC;", "RUNTEST: 1.0e+2 TCK is no whole count of clocks."},
        {"LDELAY IDLE 1E3 TCK;", "LDELAY: 1E3 TCK is no whole count of clocks."},
    };
    for (const auto& r : refused) {
        for (const svfplayer::Flavour& flavour : {svfplayer::TarkonFlavour(), svfplayer::SvfStepperFlavour()}) {
            TmsRecorder port;
            TestHost host;
            SvfPlayer player(port, host, flavour);
            EXPECT_NE(player.Play(r.text, PlayOptions{}), 0) << r.text;
            EXPECT_EQ(player.ErrorText(), r.error);
            EXPECT_EQ(port.clocks, 0) << r.text;
            EXPECT_TRUE(port.waits.empty()) << r.text;
        }
    }
}

// SvfStepper's RUNTEST: a wait shorter than the clock's resolution is a
// millisecond of waiting, and a time alone gives no clocks.
TEST(SvfStepperFlavour, RunTestShortWaitsAreAMillisecond)
{
    const WaitCase cases[] = {
        {"clocks", "RUNTEST IDLE 100 TCK;", "JTAG STANDARD", 1000, 100, {1}},
        {"clocks_and_time", "RUNTEST 100 TCK 1.0E-3 SEC;", "JTAG STANDARD", 1000, 100, {2}},
        {"short_time", "RUNTEST 1.0E-4 SEC;", "JTAG STANDARD", 1000, 0, {1}},
        {"time_with_exponent", "RUNTEST 1.00E-03 SEC;", "JTAG STANDARD", 1000, 0, {1}},
        {"capped", "RUNTEST 5000 TCK;", "JTAG STANDARD", 1000, 1000, {5}},
        {"vendor_clocks", "RUNTEST 5000 TCK;", "XILINX", 1000, 5000, {1}},
        {"vendor_time", "RUNTEST 1.0E-2 SEC;", "XILINX", 1000, 0, {30}},
    };
    for (const WaitCase& c : cases) {
        const TmsRecorder port = ExpectClocksAndWaits(c, svfplayer::SvfStepperFlavour(), 0);
        EXPECT_EQ(port.tms, "") << c.name << ": no clocks besides the count";
    }
}

TEST(SvfPlayerTiming, FrequencyReachesThePortInKilohertz)
{
    TmsRecorder port;
    TestHost host;
    SvfPlayer player(port, host);
    ASSERT_EQ(player.Play("FREQUENCY 5.00E+07 HZ;", PlayOptions{}), 0);
    EXPECT_FLOAT_EQ(port.Frequency(), 50000);
    ASSERT_EQ(player.Play("FREQUENCY 500 HZ;", PlayOptions{}), 0);
    EXPECT_FLOAT_EQ(port.Frequency(), 0.5f);
}

struct ReadCase {
    const char* name;
    const char* text;
    int result;
    int line;
    const char* error = nullptr; // the play's words, where they matter
};

// The reader's rules and the refusals, played into the null port (TDO = TDI).
TEST(SvfPlayerReader, StatementsAndRefusals)
{
    const ReadCase cases[] = {
        {"comments_only", "! one\n// two\n", 0, 3},
        {"comment_after_statement", "SIR 8 TDI (FF); ! set\n", 0, 2},
        {"crlf_lines", "SIR 8 TDI (FF)\r\nTDO (FF);\r\n", 0, 3},
        {"value_over_lines", "SDR 16 TDI (00\nFF) TDO (00FF);", 0, 2},
        {"leading_zeros", "SDR 4 TDI (000000F) TDO (0F);", 0, 1},
        {"mismatch", "SDR 8 TDI (00) TDO (01);", -11, 1},
        {"masked_off", "SDR 8 TDI (00) TDO (01) MASK (FE);", 0, 1},
        {"mask_reused", "SDR 8 TDI (00) TDO (01) MASK (FE);\nSDR 8 TDI (00) TDO (01);", 0, 2},
        {"mask_other_length", "SDR 8 TDI (00) TDO (01) MASK (FE);\nSDR 9 TDI (00) TDO (01);", -11, 2},
        {"mask_of_its_own_kind", "SDR 8 TDI (00) TDO (01) MASK (FE);\nSIR 8 TDI (00) TDO (01);", -11, 2},
        {"bit_beyond_length", "SDR 4 TDI (1F);", -1, 1},
        {"zero_length", "SDR 0 TDI (00);", -16, 1},
        {"tdi_reused", "SDR 8 TDI (5A);\nSDR 8 TDO (5A);", 0, 2},
        {"no_tdi_at_all", "SDR 8 TDO (5A);", -1, 1},
        {"no_tdi_other_length", "SDR 8 TDI (5A);\nSDR 4 TDO (A);", -1, 2},
        {"ends_in_statement", "SIR 8 TDI (FF)", -1, 1},
        {"ends_in_value", "SIR 8 TDI (FF", -1, 1},
        {"negative_header", "HDR -1;", -75, 1},
        {"pio_passed", "PIOMAP (IN A);\nPIO (H);", 0, 2},
        {"lvds_pairs", "LVDS 2 (10:11, 20:21);", 0, 1},
        {"lvds_bad_pair", "LVDS 2 (10-11, 20:21);", -1, 1},
        {"lvds_blank_split_pair", "LVDS 2 (1:2, 3 : 4);", -1, 1},
        {"lvds_blank_separated", "LVDS 2 (1:2 3:4);", 0, 1},
        {"lvds_too_few", "LVDS 2 (1:2);", -1, 1},
        {"qoren_bad", "QOREN MAYBE;", -1, 1},
        {"trst_other_word", "TRST ABSENT; TRST Z;", 0, 1},
        {"loop_passes", "LOOP 3;\nSDR 8 TDI (00) TDO (00);\nRUNTEST 10 TCK;\nENDLOOP;", 0, 4},
        {"loop_never_passes", "LOOP 3;\nSDR 8 TDI (00) TDO (FF);\nendloop;", -1, 3},
        {"loop_without_check", "LOOP 2; RUNTEST 10 TCK; ENDLOOP;", -1, 1},
        {"loop_nested", "LOOP 2; LOOP 2; ENDLOOP; ENDLOOP;", -1, 1},
        {"loop_unclosed", "LOOP 2; SDR 8 TDI (00) TDO (00);", -1, 1},
        {"lsdr_without_count", "LSDR 8 TDI (00) TDO (FF);", 0, 1},
        {"lsdr_failing", "LCOUNT 3; LSDR 8 TDI (00) TDO (FF);", -11, 1},
        {"empty_statements", ";\n; SIR 8 TDI (FF);", 0, 2},
        {"stray_close_alone", "SIR 8 TDI (FF);\n)\nSIR 8 TDI (FF);", -1, 2, "A \")\" closes no value."},
        {"stray_close_in_loop", "LOOP 2;\nSDR 8 TDI (00) TDO (00));\nENDLOOP;", -1, 2, "A \")\" closes no value."},
        {"empty_value", "SDR 8 TDI (00) TDO (\n);", -1, 2, "SDR TDO: the value holds no digit."},
        {"smask_twice", "SIR 8 TDI (FF) SMASK (FF) SMASK (FF);", -1, 1, "SIR: SMASK is given twice."},
        {"header_field_twice", "HIR 8 TDI (FF) TDI (FF);", -1, 1, "HIR: TDI is given twice."},
        {"checked_value_too_wide", "SDR 8 TDI (00) CRC (1FF);", -1, 1, "The data is longer than its length."},
        {"header_value_too_wide", "TIR 0 TDI (1);", -1, 1, "The data is longer than its length."},
    };
    for (const ReadCase& c : cases) {
        svfplayer::NullPort port;
        TestHost host;
        SvfPlayer player(port, host);
        EXPECT_EQ(player.Play(c.text, PlayOptions{}), c.result) << c.name;
        EXPECT_EQ(player.LineNumber(), c.line) << c.name;
        if (c.error) {
            EXPECT_EQ(player.ErrorText(), c.error) << c.name;
        }
    }
}

// Continue-on-error plays on past a looped scan that never matched, and the
// player still counts it as a compare that failed, for the run's result;
// attempts that fail before one matches count as nothing.
TEST(SvfPlayerLoops, ALoopedScanThatNeverMatchedIsAFailedCompareWhenPassedOver)
{
    // The host of the embedded flavour decides by the scan's bits, as the
    // suite's own scripts do.
    class BitsHost : public TestHost {
    public:
        int DecideScan(const svfplayer::ScanView& v) override
        {
            if (v.received == nullptr || v.tdo == nullptr)
                return svfplayer::kPlayOk;
            for (int i = 0; i < v.length; ++i)
                if (svfplayer::ScanBit(v.received, i) != svfplayer::ScanBit(v.tdo, i))
                    return svfplayer::kPlayFailed;
            return svfplayer::kPlayOk;
        }
    };
    struct Case {
        const char* name;
        svfplayer::Flavour flavour;
        const char* text;
        bool failed;
    };
    // The null port reads back TDI.
    const Case cases[] = {
        {"neverMatches", svfplayer::TarkonFlavour(), "LCOUNT 3; LSDR 8 TDI (00) TDO (FF);", true},
        {"matches", svfplayer::TarkonFlavour(), "LCOUNT 3; LSDR 8 TDI (00) TDO (00);", false},
        {"embeddedNeverMatches", svfplayer::VecScriptFlavour(), "LCOUNT 3; LSDR 8 TDI (00) TDO (FF);", true},
        {"embeddedMatches", svfplayer::VecScriptFlavour(), "LCOUNT 3; LSDR 8 TDI (00) TDO (00);", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        svfplayer::NullPort port;
        BitsHost host;
        SvfPlayer player(port, host, c.flavour);
        PlayOptions options;
        options.continueOnError = true;
        EXPECT_EQ(player.Play(c.text, options), 0) << player.ErrorText();
        EXPECT_EQ(player.CompareFailed(), c.failed);
    }
}

// A stop asked while a loop retries ends the play at the next round or
// attempt, however many the file asks for.
TEST(SvfPlayerStop, AStopEndsALoopAtItsNextRound)
{
    // Stops after some polls; where the host decides, every scan fails.
    class StopAfter : public svfplayer::PlayerHost {
    public:
        bool StopRequested() const override { return ++polls > 50; }
        int DecideScan(const svfplayer::ScanView&) override { return svfplayer::kPlayMismatch; }
        mutable int polls = 0;
    };
    const char* const loop = "LOOP 2000000000;\nSDR 8 TDI (00) TDO (FF);\nENDLOOP;\nSDR 8 TDI (00);";
    const char* const unchecked = "LOOP 2000000000; RUNTEST 10 TCK; ENDLOOP; SDR 8 TDI (00);";
    const char* const lsdr = "LCOUNT 2000000000; LSDR 8 TDI (00) TDO (FF); SDR 8 TDI (00);";
    const struct {
        const char* text;
        svfplayer::Flavour flavour;
    } cases[] = {
        {loop, svfplayer::TarkonFlavour()},    {loop, svfplayer::KestradFlavour()},
        // Counts beyond any integer are the most a count holds.
        {"LOOP 1e30; SDR 8 TDI (00) TDO (FF); ENDLOOP;", svfplayer::TarkonFlavour()},
        {"LCOUNT 1e10; LSDR 8 TDI (00) TDO (FF); SDR 8 TDI (00);", svfplayer::TarkonFlavour()},
        {unchecked, svfplayer::TarkonFlavour()}, {lsdr, svfplayer::TarkonFlavour()},
        {lsdr, svfplayer::VecScriptFlavour()},
    };
    for (const auto& c : cases) {
        TmsRecorder port;
        StopAfter host;
        SvfPlayer player(port, host, c.flavour);
        EXPECT_EQ(player.Play(c.text, PlayOptions{}), svfplayer::kPlayFailed) << c.text;
        EXPECT_EQ(player.ErrorText(), "The play was stopped.") << c.text;
        EXPECT_LE(host.polls, 52) << c.text;
        EXPECT_LE(port.shifted, 8 * 52) << c.text;
    }
}

TEST(SvfPlayerReport, MismatchNamesLineAndBits)
{
    svfplayer::NullPort port;
    TestHost host;
    SvfPlayer player(port, host);
    ASSERT_EQ(player.Play("\n\nSDR 40 TDI (0000000000)\nTDO (0000000001);", PlayOptions{}), -11);
    EXPECT_TRUE(player.CompareFailed());
    EXPECT_EQ(host.log, "\r\n--------------Line4--------------:\r\n"
                        "SDR 40   TDI(0000000000)\r\n"
                        "Expected TDO(0000000001)\r\n"
                        "Received TDO(0000000000)\r\n"
                        "Bits Error 0001: Expected: 1 Received: 0\r\n");
}

TEST(SvfPlayerReport, ContinueOnErrorReportsEveryScanAndGoesOn)
{
    svfplayer::NullPort port;
    TestHost host;
    SvfPlayer player(port, host);
    PlayOptions o;
    o.continueOnError = true;
    ASSERT_EQ(player.Play("SIR 4 TDI (F);\nSDR 4 TDI (0) TDO (1);\nSDR 4 TDI (1) TDO (1);", o), 0);
    EXPECT_TRUE(player.CompareFailed());
    EXPECT_NE(host.log.find("Line1--------------:\r\nSIR 4   TDI(F)\r\n"), std::string::npos);
    EXPECT_NE(host.log.find("Line2"), std::string::npos);
    EXPECT_NE(host.log.find("Line3"), std::string::npos);
}

// Every received byte all ones, the bits past a scan's length too.
class OnesPort : public svfplayer::NullPort {
public:
    void Shift(const svfplayer::ShiftRequest& r) override
    {
        if (r.received)
            std::fill(r.received, r.received + (r.bits + 7) / 8, uint8_t{0xFF});
    }
};

class OutcomeHost : public svfplayer::PlayerHost {
public:
    bool WantsScanOutcomes() const override { return true; }
    void ScanCompared(const svfplayer::ScanOutcome& o) override { errors.push_back(o.errors); }
    std::vector<int> errors;
};

TEST(SvfPlayerReport, FailingBitsAreCountedWithinTheLengthAndUnderTheMask)
{
    // Scans of other lengths in turn, so that each reuses the buffers of a
    // longer or shorter one before it; a scan without TDO reports nothing.
    OnesPort port;
    OutcomeHost host;
    SvfPlayer player(port, host);
    PlayOptions o;
    o.continueOnError = true;
    ASSERT_EQ(player.Play("SDR 130 TDI (0) TDO (0) MASK (20000000000000000000000000000000F);\n"
                          "SDR 7 TDI (00) TDO (7F);\n"
                          "SDR 65 TDI (0) TDO (0FFFFFFFFFFFFFFFF);\n"
                          "SDR 8 TDI (00);\n"
                          "SDR 16 TDI (0000) TDO (FF00);\n"
                          "SDR 130 TDI (0) TDO (0);\n"
                          "SDR 130 TDI (0) TDO (0) MASK (3FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF);\n"
                          "SDR 64 TDI (0) TDO (FFFFFFFFFFFFFFFF);\n"
                          "SDR 130 TDI (0) TDO (3FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF);",
                          o),
              0);
    // The first scan's MASK holds for the next of its length that gives none.
    EXPECT_EQ(host.errors, (std::vector<int>{5, 0, 1, 8, 5, 130, 0, 0}));
    EXPECT_TRUE(player.CompareFailed());
}

TEST(SvfPlayerLoops, LsdrRetriesWithTheLastSdrBetween)
{
    // The null port reads back TDI: the LSDR fails each time, and the last
    // SDR is shifted again between attempts.
    TmsRecorder port;
    TestHost host;
    SvfPlayer player(port, host);
    ASSERT_EQ(player.Play("LCOUNT 3; SDR 8 TDI (01); LDELAY IDLE 10 TCK; LSDR 8 TDI (00) TDO (FF);", PlayOptions{}),
              -11);
    // One SDR, three LSDR attempts and the SDR after each failure.
    EXPECT_EQ(port.shifted, 8 + 3 * 8 + 3 * 8);
    EXPECT_EQ(port.clocks, 3 * 10);
    EXPECT_EQ(port.waits, (std::vector<int>{1, 1, 1}));
    EXPECT_NE(host.log.find("LSDR 8   TDI(00)\r\n\tTDO(FF)\r\n"), std::string::npos);
}

// Reads back zeros until its n-th scan, then TDI: a check that passes late.
class PassesOnScan : public svfplayer::PlayerPort {
public:
    explicit PassesOnScan(int n) : m_n(n) {}
    void SetPins(uint8_t, int) override {}
    void TckPulse() override {}
    void ClockN(int) override {}
    void WaitMs(int ms) override { waits.push_back(ms); }
    void Shift(const svfplayer::ShiftRequest& r) override
    {
        ++scans;
        if (!r.received)
            return;
        if (scans >= m_n)
            svfplayer::NullPort().Shift(r);
        else
            std::fill(r.received, r.received + (r.bits + 7) / 8, uint8_t(0));
    }
    int scans = 0;
    std::vector<int> waits;

private:
    int m_n;
};

TEST(SvfPlayerLoops, LoopRepeatsItsBodyUntilACheckPasses)
{
    const struct {
        const char* text;
        int passOn;
        int result;
        int scans;
        const char* told; // "" for no count
    } cases[] = {
        {"LOOP 5; SDR 8 TDI (01) TDO (01); RUNTEST 10 TCK; ENDLOOP;", 1, 0, 1, ""},
        {"LOOP 5; SDR 8 TDI (01) TDO (01); RUNTEST 10 TCK; ENDLOOP;", 2, 0, 2, ""},
        {"LOOP 5; SDR 8 TDI (01) TDO (01); RUNTEST 10 TCK; ENDLOOP;", 4, 0, 4, "\r\nNumber of Loop:3\r\n"},
        {"LOOP 5; sdr 8 tdi (01) tdo (01); ENDLOOP;", 3, 0, 3, "\r\nNumber of Loop:2\r\n"},
        {"LOOP 3; SDR 8 TDI (01) TDO (01); ENDLOOP;", 9, -1, 3, ""},
        {"LOOP 0; SDR 8 TDI (01) TDO (01); ENDLOOP;", 1, -1, 0, ""},
        {"LCOUNT 5; LSDR 8 TDI (01) TDO (01);", 1, 0, 1, ""},
        {"LCOUNT 5; LSDR 8 TDI (01) TDO (01);", 4, 0, 4, "\r\nNumber of Loop:3\r\n"},
        // Every LSDR needs its own LCOUNT: the second shifts nothing.
        {"LCOUNT 5; LSDR 8 TDI (01) TDO (01); LSDR 8 TDI (01) TDO (01);", 2, 0, 2, ""},
    };
    for (const auto& c : cases) {
        PassesOnScan port(c.passOn);
        TestHost host;
        SvfPlayer player(port, host);
        EXPECT_EQ(player.Play(c.text, PlayOptions{}), c.result) << c.text << " " << c.passOn;
        EXPECT_EQ(port.scans, c.scans) << c.text << " " << c.passOn;
        if (*c.told)
            EXPECT_NE(host.log.find(c.told), std::string::npos) << host.log;
        else
            EXPECT_EQ(host.log.find("Number of Loop"), std::string::npos) << host.log;
    }
}

// SvfStepper shifts a failing scan of a "XILINX" file again up to 31 times
// from Run-Test/Idle; an instruction scan waits 10 ms before each new try
// and twice after the one that passes.
TEST(SvfPlayerLoops, XilinxScansAreRetried)
{
    const struct {
        const char* text;
        int passOn;
        int result;
        int scans;
        std::vector<int> waits;
    } cases[] = {
        {"SIR 8 TDI (00) TDO (01);", 99, -11, 32, std::vector<int>(31, 10)},
        {"SIR 8 TDI (01) TDO (01);", 3, 0, 3, {10, 10, 10, 10}},
        {"SDR 8 TDI (01) TDO (01);", 3, 0, 3, {}},
    };
    for (const auto& c : cases) {
        PassesOnScan port(c.passOn);
        TestHost host;
        SvfPlayer player(port, host, svfplayer::SvfStepperFlavour());
        PlayOptions o;
        o.vendor = "XILINX";
        EXPECT_EQ(player.Play(c.text, o), c.result) << c.text;
        EXPECT_EQ(port.scans, c.scans) << c.text;
        EXPECT_EQ(port.waits, c.waits) << c.text;
        o.continueOnError = true;
        PassesOnScan once(c.passOn);
        SvfPlayer again(once, host, svfplayer::SvfStepperFlavour());
        EXPECT_EQ(again.Play(c.text, o), 0) << c.text;
        EXPECT_EQ(once.scans, 1) << c.text << ": no retry under continue-on-error";
    }
}

// ---- tester vectors ----

std::string Vectors(const char* text, float kHz)
{
    char* buf = nullptr;
    size_t size = 0;
    std::FILE* f = open_memstream(&buf, &size);
    {
        svfplayer::VectorPort port(f);
        TestHost host;
        SvfPlayer player(port, host);
        PlayOptions o;
        o.vectorMode = true;
        o.frequencyKHz = kHz;
        EXPECT_EQ(player.Play(text, o), 0);
    }
    std::fclose(f);
    std::string out(buf, size);
    std::free(buf);
    return out;
}

TEST(SvfPlayerVectors, FastClockLines)
{
    // Reset (5), to DRPAUSE (5), into DRSHIFT (2), 4 bits, exit (1), to IDLE (3).
    const std::string v = Vectors("// step 1\nSDR 4 TDI (5);", 1000);
    EXPECT_EQ(v, "1C0X\r\n1C0X\r\n1C0X\r\n1C0X\r\n1C0X\r\n"
                 "N$ step 1\r\n"
                 "0C0X\r\n1C0X\r\n0C0X\r\n1C0X\r\n0C0X\r\n"
                 "1C0X\r\n0C0X\r\n"
                 "0C1X\r\n0C0X\r\n0C1X\r\n1C0X\r\n"
                 "0C0X\r\n"
                 "1C0X\r\n1C0X\r\n0C0X\r\n");
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(SvfPlayerVectors, SlowClockWritesTimedCycles)
{
    // 24 pulses (16 of moves, 8 bits), each three pin lines and two waits.
    const std::string v = Vectors("SDR 8 TDI (00);", 100);
    EXPECT_EQ(Count(v, "n$ wait 12u\r\n"), 48);
    EXPECT_EQ(Count(v, "\r\n"), 72 + 48);
    // A new frequency gives its pulses their own wait, the old one's pulses keep theirs.
    const std::string two = Vectors("SDR 8 TDI (00);\nFREQUENCY 5E4 HZ;\nSDR 8 TDI (00);", 100);
    EXPECT_EQ(Count(two, "n$ wait 12u\r\n"), 48) << two;
    EXPECT_EQ(Count(two, "n$ wait 22u\r\n"), 36) << two;
}

TEST(SvfPlayerVectors, ExpectedTdoIsStrobedUnderItsMask)
{
    // Bit 0 expected low on the first-bit line, bit 1 high on one strobe line.
    const std::string v = Vectors("SDR 2 TDI (3) TDO (2);", 100);
    EXPECT_EQ(Count(v, "000L\r\n"), 1) << v;
    EXPECT_EQ(Count(v, "001H\r\n"), 1) << v;
    EXPECT_EQ(Count(v, "H\r\n") + Count(v, "L\r\n"), 2) << v;
    const std::string masked = Vectors("SDR 2 TDI (3) TDO (2) MASK (0);", 100);
    EXPECT_EQ(Count(masked, "H\r\n") + Count(masked, "L\r\n"), 0) << masked;
}

TEST(SvfPlayerVectors, WaitLinesAndUndrivenPins)
{
    // TRST driven from the first TRST on; 1 ms stays 1, 5 ms is written as 4.
    std::string v = Vectors("TRST OFF; RUNTEST 5 SEC;", 1000);
    EXPECT_NE(v.find("n$ wait 4999m\r\n"), std::string::npos) << v;
    EXPECT_EQ(v.substr(0, 6), "1C0X\r\n");
    EXPECT_NE(v.find("0C0X1\r\n"), std::string::npos) << v;
    // TRST writes no wait of its own into the vectors.
    EXPECT_EQ(Count(v, "n$ wait"), 1) << v;

    char* buf = nullptr;
    size_t size = 0;
    std::FILE* f = open_memstream(&buf, &size);
    {
        svfplayer::VectorPort port(f);
        for (int ms : {0, 1, 2, 5})
            port.WaitMs(ms);
    }
    std::fclose(f);
    EXPECT_EQ(std::string(buf, size), "n$ wait 0m\r\nn$ wait 1m\r\nn$ wait 1m\r\nn$ wait 4m\r\n");
    std::free(buf);
}

// ---- SOURCE and the data-mask scans ----

// Records the TDI of every shift as hex text and answers a fixed value.
class ScriptPort : public svfplayer::NullPort {
public:
    void Shift(const svfplayer::ShiftRequest& r) override
    {
        std::string bits;
        for (int i = r.bits; i-- > 0;)
            bits += static_cast<char>('0' + (r.tdi ? svfplayer::ScanBit(r.tdi, i) : 1));
        shifts.push_back(bits);
        if (r.received)
            for (int i = 0; i < r.bits; ++i)
                svfplayer::SetScanBit(r.received, i, reply.size() > static_cast<size_t>(i) ? reply[reply.size() - 1 - i] == '1' : 0);
    }
    std::vector<std::string> shifts; // most significant bit first
    std::string reply;                // most significant bit first
};

TEST(SvfPlayerDataMask, ReadModifyWriteKeepsTheCapturedBits)
{
    ScriptPort port;
    port.reply = "1010101010101010";
    TestHost host;
    SvfPlayer player(port, host);
    ASSERT_EQ(player.Play("SDR 16 TDI (00FF) DMASK (000F);", PlayOptions{}), 0);
    // First the statement's TDI, then ones where DMASK selects and the captured bits elsewhere.
    EXPECT_EQ(port.shifts, (std::vector<std::string>{"0000000011111111", "1010101010101111"}));
}

TEST(SvfPlayerDataMask, LvdsPairsFollowTheCapturedBit)
{
    ScriptPort port;
    port.reply = "0000000000001000"; // bit 3 captured high
    TestHost host;
    SvfPlayer player(port, host);
    ASSERT_EQ(player.Play("LVDS 1 (3:4); SDR 16 TDI (0000) DMASK (0001);", PlayOptions{}), 0);
    ASSERT_EQ(port.shifts.size(), 2u);
    // Bit 4 is the inverse of the captured bit 3: low; bit 0 from TDI.
    EXPECT_EQ(port.shifts[1], "0000000000001000");
    port.shifts.clear();
    port.reply = "0000000000000000";
    ASSERT_EQ(player.Play("LVDS 1 (3:4); SDR 16 TDI (0000) DMASK (0001);", PlayOptions{}), 0);
    EXPECT_EQ(port.shifts[1], "0000000000010000");
    // The negative leg follows its pair even where DMASK sets it from TDI.
    port.shifts.clear();
    port.reply = "0000000000001000";
    ASSERT_EQ(player.Play("LVDS 1 (3:4); SDR 16 TDI (0010) DMASK (0011);", PlayOptions{}), 0);
    EXPECT_EQ(port.shifts[1], "0000000000001000");
}

const std::string k144Ones = "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";

TEST(SvfPlayerDataMask, PromBufferFillsTheSelectedBitsOnce)
{
    ScriptPort port;
    TestHost host;
    SvfPlayer player(port, host);
    ASSERT_EQ(player.Play("SOURCE PROMBUFF 18 \"A5 0F 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n80\";\n"
                          "SDR 144 TDI (0) DMASK (" + k144Ones + ");",
                          PlayOptions{}),
              0);
    ASSERT_EQ(port.shifts.size(), 1u);
    const std::string& bits = port.shifts[0];
    // Bit k from bit 7 - k % 8 of byte k / 8: A5 gives bits 0-7 as 1,0,1,0,0,1,0,1.
    EXPECT_EQ(bits.substr(136), "10100101");
    EXPECT_EQ(bits.substr(128, 8), "11110000");
    EXPECT_EQ(bits.substr(0, 8), "00000001"); // the last byte, 80: its top bit first
}

// A digit without its pair in its piece makes no byte: "A 53" loads 53 alone,
// and a lone last digit adds nothing past the count.
TEST(SvfPlayerDataMask, PromBufferDigitsPairWithinTheirPiece)
{
    ScriptPort port;
    TestHost host;
    SvfPlayer player(port, host);
    ASSERT_EQ(player.Play("SOURCE PROMBUFF 18 \"A 53 " + std::string(34, '0') + " C\";\n"
                          "SDR 144 TDI (0) DMASK (" + k144Ones + ");",
                          PlayOptions{}),
              0)
        << player.ErrorText();
    ASSERT_EQ(port.shifts.size(), 1u);
    EXPECT_EQ(port.shifts[0].substr(136), "11001010"); // 53, its lowest bit first
    EXPECT_EQ(port.shifts[0].find('1'), 136u) << "the other bytes are the zeros";
}

// With PROM data loaded, a TDO given after DMASK asks for the device's bits:
// read-modify-write, its second shift writing the composed vector. A TDO
// before DMASK is passed over: one shift of the PROM-filled vector.
TEST(SvfPlayerDataMask, ATdoAfterDmaskReadsTheDeviceDespitePromData)
{
    const std::string prom = "SOURCE PROMBUFF 18 \"" + std::string(36, 'F') + "\";\n";
    const std::string dmask = " DMASK (00" + k144Ones + ")"; // the low 144 of 152 bits
    const std::string tdo = " TDO (" + std::string(38, '0') + ")";
    TestHost host;
    ScriptPort rmw;
    rmw.reply = std::string(152, '1');
    SvfPlayer player(rmw, host);
    ASSERT_EQ(player.Play(prom + "SDR 152 TDI (0)" + dmask + tdo + ";", PlayOptions{}), 0);
    ASSERT_EQ(rmw.shifts.size(), 2u);
    EXPECT_EQ(rmw.shifts[1], std::string(8, '1') + std::string(144, '0')) << "captured bits above, TDI below";
    ScriptPort filled;
    SvfPlayer second(filled, host);
    ASSERT_EQ(second.Play(prom + "SDR 152 TDI (0)" + tdo + dmask + ";", PlayOptions{}), 0);
    EXPECT_EQ(filled.shifts, (std::vector<std::string>{std::string(8, '0') + std::string(144, '1')}));
}

struct PromCase {
    const char* name;
    std::string text;
    int result;
};

TEST(SvfPlayerDataMask, PromRefusals)
{
    const std::string scan = "SDR 144 TDI (0) DMASK (" + k144Ones + ");";
    const PromCase cases[] = {
        {"count_zero", "SOURCE PROMBUFF 0;", -1},
        {"more_than_count", "SOURCE PROMBUFF 1 \"A5 5A\";", -1},
        {"too_few_left", "SOURCE PROMBUFF 18 \"00\";" + scan, -1},
        {"second_group_missing",
         "SOURCE PROMBUFF 18 \"" + std::string(36, '0') + "\";" + scan + scan, -1},
        {"under_144_bits", "SOURCE PROMBUFF 18 \"" + std::string(36, '0') + "\"; SDR 16 TDI (0) DMASK (FFFF);", -1},
        {"promfile_without_name", "SOURCE PROMFILE;", -1},
        {"promfile_missing", "SOURCE PROMFILE \"/nonexistent/data.hex\";", -1},
        {"unknown_kind", "SOURCE ELSEWHERE;", -1},
        {"read_modify_write_in_sir", "SIR 8 TDI (0) DMASK (01);", -1},
    };
    for (const PromCase& c : cases) {
        ScriptPort port;
        TestHost host;
        SvfPlayer player(port, host);
        EXPECT_EQ(player.Play(c.text, PlayOptions{}), c.result) << c.name;
        EXPECT_FALSE(player.ErrorText().empty()) << c.name;
    }
}

class PromFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("svfplayer_prom_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    int Play(const std::string& file, ScriptPort& port, int scans = 1,
             svfplayer::Flavour flavour = svfplayer::TarkonFlavour())
    {
        TestHost host;
        SvfPlayer player(port, host, flavour);
        std::string text = "SOURCE PROMFILE \"" + file + "\";";
        for (int i = 0; i < scans; ++i)
            text += "\nSDR 144 TDI (0) DMASK (" + k144Ones + ");";
        return player.Play(text, PlayOptions{});
    }
    std::filesystem::path m_dir;
};

TEST_F(PromFiles, TextImageSkipsLineEndsAndPlacesInvertedBits)
{
    // 16 zero bytes: every placed bit is 1, the sixteen kept bits stay 0.
    ScriptPort port;
    ASSERT_EQ(Play(Write("zeros.TXT", "0000000000000000\r\n0000000000000000\r\n"), port), 0);
    ASSERT_EQ(port.shifts.size(), 1u);
    const std::string& bits = port.shifts[0];
    EXPECT_EQ(std::count(bits.begin(), bits.end(), '1'), 128);
    auto bit = [&](int i) { return bits[bits.size() - 1 - static_cast<size_t>(i)]; };
    for (int kept : {65, 72, 105, 112})
        EXPECT_EQ(bit(kept), '0') << kept;
}

TEST_F(PromFiles, TextImageRefusesOtherCharacters)
{
    ScriptPort port;
    EXPECT_EQ(Play(Write("bad.mem", "12 x4"), port), -1);
    EXPECT_TRUE(port.shifts.empty());
}

TEST_F(PromFiles, HexImageMustStartAtZeroAndPassItsSums)
{
    // 16 bytes at address 0, one Intel record; the same at 0x10; a bad sum.
    const std::string data = ":10000000000102030405060708090A0B0C0D0E0F78\n:00000001FF\n";
    ScriptPort ok;
    EXPECT_EQ(Play(Write("ok.hex", data), ok), 0);
    EXPECT_EQ(ok.shifts.size(), 1u);
    ScriptPort moved;
    EXPECT_EQ(Play(Write("moved.hex", ":10001000000102030405060708090A0B0C0D0E0F68\n:00000001FF\n"), moved), -1);
    ScriptPort sum;
    EXPECT_EQ(Play(Write("sum.hex", ":10000000000102030405060708090A0B0C0D0E0F77\n:00000001FF\n"), sum), -1);
    EXPECT_TRUE(moved.shifts.empty());
    EXPECT_TRUE(sum.shifts.empty());
}

TEST_F(PromFiles, SvfStepperLoadsHexDataAboveZeroAsAnImageFromZero)
{
    // 16 zero bytes at 0x10: an image of 32 bytes, 0xFF below the data.
    const std::string moved = Write("moved.mcs", ":1000100000000000000000000000000000000000E0\n:00000001FF\n");
    ScriptPort port;
    ASSERT_EQ(Play(moved, port, 2, svfplayer::SvfStepperFlavour()), 0);
    ASSERT_EQ(port.shifts.size(), 2u);
    // From the end down: the zeros first (placed inverted, 128 ones), then
    // the 0xFF fill (all zeros).
    EXPECT_EQ(std::count(port.shifts[0].begin(), port.shifts[0].end(), '1'), 128);
    EXPECT_EQ(std::count(port.shifts[1].begin(), port.shifts[1].end(), '1'), 0);
    ScriptPort third;
    EXPECT_EQ(Play(moved, third, 3, svfplayer::SvfStepperFlavour()), -1) << "no third group in 32 bytes";

    // Data beyond the image's 16,800,000 bytes is refused, not dropped.
    ScriptPort far;
    EXPECT_EQ(Play(Write("far.mcs", ":020000040100F9\n:1000000000000000000000000000000000000000F0\n"
                                    ":00000001FF\n"),
                   far, 1, svfplayer::SvfStepperFlavour()),
              0);
    ScriptPort beyond;
    EXPECT_EQ(Play(Write("beyond.mcs", ":020000040101F8\n:1000000000000000000000000000000000000000F0\n"
                                       ":00000001FF\n"),
                   beyond, 1, svfplayer::SvfStepperFlavour()),
              -1);
    EXPECT_TRUE(beyond.shifts.empty());
}

// The shared hex files as SvfStepper's SOURCE PROMFILE reads them: an image
// from address 0, as srec_cat lays it out (bit-reversed, 0xFF between),
// shifts the same bits as that image typed as plain hex text; a file whose
// data lie beyond the image, or whose sums fail, is refused.
TEST_F(PromFiles, SharedHexFilesLoadAsImagesFromZero)
{
    const std::string dir = std::string(TARKON_TESTDATA_DIR) + "/hex/";
    if (!std::filesystem::exists(dir))
        GTEST_SKIP() << "shared test data not found at " << dir;
    if (std::system("command -v srec_cat >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "srec_cat is not installed (scripts/install-deps installs it)";
    const struct {
        const char* file;
        const char* format;
        int result;
    } cases[] = {
        {"in.hex", "-Intel", 0},          {"in_blank_lines.hex", "-Intel", 0}, {"in.s19", "-Motorola", 0},
        {"empty_main.s19", "-Motorola", 0}, {"evkbimxrt1050_iled_blinky_sdram.s19", "-Motorola", -1},
        {"bad_crc.s19", "-Motorola", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A PROM file's name tells its kind: the Motorola files are named
        // ".exo" by a link to where they stand.
        const std::string ext = std::string(c.format) == "-Intel" ? ".hex" : ".exo";
        const std::string prom = (m_dir / (std::string(c.file) + ext)).string();
        std::filesystem::create_symlink(dir + c.file, prom);
        ScriptPort hex;
        ASSERT_EQ(Play(prom, hex, 1, svfplayer::SvfStepperFlavour()), c.result);
        if (c.result != 0) {
            EXPECT_TRUE(hex.shifts.empty());
            continue;
        }
        const std::string bin = (m_dir / "image.bin").string();
        const std::string input = "'" + prom + "' " + c.format;
        const std::string command = "srec_cat '(' " + input + " -fill 0xFF 0 -maximum-addr '(' " + input +
                                    " ')' ')' -Bit_Reverse -o '" + bin + "' -Binary";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(bin, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string digits;
        for (unsigned char b : bytes) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02X", b);
            digits += pair;
        }
        ScriptPort text;
        ASSERT_EQ(Play(Write("image.txt", digits), text, 1, svfplayer::SvfStepperFlavour()), 0);
        EXPECT_EQ(hex.shifts, text.shifts);
    }
}

} // namespace

namespace {

TEST(SvfPlayerDataCrc, CmaskFeedsTheMaskedReceivedBitsOnce)
{
    svfplayer::NullPort port;
    TestHost host;
    SvfPlayer player(port, host);
    ASSERT_EQ(player.Play("SDR 8 TDI (A5) TDO (A5);", PlayOptions{}), 0);
    EXPECT_FALSE(player.DataCrcRequested());
    // Received A5 under CMASK 0F: bits 0-3 are 1, 0, 1, 0, then four zeros.
    ASSERT_EQ(player.Play("SDR 8 TDI (A5) TDO (A5) CMASK (0F);\nSDR 8 TDI (A5) CMASK (FF);", PlayOptions{}), 0);
    EXPECT_TRUE(player.DataCrcRequested());
    uint32_t crc = 0;
    for (unsigned bit : {1, 0, 1, 0, 0, 0, 0, 0})
        crc = bkit::Crc32Bit(crc, bit);
    EXPECT_EQ(player.DataCrc(), crc);
    EXPECT_NE(crc, 0u);
}

} // namespace

namespace {

TEST(SvfStepperFlavour, MovesAreTracedUnderContinueOnError)
{
    TmsRecorder port;
    TestHost host;
    SvfPlayer player(port, host, svfplayer::SvfStepperFlavour());
    PlayOptions o;
    o.continueOnError = true;
    ASSERT_EQ(player.Play("STATE IDLE; STATE IRPAUSE;", o), 0);
    // Seven clocks out of Unknown, then the table's routes.
    EXPECT_EQ(port.tms, "1111111" "0" "11010");
    EXPECT_EQ(host.log, "\r\nUnknown->Unknown->Unknown->Unknown->Unknown->Unknown->Unknown->Test-Logic-Reset\r\n"
                        "\r\nTest-Logic-Reset->Run-Test/Idle\r\n"
                        "\r\nRun-Test/Idle->Scan-DR->Scan-IR->Capture-IR->Exit1-IR->Pause-IR\r\n");
}

// "Ignore IR and DR Header/Trailer in SVF": the file's HDR leaves the
// run's length in place, untraced; otherwise it pads every later scan.
TEST(SvfStepperFlavour, IgnoredHeadersKeepTheRunsLengths)
{
    const struct {
        const char* name;
        bool ignore;
        int runLength;
        std::size_t bits;
        const char* log;
    } cases[] = {
        {"the file's header", false, 2, 12, "HDR 8\r\n"},
        {"ignored: the run's", true, 2, 6, ""},
        {"ignored: none", true, 0, 4, ""},
    };
    for (const auto& c : cases) {
        ScriptPort port;
        TestHost host;
        SvfPlayer player(port, host, svfplayer::SvfStepperFlavour());
        PlayOptions o;
        o.continueOnError = true;
        o.resetAtStart = 0;
        o.useCallerHeaders = c.ignore;
        o.hdr.length = c.runLength;
        ASSERT_EQ(player.Play("HDR 8 TDI (FF); SDR 4 TDI (5);", o), 0) << c.name;
        std::string shifted;
        for (const std::string& piece : port.shifts)
            shifted += piece;
        EXPECT_EQ(shifted.size(), c.bits) << c.name << ": " << shifted;
        EXPECT_NE(shifted.find("0101"), std::string::npos) << c.name << ": " << shifted;
        if (*c.log)
            EXPECT_NE(host.log.find(c.log), std::string::npos) << c.name << ": " << host.log;
        else
            EXPECT_EQ(host.log.find("HDR"), std::string::npos) << c.name << ": " << host.log;
    }
}

TEST(SvfStepperFlavour, PinLevelsAreTracedOnlyUnderContinueOnError)
{
    svfplayer::NullPort port;
    TestHost host;
    SvfPlayer player(port, host, svfplayer::SvfStepperFlavour());
    ASSERT_EQ(player.Play("QOREN HIGH; QOREN OFF;", PlayOptions{}), 0);
    EXPECT_EQ(host.log, "");
    PlayOptions o;
    o.continueOnError = true;
    o.resetAtStart = 0; // no start move traced before the pins
    ASSERT_EQ(player.Play("QOREN ON; QOREN LOW; TRST Z;", o), 0);
    EXPECT_EQ(host.log, "QOREN HIGH\r\nQOREN LOW\r\n") << "Z drives nothing";
    host.log.clear();
    ASSERT_EQ(player.Play("TRST OFF;", o), 0);
    EXPECT_EQ(host.log, "TRST HIGH\r\n");
    host.log.clear();
    ASSERT_EQ(player.Play("TRST ON;", o), 0);
    EXPECT_EQ(host.log.rfind("TRST LOW\r\n", 0), 0u) << host.log;
}

TEST(SvfStepperFlavour, ReportsTenDataBitsAndCodes)
{
    svfplayer::NullPort port;
    TestHost host;
    SvfPlayer player(port, host, svfplayer::SvfStepperFlavour());
    ASSERT_EQ(player.Play("SDR 12 TDI (000) TDO (FFF);", PlayOptions{}), -11);
    EXPECT_NE(host.log.find("Bits Error 0010: Expected: 01 Received: 00\r\nand more...\r\n"), std::string::npos) << host.log;
    EXPECT_EQ(host.log.find("Bits Error 0011"), std::string::npos);
    host.log.clear();
    ASSERT_EQ(player.Play("SIR 12 TDI (000) TDO (FFF);", PlayOptions{}), -11);
    EXPECT_NE(host.log.find("Bits Error 0012: Expected: 01 Received: 00\r\n"), std::string::npos) << host.log;
    EXPECT_EQ(player.Play("SDR 0 TDI (0);", PlayOptions{}), -74);
    EXPECT_EQ(player.Play("SIR X TDI (0);", PlayOptions{}), -74);
    EXPECT_EQ(player.ErrorText(), "SIR: the length X is not a number.");
    EXPECT_EQ(player.Play("ENDDR DRSHIFT;", PlayOptions{}), -1);
    EXPECT_EQ(player.Play("ENDIR IRPAUSE DRPAUSE; SIR 4 TDI (F);", PlayOptions{}), 0);
}

// Every received byte the same (in the scan's bit layout: 0x30 reads back
// as the 4-bit value C).
class FixedPort : public svfplayer::NullPort {
public:
    explicit FixedPort(uint8_t byte) : m_byte(byte) {}
    void Shift(const svfplayer::ShiftRequest& r) override
    {
        if (r.received)
            std::fill(r.received, r.received + (r.bits + 7) / 8, m_byte);
    }

private:
    uint8_t m_byte;
};

// The report lists only the bits the mask compares, in bit order; an
// instruction scan lists all of them; under continue-on-error a passing
// scan is reported too, its digits as many as its length needs.
TEST(SvfStepperFlavour, ReportListsTheMaskedBitsThatDiffer)
{
    const struct {
        const char* name;
        const char* text;
        uint8_t received;
        bool continueOnError;
        int result;
        std::string report; // "" for none
    } cases[] = {
        {"masked_nibble_agrees", "SDR 8 TDI (00) TDO (55) MASK (0F);", 0xA5, false, 0, ""},
        {"masked_nibble_differs", "SDR 8 TDI (00) TDO (55) MASK (0F);", 0x5A, false, -11,
         "\r\n--------------Line1--------------:\r\nSDR 8   TDI(00)\r\nExpected TDO(55)\r\nExpected MASK(0F)\r\n"
         "Received TDO(5A)\r\nBits Error 0001: Expected: 01 Received: 00\r\n"
         "Bits Error 0002: Expected: 00 Received: 01\r\nBits Error 0003: Expected: 01 Received: 00\r\n"
         "Bits Error 0004: Expected: 00 Received: 01\r\n"},
        {"instruction", "SIR 4 TDI (0) TDO (3);", 0x30, false, -11,
         "\r\n--------------Line1--------------:\r\nSIR 4   TDI(0)\r\nExpected TDO(3)\r\nReceived TDO(C)\r\n"
         "Bits Error 0001: Expected: 01 Received: 00\r\nBits Error 0002: Expected: 01 Received: 00\r\n"
         "Bits Error 0003: Expected: 00 Received: 01\r\nBits Error 0004: Expected: 00 Received: 01\r\n"},
        {"passing_six_bits", "SDR 6 TDI (00) TDO (3F);", 0xFF, true, 0,
         "\r\n--------------Line1--------------:\r\nSDR 6   TDI(00)\r\nExpected TDO(3F)\r\nReceived TDO(3F)\r\n"},
        {"failing_nine_bits_go_on", "SDR 9 TDI (000) TDO (0FF);", 0xFF, true, 0,
         "SDR 9   TDI(000)\r\nExpected TDO(0FF)\r\nReceived TDO(1FF)\r\nBits Error 0009: Expected: 00 Received: 01\r\n"},
    };
    for (const auto& c : cases) {
        FixedPort port(c.received);
        TestHost host;
        SvfPlayer player(port, host, svfplayer::SvfStepperFlavour());
        PlayOptions o;
        o.continueOnError = c.continueOnError;
        EXPECT_EQ(player.Play(c.text, o), c.result) << c.name;
        if (c.report.empty()) {
            EXPECT_EQ(host.log, "") << c.name;
        } else if (c.continueOnError) {
            // The moves are traced around the report.
            EXPECT_NE(host.log.find(c.report), std::string::npos) << c.name << ":\n" << host.log;
        } else {
            EXPECT_EQ(host.log, c.report) << c.name;
        }
        EXPECT_EQ(host.log.find("Bits Error") != std::string::npos, c.report.find("Bits Error") != std::string::npos)
            << c.name;
    }
}

// A port that keeps the TDI bytes of every scan body it shifts, received as
// FixedPort receives.
class BodyRecorder : public FixedPort {
public:
    explicit BodyRecorder(uint8_t byte) : FixedPort(byte) {}
    void Shift(const svfplayer::ShiftRequest& r) override
    {
        FixedPort::Shift(r);
        if (r.body)
            bodies.push_back(r.tdi ? std::vector<uint8_t>(r.tdi, r.tdi + (r.bits + 7) / 8)
                                   : std::vector<uint8_t>((r.bits + 7) / 8, 0xFF));
    }
    std::vector<std::vector<uint8_t>> bodies;
};

// A check-only scan of a length no earlier scan gave TDI for shifts zeros
// and is compared as any other; a later one of a given length shifts that
// TDI again.
TEST(SvfStepperFlavour, AScanWithoutTdiShiftsZerosOrTheLastTdiOfItsLength)
{
    BodyRecorder port(0x30); // a 4-bit capture of C
    TestHost host;
    SvfPlayer player(port, host, svfplayer::SvfStepperFlavour());
    ASSERT_EQ(player.Play("SIR 4 TDO (3);", PlayOptions{}), -11);
    EXPECT_NE(host.log.find("SIR 4   TDI(0)\r\nExpected TDO(3)\r\nReceived TDO(C)\r\n"), std::string::npos)
        << host.log;
    ASSERT_EQ(port.bodies.size(), 1u);
    EXPECT_EQ(port.bodies[0], std::vector<uint8_t>{0x00});
    port.bodies.clear();
    EXPECT_EQ(player.Play("SDR 8 TDI (A5) TDO (00) MASK (00); SDR 8 TDO (0C) MASK (0F); SDR 16 TDO (0000) MASK (0000);",
                          PlayOptions{}),
              0)
        << player.ErrorText();
    ASSERT_EQ(port.bodies.size(), 3u);
    EXPECT_EQ(port.bodies[1], port.bodies[0]) << "the same length shifts the last TDI again";
    EXPECT_EQ(port.bodies[2], (std::vector<uint8_t>{0x00, 0x00}));
}

// A failing scan of a "XILINX" file that is shifted again gives its bits to
// the data CRC once, from its first try.
TEST(SvfPlayerDataCrc, ARetriedScanFeedsItsFirstTryOnly)
{
    PassesOnScan port(3); // zeros twice, then the TDI back
    TestHost host;
    SvfPlayer player(port, host, svfplayer::SvfStepperFlavour());
    PlayOptions o;
    o.vendor = "XILINX";
    ASSERT_EQ(player.Play("SDR 8 TDI (A5) TDO (A5) CMASK (FF);", o), 0);
    ASSERT_EQ(port.scans, 3);
    uint32_t firstTry = 0;
    for (int i = 0; i < 8; ++i)
        firstTry = bkit::Crc32Bit(firstTry, 0);
    uint32_t passingTry = 0;
    for (unsigned bit : {1, 0, 1, 0, 0, 1, 0, 1})
        passingTry = bkit::Crc32Bit(passingTry, bit);
    ASSERT_NE(firstTry, passingTry);
    EXPECT_EQ(player.DataCrc(), firstTry);
}

} // namespace
