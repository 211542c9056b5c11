#pragma once

// Readers of the suite's embedded vector formats, written for the tests
// from the formats' description: the TKE 12.1 file (also with the CRC prefix
// the converters write), the TKE 3.0, 2.0 and 1.0 files, the TKE memory stream,
// and the slim, slave-SPI and I2C file pairs. Each turns the bytes into a
// listing, one line an instruction, with scan rows as hexadecimal values
// (the most significant digit first, as SVF writes them); a shift cut into
// pieces is listed whole. A malformed stream ends the listing with a line
// "ERROR: ...". The device blocks of a slim chain file each end with "END".
// A repeat of the embedded pairs whose body reads data rows lists its first
// pass, then each later one after a line "PASS n", before "ENDREPEAT".

#include <string>
#include <vector>

namespace svptest {

using Bytes = std::vector<unsigned char>;

std::vector<std::string> DecodeTkeFile(const Bytes& file);
std::vector<std::string> DecodeTkeMemory(const Bytes& stream);
enum class Embedded { Slim, SlaveSpi, I2C };
// headerLength: the caller's header text at the start of a slim or I2C
// algorithm file; dataFlag: the data file starts with its compression byte
// (the slave-SPI data file always does).
std::vector<std::string> DecodeEmbedded(Embedded format, const Bytes& algo, const Bytes& data,
                                        size_t headerLength = 0, bool dataFlag = true);

// A compressed TKE row of n bytes at `at` (advanced past it); false when it
// is malformed.
bool DecodeStreamRow(const Bytes& in, size_t& at, size_t n, Bytes& row);
// A data-file row of n bytes as the embedded writers compress it.
bool DecodeDataRow(const Bytes& in, size_t& at, size_t n, Bytes& row);

// The hexadecimal value of `bits` bits held in TKE row order (the first
// byte holds bits 0 to 7, bit 0 in its most significant bit).
std::string RowHex(const Bytes& row, long bits);

// Bytes from hexadecimal text: pairs of digits; blanks, line breaks and
// comments from "#" to the end of a line are ignored. For golden files
// written by hand.
Bytes HexBytes(const std::string& text);

} // namespace svptest
