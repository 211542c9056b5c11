#pragma once

#include <string>

class DeviceInfo;
class SvpData;

// The bitstream side of JedCodec: FPGA bitstreams (".rbt" text, ".bit"
// binary) into fuse data, their sizes, listings and compare reports, and
// encrypted bitstreams. Bitstream models are built by XfpCodec's family
// templates and log into the conversion log (SetLogFileName), which each
// conversion takes for itself. Every call runs on the caller's thread.
enum BitstreamCode : int {
    kBitOk = 0,
    kBitFailed = -1,      // a listing or report cannot be written
    kBitNoFile = -2,      // the file cannot be read, is empty, or is of no accepted type
    kBitNoMemory = -3,    // a row cannot be made; no fuse data (the forms with a CRC)
    kBitNoArgument = -6,  // no device record, fuse data or path
    kBitBadCrcText = -7,  // a data CRC text that is no hexadecimal number
};

// Bitstreams into fuse data: "FuseArray_TDI" in shift order, the USERCODE
// in "Usercode_TDI" and the JTAG ID code in "ID". The int and the texts are
// not read. The forms with a CRC text also give the data CRC of the array.
int RBT2SVFPlus(const char* path, DeviceInfo* device, int unused, SvpData* data, const char* unused1,
                const char* unused2, const char* unused3);
int RBT2SVFPlus(const char* path, DeviceInfo* device, int unused, SvpData* data, const char* unused1,
                const char* unused2, const char* unused3, std::string& dataCrc);
int BIT2SVFPlus(const char* path, DeviceInfo* device, int unused, SvpData* data, const char* unused1,
                const char* unused2, const char* unused3);
int BIT2SVFPlus(const char* path, DeviceInfo* device, int unused, SvpData* data, const char* unused1,
                const char* unused2, const char* unused3, std::string& dataCrc);
// The data size in bits without building fuse data: 1 (text) or 0 (binary)
// on success.
int RBTCheck(const char* path, unsigned long& bits);
int RBTCheck(const char* path, DeviceInfo* device, unsigned long& bits);
int BITCheck(const char* path, unsigned long& bits);
int BITCheck(const char* path, DeviceInfo* device, unsigned long& bits);
