#pragma once

// Cuts an SVF text into statements: words up to each ";", a parenthesised
// value as one word (it may span lines), "!" and "//" comments dropped.
// Lines may be of any length; CR is white space. The text is either whole
// in memory or read from a TextSource in blocks: then only the statement
// being read is held (with what the last block read brought beyond it), so
// memory follows the longest statement, not the file.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace svfplayer {

class PlayerPort;

class Statement {
public:
    std::string_view Keyword() const { return m_size == 0 ? std::string_view() : m_words[0].text; }
    std::size_t Size() const { return m_size; }
    std::string_view Word(std::size_t i) const { return m_words[i].text; }
    // The word was written in parentheses, or in double quotes.
    bool IsValue(std::size_t i) const { return m_words[i].kind == kValue; }
    bool IsQuoted(std::size_t i) const { return m_words[i].kind == kQuoted; }
    // A word after the keyword equals `keyword` (case ignored).
    bool Has(const char* keyword) const;

    // A copy that outlives the text, and the statement over such a copy.
    std::vector<std::string> Copy() const;
    static Statement Of(const std::vector<std::string>& copy);

    // The words' room is kept from statement to statement: a reader adds
    // the words of every statement of a file into one.
    void Clear() { m_size = 0; }
    enum Kind : char { kWord = ' ', kValue = '(', kQuoted = '"' };
    void Add(std::string_view text, Kind kind)
    {
        if (m_size == m_room) [[unlikely]]
            Grow();
        // Field by field: a whole item built first is a store the next
        // word's load waits for.
        Item& item = m_words[m_size++];
        item.text = text;
        item.kind = kind;
    }

private:
    // The reader adds a statement's words through locals of its own.
    friend class StatementReader;
    struct Item {
        std::string_view text;
        Kind kind = kWord;
    };
    void Grow()
    {
        m_words.resize(m_size == 0 ? 16 : 2 * m_size);
        m_room = m_words.size();
    }
    std::vector<Item> m_words;
    std::size_t m_size = 0;
    // m_words.size(), which every word would otherwise work out again.
    std::size_t m_room = 0;
};

// Where a text read in blocks comes from (an SVF file).
class TextSource {
public:
    virtual ~TextSource() = default;
    // Up to `size` bytes into `to`: their count, 0 at the end of the text,
    // negative when it cannot be read on.
    virtual long long Read(char* to, std::size_t size) = 0;
};

// The first block a source is read in; a statement longer than what is
// held makes the next read as large as the buffer, so a long one costs
// reads of its own size, not of the block's.
inline constexpr std::size_t kReadBlockBytes = std::size_t(1) << 20;

class StatementReader {
public:
    enum { kStatement = 0, kEnd = 1, kTruncated = -1, kReadFailed = -2, kStrayClose = -3 };

    // `comments`, when given, receives the comments that open a line.
    StatementReader(std::string_view text, PlayerPort* comments) : m_text(text), m_comments(comments) {}
    StatementReader(TextSource& source, PlayerPort* comments) : m_source(&source), m_comments(comments) {}
    // kStatement, kEnd at the end of the text, kTruncated when the text ends
    // inside a statement, kStrayClose at a ")" that closes no value (Line()
    // is its line), or kReadFailed when the source failed. The statement's
    // words stay valid until the next call.
    int Next(Statement& s);
    // The line reached (1-based): the one that ends the last statement.
    int Line() const { return m_line; }
    // The line the statement in hand (or the last one read) begins on.
    int StatementLine() const { return m_statementLine; }
    // Bytes of the text passed.
    std::size_t Offset() const { return m_base + m_pos; }

private:
    enum { kNeedMore = 2 };
    int Scan(Statement& s, bool& lineStart);
    // `between`: no word of a statement read before it.
    int Comment(bool lineStart, bool between);
    // More of the source after what is held; false at its end or failure.
    bool More();
    // Drops the bytes before the reading position.
    void Compact();
    bool Ended() const { return !m_source || m_ended; }

    std::string_view m_text; // the text, or the part of it in the buffer
    TextSource* m_source = nullptr;
    std::string m_buffer;
    std::size_t m_held = 0; // bytes of the text in the buffer
    bool m_ended = false;
    bool m_failed = false;
    bool m_inComment = false;     // the text held goes on with a comment
    std::size_t m_base = 0;       // the text's offset of m_text[0]
    bool m_baseLineStart = true;  // a line starts at m_text[0]
    std::size_t m_commented = 0;  // comments before this offset were handed on
    PlayerPort* m_comments;
    std::size_t m_pos = 0;
    int m_line = 1;
    int m_statementLine = 1;
};

} // namespace svfplayer
