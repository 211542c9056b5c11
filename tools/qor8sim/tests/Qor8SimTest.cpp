// qor8sim: its file reader, and the program run on images that qor8asm
// builds: ports, trace, the stop signature, the ends of a run, disassembly.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/pelto8/Pelto8.h"
#include "base/tests/ToolRun.h"
#include "tools/qor8sim/PromFile.h"

namespace {

using bkittest::ReadText;
using bkittest::RunProgram;
using bkittest::TempFolder;
using bkittest::WriteText;

const std::string kAsm = bkittest::kBin + "/qor8asm";
const std::string kSim = bkittest::kBin + "/qor8sim";

// Ends a program with status R27.
const char* const kStop = " movi R28,0xEF\n movi R29,0xBE\n movi R30,0xAD\n movi R31,0xDE\n";

// What one pass over a text gave: the values up to the end or the first error, the reader's
// message, and the line it stood on.
struct Read {
    std::vector<std::uint32_t> values;
    std::string error;
    int line = 0;
};

// The cast is needed because fmemopen takes a plain pointer; the stream is opened for reading
// only, so the text is not written. The stream reads from the string's own storage and is closed
// before the function returns.
Read ReadValues(const std::string& text, bool binary)
{
    Read r;
    std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    pelto8::ValueReader reader(file, binary);
    std::uint32_t v = 0;
    // Next is false both at the end and at an error, so only the message taken after the loop
    // tells the two apart.
    while (reader.Next(v))
        r.values.push_back(v);
    r.error = reader.error();
    r.line = reader.line();
    std::fclose(file);
    return r;
}

TEST(Qor8SimFiles, ValuesOfHexadecimalAndBinaryLines)
{
    // The first run of digits counts: "0x1F" is 0, "word" is 0xD.
    const Read hex = ReadValues("12001\n  3ffff\r\n\nxyz\n0x1F\nword: 12\n123456789\nAB", false);
    // The blank line and "xyz" have no hexadecimal digit and give -1, which is 0xFFFFFFFF here.
    // Nine digits overflow 32 bits and the low eight stay: 123456789 gives 0x23456789. The last
    // line counts although no newline ends it.
    EXPECT_EQ(hex.values, (std::vector<std::uint32_t>{0x12001, 0x3FFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0xD,
                                                       0x23456789, 0xAB}));
    EXPECT_EQ(hex.error, "");
    const Read bin = ReadValues("010010000000000001\n  101 2\n\n", true);
    // In "  101 2" the run of digits ends at the space, so the value is 5 and the 2 is not met as
    // a digit.
    EXPECT_EQ(bin.values, (std::vector<std::uint32_t>{0x12001, 5, 0xFFFFFFFF}));
    const Read bad = ReadValues("1\n0102\n", true);
    EXPECT_EQ(bad.error, "invalid binary character '2'");
    EXPECT_EQ(bad.line, 2);
}

TEST(Qor8SimFiles, PromAndScratchpadFill)
{
    std::string text = "1\n2\n3\n";
    std::FILE* file = fmemopen(text.data(), text.size(), "rb");
    pelto8::ValueReader reader(file, false);
    std::vector<std::uint32_t> prom;
    std::string error;
    EXPECT_FALSE(pelto8::load_prom(reader, 2, prom, error));
    EXPECT_EQ(error, "prom full, increase promsize 2, 2");
    // The reader is left on the line that did not fit, so a caller can name it: two words are
    // taken and the third line fails.
    EXPECT_EQ(reader.line(), 3);
    std::fclose(file);

    // The first stream read from this string's storage, so it is closed before the string gets its
    // new text.
    text = "1FF\n\n";
    file = fmemopen(text.data(), text.size(), "rb");
    pelto8::ValueReader data(file, false);
    // The 7 marks bytes that the load must leave alone.
    std::vector<std::uint8_t> xsp(4, 7);
    EXPECT_TRUE(pelto8::load_data(data, xsp, error));
    // Each value is cut to its low byte: 1FF gives 0xFF, and the blank line's -1 gives 0xFF as
    // well. The two bytes past the last line keep their 7.
    EXPECT_EQ(xsp, (std::vector<std::uint8_t>{0xFF, 0xFF, 7, 7}));
    std::fclose(file);
}

// A stream that fails on its first read is an error, not an empty PROM.
TEST(Qor8SimFiles, AnUnreadableStreamIsNoEmptyProm)
{
    // On Linux a directory can be opened for reading and only the read itself fails, which gives a
    // stream that is valid but unreadable.
    std::FILE* file = std::fopen("/", "rb");
    ASSERT_NE(file, nullptr);
    pelto8::ValueReader reader(file, false);
    std::vector<std::uint32_t> prom;
    std::string error;
    EXPECT_FALSE(pelto8::load_prom(reader, 512, prom, error));
    EXPECT_EQ(error, "cannot read the file");
    std::fclose(file);
}

// Builds an image with the assembler and runs the simulator on it, both in the test's own
// temporary folder. GoogleTest makes a new fixture object for each test, so no image passes from
// one test to another.
class Qor8Sim : public testing::Test {
protected:
    // Assembles source into name (18-bit hexadecimal, or binary).
    void Assemble(const std::string& source, const std::string& name = "p.hex", const char* form = "-vx")
    {
        // Every call overwrites the same source file; images stay side by side only under
        // different names.
        WriteText(dir.File("src.s"), source);
        const bkittest::Run r = RunProgram(dir, {kAsm, form, "-o", name, "src.s"});
        // A failed assertion leaves Assemble only, and the calling test goes on. When later checks
        // fail too, the assembler's message here is the one to read first.
        ASSERT_EQ(r.code, 0) << r.err;
    }
    bkittest::Run Sim(std::vector<std::string> args, const std::string& input = "")
    {
        // The arguments are taken by value because the program's path is put in front of them.
        args.insert(args.begin(), kSim);
        return RunProgram(dir, args, input);
    }
    TempFolder dir;
};

TEST_F(Qor8Sim, StopSignatureEndsWithR27)
{
    // The signature is loaded in another order than it is checked.
    Assemble(std::string(".org 1\n movi R27,42\n movi R31,0xDE\n movi R28,0xEF\n movi R30,0xAD\n movi R29,0xBE\n"
                         " movi R27,1\n"));
    const bkittest::Run r = Sim({"p.hex"});
    // The movi after the signature would make the status 1. 42 shows that the run ends as soon as
    // R29, the last of the four registers, is loaded.
    EXPECT_EQ(r.code, 42) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(Qor8Sim, ConsolePorts)
{
    Assemble(std::string(".org 1\n import R27,5\n export R27,26\n") + kStop);
    struct Case {
        std::string input;
        int code;
    };
    // Input is read as decimal, as hexadecimal after 0x and as octal after a leading 0: 0101 is 64
    // + 1 = 65. A larger value keeps its low byte, so 0x1ff becomes 0xFF, which comes back as the
    // exit code -1.
    const Case cases[] = {{"65\n", 65}, {"0x41\n", 65}, {"0101\n", 65}, {"0x1ff\n", -1}, {"-1", -1}};
    for (const Case& c : cases) {
        const bkittest::Run r = Sim({"p.hex"}, c.input);
        EXPECT_EQ(r.code, c.code) << c.input;
        // The mask turns the code -1 back into the port's byte FF. Port 26 is shown in
        // hexadecimal, as 1a.
        EXPECT_EQ(r.out, pelto8::Format("input value for port #(5) : @1a %02X\n", c.code & 0xFF)) << c.input;
    }
    const bkittest::Run quiet = Sim({"-n", "p.hex"}, "7\n");
    EXPECT_EQ(quiet.out, "@1a 07\n");
    EXPECT_EQ(quiet.code, 7);
    // Without input the import at address 1 cannot be served, and the run ends with code 1 instead
    // of a made-up value.
    const bkittest::Run ended = Sim({"-n", "p.hex"});
    EXPECT_EQ(ended.code, 1);
    EXPECT_EQ(ended.err, "end of input at port #(5) @pc = 0x1\n");
}

TEST_F(Qor8Sim, TraceLinesAndChanges)
{
    Assemble(std::string(".org 1\n movi R1,1\n addi R1,0xFF\n movi R27,3\n") + kStop);
    const bkittest::Run r = Sim({"-t", "p.hex"});
    EXPECT_EQ(r.code, 3);
    // A search from the end that starts at position 0 can match only at the start, so the lines of
    // the stop signature may follow unchecked. 0x01 + 0xFF is 0x100: R01 becomes 0x00, and the
    // carry and zero flags change with it. The first movi changes no flag and lists only its
    // register.
    EXPECT_EQ(r.out.rfind("0x00001\t0x12101\tmovi \tR01,0x01\n\tR01 = 0x01\n"
                                    "0x00002\t0x0A1FF\taddi \tR01,0xFF\n\tCY=1,\tZR=1,\tR01 = 0x00\n"
                                    "0x00003\t0x13B03\tmovi \tR27,0x03\n",
                         0),
              0u) << r.out;
}

TEST_F(Qor8Sim, ScratchpadFromADataFile)
{
    // lspi R3,R4 with a 16-bit page pointer reads byte 0x120.
    Assemble(std::string(".org 1\n movi R14,1\n movi R4,0x20\n lspi R3,R4\n mov R27,R3\n") + kStop);
    std::string data;
    // 0x120 lines fill addresses 0 to 0x11F, so the 5A after them lands at 0x120, the address of
    // page 1 and offset 0x20.
    for (int i = 0; i < 0x120; ++i)
        data += "00\n";
    WriteText(dir.File("data.hex"), data + "5A\n");
    EXPECT_EQ(Sim({"-g", "16", "p.hex", "data.hex"}).code, 0x5A);
    // A page pointer of 9 bits leaves 0x120 inside and 0x220 outside.
    EXPECT_EQ(Sim({"-g", "9", "p.hex", "data.hex"}).code, 0x5A);
    // Page 2 with offset 0x20 is 0x220, while 9 bits give 0x200 bytes. The load is the third
    // instruction from address 1, hence the counter 0x3.
    Assemble(std::string(".org 1\n movi R14,2\n movi R4,0x20\n lspi R3,R4\n") + kStop);
    const bkittest::Run out = Sim({"-g", "9", "p.hex"});
    EXPECT_EQ(out.code, 1);
    EXPECT_EQ(out.err, "scratchpad address 0x220 outside the scratchpad of 0x200 bytes @pc = 0x3\n");
    // The default scratchpad of 256 bytes is too small for the file.
    const bkittest::Run full = Sim({"p.hex", "data.hex"});
    EXPECT_EQ(full.code, 1);
    EXPECT_EQ(full.err, "data.hex (257) scratchpad full, increase scratchpad size (i.e., page pointer)\n\n");
}

TEST_F(Qor8Sim, RunsThatEndInError)
{
    struct Case {
        const char* name;
        std::string source;
        std::vector<std::string> options;
        std::string err;
    };
    const Case cases[] = {
        {"overflow", ".org 1\nloop: call loop\n", {}, "stack overflow @pc = 0x1\n"},
        {"deeper_stack", ".org 1\nloop: call loop\n", {"-s", "40"}, "stack overflow @pc = 0x1\n"},
        {"underflow", ".org 1\n ret\n", {}, "stack underflow @pc = 0x1\n"},
        {"past_the_prom", ".org 1\n nop\n", {"-p", "2"}, "program counter 2 outside the prom of 2 words\n"},
    };
    for (const Case& c : cases) {
        Assemble(c.source, "e.hex");
        // The options go first: the simulator refuses an option after the image's name, which the
        // CommandLine test checks.
        std::vector<std::string> args = c.options;
        args.push_back("e.hex");
        // This case needs an image exactly as long as its PROM. Address 1 then runs, and the
        // counter moves on to 2, the first address outside.
        if (c.options.size() == 2 && c.options[0] == "-p")
            WriteText(dir.File("e.hex"), "0\n10000\n"); // the two words that fit
        const bkittest::Run r = Sim(args);
        EXPECT_EQ(r.code, 1) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
    }
}

TEST_F(Qor8Sim, UnknownWordsAreReportedAndPassedOver)
{
    Assemble(std::string(".org 1\n nop\n movi R27,9\n") + kStop);
    // A line of the image is five digits and a newline, so address 1 starts at offset 6. Replacing
    // just the five digits keeps the newline, and with it the addresses of the words that follow.
    std::string hex = ReadText(dir.File("p.hex"));
    hex.replace(6, 5, "zz"); // address 1: a line without a hexadecimal digit
    WriteText(dir.File("p.hex"), hex);
    const bkittest::Run r = Sim({"p.hex"});
    EXPECT_EQ(r.code, 9);
    EXPECT_EQ(r.err, "unknown instruction @pc = 0x1\n");
    const bkittest::Run d = Sim({"-d", "-p", "3", "p.hex"});
    EXPECT_EQ(d.code, 1) << "3 words cannot hold the image";
    WriteText(dir.File("short.hex"), "0\nzz\n13B09\n");
    const bkittest::Run shown = Sim({"-d", "short.hex"});
    EXPECT_EQ(shown.code, 0);
    // The line without digits is -1, shown as an 18-bit word, 0x3FFFF, with no mnemonic. Address
    // 0, whose word is 0, has no line in the listing.
    EXPECT_EQ(shown.out, "0x00001\t0x3FFFF\n0x00002\t0x13B09\tmovi \tR27,0x09\n");
    EXPECT_EQ(shown.err, "unknown instruction @pc = 0x1\n");
}

TEST_F(Qor8Sim, CommandLine)
{
    Assemble(std::string(".org 1\n") + kStop);
    WriteText(dir.File("bad.bin"), "0102\n");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out, err; // parts of standard output and error
    };
    const std::string usage = "usage " + kSim + ": [options] promfilename [datafilename]\n\t-p promsize.";
    // Text that is no whole number, such as 1.5 for the stack size, ends with -1, whereas 0 or -3
    // is read as a number and then refused with 1. A page pointer size gives -1 in both cases. The
    // number in parentheses is the line reached in the file: 0 before any is read, 3 for the word
    // that finds a PROM of two words full.
    const Case cases[] = {
        {{}, -1, usage, ""},
        {{"-h"}, -1, usage, ""},
        {{"-t"}, -1, usage, ""},
        {{"-x", "p.hex"}, -1, "invalid option -x\n" + usage, ""},
        {{"-p", "abc", "p.hex"}, -1, "invalid promsize abc\n", ""},
        {{"-s", "1.5", "p.hex"}, -1, "invalid stacksize 1.5\n", ""},
        {{"-g", "25", "p.hex"}, -1, "invalid page pointer size 25\n", ""},
        {{"-g", "x", "p.hex"}, -1, "invalid page pointer size x\n", ""},
        {{"-g"}, -1, "missing value after -g\n", ""},
        {{"p.hex", "-p", "600"}, -1, "-p must come before the prom file name\n", ""},
        {{"-p", "0", "p.hex"}, 1, "invalid promsize 0; it must be 1 or more\n", ""},
        {{"-s", "-3", "p.hex"}, 1, "invalid stacksize -3; it must be 1 or more\n", ""},
        {{"-p", "99999999", "p.hex"}, 1, "", " (0) cannot allocate memory for prom size(99999999)\n\n"},
        {{"none.hex"}, 1, "", "none.hex (0) cannot open promfile none.hex\n\n"},
        {{"p.hex", "none.dat"}, 1, "", "none.dat (0) cannot open datafile none.dat\n\n"},
        {{"."}, 1, "", ". (0) promfile . is a directory\n\n"},
        {{"p.hex", "."}, 1, "", ". (0) datafile . is a directory\n\n"},
        {{"-p", "2", "p.hex"}, 1, "", "p.hex (3) prom full, increase promsize 2, 2\n\n"},
        {{"-ib", "bad.bin"}, 1, "", "bad.bin (1) invalid binary character '2'\n\n"},
        {{"-iz", "-ix", "p.hex"}, 0, "", ""},
    };
    for (const Case& c : cases) {
        const bkittest::Run r = Sim(c.args);
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        EXPECT_EQ(r.code, c.code) << line << r.out << r.err;
        // An empty expected text is found in any output, so a case with "" leaves that stream
        // unchecked.
        EXPECT_NE(r.out.find(c.out), std::string::npos) << line << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << line << r.err;
    }
}

// A FIFO that no program writes, as the PROM or the data file, is refused
// before it is opened: opening it would wait for ever. The run is bounded
// by timeout(1), so a wait that came back fails here instead of hanging.
TEST_F(Qor8Sim, AFifoInputIsRefusedWithoutWaiting)
{
    Assemble(std::string(".org 1\n") + kStop);
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    // The second case names a good image first, so that the run gets as far as the data file.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"fifo"}, "fifo (0) promfile fifo is not a regular file\n\n"},
        {{"p.hex", "fifo"}, "fifo (0) datafile fifo is not a regular file\n\n"},
    };
    for (const auto& c : cases) {
        // Sim would put the simulator first, but here timeout must start it. A run cut off by
        // timeout ends with 124, which the check for 1 catches.
        std::vector<std::string> args = {"timeout", "20", kSim};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const bkittest::Run r = RunProgram(dir, args);
        EXPECT_EQ(r.code, 1) << c.err << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

// Every mnemonic assembled, shown by the disassembler, turned back into a
// source (address columns dropped, branch targets as labels) and assembled
// again: the same image, in both file forms.
TEST_F(Qor8Sim, DisassemblyAssemblesToTheSameImage)
{
    const std::string every = ReadText(std::string(TARKON_SOURCE_DIR) + "/tools/qor8asm/tests/data/every.s");
    ASSERT_FALSE(every.empty());
    Assemble(every, "every.hex");
    Assemble(every, "every.bin", "-vb");
    const bkittest::Run shown = Sim({"-d", "every.hex"});
    ASSERT_EQ(shown.code, 0) << shown.err;
    // The binary image is checked through its listing, which must equal that of the hexadecimal
    // one.
    EXPECT_EQ(Sim({"-ib", "-d", "every.bin"}).out, shown.out);
    EXPECT_NE(shown.out.find("0x00000\t0x00110\tsub \tR01,R02\n"), std::string::npos);
    EXPECT_NE(shown.out.find("0x0001E\t0x2E113\timporti\tR01,R02\n"), std::string::npos);
    EXPECT_NE(shown.out.find("0x00020\t0x2E532\texporti\tR05,R06\n"), std::string::npos);
    EXPECT_NE(shown.out.find("\tret\t0x36\n"), std::string::npos);

    struct Line {
        unsigned address;
        std::string mnemonic, operands;
    };
    static const std::set<std::string> kBranches = {"bz",     "bnz",   "bc",     "bnc",  "callz",
                                                    "callnz", "callc", "callnc", "call", "b"};
    std::vector<Line> lines;
    // Targets are gathered over the whole listing before any source is written, because a forward
    // branch names an address whose line has not been read yet.
    std::set<unsigned> targets;
    std::istringstream in(shown.out);
    for (std::string text; std::getline(in, text);) {
        std::vector<std::string> columns;
        std::istringstream cut(text);
        for (std::string column; std::getline(cut, column, '\t');)
            columns.push_back(column);
        // The columns are address, word, mnemonic and, where there are any, operands. An unknown
        // word has only the first two and stops the test here.
        ASSERT_GE(columns.size(), 3u) << text;
        Line line{static_cast<unsigned>(std::stoul(columns[0], nullptr, 16)), columns[2],
                  columns.size() > 3 ? columns[3] : ""};
        // The rebuilt source has no .org, so each instruction must get its address from its place
        // alone.
        ASSERT_EQ(line.address, lines.size()) << "no gap in the program";
        // The column must match exactly. The listing puts a space after some mnemonics, as in "sub
        // ", and a branch written that way would keep its numeric target.
        if (kBranches.count(line.mnemonic) != 0) {
            const auto target = static_cast<unsigned>(std::stoul(line.operands, nullptr, 16));
            targets.insert(target);
            line.operands = "L" + std::to_string(target);
        }
        lines.push_back(line);
    }
    // The fixed count also keeps a listing that is cut short from passing; it changes with the
    // instructions in every.s.
    ASSERT_EQ(lines.size(), 55u);
    std::string source;
    for (const Line& line : lines) {
        // A label goes on its own line before the instruction at its address, under the same
        // decimal name that the branches use.
        if (targets.count(line.address) != 0)
            source += "L" + std::to_string(line.address) + ":\n";
        source += "\t" + line.mnemonic + "\t" + line.operands + "\n";
    }
    Assemble(source, "again.hex");
    EXPECT_EQ(ReadText(dir.File("again.hex")), ReadText(dir.File("every.hex"))) << source;
}

} // namespace
