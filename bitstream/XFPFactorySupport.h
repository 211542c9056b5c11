#pragma once

#include <string>

class BLog;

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

} // namespace xfp
