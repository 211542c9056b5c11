#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qortest {

using Bits = std::vector<uint8_t>; // one 0/1 value per bit

// A directory of its own under the system's temporary directory, removed with
// everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

std::string TestData(const std::string& name); // the third-party file, or "" when absent
std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

// A JESD3 fuse file with STX/ETX, QF, F and L fields and the fuse checksum.
struct JedecFile {
    Bits fuses;
    std::string ues;      // "": no U field; otherwise the text of the field after "U"
    int security = 0;     // G field
    int checksumDelta = 0; // added to the correct checksum
};
std::string JedecText(const JedecFile& file);
uint16_t JedecChecksum(const Bits& fuses);
Bits RandomBits(size_t count, unsigned seed);

// The result and out-values of one packing.
struct PackOut {
    int result = 1;
    int lastSegment = -1, erasePulse = -1, programPulse = -1, lastDevice = -1, headerSegments = -1;
    unsigned longestSegment = 0;
};
PackOut Pack(const std::string& list);
int WriteTke(const PackOut& p, const std::string& out, int compress = 1);
int WriteStream(const PackOut& p, const std::string& out, int compress);
int WriteStripped(const PackOut& p, const std::string& out, int mode);

// The packed stream file read back.
struct DecodedStream {
    uint8_t kind = 0;
    int lastDevice = 0, erasePulse = 0, programPulse = 0, lastSegment = 0, longestSegment = 0, headerSegments = 0;
    std::vector<Bits> segments;
    bool sumMatches = false;
};
DecodedStream DecodePackedStream(const std::vector<uint8_t>& file);

// A TKE 1.0 file read back as its operations.
struct TkeOp {
    uint8_t opcode = 0;
    uint32_t value = 0; // a length, a state, a wait or a frequency
    uint8_t dataOpcode = 0;
    int compression = -1; // -1: none in the file
    Bits bits;           // the data decoded, cut to the shift length
    bool hasData = false;
};
struct DecodedTke {
    bool headerOk = false;
    uint32_t mem = 0;
    std::vector<TkeOp> ops;
    bool trailerOk = false;
};
DecodedTke DecodeTke(const std::vector<uint8_t>& file, bool compressed = true);

// Expands a coded data block of a TKE file or a packed stream.
std::vector<uint8_t> RunLengthDecode(const std::vector<uint8_t>& coded, uint8_t fill);

Bits BitsOf(const std::string& zeroOne);
int Lsb5(const Bits& bits, size_t at = 0); // a 5-bit code, least significant bit first

} // namespace qortest
