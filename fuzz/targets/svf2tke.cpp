// The SVF reader of the TKE converters. The first byte chooses the program,
// the compression, comments, clocks only, folding and a bypassed device; the
// rest is the SVF text.
//
// A scan's length is what the file asks for, and its conversion takes time
// in proportion (a 268,435,456-bit scan in 22 bytes): a text whose scans
// together ask for more bits than the budget is not converted.
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "tools/tke/LoopFold.h"
#include "tools/tke/SvfToTke.h"

namespace {

constexpr unsigned long long kScanBudget = 1ull << 23;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (fuzz::SvfScanBits(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), kScanBudget) >
        kScanBudget)
        return 0;
    const auto program = static_cast<tke::Program>(data[0] % 5);
    std::vector<tke::Entry> entries(1);
    entries[0].fromText = true;
    entries[0].text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    // A bypassed device on either side also runs the chain records.
    if (data[0] & 0x10) {
        tke::Entry bypass;
        bypass.bypass = true;
        bypass.irLength = data[0] >> 5;
        entries.push_back(bypass);
    }
    tke::Settings settings;
    settings.compress = (data[0] & 0x08) == 0;
    settings.comments = (data[0] & 0x80) != 0;
    // Waits as clocks at a known frequency; the loop folding of the text.
    entries[0].tckOnly = (data[0] & 0x40) != 0;
    entries[0].clock = entries[0].tckOnly ? 1000000 : 0;
    if ((data[0] & 0x20) != 0) {
        std::string folded;
        if (tke::FoldLoops(entries[0].text, folded)) {
            entries[0].text = folded;
            settings.loop = true;
        }
    }
    long mem = 0;
    std::string failed;
    fuzz::Require(tke::PreScan(program, entries, settings, mem, failed) == 0, "text inputs always pre-scan");
    const tke::Outcome out = tke::Convert(program, entries, settings, mem, [](const std::string&) {});
    if (out.code != 0)
        return 0;
    fuzz::Require(!out.file.empty(), "a converted file has bytes");
    if (program == tke::Program::Svf2Tke12 || program == tke::Program::Svf2Tke11) {
        const uint16_t crc = tke::FileCrc(out.file.data() + 3, out.file.size() - 3);
        fuzz::Require(out.file[0] == 0x65 && out.file[1] == (crc >> 8) && out.file[2] == (crc & 0xFF),
                      "the CRC prefix matches the file");
        fuzz::Require(out.file.back() == 0x7F, "the file ends with ENDFILE");
    }
    return 0;
}
