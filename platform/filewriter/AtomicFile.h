#pragma once

#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/FileDoor.h"
#include "platform/system/StopSignals.h"

namespace platform {

// Writes a file so that a failure never harms the file it replaces: the
// bytes go to a temporary file in the target's directory, which is renamed
// over the target only when everything was written and synced. A target
// that is a symbolic link is replaced where the link points. The new file
// keeps the mode of the file it replaces (a new one gets 0666 less the
// umask). Destroying an uncommitted writer removes the temporary file.
// A target that exists and is not a regular file (a device such as
// /dev/null, a FIFO) is written in place: renaming over it would destroy
// the device node; a FIFO that no process opens for reading within a
// moment is refused rather than waited for. A writer that writes by a path
// of its own writes such a target's bytes into a private folder first, and
// Commit writes them in place: its reader gets the whole file or nothing,
// and the writer may reopen and reread its file. A signal that ends the
// process removes the temporary file.
// It is the one way a user's file is replaced. A file in a ScratchFolder is
// written in place instead, with no temporary file, sync or rename.
// A target the process has in use (bkit::FilesInUse: the chain, a data
// file, an open document, a settings file, a log ...) is refused before
// anything is made, unless the writer's permit names it. A target with more
// than one hard link is written in place, after a copy of its old bytes
// that puts them back when the write fails, so that every name shows the
// new text.
class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    // Creates the temporary file for target; false (with GetError) when it
    // cannot be created, or when target is a directory or a file the process
    // may not write. A writer that is open is discarded first.
    bool Open(const std::string& target);
    bool Open(const std::string& target, const bkit::WritePermit& permit);
    // The same with the temporary file in `folder`, a private folder of the
    // caller's on the target's file system that the caller has a stop remove
    // (one for many files): the file holds no stop removal of its own.
    bool Open(const std::string& target, const std::string& folder);
    // The same for a writer that writes the file by a path of its own (a
    // generator, an outside program): no stream is open; the writer writes
    // GetPath() and Commit puts it in place with the mode Open chose.
    bool OpenForPath(const std::string& target);
    bool OpenForPath(const std::string& target, const bkit::WritePermit& permit);
    // The permit of the Opens that follow: the file in use that this
    // writer's command exists to write (kept until changed).
    void Permit(const bkit::WritePermit& permit) { m_permit = permit; }
    // The refusal's words when target is in use (see bkit::FilesInUse);
    // empty when it may be written. Callers that ask before replacing a
    // file ask this first.
    static std::string InUse(const std::string& target, const bkit::WritePermit& permit = {});
    // Where the bytes go until Commit: the temporary file, or the device or
    // FIFO itself for a stream; empty when not open.
    const std::string& GetPath() const { return m_direct && !m_forPath ? m_target : m_temp; }
    // The stream to write to; null when not open or opened for a path.
    std::FILE* Stream() const { return m_stream; }
    bool IsOpen() const { return m_stream != nullptr || m_forPath; }
    // Flushes, syncs and renames the temporary file over the target. False
    // when any write or the rename failed: the temporary file is removed
    // and the target stays as it was.
    bool Commit();
    // Flushes, syncs and closes the stream, so that Commit only renames
    // (a device or FIFO has all its bytes then). False when a write failed;
    // Commit then fails too.
    bool Finish();
    // The target as it is replaced: a link's target, resolved.
    static std::string ReplacedPath(const std::string& target);
    // Drops what was written; the target stays as it was.
    void Discard();
    // Appends the bytes of the file at source, for writers that can only
    // write to a path of their own; false (with GetError) when it cannot be
    // read or the bytes cannot be written.
    bool CopyFrom(const std::string& source);

    const std::string& GetTarget() const { return m_target; }
    const std::string& GetTempName() const { return m_temp; }
    const std::string& GetError() const { return m_error; }

private:
    bool Prepare(const std::string& target, bool forPath, const std::string& folder = std::string());
    bool OpenInPlace(const std::string& target);
    // A device or FIFO that a writer by path fills: the bytes wait in a
    // private folder.
    bool Stage();
    // Writes the staged bytes into the device or FIFO.
    bool CopyInPlace();
    bool CommitPath();
    // Renames the written temporary file over the target, or removes it.
    bool PutInPlace(bool written);
    // Writes the temporary file's bytes into a target of many hard links.
    bool WriteLinkedInPlace();

    std::FILE* m_stream = nullptr;
    int m_fd = -1;          // the open file, until it becomes the stream
    std::unique_ptr<char[]> m_buffer;
    std::string m_target;   // the file that is replaced (links resolved)
    std::string m_temp;
    std::string m_error;
    mode_t m_mode = 0;      // what the file gets
    bool m_direct = false;  // writing straight into a device or FIFO
    bool m_forPath = false; // the writer writes GetPath() itself
    bool m_finished = false; // the stream is closed, the rename waits
    bool m_finishedOk = false;
    bool m_scratch = false; // written in place in a scratch folder
    std::string m_stage;    // the private folder of a staged device or FIFO
    RemovedOnStop m_onStop;
    bkit::WritePermit m_permit;
    // A set keeps the old file by a hard link of its own: its members are
    // always replaced by rename.
    bool m_renameAlways = false;
    friend class AtomicFileSet;
};

// A private folder of the process's, for as long as the object stands: the
// files AtomicFile writes in it are scratch that no other process reads and
// that go with the folder, so they need neither a sync nor a rename. Each
// is written in place, and one whose writing failed, or that was never
// committed, is removed.
class ScratchFolder {
public:
    ScratchFolder() = default;
    explicit ScratchFolder(const std::string& folder);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Forgets the folder: its files are written as any other again.
    void Release();
    // Whether path names a file directly in a scratch folder.
    static bool Holds(const std::string& path);

private:
    std::string m_folder;
};

} // namespace platform
