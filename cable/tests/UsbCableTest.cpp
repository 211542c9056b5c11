/*
 * Runs scans through the two simulated USB cable libraries and checks both ends: which library
 * call the engine chose and what the devices on the chain received. The parameterized fixtures
 * repeat the same test for each cable kind, and the UsbScans tests cover block sizes and failures.
 * Scan buffers hold the most significant byte first, so the first bit shifted is the lowest bit of
 * the last byte. Where several cases share a test, NewEngine and ResetUsbLibraries run before
 * each, so that no state or call record carries over.
 */
#include "cable/tests/CableFixture.h"

namespace cabletest {
namespace {

enum class Kind { Ftdi, EzUsb };

// The text becomes the end of the test's name, as in
// Kinds/UsbForms.ReadOnlyFormsCarryOnlyTheTdiTheySend/Ftdi. GoogleTest accepts just letters,
// digits and underscores there, and the names must differ, so a new Kind needs its own text here.
std::string KindName(const ::testing::TestParamInfo<Kind>& info)
{
    return info.param == Kind::Ftdi ? "Ftdi" : "EzUsb";
}

class UsbIdcodes : public CableTest, public ::testing::WithParamInterface<Kind> {
protected:
    void Open()
    {
        if (GetParam() == Kind::Ftdi)
            OpenFtdi();
        else
            OpenEzUsb();
    }
};

TEST_P(UsbIdcodes, ReadAndCompareThroughTheLibrary)
{
    Open();
    EXPECT_EQ(IdcodesAfterReset(), kDefaultIdcodes);
    EXPECT_EQ(Chain().State(), sim::TapState::RunTestIdle);

    // Padding for the neighbours of device 1: 8 and 6 instruction bits, and one data bit for each
    // bypassed device. An 8-bit instruction therefore makes a scan of 8 + 8 + 6 = 22 bits, and a
    // 32-bit data scan takes 1 + 32 + 1 = 34.
    fnSetHIR(8, nullptr, true);
    fnSetTIR(6, nullptr, true);
    fnSetHDR(1, nullptr, true);
    fnSetTDR(1, nullptr, true);
    auto ir = Row("01");
    EXPECT_EQ(jtagShiftData(0, 8, ir.get(), nullptr, nullptr), 0);
    EXPECT_EQ(Chain().Device(1).InstructionName(), "IDCODE");
    EXPECT_EQ(Chain().Device(2).InstructionName(), "BYPASS");

    auto dr = Zeros(4);
    auto expected = Row("2B6D1EFB");
    auto captured = Zeros(4);
    EXPECT_EQ(jtagShiftData(kScanDR, 32, dr.get(), captured.get(), nullptr), 0);
    EXPECT_EQ(Hex(captured.get()), "2B6D1EFB");
    // With kScanCompare the fourth argument is the value to expect, no longer a buffer to fill.
    EXPECT_EQ(jtagShiftData(kScanDR | kScanCompare, 32, dr.get(), expected.get(), nullptr), 0);
    // Differs from the real IDCODE in its lowest bit alone, so a compare that skipped the end of
    // the scan would miss it. The mismatch must still leave the TAP in Run-Test/Idle.
    auto wrong = Row("2B6D1EFA");
    EXPECT_EQ(jtagShiftData(kScanDR | kScanCompare, 32, dr.get(), wrong.get(), nullptr), -1);
    EXPECT_EQ(fnGetErrorcode(), 1);
    EXPECT_EQ(Chain().State(), sim::TapState::RunTestIdle);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UsbIdcodes, ::testing::Values(Kind::Ftdi, Kind::EzUsb), KindName);

// Each form of the shift engine on both cables: the call the library got,
// the TDO that came back, what the register took and where the TAP ends.
class UsbForms : public CableTest, public ::testing::WithParamInterface<Kind> {
protected:
    void Select(int length, const std::string& capture, eStates endDR = IDLE)
    {
        SelectOnUsb(GetParam() == Kind::Ftdi, length, capture, endDR);
    }
    std::string LastCall() const
    {
        return GetParam() == Kind::Ftdi ? platform::ftdi::Stats().lastCall : platform::usblink::Stats().lastCall;
    }
};

TEST_P(UsbForms, EachFormShiftsTheScanAndEndsWhereItShould)
{
    struct Case {
        const char* name;
        const char* tdi;
        bool tdo;
        int tckDelay;
        eStates endDR;
        const char* ftdiCall;
        const char* ezCall;
    };
    // The form depends on the TDI bytes, on whether TDO is wanted, on the TCK delay and on the end
    // state. All-zero TDI is a pure read on both cables. Bytes of 0x00 and 0xFF still count as a
    // read on the EZ-USB, while the FTDI cable has to send them. One 0xA5 byte makes it a capture
    // on both. A delay of 3 changes the call on the EZ-USB only.
    const Case cases[] = {
        {"read-only", "00000000", true, 1, IDLE, "JTAG_Read", "boolJTAGReadData8Bits"},
        {"read-only of 0x00 and 0xFF bytes", "FF00FF00", true, 1, IDLE, "JTAG_WriteRead", "boolJTAGReadData8Bits"},
        {"capture", "00A50000", true, 1, IDLE, "JTAG_WriteRead", "boolJTAGShiftData8Bits"},
        {"delayed", "12345678", true, 3, IDLE, "JTAG_WriteRead", "boolJTAGShiftData8BitsWithDelay"},
        {"write-only", "CAFEF00D", false, 1, IDLE, "JTAG_Write", "boolJTAGShiftFastData8Bits"},
        {"write-only, slow", "CAFEF00D", false, 3, IDLE, "JTAG_Write", "boolJTAGShiftData8BitsWithDelay"},
        {"staying in Shift-DR", "0F0F0F0F", true, 1, SHIFT_DR, "JTAG_WriteRead", "boolZEVShiftData8Bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewEngine();
        ResetUsbLibraries();
        Select(32, "89ABCDEF", c.endDR);
        fnSetTCKDelay(c.tckDelay);
        auto tdi = Row(c.tdi);
        auto tdo = Zeros(4);
        EXPECT_EQ(jtagShiftData(kScanDR, 32, tdi.get(), c.tdo ? tdo.get() : nullptr, nullptr), 0);
        EXPECT_EQ(LastCall(), GetParam() == Kind::Ftdi ? c.ftdiCall : c.ezCall);
        if (c.tdo) {
            EXPECT_EQ(Hex(tdo.get()), "89ABCDEF");
        }
        if (c.endDR == SHIFT_DR) {
            EXPECT_EQ(Chain().State(), sim::TapState::ShiftDR);
            EXPECT_EQ(fnGetCurrentState(), SHIFT_DR);
            // Staying in Shift-DR means that Update-DR has not run, so there is no updated value
            // to compare yet. The jump leaves the shift state, and the extra bit it takes in is
            // why this case skips the register check.
            fnJumpState(IDLE); // the next clock takes one more bit in
            continue;
        }
        EXPECT_EQ(Chain().State(), sim::TapState::RunTestIdle);
        // The value latched at Update-DR proves that the TDI bytes reached the device, even for
        // the forms that are named as reads.
        EXPECT_EQ(HexOfBits(Chain().Device(0).UpdatedValue("DATA"), 8), c.tdi);
    }
}

TEST_P(UsbForms, ReadOnlyFormsCarryOnlyTheTdiTheySend)
{
    // The first and the last byte of a "uniform" scan reach the device too.
    Select(32, "12345678");
    auto tdo = Zeros(4);
    // The two middle bytes, FF and 00, would suit a read, but 5A and 33 at the ends do not, so
    // both cables must use a form that sends TDI.
    auto edges = Row("5AFF0033");
    EXPECT_EQ(jtagShiftData(kScanDR, 32, edges.get(), tdo.get(), nullptr), 0);
    EXPECT_EQ(LastCall(), GetParam() == Kind::Ftdi ? "JTAG_WriteRead" : "boolJTAGShiftData8Bits");
    EXPECT_EQ(Hex(tdo.get()), "12345678");
    EXPECT_EQ(HexOfBits(Chain().Device(0).UpdatedValue("DATA"), 8), "5AFF0033");
    // A top byte whose scan bits are zero reads (its fill bits do not count).
    auto zeros = Row("F0000000");
    EXPECT_EQ(jtagShiftData(kScanDR, 28, zeros.get(), tdo.get(), nullptr), 0);
    EXPECT_EQ(LastCall(), GetParam() == Kind::Ftdi ? "JTAG_Read" : "boolJTAGShiftData8Bits");
}

INSTANTIATE_TEST_SUITE_P(Kinds, UsbForms, ::testing::Values(Kind::Ftdi, Kind::EzUsb), KindName);

using UsbScans = CableTest;

TEST_F(UsbScans, LongFtdiScansGoInBlocksOf60000Bytes)
{
    struct Case {
        int bits;
        uint64_t calls;
        unsigned long lastBits;
    };
    // 524280 bits are 65535 bytes and still go in one call. One bit more starts the split: the
    // first block takes 60000 x 8 = 480000 bits and the second the remaining 44281.
    const Case cases[] = {{524280, 1, 524280}, {524281, 2, 44281}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        NewEngine();
        ResetUsbLibraries();
        const int n = c.bits;
        SelectOnUsb(true, n, "1");
        auto tdi = Zeros((n + 7) / 8);
        // Byte 0 holds the end of the scan. For 524280 bits the shift is 0 and the mask 0x80; for
        // 524281 bits just one bit of the byte is used, the shift is 7 and the mask 0x01.
        tdi->WriteData(0, static_cast<unsigned char>(0x80 >> ((8 - n % 8) % 8))); // the last bit shifted
        auto tdo = Zeros((n + 7) / 8);
        const uint64_t calls = platform::ftdi::Stats().scanCalls;
        fnSetDebugMode(true); // the capture form
        EXPECT_EQ(jtagShiftData(kScanDR, n, tdi.get(), tdo.get(), nullptr), 0);
        EXPECT_EQ(platform::ftdi::Stats().scanCalls - calls, c.calls);
        EXPECT_EQ(platform::ftdi::Stats().lastBits, c.lastBits);
        // The captured "1" is the first bit out, so it must land in the lowest bit of the last
        // byte, also when the scan was split.
        EXPECT_EQ(tdo->ReadData(static_cast<int>(tdo->GetTotalSize()) - 1), 0x01);
        const sim::Bits v = Chain().Device(0).UpdatedValue("DATA");
        ASSERT_EQ(v.size(), static_cast<size_t>(n));
        EXPECT_EQ(v[static_cast<size_t>(n - 1)], 1);
        EXPECT_EQ(v[0], 0);
    }
}

TEST_F(UsbScans, LongReadOnlyScansGoInBlocksOf8000Bytes)
{
    struct Case {
        Kind kind;
        int bits;
        uint64_t calls;
    };
    // 8000 bytes are 64000 bits, so one bit more needs a second call, which on the FTDI cable
    // carries that single bit. The all-zero TDI is what selects the read form.
    const Case cases[] = {
        {Kind::EzUsb, 64000, 1}, {Kind::EzUsb, 64001, 2}, {Kind::Ftdi, 64000, 1}, {Kind::Ftdi, 64001, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        NewEngine();
        ResetUsbLibraries();
        SelectOnUsb(c.kind == Kind::Ftdi, c.bits, "3");
        auto tdi = Zeros((c.bits + 7) / 8);
        auto tdo = Zeros((c.bits + 7) / 8);
        const uint64_t before =
            c.kind == Kind::Ftdi ? platform::ftdi::Stats().scanCalls : platform::usblink::Stats().shiftCalls;
        EXPECT_EQ(jtagShiftData(kScanDR, c.bits, tdi.get(), tdo.get(), nullptr), 0);
        const uint64_t after =
            c.kind == Kind::Ftdi ? platform::ftdi::Stats().scanCalls : platform::usblink::Stats().shiftCalls;
        EXPECT_EQ(after - before, c.calls);
        if (c.kind == Kind::EzUsb)
            EXPECT_EQ(platform::usblink::Stats().lastCall, "boolJTAGReadData8Bits");
        else
            EXPECT_EQ(platform::ftdi::Stats().lastBits, c.calls == 2 ? 1u : 64000u);
        EXPECT_EQ(tdo->ReadData(static_cast<int>(tdo->GetTotalSize()) - 1), 0x03);
        EXPECT_EQ(Chain().State(), sim::TapState::RunTestIdle);
    }
}

TEST_F(UsbScans, FailingOrShortFtdiTransfersGive78AndALogLine)
{
    struct Case {
        const char* name;
        bool shortAnswer;
        const char* text;
    };
    const Case cases[] = {{"write fails", false, "General device IO error."},
                          {"answer short", true, "The device did not answer in full in time."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewEngine();
        ResetUsbLibraries();
        OpenFtdi();
        fnSetEndDR(IDLE);
        fnJumpState(RESET);
        std::filesystem::remove(LogPath());
        fnSetLogFileName(LogPath().c_str());
        auto tdi = Row("12345678");
        // Filled with ones, so that a buffer left alone can be told from one overwritten with
        // zeros.
        auto tdo = Row("FFFFFFFF");
        // The fault is set up after the opening and the reset jump, which use the same bus, so
        // that it strikes the scan.
        if (c.shortAnswer)
            FtdiBus().DropAnswerBytes(1);
        else
            FtdiBus().FailWrites(1);
        EXPECT_EQ(jtagShiftData(kScanDR, 32, tdi.get(), tdo.get(), nullptr), -78);
        EXPECT_EQ(ReadFile(LogPath()), std::string("Error communicating with FTUSB cable.\n") + c.text + "\n\n");
        EXPECT_EQ(Hex(tdo.get()), "FFFFFFFF") << "no silent zeros stand in for TDO: the buffer keeps what it had";
    }
}

TEST_F(UsbScans, FailingEzUsbCallGives78AndALogLine)
{
    OpenEzUsb();
    fnSetEndDR(IDLE);
    fnJumpState(RESET);
    fnSetLogFileName(LogPath().c_str());
    auto tdi = Row("12345678");
    EzUsbBus().FailShifts(1);
    EXPECT_EQ(jtagShiftData(kScanDR, 32, tdi.get(), nullptr, nullptr), -78);
    EXPECT_EQ(ReadFile(LogPath()), "Error communicating with qorDOWNLOAD USB cable.\n\n");
}

} // namespace
} // namespace cabletest
