#include "platform/filewriter/AtomicFileSet.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace platform {

AtomicFileSet::~AtomicFileSet()
{
    Discard();
}

const AtomicFileSet::Folder* AtomicFileSet::FolderFor(const std::string& target)
{
    const std::string resolved = AtomicFile::ReplacedPath(target);
    const std::size_t slash = resolved.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : resolved.substr(0, slash + 1);
    for (const auto& folder : m_folders)
        if (folder->dir == dir)
            return folder.get();
    std::string pattern = dir + ".tarkon-outputs.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        m_error = "cannot create a file in the directory of \"" + target + "\": " + std::strerror(errno);
        return nullptr;
    }
    auto folder = std::make_unique<Folder>();
    folder->dir = dir;
    folder->path = pattern;
    folder->onStop = RemovedOnStop(pattern);
    m_folders.push_back(std::move(folder));
    return m_folders.back().get();
}

std::FILE* AtomicFileSet::Open(const std::string& target)
{
    return Open(target, bkit::WritePermit());
}

std::FILE* AtomicFileSet::Open(const std::string& target, const bkit::WritePermit& permit)
{
    if (std::string refused = bkit::FilesInUse::Check(target, permit); !refused.empty()) {
        m_error = std::move(refused);
        return nullptr;
    }
    // A device or FIFO is written in place: it needs no private folder
    // beside it, where one may not be made (/dev).
    struct stat st {};
    const bool inPlace = ::stat(AtomicFile::ReplacedPath(target).c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
                         !S_ISDIR(st.st_mode);
    const Folder* folder = inPlace ? nullptr : FolderFor(target);
    if (!inPlace && !folder)
        return nullptr;
    auto file = std::make_unique<AtomicFile>();
    file->Permit(permit);
    file->m_renameAlways = true;
    if (!(inPlace ? file->Open(target) : file->Open(target, folder->path))) {
        m_error = file->GetError();
        return nullptr;
    }
    m_members.emplace_back();
    m_members.back().file = std::move(file);
    return m_members.back().file->Stream();
}

bool AtomicFileSet::CopyFrom(const std::string& source)
{
    if (m_members.empty()) {
        m_error = "no file is open";
        return false;
    }
    AtomicFile& file = *m_members.back().file;
    if (file.CopyFrom(source))
        return true;
    m_error = file.GetError();
    return false;
}

bool AtomicFileSet::FinishLast()
{
    if (m_members.empty()) {
        m_error = "no file is open";
        return false;
    }
    AtomicFile& file = *m_members.back().file;
    if (file.Finish())
        return true;
    m_error = file.GetError();
    return false;
}

// A hard link in the private folder to each file that the set replaces, so
// that a rename that fails can put the earlier ones back.
void AtomicFileSet::KeepOldFiles()
{
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        Member& member = m_members[i];
        const std::string& temp = member.file->GetTempName();
        member.renamed = !temp.empty();
        if (!member.renamed)
            continue;
        const std::string& target = member.file->GetTarget();
        struct stat st {};
        member.existed = ::lstat(target.c_str(), &st) == 0;
        const std::string backup = temp.substr(0, temp.rfind('/') + 1) + "old-" + std::to_string(i);
        if (member.existed && ::link(target.c_str(), backup.c_str()) == 0)
            member.backup = backup;
    }
}

// Undoes the renames of the first count files: the old file back where one
// was kept, a new one removed where none stood. A file whose old one could
// not be kept stays new.
void AtomicFileSet::PutBack(std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const Member& member = m_members[i];
        const std::string& target = member.file->GetTarget();
        if (!member.backup.empty())
            ::rename(member.backup.c_str(), target.c_str());
        else if (member.renamed && !member.existed)
            ::unlink(target.c_str());
    }
}

bool AtomicFileSet::PutInPlace()
{
    // The set goes in place whole: a stop that comes now waits for it.
    const StopsHeld held;
    KeepOldFiles();
    bool ok = true;
    for (std::size_t i = 0; ok && i < m_members.size(); ++i) {
        if (!m_members[i].file->Commit()) {
            m_error = m_members[i].file->GetError();
            m_failed = i;
            PutBack(i);
            ok = false;
        }
    }
    // Before the stops come through: what they would remove is gone.
    Discard();
    return ok;
}

bool AtomicFileSet::Commit()
{
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        if (!m_members[i].file->Finish()) {
            m_error = m_members[i].file->GetError();
            m_failed = i;
            Discard();
            return false;
        }
    }
    return PutInPlace();
}

void AtomicFileSet::RemoveFolders()
{
    for (auto& folder : m_folders) {
        std::error_code ec;
        std::filesystem::remove_all(folder->path, ec);
        folder->onStop.Release();
    }
    m_folders.clear();
}

void AtomicFileSet::Discard()
{
    m_members.clear();
    RemoveFolders();
}

} // namespace platform
