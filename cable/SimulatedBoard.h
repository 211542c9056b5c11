#pragma once

// The "SIM" cable: the simulated board behind the parallel port, wired as
// its board file says (BRENVOK or PELMOR). The engine reaches the board only
// through this seam; the board registers its side once per process
// (RegisterSimulatedBoard). Without it, "SIM" finds no board.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace cablelink {

class CableDriver;

// The simulated board's side of the seam; each entry as the function of the
// same name below.
struct SimulatedBoard {
    int (*openCable)(uint16_t outputPort, std::unique_ptr<CableDriver>& cable, std::string& error,
                     std::optional<unsigned long>& attached);
    void (*releasePort)(std::optional<unsigned long>& attached);
    void (*chooseUsbBackends)(bool simulated, bool& installed);
    bool (*wiredAsPelmor)();
};

// Makes `board` the process's simulated board (it must live as long as the
// process); nullptr takes it away again. Returns the one it replaces.
const SimulatedBoard* RegisterSimulatedBoard(const SimulatedBoard* board);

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
// stand in whatever the cable kind.
void ChooseUsbBackends(bool simulated, bool& installed);

// True when the current simulated board's cable is wired as PELMOR; the
// "SIM" cable is then checked and driven as that cable, else as BRENVOK.
bool SimCableWiredAsPelmor();

} // namespace cablelink
