#pragma once

#include <string>
#include <vector>

// Finds files somewhere below a root folder: one file by its exact name, or
// the names of all files matching a wildcard pattern. A folder's own files
// come before its subfolders, subfolders in name order without regard to
// case, depth first. Links are not followed; a folder that cannot be read
// is skipped.
class CSADirRead {
public:
    CSADirRead() = default;
    virtual ~CSADirRead() = default;

    void SetDirectory(const std::string& root) { m_root = root; }
    const std::string& GetDirectory() const { return m_root; }

    // The full path of the first file called exactly name; filter (a
    // wildcard, null for none) narrows the listings of the root and its
    // direct subfolders. Empty when there is none.
    std::string FindFile(const std::string& name, const char* filter = nullptr) const;
    // The names (no folder) of all matching files, sorted ascending.
    std::vector<std::string> FindFiles(const std::string& pattern);

private:
    std::string m_root;
    std::vector<std::string> m_names;
};

namespace promwright {

// Shell-style wildcard match ("*" any run, "?" one character), exact case.
bool WildcardMatch(const char* pattern, const char* text);

} // namespace promwright
