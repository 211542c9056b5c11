// PROM hex files into binary images: the first byte chooses Intel hex,
// Motorola S-records or extended Tektronix hex, the rest is the file. The
// image's checksum is taken from the written file.
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

#include "dataconv/hex/HexReaders.h"
#include "fuzz/FuzzSupport.h"

namespace {

// An image may span 1 GiB; a handful of records can ask for that much of
// blank bytes. Written files stop at 64 MiB here (the write then fails as a
// full disk would), so an input costs time in its reading, not in its output.
struct OutputCap {
    OutputCap()
    {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit cap{64ull << 20, 64ull << 20};
        ::setrlimit(RLIMIT_FSIZE, &cap);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static OutputCap cap;
    if (size == 0)
        return 0;
    using Converter = int (*)(const char*, unsigned*, const char*);
    static const Converter kConverters[] = {HEX2BIN, MOT2BIN, TEKHEX2BIN};
    static const char* const kNames[] = {"in.hex", "in.exo", "in.xtek"};
    const int kind = data[0] % 3;
    const std::string in = fuzz::WriteInput(kNames[kind], data + 1, size - 1);
    fuzz::Require(IsITELAndMOTFile(in.c_str()) == kind, "the input's name gives its kind");
    const std::string out = fuzz::Path("out.bin");
    unsigned start = 0;
    const int rc = kConverters[kind](in.c_str(), (data[0] / 3) % 2 ? &start : nullptr, out.c_str());
    fuzz::Require(rc == kHexOk || rc == kHexFailed, "a converter gives 0 or -1");
    std::error_code ec;
    if (rc == kHexOk)
        fuzz::Require(std::filesystem::file_size(out, ec) > 0 && !ec, "a converted image is written and not empty");
    GetBinaryFileChecksum16(out.c_str(), (data[0] / 6) % 2 != 0);
    std::filesystem::remove(out, ec);
    return 0;
}
