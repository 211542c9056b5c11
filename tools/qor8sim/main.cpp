// qor8sim: runs or disassembles a Pelto-8 PROM image, with the console as
// its ports.

#include "platform/system/OutOfMemory.h"
#include "tools/qor8sim/CommandLine.h"

// Running out of memory ends the run with a message and the failure code.
int main(int argc, char** argv)
{
    return platform::RunMain("qor8sim", 1, [&] { return pelto8::RunSimulatorCommandLine(argc, argv); });
}
