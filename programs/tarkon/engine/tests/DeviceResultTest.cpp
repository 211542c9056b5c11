#include <gtest/gtest.h>

#include <string>

#include "programs/tarkon/engine/tests/EngineTestSupport.h"

namespace {

using enginetest::EngineShell;

constexpr const char* kNoErrors = "\r\n\tOperation Done. No errors.\r\n";
constexpr const char* kErrors = "\r\n\tOperation Done.\r\nThere are errors (see log file for more details).\r\n";
constexpr const char* kIgnored = "\r\n\tOperation Done. Ignored errors.\r\n";

struct Case {
    const char* operation;
    bool continueOnError;
    bool grouped; // grouped enable and disable with Verify USERCODE
    bool doneConnected;
    int cableError;
    const char* cellBefore;
    int result;
    const char* cell; // after
    int image;
    const char* message; // "" none
};

const Case kCases[] = {
    {"Erase,Program,Verify", false, false, false, 0, "", 0, "PASS", chainview::kImagePass, kNoErrors},
    {"Erase,Program,Verify", true, false, false, 0, "", 0, "DONE", chainview::kImageDone, kIgnored},
    {"Erase,Program,Verify", true, false, false, -5, "", 0, "DONE", chainview::kImageDone, kErrors},
    {"Program", false, false, false, 0, "", 0, "DONE", chainview::kImageDone, kNoErrors},
    {"program", false, false, false, 0, "", 0, "PASS", chainview::kImagePass, kNoErrors},
    {"Serial Program", false, false, false, 0, "", 0, "DONE", chainview::kImageDone, ""},
    {"Serial Program", false, false, true, 0, "", 0, "PASS", chainview::kImagePass, kNoErrors},
    {"Verify Only", false, false, false, 0, "", 0, "PASS", chainview::kImagePass, kNoErrors},
    {"Verify Only", false, false, false, 0, "FAIL", 0, "FAIL", chainview::kImageFail, ""},
    {"Verify Only", true, false, false, 0, "FAIL", 0, "FAIL", chainview::kImageFail, ""},
    {"Bypass", false, false, false, 0, "N/A", 0, "N/A", chainview::kImageNone, kNoErrors},
    {"Display ID", false, false, false, 0, "N/A", 0, "N/A", chainview::kImageNone, kNoErrors},
    {"Erase,Program,Verify", false, true, false, 0, "N/A", 0, "", chainview::kImageDone, kNoErrors},
    {"Bypass", false, true, false, 0, "N/A", 0, "", chainview::kImageDone, kNoErrors},
    {"Erase,Program,Verify", false, false, false, 0, "FAIL", -11, "FAIL", chainview::kImageFail, ""},
};

TEST(DeviceResult, MarkAndMessageFollowTheRunOptions)
{
    for (const Case& c : kCases) {
        EngineShell s;
        s.Chain({"A", "B"});
        chainview::ChainRows& rows = s.view->Rows();
        rows.SetItemText(1, "Status", c.cellBefore);
        rows.SetCellImage(1, "Status",
                          std::string(c.cellBefore) == "FAIL" ? chainview::kImageFail : chainview::kImageNone);
        engine::RunState& run = s.engine->Run();
        run.continueOnError = c.continueOnError;
        run.sequentialEnableDisable = !c.grouped;
        run.verifyUsercode = c.grouped;
        run.doneConnected = c.doneConnected;
        // As the device's algorithm run leaves it.
        run.cableErrorCode = c.cableError;
        run.KeepCompareErrors();
        s.engine->DeviceResult(0, 1, c.result, c.operation);
        const std::string label = std::string(c.operation) + " coe=" + std::to_string(c.continueOnError);
        EXPECT_EQ(rows.GetItemText(1, "Status"), c.cell) << label;
        EXPECT_EQ(rows.GetCellImage(1, "Status"), c.image) << label;
        EXPECT_EQ(s.Pane(), c.message) << label;
    }
}

TEST(DeviceResult, SecondChainRowsFollowTheChainMark)
{
    EngineShell s;
    s.Chain({"A", "B"});
    XcfChain* second = s.view->m_pProject->NewChain();
    second->NewDevice()->SetName("C");
    s.view->Rows().InsertItem(2, "", chainview::kImageChainMark, 1, -1);
    s.view->Rows().InsertItem(3, "1", chainview::kImageDevice, 1, 0);
    s.engine->DeviceResult(1, 0, 0, "Erase,Program,Verify");
    EXPECT_EQ(s.view->Rows().GetItemText(3, "Status"), "PASS");
}

} // namespace
