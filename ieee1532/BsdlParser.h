#pragma once

#include <memory>
#include <string>

#include "ieee1532/BsDevice.h"
#include "ieee1532/BsdlScanner.h"

// The BSDL and IEEE 1532 parser: reads the tokens of the scanner, fills the
// current description through its actions, switches the scanner's modes at
// the grammar's fixed points and runs the semantic checks. 0 when the input
// was accepted (also an empty one), 1 after the first syntax error.
int BsdlParse(BsdlParseState& state, BsDevice& description);

// Reports one of the parser's messages: a warning when the description has no
// IEEE 1532 part and defines BYPASS (the device is then taken as BYPASS only),
// else an error.
void BsdlSyntaxError(BsdlParseState& state, const BsDevice& description, const std::string& message);

// Reports a finding of a check with the current line and counts it.
void BsdlReport(BsdlParseState& state, int code, const std::string& text, bool withLine = true);

// The longest register, field or boundary the reader accepts, in bits.
constexpr int kBsdlMaxBits = 1 << 24;
