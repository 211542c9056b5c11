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
    kBitFailed = -1,     // a listing or report cannot be written
    kBitNoFile = -2,     // the file cannot be read, is empty, or is of no accepted type
    kBitNoMemory = -3,   // a row cannot be made; no fuse data (the forms with a CRC)
    kBitNoArgument = -6, // no device record, fuse data or path
    kBitBadCrcText = -7, // a data CRC text that is no hexadecimal number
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

// Listings for the data file editor, replaced whole: a text or binary
// bitstream frame by frame as its family template parses it, a plain
// hexadecimal dump of any file, and the user flash (EBR) data of a
// bitstream picked out by a map bitstream. 0, -1 when the listing (or, for
// the dump, the input) cannot be written or read, -2 for a file of no
// accepted type or one the template cannot read; no device: an empty
// listing and 0.
int fnRBTFileDisplay(const char* path, DeviceInfo* device, const char* listing, const char* unused);
int fnBITFileDisplay(const char* path, DeviceInfo* device, const char* listing, const char* unused);
int fnBITFileDisplay(const char* path, const char* listing);
int fnEBRFileDisplay(const char* path, DeviceInfo* device, const char* listing, const char* unused,
                     const char* mapPath);

// Compare reports of two bitstreams, optionally under a readback mask
// (".mska" / ".msk", an empty text for none): 1 when they differ, 0 when
// not, -1 or -2 on failure; no device: an empty report and 0.
int fnRBTFileCompare(const char* pathA, DeviceInfo* deviceA, const char* pathB, DeviceInfo* deviceB, const char* report,
                     const char* unused, const char* maskPath);
int fnBITFileCompare(const char* pathA, DeviceInfo* deviceA, const char* pathB, DeviceInfo* deviceB, const char* report,
                     const char* unused, const char* maskPath);

// Encrypted bitstreams: 0 not encrypted, 1 encrypted for a mode other than
// SPI, 2 for "SPI" or "SPIM", -1 when the file cannot be read or states no
// mode.
int IsBitstreamEncrypted(const char* path, DeviceInfo* device);
// An encrypted bitstream rewritten for loading over JTAG: the writer's
// result; 0 without action for a name that ends in neither ".bit" nor
// ".rbt"; -2 for a file that is not an encrypted bitstream with a mode.
int ConvertEncryptedFiletoJTAGMode(const char* path, DeviceInfo* device, const char* output, const char* version);
