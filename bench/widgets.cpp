// What users wait for in the windows: building the main menus, a run of
// progress steps, the elapsed-time display repainted every 10 ms, and a
// long device list printed to PDF.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QMenuBar>
#include <QPrinter>
#include <QTreeWidget>

#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>

#include "base/PrivateTempDir.h"
#include "widgets/ListPrinter.h"
#include "widgets/Menus.h"
#include "widgets/PaintedControls.h"
#include "widgets/ProgressWnd.h"
#include "widgets/models/RecordingHost.h"

namespace {

std::vector<OvrelMenuModel::Entry> BigMenu()
{
    std::vector<OvrelMenuModel::Entry> menu;
    for (const auto& bar : widgets::ProgramToolbars()) {
        OvrelMenuModel::Entry popup{0, "&Bar" + std::to_string(bar.id), "", {}};
        for (const std::uint32_t id : bar.commands)
            popup.children.push_back({id, id ? "&Command " + std::to_string(id) : "", id % 3 ? "" : "Ctrl+K", {}});
        menu.push_back(popup);
    }
    return menu;
}

void MenuBuild(benchmark::State& state)
{
    const auto table = BigMenu();
    for (auto _ : state) {
        QMenuBar bar;
        widgets::CommandActions actions;
        OvrelMenuModel model;
        model.Build(table);
        model.LoadToolbars({8, 9, 1002});
        widgets::OvrelMenu::FillMenuBar(&bar, model, actions);
        benchmark::DoNotOptimize(bar.actions().size());
    }
}
BENCHMARK(MenuBuild)->Unit(benchmark::kMillisecond);

void ProgressSteps(benchmark::State& state)
{
    widgets::RecordingHost host;
    widgets::CProgressWnd progress(host);
    for (auto _ : state) {
        progress.Reset();
        progress.SetRange(0, 10000, 1);
        for (int i = 0; i < 10000; ++i) {
            progress.StepIt();
            progress.PeekAndPump(true);
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(ProgressSteps)->Unit(benchmark::kMillisecond);

// The share of one core the display takes when it is repainted every 10 ms.
void SevenSegmentAt10ms(benchmark::State& state)
{
    widgets::CTextProgressCtrl display;
    display.SetDigitCount(8);
    display.resize(180, 40);
    display.show();
    for (auto _ : state) {
        const std::clock_t cpu0 = std::clock();
        QElapsedTimer wall;
        wall.start();
        int tick = 0;
        QEventLoop loop;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            display.SetDisplayText("00:00:" + std::to_string(10 + tick % 50));
            display.repaint();
            if (++tick == 100)
                loop.quit();
        });
        timer.start();
        loop.exec();
        const double cpu = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
        state.counters["cpu_share"] = cpu / (double(wall.elapsed()) / 1000.0);
    }
}
BENCHMARK(SevenSegmentAt10ms)->Unit(benchmark::kMillisecond)->Iterations(3);

void TenThousandRowsToPdf(benchmark::State& state)
{
    QTreeWidget list;
    list.setHeaderLabels({QStringLiteral("Position"), QStringLiteral("Device"), QStringLiteral("Operation")});
    for (int i = 0; i < 10000; ++i)
        new QTreeWidgetItem(&list, {QString::number(i + 1), QStringLiteral("TV%1").arg(i), QStringLiteral("Verify")});
    bkit::PrivateTempDir dir("benchprint");
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(dir.Path() + "/list.pdf"));
        widgets::CListPrinter lp;
        benchmark::DoNotOptimize(lp.Print(printer, list, QStringLiteral("rows"), QString()));
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(TenThousandRowsToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
