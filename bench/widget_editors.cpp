// What users wait for in the editors: a hex editor's repaint and a
// Backspace over large blocks (each should stay under 16 ms), filling a bit
// grid cell by cell before its one repaint, and completing a typed prefix
// over a long choice list.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <string>
#include <vector>

#include "widgets/BitGridCtrl.h"
#include "widgets/HexEditCtrl.h"
#include "widgets/models/ColumnRows.h"

namespace {

std::vector<std::uint8_t> Block(std::size_t size)
{
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>(i * 7);
    return data;
}

void HexPaint(benchmark::State& state)
{
    const auto data = Block(static_cast<std::size_t>(state.range(0)));
    widgets::CHexEditCtrl edit;
    edit.SetOptions(true, true, true, true);
    edit.SetBytesPerRow(16);
    edit.resize(620, 400);
    edit.SetData(data.data(), static_cast<int>(data.size()), 0);
    edit.Model().EnsureVisible(static_cast<int>(data.size()) / 2);
    QImage target(edit.viewport()->size(), QImage::Format_ARGB32);
    for (auto _ : state)
        edit.viewport()->render(&target);
    state.SetLabel(std::to_string(data.size()) + " bytes");
}
BENCHMARK(HexPaint)->Arg(64 << 10)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

void HexBackspace(benchmark::State& state)
{
    const auto data = Block(static_cast<std::size_t>(state.range(0)));
    widgets::HexEditModel model;
    model.SetBytesPerRow(16);
    model.SetData(data.data(), static_cast<int>(data.size()), 0);
    model.Layout(8, 12, 400);
    model.HitTest(9 * 8 + 3 * 8 * 8, 12); // a byte near the start: the most to move
    for (auto _ : state) {
        state.PauseTiming();
        if (model.GetDataLength() < state.range(0) / 2)
            model.SetData(data.data(), static_cast<int>(data.size()), 0);
        model.HitTest(9 * 8 + 3 * 8 * 8, 12);
        state.ResumeTiming();
        model.TypeChar(8);
    }
}
BENCHMARK(HexBackspace)->Arg(64 << 10)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

void BitGridFillThenRepaint(benchmark::State& state)
{
    widgets::CBitGridCtrl grid;
    grid.Model().m_nEditStyle = 0;
    grid.SetFontSize(90, true);
    grid.SetAutoRedraw(false);
    for (int c = 0; c < 160; ++c)
        grid.InsertColumn(std::to_string(c), -1, false);
    for (int r = 0; r < 64; ++r)
        grid.InsertRow("Word " + std::to_string(r), -1, false);
    grid.SetAutoRedraw(true);
    grid.resize(800, 500);
    QImage target(grid.viewport()->size(), QImage::Format_ARGB32);
    for (auto _ : state) {
        grid.SetAutoRedraw(false);
        for (int i = 0; i < 100000; ++i)
            grid.SetCellText(i % 160, (i / 160) % 64, (i & 1) ? "1" : "0");
        grid.SetAutoRedraw(true);
        grid.viewport()->render(&target);
    }
}
BENCHMARK(BitGridFillThenRepaint)->Unit(benchmark::kMillisecond);

void CompletionOverTenThousand(benchmark::State& state)
{
    widgets::ColumnRows rows;
    rows.Reset(1, 0);
    for (int i = 0; i < 10000; ++i)
        rows.AddItem("Device " + std::to_string(i), 0);
    widgets::ColumnRows::Completion c;
    for (auto _ : state) {
        rows.KeyDown(false);
        rows.Complete("device 9999", 11, 11, c);
        benchmark::DoNotOptimize(c.entry);
    }
}
BENCHMARK(CompletionOverTenThousand)->Unit(benchmark::kMicrosecond);

} // namespace
