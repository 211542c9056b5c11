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

TEST_F(UsbScans, FirmwareDownloadTakesOnlyIntelHex)
{
    const std::string dir = TARKON_TESTDATA_DIR "/hex";
    if (!std::filesystem::exists(dir))
        GTEST_SKIP() << "no third-party test data at " << dir;
    USBHANDLE cable = nullptr;
    ASSERT_NE(boolOpenDriver(&cable, "EzUSB-0"), 0);
    USBHANDLE* h = &cable;
    struct Case {
        const char* file;
        int result;
    };
    const Case cases[] = {{"in.hex", 0},
                          {"in_blank_lines.hex", 0},
                          {"empty_main.hex", 0},
                          {"in_16bits_word_padding.hex", 0},
                          {"in.s19", -1},
                          {"bad_crc.s19", -1},
                          {"no-such-file.hex", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(DownloadHEXFirmware(h, (dir + "/" + c.file).c_str()), c.result) << c.file;

    // A record whose checksum is off, and a file cut before its end record.
    const std::string bad = LogPath("bad.hex");
    std::ofstream(bad) << ":0300300002337A1E\r\n:00000001FE\r\n";
    EXPECT_EQ(DownloadHEXFirmware(h, bad.c_str()), -1);
    const std::string cut = LogPath("cut.hex");
    std::ofstream(cut) << ":0300300002337A1E\r\n";
    EXPECT_EQ(DownloadHEXFirmware(h, cut.c_str()), -1);
    const std::string good = LogPath("good.hex");
    std::ofstream(good) << ":0300300002337A1E\n:00000001FF\n";
    EXPECT_EQ(DownloadHEXFirmware(h, good.c_str()), 0);
    USBHANDLE none = nullptr;
    EXPECT_EQ(DownloadHEXFirmware(&none, good.c_str()), -1) << "no cable open";
    boolCloseDriver(h);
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

namespace cabletest {
namespace {

using UsbLibraries = CableTest;

TEST_F(UsbLibraries, UsbLinkFindsOpensAndLosesItsCables)
{
    platform::usblink::SimSetCableCount(2);
    EXPECT_EQ(boolGetUSBDevicesNum(&kUsbLinkInterfaceGuid), 2);
    USB_GUID other = kUsbLinkInterfaceGuid;
    other.data1 ^= 1;
    EXPECT_EQ(boolGetUSBDevicesNum(&other), 0) << "another interface lists no cable";
    char path[512] = {0};
    EXPECT_NE(boolGetDevicePath(&kUsbLinkInterfaceGuid, path, sizeof path, 1), 0);
    EXPECT_NE(std::string(path).find("36fc9e60-c465-11cf-8056-444553540000"), std::string::npos) << path;
    EXPECT_EQ(boolGetDevicePath(&kUsbLinkInterfaceGuid, path, sizeof path, 2), 0);

    struct Case {
        const char* instance;
        bool opens;
    };
    const Case cases[] = {{"EzUSB-0", true}, {"EzUSB-1", true}, {"EzUSB-2", false}, {"FTUSB-0", false}, {"EzUSB-", false}};
    for (const Case& c : cases) {
        USBHANDLE h = nullptr;
        EXPECT_EQ(boolOpenDriver(&h, c.instance) != 0, c.opens) << c.instance;
        EXPECT_EQ(h != nullptr, c.opens) << c.instance;
        if (h) {
            EXPECT_EQ(SetInterface(&h), 0);
            EXPECT_EQ(fnUSBGetSpeed(&h), 1);
            EXPECT_NE(boolCloseDriver(&h), 0);
            EXPECT_EQ(h, nullptr);
            EXPECT_EQ(SetInterface(&h), -1) << "a closed cable";
        }
    }

    USBHANDLE h = nullptr;
    ASSERT_NE(boolOpenDriver(&h, "EzUSB-0"), 0);
    EXPECT_EQ(nUSBGetVCCBit(&h, 0), 1);
    board->SetPowered(false);
    EXPECT_EQ(nUSBGetVCCBit(&h, 0), 0) << "target power off";
    board->SetPlugged(false);
    EXPECT_EQ(fnUsbLink(&h), -1);
    EXPECT_EQ(nUSBBufferAccess(&h, 0), 0) << "a cable that went away takes nothing";
    USBHANDLE again = nullptr;
    EXPECT_EQ(boolOpenDriver(&again, "EzUSB-0"), 0);
}

TEST_F(UsbLibraries, FtcJtagListsBusyDevicesAndNamesItsStatuses)
{
    platform::ftdi::SimDeviceInfo a;
    platform::ftdi::SimDeviceInfo b;
    b.serial = "SIM0002";
    b.channel = "B";
    b.busy = true;
    platform::ftdi::SimSetDevices({a, b});
    unsigned long count = 0;
    ASSERT_EQ(JTAG_GetNumDevices(&count), FTC_SUCCESS);
    EXPECT_EQ(count, 2u);
    char name[256] = {0};
    char channel[5] = {0};
    char serial[16] = {0};
    unsigned long location = 0;
    unsigned long type = 0;
    ASSERT_EQ(JTAG_GetDeviceInfo(1, name, sizeof name, &location, channel, sizeof channel, &type, serial),
              FTC_SUCCESS);
    EXPECT_STREQ(channel, "B");
    EXPECT_STREQ(serial, "SIM0002");
    EXPECT_EQ(JTAG_GetDeviceInfo(2, name, sizeof name, &location, channel, sizeof channel, &type, serial),
              FTC_DEVICE_NOT_FOUND);

    int busy = 0;
    EXPECT_EQ(JTAG_IsDeviceBusy(0, &busy), FTC_SUCCESS);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(JTAG_IsDeviceBusy(1, &busy), FTC_DEVICE_IN_USE);
    EXPECT_EQ(busy, 1);
    FTC_HANDLE h = 0;
    EXPECT_EQ(JTAG_OpenEx(&h, 1), FTC_DEVICE_IN_USE);
    ASSERT_EQ(JTAG_OpenEx(&h, 0), FTC_SUCCESS);
    EXPECT_NE(h, 0u);
    EXPECT_EQ(JTAG_InitDevice(h, 0), FTC_SUCCESS);
    unsigned long hz = 0;
    EXPECT_EQ(JTAG_SetClock(h, 5, &hz), FTC_SUCCESS);
    EXPECT_EQ(hz, 1000000u);
    EXPECT_EQ(JTAG_Close(h), FTC_SUCCESS);
    EXPECT_EQ(JTAG_Close(h), FTC_INVALID_HANDLE);

    char text[1024] = {0};
    EXPECT_EQ(JTAG_GetErrorCodeString("EN", FTC_DEVICE_IN_USE, text, sizeof text), FTC_SUCCESS);
    EXPECT_STREQ(text, "Device is already in use by another application.");
    EXPECT_EQ(JTAG_GetErrorCodeString("DE", FTC_IO_ERROR, text, sizeof text), FTC_INVALID_LANGUAGE_CODE);
    EXPECT_EQ(JTAG_GetErrorCodeString("EN", 9999, text, sizeof text), FTC_INVALID_STATUS_CODE);

    board->SetPlugged(false);
    EXPECT_EQ(JTAG_OpenEx(&h, 0), FTC_DEVICE_NOT_OPENED) << "no cable on the bus";
}

} // namespace
} // namespace cabletest
