// Broken and oversized BSDL files through both readers: the pin-map reader
// of the main program and the programming unit's ParseBsdl.

#include "base/tests/MemoryLimit.h"
#include "bsdl/BScanParser.h"
#include "ieee1532/ScanUnit.h"
#include "ieee1532/tests/ScanUnitTestUtil.h"
#include "iscmodel/IscModel.h"

namespace {

using bstest::UnitTest;

// Gives both readers the same shape, a result code and a text, so that one table row can state
// what is expected of each.
class BsdlReadersTest : public UnitTest {
protected:
    // BScanParser's result and the message it recorded.
    int Load(const std::string& path, std::string& message)
    {
        // A new parser per call, so errors recorded for an earlier file cannot show up in this
        // one.
        BScanParser parser;
        int r = parser.Initialize(path.c_str(), "");
        // Reading goes ahead just when Initialize succeeded; otherwise its negative code is the
        // result.
        if (r >= 0)
            r = parser.Read();
        // Takes the first recorded error. Without a handler or an error the text is empty, and a
        // search for a reason in it fails as it should.
        message = parser.GetErrorHandler() != nullptr && parser.GetErrorHandler()->GetNumberOfErrorOccured() > 0
                      ? parser.GetErrorHandler()->GetErrorOccured(0)
                      : "";
        return r;
    }
    // ParseBsdl's result and its log.
    int Parse(const std::string& path, std::string& log)
    {
        // ParseBsdl keeps its parse state and its error and warning counts in the shared BsUnit,
        // so each parse here starts from a fresh one.
        BsUnit::Reset();
        const std::string logFile = Path("parse.log");
        // The log is opened for appending. Without the removal, a reason left by an earlier case
        // could satisfy the search of a later one.
        std::filesystem::remove(logFile);
        IscUserInterface ui;
        const int r = ParseBsdl(path.c_str(), &ui, logFile.c_str());
        log = bstest::ReadFile(logFile);
        return r;
    }
};

const std::string kCpld = bstest::Board("cpld1532.bsd");

// Each case makes one defect in the CPLD's file; each reader refuses it in
// its own words, at or near the line of the defect.
TEST_F(BsdlReadersTest, EachReaderRefusesABrokenFileWithItsReason)
{
    const std::string text = bstest::ReadFile(kCpld);
    // Must match the text in the file to the character, spaces included. It is a named string
    // because a case below keeps a bare pointer to its characters, which has to stay valid through
    // the loop.
    const std::string lastCell = "\"15 (BC_4, *,     internal, 1)\";";
    struct Case {
        const char* what;
        const char* from;
        std::string to;
        int loaderCode;
        const char* loaderReason;
        // The line the pin-map reader reports, checked apart from the reason; the unit's line, if
        // it gives one, is part of unitReason.
        int loaderLine;
        int unitCode;
        const char* unitReason; // with the line it is reported at, where the reader gives one
    };
    const Case cases[] = {
        {"a pin of two ports", "TMS : 2", "TMS : 1", bsdl::kBadValue, "the pin map gives the pin 1 to both TCK and TMS",
         30, kScanUnitSemantic, "line 30: pin '1' is given to port 'TCK' and port 'TMS' in pin mapping 'QFN16'"},
        {"a port mapped twice", "VPP : 13, ", "VPP : 13, TDI : 17, ", bsdl::kBadValue,
         "the pin map maps the port TDI twice", 30, kScanUnitSemantic,
         "line 30: port 'TDI' occurs more than once in pin mapping 'QFN16'"},
        {"a vector mapped to fewer pins", "11, 12)", "11)", bsdl::kBadValue,
         "the pin map gives the port IO 7 pins for its 8 elements", 30, kScanUnitSemantic,
         "line 30: port 'IO' has 8 element(s), but 7 pin(s) in pin mapping 'QFN16'"},
        {"a vector mapped to more pins", "11, 12)", "11, 12, 17)", bsdl::kBadValue,
         "the pin map gives the port IO 9 pins for its 8 elements", 30, kScanUnitSemantic,
         "line 30: port 'IO' has 8 element(s), but 9 pin(s) in pin mapping 'QFN16'"},
        {"a port without a pin", "TDO : 4, ", "", bsdl::kBadValue, "the pin map QFN16 gives the port TDO no pin", 161,
         kScanUnitSemantic, "port 'TDO' in logical port description is not referenced in pin mapping 'QFN16'"},
        {"a map entry of an undeclared port", "VPP : 13, ", "VPP : 13, NC : 17, ", bsdl::kBadValue,
         "the pin map names the port NC, which the entity does not declare", 30, kScanUnitSemantic,
         "line 30: port 'NC' in pin mapping 'QFN16' is not declared in logical port description"},
        {"a cell of an element beyond the vector", "IO(7)", "IO(9)", bsdl::kBadValue,
         "the boundary register's cell 9 names IO(9), outside IO(0 to 7)", 93, kScanUnitSemantic,
         "line 93: port 'IO(9)' does not match the port dimension in logical port description"},
        {"a cell of an undeclared port", "IO(7)", "IQ(7)", bsdl::kBadValue,
         "the boundary register's cell 9 names the port IQ, which the entity does not declare", 93, kScanUnitSemantic,
         "line 93: port 'IQ' is not declared in logical port description"},
        {"a cell whose entries name two ports", lastCell.c_str(),
         "\"15 (BC_4, *, internal, 1), 9 (BC_1, TDI, input, X)\";", bsdl::kBadValue,
         "the boundary register's cell 9 serves both IO(7) and TDI", 93, kScanUnitSemantic,
         "line 93: cell 9 is given to port 'IO(7)' and port 'TDI'"},
        {"a register leaving a cell out", "\"13 (BC_4, *,     internal, 0), \" &\n", "", bsdl::kBadValue,
         "the boundary register describes cell 13 nowhere", 92, kScanUnitSemantic,
         "line 92: boundary length is 16, but 15 cells are defined"},
        {"a disable entry naming an internal cell", " 1 (BC_7, IO(0), bidir,   X,    0,",
         " 1 (BC_7, IO(0), bidir,   X,    10,", bsdl::kBadValue,
         "the boundary register's cell 1 names the cell 10 as its control, which has no control entry", 93,
         kScanUnitSemantic, "line 93: cell 1 names cell 10 as its control cell, which is not a control cell"},
        {"an opcode of the wrong width", "(00000010)", "(0000010)", bsdl::kBadOpcode,
         "the opcode 0000010 of SAMPLE is not 8 bits long", 53, kScanUnitSemantic,
         "instruction opcode '0000010' is not equal to instruction length"},
        {"an end naming another entity", "end SIM_CPLD32;", "end SIM_CPLD;", bsdl::kNotBsdl,
         "the entity SIM_CPLD32 ends as SIM_CPLD", 161, kScanUnitSemantic, "incorrect entity name 'SIM_CPLD'"},
    };
    for (const Case& c : cases) {
        const std::string broken = bstest::ReplaceFirst(text, c.from, c.to);
        // Proves that the defect was really made. If the board file changed and the pattern no
        // longer occurred, both readers would be given an intact file and the failures below would
        // mislead.
        ASSERT_NE(broken, text) << c.what;
        const std::string file = Write("broken.bsd", broken);
        std::string message;
        EXPECT_EQ(Load(file, message), c.loaderCode) << c.what;
        // The line feed at the end makes the reason match up to the end of its line, so a longer
        // message that merely starts with these words does not pass.
        EXPECT_NE(message.find(file + ": " + c.loaderReason + "\n"), std::string::npos) << c.what << "\n" << message;
        EXPECT_NE(message.find("Line " + std::to_string(c.loaderLine) + ":"), std::string::npos) << c.what << "\n"
                                                                                                 << message;
        std::string log;
        EXPECT_EQ(Parse(file, log), c.unitCode) << c.what << "\n" << log;
        // The word Error matters: a file taken as BYPASS only is logged with Warning instead.
        EXPECT_NE(log.find("Error: " + file + ": "), std::string::npos) << c.what << "\n" << log;
        EXPECT_NE(log.find(c.unitReason), std::string::npos) << c.what << "\n" << log;
    }
}

// What the grammar of the programming unit refuses, the pin-map reader
// refuses too.
TEST_F(BsdlReadersTest, WhatTheGrammarRefusesThePinMapReaderRefuses)
{
    const std::string text = bstest::ReadFile(kCpld);
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        int loaderCode;
        const char* loaderReason;
        int unitCode;
        const char* unitReason;
    } const cases[] = {
        {"no INSTRUCTION_LENGTH", "attribute INSTRUCTION_LENGTH of SIM_CPLD32 : entity is 8;", "",
         bsdl::kNoInstructionLength, "the file has no INSTRUCTION_LENGTH", kScanUnitSyntax,
         "Error: %s: at or near line 39: syntax error: 'INSTRUCTION_OPCODE': unknown symbol"},
        // Once BYPASS is defined, the unit takes a device whose file it cannot
        // read further as one that only bypasses, and says so.
        {"no BOUNDARY_LENGTH", "attribute BOUNDARY_LENGTH of SIM_CPLD32 : entity is 16;", "", bsdl::kCannotOpen,
         "the file has no BOUNDARY_LENGTH for its BOUNDARY_REGISTER", kScanUnitWarnings,
         "Warning: %s: at or near line 76: syntax error: 'BOUNDARY_REGISTER': unknown symbol"},
        {"no BOUNDARY_REGISTER", "attribute BOUNDARY_REGISTER", "attribute BOUNDARY_REGISTER_X", bsdl::kBadValue,
         "the file has no BOUNDARY_REGISTER", kScanUnitWarnings,
         "Warning: %s: at or near line 95: syntax error: 'ISC_PIN_BEHAVIOR': unknown symbol"},
        {"an opcode of other characters", "(00000010)", "(0000001A)", bsdl::kBadOpcode,
         "the opcode 0000001A of SAMPLE holds a character other than 0, 1 and X", kScanUnitSyntax,
         "Error: %s: at or near line 42: syntax error: '0000001A': unknown symbol"},
    };
    for (const Case& c : cases) {
        const std::string broken = bstest::ReplaceFirst(text, c.from, c.to);
        ASSERT_NE(broken, text) << c.what;
        const std::string file = Write("broken.bsd", broken);
        std::string message;
        EXPECT_EQ(Load(file, message), c.loaderCode) << c.what;
        EXPECT_NE(message.find(file + ": " + c.loaderReason + "\n"), std::string::npos) << c.what << "\n" << message;
        std::string log;
        EXPECT_EQ(Parse(file, log), c.unitCode) << c.what << "\n" << log;
        // The path is known once the broken file is written, so the table holds a placeholder for
        // it that is filled in here.
        const std::string reason = bstest::ReplaceFirst(c.unitReason, "%s", file);
        EXPECT_NE(log.find(reason), std::string::npos) << c.what << "\n" << log;
    }
}

// A few hundred bytes that declare a million ports or cells end with an
// error under a small address-space limit, not with the process killed, and
// for their own reason: a reader that ran out of memory would fail too.
TEST_F(BsdlReadersTest, SmallFilesOfHugeDeclarationsEndWithTheirReason)
{
    // Under a sanitizer the limit would be exceeded whatever the readers do, so the test would say
    // nothing about them.
    if (testsupport::kSanitizedBuild)
        GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
    const std::string text = bstest::ReadFile(kCpld);
    // Shared by the two cases that declare too many ports.
    const std::string ports = "the port clause declares more port elements than the file could give pins";
    // Each declaration is far larger than what the file backs up: 0 to 999999999 makes 1000000000
    // elements against 8 mapped pins, and a length of 16777215 stands against 16 described cells.
    // A reader that reserved room for the declared number before comparing would hit the limit.
    struct Case {
        const char* what;
        std::string path;
        std::string loaderReason;
        const char* unitReason;
    } const cases[] = {
        {"a million ports in 240 bytes", std::string(TARKON_SOURCE_DIR) + "/bsdl/tests/data/million_ports.bsd", ports,
         "syntax error"},
        {"a vector of a billion elements",
         Write("vector.bsd", bstest::ReplaceFirst(text, "bit_vector (0 to 7)", "bit_vector (0 to 999999999)")), ports,
         "port 'IO' has 1000000000 element(s), but 8 pin(s) in pin mapping 'QFN16'"},
        {"a boundary register of sixteen million cells",
         Write("length.bsd", bstest::ReplaceFirst(text, "entity is 16;", "entity is 16777215;")),
         "BOUNDARY_LENGTH 16777215 is more cells than the file can describe",
         "boundary length is 16777215, but 16 cells are defined"},
    };
    // Neither value is 0, so a run that ends with a plain success code is not taken for a refusal.
    constexpr int kRefused = 1, kOtherwise = 2;
    for (const Case& c : cases) {
        // Both readers get the same file, the pin-map reader first, each under its own limited run
        // so that memory used by one does not count against the other.
        for (const bool unit : {false, true}) {
            // The verdict travels back as the exit code; the texts stay inside the limited run and
            // cannot be compared afterwards.
            const testsupport::LimitedEnd end =
                testsupport::RunWithAddressLimit(testsupport::kSmallInputAddressSpace, [&] {
                    std::string out;
                    const int r = unit ? Parse(c.path, out) : Load(c.path, out);
                    const std::string reason = unit ? c.unitReason : c.loaderReason;
                    // A negative code alone proves little: std::bad_alloc inside ParseBsdl ends in
                    // Guarded's last handler and returns -2, which is negative too. The reason in
                    // the text tells the two apart.
                    return r < 0 && out.find(reason) != std::string::npos ? kRefused : kOtherwise;
                });
            const char* reader = unit ? "ParseBsdl" : "BScanParser";
            // A process ended by a signal has no meaningful exit code, so this is checked first
            // and names the signal.
            EXPECT_TRUE(end.exited) << c.what << " (" << reader << "): killed by signal " << end.signal;
            EXPECT_EQ(end.code, kRefused) << c.what << " (" << reader << ") was not refused for its reason";
        }
    }
}

} // namespace
