// The packing whose memory bench_converters reads, in a program of its own
// that links only the packer: one chain list's fuse files into one stream.
//
//   bench_converters_child LIST
//
// Exits 0 only where the packing succeeded.

#include <cstdio>
#include <string>

#include "converters/qord2i/qorD2i.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s LIST\n", argv[0]);
        return 2;
    }
    std::string name = argv[1];
    int s, e, p, d, h;
    unsigned l;
    return pack_jedec_files(name.data(), &s, &e, &p, &d, &l, &h) == 0 ? 0 : 1;
}
