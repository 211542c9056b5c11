/*
 * Feeds XfpCodec from a device record, single variables, an ISC file, fuse data and TDO bytes, and
 * checks what it keeps, together with its CRC register and its error texts. Values go in through
 * the codec's own calls and mostly come back through XfpCodecPeer as hex text, so an expectation
 * fixes the byte order as well as the value. Tests that read LogText first call InitXFPFile, which
 * opens the message file before it reports the missing script. Repeats differ by source: a second
 * device overwrites the parameters, while a second load of the same buffers is refused.
 */
#include <gtest/gtest.h>

#include "base/BLog.h"
#include "bitstream/tests/XfpCodecPeer.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "fusedata/SvpData.h"

namespace {

using xfptest::Hex;
using xfptest::RowsOf;
using xfptest::ScriptFixture;

std::string StreamOf(XfpCodec& codec, const char* name)
{
    const BVariable* v = XfpCodecPeer::Parameter(codec, name);
    return v == nullptr ? "<none>" : Hex(xfp::AsString(v->GetString()));
}

TEST(DeviceDataTest, ParametersOfTheDeviceRecord)
{
    DeviceList database;
    FamilyList& family = *database.NewFamily();
    DeviceInfo& device = *family.NewDevice();
    // The value is not its own mirror image: reversing all 32 bits of 0x80000003 gives 0xC0000001,
    // so the plain and the flipped parameter can't be confused.
    device.SetjtagDeviceID(0x80000003);
    // 13 is no multiple of 8, which separates the two byte lengths: 13 / 8 is 1 for the
    // non-adjusted one, and rounding up gives 2.
    device.SetBitstreamColWidth(13);
    // 4660 is 0x1234; with bit 23 set in a 24-bit field it becomes the text "801234".
    device.SetAddressLength(4660);
    device.SetARCHRow(7);
    XfpCodec codec;
    codec.AddDeviceInfoParameter(device);
    EXPECT_EQ(StreamOf(codec, "__IDCODE__"), "80 00 00 03");
    EXPECT_EQ(StreamOf(codec, "__FLIP_IDCODE__"), "C0 00 00 01");
    EXPECT_EQ(XfpCodecPeer::Parameter(codec, "__DATA_LENGTH__")->GetInteger(), 13);
    EXPECT_EQ(XfpCodecPeer::Parameter(codec, "__DATA_LENGTH_BYTE__")->GetInteger(), 2);
    EXPECT_EQ(XfpCodecPeer::Parameter(codec, "__DATA_LENGTH_BYTE_NON_ADJUSTED__")->GetInteger(), 1);
    EXPECT_EQ(XfpCodecPeer::Parameter(codec, "__ROW_LENGTH__")->GetInteger(), 4660);
    EXPECT_EQ(XfpCodecPeer::Parameter(codec, "__EMB_LENGTH__")->GetInteger(), 7);
    EXPECT_EQ(XfpCodecPeer::Parameter(codec, "__WRITE_INC_ROW_LENGTH__")->GetString(), "801234");

    // A second device replaces the values; bit 23 of the row count is always set.
    DeviceInfo& other = *family.NewDevice();
    other.SetjtagDeviceID(1);
    // Bit 23 is already set here. The result must still be "801234", so the bit is ORed in; adding
    // 0x800000 would carry out of the 24 bits.
    other.SetAddressLength(0x800000 | 4660);
    codec.AddDeviceInfoParameter(other);
    EXPECT_EQ(StreamOf(codec, "__IDCODE__"), "00 00 00 01");
    EXPECT_EQ(StreamOf(codec, "__FLIP_IDCODE__"), "80 00 00 00");
    EXPECT_EQ(XfpCodecPeer::Parameter(codec, "__WRITE_INC_ROW_LENGTH__")->GetString(), "801234");
    // A record with no values set still yields a parameter: a row count of 0 with bit 23 set is
    // "800000".
    DeviceInfo& none = *family.NewDevice();
    codec.AddDeviceInfoParameter(none);
    EXPECT_EQ(XfpCodecPeer::Parameter(codec, "__WRITE_INC_ROW_LENGTH__")->GetString(), "800000");
}

TEST(DeviceDataTest, DeviceParameterTables)
{
    XfpCodec codec;
    // Both variables are named "A" but hold different values. The second is refused, and the
    // lookup below must still return the address of the first.
    BVariable a(BCString("A"), 1), again(BCString("A"), 2);
    const BVariable c(BCString("C"), 3);
    EXPECT_TRUE(codec.AddDeviceParameter(&a));
    EXPECT_FALSE(codec.AddDeviceParameter(&again));
    EXPECT_FALSE(codec.AddDeviceParameter(nullptr));
    EXPECT_TRUE(codec.AddConstDeviceParameter(&c));
    EXPECT_EQ(codec.GetDeviceParameter(BCString("A")), &a) << "the stored variable, not a copy";
    EXPECT_EQ(codec.GetConstDeviceParameter(BCString("C")), &c);
    // The const and the non-const variables sit in separate tables, so a name entered in one is
    // not found through the other.
    EXPECT_EQ(codec.GetDeviceParameter(BCString("C")), nullptr);
}

TEST(DeviceDataTest, IscDataFileIntoBuffers)
{
    ScriptFixture f;
    // -2 is the expected answer for the missing script; the call is made for the message file that
    // the LogText checks below read.
    ASSERT_EQ(f.codec.InitXFPFile("unused.xfp", TARKON_BIN_DIR, f.Log().c_str()), -2);
    const std::string file = std::string(TARKON_SOURCE_DIR) + "/bitstream/tests/data/rows.isc";
    ASSERT_EQ(f.codec.LoadISCFile(BCString(file.c_str())), 0) << f.LogText();
    // RowsOf puts "|" between rows, so this also shows that rows of unequal length, here 2, 2 and
    // 1 bytes, keep their own size.
    EXPECT_EQ(RowsOf(f.codec, "FUSE_DATA"), "0A 1B|2C 3D|0A");
    EXPECT_EQ(RowsOf(f.codec, "USERCODE"), "12 34 56 78");
    EXPECT_EQ(RowsOf(f.codec, "EMPTY"), "");

    EXPECT_EQ(f.codec.LoadISCFile(BCString(file.c_str())), -8) << "the buffers exist already";
    EXPECT_NE(f.LogText().find("XFP Error: failed to create datastream \"FUSE_DATA\".\n"), std::string::npos);
    EXPECT_EQ(f.codec.LoadISCFile(BCString("/nonexistent.isc")), -983);
    EXPECT_NE(f.LogText().find("XFP Error: failed to open ISC data file \"/nonexistent.isc\".\n"), std::string::npos);
}

TEST(DeviceDataTest, FuseDataIntoBuffers)
{
    SvpData data;
    SVFDataField* field = data.AddDataField();
    field->SetFieldName("FuseArray_TDI");
    for (const int first : {0x12, 0xAB}) {
        BByteBuffer* row = field->AddRow(12);
        // Two bytes go into each row and both must come back whole, in the order written and with
        // the rows in the order added.
        row->WriteData(first);
        row->WriteData(0x0F);
    }
    XfpCodec codec;
    ASSERT_EQ(codec.SetISCData(data), 0);
    EXPECT_EQ(RowsOf(codec, "FuseArray_TDI"), "12 0F|AB 0F");
    EXPECT_EQ(codec.SetISCData(data), -8);
}

TEST(DeviceDataTest, TdoDataIsTakenInOrder)
{
    XfpCodec codec;
    EXPECT_EQ(codec.SetTDODataVec({}), 0);
    // Starts non-empty to show that the call replaces the string's content, even when there is
    // nothing to hand out.
    std::string out = "x";
    EXPECT_EQ(XfpCodecPeer::Tdo(codec, out, 2), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(codec.SetTDODataVec({1, 2, 3}), 1);
    XfpCodecPeer::Tdo(codec, out, 2);
    EXPECT_EQ(Hex(out), "01 02");
    // Asks for 5 bytes when one of the three is left: the rest is delivered without padding.
    XfpCodecPeer::Tdo(codec, out, 5);
    EXPECT_EQ(Hex(out), "03");
}

TEST(DeviceDataTest, ImageCrcIsTheTransmissionCrc)
{
    XfpCodec codec;
    ASSERT_EQ(XfpCodecPeer::WriteToImage(codec, "123456789"), 0);
    // The register holds the CRC with its bits reversed: 0x177F read backwards is 0xFEE8, the
    // value that "crc16" delivers below.
    EXPECT_EQ(codec.GetCRC(), 0x177F);
    std::string out;
    ASSERT_EQ(XfpCodecPeer::Register(codec, out, "crc16"), 0);
    EXPECT_EQ(Hex(out), "FE E8") << "the CRC-16/UMTS value, most significant byte first";
    XfpCodec other;
    EXPECT_EQ(other.GetCRC(), 0) << "each codec has its own register";
}

TEST(ErrorMessagesTest, CatalogueTexts)
{
    struct Case {
        int code;
        const char* text;
        const char* logged;
    };
    // Expected texts are compared byte for byte, so line breaks count, as does whether a code uses
    // its text at all (-970 ignores "t"). The last case holds percent signs to show that the text
    // is inserted as data and not used as a format.
    const Case cases[] = {
        {-994, "cnt", "XFP Error: undeclared indentifier \"cnt\".\n"},
        {-994, nullptr, "XFP Error: undeclared indentifier.\n"},
        {-993, "x", "XFP Error: unsupported conversion."},
        {-5, nullptr, "XFP Error: error processing XFP file.\n"},
        {-970, "t", "XFP Error: error processing XFP file.\n"},
        {-960, "70000", "XFP Error: 70000 exceeds 65535.\n"},
        {-975, "F", "XFP Error: frame \"F\" does not exist.\n"},
        {-987, "A", "XFP Error: transmission CRC verifiy fail.\nA"},
        {-973, "B", "XFP Error: data CRC error.\nB\n"},
        {-996, "100% %s", "XFP Error: syntax error near \"100% %s\".\n"},
    };
    ScriptFixture f;
    // The message file is opened even though the script is missing.
    ASSERT_EQ(f.codec.InitXFPFile("unused.xfp", TARKON_BIN_DIR, f.Log().c_str()), -2);
    for (const Case& c : cases) {
        // The message file grows with each case, so only the part added by this call is compared.
        const std::size_t before = f.LogText().size();
        EXPECT_EQ(f.codec.WriteError(c.code, c.text), c.code);
        const std::string text = f.LogText().substr(before);
        ASSERT_GE(text.size(), 26u) << "a time stamp and the message";
        EXPECT_EQ(text.substr(26), c.logged);
    }
    XfpCodec silent;
    EXPECT_EQ(silent.WriteError(-994, "x"), -994) << "no destination: the message is dropped";
}

TEST(ErrorMessagesTest, AttachedLogTakesTheMessages)
{
    ScriptFixture f;
    ASSERT_EQ(f.codec.InitXFPFile("unused.xfp", TARKON_BIN_DIR, f.Log().c_str()), -2);
    const std::size_t before = f.LogText().size();
    const std::string logName = f.dir.File("writer.log");
    BLog log(logName.c_str(), "a");
    EXPECT_EQ(f.codec.GenerateIntelHex(f.dir.File("x.hex").c_str(), 16, HexFileParameters::eIntelExtendedLinear,
                                       std::vector<unsigned char>{}, &log, nullptr),
              -981);
    // The log is still open when its file is read, so the message has to be in the file by the
    // time the call returns.
    EXPECT_NE(xfptest::ReadFile(logName).find("XFP Error: missing bitstream image.\n"), std::string::npos);
    EXPECT_EQ(f.LogText().size(), before) << "nothing reaches the message file while a log is attached";
    f.codec.WriteError(-1, nullptr);
    EXPECT_NE(f.LogText().find("XFP Error: invalid XFP file format.\n"), std::string::npos)
        << "the log is attached for its call only";
}

} // namespace
