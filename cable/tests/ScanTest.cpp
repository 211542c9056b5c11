/*
 * Sends instruction and data scans through jtagShiftData and checks them from both ends: the
 * result, captured row and log on the engine's side, and the registers, TAP state and edge trace
 * on the simulator's side. A usual test puts a board in place, opens a cable, sets the end states,
 * resets the chain and selects a register by an IR scan before its DR scans. Rows are written in
 * hexadecimal with the highest byte first, while the bits leave lowest first. On the queued path
 * the simulator is up to date only after a flush or a scan that reads TDO.
 */
#include "cable/tests/CableFixture.h"

#include <random>

namespace cabletest {
namespace {

using sim::TapState;

// The TDI bits shifted into the chain while it stood in `state`, first first.
std::string ShiftedTdi(const sim::SimTapChain& chain, TapState state)
{
    std::string out;
    // A bit counts when the edge before it left the chain in the wanted state. The edge that
    // enters Shift-DR is therefore left out, and the one that leaves it is included, because it
    // still shifts a bit. Tracing has to start before the state is entered: a trace that begins
    // inside it loses its first bit.
    bool inState = false;
    for (const sim::TraceEdge& e : chain.Trace()) {
        if (!e.rising)
            continue;
        if (inState)
            out += e.tdi ? '1' : '0';
        inState = e.state == state;
    }
    return out;
}

// ---- IDCODEs of the three-device board through every parallel path ----

struct PathCase {
    // The cable name, the wiring of the simulated board and the path. SIM appears with both
    // wirings, the other two cables only with their own.
    const char* cable;
    bool pelmorBoard;
    bool queued;
};

class ChainIdcodes : public CableTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(ChainIdcodes, ReadAndCompareUnderMask)
{
    const PathCase& c = GetParam();
    if (c.pelmorBoard)
        board->Cable().wiring = sim::CableWiring::Pelmor;
    UseParallel(c.cable, c.queued);
    EXPECT_EQ(IdcodesAfterReset(), kDefaultIdcodes);

    // IDCODE into U2, BYPASS into U3 (header, shifted first) and U1 (trailer).
    fnSetHIR(8, nullptr, true);
    // With a null pattern and the clear flag set, these instruction bits put the neighbours in
    // BYPASS: 8 bits for the device ahead and 6 for the one behind, as the three name checks below
    // confirm.
    fnSetTIR(6, nullptr, true);
    // A device in BYPASS adds one bit to the data path, so one header and one trailer bit line the
    // 32 bits up with U2.
    fnSetHDR(1, nullptr, true);
    fnSetTDR(1, nullptr, true);
    auto ir = Row("01");
    EXPECT_EQ(jtagShiftData(0, 8, ir.get(), nullptr, nullptr), 0);
    fnSetBufferAcess(); // the driver queue holds what was not sampled
    EXPECT_EQ(Chain().Device(0).InstructionName(), "BYPASS");
    EXPECT_EQ(Chain().Device(1).InstructionName(), "IDCODE");
    EXPECT_EQ(Chain().Device(2).InstructionName(), "BYPASS");

    auto dr = Zeros(4);
    auto expected = Row("2B6D1EFB");
    auto all = Row("FFFFFFFF");
    EXPECT_EQ(jtagShiftData(kScanDR | kScanCompare, 32, dr.get(), expected.get(), all.get()), 0);

    // A wrong version nibble passes under a mask that leaves it out, and fails without.
    auto wrongVersion = Row("CB6D1EFB");
    // The expected row differs from the real 2B6D1EFB only in its top digit, C against 2. With
    // 0FFFFFFF that digit is not compared; with all bits set it is, and the scan returns -1 and
    // sets the error code.
    auto noVersion = Row("0FFFFFFF");
    EXPECT_EQ(jtagShiftData(kScanDR | kScanCompare, 32, dr.get(), wrongVersion.get(), noVersion.get()), 0);
    EXPECT_EQ(fnGetErrorcode(), 0);
    EXPECT_EQ(jtagShiftData(kScanDR | kScanCompare, 32, dr.get(), wrongVersion.get(), all.get()), -1);
    EXPECT_EQ(fnGetErrorcode(), 1);
    // The way back to the idle state can still be waiting in the driver queue, so it is sent
    // before the simulator's state is read.
    fnSetBufferAcess();
    EXPECT_EQ(Chain().State(), TapState::RunTestIdle);
}

INSTANTIATE_TEST_SUITE_P(Paths, ChainIdcodes,
                         ::testing::Values(PathCase{"BRENVOK", false, false}, PathCase{"BRENVOK", false, true},
                                           PathCase{"PELMOR", true, false}, PathCase{"PELMOR", true, true},
                                           PathCase{"SIM", false, false}, PathCase{"SIM", true, true}),
                         [](const ::testing::TestParamInfo<PathCase>& info) {
                             return std::string(info.param.cable) + (info.param.pelmorBoard ? "PelmorWired" : "") +
                                    (info.param.queued ? "Queued" : "Direct");
                         });

// ---- Scans of a register, checked against the simulator ----

struct LengthCase {
    int bits;
    bool queued;
};

// Gives a row in the form Row takes, with the unused high bits of its first byte cleared. For 12
// bits it makes two bytes and masks the first with 0x0F; for a multiple of 8 nothing is masked.
// Without this the row could not equal what a register of that length returns.
std::string RandomRowHex(int bits, std::mt19937& rng)
{
    const int bytes = (bits + 7) / 8;
    std::string out;
    char t[3];
    for (int i = 0; i < bytes; ++i) {
        unsigned v = rng() & 0xFF;
        if (i == 0 && bits % 8)
            v &= (1u << (bits % 8)) - 1;
        std::snprintf(t, sizeof t, "%02X", v);
        out += t;
    }
    return out;
}

// Flips scan bit k of a row in hexadecimal.
std::string FlipBit(const std::string& hex, int k)
{
    std::string h = hex;
    // Bit 0 is the lowest bit of the last digit, so digits are counted from the end. For k = 5 in
    // "0A5B" the digit is the 5, which is XORed with 2 and gives "0A7B".
    const size_t digit = h.size() - 1 - static_cast<size_t>(k / 4);
    int v = std::stoi(h.substr(digit, 1), nullptr, 16) ^ (1 << (k % 4));
    h[digit] = "0123456789ABCDEF"[v];
    return h;
}

class RegisterScans : public CableTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(RegisterScans, CaptureMaskAndCompareMatchTheDevice)
{
    const int n = GetParam().bits;
    const int D = (n + 7) / 8;
    // Seeding with the length makes a run repeatable and gives the direct and the queued case of
    // one length the same data.
    std::mt19937 rng(static_cast<unsigned>(n));
    const std::string captureHex = RandomRowHex(n, rng);
    // The board is replaced before the cable is opened, so that the port belongs to the new board.
    ReplaceBoard(OneRegisterBoard(n, captureHex));
    UseParallel("BRENVOK", GetParam().queued);
    fnSetEndIR(IDLE);
    fnSetEndDR(IDLE);
    ASSERT_EQ(fnJumpState(RESET), 0);
    auto ir = Row("2");
    ASSERT_EQ(jtagShiftData(0, 4, ir.get(), nullptr, nullptr), 0);
    fnSetBufferAcess();
    sim::SimDevice& dev = Chain().Device(0);
    ASSERT_EQ(dev.InstructionName(), "DATA");

    // Capture: the TDO buffer receives the register, the register takes TDI.
    const std::string tdiHex = RandomRowHex(n, rng);
    auto tdi = Row(tdiHex);
    auto tdo = Zeros(static_cast<size_t>(D));
    EXPECT_EQ(jtagShiftData(kScanDR, n, tdi.get(), tdo.get(), nullptr), 0);
    // Updating the register takes clocks after the last sampled bit, and these may still be
    // queued. The simulator's register is read only after this flush.
    fnSetBufferAcess();
    EXPECT_EQ(Hex(tdo.get()), captureHex);
    EXPECT_EQ(HexOfBits(dev.UpdatedValue("DATA"), static_cast<size_t>(2 * D)), tdiHex);

    // Capture under a mask: bits outside it are stored as 1.
    const std::string maskHex = RandomRowHex(n, rng);
    auto mask = Row(maskHex);
    auto masked = Zeros(static_cast<size_t>(D));
    EXPECT_EQ(jtagShiftData(kScanDR, n, tdi.get(), masked.get(), mask.get()), 0);
    for (int i = 0; i < D; ++i) {
        // A masked-out bit must read as 1: capture 0x12 under mask 0x0F is stored as 0xF2. The
        // unused high bits of the first byte are 0 in the mask, so they come back as 1 too.
        const unsigned char want = static_cast<unsigned char>(std::stoi(captureHex.substr(2 * i, 2), nullptr, 16) |
                                                              ~std::stoi(maskHex.substr(2 * i, 2), nullptr, 16));
        ASSERT_EQ(masked->ReadData(i), want) << "byte " << i;
    }

    // Compare: a flipped bit counts only where the mask is set.
    int inside = -1, outside = -1;
    for (int k = 0; k < n && (inside < 0 || outside < 0); ++k) {
        const bool set = (std::stoi(maskHex.substr(maskHex.size() - 1 - k / 4, 1), nullptr, 16) >> (k % 4)) & 1;
        (set ? inside : outside) = k;
    }
    // Each scan captures captureHex again, whatever TDI put into the register before, so these
    // comparisons can follow one another without selecting or loading the register anew.
    if (outside >= 0) {
        auto expected = Row(FlipBit(captureHex, outside));
        EXPECT_EQ(jtagShiftData(kScanDR | kScanCompare, n, tdi.get(), expected.get(), mask.get()), 0);
    }
    if (inside >= 0) {
        auto expected = Row(FlipBit(captureHex, inside));
        EXPECT_EQ(jtagShiftData(kScanDR | kScanCompare, n, tdi.get(), expected.get(), mask.get()), -1);
    }
    auto exact = Row(captureHex);
    // A null mask means that every bit is compared, so only the exact row passes.
    EXPECT_EQ(jtagShiftData(kScanDR | kScanCompare, n, tdi.get(), exact.get(), nullptr), 0);

    // Without capture the data still reaches the register.
    const std::string other = RandomRowHex(n, rng);
    auto tdi2 = Row(other);
    EXPECT_EQ(jtagShiftData(kScanDR, n, tdi2.get(), nullptr, nullptr), 0);
    // Nothing was sampled in this scan, so on the queued path all its writes may still be waiting.
    fnSetBufferAcess();
    EXPECT_EQ(HexOfBits(dev.UpdatedValue("DATA"), static_cast<size_t>(2 * D)), other);
    EXPECT_EQ(Chain().State(), TapState::RunTestIdle);
}

// The lengths run from a single bit, which is the only one here with a partly used byte, to
// 100,000 bits or 12,500 bytes.
INSTANTIATE_TEST_SUITE_P(Lengths, RegisterScans,
                         ::testing::Values(LengthCase{1, false}, LengthCase{8, false}, LengthCase{32, false},
                                           LengthCase{1000, false}, LengthCase{100000, false}, LengthCase{1, true},
                                           LengthCase{8, true}, LengthCase{32, true}, LengthCase{1000, true},
                                           LengthCase{100000, true}),
                         [](const ::testing::TestParamInfo<LengthCase>& info) {
                             return std::to_string(info.param.bits) + (info.param.queued ? "Queued" : "Direct");
                         });

// ---- Bit order, header and trailer ----

using Scans = CableTest;

TEST_F(Scans, TwelveBitRowShiftsTheLastByteFirst)
{
    SelectDataRegister(12);
    Chain().SetTracing(true);
    auto tdi = Row("0A5B");
    EXPECT_EQ(jtagShiftData(kScanDR, 12, tdi.get(), nullptr, nullptr), 0);
    // 0x5B is 01011011, which reads 11011010 from bit 0 up. The four bits of 0x0A follow from the
    // first byte of the row, as 0101.
    EXPECT_EQ(ShiftedTdi(Chain(), TapState::ShiftDR), "11011010" "0101");
    EXPECT_EQ(HexOfBits(Chain().Device(0).UpdatedValue("DATA"), 3), "A5B");
}

TEST_F(Scans, OneBitScanIsClockedByTheMoveToPause)
{
    SelectDataRegister(1, PAUSE_DR);
    Chain().SetTracing(true);
    const uint64_t edges = Chain().RisingEdges();
    auto tdi = Row("01");
    EXPECT_EQ(jtagShiftData(kScanDR, 1, tdi.get(), nullptr, nullptr), 0);
    // A one-bit scan has no shift clock of its own. The TAP goes through Pause-DR on its way in (4
    // edges), enters Shift-DR through Exit2-DR (2), and the data bit is taken by the first of the
    // 2 edges that lead back to the pause.
    EXPECT_EQ(Chain().RisingEdges() - edges, 4u + 2u + 2u) << "IDLE->PAUSE-DR, ->SHIFT-DR, ->PAUSE-DR";
    EXPECT_EQ(ShiftedTdi(Chain(), TapState::ShiftDR), "1");
    EXPECT_EQ(Chain().State(), TapState::PauseDR);
}

TEST_F(Scans, TrailerBitsFollowTheDataAndTheLastLeavesWithTheMove)
{
    SelectDataRegister(4);
    fnSetTDR(3, nullptr, true);
    Chain().SetTracing(true);
    auto tdi = Row("0F");
    EXPECT_EQ(jtagShiftData(kScanDR, 4, tdi.get(), nullptr, nullptr), 0);
    EXPECT_EQ(ShiftedTdi(Chain(), TapState::ShiftDR), "1111" "000");
    std::string tms;
    for (const sim::TraceEdge& e : Chain().Trace())
        if (e.rising)
            tms += e.tms ? '1' : '0';
    // Enter (1 0 0), four data bits and two trailer bits with TMS low, the
    // third trailer bit with the first TMS high of the move to IDLE.
    EXPECT_EQ(tms.substr(tms.size() - 9), "000000" "110");
    EXPECT_EQ(Chain().State(), TapState::RunTestIdle);
}

TEST_F(Scans, HeaderPatternIsKeptOrDroppedByTheClearFlag)
{
    SelectDataRegister(4);
    const unsigned char pattern[2] = {0x0A, 0xBC};
    // The pattern has the byte order of a row: 0xBC goes first as 00111101, then the four bits of
    // 0x0A as 0101.
    fnSetHDR(12, pattern, false);
    // Null without the clear flag keeps the stored pattern and sets just the length. With the
    // flag, further down, the header becomes twelve zeros.
    fnSetHDR(12, nullptr, false);
    EXPECT_EQ(fnGetHDR(), 12);
    auto tdi = Row("05");
    Chain().SetTracing(true);
    jtagShiftData(kScanDR, 4, tdi.get(), nullptr, nullptr);
    EXPECT_EQ(ShiftedTdi(Chain(), TapState::ShiftDR), "00111101" "0101" "1010");

    fnSetHDR(12, nullptr, true);
    // The trace keeps growing otherwise, and ShiftedTdi would return the bits of both scans
    // joined.
    Chain().ClearTrace();
    jtagShiftData(kScanDR, 4, tdi.get(), nullptr, nullptr);
    EXPECT_EQ(ShiftedTdi(Chain(), TapState::ShiftDR), "000000000000" "1010");
}

TEST_F(Scans, MissingTdiBufferMovesNothing)
{
    UseParallel("BRENVOK");
    fnSetCurrentState(IDLE);
    const uint64_t edges = Chain().RisingEdges();
    EXPECT_EQ(jtagShiftData(kScanDR, 8, nullptr, nullptr, nullptr), -3);
    // The missing buffer is noticed before the move into Shift-DR, so the chain has not been
    // clocked at all.
    EXPECT_EQ(Chain().RisingEdges(), edges);
}

TEST_F(Scans, EndStateWithoutPathIsReported)
{
    ReplaceBoard(OneRegisterBoard(4, "0"));
    UseParallel("BRENVOK");
    fnSetEndIR(IDLE);
    fnJumpState(RESET);
    auto ir = Row("2");
    jtagShiftData(0, 4, ir.get(), nullptr, nullptr);
    auto tdi = Row("05");
    // No end DR state: the scan cannot leave Shift-DR, and says so.
    EXPECT_EQ(jtagShiftData(kScanDR, 4, tdi.get(), nullptr, nullptr), -2);
    // Ending in Shift-DR itself is no failure: the TAP stays for more bits.
    fnSetEndDR(SHIFT_DR);
    // The failed scan left the TAP in Shift-DR, so it is brought to a known state before the
    // second scan.
    fnJumpState(IDLE);
    EXPECT_EQ(jtagShiftData(kScanDR, 4, tdi.get(), nullptr, nullptr), 0);
    EXPECT_EQ(Chain().State(), TapState::ShiftDR);
}

TEST_F(Scans, OlderProtocolWrapsInstructionsInBypassGroups)
{
    UseParallel("BRENVOK");
    fnSetProtocol(ISP_PROTOCOL);
    ASSERT_EQ(fnJumpState(qorSHIFT), 0);
    fnSetEndIR(qorSHIFT);
    // Instructions are 5 bits long in this protocol, so the lengths are given in whole groups: 10
    // for two devices, 5 for one.
    fnSetHIR(10, nullptr, true); // two devices ahead, one behind
    fnSetTIR(5, nullptr, true);
    Chain().SetTracing(true);
    auto ir = Row("13");
    EXPECT_EQ(jtagShiftData(0, 5, ir.get(), nullptr, nullptr), 0);
    std::string tdi;
    std::string tms;
    for (const sim::TraceEdge& e : Chain().Trace())
        if (e.rising) {
            tdi += e.tdi ? '1' : '0';
            tms += e.tms ? '1' : '0';
        }
    // Each 5-bit group is the bypass instruction 0 1 1 1 0; the data goes
    // bit 0 first and its last bit is clocked by the scan itself.
    EXPECT_EQ(tdi, "01110" "01110" "11001" "01110");
    // The end state equals the state the scan starts in, so there is no move at its end, and TMS
    // stays low for all 20 clocks.
    EXPECT_EQ(tms, std::string(20, '0'));
    EXPECT_EQ(fnGetCurrentState(), qorSHIFT);
}

TEST_F(Scans, NoPathIntoTheShiftStateShiftsNothing)
{
    ReplaceBoard(OneRegisterBoard(4, "0"));
    UseParallel("BRENVOK");
    fnSetEndIR(IDLE);
    fnSetEndDR(IDLE);
    auto tdi = Row("05");
    // No state known yet: the bits would go wherever the TAP happens to be.
    fnSetCurrentState(STATE_UNDEFINED);
    uint64_t edges = Chain().RisingEdges();
    EXPECT_EQ(jtagShiftData(kScanDR, 4, tdi.get(), nullptr, nullptr), -2);
    EXPECT_EQ(Chain().RisingEdges(), edges);
    // The failure must not invent a state; the engine still has to be reset before it can scan.
    EXPECT_EQ(fnGetCurrentState(), STATE_UNDEFINED);

    // Standing in Shift-IR, a DR scan has no way to Shift-DR.
    fnJumpState(RESET);
    fnJumpState(SHIFT_IR);
    // The two jumps above have clocked the chain, so the reference count is read again before the
    // scan that must add none.
    edges = Chain().RisingEdges();
    EXPECT_EQ(jtagShiftData(kScanDR, 4, tdi.get(), nullptr, nullptr), -2);
    EXPECT_EQ(Chain().RisingEdges(), edges);
    EXPECT_EQ(Chain().State(), TapState::ShiftIR);
}

enum class Kind { Parallel, Ftdi, EzUsb };

// A one-register board on a cable of each kind, reset, with the register
// DATA selected; IR scans end in IDLE and DR scans in `endDR`.
class EveryCableKind : public CableTest, public ::testing::WithParamInterface<Kind> {
protected:
    // Replaces the board first, then opens the cable, so that the cable finds the new chain. A
    // failed ASSERT in here ends only this helper, and the test that called it goes on to its own
    // checks.
    void SelectOn(int length, eStates endDR)
    {
        ReplaceBoard(OneRegisterBoard(length, "0"));
        switch (GetParam()) {
        case Kind::Parallel: UseParallel("BRENVOK"); break;
        case Kind::Ftdi: OpenFtdi(); break;
        case Kind::EzUsb: OpenEzUsb(); break;
        }
        fnSetEndIR(IDLE);
        fnSetEndDR(endDR);
        ASSERT_EQ(fnJumpState(RESET), 0);
        auto ir = Row("2");
        ASSERT_EQ(jtagShiftData(0, 4, ir.get(), nullptr, nullptr), 0);
    }
};

using ShiftDrEndState = EveryCableKind;

TEST_P(ShiftDrEndState, ScansEndingInShiftDrFillOneRegister)
{
    SelectOn(32, IDLE);

    // The low half first, staying in Shift-DR; the high half then leaves it.
    fnSetEndDR(SHIFT_DR);
    // The first 16 bits travel furthest and end in the low half of the register, so 5AC3 is sent
    // before 1E2F to give 1E2F5AC3.
    auto low = Row("5AC3");
    EXPECT_EQ(jtagShiftData(kScanDR, 16, low.get(), nullptr, nullptr), 0);
    EXPECT_EQ(Chain().State(), TapState::ShiftDR);
    EXPECT_EQ(fnGetCurrentState(), SHIFT_DR);
    fnSetEndDR(IDLE);
    auto high = Row("1E2F");
    EXPECT_EQ(jtagShiftData(kScanDR, 16, high.get(), nullptr, nullptr), 0);
    EXPECT_EQ(Chain().State(), TapState::RunTestIdle);
    // One update for two scans shows that the TAP did not pass through Update-DR between them;
    // otherwise the register would have taken a half-filled value.
    EXPECT_EQ(Chain().Device(0).Stats().drUpdates, 1u);
    EXPECT_EQ(HexOfBits(Chain().Device(0).UpdatedValue("DATA"), 8), "1E2F5AC3");
}

using StackedScans = EveryCableKind;

TEST_P(StackedScans, ShareOneHeaderAndOneTrailer)
{
    // Eleven bits hold exactly the whole stack: 1 header, 4 and 4 data, and 2 trailer bits. A
    // repeated header or trailer would push bits out of place.
    SelectOn(11, PAUSE_DR);
    fnEnableStacking();
    fnSetHDR(1, nullptr, true);
    fnSetTDR(2, nullptr, true);
    Chain().SetTracing(true);
    auto first = Row("0F");
    auto second = Row("05");
    EXPECT_EQ(jtagShiftData(kScanDR, 4, first.get(), nullptr, nullptr), 0);
    EXPECT_EQ(jtagShiftData(kScanDR, 4, second.get(), nullptr, nullptr), 0);
    EXPECT_EQ(Chain().Device(0).Stats().drUpdates, 0u) << "the stack is still open";
    // Leaving the pause state closes the stack: the trailer goes out first.
    EXPECT_EQ(fnJumpState(IDLE), 0);
    EXPECT_EQ(ShiftedTdi(Chain(), TapState::ShiftDR), "0" "1111" "1010" "00");
    EXPECT_EQ(Chain().Device(0).Stats().drUpdates, 1u);
    // Bits 1 to 4 come from 0F, giving 0x1E, and bits 5 and 7 from 05, giving 0xA0; together they
    // make 0x0BE.
    EXPECT_EQ(HexOfBits(Chain().Device(0).UpdatedValue("DATA"), 3), "0BE");
    EXPECT_EQ(Chain().State(), TapState::RunTestIdle);
}

std::string KindName(const ::testing::TestParamInfo<Kind>& info)
{
    switch (info.param) {
    case Kind::Parallel: return "Parallel";
    case Kind::Ftdi: return "Ftdi";
    case Kind::EzUsb: return "EzUsb";
    }
    // Reached only for a value outside the enum; it gives the function a return on every path.
    return std::string();
}

INSTANTIATE_TEST_SUITE_P(Cables, ShiftDrEndState, ::testing::Values(Kind::Parallel, Kind::Ftdi, Kind::EzUsb), KindName);
INSTANTIATE_TEST_SUITE_P(Cables, StackedScans, ::testing::Values(Kind::Parallel, Kind::Ftdi, Kind::EzUsb), KindName);

// ---- Reports and results ----

class ScanReports : public CableTest {
protected:
    // The log file is named last, so that the reset and the instruction scan made here leave
    // nothing in it and a test can compare its whole content.
    void SetUpEightBitRegister(const char* capture, eStates endDR = PAUSE_DR)
    {
        ReplaceBoard(OneRegisterBoard(8, capture));
        UseParallel("BRENVOK");
        fnSetEndIR(IDLE);
        fnSetEndDR(endDR);
        fnJumpState(RESET);
        auto ir = Row("2");
        jtagShiftData(0, 4, ir.get(), nullptr, nullptr);
        fnSetLogFileName(LogPath().c_str());
    }
};

TEST_F(ScanReports, FailedCompareWritesTheReportAndGoesToIdle)
{
    SetUpEightBitRegister("FE");
    fnSetRowCount(5);
    auto tdi = Row("A5");
    auto expected = Row("FF");
    auto mask = Row("0F");
    // FE and FF differ in bit 0 only, and the mask 0F includes it. The report counts bits from 1,
    // so this one is number 0001.
    EXPECT_EQ(jtagShiftData(kScanDR | kScanCompare, 8, tdi.get(), expected.get(), mask.get()), -1);
    EXPECT_EQ(fnGetErrorcode(), 1);
    EXPECT_EQ(fnGetRowCount(), -1);
    // A failed comparison goes on to the idle state although the end state is PAUSE_DR.
    EXPECT_EQ(Chain().State(), TapState::RunTestIdle);
    EXPECT_EQ(ReadFile(LogPath()), "\n--------------Row5--------------:\n"
                                   "HDR  0\nTDR  0\nSDR 8   TDI(A5)\n"
                                   "Expected  TDO(FF)\nExpected MASK(0F)\nReceived  TDO(FE)\n"
                                   "Bits Error 0001: Expected: 1 Received: 0\n");
}

TEST_F(ScanReports, FailureInsideALoopIsSilent)
{
    SetUpEightBitRegister("FE");
    // While a loop count is set, a mismatch only shows in the result: no error code, no report and
    // no move to idle.
    fnSetLoop(3);
    auto tdi = Row("A5");
    auto expected = Row("FF");
    EXPECT_EQ(jtagShiftData(kScanDR | kScanCompare, 8, tdi.get(), expected.get(), nullptr), -1);
    EXPECT_EQ(fnGetErrorcode(), 0);
    EXPECT_EQ(ReadFile(LogPath()), "");
    EXPECT_EQ(Chain().State(), TapState::PauseDR) << "the end state, not IDLE";
}

TEST_F(ScanReports, ContinueOnErrorPassesButKeepsTheErrorCode)
{
    SetUpEightBitRegister("FE");
    fnSetContinueOnError(1);
    auto tdi = Row("A5");
    auto expected = Row("FF");
    // The result is 0 in spite of the mismatch, so the error code is the only trace of it for the
    // caller. It stays until fnSetErrorcode clears it.
    EXPECT_EQ(jtagShiftData(kScanDR | kScanCompare, 8, tdi.get(), expected.get(), nullptr), 0);
    EXPECT_EQ(fnGetErrorcode(), 1);
    fnSetErrorcode();
    EXPECT_EQ(fnGetErrorcode(), 0);
}

TEST_F(ScanReports, ElevenMismatchesListTenAndMore)
{
    ReplaceBoard(OneRegisterBoard(16, "0000"));
    UseParallel("BRENVOK");
    fnSetEndIR(IDLE);
    fnSetEndDR(IDLE);
    fnJumpState(RESET);
    auto ir = Row("2");
    jtagShiftData(0, 4, ir.get(), nullptr, nullptr);
    fnSetLogFileName(LogPath().c_str());
    auto tdi = Row("0000");
    // 07FF has eleven ones where the register gives zeros, so bits 1 to 11 in the report's
    // counting are wrong. The list starts at the highest: 0011 is in it, and 0001 is the one cut
    // off and replaced by "and more...".
    auto expected = Row("07FF");
    EXPECT_EQ(jtagShiftData(kScanDR | kScanCompare, 16, tdi.get(), expected.get(), nullptr), -1);
    const std::string log = ReadFile(LogPath());
    size_t lines = 0;
    for (size_t p = log.find("Bits Error"); p != std::string::npos; p = log.find("Bits Error", p + 1))
        ++lines;
    EXPECT_EQ(lines, 10u);
    EXPECT_NE(log.find("Bits Error 0011: Expected: 1 Received: 0\n"), std::string::npos);
    EXPECT_NE(log.find("and more...\n"), std::string::npos);
    EXPECT_EQ(log.find("Bits Error 0001"), std::string::npos);
}

TEST_F(ScanReports, BitMapGoesToTheOutputFile)
{
    SetUpEightBitRegister("5A", IDLE);
    fnSetOutputFileName(LogPath("map.txt").c_str());
    fnSetContinueOnError(1);
    auto tdi = Row("00");
    auto expected = Row("5B");
    EXPECT_EQ(jtagShiftData(kScanDR | kScanCompare, 8, tdi.get(), expected.get(), nullptr), 0);
    // Bit 7 first; bit 0 expected 1, received 0.
    EXPECT_EQ(ReadFile(LogPath("map.txt")), "0101101-");
    expected = Row("5A");
    jtagShiftData(kScanDR | kScanCompare, 8, tdi.get(), expected.get(), nullptr);
    EXPECT_EQ(ReadFile(LogPath("map.txt")), "0101101-01011010") << "maps continue on one line";
}

TEST_F(ScanReports, BitMapOfAPartialByteShowsItsScanBits)
{
    // 12 bits: the full byte 0x5B from bit 7 down, then the four scan bits of
    // the top byte 0xA; then 90 bits wrap after 81 characters.
    ReplaceBoard(OneRegisterBoard(12, "A5B"));
    UseParallel("BRENVOK");
    fnSetEndIR(IDLE);
    fnSetEndDR(IDLE);
    fnJumpState(RESET);
    auto ir = Row("2");
    jtagShiftData(0, 4, ir.get(), nullptr, nullptr);
    fnSetLogFileName(LogPath().c_str());
    fnSetOutputFileName(LogPath("map.txt").c_str());
    fnSetDebugMode(true);
    auto tdi = Row("0000");
    auto expected = Row("0A4B");
    EXPECT_EQ(jtagShiftData(kScanDR | kScanCompare, 12, tdi.get(), expected.get(), nullptr), -1);
    // The received 0x5B and the expected 0x4B differ in bit 4, expected 0 and received 1, which
    // the map shows as a plus sign.
    EXPECT_EQ(ReadFile(LogPath("map.txt")), "010+10111010");

    ReplaceBoard(OneRegisterBoard(90, "0"));
    // The gate still holds the port of the former board; it is reset so that UseParallel attaches
    // the new one. The engine stays the same, so the end states and debug mode set above still
    // apply.
    platform::LptGateReset();
    UseParallel("BRENVOK");
    fnJumpState(RESET);
    jtagShiftData(0, 4, ir.get(), nullptr, nullptr);
    fnSetOutputFileName(LogPath("wrap.txt").c_str());
    auto zeros = Zeros(12);
    auto same = Zeros(12);
    // This scan passes, and its map is written because debug mode is on. 90 bits give a full line
    // of 81 characters and 9 on the next.
    EXPECT_EQ(jtagShiftData(kScanDR | kScanCompare, 90, zeros.get(), same.get(), nullptr), 0);
    EXPECT_EQ(ReadFile(LogPath("wrap.txt")), std::string(81, '0') + "\n" + std::string(9, '0'));
}

TEST_F(ScanReports, ATraceThatCannotBeWrittenFailsTheScanBeforeItsBits)
{
    SetUpEightBitRegister("FE");
    // Takes the place of the writable log that the helper named, so the board is set up and only
    // the scan below meets the failure.
    fnSetLogFileName(LogPath("no-such-dir/engine.log").c_str());
    fnSetDebugMode(true);
    const uint64_t edges = Chain().RisingEdges();
    auto tdi = Row("A5");
    auto expected = Row("FE");
    EXPECT_EQ(jtagShiftData(kScanDR | kScanCompare, 8, tdi.get(), expected.get(), nullptr), kCableFailed);
    EXPECT_EQ(Chain().RisingEdges(), edges) << "the move into Shift-DR is not made";
    EXPECT_FALSE(Engine().Log().LastProblem().empty());
}

// In debug mode the report is due after every scan; with its log writable,
// an output file that cannot be opened fails a scan that passed.
TEST_F(ScanReports, AnOutputFileThatCannotBeOpenedFailsTheScan)
{
    SetUpEightBitRegister("FE");
    fnSetDebugMode(true);
    auto tdi = Row("A5");
    auto expected = Row("FE");
    // Only the output file is out of reach; the log from the helper can still be written. The
    // report is held back all the same, so that it is not left half made.
    fnSetOutputFileName(LogPath("no-such-dir/map.txt").c_str());
    EXPECT_EQ(jtagShiftData(kScanDR | kScanCompare, 8, tdi.get(), expected.get(), nullptr), kCableFailed);
    EXPECT_EQ(ReadFile(LogPath()).find("Received  TDO"), std::string::npos) << "no report without its files";
    EXPECT_EQ(fnGetCurrentState(), IDLE) << "the end state, then Run-Test/Idle as after any failure";
    // A scan without a comparison fails in the same way, but its data is already in the caller's
    // buffer by then.
    auto capture = Zeros(1);
    EXPECT_EQ(jtagShiftData(kScanDR, 8, tdi.get(), capture.get(), nullptr), kCableFailed);
    EXPECT_EQ(Hex(capture.get()), "FE") << "the captured TDO is stored all the same";

    fnSetOutputFileName(LogPath("map.txt").c_str());
    EXPECT_EQ(jtagShiftData(kScanDR | kScanCompare, 8, tdi.get(), expected.get(), nullptr), kCableOk);
    // One map only: the two failed scans left nothing to be written later.
    EXPECT_EQ(ReadFile(LogPath("map.txt")), "11111110");
}

} // namespace
} // namespace cabletest
