#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "stepper/StepperDialect.h"
#include "widgets/models/TextBuffer.h"

namespace svfstepper {

// Colour indices of the SVF colouring in the editor's table.
using stepper::kComment, stepper::kHashLine, stepper::kKeyword, stepper::kNormalText, stepper::kQuoted;
inline constexpr int kScanLength = stepper::kCount;

// What the editor knows of SVF: comment lines ("!" or "//" first), the
// statement lines (any of the statement words anywhere in the line), the
// colouring of keywords, scan lengths and comments (the steppers' with "!"
// comments and "'" quotes), and lines cut at a NUL.
class SvfDialect : public stepper::StepperDialect {
public:
    SvfDialect();
    bool IsCommentLine(std::string_view line) const override;
    bool IsStatementLine(std::string_view line) const override;
    bool IsKeywordLine(std::string_view line) const override { return IsStatementLine(line); }
    bool CutsLinesAtNul() const override { return true; }

    static const SvfDialect& Instance();
};

} // namespace svfstepper
