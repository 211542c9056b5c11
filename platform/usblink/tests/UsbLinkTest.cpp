#include "platform/usblink/UsbLink.h"
#include "platform/usblink/UsbLinkFlash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using platform::usblink::Controller;
using platform::usblink::FirmwareBlock;

const std::string kHexDir = TARKON_TESTDATA_DIR "/hex";

// The vendor requests a loader sends, recorded; the `failAt`-th fails.
struct Transfer {
    uint8_t request;
    uint16_t value;
    std::vector<uint8_t> data;
};

class RecordingPipe final : public platform::usblink::ControlPipe {
public:
    explicit RecordingPipe(int failAt = -1) : m_failAt(failAt) {}
    int VendorOut(uint8_t request, uint16_t value, uint16_t, const uint8_t* data, size_t size) override
    {
        if (static_cast<int>(transfers.size()) == m_failAt)
            return platform::usblink::kIoFailed;
        transfers.push_back({request, value, std::vector<uint8_t>(data, data + size)});
        return platform::usblink::kIoOk;
    }
    std::vector<Transfer> transfers;

private:
    int m_failAt;
};

TEST(Firmware, SharedHexFilesLoadIntoThe8051HeldInReset)
{
    if (!std::filesystem::exists(kHexDir))
        GTEST_SKIP() << "no third-party test data at " << kHexDir;
    struct Case {
        const char* file;
        Controller controller;
        bool loads;
        size_t bytes; // at 0x0100, in one request
    };
    const Case cases[] = {
        {"in.hex", Controller::FX2, true, 64},
        {"in.hex", Controller::AN21xx, true, 64},
        {"in_blank_lines.hex", Controller::FX2, true, 64},
        {"empty_main.hex", Controller::FX2, false, 0},             // linear addresses far past 64 KiB
        {"in_16bits_word_padding.hex", Controller::FX2, false, 0}, // likewise
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<platform::IntelHexRecord> records;
        std::string error;
        ASSERT_TRUE(platform::ReadIntelHex(kHexDir + "/" + c.file, records, error)) << error;
        std::vector<FirmwareBlock> image;
        const bool built = platform::usblink::BuildFirmwareImage(records, c.controller, image, error);
        EXPECT_EQ(built, c.loads) << error;
        if (!built) {
            EXPECT_NE(error.find("outside the program memory"), std::string::npos) << error;
            continue;
        }
        RecordingPipe pipe;
        ASSERT_EQ(platform::usblink::LoadFirmware(pipe, c.controller, image, error), platform::usblink::kIoOk);
        const uint16_t cpucs = c.controller == Controller::FX2 ? 0xE600 : 0x7F92;
        ASSERT_EQ(pipe.transfers.size(), 3u);
        EXPECT_EQ(pipe.transfers[0].request, 0xA0);
        EXPECT_EQ(pipe.transfers[0].value, cpucs);
        EXPECT_EQ(pipe.transfers[0].data, std::vector<uint8_t>{0x01}) << "the 8051 held in reset";
        EXPECT_EQ(pipe.transfers[1].value, 0x0100);
        ASSERT_EQ(pipe.transfers[1].data.size(), c.bytes);
        EXPECT_EQ(pipe.transfers[1].data[0], records[0].data[0]);
        EXPECT_EQ(pipe.transfers[1].data.back(), records[c.bytes / 32 - 1].data.back());
        EXPECT_EQ(pipe.transfers[2].value, cpucs);
        EXPECT_EQ(pipe.transfers[2].data, std::vector<uint8_t>{0x00}) << "and let go";
    }
}

TEST(Firmware, ImagesAreCutIntoRequestsAndRefusedAtTheResetRegister)
{
    // 2048 adjacent bytes at 0x0000 go in requests of at most 1024.
    std::vector<platform::IntelHexRecord> records;
    for (int i = 0; i < 128; ++i)
        records.push_back({0, static_cast<uint16_t>(16 * i), std::vector<uint8_t>(16, static_cast<uint8_t>(i))});
    std::vector<FirmwareBlock> image;
    std::string error;
    ASSERT_TRUE(platform::usblink::BuildFirmwareImage(records, Controller::FX2, image, error));
    ASSERT_EQ(image.size(), 2u);
    EXPECT_EQ(image[1].address, 0x0400);
    EXPECT_EQ(image[1].data.size(), 1024u);

    RecordingPipe failing(2);
    EXPECT_EQ(platform::usblink::LoadFirmware(failing, Controller::FX2, image, error), platform::usblink::kIoFailed);
    EXPECT_NE(error.find("refused the firmware at address 0400h"), std::string::npos) << error;

    const std::vector<platform::IntelHexRecord> onReset = {{0, 0x7F90, {1, 2, 3, 4}}};
    EXPECT_FALSE(platform::usblink::BuildFirmwareImage(onReset, Controller::AN21xx, image, error));
    const std::vector<platform::IntelHexRecord> scratch = {{0, 0xE000, {1, 2}}};
    EXPECT_TRUE(platform::usblink::BuildFirmwareImage(scratch, Controller::FX2, image, error)) << error;
}

// A cable at shift level that records what it was asked.
class FakeCable final : public platform::usblink::EzUsbCableIo {
public:
    int Speed() override { return 1; }
    std::string Firmware() override { return "USBFX2"; }
    int LoadFirmware(const std::vector<FirmwareBlock>& image, std::string&) override
    {
        loaded.push_back(image);
        return platform::usblink::kIoOk;
    }
    int Start(std::string&) override { return platform::usblink::kIoOk; }
    int Pins(uint8_t) override { return platform::usblink::kIoOk; }
    int MoveTms(uint8_t pattern, int count) override
    {
        calls.push_back("tms " + std::to_string(pattern) + "/" + std::to_string(count));
        return platform::usblink::kIoOk;
    }
    int Shift(const uint8_t* tdi, uint8_t* tdo, int bits, bool exit) override
    {
        ++shifts;
        calls.push_back("shift " + std::to_string(bits) + (exit ? " exit " : " ") +
                        std::to_string(tdi && bits > 0 ? tdi[0] : -1));
        if (tdo)
            for (int k = 0; k < (bits + 7) / 8; ++k)
                tdo[k] = shifts >= statusAfter ? 0xFF : 0x00;
        return failShift ? platform::usblink::kIoFailed : platform::usblink::kIoOk;
    }
    int Clocks(int n) override
    {
        calls.push_back("clocks " + std::to_string(n));
        return platform::usblink::kIoOk;
    }
    int Wait(uint32_t us) override
    {
        calls.push_back("wait " + std::to_string(us));
        return platform::usblink::kIoOk;
    }
    int SetTckDelay(uint8_t) override { return platform::usblink::kIoOk; }
    int Flush() override { return platform::usblink::kIoOk; }
    int Tdo() override { return 0; }
    int Done() override { return 0; }
    int Init() override { return 1; }
    int Vcc() override { return 1; }

    std::vector<std::vector<FirmwareBlock>> loaded;
    std::vector<std::string> calls;
    int shifts = 0;
    int statusAfter = 1000; // the poll that first reads the status bit set
    bool failShift = false;
};

class FakeBackend final : public platform::usblink::EzUsbBackend {
public:
    int List(std::vector<platform::usblink::CableEntry>& cables, std::string&) override
    {
        cables.assign(1, platform::usblink::CableEntry{"fake#{guid}", 0x04B4, 0x8613, Controller::FX2, "0"});
        return platform::usblink::kIoOk;
    }
    std::unique_ptr<platform::usblink::EzUsbCableIo> Open(const platform::usblink::CableEntry&, int& result,
                                                          std::string&) override
    {
        result = platform::usblink::kIoOk;
        auto c = std::make_unique<FakeCable>();
        cable = c.get();
        return c;
    }
    FakeCable* cable = nullptr;
};

class UsbLinkLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        backend = std::make_shared<FakeBackend>();
        platform::usblink::SetBackend(backend);
        ASSERT_NE(boolOpenDriver(&h, "EzUSB-0"), 0);
        dir = (std::filesystem::temp_directory_path() / ("usblink_" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        platform::usblink::CloseAll();
        platform::usblink::SetBackend(nullptr);
        std::filesystem::remove_all(dir);
    }
    std::shared_ptr<FakeBackend> backend;
    USBHANDLE h = nullptr;
    std::string dir;
};

TEST_F(UsbLinkLayer, FirmwareDownloadTakesOnlyIntelHexThatFits)
{
    struct Case {
        const char* text;
        int result;
        const char* problem;
    };
    const Case cases[] = {
        {":0300300002337A1E\n:00000001FF\n", 0, ""},
        {":0300300002337A1F\n:00000001FF\n", -1, "fails its checksum"},
        {":0300300002337A1E\n", -1, "no end-of-file record"},
        {":020000040001F9\n:0300300002337A1E\n:00000001FF\n", -1, "outside the program memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = dir + "/fw.hex";
        std::ofstream(path, std::ios::binary) << c.text;
        platform::usblink::TakeProblem();
        EXPECT_EQ(DownloadHEXFirmware(&h, path.c_str()), c.result);
        EXPECT_NE(platform::usblink::TakeProblem().find(c.problem), std::string::npos);
    }
    ASSERT_EQ(backend->cable->loaded.size(), 1u);
    EXPECT_EQ(backend->cable->loaded[0][0].address, 0x0030);
    EXPECT_EQ(DownloadHEXFirmware(&h, dir.c_str()), 0) << "a directory: the cable keeps its own firmware";
    EXPECT_EQ(backend->cable->loaded.size(), 1u);
    USBHANDLE none = nullptr;
    EXPECT_EQ(DownloadHEXFirmware(&none, (dir + "/fw.hex").c_str()), -1) << "no cable open";
}

TEST_F(UsbLinkLayer, StatusLoopSaysWhetherTheStatusCameBack)
{
    backend->cable->statusAfter = 3;
    EXPECT_EQ(boolJTAGReadStatusWithLoop(&h, 0, 1, 5, 0, 0, 0, 10), kStatusLoopMatched);
    EXPECT_EQ(backend->cable->shifts, 3) << "the third poll saw it";
    backend->cable->shifts = 0;
    backend->cable->statusAfter = 100;
    EXPECT_EQ(boolJTAGReadStatusWithLoop(&h, 0, 1, 4, 1, 0, 1, 1), kStatusLoopExpired);
    EXPECT_EQ(backend->cable->shifts, 4);
    backend->cable->failShift = true;
    EXPECT_EQ(boolJTAGReadStatusWithLoop(&h, 0, 1, 4, 1, 0, 1, 1), kStatusLoopFailed);
}

TEST_F(UsbLinkLayer, AFailedVerificationKeepsItsFirstByteUntilTaken)
{
    // The cable reads zeros; the mask leaves bits beyond the count out.
    const unsigned char tdi[2] = {0xA5, 0x0F}, zero[2] = {0, 0}, all[2] = {0xFF, 0xFF};
    const unsigned char beyond[2] = {0x00, 0x10}, inside[2] = {0x00, 0x08};
    EXPECT_EQ(boolJTAGVerifyData8Bits(&h, tdi, zero, all, nullptr, 16, 1), 1);
    EXPECT_EQ(boolQORVerifyData8Bits(&h, tdi, beyond, all, nullptr, 12, 2), 1);
    EXPECT_EQ(nUSBGetError(&h), 0);
    EXPECT_EQ(boolQORVerifyData8Bits(&h, tdi, inside, all, nullptr, 12, 3), 1);
    EXPECT_EQ(boolJTAGVerifyData8Bits(&h, tdi, all, all, nullptr, 16, 4), 1);
    unsigned char expected = 0, actual = 0xEE;
    uint32_t address = 0;
    ASSERT_EQ(nUSBGetError(&h, &expected, &actual, &address), 1);
    EXPECT_EQ(expected, 0x08);
    EXPECT_EQ(actual, 0x00);
    EXPECT_EQ(address, 3u) << "the first failure stays";
    EXPECT_EQ(nUSBGetError(&h), 0) << "taking it clears it";
    EXPECT_EQ(boolJTAGVerifyData8Bits(&h, tdi, all, zero, nullptr, 16, 5), 1);
    EXPECT_EQ(nUSBGetError(&h), 0) << "nothing under the mask";
    // The JTAG form leaves the shift state, the QOR form stays in it.
    EXPECT_EQ(backend->cable->calls.front(), "shift 16 exit 165");
    EXPECT_EQ(backend->cable->calls[1], "tms 0/1");
    EXPECT_EQ(backend->cable->calls[2], "shift 12 165");
    backend->cable->failShift = true;
    EXPECT_EQ(boolJTAGVerifyData8Bits(&h, tdi, zero, all, nullptr, 16, 6), 0);
    USBHANDLE none = nullptr;
    EXPECT_EQ(nUSBGetError(&none), 0);
}

TEST_F(UsbLinkLayer, TheDataPollReadsUntilTheStatusMatches)
{
    backend->cable->statusAfter = 3; // zeros twice, then ones
    EXPECT_EQ(boolJTAGReadDataWithLoop(&h, 0xFF, 0x80, 0x80, 5, 0, 2), 1);
    EXPECT_EQ(backend->cable->shifts, 3);
    EXPECT_EQ(std::count(backend->cable->calls.begin(), backend->cable->calls.end(), "wait 2000"), 2);
    backend->cable->shifts = 0;
    backend->cable->statusAfter = 100;
    EXPECT_EQ(boolJTAGReadDataWithLoop(&h, 0xFF, 0x80, 0x80, 4, 0, 0), 0);
    EXPECT_EQ(backend->cable->shifts, 4);
    backend->cable->shifts = 0;
    EXPECT_EQ(boolJTAGReadDataWithLoop(&h, 0xFF, 0x80, 0x80, 0, 0, 0), 0);
    EXPECT_EQ(backend->cable->shifts, 1) << "a limit of 0 still reads once";
    backend->cable->failShift = true;
    EXPECT_EQ(boolJTAGReadDataWithLoop(&h, 0xFF, 0x80, 0x80, 4, 0, 0), -1);
}

TEST_F(UsbLinkLayer, ACopiedQueueReplaysTheSameCableOperations)
{
    ASSERT_EQ(boolUSBIOCtrlInit(0x10000), 1);
    const unsigned char tdi[3] = {0x3C, 0x00, 0x81};
    unsigned char tdo[3] = {};
    ASSERT_EQ(boolUSBShiftState(&h, 0x05, 4), 1);
    ASSERT_EQ(boolJTAGShiftData8Bits(&h, tdi, tdo, 24), 1);
    ASSERT_EQ(boolUSBClock(&h, 8), 1);
    ASSERT_EQ(boolUSBMilliDelay(&h, 3), 1);
    const std::vector<std::string> done = backend->cable->calls;
    std::vector<unsigned char> copy(nReadUSBBufferSize());
    ASSERT_FALSE(copy.empty());
    ASSERT_NE(nReadUSBBuffer(copy.data()), 0);
    backend->cable->calls.clear();
    ASSERT_NE(nUSBVariableBufferAccess(copy.data(), static_cast<uint32_t>(copy.size())), 0);
    EXPECT_EQ(backend->cable->calls, done);
    EXPECT_EQ(nReadUSBBufferSize(), copy.size()) << "a replay queues nothing more";
    // A cut record is not sent as a command.
    backend->cable->calls.clear();
    EXPECT_EQ(nUSBVariableBufferAccess(copy.data(), static_cast<uint32_t>(copy.size() - 1)), 0);
    EXPECT_EQ(backend->cable->calls.size(), done.size() - 1);
    EXPECT_EQ(nReadUSBBuffer(nullptr), 0);
    EXPECT_EQ(nUSBVariableBufferAccess(nullptr, 4), 0);
}

TEST(UsbLinkSystem, NoCableOnTheBusIsNoCrash)
{
    platform::usblink::SetBackend(nullptr);
    const int count = boolGetUSBDevicesNum(&kUsbLinkInterfaceGuid);
    if (count > 0)
        GTEST_SKIP() << "an EZ-USB controller is attached";
    EXPECT_EQ(count, 0);
    char path[512] = {0};
    EXPECT_EQ(boolGetDevicePath(&kUsbLinkInterfaceGuid, path, sizeof path, 0), 0);
    USBHANDLE h = nullptr;
    EXPECT_EQ(boolOpenDriver(&h, "EzUSB-0"), 0);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(fnUsbLink(&h), -1);
    EXPECT_EQ(boolJTAGShiftData8Bits(&h, nullptr, nullptr, 8), 0);
    platform::usblink::CloseAll();
}

} // namespace
