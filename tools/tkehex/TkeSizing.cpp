#include "tools/tkehex/TkeSizing.h"

#include <algorithm>

namespace tkehex {
namespace {

// Loops and LCOUNT blocks inside each other deeper than this are taken as a
// malformed stream rather than walked on the stack.
constexpr int kMaxNesting = 64;

using tkedecode::Source;
namespace op = tkedecode::op;
namespace op10 = tkedecode::op10;

// What a step of the walk leaves: go on, the walk is over (normally, or
// where the lenient walk cannot go on), or the stream is malformed.
enum class Flow { kGoOn, kEnd, kFail };

void Raise(std::uint64_t& maximum, std::uint64_t value) { maximum = std::max(maximum, value); }

class Walker {
public:
    Walker(Dialect dialect, const Bytes& bytes, Maxima& maxima)
        : m_dialect(dialect), m_max(maxima)
    {
        m_file.data = bytes.data();
        m_file.size = bytes.size();
    }

    int Run(std::size_t start);
    const UnknownRecord& Unknown() const { return m_unknown; }
    const tkedecode::Cut& CutFound() const { return m_cut; }

private:
    bool Strict() const { return m_dialect == Dialect::kTke12; }
    // Where the strict walk fails, the lenient one just stops.
    Flow Stop() const { return Strict() ? Flow::kFail : Flow::kEnd; }

    bool Number(Source& src, std::uint64_t& value);
    bool Block(Source& src, bool inHeap, std::uint64_t bits, bool compressed);
    Flow Walk(Source& src, bool inHeap);
    Flow Step(Source& src, bool inHeap, unsigned char op);
    Flow Field(Source& src, std::uint64_t bits, bool compressed, bool inHeap, std::uint64_t& max);
    Flow HeaderTrailer(Source& src, bool inHeap, std::uint64_t& max);
    Flow DataGroup(Source& src, bool inHeap);
    Flow RepeatLoop(Source& src, std::uint64_t count);
    Flow LcountBlock(Source& src);
    Flow Nested(Source& body, bool inHeap);
    // Notes the opcode just read from src as one no walk knows.
    Flow NotKnown(const Source& src);
    // Notes the file as cut short: inside the record at `record`, or (at
    // the file's end) before its end record. Every walk fails on it.
    Flow CutShort(std::size_t record);

    int Run1(std::size_t start);
    Flow Group1(Source& src, std::uint64_t bits, bool compressed, int& next);

    Dialect m_dialect;
    Maxima& m_max;
    Source m_file;
    bool m_compressed = false;
    std::uint64_t m_length = 0;   // the current scan length
    std::uint64_t m_heapSize = 0; // from the last LOOPSIZE
    int m_depth = 0;
    UnknownRecord m_unknown;
    tkedecode::Cut m_cut;
};

Flow Walker::CutShort(std::size_t record)
{
    m_cut = tkedecode::CutAt(record, m_file.size);
    return Flow::kFail;
}

Flow Walker::NotKnown(const Source& src)
{
    // Heaps and LCOUNT blocks are views into the file's bytes.
    m_unknown.found = true;
    m_unknown.offset = static_cast<std::size_t>(src.data + src.pos - 1 - m_file.data);
    m_unknown.opcode = src.pos > 0 ? src.data[src.pos - 1] : 0;
    return Flow::kFail;
}

// TKE 1.0 numbers are 16 bits, the later versions' 7 bits a byte.
bool Walker::Number(Source& src, std::uint64_t& value)
{
    std::uint32_t v = 0;
    const bool ok = m_dialect == Dialect::kTke8 ? tkedecode::ReadFixed(src, 2, v) : tkedecode::ReadNumber(src, v);
    value = v;
    return ok;
}

// Reads past one data block of `bits` bits. Inside a loop's heap the byte
// 0x55 hands the rest of the block over to the file (varying data).
bool Walker::Block(Source& src, bool inHeap, std::uint64_t bits, bool compressed)
{
    Source* escape = inHeap && &src != &m_file ? &m_file : nullptr;
    return tkedecode::DecodeField(src, escape, (bits + 7) / 8, {compressed, m_dialect == Dialect::kTke8}, nullptr);
}

Flow Walker::Walk(Source& src, bool inHeap)
{
    // The file's own records (not a heap's or an LCOUNT block's) end with
    // the file: a record the bytes end in, or no end record, is a cut.
    const bool top = &src == &m_file && m_depth == 0;
    for (;;) {
        const std::size_t at = src.pos;
        const unsigned char op = src.Get();
        if (top && src.overrun)
            return CutShort(at);
        if (op >= 0x80)
            return Stop();
        if (op == op::kEndLoop || op == op::kEndFile)
            return Flow::kEnd;
        const Flow flow = Step(src, inHeap, op);
        if (top && m_file.overrun)
            return CutShort(at);
        if (flow != Flow::kGoOn)
            return flow;
    }
}

Flow Walker::Step(Source& src, bool inHeap, unsigned char op)
{
    std::uint64_t n = 0;
    switch (op) {
    case op::kEndDr:
    case op::kEndIr:
    case op::kState:
    case op::kVendor:
    case op::kShiftLeft:
    case op::kShiftRight:
        src.Get();
        return Flow::kGoOn;
    case op::kTrst:
    case op::kQoren:
        src.Get();
        return Flow::kGoOn;
    case op::kHir: return HeaderTrailer(src, inHeap, m_max.hir);
    case op::kTir: return HeaderTrailer(src, inHeap, m_max.tir);
    case op::kHdr: return HeaderTrailer(src, inHeap, m_max.hdr);
    case op::kTdr: return HeaderTrailer(src, inHeap, m_max.tdr);
    case op::kFrequency:
    case op::kMem:
    case op::kWait:
    case op::kTck:
    case op::kSetFlow:
    case op::kResetFlow:
        return Number(src, n) ? Flow::kGoOn : Stop();
    case op::kSir:
    case op::kSdr:
    case op::kXsdr:
        if (!Number(src, m_length))
            return Stop();
        return DataGroup(src, inHeap);
    case op::kLoopSize:
        if (src.Get() != op::kLoopMark && Strict())
            return Flow::kFail;
        if (!Number(src, m_heapSize))
            return Stop();
        Raise(m_max.heap, m_heapSize);
        return Flow::kGoOn;
    case op::kRepeat:
        if (!Number(src, n))
            return Stop();
        return RepeatLoop(src, n & 0xFFFF);
    case op::kVues:
        return Flow::kGoOn;
    case op::kComment:
    case op::kComment2:
        if (!Number(src, n))
            return Stop();
        src.Skip(n);
        return src.overrun ? Stop() : Flow::kGoOn;
    case op::kLoop:
        return LcountBlock(src);
    case op::kLvds: {
        if (!Number(src, n))
            return Stop();
        // Each pair takes two bytes at least: a count the source cannot
        // hold fails before the numbers are read.
        if (n > src.Left()) {
            src.Skip(src.Left() + 1);
            return Stop();
        }
        for (std::uint64_t i = 0; i < 2 * n; ++i) {
            std::uint64_t v = 0;
            if (!Number(src, v))
                return Stop();
        }
        m_max.lvds = n;
        return Flow::kGoOn;
    }
    default:
        return NotKnown(src);
    }
}

// HIR, TIR, HDR, TDR: a length, and for a length other than 0 a field byte,
// a full block and ENDSCAN.
Flow Walker::HeaderTrailer(Source& src, bool inHeap, std::uint64_t& max)
{
    std::uint64_t bits = 0;
    if (!Number(src, bits))
        return Stop();
    if (bits == 0)
        return Flow::kGoOn;
    src.Get();
    if (!Block(src, inHeap, bits, false))
        return Stop();
    if (src.Get() != op::kEndScan)
        return Stop();
    Raise(max, bits);
    return Flow::kGoOn;
}

Flow Walker::Field(Source& src, std::uint64_t bits, bool compressed, bool inHeap, std::uint64_t& max)
{
    if (!Block(src, inHeap, bits, compressed))
        return Stop();
    Raise(max, bits);
    return Flow::kGoOn;
}

Flow Walker::DataGroup(Source& src, bool inHeap)
{
    std::uint64_t none = 0; // fields that size no buffer
    for (;;) {
        const unsigned char sub = src.Get();
        Flow flow = Flow::kGoOn;
        if (sub == op::kEndScan)
            return Flow::kGoOn;
        if (sub >= 0x80 || src.overrun)
            return Strict() ? Flow::kFail : Flow::kGoOn;
        switch (sub) {
        case op::kTdi:
            flow = Field(src, m_length, m_compressed, inHeap, m_max.tdi);
            if (Strict())
                Raise(m_max.tdo, m_length);
            break;
        case op::kTdo: flow = Field(src, m_length, m_compressed, inHeap, m_max.tdo); break;
        case op::kMask: flow = Field(src, m_length, m_compressed, inHeap, m_max.mask); break;
        case op::kXtdo: Raise(m_max.tdo, m_length); break;
        case op::kDmask: flow = Field(src, m_length, m_compressed, inHeap, m_max.dmask); break;
        case op::kCmask:
            flow = Field(src, m_length, m_compressed, inHeap, Strict() ? none : m_max.cmask);
            break;
        case op::kXtdi:
            if (Strict())
                return Flow::kFail;
            flow = Field(src, m_length, m_compressed, inHeap, m_max.tdi);
            break;
        case op::kCrc:
        case op::kRmask:
        case op::kRead:
            // The 12.x player has no buffers for these fields.
            if (Strict())
                return Flow::kFail;
            flow = Field(src, m_length, m_compressed, inHeap, sub == op::kCrc ? m_max.crc : none);
            break;
        default:
            if (Strict())
                return Flow::kFail;
            return Flow::kGoOn; // the lenient walk drops the byte and ends the group
        }
        if (flow != Flow::kGoOn)
            return flow;
    }
}

Flow Walker::Nested(Source& body, bool inHeap)
{
    if (m_depth >= kMaxNesting)
        return Stop();
    ++m_depth;
    const Flow flow = Walk(body, inHeap);
    --m_depth;
    return flow;
}

// LOOPSIZE's heap, walked once per pass. A pass that reads nothing of the
// file leaves the walk as it found it, so the passes after it would only
// repeat it: the walk goes on after the loop.
Flow Walker::RepeatLoop(Source& src, std::uint64_t count)
{
    const std::uint64_t size = m_heapSize;
    if (size > src.Left()) {
        src.Skip(size);
        return Stop();
    }
    Source heap;
    heap.data = src.data + src.pos;
    heap.size = static_cast<std::size_t>(size);
    src.Skip(size);
    if (size == 0 || heap.data[size - 1] != op::kEndLoop)
        return Strict() ? Flow::kFail : Flow::kGoOn;
    for (std::uint64_t pass = 0; pass < count; ++pass) {
        const std::size_t filePos = m_file.pos;
        const std::uint64_t length = m_length, heapSize = m_heapSize;
        heap.pos = 0;
        heap.overrun = false;
        const Flow flow = Nested(heap, true);
        if (flow == Flow::kFail)
            return flow;
        if (m_file.pos == filePos && m_length == length && m_heapSize == heapSize)
            break;
    }
    return Flow::kGoOn;
}

// LCOUNT: the block is walked until a pass succeeds; in a dry walk the
// first does, unless it is malformed.
Flow Walker::LcountBlock(Source& src)
{
    std::uint64_t count = 0, size = 0;
    if (!Number(src, count) || !Number(src, size))
        return Stop();
    if (size > src.Left()) {
        src.Skip(size);
        return Stop();
    }
    Raise(m_max.lcount, size);
    Source block;
    block.data = src.data + src.pos;
    block.size = static_cast<std::size_t>(size);
    src.Skip(size);
    Flow flow = Flow::kGoOn;
    for (std::uint64_t pass = 0; pass < count; ++pass) {
        const std::size_t filePos = m_file.pos;
        block.pos = 0;
        block.overrun = false;
        flow = Nested(block, false);
        if (flow != Flow::kFail || m_file.pos == filePos)
            break;
    }
    return flow == Flow::kFail ? flow : Flow::kGoOn;
}

int Walker::Run(std::size_t start)
{
    if (m_dialect == Dialect::kTke8)
        return Run1(start);
    m_file.pos = std::min(start, m_file.size);
    const unsigned char setting = m_file.Get();
    if (m_file.overrun) {
        CutShort(0); // inside the header
        return kSizingFileError;
    }
    if (setting == tkedecode::kCompressed)
        m_compressed = true;
    else if (setting != tkedecode::kFull && Strict())
        return kSizingFileError;
    return Walk(m_file, false) == Flow::kFail ? kSizingFileError : kSizingOk;
}

// What ended a TKE 1.0 data group besides a byte that is the next opcode.
constexpr int kGroupWalkOver = -1;  // a byte of 0x80 or more: the walk is over
constexpr int kGroupFileEnds = -2;  // the bytes end after the group: no end record
constexpr int kGroupEndRecord = -3; // the 0x00 that ends the group was the file's last byte

// TKE 1.0: one data group; `next` gets the byte that ended it, which is the
// next opcode, or one of the marks above.
Flow Walker::Group1(Source& src, std::uint64_t bits, bool compressed, int& next)
{
    for (;;) {
        if (src.Left() == 0) {
            next = kGroupFileEnds;
            return Flow::kGoOn;
        }
        const unsigned char sub = src.Get();
        if (sub >= 0x80) {
            next = kGroupWalkOver;
            return Flow::kEnd;
        }
        bool* mark = nullptr;
        switch (sub) {
        case op10::kTdi:
        case op10::kXtdi: mark = &m_max.hasTdi; break;
        case op10::kTdo: mark = &m_max.hasTdo; break;
        case op10::kMask: mark = &m_max.hasMask; break;
        case op10::kXtdo:
            // The player compares the previous TDI through its TDO buffer.
            m_max.hasTdo = true;
            continue;
        case 0x00:
            // svf2tke8's end record follows its last scan as this byte.
            next = src.Left() == 0 ? kGroupEndRecord : src.Get();
            return Flow::kGoOn;
        default:
            next = sub;
            return Flow::kGoOn;
        }
        *mark = true;
        if (!Block(src, false, bits, compressed))
            return Flow::kEnd; // a block the bytes end in: the caller sees the overrun
    }
}

int Walker::Run1(std::size_t start)
{
    m_file.pos = std::min(start, m_file.size);
    m_file.Skip(8); // the version string
    m_compressed = m_file.Get() != tkedecode::kFull;
    m_file.Get();   // MEM
    std::uint64_t buffer = 0;
    if (!Number(m_file, buffer)) {
        CutShort(0); // inside the header
        return kSizingFileError;
    }
    m_max.buffer = buffer;
    std::size_t at = m_file.pos;
    int op = m_file.Left() == 0 ? kGroupFileEnds : m_file.Get();
    while (op >= 0 && op < 0x80) {
        std::uint64_t n = 0;
        int next = kGroupWalkOver;
        switch (op) {
        case op10::kState:
        case op10::kEndDr:
        case op10::kEndIr:
            m_file.Get();
            next = m_file.Left() == 0 ? kGroupFileEnds : m_file.Get();
            break;
        case op10::kTck:
        case op10::kWait:
        case op10::kMem:
        case op10::kFrequency:
            Number(m_file, n);
            next = m_file.Left() == 0 ? kGroupFileEnds : m_file.Get();
            break;
        case op10::kHir:
        case op10::kTir:
        case op10::kHdr:
        case op10::kTdr:
            // The chain's header and trailer bits follow as fields, never
            // compressed.
        case op10::kSir:
        case op10::kSdr:
        case op10::kXsdr:
            if (Number(m_file, n))
                Group1(m_file, n, op == op10::kSdr || op == op10::kXsdr ? m_compressed : false, next);
            break;
        case op10::kEnd:
            return kSizingOk;
        default:
            NotKnown(m_file);
            return kSizingFileError;
        }
        if (m_file.overrun) {
            CutShort(at);
            return kSizingFileError;
        }
        if (next == kGroupEndRecord)
            return kSizingOk;
        at = next >= 0 ? m_file.pos - 1 : m_file.pos;
        op = next;
    }
    if (op == kGroupFileEnds) {
        CutShort(m_file.size);
        return kSizingFileError;
    }
    return kSizingOk;
}

} // namespace

int SizeTke(Dialect dialect, const Bytes& bytes, std::size_t start, Maxima& maxima, UnknownRecord* unknown,
            tkedecode::Cut* cut)
{
    Walker walker(dialect, bytes, maxima);
    const int result = walker.Run(start);
    if (unknown)
        *unknown = walker.Unknown();
    if (cut)
        *cut = walker.CutFound();
    return result;
}

} // namespace tkehex
