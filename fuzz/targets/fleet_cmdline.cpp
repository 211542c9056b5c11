// Tarkon_Fleet's command line, run in process as its start runs it, short
// of the window: the input is its argument vector, one argument a line.
// Start-up reads the profile in the run's folder; the first argument, when
// it names no folder, is the JOB file opened as the station opens it.
// "$JOB" is a station's job and "$XCF" the example chain (fuzz/FuzzArgs.h).
// No cable is attached and no child program starts.
#include <chrono>
#include <string>
#include <vector>

#include "fuzz/FuzzArgs.h"
#include "platform/system/Clock.h"
#include "programs/fleet/ChildLauncher.h"
#include "programs/fleet/FleetCables.h"
#include "programs/fleet/FleetOutput.h"
#include "programs/fleet/FleetSettings.h"
#include "programs/fleet/FleetUi.h"
#include "programs/fleet/FleetView.h"

namespace {

class NoCables : public fleet::FleetCables {
public:
    void Search() override {}
    std::vector<fleet::UsbCableEntry> List() override { return {}; }
    int Open(const std::string&, const std::string&, const std::string&, const std::string&) override { return -78; }
    void ReleaseLock() override {}
    std::string OpenCause() override { return "no cable is attached"; }
    bool UsbOpen() override { return false; }
    void CloseUsb() override {}
    void SetMaxLockWait(unsigned int) override {}
};

class NoChildren : public fleet::ChildLauncher {
public:
    int Start(const std::string&, const std::vector<std::string>&, const std::string&, std::string& error) override
    {
        error = "no program starts here";
        return 0;
    }
    fleet::ChildStatus Wait(int, std::chrono::milliseconds) override
    {
        fleet::ChildStatus s;
        s.state = fleet::ChildStatus::Lost;
        return s;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string src = fuzz::SourceDir();
    static const std::vector<fuzz::Fixture> fixtures = {
        {"$JOB", "station.job", src + "/programs/fleet/tests/data/station.job"},
        {"$XCF", "chain.xcf", src + "/examples/chain.xcf"},
    };
    const fuzz::ArgumentRun run(data, size, fixtures);
    fleet::RecordingUi ui;
    fleet::FleetOutput output(ui);
    NoCables cables;
    fleet::FleetSettings settings;
    const fleet::StartPlaces places{std::string(fuzz::ProgramDir()) + "/tarkon_fleet", run.Folder() + "/Tarkon_Fleet.ini",
                                    run.Folder() + "/Registry.ini", run.Folder() + "/state"};
    if (!fleet::StartUp(places, ui, output, cables, settings))
        return 0;
    NoChildren children;
    platform::VirtualClock clock;
    fleet::FleetView view(ui, output, children, cables, clock, {settings.programDir, settings.TarkonSetting()});
    const std::string job = fleet::JobArgument(run.Args());
    if (!job.empty())
        view.OpenJobAsking(job);
    return 0;
}
