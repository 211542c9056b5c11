#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "stepper/StepperDialect.h"
#include "widgets/models/TextBuffer.h"

namespace staplstepper {

// The line that holds the CRC statement, marked at every save.
constexpr std::uint32_t kCrcLineMark = 0x00200000;

// Colour indices of the STAPL colouring in the editor's table.
using stepper::kComment, stepper::kKeyword, stepper::kNormalText;
inline constexpr int kNumber = stepper::kCount, kString = stepper::kQuoted, kDirective = stepper::kHashLine;

// What the editor knows of STAPL: comment lines ("//", "!", "'"), the
// statement tests that place breakpoints, the colouring (the steppers'
// with "'" comments and CRC in the directives' colour), and the CRC
// statement a save writes.
class StaplDialect : public stepper::StepperDialect {
public:
    StaplDialect();
    bool IsCommentLine(std::string_view line) const override;
    // Trimmed, not empty, no comment, three letters first.
    bool IsStatementLine(std::string_view line) const override;
    // Untrimmed, it begins with a statement keyword.
    bool IsKeywordLine(std::string_view line) const override;
    // The CRC statement line (one that begins a statement with the word
    // CRC, outside comments, strings and other statements: never a line
    // of ACA data) becomes "CRC %.4X;" with the CRC of the bytes before it;
    // a text without one gets the statement at its end, with the text's
    // line end.
    void PrepareSave(const widgets::CTextBuffer& buffer, widgets::SaveImage& image) const override;

    static const StaplDialect& Instance();
};

// The CRC of a STAPL text: ISO/IEC 13239 (CRC-16/X-25) over its bytes
// without CR, so that the line ends do not change it.
std::uint16_t StaplTextCrc(std::string_view text);

// The line of the CRC statement among the lines (starts into text); -1
// when there is none.
int FindCrcStatementLine(std::string_view text, const std::vector<std::size_t>& lineStarts);

} // namespace staplstepper
