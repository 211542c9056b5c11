#pragma once

// A colouring for the editor's tests: a block wherever a run of letters,
// digits or other characters begins (letters 7, digits 6, the rest 2), so
// that a piece of a line is coloured as the same text would be anywhere;
// a line ending in '{' turns the whole next line to colour 11.

#include <cctype>
#include <string_view>
#include <vector>

#include "widgets/models/TextBuffer.h"

namespace testsupport {

struct ClassDialect : widgets::TextDialect {
    static int ColourOf(char c)
    {
        const auto u = static_cast<unsigned char>(c);
        return std::isalpha(u) ? 7 : std::isdigit(u) ? 6 : 2;
    }
    std::uint32_t ScanLineColors(std::uint32_t state, std::string_view line,
                                 std::vector<widgets::ColorBlock>* blocks) const override
    {
        if (blocks && state == 1 && !line.empty())
            blocks->push_back({0, 11});
        for (std::size_t i = 0; blocks && state != 1 && i < line.size(); ++i)
            if (i == 0 || ColourOf(line[i]) != ColourOf(line[i - 1]))
                blocks->push_back({static_cast<int>(i), ColourOf(line[i])});
        return !line.empty() && line.back() == '{' ? 1 : 0;
    }
};

} // namespace testsupport
