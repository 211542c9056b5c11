/*
 * Models one JTAG device: its TAP state machine, one shift register used by instruction and data
 * scans alike, a fuse array and a busy state. CompleteDescription fills in defaults and rejects
 * descriptions that contradict themselves, and the device's methods rely on it having run. Rising
 * captures, shifts and moves to the next state; Falling sets TDO and carries out the updates, so a
 * caller has to give both edges in turn. UpdateIr turns the shifted opcode into an instruction and
 * a register kind, which CaptureDr and UpdateDr then act on. Erasing and programming start the
 * busy state that later status scans report.
 */
#include "sim/SimDevice.h"

#include <algorithm>
#include <set>

#include "platform/system/Clock.h"

namespace sim {

namespace {

// These names can't be used for a device's own registers: SelectInstruction tests them first, so a
// user register of the same name would never be reached.
bool IsStandardRegister(const std::string& r)
{
    return r == kRegBypass || r == kRegIdcode || r == kRegUsercode || r == kRegBoundary ||
           r == kRegStatus || r == kRegFuseAddress || r == kRegFuseData;
}

// Actions that need no data of their own, such as Erase or Enable, fall to BYPASS.
const char* DefaultRegister(Action a)
{
    switch (a) {
    case Action::Address: return kRegFuseAddress;
    case Action::Program:
    case Action::Read: return kRegFuseData;
    case Action::Usercode: return kRegUsercode;
    default: return kRegBypass;
    }
}

} // namespace

// Returns an empty string when the description holds, else the first fault found. Defaults are
// written into `d` as the checks go along, so after a fault it may be only partly completed.
std::string CompleteDescription(DeviceDescription& d)
{
    const std::string who = "device \"" + d.name + "\"";
    if (d.name.empty())
        return "a device has no name";
    // At least 2 bits, because the capture value's first two bits are fixed and are indexed below.
    if (d.irLength < 2 || d.irLength > 64)
        return who + ": the instruction register must be 2 to 64 bits long";
    if (d.irCapture.empty()) {
        d.irCapture = Bits(d.irLength, 0);
        // Bits are kept least significant first, so index 0 is the first to leave on TDO. A 1
        // there and a 0 at index 1 make the binary 01 that the next check demands.
        d.irCapture[0] = 1;
    }
    if (static_cast<int>(d.irCapture.size()) != d.irLength || d.irCapture[0] != 1 ||
        d.irCapture[1] != 0)
        return who + ": the instruction capture value must end in binary 01";
    if (d.boundaryLength < 0)
        return who + ": the boundary register length is negative";
    if (d.boundaryCapture.empty())
        d.boundaryCapture = Bits(d.boundaryLength, 0);
    if (static_cast<int>(d.boundaryCapture.size()) != d.boundaryLength)
        return who + ": the boundary capture value does not fit the register";
    if (d.idcode && !IsValidIdcode(*d.idcode))
        return who + ": " + kBadIdcode;

    const FuseArrayDef& f = d.fuse;
    // Zero rows means no fuse array, and the other fields are then not looked at. Otherwise the
    // address must reach the last row: 1000 rows fit 10 address bits (1024) but not 9 (512).
    if (f.rows < 0 || (f.rows > 0 && (f.width < 1 || f.addressLength < 1 || f.addressLength > 32 ||
                                      (f.addressLength < 32 && (uint64_t{1} << f.addressLength) < uint64_t(f.rows)))))
        return who + ": the fuse array needs rows, a width and an address wide enough for its rows";
    if (f.erased > 1)
        return who + ": an erased fuse is 0 or 1";
    StatusDef& st = d.status;
    if (st.length < 0)
        return who + ": the status register length is negative";
    if (st.length > 0) {
        if (st.idle.empty())
            st.idle = Bits(st.length, 0);
        // By default bit 0 alone tells busy from idle, so a poll sees it as the first bit out.
        if (st.busy.empty()) {
            st.busy = Bits(st.length, 0);
            st.busy[0] = 1;
        }
        if (static_cast<int>(st.idle.size()) != st.length || static_cast<int>(st.busy.size()) != st.length)
            return who + ": the status values do not fit the status register";
    }

    // Filled completely before the instructions are checked, since they refer to these registers
    // by name.
    std::set<std::string> userNames;
    for (RegisterDef& r : d.registers) {
        if (r.name.empty() || IsStandardRegister(r.name) || !userNames.insert(r.name).second)
            return who + ": register \"" + r.name + "\" is unnamed, reserved or named twice";
        if (r.length < 1)
            return who + ": register \"" + r.name + "\" needs a length";
        if (r.capture.empty())
            r.capture = Bits(r.length, 0);
        if (static_cast<int>(r.capture.size()) != r.length)
            return who + ": the capture value of register \"" + r.name + "\" does not fit it";
    }

    bool hasBypass = false;
    std::set<Bits> opcodes;
    for (InstructionDef& in : d.instructions) {
        const std::string what = who + ": instruction \"" + in.name + "\"";
        if (in.name.empty())
            return who + ": an instruction has no name";
        if (static_cast<int>(in.opcode.size()) != d.irLength)
            return what + ": the opcode must be " + std::to_string(d.irLength) + " bits";
        // SelectInstruction stops at the first matching opcode, so a second instruction with the
        // same one could never run.
        if (!opcodes.insert(in.opcode).second)
            return what + ": its opcode is used twice";
        // Done before the register checks, so that a default register is held to the same rules as
        // a named one.
        if (in.reg.empty())
            in.reg = DefaultRegister(in.action);
        const std::string& r = in.reg;
        if (r == kRegIdcode && !d.idcode)
            return what + ": selects IDCODE but the device has none";
        if (r == kRegUsercode && !d.usercode)
            return what + ": selects USERCODE but the device has none";
        if (r == kRegBoundary && d.boundaryLength == 0)
            return what + ": selects BOUNDARY but the device has no boundary register";
        if (r == kRegStatus && d.status.length == 0)
            return what + ": selects STATUS but the device has no status register";
        if ((r == kRegFuseAddress || r == kRegFuseData) && d.fuse.rows == 0)
            return what + ": selects a fuse register but the device has no fuse array";
        if (!IsStandardRegister(r) && !userNames.count(r))
            return what + ": selects the unknown register \"" + r + "\"";
        // Checked apart from the register, because an erasing or securing instruction may select
        // BYPASS and so pass the fuse register test above.
        const bool needsFuse = in.action == Action::Erase || in.action == Action::Program ||
                               in.action == Action::Read || in.action == Action::Address ||
                               in.action == Action::Secure;
        if (needsFuse && d.fuse.rows == 0)
            return what + ": acts on a fuse array but the device has none";
        if ((in.action == Action::Program || in.action == Action::Read) && r != kRegFuseData)
            return what + ": programs and reads go through FUSE_DATA";
        // The key is the current capture value of a register of the device, which is why the
        // cipher has to name one.
        if (!in.cipher.empty() && (r != kRegFuseData || !userNames.count(in.cipher)))
            return what + ": a cipher acts on FUSE_DATA with a register of the device";
        if (in.action == Action::Address && r != kRegFuseAddress)
            return what + ": the address goes through FUSE_ADDRESS";
        if (r == kRegBypass && std::count(in.opcode.begin(), in.opcode.end(), 1) == d.irLength)
            hasBypass = true;
    }
    if (!hasBypass) {
        const Bits ones(d.irLength, 1);
        // The all-ones opcode is present here but selects some other register. When it is absent
        // altogether, a BYPASS instruction is added below.
        if (opcodes.count(ones))
            return who + ": the all-ones opcode must be BYPASS";
        d.instructions.push_back({"BYPASS", ones, kRegBypass, Action::None});
    }
    return std::string();
}

// ---- ShiftRegister ----

void ShiftRegister::Load(const Bits& value)
{
    m_bits = value;
    m_head = 0;
}

void ShiftRegister::Resize(int length)
{
    m_bits.assign(length > 0 ? length : 0, 0);
    m_head = 0;
}

// The bits form a ring: the slot at the head holds the oldest bit, the new bit replaces it and the
// head moves on, so that no other bit has to be moved.
void ShiftRegister::Shift(uint8_t in)
{
    if (m_bits.empty())
        return;
    m_bits[m_head] = in ? 1 : 0;
    if (++m_head == m_bits.size())
        m_head = 0;
}

Bits ShiftRegister::Value() const
{
    // Unrolls the ring from the oldest bit. Three bits a, b, c with x shifted in are stored as x,
    // b, c with the head at 1, and read here as b, c, x.
    Bits out(m_bits.size());
    for (size_t i = 0; i < m_bits.size(); ++i)
        out[i] = m_bits[(m_head + i) % m_bits.size()];
    return out;
}

// ---- SimDevice ----

SimDevice::SimDevice(DeviceDescription description) : m_desc(std::move(description))
{
    m_idcode = m_desc.idcode.value_or(0);
    if (HasFuseArray()) {
        // The array starts out erased. Contents given in the description then replace rows from
        // the first on; rows beyond the array are ignored and rows not given stay erased.
        m_rows.assign(m_desc.fuse.rows, Bits(m_desc.fuse.width, m_desc.fuse.erased));
        for (size_t r = 0; r < m_desc.fuse.contents.size() && r < m_rows.size(); ++r)
            m_rows[r] = m_desc.fuse.contents[r];
    }
    AsyncReset();
}

// Resets the TAP and the instruction only. Programming mode, the busy state, the address, the
// fuses and the security setting all outlast it; PowerOnReset clears the first three of these as
// well.
void SimDevice::AsyncReset()
{
    // A reset in the middle of a scan must release the hook's select, as leaving Shift-DR would
    // have done.
    if (m_shiftHook && m_shiftHook->select)
        m_shiftHook->select(false);
    m_shiftHook = nullptr;
    m_state = TapState::TestLogicReset;
    m_tdo = true;
    m_tdoDriven = false;
    // IDCODE is selected after reset when the device has one, else BYPASS.
    // A device whose description lists no IDCODE instruction still answers
    // with its IDCODE after reset, until the next Update-IR.
    m_ir = Bits(m_desc.irLength, 1);
    bool listed = false;
    if (m_desc.idcode) {
        for (const InstructionDef& in : m_desc.instructions) {
            if (in.reg == kRegIdcode) {
                m_ir = in.opcode;
                listed = true;
                break;
            }
        }
    }
    SelectInstruction();
    if (m_desc.idcode && !listed) {
        // Set after SelectInstruction, which clears the flag and would choose the register from
        // the all-ones opcode.
        m_resetIdcode = true;
        m_drKind = DrKind::Idcode;
    }
}

void SimDevice::PowerOnReset()
{
    // Power loss ends programming mode, the busy state and the address. Fuse rows and the security
    // setting are kept.
    m_enabled = false;
    EndBusy();
    m_address = 0;
    AsyncReset();
}

void SimDevice::SelectInstruction()
{
    // Must be cleared before SelectedRegister is asked below, or that would go on answering
    // IDCODE.
    m_resetIdcode = false;
    // Stays -1 when no opcode matches; the device then behaves as in BYPASS and takes no action.
    m_instruction = -1;
    for (size_t i = 0; i < m_desc.instructions.size(); ++i) {
        if (m_desc.instructions[i].opcode == m_ir) {
            m_instruction = static_cast<int>(i);
            break;
        }
    }
    const std::string reg = SelectedRegister();
    m_userIndex = -1;
    if (reg == kRegIdcode)
        m_drKind = DrKind::Idcode;
    else if (reg == kRegUsercode)
        m_drKind = DrKind::Usercode;
    else if (reg == kRegBoundary)
        m_drKind = DrKind::Boundary;
    else if (reg == kRegStatus)
        m_drKind = DrKind::Status;
    else if (reg == kRegFuseAddress)
        m_drKind = DrKind::FuseAddress;
    else if (reg == kRegFuseData)
        m_drKind = DrKind::FuseData;
    else if (reg == kRegBypass)
        m_drKind = DrKind::Bypass;
    else {
        // A name that isn't standard was checked by CompleteDescription to be one of the device's
        // registers, so the search finds its index, which DrLength and CaptureDr use unchecked.
        m_drKind = DrKind::User;
        for (size_t i = 0; i < m_desc.registers.size(); ++i)
            if (m_desc.registers[i].name == reg)
                m_userIndex = static_cast<int>(i);
    }
}

std::string SimDevice::InstructionName() const
{
    if (m_resetIdcode)
        return kRegIdcode;
    return m_instruction < 0 ? std::string(kRegBypass) : m_desc.instructions[m_instruction].name;
}

std::string SimDevice::SelectedRegister() const
{
    if (m_resetIdcode)
        return kRegIdcode;
    return m_instruction < 0 ? std::string(kRegBypass) : m_desc.instructions[m_instruction].reg;
}

int SimDevice::DrLength() const
{
    switch (m_drKind) {
    case DrKind::Bypass: return 1;
    case DrKind::Idcode:
    case DrKind::Usercode: return 32;
    case DrKind::Boundary: return m_desc.boundaryLength;
    case DrKind::Status: return m_desc.status.length;
    case DrKind::FuseAddress: return m_desc.fuse.addressLength;
    case DrKind::FuseData: return m_desc.fuse.width;
    case DrKind::User: return m_desc.registers[m_userIndex].length;
    }
    return 1;
}

void SimDevice::Rising(bool tms, bool tdi)
{
    // Acts on the state the TAP is in before this edge moves it. The edge that leaves Shift-DR
    // therefore still shifts a bit: 8 bits take seven clocks with TMS low and an eighth with TMS
    // high.
    switch (m_state) {
    case TapState::CaptureDR:
        CaptureDr();
        break;
    case TapState::ShiftDR:
        if (m_shiftHook)
            m_hookOut = m_shiftHook->bit(tdi);
        m_shift.Shift(tdi);
        break;
    case TapState::ShiftIR:
        m_shift.Shift(tdi);
        break;
    case TapState::CaptureIR:
        m_shift.Load(m_desc.irCapture);
        break;
    case TapState::RunTestIdle:
        ++m_stats.idleClocks;
        // Only clocks spent in Run-Test/Idle count towards the end of busy: with clearAfterClocks
        // 3 the third one ends it.
        if (m_busyClocks > 0 && --m_busyClocks == 0)
            EndBusy();
        break;
    default:
        break;
    }
    const TapState before = m_state;
    m_state = NextTapState(m_state, tms);
    // A hook is selected on entry to Shift-DR and released on leaving it, so a scan that pauses
    // releases it and selects it again. Only the device's own registers can have one.
    if (before != TapState::ShiftDR && m_state == TapState::ShiftDR && m_drKind == DrKind::User) {
        auto hook = m_shiftHooks.find(SelectedRegister());
        m_shiftHook = hook != m_shiftHooks.end() ? &hook->second : nullptr;
        // TDO is high on the falling edge after entry, before the hook has seen a bit. Its first
        // answer follows one clock later.
        m_hookOut = true;
        if (m_shiftHook && m_shiftHook->select)
            m_shiftHook->select(true);
    } else if (before == TapState::ShiftDR && m_state != TapState::ShiftDR && m_shiftHook) {
        if (m_shiftHook->select)
            m_shiftHook->select(false);
        m_shiftHook = nullptr;
    }
}

void SimDevice::Falling()
{
    const bool shifting = m_state == TapState::ShiftDR || m_state == TapState::ShiftIR;
    // TDO is driven only in the two shift states and reads high elsewhere. It changes on the
    // falling edge, so the value stays put across the next rising edge.
    m_tdoDriven = shifting;
    m_tdo = shifting ? (m_shiftHook ? m_hookOut : m_shift.Out() != 0) : true;
    // Updates take effect on the falling edge inside the update state, once for each pass through
    // it.
    if (m_state == TapState::UpdateDR)
        UpdateDr();
    else if (m_state == TapState::UpdateIR)
        UpdateIr();
    else if (m_state == TapState::TestLogicReset)
        AsyncReset();
}

void SimDevice::CaptureDr()
{
    switch (m_drKind) {
    case DrKind::Bypass:
        m_shift.Load(Bits(1, 0));
        return;
    case DrKind::Idcode:
        m_shift.Load(BitsFromValue(m_idcode, 32));
        return;
    case DrKind::Usercode:
        m_shift.Load(BitsFromValue(m_desc.usercode.value_or(0), 32));
        return;
    case DrKind::Status:
        // Sampled at capture, so a busy state that ends during the scan shows only in the next
        // one.
        m_shift.Load(Busy() ? m_desc.status.busy : m_desc.status.idle);
        return;
    case DrKind::FuseAddress:
        m_shift.Load(BitsFromValue(m_address, m_desc.fuse.addressLength));
        return;
    case DrKind::FuseData: {
        // Only a reading instruction presents the row. The other instructions on this register
        // capture zeros.
        const bool reading = m_instruction >= 0 && m_desc.instructions[m_instruction].action == Action::Read;
        Bits row(m_desc.fuse.width, 0);
        if (reading) {
            ++m_stats.reads;
            // A secured device, or an address past the last row, reads as zeros, though the read
            // is still counted.
            if (m_address < m_rows.size() && !m_secured)
                row = Ciphered(m_rows[m_address]);
            // Flipped after the cipher, so the wrong bit shows in what leaves the device while the
            // stored fuse stays as it is. A bit number beyond the row has no effect.
            if (m_readbackFault && m_faultBit < m_desc.fuse.width)
                row[m_faultBit] ^= 1;
        }
        m_shift.Load(row);
        return;
    }
    case DrKind::Boundary:
    case DrKind::User: {
        const std::string reg = SelectedRegister();
        auto hook = m_captureHooks.find(reg);
        // The description's value sets the length even when a hook supplies the bits.
        Bits value = m_drKind == DrKind::Boundary ? m_desc.boundaryCapture
                                                  : m_desc.registers[m_userIndex].capture;
        if (hook != m_captureHooks.end() && hook->second) {
            Bits v = hook->second();
            // A hook's value is cut or padded to the register.
            v.resize(value.size(), 0);
            value = std::move(v);
        }
        m_shift.Load(value);
        return;
    }
    }
}

void SimDevice::StartBusy()
{
    // Without a status register nothing could report busy, so such a device finishes at once.
    if (m_desc.status.length == 0)
        return;
    // Clocks, status updates and time are counted side by side, and whichever runs out first ends
    // the busy state. If all three are zero it never begins.
    m_busyClocks = m_desc.status.clearAfterClocks;
    m_busyUpdates = m_desc.status.clearAfterUpdates;
    // A real device finishes after its time whether clocked or not (an SVF
    // RUNTEST with a time and too few clocks waits for it).
    m_busyTimed = m_desc.status.clearAfterTime.count() > 0;
    if (m_busyTimed)
        m_busyUntil = platform::GetClock().Now() + m_desc.status.clearAfterTime;
}

void SimDevice::EndBusy()
{
    m_busyClocks = 0;
    m_busyUpdates = 0;
    m_busyTimed = false;
}

// Looks at the stored fuses themselves, whether secured or not; a device with no rows counts as
// blank.
bool SimDevice::Blank() const
{
    for (const Bits& row : m_rows)
        for (uint8_t bit : row)
            if (bit != m_desc.fuse.erased)
                return false;
    return true;
}

bool SimDevice::Busy() const
{
    // Time that has run out wins over clocks or updates still outstanding. The counters are left
    // alone here, so each caller has to ask through this method rather than test them.
    if (m_busyTimed && platform::GetClock().Now() >= m_busyUntil)
        return false;
    return m_busyClocks > 0 || m_busyUpdates > 0 || m_busyTimed;
}

void SimDevice::UpdateIr()
{
    ++m_stats.irUpdates;
    m_ir = m_shift.Value();
    m_ir.resize(m_desc.irLength, 1);
    SelectInstruction();
    if (m_instruction < 0)
        return;
    // Programming mode is asked for only when the fuse array requires it.
    const bool allowed = m_enabled || !m_desc.fuse.requireEnable;
    // Actions complete in the instruction alone run here. Address, Program, Read and Usercode wait
    // for their data scan.
    switch (m_desc.instructions[m_instruction].action) {
    case Action::Enable:
        m_enabled = true;
        break;
    case Action::Disable:
        m_enabled = false;
        if (m_disableHook)
            m_disableHook();
        break;
    case Action::Erase:
        // An erase that is refused, for want of programming mode or because a busy device blocks
        // it, is counted with the lost programs.
        if (!allowed || (Busy() && m_desc.status.busyBlocks)) {
            ++m_stats.programsLost;
            break;
        }
        // Runs before the rows are cleared, so the hook can still see the old contents.
        if (m_eraseHook)
            m_eraseHook();
        for (Bits& row : m_rows)
            row.assign(row.size(), m_desc.fuse.erased);
        // An erase also lifts the security setting and takes the address back to row 0.
        m_secured = false;
        m_address = 0;
        ++m_stats.erases;
        StartBusy();
        break;
    case Action::Secure:
        if (allowed)
            m_secured = true;
        break;
    default:
        break;
    }
}

void SimDevice::UpdateDr()
{
    ++m_stats.drUpdates;
    const Bits value = m_shift.Value();
    const std::string reg = SelectedRegister();
    // Recorded for each register kind, even when the write is refused further down.
    m_updated[reg] = value;
    const Action action = m_instruction >= 0 ? m_desc.instructions[m_instruction].action : Action::None;
    switch (m_drKind) {
    case DrKind::Status:
        // Counts completed status scans. With clearAfterUpdates 2 the first two polls still
        // capture busy, the second one's update ends it, and the third reads idle.
        if (m_busyUpdates > 0 && --m_busyUpdates == 0)
            EndBusy();
        break;
    case DrKind::FuseAddress:
        m_address = static_cast<uint32_t>(BitsToValue(value));
        break;
    case DrKind::Usercode:
        if (action == Action::Usercode) {
            // Kept in the description, from which CaptureDr takes the USERCODE, so the next scan
            // reads the new value.
            if (m_enabled || !m_desc.fuse.requireEnable)
                m_desc.usercode = static_cast<uint32_t>(BitsToValue(value));
            else
                ++m_stats.programsLost;
        }
        break;
    case DrKind::User:
        // As the USERCODE: a read shifts zeros through, so that only
        // programming mode writes (under requireEnable).
        if (m_desc.registers[m_userIndex].keep && (m_enabled || !m_desc.fuse.requireEnable))
            m_desc.registers[m_userIndex].capture = value;
        break;
    case DrKind::FuseData:
        if (action == Action::Program) {
            const bool allowed = (m_enabled || !m_desc.fuse.requireEnable) && !CipherWithoutKey();
            // A row is lost without programming mode where that is required, without a key for its
            // cipher, while a blocking busy state lasts, or past the last row.
            if (!allowed || (Busy() && m_desc.status.busyBlocks) || m_address >= m_rows.size()) {
                ++m_stats.programsLost;
            } else {
                // Programming moves fuses away from the erased value only.
                Bits& row = m_rows[m_address];
                const Bits plain = Ciphered(value);
                // With erased fuses 0, a row holding 0100 programmed with 0010 becomes 0110: the
                // zeros sent leave the old 1 in place, and only an erase takes it back.
                for (size_t i = 0; i < row.size(); ++i)
                    if (plain[i] != m_desc.fuse.erased)
                        row[i] = plain[i];
                ++m_stats.programs;
                StartBusy();
            }
        }
        // Moves on even when the row was lost, so the rows after it still land where they belong.
        // Reading a row again needs its address set anew.
        if ((action == Action::Program || action == Action::Read) && m_desc.fuse.autoIncrement)
            ++m_address;
        break;
    default:
        break;
    }
    // Called last, when the device already holds the new state, and given the bits as shifted in,
    // before any cipher.
    auto hook = m_updateHooks.find(reg);
    if (hook != m_updateHooks.end() && hook->second)
        hook->second(value);
}

// A part without a key (its key register all zeros) decrypts nothing: what
// goes in through the cipher is lost.
bool SimDevice::CipherWithoutKey() const
{
    if (m_instruction < 0 || m_desc.instructions[m_instruction].cipher.empty())
        return false;
    for (const RegisterDef& r : m_desc.registers)
        if (r.name == m_desc.instructions[m_instruction].cipher)
            return std::find(r.capture.begin(), r.capture.end(), 1) == r.capture.end();
    // No register of that name counts as no key.
    return true;
}

Bits SimDevice::Ciphered(const Bits& row) const
{
    // XOR undoes itself, so this one method serves both programming and reading. It works from the
    // current address, so it has to run before auto-increment moves on.
    if (m_instruction < 0 || m_desc.instructions[m_instruction].cipher.empty())
        return row;
    const std::string& name = m_desc.instructions[m_instruction].cipher;
    for (const RegisterDef& r : m_desc.registers) {
        if (r.name != name || r.capture.empty())
            continue;
        // The key runs on over the rows: row n starts n rows of bits in.
        Bits out = row;
        // With 8-bit rows, row 2 starts at key bit 16. The key repeats once its end is reached.
        const size_t start = static_cast<size_t>(m_address) * row.size();
        for (size_t i = 0; i < out.size(); ++i)
            out[i] ^= r.capture[(start + i) % r.capture.size()];
        return out;
    }
    return row;
}

Bits SimDevice::UpdatedValue(const std::string& reg) const
{
    // A register that has had no Update-DR yet gives an empty value, not zeros.
    auto it = m_updated.find(reg);
    return it == m_updated.end() ? Bits() : it->second;
}

void SimDevice::SetCaptureHook(const std::string& reg, std::function<Bits()> hook)
{
    // Replaces any earlier hook for the register. An empty function turns it off, since CaptureDr
    // tests for one before calling.
    m_captureHooks[reg] = std::move(hook);
}

void SimDevice::SetUpdateHook(const std::string& reg, std::function<void(const Bits&)> hook)
{
    m_updateHooks[reg] = std::move(hook);
}

void SimDevice::SetShiftHook(const std::string& reg, ShiftHook hook)
{
    // The pointer refers to an entry of the map that may be about to change. A scan under way goes
    // on with the plain shift register, and the new hook starts at the next entry to Shift-DR.
    m_shiftHook = nullptr;
    m_shiftHooks[reg] = std::move(hook);
}

void SimDevice::SetFuseRow(int row, const Bits& value)
{
    // Writes the row directly, without asking for programming mode, security or busy and without
    // counting it. A row number outside the array is ignored.
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size())
        return;
    Bits v = value;
    // A short value is filled up with erased fuses and a long one is cut to the row's width.
    v.resize(m_desc.fuse.width, m_desc.fuse.erased);
    m_rows[row] = std::move(v);
}

void SimDevice::SetReadbackFault(bool on, int bit)
{
    m_readbackFault = on;
    // A negative bit number is taken as bit 0.
    m_faultBit = bit < 0 ? 0 : bit;
}

} // namespace sim
