/*
 * Tells whether a log, a path, an output type or an operation can be used, each answer being a
 * bool and a null path giving false. The path tests look at the file system at the moment of the
 * call and keep no state between calls. CheckOutputRequest also writes the reason for a refusal to
 * the log it is given.
 */
#include "bitstream/XFPFactorySupport.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "base/BLog.h"
#include "bitstream/XFPGenerateFile.h"
#include "bitstream/XFPNames.h"
#include "bitstream/XFPObjectFactory.h"
#include "platform/filewriter/AtomicFile.h"

namespace xfp {

bool OpenLog(BLog& log, const char* logFile)
{
    if (logFile == nullptr || *logFile == '\0')
        return false;
    log.SetLogFilename(logFile, "a");
    return log.IsOpen();
}

bool SameFile(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    if (EqualsNoCase(a, b))
        return true;
    // With an error code, a missing file gives false instead of an exception.
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

bool CanRead(const char* path)
{
    if (path == nullptr)
        return false;
    std::error_code ec;
    // On some platforms fopen opens a directory for reading, so directories are turned away first.
    if (std::filesystem::is_directory(path, ec))
        return false;
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        return false;
    std::fclose(f);
    return true;
}

bool CanWrite(const char* path)
{
    if (path == nullptr || *path == '\0')
        return false;
    platform::AtomicFile probe;
    if (!probe.Open(path))
        return false;
    probe.Discard();
    return true;
}

bool CheckOutputRequest(BLog& log, const char* outputType, const char* operation)
{
    // The writer is made only to see whether the type is known and is released on return.
    std::unique_ptr<XFPGenerateFile> writer(XFPObjectFactory::CreateGenerateFileObject(outputType));
    if (!writer) {
        log.WriteMessage((std::string(outputType != nullptr ? outputType : "") + " is an unsupported output type.\n").c_str());
        return false;
    }
    if (operation == nullptr || !(EqualsNoCase(operation, "Program") || EqualsNoCase(operation, "Read")
                                  || EqualsNoCase(operation, "Read_Mask"))) {
        log.WriteMessage((std::string(operation != nullptr ? operation : "") + " is an unsupported operation.\n").c_str());
        return false;
    }
    return true;
}

} // namespace xfp
