#pragma once

#include <vector>

// Bitstream byte streams of known structure, for the tests of this module
// and of the programs that write bitstreams.
namespace modeltest {

// Rows with structure (runs of zeros, a few frequent bytes, some noise), as
// compression needs them.
std::vector<std::vector<unsigned char>> StructuredRows(int count, int width, unsigned seed);
// A bitstream of the Vondra device whose JTAG ID is 0x0D0C0B0A: header,
// verify-ID frame (no compression, the given compression codes), an FPGA
// section of data frames of the rows, the closing post amble and the dummy
// frame.
std::vector<unsigned char> VondraStream(const std::vector<std::vector<unsigned char>>& rows,
                                        const std::vector<unsigned char>& codes = std::vector<unsigned char>(5, 0x00));

} // namespace modeltest
