// The production station's own share of a run: one eight-board job, in
// parallel and in serial mode, each board a child that takes 10 s. Reports
// the wall time, each board's start-to-exit time, and the bound the run
// should stay within (parallel: 8 x 3 s + the longest run + 1 s; serial:
// the sum of the runs + 0.1 s a board).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "platform/system/Clock.h"
#include "programs/fleet/ChildLauncher.h"
#include "programs/fleet/FleetCables.h"
#include "programs/fleet/FleetOutput.h"
#include "programs/fleet/FleetUi.h"
#include "programs/fleet/FleetView.h"
#include "programs/fleet/JOBProject.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kBoardSeconds = 10;

// Each board's child is a process that runs for the board's time.
class TimedBoards final : public fleet::ChildLauncher {
public:
    int Start(const std::string&, const std::vector<std::string>&, const std::string& workDir,
              std::string& error) override
    {
        const int id = m_system.Start("/bin/sleep", {std::to_string(kBoardSeconds)}, workDir, error);
        m_started[id] = Clock::now();
        return id;
    }
    fleet::ChildStatus Wait(int id, std::chrono::milliseconds atMost) override
    {
        const fleet::ChildStatus s = m_system.Wait(id, atMost);
        if (s.state != fleet::ChildStatus::Running)
            runs.push_back(std::chrono::duration<double>(Clock::now() - m_started[id]).count());
        return s;
    }
    std::vector<double> runs;

private:
    fleet::SystemChildLauncher m_system;
    std::map<int, Clock::time_point> m_started;
};

class NoCables final : public fleet::FleetCables {
public:
    void Search() override {}
    std::vector<fleet::UsbCableEntry> List() override { return {}; }
    int Open(const std::string&, const std::string&, const std::string&, const std::string&) override { return 0; }
    void ReleaseLock() override {}
    std::string OpenCause() override { return {}; }
    bool UsbOpen() override { return false; }
    void CloseUsb() override {}
    void SetMaxLockWait(unsigned int) override {}
};

void BM_EightBoardJob(benchmark::State& state)
{
    const bool serial = state.range(0) != 0;
    for (auto _ : state) {
        fleet::RecordingUi ui;
        fleet::FleetOutput out(ui);
        TimedBoards children;
        NoCables cables;
        // Another program than Tarkon: no USB probe.
        fleet::FleetView view(ui, out, children, cables, platform::GetClock(), {"/", "/bin/sleep"});
        for (int k = 1; k <= 8; ++k) {
            view.ToggleBoard(k);
            view.ApplyBoardSetup(k, {"/board.xcf", "", "", "USB2", "FTUSB-" + std::to_string(k - 1), ""});
        }
        if (!serial)
            view.ClickModeButton();
        const auto start = Clock::now();
        view.Download();
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(wall);
        double sum = 0, longest = 0, mean = 0;
        for (double r : children.runs) {
            sum += r;
            longest = std::max(longest, r);
        }
        mean = children.runs.empty() ? 0 : sum / static_cast<double>(children.runs.size());
        state.counters["wall_s"] = wall;
        state.counters["board_start_to_exit_s"] = mean;
        state.counters["bound_s"] = serial ? sum + 0.1 * 8 : 8 * 3 + longest + 1;
        state.counters["boards"] = static_cast<double>(children.runs.size());
    }
    state.SetLabel(serial ? "serial" : "parallel");
}
BENCHMARK(BM_EightBoardJob)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
