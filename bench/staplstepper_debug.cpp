// What a StaplStepper user waits for in a debugging run on the simulated
// board: a Go in the window against the interpreter's own Go on the same
// program (statements per second, and their ratio), the longest time the
// window's event loop goes unserved during a Go with Output Information
// open, and a first Step on a 200,000-line file until its line is marked.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/PrivateTempDir.h"
#include "programs/staplstepper/shell/StaplCommands.h"
#include "programs/staplstepper/shell/StaplStepperDoc.h"
#include "programs/staplstepper/shell/StaplStepperStart.h"
#include "programs/staplstepper/windows/ChildFrame.h"
#include "programs/staplstepper/windows/DebugRun.h"
#include "programs/staplstepper/windows/MainFrame.h"
#include "programs/staplstepper/windows/StaplStepperView.h"
#include "programs/staplstepper/windows/tests/StartPlacesFixture.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "staplrunner/StaplRun.h"
#include "widgets/Menus.h"
#include "widgets/TextView.h"
#include "widgets/models/RecordingHost.h"

namespace {

namespace cmd = staplstepper::cmd;
namespace fs = std::filesystem;

const std::string kLoop = "ACTION A = P;\nPROCEDURE P;\nINTEGER I;\nINTEGER S = 0;\n"
                          "FOR I = 1 TO 1000000;\nS = S + I % 7;\nNEXT I;\nEXIT 0;\nENDPROC;\n";

using stapltest::Places;
using stapltest::QuietUi;

// The program with its main frame, the default board behind its "SIM" cable.
struct Program {
    Program()
    {
        std::string error;
        sim::SetCurrentBoard(sim::SimBoard::Parse(sim::DefaultBoardText(), "bench", error));
        fs::create_directories(dir.Path() + "/bin");
        fs::create_directories(dir.Path() + "/config/tarkon");
        std::ofstream(Places(dir.Path()).profilePath) << "[Port and Cable Setting]\nCable=SIM\n";
        staplstepper::PrepareStart(context, ui, staplstepper::CommandLine{});
        staplstepper::StartLog(context, ui);
        frame = std::make_unique<staplstepper::CMainFrame>(context, host);
        frame->resize(900, 700);
        frame->Start();
        (void)QTest::qWaitForWindowExposed(frame.get());
    }
    ~Program()
    {
        for (QMdiSubWindow* w : frame->Client()->subWindowList())
            if (auto* f = qobject_cast<staplstepper::CChildFrame*>(w))
                f->canClose = nullptr;
        frame.reset();
        sim::SetCurrentBoard(nullptr);
    }
    staplstepper::CChildFrame* Open(const std::string& name, const std::string& text)
    {
        const std::string path = dir.Path() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return frame->OpenDocument(path);
    }
    QAction* Action(std::uint32_t id) { return frame->Actions().Find(id); }
    // Runs the command in the event loop until the window's run has ended.
    bool Run(std::uint32_t id)
    {
        staplstepper::CDebugRun* run = frame->RunOf(frame->ActiveChild());
        QEventLoop loop;
        QObject::connect(run, &staplstepper::CDebugRun::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(600000, &loop, &QEventLoop::quit);
        Action(id)->trigger();
        if (run->Busy())
            loop.exec();
        return !run->Busy();
    }

    bkit::PrivateTempDir dir{"benchstapldebug"};
    QuietUi ui;
    staplstepper::StaplStepperContext context{Places(dir.Path())};
    widgets::RecordingHost host;
    std::unique_ptr<staplstepper::CMainFrame> frame;
};

// The interpreter's own Go of the loop on the GUI thread: statements per
// second, the best of three.
double RunGoRate(int64_t& statements)
{
    stapl::StaplProgram program;
    program.Load(kLoop);
    double best = 0;
    for (int i = 0; i < 3; ++i) {
        stapl::RecordingBackend tap;
        stapl::RecordingOutput out;
        stapl::StaplRun run(program, tap, out);
        stapl::RunRequest request;
        request.action = "A";
        run.Init(request);
        const auto start = std::chrono::steady_clock::now();
        run.Go();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        statements = run.StatementsExecuted();
        best = std::max(best, static_cast<double>(statements) / s);
    }
    return best;
}

// A Go of the loop in the window, with Output Information open (its state
// timer runs), from the command to the run's end: statements per second,
// the best of the iterations, against the best of the interpreter's own Go
// measured beside each. With `probe`, a 1 ms timer of the GUI thread
// measures the longest gap between two of its ticks meanwhile.
void GoOfTheLoop(benchmark::State& state, bool probe)
{
    Program p;
    p.Open("loop.stp", kLoop);
    p.Action(cmd::kOutput)->trigger();
    double best = 0, reference = 0;
    qint64 longestGap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        int64_t statements = 0;
        reference = std::max(reference, RunGoRate(statements));
        state.ResumeTiming();
        QElapsedTimer tick;
        QTimer ticks;
        ticks.setInterval(1);
        QObject::connect(&ticks, &QTimer::timeout, [&] { longestGap = std::max(longestGap, tick.restart()); });
        const auto start = std::chrono::steady_clock::now();
        tick.start();
        if (probe)
            ticks.start();
        if (!p.Run(cmd::kGo))
            state.SkipWithError("the Go did not end");
        ticks.stop();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::max(best, static_cast<double>(statements) / s);
    }
    state.counters["statements/s"] = best;
    if (probe) {
        state.counters["longest_gap_ms"] = static_cast<double>(longestGap);
        return;
    }
    state.counters["StaplRun_Go_statements/s"] = reference;
    state.counters["of_StaplRun_Go"] = best / reference;
}

void GoInTheWindow(benchmark::State& state) { GoOfTheLoop(state, false); }
BENCHMARK(GoInTheWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

void EventLoopGapDuringAGo(benchmark::State& state) { GoOfTheLoop(state, true); }
BENCHMARK(EventLoopGapDuringAGo)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 200,000-line program of scans and waits on the default board.
std::string BigProgram()
{
    std::string text = "ACTION PROGRAM = DO_ALL;\nPROCEDURE DO_ALL;\nBOOLEAN X[32];\nIRSCAN 22, $3FFFFF;\n";
    for (int i = 4; i < 199998; ++i) {
        switch (i % 3) {
        case 0: text += "    DRSCAN 3, #101, CAPTURE X[2..0];\n"; break;
        case 1: text += "    WAIT IDLE, 10 CYCLES;\n"; break;
        default: text += "    ' line " + std::to_string(i) + "\n"; break;
        }
    }
    return text + "EXIT 0;\nENDPROC;\n";
}

// The first Step of a run on the big file: the run opened (the program
// read, its CRC checked), its first statement run and its line marked.
void FirstStepOnABigFile(benchmark::State& state)
{
    Program p;
    staplstepper::CChildFrame* frame = p.Open("big.stp", BigProgram());
    for (auto _ : state) {
        if (!p.Run(cmd::kStep))
            state.SkipWithError("the Step did not end");
        frame->GetEditView()->viewport()->repaint();
        state.PauseTiming();
        if (frame->GetEditView()->Editor().GetCursorPos().line != 3)
            state.SkipWithError("the Step marked another line");
        p.Action(cmd::kReset)->trigger();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["lines"] = frame->Document().Buffer().GetLineCount();
}
BENCHMARK(FirstStepOnABigFile)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
