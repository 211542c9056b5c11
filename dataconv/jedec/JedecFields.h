#pragma once

#include <cstdint>
#include <string>

#include "dataconv/jedec/JedecSupport.h"
#include "fusemap/jesd3/Jesd3.h"

// The field readers and field comparers of the JEDEC reader and the JEDEC
// compare. A field's letter has been read; each routine reads the body and
// the '*' that closes it. Results: 0, kJedBadCharacter for a character the
// field may not hold, kJedFieldNotEnded when the file ends inside the field,
// kJedBadLayout for a bit the buffer cannot hold.

// Reads on to the field's '*'; c gets the last character read.
int SkipJEDECField(int& c, jesd3::Cursor& in);
// Passes over white space; c gets the character reached (not taken): 0 when
// it is a text character or ETX, else kJedBadCharacter.
int SkipJEDECSpace(int& c, jesd3::Cursor& in);

// The U or E field's bits (bit, text or hexadecimal form) into the buffer
// from `start` on; counter grows by the bits stored (E only). A field of an
// unknown form is passed over (0). Bits at or past `limit` are refused.
int ReadJEDECUField(jesd3::Cursor& in, jedcodec::FuseBits& buffer, std::uint64_t start, std::uint64_t limit);
int ReadJEDECEField(jesd3::Cursor& in, jedcodec::FuseBits& buffer, std::uint64_t start, std::uint64_t& counter,
                    std::uint64_t limit);
// An L field: its start address and fuses; counter grows by the fuses. A
// fuse at or past `limit` is refused. touched (when given) marks each fuse set.
int ReadJEDECLField(jesd3::Cursor& in, jedcodec::FuseBits& buffer, std::uint64_t& counter, std::uint64_t limit,
                    jedcodec::FuseBits* touched = nullptr);

// 0 when the checksum of the first `fuses` fuses equals the C value, else
// kJedChecksum. A C value of 0 passes: tools write C0000 when they give no
// checksum, and the reader takes such files too.
int VerifyJEDECFuseChecksum(const jedcodec::FuseBits& buffer, std::uint32_t checksum, std::uint64_t fuses);

// What one compare of two files shares between its field comparers.
struct JedecCompareState {
    std::string listing;           // the report text written so far
    unsigned long differences = 0; // "-" and "+" marks
    int expectedDefault = -1;      // the second file's F field: the fuses its L fields leave out
};

// Compare the U / E field of two files (both after the letter), writing
// marks to the listing: 0, kJedBadCharacter or kJedNoStxEtx.
int CompareJEDECUField(jesd3::Cursor& first, jesd3::Cursor& second, JedecCompareState& state);
int CompareJEDECEField(jesd3::Cursor& first, jesd3::Cursor& second, JedecCompareState& state);
// Compare the fuse lists of two files (both after the start address of an
// L field), fuse by fuse address across the L fields that follow; a fuse
// the second file's fuse lists leave out is compared with its F default
// (listed as it is when it has none). The letter of the first file's next
// field, 0 at the end of its fields, or kJedBadCharacter. Each further L
// field of the first file starts a new listing line with its address.
int CompareJEDECLFields(jesd3::Cursor& first, jesd3::Cursor& second, JedecCompareState& state, std::uint64_t firstStart,
                        std::uint64_t secondStart);
