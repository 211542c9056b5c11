#pragma once

// Goldens of what a run wrote or moved: one "name value" line per case in a
// text file under a module's tests/data/. A test compares what it computes
// with the file; with TARKON_RECORD_GOLDENS=1 in the environment it writes
// the values anew instead (from the build whose behaviour is the reference).
// Large outputs are kept as a digest, small ones may be kept as they are.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

namespace goldens {

// FNV-1a, 64 bits, as 16 hex digits.
inline std::string Digest(std::string_view bytes)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

class GoldenFile {
public:
    explicit GoldenFile(std::string path) : m_path(std::move(path))
    {
        const char* record = std::getenv("TARKON_RECORD_GOLDENS");
        m_recording = record && std::string(record) == "1";
        // Recording keeps what the other tests of the file recorded.
        std::ifstream in(m_path, std::ios::binary);
        EXPECT_TRUE(in || m_recording) << "no goldens in " << m_path;
        for (std::string line; std::getline(in, line);) {
            const std::size_t space = line.find(' ');
            if (space != std::string::npos)
                m_values[line.substr(0, space)] = line.substr(space + 1);
        }
    }
    ~GoldenFile()
    {
        if (!m_recording)
            return;
        std::ofstream out(m_path, std::ios::binary);
        for (const auto& [name, value] : m_values)
            out << name << ' ' << value << '\n';
    }
    GoldenFile(const GoldenFile&) = delete;
    GoldenFile& operator=(const GoldenFile&) = delete;

    // `value` holds no line feed.
    void Check(const std::string& name, const std::string& value)
    {
        if (m_recording) {
            m_values[name] = value;
            return;
        }
        const auto it = m_values.find(name);
        if (it == m_values.end()) {
            ADD_FAILURE() << "no golden for " << name << " in " << m_path;
            return;
        }
        EXPECT_EQ(value, it->second) << name;
    }

private:
    std::string m_path;
    bool m_recording = false;
    std::map<std::string, std::string> m_values;
};

} // namespace goldens
