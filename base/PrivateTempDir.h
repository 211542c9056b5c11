#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

// A private folder (mode 0700, a name no one else can take) under the
// temporary directory, for files a run makes only for itself; removed with
// everything in it when the object goes. Header-only, so that the programs
// that link little of the suite use it as well.
namespace bkit {

class PrivateTempDir {
public:
    explicit PrivateTempDir(const char* prefix = "tarkon")
    {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec)
            base = "/tmp";
        std::string pattern = (base / (std::string(prefix) + ".XXXXXX")).string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~PrivateTempDir()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;

    // Empty when the folder could not be made.
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace bkit
