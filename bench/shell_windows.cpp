// What users wait for in Tarkon's main window and its support request: the
// main window coming up, the status pane taking a run's lines from a worker, and the report archive of
// 50 MB at level 8 (Python's zipfile at the same level beside it).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "base/PrivateTempDir.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/support/ZipArchive.h"
#include "programs/tarkon/shell/windows/MainFrame.h"
#include "programs/tarkon/shell/windows/QtShellUi.h"
#include "programs/tarkon/shell/windows/StatusPane.h"
#include "programs/tarkon/shell/windows/TarkonWidgetHost.h"

namespace {

void PaneAppendsFromAWorker(benchmark::State& state)
{
    bkit::PrivateTempDir dir("benchpane");
    tarkon::ShellContext context;
    context.profilePath = dir.Path() + "/Tarkon.ini";
    context.registryPath = dir.Path() + "/Registry.ini";
    tarkon::TarkonWidgetHost host(context);
    tarkon::CMainFrame frame(context, host);
    context.ui = &frame.Ui();
    tarkon::CChildFrame* chain = frame.OpenChainWindow("bench.xcf");
    const int lines = 1000;
    for (auto _ : state) {
        // The lambda uses the context, the frame and the child window by reference, so the thread
        // must be joined before any of them goes.
        std::thread worker([&] {
            // The run is bound to this window's pane before the first line and unbound after the
            // last, both on the worker's own thread.
            frame.Ui().BindRun(chain->StatusPane());
            for (int i = 0; i < lines; ++i)
                DisplayMessage(context, "U3: Program row " + std::to_string(i) + "\r\n");
            frame.Ui().UnbindRun();
        });
        // The GUI thread is blocked here and handles no events until the worker ends. The worker's
        // calls must therefore never wait for it; what they queued is delivered by processEvents
        // afterwards.
        worker.join();
        QApplication::processEvents();
    }
    // A rate counter is divided by the measured time: 20 iterations of 1,000 lines in 2 seconds
    // give 10,000 a second.
    state.counters["appends/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * lines,
                                                     benchmark::Counter::kIsRate);
    // Cleared while the frame still exists, so the context isn't left with a pointer into it.
    context.ui = nullptr;
}
BENCHMARK(PaneAppendsFromAWorker)->Unit(benchmark::kMillisecond);

// The main frame made, its first chain window opened and both shown (the
// database load before it has its own benchmark).
void StartToMainWindow(benchmark::State& state)
{
    bkit::PrivateTempDir dir("benchstart");
    tarkon::ShellContext context;
    context.profilePath = dir.Path() + "/Tarkon.ini";
    context.registryPath = dir.Path() + "/Registry.ini";
    tarkon::TarkonWidgetHost host(context);
    for (auto _ : state) {
        // Built and destroyed in each iteration, so closing the window is part of the time.
        tarkon::CMainFrame frame(context, host);
        frame.OpenChainWindow("bench.xcf");
        frame.show();
        QApplication::processEvents();
        context.ui = nullptr;
    }
}
BENCHMARK(StartToMainWindow)->Unit(benchmark::kMillisecond);

// 50 MB of log-like text with some noise, compressed as a log compresses.
std::string ReportData()
{
    std::string data;
    data.reserve(50u << 20);
    // The fixed seed gives the same text on each call, so both archive benchmarks below compress
    // the same input.
    std::mt19937 random(7);
    // The size is tested before each line, so the text passes 50 MiB by less than one line.
    while (data.size() < (50u << 20))
        data += "U" + std::to_string(random() % 8) + ": row " + std::to_string(random()) + " programmed\r\n";
    return data;
}

void ZipOfFiftyMegabytes(benchmark::State& state)
{
    bkit::PrivateTempDir dir("benchzip");
    const std::string source = dir.Path() + "/Tarkon.log";
    // The temporary stream closes with this statement, so the log is complete on disk before the
    // timed loop.
    std::ofstream(source, std::ios::binary) << ReportData();
    const std::string archive = dir.Path() + "/report.zip";
    for (auto _ : state) {
        ZipArchiveHandle* z = ZipArchiveCreate(archive.c_str(), 0, eZipFileName);
        ZipArchiveAdd(z, "Tarkon.log", source.c_str(), 0, eZipFileName);
        // Closing is timed too, so work left until the end of the archive counts.
        ZipArchiveClose(z);
    }
    // Counts the bytes going in, not the size of the archive, which makes the rate comparable with
    // the Python one.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (50 << 20));
}
BENCHMARK(ZipOfFiftyMegabytes)->Unit(benchmark::kMillisecond)->Iterations(3);

void PythonZipfileOfFiftyMegabytes(benchmark::State& state)
{
    bkit::PrivateTempDir dir("benchpyzip");
    const std::string source = dir.Path() + "/Tarkon.log";
    std::ofstream(source, std::ios::binary) << ReportData();
    // The paths stand inside Python's single quotes, within the shell's double quotes, so they
    // must contain neither kind.
    const std::string command = "python3 -c \"import zipfile; z = zipfile.ZipFile('" + dir.Path() +
                                "/py.zip', 'w', zipfile.ZIP_DEFLATED, compresslevel=8); z.write('" + source +
                                "', 'Tarkon.log'); z.close()\"";
    // Each iteration starts a new interpreter, so the elapsed time includes its start-up as well
    // as the compression.
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("python3 zipfile failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (50 << 20));
}
BENCHMARK(PythonZipfileOfFiftyMegabytes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
