#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chain/XcfCodec.h"
#include "chain/XcfProject.h"

namespace xcftest {

inline std::string DataFile(const char* name)
{
    return std::string(TARKON_SOURCE_DIR) + "/chain/tests/data/" + name;
}

// The directory holding the message catalogue and the DTD.
inline const char* ProgramDir() { return TARKON_BIN_DIR; }

std::string Slurp(const std::filesystem::path& path);
void Spit(const std::filesystem::path& path, const std::string& bytes);

// A fresh directory removed at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    std::filesystem::path operator/(const char* name) const { return m_path / name; }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

struct ReadResult {
    int rc = 0;
    std::unique_ptr<XcfProject> project; // a deep copy, as programs keep it
    std::vector<std::string> errors;
};

ReadResult ReadChainFile(const std::string& path);
// Writes the project as the programs do; the codec's result.
int WriteChainFile(const XcfProject* project, const std::string& path, std::vector<std::string>* errors = nullptr);

} // namespace xcftest
