#pragma once

// Character and file helpers of the programs.

// "0"-"9", "A"-"F" for 0 to 15; the NUL character for any other value.
char Hex2HexAnsi(unsigned char value);
// 0 to 15 for a hex digit of either case; 0 for any other character.
unsigned char HexAnsi2Hex(char digit);
int _CharToHex(char digit);
// True for the blank and the tab only.
bool IsWhiteSpace(char c);
bool IsHexDigit(char c);
bool _IsDigit(char c);
// True when the path names a regular file that opens for reading; opens
// nothing that could wait.
bool IsFileReadable(const char* path);
// True when the file can be opened for appending; a file the test had to
// create is removed again, so the file system is left as it was.
bool IsFileWriteable(const char* path);
