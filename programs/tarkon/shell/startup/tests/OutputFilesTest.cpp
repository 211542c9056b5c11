// The outputs a tarkon run replaces, as a user meets them: the overwrite
// question answered through a pipe, an output that is a link, a FIFO that
// no program reads, Ctrl-C in the middle of a build, and the bytes of the
// example's build and of a long chain's.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "programs/tarkon/shell/startup/tests/LongChain.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;
using programtest::kSource;

// The read end of a pipe that holds the text and then ends, as `echo y |`.
int PipeOf(const std::string& text)
{
    int ends[2] = {-1, -1};
    if (::pipe(ends) != 0)
        return -1;
    if (!text.empty() && ::write(ends[1], text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        ADD_FAILURE() << "the pipe took less than the answer";
    ::close(ends[1]);
    return ends[0];
}

TEST(OutputFiles, TheOverwriteAnswerIsReadFromAPipeAndItsEndIsNo)
{
    struct Case {
        const char* name;
        const char* typed;
        bool replaced;
    };
    const Case cases[] = {
        {"y", "y\n", true},
        {"Y after line ends", "\n\r\nY", true},
        {"n", "n\n", false},
        {"nothing", "", false},
        {"only line ends", "\n\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shelltest::TempFolder folder("overwrite");
        const std::string old = folder.File("old.svf");
        shelltest::WriteText(old, "old\n");
        const int input = PipeOf(c.typed);
        const programtest::Started s = programtest::StartTarkon(
            folder, {"-infile", "examples/chain.xcf", "-oft", "-svf", "-of", old, "-o"}, "run", {}, false, input);
        ::close(input);
        const programtest::Ended e = programtest::Wait(s);
        const std::string out = shelltest::ReadText(s.outPath);
        ASSERT_TRUE(e.ended) << out;
        EXPECT_NE(out.find(old + ": This file already exists\nOverwrite existing file(y/n)?"), std::string::npos) << out;
        if (c.replaced) {
            EXPECT_EQ(e.code, 0) << out;
            EXPECT_NE(shelltest::ReadText(old).find("SDR"), std::string::npos) << "the new SVF";
        } else {
            EXPECT_EQ(e.code, -17) << out;
            EXPECT_NE(out.find("Process Error.Cannot continue."), std::string::npos) << out;
            EXPECT_EQ(shelltest::ReadText(old), "old\n");
        }
        EXPECT_EQ(programtest::Leftovers(folder.Path()), "");
    }
}

// A chain with a pass-through SVF device writes a pair: each file of it that
// exists is asked for before anything is built, the second as the first.
TEST(OutputFiles, ThePairAsksBeforeReplacingEitherFile)
{
    struct Case {
        const char* name;
        std::string existing; // of the files 1 and 2, each one asked for
        const char* typed;
        bool built;
    };
    const Case cases[] = {
        {"only the second, n", "2", "n\n", false},
        {"only the second, y", "2", "y\n", true},
        {"both, y then n", "12", "y\nn\n", false},
        {"both, y and y", "12", "y\ny\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shelltest::TempFolder folder("pair");
        fs::copy(kSource + "/examples", folder.Path());
        const auto file = [&](char n) { return folder.File(std::string("e") + n + ".tke"); };
        for (char n : c.existing)
            shelltest::WriteText(file(n), "old\n");
        const int input = PipeOf(c.typed);
        const programtest::Started s = programtest::StartTarkon(
            folder, {"-infile", folder.File("jtag_svf.xcf"), "-oft", "-tke10", "-of", folder.File("e.tke"), "-o"},
            "run", {}, false, input);
        ::close(input);
        const programtest::Ended e = programtest::Wait(s);
        const std::string out = shelltest::ReadText(s.outPath);
        ASSERT_TRUE(e.ended) << out;
        EXPECT_EQ(e.code, c.built ? 0 : -18) << out;
        for (char n : {'1', '2'}) {
            SCOPED_TRACE(file(n));
            const bool existed = c.existing.find(n) != std::string::npos;
            EXPECT_EQ(out.find(file(n) + ": This file already exists") != std::string::npos, existed) << out;
            const std::string now = fs::exists(file(n)) ? shelltest::ReadText(file(n)) : "absent";
            if (c.built) {
                EXPECT_EQ(now.rfind("__TKE", 0), 0u) << "a TKE file";
            } else {
                EXPECT_EQ(now, existed ? "old\n" : "absent");
            }
        }
        if (!c.built) {
            EXPECT_NE(out.find("Process Error.Cannot continue."), std::string::npos) << out;
            EXPECT_EQ(out.find("Build Chain TKE File"), std::string::npos) << "refused before the build\n" << out;
        }
        EXPECT_EQ(programtest::Leftovers(folder.Path()), "");
    }
}

TEST(OutputFiles, ALinkedOutputStaysALinkAndTheFileItNamesKeepsItsMode)
{
    shelltest::TempFolder folder("linked");
    fs::create_directories(folder.File("keep"));
    const std::string real = folder.File("keep/board.svf");
    shelltest::WriteText(real, "old\n");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    const std::string link = folder.File("board.svf");
    fs::create_symlink(real, link);
    const programtest::Started s =
        programtest::StartTarkon(folder, {"-infile", "examples/chain.xcf", "-oft", "-svf", "-of", link}, "run");
    const programtest::Ended e = programtest::Wait(s);
    EXPECT_EQ(e.code, 0) << shelltest::ReadText(s.outPath);
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), real);
    EXPECT_NE(shelltest::ReadText(real).find("SDR"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(programtest::Leftovers(folder.Path()) + programtest::Leftovers(folder.File("keep")), "");
}

// A run never waits for a reader that may never come: the simulated
// board's state dump named by TARKON_SIM_DUMP is a FIFO that nothing reads.
TEST(OutputFiles, AFifoThatNoProgramReadsIsRefusedWithItsCause)
{
    shelltest::TempFolder folder("fifo");
    const std::string dump = folder.File("state.json");
    ASSERT_EQ(::mkfifo(dump.c_str(), 0600), 0);
    const programtest::Started run = programtest::StartTarkon(
        folder, {"-infile", "examples/chain.xcf", "-cabletype", "SIM"}, "dump", {"TARKON_SIM_DUMP=" + dump}, true);
    const programtest::Ended end = programtest::Wait(run);
    const std::string err = shelltest::ReadText(run.errPath);
    ASSERT_TRUE(end.ended) << "the run waited for a reader";
    EXPECT_EQ(end.code, 0) << err;
    EXPECT_NE(err.find("state cannot be written to " + dump + ": \"" + dump + "\" is a FIFO that no program reads"),
              std::string::npos)
        << err;
}

// An output the run may not write is refused before anything is built, with
// the refusal's line and then the system's reason. As root only faults that
// root meets too can show it: a folder that is a file, one that is missing.
TEST(OutputFiles, AnOutputThatCannotBeWrittenSaysWhy)
{
    shelltest::TempFolder folder("unwritable");
    shelltest::WriteText(folder.File("file.txt"), "a file\n");
    fs::copy_file(kSource + "/examples/chain.xcf", folder.File("chain.xcf"));
    fs::create_directories(folder.File("chain.svf"));
    struct Case {
        const char* name;
        std::vector<std::string> output; // the -of option, or none: the default name
        std::string refusal;
        const char* reason;
    };
    const Case cases[] = {
        {"under a file", {"-of", folder.File("file.txt/o.svf")},
         "Error:  cannot write to output file " + folder.File("file.txt/o.svf"), "Not a directory"},
        {"in a missing folder", {"-of", folder.File("none/o.svf")},
         "Error:  cannot write to output file " + folder.File("none/o.svf"), "No such file or directory"},
        {"the default name is a folder", {},
         "Error:  cannot write to default svf output file " + folder.File("chain.svf"), "is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"-infile", folder.File("chain.xcf"), "-oft", "-svf"};
        args.insert(args.end(), c.output.begin(), c.output.end());
        const programtest::Started s = programtest::StartTarkon(folder, args, "run", {}, true);
        const programtest::Ended e = programtest::Wait(s);
        const std::string err = shelltest::ReadText(s.errPath);
        EXPECT_EQ(e.code, -10) << err;
        const std::size_t line = err.find(c.refusal + "\n");
        ASSERT_NE(line, std::string::npos) << err;
        const std::size_t next = line + c.refusal.size() + 1;
        const std::string reason = err.substr(next, err.find('\n', next) - next);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << err;
    }
}

// As a user without rights: a read-only file or folder, refused with the
// system's reason on the line after the refusal. When the tests run as
// root, tarkon runs as another user for it.
TEST(OutputFiles, AReadOnlyOutputSaysWhyToAUserWithoutRights)
{
    if (::geteuid() == 0 && !programtest::CheckUserReadsTheBuild())
        GTEST_SKIP() << "the build tree or the sources cannot be read by another user here";
    shelltest::TempFolder folder("readonly");
    const std::string home = folder.File("home");
    fs::create_directories(home + "/config/tarkon");
    fs::create_directories(home + "/work");
    shelltest::WriteText(home + "/config/tarkon/Tarkon.ini", "[Directory]\r\nWorking Directory=" + home + "/work\r\n");
    const std::string readOnly = home + "/ro.svf";
    shelltest::WriteText(readOnly, "old\n");
    const std::string readOnlyFolder = home + "/ro";
    fs::create_directories(readOnlyFolder);
    for (const auto& e : fs::recursive_directory_iterator(home))
        ASSERT_TRUE(testsupport::GiveToCheckUser(e.path().string()));
    ASSERT_TRUE(testsupport::GiveToCheckUser(home));
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(readOnlyFolder.c_str(), 0555), 0);
    struct Case {
        const char* name;
        std::string output;
        std::string reason;
    };
    const Case cases[] = {
        {"a read-only file", readOnly, "\"" + readOnly + "\" cannot be written: Permission denied"},
        {"a read-only folder", readOnlyFolder + "/o.svf",
         "cannot create a file in the directory of \"" + readOnlyFolder + "/o.svf\": Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv = {programtest::kTarkon};
        if (::geteuid() == 0)
            argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        argv.insert(argv.end(), {"-infile", "examples/chain.xcf", "-oft", "-svf", "-of", c.output});
        const programtest::Started s = programtest::Start(
            folder, argv, "run", {"XDG_CONFIG_HOME=" + home + "/config", "HOME=" + home, "XDG_STATE_HOME=" + home},
            true);
        const programtest::Ended e = programtest::Wait(s);
        const std::string err = shelltest::ReadText(s.errPath);
        if (err.rfind("setpriv:", 0) == 0)
            GTEST_SKIP() << "setpriv could not run tarkon here: " << err;
        EXPECT_EQ(e.code, -10) << err;
        EXPECT_NE(err.find("Error:  cannot write to output file " + c.output + "\n" + c.reason + "\n"), std::string::npos)
            << err;
    }
    EXPECT_EQ(shelltest::ReadText(readOnly), "old\n");
}

// A FIFO as the output, as `mkfifo f.svf; cat f.svf &` gives it: its reader
// gets the whole SVF once it is built, and the FIFO stays a FIFO. Without
// a reader the run is refused after a moment, with the cause.
TEST(OutputFiles, AFifoOutputIsWrittenOnceBuiltAndWithoutAReaderRefusedWithItsCause)
{
    shelltest::TempFolder folder("fifoout");
    const std::string fifo = folder.File("f.svf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    std::thread reader([&] {
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        char buffer[4096];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            got.append(buffer, static_cast<std::size_t>(n));
        if (fd >= 0)
            ::close(fd);
    });
    const programtest::Started s =
        programtest::StartTarkon(folder, {"-infile", "examples/chain.xcf", "-oft", "-svf", "-of", fifo}, "run", {}, true);
    const programtest::Ended e = programtest::Wait(s);
    reader.join();
    EXPECT_EQ(e.code, 0) << shelltest::ReadText(s.errPath);
    EXPECT_NE(got.find("SDR"), std::string::npos) << got;
    EXPECT_EQ(got.substr(got.size() - std::min<std::size_t>(got.size(), 2)), "\r\n") << "the whole file";
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(programtest::Leftovers(folder.Path()), "");

    const programtest::Started alone =
        programtest::StartTarkon(folder, {"-infile", "examples/chain.xcf", "-oft", "-svf", "-of", fifo}, "alone", {}, true);
    const programtest::Ended refused = programtest::Wait(alone);
    const std::string err = shelltest::ReadText(alone.errPath);
    ASSERT_TRUE(refused.ended) << "the run waited for a reader";
    EXPECT_EQ(refused.code, -17) << err;
    EXPECT_NE(err.find("tarkon: File " + fifo + ": Cannot Open the file to write. \"" + fifo +
                       "\" is a FIFO that no program reads (exit code -17"),
              std::string::npos)
        << err;
    EXPECT_EQ(programtest::Leftovers(folder.Path()), "");
}

// "Successful." comes only once the output is in place: an output that is
// a link to /dev/full, or a FIFO that no program reads, fails at the end of
// the build, and the run then says only that and why, in message mode or
// not. A TKE file's intermediate SVF file is no output of the user's: its
// lines are not shown.
TEST(OutputFiles, AWriteThatFailsAtTheEndShowsOnlyTheFailureNeverSuccessful)
{
    shelltest::TempFolder folder("fullout");
    struct Case {
        const char* kind;
        const char* extension;
        int code;
    };
    const Case kinds[] = {{"-svf", ".svf", -17}, {"-stp", ".stp", -21}, {"-tke12", ".tke", -18}};
    for (const Case& k : kinds) {
        const std::string full = folder.File(std::string("full") + k.extension);
        const std::string fifo = folder.File(std::string("fifo") + k.extension);
        ASSERT_EQ(::symlink("/dev/full", full.c_str()), 0);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        for (const std::string& output : {full, fifo}) {
            for (const bool messages : {false, true}) {
                SCOPED_TRACE(output + (messages ? " -o" : ""));
                std::vector<std::string> args = {"-infile", "examples/chain.xcf", "-oft", k.kind, "-of", output};
                if (messages)
                    args.push_back("-o");
                const programtest::Started s = programtest::StartTarkon(folder, args, "run", {}, true);
                const programtest::Ended e = programtest::Wait(s);
                const std::string said = shelltest::ReadText(s.outPath) + shelltest::ReadText(s.errPath);
                ASSERT_TRUE(e.ended) << "the run waited for a reader";
                EXPECT_EQ(e.code, k.code) << said;
                EXPECT_NE(said.find("File " + output + ": Cannot Open the file to write."), std::string::npos) << said;
                const std::string cause = output == full ? "No space left on device" : "is a FIFO that no program reads";
                EXPECT_NE(said.find(cause), std::string::npos) << said;
                EXPECT_EQ(said.find("Successful"), std::string::npos) << said;
                EXPECT_EQ(said.find(".svf built"), std::string::npos) << said;
            }
        }
    }
    EXPECT_EQ(programtest::Leftovers(folder.Path()), "");
}

// Whether the output of a build is being made beside its place.
bool BeingMade(const std::string& dir, const std::string& name)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().filename().string().rfind("." + name + ".", 0) == 0)
            return true;
    return false;
}

// Ctrl-C while a build reads the chain's data file: the run stops, the file
// of the earlier run stays as it was, and nothing of the stopped build is
// left beside it or in the temporary folder.
TEST(OutputFiles, CtrlCInTheMiddleOfABuildKeepsTheOlderFileAndLeavesNothing)
{
    for (const char* kind : {"svf", "stp"}) {
        SCOPED_TRACE(kind);
        shelltest::TempFolder folder("stopped");
        fs::copy_file(kSource + "/examples/chain.xcf", folder.File("chain.xcf"));
        fs::copy_file(kSource + "/examples/u3.jed", folder.File("u3.jed"));
        const std::string name = std::string("board.") + kind;
        const std::string old = folder.File(name);
        shelltest::WriteText(old, "the earlier run's\n");
        std::atomic<pid_t> pid{-1};
        std::atomic<bool> stopped{false};
        programtest::OpenHold hold(folder.File("u3.jed"), [&](int) {
            if (!stopped && BeingMade(folder.Path(), name)) {
                stopped = true;
                programtest::SignalWhenStarted(pid, SIGINT);
            }
        });
        if (!hold.Available())
            GTEST_SKIP() << "file opens cannot be watched here (CAP_SYS_ADMIN)";
        const int yes = PipeOf("y\n");
        const programtest::Started s = programtest::StartTarkon(
            folder, {"-infile", folder.File("chain.xcf"), "-oft", std::string("-") + kind, "-of", old, "-o"}, "run",
            {}, false, yes);
        pid = s.pid;
        ::close(yes);
        const programtest::Ended e = programtest::Wait(s);
        const std::string out = shelltest::ReadText(s.outPath);
        ASSERT_TRUE(e.ended) << out;
        ASSERT_TRUE(stopped) << "the build read its data file while its output was being made\n" << out;
        EXPECT_EQ(e.code, -11) << out;
        EXPECT_NE(out.find("Process aborted by user."), std::string::npos) << out;
        EXPECT_EQ(out.find("File: " + old + " built"), std::string::npos) << out;
        EXPECT_EQ(shelltest::ReadText(old), "the earlier run's\n");
        EXPECT_EQ(programtest::Leftovers(folder.Path()), "");
    }
}

// The output without its creation date and the run's folder, what differs
// by run.
std::string WithoutDateAndFolder(std::string svf, const std::string& folder)
{
    const std::string key = "! CREATION DATE:";
    const std::size_t at = svf.find(key);
    if (at != std::string::npos)
        svf.erase(at + key.size(), svf.find('\r', at) - at - key.size());
    for (std::size_t p = 0; (p = svf.find(folder + "/", p)) != std::string::npos;)
        svf.erase(p, folder.size() + 1);
    return svf;
}

std::uint64_t Digest(const std::string& bytes)
{
    std::uint64_t h = 0xcbf29ce484222325ull; // FNV-1a
    for (unsigned char c : bytes)
        h = (h ^ c) * 0x100000001b3ull;
    return h;
}

// The builds keep their bytes: the example's chain as the file beside this
// test holds it, with its data file just written (read again by each step),
// and 1,000 copies of U3 with an older data file (read once for all).
TEST(OutputFiles, TheExampleAndALongChainBuildTheSameBytesAsBefore)
{
    struct Case {
        const char* name;
        int copies;       // 0: the example itself
        bool olderData;
        std::size_t size; // of the output without its date
        std::uint64_t digest;
    };
    const std::string golden = shelltest::ReadText(kSource + "/programs/tarkon/shell/startup/tests/data/chain.svf");
    ASSERT_FALSE(golden.empty());
    const Case cases[] = {
        {"example", 0, false, golden.size(), Digest(golden)},
        {"1,000 devices", 1000, true, 4491349, 0x6519ba1fd4549672ull},
    };
    const std::string example = shelltest::ReadText(kSource + "/examples/chain.xcf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shelltest::TempFolder folder("golden");
        shelltest::WriteText(folder.File("chain.xcf"), c.copies == 0 ? example : longchain::CopiesOfU3(example, c.copies));
        fs::copy_file(kSource + "/examples/u3.jed", folder.File("u3.jed"));
        if (c.olderData)
            fs::last_write_time(folder.File("u3.jed"), fs::file_time_type::clock::now() - std::chrono::hours(1));
        const programtest::Started s =
            programtest::StartTarkon(folder, {"-infile", folder.File("chain.xcf"), "-oft", "-svf"}, "run");
        const programtest::Ended e = programtest::Wait(s);
        const std::string out = shelltest::ReadText(s.outPath);
        ASSERT_TRUE(e.ended) << out;
        ASSERT_EQ(e.code, 0) << out;
        const std::string svf = WithoutDateAndFolder(shelltest::ReadText(folder.File("chain.svf")), folder.Path());
        EXPECT_EQ(svf.size(), c.size);
        EXPECT_EQ(Digest(svf), c.digest);
        if (c.copies == 0) {
            EXPECT_EQ(svf, golden);
        }
        EXPECT_EQ(programtest::Leftovers(folder.Path()), "");
    }
}

} // namespace
