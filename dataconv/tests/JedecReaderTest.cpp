/*
 * Feeds small JEDEC files to the reader and pins down what it accepts, which code it refuses with,
 * and what it stores. Most tests write a text into a temporary directory, then call
 * VerifyJEDECfile for the result code alone or fnJEDFileReader for the filled JedecImage. Jedec
 * adds a matching transmission checksum, so a case fails or passes on its fields; tests on cut or
 * hostile files write their bytes as they are. The device taken from Devices sets the sizes a file
 * is measured against.
 */
#include <gtest/gtest.h>

#include <string>

#include "dataconv/jedec/JedCodec.h"
#include "dataconv/jedec/JedecReader.h"
#include "dataconv/tests/TestSupport.h"

namespace {

using jedtest::Data;

// A JEDEC file of the given fields with a correct transmission checksum.
std::string Jedec(const std::string& fields, const std::string& design = "Test design")
{
    // The line break before ETX belongs to the wrapper, so the fields argument may end with or
    // without one.
    return jedtest::WithTransmission("\x02" + design + "*\r\n" + fields + "\r\n\x03");
}

// The 128 fuses of plain.jed as L fields, with their C field.
std::string PlainFuses()
{
    const std::string text = jedtest::ReadFile(Data("plain.jed"));
    // The cut runs from the first L field to the star of the C field. The search for C starts
    // after the first L field's star, so no other C may come between them in plain.jed. The result
    // ends in the C field, which lets callers drop it with rfind('C').
    const std::size_t l = text.find("L00000");
    const std::size_t c = text.find("*", text.find("C", text.find("*", l + 1))) + 1;
    return text.substr(l, c - l);
}

struct Case {
    const char* what;
    std::string fields;
    std::string design;
    int result;
};

TEST(JedecReader, FilesThatDoNotFitTheDeviceAreRefused)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    auto d = db.Get("PL128");
    const std::string fuses = PlainFuses();
    const std::string ok = "QF128*\r\nF0*\r\n" + fuses;
    // The device has fuses 0 to 127, so ten digits from L00120 reach fuse 129 and are refused. A
    // fuse count is checked wherever it stands, even in the design field. A C field may be absent
    // or 0000 on fuses with another sum, but any other value has to match. Without an F field, a
    // list of four fuses leaves the rest undefined, which is refused with the same code as a file
    // that lacks ETX.
    const Case cases[] = {
        {"the file as it is", ok, "Test design", 0},
        {"blanks between a letter and its number", "QF 128*\r\nF 0*\r\nG 1*\r\n" + fuses, "x", 0},
        {"a fuse count one too large", "QF129*\r\nF0*\r\n" + fuses, "x", kJedBadLayout},
        {"a huge fuse count", "QF99999999999999999999999999*\r\nF0*\r\n" + fuses, "x", kJedBadLayout},
        {"a fuse count after an early F field", "F0*\r\nQF64*\r\n" + fuses, "x", kJedBadLayout},
        {"a fuse count in the design field", "F0*\r\n" + fuses, "QF64", kJedBadLayout},
        {"the right fuse count in the design field", "F0*\r\n" + fuses, "QF128", 0},
        {"a fuse list past the device", ok + "\r\nL00120 1111111111*", "x", kJedBadLayout},
        {"a fuse list starting past the device", ok + "\r\nL99999999999999999999 1*", "x", kJedBadLayout},
        {"a fuse list with a bad digit", ok + "\r\nL00000 012*", "x", kJedBadCharacter},
        {"a C field of 0000 on fuses that are not blank",
         "QF128*\r\nF0*\r\n" + fuses.substr(0, fuses.rfind('C')) + "C0000*", "x", 0},
        {"a wrong C field", "QF128*\r\nF0*\r\n" + fuses.substr(0, fuses.rfind('C')) + "C1234*", "x", kJedChecksum},
        {"no C field at all", "QF128*\r\nF0*\r\n" + fuses.substr(0, fuses.rfind('C')), "x", 0},
        {"fuses no field sets", "QF128*\r\nL00000 0101*\r\n", "x", kJedNoStxEtx},
        {"neither an L nor an F field", "QF128*\r\nG0*", "x", kJedNoStxEtx},
        {"an E field before the fuse list", "QF128*\r\nF0*\r\nE0101*\r\n" + fuses, "x", kJedBadLayout},
        {"a U field before the fuse list", "QF128*\r\nF0*\r\nU0101*\r\n" + fuses, "x", kJedBadLayout},
        {"a malformed U field", ok + "\r\nU01x1*", "x", kJedBadLayout},
        {"a control character between fields", ok + "\r\n\x01", "x", kJedBadCharacter},
        {"a field without a letter's number", ok + "\r\nGx*", "x", kJedBadCharacter},
    };
    for (const Case& c : cases) {
        jedtest::WriteFile(dir / "t.jed", Jedec(c.fields, c.design));
        EXPECT_EQ(VerifyJEDECfile((dir / "t.jed").c_str(), d.get(), 1), c.result) << c.what;
    }
}

// The fuse counts a file may give besides the device's own.
TEST(JedecReader, FuseCountsOfTheSignatureRowAndTheLargePart)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    auto v22 = db.Get("HV22V10");
    auto plain = db.Get("PL128");
    // The two large parts differ by one fuse: 4988064 is accepted for 4982712 fuses and refused
    // for 4982713, so the extra count is not a general tolerance.
    auto big = jedtest::PlainDevice(*plain, 4982712, 1, 4982712);
    auto bigger = jedtest::PlainDevice(*plain, 4982713, 1, 4982713);
    // Bare pointers: the device owners above must outlive this table. For the HV22V10, 5892 is its
    // 5828 fuses plus 64, and neither 5829 nor 5891 will do.
    struct Count {
        DeviceInfo* device;
        const char* qf;
        int result;
    } cases[] = {
        {v22.get(), "5828", 0},          {v22.get(), "5892", 0},          {v22.get(), "5829", kJedBadLayout},
        {v22.get(), "5891", kJedBadLayout}, {big.get(), "4982712", 0},     {big.get(), "4988064", 0},
        {big.get(), "4988063", kJedBadLayout}, {bigger.get(), "4988064", kJedBadLayout},
    };
    for (const Count& c : cases) {
        // One listed fuse is enough, as F0 fills the others and no C field has to match.
        jedtest::WriteFile(dir / "t.jed", Jedec(std::string("QF") + c.qf + "*\r\nF0*\r\nL00000 1*"));
        EXPECT_EQ(VerifyJEDECfile((dir / "t.jed").c_str(), c.device, 1), c.result)
            << c.qf << " for " << c.device->GetFuseNumber();
    }
}

TEST(JedecReader, CutAndEmptyFiles)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    auto d = db.Get("PL128");
    const std::string fuses = PlainFuses();
    // A file that ends inside a field gives kJedFieldNotEnded; one that ends between fields, or
    // has nothing in it, gives kJedNoStxEtx. The 40 characters kept of the fuse list must
    // therefore stop inside a field. Literals are split around the control characters so that the
    // letters and digits after them do not join the hex escape.
    struct Raw {
        const char* what;
        std::string text;
        int result;
    } cases[] = {
        {"no STX", "QF128*F0*" + fuses + "\x03", kJedNoStxEtx},
        {"ETX right after the design field",
         "\x02"
         "design*\x03"
         "0000",
         kJedNoStxEtx},
        {"no ETX", "\x02x*QF128*F0*" + fuses, kJedNoStxEtx},
        {"a field cut off by the end of the file", "\x02x*QF128*F0*" + fuses.substr(0, 40), kJedFieldNotEnded},
        {"a design field cut off", "\x02never ends", kJedFieldNotEnded},
        {"an empty file", "", kJedNoStxEtx},
    };
    for (const Raw& c : cases) {
        jedtest::WriteFile(dir / "t.jed", c.text);
        EXPECT_EQ(VerifyJEDECfile((dir / "t.jed").c_str(), d.get(), 1), c.result) << c.what;
    }
    // A file that cannot be opened has its own code, unlike the empty file above.
    EXPECT_EQ(VerifyJEDECfile((dir / "none.jed").c_str(), d.get(), 1), kJedFileError);
    EXPECT_EQ(VerifyJEDECfile("", d.get(), 1), kJedFileError);
}

TEST(JedecReader, TheDefaultOfTheFFieldWhateverItsPlace)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    auto d = db.Get("PL128");
    JedecReadRequest request;
    // A signature of 32 bits comes back as two 16-bit words.
    request.uesBits = 32;
    auto read = [&](const std::string& fields, JedecImage& img) {
        jedtest::WriteFile(dir / "t.jed", Jedec(fields));
        return fnJEDFileReader((dir / "t.jed").c_str(), *d, request, img);
    };
    // F after the fuse lists still gives the fuses they leave out.
    JedecImage late;
    // The list sets fuses 0 to 7, so fuse 4 keeps its listed 0 and fuse 8 is the first to take the
    // default.
    ASSERT_EQ(read("QF128*\r\nL00000 11110000*\r\nF1*", late), 0);
    EXPECT_EQ(late.fuses.Get(4), 0);
    EXPECT_EQ(late.fuses.Get(8), 1);
    EXPECT_EQ(late.fuses.Get(127), 1);
    JedecImage zeros;
    ASSERT_EQ(read("QF128*\r\nL00000 1111*\r\nF0*", zeros), 0);
    EXPECT_EQ(zeros.fuses.Get(3), 1);
    EXPECT_EQ(zeros.fuses.Get(4), 0);
    // F0 before QF blanks the signature of a file without a U field; after QF it does not.
    JedecImage before, after;
    ASSERT_EQ(read("F0*\r\nQF128*\r\nL00000 1*", before), 0);
    ASSERT_EQ(read("QF128*\r\nF0*\r\nL00000 1*", after), 0);
    EXPECT_EQ(before.ues.Words(), (std::vector<uint16_t>{0x0000, 0x0000}));
    EXPECT_EQ(after.ues.Words(), (std::vector<uint16_t>{0xFFFF, 0xFFFF}));
}

TEST(JedecReader, FieldForms)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    auto d = db.Get("PL128");
    JedecReadRequest request;
    request.uesBits = 32;
    // The first signature bit is the top bit of the first word, and bits the field does not give
    // stay 1: UH1F fills eight bits and reads 0x1FFF. In the binary and H forms blanks and line
    // breaks are skipped, but after UA a blank is a character, so " A B" becomes 20 41 20 42.
    struct Form {
        const char* field;
        std::vector<uint16_t> ues;
    } forms[] = {
        {"U10100101 11000011 0101010101010101*", {0xA5C3, 0x5555}},
        {"UH A5C3 5555*", {0xA5C3, 0x5555}},
        {"UH1F*", {0x1FFF, 0xFFFF}},
        {"UAAB*", {0x4142, 0xFFFF}},
        {"UA A B*", {0x2041, 0x2042}},
        {"U\r\n1010*", {0xAFFF, 0xFFFF}},
    };
    for (const Form& f : forms) {
        jedtest::WriteFile(dir / "t.jed", Jedec(std::string("QF128*\r\nF0*\r\nL00000 1*\r\n") + f.field));
        JedecImage img;
        ASSERT_EQ(fnJEDFileReader((dir / "t.jed").c_str(), *d, request, img), 0) << f.field;
        EXPECT_EQ(img.ues.Words(), f.ues) << f.field;
    }
}

TEST(JedecReader, ArchitectureBitsOfAnEField)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    auto d = db.Get("J2-768");
    JedecReadRequest request;
    request.uesBits = 32;
    // The checksum words keep the file's C, which matches without the E bits.
    JedecImage img;
    ASSERT_EQ(fnJEDFileReader(Data("juvo2.jed").c_str(), *d, request, img), 0);
    const jedtest::Jesd3File f = jedtest::CheckJesd3(jedtest::ReadFile(Data("juvo2.jed")));
    EXPECT_EQ(static_cast<long>(img.cValue), f.c);
    EXPECT_EQ(img.eCount, 80u);
    std::string arch;
    for (int j = 0; j < 80; ++j)
        arch += static_cast<char>('0' + img.arch.Get(0, static_cast<uint64_t>(j)));
    EXPECT_EQ(arch, f.bitFields.at('E'));
    // An E field longer than the architecture row.
    std::string text = jedtest::ReadFile(Data("juvo2.jed"));
    // Adding 13 steps over the star that ends the note, so the next star closes the E field and
    // the new digit makes it 81 bits long against a row of 80.
    text.insert(text.find("*", text.find("FEATURE_ROW*") + 13), "1");
    // The edit makes the old transmission checksum stale; 0000 is the JESD3 value for a sum that
    // is not given.
    text.replace(text.find('\x03') + 1, 4, "0000");
    jedtest::WriteFile(dir / "long.jed", text);
    EXPECT_EQ(VerifyJEDECfile((dir / "long.jed").c_str(), d.get(), 1), kJedETooLong);
    // A Juvo2 file without its feature row has it as zeros before the signature.
    text = jedtest::ReadFile(Data("juvo2.jed"));
    const std::size_t e = text.find("NOTE FEATURE_ROW*");
    // The search from e + 18 passes the note's own star, so the note and its E field go together;
    // the 3 covers the closing star and CR LF.
    text.erase(e, text.find("*", e + 18) + 3 - e);
    text.replace(text.find('\x03') + 1, 4, "0000");
    jedtest::WriteFile(dir / "noe.jed", text);
    JedecImage none;
    ASSERT_EQ(fnJEDFileReader((dir / "noe.jed").c_str(), *d, request, none), 0);
    // The 80 architecture bits follow the 768 fuses, hence 768 to 847.
    for (uint64_t k = 768; k < 848; ++k)
        EXPECT_EQ(none.fuses.Get(k), 0) << k;
}

TEST(JedecReader, NeskoRowsCarryTheirConstantAndAddressBits)
{
    jedtest::Devices db;
    auto d = db.Get("NK14");
    JedecReadRequest request;
    request.uesBits = 32;
    JedecImage img;
    ASSERT_EQ(fnJEDFileReader(Data("nesko14.jed").c_str(), *d, request, img), 0);
    const jedtest::Jesd3File f = jedtest::CheckJesd3(jedtest::ReadFile(Data("nesko14.jed")));
    ASSERT_EQ(img.rows.Rows(), 20u);
    // Gives a row as 25 digits. Rows with 11 fuses add up as 5 + 11 + 2 + 4 + 3, which puts the
    // row number at column 18. Address bits also go lowest first, so 1 in three bits reads 100.
    auto row = [&](uint64_t r) {
        std::string s;
        for (uint64_t c = 0; c < 25; ++c)
            s += static_cast<char>('0' + img.rows.Get(r, c));
        return s;
    };
    // Row 0: five 1s, 11 fuses, 1 1, the row number 0 in 4 bits, 0s.
    EXPECT_EQ(row(0),
              "11111" + jedtest::Bits(std::vector<int>(f.fuses.begin(), f.fuses.begin() + 11)) + "11" + "0000" + "000");
    // Row 13: 22 fuses, then 13 - 12 = 1 in the address bits.
    EXPECT_EQ(row(13).substr(22), "100");
    // Row 5: its row number 5, least significant bit first.
    EXPECT_EQ(row(5).substr(18, 4), "1010");
    // The signature is fuses 121 to 152.
    std::string ues;
    for (uint64_t j = 0; j < 32; ++j)
        ues += static_cast<char>('0' + img.ues.Get(0, j));
    EXPECT_EQ(ues, jedtest::Bits(std::vector<int>(f.fuses.begin() + 121, f.fuses.begin() + 153)));
}

} // namespace

namespace {

// Files no tool would write: every function that reads JEDEC text refuses
// them, or passes over what it cannot use, without reading past its input.
TEST(HostileFiles, EveryReaderFailsCleanly)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    auto plain = db.Get("PL128");
    auto juvo = db.Get("J2-768");
    std::string noise;
    // As 131 is odd, each run of 256 steps yields every byte value once, including zero, STX, ETX
    // and the star, and the noise is the same on each run.
    for (int i = 0; i < 4096; ++i)
        noise += static_cast<char>((i * 131 + 7) % 256);
    // L18446744073709551615 is 2^64 - 1, where adding even one fuse wraps to 0. The last entry
    // states its length, 19, because a plain literal would end at the zero byte.
    const std::string files[] = {
        noise,
        "\x02",
        "\x02*",
        "\x02*QF",
        "\x02*QF128*L",
        "\x02*QF128*L0",
        "\x02*QF128*L0 " + std::string(100000, '1') + "*\x03",
        "\x02*QF128*F0*L0 1*U" + std::string(100000, '1') + "*\x03",
        "\x02*QF128*F0*L0 1*UA" + std::string(100000, 'z') + "*\x03",
        "\x02*QF768*F0*L0 1*E" + std::string(100000, '1') + "*\x03",
        "\x02*QF128*F0*L18446744073709551615 1*\x03",
        "\x02*QF128*F0*C99999999999999999999*\x03",
        "\x02*QF128*F0*L0 1*C\x03",
        "\x02\x02\x02\x03\x03\x03",
        std::string("\x02*QF128*F0*L0 1*\x00*\x03", 19),
    };
    int n = 0;
    for (const std::string& content : files) {
        // The index is raised here, so a failure message showing 1 is about h0.jed.
        const std::string path = dir / ("h" + std::to_string(n++) + ".jed");
        jedtest::WriteFile(path, content);
        EXPECT_LT(VerifyJEDECfile(path.c_str(), plain.get(), 1), 0) << n;
        EXPECT_LT(VerifyJEDECfile(path.c_str(), juvo.get(), 1), 0) << n;
        SvpData data;
        EXPECT_LT(JEDEC2SVFPlus(path.c_str(), plain.get(), 1, &data, "", "", "", ""), 0);
        EXPECT_EQ(data.GetDataFieldCount(), 0);
        std::string text;
        // The results of these calls are not compared; they only have to return. The buffers start
        // at known values in case nothing is stored.
        ParseJEDECHeader(text, path.c_str(), true);
        GetJEDECHeaderSize(path.c_str());
        unsigned long c = 0;
        Jedec_read_Checksum(path.c_str(), c);
        ues_edit_read_num(path.c_str());
        GetJEDEC_TAGDATA_NOTE(path.c_str());
        GetJEDEC_USERCODE(path.c_str());
        uint16_t a = 0, b = 0;
        ValidTransmissionChecksum(path.c_str(), a, b);
        EXPECT_LT(ValidDataPattern(path.c_str(), plain.get()), 0);
        EXPECT_LT(WriteUESInfo(path.c_str(), (dir / "out.jed").c_str(), plain.get(), 1, "1", nullptr), 0);
        const int compared = fnJEDFileCompare(path.c_str(), Data("plain.jed").c_str(), (dir / "r.txt").c_str());
        EXPECT_NE(compared, 0) << n;
        // The same pair in the other order, since either side of a comparison may be the bad file.
        fnJEDFileCompare(Data("plain.jed").c_str(), path.c_str(), (dir / "r.txt").c_str());
        // As a TDO file it holds no row header: every row is an erased row.
        EXPECT_EQ(TDO2JEDEC((dir / "t.jed").c_str(), path.c_str(), plain.get(), 1, "", "", "", ""), 0);
    }
    // None of the refused WriteUESInfo calls may have created its output.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.jed"));
}

} // namespace
