#pragma once

class jtagShiftBitStream;

namespace scanunit {

// Shifts a bit stream through the instruction register (selector bit 0
// clear) or the data register (set), with the header and trailer bits the
// cable engine is set up for, storing what comes out on TDO in `capture`
// (same length, else kCableStreamLength) when one is given, and moves the TAP
// to the scan's end state. 0, or the engine's negative code.
int ShiftStreams(unsigned short selector, jtagShiftBitStream* data, jtagShiftBitStream* capture);

} // namespace scanunit
