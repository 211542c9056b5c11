// Console front end of the fuse-map engine: runs one chain description from the command line.
#include <cstdio>

#include "platform/system/OutOfMemory.h"
#include "fusemap/engine/FmapEngine.h"
#include "fusemap/programs/Console.h"

namespace {

int ProgramMain(int argc, char** argv)
{
    fmap::Engine engine;
    engine.SetPrompter(fmap::console::AskChoice);
    engine.SetMessageSink([](int level, const std::string& text) {
        static const char* prefix[] = {"Error  : ", "Warning: ", "Note   : ", ""};
        const char* p = level >= 3 && level <= 6 ? prefix[level - 3] : "";
        std::fprintf(stderr, "%s%s\n", p, text.c_str());
    });
    return engine.Run(argc, argv);
}

} // namespace

// Running out of memory ends the run with a message and the failure code.
int main(int argc, char** argv)
{
    return platform::RunMain("fmap", 1, [&] { return ProgramMain(argc, argv); });
}
