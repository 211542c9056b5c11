#pragma once

// The stream packer of the older in-system-programming chain: packs the
// JEDEC files of a chain list into one bit stream and stores it as a TKE 1.0
// file, a packed stream file or a stripped stream file. One packing is held
// between pack_jedec_files and a writer; the library is not reentrant.

extern "C" {

// Reads the chain list and its fuse files and holds the packed stream. 0 or a
// negative result (error_handler gives its text).
int pack_jedec_files(char* chainList, int* lastSegment, int* erasePulse, int* programPulse, int* lastDevice,
                     unsigned* longestSegment, int* headerSegments);

// Copies the message of a result into text (at least 43 characters); a code
// without a message gives the empty text.
void error_handler(int code, char* text);

// Writes the held packing as a TKE 1.0 file and releases it. The values are
// those pack_jedec_files returned (lastDevice is not used).
int qorbinary(char* chainList, char* outFile, int lastSegment, int erasePulse, int programPulse, int lastDevice,
              unsigned longestSegment, int headerSegments, int compress);

// Writes the whole held stream as a packed stream file.
int qorstream_writer(char* outFile, int lastSegment, int erasePulse, int programPulse, int lastDevice,
                     unsigned longestSegment, int headerSegments, int compress);

// Writes the identification and row data of a chain of identical parts
// (longestSegment is not used).
int qorstream_stripper(char* chainList, char* outFile, int lastSegment, int erasePulse, int programPulse,
                       int lastDevice, unsigned longestSegment, int headerSegments, int mode);
}

namespace qord2i {

// Results of the packer and its writers.
enum Result {
    kPass = 0,
    kFileNotFound = -8,
    kFileIncomplete = -9,
    kOutOfMemory = -10,
    kImproperOperation = -14,
    kChainMismatch = -15,
    kDeviceIdFailed = -16,
    kWrongFileType = -17,
    kFileError = -18,
};

} // namespace qord2i
