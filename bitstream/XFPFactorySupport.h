#pragma once

#include <string>
#include <vector>

class BLog;
class XFPBitstreamModel;

// Checks that the factory's file operations make before they write.
namespace xfp {

// Binds the log to the file in append mode; false when it cannot be opened.
bool OpenLog(BLog& log, const char* logFile);
// Equal names without regard to case, or two names of one existing file.
bool SameFile(const char* a, const char* b);
bool CanRead(const char* path);
// Whether the file could be written, tried on a temporary file beside it;
// an existing file is not touched.
bool CanWrite(const char* path);
// The output type names a writer and the operation is one of the three;
// false after a message.
bool CheckOutputRequest(BLog& log, const char* outputType, const char* operation);

// The bytes of the model's "Encrypted Block" frames with the idle bytes that
// JTAG loading needs in front of every 16-byte block after the first (not
// in the model's last frame): eight 0xFF before a byte with bit 7 set,
// 0x7F and seven 0xFF before any other, which then gets bit 7.
std::vector<unsigned char> JtagBlockSequence(XFPBitstreamModel& model);
// The sequence spread over the "Encrypted Block" frames, 24 bytes a frame,
// new frames at the end for what remains.
void LayOutEncryptedBlocks(XFPBitstreamModel& model, const std::vector<unsigned char>& sequence);

} // namespace xfp
