/*
 * Checks how a CMyListView examines a data file before programming, reads one into fuse data,
 * saves read-back data as a file and shows single values from it. The fixture writes small input
 * files into the shell's folder, prepares one ks128 device, and the tests judge by return codes,
 * device fields, boxes and the log. ReadDataFile leaves its result in the view's m_pReadBackData;
 * WriteFuseData turns such a set into a file, which SaveReadData and the display methods take as
 * input. Device and family records come from a list in the shared context, so tests put back what
 * they change there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/BByteBuffer.h"
#include "base/BLog.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPGenerateFile.h"
#include "bitstream/XFPHeader.h"
#include "bitstream/XFPObjectFactory.h"
#include "dataconv/bitstream/BitstreamCodec.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "fusedata/SvpData.h"
#include "fusedata/SvpDataCodec.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/chainview/tests/ChainViewTestSupport.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "rules/OperationRules.h"

namespace {

namespace fs = std::filesystem;
using chainviewtest::ChainViewShell;

// 8 rows of 16 make 128 fuses, the count of ks128 and the default QF. Packed eight to a byte with
// the first fuse as the lowest bit, 11100100 gives 1+2+4+32 = 39, and all sixteen bytes add up to
// 1626 = 0x065A. A changed row therefore also changes the checksum that the tests below expect.
const char* kRows[] = {"1110010001001110", "1111010110111110", "1100110001011001", "1011100100110100",
                       "0111000001000101", "1110100010100001", "1110101011000011", "1110010001001110"};

// A JEDEC file of 8 rows of 16 fuses.
std::string Jedec(const std::string& fields, int qf = 128, bool stx = true)
{
    // The extra fields are inserted as given, so each must bring its own closing asterisk. A qf
    // other than 128 makes the header disagree with the rows, and stx = false leaves out the start
    // mark as well as the end mark and its checksum.
    std::string text = stx ? "\x02" : "";
    text += "DESIGN NAME: test.jed*\nDEVICE NAME: KS128-44*\n" + fields + "QF" + std::to_string(qf) + "*\nF0*\nL00000\n";
    for (const char* row : kRows)
        text += std::string(row) + "\n";
    text += "*\n";
    // The literal is split because a hex escape takes in all hex digits that follow; written in
    // one piece, the zeros would become part of the escape.
    if (stx)
        text += "\x03" "0000\n";
    return text;
}

// Rows count from 1. A missing set, field or row gives an empty vector instead of a crash, so
// comparing with an empty vector tests that a field is absent.
std::vector<int> RowBytes(const SvpData* data, const char* field, int row = 1)
{
    std::vector<int> bytes;
    SVFDataField* f = data ? data->GetDataField(field) : nullptr;
    BByteBuffer* r = f ? f->GetRow(row) : nullptr;
    for (unsigned i = 0; r && i < r->GetTotalSize(); ++i)
        bytes.push_back(r->ReadData(static_cast<int>(i)));
    return bytes;
}

// Gives each test a loaded view and a valid ks128 device in first position, so that a test needs
// to change just the values it is about.
class ChainData : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(c.loaded);
        device.SetName("ks128");
        device.SetFamily("Kestro Secure");
        device.SetPackage("TQFP44");
        device.SetPos(1);
        device.SetOperation("Erase,Program,Verify");
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = c.shell.folder.File(name);
        shelltest::WriteText(path, text);
        return path;
    }
    // A fuse-data file as a read operation leaves it.
    std::string WriteFuseData(const std::string& name, SvpData* data)
    {
        // The DTD is put into the folder that InitSvpDataFile gets as its second argument. The
        // exists test is needed since copy_file without options fails on a target that is already
        // there, and a test may write several fuse-data files.
        const std::string dtd = c.shell.folder.File("DIV_Avid_Iviz.dtd");
        if (!fs::exists(dtd))
            fs::copy_file(std::string(TARKON_SOURCE_DIR) + "/data/DIV_Avid_Iviz.dtd", dtd);
        const std::string path = c.shell.folder.File(name);
        SvpDataCodec writer;
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void. A
        // failed write is recorded and the path is returned all the same.
        EXPECT_EQ(writer.InitSvpDataFile(path.c_str(), c.shell.folder.Path().c_str(), "WRITE"), 0);
        writer.SetSvpData(data);
        EXPECT_EQ(writer.Write(), 0);
        return path;
    }
    DeviceInfo* Record(const char* name = "ks128") { return c.shell.context.g_pDeviceList->GetDeviceWithCodeName(name); }
    // The fuses of a JEDEC file as a read operation leaves them, saved as an
    // ISC data file; m_pReadBackData then holds what was saved.
    std::string SavedIscOfAJedecFile()
    {
        // Three steps that feed each other: the JEDEC text is read into m_pReadBackData, that set
        // is written out as read.bjd, and SaveReadData converts read.bjd to the format that the
        // name saved.isc asks for.
        const std::string jed = Write("src.jed", Jedec("G0*\n"));
        EXPECT_GE(c.view->ReadDataFile(jed, Record(), 1, "TQFP44", &device), 0) << LastBox();
        const std::string readBack = WriteFuseData("read.bjd", c.view->m_pReadBackData);
        const std::string isc = c.shell.folder.File("saved.isc");
        EXPECT_GE(c.view->SaveReadData(readBack.c_str(), isc, Record(), 1, "TQFP44"), 0) << LastBox();
        return isc;
    }
    // Returns the newest box since the test began, or an empty string if there was none. It cannot
    // show that a call stayed silent; tests that need this compare the number of boxes before and
    // after.
    std::string LastBox() const
    {
        const auto boxes = c.shell.ui.Texts("box");
        return boxes.empty() ? "" : boxes.back();
    }
    ChainViewShell c;
    XcfChainDev device;
};

TEST_F(ChainData, KindIsTheExtensionInEitherCase)
{
    using chainview::DataFileKind;
    // What counts is the last extension of the file name: ".isc" inside a folder name has no
    // effect on a .jed file.
    EXPECT_EQ(chainview::KindOfDataFile("/boards/rev1.isc.bak/top.jed"), DataFileKind::Jedec);
    EXPECT_EQ(chainview::KindOfDataFile("/a.isc/top.jed"), DataFileKind::Jedec);
    EXPECT_EQ(chainview::KindOfDataFile("top.Isc"), DataFileKind::Isc);
    EXPECT_EQ(chainview::KindOfDataFile("top.Bit"), DataFileKind::BinaryBitstream);
    EXPECT_EQ(chainview::KindOfDataFile("top.MSK"), DataFileKind::AsciiBitstream);
    EXPECT_EQ(chainview::KindOfDataFile("top.rbt"), DataFileKind::AsciiBitstream);
}

TEST_F(ChainData, EmptyFileNameResetsOverridesOnly)
{
    device.SetAddressLength(5);
    device.SetFuseNumber(6);
    device.SetDataLength(7);
    // The device has no file name at this point. The check still succeeds, but it first clears the
    // three values set above, so sizes taken from an earlier file do not linger.
    EXPECT_EQ(c.view->CheckDataFile(&device), 0);
    EXPECT_EQ(device.GetAddressLength(), 0u);
    EXPECT_EQ(device.GetFuseNumber(), 0u);
    EXPECT_EQ(device.GetDataLength(), 0u);
}

TEST_F(ChainData, JedecRefusalsAreBoxedAndLogged)
{
    // One refusal per case: the file's content, the device name, the operation and the box
    // expected for that combination.
    struct Case {
        const char* name;
        std::string file; // empty: missing
        const char* device;
        const char* operation;
        std::string box; // %s is the path
    };
    // Made as a directory for the "folder.jed" case, whose name ends like a data file's.
    fs::create_directories(c.shell.folder.File("folder.jed"));
    // The "count.jed" case claims QF130 against the 128 fuses of ks128. Further down, the same
    // kind of file is refused or not depending on the operation: a NOTE marks it as encrypted or
    // as zu_ASSP, and G2 marks the OTP option.
    const Case cases[] = {
        {"missing.jed", "", "ks128", "Erase,Program,Verify", "File %s\r\n\tJEDEC file cannot be found.\r\n"},
        {"folder.jed", "-", "ks128", "Erase,Program,Verify", "File %s\r\n\tFile name given is a directory.\r\n"},
        {"unknown.jed", Jedec("G0*\n"), "nosuch", "Erase,Program,Verify", "Invalid Device.\r\n"},
        {"count.jed", Jedec("G0*\n", 130), "ks128", "Erase,Program,Verify",
         "File %s\r\n\tJEDEC file is invalid for this device\r\nFuseMap Number: File 130 Device 128"},
        {"nostx.jed", Jedec("G0*\n", 128, false), "ks128", "Erase,Program,Verify", "File %s: JEDEC file invalid.\r\n"},
        {"plain.jed", Jedec("G0*\n"), "ks128", "Security Erase,Program,Verify with Encryption",
         "File %s\r\nis not encrypted. An Encrypted JEDEC File required for this operation."},
        {"sram.jed", Jedec("NOTE ENCRYPTED JEDEC*\nG0*\n"), "ks128", "SRAM Erase,Program,Verify",
         "File %s is encrypted.\r\nThe operation is not supported in SRAM Mode.\r\n"},
        {"verify.jed", Jedec("NOTE ENCRYPTED JEDEC*\nG0*\n"), "ks128", "Verify Only",
         "File %s is encrypted.\r\nThe Verify Only operation is not supported.\r\n"},
        {"otp.jed", Jedec("G2*\n"), "ks128", "Erase,Program,Verify",
         "File %s\r\nThe OTP (one time programmable) option is enabled.\r\nSet the Device Access Options to Advanced "
         "Security Production Programming, then select the designed operation.\r\n"},
        {"zuassp.jed", Jedec("NOTE ZU_ASSP ENABLED*\nG0*\n"), "ks128", "Erase,Program,Verify",
         "File %s\r\nzu_ASSP is enabled.\r\nSet the Device Access Options to Advanced Security Production "
         "Programming, then select the designed operation.\r\n"},
        {"nootp.jed", Jedec("G0*\n"), "ks128", "Security EPV with OTP Option",
         "File %s\r\nThe OTP (one time programmable) option is not enabled. The operation is not supported."},
    };
    for (const Case& k : cases) {
        // An empty text stands for a missing file and "-" for the directory made above. In both
        // cases only the path is built and nothing is written.
        const std::string path = k.file.empty() || k.file == "-" ? c.shell.folder.File(k.name) : Write(k.name, k.file);
        device.SetName(k.device);
        device.SetFile(path.c_str());
        device.SetOperation(k.operation);
        EXPECT_EQ(c.view->CheckDataFile(&device), -1) << k.name;
        std::string expected = k.box;
        // The path is known only at run time, so it is put in for %s here. "Invalid Device." has
        // no %s and is compared as it stands.
        if (const auto at = expected.find("%s"); at != std::string::npos)
            expected.replace(at, 2, path);
        EXPECT_EQ(LastBox(), expected) << k.name;
        // The pane is searched for the first 20 characters; a shorter text such as "Invalid
        // Device.\r\n" with its 17 characters is searched whole, since substr stops at the end.
        EXPECT_NE(c.shell.ui.Pane().find(expected.substr(0, 20)), std::string::npos) << k.name;
    }
}

TEST_F(ChainData, GoodJedecRecordsTimeChecksumAndUsercode)
{
    const std::string path = Write("good.jed", Jedec("G0*\nC065A*\n"));
    device.SetFile(path.c_str());
    const int rc = c.view->CheckDataFile(&device);
    EXPECT_EQ(rc, 0) << LastBox();
    EXPECT_STREQ(device.GetJedecChecksum(), "0x065A");
    EXPECT_EQ(std::string(device.GetFileTime()).size(), 17u);
    // rfind with start position 0 can match at the very beginning alone, so a result of 0 means
    // that the text starts with "0x".
    EXPECT_EQ(std::string(device.GetDeviceOption()->GetUSERCODE()).rfind("0x", 0), 0u);
}

TEST_F(ChainData, TheChecksumTextHasAtLeastFourDigits)
{
    struct Case {
        const char* fields;
        const char* text;
    };
    // ABC is padded to 0ABC, 12345 keeps its five digits, and a file without a C field gives
    // 0x0000.
    const Case cases[] = {{"G0*\nCABC*\n", "0x0ABC"}, {"G0*\nC12345*\n", "0x12345"}, {"G0*\n", "0x0000"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fields);
        // A known old value, so that a check which left the field untouched would show up, above
        // all in the case without a C field.
        device.SetJedecChecksum("stale");
        device.SetFile(Write("sum.jed", Jedec(k.fields)).c_str());
        c.view->CheckDataFile(&device);
        EXPECT_STREQ(device.GetJedecChecksum(), k.text);
    }
}

TEST_F(ChainData, SecurityFieldOneSwitchesToTheSecureOperation)
{
    const std::string path = Write("secure.jed", Jedec("G1*\n"));
    device.SetFile(path.c_str());
    // The box is a notice and not a refusal: the check returns 0 and has rewritten the operation
    // stored in the device.
    EXPECT_EQ(c.view->CheckDataFile(&device), 0) << LastBox();
    EXPECT_STREQ(device.GetOperation(), "Erase,Program,Verify,Secure");
    EXPECT_EQ(LastBox(), "File " + path + "\r\nG field is '1' the device will be secured.\r\n");
}

TEST_F(ChainData, SecurityFieldNineTakesTheSecurePlusOperation)
{
    device.SetFile(Write("plus.jed", Jedec("G9*\n")).c_str());
    EXPECT_EQ(c.view->CheckDataFile(&device), 0) << LastBox();
    // Here the operation is not the old text with a word added: it is replaced by one that begins
    // with FLASH.
    EXPECT_STREQ(device.GetOperation(), "FLASH Erase,Program,Verify,Secure Plus");
    EXPECT_EQ(LastBox(), "File " + std::string(device.GetFile()) + "\r\nG field is '9' the device will be secured.\r\n");
}

TEST_F(ChainData, ThirdPartyJedecFiles)
{
    const fs::path folder = fs::path(TARKON_TESTDATA_DIR) / "jedec";
    // Without the sample files the test reports itself as skipped instead of passing unseen.
    if (!fs::exists(folder / "galette_GAL22V10_reg.jed"))
        GTEST_SKIP() << "no third-party JEDEC files in " << folder;
    // A GAL22V10 file counts 5892 fuses for the 5828 of the device.
    XcfChainDev gal;
    gal.SetName("H22V10");
    gal.SetFamily("Halvek GAL");
    gal.SetOperation("Erase,Program,Verify");
    gal.SetFile((folder / "galette_GAL22V10_reg.jed").c_str());
    // The count passes; this record's layout (5828 fuses) cannot hold the
    // file's array, so the signature read refuses it.
    EXPECT_EQ(c.view->CheckDataFile(&gal), -1);
    EXPECT_EQ(LastBox(), "File " + (folder / "galette_GAL22V10_reg.jed").string() + ": JEDEC file invalid.\r\n");
    // The 16V8 file's fuse count does not fit that device.
    gal.SetFile((folder / "galette_GAL16V8_reg.jed").c_str());
    EXPECT_EQ(c.view->CheckDataFile(&gal), -1);
    EXPECT_NE(LastBox().find("FuseMap Number: File 2194 Device 5828"), std::string::npos) << LastBox();
}

TEST_F(ChainData, SvfAndStaplPseudoDevices)
{
    c.shell.UseLog();
    XcfChainDev svf;
    // Name and file are enough for these devices; the good file below passes with neither family
    // nor operation set.
    svf.SetName("JTAG-SVF");
    svf.SetFile(c.shell.folder.File("absent.svf").c_str());
    EXPECT_EQ(c.view->CheckDataFile(&svf), -1);
    EXPECT_EQ(LastBox(), "File " + c.shell.folder.File("absent.svf") + "\r\n\tSVF file cannot be found.\r\n");
    const std::string bad = Write("bad.svf", "SIR 8 TDI (ff);\nBOGUS;\n");
    svf.SetFile(bad.c_str());
    EXPECT_EQ(c.view->CheckDataFile(&svf), -1);
    EXPECT_EQ(LastBox(), "File " + bad + "\r\nsyntax error at line 2.\r\n(see log file for more details).\r\n");
    const std::string good = Write("good.svf", "SIR 8 TDI (ff);\nRUNTEST 10 TCK;\n");
    svf.SetFile(good.c_str());
    EXPECT_EQ(c.view->CheckDataFile(&svf), 0);
    EXPECT_FALSE(std::string(svf.GetFileTime()).empty());

    XcfChainDev stapl;
    stapl.SetName("JTAG-STAPL");
    stapl.SetFile(c.shell.folder.File("absent.stp").c_str());
    EXPECT_EQ(c.view->CheckDataFile(&stapl), -1);
    EXPECT_EQ(LastBox(), "File " + c.shell.folder.File("absent.stp") + "\r\n\tSTAPL file cannot be found.\r\n");
}

TEST_F(ChainData, BitstreamRefusals)
{
    device.SetFile(c.shell.folder.File("absent.bit").c_str());
    EXPECT_EQ(c.view->CheckDataFile(&device), -1);
    EXPECT_EQ(LastBox(), "Data file cannot be found.\r\n");
    // The file exists now, so the refusal that follows comes from the unknown device name. Its
    // 1000 bytes also supply the numbers checked further down.
    device.SetFile(Write("top.bit", std::string(1000, '\x55')).c_str());
    device.SetName("nosuch");
    EXPECT_EQ(c.view->CheckDataFile(&device), -1);
    EXPECT_EQ(LastBox(), "Invalid Device.\r\n");
    // A device that is no FPGA: rows of its data length (16 bits).
    device.SetName("ks128");
    device.SetOperation("Erase,Program,Verify");
    EXPECT_EQ(c.view->CheckDataFile(&device), 0) << LastBox();
    // 1000 bytes are 8000 bits, and 8000 / 16 bits a row gives the 500 rows expected next.
    EXPECT_EQ(device.GetFuseNumber(), 8000u);
    EXPECT_EQ(device.GetAddressLength(), 500u);
    // A burst operation: one row.
    device.SetOperation("Fast Program");
    EXPECT_EQ(c.view->CheckDataFile(&device), 0) << LastBox();
    // The burst operation keeps all 8000 bits but counts them as a single row.
    EXPECT_EQ(device.GetAddressLength(), 1u);
    EXPECT_EQ(device.GetFuseNumber(), 8000u);
    // The record belongs to the shared list and not to this test, so its backed-up values are put
    // back before leaving.
    Record()->RestoreDeviceBackupValue();
}

// A bitstream of the device; encrypted and made for an SPI configuration
// mode unless plain, or encrypted for JTAG mode.
std::string WriteSpiBitstream(DeviceInfo& device, const std::string& path, bool plain = false, bool jtag = false)
{
    // Builds the fuse rows, merges them into one field, adds the two registers, encrypts on
    // request and writes the file. The result is the path, or an empty string if a step failed,
    // which the callers assert on.
    SvpData data;
    std::vector<unsigned char> row(16);
    for (unsigned r = 0; r < device.GetAddressLength(); ++r) {
        // The bytes run on from row to row and wrap at 256: row 0 holds 0 to 15, row 1 holds 16 to
        // 31, and row 16 starts again at 0.
        for (std::size_t k = 0; k < row.size(); ++k)
            row[k] = static_cast<unsigned char>(r * 16 + k);
        chainview::AddByteField(data, "FuseArray_TDI", row);
    }
    // One field of all rows, as the model reads it.
    SvpData merged;
    SVFDataField* fuses = merged.AddDataField();
    fuses->SetFieldName("FuseArray_TDI");
    // Each AddByteField call above made a field with one row. Fields count from 0 but rows from 1,
    // hence GetDataField(i) with GetRow(1). The 16 bytes of a source row fill the 128 bits of the
    // new one.
    for (int i = 0; i < data.GetDataFieldCount(); ++i) {
        BByteBuffer* to = fuses->AddRow(128);
        BByteBuffer* from = data.GetDataField(i)->GetRow(1);
        for (unsigned k = 0; k < from->GetTotalSize(); ++k)
            to->WriteData(from->ReadData(static_cast<int>(k)));
    }
    chainview::AddByteField(merged, "Control_Register_0_TDI", {1, 0, 0, 0});
    chainview::AddByteField(merged, "Usercode_TDI", {0x12, 0x34, 0x56, 0x78});
    // The log lies beside the bitstream as path + ".log", so a test that looks for leftover files
    // has to allow for it.
    BLog log((path + ".log").c_str(), "a");
    XFPBitstreamModel model;
    // The order of the tests matters: encryption runs only after the model was created and only if
    // plain is false. With plain set, the jtag argument has no effect.
    if (XFPObjectFactory::CreateConfigBitstreamModel(model, device, log, merged) != 0 ||
        (!plain && model.Encrypt(std::vector<unsigned char>(16, 0x5A), jtag ? eConfigJTAG : eConfigSPI) != 0))
        return {};
    XFPHeader header;
    header.SetDeviceProperties(device, nullptr);
    header.SetDesignName("encrypted");
    header.SetBitstreamFormat(eBitstreamBinary);
    header.SetVersion("1.0");
    header.SetOperation("Program");
    // The mode in the header has to agree with the one used for encryption above; a plain file is
    // marked as JTAG.
    header.SetConfigMode(plain || jtag ? eConfigJTAG : eConfigSPI);
    // Both CRC steps come after the encryption, so that the value put in the header belongs to the
    // model as it is written.
    model.AutoCalculateCRC();
    header.SetTransmissionCRC(model.CalculateCRC());
    XFPGenerateBitstream writer(eBitstreamBinary);
    // The header is handed over by address. It is declared before the writer and lives until
    // Generate has returned.
    writer.SetHeader(&header);
    return writer.Generate(path.c_str(), model, false, log, nullptr) == 0 ? path : std::string();
}

TEST_F(ChainData, SpiModeBitstreamIsConvertedForJtagOnlyWhenAsked)
{
    DeviceInfo* r2 = Record("R2T8");
    ASSERT_NE(r2, nullptr);
    const std::string path = WriteSpiBitstream(*r2, c.shell.folder.File("spi.bit"));
    ASSERT_FALSE(path.empty());
    // As the assertions in this test and the next show, the result is 0 for a plain file, 1 for
    // one encrypted for JTAG mode and 2 for one encrypted for SPI mode.
    ASSERT_EQ(IsBitstreamEncrypted(path.c_str(), r2), 2);
    XcfChainDev fpga;
    fpga.SetName("R2T8");
    fpga.SetFamily("BrenvokRovip2");
    fpga.SetOperation("Fast Program");
    fpga.GetDeviceOption()->SetAccessMode("JTAG");
    fpga.SetFile(path.c_str());
    // The bytes before any conversion, against which the command-line case and the save under
    // another name are compared.
    const std::string original = shelltest::ReadText(path);

    // From the command line the file is never replaced unasked.
    c.shell.UseLog();
    c.shell.context.g_bCommandLineMode = true;
    EXPECT_EQ(c.view->CheckDataFile(&fpga), -1);
    EXPECT_EQ(shelltest::ReadText(path), original);
    EXPECT_NE(c.shell.Log().find("Convert it to JTAG mode in the window"), std::string::npos);
    c.shell.context.g_bCommandLineMode = false;

    // Save as another file: the data file moves there, the old one stays.
    c.shell.ui.answers = {1, 0};
    // The answers are used in order: 1 agrees to the conversion and 0 declines to overwrite, so
    // the name for the new file is taken from here.
    c.requests.dataFile = c.shell.folder.File("jtag.bit");
    EXPECT_EQ(c.view->CheckDataFile(&fpga), 0) << LastBox();
    EXPECT_STREQ(fpga.GetFile(), c.shell.folder.File("jtag.bit").c_str());
    EXPECT_EQ(shelltest::ReadText(path), original);
    EXPECT_EQ(IsBitstreamEncrypted(fpga.GetFile(), r2), 1);

    // Overwrite: the data file itself is replaced, keeping its mode, and
    // nothing else is left.
    fpga.SetFile(path.c_str());
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Yes to both questions, so no other file name is used and the converted data goes into
    // spi.bit itself.
    c.shell.ui.answers = {1, 1};
    EXPECT_EQ(c.view->CheckDataFile(&fpga), 0) << LastBox();
    EXPECT_EQ(IsBitstreamEncrypted(path.c_str(), r2), 1);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Looks for leftovers of the replacement, which would be named spi.bit. plus something. The
    // data file has no second dot and passes, and the log from WriteSpiBitstream is let through by
    // name.
    for (const auto& entry : fs::directory_iterator(c.shell.folder.Path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.rfind("spi.bit.", 0) != 0 || name == "spi.bit.log") << name;
    }
    r2->RestoreDeviceBackupValue();
}

// A burst operation takes the bitstream unchanged: it must be one of the
// device, encrypted only for a family with security modes, and encrypted
// when the operation asks for it.
TEST_F(ChainData, BurstBitstreamEncryptionRefusals)
{
    DeviceInfo* r2 = Record("R2T8");
    ASSERT_NE(r2, nullptr);
    const std::string plain = WriteSpiBitstream(*r2, c.shell.folder.File("plain.bit"), true);
    const std::string encrypted = WriteSpiBitstream(*r2, c.shell.folder.File("encrypted.bit"), false, true);
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(encrypted.empty());
    ASSERT_EQ(IsBitstreamEncrypted(plain.c_str(), r2), 0);
    ASSERT_EQ(IsBitstreamEncrypted(encrypted.c_str(), r2), 1);
    const std::string junk = Write("junk.bit", std::string(1000, '\x55'));
    fs::create_directories(c.shell.folder.File("folder.bit"));
    FamilyList* family = c.shell.context.g_pDeviceList->GetFamily("BrenvokRovip2");
    ASSERT_NE(family, nullptr);
    // A copy of the list is needed: the loop empties the family's own list through the reference
    // that this getter returns, and the saved modes are put back at the end.
    const std::vector<std::string> modes = family->GetListProgrammingModeControl();
    struct Case {
        const char* name;
        std::string file;
        const char* operation;
        bool security;
        std::string box; // empty: accepted
    };
    // The same encrypted file is refused or accepted depending on the family's mode list alone,
    // and the same plain file depending on the operation alone.
    const Case cases[] = {
        {"directory", c.shell.folder.File("folder.bit"), "Fast Program", true, "File name given is a directory.\r\n"},
        {"no bitstream of the device", junk, "Fast Program", true, "File " + junk + ": Invalid Bitstream.\r\n"},
        {"encrypted, family without security", encrypted, "Fast Program", false,
         "File " + encrypted + " is encrypted.\r\nThe operation is not supported on this device.\r\n"},
        {"encrypted, family with SECKEYS", encrypted, "Fast Program", true, ""},
        {"plain, operation needs encryption", plain, "Security Fast Program with Encryption Option", true,
         "File " + plain + " is not encrypted.\r\nAn Encrypted File required for this operation.\r\n"},
        {"plain", plain, "Fast Program", true, ""},
    };
    c.shell.UseLog();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        family->GetListProgrammingModeControl() = k.security ? modes : std::vector<std::string>{};
        // A new device for each case, so that sizes or a changed operation from one case cannot
        // reach the next.
        XcfChainDev fpga;
        fpga.SetName("R2T8");
        fpga.SetFamily("BrenvokRovip2");
        fpga.SetOperation(k.operation);
        fpga.GetDeviceOption()->SetAccessMode("JTAG");
        fpga.SetFile(k.file.c_str());
        // Counted before the check because LastBox would still return the text of an earlier case
        // when an accepted file shows no box.
        const std::size_t boxes = c.shell.ui.Texts("box").size();
        if (k.box.empty()) {
            EXPECT_EQ(c.view->CheckDataFile(&fpga), 0) << LastBox();
            EXPECT_EQ(c.shell.ui.Texts("box").size(), boxes) << LastBox();
            EXPECT_EQ(fpga.GetAddressLength(), 1u);
            // The whole file is counted, header included: its size in bytes times 8, in the one
            // row checked above.
            EXPECT_EQ(fpga.GetFuseNumber(), fs::file_size(k.file) * 8);
        } else {
            EXPECT_EQ(c.view->CheckDataFile(&fpga), -1);
            EXPECT_EQ(LastBox(), k.box);
        }
    }
    // The two encryption refusals are logged as well.
    EXPECT_NE(c.shell.Log().find("is encrypted.\r\nThe operation is not supported on this device."), std::string::npos);
    EXPECT_NE(c.shell.Log().find("An Encrypted File required for this operation."), std::string::npos);
    family->GetListProgrammingModeControl() = modes;
    r2->RestoreDeviceBackupValue();
}

// For an FPGA programmed through its fuse data the bitstream becomes the
// device's fuse data at check time; its file time and USERCODE are left as
// they were, and a file that is no bitstream is boxed and logged.
TEST_F(ChainData, FpgaBitstreamBecomesFuseDataAtCheckTime)
{
    DeviceInfo* fpgaRecord = Record("R2F8");
    ASSERT_NE(fpgaRecord, nullptr);
    const std::string path = WriteSpiBitstream(*fpgaRecord, c.shell.folder.File("plain.bit"), true);
    ASSERT_FALSE(path.empty());
    XcfChainDev fpga;
    fpga.SetName("R2F8");
    fpga.SetFamily("BrenvokRovip2F");
    fpga.SetOperation("Erase,Program,Verify");
    fpga.SetFile(path.c_str());
    // These three values are set beforehand to see what the check touches: the checksum is
    // cleared, while the USERCODE and the file time must come through unchanged.
    fpga.SetJedecChecksum("0x1234");
    fpga.GetDeviceOption()->SetUSERCODE("CAFE0001");
    fpga.SetFileTime("earlier");
    ASSERT_EQ(c.view->CheckDataFile(&fpga), 0) << LastBox();
    SVFDataField* fuses = fpga.GetSvpDataStream() ? fpga.GetSvpDataStream()->GetDataField("FuseArray_TDI") : nullptr;
    ASSERT_NE(fuses, nullptr);
    // The number of rows follows the converted fuse field, not the size of the file.
    EXPECT_EQ(fpga.GetAddressLength(), static_cast<uint32_t>(fuses->GetRowCount()));
    EXPECT_EQ(RowBytes(fpga.GetSvpDataStream(), "FuseArray_TDI"), RowBytes(c.view->m_pReadBackData, "FuseArray_TDI"));
    // The chain device holds a copy, not the view's set.
    EXPECT_NE(fpga.GetSvpDataStream(), c.view->m_pReadBackData);
    EXPECT_STREQ(fpga.GetJedecChecksum(), "");
    EXPECT_STREQ(fpga.GetDeviceOption()->GetUSERCODE(), "CAFE0001");
    EXPECT_STREQ(fpga.GetFileTime(), "earlier");

    c.shell.UseLog();
    const std::string junk = Write("junk.bit", std::string(1000, '\x55'));
    fpga.SetFile(junk.c_str());
    EXPECT_LT(c.view->CheckDataFile(&fpga), 0);
    const std::string refusal = "File " + junk + "\r\nError Reading Bitstream File.\r\n";
    EXPECT_EQ(LastBox(), refusal);
    EXPECT_NE(c.shell.Log().find("Error Reading Bitstream File."), std::string::npos);
    fpgaRecord->RestoreDeviceBackupValue();
}

TEST_F(ChainData, IscFamilyAndDeviceRefusals)
{
    // The file exists, but this family is refused before its content matters. The last step gives
    // the same file to the right family and gets another message, now about the content.
    device.SetFamily("Kestro CPLD");
    device.SetFile(Write("a.isc", "x").c_str());
    EXPECT_EQ(c.view->CheckDataFile(&device), -1);
    EXPECT_EQ(LastBox(), "File " + c.shell.folder.File("a.isc") + ": Data File invalid.\r\n");
    device.SetFamily("Kestro Secure");
    device.SetFile(c.shell.folder.File("absent.isc").c_str());
    EXPECT_EQ(c.view->CheckDataFile(&device), -1);
    EXPECT_EQ(LastBox(), "File " + c.shell.folder.File("absent.isc") + "\r\n\tISC data file cannot be found.\r\n");
    device.SetFile(c.shell.folder.File("a.isc").c_str());
    EXPECT_EQ(c.view->CheckDataFile(&device), -1);
    EXPECT_EQ(LastBox(), "File " + c.shell.folder.File("a.isc") + ":\r\n ISC data file invalid for this device.\r\n");
}

TEST_F(ChainData, JedecReadThenSavedAsIscPassesTheIscCheck)
{
    const std::string isc = SavedIscOfAJedecFile();
    ASSERT_TRUE(fs::exists(isc));
    device.SetFile(isc.c_str());
    // The check converts the file and leaves the result in the device's own stream, which is
    // compared below with the set that the file was saved from.
    ASSERT_EQ(c.view->CheckDataFile(&device), 0) << LastBox();
    EXPECT_EQ(RowBytes(device.GetSvpDataStream(), "FuseArray_TDI"), RowBytes(c.view->m_pReadBackData, "FuseArray_TDI"));
    EXPECT_FALSE(std::string(device.GetJedecChecksum()).empty());
}

// The ISC check holds the file's data CRC and transmission CRC against the
// data it converts: a data CRC of another case still matches, a wrong one
// refuses the file, a wrong transmission CRC is only a warning and four
// zeros skip that test.
TEST_F(ChainData, TheIscCheckTestsTheFilesDataAndTransmissionCrcs)
{
    const std::string text = shelltest::ReadText(SavedIscOfAJedecFile());
    const std::size_t header = text.find("-- DATA_CRC = ");
    ASSERT_NE(header, std::string::npos) << text;
    // The text "-- DATA_CRC = " is 14 characters long, so this is the position of the first CRC
    // digit; eight digits follow.
    const std::size_t crcAt = header + 14;
    const std::string dataCrc = text.substr(crcAt, 8);
    ASSERT_EQ(dataCrc.find_first_not_of("0123456789ABCDEF"), std::string::npos) << dataCrc;
    ASSERT_GT(text.size(), 4u);
    // The file ends with the four digits of the transmission CRC and no newline, so cutting four
    // characters leaves everything in front of it.
    const std::string body = text.substr(0, text.size() - 4);

    std::string lower = dataCrc;
    // The cast to unsigned char is required, since tolower is undefined for negative values other
    // than EOF.
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Picks a number that is sure to differ from the real CRC, even if that happens to be
    // 00000001.
    const std::string otherCrc = dataCrc == "00000001" ? "00000002" : "00000001";
    // Swaps the eight digits in place and ends the file with four zeros, so that the data CRC is
    // the one thing under test.
    const auto withDataCrc = [&](const std::string& crc) {
        return body.substr(0, crcAt) + crc + body.substr(crcAt + 8) + "0000";
    };
    struct Case {
        const char* name;
        std::string file;
        int result;
        const char* box; // null: none
    };
    const Case cases[] = {
        {"as written", text, 0, nullptr},
        // A changed header changes the transmission CRC too: zeros skip it.
        {"data CRC in lower case", withDataCrc(lower), 0, nullptr},
        {"another data CRC", withDataCrc(otherCrc), -1, "Data CRC does not match."},
        {"another transmission CRC", body + (text.substr(text.size() - 4) == "0001" ? "0002" : "0001"), 0,
         "Transmission CRC does not match."},
        {"transmission CRC of zeros", body + "0000", 0, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string variant = Write("variant.isc", k.file);
        // Emptied for each case, so that a stream found afterwards must come from this very check.
        device.SetSvpDataStream(nullptr);
        device.SetFile(variant.c_str());
        const std::size_t boxes = c.shell.ui.Texts("box").size();
        EXPECT_EQ(c.view->CheckDataFile(&device), k.result) << LastBox();
        if (!k.box) {
            EXPECT_EQ(c.shell.ui.Texts("box").size(), boxes) << LastBox();
            continue;
        }
        ASSERT_GT(c.shell.ui.Texts("box").size(), boxes);
        EXPECT_NE(LastBox().find(k.box), std::string::npos) << LastBox();
        EXPECT_NE(LastBox().find(variant), std::string::npos) << LastBox();
        // A refused file leaves no data in the device; a file with a mere warning is loaded in
        // spite of its box.
        EXPECT_EQ(device.GetSvpDataStream() != nullptr, k.result == 0);
    }
}

TEST_F(ChainData, SavedJedecReadsBackToTheSameFuses)
{
    const std::string jed = Write("src.jed", Jedec("G0*\n"));
    ASSERT_GE(c.view->ReadDataFile(jed, Record(), 1, "TQFP44", &device), 0) << LastBox();
    // The rows are copied out because the second ReadDataFile puts its own result into
    // m_pReadBackData. Row r of the file is entry r - 1 here.
    std::vector<std::vector<int>> before;
    for (int r = 1; r <= 8; ++r)
        before.push_back(RowBytes(c.view->m_pReadBackData, "FuseArray_TDI", r));
    const std::string readBack = WriteFuseData("read.bjd", c.view->m_pReadBackData);

    const std::string out = c.shell.folder.File("out.JED");
    ASSERT_GE(c.view->SaveReadData(readBack.c_str(), out, Record(), 1, "TQFP44"), 0) << LastBox();
    ASSERT_GE(c.view->ReadDataFile(out, Record(), 1, "TQFP44", &device), 0) << LastBox();
    for (int r = 1; r <= 8; ++r)
        EXPECT_EQ(RowBytes(c.view->m_pReadBackData, "FuseArray_TDI", r), before[static_cast<std::size_t>(r - 1)]) << r;
    // Only the output is left in the folder, no temporary file.
    int files = 0;
    // Counts every name that begins with out.JED, so a temporary file named after the output would
    // raise the count above 1.
    for (const auto& entry : fs::directory_iterator(c.shell.folder.Path()))
        files += entry.path().filename().string().rfind("out.JED", 0) == 0 ? 1 : 0;
    EXPECT_EQ(files, 1);
}

// The saved file replaces the old one as the user had it: its mode stays,
// and a link stays a link to the file it names, which gets the new data.
TEST_F(ChainData, SavedReadBackKeepsTheModeAndLinkOfTheFile)
{
    const std::string jed = Write("src.jed", Jedec("G0*\n"));
    ASSERT_GE(c.view->ReadDataFile(jed, Record(), 1, "TQFP44", &device), 0) << LastBox();
    const std::string readBack = WriteFuseData("read.bjd", c.view->m_pReadBackData);
    const std::string real = Write("kept.jed", "old");
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(real, mode);
    const std::string link = c.shell.folder.File("link.jed");
    // The link names its target without a folder, which is resolved from the folder of the link,
    // so it points to the file written above.
    fs::create_symlink("kept.jed", link);
    ASSERT_GE(c.view->SaveReadData(readBack.c_str(), link, Record(), 1, "TQFP44"), 0) << LastBox();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::status(real).permissions(), mode);
    // The text of the target itself is read here, which shows that the new data went through the
    // link.
    EXPECT_NE(shelltest::ReadText(real), "old");
    ASSERT_GE(c.view->ReadDataFile(link, Record(), 1, "TQFP44", &device), 0) << LastBox();
    // An output that cannot be written is refused before anything is done.
    EXPECT_EQ(c.view->SaveReadData(readBack.c_str(), c.shell.folder.File("absent/o.jed"), Record(), 1, "TQFP44"), -1);
    EXPECT_NE(LastBox().find("JEDEC file or path is invalid. Cannot open file."), std::string::npos) << LastBox();
}

TEST_F(ChainData, ReadBackRefusalsLeaveNothingBehind)
{
    EXPECT_EQ(c.view->SaveReadData(c.shell.folder.File("absent.bjd").c_str(), c.shell.folder.File("o.jed"), Record(),
                                   1, "TQFP44"),
              -1);
    EXPECT_EQ(LastBox(), "File not Found:" + c.shell.folder.File("absent.bjd") + "\r\n");

    // A secured Dunor2 device: answering No writes nothing.
    SvpData data;
    // With the d2-4 record, this status byte is enough for the device to count as secured and for
    // the question to be asked.
    chainview::AddByteField(data, "STATUS_BIT", {0x80});
    const std::string readBack = WriteFuseData("status.bjd", &data);
    c.shell.ui.answers = {0};
    const std::string out = c.shell.folder.File("secured.jed");
    EXPECT_EQ(c.view->SaveReadData(readBack.c_str(), out, Record("d2-4"), 1, "TQFP44"), -1);
    EXPECT_EQ(c.shell.ui.Texts("yesno").back(),
              "The device secured. The readback data will contains all 0.\r\nDo you want to continue?\r\n");
    // The wait window closed before the question.
    const auto& events = c.shell.ui.Events();
    // The last two events are looked at, so at least two must exist; otherwise size() - 2 would
    // wrap around to a huge index.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2].kind, "stopwait");
    EXPECT_EQ(events.back().kind, "yesno");
    EXPECT_FALSE(fs::exists(out));
    // A search anywhere in the name, so that a temporary file derived from secured.jed is found as
    // well.
    for (const auto& entry : fs::directory_iterator(c.shell.folder.Path()))
        EXPECT_EQ(entry.path().filename().string().find("secured.jed"), std::string::npos);
}

TEST_F(ChainData, ReadBackDisplays)
{
    SvpData data;
    chainview::AddByteField(data, "DONE_BIT", {0x04});
    chainview::AddByteField(data, "STATUS_BIT", {0x12, 0x34});
    chainview::AddByteField(data, "CONFIG_BIT", {0x12, 0x35});
    chainview::AddByteField(data, "ID", {0x01, 0x23, 0x45, 0x6B});
    chainview::AddByteField(data, "BSCAN_TDO", {0xA5, 0x0F});
    const std::string file = WriteFuseData("read.bjd", &data);
    const char* f = file.c_str();

    std::string out;
    EXPECT_EQ(c.view->DisplayID(f, out), 0);
    EXPECT_EQ(out, "0123456B");
    // The three display methods share one signature, so a pointer to member lets one table and one
    // loop serve them all.
    struct BitCase {
        int (chainview::CMyListView::*display)(const char*, std::string&, int);
        int bit;
        const char* shown;
    };
    using V = chainview::CMyListView;
    // Bits count from 1 at the low end: 0x04 is binary 100, so bit 3 is 1 and bit 1 is 0, and the
    // low bits of 0x1235 are 101, giving 1, 0, 1 for bits 1 to 3. The whole value is asked for
    // with -1 for the status but with 0 for the configuration, where it is padded to eight digits.
    const BitCase cases[] = {
        {&V::DisplayDoneBit, 3, "1"},      {&V::DisplayDoneBit, 1, "0"},        {&V::DisplayStatusBit, -1, "0x1234"},
        {&V::DisplayStatusBit, 1, "0x00"}, {&V::DisplayConfigBits, 0, "0x00001235"}, {&V::DisplayConfigBits, 1, "0x01"},
        {&V::DisplayConfigBits, 2, "0x00"}, {&V::DisplayConfigBits, 3, "0x01"},
    };
    for (const BitCase& k : cases) {
        out.clear();
        // The parentheses around the member access are needed, because a call binds more tightly
        // than ->*.
        EXPECT_EQ((c.view.get()->*k.display)(f, out, k.bit), 0);
        EXPECT_EQ(out, k.shown) << k.bit;
    }
    XcfChainDev target;
    EXPECT_EQ(c.view->DisplayBoundaryScanRegister(f, &target), 0);
    EXPECT_STREQ(target.GetDeviceOption()->GetTDOIOVector(), "A50F");
    // The file holds no control register field, so asking for register 1 must fail.
    EXPECT_EQ(c.view->DisplayControlRegister(f, out, 1), -1);
    EXPECT_EQ(LastBox(), "\r\nError Read Control Register 1\r\n");
    EXPECT_EQ(c.view->DisplayID(c.shell.folder.File("none.bjd").c_str(), out), -1);
    EXPECT_EQ(LastBox(), "File not Found:" + c.shell.folder.File("none.bjd") + "\r\n");
}

TEST_F(ChainData, UsercodeAndChecksumDisplays)
{
    SvpData data;
    // 0x41 and 0x42 are A and B, 0x2E is a real dot, and 0x7F cannot be printed and is shown as a
    // dot too, which gives "AB..".
    chainview::AddByteField(data, "Usercode_TDI", {0x41, 0x42, 0x2E, 0x7F});
    const std::string file = WriteFuseData("uc.bjd", &data);
    tarkon::WriteSetting(c.shell.context, "DisplayUES Options", "HexaDecimal", "FALSE");
    tarkon::WriteSetting(c.shell.context, "DisplayUES Options", "ASCII", "TRUE");
    tarkon::WriteSetting(c.shell.context, "DisplayUES Options", "Decimal", "FALSE");
    std::string out;
    ASSERT_EQ(c.view->DisplayUsercode(file.c_str(), Record(), 1, out), 0) << LastBox();
    EXPECT_EQ(out, "AB..");
    // A missing key reads as the hexadecimal form.
    tarkon::WriteSetting(c.shell.context, "DisplayUES Options", "Decimal", "");
    // ASCII is still set to TRUE from above, and yet the result is hexadecimal.
    ASSERT_EQ(c.view->DisplayUsercode(file.c_str(), Record(), 1, out), 0);
    EXPECT_EQ(out, "0x41422E7F");

    const std::string jed = Write("sum.jed", Jedec("G0*\nC065A*\n"));
    ASSERT_GE(c.view->ReadDataFile(jed, Record(), 1, "TQFP44", &device), 0) << LastBox();
    const std::string fuses = WriteFuseData("sum.bjd", c.view->m_pReadBackData);
    unsigned long sum = 0;
    EXPECT_GE(c.view->DisplayChecksum(nullptr, fuses.c_str(), Record(), 1, "TQFP44", &sum), 0) << LastBox();
    // This is the byte sum of the rows in kRows, 1626, and also the value in the file's C field.
    EXPECT_EQ(sum, 0x065Aul);
    // A marker value: with an .rbt name the call reports success but leaves the sum as it was.
    sum = 7;
    EXPECT_EQ(c.view->DisplayChecksum("top.rbt", fuses.c_str(), Record(), 1, "TQFP44", &sum), 0);
    EXPECT_EQ(sum, 7ul);
}

TEST_F(ChainData, ReadDataFileAddsTheSendraWordAndRefusesBadKeys)
{
    const std::string jed = Write("s.jed", Jedec("G0*\n"));
    XcfChainDev sendra;
    sendra.SetName("s32");
    sendra.SetFamily("Sendra");
    sendra.SetOperation("Erase,Program,Verify");
    // Set on the device and not in the file. The CONFIG_TDI row checked below is something the
    // JEDEC text does not contain.
    sendra.SetByteShiftControl(true);
    ASSERT_GE(c.view->ReadDataFile(jed, Record("s32"), 1, "TQFP44", &sendra), 0) << LastBox();
    EXPECT_EQ(RowBytes(c.view->m_pReadBackData, "CONFIG_TDI"), (std::vector<int>{0xFF, 0xFF, 0xFF, 0xFC}));

    const std::string enc = Write("e.jed", Jedec("NOTE ENCRYPTED JEDEC*\nG3*\n"));
    // The security option is created here and used again further down. G is not a hexadecimal
    // digit, so this key is refused.
    device.GetDeviceOption()->NewSecurityOption()->SetSecurityKey("12G4");
    EXPECT_LT(c.view->ReadDataFile(enc, Record(), 1, "TQFP44", &device), 0);
    EXPECT_EQ(LastBox(), "File " + enc + "\r\nThe security key is not 32 hexadecimal digits.\r\n");
    // A refused read leaves the set empty, with nothing remaining of the Sendra data read just
    // before.
    EXPECT_EQ(c.view->m_pReadBackData->GetDataFieldCount(), 0);
    // A key shorter than 32 digits is accepted and filled up with zeros at the end: 1A2B becomes
    // the bytes 1A, 2B and fourteen zeros.
    device.GetDeviceOption()->GetSecurityOption()->SetSecurityKey("1A2B");
    ASSERT_GE(c.view->ReadDataFile(enc, Record(), 1, "TQFP44", &device), 0) << LastBox();
    std::vector<int> key(16, 0);
    key[0] = 0x1A;
    key[1] = 0x2B;
    EXPECT_EQ(RowBytes(c.view->m_pReadBackData, "SecurityKey"), key);
    EXPECT_TRUE(c.view->m_pReadBackData->GetEncrypted());
    // The 3 comes from the G3 field of the file.
    EXPECT_EQ(c.view->m_pReadBackData->GetSecurity(), 3);
}

// What an encrypted JEDEC file adds beside its fuses: the chain CRCs as the
// USERCODE of a device behind the first, and the zu_ASSP USERCODE.
TEST_F(ChainData, ReadDataFileAddsTheChainCrcAndZuAsspUsercodes)
{
    struct Case {
        const char* name;
        std::string notes;
        int position;
        std::vector<int> chainUsercode; // empty: the file's own stays
        std::vector<int> zuAsspUsercode; // empty: no such field
    };
    const char* crcNotes = "NOTE ENCRYPTED JEDEC*\nNOTE CHAIN FRAME CRC: 12AB*\nNOTE CHAIN DATA CRC: 34CD*\nG0*\n";
    const char* zuAssp = "NOTE ZU_ASSP ENABLED*\nNOTE ZU_ASSP 1A2B3C4D*\nG0*\n";
    // The two CRC notes are joined in the order frame, data: 12AB and 34CD become the bytes 12 AB
    // 34 CD. The first two cases differ in the position alone, and the last two in the encryption
    // note alone.
    const Case cases[] = {
        {"chain CRCs, second device", crcNotes, 2, {0x12, 0xAB, 0x34, 0xCD}, {}},
        {"chain CRCs, first device", crcNotes, 1, {}, {}},
        {"encrypted zu_ASSP", std::string("NOTE ENCRYPTED JEDEC*\n") + zuAssp, 1, {}, {0x1A, 0x2B, 0x3C, 0x4D}},
        {"plain zu_ASSP of another family than Juvo2", zuAssp, 1, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string jed = Write("extras.jed", Jedec(k.notes));
        device.SetPos(static_cast<uint16_t>(k.position));
        ASSERT_GE(c.view->ReadDataFile(jed, Record(), 1, "TQFP44", &device), 0) << LastBox();
        const SvpData* data = c.view->m_pReadBackData;
        // The flag has to go along with the replacement: set when the USERCODE was made from the
        // chain CRCs, clear when it was not.
        EXPECT_EQ(data->GetUpdatedCRC(), !k.chainUsercode.empty());
        if (!k.chainUsercode.empty())
            EXPECT_EQ(RowBytes(data, "Usercode_TDI"), k.chainUsercode);
        else
            EXPECT_NE(RowBytes(data, "Usercode_TDI"), (std::vector<int>{0x12, 0xAB, 0x34, 0xCD}));
        EXPECT_EQ(RowBytes(data, "zuASSP_Usercode_TDI"), k.zuAsspUsercode);
    }
}

} // namespace
