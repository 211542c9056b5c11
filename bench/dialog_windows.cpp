// What users wait for in the device selection dialogs over the program's
// whole device database: the Select Device dialog and the Device Support
// List from construction to their first paint, and the memory they take.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>

#include <cstdio>
#include <memory>
#include <string>

#include "devicedb/DatabaseLoader.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/dialogs/selectdevice/windows/OptionDialogs.h"
#include "programs/tarkon/dialogs/selectdevice/windows/SelectDeviceDialog.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"

namespace {

// Resident memory in kilobytes.
long ResidentKb()
{
    // Stays 0 when the status file cannot be opened or has no VmRSS line, so the caller needs no
    // error path.
    long kb = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmRSS: %ld", &kb) == 1)
                break;
        std::fclose(f);
    }
    return kb;
}

// Both members exist before the constructor body runs, so context can take the address of ui
// although ui is declared after it.
struct Database {
    Database()
    {
        context.ui = &ui;
        devicedb::DatabaseLoadFailure failure;
        devicedb::LoadDeviceDatabase(TARKON_SOURCE_DIR "/data", TARKON_SOURCE_DIR "/data/DataBase", "",
                                     context.g_pDeviceList, failure);
    }
    tarkon::ShellContext context;
    tarkon::RecordingShellUi ui;
};

Database& Whole()
{
    // Loaded on the first call and kept for the rest of the process. Both benchmarks share it, and
    // FirstPaint fetches it before its timed loop, so loading is not measured.
    static Database db;
    return db;
}

// open must return an owning pointer: the dialog is destroyed at the end of its pass, inside the
// timed loop. grown is overwritten on each pass, so the counter reports the last one, where memory
// kept from earlier dialogs can hide part of the growth.
template <class Open>
void FirstPaint(benchmark::State& state, Open open)
{
    Database& db = Whole();
    long grown = 0;
    for (auto _ : state) {
        const long before = ResidentKb();
        auto dialog = open(db.context);
        dialog->show();
        // repaint() paints at once instead of waiting for the event loop; processEvents() then
        // handles what is still queued, so that work is measured too.
        dialog->repaint();
        QApplication::processEvents();
        grown = ResidentKb() - before;
        benchmark::DoNotOptimize(dialog.get());
    }
    state.counters["families"] = db.context.g_pDeviceList ? db.context.g_pDeviceList->GetFamilyCount() : 0;
    state.counters["devices"] = db.context.g_pDeviceList ? db.context.g_pDeviceList->GetDeviceCount() : 0;
    state.counters["resident kB grown"] = static_cast<double>(grown);
}

void SelectDeviceFirstPaint(benchmark::State& state)
{
    FirstPaint(state, [](tarkon::ShellContext& context) {
        auto d = std::make_unique<dialogwindows::CSelectDeviceDlg>(context);
        d->Initialise();
        return d;
    });
}
BENCHMARK(SelectDeviceFirstPaint)->Unit(benchmark::kMillisecond);

void DeviceSupportListFirstPaint(benchmark::State& state)
{
    FirstPaint(state, [](tarkon::ShellContext& context) {
        return std::make_unique<dialogwindows::CDeviceSupportListDlg>(context);
    });
}
BENCHMARK(DeviceSupportListFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace
