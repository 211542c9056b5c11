// The Cable Signal Tests dialog's rules: its rows by cable, the one drive
// action per signal, the runs on the simulated board's pins and the
// reports of the samples read.

#include <atomic>
#include <thread>

#include "cable/RecordingCableHost.h"
#include "cable/SignalTestModel.h"
#include "cable/tests/CableFixture.h"

namespace cabletest {
namespace {

using cablelink::SignalTestModel;

class SignalTests : public CableTest {
protected:
    void SetUp() override
    {
        CableTest::SetUp();
        // The board behind the parallel port, as the dialog's start leaves it.
        host.start = [this](std::unique_ptr<CInterface>& cable, const std::function<void(int)>& led) {
            ++starts;
            // As the start makes it: the cable object first, then the port.
            cable = std::make_unique<CInterface>();
            UseParallel("BRENVOK", queued);
            cable->SetPortAddresses(0x378, 0x379);
            if (led)
                led(16);
            return startResult;
        };
    }
    std::vector<bool> Edges() const
    {
        std::vector<bool> rising;
        for (const sim::TraceEdge& e : board->Chain().Trace())
            rising.push_back(e.rising);
        return rising;
    }

    cablelink::RecordingCableHost host;
    int starts = 0;
    int startResult = 1;
    bool queued = false;
};

TEST(SignalRows, FollowTheCableType)
{
    struct Case {
        std::string cable;
        bool prog, done, init;
        std::vector<std::string> rows;
    } cases[] = {
        {"BRENVOK", false, false, false, {"TDO", "TDI", "TMS", "QOREN", "TRST", "TCK"}},
        {"USB2", true, true, true, {"TDO", "TDI", "TMS", "QOREN", "TRST", "TCK"}},
        {"SIM", false, false, false, {"TDO", "TDI", "TMS", "QOREN", "TRST", "TCK"}},
        {"NARV Serial", false, false, false, {"TDO", "TDI", "TMS", "PROG", "TCK", "DONE"}},
        {"USB", false, false, false, {"TDO", "TDI", "TMS", "TCK", "TRST", "QOREN"}},
        {"USB", true, true, true, {"TDO", "TDI", "TMS", "TCK", "INIT", "DONE", "PROG"}},
    };
    cablelink::RecordingCableHost host;
    for (const Case& c : cases) {
        SignalTestModel m(host, c.cable, c.prog, c.done, c.init);
        EXPECT_EQ(m.RowTitles(), c.rows) << c.cable;
        for (int r = 0; r < static_cast<int>(c.rows.size()); ++r) {
            const bool readOnly = c.rows[static_cast<std::size_t>(r)] == "TDO" ||
                                  c.rows[static_cast<std::size_t>(r)] == "DONE" ||
                                  c.rows[static_cast<std::size_t>(r)] == "INIT";
            EXPECT_EQ(m.Selectable(SignalTestModel::kRead, r), readOnly) << c.cable << r;
            EXPECT_EQ(m.Selectable(SignalTestModel::kToggle, r), !readOnly) << c.cable << r;
        }
    }
}

TEST(SignalCells, OneDriveActionPerSignal)
{
    cablelink::RecordingCableHost host;
    SignalTestModel m(host, "BRENVOK", false, false, false);
    const int tck = 5;
    m.CellClicked(SignalTestModel::kToggle, tck);
    m.CellClicked(SignalTestModel::kHoldHigh, tck);
    EXPECT_TRUE(m.Ticked(SignalTestModel::kHoldHigh, tck));
    EXPECT_FALSE(m.Ticked(SignalTestModel::kToggle, tck));
    m.CellClicked(SignalTestModel::kHoldHigh, tck);
    EXPECT_FALSE(m.Ticked(SignalTestModel::kHoldHigh, tck));
    m.CellClicked(SignalTestModel::kRead, tck); // not selectable
    EXPECT_FALSE(m.Ticked(SignalTestModel::kRead, tck));
    m.CellClicked(SignalTestModel::kRead, 0);
    m.CellClicked(SignalTestModel::kToggle, 0); // TDO only reads
    EXPECT_TRUE(m.Ticked(SignalTestModel::kRead, 0));
    EXPECT_FALSE(m.Ticked(SignalTestModel::kToggle, 0));
}

TEST(SignalRecord, ReportsTheRecordedBytes)
{
    struct Case {
        int samples;
        std::size_t digits;
    } cases[] = {{0, 0}, {9, 4}, {16, 4}, {1025, 256}, {3000, 256}};
    for (const Case& c : cases) {
        SignalTestModel::Record r;
        for (int i = 0; i < c.samples; ++i)
            r.Take(i == 8, true);
        std::string hex = r.Hex();
        const std::size_t breaks = c.samples > 1024 ? 3 : 0;
        EXPECT_EQ(hex.size(), c.digits + 2 * breaks) << c.samples;
        if (c.samples == 9) {
            EXPECT_EQ(hex, "0001");
        }
        if (breaks) {
            EXPECT_EQ(hex.substr(80, 2), "\r\n");
        }
    }
    SignalTestModel::Record unkept;
    unkept.Take(true, false);
    EXPECT_TRUE(unkept.read);
    EXPECT_EQ(unkept.Hex(), "") << "read, nothing recorded";
}

TEST_F(SignalTests, ApplyTogglesTckOneZeroOne)
{
    SignalTestModel m(host, "BRENVOK", false, false, false);
    m.CellClicked(SignalTestModel::kToggle, 5);
    board->Chain().SetTracing(true);
    ASSERT_TRUE(m.Apply("3", {}));
    EXPECT_EQ(Edges(), (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(m.Reports().empty()) << "nothing was read";
}

TEST_F(SignalTests, ReadsOfTdoGoToTheLogFile)
{
    SignalTestModel m(host, "BRENVOK", false, false, false);
    m.CellClicked(SignalTestModel::kRead, 0);
    ASSERT_TRUE(m.Apply("0", {}));
    // Read in each of the three passes; the idle chain's TDO is pulled up.
    ASSERT_EQ(m.Reports(), std::vector<std::string>{"TDO(07)\r\n"});
    EXPECT_EQ(host.Joined(host.logs), "TDO(07)\r\n");
}

TEST_F(SignalTests, QueuedReadsComeBackFromTheDriverQueue)
{
    queued = true;
    SignalTestModel m(host, "BRENVOK", false, false, false);
    m.CellClicked(SignalTestModel::kRead, 0);
    ASSERT_TRUE(m.Apply("0", {}));
    EXPECT_EQ(m.Reports(), std::vector<std::string>{"TDO(03)\r\n"}) << "the queue's first two samples";
}

TEST_F(SignalTests, ACableThatDoesNotStartRunsNothing)
{
    startResult = 0;
    SignalTestModel m(host, "BRENVOK", false, false, false);
    m.CellClicked(SignalTestModel::kToggle, 5);
    EXPECT_FALSE(m.Apply("0", {}));
    EXPECT_FALSE(m.HasCable());
    EXPECT_FALSE(m.PowerCheck({}));
}

TEST_F(SignalTests, LoopRunsUntilStoppedBetweenCycles)
{
    SignalTestModel m(host, "BRENVOK", false, false, false);
    m.CellClicked(SignalTestModel::kToggle, 5);
    m.CellClicked(SignalTestModel::kRead, 0);
    board->Chain().SetTracing(true);
    std::atomic<bool> stop{false};
    std::thread loop([&] { m.Loop("0", "0", stop, {}); });
    while (board->Chain().RisingEdges() < 20)
        std::this_thread::yield();
    stop = true;
    loop.join();
    // A toggled signal goes high in the first pass and low in the second.
    EXPECT_EQ(board->Chain().RisingEdges(), static_cast<uint64_t>(m.Cycles()));
    ASSERT_EQ(m.Reports().size(), 1u);
    EXPECT_EQ(m.Reports()[0].rfind("TDO(", 0), 0u);
}

TEST_F(SignalTests, AClockBurstPerCycle)
{
    SignalTestModel m(host, "BRENVOK", false, false, false);
    board->Chain().SetTracing(true);
    std::atomic<bool> stop{false};
    std::thread loop([&] { m.Loop("7", "0", stop, {}); });
    while (m.Cycles() < 3)
        std::this_thread::yield();
    stop = true;
    loop.join();
    EXPECT_EQ(board->Chain().RisingEdges(), 7u * static_cast<uint64_t>(m.Cycles()));
    EXPECT_TRUE(m.Reports().empty());
}

TEST_F(SignalTests, ViewLogOpensTheLogFileByItsName)
{
    SignalTestModel m(host, "BRENVOK", false, false, false);
    m.ViewLog();
    EXPECT_TRUE(host.opened.empty()) << "no log file";
    host.logFile = LogPath("a log with blanks.txt");
    m.ViewLog();
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].find("Error opening Report file"), std::string::npos);
    std::ofstream(host.logFile) << "x";
    host.editorStarts = false;
    m.ViewLog();
    EXPECT_EQ(host.opened, std::vector<std::string>{host.logFile});
    EXPECT_EQ(host.boxes.back(), "Error launching external text editor to view file.\r\n");
}

} // namespace
} // namespace cabletest
