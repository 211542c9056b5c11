#pragma once

// A small tester for the tests: plays a file of pin-state lines (one column
// per pin, TCK '0', '1' or 'C', TDO 'H', 'L' or 'X', "n$ wait" lines) on
// the cable the engine has chosen, comparing TDO where a line expects it.

#include <fstream>
#include <string>
#include <vector>

#include "cable/CableLink.h"

namespace vectorbench {

struct Columns {
    int qoren = -1, trst = -1;
    int tms = 0, tck = 1, tdi = 2, tdo = 3;
};

struct Outcome {
    bool opened = false;
    long vectors = 0;
    long waits = 0;
    long firstMismatch = 0; // the vector number (1-based) of the first failed compare; 0: none
    std::vector<std::string> waitTexts;
};

inline bool IsVector(const std::string& line)
{
    return !line.empty() && (line[0] == '0' || line[0] == '1' || line[0] == 'C' || line[0] == 'X');
}

inline void Drive(int column, const std::string& line, void (*set)(eSignal))
{
    if (column < 0 || column >= static_cast<int>(line.size()))
        return;
    if (line[static_cast<size_t>(column)] == '0')
        set(LOW);
    else if (line[static_cast<size_t>(column)] == '1')
        set(HIGH);
}

inline Outcome Play(const std::string& path, const Columns& c)
{
    Outcome out;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return out;
    out.opened = true;
    char tck = '0';
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("n$ wait", 0) == 0 || line.rfind("N$ wait", 0) == 0) {
            ++out.waits;
            out.waitTexts.push_back(line.substr(8));
            continue;
        }
        if (!IsVector(line) || static_cast<int>(line.size()) <= c.tdo)
            continue;
        ++out.vectors;
        Drive(c.qoren, line, jtagSetQorEN);
        Drive(c.trst, line, jtagSetTRST);
        Drive(c.tms, line, jtagSetTMS);
        Drive(c.tdi, line, jtagSetTDI);
        fnSetBufferAcess();
        const char next = line[static_cast<size_t>(c.tck)];
        if (next == 'C') {
            fnTClock();
            tck = '0';
        } else if (next == '1' && tck != '1') {
            fnTClockHigh();
            tck = '1';
        } else if (next == '0' && tck == '1') {
            fnTClockLow();
            tck = '0';
        }
        // The strobe comes at the end of the cycle, after its clock.
        const char expect = line[static_cast<size_t>(c.tdo)];
        if ((expect == 'H' || expect == 'L') && out.firstMismatch == 0 && (GetTDOBit() != 0) != (expect == 'H'))
            out.firstMismatch = out.vectors;
    }
    return out;
}

} // namespace vectorbench
