#include "programs/tarkon/generators/bsdl/ScanPattern.h"

#include <cctype>
#include <cstdint>

namespace appbsdl {

namespace {

bool Blank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The set of "%[...]" starting after its '[', as a table of the characters
// in it (each character of a line is looked up there); `at` is left after
// its ']'. False when the set is not closed.
struct CharSet {
    std::uint64_t bits[4] = {0, 0, 0, 0};
    void Add(char c) { bits[static_cast<unsigned char>(c) >> 6] |= std::uint64_t{1} << (static_cast<unsigned char>(c) & 63); }
    bool Has(char c) const { return (bits[static_cast<unsigned char>(c) >> 6] >> (static_cast<unsigned char>(c) & 63)) & 1; }
};

bool ReadSet(std::string_view pattern, std::size_t& at, bool& negate, CharSet& set)
{
    negate = false;
    set = CharSet{};
    const auto add = [&set](char c) { set.Add(c); };
    if (at < pattern.size() && pattern[at] == '^') {
        negate = true;
        ++at;
    }
    if (at < pattern.size() && pattern[at] == ']')
        add(pattern[at++]);
    while (at < pattern.size() && pattern[at] != ']')
        add(pattern[at++]);
    if (at >= pattern.size())
        return false;
    ++at;
    return true;
}

// The scan, counting its fields in n and keeping them in `fields` when
// given: a field goes into a string the vector already holds where it can,
// so that a vector used line after line keeps its strings' room.
int Scan(std::string_view line, std::string_view pattern, std::vector<std::string>* fields, std::size_t& n)
{
    const auto take = [&](std::size_t start, std::size_t length) {
        if (fields) {
            if (n < fields->size())
                (*fields)[n].assign(line.substr(start, length));
            else
                fields->emplace_back(line.substr(start, length));
        }
        ++n;
    };
    std::size_t in = 0;
    std::size_t at = 0;
    // The line ended before a field: -1 unless one was filled.
    const auto inputEnded = [&n] { return n == 0 ? -1 : static_cast<int>(n); };
    while (at < pattern.size()) {
        const char p = pattern[at];
        if (Blank(p)) {
            while (at < pattern.size() && Blank(pattern[at]))
                ++at;
            while (in < line.size() && Blank(line[in]))
                ++in;
            continue;
        }
        if (p != '%' || (at + 1 < pattern.size() && pattern[at + 1] == '%')) {
            const std::size_t step = p == '%' ? 2 : 1;
            if (in >= line.size())
                return inputEnded();
            if (line[in] != p)
                return static_cast<int>(n);
            ++in;
            at += step;
            continue;
        }
        ++at; // past '%'
        if (at >= pattern.size())
            return static_cast<int>(n);
        if (pattern[at] == 's') {
            ++at;
            while (in < line.size() && Blank(line[in]))
                ++in;
            if (in >= line.size())
                return inputEnded();
            const std::size_t start = in;
            while (in < line.size() && !Blank(line[in]))
                ++in;
            take(start, in - start);
            continue;
        }
        if (pattern[at] == '[') {
            ++at;
            bool negate = false;
            CharSet set;
            if (!ReadSet(pattern, at, negate, set))
                return static_cast<int>(n);
            if (in >= line.size())
                return inputEnded();
            const std::size_t start = in;
            while (in < line.size() && set.Has(line[in]) != negate)
                ++in;
            if (in == start)
                return static_cast<int>(n);
            take(start, in - start);
            continue;
        }
        // A conversion the rules never use.
        return static_cast<int>(n);
    }
    return static_cast<int>(n);
}

} // namespace

int ScanLine(std::string_view line, std::string_view pattern, std::vector<std::string>& fields)
{
    std::size_t n = 0;
    const int result = Scan(line, pattern, &fields, n);
    fields.resize(n);
    return result;
}

bool Matches(std::string_view line, std::string_view pattern)
{
    std::size_t n = 0;
    const int result = Scan(line, pattern, nullptr, n);
    return result >= 1 || result == -1;
}

} // namespace appbsdl
