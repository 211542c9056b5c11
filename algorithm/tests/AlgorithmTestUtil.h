#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace algotest {

namespace fs = std::filesystem;

inline const std::string kDataDir = TARKON_SOURCE_DIR "/data";
inline const std::string kAlgorithmDir = TARKON_SOURCE_DIR "/data/DataBase/Algorithms";
inline const std::string kFixtures = TARKON_SOURCE_DIR "/algorithm/tests/data";

// A directory of its own for one test, removed with everything in it.
class TempDir {
public:
    explicit TempDir(const std::string& tag)
    {
        static int serial = 0;
        m_path = fs::temp_directory_path() /
                 ("algorithm_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The SVF files every SVF reader of the suite must take: the ones this
// project's tests play, and the third-party ones when they are there.
inline std::vector<std::string> KnownGoodSvfFiles()
{
    std::vector<std::string> files = {TARKON_SOURCE_DIR "/sim/tests/data/program_u3.svf"};
    const fs::path shared = TARKON_TESTDATA_DIR "/svf";
    if (!fs::is_directory(shared)) {
        std::cout << "[ note ] " << shared << " is absent: only this project's SVF files are used\n";
        return files;
    }
    for (const auto& entry : fs::directory_iterator(shared))
        if (entry.path().extension() == ".svf")
            files.push_back(entry.path().string());
    return files;
}

} // namespace algotest
