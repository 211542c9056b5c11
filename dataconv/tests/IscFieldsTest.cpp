/*
 * Exercises the calls that read and rewrite one kind of data in a programming file (registers,
 * signature, security, memory bytes, feature row), mostly on a device with rows short enough to
 * work out by hand. Values pass through two holders: SvpData, a list of named fields made of bit
 * rows, and DeviceInfo, whose entry lists the readers fill and the EBR writer takes its bytes
 * from. A typical case writes a source file with WriteIsc, runs a reader or writer on it, and
 * reads the outcome back into fields. Both the calls and the tests change the device object, so
 * the order of steps inside a case matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dataconv/isc/IscCodec.h"
#include "dataconv/isc/IscFields.h"
#include "dataconv/jedec/JedCodec.h"
#include "dataconv/tests/IscTestSupport.h"

namespace fs = std::filesystem;

namespace {

using isctest::AddHexRow;

// Fuse rows of the 12-bit device: four fill bits, then the row's 12 bits.
void AddRows(SvpData& data, const std::vector<std::string>& rows)
{
    // Rows go under one field name in list order, so the first text becomes the row that RowHex
    // later calls row 1; row numbers start at 1, not 0.
    for (const std::string& r : rows)
        AddHexRow(data, "FuseArray_TDI", 12, r);
}

std::vector<int> Values(const std::vector<CPersistent_fuse>& list)
{
    std::vector<int> v;
    for (const auto& e : list)
        v.push_back(e.GetValue());
    return v;
}

// Flattens the blocks in list order, bytes of the first block first. With the 12-bit device the
// first block holds two bytes, so its second byte is at index 1 and the next block starts at index
// 2.
std::vector<int> EbrValues(const DeviceInfo& d)
{
    std::vector<int> v;
    for (const auto& block : d.GetlistControlEBR())
        for (const auto& e : block.GetBitList())
            v.push_back(e.GetValue());
    return v;
}

// GoogleTest builds a new fixture object for each test, so the device database and the temporary
// directory are set up anew and file names such as src.isc may be reused between tests. Within one
// test a second WriteIsc under the same name overwrites the first file.
class IscFields : public ::testing::Test {
protected:
    jedtest::Devices db{"IscDevices.xdf"};
    jedtest::TempDir dir;

    // An ISC file of the 12-bit device with the given rows and extra fields.
    std::string WriteIsc(const std::vector<std::string>& rows, const char* name = "src.isc",
                         const std::string& header = "-- source comment\n", int security = 0)
    {
        SvpData data;
        AddRows(data, rows);
        // Later tests rely on these rows: 89ABCDEF comes back as the signature, 00C0FFEE as
        // control register 0, and BEEF is the SED row that a register write replaces. No TDO field
        // and no control register 1 are written, which the tests for absent data depend on.
        AddHexRow(data, "Usercode_TDI", 32, "89ABCDEF");
        AddHexRow(data, "Control_Register_0_TDI", 32, "00C0FFEE");
        AddHexRow(data, "SEDArray_TDI", 16, "BEEF");
        data.SetSecurity(security);
        const std::string path = dir / name;
        // On success the writer returns the CRC it put at the end of the file, hence a check for
        // zero or more and not for zero. EXPECT is needed because the ASSERT macros return without
        // a value and cannot stand in a function that returns a string.
        EXPECT_GE(SVFPlus2ISC(&data, header.c_str(), path.c_str(), "IS_R12_44", 0, 0, "t"), 0);
        return path;
    }

    std::map<std::string, std::vector<std::string>> ReadBack(const std::string& path, const char* device = "IS-R12")
    {
        auto d = db.Get(device);
        SvpData data;
        // The cast selects the form that takes an object list; another form takes a vector of
        // names in the same place. A failed read is recorded but does not stop the test, and the
        // map returned then lacks the fields the caller looks up, so that at() throws.
        EXPECT_GE(ISC2SVFPlus(path.c_str(), d.get(), 1, &data, "", "", "", "", static_cast<BObjList*>(nullptr), nullptr,
                              nullptr),
                  0);
        return isctest::Fields(data);
    }
};

TEST_F(IscFields, SourceKindsByName)
{
    struct Case {
        const char* name;
        bool jedec;
        isc::SourceKind kind;
    };
    using K = isc::SourceKind;
    // The extension decides without regard to case, and the flag only matters for JEDEC names:
    // design.jed counts as JEDEC with the flag and as ISC without it, while design.BIT is a
    // bitstream even with the flag off. No extension means ISC, and the dot in dir.v2/design
    // belongs to the directory, so it must not be taken for one.
    const Case cases[] = {
        {"design.ISC", true, K::kIsc},        {"design.isc", true, K::kIsc},      {"design", true, K::kIsc},
        {"dir.v2/design", true, K::kIsc},     {"design.JED", true, K::kJedec},    {"design.jed", false, K::kIsc},
        {"design.BIT", false, K::kBitstream}, {"design.rbt", true, K::kBitstream}};
    for (const Case& c : cases)
        EXPECT_EQ(isc::KindOf(c.name, c.jedec), c.kind) << c.name;
}

TEST_F(IscFields, HexTextsGiveExactlyTheirDigits)
{
    struct Case {
        const char* text;
        int result;
        const char* row;
    };
    // The register is 32 bits wide, so eight hexadecimal digits are needed. The two failing texts
    // with a foreign character show that only blanks and tabs are skipped: a G or a dash among the
    // digits refuses the text. An empty expected row means that a refused text leaves no register
    // row behind.
    const Case cases[] = {
        {"12345678", 0, "12345678"},     {"1234 5678", 0, "12345678"},  // blanks and tabs are passed over, not counted
        {"12 34\t56 78", 0, "12345678"}, {"1234567890", 0, "12345678"}, // what follows the digits is not read
        {"abcdef01", 0, "ABCDEF01"},     {"123456", kIscBadData, ""},   // fewer digits than the width holds
        {"1234G678", kIscBadData, ""},   {"12-45678", kIscBadData, ""},
    };
    auto d = db.Get("IS-R12");
    for (const Case& c : cases) {
        SvpData data;
        // This form writes into fuse data in memory. The form in ControlRegisterAndSecurityWriters
        // takes a source and an output file instead.
        EXPECT_EQ(ISCWriteControlInfo(&data, d.get(), 0, c.text, "", "", ""), c.result) << c.text;
        EXPECT_EQ(jedtest::RowHex(data, "Control_Register_0_TDI", 1), c.row) << c.text;
    }
    // Register kinds: an unknown kind writes control register 0, kind 2 an 8-bit register.
    SvpData seven, two;
    ASSERT_EQ(ISCWriteControlInfo(&seven, d.get(), 7, "0A0B0C0D", "", "", ""), 0);
    EXPECT_EQ(seven.GetDataField("Control_Register_0_TDI")->GetRowWidth(1), 32);
    // The two digits A5 fill the 8 bits of kind 2 exactly. The call also adds an ID field with the
    // device's ID code, so the data holds more than the register.
    ASSERT_EQ(ISCWriteControlInfo(&two, d.get(), 2, "A5", "", "", ""), 0);
    EXPECT_EQ(jedtest::RowHex(two, "Config_Register_TDI", 1), "A5");
    EXPECT_EQ(two.GetDataField("Config_Register_TDI")->GetRowWidth(1), 8);
    EXPECT_EQ(jedtest::RowHex(two, "ID", 1), "12345678");
    // Kind 3 a 128-bit register, kind 4 a 16-bit one; each examines its own count of digits.
    SvpData three, four;
    ASSERT_EQ(ISCWriteControlInfo(&three, d.get(), 3, "00112233445566778899AABBCCDDEEFF", "", "", ""), 0);
    EXPECT_EQ(jedtest::RowHex(three, "Config_Register_TDI", 1), "00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ(three.GetDataField("Config_Register_TDI")->GetRowWidth(1), 128);
    // Sixteen digits would be plenty for the 32-bit register, but kind 3 needs 128 / 4 = 32
    // digits, so the same rule refuses them here.
    EXPECT_EQ(ISCWriteControlInfo(&three, d.get(), 3, "0011223344556677", "", "", ""), kIscBadData);
    // Four digits fill the 16 bits, so A5C3 is stored and FFFF is left unread.
    ASSERT_EQ(ISCWriteControlInfo(&four, d.get(), 4, "A5C3FFFF", "", "", ""), 0);
    EXPECT_EQ(jedtest::RowHex(four, "Config_Register_TDI", 1), "A5C3");
    EXPECT_EQ(four.GetDataField("Config_Register_TDI")->GetRowWidth(1), 16);
    EXPECT_EQ(ISCWriteControlInfo(nullptr, d.get(), 0, "12345678", "", "", ""), kIscFailed);
    EXPECT_EQ(ISCWriteControlInfo(&two, d.get(), 0, nullptr, "", "", ""), kIscBadData);
}

TEST_F(IscFields, ListEntriesAreReadAtTheirPlaces)
{
    // Persistent fuses (0, col 2) at position 15, (1, col 13) at 4, (2, col 1) outside the row,
    // (7, col 2) in a row the data does not have.
    auto d = db.Get("IS-R12");
    auto& fuses = d->GetlistPersistent_fuse();
    // 7 is neither 0 nor 1, so an entry the read does not touch stays recognisable. Without it, a
    // skipped entry could not be told from one that was read as 0.
    for (auto& e : fuses)
        e.SetValue(7);
    const std::string path = WriteIsc({"0001", "0800", "0FFF"});
    std::string text;
    ASSERT_EQ(ISCReadSecurityInfo(path.c_str(), d.get(), text, "", "", "", ""), 0);
    EXPECT_EQ(text, std::string(32, '1'));
    // Positions count from the top of the 16-bit row, fill bits included. Row 0001 has its single
    // one at position 15 and row 0800 at position 4, which gives the two ones; the entries outside
    // the row or in an absent row keep their 7.
    EXPECT_EQ(Values(fuses), (std::vector<int>{1, 1, 7, 7}));
    // Control register 1: (0, col 0) at position 4, (2, col 11) at 15.
    ASSERT_EQ(ISCReadControlReg1Info(WriteIsc({"0800", "0000", "0001"}).c_str(), d.get(), "", "", "", "", ""), 0);
    EXPECT_EQ(d->GetlistControlRegOne()[0].GetValue(), 1);
    EXPECT_EQ(d->GetlistControlRegOne()[1].GetValue(), 1);
    // EBR bytes at positions 2 to 9, bit i of the byte at 2 + i; the last block reaches outside its row.
    ASSERT_EQ(ISCReadEBRInfo(WriteIsc({"0354", "00C0", "0FFF"}).c_str(), d.get(), "", "", "", 2, ""), 0);
    // Row 0354 has ones at positions 6, 7 and 9 of the byte, which are bits 4, 5 and 7, or B0.
    // Positions 2 and 3 are fill bits, and those read back as ones, adding 03 for B3. In the same
    // way 00C0 gives C0 plus 03, or C3. The byte that reaches outside its row becomes 0 and does
    // not keep its old value.
    EXPECT_EQ(EbrValues(*d), (std::vector<int>{0xB3, 0xC3, 0}));
    // A block count of 0 changes nothing.
    for (auto& b : d->GetlistControlEBR())
        for (auto& e : b.GetBitList())
            e.SetValue(9);
    // The path still names src.isc, which by now holds the EBR rows from above, so a read that did
    // its work would replace the nines with B3 and C3.
    ASSERT_EQ(ISCReadEBRInfo(path.c_str(), d.get(), "", "", "", 0, ""), 0);
    EXPECT_EQ(EbrValues(*d), (std::vector<int>{9, 9, 9}));
    // The override switches the security report.
    ASSERT_EQ(ISCReadSecurityInfo(WriteIsc({"0000", "0000", "0000"}, "sec.isc", "", 1).c_str(), d.get(), text, "", "",
                                  "", ""),
              0);
    // The report is one character repeated 32 times: ones when the file has no security override,
    // as at the start of this test, and zeros when it has one.
    EXPECT_EQ(text, std::string(32, '0'));
}

TEST_F(IscFields, RegisterAndSignatureTexts)
{
    auto d = db.Get("IS-R12");
    const std::string path = WriteIsc({"0001", "0800", "0FFF"});
    std::string text;
    ASSERT_EQ(ISCReadUESInfo(path.c_str(), d.get(), 1, text, "", "", "", "", ""), 0);
    EXPECT_EQ(text, "89ABCDEF");
    ASSERT_EQ(ISCReadUESInfo(isctest::Fixture("full.isc").c_str(), d.get(), 1, text, "", "", "", "", ""), 0);
    EXPECT_EQ(text, "89ABCDEF"); // the TDI row wins over the TDO row
    ASSERT_EQ(ISCReadControlInfo(path.c_str(), d.get(), 0, text, "", "", "", ""), 0);
    EXPECT_EQ(text, "00C0FFEE");
    // WriteIsc puts only control register 0 into the file. Asking for register 1 is answered with
    // a code of its own and not with an empty text.
    EXPECT_EQ(ISCReadControlInfo(path.c_str(), d.get(), 1, text, "", "", "", ""), kIscNoControl);
    // A device without a signature.
    d->SetPhysicalUESLength(0);
    EXPECT_EQ(ISCReadUESInfo(path.c_str(), d.get(), 1, text, "", "", "", "", ""), kIscWidth);
    // The feature row is read from JEDEC files only.
    int security = 5;
    EXPECT_EQ(ISCReadFeatureInfo(path.c_str(), d.get(), &security, text, "", "", "", ""), kIscNoControl);
    EXPECT_EQ(security, 0);
    EXPECT_EQ(fnISCFileDisplay("any", d.get(), "", ""), 0);
}

TEST_F(IscFields, UnchangedValuesWriteBackEveryBitAsItWas)
{
    for (const char* kind : {"isc", "jed"}) {
        SCOPED_TRACE(kind);
        auto d = db.Get("IS-R12");
        std::string src = WriteIsc({"0ABC", "0123", "0F0F"});
        if (std::string(kind) == "jed") {
            // The fuse data built below has neither a SED row nor an architecture row, and the
            // device's lengths for both are set to 0 to agree with it before the JEDEC file is
            // written.
            d->SetSEDLength(0);
            d->SetARCHLength(0);
            SvpData data;
            AddRows(data, {"0ABC", "0123", "0F0F"});
            AddHexRow(data, "Usercode_TDI", 32, "89ABCDEF");
            src = dir / "src.jed";
            ASSERT_EQ(SVFPlus2JEDEC(src.c_str(), d.get(), 1, &data, "", "", "", "", "t", nullptr, false), 0);
        }
        std::string text;
        // Both reads have to come before the writes. They load the source's values into the
        // device's lists, and the EBR writer places what stands in that list, so without them
        // values that are not the source's own would go into the rows.
        ASSERT_EQ(ISCReadSecurityInfo(src.c_str(), d.get(), text, "", "", "", ""), 0);
        ASSERT_EQ(ISCReadEBRInfo(src.c_str(), d.get(), "", "", "", 2, ""), 0);
        const std::string sec = dir / (std::string("sec.") + kind);
        const std::string ebr = dir / (std::string("ebr.") + kind);
        ASSERT_EQ(ISCWriteSecurityInfo(src.c_str(), sec.c_str(), d.get(), false, "", "", "", "", "", "1.0"), 0);
        ASSERT_EQ(ISCWriteEBRInfo(src.c_str(), ebr.c_str(), d.get(), "", "", "", "", 2, "", "1.0"), 0);
        SvpData original, afterSecurity, afterEbr;
        // The source is read back as well, because rows do not return exactly as they were given:
        // an ISC read sets the fill bits to ones, so 0ABC comes back as FABC. Comparing with the
        // literals would fail on that alone.
        ASSERT_GE(isc::ReadFuseData(src.c_str(), isc::KindOf(src.c_str(), true), *d, 1, original, "", "", "", ""), 0);
        ASSERT_GE(isc::ReadFuseData(sec.c_str(), isc::KindOf(sec.c_str(), true), *d, 1, afterSecurity, "", "", "", ""),
                  0);
        ASSERT_GE(isc::ReadFuseData(ebr.c_str(), isc::KindOf(ebr.c_str(), true), *d, 1, afterEbr, "", "", "", ""), 0);
        for (int r = 1; r <= 3; ++r) {
            EXPECT_EQ(jedtest::RowHex(afterSecurity, "FuseArray_TDI", r),
                      jedtest::RowHex(original, "FuseArray_TDI", r));
            EXPECT_EQ(jedtest::RowHex(afterEbr, "FuseArray_TDI", r), jedtest::RowHex(original, "FuseArray_TDI", r));
        }
        // One EBR byte changed: only its eight places differ.
        d->GetlistControlEBR()[0].GetBitList()[1].SetValue(d->GetlistControlEBR()[0].GetBitList()[1].GetValue() ^ 0xFF);
        ASSERT_EQ(ISCWriteEBRInfo(src.c_str(), ebr.c_str(), d.get(), "", "", "", "", 2, "", "1.0"), 0);
        SvpData changed;
        ASSERT_GE(isc::ReadFuseData(ebr.c_str(), isc::KindOf(ebr.c_str(), true), *d, 1, changed, "", "", "", ""), 0);
        const std::string before = jedtest::RowBits(original, "FuseArray_TDI", 2);
        const std::string after = jedtest::RowBits(changed, "FuseArray_TDI", 2);
        ASSERT_EQ(before.size(), after.size());
        for (std::size_t j = 0; j < before.size(); ++j) {
            // Positions 2 to 9 from the top of the 16-bit row are row bits 13 down to 6.
            const bool inByte = j >= 6 && j <= 13;
            EXPECT_EQ(before[j] != after[j], inByte) << j;
        }
        EXPECT_EQ(jedtest::RowHex(changed, "FuseArray_TDI", 1), jedtest::RowHex(original, "FuseArray_TDI", 1));
    }
}

TEST_F(IscFields, TheSignatureWritersKeepTheFieldsTheSourceHad)
{
    auto d = db.Get("IS-R12");
    // A source with the TDI signature only.
    const std::string src = WriteIsc({"0ABC", "0123", "0F0F"});
    const std::string out = dir / "ues.isc";
    // The blank inside the signature text is skipped, so 1234 5678 is stored as 12345678.
    ASSERT_EQ(ISCWriteUESInfo(src.c_str(), out.c_str(), d.get(), 1, "1234 5678", "", "", "", "", ""), 0);
    EXPECT_EQ(isctest::CheckIsc(jedtest::ReadFile(out)).error, "");
    auto fields = ReadBack(out);
    EXPECT_EQ(fields.at("Usercode_TDI"), (std::vector<std::string>{"12345678"}));
    EXPECT_EQ(fields.count("Usercode_TDO"), 0u);
    const std::string written = jedtest::ReadFile(out);
    EXPECT_NE(written.find("Creator  \"Brenvok Tarkon(R) System\""), std::string::npos);
    // Searching backwards from index 0 can only match at the very start, so this tests a prefix.
    // The comment was given with a plain line feed and stands in the file with carriage return and
    // line feed.
    EXPECT_EQ(written.rfind("-- source comment\r\n", 0), 0u);
    // A source without signature data gets none, but its ID.
    SvpData bare;
    AddRows(bare, {"0ABC", "0123", "0F0F"});
    const std::string noUes = dir / "bare.isc";
    ASSERT_GE(SVFPlus2ISC(&bare, nullptr, noUes.c_str(), "IS_R12_44", 0, 0, "t"), 0);
    // The call succeeds although there is no signature to replace. The control register writer
    // treats the same situation as an error.
    ASSERT_EQ(ISCWriteUESInfo(noUes.c_str(), out.c_str(), d.get(), 1, "12345678", "", "", "", "", ""), 0);
    EXPECT_EQ(ReadBack(out).count("Usercode_TDI"), 0u);
    // Without a comment of its own the file gets the default one.
    EXPECT_EQ(jedtest::ReadFile(out).rfind("--CREATED BY:    Brenvok Tarkon(R) System\r\n-- TOTAL_FUSES = 36\r\n", 0),
              0u);
    // A bad hex text writes nothing.
    const std::string none = dir / "none.isc";
    // Four digits are too few for a 32-bit signature. That the output file does not exist
    // afterwards shows a refused text leaves nothing on disk, not even an empty file.
    EXPECT_EQ(ISCWriteUESInfo(src.c_str(), none.c_str(), d.get(), 1, "1234", "", "", "", "", ""), kIscBadData);
    EXPECT_EQ(ISCWriteUESInfo(src.c_str(), none.c_str(), d.get(), 1, nullptr, "", "", "", "", ""), kIscBadData);
    EXPECT_FALSE(fs::exists(none));
    // In place, under the current part numbers.
    ASSERT_EQ(ISCWriteUESInfo(src.c_str(), d.get(), 1, "CAFEF00D", "", "", "", "", "1.0", ""), 0);
    EXPECT_EQ(ReadBack(src).at("Usercode_TDI"), (std::vector<std::string>{"CAFEF00D"}));
}

TEST_F(IscFields, ControlRegisterAndSecurityWriters)
{
    auto d = db.Get("IS-R12");
    const std::string src = WriteIsc({"0ABC", "0123", "0F0F"});
    const std::string out = dir / "cr.isc";
    ASSERT_EQ(ISCWriteControlInfo(src.c_str(), out.c_str(), d.get(), 0, "01020304", "", "", "", "", "", "2.0"), 0);
    EXPECT_EQ(isctest::CheckIsc(jedtest::ReadFile(out)).error, "");
    auto fields = ReadBack(out);
    EXPECT_EQ(fields.at("Control_Register_0_TDI"), (std::vector<std::string>{"01020304"}));
    // Writing control register 0 also replaces the SED row: BEEF becomes 0102, the first 16 bits
    // of 01020304.
    EXPECT_EQ(fields.at("SEDArray_TDI"), (std::vector<std::string>{"0102"}));
    EXPECT_NE(jedtest::ReadFile(out).find("Creator  \"2.0\""), std::string::npos);
    EXPECT_EQ(ISCWriteControlInfo(nullptr, out.c_str(), d.get(), 0, "01020304", "", "", "", "", "", "2.0"), kIscNoData);
    SvpData bare;
    AddRows(bare, {"0ABC", "0123", "0F0F"});
    const std::string noControl = dir / "nocr.isc";
    ASSERT_GE(SVFPlus2ISC(&bare, nullptr, noControl.c_str(), "IS_R12_44", 0, 0, "t"), 0);
    EXPECT_EQ(ISCWriteControlInfo(noControl.c_str(), out.c_str(), d.get(), 0, "01020304", "", "", "", "", "", "2.0"),
              kIscBadData);

    // Security: the comment names its creator and date, then the source's own lines.
    const std::string sec = dir / "sec.isc";
    ASSERT_EQ(ISCWriteSecurityInfo(src.c_str(), sec.c_str(), d.get(), true, "", "", "", "", "", "2.0"), 0);
    const std::string text = jedtest::ReadFile(sec);
    // Only the label of the creation date is matched, not its value, because this fixture does not
    // fix the clock as the one in IscFileTest.cpp does.
    EXPECT_EQ(text.rfind("--CREATED BY:    Brenvok 2.0\r\n--CREATION DATE: ", 0), 0u);
    EXPECT_NE(text.find("\r\n\r\n-- source comment\r\nIEEE_1532_Data"), std::string::npos);
    EXPECT_NE(text.find("override proc_program_security program ON"), std::string::npos);
    EXPECT_EQ(isctest::CheckIsc(text).error, "");
}

TEST_F(IscFields, JedecSourcesAndOutputs)
{
    auto d = db.Get("IS-R12");
    d->SetSEDLength(0);
    d->SetARCHLength(0);
    SvpData data;
    AddRows(data, {"0ABC", "0123", "0F0F"});
    AddHexRow(data, "Usercode_TDI", 32, "89ABCDEF");
    const std::string jed = dir / "src.jed";
    ASSERT_EQ(SVFPlus2JEDEC(jed.c_str(), d.get(), 1, &data, "", "", "", "", "t", nullptr, false), 0);
    // A JEDEC source written as an ISC file takes the part numbers as entities.
    const std::string isc = dir / "fromjed.isc";
    // The extensions choose the formats, so the EBR writer also converts from JEDEC to ISC. The
    // block count of 0 keeps it from placing any EBR bytes on the way.
    ASSERT_EQ(ISCWriteEBRInfo(jed.c_str(), isc.c_str(), d.get(), "", "", "", "", 0, "", "1.0"), 0);
    const isctest::IscFile checked = isctest::CheckIsc(jedtest::ReadFile(isc));
    ASSERT_EQ(checked.error, "");
    EXPECT_EQ(checked.entities, (std::vector<std::string>{"IS_R12_44", "IS_R12F_100"}));
    // An ISC source written as a JEDEC file takes its lines as the comment.
    const std::string back = dir / "back.jed";
    ASSERT_EQ(ISCWriteEBRInfo(isc.c_str(), back.c_str(), d.get(), "", "", "", "", 2, "", "1.0"), 0);
    const jedtest::Jesd3File j = jedtest::CheckJesd3(jedtest::ReadFile(back));
    ASSERT_EQ(j.error, "");
    EXPECT_NE(jedtest::ReadFile(back).find("--CREATED BY:    Brenvok 1.0"), std::string::npos);
    // The security of a JEDEC file, and the security fuse set.
    std::string text;
    const std::string sec = dir / "sec.jed";
    ASSERT_EQ(ISCWriteSecurityInfo(jed.c_str(), sec.c_str(), d.get(), true, "", "", "TQFP44", "", "", "1.0"), 0);
    // The written copy now reports itself as secured, while the read of the source after it must
    // still give ones: the writer leaves its input alone.
    ASSERT_EQ(ISCReadSecurityInfo(sec.c_str(), d.get(), text, "", "", "", ""), 0);
    EXPECT_EQ(text, std::string(32, '0'));
    ASSERT_EQ(ISCReadSecurityInfo(jed.c_str(), d.get(), text, "", "", "", ""), 0);
    EXPECT_EQ(text, std::string(32, '1'));
    EXPECT_EQ(ISCWriteFeatureInfo(isc.c_str(), (dir / "f.jed").c_str(), d.get(), 0, "00112233445566778899", "", "", "",
                                  "", "", "1.0"),
              kIscBadData);
}

// The feature row of a Juvo2 part: its E field's 80 bits, four a digit.
TEST_F(IscFields, TheFeatureRowReadsAndWritesItsEField)
{
    // The fixture's own database is loaded from IscDevices.xdf. This part is taken from the
    // default one instead.
    jedtest::Devices jedecDb;
    auto d = jedecDb.Get("J2-768");
    const std::string jed = jedtest::Data("juvo2.jed");
    // Turns a string of 0 and 1 into digits, four characters at a time with the first as the
    // highest bit, so 1010 becomes A. Fewer than four characters left at the end are dropped; 80
    // bits give 20 digits.
    auto hexOf = [](const std::string& bits) {
        std::string h;
        for (std::size_t i = 0; i + 4 <= bits.size(); i += 4)
            h += "0123456789ABCDEF"[std::stoi(bits.substr(i, 4), nullptr, 2)];
        return h;
    };
    const jedtest::Jesd3File original = jedtest::CheckJesd3(jedtest::ReadFile(jed));
    std::string text;
    int security = -1;
    ASSERT_EQ(ISCReadFeatureInfo(jed.c_str(), d.get(), &security, text, "", "", "", ""), 0);
    EXPECT_EQ(text, hexOf(original.bitFields.at('E')));
    const std::string out = dir / "feature.jed";
    // The security value passed on is the one just read from the source, so the write changes the
    // feature row without choosing a new security setting.
    ASSERT_EQ(ISCWriteFeatureInfo(jed.c_str(), out.c_str(), d.get(), security, "F0E1D2C3B4A596870011", "", "", "", "",
                                  "", "1.0"),
              0);
    const jedtest::Jesd3File written = jedtest::CheckJesd3(jedtest::ReadFile(out));
    ASSERT_EQ(written.error, "");
    EXPECT_EQ(hexOf(written.bitFields.at('E')), "F0E1D2C3B4A596870011");
    EXPECT_TRUE(written.fuses == original.fuses);
    ASSERT_EQ(ISCReadFeatureInfo(out.c_str(), d.get(), &security, text, "", "", "", ""), 0);
    EXPECT_EQ(text, "F0E1D2C3B4A596870011");
    EXPECT_EQ(ISCWriteFeatureInfo(jed.c_str(), (dir / "x.jed").c_str(), d.get(), 0, "F0E1", "", "", "", "", "", "1.0"),
              kIscBadData);
    EXPECT_FALSE(fs::exists(dir / "x.jed"));
}

TEST_F(IscFields, TheEbrMaskMarksTheEbrBits)
{
    auto d = db.Get("IS-R12");
    SvpData data;
    AddRows(data, {"0ABC", "0123", "0F0F"});
    ASSERT_EQ(WriteEBRMask(&data, d.get(), 1), 0);
    // The repeated call must reuse the mask field the first one added. The count below would be 2
    // if each call added its own.
    ASSERT_EQ(WriteEBRMask(&data, d.get(), 1), 0);
    int masks = 0;
    for (int i = 0; i < data.GetDataFieldCount(); ++i)
        masks += std::string(data.GetDataField(i)->GetFieldName()) == "EFuseArray_MASK";
    EXPECT_EQ(masks, 1);
    // Block EBR_0 has bytes at (0, col 7) and (1, col 7): positions 2 to 9 of rows 1 and 2.
    EXPECT_EQ(jedtest::RowHex(data, "EFuseArray_MASK", 1), "3FC0");
    EXPECT_EQ(jedtest::RowHex(data, "EFuseArray_MASK", 2), "3FC0");
    EXPECT_EQ(jedtest::RowHex(data, "EFuseArray_MASK", 3), "0000");
    EXPECT_EQ(WriteEBRMask(nullptr, d.get(), 1), kIscNoData);
    // The fuse-data form writes the byte values themselves.
    d->GetlistControlEBR()[0].GetBitList()[0].SetValue(0x81);
    ASSERT_EQ(ISCWriteEBRInfo(&data, d.get(), 1), 0);
    // Byte 81 has bits 0 and 7 set, which go to positions 2 and 9, with zeros between them. Row
    // 0ABC keeps its other places, so 0000 1010 1011 1100 becomes 0010 0000 0111 1100, or 207C.
    EXPECT_EQ(jedtest::RowHex(data, "FuseArray_TDI", 1), "207C");
}

} // namespace
