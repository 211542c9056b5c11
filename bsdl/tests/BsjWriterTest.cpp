/*
 * Runs fnBsjWriter on BSDL fixtures, on edited copies of them and on vendor files, and checks the
 * return code, the block, the printed text and the error log. WriterRun supplies the output and
 * log paths in a scratch directory and captures standard output around each call. Rows turns a
 * written block back into records, which the tests compare with fixed values or, through
 * ExpectAgreesWithReader, with what BScanParser finds in the same BSDL file. Fault cases are made
 * by editing a good fixture with Replace, so each differs from a working file in one known way.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/tests/NonRegularFiles.h"
#include "bsdl/BScanParser.h"
#include "bsdl/BsjWriter.h"
#include "bsdl/tests/BsdlTestSupport.h"

namespace {

using bsdltest::ReadFile;
using bsdltest::TempDir;
using bsdltest::VendorFile;

std::string Fixture(const std::string& name)
{
    return std::string(BSDL_TEST_DATA) + "/" + name;
}

// Fixtures and expected messages are written with "\n", while the writer ends lines with "\r\n".
// The text must not hold "\r\n" already, or the "\r" would be doubled.
std::string CrLf(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// Changes the first occurrence only; a text that occurs twice needs two calls. When from is not
// found, the assertion marks the test failed and leaves this function, but the caller goes on with
// the text unchanged.
void Replace(std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// One pin line of a block: id is the first word left of the number columns, pin the first word
// after the ';'.
struct Row {
    std::string id;
    int code = 0;
    int in = -2, out = -2, control = -2; // -2: blank
    std::string pin;
};

// The rows of a block, read from the right of each row's ';' since the
// columns are fixed in width there.
std::vector<Row> Rows(const std::string& block)
{
    std::vector<Row> rows;
    std::istringstream in(block);
    std::string line;
    // A field of blanks becomes -2, which keeps it apart from cell 0. std::stoi skips leading
    // blanks and throws on a field that holds no number.
    const auto number = [](const std::string& field) {
        return field.find_first_not_of(' ') == std::string::npos ? -2 : std::stoi(field);
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The last "   ;" on the line is taken, so an earlier ';' does no harm. Four columns of
        // six characters must fit to the left of it; shorter lines and those starting with ";==!"
        // are not pin rows.
        const std::size_t semi = line.rfind("   ;");
        if (line.rfind(";==!", 0) == 0 || semi == std::string::npos || semi < 24)
            continue;
        Row row;
        const std::string left = line.substr(0, semi);
        // With the separator at 40, control is read from 34 to 39, out from 28, in from 22 and
        // code from 16, which leaves the first 16 characters for the id.
        row.control = number(left.substr(left.size() - 6));
        row.out = number(left.substr(left.size() - 12, 6));
        row.in = number(left.substr(left.size() - 18, 6));
        row.code = number(left.substr(left.size() - 24, 6));
        std::istringstream id(left.substr(0, left.size() - 24));
        id >> row.id;
        std::istringstream pin(line.substr(semi + 4));
        pin >> row.pin;
        rows.push_back(row);
    }
    return rows;
}

// Every cell the block gives a pin is the cell the BSDL reader finds for
// that pin's port: its output cell with the control cell that enables it,
// and an input, clock or observe-only cell of the same port.
void ExpectAgreesWithReader(const std::string& bsdl, const std::string& block)
{
    BScanParser parser;
    ASSERT_EQ(parser.Initialize(bsdl.c_str(), ""), 0) << bsdl;
    ASSERT_EQ(parser.Read(), 0) << bsdl;
    BScanPinMap* map = parser.GetPinMap();
    const std::vector<Row> rows = Rows(block);
    // Equal counts matter because the loop below walks the rows alone and would not notice a pin
    // the block leaves out.
    ASSERT_EQ(static_cast<int>(rows.size()), map->GetNumberOfPins()) << bsdl;
    for (const Row& row : rows) {
        BPinNode* port = map->GetPort(row.pin.c_str());
        ASSERT_NE(port, nullptr) << bsdl << " pin " << row.pin;
        const BBScanCell* output = port->OutputCell();
        // A port without an output cell must show a blank column, which Rows reads as -2.
        EXPECT_EQ(row.out, output ? output->GetBoundaryCellPosition() : -2) << bsdl << " pin " << row.pin;
        // The control column is compared only where the reader links a control cell to the output;
        // other rows are not checked for it.
        if (output != nullptr && output->GetControlCell() != nullptr) {
            EXPECT_EQ(row.control, output->GetControlCell()->GetBoundaryCellPosition()) << bsdl << " pin " << row.pin;
        }
        // A port can have more than one cell that senses the pin, so the test accepts any of them
        // that belongs to the port instead of asking for a particular one. A blank input column is
        // not checked.
        if (row.in >= 0) {
            const BBScanCell* input = map->GetBScanCell(row.in);
            EXPECT_EQ(input->GetPinNode(), port) << bsdl << " pin " << row.pin;
            const CellFunction f = input->GetFunction();
            EXPECT_TRUE(f == eInput || f == eClock || f == eObserveOnly) << bsdl << " pin " << row.pin;
        }
    }
}

// One call of the writer with its own paths. dir must stay the first member, since out and log are
// initialised from it. The directory name is made from the suite, the test and the process id, so
// two WriterRun objects alive in one test share a directory, and creating the second empties it.
struct WriterRun {
    TempDir dir;
    std::string out = dir.File("block.bsj");
    std::string log = dir.File("errors.log");
    std::string printed;

    // The capture has to be ended before returning, because googletest allows one capture of
    // standard output at a time.
    int operator()(const std::string& bsdl)
    {
        ::testing::internal::CaptureStdout();
        const int r = fnBsjWriter(bsdl.c_str(), out.c_str(), log.c_str());
        printed = ::testing::internal::GetCapturedStdout();
        return r;
    }
    // A missing log and an empty one both give an empty string; a test that cares about the
    // difference checks for the file itself.
    std::string Log() const { return std::filesystem::exists(log) ? ReadFile(log) : std::string(); }
};

TEST(BsjWriter, WritesTheBlocksOfAuthoredFiles)
{
    struct Case {
        const char* bsdl;
        const char* golden;
        const char* package;
    } const cases[] = {
        {"plcc44.bsd", "plcc44.bsj", "PLCC44"},
        {"bga49.bsd", "bga49.bsj", "bga_49"},
        {"m5chip.bsd", "m5chip.bsj", "PLCC8"},
        {"nobscan.bsd", "nobscan.bsj", "SO8"},
    };
    for (const Case& c : cases) {
        WriterRun run;
        ASSERT_EQ(run(Fixture(c.bsdl)), 0) << c.bsdl << run.Log();
        std::string golden = ReadFile(Fixture(c.golden));
        // The golden file holds @BSDL@ where the block names its input, since that path depends on
        // where the test data lies.
        Replace(golden, "@BSDL@", Fixture(c.bsdl));
        EXPECT_EQ(ReadFile(run.out), CrLf(golden)) << c.bsdl;
        EXPECT_EQ(run.printed, "Found PHYSICAL_PIN_MAP: \"" + std::string(c.package) + "\"\n");
        // A successful run must not even create the log file.
        EXPECT_FALSE(std::filesystem::exists(run.log)) << c.bsdl;
    }
}

// The golden files fix the exact text; this test ties the cell numbers in it to the parser's own
// view, so a golden file with wrong cells would not pass unnoticed.
TEST(BsjWriter, BlocksOfAuthoredFilesAgreeWithTheReader)
{
    for (const char* bsdl : {"plcc44.bsd", "bga49.bsd"}) {
        WriterRun run;
        ASSERT_EQ(run(Fixture(bsdl)), 0) << bsdl;
        ExpectAgreesWithReader(Fixture(bsdl), ReadFile(run.out));
    }
}

TEST(BsjWriter, VendorFilesGiveAnAgreeingBlockOrFail)
{
    int written = 0;
    for (const char* file : {"xc9572xl_pc44.bsd", "1502AS_J44.bsd", "10CL025U256.bsd", "STM32G431_441_LQFP64.bsd",
                             "lpc1857fet256.bsd", "sctm002.bsm", "bad_bsr_length.bsd"}) {
        const std::string path = VendorFile(file);
        if (path.empty())
            continue;
        WriterRun run;
        const int r = run(path);
        // Either outcome is accepted for a vendor file, but a failure must leave no output and a
        // success must agree with the reader.
        ASSERT_TRUE(r == 0 || r == -1) << file;
        if (r < 0) {
            EXPECT_FALSE(std::filesystem::exists(run.out)) << file;
            continue;
        }
        ++written;
        // This file's block is not compared with the reader; it only has to follow the rule on
        // return code and output.
        if (std::string(file) != "bad_bsr_length.bsd")
            ExpectAgreesWithReader(path, ReadFile(run.out));
    }
    // Without this check the test would pass even if every vendor file that is present were
    // refused.
    if (!VendorFile("STM32G431_441_LQFP64.bsd").empty()) {
        EXPECT_GE(written, 1);
    }
}

// The PLCC44 fixture with one change; the log line the run must write.
TEST(BsjWriter, FaultsOfTheFileAreReportedInTheLog)
{
    const std::string plcc = ReadFile(Fixture("plcc44.bsd"));
    const std::string m5 = ReadFile(Fixture("m5chip.bsd"));
    struct Case {
        const char* what;
        // The name is part of the case. The M5 cases are stored under names starting with m5 or
        // mV, and the test after this one shows that the m5chip.bsd text is handled differently
        // when it is called chip.bsd.
        std::string name;
        std::string text;
        std::function<void(std::string&)> change;
        std::string log; // empty: the run fails without a message
    } const cases[] = {
        {"no VUREVURE in an M5 file", "m5other.bsd", m5, [](std::string& t) { Replace(t, "-- VUREVURE\n", ""); },
         "VUREVURE comment missing or incorrect.\n"},
        {"AMD cells in an M5 file", "mVchip.bsd", m5,
         [](std::string& t) { Replace(t, "-- A device of the M5 kind;", "-- AMD_CELLS; A device of the M5 kind;"); },
         "Incorrect comment \"-- AMD_CELLS\"\n"},
        {"43 pins in a PLCC44", "chip.bsd", plcc,
         [](std::string& t) {
             // The port loses one element and the pin list loses pin 44, so the two still match
             // each other and only the total, 43 instead of 44, is wrong.
             Replace(t, "NC: linkage bit_vector(0 to 25)", "NC: linkage bit_vector(0 to 24)");
             Replace(t, ",43,44)", ",43)");
         },
         "expected 44 pins from PHYSICAL_PIN_MAP.\n"},
        {"two ports of one name", "chip.bsd", plcc, [](std::string& t) { Replace(t, "IN1: in bit;", "CLK0: in bit;"); },
         "Port 5 and Port 6 share PinID \"CLK0\" -- Bye!\n"},
        {"two ports on one pin", "chip.bsd", plcc, [](std::string& t) { Replace(t, "IN1:10", "IN1:9"); },
         "Both CLK0[0] and IN1[0] are \"9\" -- Bye!\n"},
        {"a function the cell type cannot have", "chip.bsd", plcc,
         [](std::string& t) { Replace(t, "(BC_4, CLK0, clock, X)", "(BC_4, CLK0, output2, X)"); },
         "Line 50: \"output2\" is illegal for BC_4."},
        {"an unknown mode", "chip.bsd", plcc, [](std::string& t) { Replace(t, "IN1: in bit;", "IN1: input bit;"); },
         "Line 11: invalid Mode \"input\" in port statement! Bye...\n"},
        {"a misspelt bit_vector", "chip.bsd", plcc,
         [](std::string& t) { Replace(t, "GND: linkage bit_vector(0 to 3)", "GND: linkage bitvector(0 to 3)"); },
         "Line 13: \"bitvector\" in port statement S/B \"bit_vector\".  Bye!\n"},
        {"a declaration line without ';'", "chip.bsd", plcc,
         [](std::string& t) { Replace(t, "TDI: in bit;\n", "TDI: in bit\n"); },
         "Line 8: missing a semicolon in the port statement\n"},
        {"an empty port name", "chip.bsd", plcc, [](std::string& t) { Replace(t, "\tTDI: in bit;", "\t: in bit;"); },
         "Line 7: empty port name for port[2].  Bye!\n"},
        {"a port mode on a device without boundary scan", "chip.bsd", ReadFile(Fixture("nobscan.bsd")),
         [](std::string& t) { Replace(t, "NC1: linkage bit;", "NC1: in bit;"); },
         "Line 11: invalid Mode \"in\" in port statement for non-BS device! Bye...\n"},
        {"a grid package the table does not know", "chip.bsd", ReadFile(Fixture("bga49.bsd")),
         [](std::string& t) { Replace(t, "\"bga_49\"", "\"bga_49x\""); }, "no match in BSM for pin 1\n"},
        {"a pin above the pin count", "chip.bsd", plcc, [](std::string& t) { Replace(t, ",43,44)", ",43,45)"); }, ""},
        {"cells listed from 0 upward", "chip.bsd", plcc,
         [](std::string& t) {
             // The first and last cells trade numbers, so each number is still used once and the
             // fault lies in the order alone.
             Replace(t, "\"13 (BC_1, IO(0), input, X),\"", "\"0 (BC_1, IO(0), input, X),\"");
             Replace(t, "\"0 (BC_1, IN1, input, X)\"", "\"13 (BC_1, IN1, input, X)\"");
         },
         ""},
        {"a vector range with downto", "chip.bsd", plcc, [](std::string& t) { Replace(t, "(0 to 3);\n\tTCK", "(3 downto 0);\n\tTCK"); }, ""},
        {"a port the pin map leaves out", "chip.bsd", plcc, [](std::string& t) { Replace(t, "CLK0:9, ", ""); }, ""},
        {"a name of 20 characters", "chip.bsd", plcc,
         [](std::string& t) {
             // The name is changed in the port list and in the pin map alike, so that its length,
             // 20 characters, is the only fault.
             Replace(t, "IN1: in bit;", "IN1_456789_123456789: in bit;");
             Replace(t, "IN1:10", "IN1_456789_123456789:10");
         },
         "Line 11: port name \"IN1_456789_123456789\" is longer than 19 characters.\n"},
        {"a file without a boundary register", "chip.bsd", plcc,
         [](std::string& t) { t = t.substr(0, t.find("attribute BOUNDARY_REGISTER")); }, ""},
    };
    for (const Case& c : cases) {
        WriterRun run;
        // The table is const, so the change is applied to a copy.
        std::string text = c.text;
        c.change(text);
        const std::string bsdl = run.dir.Write(c.name, text);
        EXPECT_EQ(run(bsdl), -1) << c.what;
        EXPECT_FALSE(std::filesystem::exists(run.out)) << c.what;
        if (c.log.empty()) {
            EXPECT_EQ(run.Log(), "") << c.what;
        } else {
            // A message with a line number follows "Error BSDL File" after a blank, any other
            // after ": ". The pin count case therefore expects an empty line, "Error BSDL File:
            // expected 44 pins from PHYSICAL_PIN_MAP." and another empty line, all with "\r\n"
            // ends.
            const bool lined = c.log.rfind("Line ", 0) == 0;
            EXPECT_EQ(run.Log(), CrLf("\nError BSDL File" + std::string(lined ? " " : ": ") + c.log + "\n")) << c.what;
        }
    }
}

TEST(BsjWriter, TheOneNinetyTextOutsideAnM5FileSetsNoFlag)
{
    WriterRun run;
    // The text is the unchanged fixture; storing it as chip.bsd is what takes it out of the M5
    // handling.
    const std::string bsdl = run.dir.Write("chip.bsd", ReadFile(Fixture("m5chip.bsd")));
    ASSERT_EQ(run(bsdl), 0) << run.Log();
    const std::vector<Row> rows = Rows(ReadFile(run.out));
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[1].code, 113); // CLKA: a BC_4 input without the flag
    EXPECT_EQ(rows[1].control, -2);
    EXPECT_EQ(rows[2].code, 110);
}

TEST(BsjWriter, PortsNamedNoCAndBiPAreListedAsNCAndIO)
{
    WriterRun run;
    std::string text = ReadFile(Fixture("plcc44.bsd"));
    // The names IO(0) to IO(3) are listed twice because each Replace changes one occurrence.
    // Dropping the first two characters turns "IO(2)" into "BiP(2)" and "IO:(1" into "BiP:(1", so
    // ports, pin map and cells are renamed together.
    for (const char* from : {"IO: inout", "IO:(1", "IO(0)", "IO(0)", "IO(1)", "IO(1)", "IO(2)", "IO(2)", "IO(3)", "IO(3)"})
        Replace(text, from, "BiP" + std::string(from).substr(2));
    Replace(text, "NC: linkage", "NoC: linkage");
    Replace(text, "NC:(19", "NoC:(19");
    ASSERT_EQ(run(run.dir.Write("chip.bsd", text)), 0) << run.Log();
    const std::vector<Row> rows = Rows(ReadFile(run.out));
    ASSERT_EQ(rows.size(), 44u);
    EXPECT_EQ(rows[0].id, "IO0");
    EXPECT_EQ(rows[3].id, "IO3");
    EXPECT_EQ(rows[0].out, 12); // the cells follow the port under its new name
    EXPECT_EQ(rows[18].id, "NC"); // NC, like VCC and GND, keeps no bit number
    EXPECT_EQ(rows[43].id, "NC");
}

// Standard input on a terminal whose user has typed a key, for as long as
// it lives.
class TypedAtTheTerminal {
public:
    explicit TypedAtTheTerminal(const std::string& keys)
    {
        if (::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0)
            return;
        pollfd p{m_slave, POLLIN, 0};
        // The order matters: the key is written and seen to arrive, within two seconds, before
        // standard input is touched. The old descriptor is saved ahead of dup2, so m_saved tells
        // the destructor whether there is something to restore.
        m_ok = ::write(m_master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size()) &&
               ::poll(&p, 1, 2000) > 0 && (m_saved = ::dup(STDIN_FILENO)) >= 0 &&
               ::dup2(m_slave, STDIN_FILENO) == STDIN_FILENO;
    }
    ~TypedAtTheTerminal()
    {
        // Standard input goes back to its former descriptor before the terminal is closed, so
        // later tests do not read from a dead terminal.
        if (m_saved >= 0) {
            ::dup2(m_saved, STDIN_FILENO);
            ::close(m_saved);
        }
        for (int fd : {m_master, m_slave})
            if (fd >= 0)
                ::close(fd);
    }
    bool Ok() const { return m_ok; }
    // Reads what was typed, as the program's owner would.
    void Take()
    {
        // A terminal in its default line mode hands over one line per read, so a single call takes
        // the whole "q\n".
        char buffer[64];
        ASSERT_GT(::read(STDIN_FILENO, buffer, sizeof buffer), 0);
    }

private:
    int m_master = -1;
    int m_slave = -1;
    int m_saved = -1;
    bool m_ok = false;
};

TEST(BsjWriter, AKeyWaitingAtTheTerminalStopsTheRun)
{
    // The line end is needed: in the default line mode poll does not report input until a full
    // line has been typed.
    TypedAtTheTerminal terminal("q\n");
    if (!terminal.Ok())
        GTEST_SKIP() << "no pseudo-terminal to type at";
    WriterRun stopped;
    EXPECT_EQ(stopped(Fixture("plcc44.bsd")), -1);
    EXPECT_FALSE(std::filesystem::exists(stopped.out));
    // The stopped run leaves the key unread, and Take asserts that it is still there. Standard
    // input stays a terminal for the second run, so only the waiting key makes the difference.
    terminal.Take();
    // This empties the directory that stopped uses as well, so the checks on stopped have to come
    // first.
    WriterRun again;
    EXPECT_EQ(again(Fixture("plcc44.bsd")), 0) << again.Log();
}

TEST(BsjWriter, AFailedRunLeavesAnExistingBlockAsItWas)
{
    WriterRun run;
    {
        // The inner block closes the stream, so the text is on disk before the writer runs.
        std::ofstream keep(run.out, std::ios::binary);
        keep << "an earlier block\r\n";
    }
    std::string text = ReadFile(Fixture("plcc44.bsd"));
    // Puts IN1 on pin 9, which CLK0 already has, a fault that ends the run with -1.
    Replace(text, "IN1:10", "IN1:9");
    EXPECT_EQ(run(run.dir.Write("chip.bsd", text)), -1);
    EXPECT_EQ(ReadFile(run.out), "an earlier block\r\n");
    // The same output path is used again, so this run also shows that a success replaces the
    // earlier block.
    EXPECT_EQ(run(Fixture("plcc44.bsd")), 0);
    EXPECT_EQ(Rows(ReadFile(run.out)).size(), 44u);
}

TEST(BsjWriter, BadPathsFailWithoutWritingAnything)
{
    TempDir dir;
    EXPECT_EQ(fnBsjWriter(Fixture("plcc44.bsd").c_str(), "", dir.File("log").c_str()), -1);
    EXPECT_EQ(fnBsjWriter(Fixture("plcc44.bsd").c_str(), nullptr, ""), -1);
    EXPECT_EQ(fnBsjWriter(dir.File("none.bsd").c_str(), dir.File("out.bsj").c_str(), ""), -1);
    // Supplies paths that exist but are not regular files; the writer must refuse them as input.
    bkittest::NonRegularFiles nonRegular;
    for (const std::string& path : nonRegular.Paths())
        EXPECT_EQ(fnBsjWriter(path.c_str(), dir.File("out.bsj").c_str(), ""), -1) << path;
    EXPECT_EQ(fnBsjWriter(Fixture("plcc44.bsd").c_str(), dir.File("no/such/dir/out.bsj").c_str(), ""), -1);
    // The output path is the directory itself, which cannot be replaced by a file.
    EXPECT_EQ(fnBsjWriter(Fixture("plcc44.bsd").c_str(), dir.Path().c_str(), ""), -1);
    // One check covers the calls above: no block, no partial file and no log may be left in the
    // directory, although the first call named a log there.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(BsjWriter, LongLinesAndAnEntityNamedLikeAKeywordAreRead)
{
    WriterRun run;
    std::string text = ReadFile(Fixture("plcc44.bsd"));
    // A comment line of 20000 characters and, below, 300 blanks inside a pin map string would
    // break a reader with fixed line buffers.
    Replace(text, "-- A PLCC44 device", "-- " + std::string(20000, 'x') + "\n-- A PLCC44 device");
    Replace(text, "\t\"TCK:5, TDI:6, TDO:7, TMS:8,\" &", "\t\"TCK:5," + std::string(300, ' ') + "TDI:6, TDO:7, TMS:8,\" &");
    // The new entity name contains the word "port", which a plain text search would take for the
    // start of the port clause.
    Replace(text, "entity PLCC_CHIP is", "entity support_chip is");
    ASSERT_EQ(run(run.dir.Write("chip.bsd", text)), 0) << run.Log();
    const std::vector<Row> rows = Rows(ReadFile(run.out));
    ASSERT_EQ(rows.size(), 44u);
    // Rows come in pin order from pin 1, so index 5 is pin 6, where the pin map puts TDI even
    // after the long run of blanks.
    EXPECT_EQ(rows[5].id, "TDI");
}

} // namespace
