// The simulated board's side of the cable engine's "SIM" seam. It is built
// into the cable engine's library, so every program, tool and test that has
// the engine finds the cable "SIM" without a call of its own.

#include "cable/ParallelCable.h"
#include "cable/SimulatedBoard.h"
#include "cable/ports/LptGate.h"
#include "platform/ftdi/FtdiDevice.h"
#include "platform/usblink/UsbLink.h"
#include "sim/SimEzUsb.h"
#include "sim/SimMpsse.h"
#include "sim/SimSession.h"
#include "sim/SimStation.h"

namespace {

using cablelink::CableDriver;

// The parallel port index of an I/O base.
int PortIndex(uint16_t outputPort)
{
    switch (outputPort) {
    case 0x278: return 1;
    case 0x3BC: return 2;
    default: return 0;
    }
}

class SimCable final : public cablelink::ParallelCable {
public:
    explicit SimCable(const cablelink::PortWiring& wiring) : ParallelCable(wiring, wiring) {}
    const char* Name() const override { return "SIM"; }
};

int OpenCable(uint16_t outputPort, std::unique_ptr<CableDriver>& cable, std::string& error,
              std::optional<unsigned long>& attached)
{
    auto board = sim::CurrentBoard(error);
    // Ports opened before stay open until LptGate closes them, so start it
    // afresh on the board's port.
    platform::LptGateReset();
    // No board, and no port either: a "SIM" cable never reaches a real one.
    sim::AttachToLptGate(board, PortIndex(outputPort));
    attached = platform::LptGatePortFactoryChanges();
    if (!board)
        return kCableMissing;
    const bool pelmor = board->Cable().wiring == sim::CableWiring::Pelmor;
    cable = std::make_unique<SimCable>(pelmor ? cablelink::kPelmorWiring : cablelink::kBrenvokWiring);
    return kCableOk;
}

void ReleasePort(std::optional<unsigned long>& attached)
{
    if (attached && *attached == platform::LptGatePortFactoryChanges()) {
        sim::DetachFromLptGate();
        platform::LptGateReset();
    }
    attached.reset();
}

bool WiredAsPelmor()
{
    std::string error;
    const auto board = sim::CurrentBoard(error);
    return board && board->Cable().wiring == sim::CableWiring::Pelmor;
}

void ChooseUsbBackends(bool simulated, bool& installed)
{
    // The simulated production station takes the USB cables whatever the
    // cable kind: its FTDI channels, and an EZ-USB cable that is unplugged.
    std::string stationError;
    if (std::shared_ptr<sim::SimFtdiBus> station = sim::StationBus(stationError)) {
        if (platform::ftdi::CurrentBackend() != station) {
            platform::ftdi::SetBackend(station);
            auto unplugged = std::make_shared<sim::SimBoard>();
            unplugged->SetPlugged(false);
            platform::usblink::SetBackend(std::make_shared<sim::SimEzUsbBus>(unplugged));
            installed = true;
        }
        return;
    }
    if (!simulated) {
        if (installed) {
            platform::ftdi::SetBackend(nullptr);
            platform::usblink::SetBackend(nullptr);
            installed = false;
        }
        return;
    }
    const std::shared_ptr<sim::SimBoard> board = sim::CurrentBoard();
    // A simulated backend of the current board stays, with what a test set in it.
    auto* ftdi = dynamic_cast<sim::SimFtdiBus*>(platform::ftdi::CurrentBackend().get());
    if (!ftdi || ftdi->Board() != board) {
        platform::ftdi::SetBackend(std::make_shared<sim::SimFtdiBus>(board));
        installed = true;
    }
    auto* ezusb = dynamic_cast<sim::SimEzUsbBus*>(platform::usblink::CurrentBackend().get());
    if (!ezusb || ezusb->Board() != board) {
        platform::usblink::SetBackend(std::make_shared<sim::SimEzUsbBus>(board));
        installed = true;
    }
}

constexpr cablelink::SimulatedBoard kSimulatedBoard{OpenCable, ReleasePort, ChooseUsbBackends, WiredAsPelmor};

// The one registration, made as the library loads.
[[maybe_unused]] const bool kRegistered = (cablelink::RegisterSimulatedBoard(&kSimulatedBoard), true);

} // namespace
