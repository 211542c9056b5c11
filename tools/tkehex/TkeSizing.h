#pragma once

// The sizing pass of the TKE-to-C converters: a dry walk over a TKE opcode
// stream that reads every operand and data block as an embedded player
// would, drives nothing, and records the largest data length of each kind,
// so that the generated header can declare the player's buffers.
//
// One walker serves the three programs; a dialect says which opcode
// numbering and which rules apply (12.x strict, 2.0/3.0 lenient, 1.0).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tkprocessor/TkeDecoder.h"

namespace tkehex {

using Bytes = std::vector<unsigned char>;

enum class Dialect {
    kTke12, // tke2hex12: 2.0, 3.0, 12.0 and 12.1 files, malformed streams refused
    kTke10, // tke2hex10: 2.0 and 3.0 files, the walk stops where it cannot go on
    kTke8,  // tke2hex8: 1.0 files, only which kinds occur
};

// Maxima in bits (HEAP and LCOUNT in bytes, LVDS in pairs). Wider than the
// lengths a file can hold, so that no declared buffer wraps round.
struct Maxima {
    std::uint64_t mask = 0, tdi = 0, tdo = 0, hdr = 0, tdr = 0, hir = 0, tir = 0;
    std::uint64_t heap = 0, dmask = 0, lcount = 0, lvds = 0;
    std::uint64_t crc = 0, cmask = 0;
    // TKE 1.0: kinds met and the buffer size of the file header.
    bool hasMask = false, hasTdi = false, hasTdo = false;
    std::uint64_t buffer = 0;
};

enum SizingResult {
    kSizingOk = 0,
    // A malformed opcode stream (12.x), a record no walk knows, or a file
    // cut short (any dialect).
    kSizingFileError = -4,
};

// A record the walk does not know: no buffer could be sized from what
// follows it, so the run fails rather than declare buffers too small.
struct UnknownRecord {
    bool found = false;
    std::size_t offset = 0; // of its opcode byte, from the start of the file
    unsigned char opcode = 0;
};

// Walks the opcode stream in bytes[start...]: for 12.x and 2.0/3.0 start is
// the compression byte that follows the version string, for 1.0 the first
// byte of the file. Returns kSizingOk or kSizingFileError: for 12.x on any
// malformed stream; for every dialect on a record it does not know (then
// described in `unknown`) and on a file that ends inside a record or
// before its end record (described in `cut`). The lenient walks stop at
// what else they cannot read.
int SizeTke(Dialect dialect, const Bytes& bytes, std::size_t start, Maxima& maxima, UnknownRecord* unknown = nullptr,
            tkedecode::Cut* cut = nullptr);

} // namespace tkehex
