#pragma once

#include <memory>
#include <string>

#include "sim/SimDevice.h"
#include "sim/SimSpiFlash.h"

namespace sim {

// How an SPI flash hangs off an FPGA of the chain: through the FPGA's SPI
// bridge register (each Shift-DR clock one SPI clock, TDI to MOSI, MISO to
// TDO, chip select from entering Shift-DR until leaving it), and through
// the FPGA's boundary register (output cells drive CS, SCK and MOSI while
// EXTEST is the instruction, an input cell captures MISO).
struct FlashWiring {
    std::string bridgeRegister; // empty: no bridge
    int csCell = -1;            // -1: not wired to the boundary register
    int sckCell = -1;
    int mosiCell = -1;
    int misoCell = -1;
};

// Hooks the flash to the FPGA; false (with `error`) when a cell lies
// outside the boundary register or the bridge names no register.
bool AttachSpiFlash(SimDevice& fpga, std::shared_ptr<SimSpiFlash> flash, const FlashWiring& wiring, std::string& error);

} // namespace sim
