// What users wait for in the two pin grids on a device of 1,500 pins: the
// Board Diagnostics grid (one cell column a signal, 128 devices) and the I/O
// vector editor's pin-state grid (ten pins a row), from construction to the
// first paint, and a scroll through the whole grid a page at a time with a
// repaint after each step.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>

#include <memory>
#include <string>

#include "widgets/DiagnosticGrid.h"
#include "widgets/PinGrid.h"
#include "widgets/models/PinGridModel.h"

namespace {

constexpr int kPins = 1500;
constexpr int kDevices = 128;

std::unique_ptr<widgets::CDiagnostic> Diagnostic()
{
    auto grid = std::make_unique<widgets::CDiagnostic>();
    grid->resize(900, 600);
    for (int c = 0; c < kPins; ++c)
        grid->AddColumn("IO" + std::to_string(c), false);
    for (int r = 0; r < kDevices; ++r) {
        grid->AddRow("Device " + std::to_string(r + 1), false);
        grid->AddRowText2("dev" + std::to_string(r % 7));
        grid->AddRowText3("0x0" + std::to_string(r % 10) + "2A093");
        grid->AddRowText4("8");
    }
    grid->RecalcLayout();
    for (int r = 1; r <= kDevices; r += 3)
        grid->MarkCell(r % kPins, r);
    return grid;
}

struct Vectors {
    widgets::PinGridModel model;
    widgets::CBsdl grid;
    Vectors()
    {
        // Inputs, bidirectional pins high and in Z, outputs, as a design's.
        const std::uint8_t codes[] = {widgets::PinGridModel::kInOne, widgets::PinGridModel::kHigh,
                                      widgets::PinGridModel::kZ, widgets::PinGridModel::kOutLow};
        widgets::PinGridFile file;
        file.bsdlFile = "big.bsd";
        for (int c = 1; c <= 10; ++c)
            file.columnLabels.push_back(std::to_string(c));
        for (int first = 1; first <= kPins; first += 10) {
            file.rowLabels.push_back("Pins " + std::to_string(first) + " to " + std::to_string(first + 9));
            std::vector<std::uint8_t> row;
            for (int p = first; p < first + 10; ++p)
                row.push_back(codes[p % 4]);
            file.rows.push_back(row);
        }
        file.pinCount = kPins;
        file.tag = widgets::PinGridModel::kVersion;
        file.sequential = 1;
        model.Load(file);
        grid.resize(900, 600);
        grid.SetModel(&model);
        grid.RecalcLayout();
    }
};

template <class Grid>
void ShowAndPaint(Grid& grid)
{
    grid.show();
    grid.viewport()->repaint();
    QApplication::processEvents();
}

// Pages down then right to the end, repainting after each step.
template <class Grid>
int ScrollThrough(Grid& grid)
{
    int steps = 0;
    for (QScrollBar* bar : {grid.verticalScrollBar(), grid.horizontalScrollBar()}) {
        bar->setValue(0);
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + bar->pageStep());
            grid.viewport()->repaint();
            ++steps;
        }
    }
    return steps;
}

void DiagnosticFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        auto grid = Diagnostic();
        ShowAndPaint(*grid);
        benchmark::DoNotOptimize(grid->Paints());
    }
}
BENCHMARK(DiagnosticFirstPaint)->Unit(benchmark::kMillisecond);

void DiagnosticScroll(benchmark::State& state)
{
    auto grid = Diagnostic();
    ShowAndPaint(*grid);
    int steps = 0;
    for (auto _ : state)
        steps = ScrollThrough(*grid);
    state.counters["pages"] = steps;
}
BENCHMARK(DiagnosticScroll)->Unit(benchmark::kMillisecond);

void PinGridFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        auto v = std::make_unique<Vectors>();
        ShowAndPaint(v->grid);
        benchmark::DoNotOptimize(v->grid.Paints());
    }
}
BENCHMARK(PinGridFirstPaint)->Unit(benchmark::kMillisecond);

void PinGridScroll(benchmark::State& state)
{
    Vectors v;
    ShowAndPaint(v.grid);
    int steps = 0;
    for (auto _ : state)
        steps = ScrollThrough(v.grid);
    state.counters["pages"] = steps;
}
BENCHMARK(PinGridScroll)->Unit(benchmark::kMillisecond);

} // namespace
