#include <cstdio>
#include <string>
#include <vector>

#include "programs/bridge/ChainList.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return chainlister::Run(args, stdout, stderr);
}
