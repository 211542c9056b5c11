#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

// Whole-file reads of files a user hands over: only regular files (a FIFO,
// a device such as /dev/zero or a directory is refused without reading a
// byte) and only up to a size cap that suits the kind of file. Header-only,
// so that the libraries that link nothing of the suite use it as well.
namespace bkit {

enum class WholeFile {
    kRead,       // the whole file is in the text
    kCannotOpen, // missing, or no permission
    kNotRegular, // a directory, FIFO, socket or device
    kTooLarge,   // larger than the cap (also when it grew past it while read)
    kReadError,
    kNoMemory,   // the text could not be held: memory ran out
};

// A user's file opened as the whole-file readers open it (a regular file
// only, refused over the cap before a byte is read) and then read in blocks
// on to its end or to the cap, so that memory follows what the reader keeps,
// not the file.
class RegularFileBlocks {
public:
    RegularFileBlocks() = default;
    ~RegularFileBlocks() { Close(); }
    RegularFileBlocks(const RegularFileBlocks&) = delete;
    RegularFileBlocks& operator=(const RegularFileBlocks&) = delete;

    // kRead when the file can be read; else why not, nothing held open.
    WholeFile Open(const std::string& path, std::size_t limit)
    {
        Close();
        m_limit = limit;
        // Non-blocking, so that opening a FIFO does not wait for a writer.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return WholeFile::kCannotOpen;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return WholeFile::kNotRegular;
        }
        if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > limit) {
            ::close(fd);
            return WholeFile::kTooLarge;
        }
        m_fd = fd;
        m_size = static_cast<std::size_t>(st.st_size);
        return WholeFile::kRead;
    }

    // The file's size when it was opened.
    std::size_t Size() const { return m_size; }

    // Up to size bytes into to: their count, 0 at the end, -1 on a read
    // error (TooLarge tells whether the file grew past the cap meanwhile).
    long long Read(char* to, std::size_t size)
    {
        if (m_fd < 0)
            return -1;
        for (;;) {
            const ssize_t n = ::read(m_fd, to, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return -1;
            m_read += static_cast<std::size_t>(n);
            if (m_read > m_limit) {
                m_grown = true;
                return -1;
            }
            return n;
        }
    }

    bool TooLarge() const { return m_grown; }

    // Back to the first byte, for a reader that reads the file twice; false
    // when nothing is open or the file cannot be read from its start.
    bool Rewind()
    {
        if (m_fd < 0 || ::lseek(m_fd, 0, SEEK_SET) != 0)
            return false;
        m_read = 0;
        m_grown = false;
        return true;
    }

    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_size = m_read = 0;
        m_grown = false;
    }

private:
    int m_fd = -1;
    std::size_t m_size = 0;
    std::size_t m_read = 0;
    std::size_t m_limit = 0;
    bool m_grown = false;
};

inline WholeFile ReadRegularFile(const std::string& path, std::string& text, std::size_t limit)
{
    RegularFileBlocks file;
    const WholeFile opened = file.Open(path, limit);
    if (opened != WholeFile::kRead)
        return opened;
    // Read straight into place; a file that grows meanwhile is read on to
    // its end or to the cap.
    std::string bytes;
    WholeFile result = WholeFile::kRead;
    try {
        bytes.resize(file.Size() + 1);
        std::size_t got = 0;
        for (;;) {
            if (got == bytes.size()) {
                if (bytes.size() > limit) {
                    result = WholeFile::kTooLarge;
                    break;
                }
                bytes.resize(std::min(bytes.size() * 2, limit + 1));
            }
            const long long n = file.Read(bytes.data() + got, bytes.size() - got);
            if (n <= 0) {
                if (n < 0)
                    result = file.TooLarge() ? WholeFile::kTooLarge : WholeFile::kReadError;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
    } catch (const std::bad_alloc&) {
        result = WholeFile::kNoMemory;
    }
    if (result == WholeFile::kRead)
        text = std::move(bytes);
    return result;
}

// A text read at any place: held in memory, or a user's file (opened as
// the whole-file readers open it) read through a window of its own, so a
// large file costs the window, not its size. A file that another program
// cuts short meanwhile fails the read where its bytes are gone (Failed),
// never the process.
class TextWindow {
public:
    static constexpr std::size_t kWindow = std::size_t{1} << 20;

    TextWindow() = default;
    TextWindow(const TextWindow&) = delete;
    TextWindow& operator=(const TextWindow&) = delete;
    ~TextWindow() { Close(); }

    // A text in memory, which must outlive the window (a string, so that a
    // NUL stands behind its end as behind every span).
    void SetText(const std::string& text)
    {
        Close();
        m_data = text.data();
        m_length = m_size = text.size();
    }

    WholeFile Open(const std::string& path, std::size_t limit)
    {
        Close();
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return WholeFile::kCannotOpen;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return WholeFile::kNotRegular;
        }
        if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > limit) {
            ::close(fd);
            return WholeFile::kTooLarge;
        }
        try {
            m_buffer.reset(new char[kWindow + 1]);
        } catch (const std::bad_alloc&) {
            ::close(fd);
            return WholeFile::kNoMemory;
        }
        m_fd = fd;
        m_size = static_cast<std::size_t>(st.st_size);
        m_data = m_buffer.get();
        return WholeFile::kRead;
    }

    // The size of the text (of the file when it was opened).
    std::size_t Size() const { return m_size; }

    // The character at pos: false behind the end, or where the file no
    // longer reads (then Failed).
    bool At(std::size_t pos, char& c)
    {
        const std::size_t off = pos - m_start; // wraps for a place before the window
        if (off < m_length) {
            c = m_data[off];
            return true;
        }
        if (!Fill(pos))
            return false;
        c = m_data[0];
        return true;
    }

    // The characters from pos to the window's end (at least one), with a
    // NUL behind them, so that the C string functions can look for the
    // next character of a kind; 0 where At would give false.
    std::size_t Span(std::size_t pos, const char*& data)
    {
        std::size_t off = pos - m_start;
        if (off >= m_length) {
            if (!Fill(pos))
                return 0;
            off = 0;
        }
        data = m_data + off;
        return m_length - off;
    }

    bool Failed() const { return m_failed; }

    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_buffer.reset();
        m_data = nullptr;
        m_start = m_length = m_size = 0;
        m_failed = false;
    }

private:
    // Out of line, so that At stays small enough to be inlined.
    [[gnu::noinline]] bool Fill(std::size_t pos)
    {
        if (m_fd < 0 || pos >= m_size)
            return false;
        const std::size_t want = std::min(kWindow, m_size - pos);
        std::size_t got = 0;
        while (got < want) {
            const ssize_t n = ::pread(m_fd, m_buffer.get() + got, want - got, static_cast<off_t>(pos + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        if (got == 0) {
            // Cut short or unreadable: the text ends here for every reader.
            m_failed = true;
            m_start = m_length = 0;
            return false;
        }
        m_buffer[got] = '\0';
        m_start = pos;
        m_length = got;
        return true;
    }

    int m_fd = -1;
    std::unique_ptr<char[]> m_buffer;
    const char* m_data = nullptr;
    std::size_t m_start = 0, m_length = 0, m_size = 0;
    bool m_failed = false;
};

// True for a regular file (links followed); opens nothing.
inline bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// True for a regular file that opens for reading (a directory or a FIFO
// opens as well, and then reads as nothing or waits for a writer).
inline bool CanReadRegularFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

// What a file of the type in mode is, in words after its name, when it is
// no regular file ("is a folder, not a file"); empty for a regular file.
inline std::string NotRegularFileWords(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return "is a folder, not a file";
    if (S_ISFIFO(mode))
        return "is a FIFO (a named pipe), not a regular file";
    return "is a device or socket, not a regular file";
}

// Why a user's input file cannot be read, in words after its name ("is a
// folder, not a file"); empty for a regular file that opens for reading.
// Nothing is opened that could wait: a FIFO is told by its type.
inline std::string InputFileProblem(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int e = errno;
        struct stat link {};
        if (e == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            return "is a link to a file that does not exist";
        return e == ENOENT ? "does not exist" : std::string("cannot be reached: ") + std::strerror(e);
    }
    if (!S_ISREG(st.st_mode))
        return NotRegularFileWords(st.st_mode);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::string("cannot be opened for reading: ") + std::strerror(errno);
    ::close(fd);
    return {};
}

// The reason in words, after the file's name: "is not a regular file" ...
inline std::string WholeFileProblem(WholeFile result, std::size_t limit)
{
    switch (result) {
    case WholeFile::kRead: return "was read";
    case WholeFile::kCannotOpen: return "cannot be opened for reading";
    case WholeFile::kNotRegular: return "is not a regular file";
    case WholeFile::kTooLarge: return "is larger than " + std::to_string(limit) + " bytes";
    case WholeFile::kReadError: return "could not be read";
    case WholeFile::kNoMemory: return "cannot be held: out of memory";
    }
    return "cannot be read";
}

// Calls line() with each line of a text read whole, without its '\n' and a
// '\r' before it; a last line without '\n' is a line, an empty text has none.
template <class Line>
void ForEachLine(std::string_view text, Line&& line)
{
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view one = text.substr(at, end - at);
        at = end + 1;
        if (!one.empty() && one.back() == '\r')
            one.remove_suffix(1);
        line(one);
    }
}

// Caps for the kinds of file.
constexpr std::size_t kMaxTextFile = std::size_t(16) << 20;  // settings, lists, catalogues, boards
constexpr std::size_t kMaxDocumentFile = std::size_t(256) << 20;  // XML documents, chain and cipher files
constexpr std::size_t kMaxDataFile = std::size_t(1) << 30;        // SVF, JEDEC and other data files

} // namespace bkit
