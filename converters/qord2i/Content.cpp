// What each device writes into the segments of the packed stream.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "converters/qord2i/Packing.h"

namespace qord2i {
namespace {

// Instruction codes of the chain's devices.
enum Code {
    kAddressShift = 1,
    kDataShift = 2,
    kBulkEraseShort = 3,
    kProgram = 7,
    kProgramSecondHalf = 8,
    kProgramSecurity = 9,
    kVerify = 10,
    kVerifySecondHalf = 11,
    // Sent by a device that sits out a step, so that it still fills its share of the instruction
    // segment.
    kPassThrough = 14,
    kProgramUes = 15,
    kBulkErase = 16,
    kVerifyUes = 17,
    kArchitectureShift = 20,
};

// The contribution of one device, segment by segment, with its own read
// position in its fuse buffer.
class Contributor {
public:
    // The arguments are kept by reference and must outlive the object. m_ar is declared ahead of
    // m_writesUes because members are initialised in declaration order and the latter reads it.
    Contributor(const ChainPlan& plan, const StreamLayout& layout, const FuseBuffer& fuses, const DeviceRecord& d)
        : m_plan(plan), m_layout(layout), m_fuses(fuses), m_d(d), m_r(plan.EffectiveRowSteps(d)),
          m_doubled(plan.Doubled(d)), m_ar(d.IsAddressRegister()),
          m_writesUes(m_ar && d.uesFlag && layout.UesRow() >= 0)
    {
    }

    // Call it with rising segment numbers: outside the sequential layout the fuse data continues
    // from where the previous segment stopped.
    void Contribute(int s, std::vector<uint8_t>& out);

private:
    // The lowest bit goes first, so 44 in 6 bits is written as 0, 0, 1, 1, 0, 1.
    void Number(int value, int bits, std::vector<uint8_t>& out) const
    {
        for (int b = 0; b < bits; ++b)
            out.push_back(static_cast<uint8_t>((value >> b) & 1));
    }
    void Instruction(int code, std::vector<uint8_t>& out) const { Number(code, kInstructionBits, out); }
    // A negative count writes nothing, which lets callers pass a plain difference as padding.
    void Ones(int count, std::vector<uint8_t>& out) const { out.insert(out.end(), std::max(count, 0), 1); }
    // Beyond the end of the buffer the bits are zeros, but the read position still moves on.
    void Fuses(int count, std::vector<uint8_t>& out)
    {
        for (int i = 0; i < count; ++i, ++m_fuse)
            out.push_back(m_fuse < kFuseBufferFuses && m_fuses.Get(m_fuse) ? 1 : 0);
    }

    // Steps of an address-register part that carry no fuse row. With m_r 20 in the late layout
    // these are 18, 19 and everything from 20 up; a doubled part also leaves out 16, though not
    // 17.
    bool Excluded(int rb) const
    {
        const bool late = m_plan.late;
        return rb >= m_r || (late && rb >= m_r - 2) || (late && m_doubled && rb == m_r - 4);
    }
    bool UesMode(int rb) const { return m_writesUes && rb >= m_plan.tMax; }

    int BulkErase() const;
    int AddressInstruction(int s, const SlotInfo& info) const;
    void AddressBits(int s, const SlotInfo& info, std::vector<uint8_t>& out) const;
    int Shift(int rb) const;
    void Data(int s, int rb, std::vector<uint8_t>& out);
    void V22Row(int rb, std::vector<uint8_t>& out);
    void ContributeSequential(const SlotInfo& info, std::vector<uint8_t>& out) const;
    void SequentialRow(int address, std::vector<uint8_t>& out) const;
    void NeskoRow(int rb, std::vector<uint8_t>& out);
    void UesRow(std::vector<uint8_t>& out);
    int ProgramOrVerify(const SlotInfo& info, bool program) const;

    const ChainPlan& m_plan;
    const StreamLayout& m_layout;
    const FuseBuffer& m_fuses;
    const DeviceRecord& m_d;
    const int m_r;
    const bool m_doubled;
    const bool m_ar;
    const bool m_writesUes;
    uint32_t m_fuse = 0;
};

// A device that is only verified keeps its contents; programming implies an erase even without the
// erase operation.
int Contributor::BulkErase() const
{
    if (m_d.opClass != kClassProgram && !m_d.Erased())
        return kPassThrough;
    return m_ar ? kBulkErase : kBulkEraseShort;
}

// The tests run from general to special and each may overrule the ones before it, so their order
// matters.
int Contributor::AddressInstruction(int s, const SlotInfo& info) const
{
    const int rb = info.step;
    int code = m_ar && m_d.Active() && rb < m_r ? kAddressShift : kPassThrough;
    if (m_plan.wideMode && !m_d.IsWide() && info.group % 2 == 0)
        code = kPassThrough;
    // In the late layout the last steps shift no address. With m_r 20 a wide part passes at 18 and
    // 19, any other part at 17 as well.
    if (m_plan.late && (rb == m_r - 1 || rb == m_r - 2 || (!m_d.IsWide() && rb == m_r - 3)))
        code = kPassThrough;
    // This applies to address-register parts whether or not they are active, since it replaces the
    // result of the activity test above.
    if (s == m_layout.UesAddressInstruction() && m_ar)
        code = IsShortAddress(m_d.deviceCode) ? kAddressShift : kPassThrough;
    if (m_d.deviceCode == kDeviceCode67 && rb == m_r)
        code = kPassThrough;
    return code;
}

void Contributor::AddressBits(int s, const SlotInfo& info, std::vector<uint8_t>& out) const
{
    if (!m_ar)
        return;
    const int bits = m_d.Row().addressBits;
    if (s == m_layout.UesAddressBits()) {
        out.insert(out.end(), bits, 0);
        return;
    }
    // The address bits are sent in group 0 alone. The test for zero bits also keeps bits - 1 from
    // turning into a huge count below.
    if (!m_d.Active() || info.step >= m_r || info.group != 0 || bits == 0)
        return;
    // A single one follows the zeros: 10 address bits give nine zeros and then the one.
    out.insert(out.end(), bits - 1, 0);
    out.push_back(1);
}

// Serves both the shift before programming and the read back, so the two agree on which steps a
// device takes part in.
int Contributor::Shift(int rb) const
{
    if (!m_d.Active())
        return kPassThrough;
    if (UesMode(rb))
        return m_d.deviceCode == kDeviceCode67 ? kVerifyUes : kDataShift;
    if (m_d.Class() == PartClass::V22) {
        const int architecture = m_doubled ? 88 : 44;
        if (rb < architecture)
            return kDataShift;
        if (rb == architecture || (m_doubled && rb == 89))
            return kArchitectureShift;
        // The last steps, including step m_r itself, shift data again. With m_r 46 and no doubling
        // these are 45 and 46, right after the architecture row at 44.
        if (rb <= m_r && rb >= m_r - (m_doubled ? 2 : 1))
            return kDataShift;
        return kPassThrough;
    }
    // Parts without an address register have one more step, at m_r itself.
    if (m_ar ? rb >= m_r : rb > m_r)
        return kPassThrough;
    if (m_ar && m_plan.late && (rb == m_r - 1 || rb == m_r - 2 || (m_doubled && rb == m_r - 4)))
        return kPassThrough;
    return kDataShift;
}

// Apart from the 20-bit architecture row, each row comes to 138 bits: 132 of fuses or ones and a
// 6-bit row number. In a doubled part two steps share a number, so steps 6 and 7 both carry 3.
void Contributor::V22Row(int rb, std::vector<uint8_t>& out)
{
    const int row = m_doubled ? rb / 2 : rb;
    if (rb == m_r) {
        Ones(132, out);
        Number(61, 6, out);
    } else if (rb == (m_doubled ? 88 : 44) || (m_doubled && rb == 89)) {
        Fuses(20, out);
    } else if (rb == (m_doubled ? 90 : 45)) {
        Fuses(64, out);
        Ones(68, out);
        Number(44, 6, out);
    } else {
        Fuses(132, out);
        Number(row, 6, out);
    }
}

// Mixes fixed bits, row number and fuses within 24 bits. Row 5 has ones in bits 0 to 4, fuses in 5
// to 15, ones in 16 and 17, the number 5 in 18 to 21 and zeros in 22 and 23. Row 13 takes fuses
// for bits 0 to 21 and carries 13 - 12 = 1 in the top two.
void Contributor::NeskoRow(int rb, std::vector<uint8_t>& out)
{
    const int v = m_doubled ? rb / 2 : rb;
    for (int b = 0; b < 24; ++b) {
        if (b <= 4 && v <= 10)
            out.push_back(1);
        else if ((b == 16 || b == 17) && v <= 12)
            out.push_back(1);
        else if (b >= 18 && b <= 21 && v <= 12)
            out.push_back(static_cast<uint8_t>((v >> (b - 18)) & 1));
        else if (b >= 22)
            out.push_back(v <= 11 ? 0 : static_cast<uint8_t>(((v - 12) >> (b - 22)) & 1));
        else
            Fuses(1, out);
    }
}

// Fuses come first and padding last for the codes listed with ones, while the default puts the
// padding first. Either way the row fills the step width d; kDeviceCode67 writes its 32 fuses
// unpadded.
void Contributor::UesRow(std::vector<uint8_t>& out)
{
    const int d = m_d.stepBits;
    switch (m_d.deviceCode) {
    case 120:
    case 121:
        Fuses(161, out);
        Ones(d - 161, out);
        break;
    case 119:
        Fuses(129, out);
        Ones(d - 129, out);
        break;
    case kDeviceCode67:
        Fuses(32, out);
        break;
    default:
        Ones(d - m_d.Row().uesBits, out);
        Fuses(m_d.Row().uesBits, out);
        break;
    }
}

void Contributor::Data(int s, int rb, std::vector<uint8_t>& out)
{
    // Tested before the activity check, because m_writesUes does not depend on the operation.
    if (m_writesUes && s == m_layout.UesRow()) {
        UesRow(out);
        return;
    }
    if (!m_d.Active() || rb > m_r)
        return;
    switch (m_d.Class()) {
    case PartClass::V22:
        V22Row(rb, out);
        break;
    case PartClass::Nesko:
        NeskoRow(rb, out);
        break;
    case PartClass::AddressRegister:
        // An excluded step reads no fuses, so the next row that is sent continues at the right
        // place in the buffer.
        if (!Excluded(rb))
            Fuses(m_d.stepBits, out);
        break;
    case PartClass::Sequential: // laid out on its own
        break;
    }
}

// Programming involves the program devices alone, whereas verifying also covers them besides the
// verify devices. The code is picked by part class first; exclusion and then the UES step may
// replace it.
int Contributor::ProgramOrVerify(const SlotInfo& info, bool program) const
{
    const int rb = info.step;
    const bool takesPart = program ? m_d.opClass == kClassProgram : m_d.Active();
    const int first = program ? kProgram : kVerify;
    const int second = program ? kProgramSecondHalf : kVerifySecondHalf;
    const bool secondSlot = info.slot >= 7;
    int code;
    if (!takesPart || rb > m_r) {
        code = kPassThrough;
    } else if (m_d.Class() == PartClass::V22) {
        // The security row: programmed only with the security flag; verified
        // only in wide-row mode with it.
        const bool skip = rb == m_r && (!m_d.securityFlag || (!program && !m_plan.wideMode));
        code = skip ? kPassThrough : first;
    } else if (m_ar && m_plan.wideMode && !m_d.IsWide()) {
        const bool even = info.group % 2 == 0;
        // Odd groups swap the halves. In an even group slots from 7 on get the second half, in an
        // odd group the slots below 7 do.
        code = (secondSlot == even) ? second : first;
    } else if (m_ar && !m_plan.wideMode && secondSlot) {
        code = second;
    } else {
        code = first;
    }
    if (takesPart && rb <= m_r && m_ar && Excluded(rb))
        code = kPassThrough;
    // Comes last because UES steps lie at tMax or beyond, where the tests above have already
    // settled on a pass or a plain row code.
    if (UesMode(rb))
        code = program ? (m_d.opClass == kClassProgram ? kProgramUes : kPassThrough) : kVerifyUes;
    return code;
}

// The row at an address: the part takes the file's rows from its last one
// on, as its algorithm programs them, each row's first fuse shifted first;
// past the last row, ones.
void Contributor::SequentialRow(int address, std::vector<uint8_t>& out) const
{
    const int rows = m_d.rowSteps;
    if (address >= rows) {
        out.insert(out.end(), static_cast<size_t>(m_d.stepBits), 1);
        return;
    }
    // The position is computed from the address instead of m_fuse, so rows can be asked for in any
    // order. With 4 rows of 10 bits, address 0 starts at fuse 30 and address 3 at fuse 0.
    const auto first = static_cast<uint32_t>(rows - 1 - address) * static_cast<uint32_t>(m_d.stepBits);
    for (int i = 0; i < m_d.stepBits; ++i) {
        const uint32_t fuse = first + static_cast<uint32_t>(i);
        out.push_back(fuse < kFuseBufferFuses && m_fuses.Get(fuse) ? 1 : 0);
    }
}

void Contributor::ContributeSequential(const SlotInfo& info, std::vector<uint8_t>& out) const
{
    const bool part = TakesPart(m_d, info.group);
    switch (info.role) {
    case Role::Identification:
        Number(m_d.deviceCode & 0xFF, 8, out);
        break;
    case Role::BulkErase:
        Instruction(m_d.opClass == kClassProgram || m_d.Erased() ? kBulkEraseShort : kPassThrough, out);
        break;
    case Role::AddressInstruction:
        Instruction(part ? kAddressShift : kPassThrough, out);
        break;
    case Role::AddressBits:
        // A device that sits out adds a single one bit here in place of its address field.
        out.insert(out.end(), static_cast<size_t>(part ? m_d.Row().addressBits : 1), part ? 0 : 1);
        break;
    case Role::DataShift:
        Instruction(kDataShift, out);
        break;
    case Role::Data:
        // The width comes from the part table because the record's own stepBits is zero for an
        // inactive device.
        if (!part)
            out.insert(out.end(), static_cast<size_t>(m_d.Row().stepBits), 1);
        else
            SequentialRow(info.group == 0 ? info.step : info.step + 1, out);
        break;
    case Role::Program:
        Instruction(part ? kProgram : kPassThrough, out);
        break;
    case Role::Verify:
        Instruction(part ? kVerify : kPassThrough, out);
        break;
    default:
        break;
    }
}

// Appends this device's bits for one segment. It may add none, as for an empty header or a step
// the device has no data for.
void Contributor::Contribute(int s, std::vector<uint8_t>& out)
{
    const SlotInfo info = m_layout.Slot(s);
    if (m_layout.Sequential()) {
        ContributeSequential(info, out);
        return;
    }
    switch (info.role) {
    case Role::Identification:
        Number(m_d.deviceCode & 0xFF, 8, out);
        break;
    case Role::HeaderEmpty:
        break;
    case Role::BulkErase:
        Instruction(BulkErase(), out);
        break;
    case Role::AddressInstruction:
        Instruction(AddressInstruction(s, info), out);
        break;
    case Role::AddressBits:
        AddressBits(s, info, out);
        break;
    case Role::DataShift:
    case Role::ReadBack:
        Instruction(Shift(info.step), out);
        break;
    case Role::Data:
        Data(s, info.step, out);
        break;
    case Role::Program:
        Instruction(ProgramOrVerify(info, true), out);
        break;
    case Role::Verify:
        Instruction(ProgramOrVerify(info, false), out);
        break;
    case Role::Final: {
        // Only address-register parts secure themselves here; V22 parts have a security row among
        // their steps.
        const bool secure = m_ar && m_d.opClass == kClassProgram && m_d.securityFlag;
        Instruction(secure ? kProgramSecurity : kPassThrough, out);
        break;
    }
    }
}

} // namespace

void Packing::WriteDevice(const DeviceRecord& d)
{
    // A new contributor per device starts reading at fuse 0 again.
    Contributor contributor(m_plan, m_layout, m_fuses, d);
    std::vector<uint8_t> bits;
    for (int s = 0; s < m_layout.SegmentCount(); ++s) {
        const int32_t length = m_layout.Length(s);
        // Skipped segments do not reach the contributor, so they use up no fuses.
        if (length == 0)
            continue;
        bits.clear();
        contributor.Contribute(s, bits);
        // A device never writes past its segment into the next one.
        const uint64_t end = m_positions[s] + static_cast<uint64_t>(length);
        for (uint8_t bit : bits) {
            if (m_cursors[s] >= end)
                break;
            // The cursors outlast this call, so the next device continues in each segment where
            // this one stopped. The order of the calls is thus the order of the devices in the
            // stream.
            m_stream.Set(m_cursors[s]++, bit != 0);
        }
    }
}

} // namespace qord2i
