#include "programs/tarkon/engine/EbrFill.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "devicedb/DeviceRegisterLists.h"

namespace {

constexpr std::size_t kGroupWords = 18;
// A group counter past this starts no further pass of the four-pass fill.
constexpr int kLastPassStart = 192;

int Rev5(int j)
{
    int r = 0;
    for (int b = 0; b < 5; ++b)
        r |= ((j >> b) & 1) << (4 - b);
    return r;
}

// The group's bit string place that bit k of the group's data takes.
int OnePassPlace(int k)
{
    if (k < 32)
        return Rev5(k);
    if (k < 64)
        return 33 + Rev5(k - 32);
    if (k < 96)
        return 104 - Rev5(k - 64);
    if (k == 96)
        return 32;
    return 144 - Rev5(k - 96);
}

int FourPassBase(int counter)
{
    if (counter <= 64)
        return 0;
    if (counter <= 128)
        return 2;
    if (counter <= 192)
        return 1;
    return 3;
}

// One group: `bytes` image bytes, each bit inverted, at the places `place`
// gives. A place beyond the group's own words is dropped, so a short group
// never reaches into the next one. False when the image ended.
template <class Place>
bool FillGroup(std::vector<CControlEBRBit>& words, std::size_t first, std::size_t count, int bytes,
               const std::function<int()>& next, Place place)
{
    // Character j of the group's string is bit 7 - j % 8 of word j / 8.
    std::string bits(8 * count, '0');
    for (std::size_t w = 0; w < count; ++w)
        for (int b = 0; b < 8; ++b)
            bits[8 * w + static_cast<std::size_t>(7 - b)] = (words[first + w].GetValue() >> b) & 1 ? '1' : '0';
    bool ended = false;
    int read = 0;
    for (; read < bytes; ++read) {
        const int byte = next();
        if (byte < 0) {
            ended = true;
            break;
        }
        for (int b = 0; b < 8; ++b) {
            const int at = place(8 * read + b);
            if (at >= 0 && static_cast<std::size_t>(at) < bits.size())
                bits[static_cast<std::size_t>(at)] = (byte >> b) & 1 ? '0' : '1';
        }
    }
    if (read == 0)
        return !ended;
    for (std::size_t w = 0; w < count; ++w) {
        int value = 0;
        for (int b = 0; b < 8; ++b)
            value = value << 1 | (bits[8 * w + static_cast<std::size_t>(b)] == '1' ? 1 : 0);
        words[first + w].SetValue(value);
    }
    return !ended;
}

bool FillFourPasses(std::vector<CControlEBRBit>& words, const std::function<int()>& next)
{
    int counter = 0;
    std::size_t at = 0;
    for (;;) {
        if (at == words.size()) {
            if (counter > kLastPassStart)
                return false;
            at = 0;
        }
        const std::size_t count = std::min(kGroupWords, words.size() - at);
        const int bytes = count == kGroupWords ? 4 : std::max(0, static_cast<int>(count) - 14);
        const int base = FourPassBase(++counter);
        if (!FillGroup(words, at, count, bytes, next, [base](int k) { return base + 4 * Rev5(k); }))
            return true;
        at += count;
    }
}

bool FillOnePass(std::vector<CControlEBRBit>& words, const std::function<int()>& next)
{
    for (std::size_t at = 0; at < words.size();) {
        const std::size_t count = std::min(kGroupWords, words.size() - at);
        const int bytes = count == kGroupWords ? 16 : std::max(0, static_cast<int>(count) - 2);
        if (!FillGroup(words, at, count, bytes, next, OnePassPlace))
            return true;
        at += count;
    }
    return false;
}

} // namespace

namespace engine {

EbrScheme EbrSchemeOf(const char* family)
{
    const std::string name = family ? family : "";
    return name == "Tavrin" || name == "Tavrin-ES" ? EbrScheme::kFourPasses : EbrScheme::kOnePass;
}

bool FillEbrBlock(std::vector<CControlEBRBit>& words, EbrScheme scheme, const std::function<int()>& next)
{
    // A block without words takes nothing; the caller refuses it.
    if (words.empty())
        return false;
    return scheme == EbrScheme::kFourPasses ? FillFourPasses(words, next) : FillOnePass(words, next);
}

} // namespace engine
