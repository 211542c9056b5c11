#pragma once

#include "cable/eSignal.h"

// The BSDL port modes; 4 also stands for a direction that cannot be told.
enum PortType {
    ePortIn = 0,
    ePortOut = 1,
    ePortInout = 2,
    ePortBuffer = 3,
    ePortOther = 4,
};

// The boundary-scan cell types BC_0 to BC_7 of the standard packages; any
// other cell type (BC_8 to BC_10 among them) is 8.
enum CellType {
    eBC_0 = 0,
    eBC_1,
    eBC_2,
    eBC_3,
    eBC_4,
    eBC_5,
    eBC_6,
    eBC_7,
    eBC_Other = 8,
};

// The functions a boundary-register entry gives its cell; 11 is none.
enum CellFunction {
    eInput = 0,
    eClock = 1,
    eOutput2 = 2,
    eOutput3 = 3,
    eControl = 4,
    eControlR = 5,
    eInternal = 6,
    eBidir = 7,
    eBidirIn = 8,
    eBidirOut = 9,
    eObserveOnly = 10,
    eFunctionNone = 11,
};

namespace bsdl {

// Results of the pin-map operations.
constexpr int kOk = 0;
constexpr int kFailed = -1;

} // namespace bsdl
