// PROM hex files read into memory as the EBR and TAG memory editors import
// them: the first byte chooses Intel hex, Motorola S-records or extended
// Tektronix hex, the rest is the file. An image is never longer than the
// reader's limit, and one within it holds the bytes the converter writes.
#include <filesystem>
#include <string>
#include <vector>

#include "dataconv/hex/HexReaders.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    using Converter = int (*)(const char*, unsigned*, const char*);
    static const Converter kConverters[] = {HEX2BIN, MOT2BIN, TEKHEX2BIN};
    static const char* const kNames[] = {"in.hex", "in.exo", "in.xtek"};
    constexpr std::size_t kLimit = 1 << 20;
    const int kind = data[0] % 3;
    const std::string in = fuzz::WriteInput(kNames[kind], data + 1, size - 1);
    std::vector<std::uint8_t> image;
    std::uint64_t lowest = 0;
    const int rc = HexFileImage(in.c_str(), image, &lowest, kLimit);
    fuzz::Require(rc == kHexOk || rc == kHexFailed, "the reader gives 0 or -1");
    if (rc != kHexOk)
        return 0;
    fuzz::Require(!image.empty() && image.size() <= kLimit, "an image within the limit, not empty");
    // A span within the limit: the converter's file is the same image.
    if (image.size() < kLimit) {
        const std::string out = fuzz::Path("out.bin");
        fuzz::Require(kConverters[kind](in.c_str(), nullptr, out.c_str()) == kHexOk, "the converter reads it too");
        const std::string written = fuzz::ReadFile(out);
        fuzz::Require(written == std::string(image.begin(), image.end()), "the same bytes as the converter's");
        std::error_code ec;
        std::filesystem::remove(out, ec);
    }
    return 0;
}
