#pragma once

#include <cstdint>
#include <vector>

#include "converters/qord2i/ChainList.h"

namespace qord2i {

constexpr int kHeaderSegments = 9;
constexpr int kGroupSlots = 12;
constexpr int kInstructionBits = 5;

// What a segment of the packed stream is for.
enum class Role {
    Identification,
    HeaderEmpty,
    BulkErase,
    AddressInstruction,
    AddressBits,
    DataShift,
    Data,
    Program,
    Verify,
    ReadBack,
    Final,
};

// Where a segment lies: its role, and after the header its row group, slot
// and row step. In a sequential layout the group is the phase (0 program,
// 1 verify) and the step the row (-1 before the rows).
struct SlotInfo {
    Role role = Role::HeaderEmpty;
    int group = -1;
    int slot = -1;
    int step = -1;
};

// Whether a device takes part in a phase of a sequential layout (0 program,
// 1 verify). One that does not stands in bypass while the address is set,
// and shifts ones through its data register in the data scans: its data
// register keeps what it was given, where a one-bit bypass register would
// take a bit at each of the other parts' pulse clocks and fail the compare.
bool TakesPart(const DeviceRecord& d, int phase);

// The segments of a packed stream and their lengths in bits, laid out before
// any bit is written.
class StreamLayout {
public:
    void Build(const ChainPlan& plan);

    int Last() const { return m_last; } // S
    int SegmentCount() const { return m_last + 1; }
    int UesRow() const { return m_ues; } // -1 when the chain has none
    int UesAddressInstruction() const { return m_ues < 0 ? -1 : m_late ? m_ues + 1 : m_ues - 3; }
    int UesAddressBits() const { return m_ues < 0 ? -1 : m_late ? m_ues + 2 : m_ues - 2; }
    int32_t UesLaidOut() const { return m_uesLaidOut; }
    uint32_t Longest() const { return m_longest; }
    bool Late() const { return m_late; }
    // A chain of sequential parts: the rows are programmed in turn from
    // address 0, then loaded and read back in turn.
    bool Sequential() const { return m_sequential; }

    SlotInfo Slot(int s) const;
    // The data slot of a group (first or second step); may lie beyond S.
    int DataSlot(int group, bool second) const { return kHeaderSegments + kGroupSlots * group + (second ? 8 : m_late ? 1 : 3); }
    int LastGroup() const { return (m_last - 10) / kGroupSlots; }

    std::vector<int32_t>& Lengths() { return m_lengths; }
    const std::vector<int32_t>& Lengths() const { return m_lengths; }
    int32_t Length(int s) const { return s >= 0 && s <= m_last ? m_lengths[s] : 0; }

private:
    int32_t StepLength(const ChainPlan& plan, Role role, int step) const;
    int32_t DataLength(const ChainPlan& plan, const DeviceRecord& d, int step) const;
    void LayOutUesRow(const ChainPlan& plan);
    void SettleReadBacks(const ChainPlan& plan);
    void Set(int s, int32_t length);
    void BuildSequential(const ChainPlan& plan);
    int32_t SequentialLength(const ChainPlan& plan, const SlotInfo& info) const;

    bool m_late = false;
    bool m_sequential = false;
    std::vector<SlotInfo> m_slots; // a sequential layout's segments
    int m_instructionBits = 0; // 5n
    int m_tMax = 0;
    int m_last = 0;
    int m_ues = -1;
    int32_t m_uesLaidOut = 0;
    uint32_t m_longest = 0;
    std::vector<int32_t> m_lengths;
};

} // namespace qord2i
