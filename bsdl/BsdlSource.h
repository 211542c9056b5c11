#pragma once

#include <cstdint>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

// Reads a BSDL file as lines and statements. A line is a whole physical line
// (LF or CR LF) with its comment cut off and its blanks trimmed; "--" starts
// a comment only outside a string, and a string never spans lines. A
// statement runs up to the next ';' outside strings and parentheses, its
// lines joined by one space; text after that ';' begins the next statement.
// Each reader owns its stream.
namespace bsdl {

constexpr int kLineReadFailed = -3; // the file ended during the read
constexpr int kAtEndOfFile = -4;    // the file had ended already

struct Statement {
    std::string text;      // without its ';'
    bool terminated = false;
    // The comments of the statement's lines that hold text: where in the
    // text the line ended, and the comment without its "--" (in the file's
    // bytes: valid while the file is open).
    std::vector<std::pair<std::size_t, std::string_view>> comments;
    // Each of its lines: where in the text the line ended, and its number
    // in the file.
    std::vector<std::pair<std::size_t, std::uint64_t>> lines;
};

class BsdlSource {
public:
    // Reads the whole file (at most kMaxFileSize bytes); false when it cannot.
    bool Open(const std::string& path);
    void Close();
    // Back to the file's first line, the bytes kept: a second pass over the
    // file reads what the first one read.
    void Rewind();
    bool IsOpen() const { return m_open; }
    // The bytes of the open file.
    std::size_t Size() const { return m_data.size(); }
    std::uint64_t LineNumber() const { return m_line; }
    void ResetLineNumber() { m_line = 0; }

    // The next line that holds text, valid while the file is open: 0, or
    // kLineReadFailed / kAtEndOfFile. comment, when given, receives the
    // line's comment (empty for none).
    int GetLine(std::string_view& line, std::string* comment);
    // The next statement: 0 once its ';' was read; at the end of the file a
    // statement that holds text is returned unterminated with 0, an empty one
    // gives GetLine's failure. A statement whose first word keep refuses is
    // passed over: its text is that word alone.
    int NextStatement(Statement& statement, bool (*keep)(std::string_view firstWord) = nullptr);
    // The text that follows the last statement read, on its line or on the
    // next line that holds any, comments left out: 0, or GetLine's failure
    // when nothing but comments and blank lines is left.
    int TextAfterStatement(std::string_view& text);

    static constexpr std::size_t kMaxFileSize = std::size_t(1) << 28;

private:
    int NextLine(std::string_view& line, std::string_view* comment);

    std::string m_data;
    std::size_t m_pos = 0;
    bool m_open = false;
    bool m_atEnd = false; // a read has met the end of the file
    std::string_view m_pending;
    std::uint64_t m_line = 0;
};

// The contents of the string literals of text from offset from on, joined
// as VHDL concatenates them ("ab" & "cd" is abcd); reading stops at the first
// character outside a literal that is neither '&' nor a blank. With comments
// given, each comment of the statement that lies past from is placed at the
// length the value had reached where its line ended; with lines given, so
// is the number of each line that ends past from.
std::string StringValue(const Statement& statement, std::size_t from,
                        std::vector<std::pair<std::size_t, std::string_view>>* comments = nullptr,
                        std::vector<std::pair<std::size_t, std::uint64_t>>* lines = nullptr);

// The first word of text (letters, digits and '_'), and the text after it.
std::string FirstWord(std::string_view text, std::size_t* end = nullptr);

// Where the whole word (not part of a longer identifier) first stands in
// text at or after from, ignoring case; npos when nowhere.
std::size_t FindWord(const std::string& text, const char* word, std::size_t from = 0);

} // namespace bsdl
