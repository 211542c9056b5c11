#pragma once

#include <cstdint>
#include <string>
#include <vector>

class BByteBuffer;
class DeviceInfo;
class SvpData;

// What the field readers and writers share: the source kind of a file
// name, the places of list-described bits in fuse rows, hexadecimal texts,
// the entity candidates of a device and the rewrite of an ISC file.
namespace isc {

enum class SourceKind { kIsc, kJedec, kBitstream };
// By the text from the file name's last "." on, in lower case: ".bit" and
// ".rbt" are bitstreams, ".jed" a JEDEC file when jedecAllowed.
SourceKind KindOf(const char* path, bool jedecAllowed);
bool HasExtension(const char* path, const char* extension); // without regard to case

// Positions count from 0 at the most significant bit of the row's byte 0;
// the row's fill bits (8 - DataLength % 8 when that is not 0) come first.
// Each place is a signed position: one outside the row leaves the entry.
struct RowPlaces {
    explicit RowPlaces(const DeviceInfo& device);
    long long PersistentFuse(int column) const { return fill + dataLength - column + 1; }
    long long ControlRegOneBit(int column) const { return fill + column; }
    long long EbrByte(int column) const { return fill + dataLength - column - 7; }
    long long fill;
    long long dataLength;
};

// The values of the list entries read from "FuseArray_TDI" (nothing when it
// is missing), and written into it.
void ReadPersistentFuses(SvpData& data, DeviceInfo& device);
void ReadControlRegOneBits(SvpData& data, DeviceInfo& device);
void ReadEbrBytes(SvpData& data, DeviceInfo& device, int blockCount);
void WritePersistentFuses(SvpData& data, const DeviceInfo& device);
void WriteControlRegOneBits(SvpData& data, const DeviceInfo& device);
// The EBR bytes into the rows of the field; with mark, every place of them set to 1.
void WriteEbrBytes(SvpData& data, const DeviceInfo& device, int blockCount, const char* field = "FuseArray_TDI",
                   bool mark = false);

// The bytes of a hexadecimal text of `width` bits: width / 4 digits, blanks
// and tabs between them passed over, two digits a byte, a last single digit
// dropped. False for any other character or a text that ends first.
bool HexTextBytes(const char* text, std::uint64_t width, std::vector<std::uint8_t>& bytes);

// Two upper-case digits a byte, in order; and the bytes from the last to
// the first, each with its bits reversed.
std::string ByteHex(const BByteBuffer& row, std::size_t bytes);
std::string ReversedHex(const std::vector<std::uint8_t>& bytes);

// The entity names an ISC file of the device may carry: the part numbers of
// its packages without blanks, "-" and "/" as "_"; the database's own part
// numbers (backup) or the current ones.
std::vector<std::string> EntityCandidates(const DeviceInfo& device, bool backup);

// The texts of a rewritten file's header: the entity names joined as the
// main program joins them, and the comment used when the source has none.
std::string JoinEntities(const std::vector<std::string>& names);
std::string DefaultComment(const char* creator, const DeviceInfo& device);

// The fuse data written as an ISC file at output. An ISC source gives its
// entity names and comment lines; any other source the candidates and the
// default comment. 0, or a negative code.
int RewriteIsc(SvpData& data, const char* source, const std::vector<std::string>& candidates, const char* output,
               const char* creator, const std::string& defaultComment);

// The type of the device's first package, else the given text.
std::string FirstPackageType(const DeviceInfo& device, const char* fallback);

// Reads a file into fuse data as its kind asks (an ISC file through the
// object-list reader with no entity check, a JEDEC file through the JEDEC
// reader), with the four passed-on texts.
int ReadFuseData(const char* file, SourceKind kind, DeviceInfo& device, int jtag, SvpData& data, const char* programDir,
                 const char* workDir, const char* packageType, const char* databaseDir);

// A Vorpel device's architecture row ("ArchArray_TDI") cut into its
// configuration rows from its end: "CFGArray_TDI" with every chunk,
// "CFGArray_TDO" without the first and the fourth. -1010 when the row is
// missing or too short for its chunks; nothing for other devices.
int SplitVorpelArchitecture(SvpData& data, const DeviceInfo& device);

} // namespace isc
