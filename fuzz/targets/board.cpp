// Board descriptions of the simulated board: read any bytes; a board that
// reads is reset, scanned once and dumped.
#include <memory>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "sim/SimBoard.h"
#include "sim/SimShiftPort.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Load(fuzz::WriteInput("board.json", data, size), error);
    if (!board) {
        fuzz::Require(!error.empty(), "a board that does not read says why");
        return 0;
    }
    sim::SimShiftPort port(board);
    port.MoveTms(0x1F, 5);   // Test-Logic-Reset
    port.MoveTms(0x03, 4);   // to Shift-IR: 0, 1, 1, 0
    std::vector<uint8_t> ones(16, 0xFF), tdo(16, 0);
    port.Shift(ones.data(), tdo.data(), 128, true);
    port.MoveTms(0x07, 5);   // Update-IR, Select-DR, Capture-DR, Shift-DR
    port.Shift(ones.data(), tdo.data(), 128, true);
    board->DumpState();
    return 0;
}
