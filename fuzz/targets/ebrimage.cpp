// The EBR block's memory image: any block of rows (their entry counts and
// the scheme from the input), filled from any image, gives that image back
// for the bits it holds, and a fill never writes outside the block's words.
#include <vector>

#include "devicedb/DeviceRegisterLists.h"
#include "fuzz/FuzzSupport.h"
#include "programs/tarkon/dialogs/registers/EbrImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const auto scheme = data[0] & 1 ? dialogs::EbrScheme::kFourPasses : dialogs::EbrScheme::kOnePass;
    const std::size_t rows = 1 + data[1] % 70;
    std::size_t at = 2;
    std::vector<CControlEBRBit> words;
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t count = at < size ? 1 + data[at++] % 18 : 18;
        for (std::size_t k = 0; k < count; ++k) {
            CControlEBRBit w;
            w.SetAddress(static_cast<int>(r));
            w.SetColumn(static_cast<int>(8 * k));
            w.SetValue(0xA5);
            words.push_back(w);
        }
    }
    const std::vector<std::uint8_t> image(data + std::min(at, size), data + size);
    std::size_t taken = 0;
    const std::vector<dialogs::EbrRow> shape = dialogs::EbrRowsByAddress(words);
    dialogs::FillEbrRows(words, shape, scheme, [&] { return taken < image.size() ? image[taken++] : -1; });
    for (const CControlEBRBit& w : words)
        fuzz::Require(w.GetValue() >= 0 && w.GetValue() <= 0xFF, "every word stays a byte");
    const std::vector<std::uint8_t> back = dialogs::EbrBlockImage(words, shape, scheme);
    fuzz::Require(taken <= back.size(), "no more bytes taken than the block's image holds");
    // A short row's places beyond its words take nothing, so only blocks of
    // full rows give every byte back; four passes over fewer than 64 rows
    // visit a row's places more than once, so the last visit wins there.
    bool full = scheme == dialogs::EbrScheme::kOnePass || rows >= 64;
    for (const dialogs::EbrRow& r : shape)
        full = full && r.count == 18;
    if (full)
        for (std::size_t i = 0; i < taken; ++i)
            fuzz::Require(back[i] == image[i], "the image comes back");
    return 0;
}
