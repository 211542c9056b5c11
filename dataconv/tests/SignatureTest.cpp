/*
 * Tests the text side of the fuse data: printing register rows and signatures as hexadecimal, and
 * reading and rewriting the signature of a JEDEC file. Fixtures go through JEDEC2SVFPlus into an
 * SvpData, and the text printed from there is held against what ReadUESInfo takes straight from
 * the file. The rewriting tests run WriteUESInfo, then read the result back and compare fuses,
 * fields or raw bytes with the source. Two result conventions meet here: the SVFPlus2 text calls
 * used here give 1 or -1, while the file calls give 0 or a kJed code.
 */
#include <gtest/gtest.h>

#include <string>

#include "dataconv/jedec/JedCodec.h"
#include "dataconv/tests/TestSupport.h"

namespace {

using jedtest::Data;

// Builds a field of one row by hand, so the text functions can be tested without a file. The width
// is in bits, and callers pass the bytes that fill it, (width + 7) / 8 of them, most significant
// first: {0xAB, 0xCD} at width 16 prints as "ABCD".
SVFDataField* AddRowField(SvpData& data, const char* name, int width, std::vector<unsigned char> bytes)
{
    SVFDataField* f = data.AddDataField();
    f->SetFieldName(name);
    BByteBuffer* row = f->AddRow(width);
    for (unsigned char b : bytes)
        row->WriteData(b);
    return f;
}

TEST(FieldTexts, RegistersPrintTheirFirstRow)
{
    SvpData data;
    AddRowField(data, "ID", 32, {0x01, 0x23, 0x45, 0x6B});
    AddRowField(data, "Control_Register_0_TDI", 8, {0x0F});
    AddRowField(data, "Control_Register_1_TDI", 16, {0xAB, 0xCD});
    // A one-bit row still occupies a whole byte, so it prints as the two digits "01".
    AddRowField(data, "DONE_BIT", 1, {0x01});
    // The starting value shows that a successful call replaces the string and doesn't append to
    // it.
    std::string text = "kept";
    EXPECT_EQ(SVFPlus2ID(&data, text), 1);
    EXPECT_EQ(text, "0123456B");
    EXPECT_EQ(SVFPlus2CONTROL(&data, text, 0), 1);
    EXPECT_EQ(text, "0F");
    // The last argument is not the number in the field name: 2 selects Control_Register_1_TDI
    // here, while 0 selects Control_Register_0_TDI.
    EXPECT_EQ(SVFPlus2CONTROL(&data, text, 2), 1);
    EXPECT_EQ(text, "ABCD");
    EXPECT_EQ(SVFPlus2DONEBit(&data, text), 1);
    EXPECT_EQ(text, "01");
    // Both failures, a field that isn't there and null data, must give -1 and leave the caller's
    // string alone, so it is set to a known value first.
    text = "kept";
    EXPECT_EQ(SVFPlus2STATUSBit(&data, text), -1);
    EXPECT_EQ(SVFPlus2CONFIGBit(nullptr, text), -1);
    EXPECT_EQ(text, "kept");
}

TEST(FieldTexts, SignatureTextUndoesTheRowLayout)
{
    jedtest::Devices db;
    struct Case {
        const char* device;
        const char* file;
        int jtag;
        const char* code;
    } cases[] = {
        {"PL128", "plain.jed", 1, "0xA5C35555"}, // 32 bits in order
        {"PL128", "plain.jed", 0, "0xA5C3"},     // the qor mask leaves 16 bits
        {"ZP416", "zelmoplus.jed", 1, nullptr},
    };
    for (const Case& c : cases) {
        auto d = db.Get(c.device);
        SvpData data;
        // The jtag flag picks which logical signature length applies, so the same value goes to
        // the conversion, the printing and the reading; mixing them would compare texts of
        // different lengths.
        ASSERT_EQ(JEDEC2SVFPlus(Data(c.file).c_str(), d.get(), c.jtag, &data, "", "", "", ""), 0);
        std::string text;
        ASSERT_EQ(SVFPlus2USERCODE(d.get(), c.jtag, &data, text), 1);
        std::string read;
        ASSERT_EQ(ReadUESInfo(Data(c.file).c_str(), d.get(), c.jtag, read), 0);
        // The text of the fuse data is the signature the file gives.
        EXPECT_EQ(text, "0x" + read) << c.file;
        // A null code means the case has no fixed text to expect and only the agreement with
        // ReadUESInfo is checked.
        if (c.code) {
            EXPECT_EQ(text, c.code);
        }
    }
    // A Fendro part prints 48 bits; its display drops the third and sixth byte.
    auto nesko = db.Get("NK14");
    SvpData data;
    ASSERT_EQ(JEDEC2SVFPlus(Data("nesko14.jed").c_str(), nesko.get(), 1, &data, "", "", "", ""), 0);
    std::string text, shown, read;
    ASSERT_EQ(SVFPlus2USERCODE(nesko.get(), 1, &data, text), 1);
    ASSERT_EQ(SVFPlus2DISPLAYUSERCODE(nesko.get(), 1, &data, shown), 1);
    ASSERT_EQ(ReadUESInfo(Data("nesko14.jed").c_str(), nesko.get(), 1, read), 0);
    // 14 characters are "0x" and 12 digits, thus 48 bits: FFFF in front of the 8 digits that
    // ReadUESInfo returns.
    ASSERT_EQ(text.size(), 14u);
    EXPECT_EQ(text, "0xFFFF" + read);
    // With the bytes FF FF r0 r1 r2 r3, dropping the third and the sixth leaves FF FF r1 r2, which
    // are the four digits of the read text from index 2 on.
    EXPECT_EQ(shown, "0xFFFF" + read.substr(2, 4));
    EXPECT_EQ(SVFPlus2USERCODE(nesko.get(), 1, nullptr, text), -1);
}

TEST(Signature, ReadingTakesTheLogicalLength)
{
    jedtest::Devices db;
    auto d = db.Get("PL128");
    std::string text;
    ASSERT_EQ(ReadUESInfo(Data("plain.jed").c_str(), d.get(), 1, text), 0);
    EXPECT_EQ(text, "A5C35555");
    // Ten bits hold two full hexadecimal digits; the two bits left over give no digit, so A5C35555
    // is cut to "A5".
    d->SetjtagLogicalUESLength(10);
    ASSERT_EQ(ReadUESInfo(Data("plain.jed").c_str(), d.get(), 1, text), 0);
    EXPECT_EQ(text, "A5");
    // The file belongs to a device of another layout, so reading stops with an error code instead
    // of returning a signature.
    EXPECT_EQ(ReadUESInfo(Data("juvo2.jed").c_str(), d.get(), 1, text), kJedBadLayout);
}

// The signature of these files lies outside the fuse list, so the fuses, and with them the C field
// summed over the fuses, must come out equal although the signature differs. For the short text,
// "12AB" covers the first 16 bits of A5C35555 and the old 5555 remains.
TEST(Signature, RewritingChangesOnlyTheSignature)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    struct Case {
        const char* device;
        const char* file;
        const char* code;
        const char* read; // what the rewritten file gives back
    } cases[] = {
        {"PL128", "plain.jed", "12345678", "12345678"},
        {"PL128", "plain.jed", "12AB", "12AB5555"}, // a short text changes the leading bits only
        {"D2-288", "dunor2.jed", "CAFEF00D", "CAFEF00D"},
        {"J2-768", "juvo2.jed", "0000FFFF", "0000FFFF"},
        {"ZP416", "zelmoplus.jed", "87654321", "87654321"},
        {"K1-303", "kestrel1.jed", "00000001", "00000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto d = db.Get(c.device);
        const std::string out = dir / "out.jed";
        // All cases share one output path, so from the second case on this also replaces an
        // existing file.
        ASSERT_EQ(WriteUESInfo(Data(c.file).c_str(), out.c_str(), d.get(), 1, c.code, "Tester"), 0);
        const jedtest::Jesd3File before = jedtest::CheckJesd3(jedtest::ReadFile(Data(c.file)));
        const jedtest::Jesd3File after = jedtest::CheckJesd3(jedtest::ReadFile(out));
        // CheckJesd3 returns early on an error and leaves later members at their defaults, so the
        // comparisons below mean something only once this holds.
        ASSERT_EQ(after.error, "");
        EXPECT_EQ(jedtest::Bits(after.fuses), jedtest::Bits(before.fuses));
        EXPECT_EQ(after.c, before.c);
        EXPECT_EQ(after.g, before.g);
        // Since at() throws for a missing key, a rewrite that loses the E field fails here just as
        // one that alters it does.
        if (before.bitFields.count('E')) {
            EXPECT_EQ(after.bitFields.at('E'), before.bitFields.at('E'));
        }
        std::string text;
        ASSERT_EQ(ReadUESInfo(out.c_str(), d.get(), 1, text), 0);
        EXPECT_EQ(text, c.read);
    }
    // A Juvo2 file keeps its section notes at their fuses; a file without QP writes none.
    auto juvo = db.Get("J2-768");
    ASSERT_EQ(WriteUESInfo(Data("juvo2.jed").c_str(), (dir / "j.jed").c_str(), juvo.get(), 1, "1", nullptr), 0);
    EXPECT_EQ(GetJEDEC_EBRDATA_NOTE((dir / "j.jed").c_str()), 256);
    EXPECT_EQ(GetJEDEC_ENDDATA_NOTE((dir / "j.jed").c_str()), 384);
    EXPECT_EQ(GetJEDEC_TAGDATA_NOTE((dir / "j.jed").c_str()), 640);
    EXPECT_EQ(jedtest::ReadFile(dir / "j.jed").find("QP"), std::string::npos);
    auto plain = db.Get("PL128");
    ASSERT_EQ(WriteUESInfo(Data("plain.jed").c_str(), (dir / "p.jed").c_str(), plain.get(), 1, "1", nullptr), 0);
    EXPECT_NE(jedtest::ReadFile(dir / "p.jed").find("QP44*"), std::string::npos);
}

// Where the transmission checksum stands: the four digits after ETX.
std::size_t SumAt(const std::string& text)
{
    // Without an ETX, find gives npos and adding 1 wraps to 0, so the text passed in must contain
    // one.
    return text.find('\x03') + 1;
}

// Run after run (a counted-up USERCODE), the file keeps its header, notes
// and fields byte for byte: only the U digits and the transmission checksum
// change.
TEST(Signature, RewritingInPlaceChangesTheUFieldAndNothingElse)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    auto d = db.Get("PL128");
    const std::string source = jedtest::ReadFile(Data("plain.jed"));
    const std::string copy = dir.Copy("plain.jed", "u3.jed");
    // The second run works on the output of the first, and the step from FF to 100 changes nine
    // bits, so leftovers of the first code would show.
    for (const char* code : {"000000FF", "00000100"})
        ASSERT_EQ(WriteUESInfo(copy.c_str(), d.get(), 1, code, "Tester"), 0);
    const std::string text = jedtest::ReadFile(copy);
    std::string expected = source;
    // Searching for the line break as well avoids a U inside other text; adding 2 skips the break
    // and the letter to reach the first digit.
    const std::size_t u = expected.find("\nU") + 2;
    // 0x100 has only bit 8 set: 23 zeros, a one and 8 zeros make the 32 digits, most significant
    // first.
    expected.replace(u, 32, std::string(23, '0') + "100000000");
    ASSERT_EQ(text.size(), expected.size());
    // The comparison runs through ETX and resumes after the four sum digits, which must differ
    // because the U digits did.
    EXPECT_EQ(text.substr(0, SumAt(text)), expected.substr(0, SumAt(expected)));
    EXPECT_EQ(text.substr(SumAt(text) + 4), expected.substr(SumAt(expected) + 4));
    std::uint16_t computed = 0, stored = 0;
    EXPECT_EQ(ValidTransmissionChecksum(copy.c_str(), computed, stored), 1);
    // A stored 0000 also passes ValidTransmissionChecksum, so a real sum has to be asked for
    // separately.
    EXPECT_NE(stored, 0);
    std::string read;
    ASSERT_EQ(ReadUESInfo(copy.c_str(), d.get(), 1, read), 0);
    EXPECT_EQ(read, "00000100");
    // The same code again leaves the file as it is.
    ASSERT_EQ(WriteUESInfo(copy.c_str(), d.get(), 1, "00000100", "Tester"), 0);
    EXPECT_EQ(jedtest::ReadFile(copy), text);
}

// A right transmission checksum is made right again, in the line ends the
// file has; a dummy 0000 and a wrong sum stay as they were.
TEST(Signature, TheTransmissionChecksumFollowsWhatTheSourceHad)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    auto d = db.Get("PL128");
    const std::string crlf = jedtest::ReadFile(Data("plain.jed"));
    // Only the line ends change: the digits after ETX still come from the CR LF text and match
    // only a sum that counts the removed carriage returns.
    std::string lf;
    for (char c : crlf)
        if (c != '\r')
            lf += c;
    // The text is taken by value, so crlf stays intact for the other cases.
    const auto withSum = [](std::string text, const char* sum) { return text.replace(SumAt(text), 4, sum); };
    struct Case {
        const char* name;
        std::string text;
        bool valid;      // the rewritten file's sum holds
        const char* sum; // the digits kept, or null
    } cases[] = {
        {"CR LF", crlf, true, nullptr},
        {"LF, summed as CR LF", lf, true, nullptr},
        {"dummy", withSum(crlf, "0000"), true, "0000"},
        {"wrong", withSum(crlf, "1234"), false, "1234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        jedtest::WriteFile(dir / "t.jed", c.text);
        ASSERT_EQ(WriteUESInfo((dir / "t.jed").c_str(), d.get(), 1, "CAFEF00D", nullptr), 0);
        const std::string text = jedtest::ReadFile(dir / "t.jed");
        EXPECT_EQ(text.find('\r') != std::string::npos, c.text.find('\r') != std::string::npos);
        std::uint16_t computed = 0, stored = 0;
        EXPECT_EQ(ValidTransmissionChecksum((dir / "t.jed").c_str(), computed, stored), c.valid ? 1 : 0);
        if (c.sum) {
            EXPECT_EQ(text.substr(SumAt(text), 4), c.sum);
        }
        std::string read;
        // Reading succeeds for the wrong sum too, so it doesn't depend on the transmission
        // checksum.
        ASSERT_EQ(ReadUESInfo((dir / "t.jed").c_str(), d.get(), 1, read), 0);
        EXPECT_EQ(read, "CAFEF00D");
    }
}

TEST(Signature, FailedRewritesLeaveEveryFileAsItWas)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    auto d = db.Get("PL128");
    // A C field that does not match its fuses: the file stays byte for byte.
    std::string text = jedtest::ReadFile(Data("plain.jed"));
    // This edit upsets the transmission checksum as well, but the "wrong" case above shows that
    // such a file is still rewritten, so the kJedChecksum below comes from the C field.
    text.replace(text.find("\nC") + 2, 4, "1234");
    jedtest::WriteFile(dir / "bad.jed", text);
    EXPECT_EQ(WriteUESInfo((dir / "bad.jed").c_str(), d.get(), 1, "12345678", nullptr), kJedChecksum);
    EXPECT_EQ(jedtest::ReadFile(dir / "bad.jed"), text);
    // The two-file form reads before it writes: a bad source leaves the output alone.
    jedtest::WriteFile(dir / "keep.jed", "the user's file");
    EXPECT_EQ(WriteUESInfo((dir / "bad.jed").c_str(), (dir / "keep.jed").c_str(), d.get(), 1, "1", nullptr),
              kJedChecksum);
    EXPECT_EQ(jedtest::ReadFile(dir / "keep.jed"), "the user's file");
    // A missing source must not leave an empty or partial output behind.
    EXPECT_EQ(WriteUESInfo((dir / "none.jed").c_str(), (dir / "new.jed").c_str(), d.get(), 1, "1", nullptr),
              kJedFileError);
    EXPECT_FALSE(std::filesystem::exists(dir / "new.jed"));
    EXPECT_EQ(WriteUESInfo(Data("plain.jed").c_str(), "", d.get(), 1, "1", nullptr), kJedFileError);
    // In place: the file is read whole before it is replaced.
    const std::string copy = dir.Copy("plain.jed", "copy.jed");
    ASSERT_EQ(WriteUESInfo(copy.c_str(), d.get(), 1, "DEADBEEF", "Tester"), 0);
    std::string read;
    ASSERT_EQ(ReadUESInfo(copy.c_str(), d.get(), 1, read), 0);
    EXPECT_EQ(read, "DEADBEEF");
    EXPECT_EQ(jedtest::Bits(jedtest::CheckJesd3(jedtest::ReadFile(copy)).fuses),
              jedtest::Bits(jedtest::CheckJesd3(jedtest::ReadFile(Data("plain.jed"))).fuses));
}

} // namespace
