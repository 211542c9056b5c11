#pragma once

#include <fstream>
#include <string>
#include <string_view>

namespace appbsdl {

// Blanks (and line ends) off both ends.
std::string Trim(const std::string& text);
std::string_view TrimView(std::string_view text);
// The text trimmed and in capitals, into out (which keeps its room).
void TrimUpperInto(std::string_view text, std::string& out);
// The text begins with the letters of `word` (lower case) in any case.
bool StartsWithNoCase(std::string_view text, std::string_view word);
std::string Upper(std::string text);
std::string Lower(std::string text);
// The extension after the last '.' (none: empty), as a file dialog gives it.
std::string Extension(const std::string& path);
bool EqualsNoCase(const std::string& a, const std::string& b);
bool ContainsNoCase(const std::string& text, const std::string& part);

// A text file read line by line, each line whole and without its end.
class LineReader {
public:
    explicit LineReader(const std::string& path) : m_in(path, std::ios::binary) {}
    bool IsOpen() const { return m_in.is_open(); }
    // False at the end of the file.
    bool Next(std::string& line);

private:
    std::ifstream m_in;
};

} // namespace appbsdl
