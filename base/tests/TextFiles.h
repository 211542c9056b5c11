#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A test's own files read and written whole, bytes as they stand.
namespace testsupport {

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The folder is made when missing.
inline void WriteText(const std::string& path, const std::string& text)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent);
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace testsupport
