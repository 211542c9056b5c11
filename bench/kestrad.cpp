// Kestrad's Download on the "SIM" cable: the SF-256 alone erased, programmed
// and verified from the example JEDEC file, the data file read again on
// every run; the time per run is what the engine and the board cost.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "programs/kestrad/engine/CDeviceSetupPanel.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = TARKON_BIN_DIR;
const std::string kSource = TARKON_SOURCE_DIR;

// sim/boards/default.json with U3, the SF-256, alone.
std::string Sf256Board()
{
    std::ifstream in(kSource + "/sim/boards/default.json", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    const std::size_t u1 = text.find("\"name\": \"U1\"");
    const std::size_t u3 = text.find("\"name\": \"U3\"");
    const std::size_t open1 = text.rfind('{', u1);
    const std::size_t open3 = text.rfind('{', u3);
    return text.erase(open1, open3 - open1);
}

struct KestradSetup {
    KestradSetup()
    {
        dir = fs::temp_directory_path() / ("bench_kestrad_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        context.g_bCommandLineMode = true;
        context.profilePath = (dir / "config/tarkon/Tarkon.ini").string();
        context.registryPath = (dir / "config/tarkon/Registry.ini").string();
        context.g_strStartDir = kBin;
        context.g_strDatabaseDir = kBin + "/DataBase";
        context.g_strWorkingDir = dir.string();
        tarkon::WriteProfileString(context, "Port and Cable Setting", "Cable", "SIM");
        tarkon::LoadStartupDeviceDatabase(context);
        std::string error;
        board = sim::SimBoard::Parse(Sf256Board(), "SF-256 alone", error);
        sim::SetCurrentBoard(board);
        panel = std::make_unique<CDeviceSetupPanel>(context);
        panel->OnInitDialog();
        panel->View()[kestrad::kDeviceName].text = "sf256";
        panel->OnDeviceChanged();
        // The data file as a user gives it: in the panel's field, which the
        // check before every run puts into the device.
        panel->View()[kestrad::kDataFile].text = kSource + "/examples/u3.jed";
    }
    ~KestradSetup()
    {
        panel.reset();
        sim::SetCurrentBoard(nullptr);
        fs::remove_all(dir);
    }

    fs::path dir;
    tarkon::ShellContext context;
    std::shared_ptr<sim::SimBoard> board;
    std::unique_ptr<CDeviceSetupPanel> panel;
};

void BM_KestradDownloadSf256(benchmark::State& state)
{
    KestradSetup s;
    if (!s.board || !s.panel->Project()) {
        state.SkipWithError("the board or the device could not be set up");
        return;
    }
    for (auto _ : state) {
        // Marking the project changed drops the cached algorithm file and the
        // data read, as a user's edit would.
        s.panel->SetModified(true);
        if (s.panel->Download() != 1) {
            state.SkipWithError("the run did not pass");
            break;
        }
    }
}
BENCHMARK(BM_KestradDownloadSf256)->Unit(benchmark::kMillisecond)->Iterations(1000)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
