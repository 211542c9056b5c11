#include "converters/qord2i/StreamLayout.h"

#include <algorithm>

namespace qord2i {
namespace {

constexpr Role kStandardSlots[kGroupSlots] = {
    Role::AddressInstruction, Role::AddressBits, Role::DataShift, Role::Data, Role::Program, Role::Verify,
    Role::ReadBack, Role::DataShift, Role::Data, Role::Program, Role::Verify, Role::ReadBack,
};
constexpr Role kLateSlots[kGroupSlots] = {
    Role::DataShift, Role::Data, Role::AddressInstruction, Role::AddressBits, Role::Program, Role::Verify,
    Role::ReadBack, Role::DataShift, Role::Data, Role::Program, Role::Verify, Role::ReadBack,
};

} // namespace

SlotInfo StreamLayout::Slot(int s) const
{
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
    case PartClass::AddressRegister:
        break;
    }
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
        return plan.access && t != m_tMax ? m_instructionBits : 0;
    case Role::AddressBits: {
        int32_t bits = 0;
        for (const DeviceRecord& d : plan.devices) {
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

void StreamLayout::Set(int s, int32_t length)
{
    if (s >= kHeaderSegments && s < m_last)
        m_lengths[s] = length;
}

void StreamLayout::LayOutUesRow(const ChainPlan& plan)
{
    m_ues = -1;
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
        Set(m_ues - 2, m_instructionBits);
        Set(m_ues + 1, m_instructionBits);
        Set(m_ues + 2, addressBits);
        for (int s = m_ues - 13; s <= m_ues - 3; ++s)
            Set(s, 0);
    } else {
        Set(m_ues - 4, m_instructionBits);
        Set(m_ues - 3, m_instructionBits);
        Set(m_ues - 2, addressBits);
    }
}

void StreamLayout::SettleReadBacks(const ChainPlan& plan)
{
    int32_t reference = Length(m_late ? 10 : 12);
    for (int s = kHeaderSegments; s < m_last; ++s) {
        const SlotInfo info = Slot(s);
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
        if (!m_late && plan.wideMode && info.slot == 6 && next == m_ues)
            m_lengths[s] = m_instructionBits;
        reference = nextLength;
    }
}

void StreamLayout::Build(const ChainPlan& plan)
{
    const int n = static_cast<int>(plan.devices.size());
    m_late = plan.late;
    m_instructionBits = kInstructionBits * n;
    m_tMax = plan.tMax;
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
