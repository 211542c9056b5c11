// tke2hex8: a TKE file into C arrays and tke_file.h.

#include <string>
#include <vector>

#include "tools/tkehex/Tke2Hex.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return tkehex::Run(tkehex::Dialect::kTke8, args, stdout);
}
