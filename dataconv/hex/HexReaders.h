#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// PROM hex files into plain binary images. Each converter reads one record
// format (Intel hex, Motorola S-records, extended Tektronix hex) and writes
// the image of its data records, from the lowest to the highest data
// address, every byte bit-reversed, 0xFF where no record gives one. With a
// start pointer the image begins at the lowest address rounded down to a
// multiple of 64 KiB, which the pointer then receives; without one it begins
// at the lowest address itself.
//
// Results: 0, or -1 (kHexFailed) when the input cannot be read, a line is
// neither blank nor a well-formed record, an Intel or Motorola file ends
// without its end record (a file cut short), no data record is found, the image
// would span more than 1 GiB or the output cannot be written. A record that
// fails its checksum does not stop the conversion: the whole image is
// written and the result is -1.
enum HexReaderCode : int {
    kHexOk = 0,
    kHexFailed = -1,
    kHexCannotWrite = -2, // HexText2BIN: the image cannot be written
    kHexNotText = -3,     // HexText2BIN: a character neither blank nor a hex digit
};

// Why the last failed read of this thread failed, with the line where it
// did: "line 300: the file ends without its end-of-file record (...)".
const std::string& HexReadFailure();

// 0 Intel hex (".mcs", ".hex"), 1 Motorola (".exo"), 2 extended Tektronix
// (".xtek"), -1 any other name; the ending is compared without regard to case.
int IsITELAndMOTFile(const char* path);

int HEX2BIN(const char* hexPath, unsigned* start, const char* binPath);
int MOT2BIN(const char* motPath, unsigned* start, const char* binPath);
int TEKHEX2BIN(const char* tekPath, unsigned* start, const char* binPath);

// The 32-bit sum of the file's bytes, each bit-reversed first when reverse
// is set; 0xFFFFFFFF when the file cannot be opened.
std::uint32_t GetBinaryFileChecksum16(const char* path, bool reverse);

// The image of a hex file of any of the three kinds (by its name) in memory,
// from its lowest data address (into *lowest) to its highest, bit-reversed
// as above; kHexFailed as above, and also for a record that fails its sum.
// A reader that needs no more than limit bytes gets only those: a file of
// two records far apart asks for no more memory than that.
int HexFileImage(const char* path, std::vector<std::uint8_t>& image, std::uint64_t* lowest,
                 std::size_t limit = SIZE_MAX);

// A PROM image typed as hexadecimal text (".mem", ".txt"): every two digits
// one byte, the first the high half, white space anywhere passed over, a
// single digit left at the end dropped. The bytes are written as they stand,
// not bit-reversed. kHexFailed when the text cannot be read, kHexCannotWrite
// when the image cannot be written, kHexNotText for any other character (no
// image is left then).
int HexText2BIN(const char* textPath, const char* binPath);
