#include "tkprocessor/TkeDecoder.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>

#include "base/Crc.h"

namespace tkedecode {

bool ReadNumber(Source& src, std::uint32_t& value)
{
    std::uint64_t v = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        const unsigned char b = src.Get();
        if (src.overrun)
            return false;
        v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) {
            if (v > 0xFFFFFFFFu)
                return false;
            value = static_cast<std::uint32_t>(v);
            return true;
        }
    }
    return false;
}

bool ReadFixed(Source& src, int bytes, std::uint32_t& value)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | src.Get();
    value = v;
    return !src.overrun;
}

namespace {

void Put(unsigned char* out, std::size_t at, unsigned char byte)
{
    if (out)
        out[at] = byte;
}

// Run-length coding: a fill byte is followed by the count of further fill
// bytes. Counts past the field's end are cut there.
bool RunLength(Source& src, std::size_t bytes, unsigned char fill, bool byteCount, unsigned char* out)
{
    std::size_t got = 0;
    while (got < bytes) {
        const unsigned char b = src.Get();
        if (src.overrun)
            return false;
        Put(out, got++, b);
        if (b != fill)
            continue;
        std::uint32_t more = 0;
        if (byteCount) {
            more = src.Get();
            if (src.overrun)
                return false;
        } else if (!ReadNumber(src, more)) {
            return false;
        }
        const std::size_t n = std::min<std::size_t>(more, bytes - got);
        if (out)
            std::memset(out + got, fill, n);
        got += n;
    }
    return true;
}

// The bit map: a fill byte, then one flag bit a byte; a 1 is followed by the
// byte's eight bits.
bool BitMap(Source& src, std::size_t bytes, unsigned char* out)
{
    const unsigned char fill = src.Get();
    unsigned char byte = 0;
    int left = 0;
    auto bit = [&]() {
        if (left == 0) {
            byte = src.Get();
            left = 8;
        }
        --left;
        return (byte >> left) & 1;
    };
    for (std::size_t i = 0; i < bytes && !src.overrun; ++i) {
        if (!bit()) {
            Put(out, i, fill);
            continue;
        }
        unsigned v = 0;
        for (int k = 0; k < 8; ++k)
            v = (v << 1) | static_cast<unsigned>(bit());
        Put(out, i, static_cast<unsigned char>(v));
    }
    return !src.overrun;
}

// A nibble pattern of d nibbles repeated over the whole value: nibble k is
// pattern nibble k mod d, as the writer's compressor defines the form.
bool Pattern(Source& src, std::size_t bytes, unsigned d, unsigned char* out)
{
    unsigned char pattern[256] = {};
    for (unsigned k = 0; k < d; k += 2) {
        const unsigned char b = src.Get();
        pattern[k] = b >> 4;
        if (k + 1 < d)
            pattern[k + 1] = b & 0x0F;
    }
    if (src.overrun)
        return false;
    if (!out)
        return true;
    std::size_t at = 0; // k mod d, carried along
    for (std::size_t i = 0; i < bytes; ++i) {
        const unsigned char high = pattern[at];
        at = at + 1 == d ? 0 : at + 1;
        out[i] = static_cast<unsigned char>(high << 4 | pattern[at]);
        at = at + 1 == d ? 0 : at + 1;
    }
    return true;
}

} // namespace

bool DecodeField(Source& src, Source* escape, std::size_t bytes, FieldCoding coding, unsigned char* out)
{
    Source* cur = &src;
    if (!coding.compressed) {
        for (std::size_t i = 0; i < bytes; ++i) {
            unsigned char b = cur->Get();
            if (cur->overrun)
                return false;
            if (escape && cur != escape && b == op::kVarData) {
                cur = escape;
                b = cur->Get();
                if (cur->overrun)
                    return false;
            }
            Put(out, i, b);
        }
        return true;
    }
    unsigned char kind = cur->Get();
    if (escape && kind == op::kVarData) {
        cur = escape;
        kind = cur->Get();
    }
    if (cur->overrun)
        return false;
    switch (kind) {
    case 0x00:
        if (cur->Left() < bytes) {
            cur->Skip(bytes); // the source ran out inside the field
            return false;
        }
        if (out)
            std::memcpy(out, cur->data + cur->pos, bytes);
        cur->pos += bytes;
        return true;
    case 0x01: return RunLength(*cur, bytes, 0x00, coding.byteRunCount, out);
    case 0x02: return RunLength(*cur, bytes, 0xFF, coding.byteRunCount, out);
    case 0xFF: return BitMap(*cur, bytes, out);
    default: return Pattern(*cur, bytes, kind, out);
    }
}

void ApplyShiftRequest(unsigned char* value, std::size_t bytes, bool left, unsigned amount)
{
    if (left && amount >= 8) {
        // Eight steps or more empty the byte a left walk starts from, and its
        // bit lands a whole number of bytes before, on bytes that earlier
        // walks have left empty: worked out at once, where stepping would
        // cost the amount for every byte.
        for (std::size_t i = 0; i < bytes; ++i) {
            if (value[i] == 0)
                continue;
            const unsigned leave = 8 - static_cast<unsigned>(std::countr_zero(static_cast<unsigned>(value[i])));
            value[i] = 0;
            const unsigned rest = amount - leave;
            const std::size_t back = rest / 8;
            if (i > back)
                value[i - 1 - back] = static_cast<unsigned char>(0x01u << (rest % 8));
        }
        return;
    }
    // A bit that leaves its byte goes on in the neighbour that holds the next
    // scan bits: the byte before (its bit 0) for a left shift, the byte after
    // (its bit 7) for a right one; at either end of the value it is gone.
    for (std::size_t i = 0; i < bytes; ++i) {
        if (value[i] == 0)
            continue;
        std::size_t at = i;
        for (unsigned k = 0; k < amount; ++k) {
            value[at] = static_cast<unsigned char>(left ? value[at] << 1 : value[at] >> 1);
            if (value[at] != 0)
                continue;
            if (left ? at == 0 : at + 1 == bytes)
                break;
            at = left ? at - 1 : at + 1;
            value[at] = left ? 0x01 : 0x80;
        }
        i = std::max(i, at); // on with the byte after the one last shifted
    }
}

bool LoopBodyFollows(const Source& src)
{
    Source probe = src;
    std::uint32_t length = 0;
    if (!ReadNumber(probe, length))
        return false;
    return length > 0 && length <= probe.Left() && probe.data[probe.pos + length - 1] == op::kEndLoop;
}

unsigned char Reverse(unsigned char b)
{
    b = static_cast<unsigned char>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<unsigned char>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return static_cast<unsigned char>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

Bytes RowOrder(const unsigned char* tke, std::size_t bits)
{
    const std::size_t n = (bits + 7) / 8;
    Bytes row(n);
    for (std::size_t k = 0; k < n; ++k)
        row[n - 1 - k] = Reverse(tke[k]);
    return row;
}

Bytes TkeOrder(const unsigned char* row, std::size_t rowSize, std::size_t bits)
{
    const std::size_t n = (bits + 7) / 8;
    Bytes tke(n, 0);
    for (std::size_t k = 0; k < n && k < rowSize; ++k)
        tke[k] = Reverse(row[rowSize - 1 - k]);
    return tke;
}

std::uint16_t FileCrc(const unsigned char* data, std::size_t size)
{
    return bkit::Crc16Bytes(0, data, size, true);
}

Header ReadHeader(const unsigned char* data, std::size_t size)
{
    Header h;
    std::size_t at = 0;
    if (size > 0 && data[0] == kCrcMarker) {
        h.hasCrc = true;
        if (size < 3)
            return h;
        h.expectedCrc = static_cast<std::uint16_t>(data[1] << 8 | data[2]);
        h.computedCrc = FileCrc(data + 3, size - 3);
        at = 3;
    }
    if (size - at < 8)
        return h;
    const std::string version(reinterpret_cast<const char*>(data + at), 8);
    h.body = at + 8;
    static const std::pair<const char*, Version> versions[] = {
        {"__TKE2.0", Version::k20}, {"__TKE3.0", Version::k30}, {"____12.0", Version::k120}, {"____12.1", Version::k121}};
    for (const auto& [text, v] : versions)
        if (version == text)
            h.version = v;
    std::string lower = version;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "__tke1.0")
        h.version = Version::k10;
    return h;
}

std::string CutText(const std::string& path, const Cut& cut)
{
    const std::string at = std::to_string(cut.offset);
    if (cut.insideRecord)
        return path + ": the file ends inside the record at offset " + at + ": it is cut short.";
    return path + ": the file ends at offset " + at + " before its end record: it is cut short.";
}

const char* VersionText(Version version)
{
    switch (version) {
    case Version::k10: return "1.0";
    case Version::k20: return "2.0";
    case Version::k30: return "3.0";
    case Version::k120: return "12.0";
    case Version::k121: return "12.1";
    case Version::kNone: break;
    }
    return "";
}

} // namespace tkedecode
