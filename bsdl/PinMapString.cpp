/*
 * Parses the port-to-pin text of a pin map with one comma splitter used at two levels: first over
 * the whole value to get the entries, then inside an entry's parentheses to get its pins. The
 * pieces are views into the caller's text, which must stay alive while they are used; the
 * std::string overload copies them out for callers that need to keep them. ForEachPin calls the
 * visitor while it is still parsing, so on kBadValue the pins ahead of the bad one have already
 * been reported.
 */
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
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* start = begin;
    for (const char* p = begin;; ++p) {
        p = FindAnyOf(p, end, "(),");
        if (p == end)
            break;
        if (*p == '(') {
            ++depth;
        } else if (*p == ')') {
            // An unmatched ')' takes the depth below zero; the test for <= 0 lets later commas
            // still split.
            --depth;
        } else if (depth <= 0) {
            pieces.push_back(Trim(std::string_view(start, static_cast<std::size_t>(p - start))));
            start = p + 1;
        }
    }
    // The text after the last top-level comma is a piece even when a
    // parenthesis is left open.
    pieces.push_back(Trim(std::string_view(start, static_cast<std::size_t>(end - start))));
}

int ForEachPin(std::string_view value, PinVisitor visit, void* context)
{
    std::vector<std::string_view> entries;
    SplitTopLevel(value, entries);
    std::vector<std::string_view> pins;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const std::string_view entry = entries[e];
        // An empty value splits into one empty piece, which is also the last, so it returns 0
        // without a visit. In "A:1,,B:2" the empty piece is in the middle and the value is
        // refused.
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
            // For "B:(2,3)" this gives 2 and 3, visited with k 0 and 1. "B:()" gives one empty
            // name, which the check below refuses.
            SplitTopLevel(rhs.substr(1, rhs.size() - 2), pins);
        } else {
            pins.assign(1, rhs);
        }
        for (std::size_t k = 0; k < pins.size(); ++k) {
            // A pin is one word: no blank, parenthesis, comma or colon.
            const std::string_view name = pins[k];
            if (name.empty() ||
                FindAnyOf(name.data(), name.data() + name.size(), " \t\n\r(),:") != name.data() + name.size())
                return kBadValue;
            visit(context, port, static_cast<int>(k), name);
        }
    }
    return 0;
}

} // namespace bsdl
