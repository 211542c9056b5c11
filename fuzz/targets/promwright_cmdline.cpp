// Promwright's whole command line, run in process as the program runs it:
// the input is the argument vector, one argument a line, with "$BIT",
// "$BIT2", "$RBT", "$JED", "$MCS", "$ISC" for small input files of the tree,
// "$GAL" for a third-party JEDEC file and "$DIR" for the run's folder
// (fuzz/FuzzArgs.h). The start-up, the output type's
// options and the generation it asks for; the ini file, the log and every
// output stay in the run's folder, and nothing waits for a key.
#include <string>
#include <vector>

#include "fuzz/FuzzArgs.h"
#include "programs/promwright/app/ExitCodes.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/app/Startup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string src = fuzz::SourceDir();
    static const std::vector<fuzz::Fixture> fixtures = {
        {"$BIT", "r2.bit", src + "/fuzz/seeds/bitconv/R2-T8.bit"},
        {"$BIT2", "tv2.bit", src + "/fuzz/seeds/bitconv/TV2-T8.bit"},
        {"$RBT", "rv.rbt", src + "/fuzz/seeds/bitconv/RV-T8.rbt"},
        {"$JED", "u3.jed", src + "/examples/u3.jed"},
        {"$MCS", "flash.mcs", src + "/examples/flash.mcs"},
        {"$ISC", "full.isc", src + "/dataconv/tests/data/isc/full.isc"},
        {"$GAL", "gal22v10.jed", std::string(TARKON_TESTDATA_DIR) + "/jedec/galette_GAL22V10_reg.jed"},
    };
    const fuzz::ArgumentRun run(data, size, fixtures);
    std::vector<std::string> args{std::string(fuzz::ProgramDir()) + "/promwright"};
    args.insert(args.end(), run.Args().begin(), run.Args().end());
    promwright::RecordingUi ui;
    const promwright::StartupPaths paths{fuzz::ProgramDir(), run.Folder() + "/promwright.ini",
                                         run.Folder() + "/promwright.log", "no window"};
    const int rc = promwright::PromwrightMain(args, ui, paths);
    fuzz::Require(rc <= promwright::kExitOk || rc == promwright::kExitDeviceUnsettled,
                  "a run ends with one of the program's codes");
    return 0;
}
