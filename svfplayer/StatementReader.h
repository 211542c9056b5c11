#pragma once

// Cuts an SVF text into statements: words up to each ";", a parenthesised
// value as one word (it may span lines), "!" and "//" comments dropped.
// Lines may be of any length; CR is white space.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace svfplayer {

class PlayerPort;

class Statement {
public:
    std::string_view Keyword() const { return m_words.empty() ? std::string_view() : m_words[0].text; }
    std::size_t Size() const { return m_words.size(); }
    std::string_view Word(std::size_t i) const { return m_words[i].text; }
    // The word was written in parentheses, or in double quotes.
    bool IsValue(std::size_t i) const { return m_words[i].kind == kValue; }
    bool IsQuoted(std::size_t i) const { return m_words[i].kind == kQuoted; }
    // A word after the keyword equals `keyword` (case ignored).
    bool Has(const char* keyword) const;

    // A copy that outlives the text, and the statement over such a copy.
    std::vector<std::string> Copy() const;
    static Statement Of(const std::vector<std::string>& copy);

    void Clear() { m_words.clear(); }
    enum Kind : char { kWord = ' ', kValue = '(', kQuoted = '"' };
    void Add(std::string_view text, Kind kind) { m_words.push_back({text, kind}); }

private:
    struct Item {
        std::string_view text;
        Kind kind;
    };
    std::vector<Item> m_words;
};

class StatementReader {
public:
    enum { kStatement = 0, kEnd = 1, kTruncated = -1 };

    // `comments`, when given, receives the comments that open a line.
    StatementReader(std::string_view text, PlayerPort* comments) : m_text(text), m_comments(comments) {}
    // kStatement, kEnd at the end of the text, or kTruncated when the text
    // ends inside a statement.
    int Next(Statement& s);
    // The line reached (1-based): the one that ends the last statement.
    int Line() const { return m_line; }
    std::size_t Offset() const { return m_pos; }

private:
    void Comment(bool lineStart);

    std::string_view m_text;
    PlayerPort* m_comments;
    std::size_t m_pos = 0;
    int m_line = 1;
};

} // namespace svfplayer
