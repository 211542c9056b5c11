/*
 * Covers the ISC codec as a whole: reading a file into named fields, writing fields as a file, the
 * data and transmission CRCs, the entity name check, the comment headers and the readers for
 * single sections. Many cases make a full circle: fields are written, the file is checked by a
 * separate checker, and a read must give the same fields or the rewritten file the same bytes. Two
 * things shape the expected values. A read sets the fill bits of a row to ones, and it sizes the
 * device from the width comments it finds, so the device object is an output as well as an input.
 * The clock is fixed for each test, which makes whole files comparable although they carry a
 * creation date.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/BObjList.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/isc/IscFormat.h"
#include "dataconv/tests/IscTestSupport.h"
#include "devicedb/DeviceStrElement.h"
#include "platform/system/Clock.h"

namespace {

using isctest::AddHexRow;
using isctest::Fixture;

class IscFile : public ::testing::Test {
protected:
    jedtest::Devices db{"IscDevices.xdf"};
    jedtest::TempDir dir;
    // A fixed calendar time for the creation dates.
    platform::VirtualClock clock{isctest::FixedTime()};
    // Members are built in the order of their declaration and destroyed in reverse, so the clock
    // has to stand before the object that refers to it.
    platform::ScopedClock useClock{clock};

    // Failures are codes other than 0 and 1. In the successful reads here, those that ask for the
    // transmission text return 0 and those that do not return 1, so a new case has to expect the
    // value that goes with its arguments. The cast picks the object-list form over the one with a
    // vector of names.
    int Read(const std::string& path, DeviceInfo& device, SvpData& data, std::string* crc = nullptr,
             std::string* transmission = nullptr)
    {
        return ISC2SVFPlus(path.c_str(), &device, 1, &data, "", "", "", "", static_cast<BObjList*>(nullptr), crc,
                           transmission);
    }
};

TEST_F(IscFile, DataCrcAndTransmissionCrcExamples)
{
    struct Case {
        std::vector<std::pair<int, std::string>> rows;
        const char* crc;
    };
    const Case cases[] = {
        {{{12, "ABC"}}, "000003D5"},
        {{{32, "12345678"}}, "1E6A2C48"},
        {{{40, "0123456789"}}, "C77EE2A9"},
        {{{40, "0123456789"}, {40, "FFFFFFFFFF"}}, "13F951F2"},
    };
    for (const Case& c : cases) {
        SvpData data;
        // Rows added under one name share a field, and the CRC runs on from row to row: the last
        // case starts with the same 40 bits as the one before it and ends with another value
        // because of its second row.
        for (const auto& [width, hex] : c.rows)
            AddHexRow(data, "FuseArray_TDI", width, hex);
        std::string text;
        GetDataCRC("array", data.GetDataField("FuseArray_TDI"), nullptr, nullptr, true, text);
        EXPECT_EQ(text, c.crc);
    }
    EXPECT_EQ(isc::TransmissionCrc("123456789"), 0x906E);
    // The carriage return is passed over, so files with either kind of line end have the same CRC.
    // In the line after this one the byte FF ends the calculation and the text behind it does not
    // count.
    EXPECT_EQ(isc::TransmissionCrc("12345\r6789"), 0x906E);
    EXPECT_EQ(isc::TransmissionCrc("123456789\xFFtail"), 0x906E);
}

TEST_F(IscFile, TableAndBitSerialDataCrcAgree)
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(28);
    // The widths lie on and beside byte borders, where a row ends with a partial byte. Width 9
    // takes (9 + 7) / 8 = 2 bytes, of which 7 bits are spare. The spare bits are random too, so
    // both ways of calculating must treat them alike.
    for (int width : {1, 4, 7, 8, 9, 12, 31, 32, 33, 100, 1024, 4099}) {
        BByteBuffer row((width + 7) / 8);
        for (int i = 0; i < (width + 7) / 8; ++i)
            row.WriteData(static_cast<unsigned char>(rng()));
        isc::DataCrc table, serial;
        table.AddRow(row, static_cast<std::uint64_t>(width));
        serial.AddRowBitSerial(row, static_cast<std::uint64_t>(width));
        EXPECT_EQ(table.Value(), serial.Value()) << width;
    }
}

TEST_F(IscFile, RowsAreWrittenAsTheirDigits)
{
    struct Case {
        int width;
        std::string bytes; // the row's bytes in hexadecimal
        std::string text;
    };
    // The digit count is the width divided by four, rounded up, and is not taken from the bytes
    // held: 4 bits stored in the byte F7 give the single digit 7.
    const Case cases[] = {
        {12, "FABC", "     ABC"},  // spare top bits written as 0
        {13, "1ABC", "     1ABC"}, // thirteen bits need four digits
        {8, "5A", "     5A"},
        {4, "F7", "     7"},
    };
    for (const Case& c : cases) {
        SvpData data;
        AddHexRow(data, "F", c.width, c.bytes);
        std::string out;
        isc::AppendRowDigits(out, *data.GetDataField("F")->GetRow(1), static_cast<std::uint64_t>(c.width));
        EXPECT_EQ(out, c.text) << c.width;
    }
    // After every 35th byte the row goes on behind a line break and five blanks.
    SvpData data;
    AddHexRow(data, "F", 280, std::string(70, 'E'));
    std::string out;
    isc::AppendRowDigits(out, *data.GetDataField("F")->GetRow(1), 280);
    // 280 bits are exactly 35 bytes, so the break falls at the end of the row and is written all
    // the same, leaving a last line of blanks only. The text uses a plain line feed here; finished
    // files hold carriage return and line feed.
    EXPECT_EQ(out, "     " + std::string(70, 'E') + "\n     ");
}

TEST_F(IscFile, TheAuthoredFileReadsIntoEveryField)
{
    auto d = db.Get("IS-R12");
    SvpData data;
    std::string crc, transmission;
    ASSERT_EQ(Read(Fixture("full.isc"), *d, data, &crc, &transmission), 0);
    const auto fields = isctest::Fields(data);
    using Rows = std::vector<std::string>;
    // Terminate and data_CRC blocks are not read back; a 12-bit row holds its fill bits as ones.
    EXPECT_EQ(fields.at("FuseArray_TDI"), (Rows{"FABC", "F123", "FF0F"}));
    EXPECT_EQ(fields.at("Usercode_TDI"), (Rows{"89ABCDEF"}));
    EXPECT_EQ(fields.at("FuseArray_TDO"), (Rows{"FCBA", "F321", "F0F0"}));
    EXPECT_EQ(fields.at("FuseArray_MASK"), (Rows{"FFFF", "F000", "FF00"}));
    EXPECT_EQ(fields.at("Usercode_TDO"), (Rows{"12345678"}));
    EXPECT_EQ(fields.at("Usercode_MASK"), (Rows{"FFFF0000"}));
    EXPECT_EQ(fields.at("ArchArray_TDI"), (Rows{"FA5A5F"}));
    EXPECT_EQ(fields.at("EFuseArray_TDI"), (Rows{"F7E7"}));
    EXPECT_EQ(fields.at("EFuseArray_TDO"), (Rows{"F818"}));
    EXPECT_EQ(fields.at("EFuseArray_MASK"), (Rows{"FFFF"}));
    EXPECT_EQ(fields.at("Control_Register_0_TDI"), (Rows{"00C0FFEE"}));
    EXPECT_EQ(fields.at("Control_Register_1_TDI"), (Rows{"DEADBEEF"}));
    EXPECT_EQ(fields.at("SEDArray_TDI"), (Rows{"BEEF"}));
    EXPECT_EQ(fields.at("Control_Register_0_TDO"), (Rows{"11111111"}));
    EXPECT_EQ(fields.at("Control_Register_1_TDO"), (Rows{"22222222"}));
    EXPECT_EQ(fields.at("SEDArray_TDO"), (Rows{"3333"}));
    // The ID comes last: the JTAG ID code, most significant byte first.
    EXPECT_EQ(std::string(data.GetDataField(data.GetDataFieldCount() - 1)->GetFieldName()), "ID");
    // This value comes from the device and not from the file, so it is there after any successful
    // read of this part.
    EXPECT_EQ(fields.at("ID"), (Rows{"12345678"}));
    EXPECT_EQ(data.GetSecurity(), 1);
    // Comment lines before the data block, tabs as blanks.
    EXPECT_EQ(std::string(data.GetComment()), "-- CREATED BY: Brenvok Tester 1.0\n"
                                              "-- DEVICE NAME: IS-R12-44\n"
                                              "-- TOTAL_FUSES = 36\n"
                                              "--comment without blank\n");
    EXPECT_EQ(crc, "D887A9D6");
    // The transmission text is simply the last four characters of the file, returned as text and
    // not checked by the read.
    EXPECT_EQ(transmission,
              jedtest::ReadFile(Fixture("full.isc")).substr(jedtest::ReadFile(Fixture("full.isc")).size() - 4));
    EXPECT_EQ(isctest::CheckIsc(jedtest::ReadFile(Fixture("full.isc"))).error, "");
}

TEST_F(IscFile, LineFeedAndCarriageReturnCopiesReadTheSame)
{
    auto d1 = db.Get("IS-R12");
    auto d2 = db.Get("IS-R12");
    SvpData lf, crlf;
    std::string t1, t2;
    ASSERT_EQ(Read(Fixture("full.isc"), *d1, lf, nullptr, &t1), 0);
    ASSERT_EQ(Read(Fixture("full_crlf.isc"), *d2, crlf, nullptr, &t2), 0);
    EXPECT_EQ(isctest::Fields(lf), isctest::Fields(crlf));
    EXPECT_EQ(std::string(lf.GetComment()), std::string(crlf.GetComment()));
    EXPECT_EQ(t1, t2);
    // The file is named with the CRC text it ends in, and the CRC is calculated from the content
    // before that text. Skipped carriage returns make both copies agree, and the next check ties
    // the result to the value the file states.
    EXPECT_EQ(GetCRCTramission(Fixture("full.isc").c_str(), t1.c_str()),
              GetCRCTramission(Fixture("full_crlf.isc").c_str(), t2.c_str()));
    EXPECT_EQ(GetCRCTramission(Fixture("full.isc").c_str(), t1.c_str()), std::stoul(t1, nullptr, 16));
}

TEST_F(IscFile, BrokenFilesGiveTheirCodes)
{
    struct Case {
        const char* file;
        int code;
    };
    // The codes separate kinds of trouble: a broken outer structure or a file that cannot be
    // opened is a syntax error, broken rows and blocks are bad data, and widths that do not fit
    // have their own code, as does the version.
    const Case cases[] = {
        {"missing.isc", kIscSyntax},          {"bad_no_paren.isc", kIscSyntax},
        {"bad_section_name.isc", kIscSyntax}, {"bad_top_word.isc", kIscSyntax},
        {"bad_no_section.isc", kIscSyntax},   {"bad_row_digit.isc", kIscBadData},
        {"bad_row_short.isc", kIscBadData},   {"bad_row_long.isc", kIscBadData},
        {"bad_empty_block.isc", kIscBadData}, {"bad_block_keyword.isc", kIscBadData},
        {"bad_section_end.isc", kIscBadData}, {"bad_version.isc", kIscVersion},
        {"bad_row_width.isc", kIscWidth},     {"bad_column_width.isc", kIscWidth},
        {"bad_truncated.isc", kIscBadData},   {"bad_cfg_device.isc", kIscWidth},
    };
    for (const Case& c : cases) {
        // The device is fetched for each case because a read may change its sizes before it fails,
        // and that must not carry over into the next case.
        auto d = db.Get("IS-R12");
        SvpData data;
        EXPECT_EQ(Read(Fixture(c.file), *d, data), c.code) << c.file;
    }
    SvpData data;
    EXPECT_EQ(ISC2SVFPlus(Fixture("full.isc").c_str(), nullptr, 1, &data, "", "", "", "",
                          static_cast<BObjList*>(nullptr), nullptr, nullptr),
              kIscBadData);
}

TEST_F(IscFile, EntityNamesAgainstTheCheckList)
{
    struct Case {
        std::vector<std::string> list;
        int code;
    };
    // An empty list accepts any file, while a list with names needs at least one match. The
    // expected codes are those of the read.
    const Case cases[] = {
        {{}, 1},
        {{"OTHER", "is_r12_f_100"}, 1}, // any name in common, without regard to case
        {{"OTHER"}, kIscEntity},
        {{"", "OTHER"}, kIscEntity},
    };
    // The forms with a list of texts read no read-back register sections: a copy without them.
    std::string text = jedtest::ReadFile(Fixture("full.isc"));
    const std::size_t cut = text.find(",\n data control_register_0_tdo");
    // Cuts from the comma before the first read-back register up to, but not including, the
    // parenthesis that closes the data block. Taking the comma along keeps the section list well
    // formed.
    text.erase(cut, text.find("\n)\n") - cut);
    jedtest::WriteFile(dir / "lean.isc", text);
    for (const Case& c : cases) {
        auto d = db.Get("IS-R12");
        SvpData data;
        EXPECT_EQ(ISC2SVFPlus((dir / "lean.isc").c_str(), d.get(), 1, &data, "", "", "", "", c.list, nullptr, nullptr),
                  c.code);
        // The check works on the full file, since it does not go on to the register sections that
        // stop this form of the read. It reports a match as 0, where the read returns 1, hence the
        // mapping.
        EXPECT_EQ(ISCEntityNameCheck(Fixture("full.isc").c_str(), c.list), c.code == 1 ? 0 : c.code);
    }
    auto d = db.Get("IS-R12");
    SvpData data;
    // Even with an empty list, which accepts any name, this form stops at the read-back registers.
    // The object-list form in Read accepts the same file.
    EXPECT_EQ(ISC2SVFPlus(Fixture("full.isc").c_str(), d.get(), 1, &data, "", "", "", "", std::vector<std::string>{},
                          nullptr, nullptr),
              kIscSyntax);
    // The object-list form of the check takes device string elements.
    DeviceStrElement other, match;
    other.SetString("OTHER");
    match.SetString("IS_R12_44");
    BObjList list;
    list.AddTail(&other);
    EXPECT_EQ(ISCEntityNameCheck(Fixture("full.isc").c_str(), &list), kIscEntity);
    list.AddTail(&match);
    EXPECT_EQ(ISCEntityNameCheck(Fixture("full.isc").c_str(), &list), 0);
    // Names returned twice are appended twice; the comment comes with them.
    std::vector<std::string> names;
    std::string comment;
    EXPECT_EQ(ISCEntityNameReturn(Fixture("full.isc").c_str(), names, &comment), 0);
    EXPECT_EQ(ISCEntityNameReturn(Fixture("full.isc").c_str(), names, nullptr), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"IS_R12_44", "IS_R12_F_100", "IS_R12_44", "IS_R12_F_100"}));
    // 34 is the length of the first comment line with its line feed.
    EXPECT_EQ(comment.substr(0, 34), "-- CREATED BY: Brenvok Tester 1.0\n");
    // A file that opens with a section before any header, and one of comments only.
    jedtest::WriteFile(dir / "early.isc", " data array ( repeat ( ABC ) )\n");
    jedtest::WriteFile(dir / "comments.isc", "-- only\n-- comments\n");
    // The name check cannot get past a section that stands where the header should be. A file of
    // comments alone has nothing in the wrong place and returns 1, which is neither an error code
    // nor the 0 of a passed check.
    EXPECT_EQ(ISCEntityNameCheck((dir / "early.isc").c_str(), std::vector<std::string>{}), kIscSyntax);
    EXPECT_EQ(ISCEntityNameCheck((dir / "comments.isc").c_str(), std::vector<std::string>{}), 1);
}

TEST_F(IscFile, TheWidthScanSizesTheDevice)
{
    auto d = db.Get("IS-WIDE");
    // The deliberately wrong fuse count shows that the read replaces it. The file states one row
    // of 280 bits, so the device ends with an address length of 1 and 280 fuses.
    d->SetFuseNumber(8);
    SvpData data;
    ASSERT_EQ(Read(Fixture("wide35.isc"), *d, data), 1);
    EXPECT_EQ(d->GetAddressLength(), 1u);
    EXPECT_EQ(d->GetFuseNumber(), 280u);
    EXPECT_EQ(jedtest::RowHex(data, "FuseArray_TDI", 1),
              std::string("0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF012345"));
    // A count of rows other than 1 keeps the fuse count and reads rows of the data length.
    std::string text = jedtest::ReadFile(Fixture("full.isc"));
    auto r12 = db.Get("IS-R12");
    // The replaced text is 16 characters long, as is its replacement. Only the stated count of
    // rows changes; the file still holds three, and the fuse count stays at 3 * 12 = 36.
    text.replace(text.find("COLUMN_WIDTH = 3"), 16, "COLUMN_WIDTH = 5");
    jedtest::WriteFile(dir / "five.isc", text);
    SvpData five;
    ASSERT_EQ(Read(dir / "five.isc", *r12, five), 1);
    EXPECT_EQ(r12->GetAddressLength(), 5u);
    EXPECT_EQ(r12->GetFuseNumber(), 36u);
    // Width comments after the parenthesis that opens the rows are not part of the scan.
    text = jedtest::ReadFile(Fixture("full.isc"));
    const std::string comments = "-- ROW_WIDTH = 12\n-- COLUMN_WIDTH = 3\n   (\n";
    // The moved comments also state 1 instead of 3. Were they scanned, the address length would
    // become 1 and the fuse count 12, so the two checks below would notice.
    text.replace(text.find(comments), comments.size(), "   (\n-- ROW_WIDTH = 12\n-- COLUMN_WIDTH = 1\n");
    jedtest::WriteFile(dir / "late.isc", text);
    auto late = db.Get("IS-R12");
    SvpData lateData;
    ASSERT_EQ(Read(dir / "late.isc", *late, lateData), 1);
    EXPECT_EQ(late->GetAddressLength(), db.Get("IS-R12")->GetAddressLength());
    EXPECT_EQ(late->GetFuseNumber(), 36u);
}

// Every field the writer knows, written and read back.
TEST_F(IscFile, WrittenFilesReadBackIntoTheSameFields)
{
    auto d = db.Get("IS-R12");
    SvpData data;
    AddHexRow(data, "FuseArray_TDI", 12, "0ABC");
    AddHexRow(data, "FuseArray_TDI", 12, "0123");
    AddHexRow(data, "FuseArray_TDI", 12, "0F0F");
    AddHexRow(data, "Usercode_TDI", 32, "89ABCDEF");
    AddHexRow(data, "FuseArray_TDO", 12, "0CBA");
    AddHexRow(data, "FuseArray_TDO", 12, "0321");
    AddHexRow(data, "FuseArray_TDO", 12, "00F0");
    AddHexRow(data, "Usercode_TDO", 32, "12345678");
    AddHexRow(data, "ArchArray_TDI", 20, "0A5A5F");
    AddHexRow(data, "EFuseArray_TDI", 12, "07E7");
    AddHexRow(data, "EFuseArray_TDO", 12, "0818");
    AddHexRow(data, "Control_Register_0_TDI", 32, "00C0FFEE");
    AddHexRow(data, "Control_Register_1_TDI", 32, "DEADBEEF");
    AddHexRow(data, "SEDArray_TDI", 16, "BEEF");
    AddHexRow(data, "FuseArray_MASK", 12, "0FFF");
    AddHexRow(data, "FuseArray_MASK", 12, "0000");
    AddHexRow(data, "FuseArray_MASK", 12, "0F00");
    AddHexRow(data, "Control_Register_0_TDO", 32, "11111111");
    AddHexRow(data, "Control_Register_1_TDO", 32, "22222222");
    AddHexRow(data, "SEDArray_TDO", 16, "3333");
    // The value is deliberately not the device's own code. Reading back must give 12345678, which
    // shows that the ID is neither written to the file nor taken from it.
    AddHexRow(data, "ID", 32, "FFFFFFFF"); // not a section: left out
    data.SetSecurity(1);
    const std::string path = dir / "out.isc";
    std::string header;
    BuildISCHeader(header, "Tester", 36, "IS-R12-44", "design.bit", 0, nullptr);
    // The return value is the transmission CRC as a number. It is compared below with the last
    // four characters of the file and with a new calculation over the written text, so the three
    // have to agree.
    const int crc = SVFPlus2ISC(&data, header.c_str(), path.c_str(), "IS_R12_44", 0, 0, "Brenvok Tests");
    ASSERT_GE(crc, 0);
    const std::string written = jedtest::ReadFile(path);
    const isctest::IscFile checked = isctest::CheckIsc(written);
    ASSERT_EQ(checked.error, "");
    EXPECT_TRUE(checked.override);
    EXPECT_EQ(checked.creator, "Brenvok Tests");
    EXPECT_EQ(checked.entities, std::vector<std::string>{"IS_R12_44"});
    EXPECT_NE(written.find("Creation_Date 20240305.0607\r\n"), std::string::npos);
    EXPECT_EQ(written.find("\n\n\n"), std::string::npos);
    char text[8];
    // Four digits with leading zeros, as the file has them; a value of 3D5 would be written 03D5.
    // The buffer has room for these and the closing zero byte.
    std::snprintf(text, sizeof text, "%.4X", crc);
    EXPECT_EQ(written.substr(written.size() - 4), text);
    EXPECT_EQ(GetCRCTramission(path.c_str(), text), crc);
    std::string stated;
    ASSERT_EQ(GetCRCData(path.c_str(), stated), 0);
    // The array's CRC covers its repeat and terminate rows.
    SvpData arrayRows;
    // The E row belongs into this sum because the writer puts it into the array's terminate block.
    // It has to be the last row, since the CRC depends on the order.
    AddHexRow(arrayRows, "F", 12, "0ABC");
    AddHexRow(arrayRows, "F", 12, "0123");
    AddHexRow(arrayRows, "F", 12, "0F0F");
    AddHexRow(arrayRows, "F", 12, "07E7");
    std::string expected;
    GetDataCRC("array", arrayRows.GetDataField("F"), nullptr, nullptr, true, expected);
    // The stated CRC is returned as the rest of its comment line, blanks and line feed included,
    // so it cannot be compared with a bare CRC text.
    EXPECT_EQ(stated, "   " + expected + "\n");

    SvpData back;
    ASSERT_EQ(Read(path, *d, back), 1);
    // The expected fields are the written ones, except where reading changes them: fill digits
    // become F, so 0ABC is expected as FABC, and the ID is the device's. Fields that fill their
    // bytes need no change.
    auto in = isctest::Fields(data);
    in["ID"] = {"12345678"};
    in["FuseArray_TDI"] = {"FABC", "F123", "FF0F"};
    in["FuseArray_TDO"] = {"FCBA", "F321", "F0F0"};
    in["FuseArray_MASK"] = {"FFFF", "F000", "FF00"};
    in["EFuseArray_TDI"] = {"F7E7"};
    in["EFuseArray_TDO"] = {"F818"};
    in["ArchArray_TDI"] = {"FA5A5F"};
    EXPECT_EQ(isctest::Fields(back), in);
    EXPECT_EQ(back.GetSecurity(), 1);
    // The header ends with a blank line, and the comment read back lacks that last line feed.
    EXPECT_EQ(std::string(back.GetComment()), header.substr(0, header.size() - 1));
}

TEST_F(IscFile, WideRowsRoundTrip)
{
    std::mt19937 rng(35);
    // The short row fits one line break exactly. The long one has 8388608 bits, or 2097152 digits,
    // and tests the reader and the CRC on a row of one megabyte.
    for (int width : {280, 8 * 1024 * 1024}) {
        auto d = db.Get("IS-WIDE");
        SvpData data;
        std::string hex;
        for (int i = 0; i < width / 4; ++i)
            hex += "0123456789ABCDEF"[rng() % 16];
        AddHexRow(data, "FuseArray_TDI", width, hex);
        const std::string path = dir / "wide.isc";
        ASSERT_GE(SVFPlus2ISC(&data, nullptr, path.c_str(), "IS_WIDE_32", 0, 0, "t"), 0);
        if (width == 280) {
            EXPECT_EQ(isctest::CheckIsc(jedtest::ReadFile(path)).error, "");
        }
        SvpData back;
        std::string crc, written;
        ASSERT_EQ(Read(path, *d, back, &crc), 1);
        // One row is stated, so the fuse count becomes the row width, whatever the device had
        // before.
        EXPECT_EQ(d->GetFuseNumber(), static_cast<uint32_t>(width));
        EXPECT_EQ(jedtest::RowHex(back, "FuseArray_TDI", 1), hex) << width;
        // The writer has already gone through these rows. The row pointer is put back to the start
        // so that the CRC covers the row again.
        data.GetDataField("FuseArray_TDI")->ResetRowPointer();
        GetDataCRC("array", data.GetDataField("FuseArray_TDI"), nullptr, nullptr, true, written);
        EXPECT_EQ(crc, written);
    }
}

TEST_F(IscFile, TheUsercodeAsTheArrayCrc)
{
    SvpData data;
    AddHexRow(data, "FuseArray_TDI", 12, "0ABC");
    AddHexRow(data, "Usercode_TDI", 32, "00000000");
    const std::string path = dir / "crc.isc";
    // With the checksum option set, the usercode of zeros is replaced by the CRC of the array. The
    // result 000003D5 is the one listed for the 12-bit row ABC in
    // DataCrcAndTransmissionCrcExamples.
    ASSERT_GE(SVFPlus2ISC(&data, nullptr, path.c_str(), "E", 1, 0, "t"), 0);
    const std::string text = jedtest::ReadFile(path);
    EXPECT_NE(text.find(" data usercode (\r\n  initialize  \r\n-- ROW_WIDTH = 32\r\n-- COLUMN_WIDTH = 1\r\n"
                        "   (\r\n   000003D5\r\n  )\r\n )"),
              std::string::npos);
    // The usercode first holds the CRC of the array after it, and the file
    // reads back with that usercode.
    SvpData first;
    AddHexRow(first, "Usercode_TDI", 32, "00000000");
    AddHexRow(first, "FuseArray_TDI", 12, "0ABC");
    // Here the usercode section is written before the array it depends on, so the writer has to
    // know the CRC before it reaches those rows. The order of the sections must not change the
    // value.
    ASSERT_GE(SVFPlus2ISC(&first, nullptr, path.c_str(), "E", 1, 0, "t"), 0);
    EXPECT_NE(jedtest::ReadFile(path).find(" data usercode (\r\n  initialize  \r\n-- ROW_WIDTH = 32\r\n"
                                           "-- COLUMN_WIDTH = 1\r\n   (\r\n   000003D5\r\n  )\r\n )"),
              std::string::npos);
    auto d = db.Get("IS-R12");
    SvpData back;
    ASSERT_EQ(Read(path, *d, back), 1);
    EXPECT_EQ(isctest::Fields(back).at("Usercode_TDI"), std::vector<std::string>{"000003D5"});
    EXPECT_EQ(isctest::CheckIsc(jedtest::ReadFile(path)).error, "");
    // Without an array section there is no CRC to write: refused, and no
    // file is written.
    SvpData none;
    AddHexRow(none, "Usercode_TDI", 32, "00000000");
    const std::string refused = dir / "refused.isc";
    EXPECT_EQ(SVFPlus2ISC(&none, nullptr, refused.c_str(), "E", 1, 0, "t"), kIscNoData);
    EXPECT_FALSE(std::ifstream(refused).good());
    // Without the checksum option the same fuse data writes its usercode.
    ASSERT_GE(SVFPlus2ISC(&none, nullptr, refused.c_str(), "E", 0, 0, "t"), 0);
}

TEST_F(IscFile, SectionsFollowTheFieldOrder)
{
    // A first field that is no section writes no separator; an E row before
    // the array is written once, after it in both places.
    SvpData before;
    AddHexRow(before, "ID", 32, "12345678");
    AddHexRow(before, "EFuseArray_TDI", 12, "0111");
    AddHexRow(before, "FuseArray_TDI", 12, "0ABC");
    const std::string path = dir / "order.isc";
    ASSERT_GE(SVFPlus2ISC(&before, nullptr, path.c_str(), "E", 0, 0, "t"), 0);
    std::string text = jedtest::ReadFile(path);
    // The section follows directly on the parenthesis that closes the header. A separator counted
    // for the skipped ID field would stand between them and break this match.
    EXPECT_NE(text.find("\t\t\t)\r\n data e_fuse (\r\n"), std::string::npos);
    EXPECT_EQ(text.find("terminate"), std::string::npos);
    SvpData after;
    // The same two fields in the other order: the E row now goes into the array's terminate block
    // and also into a section of its own, while in the first file it stood in its section only.
    AddHexRow(after, "FuseArray_TDI", 12, "0ABC");
    AddHexRow(after, "EFuseArray_TDI", 12, "0111");
    ASSERT_GE(SVFPlus2ISC(&after, nullptr, path.c_str(), "E", 0, 0, "t"), 0);
    text = jedtest::ReadFile(path);
    EXPECT_NE(text.find("terminate"), std::string::npos);
    EXPECT_NE(text.find(" data e_fuse ("), std::string::npos);
    // Unprocessed sections are written as such and not read back.
    ASSERT_GE(SVFPlus2ISC(&after, nullptr, path.c_str(), "E", 0, 1, "t"), 0);
    EXPECT_NE(jedtest::ReadFile(path).find(" unprocessed data array ("), std::string::npos);
    auto d = db.Get("IS-R12");
    SvpData back;
    // The reader passes over unprocessed sections, and a file with nothing else is then treated
    // like one that has no data section.
    EXPECT_EQ(Read(path, *d, back), kIscSyntax);
    // No fuse data, and a file that cannot be written, which leaves no file.
    EXPECT_EQ(SVFPlus2ISC(nullptr, nullptr, path.c_str(), "E", 0, 0, "t"), kIscNoData);
    // Fuse data of no section (a file that ended in its header read so) gives
    // no file: one without a data section would not read back.
    SvpData idOnly;
    AddHexRow(idOnly, "ID", 32, "12345678");
    EXPECT_EQ(SVFPlus2ISC(&idOnly, nullptr, (dir / "id.isc").c_str(), "E", 0, 0, "t"), kIscNoData);
    EXPECT_FALSE(std::filesystem::exists(dir / "id.isc"));
    // The directory does not exist. The writer reports that and does not create it.
    EXPECT_EQ(SVFPlus2ISC(&after, nullptr, (dir / "none/x.isc").c_str(), "E", 0, 0, "t"), kIscBadData);
    EXPECT_FALSE(std::filesystem::exists(dir / "none"));
    // The security may be forced, and encrypted data says so.
    SvpData plain;
    AddHexRow(plain, "FuseArray_TDI", 12, "0ABC");
    plain.SetEncrypted(true);
    // The additional number before the creator forces the security line, since this fuse data
    // never had its security set. The encryption mark is written as a comment line, so it does not
    // take effect as an override.
    ASSERT_GE(SVFPlus2ISC(&plain, nullptr, path.c_str(), "E", 0, 0, 1, "t"), 0);
    text = jedtest::ReadFile(path);
    EXPECT_NE(text.find("\toverride proc_program_security program ON\r\n"), std::string::npos);
    EXPECT_NE(text.find("\t-- override encryption ON\r\n"), std::string::npos);
}

TEST_F(IscFile, TheTerminateBlockIsWholeWhereverItsRowPointerStands)
{
    // Fuse data read from a file whose e_fuse section carries its data CRC
    // (the read walks its rows), written again: the array keeps its
    // terminate block and the file its bytes.
    SvpData data;
    AddHexRow(data, "FuseArray_TDI", 12, "0ABC");
    AddHexRow(data, "FuseArray_TDI", 12, "0123");
    AddHexRow(data, "EFuseArray_TDI", 12, "07E7");
    AddHexRow(data, "EFuseArray_TDI", 12, "0555");
    const std::string first = dir / "first.isc";
    ASSERT_GE(SVFPlus2ISC(&data, nullptr, first.c_str(), "E", 0, 0, "t"), 0);
    auto d = db.Get("IS-R12");
    SvpData back;
    ASSERT_GE(Read(first, *d, back), 0);
    const std::string second = dir / "second.isc";
    ASSERT_GE(SVFPlus2ISC(&back, nullptr, second.c_str(), "E", 0, 0, "t"), 0);
    // Comparing all bytes works only because both writes see the same fixed time; with a running
    // clock the creation dates could differ.
    EXPECT_EQ(jedtest::ReadFile(second), jedtest::ReadFile(first));

    // A pointer left inside the field still writes every row.
    data.GetDataField("EFuseArray_TDI")->GetRow(1);
    const std::string third = dir / "third.isc";
    ASSERT_GE(SVFPlus2ISC(&data, nullptr, third.c_str(), "E", 0, 0, "t"), 0);
    EXPECT_EQ(jedtest::ReadFile(third), jedtest::ReadFile(first));
    const std::string text = jedtest::ReadFile(first);
    const auto terminate = text.find("  terminate");
    ASSERT_NE(terminate, std::string::npos);
    // Searching from the terminate keyword on leaves out the array's own row comments, so the 2
    // must come from the two E rows.
    EXPECT_NE(text.find("-- COLUMN_WIDTH = 2", terminate), std::string::npos);
    EXPECT_NE(text.find("555", terminate), std::string::npos);
}

TEST_F(IscFile, AnEmptyEFuseFieldLeavesTheTerminateBlockToTheArchitectureBits)
{
    // Fuse data read from a file with an empty e_fuse section holds that
    // field without rows; written, it gives the file that fuse data without
    // the field gives, so that the file rewritten keeps its bytes.
    SvpData withEmpty;
    AddHexRow(withEmpty, "FuseArray_TDI", 12, "0ABC");
    // A field with a name and no rows. If the writer only asked whether the field exists, it would
    // choose it for the terminate block and leave out the architecture row.
    withEmpty.AddDataField()->SetFieldName("EFuseArray_TDI");
    AddHexRow(withEmpty, "ArchArray_TDI", 20, "0A5A5F");
    SvpData without;
    AddHexRow(without, "FuseArray_TDI", 12, "0ABC");
    AddHexRow(without, "ArchArray_TDI", 20, "0A5A5F");
    const std::string first = dir / "first.isc";
    const std::string second = dir / "second.isc";
    ASSERT_GE(SVFPlus2ISC(&withEmpty, nullptr, first.c_str(), "E", 0, 0, "t"), 0);
    ASSERT_GE(SVFPlus2ISC(&without, nullptr, second.c_str(), "E", 0, 0, "t"), 0);
    const std::string text = jedtest::ReadFile(first);
    EXPECT_EQ(text, jedtest::ReadFile(second));
    const auto terminate = text.find("  terminate");
    ASSERT_NE(terminate, std::string::npos);
    // The 20-bit architecture row is what fills the terminate block when there are no E rows,
    // written with its five digits.
    EXPECT_NE(text.find("A5A5F", terminate), std::string::npos);
    auto d = db.Get("IS-R12");
    SvpData back;
    ASSERT_GE(Read(first, *d, back), 0);
    const std::string third = dir / "third.isc";
    ASSERT_GE(SVFPlus2ISC(&back, nullptr, third.c_str(), "E", 0, 0, "t"), 0);
    EXPECT_EQ(jedtest::ReadFile(third), text);
}

TEST_F(IscFile, DigitBitsAboveTheRowWidthAreNotKept)
{
    // Rows of 11 and 14 bits whose first digit has bits set above the width
    // read as the written form of their bits, and write back unchanged.
    const auto file = [](const char* width, const char* row) {
        return std::string("IEEE_1532_Data (\n\tHeader\t\t(\tSTD_Version STD_1532_2001\n\t\t\t\tCreator  \"t\"\n"
                           "\t\t\t\tEntity \tE\n\t\t\t)\n data array (\n  repeat\n-- ROW_WIDTH = ") +
               width + "\n-- COLUMN_WIDTH = 1\n   (\n     " + row + "\n   )\n )\n)\n";
    };
    struct Case {
        const char* width;
        const char* given;
        const char* canonical;
        const char* held;
    };
    // Width 11 keeps the lower 11 bits of ABC, which clears the highest bit of A and leaves 2BC;
    // width 14 turns F3BC into 33BC. Fill ones go only into the missing digit of the last byte:
    // 2BC is held as F2BC, with the cleared bit still 0, and the four digits of 33BC need no fill.
    const Case cases[] = {{"11", "ABC", "2BC", "F2BC"}, {"14", "F3BC", "33BC", "33BC"}, {"12", "ABC", "ABC", "FABC"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // Both spellings must end in the same held row and the same written digits, so reading the
        // written form once more changes nothing.
        for (const char* text : {c.given, c.canonical}) {
            const std::string in = dir / "in.isc";
            jedtest::WriteFile(in, file(c.width, text));
            auto d = db.Get("IS-R12");
            SvpData data;
            ASSERT_GE(Read(in, *d, data), 0) << text;
            EXPECT_EQ(isctest::Fields(data)["FuseArray_TDI"], std::vector<std::string>{c.held}) << text;
            const std::string out = dir / "out.isc";
            ASSERT_GE(SVFPlus2ISC(&data, nullptr, out.c_str(), "E", 0, 0, "t"), 0);
            EXPECT_NE(jedtest::ReadFile(out).find(std::string("     ") + c.canonical + "\r\n"), std::string::npos);
        }
    }
}

TEST_F(IscFile, StatedDataCrcAndTransmissionCrc)
{
    jedtest::WriteFile(dir / "stated.isc", "-- DATA_CRC = 1A2B3C4D\r\nIEEE_1532_Data (\r\n");
    std::string out;
    EXPECT_EQ(GetCRCData((dir / "stated.isc").c_str(), out), 0);
    // The text starts right behind the equals sign, with its blank, and the carriage return is
    // dropped. The failed call that follows empties the string, so an earlier result cannot be
    // mistaken for a new one.
    EXPECT_EQ(out, " 1A2B3C4D\n");
    EXPECT_EQ(GetCRCData((dir / "none.isc").c_str(), out), kIscBadData);
    EXPECT_EQ(out, "");
    EXPECT_EQ(GetCRCTramission((dir / "none.isc").c_str(), "1234"), 0xFFF3);
    EXPECT_EQ(GetCRCTramission((dir / "stated.isc").c_str(), ""), 0);
    // The last place of the CRC text counts, in any case: the same digits earlier do not.
    jedtest::WriteFile(dir / "twice.isc", "abcd\r\nxyz\r\nABCD");
    // The CRC runs up to the final ABCD and includes the first abcd. The comparison text has plain
    // line feeds because carriage returns do not count.
    EXPECT_EQ(GetCRCTramission((dir / "twice.isc").c_str(), "abcd"), isc::TransmissionCrc("abcd\nxyz\n"));
}

TEST_F(IscFile, CommentHeaders)
{
    std::string h;
    BuildISCHeader(h, "Tester", 36, "DEV-1", "design.bit", 0x1234, "0000ABCD");
    // The checksum passed in does not appear, since design.bit is not a JEDEC file. Each call
    // replaces the string and does not add to it, which is why the same variable can be used again
    // below.
    EXPECT_EQ(h, "-- CREATED BY: Brenvok Tester\n-- DEVICE NAME: DEV-1\n-- TOTAL_FUSES = 36\n"
                 "-- DATA_CRC = 0000ABCD\n-- DATA_FILENAME = design.bit\n\n");
    BuildISCHeader(h, nullptr, 0, nullptr, nullptr, 0, "");
    // Null names and a fuse count of 0 leave out their lines. The CRC line depends on the pointer:
    // an empty text still gives a line, a null one gives none.
    EXPECT_EQ(h, "-- DATA_CRC = \n\n");
    const std::string jed = jedtest::Data("plain.jed");
    BuildISCHeader(h, nullptr, 0, nullptr, jed.c_str(), 0, nullptr);
    // A JEDEC name changes the label of the file name line. The checksum line is left out for a
    // value of 0, as the next check shows.
    EXPECT_EQ(h.rfind("-- JEDEC_FILENAME = " + jed + "\n--\n", 0), 0u);
    EXPECT_EQ(h.find("JEDEC_CHECKSUM"), std::string::npos);
    std::string withSum;
    jedtest::WriteFile(dir / "upper.JED", jedtest::ReadFile(jed));
    // The extension is recognised in capitals too, and a checksum other than 0 gets its line.
    BuildISCHeader(withSum, nullptr, 0, nullptr, (dir / "upper.JED").c_str(), 0xBEEF, nullptr);
    EXPECT_NE(withSum.find("-- JEDEC_CHECKSUM = 0xBEEF\n--\n-- "), std::string::npos);
    // The null entry in the list is skipped and the names after it are still written.
    BuildISCHeaderFromBitstream(h, "Tester", 10, "DEV", {"a.bit", nullptr, "c.msk"}, 0, nullptr);
    EXPECT_EQ(h, "-- CREATED BY: Brenvok Tester\n-- DEVICE NAME: DEV\n-- TOTAL_FUSES = 10\n"
                 "-- DATA_FILENAME = a.bit\n-- DATA_FILENAME = c.msk\n\n");
    jedtest::WriteFile(dir / "head.txt", "first line\r\n\r\nsecond");
    BuildISCHeaderFromBitstream(h, 10, "00000001", (dir / "head.txt").c_str());
    // Each line of the text file becomes a comment, the empty line is dropped, and the last line
    // counts although no line end follows it.
    EXPECT_EQ(h, "-- first line\n-- second\n-- TOTAL_FUSES = 10\n-- DATA_CRC = 00000001\n\n");
}

TEST_F(IscFile, BitDumpOfTheFuseArray)
{
    auto d = db.Get("IS-WIDE");
    d->SetFuseNumber(12);
    d->SetDataLength(12);
    SvpData data;
    AddHexRow(data, "FuseArray_TDI", 12, "0ABC");
    const std::string path = dir / "bits.txt";
    ASSERT_EQ(SVFPlus2XXX(path.c_str(), d.get(), &data), 0);
    // Bits are written from the lowest up: ABC is 1010 1011 1100, which reads backwards as 0011
    // 1101 0101. The fill bits are not written.
    EXPECT_EQ(jedtest::ReadFile(path), "001111010101\r\n");
    // Each row its own bits; nothing for a data length of 0.
    AddHexRow(data, "FuseArray_TDI", 12, "0001");
    d->SetDataLength(6);
    ASSERT_EQ(SVFPlus2XXX(path.c_str(), d.get(), &data), 0);
    // With a data length of 6, each 12-bit row is split into two lines. ABC gives 001111 and
    // 010101, and row 001 has its single one at the start of its first line.
    EXPECT_EQ(jedtest::ReadFile(path), "001111\r\n010101\r\n100000\r\n000000\r\n");
    d->SetDataLength(0);
    ASSERT_EQ(SVFPlus2XXX(path.c_str(), d.get(), &data), 0);
    // A data length of 0 is not an error: the call succeeds and the earlier content of the file is
    // gone.
    EXPECT_EQ(jedtest::ReadFile(path), "");
    EXPECT_EQ(SVFPlus2XXX(path.c_str(), nullptr, &data), -100);
}

TEST_F(IscFile, PartialReadersTakeTheirSections)
{
    auto d = db.Get("IS-R12");
    SvpData ues;
    EXPECT_EQ(
        USERCODEISC2SVFPlus(Fixture("full.isc").c_str(), d.get(), 1, &ues, "", "", "", "", nullptr, nullptr, nullptr),
        1);
    EXPECT_EQ(isctest::Fields(ues), (std::map<std::string, std::vector<std::string>>{{"Usercode_TDI", {"89ABCDEF"}},
                                                                                     {"Usercode_TDO", {"12345678"}},
                                                                                     {"Usercode_MASK", {"FFFF0000"}},
                                                                                     {"ID", {"12345678"}}}));
    // This changes the device for the calls after it, so the successful signature read has to come
    // first. The control register reads below do not depend on this length.
    d->SetPhysicalUESLength(0);
    SvpData none;
    EXPECT_EQ(
        USERCODEISC2SVFPlus(Fixture("full.isc").c_str(), d.get(), 1, &none, "", "", "", "", nullptr, nullptr, nullptr),
        kIscWidth);
    SvpData control;
    EXPECT_EQ(CONTROLISC2SVFPlus(Fixture("full.isc").c_str(), d.get(), 1, &control, "", "", ""), 1);
    EXPECT_EQ(jedtest::RowHex(control, "Control_Register_1_TDI", 1), "DEADBEEF");
    EXPECT_NE(control.GetDataField("ID"), nullptr);
    SvpData missing;
    EXPECT_EQ(CONTROLISC2SVFPlus(Fixture("wide35.isc").c_str(), d.get(), 0, &missing, "", "", ""), kIscNoControl);
    // A failed read adds nothing, not even the ID field that a successful one puts in.
    EXPECT_EQ(missing.GetDataFieldCount(), 0);
    // A second section of the wanted register gives a second field.
    std::string text = jedtest::ReadFile(Fixture("full.isc"));
    const std::string one = " data control_register_1 ( initialize ( DEADBEEF ) ),\n";
    text.replace(text.find(one), one.size(), one + " data control_register_1 ( initialize ( 0BADF00D ) ),\n");
    jedtest::WriteFile(dir / "twice.isc", text);
    SvpData twice;
    EXPECT_EQ(CONTROLISC2SVFPlus((dir / "twice.isc").c_str(), d.get(), 1, &twice, "", "", ""), 1);
    // Two registers and the ID make three fields. Both registers have the same name, so a lookup
    // by name could not show them apart and the fields are taken by index, which starts at 0.
    ASSERT_EQ(twice.GetDataFieldCount(), 3);
    EXPECT_EQ(jedtest::RowHex(twice.GetDataField(0), 1), "DEADBEEF");
    EXPECT_EQ(jedtest::RowHex(twice.GetDataField(1), 1), "0BADF00D");
    EXPECT_EQ(std::string(twice.GetDataField(1)->GetFieldName()), "Control_Register_1_TDI");
    // A part of the fuse-map engine needs the verify array in the fuse data it is given.
    auto engine = db.Get("IS-SEGMENT");
    SvpData fresh;
    EXPECT_EQ(USERCODEISC2SVFPlus(Fixture("full.isc").c_str(), engine.get(), 1, &fresh, "", "", "", "", nullptr,
                                  nullptr, nullptr),
              kIscNoData);
}

TEST_F(IscFile, VorpelConfigurationRowsBecomeTheArchitectureRow)
{
    auto d = db.Get("VP-K8");
    SvpData data;
    ASSERT_EQ(Read(Fixture("vorpel.isc"), *d, data), 1);
    // The configuration rows are gone after the read; their bytes now stand in the architecture
    // row, and a caller must not expect both forms.
    EXPECT_EQ(data.GetDataField("CFGArray_TDI"), nullptr);
    EXPECT_EQ(data.GetDataField("CFGArray_TDO"), nullptr);
    // The third row's bytes, then the second's, then the first's, in a row of 128 bits.
    EXPECT_EQ(jedtest::RowHex(data, "ArchArray_TDI", 1), "CCCCBBBBAAAA");
    EXPECT_EQ(data.GetDataField("ArchArray_TDI")->GetRowWidth(1), 128);
    // The counting form leaves the rows as they are.
    auto d2 = db.Get("VP-K8");
    SvpData rows;
    int count = 0;
    // Passing a pointer for the count selects the form that keeps the configuration rows, so its
    // result has three separate rows where the plain form has one joined row.
    ASSERT_EQ(ISC2SVFPlus(Fixture("vorpel.isc").c_str(), d2.get(), 1, &rows, "", "", "", "",
                          static_cast<BObjList*>(nullptr), nullptr, nullptr, &count),
              1);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(data.GetDataField("CFGArray_TDI"), nullptr);
    EXPECT_EQ(rows.GetDataField("CFGArray_TDI")->GetRowCount(), 3);
}

} // namespace
