#include "widgets/models/SevenSegment.h"

#include <algorithm>
#include <string_view>

#include "base/TextFormat.h"

namespace widgets {

std::uint8_t SegmentsOf(char c)
{
    static const std::uint8_t digits[] = {0xFC, 0x60, 0xDA, 0xF2, 0x66, 0xB6, 0xBE, 0xE0, 0xFE, 0xF6};
    if (c >= '0' && c <= '9')
        return digits[c - '0'];
    return c == '-' ? 0x02 : 0;
}

SegmentSizes SegmentSizesFor(int h)
{
    return {std::max(1, static_cast<int>(h * 0.06)), std::max(1, static_cast<int>(h * 0.35))};
}

std::vector<SegmentLine> SegmentLines(char c, std::uint8_t mask, int x, const SegmentSizes& z)
{
    const int T = z.thickness, S = z.length;
    std::vector<SegmentLine> out;
    if (c == '.') {
        out.push_back({x + 2 * T, 2 * S + 4 * T, x + S / 2, 2 * S + 4 * T});
        return out;
    }
    if (c == ':') {
        out.push_back({x + 4 * T, S, x + S / 2 + 2 * T, S});
        out.push_back({x + 4 * T, 2 * S + T, x + S / 2 + 2 * T, 2 * S + T});
        return out;
    }
    const SegmentLine lines[7] = {
        {x + 2 * T, T, x + S, T},                             // top 0x80
        {x + S + T, 2 * T, x + S + T, S + 2 * T},             // upper right 0x40
        {x + S + T, S + 4 * T, x + S + T, 2 * S + 3 * T},     // lower right 0x20
        {x + 2 * T, 2 * S + 4 * T, x + S, 2 * S + 4 * T},     // bottom 0x10
        {x + T, S + 4 * T, x + T, 2 * S + 3 * T},             // lower left 0x08
        {x + T, 2 * T, x + T, S + 2 * T},                     // upper left 0x04
        {x + 2 * T, S + 3 * T, x + S, S + 3 * T},             // middle 0x02
    };
    for (int i = 0; i < 7; ++i) {
        if (mask & (0x80 >> i))
            out.push_back(lines[i]);
    }
    return out;
}

std::string PadToDigits(const std::string& text, int digits)
{
    if (digits <= 0 || static_cast<int>(text.size()) >= digits)
        return text;
    const int pad = std::min(40, digits - static_cast<int>(text.size()));
    return std::string(static_cast<std::size_t>(pad), ' ') + text;
}

std::vector<int> CharacterPositions(const std::string& text, const SegmentSizes& z)
{
    std::vector<int> xs;
    int x = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0) {
            if (text[i] == ':')
                x += z.length + z.thickness;
            else if (text[i - 1] == ':')
                x += z.length + 1;
            else
                x += z.length + 4 * z.thickness;
        }
        xs.push_back(x);
    }
    return xs;
}

namespace {

// The one conversion of a format, its [start, end) span; false when the
// format has none, more than one, or one of another kind than wanted.
bool OneConversion(const std::string& f, bool floating, std::size_t& start, std::size_t& end)
{
    int conversions = 0;
    bool fits = false;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%')
            continue;
        if (i + 1 < f.size() && f[i + 1] == '%') {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < f.size() && std::string_view("-+ #0").find(f[j]) != std::string_view::npos)
            ++j;
        int digitsRun = 0;
        while (j < f.size() && ((f[j] >= '0' && f[j] <= '9') || f[j] == '.') && digitsRun < 4) {
            ++j;
            ++digitsRun;
        }
        while (j < f.size() && f[j] == 'l')
            ++j;
        if (j >= f.size())
            return false;
        const char conv = f[j];
        ++conversions;
        start = i;
        end = j + 1;
        fits = floating ? std::string_view("fFeEgG").find(conv) != std::string_view::npos
                        : std::string_view("dixXuo").find(conv) != std::string_view::npos;
        i = j;
    }
    return conversions == 1 && fits;
}

std::string Literal(const std::string& f)
{
    std::string out;
    for (std::size_t i = 0; i < f.size(); ++i) {
        out += f[i];
        if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == '%')
            ++i;
    }
    return out;
}

} // namespace

std::string FormatDisplayValue(const std::string& format, double value, bool floating)
{
    std::size_t start = 0, end = 0;
    if (!OneConversion(format, floating, start, end))
        return Literal(format);
    // The conversion alone goes to printf, with the value it is made for.
    std::string conv = format.substr(start, end - start);
    conv.erase(std::remove(conv.begin(), conv.end(), 'l'), conv.end());
    std::string shown;
    if (floating) {
        shown = base::FormatText(conv.c_str(), value);
    } else {
        const long long whole = static_cast<long long>(std::clamp(value, -9.2e18, 9.2e18));
        conv.insert(conv.size() - 1, "ll");
        shown = base::FormatText(conv.c_str(), whole);
    }
    return Literal(format.substr(0, start)) + shown + Literal(format.substr(end));
}

std::vector<int> DigitPictures(int value, int digits, bool leadingZeros)
{
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < digits)
        text.insert(0, static_cast<std::size_t>(digits - static_cast<int>(text.size())), ' ');
    text = text.substr(text.size() - static_cast<std::size_t>(std::max(digits, 0)));
    std::vector<int> pictures;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            pictures.push_back(c - '0');
        else if (c == '-')
            pictures.push_back(11);
        else
            pictures.push_back(leadingZeros && value >= 0 ? 0 : 10);
    }
    return pictures;
}

} // namespace widgets
