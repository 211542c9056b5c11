#include "rules/CharFileUtil.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    int fd = open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0) {
        close(fd);
        return true;
    }
    if (errno != ENOENT)
        return false;
    // Missing: create it exclusively (never through a dangling link), then
    // take it away again.
    fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    close(fd);
    unlink(path);
    return true;
}
