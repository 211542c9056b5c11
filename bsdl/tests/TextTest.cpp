#include <gtest/gtest.h>

#include <string>

#include "bsdl/BsdlText.h"

namespace {

// The first byte of text that is one of set's, as a plain search finds it.
std::size_t PlainFind(const std::string& text, const std::string& set)
{
    return text.find_first_of(set);
}

std::size_t Found(const std::string& text)
{
    const char* const end = text.data() + text.size();
    const char* at = bsdl::FindAnyOf(text.data(), end, "\"();");
    return at == end ? std::string::npos : static_cast<std::size_t>(at - text.data());
}

// The word-wise search agrees with a plain one wherever the byte stands and
// whatever stands around it: every byte value (NUL and bytes above 0x7F among
// them) before and after it, in texts of every length around a word's size.
TEST(BsdlText, FindAnyOfFindsTheFirstByteOfTheSetWhereverItStands)
{
    const std::string set = "\"();";
    for (std::size_t length = 0; length <= 19; ++length) {
        for (int fill = 0; fill < 256; ++fill) {
            std::string text(length, static_cast<char>(fill));
            ASSERT_EQ(Found(text), PlainFind(text, set)) << "length " << length << " fill " << fill;
            for (std::size_t at = 0; at < length; ++at) {
                for (char c : set) {
                    std::string with = text;
                    with[at] = c;
                    ASSERT_EQ(Found(with), PlainFind(with, set))
                        << "length " << length << " fill " << fill << " '" << c << "' at " << at;
                    if (at + 1 < length) {
                        with[at + 1] = ';';
                        ASSERT_EQ(Found(with), PlainFind(with, set)) << "a second hit after " << at;
                    }
                }
            }
        }
    }
}

} // namespace
