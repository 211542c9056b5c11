// Promwright's window: Generate of a STAPL file from 100 inputs runs on its
// worker, so the window's event loop keeps turning; the longest time
// between two turns is reported.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "base/PrivateTempDir.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Startup.h"
#include "programs/promwright/generators/CGenerateFile.h"
#include "programs/promwright/windows/PromwrightFrame.h"
#include "programs/promwright/windows/QtPromwrightUi.h"
#include "widgets/Menus.h"

namespace {

namespace fs = std::filesystem;

void BM_Stapl100InputsGap(benchmark::State& state)
{
    bkit::PrivateTempDir dir("prwbench");
    const promwright::StartupPaths paths{TARKON_BIN_DIR, dir.Path() + "/promwright.ini", dir.Path() + "/promwright.log"};
    promwright::QtPromwrightUi ui(*qApp);
    double longest = 0;
    promwright::PromwrightMain({"promwright"}, ui, paths, [&](PromwrightMainWindow& core) {
        promwright::PromwrightWidgetHost host(core.GetIniFile(), ui);
        promwright::CPromwrightFrame frame(core, ui, host);
        frame.show();
        frame.OnSelectFileType(6); // STAPL
        CGenerateFile& g = *core.GetGenerator();
        g.GetInputFileEnforcer().SetMaxFileCount(100);
        for (int i = 0; i < 100; ++i) {
            const std::string jed = dir.Path() + "/u" + std::to_string(i) + ".jed";
            fs::copy_file(TARKON_SOURCE_DIR "/examples/u3.jed", jed, fs::copy_options::overwrite_existing);
            if (!g.OpenInputFile(jed.c_str())) {
                state.SkipWithError("an input was refused");
                return 0;
            }
        }
        const std::string out = dir.Path() + "/chain.stp";
        g.AddFile(out.c_str());
        frame.Refresh();
        for (auto _ : state) {
            using Clock = std::chrono::steady_clock;
            fs::remove(out);
            const Clock::time_point start = Clock::now();
            Clock::time_point last = start;
            double gap = 0;
            bool done = false;
            QTimer tick;
            tick.setInterval(0);
            QObject::connect(&tick, &QTimer::timeout, [&] {
                const Clock::time_point now = Clock::now();
                gap = std::max(gap, std::chrono::duration<double, std::milli>(now - last).count());
                last = now;
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible())
                    box->accept();
                if (!frame.IsGenerating() && fs::exists(out) && !done) {
                    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
                    done = true;
                }
            });
            tick.start();
            frame.Actions().Find(promwright::CPromwrightFrame::kGenerate)->trigger();
            const Clock::time_point limit = Clock::now() + std::chrono::minutes(2);
            while (!done && Clock::now() < limit)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            tick.stop();
            if (!done) {
                state.SkipWithError("Generate wrote no STAPL file");
                break;
            }
            longest = std::max(longest, gap);
        }
        return 0;
    });
    state.counters["longest gap ms"] = longest;
}
BENCHMARK(BM_Stapl100InputsGap)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
