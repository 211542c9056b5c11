#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/StopSignals.h"
#include "platform/filewriter/AtomicFile.h"

namespace platform {

// Files that one run writes and that stand only together: the new ones go
// in place after the last is written, or none does. Their temporary files
// wait in one private folder beside the targets (one per folder of
// targets), which a stop signal removes with all it holds however many
// files there are; the renames that put the set in place hold the stop
// signals off, and a rename that fails puts back what the earlier ones
// replaced. A target that is a device or FIFO is written in place, as
// AtomicFile does. Destroying an uncommitted set leaves every target as it
// was.
class AtomicFileSet {
public:
    AtomicFileSet() = default;
    AtomicFileSet(const AtomicFileSet&) = delete;
    AtomicFileSet& operator=(const AtomicFileSet&) = delete;
    ~AtomicFileSet();

    // Adds a file of the set: the stream to write it to, or null (with
    // GetError) when it cannot be written.
    // A target the process has in use is refused (bkit::FilesInUse) unless
    // the permit names it; nothing of the set is made for it.
    std::FILE* Open(const std::string& target);
    std::FILE* Open(const std::string& target, const bkit::WritePermit& permit);
    // Appends the bytes of the file at source to the file added last (a
    // file an outside program wrote); false (with GetError) when it cannot
    // be read or the bytes cannot be written.
    bool CopyFrom(const std::string& source);
    // Flushes, syncs and closes the file added last, so that a set of many
    // files holds no more than one open; false (with GetError) when its
    // bytes could not be written.
    bool FinishLast();
    // Puts every file in place; false (with GetError) when one could not be
    // written or put in place: then every target is as it was.
    bool Commit();
    // Drops the set; every target stays as it was.
    void Discard();

    const std::string& GetError() const { return m_error; }
    // Which file, in the order they were added, a failed Commit could not
    // write or put in place.
    std::size_t GetFailedIndex() const { return m_failed; }

private:
    struct Folder {
        std::string dir;  // the targets' folder, with its separator
        std::string path; // the private folder in it
        RemovedOnStop onStop;
    };
    struct Member {
        std::unique_ptr<AtomicFile> file;
        bool renamed = false; // put in place by a rename, not written in place
        bool existed = false; // it replaces a file
        std::string backup;   // the replaced file, kept until the set stands
    };
    const Folder* FolderFor(const std::string& target);
    void KeepOldFiles();
    bool PutInPlace();
    void PutBack(std::size_t count);
    void RemoveFolders();

    std::vector<std::unique_ptr<Folder>> m_folders;
    std::vector<Member> m_members;
    std::string m_error;
    std::size_t m_failed = 0;
};

} // namespace platform
