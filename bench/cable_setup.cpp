// Auto-Detect of the steppers' Cable and I/O Port Setup with no cable
// attached: every EZ-USB name, the FTDI list and the three parallel
// addresses tried, then the "nothing found" box. What a user waits for
// before that box.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "cable/CableLink.h"
#include "cable/CableSetupModel.h"
#include "cable/Engine.h"
#include "cable/RecordingCableHost.h"
#include "cable/ports/LptGate.h"
#include "platform/ftdi/FtcJtag.h"
#include "platform/usblink/UsbLink.h"
#include "sim/SimEzUsb.h"
#include "sim/SimMpsse.h"
#include "sim/SimSession.h"

namespace {

namespace fs = std::filesystem;

void BM_StepperAutoDetectNoCable(benchmark::State& state)
{
    const fs::path folder = fs::temp_directory_path() / ("cable_setup_bench_" + std::to_string(::getpid()));
    std::error_code ec;
    fs::create_directories(folder / "run", ec);
    fs::permissions(folder / "run", fs::perms::owner_all, ec);
    ::setenv("XDG_RUNTIME_DIR", (folder / "run").c_str(), 1);
    cablelink::ScopedEngine engine;
    // No port, no USB cable: the simulated buses answer with nothing, and
    // no parallel port of this machine is touched.
    platform::LptGateSetPortFactory([](int, int& result, std::string& error) -> std::unique_ptr<platform::PortIo> {
        result = platform::kPortAbsent;
        error = "absent";
        return nullptr;
    });
    auto ftdi = std::make_shared<sim::SimFtdiBus>(nullptr);
    ftdi->SetChannels({});
    platform::ftdi::SetBackend(ftdi);
    auto ezusb = std::make_shared<sim::SimEzUsbBus>(nullptr);
    ezusb->SetCableCount(0);
    platform::usblink::SetBackend(ezusb);
    fnSetMaxMutexDelay(0);

    cablelink::RecordingCableHost host;
    host.logFile = (folder / "setup.log").string();
    std::size_t boxes = 0;
    for (auto _ : state) {
        cablelink::CableSetupModel model(host, cablelink::StepperCableVariant());
        model.Init();
        host.boxes.clear();
        model.AutoDetect({});
        boxes += host.boxes.size();
    }
    state.counters["boxes"] = benchmark::Counter(static_cast<double>(boxes), benchmark::Counter::kAvgIterations);
    platform::ftdi::SetBackend(nullptr);
    platform::usblink::SetBackend(nullptr);
    platform::LptGateReset();
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_StepperAutoDetectNoCable)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
