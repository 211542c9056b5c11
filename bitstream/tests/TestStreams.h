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
// A NARV bitstream of the device of the JTAG ID: the same frames as the
// Vondra one, its verify-ID frame holding five reserved bytes.
std::vector<unsigned char> NarvStream(const std::vector<std::vector<unsigned char>>& rows, unsigned long jtagId);
// CRC-16/UMTS computed bit by bit: polynomial 0x8005, start 0, most
// significant bit first, no reflection, no final XOR.
unsigned short BitSerialCrc16(const std::vector<unsigned char>& bytes);
// The bit-serial CRC-16 of the bytes, high byte first.
std::vector<unsigned char> CrcBytes(const std::vector<unsigned char>& bytes);
// A Juvo2 bitstream as the tools write it: the no-operation verify-ID,
// security and SED frames, a data row, the usercode, then block RAM frames
// and program done; `lead` 0xFF bytes in front move the block RAM frames
// against the fuse rows, so that every amount of row padding occurs.
std::vector<unsigned char> Juvo2Stream(int lead, bool sedFirst);

} // namespace modeltest
