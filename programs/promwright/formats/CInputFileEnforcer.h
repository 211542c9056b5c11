#pragma once

#include <string>
#include <vector>

// The file rules of a generator's inputs or outputs: file types of one or
// two extensions (with their ".", kept in lower case), each allowing a
// number of files, and a maximum number of files in all.
class CInputFileEnforcer {
public:
    void Clear();
    // count files of ext (or of ext2 as well); raises the maximum by count.
    void AddFileType(int count, const char* ext, const char* ext2 = nullptr);
    void SetMaxFileCount(int count) { m_max = count; }
    int GetMaxFileCount() const { return m_max; }
    int GetExtensionCount() const;
    // The index-th extension over all types in order; null past the end.
    const char* GetExtension(int index) const;
    bool IsSupportedFile(const std::string& path) const;
    // True when the path's type still has room beside the present files.
    bool HasRoomFor(const std::string& path, const std::vector<std::string>& present) const;
    // "Data File (*.a; *.b)".
    void GetFileFilter(std::string& filter) const;

private:
    struct FileType {
        std::vector<std::string> extensions;
        int count;
    };
    const FileType* TypeOf(const std::string& ext) const;

    std::vector<FileType> m_types;
    int m_max = 0;
};

// The name's extension from its last ".", the dot kept, blanks stripped,
// case kept; empty without a ".".
void GetFileExtension(const std::string& name, std::string& ext);
// The same in lower case.
std::string LowerFileExtension(const std::string& name);
// The name without its extension (a "." that is the first character is no
// extension).
std::string WithoutExtension(const std::string& name);
