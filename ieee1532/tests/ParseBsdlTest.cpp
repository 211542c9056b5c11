// ParseBsdl on the suite's own IEEE 1532 BSDL file and on BSDL files
// written by others.

#include <algorithm>
#include <cctype>
#include <map>

#include "bsdl/BScanParser.h"
#include "ieee1532/BsNames.h"
#include "ieee1532/ScanUnit.h"
#include "ieee1532/tests/ScanUnitTestUtil.h"
#include "iscmodel/IscModel.h"

namespace {

using bstest::UnitTest;

// Runs ParseBsdl on BSDL text and checks its result code, the lines it writes to the log and the
// facts it leaves in an IscUserInterface. One test compares those facts, and the device from
// bstest::Compile, with what BScanParser, a second reader, finds in the same file. The fault
// tables start from the text of the valid file kCpld, edit it, write it to a scratch file and
// parse that. Their loops call BsUnit::Reset before the next input, so that a row does not start
// from the unit as the previous row left it.
class ParseBsdlTest : public UnitTest {};

using bstest::ReplaceFirst;

const std::string kCpld = bstest::Board("cpld1532.bsd");

// A pattern as IscModel's words hold it: value and mask, first character highest.
std::pair<uint32_t, uint32_t> Words(const std::string& pattern)
{
    uint32_t value = 0, mask = 0;
    for (char c : pattern) {
        // Any character other than 0 and 1 leaves a zero in both words, so a don't-care bit is
        // told from a real 0 by the mask alone. For "1X0" the value becomes binary 100 and the
        // mask binary 101. A pattern longer than 32 characters would lose its leading bits in the
        // shift.
        value = (value << 1) | (c == '1' ? 1u : 0u);
        mask = (mask << 1) | (c == '0' || c == '1' ? 1u : 0u);
    }
    return {value, mask};
}

// The cell functions of the pin-map reader in the unit's numbering.
int UnitFunction(CellFunction f)
{
    // The numbers must stay those stored in BsBoundaryCell::function, because the comparison is by
    // number. A function without a case gives 0, which none of the listed functions uses.
    switch (f) {
    case eInput: return 1;
    case eOutput2: return 2;
    case eOutput3: return 3;
    case eControl: return 4;
    case eControlR: return 5;
    case eInternal: return 6;
    case eClock: return 7;
    case eBidir: return 8;
    case eObserveOnly: return 9;
    default: return 0;
    }
}

char SafeChar(eSignal v)
{
    // Whatever is neither LOW nor HIGH counts as X. The caller raises the unit's safe character to
    // upper case first, so a lower-case x in a file matches too.
    return v == LOW ? '0' : v == HIGH ? '1' : 'X';
}

// The boundary register and the selected pin map as both readers see them.
void ExpectSameRegisterAndPins(BScanParser& reader, BsDevice& device, const std::string& path)
{
    // The reader must already have run Read successfully, because the map is dereferenced without
    // a null check.
    BScanPinMap& map = *reader.GetPinMap();
    const BsBoundaryRegister& boundary = device.GetBoundaryRegister();
    // A failed ASSERT leaves this helper but not the test that called it, so the caller goes on to
    // the next file. The length has to agree before the loop, which looks cells up in the reader's
    // map by number.
    ASSERT_EQ(map.GetBScanLength(), boundary.length) << path;
    ASSERT_EQ(boundary.cells.size(), static_cast<size_t>(boundary.length)) << path;
    for (const BsBoundaryCell& unit : boundary.cells) {
        // The lookup goes by the cell's own number and not by its place in the vector, so the
        // order in which the unit stores its cells does not matter.
        const BBScanCell& cell = *map.GetBScanCell(unit.number);
        const std::string where = path + " cell " + std::to_string(unit.number);
        EXPECT_EQ(UnitFunction(cell.GetFunction()), unit.function) << where;
        EXPECT_EQ(SafeChar(cell.GetSafeValue()), std::toupper(static_cast<unsigned char>(unit.safe))) << where;
        // The reader gives a null pointer for a cell without a control cell, where the unit stores
        // -1; both are brought to -1 before they are compared.
        const BBScanCell* control = cell.GetControlCell();
        EXPECT_EQ(control ? control->GetBoundaryCellPosition() : -1, unit.control) << where;
        // The reader names an element of a bus by joining name and index, so port IO with index 3
        // is compared as IO3. A negative index marks a port without one, and its name is used as
        // it is.
        const std::string port =
            unit.port.index >= 0 ? unit.port.name + std::to_string(unit.port.index) : unit.port.name;
        EXPECT_TRUE(BsSameName(cell.GetPinName(), port)) << where << ": " << cell.GetPinName() << " / " << port;
    }

    // The map the generic names, else the first; its k-th pin of a port is
    // the pin of the port's k-th element in the reader's list.
    const BsPackage* package = &device.GetPackages().front();
    // The default set above remains when no name matches. The loop does not stop at a match, so
    // with two matching packages the later one would be used.
    for (const BsPackage& p : device.GetPackages())
        if (BsSameName(p.name, device.GetPackageName()))
            package = &p;
    // Elements are appended in the order of the reader's list, and that order is what lets
    // position k here be compared with position k of the unit's entry.
    std::map<std::string, std::vector<std::string>> pins; // upper-case port name to its elements' pins
    for (int i = 0; i < map.GetNumberOfPins(); ++i) {
        // The list hands out its entries under a general type; the cast is unchecked and relies on
        // the pin list holding BPinNode objects.
        const auto* port = static_cast<const BPinNode*>(map.GetPinListArray()->GetAt(i));
        std::string name = port->GetPortName();
        std::transform(name.begin(), name.end(), name.begin(), ::toupper);
        // A std::string cannot be built from a null pointer. The empty string also keeps the
        // element's place, so the pins after it do not move up by one.
        pins[name].push_back(port->GetPinName() ? port->GetPinName() : "");
    }
    for (const BsPinMapEntry& entry : package->entries) {
        std::string name = entry.port;
        std::transform(name.begin(), name.end(), name.begin(), ::toupper);
        // The index operator adds an empty list for a port the reader does not know, and the
        // assertion that follows turns that into a failure naming the port.
        const std::vector<std::string>& elements = pins[name];
        ASSERT_FALSE(elements.empty()) << path << " " << name;
        // The comparison runs to the end of the shorter list, so neither index can pass its own
        // vector.
        for (size_t k = 0; k < entry.pins.size() && k < elements.size(); ++k)
            EXPECT_EQ(elements[k], entry.pins[k]) << path << " " << name << " pin " << k;
    }
}

TEST_F(ParseBsdlTest, BothReadersAgreeOnEveryValidFile)
{
    // The suite's own file is in the list from the start, so the test has work to do even where
    // the third-party folder is absent.
    std::vector<std::string> files = {kCpld};
    const std::string dir = std::string(TARKON_TESTDATA_DIR) + "/bsdl";
    // Constructing a directory_iterator on a missing folder throws, hence the check before it. The
    // one file left out below is expected to fail and has its own test.
    if (std::filesystem::is_directory(dir)) {
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().filename() != "bad_bsr_length.bsd")
                files.push_back(entry.path().string());
    } else {
        std::printf("skipped: no third-party BSDL files at %s\n", dir.c_str());
    }
    for (const std::string& path : files) {
        BsUnit::Reset();
        IscUserInterface ui;
        const int r = ParseBsdl(path.c_str(), &ui, Path("parse.log").c_str());
        // A valid file may end with result 0 or 1. This is an EXPECT, so after another result the
        // comparisons below still run and show which facts differ.
        EXPECT_TRUE(r == 0 || r == 1) << path << " gives " << r;

        BScanParser reader;
        ASSERT_GE(reader.Initialize(path.c_str(), ""), 0) << path;
        ASSERT_EQ(reader.Read(), 0) << path;
        const std::string idcodes = reader.GetIdcodeRegister();
        // The register text may list several patterns separated by commas, and the first one is
        // what the host receives. Without a comma find returns npos, and substr then takes the
        // whole text.
        const auto [value, mask] = Words(idcodes.substr(0, idcodes.find(',')));
        EXPECT_EQ(ui.idcodeValue, value) << path;
        EXPECT_EQ(ui.idcodeMask, mask) << path;
        const CInstrRegisterDesc* ir = reader.GetInstructionRegisterDescription();
        EXPECT_EQ(ui.instructionLength, static_cast<uint32_t>(ir->GetInstructionLength())) << path;
        // An instruction may have more than one opcode, so j counts the alternatives in the order
        // the reader lists them. The values alone are compared; a don't-care bit counts as 0 in
        // them.
        for (int i = 0; i < ir->GetInstructionOpcodeCount(); ++i) {
            const CInstrOpcode* op = ir->GetInstructionOpcode(i);
            for (int j = 0; j < op->GetOpcodeCount(); ++j)
                EXPECT_EQ(ui.GetInstructionOpcode(op->GetInstruction(), j), Words(op->GetOpcode(j)).first)
                    << path << " " << op->GetInstruction();
        }

        BsUnit::Reset();
        // IscUserInterface does not serve for the cell and pin comparison, so the file is compiled
        // a second time to get at the device itself, starting from a reset unit.
        const std::unique_ptr<BsDevice> device = bstest::Compile(path);
        // The pointer is dereferenced on the next line, so a failed compilation has to end the
        // test here.
        ASSERT_NE(device, nullptr) << path;
        ExpectSameRegisterAndPins(reader, *device, path);
    }
}

TEST_F(ParseBsdlTest, AMissingBoundaryCellIsASemanticError)
{
    const std::string path = std::string(TARKON_TESTDATA_DIR) + "/bsdl/bad_bsr_length.bsd";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no third-party BSDL file " << path;
    IscUserInterface ui;
    const std::string log = Path("parse.log");
    // The file can be read through to its end, and the fault shows up when the cells are counted:
    // 393 declared against 392 defined. That makes the result a semantic one and not a syntax one.
    EXPECT_EQ(ParseBsdl(path.c_str(), &ui, log.c_str()), kScanUnitSemantic);
    EXPECT_TRUE(bstest::HasLineContaining(
        bstest::Lines(log),
        "Error: " + path + ": at or near line 627: boundary length is 393, but 392 cells are defined"));
}

TEST_F(ParseBsdlTest, TheCpldsFactsReachTheHost)
{
    IscUserInterface ui;
    const std::string log = Path("parse.log");
    ASSERT_EQ(ParseBsdl(kCpld.c_str(), &ui, log.c_str()), kScanUnitOk);
    // The whole log is compared, so an additional warning about this file would fail the test as
    // well.
    EXPECT_EQ(bstest::Lines(log), std::vector<std::string>{"Info: " + kCpld + ": parsed as a BSDL file"});
    EXPECT_STREQ(ui.GetEntityName(), "SIM_CPLD32");
    EXPECT_STREQ(ui.GetPackageName(), "QFN16");
    EXPECT_EQ(ui.idcodeValue, 0x056781DBu); // the version bits are X
    EXPECT_EQ(ui.idcodeMask, 0x0FFFFFFFu);
    // The file's USERCODE pattern is all X, which by the rule in Words would give 0 for value and
    // mask. The host gets all ones in both instead.
    EXPECT_EQ(ui.usercodeValue, 0xFFFFFFFFu); // the blank USERCODE
    EXPECT_EQ(ui.usercodeMask, 0xFFFFFFFFu);
    EXPECT_EQ(ui.instructionLength, 8u);
    EXPECT_EQ(ui.GetInstructionOpcode("isc_program", 0), 0xE2u);
    EXPECT_STREQ(ui.GetIscPinBehavior(), "HIGHZ");
    // The file writes this sentence as string pieces joined with &, and the host sees them as one
    // text.
    EXPECT_STREQ(ui.GetIscDesignWarning(), "Programming changes every I/O to high impedance.");
    // The protection settings reach the host as the text of the file, not as numbers, because a
    // setting can also be * or a bit range such as 31-16.
    EXPECT_STREQ(ui.GetReadDisable(), "0");
    EXPECT_STREQ(ui.GetProgramDisable(), "1");
    EXPECT_STREQ(ui.GetEraseDisable(), "*");
    EXPECT_STREQ(ui.GetSecurityKey(), "31-16");
    // Safe values, cell 0 in the low bit of the byte written first.
    ASSERT_EQ(ui.GetDefaultPreloadLength(), 16);
    // Cell n sits in bit n % 8, with cells 0 to 7 in byte 1 and cells 8 to 15 in byte 0. Cells 5,
    // 6 and 7 give 0x20 + 0x40 + 0x80 = 0xE0; cells 12, 14 and 15 give 0x10 + 0x40 + 0x80 = 0xD0.
    EXPECT_EQ(ui.GetDefaultPreloadData()->ReadByte(1), 0xE0); // cells 5, 6, 7
    EXPECT_EQ(ui.GetDefaultPreloadData()->ReadByte(0), 0xD0); // cells 12, 14, 15
    ASSERT_EQ(ui.GetActionCount(), 5);
    // BYPASS comes first; a file without the IEEE 1532 part has it too, as its one action. PROGRAM
    // is therefore found at index 1.
    EXPECT_STREQ(ui.GetAction(0)->GetActionName(), "BYPASS");
    const IscAction* program = ui.GetAction(1);
    EXPECT_STREQ(program->GetActionName(), "PROGRAM");
    // Indexes 1 and 4 are read below, so a wrong count must stop the test before them.
    ASSERT_EQ(program->GetNumberOfProcedure(), 8);
    // The option word stays in the procedure's text, together with any data name in parentheses,
    // and is also available decoded through GetProcOption. Both forms are checked so that they
    // cannot drift apart.
    EXPECT_STREQ(program->GetProcedureName(1), "proc_erase recommended");
    EXPECT_EQ(program->GetProcOption(1), IscAction::kRecommended);
    EXPECT_STREQ(program->GetProcedureName(4), "proc_program_usercode(USERCODE) optional");
    EXPECT_EQ(program->GetProcOption(4), IscAction::kOptional);
    EXPECT_STREQ(ui.GetAction(4)->GetProcedureName(1), "proc_read(array) proprietary");
    EXPECT_EQ(ui.GetAction(4)->GetProcOption(1), IscAction::kProprietary);
}

TEST_F(ParseBsdlTest, EntryResultsForMissingPlainAndBrokenFiles)
{
    const std::string text = bstest::ReadFile(kCpld);
    const std::size_t isc = text.find("attribute ISC_PIN_BEHAVIOR");
    // Cutting the text before its first ISC attribute takes the end statement away with the rest,
    // so a new one is added to keep the shortened file valid.
    const std::string plain = text.substr(0, isc) + "end SIM_CPLD32;\n";
    struct Case {
        const char* name;
        std::string text;
        int result;
        // FILE in the text stands for the path of the scratch file, which is not known until the
        // row runs. A null pointer means that the result alone is checked.
        const char* message;
    };
    // The place of a fault decides the result. Before BYPASS has been read, a syntax error is
    // final, as with the length X. Once BYPASS is known but no ISC part has begun, the parse falls
    // back to BYPASS and gives kScanUnitWarnings, even though the log may hold a syntax error, as
    // with the empty capture pattern. Inside the ISC part a syntax error is final again, as with
    // the activity that lacks its wait. A file without an entity line is a semantic error, and the
    // word in a comment does not count as one.
    const Case cases[] = {
        {"plain IEEE 1149.1", plain, kScanUnitOk, "Warning: FILE: no ISC 1532 extension"},
        {"bypass only", ReplaceFirst(plain, "attribute BOUNDARY_LENGTH", "attribute BOUNDARY_LENGTH BOUNDARY"),
         kScanUnitWarnings, "Warning: FILE: assuming BYPASS only"},
        {"error before BYPASS",
         ReplaceFirst(plain, "INSTRUCTION_LENGTH of SIM_CPLD32 : entity is 8",
                      "INSTRUCTION_LENGTH of SIM_CPLD32 : entity is X"),
         kScanUnitSyntax, "Error: FILE: at or near line 37: syntax error: 'X': unknown symbol"},
        {"empty", "", kScanUnitSemantic, "Error: FILE: at or near line 1: Bsdl file is empty."},
        {"no entity line", "-- entity in a comment\npackage P is\n", kScanUnitSemantic, "Bsdl file is empty."},
        {"further use 2001", ReplaceFirst(text, "use STD_1532_2002.all;", "use STD_1149_1_2001.all;"),
         kScanUnitSyntax, "syntax error: 'STD_1149_1_2001': unknown symbol"},
        {"usercode without idcode",
         text.substr(0, text.find("attribute IDCODE_REGISTER")) + text.substr(text.find("attribute USERCODE_REGISTER")),
         kScanUnitWarnings, "Warning: FILE: assuming BYPASS only"}, // BYPASS was read, no ISC part yet
        {"empty instruction capture",
         ReplaceFirst(text, "INSTRUCTION_CAPTURE of SIM_CPLD32 : entity is \"00000001\"",
                      "INSTRUCTION_CAPTURE of SIM_CPLD32 : entity is \"\""),
         kScanUnitWarnings, "syntax error"},
        {"first use 1993", ReplaceFirst(text, "use STD_1149_1_2001.all;", "use STD_1149_1_1993.all;"), kScanUnitSyntax,
         "syntax error: 'STD_1149_1_1993': unknown symbol"},
        {"out of order",
         ReplaceFirst(text, "attribute TAP_SCAN_IN    of TDI : signal is true;\n", "") +
             "attribute TAP_SCAN_IN of TDI : signal is true;",
         kScanUnitSyntax, "syntax error"},
        {"activity without wait", ReplaceFirst(text, "(BYPASS wait TCK 1)", "(BYPASS)"), kScanUnitSyntax,
         "syntax error: ')': unknown symbol"},
        {"after the end", text + "x", kScanUnitSyntax, "syntax error: 'x': unknown symbol"},
        {"keyword as port", ReplaceFirst(text, "VPP   : linkage bit;", "CLOCK : linkage bit;"), kScanUnitSyntax,
         "syntax error: 'CLOCK': unknown symbol"},
        {"unknown attribute",
         ReplaceFirst(text, "attribute INSTRUCTION_LENGTH",
                      "attribute VENDOR_NOTE of SIM_CPLD32 : entity is \"x\";\n"
                      "attribute INSTRUCTION_LENGTH"),
         kScanUnitOk, nullptr},
        {"semicolon in an unknown attribute",
         ReplaceFirst(text, "attribute INSTRUCTION_LENGTH",
                      "attribute VENDOR_NOTE of SIM_CPLD32 : entity is \"a;b\";\n"
                      "attribute INSTRUCTION_LENGTH"),
         kScanUnitSyntax, "syntax error"},
        {"byte 0xFF", ReplaceFirst(text, "attribute ISC_FLOW", "\xff attribute ISC_FLOW"), kScanUnitSyntax,
         "syntax error"},
        {"maximum time after a clock count",
         ReplaceFirst(text, "TCK 20, 1.0e-2 min, 2.0e-2 max", "TCK 20 min, 2.0e-2 max"), kScanUnitSyntax,
         "syntax error"},
        {"frequency without digits", ReplaceFirst(text, "10.0e6", "10.e6"), kScanUnitSyntax, "syntax error"},
        {"frequency as an integer", ReplaceFirst(text, "10.0e6", "10000000"), kScanUnitOk, nullptr},
        {"empty piece inside a joined string",
         ReplaceFirst(text, "\"TCK : 1, TMS : 2, TDI : 3, TDO : 4, \" &", "\"TCK : 1, TMS : 2, TDI : 3, TDO : 4, \" & \"\" &"),
         kScanUnitSyntax, "syntax error"},
        {"empty last piece", ReplaceFirst(text, "\"to high impedance.\";", "\"to high impedance.\" & \"\";"), kScanUnitOk,
         nullptr},
    };
    for (const Case& c : cases) {
        BsUnit::Reset();
        const std::string file = Write("case.bsd", c.text);
        // The log is named after the row, so a line found in it cannot stem from an earlier row,
        // although all rows share the file case.bsd.
        const std::string log = Path(std::string(c.name) + ".log");
        IscUserInterface ui;
        EXPECT_EQ(ParseBsdl(file.c_str(), &ui, log.c_str()), c.result) << c.name;
        if (!c.message)
            continue;
        const std::string expected = ReplaceFirst(c.message, "FILE", file);
        EXPECT_TRUE(bstest::HasLineContaining(bstest::Lines(log), expected)) << c.name;
    }

    // Without the IEEE 1532 part the host still gets its one action, BYPASS.
    BsUnit::Reset();
    IscUserInterface ui;
    EXPECT_EQ(ParseBsdl(Write("plain.bsd", plain).c_str(), &ui, nullptr), kScanUnitOk);
    ASSERT_EQ(ui.GetActionCount(), 1);
    EXPECT_STREQ(ui.GetAction(0)->GetActionName(), "BYPASS");
    EXPECT_EQ(ui.GetAction(0)->GetNumberOfProcedure(), 0);
    // An attribute that the file does not have comes back as a null pointer and not as an empty
    // string, so a host must test for it before use.
    EXPECT_EQ(ui.GetIscPinBehavior(), nullptr);
}

TEST_F(ParseBsdlTest, ALogThatCannotBeOpenedGoesToStandardErrorAndNoneIsDiscarded)
{
    const std::string missing = Path("absent.bsd");
    // The parent folder does not exist, so opening the log fails; the last check of this half
    // confirms that the folder and file were not created on the way.
    const std::string log = Path("no-such-folder/parse.log");
    ::testing::internal::CaptureStderr();
    // Two things are expected on standard error: the notice that the log could not be opened, and
    // then the message that would have gone into it. The result still tells of the unreadable
    // input and not of the log.
    EXPECT_EQ(ParseBsdl(missing.c_str(), nullptr, log.c_str()), kScanUnitCannotRead);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot write log file " + log + "\nusing stderr instead\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Error: " + missing + ": cannot open file\n"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(log));

    // Without a log file nothing is written anywhere and the reporter is left
    // empty.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ParseBsdl(missing.c_str(), nullptr, nullptr), kScanUnitCannotRead);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(bstest::LogLines().empty());
}

TEST_F(ParseBsdlTest, LinesBeforeTheEntityCountAndAMissingFileIsReported)
{
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += "-- comment\n";
    text += "entity_like 5 is\n";
    const std::string file = Write("lines.bsd", text);
    const std::string log = Path("lines.log");
    EXPECT_EQ(ParseBsdl(file.c_str(), nullptr, log.c_str()), kScanUnitSyntax);
    EXPECT_TRUE(bstest::HasLineContaining(bstest::Lines(log), "at or near line 11: syntax error: 'entity_like'"));
    // The message's own line feed ends a CR LF line too.
    const std::string written = bstest::ReadFile(log);
    // The message brings a line feed of its own and the log adds its line end; both are written as
    // CR LF, which leaves a blank line after the message. The equal counts below would reveal a
    // line feed written without its carriage return.
    EXPECT_NE(written.find("unknown symbol\r\n\r\n"), std::string::npos);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), std::count(written.begin(), written.end(), '\r'));

    const std::string missing = Path("absent.bsd");
    EXPECT_EQ(ParseBsdl(missing.c_str(), nullptr, log.c_str()), kScanUnitCannotRead);
    EXPECT_TRUE(bstest::HasLine(bstest::Lines(log), "Error: " + missing + ": cannot open file"));
    // A null host interface is accepted for a file that parses as well, not just for one that
    // cannot be read.
    EXPECT_EQ(ParseBsdl(kCpld.c_str(), nullptr, nullptr), kScanUnitOk); // no log file
}

// Each semantic check on one fault of the CPLD's file.
TEST_F(ParseBsdlTest, EverySemanticCheckReportsItsFault)
{
    const std::string text = bstest::ReadFile(kCpld);
    // These two strings are places in the file after which rows insert a further statement. Rows
    // keep pointers into them through c_str(), so they must outlive the table and stay unchanged.
    const std::string pinMapEnd = "\"VPP : 13, VCC : 14, GND : (15, 16)\";\n";
    const std::string tapEnd = "attribute TAP_SCAN_CLOCK of TCK : signal is (10.0e6, BOTH);\n";
    struct Case {
        const char* check;
        // The first occurrence of this text in the valid file is replaced, so it has to be long
        // enough to hit the intended place; several rows carry part of the following line for that
        // reason.
        const char* from;
        std::string to;
        // The number is not looked up in the log. It selects the expected level and result: 4108
        // is below 0x4000 (16384) and means an error, 16388 is above it and means a warning.
        int code;
        const char* message;
    };
    // One edit can break several rules, so some rows share it and look for different messages:
    // renumbering cell 15 to 16 puts 16 out of range and leaves 15 undefined. The C36 rows work on
    // field widths. In a 3-bit field a shift by 3 is outside 1 to 2, adding 8 needs bit 3 where
    // bit 2 is the highest, and in a 1-bit field the hex digit 2 needs bit 1. In the C12 conflict,
    // 0000000X also covers 00000001, the opcode of IDCODE.
    const Case cases[] = {
        {"C1", "end SIM_CPLD32;", "end SIM_CPLD;", 4108, "incorrect entity name 'SIM_CPLD'"},
        {"C2", "    VCC   : linkage bit;", "    VCC   : linkage bit;\n    TDI : in bit;", 4111,
         "duplicated port name 'TDI'"},
        {"C3", "bit_vector (0 to 7)", "bit_vector (7 to 0)", 4112, "incorrect bit_vector range"},
        {"C4", pinMapEnd.c_str(), pinMapEnd + "constant QFN16 : PIN_MAP_STRING := \"TCK : 1\";\n", 4114,
         "duplicated package name 'QFN16'"},
        {"C5", "\"IO  : (5, 6, 7, 8, 9, 10, 11, 12), \" &", "", 4118,
         "port 'IO' in logical port description is not referenced in pin mapping 'QFN16'"},
        {"C6", pinMapEnd.c_str(),
         pinMapEnd + "attribute PORT_GROUPING of SIM_CPLD32 : entity is \"DIFFERENTIAL_VOLTAGE ((NOPE, TCK))\";\n",
         4119, "port 'NOPE' is not declared in logical port description"},
        {"C6 linkage", pinMapEnd.c_str(),
         pinMapEnd + "attribute PORT_GROUPING of SIM_CPLD32 : entity is \"DIFFERENTIAL_VOLTAGE ((VCC, VPP))\";\n", 4120,
         "port 'VCC' is declared as linkage in logical port description"},
        {"C7", pinMapEnd.c_str(),
         pinMapEnd + "attribute PORT_GROUPING of SIM_CPLD32 : entity is \"DIFFERENTIAL_VOLTAGE ((IO(0), TCK))\";\n",
         4121, "port 'IO' and 'TCK' have different pin type"},
        {"C8 direction", "TAP_SCAN_OUT   of TDO", "TAP_SCAN_OUT   of TDI", 4122,
         "port 'TDI' is not declared as OUT in logical port description"},
        {"C8 twice", "TAP_SCAN_OUT   of TDO", "TAP_SCAN_OUT   of TDI", 4123,
         "duplicated port 'TDI' in TAP_SCAN_IN attribute"},
        {"C8 dimension", "TAP_SCAN_MODE  of TMS", "TAP_SCAN_MODE  of IO", 4117,
         "port 'IO' does not match the port dimension in logical port description"},
        {"C9", tapEnd.c_str(), tapEnd + "attribute COMPLIANCE_PATTERNS of SIM_CPLD32 : entity is \"(TMS) (1)\";\n",
         4125, "port 'TMS' also appears in TAP_SCAN_MODE attribute"},
        {"C10", tapEnd.c_str(), tapEnd + "attribute COMPLIANCE_PATTERNS of SIM_CPLD32 : entity is \"(TMS) (10)\";\n",
         4127, "the number of bits in pattern '10' is not equal the number of port id"},
        {"C11", "entity is 8;", "entity is 1;", 4128, "instruction length is less than 2"},
        {"C12 length", "EXTEST               (00000000)", "EXTEST (0000000)", 4129,
         "instruction opcode '0000000' is not equal to instruction length"},
        {"C12 conflict", "EXTEST               (00000000)", "EXTEST (0000000X)", 4130,
         "instruction 'IDCODE' opcode '00000001' conflicts with instruction 'EXTEST' opcode '0000000X'"},
        {"C13", "\"SAMPLE               (00000010), \" &", "", 4131, "instruction 'SAMPLE' is not defined"},
        {"C14 bits", "entity is \"00000001\";", "entity is \"00000011\";", 4133,
         "the two least significant bits of capture pattern '00000011' is not '01'"},
        {"C14 length", "entity is \"00000001\";", "entity is \"0001\";", 4132,
         "instruction capture length is not equal to instruction length"},
        {"C15", "attribute IDCODE_REGISTER",
         "attribute INSTRUCTION_PRIVATE of SIM_CPLD32 : entity is \"ISC_NOOP, ISC_NOOP\";\nattribute IDCODE_REGISTER",
         4135, "duplicated private instruction 'ISC_NOOP'"},
        {"C16", "\"1\";\n\nattribute USERCODE", "\"0\";\n\nattribute USERCODE", 4136,
         "the least significant bit of IDCODE pattern"},
        {"C17", "attribute USERCODE_REGISTER of SIM_CPLD32 : entity is\n    \"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\";", "",
         4138, "USERCODE_REGISTER attribute is not defined"},
        {"C18", "ISC_Address[3]", "ISC_Address", 4145, "register length is not specified"},
        {"C19", "ISC_Default[1]  (ISC_NOOP, ISC_ENABLE,", "ISC_Default[1]  (ISC_NOOP, ISC_NOOP, ISC_ENABLE,", 4139,
         "instruction 'ISC_NOOP' has already been associated with register 'ISC_Default'"},
        {"C19 register",
         "(ISC_NOOP, ISC_ENABLE, ISC_DISABLE, ISC_ERASE), \" &\n    \"ISC_Address[3]  (ISC_ADDRESS_SHIFT)",
         "(ISC_NOOP, ISC_DISABLE, ISC_ERASE), \" &\n    \"ISC_Address[3]  (ISC_ADDRESS_SHIFT, ISC_ENABLE)", 16388,
         "instruction 'ISC_ENABLE' is not associated with register 'ISC_Config' or 'ISC_Default'"},
        {"C20", "BYPASS          (BYPASS)", "BYPASS          (BYPASS CAPTURES 01)", 4140,
         "the number of bits of pattern '01' is not equal to the length of register 'BYPASS'"},
        {"C21", "\"BYPASS               (11111111)\";", "\"FOO (11000000), BYPASS (11111111)\";", 4141,
         "no associated test data register for instruction 'FOO'"},
        {"C21 assumed", "DEVICE_ID       (IDCODE, USERCODE, ISC_PROGRAM_USERCODE), ",
         "DEVICE_ID (IDCODE, ISC_PROGRAM_USERCODE), ", 16391,
         "no associated test data register for instruction 'USERCODE', assuming register 'DEVICE_ID[32]'"},
        {"C22", "BOUNDARY_LENGTH of SIM_CPLD32 : entity is 16;", "BOUNDARY_LENGTH of SIM_CPLD32 : entity is 0;", 4146,
         "boundary length is less than 1"},
        {"C23", "\"15 (BC_4", "\"16 (BC_4", 4147,
         "cell number 16 is not in the range from 0 to 15(boundary length - 1)"},
        {"C24 count", "\"15 (BC_4", "\"14 (BC_4", 4148, "boundary length is 16, but 16 cells are defined"},
        {"C24 missing", "\"15 (BC_4", "\"16 (BC_4", 4149, "cell number 15 is not defined"},
        {"C25", "wait TCK 3, 1.0e-3), \" &\n    \"FLOW_ERASE", "wait TCK 3, 0.0), \" &\n    \"FLOW_ERASE", 4109,
         "time is not greater than 0"},
        {"C26", "(ISC_ENABLE wait TCK 3", "(ISC_ENABLE wait TCK 0", 4110, "clock count is not greater than 0"},
        {"C27", "FIXED_SYSTEM_PINS of SIM_CPLD32 : entity is \"VPP\"",
         "FIXED_SYSTEM_PINS of SIM_CPLD32 : entity is \"TDI\"", 4162,
         "port 'TDI' is not declared as 'LINKAGE' in logical port description"},
        {"C27 tap", "FIXED_SYSTEM_PINS of SIM_CPLD32 : entity is \"VPP\"",
         "FIXED_SYSTEM_PINS of SIM_CPLD32 : entity is \"TDI\"", 4163,
         "port 'TDI' also appears in TAP_SCAN_IN attribute"},
        {"C28", "ISC_DISABLE_READ 0,", "ISC_DISABLE_READ 40,", 4165, "bit value is not in the range from 0 to 31"},
        {"C29", "31-16", "16-31", 4166, "incorrect bit range"},
        {"C30", "ISC_DISABLE_READ 0, ISC_DISABLE_PROGRAM 1, ISC_DISABLE_ERASE *, ISC_DISABLE_KEY 31-16",
         "ISC_DISABLE_READ *, ISC_DISABLE_PROGRAM *, ISC_DISABLE_ERASE *, ISC_DISABLE_KEY *", 16396,
         "all the bit spec and/or bit range are '*'"},
        {"C31", "\"FLOW_ERROR_EXIT \" &", "\"FLOW_ERASE \" &", 4177, "duplicated flow descriptor 'FLOW_ERASE'"},
        {"C32", "Repeat 8 (ISC_PROGRAM", "Repeat 0 (ISC_PROGRAM", 4167, "loop count is not greater than 0"},
        {"C33", "(ISC_ERASE wait", "(ISC_ERASX wait", 4134,
         "instruction 'ISC_ERASX' is not defined in instruction register desciption"},
        {"C34", "(ISC_ADDRESS_SHIFT 3:$row=0 wait TCK 1) \" &\n        \"Repeat 8 (ISC_PROGRAM",
         "(ISC_ADDRESS_SHIFT 0:$row=0 wait TCK 1) \" &\n        \"Repeat 8 (ISC_PROGRAM", 4168,
         "field width is not greater than 0"},
        {"C35", "3:$row+1 wait TCK 1), \" &\n    \"FLOW_VERIFY", "3:$zz+1 wait TCK 1), \" &\n    \"FLOW_VERIFY", 4178,
         "variable '$zz' must be assigned value before using in flow 'FLOW_PROGRAM'"},
        {"C36 input", "(ISC_ERASE wait", "(ISC_ERASE 1:? wait", 4171,
         "input operator exists, but no data name in flow 'FLOW_ERASE'"},
        {"C36 width", "(ISC_PROGRAM 32:? wait", "(ISC_PROGRAM 32:$row? wait", 4172,
         "the variable '$row' has different assignment width than the original one"},
        {"C36 shift", "3:$row+1 wait TCK 1), \" &\n    \"FLOW_VERIFY", "3:$row>>3 wait TCK 1), \" &\n    \"FLOW_VERIFY",
         4173, "the operand value '3' is not in the range from 1 to 2(field width - 1)"},
        {"C36 add", "3:$row+1 wait TCK 1), \" &\n    \"FLOW_VERIFY", "3:$row+8 wait TCK 1), \" &\n    \"FLOW_VERIFY",
         4173, "the operand value '8' does not have bit position in the range from 0 to 2(field width - 1)"},
        {"C36 hex", "(ISC_NOOP 1:1 wait", "(ISC_NOOP 1:2 wait", 4174,
         "the hex string '2' has significant bit exceeds the range from 0 to 0(field width - 1)"},
        {"C37", "(ISC_NOOP 1:1 wait", "(ISC_NOOP 2:1 wait", 4170,
         "the update field width is not equal to the length of the register targeted by instruction 'ISC_NOOP'"},
        {"C38", "(ISC_ENABLE wait TCK 3", "(ISC_ENABLE wait TMS 3", 4176,
         "port 'TMS' is different from the port defined in TAP_SCAN_CLOCK attribute"},
        {"C39", "(USERCODE wait TCK 1 32:?)", "(USERCODE wait TCK 1 16:?)", 4170,
         "the capture field width is not equal to the length of the register targeted by instruction 'USERCODE'"},
        {"C40", "\"FLOW_PROGRAM_DONE \" &\n        \"Initialize (ISC_NOOP 1:1 wait TCK 1)\";", "\"FLOW_PROGRAM_DONE\";",
         4169, "no activity exists in flow 'FLOW_PROGRAM_DONE'"},
        {"C41", "\"proc_secure          = (FLOW_SECURE), \" &",
         "\"proc_secure = (FLOW_SECURE), proc_secure = (FLOW_SECURE), \" &", 4179,
         "duplicated procedure 'proc_secure'"},
        {"C42", "= (FLOW_SECURE)", "= (FLOW_SAFE)", 4181, "flow 'FLOW_SAFE' is not defined"},
        {"C43", "\"proc_error_exit      = (FLOW_ERROR_EXIT), \" &", "", 4180,
         "the mandatory procedure 'proc_error_exit' is not defined"},
        {"C44", "\"ERASE          = (PROC_ENABLE, proc_erase,", "\"ERASE          = (PROC_ENABLE, proc_wipe,", 4182,
         "procedure 'proc_wipe' is not defined"},
        {"C45", "\"READ(array)    = (PROC_ENABLE, proc_read(array)",
         "\"READ(array)    = (PROC_ENABLE, proc_read(other)", 4183,
         "data name 'other' does not appear in procedure 'proc_read' description"},
        {"C46", "entity is \"ISC_PROGRAM, ISC_ERASE\";", "entity is \"ISC_PROGRAM, NOPE\";", 4134,
         "instruction 'NOPE' is not defined in instruction register desciption"},
        {"C47", "use STD_1532_2002.all;", "use VENDOR_LIB.all;", 4113,
         "No library call to STD_1532_2001.all or STD_1532_2002.all"},
    };
    for (const Case& c : cases) {
        BsUnit::Reset();
        const std::string broken = ReplaceFirst(text, c.from, c.to);
        // If the searched text no longer occurs in the CPLD's file, the row would test the valid
        // file. The assertion catches that and names the row, but it also ends the test for the
        // rows after it.
        ASSERT_NE(broken, text) << c.check;
        const std::string file = Write("check.bsd", broken);
        const std::string log = Path("check.log");
        // Here the rows share one log path, so the old log is removed first; otherwise a message
        // of the previous row could be found when a parse writes none.
        std::filesystem::remove(log);
        IscUserInterface ui;
        const int r = ParseBsdl(file.c_str(), &ui, log.c_str());
        const bool warning = c.code > 0x4000;
        // The result must fit the level exactly: a warning row fails if its edit also causes an
        // error. The log is added to the failure text to show what was reported.
        EXPECT_EQ(r, warning ? kScanUnitWarnings : kScanUnitSemantic) << c.check << "\n" << bstest::ReadFile(log);
        const std::string level = warning ? "Warning: " : "Error: ";
        const std::vector<std::string> lines = bstest::Lines(log);
        bool found = false;
        // Calling rfind with position 0 tests whether the line starts with the level and path, so
        // a message of the right wording but the wrong level does not count. Other lines in the
        // log are allowed, because an edit can set off more than one check.
        for (const std::string& l : lines)
            found = found || (l.rfind(level + file + ": ", 0) == 0 && l.find(c.message) != std::string::npos);
        EXPECT_TRUE(found) << c.check << ": " << c.message << "\n" << bstest::ReadFile(log);
    }
}

} // namespace
