// The example chain as a STAPL file, written by tarkon and played by
// StaplStepper's run on the "SIM" cable, leaves U3 holding the example's
// JEDEC file, as the chain's SVF file played by OpenOCD over
// sim_remote_bitbang does: both boards end with the same fuse rows.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "programs/staplstepper/debugger/CablePreparation.h"
#include "programs/staplstepper/debugger/StaplDebugger.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "sim/tests/OpenOcdHarness.h"
#include "staplrunner/CableBackend.h"

namespace {

namespace fs = std::filesystem;
using programtest::kSource;

// Refuses each question and reports each save as done, so no run waits for a user. Texts from
// ShowMessageBox are gathered to show later that no cable trouble was reported; ShowBox keeps its
// empty default.
class Ui : public staplstepper::DebuggerUi {
public:
    bool AskYesNo(const std::string&) override { return false; }
    bool Save() override { return true; }
    void ShowMessageBox(const std::string& text) override { boxes += text; }
    std::string boxes;
};

// A file tarkon writes for the example chain; "" when it failed.
std::string Written(const shelltest::TempFolder& folder, const char* kind, const char* name)
{
    const std::string path = folder.File(name);
    const programtest::Started run =
        programtest::StartTarkon(folder, {"-if", "examples/chain.xcf", "-oft", kind, "-of", path}, name);
    const programtest::Ended ended = programtest::Wait(run);
    // EXPECT instead of ASSERT, since a fatal assertion needs a function returning void. The empty
    // string returned on a failure lets the caller stop.
    EXPECT_TRUE(ended.ended && ended.code == 0) << shelltest::ReadText(run.outPath);
    return ended.code == 0 ? shelltest::ReadText(path) : std::string();
}

// The devices' fuse rows of a board state.
std::vector<std::vector<std::string>> Rows(const nlohmann::json& state)
{
    // A device without fuse rows still adds an empty list, so positions match the devices' and two
    // boards can be compared entry by entry. The state must hold "devices".
    std::vector<std::vector<std::string>> rows;
    for (const nlohmann::json& d : state["devices"])
        rows.push_back(d.value("fuseRows", std::vector<std::string>{}));
    return rows;
}

TEST(ChainStaplPlay, TheSteppersGoAndOpenOcdsSvfLeaveU3WithTheJedecFile)
{
    const std::string openocd = simtest::FindProgram("openocd");
    if (openocd.empty())
        GTEST_SKIP() << "OpenOCD is not installed";
    shelltest::TempFolder folder("stapl_chain_play");
    const std::string stp = Written(folder, "-stp", "chain.stp");
    ASSERT_FALSE(stp.empty());
    const std::string svf = folder.File("chain.svf");
    ASSERT_FALSE(Written(folder, "-svf", "chain.svf").empty());
    const std::string boardFile = kSource + "/sim/boards/default.json";
    // Both plays load the same board file, so any difference in the final rows comes from the
    // files played and their players.
    const nlohmann::json theirs = simtest::PlaySvf(openocd, boardFile, svf, folder.File("theirs.json"));
    ASSERT_TRUE(theirs.is_object());

    // The stepper's run: its document, the "SIM" cable of its settings, Go.
    const fs::path runtime = folder.File("runtime");
    fs::create_directories(runtime);
    // The runtime directory is to be accessible to its owner only, as the XDG rules ask, and is in
    // place before the engine is created.
    fs::permissions(runtime, fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    platform::LptGateReset();
    std::string error;
    std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Load(boardFile, error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    // Declared outside the block so that the result outlives the engine, the debugger and the
    // cable, which are gone before the board is taken away.
    nlohmann::json ours;
    {
        cablelink::ScopedEngine engine;
        platform::Settings settings;
        settings.Parse("[Port and Cable Setting]\nCable=SIM\n");
        staplstepper::StaplDocument doc;
        doc.SetText(stp);
        stapl::CableBackend backend;
        stapl::RecordingOutput out;
        Ui ui;
        staplstepper::StaplDebugger debugger(doc, backend, out, ui);
        staplstepper::RunCable cable(settings, "", "");
        debugger.UseCable(&cable);
        const std::vector<std::string> actions = staplstepper::ActionEntries(doc);
        // The placeholder entry for a text without actions would also count as one; Go's result
        // below is what shows that a real action was chosen.
        ASSERT_EQ(actions.size(), 1u);
        debugger.SetAction(actions.front());
        // No caret line is given and no breakpoint is set, so one call plays to the end; 0 is the
        // interpreter's result for a run that ended well.
        EXPECT_EQ(debugger.Go(), 0) << out.messages;
        EXPECT_NE(out.messages.find("Exit code = 0 ... Process Done. No Error."), std::string::npos) << out.messages;
        EXPECT_EQ(ui.boxes, "");
        // Taken while the board is still current. With exceptions turned off, bad JSON gives a
        // discarded value, which the is_object check below turns into a test failure.
        ours = nlohmann::json::parse(board->DumpState(), nullptr, false);
    }
    sim::SetCurrentBoard(nullptr);
    platform::LptGateReset();
    ASSERT_TRUE(ours.is_object());
    // Index 2 is U3, the third device. Its rows are checked against the JEDEC file itself, since
    // two plays that agree could still both be wrong; the next check then compares all devices.
    EXPECT_EQ(ours["devices"][2]["fuseRows"].get<std::vector<std::string>>(),
              programtest::RowsOfJedec(kSource + "/examples/u3.jed"));
    EXPECT_EQ(Rows(ours), Rows(theirs));
}

} // namespace
