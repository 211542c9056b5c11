// The hex editor's clipboard and keys: the input is a block of bytes, an
// edit limit and a script of keys, characters, clicks, cuts and pastes.
// The bytes below the limit never change and the caret stays in the data.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "widgets/models/HexEdit.h"

namespace {

class Clip : public widgets::HexClipboard {
public:
    void Put(const std::vector<std::uint8_t>& b, bool) override { bytes = b, full = true; }
    bool Take(std::vector<std::uint8_t>& out) override
    {
        if (full)
            out = bytes;
        return full;
    }
    std::vector<std::uint8_t> bytes;
    bool full = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const int length = data[0];
    const int limit = data[1] % (length + 1);
    const int perRow = 1 + data[2] % 32;
    data += 3;
    size -= 3;
    std::vector<std::uint8_t> block(data, data + std::min<size_t>(size, static_cast<size_t>(length)));
    widgets::HexEditModel m;
    m.SetOptions(data[0] & 1, true, true, data[0] & 2);
    m.SetBytesPerRow(perRow);
    m.SetData(block.data(), static_cast<int>(block.size()), 0);
    m.SetEditLimit(limit);
    m.Layout(8, 12, 12 * (1 + data[0] % 8));
    const std::vector<std::uint8_t> protectedPart(block.begin(), block.begin() + std::min<size_t>(limit, block.size()));
    Clip clip;
    for (size_t i = block.size(); i + 1 < size; i += 2) {
        const std::uint8_t op = data[i], arg = data[i + 1];
        switch (op % 8) {
        case 0: m.KeyDown(static_cast<widgets::HexEditModel::Key>(arg % 11), arg & 0x40, arg & 0x80, clip); break;
        case 1: m.TypeChar(arg); break;
        case 2: m.HitTest((arg & 0x0F) * 37, (arg >> 4) * 12); break;
        case 3: m.Cut(clip); break;
        case 4: m.Paste(clip); break;
        case 5: m.Clear(); break;
        case 6: m.MouseDrag((arg & 0x0F) * 29, (arg >> 4) * 12 - 12, 96); break;
        case 7: m.SelectAll(); break;
        }
        // Cut-all and paste twice doubles the block: stop before it fills memory.
        if (m.GetDataLength() > (1 << 16))
            break;
        m.Layout(8, 12, 96);
        fuzz::Require(m.GetDataLength() >= static_cast<int>(protectedPart.size()), "the protected bytes stay");
        fuzz::Require(std::equal(protectedPart.begin(), protectedPart.end(), m.Data().begin()),
                      "the bytes below the limit never change");
        fuzz::Require(m.CurrentByte() >= 0 && m.CurrentByte() <= m.GetDataLength(), "the caret stays in the data");
    }
    return 0;
}
