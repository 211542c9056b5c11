#include "programs/tarkon/shell/data/FileFinder.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "base/FolderTree.h"

namespace {

// A folder text without its trailing separators (blanks after them ignored);
// "/" stays the root.
std::string StripFolder(std::string folder)
{
    for (;;) {
        std::size_t end = folder.find_last_not_of(' ');
        if (end == std::string::npos || folder[end] != '/' || end == 0)
            return folder;
        folder.erase(end);
    }
}

std::chrono::system_clock::time_point ToTime(const struct statx_timestamp& t)
{
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
}

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

} // namespace

CFileFinder::~CFileFinder() = default;

bool CFileFinder::SetFolder(const std::string& folder)
{
    m_root = StripFolder(folder);
    if (m_recursive) {
        for (std::string& sub : bkit::SubfoldersDeepestFirst(m_root))
            m_folders.push_back(std::move(sub));
    }
    m_folders.push_back(m_root);
    return true;
}

bool CFileFinder::FindFiles(const std::string& pattern, bool fullPath)
{
    for (const std::string& listed : m_folders) {
        if (listed.empty())
            continue;
        const std::string folder = StripFolder(listed);
        std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
        if (!dir) {
            if (errno == ENOENT || errno == ENOTDIR)
                continue;
            return false;
        }
        std::vector<CFoundFile> found;
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(dir.get());
            if (!entry) {
                if (errno != 0)
                    return false;
                break;
            }
            const std::string name = entry->d_name;
            if (name == "." || name == ".." || ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0)
                continue;
            struct statx st{};
            if (::statx(::dirfd(dir.get()), name.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0 ||
                S_ISDIR(st.stx_mode))
                continue;
            CFoundFile file;
            file.name = fullPath ? (folder == "/" ? "/" + name : folder + "/" + name) : name;
            file.creationTime = ToTime((st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_ctime);
            file.lastAccessTime = ToTime(st.stx_atime);
            file.lastWriteTime = ToTime(st.stx_mtime);
            file.size = st.stx_size;
            found.push_back(std::move(file));
        }
        // One folder's entries in name order, whatever order the file system keeps.
        std::sort(found.begin(), found.end(), [](const CFoundFile& a, const CFoundFile& b) {
            return bkit::CompareNoCase(a.name, b.name) < 0;
        });
        for (CFoundFile& f : found)
            m_files.push_back(std::move(f));
    }
    return true;
}

bool CFileFinder::Sort(int kind, bool descending)
{
    const auto byKey = [descending](auto key) {
        return [descending, key](const CFoundFile& a, const CFoundFile& b) {
            return descending ? key(b, a) : key(a, b);
        };
    };
    switch (kind) {
    case kByName:
        std::stable_sort(m_files.begin(), m_files.end(), byKey([](const CFoundFile& a, const CFoundFile& b) {
                             return bkit::CompareNoCase(a.name, b.name) < 0;
                         }));
        break;
    case kByLastWrite:
        std::stable_sort(m_files.begin(), m_files.end(), byKey([](const CFoundFile& a, const CFoundFile& b) {
                             return a.lastWriteTime < b.lastWriteTime;
                         }));
        break;
    case kByCreation:
        std::stable_sort(m_files.begin(), m_files.end(), byKey([](const CFoundFile& a, const CFoundFile& b) {
                             return a.creationTime < b.creationTime;
                         }));
        break;
    case kByLastAccess:
        std::stable_sort(m_files.begin(), m_files.end(), byKey([](const CFoundFile& a, const CFoundFile& b) {
                             return a.lastAccessTime < b.lastAccessTime;
                         }));
        break;
    case kBySize:
        std::stable_sort(m_files.begin(), m_files.end(),
                         byKey([](const CFoundFile& a, const CFoundFile& b) { return a.size < b.size; }));
        break;
    default: break;
    }
    return true;
}
