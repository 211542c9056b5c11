#pragma once

// Turns the BSDL file of a programmable device into a boundary-scan
// information block: the scan length and, for every package pin, the port
// bit on it, a cell code and its input, output and control cells. The block
// is written to outputPath ("\r\n" line ends) only when the whole run
// succeeds; an existing file is replaced then and never otherwise. Each
// error message is appended to errorLogPath (none when it is empty).
// 0 when the block was written, -1 on any failure.
extern "C" int fnBsjWriter(const char* bsdlPath, const char* outputPath, const char* errorLogPath);
