// The TDO tool's command line (tdotool), run in process as its program runs
// it: the input is its argument vector, one argument a line, "-id" first
// for the ID check. "$CMP" is a player's results file of a read-back and
// "$ID" one of an ID scan (fuzz/FuzzArgs.h); an existing output is not
// replaced without a question, which takes its first answer.
#include <cstring>
#include <string>
#include <vector>

#include "fusemap/tdotool/TdoTool.h"
#include "fuzz/FuzzArgs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string src = fuzz::SourceDir();
    static const std::vector<fuzz::Fixture> fixtures = {
        {"$CMP", "run.cmp", src + "/fuzz/fixtures/tdotool/readback.cmp"},
        {"$ID", "id.cmp", src + "/fuzz/fixtures/tdotool/id.cmp"},
    };
    const fuzz::ArgumentRun run(data, size, fixtures);
    std::vector<const char*> args = {"tdotool"};
    for (const std::string& a : run.Args())
        args.push_back(a.c_str());
    const bool id = args.size() > 1 && std::strcmp(args[1], "-id") == 0;
    if (id)
        args.erase(args.begin() + 1);
    if (args.size() < 2)
        return 0;
    tdo::Tool tool;
    tool.SetPrompter(
        [](const std::string&, const std::string& allowed) { return allowed.empty() ? 'n' : allowed[0]; });
    tool.SetMessageSink([](int, const std::string&) {});
    if (!id) {
        tool.GetTdo(static_cast<int>(args.size()), args.data(), 1 << 16);
        return 0;
    }
    std::string read, expected;
    const int rc = tool.GetId(static_cast<int>(args.size()), args.data(), &read, &expected);
    fuzz::Require(rc != 0 || read.size() == expected.size(), "a matching ID is read whole");
    return 0;
}
