// The kestrad program as a user starts it, standard input closed: exit codes
// decoded from the eight bits Linux keeps, and the texts it leaves.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/tests/BrokenSvf.h"
#include "dataconv/tests/TestSupport.h"
#include "programs/kestrad/app/tests/IscReadChain.h"
#include "programs/kestrad/app/tests/KestradProgramRun.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

const std::string kSource = TARKON_SOURCE_DIR;
using kestradtest::Ran;
using kestradtest::RunKestrad;

// A board of sim/boards/ with the programmer unit of kestrad.json between
// the cable and its chain, written into the folder; its path.
std::string WithUnit(const shelltest::TempFolder& folder, const std::string& board)
{
    nlohmann::json doc = nlohmann::json::parse(shelltest::ReadText(kSource + "/sim/boards/" + board));
    const nlohmann::json unit = nlohmann::json::parse(shelltest::ReadText(kSource + "/sim/boards/kestrad.json"));
    for (const char* key : {"cable", "power", "kestrad"})
        doc[key] = unit[key];
    const std::string path = folder.File("unit_" + board);
    shelltest::WriteText(path, doc.dump());
    return path;
}

// A chain file "svf.xcf" in the folder: one "JTAG-SVF" device playing the
// SVF file; its path.
std::string WriteSvfChain(const shelltest::TempFolder& folder, const std::string& svf)
{
    const std::string path = folder.File("svf.xcf");
    shelltest::WriteText(path,
                         "<?xml version='1.0' encoding='utf-8' ?>\n<!DOCTYPE qorXCF SYSTEM \"QorXCF.dtd\">\n<qorXCF version=\"18.0.2\">\n<Chain>\n"
                         "<Comm>JTAG</Comm>\n<Device>\n<Pos>1</Pos>\n<Ref>U1</Ref>\n"
                         "<Family>Generic JTAG Device</Family>\n<Name>JTAG-SVF</Name>\n<File>" +
                             svf +
                             "</File>\n<Operation>Process SVF</Operation>\n<Option>\n"
                             "<SVFVendor>JTAG STANDARD</SVFVendor>\n<TCKFrequency>1.000000 MHz</TCKFrequency>\n"
                             "</Option>\n</Device>\n</Chain>\n<ProjectOptions>\n<Program>SEQUENTIAL</Program>\n"
                             "<Process>ENTIRED CHAIN</Process>\n</ProjectOptions>\n</qorXCF>\n");
    return path;
}

TEST(KestradProgram, CommandLinesEndWithTheirCodesAndTexts)
{
    shelltest::TempFolder folder("kestrad");
    const std::string fifo = folder.File("fifo.xcf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string shown;
    };
    const Case cases[] = {
        {{"-help"}, 0, "Usage:\r\n"},
        {{}, -19, "kestrad: no display; run it with a project on the command line"},
        {{"-o", "-help"}, -19, "Error: help command cannot appear with any other commands."},
        {{"-ct", "sim", "-o"}, -19, "Error:  missing input data file."},
        {{"-if", "board.txt"}, -19, "must use the extension *.xcf or *.dld."},
        {{"-if", folder.File("missing.xcf"), "-ct", "sim"},
         -8,
         "failed to read the input data file " + folder.File("missing.xcf") + "\n" + folder.File("missing.xcf") +
             " does not exist.\n"},
        // Refused by its type: a FIFO nobody writes is not waited on.
        {{"-if", fifo, "-ct", "sim"}, -8, fifo + " is a FIFO (a named pipe), not a regular file.\n"},
        {{"-if", kSource + "/programs/tarkon/shell/startup/tests/data/broken.xcf", "-ct", "sim", "-o"}, -20, ""},
    };
    for (const Case& c : cases) {
        const Ran run = RunKestrad(folder, c.args);
        EXPECT_EQ(run.code, c.code) << run.output;
        EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
    }
}

// The last line of a run that could not go on names the message that
// stopped it, not only the words of its exit code.
TEST(KestradProgram, ARunThatCannotGoOnEndsWithItsCause)
{
    shelltest::TempFolder folder("kestrad");
    shelltest::WriteText(folder.File("empty.xcf"), "");
    shelltest::WriteText(folder.File("binary.xcf"), std::string("\x7f" "ELF\x02\x01\x01\0\0\x03\xff", 12));
    std::filesystem::create_directories(folder.File("folder.xcf"));
    // 300 devices in the one chain that Kestrad takes.
    const std::string example = shelltest::ReadText(kSource + "/examples/kestrad.xcf");
    const std::size_t from = example.find("<Device>"), to = example.rfind("</Device>") + 9;
    std::string devices;
    for (int pos = 1; pos <= 300; ++pos) {
        std::string device = example.substr(from, to - from);
        const std::size_t at = device.find("<Pos>1</Pos>");
        device.replace(at, 12, "<Pos>" + std::to_string(pos) + "</Pos>");
        devices += device;
    }
    shelltest::WriteText(folder.File("many.xcf"), example.substr(0, from) + devices + example.substr(to));
    struct Case {
        std::string file;
        int code;
        std::string last; // the error stream's last line, up to its code
        std::string board = {}; // none: the default board of three devices, without the unit
    };
    const Case cases[] = {
        {folder.File("empty.xcf"), -20, "XCF file: " + folder.File("empty.xcf") + " is invalid."},
        {folder.File("binary.xcf"), -20, "XCF file: " + folder.File("binary.xcf") + " is invalid."},
        // A folder opens, but there is nothing to read: as a missing file.
        {folder.File("folder.xcf"), -8, "Can't Find the File."},
        {folder.File("many.xcf"), -20, "Support only one(1) device."},
        // The example's one device on the unit, before the default board's chain of three.
        {kSource + "/examples/kestrad.xcf", -11,
         "Error: number of Devices on Board (3) do not match number of Devices Setup (1).",
         WithUnit(folder, "default.json")},
        // A board without the unit: nothing is programmed, and the run does not pass.
        {kSource + "/examples/kestrad.xcf", -20, "Kestrad Programmer: Not available"},
        {kSource + "/examples/kestrad_flash.xcf", -20, "Kestrad Programmer: Not available",
         kSource + "/sim/boards/spiflash.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.board);
        std::vector<std::string> env;
        if (!c.board.empty())
            env.push_back("TARKON_SIM_BOARD=" + c.board);
        const Ran run = RunKestrad(folder, {"-if", c.file, "-ct", "sim"}, env);
        EXPECT_EQ(run.code, c.code) << run.output;
        EXPECT_EQ(run.output.find("Operation: Successful."), std::string::npos) << run.output;
        const std::size_t at = run.output.rfind("kestrad: ");
        ASSERT_NE(at, std::string::npos) << run.output;
        const std::string last = run.output.substr(at);
        EXPECT_EQ(last.rfind("kestrad: " + c.last + " (exit code " + std::to_string(c.code), 0), 0u) << last;
        EXPECT_TRUE(at == 0 || run.output[at - 1] == '\n') << run.output;
        EXPECT_EQ(last.find('\n'), last.size() - 1) << "the last line\n" << last;
    }
}

// A data file that is a FIFO nobody writes is refused by what it is, not
// called invalid and not waited on; the closing line is followed by what it is.
TEST(KestradProgram, AFifoDataFileIsRefusedByWhatItIs)
{
    shelltest::TempFolder folder("kestrad");
    const std::string project = folder.File("k.xcf");
    shelltest::WriteText(project, shelltest::ReadText(kSource + "/examples/kestrad.xcf"));
    const std::string fifo = folder.File("u3.jed");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Ran run = RunKestrad(folder, {"-if", project, "-ct", "sim"},
                               {"TARKON_SIM_BOARD=" + kSource + "/sim/boards/kestrad.json"});
    EXPECT_EQ(run.code, -11) << run.output;
    const std::string what = " is a FIFO (a named pipe), not a regular file.";
    EXPECT_NE(run.output.find("File " + fifo + ":" + what + "\r\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("JEDEC file invalid."), std::string::npos) << run.output;
    const std::size_t closing = run.output.rfind("kestrad: ");
    ASSERT_NE(closing, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\n" + fifo + what + "\n", closing), std::string::npos) << run.output;
}

// A cable this computer cannot give: the suite's first line, then what is
// missing here (no parallel port, no USB cable on this machine).
TEST(KestradProgram, ACableThatCannotBeOpenedSaysWhatThisComputerLacks)
{
    shelltest::TempFolder folder("kestrad");
    struct Case {
        const char* cable;
        const char* first;
        const char* cause;
    };
    const Case cases[] = {
        {"brenvok", "Failed to Load BVK WinNT/2000/XP Parallel Port Driver.", "The parallel port /dev/parport0 "},
        {"usb", "Failed to Load BVK Windows USB Driver.", "No EZ-USB cable is attached to this computer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cable);
        if (c.cable == std::string("brenvok") && std::filesystem::exists("/dev/parport0")) {
            std::printf("skipped: this computer has a parallel port\n");
            continue;
        }
        const Ran run = RunKestrad(folder, {"-if", kSource + "/examples/kestrad.xcf", "-ct", c.cable});
        EXPECT_EQ(run.code, -11) << run.output;
        EXPECT_NE(run.output.find(std::string(c.first) + "\r\n\r\n" + c.cause), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("\"Cables on Linux\""), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Help topic"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("kestrad: " + std::string(c.first) + " (exit code -11"), std::string::npos)
            << run.output;
    }
}

TEST(KestradProgram, KeepsItsOwnProfileAndLogBesideTarkons)
{
    shelltest::TempFolder folder("kestrad");
    const Ran run = RunKestrad(folder, {"-if", kSource + "/examples/chain.xcf", "-ct", "sim", "-o"});
    EXPECT_TRUE(shelltest::ReadText(folder.File("config/tarkon/Tarkon.ini")).empty());
    const std::string profile = shelltest::ReadText(folder.File("config/tarkon/Kestrad.ini"));
    EXPECT_NE(profile.find("Cable=SIM"), std::string::npos) << profile;
    EXPECT_EQ(run.log.rfind("\t\t\tBrenvok\r\n\t\tTarkon\xAE System Kestrad Programmer V7.4 Encryption", 0), 0u)
        << run.log;
}

// A log that is the project, its data file or the settings is refused
// before anything is emptied: the closing line says why (no missing file),
// and the file is as it was.
TEST(KestradProgram, ALogThatIsAFileOfTheRunIsRefusedWithTheReason)
{
    shelltest::TempFolder folder("kestrad");
    for (const char* file : {"kestrad.xcf", "u3.jed"})
        shelltest::WriteText(folder.File(file), shelltest::ReadText(kSource + "/examples/" + file));
    const std::string profile = folder.File("config/tarkon/Kestrad.ini");
    shelltest::WriteText(profile, "[Port and Cable Setting]\r\nCable=SIM\r\n");
    struct Case {
        std::string log;
        std::string file; // the file the log would have taken
        std::string what;
    };
    const Case cases[] = {
        {folder.File("./kestrad.xcf"), folder.File("kestrad.xcf"), "input"},
        {folder.File("./u3.jed"), folder.File("u3.jed"), "input"},
        {profile, profile, "settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        const std::string before = shelltest::ReadText(c.file);
        const Ran run = RunKestrad(folder, {"-if", folder.File("kestrad.xcf"), "-ct", "sim", "-logfile", c.log});
        EXPECT_EQ(run.code, -8) << run.output;
        const std::size_t at = run.output.rfind("kestrad: ");
        ASSERT_NE(at, std::string::npos) << run.output;
        EXPECT_EQ(run.output.substr(at).rfind("kestrad: Error:  log file " + c.log + " is the " + c.what + " file", 0),
                  0u)
            << run.output;
        EXPECT_EQ(shelltest::ReadText(c.file), before);
    }
}

// The log is written when "Write" is absent or exactly "TRUE"; another
// spelling turns it off.
TEST(KestradProgram, WritesItsLogOnlyWhenWriteIsAbsentOrTRUE)
{
    const struct {
        const char* profile;
        bool logged;
    } kCases[] = {{"", true},
                  {"[Log File Options]\nWrite=TRUE\n", true},
                  {"[Log File Options]\nWrite=true\n", false},
                  {"[Log File Options]\nWrite=FALSE\n", false}};
    for (const auto& c : kCases) {
        shelltest::TempFolder folder("kestrad");
        if (*c.profile) {
            std::filesystem::create_directories(folder.File("config/tarkon"));
            shelltest::WriteText(folder.File("config/tarkon/Kestrad.ini"), c.profile);
        }
        const Ran run = RunKestrad(folder, {"-if", kSource + "/examples/chain.xcf", "-ct", "sim", "-o"});
        EXPECT_EQ(std::filesystem::exists(folder.File("state/tarkon/Kestrad.log")), c.logged) << c.profile;
        EXPECT_EQ(run.log.rfind("\t\t\tBrenvok", 0) == 0, c.logged) << c.profile << run.log;
    }
}

TEST(KestradProgram, TheExampleProgramsTheDeviceInTheUnitsSocket)
{
    shelltest::TempFolder folder("kestrad");
    const std::string dump = folder.File("state.json");
    const Ran run = RunKestrad(folder, {"-infile", "examples/kestrad.xcf", "-cabletype", "SIM", "-o"},
                               {"TARKON_SIM_BOARD=" + kSource + "/sim/boards/kestrad.json", "TARKON_SIM_DUMP=" + dump});
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("\r\nKestrad Programmer: Ready\r\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\r\n\t\tOperation: Successful.\r\n"), std::string::npos) << run.output;
    EXPECT_NE(run.log.find("Operation: Successful."), std::string::npos) << run.log;

    const jedtest::Jesd3File jedec = jedtest::CheckJesd3(shelltest::ReadText(kSource + "/examples/u3.jed"));
    ASSERT_EQ(jedec.error, "");
    const nlohmann::json state = nlohmann::json::parse(shelltest::ReadText(dump));
    EXPECT_EQ(state["devices"][0]["fuseRows"].get<std::vector<std::string>>(), jedtest::RowsOfFuses(jedec.fuses));
}

// A legacy chain file names its data file as the XCF example does, beside
// it: run from another folder, the import finds it there.
TEST(KestradProgram, AnImportedLegacyFileFindsItsDataFileBesideIt)
{
    shelltest::TempFolder folder("kestrad");
    std::filesystem::create_directories(folder.File("project"));
    std::filesystem::copy_file(kSource + "/examples/u3.jed", folder.File("project/u3.jed"));
    shelltest::WriteText(folder.File("project/socket.dld"), "sf256  JPV    u3.jed\r\n");
    const std::string dump = folder.File("state.json");
    const Ran run = RunKestrad(folder, {"-infile", folder.File("project/socket.dld"), "-cabletype", "SIM"},
                               {"TARKON_SIM_BOARD=" + kSource + "/sim/boards/kestrad.json", "TARKON_SIM_DUMP=" + dump});
    ASSERT_EQ(run.code, 0) << run.output;
    const jedtest::Jesd3File jedec = jedtest::CheckJesd3(shelltest::ReadText(kSource + "/examples/u3.jed"));
    const nlohmann::json state = nlohmann::json::parse(shelltest::ReadText(dump));
    EXPECT_EQ(state["devices"][0]["fuseRows"].get<std::vector<std::string>>(), jedtest::RowsOfFuses(jedec.fuses));
}

// The IEEE 1532 example: the programming unit runs its PROGRAM action on
// the simulated CPLD; the rows are those its ISC data file holds.
TEST(KestradProgram, TheIeee1532ExampleProgramsTheCpld)
{
    shelltest::TempFolder folder("kestrad");
    const std::string dump = folder.File("state.json");
    const Ran run =
        RunKestrad(folder, {"-infile", "examples/kestrad1532.xcf", "-cabletype", "SIM", "-o"},
                   {"TARKON_SIM_BOARD=" + kSource + "/sim/boards/kestrad1532.json", "TARKON_SIM_DUMP=" + dump});
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("\r\nIEEE 1532 Download Operation: Start\r\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\r\n\t\tOperation: Successful.\r\n"), std::string::npos) << run.output;
    const nlohmann::json state = nlohmann::json::parse(shelltest::ReadText(dump));
    const std::vector<std::string> rows = {"12345678", "9ABCDEF0", "0F0F0F0F", "F0F0F0F0",
                                           "DEADBEEF", "00000000", "FFFFFFFF", "A5A5A5A5"};
    EXPECT_EQ(state["devices"][0]["fuseRows"].get<std::vector<std::string>>(), rows);
}

// The IEEE 1532 example's READ action over an ISC output file that is
// there asks before it writes over it, and waits for the answer on the
// terminal: only y replaces the file. Without a terminal or a display
// nobody can answer: the file stays as it was, and the run says why it
// ended.
TEST(KestradProgram, AReadOverAnExistingIscFileReplacesItOnlyWhenTheUserSaysSo)
{
    shelltest::TempFolder folder("kestrad");
    const std::string output = folder.File("read.isc");
    const std::string chain = kestradtest::WriteIscReadChain(folder, output);
    const std::string board = "TARKON_SIM_BOARD=" + kSource + "/sim/boards/kestrad1532.json";
    const std::string question = output + "\r\nThis file already exists.\r\nOverwrite existing file?";
    const std::string kept = "kept\n";
    {
        SCOPED_TRACE("no terminal, no display");
        shelltest::WriteText(output, kept);
        const Ran run = RunKestrad(folder, {"-infile", chain, "-cabletype", "sim"}, {board});
        EXPECT_EQ(run.code, -11) << run.output;
        EXPECT_NE(run.output.find(question + "\nThe question was not answered (no terminal and no display to ask "
                                             "on): No.\n"),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.log.find(question + "\r\nThe question was not answered"), std::string::npos) << run.log;
        EXPECT_EQ(run.output.find("IEEE 1532 Download Operation"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("kestrad: The ISC output file " + output + " is kept: not overwritten. (exit code -11"),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(shelltest::ReadText(output), kept);
    }
    {
        // Continue-on-error passes over errors, not over the user's No.
        SCOPED_TRACE("no terminal, continue on error");
        std::string text = shelltest::ReadText(chain);
        text.insert(text.find("</ProjectOptions>"), "\t\t<ContinueOnError value=\"TRUE\"/>\n");
        const std::string coe = folder.File("kread_coe.xcf");
        shelltest::WriteText(coe, text);
        shelltest::WriteText(output, kept);
        const Ran run = RunKestrad(folder, {"-infile", coe, "-cabletype", "sim"}, {board});
        EXPECT_EQ(run.code, -11) << run.output;
        EXPECT_EQ(run.output.find("IEEE 1532 Download Operation"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Operation: Successful."), std::string::npos) << run.output;
        EXPECT_EQ(shelltest::ReadText(output), kept);
    }
    struct Case {
        const char* keys;
        const char* answer;
        int code;
        bool replaced;
    } cases[] = {{"xn", "No", -11, false}, {"Y", "Yes", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        int master = -1;
        int slave = -1;
        if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
            GTEST_SKIP() << "no pseudo-terminal available";
        termios raw{};
        ASSERT_EQ(::tcgetattr(slave, &raw), 0);
        ::cfmakeraw(&raw);
        ASSERT_EQ(::tcsetattr(slave, TCSANOW, &raw), 0);
        shelltest::WriteText(output, kept);
        const programtest::Started s =
            programtest::Start(folder, {kestradtest::kKestrad, "-infile", chain, "-cabletype", "sim"}, "tty",
                               {board, "XDG_STATE_HOME=" + folder.File("state")}, false, slave);
        ::close(slave);
        const auto deadline = std::chrono::steady_clock::now() + programtest::kDeadline;
        while (shelltest::ReadText(s.outPath).find("(y/n) ") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GT(::write(master, c.keys, std::strlen(c.keys)), 0);
        const programtest::Ended end = programtest::Wait(s);
        ::close(master);
        const std::string text = shelltest::ReadText(s.outPath);
        ASSERT_TRUE(end.ended) << text;
        EXPECT_EQ(end.code, c.code) << text;
        EXPECT_NE(text.find(question + " (y/n) " + c.answer + "\n"), std::string::npos) << text;
        const std::string left = shelltest::ReadText(output);
        if (c.replaced) {
            EXPECT_EQ(left.rfind("IEEE_1532_Data", 0), 0u) << left;
        } else {
            EXPECT_EQ(left, kept);
        }
    }
}

// The flash example: the FPGA's SPI flash programmed from examples/flash.mcs.
TEST(KestradProgram, TheFlashExampleProgramsTheSpiFlash)
{
    shelltest::TempFolder folder("kestrad");
    const std::string dump = folder.File("state.json");
    const Ran run =
        RunKestrad(folder, {"-infile", "examples/kestrad_flash.xcf", "-cabletype", "SIM", "-o"},
                   {"TARKON_SIM_BOARD=" + kSource + "/sim/boards/kestrad_flash.json", "TARKON_SIM_DUMP=" + dump});
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("\r\nDevice1 sl10: simspi8: SPI Flash Erase,Program,Verify\r\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("\r\n\t\tOperation: Successful.\r\n"), std::string::npos) << run.output;
    const nlohmann::json state = nlohmann::json::parse(shelltest::ReadText(dump));
    const std::string memory = state["flashes"][0]["memory"].get<std::string>();
    // Programmed bytes, not the erased 0xFF of every sector.
    EXPECT_NE(memory.substr(0, 16), std::string(16, 'F')) << memory.substr(0, 64);
}

// The flash image cut before its end record is refused with its line, and
// the run does not say it succeeded.
TEST(KestradProgram, ACutFlashImageIsRefusedWithItsLine)
{
    shelltest::TempFolder folder("kestrad");
    const std::string image = shelltest::ReadText(kSource + "/examples/flash.mcs");
    std::size_t at = 0;
    for (int line = 0; line < 300; ++line)
        at = image.find('\n', at) + 1;
    shelltest::WriteText(folder.File("flash.mcs"), image.substr(0, at));
    shelltest::WriteText(folder.File("kestrad_flash.xcf"), shelltest::ReadText(kSource + "/examples/kestrad_flash.xcf"));
    const Ran run = RunKestrad(folder, {"-infile", folder.File("kestrad_flash.xcf"), "-cabletype", "SIM", "-o"},
                               {"TARKON_SIM_BOARD=" + kSource + "/sim/boards/kestrad_flash.json"});
    EXPECT_NE(run.code, 0) << run.output;
    EXPECT_EQ(run.output.find("Operation: Successful."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("line 300: the file ends without its end-of-file record (:00000001FF)"),
              std::string::npos)
        << run.output;
}

TEST(KestradProgram, BoardFaultsFailTheRun)
{
    shelltest::TempFolder folder("kestrad");
    struct Case {
        nlohmann::json faults;
        const char* shown;
        const char* why; // the error stream's last line
    };
    const Case cases[] = {
        {{{"unplugged", true}},
         "Kestrad Programmer: Connection Error",
         "qorDOWNLOAD cable not detected on parallel port address 0x0378."},
        {{{"readbackFault", "U3"}}, "Operation: Unsuccessful.", "Verification Failed."},
    };
    for (const Case& c : cases) {
        const std::string board = folder.File("faulty.json");
        nlohmann::json doc = nlohmann::json::parse(shelltest::ReadText(kSource + "/sim/boards/kestrad.json"));
        doc["faults"] = c.faults;
        shelltest::WriteText(board, doc.dump());
        const Ran run = RunKestrad(folder, {"-if", kSource + "/examples/kestrad.xcf", "-ct", "sim"},
                                   {"TARKON_SIM_BOARD=" + board});
        EXPECT_EQ(run.code, -11) << c.faults << run.output;
        EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Operation: Successful."), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("kestrad: " + std::string(c.why) + " (exit code -11"), std::string::npos)
            << run.output;
    }
}

// A run that failed anywhere but in a verification says so in its status
// and on its last line, never "Verification Failed.".
TEST(KestradProgram, AFailedRunEndsWithWhatFailed)
{
    shelltest::TempFolder folder("kestrad");
    // The IEEE 1532 example away from the folder its files are named from.
    const std::string isc = folder.File("isc.xcf");
    shelltest::WriteText(isc, shelltest::ReadText(kSource + "/examples/kestrad1532.xcf"));
    // An SVF file whose TDO the chip does not give.
    const std::string svf = folder.File("mismatch.svf");
    shelltest::WriteText(svf, "STATE RESET;\nSIR 8 TDI (01);\nSDR 32 TDI (00000000) TDO (12345678);\n");
    const std::string svfChain = WriteSvfChain(folder, svf);
    // A read-back saved into a folder that does not exist.
    std::string text = shelltest::ReadText(kSource + "/examples/kestrad.xcf");
    text.replace(text.find("<File>u3.jed</File>"), 19, "<File>" + folder.File("none/socket.jed") + "</File>");
    text.replace(text.find("Erase,Program,Verify"), 20, "Read and Save JEDEC");
    const std::string readChain = folder.File("read.xcf");
    shelltest::WriteText(readChain, text);
    // The same for the flash behind the unit's FPGA.
    text = shelltest::ReadText(kSource + "/examples/kestrad_flash.xcf");
    while (text.find("SPI Flash Erase,Program,Verify") != std::string::npos)
        text.replace(text.find("SPI Flash Erase,Program,Verify"), 30, "SPI Flash Read and Save");
    text.replace(text.find("<File>flash.mcs</File>"), 22, "<File>" + kSource + "/examples/flash.mcs</File>");
    text.insert(text.find("<WEConnect"), "<ReadBackFile>" + folder.File("none/flash.hex") + "</ReadBackFile>\n");
    const std::string flashReadChain = folder.File("flash_read.xcf");
    shelltest::WriteText(flashReadChain, text);
    struct Case {
        const char* name;
        std::string chain, board;
        std::string shown, last;
        bool ran = true; // the check let it run
    } cases[] = {
        {"ISC data file not found", isc, kSource + "/sim/boards/kestrad1532.json",
         "\r\nISC data file ../sim/boards/cpld1532_program.isc cannot be found.\r\n",
         "ISC data file ../sim/boards/cpld1532_program.isc cannot be found.", false},
        {"SVF TDO mismatch", svfChain, WithUnit(folder, "svf_ir8.json"), "File " + svf + ": fail at line#:3",
         "File " + svf + ": fail at line#:3"},
        {"read-back not written", readChain, kSource + "/sim/boards/kestrad.json",
         "\r\n\tRead and Save Data File: Operation Failed.\r\n", "Read and Save Data File: Operation Failed."},
        {"flash read-back not written", flashReadChain, kSource + "/sim/boards/kestrad_flash.json",
         "\r\nRead and Save Processor Failed.\r\n", "Read and Save Processor Failed. (exit code -11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ran run = RunKestrad(folder, {"-if", c.chain, "-ct", "sim"}, {"TARKON_SIM_BOARD=" + c.board});
        EXPECT_EQ(run.code, -11) << run.output;
        EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("\r\n\t\tOperation: Unsuccessful.\r\n") != std::string::npos, c.ran) << run.output;
        EXPECT_NE(run.output.find("kestrad: " + c.last), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Verification Failed."), std::string::npos) << run.output;
    }
}

// The serial socket: before the programming QOREN pulses the part and TDO
// must read its DONE low, else a warning; after it TDO must read DONE high,
// else the run fails.
TEST(KestradProgram, TheSerialSocketReadsTheDonePinOnTdo)
{
    shelltest::TempFolder folder("kestrad");
    const char* const warning = "\r\n\tWarning: DONE pin is not connected to the TDO signal.\r\n";
    const nlohmann::json original =
        nlohmann::json::parse(shelltest::ReadText(kSource + "/sim/boards/kestrad_serial.json"));
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> change;
        bool warned;
        int code;
        const char* shown;
        const char* last = nullptr; // a failed run's last line, after "kestrad: "
    };
    const Case cases[] = {
        {"wired", [](nlohmann::json&) {}, false, 0, "\r\n\t\tOperation: Successful.\r\n"},
        // The line keeps its pull-up: the check after the programming sees
        // high as well, which is why the warning comes first.
        {"not wired", [](nlohmann::json& d) { d["serial"]["doneOnTdo"] = false; }, true, 0,
         "\r\n\t\tOperation: Successful.\r\n"},
        {"DONE never rises", [](nlohmann::json& d) { d["faults"] = {{"stuckDone", 0}}; }, false, -11,
         "\r\n\t\tProcess Operation Failed.\r\n", "Process Operation Failed. (exit code -11"},
    };
    // The example's project with the KS-64 in the socket, in its serial mode,
    // programmed from its JEDEC file (a burst operation takes a bitstream).
    std::string project = shelltest::ReadText(kSource + "/examples/kestrad.xcf");
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"<Family>SimFuse</Family>", "<Family>KestradSerial</Family>"},
             {"<Name>sf256</Name>", "<Name>ks64</Name>"},
             {"<IDCode>0x3C7E2EFB</IDCode>", "<IDCode>0x1A400EFB</IDCode>"},
             {"<PON>SF256-SIM8</PON>", "<PON>KS64-SIM8</PON>"},
             {"<File>u3.jed</File>", "<File>" + kSource + "/examples/u3.jed</File>"},
             {"</SVFProcessor>", "</SVFProcessor>\n<AccessMode>SERIAL</AccessMode>"}}) {
        const std::size_t at = project.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        project.replace(at, from.size(), to);
    }
    const std::string chain = folder.File("serial.xcf");
    shelltest::WriteText(chain, project);
    const jedtest::Jesd3File jedec = jedtest::CheckJesd3(shelltest::ReadText(kSource + "/examples/u3.jed"));
    ASSERT_EQ(jedec.error, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json doc = original;
        c.change(doc);
        const std::string board = folder.File("serial.json");
        shelltest::WriteText(board, doc.dump());
        const std::string dump = folder.File("state.json");
        const Ran run = RunKestrad(folder, {"-infile", chain, "-cabletype", "SIM", "-o"},
                                   {"TARKON_SIM_BOARD=" + board, "TARKON_SIM_DUMP=" + dump});
        EXPECT_EQ(run.code, c.code) << run.output;
        EXPECT_EQ(run.output.find(warning) != std::string::npos, c.warned) << run.output;
        EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Operation: Successful.") != std::string::npos, c.code == 0) << run.output;
        if (c.last) {
            EXPECT_NE(run.output.find("kestrad: " + std::string(c.last)), std::string::npos) << run.output;
        }
        // The operation ran in every case: the part holds the design.
        const nlohmann::json state = nlohmann::json::parse(shelltest::ReadText(dump));
        EXPECT_EQ(state["devices"][0]["fuseRows"].get<std::vector<std::string>>(), jedtest::RowsOfFuses(jedec.fuses));
    }
}

// A "JTAG-SVF" device in the socket whose file holds a statement the
// player cannot read: the run fails with the file's line.
TEST(KestradProgram, AStatementThePlayerCannotReadFailsTheRunWithItsLine)
{
    shelltest::TempFolder folder("kestrad");
    const std::string svf = folder.File("broken.svf");
    WriteSvfChain(folder, svf);
    const std::vector<std::string> env = {"TARKON_SIM_BOARD=" + WithUnit(folder, "svf_ir8.json")};
    // The same chain with a file it can read passes.
    shelltest::WriteText(svf, "STATE RESET;\nSIR 8 TDI (01);\nSDR 32 TDI (00000000) TDO (F6D4F093);\n");
    const Ran good = RunKestrad(folder, {"-if", folder.File("svf.xcf"), "-ct", "sim"}, env);
    ASSERT_EQ(good.code, 0) << good.output;
    for (const bkittest::BrokenSvfLine& broken : bkittest::kBrokenSvfLines) {
        shelltest::WriteText(svf, bkittest::BrokenSvf(broken));
        const Ran run = RunKestrad(folder, {"-if", folder.File("svf.xcf"), "-ct", "sim"}, env);
        EXPECT_LT(run.code, 0) << broken.what << "\n" << run.output;
        EXPECT_NE(run.output.find("File " + svf + ": fail at line#:" + std::to_string(bkittest::kBrokenSvfLineNumber)),
                  std::string::npos)
            << broken.what << "\n" << run.output;
        EXPECT_EQ(run.output.find("Operation: Successful."), std::string::npos) << broken.what << "\n" << run.output;
    }
    for (const bkittest::BrokenSvfLine& odd : bkittest::kOddSvfLines) {
        shelltest::WriteText(svf, bkittest::BrokenSvf(odd));
        const Ran run = RunKestrad(folder, {"-if", folder.File("svf.xcf"), "-ct", "sim"}, env);
        EXPECT_EQ(run.code, 0) << odd.what << "\n" << run.output;
    }
}

// Continue-on-error lets a failing verify pass and the run end; it does
// not pass.
TEST(KestradProgram, ErrorsPassedOverFailTheRun)
{
    shelltest::TempFolder folder("kestrad");
    const std::string board = folder.File("faulty.json");
    nlohmann::json doc = nlohmann::json::parse(shelltest::ReadText(kSource + "/sim/boards/kestrad.json"));
    doc["faults"] = {{"readbackFault", "U3"}};
    shelltest::WriteText(board, doc.dump());
    std::string chain = shelltest::ReadText(kSource + "/examples/kestrad.xcf");
    chain.insert(chain.find("</ProjectOptions>"), "\t\t<ContinueOnError value=\"TRUE\"/>\n");
    chain.replace(chain.find(">u3.jed<"), 8, ">" + kSource + "/examples/u3.jed<");
    shelltest::WriteText(folder.File("coe.xcf"), chain);
    // A device the database does not know fails the check; the run goes on
    // past it and has nothing to do.
    chain.replace(chain.find("<Name>sf256</Name>"), 18, "<Name>sf999</Name>");
    shelltest::WriteText(folder.File("unknown.xcf"), chain);
    struct Case {
        const char* name;
        std::string chain, board;
        std::string shown, last;
    } cases[] = {
        {"a failed verify", folder.File("coe.xcf"), board, "There are errors (see log file for more details).",
         "kestrad: "},
        {"a failed check", folder.File("unknown.xcf"), kSource + "/sim/boards/kestrad.json",
         "\r\n\t\tOperation: Unsuccessful.\r\n", "kestrad: Device1 sf999: is invalid or not supported in this version."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ran run = RunKestrad(folder, {"-if", c.chain, "-ct", "sim"}, {"TARKON_SIM_BOARD=" + c.board});
        EXPECT_EQ(run.code, -11) << run.output;
        EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Operation: Successful."), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.last), std::string::npos) << run.output;
    }
}

// Ctrl-C while the device programs: the repetition ends at the algorithm's
// next wait, and the run with the user's abort.
TEST(KestradProgram, CtrlCStopsTheRepetitionUnderWay)
{
    shelltest::TempFolder folder("kestrad");
    const std::string hold = folder.File("hold");
    shelltest::WriteText(hold, "hold\n");
    const std::string dump = folder.File("state.json");
    // A test run in a shell's background would hand on an ignored SIGINT.
    const sighandler_t interrupt = std::signal(SIGINT, SIG_DFL);
    const programtest::Started s = programtest::Start(
        folder, {kestradtest::kKestrad, "-if", "examples/kestrad.xcf", "-ct", "sim"}, "run",
        {"TARKON_SIM_BOARD=" + kSource + "/sim/boards/kestrad.json", "TARKON_SIM_HOLD=" + hold,
         "TARKON_SIM_DUMP=" + dump, "XDG_STATE_HOME=" + folder.File("state"), "XDG_RUNTIME_DIR=" + folder.Path()});
    std::signal(SIGINT, interrupt);
    const auto deadline = std::chrono::steady_clock::now() + programtest::kDeadline;
    while (!std::filesystem::exists(hold + ".held") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(s.pid, SIGINT);
    std::filesystem::remove(hold);
    const programtest::Ended end = programtest::Wait(s);
    const std::string output = shelltest::ReadText(s.outPath);
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.code, -11) << output;
    EXPECT_NE(output.find("\r\nProcess aborted by user.\r\n"), std::string::npos) << output;
    // The stop alone: the algorithm says nothing of its own.
    const std::size_t device = output.find("Device1 sf256");
    ASSERT_NE(device, std::string::npos) << output;
    EXPECT_EQ(output.find("Fail", device), std::string::npos) << output;
    EXPECT_EQ(output.find("Operation Done. No error."), std::string::npos) << output;
    EXPECT_EQ(output.find("Operation: Successful."), std::string::npos) << output;
    EXPECT_NE(output.find("kestrad: Process aborted by user. (exit code -11"), std::string::npos) << output;
    const nlohmann::json state = nlohmann::json::parse(shelltest::ReadText(dump));
    EXPECT_EQ(state["devices"][0]["counters"]["programs"].get<int>(), 0) << state["devices"][0].dump();
}

// The parts of a board dump still in programming mode, by name.
std::string InProgrammingMode(const std::string& dump)
{
    const nlohmann::json board = nlohmann::json::parse(dump, nullptr, false);
    if (board.is_discarded())
        return "(no dump)";
    std::string names;
    for (const auto& d : board["devices"])
        if (d.value("programmingMode", false))
            names += d["name"].get<std::string>() + " ";
    return names;
}

// A stop at any point of a run leaves no part in programming mode, and the
// run ends as a stop does: the stop's words, the abort's code, no pass. The
// examples are stopped at every instruction the chain takes (each begins a
// step of a part's operation) and at edges spread over the rest; the runs
// go side by side, each with its own folders.
TEST(KestradProgram, AStopAtAnyWriteLeavesNoPartInProgrammingMode)
{
    shelltest::TempFolder folder("kestrad");
    const struct {
        const char* chain;
        const char* board;
    } examples[] = {
        {"kestrad.xcf", "kestrad.json"},
        {"kestrad1532.xcf", "kestrad1532.json"},
        {"kestrad_flash.xcf", "kestrad_flash.json"},
    };
    int tag = 0;
    // Each run in folders of its own: the log, the cable's lock.
    const auto start = [&](const std::vector<std::string>& args, std::vector<std::string> env) {
        const std::string own = folder.File("run" + std::to_string(++tag));
        std::filesystem::create_directories(own + "/runtime");
        std::filesystem::permissions(own + "/runtime", std::filesystem::perms::owner_all);
        env.insert(env.end(), {"XDG_STATE_HOME=" + own + "/state", "XDG_RUNTIME_DIR=" + own + "/runtime",
                               "TARKON_SIM_DUMP=" + own + "/dump.json"});
        std::vector<std::string> argv = {kestradtest::kKestrad};
        argv.insert(argv.end(), args.begin(), args.end());
        // A test run in a shell's background would hand on an ignored SIGINT.
        const sighandler_t interrupt = std::signal(SIGINT, SIG_DFL);
        const programtest::Started s = programtest::Start(folder, argv, "run" + std::to_string(tag), env);
        std::signal(SIGINT, interrupt);
        return std::make_pair(s, own + "/dump.json");
    };
    for (const auto& example : examples) {
        SCOPED_TRACE(example.chain);
        const std::vector<std::string> args = {"-infile", kSource + "/examples/" + example.chain, "-cabletype", "SIM",
                                               "-o"};
        const std::string board = "TARKON_SIM_BOARD=" + kSource + "/sim/boards/" + example.board;
        // The whole run first: how many instructions and edges it takes.
        const auto [full, fullDump] = start(args, {board});
        ASSERT_EQ(programtest::Wait(full).code, 0) << shelltest::ReadText(full.outPath);
        const nlohmann::json fullBoard = nlohmann::json::parse(shelltest::ReadText(fullDump));
        const long edges = fullBoard["risingEdges"].get<long>();
        long instructions = 0;
        for (const auto& d : fullBoard["devices"])
            instructions = std::max<long>(instructions, d["counters"]["irUpdates"].get<long>());
        ASSERT_GT(instructions, 1);

        std::vector<std::string> stops;
        for (long n = 1; n <= instructions; ++n)
            stops.push_back("TARKON_SIM_STOP_AT=" + std::to_string(n));
        for (long k = 1; k <= 12; ++k)
            stops.push_back("TARKON_SIM_STOP_AT_EDGE=" + std::to_string(edges * k / 13));
        for (std::size_t from = 0; from < stops.size(); from += 6) {
            std::vector<std::pair<std::pair<programtest::Started, std::string>, std::string>> running;
            for (std::size_t i = from; i < stops.size() && i < from + 6; ++i)
                running.push_back({start(args, {board, stops[i]}), stops[i]});
            for (const auto& [started, stop] : running) {
                const auto& [s, dump] = started;
                const programtest::Ended end = programtest::Wait(s);
                const std::string output = shelltest::ReadText(s.outPath);
                EXPECT_EQ(InProgrammingMode(shelltest::ReadText(dump)), "") << stop << "\n" << output;
                EXPECT_EQ(end.code, -11) << stop << "\n" << output;
                EXPECT_NE(output.find("kestrad: Process aborted by user. (exit code -11"), std::string::npos)
                    << stop << "\n"
                    << output;
                EXPECT_EQ(output.find("Operation: Successful."), std::string::npos) << stop << "\n" << output;
            }
        }
    }
}

// Ctrl-C or SIGTERM while a 1 MiB image programs the SPI flash: the flash
// loop stops at its next poll, far from the image's end, and the run ends
// with the abort alone, without the processor's error or "Operation Failed."
// before it.
TEST(KestradProgram, AStopDuringAFlashEndsItInItsLoopAsTheAbortAlone)
{
    shelltest::TempFolder folder("kestrad");
    programtest::WriteMegabyteImage(folder.File("big.mcs"));
    std::string text = shelltest::ReadText(kSource + "/examples/kestrad_flash.xcf");
    const std::string named = "<File>flash.mcs</File>";
    text.replace(text.find(named), named.size(), "<File>" + folder.File("big.mcs") + "</File>");
    shelltest::WriteText(folder.File("flash.xcf"), text);
    const std::string header = "Device1 sl10: simspi8: SPI Flash Erase,Program,Verify";
    const std::string log = folder.File("state/tarkon/Kestrad.log");
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "Ctrl-C" : "SIGTERM");
        std::filesystem::remove(log);
        const std::string dump = folder.File("state.json");
        const sighandler_t interrupt = std::signal(SIGINT, SIG_DFL);
        const programtest::Started s = programtest::Start(
            folder, {kestradtest::kKestrad, "-if", folder.File("flash.xcf"), "-ct", "sim"}, "run",
            {"TARKON_SIM_BOARD=" + kSource + "/sim/boards/kestrad_flash.json", "TARKON_SIM_DUMP=" + dump,
             "XDG_STATE_HOME=" + folder.File("state"), "XDG_RUNTIME_DIR=" + folder.Path()});
        std::signal(SIGINT, interrupt);
        const auto deadline = std::chrono::steady_clock::now() + programtest::kDeadline;
        for (std::string now; std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
            now = shelltest::ReadText(log);
            if (now.find(header) != std::string::npos && now.find("Programming", now.find(header)) != std::string::npos)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ::kill(s.pid, signal);
        const programtest::Ended end = programtest::Wait(s);
        const std::string output = shelltest::ReadText(s.outPath);
        ASSERT_TRUE(end.ended);
        EXPECT_EQ(end.code, -11) << output;
        const std::size_t from = output.find(header);
        ASSERT_NE(from, std::string::npos) << output;
        for (const char* word : {"Processing Error", "Operation Failed.", "Operation Done", "Operation: Successful."})
            EXPECT_EQ(output.find(word, from), std::string::npos) << word << " in:\n" << output.substr(from);
        EXPECT_NE(output.find("\r\nProcess aborted by user.\r\n", from), std::string::npos) << output;
        EXPECT_NE(output.find("kestrad: Process aborted by user. (exit code -11"), std::string::npos) << output;
        // The flash's dump ends at its last programmed byte.
        const nlohmann::json state = nlohmann::json::parse(shelltest::ReadText(dump));
        const std::string memory = state["flashes"][0]["memory"].get<std::string>();
        EXPECT_GT(memory.size(), 0u);
        EXPECT_LT(memory.size(), (2u << 20) - (2u << 16)) << "the flash was programmed to its end";
    }
}

} // namespace

// Read and Save JEDEC of the unit's socket: the saved file names itself,
// not a staging file, as its design, and the programmer as its creator.
TEST(KestradProgram, AReadBackSavedAsJedecNamesItsDesignAndItsCreator)
{
    shelltest::TempFolder folder("kestrad");
    const std::string saved = folder.File("socket.jed");
    std::string text = shelltest::ReadText(kSource + "/examples/kestrad.xcf");
    text.replace(text.find("<File>u3.jed</File>"), 19, "<File>" + saved + "</File>");
    text.replace(text.find("Erase,Program,Verify"), 20, "Read and Save JEDEC");
    const std::string chain = folder.File("read.xcf");
    shelltest::WriteText(chain, text);
    const Ran run = RunKestrad(folder, {"-infile", chain, "-cabletype", "SIM", "-o"},
                               {"TARKON_SIM_BOARD=" + kSource + "/sim/boards/kestrad.json"});
    ASSERT_EQ(run.code, 0) << run.output;
    const std::string jedec = shelltest::ReadText(saved);
    EXPECT_EQ(jedtest::CheckJesd3(jedec).error, "");
    EXPECT_NE(jedec.find("DESIGN NAME: " + saved + "\r\n"), std::string::npos) << jedec.substr(0, 300);
    EXPECT_NE(jedec.find("\r\nCREATED BY: Brenvok Tarkon(R) System Version 7.4\r\n"), std::string::npos)
        << jedec.substr(0, 300);
}

// A read-back into the project file itself, by its name or by "./", or into
// a file its own device reads (named after the read-back's target), is an
// output in use: refused before the cable, and every file keeps its bytes.
TEST(KestradProgram, AReadBackIntoItsOwnProjectOrAFileItReadsIsRefused)
{
    shelltest::TempFolder folder("kestrad");
    const std::string chain = folder.File("kestrad.xcf");
    const std::string mask = folder.File("u3.msk");
    shelltest::WriteText(mask, "the device's mask\r\n");
    const struct {
        std::string target;
        std::string device; // what the device names besides its file
        std::string refusal;
    } cases[] = {
        {chain, "", "Error:  output file " + chain + " is the chain file"},
        {folder.Path() + "/./kestrad.xcf", "", "Error:  output file " + folder.Path() + "/./kestrad.xcf is the chain file"},
        {mask, "<MaskFile>" + mask + "</MaskFile>", "Error:  output file " + mask + " is the U3 mask file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        std::string text = shelltest::ReadText(kSource + "/examples/kestrad.xcf");
        text.replace(text.find("<File>u3.jed</File>"), 19, "<File>" + c.target + "</File>" + c.device);
        text.replace(text.find("Erase,Program,Verify"), 20, "Read and Save JEDEC");
        shelltest::WriteText(chain, text);
        const Ran run = RunKestrad(folder, {"-infile", chain, "-cabletype", "SIM", "-o"},
                                   {"TARKON_SIM_BOARD=" + kSource + "/sim/boards/kestrad.json"});
        EXPECT_EQ(run.code, -10) << run.output;
        EXPECT_NE(run.output.find(c.refusal), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Successful"), std::string::npos) << run.output;
        EXPECT_EQ(shelltest::ReadText(chain), text);
        EXPECT_EQ(shelltest::ReadText(mask), "the device's mask\r\n");
    }
}
