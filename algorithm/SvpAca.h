#pragma once

// The ACA compression of STAPL array data: a bit stream of literal groups
// and back references, written as text of six bits a character. STAPL files
// give Boolean array data as "@" and this text.
//
// Version 2, the form STAPL files use, counts offsets against a window of
// 8191 bytes (8192 otherwise); a back reference reaches at most 8191 bytes
// back in both.

#include <string>

// Compresses length bytes. The result is the number of compressed bytes, or
// -1 when the stream would not fit into outLength bytes; the output then is
// left alone. Otherwise the output receives the stream, zero-filled up to
// outLength bytes.
long jam_compress_aca(const unsigned char* data, long length, unsigned char* out, long outLength, int version);

// Appends the compressed text of the data to out (lines of 39 characters,
// broken by "\n\t\t\t") and returns true; false, out unchanged, for fewer
// than 10 bytes or when compression gains nothing.
bool jam_encode_aca(const unsigned char* data, long length, int version, std::string& out);
// The same into a buffer, with 38 characters on the first line and 40 on the
// others, and a terminating zero. The buffer must hold ceil(8c / 6)
// characters, four more for every line break and the terminator, c being
// the compressed length (at most length).
bool jam_encode_aca(const unsigned char* data, long length, int version, char* buffer);

// Appends the low `bits` bits of value (at most 16) to the buffer at the
// current bit position, least significant first; returns the number of
// bytes in use, or -1 when the buffer would grow past capacity. A null
// buffer resets the position to the start. The position belongs to the
// calling thread.
long jam_write_aca(unsigned char* buffer, long capacity, short value, short bits);
