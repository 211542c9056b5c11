/*
 * Converts an I/O vector file between its little-endian bytes and a PinGridFile, and reads or
 * replaces such a file on disk. Decoding runs through a Reader whose position moves forward field
 * by field, so its calls must follow the order in which Encode puts the fields. Strings share one
 * variable-length prefix, which Length reads and EncodeString writes. Read collects the bytes,
 * decodes them and checks the tag before it touches the caller's object, while Write encodes in
 * memory and commits through AtomicFile. ReadHead needs only the leading string.
 */
#include "programs/tarkon/dialogs/diagnostics/IovCodec.h"

#include <fstream>
#include <iterator>

#include "platform/filewriter/AtomicFile.h"

namespace dialogs {

namespace {

// A little-endian number of n bytes at data[at]; none past the end.
std::optional<std::uint64_t> Number(const std::uint8_t* data, std::size_t size, std::size_t& at, int n)
{
    // Testing size < at first keeps the unsigned subtraction from wrapping. On failure at stays
    // where it was.
    if (size < at || size - at < static_cast<std::size_t>(n))
        return std::nullopt;
    std::uint64_t v = 0;
    // The highest byte goes in first: 2C 01 gives 0x01, then 0x01 << 8 | 0x2C = 0x012C, or 300.
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | data[at + static_cast<std::size_t>(i)];
    at += static_cast<std::size_t>(n);
    return v;
}

// The archive's length: one byte, else 0xFF and a word, else 0xFFFF and a
// double word, else 0xFFFFFFFF and a quad word.
std::optional<std::uint64_t> Length(const std::uint8_t* data, std::size_t size, std::size_t& at)
{
    // Each wider form follows the escape value of the narrower one, so a complete length moves at
    // by 1, 3, 7 or 15 bytes.
    std::optional<std::uint64_t> n = Number(data, size, at, 1);
    if (!n || *n < 0xFF)
        return n;
    n = Number(data, size, at, 2);
    if (!n || *n < 0xFFFE)
        return n;
    if (*n == 0xFFFE)
        return n; // the wide-character mark: the caller reads the length again
    n = Number(data, size, at, 4);
    if (!n || *n < 0xFFFFFFFFu)
        return n;
    return Number(data, size, at, 8);
}

void PutInt(std::vector<std::uint8_t>& out, std::int32_t value)
{
    // Shifting the unsigned copy gives the two's complement bytes for negative values too: -2
    // becomes FE FF FF FF.
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutString(std::vector<std::uint8_t>& out, const std::string& text)
{
    const std::vector<std::uint8_t> s = IovCodec::EncodeString(text);
    out.insert(out.end(), s.begin(), s.end());
}

// A reader over the bytes; every read fails past the end.
struct Reader {
    // The bytes are borrowed and must outlive the reader.
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    bool Left() const { return at < size; }
    std::optional<std::int32_t> Int()
    {
        const std::optional<std::uint64_t> v = Number(data, size, at, 4);
        if (!v)
            return std::nullopt;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(*v));
    }
    std::optional<std::string> String()
    {
        std::size_t used = 0;
        std::optional<std::string> s = IovCodec::DecodeString(data + at, size - at, used);
        if (s)
            at += used;
        return s;
    }
    // A count that the bytes left can hold, each item at least `least` bytes.
    std::optional<std::size_t> Count(std::size_t least)
    {
        const std::optional<std::int32_t> n = Int();
        // Dividing the bytes left avoids a product that could overflow; least must not be 0. With
        // 10 bytes left and least 4, a count of 2 passes and 3 fails before any item is read.
        if (!n || *n < 0 || static_cast<std::size_t>(*n) > (size - at) / least)
            return std::nullopt;
        return static_cast<std::size_t>(*n);
    }
    bool Strings(std::vector<std::string>& out)
    {
        // An empty string still takes its one length byte, hence the minimum of 1. If a later
        // string fails, out keeps those already read, so the caller has to drop it.
        const std::optional<std::size_t> n = Count(1);
        if (!n)
            return false;
        for (std::size_t i = 0; i < *n; ++i) {
            std::optional<std::string> s = String();
            if (!s)
                return false;
            out.push_back(std::move(*s));
        }
        return true;
    }
};

} // namespace

std::optional<std::string> IovCodec::DecodeString(const std::uint8_t* data, std::size_t size, std::size_t& used)
{
    std::size_t at = 0;
    std::optional<std::uint64_t> length = Length(data, size, at);
    int width = 1;
    // A true length of 0xFFFE comes in the four-byte form, which leaves at at 7, so at == 3 tells
    // the mark from a length.
    if (length && *length == 0xFFFE && at == 3) {
        width = 2;
        length = Length(data, size, at);
    }
    // The plain comparison with size comes first so that doubling a huge quad-word length cannot
    // wrap round and pass.
    if (!length || *length > size || *length * static_cast<std::uint64_t>(width) > size - at)
        return std::nullopt;
    std::string text;
    text.reserve(static_cast<std::size_t>(*length));
    for (std::uint64_t i = 0; i < *length; ++i) {
        if (width == 1) {
            text += static_cast<char>(data[at++]);
            continue;
        }
        const unsigned c = data[at] | data[at + 1] << 8;
        at += 2;
        // The suite's texts are 8-bit: a character beyond them cannot name a file here.
        text += c <= 0xFF ? static_cast<char>(c) : '?';
    }
    used = at;
    return text;
}

std::vector<std::uint8_t> IovCodec::EncodeString(const std::string& text)
{
    std::vector<std::uint8_t> bytes;
    const std::size_t n = text.size();
    // The two-byte form stops below 0xFFFE because that value would read back as the
    // wide-character mark. 300 characters give the prefix FF 2C 01; 0xFFFE characters give FF FF
    // FF FE FF 00 00.
    if (n < 0xFF) {
        bytes.push_back(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        bytes = {0xFF, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)};
    } else {
        bytes = {0xFF, 0xFF, 0xFF};
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    }
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

std::optional<IovHead> IovCodec::ReadHead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(kMostHeadBytes + 16);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A short file makes read fail, yet gcount still tells how many bytes came. Without this cut
    // the zero-filled rest would be decoded too, and an empty file would pass as one with an empty
    // name.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    std::size_t used = 0;
    std::optional<std::string> text = DecodeString(bytes.data(), bytes.size(), used);
    if (!text)
        return std::nullopt;
    return IovHead{*text};
}

std::vector<std::uint8_t> IovCodec::Encode(const widgets::PinGridFile& f)
{
    std::vector<std::uint8_t> out;
    PutString(out, f.bsdlFile);
    PutString(out, f.fontName);
    PutInt(out, f.fontSize);
    PutInt(out, static_cast<std::int32_t>(f.rowLabels.size()));
    for (const std::string& s : f.rowLabels)
        PutString(out, s);
    PutInt(out, static_cast<std::int32_t>(f.columnLabels.size()));
    for (const std::string& s : f.columnLabels)
        PutString(out, s);
    PutInt(out, static_cast<std::int32_t>(f.rows.size()));
    for (const std::vector<std::uint8_t>& row : f.rows) {
        PutInt(out, static_cast<std::int32_t>(row.size()));
        out.insert(out.end(), row.begin(), row.end());
    }
    // The trailing fields carry no marker of their own, so each is written only if those before it
    // are; a tag without a pin count would be read back as the count.
    if (f.pinCount)
        PutInt(out, *f.pinCount);
    if (f.pinCount && f.tag)
        PutString(out, *f.tag);
    if (f.pinCount && f.tag && f.sequential)
        PutInt(out, *f.sequential);
    return out;
}

std::optional<widgets::PinGridFile> IovCodec::Decode(const std::uint8_t* data, std::size_t size)
{
    Reader r{data, size};
    widgets::PinGridFile f;
    std::optional<std::string> bsdl = r.String();
    // Each read runs only if the one before it succeeded, so testing fontSize covers all three.
    std::optional<std::string> font = bsdl ? r.String() : std::nullopt;
    std::optional<std::int32_t> fontSize = font ? r.Int() : std::nullopt;
    if (!fontSize)
        return std::nullopt;
    f.bsdlFile = std::move(*bsdl);
    f.fontName = std::move(*font);
    f.fontSize = *fontSize;
    if (!r.Strings(f.rowLabels) || !r.Strings(f.columnLabels))
        return std::nullopt;
    // A row starts with its own four-byte cell count, so 4 is the least it can take.
    const std::optional<std::size_t> rows = r.Count(4);
    if (!rows || *rows != f.rowLabels.size())
        return std::nullopt;
    for (std::size_t i = 0; i < *rows; ++i) {
        const std::optional<std::size_t> cells = r.Count(1);
        if (!cells || *cells != f.columnLabels.size())
            return std::nullopt;
        // Count(1) has already shown that this many bytes are left, so the range stays inside
        // data.
        f.rows.emplace_back(data + r.at, data + r.at + *cells);
        r.at += *cells;
    }
    // A trailing field cut short is left absent and does not fail the decoding; bytes after the
    // last field are ignored.
    if (r.Left())
        f.pinCount = r.Int();
    if (f.pinCount && r.Left())
        f.tag = r.String();
    if (f.tag && r.Left())
        f.sequential = r.Int();
    return f;
}

IovCodec::ReadResult IovCodec::Read(const std::string& path, widgets::PinGridFile& file)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ReadResult::kCannotOpen;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(4096);
    char buffer[65536];
    // The last block is usually partial: read then reports failure while gcount is above 0, and
    // the next round ends the loop with a count of 0.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        if (bytes.size() > kMostFileBytes)
            return ReadResult::kForeign;
    }
    std::optional<widgets::PinGridFile> decoded = Decode(bytes.data(), bytes.size());
    if (!decoded || decoded->tag.value_or(std::string()) != widgets::PinGridModel::kVersion)
        return ReadResult::kForeign;
    // Assigned only past both checks, so a refused file leaves the caller's grid as it was.
    file = std::move(*decoded);
    return ReadResult::kRead;
}

bool IovCodec::Write(const std::string& path, const widgets::PinGridFile& file, std::string& error)
{
    platform::AtomicFile out;
    if (!out.Open(path)) {
        error = out.GetError();
        return false;
    }
    const std::vector<std::uint8_t> bytes = Encode(file);
    // Commit runs only after every byte was accepted; a failure of either step discards the new
    // contents.
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.Stream()) != bytes.size() || !out.Commit()) {
        error = out.GetError();
        out.Discard();
        return false;
    }
    return true;
}

} // namespace dialogs
