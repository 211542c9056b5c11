#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The JESD3 text layer shared by the project's JEDEC readers: a cursor over
// a file held in memory, the field grammar (a letter, its body, the closing
// '*'), strict numbers, fuse lists and the three forms of the E and U fields
// delivered bit by bit to a sink, and the two checksums of the standard.
// It knows nothing of devices: where a bit goes, and whether it may go
// there, is the sink's business.
namespace jesd3 {

inline constexpr int kStx = 0x02;
inline constexpr int kEtx = 0x03;
inline constexpr int kEnd = -1; // the cursor's character past the last byte

inline bool IsWhite(int c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}
inline bool IsPrintable(int c)
{
    return c >= 32 && c <= 126;
}
// What may stand inside a field: printable characters and white space.
inline bool IsTextChar(int c)
{
    return IsPrintable(c) || IsWhite(c);
}
// What a field that is passed over (a design text, a note) may hold: text
// characters and the bytes of 8-bit or UTF-8 texts above 0x7F.
inline bool IsFieldChar(int c)
{
    return IsTextChar(c) || c >= 0x80;
}
inline int HexValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
inline int Upper(int c)
{
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// How a read stopped.
enum class Status {
    kOk,
    kEndOfFile,  // the file ended inside the field
    kBadChar,    // a character the grammar does not allow here (see the bad character)
    kNoDigits,   // a number was due and none came
    kTooLarge,   // a number above the limit the caller gave
    kOutOfRange, // the sink refused a bit position
};

// No JEDEC file of any device is larger: the widest fuse maps have some
// 2^26 fuses, one character each.
constexpr std::size_t kMaxFileBytes = std::size_t(256) << 20;
// Reads the bytes of a file as they are stored. False when it cannot be
// read, is not a regular file or is larger than kMaxFileBytes; noMemory
// (may be null) tells whether it was memory that ran out on the way.
bool ReadFile(const std::string& path, std::string& out, bool* noMemory = nullptr);

// A read position in a text held elsewhere (the text must outlive it).
class Cursor {
public:
    Cursor() = default;
    explicit Cursor(std::string_view text) : m_data(text.data()), m_size(text.size()) {}

    int Get() { return m_pos < m_size ? static_cast<unsigned char>(m_data[m_pos++]) : kEnd; }
    int Peek() const { return m_pos < m_size ? static_cast<unsigned char>(m_data[m_pos]) : kEnd; }
    void Unget()
    {
        if (m_pos > 0)
            --m_pos;
    }
    bool Eof() const { return m_pos >= m_size; }
    std::size_t Pos() const { return m_pos; }
    void Seek(std::size_t pos) { m_pos = pos < m_size ? pos : m_size; }
    std::string_view Text() const { return {m_data, m_size}; }

    // Passes over white space; the next character, not taken (kEnd at the end).
    int SkipWhite()
    {
        while (m_pos < m_size && IsWhite(static_cast<unsigned char>(m_data[m_pos])))
            ++m_pos;
        return Peek();
    }
    // Reads up to and including the character; false (at the end) when it never comes.
    bool SkipPast(int c);

private:
    const char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_pos = 0;
};

// Reads on to the '*' that closes a field and takes it (kOk). A control
// character that is not white space (IsFieldChar) stops first (kBadChar, the
// character left unread and given in *bad); so does the end of the file.
Status SkipField(Cursor& in, int* bad = nullptr);

// A decimal or hexadecimal number: white space before the first digit is
// passed over; the character after the digits is left unread. kNoDigits
// (the character given in *bad) when no digit comes, kTooLarge above max.
Status ReadDecimal(Cursor& in, std::uint64_t max, std::uint64_t& value, int* bad = nullptr);
Status ReadHex(Cursor& in, std::uint64_t max, std::uint64_t& value, int* bad = nullptr);

// The end of a field after its value: white space, then the '*' (taken).
Status EndField(Cursor& in, int* bad = nullptr);

// A whole number field such as "QF2194*", "F 0*" or "C3c7f*" after its
// letters: the number and the field's end.
Status ReadNumberField(Cursor& in, int base, std::uint64_t max, std::uint64_t& value, int* bad = nullptr);

// The design specification field, read from just after STX through its
// '*'. Some fitters put the fuse count there ("QF2194*"); hasQf and qf
// then tell it (kTooLarge when it is above max).
struct DesignField {
    bool hasQf = false;
    std::uint64_t qf = 0;
};
Status ReadDesignField(Cursor& in, std::uint64_t max, DesignField& out, int* bad = nullptr);

// The forms of an E or U field (and of the fuse digits of an L field).
enum class Form { kEmpty, kBinary, kText, kHex, kUnknown };

// Options of the fuse digits.
struct DigitRules {
    // "+" and "-" stand for 1 and both digits for 0: the marked files that
    // compare reports leave.
    bool markers = false;
};

// The fuse digits of an L field after its address, up to and including the
// '*': put(position, bit) for each, from start on; white space is passed
// over. put returns false to refuse a position (kOutOfRange). count gets the
// digits taken.
template <class Put>
Status ReadFuseDigits(Cursor& in, std::uint64_t start, Put&& put, std::uint64_t& count, int* bad = nullptr,
                      DigitRules rules = {})
{
    count = 0;
    for (;;) {
        const int c = in.Get();
        int bit;
        if (c == '0' || c == '1') {
            bit = rules.markers ? 0 : c - '0';
        } else if (c == '*') {
            return Status::kOk;
        } else if (IsWhite(c)) {
            continue;
        } else if (rules.markers && (c == '+' || c == '-')) {
            bit = 1;
        } else {
            if (bad)
                *bad = c;
            if (c == kEnd)
                return Status::kEndOfFile;
            in.Unget();
            return Status::kBadChar;
        }
        if (!put(start + count, bit)) {
            if (bad)
                *bad = c;
            return Status::kOutOfRange;
        }
        ++count;
    }
}

// A whole L field after its letter: the start address (at most maxAddress)
// and the digits. address gets the start.
template <class Put>
Status ReadFuseList(Cursor& in, std::uint64_t maxAddress, Put&& put, std::uint64_t& address, std::uint64_t& count,
                    int* bad = nullptr, DigitRules rules = {})
{
    count = 0;
    const Status s = ReadDecimal(in, maxAddress, address, bad);
    if (s != Status::kOk)
        return s;
    return ReadFuseDigits(in, address, put, count, bad, rules);
}

// An E or U field after its letter, up to and including its '*'. The first
// character after any white space tells the form: "0"/"1" bits (white
// space passed over), "A" text (every printable character, the blank
// included, gives its 8 bits, most significant first; tabs and line ends
// are passed over), "H" hexadecimal digits of 4 bits each (white space
// passed over), "*" an empty field. Any other first character gives
// kBadChar with form kUnknown and nothing read. put(index, bit) receives
// the bits counted from 0.
template <class Put>
Status ReadBitField(Cursor& in, Put&& put, std::uint64_t& count, Form& form, int* bad = nullptr)
{
    count = 0;
    const int first = in.SkipWhite();
    if (first == kEnd) {
        form = Form::kUnknown;
        if (bad)
            *bad = kEnd;
        return Status::kEndOfFile;
    }
    auto emit = [&](int bit) { return put(count++, bit); };
    auto fail = [&](int c, Status s) {
        if (bad)
            *bad = c;
        if (s == Status::kBadChar && c != kEnd)
            in.Unget();
        return c == kEnd ? Status::kEndOfFile : s;
    };
    if (first == '*') {
        in.Get();
        form = Form::kEmpty;
        return Status::kOk;
    }
    const int u = Upper(first);
    if (first == '0' || first == '1') {
        form = Form::kBinary;
    } else if (u == 'A') {
        form = Form::kText;
        in.Get();
    } else if (u == 'H') {
        form = Form::kHex;
        in.Get();
    } else {
        form = Form::kUnknown;
        if (bad)
            *bad = first;
        return Status::kBadChar;
    }
    for (;;) {
        const int c = in.Get();
        if (c == '*')
            return Status::kOk;
        if (c == kEnd)
            return fail(c, Status::kEndOfFile);
        if (form == Form::kText) {
            if (c == ' ' || IsPrintable(c)) {
                for (int b = 7; b >= 0; --b)
                    if (!emit((c >> b) & 1))
                        return fail(c, Status::kOutOfRange);
                continue;
            }
            if (IsWhite(c))
                continue;
            return fail(c, Status::kBadChar);
        }
        if (IsWhite(c))
            continue;
        if (form == Form::kBinary) {
            if (c != '0' && c != '1')
                return fail(c, Status::kBadChar);
            if (!emit(c - '0'))
                return fail(c, Status::kOutOfRange);
            continue;
        }
        const int v = HexValue(c);
        if (v < 0)
            return fail(c, Status::kBadChar);
        for (int b = 3; b >= 0; --b)
            if (!emit((v >> b) & 1))
                return fail(c, Status::kOutOfRange);
    }
}

// Where STX, ETX and the stored transmission checksum stand in a file.
struct Transmission {
    bool hasStx = false;
    bool hasEtx = false;
    std::size_t stx = 0;
    std::size_t etx = 0;
    bool hasStored = false; // four hexadecimal digits (either case) follow ETX
    std::uint16_t stored = 0;
};
// The first STX, the first ETX after it and the digits behind it.
Transmission FindTransmission(std::string_view file);

// The 16-bit sum of the characters from stx to etx, both included. With
// lfAsCrlf a line feed that no carriage return precedes counts as both
// (23): the sum of a file written with CR LF line ends and read back with
// LF only.
std::uint16_t TransmissionSum(std::string_view bytes, std::size_t stx, std::size_t etx, bool lfAsCrlf);

// Where fuse n of a packed buffer stands in byte n / 8: bit 7 - n % 8
// (kMsbFirst) or bit n % 8 (kLsbFirst).
enum class BitOrder { kMsbFirst, kLsbFirst };

// The JESD3 fuse checksum of fuses 0 to fuses - 1: the 16-bit sum of the
// bytes that fuses 8i to 8i + 7 form, fuse 8i their least significant bit,
// a last partial byte holding only its fuses. Fuses past the end of the
// buffer count as 0.
std::uint16_t FuseChecksum(const std::uint8_t* bytes, std::size_t size, std::uint64_t fuses, BitOrder order);

// The byte of fuses 8i to 8i + 7 of a buffer in the given order, as the
// checksum adds it.
std::uint8_t ChecksumByte(std::uint8_t stored, BitOrder order);

} // namespace jesd3
