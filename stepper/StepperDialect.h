#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "widgets/models/TextBuffer.h"

namespace stepper {

// Colour indices of the steppers' colouring in the editor's table.
enum DialectColor : int { kNormalText = 2, kKeyword = 6, kComment = 7, kCount = 8, kQuoted = 10, kHashLine = 11 };

// The blocks of one line as a colouring adds them: a block that would go
// back is dropped, and none are kept where only the state is wanted.
class ColorBlocks {
public:
    explicit ColorBlocks(std::vector<widgets::ColorBlock>* out) : m_out(out) {}
    void Add(int at, int color)
    {
        if (!m_out)
            return;
        if (!m_out->empty() && at < m_out->back().start)
            return;
        m_out->push_back({at, color});
    }
    bool Wanted() const { return m_out != nullptr; }

protected:
    std::vector<widgets::ColorBlock>* m_out;
};

// What sets one stepper's colouring apart.
struct DialectWords {
    // Shown as keywords: whole words, in capitals as written.
    std::vector<std::string_view> keywords;
    // Begins a comment to the line's end anywhere ("'" or "!").
    char commentMark;
    // A "'" quotes as a '"' does.
    bool singleQuotes;
    // A word shown in the "#" line's colour where it is no keyword (empty: none).
    std::string_view hashWord;
};

// The colouring both steppers' editors share: keywords, a count before
// "TDI", comments ("//", "/* */", the comment mark), quoted text and "#"
// lines from a line's start. A backslash that ends a line carries its
// state on; otherwise only an open block comment goes on. A line takes
// time linear in its length, however many words it holds.
class StepperDialect : public widgets::TextDialect {
public:
    explicit StepperDialect(DialectWords words);

    std::uint32_t ScanLineColors(std::uint32_t state, std::string_view line,
                                 std::vector<widgets::ColorBlock>* blocks) const override;

private:
    DialectWords m_words;
    std::unordered_set<std::string_view> m_keywords;
    std::size_t m_longest = 0;
};

} // namespace stepper
