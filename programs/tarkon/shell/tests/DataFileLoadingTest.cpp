/*
 * Loads JEDEC, bitstream, mask and ISC files through LoadDeviceDataFile and checks four results:
 * the return code, the fuse data stored in the chain device, the dimensions left in the device
 * record, and the texts shown or logged. The base fixture loads a small device database into a
 * test shell, and the operation set on the chain device decides how a file is treated. Device
 * records belong to the shell's device list, so the dimensions a load leaves there carry over to
 * the next load within a test. The FPGA fixture adds a design of repeatable random rows, writes it
 * to files with the program's own generators, and compares what is loaded back with it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/BLog.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPGenerateFile.h"
#include "bitstream/XFPHeader.h"
#include "bitstream/XFPObjectFactory.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "dataconv/bitstream/BitstreamCodec.h"
#include "dataconv/isc/IscCodec.h"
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

// Ends in a slash, so file names are appended directly. The messages carry the full path, and the
// expected texts are built from this same string.
const std::string kData = std::string(TARKON_SOURCE_DIR) + "/programs/tarkon/shell/tests/data/";

// Bytes of the field's first row; rows are counted from 1. Missing data, field or row gives an
// empty vector, so a comparison fails instead of crashing.
std::vector<int> RowBytes(const SvpData* data, const char* field)
{
    std::vector<int> bytes;
    SVFDataField* f = data ? data->GetDataField(field) : nullptr;
    BByteBuffer* row = f ? f->GetRow(1) : nullptr;
    for (unsigned i = 0; row && i < row->GetTotalSize(); ++i)
        bytes.push_back(row->ReadData(static_cast<int>(i)));
    return bytes;
}

// Common ground for the tests: a shell with the test database, and a chain device at position 1.
// Position matters, because the first device of a chain keeps its usercode while a later one gets
// it changed.
class DataFileLoading : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* f : {"QorXDF.dtd", "ErrorList.txt"})
            fs::copy_file(std::string(TARKON_SOURCE_DIR) + "/data/" + f, shell.folder.File(f));
        // The folder has to be there before the test database is copied into it under the name
        // Tarkon.xdf, and both before the database is loaded.
        fs::create_directories(shell.context.g_strDatabaseDir);
        fs::copy_file(kData + "ShellDevices.xdf", shell.context.g_strDatabaseDir + "/Tarkon.xdf");
        // A fatal failure in SetUp keeps the test body from running, so tests can rely on the
        // device list being filled.
        ASSERT_EQ(tarkon::LoadStartupDeviceDatabase(shell.context), 0);
        chainDevice.SetPos(1);
        chainDevice.SetPackage("TQFP44");
    }
    // First device of the family. The family must be in the test database, since the lookup's
    // result is used at once.
    DeviceInfo* Device(const char* family) { return shell.context.g_pDeviceList->GetFamily(family)->GetDevice(0); }
    // Sets the operation before loading, because the same file can pass or be refused depending on
    // it. An empty file name leaves just the data folder, which has no extension: nothing is read,
    // 0 comes back, and the call serves to choose the device and operation.
    int Load(const std::string& file, const char* operation, const char* family = "Tarkon Secure")
    {
        chainDevice.SetOperation(operation);
        device = Device(family);
        return LoadDeviceDataFile(shell.context, kData + file, device, &chainDevice);
    }
    // Empty when no box was shown, so a test expecting a text fails with a readable difference.
    std::string LastBox() const
    {
        const std::vector<std::string> boxes = shell.ui.Texts("box");
        return boxes.empty() ? std::string() : boxes.back();
    }

    TestShell shell;
    XcfChainDev chainDevice;
    // Points into the shell's device list and is not owned here; Load sets it anew on each call.
    DeviceInfo* device = nullptr;
};

TEST_F(DataFileLoading, APlainJedecFileIsStoredInTheChainDevice)
{
    EXPECT_EQ(Load("plain.jed", "Erase,Program,Verify"), 0);
    const SvpData* data = chainDevice.GetSvpDataStream();
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->GetDataField("FuseArray_TDI"), nullptr);
    // 8 rows of 16 bits make the 128 fuses checked below.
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
    // The text depends on the family as well as on the file and operation: a zu_ASSP file is "not
    // supported in this version" for Tarkon Basic, while Tarkon Secure is told which access option
    // to set.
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
        // The pane keeps the texts of the earlier cases; its length before the load marks where
        // this case's text starts.
        const std::size_t logged = shell.ui.Pane().size();
        EXPECT_EQ(Load(c.file, c.operation, c.family), -1) << c.file << " / " << c.operation;
        const std::string expected = "File " + kData + c.file + c.text;
        EXPECT_EQ(LastBox(), expected) << c.file << " / " << c.operation;
        EXPECT_EQ(shell.ui.Pane().substr(logged), expected) << "DisplayMessage too";
        // 128 fuses in rows of 16 bits are the database's figures. encrypted.jed, when accepted,
        // turns them into 256 and 32, so these checks show that a refusal leaves no such change
        // behind.
        EXPECT_EQ(device->GetFuseNumber(), 128u) << c.file;
        EXPECT_EQ(device->GetDataLength(), 16u) << c.file;
    }
}

TEST_F(DataFileLoading, AnEncryptedFileFitsTheDeviceToItsFuseCount)
{
    EXPECT_EQ(Load("encrypted.jed", "Security Erase,Program,Verify with Encryption"), 0);
    // The number of rows stays at 8 and the row grows: 256 fuses over 8 rows are 32 bits each,
    // twice the database's 16.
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
    // The file and operation are those accepted for Tarkon Secure; only the family differs, so the
    // refusal comes from the device's dimensions.
    EXPECT_EQ(Load("encrypted.jed", "Security Erase,Program,Verify with Encryption", "Tarkon Rowless"), -1);
    EXPECT_EQ(LastBox(), "File " + kData + "encrypted.jed\r\nThe fuse count of the file does not fit the device.\r\n");
    EXPECT_EQ(device->GetFuseNumber(), 128u);
}

TEST_F(DataFileLoading, AZuAsspFileCarriesItsUsercodeChainCrcsAndTheSecurityKey)
{
    // Any position after the first would do for a changed usercode; the fixture's position 1 would
    // leave it alone.
    chainDevice.SetPos(2);
    // 31 hex digits, one short of 16 bytes. The odd digit becomes the high half of the last byte,
    // so F is stored as 0xF0 below.
    chainDevice.GetDeviceOption()->NewSecurityOption()->SetSecurityKey("00112233445566778899AABBCCDDEEF");
    EXPECT_EQ(Load("zuassp.jed", "Security Erase,Program,Verify with zu_ASSP"), 0) << LastBox();
    const SvpData* data = chainDevice.GetSvpDataStream();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->GetZuASSP());
    EXPECT_TRUE(data->GetUpdatedCRC());
    EXPECT_EQ(RowBytes(data, "Usercode_TDI"), (std::vector<int>{0x12, 0x34, 0x56, 0x78}));
    // The zu_ASSP usercode is a field of its own; it shares the first two bytes with the plain
    // usercode but is stored beside it and does not replace it.
    EXPECT_EQ(RowBytes(data, "zuASSP_Usercode_TDI"), (std::vector<int>{0x12, 0x34, 0xAB, 0xCD}));
    EXPECT_EQ(RowBytes(data, "SecurityKey"), (std::vector<int>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                                               0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0}));
    // The security key must not turn up in the log, so its leading digits are searched for.
    EXPECT_EQ(shell.Log().find("00112233"), std::string::npos);
}

TEST_F(DataFileLoading, TheFirstDeviceOfTheChainKeepsItsUsercode)
{
    EXPECT_EQ(Load("zuassp.jed", "Security Erase,Program,Verify with zu_ASSP"), 0);
    // The same file and operation as in the test before, but at the fixture's position 1: no CRC
    // update, and the usercode differs from the one expected there.
    EXPECT_FALSE(chainDevice.GetSvpDataStream()->GetUpdatedCRC());
    EXPECT_NE(RowBytes(chainDevice.GetSvpDataStream(), "Usercode_TDI"), (std::vector<int>{0x12, 0x34, 0x56, 0x78}));
}

TEST_F(DataFileLoading, AFlashAccessModeRefusesZuAsspAfterStoringTheData)
{
    chainDevice.GetDeviceOption()->SetAccessMode("FLASH");
    // The refusal comes after the data was stored, so a caller cannot take -1 to mean that the
    // chain device is unchanged.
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
    // A plain file gives 0 here; the OTP option of the file gives 2.
    EXPECT_EQ(chainDevice.GetSvpDataStream()->GetSecurity(), 2);
}

TEST_F(DataFileLoading, TheKindIsTheLastExtensionInAnyCase)
{
    const fs::path dir = shell.folder.Path();
    // Two extensions each: only the last counts, so this one is JEDEC despite ".bit", and the next
    // is of no known kind despite ".jed".
    fs::copy_file(kData + "plain.jed", dir / "board.bit.JED");
    fs::copy_file(kData + "plain.jed", dir / "plain.jed.txt");
    device = Device("Tarkon Secure");
    chainDevice.SetOperation("Erase,Program,Verify");
    // Has to come before the JEDEC load, while the chain device holds no data, or the null check
    // below would prove nothing. An unknown kind is a success, not an error.
    EXPECT_EQ(LoadDeviceDataFile(shell.context, (dir / "plain.jed.txt").string(), device, &chainDevice), 0);
    EXPECT_EQ(chainDevice.GetSvpDataStream(), nullptr) << "no kind: nothing read";
    EXPECT_EQ(LoadDeviceDataFile(shell.context, (dir / "board.bit.JED").string(), device, &chainDevice), 0);
    EXPECT_NE(chainDevice.GetSvpDataStream(), nullptr);
    // An empty path also succeeds, which allows a chain device without a data file.
    EXPECT_EQ(LoadDeviceDataFile(shell.context, "", device, &chainDevice), 0);
    // A mixed-case ".Bit" is a bitstream too: sized by its bytes.
    shelltest::WriteText(shell.folder.File("design.Bit"), std::string(10, '\x5A'));
    EXPECT_EQ(LoadDeviceDataFile(shell.context, shell.folder.File("design.Bit"), device, &chainDevice), 0);
    // 10 bytes of 8 bits are 80 fuses.
    EXPECT_EQ(device->GetFuseNumber(), 80u);
    // Without a device there is nothing to size or check, and the call still returns 0.
    EXPECT_EQ(LoadDeviceDataFile(shell.context, kData + "plain.jed", nullptr, &chainDevice), 0);
}

// The box never reaches a command-line run: the log names the file too.
TEST_F(DataFileLoading, AnUnreadableJedecFileIsReportedInABoxAndTheLog)
{
    // Declares 128 fuses but supplies just two, and the closing ETX is not there either.
    shelltest::WriteText(shell.folder.File("broken.jed"), "\x02QF128*L00000 10*");
    device = Device("Tarkon Secure");
    chainDevice.SetOperation("Erase,Program,Verify");
    const std::size_t logged = shell.ui.Pane().size();
    // The test accepts any negative code, since the text is the same whatever the reader's reason.
    EXPECT_LT(LoadDeviceDataFile(shell.context, shell.folder.File("broken.jed"), device, &chainDevice), 0);
    const std::string expected = "File " + shell.folder.File("broken.jed") + "\r\nError Reading JEDEC File.\r\n";
    EXPECT_EQ(LastBox(), expected);
    EXPECT_EQ(shell.ui.Pane().substr(logged), expected);
}

// Rows of pseudo-random bytes for each field a bitstream of the device holds.
std::unique_ptr<SvpData> Design(const DeviceInfo& device, unsigned seed)
{
    auto data = std::make_unique<SvpData>();
    // The standard fixes this generator's output, so a given seed yields the same design in each
    // run. All fields draw from the one sequence, so reordering the add calls changes their bytes.
    std::mt19937 rng(seed);
    // width is in bits and each row gets it rounded up to whole bytes, 32 bits giving 4. A field
    // that is not random gets 1 in its first byte and 0 in the rest, so the control register row
    // is 01 00 00 00.
    auto add = [&](const char* name, int width, int rows, bool random) {
        SVFDataField* field = data->AddDataField();
        field->SetFieldName(name);
        for (int r = 0; r < rows; ++r) {
            BByteBuffer* row = field->AddRow(width);
            for (int k = 0; k < (width + 7) / 8; ++k)
                row->WriteData(static_cast<unsigned char>(random ? rng() & 0xFF : k == 0 ? 1 : 0));
        }
    };
    // Takes the dimensions the device has at this moment; call it before a test changes the
    // device's row count.
    const int width = static_cast<int>(device.GetDataLength());
    const int rows = static_cast<int>(device.GetAddressLength());
    add("FuseArray_TDI", width, rows, true);
    add("FuseArray_TDO", width, rows, true);
    add("FuseArray_MASK", width, rows, true);
    add("Control_Register_0_TDI", 32, 1, false);
    add("Usercode_TDI", 32, 1, true);
    return data;
}

// The design's file in the form ("Bitstream ASCII" or "Bitstream Binary")
// for the operation ("Program", "Read", "Read_Mask").
std::string WriteBitstream(DeviceInfo& device, SvpData& data, const std::string& path, const char* type,
                           const char* operation)
{
    // The generator's log goes beside the file, under the file's name with ".log" added, so files
    // written in one test do not share a log.
    const std::string log = path + ".log";
    // Zero from the generator means success. A failure is turned into an empty path, which callers
    // can check before they load.
    return XFPObjectFactory::GenerateBitstreamFile(device, data, log.c_str(), type, path.c_str(), "1.0", operation,
                                                   false, eCompressLeave, eSecureLeave, eIgnoreIDLeave, nullptr,
                                                   nullptr) == 0
               ? path
               : std::string();
}

// All rows of a field, where RowBytes takes the first only. Missing data or a missing field gives
// no rows, so compare with a design known to hold the field.
std::vector<std::vector<int>> Rows(SvpData* data, const char* name)
{
    std::vector<std::vector<int>> rows;
    SVFDataField* field = data ? data->GetDataField(name) : nullptr;
    for (int r = 1; field && r <= field->GetRowCount(); ++r) {
        const BByteBuffer* row = field->GetRow(r);
        std::vector<int> bytes;
        for (unsigned i = 0; i < row->GetTotalSize(); ++i)
            bytes.push_back(row->ReadData(static_cast<int>(i)));
        rows.push_back(bytes);
    }
    return rows;
}

// Adds an FPGA device and a design made to its dimensions. Tests write the design to a file, load
// that file and compare the rows.
class FpgaFiles : public DataFileLoading {
protected:
    void SetUp() override
    {
        // Comes first: it loads the database that the device is looked up in, and the design is
        // then sized by that device.
        DataFileLoading::SetUp();
        shell.UseLog();
        chainDevice.SetPackage("TQFP144");
        device = Device("Tarkon FPGA");
        design = Design(*device, 7);
    }
    // Takes a full path, unlike Load, and keeps the device chosen in SetUp, because the design was
    // made for it.
    int LoadFile(const std::string& path, const char* operation)
    {
        chainDevice.SetOperation(operation);
        return LoadDeviceDataFile(shell.context, path, device, &chainDevice);
    }
    std::unique_ptr<SvpData> design;
};

TEST_F(FpgaFiles, AConfigurationBitstreamBecomesTheChainDevicesFuseData)
{
    for (const char* type : {"Bitstream Binary", "Bitstream ASCII"}) {
        SCOPED_TRACE(type);
        const std::string ext = std::string(type) == "Bitstream Binary" ? ".bit" : ".rbt";
        const std::string path = WriteBitstream(*device, *design, shell.folder.File("design" + ext), type, "Program");
        ASSERT_FALSE(path.empty());
        // Drops the data of the previous round, so the null check below speaks for this file
        // alone.
        chainDevice.SetSvpDataStream(nullptr);
        // A wrong row count on purpose. The load has to go back to the database's 8 rows first, or
        // the file would be measured against 3.
        device->SetAddressLength(3);
        EXPECT_EQ(LoadFile(path, "Erase,Program,Verify"), 0) << LastBox();
        SvpData* stored = chainDevice.GetSvpDataStream();
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(Rows(stored, "FuseArray_TDI"), Rows(design.get(), "FuseArray_TDI"));
        EXPECT_EQ(device->GetAddressLength(), 8u) << "the rows of the file, from the database's dimensions";
    }
    EXPECT_TRUE(shell.ui.Texts("box").empty());
}

TEST_F(FpgaFiles, TheChainDevicesMaskFileJoinsTheBitstream)
{
    const std::string bit =
        WriteBitstream(*device, *design, shell.folder.File("design.bit"), "Bitstream Binary", "Program");
    // The same design written for "Read_Mask" gives the mask file, so the mask rows loaded below
    // can be compared with the design's.
    const std::string mask =
        WriteBitstream(*device, *design, shell.folder.File("design.msk"), "Bitstream Binary", "Read_Mask");
    ASSERT_FALSE(mask.empty());
    chainDevice.SetMaskFile(mask.c_str());
    EXPECT_EQ(LoadFile(bit, "Erase,Program,Verify"), 0) << LastBox();
    EXPECT_EQ(Rows(chainDevice.GetSvpDataStream(), "FuseArray_MASK"), Rows(design.get(), "FuseArray_MASK"));
}

TEST_F(FpgaFiles, AnOperationWithoutDataReadsNothing)
{
    const std::string bit =
        WriteBitstream(*device, *design, shell.folder.File("design.bit"), "Bitstream Binary", "Program");
    device->SetAddressLength(3);
    // "Display ID" needs no file data: the call succeeds and stores nothing, although the path
    // names a good bitstream.
    EXPECT_EQ(LoadFile(bit, "Display ID"), 0);
    EXPECT_EQ(chainDevice.GetSvpDataStream(), nullptr);
    EXPECT_EQ(device->GetAddressLength(), 8u) << "the dimensions are set back all the same";
}

TEST_F(FpgaFiles, AnUnreadableBitstreamIsReportedInABoxAndTheLog)
{
    shelltest::WriteText(shell.folder.File("broken.rbt"), "not a bitstream\r\n");
    // Unlike a file of unknown kind, a known kind with unreadable content is an error.
    EXPECT_LT(LoadFile(shell.folder.File("broken.rbt"), "Erase,Program,Verify"), 0);
    const std::string text = "File " + shell.folder.File("broken.rbt") + "\r\nError Reading Bitstream File.\r\n";
    EXPECT_EQ(LastBox(), text);
    EXPECT_NE(shell.Log().find(text), std::string::npos);
    EXPECT_EQ(chainDevice.GetSvpDataStream(), nullptr);
}

TEST_F(FpgaFiles, AFpgaJedecFileTakesTheMaskItsPackageNames)
{
    fs::create_directories(shell.context.g_strDatabaseDir + "/masks");
    // The mask lies in a folder below the database folder and the chain device is given no mask
    // path, so the load has to find it by name.
    const std::string mask = WriteBitstream(*device, *design, shell.context.g_strDatabaseDir + "/masks/tf8_mask.msk",
                                            "Bitstream Binary", "Read_Mask");
    ASSERT_FALSE(mask.empty());
    // Another letter case is another file.
    fs::create_directories(shell.context.g_strDatabaseDir + "/other");
    // Holds JEDEC text and not a mask; taking this file by mistake would not yield the design's
    // mask rows.
    fs::copy_file(kData + "plain.jed", shell.context.g_strDatabaseDir + "/other/TF8_MASK.MSK");
    EXPECT_EQ(LoadFile(kData + "tf8.jed", "Erase,Program,Verify"), 0) << LastBox();
    SvpData* stored = chainDevice.GetSvpDataStream();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(Rows(stored, "FuseArray_TDI").size(), 8u);
    // The fuses come from the JEDEC file and the mask rows from the separate file, which was
    // written from the design.
    EXPECT_EQ(Rows(stored, "FuseArray_MASK"), Rows(design.get(), "FuseArray_MASK"));

    // A flash operation takes no mask; a mask that cannot be read fails the call.
    chainDevice.SetSvpDataStream(nullptr);
    EXPECT_EQ(LoadFile(kData + "tf8.jed", "Flash Erase,Program,Verify"), 0) << LastBox();
    EXPECT_EQ(chainDevice.GetSvpDataStream()->GetDataField("FuseArray_MASK"), nullptr);
    shelltest::WriteText(shell.folder.File("bad.msk"), "");
    // A mask set on the chain device goes before the one in the database folder: the good file is
    // still there, yet the load fails and names this one.
    chainDevice.SetMaskFile(shell.folder.File("bad.msk").c_str());
    EXPECT_LT(LoadFile(kData + "tf8.jed", "Erase,Program,Verify"), 0);
    EXPECT_EQ(LastBox(), "File " + shell.folder.File("bad.msk") + "\r\nError Reading the Mask file.\r\n");
}

TEST_F(FpgaFiles, AnIscFileSizesTheDeviceWithoutStoringItsData)
{
    SvpData* data = design.get();
    const std::string isc = shell.folder.File("design.isc");
    // The entity name written here must fit the device and package; a file with another entity is
    // refused at the end of this test.
    ASSERT_GE(SVFPlus2ISC(data, "", isc.c_str(), "TF8_TQ144_A", 0, 0, "Tester"), 0);
    // Wrong counts in both records, because an ISC load has to correct the device and the chain
    // device alike.
    device->SetAddressLength(12);
    chainDevice.SetAddressLength(12);
    EXPECT_EQ(LoadFile(isc, "Erase,Program,Verify"), 0);
    EXPECT_EQ(chainDevice.GetSvpDataStream(), nullptr);
    EXPECT_EQ(device->GetAddressLength(), 8u);
    EXPECT_EQ(chainDevice.GetAddressLength(), 8u);
    // 512 fuses over 8 rows are 64 bits a row.
    EXPECT_EQ(chainDevice.GetFuseNumber(), 512u);
    EXPECT_EQ(LoadFile(isc, "Fast Program"), 0) << "the file states its rows";
    EXPECT_EQ(device->GetAddressLength(), 8u);

    // Without the row comments, more rows than the device has are refused;
    // a burst operation and another entity fail in the reader. None of them
    // shows a message; the device is set back.
    std::string text = shelltest::ReadText(isc);
    // Removes each row comment together with its line end: 19 characters of text plus \r\n are the
    // 21 erased. The loop searches again from the start until none is left.
    for (std::size_t at; (at = text.find("-- COLUMN_WIDTH = 8\r\n")) != std::string::npos;)
        text.erase(at, 21);
    const std::string bare = shell.folder.File("bare.isc");
    shelltest::WriteText(bare, text);
    // The file still holds 8 rows, so with 4 in the device it is refused. The count set here is
    // the one compared: the same file passes below once the device is back at 8.
    device->SetAddressLength(4);
    EXPECT_EQ(LoadFile(bare, "Erase,Program,Verify"), -1);
    EXPECT_EQ(device->GetAddressLength(), 8u);
    EXPECT_LT(LoadFile(bare, "Fast Program"), 0) << "one row of all the fuses";
    EXPECT_EQ(LoadFile(bare, "Erase,Program,Verify"), 0);
    const std::string other = shell.folder.File("other.isc");
    ASSERT_GE(SVFPlus2ISC(data, "", other.c_str(), "OTHER_PART", 0, 0, "Tester"), 0);
    // The reader's own code for a wrong entity reaches the caller unchanged, instead of a general
    // -1.
    EXPECT_EQ(LoadFile(other, "Erase,Program,Verify"), kIscEntity);
    EXPECT_TRUE(shell.ui.Texts("box").empty());
}

TEST_F(FpgaFiles, ABurstOperationOnlySizesTheDeviceByTheBitstream)
{
    const std::string bit =
        WriteBitstream(*device, *design, shell.folder.File("design.bit"), "Bitstream Binary", "Program");
    // With a single row the row width takes up the whole file, so the length of the bitstream sets
    // the fuse count.
    device->SetAddressLength(1);
    EXPECT_EQ(LoadFile(bit, "Fast Program"), 0) << LastBox();
    EXPECT_EQ(chainDevice.GetSvpDataStream(), nullptr);
    // Counts each byte of the file, header included, and not just the configuration rows. Nothing
    // is stored in the chain device.
    EXPECT_EQ(device->GetFuseNumber(), fs::file_size(bit) * 8);
    EXPECT_EQ(device->GetAddressLength(), 1u);
}

TEST_F(DataFileLoading, OtherBitstreamsSizeTheDeviceByTheirBits)
{
    // PS128: 8 rows of 16 bits, not an FPGA.
    struct Case {
        const char* name;
        std::size_t bytes;
        int result;
        unsigned fuses;
        unsigned rows;
        const char* box; // after "File <path>"
    };
    // Bits are divided by the row width of 16 and rounded up: 10 bytes are 80 bits and 5 rows,
    // while 3 bytes are 24 bits and take 2 rows. 24 bytes need 12 rows where the device has 8, and
    // 0 bytes cannot be sized; both fail and leave 128 fuses in 8 rows.
    const Case cases[] = {
        {"same.bit", 16, 0, 128, 8, nullptr},
        {"short.bit", 10, 0, 80, 5, nullptr},
        {"ragged.bit", 3, 0, 24, 2, nullptr},
        {"long.bit", 24, -1, 128, 8, " is too large for this device.\r\n"},
        {"empty.bit", 0, -1, 128, 8, "\r\nThe data file cannot be sized for this device.\r\n"},
    };
    for (const Case& c : cases) {
        shell.ui.answers.clear();
        const std::string path = shell.folder.File(c.name);
        shelltest::WriteText(path, std::string(c.bytes, '\x3C'));
        // Boxes pile up over the cases, so a silent case is recognised by an unchanged count and
        // not by an empty list.
        const std::size_t boxes = shell.ui.Texts("box").size();
        // Reads no file; it only picks the device and sets the operation for the call below.
        EXPECT_EQ(Load("", "Erase,Program,Verify"), 0);
        EXPECT_EQ(LoadDeviceDataFile(shell.context, path, device, &chainDevice), c.result) << c.name;
        EXPECT_EQ(device->GetFuseNumber(), c.fuses) << c.name;
        EXPECT_EQ(device->GetAddressLength(), c.rows) << c.name;
        if (c.box)
            EXPECT_EQ(LastBox(), "File " + path + c.box) << c.name;
        else
            EXPECT_EQ(shell.ui.Texts("box").size(), boxes) << c.name;
        // An accepted file leaves its own size in the device, such as 5 rows after short.bit. The
        // next case needs the database's 8 again.
        device->RestoreDeviceBackupValue();
    }
    EXPECT_EQ(LoadDeviceDataFile(shell.context, shell.folder.File("missing.bit"), device, &chainDevice), -1);
    EXPECT_EQ(GetDataFileSize(shell.folder.File("short.bit")), 10u) << "bytes of any other file";
    // A missing file gives 0, the same as an empty one, so the size alone does not tell them
    // apart.
    EXPECT_EQ(GetDataFileSize(shell.folder.File("missing.bit")), 0u);
}

TEST_F(DataFileLoading, AFileOfMoreThanTwiceTheSizeAsksFirst)
{
    const std::string path = shell.folder.File("huge.bit");
    // 40 bytes are 320 bits, more than twice the device's 128. The 192 bits of long.bit in the
    // test before are over the size too, but below twice, and are refused without a question.
    shelltest::WriteText(path, std::string(40, '\x3C'));
    device = Device("Tarkon Secure");
    device->SetAddressLength(1);
    chainDevice.SetOperation("Erase,Program,Verify");
    // The prepared answer 0 declines, and the load ends with -1 before the device is resized.
    shell.ui.answers = {0};
    EXPECT_EQ(LoadDeviceDataFile(shell.context, path, device, &chainDevice), -1);
    ASSERT_EQ(shell.ui.Texts("yesno").size(), 1u);
    EXPECT_EQ(
        shell.ui.Texts("yesno")[0],
        "WARNING: The data file size exceeds the expected size of the selected device.\r\nThe data file may not be "
        "valid for the selected device.\r\n\r\nExpected Device Size:          128\r\n\r\nData File Size:\t          "
        "320\r\n\r\nWould you like to continue?\r\n");
    EXPECT_EQ(device->GetFuseNumber(), 128u);
    // The command line answers Yes; one row takes the whole file.
    shell.context.g_bCommandLineMode = true;
    // One row again, since the width can then grow to 320 bits. In rows of 16 bits the file would
    // need 20 rows, and the device has 8.
    device->SetAddressLength(1);
    EXPECT_EQ(LoadDeviceDataFile(shell.context, path, device, &chainDevice), 0);
    EXPECT_EQ(device->GetFuseNumber(), 320u);
    EXPECT_EQ(device->GetAddressLength(), 1u);
}

TEST_F(DataFileLoading, AnAsciiBitstreamIsSizedByItsDataBitsAndFailsSilently)
{
    std::string text;
    for (int line = 0; line < 12; ++line)
        text += "0101010111001100\r\n";
    const std::string path = shell.folder.File("wide.rbt");
    shelltest::WriteText(path, text);
    // Only the digits count: 192 bits are 24 bytes, although the file is 216 characters long with
    // its line ends.
    EXPECT_EQ(GetDataFileSize(path), 24u) << "12 lines of 16 bits";
    EXPECT_EQ(Load("", "Erase,Program,Verify"), 0);
    // Too many rows, as with long.bit, but an ASCII file fails without a box; the return code is
    // the caller's only sign.
    EXPECT_EQ(LoadDeviceDataFile(shell.context, path, device, &chainDevice), -1) << "12 rows for 8";
    EXPECT_TRUE(shell.ui.Texts("box").empty());
    // Each line is 16 digits and \r\n, 18 characters, so four whole lines go and 8 rows remain,
    // just what the device holds.
    text.resize(text.size() - 4 * 18);
    shelltest::WriteText(path, text);
    EXPECT_EQ(LoadDeviceDataFile(shell.context, path, device, &chainDevice), 0);
    EXPECT_EQ(device->GetAddressLength(), 8u);
    EXPECT_EQ(device->GetFuseNumber(), 128u);
}

TEST_F(DataFileLoading, AnEncryptedBitstreamNeedsAFamilyWithSecurityModes)
{
    device = Device("BrenvokRovip2");
    auto design = Design(*device, 3);
    BLog log(shell.folder.File("encrypt.log").c_str(), "a");
    XFPBitstreamModel model;
    const std::vector<unsigned char> key(16, 0x5A);
    // The model is built from the plain design and encrypted in place afterwards; the header and
    // its CRC follow only then.
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, *device, log, *design), 0);
    ASSERT_EQ(model.Encrypt(key, eConfigJTAG), 0);
    XFPHeader header;
    header.SetDeviceProperties(*device, nullptr);
    header.SetDesignName("encrypted");
    header.SetBitstreamFormat(eBitstreamBinary);
    header.SetVersion("1.0");
    header.SetOperation("Program");
    header.SetConfigMode(eConfigJTAG);
    // Done after the encryption, so that the CRC put into the header is worked out from the
    // encrypted content that gets written.
    model.AutoCalculateCRC();
    header.SetTransmissionCRC(model.CalculateCRC());
    XFPGenerateBitstream writer(eBitstreamBinary);
    writer.SetHeader(&header);
    const std::string path = shell.folder.File("encrypted.bit");
    ASSERT_EQ(writer.Generate(path.c_str(), model, false, log, nullptr), 0);
    // Makes sure that the file is recognised as encrypted, so the refusal below is for that reason
    // and not because of a badly written file.
    ASSERT_EQ(IsBitstreamEncrypted(path.c_str(), device), 1);

    chainDevice.SetOperation("Erase,Program,Verify");
    EXPECT_EQ(LoadDeviceDataFile(shell.context, path, device, &chainDevice), -1);
    EXPECT_EQ(LastBox(), "File " + path + " is encrypted.\r\nThe operation is not supported on this device.\r\n");
    // With security modes listed for the family, the same file and operation are no longer turned
    // away for being encrypted.
    shell.context.g_pDeviceList->GetFamily("BrenvokRovip2")->GetListProgrammingModeControl() = {"AUTO", "SECKEYS"};
    shell.context.g_bCommandLineMode = true;
    // One row lets the width take the whole file, and in command-line mode a question about the
    // size would be answered Yes.
    device->SetAddressLength(1);
    EXPECT_EQ(LoadDeviceDataFile(shell.context, path, device, &chainDevice), 0) << LastBox();
    EXPECT_EQ(device->GetFuseNumber(), fs::file_size(path) * 8);
}

TEST(FlashProgrammer, NamesAndAccessModes)
{
    EXPECT_TRUE(IsFlashProgrammerName("FPGA Loader"));
    // Names are compared with letter case, unlike file extensions.
    EXPECT_FALSE(IsFlashProgrammerName("fpga loader"));
    EXPECT_FALSE(IsFlashProgrammerName(nullptr));
    XcfChainDev dev;
    // A new chain device has neither a programmer's name nor a flash access mode.
    EXPECT_FALSE(IsFlashProgrammerDevice(&dev));
    dev.SetName("SPI Flash Programmer");
    EXPECT_TRUE(IsFlashProgrammerDevice(&dev));
    // The longer name set above reads back in its short form after the check, so later code should
    // not compare with the name that was set.
    EXPECT_STREQ(dev.GetName(), "Flash Programmer");
    XcfChainDev other;
    other.SetName("LFX");
    // The access mode alone is enough here, whatever the device is called.
    other.GetDeviceOption()->SetAccessMode("Dual Boot SPI Flash Programming");
    EXPECT_TRUE(IsFlashProgrammerDevice(&other));
    other.GetDeviceOption()->SetAccessMode("JTAG");
    // The answer follows the current access mode and is not kept from the call before.
    EXPECT_FALSE(IsFlashProgrammerDevice(&other));
    EXPECT_FALSE(IsFlashProgrammerDevice(nullptr));
}

} // namespace
