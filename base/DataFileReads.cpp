/*
 * Serves whole-file reads from a short process-wide list of recent texts and goes to the disk only
 * when no entry fits. The caller's thread takes the file's stamp, searches the list under its
 * lock, reads without the lock and stores the result under it again. A slow read therefore holds
 * up no other caller, but two threads may both read the same file.
 */
#include "base/DataFileReads.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "base/FileStamp.h"

namespace bkit {
namespace {

struct Kept {
    std::string path;
    FileStamp stamp;
    std::string text;
};

struct KeptFiles {
    static constexpr std::size_t kMaxFiles = 4;
    std::mutex lock;
    std::deque<Kept> files; // the latest first
    std::atomic<unsigned long> reads {0};
};

KeptFiles& Files()
{
    static KeptFiles* files = new KeptFiles; // used until the process ends
    return *files;
}

} // namespace

WholeFile ReadDataFile(const std::string& path, std::string& out, std::size_t limit)
{
    KeptFiles& kept = Files();
    // Taken before the read: a change during it shows as another stamp later.
    const FileStamp stamp = FileStamp::Of(path);
    {
        std::lock_guard<std::mutex> hold(kept.lock);
        for (const Kept& k : kept.files) {
            // A kept text above this caller's limit is no hit; ReadRegularFile then applies the
            // limit.
            if (k.path == path && k.stamp.Same(stamp) && k.text.size() <= limit) {
                try {
                    out = k.text;
                } catch (const std::bad_alloc&) {
                    return WholeFile::kNoMemory;
                }
                return WholeFile::kRead;
            }
        }
    }
    const WholeFile read = ReadRegularFile(path, out, limit);
    ++kept.reads;
    if (read != WholeFile::kRead || out.size() > kKeptDataFileBytes || !stamp.Settled())
        return read;
    try {
        Kept k {path, stamp, out};
        std::lock_guard<std::mutex> hold(kept.lock);
        for (auto it = kept.files.begin(); it != kept.files.end(); ++it) {
            // The older state of this path goes first, so a path is kept at most once.
            if (it->path == path) {
                kept.files.erase(it);
                break;
            }
        }
        kept.files.push_front(std::move(k));
        if (kept.files.size() > KeptFiles::kMaxFiles)
            kept.files.pop_back();
    } catch (const std::bad_alloc&) {
        // Not kept: the next read goes to the disk again.
    }
    return read;
}

unsigned long DataFileDiskReads()
{
    return Files().reads.load();
}

} // namespace bkit
