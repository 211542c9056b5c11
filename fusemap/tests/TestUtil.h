/*
 * Gives the tests their file access, a scratch directory and small parsers for fuse files.
 * Fixtures are read from the source tree and copied into a TempDir, so a test works on its own
 * copy. The record and JEDEC parsers turn text into vectors of 0 and 1, which Bits renders as a
 * string for comparing and printing.
 */
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fmaptest {

inline std::string DataDir()
{
    return std::string(TARKON_SOURCE_DIR) + "/fusemap/tests/data";
}
inline std::string Data(const std::string& name)
{
    return DataDir() + "/" + name;
}

inline std::string ReadFile(const std::string& path)
{
    // Binary mode keeps every byte, and a file that cannot be opened gives an empty string, not an
    // error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

// A scratch directory removed with its contents.
class TempDir {
public:
    TempDir()
    {
        std::string t = (std::filesystem::temp_directory_path() / "fmaptest.XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs a writable buffer that
        // ends in a null.
        std::vector<char> buf(t.begin(), t.end());
        buf.push_back('\0');
        m_path = ::mkdtemp(buf.data());
    }
    ~TempDir()
    {
        // The error code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }
    std::vector<std::string> Files() const
    {
        // Holds bare names of direct entries, in an order the file system chooses; sort them
        // before comparing with a fixed list.
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(m_path))
            out.push_back(e.path().filename().string());
        return out;
    }

private:
    std::string m_path;
};

// A copy of a fixture in a scratch directory, so that files written beside it stay there.
inline std::string CopyData(const TempDir& dir, const std::string& name)
{
    WriteFile(dir / name, ReadFile(Data(name)));
    return dir / name;
}

// The row records of a ".tdi", ".tdo" or ".msk" file: row number to bits in file order.
inline std::map<long, std::vector<int>> ParseRecords(const std::string& text)
{
    std::map<long, std::vector<int>> rows;
    std::size_t pos = 0;
    while ((pos = text.find("Row ", pos)) != std::string::npos) {
        pos += 4;
        long row = std::strtol(text.c_str() + pos, nullptr, 10);
        std::size_t w = text.find("Width ", pos);
        long width = std::strtol(text.c_str() + w + 6, nullptr, 10);
        // Bits are taken only after the line that holds the width, so digits of the row header are
        // not mistaken for them.
        std::size_t p = text.find('\n', w);
        std::vector<int> bits;
        // The width ends a row, not the line end, so bits may wrap: width 4 over the lines "10"
        // and "01" gives 1, 0, 0, 1.
        while (p < text.size() && static_cast<long>(bits.size()) < width) {
            char c = text[p++];
            if (c == '0' || c == '1')
                bits.push_back(c - '0');
        }
        // A row number that occurs again replaces the earlier record.
        rows[row] = bits;
        pos = p;
    }
    return rows;
}

// The fuses of a JEDEC file's F and L fields, and the digits of a letter field.
inline std::vector<int> JedecFuses(const std::string& text, long count)
{
    // Fuses that no field names stay 0. The count must be greater than the highest fuse address in
    // the text.
    std::vector<int> f(static_cast<std::size_t>(count), 0);
    std::size_t i = text.find('\x02');
    std::size_t end = text.find('\x03');
    // The first '*' after the start character closes the header, whose free text must not be read
    // as fields.
    i = text.find('*', i);
    while (i < end) {
        ++i;
        while (i < end && (text[i] == '\r' || text[i] == '\n' || text[i] == ' '))
            ++i;
        char c = text[i];
        if (c == 'F') {
            // The default covers the whole map, so it must precede the L fields; a later one would
            // overwrite them.
            std::fill(f.begin(), f.end(), text[i + 1] - '0');
        } else if (c == 'L') {
            char* e = nullptr;
            long n = std::strtol(text.c_str() + i + 1, &e, 10);
            // Steps past the address so that its digits are not stored as fuses: "L0008 101*" sets
            // fuses 8, 9 and 10 to 1, 0 and 1.
            i = static_cast<std::size_t>(e - text.c_str());
            for (; text[i] != '*'; ++i)
                if (text[i] == '0' || text[i] == '1')
                    f[static_cast<std::size_t>(n++)] = text[i] - '0';
            continue;
        }
        i = text.find('*', i);
    }
    return f;
}

// Returns the first field with this letter, keeping only its 0 and 1 characters. An empty result
// means either no such field or one without those digits.
inline std::string JedecField(const std::string& text, char letter)
{
    std::size_t end = text.find('\x03');
    for (std::size_t i = text.find('*'); i < end; i = text.find('*', i + 1)) {
        std::size_t j = i + 1;
        while (j < end && (text[j] == '\r' || text[j] == '\n' || text[j] == ' '))
            ++j;
        if (j < end && text[j] == letter) {
            std::string digits;
            for (std::size_t k = j + 1; k < end && text[k] != '*'; ++k)
                if (text[k] == '0' || text[k] == '1')
                    digits += text[k];
            return digits;
        }
    }
    return "";
}

inline std::string Bits(const std::vector<int>& v)
{
    std::string s;
    for (int b : v)
        s += static_cast<char>('0' + b);
    return s;
}

} // namespace fmaptest
