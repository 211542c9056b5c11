#pragma once

// The TDO extraction tool's exported entries.
extern "C" {
// Runs the ID job (getId non-zero) or the row job over a results file; 0, -1 or -2 (ID mismatch).
int TDO_OUT(const char* resultsFile, const char* outputFile, int getId, char* idRead, char* idExpected, int rowLimit);
// 0 on success, 6 on bad data or without an output file.
int ProcessGetTDO(int argc, char** argv, int rowLimit);
// 0 when the read ID matches, -3 when it does not, 6 on bad data; buffers of at least 1280 bytes.
int ProcessGetID(int argc, char** argv, char* idRead, char* idExpected);
// The row job for a device whose fuse rows are rowWidth bits wide: 0, or -1 after removing the output file.
int TDO_ROWS_OUT(const char* resultsFile, const char* outputFile, int rowLimit, int rowWidth);
}
