#pragma once

// The byte forms the TKE outputs share: numbers, state codes, data rows and
// the two row compressions (the TKE 12.1 file's and the embedded data
// files').

#include <optional>
#include <vector>

#include "base/BByteBuffer.h"
#include "cable/CableLink.h"

namespace svpport {

using Bytes = std::vector<unsigned char>;

// Appends a number of the TKE 12.1 file and the embedded files: seven bits a
// byte, the least significant group first, bit 7 set on every byte but the
// last. A negative value has no form: false, nothing appended.
bool AppendNumber(Bytes& out, long long value);
// A 16-bit value high byte first (false, nothing appended, outside 0-65535)
// and a 32-bit value most significant byte first.
bool AppendHiLo(Bytes& out, long long value);
void AppendLong(Bytes& out, unsigned int value);

// The state code of the TKE forms (0 gives 0xFF, RESET 0x00 ... DRCAPTURE
// 0x09); none for other values.
std::optional<unsigned char> TkeStateCode(int state);
// The slim form knows RESET to SHIFT-IR, and DRCAPTURE where `withCapture`.
std::optional<unsigned char> SlimStateCode(int state, bool withCapture);

// The TKE form of a scan row: the `bits` bits that lie `offset` bytes before
// the end of the row buffer, ceil(bits / 8) bytes from the last one
// backwards, each bit-reversed, so that the first byte holds scan bits 0 to
// 7 with bit 0 in its most significant bit. Bytes the buffer lacks are 0.
void AppendTkeRow(Bytes& out, int bits, const BByteBuffer* row, long offset = 0);

// The run-length form of an embedded data row (key 0xFF): 0x01 and the runs,
// or 0x00 and the row when that is not shorter.
void CompressDataBuffer(Bytes& row, unsigned char key = 0xFF);

// The compressed rows of the TKE 12.1 file. Mode 2 appends the best form
// (its type byte first), mode 1 the plain bytes without a type byte, mode 0
// nothing. Returns 0.
int convertToqorSTREAM(int bits, const Bytes& row, Bytes& out, char mode);
// Analyses a row of n bytes and returns its type (0 plain, 1 runs of 0x00, 2
// runs of 0xFF, 3-254 a nibble period). It writes the bitmap form to out
// itself and then sets *mode to 0; it sets *mode to 1 where the plain form is
// to be written. wholePeriod: a period as long as the row also counts (the
// first TKE version's files).
int compressToqorSTREAM(int n, const Bytes& row, Bytes& out, char* mode, bool wholePeriod = false);

} // namespace svpport
