// fusehex: a JEDEC fuse file into a fuse image of its part's rows.

#include <string>
#include <vector>

#include "tools/fusehex/FuseHex.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return fusehex::Run(args, stdout);
}
