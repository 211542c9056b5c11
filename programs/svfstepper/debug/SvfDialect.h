#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "widgets/models/TextBuffer.h"

namespace svfstepper {

// Colour indices of the SVF colouring in the editor's table.
enum SvfColor : int { kNormalText = 2, kKeyword = 6, kComment = 7, kScanLength = 8, kQuoted = 10, kHashLine = 11 };

// What the editor knows of SVF: comment lines ("!" or "//" first), the
// statement lines (any of the statement words anywhere in the line), the
// colouring of keywords, scan lengths and comments, and lines cut at a NUL.
class SvfDialect : public widgets::TextDialect {
public:
    bool IsCommentLine(std::string_view line) const override;
    bool IsStatementLine(std::string_view line) const override;
    bool IsKeywordLine(std::string_view line) const override { return IsStatementLine(line); }
    std::uint32_t ScanLineColors(std::uint32_t state, std::string_view line,
                                 std::vector<widgets::ColorBlock>* blocks) const override;
    bool CutsLinesAtNul() const override { return true; }

    static const SvfDialect& Instance();
};

} // namespace svfstepper
