#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "converters/qord2i/ChainList.h"
#include "converters/qord2i/FuseReader.h"
#include "converters/qord2i/PackedStream.h"
#include "converters/qord2i/StreamLayout.h"

namespace qord2i {

// What a packing hands back to its caller, and what a writer must be given.
struct PackValues {
    int lastSegment = 0;
    int erasePulse = 0;
    int programPulse = 0;
    int lastDevice = 0;
    unsigned longestSegment = 0;
    int headerSegments = kHeaderSegments;

    bool operator==(const PackValues&) const = default;
};

// One packing of a chain list: its devices, the layout of its stream and the
// stream itself, segment after segment in index order.
class Packing {
public:
    int Pack(const std::string& chainList);

    const PackValues& Values() const { return m_values; }
    const ChainPlan& Plan() const { return m_plan; }
    const StreamLayout& Layout() const { return m_layout; }
    const PackedStream& Stream() const { return m_stream; }
    int32_t Length(int s) const { return m_layout.Length(s); }
    uint64_t Position(int s) const { return m_positions[s]; }

private:
    int ReadDeviceFile(DeviceRecord& d);
    void WriteDevice(const DeviceRecord& d);
    int Finish();
    std::vector<bool> DroppedSegments() const;
    bool HoldsNoZero(int s) const;
    int Repack(const std::vector<int32_t>& lengths);
    void SetPositions();

    ChainPlan m_plan;
    StreamLayout m_layout;
    std::vector<uint64_t> m_positions;
    std::vector<uint64_t> m_cursors;
    PackedStream m_stream;
    FuseBuffer m_fuses;
    int32_t m_uesExpected = 0;
    PackValues m_values;
};

} // namespace qord2i

namespace qord2i {

// The packing held between pack_jedec_files and a writer; null when none.
const Packing* CurrentPacking();

} // namespace qord2i
