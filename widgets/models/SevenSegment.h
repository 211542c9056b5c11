#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace widgets {

// The seven-segment display's glyphs and geometry: segment bits 0x80 top,
// 0x40 upper right, 0x20 lower right, 0x10 bottom, 0x08 lower left, 0x04
// upper left, 0x02 middle.
std::uint8_t SegmentsOf(char c);

struct SegmentSizes {
    int thickness; // T, also the pen width
    int length;    // S
};
SegmentSizes SegmentSizesFor(int clientHeight);

struct SegmentLine {
    int x0, y0, x1, y1;
};
// The lines of the segments lit in mask (the decimal point and the colon
// by their characters), for a character at x.
std::vector<SegmentLine> SegmentLines(char c, std::uint8_t mask, int x, const SegmentSizes& s);

// The x of every character of the text after padding to digits positions.
std::vector<int> CharacterPositions(const std::string& text, const SegmentSizes& s);
std::string PadToDigits(const std::string& text, int digits);

// A display value formatted by a format of one conversion that fits it
// ("%d" family for whole numbers, "%f" family for floating point); a format
// with no conversion, or any other, is shown as it stands ("%%" as "%"), so
// a text never acts as a format.
std::string FormatDisplayValue(const std::string& format, double value, bool floating);

// The pictures a digit display shows for a value in `digits` places (of a
// strip 0-9, 10 blank, 11 minus): the value right-aligned in the field, sign
// included, its last places kept; blanks show 0 with leading zeros unless
// the value is negative.
std::vector<int> DigitPictures(int value, int digits, bool leadingZeros);

} // namespace widgets
