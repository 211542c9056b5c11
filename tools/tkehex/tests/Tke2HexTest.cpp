// tke2hex12, tke2hex10 and tke2hex8 as programs: their files, messages and
// exit codes, and the arrays compiled by a C compiler back into the bytes.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rules/ConverterRunner.h"
#include "tools/tkehex/Tke2Hex.h"
#include "tools/tkehex/tests/TkeBytes.h"

namespace {

namespace fs = std::filesystem;
using tkehex::Dialect;
using tkehextest::Bytes;
using tkehextest::Tke;

// Gives a test its own folder under the system's temporary directory and deletes the whole tree
// when it goes out of scope. Objects that use the folder must be declared after it, because C++
// destroys locals in reverse order.
class Scratch {
public:
    Scratch()
    {
        // The pattern is a modifiable string since mkdtemp overwrites the six X characters in
        // place with the name it picked and returns a pointer into that same buffer.
        std::string pattern = (fs::temp_directory_path() / "tkehex_XXXXXX").string();
        m_dir = ::mkdtemp(pattern.data());
    }
    ~Scratch() { fs::remove_all(m_dir); }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

private:
    fs::path m_dir;
};

void WriteFile(const std::string& path, const Bytes& bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement. A
    // program started on the next line finds the complete file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}
void WriteFile(const std::string& path, const std::string& text) { WriteFile(path, Bytes(text.begin(), text.end())); }

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string. Comparing the result with "old
    // header" therefore also fails when the file has vanished, not just when it was rewritten.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a program in-process; its messages and exit code.
struct Outcome {
    int code;
    std::string messages;
};
// Calls Run without a descriptor for answers, so the default of -1 applies and a question about
// replacing an older output is answered No. Tests that expect a second success therefore start
// from a fresh Scratch folder.
Outcome Convert(Dialect dialect, const std::vector<std::string>& args)
{
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = ::open_memstream(&text, &size);
    const int code = tkehex::Run(dialect, args, out);
    // The memory stream guarantees text and size only after a flush or close, so the close has to
    // come before the Outcome is built.
    std::fclose(out);
    Outcome outcome{code, std::string(text, size)};
    // The buffer that open_memstream allocated belongs to the caller. By now the Outcome holds its
    // own copy of the text.
    std::free(text);
    return outcome;
}

// A TKE 12.1 file: SDR scans whose TDI, TDO and MASK are `bits` bits.
Bytes Tke12(int bits = 16, std::size_t padding = 0)
{
    // The parts are an eight-character version string, a setting byte, two short records, an
    // optional padding comment, one scan and the end record. Without padding, 8-bit fields give 23
    // bytes and 12-bit fields 26; several size checks below build on these totals.
    Tke t;
    for (char c : std::string("____12.1"))
        t.B(static_cast<unsigned char>(c));
    t.B(0xF2).B(0x19).N(static_cast<unsigned>(bits)).B(0x56).B(1);
    // The padding is the payload of a comment record, which the sizing walk skips. The file grows
    // to a chosen size while the declared buffers stay as the scan alone makes them.
    if (padding)
        t.B(0x63).N(padding), t.bytes.resize(t.bytes.size() + padding, 'x');
    t.B(0x12).N(static_cast<unsigned>(bits));
    for (unsigned char field : {0x13, 0x14, 0x15}) {
        t.B(field);
        // A field takes (bits + 7) / 8 bytes, the same rounding as in Walker::Block: 12 bits give
        // 2 bytes. The bytes differ from field to field, so for 12 bits TDI is 0x13, 0x38 and TDO
        // is 0x14, 0x39.
        for (int i = 0; i < (bits + 7) / 8; ++i)
            t.B(static_cast<unsigned char>(i * 37 + field));
    }
    return t.B(0x70).B(0x7F).bytes;
}

// A TKE 1.0 file as svf2tke8 writes it: MEM 4 bytes, SIR 8 with its TDI.
Bytes Tke1()
{
    Bytes file = Tke::Text("__TKE1.0");
    // Numbers here are two fixed bytes, high byte first: 00 04 is a buffer of 4, 00 08 a scan of 8
    // bits. The closing 0x00 is the last byte of the file, which Group1 reports as
    // kGroupEndRecord, and Run1 then ends with kSizingOk.
    const Bytes body = Tke().B(0xF2).B(0x12).Raw({0x00, 0x04}).B(0x01).Raw({0x00, 0x08}).B(0x03).B(0xA5).B(0x00).bytes;
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// What each legacy program reads.
Bytes ItsTke(Dialect dialect) { return dialect == Dialect::kTke8 ? Tke1() : Tke12(); }

// Puts the marker 0x65 and a two-byte CRC, high byte first, before the file. A negative `stored`
// means the matching CRC is computed; from 0 up the value is stored as given, so 0x1234 gives 65
// 12 34.
Bytes WithCrc(Bytes file, int stored = -1)
{
    // Computed before the insertion below, because the CRC covers the bytes after the three-byte
    // prefix and not the prefix itself.
    const unsigned crc = stored >= 0 ? static_cast<unsigned>(stored) : tkehex::TkeCrc(file.data(), file.size());
    file.insert(file.begin(), {0x65, static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)});
    return file;
}

// "123456789" is the usual check input for CRCs. With polynomial 0x8005, a zero start and no
// reflection its CRC is 0xFEE8, and those 16 bits read backwards are 0x177F.
TEST(TkeCrc, IsTheBitReversedCrc16)
{
    const std::string abc = "abc", digits = "123456789";
    EXPECT_EQ(tkehex::TkeCrc(reinterpret_cast<const unsigned char*>(abc.data()), abc.size()), 0xDB53);
    EXPECT_EQ(tkehex::TkeCrc(reinterpret_cast<const unsigned char*>(digits.data()), digits.size()), 0x177F);
}

// The array number goes between stem and extension, and the header takes the folder part. The rows
// cover both slash and backslash as folder separators, and a name without extension, where the
// number simply comes last.
TEST(Tke2HexNames, FollowTheOutputPath)
{
    const struct {
        const char* output;
        const char* header;
        const char* first;
    } cases[] = {
        {"out.c", "tke_file.h", "out1.c"},
        {"/tmp/x/data.c", "/tmp/x/tke_file.h", "/tmp/x/data1.c"},
        {"C:\\out\\data.c", "C:\\out\\tke_file.h", "C:\\out\\data1.c"},
        {"noext", "tke_file.h", "noext1"},
        {"dir.v2/arrays", "dir.v2/tke_file.h", "dir.v2/arrays1"}, // a dot in a folder is no extension
    };
    for (const auto& c : cases) {
        const tkehex::OutputNames names = tkehex::NamesFor(c.output);
        EXPECT_EQ(names.header, c.header) << c.output;
        EXPECT_EQ(names.Array(1), c.first) << c.output;
    }
}

// Tests both sides of the line limit. Fifteen values fill one line with no break before the
// closing brace; the sixteenth moves to a new line, and the fifteenth then keeps its comma and
// space ahead of the CR LF.
TEST(Tke2HexArrays, FifteenValuesALine)
{
    Bytes bytes(16);
    // The values run from 0xA0, so the fifteenth is 0xAE and the sixteenth 0xAF, which makes the
    // place of the break readable in the expected text.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i + 0xA0);
    const std::string fifteen = tkehex::ArrayText(1, bytes.data(), 15);
    EXPECT_EQ(fifteen,
              "\r\nunsigned char tke1[15L] = {\r\n0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, "
              "0xAB, 0xAC, 0xAD, 0xAE};\r\n");
    const std::string sixteen = tkehex::ArrayText(2, bytes.data(), 16);
    const std::string end = "0xAE, \r\n0xAF};\r\n";
    EXPECT_EQ(sixteen.substr(sixteen.size() - end.size()), end);
}

TEST(Tke2Hex12, WritesArraysHeaderAndTables)
{
    Scratch dir;
    // Twelve bits do not fill whole bytes, so this input also tests the rounding: the buffers
    // expected below have 12 / 8 + 1 = 2 bytes.
    WriteFile(dir.Path("in.tke"), WithCrc(Tke12(12)));
    const Outcome run = Convert(Dialect::kTke12, {dir.Path("in.tke"), dir.Path("out.c")});
    ASSERT_EQ(run.code, 0) << run.messages;
    EXPECT_NE(run.messages.find("Tarkon Embedded File to HEX String Converter V12.1"), std::string::npos);
    EXPECT_NE(run.messages.find("\nTarkon Embedded Files Generated:\n\n\t-" + dir.Path("out1.c") + "\n\t-" +
                                dir.Path("tke_file.h") + "\n\n"),
              std::string::npos)
        << run.messages;
    const std::string header = ReadFile(dir.Path("tke_file.h"));
    EXPECT_NE(header.find("\r\nunsigned char MaskBuf[2];\t\t/* Memory to hold MASK data. */\r\n"), std::string::npos);
    EXPECT_NE(header.find("\r\nunsigned char TdiBuf[2];\t\t\t/* Memory to hold TDI data. */\r\n"), std::string::npos);
    // The input has no loop and no LVDS record, so their maxima stay 0 and the header declares
    // null pointers in place of arrays.
    EXPECT_NE(header.find("\r\nunsigned char *HeapBuf=NULL;\t\t/* Memory to hold HEAP data. */\r\n"),
              std::string::npos);
    EXPECT_NE(header.find("\r\nLVDSPair * LVDSBuf = NULL;\t/* Memory to hold LVDS Pair. */\r\n"), std::string::npos);
    // The 26 bytes of the file plus the three of the CRC prefix give 29. The prefix is part of the
    // embedded data, which is why the array's text is expected to start with 0x65.
    const std::size_t size = Tke12(12).size() + 3;
    EXPECT_NE(header.find("\r\nextern unsigned char tke1[" + std::to_string(size) + "L];\r\n"), std::string::npos);
    const std::string tail = "unsigned char *tkeArray[1] = {tke1};\r\nlong g_pArraySizes[ 1 ] = { " +
                             std::to_string(size) + "L };";
    // Compares the very end of the header, so the sizes table must be the last thing in it, with
    // no line end after the closing brace and semicolon.
    EXPECT_EQ(header.substr(header.size() - tail.size()), tail);
    const std::string start = "\r\nunsigned char tke1[" + std::to_string(size) + "L] = {\r\n0x65, ";
    EXPECT_EQ(ReadFile(dir.Path("out1.c")).substr(0, start.size()), start);
}

// One byte more than an array may hold, so the second array gets exactly one value. That value is
// 0x7F, the end record of the file.
TEST(Tke2Hex12, SplitsAt60000Bytes)
{
    Scratch dir;
    Bytes file = Tke12(8);
    // For 8-bit fields this is 23 + 4 = 27, which leaves 59,974 bytes of padding. A count of that
    // size needs three 7-bit groups, as assumed here; the assertion on 60001 below catches an
    // error in this sum.
    const std::size_t base = file.size() + 4; // comment opcode and its three-byte count
    WriteFile(dir.Path("in.tke"), Tke12(8, 60001 - base));
    ASSERT_EQ(Tke12(8, 60001 - base).size(), 60001u);
    ASSERT_EQ(Convert(Dialect::kTke12, {dir.Path("in.tke"), dir.Path("a.c")}).code, 0);
    const std::string header = ReadFile(dir.Path("tke_file.h"));
    EXPECT_NE(header.find("extern unsigned char tke2[1L];"), std::string::npos);
    EXPECT_NE(header.find("short int     tkearrays = 2;"), std::string::npos);
    EXPECT_NE(header.find("long g_pArraySizes[ 2 ] = { 60000L, 1L };"), std::string::npos);
    EXPECT_EQ(ReadFile(dir.Path("a2.c")), "\r\nunsigned char tke2[1L] = {\r\n0x7F};\r\n");
}

// The only scan field is a 20-bit DMASK, so TDI gets the null form, while TdoBuf is still expected
// with 20 / 8 + 1 = 3 bytes, the same size as DMASKBuf.
TEST(Tke2Hex12, TdoBufferFromDmaskAndNullFormsWithoutScans)
{
    Scratch dir;
    Bytes dmask = Tke::Text("____12.1");
    const Bytes body = Tke().B(0xF2).B(0x12).N(20).B(0x62).Raw({1, 2, 3}).B(0x70).B(0x7F).bytes;
    dmask.insert(dmask.end(), body.begin(), body.end());
    WriteFile(dir.Path("in.tke"), dmask);
    ASSERT_EQ(Convert(Dialect::kTke12, {dir.Path("in.tke"), dir.Path("o.c")}).code, 0);
    const std::string header = ReadFile(dir.Path("tke_file.h"));
    EXPECT_NE(header.find("\r\nunsigned char TdoBuf[3];\t\t\t/* Memory to hold TDO data. */\r\n"), std::string::npos);
    EXPECT_NE(header.find("\r\nunsigned char *TdiBuf=NULL;\t\t/* Memory to hold TDI data. */\r\n"), std::string::npos);
    EXPECT_NE(header.find("\r\nunsigned char DMASKBuf[3];\t\t/* Memory to hold DMASK data. */\r\n"),
              std::string::npos);
}

// Each row breaks the input in a different way: a stored CRC that does not match, a version that
// is not accepted, a byte that the strict walk refuses inside a scan, and a file with no bytes at
// all.
TEST(Tke2Hex12, FailuresGiveTheirCodeAndLeaveOldOutputs)
{
    const struct {
        const char* name;
        Bytes input;
        int code;
        const char* text;
    } cases[] = {
        {"crc", WithCrc(Tke12(), 0x1234), -6, "crc verification error"},
        {"version", Tke::Text("____11.1\xF2\x7F"), -3, "wrong file type"},
        {"stream", Tke::Text("____12.1\xF2\x12\x08\x47\x00\x70\x7F"), -4, "file error"},
        {"empty", {}, -3, "wrong file type"},
    };
    for (const auto& c : cases) {
        Scratch dir;
        WriteFile(dir.Path("in.tke"), c.input);
        // Older outputs are put in place before the run, so the checks at the end can tell a file
        // left alone from one that was rewritten or removed.
        WriteFile(dir.Path("out1.c"), std::string("old array"));
        WriteFile(dir.Path("tke_file.h"), std::string("old header"));
        const Outcome run = Convert(Dialect::kTke12, {dir.Path("in.tke"), dir.Path("out.c")});
        EXPECT_EQ(run.code, c.code) << c.name;
        EXPECT_NE(run.messages.find(std::string("Failed due to ") + c.text + "\n\n+=======+\n| FAIL! |\n+=======+\n\n"),
                  std::string::npos)
            << c.name << run.messages;
        EXPECT_EQ(ReadFile(dir.Path("out1.c")), "old array") << c.name;
        EXPECT_EQ(ReadFile(dir.Path("tke_file.h")), "old header") << c.name;
    }
}

// A stored CRC of 0 means that there is nothing to compare, so the same body passes with 0 and
// fails with 0xBEEF. Both runs share a folder: the first one fails and leaves no output that the
// second would have to ask about.
TEST(Tke2Hex12, ChecksTheCrcUnlessItIsZero)
{
    Scratch dir;
    WriteFile(dir.Path("bad.tke"), WithCrc(Tke12(), 0xBEEF));
    const Outcome bad = Convert(Dialect::kTke12, {dir.Path("bad.tke"), dir.Path("o.c")});
    EXPECT_EQ(bad.code, -6);
    // The two calls make separate but equal vectors, and both temporaries live until the end of
    // this statement, so the pointer stays valid during the call.
    const unsigned crc = tkehex::TkeCrc(Tke12().data(), Tke12().size());
    char line[64];
    // The precision of 4 pads the calculated value with leading zeros to four digits, so the
    // expected text holds for small CRCs too.
    std::snprintf(line, sizeof line, "Expected CRC:   0xBEEF\nCalculated CRC: 0x%.4X\n", crc);
    EXPECT_NE(bad.messages.find(line), std::string::npos) << bad.messages;
    WriteFile(dir.Path("zero.tke"), WithCrc(Tke12(), 0));
    EXPECT_EQ(Convert(Dialect::kTke12, {dir.Path("zero.tke"), dir.Path("o.c")}).code, 0);
}

TEST(Tke2Hex12, AcceptsEveryVersionItReads)
{
    // A body with the records the 2.0 and 3.0 writers use: vendor, MEM, a
    // header, a loop with varying data, a polling loop and a long scan in
    // chunks.
    const Bytes body = Tke()
                           .B(0xF1).B(0x56).B(1).B(0x19).N(64).B(0x0B).N(1000000)
                           .B(0x09).N(1).B(0x13).B(0x00).B(0x70)
                           .B(0x32).B(0x60).N(8).B(0x33).N(2).Raw({0x23, 0x01, 0x12, 0x08, 0x13, 0x55, 0x70}).B(0x59)
                           .Raw({0x00, 0x01, 0x00, 0x02})
                           .B(0x66).N(3).N(9).Raw({0x12, 0x08, 0x13, 0x00, 0x5A, 0x70, 0x1A, 0x0A, 0x59})
                           .B(0x30).N(2).B(0x12).N(16).B(0x13).Raw({0x00, 1, 2}).B(0x70).B(0x31).N(2)
                           .B(0x7F)
                           .bytes;
    for (const char* version : {"__TKE2.0", "__TKE3.0", "____12.0", "____12.1"}) {
        for (bool crc : {false, true}) {
            Bytes file = Tke::Text(version);
            file.insert(file.end(), body.begin(), body.end());
            // A new folder for each combination, since a tke_file.h left by the run before would
            // be kept and the checks below would read the older header.
            Scratch dir;
            WriteFile(dir.Path("in.tke"), crc ? WithCrc(file) : file);
            const Outcome run = Convert(Dialect::kTke12, {dir.Path("in.tke"), dir.Path("o.c")});
            EXPECT_EQ(run.code, 0) << version << (crc ? " with CRC" : "") << run.messages;
            const std::string header = ReadFile(dir.Path("tke_file.h"));
            // A heap of 8 bytes is declared with exactly 8, while the polling block of 9 bytes
            // gets 10. The largest TDI is the 16-bit scan near the end, not the 8-bit ones inside
            // the loops, and 16 / 8 + 1 gives 3.
            EXPECT_NE(header.find("HeapBuf[8];"), std::string::npos) << version;
            EXPECT_NE(header.find("LCOUNTBuf[ 10 ];"), std::string::npos) << version;
            EXPECT_NE(header.find("TdiBuf[3];"), std::string::npos) << version;
        }
    }
}

// tke2hex12 tells its failures apart, -2 for a missing input and -5 for a wrong number of
// arguments. The two legacy programs end with 1 for too few arguments as well as too many.
TEST(Tke2Hex12, MissingInputAndWrongArguments)
{
    Scratch dir;
    const Outcome missing = Convert(Dialect::kTke12, {dir.Path("none.tke"), dir.Path("o.c")});
    EXPECT_EQ(missing.code, -2);
    EXPECT_NE(missing.messages.find("Failed due to can't find the file"), std::string::npos);
    const Outcome usage = Convert(Dialect::kTke12, {"only-one"});
    EXPECT_EQ(usage.code, -5);
    EXPECT_NE(usage.messages.find("Usage: tke2hex < tke_file > < hex_file >\n\n"), std::string::npos);
    EXPECT_EQ(Convert(Dialect::kTke10, {}).code, 1);
    EXPECT_EQ(Convert(Dialect::kTke8, {"a", "b", "c"}).code, 1);
}

// The folders of the output path do not exist. The message names tke_file.h and not an array, in
// keeping with OutputFiles, which puts the header first.
TEST(Tke2Hex12, AnUnwritableFolderFailsWithFileError)
{
    Scratch dir;
    WriteFile(dir.Path("in.tke"), Tke12());
    const Outcome run = Convert(Dialect::kTke12, {dir.Path("in.tke"), dir.Path("no/such/o.c")});
    EXPECT_EQ(run.code, -4);
    EXPECT_NE(run.messages.find("Failed to write file '" + dir.Path("no/such/tke_file.h") + "'"), std::string::npos);
}

// The content is valid in each row, so a refusal can come from the name alone. A second dot in the
// file name refuses it, even before .tke, while the case of the extension does not matter.
TEST(Tke2HexLegacy, NameCheckBeforeContent)
{
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {{"prog.a.tke", false}, {"prog.bin", false}, {"PROG.TKE", true}, {"prog", false}};
    for (Dialect dialect : {Dialect::kTke10, Dialect::kTke8}) {
        for (const auto& c : cases) {
            Scratch dir;
            WriteFile(dir.Path(c.name), ItsTke(dialect));
            const Outcome run = Convert(dialect, {dir.Path(c.name), dir.Path("o.c")});
            EXPECT_EQ(run.code, c.accepted ? 0 : 1) << c.name;
            EXPECT_EQ(run.messages.find("Is Not An Tarkon Embedded File") == std::string::npos, c.accepted)
                << c.name << run.messages;
        }
    }
    Scratch dir;
    // The dot here is in the folder name, which must not count as a second dot of the file name.
    fs::create_directory(dir.Path("v1.2"));
    WriteFile(dir.Path("v1.2/prog.tke"), Tke12());
    EXPECT_EQ(Convert(Dialect::kTke10, {dir.Path("v1.2/prog.tke"), dir.Path("o.c")}).code, 0);
    const Outcome missing = Convert(Dialect::kTke10, {dir.Path("none.tke"), dir.Path("o.c")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.messages.find("\n" + dir.Path("none.tke") + " File not found!\n"), std::string::npos);
}

// A record the sizing walk does not know: the run fails with its place and
// the old outputs stand.
TEST(Tke2HexSizing, AnUnknownRecordFailsTheRunWithItsOffset)
{
    // The offsets follow from the layout. The version string fills 0 to 7 and the setting byte is
    // 8. For 2.0 and 12.1 the unknown byte comes next, at 9; for 1.0 the MEM record takes 9 to 11,
    // so it is at 12.
    const struct {
        Dialect dialect;
        Bytes input;
        int code;
    } cases[] = {
        {Dialect::kTke8, Tke{Tke::Text("__TKE1.0")}.Raw({0xF2, 0x12, 0x00, 0x04, 0x15, 0x00, 0x64, 0x00}).bytes, 1},
        {Dialect::kTke10, Tke::Text("__TKE2.0\xF2\x2D\x7F"), 1},
        {Dialect::kTke12, Tke::Text("____12.1\xF2\x2D\x7F"), -4},
    };
    for (const auto& c : cases) {
        Scratch dir;
        WriteFile(dir.Path("in.tke"), c.input);
        WriteFile(dir.Path("tke_file.h"), std::string("old header"));
        const Outcome run = Convert(c.dialect, {dir.Path("in.tke"), dir.Path("out.c")});
        EXPECT_EQ(run.code, c.code) << run.messages;
        const char* expected = c.dialect == Dialect::kTke8 ? "record 0x15 at offset 12 is not known" : "record 0x2D at offset 9 is not known";
        EXPECT_NE(run.messages.find(dir.Path("in.tke") + ": " + expected), std::string::npos) << run.messages;
        // The message must not claim outputs, and the checks after it confirm that the old header
        // kept its text and no array file appeared.
        EXPECT_EQ(run.messages.find("Files Generated"), std::string::npos) << run.messages;
        EXPECT_EQ(ReadFile(dir.Path("tke_file.h")), "old header");
        EXPECT_FALSE(fs::exists(dir.Path("out1.c")));
    }
}

// The first byte matches neither a version string nor a kind the program knows. The run has to end
// before the header is created.
TEST(Tke2HexLegacy, UnknownKindWritesNothing)
{
    Scratch dir;
    WriteFile(dir.Path("x.tke"), Bytes{0x42, 1, 2});
    const Outcome run = Convert(Dialect::kTke10, {dir.Path("x.tke"), dir.Path("o.c")});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.messages.find("is not Valid for qorCODE or Tarkon."), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.Path("tke_file.h")));
}

// A file of this kind gets no separate array file: its bytes go into tke_file.h itself, parameters
// included, hence 12 values. The numbers are stored high byte first, so 01 2C is 300 and 04 00 is
// 1024. The device byte is one less than the count printed, and 100 bits need 13 bytes of buffer.
TEST(Tke2HexLegacy, PackedStreamHeaderHoldsTheStream)
{
    Scratch dir;
    // Kind 0x0F, 2 devices, erase 300 ms, row time 5 ms, 1024 rows, DR 100 bits, verify end 7.
    const Bytes stream = {0x0F, 0x02, 0x01, 0x2C, 0x05, 0x04, 0x00, 0x00, 0x64, 0x00, 0x07, 0xAB};
    WriteFile(dir.Path("s.tke"), stream);
    const Outcome run = Convert(Dialect::kTke8, {dir.Path("s.tke"), dir.Path("o.c")});
    ASSERT_EQ(run.code, 0) << run.messages;
    EXPECT_NE(run.messages.find("\nqorHEX File (" + dir.Path("s.tke") + ") Generated.\n"), std::string::npos);
    EXPECT_EQ(ReadFile(dir.Path("tke_file.h")),
              "\r\n/*qorSTREAM File on QOR programming.*/"
              "\r\n/*The number of devices in the chain is 3.*/"
              "\r\n/*The bulk erase time is 300 mS.*/"
              "\r\n/*The row programming time is 5 mS.*/"
              "\r\n/*The number of rows for programming is 1024.*/"
              "\r\n/*The combined length of the data registers 100.*/"
              "\r\n/*The location where bulk erase verify end is 7.*/"
              "\r\nunsigned char buffer[13]; /*allocate memory to process the data*/\r\n"
              "\r\nunsigned char qorstream[12] = {\r\n"
              "0x0F, 0x02, 0x01, 0x2C, 0x05, 0x04, 0x00, 0x00, 0x64, 0x00, 0x07, 0xAB};\r\n");
    EXPECT_FALSE(fs::exists(dir.Path("o1.c")));
}

// The 16-bit TDI gives 16 / 8 + 1 = 3 bytes. Unlike tke2hex12's header, this one has a CRCBuf line
// and no table of array sizes.
TEST(Tke2HexLegacy, Tke10HeaderForm)
{
    Scratch dir;
    Bytes file = Tke::Text("__TKE2.0");
    const Bytes body = Tke().B(0xF2).B(0x12).N(16).B(0x13).Raw({1, 2}).B(0x70).B(0x7F).bytes;
    file.insert(file.end(), body.begin(), body.end());
    WriteFile(dir.Path("p.tke"), file);
    const Outcome run = Convert(Dialect::kTke10, {dir.Path("p.tke"), dir.Path("o.c")});
    ASSERT_EQ(run.code, 0) << run.messages;
    EXPECT_NE(run.messages.find("\nTarkon Embedded Files Generated:\n\t-"), std::string::npos);
    const std::string header = ReadFile(dir.Path("tke_file.h"));
    EXPECT_NE(header.find("\r\nunsigned char TdiBuf[3];   /*memory to hold input data*/\r\n"), std::string::npos);
    EXPECT_NE(header.find("\r\nunsigned char *TdoBuf=NULL; /*memory to hold output data*/\r\n"), std::string::npos);
    EXPECT_NE(header.find("\r\nunsigned char *CRCBuf=NULL; /*memory to hold CRC data*/\r\n"), std::string::npos);
    EXPECT_EQ(header.find("g_pArraySizes"), std::string::npos);
}

// The generated C, compiled with a test program that writes every array
// back out, gives the input's bytes.
void ExpectCompilesToTheBytes(Dialect dialect, const Bytes& input)
{
    Scratch dir;
    WriteFile(dir.Path("in.tke"), input);
    ASSERT_EQ(Convert(dialect, {dir.Path("in.tke"), dir.Path("arr.c")}).code, 0);
    // Rounds up, so a last, partly filled array is counted. For the 12.1 input below, 130,051
    // bytes give 3.
    const std::size_t arrays = (input.size() + 59999) / 60000;
    // The test program takes the sizes with sizeof from the extern declarations, because the
    // tke2hex10 header has no g_pArraySizes to read them from.
    std::string sizes;
    for (std::size_t i = 1; i <= arrays; ++i)
        sizes += "sizeof tke" + std::to_string(i) + ", ";
    // The order of the first lines matters: stdio.h supplies NULL and the typedef supplies
    // LVDSPair, and the generated header can use both without defining them.
    WriteFile(dir.Path("main.c"),
              "#include <stdio.h>\n"
              "typedef struct { int a, b; } LVDSPair;\n"
              "#include \"tke_file.h\"\n"
              "static const unsigned long sizes[] = { " + sizes + "};\n"
              "int main(int argc, char** argv) {\n"
              "  FILE* out = fopen(argv[1], \"wb\");\n"
              "  for (int i = 0; i < tkearrays; ++i) fwrite(tkeArray[i], 1, sizes[i], out);\n"
              "  return fclose(out) != 0;\n"
              "}\n");
    std::vector<std::string> args = {"-std=c99", "-w", "-o", dir.Path("back"), dir.Path("main.c")};
    for (std::size_t i = 1; i <= arrays; ++i)
        args.push_back(dir.Path("arr" + std::to_string(i) + ".c"));
    ASSERT_TRUE(rules::RunProcess("/usr/bin/cc", args, dir.Path("")).Succeeded());
    ASSERT_TRUE(rules::RunProcess(dir.Path("back"), {dir.Path("bytes.out")}, dir.Path("")).Succeeded());
    const std::string back = ReadFile(dir.Path("bytes.out"));
    EXPECT_EQ(Bytes(back.begin(), back.end()), input);
}

// 64-bit fields and 130,000 bytes of padding make 130,048 bytes, and the CRC prefix adds 3. The
// data is thus spread over two full arrays and a third of 10,051 bytes.
TEST(Tke2HexCompiled, Tke12ArraysGiveTheFileBack) { ExpectCompilesToTheBytes(Dialect::kTke12, WithCrc(Tke12(64, 130000))); }

TEST(Tke2HexCompiled, Tke10ArraysGiveTheFileBack)
{
    Bytes file = Tke::Text("__TKE3.0");
    const Bytes body = Tke().B(0xF2).B(0x12).N(16).B(0x13).Raw({1, 2}).B(0x70).B(0x7F).bytes;
    file.insert(file.end(), body.begin(), body.end());
    ExpectCompilesToTheBytes(Dialect::kTke10, file);
}

// Each SVF-to-TKE converter and the TKE-to-C converter that reads its file,
// run as a user runs them on an SVF with a clock slow enough to be written
// as a FREQUENCY record: the C compiles, and the buffers its header
// declares hold the 32-bit scan.
TEST(Tke2HexCompiled, EachConverterPairDeclaresBuffersForItsScans)
{
    // The 32-bit scan needs 4 bytes, which is what the 1.0 files give as MEM. The other programs
    // declare 32 / 8 + 1 = 5.
    const struct {
        const char* svf2tke;
        bool option; // -infile before the SVF
        const char* tke2hex;
        int bytes; // what a 32-bit scan's buffer holds: the file's MEM for 1.0, bits/8+1 for the others
    } pairs[] = {
        {"svf2tke8", false, "tke2hex8", 4},   {"svf2tke9", false, "tke2hex8", 4},
        {"svf2tke10", true, "tke2hex10", 5},  {"svf2tke10", true, "tke2hex12", 5},
        {"svf2tke11", true, "tke2hex12", 5},  {"svf2tke12", true, "tke2hex12", 5},
    };
    const std::string bin = TARKON_BIN_DIR;
    for (const auto& pair : pairs) {
        const std::string name = std::string(pair.svf2tke) + "+" + pair.tke2hex;
        Scratch dir;
        WriteFile(dir.Path("f.svf"), std::string("FREQUENCY 1E5 HZ;\nSIR 8 TDI (16);\n"
                                                 "SDR 32 TDI (0) TDO (12345678) MASK (FFFFFFFF);\n"));
        std::vector<std::string> svfArgs = {dir.Path("f.svf")};
        if (pair.option)
            svfArgs.insert(svfArgs.begin(), "-infile");
        ASSERT_TRUE(rules::RunProcess(bin + "/" + pair.svf2tke, svfArgs, dir.Path("")).Succeeded()) << name;
        std::string said;
        ASSERT_TRUE(rules::RunProcess(bin + "/" + pair.tke2hex, {dir.Path("f.tke"), dir.Path("o.c")}, dir.Path(""), said)
                        .Succeeded())
            << name << said;
        // SHOW tells an array from a pointer: the address of an array equals the address it decays
        // to, while a null pointer variable has an address different from its value. Without this
        // check, sizeof alone could take the size of a pointer for that of a buffer.
        WriteFile(dir.Path("main.c"),
                  "#include <stdio.h>\n"
                  "typedef struct { int a, b; } LVDSPair;\n"
                  "#include \"tke_file.h\"\n"
                  "#define SHOW(b) printf(#b \" %s %u\\n\", (void*)&b == (void*)b ? \"array\" : \"pointer\", (unsigned)sizeof b)\n"
                  "int main(void) { SHOW(MaskBuf); SHOW(TdiBuf); SHOW(TdoBuf); return 0; }\n");
        std::string compiler;
        // Linking o1.c alone is enough, as the file from this short SVF fits in one array.
        ASSERT_TRUE(rules::RunProcess("/usr/bin/cc",
                                      {"-std=c99", "-w", "-o", dir.Path("sizes"), dir.Path("main.c"), dir.Path("o1.c")},
                                      dir.Path(""), compiler)
                        .Succeeded())
            << name << compiler;
        std::string sizes;
        ASSERT_TRUE(rules::RunProcess(dir.Path("sizes"), {}, dir.Path(""), sizes).Succeeded()) << name;
        const std::string b = std::to_string(pair.bytes);
        EXPECT_EQ(sizes, "MaskBuf array " + b + "\nTdiBuf array " + b + "\nTdoBuf array " + b + "\n") << name;
    }
}

// tke2hex12 as a user starts it from a shell, stopped by a signal while it
// writes. One of the arrays is a FIFO that a reader opened but does not
// drain: the run cannot get past it, so the signal lands while the other
// outputs are written (or waiting to be put in place) whatever the
// machine's speed.
class StoppedRun {
public:
    StoppedRun(const std::string& input, const std::string& output, const std::string& fifo, const std::string& answers)
    {
        // Opened before the program starts, so the FIFO already has a reader when the run opens it
        // for writing. O_NONBLOCK lets this open return while there is no writer yet, and
        // O_CLOEXEC keeps the read end out of the child.
        m_fifo = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t stops, none;
        sigemptyset(&stops);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            sigaddset(&stops, signal);
        // The child would otherwise inherit the signal mask of the test process, and a stop signal
        // blocked there would never end the run.
        sigemptyset(&none);
        // As from an interactive shell: the stop signals end the program.
        posix_spawnattr_setsigdefault(&attr, &stops);
        posix_spawnattr_setsigmask(&attr, &none);
        // posix_spawn applies the default-signal set and the mask only when these flags ask for
        // them.
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        // The older tke_file.h may be replaced.
        posix_spawn_file_actions_addopen(&actions, 0, answers.c_str(), O_RDONLY, 0);
        std::string program = std::string(TARKON_BIN_DIR) + "/tke2hex12";
        // argv takes pointers to modifiable characters, so the constant parameters are copied into
        // local strings that outlive the spawn call.
        std::string in = input, out = output;
        char* argv[] = {program.data(), in.data(), out.data(), nullptr};
        // After a failure the pid is set to -1, the value that ReachedTheFifo and the destructor
        // recognise as no child to wait for.
        if (m_fifo < 0 || ::posix_spawn(&m_pid, program.c_str(), &actions, &attr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    ~StoppedRun()
    {
        // Skipped once the child has been reaped, because its pid may then belong to another
        // process. The test for a positive pid matters as well: kill with -1 addresses every
        // process the user may signal.
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_fifo >= 0)
            ::close(m_fifo);
    }

    // Waits until the run writes into the FIFO (every output before it is
    // written by then) and takes its first bytes; false when it ended
    // first. The bound only keeps a broken run from holding the test.
    bool ReachedTheFifo()
    {
        // Up to 1200 polls of at most 100 ms each, so about two minutes at the longest.
        for (int waited = 0; m_pid > 0 && waited < 1200; ++waited) {
            struct pollfd fd = {m_fifo, POLLIN, 0};
            // Asks for POLLIN itself, since poll also returns when the writer has merely closed
            // its end, and that does not show that data arrived.
            if (::poll(&fd, 1, 100) > 0 && (fd.revents & POLLIN)) {
                char some[512];
                // Takes 512 bytes at most. A full array has about 360,000 characters of text, far
                // more than a pipe holds by default, so the writer stays blocked after this read.
                if (::read(m_fifo, some, sizeof some) > 0)
                    return true;
            }
            // A child that ended is reaped here, and m_ended keeps the destructor from signalling
            // or waiting for it again.
            if (::waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
                m_ended = true;
                return false;
            }
        }
        return false;
    }
    // The signal, and the signal that ended the run (0: it exited).
    int StopWith(int signal)
    {
        ::kill(m_pid, signal);
        ::waitpid(m_pid, &m_status, 0);
        m_ended = true;
        return WIFSIGNALED(m_status) ? WTERMSIG(m_status) : 0;
    }

private:
    pid_t m_pid = -1;
    int m_fifo = -1;
    int m_status = 0;
    bool m_ended = false;
};

TEST(Tke2HexStopped, TheOldOutputsStandAndNoTemporaryIsLeft)
{
    constexpr std::size_t kArrays = 260; // more than any fixed table of stop removals would hold
    // The padding count takes four bytes here, so the file is 23 + 5 bytes longer than the
    // padding. The first 259 arrays are full, and the last has 128 bytes, whose text is under a
    // thousand characters.
    const Bytes input = Tke12(8, (kArrays - 1) * 60000 + 100);
    ASSERT_EQ((input.size() + 59999) / 60000, kArrays);
    const struct {
        const char* name;
        int signal;
        std::size_t fifo; // the array that is a FIFO
        bool holds;       // its text outgrows the pipe: the run waits there
    } cases[] = {
        {"Ctrl-C, FIFO second", SIGINT, 2, true},
        {"Ctrl-C, FIFO before the last", SIGINT, kArrays - 1, true},
        {"SIGTERM, FIFO second", SIGTERM, 2, true},
        {"SIGTERM, FIFO before the last", SIGTERM, kArrays - 1, true},
        // The terminal closed, or Ctrl-\ typed: stops as the others are.
        {"SIGHUP, FIFO second", SIGHUP, 2, true},
        {"SIGQUIT, FIFO before the last", SIGQUIT, kArrays - 1, true},
        // The last array's text fits the pipe: the signal lands somewhere
        // near the end of the run, the renames included.
        {"Ctrl-C, FIFO last", SIGINT, kArrays, false},
    };
    // SIGQUIT ends the run with a core dump: none is written.
    rlimit core{};
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &core), 0);
    // Lowers the soft limit alone. Child processes inherit it, so it has to be set before the
    // first run starts.
    core.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &core), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch dir;
        WriteFile(dir.Path("in.tke"), input);
        // Collects the names the folder must hold after the stop: the input, the header and all
        // arrays, the FIFO among them. A temporary file left behind would show up as an extra
        // name.
        std::vector<std::string> names = {"in.tke", "tke_file.h"};
        WriteFile(dir.Path("tke_file.h"), std::string("old header"));
        for (std::size_t i = 1; i <= kArrays; ++i) {
            const std::string name = "out" + std::to_string(i) + ".c";
            names.push_back(name);
            if (i == c.fifo)
                ASSERT_EQ(::mkfifo(dir.Path(name).c_str(), 0600), 0);
            else
                WriteFile(dir.Path(name), "old " + std::to_string(i));
        }
        // The answers lie in a folder of their own, so that their file does not appear in the
        // listing of the output folder. They hold 261 characters, one for the header and one for
        // each of the 260 arrays.
        Scratch answers;
        // Yes to the older header and to each older array.
        WriteFile(answers.Path("yes"), std::string(kArrays + 1, 'y'));
        // Declared after both folders, so that if an assertion ends the test early, the child is
        // killed before its files are deleted.
        StoppedRun run(dir.Path("in.tke"), dir.Path("out.c"), dir.Path("out" + std::to_string(c.fifo) + ".c"),
                       answers.Path("yes"));
        ASSERT_TRUE(run.ReachedTheFifo());
        // Relies on the assertion above: ReachedTheFifo returns true only for a child that was
        // started and has not been reaped, so the signal goes to the right process.
        const int end = run.StopWith(c.signal);
        // When the last array is the FIFO, the run may finish before the signal reaches it. The
        // wait then reports a normal exit, which StopWith returns as 0.
        EXPECT_TRUE(end == c.signal || (!c.holds && end == 0)) << end;

        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir.Path("")))
            left.push_back(entry.path().filename().string());
        // Directory entries come in no particular order, so both lists are sorted before they are
        // compared.
        std::sort(left.begin(), left.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(left, names) << "no temporary file or folder is left";
        const bool newHeader = ReadFile(dir.Path("tke_file.h")) != "old header";
        std::size_t replaced = 0;
        // The FIFO is left out before ReadFile is called, because opening it for reading would
        // wait for a writer that no longer exists. The count is thus 0 for the old set and 259 for
        // the new one; a number between them means a mixed set.
        for (std::size_t i = 1; i <= kArrays; ++i)
            replaced += i != c.fifo && ReadFile(dir.Path("out" + std::to_string(i) + ".c")) != "old " + std::to_string(i);
        EXPECT_EQ(replaced, newHeader ? kArrays - 1 : 0) << "the old set or the whole new one; header new: " << newHeader;
        if (c.holds) {
            EXPECT_FALSE(newHeader) << "a run stopped before its end replaces nothing";
        }
    }
}

// The installed programs: 8-bit exit codes, and the copies where tarkon
// looks for each player version.
TEST(Tke2HexPrograms, RunFromTheirPlayerFolders)
{
    Scratch dir;
    WriteFile(dir.Path("in.tke"), WithCrc(Tke12(), 0x0101));
    const std::string bin = TARKON_BIN_DIR;
    const rules::ProcessResult crc =
        rules::RunProcess(bin + "/TarkonEmbedded/Version12/tke2hex12", {dir.Path("in.tke"), dir.Path("o.c")}, "");
    ASSERT_TRUE(crc.started && crc.exited);
    // The system passes on only the low 8 bits of an exit code, so -6 arrives as 250. The cast to
    // a signed byte turns it back into -6.
    EXPECT_EQ(static_cast<std::int8_t>(crc.exitCode), -6);
    WriteFile(dir.Path("ok10.tke"), Tke12());
    WriteFile(dir.Path("ok8.tke"), Tke1());
    // The second run finds the first one's tke_file.h and o1.c, and is told
    // Yes to each.
    for (const char* program : {"10/tke2hex10", "8/tke2hex8"}) {
        // The first character of the program path chooses the input: '8' takes the 1.0 file, and
        // the '1' of "10/tke2hex10" takes the other.
        const std::string input = dir.Path(std::string("ok") + (program[0] == '8' ? "8" : "10") + ".tke");
        std::string said;
        const rules::ProcessResult run = rules::RunProcess(bin + "/TarkonEmbedded/Version" + program,
                                                           {input, dir.Path("o.c")}, "", said, nullptr, "yy");
        EXPECT_TRUE(run.Succeeded()) << program << said;
    }
}

// The files svf2tke8 and svf2tke10 write, cut after every byte, through
// the programs that read them as a user runs them: each cut fails, names
// where the file ends short and writes nothing; the whole file passes.
TEST(Tke2HexPrograms, AFileCutShortFailsWithItsPlaceAndWritesNothing)
{
    const std::string bin = TARKON_BIN_DIR;
    const struct {
        const char* svf2tke;
        bool option; // -infile before the SVF
        const char* tke2hex;
    } pairs[] = {
        {"svf2tke8", false, "tke2hex8"},
        {"svf2tke10", true, "tke2hex10"},
        {"svf2tke10", true, "tke2hex12"},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(std::string(pair.svf2tke) + "+" + pair.tke2hex);
        Scratch dir;
        WriteFile(dir.Path("f.svf"), std::string("SIR 8 TDI (16);\nSDR 32 TDI (0) TDO (12345678) MASK (FFFFFFFF);\n"
                                                 "RUNTEST 100 TCK;\nSDR 16 TDI (00FF);\n"));
        std::vector<std::string> svfArgs = {dir.Path("f.svf")};
        if (pair.option)
            svfArgs.insert(svfArgs.begin(), "-infile");
        ASSERT_TRUE(rules::RunProcess(bin + "/" + pair.svf2tke, svfArgs, dir.Path("")).Succeeded());
        const std::string whole = ReadFile(dir.Path("f.tke"));
        std::string said;
        // The whole file has to pass first. Otherwise the failures of the shorter copies would not
        // show that the cut was their cause.
        ASSERT_TRUE(
            rules::RunProcess(bin + "/" + pair.tke2hex, {dir.Path("f.tke"), dir.Path("o.c")}, dir.Path(""), said)
                .Succeeded())
            << said;
        ASSERT_TRUE(fs::exists(dir.Path("o1.c")));
        // One folder serves all the cuts of a pair. That works because a failed run must leave
        // neither an array nor a header, which is checked after each cut.
        Scratch cuts;
        // The cuts start one byte past an eight-byte version string and go up to one byte short of
        // the whole file.
        for (std::size_t size = 9; size < whole.size(); ++size) {
            WriteFile(cuts.Path("t.tke"), whole.substr(0, size));
            said.clear();
            const rules::ProcessResult run = rules::RunProcess(
                bin + "/" + pair.tke2hex, {cuts.Path("t.tke"), cuts.Path("o.c")}, cuts.Path(""), said);
            ASSERT_TRUE(run.started && run.exited) << size;
            EXPECT_NE(run.exitCode, 0) << size << said;
            EXPECT_EQ(said.find("Files Generated"), std::string::npos) << size << said;
            const std::string head = cuts.Path("t.tke") + ": the file ends ";
            const std::size_t at = said.find(head);
            ASSERT_NE(at, std::string::npos) << size << said;
            const std::size_t offset = said.find("offset ", at);
            // Must stop the test when the word is not found: adding 7 to npos wraps round to 6,
            // and the number would be read from an unrelated place in the message.
            ASSERT_NE(offset, std::string::npos) << said;
            // The 7 skips "offset " and stoul stops at the first character that is not a digit.
            // The place named may be the start of the broken record or the end of the file, so it
            // can equal the size but not exceed it.
            EXPECT_LE(std::stoul(said.substr(offset + 7)), size) << said;
            EXPECT_FALSE(fs::exists(cuts.Path("o1.c"))) << size;
            EXPECT_FALSE(fs::exists(cuts.Path("tke_file.h"))) << size;
        }
    }
}

} // namespace
