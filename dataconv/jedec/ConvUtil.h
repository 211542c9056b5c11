#pragma once

#include <cstdint>
#include <string>

class BByteBuffer;

// Small text and bit helpers shared by the JEDEC, ISC and bitstream
// converters. A byte of 0x80 or above counts as a control character in
// every test here.

bool IsDigitChar(int c);
bool IsHexChar(int c);
bool IsBlank(int c);      // a tab or a blank
bool IsTextChar(int c);   // printable (32-126) or white space (9-13, 32)
int HexDigitValue(int c); // 0-15, or -1
// The byte with its bit order reversed (bit 0 becomes bit 7).
std::uint8_t ReversedByte(std::uint8_t b);

// Remove, in place, the trailing / leading characters outside 33-126; a
// null text is ignored.
void TrimRight(char* text);
void TrimLeft(char* text);
void TrimRight(std::string& text);
void TrimLeft(std::string& text);

// Bit i of row `row` of a row array of 16-bit words, each row taking
// (width + 15) / 16 words, bit i at bit 15 - i % 16 of word i / 16; a width
// of 0 makes every row index address the first row.
int TestRowBit(const uint16_t* rows, unsigned long row, unsigned long bit, unsigned long width);
// Clears bit k (bit 7 - k % 8 of byte k / 8) unless keep is set.
void ClearBufferBit(uint8_t* buffer, unsigned long bit, int keep);

// Appends bits as "0"/"1" characters, a blank after every fourth and a line
// break after every sixtieth: with a row, its bits from the most
// significant on, the leading pad bits of a right-aligned row skipped (a row
// longer than the count is written whole); without one, count "1"s and a
// line break after them.
void WriteBitString(unsigned long count, const BByteBuffer* row, std::string& out);
