#include "rules/CharFileUtil.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/BString.h"
#include "base/WholeFile.h"

char Hex2HexAnsi(unsigned char value) { return util_Hex2HexAnsi(value); }

unsigned char HexAnsi2Hex(char digit) { return util_HexAnsi2Hex(digit); }

int _CharToHex(char digit) { return util_HexAnsi2Hex(digit); }

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t'; }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

bool _IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsFileReadable(const char* path)
{
    // A folder, a device or a FIFO is no file to read: a FIFO that no
    // program writes would hold the open for ever.
    return path != nullptr && *path != '\0' && bkit::CanReadRegularFile(path);
}

bool IsFileWriteable(const char* path)
{
    if (path == nullptr || *path == '\0')
        return false;
    // Asked of the file system, so that the question makes and touches
    // nothing: a file that is there must be writable (a dangling link is
    // not), a missing one needs a folder that takes new files.
    struct stat st {};
    if (lstat(path, &st) == 0)
        return stat(path, &st) == 0 && !S_ISDIR(st.st_mode) && access(path, W_OK) == 0;
    if (errno != ENOENT)
        return false;
    const std::string name(path);
    const std::size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(folder.c_str(), W_OK | X_OK) == 0;
}
