// Pelto-8 PROM and scratchpad files of the simulator, hexadecimal or binary
// by the first byte, and every word loaded disassembled.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "tools/pelto8/Pelto8.h"
#include "tools/qor8sim/PromFile.h"

// Loads one in-memory file twice, first as a PROM of 64 words and then as 16 scratchpad bytes,
// with a new reader for each pass over the shared stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool binary = data[0] & 1;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (bytes.empty())
        return 0;
    // The stream reads from the string's own storage, so the string must outlive it unchanged.
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    if (file == nullptr)
        return 0;
    pelto8::ValueReader reader(file, binary);
    std::vector<std::uint32_t> prom;
    std::string error;
    if (pelto8::load_prom(reader, 64, prom, error)) {
        fuzz::Require(prom.size() == 64, "prom of its size");
        for (std::size_t a = 0; a < prom.size(); ++a)
            pelto8::disass(static_cast<std::uint32_t>(a), prom[a]);
    }
    // The PROM load moves the stream's position even when it fails, so the second pass has to go
    // back to the start.
    std::rewind(file);
    pelto8::ValueReader again(file, binary);
    std::vector<std::uint8_t> xsp(16, 0);
    pelto8::load_data(again, xsp, error);
    std::fclose(file);
    return 0;
}
