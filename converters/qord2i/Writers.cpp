/*
 * Turns a held packing into the bytes of three file forms, and puts finished bytes on disk. The
 * forms take their segments and lengths from the same layout but frame them differently: the TKE
 * form gives segments opcodes and byte-aligned data, the packed form runs 16-bit lengths and bits
 * together without alignment, and the stripped form keeps only the identification and selected row
 * data. The first two read the bit stream from its start in segment order, while the stripped form
 * jumps to the segments it keeps. The builders return a result code, and after a failure the
 * output vector may be partly filled or still hold its earlier contents.
 */
#include "converters/qord2i/Writers.h"

#include <cstdio>
#include <new>

#include "converters/qord2i/qorD2i.h"
#include "platform/filewriter/AtomicFile.h"

namespace qord2i {

// With fill FF, five FF bytes and then 12 come out as FF 04 12. A lone FF becomes FF 00, so
// isolated fill bytes double in size.
void RunLengthCoder::Push(uint8_t byte)
{
    if (m_inRun) {
        if (byte == m_fill) {
            // The count has to fit in one byte. The 257th fill byte in a row finds m_count at 255,
            // so the run ends and a new one opens at once: 257 FF bytes become FF FF FF 00 after
            // Close.
            if (m_count < 255) {
                ++m_count;
                return;
            }
            m_out.push_back(static_cast<uint8_t>(m_count));
            m_out.push_back(byte);
            m_count = 0;
            return;
        }
        m_out.push_back(static_cast<uint8_t>(m_count));
        m_inRun = false;
    }
    m_out.push_back(byte);
    if (byte == m_fill) {
        m_inRun = true;
        m_count = 0;
    }
}

void RunLengthCoder::Close()
{
    // Without this the count of a trailing run would be lost. With no run open nothing is written,
    // so an extra call does no harm.
    if (m_inRun)
        m_out.push_back(static_cast<uint8_t>(m_count));
    m_inRun = false;
}

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v >> 16);
    Put16(out, v & 0xFFFF);
}

bool Fits16(int64_t v)
{
    return v >= 0 && v <= 0xFFFF;
}

bool Fits8(int64_t v)
{
    return v >= 0 && v <= 0xFF;
}

// Bits packed into bytes, most significant first; a completed byte goes to
// the sink.
template <class Sink>
class BitPacker {
public:
    // The sink is held by copy, so a lambda has to capture by reference for later changes to its
    // variables, such as inBits, to be seen here.
    explicit BitPacker(Sink sink) : m_sink(sink) {}
    void Push(bool bit)
    {
        m_byte = static_cast<uint8_t>((m_byte << 1) | (bit ? 1 : 0));
        if (++m_count == 8) {
            // m_total has not moved on yet, so the sink gets the index of the byte's last bit: 7
            // for the first byte, 15 for the second.
            m_sink(m_byte, m_total);
            m_byte = 0;
            m_count = 0;
        }
        ++m_total;
    }
    // Pads the last byte with 0 bits; false when there was none.
    bool Pad()
    {
        if (m_count == 0)
            return false;
        // The padding bits go through Push and reach the sink, but the total is put back so that
        // it counts real bits only.
        const uint64_t at = m_total;
        while (m_count != 0)
            Push(false);
        m_total = at;
        return true;
    }
    uint64_t Total() const { return m_total; }

private:
    Sink m_sink;
    uint8_t m_byte = 0;
    int m_count = 0;
    uint64_t m_total = 0; // bits pushed before the current one
};

// One segment's bits as bytes, the last one padded.
std::vector<uint8_t> SegmentBytes(StreamReader& reader, int32_t bits)
{
    // Each segment starts on a fresh byte: 10 bits need (10 + 7) / 8 = 2 bytes, the last two bits
    // landing on 0x80 and 0x40 of the second. Zero bits give an empty vector and leave the reader
    // where it was.
    std::vector<uint8_t> bytes((static_cast<size_t>(bits) + 7) / 8, 0);
    for (int32_t i = 0; i < bits; ++i) {
        if (reader.Next())
            bytes[static_cast<size_t>(i) / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    }
    return bytes;
}

// TKE 1.0 opcodes.
enum Tke : uint8_t {
    kSir = 0x01,
    kSdr = 0x02,
    kTdi = 0x03,
    kTdo = 0x04,
    kState = 0x06,
    kTck = 0x07,
    kWait = 0x08,
    kXsdr = 0x09,
    kXtdi = 0x0A,
    kXtdo = 0x0B,
    kEndDr = 0x0C,
    kEndIr = 0x0D,
    kHir = 0x0E,
    kTir = 0x0F,
    kHdr = 0x10,
    kTdr = 0x11,
    kMem = 0x12,
    kFrequency = 0x16,
};

constexpr uint8_t kFullFile = 0xF1;
constexpr uint16_t kPulseInMs = 0x8000;
constexpr uint16_t kVerifyWait = 60;

// The data bytes of a segment, with its compression byte when asked.
void PutData(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes, size_t whole, bool compress)
{
    if (!compress) {
        out.insert(out.end(), bytes.begin(), bytes.end());
        return;
    }
    // Only whole bytes decide the fill, since the last byte may hold padding; a tie goes to 0x00.
    size_t ones = 0;
    size_t zeros = 0;
    for (size_t i = 0; i < whole; ++i) {
        ones += bytes[i] == 0xFF;
        zeros += bytes[i] == 0x00;
    }
    const uint8_t fill = ones > zeros ? 0xFF : 0x00;
    std::vector<uint8_t> coded;
    RunLengthCoder coder(coded, fill);
    for (uint8_t b : bytes)
        coder.Push(b);
    coder.Close();
    // The leading byte names the form that follows: 0 plain, 1 coded with fill 00, 2 coded with
    // fill FF. FF FF FF 12 codes to FF 02 12, three bytes against four, and goes out as 02 FF 02
    // 12.
    if (bytes.size() >= 3 && coded.size() < bytes.size()) {
        out.push_back(fill == 0xFF ? 2 : 1);
        out.insert(out.end(), coded.begin(), coded.end());
    } else {
        out.push_back(0);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
}

enum class Pulse { None, Erase, Program, Verify };

class TkeWriter {
public:
    TkeWriter(const Packing& packing, bool compress, std::vector<uint8_t>& out)
        : m_packing(packing), m_compress(compress), m_out(out)
    {
    }
    void Run();

private:
    void Header();
    void Segment(int s, StreamReader& reader);
    void Shift(uint8_t shift, uint32_t length, uint8_t data, const std::vector<uint8_t>& bytes, bool compressible,
               size_t whole);
    void PulseAfter(Pulse pulse);

    const Packing& m_packing;
    bool m_compress;
    std::vector<uint8_t>& m_out;
    Pulse m_pending = Pulse::None;
    // Non-empty data segments written since the last non-empty read-back.
    int m_dataSinceReadBack = 0;
    uint32_t m_lastData = 0;
};

void TkeWriter::Header()
{
    const PackValues& v = m_packing.Values();
    for (char c : std::string("__TKE1.0"))
        m_out.push_back(static_cast<uint8_t>(c));
    m_out.push_back(kFullFile);
    m_out.push_back(kMem);
    // This is never less than the padded byte size of the longest segment: 16 and 17 bits both
    // give 3.
    Put32(m_out, v.longestSegment / 8 + 1);
    m_out.insert(m_out.end(), {kEndIr, 0x07, kEndDr, 0x08});
    m_out.insert(m_out.end(), {kHdr, 0, 0, kHir, 0, 0, kTdr, 0, 0, kTir, 0, 0});
    m_out.insert(m_out.end(), {0x20, 0x00, 0x1C, 0x00, 0x1D, 0x00, 0x1E, 0x00, 0x1F, 0x00, 0x22, 0x01});
    m_out.insert(m_out.end(), {kState, 0x06});
}

// The length is in bits, though padded bytes follow it. Instruction shifts pass compressible as
// false and so carry no compression byte even when m_compress is set.
void TkeWriter::Shift(uint8_t shift, uint32_t length, uint8_t data, const std::vector<uint8_t>& bytes,
                      bool compressible, size_t whole)
{
    m_out.push_back(shift);
    Put32(m_out, length);
    m_out.push_back(data);
    if (compressible)
        PutData(m_out, bytes, whole, m_compress);
    else
        m_out.insert(m_out.end(), bytes.begin(), bytes.end());
}

// Writes only the start of a pulse. The state change that ends it waits in m_pending, because it
// belongs just before the next segment's opcodes.
void TkeWriter::PulseAfter(Pulse pulse)
{
    const PackValues& v = m_packing.Values();
    uint16_t wait = kVerifyWait;
    if (pulse == Pulse::Erase) {
        m_out.insert(m_out.end(), {kFrequency, 0x00, 0x0A});
        // Adding kPulseInMs sets the top bit of the 16-bit wait: a pulse of 80 is written as
        // 0x8050. The verify wait goes out without that bit.
        wait = static_cast<uint16_t>(v.erasePulse + kPulseInMs);
    } else if (pulse == Pulse::Program) {
        wait = static_cast<uint16_t>(v.programPulse + kPulseInMs);
    }
    m_out.insert(m_out.end(), {kState, 0x07, kTck, 0x00, 0x01, kWait});
    Put16(m_out, wait);
    m_pending = pulse;
}

void TkeWriter::Segment(int s, StreamReader& reader)
{
    // This stands before the return for empty segments, so a pulse is ended even when the next
    // segment has no bits. After an erase the frequency operand also changes from 10 to 1000.
    if (m_pending != Pulse::None) {
        m_out.insert(m_out.end(), {kState, 0x08});
        if (m_pending == Pulse::Erase)
            m_out.insert(m_out.end(), {kFrequency, 0x03, 0xE8});
        m_pending = Pulse::None;
    }
    const int32_t bits = m_packing.Length(s);
    std::vector<uint8_t> bytes = SegmentBytes(reader, bits);
    if (bits == 0)
        return;
    const auto length = static_cast<uint32_t>(bits);
    const size_t whole = static_cast<size_t>(bits) / 8;
    switch (m_packing.Layout().Slot(s).role) {
    case Role::Identification:
        // The last 8 bits are read from the stream but not written: three devices have 32 bits
        // here and get a 24-bit scan.
        bytes.pop_back();
        Shift(kSdr, length - 8, kTdo, bytes, true, bytes.size());
        break;
    case Role::HeaderEmpty:
        break;
    case Role::BulkErase:
        Shift(kSir, length, kTdi, bytes, false, whole);
        PulseAfter(Pulse::Erase);
        break;
    case Role::AddressInstruction:
    case Role::DataShift:
        Shift(kSir, length, kTdi, bytes, false, whole);
        break;
    case Role::AddressBits:
        Shift(kSdr, length, kTdi, bytes, true, whole);
        break;
    case Role::Data:
        Shift(kXsdr, length, kXtdi, bytes, true, whole);
        // The first data scan after a read-back goes without kXtdo and the later ones carry it. An
        // empty read-back returns above without resetting the counter, so rows on both sides of it
        // stay in one series.
        if (m_dataSinceReadBack > 0)
            m_out.push_back(kXtdo);
        ++m_dataSinceReadBack;
        m_lastData = length;
        break;
    case Role::Program:
    case Role::Final:
        Shift(kSir, length, kTdi, bytes, false, whole);
        PulseAfter(Pulse::Program);
        break;
    case Role::Verify:
        Shift(kSir, length, kTdi, bytes, false, whole);
        PulseAfter(Pulse::Verify);
        break;
    case Role::ReadBack:
        Shift(kSir, length, kTdi, bytes, false, whole);
        // This scan has no bytes of its own and takes its length from the last data segment; with
        // no data since the previous read-back it is left out.
        if (m_dataSinceReadBack > 0) {
            m_out.push_back(kSdr);
            Put32(m_out, m_lastData);
            m_out.push_back(kXtdo);
        }
        m_dataSinceReadBack = 0;
        break;
    }
}

void TkeWriter::Run()
{
    Header();
    StreamReader reader(m_packing.Stream());
    for (int s = 0; s <= m_packing.Values().lastSegment; ++s)
        Segment(s, reader);
    m_out.insert(m_out.end(), {kState, 0x06, 0x00, 0x00});
}

// The stripped stream: which data slots it keeps, and its header values.
struct StripPlan {
    int idSegment = 0;
    int32_t idBits = 0; // I
    // Length of the first non-empty data slot, or the identification bits per device when there
    // are no rows.
    int32_t w = 0;
    int32_t h = 0;
    int hSlot = -1;
    uint32_t type = 0;
    std::vector<int> slots;
};

bool KeptDataSlot(const StreamLayout& layout, int s, bool firstWide)
{
    const SlotInfo info = layout.Slot(s);
    if (info.role != Role::Data)
        return false;
    if (layout.Late())
        return info.slot == 1;
    return info.slot == 3 || (info.slot == 8 && !firstWide);
}

int PlanStrip(const Packing& packing, int mode, StripPlan& plan)
{
    const StreamLayout& layout = packing.Layout();
    const ChainPlan& chain = packing.Plan();
    const PackValues& values = packing.Values();
    const auto n = static_cast<int32_t>(chain.devices.size());
    if (n == 0)
        return kWrongFileType;
    plan.idSegment = layout.Length(0) != 0 ? 0 : 3;
    plan.idBits = layout.Length(plan.idSegment) - 8;
    if (plan.idBits < 0)
        return kWrongFileType;
    const int32_t i = plan.idBits / n;
    // Several devices pass only with 8 or 32 identification bits each and the same table row
    // throughout. A lone device with at most one bit skips both tests.
    if (n > 1 || i > 1) {
        if (i != 8 && i != 32)
            return kWrongFileType;
        for (const DeviceRecord& d : chain.devices) {
            if (d.tableRow != chain.devices.front().tableRow)
                return kWrongFileType;
        }
    }
    const DeviceRecord& first = chain.devices.front();
    const bool firstWide = first.IsWide();
    const int last = values.lastSegment;
    const int header = values.headerSegments;
    plan.hSlot = layout.DataSlot(layout.LastGroup(), false);
    plan.h = layout.Length(plan.hSlot);
    // This segment holds the first address bits in the standard order and the first data in the
    // late one; when it is empty the chain counts as having no rows.
    const bool rows = layout.Length(header + 1) != 0;
    if (rows) {
        for (int s = header; s < last && plan.w == 0; ++s) {
            const SlotInfo info = layout.Slot(s);
            const bool slot = layout.Late() ? info.slot == 1 : (info.slot == 3 || info.slot == 8);
            if (info.role == Role::Data && slot)
                plan.w = layout.Length(s);
        }
        if (plan.h != 0 && plan.h != plan.w && plan.h != 32 * n)
            return kWrongFileType;
    } else {
        plan.w = i;
    }
    const uint32_t x = firstWide ? 8192 : 0;
    const int segments = last - header;
    uint32_t count;
    uint32_t kind;
    if (!rows) {
        count = first.Class() == PartClass::Nesko ? 16 : 46;
        kind = 0;
    } else if (plan.h == 0) {
        // Dividing the segments by 6 gives the number of row steps, and the - 5 leaves out the
        // empty last one: 31 segments give 26 / 6 = 4 here and 5 in the branches below.
        count = static_cast<uint32_t>((segments - 5) / 6);
        kind = 0x1000;
    } else if (plan.h == 32 * n) {
        count = static_cast<uint32_t>(segments / 6);
        kind = 0x3000;
    } else {
        count = static_cast<uint32_t>(segments / 6);
        kind = 0x2000;
    }
    // The count must stay within the low 12 bits, as kind and x are added above them. A wide first
    // device with h 0 and count 45 gives 0x2000 + 0x1000 + 0x2D = 0x302D, which mode 2 turns into
    // 0x3001.
    if (count > 0xFFF)
        return kWrongFileType;
    plan.type = rows ? x + count + kind : count;
    if (mode == 2)
        plan.type = (plan.type & ~0xFFFu) | 1;
    // Mode 2 keeps only the data at the end: with last at 40 the search starts at 36, or at 34 in
    // the late order, the first data slot of the last group.
    const int from = mode == 2 ? last - (layout.Late() ? 6 : 4) : header;
    for (int s = std::max(from, header); s < last; ++s) {
        if (KeptDataSlot(layout, s, firstWide))
            plan.slots.push_back(s);
    }
    return kPass;
}

} // namespace

int TkeBytes(const Packing& packing, bool compress, std::vector<uint8_t>& out)
{
    try {
        out.clear();
        TkeWriter(packing, compress, out).Run();
        return kPass;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
}

int PackedStreamBytes(const Packing& packing, bool compress, std::vector<uint8_t>& out)
{
    // The stream file's players know the slots of the row groups only.
    if (packing.Layout().Sequential())
        return kWrongFileType;
    const PackValues& v = packing.Values();
    if (!Fits8(v.lastDevice) || !Fits8(v.programPulse) || !Fits16(v.erasePulse) || !Fits16(v.lastSegment) ||
        !Fits16(v.longestSegment) || !Fits16(v.headerSegments))
        return kWrongFileType;
    for (int s = 0; s <= v.lastSegment; ++s) {
        if (!Fits16(packing.Length(s)))
            return kWrongFileType;
    }
    try {
        out.clear();
        out.push_back(compress ? 0x0A : 0x0F);
        out.push_back(static_cast<uint8_t>(v.lastDevice));
        Put16(out, static_cast<uint32_t>(v.erasePulse));
        out.push_back(static_cast<uint8_t>(v.programPulse));
        Put16(out, static_cast<uint32_t>(v.lastSegment));
        Put16(out, v.longestSegment);
        Put16(out, static_cast<uint32_t>(v.headerSegments));

        RunLengthCoder coder(out, 0xFF);
        // Bytes that complete inside a segment's bits are coded; the run
        // closes with the segment's last whole byte.
        bool inBits = false;
        uint64_t lastWholeEnd = 0;
        auto sink = [&](uint8_t byte, uint64_t bitIndex) {
            // A byte that begins in a length field but completes among the segment's bits goes to
            // the coder. Bits left over at a segment's end are completed by the next length field
            // and go out plain.
            if (!compress || !inBits) {
                out.push_back(byte);
                return;
            }
            coder.Push(byte);
            if (bitIndex + 1 == lastWholeEnd)
                coder.Close();
        };
        BitPacker<decltype(sink)> packer(sink);
        StreamReader reader(packing.Stream());
        for (int s = 0; s <= v.lastSegment; ++s) {
            const auto length = static_cast<uint32_t>(packing.Length(s));
            inBits = false;
            for (int b = 15; b >= 0; --b)
                packer.Push((length >> b) & 1);
            const uint64_t start = packer.Total();
            // The run must close at the segment's last completed byte, or plain bytes would land
            // ahead of its count. For start 56 and length 10 the end is 66 and this is 64, so the
            // byte ending at bit 63 closes the run. When no byte completes inside the segment, the
            // sink is not called for it.
            lastWholeEnd = (start + length) / 8 * 8;
            inBits = true;
            for (uint32_t i = 0; i < length; ++i)
                packer.Push(reader.Next());
        }
        inBits = false;
        packer.Pad();
        // The sum covers the header and the padded last byte, so it has to come after Pad; its low
        // 16 bits end the file.
        uint32_t sum = 0;
        for (uint8_t b : out)
            sum += b;
        Put16(out, sum & 0xFFFF);
        return kPass;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
}

int StrippedStreamBytes(const Packing& packing, int mode, std::vector<uint8_t>& out)
{
    if (packing.Layout().Sequential())
        return kWrongFileType;
    StripPlan plan;
    int result = PlanStrip(packing, mode, plan);
    if (result != kPass)
        return result;
    const PackValues& v = packing.Values();
    const int32_t w = mode == 2 ? plan.h : plan.w;
    const auto n = static_cast<int64_t>(packing.Plan().devices.size());
    if (!Fits8(n) || !Fits8(v.programPulse) || !Fits16(v.erasePulse) || !Fits16(w) || !Fits16(plan.w) ||
        !Fits16(plan.idBits))
        return kWrongFileType;
    try {
        out.clear();
        out.push_back(mode != 0 ? 2 : 0);
        out.push_back(static_cast<uint8_t>(n));
        Put16(out, mode == 2 ? 0 : static_cast<uint32_t>(v.erasePulse));
        out.push_back(mode == 2 ? 0 : static_cast<uint8_t>(v.programPulse));
        Put16(out, plan.type);
        Put16(out, static_cast<uint32_t>(w));
        Put16(out, static_cast<uint32_t>(plan.idBits));

        // One run may span the identification and several slots here, so the coder is closed once,
        // at the end. In mode 0 it gets no bytes and Close writes nothing.
        RunLengthCoder coder(out, 0xFF);
        auto sink = [&](uint8_t byte, uint64_t) {
            if (mode != 0)
                coder.Push(byte);
            else
                out.push_back(byte);
        };
        BitPacker<decltype(sink)> packer(sink);
        const PackedStream& stream = packing.Stream();
        StreamReader id(stream, packing.Position(plan.idSegment));
        for (int32_t i = 0; i < plan.idBits; ++i)
            packer.Push(id.Next());
        for (int s : plan.slots) {
            const int32_t length = packing.Length(s);
            // An empty row slot is filled with ones to the full width, so that the rows stay
            // evenly spaced. An empty hSlot adds nothing, in keeping with an h of 0.
            if (length == 0 && s != plan.hSlot) {
                for (int32_t i = 0; i < plan.w; ++i)
                    packer.Push(true);
                continue;
            }
            StreamReader slot(stream, packing.Position(s));
            for (int32_t i = 0; i < length; ++i)
                packer.Push(slot.Next());
        }
        // Pad comes first, because the byte it completes can still extend the open run that Close
        // then ends.
        packer.Pad();
        coder.Close();
        return kPass;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
}

int WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes)
{
    platform::AtomicFile out;
    if (!out.Open(path))
        return kFileNotFound;
    // Empty input skips the write but still commits. A short write returns before Commit, and it
    // gives the same code as a failed open or commit.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.Stream()) != bytes.size())
        return kFileNotFound;
    return out.Commit() ? kPass : kFileNotFound;
}

} // namespace qord2i
