#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CControlEBRBit;

namespace dialogs {

// How the bits of a memory image are spread over a block's EBR words: the
// "Tavrin" families take four interleaved 32-bit words from every row of 18
// words, pass after pass over the block; every other family takes 128 bits
// of a row in one pass.
enum class EbrScheme { kFourPasses, kOnePass };

// The scheme of a device record's family (compared exactly).
EbrScheme EbrSchemeOf(const char* family);

// One row of a block: its first word and how many follow.
struct EbrRow {
    std::size_t first = 0;
    std::size_t count = 0;
};
// The rows as the device database lists them: each run of words that
// share a fuse row address.
std::vector<EbrRow> EbrRowsByAddress(const std::vector<CControlEBRBit>& words);
// Rows of 18 words from the first word on, the last one shorter.
std::vector<EbrRow> EbrRowsOf18(const std::vector<CControlEBRBit>& words);

// Places the image's bytes, read one at a time from next (-1 at its end),
// into the rows' words; bits of the block that take no data keep their
// values. True when the image ended before the block was full.
bool FillEbrRows(std::vector<CControlEBRBit>& words, const std::vector<EbrRow>& rows, EbrScheme scheme,
                 const std::function<int()>& next);
// The same over rows of 18 words.
bool FillEbrBlock(std::vector<CControlEBRBit>& words, EbrScheme scheme, const std::function<int()>& next);

// The memory image of one block, the exact inverse of the fill: the same
// bits, complemented, in memory order.
std::vector<std::uint8_t> EbrBlockImage(const std::vector<CControlEBRBit>& words, const std::vector<EbrRow>& rows,
                                        EbrScheme scheme);

// Memory text (".mem", ".txt"): two upper-case hexadecimal digits a byte, a
// line end after every perLine bytes (after the last one only with
// breakAfterLast).
std::string MemoryText(const std::vector<std::uint8_t>& bytes, std::size_t perLine, bool breakAfterLast = false);
// Reading it back: every two characters one byte, the first the high half;
// white space anywhere is passed over, any other character that is no
// hexadecimal digit counts as 0, a lone digit at the end is dropped. At
// most limit bytes are taken (the rest of the text is not looked at).
std::vector<std::uint8_t> ReadMemoryText(const std::string& text, std::size_t limit = SIZE_MAX);

// A file's bytes, at most limit of them; false when it cannot be read.
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::size_t limit = SIZE_MAX);
// The bytes as the whole of a file, replaced only when complete.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

} // namespace dialogs
