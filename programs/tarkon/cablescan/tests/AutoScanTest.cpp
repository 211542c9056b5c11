/*
 * Runs scan requests through a chain window and checks the project, pin levels, title and messages
 * they leave. A request code goes in through the shared program state, OnInitialUpdate carries it
 * out with the scan service the state points to, and the outcome comes back in the same field.
 * Some tests use the real scan service over the simulated board; others put PickyBoard in its
 * place to control which pin levels get an answer and which devices are found.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/chainview/BoardScan.h"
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
        // Has to run first: it creates the database folder and the view, and loads the small test
        // database that the next steps replace.
        BoardTest::SetUp();
        namespace fs = std::filesystem;
        const std::string db = shell.context.g_strDatabaseDir;
        // The folder is emptied because the copy below has no overwrite option and would throw on
        // a file name that is already there.
        fs::remove_all(db);
        fs::copy(std::string(TARKON_SOURCE_DIR) + "/data/DataBase", db, fs::copy_options::recursive);
        // A second load, so that the scans look devices up in the database just copied and not in
        // the one the base class loaded.
        ASSERT_EQ(tarkon::LoadStartupDeviceDatabase(shell.context), 0);
        state.scanService = &service;
    }

    // An open project the failed scans must leave alone.
    void OpenProject()
    {
        // The old pointer is overwritten without being freed, so call this while the view holds no
        // project.
        view->m_pProject = new XcfProject();
        XcfChainDev* d = view->m_pProject->NewChain()->NewDevice();
        d->SetName("kept");
        d->SetPos(1);
        view->GetDocument().SetTitle("board.xcf");
    }

    // The request and its outcome share one field: OnInitialUpdate replaces the code written here
    // with kRequestDone or kRequestFailed, which is what the caller gets.
    int Request(int request)
    {
        state.g_nOpenRequest = request;
        view->OnInitialUpdate();
        return state.g_nOpenRequest;
    }

    // The title must still lack the star that marks an unsaved chain. A failed ASSERT leaves this
    // helper but not the test that called it.
    void ExpectProjectKept()
    {
        ASSERT_NE(view->m_pProject, nullptr);
        ASSERT_EQ(view->m_pProject->GetChainCount(), 1);
        EXPECT_STREQ(view->m_pProject->GetChain(0)->GetDevice(0)->GetName(), "kept");
        EXPECT_EQ(view->GetDocument().GetTitle(), "board.xcf");
        EXPECT_FALSE(view->GetDocument().IsModified());
    }

    std::string Messages() { return shell.ui.Pane() + shell.Console(); }

    // Declared before the service, which is built with a reference to it; members are initialised
    // in the order of their declaration.
    dialogs::CableRunState run;
    dialogs::ChainScanService service{shell.context, run};
};

TEST_F(AutoScanTest, DefaultBoardBecomesANewUnsavedChain)
{
    // Starts from an open project to show that a successful scan puts its own chain in that
    // project's place.
    OpenProject();
    ASSERT_EQ(Request(chainview::kRequestScan), chainview::kRequestDone) << Messages();
    XcfProject* project = view->m_pProject;
    ASSERT_EQ(project->GetChainCount(), 1);
    XcfChain* chain = project->GetChain(0);
    // An ASSERT, because the loop below indexes three devices.
    ASSERT_EQ(chain->GetDeviceCount(), 3);
    // A part without a fuse array is offered no programming: its first operation is Bypass.
    const char* names[] = {"sb24", "sb16", "sf256"};
    const char* operations[] = {"Bypass", "Bypass", "Erase,Program,Verify"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(chain->GetDevice(i)->GetName(), names[i]) << i;
        EXPECT_STREQ(chain->GetDevice(i)->GetOperation(), operations[i]) << i;
    }
    EXPECT_STREQ(project->GetVersion(), "18.0.2");
    EXPECT_EQ(project->GetOptions()->GetTCKDelay(), state.g_wTCKDelay);
    // Attempt 1 of a new window: the JTAG lines low, no QOREN pin.
    const XcfProjectOption* o = project->GetOptions();
    EXPECT_EQ(o->GetPinState("TMS"), LOW);
    EXPECT_EQ(o->GetPinState("TDO"), LOW);
    EXPECT_EQ(o->GetPinState("QOREN"), 9);
    // The star and the modified flag go together: the scanned chain has not been saved yet.
    EXPECT_EQ(view->GetDocument().GetTitle(), "New Scan Configuration Setup*");
    EXPECT_TRUE(view->GetDocument().IsModified());
    // One row for each of the three devices is the least; further rows are allowed.
    EXPECT_GE(view->Rows().GetItemCount(), 3);
}

TEST_F(AutoScanTest, FaultyBoardReportsAndKeepsTheOpenProject)
{
    struct Case {
        const char* name;
        int request;
        // The level TDO is stuck at, or -1 to leave the board's TDO working.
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
        // Loads the board afresh, so a stuck TDO from the round before is gone. The last case
        // depends on it: its board has to answer in order to be refused as JTAG.
        UseBoard("default.json");
        if (c.stuckTdo >= 0)
            board->Chain().SetStuckTdo(c.stuckTdo);
        tarkon::WriteSetting(shell.context, "AutoScan Options", "LimitedScan", c.custom ? "Custom" : "No");
        OpenProject();
        // Messages pile up over the rounds, and the first two cases expect the same text. Without
        // this offset the second would pass on the message of the first.
        const std::size_t before = Messages().size();
        EXPECT_EQ(Request(c.request), chainview::kRequestFailed);
        EXPECT_NE(Messages().find(c.message, before), std::string::npos) << Messages();
        ExpectProjectKept();
        // Freed and cleared here so that the next OpenProject starts from a view without a
        // project.
        delete view->m_pProject;
        view->m_pProject = nullptr;
    }
}

TEST_F(AutoScanTest, CustomPinsComeFromTheSettings)
{
    tarkon::WriteSetting(shell.context, "AutoScan Options", "LimitedScan", "Custom");
    // Flag settings count as set with the upper-case word; TRST then takes its level from "Active
    // State". Nothing is written for QOREN, so it stays absent.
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
    // The view looks the service up when the request runs, so clearing the pointer after the view
    // was built is enough.
    state.scanService = nullptr;
    EXPECT_EQ(Request(chainview::kRequestScan), chainview::kRequestFailed);
    EXPECT_NE(Messages().find("Scan Chain is not available in this version."), std::string::npos);
}

// A board that answers only once the cable's pins are as it needs them,
// with the devices it holds, TDO first as a scan finds them.
class PickyBoard : public chainview::BoardScanService {
public:
    // Decides from the pin levels in the project's options whether the board answers this attempt.
    std::function<bool(const XcfProjectOption&)> answers;
    std::vector<std::pair<const char*, const char*>> found; // name, family
    int attempts = 0;

    // Success is 1 here but 0 in the scanner's function of the same name.
    int InitCable(chainview::CMyListView&) override { return 1; }
    void SetCablePins(chainview::CMyListView&) override {}
    std::unique_ptr<chainview::BoardScanner> NewScanner() override { return std::make_unique<Scanner>(*this); }

private:
    class Scanner : public chainview::BoardScanner {
    public:
        explicit Scanner(PickyBoard& board) : m_board(board) {}
        int InitCable() override { return 0; }
        int ScanBoard(XcfProject* project, bool, bool, int) override
        {
            // Counted on the board and before the answer is decided, so failed attempts are
            // included and the total does not depend on how many scanners are made.
            ++m_board.attempts;
            // Returns before a chain is added, so a failed attempt leaves nothing in the project.
            if (!m_board.answers(*project->GetOptions()))
                return -1;
            XcfChain* chain = project->NewChain();
            chain->SetComm("JTAG");
            std::uint16_t pos = 0;
            for (const auto& [name, family] : m_board.found) {
                XcfChainDev* device = chain->NewDevice();
                // Positions start at 1: the counter is raised before it is used.
                device->SetPos(++pos);
                device->SetName(name);
                device->SetFamily(family);
                device->SetOperation("Bypass");
            }
            return 0;
        }

    private:
        PickyBoard& m_board;
    };
};

// Without fixed scan pins a board that does not answer is scanned again
// with QOREN low, then with TRST high; fixed pins get one attempt only.
TEST_F(AutoScanTest, ABoardThatAnswersOnlyToItsPinsIsFoundByTheRetryThatSetsThem)
{
    struct Case {
        const char* name;
        bool custom;
        std::function<bool(const XcfProjectOption&)> answers;
        int attempts;
        int request;
        // This level and the next are checked after a successful scan; the failing case leaves the
        // loop body before them.
        eSignal qoren;
        eSignal trst;
    };
    // For "QOREN low" attempt 1 leaves the pin absent and gets -1, and attempt 2 sets it low and
    // gets 0, so two are counted. For "TRST high" the second attempt fails as well, and the third
    // has QOREN absent again.
    const Case cases[] = {
        {"QOREN low", false, [](const XcfProjectOption& o) { return o.GetPinState("QOREN") == LOW; }, 2,
         chainview::kRequestDone, LOW, chain::kNoPin},
        {"TRST high", false, [](const XcfProjectOption& o) { return o.GetPinState("TRST") == HIGH; }, 3,
         chainview::kRequestDone, chain::kNoPin, HIGH},
        {"fixed pins", true, [](const XcfProjectOption& o) { return o.GetPinState("QOREN") == LOW; }, 1,
         chainview::kRequestFailed, LOW, LOW},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PickyBoard picky;
        picky.answers = k.answers;
        picky.found = {{"sb16", "SimBoundary"}};
        state.scanService = &picky;
        tarkon::WriteSetting(shell.context, "AutoScan Options", "LimitedScan", k.custom ? "Custom" : "No");
        // A new view makes the request the first scan of a new window, so pin states left by the
        // retries of the last round have no influence.
        view = std::make_unique<chainview::CMyListView>(shell.context, state);
        const std::size_t before = Messages().size();
        EXPECT_EQ(Request(chainview::kRequestScan), k.request) << Messages();
        EXPECT_EQ(picky.attempts, k.attempts);
        if (k.request == chainview::kRequestFailed) {
            EXPECT_NE(Messages().find("Failed to scan board (use diagnostic for more details).", before),
                      std::string::npos);
            continue;
        }
        const XcfProjectOption* o = view->m_pProject->GetOptions();
        EXPECT_EQ(o->GetPinState("QOREN"), k.qoren);
        // A pin reads as connected just in the case whose retry gave it a level.
        EXPECT_EQ(o->IsQORENConnect(), k.qoren == LOW);
        EXPECT_EQ(o->GetPinState("TRST"), k.trst);
        EXPECT_EQ(o->IsTRSTConnect(), k.trst == HIGH);
    }
}

// The small CPLD a platform manager holds answers as a device of its own:
// the manager's record stands for both. A type the database could not name
// is noted in the log.
TEST_F(AutoScanTest, APlatformManagersOwnCpldIsDroppedAndUnnamedDevicesAreNoted)
{
    // The note at the end is read from the log, so logging has to be on before the scan.
    shell.UseLog();
    PickyBoard picky;
    picky.answers = [](const XcfProjectOption&) { return true; };
    // Listed from TDO, while the finished chain runs the other way: vostrel, QuivoJ640, sbXXX.
    // QuivoJ640 is dropped and the rest renumbered, so sbXXX moves from place 3 to 2, and the log
    // note names it as device #2.
    picky.found = {{"sbXXX", "SimBoundary"}, {"QuivoJ640", "Brenvok Vostrel"}, {"vostrel", "Brenvok Vostrel"}};
    state.scanService = &picky;
    ASSERT_EQ(Request(chainview::kRequestScan), chainview::kRequestDone) << Messages();
    XcfChain* chain = view->m_pProject->GetChain(0);
    ASSERT_EQ(chain->GetDeviceCount(), 2);
    EXPECT_STREQ(chain->GetDevice(0)->GetName(), "vostrel");
    EXPECT_STREQ(chain->GetDevice(1)->GetName(), "sbXXX");
    EXPECT_EQ(chain->GetDevice(1)->GetPos(), 2);
    EXPECT_NE(shell.Log().find("Note: Device #2: Double click device to select the corresponding device and package.\r\n"),
              std::string::npos)
        << shell.Log();
}

} // namespace
