/*
 * Turns state numbers, signal levels, scan rows and comment texts into the pieces of text that
 * SvfSink joins into statements. Nothing is kept between calls, so the functions can be called in
 * any order. Rows hold their lowest bits in the last byte, and so the row functions count back
 * from the end of the buffer. A long scan passes through SliceRow before AppendDataRow prints each
 * part, and a comment passes through CommentPieces before CommentLines or TrimmedLines.
 */
#include "algorithm/SvpText.h"

#include <algorithm>

#include "base/BString.h"

namespace svpport {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

} // namespace

// Never returns null: SvfSink tests the first character to find a state without a name. States 2
// and 7 share one word, so the number cannot be recovered from the text.
const char* StateName(int state)
{
    switch (state) {
    case 1: return "RESET";
    case 2: return "IDLE";
    case 3: return "IRPAUSE";
    case 4: return "DRPAUSE";
    case 7: return "IDLE";
    case 8: return "EXECUTE";
    case 9: return "SHIFT";
    case 10: return "DRCAPTURE";
    default: return "";
    }
}

const char* SignalWord(int signal)
{
    switch (signal) {
    case 0: return "OFF";
    case 1: return "ON";
    case 2: return "X";
    case 8: return "ABSENT";
    default: return "";
    }
}

void AppendDataRow(std::string& out, int bits, const BByteBuffer* data)
{
    if (bits <= 0)
        return;
    const long bytes = (static_cast<long>(bits) + 7) / 8;
    const long total = data ? static_cast<long>(data->GetTotalSize()) : 0;
    // Negative when the buffer is shorter than the row: 24 bits from 2 bytes give first = -1, and
    // that index prints as "00".
    const long first = total - bytes;
    const int r = bits % 8;
    // The digits are written in place: rows are the bulk of a large file.
    const size_t start = out.size();
    // Room for the worst case, two digits a byte and a break for each 40 bytes begun; the last
    // resize cuts off what was not used.
    out.resize(start + static_cast<size_t>(bytes) * 2 + static_cast<size_t>(bytes / 40 + 1) * 5);
    char* at = out.data() + start;
    // A row held in one block is read straight from its storage.
    const unsigned char* direct = data && first >= 0 && !data->GetNextBlock() &&
                                          static_cast<long>(data->GetDataSize()) == total
                                      ? data->GetDataBlock()
                                      : nullptr;
    for (long i = first; i < total; ++i) {
        unsigned char b = direct ? direct[i] : i >= 0 ? data->ReadData(static_cast<int>(i)) : 0;
        // With r = 0 the top byte is whole, and the shift by 8 would clear it. For 12 bits r is 4:
        // the mask is 0x0F and the row has 3 digits.
        if (i == first && r != 0)
            b &= static_cast<unsigned char>(0xFF >> (8 - r));
        // A top byte of 1 to 4 bits has one digit.
        if (!(i == first && r >= 1 && r <= 4))
            *at++ = kHexDigits[b >> 4];
        *at++ = kHexDigits[b & 0x0F];
        // The break follows the buffer index, not the digits written: the last 10 bytes of a
        // 45-byte buffer start at 35 and break after five bytes.
        if (i >= 0 && i % 40 == 39 && i != total - 1)
            at = std::copy_n("\n\t\t\t ", 5, at);
        // Only the top byte needs the mask and the digit test, so the rest runs without them. The
        // inner loop leaves i at total, which also ends the outer one.
        if (direct && i == first) {
            // The bytes after the top one: whole, two digits each, up to
            // each index 39 modulo 40 at a time.
            for (++i; i < total;) {
                const long stop = std::min(total, i - i % 40 + 40);
                for (; i < stop; ++i) {
                    at[0] = kHexDigits[direct[i] >> 4];
                    at[1] = kHexDigits[direct[i] & 0x0F];
                    at += 2;
                }
                if (i < total)
                    at = std::copy_n("\n\t\t\t ", 5, at);
            }
        }
    }
    out.resize(static_cast<size_t>(at - out.data()));
}

// Bits above `bits` in the top byte are copied as they are; AppendDataRow masks them. With 4
// source bytes, offset 1 and 16 bits, start is 1 and bytes 1 and 2 are taken.
std::unique_ptr<BByteBuffer> SliceRow(const BByteBuffer* source, long offset, int bits)
{
    if (!source)
        return nullptr;
    auto slice = std::make_unique<BByteBuffer>();
    BByteBuffer* last = slice.get();
    const long bytes = (static_cast<long>(bits) + 7) / 8;
    const long start = static_cast<long>(source->GetTotalSize()) - offset - bytes;
    for (long k = 0; k < bytes; ++k) {
        const long i = start + k;
        const unsigned char b = i >= 0 ? source->ReadData(static_cast<int>(i)) : 0;
        // A refused byte was not stored, so it is written again into the new block.
        if (!last->WriteData(b)) {
            last = last->AllocateNewBlock();
            last->WriteData(b);
        }
    }
    return slice;
}

std::unique_ptr<BByteBuffer> FilledRow(int bits, unsigned char value)
{
    auto row = std::make_unique<BByteBuffer>();
    BByteBuffer* last = row.get();
    for (long k = 0; k < (static_cast<long>(bits) + 7) / 8; ++k) {
        if (!last->WriteData(value)) {
            last = last->AllocateNewBlock();
            last->WriteData(value);
        }
    }
    return row;
}

std::string Trimmed(const std::string& text)
{
    std::vector<char> buffer(text.begin(), text.end());
    // The trims work in place on a C string and need the terminator.
    buffer.push_back('\0');
    const BString cut;
    cut.TrimRight(buffer.data());
    cut.TrimLeft(buffer.data());
    return buffer.data();
}

std::vector<std::string> CommentPieces(const char* text)
{
    std::vector<std::string> pieces;
    if (!text)
        return pieces;
    std::string rest = Trimmed(text);
    while (!rest.empty()) {
        size_t cut = std::string::npos;
        // Starting at 1 keeps a leading "!" with its piece and makes every cut shorten the rest:
        // "a !b !c" gives "a", "!b" and "!c".
        for (size_t i = 1; i < rest.size(); ++i) {
            const unsigned char before = static_cast<unsigned char>(rest[i - 1]);
            if (rest[i] == '!' && before <= ' ') {
                cut = i;
                break;
            }
        }
        if (cut == std::string::npos) {
            pieces.push_back(rest);
            break;
        }
        pieces.push_back(Trimmed(rest.substr(0, cut)));
        rest = Trimmed(rest.substr(cut));
    }
    return pieces;
}

std::vector<std::string> TrimmedLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // start may equal the size after a final line break; substr then gives an empty line, which is
    // dropped.
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = Trimmed(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!line.empty())
            lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// An empty piece still gives one line break. "!a\r\nb" becomes "!a\n! b\n".
std::string CommentLines(const std::string& piece)
{
    std::string out;
    size_t start = 0;
    bool firstLine = true;
    while (true) {
        const size_t end = piece.find('\n', start);
        std::string line = piece.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!firstLine)
            out += "! ";
        out += line;
        out += '\n';
        firstLine = false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}

} // namespace svpport
