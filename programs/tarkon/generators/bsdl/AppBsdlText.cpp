/*
 * Trims, folds and compares text, and reads files line by line, for the code that reads and writes
 * BSDL. TrimView finds the ends, and Trim and TrimUpperInto copy what it returns. Comparisons that
 * ignore case fold both sides with Lower, except StartsWithNoCase, which goes letter by letter
 * without a copy.
 */
#include "programs/tarkon/generators/bsdl/AppBsdlText.h"

#include <algorithm>
#include <cctype>

namespace appbsdl {

// The result points into the caller's text and must not outlive it. Text of blanks alone gives an
// empty view.
std::string_view TrimView(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

std::string Trim(const std::string& text)
{
    return std::string(TrimView(text));
}

void TrimUpperInto(std::string_view text, std::string& out)
{
    out.assign(TrimView(text));
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
}

bool StartsWithNoCase(std::string_view text, std::string_view word)
{
    if (text.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i])
            return false;
    return true;
}

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Extension(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot in a folder name does not count: "a.b/file" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    return Lower(a) == Lower(b);
}

bool ContainsNoCase(const std::string& text, const std::string& part)
{
    return Lower(text).find(Lower(part)) != std::string::npos;
}

bool LineReader::Next(std::string& line)
{
    if (!std::getline(m_in, line))
        return false;
    // The file is opened in binary mode, so the '\r' of a CR LF end is still there.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

} // namespace appbsdl
