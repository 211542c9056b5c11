/*
 * Tells which lines of an SVF text are comments and which hold a statement by searching the line's
 * characters, and hands the base class the keyword list for colouring. The two word lists serve
 * different ends: TDI or MASK is coloured, yet a line holding nothing else is no statement line,
 * so no breakpoint belongs there.
 */
#include "programs/svfstepper/debug/SvfDialect.h"

namespace svfstepper {

namespace {

// The words a breakpoint may stand on, anywhere in a line.
const char* const kStatementWords[] = {"TRST", "ENDDR", "ENDIR", "RUNTEST", "HDR",       "TDR",    "HIR",
                                       "TIR",  "SIR",   "SDR",   "STATE",   "FREQUENCY", "LCOUNT", "LDELAY",
                                       "LSDR", "LVDS",  "QOREN", "SOURCE",  "LOOP",      "ENDLOOP"};

// The words the colouring shows as keywords, whole words only.
std::vector<std::string_view> ColorKeywords()
{
    return {"TRST", "ENDDR", "ENDIR",  "RUNTEST", "TDI",  "TDO",   "MASK",   "SMASK", "READ",      "RMASK",  "CMASK",
            "CRC",  "HDR",   "TDR",    "HIR",     "TIR",  "SIR",   "SDR",    "STATE", "FREQUENCY", "LCOUNT", "LDELAY",
            "LSDR", "DMASK", "PIOMAP", "PIO",     "LVDS", "QOREN", "SOURCE", "LOOP",  "ENDLOOP"};
}

} // namespace

SvfDialect::SvfDialect() : stepper::StepperDialect({ColorKeywords(), '!', true, {}}) {}

const SvfDialect& SvfDialect::Instance()
{
    // Built on the first call and alive until the program ends, so a buffer may keep its address.
    static const SvfDialect dialect;
    return dialect;
}

bool SvfDialect::IsCommentLine(std::string_view t) const
{
    return (!t.empty() && t[0] == '!') || t.substr(0, 2) == "//";
}

bool SvfDialect::IsStatementLine(std::string_view line) const
{
    // Case counts and word limits do not: "sdr 8" is no statement line, "XSDR1" is one.
    for (const char* word : kStatementWords)
        if (line.find(word) != std::string_view::npos)
            return true;
    return false;
}

} // namespace svfstepper
