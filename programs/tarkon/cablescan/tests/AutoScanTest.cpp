#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/cablescan/ChainScanService.h"
#include "programs/tarkon/cablescan/tests/BoardTestSupport.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"

namespace {

// Scan Chain and Scan Mixed Chain of a new chain window over the simulated
// board, with the program's own device database.
class AutoScanTest : public dialogstest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        namespace fs = std::filesystem;
        const std::string db = shell.context.g_strDatabaseDir;
        fs::remove_all(db);
        fs::copy(std::string(TARKON_SOURCE_DIR) + "/data/DataBase", db, fs::copy_options::recursive);
        ASSERT_EQ(tarkon::LoadStartupDeviceDatabase(shell.context), 0);
        state.scanService = &service;
    }

    // An open project the failed scans must leave alone.
    void OpenProject()
    {
        view->m_pProject = new XcfProject();
        XcfChainDev* d = view->m_pProject->NewChain()->NewDevice();
        d->SetName("kept");
        d->SetPos(1);
        view->GetDocument().SetTitle("board.xcf");
    }

    int Request(int request)
    {
        state.g_nOpenRequest = request;
        view->OnInitialUpdate();
        return state.g_nOpenRequest;
    }

    void ExpectProjectKept()
    {
        ASSERT_NE(view->m_pProject, nullptr);
        ASSERT_EQ(view->m_pProject->GetChainCount(), 1);
        EXPECT_STREQ(view->m_pProject->GetChain(0)->GetDevice(0)->GetName(), "kept");
        EXPECT_EQ(view->GetDocument().GetTitle(), "board.xcf");
        EXPECT_FALSE(view->GetDocument().IsModified());
    }

    std::string Messages() { return shell.ui.Pane() + shell.Console(); }

    dialogs::CableRunState run;
    dialogs::ChainScanService service{shell.context, run};
};

TEST_F(AutoScanTest, DefaultBoardBecomesANewUnsavedChain)
{
    OpenProject();
    ASSERT_EQ(Request(chainview::kRequestScan), chainview::kRequestDone) << Messages();
    XcfProject* project = view->m_pProject;
    ASSERT_EQ(project->GetChainCount(), 1);
    XcfChain* chain = project->GetChain(0);
    ASSERT_EQ(chain->GetDeviceCount(), 3);
    const char* names[] = {"sb24", "sb16", "sf256"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(chain->GetDevice(i)->GetName(), names[i]) << i;
        EXPECT_STREQ(chain->GetDevice(i)->GetOperation(), "Erase,Program,Verify") << i;
    }
    EXPECT_STREQ(project->GetVersion(), "18.0.2");
    EXPECT_EQ(project->GetOptions()->GetTCKDelay(), state.g_wTCKDelay);
    // Attempt 1 of a new window: the JTAG lines low, no QOREN pin.
    const XcfProjectOption* o = project->GetOptions();
    EXPECT_EQ(o->GetPinState("TMS"), LOW);
    EXPECT_EQ(o->GetPinState("TDO"), LOW);
    EXPECT_EQ(o->GetPinState("QOREN"), 9);
    EXPECT_EQ(view->GetDocument().GetTitle(), "New Scan Configuration Setup*");
    EXPECT_TRUE(view->GetDocument().IsModified());
    EXPECT_GE(view->Rows().GetItemCount(), 3);
}

TEST_F(AutoScanTest, FaultyBoardReportsAndKeepsTheOpenProject)
{
    struct Case {
        const char* name;
        int request;
        int stuckTdo;
        bool custom;
        const char* message;
    };
    const Case cases[] = {
        {"stuck TDO high, three attempts", chainview::kRequestScan, 1, false,
         "Failed to scan board (use diagnostic for more details)."},
        {"stuck TDO low, custom pins", chainview::kRequestScan, 0, true,
         "Failed to scan board (use diagnostic for more details)."},
        {"mixed scan, stuck TDO", chainview::kRequestScanMixed, 1, false, "Scan ZEV Chain Failed."},
        {"mixed scan of a JTAG-only board", chainview::kRequestScanMixed, -1, false, "Chain 1 must be ZEV Chain!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseBoard("default.json");
        if (c.stuckTdo >= 0)
            board->Chain().SetStuckTdo(c.stuckTdo);
        tarkon::WriteSetting(shell.context, "AutoScan Options", "LimitedScan", c.custom ? "Custom" : "No");
        OpenProject();
        const std::size_t before = Messages().size();
        EXPECT_EQ(Request(c.request), chainview::kRequestFailed);
        EXPECT_NE(Messages().find(c.message, before), std::string::npos) << Messages();
        ExpectProjectKept();
        delete view->m_pProject;
        view->m_pProject = nullptr;
    }
}

TEST_F(AutoScanTest, CustomPinsComeFromTheSettings)
{
    tarkon::WriteSetting(shell.context, "AutoScan Options", "LimitedScan", "Custom");
    Set("TRST Connected", "TRUE");
    Set("Active State", "HIGH");
    ASSERT_EQ(Request(chainview::kRequestScan), chainview::kRequestDone) << Messages();
    const XcfProjectOption* o = view->m_pProject->GetOptions();
    EXPECT_EQ(o->GetPinState("TRST"), HIGH);
    EXPECT_TRUE(o->IsTRSTConnect());
    EXPECT_EQ(view->m_nTRSTState, 1);
    EXPECT_EQ(o->GetPinState("QOREN"), 9);
    EXPECT_EQ(view->m_nQORENState, ABSENT);
}

TEST_F(AutoScanTest, WithoutAScannerTheRequestIsRefused)
{
    state.scanService = nullptr;
    EXPECT_EQ(Request(chainview::kRequestScan), chainview::kRequestFailed);
    EXPECT_NE(Messages().find("Scan Chain is not available in this version."), std::string::npos);
}

} // namespace
