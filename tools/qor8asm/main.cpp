// qor8asm: assembles one Pelto-8 source file into a PROM image.

#include "platform/system/OutOfMemory.h"
#include "tools/qor8asm/CommandLine.h"

// Running out of memory ends the run with a message and the failure code.
int main(int argc, char** argv)
{
    return platform::RunMain("qor8asm", 1,
                             [&] { return pelto8::RunAssemblerCommandLine(argc, argv); });
}
