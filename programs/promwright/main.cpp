#include <unistd.h>

#include <string>
#include <vector>

#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/app/Startup.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv, argv + argc);
    promwright::ConsoleUi ui(stdout, stderr, STDIN_FILENO);
    const promwright::StartupPaths paths{promwright::ProgramDirectory(), promwright::DefaultIniFile()};
    return promwright::PromwrightMain(args, ui, paths);
}
