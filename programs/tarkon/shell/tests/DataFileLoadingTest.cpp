#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;
using shelltest::TestShell;

const std::string kData = std::string(TARKON_SOURCE_DIR) + "/programs/tarkon/shell/tests/data/";

std::vector<int> RowBytes(const SvpData* data, const char* field)
{
    std::vector<int> bytes;
    SVFDataField* f = data ? data->GetDataField(field) : nullptr;
    BByteBuffer* row = f ? f->GetRow(1) : nullptr;
    for (unsigned i = 0; row && i < row->GetTotalSize(); ++i)
        bytes.push_back(row->ReadData(static_cast<int>(i)));
    return bytes;
}

class DataFileLoading : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* f : {"QorXDF.dtd", "ErrorList.txt"})
            fs::copy_file(std::string(TARKON_SOURCE_DIR) + "/data/" + f, shell.folder.File(f));
        fs::create_directories(shell.context.g_strDatabaseDir);
        fs::copy_file(kData + "ShellDevices.xdf", shell.context.g_strDatabaseDir + "/Tarkon.xdf");
        ASSERT_EQ(tarkon::LoadStartupDeviceDatabase(shell.context), 0);
        chainDevice.SetPos(1);
        chainDevice.SetPackage("TQFP44");
    }
    DeviceInfo* Device(const char* family)
    {
        return shell.context.g_pDeviceList->GetFamily(family)->GetDevice(0);
    }
    int Load(const std::string& file, const char* operation, const char* family = "Tarkon Secure")
    {
        chainDevice.SetOperation(operation);
        device = Device(family);
        return LoadDeviceDataFile(shell.context, kData + file, device, &chainDevice);
    }
    std::string LastBox() const
    {
        const std::vector<std::string> boxes = shell.ui.Texts("box");
        return boxes.empty() ? std::string() : boxes.back();
    }

    TestShell shell;
    XcfChainDev chainDevice;
    DeviceInfo* device = nullptr;
};

TEST_F(DataFileLoading, APlainJedecFileIsStoredInTheChainDevice)
{
    EXPECT_EQ(Load("plain.jed", "Erase,Program,Verify"), 0);
    const SvpData* data = chainDevice.GetSvpDataStream();
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->GetDataField("FuseArray_TDI"), nullptr);
    EXPECT_EQ(data->GetDataField("FuseArray_TDI")->GetRowCount(), 8);
    EXPECT_FALSE(data->GetEncrypted());
    EXPECT_EQ(data->GetSecurity(), 0);
    EXPECT_EQ(device->GetFuseNumber(), 128u);
    EXPECT_TRUE(shell.ui.Texts("box").empty());
}

TEST_F(DataFileLoading, RefusalsNameTheFileAndSetTheDimensionsBack)
{
    struct Case {
        const char* file;
        const char* operation;
        const char* family;
        const char* text; // after "File <path>"
    };
    const Case cases[] = {
        {"plain.jed", "Security Erase,Program,Verify with Encryption", "Tarkon Secure",
         "\r\nis not encrypted. An Encrypted JEDEC File required for this operation."},
        {"encrypted.jed", "Verify Only", "Tarkon Secure",
         " is encrypted.\r\nThe Verify Only operation is not supported.\r\n"},
        {"encrypted.jed", "SRAM Erase,Program,Verify", "Tarkon Secure",
         " is encrypted.\r\nThe operation is not supported in SRAM Mode.\r\n"},
        {"encrypted.jed", "Erase,Program,Verify", "Tarkon Secure",
         " is encrypted.\r\nA Regular JEDEC File required for this operation.\r\nOr select a different operation in "
         "the Advanced Security Encryption File Programming Mode.\r\n"},
        {"zuassp.jed", "Security Erase,Program,Verify with Encryption", "Tarkon Basic",
         " is encrypted and zu_ASSP option is enabled.\r\nThe operation is not supported in this version.\r\n"},
        {"zuassp.jed", "Security Erase,Program,Verify with OTP", "Tarkon Secure",
         " is encrypted and zu_ASSP option is enabled.\r\nSet the Device Access Options to Advanced Security "
         "Production Programming, then select the designed operation.\r\n"},
        {"otp_encrypted.jed", "Security Erase,Program,Verify with Encryption", "Tarkon Basic",
         " is encrypted and OTP (one time programmable) option is enabled.\r\nThe operation is not supported in this "
         "version.\r\n"},
        {"otp_encrypted.jed", "Security Erase,Program,Verify with zu_ASSP", "Tarkon Secure",
         " is encrypted and OTP (one time programmable) option is enabled.\r\nSet the Device Access Options to "
         "Advanced Security Production Programming, then select the designed operation.\r\n"},
        {"otp.jed", "Erase,Program,Verify", "Tarkon Secure",
         "\r\nThe OTP (one time programmable) option is enabled.\r\nSet the Device Access Options to Advanced Security "
         "Production Programming, then select the designed operation.\r\n"},
    };
    for (const Case& c : cases) {
        const std::size_t logged = shell.ui.Pane().size();
        EXPECT_EQ(Load(c.file, c.operation, c.family), -1) << c.file << " / " << c.operation;
        const std::string expected = "File " + kData + c.file + c.text;
        EXPECT_EQ(LastBox(), expected) << c.file << " / " << c.operation;
        EXPECT_EQ(shell.ui.Pane().substr(logged), expected) << "DisplayMessage too";
        EXPECT_EQ(device->GetFuseNumber(), 128u) << c.file;
        EXPECT_EQ(device->GetDataLength(), 16u) << c.file;
    }
}

TEST_F(DataFileLoading, AnEncryptedFileFitsTheDeviceToItsFuseCount)
{
    EXPECT_EQ(Load("encrypted.jed", "Security Erase,Program,Verify with Encryption"), 0);
    EXPECT_EQ(device->GetFuseNumber(), 256u);
    EXPECT_EQ(device->GetDataLength(), 32u);
    EXPECT_EQ(device->GetAddressLength(), 8u);
    const SvpData* data = chainDevice.GetSvpDataStream();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->GetEncrypted());
    EXPECT_FALSE(data->GetUpdatedCRC());
    EXPECT_EQ(data->GetDataField("FuseArray_TDI")->GetRowWidth(1), 32);

    // Loading the next file starts from the database's dimensions again.
    EXPECT_EQ(Load("plain.jed", "Erase,Program,Verify"), 0);
    EXPECT_EQ(device->GetFuseNumber(), 128u);
    EXPECT_EQ(device->GetDataLength(), 16u);
}

TEST_F(DataFileLoading, AnEncryptedFileForADeviceWithoutRowsIsRefused)
{
    EXPECT_EQ(Load("encrypted.jed", "Security Erase,Program,Verify with Encryption", "Tarkon Rowless"), -1);
    EXPECT_EQ(LastBox(), "File " + kData + "encrypted.jed\r\nThe fuse count of the file does not fit the device.\r\n");
    EXPECT_EQ(device->GetFuseNumber(), 128u);
}

TEST_F(DataFileLoading, AZuAsspFileCarriesItsUsercodeChainCrcsAndTheSecurityKey)
{
    chainDevice.SetPos(2);
    chainDevice.GetDeviceOption()->NewSecurityOption()->SetSecurityKey("00112233445566778899AABBCCDDEEF");
    EXPECT_EQ(Load("zuassp.jed", "Security Erase,Program,Verify with zu_ASSP"), 0) << LastBox();
    const SvpData* data = chainDevice.GetSvpDataStream();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->GetZuASSP());
    EXPECT_TRUE(data->GetUpdatedCRC());
    EXPECT_EQ(RowBytes(data, "Usercode_TDI"), (std::vector<int>{0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(RowBytes(data, "zuASSP_Usercode_TDI"), (std::vector<int>{0x12, 0x34, 0xAB, 0xCD}));
    EXPECT_EQ(RowBytes(data, "SecurityKey"), (std::vector<int>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                                              0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0}));
    EXPECT_EQ(shell.Log().find("00112233"), std::string::npos);
}

TEST_F(DataFileLoading, TheFirstDeviceOfTheChainKeepsItsUsercode)
{
    EXPECT_EQ(Load("zuassp.jed", "Security Erase,Program,Verify with zu_ASSP"), 0);
    EXPECT_FALSE(chainDevice.GetSvpDataStream()->GetUpdatedCRC());
    EXPECT_NE(RowBytes(chainDevice.GetSvpDataStream(), "Usercode_TDI"), (std::vector<int>{0x12, 0x34, 0x56, 0x78}));
}

TEST_F(DataFileLoading, AFlashAccessModeRefusesZuAsspAfterStoringTheData)
{
    chainDevice.GetDeviceOption()->SetAccessMode("FLASH");
    EXPECT_EQ(Load("zuassp.jed", "Security Erase,Program,Verify with zu_ASSP"), -1);
    EXPECT_EQ(LastBox(), "File " + kData +
                             "zuassp.jed\r\nzu_ASSP is enabled.\r\nSet the Device Access Options to Advanced Security "
                             "Production Programming, then select the designed operation.\r\n");
    EXPECT_NE(chainDevice.GetSvpDataStream(), nullptr) << "the data stays stored";
    EXPECT_EQ(device->GetFuseNumber(), 128u) << "the dimensions do not";
}

TEST_F(DataFileLoading, AnOtpOperationPassesAnOtpFile)
{
    EXPECT_EQ(Load("otp.jed", "Security EPV with OTP Option"), 0) << LastBox();
    EXPECT_EQ(chainDevice.GetSvpDataStream()->GetSecurity(), 2);
}

TEST_F(DataFileLoading, TheKindIsTheLastExtensionInAnyCase)
{
    const fs::path dir = shell.folder.Path();
    fs::copy_file(kData + "plain.jed", dir / "board.bit.JED");
    fs::copy_file(kData + "plain.jed", dir / "plain.jed.txt");
    device = Device("Tarkon Secure");
    chainDevice.SetOperation("Erase,Program,Verify");
    EXPECT_EQ(LoadDeviceDataFile(shell.context, (dir / "plain.jed.txt").string(), device, &chainDevice), 0);
    EXPECT_EQ(chainDevice.GetSvpDataStream(), nullptr) << "no kind: nothing read";
    EXPECT_EQ(LoadDeviceDataFile(shell.context, (dir / "board.bit.JED").string(), device, &chainDevice), 0);
    EXPECT_NE(chainDevice.GetSvpDataStream(), nullptr);
    EXPECT_EQ(LoadDeviceDataFile(shell.context, "", device, &chainDevice), 0);
    // Bitstreams and ISC files are refused by this version rather than taken as read.
    EXPECT_EQ(LoadDeviceDataFile(shell.context, shell.folder.File("design.Bit"), device, &chainDevice), -1);
    EXPECT_EQ(LastBox(), "File " + shell.folder.File("design.Bit") +
                             "\r\nThis kind of data file cannot be read by this version.\r\n");
    EXPECT_EQ(LoadDeviceDataFile(shell.context, kData + "plain.jed", nullptr, &chainDevice), 0);
}

TEST_F(DataFileLoading, AnUnreadableJedecFileIsReportedInABox)
{
    shelltest::WriteText(shell.folder.File("broken.jed"), "\x02QF128*L00000 10*");
    device = Device("Tarkon Secure");
    chainDevice.SetOperation("Erase,Program,Verify");
    EXPECT_LT(LoadDeviceDataFile(shell.context, shell.folder.File("broken.jed"), device, &chainDevice), 0);
    EXPECT_EQ(LastBox(), "File " + shell.folder.File("broken.jed") + "\r\nError Reading JEDEC File.\r\n");
}

TEST(FlashProgrammer, NamesAndAccessModes)
{
    EXPECT_TRUE(IsFlashProgrammerName("FPGA Loader"));
    EXPECT_FALSE(IsFlashProgrammerName("fpga loader"));
    EXPECT_FALSE(IsFlashProgrammerName(nullptr));
    XcfChainDev dev;
    EXPECT_FALSE(IsFlashProgrammerDevice(&dev));
    dev.SetName("SPI Flash Programmer");
    EXPECT_TRUE(IsFlashProgrammerDevice(&dev));
    EXPECT_STREQ(dev.GetName(), "Flash Programmer");
    XcfChainDev other;
    other.SetName("LFX");
    other.GetDeviceOption()->SetAccessMode("Dual Boot SPI Flash Programming");
    EXPECT_TRUE(IsFlashProgrammerDevice(&other));
    other.GetDeviceOption()->SetAccessMode("JTAG");
    EXPECT_FALSE(IsFlashProgrammerDevice(&other));
    EXPECT_FALSE(IsFlashProgrammerDevice(nullptr));
}

} // namespace
