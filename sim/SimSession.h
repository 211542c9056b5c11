#pragma once

#include <memory>
#include <string>

#include "cable/ports/IoSpace.h"
#include "cable/ports/PortIo.h"
#include "sim/SimBoard.h"

namespace sim {

// The board that the simulated cable of this process drives. On first use
// without one set, it is read from the file named by the environment
// variable TARKON_SIM_BOARD, or else built from the default board (three
// devices, the last with a fuse array; see sim/README.md). Null with
// `error` set when the named file does not read.
std::shared_ptr<SimBoard> CurrentBoard(std::string& error);
std::shared_ptr<SimBoard> CurrentBoard();
void SetCurrentBoard(std::shared_ptr<SimBoard> board);

// The description text of the default board.
const std::string& DefaultBoardText();

// Writes a board's dumped state to path through platform::AtomicFile: a
// reader never sees half of it, concurrent runs never share a temporary
// name, and a device node or FIFO is written in place. False with `error`
// set when it cannot be written.
bool WriteStateFile(const std::string& path, const std::string& text, std::string* error = nullptr);

class SimParallelPort;

// Makes LptGate open the board's simulated parallel port as port `index`
// (0, the port at 0x378, by default); every other index is absent. The port
// keeps its registers when LptGate closes and opens it again, as a PC's port
// does. Detach restores the ppdev ports.
void AttachToLptGate(std::shared_ptr<SimBoard> board, int index = 0);
// The same for any simulated port (the CPU-parallel cable's, for one).
void AttachPortToLptGate(std::shared_ptr<platform::PortIo> port, int index = 0);
void DetachFromLptGate();

// The simulated port of the last AttachToLptGate (null before or after
// Detach): for tests that look at the register writes (its write log).
std::shared_ptr<SimParallelPort> AttachedPort();

// An I/O space beside the board's port (the Kestrad unit's part-handler
// handshake pair): installed by every AttachToLptGate, since a cable's
// start resets LptGate; null takes it away.
void SetIoSpaceBesidePort(std::shared_ptr<platform::IoSpace> space);

} // namespace sim
