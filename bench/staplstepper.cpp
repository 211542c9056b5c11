// What a StaplStepper user waits for on a large file (200,000 lines): the
// file open to the first painted window, the memory the open file takes
// against its size, Ctrl+End, and the repaint after a keystroke.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "base/PrivateTempDir.h"
#include "programs/staplstepper/shell/StaplStepperDoc.h"
#include "programs/staplstepper/windows/StaplStepperView.h"
#include "widgets/models/RecordingHost.h"

namespace {

constexpr int kLines = 200000;

// A STAPL file of kLines lines: procedures of scans, waits and comments.
const std::string& BigFile()
{
    static bkit::PrivateTempDir dir("benchstapl");
    static const std::string path = [] {
        const std::string file = dir.Path() + "/big.stp";
        std::ofstream out(file, std::ios::binary);
        out << "ACTION PROGRAM = DO_ALL;\nPROCEDURE DO_ALL;\n";
        for (int i = 2; i < kLines - 2; ++i) {
            switch (i % 4) {
            case 0: out << "    IRSCAN 10, $3F" << (i % 10) << "; 'instruction " << i << "\n"; break;
            case 1: out << "    DRSCAN 32, $" << std::hex << (0x10000000 + i) << std::dec << ", CAPTURE X[31..0];\n"; break;
            case 2: out << "    WAIT IDLE, 100 CYCLES, 5 USEC;\n"; break;
            default: out << "    PRINT \"step " << i << "\";\n"; break;
            }
        }
        out << "ENDPROC;\nCRC 0000;\n";
        return file;
    }();
    return path;
}

std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

struct Window {
    Window()
    {
        std::string error;
        document->OnOpenDocument(BigFile(), error);
        view = std::make_unique<staplstepper::CStaplStepperView>(document, host);
        view->resize(1000, 700);
        view->show();
        (void)QTest::qWaitForWindowExposed(view.get());
        view->setFocus();
    }
    widgets::RecordingHost host;
    std::shared_ptr<staplstepper::CStaplStepperDoc> document = std::make_shared<staplstepper::CStaplStepperDoc>();
    std::unique_ptr<staplstepper::CStaplStepperView> view;
};

void OpenToFirstPaint(benchmark::State& state)
{
    BigFile();
    for (auto _ : state) {
        auto document = std::make_shared<staplstepper::CStaplStepperDoc>();
        std::string error;
        document->OnOpenDocument(BigFile(), error);
        widgets::RecordingHost host;
        staplstepper::CStaplStepperView view(document, host);
        view.resize(1000, 700);
        benchmark::DoNotOptimize(view.viewport()->grab());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(OpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

void MemoryOfAnOpenFile(benchmark::State& state)
{
    const std::size_t fileSize = std::ifstream(BigFile(), std::ios::binary | std::ios::ate).tellg();
    double ratio = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const std::size_t before = HeapInUse();
        {
            Window w;
            w.view->viewport()->grab();
            w.view->OnCommand(widgets::textcmd::kTextEnd); // every line's caches in use
            w.view->viewport()->grab();
            ratio = static_cast<double>(HeapInUse() - before) / static_cast<double>(fileSize);
        }
    }
    state.counters["file_bytes"] = static_cast<double>(fileSize);
    state.counters["heap_per_file_byte"] = ratio;
}
BENCHMARK(MemoryOfAnOpenFile)->Unit(benchmark::kMillisecond)->Iterations(1);

void CtrlEnd(benchmark::State& state)
{
    Window w;
    for (auto _ : state) {
        w.view->OnCommand(widgets::textcmd::kTextBegin);
        w.view->viewport()->grab();
        w.view->Editor().OnBufferChanged(nullptr, nullptr, widgets::UF_ONELINE, 0); // the caches from line 0 gone
        w.view->OnCommand(widgets::textcmd::kTextEnd);
        benchmark::DoNotOptimize(w.view->viewport()->grab());
    }
}
BENCHMARK(CtrlEnd)->Unit(benchmark::kMillisecond);

void KeystrokeRepaint(benchmark::State& state)
{
    Window w;
    for (int i = 0; i < kLines / 2; i += 40)
        w.view->OnCommand(widgets::textcmd::kPageDown);
    for (auto _ : state) {
        QTest::keyClick(w.view.get(), Qt::Key_A);
        w.view->viewport()->repaint();
        QTest::keyClick(w.view.get(), Qt::Key_Backspace);
        w.view->viewport()->repaint();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(KeystrokeRepaint)->Unit(benchmark::kMicrosecond);

} // namespace
