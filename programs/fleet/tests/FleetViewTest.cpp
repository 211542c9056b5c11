// The main window's state without its window, and the message sinks.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/system/Clock.h"
#include "programs/fleet/FleetOutput.h"
#include "programs/fleet/FleetSettings.h"
#include "programs/fleet/FleetUi.h"
#include "programs/fleet/FleetView.h"
#include "programs/fleet/JOBProject.h"
#include "programs/fleet/tests/FleetTestSupport.h"
#include "programs/fleet/tests/ScriptedChildren.h"

namespace {

using fleet::BoardState;

// Drives FleetView without a window, real children or real time. RecordingUi keeps what the view
// shows and supplies the answers a user would give. The scripted children and the view share one
// virtual clock, so both see the same time.
class FleetViewState : public ::testing::Test {
protected:
    // Until the view is ready, messages do not reach the status text.
    FleetViewState() { m_out.SetViewReady(true); }

    // Declared ahead of m_children and m_view, which are both constructed with it.
    platform::VirtualClock m_clock;
    fleettest::Folder m_folder;
    fleet::RecordingUi m_ui;
    fleet::FleetOutput m_out{m_ui};
    fleettest::ScriptedChildren m_children{m_clock};
    fleettest::FakeCables m_cables;
    fleet::FleetView m_view{m_ui, m_out, m_children, m_cables, m_clock, {fleettest::BinDir(), ""}};
};

TEST_F(FleetViewState, CheckingABoardInAnEmptyWindowMakesAJob)
{
    // The argument is the board's position, not an index: position 5 becomes the one board at
    // index 0. The first toggle also creates the project and its chain.
    m_view.ToggleBoard(5);
    ASSERT_NE(m_view.Project(), nullptr);
    ASSERT_EQ(m_view.Project()->GetChainCount(), 1);
    const JOBChain& chain = *m_view.Project()->GetChain(0);
    ASSERT_EQ(chain.GetBoardCount(), 1);
    EXPECT_EQ(chain.GetBoard(0)->GetPos(), 5);
    EXPECT_TRUE(chain.GetBoard(0)->GetActive());
    EXPECT_TRUE(m_view.Modified());
    // The title is the job's path followed by a star while there are unsaved changes. This job has
    // no path yet, so the star stands alone.
    EXPECT_EQ(m_ui.title, "*");
    EXPECT_EQ(m_ui.Board(5).state, BoardState::Idle);
}

TEST_F(FleetViewState, UncheckingShowsZeroButKeepsTheCounts)
{
    m_view.ToggleBoard(2);
    // The pointer is used across the toggles below. That works because unchecking makes the board
    // inactive and does not remove it from the chain.
    JOBChainBoard* b = m_view.Project()->GetChain(0)->GetBoard(0);
    b->SetPassCounter(12);
    b->SetFailCounter(3);
    m_view.ToggleBoard(2);
    // The window shows 0 for an unchecked board, while the job keeps 12 and shows it again once
    // the board is checked.
    EXPECT_EQ(m_ui.Board(2).pass, 0);
    EXPECT_FALSE(b->GetActive());
    EXPECT_EQ(b->GetPassCounter(), 12);
    m_view.ToggleBoard(2);
    EXPECT_EQ(m_ui.Board(2).pass, 12);
    EXPECT_EQ(m_ui.Board(2).fail, 3);
}

TEST_F(FleetViewState, AllChecksEveryBoardThenNone)
{
    m_view.ToggleBoard(1);
    m_view.ToggleBoard(3);
    // With some boards checked, here 1 and 3, the command checks the rest. It unchecks only when
    // all eight are checked, as in the second call.
    m_view.SelectAllBoards();
    for (int k = 1; k <= 8; ++k)
        EXPECT_TRUE(m_view.BoardChecked(k) && m_ui.Board(k).checked) << k;
    m_view.SelectAllBoards();
    for (int k = 1; k <= 8; ++k)
        EXPECT_FALSE(m_view.BoardChecked(k) || m_ui.Board(k).checked) << k;
}

TEST_F(FleetViewState, TheModeButtonsBeforeAnyJobChangeOnlyTheButtons)
{
    m_view.ClickModeButton();
    // Without a project there is nowhere to store the mode, so the click changes the button alone.
    // The job made by the next toggle starts with its own default, which is serial.
    EXPECT_FALSE(m_ui.serial);
    m_view.ToggleBoard(1);
    EXPECT_TRUE(m_view.Project()->GetSerialProgramMode());
}

TEST_F(FleetViewState, OpenSaveAndReopenKeepTheJob)
{
    const std::string path = m_folder.File("line.job");
    m_view.ToggleBoard(4);
    // The fields are the chain file, its time, the reference, the cable, the port address and the
    // port identifier.
    m_view.ApplyBoardSetup(4, {"/jobs/b4.xcf", "12/29/26 03:00:00", "Left fixture", "USB2", "FTUSB-3", "port 4"});
    // The blanks around the text are gone after saving and reopening, as the check on the second
    // window shows.
    m_ui.comment = "  night shift  ";
    m_ui.savePath = m_folder.File("line"); // no extension: ".job" is added
    m_view.SaveJob(); // no ".JOB" in the title: asks for a name
    EXPECT_EQ(m_view.JobPath(), path);
    EXPECT_FALSE(m_view.Modified());
    EXPECT_EQ(m_ui.title, path);

    // A second window with its own sinks, so what it shows can come only from the file.
    fleet::RecordingUi ui;
    fleet::FleetOutput out(ui);
    fleet::FleetView other(ui, out, m_children, m_cables, m_clock, {fleettest::BinDir(), ""});
    // Preset, so that the check below proves that opening a job replaces the comment field.
    ui.comment = "kept";
    ASSERT_EQ(other.OpenJob(path), 1);
    EXPECT_EQ(ui.comment, "night shift");
    EXPECT_TRUE(other.BoardChecked(4));
    EXPECT_EQ(ui.Board(4).state, BoardState::Idle);
    const JOBChainBoard* b = other.Project()->GetChain(0)->GetBoard(0);
    EXPECT_STREQ(b->GetRef(), "Left fixture");
    EXPECT_STREQ(b->GetPortID(), "port 4");
    EXPECT_EQ(ui.recent, (std::vector<std::string>{path}));
    EXPECT_FALSE(other.Modified());
}

TEST_F(FleetViewState, AnInvalidJobFileIsReportedWithTheReadersErrors)
{
    const std::string path = m_folder.File("bad.job");
    // Pos stands directly in Chain and not in a Board, the misplaced element that JobCodec
    // refuses.
    fleettest::WriteText(path, "<?xml version='1.0'?>\n<!DOCTYPE qorJOB SYSTEM \"QorJOB.dtd\">\n"
                               "<qorJOB><Chain><Pos>1</Pos></Chain></qorJOB>\n");
    EXPECT_EQ(m_view.OpenJob(path), 0);
    EXPECT_EQ(m_view.Project(), nullptr);
    ASSERT_EQ(m_ui.boxes.size(), 1u);
    // rfind with position 0 looks at the start of the text alone, so a result of 0 means "begins
    // with". The path and the verdict come first, the reader's own texts after them.
    EXPECT_EQ(m_ui.boxes[0].rfind("\r\nJOB file: " + path + " is invalid.\r\n", 0), 0u) << m_ui.boxes[0];
    EXPECT_NE(m_ui.boxes[0].find("An element of the job file stands in a place where it does not belong."),
              std::string::npos)
        << m_ui.boxes[0];

    // A file that is not there also gives 0, but silently: the number of boxes stays at 1.
    EXPECT_EQ(m_view.OpenJob(m_folder.File("missing.job")), 0); // no message
    EXPECT_EQ(m_ui.boxes.size(), 1u);
}

TEST_F(FleetViewState, AFailedSaveKeepsTheModifiedMark)
{
    const std::string path = m_folder.File("held.job");
    m_view.ToggleBoard(1);
    m_ui.savePath = path;
    m_view.SaveJobAs();
    ASSERT_FALSE(m_view.Modified());
    // The byte E9 announces a longer UTF-8 sequence, but the text ends there. The codec refuses
    // it, which makes the save fail after the job already has a name.
    m_view.Project()->SetComment("caf\xE9"); // cannot stand in the file
    // An empty comment field leaves the project's comment alone when saving. A filled one would
    // take its place, and the save would succeed.
    m_ui.comment.clear();
    // Marks the job as modified again after the good save, so there is a mark to keep.
    m_view.ToggleBoard(2);
    const std::string before = fleettest::ReadText(path);
    m_view.SaveJob();
    EXPECT_TRUE(m_view.Modified());
    EXPECT_EQ(m_ui.title.back(), '*');
    // The failed save must leave the earlier file as it was, byte for byte.
    EXPECT_EQ(fleettest::ReadText(path), before);
    ASSERT_EQ(m_ui.boxes.size(), 1u);
    EXPECT_EQ(m_ui.boxes[0].rfind("\r\nJOB file: " + path + " is invalid\r\n", 0), 0u) << m_ui.boxes[0];
    // The codec's texts are the job file's, not a chain file's.
    EXPECT_NE(m_ui.boxes[0].find("A text of the job is no UTF-8"), std::string::npos) << m_ui.boxes[0];
    EXPECT_EQ(m_ui.boxes[0].find("chain file"), std::string::npos) << m_ui.boxes[0];
}

TEST_F(FleetViewState, CounterResets)
{
    m_view.ToggleBoard(1);
    m_view.ToggleBoard(2);
    JOBChain* chain = m_view.Project()->GetChain(0);
    for (int i = 0; i < 2; ++i)
        chain->GetBoard(i)->SetPassCounter(9);
    m_view.Project()->SetCounter(4);
    // Clears the mark left by the toggles, so the next checks show which reset sets it: resetting
    // the process counter does not, resetting a board does.
    m_view.SetModified(false);
    m_view.ResetProcessCounter();
    EXPECT_EQ(m_view.Project()->GetCounter(), 0);
    EXPECT_FALSE(m_view.Modified());
    // Takes the position: board 2 is index 1, and board 1 keeps its 9.
    m_view.ResetBoardCounter(2);
    EXPECT_EQ(chain->GetBoard(1)->GetPassCounter(), 0);
    EXPECT_EQ(chain->GetBoard(0)->GetPassCounter(), 9);
    EXPECT_TRUE(m_view.Modified());
    m_view.ResetAllCounters();
    EXPECT_EQ(chain->GetBoard(0)->GetPassCounter(), 0);
}

TEST_F(FleetViewState, ClosingWithUnsavedChangesAsksFirst)
{
    EXPECT_TRUE(m_view.QueryClose()); // nothing changed: no question
    EXPECT_TRUE(m_ui.questions.empty());
    m_view.ToggleBoard(1);
    // The answers are used in order, one for each question: 2 is Cancel, 0 is No, 1 is Yes.
    m_ui.answers = {2, 0, 1};
    EXPECT_FALSE(m_view.QueryClose()); // Cancel: stays open, unsaved
    EXPECT_TRUE(m_view.Modified());
    EXPECT_TRUE(m_view.QueryClose()); // No
    // No lets the window close but saves nothing, so the mark stays and the next call asks again.
    EXPECT_TRUE(m_view.Modified());
    // Needed from here on: the job has no name, so Yes leads to the save dialog.
    m_ui.savePath = m_folder.File("closing.job");
    EXPECT_TRUE(m_view.QueryClose()); // Yes: saved first
    EXPECT_FALSE(m_view.Modified());
    EXPECT_TRUE(std::filesystem::exists(m_folder.File("closing.job")));
    EXPECT_EQ(m_ui.questions[0], "Save current configuration setup?");
}

TEST_F(FleetViewState, YesWhoseSaveDidNotHappenKeepsTheProgramOpen)
{
    m_view.ToggleBoard(1);
    m_ui.answers = {1};
    m_ui.savePath.clear(); // the save dialog is cancelled
    // The answer Yes does not decide it. What counts is whether the job was saved, and after a
    // cancelled dialog it was not.
    EXPECT_FALSE(m_view.QueryClose());
    EXPECT_TRUE(m_view.Modified());
}

// Open over unsaved changes asks as closing does: Cancel and a save that did
// not happen keep the job shown; No drops it; Yes keeps it on disk first.
TEST_F(FleetViewState, OpeningOverUnsavedChangesAsksFirst)
{
    const std::string other = m_folder.File("other.job");
    {
        fleet::RecordingUi ui;
        fleet::FleetOutput out(ui);
        fleet::FleetView writer(ui, out, m_children, m_cables, m_clock, {fleettest::BinDir(), ""});
        // Board 7 in this file and board 2 in the job shown: which of them is checked tells which
        // job the window holds.
        writer.ToggleBoard(7);
        ui.savePath = other;
        writer.SaveJobAs();
    }
    m_view.ToggleBoard(2); // a new job, never saved
    struct Case {
        const char* name;
        std::vector<int> answers;
        std::string savePath;
        int opened;
    };
    // Both cases must leave the job as it is, so they can run one after the other on the same
    // window.
    const Case cases[] = {
        {"cancel", {2}, "", 0},
        {"yes, save dialog cancelled", {1}, "", 0},
    };
    for (const Case& c : cases) {
        m_ui.answers = c.answers;
        m_ui.savePath = c.savePath;
        EXPECT_EQ(m_view.OpenJobAsking(other), c.opened) << c.name;
        EXPECT_TRUE(m_view.BoardChecked(2) && m_view.Modified()) << c.name;
    }
    // This time the dialog gets a name: the old job goes to kept.job, and then the other one is
    // opened.
    m_ui.answers = {1};
    m_ui.savePath = m_folder.File("kept.job");
    ASSERT_EQ(m_view.OpenJobAsking(other), 1);
    EXPECT_TRUE(m_view.BoardChecked(7));
    EXPECT_FALSE(m_view.BoardChecked(2));
    EXPECT_FALSE(m_view.Modified());
    // Reads kept.job in a fresh window to show that board 2 reached the disk before its job was
    // replaced.
    fleet::RecordingUi ui;
    fleet::FleetOutput out(ui);
    fleet::FleetView kept(ui, out, m_children, m_cables, m_clock, {fleettest::BinDir(), ""});
    ASSERT_EQ(kept.OpenJob(m_folder.File("kept.job")), 1);
    EXPECT_TRUE(kept.BoardChecked(2));

    m_view.ToggleBoard(3);
    m_ui.answers = {0};
    ASSERT_EQ(m_view.OpenJobAsking(m_folder.File("kept.job")), 1); // No: the change goes
    // kept.job holds board 2 alone, so board 3 disappears with the dropped change.
    EXPECT_FALSE(m_view.BoardChecked(3));
    EXPECT_EQ(m_ui.questions.back(), "Save current configuration setup?");
}

TEST_F(FleetViewState, DetailsShowTheBoardsSetupAndOkTakesItOver)
{
    m_view.ToggleBoard(6);
    m_view.ApplyBoardSetup(6, {"/jobs/b6.xcf", "01/02/27 10:00:00", "Right", "USB2", "FTUSB-5", "bus 6"});
    m_view.Project()->GetChain(0)->GetBoard(0)->SetPassCounter(3);
    m_view.SetModified(false);

    // No answer is set yet, which stands for a cancelled dialog. The dialog was still filled with
    // the board's current values.
    m_view.EditBoard(6); // cancelled: nothing changes
    ASSERT_EQ(m_ui.boardSetups.size(), 1u);
    EXPECT_EQ(m_ui.boardSetups[0].first, 6);
    EXPECT_EQ(m_ui.boardSetups[0].second.port, "FTUSB-5");
    EXPECT_EQ(m_ui.boardSetups[0].second.ref, "Right");
    EXPECT_FALSE(m_view.Modified());

    m_ui.boardSetupAnswer = fleet::BoardSetup{"/jobs/new.xcf", "t", "Left", "USB2", "FTUSB-1", "bus 2"};
    m_view.EditBoard(6);
    const JOBChainBoard* b = m_view.Project()->GetChain(0)->GetBoard(0);
    EXPECT_STREQ(b->GetFile(), "/jobs/new.xcf");
    EXPECT_STREQ(b->GetPortAdd(), "FTUSB-1");
    EXPECT_STREQ(b->GetPortID(), "bus 2");
    EXPECT_EQ(b->GetPassCounter(), 0); // a new setup counts anew
    EXPECT_TRUE(m_view.Modified());

    m_view.EditBoard(1); // no such board: shown empty, OK changes nothing
    EXPECT_TRUE(m_ui.boardSetups.back().second.file.empty());
    // EditBoard does not create a board as ToggleBoard does: the chain still holds board 6 alone.
    EXPECT_EQ(m_view.Project()->GetChain(0)->GetBoardCount(), 1);
}

TEST(FleetArguments, AFolderOpensNoJobAFileOpensIt)
{
    fleettest::Folder folder;
    const std::string job = folder.File("line.job");
    // An empty file will do, because JobArgument looks at the path and not at the content.
    fleettest::WriteText(job, "");
    EXPECT_EQ(fleet::JobArgument({}), "");
    EXPECT_EQ(fleet::JobArgument({folder.Path()}), ""); // as Tarkon starts the station
    // The first argument counts, further ones are ignored.
    EXPECT_EQ(fleet::JobArgument({job, "more"}), job);
    // A path that does not exist is passed on unchanged. OpenJob then deals with it and returns 0.
    EXPECT_EQ(fleet::JobArgument({folder.File("missing.job")}), folder.File("missing.job"));
}

TEST(FleetOutput, WithoutALogTheHintIsDroppedAndNothingIsWritten)
{
    fleet::RecordingUi ui;
    fleet::FleetOutput out(ui);
    out.DisplayMessageBox("Cable missing (see log file for more details)");
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The hint is cut from its opening bracket on, so the blank before it stays.
    EXPECT_EQ(ui.boxes[0], "Cable missing ");
    out.DisplayMessage("status only");
    EXPECT_EQ(ui.status, ""); // no view yet
    // With no log file there is nothing to view or clear.
    EXPECT_FALSE(out.LogCommandsEnabled());
    out.SetViewReady(true);
    out.DisplayMessage("No cable (see log file for more details)\r\n");
    EXPECT_EQ(ui.status, "No cable \r\n") << "the status window is not sent to a log that is not written";
}

TEST(FleetOutput, TheLogTakesMessagesBeforeTheViewExists)
{
    fleettest::Folder folder;
    fleet::RecordingUi ui;
    fleet::FleetOutput out(ui);
    const std::string log = folder.File("fleet.log");
    out.SetLogFileName(log);
    out.StartLog(true, "1.0");
    // In the log the message loses its hint, gains two blanks in front and a line end behind.
    out.DisplayMessage("early (see log file for more details)");
    out.WriteLogMessage("plain\r\n");
    // A number that is no known system error, so the fallback text is used.
    out.ShowSystemError(99999);
    // The same messages are in the log but not in the window, which is not ready.
    EXPECT_EQ(ui.status, "");
    const std::string text = fleettest::ReadText(log);
    EXPECT_EQ(text.rfind("\t\t\tBrenvok.\r\n\t\t\t  Tarkon_Fleet Version 1.0\r\n\r\n\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("  early \r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("plain\r\n"), std::string::npos);
    EXPECT_NE(text.find("  \tUnknown error.\r\n\r\n\r\n"), std::string::npos) << text;
}

TEST(FleetOutput, ClearAndViewTheLog)
{
    fleettest::Folder folder;
    fleet::RecordingUi ui;
    fleet::FleetOutput out(ui);
    out.SetViewReady(true);
    const std::string log = folder.File("fleet.log");
    out.SetLogFileName(log);
    out.DisplayMessage("old run");
    out.ClearLogFile();
    // Clearing leaves a file with just the header, and "old run" is gone.
    EXPECT_EQ(fleettest::ReadText(log), fleet::FleetLogHeader("1.0"));

    out.ViewLogFile();
    EXPECT_EQ(ui.viewed, (std::vector<std::string>{log}));
    // Makes the start of the editor fail, which the user learns from a box.
    ui.viewerStarts = false;
    out.ViewLogFile();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0], "Error launching external text editor to view file.\r\n");

    out.SwitchLog(folder.File("second.log"));
    out.DisplayMessage("moved");
    const std::string second = fleettest::ReadText(folder.File("second.log"));
    EXPECT_EQ(second.rfind(fleet::FleetLogHeader("1.0"), 0), 0u);
    EXPECT_NE(second.find("moved"), std::string::npos);
    // After the switch the first log gets nothing more.
    EXPECT_EQ(fleettest::ReadText(log).find("moved"), std::string::npos);

    std::filesystem::remove(log);
    out.CloseLog();
    // The folder "gone" is never created, so this log can be opened neither for reading nor for
    // writing.
    out.SetLogFileName(folder.File("gone/fleet.log"));
    out.ViewLogFile();
    // One box is left from the editor, and two are new: the report that cannot be opened and the
    // log that cannot be written.
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[1], "\r\nError opening Report file\r\n" + folder.File("gone/fleet.log") + ".\r\nNo OPEN is done.\r\n");
    EXPECT_EQ(ui.boxes[2], "Unable to open Log file for writing\r\n"); // once
    out.DisplayMessage("again");
    // The write error is shown once; a further message to the same log adds no box.
    EXPECT_EQ(ui.boxes.size(), 3u);
}

} // namespace
