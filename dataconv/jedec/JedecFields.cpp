#include "dataconv/jedec/JedecFields.h"

#include <cstdio>

#include "dataconv/jedec/JedCodec.h"

using jesd3::Status;

namespace {

int FieldResult(Status s)
{
    switch (s) {
    case Status::kOk: return kJedOk;
    case Status::kEndOfFile: return kJedFieldNotEnded;
    case Status::kOutOfRange: return kJedBadLayout;
    default: return kJedBadCharacter;
    }
}

// The bits of an E or U field into the buffer; form kUnknown skips the field.
int ReadBits(jesd3::Cursor& in, jedcodec::FuseBits& buffer, std::uint64_t start, std::uint64_t limit,
             std::uint64_t& count)
{
    jesd3::Form form = jesd3::Form::kEmpty;
    const Status s = jesd3::ReadBitField(
        in, [&](std::uint64_t i, int bit) { return start + i < limit && buffer.Set(start + i, bit); }, count, form);
    if (s == Status::kBadChar && form == jesd3::Form::kUnknown) {
        int c = 0;
        return SkipJEDECField(c, in);
    }
    return FieldResult(s);
}

} // namespace

int SkipJEDECField(int& c, jesd3::Cursor& in)
{
    c = 0;
    const Status s = jesd3::SkipField(in, &c);
    if (s == Status::kOk)
        c = '*';
    return FieldResult(s);
}

int SkipJEDECSpace(int& c, jesd3::Cursor& in)
{
    c = in.SkipWhite();
    return jesd3::IsTextChar(c) || c == jesd3::kEtx ? kJedOk : kJedBadCharacter;
}

int ReadJEDECUField(jesd3::Cursor& in, jedcodec::FuseBits& buffer, std::uint64_t start, std::uint64_t limit)
{
    std::uint64_t count = 0;
    return ReadBits(in, buffer, start, limit, count);
}

int ReadJEDECEField(jesd3::Cursor& in, jedcodec::FuseBits& buffer, std::uint64_t start, std::uint64_t& counter,
                    std::uint64_t limit)
{
    std::uint64_t count = 0;
    const int r = ReadBits(in, buffer, start, limit, count);
    counter += count;
    return r;
}

int ReadJEDECLField(jesd3::Cursor& in, jedcodec::FuseBits& buffer, std::uint64_t& counter, std::uint64_t limit,
                    jedcodec::FuseBits* touched)
{
    std::uint64_t address = 0, count = 0;
    const Status s = jesd3::ReadFuseList(
        in, limit,
        [&](std::uint64_t k, int bit) {
            if (k >= limit || !buffer.Set(k, bit))
                return false;
            if (touched)
                touched->Set(k, 1);
            return true;
        },
        address, count);
    counter += count;
    // An address the device cannot hold is a layout error, like a fuse past its end.
    if (s == Status::kTooLarge)
        return kJedBadLayout;
    return FieldResult(s);
}

int VerifyJEDECFuseChecksum(const jedcodec::FuseBits& buffer, std::uint32_t checksum, std::uint64_t fuses)
{
    return checksum == 0 || buffer.Checksum(fuses) == checksum ? kJedOk : kJedChecksum;
}

namespace {

char Shown(int c)
{
    return jesd3::IsPrintable(c) ? static_cast<char>(c) : '?';
}

std::string Message(const char* format, int a, int b)
{
    char text[128];
    std::snprintf(text, sizeof text, format, Shown(a), Shown(b));
    return std::string("\n") + text + "\n";
}

// The bit characters of a U or E field, from the file or, once an "H" came,
// from the field's hexadecimal digits written out as "0"/"1".
class FieldChars {
public:
    explicit FieldChars(jesd3::Cursor& in) : m_in(in) {}
    int Next()
    {
        if (m_expanded)
            return m_at < m_bits.size() ? m_bits[m_at++] : '*';
        const int c = jesd3::Upper(m_in.Get());
        if (c != 'H')
            return c;
        Expand();
        return Next();
    }

private:
    void Expand()
    {
        m_expanded = true;
        if (jesd3::IsWhite(m_in.Peek()))
            m_in.Get();
        for (;;) {
            const int c = m_in.Get();
            if (c == '*' || !jesd3::IsTextChar(c))
                break;
            const int v = jesd3::HexValue(c);
            if (v < 0)
                continue;
            for (int b = 3; b >= 0; --b)
                m_bits += static_cast<char>('0' + ((v >> b) & 1));
        }
        // A short hexadecimal value stands for a 32-bit one whose remaining bits are 1.
        while (m_bits.size() < 32)
            m_bits += '1';
    }

    jesd3::Cursor& m_in;
    std::string m_bits;
    std::size_t m_at = 0;
    bool m_expanded = false;
};

bool IsBit(int c)
{
    return c == '0' || c == '1';
}

int NextBit(FieldChars& f)
{
    int c = f.Next();
    while (jesd3::IsWhite(c))
        c = f.Next();
    return c;
}

// The U and E comparers differ in their line length, and in whether the
// bits one file has beyond the other's end still break the lines (E only).
int CompareBitFields(jesd3::Cursor& first, jesd3::Cursor& second, JedecCompareState& state, unsigned line,
                     bool breakTails)
{
    FieldChars a(first), b(second);
    unsigned marks = 0;
    bool inTail = false;
    auto mark = [&](char m) {
        state.listing += m;
        if (m == '-' || m == '+')
            ++state.differences;
        ++marks;
        if ((breakTails || !inTail) && marks % line == 0)
            state.listing += '\n';
    };
    int c1 = 0, c2 = 0;
    for (;;) {
        c1 = NextBit(a);
        if (c1 == '*')
            break;
        if (!IsBit(c1)) {
            // The message shows what the second file holds at the same place.
            state.listing +=
                Message("read invalid [%c] value from file1, but file2 specified a [%c]* ", c1, NextBit(b));
            return kJedBadCharacter;
        }
        c2 = NextBit(b);
        if (c2 == '*')
            break;
        if (!IsBit(c2)) {
            state.listing += Message("read [%c] value from file1, but file2 specified a invalid [%c]* ", c1, c2);
            return kJedBadCharacter;
        }
        mark(c1 == c2 ? static_cast<char>(c1) : c1 == '0' ? '-' : '+');
    }
    // Bits one file has beyond the other's end.
    inTail = true;
    for (int c = c1; c != '*'; c = NextBit(a)) {
        if (!IsBit(c)) {
            state.listing += Message("read [%c] value from file1, but file2 specified a invalid [%c]* ", c, '*');
            return kJedBadCharacter;
        }
        mark(c == '1' ? '+' : '-');
    }
    if (c2 != '*') {
        for (int c = NextBit(b); c != '*'; c = NextBit(b)) {
            if (!IsBit(c)) {
                state.listing += Message("read [%c] value from file1, but file2 specified a invalid [%c]* ", '*', c);
                return kJedBadCharacter;
            }
            mark(c == '1' ? '-' : '+');
        }
    }
    state.listing += "*\n";
    return kJedOk;
}

// The fuse digits of one file across its consecutive L fields (notes
// between them passed over), each with its fuse address.
class FuseStream {
public:
    FuseStream(jesd3::Cursor& in, std::uint64_t start) : m_in(in), m_address(start) {}
    // The next fuse: 1 with address and digit, 0 at the end of the fuse
    // lists (the cursor then stands on the next field's letter), or
    // kJedBadCharacter (bad gets the character).
    int Next(std::uint64_t& address, int& digit, int& bad, bool& newField)
    {
        newField = false;
        for (;;) {
            const int c = m_in.Get();
            if (IsBit(c)) {
                address = m_address++;
                digit = c;
                return 1;
            }
            if (jesd3::IsWhite(c))
                continue;
            if (c == '*') {
                const int r = NextList(bad);
                if (r <= 0)
                    return r;
                newField = true;
                continue;
            }
            bad = c;
            return kJedBadCharacter;
        }
    }

private:
    // After a '*': 1 when another L field follows (its address read), 0 when
    // another kind of field or the end follows.
    int NextList(int& bad)
    {
        for (;;) {
            const int c = m_in.SkipWhite();
            if (jesd3::Upper(c) == 'N') {
                if (jesd3::SkipField(m_in, &bad) != Status::kOk)
                    return 0;
                continue;
            }
            if (jesd3::Upper(c) != 'L')
                return 0;
            m_in.Get();
            std::uint64_t a = 0;
            if (jesd3::ReadDecimal(m_in, UINT64_MAX / 2, a, &bad) != Status::kOk)
                return kJedBadCharacter;
            m_address = a;
            return 1;
        }
    }

    jesd3::Cursor& m_in;
    std::uint64_t m_address;
};

} // namespace

int CompareJEDECUField(jesd3::Cursor& first, jesd3::Cursor& second, JedecCompareState& state)
{
    return CompareBitFields(first, second, state, 80, false);
}

int CompareJEDECEField(jesd3::Cursor& first, jesd3::Cursor& second, JedecCompareState& state)
{
    return CompareBitFields(first, second, state, 79, true);
}

int CompareJEDECLFields(jesd3::Cursor& first, jesd3::Cursor& second, JedecCompareState& state, std::uint64_t firstStart,
                        std::uint64_t secondStart)
{
    // Fuses are paired by their address, so that files that split their fuse
    // lists differently, or leave fuses to their F field, still compare fuse
    // by fuse.
    FuseStream a(first, firstStart), b(second, secondStart);
    std::uint64_t a1 = 0, a2 = 0;
    int d1 = 0, d2 = 0, bad = 0;
    bool fresh = false, ignored = false;
    unsigned marks = 0;
    int r1 = a.Next(a1, d1, bad, fresh);
    int r2 = r1 < 0 ? 0 : b.Next(a2, d2, bad, ignored);
    while (r1 == 1) {
        if (r2 < 0)
            break;
        if (fresh) {
            state.listing += "*\n";
            char text[32];
            std::snprintf(text, sizeof text, "L%.8llu ", static_cast<unsigned long long>(a1));
            state.listing += text;
            marks = 0;
        }
        if (r2 == 1 && a2 < a1) {
            r2 = b.Next(a2, d2, bad, ignored);
            fresh = false;
            continue;
        }
        int expected = state.expectedDefault < 0 ? d1 : '0' + state.expectedDefault;
        if (r2 == 1 && a2 == a1) {
            expected = d2;
            r2 = b.Next(a2, d2, bad, ignored);
        }
        const char m = d1 == expected ? static_cast<char>(d1) : d1 == '0' ? '-' : '+';
        state.listing += m;
        if (m == '-' || m == '+')
            ++state.differences;
        if (++marks % 81 == 0)
            state.listing += '\n';
        r1 = a.Next(a1, d1, bad, fresh);
    }
    while (r2 == 1)
        r2 = b.Next(a2, d2, bad, ignored);
    if (r1 < 0 || r2 < 0) {
        state.listing +=
            Message("read [%c] value from file1, but file2 specified a [%c]* ", r1 < 0 ? bad : d1, r2 < 0 ? bad : d2);
        return kJedBadCharacter;
    }
    const int next = first.SkipWhite();
    if (!jesd3::IsTextChar(next))
        return 0;
    state.listing += "*\n";
    return jesd3::Upper(next);
}
