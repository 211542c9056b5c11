#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/Bits.h"
#include "sim/PinResponder.h"

namespace sim {

// A device of the older in-system-programming protocol. Its lines are MODE,
// SDI, SCLK and SDO, sampled on the rising SCLK edge:
//   MODE high, SDI low   to the idle state, the 8-bit ID loaded for shifting
//   MODE high, SDI high  on to the next state: idle -> shift -> execute -> shift ...
//   MODE low             idle: the ID shifts out; shift: the 5-bit instruction
//                        register shifts; execute: the instruction runs (the
//                        shift instructions shift their register, one bit a clock)
// Bits enter at the top of a register and leave at bit 0, first bit first.
// The fuse array has rows of `width` bits, erased to 1; programming clears
// the bits that are 0 in the data register (it never sets one).
//
// A part as the stream packer drives it (SimLegacyPart) differs: its
// address register holds one 1 among `rows` bits, walked on one bit a row
// (the 1 at the last bit shifted in selects row 0, the bit before it row 1);
// a row is two halves of the data register's width, each programmed and
// verified on its own; a UES row beside the array; bulk erase also clears
// the UES and the security cell.
struct SimLegacyPart {
    int rows = 0;
    int halfBits = 0; // the data register; a row holds two
    int uesBits = 0;  // the UES row's bits, the data register's last ones
};

// A JEDEC fuse file of the fuses given (QF, L rows, fuse checksum), as a
// fitter would write it for such a part.
std::string LegacyJedecText(const Bits& fuses);

class SimLegacyDevice {
public:
    enum class State : uint8_t { Idle, Shift, Execute };

    // The instructions (5 bits).
    static constexpr uint8_t kAddressShift = 0x01; // shift the row address
    static constexpr uint8_t kDataShift = 0x02;    // shift the data register
    static constexpr uint8_t kErase = 0x03;        // every row erased
    static constexpr uint8_t kProgram = 0x07;      // the data register into the addressed row
    static constexpr uint8_t kVerify = 0x0A;       // the addressed row into the data register
    static constexpr uint8_t kBypass = 0x0E;       // a one-bit register between SDI and SDO
    // The packer's part only.
    static constexpr uint8_t kProgramHigh = 0x08;     // the second half of the addressed row
    static constexpr uint8_t kProgramSecurity = 0x09;
    static constexpr uint8_t kVerifyHigh = 0x0B;
    static constexpr uint8_t kProgramUes = 0x0F;
    static constexpr uint8_t kBulkErase = 0x10;       // rows, UES and security cell
    static constexpr uint8_t kVerifyUes = 0x11;
    static constexpr int kIrLength = 5;

    SimLegacyDevice(std::string name, uint8_t id, int rows, int width, int addressLength);
    SimLegacyDevice(std::string name, uint8_t id, const SimLegacyPart& part);

    // As the parts of a family that program and verify row after row: each
    // program or verify moves the row address on by one.
    void SetAutoIncrement(bool on) { m_autoIncrement = on; }

    const std::string& Name() const { return m_name; }
    State CurrentState() const { return m_state; }
    uint8_t Instruction() const { return m_ir; }
    const std::vector<Bits>& Rows() const { return m_rows; }
    int Width() const { return m_width; }
    uint32_t Address() const { return m_address; }
    uint64_t Erases() const { return m_erases; }
    uint64_t Programs() const { return m_programs; }
    const Bits& Ues() const { return m_ues; }
    bool Secured() const { return m_secured; }

    // The level this device puts on its SDO now.
    bool Sdo() const;
    // A rising SCLK edge, with SDI as the device before it drives it.
    void Rising(bool mode, bool sdi);

private:
    void Execute(bool sdi);
    void ExecutePart();
    int SelectedRow() const;
    void StepAddress();
    static bool ShiftIn(Bits& reg, bool in);

    std::string m_name;
    uint8_t m_id;
    int m_width;
    int m_addressLength;
    std::vector<Bits> m_rows;
    State m_state = State::Idle;
    Bits m_idShift;
    Bits m_irShift;
    Bits m_addressShift;
    Bits m_dataShift;
    uint8_t m_bypass = 0;
    uint8_t m_ir = kBypass;
    uint32_t m_address = 0;
    bool m_autoIncrement = false;
    bool m_executed = false; // the one-shot instructions act once per visit to execute
    uint64_t m_erases = 0;
    uint64_t m_programs = 0;
    bool m_part = false; // the packer's part
    int m_halfBits = 0;
    Bits m_ues;
    bool m_secured = false;
};

// The devices of an older in-system-programming chain, SDI of the first
// from the cable, SDO of the last back to it; the board's cable drives them
// in place of its TAP chain (SimBoard::SetResponder).
class SimLegacyChain final : public PinResponder {
public:
    void Add(std::unique_ptr<SimLegacyDevice> device) { m_devices.push_back(std::move(device)); }
    size_t Size() const { return m_devices.size(); }
    SimLegacyDevice& Device(size_t i) { return *m_devices[i]; }

    void Rising(bool mode, bool sdi) override;
    bool Sdo() override;
    // The devices' states, rows (hexadecimal, address 0 first) and counters.
    std::string DumpJson() const;
    uint64_t Edges() const { return m_edges; }

private:
    std::vector<std::unique_ptr<SimLegacyDevice>> m_devices;
    uint64_t m_edges = 0;
};

} // namespace sim
