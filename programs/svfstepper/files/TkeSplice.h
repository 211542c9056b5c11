#pragma once

// Saving a TKE file that was opened as SVF text. The statements whose lines
// stand as they were read keep their bytes (comments, MEMSIZE and the
// records the converter cannot write included); only the lines that
// changed go through the converter, so a file saved without an edit is the
// file it was.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "programs/svfstepper/files/TkeToSvf.h"

namespace svfstepper {

// A TKE file as it was read: its bytes, its SVF text and the map between.
struct TkeOriginal {
    std::string bytes;
    std::string text;
    TkeTextMap map;
};

// Reads a TKE file (2.0 to 12.1) into `original`; false when it cannot be
// mapped (version 1.0, or a stream the reader stops in).
bool ReadTkeOriginal(std::string bytes, TkeOriginal& original);

// SVF statements as the converter writes them in a file of the given
// compression: the records alone (no version, compression byte, MEMSIZE,
// vendor or end opcode) and the MEMSIZE it found; false with the reason.
using TkeRecordsOf = std::function<bool(const std::string& svf, bool compressed, std::string& records,
                                        std::uint32_t& mem, std::string& error)>;

// The file that stands for `lines` now: the original's bytes for the units
// whose lines are unchanged and in one piece (a unit that compares with a
// value held from before keeps its bytes only while what came before it
// did), the converter's records for the rest, comment lines as comment
// records; the reader's own framing lines are left out; MEMSIZE grows to
// the longest scan and the CRC, where the file has one, is made anew.
bool SpliceTke(const TkeOriginal& original, const std::vector<std::string_view>& lines,
               const TkeRecordsOf& recordsOf, std::string& file, std::string& error);

// The records of a whole file the converter wrote (for a TkeRecordsOf);
// false when it is not such a file.
bool ConverterRecords(const std::string& file, std::string& records, std::uint32_t& mem);

// The text without the reader's framing lines (its marker comment and the
// STATE RESET after it): what a whole conversion is given.
std::string WithoutReaderFraming(const std::string& text);

// The lines of a text (LF or CR LF ends), as views into it.
std::vector<std::string_view> SplitLines(std::string_view text);

} // namespace svfstepper
