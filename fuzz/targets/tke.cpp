// The shared TKE decoder through SvfStepper's readers: the first byte picks
// the generation (2.0-12.1 or 1.0) and a 1.0 file's layout, the rest is the
// TKE file.
#include <algorithm>

#include "fuzz/FuzzSupport.h"
#include "programs/svfstepper/files/TkeToSvf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // Repeat blocks multiply the text: the cap keeps a run short.
    constexpr size_t kCap = size_t{1} << 20;
    std::string svf;
    static const tkedecode::Tke10Layout layouts[] = {tkedecode::Tke10Layout::kTwoByte,
                                                     tkedecode::Tke10Layout::kFixedWidth,
                                                     tkedecode::Tke10Layout::kQorBinary};
    tkedecode::Cut cut;
    const int rc = data[0] & 1 ? svfstepper::Tke10ToSvfText(data + 1, size - 1, svf, kCap,
                                                            layouts[(data[0] >> 1) % 3], &cut)
                               : svfstepper::TkeToSvfText(data + 1, size - 1, svf, kCap, &cut);
    fuzz::Require(rc >= -6 && rc <= 1, "a reader's code");
    fuzz::Require(!cut.found || (rc == -4 && cut.offset <= size - 1), "a cut fails the read and lies in the file");
    fuzz::Require(svf.size() <= kCap, "the text stays under its cap");
    // The map a save relies on: the same text, and units that cover the
    // records and the lines between the reader's framing.
    if (!(data[0] & 1)) {
        std::string mapped;
        svfstepper::TkeTextMap map;
        fuzz::Require(svfstepper::TkeToSvfText(data + 1, size - 1, mapped, map, kCap) == rc, "the same code");
        fuzz::Require(mapped == svf, "the same text");
        if (map.valid) {
            fuzz::Require(map.bodyFrom <= map.endAt && map.endAt < size - 1, "the units lie in the file");
            const int lines = static_cast<int>(std::count(mapped.begin(), mapped.end(), '\n'));
            fuzz::Require(map.units.back().lineTo <= lines, "the units' lines lie in the text");
        }
    }
    return 0;
}
