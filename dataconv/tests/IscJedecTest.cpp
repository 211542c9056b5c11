/*
 * Checks that fuse data survives the trip from a JEDEC file into an ISC file and back, and that
 * the ISC text itself is well formed. Each test writes a file with JEDEC2ISC into a temporary
 * directory, inspects the text through CheckIsc, then reads it into an empty SvpData and compares
 * that with what JEDEC2SVFPlus takes from the same JEDEC file. The cases run from plain parts
 * through split architecture rows to parts that need the fuse-map engine. Refused conversions are
 * checked for their exact code, and some also for leaving no output file.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "base/BObjList.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "dataconv/tests/IscTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Reads with no BObjList, no CRC string and a null last argument. The raw result is passed on
// because its value matters: the plain reads below expect 1, while the read through the engine,
// which calls ISC2SVFPlus directly to collect the CRC, expects 0.
int ReadIsc(const std::string& path, DeviceInfo& device, SvpData& data, const char* package = "",
            const char* engine = "")
{
    return ISC2SVFPlus(path.c_str(), &device, 1, &data, "", "", package, engine, static_cast<BObjList*>(nullptr),
                       nullptr, nullptr);
}

TEST(IscJedec, AJedecFileBecomesAnIscFileWithItsHeader)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    auto d = db.Get("PL128");
    d->SetPON("PL128-44");
    const std::string jed = jedtest::Data("plain.jed");
    const std::string isc = dir / "plain.isc";
    // Writing counts as successful for any result from 0 up, hence GE here and an exact match for
    // the readers. The 0 before "Tester" leaves the USERCODE as it is in the JEDEC data; a 1 there
    // puts the checksum in its place.
    ASSERT_GE(JEDEC2ISC(jed.c_str(), d.get(), 1, "", "", "", "", "PL128_44", isc.c_str(), 0, "Tester"), 0);
    const std::string text = jedtest::ReadFile(isc);
    const isctest::IscFile checked = isctest::CheckIsc(text);
    ASSERT_EQ(checked.error, "");
    SvpData original;
    ASSERT_EQ(JEDEC2SVFPlus(jed.c_str(), d.get(), 1, &original, "", "", "", ""), 0);
    SVFDataField* fuses = original.GetDataField("FuseArray_TDI");
    // The row pointer is state kept in the field, so it is rewound before each CRC is taken over
    // that field. Otherwise the result could depend on what had walked the rows before.
    fuses->ResetRowPointer();
    std::string crc;
    // For this part the header's CRC covers the fuse array and the architecture array together,
    // unlike the usercode CRC further down, which is taken with a null second field.
    GetDataCRC("array", fuses, original.GetDataField("ArchArray_TDI"), nullptr, true, crc);
    // One search string spans all these header lines, so their order, their CRLF endings and the
    // absence of anything between them are checked too. The JEDEC file name must appear exactly as
    // the path was passed in.
    EXPECT_NE(text.find("-- CREATED BY: Brenvok Tester\r\n-- DEVICE NAME: PL128-44\r\n-- TOTAL_FUSES = 128\r\n"
                        "-- DATA_CRC = " +
                        crc + "\r\n-- JEDEC_FILENAME = " + jed + "\r\n-- JEDEC_CHECKSUM = 0x0801\r\n--\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("-- NOTE Test design"), std::string::npos);
    SvpData back;
    // A second device object does the reading, so nothing the writer may have left in the first
    // one can help the result.
    auto fresh = db.Get("PL128");
    ASSERT_EQ(ReadIsc(isc, *fresh, back), 1);
    // Rows are numbered from 1, so the loop includes GetRowCount() itself.
    for (int r = 1; r <= fuses->GetRowCount(); ++r)
        EXPECT_EQ(jedtest::RowHex(back, "FuseArray_TDI", r), jedtest::RowHex(original, "FuseArray_TDI", r)) << r;
    EXPECT_EQ(jedtest::RowHex(back, "Usercode_TDI", 1), jedtest::RowHex(original, "Usercode_TDI", 1));
    // With the checksum as USERCODE the usercode section holds the array's CRC.
    ASSERT_GE(JEDEC2ISC(jed.c_str(), d.get(), 1, "", "", "", "", "PL128_44", isc.c_str(), 1, "Tester"), 0);
    SvpData withCrc;
    ASSERT_EQ(ReadIsc(isc, *fresh, withCrc), 1);
    fuses->ResetRowPointer();
    std::string arrayOnly;
    GetDataCRC("array", fuses, nullptr, nullptr, true, arrayOnly);
    EXPECT_EQ(jedtest::RowHex(withCrc, "Usercode_TDI", 1), arrayOnly);
    // Codes of the JEDEC reader come through.
    EXPECT_EQ(JEDEC2ISC((dir / "none.jed").c_str(), d.get(), 1, "", "", "", "", "E", isc.c_str(), 0, "t"),
              kJedFileError);
    EXPECT_EQ(JEDEC2ISC(jed.c_str(), nullptr, 1, "", "", "", "", "E", isc.c_str(), 0, "t"), kJedNullArgument);
}

TEST(IscJedec, SharedJedecFilesKeepTheirFusesThroughIsc)
{
    // The first file stands for the whole set: if it is absent the test is skipped, otherwise all
    // four are expected to be there.
    if (!fs::exists(jedtest::SharedJedec("galette_GAL16V8_reg.jed")))
        GTEST_SKIP() << "third-party JEDEC files not found in " << jedtest::SharedJedec("");
    jedtest::Devices db;
    jedtest::TempDir dir;
    auto like = db.Get("K1-303");
    struct File {
        const char* name;
        uint32_t fuses;
    };
    const File files[] = {{"galette_GAL16V8_reg.jed", 2194},
                          {"galette_GAL20RA10_rst.jed", 3274},
                          {"galette_security_bit.jed", 2194},
                          {"prjbureau_ATF1504AS_template.jed", 34192}};
    for (const File& f : files) {
        SCOPED_TRACE(f.name);
        const std::string path = jedtest::SharedJedec(f.name);
        auto d = jedtest::PlainDevice(*like, f.fuses, 1, f.fuses);
        // Both output names are reused on every pass, so each file has to be read before the next
        // pass overwrites it.
        const std::string isc = dir / "shared.isc";
        ASSERT_GE(JEDEC2ISC(path.c_str(), d.get(), 1, "", "", "", "", "SHARED", isc.c_str(), 0, "Tester"), 0);
        EXPECT_EQ(isctest::CheckIsc(jedtest::ReadFile(isc)).error, "");
        auto fresh = jedtest::PlainDevice(*like, f.fuses, 1, f.fuses);
        SvpData data;
        ASSERT_EQ(ReadIsc(isc, *fresh, data), 1);
        const std::string back = dir / "back.jed";
        ASSERT_EQ(SVFPlus2JEDEC(back.c_str(), fresh.get(), 1, &data, "", "", "", "", "Tester", nullptr, false), 0);
        // The third-party file is parsed with false as second argument and its error is not looked
        // at. The regenerated file gets the default check and must have no error.
        const jedtest::Jesd3File original = jedtest::CheckJesd3(jedtest::ReadFile(path), false);
        const jedtest::Jesd3File again = jedtest::CheckJesd3(jedtest::ReadFile(back));
        ASSERT_EQ(again.error, "");
        // A plain truth check keeps a failure from printing both fuse lists, which run to 34192
        // entries for the largest file.
        EXPECT_TRUE(again.fuses == original.fuses);
        if (original.g >= 0) {
            EXPECT_EQ(again.g, original.g);
        }
    }
}

TEST(IscJedec, VorpelArchitectureRowsAreSplitAndJoinedAgain)
{
    jedtest::Devices db("IscDevices.xdf");
    jedtest::TempDir dir;
    auto d = db.Get("VP-K8");
    const std::string jed = jedtest::Data("vorpel.jed");
    SvpData original;
    ASSERT_EQ(JEDEC2SVFPlus(jed.c_str(), d.get(), 1, &original, "", "", "", ""), 0);
    const std::string arch = jedtest::RowHex(original, "ArchArray_TDI", 1);
    // 32 hex digits are 128 bits, exactly eight rows of 16 bits; the substr offsets below rely on
    // this length.
    ASSERT_EQ(arch.size(), 32u);
    const std::string isc = dir / "vorpel.isc";
    ASSERT_GE(JEDEC2ISC(jed.c_str(), d.get(), 1, "", "", "", "", "VP_K8_48", isc.c_str(), 0, "Tester"), 0);
    const isctest::IscFile checked = isctest::CheckIsc(jedtest::ReadFile(isc));
    ASSERT_EQ(checked.error, "");
    // Eight rows of 16 bits from the end of the architecture row, the first and fourth left out for verify.
    const std::vector<std::string>& pgm = checked.rows.at("cfg_pgm");
    ASSERT_EQ(pgm.size(), 8u);
    // Row 0 is the last four digits, substr(28, 4), and row 7 the first four, substr(0, 4).
    for (std::size_t m = 0; m < 8; ++m)
        EXPECT_EQ(pgm[m], arch.substr(32 - 4 * (m + 1), 4)) << m;
    const std::vector<std::string>& vfy = checked.rows.at("cfg_vfy");
    // These six rows hold only 24 of the 32 digits, so cfg_vfy alone cannot supply the full row
    // compared after reading back.
    EXPECT_EQ(vfy, (std::vector<std::string>{pgm[1], pgm[2], pgm[4], pgm[5], pgm[6], pgm[7]}));
    // The header states the CRC of the array alone.
    std::string crc;
    original.GetDataField("FuseArray_TDI")->ResetRowPointer();
    GetDataCRC("array", original.GetDataField("FuseArray_TDI"), nullptr, nullptr, true, crc);
    EXPECT_NE(jedtest::ReadFile(isc).find("-- DATA_CRC = " + crc), std::string::npos);
    // Read back, the rows join into the architecture row again.
    auto fresh = db.Get("VP-K8");
    SvpData back;
    ASSERT_EQ(ReadIsc(isc, *fresh, back), 1);
    EXPECT_EQ(jedtest::RowHex(back, "ArchArray_TDI", 1), arch);
    // The split rows must not stay behind as a field of their own next to the joined row.
    EXPECT_EQ(back.GetDataField("CFGArray_TDI"), nullptr);
    // A new signature written in place splits the joined row into the same configuration rows again.
    auto again = db.Get("VP-K8");
    // The file is rewritten under its own name, so the checks below read the same path again.
    ASSERT_EQ(ISCWriteUESInfo(isc.c_str(), again.get(), 1, "CAFEF00D", "", "", "", "", "1.0", ""), 0);
    const isctest::IscFile rewritten = isctest::CheckIsc(jedtest::ReadFile(isc));
    ASSERT_EQ(rewritten.error, "");
    EXPECT_EQ(rewritten.rows.at("cfg_pgm"), pgm);
    EXPECT_EQ(rewritten.rows.at("cfg_vfy"), vfy);
    EXPECT_EQ(rewritten.rows.at("usercode"), std::vector<std::string>{"CAFEF00D"});
    EXPECT_EQ(rewritten.rows.count("qelio"), 0u);
    // Rows of 12 bits would need 20 bytes from a row of 16: refused, nothing read before the row.
    d->SetARCHRow(12);
    EXPECT_EQ(JEDEC2ISC(jed.c_str(), d.get(), 1, "", "", "", "", "VP_K8_48", (dir / "x.isc").c_str(), 0, "t"),
              kIscRowRefused);
    EXPECT_FALSE(fs::exists(dir / "x.isc"));
}

// A JDF base directory whose "Kordel" folder holds the fuse-map engine's test devices.
struct KordelBase {
    jedtest::TempDir dir;
    std::string base;
    KordelBase()
    {
        base = dir / "db";
        fs::create_directories(base);
        // The test data is linked, not copied, so it must not be written to through this path. A
        // failed link throws, which fails the test at once.
        fs::create_directory_symlink(std::string(TARKON_SOURCE_DIR) + "/fusemap/tests/data", base + "/Kordel");
    }
};

TEST(IscJedec, FuseMapEnginePartsGoThroughTheEngineBothWays)
{
    jedtest::Devices db("IscDevices.xdf");
    KordelBase k;
    const std::string tmp = k.dir / "tmp";
    fs::create_directories(tmp);
    // Temporary files are directed into an empty directory of the test's own, so the last check
    // can prove that none remain. It is declared after k and therefore undone before k's directory
    // goes.
    jedtest::ScopedTmpDir scoped(tmp);
    auto d = db.Get("IS-SEGMENT");
    const std::string jed = std::string(TARKON_SOURCE_DIR) + "/fusemap/tests/data/segment.jed";
    SvpData original;
    ASSERT_EQ(JEDEC2SVFPlus(jed.c_str(), d.get(), 1, &original, "", "", "PLCC28", k.base.c_str()), 0);
    const std::string isc = k.dir / "segment.isc";
    ASSERT_GE(
        JEDEC2ISC(jed.c_str(), d.get(), 1, "", "", "PLCC28", k.base.c_str(), "IS_SEGMENT_28", isc.c_str(), 0, "Tester"),
        0);
    const isctest::IscFile checked = isctest::CheckIsc(jedtest::ReadFile(isc));
    ASSERT_EQ(checked.error, "");
    // The list is exact, so an architecture or usercode section would fail here.
    EXPECT_EQ(checked.sections, (std::vector<std::string>{"array", "array_tdo", "array_mask"}));
    // The verify data goes back through the engine into the part's fuse data.
    SvpData back;
    std::string crc;
    ASSERT_EQ(ISC2SVFPlus(isc.c_str(), d.get(), 1, &back, "", "", "PLCC28", k.base.c_str(),
                          static_cast<BObjList*>(nullptr), &crc, nullptr),
              0);
    EXPECT_EQ(isctest::Fields(back), isctest::Fields(original));
    std::string expected;
    original.GetDataField("FuseArray_TDO")->ResetRowPointer();
    // For an engine part the CRC is taken over the verify rows, FuseArray_TDO, and the reader and
    // the header must agree on it.
    GetDataCRC("array", original.GetDataField("FuseArray_TDO"), nullptr, nullptr, true, expected);
    EXPECT_EQ(crc, expected);
    EXPECT_NE(jedtest::ReadFile(isc).find("-- DATA_CRC = " + expected), std::string::npos);
    // The signature copy of this part is refused by the JEDEC reader (its file has no STX):
    // the code comes through and no copy is left behind.
    EXPECT_EQ(JEDEC2ISC(jed.c_str(), d.get(), 1, "", "", "PLCC28", k.base.c_str(), "IS_SEGMENT_28",
                        (k.dir / "x.isc").c_str(), 1, "Tester"),
              kJedNoStxEtx);
    EXPECT_FALSE(fs::exists(k.dir / "x.isc"));
    // Without its verify data the engine path is refused.
    SvpData programming;
    // A single 8-bit programming row, with no FuseArray_TDO beside it, gives a file that can be
    // written but not taken back through the engine.
    isctest::AddHexRow(programming, "FuseArray_TDI", 8, "2A");
    const std::string tdi = k.dir / "tdi.isc";
    ASSERT_GE(SVFPlus2ISC(&programming, nullptr, tdi.c_str(), "IS_SEGMENT_28", 0, 0, "t"), 0);
    SvpData none;
    EXPECT_EQ(ReadIsc(tdi, *d, none, "PLCC28", k.base.c_str()), kIscNoData);
    // Covers the successful conversions as well as the refused ones.
    EXPECT_TRUE(fs::is_empty(tmp));
}

} // namespace
