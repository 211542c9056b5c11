#pragma once

// The one TKE decoder of the suite: byte sources (the file, a repeat block, a
// loop body) that read 0xFF past their end, the number forms, the data-field
// codings, the shift requests, the file header with its CRC, and the opcode
// numbers of both format generations. The TKE player, SvfStepper's TKE
// readers and the TKE-to-C converters' sizing walk all read through it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tkedecode {

using Bytes = std::vector<unsigned char>;

// The longest scan, header or trailer a TKE stream may ask for: a length
// costs buffers before any data is read, so it is bounded here.
constexpr std::uint32_t kMaxScanBits = 1u << 26;

// Opcodes of versions 2.0, 3.0, 12.0 and 12.1 (and of what the suite's
// writers add to them).
namespace op {
enum : unsigned char {
    kEndDr = 0x02, kEndIr = 0x03, kLoopDelayEnd = 0x04, kTrst = 0x05, kHir = 0x06, kTir = 0x07, kHdr = 0x08,
    kTdr = 0x09, kQoren = 0x0A, kFrequency = 0x0B, kState = 0x10, kSir = 0x11, kSdr = 0x12, kTdi = 0x13,
    kTdo = 0x14, kMask = 0x15, kXsdr = 0x16, kXtdi = 0x17, kXtdo = 0x18, kMem = 0x19, kWait = 0x1A, kTck = 0x1B,
    kPinQoren = 0x1C, kPinTms = 0x1D, kPinTck = 0x1E, kPinTdi = 0x1F, kPinTrst = 0x20, kPinTdo = 0x21,
    kPinCableEn = 0x22, kShiftLeft = 0x23, kShiftRight = 0x24, kBsdr = 0x2D, kByteDelay = 0x2E,
    kSetFlow = 0x30, kResetFlow = 0x31, kLoopSize = 0x32, kRepeat = 0x33, kCrc = 0x47, kCmask = 0x48,
    kRmask = 0x49, kRead = 0x50, kVarData = 0x55, kVendor = 0x56, kEndLoop = 0x59, kLoopMark = 0x60,
    kVues = 0x61, kDmask = 0x62, kComment = 0x63, kComment2 = 0x64, kLoop = 0x66, kLoopDelay = 0x67,
    kLsdr = 0x68, kEndScan = 0x70, kLvds = 0x71, kEndFile = 0x7F,
};
} // namespace op

// Opcodes of version 1.0 (the converter's file, the turbo memory stream and
// the packed stream's file).
namespace op10 {
enum : unsigned char {
    kEnd = 0x00, kSir = 0x01, kSdr = 0x02, kTdi = 0x03, kTdo = 0x04, kMask = 0x05, kState = 0x06, kTck = 0x07,
    kWait = 0x08, kXsdr = 0x09, kXtdi = 0x0A, kXtdo = 0x0B, kEndDr = 0x0C, kEndIr = 0x0D, kHir = 0x0E,
    kTir = 0x0F, kHdr = 0x10, kTdr = 0x11, kMem = 0x12, kLoopDelayEnd = 0x14, kFrequency = 0x16,
    kPinQoren = 0x1C, kPinTms = 0x1D, kPinTck = 0x1E, kPinTdi = 0x1F, kPinTrst = 0x20, kPinTdo = 0x21,
    kPinCableEn = 0x22, kBsdr = 0x2D, kByteDelay = 0x2E, kDmask = 0x2F, kLoop = 0x58, kEndLoop = 0x59,
    kLcount = 0x66, kLoopDelay = 0x67, kLsdr = 0x68, kNone = 0xFF,
};
} // namespace op10

constexpr unsigned char kCompressed = 0xF1;
constexpr unsigned char kFull = 0xF2;
constexpr unsigned char kCrcMarker = 0x65;

// Version 1.0 comes in three layouts, and only the caller knows which.
enum class Tke10Layout {
    kTwoByte,    // svf2tke8's file: every number 16 bits
    kFixedWidth, // the turbo memory stream: shift lengths and MEM 32 bits, the rest 16
    kQorBinary,  // the packed stream's file: as the memory stream, states 0x06-0x09, run counts a byte
};

// After a data scan of a 1.0 file the held TDO becomes the scan's TDI, the
// value an 0x0B later compares with. The packed stream compares each data
// slot with the one before it (the row half its verify loaded), so there
// only an XSDR's data is held, not that of the address shifts between.
inline bool HoldsScanAsTdo(Tke10Layout layout, unsigned char opcode)
{
    return layout != Tke10Layout::kQorBinary || opcode == op10::kXsdr;
}

// A byte source. Past its end it yields 0xFF, as an embedded player's reader
// does, and remembers that it ran out.
struct Source {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    bool overrun = false;

    Source() = default;
    Source(const unsigned char* d, std::size_t n) : data(d), size(n) {}

    unsigned char Get()
    {
        if (pos < size)
            return data[pos++];
        overrun = true;
        return 0xFF;
    }
    unsigned char Peek() const { return pos < size ? data[pos] : 0xFF; }
    void Skip(std::uint64_t n)
    {
        if (n > size - pos) {
            pos = size;
            overrun = true;
        } else {
            pos += static_cast<std::size_t>(n);
        }
    }
    std::size_t Left() const { return size - pos; }
};

// A TKE number: 7 bits a byte, least significant group first. False when
// the source ends inside it (its 0xFF would continue it forever) or the
// value passes 32 bits.
bool ReadNumber(Source& src, std::uint32_t& value);
// A fixed-width number, most significant byte first (2 or 4 bytes).
bool ReadFixed(Source& src, int bytes, std::uint32_t& value);

// How a data field's bytes are coded.
struct FieldCoding {
    bool compressed = false;  // a kind byte leads the field
    bool byteRunCount = false; // version 1.0: run counts are one byte, not a number
};

// Decodes one field of `bytes` bytes (TKE order: byte 0 first, its bit 7 the
// first bit shifted) into `out` (null: the field is only passed over).
// `escape` is the file while a repeat block is read: a field of the block
// may hand itself over to it with 0x55. False for a malformed field.
bool DecodeField(Source& src, Source* escape, std::size_t bytes, FieldCoding coding, unsigned char* out);

// The shift requests of opcodes 0x23 (left) and 0x24 (right) on a scan value
// of `bytes` bytes in TKE order: a right shift moves the bits to later scan
// positions (the SVF value's SHL), a left one to earlier ones. Bits shifted
// past either end of the value are gone.
void ApplyShiftRequest(unsigned char* value, std::size_t bytes, bool left, unsigned amount);

// Opcode 0x66 is a loop when a body follows whose stated length ends with
// 0x59 inside the source; without one it is a polling count (LCOUNT).
// `src` stands after the count.
bool LoopBodyFollows(const Source& src);

unsigned char Reverse(unsigned char byte);
// A value of `bits` bits from TKE order into the suite's row order (the
// last byte holds scan bits 0-7, bit 0 in its least significant bit).
Bytes RowOrder(const unsigned char* tke, std::size_t bits);
// The reverse: a captured row into TKE order.
Bytes TkeOrder(const unsigned char* row, std::size_t rowSize, std::size_t bits);

// The file's CRC-16: each byte bit-reversed, then the reflected CRC-16 with
// polynomial 0xA001, start 0, no final inversion.
std::uint16_t FileCrc(const unsigned char* data, std::size_t size);

// Where a walk over a file's records found it cut short: inside a record
// (`offset` is where the record begins), or after whole records but before
// the end record (`offset` is the file's size). A file cut short is refused
// whole: what it would give is not what its writer meant.
struct Cut {
    bool found = false;
    bool insideRecord = false;
    std::size_t offset = 0;
};
// The cut of a file of `size` bytes whose bytes end in the record at `at`
// (at `size`: after whole records).
inline Cut CutAt(std::size_t at, std::size_t size)
{
    return Cut{true, at < size, at};
}
// The message of a cut, naming the file.
std::string CutText(const std::string& path, const Cut& cut);

enum class Version { kNone, k10, k20, k30, k120, k121 };

struct Header {
    Version version = Version::kNone;
    bool hasCrc = false;
    std::uint16_t expectedCrc = 0;
    std::uint16_t computedCrc = 0;
    std::size_t body = 0; // the compression byte's offset
    bool CrcMatches() const { return !hasCrc || expectedCrc == 0 || expectedCrc == computedCrc; }
};

// The optional CRC marker, the CRC and the version string. "__TKE1.0" is
// recognised without regard to case (its reader then checks it exactly).
Header ReadHeader(const unsigned char* data, std::size_t size);
const char* VersionText(Version version);

} // namespace tkedecode
