#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bkittest {

// Paths that open for reading but are no regular file: an endless device, a
// FIFO that nobody writes (opening it blocking would hang the test) and a
// directory. Removed at the end of the test.
class NonRegularFiles {
public:
    NonRegularFiles()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "nonregular.XXXXXX").string();
        m_dir = ::mkdtemp(pattern.data());
        m_fifo = m_dir + "/fifo";
        ::mkfifo(m_fifo.c_str(), 0600);
    }
    ~NonRegularFiles()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    NonRegularFiles(const NonRegularFiles&) = delete;
    NonRegularFiles& operator=(const NonRegularFiles&) = delete;

    std::vector<std::string> Paths() const { return {"/dev/zero", m_fifo, m_dir}; }
    const std::string& Dir() const { return m_dir; }

private:
    std::string m_dir;
    std::string m_fifo;
};

} // namespace bkittest
