#include "stepper/ManualTapTools.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

namespace stepper {

namespace {

std::string Trim(const std::string& text)
{
    const auto blank = [](unsigned char c) { return c < 33 || c > 126; };
    auto b = std::find_if_not(text.begin(), text.end(), blank);
    auto e = std::find_if_not(text.rbegin(), std::string::const_reverse_iterator(b), blank).base();
    return std::string(b, e);
}

std::string Words(const std::string& text, const char* separators)
{
    std::string out;
    for (const char c : text)
        out += std::strchr(separators, c) ? ' ' : c;
    return out;
}

std::string LastWord(const std::string& text)
{
    std::istringstream in(Words(text, " \t;"));
    std::string word, last;
    while (in >> word)
        last = word;
    return last;
}

std::string WithoutBlanks(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }),
               text.end());
    return text;
}

// "KEY ... )" from the keyword to its closing bracket, blanks removed.
std::string Bracketed(const std::string& text, const char* key)
{
    const size_t at = text.find(key);
    if (at == std::string::npos)
        return std::string();
    const size_t close = text.find(')', at);
    if (close == std::string::npos)
        return std::string();
    return WithoutBlanks(text.substr(at, close - at + 1));
}

void Broken(std::string& out, const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if ((i + 1) % 80 == 0)
            out += "\r\n\t";
    }
}

constexpr double kLongestPresetSeconds = 1e12;

} // namespace

RunTestPreset ParseRunTestPreset(const std::string& line)
{
    RunTestPreset preset;
    const size_t at = line.find("RUNTEST");
    if (at == std::string::npos)
        return preset;
    const std::string rest = Trim(line.substr(at + 7));
    if (const size_t tck = rest.find("TCK"); tck != std::string::npos) {
        // The number just before TCK, with or without a state name before it.
        const std::string word = LastWord(rest.substr(0, tck));
        // Read without overflow: a count past an int is the most the tool gives.
        // A count written with an exponent (1E3) is the number it writes, not
        // the digits before its E.
        const double clocks = std::strtod(word.c_str(), nullptr);
        preset.clocks = std::isfinite(clocks) || clocks > 0
                            ? static_cast<int>(std::clamp(std::floor(clocks), 0.0, static_cast<double>(INT_MAX)))
                            : 0;
    }
    if (const size_t sec = rest.find("SEC"); sec != std::string::npos) {
        const std::string before = rest.substr(0, sec);
        const std::string word = LastWord(before);
        // A negative or unreadable width is the shortest; one past what the
        // microseconds can hold, the longest they hold.
        double seconds = std::atof(word.c_str());
        if (!(seconds > 0))
            seconds = 0;
        seconds = std::min(seconds, kLongestPresetSeconds);
        const long us = static_cast<long>(seconds * 1000000.0);
        preset.widthMs = us < 1000 ? 1 : us / 1000 + 1;
    }
    return preset;
}

StrobeWidth ReadStrobeWidth(const std::string& text, WidthUnit unit)
{
    StrobeWidth width;
    std::string digits;
    for (const char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    if (digits.size() != text.size()) {
        width.fixed = digits;
        return width;
    }
    // In floating point throughout: a width of seconds beyond 32 bits of
    // milliseconds is a long wait to be asked about, never a wrapped one.
    const double w = digits.empty() ? 0 : digits.size() > 15 ? 1e15 : std::strtod(digits.c_str(), nullptr);
    switch (unit) {
    case WidthUnit::Milli: width.milliseconds = static_cast<float>(w); break;
    case WidthUnit::Seconds: width.milliseconds = static_cast<float>(w * 1000); break;
    case WidthUnit::Micro: width.milliseconds = static_cast<float>(w / 1000); break;
    }
    return width;
}

std::optional<ShiftPreset> ParseShiftPreset(const std::string& line, bool instruction)
{
    const size_t at = line.find(instruction ? "SIR" : "SDR");
    if (at == std::string::npos)
        return std::nullopt;
    ShiftPreset preset;
    const std::string rest = Trim(line.substr(at + 3));
    const size_t tdi = rest.find("TDI");
    if (tdi == std::string::npos)
        return preset;
    // Read without overflow: a count past an int is no scan the tool takes.
    const long long count = std::strtoll(Trim(rest.substr(0, tdi)).c_str(), nullptr, 10);
    preset.bits = static_cast<int>(std::clamp<long long>(count, INT_MIN, INT_MAX));
    const size_t open = rest.find('(', tdi);
    const size_t close = open == std::string::npos ? std::string::npos : rest.find(')', open);
    if (close != std::string::npos)
        preset.data = WithoutBlanks(rest.substr(open + 1, close - open - 1));
    // SVF leaves out leading zero digits ("SDR 34 TDI (0)"): the buffer takes
    // one digit for every four bits of the scan, up to the longest scan the
    // players shift (a longer one is refused when it is played).
    constexpr int kLongestPaddedScan = 1 << 26;
    const size_t digits =
        *preset.bits > 0 && *preset.bits <= kLongestPaddedScan ? (static_cast<size_t>(*preset.bits) + 3) / 4 : 0;
    if (!preset.data.empty() && preset.data.size() < digits &&
        std::all_of(preset.data.begin(), preset.data.end(), [](unsigned char c) { return std::isxdigit(c) != 0; }))
        preset.data.insert(0, digits - preset.data.size(), '0');
    preset.expectedTdo = Bracketed(rest, "TDO");
    preset.expectedMask = Bracketed(rest, "MASK");
    return preset;
}

std::string ShiftLogHeading(int entry)
{
    return "\r\n--------------Line" + std::to_string(entry) + "--------------:\r\n";
}

std::string ShiftLogRecord(bool instruction, int bits, const std::string& tdiHex, const std::string& expectedTdo,
                           const std::string& expectedMask, const std::string& actualHex)
{
    std::string out = (instruction ? "SIR " : "SDR ") + std::to_string(bits) + "\t";
    out += "TDI (";
    Broken(out, tdiHex);
    out += ") ";
    if (!expectedTdo.empty()) {
        out += "\r\nExpected ";
        Broken(out, expectedTdo);
    }
    if (!expectedMask.empty()) {
        out += "\r\nExpected ";
        Broken(out, expectedMask);
    }
    out += "\r\nActual   TDO (";
    Broken(out, actualHex);
    out += ") \r\n";
    return out;
}

} // namespace stepper
