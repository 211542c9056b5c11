#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/PrivateTempDir.h"

namespace fleettest {

// A private folder of the test (mkdtemp), removed with its content.
class Folder {
public:
    Folder() : m_dir("fleet") {}
    const std::string& Path() const { return m_dir.Path(); }
    std::string File(const std::string& name) const { return m_dir.Path() + "/" + name; }

private:
    bkit::PrivateTempDir m_dir;
};

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Where the programs and their data files lie in the build tree.
inline std::string BinDir() { return TARKON_BIN_DIR; }

inline int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

} // namespace fleettest
