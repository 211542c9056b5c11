/*
 * Turns the lines of the testers' own formats into one pin-state text and reads its wait amounts.
 * ReadPinNames fixes the column of each signal, and the decoder, built on those columns, sends a
 * line to the routine for its tester type. Those routines keep levels in m_state between lines, so
 * lines must arrive in file order. What they do not recognise they return as it is, and the caller
 * sorts the result with IsVectorLine and IsWaitLine.
 */
#include "programs/tarkon/generators/ate/AteVectorText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "base/Blanks.h"

namespace ate {

namespace {

std::string Trim(const std::string& text)
{
    return std::string(bkit::TrimSpace(text));
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool StartsNoCase(const std::string& text, const char* prefix)
{
    for (std::size_t i = 0; prefix[i] != '\0'; ++i) {
        if (i >= text.size() ||
            std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

// The zero character past the end lets the decoders test fixed positions without checking the
// length first.
char At(const std::string& text, std::size_t i)
{
    return i < text.size() ? text[i] : '\0';
}

// A column outside the line is ignored; TeradyneL200 relies on this for words that name no pin.
void Put(std::string& line, int column, char c)
{
    if (column >= 0 && static_cast<std::size_t>(column) < line.size())
        line[static_cast<std::size_t>(column)] = c;
}

char Get(const std::string& line, int column)
{
    return column >= 0 && static_cast<std::size_t>(column) < line.size() ? line[static_cast<std::size_t>(column)] : 'X';
}

} // namespace

int TesterTypeOfPosition(int position)
{
    // The order is that of the type list, and PositionOfTesterType must give the same numbers
    // back.
    static const int kTypes[] = {kGenericVector, kHp3070, kHp3065, kGenRad, kTeradyne1800, kTeradyneL200};
    return position >= 0 && position < 6 ? kTypes[position] : kGenericVector;
}

int PositionOfTesterType(int type)
{
    switch (type) {
    case kGenRad: return 3;
    case kHp3070: return 1;
    case kHp3065: return 2;
    case kTeradyne1800: return 4;
    case kTeradyneL200: return 5;
    default: return 0;
    }
}

const char* TesterExtension(int type)
{
    switch (type) {
    case kGenRad: return ".gr";
    case kHp3070:
    case kHp3065: return ".pcf";
    case kTeradyne1800:
    case kTeradyneL200: return ".asc";
    default: return ".tst";
    }
}

int PinColumns::Width() const
{
    // Four columns at least, whatever the count. With an empty name list both optional pins count
    // as present at their default column 4, which makes the width 5.
    int width = std::max(count, 4);
    for (int column : {tms, tck, tdi, tdo})
        width = std::max(width, column + 1);
    if (HasQoren())
        width = std::max(width, qoren + 1);
    if (HasTrst())
        width = std::max(width, trst + 1);
    return width;
}

// The names TCK, TDI, TDO, TMS, TRST give columns 0 to 4, a count of 5 and trstPresent, so TRST is
// the optional pin in use and QOREN is not. A signal that is not named keeps its default column.
PinColumns ReadPinNames(const std::vector<std::string>& names)
{
    PinColumns pins;
    int next = 0;
    for (const std::string& raw : names) {
        const std::string name = Upper(Trim(raw));
        int* column = name == "TMS"                        ? &pins.tms
                      : name == "TCK"                      ? &pins.tck
                      : name == "TDI"                      ? &pins.tdi
                      : name == "TDO"                      ? &pins.tdo
                      : name == "QOREN" || name == "BSCAN" ? &pins.qoren
                      : name == "TRST"                     ? &pins.trst
                                                           : nullptr;
        // An unknown name uses up no column, so the names after it are not shifted. A name given
        // twice takes two columns, and the signal moves to the later one.
        if (column == nullptr)
            continue;
        *column = next++;
        if (column == &pins.trst)
            pins.trstPresent = true;
    }
    pins.count = next;
    return pins;
}

std::string PinStateLine(const PinColumns& pins, char tms, char tck, char tdi, char tdo, char qoren, char trst)
{
    std::string line(static_cast<std::size_t>(pins.Width()), 'X');
    if (pins.HasQoren())
        Put(line, pins.qoren, qoren);
    if (pins.HasTrst())
        Put(line, pins.trst, trst);
    Put(line, pins.tms, tms);
    Put(line, pins.tck, tck);
    Put(line, pins.tdi, tdi);
    Put(line, pins.tdo, tdo);
    return line;
}

std::string WaitLine(const std::string& amount)
{
    return "N$ wait " + amount;
}

bool IsVectorLine(const std::string& line)
{
    // Only the first character decides. The clock codes belong to the set because TCK may be the
    // first column.
    const char c = At(line, 0);
    return c == '0' || c == '1' || c == 'C' || c == 'U' || c == 'D' || c == 'X';
}

bool IsWaitLine(const std::string& line)
{
    return StartsNoCase(line, "N$ wait");
}

std::string WaitAmount(const std::string& line)
{
    // 7 is the length of "N$ wait"; a shorter line gives an empty amount.
    return Trim(line.size() > 7 ? line.substr(7) : "");
}

// "2.5m" gives 3, and "100u" is 0.1 ms and gives 1. An amount without a unit counts as
// milliseconds.
long WaitMilliseconds(const std::string& line)
{
    const std::string amount = WaitAmount(line);
    const char* begin = amount.c_str();
    char* end = nullptr;
    double value = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(value) || value <= 0)
        return 0;
    if (amount.find('u') != std::string::npos || amount.find('U') != std::string::npos)
        value /= 1000;
    // A day at most: a longer amount is no wait a tester program asks for.
    constexpr double kLongest = 24.0 * 3600 * 1000;
    // The small subtraction keeps a rounding error just above a whole number from adding a
    // millisecond. The limit also keeps the value within the range of long.
    return static_cast<long>(std::ceil(std::min(value, kLongest) - 1e-9));
}

// The state starts as all 'X', no level known, so the first HP clock level of either kind counts
// as an edge.
LineDecoder::LineDecoder(int testerType, const PinColumns& pins)
    : m_type(testerType), m_pins(pins), m_state(static_cast<std::size_t>(pins.Width()), 'X')
{
}

bool LineDecoder::Input(int column) const
{
    if (column == m_pins.tms || column == m_pins.tck || column == m_pins.tdi)
        return true;
    return (m_pins.HasQoren() && column == m_pins.qoren) || (m_pins.HasTrst() && column == m_pins.trst);
}

std::string LineDecoder::WrongForm(const std::string& line) const
{
    if (m_type == kTeradyneL200 && line.find("Vector;") != std::string::npos)
        return "Invalid Teradyne L200/300 Vector format.\r\n";
    if (m_type == kTeradyne1800 && line.find("%NAME ISPTEST1") != std::string::npos)
        return "Invalid Teradyne 1800 Vector format.\r\n";
    return "";
}

std::string LineDecoder::Decode(const std::string& line)
{
    switch (m_type) {
    case kGenRad:
        // "+wait 10m" becomes "N$ wait 10m".
        if (At(line, 0) == '+' && At(line, 1) == 'w')
            return "N$ " + line.substr(line.find('w'));
        return line;
    case kHp3070:
    case kHp3065: return Hp(line);
    case kTeradyne1800: return Teradyne1800(line);
    case kTeradyneL200: return TeradyneL200(line);
    default: return line;
    }
}

// A quoted line is a vector, its characters being the columns once the quotes are gone; other
// lines are waits or pass through. Clock levels 0, 1, 1, 0 at the start of a run become 'D', 'U',
// 'X', 'D'.
std::string LineDecoder::Hp(const std::string& line)
{
    if (At(line, 0) == '"') {
        std::string text;
        for (char c : line) {
            if (c != '"')
                text += c;
        }
        std::string v(m_state.size(), 'X');
        for (std::size_t c = 0; c < v.size(); ++c) {
            if (Input(static_cast<int>(c)) || static_cast<int>(c) == m_pins.tdo)
                v[c] = At(text, c) != '\0' ? text[c] : 'X';
        }
        // The program holds levels; the player wants the edge between two.
        const char level = Get(v, m_pins.tck);
        const char before = Get(m_state, m_pins.tck);
        if (level == '1')
            Put(v, m_pins.tck, before == '1' ? 'X' : 'U');
        else if (level == '0')
            Put(v, m_pins.tck, before == '0' ? 'X' : 'D');
        m_state = v;
        // The state must keep the level, not the edge code: with 'U' stored, a clock held high on
        // the next line would look like another rising edge.
        Put(m_state, m_pins.tck, level);
        return v;
    }
    if (m_type == kHp3065 && At(line, 2) == 'D' && At(line, 6) == 'y') {
        std::istringstream words(line);
        std::string word;
        // Leaves the third word in word: for "a Delay 10m" that is "10m".
        for (int i = 0; i < 3 && words >> word; ++i) {}
        return WaitLine(word);
    }
    if (At(line, 0) == 'w')
        return "N$ " + Trim(line);
    return line;
}

// With the columns TMS, TCK, TDI, TDO the line "L HLHD" gives "101L": the pins start at the third
// character, 'L' drives low, and 'D' in the TDO column expects low.
std::string LineDecoder::Teradyne1800(const std::string& line)
{
    const std::string pins = line.size() > 2 ? line.substr(2) : "";
    // The delay pulses' lines hold '-' where a vector has a level.
    if (At(line, 0) == 'L' && At(line, 2) != '-' && pins.find('-') == std::string::npos) {
        std::string v(m_state.size(), 'X');
        for (std::size_t c = 0; c < v.size(); ++c) {
            const char t = At(pins, c);
            // For TDO only 'X' and 'D' are told apart, and anything else expects high; for the
            // driven pins anything but 'L' is high.
            if (static_cast<int>(c) == m_pins.tdo)
                v[c] = t == 'X' ? 'X' : t == 'D' ? 'L' : 'H';
            else if (Input(static_cast<int>(c)))
                v[c] = t == 'L' ? '0' : '1';
        }
        m_state = v;
        return v;
    }
    if (At(line, 0) == 'B' && At(line, 6) == 'R') {
        const std::string count = line.size() > 13 ? Trim(line.substr(13, line.find(';', 13) - 13)) : "";
        // The count is in units of 1 or 10 ms, and the added zero does the multiplying: 5 becomes
        // "5m" or "50m".
        return WaitLine(count + (m_oneMs ? "m" : "0m"));
    }
    if (At(line, 1) == 'P' && At(line, 5) == 'e')
        m_oneMs = At(line, 12) == 'm';
    return line;
}

std::string LineDecoder::TeradyneL200(const std::string& line)
{
    const char first = At(line, 0);
    if (first == 'F')
        return m_state;
    // "! N$ wait 10m" becomes "N$ wait 10m"; other notes are returned unchanged.
    if (first == '!' && StartsNoCase(Trim(line.substr(1)), "N$")) {
        // The wait note a program carries beside its loop.
        const std::string rest = Trim(Trim(line.substr(1)).substr(2));
        if (StartsNoCase(rest, "wait"))
            return WaitLine(Trim(rest.substr(4)));
        return line;
    }
    if (first != 'M' && first != 'O' && first != 'I')
        return line;
    // An I/O line sets the expectation, an M line drives pins; the tester
    // keeps each until a later line of its kind changes it.
    if (first == 'I') {
        Put(m_state, m_pins.tdo, 'X');
    } else if (first == 'O') {
        const char second = At(line, 1);
        if (second == 'H' || second == 'L')
            Put(m_state, m_pins.tdo, second);
    } else if (At(line, 1) == 'H' || At(line, 1) == 'L') {
        const bool high = At(line, 1) == 'H';
        std::istringstream words(line.substr(2));
        for (std::string word; words >> word;) {
            word = Upper(word);
            int column = -1;
            char level = high ? '1' : '0';
            if (word == "MODE" || word == "TMS") {
                column = m_pins.tms;
            } else if (word == "SDI" || word == "TDI") {
                column = m_pins.tdi;
            } else if ((word == "TRST" || word == "RESET") && m_pins.HasTrst()) {
                column = m_pins.trst;
            } else if ((word == "QOREN" || word == "BSCAN") && m_pins.HasQoren()) {
                column = m_pins.qoren;
            } else if (word == "SCLK" || word == "TCK") {
                column = m_pins.tck;
                // A clock set high stands for a full pulse on each F line, until an ML line that
                // names the clock sets it low.
                level = high ? 'C' : '0';
            }
            Put(m_state, column, level);
        }
    }
    return line;
}

} // namespace ate
