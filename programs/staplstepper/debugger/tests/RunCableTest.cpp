// The debugger's run cable on the simulated board: a run does not open
// without a ready cable unless it goes on past errors.

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "cable/CableLink.h"
#include "cable/CableSetting.h"
#include "cable/Engine.h"
#include "cable/tests/LockHolder.h"
#include "cable/ports/LptGate.h"
#include "programs/staplstepper/debugger/CablePreparation.h"
#include "programs/staplstepper/debugger/StaplDebugger.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own simulated board, "SIM" cable settings and runtime directory. GoogleTest
// builds a new fixture object per test, so `out` starts empty and no messages carry over.
class RunCableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::LptGateReset();
        fs::create_directories(m_run);
        fs::permissions(m_run, fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", m_run.c_str(), 1);
        std::string error;
        // The board comes from built-in text, so these tests need no board file.
        board = sim::SimBoard::Parse(sim::DefaultBoardText(), "default board", error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        settings.Parse("[Port and Cable Setting]\nCable=SIM\n");
    }
    void TearDown() override
    {
        // The engine goes first, while the board and the runtime directory it may have used still
        // exist.
        m_engine.reset();
        platform::LptGateReset();
        sim::SetCurrentBoard(nullptr);
        // The parent is the directory named after the process; removing it takes the "run"
        // directory inside along.
        fs::remove_all(m_run.parent_path());
    }

    std::unique_ptr<cablelink::ScopedEngine> m_engine = std::make_unique<cablelink::ScopedEngine>();
    // The process id keeps test processes that run at the same time out of each other's
    // directories.
    fs::path m_run = fs::temp_directory_path() / ("staplstepper_cable_" + std::to_string(::getpid())) / "run";
    std::shared_ptr<sim::SimBoard> board;
    platform::Settings settings;
    stapl::RecordingOutput out;
};

// Keeps the two kinds of box apart: `boxes` takes ShowMessageBox, used for a cable that is not
// ready, and `told` takes ShowBox, used for reports the status pane already has. The tests check
// which way a text went.
class Ui : public staplstepper::DebuggerUi {
public:
    bool AskYesNo(const std::string&) override { return false; }
    bool Save() override { return true; }
    void ShowMessageBox(const std::string& text) override { boxes += text; }
    void ShowBox(const std::string& text) override { told += text; }
    std::string boxes, told;
};

TEST_F(RunCableTest, ARunOpensOnlyOnAReadyCableUnlessItGoesOnPastErrors)
{
    staplstepper::StaplDocument doc;
    doc.SetText("ACTION A = P;\nPROCEDURE P;\nINTEGER I;\nEXIT 0;\nENDPROC;\n");
    stapl::RecordingBackend tap;
    Ui ui;
    staplstepper::StaplDebugger dbg(doc, tap, out, ui);
    staplstepper::RunCable cable(settings, "", "");
    dbg.UseCable(&cable);
    dbg.SetAction("A");
    // Unplugged before the first Step, because the cable is prepared when a run opens. With the
    // default options that refuses the run.
    board->SetPlugged(false);
    EXPECT_EQ(dbg.Step(), staplstepper::kRunNotOpened);
    EXPECT_FALSE(dbg.Running());
    EXPECT_EQ(cable.Cable(), nullptr) << "the cable object of a refused run is deleted";
    EXPECT_EQ(ui.boxes, "qorDOWNLOAD cable not detected on parallel port address 0x0378.\r\n");
    EXPECT_EQ(out.messages, "") << "a box, not the status pane";

    staplstepper::StaplStepperOptions goOn;
    goOn.continueOnError = true;
    dbg.SetOptions(goOn);
    // Emptied so that the next check sees only what the second Step reports; the same text must
    // come again, although this time the run opens.
    ui.boxes.clear();
    // kStepDone means that one statement ran and the run is still open, so the cable object must
    // exist until Reset.
    EXPECT_EQ(dbg.Step(), stapl::kStepDone);
    EXPECT_TRUE(dbg.Running());
    EXPECT_EQ(ui.boxes, "qorDOWNLOAD cable not detected on parallel port address 0x0378.\r\n")
        << "told, then the run goes on";
    EXPECT_NE(cable.Cable(), nullptr);
    dbg.Reset();
    EXPECT_EQ(cable.Cable(), nullptr) << "Reset deletes the cable object";
}

// Cancel in the wait for a cable another program holds ends the command
// with its own words, also for a run that goes on past errors.
TEST_F(RunCableTest, ACancelledWaitForTheCableEndsTheCommandEvenPastErrors)
{
    cabletest::LockHolder other("CableLinkParallel", 60000);
    // Without the lock held elsewhere the Step would find the cable free, and the test would prove
    // nothing about waiting.
    ASSERT_TRUE(other.Holding());
    int asked = 0;
    cablelink::CableWaitPrompt prompt;
    // The counter is captured by reference, so the prompt may be shown only while the test body
    // runs. It counts the calls to prove that one Cancel is enough and the user is not asked
    // again.
    prompt.show = [&asked](const char*, const char*, const std::string&) {
        ++asked;
        return false; // Cancel
    };
    cablelink::Current().SetWaitPrompt(std::move(prompt));
    staplstepper::StaplDocument doc;
    doc.SetText("ACTION A = P;\nPROCEDURE P;\nINTEGER I;\nEXIT 0;\nENDPROC;\n");
    stapl::RecordingBackend tap;
    Ui ui;
    staplstepper::StaplDebugger dbg(doc, tap, out, ui);
    staplstepper::RunCable cable(settings, "", "");
    dbg.UseCable(&cable);
    dbg.SetAction("A");
    staplstepper::StaplStepperOptions goOn;
    // Going on past errors is switched on because it would let a run open without a ready cable,
    // as the first test shows; a cancelled wait has to end the command even then.
    goOn.continueOnError = true;
    dbg.SetOptions(goOn);
    EXPECT_EQ(dbg.Step(), staplstepper::kRunNotOpened);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(dbg.Running()) << "the run does not go on without the cable";
    // The end of the command: the status pane and a box.
    EXPECT_EQ(out.messages, "\r\nProcess aborted by user.\r\n");
    // The same words reach the status pane and ShowBox, while `boxes` stays empty: a cancel is
    // reported as the end of a command and not as a cable that is not ready.
    EXPECT_EQ(ui.told, "\r\nProcess aborted by user.\r\n");
    EXPECT_EQ(ui.boxes, "");
}


// A cable another program keeps past the wait ends the command as well:
// going on past errors does not play on a cable that program holds.
TEST_F(RunCableTest, ACableHeldPastTheWaitEndsTheCommandEvenPastErrors)
{
    cabletest::LockHolder other("CableLinkParallel", 60000);
    ASSERT_TRUE(other.Holding());
    // Limits the wait before the Step starts, so that it gives up while the other holder still has
    // the lock. No prompt is installed here, so nobody cancels.
    fnSetMaxMutexDelay(1);
    staplstepper::StaplDocument doc;
    doc.SetText("ACTION A = P;\nPROCEDURE P;\nINTEGER I;\nEXIT 0;\nENDPROC;\n");
    stapl::RecordingBackend tap;
    Ui ui;
    staplstepper::StaplDebugger dbg(doc, tap, out, ui);
    staplstepper::RunCable cable(settings, "", "");
    dbg.UseCable(&cable);
    dbg.SetAction("A");
    staplstepper::StaplStepperOptions goOn;
    goOn.continueOnError = true;
    dbg.SetOptions(goOn);
    EXPECT_EQ(dbg.Step(), staplstepper::kRunNotOpened);
    EXPECT_FALSE(dbg.Running());
    EXPECT_EQ(cable.Cable(), nullptr);
    // Unlike a cancel, a wait that runs out is told through ShowMessageBox, as a cable that is not
    // ready.
    EXPECT_EQ(ui.boxes, cablelink::kTextCableHeld);
    // The backend records what it is asked to do, so an empty list shows that no statement reached
    // it.
    EXPECT_TRUE(tap.lines.empty()) << "nothing played";
}

} // namespace
