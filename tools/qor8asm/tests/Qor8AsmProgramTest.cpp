// qor8asm as users run it: exit codes, messages, files written only on
// success, and its image forms read by outside HDL tools.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <string>
#include <vector>

#include "tools/pelto8/Pelto8.h"
#include "base/tests/ToolRun.h"

namespace {

using bkittest::ReadText;
using bkittest::RunProgram;
using bkittest::TempFolder;
using bkittest::WriteText;

// Runs the built assembler as a child process in a fresh folder for each test, then compares its
// exit code, both output streams and the files it leaves. The usual input is one small program
// whose words are also built by hand as a reference image, so the output forms are checked against
// the same numbers. Two tests go further and hand the output to iverilog or ghdl; they are skipped
// where those tools are missing.
const std::string kAsm = bkittest::kBin + "/qor8asm";

// A program whose words are known: 0 movi, 1 add, 17 data, 18 b back to 0.
const char* const kProgram = "start: movi R1,0x12\n"
                             "       add R1,R2\n"
                             "       .org 17\n"
                             "       .data 0x3FFFF\n"
                             "       b start\n";

// Builds the reference image: zero wherever the program places nothing. `size` must be at least
// 19, since word 18 is written without a check. The words from .org 17 on fall in the second group
// of 16, so forms that split the image into groups have data in both.
std::vector<std::uint32_t> ProgramImage(std::size_t size)
{
    std::vector<std::uint32_t> image(size, 0);
    image[0] = 0x12112;
    image[1] = 0x08110;
    image[17] = 0x3FFFF;
    // The low 12 bits, 0xFEE, are -18 in two's complement: the distance from the branch at 18 back
    // to start at 0.
    image[18] = 0x3BFEE;
    return image;
}

// What a writer leaves beside its target while it writes: dot files.
std::vector<std::string> Temporaries(const TempFolder& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        if (const std::string name = entry.path().filename().string(); name[0] == '.')
            names.push_back(name);
    return names;
}

class Qor8Asm : public testing::Test {
protected:
    void SetUp() override { WriteText(dir.File("prog.s"), kProgram); }
    // Puts the program's path first, as argv[0]. File arguments are names relative to the test's
    // folder, and the tests read the results back through dir.File.
    bkittest::Run Asm(std::vector<std::string> args)
    {
        args.insert(args.begin(), kAsm);
        return RunProgram(dir, args);
    }
    TempFolder dir;
};

TEST_F(Qor8Asm, WritesTheImageToStandardOutputByDefault)
{
    const bkittest::Run r = Asm({"prog.s"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::string expected;
    for (const std::uint32_t word : ProgramImage(512))
        expected += pelto8::Format("%05X\n", word);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "\n" + kAsm + " $Revision: 1.7 $\n\n");
}

TEST_F(Qor8Asm, AnErrorNamesFileAndLineAndWritesNothing)
{
    WriteText(dir.File("bad.s"), "nop\nnop\n; three\n\nnop\nnop\nfrob R1\n");
    // Both targets exist beforehand: finding their old text afterwards proves that they were
    // neither truncated nor replaced.
    WriteText(dir.File("out.hex"), "kept\n");
    WriteText(dir.File("out.lst"), "kept too\n");
    const bkittest::Run r = Asm({"-o", "out.hex", "-l", "out.lst", "bad.s"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "\n" + kAsm + " $Revision: 1.7 $\n\nbad.s (7) unrecognized instruction mnemonic 'frob'\n\n");
    EXPECT_EQ(ReadText(dir.File("out.hex")), "kept\n");
    EXPECT_EQ(ReadText(dir.File("out.lst")), "kept too\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Temporaries(dir), std::vector<std::string>{});
}

TEST_F(Qor8Asm, CommandLine)
{
    // This file exists so that the ./in.edf case compares two spellings of one real file, and the
    // nofolder case fails on its output and not on its input.
    WriteText(dir.File("in.edf"), "(property INITVAL_00 x)\n");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err; // a part of standard error
    };
    // The codes fall into three groups: -1 for a refused command line, 1 for a failure reported
    // against a file name, and 0 for -? and for option mistakes that do not fail the run, such as
    // -q.
    const Case cases[] = {
        {{"-?"}, 0, "\nUsage :\n" + kAsm + " [options] input-file-name\n$Revision: 1.7 $\n\t[-o <filename>]"},
        {{}, -1, "input file name missing\n\nUsage :\n"},
        {{"-ei", "in.edf", "prog.s"}, -1, "both input and output edif files must be provided\n"},
        {{"-eo", "out.edf", "prog.s"}, -1, "both input and output edif files must be provided\n"},
        {{"-ei", "in.edf", "-eo", "./in.edf", "-ve", "prog.s"}, -1,
         "the input and output edif files must be different files\n"},
        {{"-ei", "none.edf", "-eo", "out.edf", "prog.s"}, -1, "cannot open input edif file\n"},
        {{"-ei", "in.edf", "-eo", "nofolder/out.edf", "prog.s"}, -1, "cannot open output edif file\n"},
        {{"-s", "12x", "prog.s"}, -1, "invalid prom size 12x; it must be from 1 to 1048576 words\n"},
        {{"-s", "0", "prog.s"}, -1, "invalid prom size 0"},
        {{"prog.s", "-o"}, -1, "missing value after -o\n"},
        {{"-q", "prog.s"}, 0, "invalid option -q\n\nUsage :\n"},
        {{"-vm", "prog.s"}, 0,
         "invalid output option\n\t-vx 18-bit hex, -vb binary, -vh vhdl, -ve verilog, -vr 8-bit hex\n"},
        {{"-ez", "prog.s"}, 0, ""},
        {{"none.s"}, 1, "none.s (0) unable to open file none.s\n\n\n"},
        {{"."}, 1, ". (0) input file . is not a regular file\n\n"},
        {{"-ve", "-s", "20", "prog.s"}, 1, "prog.s (5) prom size must be multiple of 16. 19\n\n"},
        // Two spellings of one file still to be made.
        {{"-o", "x.hex", "-l", "./x.hex", "prog.s"}, 1, "prog.s (0) listing file ./x.hex is the output file x.hex\n"},
    };
    // The cases share one folder, so the checks after the loop cover them all. EXPECT lets later
    // cases run after a failure, and the joined arguments name the case that failed.
    for (const Case& c : cases) {
        const bkittest::Run r = Asm(c.args);
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        EXPECT_EQ(r.code, c.code) << line << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << line << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.edf")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.hex")));
    EXPECT_EQ(Temporaries(dir), std::vector<std::string>{});
}

TEST_F(Qor8Asm, OutputAndListingFilesOnSuccess)
{
    // The old text must be replaced, not appended to: the 32 newlines counted below, one for each
    // word of -s 32, leave no room for its line.
    WriteText(dir.File("out.hex"), "old\n");
    const bkittest::Run r = Asm({"-s", "32", "-vr", "-o", "out.hex", "-l", "out.lst", "prog.s"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string hex = ReadText(dir.File("out.hex"));
    // This form pads to two digits, not five: word 1 loses the leading zero of 08110, and the zero
    // word 2 prints as 00. The three lines take 6 + 5 + 3 = 14 characters.
    EXPECT_EQ(hex.substr(0, 14), "12112\n8110\n00\n");
    EXPECT_EQ(std::count(hex.begin(), hex.end(), '\n'), 32);
    const std::string listing = ReadText(dir.File("out.lst"));
    EXPECT_EQ(listing.rfind(kAsm + " -s 32 -vr -o out.hex -l out.lst prog.s \n", 0), 0u);
    EXPECT_NE(listing.find("0x0012\t0x3BFEE\t111011111111101110\tb\tstart\n"), std::string::npos);
}

TEST_F(Qor8Asm, EdifRewrittenOnlyForTheVerilogForm)
{
    const std::string netlist = "(edif prom\n  (cell prom_0_0_0\n   (property INITVAL_00 (string \"0x0\"))\n"
                                "   (property INITVAL_01 (string \"0x0\"))\n  )\n)\n";
    WriteText(dir.File("in.edf"), netlist);
    WriteText(dir.File("out.edf"), "untouched\n");
    // Without -ve the same edif options succeed yet leave the output file as it was.
    ASSERT_EQ(Asm({"-ei", "in.edf", "-eo", "out.edf", "-s", "32", "prog.s"}).code, 0);
    EXPECT_EQ(ReadText(dir.File("out.edf")), "untouched\n");
    const bkittest::Run r = Asm({"-ve", "-ei", "in.edf", "-eo", "out.edf", "-s", "32", "-o", "p.v", "prog.s"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::string group0, group1;
    const std::vector<std::uint32_t> image = ProgramImage(32);
    // A group puts its highest word leftmost: the string for words 0 to 15 ends in 0811012112,
    // word 1 then word 0, and the one for 16 to 31 ends in 3BFEE3FFFF00000.
    for (int i = 15; i >= 0; --i) {
        group0 += pelto8::Format("%05X", image[static_cast<std::size_t>(i)]);
        group1 += pelto8::Format("%05X", image[static_cast<std::size_t>(i) + 16]);
    }
    EXPECT_EQ(ReadText(dir.File("out.edf")),
              "(edif prom\n  (cell prom_0_0_0\n\t(property INITVAL_00 (string \"0x" + group0 +
                  "\"))\n\t(property INITVAL_01 (string \"0x" + group1 + "\"))\n  )\n)\n");
    WriteText(dir.File("plain.edf"), "(edif prom)\n");
    const bkittest::Run missing = Asm({"-ve", "-ei", "plain.edf", "-eo", "out2.edf", "-s", "32", "prog.s"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("holds no \"property INITVAL_\" line"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.File("out2.edf")));
}

// Verilog's own readers take the 18-bit hexadecimal and binary images word
// for word, and the initialisation include elaborates with all three blocks.
TEST_F(Qor8Asm, VerilogReadsTheImagesAndTheInclude)
{
    if (!bkittest::HaveTool("iverilog") || !bkittest::HaveTool("vvp"))
        GTEST_SKIP() << "iverilog is not installed (scripts/install-deps installs it)";
    ASSERT_EQ(Asm({"-o", "p.hex", "prog.s"}).code, 0);
    ASSERT_EQ(Asm({"-vb", "-o", "p.bin", "prog.s"}).code, 0);
    ASSERT_EQ(Asm({"-ve", "-o", "p.v", "prog.s"}).code, 0);
    // The bench's prom has 32 parameters of 320 bits: 512 words make 32 groups of 16, and a word
    // takes five hex digits, or 20 bits. They default to 0, so nonzero digits read back can come
    // only from the include.
    std::string bench = "module prom;\n";
    for (int k = 0; k < 32; ++k)
        bench += pelto8::Format("  parameter [319:0] INITVAL_%02X = 0;\n", k);
    bench += "endmodule\nmodule top;\n  prom prom_0_0_0();\n`include \"p.v\"\n"
             "  reg [17:0] hex [0:511];\n  reg [17:0] bin [0:511];\n  integer i;\n"
             "  initial begin\n    $readmemh(\"p.hex\", hex);\n    $readmemb(\"p.bin\", bin);\n"
             "    for (i = 0; i < 512; i = i + 1) $display(\"%05h %05h\", hex[i], bin[i]);\n";
    for (int k = 0; k < 32; ++k)
        bench += pelto8::Format("    $display(\"%%h\", prom_0_0_0.INITVAL_%02X);\n", k);
    bench += "  end\nendmodule\n";
    WriteText(dir.File("bench.v"), bench);
    const bkittest::Run built = RunProgram(
        dir, {"iverilog", "-DINIT_DEFPARAM", "-DINIT_SYNTHESIS", "-DINIT_EXEMPLAR", "-o", "bench.vvp", "bench.v"});
    ASSERT_EQ(built.code, 0) << built.out << built.err;
    const bkittest::Run ran = RunProgram(dir, {"vvp", "-n", "bench.vvp"});
    ASSERT_EQ(ran.code, 0) << ran.err;
    const std::vector<std::uint32_t> image = ProgramImage(512);
    std::string expected;
    // The first 512 lines show each word twice, from the hex image and from the binary one.
    // Verilog prints %h in lowercase, hence %05x.
    for (const std::uint32_t word : image)
        expected += pelto8::Format("%05x %05x\n", word, word);
    for (std::size_t k = 0; k < 32; ++k) {
        // Testing before decrementing takes i from 15 down to 0 without the unsigned index
        // wrapping.
        for (std::size_t i = 16; i-- > 0;)
            expected += pelto8::Format("%05x", image[16 * k + i]);
        expected += "\n";
    }
    EXPECT_EQ(ran.out, expected);
}

TEST_F(Qor8Asm, VhdlPackageAnalysedAndRun)
{
    if (!bkittest::HaveTool("ghdl"))
        GTEST_SKIP() << "ghdl is not installed (scripts/install-deps installs it)";
    ASSERT_EQ(Asm({"-vh", "-s", "32", "-o", "prominit.vhd", "prog.s"}).code, 0);
    WriteText(dir.File("bench.vhd"), "use work.prominitpackage.all;\nentity bench is\nend bench;\n"
                                     "architecture run of bench is\nbegin\n  process\n  begin\n"
                                     "    report \"G0 \" & INITVAL_00_str;\n    report \"G1 \" & INITVAL_01_str;\n"
                                     "    wait;\n  end process;\nend run;\n");
    // The bench uses the package, so the package has to be analysed first.
    const bkittest::Run analysed = RunProgram(dir, {"ghdl", "-a", "prominit.vhd", "bench.vhd"});
    ASSERT_EQ(analysed.code, 0) << analysed.out << analysed.err;
    const bkittest::Run ran = RunProgram(dir, {"ghdl", "--elab-run", "bench"});
    ASSERT_EQ(ran.code, 0) << ran.out << ran.err;
    const std::vector<std::uint32_t> image = ProgramImage(32);
    for (std::size_t k = 0; k < 2; ++k) {
        std::string group = pelto8::Format("G%zu 0x", k);
        for (std::size_t i = 16; i-- > 0;)
            group += pelto8::Format("%05X", image[16 * k + i]);
        // The report text may arrive on either stream, so both are searched. The newline after the
        // group makes sure that no further digits follow.
        EXPECT_NE((ran.out + ran.err).find(group + "\n"), std::string::npos) << group << "\n" << ran.out << ran.err;
    }
}

} // namespace
