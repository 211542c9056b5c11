/*
 * Turns a chain list and its fuse files into one bit stream cut into segments. Pack first lays out
 * every segment at full length, then goes through the devices from last to first, reading each
 * active one's fuse file into the shared m_fuses before WriteDevice runs for it. Finish then works
 * out which segments can shrink or go, and Repack closes the gaps. Positions always derive from
 * the layout's lengths, so SetPositions has to follow any change to them.
 */
#include "converters/qord2i/Packing.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "converters/qord2i/qorD2i.h"

namespace qord2i {
namespace {

constexpr int kStx = 0x02;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

bool IsTextCharacter(int c)
{
    return (c >= 0x20 && c <= 0x7E) || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The 22V10's rows are the columns of its fuse map.
void ReorderV22(FuseBuffer& fuses)
{
    constexpr uint32_t kMapped = 5808;
    constexpr uint32_t kArchitectureEnd = 5828;
    constexpr uint32_t kAll = 5892;
    // Targets overlap fuses not yet moved, so the move reads from a copy.
    std::vector<uint8_t> source(kAll);
    for (uint32_t a = 0; a < kAll; ++a)
        source[a] = fuses.Get(a);
    for (uint32_t a = 0; a < kMapped; ++a)
        fuses.Set((a % 44) * 132 + a / 44, source[a]);
    // Each pair of these 20 fuses trades places, 5808 with 5809 and so on; fuses from 5828 on stay
    // where they are.
    for (uint32_t a = kMapped; a < kArchitectureEnd; ++a)
        fuses.Set(a % 2 == 0 ? a + 1 : a - 1, source[a]);
}

// The code-67 part takes its rows in reverse group order.
void ReverseRows(FuseBuffer& fuses, uint32_t rows, uint32_t rowBits)
{
    // With 99 rows there are 49 swaps and the middle row stays put. Row 0 trades with row 98,
    // which starts at fuse 98 * 4688 = 459424.
    for (uint32_t k = 0; k < rows / 2; ++k) {
        const uint32_t a = k * rowBits;
        const uint32_t b = (rows - 1 - k) * rowBits;
        for (uint32_t i = 0; i < rowBits; ++i) {
            const bool x = fuses.Get(a + i);
            fuses.Set(a + i, fuses.Get(b + i));
            fuses.Set(b + i, x);
        }
    }
}

} // namespace

void Packing::SetPositions()
{
    // The extra entry at the end holds the total number of bits, which Pack uses to size the
    // stream.
    m_positions.assign(m_layout.SegmentCount() + 1, 0);
    for (int s = 0; s < m_layout.SegmentCount(); ++s)
        m_positions[s + 1] = m_positions[s] + static_cast<uint64_t>(m_layout.Length(s));
}

int Packing::ReadDeviceFile(DeviceRecord& d)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(d.fuseFile.c_str(), "rb"));
    if (!file)
        return kFileNotFound;
    for (;;) {
        const int c = std::getc(file.get());
        if (c == kStx)
            break;
        // Only plain text may come before the start-of-text character, so a binary file is refused
        // early.
        if (c == EOF || !IsTextCharacter(c))
            return kFileIncomplete;
    }
    FuseFileInfo info;
    const int result = ReadFuseFile(file.get(), m_fuses, info);
    if (result != kPass)
        return result;
    const PartRow& row = d.Row();
    // The count may leave out the signature or include all of it. A 22V10 file passes with 5828 or
    // 5892, while a signature of only 32 bits after QF5828 gives 5860 and fails.
    if (info.fuseCount != static_cast<uint32_t>(row.fuses) &&
        info.fuseCount != static_cast<uint32_t>(row.fuses + row.uesBits))
        return kFileIncomplete;
    d.uesFlag = info.hadUes;
    d.securityFlag = d.secureFlag == 1 || info.security != 0;
    // A device whose file has no signature will not fill its share of the signature row, so that
    // share comes off the expected length that Finish compares.
    if (d.IsAddressRegister() && !d.uesFlag && m_layout.UesRow() >= 0 && m_plan.EffectiveRowSteps(d) <= m_plan.tMax)
        m_uesExpected -= d.deviceCode == kDeviceCode67 ? 32 : d.stepBits;
    // Reordering waits until the file has been read, because the checksum covers the fuses in file
    // order.
    if (d.Class() == PartClass::V22)
        ReorderV22(m_fuses);
    if (d.deviceCode == kDeviceCode67)
        ReverseRows(m_fuses, static_cast<uint32_t>(row.addressBits), static_cast<uint32_t>(row.stepBits));
    return kPass;
}

// An empty segment counts as holding no zero.
bool Packing::HoldsNoZero(int s) const
{
    const uint64_t end = m_positions[s] + static_cast<uint64_t>(m_layout.Length(s));
    for (uint64_t p = m_positions[s]; p < end; ++p) {
        if (!m_stream.Get(p))
            return false;
    }
    return true;
}

std::vector<bool> Packing::DroppedSegments() const
{
    const int last = m_layout.Last();
    std::vector<bool> dropped(m_layout.SegmentCount(), false);
    // Clamped so that neither the header segments nor the last segment can be marked, whatever
    // range a caller gives.
    auto drop = [&](int from, int to) {
        for (int s = std::max(from, kHeaderSegments); s <= to && s < last; ++s)
            dropped[s] = true;
    };
    for (int s = kHeaderSegments; s < last; ++s) {
        const SlotInfo info = m_layout.Slot(s);
        if (info.role != Role::Data)
            continue;
        if (m_layout.Late()) {
            if (m_layout.Length(s) != 0)
                continue;
            // A late layout ties more segments to an empty data segment: seven from s - 1 for slot
            // 1, five for other slots.
            if (info.slot == 1)
                drop(s - 1, s + 5);
            else
                drop(s - 1, s + 3);
        } else if (HoldsNoZero(s)) {
            drop(s - 1, s + 2);
            // The last data group takes one more segment with it. With last at 20 and s at 16,
            // segments 15 to 18 go and then 19 too.
            if (s == last - 4)
                drop(last - 1, last - 1);
        }
    }
    return dropped;
}

// Keeps the first lengths[s] bits of each segment, so no entry may exceed the laid-out length.
// Empty segments keep their index, and the numbering does not change.
int Packing::Repack(const std::vector<int32_t>& lengths)
{
    uint64_t total = 0;
    for (int32_t length : lengths)
        total += static_cast<uint64_t>(length);
    PackedStream packed;
    if (!packed.Allocate(total))
        return kOutOfMemory;
    uint64_t to = 0;
    for (size_t s = 0; s < lengths.size(); ++s) {
        const uint64_t from = m_positions[s];
        for (int32_t i = 0; i < lengths[s]; ++i)
            packed.Set(to++, m_stream.Get(from + static_cast<uint64_t>(i)));
    }
    // m_positions still described the old stream during the copy; stream, lengths and positions
    // are replaced only now, so a failed allocation leaves all three as they were.
    m_stream = std::move(packed);
    m_layout.Lengths() = lengths;
    SetPositions();
    return kPass;
}

int Packing::Finish()
{
    // Every row of a sequential layout is laid out: the part's address
    // moves on with each one.
    if (m_layout.Sequential())
        return kPass;
    const int last = m_layout.Last();
    const int ues = m_layout.UesRow();
    std::vector<int32_t> lengths = m_layout.Lengths();
    const bool secured = std::any_of(m_plan.devices.begin(), m_plan.devices.end(),
                                     [](const DeviceRecord& d) { return d.IsAddressRegister() && d.securityFlag; });
    // The last segment survives only if some address-register device is to be secured.
    if (!secured)
        lengths[last] = 0;
    if (m_plan.access && ues >= 0 && m_uesExpected < m_layout.UesLaidOut()) {
        // The cursor began at the segment's position, so the distance it has moved is the number
        // of bits written.
        const auto written = static_cast<int32_t>(m_cursors[ues] - m_positions[ues]);
        if (written > 0) {
            lengths[ues] = written;
        } else {
            // No device wrote a signature, so the row goes together with the segments around it.
            for (int s = std::max(ues - 1, kHeaderSegments); s <= ues + 3 && s < last; ++s)
                lengths[s] = 0;
        }
    }
    if (!m_plan.VerifyRun() && !secured) {
        // The drop rules look at the closed-up lengths.
        std::swap(lengths, m_layout.Lengths());
        const std::vector<bool> dropped = DroppedSegments();
        // Swapping back restores the laid-out lengths, and Repack then installs the final ones
        // along with the moved bits.
        std::swap(lengths, m_layout.Lengths());
        for (size_t s = 0; s < dropped.size(); ++s) {
            if (dropped[s])
                lengths[s] = 0;
        }
    }
    return Repack(lengths);
}

int Packing::Pack(const std::string& chainList)
{
    try {
        m_values = PackValues{};
        int result = ReadChainList(chainList, m_plan);
        if (result != kPass)
            return result;
        // A sequential part takes its rows in turn, which the other parts'
        // layout cannot give it: such parts make a stream of their own.
        const auto sequential = [](const DeviceRecord& d) { return d.IsSequential(); };
        if (std::any_of(m_plan.devices.begin(), m_plan.devices.end(), sequential) &&
            !std::all_of(m_plan.devices.begin(), m_plan.devices.end(), sequential))
            return kImproperOperation;
        if (m_plan.ProgrammingRun()) {
            for (const DeviceRecord& d : m_plan.devices) {
                if (d.opClass == kClassProgram || d.Erased()) {
                    // The longest pulse among the devices wins, each kind on its own: Tevlo1016
                    // (40, 160) with Tevlo2064V (10, 220) gives 40 to program and 220 to erase.
                    m_values.erasePulse = std::max(m_values.erasePulse, d.Row().erasePulseMs);
                    m_values.programPulse = std::max(m_values.programPulse, d.Row().programPulseMs);
                }
            }
        }
        m_layout.Build(m_plan);
        // Must be set before the device loop, since ReadDeviceFile subtracts from it.
        m_uesExpected = m_layout.UesLaidOut();
        SetPositions();
        if (!m_stream.Allocate(m_positions.back()))
            return kOutOfMemory;
        m_cursors = m_positions;
        for (auto d = m_plan.devices.rbegin(); d != m_plan.devices.rend(); ++d) {
            // Inactive devices have no fuse file read, but WriteDevice still runs for them.
            if (d->Active()) {
                result = ReadDeviceFile(*d);
                if (result != kPass)
                    return result;
            }
            WriteDevice(*d);
        }
        result = Finish();
        if (result != kPass)
            return result;
        m_cursors.clear();
        // Taken after Finish, so longestSegment reflects the closed-up lengths. lastDevice is a
        // zero-based index: three devices give 2.
        m_values.lastSegment = m_layout.Last();
        m_values.lastDevice = static_cast<int>(m_plan.devices.size()) - 1;
        m_values.longestSegment = m_layout.Longest();
        return kPass;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
}

} // namespace qord2i
