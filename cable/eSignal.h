#pragma once

// Pin levels taken by the cable engine's pin functions and stored unchanged by
// the chain model. 9 is not a level: the chain model's pin getters return it
// for a pin that does not exist.
enum eSignal {
    LOW = 0,  // off
    HIGH = 1, // on
    DONTCARE = 2,
    // What a disabled boundary-scan output leaves on its pin.
    HIGH_Z = 3,
    PULL0 = 4,
    PULL1 = 5,
    WEAK0 = 6,
    WEAK1 = 7,
    ABSENT = 8, // not driven
};
