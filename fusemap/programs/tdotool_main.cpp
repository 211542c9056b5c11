// Console front end of the TDO tool: "tdotool [-id] -i <results file> -o <output file> [-z key]"
// writes the read-back rows (default) or checks the ID response (-id, the first argument).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/system/OutOfMemory.h"
#include "fusemap/programs/Console.h"
#include "fusemap/tdotool/TdoTool.h"

namespace {

int ProgramMain(int argc, char** argv)
{
    bool id = argc > 1 && std::strcmp(argv[1], "-id") == 0;
    std::vector<const char*> args(argv, argv + argc);
    if (id)
        args.erase(args.begin() + 1);
    if (args.size() < 2) {
        std::printf("SNAGOUT(tm) 1.00\nUsage: %s [-id] -i <CMP file> -o <TDO output file>\n", argv[0]);
        return 0;
    }
    tdo::Tool tool;
    tool.SetPrompter(fmap::console::AskChoice);
    tool.SetMessageSink([](int, const std::string& text) { std::printf("%s\n", text.c_str()); });
    if (!id)
        return tool.GetTdo(static_cast<int>(args.size()), args.data(), 1 << 30);
    std::string read, expected;
    int r = tool.GetId(static_cast<int>(args.size()), args.data(), &read, &expected);
    std::printf("ID read     %s\nID expected %s\n", read.c_str(), expected.c_str());
    return r == 0 ? 0 : (r == tdo::kToolIdMismatch ? 2 : 1);
}

} // namespace

// Running out of memory ends the run with a message and the failure code.
int main(int argc, char** argv)
{
    return platform::RunMain("tdotool", 1, [&] { return ProgramMain(argc, argv); });
}
