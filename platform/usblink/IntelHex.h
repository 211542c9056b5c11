#pragma once

// Intel hex files, as the EZ-USB cable firmware comes.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One record of the file: its type (0 data, 1 end of file, 2 to 5 the
// address forms), its 16-bit load offset and its data bytes.
struct IntelHexRecord {
    uint8_t type = 0;
    uint16_t address = 0;
    std::vector<uint8_t> data;
};

// Reads the records of an Intel hex file up to and with its end-of-file
// record; blank lines are skipped and both line ends are taken. False, with
// `error` naming the file, the line and the fault, when the file cannot be
// read, a record is malformed or fails its checksum, or the end-of-file
// record is missing.
bool ReadIntelHex(const std::string& path, std::vector<IntelHexRecord>& records, std::string& error);

} // namespace platform
