/*
 * Answers where statements start and what text they cover by scanning the buffer anew on each
 * call, so an edit shows at the next question. Line numbers are 0-based and -1 means no such line.
 * The searches rest on the dialect's word test, while the two text getters share one range
 * routine.
 */
#include "programs/svfstepper/debug/SvfLines.h"

#include "programs/svfstepper/debug/SvfDialect.h"

namespace svfstepper {

namespace {

bool IsComment(std::string_view line)
{
    return SvfDialect::Instance().IsCommentLine(line);
}

} // namespace

// m_own is declared before m_buffer and so is built first; swapping the two members would give
// m_buffer a pointer from a member not yet built.
SvfLines::SvfLines(std::string_view text)
    : m_own(std::make_unique<widgets::CTextBuffer>(&SvfDialect::Instance())), m_buffer(m_own.get())
{
    m_own->LoadFromText(std::string(text));
}

SvfLines::SvfLines(widgets::CTextBuffer& buffer) : m_buffer(&buffer) {}

SvfLines::~SvfLines() = default;

uint32_t SvfLines::GetLineFlags(int line) const
{
    return Valid(line) ? m_buffer->GetLineFlags(line) : 0;
}

void SvfLines::SetLineFlag(int line, uint32_t bit, bool on)
{
    // A single bit has nothing in common with itself less one: 4 & 3 is 0 and passes, 6 & 5 is 4
    // and is refused.
    if (!Valid(line) || bit == 0 || (bit & (bit - 1)) != 0)
        return;
    if (((m_buffer->GetLineFlags(line) & bit) != 0) == on)
        return;
    m_buffer->SetLineMark(line, bit, on, false);
}

bool SvfLines::IsStatementLine(std::string_view text)
{
    return SvfDialect::Instance().IsStatementLine(text);
}

int SvfLines::ValidateLine(int line) const
{
    return Valid(line) && IsStatementLine(GetLine(line)) ? line : -1;
}

int SvfLines::GetNextValidLine(int line) const
{
    if (!Valid(line))
        return -1;
    if (GetLine(line).find("LOOP") != std::string::npos) {
        // The whole block is one statement: it ends after its ENDLOOP line.
        for (int i = line; i < GetLineCount(); ++i) {
            const std::string_view text = GetLine(i);
            if (text.find("ENDLOOP;") != std::string::npos || text.find("ENDLOOP ;") != std::string::npos)
                return i + 1;
        }
        return -1;
    }
    for (int i = line + 1; i < GetLineCount(); ++i)
        if (ValidateLine(i) >= 0)
            return i;
    return -1;
}

int SvfLines::GetPrevValidLine(int line) const
{
    for (int i = line - 1; i >= 0; --i)
        if (ValidateLine(i) >= 0)
            return i;
    // With no statement above, the search wraps to the last one in the text, which may be the
    // given line or one below it.
    for (int i = GetLineCount() - 1; i >= 0; --i)
        if (ValidateLine(i) >= 0)
            return i;
    return -1;
}

bool SvfLines::IsLastValidLine(int line) const
{
    for (int i = line + 1; i < GetLineCount(); ++i)
        if (ValidateLine(i) >= 0)
            return false;
    return true;
}

std::string SvfLines::GetText(TextPoint from, TextPoint to) const
{
    return Range(from, to, false);
}

std::string SvfLines::GetTextWithoutComments(TextPoint from, TextPoint to) const
{
    return Range(from, to, true);
}

std::string SvfLines::Range(TextPoint from, TextPoint to, bool withoutComments) const
{
    if (!Valid(from.line) || to.line < from.line)
        return {};
    // An end past the last line takes the text to its end.
    if (to.line >= GetLineCount()) {
        to.line = GetLineCount() - 1;
        to.character = static_cast<int>(GetLine(to.line).size());
    }
    auto piece = [&](int line, std::size_t begin, std::size_t end) -> std::string {
        const std::string_view text = GetLine(line);
        if (withoutComments && IsComment(text))
            return {};
        // Both ends are clamped to the line, which lets npos stand for "to its end".
        begin = begin < text.size() ? begin : text.size();
        end = end < text.size() ? end : text.size();
        return begin < end ? std::string(text.substr(begin, end - begin)) : std::string();
    };
    const std::size_t start = static_cast<std::size_t>(from.character < 0 ? 0 : from.character);
    const std::size_t stop = static_cast<std::size_t>(to.character < 0 ? 0 : to.character);
    if (from.line == to.line)
        return piece(from.line, start, stop);
    std::string out = piece(from.line, start, std::string::npos) + "\r\n";
    for (int i = from.line + 1; i < to.line; ++i) {
        if (withoutComments && IsComment(GetLine(i)))
            continue;
        out += GetLine(i);
        out += "\r\n";
    }
    out += piece(to.line, 0, stop);
    return out;
}

} // namespace svfstepper
