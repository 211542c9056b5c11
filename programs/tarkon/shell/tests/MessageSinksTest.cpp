/*
 * Drives the message sinks and the host callbacks through a TestShell, whose recording windows,
 * console file, error file and log file can be read back afterwards. The two mode flags in the
 * context and the log file's name decide which sink takes a text and in what form, so the tests
 * set these first, then send texts, then compare. The callback tests register the context with the
 * platform and call by name, as a host library would; their texts end in the same pane, console
 * and log.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/system/HostCallbacks.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

using shelltest::kStamp;
using shelltest::TestShell;

// A text that points to the log file, and the same text as it reads once that hint is cut. The
// blank before the parenthesis stays, hence the blank before the line end in the second.
constexpr const char* kHinted = "Device 1 failed. (see log file for more details)\r\n";
constexpr const char* kUnhinted = "Device 1 failed. \r\n";

enum class Mode { kWindow, kCommandLine, kMessageMode };

// Window mode clears both flags, the plain command line sets only the first, and message mode sets
// both. Message mode is therefore a command line that also shows what DisplayMessage says.
void SetMode(tarkon::ShellContext& c, Mode mode)
{
    c.g_bCommandLineMode = mode != Mode::kWindow;
    c.g_bConsoleOutput = mode == Mode::kMessageMode;
}

TEST(MessageSinks, EachSinkInEachModeWithAndWithoutALogFile)
{
    struct Case {
        Mode mode;
        bool log;
        std::vector<std::string> boxes;
        std::string console;
        std::string pane;
        std::string logText;
        std::string errors;
    };
    // Two copies, because in message mode the console collects the text from two of the calls
    // below.
    const std::string both = std::string(kHinted) + kHinted;
    // The stamped line of DisplayMessage, then the raw text of WriteLogMessage.
    const std::string stamped = std::string(kStamp) + kUnhinted + "\r\n" + kUnhinted;
    // The hint survives on the box, console and error stream only while there is a log to look in.
    // The pane shows it either way, and the log never holds it, since a reader of the log needs no
    // pointer to it. A plain command line sends the box's text to the error stream and leaves
    // DisplayMessage to the log alone.
    const Case cases[] = {
        {Mode::kWindow, true, {kHinted}, "", kHinted, stamped, ""},
        {Mode::kWindow, false, {kUnhinted}, "", kHinted, "", ""},
        {Mode::kCommandLine, true, {}, kHinted, "", stamped, kHinted},
        {Mode::kCommandLine, false, {}, kUnhinted, "", "", kUnhinted},
        {Mode::kMessageMode, true, {}, both, "", stamped, ""},
        {Mode::kMessageMode, false, {}, std::string(kUnhinted) + kUnhinted, "", "", ""},
    };
    for (const Case& c : cases) {
        TestShell shell;
        SetMode(shell.context, c.mode);
        if (c.log)
            shell.UseLog();
        // All sinks get the same text, so the expected log also proves that the box and the
        // console message add nothing to it: it holds one stamped entry and one raw one.
        DisplayMessageBox(shell.context, kHinted);
        DisplayConsoleMessage(shell.context, kHinted);
        DisplayMessage(shell.context, kHinted);
        WriteLogMessage(shell.context, kHinted);
        // The loop reports every row from the same lines, so the mode's number and the log state
        // tell which row failed.
        const std::string what = "mode " + std::to_string(static_cast<int>(c.mode)) + (c.log ? " log" : " no log");
        EXPECT_EQ(shell.ui.Texts("box"), c.boxes) << what;
        EXPECT_EQ(shell.Console(), c.console) << what;
        EXPECT_EQ(shell.Errors(), c.errors) << what;
        EXPECT_EQ(shell.ui.Pane(), c.pane) << what;
        if (c.log)
            EXPECT_EQ(shell.Log(), c.logText) << what;
        else
            EXPECT_FALSE(std::filesystem::exists(shell.folder.File("Tarkon.log"))) << what;
    }
}

// Start-up hands its errors to the box and to the console: where both
// streams are one file the text shows once, in whichever order it came.
TEST(MessageSinks, ATextForBoxAndConsoleShowsOnceWhereTheStreamsAreOneFile)
{
    for (const bool boxFirst : {true, false}) {
        TestShell shell;
        SetMode(shell.context, Mode::kCommandLine);
        // Only the context's pointer moves. TestShell keeps its own handle to the error file and
        // closes each file once.
        shell.context.errorOut = shell.console;
        if (boxFirst)
            DisplayMessageBox(shell.context, "Cannot go on.\r\n");
        DisplayConsoleMessage(shell.context, "Cannot go on.\r\n");
        if (!boxFirst)
            DisplayMessageBox(shell.context, "Cannot go on.\r\n");
        // A later, separate report of the same text still shows.
        DisplayMessageBox(shell.context, "Cannot go on.\r\n");
        // Three calls leave two copies: the box and console pair counts as one, whichever came
        // first, and the last box shows again. A repeat is thus swallowed once, not for good.
        EXPECT_EQ(shell.Console(), "Cannot go on.\r\nCannot go on.\r\n") << boxFirst;
    }
}

TEST(MessageSinks, QuestionsAskOnlyInWindowModeAndTakeYesOnTheCommandLine)
{
    for (Mode mode : {Mode::kCommandLine, Mode::kMessageMode}) {
        TestShell shell;
        SetMode(shell.context, mode);
        // The queued answers are the opposite of what is expected, so a yes here can't have come
        // from the window.
        shell.ui.answers = {tarkon::kAnswerNo, tarkon::kAnswerCancel};
        EXPECT_TRUE(DisplayYesNoBox(shell.context, "Continue?"));
        EXPECT_EQ(DisplayYesNoCancelBox(shell.context, "Save?"), 1);
        EXPECT_TRUE(shell.ui.Events().empty());
        EXPECT_EQ(shell.Console(), "");
    }
    TestShell shell;
    // Answers are taken in order: No gives false, Cancel gives 2 and Yes gives 1. No mode is set,
    // because a new TestShell starts in window mode.
    shell.ui.answers = {tarkon::kAnswerNo, tarkon::kAnswerCancel, tarkon::kAnswerYes};
    EXPECT_FALSE(DisplayYesNoBox(shell.context, "Continue?"));
    EXPECT_EQ(DisplayYesNoCancelBox(shell.context, "Save?"), 2);
    EXPECT_EQ(DisplayYesNoCancelBox(shell.context, "Save?"), 1);
    // Only the two-button question is recorded under this name; the two "Save?" questions are not
    // among its texts.
    EXPECT_EQ(shell.ui.Texts("yesno"), std::vector<std::string>{"Continue?"});
}

// The leading ">:" is dropped for the pane but kept in the log and on the console.
TEST(MessageSinks, PanePrefixIsShownOnlyOutsideThePane)
{
    TestShell shell;
    shell.UseLog();
    DisplayMessage(shell.context, ">:Scanning...\r\n");
    EXPECT_EQ(shell.ui.Pane(), "Scanning...\r\n");
    EXPECT_EQ(shell.Log(), std::string(kStamp) + ">:Scanning...\r\n\r\n");

    TestShell console;
    SetMode(console.context, Mode::kMessageMode);
    DisplayMessage(console.context, ">:Scanning...\r\n");
    EXPECT_EQ(console.Console(), ">:Scanning...\r\n");
}

TEST(MessageSinks, APaneThatWouldReachTheCapStartsAgainWithTheNewText)
{
    const std::string twenty(20, 'n');
    struct Case {
        std::size_t before;
        std::string after;
    };
    // The check counts one more than the text's 20 characters. With 19978 in the pane the sum is
    // 19999 and the text is appended; with 19979 it is 20000, so the old content goes and only the
    // new 20 characters remain.
    const Case cases[] = {
        {19990, twenty},
        {19978, std::string(19978, 'o') + twenty}, // 19978 + 21 stays below the cap
        {19979, twenty},
        {100, std::string(100, 'o') + twenty},
    };
    for (const Case& c : cases) {
        TestShell shell;
        // Old content is all 'o' and the new text all 'n', so the result shows which of them
        // survived.
        shell.ui.SetPane(std::string(c.before, 'o'));
        DisplayMessage(shell.context, twenty);
        EXPECT_EQ(shell.ui.Pane(), c.after) << c.before;
    }
}

TEST(MessageSinks, WithoutAChainWindowOnlyTheLogLineIsWritten)
{
    TestShell shell;
    shell.UseLog();
    shell.ui.hasChainWindow = false;
    DisplayMessage(shell.context, "Done.");
    EXPECT_EQ(shell.ui.Pane(), "");
    // A text without a line end gets exactly one in the log; the sink adds it without looking at
    // how the text ends.
    EXPECT_EQ(shell.Log(), std::string(kStamp) + "Done.\r\n");
}

TEST(MessageSinks, TextsAreNeverFormats)
{
    TestShell shell;
    SetMode(shell.context, Mode::kMessageMode);
    // Percent signs must come out as they are. Used as a printf format, %s and %n would read or
    // write through arguments that were not passed.
    DisplayMessage(shell.context, "100%s done %d %n\r\n");
    DisplayConsoleMessage(shell.context, "%x%%\r\n");
    EXPECT_EQ(shell.Console(), "100%s done %d %n\r\n%x%%\r\n");
}

TEST(MessageSinks, EmptyAndNullTextsShowAndLogNothing)
{
    TestShell shell;
    shell.UseLog();
    DisplayMessage(shell.context, "");
    DisplayMessage(shell.context, static_cast<const char*>(nullptr));
    WriteLogMessage(shell.context, static_cast<const char*>(nullptr));
    DisplayMessageBox(shell.context, static_cast<const char*>(nullptr));
    // ReadText gives an empty string for a missing file too, so this holds whether or not the log
    // was created.
    EXPECT_EQ(shell.Log(), "");
    EXPECT_EQ(shell.ui.Pane(), "");
    EXPECT_TRUE(shell.ui.Events().empty());
}

TEST(MessageSinks, ALogThatCannotOpenIsTriedAgainAtEveryMessage)
{
    TestShell shell;
    // The folder "missing" does not exist, so opening the log fails until it is made below.
    shell.context.g_strLogFileName = shell.folder.File("missing/Tarkon.log");
    DisplayMessage(shell.context, "one");
    WriteLogMessage(shell.context, "two");
    EXPECT_EQ(shell.ui.Texts("box"), (std::vector<std::string>{"Unable to open Log file for writing\r\n",
                                                              "Unable to open Log file for writing\r\n"}));
    EXPECT_EQ(shell.ui.Pane(), "one"); // the pane still shows it

    std::filesystem::create_directories(shell.folder.File("missing"));
    DisplayMessage(shell.context, "three");
    // The log opens as soon as its folder exists, with no reset needed. The texts that failed
    // earlier are not written later.
    EXPECT_EQ(shell.Log(), std::string(kStamp) + "three\r\n");

    // On the command line the same failure opens no window.
    TestShell quiet;
    SetMode(quiet.context, Mode::kCommandLine);
    quiet.context.g_strLogFileName = quiet.folder.File("missing/Tarkon.log");
    DisplayMessage(quiet.context, "one");
    EXPECT_TRUE(quiet.ui.Events().empty());
}

TEST(HostCallbacks, CableTextsGetCrLfInThePaneStayUnchangedOnTheConsoleAndNeverReachTheLog)
{
    TestShell shell;
    shell.UseLog();
    tarkon::RegisterHostCallbacks(shell.context);
    char text[] = "TDO mismatch\nat bit 3\r\n";
    EXPECT_TRUE(platform::CallHostCallback("DisplayDLLMessage", text));
    // Each "\n" becomes "\r\n" without regard to what stands before it, so the "\r\n" at the end
    // turns into "\r\r\n".
    EXPECT_EQ(shell.ui.Pane(), "TDO mismatch\r\nat bit 3\r\r\n");

    // The mode is changed after registering, and the callback follows it: it reads the context at
    // each call.
    SetMode(shell.context, Mode::kMessageMode);
    EXPECT_TRUE(platform::CallHostCallback("DisplayDLLMessage", text));
    EXPECT_EQ(shell.Console(), "TDO mismatch\nat bit 3\r\n");
    SetMode(shell.context, Mode::kCommandLine);
    EXPECT_TRUE(platform::CallHostCallback("DisplayDLLMessage", text));
    // Still the one copy from message mode: a plain command line shows nothing, though the
    // callback is found and the call returns true.
    EXPECT_EQ(shell.Console(), "TDO mismatch\nat bit 3\r\n");
    EXPECT_EQ(shell.Log(), "");
    tarkon::UnregisterHostCallbacks();
    EXPECT_FALSE(platform::CallHostCallback("DisplayDLLMessage", text));
}

TEST(HostCallbacks, VectorScriptLinesGoThroughDisplayMessage)
{
    TestShell shell;
    shell.UseLog();
    tarkon::RegisterHostCallbacks(shell.context);
    char line[] = "Re-initialize: Erasing...";
    platform::CallHostCallback("DisplayvgDLLMessage", line);
    // The callback puts a blank in front and a line end behind. DisplayMessage then adds its own
    // line end in the log, which is why two stand there.
    EXPECT_EQ(shell.ui.Pane(), " Re-initialize: Erasing...\r\n");
    EXPECT_EQ(shell.Log(), std::string(kStamp) + " Re-initialize: Erasing...\r\n\r\n");

    // A text longer than the line is cut, and the line still ends.
    std::string longText(400, 'x');
    platform::CallHostCallback("DisplayvgDLLMessage", longText.data());
    // The last 255 characters are the whole line: 1 blank, 252 of the 400 letters and 2 for the
    // line end.
    EXPECT_EQ(shell.ui.Pane().substr(shell.ui.Pane().size() - 255), " " + std::string(252, 'x') + "\r\n");
}

TEST(HostCallbacks, AStopRequestReachesTheVectorScriptAtItsNextAddress)
{
    TestShell shell;
    std::atomic<bool> vecScriptStop{false};
    shell.context.g_pbVecScriptStop = &vecScriptStop;
    tarkon::RegisterHostCallbacks(shell.context);

    platform::CallHostCallback("DisplayvgDLLRetCode", 0x1000);
    EXPECT_EQ(shell.context.g_nProgressAddress, 0x1000);
    EXPECT_FALSE(vecScriptStop);

    shell.context.g_bStopRequested = true; // the user confirmed "Abort Operation?"
    // Setting the request alone does not touch the script's flag. It is passed on by the next
    // address callback, which still records its address.
    EXPECT_FALSE(vecScriptStop);
    platform::CallHostCallback("DisplayvgDLLRetCode", 0x2000);
    EXPECT_TRUE(vecScriptStop);
    EXPECT_EQ(shell.context.g_nProgressAddress, 0x2000);
}

TEST(HostCallbacks, AContextGoingAwayTakesItsCallbacksWithIt)
{
    {
        // The inner block ends the context's life before the last checks. Callbacks left
        // registered would point to a context that no longer exists.
        TestShell shell;
        tarkon::RegisterHostCallbacks(shell.context);
        EXPECT_NE(platform::FindHostTextCallback("DisplayDLLMessage"), nullptr);
    }
    EXPECT_EQ(platform::FindHostTextCallback("DisplayDLLMessage"), nullptr);
    EXPECT_EQ(platform::FindHostValueCallback("DisplayvgDLLRetCode"), nullptr);
}

} // namespace
