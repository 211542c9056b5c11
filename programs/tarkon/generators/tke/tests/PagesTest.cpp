// The TKE pages without their windows: the words each page hands its
// converter (seen through stand-in converters that record them), the
// overwrite question that deletes nothing, failures that keep the old file,
// the chain check of each version, the names and the Run button rule.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "platform/system/StopSignals.h"
#include "programs/tarkon/generators/tke/GenerateTKE12Page.h"
#include "programs/tarkon/generators/tke/GenerateTKEPages.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;
// The tests read example chains from the source folder and take the run-time files and the device
// database from the binary folder. What they write goes into the shell's own folder, so neither
// tree is changed.
const std::string kSource = TARKON_SOURCE_DIR;
const std::string kBin = TARKON_BIN_DIR;

// Splits on newlines with getline, so text ending in a newline gives no extra empty entry:
// "a\nb\n" gives two lines. A word that holds line breaks itself comes back as several entries,
// which is why most tests leave the TKE 12 header off.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A shell whose program folder holds the run-time files and stand-in
// converters; the suite's database; temporaries in a folder of the test's.
class Pages : public ::testing::Test {
protected:
    Pages()
    {
        // copy_file throws when a source is missing or the target exists, so a test cannot go on
        // with half of its run-time files.
        for (const char* f : {"QorXDF.dtd", "QorXCF.dtd", "SVF_Plus.dtd", "DIV_Avid_Iviz.dtd", "ErrorList.txt"})
            fs::copy_file(kBin + "/" + f, shell.folder.File(f));
        shell.context.g_strDatabaseDir = kBin + "/DataBase";
        // A negative result is a failed load. EXPECT is used since the ASSERT macros return from
        // the function, which a constructor does not allow; a failure is recorded and the test
        // body still runs.
        EXPECT_GE(tarkon::LoadStartupDeviceDatabase(shell.context), 0);
        fs::create_directories(temp);
        // The value is copied before setenv, as that call may invalidate the pointer getenv
        // returned. An unset TMPDIR and an empty one are both stored as an empty string, and the
        // destructor unsets the variable for either.
        previousTemp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        ::setenv("TMPDIR", temp.c_str(), 1);
    }
    // TMPDIR belongs to the whole process, so it has to be put back for the tests that follow.
    // This body runs before the members are destroyed, so the variable stops naming the shell's
    // folder while the shell still exists.
    ~Pages() override
    {
        if (previousTemp.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", previousTemp.c_str(), 1);
    }

    // The converter writes its words, one a line, into its output file and
    // ends with the given code.
    void AddConverter(int version, int exitCode)
    {
        // The pages look for a converter by this path under the program folder, for example
        // TarkonEmbedded/Version10/svf2tke10. The folder and the file name both carry the version,
        // so converters of several versions can stand side by side.
        const std::string dir = shell.folder.File("TarkonEmbedded/Version" + std::to_string(version));
        fs::create_directories(dir);
        const std::string path = dir + "/svf2tke" + std::to_string(version);
        // The loop leaves the last argument in "last", which is the output path the page gave, and
        // printf repeats its format once for each argument. The file is written before the exit
        // code is returned, so a failing converter still leaves output behind, which the page must
        // not put in place of an older file.
        shelltest::WriteText(path, "#!/bin/sh\nfor a in \"$@\"; do last=$a; done\nprintf '%s\\n' \"$@\" > \"$last\"\n"
                                   "exit " +
                                       std::to_string(exitCode) + "\n");
        // The page starts the script as a program, so it needs the execute bit, which a plain text
        // file does not get when it is written.
        fs::permissions(path, fs::perms::owner_all);
    }

    // The words recorded in a converter's file, without the scratch output.
    static std::vector<std::string> Words(const std::string& file)
    {
        // The script also records its own output path, as the last word. It is a scratch path that
        // a test cannot know beforehand, so it is dropped and a TKE 10 list ends with "-outfile".
        std::vector<std::string> words = Lines(shelltest::ReadText(file));
        // An empty file gives no words, and pop_back on an empty vector is undefined behaviour.
        // The comparison in the test then fails in the ordinary way.
        if (!words.empty())
            words.pop_back();
        return words;
    }

    // TMPDIR points at this folder, so anything left in it is a scratch file the page did not
    // remove. Tests ask this after failures as well as after successes.
    bool TempEmpty() const { return fs::is_empty(temp); }
    // Joins the message boxes shown so far, each closed by "|". Events pile up over a whole test,
    // so a loop over cases must look for text that differs from case to case or cut off the part
    // it has already seen. The closing bar lets a test check that a message ends where expected.
    std::string Boxes() const
    {
        std::string text;
        for (const auto& e : shell.ui.Events())
            if (e.kind == "box")
                text += e.text + "|";
        return text;
    }

    // Must stay the first member: temp is initialised from shell.folder, and members are built in
    // the order of their declaration.
    shelltest::TestShell shell;
    std::string temp = shell.folder.File("tmp");
    std::string previousTemp;
};

TEST_F(Pages, EachPageHandsItsConverterItsWords)
{
    // One row holds the page's settings and the exact words expected from them, in order.
    // compress, loop and comment are copied into the page as they stand; the loop flag is used
    // only for the pages before TKE 12.
    struct Case {
        const char* name;
        int version;
        bool compress, loop, comment;
        int maxMemory; // TKE 12 only
        std::vector<std::string> words;
    };
    // This file is never created. The script only records the name, so the test shows that the
    // page passes the source on unchanged.
    const std::string svf = "a.svf";
    // The rows pin the differences between versions. "-f" appears when compression is off; a
    // memory limit of 128 is passed on while 64 adds no words; TKE 10 leaves out "-comment" even
    // when comments are set; TKE 9 and 8 take the source without "-infile" and name the output
    // with "-o".
    const Case cases[] = {
        {"tke12Plain", 12, false, false, false, 64, {"-f", "-infile", svf, "-outfile"}},
        {"tke12Comments128", 12, true, false, true, 128, {"-comment", "-infile", svf, "-max_size", "128", "-outfile"}},
        {"tke11All", 11, false, true, true, 0, {"-f", "-l", "-comment", "-infile", svf, "-outfile"}},
        {"tke10NoComment", 10, true, true, true, 0, {"-l", "-infile", svf, "-outfile"}},
        {"tke9", 9, true, false, false, 0, {svf, "-o"}},
        {"tke8Uncompressed", 8, false, false, false, 0, {"-f", svf, "-o"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddConverter(c.version, 0);
        const std::string out = shell.folder.File(std::string(c.name) + ".tke");
        bool made = false;
        if (c.version == 12) {
            CGenerateTKE12Page page(shell.context);
            page.m_strSourceType = "*.SVF";
            page.m_strSourceEdit = svf;
            page.m_strOutputEdit = out;
            page.m_bCompress = c.compress;
            page.m_bComments = c.comment;
            // The header holds a creation date and line breaks, so with it on the words could not
            // be compared with a fixed list.
            page.m_bIncludeHeader = false;
            page.m_nMaxMemory = c.maxMemory;
            made = page.GenerateFiles();
            EXPECT_EQ(page.m_strLastFile, out);
        } else {
            CGenerateTKEVersionPage page(shell.context, c.version);
            page.m_strSourceType = "*.SVF";
            page.m_strSourceEdit = svf;
            page.m_strOutputEdit = out;
            page.m_bCompress = c.compress;
            page.m_bLoop = c.loop;
            page.m_bComment = c.comment;
            made = page.GenerateFiles();
        }
        EXPECT_TRUE(made) << shell.Console();
        // The recorded words are read from the final output path, so this also proves that the
        // converter's scratch file was moved or copied to the place the user chose.
        EXPECT_EQ(Words(out), c.words);
        EXPECT_TRUE(TempEmpty());
    }
}

TEST_F(Pages, TheTke12HeaderIsOneWordWithItsCreationLines)
{
    AddConverter(12, 0);
    CGenerateTKE12Page page(shell.context);
    page.m_strSourceType = "*.SVF";
    page.m_strSourceEdit = "a.svf";
    page.m_strOutputEdit = shell.folder.File("h.tke");
    ASSERT_TRUE(page.GenerateFiles());
    // The raw text is read here, not Words, since the header spans several lines. rfind with start
    // position 0 can only match at the very beginning, so this is a prefix test; the date that
    // follows changes from run to run and is left out.
    const std::string words = shelltest::ReadText(page.m_strOutputEdit);
    EXPECT_EQ(words.rfind("-header\nCREATED BY: Tarkon(R) System Version 18.0.2\nCREATION DATE: ", 0), 0u) << words;
}

// A converter that fails or is missing: its message, the old file as it
// was, nothing left in the temporary folder.
TEST_F(Pages, AFailedConversionKeepsTheOldFile)
{
    struct Case {
        const char* name;
        // A code of 0 or more installs a converter that ends with it. With -1 no converter is
        // installed, so starting it fails.
        int exitCode; // -1: no converter
        std::string shown;
    };
    const std::string out = shell.folder.File("old.tke");
    const Case cases[] = {
        {"fails", 3, "Failed to generate the file " + out + ".\r\n"},
        {"missing", -1, "Error running " + shell.folder.File("TarkonEmbedded/Version10/svf2tke10")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the converter of the case before. Without this the "missing" case would find and
        // run the one left by "fails".
        fs::remove_all(shell.folder.File("TarkonEmbedded"));
        if (c.exitCode >= 0)
            AddConverter(10, c.exitCode);
        shelltest::WriteText(out, "the old file");
        CGenerateTKEVersionPage page(shell.context, 10);
        page.m_strSourceType = "*.SVF";
        page.m_strSourceEdit = "a.svf";
        page.m_strOutputEdit = out;
        EXPECT_FALSE(page.GenerateFiles());
        // Boxes from the earlier case are still in the list, but the two messages share no
        // wording, so one case cannot pass on the other's box.
        EXPECT_NE(Boxes().find(c.shown), std::string::npos) << Boxes();
        EXPECT_EQ(shelltest::ReadText(out), "the old file");
        EXPECT_TRUE(TempEmpty());
    }
}

TEST_F(Pages, APassThroughChainGivesTwoFilesWithTheOtherDevicesBypassed)
{
    AddConverter(10, 0);
    CGenerateTKE10Page page(shell.context);
    page.SetSourceFile((kSource + "/examples/jtag_svf.xcf").c_str(), false);
    ASSERT_TRUE(page.OnInitDialog()) << Boxes();
    page.m_strOutputEdit = shell.folder.File("board.tke");
    // Setting the field alone does not run the page's handler, so the test calls it too, as a
    // click on the check box would.
    page.m_bTurbo = false; // the chain's own sequential mode
    page.OnTurboClicked();
    ASSERT_TRUE(page.GenerateFiles()) << Boxes() << shell.Console();
    EXPECT_EQ(page.m_nFileCount, 2);
    EXPECT_EQ(page.m_strLastFile, shell.folder.File("board1.TKE"));
    // The first file comes from an SVF the page builds itself in a scratch folder, so only its
    // file name can be compared. Its three words are "-infile", that path and "-outfile".
    const std::vector<std::string> first = Words(shell.folder.File("board1.TKE"));
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0], "-infile");
    EXPECT_EQ(fs::path(first[1]).filename(), "board.SVF");
    // The words follow the chain order. The first device gives "-bypass 6", the second is played
    // from its own SVF file at its own clock setting, and the third gives "-bypass 8".
    EXPECT_EQ(Words(shell.folder.File("board2.TKE")),
              (std::vector<std::string>{"-bypass", "6", "-infile", kSource + "/examples/u2_usercode.svf", "-c", "1M",
                                        "-bypass", "8", "-outfile"}));
    // The name typed by the user is only the stem for board1.TKE and board2.TKE; no file of that
    // exact name may appear.
    EXPECT_FALSE(fs::exists(shell.folder.File("board.tke")));
    EXPECT_TRUE(TempEmpty());
}

// A pass-through chain's pair goes in place whole or not at all: Abort
// during the second conversion, or a second conversion that fails, keeps
// the older pair whole and tells no success.
TEST_F(Pages, AnAbortOrAFailureInTheSecondConversionKeepsTheOlderPair)
{
    shell.UseLog();
    // Two marker files join the script and the test: the script creates the first when the second
    // conversion has begun, then waits until the test creates the other. This fixes the moment of
    // the Abort without relying on timing.
    const std::string started = shell.folder.File("second.started");
    const std::string go = shell.folder.File("second.go");
    // The stand-in writes its words; the pair's second conversion (the
    // bypassed devices') says it started and waits to be let go.
    const auto addConverter = [&](int version, int secondExit) {
        const std::string dir = shell.folder.File("TarkonEmbedded/Version" + std::to_string(version));
        fs::create_directories(dir);
        const std::string path = dir + "/svf2tke" + std::to_string(version);
        // The arguments are padded with spaces so that "-bypass" matches as a whole word, even
        // when it comes first. The first conversion has no such word, skips the branch and ends
        // with 0 at once. The second has already written its output when it starts to wait, so the
        // page has a complete scratch pair that it must still discard.
        shelltest::WriteText(path, "#!/bin/sh\nfor a in \"$@\"; do last=$a; done\nprintf '%s\\n' \"$@\" > \"$last\"\n"
                                   "case \" $* \" in *\" -bypass \"*)\n  : > '" + started +
                                       "'\n  while [ ! -e '" + go + "' ]; do sleep 0.01; done\n  exit " +
                                       std::to_string(secondExit) + ";;\nesac\nexit 0\n");
        fs::permissions(path, fs::perms::owner_all);
    };
    struct Case {
        const char* name;
        int version;
        bool abort;     // Abort while the second conversion runs
        int secondExit; // the second conversion's exit code
    };
    // The Abort rows end the second conversion with 0, so nothing but the Abort can make
    // GenerateFiles return false. The other rows leave the flag down, so nothing but the exit code
    // can.
    const Case cases[] = {
        {"TKE 10, Abort", 10, true, 0},
        {"TKE 12, Abort", 12, true, 0},
        {"TKE 10, the second fails", 10, false, 2},
        {"TKE 12, the second fails", 12, false, 2},
    };
    const platform::WatchedStop watched(shell.context.g_bUserAbort);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(shell.folder.File("TarkonEmbedded"));
        // Markers left by the case before would end both waits at once, and the Abort could then
        // come before the second conversion had started.
        fs::remove(started);
        fs::remove(go);
        addConverter(c.version, c.secondExit);
        // Boxes and log grow over all the cases. Their lengths are kept so that the checks below
        // see only what this case added.
        const std::size_t boxesBefore = Boxes().size(), logBefore = shell.Log().size();
        shell.context.g_bUserAbort = false;
        const std::string first = shell.folder.File("board1.TKE"), second = shell.folder.File("board2.TKE");
        shelltest::WriteText(first, "the older first file");
        shelltest::WriteText(second, "the older second file");
        // The page is owned through its base class, while generate calls the method of the
        // concrete type through a raw pointer. Moving the unique_ptr does not move the object, so
        // that pointer holds until page is destroyed at the end of the iteration, after the worker
        // has been joined.
        std::unique_ptr<CGenerateBasePage> page;
        std::function<bool()> generate;
        if (c.version == 12) {
            auto tke12 = std::make_unique<CGenerateTKE12Page>(shell.context);
            tke12->SetSourceFile((kSource + "/examples/jtag_svf.xcf").c_str(), false);
            ASSERT_TRUE(tke12->OnInitDialog()) << Boxes();
            tke12->m_bIncludeHeader = false;
            tke12->m_strOutputEdit = shell.folder.File("board.tke");
            generate = [p = tke12.get()] { return p->GenerateFiles(); };
            page = std::move(tke12);
        } else {
            auto tke10 = std::make_unique<CGenerateTKE10Page>(shell.context);
            tke10->SetSourceFile((kSource + "/examples/jtag_svf.xcf").c_str(), false);
            ASSERT_TRUE(tke10->OnInitDialog()) << Boxes();
            tke10->m_strOutputEdit = shell.folder.File("board.tke");
            tke10->m_bTurbo = false;
            tke10->OnTurboClicked();
            generate = [p = tke10.get()] { return p->GenerateFiles(); };
            page = std::move(tke10);
        }
        // Starts as true so that the later EXPECT_FALSE can pass only if GenerateFiles really
        // returned false. It is atomic because the worker writes it.
        std::atomic<bool> generated{true};
        // GenerateFiles does not return until the converter has ended, so it runs on a second
        // thread while this one waits for the marker and raises the flag.
        std::thread worker([&] { generated = generate(); });
        // The limit keeps a page that never reaches the second conversion from hanging the test
        // run; the marker is looked for every 10 milliseconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(started) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The result is only stored here and asserted after the join. An ASSERT that returned now
        // would destroy a joinable thread, which ends the whole program.
        const bool reached = fs::exists(started);
        // The flag must go up before the go marker is written. In the other order the script could
        // finish and the pair be put in place before the Abort is seen.
        if (c.abort)
            shell.context.g_bUserAbort = true;
        // Written in every case, also when the start marker never came, so that a script still
        // waiting can end and the join below can return.
        shelltest::WriteText(go, "");
        worker.join();
        const std::string boxes = Boxes().substr(boxesBefore), log = shell.Log().substr(logBefore);
        ASSERT_TRUE(reached) << boxes << log;
        EXPECT_FALSE(generated);
        EXPECT_EQ(shelltest::ReadText(first), "the older first file");
        EXPECT_EQ(shelltest::ReadText(second), "the older second file");
        for (const std::string& said : {boxes, log})
            EXPECT_EQ(said.find("generated successfully"), std::string::npos) << said;
        // An Abort is the user's own choice and must not be reported as a failure. A failed
        // conversion must be, and the message names the second file of the pair, not the name
        // typed by the user.
        if (c.abort)
            EXPECT_EQ(boxes.find("Failed"), std::string::npos) << boxes;
        else
            EXPECT_NE(boxes.find("Failed to generate the file " + second + "."), std::string::npos) << boxes;
        EXPECT_TRUE(TempEmpty());
    }
    // Takes back the flag the last Abort case could leave raised in the shared context.
    shell.context.g_bUserAbort = false;
}

TEST_F(Pages, TheOverwriteQuestionDeletesNothing)
{
    const std::string path = shell.folder.File("kept.tke");
    shelltest::WriteText(path, "kept");
    CGenerateTKE12Page page(shell.context);
    // Two answers for two questions about the same existing file. Even after Yes the file keeps
    // its content: the method only asks, and replacing the file is left to the generation.
    shell.ui.answers = {tarkon::kAnswerNo, tarkon::kAnswerYes};
    EXPECT_FALSE(page.ConfirmOverwrite(path));
    EXPECT_TRUE(page.ConfirmOverwrite(path));
    EXPECT_EQ(shelltest::ReadText(path), "kept");
    // A name not in use is accepted without a question. The next line makes sure that checking
    // whether it can be written leaves no empty file behind.
    EXPECT_TRUE(page.ConfirmOverwrite(shell.folder.File("new.tke")));
    EXPECT_FALSE(fs::exists(shell.folder.File("new.tke")));
    // The folder does not exist, so nothing could be written there; the answer is false, with a
    // message box instead of a question.
    EXPECT_FALSE(page.ConfirmOverwrite(shell.folder.File("no/such/folder/x.tke")));
    EXPECT_NE(Boxes().find("Cannot write to the file "), std::string::npos);
    std::size_t files = 0;
    // Only .tke files are counted, since the folder also holds the temporary folder and the copied
    // run-time files. The one left is kept.tke.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(shell.folder.Path()))
        files += e.path().extension() == ".tke";
    EXPECT_EQ(files, 1u);
}

TEST_F(Pages, NamesDerivedFromTheSource)
{
    struct Case {
        const char* source;
        const char* tke;
        const char* stem;
    };
    // Only a dot in the last part of the path starts an extension, and not when it is the first
    // character there. So "/prj.d/board" keeps its folder's dot and ".hidden" stays whole, and
    // ".tke" is added to the result.
    const Case cases[] = {
        {"/prj/board.XCF", "/prj/board.tke", "/prj/board"},
        {"/prj/board.svf", "/prj/board.tke", "/prj/board"},
        {"/prj/board", "/prj/board.tke", "/prj/board"},
        {"/prj.d/board", "/prj.d/board.tke", "/prj.d/board"},
        {".hidden", ".hidden.tke", ".hidden"},
    };
    for (const Case& c : cases) {
        CGenerateTKE12Page page(shell.context);
        page.SetSourceFile(c.source, false);
        EXPECT_EQ(page.DeriveTkeFileName(), c.tke) << c.source;
        EXPECT_EQ(tarkon::tke::Stem(c.source), c.stem) << c.source;
    }
}

// The chain check of each version, on the default chain with U3's
// operation and options changed.
TEST_F(Pages, EachVersionRefusesWhatItsPlayerCannotDo)
{
    struct Case {
        int version;
        const char* operation;
        const char* lvds;
        // The full message expected from CheckChain. An empty one also means that the call must
        // return true.
        const char* refusal; // empty: accepted
    };
    // The operation or the LVDS pair alone is not what counts, but its meeting with the version:
    // the same burst operation is refused by TKE 9 and accepted by TKE 11.
    const Case cases[] = {
        {11, "FLASH Erase,Program,Verify", "", "TKE 11 does not support Flash instructions."},
        {10, "Erase,Program,Verify", "P1,P2", "TKE 10 does not support LVDS."},
        {9, "JTAG Burst Program,Verify", "", "TKE 9 does not support JTAG Burst(Fast)."},
        {8, "Erase,Program,Verify", "", ""},
        {11, "JTAG Burst Program,Verify", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " " + c.operation);
        CGenerateTKEVersionPage page(shell.context, c.version);
        // With true as the second argument the project can be used right after this call, without
        // OnInitDialog. The change to the device must come after it, since it edits the loaded
        // project in memory and not the file.
        page.SetSourceFile((kSource + "/examples/chain.xcf").c_str(), true);
        ASSERT_NE(page.GetProject(), nullptr);
        // Devices are counted from zero, so index 2 is the third device, U3.
        XcfChainDev* u3 = page.GetProject()->GetChain(0)->GetDevice(2);
        u3->SetOperation(c.operation);
        u3->GetDeviceOption()->SetIOLVDS(c.lvds);
        std::string message;
        // The first character of an empty string is its terminator, so the expected result is true
        // exactly when the row has no refusal. The message must then stay empty too.
        EXPECT_EQ(page.CheckChain(message), *c.refusal == 0);
        EXPECT_EQ(message, c.refusal);
    }
}

// The chain scan of the older pages refuses, before anything is converted,
// what their players cannot take: a JTAG-STAPL device, an operation other
// than Erase,Program,Verify under Verify USERCODE, and a burst operation in
// any chain, even one with nothing else to render.
TEST_F(Pages, TheOlderPagesChainScanRefusesBeforeAnythingIsWritten)
{
    struct Case {
        const char* name;
        int version;
        // Edits the loaded project or the page's options just before generation, so each case
        // differs from the example chain by one condition.
        std::function<void(XcfProject&, CGenerateTKEVersionPage&)> change;
        std::string refusal;
    };
    const Case cases[] = {
        {"stapl11", 11,
         [](XcfProject& p, CGenerateTKEVersionPage&) { p.GetChain(0)->GetDevice(2)->SetName("JTAG-STAPL"); },
         "\r\nDevice JTAG-STAPL: Erase,Program,Verify \r\nJTAG-STAPL is not supported in TKE Mode.\r\n"},
        {"verify10", 10,
         [](XcfProject& p, CGenerateTKEVersionPage& page) {
             p.GetChain(0)->GetDevice(2)->SetOperation("Erase Only");
             page.m_bVerifyUsercode = true;
         },
         "All operations must be Erase,Program,Verify\r\nor Bypass in order to use the Verify USERCODE option.\r\n"},
        {"burst8", 8,
         [](XcfProject& p, CGenerateTKEVersionPage&) {
             // The burst device goes into a new second chain while the first stays as it was, so
             // the scan has to look past the first chain to find it.
             XcfChain* second = p.NewChain();
             second->SetComm("JTAG");
             XcfChainDev* d = second->NewDevice();
             d->SetName("sf256");
             d->SetOperation("JTAG Burst Program,Verify");
         },
         "TKE8 does not support JTAG Burst(Fast)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A working converter is in place, so when no output appears the cause is the scan and not
        // a converter that could not be started.
        AddConverter(c.version, 0);
        CGenerateTKEVersionPage page(shell.context, c.version);
        page.SetSourceFile((kSource + "/examples/chain.xcf").c_str(), true);
        ASSERT_NE(page.GetProject(), nullptr);
        c.change(*page.GetProject(), page);
        page.m_strSourceType = kTkeSourceTypes[0];
        const std::string out = shell.folder.File(std::string(c.name) + ".tke");
        page.m_strOutputEdit = out;
        EXPECT_FALSE(page.GenerateFiles());
        // The bar added to the refusal makes the match run to the end of the box, so extra text
        // after the message would fail the test.
        EXPECT_NE(Boxes().find(c.refusal + "|"), std::string::npos) << Boxes();
        EXPECT_FALSE(fs::exists(out));
        EXPECT_TRUE(TempEmpty());
    }
}

TEST_F(Pages, CompactIsOfferedWhenEveryDeviceWorksOnFlashOrSecurity)
{
    CGenerateTKE12Page page(shell.context);
    page.SetSourceFile((kSource + "/examples/chain.xcf").c_str(), false);
    ASSERT_TRUE(page.OnInitDialog());
    EXPECT_FALSE(page.m_bCompactShown); // two devices in bypass
    EXPECT_EQ(page.m_strModeLabel, "Programming Mode: Turbo");
    XcfChain* chain = page.GetProject()->GetChain(0);
    // Changing the operations does not update the page by itself; what it offers is worked out
    // again in the CheckChain call below.
    for (int d = 0; d < chain->GetDeviceCount(); ++d)
        chain->GetDevice(d)->SetOperation("FLASH Erase,Program,Verify");
    std::string message;
    ASSERT_TRUE(page.CheckChain(message));
    EXPECT_TRUE(page.m_bCompactShown);
    EXPECT_TRUE(page.m_bFixedPulseShown);
    EXPECT_FALSE(page.m_bTurbo);
    EXPECT_EQ(page.m_strModeLabel, "Programming Mode: Sequential");
    // Turbo and compact exclude each other. Both are set here by hand, and the handler must settle
    // it in favour of compact by clearing turbo.
    page.m_bTurbo = true;
    page.m_bCompact = true;
    page.OnCompactClicked();
    EXPECT_FALSE(page.m_bTurbo);
    EXPECT_EQ(page.m_strSequentialLabel, "Sequential Enable and Disable Status: Off");
}

TEST_F(Pages, AChainWhoseProgramModeSelectsNoBuildWritesNothing)
{
    CGenerateTKE12Page page(shell.context);
    page.SetSourceFile((kSource + "/examples/chain.xcf").c_str(), true);
    ASSERT_NE(page.GetProject(), nullptr);
    page.GetProject()->GetOptions()->SetProgramMode("SOMETHING ELSE");
    const std::string out = shell.folder.File("c.svf");
    // A negative result is a failure. Both calls must fail on the program mode, whichever of the
    // two argument sets is used, and leave no output file behind.
    EXPECT_LT(page.WriteChainFile(page.GetProject(), out, false, false, 0, false, "", false, false, 0), 0);
    EXPECT_LT(page.WriteChainFile(page.GetProject(), out, false, false, 6, false, "", false, true, 0), 0);
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(Pages, TheRunButtonFollowsTheCableSetting)
{
    struct Case {
        const char* cable;
        const char* port;
        bool activated;
        bool enabledBefore;
        bool enabled;
    };
    // On activation the stored setting decides, whatever the button was before: USB cables run
    // with any port shown here, another only with 0x0378. On leaving, the setting can only switch
    // the button off or keep it: the last two rows differ just in the earlier state, and the
    // result follows it.
    const Case cases[] = {
        {"USB", "", true, false, true},
        {"USB2", "0x0278", true, false, true},
        {"BRENVOK", "0x0378", true, false, true},
        {"BRENVOK", "0x0278", true, true, false},
        {"PELMOR", "0x0378", true, true, false},
        {"USB", "0x0378", false, true, false},
        {"BRENVOK", "0x0378", false, false, false},
        {"BRENVOK", "0x0378", false, true, true},
    };
    const char* section = "Port and Cable Setting";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cable) + " " + c.port + (c.activated ? " activated" : " left"));
        tarkon::WriteProfileString(shell.context, section, "Cable", c.cable);
        tarkon::WriteProfileString(shell.context, section, "Port", c.port);
        EXPECT_EQ(tarkon::tke::UpdateRunButton(shell.context, c.activated, c.enabledBefore), c.enabled);
    }
    // With both entries empty the call fills in a default cable and port and writes them to the
    // settings, where the reads below find them. The defaults allow running, so the button stays
    // enabled.
    tarkon::WriteProfileString(shell.context, section, "Cable", "");
    tarkon::WriteProfileString(shell.context, section, "Port", "");
    EXPECT_TRUE(tarkon::tke::UpdateRunButton(shell.context, false, true));
    EXPECT_EQ(tarkon::ReadProfileString(shell.context, section, "Cable"), "BRENVOK");
    EXPECT_EQ(tarkon::ReadProfileString(shell.context, section, "Port"), "0x0378");
}

} // namespace

#include "programs/tarkon/shell/startup/tests/StaplChainFixture.h"

namespace {

// With Turbo set, a JTAG-STAPL device goes into the pass-through file as
// the SVF file its STAPL player writes; one that cannot be played stays in
// bypass after its message.
// A bypassed "JTAG-SVF" device without a bypass record counts the
// instruction length of its own file; one whose file gives none fails the
// build with its message and leaves the old file.
TEST_F(Pages, ABypassedFileDeviceCountsItsFilesInstructionLength)
{
    struct Case {
        const char* name;
        const char* file; // the bypassed device's SVF file, in the test's folder
        const char* text;
        bool built;
    };
    // "SIR 10" gives an instruction length of 10 and so "-bypass 10". A file with only a STATE
    // line has no instruction scan to take a length from, so the build must fail.
    const Case cases[] = {
        {"its file's SIR", "u4.svf", "SIR 10 TDI (3FF);\n", true},
        {"no SIR at all", "u4.svf", "STATE IDLE;\n", false},
    };
    const std::string chainText = shelltest::ReadText(kSource + "/examples/jtag_svf.xcf");
    const std::string u4 = "\t\t<Device>\n\t\t\t<Pos>4</Pos>\n\t\t\t<Ref>U4</Ref>\n"
                           "\t\t\t<Family>Generic JTAG Device</Family>\n\t\t\t<Name>JTAG-SVF</Name>\n"
                           "\t\t\t<File>u4.svf</File>\n\t\t\t<Operation>Bypass</Operation>\n\t\t</Device>\n";
    // Inserting before the last closing Chain tag makes the new device the last one in the chain,
    // so its bypass words come last as well. A missing tag stops the test here, as inserting at
    // npos would throw.
    const std::size_t end = chainText.rfind("\t</Chain>");
    ASSERT_NE(end, std::string::npos);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddConverter(10, 0);
        std::string text = chainText;
        text.insert(end, u4);
        // The data files stand beside the chain, as a user keeps them.
        const std::string chain = shell.folder.File("board4.xcf");
        shelltest::WriteText(chain, text);
        // The second case copies the same files again, and without overwrite_existing copy_file
        // would throw on those the first case left.
        fs::copy_file(kSource + "/examples/u2_usercode.svf", shell.folder.File("u2_usercode.svf"),
                      fs::copy_options::overwrite_existing);
        fs::copy_file(kSource + "/examples/u3.jed", shell.folder.File("u3.jed"), fs::copy_options::overwrite_existing);
        shelltest::WriteText(shell.folder.File(c.file), c.text);
        const std::string second = shell.folder.File("board2.TKE");
        shelltest::WriteText(second, "old");
        CGenerateTKE10Page page(shell.context);
        page.SetSourceFile(chain.c_str(), false);
        ASSERT_TRUE(page.OnInitDialog()) << Boxes();
        page.m_strOutputEdit = shell.folder.File("board.tke");
        page.m_bTurbo = false;
        page.OnTurboClicked();
        EXPECT_EQ(page.GenerateFiles(), c.built) << Boxes() << shell.Console();
        if (c.built) {
            const std::vector<std::string> words = Words(second);
            ASSERT_GE(words.size(), 3u);
            // The added device is last in the chain, so its count stands just before "-outfile".
            // The size check above keeps end() - 3 inside the vector.
            EXPECT_EQ(std::vector<std::string>(words.end() - 3, words.end()),
                      (std::vector<std::string>{"-bypass", "10", "-outfile"}));
        } else {
            EXPECT_EQ(shelltest::ReadText(second), "old");
            EXPECT_NE(Boxes().find("u4.svf"), std::string::npos) << Boxes();
        }
        EXPECT_TRUE(TempEmpty());
    }
}

TEST_F(Pages, AStaplDevicePassesThroughAsTheSvfItsPlayerWrites)
{
    shell.UseLog();
    // The playable case must come first, since the other one looks for the failure message in a
    // log that covers both.
    for (const bool playable : {true, false}) {
        SCOPED_TRACE(playable);
        AddConverter(12, 0);
        const std::string chain = shell.folder.File("stapl.xcf");
        shelltest::WriteText(chain, stapltest::StaplChain(shelltest::ReadText(kSource + "/examples/chain.xcf")));
        // Takes away the program the playable case left, which would otherwise make the second
        // case playable too. Removing a file that is not there is no error.
        fs::remove(shell.folder.File("u3.stp"));
        if (playable)
            shelltest::WriteText(shell.folder.File("u3.stp"), stapltest::U3StaplProgram());
        CGenerateTKE12Page page(shell.context);
        page.SetSourceFile(chain.c_str(), false);
        ASSERT_TRUE(page.OnInitDialog());
        page.m_bTurbo = true;
        page.m_bIncludeHeader = false;
        page.m_strOutputEdit = shell.folder.File("stapl.tke");
        // Generation succeeds in both cases: a device that cannot be played costs only its own
        // part of the file, not the build.
        ASSERT_TRUE(page.GenerateFiles()) << Boxes() << shell.Console();
        EXPECT_EQ(page.m_nFileCount, 1);
        const std::vector<std::string> words = Words(page.m_strOutputEdit);
        ASSERT_GE(words.size(), 6u);
        // The two devices before U3 stay in bypass either way. U3 then gives either "-infile" with
        // the SVF made for it or "-bypass 8", so both lists come to seven words with "-outfile".
        EXPECT_EQ(std::vector<std::string>(words.begin(), words.begin() + 4),
                  (std::vector<std::string>{"-bypass", "6", "-bypass", "8"}));
        if (playable) {
            ASSERT_EQ(words.size(), 7u);
            EXPECT_EQ(words[4], "-infile");
            EXPECT_EQ(fs::path(words[5]).filename(), "JTAG-STAPL2.svf");
        } else {
            EXPECT_EQ(std::vector<std::string>(words.begin() + 4, words.end()),
                      (std::vector<std::string>{"-bypass", "8", "-outfile"}));
            EXPECT_NE(shell.Log().find("Failed to build SVF File for the JTAG-STAPL device."), std::string::npos);
        }
        EXPECT_TRUE(TempEmpty());
    }
}

} // namespace

#include <fstream>
#include <iterator>

#include "programs/tarkon/generators/tke/tests/FlashChain.h"

namespace {

// The window's compact road: the chosen mode reaches the file's header, the
// checksum covers what follows it, and the box says it was made.
TEST_F(Pages, TheCompactRoadWritesTheChosenTkeForm)
{
    // mode is the value the page must have chosen from the compress setting, and form is the byte
    // it must leave in the file. The two do not rise together: mode 2 goes with 0xF2 and mode 3
    // with 0xF1.
    struct Case {
        const char* name;
        bool compress;
        int mode;
        unsigned char form;
    };
    const Case cases[] = {{"plain", false, 2, 0xF2}, {"compressed", true, 3, 0xF1}};
    const std::string chain = shell.folder.File("flash.xcf");
    shelltest::WriteText(chain, tketest::FlashChainText("SEQUENTIAL"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGenerateTKE12Page page(shell.context);
        page.SetSourceFile(chain.c_str(), false);
        ASSERT_TRUE(page.OnInitDialog());
        // No converter is installed in this test, so the compact file has to come from the page
        // itself.
        page.m_bCompact = true;
        page.m_bCompress = c.compress;
        page.m_bIncludeHeader = false;
        page.m_strOutputEdit = shell.folder.File(std::string(c.name) + ".tke");
        ASSERT_TRUE(page.GenerateFiles()) << Boxes();
        EXPECT_EQ(page.m_nTkeMode, c.mode);
        EXPECT_EQ(page.m_strLastFile, page.m_strOutputEdit);
        std::ifstream in(page.m_strOutputEdit, std::ios::binary);
        const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The checks below index up to byte 11 and take everything from byte 3 on, so a shorter
        // file must stop the test first.
        ASSERT_GT(file.size(), 12u);
        EXPECT_EQ(file[0], 'e');
        EXPECT_EQ(file[11], c.form);
        EXPECT_EQ(file.back(), 0x7F);
        // Bytes 1 and 2 hold the checksum, high byte first, and it covers byte 3 to the end, the
        // closing 0x7F included. With 0xDB and 0x53 there, the right side would be 0xDB53; the
        // shift binds tighter than the bitwise or.
        EXPECT_EQ(CGenerateTKE12Page::ComputeChecksum(file.data() + 3, file.size() - 3), file[1] << 8 | file[2]);
        EXPECT_NE(Boxes().find("The file " + page.m_strOutputEdit + " generated successfully."), std::string::npos);
        EXPECT_TRUE(TempEmpty());
    }
}

} // namespace

namespace {

TEST(CompactChecksum, IsTheArcCrcOfTheBitReversedBytes)
{
    const unsigned char abc[] = {'a', 'b', 'c'};
    // Reversed bit by bit, 0x61, 0x62 and 0x63 become 0x86, 0x46 and 0xC6. CRC-16/ARC, starting
    // from 0, then passes through 0xA281 and 0x92E3 and ends at 0xDB53.
    EXPECT_EQ(CGenerateTKE12Page::ComputeChecksum(abc, 3), 0xDB53);
    // CompactFile puts 'e' and the checksum before the given bytes and 0x7F after them. The
    // checksum is taken over the bytes with that 0x7F already added, so the expected value is
    // worked out from four bytes, not three.
    const std::vector<unsigned char> file = CGenerateTKE12Page::CompactFile({'a', 'b', 'c'});
    const unsigned char tail[] = {'a', 'b', 'c', 0x7F};
    const std::uint16_t crc = CGenerateTKE12Page::ComputeChecksum(tail, 4);
    EXPECT_EQ(file, (std::vector<unsigned char>{'e', static_cast<unsigned char>(crc >> 8),
                                                static_cast<unsigned char>(crc & 0xFF), 'a', 'b', 'c', 0x7F}));
}

} // namespace
