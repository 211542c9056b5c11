#include "platform/usblink/IntelHex.h"
#include "platform/usblink/UsbLink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

const std::string kHexDir = TARKON_TESTDATA_DIR "/hex";

TEST(IntelHex, ReadsTheRecordsOfSharedFiles)
{
    if (!std::filesystem::exists(kHexDir))
        GTEST_SKIP() << "no third-party test data at " << kHexDir;
    std::vector<platform::IntelHexRecord> records;
    std::string error;
    ASSERT_TRUE(platform::ReadIntelHex(kHexDir + "/in.hex", records, error)) << error;
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].type, 0);
    EXPECT_EQ(records[0].address, 0x0100);
    ASSERT_EQ(records[0].data.size(), 32u);
    EXPECT_EQ(records[0].data[0], 0x21);
    EXPECT_EQ(records[0].data[31], 0x19);
    EXPECT_EQ(records[2].type, 1);

    std::vector<platform::IntelHexRecord> blank;
    ASSERT_TRUE(platform::ReadIntelHex(kHexDir + "/in_blank_lines.hex", blank, error)) << error;
    EXPECT_EQ(blank.size(), records.size()) << "blank lines are no records";
}

TEST(IntelHex, FaultsNameTheLine)
{
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("intelhex_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    struct Case {
        const char* text;
        const char* fault;
    };
    const Case cases[] = {
        {":0300300002337A1E\r\n:00000001FE\r\n", "line 2: the record fails its checksum"},
        {":0300300002337A1E\n", "has no end-of-file record"},
        {"S00600004844521B\n", "line 1: a record must start with ':'"},
        {":03003000023G7A1E\n:00000001FF\n", "line 1: the record holds a character"},
        {":0400300002337A1E\n:00000001FF\n", "line 1: the record's byte count"},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/f.hex";
        std::ofstream(path, std::ios::binary) << c.text;
        std::vector<platform::IntelHexRecord> records;
        std::string error;
        EXPECT_FALSE(platform::ReadIntelHex(path, records, error)) << c.text;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
        EXPECT_TRUE(records.empty());
    }
    std::vector<platform::IntelHexRecord> records;
    std::string error;
    EXPECT_FALSE(platform::ReadIntelHex(dir + "/missing.hex", records, error));
    EXPECT_NE(error.find("Cannot read"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(FirmwarePins, OneTableForEveryFirmwareKind)
{
    struct Case {
        const char* firmware;
        uint8_t tdi, tck, tms, qoren, trst;
    };
    const Case cases[] = {{"EXUSB-FX2", 0x01, 0x02, 0x04, 0x08, 0x10},
                          {"USBFX2", 0x08, 0x01, 0x04, 0x02, 0x10},
                          {"USBISP", 0x20, 0x10, 0x40, 0x01, 0x08}};
    for (const Case& c : cases) {
        const platform::usblink::FirmwarePins* p = platform::usblink::PinsOfFirmware(c.firmware);
        ASSERT_NE(p, nullptr) << c.firmware;
        EXPECT_EQ(p->tdi, c.tdi);
        EXPECT_EQ(p->tck, c.tck);
        EXPECT_EQ(p->tms, c.tms);
        EXPECT_EQ(p->qoren, c.qoren);
        EXPECT_EQ(p->trst, c.trst);
    }
    EXPECT_EQ(platform::usblink::PinsOfFirmware("EZUSB-9"), nullptr);
    EXPECT_EQ(platform::usblink::PinsOfFirmware(nullptr), nullptr);
}

} // namespace
