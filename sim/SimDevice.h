#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/Bits.h"
#include "sim/TapState.h"

namespace sim {

// What an instruction does beyond selecting its data register.
enum class Action : uint8_t {
    None,
    Enable,  // at Update-IR: programming mode on
    Disable, // at Update-IR: programming mode off
    Erase,   // at Update-IR: every fuse row erased, the security bit cleared; busy
    Address, // at Update-DR: the fuse row address taken from FUSE_ADDRESS
    Program, // at Update-DR: FUSE_DATA programmed into the addressed row; busy
    Read,    // at Capture-DR: the addressed row loaded into FUSE_DATA
    Secure,  // at Update-IR: the security bit set (read-back gives zeros)
    Usercode, // at Update-DR of USERCODE: the USERCODE programmed
};

// Names of the registers an instruction can select. Any other name is a
// user data register of the device.
inline constexpr const char* kRegBypass = "BYPASS";
inline constexpr const char* kRegIdcode = "IDCODE";
// Bit 0 of an IDCODE is 1 (IEEE 1149.1), which tells it from BYPASS.
inline bool IsValidIdcode(uint32_t idcode) { return (idcode & 1) != 0; }
// The complaint of a board file about an IDCODE that is not one.
inline constexpr const char* kBadIdcode = "an IDCODE must have bit 0 set";
inline constexpr const char* kRegUsercode = "USERCODE";
inline constexpr const char* kRegBoundary = "BOUNDARY";
inline constexpr const char* kRegStatus = "STATUS";
inline constexpr const char* kRegFuseAddress = "FUSE_ADDRESS";
inline constexpr const char* kRegFuseData = "FUSE_DATA";

struct InstructionDef {
    std::string name;
    Bits opcode; // irLength bits
    std::string reg;
    Action action = Action::None;
    // A program or read through the part's cipher: the row's bits are
    // combined with the bits of this device register (the key it holds),
    // from the row's first fuse on, so that an encrypted file's rows go in
    // plain and a verify of them reads them encrypted again.
    std::string cipher;
};

struct RegisterDef {
    std::string name;
    int length = 0;
    Bits capture; // loaded at Capture-DR; zeros when empty
    // A device register (control, CONFIG, feature bits): what Update-DR
    // leaves becomes its capture (under requireEnable only in programming
    // mode), kept over power cycles.
    bool keep = false;
};

// A small fuse array: rows of `width` bits, addressed by row.
struct FuseArrayDef {
    int rows = 0; // 0: the device has none
    int width = 0;
    int addressLength = 0;
    uint8_t erased = 1;         // the value of an erased fuse
    bool autoIncrement = true;  // the address moves on after each program or read
    bool requireEnable = false; // erase, program and secure act only in programming mode
    std::vector<Bits> contents; // the first rows as the board starts; the others erased
};

// A busy flag that erase and program raise, read through STATUS.
struct StatusDef {
    int length = 0; // 0: the device has none
    Bits idle;      // captured while not busy (zeros when empty)
    Bits busy;      // captured while busy (bit 0 set when empty)
    uint32_t clearAfterClocks = 0;  // Run-Test/Idle clocks until ready (0: not by clocks)
    uint32_t clearAfterUpdates = 0; // Update-DR of STATUS until ready (0: not by updates)
    std::chrono::nanoseconds clearAfterTime{0}; // time on the process clock until ready (0: not by time)
    bool busyBlocks = true;         // programming while busy is lost
};

// One device of a chain as a board describes it.
struct DeviceDescription {
    std::string name;
    int irLength = 0;
    Bits irCapture; // loaded at Capture-IR; ...01 when empty
    std::optional<uint32_t> idcode;
    std::optional<uint32_t> usercode;
    int boundaryLength = 0;
    Bits boundaryCapture;
    std::vector<InstructionDef> instructions;
    std::vector<RegisterDef> registers;
    FuseArrayDef fuse;
    StatusDef status;
};

// Fills in what a description leaves out (BYPASS as all ones, default
// registers of actions) and checks it; returns an error text, empty when the
// description is sound.
std::string CompleteDescription(DeviceDescription& d);

// A shift register that shifts in O(1): a ring of bits.
class ShiftRegister {
public:
    void Load(const Bits& value);
    void Resize(int length);
    int Length() const { return static_cast<int>(m_bits.size()); }
    uint8_t Out() const { return m_bits.empty() ? 1 : m_bits[m_head]; }
    // Shifts `in` in at the top; the bottom bit falls out.
    void Shift(uint8_t in);
    Bits Value() const;

private:
    Bits m_bits;
    size_t m_head = 0;
};

// One device with a full IEEE 1149.1 TAP: TMS and TDI are sampled on the
// rising TCK edge, TDO changes on the falling edge.
class SimDevice {
public:
    struct Counters {
        uint64_t irUpdates = 0;
        uint64_t drUpdates = 0;
        uint64_t idleClocks = 0;
        uint64_t erases = 0;
        uint64_t programs = 0;
        uint64_t programsLost = 0; // erased or programmed while busy, not enabled, or out of range
        uint64_t reads = 0;
    };

    // The description must have passed CompleteDescription.
    explicit SimDevice(DeviceDescription description);

    const DeviceDescription& Description() const { return m_desc; }
    const std::string& Name() const { return m_desc.name; }
    int IrLength() const { return m_desc.irLength; }
    TapState State() const { return m_state; }

    void Rising(bool tms, bool tdi);
    void Falling();
    // The TDO level after the last falling edge: the shift register's bottom
    // bit in Shift-DR and Shift-IR, else 1 (not driven, pulled up).
    bool Tdo() const { return m_tdo; }
    // For the chain's shift path: in Shift-IR or Shift-DR with a register of
    // its own and no shift hook, the device is nothing but its register,
    // which the chain may take over (the bits, bottom first) and give back.
    bool ShiftsPlainly() const
    {
        return (m_state == TapState::ShiftIR || (m_state == TapState::ShiftDR && !m_shiftHook)) &&
               m_shift.Length() > 0;
    }
    Bits ShiftValue() const { return m_shift.Value(); }
    void SetShiftValue(const Bits& value)
    {
        m_shift.Load(value);
        m_tdo = m_shift.Out() != 0;
        m_tdoDriven = true;
    }
    bool TdoDriven() const { return m_tdoDriven; }

    // Test-Logic-Reset at once (TRST).
    void AsyncReset();
    // Power coming back: Test-Logic-Reset, programming mode off, not busy.
    // The fuse rows and the security bit are non-volatile and stay.
    void PowerOnReset();

    const Bits& Instruction() const { return m_ir; }
    // The name of the latched instruction; "BYPASS" for opcodes not listed,
    // "IDCODE" after a reset of a device that lists no IDCODE instruction.
    std::string InstructionName() const;
    // The register the latched instruction selects.
    std::string SelectedRegister() const;

    // The value a data register was last updated with (empty before).
    Bits UpdatedValue(const std::string& reg) const;
    // A row through the current instruction's cipher (unchanged without one).
    Bits Ciphered(const Bits& row) const;
    bool CipherWithoutKey() const;

    // Hooks of a user data register or BOUNDARY: the capture hook's value is
    // loaded at Capture-DR in place of the described one; the update hook sees
    // every Update-DR.
    void SetCaptureHook(const std::string& reg, std::function<Bits()> hook);
    void SetUpdateHook(const std::string& reg, std::function<void(const Bits&)> hook);
    // A user data register whose Shift-DR clocks reach a device beside the
    // TAP (an SPI bridge): `select` is told when Shift-DR is entered (true)
    // and left (false); `bit` takes TDI at every rising edge in Shift-DR and
    // gives the level TDO shows after the falling edge.
    struct ShiftHook {
        std::function<void(bool)> select;
        std::function<bool(bool)> bit;
    };
    void SetShiftHook(const std::string& reg, ShiftHook hook);
    // Told of every erase that acts, before the rows are erased.
    void SetEraseHook(std::function<void()> hook) { m_eraseHook = std::move(hook); }
    // Told whenever the device leaves programming mode.
    void SetDisableHook(std::function<void()> hook) { m_disableHook = std::move(hook); }

    // Fuse array and status.
    bool HasFuseArray() const { return m_desc.fuse.rows > 0; }
    const std::vector<Bits>& FuseRows() const { return m_rows; }
    // Every fuse row as an erase leaves it.
    bool Blank() const;
    void SetFuseRow(int row, const Bits& value);
    uint32_t FuseAddress() const { return m_address; }
    bool Secured() const { return m_secured; }
    bool ProgrammingMode() const { return m_enabled; }
    // Busy ends with whichever of its clocks, updates and time runs out first.
    bool Busy() const;

    const Counters& Stats() const { return m_stats; }

    // Faults: the IDCODE the device answers with; one fuse of each row read
    // back inverted (bit `bit` of every row), so verification fails.
    void SetIdcode(uint32_t idcode) { m_idcode = idcode; }
    uint32_t Idcode() const { return m_idcode; }
    void SetReadbackFault(bool on, int bit = 0);

private:
    enum class DrKind : uint8_t { Bypass, Idcode, Usercode, Boundary, Status, FuseAddress, FuseData, User };

    void SelectInstruction();
    void CaptureDr();
    void UpdateDr();
    void UpdateIr();
    void StartBusy();
    void EndBusy();
    int DrLength() const;

    DeviceDescription m_desc;
    TapState m_state = TapState::TestLogicReset;
    ShiftRegister m_shift;
    Bits m_ir;
    int m_instruction = -1; // index into the instructions, -1 for BYPASS
    bool m_resetIdcode = false; // IDCODE selected by reset, with no instruction listed for it
    DrKind m_drKind = DrKind::Bypass;
    int m_userIndex = -1;
    bool m_tdo = true;
    bool m_tdoDriven = false;
    uint32_t m_idcode = 0;

    std::map<std::string, Bits> m_updated;
    std::map<std::string, std::function<Bits()>> m_captureHooks;
    std::map<std::string, std::function<void(const Bits&)>> m_updateHooks;
    std::map<std::string, ShiftHook> m_shiftHooks;
    std::function<void()> m_eraseHook;
    std::function<void()> m_disableHook;
    const ShiftHook* m_shiftHook = nullptr; // of the register being shifted
    bool m_hookOut = true;

    std::vector<Bits> m_rows;
    uint32_t m_address = 0;
    bool m_secured = false;
    bool m_enabled = false;
    uint32_t m_busyClocks = 0;
    uint32_t m_busyUpdates = 0;
    bool m_busyTimed = false;
    std::chrono::nanoseconds m_busyUntil{0};
    bool m_readbackFault = false;
    int m_faultBit = 0;

    Counters m_stats;
};

} // namespace sim
