#include "base/BitText.h"

#include <cctype>

std::string BinToHex(const std::string& bits)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string padded(bits);
    if (padded.size() % 4)
        padded.insert(0, 4 - padded.size() % 4, '0');
    std::string hex;
    for (std::size_t i = 0; i < padded.size(); i += 4) {
        int v = 0;
        for (std::size_t j = 0; j < 4; ++j)
            v = v * 2 + (padded[i + j] == '1' ? 1 : 0);
        hex += kDigits[v];
    }
    return hex;
}

std::string HexToBin(const std::string& hex)
{
    static const std::string kDigits = "0123456789ABCDEF";
    std::string bits;
    for (char c : hex) {
        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (u == 'M') {
            bits += "MMMM";
            continue;
        }
        const std::size_t v = kDigits.find(u);
        const int value = v == std::string::npos ? 15 : static_cast<int>(v);
        for (int b = 3; b >= 0; --b)
            bits += ((value >> b) & 1) ? '1' : '0';
    }
    return bits;
}
