/*
 * Checks the conversion of SVF text into TKE bytes at three depths: the number, block and CRC
 * writers alone, whole conversions in memory, and the converters run as programs. The in-memory
 * tests go through Convert, which runs the pre-scan, hands its result to the conversion and
 * collects code, bytes and messages; Hex turns the bytes into text to compare, and Body12 first
 * strips the frame of an svf2tke12 file. The program tests share a fixture that gives a test its
 * own folder and keeps what the last Exec printed. Some of them start the built binaries instead,
 * and then read the output from the run they get back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "base/tests/BrokenSvf.h"
#include "base/tests/MemoryLimit.h"
#include "base/tests/ToolRun.h"
#include "tools/tke/SvfToTke.h"

namespace {

using tke::Bytes;
using tke::Program;

// Gives bytes as upper-case pairs with one space between them, the form the expected strings use:
// {0x0A, 0xFF} becomes "0A FF". Empty input gives an empty string.
std::string Hex(const Bytes& b)
{
    std::string out;
    // Two digits, the space and the terminating zero fill the four characters exactly, so a longer
    // format needs a larger buffer.
    char text[4];
    for (unsigned char c : b) {
        std::snprintf(text, sizeof text, "%02X ", c);
        out += text;
    }
    // Drops the space after the last pair. The check matters because pop_back on an empty string
    // is undefined.
    if (!out.empty())
        out.pop_back();
    return out;
}

// What one in-memory conversion leaves behind: its return code, the bytes produced and the text it
// passed to the print callback, joined in order.
struct Result {
    int code;
    Bytes file;
    std::string printed;
};

// Converts svf in memory as one entry of a chain. The text goes into a copy of proto, which
// carries the vendor or clock a test needs, and that entry is placed at position at among the
// entries in around.
Result Convert(Program p, const std::string& svf, tke::Settings s = {}, std::vector<tke::Entry> around = {},
            size_t at = 0, tke::Entry proto = {})
{
    proto.fromText = true;
    proto.text = svf;
    std::vector<tke::Entry> entries = around;
    // A position past the end is clamped to the end, so the insert stays within the vector. With
    // two entries around and at = 1 the order is first device, file, second device.
    entries.insert(entries.begin() + static_cast<long>(std::min(at, entries.size())), proto);
    long mem = 0;
    std::string failed;
    // The pre-scan is expected to succeed even for text the tests call bad, so the codes they
    // compare come from the conversion itself. It is an EXPECT because gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    EXPECT_EQ(tke::PreScan(p, entries, s, mem, failed), 0);
    Result r;
    // Takes the mem value the pre-scan filled in, so the two calls cannot change places.
    tke::Outcome out = tke::Convert(p, entries, s, mem, [&](const std::string& t) { r.printed += t; });
    r.code = out.code;
    r.file = out.file;
    return r;
}

// The records after the header of a full svf2tke12 file: past the CRC, the
// signature, F2, MEM and its number, and VENDOR 1; ENDFILE dropped.
std::string Body12(const Bytes& file)
{
    // Three bytes of CRC, eight of signature and one for F1 or F2 put the next record at offset
    // 12. This holds only without a header text, whose record would stand in between.
    size_t at = 3 + 8 + 1;
    EXPECT_EQ(file.at(at), 0x19);
    ++at;
    // Steps over a number of unknown length: bytes with the high bit set are followed by another.
    // For F4 03 the loop passes F4 and stops on 03, and the increment after it moves past that
    // last byte. The at() call throws if a broken file ends here.
    while (file.at(at) & 0x80)
        ++at;
    ++at;
    EXPECT_EQ(file.at(at), 0x56);
    at += 2;
    // The closing 7F is checked here and then left out of the returned text, so the expected
    // strings hold the records alone.
    EXPECT_EQ(file.back(), 0x7F);
    return Hex(Bytes(file.begin() + static_cast<long>(at), file.end() - 1));
}

// Settings without compression, so that scan data appears in the file byte for byte and can be
// worked out by hand from the SVF value.
tke::Settings Full()
{
    tke::Settings s;
    s.compress = false;
    return s;
}

TEST(TkeBlock, NumbersAndBlocksAsTheFormatGivesThem)
{
    // Numbers go out seven bits at a time, lowest group first, with the high bit set on all but
    // the last byte. 128 leaves 0 in the low group and 1 in the next, hence 80 01; 65535 is 127 +
    // 127 * 128 + 3 * 16384, hence FF FF 03.
    const std::pair<unsigned long long, const char*> numbers[] = {
        {0, "00"}, {127, "7F"}, {128, "80 01"}, {65535, "FF FF 03"}, {1000000, "C0 84 3D"}};
    for (const auto& [value, bytes] : numbers) {
        Bytes out;
        tke::PutNumber(out, value);
        EXPECT_EQ(Hex(out), bytes) << value;
    }
    // Pairs a row with its compressed form. A row that gains nothing is kept whole behind a 00, so
    // {01, 02} grows to three bytes, while three repeats of 12 34 shrink to 04 and one copy of the
    // pair.
    const std::pair<Bytes, const char*> blocks[] = {
        {{0x01, 0x02}, "00 01 02"},
        {Bytes(8, 0x00), "01 00 08"},
        {{0x00, 0x00, 0x00, 0x05, 0x00}, "FF 00 10 50"},
        {{0xFF, 0xFF, 0x12, 0xFF}, "FF FF 22 40"},
        {Bytes(16, 0xA5), "FF A5 00 00"},
        {{0x12, 0x34, 0x12, 0x34, 0x12, 0x34}, "04 12 34"},
        {{0x12, 0x31, 0x23, 0x12, 0x32}, "00 12 31 23 12 32"},
    };
    for (const auto& [row, bytes] : blocks) {
        Bytes out;
        // The length is given in bits, therefore the size times eight. The last argument turns
        // compression on.
        tke::PutBlock(out, row.data(), static_cast<long>(row.size() * 8), true);
        EXPECT_EQ(Hex(out), bytes) << Hex(row);
        // Without emptying the buffer the second comparison could see the compressed bytes of the
        // first call as well.
        out.clear();
        tke::PutBlock(out, row.data(), static_cast<long>(row.size() * 8), false);
        // With compression off the row goes out bare, without even the leading 00 that marks a
        // plain block.
        EXPECT_EQ(out, row);
    }
}

TEST(TkeBlock, FirstVersionCountsRunsInOneByteAndTakesWholePeriods)
{
    // The first version has one byte for a run's count, so 300 zeros do not fit in one count and
    // the expected bytes carry a second 00 with its own. Two repeats of 12 34 already shrink here,
    // which the later writer does only from a longer row.
    const std::pair<Bytes, const char*> blocks[] = {
        {Bytes(300, 0x00), "01 00 FF 00 2C"},
        {Bytes(256, 0xFF), "02 FF FF"}, // open at the end: at most 255
        {{0x12, 0x34, 0x12, 0x34}, "04 12 34"},
        {{0x12, 0x34, 0x12, 0x34, 0x12, 0x34}, "04 12 34"},
        {{0x00, 0x00, 0x00, 0x05, 0x00}, "FF 00 10 50"},
        {{0x01, 0x02}, "00 01 02"},
    };
    for (const auto& [row, bytes] : blocks) {
        Bytes out;
        tke::PutBlockV1(out, row.data(), static_cast<long>(row.size() * 8), true);
        // Only the first 40 characters of the row are shown on failure, since the longest row
        // would print 300 byte pairs.
        EXPECT_EQ(Hex(out), bytes) << Hex(row).substr(0, 40);
    }
    // The later versions keep a whole-block period plain.
    const Bytes whole = {0x12, 0x34, 0x12, 0x34};
    Bytes out;
    // The same four bytes that gave 04 12 34 above must come out plain from the later writer. The
    // two writers are not interchangeable, although they agree on many rows.
    tke::PutBlock(out, whole.data(), 32, true);
    EXPECT_EQ(Hex(out), "00 12 34 12 34");
}

// The prefix is 65 followed by the CRC, high byte first. The CRC covers the bytes after the prefix
// and not the prefix itself: DB53 is the value for "abc" alone, and it stands unchanged in front
// of those letters.
TEST(TkeBlock, FileCrc)
{
    const unsigned char abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(tke::FileCrc(abc, 3), 0xDB53);
    const Bytes with = tke::WithCrcPrefix(Bytes(abc, abc + 3));
    EXPECT_EQ(Hex(with), "65 DB 53 61 62 63");
}

TEST(Svf2Tke12, PacksHexDigitsInShiftOrder)
{
    // The lowest bit of a value is shifted first and lands in the top bit of the first byte. ABC
    // is 1010 1011 1100; read from its low end that is 0011 1101 0101, stored as 3D 50 with the
    // last four bits filled with zeros. SMASK is accepted but leaves no bytes in the record.
    const std::pair<const char*, const char*> cases[] = {
        {"SDR 8 TDI (5);", "12 08 13 A0 70"},
        {"SDR 12 TDI (ABC);", "12 0C 13 3D 50 70"},
        // Zeros beyond the length are passed over; a value may span lines.
        {"SDR 8 TDI (00F\n5);", "12 08 13 AF 70"},
        {"SIR 4 TDI (1) TDO (F) MASK (3) SMASK (F);", "11 04 13 80 14 F0 15 C0 70"},
    };
    for (const auto& [svf, body] : cases) {
        const Result r = Convert(Program::Svf2Tke12, svf, Full());
        ASSERT_EQ(r.code, 0) << svf;
        EXPECT_EQ(Body12(r.file), body) << svf;
    }
}

// A value holds a digit at least and no bit beyond its length, whether it
// is one run of digits or spread over tokens and lines; every program.
TEST(Svf2Tke12, ValuesHoldTheirLengthsBitsAlone)
{
    // Leading zeros cost nothing, so 0 1F still fits five bits, while 20 needs a sixth and is
    // refused. The value with twenty digits has its only excess bit at position 76: a reader that
    // kept just the low 64 bits would see FF and let it pass. A length of 0 takes the value 0 but
    // not 1.
    const std::pair<const char*, bool> cases[] = {
        {"SDR 5 TDI (1F);", true},       {"SDR 5 TDI (0 1F);", true},     {"SDR 8 TDI (000000FF);", true},
        {"SDR 8 TDI (0000\n00FF);", true}, {"SDR 5 TDI (20);", false},      {"SDR 5 TDI (2\n0);", false},
        {"SDR 8 TDI (1FF);", false},     {"SDR 8 TDI (1 FF);", false},    {"SDR 8 TDI (100000000000000000FF);", false},
        {"SDR 4 TDI (10);", false},      {"SDR 8 TDI ();", false},        {"SDR 8 TDI ( \n );", false},
        {"HIR 0 TDI (0);", true},        {"HIR 0 TDI (1);", false},       {"HDR 3 TDI (8);", false},
    };
    for (Program p : {Program::Svf2Tke12, Program::Svf2Tke11, Program::Svf2Tke10, Program::Svf2Tke9}) {
        for (const auto& [svf, readable] : cases) {
            const Result r = Convert(p, svf, Full());
            // Compares only success against failure, because the programs use different codes for
            // the same mistake.
            EXPECT_EQ(r.code == 0, readable) << static_cast<int>(p) << ": " << svf << " " << r.code;
        }
    }
}

TEST(Svf2Tke12, FileFrameCrcAndHeader)
{
    tke::Settings s;
    s.header = "abc";
    // Uses the default, compressed settings, so the frame starts with F1 where the Full() files
    // have F2.
    const Result r = Convert(Program::Svf2Tke12, "SIR 8 TDI (01);\nSDR 16 TDI (0000);\n", s);
    ASSERT_EQ(r.code, 0);
    ASSERT_GT(r.file.size(), 20u);
    EXPECT_EQ(r.file[0], 0x65);
    // Recomputes the CRC over the bytes behind the prefix. Anything that alters the file after the
    // CRC was taken would break this, so the CRC has to be the last thing settled.
    const uint16_t crc = tke::FileCrc(r.file.data() + 3, r.file.size() - 3);
    EXPECT_EQ(r.file[1], crc >> 8);
    EXPECT_EQ(r.file[2], crc & 0xFF);
    EXPECT_EQ(std::string(r.file.begin() + 3, r.file.begin() + 11), "____12.1");
    // The header text is a record of its own: 63, the count 4, then "abc" with its closing zero.
    // The 10 after 19 is 16, the length in bits of the longest scan, and the 11 that ends the
    // range is the start of the SIR.
    EXPECT_EQ(Hex(Bytes(r.file.begin() + 11, r.file.begin() + 23)), "F1 63 04 61 62 63 00 19 10 56 01 11");
}

TEST(Svf2Tke12, LongScanIsCutIntoFlowChunks)
{
    // 150000 bits become 64000 + 64000 + 22000. As numbers these are 80 F4 03 and F0 AB 01, and as
    // zero bytes 8000 and 2750, which is where the two loop counts below come from.
    const Result r = Convert(Program::Svf2Tke12, "ENDDR IDLE;\nSDR 150000 TDI (0);\n", Full());
    ASSERT_EQ(r.code, 0);
    const std::string body = Body12(r.file);
    const std::string zeros64k = [] {
        std::string s;
        for (int i = 0; i < 8000; ++i)
            s += " 00";
        return s;
    }();
    const std::string zeros22k = [] {
        std::string s;
        for (int i = 0; i < 2750; ++i)
            s += " 00";
        return s;
    }();
    const std::string chunk = "30 02 12 80 F4 03 13" + zeros64k + " 70 31 02";
    // The scan first goes to DRPAUSE (10 03) and returns to IDLE (10 01) at the end, the state
    // ENDDR asked for. The two full chunks are each wrapped in 30 02 and 31 02; the remainder is
    // not.
    EXPECT_EQ(body, "02 01 10 03 " + chunk + " " + chunk + " 12 F0 AB 01 13" + zeros22k + " 70 10 01");
}

// The text is read in blocks that grow from a few KiB to a MiB: statements
// whose lines cross each edge convert as they do where the text begins.
TEST(Svf2Tke12, LinesAcrossTheReadersBlocksReadAlike)
{
    std::string body;
    // Each statement uses one digit throughout and its neighbour another, so a piece lost, doubled
    // or moved at a block edge changes the output. The whole text comes to about 600,000
    // characters.
    for (int i = 0; i < 120; ++i)
        body += "SDR 20000 TDI (" + std::string(5000, "0123456789ABCDEF"[i % 16]) + ");\n";
    const Result plain = Convert(Program::Svf2Tke12, body, Full());
    ASSERT_EQ(plain.code, 0);
    // Puts a comment line of pad characters and its line end before the statements, which moves
    // them by pad + 1 characters: 4095 shifts them by exactly 4096. Comments are off in these
    // settings, so the result must equal the unshifted one byte for byte.
    for (std::size_t pad : {1, 4095, 4097, 6001}) {
        const Result shifted = Convert(Program::Svf2Tke12, "!" + std::string(pad - 1, 'x') + "\n" + body, Full());
        EXPECT_EQ(shifted.code, 0) << pad;
        EXPECT_TRUE(shifted.file == plain.file) << pad;
    }
}

TEST(Svf2Tke12, RepeatedTdoBecomesXsdr)
{
    const Result r = Convert(Program::Svf2Tke12, "SDR 8 TDI (12) TDO (00);\nSDR 8 TDI (34) TDO (12);\n", Full());
    ASSERT_EQ(r.code, 0);
    // The second scan expects 12, which is what the first one shifted in as TDI. It is written
    // with 16 in place of 12 as its first byte, and an 18 without data replaces the TDO value. The
    // 48 and 2C are the TDI values 12 and 34 in shift order.
    EXPECT_EQ(Body12(r.file), "12 08 13 48 14 00 70 16 08 13 2C 18 70");
}

TEST(Svf2Tke12, RunTestWaitsAndClocks)
{
    struct Case {
        const char* svf;
        long long clock;
        const char* body;
    };
    // Worked example: 2000 TCK at 1 MHz last 2 ms, written as 1000 clocks (E8 07) and a wait of
    // 32768 + 2 (82 80 02), where the 32768 marks milliseconds. In the same way 2 SEC is 32768 +
    // 2000. With no frequency known, 70000 clocks stay clocks and are split into 65535 and 4465.
    const Case cases[] = {
        {"RUNTEST 2000 TCK;", 1000000, "10 01 1B E8 07 1A 82 80 02"},
        {"RUNTEST IDLE 1.0E-02 SEC;", 0, "10 01 1A 8A 80 02"},
        {"RUNTEST IDLE 500 TCK ENDSTATE DRPAUSE;", 0, "10 01 1B F4 03 10 03"},
        {"RUNTEST 2 SEC;", 0, "10 01 1A D0 8F 02"},
        {"RUNTEST IDLE 70000 TCK;", 0, "10 01 1B FF FF 03 1B F1 22"},
    };
    for (const Case& c : cases) {
        tke::Entry proto;
        proto.clock = c.clock;
        const Result r = Convert(Program::Svf2Tke12, c.svf, Full(), {}, 0, proto);
        ASSERT_EQ(r.code, 0) << c.svf;
        EXPECT_EQ(Body12(r.file), c.body) << c.svf;
    }
    // With neither a FREQUENCY statement nor a clock the count cannot become a time. The
    // conversion goes on and says so in the printed text.
    const Result warned = Convert(Program::Svf2Tke12, "RUNTEST 70000 TCK;", Full());
    EXPECT_NE(warned.printed.find("failed to convert 70000 TCK cycles"), std::string::npos);
}

TEST(Svf2Tke12, StateCodes)
{
    // States without a code: skipped in STATE, the pause state in ENDDR and
    // ENDIR. A word that is no state at all, or a path that does not end in
    // a stable state, is refused.
    const Result r = Convert(Program::Svf2Tke12,
                             "STATE RESET IDLE DRCAPTURE IRUPDATE IDLE; ENDDR DRSHIFT; ENDIR DRPAUSE;", Full());
    ASSERT_EQ(r.code, 0);
    // Read in pairs: RESET, IDLE, DRCAPTURE and IDLE again, with nothing for IRUPDATE between the
    // last two. ENDDR DRSHIFT then gives 02 03, the same pause code that ENDDR DRPAUSE would need,
    // and ENDIR DRPAUSE gives 03 03.
    EXPECT_EQ(Body12(r.file), "10 00 10 01 10 06 10 01 02 03 03 03");
    EXPECT_EQ(Convert(Program::Svf2Tke12, "STATE IDLE IRUPDATE;", Full()).code, -18);
    EXPECT_EQ(Convert(Program::Svf2Tke12, "ENDDR FOO;", Full()).code, -18);
    EXPECT_EQ(Convert(Program::Svf2Tke11, "STATE DRCAPTURE;", Full()).code, -18);
    EXPECT_EQ(Convert(Program::Svf2Tke10, "STATE IRUPDATE;", Full()).code, -18);
}

// TRST ON and OFF in any case; Z and ABSENT drive nothing, so they write
// no record (one would hold the TAP in reset on the embedded player).
TEST(Svf2Tke12, TrstRecordsOnlyForOnAndOff)
{
    const Result r = Convert(Program::Svf2Tke12, "TRST Z; TRST ABSENT; TRST ON; TRST off;", Full());
    ASSERT_EQ(r.code, 0);
    // Four statements leave two records: 05 00 for ON and 05 01 for the lower-case off.
    EXPECT_EQ(Body12(r.file), "05 00 05 01");
}

TEST(Svf2Tke12, FrequencyIsTheLowerOfStatementAndClock)
{
    tke::Settings s = Full();
    // Marks the frequency as set from outside, beside the clock of 10000 that the entry carries.
    s.frequencyGiven = true;
    tke::Entry proto;
    proto.clock = 10000;
    const Result r = Convert(Program::Svf2Tke12, "FREQUENCY 1E6 HZ;", s, {}, 0, proto);
    ASSERT_EQ(r.code, 0);
    // 90 4E is 16 + 78 * 128 = 10000, so the entry's clock wins over the 1 MHz of the statement.
    EXPECT_EQ(Body12(r.file), "0B 90 4E");
}

TEST(Svf2Tke12, CommentsOnlyWhenAsked)
{
    const char* svf = "! hello\nSTATE RESET; // end\n";
    EXPECT_EQ(Body12(Convert(Program::Svf2Tke12, svf, Full()).file), "10 00");
    tke::Settings s = Full();
    s.comments = true;
    // Each comment is written with its marks and a length in front: 07 for "! hello" and 06 for
    // "// end". The second one stands before 10 00 although it follows the statement on its line.
    EXPECT_EQ(Body12(Convert(Program::Svf2Tke12, svf, s).file),
              "63 07 21 20 68 65 6C 6C 6F 63 06 2F 2F 20 65 6E 64 10 00");
}

TEST(Svf2Tke12, ChainHeaderAndTrailerFromBypassedDevices)
{
    tke::Entry a, b;
    // One device on each side of the file, with instruction lengths 8 and 5 that differ so that a
    // swap of the two sides would show.
    a.bypass = b.bypass = true;
    a.irLength = 8;
    b.irLength = 5;
    const Result r = Convert(Program::Svf2Tke12, "STATE IDLE;", Full(), {a, b}, 1);
    ASSERT_EQ(r.code, 0);
    const std::string all = Hex(r.file);
    // The device before the file gives 09 and 07, the one after it 08 and 06. Either adds one data
    // bit of 0 and an instruction of all ones; five ones still go out as a full FF. The three 56
    // 01 pairs belong to the three entries, the last of them after the record of STATE IDLE.
    EXPECT_NE(all.find("56 01 56 01 09 01 13 00 70 07 08 13 FF 70 08 01 13 00 70 06 05 13 FF 70 10 01 56 01 7F"),
              std::string::npos)
        << all;
}

TEST(Svf2Tke12, PollingLoop)
{
    const Result r = Convert(Program::Svf2Tke12, "LCOUNT 10;\nLDELAY IDLE 5 TCK;\nLSDR 8 TDI (00) TDO (01);\n", Full());
    ASSERT_EQ(r.code, 0);
    // LCOUNT gives 66 and the count, LDELAY gives 0C with its state and clocks, and the LSDR scan
    // closes the loop with 59 without an ENDLOOP statement.
    EXPECT_EQ(Body12(r.file), "66 0A 0C 10 01 1B 05 12 08 13 00 14 80 70 59");
}

TEST(Svf2Tke12, BadInputFailsWithItsCode)
{
    // In this table -9 stands for an SDR length or an LVDS pair that cannot be used, and -18 for
    // the other refusals. A length in HIR that is too large also falls under -18. Callers can tell
    // these codes apart, so a case that changes its code is a visible change.
    const std::pair<const char*, int> cases[] = {
        {"FOO;", -18},
        {"SDR TDI (0);", -9},
        {"SDR 0 TDI (0);", -9},
        {"SDR 9999999999 TDI (0);", -9},
        {"STATE IDLE; / bad\n", -18},
        {"RUNTEST 0 TCK;", -18},
        {"RUNTEST 1.0E-02 TCK;", -18},
        {"HIR 70000 TDI (0);", -18},
        {"LCOUNT 5;\nSDR 8 TDI (0);\n", -18},   // the file ends inside the loop
        {"LCOUNT 5;\nLCOUNT 5;\n", -18},        // loops do not nest
        {"ENDLOOP;", -18},
        {"SDR 8 TDI 5;\nSIR 8 TDI (01);", -18},  // a value without its parentheses
        {"SDR 8 TDI (5", -18},                   // the file ends inside a value
        {"FREQUENCY 1E300 HZ;\nRUNTEST 1E300 SEC;", -18},
        {"RUNTEST 99999999 SEC;", -18},
        {"RUNTEST 99999999999999 TCK;", -18},
        {"FREQUENCY 1 HZ;\nRUNTEST 2000000 TCK;", -18},  // a wait of 2,000,000 s
        {"LVDS 1 (2:2);", -9},
        {"LVDS 1 (2:x);", -9},
        {"LVDS 2 (1:2);", -9},
        {"SDR 8 TDI (0);\nLVDS 1 (1:9);", -9},  // a number at or above MEM
    };
    for (const auto& [svf, code] : cases)
        EXPECT_EQ(Convert(Program::Svf2Tke12, svf, Full()).code, code) << svf;
    // The same pair 1:9 that fails after an 8-bit scan passes here, because the 16-bit scan raises
    // MEM above 9. The bytes after 71 are the count of pairs and then the pair.
    const Result lvds = Convert(Program::Svf2Tke12, "SDR 16 TDI (0);\nLVDS 1 (1:9);", Full());
    ASSERT_EQ(lvds.code, 0);
    EXPECT_NE(Hex(lvds.file).find("71 01 01 09 7F"), std::string::npos);
}

TEST(Svf2Tke12, LoopBodyOverThePlayersLimitFails)
{
    std::string svf = "LCOUNT 2;\n";
    // Uncompressed, a scan takes 12 bytes: the two codes, the length, eight bytes of data and the
    // end mark. The body therefore comes to 36,000 bytes, and as the loop is otherwise well
    // formed, its size is what fails it.
    for (int i = 0; i < 3000; ++i)
        svf += "SDR 64 TDI (0123456789ABCDEF);\n";
    svf += "ENDLOOP;\n";
    EXPECT_EQ(Convert(Program::Svf2Tke12, svf, Full()).code, -18);
}

TEST(Svf2Tke11, FlatFileAndTckWithoutFrequency)
{
    // Uses the default, compressed settings, which is why the data byte 80 has a 00 in front of it
    // further down. The clocks stay clocks (1B 64) and the warning is printed, since nothing gives
    // a frequency.
    const Result r = Convert(Program::Svf2Tke11, "RUNTEST 100 TCK;\nSDR 8 TDI (01);\n");
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.file[0], 0x65);
    EXPECT_EQ(std::string(r.file.begin() + 3, r.file.begin() + 11), "__TKE3.0");
    EXPECT_EQ(Hex(Bytes(r.file.begin() + 11, r.file.end())), "F1 19 08 56 01 10 01 1B 64 12 08 13 00 80 70 7F");
    EXPECT_NE(r.printed.find("failed to convert 100 TCK cycles"), std::string::npos);
    tke::Entry proto;
    proto.clock = 1000000;
    const Result timed = Convert(Program::Svf2Tke11, "RUNTEST 100 TCK;", Full(), {}, 0, proto);
    // At 1 MHz 100 clocks last 100 microseconds, so the wait is a plain 64 without the 32768 that
    // marks milliseconds.
    EXPECT_NE(Hex(timed.file).find("10 01 1B 64 1A 64 7F"), std::string::npos) << Hex(timed.file);
    // A missing scan length is -16 here, while svf2tke12 answers the same text with -9.
    EXPECT_EQ(Convert(Program::Svf2Tke11, "SDR TDI (0);").code, -16);
    EXPECT_EQ(Convert(Program::Svf2Tke11, "QOREN ON;").code, -18);
}

TEST(Svf2Tke11, AlteraScansRepeatTheirMask)
{
    // The second scan has the length of the first and names no mask; the third has another length.
    // That separates a mask that is carried over from one that no longer applies.
    const char* svf = "SDR 8 TDI (01) TDO (FF) MASK (0F);\nSDR 8 TDI (02);\nSDR 16 TDI (0003);\n";
    tke::Entry altera;
    altera.vendor = 2;
    const Result a = Convert(Program::Svf2Tke11, svf, Full(), {}, 0, altera);
    ASSERT_EQ(a.code, 0);
    // With vendor 2 the second scan repeats 15 F0 although its statement has no MASK. The 16-bit
    // scan does not, as the old mask belongs to eight bits.
    EXPECT_NE(Hex(a.file).find("56 02 12 08 13 80 14 FF 15 F0 70 12 08 13 40 15 F0 70 12 10 13 C0 00 70 7F"),
              std::string::npos)
        << Hex(a.file);
    const Result plain = Convert(Program::Svf2Tke11, svf, Full());
    // The same text with the default vendor: the second scan ends straight after its data.
    EXPECT_NE(Hex(plain.file).find("56 01 12 08 13 80 14 FF 15 F0 70 12 08 13 40 70 12 10 13 C0 00 70 7F"),
              std::string::npos)
        << Hex(plain.file);
}

// Clocks that the converters turn into a wait at a slow frequency are
// bounded as a wait in seconds: within it they convert, past it they fail.
TEST(SvfToTke, ClocksThatBecomeAWaitAreBoundedAsWaitsAre)
{
    for (const Program p : {Program::Svf2Tke10, Program::Svf2Tke11, Program::Svf2Tke12}) {
        // At 1 Hz a clock lasts a second, so these are waits of 5000 and 2,000,000 seconds. A
        // bound on the number of clocks alone would not catch the second.
        EXPECT_EQ(Convert(p, "FREQUENCY 1 HZ;\nRUNTEST 5000 TCK;\nSDR 8 TDI (01);\n").code, 0);
        EXPECT_EQ(Convert(p, "FREQUENCY 1 HZ;\nRUNTEST 2000000 TCK;\nSDR 8 TDI (01);\n").code, -18);
    }
}

TEST(Svf2Tke10, NoCrcAndNoPollingLoops)
{
    const Result r = Convert(Program::Svf2Tke10, "SDR 8 TDI (01);\n", Full());
    ASSERT_EQ(r.code, 0);
    // The file opens with the signature itself, with no 65 and CRC before it. Code that reads at
    // fixed offsets must therefore start three bytes earlier than for the two later programs.
    EXPECT_EQ(Hex(r.file), "5F 5F 54 4B 45 32 2E 30 F2 19 08 56 01 12 08 13 80 70 7F");
    EXPECT_EQ(Convert(Program::Svf2Tke10, "LCOUNT 2;").code, -18);
    // CRC is no field here: it ends the field list, and its value reads as a value line.
    EXPECT_EQ(Convert(Program::Svf2Tke10, "SDR 8 TDI (0) CRC (0);").code, -18);
}

TEST(Svf2Tke9, FirstVersionRecords)
{
    struct Case {
        Program p;
        const char* svf;
        const char* records;
    };
    // Numbers take two bytes here, high byte first: 100 clocks are 00 64, and 50 ms are 80 32,
    // again with the 32768 mark. FREQUENCY is written in kHz, so 1E5 HZ gives 00 64, while 1E6 HZ
    // leaves no record at all.
    const Case cases[] = {
        {Program::Svf2Tke9, "RUNTEST IDLE 100 TCK;", "06 01 07 00 03 08 00 64"},
        {Program::Svf2Tke9, "RUNTEST 5.0E-02 SEC;", "06 01 07 00 03 08 80 32"},
        {Program::Svf2Tke9, "FREQUENCY 1E5 HZ;", "16 00 64"},
        {Program::Svf2Tke9, "FREQUENCY 1E6 HZ;", ""},
        {Program::Svf2Tke9, "SIR 8 TDI (01) TDO (FF) MASK (0F);", "01 00 08 03 80 04 FF 05 F0"},
        {Program::Svf2Tke9, "QOREN HIGH; LCOUNT 3; STATE RESET;", "06 00"}, // the suite's statements are passed over
        {Program::Svf2Tke9, "HIR 8 TDI (FF);", "0E 00 08 03 FF"},
        {Program::Svf2Tke8, "HIR 0;", "11 00 00 0F 00 00 10 00 00 0E 00 00"},
    };
    for (const Case& c : cases) {
        const Result r = Convert(c.p, c.svf, Full());
        ASSERT_EQ(r.code, 0) << c.svf;
        // Twelve bytes of header and the closing 00 are the least a file can have. With that
        // assured, the record range below may be empty but never runs backwards.
        ASSERT_GE(r.file.size(), 13u);
        // The last header byte is copied from the file into the expected text, so it is not tested
        // here; the byte before it must be 00. The full MEM value is checked in
        // OldConvertersWriteMemAfterTheRest.
        EXPECT_EQ(Hex(Bytes(r.file.begin(), r.file.begin() + 12)), "5F 5F 54 4B 45 31 2E 30 F2 12 00 " +
                                                                        Hex(Bytes{r.file[11]}));
        EXPECT_EQ(r.file.back(), 0x00);
        EXPECT_EQ(Hex(Bytes(r.file.begin() + 12, r.file.end() - 1)), c.records) << c.svf;
    }
    // Svf2Tke8 takes HIR with a length alone, while Svf2Tke9 accepts the TDI value and writes it.
    EXPECT_EQ(Convert(Program::Svf2Tke8, "HIR 8 TDI (FF);", Full()).code, -18);
    EXPECT_EQ(Convert(Program::Svf2Tke9, "SDR 0;", Full()).code, -16);
}

TEST(Svf2Tke9, BypassedDeviceBeforeTheFile)
{
    tke::Entry bypass;
    bypass.bypass = true;
    bypass.irLength = 8;
    // The text is empty, so the records come from the bypassed device alone: one data bit of 0 and
    // eight instruction bits of 1 on its side, and lengths of zero for the side with no device.
    const Result v9 = Convert(Program::Svf2Tke9, "", Full(), {bypass}, 1);
    EXPECT_EQ(Hex(Bytes(v9.file.begin() + 12, v9.file.end())), "11 00 01 03 00 0F 00 08 03 FF 10 00 00 0E 00 00 00");
    const Result v8 = Convert(Program::Svf2Tke8, "", Full(), {bypass}, 1);
    // The same chain with lengths only. The 03 and the data after it, which Svf2Tke9 adds for
    // lengths above zero, are absent.
    EXPECT_EQ(Hex(Bytes(v8.file.begin() + 12, v8.file.end())), "11 00 01 0F 00 08 10 00 00 0E 00 00 00");
}

// ---- the programs ----

class Programs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name go into the path, so tests that run at the same time
        // in separate processes do not share a folder.
        m_dir = std::filesystem::temp_directory_path() /
                ("tke_tests_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Creates or overwrites a file in the test's folder and returns its full path. The stream is a
    // temporary that closes at the end of its statement, so the text is on disk before a converter
    // opens it.
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Reads the whole file as raw bytes. A file that is not there gives an empty string rather
    // than an error.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs a converter inside the test process. The captured text is cleared first, so a search in
    // m_printed sees the latest run alone.
    int Exec(Program p, std::vector<std::string> args)
    {
        m_printed.clear();
        return tke::RunProgram(p, args, [&](const std::string& t) { m_printed += t; });
    }

    std::filesystem::path m_dir;
    std::string m_printed;
};

TEST_F(Programs, CommandLineErrors)
{
    // The input itself is valid, so where a case names it, the failure comes from the argument
    // under test.
    const std::string svf = Write("a.svf", "SDR 8 TDI (01);\n");
    struct Case {
        Program p;
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    // The missing a.txt is refused for its extension with -20 and not as unreadable with -9, which
    // shows that the name is checked before the file is opened. -help still needs an input: alone
    // it is an error, with one it prints the usage and returns 1. The Svf2Tke9 cases return 1 for
    // every kind of error.
    const Case cases[] = {
        {Program::Svf2Tke12, {}, -20, "Usage: svf2tke"},
        {Program::Svf2Tke12, {"-help"}, -20, "Error: missing required argument -infile < input file >."},
        {Program::Svf2Tke12, {"-if", svf, "-help"}, 1, "Usage: svf2tke"},
        {Program::Svf2Tke12, {"-if", svf, "-max_size", "100"}, -20, "Error: max_size must be equal to 8,16,32,64,128 or 256."},
        {Program::Svf2Tke12, {"-if", svf, "-clock", "10"}, -20, "Error: 10 is an unrecognized frequency."},
        {Program::Svf2Tke12, {"-if", svf, "-clock", "1.5m"}, -20, "Error: 1.5m is an invalid frequency setting."},
        {Program::Svf2Tke12, {"-if", svf, "-v", "acme"}, -20, "Error: acme is an unrecognized vendor."},
        {Program::Svf2Tke12, {"-if", svf, "-max_tck", "0"}, -20, "Error: max_tck must be greater than 0."},
        {Program::Svf2Tke12, {"-if", (m_dir / "none.svf").string()}, -9, "cannot be read."},
        {Program::Svf2Tke12, {"-if", (m_dir / "a.txt").string()}, -20, "must have *.svf extension."},
        {Program::Svf2Tke12, {"-if", svf, "-bypass", "x1"}, -20, "Error: bypass length x1 is not a number."},
        {Program::Svf2Tke12, {"-if", svf, "-bypass", "1025"}, -20, "Error: bypass length 1025 is longer than 1024 bits."},
        {Program::Svf2Tke9, {svf, "1025"}, 1, "Usage: svf2tke [option]"},
        {Program::Svf2Tke12, {"-if", svf, "-bogus"}, -20, "Error: -bogus is an unrecognized or misplaced argument."},
        {Program::Svf2Tke12, {"-if", svf, "-of", (m_dir / "no/such/dir/x.tke").string()}, -9, "unable to write to output file"},
        {Program::Svf2Tke11, {"-if", svf, "-max_tck", "no"}, -20, "Error: max_tck must be greater than 0."},
        {Program::Svf2Tke10, {"-if", svf, "-comment"}, -20, "is an unrecognized or misplaced argument."},
        {Program::Svf2Tke9, {}, 1, "Usage: svf2tke [option]"},
        {Program::Svf2Tke9, {svf, "-c", "100"}, 1, "Usage: svf2tke [option]"},
        {Program::Svf2Tke9, {svf, "-c", "99999999999999999999m"}, 1, "Usage: svf2tke [option]"},
        {Program::Svf2Tke9, {svf, "-c", "1000000000k"}, 1, "Usage: svf2tke [option]"},
        {Program::Svf2Tke9, {(m_dir / "none.svf").string()}, 1, "File not found!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Exec(c.p, c.args), c.code) << c.message;
        EXPECT_NE(m_printed.find(c.message), std::string::npos) << m_printed;
    }
}

TEST_F(Programs, SuccessWritesTheFileAndFailureKeepsTheOldOne)
{
    const std::string good = Write("good.svf", "SIR 8 TDI (01);\nSDR 8 TDI (02);\n");
    const std::string bad = Write("bad.svf", "SIR 8 TDI (01);\nFOO;\n");
    const std::string out = (m_dir / "out.tke").string();
    for (Program p : {Program::Svf2Tke12, Program::Svf2Tke11, Program::Svf2Tke10}) {
        // Put back before each program, since the successful run at the end of the previous round
        // replaced it.
        Write("out.tke", "old contents");
        EXPECT_EQ(Exec(p, {"-if", bad, "-of", out}), -18);
        EXPECT_NE(m_printed.find("Failed at SVF line 2"), std::string::npos) << m_printed;
        EXPECT_NE(m_printed.find("| FAIL! |"), std::string::npos);
        // A failed run must leave the earlier output untouched, so finished bytes may reach the
        // real name only once the conversion has succeeded.
        EXPECT_EQ(Read(out), "old contents");
        EXPECT_EQ(Exec(p, {"-if", good, "-of", out}), 0) << m_printed;
        EXPECT_NE(m_printed.find("| PASS! |"), std::string::npos);
        EXPECT_EQ(Read(out).back(), '\x7F');
    }
    // Default names: "%s.tke" from the first input.
    EXPECT_EQ(Exec(Program::Svf2Tke12, {"-if", good}), 0);
    // Skips the three bytes of the CRC prefix to reach the signature.
    EXPECT_EQ(Read((m_dir / "good.tke").string()).substr(3, 8), "____12.1");
    // The next program derives the same default name. Removing the file makes sure that the one
    // read afterwards is its own.
    std::filesystem::remove(m_dir / "good.tke");
    EXPECT_EQ(Exec(Program::Svf2Tke9, {good}), 0);
    EXPECT_EQ(Read((m_dir / "good.tke").string()).substr(0, 9), "__TKE1.0\xF1");
    // The old form's clock of up to nine digits, in kHz or MHz.
    EXPECT_EQ(Exec(Program::Svf2Tke9, {good, "-c", "999999999k"}), 0) << m_printed;
    EXPECT_EQ(Exec(Program::Svf2Tke9, {good, "-c", "25m"}), 0) << m_printed;
    Write("out.tke", "old contents");
    // Svf2Tke9 reports the same bad statement with 1 instead of -18, but keeps the old output just
    // the same.
    EXPECT_EQ(Exec(Program::Svf2Tke9, {bad, "-o", out}), 1);
    EXPECT_EQ(Read(out), "old contents");
    const std::string zero = Write("zero.svf", "SDR 0;\n");
    EXPECT_EQ(Exec(Program::Svf2Tke8, {zero, "-o", out}), 1);
    EXPECT_EQ(Read(out), "old contents");
}

TEST_F(Programs, LongScansStreamIntoTheFile)
{
    if (testsupport::kSanitizedBuild)
        GTEST_SKIP() << "address limits do not hold under the sanitizers";
    // Eight of the longest scans: 256 MiB of full output from a few bytes.
    std::string svf;
    for (int i = 0; i < 8; ++i)
        svf += "SDR 268435456 TDI (0);\n";
    const std::string in = Write("long.svf", svf);
    const std::string out = (m_dir / "long.tke").string();
    // Runs the conversion under a limit on address space. Each scan alone expands to 32 MiB of
    // zeros and the file to 256 MiB, so the output has to leave memory as it is made. The -full
    // option matters, since compression would shrink the zeros to almost nothing.
    const testsupport::LimitedEnd end = testsupport::RunWithAddressLimit(testsupport::kSmallInputAddressSpace, [&] {
        return tke::RunProgram(Program::Svf2Tke12, {"-full", "-if", in, "-of", out}, [](const std::string&) {});
    });
    EXPECT_TRUE(end.exited) << "signal " << end.signal;
    EXPECT_EQ(end.code, 0);
    // Eight scans of 268435456 / 8 bytes are the data alone. The codes and lengths around them
    // make the file larger still.
    EXPECT_GT(std::filesystem::file_size(out), 8u * (268435456u / 8));
    std::filesystem::remove(out);
    // One bit more than the longest scan accepted above, refused with the same -9 as other bad
    // scan lengths.
    Write("huge.svf", "SDR 268435457 TDI (0);\n");
    EXPECT_EQ(Exec(Program::Svf2Tke12, {"-if", (m_dir / "huge.svf").string(), "-of", out}), -9);
}

// An input named *.svf that opens but is no file to read (a folder, a FIFO
// nobody writes): every converter refuses it with its message and its code
// for an input that cannot be read, and leaves the output as it was.
TEST_F(Programs, AnInputThatIsNoRegularFileIsRefused)
{
    const std::string folder = (m_dir / "d.svf").string();
    std::filesystem::create_directory(folder);
    const std::string fifo = (m_dir / "f.svf").string();
    // Opening a FIFO for reading normally waits for a writer, and none comes here. A converter
    // that opened it in the usual way would hang instead of failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string out = (m_dir / "out.tke").string();
    const bkittest::TempFolder place;
    struct Case {
        const char* program;
        bool positional; // svf2tke8 and svf2tke9 take their inputs bare, "-o" for the output
        int code;
        const char* says;
    } cases[] = {
        {"svf2tke12", false, -9, "cannot be read."},
        {"svf2tke11", false, -9, "cannot be read."},
        {"svf2tke10", false, -9, "cannot be read."},
        {"svf2tke9", true, 1, " File not found!"},
        {"svf2tke8", true, 1, " File not found!"},
    };
    for (const Case& c : cases)
        for (const std::string& input : {folder, fifo}) {
            SCOPED_TRACE(std::string(c.program) + " " + input);
            // A known content before each run, so the check at the end can tell an untouched
            // output from one that was emptied or replaced.
            Write("out.tke", "SENT\n");
            const std::vector<std::string> args = c.positional ? std::vector<std::string>{input, "-o", out}
                                                               : std::vector<std::string>{"-if", input, "-of", out};
            std::vector<std::string> argv = {bkittest::kBin + "/" + c.program};
            argv.insert(argv.end(), args.begin(), args.end());
            // Starts the real binary, so the code compared is the exit status the tool works out
            // for itself and the text is what it wrote.
            const bkittest::Run run = bkittest::RunProgram(place, argv);
            EXPECT_EQ(run.code, c.code) << run.out;
            // The old programs' message already begins with its space, so only the others get one
            // between path and text.
            EXPECT_NE(run.out.find(input + (c.positional ? "" : " ") + c.says), std::string::npos) << run.out;
            EXPECT_EQ(run.out.find("PASS!"), std::string::npos) << run.out;
            EXPECT_EQ(Read(out), "SENT\n");
        }
}

// A full disk (an output that links to /dev/full): every converter fails
// with the system's reason, not an SVF line, whether the writes fail while
// it converts (a long file) or only when the file is put in place (a short
// one).
TEST_F(Programs, AFullDiskFailsWithTheSystemsReason)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    const std::string out = (m_dir / "full.tke").string();
    // /dev/full accepts being opened and fails each write with "No space left on device". The link
    // lets the output keep a .tke name.
    std::filesystem::create_symlink("/dev/full", out);
    std::string longer = "SIR 8 TDI (FF);\n";
    for (int i = 0; i < 20000; ++i)
        longer += "SDR 32 TDI (" + std::to_string(10000000 + i) + ");\n";
    const std::string inputs[] = {Write("short.svf", "SIR 8 TDI (01);\nSDR 8 TDI (02);\n"),
                                  Write("long.svf", longer)};
    const bkittest::TempFolder place;
    struct Case {
        const char* program;
        bool positional;
        int code;
    } cases[] = {
        {"svf2tke12", false, -9}, {"svf2tke11", false, -9}, {"svf2tke10", false, -9},
        {"svf2tke9", true, 1},    {"svf2tke8", true, 1},
    };
    for (const Case& c : cases)
        for (const std::string& input : inputs) {
            SCOPED_TRACE(std::string(c.program) + " " + input);
            std::vector<std::string> argv = {bkittest::kBin + "/" + c.program};
            const std::vector<std::string> args = c.positional ? std::vector<std::string>{input, "-o", out}
                                                               : std::vector<std::string>{"-if", input, "-of", out};
            argv.insert(argv.end(), args.begin(), args.end());
            const bkittest::Run run = bkittest::RunProgram(place, argv);
            EXPECT_EQ(run.code, c.code) << run.out;
            EXPECT_NE(run.out.find("(cannot write \"/dev/full\": No space left on device)"), std::string::npos)
                << run.out;
            // A failed write is no fault of the SVF text, so no line may be blamed. The two
            // families spell the word differently, hence the two patterns.
            EXPECT_EQ(run.out.find(c.positional ? "at SVF Line" : "at SVF line"), std::string::npos) << run.out;
            EXPECT_NE(run.out.find("| FAIL! |"), std::string::npos) << run.out;
            // The output name must still be the link after the failure, not a file put in its
            // place or a gap where it was removed.
            EXPECT_TRUE(std::filesystem::is_symlink(out));
        }
}

// Every converter refuses a file with a statement it cannot read, with the
// file's line, and passes the same file without it.
TEST_F(Programs, AStatementThatCannotBeReadFailsWithItsLine)
{
    const bkittest::TempFolder place;
    const std::string out = (m_dir / "out.tke").string();
    struct Case {
        const char* program;
        bool positional;
        const char* says; // before the line's number
    } cases[] = {
        {"svf2tke12", false, "Failed at SVF line "}, {"svf2tke11", false, "Failed at SVF line "},
        {"svf2tke10", false, "Failed at SVF line "}, {"svf2tke9", true, "Failed at SVF Line "},
        {"svf2tke8", true, "Failed at SVF Line "},
    };
    // Builds the command line for either family of programs: bare input with -o, or -if and -of.
    const auto convert = [&](const Case& c, const std::string& input) {
        std::vector<std::string> argv = {bkittest::kBin + "/" + c.program};
        const std::vector<std::string> args = c.positional ? std::vector<std::string>{input, "-o", out}
                                                           : std::vector<std::string>{"-if", input, "-of", out};
        argv.insert(argv.end(), args.begin(), args.end());
        return bkittest::RunProgram(place, argv);
    };
    const std::string good = Write("good.svf", "STATE RESET;\nSTATE IDLE;\nSIR 8 TDI (FF);\nSDR 1 TDI (0);\n");
    for (const Case& c : cases) {
        // The plain file has to pass first; otherwise the failures below could come from something
        // other than the broken line.
        const bkittest::Run passed = convert(c, good);
        EXPECT_EQ(passed.code, 0) << c.program << "\n" << passed.out;
        for (const bkittest::BrokenSvfLine& broken : bkittest::kBrokenSvfLines) {
            SCOPED_TRACE(std::string(c.program) + ": " + broken.what);
            const bkittest::Run run = convert(c, Write("broken.svf", bkittest::BrokenSvf(broken)));
            EXPECT_NE(run.code, 0) << run.out;
            // The space after the number keeps it from matching the start of a longer one, such as
            // 5 in 53.
            EXPECT_NE(run.out.find(c.says + std::to_string(bkittest::kBrokenSvfLineNumber) + " "), std::string::npos)
                << run.out;
            EXPECT_EQ(run.out.find("PASS!"), std::string::npos) << run.out;
        }
        // Unusual lines that must still convert, so that stricter reading does not start to refuse
        // them.
        for (const bkittest::BrokenSvfLine& odd : bkittest::kOddSvfLines) {
            const bkittest::Run run = convert(c, Write("odd.svf", bkittest::BrokenSvf(odd)));
            EXPECT_EQ(run.code, 0) << c.program << ": " << odd.what << "\n" << run.out;
        }
        // A number no run can honour is refused with the players' reason,
        // after the line the stored scripts read.
        const struct {
            const char* line;
            const char* reason;
        } reasons[] = {
            {"RUNTEST 1E999 SEC;", "RUNTEST: 1E999 is past what a count or a time can hold."},
            {"RUNTEST 18446744073709551626 TCK;",
             "RUNTEST: 18446744073709551626 is past what a count or a time can hold."},
            {"RUNTEST 1E3 TCK;", "RUNTEST: 1E3 TCK is no whole count of clocks."},
            {"FREQUENCY 1E999 HZ;", "FREQUENCY: 1E999 HZ is past what a frequency can hold."},
        };
        for (const auto& r : reasons) {
            SCOPED_TRACE(std::string(c.program) + ": " + r.line);
            const bkittest::BrokenSvfLine broken{"", r.line};
            const bkittest::Run run = convert(c, Write("reason.svf", bkittest::BrokenSvf(broken)));
            EXPECT_NE(run.code, 0);
            const std::size_t at = run.out.find(c.says + std::to_string(bkittest::kBrokenSvfLineNumber) + " ");
            EXPECT_NE(at, std::string::npos) << run.out;
            // The search starts where the line message was found, so the reason has to follow it.
            // If that message is missing, the whole text is searched and the two checks fail
            // separately.
            EXPECT_NE(run.out.find(r.reason, at == std::string::npos ? 0 : at), std::string::npos) << run.out;
        }
    }
}

TEST_F(Programs, AnyFailingInputFailsTheRun)
{
    const std::string bad = Write("bad.svf", "FOO;\n");
    const std::string good = Write("good.svf", "SDR 8 TDI (02);\n");
    // The bad input comes first and the good one after it. The later success must not hide the
    // failure, nor leave an output file behind.
    EXPECT_EQ(Exec(Program::Svf2Tke12, {"-if", bad, "-if", good, "-of", (m_dir / "o.tke").string()}), -18);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "o.tke"));
}

// svf2tke8 and svf2tke9 read their one input once and write MEM into the
// header at the end, after the file went out in pieces: the file is the
// one the pre-scan's MEM gives, its largest scan in the middle, lower-case
// and split statements beside it; with a bypassed device, as before.
TEST_F(Programs, OldConvertersWriteMemAfterTheRest)
{
    std::string svf = "STATE RESET;\nsir 8 tdi (01);\n";
    // A fixed seed gives the same text in every run, as the standard defines the sequence of this
    // generator.
    std::mt19937 rng(7);
    for (int i = 0; i < 6000; ++i) {
        // Lengths run from 8 to 64 bits, apart from one scan of 4000 bits halfway through. By then
        // much has been converted, and the largest size is still not known.
        const int bits = i == 3000 ? 4000 : 8 + i % 57;
        std::string digits(static_cast<std::size_t>((bits + 3) / 4), '0');
        for (char& d : digits)
            d = "0123456789ABCDEF"[rng() % 16];
        // The top digit holds no bit beyond the length.
        if (bits % 4)
            digits[0] = "0123456789ABCDEF"[rng() % (1u << (bits % 4))];
        svf += (i % 7 == 0 ? "sdr " : "SDR ") + std::to_string(bits) + (i % 5 == 0 ? "\n" : " ") + "TDI (" + digits +
               ") TDO (" + digits + ")\n MASK (" + digits + ");\n";
    }
    const std::string in = Write("many.svf", svf);
    const std::string out = (m_dir / "many.tke").string();
    for (Program p : {Program::Svf2Tke8, Program::Svf2Tke9}) {
        for (const bool bypassed : {false, true}) {
            std::vector<std::string> args = {in, "-o", out};
            std::vector<tke::Entry> around;
            if (bypassed) {
                // For these programs a bare number before the input is the instruction length of a
                // bypassed device, matching the entry built below.
                args.insert(args.begin(), "6");
                tke::Entry bypass;
                bypass.bypass = true;
                bypass.irLength = 6;
                around.push_back(bypass);
            }
            ASSERT_EQ(Exec(p, args), 0) << m_printed;
            const std::string file = Read(out);
            EXPECT_GT(file.size(), std::size_t{1} << 17); // written in several pieces
            // The expected file comes from the in-memory path, where the pre-scan supplies MEM
            // before the first byte is made. The file's entry is placed after the bypassed one, as
            // on the command line.
            const Result expected = Convert(p, svf, {}, around, around.size());
            ASSERT_EQ(expected.code, 0);
            EXPECT_TRUE(file == std::string(expected.file.begin(), expected.file.end()))
                << "svf2tke" << (p == Program::Svf2Tke8 ? 8 : 9) << (bypassed ? " with a bypassed device" : "");
            // MEM: the largest scan's bytes.
            EXPECT_EQ(static_cast<unsigned char>(file.at(10)) << 8 | static_cast<unsigned char>(file.at(11)), 500);
        }
    }
}

TEST_F(Programs, ThirdPartySvfFiles)
{
    const std::filesystem::path dir = std::filesystem::path(TARKON_TESTDATA_DIR) / "svf";
    // The files are optional: without the folder, or with no .svf in it, the test is skipped and
    // not failed.
    if (!std::filesystem::is_directory(dir))
        GTEST_SKIP() << "no third-party SVF files in " << dir;
    int files = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
        if (f.path().extension() != ".svf")
            continue;
        ++files;
        const std::string out = (m_dir / "x.tke").string();
        EXPECT_EQ(Exec(Program::Svf2Tke12, {"-if", f.path().string(), "-of", out}), 0) << f.path() << m_printed;
        // The older converters know no state path in STATE (these files
        // walk to DRPAUSE through the exit and update states).
        for (Program p : {Program::Svf2Tke11, Program::Svf2Tke10}) {
            EXPECT_EQ(Exec(p, {"-if", f.path().string(), "-of", out}), -18) << f.path();
            EXPECT_NE(m_printed.find("Failed at SVF line 53 "), std::string::npos) << m_printed;
        }
        EXPECT_EQ(Exec(Program::Svf2Tke9, {f.path().string(), "-o", out}), 0) << f.path() << m_printed;
    }
    if (files == 0)
        GTEST_SKIP() << "no SVF file in " << dir;
}

} // namespace

namespace {

TEST_F(Programs, VerifyUsercodeAfterTheIdCheck)
{
    const std::string epv = "! Erase the device\nSIR 8 TDI (0E);\n! Check the IDCODE\nSIR 8 TDI (01);\n"
                            "SDR 32 TDI (0) TDO (3C7E2EFB);\n! Program the device\nSIR 8 TDI (E2);\n"
                            "! Verify the USERCODE\nSIR 8 TDI (03);\nSDR 32 TDI (0) TDO (12345678);\n! End\n";
    const std::string out = (m_dir / "v.tke").string();
    // Writes the text, converts it with -verify_ues and returns the whole output as hex. The input
    // and output names are reused, so each call replaces the files of the one before.
    auto records = [&](const std::string& svf) {
        const std::string in = Write("v.svf", svf);
        EXPECT_EQ(Exec(Program::Svf2Tke10, {"-full", "-if", in, "-verify_ues", "-of", out}), 0) << m_printed;
        const std::string bytes = Read(out);
        return Hex(Bytes(bytes.begin(), bytes.end()));
    };
    // VUES (0x61), the USERCODE scans, then the rest of the file.
    EXPECT_NE(records(epv).find("14 DF 74 7E 3C 70 61 11 08 13 C0 70 12 20 13 00 00 00 00 14 1E 6A 2C 48 70 "
                                "11 08 13 47 70"),
              std::string::npos);
    EXPECT_EQ(m_printed.find("Warning"), std::string::npos) << m_printed;

    // A second erase section without its ID check: the file stays as it is.
    const std::string twice = "! Erase the device\n" + epv;
    // The missing 61 shows that the option was dropped, while the run itself still returns 0, as
    // the lambda checks.
    EXPECT_EQ(records(twice).find(" 61 "), std::string::npos);
    EXPECT_NE(m_printed.find("was generated with the synchronize enable and disable option.  SVF files with this "
                             "option cannot support the USERCODE verification option.  Continue generating TKE file "
                             "without USERCODE verification option.\n\n"),
              std::string::npos)
        << m_printed;

    std::string noComment = epv;
    // 21 is the length of the text being replaced. The statements stay as they were, so the
    // comment alone decides whether the section is recognised.
    noComment.replace(noComment.find("! Verify the USERCODE"), 21, "! Read the USERCODE");
    records(noComment);
    EXPECT_NE(m_printed.find("does not have USERCODE verification comments."), std::string::npos) << m_printed;

    const std::string in = Write("plain.svf", "SIR 8 TDI (01);\n");
    Write("v.tke", "old");
    // Without the usual erase, program and verify comments the run fails with -21 instead of going
    // on with a warning, and the old output is kept.
    EXPECT_EQ(Exec(Program::Svf2Tke10, {"-if", in, "-verify_ues", "-of", out}), -21);
    EXPECT_NE(m_printed.find("does not appear to be an Erase, Program, Verify SVF."), std::string::npos);
    EXPECT_EQ(Read(out), "old");
}

} // namespace
