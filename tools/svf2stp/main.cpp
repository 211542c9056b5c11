// svf2stp: an SVF file into a STAPL file.

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/svf2stp/SvfToStapl.h"

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_DFL);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return svf2stp::RunProgram(args, [](const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); });
}
