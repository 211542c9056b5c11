#pragma once

#include <cstdint>
#include <vector>

#include "dataconv/jedec/JedecSupport.h"

class DeviceInfo;

// What the caller of the JEDEC reader wants laid out besides the fuse rows.
struct JedecReadRequest {
    std::uint64_t uesBits = 0; // signature bits to take (the interface's logical length)
    bool sed = true;           // the SED register
    bool arch = true;          // the architecture (feature) bits
    bool eRows = true;         // the E rows (user flash, Juvo2 E rows)
    bool fileOrder = false;    // keep the fuses in file order as well (JedecImage::fileFuses)
};

// One JEDEC file read for one device and laid out the way the device is
// programmed.
struct JedecImage {
    jedcodec::WordRows rows;      // the fuse rows in programming order
    jedcodec::WordRows ues;       // one row of uesBits (pad bits 1)
    jedcodec::WordRows sed;       // one row of SEDLength
    jedcodec::WordRows arch;      // one row of the architecture bits
    jedcodec::WordRows eRows;     // ERow rows of ELength
    jedcodec::FuseBits fuses;     // every fuse of the file in file order (laid out for 22V10 and Nesko parts)
    jedcodec::FuseBits fileFuses; // the fuses in file order, when asked for
    std::uint32_t cValue = 0;     // the C field (0 when none)
    bool hasC = false;
    int security = 0;            // the G field
    std::uint64_t eCount = 0;    // bits of the E field
    int pinCount = 0;            // the QP field
    std::uint64_t fuseCount = 0; // the QF field, or the device's count when the file gives none
    // After kJedChecksum: the fuses the checksum covered and its value.
    std::uint64_t checkedFuses = 0;
    std::uint16_t computedChecksum = 0;
};

// Reads the JEDEC file for the device: 0, or a JedCodecCode. The file is
// checked against the device's sizes (QF; every L, E and U bit inside what
// the device holds; every fuse set by an L or the F field) and against its C
// field.
int fnJEDFileReader(const char* path, const DeviceInfo& device, const JedecReadRequest& request, JedecImage& out);
