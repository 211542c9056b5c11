#pragma once

#include <memory>
#include <string>

class BsDevice;
class IscUserInterface;

// Compiles a BSDL file into the current description (the unit's reader
// state), in its own log context. Returns when the grammar accepted the
// file; throws the log's BsErrorList otherwise (BsErrorInternal "wrong
// compiling error message" when nothing was an error).
void CompileBsdl(const std::string& fileName);
// CompileBsdl, then the log's check (semantic errors throw), and the
// description handed to the caller.
std::unique_ptr<BsDevice> BsCompileBsdl(const std::string& fileName);

// Reads a file into the reader's input; false when it cannot be opened.
bool BsdlLoadInput(const std::string& fileName);
// Runs the reader over its input into a fresh current description; 0 when
// the grammar accepted it.
int BsdlCompileInput();
// The current description (null when none).
std::unique_ptr<BsDevice>& BsdlCurrentDescription();
// The description that MakeBypassEntity makes current for a bypassed device.
BsDevice* MakeBypassEntity(int instructionLength, const std::string& opcode, int bypassLength);

// Copies a description's facts into the host's interface record, in the
// order ParseBsdl hands them over: entity, package, IDCODE, instructions,
// default preload, pin behaviour, blank USERCODE, design warning, security,
// actions ("BYPASS" first, always).
void BsTransferToUserInterface(const BsDevice& description, IscUserInterface& target);
