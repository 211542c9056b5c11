/*
 * Checks the readers that turn Intel, Motorola, Tektronix and plain hex text into binary images,
 * mostly by writing a small text to a temporary folder, running a converter on it and comparing
 * result code, start address and output bytes. The record readers reverse the bits of each data
 * byte and fill gaps with 0xFF, so expected images are built from Reversed, Ff and Concat. Convert
 * carries the inline texts through a reader, while other tests compare with srec_cat, objcopy and
 * the project's own PROM writer. Tests that need an outside tool or the shared data folder skip
 * when it is absent.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bitstream/CSectorCommand.h"
#include "bitstream/XFPGenerateFile.h"
#include "bitstream/XFPObjectFactory.h"
#include "bitstream/templates/XFPTemplateCipherConfig.h"
#include "bitstream/tests/TestTools.h"
#include "dataconv/tests/BitTestSupport.h"
#include "dataconv/hex/HexReaders.h"
#include "dataconv/tests/TestSupport.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Bit i moves to bit 7 - i, so 0x01 becomes 0x80 and 0x04 becomes 0x20. Applying it twice gives
// the byte back.
unsigned char Reversed(unsigned char b)
{
    unsigned char r = 0;
    for (int i = 0; i < 8; ++i)
        r = static_cast<unsigned char>(r | ((b >> i) & 1) << (7 - i));
    return r;
}

// Keeps the order of the bytes and turns round the bits inside each: {0x01, 0x02} gives {0x80,
// 0x40}.
Bytes ReversedAll(const Bytes& in)
{
    Bytes out;
    for (unsigned char b : in)
        out.push_back(Reversed(b));
    return out;
}

using Converter = int (*)(const char*, unsigned*, const char*);

// What one conversion left behind. start begins at 0xDEADBEEF so that a start address of 0 in a
// test proves the reader stored it.
struct Converted {
    int result = 0;
    unsigned start = 0xDEADBEEF;
    Bytes image;
    // Tells a refused conversion, which leaves no file, apart from one that wrote an image with
    // nothing in it.
    bool written = false;
};

// Runs a reader on the text in a temporary folder made for this call, so output of an earlier call
// cannot be mistaken for this one's. withStart also selects the form of the image: with a start
// pointer it begins at the 64 KiB boundary at or below the lowest data, with a null one at the
// lowest data byte itself.
Converted Convert(Converter convert, const std::string& text, bool withStart)
{
    jedtest::TempDir dir;
    jedtest::WriteFile(dir / "in.txt", text);
    Converted c;
    c.result = convert((dir / "in.txt").c_str(), withStart ? &c.start : nullptr, (dir / "out.bin").c_str());
    c.written = std::filesystem::exists(dir / "out.bin");
    c.image = xfptest::ReadBytes(dir / "out.bin");
    return c;
}

Bytes Ff(std::size_t n)
{
    return Bytes(n, 0xFF);
}

// Takes a by value, so it can append in place and leave the caller's vector unchanged.
Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A Tektronix record from its type and the text after its checksum, with
// its length and checksum filled in (digit values 0-15 suffice here).
std::string TekRecord(const std::string& body)
{
    // Room for two digits and the terminating zero: the length must stay at 0xFF or less, so a
    // body may have up to 251 characters. The 4 added to it are the two length digits and the two
    // checksum digits.
    char length[3];
    std::snprintf(length, sizeof length, "%02X", static_cast<unsigned>(body.size() + 4));
    const std::string counted = std::string(length) + body;
    // The checksum adds up digit values rather than bytes, over the length and the body but not
    // over itself. For the body 610AA the length is 09 and the sum 0+9+6+1+0+10+10 = 36, or 0x24,
    // so the record reads %0962410AA.
    unsigned sum = 0;
    for (char ch : counted)
        sum += ch >= 'A' ? static_cast<unsigned>(ch - 'A' + 10) : static_cast<unsigned>(ch - '0');
    char ck[3];
    std::snprintf(ck, sizeof ck, "%02X", sum & 0xFF);
    // The type digit stands before the checksum and the rest of the body after it, hence the split
    // at the first character.
    return "%" + std::string(length) + body.substr(0, 1) + ck + body.substr(1) + "\n";
}

TEST(HexReaders, IntelRecordWithAndWithoutStart)
{
    // Four bytes at address 0x0010. With a start the image begins at 0, so 16 fill bytes come
    // first; without one it begins at the data. The checksum is the two's complement of the byte
    // sum: 04+10+01+02+03+04 = 0x1E gives E2.
    const std::string rec = ":0400100001020304E2\n:00000001FF\n";
    const Converted with = Convert(HEX2BIN, rec, true);
    EXPECT_EQ(with.result, 0);
    EXPECT_EQ(with.start, 0u);
    EXPECT_EQ(with.image, Concat(Ff(16), {0x80, 0x40, 0xC0, 0x20}));
    const Converted without = Convert(HEX2BIN, rec, false);
    EXPECT_EQ(without.result, 0);
    EXPECT_EQ(without.image, (Bytes{0x80, 0x40, 0xC0, 0x20}));
}

TEST(HexReaders, StartIsRoundedDownToSixtyFourKilobytes)
{
    // Upper address 0x0001, offset 0x2345.
    const Converted c = Convert(HEX2BIN, ":020000040001F9\n:012345001186\n:00000001FF\n", true);
    // The data byte lies at 0x12345. Clearing the low 16 bits gives the start 0x10000, and the
    // remaining 0x2345 is the number of fill bytes before it.
    EXPECT_EQ(c.result, 0);
    EXPECT_EQ(c.start, 0x10000u);
    EXPECT_EQ(c.image, Concat(Ff(0x2345), {Reversed(0x11)}));
}

TEST(HexReaders, EachAddressRecordSetsTheBaseOfTheRecordsAfterIt)
{
    // objcopy's order past 1 MiB: segment F000, then segment 0 and upper
    // address 0x0010; each record governs the data that follows it.
    const std::string text = ":02000002F0000C\n"
                             ":01FFF000AA66\n"
                             ":020000020000FC\n"
                             ":020000040010EA\n"
                             ":01000000BB44\n"
                             ":00000001FF\n";
    // Segment F000 times 16 plus offset FFF0 puts AA at 0xFFFF0, and upper address 0x0010 puts BB
    // at 0x100000. Counted from the start 0xF0000 these are offsets 0xFFF0 and 0x10000, so the
    // image is 0x10001 bytes long. A reader that used one base for the whole file would misplace
    // one of the two.
    const Converted c = Convert(HEX2BIN, text, true);
    EXPECT_EQ(c.result, 0);
    EXPECT_EQ(c.start, 0xF0000u);
    ASSERT_EQ(c.image.size(), 0x10001u);
    EXPECT_EQ(c.image[0xFFF0], Reversed(0xAA));
    EXPECT_EQ(c.image[0x10000], Reversed(0xBB));
}

TEST(HexReaders, HighAddressesNeedNoBufferOfTheirSize)
{
    // A record at 0xFFFFFFF0: sixteen bytes of image, or the 64 KiB page with a start.
    const std::string text = ":02000004FFFFFC\n:10FFF000000102030405060708090A0B0C0D0E0F89\n:00000001FF\n";
    const Converted bare = Convert(HEX2BIN, text, false);
    EXPECT_EQ(bare.result, 0);
    EXPECT_EQ(bare.image.size(), 16u);
    // The last data byte sits at 0xFFFFFFFF, so the address just past the image is 0x100000000 and
    // no longer fits in 32 bits. The page holds 0xFFF0 fill bytes and the 16 data bytes, 0x10000
    // together.
    const Converted page = Convert(HEX2BIN, text, true);
    EXPECT_EQ(page.result, 0);
    EXPECT_EQ(page.start, 0xFFFF0000u);
    EXPECT_EQ(page.image.size(), 0x10000u);
}

TEST(HexReaders, ASpanAboveOneGigabyteIsRefused)
{
    const Converted c = Convert(HEX2BIN, ":0100000011EE\n:020000048000FA\n:0100000022DD\n", false);
    EXPECT_EQ(c.result, -1);
    EXPECT_FALSE(c.written);
}

// One byte in every 64 KiB of the 4 GiB a linear address reaches: refused
// once the span passes 1 GiB, before a page is made for each record.
TEST(HexReaders, RecordsScatteredOverTheAddressSpaceAreRefusedEarly)
{
    std::string text;
    for (unsigned page = 0; page < 0x10000; ++page) {
        // The two records take 30 characters and a terminating zero, which fits in the 40.
        char line[40];
        // Byte sum of the address record: count 2, type 4 and the two bytes of the page. Page
        // 0x0123 gives 2+4+0x01+0x23 = 0x2A and the checksum D6. The outer mask below turns the
        // 0x100 that comes out when the low byte of the sum is zero, as for page 0x00FA, into 00.
        const unsigned sum = 2 + 4 + (page >> 8) + (page & 0xFF);
        std::snprintf(line, sizeof line, ":02000004%04X%02X\n:0100000055AA\n", page, (0x100 - (sum & 0xFF)) & 0xFF);
        text += line;
    }
    // ru_maxrss is the highest resident size the process has reached, counted in kilobytes on
    // Linux. The difference across the call is what the conversion added to that peak. The text is
    // complete before the first reading, so its memory is not charged to the reader.
    rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    const Converted c = Convert(HEX2BIN, text, false);
    rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(c.result, -1);
    EXPECT_FALSE(c.written);
    // A 64 KiB page for each of the 65536 data records would need 4 GiB; the bound here is 512
    // MiB.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 512L * 1024) << "peak kilobytes grew by that much";
}

// An image read into memory for a reader that needs only its first bytes:
// two records 768 MiB apart make no buffer of that size.
TEST(HexReaders, AnImageInMemoryStopsAtItsReadersLimit)
{
    jedtest::TempDir dir;
    jedtest::WriteFile(dir / "far.hex", ":0100000011EE\n:020000043000CA\n:0100000022DD\n:00000001FF\n");
    rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    std::vector<std::uint8_t> image;
    // Starts at 1 so that the 0 expected below must come from the reader.
    std::uint64_t lowest = 1;
    // The limit of 4 ends the image after four bytes: the byte at address 0, then fill for
    // addresses 1 to 3. The record at 0x30000000 adds nothing to it, yet the file still counts as
    // read.
    ASSERT_EQ(HexFileImage((dir / "far.hex").c_str(), image, &lowest, 4), kHexOk);
    rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(lowest, 0u);
    EXPECT_EQ(image, (std::vector<std::uint8_t>{Reversed(0x11), 0xFF, 0xFF, 0xFF}));
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64L * 1024) << "peak kilobytes grew by that much";
    // Without a limit the image reaches the last record.
    jedtest::WriteFile(dir / "near.hex", ":0100000011EE\n:0100100022CD\n:00000001FF\n");
    // The same vector goes in again, still holding four bytes. A size of 0x11, for addresses 0 to
    // 0x10, shows that the old content is replaced and not extended.
    ASSERT_EQ(HexFileImage((dir / "near.hex").c_str(), image, &lowest), kHexOk);
    ASSERT_EQ(image.size(), 0x11u);
    EXPECT_EQ(image.back(), Reversed(0x22));
}

TEST(HexReaders, ABadChecksumStillWritesTheWholeImage)
{
    // The byte 0x22 at address 1 needs the checksum DC and its record says DD; the third record
    // needs CA and says CC. Both bytes still reach the image, so a caller must go by the result
    // and not by the presence of the output file.
    const Converted c = Convert(HEX2BIN, ":0100000011EE\n:0100010022DD\n:0100020033CC\n", false);
    EXPECT_EQ(c.result, -1);
    EXPECT_EQ(c.image, (Bytes{Reversed(0x11), Reversed(0x22), Reversed(0x33)}));
}

TEST(HexReaders, MalformedFilesAreRefusedWithoutOutput)
{
    struct Case {
        const char* what;
        Converter convert;
        std::string text;
    };
    // The Intel count 04 wants four data bytes and a checksum, but the line stops after the data.
    // The S1 count 07 wants seven bytes and finds five. The Tektronix length 1A claims 26
    // characters where nine follow the percent sign. Unlike a wrong checksum, such faults of form
    // leave no output file.
    const Case cases[] = {
        {"a line that is no record", HEX2BIN, ":0100000011EE\nhello\n"},
        {"a record shorter than its count", HEX2BIN, ":0400100001020304\n"},
        {"a non-hex digit", HEX2BIN, ":04001000010G0304E2\n"},
        {"no data record", HEX2BIN, ":00000001FF\n"},
        {"an empty file", HEX2BIN, ""},
        {"an S-record shorter than its count", MOT2BIN, "S1070000AABBCC\n"},
        {"an S-record of unknown kind", MOT2BIN, "SX070000AABBCCDDEA\n"},
        {"a Tektronix record length beyond the line", TEKHEX2BIN, "%1A61C10AB\n"},
    };
    for (const Case& c : cases) {
        const Converted r = Convert(c.convert, c.text, false);
        EXPECT_EQ(r.result, -1) << c.what;
        EXPECT_FALSE(r.written) << c.what;
    }
}

// A file cut short has lost its end: Intel's end-of-file record, Motorola's
// termination record or its record count. It is refused with the line where
// it ends, as is a record cut in the middle; what follows the end is no data.
TEST(HexReaders, AFileWithoutItsEndIsRefusedWithItsLine)
{
    struct Case {
        const char* what;
        Converter convert;
        std::string text;
        int result;
        const char* failure; // HexReadFailure() after it; empty: none
    };
    // The complete records carry right checksums, so the way the file ends decides each case. A
    // record count of 1 closes a file with one S1 record; a count of 2 does not match it, and the
    // file is treated as having no end.
    const Case cases[] = {
        {"Intel without its end record", HEX2BIN, ":0100000011EE\n:0100010022DC\n", -1,
         "line 2: the file ends without its end-of-file record (:00000001FF)"},
        {"Intel cut in a record", HEX2BIN, ":0100000011EE\n:01000100\n", -1, "line 2: the record is malformed or cut short"},
        {"Intel end record with data", HEX2BIN, ":0100000011EE\n:01000001AA54\n", -1,
         "line 2: the record is malformed or cut short"},
        {"Intel stops at its end", HEX2BIN, ":0100000011EE\n:00000001FF\ngarbage\n", 0, ""},
        {"Motorola without an end", MOT2BIN, "S1070000AABBCCDDEA\n", -1,
         "line 1: the file ends without its termination record (S7, S8 or S9) or record count (S5 or S6)"},
        {"Motorola ended by S9", MOT2BIN, "S1070000AABBCCDDEA\nS9030000FC\n", 0, ""},
        {"Motorola ended by its record count", MOT2BIN, "S1070000AABBCCDDEA\nS5030001FB\n", 0, ""},
        {"Motorola with a count of other records", MOT2BIN, "S1070000AABBCCDDEA\nS5030002FA\n", -1,
         "line 2: the file ends without its termination record (S7, S8 or S9) or record count (S5 or S6)"},
    };
    for (const Case& c : cases) {
        const Converted r = Convert(c.convert, c.text, false);
        EXPECT_EQ(r.result, c.result) << c.what;
        EXPECT_EQ(r.written, c.result == 0) << c.what;
        // HexReadFailure() takes no argument: its text belongs to the latest conversion, so it has
        // to be read before the next one runs.
        if (*c.failure)
            EXPECT_EQ(HexReadFailure(), c.failure) << c.what;
    }
}

TEST(HexReaders, BlankLinesAreSkipped)
{
    // An empty line, a lone carriage return and a line of spaces count as blank, whether they
    // stand before, between or after the records.
    const Converted c = Convert(HEX2BIN, "\n:0100000011EE\n\r\n   \n:00000001FF\n\n", false);
    EXPECT_EQ(c.result, 0);
    EXPECT_EQ(c.image, (Bytes{Reversed(0x11)}));
}

TEST(HexReaders, MotorolaRecords)
{
    // The S0 record holds the text HDR at address 0, the same address as the data. It must not
    // enter the image, which has just the four bytes of the S1 record.
    const Converted c = Convert(MOT2BIN, "S00600004844521B\nS1070000AABBCCDDEA\nS9030000FC\n", false);
    EXPECT_EQ(c.result, 0);
    EXPECT_EQ(c.image, ReversedAll({0xAA, 0xBB, 0xCC, 0xDD}));
}

TEST(HexReaders, TektronixAddressesOfAnyLength)
{
    // Address length 6 (0x123456) and 1 (0x7), then a termination record.
    const std::string text = TekRecord("661234561122") + TekRecord("6177788") + TekRecord("810");
    // The higher address comes first in the text, so the reader has to place data by address and
    // not by order of arrival. 0x123456 plus two bytes gives the size 0x123458, and the start 0 is
    // address 7 rounded down.
    const Converted r = Convert(TEKHEX2BIN, text, true);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.start, 0u);
    ASSERT_EQ(r.image.size(), 0x123458u);
    EXPECT_EQ(r.image[7], Reversed(0x77));
    EXPECT_EQ(r.image[8], Reversed(0x88));
    EXPECT_EQ(r.image[9], 0xFF);
    EXPECT_EQ(r.image[0x123456], Reversed(0x11));
    EXPECT_EQ(r.image[0x123457], Reversed(0x22));
}

TEST(HexReaders, TektronixRecordsOutsideTheFormAreRefused)
{
    std::string badSum = TekRecord("610AA");
    // Index 4 is the first checksum digit, after the percent sign, two length digits and the type.
    // It is 2 here and becomes 0; choosing between 0 and 1 makes sure the digit changes whatever
    // the record holds.
    badSum[4] = badSum[4] == '0' ? '1' : '0';
    struct Case {
        const char* what;
        std::string text;
        int result;
        bool written;
    };
    // A wrong checksum keeps the image that was read, even when it belongs to a symbol record; a
    // record of the wrong form leaves none. The digits of the symbol record add up to 0x7E while
    // it states 00.
    const Case cases[] = {
        {"address length 9", TekRecord("69123456789AB"), -1, false},
        {"address length 0", TekRecord("60AB"), -1, false},
        {"an odd number of data digits", TekRecord("610ABC"), -1, false},
        {"an unknown record type", TekRecord("710AB"), -1, false},
        {"a symbol record with a wrong checksum", TekRecord("610AB") + "%0E3001ABCDEFGH\n", -1, true},
        {"a data record with a wrong checksum", badSum, -1, true},
    };
    for (const Case& c : cases) {
        const Converted r = Convert(TEKHEX2BIN, c.text, false);
        EXPECT_EQ(r.result, c.result) << c.what;
        EXPECT_EQ(r.written, c.written) << c.what;
    }
}

TEST(HexReaders, FileKindsByName)
{
    struct Case {
        const char* name;
        int kind;
    };
    // The kind follows from the extension without regard to case: 0 for Intel, 1 for Motorola, 2
    // for Tektronix, -1 for the rest. The word hex without a dot is no extension. The test creates
    // none of these files, so the name alone decides.
    const Case cases[] = {{"prom.MCS", 0},  {"prom.hex", 0},  {"prom.Exo", 1}, {"prom.xtek", 2},
                          {"prom.bit", -1}, {"prom.txt", -1}, {"hex", -1},     {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(IsITELAndMOTFile(c.name), c.kind) << c.name;
    EXPECT_EQ(IsITELAndMOTFile(nullptr), -1);
}

TEST(HexReaders, BinaryFileSum)
{
    jedtest::TempDir dir;
    jedtest::WriteFile(dir / "b.bin", std::string("\x01\x80\xFF", 3));
    EXPECT_EQ(GetBinaryFileChecksum16((dir / "b.bin").c_str(), false), 0x01u + 0x80u + 0xFFu);
    EXPECT_EQ(GetBinaryFileChecksum16((dir / "b.bin").c_str(), true), 0x80u + 0x01u + 0xFFu);
    // A file that does not exist gives 0xFFFFFFFF in place of a sum.
    EXPECT_EQ(GetBinaryFileChecksum16((dir / "none.bin").c_str(), false), 0xFFFFFFFFu);
}

// Random binaries written by srec_cat and objcopy in every form they offer,
// read back into the bit-reversed bytes at the right start.
struct PeerCase {
    const char* what;
    std::uint64_t address;
    std::size_t size;
    Converter convert;
    std::vector<std::string> tool; // "IN", "OUT" and "ADDR" are replaced
};

// Replaces whole arguments and not parts of them, so a placeholder must stand alone in the list.
// The address goes in as hexadecimal with its prefix, 61440 as 0xF000.
std::vector<std::string> Expand(const std::vector<std::string>& args, const std::string& in, const std::string& out,
                                std::uint64_t address)
{
    char addr[24];
    std::snprintf(addr, sizeof addr, "0x%llX", static_cast<unsigned long long>(address));
    std::vector<std::string> r;
    for (const std::string& a : args)
        r.push_back(a == "IN" ? in : a == "OUT" ? out : a == "ADDR" ? std::string(addr) : a);
    return r;
}

TEST(HexReaders, FilesOfSrecCatAndObjcopy)
{
    if (!xfptest::HaveTool("srec_cat") || !xfptest::HaveTool("objcopy"))
        GTEST_SKIP() << "srec_cat or objcopy is not installed (scripts/install-deps installs them)";
    const std::vector<std::string> intel32 = {"srec_cat", "IN",  "-binary", "-offset",          "ADDR",
                                              "-o",       "OUT", "-Intel",  "-address-length=4"};
    const std::vector<std::string> intel20 = {"srec_cat", "IN",  "-binary", "-offset",          "ADDR",
                                              "-o",       "OUT", "-Intel",  "-address-length=3"};
    // The address length in bytes picks the kind of data record: 2 gives S1, 3 gives S2 and 4
    // gives S3.
    auto srec = [](const char* len) {
        return std::vector<std::string>{"srec_cat", "IN",        "-binary",
                                        "-offset",  "ADDR",      "-o",
                                        "OUT",      "-Motorola", std::string("-address-length=") + len};
    };
    const std::vector<std::string> tek = {"srec_cat", "IN", "-binary", "-offset",
                                          "ADDR",     "-o", "OUT",     "-Tektronix_Extended"};
    // The tekhex rows below use sizes 3200 and 6400 at addresses 0x200 and 0xFFF00, multiples of
    // 32 throughout, so no padding enters the expected bytes.
    auto objcopy = [](const char* format) {
        return std::vector<std::string>{"objcopy", "-I", "binary", "-O", format, "--change-addresses",
                                        "ADDR",    "IN", "OUT"};
    };
    // objcopy pads tekhex records to 32-byte boundaries: those cases stay aligned.
    const PeerCase cases[] = {
        {"Intel 32 below 64 KiB", 0x0100, 3000, HEX2BIN, intel32},
        {"Intel 32 across 64 KiB", 0xF000, 9000, HEX2BIN, intel32},
        {"Intel 32 at 0x80000000", 0x80000000, 5000, HEX2BIN, intel32},
        {"Intel 20 across 64 KiB", 0xF800, 4000, HEX2BIN, intel20},
        {"Intel 20 across 1 MiB", 0xFF800, 1000, HEX2BIN, intel20},
        {"S19 below 64 KiB", 0x1230, 2000, MOT2BIN, srec("2")},
        {"S28 across 64 KiB", 0xFFF0, 3000, MOT2BIN, srec("3")},
        {"S37 at 0x80000000", 0x80000000, 3000, MOT2BIN, srec("4")},
        {"Tektronix across 1 MiB", 0xFFF00, 6000, TEKHEX2BIN, tek},
        {"Tektronix at 0x80000000", 0x80000000, 700, TEKHEX2BIN, tek},
        {"objcopy ihex across 1 MiB", 0xFF000, 9000, HEX2BIN, objcopy("ihex")},
        {"objcopy ihex at 0x80000000", 0x80000000, 3000, HEX2BIN, objcopy("ihex")},
        {"objcopy srec across 64 KiB", 0xFF00, 3000, MOT2BIN, objcopy("srec")},
        {"objcopy srec at 0x80000000", 0x80000000, 3000, MOT2BIN, objcopy("srec")},
        {"objcopy tekhex below 64 KiB", 0x0200, 3200, TEKHEX2BIN, objcopy("tekhex")},
        {"objcopy tekhex across 1 MiB", 0xFFF00, 6400, TEKHEX2BIN, objcopy("tekhex")},
    };
    // The fixed seed gives the same bytes on each run, so a failure can be repeated. The generator
    // lives outside the loop and each case continues its sequence; a row inserted in the middle
    // changes the data of the rows after it.
    std::mt19937 rng(27);
    for (const PeerCase& c : cases) {
        xfptest::TempDir dir;
        Bytes data(c.size);
        for (auto& b : data)
            b = static_cast<unsigned char>(rng());
        jedtest::WriteFile(dir.File("in.bin"), std::string(data.begin(), data.end()));
        // When the tool fails there is nothing to compare, so the test stops here instead of
        // blaming the reader.
        ASSERT_EQ(xfptest::RunTool(Expand(c.tool, dir.File("in.bin"), dir.File("peer.hex"), c.address)), 0) << c.what;
        unsigned start = 0;
        ASSERT_EQ(c.convert(dir.File("peer.hex").c_str(), &start, dir.File("out.bin").c_str()), 0) << c.what;
        // For address 0xF800 the start is 0 and 0xF800 fill bytes come before the data; for
        // 0x80000000 the address is already on a boundary and there are none.
        const std::uint64_t rounded = c.address & ~0xFFFFull;
        EXPECT_EQ(start, rounded) << c.what;
        const Bytes expected = Concat(Ff(static_cast<std::size_t>(c.address - rounded)), ReversedAll(data));
        EXPECT_EQ(xfptest::ReadBytes(dir.File("out.bin")), expected) << c.what;
    }
}

// The shared files, each against srec_cat's own reading of it, bit-reversed
// by srec_cat, from the file's lowest address. Where records overlap, the
// later one wins in both readers.
TEST(HexReaders, SharedFilesAsSrecCatReadsThem)
{
    const std::string dir = std::string(TARKON_TESTDATA_DIR) + "/hex/";
    if (!std::filesystem::exists(dir))
        GTEST_SKIP() << "shared test data not found at " << dir;
    if (!xfptest::HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat is not installed (scripts/install-deps installs it)";
    struct Case {
        const char* file;
        std::uint64_t lowest; // as srec_info reports it
        int result;
    };
    // bad_crc.s19 has to return -1 and still give the whole image. The lowest address decides
    // start and fill: 0x400238 gives the start 0x400000 and 0x238 fill bytes.
    const Case cases[] = {
        {"in.hex", 0x100, 0},
        {"in_blank_lines.hex", 0x100, 0},
        {"in_16bits_word_padding.hex", 0x3DC000, 0},
        {"empty_main.hex", 0x400238, 0},
        {"in.s19", 0, 0},
        {"empty_main.s19", 0x400238, 0},
        {"evkbimxrt1050_iled_blinky_sdram.s19", 0x80002000, 0},
        {"bad_crc.s19", 0x400264, -1},
    };
    for (const Case& c : cases) {
        const std::string path = dir + c.file;
        // An absent folder skips the test, but a single absent file is a failure, and the loop
        // goes on with the others.
        if (!std::filesystem::exists(path)) {
            ADD_FAILURE() << "missing shared file " << path;
            continue;
        }
        const bool intel = std::string(c.file).find(".hex") != std::string::npos;
        const std::string format = intel ? "-Intel" : "-Motorola";
        xfptest::TempDir tmp;
        const std::string expected = tmp.File("expected.bin");
        // srec_cat has to be told to accept wrong checksums and contradicting records, which it
        // otherwise rejects. The inner mention of the path gives the range for the fill, so holes
        // become 0xFF as in the readers, and subtracting the minimum address moves the first byte
        // to offset 0.
        ASSERT_EQ(xfptest::RunTool({"srec_cat",
                                    "-IGnore_Checksums",
                                    "-multiple",
                                    "(",
                                    path,
                                    format,
                                    "-fill",
                                    "0xFF",
                                    "-over",
                                    "(",
                                    path,
                                    format,
                                    ")",
                                    ")",
                                    "-Bit_Reverse",
                                    "-offset",
                                    "-",
                                    "-minimum-addr",
                                    path,
                                    format,
                                    "-o",
                                    expected,
                                    "-Binary"}),
                  0)
            << c.file;
        const Converter convert = intel ? HEX2BIN : MOT2BIN;
        unsigned start = 0;
        // With a null start the image must equal srec_cat's output as it stands; the second call
        // has to give the same bytes behind the fill that leads up from the 64 KiB boundary.
        EXPECT_EQ(convert(path.c_str(), nullptr, tmp.File("bare.bin").c_str()), c.result) << c.file;
        EXPECT_EQ(xfptest::ReadBytes(tmp.File("bare.bin")), xfptest::ReadBytes(expected)) << c.file;
        EXPECT_EQ(convert(path.c_str(), &start, tmp.File("aligned.bin").c_str()), c.result) << c.file;
        EXPECT_EQ(start, c.lowest & ~0xFFFFull) << c.file;
        EXPECT_EQ(xfptest::ReadBytes(tmp.File("aligned.bin")),
                  Concat(Ff(static_cast<std::size_t>(c.lowest - start)), xfptest::ReadBytes(expected)))
            << c.file;
    }
}

// A PROM laid out by sector commands with a JUMP block first: the header
// text stands on the bitstream behind it, in every record format, as the
// project's own readers see the files.
TEST(HexReaders, ASectorImageHeaderFollowsALeadingJump)
{
    bittest::Bench bench;
    auto device = bench.db.Get("RV-T8");
    auto design = bittest::Design(*device, 3);
    const std::string bit = bittest::Write(*device, *design, bench.dir.Path(), "Bitstream Binary", "Program");
    ASSERT_FALSE(bit.empty());
    // The first command puts a jump to 0x10000 at address 0, the second the bitstream at 0x10000.
    // The header text must therefore appear at 0x10000 and not at the front of the image.
    const std::vector<CSectorCommand> commands = {CSectorCommand(0x0, 0x10000u), CSectorCommand(0x10000, bit.c_str())};
    const std::string header = "PROM behind a jump";
    // The image is compared with these bytes directly, without Reversed: reading has already
    // undone the bit order of the record text.
    Bytes jump;
    WriteJUMPCommand(jump, 0x10000);
    struct Format {
        const char* type;
        Converter read;
    };
    for (const Format& f : {Format{"Intel Hex", HEX2BIN}, Format{"Motorola Hex", MOT2BIN},
                            Format{"Extended Tektronix Hex", TEKHEX2BIN}}) {
        SCOPED_TRACE(f.type);
        BLog log((bench.dir / "prom.log").c_str(), "a");
        std::unique_ptr<XFPGenerateFile> writer(XFPObjectFactory::CreateGenerateFileObject(f.type));
        const std::string hex = bench.dir / "prom.hex", bin = bench.dir / "prom.bin";
        ASSERT_EQ(writer->Generate(hex.c_str(), commands, false, log, header.c_str()), 0);
        // Starts at 1, which is no multiple of 64 KiB, so the 0 expected below must come from the
        // reader.
        unsigned start = 1;
        ASSERT_EQ(f.read(hex.c_str(), &start, bin.c_str()), kHexOk);
        EXPECT_EQ(start, 0u);
        const Bytes image = xfptest::ReadBytes(bin);
        // This has to stop the test when it fails: the iterators below reach to 0x10000 plus the
        // header length and would run past the end of a shorter image.
        ASSERT_GT(image.size(), 0x10000 + header.size());
        EXPECT_EQ(Bytes(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(jump.size())), jump);
        EXPECT_EQ(std::string(image.begin() + 0x10000, image.begin() + 0x10000 + static_cast<std::ptrdiff_t>(header.size())),
                  header);
    }
}

} // namespace

namespace {

TEST(HexText, PairsOfDigitsBecomeBytesAsTheyStand)
{
    struct Case {
        const char* what;
        std::string text;
        Bytes image;
    };
    // The digits keep their bit order, unlike those of the record readers: 12 34 stays 0x12 0x34,
    // where reversal would give 0x48 0x2C. The bytes in the other rows read the same both ways.
    const Case cases[] = {
        {"two bytes", "A5 5A", {0xA5, 0x5A}},
        {"white space inside a pair", "A\n5 5\tA\r\n", {0xA5, 0x5A}},
        {"lower case", "ff00c3", {0xFF, 0x00, 0xC3}},
        {"an odd digit at the end is dropped", "12 34 5", {0x12, 0x34}},
        {"only white space", " \r\n\t", {}},
    };
    for (const Case& c : cases) {
        xfptest::TempDir dir;
        const std::string in = dir.File("image.mem");
        // Binary mode keeps the line ends of the table as they stand. The file is closed before
        // the conversion so that the buffered text has reached it.
        std::FILE* f = std::fopen(in.c_str(), "wb");
        std::fwrite(c.text.data(), 1, c.text.size(), f);
        std::fclose(f);
        EXPECT_EQ(HexText2BIN(in.c_str(), dir.File("out.bin").c_str()), kHexOk) << c.what;
        EXPECT_EQ(xfptest::ReadBytes(dir.File("out.bin")), c.image) << c.what;
    }
}

TEST(HexText, RefusalsLeaveNoImage)
{
    xfptest::TempDir dir;
    const std::string bad = dir.File("bad.mem");
    std::FILE* f = std::fopen(bad.c_str(), "wb");
    // Two good bytes come before the G, so the refusal has to leave no output even though the text
    // begins well.
    std::fputs("A5 5A\nG0\n", f);
    std::fclose(f);
    const std::string out = dir.File("out.bin");
    EXPECT_EQ(HexText2BIN(bad.c_str(), out.c_str()), kHexNotText);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(HexText2BIN(dir.File("missing.mem").c_str(), out.c_str()), kHexFailed);
    EXPECT_FALSE(std::filesystem::exists(out));
    // The input is the bad text again, but the output path that cannot be written is what gets
    // reported, ahead of the bad digit.
    EXPECT_EQ(HexText2BIN(bad.c_str(), dir.File("no/such/folder/out.bin").c_str()), kHexCannotWrite);
}

} // namespace
