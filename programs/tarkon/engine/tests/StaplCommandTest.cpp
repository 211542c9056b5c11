// The chain window's "Generate STAPL File..." command and its menu state,
// and the tick of the cable-connection monitor on the simulated board.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "chain/XcfDevOption.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/engine/tests/ChainRunSupport.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace enginetest {
namespace {

struct Device {
    const char* family;
    const char* access; // empty: none
};

TEST(StaplCommand, TheLastChainDecidesOverAFlagTheDevicesSetAndClear)
{
    struct Case {
        const char* name;
        std::vector<std::vector<Device>> chains;
        const char* firstComm;
        bool enabled;
    };
    const Case cases[] = {
        {"a STAPL family", {{{"Orbit", ""}}}, "JTAG", true},
        {"no STAPL family", {{{"SimBoundary", ""}}}, "JTAG", false},
        {"the older protocol", {{{"Orbit", ""}}}, "ZEV", false},
        {"STAPL then slave SPI", {{{"Orbit", ""}, {"SimFuse", "Slave SPI Interface Programming"}}}, "JTAG", false},
        {"slave SPI then STAPL", {{{"SimFuse", "Slave SPI Interface Programming"}, {"Orbit", ""}}}, "JTAG", true},
        {"I2C last", {{{"Orbit", "I2C Interface Programming"}}}, "JTAG", false},
        // The flag carries into the next chain, which has no STAPL device.
        {"carried into the next chain", {{{"Orbit", ""}}, {{"SimBoundary", ""}}}, "JTAG", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChainRun r;
        ASSERT_EQ(r.loaded, 0);
        r.chain->SetComm(c.firstComm);
        XcfChain* chain = r.chain;
        for (std::size_t k = 0; k < c.chains.size(); ++k) {
            if (k > 0) {
                chain = r.project->NewChain();
                chain->SetComm("JTAG");
            }
            for (const Device& d : c.chains[k]) {
                XcfChainDev* device = chain->NewDevice();
                device->SetFamily(d.family);
                if (*d.access)
                    device->GetDeviceOption()->SetAccessMode(d.access);
            }
        }
        EXPECT_EQ(r.engine->OnUpdateGenerateSTAPLFile(), c.enabled);
    }
    EXPECT_FALSE(engine::CanGenerateStapl(nullptr, nullptr)) << "no project";
}

TEST(StaplCommand, AModifiedProjectAsksFirstAndOnlyASavedOneGoesOn)
{
    struct Case {
        int answer; // 1 Yes, 0 No, 2 Cancel
        bool dialog;
    };
    // Yes saves first; a save that cannot name its file (no chain file and
    // no window to ask) leaves the changes marked and opens nothing, as the
    // file on disk is not the chain shown.
    for (const Case& c : {Case{2, false}, Case{0, true}, Case{1, false}}) {
        ChainRun r;
        r.view->m_strXcfFile = "/boards/chain.xcf";
        r.view->GetDocument().SetModifiedFlag(true);
        r.shell.ui.answers.push_back(c.answer);
        r.engine->OnGenerateSTAPLFile();
        int asked = 0;
        bool opened = false;
        for (const auto& e : r.shell.ui.Events()) {
            asked += e.kind == "yesnocancel" && e.text == "Save current configuration setup?";
            opened = opened || (e.kind == "stapl" && e.text == "/boards/chain.xcf");
        }
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(opened, c.dialog) << "answer " << c.answer;
        EXPECT_TRUE(r.view->GetDocument().IsModified()) << "nothing was saved";
    }
}

TEST(StaplCommand, YesSavesTheChainFileBeforeTheDialog)
{
    ChainRun r;
    r.AddFuse("Erase,Program,Verify");
    const std::string file = r.shell.folder.File("board.xcf");
    r.view->GetDocument().SetTitle(file);
    r.view->m_strXcfFile = file;
    r.view->GetDocument().SetModifiedFlag(true);
    r.shell.ui.answers.push_back(1);
    r.engine->OnGenerateSTAPLFile();
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(r.view->GetDocument().IsModified());
    EXPECT_EQ(r.shell.ui.Events().back().kind, "stapl");
}

// The monitor over the simulated board: a tick with the cable there keeps
// everything; once the board is gone, one tick resets the Status cells.
class ConnectionMonitor : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_engine = std::make_unique<cablelink::ScopedEngine>();
        platform::LptGateReset();
        ASSERT_EQ(r.loaded, 0);
        const std::string runDir = r.shell.folder.File("run");
        std::filesystem::create_directories(runDir);
        ::setenv("XDG_RUNTIME_DIR", runDir.c_str(), 1);
        std::string error;
        board = sim::SimBoard::Parse(sim::DefaultBoardText(), "test board", error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        dialogs::WritePortCableSetting(r.shell.context, dialogs::kKeyCable, "SIM");
        r.AddFuse("Erase,Program,Verify");
        r.view->Rows().SetItemText(0, "Status", "PASS");
        r.engine->CableRun().g_bMonitorConnection = true;
        r.engine->CableRun().m_bMonitorArmed = true;
    }
    void TearDown() override
    {
        r.engine.reset();
        r.view.reset();
        m_engine.reset();
        platform::LptGateReset();
        sim::SetCurrentBoard(nullptr);
    }
    ChainRun r;
    std::shared_ptr<sim::SimBoard> board;

private:
    std::unique_ptr<cablelink::ScopedEngine> m_engine;
};

TEST_F(ConnectionMonitor, ATickWithTheCableThereChangesNothing)
{
    EXPECT_FALSE(r.engine->OnTimer());
    EXPECT_EQ(r.Status(0), "PASS");
    EXPECT_TRUE(r.engine->CableRun().m_bMonitorArmed);
}

TEST_F(ConnectionMonitor, AnUnpluggedBoardMarksNotAvailableOnceAndDisarms)
{
    board->SetPlugged(false);
    const bool commandLine = r.shell.context.g_bCommandLineMode;
    EXPECT_TRUE(r.engine->OnTimer());
    EXPECT_EQ(r.Status(0), "N/A");
    EXPECT_EQ(r.view->Rows().GetCellImage(0, "Status"), chainview::kImageStatusReset);
    EXPECT_FALSE(r.engine->CableRun().m_bMonitorArmed);
    EXPECT_EQ(r.shell.context.g_bCommandLineMode, commandLine) << "the tick leaves the run mode alone";
    for (const auto& e : r.shell.ui.Events())
        EXPECT_NE(e.kind, "box") << "a tick shows no box: " << e.text;
    r.view->Rows().SetItemText(0, "Status", "PASS");
    EXPECT_FALSE(r.engine->OnTimer()) << "a disarmed monitor does nothing";
    EXPECT_EQ(r.Status(0), "PASS");
}

} // namespace
} // namespace enginetest
