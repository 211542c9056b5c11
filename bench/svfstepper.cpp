// What an SvfStepper user waits for in a Go on a large file (5,000 DR scans
// of 16,384 bits with TDI, TDO and MASK all F, 61.6 MB, as bench_svfplayer
// plays it) on the "SIM" cable, the board's TDO held high: the Go in the
// window, statement by statement on its worker, against the hidden run
// ("/h": the whole file in one call) on the same board, and the longest
// time the window's thread gave no turn to its event loop during the Go;
// and the opening of a 38 MB file of 64-bit scans in the window, from the
// open to the first key the text takes, with the longest such time (the
// target: none above 50 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QAction>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/PrivateTempDir.h"
#include "bench/EventLoopGap.h"
#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "programs/svfstepper/player/SvfStepperPlayer.h"
#include "programs/svfstepper/shell/SvfCableStarter.h"
#include "programs/svfstepper/shell/SvfCommands.h"
#include "programs/svfstepper/shell/SvfStepperStart.h"
#include "programs/svfstepper/windows/MainFrame.h"
#include "programs/svfstepper/windows/SteppingRun.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "widgets/Menus.h"
#include "widgets/models/RecordingHost.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

bkit::PrivateTempDir& Folder()
{
    static bkit::PrivateTempDir dir("benchsvfstepper");
    return dir;
}

const std::string& LargeFile()
{
    static const std::string path = [] {
        const std::string file = Folder().Path() + "/scans16384.svf";
        std::ofstream out(file, std::ios::binary);
        out << "STATE RESET;\nSTATE IDLE;\nSIR 8 TDI (FF);\n";
        const std::string ones(16384 / 4, 'F');
        for (int i = 0; i < 5000; ++i)
            out << "SDR 16384 TDI (" << ones << ")\n TDO (" << ones << ")\n MASK (" << ones << ");\n";
        return file;
    }();
    return path;
}

struct QuietUi : stepper::StartupUi {
    void InfoBox(const std::string&) override {}
    void MessageBox(const std::string&) override {}
    bool AskLogFileOptions(stepper::StepperContext&, std::string&) override { return false; }
};

// The program's start in a folder of its own, its cable "SIM" on the board
// of one 8-bit register with TDO held high.
struct Program {
    Program()
    {
        platform::LptGateReset();
        const std::string root = Folder().Path();
        fs::create_directories(root + "/bin");
        fs::create_directories(root + "/config/tarkon");
        fs::create_directories(root + "/run");
        fs::permissions(root + "/run", fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
        std::ofstream(root + "/config/tarkon/SvfStepper.ini") << "[Port and Cable Setting]\r\nCable=SIM\r\n";
        std::string error;
        board = sim::SimBoard::Load(std::string(TARKON_SOURCE_DIR) + "/sim/boards/svf_ir8.json", error);
        if (board) {
            board->Chain().SetStuckTdo(true);
            sim::SetCurrentBoard(board);
        }
        svfstepper::StartPlaces places;
        places.exePath = root + "/bin/svfstepper";
        places.profilePath = root + "/config/tarkon/SvfStepper.ini";
        places.stateDir = root + "/state/tarkon";
        context = std::make_unique<svfstepper::SvfStepperContext>(places);
        svfstepper::PrepareStart(*context, ui, svfstepper::CommandLine{});
        stepper::StartLog(*context, ui);
    }
    ~Program()
    {
        frame.reset();
        engine.reset();
        platform::LptGateReset();
        sim::SetCurrentBoard(nullptr);
    }

    std::unique_ptr<cablelink::ScopedEngine> engine = std::make_unique<cablelink::ScopedEngine>();
    std::shared_ptr<sim::SimBoard> board;
    QuietUi ui;
    std::unique_ptr<svfstepper::SvfStepperContext> context;
    widgets::RecordingHost host;
    std::unique_ptr<svfstepper::CMainFrame> frame;
};

// The hidden run's host: the log alone.
class LogHost : public svfstepper::StepperHost {
public:
    explicit LogHost(CLogFile& log) : m_log(log) {}
    bool LogOpen() const override { return true; }
    void Log(const std::string& text) override { m_log.WriteText(text); }
    void LogStamped(const std::string& text) override { m_log.Write(text); }

private:
    CLogFile& m_log;
};

double g_hiddenSeconds = 0;

void BM_HiddenRun(benchmark::State& state)
{
    const std::string file = LargeFile();
    Program p;
    if (!p.board) {
        state.SkipWithError("no board");
        return;
    }
    for (auto _ : state) {
        LogHost host(*p.context->log);
        svfstepper::SvfCableStarter starter(p.context->settings, p.context->ProgramDirectory, p.context->LogFileName,
                                            host);
        svfstepper::StepperPlayer player(host, starter);
        const Clock::time_point start = Clock::now();
        const int result = player.ProcessSVFFile(file, 0, 0, 0, 0, 0, 0, 0, 1, 1);
        g_hiddenSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(g_hiddenSeconds);
        if (result != 0)
            state.SkipWithError("the hidden run failed");
    }
    state.counters["MB/s"] = static_cast<double>(fs::file_size(file)) / 1e6 / g_hiddenSeconds;
}
BENCHMARK(BM_HiddenRun)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GoInTheWindow(benchmark::State& state)
{
    const std::string file = LargeFile();
    Program p;
    if (!p.board) {
        state.SkipWithError("no board");
        return;
    }
    p.frame = std::make_unique<svfstepper::CMainFrame>(*p.context, p.host);
    std::vector<std::string> shown;
    p.frame->showBox = [&](const std::string& text) { shown.push_back(text); };
    p.frame->resize(1000, 700);
    p.frame->show();
    (void)QTest::qWaitForWindowExposed(p.frame.get());
    if (!p.frame->OpenDocument(file)) {
        state.SkipWithError("the file did not open");
        return;
    }
    // The output view shown: the Go leaves it alone but for its stop.
    p.frame->Actions().Find(svfstepper::cmd::kOutput)->trigger();
    QAction* go = p.frame->Actions().Find(svfstepper::cmd::kGo);
    double seconds = 0, longest = 0;
    for (auto _ : state) {
        p.host.boxes.clear();
        Clock::time_point last = Clock::now();
        double gap = 0;
        QTimer tick;
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            gap = std::max(gap, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        });
        tick.start();
        const Clock::time_point start = Clock::now();
        go->trigger();
        while (p.frame->Run() && p.frame->Run()->Busy())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        tick.stop();
        longest = gap;
        state.SetIterationTime(seconds);
        const bool done = std::find(p.host.boxes.begin(), p.host.boxes.end(), "Process Done. No Error.\r\n") !=
                          p.host.boxes.end();
        if (!done)
            state.SkipWithError("the Go did not end with Process Done. No Error.");
    }
    state.counters["MB/s"] = static_cast<double>(fs::file_size(file)) / 1e6 / seconds;
    state.counters["longest gap ms"] = longest;
    if (g_hiddenSeconds > 0)
        state.counters["times_the_hidden_run"] = seconds / g_hiddenSeconds;
}
BENCHMARK(BM_GoInTheWindow)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

const std::string& OpenedFile()
{
    static const std::string path = [] {
        const std::string file = Folder().Path() + "/random64_38MB.svf";
        std::ofstream out(file, std::ios::binary);
        out << "STATE RESET;\nSTATE IDLE;\nSIR 8 TDI (FF);\n";
        const std::string line = "SDR 64 TDI (0123456789ABCDEF) TDO (0123456789ABCDEF) MASK (FFFFFFFFFFFFFFFF);\n";
        for (std::size_t written = 0; written < 38'000'000; written += line.size())
            out << line;
        return file;
    }();
    return path;
}

void BM_OpenInTheWindow(benchmark::State& state)
{
    const std::string file = OpenedFile();
    Program p;
    p.frame = std::make_unique<svfstepper::CMainFrame>(*p.context, p.host);
    p.frame->resize(1000, 700);
    p.frame->show();
    (void)QTest::qWaitForWindowExposed(p.frame.get());
    benchqt::EventLoopGap gap;
    for (auto _ : state) {
        gap.Start();
        // File > Open as the menu gives it, then a key into the new text.
        auto* child = p.frame->OpenDocument(file);
        if (!child) {
            state.SkipWithError("the file did not open");
            return;
        }
        QTest::keyClick(child->GetEditView(), Qt::Key_Space);
        QApplication::processEvents();
        state.SetIterationTime(gap.Stop());
        child->canClose = nullptr;
    }
    state.counters["longest gap ms"] = gap.LongestMs();
    state.counters["within_target"] = gap.LongestMs() <= 50 ? 1 : 0;
    state.counters["MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
}
BENCHMARK(BM_OpenInTheWindow)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
