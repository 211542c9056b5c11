// How a tarkon run ends when it cannot do what it was asked, as a user meets
// it: Ctrl-C or SIGTERM in the middle of a long step, a device that fails or
// whose errors continue-on-error passes over, a chain the STAPL builder
// cannot serve. Each case starts the program, reads its exit code, its
// error stream's last line (which names what ended the run) and its output.
// The long steps wait twice ten seconds; a stopped run ends far sooner, and
// no bound here is tighter than half of one wait.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "programs/tarkon/generators/tke/tests/FlashChain.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using programtest::kSource;
// The CPU embedded generator's fixture: one CPU-port FPGA and its data file.
const std::string kEmbeddedData = kSource + "/programs/tarkon/generators/embedded/tests/data";

constexpr const char* kAborted = "Process aborted by user.";
constexpr const char* kSuccessful = "Operation: Successful.";
// A step that waits twice ten seconds; a stop ends it within a slice of
// its wait, so the run is over long before the wait under way would be.
constexpr auto kStoppedWithin = std::chrono::seconds(5);
// The run is well inside its step's first wait by then.
constexpr auto kIntoTheStep = std::chrono::milliseconds(500);

bool WaitFor(const std::function<bool()>& done)
{
    const auto deadline = Clock::now() + programtest::kDeadline;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

struct Ran {
    int code = 1000;
    std::string out;
    std::string err;
    std::string log;
};

// Runs of one test: a lock folder of their own (no other test's run shares
// their cable), a log file, and the error stream apart.
class RunEnding : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_folder.File("run"));
        fs::permissions(m_folder.File("run"), fs::perms::owner_all);
    }

    std::vector<std::string> Env(std::vector<std::string> more = {}) const
    {
        more.push_back("XDG_RUNTIME_DIR=" + m_folder.File("run"));
        more.push_back("XDG_STATE_HOME=" + m_folder.File("state"));
        return more;
    }

    std::string Log(const std::string& tag) const { return m_folder.File(tag + ".log"); }

    programtest::Started Start(std::vector<std::string> args, const std::string& tag,
                               std::vector<std::string> env = {})
    {
        args.insert(args.end(), {"-logfile", Log(tag)});
        // A test run in a shell's background would hand on an ignored SIGINT.
        const sighandler_t interrupt = std::signal(SIGINT, SIG_DFL);
        programtest::Started s = programtest::StartTarkon(m_folder, args, tag, Env(std::move(env)), true);
        std::signal(SIGINT, interrupt);
        return s;
    }

    Ran Finish(const programtest::Started& s, const std::string& tag) const
    {
        Ran r;
        r.code = programtest::Wait(s).code;
        r.out = shelltest::ReadText(s.outPath);
        r.err = shelltest::ReadText(s.errPath);
        r.log = shelltest::ReadText(Log(tag));
        return r;
    }

    Ran Run(std::vector<std::string> args, const std::string& tag, std::vector<std::string> env = {})
    {
        return Finish(Start(std::move(args), tag, std::move(env)), tag);
    }

    // The example chain with its data file named where it lies.
    std::string ExampleChain() const
    {
        std::string text = shelltest::ReadText(kSource + "/examples/chain.xcf");
        Place(text, "u3.jed", kSource + "/examples/u3.jed");
        return Write("example.xcf", text);
    }

    // The example chains in the test's folder with their files named where
    // they lie: U2 of jtag_svf.xcf plays `svf`; U3 of chain.xcf, turned into
    // a "JTAG-STAPL" device, plays `stapl`.
    std::string SvfChain(const std::string& svf, bool continueOnError = false, bool toTke = false) const
    {
        std::string text = shelltest::ReadText(kSource + "/examples/jtag_svf.xcf");
        Place(text, "u2_usercode.svf", svf);
        // Compiled to TKE, the file plays on the TKE player.
        if (toTke)
            Swap(text, text.find("<Pos>2</Pos>"), "<SVFProcessor>SVF Processor</SVFProcessor>",
                 "<SVFProcessor>Tarkon</SVFProcessor>");
        Place(text, "u3.jed", kSource + "/examples/u3.jed");
        if (continueOnError)
            text.insert(text.find("</ProjectOptions>"), "\t\t<ContinueOnError value=\"TRUE\"/>\n");
        return Write(fs::path(svf).stem().string() + "_svf" + (continueOnError ? "_coe" : "") + (toTke ? "_tke" : "") +
                         ".xcf",
                     text);
    }

    std::string StaplChain(const std::string& stapl, bool withBypass = true, bool continueOnError = false) const
    {
        std::string text = shelltest::ReadText(kSource + "/examples/chain.xcf");
        const std::size_t u3 = text.find("<Pos>3</Pos>");
        Swap(text, u3, "<Family>SimFuse</Family>", "<Family>Generic JTAG Device</Family>");
        Swap(text, u3, "<Name>sf256</Name>", "<Name>JTAG-STAPL</Name>");
        Swap(text, u3, "<Operation>Erase,Program,Verify</Operation>", "<Operation>RUN</Operation>");
        if (!withBypass) {
            const std::size_t from = text.find("<Bypass>", u3);
            text.erase(from, text.find("</Bypass>", from) + 9 - from);
        }
        if (continueOnError)
            text.insert(text.find("</ProjectOptions>"), "\t\t<ContinueOnError value=\"TRUE\"/>\n");
        Place(text, "u3.jed", stapl);
        return Write(fs::path(stapl).stem().string() + (withBypass ? "" : "_nobypass") +
                         (continueOnError ? "_coe" : "") + ".xcf",
                     text);
    }

    // A chain of n copies of the example's U3, its data file named where it
    // lies, for builds that take a while.
    std::string LongChain(int n) const
    {
        const std::string example = shelltest::ReadText(kSource + "/examples/chain.xcf");
        const std::size_t from = example.find("\t\t<Device>", example.find("<Pos>2</Pos>"));
        const std::size_t to = example.find("</Device>", from) + 10;
        std::string u3 = example.substr(from, to - from);
        Place(u3, "u3.jed", kSource + "/examples/u3.jed");
        std::string devices;
        for (int i = 1; i <= n; ++i) {
            std::string d = u3;
            Swap(d, 0, "<Pos>3</Pos>", "<Pos>" + std::to_string(i) + "</Pos>");
            devices += d;
        }
        const std::size_t first = example.find("\t\t<Device>");
        const std::size_t last = example.find("\t</Chain>");
        return Write("c" + std::to_string(n) + ".xcf", example.substr(0, first) + devices + example.substr(last));
    }

    // The example chain with every operation set to op, in the program mode given.
    std::string EveryOperation(const std::string& example, const std::string& op, const std::string& mode) const
    {
        std::string text = shelltest::ReadText(kSource + "/examples/" + example);
        for (std::size_t at = text.find("<Operation>"); at != std::string::npos; at = text.find("<Operation>", at + 1))
            text.replace(at, text.find("</Operation>", at) - at, "<Operation>" + op);
        const std::size_t program = text.find("<Program>");
        text.replace(program, text.find("</Program>") - program, "<Program>" + mode);
        return Write(fs::path(example).stem().string() + "_" + mode + ".xcf", text);
    }

    std::string StaplProgram(const std::string& name, const std::string& body) const
    {
        return Write(name + ".stp", "ACTION RUN = P;\nPROCEDURE P;\nBOOLEAN ID[32];\n" + body + "EXIT 0;\nENDPROC;\n");
    }

    std::string Write(const std::string& name, const std::string& text) const
    {
        shelltest::WriteText(m_folder.File(name), text);
        return m_folder.File(name);
    }

    static void Place(std::string& text, const std::string& name, const std::string& path)
    {
        const std::string tag = "<File>" + name + "</File>";
        text.replace(text.find(tag), tag.size(), "<File>" + path + "</File>");
    }

    static void Swap(std::string& text, std::size_t from, const std::string& old, const std::string& now)
    {
        text.replace(text.find(old, from), old.size(), now);
    }

    // What the run said from the stopped step's header on tells the stop
    // alone: no failure of the step's own (a line it failed at, a mismatch,
    // its player's error) and no "done".
    static void ExpectTheStopAlone(const std::string& text, const std::string& header)
    {
        const std::size_t from = text.find(header);
        ASSERT_NE(from, std::string::npos) << text;
        std::string said = text.substr(from);
        std::transform(said.begin(), said.end(), said.begin(), [](unsigned char c) { return std::tolower(c); });
        for (const char* word : {"fail", "error", "mismatch", "done"})
            EXPECT_EQ(said.find(word), std::string::npos) << word << " in:\n" << text.substr(from);
        EXPECT_NE(said.find("process aborted by user."), std::string::npos) << text.substr(from);
    }

    // The error stream's last line names what ended the run and its code.
    static void ExpectLastLine(const Ran& r, const std::string& why, int code)
    {
        const std::string line = "tarkon: " + why + " (exit code " + std::to_string(code);
        const std::size_t at = r.err.rfind("\ntarkon: ") == std::string::npos ? 0 : r.err.rfind("\ntarkon: ") + 1;
        EXPECT_EQ(r.err.compare(at, line.size(), line), 0) << r.err;
        EXPECT_EQ(r.code, code) << r.err << r.out;
    }

    shelltest::TempFolder m_folder{"runending"};
};

// Ctrl-C and SIGTERM in a step that waits: the players' waits end at once,
// the run ends -11 with the user's abort, with or without message mode.
TEST_F(RunEnding, AStopInALongStepEndsTheStepAndTheRunAsTheUsersAbort)
{
    const std::string svf = Write("long.svf", "STATE RESET;\nSTATE IDLE;\nRUNTEST 10 SEC;\nRUNTEST 10 SEC;\n"
                                              "SIR 8 TDI (03);\nSDR 32 TDI (00000000) TDO (CAFE0001);\n");
    const std::string stapl = StaplProgram("long", "IRSCAN 8, $01;\nWAIT 10000000 USEC;\nWAIT 10000000 USEC;\n");
    struct Case {
        const char* name;
        std::string chain;
        const char* header; // the step under way
        int signal;
        bool messages;
    };
    const Case cases[] = {
        {"SVF, Ctrl-C", SvfChain(svf), "Device2 JTAG-SVF: Process SVF", SIGINT, false},
        {"SVF, SIGTERM, -o", SvfChain(svf), "Device2 JTAG-SVF: Process SVF", SIGTERM, true},
        {"SVF as TKE, Ctrl-C", SvfChain(svf, false, true), "Device2 JTAG-SVF: Process SVF", SIGINT, false},
        {"STAPL, Ctrl-C, -o", StaplChain(stapl), "Device3 JTAG-STAPL: RUN", SIGINT, true},
        {"STAPL, SIGTERM", StaplChain(stapl), "Device3 JTAG-STAPL: RUN", SIGTERM, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tag = "stop" + std::to_string(++n);
        std::vector<std::string> args = {"-if", c.chain, "-ct", "sim"};
        if (c.messages)
            args.push_back("-o");
        const programtest::Started s = Start(args, tag);
        ASSERT_TRUE(WaitFor([&] { return shelltest::ReadText(Log(tag)).find(c.header) != std::string::npos; }));
        std::this_thread::sleep_for(kIntoTheStep);
        const auto stopped = Clock::now();
        ::kill(s.pid, c.signal);
        const Ran r = Finish(s, tag);
        EXPECT_LT(Clock::now() - stopped, kStoppedWithin) << "the step played on";
        EXPECT_EQ(r.code, -11) << r.out << r.err;
        EXPECT_NE(r.log.find(kAborted), std::string::npos) << r.log;
        EXPECT_EQ(r.log.find(kSuccessful), std::string::npos) << r.log;
        ExpectTheStopAlone(r.log, c.header);
        if (c.messages) {
            ExpectTheStopAlone(r.out, c.header);
            EXPECT_EQ(r.err, "");
        } else {
            ExpectLastLine(r, kAborted, -11);
        }
    }
}

// Ctrl-C or SIGTERM while a 1 MiB image programs F1 of the SPI flash board:
// the flash loop stops at its next poll, far from the image's end, and the
// run ends with the stop alone (no processor error, no "Operation Failed."
// before it, no PASS).
TEST_F(RunEnding, AStopDuringAFlashEndsItInItsLoopAsTheStopAlone)
{
    programtest::WriteMegabyteImage(m_folder.File("big.mcs"));
    std::string text = shelltest::ReadText(kSource + "/examples/flash.xcf");
    for (std::size_t at = text.find("<File>flash.mcs</File>"); at != std::string::npos;
         at = text.find("<File>flash.mcs</File>", at))
        text.replace(at, 22, "<File>" + m_folder.File("big.mcs") + "</File>");
    const std::string chain = Write("flash.xcf", text);
    const std::string header = "Device1 FPGA Loader: simspi8: SPI Flash Erase,Program,Verify";
    struct Case {
        const char* name;
        int signal;
        bool messages;
    };
    for (const Case& c : {Case{"Ctrl-C", SIGINT, false}, Case{"SIGTERM, -o", SIGTERM, true}}) {
        SCOPED_TRACE(c.name);
        const std::string tag = std::string("flash") + (c.messages ? "o" : "");
        const std::string dump = m_folder.File(tag + ".json");
        std::vector<std::string> args = {"-if", chain, "-ct", "sim"};
        if (c.messages)
            args.push_back("-o");
        const programtest::Started s = Start(
            args, tag, {"TARKON_SIM_BOARD=" + kSource + "/sim/boards/spiflash.json", "TARKON_SIM_DUMP=" + dump});
        ASSERT_TRUE(WaitFor([&] {
            const std::string log = shelltest::ReadText(Log(tag));
            return log.find("Programming", log.find(header)) != std::string::npos;
        }));
        std::this_thread::sleep_for(kIntoTheStep);
        ::kill(s.pid, c.signal);
        const Ran r = Finish(s, tag);
        EXPECT_EQ(r.code, -11) << r.out << r.err;
        ExpectTheStopAlone(r.log, header);
        EXPECT_EQ(r.log.find("PASS"), std::string::npos) << r.log;
        if (c.messages)
            ExpectTheStopAlone(r.out, header);
        else
            ExpectLastLine(r, kAborted, -11);
        // Stopped in the loop: F1 (its dump ends at its last programmed
        // byte) holds only the image's beginning, not its last 64 KiB.
        const nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(dump));
        const std::string memory = board["flashes"][0]["memory"].get<std::string>();
        EXPECT_GT(memory.size(), 0u);
        EXPECT_LT(memory.size(), (2u << 20) - (2u << 16));
    }
}

// A stop signal (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT) while a file of each
// output kind is built: the run ends as the user's abort, whatever its
// builder returned, says only that (no failure of the build's own before
// it), puts nothing in place and leaves nothing beside the outputs or among
// the temporary files. A long chain's
// build is stopped once the log names its third device; a build that is
// over sooner is stopped as it opens a file: its data file, or any file in
// the outputs' folder once the log names its last device (the output built
// beside its place, or a converted pair's first file).
TEST_F(RunEnding, AStopDuringAFileBuildEndsAsTheUsersAbortAndPutsNothingInPlace)
{
    const std::string chain = LongChain(300);
    const std::string out = m_folder.File("out");
    fs::create_directories(out);
    const std::string isc = m_folder.File("tkcrv8.isc");
    fs::copy_file(kEmbeddedData + "/tkcrv8.isc", isc);
    std::string cpu = shelltest::ReadText(kEmbeddedData + "/cpu.xcf");
    Place(cpu, "tkcrv8.isc", isc);
    const std::string svf = Write("short.svf", "STATE RESET;\nSIR 8 TDI (03);\nSDR 32 TDI (00000000) TDO (CAFE0001);\n");
    struct Case {
        const char* name;
        std::string chain;
        std::vector<std::string> kind; // -outfiletype's words
        std::vector<std::string> outputs;
        int signal;
        bool messages;
        std::string after; // the stop comes once the log names it,
        std::string watch = {}; // at the next open of this file or folder's files, when named
    };
    const std::string device3 = "Device3 sf256";
    // The example and flash chains with a data file of the test's own to
    // watch: the builds' own files lie in private folders.
    const std::string jed = m_folder.File("u3.jed");
    fs::copy_file(kSource + "/examples/u3.jed", jed);
    std::string slimText = shelltest::ReadText(kSource + "/examples/chain.xcf");
    Place(slimText, "u3.jed", jed);
    const std::string slimChain = Write("slim.xcf", slimText);
    std::string flashText = tketest::FlashChainText("SEQUENTIAL");
    const std::string sourceJed = "<File>" + kSource + "/examples/u3.jed</File>";
    for (std::size_t at = flashText.find(sourceJed); at != std::string::npos; at = flashText.find(sourceJed, at))
        flashText.replace(at, sourceJed.size(), "<File>" + jed + "</File>");
    const std::string flashChain = Write("flash.xcf", flashText);
    const Case cases[] = {
        {"SVF, SIGTERM", chain, {"-svf", "-of", out + "/c.svf"}, {"c.svf"}, SIGTERM, false, device3},
        {"SVF, Ctrl-C, -o", chain, {"-svf", "-of", out + "/c.svf"}, {"c.svf"}, SIGINT, true, device3},
        {"STAPL, Ctrl-C", chain, {"-stp", "-of", out + "/c.stp"}, {"c.stp"}, SIGINT, false, device3},
        {"TKE 12, SIGTERM", chain, {"-tke12", "-of", out + "/c.tke"}, {"c.tke"}, SIGTERM, false, device3},
        // The terminal closed: a stop as the others are.
        {"TKE 12, SIGHUP", chain, {"-tke12", "-of", out + "/c.tke"}, {"c.tke"}, SIGHUP, false, device3},
        {"SVF, SIGQUIT, -o", chain, {"-svf", "-of", out + "/c.svf"}, {"c.svf"}, SIGQUIT, true, device3},
        {"CPU, SIGTERM", Write("cpu.xcf", cpu), {"-cpu", "-of", out + "/b.cpu"}, {"b.cpu"}, SIGTERM, false, "", isc},
        // As the build reads the device's data file.
        {"Slim TKE, Ctrl-C, -o", slimChain, {"-slim", "-af", out + "/s_algo.tke", "-df", out + "/s_data.tke"},
         {"s_algo.tke", "s_data.tke"}, SIGINT, true, "", jed},
        {"compact TKE 12, SIGTERM", flashChain, {"-tke12", "-compact", "ON", "-of", out + "/f.tke"}, {"f.tke"},
         SIGTERM, false, "", jed},
        // As the second converter reads the device's own SVF file.
        {"TKE 10 of a chain with an SVF device, Ctrl-C", SvfChain(svf), {"-tke10", "-of", out + "/p.tke"},
         {"p1.tke", "p2.tke"}, SIGINT, false, "Device3 sf256", svf},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tag = "build" + std::to_string(++n);
        std::vector<std::string> args = {"-infile", c.chain, "-oft"};
        args.insert(args.end(), c.kind.begin(), c.kind.end());
        if (c.messages)
            args.push_back("-o");
        std::atomic<pid_t> pid{-1};
        std::atomic<bool> stopped{false};
        std::unique_ptr<programtest::OpenHold> hold;
        if (!c.watch.empty()) {
            hold = std::make_unique<programtest::OpenHold>(c.watch, [&](int) {
                if (!stopped && shelltest::ReadText(Log(tag)).find(c.after) != std::string::npos) {
                    stopped = true;
                    programtest::SignalWhenStarted(pid, c.signal);
                }
            });
            if (!hold->Available()) {
                std::cout << c.name << ": skipped, file opens cannot be watched here (CAP_SYS_ADMIN)\n";
                continue;
            }
        }
        const programtest::Started s = Start(args, tag);
        pid = s.pid;
        if (c.watch.empty()) {
            ASSERT_TRUE(WaitFor([&] { return shelltest::ReadText(Log(tag)).find(c.after) != std::string::npos; }))
                << shelltest::ReadText(Log(tag));
            stopped = true;
            ::kill(s.pid, c.signal);
        }
        const Ran r = Finish(s, tag);
        hold.reset();
        ASSERT_TRUE(stopped) << r.log;
        EXPECT_EQ(r.code, -11) << r.out << r.err;
        EXPECT_NE(r.log.find(kAborted), std::string::npos) << r.log;
        // The stop is the build's result: no failure of its own is told.
        for (const std::string& text : {r.log, c.messages ? r.out : r.err})
            for (const char* failure : {"Failed", "Unsuccessful", "failed"})
                EXPECT_EQ(text.find(failure), std::string::npos) << failure << " in\n" << text;
        if (c.messages)
            EXPECT_NE(r.out.find(kAborted), std::string::npos) << r.out;
        else
            ExpectLastLine(r, kAborted, -11);
        for (const std::string& output : c.outputs) {
            EXPECT_FALSE(fs::exists(out + "/" + output)) << output;
            EXPECT_EQ(r.log.find(out + "/" + output + " built"), std::string::npos) << r.log;
        }
        for (const char* success : {"generated successfully", "file(s) created"})
            EXPECT_EQ(r.log.find(success), std::string::npos) << r.log;
        EXPECT_EQ(programtest::Leftovers(m_folder.Path()), "");
        EXPECT_EQ(programtest::Leftovers(out), "");
    }
}

// A stop at each moment of a build over older files (a pair, or one file),
// one run for each open of a file or folder below the outputs' folder or
// the temporary one (a file system of the test's own, every open in it
// watched): the run ends as the user's abort with every older file whole,
// or, where the stop came once the new files were in place, as the build
// done with them all new. Never a new file beside an old one, never
// "aborted" over new files.
TEST_F(RunEnding, AStopAtAnyMomentOfABuildKeepsTheOlderFilesOrPlacesAllTheNewOnes)
{
    const programtest::ScratchMount disk(m_folder.File("disk"));
    if (!disk.Mounted())
        GTEST_SKIP() << "no file system of the test's own can be mounted here";
    const std::string out = m_folder.File("disk/out");
    const std::string tmp = m_folder.File("disk/tmp");
    fs::create_directories(out);
    fs::create_directories(tmp);
    const std::string isc = m_folder.File("tkcrv8.isc");
    fs::copy_file(kEmbeddedData + "/tkcrv8.isc", isc);
    std::string cpu = shelltest::ReadText(kEmbeddedData + "/cpu.xcf");
    Place(cpu, "tkcrv8.isc", isc);
    struct Case {
        const char* name;
        std::string chain;
        std::vector<std::string> kind; // -outfiletype's words
        std::vector<std::string> outputs;
        const char* done; // what the build says once its files are in place
    };
    const Case cases[] = {
        {"TKE 10 pair of a chain with an SVF device",
         SvfChain(Write("pass.svf", "STATE RESET;\nSIR 8 TDI (03);\nSDR 32 TDI (00000000) TDO (CAFE0001);\n")),
         {"-tke10", "-of", out + "/p.tke"}, {"p1.tke", "p2.tke"}, "2 file(s) created."},
        {"Slim TKE pair", ExampleChain(), {"-slim", "-af", out + "/s_algo.tke", "-df", out + "/s_data.tke"},
         {"s_algo.tke", "s_data.tke"}, "generated successfully"},
        {"compact TKE 12", Write("flash.xcf", tketest::FlashChainText("SEQUENTIAL")),
         {"-tke12", "-compact", "ON", "-header", "OFF", "-of", out + "/f.tke"}, {"f.tke"}, "generated successfully"},
        {"CPU", Write("cpu.xcf", cpu), {"-cpu", "-of", out + "/b.cpu"}, {"b.cpu"}, "generated successfully"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string build = "placed" + std::to_string(++n);
        std::vector<std::string> args = {"-infile", c.chain, "-oft"};
        args.insert(args.end(), c.kind.begin(), c.kind.end());
        const auto putOlderFiles = [&] {
            for (const std::string& output : c.outputs)
                shelltest::WriteText(out + "/" + output, "the older " + output + "\n");
        };
        const auto now = [&] {
            std::vector<std::string> files;
            for (const std::string& output : c.outputs)
                files.push_back(shelltest::ReadText(out + "/" + output));
            return files;
        };

        // The build unstopped: how many opens it makes, and the files it writes.
        putOlderFiles();
        const std::vector<std::string> older = now();
        int opens = 0;
        {
            programtest::OpenHold count(m_folder.File("disk"), [](int) {}, true);
            if (!count.Available())
                GTEST_SKIP() << "file opens cannot be watched here (CAP_SYS_ADMIN)";
            const std::string tag = build + "whole";
            const Ran r = Finish(Start(args, tag, {"TMPDIR=" + tmp}), tag);
            ASSERT_EQ(r.code, 0) << r.log << r.err;
            opens = count.Opens();
        }
        const std::vector<std::string> newer = now();
        for (std::size_t i = 0; i < c.outputs.size(); ++i)
            ASSERT_NE(newer[i], older[i]) << c.outputs[i];
        ASSERT_GT(opens, 1);

        int aborted = 0;
        for (int at = 1; at <= opens; ++at) {
            SCOPED_TRACE("stopped at open " + std::to_string(at) + " of " + std::to_string(opens));
            putOlderFiles();
            const std::string tag = build + "at" + std::to_string(at);
            std::atomic<pid_t> pid{-1};
            programtest::OpenHold hold(m_folder.File("disk"), [&](int n) {
                if (n == at)
                    programtest::SignalWhenStarted(pid, SIGINT);
            }, true);
            const programtest::Started s = Start(args, tag, {"TMPDIR=" + tmp});
            pid = s.pid;
            const Ran r = Finish(s, tag);
            std::string files;
            const std::vector<std::string> found = now();
            for (std::size_t i = 0; i < found.size(); ++i)
                files += std::string(i ? " " : "") +
                         (found[i] == older[i] ? "older" : found[i] == newer[i] ? "new" : "other");
            if (r.code == -11) {
                ++aborted;
                EXPECT_EQ(files.find("new"), std::string::npos) << files;
                EXPECT_EQ(files.find("other"), std::string::npos) << files;
                EXPECT_EQ(r.log.find(c.done), std::string::npos) << r.log;
                ExpectLastLine(r, kAborted, -11);
            } else {
                EXPECT_EQ(r.code, 0) << r.log << r.err;
                EXPECT_EQ(files.find("older"), std::string::npos) << files;
                EXPECT_EQ(files.find("other"), std::string::npos) << files;
                EXPECT_NE(r.log.find(c.done), std::string::npos) << r.log;
                EXPECT_EQ(r.log.find(kAborted), std::string::npos) << r.log;
            }
            EXPECT_EQ(programtest::Leftovers(out), "");
            EXPECT_EQ(programtest::Leftovers(tmp), "");
        }
        // The stops met the build, not only its end.
        EXPECT_GT(aborted, 0);
    }
}

TEST_F(RunEnding, AStopInTheLastDeviceNeverReportsSuccess)
{
    const std::string hold = Write("hold", "hold\n");
    const std::string state = m_folder.File("state.json");
    const programtest::Started s =
        Start({"-if", "examples/chain.xcf", "-ct", "sim"}, "last", {"TARKON_SIM_HOLD=" + hold, "TARKON_SIM_DUMP=" + state});
    ASSERT_TRUE(WaitFor([&] { return fs::exists(hold + ".held"); }));
    ::kill(s.pid, SIGTERM);
    fs::remove(hold);
    const Ran r = Finish(s, "last");
    ExpectLastLine(r, kAborted, -11);
    EXPECT_EQ(r.log.find(kSuccessful), std::string::npos) << r.log;
    ExpectTheStopAlone(r.log, "Device3 sf256");
    // Erased, and stopped at the algorithm's next wait: not programmed.
    const nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(state));
    for (const auto& d : board["devices"]) {
        if (d["name"] == "U3") {
            EXPECT_EQ(d["counters"]["programs"].get<int>(), 0) << d.dump();
        }
    }
}

// The parts of a board dump still in programming mode, by name.
std::string InProgrammingMode(const std::string& dump)
{
    std::string names;
    const nlohmann::json board = nlohmann::json::parse(dump, nullptr, false);
    if (board.is_discarded())
        return "(no dump)";
    for (const auto& d : board["devices"])
        if (d.value("programmingMode", false))
            names += d["name"].get<std::string>() + " ";
    return names;
}

// A stop at any point of a run leaves no part in programming mode: the run
// ends each part's operation as its own end does, then says it stopped.
// The example runs are stopped at every instruction the chain takes (each
// begins a step of a part's algorithm) and at edges spread over the rest.
TEST_F(RunEnding, AStopAtAnyWriteLeavesNoPartInProgrammingMode)
{
    struct Example {
        std::string chain;
        std::string board; // empty: the default board
    };
    std::string turbo = shelltest::ReadText(kSource + "/examples/turbo.xcf");
    for (std::size_t at = turbo.find("<File>u3.jed</File>"); at != std::string::npos;
         at = turbo.find("<File>u3.jed</File>", at + 1))
        turbo.replace(at, 19, "<File>" + kSource + "/examples/u3.jed</File>");
    const Example examples[] = {
        {ExampleChain(), ""},
        {Write("turbo.xcf", turbo), kSource + "/sim/boards/fuse_chain8.json"},
    };
    for (const Example& example : examples) {
        // The whole run first: how many instructions and edges it takes.
        const std::string fullDump = m_folder.File("full.json");
        std::vector<std::string> env = {"TARKON_SIM_DUMP=" + fullDump};
        if (!example.board.empty())
            env.push_back("TARKON_SIM_BOARD=" + example.board);
        const Ran full = Run({"-if", example.chain, "-ct", "sim", "-o"}, "full", env);
        ASSERT_EQ(full.code, 0) << full.log << full.err;
        const nlohmann::json fullBoard = nlohmann::json::parse(shelltest::ReadText(fullDump));
        const long edges = fullBoard["risingEdges"].get<long>();
        long instructions = 0;
        for (const auto& d : fullBoard["devices"])
            instructions = std::max<long>(instructions, d["counters"]["irUpdates"].get<long>());
        ASSERT_GT(instructions, 3);

        std::vector<std::pair<std::string, long>> stops;
        for (long n = 1; n <= instructions; ++n)
            stops.push_back({"TARKON_SIM_STOP_AT", n});
        for (long k = 1; k <= 12; ++k)
            stops.push_back({"TARKON_SIM_STOP_AT_EDGE", edges * k / 13});
        for (const auto& [how, n] : stops) {
            const std::string dump = m_folder.File("stopped.json");
            fs::remove(dump);
            std::vector<std::string> stopEnv = {"TARKON_SIM_DUMP=" + dump, how + "=" + std::to_string(n)};
            if (!example.board.empty())
                stopEnv.push_back("TARKON_SIM_BOARD=" + example.board);
            const Ran r = Run({"-if", example.chain, "-ct", "sim", "-o"}, "stopped", stopEnv);
            const std::string where = example.chain + " " + how + "=" + std::to_string(n);
            EXPECT_EQ(InProgrammingMode(shelltest::ReadText(dump)), "") << where << "\n" << r.log;
            EXPECT_EQ(r.code, -11) << where << "\n" << r.log << r.err;
            EXPECT_NE(r.log.find(kAborted), std::string::npos) << where << "\n" << r.log;
            EXPECT_EQ(r.log.find(kSuccessful), std::string::npos) << where << "\n" << r.log;
        }
    }
}

// Ctrl-C while another run has the cable: the wait ends, and the error
// stream says that the user stopped it.
TEST_F(RunEnding, AnAbortedCableWaitSaysTheUserStoppedIt)
{
    const std::string hold = Write("hold", "hold\n");
    const programtest::Started first =
        Start({"-if", "examples/chain.xcf", "-ct", "sim", "-o"}, "first", {"TARKON_SIM_HOLD=" + hold});
    ASSERT_TRUE(WaitFor([&] { return fs::exists(hold + ".held"); }));
    const programtest::Started second = Start({"-if", "examples/chain.xcf", "-ct", "sim"}, "second");
    ASSERT_TRUE(WaitFor([&] { return shelltest::ReadText(second.errPath).find("Ctrl-C stops the wait") !=
                                     std::string::npos; }));
    ::kill(second.pid, SIGINT);
    const Ran r = Finish(second, "second");
    ExpectLastLine(r, kAborted, -11);
    fs::remove(hold);
    EXPECT_EQ(programtest::Wait(first).code, 0);
}

// Continue-on-error passes over a wrong TDO and runs every device; the run
// still ends unsuccessful.
TEST_F(RunEnding, ErrorsPassedOverStillFailTheRun)
{
    const std::string svf = Write("wrong.svf", "STATE RESET;\nSTATE IDLE;\nSIR 8 TDI (03);\n"
                                               "SDR 32 TDI (00000000) TDO (DEAD0001) MASK (FFFFFFFF);\n");
    const std::string stapl = StaplProgram("other", "BOOLEAN SAME;\nIRSCAN 8, $01;\nDRSCAN 32, $00000000, COMPARE $3C7E2EFC, $FFFFFFFF, SAME;\n");
    struct Case {
        const char* name;
        std::string chain;
        const char* header;
    };
    // U3 verified while still erased: the USERCODE check that follows a
    // verify finds nothing wrong, and the failed verify still counts.
    std::string verify = shelltest::ReadText(kSource + "/examples/chain.xcf");
    Place(verify, "u3.jed", kSource + "/examples/u3.jed");
    Swap(verify, 0, "<Operation>Erase,Program,Verify</Operation>", "<Operation>Verify Only</Operation>");
    verify.insert(verify.find("</ProjectOptions>"), "\t\t<ContinueOnError value=\"TRUE\"/>\n");
    // A poll that never matches, played on past.
    const std::string loop = Write("loop.svf", "STATE RESET;\nSTATE IDLE;\nSIR 8 TDI (03);\nLCOUNT 3;\n"
                                               "LSDR 32 TDI (00000000) TDO (DEAD0001) MASK (FFFFFFFF);\n");
    const Case cases[] = {
        {"SVF", SvfChain(svf, true), "Device2 JTAG-SVF: Process SVF"},
        {"SVFLoop", SvfChain(loop, true), "Device2 JTAG-SVF: Process SVF"},
        {"STAPL", StaplChain(stapl, true, true), "Device3 JTAG-STAPL: RUN"},
        {"VerifyOnly", Write("verify_coe.xcf", verify), "Device3 sf256: Verify Only"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ran r = Run({"-if", c.chain, "-ct", "sim", "-o"}, "coe" + std::to_string(++n));
        EXPECT_EQ(r.code, -11) << r.out;
        const std::size_t device = r.out.find(c.header);
        ASSERT_NE(device, std::string::npos) << r.out;
        EXPECT_NE(r.out.find("There are errors (see log file for more details).", device), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(kSuccessful), std::string::npos) << r.out;
        const std::string end = "\t\tOperation: Unsuccessful.\r\n";
        EXPECT_EQ(r.out.rfind(end), r.out.size() - end.size()) << r.out;
    }
    // The run went on past the SVF device: U3 after it was programmed.
    const Ran r = Run({"-if", SvfChain(svf, true), "-ct", "sim", "-o"}, "coe3");
    EXPECT_NE(r.out.find("Device3 sf256: Erase,Program,Verify\r\n\r\n\tOperation Done. Ignored errors."),
              std::string::npos)
        << r.out;

    // A check that failed (U1, in bypass, answers another IDCODE) lets every
    // device run, sequential and turbo alike; such a run does not pass.
    nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(kSource + "/sim/boards/default.json"));
    board["faults"] = {{"wrongIdcode", {{"device", "U1"}, {"idcode", "0x1A5C1EFB"}}}};
    const std::string boardFile = Write("wrong_u1.json", board.dump());
    std::string text = shelltest::ReadText(ExampleChain());
    text.insert(text.find("</ProjectOptions>"), "\t\t<ContinueOnError value=\"TRUE\"/>\n");
    const std::string sequential = Write("check_coe.xcf", text);
    text.replace(text.find("<Program>SEQUENTIAL</Program>"), 29, "<Program>TURBO</Program>");
    const std::string turbo = Write("check_coe_turbo.xcf", text);
    for (const std::string& chain : {sequential, turbo}) {
        SCOPED_TRACE(chain);
        const Ran failed =
            Run({"-if", chain, "-ct", "sim", "-o"}, "coe" + std::to_string(++n), {"TARKON_SIM_BOARD=" + boardFile});
        EXPECT_EQ(failed.code, -11) << failed.out;
        EXPECT_NE(failed.out.find("Check configuration setup: Unsuccessful."), std::string::npos) << failed.out;
        EXPECT_EQ(failed.out.find(kSuccessful), std::string::npos) << failed.out;
        EXPECT_NE(failed.out.find("Operation: Unsuccessful."), std::string::npos) << failed.out;
    }
}

// A run or build that fails says why on the error stream's last line, in
// the words of the message that ended it.
TEST_F(RunEnding, AFailureNamesTheMessageThatEndedIt)
{
    const std::string wrongDevice = StaplChain(StaplProgram(
        "unrecognized", "IRSCAN 8, $01;\nDRSCAN 32, $00000000, CAPTURE ID[31..0];\nIF (INT(ID[31..0]) != INT($3C7E2EFC)) THEN EXIT 6;\n"));
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
        std::string why;
        const char* output; // with -o, the reason on standard output
        std::vector<std::string> env = {};
    };
    const std::string variable = StaplProgram("variable", "INTEGER L = 8;\nIRSCAN L, $01;\n");
    std::string flash = shelltest::ReadText(kSource + "/examples/flash.xcf");
    Place(flash, "flash.mcs", m_folder.File("missing.mcs"));
    const std::string missingFlash = Write("missing_flash.xcf", flash);
    // The flash example read into no file, and naming a flash the database lacks.
    std::string readBack = shelltest::ReadText(kSource + "/examples/flash.xcf");
    Place(readBack, "flash.mcs", kSource + "/examples/flash.mcs");
    for (std::size_t at = readBack.find("SPI Flash Erase,Program,Verify"); at != std::string::npos;
         at = readBack.find("SPI Flash Erase,Program,Verify", at))
        readBack.replace(at, 30, "SPI Flash Read and Save");
    const std::string noReadBack = Write("no_read_back.xcf", readBack);
    std::string unknown = shelltest::ReadText(kSource + "/examples/flash.xcf");
    Place(unknown, "flash.mcs", kSource + "/examples/flash.mcs");
    Swap(unknown, 0, "<Name>simspi8</Name>", "<Name>simspi9</Name>");
    const std::string unknownFlash = Write("unknown_flash.xcf", unknown);
    std::string mfg = shelltest::ReadText(kSource + "/examples/chain.xcf");
    Swap(mfg, 0, "<Operation>Erase,Program,Verify</Operation>", "<Operation>Program Manufacturing Register</Operation>");
    Place(mfg, "u3.jed", kSource + "/examples/u3.jed");
    const std::string mfgChain = Write("mfg.xcf", mfg);
    const std::string wrongTdo = Write("wrong_tdo.svf", "STATE RESET;\nSTATE IDLE;\nSIR 8 TDI (03);\n"
                                                        "SDR 32 TDI (00000000) TDO (DEAD0001) MASK (FFFFFFFF);\n");
    const std::string binaryChain = Write("binary.xcf", std::string("\x0c\x01\x7f binary", 10));
    const Case cases[] = {
        {"a STAPL device's exit code", {"-if", wrongDevice, "-ct", "sim"}, -11, "Exit code = 6... Unrecognized device",
         "\r\n\tExit code = 6... Unrecognized device\r\n"},
        {"a STAPL device without its instruction length",
         {"-if", StaplChain(variable, false), "-ct", "sim"},
         -2,
         "Device3 JTAG-STAPL: File " + variable + ": The Instruction Length is not a number in the file.",
         "The device needs its instruction length"},
        {"an SVF build", {"-if", wrongDevice, "-oft", "-svf", "-of", m_folder.File("o.svf")}, -1,
         "Build SVF File Operation Failed.", "Build SVF File Operation Failed."},
        {"a STAPL build of a chain without a STAPL family",
         {"-if", kSource + "/examples/kestrad1532.xcf", "-oft", "-stp", "-of", m_folder.File("o.stp")},
         -12,
         "The xcf file contains the chain of devices or the device does not support STAPL. Cannot continue.",
         "the device does not support STAPL. Cannot continue."},
        {"a flash file that is missing", {"-if", missingFlash, "-ct", "sim"}, -11,
         m_folder.File("missing.mcs") + ": file is invalid or not supported in this version.",
         "missing.mcs: file is invalid or not supported in this version.",
         {"TARKON_SIM_BOARD=" + kSource + "/sim/boards/spiflash.json"}},
        {"a flash read and save without its read-back file", {"-if", noReadBack, "-ct", "sim"}, -11,
         "Please enter the readback file in Flash Device Setup Dialog.",
         "Please enter the readback file in Flash Device Setup Dialog.",
         {"TARKON_SIM_BOARD=" + kSource + "/sim/boards/spiflash.json"}},
        {"a flash the database lacks", {"-if", unknownFlash, "-ct", "sim"}, -11,
         "Failed to match the device: simspi9", "Failed to match the device: simspi9",
         {"TARKON_SIM_BOARD=" + kSource + "/sim/boards/spiflash.json"}},
        {"the SVF of a flash the database lacks", {"-if", unknownFlash, "-oft", "-svf", "-of", m_folder.File("u.svf")},
         -1, "Failed to match the device: simspi9", "Failed to match the device: simspi9"},
        {"a compact TKE 12 file of a flash chain",
         {"-if", kSource + "/examples/flash.xcf", "-oft", "-tke12", "-compact", "ON", "-of", m_folder.File("o.tke")},
         -18, "TKE 12 does not support Compact Mode on this device.",
         "TKE 12 does not support Compact Mode on this device."},
        {"an -mfg value wider than the register", {"-if", mfgChain, "-ct", "sim", "-mfg", "10BADF00D"}, -11,
         "The -mfg value is wider than the manufacturing register (32 bits).",
         "The -mfg value is wider than the manufacturing register (32 bits)."},
        {"an SVF device's wrong TDO", {"-if", SvfChain(wrongTdo), "-ct", "sim"}, -11,
         "File " + wrongTdo + ": fail at line#:4(Check the log file for further details)",
         "fail at line#:4"},
        {"a chain file that is no XML", {"-if", binaryChain, "-oft", "-svf", "-of", m_folder.File("b.svf")}, -17,
         "XCF file: " + binaryChain + " is invalid. The file \"" + binaryChain +
             "\" is not well-formed XML: line 1: the control character 0x0C is not allowed in XML.",
         "is not well-formed XML"},
        {"a turbo STAPL file with nothing to write",
         {"-if", EveryOperation("turbo.xcf", "Display ID", "TURBO"), "-oft", "-stp", "-of", m_folder.File("t.stp")},
         -21, "Every device of the chain is in bypass: there is nothing to write.",
         "Every device of the chain is in bypass: there is nothing to write."},
        {"a sequential STAPL file with nothing to write",
         {"-if", EveryOperation("turbo.xcf", "Display ID", "SEQUENTIAL"), "-oft", "-stp", "-of", m_folder.File("t.stp")},
         -21, "Every device of the chain is in bypass: there is nothing to write.",
         "Every device of the chain is in bypass: there is nothing to write."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ran r = Run(c.args, "fail" + std::to_string(++n), c.env);
        ExpectLastLine(r, c.why, c.code);
        std::vector<std::string> withMessages = c.args;
        withMessages.push_back("-o");
        const Ran o = Run(withMessages, "fail" + std::to_string(++n), c.env);
        EXPECT_EQ(o.code, c.code);
        EXPECT_NE(o.out.find(c.output), std::string::npos) << o.out;
    }
    // A refused build leaves no output file.
    for (const char* name : {"o.stp", "o.tke", "b.svf", "t.stp", "u.svf"})
        EXPECT_FALSE(fs::exists(m_folder.File(name))) << name;
}

// A write that the system refuses in the middle of a build, below the SVF
// engine (a device's algorithm file, the processor's own SVF output),
// names the file and the system's cause with the build's failure, and the
// run's last line says it too; a failed write is never a success.
TEST_F(RunEnding, AWriteTheSystemRefusesInABuildNamesItsCause)
{
    const std::string full = m_folder.File("full");
    const programtest::FullFileSystem filled(full);
    if (!filled.Mounted())
        GTEST_SKIP() << "no file system can be mounted here to fill";
    // A profile whose working folder is the full one; the turbo example's
    // data file beside the chain made of it.
    const std::string config = m_folder.File("fullwork");
    fs::copy_file(kSource + "/examples/u3.jed", m_folder.File("u3.jed"));
    shelltest::WriteText(config + "/tarkon/Tarkon.ini", "[Directory]\r\nWorking Directory=" + full + "\r\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string file; // the start of the refused file's name
    };
    const Case cases[] = {
        {"an algorithm file in a full working folder",
         {"-if", LongChain(3), "-oft", "-svf", "-of", m_folder.File("w.svf")},
         {"XDG_CONFIG_HOME=" + config},
         full + "/tarkon-svf-"},
        {"the processor's SVF for a TKE 8 file in a full temporary folder",
         {"-if", EveryOperation("turbo.xcf", "Erase,Program,Verify", "TURBO"), "-oft", "-tke8", "-of",
          m_folder.File("t8.tke")},
         {"TMPDIR=" + full},
         full + "/tarkon."},
    };
    const std::string failed = "Build SVF File Operation Failed.";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ran r = Run(c.args, "full" + std::to_string(++n), c.env);
        EXPECT_EQ(r.code, -18) << r.err;
        EXPECT_EQ(r.log.find("File: Successful."), std::string::npos) << r.log;
        EXPECT_EQ(r.log.find(" built"), std::string::npos) << r.log;
        const std::string cause = failed + "\ncannot write \"" + c.file;
        const std::size_t at = r.err.find(cause);
        EXPECT_NE(at, std::string::npos) << r.err;
        if (at == std::string::npos)
            continue;
        const std::size_t end = r.err.find('\n', at + cause.size());
        EXPECT_NE(r.err.substr(at, end - at).find("\": No space left on device"), std::string::npos) << r.err;
        const std::size_t last = r.err.rfind("\ntarkon: ");
        ASSERT_NE(last, std::string::npos) << r.err;
        const std::string line = "tarkon: " + failed + " cannot write \"" + c.file;
        EXPECT_EQ(r.err.compare(last + 1, line.size(), line), 0) << r.err;
    }
}

// A log file that cannot be written ends the run before its job, and the
// last line says so, not only what the code means.
TEST_F(RunEnding, ALogFileThatCannotBeWrittenIsNamedAsTheCause)
{
    const std::string file = Write("file.txt", "a file\n");
    const std::string why = "Cannot Write The Log file to the selected directory. Select another one.";
    for (const bool messages : {false, true}) {
        SCOPED_TRACE(messages ? "-o" : "without -o");
        std::vector<std::string> args = {"-infile", "examples/chain.xcf", "-oft", "-svf", "-of", m_folder.File("l.svf"),
                                         "-logfile", file + "/tarkon.log"};
        if (messages)
            args.push_back("-o");
        const programtest::Started s = programtest::StartTarkon(m_folder, args, "log", Env(), true);
        Ran r;
        r.code = programtest::Wait(s).code;
        r.out = shelltest::ReadText(s.outPath);
        r.err = shelltest::ReadText(s.errPath);
        if (messages) {
            EXPECT_EQ(r.code, -9);
            EXPECT_NE(r.out.find(why), std::string::npos) << r.out;
        } else {
            ExpectLastLine(r, why, -9);
        }
        EXPECT_FALSE(fs::exists(m_folder.File("l.svf")));
    }
}

} // namespace
