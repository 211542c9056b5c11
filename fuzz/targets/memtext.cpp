// The EBR and TAG memory editors' memory-text reader: one byte for every two
// characters that are not white space (a character that is no hex digit
// counts 0), never more than the limit the first input byte gives, and the
// text the editors write reads back as the bytes it came from.
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/xmlwalker/XmlWalker.h"
#include "programs/tarkon/dialogs/registers/EbrImage.h"

namespace {

int Digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t limit = data[0] == 0xFF ? SIZE_MAX : data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string digits;
    for (const char c : text)
        if (!XmlWalker::IsWhiteSpace(c))
            digits += c;
    const std::vector<std::uint8_t> bytes = dialogs::ReadMemoryText(text, limit);
    fuzz::Require(bytes.size() == std::min(limit, digits.size() / 2), "a byte for every two characters, to the limit");
    for (std::size_t i = 0; i < bytes.size(); ++i)
        fuzz::Require(bytes[i] == (Digit(digits[2 * i]) << 4 | Digit(digits[2 * i + 1])), "the first digit high");
    for (const std::size_t perLine : {std::size_t{8}, std::size_t{16}})
        fuzz::Require(dialogs::ReadMemoryText(dialogs::MemoryText(bytes, perLine, perLine == 16)) == bytes,
                      "the written text reads back");
    return 0;
}
