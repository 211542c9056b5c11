#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "dataconv/jedec/JedCodec.h"
#include "dataconv/jedec/Kordel.h"
#include "dataconv/tests/TestSupport.h"

namespace fs = std::filesystem;

namespace {

const std::string kFuseMapData = std::string(TARKON_SOURCE_DIR) + "/fusemap/tests/data";

// A JDF base directory whose "Kordel" folder holds the fuse-map engine's test devices.
struct KordelSetup {
    jedtest::TempDir dir;
    std::string base, work, tmp;
    KordelSetup()
    {
        base = dir / "db";
        work = dir / "work";
        tmp = dir / "tmp";
        fs::create_directories(base);
        fs::create_directories(work);
        fs::create_directories(tmp);
        fs::create_directory_symlink(kFuseMapData, base + "/Kordel");
    }
};

TEST(Kordel, JedecIntoFuseDataAndBackThroughTheEngine)
{
    jedtest::Devices db;
    KordelSetup k;
    auto d = db.Get("SYN-STRIDE");
    ASSERT_TRUE(d);
    {
        jedtest::ScopedTmpDir tmp(k.tmp);
        SvpData data;
        const std::string jed = kFuseMapData + "/stride.jed";
        ASSERT_EQ(JEDEC2SVFPlus(jed.c_str(), d.get(), 1, &data, "", k.work.c_str(), "PLCC28", k.base.c_str()), 0);
        for (const char* name : {"FuseArray_TDI", "FuseArray_TDO", "FuseArray_MASK", "Usercode_TDO", "ID"})
            EXPECT_NE(data.GetDataField(name), nullptr) << name;
        ASSERT_EQ(data.GetDataField("FuseArray_TDI")->GetRowCount(), 4);
        // Row 0 holds fuses 20, 16, ... 0 of the stride map; its verify data is reversed.
        EXPECT_EQ(jedtest::RowHex(data, "FuseArray_TDI", 1), "11");
        EXPECT_EQ(jedtest::RowHex(data, "FuseArray_TDO", 1), "22");
        EXPECT_EQ(jedtest::RowHex(data, "FuseArray_MASK", 1), "3F");
        EXPECT_EQ(jedtest::RowHex(data, "Usercode_TDO", 1), "A5");
        EXPECT_EQ(jedtest::RowHex(data, "ID", 1), "1234ABCD");

        // What a read-back gives: the verify data in the programming fields.
        SvpData readBack;
        for (const auto& [from, to] : {std::pair{"FuseArray_TDO", "FuseArray_TDI"}, {"Usercode_TDO", "Usercode_TDI"}}) {
            SVFDataField* copy = readBack.AddDataField();
            copy->SetFieldName(to);
            SVFDataField* src = data.GetDataField(from);
            for (int r = 1; r <= src->GetRowCount(); ++r) {
                BByteBuffer* row = copy->AddRow(src->GetRowWidth(r));
                for (unsigned i = 0; i < src->GetRow(r)->GetTotalSize(); ++i)
                    row->WriteData(src->GetRow(r)->ReadData(static_cast<int>(i)));
            }
        }
        const std::string out = k.dir / "back.jed";
        ASSERT_EQ(SVFPlus2JEDEC(out.c_str(), d.get(), 1, &readBack, "", k.work.c_str(), "PLCC28", k.base.c_str(), "1.0",
                                nullptr, false),
                  0);
        // The engine writes its read-back files without a transmission checksum, and its C
        // field also counts the usercode's fuses.
        const jedtest::Jesd3File back = jedtest::CheckJesd3(jedtest::ReadFile(out), false);
        EXPECT_EQ(back.c, 0x022B);
        EXPECT_EQ(jedtest::Bits(back.fuses), "101100110101010111110000");
        EXPECT_EQ(back.bitFields.at('U'), "10100101");
        EXPECT_NE(jedtest::ReadFile(out).find("DEVICE NAME: SYN-STRIDE-28"), std::string::npos);
        // The read-back lists the array's 24 fuses, the usercode in its own
        // field, and reads in again as the part's data.
        SvpData again;
        ASSERT_EQ(JEDEC2SVFPlus(out.c_str(), d.get(), 1, &again, "", k.work.c_str(), "PLCC28", k.base.c_str()), 0);
        for (int r = 1; r <= 4; ++r)
            EXPECT_EQ(jedtest::RowHex(again, "FuseArray_TDI", r), jedtest::RowHex(data, "FuseArray_TDI", r)) << r;
        EXPECT_EQ(jedtest::RowHex(again, "Usercode_TDO", 1), "A5");
        unsigned long checksum = 0;
        ASSERT_EQ(SVFPlus2CheckSum(checksum, d.get(), 1, &readBack, "", k.work.c_str(), "PLCC28", k.base.c_str()), 0);
        EXPECT_EQ(static_cast<long>(checksum), back.c);
        // The same rows as a TDO file: the caller's file is kept.
        const std::string tdo = k.dir / "rows.tdo";
        jedtest::WriteFile(tdo, "\n\t0\n1000 10\n\t1\n0011 10\n\t2\n1100 10\n\t3\n1111 10\n\t-1\n1010 0101\n");
        ASSERT_EQ(TDO2JEDEC((k.dir / "tdo.jed").c_str(), tdo.c_str(), d.get(), 1, "", k.work.c_str(), "PLCC28",
                            k.base.c_str()),
                  0);
        EXPECT_TRUE(fs::exists(tdo));
        EXPECT_EQ(jedtest::Bits(jedtest::CheckJesd3(jedtest::ReadFile(k.dir / "tdo.jed"), false).fuses),
                  "101100110101010111110000");
        // Initialisation data of the part's ini file.
        SvpData init;
        ASSERT_EQ(Ini2SVFPlus("part.ini", d.get(), 1, &init, "", k.work.c_str(), "PLCC28", k.base.c_str()), 0);
        EXPECT_NE(init.GetDataField("FuseArray_TDI"), nullptr);
        EXPECT_NE(init.GetDataField("ID"), nullptr);
    }
    // No exchange file is left: not in the caller's working directory, not in the temporary one.
    EXPECT_TRUE(fs::is_empty(k.work));
    EXPECT_TRUE(fs::is_empty(k.tmp));
}

TEST(Kordel, JdfDirectoriesAndPackages)
{
    jedtest::Devices db;
    KordelSetup k;
    auto d = db.Get("SYN-STRIDE");
    const std::string jed = kFuseMapData + "/stride.jed";
    // A base that already is the Kordel folder is used as it is, in its own case.
    fs::create_directories(k.dir / "other");
    fs::create_directory_symlink(kFuseMapData, k.dir / "other/kordel");
    SvpData a;
    EXPECT_EQ(JEDEC2SVFPlus(jed.c_str(), d.get(), 1, &a, "", "", "PLCC28", (k.dir / "other/kordel").c_str()), 0);
    // A JDF file name without "." is the part's name whole.
    SvpData b;
    EXPECT_EQ(JEDEC2SVFPlus(jed.c_str(), d.get(), 1, &b, "", "", "NODOT", k.base.c_str()), 0);
    // An unknown package, and a base without the part's JDF file.
    SvpData c;
    EXPECT_EQ(JEDEC2SVFPlus(jed.c_str(), d.get(), 1, &c, "", "", "QFP100", k.base.c_str()), kJedFileError);
    EXPECT_EQ(JEDEC2SVFPlus(jed.c_str(), d.get(), 1, &c, "", "", "PLCC28", k.work.c_str()), -10);
    EXPECT_EQ(c.GetDataFieldCount(), 0);
    EXPECT_EQ(SVFPlus2EFIELD((k.dir / "e.jed").c_str(), d.get(), 1, &a, "", "", "PLCC28", "", nullptr, 0, 0, 0),
              kJedNoFuseField);
}

TEST(Kordel, EngineResultFilesIntoFuseData)
{
    jedtest::Devices db;
    jedtest::TempDir w;
    auto d = db.Get("SYN-STRIDE");
    // The engine's result files, read into the fuse data.
    auto results = [&](const char* tdi, const char* tdo, const char* msk, SvpData& out) {
        jedtest::WriteFile(w / "fmapData.tdi", tdi);
        jedtest::WriteFile(w / "fmapData.tdo", tdo);
        jedtest::WriteFile(w / "fmapData.msk", msk);
        jedtest::WriteFile(w / "result.txt", "");
        return FmapData2SVFPlus(nullptr, w.Path().c_str(), &out, d.get());
    };
    // The first row given is row 3: rows 0 to 2 are erased rows of the same width.
    SvpData data;
    ASSERT_EQ(results("\r\nRow 3\tWidth 10\r\n11 00 1100 11\r\n", "\r\nRow 3\tWidth 4\r\n1111\r\n",
                      "\r\nRow 3\tWidth 4\r\n1010\r\n", data),
              0);
    EXPECT_EQ(jedtest::RowHex(data, "FuseArray_TDI", 1), "FFFF");
    EXPECT_EQ(jedtest::RowHex(data, "FuseArray_TDI", 4), "0333");
    EXPECT_EQ(jedtest::RowHex(data, "FuseArray_TDO", 4), "0A");
    EXPECT_EQ(data.GetDataField("FuseArray_TDI")->GetRowCount(), 4);
    EXPECT_TRUE(w.Files().empty());
    EXPECT_EQ(jedtest::RowHex(data, "ID", 1), "1234ABCD");
    // Row -1 is the usercode, a byte a line; a mask that starts with it masks every array row.
    SvpData ues;
    ASSERT_EQ(
        results("Row 3\tWidth 6\r\n101010\r\nRow -1\tWidth 32\r\n11001010\r\n11110000\r\n00001111\r\n01010101\r\n",
                "Row 3\tWidth 6\r\n110011\r\n", "Row -1\tWidth 32\r\n11111111\r\n00000000\r\n11111111\r\n00000000\r\n",
                ues),
        0);
    EXPECT_EQ(jedtest::RowHex(ues, "FuseArray_TDI", 4), "2A");
    EXPECT_EQ(jedtest::RowHex(ues, "Usercode_TDI", 1), "CAF00F55");
    EXPECT_EQ(ues.GetDataField("Usercode_TDI")->GetRowCount(), 1);
    EXPECT_EQ(jedtest::RowHex(ues, "FuseArray_TDO", 4), "33");
    EXPECT_EQ(ues.GetDataField("FuseArray_MASK")->GetRowCount(), 4);
    EXPECT_EQ(jedtest::RowHex(ues, "FuseArray_MASK", 4), "FF");
    EXPECT_EQ(jedtest::RowHex(ues, "Usercode_MASK", 1), "FF00FF00");
    // A missing result file adds nothing and leaves the others.
    jedtest::WriteFile(w / "fmapData.tdi", "Row 0\tWidth 4\n1111\n");
    SvpData none;
    EXPECT_EQ(FmapData2SVFPlus(nullptr, w.Path().c_str(), &none, d.get()), kJedFmapDataMissing);
    EXPECT_EQ(none.GetDataFieldCount(), 0);
    EXPECT_EQ(w.Files().size(), 1u);
    EXPECT_EQ(FmapTDI2SVFPlus(nullptr, nullptr, w.Path().c_str(), &none, d.get()), kJedFileError);
}

} // namespace

// A USERCODE written into a JEDEC file of the fuse-map engine's parts,
// whose C field also counts the usercode's fuses, leaves a file that the
// engine and the JEDEC reader both take again; a C of neither form is
// still refused.
TEST(Kordel, AUsercodeRewriteKeepsTheEnginesFuseChecksum)
{
    jedtest::Devices db("../../../data/DataBase/Tarkon_Sim.xdf");
    auto d = db.Get("K4-32");
    ASSERT_TRUE(d);
    jedtest::TempDir dir;
    const std::string base = std::string(TARKON_SOURCE_DIR) + "/data/DataBase";
    const std::string work = dir / "work";
    fs::create_directories(work);
    jedtest::ScopedTmpDir tmp(work);

    // The part's rows and USERCODE as a read gives them, into the engine's file.
    const unsigned char rows[8][4] = {{0x0F, 0x0F, 0x0F, 0x0F}, {0x00, 0xFF, 0x00, 0xFF}, {0x12, 0x34, 0x56, 0x78},
                                      {0x9A, 0xBC, 0xDE, 0xF0}, {0xFF, 0xFF, 0x00, 0x00}, {0xA5, 0xA5, 0xA5, 0xA5},
                                      {0x00, 0x00, 0xFF, 0xFF}, {0x80, 0x00, 0x00, 0x01}};
    const unsigned char usercode[4] = {0x4B, 0x34, 0x4B, 0x34};
    SvpData readBack;
    SVFDataField* fuses = readBack.AddDataField();
    fuses->SetFieldName("FuseArray_TDI");
    for (const auto& row : rows) {
        BByteBuffer* r = fuses->AddRow(32);
        for (unsigned char b : row)
            r->WriteData(b);
    }
    SVFDataField* code = readBack.AddDataField();
    code->SetFieldName("Usercode_TDI");
    BByteBuffer* u = code->AddRow(32);
    for (unsigned char b : usercode)
        u->WriteData(b);
    const std::string source = dir / "read.jed";
    ASSERT_EQ(SVFPlus2JEDEC(source.c_str(), d.get(), 1, &readBack, "", work.c_str(), "PK44", base.c_str(), "1.0",
                            nullptr, false),
              0);

    const std::string copy = dir / "tmp0.jed";
    ASSERT_EQ(WriteUESInfo(source.c_str(), copy.c_str(), d.get(), 1, "12345678", nullptr), 0);
    std::string text;
    ASSERT_EQ(ReadUESInfo(copy.c_str(), d.get(), 1, text), 0);
    EXPECT_EQ(text, "12345678");
    SvpData again;
    ASSERT_EQ(JEDEC2SVFPlus(copy.c_str(), d.get(), 1, &again, "", work.c_str(), "PK44", base.c_str()), 0);
    EXPECT_EQ(jedtest::RowHex(again, "Usercode_TDO", 1), "12345678");
    for (int r = 1; r <= 8; ++r)
        EXPECT_EQ(jedtest::RowHex(again, "FuseArray_TDO", r), jedtest::RowHex(readBack, "FuseArray_TDI", r)) << r;

    std::string broken = jedtest::ReadFile(source);
    const std::size_t c = broken.rfind("\nC");
    ASSERT_NE(c, std::string::npos);
    broken.replace(c + 2, 4, broken.compare(c + 2, 4, "0001") == 0 ? "0002" : "0001");
    const std::string bad = dir / "bad.jed";
    jedtest::WriteFile(bad, broken);
    EXPECT_EQ(WriteUESInfo(bad.c_str(), copy.c_str(), d.get(), 1, "12345678", nullptr), kJedChecksum);
}
