#pragma once

#include <cstdint>
#include <string>

class BCString;
class DeviceInfo;
class SvpData;

// The JEDEC side of JedCodec: JEDEC fuse files into fuse data and back, the
// checks of a file against its device, the signature tools, the field
// texts, the compare report, the header and note tools and the split and
// merge of platform-manager files. Every function runs on the caller's
// thread with state of its own; results are the codes below.
enum JedCodecCode : int {
    kJedOk = 0,
    kJedFileError = -1,   // no path, or a file that cannot be opened or written
    kJedBadLayout = -2,   // a field the device cannot hold: QF, L, E or U out of place or size
    kJedNoMemory = -3,    // a buffer cannot be allocated
    kJedNoStxEtx = -4,    // no STX, no ETX, or fuses set by neither an F nor an L field
    kJedEngineFirst = -5, // fuse-map engine results 1 to 7 arrive as -5 to -11
    kJedEngineLast = -11,
    kJedFmapDataMissing = -13, // a result file of the fuse-map engine is missing
    kJedChecksum = -14,        // the C field differs from the fuses
    kJedETooLong = -18,        // the E field holds more bits than the architecture row
    kJedBlankAllZero = -19,    // every fuse is 0
    kJedBlankArrayZero = -20,  // every main-array fuse is 0 (platform managers)
    kJedBlankFlashZero = -21,  // every user-flash fuse is 0 (platform managers)
    kJedBlankAllOne = -22,     // every fuse is 1 (Juvo2 parts)
    kJedBlankArrayOne = -23,   // every array fuse is 1 (Juvo2 parts)
    kJedNullArgument = -100,   // no fuse data or no device record
    kJedNoFuseField = -1000,   // the fuse data holds no "FuseArray_TDI"
    kJedRowRefused = -1010,    // a data row refused a byte
    // A character the JEDEC grammar does not allow here. The suite's older
    // form gave the positive 8195; it is negative so that no caller can take
    // it for success.
    kJedBadCharacter = -8195,
    kJedFieldNotEnded = -8196, // the file ends inside a field (its '*' is missing)
};

// JEDEC files into fuse data. The last four texts serve only the parts that
// go through the fuse-map engine (vendor "Pelmor"): a pass-through text,
// the working directory (unused: each call works in a private directory of
// its own), the package type and the base directory of the JDF files.
int JEDEC2SVFPlus(const char* jedecPath, DeviceInfo* device, int jtag, SvpData* data, const char* passThrough,
                  const char* workDir, const char* packageName, const char* jdfBaseDir);
int Ini2SVFPlus(const char* iniPath, DeviceInfo* device, int jtag, SvpData* data, const char* passThrough,
                const char* workDir, const char* packageName, const char* jdfBaseDir);

// Fuse data into JEDEC files. Files are replaced only when complete.
int SVFPlus2JEDEC(const char* jedecPath, DeviceInfo* device, int jtag, SvpData* data, const char* passThrough,
                  const char* workDir, const char* packageName, const char* jdfBaseDir, const char* creator,
                  const char* headerFile, bool checksumAsSignature);
int SVFPlus2EFIELD(const char* jedecPath, DeviceInfo* device, int jtag, SvpData* data, const char* passThrough,
                   const char* workDir, const char* packageName, const char* jdfBaseDir, const char* creator,
                   unsigned long ebrLoc, unsigned long tagLoc, unsigned long endLoc);
// The C value SVFPlus2JEDEC would write for the same arguments.
int SVFPlus2CheckSum(unsigned long& checksum, DeviceInfo* device, int jtag, SvpData* data, const char* passThrough,
                     const char* workDir, const char* packageName, const char* jdfBaseDir);
// A TDO text file of read-back rows into a JEDEC file; the TDO file is kept.
int TDO2JEDEC(const char* jedecPath, const char* tdoPath, DeviceInfo* device, int jtag, const char* passThrough,
              const char* workDir, const char* packageName, const char* jdfBaseDir);

// Checks of a JEDEC file against its device.
int VerifyJEDECfile(const char* path, DeviceInfo* device, int jtag);
int ValidDataChecksum(const char* path, DeviceInfo* device, uint16_t& computed, uint16_t& stored);
int ValidDataPattern(const char* path, DeviceInfo* device);
// 1 when the stored transmission checksum matches the file (counted as
// stored, or with each lone line feed as CR LF) or is 0000; else 0.
int ValidTransmissionChecksum(const char* path, uint16_t& computed, uint16_t& stored);

// Single values read straight from a file.
unsigned long ues_edit_read_num(const char* path); // QF; 0 none; else one of the failures below
// ues_edit_read_num's failures, as the values it gives.
inline constexpr unsigned long kQfNoFile = static_cast<unsigned long>(kJedFileError);
inline constexpr unsigned long kQfNoMemory = static_cast<unsigned long>(kJedNoMemory);
inline constexpr unsigned long kQfNoStx = static_cast<unsigned long>(kJedNoStxEtx);
int Jedec_read_Checksum(const char* path, unsigned long& checksum);
int Jedec_read_Secure(const char* path);

// The name of the log file the bitstream conversions append to.
void SetLogFileName(const char* name);
std::string GetLogFileName();
// The name, left unset afterwards: a conversion takes it for one run.
std::string TakeLogFileName();

// Single registers of fuse data as hexadecimal text: 1, or -1 (text
// unchanged) when the data, the field or its first row is missing.
int SVFPlus2ID(SvpData* data, std::string& text);
int SVFPlus2DONEBit(SvpData* data, std::string& text);
int SVFPlus2STATUSBit(SvpData* data, std::string& text);
int SVFPlus2CONFIGBit(SvpData* data, std::string& text);
int SVFPlus2CONTROL(SvpData* data, std::string& text, int registerOne);
int SVFPlus2USERCODE(DeviceInfo* device, int jtag, SvpData* data, std::string& text);
int SVFPlus2DISPLAYUSERCODE(DeviceInfo* device, int jtag, SvpData* data, std::string& text);

// The user electronic signature of a JEDEC file.
int ReadUESInfo(const char* path, DeviceInfo* device, int jtag, std::string& text);
int WriteUESInfo(const char* sourcePath, const char* outputPath, DeviceInfo* device, int jtag, const char* usercode,
                 const char* creator);
int WriteUESInfo(const char* path, DeviceInfo* device, int jtag, const char* usercode, const char* creator);

// Compares a read-back JEDEC file with the expected one and writes the
// report: the number of differing fuses, -1, -2 or -4.
int fnJEDFileCompare(const char* readPath, const char* expectedPath, const char* reportPath);
namespace jedcodec {
// The same, also telling whether the report was written: a -1 is also a
// report that could not be, which nobody should be sent to read.
int CompareJedecFiles(const char* readPath, const char* expectedPath, const char* reportPath, bool& reportWritten);
} // namespace jedcodec

// Header text of JEDEC files.
void ParseJEDECHeader(std::string& text, const char* path, bool commentPrefix);
int GetJEDECHeaderSize(const char* path);
void BuildJEDHeader(std::string& text, const char* creator, const char* headerFile, const char* option);
void BuildJEDHeader(std::string& text, const char* creator, const char* deviceName, const char* designPath,
                    const char* extra);

// Note queries: 0 (or an empty text) for a null path, a file that cannot be
// opened or a missing note.
int GetEncrytedFromFile(const char* path);
int GetJEDEC_Encrypted(const char* path);
int GetJEDEC_zuASSP(const char* path);
int GetJEDEC_TAGDATA_NOTE(const char* path);
int GetJEDEC_EBRDATA_NOTE(const char* path);
int GetJEDEC_ENDDATA_NOTE(const char* path);
unsigned long GetISCFuseCountByFilename(const char* path);
int GetJEDEC_FirstFrameCRC(const char* path);
int GetJEDEC_FramesCRC(const char* path);
int GetJEDEC_FirstChainFrameCRC(const char* path);
int GetJEDEC_ChainFramesCRC(const char* path);
int IsEncryptedJEDEC_CRCUpdated(const char* path);
unsigned long GetJEDEC_USERCODE(const char* path);
void GetDeviceNameFromFile(BCString& name, const char* path);
void GetBitstreamComment(BCString& value, const char* key, const char* path);

// Note editors: the file is replaced with the edited text and a fresh
// transmission checksum, or left as it was. 0, or -1.
int WriteJEDEC_zuASSP(const char* path, unsigned long usercode);
int WriteJEDEC_UniqueID(const char* path, unsigned char id);

// The two files of a platform-manager part.
int SplitZelmoPlusJedecFiles(const char* inputPath, const char* mainPath, const char* flashPath, DeviceInfo* device,
                             const char* creator);
int MergeZelmoPlusJedecFiles(const char* mainPath, DeviceInfo* mainDevice, const char* flashPath,
                             DeviceInfo* flashDevice, const char* outputPath, DeviceInfo* device, const char* creator,
                             const char* text1, const char* text2, const char* text3);
