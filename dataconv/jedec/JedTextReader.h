#pragma once

#include <string>

// The token and byte reader that the bitstream readers share: tokens of a
// text file line by line, "//" comment lines passed over, or its bytes one
// at a time. Each reader keeps its own position.
class JedTextReader {
public:
    JedTextReader() = default;
    // Takes the whole text (the bytes of the file as stored).
    explicit JedTextReader(std::string text) : m_text(std::move(text)) {}
    // False when the file cannot be read.
    bool Open(const char* path);

    // 0 with the next token in Token(), 1 at the end of the text. Tokens are
    // separated by any of the separator characters; a line whose first token
    // begins with "//" is passed over; tabs count as blanks.
    int NextToken(const char* separators);
    const std::string& Token() const { return m_token; }

    // The next byte; 0 at the end, which Eof() then tells.
    unsigned char NextByte();
    bool Eof() const { return m_eof; }

private:
    bool NextLine();

    std::string m_text;
    std::size_t m_pos = 0;
    std::string m_line;
    std::size_t m_linePos = 0;
    bool m_haveLine = false;
    std::string m_token;
    bool m_eof = false;
};
