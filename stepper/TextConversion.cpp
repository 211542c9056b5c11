#include "stepper/TextConversion.h"

namespace stepper {

std::string NumberToText(int value) { return std::to_string(value); }

std::string HexToBitsWidth(const std::string& hex, int width)
{
    const std::string bits = HexToBits(hex);
    if (width < 0 || static_cast<size_t>(width) >= bits.size())
        return bits;
    return bits.substr(bits.size() - width);
}

int SplitZeroList(const std::string& text, std::vector<std::string>& items)
{
    int count = 0;
    size_t i = 0;
    while (i < text.size() && text[i] != '\0') {
        const size_t end = text.find('\0', i);
        items.push_back(text.substr(i, end == std::string::npos ? std::string::npos : end - i));
        ++count;
        if (end == std::string::npos)
            break;
        i = end + 1;
    }
    return count;
}

std::string StringParse(const std::string& text, int index, const std::function<void(const std::string&)>& box)
{
    size_t i = 0;
    for (int item = 0;; ++item) {
        std::string current;
        // After the first item, the character after the skipped comma is
        // taken as it is, a comma too.
        if (item > 0 && i < text.size())
            current += text[i++];
        while (i < text.size() && text[i] != ',')
            current += text[i++];
        const bool ended = i >= text.size();
        if (!ended)
            ++i; // the comma that ended it
        if (item == index)
            return current;
        if (ended)
            break;
    }
    if (box)
        box("Not enough strings in StringParse");
    return std::string();
}

} // namespace stepper
