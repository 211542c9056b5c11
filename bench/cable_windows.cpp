// The Cable Signal Tests dialog's Loop on the simulated board's parallel
// cable, TCK toggled each cycle: the longest time the GUI thread gave no
// turn to its event loop while the worker loops, and the cycles it ran.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "cable/RecordingCableHost.h"
#include "cable/ports/LptGate.h"
#include "cable/windows/SignalTestDialog.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace {

namespace fs = std::filesystem;

// Plays a user at the signal test dialog and measures from the GUI thread how long its event loop
// goes without a turn. The host's start callback connects the dialog to a simulated board; the
// benchmark then selects a toggling signal, clicks the loop button, pumps events for half a second
// and sends Esc. A zero-interval timer stamps the turns of the event loop, and the widest distance
// between two stamps is the result. The wait for the worker to stop belongs to the measured span.
void BM_SignalLoopGap(benchmark::State& state)
{
    const fs::path folder = fs::temp_directory_path() / ("cable_windows_bench_" + std::to_string(::getpid()));
    std::error_code ec;
    fs::create_directories(folder / "run", ec);
    fs::permissions(folder / "run", fs::perms::owner_all, ec);
    ::setenv("XDG_RUNTIME_DIR", (folder / "run").c_str(), 1);
    cablelink::ScopedEngine engine;
    platform::LptGateReset();
    std::string error;
    std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Parse(sim::DefaultBoardText(), "default board", error);
    sim::SetCurrentBoard(board);
    cablelink::RecordingCableHost host;
    host.logFile = (folder / "tarkon.log").string();
    // The lambda holds its own shared_ptr to the board, so the board lives at least as long as the
    // host.
    host.start = [board](std::unique_ptr<CInterface>& cable, const std::function<void(int)>& led) {
        sim::AttachToLptGate(board, 0);
        fnSetCable("BRENVOK");
        fnSetOS(false);
        cable = std::make_unique<CInterface>();
        cable->SetPortAddresses(0x378, 0x379);
        led(16);
        return 1;
    };

    double longest = 0;
    int cycles = 0;
    for (auto _ : state) {
        CCableSignalTestDlg dialog(host, "BRENVOK", false, false, false);
        dialog.show();
        dialog.Model().CellClicked(0, 5); // TCK: Toggle(1-0-1)
        dialog.ShowCells();
        using Clock = std::chrono::steady_clock;
        // Stamped before the click, so the first gap also covers the time the click handler takes.
        Clock::time_point last = Clock::now();
        double gap = 0;
        // Declared after gap and last, which its slot uses by reference, so it is destroyed before
        // them.
        QTimer tick;
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            // Ticks at 0, 2 and 45 ms leave a gap of 43.
            gap = std::max(gap, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        });
        tick.start();
        dialog.findChild<QPushButton*>("loop")->click();
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(500);
        while (Clock::now() < end)
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers the key before it returns, but the worker may still be running, hence
        // the bounded wait below.
        QApplication::sendEvent(&dialog, &esc);
        const Clock::time_point limit = Clock::now() + std::chrono::seconds(10);
        while (dialog.Working() && Clock::now() < limit)
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        if (dialog.Working()) {
            state.SkipWithError("Esc did not stop the loop");
            break;
        }
        longest = std::max(longest, gap);
        // Cycles come from the last pass alone, while the gap is the maximum over the passes.
        cycles = dialog.Model().Cycles();
    }
    state.counters["longest gap ms"] = longest;
    state.counters["cycles in 0.5 s"] = cycles;
    sim::SetCurrentBoard(nullptr);
    platform::LptGateReset();
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_SignalLoopGap)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
