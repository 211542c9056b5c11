#pragma once

class IscChain;
class IscUserInterface;

// The programming unit's exported functions. Each appends its messages to
// the named log file (none with a null name) and returns a code; no
// exception leaves them.

// Result codes.
enum ScanUnitResult : int {
    kScanUnitOk = 0,
    kScanUnitWarnings = 1, // ParseBsdl: parsed with warnings, no errors
    kScanUnitRuntimeError = -1,
    kScanUnitUnexpected = -2,
    kScanUnitCannotRead = -11,   // file cannot be opened / data file errors / no device in chain
    kScanUnitSyntax = -12,       // ParseBsdl: the grammar rejected the file; ProgramChain: no context
    kScanUnitSemantic = -13,     // ParseBsdl: semantic errors; ProgramChain: handle not registered
    kScanUnitRunErrors = -14,    // ProgramChain: errors while adding, opening or running
    kScanUnitExportErrors = -16, // ProgramChain: errors while writing the output data files
};

// Parses a BSDL file with IEEE 1532 extensions and copies its facts into target.
int ParseBsdl(const char* bsdlFile, IscUserInterface* target, const char* logFile);
// Parses an ISC data file; its array data CRC and USERCODE go into target.
int ParseData(const char* iscDataFile, IscUserInterface* target, const char* logFile);
// Programs the chain live or into the SVF file it names (extendedSvf picks
// the dialect); returns the context handle (context 0 asks for a new one).
int ProgramChain(int context, const IscChain* chain, const char* logFile, bool extendedSvf);
// Frees a context; an unregistered handle is ignored.
void Release(int context);
