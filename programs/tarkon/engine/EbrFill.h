#pragma once

#include <functional>
#include <vector>

class CControlEBRBit;

namespace engine {

// How the bits of a PROM image are spread over a block's EBR words: the
// "Tavrin" families fill each group of 18 words in four passes over the
// block, every other family in one pass.
enum class EbrScheme { kFourPasses, kOnePass };

// The scheme of a device record's family (compared exactly).
EbrScheme EbrSchemeOf(const char* family);

// Places the image's bytes, read one at a time from next (-1 at its end),
// into the words of one EBR block; bits of the block that receive no data
// keep their values. True when the image ended before the block was full.
bool FillEbrBlock(std::vector<CControlEBRBit>& words, EbrScheme scheme, const std::function<int()>& next);

} // namespace engine
