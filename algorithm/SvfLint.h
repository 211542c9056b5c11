#pragma once

#include <string>
#include <string_view>

// The SVF syntax checker: decides whether an SVF file may be handed to the
// suite's SVF players and converters. It scans the text into tokens, parses
// the statements and checks scan lengths against their hexadecimal fields,
// TAP state paths, RUNTEST timing and the use of TRST. The first error ends
// the check.
//
// Besides standard SVF it takes the SDR fields READ, RMASK, CRC and CMASK,
// the alias keywords of the suite's SVF writer (LSDR, LDELAY, LCOUNT, DMASK,
// QOREN, LVDS), and the statements the suite's writers add in the forms they
// write them: QOREN HIGH|LOW, UHDR, BSDR, BDELAY, a loop delay naming its
// state alone, LOOP n ... ENDLOOP (not nested), I2C_START, I2C_RESTART,
// I2C_STOP, CMASK as the mask of a DR compare, LVDS n (pairs), and SOURCE
// "PROMFILE" "name" or SOURCE "PROMBUFF" n "hex digits".

// Checks the SVF file. 0 when it passes (0 in errorLine); -1 when it fails
// (the error's line in errorLine, and one line describing the error appended
// to the log file, or written to the standard error stream when logFile is
// null or empty); -1 with errorLine untouched when the log or the SVF file
// cannot be opened (the reason goes to the standard error stream). Nothing is
// written to the standard output. errorLine may be null.
int fnSvfLint(const char* svfFile, const char* logFile, int* errorLine);

namespace svflint {

// The error that ended a check.
struct Finding {
    // 1-based line of the error; 0 when the file could not be read.
    int line = 0;
    // The text that fnSvfLint logs, without its line end, for example
    // "Error at or near line 3: TDI string is too long".
    std::string message;
};

// The check over a text held in memory (a zero byte ends it). 0 when it
// passes; -1 with the finding otherwise. Safe to call from several threads.
int CheckText(std::string_view text, Finding* finding);
// The check over a file; -1 with line 0 when it cannot be read.
int CheckFile(const std::string& path, Finding* finding);

} // namespace svflint
