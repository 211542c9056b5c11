/*
 * Builds JEDEC fuse files in memory and checks their text, their fuse checksum and the bit-order
 * and text helpers used by the converters. A writer test takes a device from the database, in some
 * cases with its geometry replaced by Sized, and fills the fuses, mostly through Pattern. One of
 * the two builders then produces the text, and string searches, regular expressions or the JESD3
 * checker judge it. Each writer test opens its own device database, so no test depends on another
 * having run first.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "base/BByteBuffer.h"
#include "dataconv/jedec/ConvUtil.h"
#include "dataconv/jedec/JedCodec.h"
#include "dataconv/jedec/JedecWriter.h"
#include "dataconv/tests/TestSupport.h"

namespace {

// The line lengths of the fuse list of a written file.
std::vector<std::size_t> ListLines(const std::string& text)
{
    std::vector<std::size_t> lengths;
    // Needs a text with an L field whose first row starts on the line after the L address. The two
    // searches step over that address line, so it is never counted as a row.
    std::size_t at = text.find("\r\nL") + 2;
    at = text.find("\r\n", at) + 2;
    for (;;) {
        const std::size_t end = text.find("\r\n", at);
        const std::string line = text.substr(at, end - at);
        // The closing asterisk ends the list. A row with the asterisk on the same line would end
        // it too and be left out of the lengths.
        if (line.empty() || line.find_first_not_of("01") != std::string::npos)
            break;
        lengths.push_back(line.size());
        at = end + 2;
    }
    return lengths;
}

struct Written {
    std::string text;
    uint16_t checksum = 0;
};

// The fuse file only points at the caller's fuses and device, so both must outlive this call; the
// returned text and checksum are independent of them.
Written Write(const DeviceInfo& d, const jedcodec::FuseBits& fuses, bool sed, int security = 0,
              const char* usercode = nullptr)
{
    JedecFuseFile f;
    f.fuses = &fuses;
    f.device = &d;
    f.security = security;
    f.usercode = usercode;
    Written w;
    if (sed)
        BuildJEDECFuseFileSED(f, w.text, w.checksum);
    else
        BuildJEDECFuseFile(f, w.text, w.checksum);
    return w;
}

// The fuse number is kept at rows times width, and the SED length is cleared so that no SED fuses
// of the database entry disturb the made-up geometry. A ues of 0 leaves the device without
// signature bits.
std::unique_ptr<DeviceInfo> Sized(const jedtest::Devices& db, const char* name, uint32_t rows, uint32_t width,
                                  uint32_t ues = 0)
{
    auto d = db.Get(name);
    d->SetAddressLength(rows);
    d->SetDataLength(width);
    d->SetFuseNumber(rows * width);
    d->SetjtagLogicalUESLength(ues);
    d->SetPhysicalUESLength(ues);
    d->SetSEDLength(0);
    return d;
}

// The formula comes down to 010 repeated: fuse 0 gives 0, fuse 1 gives 7 and fuse 2 gives 14, and
// three fuses further on the sum has grown by 22, which is even. Expected values below rely on
// this sequence. The 256 extra fuses are room behind the pattern and are not set here.
jedcodec::FuseBits Pattern(uint64_t bits)
{
    jedcodec::FuseBits f(bits + 256);
    for (uint64_t k = 0; k < bits; ++k)
        f.Set(k, static_cast<int>((k * 7 + k / 3) % 2));
    return f;
}

// A row of 20 fits on one line in the plain writer. A row of 101 shows where the writers differ:
// the SED one cuts after 50 digits and leaves a line of 1, the plain one gives 51 and 50.
TEST(JedecWriter, FuseListLinesFollowTheRows)
{
    jedtest::Devices db;
    struct Case {
        uint32_t rows, width;
        bool sed;
        std::vector<std::size_t> lines;
    } cases[] = {
        {2, 20, false, {20, 20}},
        {1, 101, true, {50, 50, 1}},
        {1, 101, false, {51, 50}},
    };
    for (const Case& c : cases) {
        auto d = Sized(db, "K1-303", c.rows, c.width);
        const jedcodec::FuseBits fuses = Pattern(c.rows * c.width);
        const Written w = Write(*d, fuses, c.sed);
        EXPECT_EQ(ListLines(w.text), c.lines) << c.width << (c.sed ? " SED" : "");
        uint16_t sum = 0;
        // The sum is calculated apart from the writer, then compared with both the value handed
        // back and the C field read from the text, so the two cannot drift apart.
        CalcJEDECFuseChecksum(sum, fuses, *d, 1);
        EXPECT_EQ(w.checksum, sum);
        const jedtest::Jesd3File f = jedtest::CheckJesd3(w.text);
        EXPECT_EQ(f.error, "");
        EXPECT_EQ(f.c, sum);
    }
}

TEST(JedecWriter, FieldsOfTheFile)
{
    jedtest::Devices db;
    // Four rows of 32 make the 128 fuses of the pattern below; the 32 signature bits are what
    // gives the file a U field.
    auto d = Sized(db, "K1-303", 4, 32, 32);
    const jedcodec::FuseBits fuses = Pattern(128);
    // Security values other than 1 to 3 write G0; Juvo2 parts keep theirs.
    EXPECT_NE(Write(*d, fuses, false, 7).text.find("\r\nG0*\r\n"), std::string::npos);
    EXPECT_NE(Write(*d, fuses, false, 2).text.find("\r\nG2*\r\n"), std::string::npos);
    auto juvo = db.Get("J2-768");
    EXPECT_NE(Write(*juvo, Pattern(1000), false, 7).text.find("\r\nG7*\r\n"), std::string::npos);
    // A user code over the first 16 of 32 signature bits.
    const Written w = Write(*d, fuses, false, 0, "12AB");
    // Each hexadecimal digit becomes four bits, highest first: 1, 2, A, B give 0001 0010 1010
    // 1011. The 16 signature bits without a digit are filled with ones.
    EXPECT_EQ(jedtest::CheckJesd3(w.text).bitFields.at('U'), "0001001010101011" + std::string(16, '1'));
    // A large fuse count starts the list with as many zeros as the count has digits.
    auto big = Sized(db, "K1-303", 1, 123456);
    EXPECT_NE(Write(*big, Pattern(123456), false).text.find("\r\nL000000\r\n"), std::string::npos);
    // The transmission checksum is what a reader computes from the bytes.
    jedtest::TempDir dir;
    jedtest::WriteFile(dir / "w.jed", w.text);
    uint16_t computed = 0, stored = 0;
    EXPECT_EQ(ValidTransmissionChecksum((dir / "w.jed").c_str(), computed, stored), 1);
    // A stored sum of 0000 is the JESD3 dummy, so a match alone would not show that the writer
    // calculated one.
    EXPECT_NE(stored, 0);
}

// The notes each family's layout puts into the fuse list, and its closing fields.
TEST(JedecWriter, FamilyNotesSplitTheFuseList)
{
    jedtest::Devices db;
    const std::string digits80 = "\r\n([01]{80})\r\n";
    // The present and absent strings are regular expressions, hence the escaped asterisks. They
    // also pin whether the asterisk before a note follows the last digit or stands on its own
    // line. The ebr, tag and end values are fuse addresses that reappear in L fields, as 704 does
    // in L00704. For ZP416, two lines of 80 after L00256 reach exactly fuse 416.
    struct Case {
        const char* device;
        bool sed;
        std::uint64_t bits, eBits, ebr, tag, end;
        std::vector<std::string> present, absent;
    } cases[] = {
        {"HV22LV10",
         false,
         5892,
         0,
         0,
         0,
         0,
         {"\r\nQF5892\\*\r\n", "[01]\r\n\\*\r\nN Architecture Row\\*\r\nL05808\r\n",
          "[01]\\*\r\nN User Electronic Signature Data\\*\r\nL05828\r\n"},
         {"\r\nU"}},
        {"NK14",
         false,
         307,
         0,
         0,
         0,
         0,
         {"\r\nQP020\\*\r\n", "[01]\r\n\\*\r\nN User Electronic Signature Data\\*\r\nL00121\r\n",
          "[01]\\*\r\nN Architecture Rows\\*\r\nL00153\r\n"},
         {"\r\nU"}},
        {"ZP416",
         false,
         416,
         0,
         0,
         0,
         0,
         {"[01]\\*\r\nNOTE Juvo640C Array Fuses\\*\r\nL00256" + digits80 + "[01]{80}\r\n\\*\r\nC"},
         {}},
        {"J2-768",
         false,
         768 + 80 + 32,
         0,
         512,
         704,
         640,
         {"[01]\r\n\\*\r\nNOTE EBR_INIT DATA\\*\r\nL00512\r\n", "[01]\r\n\\*\r\nNOTE END CONFIG DATA\\*\r\nL00640\r\n",
          "[01]\\*\r\nNOTE TAG DATA\\*\r\nL00704\r\n", "\r\nNOTE FEATURE_ROW\\*\r\nE[01]{80}\\*\r\n"},
         {"\r\n\\*\r\nL00512\r\n"}},
        // Without an EBR note at the user flash, the list is split there all the same.
        {"J2-768", false, 768 + 80 + 32, 0, 0, 0, 0, {"[01]\r\n\\*\r\nL00512\r\n"}, {"NOTE EBR_INIT"}},
        // The SED writer's E field in hexadecimal: the bytes behind the fuse bytes.
        {"PL128", true, 128 + 16, 16, 0, 0, 0, {"\r\nC[0-9A-F]{4}\\*\r\nEH 2492\r\n\\*\r\n"}, {"\r\nE[01]"}},
    };
    for (const Case& c : cases) {
        auto d = db.Get(c.device);
        ASSERT_TRUE(d) << c.device;
        const jedcodec::FuseBits fuses = Pattern(c.bits);
        // Filled by hand because Write has no parameters for the E bits and the note addresses.
        JedecFuseFile f;
        f.fuses = &fuses;
        f.device = d.get();
        f.security = 7;
        // For PL128 these are the 16 fuses from 128 on. Fuse 128 is the third of its 010 group, so
        // the bits run 0010 0100 1001 0010, which is the 2492 expected in the E field.
        f.eBits = c.eBits;
        f.ebrLoc = c.ebr;
        f.tagLoc = c.tag;
        f.endLoc = c.end;
        std::string text;
        uint16_t checksum = 0;
        if (c.sed)
            BuildJEDECFuseFileSED(f, text, checksum);
        else
            BuildJEDECFuseFile(f, text, checksum);
        for (const std::string& re : c.present)
            EXPECT_TRUE(std::regex_search(text, std::regex(re))) << c.device << ": " << re << "\n" << text;
        for (const std::string& re : c.absent)
            EXPECT_FALSE(std::regex_search(text, std::regex(re))) << c.device << ": " << re;
        EXPECT_EQ(jedtest::CheckJesd3(text).error, "") << c.device;
    }
}

// With the checksum as signature the U field is sixteen zeros and the fuse checksum's bits.
TEST(JedecWriter, TheChecksumAsSignature)
{
    jedtest::Devices db;
    auto d = Sized(db, "K1-303", 4, 32, 32);
    const jedcodec::FuseBits fuses = Pattern(128);
    JedecFuseFile f;
    f.fuses = &fuses;
    f.device = d.get();
    f.checksumSignature = true;
    std::string text;
    uint16_t checksum = 0;
    BuildJEDECFuseFile(f, text, checksum);
    std::string bits;
    // Highest bit first, the order in which the U field lists the checksum.
    for (int b = 15; b >= 0; --b)
        bits += (checksum >> b) & 1 ? '1' : '0';
    // With a checksum of 0 the expected field would be all zeros, and an empty signature would
    // pass as well.
    ASSERT_NE(checksum, 0);
    EXPECT_EQ(jedtest::CheckJesd3(text).bitFields.at('U'), std::string(16, '0') + bits);
}

TEST(JedecWriter, SedNoteHoldsTheRegisterValue)
{
    jedtest::Devices db;
    auto d = db.Get("D2-288");
    // All fuses start at 0, so the one set below is the only 1 in the SED value.
    jedcodec::FuseBits fuses(288 + 512, 0x00);
    fuses.Set(256, 1); // the first SED fuse
    const Written w = Write(*d, fuses, true);
    // The first SED fuse is the lowest bit of the value: the fuse line starts with 1 while the
    // note reads 0x00000001.
    EXPECT_NE(w.text.find("\r\nNOTE SED_CRC = 0x00000001*\r\nL256\r\n1" + std::string(31, '0')), std::string::npos);
    EXPECT_EQ(jedtest::CheckJesd3(w.text).error, "");
}

TEST(JedecWriter, DeviceOrderTransformsAreInverses)
{
    // 737 bytes hold 5896 bits, enough for 5892 fuses with four bits over. The round trip compares
    // whole bytes, so those four must survive too.
    std::vector<uint8_t> jedec(737);
    for (std::size_t i = 0; i < jedec.size(); ++i)
        jedec[i] = static_cast<uint8_t>(i * 37 + 11);
    std::vector<uint8_t> buffer = jedec;
    HalvekJEDEC2DeviceOrder(buffer);
    // Without this, two transforms that did nothing would pass as inverses.
    EXPECT_NE(buffer, jedec);
    HalvekDevice2JEDECOrder(buffer);
    EXPECT_EQ(buffer, jedec);
    // Fuse 1 of the file is the first fuse of the device's second row of 132.
    std::vector<uint8_t> one(737, 0);
    one[0] = 0x40;
    HalvekJEDEC2DeviceOrder(one);
    // Fuses count from the top bit of a byte, so 0x40 is fuse 1. Position 132 is byte 16, bit 4,
    // which gives 0x08.
    EXPECT_EQ(one[132 / 8], 0x80 >> (132 % 8));
}

TEST(ConverterUtilities, TextAndBits)
{
    BByteBuffer row(2);
    row.WriteData(0x0A);
    row.WriteData(0xBC);
    std::string out;
    // Twelve bits in two bytes are right-aligned: the upper half of 0x0A is padding and is not
    // written.
    WriteBitString(12, &row, out);
    EXPECT_EQ(out, "1010 1011 1100 ");
    out.clear();
    WriteBitString(5, nullptr, out);
    // A null row is written as all ones.
    EXPECT_EQ(out, "1111 1\n");
    std::string sixty;
    WriteBitString(64, nullptr, sixty);
    // Fifteen groups of four with 14 spaces take 74 characters, so the 60th digit is at index 73
    // and the line break replaces the space after it.
    EXPECT_EQ(sixty.substr(73, 2), "1\n");

    char a[] = "AB\r\n", b[] = " \tAB", c[] = "   ";
    TrimRight(a);
    TrimLeft(b);
    TrimRight(c);
    EXPECT_STREQ(a, "AB");
    EXPECT_STREQ(b, "AB");
    EXPECT_STREQ(c, "");
    TrimLeft(static_cast<char*>(nullptr));
    EXPECT_EQ(HexDigitValue('G'), -1);
    EXPECT_EQ(HexDigitValue('f'), 15);
    EXPECT_FALSE(IsHexChar('g'));
    EXPECT_TRUE(IsBlank('\t'));
    EXPECT_FALSE(IsTextChar(0x03));
    EXPECT_FALSE(IsTextChar(0xE9));
    EXPECT_TRUE(IsDigitChar('7'));

    // Row 1 of rows 20 bits wide lies in words 2 and 3.
    const uint16_t rows[] = {0, 0, 0x8000, 0x1000};
    // Each row starts on a new 16-bit word, so 20 bits take two words. Bit 0 is 0x8000 of word 2;
    // bit 19 is bit 3 of word 3, which is 0x1000.
    EXPECT_EQ(TestRowBit(rows, 1, 0, 20), 1);
    EXPECT_EQ(TestRowBit(rows, 1, 19, 20), 1);
    EXPECT_EQ(TestRowBit(rows, 1, 1, 20), 0);
    // A width of 0 puts every row at the start of the array.
    EXPECT_EQ(TestRowBit(rows, 3, 32, 0), 1);
    uint8_t bytes[] = {0xFF, 0xFF};
    ClearBufferBit(bytes, 9, 1);
    ClearBufferBit(bytes, 9, 0);
    // Bit 9 is mask 0x40 of byte 1, so clearing it alone turns 0xFF into 0xBF.
    EXPECT_EQ(bytes[1], 0xBF);
}

} // namespace
