/*
 * Turns a chain plan into a table of segment lengths, from which a segment's place, role and bit
 * count follow. A chain made up wholly of sequential parts gets an explicit slot list; other
 * chains use a fixed pattern of twelve slots per two row steps, worked out from the segment
 * number. For these, Build takes the lengths step by step, lays the UES row over them and then
 * settles the read-backs from the resulting data lengths. That order matters, because each pass
 * uses or overwrites what the one before it left.
 */
#include "converters/qord2i/StreamLayout.h"

#include <algorithm>

namespace qord2i {
namespace {

constexpr Role kStandardSlots[kGroupSlots] = {
    Role::AddressInstruction, Role::AddressBits, Role::DataShift, Role::Data, Role::Program, Role::Verify,
    Role::ReadBack, Role::DataShift, Role::Data, Role::Program, Role::Verify, Role::ReadBack,
};
// Data precedes the address here, so the first data slot is 1 instead of 3; slots 4 to 11 match
// the table above.
constexpr Role kLateSlots[kGroupSlots] = {
    Role::DataShift, Role::Data, Role::AddressInstruction, Role::AddressBits, Role::Program, Role::Verify,
    Role::ReadBack, Role::DataShift, Role::Data, Role::Program, Role::Verify, Role::ReadBack,
};

} // namespace

SlotInfo StreamLayout::Slot(int s) const
{
    if (m_sequential)
        return s >= 0 && s < static_cast<int>(m_slots.size()) ? m_slots[static_cast<size_t>(s)] : SlotInfo{};
    SlotInfo info;
    if (s == 0) {
        info.role = Role::Identification;
    } else if (s == 8) {
        info.role = Role::BulkErase;
    } else if (s == m_last && s >= kHeaderSegments) {
        info.role = Role::Final;
    } else if (s >= kHeaderSegments && s < m_last) {
        info.group = (s - kHeaderSegments) / kGroupSlots;
        info.slot = (s - kHeaderSegments) % kGroupSlots;
        // Slots 0 to 6 serve the even step and 7 to 11 the odd one: segment 29 lies 20 past the
        // header, so it is group 1, slot 8, step 3.
        info.step = 2 * info.group + (info.slot <= 6 ? 0 : 1);
        info.role = (m_late ? kLateSlots : kStandardSlots)[info.slot];
    }
    return info;
}

int32_t StreamLayout::DataLength(const ChainPlan& plan, const DeviceRecord& d, int t) const
{
    const int r = plan.EffectiveRowSteps(d);
    if (!d.Active() || t > r)
        return 0;
    switch (d.Class()) {
    case PartClass::V22: {
        const bool doubled = plan.Doubled(d);
        return (t == (doubled ? 88 : 44) || (doubled && t == 89)) ? 20 : 138;
    }
    case PartClass::Nesko:
        return 24;
    case PartClass::Sequential: // laid out on its own
    case PartClass::AddressRegister:
        break;
    }
    // As an example of the tests below, with r = 90 a late and doubled part of another device code
    // is empty at steps 86, 88, 89 and 90 and full at 87.
    if (d.deviceCode == kDeviceCode67 && t == r)
        return 32;
    if (d.deviceCode == kDeviceCode67 && t == r - 2)
        return 0;
    if (t == r)
        return 0;
    if (m_late && (t == r - 1 || t == r - 2))
        return 0;
    if (m_late && plan.Doubled(d) && t == r - 4)
        return 0;
    return d.stepBits;
}

int32_t StreamLayout::StepLength(const ChainPlan& plan, Role role, int t) const
{
    switch (role) {
    case Role::AddressInstruction:
        // The last step gets its address instruction from LayOutUesRow, and only if that step
        // holds the UES row.
        return plan.access && t != m_tMax ? m_instructionBits : 0;
    case Role::AddressBits: {
        int32_t bits = 0;
        for (const DeviceRecord& d : plan.devices) {
            // Step 0 adds up the address bits; later steps set a single bit however many devices
            // are active. Registers of 44 and 102 bits give 146, then 1.
            if (d.IsAddressRegister() && d.Active() && t < plan.EffectiveRowSteps(d))
                bits = t == 0 ? bits + d.Row().addressBits : 1;
        }
        return bits;
    }
    case Role::DataShift:
    case Role::Verify:
        return m_instructionBits;
    case Role::Program:
        return plan.ProgrammingRun() ? m_instructionBits : 0;
    case Role::Data: {
        int32_t bits = 0;
        for (const DeviceRecord& d : plan.devices)
            bits += DataLength(plan, d, t);
        return bits;
    }
    default:
        return 0;
    }
}

// LayOutUesRow counts on this guard: with m_tMax 0 some of its offsets reach segment 8, whose bulk
// erase length must survive, or fall below 0.
void StreamLayout::Set(int s, int32_t length)
{
    if (s >= kHeaderSegments && s < m_last)
        m_lengths[s] = length;
}

void StreamLayout::LayOutUesRow(const ChainPlan& plan)
{
    m_ues = -1;
    // An even m_tMax puts the last step alone in the last group. For m_tMax 4 that group starts at
    // segment 33, so m_ues is 36, or 34 in the late order.
    if (!plan.access || !(plan.ProgrammingRun() || plan.VerifyRun()) || m_tMax % 2 != 0)
        return;
    const bool hasRow = std::any_of(plan.devices.begin(), plan.devices.end(), [&](const DeviceRecord& d) {
        return d.IsAddressRegister() && d.Active() && plan.EffectiveRowSteps(d) == m_tMax;
    });
    if (!hasRow)
        return;
    m_ues = DataSlot(m_tMax / 2, false);
    int32_t ues = 0;
    int32_t addressBits = 0;
    for (const DeviceRecord& d : plan.devices) {
        addressBits += d.Row().addressBits;
        if (d.IsAddressRegister() && d.Active() && plan.EffectiveRowSteps(d) <= m_tMax)
            ues += d.deviceCode == kDeviceCode67 ? 32 : d.stepBits;
    }
    m_uesLaidOut = ues;
    m_lengths[m_ues] = ues;
    if (m_late) {
        // The read-back that closes the previous group sits at m_ues - 2 and carries an
        // instruction; the loop below empties the other eleven slots of that group. The address
        // slots come after the data.
        Set(m_ues - 2, m_instructionBits);
        Set(m_ues + 1, m_instructionBits);
        Set(m_ues + 2, addressBits);
        for (int s = m_ues - 13; s <= m_ues - 3; ++s)
            Set(s, 0);
    } else {
        // Offset -4 is the previous group's closing read-back; -3 and -2 are this group's own
        // address slots.
        Set(m_ues - 4, m_instructionBits);
        Set(m_ues - 3, m_instructionBits);
        Set(m_ues - 2, addressBits);
    }
}

// A read-back gets an instruction where the next data slot's length differs from the one before
// it, which reference tracks. Data lengths of 138, 138 and 20 leave the first read-back empty and
// fill the second. A next slot at or past m_last counts as 0, so data that runs to the end is read
// back too.
void StreamLayout::SettleReadBacks(const ChainPlan& plan)
{
    int32_t reference = Length(m_late ? 10 : 12);
    for (int s = kHeaderSegments; s < m_last; ++s) {
        const SlotInfo info = Slot(s);
        // In wide mode slot 6 is cleared and then decided again below from the next group's data.
        // Slot 11 compares with that same data, finds no change and stays empty.
        if (plan.wideMode && info.slot >= 6 && (m_ues < 0 || s < m_ues))
            m_lengths[s] = 0;
        if (info.role != Role::ReadBack)
            continue;
        int next;
        if (info.slot == 6)
            next = plan.wideMode ? DataSlot(info.group + 1, false) : DataSlot(info.group, true);
        else
            next = DataSlot(info.group + 1, false);
        const int32_t nextLength = next < m_last ? m_lengths[next] : 0;
        const bool leftAlone = m_late && next == m_ues;
        if (!leftAlone && nextLength != reference)
            m_lengths[s] = m_instructionBits;
        // The clearing above also removed the instruction that LayOutUesRow had put in slot 11, so
        // slot 6 takes it over even when the lengths are equal.
        if (!m_late && plan.wideMode && info.slot == 6 && next == m_ues)
            m_lengths[s] = m_instructionBits;
        reference = nextLength;
    }
}

bool TakesPart(const DeviceRecord& d, int phase)
{
    return phase == 0 ? d.opClass == kClassProgram : d.Active();
}

int32_t StreamLayout::SequentialLength(const ChainPlan& plan, const SlotInfo& info) const
{
    int32_t bits = 0;
    switch (info.role) {
    case Role::AddressBits:
        for (const DeviceRecord& d : plan.devices)
            bits += TakesPart(d, info.group) ? d.Row().addressBits : 1;
        return bits;
    case Role::Data:
        // There is no TakesPart test here: a device that sits out still fills its data register,
        // so data scans are equally long in both phases.
        for (const DeviceRecord& d : plan.devices)
            bits += d.Row().stepBits;
        return bits;
    case Role::AddressInstruction:
    case Role::DataShift:
    case Role::Program:
    case Role::Verify:
        return m_instructionBits;
    default:
        return 0;
    }
}

// Program: the address set to 0, then each row shifted in and programmed.
// Verify: the address set to 0 and the first row's data shifted in; then
// each row is loaded and shifted out while the next row's data goes in, so
// that it is compared with the data shifted in before it.
void StreamLayout::BuildSequential(const ChainPlan& plan)
{
    const int n = static_cast<int>(plan.devices.size());
    m_sequential = true;
    m_instructionBits = kInstructionBits * n;
    m_slots.assign(kHeaderSegments, SlotInfo{});
    m_slots[0].role = Role::Identification;
    m_slots[8].role = Role::BulkErase;
    const auto add = [this](Role role, int phase, int row) { m_slots.push_back({role, phase, -1, row}); };
    const auto any = [&plan](int phase) {
        return std::any_of(plan.devices.begin(), plan.devices.end(),
                           [phase](const DeviceRecord& d) { return TakesPart(d, phase); });
    };
    if (any(0)) {
        add(Role::AddressInstruction, 0, -1);
        add(Role::AddressBits, 0, -1);
        for (int t = 0; t < plan.rowStepsMax; ++t) {
            add(Role::DataShift, 0, t);
            add(Role::Data, 0, t);
            add(Role::Program, 0, t);
        }
    }
    if (any(1)) {
        add(Role::AddressInstruction, 1, -1);
        add(Role::AddressBits, 1, -1);
        add(Role::DataShift, 1, -1);
        add(Role::Data, 1, -1);
        for (int t = 0; t < plan.rowStepsMax; ++t) {
            add(Role::Verify, 1, t);
            add(Role::DataShift, 1, t);
            add(Role::Data, 1, t);
        }
    }
    // No Final slot is added. Two rows with both phases make 9 + 8 + 10 = 27 segments, so m_last
    // is 26; with neither phase only the header remains.
    m_last = static_cast<int>(m_slots.size()) - 1;
    m_lengths.assign(m_slots.size(), 0);
    m_lengths[0] = 8 + 8 * n;
    m_lengths[8] = plan.ProgrammingRun() ? m_instructionBits : 0;
    for (size_t s = kHeaderSegments; s < m_slots.size(); ++s)
        m_lengths[s] = SequentialLength(plan, m_slots[s]);
    m_longest = 0;
    for (int32_t length : m_lengths)
        m_longest = std::max(m_longest, static_cast<uint32_t>(length));
}

void StreamLayout::Build(const ChainPlan& plan)
{
    m_sequential = false;
    m_slots.clear();
    m_ues = -1;
    m_uesLaidOut = 0;
    if (!plan.devices.empty() && std::all_of(plan.devices.begin(), plan.devices.end(),
                                             [](const DeviceRecord& d) { return d.IsSequential(); })) {
        m_late = false;
        m_tMax = plan.tMax;
        BuildSequential(plan);
        return;
    }
    const int n = static_cast<int>(plan.devices.size());
    m_late = plan.late;
    m_instructionBits = kInstructionBits * n;
    m_tMax = plan.tMax;
    // Slot reads m_late and m_last, so both must be set before the loop below. Two steps fill
    // twelve slots but a lone last step takes seven, hence the extra one: m_tMax 3 gives 33 and 4
    // gives 40.
    m_last = kHeaderSegments + 6 * (m_tMax + 1) + (m_tMax % 2 == 0 ? 1 : 0);
    m_lengths.assign(m_last + 1, 0);
    m_lengths[0] = 8 + 8 * n;
    m_lengths[8] = plan.ProgrammingRun() ? m_instructionBits : 0;
    for (int s = kHeaderSegments; s < m_last; ++s) {
        const SlotInfo info = Slot(s);
        m_lengths[s] = StepLength(plan, info.role, info.step);
    }
    m_lengths[m_last] = plan.access ? m_instructionBits : 0;
    m_uesLaidOut = 0;
    LayOutUesRow(plan);
    SettleReadBacks(plan);
    m_longest = 0;
    for (int32_t length : m_lengths)
        m_longest = std::max(m_longest, static_cast<uint32_t>(length));
}

} // namespace qord2i
