/*
 * Runs the command-line program inside the test process and checks its exit code, its console and
 * log text, and the files it leaves or must not leave. App gives a test its own working folder,
 * and its Run builds a fresh CTarkonApp over the same context, so profile values written by one
 * run are seen by the next. TkeApp builds on App with a full copy of the program folder, to which
 * a test adds shell scripts in place of the converters. The last test watches the simulated board
 * instead, to show that a file build leaves the cable port alone.
 */
#include <gtest/gtest.h>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cable/CableLink.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/startup/TarkonApp.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "sim/SimParallelPort.h"
#include "sim/SimSession.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = TARKON_BIN_DIR;
const std::string kExamples = std::string(TARKON_SOURCE_DIR) + "/examples";
const std::string kData = std::string(TARKON_SOURCE_DIR) + "/programs/tarkon/shell/startup/tests/data";

// The program started in-process from a program folder (the build's own
// by default), working in a folder of the test's own.
struct App : shelltest::TestShell {
    // Set before any Run, so that the log lands in the test's own folder, where the log test looks
    // for it.
    App() { tarkon::WriteProfileString(context, "Directory", "Working Directory", folder.Path()); }

    // A program folder of copies, without the named support file.
    void UseProgramFolderWithout(const std::string& missing)
    {
        // An empty name matches no entry, so everything is copied; TkeApp uses this to get a
        // complete folder. Call it once per App, since copy_file throws when the target already
        // exists.
        const std::string dir = folder.File("prog");
        fs::create_directories(dir);
        for (const char* f : {"QorXCF.dtd", "QorXDF.dtd", "SVF_Plus.dtd", "DIV_Avid_Iviz.dtd", "ErrorList.txt",
                              "PackagePinMap.dat"})
            if (missing != f)
                fs::copy_file(kBin + "/" + f, dir + "/" + f);
        // A folder, not a file, so it is copied apart from the loop and recursively.
        if (missing != "DataBase")
            fs::copy(kBin + "/DataBase", dir + "/DataBase", fs::copy_options::recursive);
        // Only names the folder in which support files are looked for: no executable is copied
        // there, as Run works in-process.
        program = dir + "/tarkon";
    }

    int Run(std::vector<std::string> args)
    {
        // The program's path goes in as argument zero, so tests list only what follows it. The
        // vector is a copy, and the caller's own stays unchanged.
        args.insert(args.begin(), program);
        tarkon::CTarkonApp app(context);
        app.SetProgramPath(program);
        const int rc = app.InitInstance(args);
        // Closed before returning, as tests read the log file right after Run.
        context.log.Close();
        return rc;
    }

    std::string program = kBin + "/tarkon";
};

TEST(TarkonApp, MissingSupportFilesEndTheRunWithTheirCodes)
{
    struct Case {
        const char* missing;
        int code;
        const char* shown;
    };
    // The missing folder shows up under the name of a file expected in it, Tarkon.xdf, not as
    // "DataBase".
    const Case cases[] = {
        {"QorXCF.dtd", -9, "File: QorXCF.dtd cannot be opened or cannot be found in the same directory as tarkon."},
        {"SVF_Plus.dtd", -8, "File: SVF_Plus.dtd cannot be opened"},
        {"PackagePinMap.dat", -8, "File: PackagePinMap.dat cannot be opened"},
        {"DataBase", -8, "File: Tarkon.xdf cannot be opened"},
    };
    for (const Case& c : cases) {
        // A new App for each case, so that exactly one support file is missing at a time.
        App app;
        app.UseProgramFolderWithout(c.missing);
        EXPECT_EQ(app.Run({"-if", kExamples + "/chain.xcf", "-oft", "-stp", "-of", app.folder.File("o.stp"), "-o"}),
                  c.code)
            << c.missing;
        EXPECT_NE(app.Console().find(c.shown), std::string::npos) << app.Console();
    }
}

// What this version does not build yet is refused with the code of its
// output and a message, and leaves no file behind.
TEST(TarkonApp, OutputsNotBuiltYetAreRefusedWithTheirCodes)
{
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* shown;
    };
    const std::string chain = kExamples + "/chain.xcf";
    // "$OUT" stands for a path in the test's folder, which is not known until the App exists; the
    // loop below fills it in.
    const Case cases[] = {
        {{"-if", chain, "-oft", "-cpu", "-of", "$OUT.cpu"}, -12, "does not support qelCONFIG embedded mode"},
        {{"-if", kData + "/legacy.dld", "-oft", "-stp", "-of", "$OUT.stp"}, -14, "from chain files (.xcf) only"},
        {{"-if", kData + "/boundary_only.xcf", "-oft", "-stp", "-of", "$OUT.stp"},
         -12,
         "the device does not support STAPL."},
        {{"-if", kData + "/zev.xcf", "-oft", "-svf", "-of", "$OUT.svf"}, -2, "This is a ZEV Chain. Cannot comtinue."},
        {{"-if", kData + "/broken.xcf", "-oft", "-svf", "-of", "$OUT.svf"}, -17, "/broken.xcf is invalid."},
    };
    for (const Case& c : cases) {
        App app;
        std::vector<std::string> args = c.args;
        // rfind with position 0 matches only at the start, and substr(4) keeps what follows the
        // mark: "$OUT.cpu" becomes "<folder>/out.cpu".
        for (std::string& a : args)
            if (a.rfind("$OUT", 0) == 0)
                a = app.folder.File("out") + a.substr(4);
        if (args[0][0] == '-')
            args.push_back("-o");
        else
            args.insert(args.begin(), "/o"); // the legacy output file must stay last
        EXPECT_EQ(app.Run(args), c.code) << c.shown;
        EXPECT_NE(app.Console().find(c.shown), std::string::npos) << app.Console();
        // Looks for any name beginning with "out", not just the one asked for, so a numbered or
        // differently ended output is caught too.
        for (const auto& entry : fs::directory_iterator(app.folder.Path()))
            EXPECT_EQ(entry.path().filename().string().rfind("out", 0), std::string::npos) << entry.path();
    }
}

TEST(TarkonApp, WithoutAChainFileItSaysThereAreNoWindows)
{
    App app;
    EXPECT_EQ(app.Run({}), -19);
    // With -w the answer is the same -19, even though a chain file is named.
    EXPECT_EQ(app.Run({"-w", "-if", kExamples + "/chain.xcf"}), -19);
}

TEST(TarkonApp, TheRunLogsWithTheCommandLineHeaderInTheWorkingFolder)
{
    App app;
    ASSERT_EQ(app.Run({"-if", kData + "/stapl_boundary.xcf", "-oft", "-stp", "-of", app.folder.File("o.stp")}), -21);
    const std::string log = shelltest::ReadText(app.folder.File("Tarkon.log"));
    EXPECT_NE(log.find("18.0.2 - Command Line"), std::string::npos) << log;
    EXPECT_NE(log.find("sb24 is not supported in this version."), std::string::npos) << log;
    EXPECT_EQ(app.Console(), ""); // no message mode
}

// The limit itself is still reached: 9999 becomes 10000, and only the run after that goes back to
// 1 and counts one reset. Both runs share one App because the counter lives in its profile.
TEST(TarkonApp, TheLaunchCounterRestartsAfterTenThousand)
{
    App app;
    tarkon::WriteProfileString(app.context, "History", "Launch Counter", "9999");
    app.Run({"-help"});
    EXPECT_EQ(tarkon::ReadProfileString(app.context, "History", "Launch Counter"), "10000");
    app.Run({"-help"});
    EXPECT_EQ(tarkon::ReadProfileString(app.context, "History", "Launch Counter"), "1");
    EXPECT_EQ(tarkon::ReadProfileString(app.context, "History", "Reset Launch Counter"), "1");
    EXPECT_NE(tarkon::ReadProfileString(app.context, "History", "First Time Launch").find(" Version:   18.0.2"),
              std::string::npos);
}

// The overwrite question of message mode: "n" typed on the terminal, or no
// terminal to answer, keeps the old file.
TEST(TarkonApp, AnOverwriteAnsweredNoKeepsTheOldFile)
{
    // A pseudo-terminal: the program reads its keys from the slave end, and what the test writes
    // to the master end arrives there as typing.
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    // Types a key once the program waits for one with its echo off.
    auto typeWhenAsked = [&](const char* key) {
        // Gives up after 5000 rounds, about five seconds, and types anyway, so a run that never
        // asks cannot hold the helper thread forever.
        for (int i = 0; i < 5000; ++i) {
            termios mode{};
            if (tcgetattr(slave, &mode) == 0 && !(mode.c_lflag & ECHO))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The wait after this keeps the next call from taking the echo still off for this question
        // as the sign of the following one, and typing too early. It is capped at 200 rounds in
        // case the echo came back for less than one poll.
        ASSERT_EQ(write(master, key, 1), 1);
        // Until the key was taken (the echo comes back, perhaps too briefly to see).
        for (int i = 0; i < 200; ++i) {
            termios mode{};
            if (tcgetattr(slave, &mode) == 0 && (mode.c_lflag & ECHO))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    for (bool terminal : {true, false}) {
        App app;
        const std::string out = app.folder.File("chain.svf");
        shelltest::WriteText(out, "old\n");
        app.context.consoleIn = terminal ? slave : -1;
        // Run blocks on this thread while it waits for a key, so the typing needs a thread of its
        // own.
        std::thread user([&] {
            if (!terminal)
                return;
            typeWhenAsked("n"); // the overwrite question
            typeWhenAsked(" "); // "Press any key to continue"
        });
        // EXPECT rather than ASSERT: an early return here would destroy a thread not yet joined,
        // which ends the whole process.
        EXPECT_EQ(app.Run({"-if", kExamples + "/chain.xcf", "-oft", "-svf", "-of", out, "-o"}), -17);
        user.join();
        EXPECT_EQ(shelltest::ReadText(out), "old\n");
        const std::string console = app.Console();
        EXPECT_NE(console.find(out + ": This file already exists\nOverwrite existing file(y/n)?"), std::string::npos)
            << console;
        EXPECT_NE(console.find("Process Error.Cannot continue."), std::string::npos) << console;
    }
    close(master);
    close(slave);
}

// The TKE outputs through an intermediate SVF file and a converter: a
// stand-in converter writes its arguments into the output file and ends with
// the code kept beside it.
struct TkeApp : App {
    TkeApp()
    {
        // A full copy, so that converters can be added without touching the build's own folder.
        UseProgramFolderWithout("");
        previous = fs::current_path();
        fs::current_path(TARKON_SOURCE_DIR); // the examples name their files from there
    }
    // The current folder belongs to the whole process, so it is put back for later tests, also
    // when an ASSERT leaves the test early.
    ~TkeApp() { fs::current_path(previous); }
    // For version 10 the script is prog/TarkonEmbedded/Version10/svf2tke10. The exit code is
    // written into the script's text.
    void AddConverter(int version, int exitCode)
    {
        const std::string dir = folder.File("prog/TarkonEmbedded/Version" + std::to_string(version));
        fs::create_directories(dir);
        const std::string path = dir + "/svf2tke" + std::to_string(version);
        // The loop leaves the last argument in "last", which must be the output file; printf then
        // puts one argument on each line of it. The file is written before the exit, so a failing
        // converter leaves one behind too.
        shelltest::WriteText(path, "#!/bin/sh\nfor a in \"$@\"; do last=$a; done\nprintf '%s\\n' \"$@\" > \"$last\"\n"
                                   "exit " + std::to_string(exitCode) + "\n");
        fs::permissions(path, fs::perms::owner_all);
    }
    fs::path previous;
};

TEST(TarkonApp, APassThroughChainGivesTwoTkeFilesFromTwoConverterRuns)
{
    TkeApp app;
    app.AddConverter(10, 0);
    const std::string out = app.folder.File("board.tke");
    // The output name is split by number: board.tke gives board1.tke and board2.tke, and no
    // board.tke itself.
    ASSERT_EQ(app.Run({"-if", "examples/jtag_svf.xcf", "-oft", "-tke10", "-of", out, "-o"}), 0) << app.Console();
    EXPECT_NE(app.Console().find("Build Chain TKE File: Successful.\r\n2 file(s) created.\r\n" +
                                 app.folder.File("board1.tke") + "\r\n" + app.folder.File("board2.tke")),
              std::string::npos)
        << app.Console();
    const std::string first = shelltest::ReadText(app.folder.File("board1.tke"));
    // The script's output is its argument list, so reading a TKE file here shows how the converter
    // was called. The first call starts directly with its input file, with no bypass ahead of it.
    EXPECT_EQ(first.rfind("-infile\n", 0), 0u) << first;
    EXPECT_NE(first.find(".svf\n-outfile\n"), std::string::npos) << first;
    const std::string second = shelltest::ReadText(app.folder.File("board2.tke"));
    // The second call gets the SVF device's own file where it lies, with a bypass of 6 before it
    // and 8 after. The output path is left out of the comparison.
    EXPECT_EQ(second.substr(0, second.find("-outfile")),
              "-bypass\n6\n-infile\n" + kExamples + "/u2_usercode.svf\n-c\n1M\n-bypass\n8\n");
    EXPECT_FALSE(fs::exists(out));
}

TEST(TarkonApp, TkeFailuresEndWithMinus18AndLeaveNoOutput)
{
    struct Case {
        const char* option;
        int version;
        int converterExit; // -1: no converter
        const char* shown;
    };
    // In turn: a converter that writes its file and then fails with 3, none at all, and a working
    // one that does not help because the chain is refused for its mode.
    const Case cases[] = {
        {"-tke10", 10, 3, "Build Chain TKE File: Unsuccessful."},
        {"-tke11", 11, -1, "Error running \r\n"},
        {"-tke8", 8, 0, "TKE8 must be generated in turbo mode.\nPlease update the input file to turbo mode.\n"},
    };
    for (const Case& c : cases) {
        TkeApp app;
        if (c.converterExit >= 0)
            app.AddConverter(c.version, c.converterExit);
        // Without message mode the old file is not asked about; it stays.
        const std::string out = app.folder.File("board.tke");
        shelltest::WriteText(out, "the old file");
        EXPECT_EQ(app.Run({"-if", "examples/chain.xcf", "-oft", c.option, "-of", out}), -18) << c.option;
        // Without -o the messages are looked for in the log, not on the console.
        EXPECT_NE(app.Log().find(c.shown), std::string::npos) << app.Log();
        EXPECT_EQ(shelltest::ReadText(out), "the old file");
        // Any name containing "board" other than the old file itself counts as a leftover, such as
        // a board1.tke.
        for (const auto& entry : fs::directory_iterator(app.folder.Path()))
            EXPECT_TRUE(entry.path().filename() == "board.tke" ||
                        entry.path().filename().string().find("board") == std::string::npos)
                << entry.path();
    }
}

TEST(TarkonApp, Tke12HandsTheHeaderToItsConverter)
{
    TkeApp app;
    app.AddConverter(12, 0);
    const std::string out = app.folder.File("board.tke");
    ASSERT_EQ(app.Run({"-if", "examples/chain.xcf", "-oft", "-tke12", "-of", out}), 0) << app.Log();
    // One output keeps the name asked for, and holds the converter's arguments. The comparison
    // stops before the date, which changes from run to run.
    const std::string args = shelltest::ReadText(out);
    EXPECT_NE(args.find("-header\nCREATED BY: Tarkon(R) System Version 18.0.2\nCREATION DATE: "), std::string::npos)
        << args;
}

} // namespace

TEST(TarkonApp, AnSvfBuildDrivesNoCablePins)
{
    // The simulated board sits where a real parallel port would be; the
    // build must neither choose a cable nor touch the port, also when a
    // cable was chosen before.
    for (const char* chosen : {"", "BRENVOK"}) {
        SCOPED_TRACE(chosen);
        TkeApp app;
        auto board = sim::CurrentBoard();
        ASSERT_NE(board, nullptr);
        sim::AttachToLptGate(board, 0);
        fnSetCable(chosen);
        // Taken before the run and compared after it, so edges the board has already seen do not
        // matter.
        const std::uint64_t edges = board->Chain().RisingEdges();
        const std::string out = app.folder.File("chain.svf");
        EXPECT_EQ(app.Run({"-if", "examples/chain.xcf", "-oft", "-svf", "-of", out, "-o"}), 0) << app.Console();
        EXPECT_TRUE(fs::exists(out));
        EXPECT_STREQ(fnGetCable(), chosen);
        EXPECT_EQ(sim::AttachedPort()->Writes(), 0u);
        EXPECT_EQ(board->Chain().RisingEdges(), edges);
        // The cable choice and the attached port outlive the App, so both are undone before the
        // next round. The checks above are EXPECTs, so a failed one still gets here.
        fnSetCable("");
        sim::DetachFromLptGate();
    }
}
