#pragma once

// The two size checks of the JEDEC and hex conversions that the bitstream
// loaders call before they read a file: 0 (BITCheck) or 1 (RBTCheck, at the
// normal end) with the file's data size in bits, -2 when the file cannot
// be opened.

namespace vecscript {

int CheckBitFile(const char* path, unsigned long& bits);
int CheckRbtFile(const char* path, unsigned long& bits);

} // namespace vecscript
