// Kestrad's command line: the argument vector, one argument a line. A parse
// ends in 0 or -19, and only a refusal says why.
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "programs/kestrad/app/KestradCommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> args{"kestrad"};
    std::string arg;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += static_cast<char>(data[i]);
        }
    }
    kestrad::KestradCommandLine line;
    std::string info;
    std::string error;
    const int rc = kestrad::ParseKestradCommandLine(args, line, info, error);
    fuzz::Require(rc == 0 || rc == -19, "a parse ends in 0 or -19");
    fuzz::Require((rc == 0) == error.empty(), "only a refusal has an error text");
    fuzz::Require(!line.help || args.size() == 2, "help stands alone");
    return 0;
}
