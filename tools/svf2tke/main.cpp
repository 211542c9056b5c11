// svf2tke8 ... svf2tke12: one source, built once per program.

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/tke/SvfToTke.h"

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_DFL);
    std::vector<std::string> args(argv + 1, argv + argc);
    return tke::RunProgram(static_cast<tke::Program>(SVF2TKE_PROGRAM), args, [](const std::string& text) {
        std::fwrite(text.data(), 1, text.size(), stdout);
    });
}
