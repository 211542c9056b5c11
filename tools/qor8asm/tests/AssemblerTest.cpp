/*
 * Checks the assembler through its public interface and the output functions through the texts
 * they return. Two tables drive most cases: one pairs a source with its expected words, the other
 * with its error line and message, and both go through the Assemble helper. Separate tests cover
 * branch limits, directives that change settings, the listing, the image forms and the netlist.
 * The last test runs the largest inputs under a limit on address space.
 */
#include "tools/qor8asm/Assembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tests/MemoryLimit.h"
#include "tools/qor8asm/AsmOutput.h"

namespace {

using pelto8::Assembler;

// What one run leaves behind. The image stays empty after a failure, so tests check ok before
// indexing it.
struct Assembled {
    bool ok = false;
    int line = 0;
    std::string error;
    std::vector<std::uint32_t> image;
};

// Finish runs only if the reading succeeded, so line and error come from whichever step failed
// first.
Assembled Assemble(const std::string& source, int promSize = 512)
{
    Assembler a(promSize, pelto8::kHex18);
    Assembled r;
    r.ok = a.Assemble(source) && a.Finish();
    r.line = a.errorLine();
    r.error = a.errorText();
    if (r.ok)
        r.image = a.Image();
    return r;
}

struct WordsCase {
    const char* name;
    const char* source;
    std::vector<std::uint32_t> words; // from address 0
};

class AssemblerWords : public testing::TestWithParam<WordsCase> {};

// Compares the listed words from address 0 and then requires the rest of the PROM to be 0, so a
// stray extra word fails too. The second loop uses ASSERT to stop at the first bad word instead of
// reporting hundreds.
TEST_P(AssemblerWords, Assembles)
{
    const WordsCase& c = GetParam();
    const Assembled r = Assemble(c.source);
    ASSERT_TRUE(r.ok) << r.line << ": " << r.error;
    for (std::size_t i = 0; i < c.words.size(); ++i)
        EXPECT_EQ(r.image[i], c.words[i]) << "address " << i;
    for (std::size_t i = c.words.size(); i < r.image.size(); ++i)
        ASSERT_EQ(r.image[i], 0u) << "address " << i;
}

// Expected words can be worked out by hand: add has rd at bit 8 and rb at bit 3, so R1,R2 adds
// 0x100 and 0x10 to 0x08000. In register_forms R010 is octal 8, while R09 takes its 9 at face
// value. In string_operand the A lands at address 0 and pushes the movi to address 1.
const WordsCase kWords[] = {
    {"case_and_blanks", "  ADD r1 , R2\n", {0x08110}},
    {"register_forms", "mov R0x1F,R08\nmov R09,R010\n", {0x11F40, 0x10940}},
    {"immediates_keep_low_bits", "movi R1,0x1FF\nmovi R1,-1\nlsp R1,33\nmovi R1,+-2\n",
     {0x121FF, 0x121FF, 0x2E10D, 0x121FE}},
    {"equate", ".equ SIZE, 10\nmovi R2,SIZE\n", {0x1220A}},
    {"label_then_instruction", "loop: add R1,R2\n b loop\n", {0x08110, 0x3BFFF}},
    {"comments", "; a comment\n\n   \t\nnop ; no operands\nadd R1,R2 trailing words\n", {0x10000, 0x08110}},
    {"forward_branch", "b fwd\nnop\nfwd: ret\n", {0x3B002, 0x10000, 0x39000}},
    {"string_data", ".data \"AB\"\n", {0x41, 0x42}},
    {"string_operand", "movi R1,\"AB\"\n", {0x41, 0x12142}},
    {"characters", "movi R1,'\\n'\nmovi R1,'\\''\nmovi R1,'A'\n", {0x1210A, 0x12127, 0x12141}},
    {"location_counter", ".org 5\nmovi R1,$\n", {0, 0, 0, 0, 0, 0x12105}},
    {"octal_and_hex", "movi R1,017\nmovi R1,0XaB\n.data 0x3FFFF\n", {0x1210F, 0x121AB, 0x3FFFF}},
    {"directives_any_case", ".ORG 1\n.Data 7\n", {0, 7}},
    {"labels_and_equates_apart", ".equ x,3\nx: movi R1,x\nb x\n", {0x12103, 0x3BFFF}},
};

// The row's name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Source, AssemblerWords, testing::ValuesIn(kWords),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Assembler, BranchesReachTheWholeRange)
{
    // 2047 ahead and 2048 back are the farthest a branch reaches.
    const Assembled r = Assemble("top: b ahead\n.org 2047\nahead: nop\n.org 2048\nb top\n", 4096);
    // The PROM is set to 4096 words because the second branch stands at address 2048, beyond the
    // default 512. The second .org names the address already reached, which is allowed.
    ASSERT_TRUE(r.ok) << r.error;
    // Offset 2047 is 0x7FF and offset -2048 is 0x800 in the 12-bit field, both on top of 0x3B000.
    EXPECT_EQ(r.image[0], 0x3B7FFu);
    EXPECT_EQ(r.image[2048], 0x3B800u);
}

// Directives win over the constructor's arguments: .ebr 8 replaces the Verilog form and .prom 32
// replaces 512.
TEST(Assembler, DirectivesSetFormAndSize)
{
    Assembler a(512, pelto8::kVerilog);
    ASSERT_TRUE(a.Assemble(".ebr 8\n.prom 32\nnop\n") && a.Finish());
    EXPECT_EQ(a.omode, pelto8::kHex8);
    EXPECT_EQ(a.Image().size(), 32u);
    // A second Assemble on the same object continues from the state of the first, with omode
    // replaced again.
    ASSERT_TRUE(a.Assemble(".ebr 18\n"));
    EXPECT_EQ(a.omode, pelto8::kHex18);
}

// The source and message are std::string because some rows build long lines at run time.
struct ErrorCase {
    const char* name;
    std::string source;
    int line;
    std::string message;
};

class AssemblerErrors : public testing::TestWithParam<ErrorCase> {};

// The line matters as much as the message: errors found by Finish must name the line of the
// offending record, not the last line read.
TEST_P(AssemblerErrors, Refused)
{
    const ErrorCase& c = GetParam();
    const Assembled r = Assemble(c.source);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, c.line);
    EXPECT_EQ(r.error, c.message);
}

const ErrorCase kErrors[] = {
    {"register_32", "add R32,R1", 1, "invalid register number : expected reg number < R31"},
    {"register_negative", "nop\nadd R-1,R1", 2, "invalid register number : expected reg number < R31"},
    {"not_a_register", "add X1,R1", 1, "excpected register"},
    {"register_without_number", "add R,R1", 1, "excpected register"},
    {"register_letter", "add R1A,R2", 1, "invalid digit 'A' in register number R1A"},
    {"missing_comma", "add R1 R2", 1, "expected ',' after first operand"},
    {"missing_operand", "add R1,", 1, "excpected register"},
    {"equate_used_before", "movi R1,SIZE\n.equ SIZE,1", 1, "expected constant or equated symbol, found SIZE"},
    {"equate_without_comma", ".equ A 5", 1, "invalid syntax for equate. expecting ','"},
    {"equate_twice", ".equ A,1\n.equ A,2", 2, "redifinition of .equ symbol A"},
    {"data_too_large", ".data 0x40000", 1, ".data value cannot exceed 0x3ffff, value is 0x40000"},
    {"data_negative", ".data -1", 1, ".data value cannot exceed 0x3ffff, value is 0xFFFFFFFF"},
    {"ebr_value", ".ebr 9", 1, "Invalid .ebr value only 8 or 18 supported, value is 9"},
    {"directive", ".foo 1", 1, "unrecognized directive foo"},
    {"label_twice", "a:\nnop\na: nop", 3, "multiple definition of label a"},
    {"mnemonic", "frob R1", 1, "unrecognized instruction mnemonic 'frob'"},
    {"mnemonic_after_label", "here: this is the loop", 1, "unrecognized instruction mnemonic 'this'"},
    {"character_open", "movi R1,'a", 1, "invalid character constant"},
    {"string_empty", "movi R1,\"\"", 1, "string constant too long"},
    {"string_long", "movi R1,\"" + std::string(256, 'x') + "\"", 1, "string constant too long"},
    {"undefined_label", "nop\nb nowhere\nnop", 2, "undefined label nowhere"},
    {"branch_2048_forward", "b far\n.org 2048\nfar: nop", 1,
     "branch out of range; must be within +2047/-2048 instructions"},
    {"org_backwards", ".org 0x20\n.org 0x10", 2, ".org overlays previous code; curr pc 32 , new pc 16"},
    {"octal_digit_8", "movi R1,08", 1, "invalid digit '8' in constant 08"},
    {"decimal_letter", "movi R1,12a", 1, "invalid digit 'a' in constant 12a"},
    {"hex_without_digits", "movi R1,0x", 1, "expected constant or equated symbol, found 0x"},
    {"constant_too_large", "movi R1,0x100000000", 1, "constant 0x100000000 is too large"},
    {"past_the_prom", ".org 511\nnop\nnop", 3, "address 512 is past the end of the prom of 512 words"},
    {"prom_directive_shrinks", "nop\nnop\n.prom 1", 2, "address 1 is past the end of the prom of 1 words"},
    {"prom_directive_zero", ".prom 0", 1, "invalid .prom size 0; it must be from 1 to 1048576 words"},
    {"beyond_any_prom", ".org 0x100000\nnop", 2, "address 1048576 is beyond the largest prom of 1048576 words"},
    {"line_too_long", "nop\n; " + std::string(1022, 'x'), 2, "line longer than 1023 characters"},
};

INSTANTIATE_TEST_SUITE_P(Source, AssemblerErrors, testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Assembler, LongestLineAndCrLfAreRead)
{
    // The comment line has 1 + 1022 = 1023 characters, the most allowed; the carriage return must
    // be removed before the length is checked. The comment takes no word, so add lands at address
    // 1.
    const Assembled r = Assemble("nop\r\n;" + std::string(1022, 'x') + "\r\nadd R1,R2\r\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.image[1], 0x08110u);
}

// The listing shows operands from the record as well as the encoded word: lsp prints #33, although
// the word 0x2E20D holds only the low five bits, 1. A label gets a line with its address but no
// opcode, and b start at address 2 encodes -2 as 0xFFE.
TEST(AsmOutput, ListingShowsEveryRecord)
{
    Assembler a(512, pelto8::kHex18);
    ASSERT_TRUE(a.Assemble("start:\n movi R1,0x1FF\n lsp R2,33\n b start\n .data 65\n ret\n") && a.Finish());
    EXPECT_EQ(pelto8::ListingText({"qor8asm", "-l", "x.lst", "x.s"}, a),
              "qor8asm -l x.lst x.s \n"
              "Brenvok Pelto-8 Assember: $Revision: 1.7 $\n\n"
              "Loc\tOpcode\tOpcode\t\nCounter\t(Hex)\t(Bin)\n"
              "0x0000\t\tstart:\n"
              "0x0000\t0x121FF\t010010000111111111\tmovi\tR01,0xFF\n"
              "0x0001\t0x2E20D\t101110001000001101\tlsp\tR02,#33\n"
              "0x0002\t0x3BFFE\t111011111111111110\tb\tstart\n"
              "0x0003\t0x00041\t000000000001000001\t.data\t65\n"
              "0x0004\t0x39000\t111001000000000000\tret\t\n");
}

TEST(AsmOutput, FormsOfTheWords)
{
    // The small second word shows the padding: 18 binary digits, bare 41 in the 8-bit form and
    // 00041 in the 18-bit form.
    const std::vector<std::uint32_t> image = {0x12001, 0x41};
    std::string text, error;
    ASSERT_TRUE(pelto8::ImageText(pelto8::kBinary, image, text, error));
    EXPECT_EQ(text, "010010000000000001\n000000000001000001\n");
    ASSERT_TRUE(pelto8::ImageText(pelto8::kHex8, image, text, error));
    EXPECT_EQ(text, "12001\n41\n");
    ASSERT_TRUE(pelto8::ImageText(pelto8::kHex18, image, text, error));
    EXPECT_EQ(text, "12001\n00041\n");
}

TEST(AsmOutput, InitialisationGroupsPutTheHighestAddressFirst)
{
    // Each word carries its own address in the low digits, so the order inside a group can be read
    // from the text: group 0 runs from 1000F down to 10000 and group 1 starts with 1001F.
    std::vector<std::uint32_t> image(32, 0);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint32_t>(0x10000 + i);
    std::string text, error;
    ASSERT_TRUE(pelto8::ImageText(pelto8::kVhdl, image, text, error));
    // A search with rfind limited to position 0 is a test for how the text begins.
    EXPECT_EQ(text.rfind("library ieee;\nuse ieee.std_logic_1164;\npackage prominitpackage is\n"
                         "\tconstant INITVAL_00_str : string := \"0x1000F1000E",
                         0),
              0u);
    EXPECT_NE(text.find("1000110000\";\n\tconstant INITVAL_01_str : string := \"0x1001F"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 21), "end prominitpackage;\n");
    ASSERT_TRUE(pelto8::ImageText(pelto8::kVerilog, image, text, error));
    EXPECT_NE(text.find("`ifdef INIT_DEFPARAM\n\tdefparam prom_0_0_0.INITVAL_00 = 320'h1000F"), std::string::npos);
    EXPECT_NE(text.find("`ifdef INIT_SYNTHESIS\n\t/* synthesis INITVAL_00=\"0x1000F"), std::string::npos);
    EXPECT_NE(text.find("`ifdef INIT_EXEMPLAR\n\t// exemplar attribute prom_0_0_0 INITVAL_00 1000F"),
              std::string::npos);
    // Twenty words leave the second group incomplete, so both the Verilog and the VHDL form must
    // refuse; the expected message carries 19, the last address.
    image.resize(20);
    EXPECT_FALSE(pelto8::ImageText(pelto8::kVerilog, image, text, error));
    EXPECT_EQ(error, "prom size must be multiple of 16. 19");
    EXPECT_FALSE(pelto8::ImageText(pelto8::kVhdl, image, text, error));
}

TEST(AsmOutput, EdifPropertiesReplaced)
{
    // A group is 16 words of five hexadecimal digits, hence 80 characters.
    const std::vector<std::string> groups = {std::string(80, '1'), std::string(80, '2')};
    std::string out, error;
    ASSERT_TRUE(pelto8::RewriteEdif("(edif top\r\n (instance prom_0_0_0\r\n"
                                    "  (property INITVAL_00 (string \"0x0\"))\r\n"
                                    "  (property INITVAL_01 (string \"0x0\"))\r\n"
                                    " )\r\n(property INITVAL_7F kept)\r\n)",
                                    groups, out, error));
    // The two property lines inside the instance are replaced and end in a plain newline, while
    // the other lines keep their CR LF. The property after the instance's closing parenthesis must
    // stay as it was.
    EXPECT_EQ(out, "(edif top\r\n (instance prom_0_0_0\r\n"
                   "\t(property INITVAL_00 (string \"0x" + groups[0] + "\"))\n"
                   "\t(property INITVAL_01 (string \"0x" + groups[1] + "\"))\n"
                   " )\r\n(property INITVAL_7F kept)\r\n)");
    // A netlist without such a property is an error rather than an unchanged copy.
    EXPECT_FALSE(pelto8::RewriteEdif("(edif top\n)\n", groups, out, error));
    EXPECT_EQ(error, "input edif file holds no \"property INITVAL_\" line");
}

} // namespace

namespace {

// The largest PROM in the Verilog form, and a source of the largest size
// made of nothing but labels, each within the address space of a small input.
TEST(AssemblerMemory, LargestInputsStayBounded)
{
    // Skipped first, because under a sanitizer the limit would be exceeded whatever the assembler
    // does.
    if (testsupport::kSanitizedBuild)
        GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
    // The return codes tell the stages apart: 2 for assembling, 3 for a failed or too short text.
    // The nop at 1048575 fills the last address of the largest PROM.
    const auto largestProm = [] {
        Assembler a(512, pelto8::kVerilog);
        if (!a.Assemble(".prom 1048576\n.org 1048575\nnop\n") || !a.Finish())
            return 2;
        std::string text, error;
        return pelto8::ImageText(a.omode, a.Image(), text, error) && text.size() > 20'000'000 ? 0 : 3;
    };
    EXPECT_EQ(testsupport::RunWithAddressLimit(testsupport::kSmallInputAddressSpace, largestProm).code, 0);
    // Labels take no words, so all of them sit at address 0 and fit in 512 words; the load is on
    // the symbol table and the code list. Stopping 16 bytes short of 4 MiB leaves room for the
    // final label, and the source then holds more than 500000 of them.
    const auto labels = [] {
        std::string source;
        for (int i = 0; source.size() < (std::size_t(4) << 20) - 16; ++i)
            source += std::to_string(i) + ":\n";
        Assembler a(512, pelto8::kHex18);
        return a.Assemble(source) && a.Finish() && a.symbols.size() > 500'000 ? 0 : 2;
    };
    const testsupport::LimitedEnd end = testsupport::RunWithAddressLimit(testsupport::kSmallInputAddressSpace, labels);
    // Checked apart from the code, so that a run ended by a signal is reported as such with its
    // number.
    EXPECT_TRUE(end.exited) << "signal " << end.signal;
    EXPECT_EQ(end.code, 0);
}

} // namespace
