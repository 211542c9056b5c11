#pragma once

#include <string>
#include <vector>

class BObjList;
class DeviceInfo;
class SVFDataField;
class SvpData;

// The ISC side of JedCodec: IEEE 1532 ISC data files into fuse data and
// back, JEDEC files into ISC files, the checksums of ISC files, the field
// readers and writers of the register and memory editors, and the compare
// report. Every call runs on the caller's thread with state of its own.
//
// The four texts that travel with a device to the file readers are the
// program (or work) directory, the working (or temporary) directory, the
// package type and the device-database (fuse-map engine) directory; only
// devices of the vendor "Pelmor" use them, and none of them is changed.
enum IscCode : int {
    kIscOk = 0,
    kIscEnd = 1, // the data block was closed, or the text ended
    kIscFailed = -1,
    kIscSyntax = -2,     // unreadable file, missing "(", a word that opens nothing, unknown section
    kIscNoData = -3,     // no field, no fuse data, or a row that cannot be added
    kIscBadData = -13,   // an error inside a section or block; no device or fuse data; an unwritable file
    kIscEntity = -15,    // no entity name in common with the caller's list
    kIscWidth = -16,     // the device gives no width for a section, or a width the file cannot fill
    kIscVersion = -17,   // STD_VERSION is not STD_1532_2001
    kIscNoControl = -18, // no such control register or feature row in the source
    kIscEncrypted = -19, // the bitstream is encrypted
    kIscRowRefused = -1010,
};

// ISC data files into fuse data. The check list names the entities the
// header must share one with (none, or an empty list, accepts any); the data
// CRC out receives the CRC of the array read ("%.8X"), the transmission CRC
// out the word that follows the data block, in upper case. Success is 0 when
// a transmission CRC was asked for and found, else 1.
int ISC2SVFPlus(const char* path, DeviceInfo* device, int jtag, SvpData* data, const char* workDir, const char* tmpDir,
                const char* packageName, const char* engineDir, BObjList* checkList, std::string* dataCrc,
                std::string* transmissionCrc);
int ISC2SVFPlus(const char* path, DeviceInfo* device, int jtag, SvpData* data, const char* workDir, const char* tmpDir,
                const char* packageName, const char* engineDir, BObjList* checkList, std::string* dataCrc,
                std::string* transmissionCrc, int* rowCount);
int ISC2SVFPlus(const char* path, DeviceInfo* device, int jtag, SvpData* data, const char* workDir, const char* tmpDir,
                const char* packageName, const char* engineDir, const std::vector<std::string>& checkList,
                std::string* dataCrc, std::string* transmissionCrc);
int ISC2SVFPlus(const char* path, DeviceInfo* device, int jtag, SvpData* data, const char* workDir, const char* tmpDir,
                const char* packageName, const char* engineDir, const std::vector<std::string>& checkList,
                std::string* dataCrc, std::string* transmissionCrc, int* rowCount);
// The USERCODE sections only.
int USERCODEISC2SVFPlus(const char* path, DeviceInfo* device, int jtag, SvpData* data, const char* workDir,
                        const char* tmpDir, const char* packageName, const char* engineDir, BObjList* unusedList,
                        std::string* unusedDataCrc, std::string* unusedTransmissionCrc);
// Control register 1 (registerOne non-zero) or 0 only.
int CONTROLISC2SVFPlus(const char* path, DeviceInfo* device, int registerOne, SvpData* data, const char* unused1,
                       const char* unused2, const char* unused3);
// The header's entity names checked against the list: 0, 1 when the text
// ends before a header, or an error code.
int ISCEntityNameCheck(const char* path, BObjList* checkList);
int ISCEntityNameCheck(const char* path, const std::vector<std::string>& checkList);
// The header's entity names appended to the list, and the comment lines
// before the data block.
int ISCEntityNameReturn(const char* path, std::vector<std::string>& names, std::string* comment);

// Fuse data into an ISC data file, replaced only when complete. The result
// is the transmission CRC written (0 to 65535), -3 without fuse data, -13
// when the file cannot be written.
int SVFPlus2ISC(SvpData* data, const char* header, const char* path, const char* entity, int checksumAsUsercode,
                int unprocessed, const char* creator);
int SVFPlus2ISC(SvpData* data, const char* header, const char* path, const char* entity, int checksumAsUsercode,
                int unprocessed, int forceSecurity, const char* creator);
// A JEDEC file into an ISC data file.
int JEDEC2ISC(const char* jedecPath, DeviceInfo* device, int jtag, const char* workDir, const char* tmpDir,
              const char* packageName, const char* engineDir, const char* entity, const char* iscPath,
              int checksumAsUsercode, const char* creator);

// The comment header of an ISC file.
void BuildISCHeader(std::string& buffer, const char* creator, unsigned long totalFuses, const char* deviceName,
                    const char* sourcePath, unsigned long jedecChecksum, const char* dataCrc);
void BuildISCHeaderFromBitstream(std::string& buffer, const char* creator, unsigned long totalFuses,
                                 const char* deviceName, const std::vector<const char*>& fileNames, int unused,
                                 const char* dataCrc);
void BuildISCHeaderFromBitstream(std::string& buffer, unsigned long totalFuses, const char* dataCrc,
                                 const char* textPath);

// The data CRC of up to three fields (each may be null), each from its row
// pointer on; with format, "%.8X" in out. The name is not used.
void GetDataCRC(const char* name, SVFDataField* field1, SVFDataField* field2, SVFDataField* field3, bool format,
                std::string& out);
// The transmission CRC of the text before the last occurrence of crcText
// (the whole file when it does not occur); 0 for no text, 0xFFF3 for a file
// that cannot be read.
unsigned short GetCRCTramission(const char* path, const char* crcText);
// The data CRC a file states, as written (the caller trims it): 0, or -13.
int GetCRCData(const char* path, std::string& out);
// Compares two ISC data files as text, the main array under the mask file's
// "array_mask" block when one is given, into a report: 0 equal, 1 different,
// -1 when a file cannot be read or the report written, -2 for a file that is
// no valid ISC data file (the report names it), -13 for a reference data
// block with a word where a field block belongs.
int fnISCFileCompare(const char* first, const char* second, const char* mask, const char* report);
// The fuse array as "0"/"1" characters, each row's own bits from its bit 0,
// a line break after every data-length characters.
int SVFPlus2XXX(const char* path, DeviceInfo* device, SvpData* data);

// Single fields of a data file for the register, signature and memory
// editors. The source kind comes from the file name: ".bit" and ".rbt" are
// bitstreams, ".jed" a JEDEC file (where the function takes JEDEC files),
// anything else an ISC data file. List-described bits (persistent fuses,
// control-register-1 bits, EBR bytes) are read into and written from the
// values of the device record's own list entries. The texts passed on are
// the program directory, the working directory, the package type and the
// device-database directory; bitstream models log into the log file.
int ISCReadUESInfo(const char* file, DeviceInfo* device, int jtag, std::string& result, const char* programDir,
                   const char* workDir, const char* packageType, const char* databaseDir, const char* logFile);
int ISCReadSecurityInfo(const char* file, DeviceInfo* device, std::string& result, const char* programDir,
                        const char* workDir, const char* databaseDir, const char* logFile);
int ISCReadControlInfo(const char* file, DeviceInfo* device, int registerOne, std::string& result, const char* unused1,
                       const char* unused2, const char* unused3, const char* logFile);
int ISCReadControlReg1Info(const char* file, DeviceInfo* device, const char* unused, const char* programDir,
                           const char* workDir, const char* databaseDir, const char* logFile);
int ISCReadEBRInfo(const char* file, DeviceInfo* device, const char* programDir, const char* workDir,
                   const char* databaseDir, int blockCount, const char* logFile);
int ISCReadFeatureInfo(const char* file, DeviceInfo* device, int* security, std::string& result, const char* programDir,
                       const char* workDir, const char* databaseDir, const char* unused);

// Writers of hexadecimal fields. A hex text gives exactly width / 4 digits;
// blanks and tabs between them are passed over, anything else, or a text
// that ends first, is -13 and nothing is written. Output files are written
// only in the last step and replaced only when complete; the caller's texts
// are never changed.
int ISCWriteUESInfo(const char* inputFile, const char* outputFile, DeviceInfo* device, int jtag, const char* hex,
                    const char* programDir, const char* workDir, const char* packageType, const char* databaseDir,
                    const char* unused);
int ISCWriteUESInfo(const char* file, DeviceInfo* device, int jtag, const char* hex, const char* programDir,
                    const char* workDir, const char* packageType, const char* databaseDir, const char* version,
                    const char* logFile);
int ISCWriteControlInfo(const char* inputFile, const char* outputFile, DeviceInfo* device, int unused, const char* hex,
                        const char* programDir, const char* workDir, const char* packageType, const char* databaseDir,
                        const char* logFile, const char* version);
int ISCWriteControlInfo(SvpData* data, DeviceInfo* device, int kind, const char* hex, const char* unused1,
                        const char* unused2, const char* unused3);
int ISCWriteFeatureInfo(const char* inputFile, const char* outputFile, DeviceInfo* device, int security,
                        const char* hex, const char* programDir, const char* workDir, const char* packageType,
                        const char* databaseDir, const char* unused, const char* version);
int fnISCFileDisplay(const char* file, DeviceInfo* device, const char* unused1, const char* unused2);

// Writers of list-described fields: the values of the device record's
// entries put at their places.
int ISCWriteSecurityInfo(const char* inputFile, const char* outputFile, DeviceInfo* device, bool security,
                         const char* programDir, const char* workDir, const char* packageType, const char* databaseDir,
                         const char* logFile, const char* version);
int ISCWriteControlReg1Info(const char* inputFile, const char* outputFile, DeviceInfo* device, const char* programDir,
                            const char* workDir, const char* packageType, const char* databaseDir, const char* logFile,
                            const char* version);
int ISCWriteEBRInfo(const char* inputFile, const char* outputFile, DeviceInfo* device, const char* programDir,
                    const char* workDir, const char* packageType, const char* databaseDir, int blockCount,
                    const char* logFile, const char* version);
int ISCWriteEBRInfo(SvpData* data, DeviceInfo* device, int blockCount);
// The "EFuseArray_MASK" field marking the EBR bits of the first blocks.
int WriteEBRMask(SvpData* data, DeviceInfo* device, int blockCount);
