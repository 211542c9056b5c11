#pragma once

// What the outputs of the execution interface share of the cable engine.

#include <string>

#include "algorithm/SvpOutputSink.h"

namespace svpport {

// True when a cable has been chosen (fnSetCable with a name).
bool CableChosen();

// Gives the engine the length and bits of a header or trailer register
// (UHDR sets the DR header). Without data the engine forgets its bits. The
// engine takes the (bits + 7) / 8 bytes of a row: the last ones of the
// buffer, where bit 0 lies, with zeros in front when the buffer is shorter.
void SetEngineRegister(ChainRegister reg, int bits, const BByteBuffer* data);

// The engine's end state after IR (ir) or DR scans.
void SetEngineEndState(bool ir, eStates state);

// Changes a register's length alone; its stored bits stay.
void SetEngineLength(ChainRegister reg, int bits);

// Appends a text to the log file the engine names; false when no log file is
// named or it cannot be written.
bool AppendToLog(const std::string& text);

// Shows a text in the host's log view (through the engine's callback).
void ShowInHost(const std::string& text);

} // namespace svpport
