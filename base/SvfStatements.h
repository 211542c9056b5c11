#pragma once

// The statement words of SVF and of the suite's own SVF dialect: what the
// players and the converters may meet at the start of a statement in a file
// they are to read. A word outside these (and outside a reader's own table)
// is a statement nobody here can read, so the file is refused there; so is
// a statement whose argument is no word of its kind (below).
// Header-only, as HexDigits.h.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace bkit {

namespace svfwords {

// The word equals an upper-case name, its letters in any case.
inline bool Same(std::string_view word, std::string_view upper)
{
    if (word.size() != upper.size())
        return false;
    for (std::size_t i = 0; i < upper.size(); ++i)
        if ((word[i] >= 'a' && word[i] <= 'z' ? word[i] - 'a' + 'A' : word[i]) != upper[i])
            return false;
    return true;
}

template <std::size_t N>
bool OneOf(std::string_view word, const std::string_view (&names)[N])
{
    for (std::string_view n : names)
        if (Same(word, n))
            return true;
    return false;
}

inline bool Digits(std::string_view text, std::size_t& i)
{
    const std::size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    return i > from;
}

} // namespace svfwords

// True for the word (case ignored) that opens one of these statements.
inline bool IsSvfStatementWord(std::string_view word)
{
    static constexpr std::string_view kWords[] = {
        // IEEE 1149.1 SVF
        "ENDDR", "ENDIR", "FREQUENCY", "HDR", "HIR", "PIO", "PIOMAP", "RUNTEST", "SDR", "SIR", "STATE", "TDR",
        "TIR", "TRST",
        // the suite's writers: pins, loops, retried scans, PROM data, byte-mode
        // scans, the second header register and the I2C bus conditions; and
        // the converters' mark of a USERCODE verification
        "QOREN", "LCOUNT", "LDELAY", "LSDR", "LOOP", "ENDLOOP", "LVDS", "SOURCE", "BSDR", "BDELAY", "UHDR",
        "I2C_START", "I2C_RESTART", "I2C_STOP", "VUES",
    };
    return svfwords::OneOf(word, kWords);
}

// The words that statements take as their arguments. A statement whose
// word is none of its kind is text that is not SVF: broken, whatever the
// statement would do with a word it knows.

// One of the sixteen TAP state names (case ignored).
inline bool IsSvfStateName(std::string_view word)
{
    static constexpr std::string_view kStates[] = {
        "RESET",    "IDLE",     "DRSELECT",  "DRCAPTURE", "DRSHIFT", "DREXIT1", "DRPAUSE", "DREXIT2",
        "DRUPDATE", "IRSELECT", "IRCAPTURE", "IRSHIFT",   "IREXIT1", "IRPAUSE", "IREXIT2", "IRUPDATE",
    };
    return svfwords::OneOf(word, kStates);
}

// One of the four states a STATE path may end in (case ignored).
inline bool IsSvfStableStateName(std::string_view word)
{
    static constexpr std::string_view kStable[] = {"RESET", "IDLE", "DRPAUSE", "IRPAUSE"};
    return svfwords::OneOf(word, kStable);
}

// One of TRST's modes.
inline bool IsSvfTrstMode(std::string_view word)
{
    static constexpr std::string_view kModes[] = {"ON", "OFF", "Z", "ABSENT"};
    return svfwords::OneOf(word, kModes);
}

// A PIO vector (the text inside its parentheses): one character or more,
// each of H, L, Z, U, D and X (case ignored), nothing between them.
inline bool IsSvfPioVector(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (std::string_view("HLZUDXhlzudx").find(c) == std::string_view::npos)
            return false;
    return true;
}

// A number as SVF writes one: an optional sign, digits with an optional
// fraction (or a fraction alone), an optional exponent. Nothing else: no
// blanks, no "inf", no hexadecimal.
inline bool IsSvfNumber(std::string_view word)
{
    std::size_t i = 0;
    if (i < word.size() && (word[i] == '+' || word[i] == '-'))
        ++i;
    bool mantissa = svfwords::Digits(word, i);
    if (i < word.size() && word[i] == '.') {
        ++i;
        mantissa = svfwords::Digits(word, i) || mantissa;
    }
    if (!mantissa)
        return false;
    if (i < word.size() && (word[i] == 'E' || word[i] == 'e')) {
        ++i;
        if (i < word.size() && (word[i] == '+' || word[i] == '-'))
            ++i;
        if (!svfwords::Digits(word, i))
            return false;
    }
    return i == word.size();
}

// Whether a number SVF writes lies within what a count, a time or a
// frequency can hold: finite, and at most the largest 64-bit count. A
// number past that (1E999, 18446744073709551626) is no wait or clock count
// a run can honour: every reader refuses it rather than waiting forever or
// for another time than the file's.
inline bool SvfNumberInRange(std::string_view word)
{
    std::size_t i = word.size() > 0 && (word[0] == '+' || word[0] == '-') ? 1 : 0;
    bool whole = true;
    for (std::size_t k = i; k < word.size(); ++k)
        whole = whole && word[k] >= '0' && word[k] <= '9';
    if (whole) {
        std::uint64_t v = 0;
        for (; i < word.size(); ++i) {
            const unsigned d = static_cast<unsigned>(word[i] - '0');
            if (v > (UINT64_MAX - d) / 10)
                return false;
            v = v * 10 + d;
        }
        return true;
    }
    const double v = std::strtod(std::string(word).c_str(), nullptr);
    return std::isfinite(v) && std::fabs(v) < 18446744073709551616.0;
}

// A count, a time or a frequency: a number without a minus sign, within
// what it can hold.
inline bool IsSvfCount(std::string_view word)
{
    return IsSvfNumber(word) && word[0] != '-' && SvfNumberInRange(word);
}

// A word that would be a count but for its size: the reader says so.
inline bool IsSvfCountPastRange(std::string_view word)
{
    return IsSvfNumber(word) && word[0] != '-' && !SvfNumberInRange(word);
}

// A count written with an exponent (1E3): a time in seconds may be one,
// a count of clocks is a whole number.
inline bool SvfCountHasExponent(std::string_view word)
{
    return word.find_first_of("eE") != std::string_view::npos;
}

// Why a reader refuses a count or time of RUNTEST or LDELAY for its size or
// its form, in the words every player and converter gives; "" for a word
// refused for another reason or none.
inline std::string SvfCountRefusal(std::string_view keyword, std::string_view word, std::string_view unit)
{
    const std::string said = std::string(keyword) + ": " + std::string(word);
    if (IsSvfCountPastRange(word))
        return said + " is past what a count or a time can hold.";
    // Read as a whole number, 1E3 would be no clock at all: a program pulse
    // cut to nothing.
    if (svfwords::Same(unit, "TCK") && IsSvfNumber(word) && SvfCountHasExponent(word))
        return said + " TCK is no whole count of clocks.";
    return {};
}

// FREQUENCY's words after the keyword: none (the run's own frequency), or
// a frequency in hertz followed by HZ (or joined to it, or without it).
inline bool IsSvfFrequencyWords(const std::string_view* words, std::size_t n)
{
    if (n == 0)
        return true;
    std::string_view value = words[0];
    if (n == 1 && value.size() > 2 && svfwords::Same(value.substr(value.size() - 2), "HZ"))
        value.remove_suffix(2);
    return n <= 2 && IsSvfCount(value) && (n == 1 || svfwords::Same(words[1], "HZ"));
}

// Why FREQUENCY's words are refused, "" where they are not; `said` is the
// statement's words after the keyword as the file gives them.
inline std::string SvfFrequencyRefusal(const std::string_view* words, std::size_t n, const std::string& said)
{
    if (IsSvfFrequencyWords(words, n))
        return {};
    std::string_view value = n > 0 ? words[0] : std::string_view();
    if (value.size() > 2 && svfwords::Same(value.substr(value.size() - 2), "HZ"))
        value.remove_suffix(2);
    if (IsSvfCountPastRange(value))
        return "FREQUENCY: " + said + " is past what a frequency can hold.";
    return "FREQUENCY: " + said + " is not a frequency in HZ.";
}

// The values a statement gives in parentheses. A value holds one
// hexadecimal digit or more (blanks and line ends between them are passed
// over), and its set bits lie within the statement's length: digits above
// the length are zeros, and the top digit holds no bit past it. A ")"
// stands only where it closes a value, and a statement gives each of its
// fields once. A statement that breaks one of these is text that is not
// SVF: refused, whatever its digits would have shifted.

// Digit k of a value (0 the last written, bits 0-3) may hold `v` in a value
// of `bits` bits.
inline bool SvfDigitFits(long long k, long long bits, int v)
{
    if (v == 0 || k < bits / 4)
        return true;
    return k == bits / 4 && v < 1 << (bits % 4);
}

} // namespace bkit
