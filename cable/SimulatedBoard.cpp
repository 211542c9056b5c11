/*
 * Passes each request for the simulated board on to the table registered in g_board, and gives a
 * fixed answer when none is registered.
 */
#include "cable/SimulatedBoard.h"

#include "cable/CableLink.h"
#include "platform/ftdi/FtdiDevice.h"
#include "platform/usblink/UsbLink.h"

namespace cablelink {

namespace {

// Constant-initialised, so a registration made while the process starts
// never runs before it.
constinit const SimulatedBoard* g_board = nullptr;

} // namespace

// Passing the returned pointer back in later restores the board that was replaced.
const SimulatedBoard* RegisterSimulatedBoard(const SimulatedBoard* board)
{
    const SimulatedBoard* before = g_board;
    g_board = board;
    return before;
}

int OpenSimCable(uint16_t outputPort, std::unique_ptr<CableDriver>& cable, std::string& error,
                 std::optional<unsigned long>& attached)
{
    if (g_board)
        return g_board->openCable(outputPort, cable, error, attached);
    // Cleared so that no earlier mark claims the ports for a board that is not there.
    attached.reset();
    error = "this program has no simulated board";
    return kCableMissing;
}

void ReleaseSimPort(std::optional<unsigned long>& attached)
{
    if (g_board)
        g_board->releasePort(attached);
    attached.reset();
}

bool SimCableWiredAsPelmor()
{
    return g_board && g_board->wiredAsPelmor();
}

void ChooseUsbBackends(bool simulated, bool& installed)
{
    if (g_board) {
        g_board->chooseUsbBackends(simulated, installed);
        return;
    }
    // Backends are reset only if this flag says they were installed here; others stay untouched.
    if (installed) {
        platform::ftdi::SetBackend(nullptr);
        platform::usblink::SetBackend(nullptr);
        installed = false;
    }
}

} // namespace cablelink
