#include "svfplayer/SvfPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "dataconv/hex/HexReaders.h"
#include "platform/jtag/TapGraph.h"
#include "platform/system/StopSignals.h"
#include "svfplayer/StatementReader.h"
#include "base/Crc.h"
#include "base/HexDigits.h"
#include "base/SvfStatements.h"
#include "base/WholeFile.h"

namespace svfplayer {

bool ProcessStopAsked()
{
    return platform::StopAsked();
}

namespace {

// Routes, first clock first, by current state (rows) and target (columns),
// both 1-14. Not the shortest paths: the played clocks are what testers and
// the boards see, so the table is kept as it is.
constexpr const char* kRoutes[14][14] = {
    {"", "0", "010", "0110", "0101", "01101", "010101", "0110101", "01010", "011010", "01", "011", "01011", "011011"},
    {"111", "", "10", "110", "101", "1101", "10101", "110101", "1010", "11010", "1", "11", "1011", "11011"},
    {"1011111", "10110", "", "1011110", "1", "111101", "101", "11110101", "10", "101111010", "111", "1111", "11",
     "1111011"},
    {"1011111", "10110", "101110", "", "1011101", "1", "1110101", "101", "10111010", "10", "111", "1111", "111011",
     "11"},
    {"011111", "0110", "01110", "011110", "", "11101", "01", "1110101", "0", "01111010", "11", "111", "1", "111011"},
    {"011111", "0110", "01110", "011110", "011101", "", "110101", "01", "0111010", "0", "11", "111", "11011", "1"},
    {"1111", "10", "110", "1110", "1101", "11101", "", "1110101", "11010", "111010", "11", "111", "11011", "111011"},
    {"1111", "10", "110", "1110", "1101", "11101", "110101", "", "11010", "111010", "11", "111", "11011", "1"},
    {"11111", "110", "1110", "11110", "11101", "111101", "1", "11110101", "111010", "1111010", "111", "1111", "11",
     "1111011"},
    {"11111", "110", "1110", "11110", "11101", "111101", "1110101", "1", "111010", "", "111", "1111", "111011", "11"},
    {"111", "010110", "0", "10", "01", "101", "0101", "10101", "010", "1010", "", "1", "011", "1011"},
    {"1", "010110", "0101110", "0", "01011101", "01", "01110101", "0101", "010111010", "010", "101", "", "0111011",
     "011"},
    {"111", "0", "10", "110", "101", "1101", "10101", "110101", "1010", "11010", "1", "11", "", "11011"},
    {"111", "0", "10", "110", "101", "1101", "10101", "110101", "1010", "11010", "1", "11", "1011", ""},
};

// SvfStepper's routes, in the player's numbering of rows and columns.
// Update-DR and Update-IR have no route to Exit1-IR.
constexpr const char* kStepperRoutes[14][14] = {
    // to: RESET, IDLE, DRCAPTURE, IRCAPTURE, DREXIT1, IREXIT1, DREXIT2, IREXIT2, DRPAUSE, IRPAUSE, DRSELECT,
    // IRSELECT, DRUPDATE, IRUPDATE
    {"", "0", "010", "0110", "0101", "01101", "010101", "0110101", "01010", "011010", "01", "011", "01011", "011011"},
    {"111", "", "10", "110", "101", "1101", "10101", "110101", "1010", "11010", "1", "11", "1011", "11011"},
    {"1011111", "10110", "", "1011110", "1", "111101", "101", "11110101", "10", "101111010", "111", "1111", "11", "1111011"},
    {"1011111", "10110", "101110", "", "1011101", "1", "1110101", "101", "10111010", "10", "111", "1111", "111011", "11"},
    {"011111", "0110", "01110", "011110", "", "11101", "01", "1110101", "0", "01111010", "11", "111", "1", "111011"},
    {"011111", "0110", "01110", "011110", "011101", "", "110101", "01", "0111010", "0", "11", "111", "11011", "1"},
    {"1111", "10", "110", "1110", "1101", "11101", "", "1110101", "11010", "111010", "11", "111", "1", "111011"},
    {"1111", "10", "110", "1110", "1101", "11101", "110101", "", "11010", "111010", "11", "111", "11011", "1"},
    {"11111", "110", "1110", "11110", "11101", "111101", "1", "11110101", "111010", "1111010", "111", "1111", "11", "1111011"},
    {"11111", "110", "1110", "11110", "11101", "111101", "1110101", "1", "111010", "", "111", "1111", "111011", "11"},
    {"11", "010110", "0", "10", "01", "101", "0101", "10101", "010", "1010", "", "1", "011", "1011"},
    {"1", "010110", "0101110", "0", "01011101", "01", "01110101", "0101", "010111010", "010", "101", "", "0111011", "011"},
    {"111", "0", "10", "110", "101", "", "10101", "110101", "1010", "11010", "1", "11", "", "11011"},
    {"111", "0", "10", "110", "101", "", "10101", "110101", "1010", "11010", "1", "11", "1011", ""},
};
const RouteTable kStepperTable = {kStepperRoutes, "1111111"};

} // namespace

// A route's TMS levels, first clock first, as the port takes them: worked
// out where the route is written, not at every move (every scan makes two
// or three).
struct SvfPlayer::Tms {
    int n = 0;
    uint8_t level[16] = {};
};

namespace {

using Tms = SvfPlayer::Tms;

// At most 16 levels, as a move has never had more.
constexpr Tms TmsOf(std::string_view route)
{
    Tms t;
    for (const char c : route.substr(0, 16))
        t.level[t.n++] = c == '1';
    return t;
}

struct RouteLevels {
    Tms at[14][14];
};

constexpr RouteLevels LevelsOf(const char* const (&routes)[14][14])
{
    RouteLevels r;
    for (int from = 0; from < 14; ++from)
        for (int to = 0; to < 14; ++to)
            r.at[from][to] = TmsOf(routes[from][to]);
    return r;
}
constexpr RouteLevels kRouteLevels = LevelsOf(kRoutes);
constexpr RouteLevels kStepperLevels = LevelsOf(kStepperRoutes);

// The moves a scan makes: into Shift, and out of Pause to its end state.
constexpr Tms kToShift = TmsOf("10");
constexpr Tms kCaptureToShift = TmsOf("0");
constexpr Tms kToReset = TmsOf("11111");
constexpr Tms kPauseToIdle = TmsOf("110");
constexpr Tms kToDrPause = TmsOf("111010");
constexpr Tms kDrToIrPause = TmsOf("1111010");

// The names a move's trace gives the states, by the player's numbering.
const char* const kTraceNames[17] = {
    "Unknown",   "Test-Logic-Reset", "Run-Test/Idle", "Capture-DR", "Capture-IR", "Exit1-DR",
    "Exit1-IR",  "Exit2-DR",         "Exit2-IR",      "Pause-DR",   "Pause-IR",   "Scan-DR",
    "Scan-IR",   "Update-DR",        "Update-IR",     "Shift-DR",   "Shift-IR",
};

struct NamedState {
    const char* name;
    int state;
};
const NamedState kStateNames[] = {
    {"RESET", kReset},       {"IDLE", kIdle},         {"DRPAUSE", kDrPause},     {"IRPAUSE", kIrPause},
    {"DREXIT2", kDrExit2},   {"IREXIT2", kIrExit2},   {"DRUPDATE", kDrUpdate},   {"IRUPDATE", kIrUpdate},
    {"DRSELECT", kDrSelect}, {"IRSELECT", kIrSelect}, {"DRCAPTURE", kDrCapture}, {"IRCAPTURE", kIrCapture},
    {"DREXIT1", kDrExit1},   {"IREXIT1", kIrExit1},
};

// The keyword's length is known where it is written: every scan asks a
// few of them.
bool Is(std::string_view word, std::string_view keyword)
{
    const std::size_t n = keyword.size();
    if (word.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if ((word[i] & ~0x20) != (keyword[i] & ~0x20))
            return false;
    return true;
}

bool IsStable(int state)
{
    return state == kReset || state == kIdle || state == kDrPause || state == kIrPause;
}

// A decimal integer as C's conversion reads it (leading blanks, a sign,
// the digits; held at the ends of the range); 0 for text that is none.
long long IntegerOf(std::string_view word)
{
    std::size_t i = 0;
    while (i < word.size() && (word[i] == ' ' || (word[i] >= '\t' && word[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-'))
        negative = word[i++] == '-';
    const unsigned long long limit = negative ? 1ull << 63 : (1ull << 63) - 1;
    unsigned long long v = 0;
    bool overflow = false;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
        const unsigned d = static_cast<unsigned>(word[i] - '0');
        if (v > (limit - d) / 10)
            overflow = true;
        else if (!overflow)
            v = v * 10 + d;
    }
    if (overflow)
        return negative ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    return negative ? static_cast<long long>(0 - v) : static_cast<long long>(v);
}

// A length as the file must write it: decimal digits, a sign at most before.
bool IsDecimal(std::string_view word)
{
    std::size_t i = !word.empty() && (word[0] == '+' || word[0] == '-') ? 1 : 0;
    if (i == word.size())
        return false;
    for (; i < word.size(); ++i)
        if (word[i] < '0' || word[i] > '9')
            return false;
    return true;
}

// A statement the player knows: one of SVF or of the suite's dialect, or
// another word of its keyword table, which it passes over.
bool IsKnownStatement(std::string_view word)
{
    if (bkit::IsSvfStatementWord(word))
        return true;
    for (std::string_view k : {"TDI", "TDO", "MASK", "TCK", "WAIT", "XSDR", "XTDI", "XTDO", "MEM", "ENDSTATE",
                               "SEC", "SMASK", "MAXIMUM", "ON", "OFF", "DMASK"})
        if (Is(word, k))
            return true;
    return false;
}

// The words that may follow a scan's length, each with its value.
enum ScanField : int { kNoField, kTdi, kTdo, kMask, kSmask, kCmask, kDmask, kRmask, kCrc, kRead };

// Every field of every scan asks: the name's bytes in one number, its case
// bit cleared (as Is compares them), against the few names of its length.
[[gnu::always_inline]] inline ScanField ScanFieldOf(std::string_view word)
{
    const auto folded = [](const char* name, std::size_t size) {
        uint64_t v = 0;
        for (std::size_t i = 0; i < size; ++i)
            v |= static_cast<uint64_t>(static_cast<unsigned char>(name[i]) & ~0x20u) << (8 * i);
        return v;
    };
    const std::size_t size = word.size();
    const unsigned char* w = reinterpret_cast<const unsigned char*>(word.data());
    if (size == 3) {
        const uint64_t v = (w[0] | w[1] << 8 | w[2] << 16) & 0xDFDFDFu;
        if (v == folded("TDI", 3))
            return kTdi;
        if (v == folded("TDO", 3))
            return kTdo;
        return v == folded("CRC", 3) ? kCrc : kNoField;
    }
    if (size != 4 && size != 5)
        return kNoField;
    uint32_t head;
    std::memcpy(&head, w, 4);
    const uint64_t v = (head | static_cast<uint64_t>(size == 5 ? w[4] : 0) << 32) & 0xDFDFDFDFDFull;
    if (size == 4)
        return v == folded("MASK", 4) ? kMask : v == folded("READ", 4) ? kRead : kNoField;
    if (v == folded("SMASK", 5))
        return kSmask;
    if (v == folded("CMASK", 5))
        return kCmask;
    if (v == folded("DMASK", 5))
        return kDmask;
    return v == folded("RMASK", 5) ? kRmask : kNoField;
}

// A length of up to nine digits alone, as most are written: its value
// without the general reading's steps (false for any other word).
bool ShortLength(std::string_view word, long long& n)
{
    if (word.empty() || word.size() > 9)
        return false;
    long long v = 0;
    for (const char c : word) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    n = v;
    return true;
}

// A copy into a buffer of the same size, as the last MASK and TDI of a
// kind mostly are: no reallocation, no check of the general assignment.
[[gnu::always_inline]] inline void CopyBits(ScanBits& to, const ScanBits& from)
{
    const std::size_t n = from.size();
    if (to.size() != n || n == 0) {
        to = from;
        return;
    }
    // A value of 57 to 120 bits in two words that may overlap, without a call.
    if (n >= 8 && n <= 16) {
        uint64_t head, tail;
        std::memcpy(&head, from.data(), 8);
        std::memcpy(&tail, from.data() + n - 8, 8);
        std::memcpy(to.data(), &head, 8);
        std::memcpy(to.data() + n - 8, &tail, 8);
        return;
    }
    std::memcpy(to.data(), from.data(), n);
}

// `bits` as n clear bytes; a buffer of that size already (as a scan's
// buffers mostly are) is cleared without a call where it is short.
void ClearBits(ScanBits& bits, std::size_t n)
{
    if (bits.size() != n) {
        bits.assign(n, 0);
        return;
    }
    if (n >= 8 && n <= 16) {
        const uint64_t zero = 0;
        std::memcpy(bits.data(), &zero, 8);
        std::memcpy(bits.data() + n - 8, &zero, 8);
        return;
    }
    std::fill(bits.begin(), bits.end(), uint8_t{0});
}

double RealOf(std::string_view word)
{
    std::string text(word);
    return std::strtod(text.c_str(), nullptr);
}

// A count as the file writes it (it may have a fraction or an exponent),
// within [lowest, highest]; 0 when it is no number.
long long CountOf(std::string_view word, long long lowest, long long highest)
{
    const double v = RealOf(word);
    if (v != v)
        return 0;
    if (v <= static_cast<double>(lowest))
        return lowest;
    if (v >= static_cast<double>(highest))
        return highest;
    return static_cast<long long>(v);
}

// A time in microseconds, held within what a run can wait (a count or a
// time too large for the integer waits at the longest wait, not beyond it).
// A time in seconds as microseconds, multiplied in single precision as the
// time is held: 1.0E-2 seconds is 10000 microseconds, where the wider
// product of the nearest single value (0.0099999998) cuts to 9999 and
// waits a millisecond short.
float SecondsInMicros(float seconds)
{
    return seconds * 1000000.0f;
}

long long Micros(double us)
{
    constexpr double kLongest = 1e15;
    if (!(us > -kLongest))
        return -static_cast<long long>(kLongest);
    return static_cast<long long>(us < kLongest ? us : kLongest);
}

// Milliseconds as a port waits them: at most the longest an int holds.
int WholeMs(long long ms)
{
    return static_cast<int>(std::clamp<long long>(ms, 0, std::numeric_limits<int>::max()));
}

bool HasExponent(std::string_view word)
{
    return word.find_first_of("eE") != std::string_view::npos;
}

const signed char* HexTable()
{
    return bkit::HexDigitValues();
}

// What ReadHex made of a value.
enum class Hex { kRead, kTooLong, kNotDigit, kEmpty };

// The digits of a value below `at` (down to `first`) after the plain run at
// its end was taken: `o` is the byte the next digit pair fills, the bytes
// from it on are clear. One digit at a time, blanks passed over.
[[gnu::noinline]] Hex ReadHexRest(const unsigned char* first, const unsigned char* at, uint8_t* o, int n,
                                  ScanBits& out)
{
    const signed char* hex = HexTable();
    const uint8_t* reversed = bkit::ReversedBits();
    bool foreign = false;
    // The plain run took digits, or one was found here.
    bool any = o != out.data();
    // The next digit down: -1 at the start of the value or at a character
    // that is no digit (then `foreign` is set).
    const auto next = [&]() -> int {
        while (at != first) {
            const unsigned char c = *--at;
            const int v = hex[c];
            if (v >= 0) {
                any = true;
                return v;
            }
            if (c > ' ') {
                foreign = true;
                return -1;
            }
        }
        return -1;
    };
    const auto ended = [&]() { return foreign ? Hex::kNotDigit : any ? Hex::kRead : Hex::kEmpty; };
    const long long held = (static_cast<long long>(n) + 3) / 4;
    const long long whole = n % 4 ? held - 1 : held;
    long long k = 2 * (o - out.data()); // digits taken, from the least significant
    while (k + 1 < whole) {
        const int low = next();
        if (low < 0)
            return ended();
        const int high = next();
        if (high < 0) {
            *o = reversed[low];
            return ended();
        }
        *o++ = reversed[high << 4 | low];
        k += 2;
    }
    // The last digits: a whole one, the top one (bits beyond n clear), and
    // beyond them only zeros.
    for (;; ++k) {
        const int v = next();
        if (v < 0)
            return ended();
        if (v == 0)
            continue;
        if (!bkit::SvfDigitFits(k, n, v))
            return Hex::kTooLong;
        out[static_cast<std::size_t>(k / 2)] |= reversed[k % 2 == 0 ? v : v << 4];
    }
}

// A parenthesised hex value into n bits (last digit = bits 0-3): kTooLong
// when a set bit lies beyond n, kNotDigit at a character that is neither a
// hex digit nor a blank (blanks and line ends inside are skipped), kEmpty
// without a digit. The
// plain run of digit pairs at the end, as most values are written whole,
// here; what lies before it (blanks, an odd digit, digits past n) after.
[[gnu::always_inline]] inline Hex ReadHex(std::string_view digits, int n, ScanBits& out)
{
    // A buffer kept from the scan before is not allocated again; the bytes
    // the plain run below does not write are cleared after it.
    out.resize(ScanBytes(n));
    const unsigned char* const first = reinterpret_cast<const unsigned char*>(digits.data());
    const unsigned char* p = first + digits.size();
    // Runs of sixteen digits that are all of the length's (as a 64-bit or a
    // long value mostly is written): straight through, the spare byte clear.
    if (const std::size_t size = digits.size();
        size != 0 && size % 16 == 0 && 4 * size == static_cast<std::size_t>(n)) {
        uint8_t* to = out.data();
        for (; p != first; p -= 16, to += 8)
            if (!bkit::SixteenHexDigits(p - 16, to))
                break;
        if (p == first) {
            *to = 0;
            return Hex::kRead;
        }
        p = first + size;
    }
    // Digits whose four bits all lie within the value, taken in pairs (n
    // is never negative: halved without a sign's steps).
    const std::size_t whole = static_cast<unsigned>(n) / 4;
    const std::size_t plainPairs = std::min(whole / 2, digits.size() / 2);
    const unsigned char* const stop = p - 2 * plainPairs;
    uint8_t* to = out.data();
    for (; p - stop >= 16; p -= 16, to += 8)
        if (!bkit::SixteenHexDigits(p - 16, to))
            break;
    // The pairs' table (made at its first use) only where pairs are left.
    if (p != stop) {
        const short* pairs = bkit::ReversedHexPairs();
        for (; p != stop; p -= 2) {
            const int v = pairs[p[-2] | p[-1] << 8];
            if (v < 0)
                break;
            *to++ = static_cast<uint8_t>(v);
        }
    }
    // Mostly only the byte past the value is left: set without a call.
    if (uint8_t* const clear = out.data() + out.size(); clear - to == 1)
        *to = 0;
    else
        std::fill(to, clear, uint8_t{0});
    // Every digit taken lies within n.
    if (p == first)
        return digits.empty() ? Hex::kEmpty : Hex::kRead;
    return ReadHexRest(first, p, to, n, out);
}

// The set bits of a byte, by table (the compiler's count is a call here).
int BitsSet(uint8_t b)
{
    static const struct Table {
        uint8_t n[256];
        Table()
        {
            for (int v = 0; v < 256; ++v)
                n[v] = static_cast<uint8_t>((v & 1) + (v >> 1 & 1) + (v >> 2 & 1) + (v >> 3 & 1) + (v >> 4 & 1) +
                                            (v >> 5 & 1) + (v >> 6 & 1) + (v >> 7 & 1));
        }
    } table;
    return table.n[b];
}

// The bits of n that differ between `got` and `want` under `mask` (null:
// all compared). Mostly none: eight bytes at a time, and counted only
// where some differ.
int FailingBits(const uint8_t* got, const uint8_t* want, const uint8_t* mask, int n)
{
    const std::size_t bytes = static_cast<std::size_t>(n + 7) / 8;
    const uint8_t last = static_cast<uint8_t>(0xFF00u >> (n % 8 == 0 ? 8 : n % 8));
    const auto diffAt = [&](std::size_t b) {
        return static_cast<uint8_t>((got[b] ^ want[b]) & (mask ? mask[b] : 0xFF) & (b + 1 == bytes ? last : 0xFF));
    };
    // Whole words first; a last byte that holds bits past n is masked alone.
    const std::size_t plain = n % 8 == 0 ? bytes : bytes - 1;
    uint64_t any = 0;
    std::size_t b = 0;
    for (; b + 8 <= plain; b += 8) {
        uint64_t g, w, m = ~uint64_t{0};
        std::memcpy(&g, got + b, 8);
        std::memcpy(&w, want + b, 8);
        if (mask)
            std::memcpy(&m, mask + b, 8);
        any |= (g ^ w) & m;
    }
    for (std::size_t t = b; t < bytes; ++t)
        any |= diffAt(t);
    if (any == 0)
        return 0;
    int errors = 0;
    for (std::size_t t = 0; t < bytes; ++t)
        errors += BitsSet(diffAt(t));
    return errors;
}

std::string Format(const char* format, int a, int b = 0, int c = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

platform::jtag::TapState ToTap(int state)
{
    using T = platform::jtag::TapState;
    static const T map[] = {T::TestLogicReset, T::TestLogicReset, T::RunTestIdle, T::CaptureDR,   T::CaptureIR,
                            T::Exit1DR,        T::Exit1IR,        T::Exit2DR,     T::Exit2IR,     T::PauseDR,
                            T::PauseIR,        T::SelectDRScan,   T::SelectIRScan, T::UpdateDR,   T::UpdateIR,
                            T::ShiftDR,        T::ShiftIR};
    return map[state];
}

int FromTap(platform::jtag::TapState t)
{
    using T = platform::jtag::TapState;
    switch (t) {
    case T::TestLogicReset: return kReset;
    case T::RunTestIdle: return kIdle;
    case T::SelectDRScan: return kDrSelect;
    case T::CaptureDR: return kDrCapture;
    case T::ShiftDR: return kDrShift;
    case T::Exit1DR: return kDrExit1;
    case T::PauseDR: return kDrPause;
    case T::Exit2DR: return kDrExit2;
    case T::UpdateDR: return kDrUpdate;
    case T::SelectIRScan: return kIrSelect;
    case T::CaptureIR: return kIrCapture;
    case T::ShiftIR: return kIrShift;
    case T::Exit1IR: return kIrExit1;
    case T::PauseIR: return kIrPause;
    case T::Exit2IR: return kIrExit2;
    case T::UpdateIR: return kIrUpdate;
    }
    return kUnknown;
}

} // namespace

std::string HexText(const uint8_t* bits, int n)
{
    static const char digits[] = "0123456789ABCDEF";
    const int count = (n + 3) / 4;
    std::string text(static_cast<std::size_t>(count), '0');
    for (int k = 0; k < count; ++k) {
        int v = 0;
        for (int j = 0; j < 4 && 4 * k + j < n; ++j)
            v |= ScanBit(bits, 4 * k + j) << j;
        text[static_cast<std::size_t>(count - 1 - k)] = digits[v];
    }
    return text;
}

Flavour TarkonFlavour()
{
    return Flavour{};
}

Flavour SvfStepperFlavour()
{
    Flavour f;
    f.zeroLengthCode = -74;
    f.lengthNotANumberCode = -74;
    f.bitErrorFormat = "Bits Error %.4d: Expected: %02X Received: %02X\r\n";
    f.dataBitErrorLimit = 10;
    f.routes = &kStepperTable;
    f.runTestShortWaitMs = true;
    f.traceMoves = true;
    f.tracePins = true;
    f.strictEndStates = true;
    f.promImageFromZero = true;
    f.irRetryWaits = true;
    f.tdiDefaultsToZeros = true;
    return f;
}

Flavour VecScriptFlavour()
{
    Flavour f;
    f.zeroLengthCode = -74;
    f.playsSource = false;
    f.strictEndStates = true;
    f.stepwiseStatePaths = true;
    f.playsSuiteBlocks = false;
    f.runTestAllClocks = true;
    f.embeddedLoops = true;
    f.setsStartPins = false;
    f.slaveSpiScansStay = true;
    f.hostDecidesScans = true;
    return f;
}

Flavour KestradFlavour()
{
    Flavour f;
    f.playsSource = false;
    return f;
}

struct SvfPlayer::Scan {
    bool ir = false;
    int n = 0;
    ScanBits tdi, tdo, mask, received, dmask, cmask, rmask;
    // TDO was read back into `received` (ScanBytes(n) of it).
    bool captured = false;
    bool cmaskGiven = false;
    bool rmaskGiven = false;
    bool tdoGiven = false;
    bool maskGiven = false;
    bool dmaskGiven = false;

    // As a fresh scan, keeping the buffers for the next one. A field's
    // buffer is written whole where the field is read and read only where
    // it was given, so it keeps its size (a buffer cleared would be cleared
    // again byte by byte as it grows back); `received` too, which is
    // cleared where the scan captures.
    void Reset()
    {
        ir = false;
        n = 0;
        captured = cmaskGiven = rmaskGiven = tdoGiven = maskGiven = dmaskGiven = false;
    }
};

SvfPlayer::SvfPlayer(PlayerPort& port, PlayerHost& host, Flavour flavour)
    : m_port(port), m_host(host), m_flavour(flavour), m_scan(std::make_unique<Scan>())
{
}

SvfPlayer::~SvfPlayer() = default;

std::string_view SvfPlayer::Route(int from, int to, const RouteTable* table)
{
    if (from < kReset || from > kIrUpdate || to < kReset || to > kIrUpdate)
        return {};
    return table ? table->routes[from - 1][to - 1] : kRoutes[from - 1][to - 1];
}

int SvfPlayer::StateOfName(std::string_view name)
{
    for (const NamedState& s : kStateNames)
        if (Is(name, s.name))
            return s.state;
    return -1;
}

int SvfPlayer::Fail(const std::string& text)
{
    m_error = text;
    return kPlayFailed;
}

[[gnu::always_inline]] inline int SvfPlayer::CheckField(const Statement& s, std::size_t i, int& field)
{
    field = s.IsValue(i) || s.IsQuoted(i) ? kNoField : ScanFieldOf(s.Word(i));
    if (field != kNoField && i + 1 < s.Size() && s.IsValue(i + 1)) [[likely]]
        return kPlayOk;
    return FieldFailed(s, i, field);
}

int SvfPlayer::FieldFailed(const Statement& s, std::size_t i, int field)
{
    const std::string word(s.Word(i));
    if (field == kNoField)
        return Fail(std::string(s.Keyword()) + ": " + word + " is not a field of the statement.");
    return Fail(std::string(s.Keyword()) + " " + word + ": the value is missing.");
}

int SvfPlayer::NotANumber(const Statement& s, std::size_t i)
{
    return Fail(std::string(s.Keyword()) + ": the length " + std::string(s.Word(i)) + " is not a number.");
}

// Every field of a scan reads its value here: inlined where it is called.
[[gnu::always_inline]] inline int SvfPlayer::ReadValue(const Statement& s, std::size_t i, int n, ScanBits* out)
{
    const Hex got = ReadHex(s.Word(i + 1), n, out ? *out : m_checked);
    if (got == Hex::kRead) [[likely]]
        return kPlayOk;
    return ValueFailed(s, i, static_cast<int>(got));
}

int SvfPlayer::ValueFailed(const Statement& s, std::size_t i, int hex)
{
    const std::string field = std::string(s.Keyword()) + " " + std::string(s.Word(i));
    const std::string_view value = s.Word(i + 1);
    // What is not a digit is said before a length the digits exceed.
    const signed char* digit = HexTable();
    for (char c : value)
        if (digit[static_cast<unsigned char>(c)] < 0 && static_cast<unsigned char>(c) > ' ')
            return Fail(field + ": \"" + std::string(1, c) + "\" is not a hexadecimal digit.");
    if (static_cast<Hex>(hex) == Hex::kEmpty)
        return Fail(field + ": the value holds no digit.");
    return Fail("The data is longer than its length.");
}

int SvfPlayer::NotRead(int got)
{
    if (got == StatementReader::kTruncated)
        return Fail("The file ends inside a statement.");
    if (got == StatementReader::kStrayClose)
        return Fail("A \")\" closes no value.");
    return Fail("The file could not be read to its end.");
}

int SvfPlayer::FieldTwice(const Statement& s, std::size_t i)
{
    return Fail(std::string(s.Keyword()) + ": " + std::string(s.Word(i)) + " is given twice.");
}

int SvfPlayer::OutOfMemory()
{
    // What the statement held is gone by now; a short text needs no more.
    m_error.clear();
    m_error.shrink_to_fit();
    m_error = Format("Out of memory at line %d: the play stops.", m_line);
    return kPlayNoMemory;
}

void SvfPlayer::Walk(std::string_view tms, int endState)
{
    Walk(TmsOf(tms), endState);
}

// Every scan makes two or three moves: inlined where they are made.
[[gnu::always_inline]] inline void SvfPlayer::Walk(const Tms& tms, int endState)
{
    if (m_opt.slaveSpi)
        return;
    const int n = tms.n;
    m_port.WalkTms(tms.level, n);
    if (m_flavour.traceMoves && m_opt.continueOnError && n > 0)
        Trace(tms, endState);
    if (m_shows && n > 0) {
        // The view follows the TAP clock by clock, as the trace does.
        int passed[16];
        StatesPassed(m_state, tms, endState, passed);
        for (int i = 0; i < n; ++i) {
            Show(Shown::Tms, tms.level[i]);
            m_host.ShowState(passed[i]);
        }
    }
    m_state = endState;
}

void SvfPlayer::StatesPassed(int from, const Tms& tms, int endState, int* passed)
{
    // The states follow from the levels; out of Unknown only the last clock
    // is known to arrive.
    platform::jtag::TapState at = platform::jtag::TapState::TestLogicReset;
    const bool known = from != kUnknown;
    if (known)
        at = ToTap(from);
    for (int i = 0; i < tms.n; ++i) {
        passed[i] = kUnknown;
        if (i + 1 == tms.n) {
            passed[i] = endState;
        } else if (known) {
            at = platform::jtag::NextTapState(at, tms.level[i] != 0);
            passed[i] = FromTap(at);
        }
    }
}

void SvfPlayer::Trace(const Tms& tms, int endState)
{
    int passed[16];
    StatesPassed(m_state, tms, endState, passed);
    std::string text = std::string("\r\n") + kTraceNames[m_state] + "->";
    for (int i = 0; i < tms.n; ++i) {
        text += kTraceNames[passed[i]];
        text += i + 1 == tms.n ? "\r\n" : "->";
    }
    m_host.Log(text);
}

[[gnu::always_inline]] inline void SvfPlayer::MoveTo(int target)
{
    if (target == m_state && target != kDrPause)
        return;
    if (m_state == kUnknown) {
        if (target == kReset)
            Walk(m_flavour.routes ? m_flavour.routes->fromUnknown : "11111", kReset);
        return;
    }
    if (target == kDrPause && m_state == kDrPause) {
        Walk(kToDrPause, kDrPause);
        return;
    }
    if (m_state < kReset || m_state > kIrUpdate || target < kReset || target > kIrUpdate)
        return;
    const RouteTable* table = m_flavour.routes;
    if (!table || table == &kStepperTable) {
        const Tms& route = (table ? kStepperLevels : kRouteLevels).at[m_state - 1][target - 1];
        if (route.n > 0)
            Walk(route, target);
        return;
    }
    const std::string_view route = Route(m_state, target, table);
    if (!route.empty())
        Walk(route, target);
}

int SvfPlayer::MoveToState(int target)
{
    if (!IsStable(target) || m_opt.slaveSpi)
        return kPlayOk;
    if (target == m_state && target != kDrPause)
        return kPlayOk;
    const bool routed = m_state == kUnknown ? target == kReset
                                            : (m_state == kDrPause && target == kDrPause) ||
                                                  !Route(m_state, target, m_flavour.routes).empty();
    if (!routed)
        return kPlayNoRoute;
    MoveTo(target);
    return kPlayOk;
}

int SvfPlayer::ShiftScanBits(bool ir, int n, const ScanBits& tdi, const ScanBits* tdo, const ScanBits* mask)
{
    if (n <= 0)
        return m_flavour.zeroLengthCode;
    if (n > kMaxScanBits)
        return Fail("The length is out of range.");
    Scan scan;
    scan.ir = ir;
    scan.n = n;
    const std::size_t bytes = ScanBytes(n);
    const auto fitted = [bytes](const ScanBits& bits) {
        ScanBits b(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(std::min(bits.size(), bytes)));
        b.resize(bytes, 0);
        return b;
    };
    scan.tdi = fitted(tdi);
    if (tdo) {
        scan.tdo = fitted(*tdo);
        scan.tdoGiven = true;
    }
    if (mask) {
        scan.mask = fitted(*mask);
        scan.maskGiven = true;
    }
    return ShiftScan(scan);
}

void SvfPlayer::Clocks(int count)
{
    if (m_port.IsBulk()) {
        m_port.ClockN(count);
        return;
    }
    for (int i = 0; i < count; ++i)
        m_port.TckPulse();
}

void SvfPlayer::StartPins()
{
    if (!m_opt.vectorMode && m_opt.twoChainPins) {
        m_port.SetPins(kPinQoren, 1);
        m_port.SetPins(kPinCableEnable, 1);
        m_port.SetPins(kPinTrst, 1);
        m_port.SetPins(kPinTms, 0);
        m_port.SetPins(kPinTdi, 0);
        m_port.SetPins(kPinTck, 0);
        Show(Shown::Qoren, 1);
        for (Shown pin : {Shown::Tms, Shown::Tdi, Shown::Tck})
            Show(pin, 0);
        return;
    }
    if (m_opt.resetAtStart != 1)
        return;
    if (!m_opt.vectorMode) {
        m_port.SetPins(kPinQoren, 0);
        if (m_opt.progConnected) {
            m_port.SetProg(0);
            m_port.WaitMs(1);
            m_port.SetProg(1);
            m_port.WaitMs(1);
        }
        m_port.SetPins(kPinCableEnable, 1);
    } else {
        if (m_opt.vectorQorenLevel)
            m_port.SetPins(kPinQoren, m_opt.vectorQorenLevel == 2);
        if (m_opt.vectorTrstLevel)
            m_port.SetPins(kPinTrst, m_opt.vectorTrstLevel == 2);
    }
    m_port.SetPins(kPinTms, 0);
    m_port.SetPins(kPinTdi, 0);
    m_port.SetPins(kPinTck, 0);
    for (Shown pin : {Shown::Qoren, Shown::Tms, Shown::Tdi, Shown::Tck})
        Show(pin, 0);
}

int SvfPlayer::Play(std::string_view text, const PlayOptions& options)
{
    Begin(options);
    return End(PlayText(text, 1));
}

int SvfPlayer::Play(TextSource& source, std::size_t total, const PlayOptions& options)
{
    Begin(options);
    int result = kPlayOk;
    try {
        StatementReader reader(source, m_opt.vectorMode ? &m_port : nullptr);
        result = PlayStatements(reader, total, 1);
    } catch (const std::bad_alloc&) {
        result = OutOfMemory();
    }
    return End(result);
}

void SvfPlayer::Begin(const PlayOptions& options)
{
    m_shows = m_host.ShowsOutput();
    m_opt = options;
    m_state = kUnknown;
    m_endIR = m_endDR = kIdle;
    m_kHz = options.frequencyKHz >= 0.001f ? options.frequencyKHz : 1000;
    m_line = 0;
    m_compareFailed = false;
    m_dataCrcRequested = false;
    m_dataCrc = 0;
    m_loopActive = false;
    // An embedded player's loop settings belong to the caller's run.
    if (!m_flavour.embeddedLoops)
        m_loopCount = 0;
    m_lastSdr.clear();
    for (int k = 0; k < 2; ++k)
        m_lastMask[k] = m_lastSmask[k] = m_lastTdi[k] = Padding{-1, {}};
    m_error.clear();
    m_promData.clear();
    m_promBuffer.clear();
    m_promIndex = 0;
    m_lvds.clear();
    m_port.SetFrequency(m_kHz);

    if (m_flavour.setsStartPins)
        StartPins();
    if (m_opt.resetAtStart == 1) {
        m_state = options.startState;
        MoveTo(kReset);
    } else {
        m_port.DeclareIdle();
        m_state = kIdle;
    }
}

int SvfPlayer::PlayText(std::string_view text, int firstLine)
{
    try {
        StatementReader reader(text, m_opt.vectorMode ? &m_port : nullptr);
        return PlayStatements(reader, text.size(), firstLine);
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    }
}

int SvfPlayer::PlayStatements(StatementReader& reader, std::size_t total, int firstLine)
{
    int result = kPlayOk;
    Statement s;
    for (;;) {
        if (m_host.StopRequested()) {
            result = Fail("The play was stopped.");
            break;
        }
        int got = StatementReader::kEnd;
        try {
            got = reader.Next(s);
        } catch (const std::bad_alloc&) {
            // The statement could not be held: told at the line it begins on.
            s.Clear();
            m_line = firstLine + reader.StatementLine() - 1;
            return OutOfMemory();
        }
        m_line = firstLine + reader.Line() - 1;
        m_host.Progress(reader.Offset(), total);
        if (got == StatementReader::kEnd)
            break;
        if (got != StatementReader::kStatement) {
            result = NotRead(got);
            break;
        }
        result = m_host.Admit(s);
        if (result != kPlayOk)
            break;
        m_shows = m_host.ShowsOutput();
        result = Is(s.Keyword(), "LOOP") && m_flavour.playsSuiteBlocks ? DoLoop(s, reader, firstLine) : Run(s);
        if (result != 0)
            break;
    }
    return result > 0 ? kPlayOk : result;
}

int SvfPlayer::End(int result)
{
    if (m_opt.resetAtStart != 1 || result < 0) {
        MoveTo(kIdle);
        m_port.DeclareIdle();
    }
    m_port.Flush();
    return result;
}

int SvfPlayer::Run(const Statement& s)
{
    const std::string_view k = s.Keyword();
    if (Is(k, "SDR")) {
        const int r = DoScan(s, false);
        if (m_loopCount > 0)
            m_lastSdr = s.Copy();
        return r;
    }
    if (Is(k, "SIR"))
        return DoScan(s, true);
    if (Is(k, "STATE"))
        return DoState(s, 1);
    if (Is(k, "ENDIR"))
        return DoEnd(s, m_endIR);
    if (Is(k, "ENDDR"))
        return DoEnd(s, m_endDR);
    if (Is(k, "HIR"))
        return DoPadding(s, m_opt.hir, "HIR %d\r\n");
    if (Is(k, "TIR"))
        return DoPadding(s, m_opt.tir, "TIR %d\r\n");
    if (Is(k, "HDR"))
        return DoPadding(s, m_opt.hdr, "HDR %d\r\n");
    if (Is(k, "TDR"))
        return DoPadding(s, m_opt.tdr, "TDR %d\r\n");
    if (Is(k, "RUNTEST"))
        return DoRunTest(s);
    if (Is(k, "FREQUENCY"))
        return DoFrequency(s);
    if (Is(k, "TRST"))
        return DoTrst(s);
    if (Is(k, "QOREN"))
        return DoQoren(s);
    if (Is(k, "LCOUNT"))
        return DoLcount(s);
    if (Is(k, "LDELAY"))
        return DoLdelay(s);
    if (Is(k, "LSDR"))
        return DoLsdr(s);
    if (!IsKnownStatement(k))
        return Fail("Unknown statement " + std::string(k) + ".");
    // PIO has no effect, and SOURCE none where PROM data is not played: both
    // are still read, as a statement that is broken is refused. (The vector
    // script processor's commands pass the suite's blocks over.)
    if (Is(k, "PIO"))
        return CheckPio(s);
    if (!m_flavour.playsSuiteBlocks)
        return kPlayOk;
    if (Is(k, "SOURCE"))
        return DoSource(s, m_flavour.playsSource);
    if (Is(k, "LVDS"))
        return DoLvds(s);
    if (Is(k, "LOOP"))
        return Fail("A LOOP inside a LOOP is not played.");
    if (Is(k, "ENDLOOP"))
        return Fail("ENDLOOP without LOOP.");
    // PIOMAP, the statements of the suite's writers that play nothing
    // here and the other words of the keyword table have no effect.
    return kPlayOk;
}

bool SvfPlayer::StepTo(std::string_view name)
{
    const int target = StateOfName(name);
    if (target < 0 || target == m_state || m_state == kUnknown)
        return false;
    using platform::jtag::NextTapState;
    for (int tms = 0; tms < 2; ++tms) {
        if (FromTap(NextTapState(ToTap(m_state), tms != 0)) != target)
            continue;
        Walk(tms ? "1" : "0", target);
        return true;
    }
    return false;
}

int SvfPlayer::DoState(const Statement& s, std::size_t from)
{
    if (m_flavour.stepwiseStatePaths) {
        // Each name one clock on, or a stable state by its route; the path
        // ends stable (under slave SPI nothing moves, so it does).
        for (std::size_t i = from; i < s.Size(); ++i) {
            if (StepTo(s.Word(i)))
                continue;
            const int state = StateOfName(s.Word(i));
            if (!IsStable(state))
                return Fail("STATE: " + std::string(s.Word(i)) + " cannot be reached from here.");
            MoveToState(state);
        }
        return IsStable(m_state) || m_opt.slaveSpi ? kPlayOk : Fail("STATE: the last state is not stable.");
    }
    int last = -1;
    for (std::size_t i = from; i < s.Size(); ++i) {
        const int state = StateOfName(s.Word(i));
        if (state < 0)
            return Fail("STATE: unknown state " + std::string(s.Word(i)) + ".");
        MoveTo(state);
        last = state;
    }
    if (last >= 0 && !IsStable(last))
        return Fail("STATE: the last state is not stable.");
    return kPlayOk;
}

int SvfPlayer::DoEnd(const Statement& s, int& target)
{
    const std::string keyword(s.Keyword());
    if (s.Size() < 2)
        return Fail(keyword + ": the state is missing.");
    for (std::size_t i = 1; i < s.Size(); ++i)
        if (s.IsValue(i) || s.IsQuoted(i) || !bkit::IsSvfStateName(s.Word(i)))
            return Fail(keyword + ": " + std::string(s.Word(i)) + " is not a state.");
    if (m_flavour.strictEndStates) {
        // Each a stable state; the last one holds.
        for (std::size_t i = 1; i < s.Size(); ++i) {
            const int state = StateOfName(s.Word(i));
            if (!IsStable(state))
                return Fail(keyword + ": unknown end state " + std::string(s.Word(i)) + ".");
            target = state;
        }
        return kPlayOk;
    }
    // Any other state, or more than one, ends the scans in Run-Test/Idle.
    const int state = s.Size() == 2 ? StateOfName(s.Word(1)) : -1;
    target = IsStable(state) ? state : kIdle;
    return kPlayOk;
}

int SvfPlayer::DoPadding(const Statement& s, Padding& pad, const char* name)
{
    const long long length = s.Size() > 1 ? IntegerOf(s.Word(1)) : 0;
    if (length < 0)
        return kPlayNegativeLength;
    if (s.Size() > 1 && !IsDecimal(s.Word(1)))
        return NotANumber(s, 1);
    if (length > kMaxScanBits)
        return Fail("The length is out of range.");
    unsigned given = 0;
    for (std::size_t i = 2; i < s.Size(); i += 2) {
        int field = kNoField;
        if (const int r = CheckField(s, i, field); r != kPlayOk)
            return r;
        if (given & 1u << field)
            return FieldTwice(s, i);
        given |= 1u << field;
        if (const int r = ReadValue(s, i, static_cast<int>(length), nullptr); r != kPlayOk)
            return r;
    }
    if (m_opt.useCallerHeaders)
        return kPlayOk;
    pad.length = static_cast<int>(length);
    if (m_opt.continueOnError)
        m_host.Log(Format(name, pad.length));
    // TDI is taken; the other fields are passed over.
    for (std::size_t i = 2; i < s.Size(); i += 2)
        if (Is(s.Word(i), "TDI"))
            if (const int r = ReadValue(s, i, pad.length, &pad.bits); r != kPlayOk)
                return r;
    return kPlayOk;
}

int SvfPlayer::DoRunTest(const Statement& s)
{
    const bool vendorClocks = m_opt.vendor == "XILINX" || m_opt.vendor == "ALTERA";
    std::size_t i = 1;
    const int named = i < s.Size() ? StateOfName(s.Word(i)) : -1;
    const int runState = IsStable(named) ? named : kIdle;
    if (runState == named)
        ++i;
    if (const int r = CheckTimes(s, i); r != kPlayOk)
        return r;
    Show(Shown::RunTest, 0);
    // The clocks run where the TAP stands: STATE's Pause-DR loop would
    // update and capture the data register in between.
    if (runState != m_state)
        MoveTo(runState);
    long long v = 0;
    long long tck = -1;
    long long waitUnits = 0; // milliseconds, 1 for a short wait
    double seconds = 0;
    while (i < s.Size()) {
        const std::string_view w = s.Word(i);
        if (Is(w, "ENDSTATE"))
            break;
        if (Is(w, "MAXIMUM")) {
            i += 3;
            continue;
        }
        const std::string_view count = w;
        const std::string_view unit = i + 1 < s.Size() ? s.Word(i + 1) : std::string_view();
        if (!HasExponent(count))
            v = IntegerOf(count);
        const float r = static_cast<float>(std::clamp(RealOf(count), -1e30, 1e30));
        i += 2;
        if (Is(unit, "TCK")) {
            tck = v;
            if (v > 1000 && vendorClocks)
                v = 0;
            // Clocks at the run's real frequency, in microseconds.
            v = Micros(static_cast<double>(v) * 1000.0 / m_kHz);
            waitUnits = 0;
        } else if (Is(unit, "SEC")) {
            v = Micros(static_cast<double>(v) + static_cast<double>(SecondsInMicros(r)));
            seconds = RealOf(count);
        } else {
            continue;
        }
        waitUnits = v < 1000 ? 1 : waitUnits + v / 1000;
    }
    if (m_flavour.runTestAllClocks) {
        RunAllClocks(tck, seconds);
    } else if (waitUnits != 0) {
        if (tck > 0) {
            m_port.ClockN(static_cast<int>(tck < 1000 || vendorClocks ? tck : 1000));
        } else if (tck < 0 && !m_loopActive && !m_flavour.runTestShortWaitMs) {
            m_port.SetPins(kPinTms, 0);
            Clocks(5);
        }
        if (waitUnits == 1 && m_flavour.runTestShortWaitMs) {
            m_port.WaitMs(1);
        } else if (waitUnits == 1) {
            Clocks(100);
            if (m_port.IsBulk())
                m_port.Flush();
        } else if (vendorClocks) {
            m_port.WaitMs(WholeMs(m_port.IsBulk() ? waitUnits : 3 * waitUnits));
            m_port.Flush();
        } else {
            m_port.WaitMs(WholeMs(waitUnits));
        }
        Show(Shown::Tms, 0);
        Show(Shown::RunTest, static_cast<int>(std::min<long long>(waitUnits, 99999999)));
    }
    if (i < s.Size() && Is(s.Word(i), "ENDSTATE")) {
        // Ending in the run state is no move either.
        if (i + 1 < s.Size() && StateOfName(s.Word(i + 1)) == m_state && m_state == runState)
            ++i;
        return DoState(s, i + 1);
    }
    return kPlayOk;
}

int SvfPlayer::CheckTimes(const Statement& s, std::size_t i)
{
    const std::string keyword(s.Keyword());
    const auto plain = [&](std::size_t at) { return at < s.Size() && !s.IsValue(at) && !s.IsQuoted(at); };
    bool counted = false;
    for (const std::size_t first = i; i < s.Size();) {
        const std::string word(s.Word(i));
        if (Is(word, "ENDSTATE")) {
            if (i + 1 >= s.Size() || !plain(i + 1) || !bkit::IsSvfStateName(s.Word(i + 1)))
                return Fail(keyword + ": ENDSTATE names no state.");
            if (i + 2 < s.Size())
                return Fail(keyword + ": " + std::string(s.Word(i + 2)) + " follows ENDSTATE's state.");
            break;
        }
        const bool maximum = Is(word, "MAXIMUM");
        const std::size_t at = maximum ? i + 1 : i;
        if (!plain(at) || !bkit::IsSvfCount(s.Word(at))) {
            if (at >= s.Size())
                return Fail(keyword + ": MAXIMUM names no time.");
            if (i == first && bkit::IsSvfStateName(s.Word(at)))
                return Fail(keyword + ": " + std::string(s.Word(at)) + " is no state to run in.");
            if (plain(at) && bkit::IsSvfCountPastRange(s.Word(at)))
                return Fail(keyword + ": " + std::string(s.Word(at)) + " is past what a count or a time can hold.");
            return Fail(keyword + ": " + std::string(s.Word(at)) + " is not a count.");
        }
        const std::string_view unit = plain(at + 1) ? s.Word(at + 1) : std::string_view();
        if (maximum ? !Is(unit, "SEC") : !Is(unit, "TCK") && !Is(unit, "SCK") && !Is(unit, "SEC"))
            return Fail(keyword + ": " + std::string(s.Word(at)) + " has no unit " +
                        (maximum ? "SEC." : "TCK, SCK or SEC."));
        counted = counted || !maximum;
        i = at + 2;
    }
    return counted ? kPlayOk : Fail(keyword + ": the count is missing.");
}

void SvfPlayer::RunAllClocks(long long tck, double seconds)
{
    if (tck > 0) {
        m_port.ClockN(static_cast<int>(std::min<long long>(tck, kMaxScanBits)));
        if (m_port.IsBulk())
            m_port.Flush();
    }
    // At least the time named: whole milliseconds, rounded up.
    if (seconds > 0)
        m_port.WaitMs(static_cast<int>(std::min(std::ceil(seconds * 1000.0 - 1e-9), 1e9)));
}

int SvfPlayer::DoFrequency(const Statement& s)
{
    std::vector<std::string_view> words;
    std::string said;
    for (std::size_t i = 1; i < s.Size(); ++i) {
        words.push_back(s.IsValue(i) || s.IsQuoted(i) ? std::string_view() : s.Word(i));
        if (i > 1)
            said += ' ';
        said += s.Word(i);
    }
    if (!bkit::IsSvfFrequencyWords(words.data(), words.size())) {
        std::string_view value = words.empty() ? std::string_view() : words[0];
        if (value.size() > 2 && (value.substr(value.size() - 2) == "HZ" || value.substr(value.size() - 2) == "hz" ||
                                 value.substr(value.size() - 2) == "Hz"))
            value.remove_suffix(2);
        if (bkit::IsSvfCountPastRange(value))
            return Fail("FREQUENCY: " + said + " is past what a frequency can hold.");
        return Fail("FREQUENCY: " + said + " is not a frequency in HZ.");
    }
    const double hz = s.Size() > 1 ? RealOf(s.Word(1)) : 0;
    // Below 1 Hz (or none) the run keeps the frequency it was given.
    m_kHz = hz >= 1 ? static_cast<float>(std::min(hz / 1000.0, 1e30)) : (m_opt.frequencyKHz >= 0.001f ? m_opt.frequencyKHz : 1000);
    m_port.SetFrequency(m_kHz);
    return kPlayOk;
}

int SvfPlayer::DoTrst(const Statement& s)
{
    if (s.Size() < 2)
        return Fail("TRST: the mode is missing.");
    for (std::size_t i = 1; i < s.Size(); ++i)
        if (s.IsValue(i) || s.IsQuoted(i) || !bkit::IsSvfTrstMode(s.Word(i)))
            return Fail("TRST: " + std::string(s.Word(i)) + " is not ON, OFF, Z or ABSENT.");
    // Z and ABSENT drive nothing.
    for (std::size_t i = 1; i < s.Size(); ++i) {
        const bool on = Is(s.Word(i), "ON");
        if (!on && !Is(s.Word(i), "OFF"))
            continue;
        m_port.SetPins(kPinTrst, on ? 0 : 1);
        if (m_flavour.tracePins && m_opt.continueOnError)
            m_host.Log(on ? "TRST LOW\r\n" : "TRST HIGH\r\n");
        // TRST resets the TAP; where the cable or the board has no TRST line,
        // five clocks with TMS high do it (harmless while TRST holds it).
        if (on)
            Walk("11111", kReset);
        if (!m_opt.vectorMode) {
            m_port.WaitMs(1);
            if (m_port.IsBulk())
                m_port.Flush();
        }
    }
    return kPlayOk;
}

int SvfPlayer::DoQoren(const Statement& s)
{
    for (std::size_t i = 1; i < s.Size(); ++i) {
        const std::string_view w = s.Word(i);
        int level;
        if (Is(w, "ON") || Is(w, "HIGH"))
            level = 1;
        else if (Is(w, "OFF") || Is(w, "LOW"))
            level = 0;
        else
            return Fail("QOREN: unknown level " + std::string(w) + ".");
        m_port.SetPins(kPinQoren, level);
        Show(Shown::Qoren, level);
        if (m_flavour.tracePins && m_opt.continueOnError)
            m_host.Log(level ? "QOREN HIGH\r\n" : "QOREN LOW\r\n");
        if (!m_opt.vectorMode) {
            m_port.WaitMs(1);
            if (m_port.IsBulk())
                m_port.Flush();
        }
    }
    return kPlayOk;
}

// A scan statement's fields: inlined where scans are played.
[[gnu::always_inline]] inline int SvfPlayer::ReadScan(const Statement& s, bool ir, Scan& scan)
{
    long long n = 0;
    if (s.Size() > 1 && !ShortLength(s.Word(1), n)) {
        if (!IsDecimal(s.Word(1))) {
            NotANumber(s, 1);
            return m_flavour.lengthNotANumberCode;
        }
        n = IntegerOf(s.Word(1));
        if (n < 0)
            return Fail(std::string(s.Keyword()) + ": the length " + std::string(s.Word(1)) + " is negative.");
    }
    if (n <= 0)
        return m_flavour.zeroLengthCode;
    if (n > kMaxScanBits)
        return Fail("The length is out of range.");
    scan.ir = ir;
    scan.n = static_cast<int>(n);
    const int kind = ir ? 0 : 1;
    bool tdiGiven = false;
    bool maskRead = false; // else the last MASK of the kind and length holds
    unsigned given = 0;
    for (std::size_t i = 2; i < s.Size(); i += 2) {
        int field = kNoField;
        if (const int r = CheckField(s, i, field); r != kPlayOk)
            return r;
        if (given & 1u << field) [[unlikely]]
            return FieldTwice(s, i);
        given |= 1u << field;
        ScanBits* target = nullptr; // none: the value is checked and passed over
        if (field == kTdi) {
            target = &scan.tdi;
            tdiGiven = true;
        } else if (field == kTdo) {
            target = &scan.tdo;
            scan.tdoGiven = true;
        } else if (field == kMask) {
            target = &scan.mask;
            scan.maskGiven = true;
            maskRead = true;
        } else if (!m_flavour.playsSuiteBlocks && (field == kCmask || field == kDmask || field == kRmask)) {
            // passed over
        } else if (field == kRmask) {
            // Kept for the stepper's result lines; no shift uses it.
            target = &scan.rmask;
            scan.rmaskGiven = true;
        } else if (field == kCmask) {
            target = &scan.cmask;
            scan.cmaskGiven = true;
            m_dataCrcRequested = true;
        } else if (field == kDmask) {
            if (ir)
                return Fail("DMASK is not played in an instruction scan.");
            target = &scan.dmask;
            scan.dmaskGiven = true;
            // Without PROM data the scan reads the register back to merge it.
            scan.tdoGiven = m_promData.empty() && m_promBuffer.empty();
        } else if (field == kSmask) {
            if (const int r = ReadValue(s, i, scan.n, &m_lastSmask[kind].bits); r != kPlayOk)
                return r;
            m_lastSmask[kind].length = scan.n;
            continue;
        }
        // CRC, READ and the fields the flavour passes over are only checked.
        if (const int r = ReadValue(s, i, scan.n, target); r != kPlayOk)
            return r;
        // The last MASK and TDI are kept in buffers of their own, copied
        // into without a new allocation.
        if (target == &scan.mask) {
            m_lastMask[kind].length = scan.n;
            CopyBits(m_lastMask[kind].bits, scan.mask);
        }
    }
    if (!maskRead && m_lastMask[kind].length == scan.n) {
        CopyBits(scan.mask, m_lastMask[kind].bits);
        scan.maskGiven = true;
    }
    // A scan without TDI shifts the last TDI of its kind and length again.
    if (tdiGiven) {
        m_lastTdi[kind].length = scan.n;
        CopyBits(m_lastTdi[kind].bits, scan.tdi);
    } else if (m_lastTdi[kind].length == scan.n) {
        CopyBits(scan.tdi, m_lastTdi[kind].bits);
    } else if (m_flavour.tdiDefaultsToZeros) {
        ClearBits(scan.tdi, ScanBytes(scan.n));
    } else {
        return Fail("The scan has no TDI, and no earlier one of its length.");
    }
    return kPlayOk;
}

int SvfPlayer::ShiftScan(Scan& scan)
{
    const int errors = ShiftFrame(scan, nullptr);
    if (m_shows)
        ShowScan(scan, errors);
    return ScanResult(scan, errors);
}

void SvfPlayer::ShowScan(const Scan& scan, int errors)
{
    // What the scan leaves on the displays: its last bit, or the first one
    // that failed.
    if (scan.n <= 0 || scan.tdi.size() < ScanBytes(scan.n))
        return;
    int bit = scan.n - 1;
    const bool compared = scan.tdoGiven && scan.captured;
    if (compared && errors > 0)
        for (int i = 0; i < scan.n; ++i)
            if ((!scan.maskGiven || scan.mask.size() < ScanBytes(scan.n) || ScanBit(scan.mask.data(), i)) &&
                ScanBit(scan.received.data(), i) != ScanBit(scan.tdo.data(), i)) {
                bit = i;
                break;
            }
    Show(Shown::Tdi, ScanBit(scan.tdi.data(), scan.n - 1));
    Show(Shown::BitNumber, bit + 1);
    if (compared) {
        Show(Shown::Expected, ScanBit(scan.tdo.data(), bit));
        Show(Shown::Actual, ScanBit(scan.received.data(), bit));
        Show(Shown::Tdo, ScanBit(scan.received.data(), scan.n - 1));
    }
}

int SvfPlayer::ShiftFrame(Scan& scan, uint8_t* capture)
{
    const bool ir = scan.ir;
    const Padding& head = ir ? m_opt.hir : m_opt.hdr;
    const Padding& tail = ir ? m_opt.tir : m_opt.tdr;
    if (ir) {
        if (m_state != kIrPause)
            MoveTo(kIrPause);
        Walk(kToShift, kIrShift);
    } else if (m_state == kDrCapture) {
        Walk(kCaptureToShift, kDrShift);
    } else {
        if (m_state != kDrPause)
            MoveTo(kDrPause);
        Walk(kToShift, kDrShift);
    }
    // Missing padding bits: ones for instructions (BYPASS), zeros for data.
    auto padding = [&](const Padding& p, ScanBits& fill) -> const uint8_t* {
        if (p.bits.size() >= ScanBytes(p.length) - 1 && !p.bits.empty())
            return p.bits.data();
        fill.assign(ScanBytes(p.length), ir ? 0xFF : 0x00);
        return fill.data();
    };
    ScanBits& fill = m_fill;
    if (head.length > 0) {
        ShiftRequest h;
        h.bits = head.length;
        h.tdi = padding(head, fill);
        m_port.Shift(h);
        if (!ir)
            m_port.SetPins(kPinTdi, 0);
    }
    ShiftRequest body;
    body.bits = scan.n;
    body.tdi = scan.tdi.data();
    body.body = true;
    body.ir = ir;
    if (scan.tdoGiven || (m_flavour.hostDecidesScans && m_host.CaptureScan(ir))) {
        ClearBits(scan.received, ScanBytes(scan.n));
        scan.captured = true;
        body.received = scan.received.data();
    }
    if (scan.tdoGiven) {
        body.expected = scan.tdo.data();
        body.mask = scan.maskGiven ? scan.mask.data() : nullptr;
    }
    if (capture)
        body.received = capture;
    const bool stays = !ir && m_opt.slaveSpi && m_flavour.slaveSpiScansStay;
    body.exitOnLast = tail.length == 0 && !stays;
    m_port.Shift(body);
    int errors = 0;
    if (scan.tdoGiven && m_port.Captures()) {
        errors = FailingBits(scan.received.data(), scan.tdo.data(), scan.maskGiven ? scan.mask.data() : nullptr,
                             scan.n);
        if (!ir && scan.cmaskGiven)
            for (int i = 0; i < scan.n; ++i)
                m_dataCrc = bkit::Crc32Bit(m_dataCrc, ScanBit(scan.cmask.data(), i) & ScanBit(scan.received.data(), i));
    }
    if (tail.length > 0) {
        ShiftRequest t;
        t.bits = tail.length;
        t.tdi = padding(tail, fill);
        t.exitOnLast = true;
        m_port.Shift(t);
    }
    if (stays) {
        m_port.SetPins(kPinTdi, 0);
        m_port.SetPins(kPinTms, 0);
        if (tail.length == 0)
            return errors;
    } else {
        m_port.ExitToPause();
    }
    m_state = ir ? kIrPause : kDrPause;
    if (m_shows) {
        // The last bit left the shift state for Exit1, one clock before Pause.
        if (!stays)
            m_host.ShowState(ir ? kIrExit1 : kDrExit1);
        m_host.ShowState(m_state);
    }
    const int end = ir ? m_endIR : m_endDR;
    if (end == kReset)
        Walk(kToReset, kReset);
    else if (end == kIdle)
        Walk(kPauseToIdle, kIdle);
    else if (ir && end == kDrPause)
        Walk(kToDrPause, kDrPause);
    else if (!ir && end == kIrPause)
        Walk(kDrToIrPause, kIrPause);
    return errors;
}

[[gnu::always_inline]] inline int SvfPlayer::ScanResult(Scan& scan, int errors)
{
    if (m_flavour.hostDecidesScans) {
        ScanView v;
        v.ir = scan.ir;
        v.length = scan.n;
        v.tdi = scan.tdi.data();
        v.tdo = scan.tdoGiven ? scan.tdo.data() : nullptr;
        v.mask = scan.maskGiven ? scan.mask.data() : nullptr;
        v.received = scan.captured ? scan.received.data() : nullptr;
        v.errors = errors;
        v.polled = m_loopActive;
        return m_host.DecideScan(v);
    }
    if (scan.tdoGiven && !(!scan.ir && m_loopActive) && scan.captured &&
        m_host.WantsScanOutcomes())
        m_host.ScanCompared(Outcome(scan, errors));
    if (!scan.ir && m_loopActive)
        return errors > 0 ? kPlayMismatch : kPlayOk;
    if (errors == 0 && !m_opt.continueOnError)
        return kPlayOk;
    if (errors > 0)
        m_compareFailed = true;
    if (m_host.LogOpen())
        Report(scan);
    return errors > 0 && !m_opt.continueOnError ? kPlayMismatch : kPlayOk;
}

ScanOutcome SvfPlayer::Outcome(const Scan& scan, int errors) const
{
    ScanOutcome o;
    o.ir = scan.ir;
    o.length = scan.n;
    o.errors = errors;
    o.received = HexText(scan.received.data(), scan.n);
    if (!scan.ir && scan.rmaskGiven)
        o.rmask = HexText(scan.rmask.data(), scan.n);
    if (errors > 0) {
        ScanBits differing(scan.received.size()), agreeing(scan.received.size());
        for (std::size_t i = 0; i < differing.size(); ++i) {
            const uint8_t expected = i < scan.tdo.size() ? scan.tdo[i] : 0;
            const uint8_t mask = scan.maskGiven ? (i < scan.mask.size() ? scan.mask[i] : 0) : 0xFF;
            differing[i] = static_cast<uint8_t>((expected ^ scan.received[i]) & mask);
            agreeing[i] = static_cast<uint8_t>(~differing[i] & mask);
        }
        o.differing = HexText(differing.data(), scan.n);
        o.agreeing = HexText(agreeing.data(), scan.n);
    }
    return o;
}

void SvfPlayer::Report(const Scan& scan) const
{
    std::string text = Format("\r\n--------------Line%d--------------:\r\n", m_line);
    text += Format(scan.ir ? "SIR %d " : "SDR %d ", scan.n);
    text += "  TDI(" + HexText(scan.tdi.data(), scan.n) + ")\r\n";
    if (scan.tdoGiven)
        text += "Expected TDO(" + HexText(scan.tdo.data(), scan.n) + ")\r\n";
    if (scan.maskGiven)
        text += "Expected MASK(" + HexText(scan.mask.data(), scan.n) + ")\r\n";
    if (scan.tdoGiven) {
        text += "Received TDO(" + HexText(scan.received.data(), scan.n) + ")\r\n";
        const int limit = scan.ir ? 0 : m_flavour.dataBitErrorLimit;
        int listed = 0;
        for (int i = 0; i < scan.n; ++i) {
            if (scan.maskGiven && !ScanBit(scan.mask.data(), i))
                continue;
            const int want = ScanBit(scan.tdo.data(), i);
            const int got = ScanBit(scan.received.data(), i);
            if (want == got)
                continue;
            if (limit > 0 && listed == limit) {
                text += "and more...\r\n";
                break;
            }
            text += Format(m_flavour.bitErrorFormat, i + 1, want, got);
            ++listed;
        }
    }
    m_host.Log(text);
}

int SvfPlayer::DoScan(const Statement& s, bool ir)
{
    // One scan at a time: its buffers serve the next.
    Scan& scan = *m_scan;
    scan.Reset();
    int r = ReadScan(s, ir, scan);
    if (r != kPlayOk)
        return r;
    if (scan.dmaskGiven) {
        r = DataMaskScan(scan);
        if (r != kPlayOk || scan.dmaskGiven)
            return r;
    }
    r = ShiftScan(scan);
    if (r != kPlayOk && !m_opt.continueOnError && m_opt.vendor == "XILINX") {
        scan.cmaskGiven = false; // the data CRC takes each scan once
        for (int again = 0; again < 31 && r != kPlayOk; ++again) {
            MoveTo(kIdle);
            m_port.ClockN(2);
            // An instruction is given 10 ms more before it is shifted again.
            if (ir && m_flavour.irRetryWaits) {
                m_port.WaitMs(10);
                m_port.Flush();
            }
            r = ShiftScan(scan);
        }
        if (r == kPlayOk) {
            MoveTo(kIdle);
            m_port.ClockN(2);
            if (ir && m_flavour.irRetryWaits) {
                m_port.WaitMs(10);
                m_port.Flush();
                m_port.WaitMs(10);
            }
        }
    }
    return r;
}

int SvfPlayer::DoLoop(const Statement& head, StatementReader& reader, int firstLine)
{
    const long long count =
        head.Size() > 1 ? CountOf(head.Word(1), std::numeric_limits<int>::min(), std::numeric_limits<long long>::max() / 2) : 0;
    if (count < 1)
        return Fail("LOOP: the count is below 1.");
    std::vector<std::vector<std::string>> body;
    for (;;) {
        Statement s;
        const int got = reader.Next(s);
        m_line = firstLine + reader.Line() - 1;
        if (got == StatementReader::kEnd || got == StatementReader::kTruncated)
            return Fail("The file ends inside a LOOP.");
        if (got != StatementReader::kStatement)
            return NotRead(got);
        if (Is(s.Keyword(), "ENDLOOP"))
            break;
        if (Is(s.Keyword(), "LOOP"))
            return Fail("A LOOP inside a LOOP is not played.");
        body.push_back(s.Copy());
    }
    // The body's statements are made once, not in every round: a round
    // then costs only its play.
    std::vector<Statement> statements;
    std::vector<char> checks;
    statements.reserve(body.size());
    checks.reserve(body.size());
    for (const std::vector<std::string>& words : body) {
        statements.push_back(Statement::Of(words));
        checks.push_back(statements.back().Has("TDO"));
    }
    const int line = m_line;
    m_loopActive = true;
    int failures = 0;
    int result = kPlayFailed;
    for (long long round = 0; round < count && result != kPlayOk; ++round) {
        // A stop asked during a long loop ends it at the next round.
        if (m_host.StopRequested()) {
            m_loopActive = false;
            return Fail("The play was stopped.");
        }
        for (std::size_t i = 0; i < statements.size(); ++i) {
            const int r = Run(statements[i]);
            if (!checks[i])
                continue;
            if (r == kPlayOk) {
                result = kPlayOk;
                break;
            }
            ++failures;
        }
    }
    m_loopActive = false;
    m_line = line;
    if (result != kPlayOk)
        return Fail("LOOP: no check passed.");
    if (failures > 1)
        m_host.Log(Format("\r\nNumber of Loop:%d\r\n", failures));
    m_error.clear();
    return kPlayOk;
}

int SvfPlayer::DoLcount(const Statement& s)
{
    if (s.Size() < 2)
        return Fail("LCOUNT: the count is missing.");
    if (s.IsValue(1) || s.IsQuoted(1) || !bkit::IsSvfCount(s.Word(1)))
        return Fail("LCOUNT: " + std::string(s.Word(1)) + " is not a count.");
    m_loopCount = static_cast<int>(CountOf(s.Word(1), 0, std::numeric_limits<int>::max()));
    return kPlayOk;
}

int SvfPlayer::DoLdelay(const Statement& s)
{
    std::size_t i = 1;
    const int named = i < s.Size() ? StateOfName(s.Word(i)) : -1;
    const bool stateNamed = IsStable(named) || named == kDrCapture;
    if (const int r = CheckTimes(s, stateNamed ? 2 : 1); r != kPlayOk)
        return r;
    if (stateNamed) {
        m_loopRunState = named;
        ++i;
    } else {
        m_loopRunState = kIdle;
    }
    long long v = 0;
    long long tck = 0;
    long long ms = 0;
    double seconds = -1;
    while (i < s.Size() && !Is(s.Word(i), "ENDSTATE")) {
        if (Is(s.Word(i), "MAXIMUM")) {
            i += 3;
            continue;
        }
        const std::string_view count = s.Word(i);
        const std::string_view unit = i + 1 < s.Size() ? s.Word(i + 1) : std::string_view();
        i += 2;
        if (!HasExponent(count))
            v = IntegerOf(count);
        const float r = static_cast<float>(std::clamp(RealOf(count), -1e30, 1e30));
        if (Is(unit, "TCK")) {
            tck = v;
            v = Micros(static_cast<double>(v) * 1000.0 / m_kHz);
        } else if (Is(unit, "SEC")) {
            v = Micros(static_cast<double>(SecondsInMicros(r)));
            seconds = std::max(0.0, RealOf(count));
        } else {
            continue;
        }
        ms = v < 1000 ? 1 : v / 1000 + 1;
    }
    if (m_flavour.embeddedLoops) {
        // The poll clocks as named, and the time in whole milliseconds.
        m_loopDelayTck = static_cast<int>(std::clamp<long long>(tck, 0, 1000));
        m_loopDelayMs = seconds < 0 ? 0 : std::max(1, static_cast<int>(std::min(std::ceil(seconds * 1000.0 - 1e-9), 1e9)));
        return kPlayOk;
    }
    if (ms != 0) {
        m_loopDelayTck = static_cast<int>(std::min<long long>(tck, 1000));
        m_loopDelayMs = static_cast<int>(ms);
    }
    return kPlayOk;
}

int SvfPlayer::DoLsdr(const Statement& s)
{
    Scan scan;
    int r = ReadScan(s, false, scan);
    if (r != kPlayOk)
        return r;
    if (m_flavour.embeddedLoops)
        return PolledScan(scan);
    if (m_loopCount == 0)
        return kPlayOk;
    m_loopActive = true;
    for (int attempt = 0; attempt < m_loopCount; ++attempt) {
        if (attempt > 0 && m_host.StopRequested()) {
            m_loopActive = false;
            return Fail("The play was stopped.");
        }
        r = ShiftScan(scan);
        if (r == kPlayOk) {
            if (attempt > 1)
                m_host.Log(Format("\r\nNumber of Loop:%d\r\n", attempt));
            break;
        }
        MoveTo(m_loopRunState);
        if (m_loopDelayTck > 0)
            m_port.ClockN(m_loopDelayTck);
        m_port.WaitMs(m_loopDelayMs);
        if (!m_lastSdr.empty())
            Run(Statement::Of(m_lastSdr));
    }
    m_loopActive = false;
    if (r != kPlayOk || m_opt.continueOnError) {
        std::string text = "\r\n--------------Line--------------:\r\n";
        text += Format("LSDR %d ", scan.n) + "  TDI(" + HexText(scan.tdi.data(), scan.n) + ")\r\n";
        if (scan.tdoGiven)
            text += "\tTDO(" + HexText(scan.tdo.data(), scan.n) + ")\r\n";
        m_host.Log(text);
    }
    m_loopCount = 0;
    m_lastSdr.clear();
    return m_opt.continueOnError ? kPlayOk : r;
}

int SvfPlayer::PolledScan(Scan& scan)
{
    // A loop count of 0 still shifts once: a scan left out would pass unseen.
    const int attempts = std::max(1, m_loopCount);
    m_loopActive = true;
    int r = kPlayOk;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0 && m_host.StopRequested()) {
            m_loopActive = false;
            return Fail("The play was stopped.");
        }
        r = ShiftScan(scan);
        if (r == kPlayOk)
            break;
        MoveToState(m_loopRunState);
        if (m_loopDelayTck > 0)
            m_port.ClockN(m_loopDelayTck);
        if (m_loopDelayMs > 0)
            m_port.WaitMs(m_loopDelayMs);
    }
    m_loopActive = false;
    return m_opt.continueOnError ? kPlayOk : r;
}

int SvfPlayer::DoLvds(const Statement& s)
{
    const long long n = s.Size() > 1 ? IntegerOf(s.Word(1)) : 0;
    if (n <= 0)
        return Fail("LVDS: the count is missing.");
    long long pairs = 0;
    for (std::size_t i = 2; i < s.Size(); ++i) {
        if (!s.IsValue(i))
            continue;
        // Pairs are separated by commas or blanks, so "3 : 4" is the three
        // words "3", ":" and "4", and "3" is no pair.
        const std::string_view list = s.Word(i);
        constexpr std::string_view kSeparators = " \t\r\n,";
        std::size_t at = list.find_first_not_of(kSeparators);
        while (at != std::string_view::npos) {
            const std::size_t end = std::min(list.find_first_of(kSeparators, at), list.size());
            const std::string_view pair = list.substr(at, end - at);
            const std::size_t colon = pair.find(':');
            if (colon == std::string_view::npos)
                return Fail("LVDS: a pair is not first:second.");
            m_lvds.push_back({static_cast<int>(IntegerOf(pair.substr(0, colon))),
                              static_cast<int>(IntegerOf(pair.substr(colon + 1))), 0});
            ++pairs;
            at = list.find_first_not_of(kSeparators, end);
        }
    }
    return pairs == n ? kPlayOk : Fail("LVDS: the count does not match the pairs.");
}

// ---- SOURCE and the data-mask scans ----

namespace {

// The 1-based selected bit that PROM bit r of a 16-byte group replaces.
const uint8_t kPromPlacement[128] = {
    1,   17,  9,   25,  5,   21,  13,  29,  3,   19,  11,  27,  7,   23,  15,  31,  2,   18,  10,  26,  6,   22,
    14,  30,  4,   20,  12,  28,  8,   24,  16,  32,  34,  50,  42,  58,  38,  54,  46,  62,  36,  52,  44,  60,
    40,  56,  48,  64,  35,  51,  43,  59,  39,  55,  47,  63,  37,  53,  45,  61,  41,  57,  49,  65,  105, 89,
    97,  81,  101, 85,  93,  77,  103, 87,  95,  79,  99,  83,  91,  75,  104, 88,  96,  80,  100, 84,  92,  76,
    102, 86,  94,  78,  98,  82,  90,  74,  33,  129, 137, 121, 141, 125, 133, 117, 143, 127, 135, 119, 139, 123,
    131, 115, 144, 128, 136, 120, 140, 124, 132, 116, 142, 126, 134, 118, 138, 122, 130, 114,
};
constexpr int kPromSelectedBits = 144;
constexpr std::size_t kPromFileGroup = 16;
constexpr std::size_t kPromBufferGroup = 18;
constexpr std::size_t kMaxPromTextBytes = std::size_t(1) << 30;
// The PROM image of a hex file loaded from address 0.
constexpr std::uint64_t kPromImageBytes = 16800000;

bool NamesTextImage(const std::string& name)
{
    std::string lower = name;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower.find(".txt") != std::string::npos || lower.find(".mem") != std::string::npos;
}

} // namespace

int SvfPlayer::LoadPromFile(const std::string& name)
{
    std::vector<uint8_t> image;
    if (IsITELAndMOTFile(name.c_str()) >= 0) {
        std::uint64_t lowest = 0;
        if (HexFileImage(name.c_str(), image, &lowest) != kHexOk)
            return Fail("File " + name + " is invalid.");
        if (m_flavour.promImageFromZero) {
            // The image holds addresses 0 to 16,799,999: data beyond is
            // refused rather than lost.
            if (lowest + image.size() > kPromImageBytes)
                return Fail("File " + name + ": the PROM data lies beyond the 16,800,000 bytes of the image.");
            image.insert(image.begin(), static_cast<std::size_t>(lowest), 0xFF);
        } else if (lowest != 0) {
            return Fail("File " + name + ": the PROM data does not start at address 0.");
        }
    } else if (NamesTextImage(name)) {
        std::string text;
        if (bkit::ReadRegularFile(name, text, kMaxPromTextBytes) != bkit::WholeFile::kRead)
            return Fail("Failed to read file " + name + ".");
        const signed char* hex = HexTable();
        int high = -1;
        for (char c : text) {
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                continue;
            const int v = hex[static_cast<unsigned char>(c)];
            if (v < 0)
                return Fail("File " + name + " is invalid: it holds other characters than hexadecimal digits.");
            if (high < 0) {
                high = v;
            } else {
                image.push_back(static_cast<uint8_t>(high << 4 | v));
                high = -1;
            }
        }
    } else {
        return Fail("File " + name + " is invalid or not supported.");
    }
    if (image.empty())
        return Fail("File " + name + " is invalid.");
    m_promData = std::move(image);
    m_promIndex = static_cast<long long>(m_promData.size()) - 1;
    return kPlayOk;
}

int SvfPlayer::CheckPio(const Statement& s)
{
    if (s.Size() != 2 || !s.IsValue(1) || !bkit::IsSvfPioVector(s.Word(1)))
        return Fail("PIO: the vector is not one of H, L, Z, U, D and X in parentheses.");
    return kPlayOk;
}

int SvfPlayer::DoSource(const Statement& s, bool load)
{
    const std::string_view kind = s.Size() > 1 ? s.Word(1) : std::string_view();
    if (Is(kind, "PROMFILE")) {
        bool named = false;
        for (std::size_t i = 2; i < s.Size(); ++i) {
            if (!s.IsQuoted(i) || s.Word(i).empty())
                continue;
            named = true;
            const int r = load ? LoadPromFile(std::string(s.Word(i))) : kPlayOk;
            if (r != kPlayOk)
                return r;
        }
        return named ? kPlayOk : Fail("SOURCE PROMFILE names no file.");
    }
    if (!Is(kind, "PROMBUFF"))
        return Fail("SOURCE: PROMFILE or PROMBUFF expected.");
    const long long count = s.Size() > 2 ? IntegerOf(s.Word(2)) : 0;
    if (count <= 0)
        return Fail("Invalid PROBUFF syntax.");
    // Filled as the digits come, so the count alone allocates nothing.
    std::vector<uint8_t> bytes;
    const signed char* hex = HexTable();
    for (std::size_t i = 3; i < s.Size(); ++i) {
        const std::string_view digits = s.Word(i);
        // Digits pair up within each blank-separated piece; a digit left
        // without its pair at the piece's end makes no byte.
        int high = -1;
        for (char c : digits) {
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                high = -1;
                continue;
            }
            const int v = hex[static_cast<unsigned char>(c)];
            if (v < 0)
                return Fail("SOURCE PROMBUFF: \"" + std::string(1, c) + "\" is not a hexadecimal digit.");
            if (high < 0) {
                high = v;
                continue;
            }
            if (static_cast<long long>(bytes.size()) >= count)
                return Fail("SOURCE PROMBUFF holds more bytes than its count.");
            bytes.push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    if (!load)
        return kPlayOk;
    m_promBuffer = std::move(bytes);
    m_promIndex = 0;
    return kPlayOk;
}

void SvfPlayer::SubstituteProm(const std::vector<int>& selection, ScanBits& tdi, int& error)
{
    error = kPlayOk;
    if (selection.empty() || (m_promData.empty() && m_promBuffer.empty()))
        return;
    if (static_cast<int>(selection.size()) < kPromSelectedBits) {
        error = Fail("DMASK selects fewer than 144 bits for the PROM data.");
        return;
    }
    if (!m_promData.empty()) {
        if (m_promIndex + 1 < static_cast<long long>(kPromFileGroup)) {
            error = Fail("No PROM data is left for the scan.");
            return;
        }
        const std::size_t low = static_cast<std::size_t>(m_promIndex) + 1 - kPromFileGroup;
        for (int r = 0; r < 128; ++r) {
            const int bit = (m_promData[low + static_cast<std::size_t>(r / 8)] >> (r % 8)) & 1;
            SetScanBit(tdi.data(), selection[static_cast<std::size_t>(kPromPlacement[r] - 1)], !bit);
        }
        m_promIndex -= static_cast<long long>(kPromFileGroup);
        return;
    }
    if (m_promIndex + static_cast<long long>(kPromBufferGroup) > static_cast<long long>(m_promBuffer.size())) {
        error = Fail("No PROM data is left for the scan.");
        return;
    }
    const std::size_t from = static_cast<std::size_t>(m_promIndex);
    for (int k = 0; k < kPromSelectedBits; ++k) {
        const int bit = (m_promBuffer[from + static_cast<std::size_t>(k / 8)] >> (7 - k % 8)) & 1;
        SetScanBit(tdi.data(), selection[static_cast<std::size_t>(k)], bit);
    }
    m_promIndex += static_cast<long long>(kPromBufferGroup);
}

int SvfPlayer::ShiftWithDataMask(Scan& scan, ScanBits* out)
{
    std::vector<int> selection;
    for (int i = 0; i < scan.n; ++i)
        if (ScanBit(scan.dmask.data(), i))
            selection.push_back(i);
    Scan shifted;
    shifted.ir = false;
    shifted.n = scan.n;
    shifted.tdi = scan.tdi;
    int error = kPlayOk;
    SubstituteProm(selection, shifted.tdi, error);
    if (error != kPlayOk)
        return error;
    const bool capture = out && scan.tdoGiven;
    if (capture && !m_port.Captures())
        return Fail("A read-modify-write scan cannot be written as tester vectors.");
    ScanBits captured(ScanBytes(scan.n), 0);
    ShiftFrame(shifted, capture ? captured.data() : nullptr);
    if (capture) {
        out->assign(ScanBytes(scan.n), 0);
        for (int i = 0; i < scan.n; ++i) {
            const bool selected = ScanBit(scan.dmask.data(), i);
            const int got = ScanBit(captured.data(), i);
            SetScanBit(out->data(), i, selected ? ScanBit(scan.tdi.data(), i) : got);
            if (selected)
                continue;
            for (LvdsPair& p : m_lvds)
                if (p.first == i) {
                    p.complement = !got;
                    break;
                }
        }
        for (const LvdsPair& p : m_lvds) {
            if (p.second < 0 || p.second >= scan.n)
                continue;
            // The first pair naming this second position decides it.
            const LvdsPair* first = &p;
            for (const LvdsPair& q : m_lvds)
                if (q.second == p.second) {
                    first = &q;
                    break;
                }
            SetScanBit(out->data(), p.second, first->complement);
        }
    }
    if (m_opt.continueOnError && m_host.LogOpen()) {
        std::string text = Format("\r\n--------------Line%d--------------:\r\n", m_line);
        text += Format("SDR %d ", scan.n) + "  TDI(" + HexText(shifted.tdi.data(), scan.n) + ")\r\n";
        if (capture)
            text += "Received TDO(" + HexText(out->data(), scan.n) + ")\r\n";
        text += "Expected MASK(" + HexText(scan.dmask.data(), scan.n) + ")\r\n";
        m_host.Log(text);
    }
    return kPlayOk;
}

int SvfPlayer::DataMaskScan(Scan& scan)
{
    const bool prom = !m_promData.empty() || !m_promBuffer.empty();
    if (prom && !scan.tdoGiven)
        return ShiftWithDataMask(scan, nullptr);
    ScanBits out;
    const int r = ShiftWithDataMask(scan, &out);
    if (r != kPlayOk)
        return r;
    // The merged value is shifted once more, compared against nothing.
    if (scan.tdoGiven)
        scan.tdi = std::move(out);
    scan.tdoGiven = false;
    scan.dmaskGiven = false;
    return kPlayOk;
}

} // namespace svfplayer
