// The play whose memory bench_staplrunner reads, in a program of its own
// that links only the runner: action A of a STAPL file into an SVF file,
// no cable.
//
//   bench_staplrunner_child FILE SVF
//
// Exits with the run's code.

#include <cstdio>

#include "staplrunner/QorStapl.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "Usage: %s FILE SVF\n", argv[0]);
        return 2;
    }
    return qorSTAPL(argv[1], "A", 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0, 1, argv[2], nullptr, nullptr,
                    1, 1, 0, 0, nullptr);
}
