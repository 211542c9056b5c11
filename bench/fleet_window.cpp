// Tarkon_Fleet's window while it programs eight boards of the simulated
// station in parallel (real tarkon children, one FTDI channel each): the
// longest gap between two ticks of a 10 ms timer on the window's thread
// (target: under 100 ms), and the run's wall time beside the core's own
// eight-board station test (24.4 s).

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/PrivateTempDir.h"
#include "bench/EventLoopGap.h"
#include "platform/system/Clock.h"
#include "programs/fleet/ChildLauncher.h"
#include "programs/fleet/FleetCables.h"
#include "programs/fleet/FleetCommands.h"
#include "programs/fleet/FleetOutput.h"
#include "programs/fleet/FleetSettings.h"
#include "programs/fleet/FleetView.h"
#include "programs/fleet/JOBProject.h"
#include "programs/fleet/JobCodec.h"
#include "programs/fleet/windows/FleetMainFrame.h"
#include "programs/fleet/windows/QtFleetUi.h"

namespace {

namespace fs = std::filesystem;
const std::string kSource = TARKON_SOURCE_DIR;
const std::string kBin = TARKON_BIN_DIR;

// A file that cannot be opened gives an empty string, not an error.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream closes the file before the function returns, so the text is complete on
// disk for the next reader.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Eight boards of the default board, each on its own channel, and the
// parallel job that programs them.
std::string MakeStation(const std::string& root)
{
    const std::string station = root + "/station";
    fs::create_directories(station);
    const std::string board = ReadText(kSource + "/sim/boards/default.json");
    for (int k = 1; k <= 8; ++k)
        WriteText(station + "/board" + std::to_string(k) + ".json", board);
    // The example names its JEDEC file without a folder. The copy is written elsewhere, so the
    // name is replaced by a full path into the source tree.
    std::string chain = ReadText(kSource + "/examples/chain.xcf");
    const std::string file = "<File>u3.jed</File>";
    // The example must contain this exact element: without it find returns npos and replace throws
    // std::out_of_range.
    chain.replace(chain.find(file), file.size(), "<File>" + kSource + "/examples/u3.jed</File>");
    WriteText(root + "/chain.xcf", chain);
    JOBProject job;
    job.SetSerialProgramMode(false);
    JOBChain* c = job.NewChain();
    // Positions count from 1 and channels from 0: board 1 is on FTUSB-0 and board 8 on FTUSB-7.
    // All eight use the same chain file.
    for (int k = 1; k <= 8; ++k) {
        JOBChainBoard* b = c->NewBoard();
        b->SetPos(static_cast<uint16_t>(k));
        b->SetActive(true);
        b->SetFile((root + "/chain.xcf").c_str());
        b->SetCable("USB2");
        b->SetPortAdd(("FTUSB-" + std::to_string(k - 1)).c_str());
    }
    const std::string path = root + "/station.job";
    JobCodec codec;
    codec.InitJOBFile(path.c_str(), kBin.c_str(), "WRITE");
    codec.SetJOB(&job);
    codec.Write();
    return path;
}

// Triggers the window's own download action and takes the time from the gap meter. The gap and the
// number of boards passed are only reported: a long gap or a failed board does not fail the
// benchmark.
void BM_WindowDuringEightBoards(benchmark::State& state)
{
    for (auto _ : state) {
        // Declared first and so destroyed last, after the window, the view and the log that use
        // paths inside it.
        bkit::PrivateTempDir folder("fleet_window_bench");
        const std::string root = folder.Path();
        const std::string job = MakeStation(root);
        fs::create_directories(root + "/run");
        // The XDG rules require the runtime folder to be open to its owner alone; `replace` sets
        // exactly that, whatever the umask gave.
        fs::permissions(root + "/run", fs::perms::owner_all, fs::perm_options::replace);
        ::setenv("TARKON_SIM_STATION", (root + "/station").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);

        // Made after the environment is set, so that what follows sees the simulated station and
        // the temporary folders. The order of these objects matters too: each is passed to later
        // ones, and destruction in reverse order removes the frame and the view before what they
        // were given.
        fleet::FleetSettings settings(root + "/tarkon_fleet.ini");
        settings.programDir = kBin;
        fleet::QtFleetUi ui;
        fleet::FleetOutput output(ui);
        output.SetLogFileName(root + "/Tarkon_Fleet.log");
        fleet::SystemCables cables;
        fleet::SystemChildLauncher children;
        fleet::FleetView view(ui, output, children, cables, platform::GetClock(), {kBin, ""});
        fleet::CMainFrame frame({settings, output, cables, ui, view});
        frame.show();
        if (view.OpenJob(job) != 1) {
            state.SkipWithError("the job did not open");
            return;
        }
        // Brings the commands up to date with the opened job before the trigger below, since
        // triggering a disabled QAction does nothing.
        frame.UpdateCommands();

        // Started just before the trigger and stopped once the run is over, so the longest gap and
        // the wall time cover the same span, without opening the job or showing the window.
        benchqt::EventLoopGap gap;
        gap.Start();
        frame.Action(fleet::fleetcmd::kDownload)->trigger();
        frame.WaitForRun();
        const double wall = gap.Stop();
        state.SetIterationTime(wall);
        // Reaches 8 when each board passed once. GetBoard counts from 0, hence k - 1.
        int passed = 0;
        for (int k = 1; k <= 8; ++k)
            passed += view.Project()->GetChain(0)->GetBoard(k - 1)->GetPassCounter();
        state.counters["longest_gap_ms"] = gap.LongestMs();
        state.counters["target_gap_ms"] = 100;
        state.counters["wall_s"] = wall;
        state.counters["station_test_s"] = 24.4;
        state.counters["boards_passed"] = passed;
        view.SetModified(false);
    }
}
// With manual time the reported figure is the one given to SetIterationTime, so building the
// station and the window is left out.
BENCHMARK(BM_WindowDuringEightBoards)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
