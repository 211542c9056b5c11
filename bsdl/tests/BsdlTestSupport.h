/*
 * Shared helpers for the BSDL tests: a scratch directory tied to the running test, whole-file
 * reading, lookup of optional vendor files, and a parser kept together with its return codes.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bsdl/BScanParser.h"

namespace bsdltest {

// A directory of its own for one test, removed with it.
class TempDir {
public:
    TempDir()
    {
        // Test info exists only while a test runs, so a TempDir must be created inside one.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = std::filesystem::temp_directory_path() /
                 ("bsdl_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" + std::to_string(::getpid()));
        // Clears what an earlier holder of the same name left behind.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

    std::string Write(const std::string& name, const std::string& text) const
    {
        // Binary mode keeps line ends as given; the stream closes on return, so the caller finds a
        // complete file.
        std::ofstream out(File(name), std::ios::binary);
        out << text;
        return File(name);
    }

private:
    std::filesystem::path m_path;
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The vendor file's path; empty (and the test skipped) where it is absent.
inline std::string VendorFile(const char* name)
{
    const std::string path = std::string(TARKON_TESTDATA_DIR) + "/bsdl/" + name;
    return std::filesystem::exists(path) ? path : std::string();
}

// A macro because GTEST_SKIP returns from the function it stands in, which has to be the test
// body.
#define SKIP_WITHOUT(path, name)                                                             \
    if ((path).empty())                                                                      \
    GTEST_SKIP() << "vendor BSDL file " << (name) << " is not in " TARKON_TESTDATA_DIR "/bsdl"

// A parser that has read a file: Initialize and Read results kept.
struct ReadResult {
    BScanParser parser;
    int init = 0;
    int read = 0;
};

inline void ReadBsdl(ReadResult& r, const std::string& path)
{
    r.init = r.parser.Initialize(path.c_str(), "");
    // A failed Initialize is copied into read, so a test that checks read alone still sees the
    // failure.
    r.read = r.init < 0 ? r.init : r.parser.Read();
}

} // namespace bsdltest
