#include "base/BFile.h"
#include "base/FileDoor.h"
#include "base/WholeFile.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/BCString.h"

namespace {

constexpr int kErrConflict = -1;
constexpr int kErrFormat = -2;
constexpr int kErrNotOpen = -3;
constexpr int kErrNotReadable = -4;
constexpr int kErrNotWritable = -5;
constexpr int kErrEof = -6;
constexpr int kErrName = -7;
constexpr int kErrArgument = -8;
constexpr int kErrStream = 32;   // what a transfer reports when the stream failed

// What a conversion ("%" flags width precision length letter) takes from the arguments.
enum class ArgKind { Int, Long, LongLong, Double, Text };

// Checks the conversion text conv ("%...c") and says which argument it takes;
// false for anything the writer does not support.
bool ParseConversion(const std::string& conv, ArgKind& kind)
{
    std::size_t i = 1;
    const std::size_t end = conv.size() - 1;   // index of the conversion letter
    while (i < end && std::strchr("-+ #0", conv[i]))
        ++i;
    while (i < end && conv[i] >= '0' && conv[i] <= '9')
        ++i;
    if (i < end && conv[i] == '.') {
        ++i;
        while (i < end && conv[i] >= '0' && conv[i] <= '9')
            ++i;
    }
    const std::string length = conv.substr(i, end - i);
    const char letter = conv[end];
    switch (letter) {
    case 'd': case 'x': case 'X':
        if (length.empty() || length == "h")
            kind = ArgKind::Int;
        else if (length == "l")
            kind = ArgKind::Long;
        else if (length == "ll")
            kind = ArgKind::LongLong;
        else
            return false;
        return true;
    case 'f': case 'e':
        kind = ArgKind::Double;
        return length.empty() || length == "l";
    case 's':
        kind = ArgKind::Text;
        return length.empty();
    default:
        return false;
    }
}

} // namespace

BFile::BFile(const char* name, const char* mode)
{
    if (!name) {
        m_nError = kErrName;
        return;
    }
    m_name = name;
    m_bHasName = true;
    Open(name, mode, true);
}

BFile::~BFile()
{
    Close();
}

int BFile::Open(const char* name, const char* mode, bool closeIfOpen)
{
    m_nError = 0;
    if (!name)
        return m_nError = kErrName;
    // Checked before the flags are cleared, so a file that stays open keeps them.
    if (m_pStream && !closeIfOpen)
        return m_nError = kErrConflict;
    if (m_pStream) {
        int rc = Close();
        if (rc != 0)
            return rc;
    }
    m_nMode = 0;
    if (!mode)
        return m_nError = EINVAL;
    errno = 0;
    // A file the process has in use is written by no BFile; a plain append
    // is a log's (the cable engine's trace into the program's log), which
    // may be any of the suite's logs but never its settings.
    const bool appends = mode[0] == 'a' && std::strchr(mode, '+') == nullptr;
    std::FILE* f = bkit::OpenForWriting(name, mode, appends ? bkit::WritePermit::Log("") : bkit::WritePermit());
    if (!f) {
        m_nError = errno ? errno : EINVAL;
        return m_nError;
    }
    m_pStream = f;
    m_name = name;
    m_bHasName = true;
    for (const char* p = mode; *p; ++p) {
        switch (*p) {
        case 'w': m_nMode |= kWrite; break;
        case 'r': m_nMode |= kRead; break;
        case '+': m_nMode |= kRead | kWrite; break;
        case 'a': m_nMode |= kWrite | kAppend; break;
        case 'b': m_nMode |= kBinary; break;
        default: break;
        }
    }
    m_bOpen = true;
    return 0;
}

int BFile::Close()
{
    int rc = 0;
    if (m_pStream) {
        errno = 0;
        if (std::fclose(m_pStream) != 0)
            rc = errno ? errno : EIO;
    }
    // fclose releases the stream even when it fails, so it is never kept.
    m_pStream = nullptr;
    m_name.clear();
    m_bHasName = false;
    m_bOpen = false;
    if (rc != 0)
        m_nError = rc;
    return rc;
}

int BFile::Rewind()
{
    if (!m_pStream)
        return m_nError = kErrNotOpen;
    std::rewind(m_pStream);
    return m_nError = 0;
}

const char* BFile::OnGetErrorMessage(int) const
{
    return nullptr;
}

const char* BFile::GetErrorMessage() const
{
    if (m_nError < -100) {
        const char* text = OnGetErrorMessage(m_nError);
        return text ? text : "Unknown error.";
    }
    switch (m_nError) {
    case 0: return "No Error!";
    case kErrConflict: return "BFile conflict : Unable to open file.";
    case kErrFormat: return "Unsupported print format.";
    case kErrNotOpen: return "File not opened.";
    case kErrNotReadable: return "File not readable.";
    case kErrNotWritable: return "File not writable.";
    case kErrEof: return "End Of File Reached.";
    case kErrName: return "Invalid Filename.";
    case kErrArgument: return "Invalid count or buffer.";
    default: break;
    }
    if (m_nError > 0)
        return std::strerror(m_nError);
    return "Unknown error.";
}

int BFile::ValidWrite()
{
    if (m_nError != 0)
        return m_nError;
    if (!m_pStream)
        return m_nError = kErrNotOpen;
    if (!IsWrite())
        return m_nError = kErrNotWritable;
    return 0;
}

int BFile::ValidRead()
{
    if (m_nError != 0)
        return m_nError;
    if (!m_pStream)
        return m_nError = kErrNotOpen;
    if (!IsRead())
        return m_nError = kErrNotReadable;
    if (std::feof(m_pStream))
        return m_nError = kErrEof;
    return 0;
}

int BFile::Finish()
{
    m_nError = std::ferror(m_pStream) ? kErrStream : 0;
    return m_nError;
}

int BFile::WriteChar(unsigned char byte)
{
    m_nError = 0;
    if (int rc = ValidWrite())
        return rc;
    std::fputc(byte, m_pStream);
    return Finish();
}

int BFile::Write(int n, const unsigned char* data)
{
    m_nError = 0;
    if (int rc = ValidWrite())
        return rc;
    if (n < 0 || (n > 0 && !data))
        return m_nError = kErrArgument;
    if (n > 0)
        std::fwrite(data, 1, static_cast<std::size_t>(n), m_pStream);
    return Finish();
}

int BFile::Write(int n, BCString text)
{
    m_nError = 0;
    if (int rc = ValidWrite())
        return rc;
    if (n < 0 || n > text.GetLength())
        return m_nError = kErrArgument;
    if (n > 0)
        std::fwrite(text.c_str(), 1, static_cast<std::size_t>(n), m_pStream);
    return Finish();
}

int BFile::WriteLine(const char* format, ...)
{
    m_nError = 0;
    if (int rc = ValidWrite())
        return rc;
    if (!format)
        return m_nError = kErrArgument;

    std::va_list args;
    va_start(args, format);
    int rc = 0;
    const char* p = format;
    while (true) {
        const char* percent = std::strchr(p, '%');
        if (!percent) {
            std::fputs(p, m_pStream);
            break;
        }
        const char* letter = std::strpbrk(percent + 1, "dfxXes");
        std::string conv = letter ? std::string(percent, letter + 1) : std::string();
        ArgKind kind{};
        if (!letter || !ParseConversion(conv, kind)) {
            rc = kErrFormat;
            break;
        }
        std::fwrite(p, 1, static_cast<std::size_t>(percent - p), m_pStream);
        if (std::ferror(m_pStream)) {
            rc = kErrStream;
            break;
        }
        switch (kind) {
        case ArgKind::Int: std::fprintf(m_pStream, conv.c_str(), va_arg(args, int)); break;
        case ArgKind::Long: std::fprintf(m_pStream, conv.c_str(), va_arg(args, long)); break;
        case ArgKind::LongLong: std::fprintf(m_pStream, conv.c_str(), va_arg(args, long long)); break;
        case ArgKind::Double: std::fprintf(m_pStream, conv.c_str(), va_arg(args, double)); break;
        case ArgKind::Text: {
            const char* s = va_arg(args, const char*);
            std::fprintf(m_pStream, conv.c_str(), s ? s : "(null)");
            break;
        }
        }
        if (std::ferror(m_pStream)) {
            rc = kErrStream;
            break;
        }
        p = letter + 1;
    }
    va_end(args);
    if (rc != 0)
        return m_nError = rc;
    return Finish();
}

int BFile::Read(int n, unsigned char* buffer)
{
    m_nError = 0;
    if (int rc = ValidRead())
        return rc;
    if (n < 0 || (n > 0 && !buffer))
        return m_nError = kErrArgument;
    if (n > 0)
        std::fread(buffer, 1, static_cast<std::size_t>(n), m_pStream);
    return Finish();
}

int BFile::ReadLine(BCString& text)
{
    m_nError = 0;
    if (int rc = ValidRead())
        return rc;
    // Lines of any length come whole.
    char* line = nullptr;
    std::size_t capacity = 0;
    ssize_t got = ::getline(&line, &capacity, m_pStream);
    std::unique_ptr<char, decltype(&std::free)> owner(line, &std::free);
    if (got < 0) {
        if (std::ferror(m_pStream))
            return m_nError = kErrStream;
        return m_nError = kErrEof;
    }
    text = BCString(std::string(line, static_cast<std::size_t>(got)));
    return Finish();
}

int BFile::ReadLine(int n, char* buffer)
{
    m_nError = 0;
    if (int rc = ValidRead())
        return rc;
    if (n < 1 || !buffer)
        return m_nError = kErrArgument;
    if (!std::fgets(buffer, n, m_pStream)) {
        if (std::ferror(m_pStream))
            return m_nError = kErrStream;
        return m_nError = kErrEof;
    }
    return Finish();
}

int BFile::ReadChar(char& c)
{
    m_nError = 0;
    if (m_pStream && std::feof(m_pStream))
        return -1;
    if (int rc = ValidRead())
        return rc;
    int got = std::fgetc(m_pStream);
    if (got == EOF) {
        if (std::ferror(m_pStream))
            return m_nError = kErrStream;
        return -1;
    }
    c = static_cast<char>(got);
    return Finish();
}

bool BFile::IsDirectoryWritable(const char* directory)
{
    if (!directory || !*directory)
        return false;
    std::string path = directory;
    if (path.back() != '/')
        path += '/';
    path += ".probe-XXXXXX";
    // A fresh unique name: an existing file is never opened, let alone removed.
    int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    bkit::RemoveFile(path, bkit::WritePermit());
    return true;
}

bool BFile::exists(const char* path)
{
    if (!path)
        return false;
    std::FILE* f = std::fopen(path, "r");
    if (!f)
        return false;
    struct stat st {};
    bool isFile = ::fstat(::fileno(f), &st) == 0 && !S_ISDIR(st.st_mode);
    std::fclose(f);
    return isFile;
}

namespace bkit {

bool ReadWholeFile(const std::string& path, std::string& text, std::size_t limit)
{
    return ReadRegularFile(path, text, limit) == WholeFile::kRead;
}

} // namespace bkit
