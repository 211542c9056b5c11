// The shared TKE decoder through SvfStepper's readers: the first byte picks
// the generation (2.0-12.1 or 1.0) and a 1.0 file's layout, the rest is the
// TKE file.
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
    const int rc = data[0] & 1 ? svfstepper::Tke10ToSvfText(data + 1, size - 1, svf, kCap, layouts[(data[0] >> 1) % 3])
                               : svfstepper::TkeToSvfText(data + 1, size - 1, svf, kCap);
    fuzz::Require(rc >= -6 && rc <= 1, "a reader's code");
    fuzz::Require(svf.size() <= kCap, "the text stays under its cap");
    return 0;
}
