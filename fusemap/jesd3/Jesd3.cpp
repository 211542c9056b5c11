#include "fusemap/jesd3/Jesd3.h"

#include <array>
#include <cstdio>
#include <memory>

#include "base/WholeFile.h"

namespace jesd3 {

bool ReadFile(const std::string& path, std::string& out, bool* noMemory)
{
    out.clear();
    const bkit::WholeFile read = bkit::ReadRegularFile(path, out, kMaxFileBytes);
    if (noMemory)
        *noMemory = read == bkit::WholeFile::kNoMemory;
    return read == bkit::WholeFile::kRead;
}

bool Cursor::SkipPast(int c)
{
    for (;;) {
        const int d = Get();
        if (d == kEnd)
            return false;
        if (d == c)
            return true;
    }
}

Status SkipField(Cursor& in, int* bad)
{
    for (;;) {
        const int c = in.Get();
        if (c == '*')
            return Status::kOk;
        if (IsFieldChar(c))
            continue;
        if (bad)
            *bad = c;
        if (c == kEnd)
            return Status::kEndOfFile;
        in.Unget();
        return Status::kBadChar;
    }
}

namespace {

Status ReadNumber(Cursor& in, int base, std::uint64_t max, std::uint64_t& value, int* bad)
{
    value = 0;
    in.SkipWhite();
    bool digits = false;
    bool tooLarge = false;
    for (;;) {
        const int c = in.Peek();
        const int v = base == 16 ? HexValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (v < 0)
            break;
        in.Get();
        digits = true;
        if (tooLarge)
            continue;
        if (value > (max - static_cast<std::uint64_t>(v)) / static_cast<std::uint64_t>(base))
            tooLarge = true;
        else
            value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(v);
    }
    if (!digits) {
        if (bad)
            *bad = in.Peek();
        return in.Eof() ? Status::kEndOfFile : Status::kNoDigits;
    }
    return tooLarge ? Status::kTooLarge : Status::kOk;
}

} // namespace

Status ReadDecimal(Cursor& in, std::uint64_t max, std::uint64_t& value, int* bad)
{
    return ReadNumber(in, 10, max, value, bad);
}

Status ReadHex(Cursor& in, std::uint64_t max, std::uint64_t& value, int* bad)
{
    return ReadNumber(in, 16, max, value, bad);
}

Status EndField(Cursor& in, int* bad)
{
    const int c = in.SkipWhite();
    if (c == '*') {
        in.Get();
        return Status::kOk;
    }
    if (bad)
        *bad = c;
    return c == kEnd ? Status::kEndOfFile : Status::kBadChar;
}

Status ReadNumberField(Cursor& in, int base, std::uint64_t max, std::uint64_t& value, int* bad)
{
    const Status s = ReadNumber(in, base, max, value, bad);
    if (s != Status::kOk && s != Status::kTooLarge)
        return s;
    const Status e = EndField(in, bad);
    return e != Status::kOk ? e : s;
}

Status ReadDesignField(Cursor& in, std::uint64_t max, DesignField& out, int* bad)
{
    out = DesignField{};
    const std::size_t start = in.Pos();
    const Status s = SkipField(in, bad);
    if (s != Status::kOk)
        return s;
    // Only a field that is nothing but "QF" and a number counts as a fuse count.
    Cursor field(in.Text().substr(start, in.Pos() - start));
    if (Upper(field.SkipWhite()) != 'Q')
        return Status::kOk;
    field.Get();
    if (Upper(field.Get()) != 'F')
        return Status::kOk;
    const int next = field.Peek();
    if (!(next >= '0' && next <= '9') && !IsWhite(next))
        return Status::kOk;
    std::uint64_t qf = 0;
    const Status n = ReadNumberField(field, 10, max, qf);
    if (n == Status::kOk || n == Status::kTooLarge) {
        out.hasQf = true;
        out.qf = qf;
    }
    return n == Status::kTooLarge ? n : Status::kOk;
}

Transmission FindTransmission(std::string_view file)
{
    Transmission t;
    const std::size_t stx = file.find(static_cast<char>(kStx));
    if (stx == std::string_view::npos)
        return t;
    t.hasStx = true;
    t.stx = stx;
    const std::size_t etx = file.find(static_cast<char>(kEtx), stx + 1);
    if (etx == std::string_view::npos)
        return t;
    t.hasEtx = true;
    t.etx = etx;
    if (etx + 4 >= file.size())
        return t;
    unsigned v = 0;
    for (std::size_t i = etx + 1; i <= etx + 4; ++i) {
        const int d = HexValue(static_cast<unsigned char>(file[i]));
        if (d < 0)
            return t;
        v = v * 16 + static_cast<unsigned>(d);
    }
    t.hasStored = true;
    t.stored = static_cast<std::uint16_t>(v);
    return t;
}

std::uint16_t TransmissionSum(std::string_view bytes, std::size_t stx, std::size_t etx, bool lfAsCrlf)
{
    unsigned s = 0;
    for (std::size_t i = stx; i <= etx && i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        s += c;
        if (lfAsCrlf && c == '\n' && !(i > 0 && bytes[i - 1] == '\r'))
            s += '\r';
    }
    return static_cast<std::uint16_t>(s);
}

namespace {

std::array<std::uint8_t, 256> ReversedBytes()
{
    std::array<std::uint8_t, 256> t{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned r = 0;
        for (int i = 0; i < 8; ++i)
            if (b & (1u << i))
                r |= 0x80u >> i;
        t[b] = static_cast<std::uint8_t>(r);
    }
    return t;
}

const std::array<std::uint8_t, 256> kReversed = ReversedBytes();

} // namespace

std::uint8_t ChecksumByte(std::uint8_t stored, BitOrder order)
{
    return order == BitOrder::kLsbFirst ? stored : kReversed[stored];
}

std::uint16_t FuseChecksum(const std::uint8_t* bytes, std::size_t size, std::uint64_t fuses, BitOrder order)
{
    unsigned s = 0;
    const std::uint64_t whole = fuses / 8;
    const std::size_t n = whole < size ? static_cast<std::size_t>(whole) : size;
    for (std::size_t i = 0; i < n; ++i)
        s += ChecksumByte(bytes[i], order);
    const unsigned rest = static_cast<unsigned>(fuses % 8);
    if (rest != 0 && whole < size) {
        // Only the fuses of a last partial byte count; the bits behind them are not fuses.
        const unsigned mask = (1u << rest) - 1;
        s += ChecksumByte(bytes[whole], order) & mask;
    }
    return static_cast<std::uint16_t>(s);
}

} // namespace jesd3
