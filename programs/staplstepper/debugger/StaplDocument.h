#pragma once

// A STAPL document as the debugger sees it: a view of the editor's text
// buffer (its lines, their marks, the line finder with STAPL's statement
// tests). Without an editor it keeps a buffer of its own.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "widgets/models/TextBuffer.h"

namespace staplstepper {

constexpr std::uint32_t kBreakpointMark = widgets::kBreakpointMark;

class StaplDocument {
public:
    // A buffer of its own, with the STAPL dialect.
    StaplDocument();
    // The editor's buffer (not owned).
    explicit StaplDocument(widgets::CTextBuffer& buffer);
    StaplDocument(const StaplDocument&) = delete;
    StaplDocument& operator=(const StaplDocument&) = delete;
    ~StaplDocument();

    widgets::CTextBuffer& Buffer() { return *m_buffer; }
    const widgets::CTextBuffer& Buffer() const { return *m_buffer; }

    // The buffer holds the text (its line ends found in it), unmodified.
    void SetText(const std::string& text);
    // The text as it stands, joined by its line end.
    std::string Text() const { return m_buffer->Text(); }
    int LineCount() const { return m_buffer->GetLineCount(); }
    std::string_view Line(int line) const { return m_buffer->Line(line); }
    std::uint32_t Marks(int line) const { return m_buffer->GetLineFlags(line); }
    // One mark bit on or off.
    void SetMark(int line, std::uint32_t mark, bool on);
    bool HasBreakpoint(int line) const { return (Marks(line) & kBreakpointMark) != 0; }
    bool Modified() const { return m_buffer->IsModified(); }
    void SetModified(bool modified) { m_buffer->SetModified(modified); }

    // A statement line: trimmed, not empty, no comment, three letters first.
    static bool IsStatementLine(std::string_view text);
    // A keyword line: untrimmed, it begins with a statement keyword.
    static bool IsKeywordLine(std::string_view text);
    int ValidateStatementLine(int line) const { return m_buffer->ValidateStatementLine(line); }
    int ValidateLine(int line) const { return m_buffer->ValidateLine(line); }
    int GetNextStatementLine(int line) const { return m_buffer->GetNextStatementLine(line); }
    int GetNextValidLine(int line) const { return m_buffer->GetNextValidLine(line); }
    int GetPrevValidLine(int line) const { return m_buffer->GetPrevValidLine(line); }
    int GetNextBreakpointLine(int line) const { return m_buffer->GetNextBreakpointLine(line); }
    int GetPrevBreakpointLine(int line) const { return m_buffer->GetPrevBreakpointLine(line); }

private:
    std::unique_ptr<widgets::CTextBuffer> m_own;
    widgets::CTextBuffer* m_buffer;
};

} // namespace staplstepper
