/*
 * Checks the BSDL reader end to end: a small device description is written to a temporary
 * directory and read, then the result code, the pin map, the register descriptions or the recorded
 * error message are examined. Descriptions come from Chip, whose string members are the parts of a
 * file; a test changes the parts it is about, joins them with Text and hands the result to
 * ReadText. Cases held in a table each get a parser of their own, so nothing one case leaves
 * behind reaches the next. Tests search the default parts for exact substrings and expect exact
 * line numbers, so the wording and line layout of those parts are shared by the tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bsdl/BScanParser.h"
#include "bsdl/tests/BsdlTestSupport.h"

namespace {

using bsdltest::ReadBsdl;
using bsdltest::ReadResult;
using bsdltest::TempDir;

// A small device: a 4-bit bus D on pins 10 to 13, TAP pins, and a boundary
// register of 6 cells. Each test replaces the parts it is about.
struct Chip {
    // The value names the constant in pinMap that applies. The two have to agree for the selection
    // to mean anything, because a name that matches no constant makes the reader take the first
    // one.
    std::string generic = "generic (PHYSICAL_PIN_MAP : string := \"DIP16\");\n";
    // The clause spans three lines on purpose: a fault found in it is reported at the line where
    // it ends, the one with "D : inout", and a test looks for that line.
    std::string ports = "port (TDI, TMS, TCK : in bit;\n"
                        "      TDO : out bit;\n"
                        "      D : inout bit_vector (3 downto 0));\n";
    // Four single pins and four for D make the 8 pins the tests count. Each declared bit needs
    // exactly one pin here; only linkage ports may differ.
    std::string pinMap = "constant DIP16 : PIN_MAP_STRING := \"TDI:3, TMS:4, TCK:5, TDO:7, \" &\n"
                         "    \"D:(10, 11, 12, 13)\";\n";
    // The opcodes are 4 bits long to match INSTRUCTION_LENGTH, since the reader refuses others.
    // BYPASS has two so that a list of opcodes for one instruction is covered.
    std::string instructions = "attribute INSTRUCTION_LENGTH of CHIP : entity is 4;\n"
                               "attribute INSTRUCTION_OPCODE of CHIP : entity is\n"
                               "    \"BYPASS (1111, 1110), EXTEST (0000),\" &\n"
                               "    \"SAMPLE (0001)\";\n"
                               "attribute INSTRUCTION_CAPTURE of CHIP : entity is \"0001\";\n";
    // Kept apart from cells so that a test can drop it, change it or swap the two. It has to come
    // after the ports and before the register, and cell numbers then run from 0 to 5.
    std::string length = "attribute BOUNDARY_LENGTH of CHIP : entity is 6;\n";
    // An output entry ends with its control cell, the value that disables it and the result when
    // disabled: "4 (BC_1, D(3), output3, X, 3, 0, Z)" is switched off by a 0 in cell 3 and then
    // floats. The lower-case x of cell 2, the PULL1 of cell 1 and the comment behind cell 5 are
    // deliberate variations that tests look up, so keep each of them unique.
    std::string cells = "attribute BOUNDARY_REGISTER of CHIP : entity is\n"
                        "    \"5 (BC_1, D(3), input, X),\" &                -- pad five\n"
                        "    \"4 (BC_1, D(3), output3, X, 3, 0, Z),\" &\n"
                        "    \"3 (BC_1, *, control, 0),\" &\n"
                        "    \"2 (BC_1, D(0), input, x),\" &\n"
                        "    \"1 (BC_1, D(0), output3, 1, 0, 0, PULL1),\" &\n"
                        "    \"0 (BC_1, *, control, 0)\";\n";
    // Empty by default. Text puts it between the instructions and BOUNDARY_LENGTH, so what a test
    // adds here is read after the ports and the pin map are known.
    std::string extra;
    std::string end = "end CHIP;\n";

    std::string Text() const
    {
        return "-- a device of our own\n"
               "entity CHIP is\n" +
               generic + ports + "use STD_1149_1_2001.all;\n" +
               "attribute PIN_MAP of CHIP : entity is PHYSICAL_PIN_MAP;\n" + pinMap + instructions + extra + length +
               cells + end;
    }
};

// Fills r in place instead of returning a parser, so the caller can go on to inspect the pin map
// or the errors. The file name is fixed, and error messages are expected to start with it.
int ReadText(ReadResult& r, const TempDir& dir, const std::string& text)
{
    ReadBsdl(r, dir.Write("chip.bsd", text));
    return r.read;
}

// The index is the element number as declared, not the position in the list: D with 3 is the
// element on pin 10. A plain bit port is asked for with index 0.
BPinNode* Port(BScanParser& p, const char* name, int index)
{
    return p.GetPinMap()->GetPort(name, index);
}

// Reads the unchanged Chip and compares what the parser holds with each part of the text. The
// other tests rely on this baseline being accepted, so a failure here usually explains theirs.
TEST(BsdlReader, ReadsTheChipsPortsPinsInstructionsAndCells)
{
    TempDir dir;
    ReadResult r;
    ASSERT_EQ(ReadText(r, dir, Chip().Text()), 0);
    BScanParser& p = r.parser;
    EXPECT_STREQ(p.GetComponentName(), "CHIP");
    // The name comes back in lower case although the generic spells it "DIP16", and the comparison
    // is case-sensitive.
    EXPECT_STREQ(p.GetPackageType(), "dip16");
    BScanPinMap* map = p.GetPinMap();
    ASSERT_EQ(map->GetNumberOfPins(), 8);
    // The vector D counts once, under its bare name, not once for each of its four elements.
    EXPECT_EQ(map->GetIOTypeCount(), 1);
    EXPECT_STREQ(map->GetIOName(0), "D");

    // D (3 downto 0) lists D(3) first; its elements take the pins in list order.
    const int pins[] = {10, 11, 12, 13};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Port(p, "D", 3 - k)->GetPinNumber(), pins[k]) << "D(" << 3 - k << ")";
    // The lookup ignores case: the file declares TDO.
    EXPECT_EQ(map->GetPinNumberwPortName("tdo"), 7);

    const CInstrRegisterDesc* ir = p.GetInstructionRegisterDescription();
    ASSERT_NE(ir, nullptr);
    EXPECT_EQ(ir->GetInstructionLength(), 4);
    // The capture value keeps the quotation marks it has in the file, unlike the opcodes below,
    // which come without their parentheses.
    EXPECT_STREQ(ir->GetInstructionCapture(), "\"0001\"");
    ASSERT_EQ(ir->GetInstructionOpcodeCount(), 3);
    EXPECT_STREQ(ir->GetInstructionOpcode(0)->GetInstruction(), "BYPASS");
    EXPECT_EQ(ir->GetInstructionOpcode(0)->GetOpcodeCount(), 2);
    EXPECT_STREQ(ir->GetInstructionOpcode(0)->GetOpcode(1), "1110");
    EXPECT_STREQ(ir->GetInstructionOpcode(2)->GetInstruction(), "SAMPLE");
    // The default text has no REGISTER_ACCESS attribute, and that shows as a null pointer, not as
    // an empty description.
    EXPECT_EQ(p.GetRegisterAccessDescription(), nullptr);

    ASSERT_EQ(map->GetBScanLength(), 6);
    const BBScanCell* out = map->GetBScanCell(4);
    EXPECT_EQ(out->GetPinNode(), Port(p, "D", 3));
    EXPECT_EQ(out->GetFunction(), eOutput3);
    // Control cells are linked by pointer, so this holds only if the link is made to the map's own
    // cell object. Cell 3 stands after cell 4 in the file, so the link refers to an entry that is
    // read later.
    EXPECT_EQ(out->GetControlCell(), map->GetBScanCell(3));
    EXPECT_EQ(out->GetDisableValue(), LOW);
    EXPECT_EQ(out->GetDisableResult(), HIGH_Z);
    EXPECT_STREQ(out->GetPinName(), "D3");
    // The text comes from the comment behind the entry, "-- pad five", with its blanks removed.
    EXPECT_STREQ(map->GetBScanCell(5)->GetOriginalPinName(), "padfive");
    // The file has a lower-case x here, and it counts the same as X.
    EXPECT_EQ(map->GetBScanCell(2)->GetSafeValue(), DONTCARE);
    EXPECT_EQ(map->GetBScanCell(1)->GetDisableResult(), PULL1);
    // A "*" in place of a port leaves the cell without a pin node.
    EXPECT_EQ(map->GetBScanCell(3)->GetPinNode(), nullptr);
    // Without starting levels each cell starts at its safe value: only cell 1 is 1.
    EXPECT_EQ(map->GetBScanBitArray()[0], 0x40);
    EXPECT_EQ(map->GetPinIndexwPortName("D"), 5);
}

// Follows the bit array through two setPort calls. In the first byte cell 1 is 0x40, cell 2 is
// 0x20, and cells 3 and 4 together are 0x18, so a higher cell number means a lower bit.
TEST(BsdlReader, DrivingAndReceivingSetExactlyThePortsCells)
{
    TempDir dir;
    ReadResult r;
    ASSERT_EQ(ReadText(r, dir, Chip().Text()), 0);
    BScanPinMap* map = r.parser.GetPinMap();
    // After reading, cell 1 holds its safe value 1, which would show as 0x40. The exact 0x18
    // expected below needs that bit cleared first.
    map->ResetAllPort();
    ASSERT_EQ(map->setPort(10, ePortOut, HIGH), 0); // D(3): output 4 driven, control 3 enabled
    EXPECT_EQ(map->GetBScanBitArray()[0], 0x18);     // cells 3 and 4; input 5 stays clear
    EXPECT_EQ(map->GetPortDirection(10), ePortOut);
    EXPECT_EQ(map->GetPortValue(10), HIGH);
    // The second call must leave the cells of pin 10 alone: the byte goes from 0x18 to 0x78,
    // adding 0x20 for the input and 0x40 for the output whose disable result is PULL1.
    ASSERT_EQ(map->setPort(13, ePortIn, HIGH), 0); // D(0): input 2 at 1, control 0 at its disable value
    EXPECT_EQ(map->GetBScanBitArray()[0], 0x18 | 0x20 | 0x40); // and the pulled-up output 1
    EXPECT_EQ(map->GetPortDirection(13), ePortIn);
}

// Reads one file several times with different starting levels and looks at cells 2 and 5, which
// both have the safe value X. A level that is not applied therefore shows as DONTCARE and cannot
// be mistaken for a 0 or a 1.
TEST(BsdlReader, StartingLevelsAndTheirMaskSetTheCells)
{
    TempDir dir;
    const std::string path = dir.Write("chip.bsd", Chip().Text());
    struct Case {
        // Indexed by cell number, one byte per cell. It may be shorter than the register, as in
        // the last case, where three levels leave cell 5 without one; the 7 given to cell 2 is
        // neither 0 nor 1 and ends as DONTCARE.
        std::vector<unsigned char> levels;
        // A zero byte masks out the level of that cell: in the second case the mask is 0 at index
        // 2 only, so cell 2 loses its 1 while cell 5 keeps its own.
        std::vector<unsigned char> mask; // empty: none given
        eSignal cell2;
        eSignal cell5;
    } const cases[] = {
        {{0, 0, 1, 0, 0, 1}, {}, HIGH, HIGH},
        {{0, 0, 1, 0, 0, 1}, {0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF}, DONTCARE, HIGH},
        {{0, 0, 7}, {}, DONTCARE, DONTCARE}, // beyond the levels: the safe value
    };
    for (const Case& c : cases) {
        BScanParser parser;
        ASSERT_EQ(parser.Initialize(path.c_str(), ""), 0);
        // The levels go in between Initialize and Read, so they are present when Read gives the
        // cells their values. Both arrays live in the table and outlast the parser. A null mask
        // means that the levels count unmasked.
        parser.SetBSCANBitArray(c.levels.data(), static_cast<int>(c.levels.size()),
                                c.mask.empty() ? nullptr : c.mask.data());
        ASSERT_EQ(parser.Read(), 0);
        EXPECT_EQ(parser.GetPinMap()->GetBScanCell(2)->GetCurrentValue(), c.cell2);
        EXPECT_EQ(parser.GetPinMap()->GetBScanCell(5)->GetCurrentValue(), c.cell5);
    }
}

// Each text describes the same device in another layout, so the same few checks at the end fit
// them all. A case added here must keep 8 pins, 6 cells, and two cells on pin 10.
TEST(BsdlReader, ValidBsdlInAnyLayoutIsRead)
{
    Chip upper;
    upper.generic = "GENERIC (PHYSICAL_PIN_MAP : STRING := \"DIP16\");\n";
    upper.ports = "PORT (TDI, TMS, TCK : IN BIT; TDO : OUT BIT;\n D : INOUT BIT_VECTOR (3 DOWNTO 0));\n";
    Chip broken;
    broken.ports = "port (\n TDI,\n TMS, TCK\n :\n in\n bit; TDO : out bit; D :\n inout bit_vector\n (3 downto 0)\n );\n";
    Chip noGeneric;
    noGeneric.generic.clear();
    Chip oneLine;
    // Puts the whole register on one line and adds a comment of 3000 dashes, so a reader with a
    // short fixed line length would cut it.
    oneLine.cells = "attribute BOUNDARY_REGISTER of CHIP : entity is \"5 (BC_1, D(3), input, X), "
                    "4 (BC_1, D(3), output3, X, 3, 0, Z), 3 (BC_1, *, control, 0), 2 (BC_1, D(0), input, X), "
                    "1 (BC_1, D(0), output3, X, 0, 0, Z), 0 (BC_1, *, control, 0)\"; -- " +
                    std::string(3000, '-') + "\n";
    Chip texts;
    // Each piece could mislead a plain text search: a ';' and a "--" inside a string, attribute
    // names inside a string, and two statements on one line. BOUNDARY_LENGTH_X merely begins like
    // BOUNDARY_LENGTH; taken for it, its value 0 would make the read fail.
    texts.extra = "attribute DESIGN_WARNING of CHIP : entity is \"keep; -- not a comment\" &\n"
                  "  \"PIN_MAP_STRING; BOUNDARY_LENGTH\"; use X.all; attribute BOUNDARY_LENGTH_X of CHIP : entity is 0;\n"
                  "attribute REGISTER_ACCESS of CHIP : entity is \"BOUNDARY (EXTEST, SAMPLE), BYPASS[1] (BYPASS)\";\n";
    Chip trailing;
    // Cuts off the final line end, so that the comment lands on the same line as the closing ';'
    // of the register.
    trailing.cells = Chip().cells.substr(0, Chip().cells.size() - 1) + "  -- the last cell\n";

    struct Case {
        const char* what;
        std::string text;
    } const cases[] = {
        {"upper-case words and modes", upper.Text()},
        {"a port clause broken at every word", broken.Text()},
        {"no generic clause", noGeneric.Text()},
        {"a register on one long line", oneLine.Text()},
        {"';', '--' and attribute names inside strings", texts.Text()},
        {"a comment after the last cell", trailing.Text()},
        {"CR LF line ends", [] {
             std::string crlf;
             // Text returns its string by value, so the loop keeps that string alive even though
             // the Chip that made it is already gone.
             for (char c : Chip().Text())
                 crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return crlf;
         }()},
        {"no line end after the end statement", Chip().Text().substr(0, Chip().Text().size() - 1)},
        {"comments and blank lines after the end", Chip().Text() + "\n-- end of file\n   \n  -- done"},
        {"a byte order mark before the first line", "\xEF\xBB\xBF" + Chip().Text()},
    };
    for (const Case& c : cases) {
        TempDir dir;
        ReadResult r;
        // A refused text ends the whole test here, because the checks below need a complete pin
        // map. The streamed name tells which layout it was.
        ASSERT_EQ(ReadText(r, dir, c.text), 0) << c.what;
        BScanPinMap* map = r.parser.GetPinMap();
        EXPECT_EQ(map->GetNumberOfPins(), 8) << c.what;
        EXPECT_EQ(map->GetBScanLength(), 6) << c.what;
        // Pin 10 is D(3), served by input cell 5 and output cell 4.
        EXPECT_EQ(map->GetPort(10)->GetBScanCells()->GetCount(), 2) << c.what;
        EXPECT_EQ(map->GetPortType(10), ePortInout) << c.what;
    }
}

// What valid files do that the reader's checks must let pass: a supply bit
// on several pins, a linkage port the selected map leaves out, an open-drain
// output that is its own control, a control cell merged with an input.
TEST(BsdlReader, SuppliesUnmappedLinkagePortsAndSelfControlledOutputsRead)
{
    Chip chip;
    // VCC is one bit on three pins and NC gets no pin at all. Both pass because their mode is
    // linkage; for TDO, an out port, two pins or none are refused in a later test.
    chip.ports = "port (TDI, TMS, TCK : in bit; TDO : out bit; D : inout bit_vector (3 downto 0);\n"
                 "      VCC : linkage bit; NC : linkage bit_vector (1 to 2));\n";
    chip.pinMap = "constant DIP16 : PIN_MAP_STRING := \"TDI:3, TMS:4, TCK:5, TDO:7, VCC:(1, 2, 16), \" &\n"
                  "    \"D:(10, 11, 12, 13)\";\n";
    // Cell 3 has two entries, an input on TDI and a control, which the reader merges. Cell 1 is an
    // output2 that names itself as its control; an output3 doing the same is refused elsewhere.
    chip.cells = "attribute BOUNDARY_REGISTER of CHIP : entity is\n"
                 "    \"5 (BC_1, D(3), input, X), 4 (BC_1, D(3), output3, X, 3, 0, Z),\" &\n"
                 "    \"3 (BC_1, TDI, input, X), 3 (BC_1, *, control, 0),\" &\n"
                 "    \"2 (BC_1, D(0), input, X), 1 (BC_1, D(0), output2, 1, 1, 1, PULL1),\" &\n"
                 "    \"0 (BC_1, *, internal, 0)\";\n";
    TempDir dir;
    ReadResult r;
    ASSERT_EQ(ReadText(r, dir, chip.Text()), 0);
    BScanPinMap* map = r.parser.GetPinMap();
    EXPECT_EQ(map->GetBScanCell(1)->GetControlCell(), map->GetBScanCell(1));
    EXPECT_EQ(map->GetBScanCell(4)->GetControlCell(), map->GetBScanCell(3));
    EXPECT_EQ(map->GetBScanCell(3)->GetPinNode(), Port(r.parser, "TDI", 0));
    // For a port on several pins the first one listed is returned, here 1 out of 1, 2 and 16.
    EXPECT_EQ(map->GetPinNumberwPortName("VCC"), 1);
}

TEST(BsdlReader, RegisterAccessListsTheInstructionsOfEachRegister)
{
    Chip chip;
    // The value is split over two strings joined by "&", so the reader has to join them before it
    // separates the registers.
    chip.extra = "attribute REGISTER_ACCESS of CHIP : entity is \"BOUNDARY (EXTEST, SAMPLE), \" & \"ISDATA[34] (SAMPLE)\";\n";
    TempDir dir;
    ReadResult r;
    ASSERT_EQ(ReadText(r, dir, chip.Text()), 0);
    const CRegisterAccessDesc* access = r.parser.GetRegisterAccessDescription();
    ASSERT_NE(access, nullptr);
    ASSERT_EQ(access->GetRegisterCount(), 2);
    EXPECT_STREQ(access->GetRegister(0)->GetRegisterName(), "BOUNDARY");
    EXPECT_STREQ(access->GetRegister(0)->GetRegisterAssocName(1), "SAMPLE");
    // The length in brackets stays part of the register name.
    EXPECT_STREQ(access->GetRegister(1)->GetRegisterName(), "ISDATA[34]");
}

// Pairs a broken text with the code Read must return. Only the code is compared here; the next
// test also checks the message and the line.
TEST(BsdlReader, MalformedFilesAreRefusedWithTheirCodes)
{
    // The two cases without an end are cut from this text. Cutting just before "end CHIP" leaves
    // the last line complete, and cutting one character earlier removes its line end too, which
    // gives a different code.
    const std::string good = Chip().Text();
    // Applies one change to a fresh Chip and returns the finished text, so a case holds one defect
    // and cannot affect another. The parameter is auto because each lambda has its own type.
    const auto with = [](auto change) {
        Chip chip;
        change(chip);
        return chip.Text();
    };
    // Several changes count characters in the default cells. The 29 removed for the missing cell
    // are the whole entry of cell 3, from its opening quotation mark to the line end after "&".
    // Cell 3 may be listed twice, as in merged cells, so it takes two more entries to reach the
    // refused three; 8 entries in total stay under the limit of 12.
    struct Case {
        const char* what;
        std::string text;
        // One code can stand for several faults: kCannotOpen covers a cell beyond the length as
        // well as a grouping of another kind. A case that passes therefore does not prove which
        // check refused the file.
        int code;
    } const cases[] = {
        {"a use clause before the entity", "use STD_1149_1_2001.all;\n" + good, bsdl::kNotBsdl},
        {"a statement the reader does not know", with([](Chip& c) { c.extra = "signal X : bit;\n"; }), bsdl::kNotBsdl},
        {"a port without a mode", with([](Chip& c) { c.ports = "port (TDI);\n"; }), bsdl::kNotBsdl},
        {"a bit_vector without a range", with([](Chip& c) { c.ports = "port (D : in bit_vector);\n"; }), bsdl::kNotBsdl},
        {"no end, last line ended", good.substr(0, good.find("end CHIP")), bsdl::kLineReadFailed},
        {"no end, last line open", good.substr(0, good.find("end CHIP") - 1), bsdl::kAtEndOfFile},
        {"instruction length 0",
         with([](Chip& c) { c.instructions = "attribute INSTRUCTION_LENGTH of CHIP : entity is 0;\n"; }), bsdl::kBadValue},
        {"boundary length 0",
         with([](Chip& c) { c.length = "attribute BOUNDARY_LENGTH of CHIP : entity is 0;\n"; }), bsdl::kBadValue},
        {"boundary length too large",
         with([](Chip& c) { c.length = "attribute BOUNDARY_LENGTH of CHIP : entity is 99999999;\n"; }), bsdl::kBadValue},
        {"boundary length before the ports",
         "entity CHIP is\nattribute BOUNDARY_LENGTH of CHIP : entity is 6;\nend CHIP;\n", bsdl::kLengthBeforePorts},
        {"an opcode holding a blank",
         with([](Chip& c) { c.instructions = "attribute INSTRUCTION_OPCODE of CHIP : entity is \"BYPASS (11 11)\";\n"; }),
         bsdl::kBadOpcode},
        {"an instruction without a name",
         with([](Chip& c) { c.instructions = "attribute INSTRUCTION_OPCODE of CHIP : entity is \"(1111)\";\n"; }),
         bsdl::kBadValue},
        {"a register access entry without parentheses",
         with([](Chip& c) { c.extra = "attribute REGISTER_ACCESS of CHIP : entity is \"BOUNDARY\";\n"; }),
         bsdl::kBadRegisterAccess},
        {"a grouping of another kind",
         with([](Chip& c) { c.extra = "attribute PORT_GROUPING of CHIP : entity is \"Bus ((TDI, TMS))\";\n"; }),
         bsdl::kCannotOpen},
        {"a safe value of 2", with([](Chip& c) { c.cells.replace(c.cells.find("x),"), 1, "2"); }), bsdl::kBadValue},
        {"a disable result outside the table",
         with([](Chip& c) { c.cells.replace(c.cells.find("PULL1"), 5, "HIGH"); }), bsdl::kBadValue},
        {"a cell missing", with([](Chip& c) { c.cells.replace(c.cells.find("\"3 (BC_1"), 29, ""); }), bsdl::kBadValue},
        {"a cell listed three times",
         with([](Chip& c) { c.cells.insert(c.cells.find("\"0 (BC_1"), "\"3 (BC_1, *, control, 0),\" & \"3 (BC_1, *, control, 0),\" &\n"); }),
         bsdl::kBadValue},
        {"a cell beyond the length",
         with([](Chip& c) { c.cells.insert(c.cells.find("\"0 (BC_1"), "\"6 (BC_1, *, control, 0),\" &\n"); }),
         bsdl::kCannotOpen},
        {"text after an entry", with([](Chip& c) { c.cells.replace(c.cells.find("0),\" &\n    \"2"), 3, "0) X"); }),
         bsdl::kBadValue},
        {"a ')' without its '('", with([](Chip& c) { c.cells.replace(c.cells.find("\"0 (BC_1"), 4, "\"0 )"); }),
         bsdl::kBadValue},
        {"an output on an input port",
         with([](Chip& c) { c.cells.replace(c.cells.find("D(3), output3"), 4, "TDI "); }), bsdl::kCannotOpen},
    };
    for (const Case& c : cases) {
        TempDir dir;
        ReadResult r;
        // EXPECT rather than ASSERT, so one wrong code does not hide the cases after it.
        EXPECT_EQ(ReadText(r, dir, c.text), c.code) << c.what;
    }
}

// One defect each that would make the pin map drive or read the wrong pins:
// the reader refuses the file, naming the fault and the line it is at or near.
TEST(BsdlReader, FilesThatWouldBindPinsOrCellsWronglyAreRefusedWithTheirReason)
{
    const auto with = [](auto change) {
        Chip chip;
        change(chip);
        return chip.Text();
    };
    // Changes the first occurrence only. The ASSERT makes a pattern that no longer matches fail
    // visibly; without it the text would stay valid and the case would fail for a misleading
    // reason. ASSERT returns from this lambda alone, which is why the lambda must return void.
    const auto replace = [](std::string& text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    struct Case {
        const char* what;
        std::string text;
        int code;
        // The complete reason as it appears in the message, from after the file name to the end of
        // that line.
        const char* reason;
        const char* lineOf; // the message names the line that holds this text
    } const cases[] = {
        {"a pin of two ports", with([&](Chip& c) { replace(c.pinMap, "TMS:4", "TMS:3"); }), bsdl::kBadValue,
         "the pin map gives the pin 3 to both TDI and TMS", "\"D:(10"},
        {"a port mapped twice", with([&](Chip& c) { replace(c.pinMap, "TDO:7, ", "TDO:7, TDI:8, "); }),
         bsdl::kBadValue, "the pin map maps the port TDI twice", "\"D:(10"},
        {"a vector given fewer pins than its width", with([&](Chip& c) { replace(c.pinMap, ", 13)", ")"); }),
         bsdl::kBadValue, "the pin map gives the port D 3 pins for its 4 elements", "\"D:(10"},
        {"a vector given more pins than its width", with([&](Chip& c) { replace(c.pinMap, ", 13)", ", 13, 14)"); }),
         bsdl::kBadValue, "the pin map gives the port D 5 pins for its 4 elements", "\"D:(10"},
        {"a bit given two pins", with([&](Chip& c) { replace(c.pinMap, "TDO:7", "TDO:(7, 8)"); }), bsdl::kBadValue,
         "the pin map gives the port TDO 2 pins for its 1 element", "\"D:(10"},
        {"a port with no pin", with([&](Chip& c) { replace(c.pinMap, "TDO:7, ", ""); }), bsdl::kBadValue,
         "the pin map DIP16 gives the port TDO no pin", "end CHIP"},
        {"a pin map entry of an undeclared port", with([&](Chip& c) { replace(c.pinMap, "TDO:7, ", "TDO:7, XYZ:8, "); }),
         bsdl::kBadValue, "the pin map names the port XYZ, which the entity does not declare", "\"D:(10"},
        {"a port declared twice", with([&](Chip& c) { replace(c.ports, "TDO : out bit", "TDO, TDI : out bit"); }),
         bsdl::kNotBsdl, "the port TDI is declared twice", "D : inout"}, // where the port clause ends
        {"a cell of an undeclared port", with([&](Chip& c) { replace(c.cells, "5 (BC_1, D(3)", "5 (BC_1, E(3)"); }),
         bsdl::kBadValue, "the boundary register's cell 5 names the port E, which the entity does not declare",
         "\"0 (BC_1"},
        {"a cell of an element beyond the vector", with([&](Chip& c) { replace(c.cells, "2 (BC_1, D(0)", "2 (BC_1, D(9)"); }),
         bsdl::kBadValue, "the boundary register's cell 2 names D(9), outside D(0 to 3)", "\"0 (BC_1"},
        {"a cell of a vector without its element", with([&](Chip& c) { replace(c.cells, "2 (BC_1, D(0)", "2 (BC_1, D"); }),
         bsdl::kBadValue, "the boundary register's cell 2 names the bit_vector D without an element", "\"0 (BC_1"},
        {"a cell of an element of a bit port", with([&](Chip& c) { replace(c.cells, "2 (BC_1, D(0)", "2 (BC_1, TDI(0)"); }),
         bsdl::kBadValue, "the boundary register's cell 2 names TDI(0) of the bit port TDI", "\"0 (BC_1"},
        {"a cell whose entries name two ports",
         with([&](Chip& c) { replace(c.cells, "\"3 (BC_1", "\"5 (BC_1, TDI, input, X),\" & \"3 (BC_1"); }),
         bsdl::kBadValue, "the boundary register's cell 5 serves both D(3) and TDI", "\"0 (BC_1"},
        {"a register leaving a cell out", with([&](Chip& c) { replace(c.cells, "\"2 (BC_1, D(0), input, x),\" &\n", ""); }),
         bsdl::kBadValue, "the boundary register describes cell 2 nowhere", "\"0 (BC_1"},
        {"more entries than twice the length",
         with([&](Chip& c) {
             // Seven more entries on top of the default six make 13, one over the limit of 12.
             // They repeat cell 3 far more than twice, so the case also shows that the limit is
             // reported ahead of the repetition. They contain no line end, so the expected line
             // stays the same.
             std::string controls;
             for (int i = 0; i < 7; ++i)
                 controls += "\"3 (BC_1, *, control, 0),\" & ";
             replace(c.cells, "\"0 (BC_1", controls + "\"0 (BC_1");
         }),
         bsdl::kBadValue, "the boundary register lists more than 12 entries, twice BOUNDARY_LENGTH", "\"0 (BC_1"},
        {"a cell of no known function", with([&](Chip& c) { replace(c.cells, "D(0), input, x", "D(0), inptu, x"); }),
         bsdl::kBadValue, "the boundary register's cell 2 has the function inptu, which is no boundary-scan cell function",
         "\"2 (BC_1"}, // the entry's own line
        {"a cell beyond the length", with([&](Chip& c) { replace(c.cells, "\"0 (BC_1", "\"6 (BC_1, *, control, 0),\" & \"0 (BC_1"); }),
         bsdl::kCannotOpen, "the boundary register's cell 6 lies outside BOUNDARY_LENGTH 6", "\"0 (BC_1"},
        {"a control cell beyond the length", with([&](Chip& c) { replace(c.cells, "X, 3, 0, Z", "X, 9, 0, Z"); }),
         bsdl::kCannotOpen, "the boundary register's cell 4 names the control cell 9, outside BOUNDARY_LENGTH 6",
         "\"0 (BC_1"},
        {"a disable entry naming an input cell", with([&](Chip& c) { replace(c.cells, "X, 3, 0, Z", "X, 2, 0, Z"); }),
         bsdl::kBadValue, "the boundary register's cell 4 names the cell 2 as its control, which has no control entry",
         "\"0 (BC_1"},
        {"a three-state output naming itself", with([&](Chip& c) { replace(c.cells, "X, 3, 0, Z", "X, 4, 0, Z"); }),
         bsdl::kBadValue, "the boundary register's cell 4 names the cell 4 as its control, which has no control entry",
         "\"0 (BC_1"},
        {"an output on an input port", with([&](Chip& c) { replace(c.cells, "D(3), output3", "TDI , output3"); }),
         bsdl::kCannotOpen, "the boundary register's cell 4 is output3, which the mode of its port TDI does not allow",
         "\"0 (BC_1"},
        {"no BOUNDARY_REGISTER", with([](Chip& c) { c.cells.clear(); }), bsdl::kBadValue,
         "the file has no BOUNDARY_REGISTER", "end CHIP"},
        {"no BOUNDARY_LENGTH", with([](Chip& c) { c.length.clear(); }), bsdl::kCannotOpen,
         "the file has no BOUNDARY_LENGTH for its BOUNDARY_REGISTER", "\"0 (BC_1"},
        {"BOUNDARY_REGISTER before BOUNDARY_LENGTH", with([](Chip& c) { std::swap(c.length, c.cells); }),
         bsdl::kCannotOpen, "BOUNDARY_REGISTER stands before BOUNDARY_LENGTH", "\"0 (BC_1"},
        {"no INSTRUCTION_LENGTH",
         with([&](Chip& c) { replace(c.instructions, "attribute INSTRUCTION_LENGTH of CHIP : entity is 4;\n", ""); }),
         bsdl::kNoInstructionLength, "the file has no INSTRUCTION_LENGTH", "end CHIP"},
        {"an opcode shorter than the register", with([&](Chip& c) { replace(c.instructions, "(0001)", "(001)"); }),
         bsdl::kBadOpcode, "the opcode 001 of SAMPLE is not 4 bits long", "\"SAMPLE"},
        {"an opcode of other characters", with([&](Chip& c) { replace(c.instructions, "(0001)", "(00A1)"); }),
         bsdl::kBadOpcode, "the opcode 00A1 of SAMPLE holds a character other than 0, 1 and X", "\"SAMPLE"},
        {"an end naming another entity", with([](Chip& c) { c.end = "end CHAP;\n"; }), bsdl::kNotBsdl,
         "the entity CHIP ends as CHAP", "end CHAP"},
        {"a second entity after the end, naming the first",
         with([](Chip& c) {
             // The second entity brings its own BOUNDARY_LENGTH for CHIP, which must not replace
             // the first. The comment and the blank line before it are allowed, so the fault lies
             // at "entity CHAP".
             c.end += "-- another device\n\nentity CHAP is\n"
                      "attribute BOUNDARY_LENGTH of CHIP : entity is 9;\nend CHAP;\n";
         }),
         bsdl::kNotBsdl, "text follows the end of the entity CHIP: \"entity CHAP is\"", "entity CHAP"},
        {"a statement after the end on its line", with([](Chip& c) { c.end = "end CHIP; use X.all; -- more\n"; }),
         bsdl::kNotBsdl, "text follows the end of the entity CHIP: \"use X.all;\"", "end CHIP"},
    };
    for (const Case& c : cases) {
        const std::string& text = c.text;
        // The first occurrence counts, so lineOf has to be text that appears nowhere earlier in
        // the file.
        const std::size_t at = text.find(c.lineOf);
        ASSERT_NE(at, std::string::npos) << c.what;
        const long line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
        TempDir dir;
        ReadResult r;
        EXPECT_EQ(ReadText(r, dir, text), c.code) << c.what;
        ErrorHandler* errors = r.parser.GetErrorHandler();
        // One defect must leave exactly one record, with no follow-up errors. The check also
        // guards the access to entry 0 below.
        ASSERT_EQ(errors->GetNumberOfErrorOccured(), 1) << c.what;
        const std::string message = errors->GetErrorOccured(0);
        // The added line end makes the match reach the end of the reason, so a message with more
        // text after it fails.
        EXPECT_NE(message.find(std::string("chip.bsd: ") + c.reason + "\n"), std::string::npos) << c.what << "\n" << message;
        EXPECT_NE(message.find("Line " + std::to_string(line) + ":"), std::string::npos) << c.what << "\n" << message;
    }
}

TEST(BsdlReader, AFailureIsRecordedWithItsLineInTheReadersWords)
{
    Chip chip;
    chip.extra = "signal X : bit;\n";
    TempDir dir;
    ReadResult r;
    ASSERT_EQ(ReadText(r, dir, chip.Text()), bsdl::kNotBsdl);
    ErrorHandler* errors = r.parser.GetErrorHandler();
    ASSERT_EQ(errors->GetNumberOfErrorOccured(), 1);
    const std::string message = errors->GetErrorOccured(0);
    // The message holds two parts, both checked: the specific reason, quoting the statement
    // without its ';', and below it the line number with the general sentence for the code.
    EXPECT_NE(message.find("chip.bsd: no BSDL statement begins with \"signal X : bit\""), std::string::npos) << message;
    EXPECT_NE(message.find("Line 16: the BSDL file does not begin with its entity"), std::string::npos) << message;
}

// Covers what Initialize reports before anything is parsed, and what Read does after a failed
// Initialize. Each step uses a new parser, so an earlier failure cannot influence the next.
TEST(BsdlReader, InitializeChecksTheDirectoryAndTheFile)
{
    TempDir dir;
    const std::string path = dir.Write("chip.bsd", Chip().Text());
    BScanParser missingDir;
    EXPECT_EQ(missingDir.Initialize(path.c_str(), (dir.Path() / "nowhere").c_str()), bsdl::kNoDirectory);
    BScanParser missingFile;
    EXPECT_EQ(missingFile.Initialize(dir.File("none.bsd").c_str(), ""), bsdl::kPackageFile);
    // Read may be called even though Initialize has failed; it returns an error code of its own.
    EXPECT_EQ(missingFile.Read(), bsdl::kCannotOpen);
    BScanParser noCatalogue; // a directory without ErrorList.txt
    EXPECT_LT(noCatalogue.Initialize(path.c_str(), dir.Path().c_str()), 0);
    BScanParser catalogue;
    // TARKON_BIN_DIR has to name a directory that contains ErrorList.txt, because the step above
    // shows that Initialize fails without it.
    EXPECT_EQ(catalogue.Initialize(path.c_str(), TARKON_BIN_DIR), 0);
    EXPECT_EQ(catalogue.Read(), 0);
}

TEST(BsdlReader, MergedCellKeepsItsPortAndServesAsControl)
{
    Chip chip;
    // Cells 4 and 3 are both merged from an input and a control entry, but in opposite order: cell
    // 4 lists the input first, cell 3 the control. The port must survive either way.
    chip.cells = "attribute BOUNDARY_REGISTER of CHIP : entity is\n"
                 "  \"5 (BC_1, D(3), output3, X, 4, 1, Z), 4 (BC_1, TDI, input, X), 4 (BC_1, *, control, 1),\" &\n"
                 "  \"3 (BC_1, *, control, 1), 3 (BC_1, TMS, input, X), 2 (BC_1, *, internal, X),\" &\n"
                 "  \"1 (BC_1, *, internal, X), 0 (BC_1, *, internal, X)\";\n";
    TempDir dir;
    ReadResult r;
    ASSERT_EQ(ReadText(r, dir, chip.Text()), 0);
    BScanPinMap* map = r.parser.GetPinMap();
    EXPECT_EQ(map->GetBScanCell(4)->GetPinNode(), map->GetPortwName("TDI"));
    // The merged cell keeps the function of its input entry, yet cell 5 can still use it as its
    // control.
    EXPECT_EQ(map->GetBScanCell(4)->GetFunction(), eInput);
    EXPECT_EQ(map->GetBScanCell(5)->GetControlCell(), map->GetBScanCell(4));
    EXPECT_EQ(map->GetBScanCell(3)->GetPinNode(), map->GetPortwName("TMS"));
    EXPECT_EQ(map->GetPinIndexwPortName("TMS"), 3);
}

// Pins named by row and column, such as B2, have no number of their own, so the reader assigns 1,
// 2, 3 and so on. The tests find those numbers through the port names.
TEST(BsdlReader, BallsAreNumberedFromTheSelectedPinMap)
{
    // Builds a device with four input ports and two pin maps, ONE and TWO, so a case can show
    // which map was used. The register is reduced to a single cell on A because only the numbering
    // matters here.
    const auto file = [](const std::string& selected, const std::string& first, const std::string& second) {
        Chip chip;
        chip.generic = "generic (PHYSICAL_PIN_MAP : string := \"" + selected + "\");\n";
        chip.ports = "port (A, B, C, D : in bit);\n";
        chip.pinMap = "constant ONE : PIN_MAP_STRING := \"" + first + "\";\n" +
                      "constant TWO : PIN_MAP_STRING := \"" + second + "\";\n";
        chip.length = "attribute BOUNDARY_LENGTH of CHIP : entity is 1;\n";
        chip.cells = "attribute BOUNDARY_REGISTER of CHIP : entity is \"0 (BC_1, A, input, X)\";\n";
        return chip.Text();
    };
    struct Case {
        const char* what;
        std::string text;
        // The expected numbers of ports A to D. In the first case A2 and B2 come before A1 and B1,
        // so D is 1, B 2, A 3 and C 4. In the last, all four share column 1 and the order is A01,
        // B1, 1C, AA1: leading zeros do not count, the digit may come first, and the one-letter
        // rows precede AA. Plain numbers, as in the third case, are kept.
        int a, b, c, d;
    } const cases[] = {
        {"highest column first, rows in order", file("ONE", "A:A1, B:B2, C:B1, D:A2", "A:1, B:2, C:3, D:4"), 3, 2, 4, 1},
        {"PHYSICAL_PIN_MAP names the second", file("two", "A:A1, B:B2, C:B1, D:A2", "A:A2, B:B1, C:C9, D:A9"), 3, 4, 2, 1},
        {"it names none: the first", file("UNDEFINED", "A:4, B:3, C:2, D:1", "A:A1, B:B2, C:B1, D:A2"), 4, 3, 2, 1},
        {"a shorter row text first", file("ONE", "A:AA1, B:B1, C:A01, D:1C", "A:1, B:2, C:3, D:4"), 4, 2, 1, 3},
    };
    for (const Case& c : cases) {
        TempDir dir;
        ReadResult r;
        ASSERT_EQ(ReadText(r, dir, c.text), 0) << c.what;
        BScanPinMap* map = r.parser.GetPinMap();
        EXPECT_EQ(map->GetPinNumberwPortName("A"), c.a) << c.what;
        EXPECT_EQ(map->GetPinNumberwPortName("B"), c.b) << c.what;
        EXPECT_EQ(map->GetPinNumberwPortName("C"), c.c) << c.what;
        EXPECT_EQ(map->GetPinNumberwPortName("D"), c.d) << c.what;
    }
}

// LVDS_P(0) and LVDS_N(0) form a pair; the negative leg is described by a
// cell whose comment names it.
struct Pairs : ::testing::Test {
    // The test framework makes a new fixture for each test, so changes to this member do not carry
    // over.
    Chip chip;
    void SetUp() override
    {
        chip.ports = "port (TDI : in bit; LVDS_P, LVDS_N : out bit_vector(0 to 0));\n";
        chip.pinMap = "constant DIP16 : PIN_MAP_STRING := \"TDI:1, LVDS_P:(2), LVDS_N:(3)\";\n";
        chip.extra = "attribute PORT_GROUPING of CHIP : entity is\n"
                     "  \"Differential_Voltage ((LVDS_P(0), LVDS_N(0)))\";\n";
        // The positive leg is cell 5 with its control in cell 4. The negative leg has only the
        // comment behind cell 3, and both it and cell 2 below are declared internal, free to take
        // over the roles of cells 5 and 4. The default BOUNDARY_LENGTH of 6 stays in force, so all
        // six cells must be listed.
        chip.cells = "attribute BOUNDARY_REGISTER of CHIP : entity is\n"
                     "  \"5 (BC_1, LVDS_P(0), output3, X, 4, 1, Z),\" &\n"
                     "  \"4 (BC_1, *, control, 1),\" &\n"
                     "  \"3 (BC_1, *, internal, X),\" &  -- LVDS_N(0)\n"
                     "  \"2 (BC_1, *, internal, X),\" &\n"
                     "  \"1 (BC_1, *, internal, X),\" &\n"
                     "  \"0 (BC_1, TDI, input, X)\";\n";
    }
};

// Cells 3 and 2 are declared internal, so the functions, port and control link seen here can only
// come from the pairing.
TEST_F(Pairs, TheNegativeLegCopiesThePositiveLegsCells)
{
    TempDir dir;
    ReadResult r;
    ASSERT_EQ(ReadText(r, dir, chip.Text()), 0);
    ASSERT_EQ(r.parser.GetDifferentialPairCount(), 1);
    const CDifferentialPair* pair = r.parser.GetDifferentialPair(0);
    EXPECT_EQ(pair->GetPositiveBScanPosition(), 5);
    EXPECT_EQ(pair->GetNegativeBScanPosition(), 3);
    BScanPinMap* map = r.parser.GetPinMap();
    // The argument is a pin number: LVDS_P(0) is on pin 2 and LVDS_N(0) on pin 3.
    EXPECT_TRUE(map->IsPositiveElement(2));
    EXPECT_TRUE(map->IsNegativeElement(3));
    const BBScanCell* negative = map->GetBScanCell(3);
    EXPECT_EQ(negative->GetFunction(), eOutput3);
    EXPECT_EQ(negative->GetPinNode(), map->GetPort(3));
    // The control sits one below its output, as in the positive leg: 5 uses 4, so 3 uses 2.
    EXPECT_EQ(negative->GetControlCell(), map->GetBScanCell(2));
    EXPECT_EQ(map->GetBScanCell(2)->GetFunction(), eControl);
    // The negative leg can now be driven by its own pin number, which needs the copied output cell
    // and its control.
    EXPECT_EQ(map->setPort(3, ePortOut, HIGH), 0);
}

// An incomplete pair is not an error: the file still reads with 0, only the pair is missing. One
// case puts the negative leg on cell 0, where no lower cell is left to become its control.
TEST_F(Pairs, APairThatCannotBeCompletedIsDropped)
{
    const auto replace = [](std::string& text, const std::string& from, const std::string& to) {
        // If the pattern is not found, replace gets npos and throws std::out_of_range, so an
        // outdated pattern fails the test instead of leaving the text unchanged.
        text.replace(text.find(from), from.size(), to);
    };
    struct Case {
        const char* what;
        // Stored and run later in the loop, because it has to work on a copy of the chip that
        // SetUp prepared. The lambdas refer to replace, which lives until the test ends.
        std::function<void(Chip&)> change;
    } const cases[] = {
        {"no cell names the negative leg", [&](Chip& c) { replace(c.cells, "-- LVDS_N(0)", ""); }},
        {"the negative cell is cell 0",
         [&](Chip& c) {
             replace(c.cells, "-- LVDS_N(0)", "");
             replace(c.cells, "input, X)\";", "input, X)\"; -- LVDS_N(0)");
         }},
        {"the positive leg has no control cell", [&](Chip& c) { replace(c.cells, "output3, X, 4, 1, Z)", "output2, X)"); }},
        {"the negative leg names no port",
         [&](Chip& c) {
             replace(c.extra, "LVDS_N(0)", "GHOST");
             replace(c.cells, "-- LVDS_N(0)", "-- GHOST");
         }},
    };
    for (const Case& c : cases) {
        // Each case starts from a copy, so the fixture's chip stays complete for the next one.
        Chip changed = chip;
        c.change(changed);
        TempDir dir;
        ReadResult r;
        ASSERT_EQ(ReadText(r, dir, changed.Text()), 0) << c.what;
        EXPECT_EQ(r.parser.GetDifferentialPairCount(), 0) << c.what;
        // Dropping the pair must also leave both pins unmarked; the count alone would not reveal a
        // flag set before the pair was given up.
        EXPECT_FALSE(r.parser.GetPinMap()->IsPositiveElement(2)) << c.what;
        EXPECT_FALSE(r.parser.GetPinMap()->IsNegativeElement(3)) << c.what;
    }
}

} // namespace
