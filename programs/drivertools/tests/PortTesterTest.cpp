/*
 * Drives the port tester against a simulated parallel port and checks what a user would see:
 * numbered fields, lamps, messages and the log file. A fixture test sets up the board, attaches it
 * to the process-wide port gate, starts the tester with StartUp and then calls a button's handler,
 * in that order. Because the gate outlives the fixture, every fixture test ends by detaching the
 * board. Plain tests check the helpers for the system report, the cable signature and the hex
 * form. The last group runs the qorport program as a child process with its own settings folders,
 * and judges it by exit code, output and log.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "cable/ports/LptGate.h"
#include "cable/ports/PortSignature.h"
#include "platform/system/tests/ChildRuntime.h"
#include "programs/drivertools/PortTester.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "sim/SimBoard.h"
#include "sim/SimParallelPort.h"
#include "sim/SimSession.h"

namespace {

using drivertools::Lamp;
using drivertools::PortTester;

// Opens in binary so that CR LF pairs reach the caller unchanged. A file that cannot be opened
// gives an empty string, so a missing log shows up as a failed search for its text.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The default board behind the first port, its cable as the test sets it.
class PortTesterOnSim : public ::testing::Test {
protected:
    // Leaves the board unattached, so that a test can first change it or attach it behind another
    // port. A board that does not parse is a fatal failure here, and the test body is then not run
    // with a null board.
    void SetUp() override
    {
        board = sim::SimBoard::Parse(sim::DefaultBoardText(), "default board", error);
        ASSERT_TRUE(board) << error;
        logName = folder.File("qorPORT.log");
    }
    // The attachment belongs to the process and not to this object, so without these two calls the
    // next test in the same run would begin with this test's board.
    void TearDown() override
    {
        sim::DetachFromLptGate();
        platform::LptGateReset();
    }
    // Index 0 puts the board at 0x378; the tests that need another address pass 1 for 0x278 or 2
    // for 0x3BC themselves.
    void Attach() { sim::AttachToLptGate(board, 0); }
    // Gives the log with each CR LF pair turned into a single LF, so that expected texts can be
    // written with \n. A CR on its own stays: "a\r\nb\r" becomes "a\nb\r". Use Slurp where the
    // line ends themselves are under test.
    std::string LogText() const
    {
        std::string text = Slurp(logName);
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                continue;
            out += text[i];
        }
        return out;
    }

    shelltest::TempFolder folder;
    std::string error;
    // The attached port works on this same object, not on a snapshot: a change made through
    // Cable() after Attach() takes effect at the tester's next access.
    std::shared_ptr<sim::SimBoard> board;
    std::string logName;
};

struct GenerationCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    sim::CableGeneration generation;
    // The text expected in the fields, which can differ from the case's name: the CB3A generation
    // is shown as "Brenvok", and CB3ABC as "CB3A".
    const char* cable;
    const char* logLine;
    bool detectedLamps[3]; // CB1 (1096), CB2 (1097), CB3 (1095) lit: the signature's bits
};

// Takes the simulated board from the first base and GetParam from the second, so that
// PortTesterOnSim can still serve the TEST_F tests, which have no parameter.
class PortTesterGenerations : public PortTesterOnSim, public ::testing::WithParamInterface<GenerationCase> {};

TEST_P(PortTesterGenerations, DetectCableNamesTheCable)
{
    const GenerationCase& c = GetParam();
    board->Cable().generation = c.generation;
    Attach();
    PortTester t(logName);
    t.StartUp("Linux", {});
    t.OnDetectCable();
    EXPECT_EQ(t.Field(1102), c.cable);
    EXPECT_EQ(t.Field(1109), c.cable);
    EXPECT_EQ(t.Field(1019), "0x378");
    EXPECT_EQ(t.LampState(1098), Lamp::kGreenLit);
    const std::string log = LogText();
    EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
    EXPECT_NE(log.find("   Vcc: On\n\n"), std::string::npos);
    // Same order as detectedLamps, so index 2 is 1095. Sorting these ids would check CB3's flag
    // against the lamp of CB1.
    const int detected[3] = {1096, 1097, 1095};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t.LampState(detected[i]), c.detectedLamps[i] ? Lamp::kGreenLit : Lamp::kGreenDark) << detected[i];
}

// The lamps alone do not tell the cables apart: CB3ABC and CB2 light the same two, and "Brenvok"
// lights none although it is detected. Its log line also puts the name before "Cable Detected", so
// each row carries its whole line.
const GenerationCase kGenerations[] = {
    {"CB3ABC", sim::CableGeneration::CB3ABC, "CB3A", "Cable Detected at 0x378: CB3A\n", {true, true, false}},
    {"CB3A", sim::CableGeneration::CB3A, "Brenvok", "A Brenvok Cable Detected at 0x378\n", {false, false, false}},
    {"CB3", sim::CableGeneration::CB3, "CB3", "Cable Detected at 0x378: CB3\n", {true, true, true}},
    {"CB2", sim::CableGeneration::CB2, "CB2", "Cable Detected at 0x378: CB2\n", {true, true, false}},
    {"CB1", sim::CableGeneration::CB1, "CB1", "Cable Detected at 0x378: CB1\n", {true, false, false}},
};

// The lambda replaces the default numeric suffix with the case's name, so a failure reads as
// Boards/PortTesterGenerations.DetectCableNamesTheCable/CB2 rather than ending in /3.
INSTANTIATE_TEST_SUITE_P(Boards, PortTesterGenerations, ::testing::ValuesIn(kGenerations),
                         [](const ::testing::TestParamInfo<GenerationCase>& info) { return info.param.name; });

TEST_F(PortTesterOnSim, PowerOffStillNamesTheCableWithoutVcc)
{
    board->SetPowered(false);
    Attach();
    PortTester t(logName);
    t.StartUp("Linux", {});
    t.OnDetectCable();
    EXPECT_EQ(t.Field(1102), "CB3A");
    // Only rules out the lit state; a dark and a grey lamp both pass.
    EXPECT_NE(t.LampState(1098), Lamp::kGreenLit);
    EXPECT_NE(LogText().find("   Vcc: Off\n\n"), std::string::npos);
}

TEST_F(PortTesterOnSim, UnpluggedCableIsNoCable)
{
    // The board stays attached and only its cable is out, so the port at 0x378 is still found and
    // the log names it in the "No Cable" line.
    board->SetPlugged(false);
    Attach();
    PortTester t(logName);
    t.StartUp("Linux", {});
    t.OnDetectCable();
    EXPECT_EQ(t.Field(1102), "No cable");
    EXPECT_EQ(t.Field(1109), "No");
    EXPECT_EQ(t.Field(1019), "No cable");
    EXPECT_EQ(t.LampState(1098), Lamp::kGreenGrey);
    EXPECT_NE(LogText().find("No Cable Detected at 0x378\n"), std::string::npos);
}

TEST_F(PortTesterOnSim, StartUpProbesAndWritesTheHeader)
{
    Attach();
    PortTester t(logName);
    // The first argument is the name shown in field 1046. The strings in the list go into the log
    // as they are, so they must bring their own line ends.
    t.StartUp("Linux 6.1", {"Linux 6.1 x86_64\n\n"});
    EXPECT_EQ(t.Field(1046), "Linux 6.1");
    EXPECT_EQ(t.Field(1031), "Yes");
    EXPECT_EQ(t.LampState(1126), Lamp::kGreenLit);
    EXPECT_EQ(t.LampState(1113), Lamp::kGreenLit);
    EXPECT_EQ(t.LampState(1114), Lamp::kGreenDark);
    EXPECT_EQ(t.BasePort(), 0x378);
    const std::string raw = Slurp(logName);
    // Read raw because the CR LF pairs are part of the check. Searching backwards from position 0
    // can only match at the very start, so the result 0 means that the file begins with this
    // header.
    EXPECT_EQ(raw.rfind("\t\t  Brenvok\r\n\t\t\tqorPort Version 5.1\r\n\r\n\r\n", 0), 0u);
    const std::string log = LogText();
    EXPECT_NE(log.find("Linux 6.1 x86_64\n\n"), std::string::npos);
    EXPECT_NE(log.find("Parallel Port Detection:\n   0x378: Parallel port detected\n   0x278: No port detected\n"
                       "   0x3BC: No port detected\n"),
              std::string::npos)
        << log;
}

// The last port's line, when it answers, ends the probe with an empty line;
// it is then the port under test.
TEST_F(PortTesterOnSim, TheProbeNamesThePortAt3BCAsItsButtonDoes)
{
    sim::AttachToLptGate(board, 2);
    PortTester t(logName);
    t.StartUp("Linux", {});
    EXPECT_EQ(t.BasePort(), 0x3BC);
    EXPECT_EQ(t.LampState(1125), Lamp::kGreenLit);
    const std::string log = LogText();
    EXPECT_NE(log.find("   0x278: No port detected\n   0x3BC: Parallel port detected\n\n"), std::string::npos)
        << log;
}

// A start takes the first port present (here 0x278 alone); Test Port names
// the cable on its own row and leaves the all-ports row of Detect Cable
// empty.
TEST_F(PortTesterOnSim, AStartTakesTheFirstPortPresentAndTestPortLeavesTheSearchRowEmpty)
{
    sim::AttachToLptGate(board, 1);
    PortTester t(logName);
    t.StartUp("Linux", {});
    EXPECT_EQ(t.BasePort(), 0x278);
    t.OnDetectCable();
    // Asserted before Test Port runs, so that the empty fields further down prove they were
    // cleared and not merely never filled.
    ASSERT_EQ(t.Field(1109), "CB3A");
    EXPECT_EQ(t.Field(1019), "0x278");
    t.OnTestPort();
    EXPECT_EQ(t.Field(1024), "0x278");
    EXPECT_EQ(t.Field(1102), "CB3A");
    EXPECT_EQ(t.Field(1109), "");
    EXPECT_EQ(t.Field(1019), "");
    EXPECT_EQ(t.LampState(1098), Lamp::kGreenGrey);
}

TEST_F(PortTesterOnSim, EcpRegistersTestedWhereReachedElseNotTested)
{
    board->Cable().hasEcr = true;
    // In binary this is 001 10101. The top three bits of an ECR hold the mode, here 001. The 0x21
    // expected after the test is 001 00001: the mode is kept, bits 4 and 2 are gone, and bit 0 is
    // the flag for an empty FIFO.
    board->Cable().ecr = 0x35; // BiDir, with the interrupt bits set
    Attach();
    PortTester t(logName);
    t.StartUp("Linux", {});
    t.TestPort(true, true);
    EXPECT_EQ(t.Field(1024), "0x378");
    EXPECT_EQ(t.Field(1072), "BiDir");
    EXPECT_EQ(t.Field(1049), "Yes");
    EXPECT_EQ(t.Field(1044), "Yes");
    EXPECT_EQ(t.Field(1086), "16");
    EXPECT_NE(LogText().find("   Current LPT Mode: BiDir\n   ECP Mode Support: Yes\n   FIFO Mode Support: Yes\n"
                             "   FIFO size = 16 byte(s)\n\n"),
              std::string::npos)
        << LogText();
    // The port is left in its mode, the ECR's other bits cleared.
    EXPECT_EQ(sim::AttachedPort()->Read(platform::PortRegister::ExtendedControl), 0x21);

    // A FIFO that never reports full.
    board->Cable().fifoDepth = 0;
    // With a depth of 0 the full flag does not come, so the counting loop has to end by its own
    // limit. The field then shows "Error" instead of a size.
    t.TestPort(true, true);
    EXPECT_EQ(t.Field(1086), "Error");
    EXPECT_NE(LogText().find("\nERROR: FIFO size test loop count max reached.\n"), std::string::npos);

    // "Not tested" is a different result from "No": here the registers cannot be reached, while
    // "No" means that they were tried and did not behave as an ECP port.
    board->Cable().hasEcr = false;
    t.TestPort(true, true);
    for (int id : {1049, 1044, 1086})
        EXPECT_EQ(t.Field(id), "Not tested") << id;
    EXPECT_NE(LogText().find("(The port's driver cannot reach its ECP registers:"), std::string::npos);
}

// A port whose ECR address answers with nothing (0xFF) or with the control
// register again has no ECP: the FIFO of the first reads full at once.
TEST_F(PortTesterOnSim, AnEcrThatIsNotThereOrMirrorsTheControlRegisterIsNoEcp)
{
    using Decode = sim::CableConfig::EcrDecode;
    const struct {
        const char* name;
        Decode decode;
        // A null mode or size means that the case does not check that field. For the open bus,
        // 0xFF has 111 in its top three bits, which is the "Config" mode, and its full flag is
        // already set, so the count stops at 1.
        const char* mode;
        const char* size;
    } cases[] = {
        {"open_bus", Decode::Open, "Config", "1"},
        {"control_again", Decode::Control, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        board->Cable().ecrDecode = c.decode;
        Attach();
        // Both passes use the same log name. A start begins the log anew, so the texts searched
        // for below come from this pass and not from the one before.
        PortTester t(logName);
        t.StartUp("Linux", {});
        t.TestPort(true, true);
        EXPECT_EQ(t.Field(1049), "No");
        EXPECT_EQ(t.Field(1044), "No");
        if (c.mode) {
            EXPECT_EQ(t.Field(1072), c.mode);
        }
        if (c.size) {
            EXPECT_EQ(t.Field(1086), c.size);
            EXPECT_NE(LogText().find(std::string("   FIFO size = ") + c.size + " byte(s)\n"), std::string::npos)
                << LogText();
        }
        EXPECT_NE(LogText().find("   ECP Mode Support: No\n   FIFO Mode Support: No\n"), std::string::npos)
            << LogText();
        // TearDown runs once per test and not once per pass, so the loop itself has to clear the
        // gate before the next case attaches again.
        sim::DetachFromLptGate();
        platform::LptGateReset();
    }
}

TEST_F(PortTesterOnSim, ModeButtonsSetTheModeAndReadItBack)
{
    board->Cable().hasEcr = true;
    Attach();
    PortTester t(logName);
    t.StartUp("Linux", {});
    t.OnMode(PortTester::PortMode::kEcp);
    // This is the mode read back from the port, not an echo of the button, so it also depends on
    // the simulated ECR keeping what was written.
    EXPECT_EQ(t.Field(1072), "ECP");
    EXPECT_EQ(t.LampState(1136), Lamp::kGreenLit);
    EXPECT_EQ(t.LampState(1132), Lamp::kGreenDark);
    t.OnMode(PortTester::PortMode::kBiDir);
    EXPECT_EQ(t.Field(1072), "BiDir");
    EXPECT_EQ(t.LampState(1136), Lamp::kGreenDark);
    const std::string log = LogText();
    // The next check relies on this one. It searches from the position of this line, and if the
    // line were absent that position would be npos, nothing would be found and the check would
    // pass without proving anything.
    EXPECT_NE(log.find("Set Port to ECP Mode\n"), std::string::npos);
    // The register test itself writes no lines for the buttons.
    EXPECT_EQ(log.find("Port Test:", log.find("Set Port to ECP Mode")), std::string::npos) << log;
}

TEST_F(PortTesterOnSim, RadioButtonsChooseThePortWithoutTouchingIt)
{
    Attach();
    PortTester t(logName);
    t.StartUp("Linux", {});
    // Taken after StartUp, since its probe may write to the port. An equal count at the end then
    // shows that the selections alone wrote nothing.
    const uint64_t writes = sim::AttachedPort()->Writes();
    t.OnSelectPort(2);
    EXPECT_EQ(t.BasePort(), 0x3BC);
    // Fields show addresses in lower case, while the log's "Selected Port" line uses upper case;
    // the expected texts have to keep the two apart.
    EXPECT_EQ(t.Field(1024), "0x3bc");
    t.OnSelectCustomPort();
    EXPECT_EQ(t.Field(1024), "Custom");
    EXPECT_EQ(t.LampState(1135), Lamp::kGreenLit);
    EXPECT_EQ(sim::AttachedPort()->Writes(), writes);
    const std::string log = LogText();
    EXPECT_NE(log.find("Selected Port 0x3BC.\n"), std::string::npos);
    EXPECT_NE(log.find("Custom Port Selected.\n"), std::string::npos);
}

TEST_F(PortTesterOnSim, CustomPortOutsideTheSystemsPortsIsNeverWritten)
{
    Attach();
    PortTester t(logName);
    t.StartUp("Linux", {});
    // Counted once the probe is over, so that any further write to the attached port must come
    // from the custom entry.
    const uint64_t writes = sim::AttachedPort()->Writes();
    t.SelectCustom(true);
    t.SetCustomEntry("0x2F8");
    t.OnTestPort();
    EXPECT_EQ(sim::AttachedPort()->Writes(), writes);
    ASSERT_FALSE(t.Messages().empty());
    EXPECT_NE(t.Messages().back().find("Custom port 0x2f8 is not a parallel port of this system"), std::string::npos);

    // An entry without 0x is still read as hexadecimal. 378 is thus the first port, which belongs
    // to the system, and the test goes ahead where 0x2F8 was refused.
    t.SetCustomEntry("378");
    t.OnTestPort();
    EXPECT_EQ(t.Field(1024), "0x378");
    EXPECT_EQ(t.Field(1102), "CB3A");
}

TEST_F(PortTesterOnSim, NoPortAtAllFindsNoCable)
{
    // A null board keeps the simulator in charge of the gate but with no port behind it, so the
    // result does not depend on the ports of the computer running the test.
    sim::AttachToLptGate(nullptr, 0);
    PortTester t(logName);
    t.StartUp("Linux", {});
    t.OnDetectCable();
    EXPECT_EQ(t.Field(1031), "No");
    EXPECT_EQ(t.LampState(1129), Lamp::kRedLit);
    EXPECT_EQ(t.Field(1102), "No cable");
    const std::string log = LogText();
    EXPECT_NE(log.find("\nNo parallel ports detected.\n"), std::string::npos);
    EXPECT_NE(log.find("*** WARNING: the parallel port cannot be opened"), std::string::npos);
    // No register of a port that is not there is shown; the message says so.
    ASSERT_FALSE(t.Messages().empty());
    EXPECT_EQ(t.Messages()[0].rfind("No parallel port detected:\n   0x378: ", 0), 0u) << t.Messages()[0];
    EXPECT_EQ(t.Field(1072), "No port");
    for (int id : {1017, 1020, 1021, 1022})
        EXPECT_EQ(t.Field(id), "") << id;
    // Part of the line that a "Brenvok" cable would produce; a port that is absent must not be
    // taken for one with that cable.
    EXPECT_EQ(log.find("Brenvok Cable Detected"), std::string::npos) << log;
    // Detect Cable still goes through all three addresses and logs a line for each, although the
    // start found no port.
    for (const char* port : {"0x378", "0x278", "0x3bc"})
        EXPECT_NE(log.find(std::string("No Cable Detected at ") + port), std::string::npos) << port;
}

TEST_F(PortTesterOnSim, UnwritableLogIsReportedAndTheTestsGoOn)
{
    Attach();
    // The parent folders do not exist, so opening the log fails whatever rights the user running
    // the tests has; a write-protected file would not stop root.
    PortTester t(folder.File("no/such/qorPORT.log"));
    t.StartUp("Linux", {});
    t.OnDetectCable();
    EXPECT_EQ(t.LogName(), "");
    ASSERT_FALSE(t.Messages().empty());
    EXPECT_NE(t.Messages()[0].find("\nError opening Report file\n"), std::string::npos);
    EXPECT_EQ(t.Field(1102), "CB3A");
}

TEST(PortSystemReport, NamesTheSystemAndItsProcessor)
{
    platform::SystemSources s;
    std::string name;
    std::vector<std::string> lines;
    // Without versionKnown the report is refused. A default SystemSources is therefore enough to
    // stand for an unreadable system, and the StartUp test further down depends on that.
    EXPECT_FALSE(drivertools::SystemReport(s, name, lines));
    s.versionKnown = true;
    s.osName = "Debian GNU/Linux 12 (bookworm)";
    s.servicePack = "Linux 6.1.0-18-amd64";
    s.major = 6;
    s.minor = 1;
    s.build = 0;
    s.architecture = 0;
    s.processorKeyOpens = true;
    // The spaces at both ends are deliberate: the report trims the name and then puts exactly one
    // space in front of it.
    s.processorName = "  Intel(R) Core(TM) i7 CPU @ 2.80GHz ";
    ASSERT_TRUE(drivertools::SystemReport(s, name, lines));
    EXPECT_EQ(name, "Debian GNU/Linux 12 (bookworm)");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Debian GNU/Linux 12 (bookworm)\nVersion 6.1 Build 0 Linux 6.1.0-18-amd64\n\n");
    EXPECT_EQ(lines[1], " Intel(R) Core(TM) i7 CPU @ 2.80GHz\n\n\n");
    // Another architecture is enough to change the line: the processor name is still set but no
    // longer used. Since lines is passed in again while still full, the new text at index 1 also
    // shows that the call replaces its content rather than appending.
    s.architecture = 5;
    drivertools::SystemReport(s, name, lines);
    EXPECT_EQ(lines[1], " Processor Type: ARM\n\n\n");
}

// Covers the order in which the sources are tried: an AMD identifier, then the processor name,
// then a name built from vendor, family, model or type, and last the clock alone or an empty line.
// The clock's form differs too: "3800MHz" follows an identifier or a name directly, while "CPU
// 2400 MHz" has spaces.
TEST(PortSystemReport, TheProcessorLineTakesTheToolsOwnForms)
{
    platform::SystemSources s;
    s.versionKnown = true;
    s.osName = "Linux";
    s.architecture = 0;
    struct Case {
        const char* name;
        // When false, the clock is left out even if megahertz has a value: the Intel family 7 row
        // has 2400 but expects "Intel(R) 486 CPU " with nothing after it.
        bool keyOpens;
        // An unset optional means that the value could not be found, and the next source is then
        // tried.
        std::optional<std::string> identifier;
        std::optional<std::string> processorName;
        std::optional<std::uint32_t> megahertz;
        const char* vendor;
        int family;
        int model;
        int type;
        const char* line;
    };
    // Spaces count in the expected lines, including the double one in "AMD Processor  CPU" and the
    // trailing one after "486 CPU". The name "z" is shorter than "Hz", so the test for that ending
    // must cope with a single character.
    const Case cases[] = {
        {"an AMD identifier names it, with the clock", true, "  AMD64 Family 25 Model 33 Stepping 0 ",
         "AMD Ryzen 7 5800X", 3800u, "AuthenticAMD", 25, 33, 586,
         " AMD64 Family 25 Model 33 Stepping 0 3800MHz\n\n\n"},
        {"another identifier gives way to the name", true, "Intel64 Family 6 Model 85 Stepping 7",
         "Intel(R) Xeon(R) Gold", 2100u, "GenuineIntel", 6, 85, 586, " Intel(R) Xeon(R) Gold 2100MHz\n\n\n"},
        {"a name ending in Hz gets no clock", true, std::nullopt, "Core i7 @ 2.80GHz", 2800u, "GenuineIntel", 6,
         5, 586, " Core i7 @ 2.80GHz\n\n\n"},
        {"a one-letter name does not end in Hz", true, std::nullopt, "z", 100u, "", 0, 0, 0, " z 100MHz\n\n\n"},
        {"a vendor name, its clock after CPU", true, std::nullopt, std::nullopt, 2400u, "GenuineIntel", 15, 2, 586,
         "Intel(R) Pentium(R) 4 CPU 2400 MHz\n\n\n"},
        {"an Intel family without a row goes by type", false, std::nullopt, std::nullopt, 2400u, "GenuineIntel", 7,
         0, 486, "Intel(R) 486 CPU \n\n\n"},
        {"an AMD family without a row", true, std::nullopt, std::nullopt, 1000u, "AuthenticAMD", 15, 0, 586,
         "AMD Processor  CPU 1000 MHz\n\n\n"},
        {"an AMD K6", false, std::nullopt, std::nullopt, std::nullopt, "AuthenticAMD", 5, 6, 586, "AMD K6\n\n\n"},
        {"an unknown vendor: the clock only", true, std::nullopt, std::nullopt, 500u, "HygonGenuine", 24, 0, 586,
         " CPU 500 MHz\n\n\n"},
        {"no processor record", false, std::nullopt, std::nullopt, std::nullopt, "", 0, 0, 0, "\n\n\n"},
    };
    // s is shared by all rows, so each field that a row can vary is set again here. A new column
    // needs its own assignment, or the value of the previous row stays in force.
    for (const Case& c : cases) {
        s.processorKeyOpens = c.keyOpens;
        s.identifier = c.identifier;
        s.processorName = c.processorName;
        s.megahertz = c.megahertz;
        s.cpuidVendor = c.vendor;
        s.family = c.family;
        s.model = c.model;
        s.processorType = c.type;
        std::string name;
        std::vector<std::string> lines;
        ASSERT_TRUE(drivertools::SystemReport(s, name, lines));
        // Must be fatal, because lines[1] is read next.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], c.line) << c.name;
    }
}

TEST_F(PortTesterOnSim, AnUnreadableSystemEndsTheStartUpWithItsMessageInTheNewLog)
{
    // The temporary stream is closed at the end of this statement, before the tester opens the
    // file. The exact size check below then proves that the old text is gone.
    std::ofstream(logName) << "an older run\n";
    Attach();
    PortTester t(logName);
    EXPECT_FALSE(t.StartUp(platform::SystemSources{}));
    ASSERT_EQ(t.Messages().size(), 1u);
    EXPECT_EQ(t.Messages()[0], "Unable to detect Window Operating System. Cannot continue.\n");
    // Header, the date line "MM/DD/YY HH:MM:SS", then the message.
    const std::string log = LogText();
    const std::string header = "\t\t  Brenvok\n\t\t\tqorPort Version 5.1\n\n\n";
    const std::string message = "Unable to detect Window Operating System. Cannot continue.\n";
    // 19 is the 17 characters of "MM/DD/YY HH:MM:SS" plus two line ends, each counted as one since
    // LogText drops the CR. The size is asserted first so that the fixed positions below exist.
    // The digits are not compared, as they change with each run.
    ASSERT_EQ(log.size(), header.size() + 19 + message.size()) << log;
    EXPECT_EQ(log.substr(0, header.size()), header);
    const std::string date = log.substr(header.size(), 19);
    EXPECT_EQ(date[2], '/');
    EXPECT_EQ(date[5], '/');
    EXPECT_EQ(date[8], ' ');
    EXPECT_EQ(date.substr(17), "\n\n");
    EXPECT_EQ(log.substr(header.size() + 19), message);
}

TEST_F(PortTesterOnSim, ViewLogStartsTheViewerOnTheLogWithoutWaiting)
{
    Attach();
    PortTester t(logName);
    t.StartUp("Linux", {});
    std::vector<std::pair<std::string, std::vector<std::string>>> starts;
    // What the fake starter returns: a nonzero value means that the viewer was started and 0 that
    // it was not. The lambda holds it by reference, so changing it later changes the answer of the
    // same starter.
    int answer = 4242;
    const PortTester::Starter start = [&](const std::string& program, const std::vector<std::string>& args) {
        starts.emplace_back(program, args);
        return answer;
    };
    t.OnViewLog(start);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].first, "xdg-open");
    // The path is made absolute, so the viewer finds the log whatever folder it runs in.
    EXPECT_EQ(starts[0].second, std::vector<std::string>{std::filesystem::absolute(logName).string()});
    EXPECT_TRUE(t.Messages().empty());

    // A viewer that cannot be started says so.
    answer = 0;
    t.OnViewLog(start);
    ASSERT_EQ(t.Messages().size(), 1u);
    EXPECT_NE(t.Messages()[0].find("xdg-open could not be started"), std::string::npos);

    // A log that cannot be read: the message, the name kept, no viewer.
    std::filesystem::remove(logName);
    starts.clear();
    t.OnViewLog(start);
    EXPECT_TRUE(starts.empty());
    // Messages pile up over the calls, so the one from the failed viewer is still at index 0.
    ASSERT_EQ(t.Messages().size(), 2u);
    EXPECT_EQ(t.Messages()[1], "\nError opening Report file\n" + logName + ".\nNo OPEN is done.\n");
    EXPECT_EQ(t.LogName(), logName);
}

TEST_F(PortTesterOnSim, ViewLogWithoutALogDoesNothing)
{
    Attach();
    PortTester t(folder.File("no/such/qorPORT.log"));
    t.StartUp("Linux", {});
    // The failed opening of the log has already left a message during StartUp, so the test
    // compares counts instead of expecting an empty list.
    const std::size_t before = t.Messages().size();
    bool started = false;
    t.OnViewLog([&](const std::string&, const std::vector<std::string>&) {
        started = true;
        return 1;
    });
    EXPECT_FALSE(started);
    EXPECT_EQ(t.Messages().size(), before);
}

// Only an identification line that follows the drive (1, then 0) counts;
// the CB3 line is read inverted, and one that stays 0 is the 0x40 mark.
TEST(PortSignature, OnlyLinesThatFollowTheDriveCount)
{
    // high and low are the lines as read while the drive is 1 and 0. Example cb3a, 0xB0 then 0x80:
    // bits 0x20 and 0x10 go from 1 to 0 and count, giving 0x30. Bit 0x80 reads 1 both times, which
    // inverted is a steady 0, so the mark 0x40 is added and the result is 0x70. For cb3, 0x30 then
    // 0x80, the inverted line does follow and gives 0x80 instead, hence 0xB0.
    const struct {
        const char* name;
        uint8_t high, low, signature;
    } cases[] = {
        {"floating_high", 0xFF, 0xFF, 0x40},
        {"cb1_follows", 0xA0, 0x80, 0x60},
        {"cb1_stuck_at_one", 0xA0, 0xA0, 0x40},
        {"cb1_rises_on_low", 0x80, 0xA0, 0x40},
        {"cb2_alone", 0x10, 0x00, 0x10},
        {"cb3_alone", 0x00, 0x80, 0x80},
        {"cb3_stuck_at_one", 0x00, 0x00, 0x00},
        {"cb3a", 0xB0, 0x80, 0x70},
        {"cb3", 0x30, 0x80, 0xB0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::CableSignature(c.high, c.low), c.signature) << c.name;
}

// At least two lower-case digits, with 0x in front except for zero; printf's %#.2x gives the same
// texts.
TEST(PortHex, ZeroHasNoPrefix)
{
    EXPECT_EQ(drivertools::PortHex(0), "00");
    EXPECT_EQ(drivertools::PortHex(5), "0x05");
    EXPECT_EQ(drivertools::PortHex(0x3BC), "0x3bc");
}

struct ToolRun {
    // Lies outside the range of int8_t, so a program that did not start, or that was ended by a
    // signal, cannot be mistaken for one that returned a code.
    int code = 1000;
    std::string out;
    std::string err;
};

// qorport as a user starts it from a folder of their own, with the settings
// of env (each "NAME=value").
ToolRun RunQorport(const shelltest::TempFolder& folder, const std::string& start, std::vector<std::string> env)
{
    ToolRun r;
    // Both files go beside the start folder and not into it, because the tests check that the
    // start folder stays empty.
    const std::string out = folder.File("run.out");
    const std::string err = folder.File("run.err");
    std::string exe = std::string(TARKON_BIN_DIR) + "/qorport";
    char* argv[] = {exe.data(), nullptr};
    // Has to come before the pointers are gathered: envp points into the strings of env, and
    // adding to env afterwards could leave those pointers dangling.
    platform::test::KeepRuntimeFolder(env);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    // posix_spawn finds the end of the list by this null pointer. The list replaces the whole
    // environment, so settings of the user running the tests do not reach the child by themselves.
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The actions run in the order they were added, in the child only. The output files are thus
    // opened before the folder changes, and the test process keeps its own current folder.
    posix_spawn_file_actions_addchdir_np(&actions, start.c_str());
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
    // Done before the result is looked at, so that the early return does not leak the actions.
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return r;
    int status = 0;
    // Waiting here also means that the output files are complete when they are read below. The
    // cast brings back the sign that an exit status loses: 255 becomes -1.
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.code = static_cast<int8_t>(WEXITSTATUS(status));
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
}

// The user's settings name the working folder; qorport is started from
// another folder, which it leaves as it was.
class PortToolProgram : public ::testing::Test {
protected:
    // The settings file lies under config/tarkon because Env points XDG_CONFIG_HOME at config; the
    // two paths have to change together.
    void SetUp() override
    {
        std::filesystem::create_directories(start);
        std::filesystem::create_directories(working);
        shelltest::WriteText(folder.File("config/tarkon/Tarkon.ini"),
                             "[Directory]\r\nWorking Directory=" + working + "\r\n");
    }
    // HOME and the XDG folders lead into the temporary folder, so a run neither reads nor changes
    // the real user's settings.
    std::vector<std::string> Env(std::vector<std::string> more = {}) const
    {
        more.insert(more.end(), {"HOME=" + folder.Path(), "XDG_CONFIG_HOME=" + folder.File("config"),
                                 "XDG_STATE_HOME=" + folder.File("state"), "PATH=/usr/bin:/bin"});
        return more;
    }
    void ExpectNothingLeftInTheStartFolder() const
    {
        // The streamed part is evaluated only when the check fails, so the iterator is
        // dereferenced only when the folder has an entry to name.
        EXPECT_TRUE(std::filesystem::is_empty(start)) << std::filesystem::directory_iterator(start)->path();
    }

    shelltest::TempFolder folder;
    // This and working are built from folder, and members are initialised in the order they are
    // declared, so folder must stay above them.
    std::string start = folder.File("start");
    std::string working = folder.File("work");
};

TEST_F(PortToolProgram, PrintsTheFieldsAndWritesItsLogInTheWorkingFolderOfItsSettings)
{
    const ToolRun r =
        RunQorport(folder, start, Env({"TARKON_SIM_BOARD=" + std::string(TARKON_SOURCE_DIR) + "/sim/boards/default.json"}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Cable: CB3A\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("cable connected to port: 0x378\n"), std::string::npos) << r.out;
    EXPECT_NE(Slurp(working + "/qorPORT.log").find("Cable Detected at 0x378: CB3A\r\n"), std::string::npos);
    ExpectNothingLeftInTheStartFolder();
}

// This computer's parallel ports as the kernel gives them: none here, and
// qorport says so with the system's words and fails, rather than showing
// registers of a port that is not there.
TEST_F(PortToolProgram, AComputerWithoutAParallelPortIsToldWhyAndTheRunFails)
{
    // On a computer with one of these devices the expected words would not hold, so the test is
    // skipped there rather than failed.
    if (std::filesystem::exists("/dev/parport0") || std::filesystem::exists("/dev/parport1") ||
        std::filesystem::exists("/dev/parport2"))
        GTEST_SKIP() << "this computer has a parallel port";
    // No simulated board is named in this environment, so the program turns to the computer's own
    // devices.
    const ToolRun r = RunQorport(folder, start, Env());
    EXPECT_EQ(r.code, -1) << r.out << r.err;
    EXPECT_NE(r.err.find("No parallel port detected:\n   0x378: The parallel port /dev/parport0 does not exist: this "
                         "computer has no parallel port, or the kernel's ppdev driver is not loaded"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("   0x3BC: The parallel port /dev/parport2 does not exist"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("LPT Mode: No port\n"), std::string::npos) << r.out;
    // The space and line end right after the name mean an empty value. The line end in front keeps
    // "Control:" from being found inside "Ext Control:".
    for (const char* field : {"Data:", "Status:", "Control:", "Ext Control:"})
        EXPECT_NE(r.out.find(std::string("\n") + field + " \n"), std::string::npos) << field << "\n" << r.out;
    EXPECT_EQ(r.out.find("0x01"), std::string::npos) << r.out;
    EXPECT_NE(Slurp(working + "/qorPORT.log").find("No parallel port detected:\r\n"), std::string::npos);
    ExpectNothingLeftInTheStartFolder();
}

} // namespace
