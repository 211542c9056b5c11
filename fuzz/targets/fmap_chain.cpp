// Chain files of the fuse-map engine, run in the work directory over the
// test devices and their JEDEC files. Inputs that name a path with a "/" are
// passed over, so that nothing is read or written outside the directory.
#include <cstring>
#include <unistd.h>

#include "fuzz/targets/FusemapFixtures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (std::memchr(data, '/', size) != nullptr)
        return 0;
    static const std::string dir = [] {
        const std::string d = fuzz::fusemap::Prepared();
        fuzz::Require(::chdir(d.c_str()) == 0, "the work directory can be entered");
        return d;
    }();
    fuzz::WriteInput("chain", data, size);
    fuzz::fusemap::QuietEngine quiet;
    const bool convert = size > 0 && (data[size - 1] & 1) != 0;
    if (convert)
        quiet.Run({"-i", "chain", "-d", "-p", ".", "-c"});
    else
        quiet.Run({"-i", "chain", "-d", "-p", ".", "-s", "a", "data", "-a", "128"});
    return 0;
}
