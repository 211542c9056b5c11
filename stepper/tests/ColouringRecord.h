#pragma once

// A dialect's colouring held against a record of it: single lines with the
// state they start in, the state they leave and their blocks; whole files
// as a digest of every line's colouring, each line starting in the state
// the one before left.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "base/tests/TextFiles.h"
#include "widgets/models/TextBuffer.h"

namespace testsupport {

// "out|start:colour start:colour ..." of one line; `leaves` gets the state
// the line leaves.
inline std::string Colouring(const widgets::TextDialect& dialect, std::uint32_t state, std::string_view line,
                             std::uint32_t* leaves = nullptr)
{
    std::vector<widgets::ColorBlock> blocks;
    const std::uint32_t next = dialect.ScanLineColors(state, line, &blocks);
    if (leaves)
        *leaves = next;
    std::string out = std::to_string(next) + "|";
    for (const widgets::ColorBlock& b : blocks)
        out += std::to_string(b.start) + ":" + std::to_string(b.color) + " ";
    // The state alone must not differ from the state with blocks.
    if (dialect.ScanLineColors(state, line, nullptr) != next)
        out += "(another state without blocks)";
    return out;
}

// Every line of a text (split at LF, a CR before it dropped) folded into
// an FNV-1a digest, printed in hex.
inline std::string ColouringDigest(const widgets::TextDialect& dialect, std::string_view text)
{
    std::uint64_t hash = 14695981039346656037ull;
    std::uint32_t state = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        for (char c : Colouring(dialect, state, line, &state) + "\n")
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        start = end + 1;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

// A line of a record kept with "\\", "\t" and other control characters
// as escapes, so that a record stays one line a case.
inline std::string Unescape(std::string_view s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char e = s[++i];
        if (e == 't')
            out += '\t';
        else if (e == 'x' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else
            out += e;
    }
    return out;
}

// Every entry of a record file holds: "line", the state, the escaped line
// and its colouring; "file", its root ("src": the tree, "testdata": the
// shared test data), the path below it and the digest. The shared test
// data's files are skipped, said, where that folder is absent.
inline void ExpectColouringRecord(const widgets::TextDialect& dialect, const std::string& recordPath)
{
    const bool shared = std::filesystem::is_directory(TARKON_TESTDATA_DIR);
    std::ifstream record(recordPath);
    ASSERT_TRUE(record) << recordPath;
    std::string entry;
    int checked = 0;
    while (std::getline(record, entry)) {
        if (entry.empty() || entry[0] == '#')
            continue;
        std::vector<std::string> f;
        std::size_t start = 0;
        for (std::size_t tab; (tab = entry.find('\t', start)) != std::string::npos; start = tab + 1)
            f.push_back(entry.substr(start, tab - start));
        f.push_back(entry.substr(start));
        ASSERT_EQ(f.size(), 4u) << entry;
        ++checked;
        if (f[0] == "line") {
            EXPECT_EQ(Colouring(dialect, static_cast<std::uint32_t>(std::stoul(f[1])), Unescape(f[2])), f[3])
                << "the line \"" << f[2] << "\" from state " << f[1];
        } else if (f[1] == "src" || shared) {
            const std::string path = (f[1] == "src" ? TARKON_SOURCE_DIR : TARKON_TESTDATA_DIR) + ("/" + f[2]);
            ASSERT_TRUE(std::filesystem::exists(path)) << path;
            EXPECT_EQ(ColouringDigest(dialect, ReadText(path)), f[3]) << path;
        }
    }
    EXPECT_GT(checked, 0) << "an empty record " << recordPath;
    if (!shared)
        GTEST_SKIP() << "the shared test data's files not checked: no " << TARKON_TESTDATA_DIR;
}

} // namespace testsupport
