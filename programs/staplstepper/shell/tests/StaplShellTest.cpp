// StaplStepper without windows: its command line, its start-up (log,
// profile or fallback file, the Clear setting, the cable-lock switch), the
// command table, the documents and the SVF conversion by a stand-in
// converter.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/PrivateTempDir.h"
#include "base/tests/TextFiles.h"
#include "platform/system/Settings.h"
#include "programs/staplstepper/shell/StaplCommands.h"
#include "programs/staplstepper/shell/StaplStepperDoc.h"
#include "programs/staplstepper/shell/StaplStepperStart.h"
#include "programs/staplstepper/shell/SvfConversion.h"
#include "staplrunner/StaplProgram.h"

namespace {

using testsupport::ReadText;
using testsupport::WriteText;

namespace fs = std::filesystem;
using staplstepper::CommandLine;
using staplstepper::StaplStepperContext;
using staplstepper::StartPlaces;



// Gives each test a temporary directory of its own, as googletest builds a new fixture for every
// test. File() only joins a name to that directory and creates nothing, so a test can also name a
// file that is missing.
class Folder : public ::testing::Test {
protected:
    std::string File(const std::string& name) const { return dir.Path() + "/" + name; }
    bkit::PrivateTempDir dir{"staplshell"};
};

using Command = Folder;

TEST_F(Command, SwitchesAreWholeArgumentsAndNamesKeepTheirCase)
{
    // Both files must exist, because the parser refuses a named file that is not there.
    WriteText(File("hold/Board.STP"), "");
    WriteText(File("a.stp"), "");
    const std::string held = File("hold/Board.STP"); // holds "/h" inside
    // For an invalid line the hidden and file values are fillers and are not compared.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool valid, hidden;
        std::string file;
    } cases[] = {
        {"a name holding /h", {held}, true, false, held},
        {"/i then a file", {"/i", held}, true, false, held},
        {"two files: the second", {held, File("a.stp")}, true, false, File("a.stp")},
        {"hidden in capitals", {"/H", held}, true, true, held},
        {"hidden, then windows", {"/h", "/w"}, true, false, ""},
        {"/i after the second", {held, "/w", "/i"}, false, false, ""},
        {"a file after the second", {"/h", "/w", held}, false, false, ""},
        {"a missing file", {File("none.stp")}, false, false, ""},
        {"blanks around", {"  /h  "}, true, true, ""},
    };
    for (const Case& c : cases) {
        const CommandLine line = staplstepper::ParseCommandLine(c.args);
        EXPECT_EQ(line.valid, c.valid) << c.name;
        // An invalid line promises nothing about its other fields. With the arguments held, "/w",
        // "/i" the parser has already stored held as the file when it stops at the third one.
        if (!c.valid)
            continue;
        EXPECT_EQ(line.hidden, c.hidden) << c.name;
        EXPECT_EQ(line.file, c.file) << c.name;
    }
}

// A file that is there but no file to open says what it is: a FIFO would
// hold the window before it is ever drawn.
TEST_F(Command, AFileToOpenThatIsNoRegularFileIsRefusedWithItsReason)
{
    // Opening a FIFO to read blocks until a writer comes, and none does here. A check that opened
    // the file instead of asking for its kind would hang this test.
    const std::string fifo = File("f.stp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(File("dir.stp"));
    const std::pair<std::string, std::string> cases[] = {
        {File("none.stp"), "Cannot find the file " + File("none.stp") + "."},
        {fifo, fifo + " is a FIFO (a named pipe), not a regular file."},
        {File("dir.stp"), File("dir.stp") + " is a folder, not a file."},
    };
    for (const auto& [file, error] : cases) {
        const CommandLine line = staplstepper::ParseCommandLine({file});
        EXPECT_FALSE(line.valid) << file;
        EXPECT_EQ(line.error, error);
    }
}

// The windows start-up talks to: boxes and the Log File Options.
struct Ui : staplstepper::StartupUi {
    // Kept apart so that a test can tell which kind of box came up: infos for a log that cannot be
    // written, boxes for a log refused as a settings file.
    std::vector<std::string> infos, boxes;
    std::string answer; // the log the dialog gives; empty: Cancel
    int asked = 0;
    void InfoBox(const std::string& text) override { infos.push_back(text); }
    void MessageBox(const std::string& text) override { boxes.push_back(text); }
    bool AskLogFileOptions(stepper::StepperContext&, std::string& log) override
    {
        // Counted before the answer is looked at, so a cancelled dialog counts as well.
        ++asked;
        // On Cancel the caller's log name stays untouched.
        if (answer.empty())
            return false;
        log = answer;
        return true;
    }
};

// Start-up with its profile, registry file and log folder all inside the temporary directory, so
// the settings of the person running the tests are not touched. Places() only names the paths. A
// test makes one unusable by writing a plain file where its folder would be.
class Start : public Folder {
protected:
    StartPlaces Places()
    {
        StartPlaces p;
        // The blank and the capitals are there to show that the program directory is taken over
        // unchanged. No program file is needed at this path.
        p.exePath = File("Prog Dir/staplstepper");
        p.profilePath = File("config/tarkon/StaplStepper.ini");
        p.registryPath = File("config/tarkon/Registry.ini");
        p.stateDir = File("state/tarkon");
        return p;
    }
    Ui ui;
};

TEST_F(Start, TheLogGoesToTheStateFolderAndTheProfileKeepsItsName)
{
    StaplStepperContext context(Places());
    ASSERT_TRUE(staplstepper::PrepareStart(context, ui, CommandLine{}));
    EXPECT_EQ(context.ProgramDirectory, File("Prog Dir")) << "its case kept";
    EXPECT_EQ(context.LogFileName, File("state/tarkon/StaplStepper.log"));
    EXPECT_TRUE(context.settings.ProfileWritable());
    // The start must also store the log's name in the profile, where the next start can find it.
    EXPECT_NE(ReadText(Places().profilePath).find("Name=" + context.LogFileName), std::string::npos);
    EXPECT_TRUE(context.clearLog);
    EXPECT_FALSE(context.lockLimitSet) << "no switch, the engine's own limit";
    EXPECT_TRUE(ui.infos.empty());
}

TEST_F(Start, AProfileThatCannotBeWrittenSendsTheSettingsBesideTheLog)
{
    // A plain file called config makes it impossible to create config/tarkon below it. Unlike
    // taking away permissions, this also works when the tests run as root.
    WriteText(File("config"), "a file where the profile's folder would be");
    // Clear is set to FALSE because a start without stored settings gives true, as the test before
    // shows. A false at the end therefore proves that this file was read.
    WriteText(File("logs/StaplStepper.ini"), "[Log File Options]\r\nClear=FALSE\r\n");
    StartPlaces places = Places();
    // The log folder is moved to where the prepared settings file lies, since the fallback is
    // looked for beside the log.
    places.stateDir = File("logs");
    StaplStepperContext context(places);
    ASSERT_TRUE(staplstepper::PrepareStart(context, ui, CommandLine{}));
    EXPECT_FALSE(context.settings.ProfileWritable());
    EXPECT_EQ(context.LogFileName, File("logs/StaplStepper.log"));
    EXPECT_NE(ReadText(File("logs/StaplStepper.ini")).find("Name=" + context.LogFileName), std::string::npos);
    EXPECT_FALSE(context.clearLog) << "read from the file beside the log";
}

TEST_F(Start, ALogThatCannotBeWrittenAsksAndCancelEnds)
{
    // The same means as for the profile: state is a file, so state/tarkon cannot be made and the
    // log has nowhere to go.
    WriteText(File("state"), "a file where the log's folder would be");
    StaplStepperContext context(Places());
    // The answer is still empty, so the dialog is cancelled and the start has to give up.
    EXPECT_FALSE(staplstepper::PrepareStart(context, ui, CommandLine{}));
    ASSERT_EQ(ui.infos.size(), 1u);
    EXPECT_EQ(ui.infos[0], "Cannot Write The Log file to the selected directory. Select an other one .\r\n");
    EXPECT_EQ(ui.asked, 1);

    ui.answer = File("chosen.log");
    // The second start gets a fresh context, so nothing of the cancelled one can carry over. The
    // places are the same and state still blocks the stored folder, so the log can only come from
    // the dialog's answer.
    StaplStepperContext again(Places());
    ASSERT_TRUE(staplstepper::PrepareStart(again, ui, CommandLine{}));
    EXPECT_EQ(again.LogFileName, File("chosen.log"));
}

// A stored log that is a settings file would be emptied to the log's
// header at this start: refused with the reason, and the dialog asked.
TEST_F(Start, ALogThatIsASettingsFileIsRefusedAndAsks)
{
    const StartPlaces places = Places();
    // Either settings file is tried as the log. Both are written anew in each round, and the copy
    // for the comparison is taken after that, so it holds what the start will find.
    for (const std::string& log : {places.profilePath, places.registryPath}) {
        WriteText(places.registryPath, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brenvok\\Tarkon\\Setting]\r\nMutex=1\r\n");
        WriteText(places.profilePath, "[Log File Options]\r\nName=" + log + "\r\n");
        const std::string before = ReadText(log);
        // The Ui object lives through both rounds. Without this the second round would count two
        // boxes.
        ui.boxes.clear();
        StaplStepperContext context(places);
        EXPECT_FALSE(staplstepper::PrepareStart(context, ui, CommandLine{})) << log;
        ASSERT_EQ(ui.boxes.size(), 1u) << log;
        EXPECT_EQ(ui.boxes[0], "log file " + log + " is the settings file.\r\n");
        EXPECT_EQ(ReadText(log), before) << "the file is as it was";
    }
}

TEST_F(Start, TheCableLockSwitchAndItsWaitLimit)
{
    // The set flag tells a limit of 0 from no limit at all: "no key" and "off" both end with 0,
    // but only "off" has set it. With the switch on, a missing delay gives 1000000 and letters
    // give 0. With it off, the stored 30 is ignored.
    struct Case {
        const char* name;
        const char* mutex; // the switch's value line; null: no key
        const char* delay; // "Max Delay Time"; null: none
        bool set;
        unsigned long limit;
    } cases[] = {
        {"no key", nullptr, nullptr, false, 0},
        {"on, no limit given", "Mutex=dword:00000001", nullptr, true, 1000000},
        {"on with a limit", "Mutex=dword:00000001", "30", true, 30},
        {"on with letters for a limit", "Mutex=dword:00000001", "abc", true, 0},
        {"off", "Mutex=dword:00000000", "30", true, 0},
        {"a key without the value counts as on", "Other=1", "12", true, 12},
    };
    for (const Case& c : cases) {
        // A folder for each case, so that none reads the profile or the registry file of the case
        // before it.
        bkit::PrivateTempDir own("staplmutex");
        StartPlaces places = Places();
        places.profilePath = own.Path() + "/StaplStepper.ini";
        places.registryPath = own.Path() + "/Registry.ini";
        // Without a value line the registry file is not written at all, which is the "no key"
        // case.
        if (c.mutex)
            WriteText(places.registryPath,
                      std::string("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brenvok\\Tarkon\\Setting]\r\n") + c.mutex + "\r\n");
        if (c.delay)
            platform::Settings::WriteValue(places.profilePath, "Mutex Setting", "Max Delay Time", c.delay);
        StaplStepperContext context(places);
        ASSERT_TRUE(staplstepper::PrepareStart(context, ui, CommandLine{})) << c.name;
        EXPECT_EQ(context.lockLimitSet, c.set) << c.name;
        EXPECT_EQ(context.lockLimit, c.limit) << c.name;
    }
}

TEST_F(Start, AHiddenRunWritesTheHeaderAfterClearingAndEnds)
{
    StaplStepperContext context(Places());
    // Old text has to be in the log first, or the test could not tell clearing from writing into
    // an empty file.
    WriteText(File("state/tarkon/StaplStepper.log"), "an older run\r\n");
    CommandLine line;
    line.hidden = true;
    EXPECT_EQ(staplstepper::RunHidden(context, ui, line), 0);
    const std::string log = ReadText(File("state/tarkon/StaplStepper.log"));
    // A search with rfind from position 0 can match only at the very start. The result 0 thus
    // means that the log begins with the header and that the older line is gone from before it.
    EXPECT_EQ(log.rfind("\t\t\tBrenvok\r\n\t\t\t  Stapl Stepper Version 1.0 Beta\r\n\r\n\r\nSystem Information:\r\n", 0),
              0u)
        << log;
    EXPECT_TRUE(ui.boxes.empty());
}

// Holds the tables together: a command or key entered twice, or a menu or button whose id has no
// row, fails here and not first in the running window.
TEST(Commands, EachOnceAndEveryMenuItemAndButtonInTheTable)
{
    std::set<std::uint32_t> ids;
    std::set<std::string> keys;
    for (const staplstepper::StaplCommand& c : staplstepper::StaplCommands()) {
        // The second member of the result is false when the set already held the id.
        EXPECT_TRUE(ids.insert(c.id).second) << c.id;
        const std::string all = c.accelerator;
        // One command may have several keys, parted by a semicolon and a blank. In "F11; Ctrl+F11"
        // the separator is found at 3, so "F11" is taken and the search goes on at 5 with
        // "Ctrl+F11". A row without a key skips the loop.
        for (std::size_t at = 0; at < all.size();) {
            const std::size_t end = all.find("; ", at);
            const std::string key = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
            EXPECT_TRUE(keys.insert(key).second) << key;
            at = end == std::string::npos ? all.size() : end + 2;
        }
    }
    for (int resource : {36, 37})
        for (const staplstepper::StaplMenu& menu : staplstepper::StaplMenus(resource))
            for (std::uint32_t id : menu.commands)
                EXPECT_TRUE(id == 0 || staplstepper::FindStaplCommand(id)) << resource << " " << id;
    // The action box is let through by name, because it is a control in the bar and not a command
    // of the table. The 0 is a separator.
    for (std::uint32_t id : staplstepper::StaplToolbar())
        EXPECT_TRUE(id == 0 || id == staplstepper::cmd::kActionCombo || staplstepper::FindStaplCommand(id)) << id;
    // The ids are collected first and not checked one by one, so that a failure can print the
    // whole set.
    std::set<std::uint32_t> notBuilt;
    for (const staplstepper::StaplCommand& c : staplstepper::StaplCommands())
        if (!c.built)
            notBuilt.insert(c.id);
    EXPECT_TRUE(notBuilt.empty());
}

TEST_F(Folder, DocumentsOpenNewAndToggleReadOnly)
{
    staplstepper::CStaplStepperDoc doc;
    ASSERT_TRUE(doc.OnNewDocument(1));
    // A new document is not without lines: its empty text counts as one.
    EXPECT_EQ(doc.Buffer().GetLineCount(), 1);
    EXPECT_EQ(doc.Buffer().GetLineEndMode(), 0);
    EXPECT_EQ(doc.GetTitle(), "STAPL File1");
    EXPECT_EQ(doc.ToggleReadOnly(), "Document now read-only!");
    EXPECT_EQ(doc.ToggleReadOnly(), "");
    EXPECT_FALSE(doc.IsReadOnly());

    std::string error;
    // The open must fail with a reason that names the file, as the user sees only this text.
    EXPECT_FALSE(doc.OnOpenDocument(File("none.stp"), error));
    EXPECT_NE(error.find("none.stp"), std::string::npos);
    bool modified = true;
    doc.Buffer().modifiedChanged = [&](bool m) { modified = m; };
    WriteText(File("a.stp"), "ACTION A = P;\nPROCEDURE P;\nENDPROC;\n");
    ASSERT_TRUE(doc.OnOpenDocument(File("a.stp"), error));
    EXPECT_EQ(doc.GetTitle(), "a.stp");
    int line = 0, ch = 0;
    // The inserted line is a STAPL comment, so the text is changed but remains a program that can
    // be loaded below.
    doc.Buffer().InsertWithUndo(nullptr, 0, 0, "' note\r\n", line, ch, widgets::kActionTyping);
    EXPECT_TRUE(modified) << "the document follows the buffer";
    // Saving under a second name checks two things at once: the modified flag falls, and the
    // document moves on to the new path.
    ASSERT_TRUE(doc.OnSaveDocument(File("b.stp"), error)) << error;
    EXPECT_FALSE(modified);
    EXPECT_EQ(doc.GetPathName(), File("b.stp"));
    stapl::StaplProgram program;
    // The saved file is read back from disk by the STAPL loader. The text put in above has no CRC
    // line of its own, yet the check on the saved file has to give 0.
    ASSERT_EQ(program.Load(ReadText(File("b.stp"))), 0);
    uint16_t expected = 0, actual = 0;
    EXPECT_EQ(program.CheckCrc(expected, actual), 0);
}

// The proposal is cut before the first ".svf" anywhere in the path, in any
// case, and its file name is lowered; the folders keep their case.
TEST(SvfConversion, TheProposedNameIsCutAtTheFirstSvfAndLowered)
{
    // In "/x.svf/a.svf" the first ".svf" is at 2, in the folder, so "/x" is left and becomes
    // "/x.stp". In "/Data/X.Svf/A.svf" the cut leaves "/Data/X", and only the part after the last
    // slash is lowered. "/d/NoExt" has nothing to cut, so the whole name is lowered and ".stp"
    // added.
    struct Case {
        const char* source;
        const char* proposed;
    } cases[] = {
        {"/Data/Board.SVF", "/Data/board.stp"},
        {"/x.svf/a.svf", "/x.stp"},
        {"/Data/X.Svf/A.svf", "/Data/x.stp"},
        {"/d/a.b.svf", "/d/a.b.stp"},
        {"/d/A.svf.bak", "/d/a.stp"},
        {"/d/NoExt", "/d/noext.stp"},
        {"Rel.SVF", "rel.stp"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(staplstepper::ProposedStaplName(c.source), c.proposed) << c.source;
}

// Uses a shell script as the converter, so these tests need /bin/sh but no installed svf2stp.
class Conversion : public Folder {
protected:
    // A stand-in for the outside converter: writes a line into the output
    // and ends with the code asked.
    std::string StandIn(int exitCode)
    {
        // The file has the name FindSvfConverter looks for, and each call writes the same path. A
        // later StandIn therefore replaces the script of an earlier one.
        const std::string tool = File("bin/svf2stp");
        // The script takes the argument after -of and passes over the others. Its quotes keep an
        // output name with blanks in one piece.
        WriteText(tool, "#!/bin/sh\n"
                        "out=\"\"\nwhile [ $# -gt 0 ]; do case \"$1\" in -of) out=\"$2\"; shift;; esac; shift; done\n"
                        "printf \"' converted\\n\" > \"$out\"\nexit " +
                            std::to_string(exitCode) + "\n");
        ::chmod(tool.c_str(), 0755);
        return tool;
    }
};

// Goes through the checks in their order. Each step mends just what the last message complained
// of, so a new message also shows that the earlier checks now pass.
TEST_F(Conversion, ChecksBeforeTheRunLeaveTheOutputAlone)
{
    staplstepper::SvfConversion c;
    EXPECT_EQ(staplstepper::CheckSvfConversion(c), "Please enter the source SVF Filename.\r\n");
    c.source = File("none.svf");
    EXPECT_EQ(staplstepper::CheckSvfConversion(c), "Error openning " + c.source);
    WriteText(File("in.svf"), "SIR 8 TDI (FF);\n");
    c.source = File("in.svf");
    EXPECT_EQ(staplstepper::CheckSvfConversion(c), "Please enter the output STP Filename.\r\n");
    // Neither the file nor its folder exists, so the check falls to the folder, which cannot be
    // written.
    c.output = File("no/folder/out.stp");
    EXPECT_EQ(staplstepper::CheckSvfConversion(c), "Error openning " + c.output);
    c.output = File("out.stp");
    WriteText(c.output, "kept");
    // No tool is set yet, so the message falls back to the bare program name.
    EXPECT_EQ(staplstepper::CheckSvfConversion(c), "Error running svf2stp");
    EXPECT_EQ(ReadText(c.output), "kept") << "the output is not emptied";
    // With nothing in bin the search goes on through PATH. The empty answer therefore needs a
    // machine that has no svf2stp there.
    EXPECT_EQ(staplstepper::FindSvfConverter(File("bin")), "");
    StandIn(0);
    // The same call now finds the script, as the program's own folder is tried before PATH.
    EXPECT_EQ(staplstepper::FindSvfConverter(File("bin")), File("bin/svf2stp"));
}

TEST_F(Conversion, TheConverterRunsByArgumentsAndItsExitCodeDecides)
{
    // Both names hold a blank. They reach the converter whole only because they are passed as
    // separate arguments and not as one command line.
    WriteText(File("in put.svf"), "SIR 8 TDI (FF);\n");
    staplstepper::SvfConversion c{StandIn(0), File("in put.svf"), File("out put.stp"), true};
    EXPECT_EQ(staplstepper::SvfConverterArguments(c),
              (std::vector<std::string>{"-if", c.source, "-of", c.output, "-comment"}));
    ASSERT_EQ(staplstepper::CheckSvfConversion(c), "");
    EXPECT_EQ(staplstepper::RunSvfConversion(c, File("bin")), "Build STP file " + c.output + " is successful.\r\n");
    EXPECT_EQ(ReadText(c.output), "' converted\n");
    // This script writes its output just as before and then ends with 3. The file is there, so the
    // message can only come from the exit code.
    c.tool = StandIn(3);
    EXPECT_EQ(staplstepper::RunSvfConversion(c, File("bin")), "Build STP file " + c.output + " is unsuccessful.\r\n");
}

// A converter that fails before it writes leaves the output empty, not the
// conversion of an earlier run that Close would open as its result.
TEST_F(Conversion, AFailedConversionKeepsTheOlderOutputAndSaysItFailed)
{
    WriteText(File("in.svf"), "SIR 8 TDI (FF);\n");
    const std::string tool = File("bin/svf2stp");
    // Unlike StandIn, this script ends without writing anything.
    WriteText(tool, "#!/bin/sh\nexit 3\n");
    ::chmod(tool.c_str(), 0755);
    staplstepper::SvfConversion c{tool, File("in.svf"), File("out.stp"), false};
    // The older output also has to pass the check: an existing file is accepted when it may be
    // written.
    WriteText(c.output, "ACTION OLD = P;\n");
    ASSERT_EQ(staplstepper::CheckSvfConversion(c), "");
    // Starts as true, so that a false afterwards proves the run has set it.
    bool succeeded = true;
    EXPECT_EQ(staplstepper::RunSvfConversion(c, File("bin"), &succeeded),
              "Build STP file " + c.output + " is unsuccessful.\r\n");
    EXPECT_FALSE(succeeded);
    // The old text survives because neither the check nor the run touches the output themselves;
    // writing it is left to the converter.
    EXPECT_EQ(ReadText(c.output), "ACTION OLD = P;\n");
}

} // namespace
