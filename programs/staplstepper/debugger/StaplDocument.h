#pragma once

// A STAPL document as the debugger sees it: its lines with their marks, and
// the line tests that find statement lines and breakpoints. The editor's
// text buffer stands behind it in the windowed program.

#include <cstdint>
#include <string>
#include <vector>

namespace staplstepper {

constexpr uint32_t kBreakpointMark = 0x00010000;

class StaplDocument {
public:
    // Lines split at "\n" (a "\r" before it is dropped).
    void SetText(const std::string& text);
    // The program image: the lines joined by "\r\n".
    std::string Text() const;
    int LineCount() const { return static_cast<int>(m_lines.size()); }
    const std::string& Line(int line) const { return m_lines[static_cast<size_t>(line)]; }
    uint32_t Marks(int line) const { return m_marks[static_cast<size_t>(line)]; }
    void SetMark(int line, uint32_t mark, bool on);
    bool HasBreakpoint(int line) const { return (Marks(line) & kBreakpointMark) != 0; }
    bool modified = false;

    // A statement line: trimmed, not empty, no comment, three letters first.
    static bool IsStatementLine(const std::string& text);
    // A keyword line: untrimmed, it begins with a statement keyword.
    static bool IsKeywordLine(const std::string& text);
    int ValidateStatementLine(int line) const;
    int ValidateLine(int line) const;
    int GetNextStatementLine(int line) const;
    int GetNextValidLine(int line) const;
    int GetPrevValidLine(int line) const;
    int GetNextBreakpointLine(int line) const;
    int GetPrevBreakpointLine(int line) const;

private:
    std::vector<std::string> m_lines;
    std::vector<uint32_t> m_marks;
};

} // namespace staplstepper
