#include "platform/system/Settings.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "base/BFile.h"
#include "base/Blanks.h"
#include "platform/system/SettingsCheck.h"
#include "base/FileDoor.h"
#include "platform/filewriter/AtomicFile.h"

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

bool BadName(std::string_view name)
{
    name = bkit::TrimSpace(name);
    return name.empty() || name.find_first_of("=[]\r\n") != std::string_view::npos;
}

// Holds an advisory lock for as long as it lives.
class FileLock {
public:
    explicit FileLock(const std::string& path)
    {
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

struct IniLine {
    std::string_view text; // without its line end
    std::string_view end;  // "\r\n", "\n" or nothing (the last line)
};

std::vector<IniLine> SplitLines(std::string_view text)
{
    std::vector<IniLine> lines;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        std::string_view end;
        if (nl != std::string_view::npos) {
            const std::size_t endStart = !line.empty() && line.back() == '\r' ? nl - 1 : nl;
            end = text.substr(endStart, nl + 1 - endStart);
            line = text.substr(0, endStart);
            text.remove_prefix(nl + 1);
        } else {
            text = {};
        }
        lines.push_back({line, end});
    }
    return lines;
}

// The section a line opens, as the reader takes it; none for other lines.
std::optional<std::string> SectionOf(std::string_view line)
{
    line = bkit::TrimSpace(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return Lower(bkit::TrimSpace(line.substr(1, close - 1)));
}

// Whether a line is a value line of key, as the reader takes it.
bool IsKeyLine(std::string_view line, const std::string& key)
{
    line = bkit::TrimSpace(line);
    if (line.empty() || line.front() == ';' || line.front() == '#' || line.front() == '[')
        return false;
    const std::size_t eq = line.find('=');
    return eq != std::string_view::npos && Lower(bkit::TrimSpace(line.substr(0, eq))) == key;
}

// A write that failed, told to the settings check that stands (false).
bool Refused(const std::string& why)
{
    SettingsCheck::NoteFailure(why);
    return false;
}

bool Fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

// The text of the file with the value set; see WriteValue.
std::string WithValue(std::string_view old, std::string_view sectionName, std::string_view keyName,
                      const std::string& value)
{
    const std::string section = Lower(bkit::TrimSpace(sectionName));
    const std::string key = Lower(bkit::TrimSpace(keyName));
    // The name as the caller gives it: a leading blank is part of some
    // names (" Free Disk Space"); the reader finds the line either way.
    const std::string newLine = std::string(keyName) + "=" + value;
    const std::vector<IniLine> lines = SplitLines(old);
    const std::string_view eol = old.find("\r\n") != std::string_view::npos || old.find('\n') == std::string_view::npos
                                     ? std::string_view("\r\n")
                                     : std::string_view("\n");

    std::string current; // values before any section line belong to ""
    std::size_t replace = lines.size();
    std::size_t insertAfter = lines.size(); // last value line of the section's first block
    bool inFirstBlock = false;
    bool sectionSeen = section.empty();
    if (section.empty())
        inFirstBlock = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (std::optional<std::string> s = SectionOf(lines[i].text)) {
            current = *s;
            inFirstBlock = !sectionSeen && current == section;
            if (inFirstBlock) {
                sectionSeen = true;
                insertAfter = i;
            }
            continue;
        }
        if (current != section)
            continue;
        if (IsKeyLine(lines[i].text, key)) {
            replace = i;
            break;
        }
        if (inFirstBlock && !bkit::TrimSpace(lines[i].text).empty())
            insertAfter = i;
    }

    std::string out;
    out.reserve(old.size() + newLine.size() + section.size() + 8);
    const auto put = [&out, eol](const IniLine& line, bool forceEnd) {
        out += line.text;
        out += line.end.empty() && forceEnd ? eol : line.end;
    };
    if (replace < lines.size()) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i == replace)
                put({newLine, lines[i].end}, false);
            else
                put(lines[i], false);
        }
        return out;
    }
    if (sectionSeen && !(section.empty() && insertAfter == lines.size())) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            put(lines[i], i == insertAfter);
            if (i == insertAfter)
                put({newLine, eol}, true);
        }
        return out;
    }
    if (section.empty()) {
        // Values of no section stand before the first section line.
        out += newLine;
        out += eol;
        out += old;
        return out;
    }
    for (const IniLine& line : lines)
        put(line, true);
    if (!lines.empty() && !bkit::TrimSpace(lines.back().text).empty())
        out += eol;
    out += "[";
    out += bkit::TrimSpace(sectionName);
    out += "]";
    out += eol;
    out += newLine;
    out += eol;
    return out;
}

bool CheckNames(std::string_view section, std::string_view key, std::string* error)
{
    if (BadName(key) || (!bkit::TrimSpace(section).empty() && BadName(section)))
        return Fail(error, "a section or key name that an ini file cannot hold");
    return true;
}

// The file and its lock's folder made, the lock taken.
bool LockFile(const std::string& path, std::optional<FileLock>& lock, std::string* error)
{
    if (path.empty())
        return Fail(error, "no settings file");
    const std::filesystem::path target(path);
    std::error_code ec;
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    lock.emplace(path + ".lock");
    if (!lock->Held())
        return Fail(error, path + ": cannot be locked: " + std::strerror(errno));
    return true;
}

bool ReadLocked(const std::string& path, std::string& text, std::string* error)
{
    std::error_code ec;
    text.clear();
    if (std::filesystem::exists(path, ec) && !bkit::ReadWholeFile(path, text))
        return Fail(error, path + ": cannot be read");
    return true;
}

// The whole text put into the file whose lock the caller holds.
bool ReplaceLocked(const std::string& path, const std::string& text, std::string* error)
{
    AtomicFile out;
    // The settings store writes the suite's settings; a file the process
    // has in use otherwise (a chain, a data file) is still refused.
    if (!out.Open(path, bkit::WritePermit::Settings()))
        return Fail(error, out.GetError());
    if (std::fwrite(text.data(), 1, text.size(), out.Stream()) != text.size()) {
        out.Discard();
        return Fail(error, path + ": cannot be written");
    }
    if (!out.Commit())
        return Fail(error, out.GetError());
    return true;
}

// The text with one value set, its line breaks made blanks.
std::string WithFlatValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value)
{
    std::string flat(value);
    for (char& c : flat) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return WithValue(text, section, key, flat);
}

// The new text put into the file whose lock the caller holds. A file that
// already holds it is left as it is, but only where it could be replaced:
// callers learn from the answer whether their next values reach the file.
bool ReplaceChanged(const std::string& path, const std::string& old, const std::string& text, std::string* error)
{
    if (text != old)
        return ReplaceLocked(path, text, error);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) != 0)
        return Fail(error, path + ": cannot be written: " + std::strerror(errno));
    return true;
}

} // namespace

bool Settings::RewriteFile(const std::string& path, const std::function<bool(std::string& text)>& change,
                           std::string* error)
{
    std::string why;
    std::string* e = error ? error : &why;
    std::optional<FileLock> lock;
    std::string text;
    if (!LockFile(path, lock, e) || !ReadLocked(path, text, e))
        return Refused(*e);
    const std::string old = text;
    if (!change(text))
        return Fail(e, path + ": nothing to write");
    return ReplaceChanged(path, old, text, e) || Refused(*e);
}

bool Settings::WriteValue(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view value, std::string* error)
{
    std::string why;
    std::string* e = error ? error : &why;
    if (path.empty()) {
        Fail(e, "no settings file");
        return Refused(*e);
    }
    if (!CheckNames(section, key, e))
        return Refused(*e);
    std::optional<FileLock> lock;
    std::string old;
    if (!LockFile(path, lock, e) || !ReadLocked(path, old, e))
        return Refused(*e);
    return ReplaceChanged(path, old, WithFlatValue(old, section, key, value), e) || Refused(*e);
}

bool Settings::UpdateValues(const std::string& path,
                            const std::function<std::vector<Value>(const Settings&)>& change, std::string* error)
{
    std::string why;
    std::string* e = error ? error : &why;
    std::optional<FileLock> lock;
    std::string text;
    if (!LockFile(path, lock, e) || !ReadLocked(path, text, e))
        return Refused(*e);
    Settings current;
    current.Parse(text);
    // All the values go into one new text, written once.
    std::string updated = text;
    for (const Value& v : change(current)) {
        if (!CheckNames(v.section, v.key, e))
            return Refused(*e);
        updated = WithFlatValue(updated, v.section, v.key, v.value);
    }
    return ReplaceChanged(path, text, updated, e) || Refused(*e);
}

std::string Settings::ConfigDirectory()
{
    return bkit::UserConfigDirectory();
}

std::string Settings::StateDirectory()
{
    return bkit::UserStateDirectory();
}

std::string Settings::WorkingDirectory(const std::string& profilePath, const std::string& programDir)
{
    Settings profile;
    std::string working;
    if (!profilePath.empty() && profile.Load(profilePath))
        working = profile.GetText("Directory", "Working Directory").value_or("");
    return working.empty() ? DefaultWorkingDirectory(programDir) : working;
}

std::string Settings::DefaultWorkingDirectory(const std::string& programDir)
{
    // A program's folder (a build tree, an install) is shared by every user
    // and often read-only: each user gets a folder of their own that no
    // other user can read.
    const std::string state = StateDirectory();
    if (state.empty())
        return programDir;
    const std::string dir = state + "/tarkon";
    std::error_code ec;
    std::filesystem::create_directories(state, ec);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return programDir;
    return dir;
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
