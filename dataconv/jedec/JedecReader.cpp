/*
 * Reads a JEDEC fuse file for one device and turns its text into the rows the device is programmed
 * with. fnJEDFileReader loads the bytes and runs a Reader: Parse walks the fields up to ETX,
 * Finish fills gaps and compares the checksum, and Layout cuts the buffer into rows. The steps
 * share one bit buffer, m_out.fuses, where E bits and signature are stored behind the fuse list.
 * m_p and m_s mark positions in it and move as fields arrive, so the order of fields in the file
 * matters. The first step that fails ends the read with its code.
 */
#include "dataconv/jedec/JedecReader.h"

#include <new>
#include <stdexcept>
#include <string>

#include "dataconv/jedec/JedCodec.h"
#include "dataconv/jedec/JedecFields.h"
#include "dataconv/jedec/JedecSupport.h"
#include "dataconv/jedec/JedecWriter.h"
#include "devicedb/DeviceInfo.h"
#include "fusemap/jesd3/Jesd3.h"

using jedcodec::FuseBits;
using jedcodec::WordRows;
using jesd3::Status;

namespace {

constexpr std::uint64_t k22V10Bytes = 11664;
constexpr std::uint64_t k22V10Array = 5808; // 44 product-term rows of 132 fuses
constexpr std::uint64_t k22V10Arch = 20;
constexpr std::uint64_t k22V10Ues = 64;
// The Nesko signature lies inside the fuse list: LayoutNesko takes 11 file fuses for each of rows
// 0 to 10, 11 * 11 = 121, and the next 2 * 16 = 32 fuses, for rows 11 and 12, are the signature.
constexpr std::uint64_t kNeskoUesAt = 121;
constexpr std::uint64_t kBigPart = 4982712; // a part whose files may also give 4,988,064 fuses
constexpr std::uint64_t kBigPartFiles = 4988064;
// No device of the database holds this many fuses: a file's numbers above it
// are refused before anything is sized from them.
constexpr std::uint64_t kMaxNumber = std::uint64_t{1} << 40;

std::uint64_t RoundUp8(std::uint64_t n)
{
    return (n + 7) / 8 * 8;
}

// The device's sizes as the reader uses them.
struct Geometry {
    explicit Geometry(const DeviceInfo& d)
        : groups(jedcodec::Classify(d)), fuses(d.GetFuseNumber()), rows(d.GetAddressLength()), width(d.GetDataLength()),
          arch(d.GetARCHLength()), sed(d.GetSEDLength()), eLength(d.GetELength()), eRows(d.GetERow()),
          ues(d.GetPhysicalUESLength()), bitmap(d.GetBitMapTransformation())
    {
    }
    bool Is22() const { return groups.v22 || groups.lv22; }
    // The largest fuse count a file of this device may give, and whether it gives a right one.
    std::uint64_t MaxFileFuses() const
    {
        if (Is22())
            return fuses + k22V10Ues;
        return fuses == kBigPart ? kBigPartFiles : fuses;
    }
    // Only exact counts pass. A 22V10 file may include the 64 signature fuses or leave them out,
    // so with a device count of 5828 both 5828 and 5892 fit.
    bool Fits(std::uint64_t qf) const
    {
        if (Is22())
            return qf == fuses || qf == fuses + k22V10Ues;
        return qf == fuses || (fuses == kBigPart && qf == kBigPartFiles);
    }

    jedcodec::DeviceGroups groups;
    std::uint64_t fuses, rows, width, arch, sed, eLength, eRows, ues;
    unsigned bitmap;
};

class Reader {
public:
    Reader(const Geometry& g, const JedecReadRequest& request, JedecImage& out) : m_g(g), m_request(request), m_out(out)
    {
    }
    int Run(const std::string& text);

private:
    int Parse();
    int Field(int letter);
    int FieldE();
    int FieldF();
    int FieldQ();
    int FieldU();
    int Finish();
    void Layout();
    void LayoutNesko(std::uint64_t rowCount);
    void Layout22V10(std::uint64_t rowCount);
    void LayoutRows(std::uint64_t rowCount, std::uint64_t rowWidth);
    void OrderRows(const WordRows& stored);
    std::uint64_t UesWidth() const;

    const Geometry& m_g;
    const JedecReadRequest& m_request;
    JedecImage& m_out;
    jesd3::Cursor m_in;
    FuseBits m_touched;    // the fuses an L field set
    std::uint64_t m_p = 0; // end of the fuses so far
    std::uint64_t m_s = 0; // the saved position
    std::uint8_t m_fill = 0xFF;
    // E and U fields need m_l, so an L field must come before them; Finish needs m_l or m_f.
    // m_uesTaken stops LayoutRows from replacing the signature a U field gave.
    bool m_l = false, m_f = false, m_e = false, m_uesTaken = false, m_etx = false;
};

// A number that is too large comes out as bad layout. That suits the fuse count; the C, F, G and
// QP fields turn it into bad character.
int NumberResult(Status s)
{
    switch (s) {
    case Status::kOk: return kJedOk;
    case Status::kEndOfFile: return kJedFieldNotEnded;
    case Status::kTooLarge: return kJedBadLayout;
    default: return kJedBadCharacter;
    }
}

int Reader::Run(const std::string& text)
{
    m_in = jesd3::Cursor(text);
    if (!m_in.SkipPast(jesd3::kStx))
        return kJedNoStxEtx;
    // Room for the longest fuse list, the architecture bits and the signature, each rounded up to
    // bytes, plus 800 bits to spare. FieldE and FieldU pass this capacity on as their limit.
    const std::uint64_t capacity =
        m_g.Is22() ? k22V10Bytes * 8
                   : RoundUp8(m_g.MaxFileFuses()) + RoundUp8(m_g.arch) + RoundUp8(std::max(m_g.ues, UesWidth())) + 800;
    m_out.fuses.Resize(capacity, m_g.Is22() ? 0x00 : 0xFF);
    m_touched.Resize(m_g.MaxFileFuses(), 0x00);
    // Until the file gives a fuse count, the device's own count stands.
    m_p = m_s = m_g.fuses;
    const int r = Parse();
    if (r != kJedOk)
        return r;
    return Finish();
}

int Reader::Parse()
{
    jesd3::DesignField design;
    const Status ds = jesd3::ReadDesignField(m_in, kMaxNumber, design);
    if (ds == Status::kBadChar && m_in.Peek() == jesd3::kEtx)
        return kJedNoStxEtx;
    if (ds != Status::kOk && ds != Status::kTooLarge)
        return NumberResult(ds);
    // Some fitters put the fuse count into the design field: it is checked like any other.
    if (design.hasQf) {
        if (ds == Status::kTooLarge || !m_g.Fits(design.qf))
            return kJedBadLayout;
        m_p = m_s = design.qf;
    }
    for (;;) {
        const int c = m_in.SkipWhite();
        if (c == jesd3::kEnd)
            return kJedNoStxEtx;
        m_in.Get();
        if (c == jesd3::kEtx) {
            m_etx = true;
            return kJedOk;
        }
        if (!jesd3::IsPrintable(c))
            return kJedBadCharacter;
        const int r = Field(jesd3::Upper(c));
        if (r != kJedOk)
            return r;
    }
}

int Reader::Field(int letter)
{
    std::uint64_t v = 0;
    switch (letter) {
    case 'C': {
        const int r = NumberResult(jesd3::ReadNumberField(m_in, 16, 0xFFFFFFFFu, v));
        m_out.cValue = static_cast<std::uint32_t>(v);
        m_out.hasC = true;
        return r == kJedBadLayout ? kJedBadCharacter : r;
    }
    case 'E': return FieldE();
    case 'F': return FieldF();
    case 'G': {
        const int r = NumberResult(jesd3::ReadNumberField(m_in, 10, 0x7FFFFFFF, v));
        m_out.security = static_cast<int>(v);
        return r == kJedBadLayout ? kJedBadCharacter : r;
    }
    case 'L': {
        std::uint64_t count = 0;
        m_l = true;
        return ReadJEDECLField(m_in, m_out.fuses, count, m_g.MaxFileFuses(), &m_touched);
    }
    case 'Q': return FieldQ();
    case 'U': return FieldU();
    default: {
        int c = 0;
        return SkipJEDECField(c, m_in);
    }
    }
}

// Stores the E bits at m_p, directly behind the fuses, and moves m_p past them while m_s stays.
// With 1000 fuses and 50 E bits, m_p becomes 1050 and m_s remains 1000. An E field before the
// first L is refused, as is one longer than a nonzero architecture length.
int Reader::FieldE()
{
    std::uint64_t count = 0;
    const int r = ReadJEDECEField(m_in, m_out.fuses, m_p, count, m_out.fuses.Capacity());
    if (r == kJedFieldNotEnded)
        return r;
    if (r != kJedOk)
        return kJedBadLayout;
    m_p += count;
    m_out.eCount = count;
    if (!m_l)
        return kJedBadLayout;
    if (m_g.arch != 0 && m_g.arch < count)
        return kJedETooLong;
    m_e = true;
    return kJedOk;
}

int Reader::FieldF()
{
    std::uint64_t v = 0;
    const int r = NumberResult(jesd3::ReadNumberField(m_in, 10, 1, v));
    if (r != kJedOk)
        return r == kJedBadLayout ? kJedBadCharacter : r;
    m_fill = v == 0 ? 0x00 : 0xFF;
    m_f = true;
    // Once an L field has been read, the default must not be written over its fuses; Finish then
    // gives it to the untouched ones.
    if (!m_l && m_p != 0) {
        auto& bytes = m_out.fuses.Bytes();
        const std::uint64_t whole = std::min<std::uint64_t>(m_p / 8, bytes.size());
        std::fill(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(whole), m_fill);
        // The last partial byte keeps 1s behind the list. With m_p = 13 and F0, 0xFF >> 5 gives
        // 0x07: five fuses become 0 and three spare bits stay 1. The 22V10 parts take the plain
        // fill byte.
        if (m_p % 8 != 0 && whole < bytes.size())
            bytes[whole] = m_g.Is22() ? m_fill : static_cast<std::uint8_t>(m_fill | (0xFF >> (m_p % 8)));
    }
    return kJedOk;
}

int Reader::FieldQ()
{
    const int kind = jesd3::Upper(m_in.Get());
    std::uint64_t v = 0;
    if (kind == 'F') {
        const int r = NumberResult(jesd3::ReadNumberField(m_in, 10, kMaxNumber, v));
        if (r != kJedOk)
            return r;
        // The fuse count is checked whatever came before it: tools that write
        // their F field first would otherwise never have their files checked
        // against the device, and a file of another part would be laid out
        // as this one's.
        if (!m_g.Fits(v))
            return kJedBadLayout;
        m_p = m_s = v;
        // An F field that came first filled only up to the old m_p, so the default is written
        // again now that the count is known.
        if (m_f && !m_l) {
            auto& bytes = m_out.fuses.Bytes();
            std::fill(bytes.begin(), bytes.end(), m_fill);
        }
        return kJedOk;
    }
    if (kind == 'P') {
        const int r = NumberResult(jesd3::ReadNumberField(m_in, 10, 0x7FFFFFFF, v));
        m_out.pinCount = static_cast<int>(v);
        return r == kJedBadLayout ? kJedBadCharacter : r;
    }
    if (kind == jesd3::kEnd)
        return kJedFieldNotEnded;
    // The * that ends a bare Q field has already been taken here, so skipping on would swallow the
    // next field.
    if (kind == '*')
        return kJedOk;
    int c = 0;
    return SkipJEDECField(c, m_in);
}

// Sets everything from m_p on to 1, then reads the signature there. m_p is not moved past the
// signature; Finish relies on that when it adds UesWidth() for the checksum.
int Reader::FieldU()
{
    FuseBits& f = m_out.fuses;
    if (m_g.groups.juvo2 && !m_e) {
        // A Juvo2 file without its feature row holds that row as zeros before the signature.
        for (std::uint64_t k = 0; k < m_g.arch; ++k)
            f.Set(m_p + k, 0);
        m_p += m_g.arch;
    }
    for (std::uint64_t k = m_p; k < f.Capacity(); ++k) {
        if (k % 8 == 0) {
            auto& bytes = f.Bytes();
            std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(k / 8), bytes.end(), 0xFF);
            break;
        }
        f.Set(k, 1);
    }
    const int r = ReadJEDECUField(m_in, f, m_p, f.Capacity());
    if (r == kJedFieldNotEnded)
        return r;
    if (r != kJedOk)
        return kJedBadLayout;
    // m_s now also covers E bits or a zero row in front of the signature, which is why Finish
    // limits it to the fuse list.
    m_s = m_p;
    if (!m_l)
        return kJedBadLayout;
    m_out.ues.Resize(1, UesWidth());
    m_out.ues.Load(0, f, m_p);
    m_uesTaken = true;
    return kJedOk;
}

// LayoutNesko writes 32 signature bits whatever the request says, so the row must not be narrower
// for Nesko parts.
std::uint64_t Reader::UesWidth() const
{
    return m_g.groups.nesko ? std::max<std::uint64_t>(m_request.uesBits, 32) : m_request.uesBits;
}

int Reader::Finish()
{
    if (!m_etx || (!m_l && !m_f))
        return kJedNoStxEtx;
    // Every fuse of the list comes from an L field or the F field's default.
    const std::uint64_t end = std::min(m_s, m_g.MaxFileFuses());
    const auto& touched = m_touched.Bytes();
    for (std::uint64_t k = 0; k < end; ++k) {
        if (k % 8 == 0 && k + 8 <= end && touched[static_cast<std::size_t>(k / 8)] == 0xFF) {
            k += 7;
            continue;
        }
        if (m_touched.Get(k))
            continue;
        if (!m_f)
            return kJedNoStxEtx;
        m_out.fuses.Set(k, m_fill & 1);
    }
    m_out.fuseCount = m_s;
    // C0000 is what tools write when they give no checksum: it is never compared.
    if (m_p != 0 && m_out.hasC && m_out.cValue != 0) {
        // The sum is taken over fuses and E bits, then without the E bits, then for Pelmor parts
        // with the U field's signature. With 1000 fuses, 50 E bits and a 32-bit signature the
        // tries cover 1050, 1000 and 1082 bits. sum has 16 bits, so a larger C value fails every
        // try.
        std::uint64_t used = m_p;
        std::uint16_t sum = m_out.fuses.Checksum(used);
        if (sum != m_out.cValue && m_out.eCount != 0) {
            used = m_p - m_out.eCount;
            sum = m_out.fuses.Checksum(used);
        }
        // The fuse-map engine's files count the signature after the fuses,
        // where the U field put it.
        if (sum != m_out.cValue && m_g.groups.pelmor && m_uesTaken) {
            used = m_p + UesWidth();
            sum = m_out.fuses.Checksum(used);
        }
        if (sum != m_out.cValue) {
            m_out.checkedFuses = used;
            m_out.computedChecksum = sum;
            m_out.pinCount = static_cast<int>(used);
            return kJedChecksum;
        }
    }
    // The copy must be taken before the steps below, which rewrite m_out.fuses in place for 22V10
    // and Nesko parts.
    if (m_request.fileOrder)
        m_out.fileFuses = m_out.fuses;
    if (m_g.Is22()) {
        HalvekJEDEC2DeviceOrder(m_out.fuses.Bytes());
        m_s = k22V10Array;
    }
    Layout();
    return kJedOk;
}

void Reader::Layout()
{
    std::uint64_t rowCount = m_g.rows, rowWidth = m_g.width;
    if (m_g.groups.juvo2) {
        rowCount = 1;
        // A Juvo2 device is one long row without its E length. The comparison keeps the unsigned
        // subtraction from wrapping.
        rowWidth = m_g.fuses > m_g.eLength ? m_g.fuses - m_g.eLength : 0;
    }
    if (m_g.bitmap & 4)
        rowCount *= 2;
    if (m_g.groups.nesko)
        LayoutNesko(rowCount);
    else if (m_g.groups.v22)
        Layout22V10(rowCount);
    else
        LayoutRows(rowCount, rowWidth);
}

// Rebuilds full device rows by weaving constant and address bits between the file's fuses, then
// copies them over m_out.fuses. The signature is read first because that copy destroys the file
// order.
void Reader::LayoutNesko(std::uint64_t rowCount)
{
    FuseBits& f = m_out.fuses;
    m_out.ues.Resize(1, UesWidth());
    for (std::uint64_t j = 0; j < 32; ++j)
        m_out.ues.Set(0, j, f.Get(kNeskoUesAt + j));
    // The constant and address bits of each row stand between the file's fuses.
    const std::uint64_t w = m_g.width;
    FuseBits rows(m_g.rows * w);
    std::uint64_t next = 0;
    for (std::uint64_t k = 0; k < m_g.rows; ++k) {
        for (std::uint64_t c = 0; c < w; ++c) {
            int bit;
            // Rows up to 12 carry their own number in columns 18 to 21, lowest bit first: row 5
            // gives 1, 0, 1, 0. Later rows carry k - 12 from column 22 on: row 14 starts with 0,
            // 1, 0.
            if ((c <= 4 && k <= 10) || (c >= 16 && c <= 17 && k <= 12))
                bit = 1;
            else if (c >= 18 && c <= 21 && k <= 12)
                bit = static_cast<int>((k >> (c - 18)) & 1);
            else if (c >= 22 && k <= 12)
                bit = 0;
            else if (c >= 22)
                bit = static_cast<int>(((k - 12) >> (c - 22)) & 1);
            else
                bit = f.Get(next++);
            rows.Set(k * w + c, bit);
        }
    }
    if (f.Capacity() < rows.Capacity())
        f.Bytes().resize(rows.Bytes().size(), 0xFF);
    std::copy(rows.Bytes().begin(), rows.Bytes().end(), f.Bytes().begin());
    WordRows stored;
    stored.Resize(rowCount, w);
    for (std::uint64_t r = 0; r < rowCount; ++r)
        stored.Load(r, f, r * w);
    OrderRows(stored);
}

// Builds the new buffer beside the old one and moves it in only after the row, architecture and
// signature bits have been read, since all of them come from the file order through f.
void Reader::Layout22V10(std::uint64_t rowCount)
{
    const FuseBits& f = m_out.fuses;
    const std::uint64_t w = m_g.width;
    auto rowBit = [&](std::uint64_t k, std::uint64_t c, std::uint64_t& next) {
        return c <= 131 ? f.Get(next++) : static_cast<int>((k >> (c - 132)) & 1);
    };
    // The signature row: its 64 fuses, 1s, and the row's own address (44).
    auto uesBit = [&](std::uint64_t o) {
        // The signature begins at 5808 + 20 = 5828. Address 44 is 101100 in binary, so columns 132
        // to 137 get 0, 0, 1, 1, 0, 1.
        if (o < k22V10Ues)
            return f.Get(k22V10Array + k22V10Arch + o);
        return o <= 131 ? 1 : static_cast<int>((44u >> (o - 132)) & 1);
    };
    // The programming-row form replaces the file order: rows, the 20
    // architecture bits and 4 pad bits, the signature row.
    FuseBits laid(rowCount * w + 24 + w);
    std::uint64_t next = 0;
    for (std::uint64_t k = 0; k < rowCount; ++k)
        for (std::uint64_t c = 0; c < w; ++c)
            laid.Set(k * w + c, rowBit(k, c, next));
    for (std::uint64_t i = 0; i < k22V10Arch; ++i)
        laid.Set(rowCount * w + i, f.Get(k22V10Array + i));
    for (std::uint64_t o = 0; o < w; ++o)
        laid.Set(rowCount * w + 24 + o, uesBit(o));
    m_out.arch.Resize(1, k22V10Arch);
    for (std::uint64_t i = 0; i < k22V10Arch; ++i)
        m_out.arch.Set(0, i, f.Get(k22V10Array + i));
    m_out.ues.Resize(1, UesWidth());
    for (std::uint64_t o = 0; o < UesWidth(); ++o)
        m_out.ues.Set(0, o, uesBit(o));
    m_out.fuses = std::move(laid);
    WordRows stored;
    stored.Resize(rowCount, w);
    for (std::uint64_t r = 0; r < rowCount; ++r)
        stored.Load(r, m_out.fuses, r * w);
    OrderRows(stored);
}

// Cuts the buffer at running offsets: rows, SED, architecture bits, E rows, signature; Juvo2 parts
// have their E rows before the SED. For 10 rows of 100, a SED of 25 and 64 architecture bits, with
// no E field or E rows, the SED starts at 1000, the architecture bits at 1025 and the signature at
// 1089.
void Reader::LayoutRows(std::uint64_t rowCount, std::uint64_t rowWidth)
{
    const FuseBits& f = m_out.fuses;
    WordRows stored;
    stored.Resize(rowCount, rowWidth);
    for (std::uint64_t r = 0; r < rowCount; ++r)
        stored.Load(r, f, r * rowWidth);
    std::uint64_t q = rowCount * rowWidth;
    const bool eRows = m_request.eRows && m_g.eLength != 0 && m_g.eRows != 0;
    if (m_g.groups.juvo2 && eRows) {
        m_out.eRows.Resize(m_g.eRows, m_g.eLength);
        for (std::uint64_t r = 0; r < m_g.eRows; ++r)
            m_out.eRows.Load(r, f, q + r * m_g.eLength);
        q += m_g.eRows * m_g.eLength;
    }
    if (m_g.sed != 0) {
        m_s = q;
        if (m_request.sed) {
            m_out.sed.Resize(1, m_g.sed);
            m_out.sed.Load(0, f, q);
        }
        q += m_g.sed;
    }
    const std::uint64_t a = m_g.arch != 0 ? q : m_s;
    std::uint64_t k = 0;
    if (m_request.arch && (m_out.eCount != 0 || m_g.arch != 0)) {
        // An E field's own length wins over the device's: 48 E bits for a device length of 64 give
        // a row of 48.
        k = m_out.eCount != 0 ? m_out.eCount : m_g.arch;
        m_out.arch.Resize(1, k);
        m_out.arch.Load(0, f, a);
    }
    std::uint64_t m = 0;
    if (!m_g.groups.juvo2 && eRows) {
        m_out.eRows.Resize(m_g.eRows, m_g.eLength);
        for (std::uint64_t r = 0; r < m_g.eRows; ++r)
            m_out.eRows.Load(r, f, q + k + r * m_g.eLength);
        m = m_g.eRows * m_g.eLength;
    }
    if (!m_uesTaken) {
        m_out.ues.Resize(1, UesWidth());
        m_out.ues.Load(0, f, a + k + m);
    }
    OrderRows(stored);
}

void Reader::OrderRows(const WordRows& stored)
{
    const std::uint64_t n = stored.Rows();
    const std::uint64_t words = stored.WordsPerRow();
    m_out.rows.Resize(n, stored.Width());
    const bool forward = (m_g.bitmap & 1) != 0;
    const bool pairs = (m_g.bitmap & 4) != 0;
    for (std::uint64_t r = 0; r < n; ++r) {
        std::uint64_t from = forward ? r : n - 1 - r;
        if (pairs && !forward) {
            // Pairs come from the end, each pair in its own order.
            const std::uint64_t base = r - r % 2;
            // Six rows are taken in the order 4, 5, 2, 3, 0, 1. Layout doubles the row count under
            // the same bitmap bit, so n is even here and each pair is complete.
            from = n >= base + 2 ? n - 2 - base + r % 2 : r;
        }
        std::copy(stored.Words().begin() + static_cast<std::ptrdiff_t>(from * words),
                  stored.Words().begin() + static_cast<std::ptrdiff_t>((from + 1) * words),
                  m_out.rows.Words().begin() + static_cast<std::ptrdiff_t>(r * words));
    }
}

} // namespace

int fnJEDFileReader(const char* path, const DeviceInfo& device, const JedecReadRequest& request, JedecImage& out)
{
    // Emptied first so that nothing from an earlier read survives. When Run fails, out can hold
    // partial results, among them the checksum values.
    out = JedecImage{};
    std::string text;
    bool noMemory = false;
    if (!path || !*path || !jedcodec::ReadDataBytes(path, text, &noMemory))
        return noMemory ? kJedNoMemory : kJedFileError;
    // Buffers are sized from the device data, and a vector asked for more than its maximum size
    // throws length_error instead of bad_alloc; both are reported as out of memory.
    try {
        const Geometry g(device);
        Reader reader(g, request, out);
        return reader.Run(text);
    } catch (const std::bad_alloc&) {
        return kJedNoMemory;
    } catch (const std::length_error&) {
        return kJedNoMemory;
    }
}
