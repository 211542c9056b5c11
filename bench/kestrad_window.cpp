// Kestrad's window while it downloads the example project to the simulated
// programmer unit: the longest gap between two ticks of a 10 ms timer on
// the window's thread (target: under 100 ms), and the run's wall time.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/PrivateTempDir.h"
#include "bench/EventLoopGap.h"
#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "programs/kestrad/app/KestradCommands.h"
#include "programs/kestrad/engine/CDeviceSetupPanel.h"
#include "programs/kestrad/panels/CHardwarePanel.h"
#include "programs/kestrad/windows/KestradMainFrame.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace {

namespace fs = std::filesystem;
// Each pass builds a private copy of the data and example files, loads the device database and a
// simulated board, opens the main window and runs one download in it. Only the stretch from the
// download command to the end of the run is reported as time; the set-up happens inside the loop
// but is left out through manual timing.
const std::string kSource = TARKON_SOURCE_DIR;

void BM_WindowDuringDownload(benchmark::State& state)
{
    for (auto _ : state) {
        // Declared first and therefore destroyed last, so the directory outlives the context and
        // engine that are set up on it.
        bkit::PrivateTempDir folder("kestrad_window_bench");
        const std::string root = folder.Path();
        for (const char* f :
             {"QorXDF.dtd", "QorXCF.dtd", "SVF_Plus.dtd", "DIV_Avid_Iviz.dtd", "ErrorList.txt", "PackagePinMap.dat"})
            fs::copy_file(kSource + "/data/" + f, root + "/" + f);
        fs::copy(kSource + "/data/DataBase", root + "/DataBase", fs::copy_options::recursive);
        for (const char* f : {"kestrad.xcf", "u3.jed"})
            fs::copy_file(kSource + "/examples/" + f, root + "/" + f);
        fs::create_directories(root + "/run");
        // The XDG rules ask for a runtime directory that only its owner can access, mode 0700.
        fs::permissions(root + "/run", fs::perms::owner_all, fs::perm_options::replace);
        ::setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);

        tarkon::ShellContext context;
        context.consoleIn = -1;
        context.profilePath = root + "/Kestrad.ini";
        context.registryPath = root + "/Registry.ini";
        context.g_strStartDir = root;
        context.g_strWorkingDir = root;
        context.g_strDatabaseDir = root + "/DataBase";
        if (tarkon::LoadStartupDeviceDatabase(context) < 0) {
            state.SkipWithError("the device database did not load");
            return;
        }
        cablelink::ScopedEngine engine;
        std::string error;
        std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Load(kSource + "/sim/boards/kestrad.json", error);
        if (!board) {
            state.SkipWithError(error.c_str());
            return;
        }
        // The board and the cable setting have to be in place before the window starts its
        // download.
        sim::SetCurrentBoard(board);
        dialogs::WritePortCableSetting(context, dialogs::kKeyCable, "SIM");
        {
            // The inner block destroys the window before the board is withdrawn below.
            kestrad::CMainFrame frame(context);
            frame.show();
            frame.OpenDocumentFile(root + "/kestrad.xcf");
            benchqt::EventLoopGap gap;
            // The timer starts after the document is open, so loading it does not count as a gap.
            gap.Start();
            frame.OnCommand(kestrad::kcmd::kDownload);
            frame.WaitForRun();
            const double wall = gap.Stop();
            // Stop gives seconds, which is what SetIterationTime expects; wall_ms is the same
            // value times 1000.
            state.SetIterationTime(wall);
            // Counters are overwritten on each pass, so the report shows those of the last of the
            // three runs, not the worst.
            state.counters["longest_gap_ms"] = gap.LongestMs();
            state.counters["target_gap_ms"] = 100;
            state.counters["wall_ms"] = wall * 1000.0;
            // A run that ends with another status still reports its times, so read them together
            // with this counter.
            state.counters["passed"] = frame.GetHardwarePanel().StatusText() == "PASSED" ? 1 : 0;
            frame.GetDeviceSetupPanel().SetModified(false);
        }
        sim::SetCurrentBoard(nullptr);
        USE_KESTRAD_PROGRAMMER = 0;
    }
}
BENCHMARK(BM_WindowDuringDownload)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
