// The tarkon command line: the input is the argument vector, one argument a
// line. "$CHAIN" stands for a readable chain file and "$DIR" for a private
// folder, so the parser reaches past its file checks. Parsing only: no job
// is run. Settings it writes go to the private folder's profile.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/startup/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string chain = fuzz::WriteInput("chain.xcf", std::string_view("<qorXCF/>\n"));
    static std::FILE* sink = std::fopen("/dev/null", "w");
    std::vector<std::string> args{"/usr/bin/tarkon"};
    std::string arg;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            if (arg == "$CHAIN")
                arg = chain;
            else if (arg.rfind("$DIR", 0) == 0)
                arg = fuzz::WorkDir() + arg.substr(4);
            args.push_back(arg);
            arg.clear();
        } else {
            arg += static_cast<char>(data[i]);
        }
    }
    tarkon::ShellContext context;
    context.consoleOut = sink;
    context.errorOut = sink;
    context.consoleIn = -1;
    context.g_bWriteLogFile = false;
    context.g_strStartDir = fuzz::ProgramDir();
    context.g_strWorkingDir = fuzz::WorkDir();
    context.profilePath = fuzz::Path("config/Tarkon.ini");
    context.registryPath = fuzz::Path("config/Registry.ini");
    tarkon::CommandLineSettings settings;
    tarkon::IsLegacyCommandLine(args);
    tarkon::ParseCommandLine(context, settings, args);
    return 0;
}
