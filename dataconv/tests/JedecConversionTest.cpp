#include <gtest/gtest.h>

#include <string>

#include "dataconv/jedec/JedCodec.h"
#include "dataconv/tests/TestSupport.h"
#include "fusemap/engine/FmapEngine.h"

namespace {

using jedtest::Data;

// A fuse-map engine device file that only gives a fuse count: enough for the
// engine to read a JEDEC file of that size and check its sums.
std::string CountOnlyJdf(long fuses)
{
    return "0\n1 1\n64\n" + std::to_string(fuses) + "\n" + std::to_string(fuses) +
           " 24 0 0\n0\n0\n0\n0\n-2\n0\n0\n0 0\n-1 0\n1\n0 0 0 0\n0\n1\n0\n0\n0\n0\n0\n0\n0\n0\n";
}

// Every field of the set, row by row, as text.
std::string Dump(SvpData& data)
{
    std::string s;
    for (int i = 0; i < data.GetDataFieldCount(); ++i) {
        SVFDataField* f = data.GetDataField(i);
        s += std::string(f->GetFieldName()) + ":";
        for (int r = 1; r <= f->GetRowCount(); ++r)
            s += " " + jedtest::RowHex(data, f->GetFieldName(), r);
        s += "\n";
    }
    return s;
}

struct Layout {
    const char* device;
    const char* file;
};

const Layout kLayouts[] = {
    {"PL128", "plain.jed"},     {"HV22V10", "22v10.jed"}, {"HV22LV10", "22lv10.jed"},
    {"NK14", "nesko14.jed"},    {"J2-768", "juvo2.jed"},  {"D2-288", "dunor2.jed"},
    {"ZP416", "zelmoplus.jed"}, {"DI2128", "2128di.jed"}, {"K1-303", "kestrel1.jed"},
};

TEST(JedecConversion, EveryLayoutGoesIntoFuseDataAndBackUnchanged)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    for (const Layout& c : kLayouts) {
        SCOPED_TRACE(c.file);
        auto d = db.Get(c.device);
        ASSERT_TRUE(d);
        const std::string source = Data(c.file);
        const jedtest::Jesd3File original = jedtest::CheckJesd3(jedtest::ReadFile(source));
        ASSERT_EQ(original.error, "");
        ASSERT_EQ(VerifyJEDECfile(source.c_str(), d.get(), 1), 0);

        SvpData data;
        ASSERT_EQ(JEDEC2SVFPlus(source.c_str(), d.get(), 1, &data, "", "", "TQFP44", ""), 0);
        ASSERT_NE(data.GetDataField("FuseArray_TDI"), nullptr);
        EXPECT_EQ(data.GetDataField("FuseArray_TDI")->checksum, original.c);

        const std::string out = dir / (std::string("back_") + c.file);
        ASSERT_EQ(SVFPlus2JEDEC(out.c_str(), d.get(), 1, &data, "", "", "TQFP44", "", "Tester", nullptr, false), 0);
        const std::string written = jedtest::ReadFile(out);
        const jedtest::Jesd3File back = jedtest::CheckJesd3(written);
        EXPECT_EQ(back.error, "");
        EXPECT_EQ(jedtest::Bits(back.fuses), jedtest::Bits(original.fuses));
        EXPECT_EQ(back.c, original.c);
        EXPECT_EQ(back.bitFields, original.bitFields);
        EXPECT_NE(written.find("\r\n"), std::string::npos);
        EXPECT_EQ(written.find("\r\r"), std::string::npos);

        unsigned long checksum = 0;
        ASSERT_EQ(SVFPlus2CheckSum(checksum, d.get(), 1, &data, "", "", "TQFP44", ""), 0);
        EXPECT_EQ(static_cast<long>(checksum), back.c);

        SvpData again;
        ASSERT_EQ(JEDEC2SVFPlus(out.c_str(), d.get(), 1, &again, "", "", "TQFP44", ""), 0);
        EXPECT_EQ(Dump(again), Dump(data));

        // The fuse-map engine reads the written file too.
        fmap::Engine engine;
        jedtest::WriteFile(dir / "count.jdf", CountOnlyJdf(back.qf));
        ASSERT_EQ(engine.LoadJdf(dir / "count.jdf"), 0) << engine.LastError();
        EXPECT_EQ(engine.LoadJedec(out), 0) << engine.LastError();
    }
}

TEST(JedecConversion, FuseDataFieldsOfThePlainDevice)
{
    jedtest::Devices db;
    auto d = db.Get("PL128");
    SvpData data;
    ASSERT_EQ(JEDEC2SVFPlus(Data("plain.jed").c_str(), d.get(), 1, &data, "", "", "", ""), 0);
    const std::vector<std::string> names = {"FuseArray_TDI", "QelIOArray_TDI", "Usercode_TDI", "ID"};
    ASSERT_EQ(data.GetDataFieldCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(data.GetDataField(i)->GetFieldName(), names[static_cast<std::size_t>(i)]);
    // Row bit 0 is the row's first fuse of the file: fuses 0..15 of plain.jed.
    const jedtest::Jesd3File f = jedtest::CheckJesd3(jedtest::ReadFile(Data("plain.jed")));
    EXPECT_EQ(jedtest::RowBits(data, "FuseArray_TDI", 1),
              jedtest::Bits(std::vector<int>(f.fuses.begin(), f.fuses.begin() + 16)));
    // qelIO rows 2 and 5 are copies; row 99 does not exist and is passed over.
    EXPECT_EQ(data.GetDataField("QelIOArray_TDI")->GetRowCount(), 2);
    EXPECT_EQ(jedtest::RowHex(data, "QelIOArray_TDI", 2), jedtest::RowHex(data, "FuseArray_TDI", 5));
    // A 32-bit signature without a mask is kept in order: its first bit is the row's top bit.
    EXPECT_EQ(jedtest::RowHex(data, "Usercode_TDI", 1), "A5C35555");
    EXPECT_EQ(jedtest::RowHex(data, "ID", 1), "0123456B");
    EXPECT_EQ(data.GetSecurity(), 0); // G2
    EXPECT_NE(std::string(data.GetComment()).find("NOTE Test design"), std::string::npos);

    // The qor interface: an 8-bit ID of the qor ID byte; the mask reserves the top half.
    SvpData qor;
    ASSERT_EQ(JEDEC2SVFPlus(Data("plain.jed").c_str(), d.get(), 0, &qor, "", "", "", ""), 0);
    EXPECT_EQ(jedtest::RowHex(qor, "ID", 1), "5A");
    EXPECT_EQ(jedtest::RowHex(qor, "Usercode_TDI", 1), "FFFFA5C3");
}

TEST(JedecConversion, RowOrderOfTheBitMapTransformation)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    const jedtest::Jesd3File f = jedtest::CheckJesd3(jedtest::ReadFile(Data("plain.jed")));
    auto fileRow = [&](int r) {
        return jedtest::Bits(std::vector<int>(f.fuses.begin() + 16 * r, f.fuses.begin() + 16 * (r + 1)));
    };
    struct Case {
        uint16_t bitmap;
        int rows;          // 16: paired rows of a device of 4 rows
        int firstRowFrom;  // file row of fuse-data row 1
        int secondRowFrom; // file row of fuse-data row 2
    } cases[] = {{0x01, 8, 0, 1}, {0x00, 8, 7, 6}, {0x05, 16, 0, 1}, {0x04, 16, 6, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitmap);
        auto d = db.Get("PL128");
        d->SetBitMapTransformation(c.bitmap);
        if (c.rows == 16) {
            d->SetAddressLength(4); // paired rows: twice 4 rows of the same 128 fuses
        }
        SvpData data;
        ASSERT_EQ(JEDEC2SVFPlus(Data("plain.jed").c_str(), d.get(), 1, &data, "", "", "", ""), 0);
        ASSERT_EQ(data.GetDataField("FuseArray_TDI")->GetRowCount(), 8);
        EXPECT_EQ(jedtest::RowBits(data, "FuseArray_TDI", 1), fileRow(c.firstRowFrom));
        EXPECT_EQ(jedtest::RowBits(data, "FuseArray_TDI", 2), fileRow(c.secondRowFrom));
        const std::string out = dir / "order.jed";
        ASSERT_EQ(SVFPlus2JEDEC(out.c_str(), d.get(), 1, &data, "", "", "", "", nullptr, nullptr, false), 0);
        EXPECT_EQ(jedtest::Bits(jedtest::CheckJesd3(jedtest::ReadFile(out)).fuses), jedtest::Bits(f.fuses));
    }
}

TEST(JedecConversion, SecurityAndArchitectureRules)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    // G2 is security 0 except for Juvo2, which keeps the value; G1 and G3 are 1.
    struct Case {
        const char* device;
        const char* file;
        int security;
    } cases[] = {{"PL128", "plain.jed", 0},
                 {"J2-768", "juvo2.jed", 2},
                 {"D2-288", "dunor2.jed", 1},
                 {"ZP416", "zelmoplus.jed", 1}};
    for (const Case& c : cases) {
        auto d = db.Get(c.device);
        SvpData data;
        ASSERT_EQ(JEDEC2SVFPlus(Data(c.file).c_str(), d.get(), 1, &data, "", "", "", ""), 0);
        EXPECT_EQ(data.GetSecurity(), c.security) << c.file;
    }
    // A Dunor2 file without its E field gets no architecture row, and its rewrite no E field.
    auto d = db.Get("D2-288");
    std::string text = jedtest::ReadFile(Data("dunor2.jed"));
    const std::size_t e = text.find("EH ");
    text.erase(e, text.find("*", e) + 3 - e);
    const std::size_t etx = text.find('\x03');
    text.replace(etx + 1, 4, "0000");
    jedtest::WriteFile(dir / "noe.jed", text);
    SvpData data;
    ASSERT_EQ(JEDEC2SVFPlus((dir / "noe.jed").c_str(), d.get(), 1, &data, "", "", "", ""), 0);
    EXPECT_EQ(data.GetDataField("ArchArray_TDI"), nullptr);
    ASSERT_EQ(SVFPlus2JEDEC((dir / "out.jed").c_str(), d.get(), 1, &data, "", "", "", "", nullptr, nullptr, false), 0);
    EXPECT_EQ(jedtest::CheckJesd3(jedtest::ReadFile(dir / "out.jed")).bitFields.count('E'), 0u);
    // The SED register of the last 32 fuses, first SED fuse as bit 0.
    SvpData full;
    ASSERT_EQ(JEDEC2SVFPlus(Data("dunor2.jed").c_str(), d.get(), 1, &full, "", "", "", ""), 0);
    const jedtest::Jesd3File f = jedtest::CheckJesd3(jedtest::ReadFile(Data("dunor2.jed")));
    EXPECT_EQ(jedtest::RowBits(full, "SEDArray_TDI", 1),
              jedtest::Bits(std::vector<int>(f.fuses.begin() + 256, f.fuses.end())));
}

TEST(JedecConversion, SedPastItsFirst32BitsAndAShortJtagId)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    // 8 rows of 16 fuses, then a SED register of 40; every fuse of the file is 0.
    auto d = jedtest::PlainDevice(*db.Get("PL128"), 168, 8, 16);
    d->SetSEDLength(40);
    d->SetIDLength(8);
    jedtest::WriteFile(dir / "sed.jed", jedtest::WithTransmission("\x02sed*\r\nQF168*\r\nF0*\r\nL00000 0*\r\n\x03"));
    SvpData data;
    ASSERT_EQ(JEDEC2SVFPlus((dir / "sed.jed").c_str(), d.get(), 1, &data, "", "", "", ""), 0);
    // Only the first 32 bits of the register come from the file.
    EXPECT_EQ(jedtest::RowBits(data, "SEDArray_TDI", 1), std::string(32, '0') + std::string(8, '1'));
    // A JTAG ID of 8 bits holds the qor ID byte.
    EXPECT_EQ(data.GetDataField("ID")->GetRowWidth(1), 8);
    EXPECT_EQ(jedtest::RowHex(data, "ID", 1), "5A");
}

TEST(JedecConversion, MissingRowsAreErasedFuses)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    auto d = db.Get("J2-768");
    SvpData data;
    ASSERT_EQ(JEDEC2SVFPlus(Data("juvo2.jed").c_str(), d.get(), 1, &data, "", "", "", ""), 0);
    // Fuse rows that are missing are written as 1, Juvo2 E rows as 0.
    SVFDataField* fuses = data.GetDataField("FuseArray_TDI");
    data.DeleteDataField("EFuseArray_TDI");
    SvpData trimmed;
    SVFDataField* one = trimmed.AddDataField();
    one->SetFieldName("FuseArray_TDI");
    BByteBuffer* row = one->AddRow(128);
    for (int i = 0; i < 16; ++i)
        row->WriteData(fuses->GetRow(1)->ReadData(i));
    ASSERT_EQ(SVFPlus2JEDEC((dir / "t.jed").c_str(), d.get(), 1, &trimmed, "", "", "", "", nullptr, nullptr, false), 0);
    const jedtest::Jesd3File t = jedtest::CheckJesd3(jedtest::ReadFile(dir / "t.jed"));
    ASSERT_EQ(t.error, "");
    EXPECT_EQ(jedtest::Bits(std::vector<int>(t.fuses.begin() + 128, t.fuses.begin() + 512)), std::string(384, '1'));
    EXPECT_EQ(jedtest::Bits(std::vector<int>(t.fuses.begin() + 512, t.fuses.end())), std::string(256, '0'));
}

TEST(JedecConversion, ChecksumAsSignatureAndCreatorHeader)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    auto d = db.Get("PL128");
    SvpData data;
    ASSERT_EQ(JEDEC2SVFPlus(Data("plain.jed").c_str(), d.get(), 1, &data, "", "", "TQFP44", ""), 0);
    const std::string out = dir / "sig.jed";
    ASSERT_EQ(SVFPlus2JEDEC(out.c_str(), d.get(), 1, &data, "", "", "TQFP44", "", "Tester", nullptr, true), 0);
    const std::string text = jedtest::ReadFile(out);
    const jedtest::Jesd3File f = jedtest::CheckJesd3(text);
    ASSERT_EQ(f.error, "");
    std::string sum;
    for (int b = 15; b >= 0; --b)
        sum += static_cast<char>('0' + ((f.c >> b) & 1));
    EXPECT_EQ(f.bitFields.at('U'), std::string(16, '0') + sum);
    EXPECT_NE(text.find("DEVICE NAME: PL128-44\r\n"), std::string::npos);
    EXPECT_NE(text.find("CREATED BY: Brenvok Tester\r\n"), std::string::npos);
    EXPECT_NE(text.find("CREATION DATE: "), std::string::npos);
    // A header file makes the header a list of notes after an empty design field.
    jedtest::WriteFile(dir / "head.txt", "NOTE from the header file*\n");
    data.SetComment("Version 2\nUser flag\nSecurity ON");
    ASSERT_EQ(SVFPlus2JEDEC(out.c_str(), d.get(), 1, &data, "", "", "TQFP44", "", "Tester", (dir / "head.txt").c_str(),
                            false),
              0);
    const std::string noted = jedtest::ReadFile(out);
    EXPECT_EQ(jedtest::CheckJesd3(noted).error, "");
    EXPECT_EQ(noted.substr(0, 6), "\x02\r\n*\r\n");
    EXPECT_NE(noted.find("NOTE JEDEC CREATED BY: Brenvok Tester*\r\nNOTE Version 2*\r\nNOTE Security ON*\r\n"
                         "NOTE from the header file*\r\n"),
              std::string::npos);
    EXPECT_EQ(noted.find("User flag"), std::string::npos);
}

TEST(JedecConversion, ArgumentsAndUnreadableFiles)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    auto d = db.Get("PL128");
    SvpData data;
    EXPECT_EQ(JEDEC2SVFPlus(Data("plain.jed").c_str(), nullptr, 1, &data, "", "", "", ""), kJedNullArgument);
    EXPECT_EQ(JEDEC2SVFPlus(Data("plain.jed").c_str(), d.get(), 1, nullptr, "", "", "", ""), kJedNullArgument);
    EXPECT_EQ(JEDEC2SVFPlus("", d.get(), 1, &data, "", "", "", ""), kJedFileError);
    EXPECT_EQ(JEDEC2SVFPlus((dir / "none.jed").c_str(), d.get(), 1, &data, "", "", "", ""), kJedFileError);
    // A file of another device adds no field.
    auto other = db.Get("DI2128");
    EXPECT_EQ(JEDEC2SVFPlus(Data("plain.jed").c_str(), other.get(), 1, &data, "", "", "", ""), kJedFileError);
    EXPECT_EQ(data.GetDataFieldCount(), 0);
    EXPECT_EQ(SVFPlus2JEDEC((dir / "x.jed").c_str(), d.get(), 1, &data, "", "", "", "", nullptr, nullptr, false),
              kJedNoFuseField);
    unsigned long sum = 0;
    EXPECT_EQ(SVFPlus2CheckSum(sum, d.get(), 1, nullptr, "", "", "", ""), kJedNullArgument);
    EXPECT_EQ(Ini2SVFPlus("x.ini", d.get(), 1, &data, "", "", "", ""), 0);
    EXPECT_EQ(data.GetDataFieldCount(), 0);
    EXPECT_EQ(Ini2SVFPlus("x.ini", d.get(), 1, nullptr, "", "", "", ""), kJedNullArgument);
    // A file that cannot be written leaves nothing behind.
    ASSERT_EQ(JEDEC2SVFPlus(Data("plain.jed").c_str(), d.get(), 1, &data, "", "", "", ""), 0);
    EXPECT_EQ(
        SVFPlus2JEDEC((dir / "no/such/dir.jed").c_str(), d.get(), 1, &data, "", "", "", "", nullptr, nullptr, false),
        kJedFileError);
}

TEST(JedecConversion, TdoRowsIntoJedec)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    auto d = db.Get("PL128");
    // Rows as the TDO tool writes them: a header with the row index, then the
    // row's bits with blanks; the first header is 3, so rows 0 to 2 are erased;
    // rows 6 and 7 are missing and erased too.
    std::string tdo;
    const char* rows[] = {"1010 0000 1111 0000", "0000 0000 1111 1111", "0101 0101 0101 0101"};
    for (int i = 0; i < 3; ++i)
        tdo += "    " + std::to_string(3 + i) + "\n" + rows[i] + "\n";
    tdo += "   -1\n1100 1010 0000 1111 0000 1111 0101 0011\n.\n";
    jedtest::WriteFile(dir / "rows.tdo", tdo);
    const std::string out = dir / "rows.jed";
    ASSERT_EQ(TDO2JEDEC(out.c_str(), (dir / "rows.tdo").c_str(), d.get(), 1, "", "", "", ""), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "rows.tdo"));
    const jedtest::Jesd3File f = jedtest::CheckJesd3(jedtest::ReadFile(out));
    ASSERT_EQ(f.error, "");
    const std::string fuses = jedtest::Bits(f.fuses);
    EXPECT_EQ(fuses.substr(0, 48), std::string(48, '1'));
    // Row bit 0 (the first fuse of the row) is the row's last TDO bit.
    EXPECT_EQ(fuses.substr(48, 16), "0000111100000101");
    EXPECT_EQ(fuses.substr(64, 16), "1111111100000000");
    EXPECT_EQ(fuses.substr(96, 32), std::string(32, '1'));
    EXPECT_EQ(f.bitFields.at('U'), "11001010000011110000111101010011");
    EXPECT_EQ(TDO2JEDEC(out.c_str(), (dir / "none.tdo").c_str(), d.get(), 1, "", "", "", ""), kJedFileError);
    EXPECT_EQ(TDO2JEDEC(out.c_str(), (dir / "rows.tdo").c_str(), nullptr, 1, "", "", "", ""), kJedNullArgument);
}

} // namespace

namespace {

TEST(JedecConversion, ArchitectureRowInTheEField)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    // A Dunor2 part writes its architecture row as the hexadecimal E field.
    auto d2 = db.Get("D2-288");
    SvpData data;
    ASSERT_EQ(JEDEC2SVFPlus(Data("dunor2.jed").c_str(), d2.get(), 1, &data, "", "", "", ""), 0);
    const std::string out = dir / "e.jed";
    ASSERT_EQ(SVFPlus2EFIELD(out.c_str(), d2.get(), 1, &data, "", "", "", "", "Tester", 0, 0, 0), 0);
    const jedtest::Jesd3File original = jedtest::CheckJesd3(jedtest::ReadFile(Data("dunor2.jed")));
    const jedtest::Jesd3File e = jedtest::CheckJesd3(jedtest::ReadFile(out));
    ASSERT_EQ(e.error, "");
    EXPECT_EQ(jedtest::Bits(e.fuses), jedtest::Bits(original.fuses));
    EXPECT_EQ(e.bitFields, original.bitFields);
    // A Juvo2 part takes the section addresses it is given.
    auto j2 = db.Get("J2-768");
    SvpData juvo;
    ASSERT_EQ(JEDEC2SVFPlus(Data("juvo2.jed").c_str(), j2.get(), 1, &juvo, "", "", "", ""), 0);
    ASSERT_EQ(SVFPlus2EFIELD(out.c_str(), j2.get(), 1, &juvo, "", "", "", "", nullptr, 128, 704, 320), 0);
    EXPECT_EQ(jedtest::CheckJesd3(jedtest::ReadFile(out)).error, "");
    EXPECT_EQ(GetJEDEC_EBRDATA_NOTE(out.c_str()), 128);
    EXPECT_EQ(GetJEDEC_TAGDATA_NOTE(out.c_str()), 704);
    EXPECT_EQ(GetJEDEC_ENDDATA_NOTE(out.c_str()), 320);
    EXPECT_EQ(SVFPlus2EFIELD(out.c_str(), j2.get(), 1, nullptr, "", "", "", "", nullptr, 0, 0, 0), kJedNullArgument);
}

} // namespace
