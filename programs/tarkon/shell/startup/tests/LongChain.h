#pragma once

// A long chain as users build one from the example: `count` copies of the
// example's programmed fuse device U3 at positions 1 to count, each with
// its reference "U<position>", the example's data file named as there.

#include <cstddef>
#include <string>

namespace longchain {

// The chain file's text from the example chain's text; empty when the text
// has no third device. The devices after the first `programmed` are in
// bypass.
inline std::string CopiesOfU3(const std::string& example, int count, int programmed = -1)
{
    const std::string open = "\t\t<Device>";
    const std::string close = "</Device>\n";
    const std::size_t first = example.find(open);
    const std::size_t last = example.rfind(close);
    std::size_t at = first;
    for (int i = 0; i < 2 && at != std::string::npos; ++i)
        at = example.find(open, at + open.size());
    if (first == std::string::npos || last == std::string::npos || at == std::string::npos)
        return {};
    const std::size_t end = example.find(close, at);
    const std::string u3 = example.substr(at, end + close.size() - at);
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const std::size_t p = text.find(from);
        return p == std::string::npos ? text : text.replace(p, from.size(), to);
    };
    std::string out = example.substr(0, first);
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        std::string device =
            replaced(replaced(u3, "<Pos>3</Pos>", "<Pos>" + n + "</Pos>"), "<Ref>U3</Ref>", "<Ref>U" + n + "</Ref>");
        if (programmed >= 0 && i > programmed)
            device = replaced(device, "<Operation>Erase,Program,Verify</Operation>", "<Operation>Bypass</Operation>");
        out += device;
    }
    return out + example.substr(last + close.size());
}

} // namespace longchain
