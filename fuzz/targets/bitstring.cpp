// The custom device editor's bit strings as hexadecimal digits: for any
// string and register length, the digits stand for the string's complete
// bytes, a short first byte of 1 to 4 bits taking one digit.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "programs/tarkon/dialogs/selectdevice/DeviceEditorModels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int bits = data[0] % 41; // lengths 0 to 40, beyond the input too
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string hex = dialogs::BitStringToHex(text, bits);
    const int rest = bits % 8;
    const std::size_t lead = rest != 0 ? static_cast<std::size_t>(8 - rest) : 0;
    const std::size_t bytes = (lead + text.size()) / 8;
    std::size_t digits = bytes * 2;
    if (bytes > 0 && rest >= 1 && rest <= 4)
        --digits;
    fuzz::Require(hex.size() == digits, "two digits a complete byte, one for a short first byte");
    for (char c : hex)
        fuzz::Require((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'), "upper-case hexadecimal digits");
    // Each digit is the value of its four bits ("1" a one, all else zero).
    std::string padded = std::string(lead, '0') + text;
    std::size_t at = rest >= 1 && rest <= 4 && bytes > 0 ? 4 : 0;
    for (char c : hex) {
        int v = 0;
        for (int b = 0; b < 4; ++b)
            v = v * 2 + (padded[at + static_cast<std::size_t>(b)] == '1' ? 1 : 0);
        fuzz::Require(c == "0123456789ABCDEF"[v], "the digit of its bits");
        at += 4;
    }
    return 0;
}
