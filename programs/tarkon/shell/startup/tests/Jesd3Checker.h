#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A JEDEC fuse file checker written from the JESD3 standard alone, apart
// from the suite's own JEDEC reader and writer, so that the end-to-end tests
// judge the files the suite writes by the standard rather than by itself.
namespace jesd3check {

struct Report {
    bool ok = false;
    std::string problem;           // why the file was refused
    std::vector<std::uint8_t> fuses;// 0 or 1 per fuse, fuse 0 first
    std::optional<std::uint16_t> fuseChecksum;        // the C field
    std::uint16_t computedFuseChecksum = 0;
    std::optional<std::uint16_t> transmissionChecksum;// after ETX; 0 is the dummy value
    std::uint16_t computedTransmissionChecksum = 0;
};

// Reads the text between STX and ETX field by field (QF, F, L, K, C and the
// fields it does not interpret), and checks the fuse checksum (16-bit sum of
// the fuse bytes, fuse 0 the least significant bit of the first byte) and
// the transmission checksum (16-bit sum of the 7-bit characters from STX to
// ETX inclusive). Every fuse must be given by F, L or K.
Report Check(const std::string& text);
Report CheckFile(const std::string& path);

// The fuse checksum of a list of fuses, as the C field holds it.
std::uint16_t FuseChecksum(const std::vector<std::uint8_t>& fuses);

} // namespace jesd3check
