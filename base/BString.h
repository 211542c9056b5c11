#pragma once

#include <ctime>
#include <string>

#include "base/BObject.h"

class BCString;

// Search, cut and trim functions on caller-owned zero-terminated buffers.
// Holds nothing; callers build one on the stack and use it as a function set.
// Indexes count from 0; -1 means not found. Searches take non-null texts.
class BString : public BObject {
public:
    BString() = default;
    ~BString() override;

    int FindOneOf(const char* text, const char* set) const;
    int Find(const char* text, const char* sub) const;
    int Find(const char* text, char c) const;
    int ReverseFindOneOf(const char* text, const char* set) const;
    // Overlapping occurrences count ("aa" in "aaa" gives 1); an empty
    // substring gives -1.
    int ReverseFind(const char* text, const char* sub) const;
    // The character 0 gives -1.
    int ReverseFind(const char* text, char c) const;

    // Destination and source may be the same buffer; the destination must
    // hold the result and its terminator. Null pointers change nothing.
    void Left(char* dest, const char* src, int count) const;
    void Right(char* dest, const char* src, int count) const;
    void Mid(char* dest, const char* src, int start, int count) const;
    // The same cuts into a standard string, which sizes itself; a null source
    // leaves the destination unchanged.
    void Left(std::string& dest, const char* src, int count) const;
    void Right(std::string& dest, const char* src, int count) const;
    void Mid(std::string& dest, const char* src, int start, int count) const;

    // Remove, in place, the trailing / leading characters outside '!' to '~'.
    void TrimRight(char* text) const;
    void TrimLeft(char* text) const;
};

void strlwr(std::string& s);
void strupr(std::string& s);

// '0'-'9', 'A'-'F' for 0 to 15; the character 0 for any other value.
char util_Hex2HexAnsi(unsigned char value);
// 0 to 15 for a hex digit of either case; 0 for any other character.
unsigned char util_HexAnsi2Hex(char c);
void util_SplitBin2Char(unsigned char byte, unsigned char& high, unsigned char& low);
// Two upper-case hex digits per byte and a terminating zero (dest: 2n + 1 bytes).
void util_Bin2HexAnsi(const unsigned char* src, unsigned char* dest, int count);
// Value of the hex digits; only the last four digits count and a non-hex
// character counts as 0. When the text holds "0x" anywhere, its first two
// characters are removed in the caller's buffer first ("0X" is no prefix).
unsigned short util_HexStr2Hex16(char* text);
void util_FlipByte(char& c);
// The local time in asctime form with its line feed replaced by two blanks:
// "Sun Dec 20 05:02:54 2026  " (26 characters).
void util_GetTime(BCString& stamp);
// Index of the first occurrence of sub in text at or after start (compared
// case-blind for A to Z when ignoreCase); -1 when there is none.
int FindSubString(const char* text, const char* sub, int start, bool ignoreCase);

namespace base {
// The 26-character stamp of util_GetTime for a given broken-down time.
std::string AscTimeStamp(const std::tm& when);
} // namespace base
