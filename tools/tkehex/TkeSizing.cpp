#include "tools/tkehex/TkeSizing.h"

#include <algorithm>

namespace tkehex {
namespace {

// Loops and LCOUNT blocks inside each other deeper than this are taken as a
// malformed stream rather than walked on the stack.
constexpr int kMaxNesting = 64;

// TKE 2.0/3.0/12.x opcodes.
enum Op : unsigned char {
    kEndDr = 0x02, kEndIr = 0x03, kTrst = 0x05, kHir = 0x06, kTir = 0x07, kHdr = 0x08, kTdr = 0x09,
    kQoren = 0x0A, kFrequency = 0x0B, kState = 0x10, kSir = 0x11, kSdr = 0x12, kTdi = 0x13,
    kTdo = 0x14, kMask = 0x15, kXsdr = 0x16, kXtdi = 0x17, kXtdo = 0x18, kMem = 0x19, kWait = 0x1A,
    kTck = 0x1B, kShiftRight = 0x23, kShiftLeft = 0x24, kSetFlow = 0x30, kResetFlow = 0x31,
    kLoopSize = 0x32, kRepeat = 0x33, kCrc = 0x47, kCmask = 0x48, kRmask = 0x49, kRead = 0x50,
    kVarData = 0x55, kVendor = 0x56, kEndLoop = 0x59, kLoopMark = 0x60, kVues = 0x61, kDmask = 0x62,
    kComment = 0x63, kComment2 = 0x64, kLcount = 0x66, kEndScan = 0x70, kLvds = 0x71, kEndFile = 0x7F,
};

// TKE 1.0 opcodes.
enum Op1 : unsigned char {
    k1Sir = 0x01, k1Sdr = 0x02, k1Tdi = 0x03, k1Tdo = 0x04, k1Mask = 0x05, k1State = 0x06,
    k1Tck = 0x07, k1Wait = 0x08, k1Xsdr = 0x09, k1Xtdi = 0x0A, k1Xtdo = 0x0B, k1EndDr = 0x0C,
    k1EndIr = 0x0D, k1Hir = 0x0E, k1Tir = 0x0F, k1Hdr = 0x10, k1Tdr = 0x11, k1Mem = 0x12,
};

constexpr unsigned char kCompressed = 0xF1;
constexpr unsigned char kFull = 0xF2;

// A byte source: the file, a loop's heap or an LCOUNT block. Past its end
// it yields 0xFF, as a player's reader does, and remembers that it ran out.
struct Source {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    bool overrun = false;

    unsigned char Get()
    {
        if (pos < size)
            return data[pos++];
        overrun = true;
        return 0xFF;
    }
    void Skip(std::uint64_t n)
    {
        if (n > size - pos) {
            pos = size;
            overrun = true;
        } else {
            pos += static_cast<std::size_t>(n);
        }
    }
    std::size_t Left() const { return size - pos; }
};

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

private:
    bool Strict() const { return m_dialect == Dialect::kTke12; }
    // Where the strict walk fails, the lenient one just stops.
    Flow Stop() const { return Strict() ? Flow::kFail : Flow::kEnd; }

    bool Number(Source& src, std::uint64_t& value);
    bool Block(Source& src, bool inHeap, std::uint64_t bits, bool compressed);
    bool BitMap(Source*& cur, std::uint64_t bytes);
    Flow Walk(Source& src, bool inHeap);
    Flow Step(Source& src, bool inHeap, unsigned char op);
    Flow Field(Source& src, std::uint64_t bits, bool compressed, bool inHeap, std::uint64_t& max);
    Flow HeaderTrailer(Source& src, bool inHeap, std::uint64_t& max);
    Flow DataGroup(Source& src, bool inHeap);
    Flow RepeatLoop(Source& src, std::uint64_t count);
    Flow LcountBlock(Source& src);
    Flow Nested(Source& body, bool inHeap);

    int Run1(std::size_t start);
    Flow Group1(Source& src, std::uint64_t bits, bool compressed, int& next);

    Dialect m_dialect;
    Maxima& m_max;
    Source m_file;
    bool m_compressed = false;
    std::uint64_t m_length = 0;   // the current scan length
    std::uint64_t m_heapSize = 0; // from the last LOOPSIZE
    int m_depth = 0;
};

// 7 bits a byte, least significant group first; a value past 32 bits or a
// source that ends inside the number is malformed.
bool Walker::Number(Source& src, std::uint64_t& value)
{
    if (m_dialect == Dialect::kTke8) {
        const unsigned hi = src.Get();
        const unsigned lo = src.Get();
        value = (hi << 8) | lo;
        return !src.overrun;
    }
    value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        const unsigned char b = src.Get();
        if (src.overrun)
            return false;
        value |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80))
            return value <= 0xFFFFFFFFu;
    }
    return false;
}

// The fill-and-bit-map form: one flag bit a byte, eight more bits after a 1.
bool Walker::BitMap(Source*& cur, std::uint64_t bytes)
{
    unsigned char byte = 0;
    int left = 0; // bits left in `byte`
    auto bit = [&]() {
        if (left == 0) {
            byte = cur->Get();
            left = 8;
        }
        --left;
        return (byte >> left) & 1;
    };
    for (std::uint64_t i = 0; i < bytes && !cur->overrun; ++i) {
        if (!bit())
            continue;
        for (int k = 0; k < 8; ++k)
            bit();
    }
    return !cur->overrun;
}

// Reads past one data block of `bits` bits. Inside a loop's heap the byte
// 0x55 hands the rest of the block over to the file (varying data).
bool Walker::Block(Source& src, bool inHeap, std::uint64_t bits, bool compressed)
{
    const std::uint64_t m = (bits + 7) / 8;
    Source* cur = &src;
    const bool canVary = inHeap && &src != &m_file;
    if (!compressed) {
        if (!canVary) {
            src.Skip(m);
            return !src.overrun;
        }
        for (std::uint64_t i = 0; i < m; ++i) {
            if (src.Get() == kVarData && !src.overrun) {
                m_file.Skip(m - i);
                return !m_file.overrun;
            }
            if (src.overrun)
                return false;
        }
        return true;
    }
    unsigned char type = cur->Get();
    if (canVary && type == kVarData) {
        cur = &m_file;
        type = cur->Get();
    }
    if (cur->overrun)
        return false;
    switch (type) {
    case 0:
        cur->Skip(m);
        break;
    case 1:
    case 2: {
        const unsigned char run = type == 1 ? 0x00 : 0xFF;
        std::uint64_t got = 0;
        while (got < m && !cur->overrun) {
            if (cur->Get() != run) {
                ++got;
                continue;
            }
            std::uint64_t k = 0;
            if (m_dialect == Dialect::kTke8)
                k = cur->Get();
            else if (!Number(*cur, k))
                return false;
            got += k + 1;
        }
        break;
    }
    case 0xFF:
        cur->Get(); // the fill byte
        if (!BitMap(cur, m))
            return false;
        break;
    default:
        cur->Skip((type + 1u) / 2);
        break;
    }
    return !cur->overrun;
}

Flow Walker::Walk(Source& src, bool inHeap)
{
    for (;;) {
        const unsigned char op = src.Get();
        if (op >= 0x80)
            return Stop();
        if (op == kEndLoop || op == kEndFile)
            return Flow::kEnd;
        const Flow flow = Step(src, inHeap, op);
        if (flow != Flow::kGoOn)
            return flow;
    }
}

Flow Walker::Step(Source& src, bool inHeap, unsigned char op)
{
    std::uint64_t n = 0;
    switch (op) {
    case kEndDr:
    case kEndIr:
    case kState:
    case kVendor:
    case kShiftRight:
    case kShiftLeft:
        src.Get();
        return Flow::kGoOn;
    case kTrst:
    case kQoren:
        if (!Strict())
            return Flow::kEnd;
        src.Get();
        return Flow::kGoOn;
    case kHir: return HeaderTrailer(src, inHeap, m_max.hir);
    case kTir: return HeaderTrailer(src, inHeap, m_max.tir);
    case kHdr: return HeaderTrailer(src, inHeap, m_max.hdr);
    case kTdr: return HeaderTrailer(src, inHeap, m_max.tdr);
    case kFrequency:
    case kMem:
    case kWait:
    case kTck:
        return Number(src, n) ? Flow::kGoOn : Stop();
    case kSetFlow:
    case kResetFlow:
        if (!Strict())
            return Flow::kEnd;
        return Number(src, n) ? Flow::kGoOn : Stop();
    case kSir:
    case kSdr:
    case kXsdr:
        if (!Number(src, m_length))
            return Stop();
        return DataGroup(src, inHeap);
    case kLoopSize:
        if (src.Get() != kLoopMark && Strict())
            return Flow::kFail;
        if (!Number(src, m_heapSize))
            return Stop();
        Raise(m_max.heap, m_heapSize);
        return Flow::kGoOn;
    case kRepeat:
        if (!Number(src, n))
            return Stop();
        return RepeatLoop(src, n & 0xFFFF);
    case kVues:
        return Flow::kGoOn;
    case kComment:
    case kComment2:
        if (!Strict())
            return Flow::kEnd;
        if (!Number(src, n))
            return Flow::kFail;
        src.Skip(n);
        return src.overrun ? Flow::kFail : Flow::kGoOn;
    case kLcount:
        return Strict() ? LcountBlock(src) : Flow::kEnd;
    case kLvds: {
        if (!Strict())
            return Flow::kEnd;
        if (!Number(src, n))
            return Flow::kFail;
        // Each pair takes two bytes at least: a count the source cannot
        // hold fails before the numbers are read.
        if (n > src.Left())
            return Flow::kFail;
        for (std::uint64_t i = 0; i < 2 * n; ++i) {
            std::uint64_t v = 0;
            if (!Number(src, v))
                return Flow::kFail;
        }
        m_max.lvds = n;
        return Flow::kGoOn;
    }
    default:
        return Stop();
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
    if (src.Get() != kEndScan)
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
        if (sub == kEndScan)
            return Flow::kGoOn;
        if (sub >= 0x80 || src.overrun)
            return Strict() ? Flow::kFail : Flow::kGoOn;
        switch (sub) {
        case kTdi:
            flow = Field(src, m_length, m_compressed, inHeap, m_max.tdi);
            if (Strict())
                Raise(m_max.tdo, m_length);
            break;
        case kTdo: flow = Field(src, m_length, m_compressed, inHeap, m_max.tdo); break;
        case kMask: flow = Field(src, m_length, m_compressed, inHeap, m_max.mask); break;
        case kXtdo: Raise(m_max.tdo, m_length); break;
        case kDmask: flow = Field(src, m_length, m_compressed, inHeap, m_max.dmask); break;
        case kCmask:
            flow = Field(src, m_length, m_compressed, inHeap, Strict() ? none : m_max.cmask);
            break;
        case kXtdi:
            if (Strict())
                return Flow::kFail;
            flow = Field(src, m_length, m_compressed, inHeap, m_max.tdi);
            break;
        case kCrc:
        case kRmask:
        case kRead:
            // The 12.x player has no buffers for these fields.
            if (Strict())
                return Flow::kFail;
            flow = Field(src, m_length, m_compressed, inHeap, sub == kCrc ? m_max.crc : none);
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
    if (size == 0 || heap.data[size - 1] != kEndLoop)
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
        return Flow::kFail;
    if (size > src.Left())
        return Flow::kFail;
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
    if (setting == kCompressed)
        m_compressed = true;
    else if (setting != kFull && Strict())
        return kSizingFileError;
    return Walk(m_file, false) == Flow::kFail ? kSizingFileError : kSizingOk;
}

// TKE 1.0: one data group; `next` gets the byte that ended it, which is the
// next opcode (-1: the walk is over).
Flow Walker::Group1(Source& src, std::uint64_t bits, bool compressed, int& next)
{
    for (;;) {
        const unsigned char sub = src.Get();
        if (src.overrun || sub >= 0x80) {
            next = -1;
            return Flow::kEnd;
        }
        bool* mark = nullptr;
        switch (sub) {
        case k1Tdi:
        case k1Xtdi: mark = &m_max.hasTdi; break;
        case k1Tdo: mark = &m_max.hasTdo; break;
        case k1Mask: mark = &m_max.hasMask; break;
        case k1Xtdo:
            // The player compares the previous TDI through its TDO buffer.
            m_max.hasTdo = true;
            continue;
        case 0x00:
            next = src.Get();
            if (src.overrun)
                next = -1;
            return Flow::kGoOn;
        default:
            next = sub;
            return Flow::kGoOn;
        }
        *mark = true;
        if (!Block(src, false, bits, compressed)) {
            next = -1;
            return Flow::kEnd;
        }
    }
}

int Walker::Run1(std::size_t start)
{
    m_file.pos = std::min(start, m_file.size);
    m_file.Skip(8); // the version string
    m_compressed = m_file.Get() != kFull;
    m_file.Get();   // MEM
    std::uint64_t buffer = 0;
    if (!Number(m_file, buffer))
        return kSizingOk;
    m_max.buffer = buffer;
    int op = m_file.Get();
    while (!m_file.overrun && op < 0x80) {
        std::uint64_t n = 0;
        int next = -1;
        switch (op) {
        case k1State:
        case k1EndDr:
        case k1EndIr:
            m_file.Get();
            next = m_file.Get();
            break;
        case k1Tck:
        case k1Wait:
        case k1Mem:
            if (!Number(m_file, n))
                return kSizingOk;
            next = m_file.Get();
            break;
        case k1Hir:
        case k1Tir:
        case k1Hdr:
        case k1Tdr:
            // The chain's header and trailer bits follow as fields, never
            // compressed.
        case k1Sir:
        case k1Sdr:
        case k1Xsdr:
            if (!Number(m_file, n))
                return kSizingOk;
            if (Group1(m_file, n, op == k1Sdr || op == k1Xsdr ? m_compressed : false, next) != Flow::kGoOn)
                return kSizingOk;
            break;
        default:
            return kSizingOk;
        }
        if (next < 0)
            break;
        op = next;
    }
    return kSizingOk;
}

} // namespace

int SizeTke(Dialect dialect, const Bytes& bytes, std::size_t start, Maxima& maxima)
{
    Walker walker(dialect, bytes, maxima);
    return walker.Run(start);
}

} // namespace tkehex
