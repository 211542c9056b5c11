/*
 * Tells STAPL statement and comment lines apart by their text alone and writes the CRC statement
 * into the image of a document being saved. The line tests keep no state, so one constant dialect
 * serves every caller. On a save, PrepareSave first looks for an existing CRC statement with
 * FindCrcStatementLine, then takes StaplTextCrc over the text before it and only then edits the
 * image. Without such a statement it sums the whole text and appends one.
 */
#include "programs/staplstepper/debugger/StaplDialect.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/Crc.h"

namespace staplstepper {

namespace {

// The statements a breakpoint may stand on.
const char* const kStatementKeywords[] = {
    "ACTION",  "CALL",  "CRC",    "DRSCAN", "DRSTOP", "ENDPROC", "EXIT",   "EXPORT",    "FOR",  "FREQUENCY", "GOTO",
    "IF",      "IRSCAN", "IRSTOP", "LET",    "NEXT",   "PADDING", "POP",    "POSTDR",    "POSTIR", "PREDR",   "PREIR",
    "PRINT",   "PROCEDURE", "PUSH", "REM",   "RETURN", "STATE",   "TRST",   "VECTOR",    "VMAP", "WAIT"};

bool IsBlank(char c)
{
    // The cast matters: std::isspace is undefined for negative values, which a plain char can hold
    // for bytes above 0x7F.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The result is a view into the caller's characters, so it lives no longer than they do; a line of
// blanks gives an empty view.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The words the colouring shows as keywords.
std::vector<std::string_view> ColorKeywords()
{
    return {"ACTION",  "BOOLEAN", "CALL",   "DATA",   "DRSCAN",    "COMPARE",   "DRSTOP",  "ENDDATA",
            "ENDPROC", "EXIT",    "EXPORT", "FOR",    "FREQUENCY", "GOTO",      "IF",      "THEN",
            "INTEGER", "IRSCAN",  "IRSTOP", "LET",    "NEXT",      "NOTE",      "PADDING", "POP",
            "POSTDR",  "POSTIR",  "PREDR",  "PREIR",  "PRINT",     "PROCEDURE", "PUSH",    "REM",
            "RETURN",  "STATE",   "TRST",   "VECTOR", "VMAP",      "WAIT"};
}

} // namespace

// CRC is passed apart from the keyword list, and is missing from that list, because it takes the
// directives' colour instead of the keywords'.
StaplDialect::StaplDialect() : stepper::StepperDialect({ColorKeywords(), '\'', false, "CRC"}) {}

const StaplDialect& StaplDialect::Instance()
{
    // Built on first use and kept until the program ends, so a buffer may hold its address for its
    // whole life.
    static const StaplDialect dialect;
    return dialect;
}

bool StaplDialect::IsCommentLine(std::string_view t) const
{
    // Looks at the first characters only, so an indented comment is recognised only after the
    // caller has trimmed it. On a text shorter than two characters substr just returns what there
    // is.
    return t.substr(0, 2) == "//" || (!t.empty() && (t[0] == '!' || t[0] == '\''));
}

bool StaplDialect::IsStatementLine(std::string_view line) const
{
    const std::string_view t = Trim(line);
    // The length test also makes t[0] to t[2] valid for the loop below. "  LET A = 1;" passes on
    // L, E, T, while "P1:" fails at the digit.
    if (t.size() < 3 || IsCommentLine(t))
        return false;
    for (std::size_t i = 0; i < 3; ++i)
        if (!std::isalpha(static_cast<unsigned char>(t[i])))
            return false;
    return true;
}

bool StaplDialect::IsKeywordLine(std::string_view line) const
{
    // Nothing is trimmed here: "EXIT 0;" matches, but the same statement indented fails on its
    // first blank.
    if (line.empty() || IsCommentLine(line))
        return false;
    for (const char* k : kStatementKeywords) {
        const std::size_t n = std::strlen(k);
        if (line.size() < n)
            continue;
        bool same = true;
        for (std::size_t i = 0; i < n && same; ++i)
            same = std::toupper(static_cast<unsigned char>(line[i])) == k[i];
        if (same)
            return true;
    }
    return false;
}

std::uint16_t StaplTextCrc(std::string_view text)
{
    // The register is carried across the pieces between CRs, which gives the same result as one
    // pass with the CRs removed: "A\r\nB" is summed as "A" and then "\nB", just like "A\nB".
    std::uint16_t reg = 0xFFFF;
    std::size_t start = 0;
    for (;;) {
        const std::size_t cr = text.find('\r', start);
        const std::size_t end = cr == std::string_view::npos ? text.size() : cr;
        reg = bkit::CrcCcittBytes(reg, reinterpret_cast<const std::uint8_t*>(text.data()) + start, end - start);
        if (cr == std::string_view::npos)
            break;
        start = cr + 1;
    }
    // Inverted once, after the last piece. The operand is promoted to int, so the cast drops the
    // upper bits again.
    return static_cast<std::uint16_t>(~reg);
}

// One pass tracks whether the scan stands in a comment, a string or an unfinished statement, and
// tests for CRC only at line starts. The starts must be ascending offsets, because `next` moves on
// only when the scan reaches the entry it points at.
int FindCrcStatementLine(std::string_view text, const std::vector<std::size_t>& lineStarts)
{
    bool inComment = false, inString = false, inStatement = false;
    std::size_t next = 0; // the next line start to look at
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (next < lineStarts.size() && lineStarts[next] == i) {
            // The flags still describe the text before this line. After "A[8] =" without a
            // semicolon inStatement is set, so a following data line that begins with CRC is
            // passed over; after "EXIT 0;" it is clear and the line is tested.
            if (!inString && !inStatement) {
                std::size_t j = i;
                while (j < text.size() && (text[j] == ' ' || text[j] == '\t'))
                    ++j;
                const auto upper = [&](std::size_t k) {
                    return k < text.size() ? std::toupper(static_cast<unsigned char>(text[k])) : 0;
                };
                // The character after the word must not continue it: "CRC;" and "crc 12AB;" match,
                // "CRC_A" does not.
                if (upper(j) == 'C' && upper(j + 1) == 'R' && upper(j + 2) == 'C' &&
                    (j + 3 >= text.size() || !IsWordChar(text[j + 3])))
                    return static_cast<int>(next);
            }
            ++next;
        }
        if (i == text.size())
            break;
        const char c = text[i];
        if (inComment) {
            if (c == '\n')
                inComment = false;
        } else if (inString) {
            if (c == '"')
                inString = false;
        } else if (c == '\'') {
            inComment = true;
        } else if (c == '"') {
            // A quote also opens a statement. A semicolon inside the string is skipped, so only
            // one after the closing quote ends that statement.
            inString = inStatement = true;
        } else if (c == ';') {
            inStatement = false;
        } else if (!IsBlank(c)) {
            inStatement = true;
        }
    }
    return -1;
}

void StaplDialect::PrepareSave(const widgets::CTextBuffer&, widgets::SaveImage& image) const
{
    char statement[16];
    const int line = FindCrcStatementLine(image.text, image.lineStarts);
    if (line < 0) {
        // On a line of its own: the check finds the statement only after a
        // blank or a line end.
        if (!image.text.empty() && !image.text.ends_with(image.lineEnd))
            image.text += image.lineEnd;
        // Summed after the line end was added, so the CRC covers that as well.
        std::snprintf(statement, sizeof statement, "CRC %.4X;", StaplTextCrc(image.text));
        image.text += statement + image.lineEnd;
        return;
    }
    const std::size_t start = image.lineStarts[static_cast<std::size_t>(line)];
    const std::size_t next = static_cast<std::size_t>(line) + 1;
    const std::size_t end =
        next < image.lineStarts.size() ? image.lineStarts[next] - image.lineEnd.size() : image.text.size();
    // Only the bytes before the statement count, so the old CRC value has no influence and saving
    // an unchanged text again gives the same statement. The view points into image.text and must
    // be used before the replace below.
    std::snprintf(statement, sizeof statement, "CRC %.4X;",
                  StaplTextCrc(std::string_view(image.text).substr(0, start)));
    image.text.replace(start, end - start, statement);
    image.replaced.push_back({line, statement});
    image.marks.emplace_back(line, kCrcLineMark);
}

} // namespace staplstepper
