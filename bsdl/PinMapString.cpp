#include "bsdl/PinMapString.h"

#include <vector>

#include "bsdl/BScanParser.h"
#include "bsdl/BsdlText.h"

namespace bsdl {

void SplitTopLevel(const std::string& text, std::vector<std::string>& pieces)
{
    std::vector<std::string_view> views;
    SplitTopLevel(std::string_view(text), views);
    pieces.assign(views.begin(), views.end());
}

void SplitTopLevel(std::string_view text, std::vector<std::string_view>& pieces)
{
    pieces.clear();
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ',';
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (c == ',' && (depth <= 0 || i == text.size())) {
            pieces.push_back(Trim(text.substr(start, i - start)));
            start = i + 1;
        }
    }
}

int ForEachPin(std::string_view value,
               const std::function<void(std::string_view port, int k, std::string_view pin)>& pin)
{
    std::vector<std::string_view> entries;
    SplitTopLevel(value, entries);
    std::vector<std::string_view> pins;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const std::string_view entry = entries[e];
        if (entry.empty()) {
            if (e + 1 == entries.size())
                break; // a comma after the last entry
            return kBadValue;
        }
        const std::size_t colon = entry.find(':');
        if (colon == std::string_view::npos)
            return kBadValue;
        const std::string_view port = Trim(entry.substr(0, colon));
        const std::string_view rhs = Trim(entry.substr(colon + 1));
        if (port.empty() || HasSpace(port) || rhs.empty())
            return kBadValue;
        if (rhs.front() == '(') {
            if (rhs.back() != ')')
                return kBadValue;
            SplitTopLevel(rhs.substr(1, rhs.size() - 2), pins);
        } else {
            pins.assign(1, rhs);
        }
        for (std::size_t k = 0; k < pins.size(); ++k) {
            if (pins[k].empty() || HasSpace(pins[k]) || pins[k].find_first_of("(),:") != std::string_view::npos)
                return kBadValue;
            pin(port, static_cast<int>(k), pins[k]);
        }
    }
    return 0;
}

} // namespace bsdl
