#include "platform/system/Settings.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <cstdlib>

#include "base/BFile.h"
#include "base/Blanks.h"

namespace platform {
namespace {

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

const char* Env(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// Decimal, or hexadecimal after "0x": a leading zero does not make octal.
int Base(const std::string& text)
{
    std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    return text.size() > i + 1 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') ? 16 : 10;
}

bool LeadingBlank(const std::string& text)
{
    const char c = text.front();
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

} // namespace

std::string Settings::ConfigDirectory()
{
    if (const char* xdg = Env("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return xdg;
    if (const char* home = Env("HOME"))
        return std::string(home) + "/.config";
    return {};
}

std::string Settings::UserFile(const std::string& name)
{
    const std::string dir = ConfigDirectory();
    if (dir.empty())
        return {};
    return dir + "/tarkon/" + name;
}

Settings Settings::ForUser(const std::string& name)
{
    Settings settings;
    const std::string path = UserFile(name);
    if (!path.empty())
        settings.Load(path);
    return settings;
}

bool Settings::Load(const std::string& path)
{
    m_values.clear();
    // A directory opens for reading on Linux but holds no settings.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return false;
    std::string text;
    if (!bkit::ReadWholeFile(path, text))
        return false;
    Parse(text);
    return true;
}

void Settings::Parse(std::string_view text)
{
    m_values.clear();
    std::string section;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = bkit::TrimSpace(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close != std::string_view::npos)
                section = Lower(bkit::TrimSpace(line.substr(1, close - 1)));
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view key = bkit::TrimSpace(line.substr(0, eq));
        if (key.empty())
            continue;
        // The first of two equal keys holds, as the profile reads them.
        m_values.emplace(section + '\n' + Lower(key), std::string(bkit::TrimSpace(line.substr(eq + 1))));
    }
}

std::string Settings::Key(std::string_view section, std::string_view key)
{
    return Lower(bkit::TrimSpace(section)) + '\n' + Lower(bkit::TrimSpace(key));
}

bool Settings::Has(std::string_view section, std::string_view key) const
{
    return m_values.count(Key(section, key)) != 0;
}

std::optional<std::string> Settings::GetText(std::string_view section, std::string_view key) const
{
    const auto it = m_values.find(Key(section, key));
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

std::optional<bool> Settings::ParseBool(const std::string& text)
{
    const std::string t = Lower(text);
    if (t == "1" || t == "true" || t == "yes" || t == "on")
        return true;
    if (t == "0" || t == "false" || t == "no" || t == "off")
        return false;
    return std::nullopt;
}

std::optional<std::int64_t> Settings::ParseSigned(const std::string& text)
{
    if (text.empty() || LeadingBlank(text))
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, Base(text));
    if (errno != 0 || end == text.c_str() || *end != '\0')
        return std::nullopt;
    return static_cast<std::int64_t>(v);
}

std::optional<std::uint64_t> Settings::ParseUnsigned(const std::string& text)
{
    // strtoull skips blanks, accepts a minus sign and wraps; a negative
    // count is no count.
    if (text.empty() || LeadingBlank(text) || text.front() == '-')
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), &end, Base(text));
    if (errno != 0 || end == text.c_str() || *end != '\0')
        return std::nullopt;
    return static_cast<std::uint64_t>(v);
}

std::optional<double> Settings::ParseDouble(const std::string& text)
{
    // A point is the decimal separator whatever the locale; "inf" and "nan"
    // are no values.
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && *begin == '-')
            return std::nullopt;
    }
    if (begin == end)
        return std::nullopt;
    double v = 0.0;
    const auto res = std::from_chars(begin, end, v);
    if (res.ec != std::errc() || res.ptr != end || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace platform
