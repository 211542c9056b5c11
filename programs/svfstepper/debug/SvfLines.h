#pragma once

// The lines of an SVF text as the stepping control sees them: a view of the
// editor's text buffer that tells which lines start a statement, where the
// next statement starts (a LOOP ... ENDLOOP block counting as one), the
// text of a statement without its comment lines, and the line flags that
// hold breakpoints. Without an editor it keeps a buffer of its own.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "widgets/models/TextBuffer.h"

namespace svfstepper {

inline constexpr uint32_t kBreakpointFlag = widgets::kBreakpointMark;

struct TextPoint {
    int character = 0;
    int line = 0;
};

class SvfLines {
public:
    // A buffer of its own with the SVF dialect, holding the text (its line
    // end found in it); a text that ends with a line end has an empty last
    // line.
    explicit SvfLines(std::string_view text);
    // The editor's buffer (not owned).
    explicit SvfLines(widgets::CTextBuffer& buffer);
    SvfLines(const SvfLines&) = delete;
    SvfLines& operator=(const SvfLines&) = delete;
    ~SvfLines();

    widgets::CTextBuffer& Buffer() { return *m_buffer; }
    int GetLineCount() const { return m_buffer->GetLineCount(); }
    std::string_view GetLine(int line) const { return m_buffer->Line(line); }

    uint32_t GetLineFlags(int line) const;
    // Sets or clears one flag bit; a mask of no bit or of several changes nothing.
    void SetLineFlag(int line, uint32_t bit, bool on);

    // Any statement word anywhere in the text (inside a comment too).
    static bool IsStatementLine(std::string_view text);
    int ValidateLine(int line) const;
    int GetNextValidLine(int line) const;
    int GetPrevValidLine(int line) const;
    bool IsLastValidLine(int line) const;

    // The text from `from` up to `to` (exclusive of its characters past
    // to.character); an end past the last line stops at the end of the text.
    std::string GetText(TextPoint from, TextPoint to) const;
    // The same, leaving out the lines that begin with "!" or "//".
    std::string GetTextWithoutComments(TextPoint from, TextPoint to) const;

private:
    std::string Range(TextPoint from, TextPoint to, bool withoutComments) const;
    bool Valid(int line) const { return line >= 0 && line < GetLineCount(); }

    std::unique_ptr<widgets::CTextBuffer> m_own;
    widgets::CTextBuffer* m_buffer;
};

} // namespace svfstepper
