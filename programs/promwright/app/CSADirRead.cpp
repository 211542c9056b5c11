#include "programs/promwright/app/CSADirRead.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/FolderTree.h"

namespace fs = std::filesystem;

namespace promwright {

bool WildcardMatch(const char* pattern, const char* text)
{
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*text) {
        if (*pattern == '?' || (*pattern != '*' && *pattern == *text)) {
            ++pattern;
            ++text;
        } else if (*pattern == '*') {
            star = pattern++;
            resume = text;
        } else if (star) {
            pattern = star + 1;
            text = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

} // namespace promwright

namespace {

struct Listing {
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

// One folder's regular files and real subfolders (no links), each sorted
// without regard to case; empty when the folder cannot be read.
Listing List(const std::string& dir, const char* filter)
{
    Listing out;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec)
        return out;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        std::error_code sec;
        const fs::file_status st = it->symlink_status(sec);
        if (sec || fs::is_symlink(st))
            continue;
        const std::string name = it->path().filename().string();
        if (fs::is_directory(st))
            out.folders.push_back(name);
        else if (fs::is_regular_file(st) && (!filter || promwright::WildcardMatch(filter, name.c_str())))
            out.files.push_back(name);
    }
    auto byName = [](const std::string& a, const std::string& b) { return bkit::CompareNoCase(a, b) < 0; };
    std::sort(out.files.begin(), out.files.end(), byName);
    std::sort(out.folders.begin(), out.folders.end(), byName);
    return out;
}

std::string Join(const std::string& dir, const std::string& name)
{
    if (!dir.empty() && dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

std::string FindIn(const std::string& dir, const std::string& name, const char* filter, bool descend,
                   const char* deeperFilter)
{
    const Listing l = List(dir, filter);
    if (std::find(l.files.begin(), l.files.end(), name) != l.files.end())
        return Join(dir, name);
    if (!descend)
        return {};
    for (const std::string& sub : l.folders) {
        std::string found = FindIn(Join(dir, sub), name, deeperFilter, true, nullptr);
        if (!found.empty())
            return found;
    }
    return {};
}

void Collect(const std::string& dir, const std::string& pattern, std::vector<std::string>& names)
{
    const Listing l = List(dir, pattern.c_str());
    names.insert(names.end(), l.files.begin(), l.files.end());
    for (const std::string& sub : l.folders)
        Collect(Join(dir, sub), pattern, names);
}

} // namespace

std::string CSADirRead::FindFile(const std::string& name, const char* filter) const
{
    std::error_code ec;
    if (m_root.empty() || !fs::is_directory(m_root, ec))
        return {};
    // The filter narrows the root's listing and its direct subfolders'.
    return FindIn(m_root, name, filter, true, filter);
}

std::vector<std::string> CSADirRead::FindFiles(const std::string& pattern)
{
    m_names.clear();
    std::error_code ec;
    if (m_root.empty() || !fs::is_directory(m_root, ec))
        return {};
    Collect(m_root, pattern, m_names);
    std::sort(m_names.begin(), m_names.end());
    return m_names;
}
