#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The byte forms of the embedded bitstream format on plain byte buffers:
// numbers, data blocks and their compression. The codec's stream writers
// and the benchmarks use them.
namespace xfp {

// Command bytes of the embedded bitstream format.
enum EmbeddedCommand : unsigned char {
    CPU_COMMAND_COMMENT = 0x01,
    CPU_COMMAND_BYTE_DATA = 0x02,
    CPU_COMMAND_VERSION = 0x03,
    CPU_COMMAND_END_BYTE = 0x04,
    CPU_COMMAND_SET_PIN = 0x05,
    CPU_COMMAND_CHECK_PIN = 0x06,
    CPU_COMMAND_SEND_REGISTER = 0x07,
    CPU_COMMAND_CRC = 0x08,
    CPU_COMMAND_SET_CFG_REGISTER = 0x09,
    CPU_COMMAND_READ_REGISTER = 0x0A,
    CPU_COMMAND_HIGH_SPEED_CLK = 0x0B,
    CPU_COMMAND_COMPRESSION = 0x0C,
    CPU_COMMAND_BIT_DATA = 0x0D,
    CPU_COMMAND_VERIFY_REGISTER = 0x0E,
};

// The largest number the format can carry (three 7-bit groups, capped).
constexpr long kMaxEmbeddedNumber = 65535;

// Appends value as 7-bit groups, least significant first, bit 7 set on
// every byte but the last; false, appending nothing, outside 0 to 65535.
bool AppendEmbeddedNumber(std::vector<unsigned char>& out, long value);

// Compression codes of a data block.
enum BlockCode : int {
    kBlockRaw = 0x00,
    kBlockZeroRuns = 0x01,
    kBlockOnesRuns = 0x02,
    kBlockBitmap = 0xFF,   // periods of 3 to 127 nibbles are their own codes
};

// The compression form chosen for an n-byte block: one of the codes above,
// or a nibble period of 3 to 127.
int ChooseBlockForm(const unsigned char* bytes, std::size_t n);

// Appends the data block of n bytes: the bytes themselves without
// compression; with compression, the code byte and its payload.
void AppendDataBlock(std::vector<unsigned char>& out, const unsigned char* bytes, std::size_t n, bool compress);

} // namespace xfp
