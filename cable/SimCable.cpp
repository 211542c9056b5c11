#include "cable/SimCable.h"

#include "cable/ParallelCable.h"
#include "cable/ports/LptGate.h"
#include "sim/SimSession.h"

namespace cablelink {

namespace {

// The parallel port index of an I/O base.
int PortIndex(uint16_t outputPort)
{
    switch (outputPort) {
    case 0x278: return 1;
    case 0x3BC: return 2;
    default: return 0;
    }
}

class SimCable final : public ParallelCable {
public:
    explicit SimCable(const PortWiring& wiring) : ParallelCable(wiring, wiring) {}
    const char* Name() const override { return "SIM"; }
};

} // namespace

int OpenSimCable(uint16_t outputPort, std::unique_ptr<CableDriver>& cable, std::string& error)
{
    auto board = sim::CurrentBoard(error);
    if (!board)
        return kCableMissing;
    // Ports opened before stay open until LptGate closes them, so start it
    // afresh on the board's port.
    platform::LptGateReset();
    sim::AttachToLptGate(board, PortIndex(outputPort));
    const bool pelmor = board->Cable().wiring == sim::CableWiring::Pelmor;
    cable = std::make_unique<SimCable>(pelmor ? kPelmorWiring : kBrenvokWiring);
    return kCableOk;
}

} // namespace cablelink
