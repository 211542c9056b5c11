/*
 * Writes a zip archive to a descriptor, a file or a block of memory, one entry after another.
 * ZipArchiveCreate sets up the handle; ZipArchiveAdd sends a local header and the stored or
 * deflated data through the handle's checked Write and then records the entry. The central
 * directory made from these records goes out at ZipArchiveClose or an earlier ZipArchiveGetMemory.
 * Where the output can seek, the local header is rewritten with the final sizes; elsewhere a data
 * descriptor follows the data. A failed write stays in the handle and blocks further entries.
 */
#include "programs/tarkon/shell/support/ZipArchive.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/FileDoor.h"

namespace {

constexpr std::size_t kChunk = 16384;
constexpr std::size_t kMaxName = 259;
// Bytes of the extra field: 4 for tag and length, 1 for flags, then 4 for a time. Three times make
// 4 + 1 + 12 = 17 in the local header, one makes 4 + 1 + 4 = 9 in the central one. They must
// change together with what the two header functions append.
constexpr std::size_t kLocalExtra = 17, kCentralExtra = 9;
constexpr std::uint32_t kStreamAttributes = 0x80000000u, kFolderAttributes = 0x41C00010u;

// ZipArchiveCreate reports a failure as a null pointer, so the cause has to be fetched from here,
// with kZipLastResult in ZipArchiveResultText. The next call that passes through Last, on
// whichever archive, overwrites it.
std::uint32_t g_nZipLastResult = 0;

std::uint32_t Last(std::uint32_t code)
{
    g_nZipLastResult = code;
    return code;
}

// One entry as the central directory needs it, filled in stages: OpenSource sets times and
// attributes, AddEntry the offset, and CRC and sizes are final once the data is written. The
// initial flags value 8 announces a data descriptor after the data.
struct EntryInfo {
    std::uint16_t flags = 8, method = 0;
    std::uint32_t dosTime = 0, crc = 0, compressed = 0, uncompressed = 0, attributes = 0, offset = 0;
    std::uint32_t mtime = 0, atime = 0, ctime = 0; // universal seconds since 1970
    std::string name;
};

// Zip numbers are little-endian: through Put32, 0x04034B50 comes out as the bytes 50 4B 03 04
// whatever the machine's own order.
void Put16(std::vector<unsigned char>& b, std::uint32_t v)
{
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<unsigned char>& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// The DOS stamp of a moment in local time, as zip readers show it.
std::uint32_t DosTime(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    // The year field counts from 1980 and cannot hold an earlier year; tm_year counts from 1900,
    // hence the 80.
    if (tm.tm_year < 80)
        return (1 << 21) | (1 << 16); // 1 January 1980
    // Seconds are kept in steps of two: 14:30:11 gives 14 << 11 | 30 << 5 | 5 in the low 16 bits,
    // which reads back as 14:30:10.
    return (static_cast<std::uint32_t>(tm.tm_year - 80) << 25) | ((tm.tm_mon + 1) << 21) | (tm.tm_mday << 16) |
           (tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2);
}

// The timestamp fields hold 32 bits: a time before 1970 becomes 0, one too late for them becomes
// 0xFFFFFFFF.
std::uint32_t Seconds(std::time_t t) { return static_cast<std::uint32_t>(std::clamp<std::time_t>(t, 0, 0xFFFFFFFF)); }

// Tells by the last suffix, in either case, whether a file is compressed already and is better
// stored. "logs.tar.GZ" matches by ".gz"; "a.zip/b" does not, as its suffix reads ".zip/b".
bool IsArchiveSuffix(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string suffix = name.substr(dot);
    for (char& c : suffix)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* s : {".z", ".zip", ".zoo", ".arc", ".lzh", ".arj", ".gz", ".tgz"})
        if (suffix == s)
            return true;
    return false;
}

} // namespace

struct ZipArchiveHandle {
    int fd = -1;
    bool seekable = false;
    // File offset where the archive begins, for a descriptor that was already past 0. Seek and the
    // directory's offsets add it; written and EntryInfo::offset leave it out.
    off_t base = 0;
    // The first failed write. While it is set Write refuses further data, so nothing can follow a
    // gap in the output.
    std::uint32_t deferred = 0;
    // Length of the archive so far. The callers of Write advance it, not Write itself, because a
    // header written a second time must not count twice.
    std::uint64_t written = 0;
    unsigned char* memory = nullptr;
    std::size_t capacity = 0, position = 0;
    bool ownMapping = false;
    bool centralWritten = false;
    std::vector<EntryInfo> entries;
    std::vector<unsigned char> work = std::vector<unsigned char>(kChunk);

    // Input of the entry being added.
    int inFd = -1;
    // True for a descriptor that OpenSource opened by name. A descriptor of the caller's stays
    // open after CloseInput.
    bool ownInput = false;
    const unsigned char* inMemory = nullptr;
    std::size_t inLength = 0, inPosition = 0;
    // True when inLength is known before reading, so that the local header can state it.
    bool declared = false;
    // Read counts the bytes and runs the CRC over them before compression, so the final figures
    // describe what was read even if the file changed after its size was taken.
    std::uint64_t read = 0;
    std::uint32_t crc = 0;
    bool inputFailed = false;

    // Output: every byte is checked; a short write is an error at once.
    bool Write(const void* data, std::size_t n)
    {
        if (deferred)
            return false;
        if (memory) {
            if (position + n >= capacity) {
                deferred = kZipMemoryFull;
                return false;
            }
            std::memcpy(memory + position, data, n);
            position += n;
            return true;
        }
        if (fd < 0) {
            deferred = kZipNotReady;
            return false;
        }
        const auto* p = static_cast<const unsigned char*>(data);
        // write may take fewer bytes than asked, as on a pipe; the next round sends the rest. An
        // interrupted call is simply repeated.
        while (n > 0) {
            const ssize_t done = ::write(fd, p, n);
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0) {
                deferred = kZipWrite;
                return false;
            }
            p += done;
            n -= static_cast<std::size_t>(done);
        }
        return true;
    }
    bool Write(const std::vector<unsigned char>& b) { return Write(b.data(), b.size()); }

    std::uint32_t Seek(std::uint64_t to)
    {
        if (!seekable)
            return kZipUnseekable;
        if (memory) {
            if (to >= capacity)
                return kZipMemoryFull;
            position = to;
            return 0;
        }
        return ::lseek(fd, base + static_cast<off_t>(to), SEEK_SET) < 0 ? kZipUnseekable : 0;
    }

    std::size_t Read(unsigned char* into, std::size_t n)
    {
        std::size_t got = 0;
        if (inMemory) {
            got = std::min(n, inLength - inPosition);
            std::memcpy(into, inMemory + inPosition, got);
            inPosition += got;
        } else if (inFd >= 0) {
            ssize_t r;
            do
                r = ::read(inFd, into, n);
            while (r < 0 && errno == EINTR);
            // A read error returns 0 bytes just as the end of the input does; this flag lets Store
            // and Deflate tell the two apart.
            if (r < 0)
                inputFailed = true;
            got = r > 0 ? static_cast<std::size_t>(r) : 0;
        }
        read += got;
        crc = static_cast<std::uint32_t>(crc32(crc, into, static_cast<uInt>(got)));
        return got;
    }

    void CloseInput()
    {
        if (ownInput && inFd >= 0)
            ::close(inFd);
        inFd = -1;
        ownInput = false;
        inMemory = nullptr;
    }
};

namespace {

std::vector<unsigned char> LocalHeader(const EntryInfo& e)
{
    std::vector<unsigned char> b;
    Put32(b, 0x04034B50);
    Put16(b, 20);
    Put16(b, e.flags);
    Put16(b, e.method);
    Put32(b, e.dosTime);
    Put32(b, e.crc);
    Put32(b, e.compressed);
    Put32(b, e.uncompressed);
    Put16(b, static_cast<std::uint32_t>(e.name.size()));
    Put16(b, kLocalExtra);
    b.insert(b.end(), e.name.begin(), e.name.end());
    // Extended timestamp: universal seconds of modification, access, creation.
    b.push_back('U');
    b.push_back('T');
    Put16(b, 13);
    b.push_back(7);
    Put32(b, e.mtime);
    Put32(b, e.atime);
    Put32(b, e.ctime);
    return b;
}

std::vector<unsigned char> CentralHeader(const EntryInfo& e, off_t base)
{
    std::vector<unsigned char> b;
    Put32(b, 0x02014B50);
    Put16(b, 0x0B17);
    Put16(b, 20);
    Put16(b, e.flags);
    Put16(b, e.method);
    Put32(b, e.dosTime);
    Put32(b, e.crc);
    Put32(b, e.compressed);
    Put32(b, e.uncompressed);
    Put16(b, static_cast<std::uint32_t>(e.name.size()));
    Put16(b, kCentralExtra);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, 0);
    Put32(b, e.attributes);
    // Offsets count from the start of the file, not of the archive: an entry 40 bytes into an
    // archive that begins at byte 100 is recorded at 140.
    Put32(b, e.offset + static_cast<std::uint32_t>(base));
    b.insert(b.end(), e.name.begin(), e.name.end());
    b.push_back('U');
    b.push_back('T');
    // Length 5 is the flag byte and one time. The flags still name the three times of the local
    // header, though the central copy holds the modification time alone.
    Put16(b, 5);
    b.push_back(7);
    Put32(b, e.mtime);
    return b;
}

// A regular file brings its own size, times and permissions and is rewound, so it is packed from
// its first byte wherever the caller's offset stood. For other descriptors length is the size,
// with 0 for unknown, and the current time is used.
std::uint32_t OpenDescriptor(ZipArchiveHandle& z, int fd, std::size_t length, EntryInfo& e)
{
    struct stat st{};
    if (fd < 0 || fstat(fd, &st) != 0)
        return kZipArguments;
    z.inFd = fd;
    if (S_ISREG(st.st_mode)) {
        const bool readOnly = !(st.st_mode & S_IWUSR);
        // The low bits are DOS attributes, the high 16 the Unix mode, reduced to the owner's
        // rights. Mode 0644 gives 0x81800020; a read-only 0444 gives 0x81000021.
        e.attributes = (readOnly ? 0x01u : 0u) | 0x20u |
                       ((0x8000u | 0x0100u | (readOnly ? 0u : 0x0080u) | ((st.st_mode & S_IXUSR) ? 0x0040u : 0u))
                        << 16);
        z.declared = st.st_size <= 0xFFFFFFFF;
        z.inLength = static_cast<std::size_t>(st.st_size);
        e.mtime = Seconds(st.st_mtime);
        e.atime = Seconds(st.st_atime);
        e.ctime = Seconds(st.st_ctime);
        e.dosTime = DosTime(st.st_mtime);
        if (::lseek(fd, 0, SEEK_SET) < 0)
            return kZipOpen;
        return 0;
    }
    e.attributes = kStreamAttributes;
    z.declared = length != 0;
    z.inLength = length;
    const std::time_t now = std::time(nullptr);
    e.mtime = e.atime = e.ctime = Seconds(now);
    e.dosTime = DosTime(now);
    return 0;
}

// Clears the input fields, which still hold the previous entry's values, then fills them by kind.
// After a result of 0 the input stays open, and AddEntry has to end it with CloseInput.
std::uint32_t OpenSource(ZipArchiveHandle& z, const void* source, std::size_t length, int kind, EntryInfo& e)
{
    z.inFd = -1;
    z.inMemory = nullptr;
    z.ownInput = false;
    z.declared = false;
    z.inLength = z.inPosition = 0;
    z.read = 0;
    z.crc = 0;
    z.inputFailed = false;
    const std::time_t now = std::time(nullptr);
    switch (kind) {
    case eZipFileName: {
        if (!source)
            return kZipArguments;
        const int fd = ::open(static_cast<const char*>(source), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return kZipOpen;
        z.ownInput = true;
        struct stat st{};
        // open also succeeds on a directory, so the type is checked on the descriptor itself. inFd
        // is set first because CloseInput closes that one.
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            z.inFd = fd;
            z.CloseInput();
            return kZipOpen;
        }
        const std::uint32_t rc = OpenDescriptor(z, fd, 0, e);
        z.ownInput = true;
        if (rc)
            z.CloseInput();
        return rc;
    }
    case eZipHandle:
        return source ? OpenDescriptor(z, *static_cast<const int*>(source), length, e) : kZipArguments;
    case eZipMemory:
        if (!source || length == 0)
            return kZipArguments;
        z.inMemory = static_cast<const unsigned char*>(source);
        z.inLength = length;
        z.declared = true;
        e.attributes = kStreamAttributes;
        break;
    case eZipFolder:
        z.declared = true;
        e.attributes = kFolderAttributes;
        break;
    default:
        return kZipArguments;
    }
    // Memory and folders have no times of their own. The descriptor kinds have returned by now
    // with theirs.
    e.mtime = e.atime = e.ctime = Seconds(now);
    e.dosTime = DosTime(now);
    return 0;
}

std::uint32_t Store(ZipArchiveHandle& z, std::uint64_t& out)
{
    for (;;) {
        const std::size_t n = z.Read(z.work.data(), kChunk);
        if (n == 0)
            return z.inputFailed ? kZipOpen : 0;
        if (!z.Write(z.work.data(), n))
            return kZipSizeWrong;
        out += n;
    }
}

std::uint32_t Deflate(ZipArchiveHandle& z, std::uint64_t& out)
{
    z_stream s{};
    // Negative window bits give a raw deflate stream, without zlib's header and checksum, as a zip
    // entry requires.
    if (deflateInit2(&s, 8, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return kZipDeflate;
    // A buffer apart from z.work, which takes the output of the same deflate call.
    std::vector<unsigned char> in(kChunk);
    std::uint32_t rc = 0;
    int flush = Z_NO_FLUSH;
    while (rc == 0 && flush != Z_FINISH) {
        const std::size_t n = z.Read(in.data(), kChunk);
        // An empty read ends the input and makes deflate give out what it still holds. A file of
        // 20000 bytes is read as 16384, 3616 and 0. An empty input also passes here once and gets
        // its short closing stream.
        flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
        s.next_in = in.data();
        s.avail_in = static_cast<uInt>(n);
        // A full output buffer may mean that more is waiting, so deflate runs until it leaves
        // room. When nothing was left after all it returns Z_BUF_ERROR, which is no failure; hence
        // the test for Z_STREAM_ERROR alone.
        do {
            s.next_out = z.work.data();
            s.avail_out = static_cast<uInt>(kChunk);
            if (deflate(&s, flush) == Z_STREAM_ERROR) {
                rc = kZipDeflate;
                break;
            }
            const std::size_t produced = kChunk - s.avail_out;
            if (produced && !z.Write(z.work.data(), produced)) {
                rc = kZipWrite;
                break;
            }
            out += produced;
        } while (s.avail_out == 0);
    }
    deflateEnd(&s);
    if (rc == 0 && z.inputFailed)
        rc = kZipOpen;
    return rc;
}

std::uint32_t WriteCentralDirectory(ZipArchiveHandle& z)
{
    // Set before the first write, so that a directory that failed is not begun again by a later
    // close, and AddEntry refuses entries from here on.
    z.centralWritten = true;
    const std::uint64_t start = z.written;
    bool ok = true;
    for (const EntryInfo& e : z.entries) {
        const std::vector<unsigned char> header = CentralHeader(e, z.base);
        ok = ok && z.Write(header);
        if (ok)
            z.written += header.size();
    }
    // Taken before the records are dropped, as the end record needs the number.
    const std::size_t count = z.entries.size();
    z.entries.clear();
    if (!ok)
        return kZipWrite;
    std::vector<unsigned char> end;
    Put32(end, 0x06054B50);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, static_cast<std::uint32_t>(count));
    Put16(end, static_cast<std::uint32_t>(count));
    // Size, then position of the directory. Two entries with names of 5 bytes take 2 * (46 + 5 +
    // 9) = 120 bytes, by which written has grown since start was taken.
    Put32(end, static_cast<std::uint32_t>(z.written - start));
    Put32(end, static_cast<std::uint32_t>(start + z.base));
    Put16(end, 0);
    if (!z.Write(end))
        return kZipWrite;
    z.written += end.size();
    return 0;
}

std::uint32_t AddEntry(ZipArchiveHandle& z, const char* name, const void* source, std::size_t length, int kind)
{
    // The cause was returned by the add that met the failed write; later adds get this general
    // code.
    if (z.deferred)
        return kZipPreviousError;
    if (z.centralWritten)
        return kZipEnded;
    if (!name || !*name || std::strlen(name) > kMaxName)
        return kZipArguments;
    // The records hold 16-bit counts and 32-bit offsets.
    if (z.entries.size() >= 0xFFFF || z.written + z.base > 0xFFFFFFFFull)
        return kZipArguments;
    EntryInfo e;
    e.name = name;
    std::replace(e.name.begin(), e.name.end(), '\\', '/');
    // The closing slash marks the entry as a folder and counts towards the name limit, so a folder
    // name of 259 bytes without one is refused.
    if (kind == eZipFolder && e.name.back() != '/') {
        if (e.name.size() == kMaxName)
            return kZipArguments;
        e.name += '/';
    }
    e.method = kind == eZipFolder || IsArchiveSuffix(e.name) ? 0 : 8;
    if (const std::uint32_t rc = OpenSource(z, source, length, kind, e))
        return rc;
    // The size fields have 32 bits. Caught here, a size that is too large leaves nothing in the
    // output.
    if (z.declared && z.inLength > 0xFFFFFFFFull) {
        z.CloseInput();
        return kZipArguments;
    }
    // A stored entry of unknown size cannot be described on a pipe, unless
    // the stream turns out empty: one byte read ahead tells, before anything
    // of the entry is written.
    if (!z.seekable && e.method == 0 && !z.declared && kind != eZipFolder) {
        unsigned char first = 0;
        const std::size_t got = z.Read(&first, 1);
        if (got != 0 || z.inputFailed) {
            z.CloseInput();
            return got != 0 ? kZipChangeMind : kZipOpen;
        }
        z.declared = true;
    }
    // What can be told in advance: a stored entry is as long as its input, while the length of a
    // deflated one is unknown and stays 0 for now.
    e.compressed = e.method == 0 && z.declared ? static_cast<std::uint32_t>(z.inLength) : 0;
    e.uncompressed = z.declared ? static_cast<std::uint32_t>(z.inLength) : 0xFFFFFFFFu;
    const std::uint32_t firstCompressed = e.compressed;
    e.offset = static_cast<std::uint32_t>(z.written);
    const std::vector<unsigned char> local = LocalHeader(e);
    if (!z.Write(local)) {
        z.CloseInput();
        return z.deferred ? z.deferred : kZipWrite;
    }
    z.written += local.size();

    std::uint64_t compressed = 0;
    std::uint32_t rc = 0;
    if (kind != eZipFolder)
        rc = e.method == 8 ? Deflate(z, compressed) : Store(z, compressed);
    z.CloseInput();
    // Counted even if the entry failed, since the bytes are in the output and later offsets must
    // stay true. A file whose reading breaks off midway leaves bytes that no directory record
    // names.
    z.written += compressed;
    // Asked before rc because it says why a write failed, for instance kZipMemoryFull, where
    // Deflate can only answer kZipWrite.
    if (z.deferred)
        return z.deferred;
    if (rc)
        return rc == kZipSizeWrong ? kZipWrite : rc;
    if (z.read > 0xFFFFFFFFull || compressed > 0xFFFFFFFFull)
        return kZipArguments;
    e.crc = z.crc;
    e.compressed = static_cast<std::uint32_t>(compressed);
    e.uncompressed = static_cast<std::uint32_t>(z.read);

    if (z.seekable) {
        // No data descriptor follows here, so its flag is dropped. The new header is as long as
        // the first, as name and extra field keep their lengths, and therefore ends just where the
        // data begins. The second Seek returns to the end of the entry for whatever is written
        // next.
        e.flags = e.method == 8 ? 2 : 0;
        std::uint32_t s = z.Seek(e.offset);
        if (s)
            return s;
        if (!z.Write(LocalHeader(e)))
            return z.deferred ? z.deferred : kZipWrite;
        if ((s = z.Seek(z.written)))
            return s;
    } else {
        // The header with the size is already out and cannot be changed. A file of 100 bytes that
        // grew to 120 before it was read ends here.
        if (e.method == 0 && e.compressed != firstCompressed)
            return kZipChangeMind;
        // The data descriptor: CRC and sizes in 16 bytes after the data, for a reader that found
        // no final values in the local header.
        std::vector<unsigned char> d;
        Put32(d, 0x08074B50);
        Put32(d, e.crc);
        Put32(d, e.compressed);
        Put32(d, e.uncompressed);
        if (!z.Write(d))
            return z.deferred ? z.deferred : kZipWrite;
        z.written += d.size();
        e.flags = 8;
    }
    // Reached once the whole entry is written, so the directory does not list one that failed.
    z.entries.push_back(std::move(e));
    return 0;
}

} // namespace

ZipArchiveHandle* ZipArchiveCreate(const void* target, std::size_t length, int kind)
{
    // localtime_r need not read the time zone by itself, and DosTime relies on it.
    tzset();
    auto z = new ZipArchiveHandle;
    switch (kind) {
    case eZipHandle: {
        if (!target) {
            delete z;
            Last(kZipArguments);
            return nullptr;
        }
        // The archive owns a duplicate, so the caller's descriptor stays open after
        // ZipArchiveClose. Both share one file offset, which moves as the archive is written.
        z->fd = fcntl(*static_cast<const int*>(target), F_DUPFD_CLOEXEC, 0);
        struct stat st{};
        if (z->fd < 0 || fstat(z->fd, &st) != 0) {
            if (z->fd >= 0)
                ::close(z->fd);
            delete z;
            Last(kZipDuplicate);
            return nullptr;
        }
        // A pipe or a device stays unseekable and gets data descriptors. In a regular file the
        // archive starts at the current offset, behind whatever is there already.
        if (S_ISREG(st.st_mode)) {
            const off_t at = ::lseek(z->fd, 0, SEEK_CUR);
            z->seekable = at >= 0;
            z->base = at >= 0 ? at : 0;
        }
        break;
    }
    case eZipFileName:
        // A file in use (the chain, the settings, a log) is refused.
        z->fd = target ? bkit::OpenDescriptorForWriting(static_cast<const char*>(target), O_WRONLY | O_CREAT | O_TRUNC,
                                                        0644, bkit::WritePermit())
                       : -1;
        if (z->fd < 0) {
            delete z;
            Last(kZipOpen);
            return nullptr;
        }
        z->seekable = true;
        break;
    case eZipMemory:
        if (length == 0) {
            delete z;
            Last(kZipMemoryFull);
            return nullptr;
        }
        // A given block stays the caller's and has to outlive the handle. Without one, length
        // bytes are mapped here and ownMapping makes ZipArchiveClose release them.
        if (target) {
            z->memory = static_cast<unsigned char*>(const_cast<void*>(target));
        } else {
            void* map = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (map == MAP_FAILED) {
                delete z;
                Last(kZipNoMemory);
                return nullptr;
            }
            z->memory = static_cast<unsigned char*>(map);
            z->ownMapping = true;
        }
        z->capacity = length;
        z->seekable = true;
        break;
    default:
        delete z;
        Last(kZipArguments);
        return nullptr;
    }
    Last(0);
    return z;
}

std::uint32_t ZipArchiveAdd(ZipArchiveHandle* handle, const char* name, const void* source, std::size_t length,
                            int kind)
{
    if (!handle)
        return Last(kZipArguments);
    return Last(AddEntry(*handle, name, source, length, kind));
}

// Completes the archive and lends out its memory. Later adds return kZipEnded. The block still
// belongs to the handle: when it was mapped here, the pointer is good until ZipArchiveClose.
std::uint32_t ZipArchiveGetMemory(ZipArchiveHandle* handle, void** buffer, std::size_t* length)
{
    if (buffer)
        *buffer = nullptr;
    if (length)
        *length = 0;
    if (!handle)
        return Last(kZipArguments);
    std::uint32_t rc = 0;
    if (!handle->centralWritten)
        rc = WriteCentralDirectory(*handle);
    if (!handle->memory)
        return Last(kZipNotMemory);
    if (buffer)
        *buffer = handle->memory;
    // The bytes in use, not the capacity.
    if (length)
        *length = handle->position;
    return Last(rc);
}

// Frees the handle whatever the result, so the pointer must not be used again, even after an
// error. After a failed write the directory cannot be written either, and the result is not 0.
std::uint32_t ZipArchiveClose(ZipArchiveHandle* handle)
{
    if (!handle)
        return Last(kZipArguments);
    std::uint32_t rc = 0;
    if (!handle->centralWritten)
        rc = WriteCentralDirectory(*handle);
    if (handle->ownMapping)
        ::munmap(handle->memory, handle->capacity);
    // close can be the first to report a failed write, so its result counts, but it does not
    // replace an earlier error.
    if (handle->fd >= 0 && ::close(handle->fd) != 0 && rc == 0)
        rc = kZipWrite;
    delete handle;
    return Last(rc);
}

std::size_t ZipArchiveResultText(std::uint32_t code, char* buffer, std::size_t size)
{
    struct Row {
        std::uint32_t code;
        const char* text;
    };
    static const Row rows[] = {
        {0, "Success"},
        {0x100, "Culdn't duplicate handle"},
        {0x200, "Couldn't create/open file"},
        {0x300, "Failed to allocate memory"},
        {0x400, "Error writing to file"},
        {0x500, "File not found in the zipfile"},
        {0x600, "Still more data to unzip"},
        {0x700, "Zipfile is corrupt or not a zipfile"},
        {0x800, "Error reading file"},
        {0x10000, "Caller: faulty arguments"},
        {0x20000, "Caller: can only get memory of a memory zipfile"},
        {0x30000, "Caller: not enough space allocated for memory zipfile"},
        {0x40000, "Caller: there was a previous error"},
        {0x50000, "Caller: additions to the zip have already been ended"},
        {0x60000, "Zip-bug: the anticipated size turned out wrong"},
        {0x70000, "Caller: the file had already been partially unzipped"},
        {0x80000, "Caller: mixing creation and opening of zip"},
        {0x1000000, "Zip-bug: internal initialisation not completed"},
        {0x2000000, "Zip-bug: trying to seek the unseekable"},
        {0x4000000, "Zip-bug: tried to change mind, but not allowed"},
        {0x5000000, "Zip-bug: an internal error during flation"},
    };
    if (code == kZipLastResult)
        code = g_nZipLastResult;
    const char* text = "unknown zip result code";
    for (const Row& r : rows)
        if (r.code == code)
            text = r.text;
    // The full length is returned even if the text was cut or buffer is null, so a caller can ask
    // for the size first. "Success" in a buffer of 5 becomes "Succ", and the result is 7.
    const std::size_t n = std::strlen(text);
    if (buffer && size > 0) {
        const std::size_t copied = std::min(n, size - 1);
        std::memcpy(buffer, text, copied);
        buffer[copied] = '\0';
    }
    return n;
}
