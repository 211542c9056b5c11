#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/FileDoor.h"
#include "widgets/models/TextBuffer.h"

namespace editor {

// qorEditor's line marks: the editor's bookmarks 0-9 (bits 0-9) and
// breakpoint mark, the error line of a comparison report and two marks
// only the margin shows.
inline constexpr std::uint32_t kErrorLine = 0x20000;
inline constexpr std::uint32_t kMarginMark = 0x40000;
inline constexpr std::uint32_t kOliveMark = 0x100000;
// The marks a loaded file keeps only when it is a comparison report.
inline constexpr std::uint32_t kReportMarks = widgets::kBreakpointMark | kErrorLine | kMarginMark;

// Colour indices of the data-file colouring.
enum DataColor : int {
    kBracket = 0,
    kNormal = 2,
    kKeywordColor = 6,
    kCommentColor = 7,
    kDifference = 8,
    kInBrackets = 11,
    kInBraces = 17,
};

// Parse-state bits carried from line to line.
inline constexpr std::uint32_t kStateLineComment = 0x01, kStateBrackets = 0x02, kStateBlockComment = 0x04,
                               kStateBraces = 0x10;

// A keyword of the ISC data files and listings (case ignored, whole words).
bool IsDataKeyword(std::string_view word);

// The colouring of data files (JEDEC, ISC, listings, comparison reports):
// keywords, "//", "--" and "!" line comments, "/* */" block comments,
// difference markers and bracketed or braced text.
class DataFileDialect : public widgets::TextDialect {
public:
    std::uint32_t ScanLineColors(std::uint32_t state, std::string_view line,
                                 std::vector<widgets::ColorBlock>* blocks) const override;
    static const DataFileDialect& Instance();
};

// The header line of a comparison report that names the report's own path.
inline constexpr std::string_view kReportNameLine = "FILE NAME:";
// The markers of a difference in a comparison report.
inline constexpr std::string_view kErrorMarkers = "[+-";
// A report line shows a difference: not a "--" or "//" line, nor the
// report's name line, and holding one of markers (ASCII characters) with a
// hexadecimal digit at or after it.
bool LineHasMarker(std::string_view line, std::string_view markers);
// Toggles the error mark of every line that holds '[', '+' or '-' before a
// hexadecimal digit.
void MarkErrorLines(widgets::CTextBuffer& buffer);
// The error line after (before) line, wrapping round; -1 when there is none.
int FindNextErrorLine(const widgets::CTextBuffer& buffer, int line);
int FindPrevErrorLine(const widgets::CTextBuffer& buffer, int line);

// The bit-text form of a listing: empty, "//" and "#" lines dropped, "--"
// lines without their "--", any other line its decimal digits alone; the
// line end (of mode lineEndMode, -1 the buffer's) after every written line
// but the buffer's last.
std::string BitTextImage(const widgets::CTextBuffer& buffer, int lineEndMode);
// Writes that form over path atomically; false with error when it cannot.
bool SaveAsBitText(widgets::CTextBuffer& buffer, const std::string& path, int lineEndMode, bool clearModified,
                   std::string& error,
                   const bkit::WritePermit& permit = {});

} // namespace editor
