#include "cable/tests/CableFixture.h"

namespace cabletest {
namespace {

enum class Kind { Ftdi, EzUsb };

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
    fnSetEndIR(IDLE);
    fnSetEndDR(IDLE);
    ASSERT_EQ(fnJumpState(RESET), 0);

    auto tdi = Zeros(12);
    auto tdo = Zeros(12);
    EXPECT_EQ(jtagShiftData(kScanDR, 96, tdi.get(), tdo.get(), nullptr), 0);
    EXPECT_EQ(Hex(tdo.get()), "1A5C0EFB2B6D1EFB3C7E2EFB");
    EXPECT_EQ(Chain().State(), sim::TapState::RunTestIdle);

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
    EXPECT_EQ(jtagShiftData(kScanDR | kScanCompare, 32, dr.get(), expected.get(), nullptr), 0);
    auto wrong = Row("2B6D1EFA");
    EXPECT_EQ(jtagShiftData(kScanDR | kScanCompare, 32, dr.get(), wrong.get(), nullptr), -1);
    EXPECT_EQ(fnGetErrorcode(), 1);
    EXPECT_EQ(Chain().State(), sim::TapState::RunTestIdle);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UsbIdcodes, ::testing::Values(Kind::Ftdi, Kind::EzUsb),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return info.param == Kind::Ftdi ? std::string("Ftdi") : std::string("EzUsb");
                         });

using UsbScans = CableTest;

TEST_F(UsbScans, LongFtdiScansGoInBlocks)
{
    const int n = 524281;
    ReplaceBoard(OneRegisterBoard(n, "1"));
    OpenFtdi();
    fnSetEndIR(IDLE);
    fnSetEndDR(IDLE);
    fnJumpState(RESET);
    auto ir = Row("2");
    jtagShiftData(0, 4, ir.get(), nullptr, nullptr);
    auto tdi = Zeros((n + 7) / 8);
    tdi->WriteData(0, static_cast<unsigned char>(0x01)); // the last bit shifted
    auto tdo = Zeros((n + 7) / 8);
    const uint64_t calls = platform::ftdi::SimStats().scanCalls;
    fnSetDebugMode(true); // capture form
    EXPECT_EQ(jtagShiftData(kScanDR, n, tdi.get(), tdo.get(), nullptr), 0);
    EXPECT_EQ(platform::ftdi::SimStats().scanCalls - calls, 2u);
    EXPECT_EQ(platform::ftdi::SimStats().lastBits, 44281u);
    EXPECT_EQ(tdo->ReadData(static_cast<int>(tdo->GetTotalSize()) - 1), 0x01);
    const sim::Bits v = Chain().Device(0).UpdatedValue("DATA");
    ASSERT_EQ(v.size(), static_cast<size_t>(n));
    EXPECT_EQ(v[static_cast<size_t>(n - 1)], 1);
    EXPECT_EQ(v[0], 0);
}

TEST_F(UsbScans, ReadOnlyFormNeedsUniformTdi)
{
    ReplaceBoard(OneRegisterBoard(32, "12345678"));
    OpenFtdi();
    fnSetEndIR(IDLE);
    fnSetEndDR(IDLE);
    fnJumpState(RESET);
    auto ir = Row("2");
    jtagShiftData(0, 4, ir.get(), nullptr, nullptr);
    auto tdo = Zeros(4);
    // Only the inner bytes count: the first and last shifted may hold anything.
    auto uniform = Row("5AFF0033");
    EXPECT_EQ(jtagShiftData(kScanDR, 32, uniform.get(), tdo.get(), nullptr), 0);
    EXPECT_EQ(platform::ftdi::SimStats().lastCall, "JTAG_Read");
    EXPECT_EQ(Hex(tdo.get()), "12345678");
    auto mixed = Row("00A50000");
    EXPECT_EQ(jtagShiftData(kScanDR, 32, mixed.get(), tdo.get(), nullptr), 0);
    EXPECT_EQ(platform::ftdi::SimStats().lastCall, "JTAG_WriteRead");
    EXPECT_EQ(HexOfBits(Chain().Device(0).UpdatedValue("DATA"), 8), "00A50000");
    // Without a TDO buffer nothing comes back.
    EXPECT_EQ(jtagShiftData(kScanDR, 32, mixed.get(), nullptr, nullptr), 0);
    EXPECT_EQ(platform::ftdi::SimStats().lastCall, "JTAG_Write");
}

TEST_F(UsbScans, LongReadOnlyEzUsbScansGoInBlocksOf8000Bytes)
{
    const int n = 64001;
    ReplaceBoard(OneRegisterBoard(n, "3"));
    OpenEzUsb();
    fnSetEndIR(IDLE);
    fnSetEndDR(IDLE);
    fnJumpState(RESET);
    auto ir = Row("2");
    jtagShiftData(0, 4, ir.get(), nullptr, nullptr);
    auto tdi = Zeros((n + 7) / 8);
    auto tdo = Zeros((n + 7) / 8);
    const uint64_t calls = platform::usblink::SimStats().shiftCalls;
    EXPECT_EQ(jtagShiftData(kScanDR, n, tdi.get(), tdo.get(), nullptr), 0);
    EXPECT_EQ(platform::usblink::SimStats().shiftCalls - calls, 2u);
    EXPECT_EQ(platform::usblink::SimStats().lastCall, "boolJTAGReadData8Bits");
    EXPECT_EQ(tdo->ReadData(static_cast<int>(tdo->GetTotalSize()) - 1), 0x03);
    EXPECT_EQ(Chain().State(), sim::TapState::RunTestIdle);
}

TEST_F(UsbScans, FailingCableCallGives78AndALogLine)
{
    OpenFtdi();
    fnSetEndDR(IDLE);
    fnJumpState(RESET);
    fnSetLogFileName(LogPath().c_str());
    auto tdi = Zeros(4);
    auto tdo = Zeros(4);
    fnJumpState(PAUSE_DR);
    platform::ftdi::SimFailNextCalls(1);
    EXPECT_EQ(fnUSBShiftData(kScanDR, 32, tdi.get(), tdo.get(), nullptr), -78);
    EXPECT_EQ(ReadFile(LogPath()), "Error communicating with FTUSB cable.\nGeneral device IO error.\n\n");
}

} // namespace
} // namespace cabletest
