#pragma once

// SvfStepper's TKE readers: a TKE file walked in the order an embedded
// player runs it and written as the SVF text that does the same. Nothing is
// driven and every compare counts as passed. Versions 2.0, 3.0, 12.0 and
// 12.1 go through ReadTkeFile, version 1.0 through ReadTke10File; the
// records the suite's own writers add (pins, polling scans, CMASK) come out
// in the stepper's SVF dialect, or as comments where it has none.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tkprocessor/TkeDecoder.h"

// Result codes of the readers.
enum TkeReadResult : int {
    kTkePass = 0,
    kTke10End = 1,          // version 1.0: opcode 0x00
    kTkeVerifyFail = -1,    // version 1.0: an invalid opcode
    kTkeCannotFind = -2,    // the TKE file cannot be opened, or (1.0) the SVF file not created
    kTkeWrongFileType = -3, // the version (or 1.0's compression byte) is not recognised
    kTkeReadFileError = -4, // a malformed stream, or the SVF file cannot be created
    kTkeReadOptionError = -5,
    kTkeCrcVerifyError = -6,
};

// Picks the reader by the version and returns its code. A 1.0 file is read
// in the layout given: svf2tke8's two-byte numbers, the turbo memory
// stream's fixed widths, or the packed stream's. A file cut short (inside a
// record, or before its end record) fails with -4, its place in `cut`, and
// no SVF file is written.
int ConvertTkeToSvf(const char* tkePath, const char* svfPath,
                    tkedecode::Tke10Layout layout = tkedecode::Tke10Layout::kTwoByte, tkedecode::Cut* cut = nullptr);
int ReadTkeFile(const char* tkePath, const char* svfPath);
int ReadTke10File(const char* tkePath, const char* svfPath,
                  tkedecode::Tke10Layout layout = tkedecode::Tke10Layout::kTwoByte);
// The text of a code from 0 to -6 ("" for others), at most size - 1
// characters and the terminator.
void TkeResultText(int code, char* buffer, std::size_t size);

namespace svfstepper {

// Where the statements of a TKE file (2.0 to 12.1) stand in its SVF text,
// so that a save can keep the bytes of what was not edited. A unit is a run
// of the file's top-level records whose text is whole lines and after which
// the reader holds nothing half done (no cascade, shift request or repeat
// size pending).
struct TkeUnit {
    std::size_t byteFrom = 0, byteTo = 0; // in the file
    int lineFrom = 0, lineTo = 0;         // in the text, lineTo excluded
    // A compare with the TDI held from before (XTDO), or a shift request
    // outside a repeat block: the unit means what it says only after the
    // records that came before it.
    bool usesHeld = false;
    // A data scan with its own TDI: what follows holds this unit's value.
    bool setsHeldTdi = false;
};
struct TkeTextMap {
    bool valid = false;
    std::size_t bodyFrom = 0; // the first record, after the compression byte
    std::size_t endAt = 0;    // the end opcode
    bool compressed = false;
    std::vector<TkeUnit> units;
    // The file's first MEMSIZE record (its bytes), when it has one.
    std::size_t memFrom = 0, memTo = 0;
    std::uint32_t memValue = 0;
};

// The readers on bytes in memory, the text appended to `svf`. A conversion
// whose text would pass `maxText` bytes stops with -4, and so does one of a
// file cut short (its place in `cut`). With `map` (an empty `svf`), a
// conversion that passes also says where each unit went.
constexpr std::size_t kMaxSvfText = std::size_t{1} << 31;
int TkeToSvfText(const unsigned char* data, std::size_t size, std::string& svf, std::size_t maxText = kMaxSvfText,
                 tkedecode::Cut* cut = nullptr);
int TkeToSvfText(const unsigned char* data, std::size_t size, std::string& svf, TkeTextMap& map,
                 std::size_t maxText = kMaxSvfText);
int Tke10ToSvfText(const unsigned char* data, std::size_t size, std::string& svf, std::size_t maxText = kMaxSvfText,
                   tkedecode::Tke10Layout layout = tkedecode::Tke10Layout::kTwoByte, tkedecode::Cut* cut = nullptr);

} // namespace svfstepper
