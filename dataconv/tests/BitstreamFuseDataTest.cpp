/*
 * Tests the readers that turn text and binary bitstreams into fuse-data fields, along with the
 * functions that report the size of such files. Small handwritten files on a device without a
 * signature pin down single rules: which bytes are blanked, how digits are packed, how rows are
 * cut and filled up. Files generated from seeded designs are compared with the bitstream model
 * instead. The remaining tests cover usercodes, encrypted files, return codes, and the state a
 * conversion leaves in the device record and the log setting.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dataconv/bitstream/BitstreamCodec.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "dataconv/tests/BitTestSupport.h"

namespace fs = std::filesystem;

namespace {

using bittest::Bytes;

// GoogleTest builds a new fixture for each test, so the device database, scratch directory and
// fixed clock in bench are not carried from one test to the next.
class BitstreamFuseData : public ::testing::Test {
protected:
    bittest::Bench bench;

    // A device of rows of `width` bits without a signature, so that no model is built.
    std::unique_ptr<DeviceInfo> Plain(uint32_t rows, uint32_t width)
    {
        auto d = bench.db.Get("RV-T8");
        // The sizes go into the backup values and are then restored from them. A conversion that
        // puts the record back at its backup values thus returns to these sizes and not to the
        // database's.
        d->SetBackupAddressLength(rows);
        d->SetBackupDataLength(width);
        d->SetBackupFuseNumber(rows * width);
        d->RestoreDeviceBackupValue();
        d->SetPhysicalUESLength(0);
        return d;
    }

    std::string File(const char* name, const std::string& bytes)
    {
        const std::string path = bench.dir / name;
        jedtest::WriteFile(path, bytes);
        return path;
    }
};

TEST_F(BitstreamFuseData, TextBitstreamsByTheirCharacters)
{
    struct Case {
        const char* what;
        std::string text;
        Bytes bytes;        // in shift order
        unsigned long bits; // RBTCheck
    };
    // Traces: in the first case the four nonblank characters of the header line become four 0xFF
    // bytes, and sixteen digits pack into 0x0F and 0x33, together 48 bits. In the second, X counts
    // as 0, so 1X1X1X1X is 0xAA. In the fourth, H gives 0xFF, "1000//01" is read as 10000001 or
    // 0x81, the next line gives 0x01, and the lone "11" fills no byte. In the last, the CR adds
    // nothing.
    const Case cases[] = {
        {"four header characters, sixteen bits",
         "Ab c\tD\n0000111100110011\n",
         {0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x33},
         48},
        {"other characters are zeros, blanks are passed over", "1X1X 1X1X\n11110000\n", {0xAA, 0xF0}, 16},
        {"bits past the last byte are dropped", "11110000\n1010\n", {0xF0}, 8},
        // The first bit line is taken whole; after it "//" ends a line.
        {"comment and empty lines", "// note\n\nH\n// again\n1000//01\n0000 0001 // end\n11\n", {0xFF, 0x81, 0x01}, 24},
        {"CR LF lines", "H\r\n11111110\r\n", {0xFF, 0xFE}, 16},
    };
    for (const Case& c : cases) {
        auto d = Plain(1, 64);
        const std::string path = File("t.rbt", c.text);
        SvpData data;
        ASSERT_EQ(RBT2SVFPlus(path.c_str(), d.get(), 0, &data, "", "", ""), 0) << c.what;
        Bytes expected = c.bytes;
        // A 64-bit row holds 8 bytes, so the first case's 6 bytes are followed by two of 0xFF.
        expected.resize(8, 0xFF); // the rest of the 64-bit row stays erased
        EXPECT_EQ(bittest::ShiftOrder(data, "FuseArray_TDI"), expected) << c.what;
        unsigned long bits = 0;
        // The text check answers 1 on success, where BITCheck answers 0.
        EXPECT_EQ(RBTCheck(path.c_str(), bits), 1) << c.what;
        EXPECT_EQ(bits, c.bits) << c.what;
        // Without a signature the conversion adds neither a usercode nor an ID field.
        EXPECT_EQ(data.GetDataFieldCount(), 1) << c.what;
    }
}

TEST_F(BitstreamFuseData, BinaryHeadersAreBlanked)
{
    auto d = Plain(1, 128);
    // The literal is split around "abcd" because a hexadecimal escape takes in all hex digits that
    // follow it, and these letters are hex digits. The explicit length of 12 keeps the NUL bytes
    // in the string.
    const std::string path = File("t.bit", std::string("\xFF\x00"
                                                       "abcd"
                                                       "\x00\xFF\xFF\xBD\xB3\x12",
                                                       12));
    SvpData data;
    ASSERT_EQ(BIT2SVFPlus(path.c_str(), d.get(), 0, &data, "", "", ""), 0);
    // The first seven bytes, up to and including the second 0x00, come out as 0xFF. The five
    // behind them are kept, and four more of 0xFF fill the 16-byte row.
    Bytes expected(7, 0xFF);
    for (unsigned char b : {0xFF, 0xFF, 0xBD, 0xB3, 0x12})
        expected.push_back(b);
    expected.resize(16, 0xFF);
    EXPECT_EQ(bittest::ShiftOrder(data, "FuseArray_TDI"), expected);
    // Starts at a value no whole number of bytes can give, so the 96 below must have been set by
    // the call. It is 12 bytes times 8, header included.
    unsigned long bits = 7;
    EXPECT_EQ(BITCheck(path.c_str(), bits), 0);
    EXPECT_EQ(bits, 96u);
    // An empty file leaves the size as it was.
    const std::string empty = File("e.bit", "");
    EXPECT_EQ(BITCheck(empty.c_str(), bits), 0);
    EXPECT_EQ(bits, 96u);
}

TEST_F(BitstreamFuseData, RowsOfTheDeviceWidth)
{
    // Rows of 64 bits and 20 data bytes: three rows, the third's bytes 0 to 3 erased.
    auto d = Plain(4, 64);
    // The three header bytes are blanked but keep their places, so row 1 holds them and five data
    // bytes. Twenty bytes make rows of 8, 8 and 4, and the fourth row the device has room for is
    // not created.
    const std::string path = File("t.bit", std::string("\xFF\x00\xFF", 3) + std::string(17, '\x5A'));
    SvpData data;
    ASSERT_EQ(BIT2SVFPlus(path.c_str(), d.get(), 0, &data, "", "", ""), 0);
    SVFDataField* f = data.GetDataField("FuseArray_TDI");
    ASSERT_EQ(f->GetRowCount(), 3);
    EXPECT_EQ(jedtest::RowHex(data, "FuseArray_TDI", 3), "FFFFFFFF5A5A5A5A");
    // The first byte of a row is its last, bit-reversed.
    EXPECT_EQ(jedtest::RowHex(data, "FuseArray_TDI", 1), "5A5A5A5A5AFFFFFF");
}

TEST_F(BitstreamFuseData, FailuresAndTheirCodes)
{
    auto d = Plain(1, 64);
    SvpData data;
    const std::string none = bench.dir / "none.rbt";
    EXPECT_EQ(RBT2SVFPlus(none.c_str(), d.get(), 0, &data, "", "", ""), kBitNoFile);
    EXPECT_EQ(BIT2SVFPlus(none.c_str(), d.get(), 0, &data, "", "", ""), kBitNoFile);
    // A text file with nothing but comments yields no data and gets the same code as a missing
    // file.
    const std::string comments = File("c.rbt", "// only\n// comments\n");
    EXPECT_EQ(RBT2SVFPlus(comments.c_str(), d.get(), 0, &data, "", "", ""), kBitNoFile);
    // The same set went through the failed calls above, and none of them may leave a field in it.
    EXPECT_EQ(data.GetDataFieldCount(), 0);
    EXPECT_EQ(RBT2SVFPlus(comments.c_str(), nullptr, 0, &data, "", "", ""), kBitNoArgument);
    EXPECT_EQ(BIT2SVFPlus(comments.c_str(), d.get(), 0, nullptr, "", "", ""), kBitNoArgument);
    std::string crc;
    // The overload that also returns a CRC answers a null data set with kBitNoMemory, the shorter
    // one with kBitNoArgument.
    EXPECT_EQ(RBT2SVFPlus(comments.c_str(), d.get(), 0, nullptr, "", "", "", crc), kBitNoMemory);
    // A device without a row width: refused, not a row a byte.
    auto flat = Plain(1, 64);
    flat->SetFuseNumber(0);
    SvpData flatData;
    const std::string one = File("one.bit", std::string(64, '\x5A'));
    EXPECT_EQ(BIT2SVFPlus(one.c_str(), flat.get(), 0, &flatData, "", "", ""), kBitNoMemory);
    unsigned long bits = 0;
    EXPECT_EQ(RBTCheck(comments.c_str(), nullptr, bits), kBitNoArgument);
    EXPECT_EQ(BITCheck(none.c_str(), d.get(), bits), kBitNoFile);
}

TEST_F(BitstreamFuseData, TheTwoFormsOfOneDesignGiveTheModelsData)
{
    auto d = bench.db.Get("RV-T8");
    // The fixed seed gives the same rows on every run, and both files are written from this one
    // design.
    auto design = bittest::Design(*d, 7);
    const std::string rbt = bittest::Write(*d, *design, bench.dir.Path(), "Bitstream ASCII", "Program");
    const std::string bit = bittest::Write(*d, *design, bench.dir.Path(), "Bitstream Binary", "Program");
    ASSERT_FALSE(rbt.empty());
    ASSERT_FALSE(bit.empty());
    SvpData fromText, fromBinary;
    std::string textCrc, binaryCrc;
    ASSERT_EQ(RBT2SVFPlus(rbt.c_str(), d.get(), 0, &fromText, "", "", "", textCrc), 0);
    ASSERT_EQ(BIT2SVFPlus(bit.c_str(), d.get(), 0, &fromBinary, "", "", "", binaryCrc), 0);
    // The headers differ in length and are blanked; the data behind them is the model's.
    const Bytes model = bittest::WithoutLeadingFF(bittest::ModelBytes(*d, bit));
    ASSERT_FALSE(model.empty());
    const Bytes text = bittest::WithoutLeadingFF(bittest::ShiftOrder(fromText, "FuseArray_TDI"));
    const Bytes binary = bittest::WithoutLeadingFF(bittest::ShiftOrder(fromBinary, "FuseArray_TDI"));
    // The converted data may be longer than the model's, since the last row is filled up; the
    // check after these two expects nothing but 0xFF in that tail.
    EXPECT_EQ(Bytes(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(model.size())), model);
    EXPECT_EQ(Bytes(binary.begin(), binary.begin() + static_cast<std::ptrdiff_t>(model.size())), model);
    EXPECT_TRUE(std::all_of(text.begin() + static_cast<std::ptrdiff_t>(model.size()), text.end(),
                            [](unsigned char b) { return b == 0xFF; }));
    // Rows of the data length; the usercode from the template's frame; the ID.
    EXPECT_EQ(fromText.GetDataField("FuseArray_TDI")->GetRowWidth(1), 64);
    EXPECT_EQ(jedtest::RowHex(fromText, "Usercode_TDI", 1), "12345678");
    EXPECT_EQ(jedtest::RowHex(fromBinary, "Usercode_TDI", 1), "12345678");
    EXPECT_EQ(jedtest::RowHex(fromText, "ID", 1), "01234567");
    EXPECT_NE(std::string(fromText.GetComment()).find("Architecture:    RV-T8"), std::string::npos);
    std::string expected;
    // The CRC is computed again from the converted rows, with the row pointer set back to the
    // start first.
    fromText.GetDataField("FuseArray_TDI")->ResetRowPointer();
    GetDataCRC("array", fromText.GetDataField("FuseArray_TDI"), nullptr, nullptr, true, expected);
    EXPECT_EQ(textCrc, expected);
    EXPECT_EQ(textCrc.size(), 8u);
    // Sizes: the binary file's bytes; the text file's header characters and bit bytes.
    unsigned long bits = 0;
    ASSERT_EQ(BITCheck(bit.c_str(), d.get(), bits), 0);
    EXPECT_EQ(bits, fs::file_size(bit) * 8);
    ASSERT_EQ(RBTCheck(rbt.c_str(), d.get(), bits), 1);
    // Counts the text file independently of RBTCheck. A header character stands for one byte and
    // eight bit characters for another, so 100 header characters and 512 digits would give 164
    // bytes, or 1312 bits.
    unsigned long header = 0, bitChars = 0;
    bool inBits = false;
    for (const std::string& line : jedtest::SplitLinesForTest(jedtest::ReadFile(rbt))) {
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos)
            continue;
        // Once a line begins with 0 or 1 the flag stays set, and all later lines count as bits.
        inBits = inBits || line[first] == '0' || line[first] == '1';
        for (char c : line)
            if (c != ' ' && c != '\t' && c != '\r')
                ++(inBits ? bitChars : header);
    }
    EXPECT_EQ(bits, (header + bitChars / 8) * 8);
}

TEST_F(BitstreamFuseData, UsercodeRules)
{
    // A NARV part: the ID code's three high bytes and 0x01.
    auto narv = bench.db.Get("NV-T64");
    const std::string plain = File("n.rbt", "11111111\n");
    SvpData n;
    ASSERT_EQ(RBT2SVFPlus(plain.c_str(), narv.get(), 0, &n, "", "", ""), 0);
    // The file holds a single byte of ones, so this usercode can come only from the device record:
    // 123456 from the ID and 01 behind it.
    EXPECT_EQ(jedtest::RowHex(n, "Usercode_TDI", 1), "12345601");
    EXPECT_EQ(jedtest::RowHex(n, "ID", 1), "12345678");
    // A file the template cannot build (an unknown command after the preamble): zeros, and the builder's code.
    auto rv = bench.db.Get("RV-T8");
    SvpData failed;
    // The digits pack into 0xBD, 0xB3, 0xAA, 0xAA: the preamble and then the unknown command.
    const std::string bad = File("bad.rbt", "10111101101100111010101010101010\n");
    const int r = RBT2SVFPlus(bad.c_str(), rv.get(), 0, &failed, "", "", "");
    // A negative code does not mean an empty set here: the usercode and ID fields are added all
    // the same.
    EXPECT_LT(r, 0);
    EXPECT_EQ(jedtest::RowHex(failed, "Usercode_TDI", 1), "00000000");
    EXPECT_NE(failed.GetDataField("ID"), nullptr);
    // Encrypted files: the header's usercode, or none.
    auto r2 = bench.db.Get("R2-T8");
    auto design = bittest::Design(*r2, 9);
    for (bool binary : {false, true}) {
        const std::string with =
            bittest::WriteEncrypted(*r2, *design, bench.dir / (binary ? "w.bit" : "w.rbt"), eConfigSPI, "1A", binary);
        const std::string without = bittest::WriteEncrypted(*r2, *design, bench.dir / (binary ? "o.bit" : "o.rbt"),
                                                            eConfigSPI, nullptr, binary);
        ASSERT_FALSE(with.empty());
        SvpData a, b;
        using Reader = int (*)(const char*, DeviceInfo*, int, SvpData*, const char*, const char*, const char*);
        // Both names are overloaded, so the cast picks the form without a CRC argument. The short
        // usercode "1A" is expected back filled up to eight digits.
        const Reader read = binary ? static_cast<Reader>(BIT2SVFPlus) : static_cast<Reader>(RBT2SVFPlus);
        ASSERT_EQ(read(with.c_str(), r2.get(), 0, &a, "", "", ""), 0);
        EXPECT_EQ(jedtest::RowHex(a, "Usercode_TDI", 1), "0000001A");
        ASSERT_EQ(read(without.c_str(), r2.get(), 0, &b, "", "", ""), 0);
        EXPECT_EQ(b.GetDataField("Usercode_TDI"), nullptr);
        EXPECT_NE(b.GetDataField("ID"), nullptr);
    }
    // A part without a signature gets the fuse array alone.
    rv->SetPhysicalUESLength(0);
    SvpData only;
    // The file that failed above now converts, because without a signature no model is built from
    // it.
    ASSERT_EQ(RBT2SVFPlus(bad.c_str(), rv.get(), 0, &only, "", "", ""), 0);
    EXPECT_EQ(only.GetDataFieldCount(), 1);
}

TEST_F(BitstreamFuseData, TheSyncWordOfAOneRowEncryptedFileIsBlanked)
{
    auto d = bench.db.Get("RK2-T8");
    auto design = bittest::Design(*d, 4);
    const std::string path = bittest::WriteEncrypted(*d, *design, bench.dir / "k.bit", eConfigSPI, "1A", true);
    ASSERT_FALSE(path.empty());
    // One row long enough for the whole file.
    d->SetAddressLength(1);
    // With one row as wide as the file, a byte's index in shift order equals its offset in the
    // file. That lets sync, found in the raw file, index the converted stream below.
    d->SetFuseNumber(static_cast<uint32_t>(fs::file_size(path) * 8));
    SvpData data;
    ASSERT_EQ(BIT2SVFPlus(path.c_str(), d.get(), 0, &data, "", "", ""), 0);
    const Bytes stream = bittest::ShiftOrder(data, "FuseArray_TDI");
    const std::string raw = jedtest::ReadFile(path);
    const std::size_t sync = raw.find("\xBA\xB3");
    ASSERT_NE(sync, std::string::npos);
    EXPECT_EQ(stream[sync], 0xFF);
    EXPECT_EQ(stream[sync + 1], 0xFF);
    // The device record is back at its database values.
    EXPECT_EQ(d->GetAddressLength(), 8u);
}

// The log name is a global setting that a conversion uses up. The input is a bitstream the
// template cannot build, so there is a failure to log.
TEST_F(BitstreamFuseData, AConversionLogServesOneConversion)
{
    auto rv = bench.db.Get("RV-T8");
    const std::string plain = File("p.rbt", "10111101101100111010101010101010\n");
    const std::string log = bench.dir / "conversion.log";
    SetLogFileName(log.c_str());
    SvpData first, second;
    EXPECT_LT(RBT2SVFPlus(plain.c_str(), rv.get(), 0, &first, "", "", ""), 0);
    EXPECT_EQ(GetLogFileName(), "");
    ASSERT_TRUE(fs::exists(log));
    const auto size = fs::file_size(log);
    EXPECT_GT(size, 0u);
    // This call fails in the same way but has no log name any more, so the file must keep its
    // size.
    EXPECT_LT(RBT2SVFPlus(plain.c_str(), rv.get(), 0, &second, "", "", ""), 0);
    EXPECT_EQ(fs::file_size(log), size);
}

} // namespace
