// The fuse-map engine's command line (fmap), run in process: the input is
// its argument vector, one argument a line. "$CHAIN" is a chain file over a
// test device, "$JED" its JEDEC file, "$RESP" a read-back response file and
// "$DIR" the run's folder, where the device's JDF stands (fuzz/FuzzArgs.h).
// Questions take their first answer, as a user pressing Enter would.
#include <string>
#include <vector>

#include "fusemap/engine/FmapEngine.h"
#include "fuzz/FuzzArgs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string src = fuzz::SourceDir();
    static const std::vector<fuzz::Fixture> fixtures = {
        {"$CHAIN", "chain", src + "/fuzz/seeds/fmap_chain/two"},
        {"$JED", "stride.jed", src + "/fusemap/tests/data/stride.jed"},
        {"$RESP", "resp", src + "/fuzz/seeds/response/stride"},
    };
    static const fuzz::Fixture jdf = {"", "syn_stride.jdf", src + "/fusemap/tests/data/syn_stride.jdf"};
    fuzz::ArgumentRun run(data, size, fixtures);
    run.Place(jdf);
    std::vector<const char*> argv = {"fmap"};
    for (const std::string& a : run.Args())
        argv.push_back(a.c_str());
    fmap::Engine engine;
    engine.SetMessageSink([](int, const std::string&) {});
    engine.SetPrompter(
        [](const std::string&, const std::string& allowed) { return allowed.empty() ? 'y' : allowed[0]; });
    engine.Run(static_cast<int>(argv.size()), argv.data());
    return 0;
}
