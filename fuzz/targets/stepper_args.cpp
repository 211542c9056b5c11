// The steppers' command lines: the first byte picks the program (even
// StaplStepper, odd SvfStepper), the rest is its argument vector, one
// argument a line ("$STAPL", "$SVF", "$TKE" a file of that kind). The line is
// taken as each program's start takes it, then a hidden start runs up to
// what needs a cable: the log and settings in the private folder, a TKE file
// converted to SVF beside it. No window, no question: the hidden start's
// answers.
#include <string>
#include <vector>

#include "fuzz/FuzzArgs.h"
#include "programs/staplstepper/shell/StaplStepperStart.h"
#include "programs/svfstepper/shell/SvfStepperStart.h"

namespace {

stepper::StartPlaces Places(const fuzz::ArgumentRun& run, const char* iniName)
{
    stepper::StartPlaces places;
    places.exePath = std::string(fuzz::ProgramDir()) + "/stepper";
    places.profilePath = run.Folder() + "/" + iniName;
    places.registryPath = run.Folder() + "/Registry.ini";
    places.stateDir = run.Folder() + "/state";
    return places;
}

// Whatever a start asks: nothing shown, the Log File Options cancelled.
class QuietUi : public stepper::StartupUi {
public:
    void InfoBox(const std::string&) override {}
    void MessageBox(const std::string&) override {}
    bool AskLogFileOptions(stepper::StepperContext&, std::string&) override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string src = fuzz::SourceDir();
    static const std::vector<fuzz::Fixture> fixtures = {
        {"$STAPL", "chain.stp", src + "/programs/tarkon/svf/tests/data/stapl_one.stp"},
        {"$SVF", "usercode.svf", src + "/examples/u2_usercode.svf"},
        {"$TKE", "chain.tke", src + "/vecscript/tests/data/bscan_verify_id.tke"},
    };
    const fuzz::ArgumentRun run(data + 1, size - 1, fixtures);
    QuietUi ui;
    if (data[0] % 2 == 0) {
        const staplstepper::CommandLine line = staplstepper::ParseCommandLine(run.Args());
        fuzz::Require(line.valid == line.error.empty(), "only a refused line says why");
        if (!line.valid || !line.hidden)
            return 0;
        staplstepper::StaplStepperContext context(Places(run, staplstepper::kIniName));
        fuzz::Require(staplstepper::RunHidden(context, ui, line) == staplstepper::kExitDone, "a hidden start ends");
        return 0;
    }
    const svfstepper::CommandLine line = svfstepper::ParseCommandLine(run.Args());
    fuzz::Require(line.valid == line.error.empty(), "only a refused line says why");
    fuzz::Require(line.kestradCommand.size() <= svfstepper::kKestradCommandSize, "the Kestrad command fits its room");
    fuzz::Require(!(line.svfFile && line.tkeFile), "a file is SVF or TKE");
    if (!line.valid || !line.hidden)
        return 0;
    svfstepper::SvfStepperContext context(Places(run, svfstepper::kIniName));
    if (line.svfFile) {
        // Playing needs the cable: the start up to it.
        if (svfstepper::PrepareStart(context, ui, line))
            stepper::StartLog(context, ui);
        return 0;
    }
    const int rc = svfstepper::RunHidden(context, ui, line);
    fuzz::Require(rc == svfstepper::kExitDone || rc == svfstepper::kExitFailed, "a hidden start ends with its code");
    return 0;
}
