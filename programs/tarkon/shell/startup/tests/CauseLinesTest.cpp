// A failed tarkon run keeps the words its exit code has always had and says,
// on a line after them, what caused it: the device whose IDCODE differs, what
// the input file is, why the log file cannot be written, why the PELMOR
// cable's port is not there. Each case runs the program as a user does and
// reads its error stream.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "base/tests/Unprivileged.h"
#include "programs/tarkon/shell/startup/CommandLine.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;
using programtest::kSource;

struct Ran {
    int code = 1000;
    std::string out;
    std::string err;
};

class CauseLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_folder.File("run"));
        fs::permissions(m_folder.File("run"), fs::perms::owner_all);
    }

    Ran Run(const std::vector<std::string>& args, const std::string& tag, std::vector<std::string> env = {})
    {
        env.push_back("XDG_RUNTIME_DIR=" + m_folder.File("run"));
        env.push_back("XDG_STATE_HOME=" + m_folder.File("state"));
        const programtest::Started s = programtest::StartTarkon(m_folder, args, tag, env, true);
        Ran r;
        const programtest::Ended e = programtest::Wait(s);
        EXPECT_TRUE(e.ended) << tag << ": the run did not end";
        r.code = e.code;
        // Line ends as a reader sees them: the console's CR LF as LF.
        for (auto [text, path] : {std::pair{&r.out, s.outPath}, std::pair{&r.err, s.errPath}}) {
            *text = shelltest::ReadText(path);
            text->erase(std::remove(text->begin(), text->end(), '\r'), text->end());
        }
        return r;
    }

    // The error stream's lines from the closing "tarkon: " line on.
    static std::vector<std::string> Closing(const Ran& r)
    {
        std::size_t at = r.err.rfind("\ntarkon: ");
        if (at != std::string::npos)
            ++at;
        else if (r.err.rfind("tarkon: ", 0) == 0)
            at = 0;
        else
            return {};
        std::vector<std::string> lines;
        for (std::size_t from = at; from < r.err.size();) {
            const std::size_t end = std::min(r.err.find('\n', from), r.err.size());
            lines.push_back(r.err.substr(from, end - from));
            from = end + 1;
        }
        return lines;
    }

    shelltest::TempFolder m_folder{"causelines"};
};

// The default board with U1 answering another IDCODE than the chain holds:
// without message mode the closing line keeps "Chain and Configuration
// File Do Not Match." and the next one names the device and both IDCODEs.
TEST_F(CauseLines, AnIdcodeMismatchNamesTheDeviceAndBothIdcodes)
{
    nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(kSource + "/sim/boards/default.json"));
    board["faults"] = {{"wrongIdcode", {{"device", "U1"}, {"idcode", "0x1A5C1EFB"}}}};
    const std::string boardFile = m_folder.File("wrong_id.json");
    shelltest::WriteText(boardFile, board.dump());
    const Ran r = Run({"-infile", "examples/chain.xcf", "-cabletype", "SIM"}, "idcode",
                      {"TARKON_SIM_BOARD=" + boardFile});
    EXPECT_EQ(r.code, -2) << r.err;
    const std::vector<std::string> closing = Closing(r);
    ASSERT_EQ(closing.size(), 2u) << r.err;
    EXPECT_EQ(closing[0].rfind("tarkon: Chain and Configuration File Do Not Match. (exit code -2", 0), 0u) << r.err;
    EXPECT_EQ(closing[1], "Device#1 sb24: IDCODE expected 0x1A5C0EFB, read 0x1A5C1EFB.");

    // The board as the chain has it: no failure, nothing more said.
    const Ran good = Run({"-infile", "examples/chain.xcf", "-cabletype", "SIM"}, "good");
    EXPECT_EQ(good.code, 0) << good.err;
    EXPECT_EQ(good.err.find("IDCODE expected"), std::string::npos) << good.err;
}

// An input that is there but cannot be read is "Can't Find the File." as
// before, and the line after the refusal says what it is. A FIFO nobody
// writes is refused by its type, not waited on.
TEST_F(CauseLines, AnInputThatCannotBeReadSaysWhatItIs)
{
    fs::create_directories(m_folder.File("folder.xcf"));
    fs::create_directory_symlink(m_folder.File("folder.xcf"), m_folder.File("folderlink.xcf"));
    ASSERT_EQ(::mkfifo(m_folder.File("fifo.xcf").c_str(), 0644), 0);
    fs::create_symlink(m_folder.File("gone.xcf"), m_folder.File("dangling.xcf"));
    struct Case {
        std::string file;
        bool legacyForm; // the chain file as the first word, without -infile
        std::string what;
    };
    const Case cases[] = {
        {m_folder.File("folder.xcf"), false, "is a folder, not a file."},
        {m_folder.File("folderlink.xcf"), false, "is a folder, not a file."},
        {m_folder.File("fifo.xcf"), false, "is a FIFO (a named pipe), not a regular file."},
        {m_folder.File("fifo.xcf"), true, "is a FIFO (a named pipe), not a regular file."},
        {m_folder.File("dangling.xcf"), false, "is a link to a file that does not exist."},
        {m_folder.File("missing.xcf"), false, "does not exist."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + (c.legacyForm ? " (first word)" : ""));
        std::vector<std::string> args = {c.file};
        if (!c.legacyForm)
            args = {"-infile", c.file, "-cabletype", "SIM"};
        const Ran r = Run(args, "input" + std::to_string(++n));
        EXPECT_EQ(r.code, -8) << r.err;
        const std::string refusal = "Error:  failed to read the input data file " + c.file + "\n" + c.file + " " + c.what + "\n";
        EXPECT_NE(r.err.find(refusal), std::string::npos) << r.err;
        const std::vector<std::string> closing = Closing(r);
        ASSERT_FALSE(closing.empty()) << r.err;
        EXPECT_EQ(closing[0], "tarkon: Can't Find the File. (exit code -8)");
    }
}

// The capture example whose U1 names a BSDL file that cannot be read: the
// run fails before the capture and before any device runs, the closing
// line names the file and the next one the reader's reason. The file as
// shipped captures and runs.
TEST_F(CauseLines, ACaptureWhoseBsdlFileCannotBeReadGivesTheReadersReason)
{
    const std::string project = m_folder.File("capture");
    fs::create_directories(project);
    for (const char* file : {"capture.xcf", "u3.jed"})
        fs::copy_file(kSource + "/examples/" + file, project + "/" + file);
    const std::string bsdl = project + "/sb24.bsm";
    struct Case {
        const char* name;
        const char* text; // the BSDL file's; null: none there
        const char* why;  // the closing line's next; null: the run passes
    };
    const Case cases[] = {
        {"garbage", "garbage\n", "Line 1: the BSDL file does not begin with its entity"},
        {"missing", nullptr, "The file does not exist."},
        {"as shipped", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(bsdl);
        if (c.text && *c.text)
            shelltest::WriteText(bsdl, c.text);
        else if (c.text)
            fs::copy_file(kSource + "/examples/sb24.bsm", bsdl);
        const Ran r = Run({"-infile", project + "/capture.xcf", "-cabletype", "SIM"}, c.name);
        if (!c.why) {
            EXPECT_EQ(r.code, 0) << r.err;
            continue;
        }
        EXPECT_EQ(r.code, -11) << r.err;
        const std::vector<std::string> closing = Closing(r);
        ASSERT_EQ(closing.size(), 2u) << r.err;
        // Not found beside the chain file, the name stays as the chain gives it.
        const std::string named = c.text ? bsdl : "sb24.bsm";
        EXPECT_EQ(closing[0].rfind("tarkon: Failed to read BSDL file: " + named + " (exit code -11", 0), 0u)
            << r.err;
        EXPECT_EQ(closing[1].rfind(c.why, 0), 0u) << r.err;
        // The log the closing line names holds the reason and no device's run.
        const std::size_t details = closing[0].find("; details in ");
        ASSERT_NE(details, std::string::npos) << closing[0];
        const std::string logFile = closing[0].substr(details + 13, closing[0].size() - details - 14);
        const std::string log = shelltest::ReadText(logFile);
        fs::remove(logFile);
        EXPECT_NE(log.find("Failed to read BSDL file: " + named), std::string::npos) << log;
        EXPECT_EQ(log.find("Device3 sf256: Erase,Program,Verify"), std::string::npos) << log;
    }
}

// Permission bits do not stop root: a file this user may not read is
// checked as an ordinary user.
TEST_F(CauseLines, AnInputThisUserMayNotReadSaysWhy)
{
    const std::string file = m_folder.File("closed.xcf");
    shelltest::WriteText(file, shelltest::ReadText(kSource + "/examples/chain.xcf"));
    fs::permissions(m_folder.Path(), fs::perms::all);
    ASSERT_TRUE(testsupport::GiveToCheckUser(file));
    fs::permissions(file, fs::perms::none);
    const int result = testsupport::RunUnprivileged([&] {
        const std::string failure = tarkon::InputFileFailure(file);
        return failure == "Error:  failed to read the input data file " + file + "\n" + file +
                              " cannot be opened for reading: Permission denied.\n"
                   ? 0
                   : 1;
    });
    if (result == testsupport::kNotRun)
        GTEST_SKIP() << "no ordinary user to check as";
    EXPECT_EQ(result, 0);
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_EQ(tarkon::InputFileFailure(file), "");
}

// A -logfile under a regular file cannot be made, root or not: the Part's
// words, then the file and the system's reason, with and without message
// mode; the closing line keeps the words.
TEST_F(CauseLines, ALogFileThatCannotBeWrittenGivesItsReason)
{
    const std::string file = m_folder.File("file.txt");
    shelltest::WriteText(file, "a file\n");
    const std::string log = file + "/tarkon.log";
    const std::string words = "Cannot Write The Log file to the selected directory. Select another one.";
    for (const bool messages : {false, true}) {
        SCOPED_TRACE(messages ? "-o" : "without -o");
        std::vector<std::string> args = {"-infile", "examples/chain.xcf", "-cabletype", "SIM", "-logfile", log};
        if (messages)
            args.push_back("-o");
        const Ran r = Run(args, messages ? "log_o" : "log");
        EXPECT_EQ(r.code, -9) << r.out << r.err;
        const std::string shown = messages ? r.out : r.err;
        EXPECT_NE(shown.find(words + "\n" + log + ": Not a directory.\n"), std::string::npos) << shown;
        if (!messages) {
            const std::vector<std::string> closing = Closing(r);
            ASSERT_FALSE(closing.empty()) << r.err;
            EXPECT_EQ(closing[0], "tarkon: " + words + " (exit code -9)");
        }
    }
}

// The PELMOR cable on a computer without a parallel port: "Cable not
// detected." and, on the lines after it, why the system has no port there.
TEST_F(CauseLines, ThePelmorCableNotDetectedGivesTheSystemsCause)
{
    if (fs::exists("/dev/parport0") || fs::exists("/dev/parport1") || fs::exists("/dev/parport2"))
        GTEST_SKIP() << "this computer has a parallel port";
    for (const bool messages : {false, true}) {
        SCOPED_TRACE(messages ? "-o" : "without -o");
        std::vector<std::string> args = {"-infile", "examples/chain.xcf", "-cabletype", "pelmor"};
        if (messages)
            args.push_back("-o");
        const Ran r = Run(args, messages ? "pelmor_o" : "pelmor");
        EXPECT_EQ(r.code, -5) << r.out << r.err;
        const std::string shown = messages ? r.out : r.err;
        EXPECT_NE(shown.find("Cable not detected.\n\nThe parallel port /dev/parport0 does not exist: this computer "
                             "has no parallel port, or the kernel's ppdev driver is not loaded (sudo modprobe ppdev).\n"),
                  std::string::npos)
            << shown;
        if (!messages) {
            const std::vector<std::string> closing = Closing(r);
            ASSERT_FALSE(closing.empty()) << r.err;
            EXPECT_EQ(closing[0].rfind("tarkon: Cable not detected. (exit code -5", 0), 0u) << r.err;
        }
    }
}

// A register edit on the command line, where no editor opens: the closing
// line names the edit that was cancelled, not a verification, and the next
// one says why; the manufacturing register's says -mfg gives its value.
TEST_F(CauseLines, ARegisterEditOnTheCommandLineNamesTheCancelledEditAndWhy)
{
    struct Case {
        const char* operation;
        const char* ending;
        const char* cause;
    };
    const Case cases[] = {
        {"Program Manufacturing Register", "Program Manufacturing Register: Operation Cancelled.",
         "The command line shows no register editor; -mfg gives the manufacturing register's value."},
        {"Program Control Register0", "Program Control Register: Operation Cancelled.",
         "The command line shows no register editor."},
    };
    const std::string shipped = shelltest::ReadText(kSource + "/examples/chain.xcf");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        std::string chain = shipped;
        const std::string from = "<Operation>Erase,Program,Verify</Operation>";
        ASSERT_NE(chain.find(from), std::string::npos);
        chain.replace(chain.find(from), from.size(), std::string("<Operation>") + c.operation + "</Operation>");
        chain.replace(chain.find("<File>u3.jed</File>"), 19, "<File>" + kSource + "/examples/u3.jed</File>");
        const std::string path = m_folder.File("register" + std::to_string(++n) + ".xcf");
        shelltest::WriteText(path, chain);
        const Ran r = Run({"-infile", path, "-cabletype", "SIM"}, "register" + std::to_string(n));
        EXPECT_EQ(r.code, -11) << r.err;
        const std::vector<std::string> closing = Closing(r);
        ASSERT_EQ(closing.size(), 2u) << r.err;
        EXPECT_EQ(closing[0].rfind(std::string("tarkon: ") + c.ending + " (exit code -11", 0), 0u) << r.err;
        EXPECT_EQ(closing[1], c.cause) << r.err;
    }
}

} // namespace
