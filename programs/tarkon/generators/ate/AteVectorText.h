#pragma once

#include <string>
#include <vector>

// The common pin-state text of tester vectors, and the decoders that turn a
// line of each tester's own syntax into it.
//
// A pin-state line has one character per column, the columns in the order
// of the pin names: '0' drive low, '1' drive high, 'X' leave the pin (TMS,
// TDI, QOREN, TRST); the TCK column also 'C' (a full pulse low-high-low),
// 'U' (a rising edge) and 'D' (a falling edge); the TDO column the level
// expected after the line is driven: 'H', 'L' or 'X' (no compare). A wait
// line is "N$ wait " and an amount ("10m", "2.5m", "100u").
namespace ate {

// The tester types, by the codes the generator and the simulation share.
enum TesterType : int {
    kGenRad = 1,
    kHp3070 = 2,
    kHp3065 = 3,
    kTeradyne1800 = 4,
    kTeradyneL200 = 5,
    kGenericVector = 6,
};

// The type of a position in the simulation's type list ("Generic Vector
// Format", "HP 3070", "HP 3065", "GenRad", "Teradyne 1800", "Teradyne
// L200/300"), and back; what is none of them is the generic format.
int TesterTypeOfPosition(int position);
int PositionOfTesterType(int type);
// The file extension of a type's programs (".gr", ".pcf", ".asc", ".tst").
const char* TesterExtension(int type);

// Where each signal lies in a pin-state line, from the pin names.
struct PinColumns {
    int tms = 0, tck = 1, tdi = 2, tdo = 3, qoren = 4, trst = 4;
    int count = 0; // recognised names: 4, 5 or 6 (0 for an empty list)
    bool trstPresent = false;
    // The configuration's optional pins: with 5 pins the one that is named,
    // with any other count other than 4 both.
    bool HasTrst() const { return count == 5 ? trstPresent : count != 4; }
    bool HasQoren() const { return count == 5 ? !trstPresent : count != 4; }
    // The width of a line: the pin count, at least the columns used.
    int Width() const;
};

// "TMS", "TCK", "TDI", "TDO", "QOREN" (or "BSCAN") and "TRST" each take the
// next column, in the order of the list (names trimmed); others take none.
PinColumns ReadPinNames(const std::vector<std::string>& names);

// A pin-state line of these characters in their columns ('X' in a column
// the configuration lacks).
std::string PinStateLine(const PinColumns& pins, char tms, char tck, char tdi, char tdo, char qoren = 'X',
                         char trst = 'X');
std::string WaitLine(const std::string& amount);

// A line of the common text is a vector when it starts with one of
// "01CUDX"; a wait when it starts with "N$ wait" in any case.
bool IsVectorLine(const std::string& line);
bool IsWaitLine(const std::string& line);
// The amount of a wait line after "N$ wait ", trimmed.
std::string WaitAmount(const std::string& line);
// The whole milliseconds a wait asks for, never fewer: a fraction counts as
// a whole millisecond, an amount in microseconds ("u") as the milliseconds
// that hold it. 0 for an amount without a number.
long WaitMilliseconds(const std::string& line);

// Turns the lines of one tester file, in order, into the common text. The
// HP and Teradyne forms carry state from line to line (the previous levels,
// the Teradyne L200/300 pin states, the Teradyne 1800 delay unit), so one
// decoder reads one run.
class LineDecoder {
public:
    LineDecoder(int testerType, const PinColumns& pins);

    // The common text of one line (trimmed by the caller): a pin-state
    // line, a wait line, or text that is neither.
    std::string Decode(const std::string& line);
    // The message for a line that belongs to the other Teradyne form, else
    // empty.
    std::string WrongForm(const std::string& line) const;
    // The line of pin states last played, or accumulated so far.
    const std::string& CurrentState() const { return m_state; }

private:
    std::string Hp(const std::string& line);
    std::string Teradyne1800(const std::string& line);
    std::string TeradyneL200(const std::string& line);
    bool Input(int column) const;

    int m_type;
    PinColumns m_pins;
    std::string m_state;
    bool m_oneMs = false; // the Teradyne 1800 repeat unit is 1 ms, not 10 ms
};

} // namespace ate
