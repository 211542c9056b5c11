#pragma once

// The "SIM" cable: the simulated board behind the parallel port, wired as
// its board file says (BRENVOK or PELMOR).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace cablelink {

class CableDriver;

// Puts the current simulated board behind the parallel port at
// `outputPort` and makes its cable: kCableOk, or kCableMissing with `error`
// saying why there is no board. `attached` marks the ports as the board's
// (no board: no port at all).
int OpenSimCable(uint16_t outputPort, std::unique_ptr<CableDriver>& cable, std::string& error,
                 std::optional<unsigned long>& attached);

// The simulated board answers the cable "SIM" only: once another cable is
// chosen, the parallel ports go back to the system's, unless someone chose
// other ports since `attached` marked them.
void ReleaseSimPort(std::optional<unsigned long>& attached);

// The USB cable layers reach the simulated board while the cable kind is
// "SIM": `simulated` installs its FTDI chip and EZ-USB cable (unless a
// simulated backend stands already); otherwise the system backends come
// back, if `installed` says that this engine put the simulated ones in.
// While TARKON_SIM_STATION names a folder, the simulated station's cables
// stand in whatever the cable kind (sim/SimStation.h).
void ChooseUsbBackends(bool simulated, bool& installed);

// True when the current simulated board's cable is wired as PELMOR; the
// "SIM" cable is then checked and driven as that cable, else as BRENVOK.
bool SimCableWiredAsPelmor();

} // namespace cablelink
