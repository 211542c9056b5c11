#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class BByteBuffer;
class DeviceInfo;
class SVFDataField;

// The pieces of the IEEE 1532 ISC data-file format that the readers, the
// writers and the compare share: the token reader, the section vocabulary,
// the row encoding and the two checksums.
namespace isc {

// Delimiter sets of the token reader.
inline constexpr std::string_view kAnyBlank = " \t\n"; // keywords and parentheses
inline constexpr std::string_view kBlankTab = " \t";   // names, header items, row text

// Hands out the tokens of an ISC text line by line. "(", ")" and "," are
// always tokens of their own; a token that begins with "--" comments out the
// rest of its line. Comment lines met before StopComments are collected as
// the text's comment. The compare's form keeps no comment, turns only tabs
// into blanks and spaces the separators on comment lines too. Each reading
// operation owns one reader.
class TokenReader {
public:
    enum class Form { kReader, kCompare };

    explicit TokenReader(Form form = Form::kReader) : m_form(form) {}
    // Takes the file's text; false when it cannot be read.
    bool Open(const char* path);
    void SetText(std::string text);
    // Back to the start of the text, with no token and no comment.
    void Rewind();

    // 0 with the next token, 1 at the end of the text (no token then).
    int Next(std::string_view delimiters);
    const std::string& Token() const { return m_token; }
    // The token without blanks and control characters at either end.
    std::string Word() const;

    // What follows the current token on its line, and how much of it the
    // caller took.
    std::string_view RestOfLine() const;
    void Consume(std::size_t n);
    // A quoted text on the rest of the current line, taken with its quotes
    // (empty when the quotes enclose nothing); without a quote, the next
    // word of the line. Never reaches into the lines that follow.
    std::string TakeQuoted();
    // The next physical line of the text as it stands; false at the end.
    bool NextPhysicalLine(std::string& line);

    void StopComments() { m_collect = false; }
    const std::string& Comment() const { return m_comment; }
    std::size_t TextSize() const { return m_text.size(); }

private:
    bool ReadLine();
    bool TakeToken(std::string_view delimiters);
    void CollectComment();

    Form m_form;
    std::string m_text;
    std::size_t m_next = 0; // start of the next physical line
    std::string m_line;
    std::size_t m_pos = 0; // read position in m_line
    std::size_t m_tokenEnd = 0;
    bool m_haveLine = false;
    std::string m_token;
    std::string m_comment;
    bool m_collect = true;
};

// Upper or lower case of an ASCII text.
std::string Upper(std::string_view s);
std::string Lower(std::string_view s);
bool SameText(std::string_view a, std::string_view b); // without regard to case

// The data CRC: CRC-32 with polynomial 0x04C11DB7, start 0, no final
// inversion, the bits shifted in at the low end (plain division). A row of W
// bits enters from its least significant bit up.
class DataCrc {
public:
    void Reset() { m_reg = 0; }
    void AddBit(unsigned bit);
    // Bytes a time over a table; the same register as bit by bit.
    void AddRow(const BByteBuffer& row, std::uint64_t width);
    void AddRowBitSerial(const BByteBuffer& row, std::uint64_t width);
    // Every row of the field from its row pointer on; the pointer advances.
    void AddRowsFromPointer(SVFDataField& field);
    std::uint32_t Value() const { return m_reg; }
    std::string Text() const; // "%.8X"

private:
    std::uint32_t m_reg = 0;
};

// The transmission CRC: CRC-16/X-25 over the text, carriage returns left
// out, ending early at a byte 0xFF.
std::uint16_t TransmissionCrc(std::string_view text);

// A row of W bits as ceil(W / 4) upper-case digits, the spare top bits 0,
// behind five blanks, a line break with five blanks after every 35th byte.
void AppendRowDigits(std::string& out, const BByteBuffer& row, std::uint64_t width);

// What the readers make of a data-section name.
struct ReadSection {
    const char* name;
    const char* field;
    enum class Width { kArray, kUes, kQelio, kCfg, kData, kRegister, kSed } width;
    bool fullReaderOnly;
};
// The section of that lower-case name; null for a name outside the table.
const ReadSection* FindReadSection(std::string_view name);
// The field a section fills for the device, and its row width (0 when the
// device has none).
const char* SectionField(const ReadSection& section, const DeviceInfo& device);
std::uint64_t SectionWidth(const ReadSection& section, const DeviceInfo& device);

// What the writer makes of a fuse-data field.
struct WriteSection {
    const char* field;
    const char* name;
    enum class Kind { kArray, kArrayTdo, kUsercode, kInitialize, kRepeat } kind;
    bool crc;
};
const WriteSection* FindWriteSection(std::string_view field);

} // namespace isc
