/*
 * Keeps registry-like keys and values in an ini-style text file, m_file. A key is a section named
 * by root and path, such as [HKEY_CURRENT_USER\A\B], and a value is a name=data line in its body.
 * m_root and m_path select the key that the value calls work on. The file's text is not kept
 * between calls: reads parse it afresh, and changes go through Settings::RewriteFile. The typed
 * getters and setters rest on ReadValue and WriteValue, which use DecodeValue and EncodeValue to
 * turn text into a type with raw bytes and back.
 */
#include "platform/system/RegistryKey.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "base/BFile.h"
#include "base/Blanks.h"
#include "platform/system/Settings.h"

namespace {

// Longest text SetString takes, in bytes without the closing zero; GetString allows one byte more
// for that zero.
constexpr std::size_t kMaxString = 254;

// Folds ASCII letters only, whatever the locale, so bytes of UTF-8 sequences pass unchanged.
// Section and value names are compared in this form.
std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Null marks a root that is not supported; SetRoot and KeyExists use that as their validity test.
const char* RootName(HKEY root)
{
    switch (root) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS: return "HKEY_USERS";
    default: return nullptr;
    }
}

// A key path as sections name it: no backslashes at its ends; none when a
// section line could not hold it or a level is empty.
std::optional<std::string> CleanPath(std::string_view path)
{
    while (!path.empty() && path.front() == '\\')
        path.remove_prefix(1);
    while (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    // Brackets or line ends would break the section line, and two backslashes in a row mean an
    // empty level. So "\A\B\" gives "A\B", "A\\B" gives none, and a path of backslashes alone
    // gives the empty path, which stands for the root itself.
    if (path.find_first_of("[]\r\n") != std::string_view::npos || path.find("\\\\") != std::string_view::npos)
        return std::nullopt;
    return std::string(path);
}

// A value name as a line holds it; none for a name no line can hold.
std::optional<std::string> LineName(std::string_view name)
{
    // The unnamed default value is written as "@", because ValueOf takes no line with an empty
    // name.
    if (name.empty())
        return std::string("@");
    // These names would not come back as written: "=" ends the name early, blanks at the ends are
    // trimmed on reading, and a leading ";" or "#" makes the line a comment.
    if (name.find_first_of("=[]\r\n") != std::string_view::npos || bkit::TrimSpace(name) != name ||
        name.front() == ';' || name.front() == '#')
        return std::nullopt;
    return std::string(name);
}

// The registry file as lines, with the blocks of each section found.
struct RegistryText {
    std::vector<std::string> lines; // without line ends
    std::string eol = "\r\n";

    explicit RegistryText(std::string_view text)
    {
        // Only a text with LF and no CR-LF at all keeps LF; a mixed text is written back with
        // CR-LF throughout, and so is a new file.
        if (text.find("\r\n") == std::string_view::npos && text.find('\n') != std::string_view::npos)
            eol = "\n";
        while (!text.empty()) {
            const std::size_t nl = text.find('\n');
            std::string_view line = text.substr(0, nl);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            lines.emplace_back(line);
            // A line end at the very end of the text leaves nothing over, so it adds no empty last
            // line.
            text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        }
    }

    // Every line gets a line end, also a last one that had none when it was read.
    std::string Text() const
    {
        std::string out;
        for (const std::string& line : lines)
            out += line + eol;
        return out;
    }

    // The section a line opens, in lower case; none for other lines.
    static std::optional<std::string> SectionOf(std::string_view line)
    {
        line = bkit::TrimSpace(line);
        if (line.empty() || line.front() != '[')
            return std::nullopt;
        // The first "]" closes the name and what follows it is ignored. A line with "[" but no "]"
        // opens no section, and ValueOf does not take it for a value either.
        const std::size_t close = line.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        return Lower(bkit::TrimSpace(line.substr(1, close - 1)));
    }

    // The value line's name (lower case) and right-hand side; none for
    // comments, blank and section lines.
    static bool ValueOf(std::string_view line, std::string& name, std::string_view& rest)
    {
        // " Size = dword:10" gives the name "size" and the rest "dword:10". rest is a view into
        // line, so the line must outlive it. Blanks at the end stay in rest, for DecodeValue to
        // deal with.
        const std::string_view trimmed = bkit::TrimSpace(line);
        if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#' || trimmed.front() == '[')
            return false;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return false;
        name = Lower(bkit::TrimSpace(line.substr(0, eq)));
        rest = bkit::TrimStart(line.substr(eq + 1));
        return !name.empty();
    }

    // Line ranges [begin, end) of the bodies of every block of section.
    std::vector<std::pair<std::size_t, std::size_t>> Blocks(const std::string& section) const
    {
        // section must be in lower case, as SectionOf returns it. With the lines [A], x=1, [B],
        // [A], y=2, asking for "a" gives the ranges {1,2} and {4,5}: a key may be spread over
        // several blocks.
        std::vector<std::pair<std::size_t, std::size_t>> blocks;
        constexpr std::size_t none = static_cast<std::size_t>(-1);
        std::size_t open = none;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::optional<std::string> s = SectionOf(lines[i]);
            if (!s)
                continue;
            if (open != none)
                blocks.emplace_back(open, i);
            // The body starts on the line after the header. A section with another name sets open
            // back to none, so its lines belong to no range.
            open = *s == section ? i + 1 : none;
        }
        if (open != none)
            blocks.emplace_back(open, lines.size());
        return blocks;
    }

    std::set<std::string> Sections() const
    {
        // A set, so a section with several blocks counts once.
        std::set<std::string> names;
        for (const std::string& line : lines) {
            if (std::optional<std::string> s = SectionOf(line))
                names.insert(*s);
        }
        return names;
    }

    // The line of the first value called name (lower case) in section.
    std::optional<std::size_t> FindValue(const std::string& section, const std::string& name) const
    {
        // Blocks are searched in file order and the first match wins; a later line with the same
        // name is not looked at.
        for (const auto& [begin, end] : Blocks(section)) {
            for (std::size_t i = begin; i < end; ++i) {
                std::string n;
                std::string_view rest;
                if (ValueOf(lines[i], n, rest) && n == name)
                    return i;
            }
        }
        return std::nullopt;
    }
};

bool ReadText(const std::string& file, std::string& text)
{
    text.clear();
    std::error_code ec;
    // No file yet means an empty registry, not an error. False is left for a file that is there
    // but cannot be read.
    if (file.empty() || !std::filesystem::is_regular_file(file, ec))
        return true;
    return bkit::ReadWholeFile(file, text);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "01,00,ff" into bytes; false on anything else.
bool DecodeHexList(std::string_view text, std::string& bytes)
{
    bytes.clear();
    text = bkit::TrimSpace(text);
    // An empty list is valid and stands for a value with no bytes.
    if (text.empty())
        return true;
    while (true) {
        text = bkit::TrimSpace(text);
        // Every round needs two digits, so a single digit as in "1" and a comma at the end as in
        // "01," are both refused.
        if (text.size() < 2)
            return false;
        const int hi = HexDigit(text[0]);
        const int lo = HexDigit(text[1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes.push_back(static_cast<char>(hi * 16 + lo));
        text.remove_prefix(2);
        text = bkit::TrimSpace(text);
        if (text.empty())
            return true;
        if (text.front() != ',')
            return false;
        text.remove_prefix(1);
    }
}

std::string EncodeHexList(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            out += ',';
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // Only the text is folded, so prefix must be given in lower case.
    return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == prefix;
}

// A string that one line holds as it stands: no control bytes, no blank at
// its end (lines lose those).
bool FitsOneLine(std::string_view text)
{
    for (const char c : text) {
        // The cast keeps bytes from 0x80 up, as in UTF-8 text, from counting as negative and so as
        // control bytes where char is signed.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    }
    // Blanks at the start need no test: they follow the "sz:" or "expand_sz:" prefix, and
    // DecodeValue trims only the end.
    return text.empty() || (text.back() != ' ' && text.back() != '\t');
}

template <std::size_t N>
std::string Bytes(const std::array<std::uint8_t, N>& a)
{
    return std::string(reinterpret_cast<const char*>(a.data()), N);
}

template <std::size_t N>
void FromBytes(const std::string& bytes, std::array<std::uint8_t, N>& a)
{
    // Copies N bytes unchecked, so bytes must hold at least that many. The callers pass what
    // ReadBytes has padded to exactly N.
    std::memcpy(a.data(), bytes.data(), N);
}

std::string LittleEndian(std::uint32_t v)
{
    std::string out(4, '\0');
    // Lowest byte first on any machine: 258, which is 0x102, becomes 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

std::uint32_t ReadLittleEndian(const std::string& bytes, std::size_t at = 0)
{
    std::uint32_t v = 0;
    // Stops at the end of the data, so missing high bytes count as zero.
    for (int i = 0; i < 4 && at + i < bytes.size(); ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return v;
}

} // namespace

CRegistryKey::CRegistryKey() : m_file(platform::Settings::UserFile("Registry.ini")) {}

CRegistryKey::~CRegistryKey()
{
    Close();
}

bool CRegistryKey::Close()
{
    // There is no handle to release: closing only goes back to the top of HKEY_CURRENT_USER.
    m_path.clear();
    m_root = HKEY_CURRENT_USER;
    return true;
}

bool CRegistryKey::SetRoot(HKEY root)
{
    if (!RootName(root))
        return false;
    // m_path is left alone, so the same path is then looked for under the new root.
    m_root = root;
    return true;
}

std::string CRegistryKey::Section(const std::string& path) const
{
    // Relies on m_root being one that RootName knows, which SetRoot checks before it stores a
    // root.
    const char* root = RootName(m_root);
    return path.empty() ? std::string(root) : std::string(root) + "\\" + path;
}

bool CRegistryKey::SetKey(const std::string& path, bool create)
{
    if (path.empty()) {
        // An empty path selects the root itself, which needs no section in the file.
        m_path.clear();
        return true;
    }
    if (create)
        return CreateKey(path);
    const std::optional<std::string> clean = CleanPath(path);
    // On failure the key selected before stays selected.
    if (!clean || !KeyExists(*clean))
        return false;
    m_path = *clean;
    return true;
}

bool CRegistryKey::CreateKey(const std::string& path)
{
    const std::optional<std::string> clean = CleanPath(path);
    if (!clean || m_file.empty())
        return false;
    // Every level is a key of its own, as the registry makes them.
    std::vector<std::string> levels;
    // "A\B" under HKEY_CURRENT_USER gives HKEY_CURRENT_USER\A and then HKEY_CURRENT_USER\A\B.
    // GetSubKeyCount needs the upper levels as sections too, since it counts only sections that
    // are there.
    for (std::size_t at = 0; at <= clean->size();) {
        const std::size_t next = clean->find('\\', at);
        levels.push_back(Section(clean->substr(0, next)));
        if (next == std::string::npos)
            break;
        at = next + 1;
    }
    if (clean->empty()) {
        m_path.clear();
        return true;
    }
    const bool ok = platform::Settings::RewriteFile(m_file, [&levels](std::string& text) {
        RegistryText file(text);
        // Taken from the text being rewritten, so levels that already exist are left as they are.
        // Each level is longer than the one before, so the set needs no update in the loop.
        const std::set<std::string> have = file.Sections();
        for (const std::string& level : levels) {
            if (have.count(Lower(level)))
                continue;
            // Puts one blank line before a new section unless the file already ends in one.
            if (!file.lines.empty() && !bkit::TrimSpace(file.lines.back()).empty())
                file.lines.emplace_back();
            file.lines.push_back("[" + level + "]");
        }
        text = file.Text();
        return true;
    });
    // The new key is selected only once the file holds it.
    if (ok)
        m_path = *clean;
    return ok;
}

bool CRegistryKey::KeyExists(const std::string& path, HKEY root) const
{
    const std::optional<std::string> clean = CleanPath(path);
    const char* rootName = RootName(root);
    std::string text;
    if (!clean || !rootName)
        return false;
    if (clean->empty())
        return true; // a root is always there
    if (!ReadText(m_file, text))
        return false;
    // The root comes from the argument, so this does not go through Section, which uses m_root.
    const std::string section = clean->empty() ? std::string(rootName) : std::string(rootName) + "\\" + *clean;
    return RegistryText(text).Sections().count(Lower(section)) > 0;
}

bool CRegistryKey::DeleteKey(const std::string& path)
{
    const std::optional<std::string> clean = CleanPath(path);
    if (!clean)
        return false;
    // A key that is not there counts as deleted, so a repeated call succeeds.
    if (!KeyExists(*clean))
        return true;
    const std::string section = Lower(Section(*clean));
    return platform::Settings::RewriteFile(m_file, [&section](std::string& text) {
        RegistryText file(text);
        for (const std::string& name : file.Sections()) {
            // The backslash test keeps a sibling from passing for a subkey: "...\software" starts
            // with "...\soft" but has "w" at that place.
            if (name.size() > section.size() && name.compare(0, section.size(), section) == 0 &&
                name[section.size()] == '\\')
                return false; // a key with subkeys stays
        }
        std::vector<std::string> kept;
        // Lines before the first section are kept. From a matching header on, everything goes up
        // to the next section, comments and blank lines included, and this holds for every block
        // of the key.
        bool inside = false;
        for (const std::string& line : file.lines) {
            if (const std::optional<std::string> s = RegistryText::SectionOf(line))
                inside = *s == section;
            if (!inside)
                kept.push_back(line);
        }
        file.lines = std::move(kept);
        text = file.Text();
        return true;
    });
}

bool CRegistryKey::DeleteValue(const std::string& name)
{
    const std::optional<std::string> lineName = LineName(name);
    if (!lineName || !ValueExists(name))
        return false;
    const std::string section = Lower(Section(m_path));
    const std::string key = Lower(*lineName);
    return platform::Settings::RewriteFile(m_file, [&](std::string& text) {
        RegistryText file(text);
        // Looked up again in the text being rewritten, because the file may have changed since
        // ValueExists read it.
        const std::optional<std::size_t> at = file.FindValue(section, key);
        if (!at)
            return false;
        file.lines.erase(file.lines.begin() + static_cast<std::ptrdiff_t>(*at));
        text = file.Text();
        return true;
    });
}

bool CRegistryKey::ReadValue(const std::string& name, Value& value) const
{
    // False covers an unusable name, a file that cannot be read, a missing line and data that
    // DecodeValue refuses. value may already be partly changed then, so use it only after true.
    const std::optional<std::string> lineName = LineName(name);
    std::string text;
    if (!lineName || !ReadText(m_file, text))
        return false;
    const RegistryText file(text);
    const std::optional<std::size_t> at = file.FindValue(Lower(Section(m_path)), Lower(*lineName));
    if (!at)
        return false;
    std::string n;
    std::string_view rest;
    RegistryText::ValueOf(file.lines[*at], n, rest);
    return DecodeValue(rest, value);
}

bool CRegistryKey::WriteValue(const std::string& name, const Value& value)
{
    const std::optional<std::string> lineName = LineName(name);
    if (!lineName || !KeyExists(m_path))
        return false;
    const std::string section = Lower(Section(m_path));
    const std::string line = *lineName + "=" + EncodeValue(value);
    return platform::Settings::RewriteFile(m_file, [&](std::string& text) {
        RegistryText file(text);
        if (const std::optional<std::size_t> at = file.FindValue(section, Lower(*lineName))) {
            // The line is replaced where it stands, with the name spelled as in this call.
            file.lines[*at] = line;
        } else {
            // Blocks is asked only when no block holds the name, so a new value never doubles an
            // existing line.
            const auto blocks = file.Blocks(section);
            if (blocks.empty()) {
                if (!m_path.empty())
                    return false; // the key went meanwhile
                // A root's values get the root's section on first use.
                if (!file.lines.empty() && !bkit::TrimSpace(file.lines.back()).empty())
                    file.lines.emplace_back();
                file.lines.push_back("[" + Section(m_path) + "]");
                file.lines.push_back(line);
                text = file.Text();
                return true;
            }
            std::size_t insert = blocks.front().first;
            for (std::size_t i = blocks.front().first; i < blocks.front().second; ++i) {
                if (!bkit::TrimSpace(file.lines[i]).empty())
                    insert = i + 1;
            }
            file.lines.insert(file.lines.begin() + static_cast<std::ptrdiff_t>(insert), line);
        }
        text = file.Text();
        return true;
    });
}

bool CRegistryKey::ValueExists(const std::string& name) const
{
    Value value;
    // A line whose data cannot be decoded counts as no value.
    return ReadValue(name, value);
}

int CRegistryKey::GetDataType(const std::string& name) const
{
    Value value;
    // 0 is also the type of a value written as "hex(0):", so only ValueExists tells that one from
    // a missing value.
    return ReadValue(name, value) ? value.type : 0;
}

int CRegistryKey::GetDataSize(const std::string& name) const
{
    Value value;
    // Counts the stored bytes, with the closing zero of a string: "sz:abc" gives 4. A value
    // without bytes gives 0, a missing one -1.
    return ReadValue(name, value) ? static_cast<int>(value.data.size()) : -1;
}

int CRegistryKey::GetSubKeyCount() const
{
    std::string text;
    if (!KeyExists(m_path) || !ReadText(m_file, text))
        return -1;
    const std::string prefix = Lower(Section(m_path)) + "\\";
    int count = 0;
    for (const std::string& name : RegistryText(text).Sections()) {
        // Direct children only: the name must go on past the prefix without another backslash. For
        // the prefix "...\a\", "...\a\b" counts and "...\a\b\c" does not.
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            name.find('\\', prefix.size()) == std::string::npos)
            ++count;
    }
    return count;
}

int CRegistryKey::GetValueCount() const
{
    std::string text;
    if (!KeyExists(m_path) || !ReadText(m_file, text))
        return -1;
    const RegistryText file(text);
    std::set<std::string> names;
    for (const auto& [begin, end] : file.Blocks(Lower(Section(m_path)))) {
        for (std::size_t i = begin; i < end; ++i) {
            std::string n;
            std::string_view rest;
            Value value;
            // Only values that decode are counted, and the set counts a name once even if several
            // lines or blocks repeat it.
            if (RegistryText::ValueOf(file.lines[i], n, rest) && DecodeValue(rest, value))
                names.insert(n);
        }
    }
    return static_cast<int>(names.size());
}

bool CRegistryKey::ReadBytes(const std::string& name, std::size_t size, std::string& bytes) const
{
    Value value;
    // The stored type is not looked at. Longer data is refused rather than cut, and shorter data
    // is filled with zeros: "hex:05" read as 4 bytes gives 05 00 00 00, which GetDWORD returns as
    // 5.
    if (!ReadValue(name, value) || value.data.size() > size)
        return false;
    bytes = value.data;
    bytes.resize(size, '\0');
    return true;
}

std::uint32_t CRegistryKey::GetDWORD(const std::string& name, std::uint32_t fallback) const
{
    std::string bytes;
    return ReadBytes(name, 4, bytes) ? ReadLittleEndian(bytes) : fallback;
}

bool CRegistryKey::SetDWORD(const std::string& name, std::uint32_t value)
{
    // Stored as bytes, not as REG_DWORD: 5 is written as "hex:05,00,00,00", and GetDataType then
    // answers REG_BINARY. GetDWORD reads both forms.
    return WriteValue(name, {REG_BINARY, LittleEndian(value)});
}

double CRegistryKey::GetDouble(const std::string& name, double fallback) const
{
    std::string bytes;
    if (!ReadBytes(name, sizeof(double), bytes))
        return fallback;
    double v = 0;
    // Copied in the machine's own byte order, as SetDouble wrote it, unlike the 32-bit values,
    // whose order is fixed.
    std::memcpy(&v, bytes.data(), sizeof v);
    return v;
}

bool CRegistryKey::SetDouble(const std::string& name, double value)
{
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return WriteValue(name, {REG_BINARY, bytes});
}

CRegistryKey::Record12 CRegistryKey::GetRecord12(const std::string& name, Record12 fallback) const
{
    std::string bytes;
    if (!ReadBytes(name, 12, bytes))
        return fallback;
    // Three 32-bit numbers at the byte offsets 0, 4 and 8, in the order SetRecord12 joins them.
    return {ReadLittleEndian(bytes, 0), ReadLittleEndian(bytes, 4), ReadLittleEndian(bytes, 8)};
}

bool CRegistryKey::SetRecord12(const std::string& name, const Record12& value)
{
    return WriteValue(name, {REG_BINARY, LittleEndian(value.a) + LittleEndian(value.b) + LittleEndian(value.c)});
}

std::string CRegistryKey::GetString(const std::string& name, const std::string& fallback) const
{
    Value value;
    // Only the two string types are taken, and a text that is too long gives the fallback instead
    // of a cut one. REG_EXPAND_SZ text is returned as stored, with nothing expanded.
    if (!ReadValue(name, value) || (value.type != REG_SZ && value.type != REG_EXPAND_SZ) ||
        value.data.size() > kMaxString + 1)
        return fallback;
    // The text ends at the first zero; without one, find gives npos and substr takes everything.
    const std::size_t zero = value.data.find('\0');
    return value.data.substr(0, zero);
}

bool CRegistryKey::SetString(const std::string& name, const std::string& text)
{
    // A zero inside the text is refused because GetString would end the text there.
    if (text.size() > kMaxString || text.find('\0') != std::string::npos)
        return false;
    return WriteValue(name, {REG_SZ, text + '\0'});
}

bool CRegistryKey::GetFont(const std::string& name, FontBytes& font) const
{
    std::string bytes;
    // The caller's font is written only after a successful read; on false it is unchanged. The
    // fixed-size records below work the same way.
    if (!ReadBytes(name, font.size(), bytes))
        return false;
    FromBytes(bytes, font);
    return true;
}

bool CRegistryKey::SetFont(const std::string& name, const FontBytes& font)
{
    return WriteValue(name, {REG_BINARY, Bytes(font)});
}

bool CRegistryKey::GetRecord8(const std::string& name, std::array<std::uint8_t, 8>& record) const
{
    std::string bytes;
    if (!ReadBytes(name, record.size(), bytes))
        return false;
    FromBytes(bytes, record);
    return true;
}

bool CRegistryKey::SetRecord8(const std::string& name, const std::array<std::uint8_t, 8>& record)
{
    return WriteValue(name, {REG_BINARY, Bytes(record)});
}

bool CRegistryKey::GetRecord16(const std::string& name, std::array<std::uint8_t, 16>& record) const
{
    std::string bytes;
    if (!ReadBytes(name, record.size(), bytes))
        return false;
    FromBytes(bytes, record);
    return true;
}

bool CRegistryKey::SetRecord16(const std::string& name, const std::array<std::uint8_t, 16>& record)
{
    return WriteValue(name, {REG_BINARY, Bytes(record)});
}

bool CRegistryKey::DecodeValue(std::string_view text, Value& value)
{
    // Line ends are gone; blanks at the end of a typed text are not data.
    if (StartsWith(text, "sz:")) {
        // The closing zero is not in the file's text but belongs to the data, so it is added back
        // here; EncodeValue leaves it out.
        value = {REG_SZ, std::string(bkit::TrimEnd(text.substr(3))) + '\0'};
        return true;
    }
    if (StartsWith(text, "expand_sz:")) {
        value = {REG_EXPAND_SZ, std::string(bkit::TrimEnd(text.substr(10))) + '\0'};
        return true;
    }
    if (StartsWith(text, "hex:")) {
        value.type = REG_BINARY;
        return DecodeHexList(text.substr(4), value.data);
    }
    if (StartsWith(text, "hex(")) {
        // The type is one or two hex digits starting at index 4, so ")" must stand at 5 or 6. In
        // "hex(1f):00" it stands at 6, and the type is 1 * 16 + 15 = 31.
        const std::size_t close = text.find("):");
        if (close == std::string_view::npos || close == 4 || close > 6)
            return false;
        int type = 0;
        for (std::size_t i = 4; i < close; ++i) {
            const int d = HexDigit(text[i]);
            if (d < 0)
                return false;
            type = type * 16 + d;
        }
        value.type = type;
        return DecodeHexList(text.substr(close + 2), value.data);
    }
    if (StartsWith(text, "dword:")) {
        const std::string digits(bkit::TrimSpace(text.substr(6)));
        // Eight hex digits fill 32 bits exactly, so v cannot overflow below. The digits are read
        // as hex: "dword:10" is 16.
        if (digits.empty() || digits.size() > 8)
            return false;
        std::uint32_t v = 0;
        for (const char c : digits) {
            const int d = HexDigit(c);
            if (d < 0)
                return false;
            v = v * 16 + static_cast<std::uint32_t>(d);
        }
        value = {REG_DWORD, LittleEndian(v)};
        return true;
    }
    const std::optional<std::uint64_t> number = platform::Settings::ParseUnsigned(std::string(bkit::TrimSpace(text)));
    // A number without a prefix is taken as REG_DWORD, provided it fits 32 bits.
    if (!number || *number > 0xFFFFFFFFu)
        return false;
    value = {REG_DWORD, LittleEndian(static_cast<std::uint32_t>(*number))};
    return true;
}

std::string CRegistryKey::EncodeValue(const Value& value)
{
    const bool terminated = !value.data.empty() && value.data.back() == '\0';
    const std::string_view text(value.data.data(), terminated ? value.data.size() - 1 : value.data.size());
    // The readable form is used only if decoding restores the same bytes: one zero, at the very
    // end, and a text that fits one line. A string that ends in a blank goes out as a hex list
    // under its own type instead.
    const bool plain = terminated && text.find('\0') == std::string_view::npos && FitsOneLine(text);
    if (value.type == REG_SZ && plain)
        return "sz:" + std::string(text);
    if (value.type == REG_EXPAND_SZ && plain)
        return "expand_sz:" + std::string(text);
    if (value.type == REG_BINARY)
        return "hex:" + EncodeHexList(value.data);
    static const char digits[] = "0123456789abcdef";
    std::string type;
    // Digits come lowest first and go in at the front: 31 gives "f", then "1f". The type.empty()
    // test forces one round for type 0, which gives "0".
    for (int v = value.type; v > 0 || type.empty(); v /= 16)
        type.insert(type.begin(), digits[v % 16]);
    return "hex(" + type + "):" + EncodeHexList(value.data);
}
