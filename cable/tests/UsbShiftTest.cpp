/*
 * Runs the engine's USB shift calls against simulated cables and a simulated JTAG chain, and
 * compares the returned data, the TAP state and the calls the cable libraries counted. The bulk
 * pump tests bring the chain to Shift-DR with fnJumpState and use fnSetCurrentState to tell the
 * engine where a pump left it before the next move. The iscShiftData tests set the end states
 * first and let the scan make the moves. Library counters run on within a test, so they are mostly
 * checked as differences. The last fixture puts an I2C EEPROM behind the FTDI cable instead of a
 * JTAG chain.
 */
#include <cstring>

#include "cable/tests/CableFixture.h"

namespace cabletest {
namespace {

// The row of a scan whose bytes go on the I2C bus in this order.
std::string I2cRow(const std::vector<unsigned char>& bus)
{
    // The first byte on the bus ends up in the last two digits, because a row is shifted from its
    // end. For {0x11, 0x22} the digits of Reversed(0x22) come first, then those of Reversed(0x11).
    std::string hex;
    char t[3];
    // The test comes before the decrement, so the unsigned index stops at 0 without wrapping, and
    // an empty bus gives an empty row.
    for (size_t k = bus.size(); k-- > 0;) {
        std::snprintf(t, sizeof t, "%02X", Reversed(bus[k]));
        hex += t;
    }
    return hex;
}

// A bit stream of `bits` bits from a row's hexadecimal digits.
jtagShiftBitStream Stream(const std::string& hex, int bits)
{
    jtagShiftBitStream s;
    unsigned char* data = s.InitBuffer(bits);
    const int bytes = (bits + 7) / 8;
    // Short rows are filled with zeros on the left, so the digits stay at the low end: "123" for
    // 12 bits needs 2 bytes, becomes "0123" and is stored as 0x01, 0x23. Digits beyond two for
    // each byte would be left unread at the right.
    std::string h = hex;
    while (static_cast<int>(h.size()) < 2 * bytes)
        h = "0" + h;
    for (int i = 0; i < bytes; ++i)
        data[i] = static_cast<unsigned char>(std::stoi(h.substr(static_cast<size_t>(2 * i), 2), nullptr, 16));
    return s;
}

// The counterpart of Stream: whole bytes in buffer order. A stream of 12 bits gives four digits,
// so the four bits above the data show up in the result too.
std::string StreamHex(jtagShiftBitStream& s)
{
    std::string out;
    char t[3];
    for (int i = 0; i < (s.GetBufferBitSize() + 7) / 8; ++i) {
        std::snprintf(t, sizeof t, "%02X", s.ReadByte(i));
        out += t;
    }
    return out;
}

enum class Kind { Parallel, Ftdi, EzUsb };

// The parameter picks the cable: true is FTDI, false is EZ-USB. The two leave a finished pump in
// different TAP states, which is why the tests ask Ftdi() for the state to expect.
class UsbPumps : public CableTest, public ::testing::WithParamInterface<bool> {
protected:
    bool Ftdi() const { return GetParam(); }
    // Out of the state the pump left (Exit1-DR on FTDI, Pause-DR on EZ-USB)
    // through Update-DR to Run-Test/Idle.
    void LeaveToIdle()
    {
        // The pattern goes out lowest bit first. From Exit1-DR, 0x01 in 2 bits is TMS 1, 0:
        // Update-DR, Run-Test/Idle. From Pause-DR, 0x03 in 3 bits is 1, 1, 0: Exit2-DR, Update-DR,
        // Run-Test/Idle.
        if (Ftdi())
            fnUSBShiftState(0x01, 2);
        else
            fnUSBShiftState(0x03, 3);
        // The next fnJumpState works out its path from the engine's own record of the state, so
        // the record has to agree with where the TAP now is.
        fnSetCurrentState(IDLE);
    }
};

TEST_P(UsbPumps, BitOrderIsReversedOnTheWayInAndInModeTwoOnTheWayOut)
{
    SelectOnUsb(Ftdi(), 8, "80");
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(fnJumpState(SHIFT_DR), 0);
        const unsigned char in = 0x01;
        unsigned char out = 0;
        EXPECT_GE(fnUSBPumpData(&in, &out, 8, 1, mode), 0);
        // The register captures 80. Mode 1 hands that over as 0x80, mode 2 turns the bits round
        // and gives 0x01. What goes in is reversed in both modes, as the updated register shows
        // below.
        EXPECT_EQ(out, mode == 1 ? 0x80 : 0x01);
        EXPECT_EQ(Chain().State(), Ftdi() ? sim::TapState::Exit1DR : sim::TapState::PauseDR);
        LeaveToIdle();
        EXPECT_EQ(HexOfBits(Chain().Device(0).UpdatedValue("DATA"), 2), "80") << "0x01 goes to the cable as 0x80";
    }
    // The unreversed pump passes the bytes as they stand.
    ASSERT_EQ(fnJumpState(SHIFT_DR), 0);
    // The same input and the same captured 80 as above, so the updated value alone tells the two
    // pumps apart: 01 here, 80 there.
    const unsigned char in = 0x01;
    unsigned char out = 0;
    EXPECT_GE(fnUSBNoReversePumpData(&in, &out, 8, 1, 1), 0);
    EXPECT_EQ(out, 0x80);
    LeaveToIdle();
    EXPECT_EQ(HexOfBits(Chain().Device(0).UpdatedValue("DATA"), 2), "01");
}

TEST_P(UsbPumps, NullTdiShiftsOnesAndExitFlagZeroStays)
{
    SelectOnUsb(Ftdi(), 16, "1234");
    ASSERT_EQ(fnJumpState(SHIFT_DR), 0);
    unsigned char out[2] = {0, 0};
    // Exit flag 0 keeps the TAP in Shift-DR after the 16 bits, so a long shift can be made in
    // several calls.
    EXPECT_GE(fnUSBPumpData(nullptr, out, 16, 0, 1), 0);
    EXPECT_EQ(Chain().State(), sim::TapState::ShiftDR);
    // The low byte of 1234 leaves the register first and fills out[0].
    EXPECT_EQ(out[0], 0x34);
    EXPECT_EQ(out[1], 0x12);
    // LeaveToIdle starts from the state after an exit, so one more bit is shifted with the exit
    // flag set. A null TDI makes this 17th bit a one as well, and the register still holds FFFF.
    EXPECT_GE(fnUSBPumpData(nullptr, nullptr, 1, 1, 0), 0);
    LeaveToIdle();
    EXPECT_EQ(HexOfBits(Chain().Device(0).UpdatedValue("DATA"), 4), "FFFF");
}

INSTANTIATE_TEST_SUITE_P(Cables, UsbPumps, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Ftdi" : "EzUsb"; });

using UsbBulk = CableTest;

TEST_F(UsbBulk, EzUsbModeTwoReadsStreamsOfWholeOnesAndZeros)
{
    SelectOnUsb(false, 16, "0");
    struct Case {
        unsigned char tdi[2];
        const char* call;
    };
    // Bytes of 0x00 and 0xFF may be mixed and still go through the read call. The one byte 0x5A is
    // enough to need the call that sends data.
    const Case cases[] = {{{0x00, 0xFF}, "boolJTAGReadData8Bits"}, {{0x5A, 0xFF}, "boolJTAGShiftData8Bits"}};
    for (const Case& c : cases) {
        fnJumpState(SHIFT_DR);
        unsigned char out[2];
        EXPECT_GE(fnUSBPumpData(c.tdi, out, 16, 1, 2), 0);
        EXPECT_EQ(platform::usblink::Stats().lastCall, c.call);
        // The exit flag left the EZ-USB chain in Pause-DR. The engine is told so, and the next
        // round's fnJumpState starts from there.
        fnSetCurrentState(PAUSE_DR);
    }
}

TEST_F(UsbBulk, EveryModesResultIsChecked)
{
    SelectOnUsb(false, 16, "0");
    fnSetLogFileName(LogPath().c_str());
    fnJumpState(SHIFT_DR);
    const unsigned char in[2] = {0x12, 0x34};
    // With no output buffer the return value and the log are the signs of the failure, so a shift
    // in mode 0 must have its result checked like one that captures.
    EzUsbBus().FailShifts(1);
    EXPECT_EQ(fnUSBPumpData(in, nullptr, 16, 0, 0), -1) << "also a shift without capture";
    EXPECT_EQ(ReadFile(LogPath()), "Error communicating with qorDOWNLOAD USB cable.\n\n");

    NewEngine();
    ResetUsbLibraries();
    EXPECT_EQ(fnUSBPumpData(in, nullptr, 16, 0, 0), -1) << "no USB cable open";
}

TEST_F(UsbBulk, LongFtdiStreamsGoInBlocksAfterFlushes)
{
    struct Case {
        int bits;
        int exit;
        uint64_t calls;
        unsigned long lastBits;
        unsigned long lastEnd;
        sim::TapState state;
    };
    // A block holds 480000 bits (60000 bytes), so 480008 bits make two calls, the second with 8
    // bits. The exit flag shows in the end code of the last block: the same length ends in
    // Exit1-DR with flag 1 and stays in Shift-DR with flag 0.
    const Case cases[] = {
        {63999, 1, 1, 63999, FTC_END_EXIT, sim::TapState::Exit1DR},
        {64000, 1, 1, 64000, FTC_END_EXIT, sim::TapState::Exit1DR},
        {480008, 1, 2, 8, FTC_END_EXIT, sim::TapState::Exit1DR},
        {480008, 0, 2, 8, FTC_END_STAY, sim::TapState::ShiftDR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        NewEngine();
        ResetUsbLibraries();
        SelectOnUsb(true, 16, "0");
        fnJumpState(SHIFT_DR);
        std::vector<unsigned char> tdi(static_cast<size_t>((c.bits + 7) / 8), 0xA5);
        // A copy, so that the counts from before the shift cannot follow the library's later
        // calls.
        const platform::ftdi::LibraryStats before = platform::ftdi::Stats();
        EXPECT_EQ(fnUSBPumpData(tdi.data(), nullptr, c.bits, c.exit, 0), 0);
        const platform::ftdi::LibraryStats& after = platform::ftdi::Stats();
        EXPECT_EQ(after.scanCalls - before.scanCalls, c.calls);
        // Below 64000 bits nothing is flushed; from 64000 on there is one flush for each block.
        EXPECT_EQ(after.flushes - before.flushes, c.bits < 64000 ? 0u : c.calls);
        EXPECT_EQ(after.lastBits, c.lastBits);
        EXPECT_EQ(after.lastEndCode, c.lastEnd);
        EXPECT_EQ(after.lastCall, "JTAG_Write");
        EXPECT_EQ(Chain().State(), c.state);
    }
}

// iscShiftData on every cable: the instruction, then the IDCODE into a TDO stream.
class BitStreamScans : public CableTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(BitStreamScans, ReadTheIdcodeIntoAStream)
{
    switch (GetParam()) {
    case Kind::Parallel: UseParallel("BRENVOK"); break;
    case Kind::Ftdi: OpenFtdi(); break;
    case Kind::EzUsb: OpenEzUsb(); break;
    }
    // The scans finish in these end states, which is why the test can expect Run-Test/Idle at the
    // end without a move of its own.
    fnSetEndIR(IDLE);
    fnSetEndDR(IDLE);
    fnJumpState(RESET);
    // The device under test has neighbours on both sides. Ones in their 8 and 6 instruction bits
    // put them in BYPASS, where each adds one bit to a data scan. The instruction scan is thus 8 +
    // 8 + 6 = 22 bits long and the data scan 1 + 32 + 1 = 34.
    fnSetHIR(8, nullptr, true);
    fnSetTIR(6, nullptr, true);
    fnSetHDR(1, nullptr, true);
    fnSetTDR(1, nullptr, true);
    jtagShiftBitStream ir = Stream("01", 8);
    EXPECT_EQ(iscShiftData(0, ir, nullptr), 0);
    EXPECT_EQ(Chain().Device(1).InstructionName(), "IDCODE");
    EXPECT_EQ(Chain().Device(2).InstructionName(), "BYPASS");
    jtagShiftBitStream dr = Stream("00000000", 32);
    jtagShiftBitStream tdo = Stream("00000000", 32);
    EXPECT_EQ(iscShiftData(kScanDR, dr, &tdo), 0);
    // The neighbours' bypass bits are not in the stream. The most significant byte stands first:
    // the lowest bit of an IDCODE is 1 by the JTAG standard, and here it lies in the last byte,
    // FB.
    EXPECT_EQ(StreamHex(tdo), "2B6D1EFB");
    EXPECT_EQ(Chain().State(), sim::TapState::RunTestIdle);
    EXPECT_EQ(fnGetCurrentState(), IDLE);
}

INSTANTIATE_TEST_SUITE_P(Cables, BitStreamScans, ::testing::Values(Kind::Parallel, Kind::Ftdi, Kind::EzUsb),
                         [](const ::testing::TestParamInfo<Kind>& i) {
                             return i.param == Kind::Parallel ? "Parallel" : i.param == Kind::Ftdi ? "Ftdi" : "EzUsb";
                         });

using BitStreams = CableTest;

TEST_F(BitStreams, TdoStreamOfAnotherLengthShiftsNothing)
{
    SelectDataRegister(12);
    jtagShiftBitStream tdi = Stream("ABC", 12);
    // 12 and 13 bits both take two bytes, so the lengths must be compared in bits for this to be
    // refused.
    jtagShiftBitStream tdo = Stream("0000", 13);
    const uint64_t edges = Chain().RisingEdges();
    EXPECT_EQ(iscShiftData(kScanDR, tdi, &tdo), -4);
    EXPECT_EQ(Chain().State(), sim::TapState::ShiftDR) << "the TAP stays where the move took it";
    // The refusal comes after the move, so the clock count is the same 6 that a full scan in
    // DrScanEndingInShiftDrStaysThereOnAParallelCable spends before its data.
    EXPECT_EQ(Chain().RisingEdges() - edges, 6u) << "only the moves into Shift-DR";
}

TEST_F(BitStreams, TwelveBitsPinByPinFillTheTopByteWithOnes)
{
    ReplaceBoard(OneRegisterBoard(12, "ABC"));
    UseParallel("BRENVOK");
    fnSetEndIR(IDLE);
    fnSetEndDR(IDLE);
    fnJumpState(RESET);
    jtagShiftBitStream ir = Stream("2", 4);
    ASSERT_EQ(iscShiftData(0, ir, nullptr), 0);
    jtagShiftBitStream tdi = Stream("123", 12);
    jtagShiftBitStream tdo = Stream("0000", 12);
    EXPECT_EQ(iscShiftData(kScanDR, tdi, &tdo), 0);
    // The 12 bits captured are ABC. The four unused bits at the top of the first byte come back as
    // ones, which makes 0x0A into 0xFA.
    EXPECT_EQ(StreamHex(tdo), "FABC");
    EXPECT_EQ(HexOfBits(Chain().Device(0).UpdatedValue("DATA"), 3), "123");
}

TEST_F(BitStreams, DrScanEndingInShiftDrStaysThereOnAParallelCable)
{
    // With Shift-DR as the end state there is no exit move, so the scan must add no clock after
    // its 8 data bits: 14 edges in all.
    SelectDataRegister(8, SHIFT_DR);
    jtagShiftBitStream tdi = Stream("A5", 8);
    const uint64_t edges = Chain().RisingEdges();
    EXPECT_EQ(iscShiftData(kScanDR, tdi, nullptr), 0);
    EXPECT_EQ(Chain().State(), sim::TapState::ShiftDR);
    EXPECT_EQ(Chain().RisingEdges() - edges, 6u + 8u) << "into Shift-DR, then every bit clocked";
}

TEST_F(BitStreams, LongFtdiStreamsGoInBlocksOf60000Bytes)
{
    struct Case {
        int bits;
        uint64_t calls;
        uint64_t flushes;
        unsigned long lastBits;
    };
    // 480001 bits are one more than a block of 60000 bytes, so the second call carries a single
    // bit. The flushes start at 64000 bits, as for the bulk pump.
    const Case cases[] = {{63999, 1, 0, 63999}, {64000, 1, 1, 64000}, {480001, 2, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        NewEngine();
        ResetUsbLibraries();
        SelectOnUsb(true, c.bits, "0");
        jtagShiftBitStream tdi;
        std::memset(tdi.InitBuffer(c.bits), 0x5A, static_cast<size_t>((c.bits + 7) / 8));
        const platform::ftdi::LibraryStats before = platform::ftdi::Stats();
        EXPECT_EQ(iscShiftData(kScanDR, tdi, nullptr), 0);
        const platform::ftdi::LibraryStats& after = platform::ftdi::Stats();
        EXPECT_EQ(after.scanCalls - before.scanCalls, c.calls);
        EXPECT_EQ(after.flushes - before.flushes, c.flushes);
        EXPECT_EQ(after.lastBits, c.lastBits);
        EXPECT_EQ(Chain().State(), sim::TapState::RunTestIdle);
    }
}

TEST_F(BitStreams, EzUsbReadsStreamsOfWholeOnesAndZeros)
{
    SelectOnUsb(false, 8, "0");
    // The trailer adds a shift of its own after the data. That makes the data's call the last but
    // one, which is the entry looked up below.
    fnSetTIR(4, nullptr, true);
    struct Case {
        const char* tdi;
        const char* call;
    };
    // One zero bit among ones, as in 7F, already rules out the read call.
    const Case cases[] = {{"FFFF", "boolZEVReadData8Bits"}, {"FF7F", "boolZEVShiftData8Bits"}};
    for (const Case& c : cases) {
        jtagShiftBitStream tdi = Stream(c.tdi, 16);
        jtagShiftBitStream tdo = Stream("0000", 16);
        EXPECT_EQ(iscShiftData(0, tdi, &tdo), 0);
        const std::vector<std::string>& calls = platform::usblink::Stats().recentCalls;
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[calls.size() - 2], c.call) << "the data, before the trailer's shift";
    }
    EzUsbBus().FailShifts(1);
    jtagShiftBitStream tdi = Stream("FF", 8);
    EXPECT_EQ(iscShiftData(0, tdi, nullptr), -1) << "a failed cable call";
}

using StatusLoops = CableTest;

TEST_F(StatusLoops, ResultSaysWhetherTheStatusCameBack)
{
    // The register is one bit long and captures a 1. A loop that waits for 1 is therefore
    // satisfied by its first poll, and one that waits for 0 runs until its loops are used up.
    SelectOnUsb(false, 1, "1");
    EXPECT_EQ(fnUSBShiftStatusLoop(0, 1, 5, IDLE, 2.0f), 0);
    EXPECT_EQ(platform::usblink::Stats().statusPolls, 1u);
    // The TAP rests in Pause-DR after the loop even though IDLE was passed as the state to wait
    // in.
    EXPECT_EQ(fnGetCurrentState(), PAUSE_DR);
    EXPECT_EQ(Chain().State(), sim::TapState::PauseDR);

    const auto before = Clock().BusyWaited();
    EXPECT_EQ(fnUSBShiftStatusLoop(0, 0, 3, PAUSE_DR, 0.2f), -1) << "the loops ran out";
    // 0.2 ms is 200 us for each of the 3 loops, 600 us together.
    EXPECT_EQ(Clock().BusyWaited() - before, std::chrono::microseconds(3 * 200));
    EXPECT_EQ(Chain().State(), sim::TapState::PauseDR);
}

TEST_F(StatusLoops, DelaysThatDoNotFitAByteAreSplitNotCut)
{
    SelectOnUsb(false, 1, "1");
    struct Case {
        float ms;
        unsigned long loops;
        uint64_t polls;
        std::chrono::microseconds waited;
    };
    // A byte holds up to 255. 0.2 ms goes as 200 us, but 0.3 ms would be 300, so it is rounded up
    // to whole milliseconds and two loops wait 2 ms within one poll. 300 ms does not fit either:
    // each loop then becomes a poll of its own, 2 x 300 = 600 ms.
    const Case cases[] = {
        {0.3f, 2, 1, std::chrono::milliseconds(2)}, // 300 us go as 1 ms each
        {300.0f, 2, 2, std::chrono::milliseconds(600)},
        {600.0f, 1, 1, std::chrono::milliseconds(600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        // The cases share one engine and one clock, so both counters are read before the call.
        const uint64_t polls = platform::usblink::Stats().statusPolls;
        const auto before = Clock().BusyWaited();
        EXPECT_EQ(fnUSBShiftStatusLoop(0, 0, c.loops, IDLE, c.ms), -1);
        EXPECT_EQ(platform::usblink::Stats().statusPolls - polls, c.polls);
        EXPECT_EQ(Clock().BusyWaited() - before, c.waited);
        EXPECT_EQ(Chain().State(), sim::TapState::PauseDR);
    }
}

TEST_F(StatusLoops, TraceAndFailures)
{
    SelectOnUsb(false, 1, "1");
    fnSetLogFileName(LogPath().c_str());
    fnSetContinueOnError(1);
    fnSetRowCount(3);
    EXPECT_EQ(fnUSBShiftStatusLoop(0, 1, 4, PAUSE_DR, 1.0f), 0);
    EXPECT_EQ(ReadFile(LogPath()), "IDLE->PAUSE-DR\nPAUSE-DR->SHIFT-DR\n\n--------------Row3--------------:\nHDR  "
                                   "0\nTDR  0\nLOOP 4\nSDR 1 TDI(0) TDO(1)\n"
                                   "RUN_TEST DRPAUSE  DELAY 1.000000\nENDLOOP\n");
    // The trace used the row number set above, as Row3 in its heading, and left -1 behind.
    EXPECT_EQ(fnGetRowCount(), -1);
    // The directory does not exist, so the log cannot be opened. The result is -1 although the
    // status did come back.
    fnSetLogFileName(LogPath("no-such-dir/engine.log").c_str());
    const uint64_t polls = platform::usblink::Stats().statusPolls;
    EXPECT_EQ(fnUSBShiftStatusLoop(0, 1, 4, PAUSE_DR, 1.0f), -1) << "a trace that cannot be written";
    EXPECT_EQ(platform::usblink::Stats().statusPolls, polls + 1) << "the cable polled all the same";
    EXPECT_EQ(fnGetCurrentState(), PAUSE_DR);
    fnSetLogFileName(LogPath().c_str());
    // A failed cable call gives -78, which keeps it apart from the -1 of a status that did not
    // come or a trace that could not be written.
    EzUsbBus().FailShifts(1);
    EXPECT_EQ(fnUSBShiftStatusLoop(0, 1, 4, PAUSE_DR, 1.0f), -78);

    NewEngine();
    ResetUsbLibraries();
    OpenFtdi();
    EXPECT_EQ(fnUSBShiftStatusLoop(0, 1, 4, PAUSE_DR, 1.0f), -78) << "the FTDI cable has no poll of its own";
}

// The FTDI cable in I2C mode, wired to a serial EEPROM through the
// simulated chip.
class FtdiI2c : public CableTest {
protected:
    void SetUp() override
    {
        CableTest::SetUp();
        // 0x50 is the seven-bit address. On the bus it is shifted left by one with the direction
        // in bit 0: 0xA0 to write, 0xA1 to read.
        eeprom = std::make_shared<sim::SimI2cEeprom>(0x50);
        auto bus = std::make_shared<sim::SimI2cBus>();
        bus->Attach(eeprom);
        sim::SimFtdiChannel channel;
        channel.wiring = sim::I2cWiring(bus);
        // The wiring has to be in place before OpenFtdi, so that the channel opened is the one
        // that leads to the EEPROM.
        FtdiBus().SetChannels({channel});
        OpenFtdi();
        fnSetI2CSupport(1);
    }
    // Sends the bytes as one data scan of 8 bits each, so five bytes are a scan of 40 bits. The
    // result is that of jtagShiftData, which fails when no device answers.
    int Write(const std::vector<unsigned char>& bytes)
    {
        auto row = Row(I2cRow(bytes));
        return jtagShiftData(kScanDR, static_cast<int>(8 * bytes.size()), row.get(), nullptr, nullptr);
    }
    // Shared with the simulated bus, so a test can look into the memory after a transfer.
    std::shared_ptr<sim::SimI2cEeprom> eeprom;
};

TEST_F(FtdiI2c, WritesAndReadsTheEeprom)
{
    ASSERT_EQ(fnSetI2CStart(), 0);
    ASSERT_EQ(Write({0xA0}), 0);
    // The first byte is the address within the memory, the next four are the data, which land at
    // 0x10 to 0x13.
    ASSERT_EQ(Write({0x10, 0x11, 0x22, 0x33, 0x44}), 0);
    ASSERT_EQ(fnSetI2CStop(), 0);
    EXPECT_EQ(eeprom->Memory()[0x10], 0x11);
    EXPECT_EQ(eeprom->Memory()[0x13], 0x44);

    // A random read of 32 bits: the last byte is not acknowledged.
    ASSERT_EQ(fnSetI2CStart(), 0);
    // The address to read from is set by a write without data. The repeated start then turns to
    // reading without a stop in between.
    ASSERT_EQ(Write({0xA0}), 0);
    ASSERT_EQ(Write({0x10}), 0);
    ASSERT_EQ(fnSetI2CReStart(), 0);
    ASSERT_EQ(Write({0xA1}), 0);
    auto tdi = Zeros(4);
    auto tdo = Zeros(4);
    EXPECT_EQ(jtagShiftData(kScanDR, 32, tdi.get(), tdo.get(), nullptr), 0);
    EXPECT_EQ(Hex(tdo.get()), I2cRow({0x11, 0x22, 0x33, 0x44}));
    ASSERT_EQ(fnSetI2CStop(), 0);

    // The bulk shift reads through I2C too.
    ASSERT_EQ(fnSetI2CStart(), 0);
    ASSERT_EQ(Write({0xA0}), 0);
    // Reading from 0x12 makes the two bytes 0x33 and 0x44, the last two written above.
    ASSERT_EQ(Write({0x12}), 0);
    ASSERT_EQ(fnSetI2CReStart(), 0);
    ASSERT_EQ(Write({0xA1}), 0);
    unsigned char out[2] = {0, 0};
    EXPECT_EQ(fnUSBPumpData(nullptr, out, 16, 1, 1), 0);
    // The bulk shift gives the bytes in bus order, first byte first, with their bits reversed; the
    // row above holds them last byte first.
    EXPECT_EQ(out[0], Reversed(0x33));
    EXPECT_EQ(out[1], Reversed(0x44));
    ASSERT_EQ(fnSetI2CStop(), 0);
}

// 0xA4 is 0x52 shifted left by one, while the EEPROM sits at 0x50. The row scan and the bulk shift
// must both report the missing answer with the same -78.
TEST_F(FtdiI2c, ADeviceThatDoesNotAnswerFailsTheTransfer)
{
    fnSetLogFileName(LogPath().c_str());
    ASSERT_EQ(fnSetI2CStart(), 0);
    EXPECT_EQ(Write({0xA4}), -78) << "no device at address 0x52";
    EXPECT_EQ(ReadFile(LogPath()), "Error communicating with FTUSB cable.\n");
    const unsigned char address = 0xA4;
    EXPECT_EQ(fnUSBPumpData(&address, nullptr, 8, 1, 0), -78);
}

} // namespace
} // namespace cabletest
