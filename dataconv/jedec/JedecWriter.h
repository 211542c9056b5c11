#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dataconv/jedec/JedecSupport.h"

class DeviceInfo;

// What a JEDEC fuse-file writer writes: the packed fuses of the device with
// what follows them (see the two writers), and the fields around them.
struct JedecFuseFile {
    std::string path; // the output file; also the header's design name
    const jedcodec::FuseBits* fuses = nullptr;
    const DeviceInfo* device = nullptr;
    const char* usercode = nullptr; // hexadecimal digits written over the signature, or null
    int jtag = 1;                   // the signature length of the JTAG (1) or qor (0) interface
    int security = 0;               // the G value
    std::uint64_t eBits = 0;        // E-field bits behind the fuses
    int pinCount = 0;               // the QP value (0: no QP field)
    const char* partName = nullptr;
    const char* creator = nullptr;
    const char* comment = nullptr;
    const char* headerFile = nullptr;
    bool checksumSignature = false;                   // the U field carries the fuse checksum
    std::uint64_t ebrLoc = 0, tagLoc = 0, endLoc = 0; // Juvo2 section addresses (0: none)
};

// The text of the file as written (CR LF line ends) and its fuse checksum.
// WriteJEDECFuseFileSED serves SED devices and files with a hexadecimal E
// field: the fuses padded to a byte, the E bits padded, (Juvo2) 80
// feature-row bits, the signature. WriteJEDECFuseFile serves the others:
// the fuses and the E bits padded together, (Juvo2) the feature row, the
// signature; Fendro and Halvek buffers come in device order and are put
// back into JEDEC order first.
void BuildJEDECFuseFileSED(const JedecFuseFile& file, std::string& text, std::uint16_t& checksum);
void BuildJEDECFuseFile(const JedecFuseFile& file, std::string& text, std::uint16_t& checksum);
// The same written to file.path, replacing it only when complete: 0, or -1.
int WriteJEDECFuseFileSED(const JedecFuseFile& file);
int WriteJEDECFuseFile(const JedecFuseFile& file);

// Appends the text and a line break to out, every line break as CR LF, and
// adds what it appended to the running transmission sum.
void WriteJEDECLine(unsigned& sum, std::string_view text, std::string& out);

// The fuse checksum of the device's fuses (Halvek: with the 64 signature fuses).
int CalcJEDECFuseChecksum(std::uint16_t& checksum, const jedcodec::FuseBits& fuses, const DeviceInfo& device, int jtag);

// Device order to JEDEC order and back, in place.
void FendroCompactFuseData(std::vector<std::uint8_t>& buffer, const DeviceInfo& device);
void HalvekCompactFuseData(std::vector<std::uint8_t>& buffer, const DeviceInfo& device);
void HalvekDevice2JEDECOrder(std::vector<std::uint8_t>& buffer);
void HalvekJEDEC2DeviceOrder(std::vector<std::uint8_t>& buffer);

// The header lines of the long form of BuildJEDHeader without the design
// file's own comments.
std::string JedecHeaderLines(const char* creator, const char* deviceName, const char* designPath, const char* extra);
