#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// One file found by CFileFinder.
struct CFoundFile {
    std::string name; // the bare file name, or the full path when asked
    std::chrono::system_clock::time_point creationTime;
    std::chrono::system_clock::time_point lastAccessTime;
    std::chrono::system_clock::time_point lastWriteTime;
    std::uint64_t size = 0;
};

// Lists the files of a folder (and, when recursive, of every folder below
// it) whose names match a pattern ("*" and "?", letters matched without
// regard to case), and sorts them. The lists grow with each SetFolder and
// FindFiles until cleared.
class CFileFinder {
public:
    enum SortKind : int { kByName = 1, kByLastWrite = 2, kByCreation = 3, kByLastAccess = 4, kBySize = 5 };

    CFileFinder() = default;
    virtual ~CFileFinder();

    // Set before SetFolder.
    bool& Recursive() { return m_recursive; }

    // Adds the folder's subfolders (recursive only: the deepest first), then
    // the folder itself, to the folders searched; trailing "/" are dropped.
    bool SetFolder(const std::string& folder);
    // Searches every listed folder; false as soon as one that exists cannot
    // be listed. A folder that does not exist adds nothing.
    bool FindFiles(const std::string& pattern, bool fullPath);
    // Any other kind leaves the list as it is.
    bool Sort(int kind, bool descending);

    void ClearFiles() { m_files.clear(); }
    void ClearFolders() { m_folders.clear(); }

    std::vector<CFoundFile>& GetFiles() { return m_files; }
    const std::vector<std::string>& GetFolders() const { return m_folders; }
    const std::string& GetRootFolder() const { return m_root; }

private:
    bool m_recursive = false;
    std::string m_root;
    std::vector<std::string> m_folders;
    std::vector<CFoundFile> m_files;
};
