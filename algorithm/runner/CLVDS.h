#pragma once

// One LVDS pair of a boundary-scan register, as the LVDS instruction
// declares it: the bit positions of its two cells in the DR scan and the
// value the negative cell is to receive.
class CLVDS {
public:
    CLVDS() = default;
    CLVDS(int positive, int negative) : positiveCell(positive), negativeCell(negative) {}
    CLVDS(const CLVDS&) = default;
    CLVDS& operator=(const CLVDS&) = default;
    virtual ~CLVDS() = default;

    int positiveCell = 0;
    int negativeCell = 0;
    // Set by a data-masked scan from the captured positive cell.
    bool value = false;
};
