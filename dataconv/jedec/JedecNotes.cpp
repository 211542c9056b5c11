#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/BCString.h"
#include "base/Blanks.h"
#include "dataconv/jedec/JedCodec.h"
#include "dataconv/jedec/JedecSupport.h"
#include "fusemap/jesd3/Jesd3.h"

namespace {

std::string Upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// A line as the queries look at it: upper-cased and trimmed.
std::string Key(std::string_view line)
{
    return std::string(bkit::Trim(Upper(line)));
}

bool Contains(std::string_view line, std::string_view key)
{
    return line.find(key) != std::string_view::npos;
}

std::string Extension(const char* path)
{
    const std::string p = path ? path : "";
    const std::size_t dot = p.rfind('.');
    const std::size_t slash = p.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string e = p.substr(dot);
    for (char& c : e)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

bool HasExtension(const char* path, std::initializer_list<const char*> allowed)
{
    const std::string e = Extension(path);
    for (const char* a : allowed)
        if (e == a)
            return true;
    return false;
}

// The lines of a file read as text.
bool Lines(const char* path, std::vector<std::string>& out)
{
    out.clear();
    std::string text;
    if (!path || !jedcodec::ReadText(path, text))
        return false;
    out = jedcodec::SplitLines(text);
    return true;
}

// A hexadecimal number with an optional "0X", up to its first non-hex digit; 0 when none.
unsigned long HexValue(std::string_view text, std::size_t* used = nullptr)
{
    std::string_view t = bkit::Trim(text);
    std::size_t skipped = static_cast<std::size_t>(t.data() - text.data());
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        t.remove_prefix(2);
        skipped += 2;
    }
    unsigned long v = 0;
    std::size_t i = 0;
    for (; i < t.size() && i < 16; ++i) {
        const int d = jesd3::HexValue(static_cast<unsigned char>(t[i]));
        if (d < 0)
            break;
        v = v * 16 + static_cast<unsigned long>(d);
    }
    if (used)
        *used = skipped + i;
    return v;
}

unsigned long HexAfter(const std::string& line, std::string_view key)
{
    const std::size_t at = line.find(key);
    return at == std::string::npos ? 0 : HexValue(std::string_view(line).substr(at + key.size()));
}

int FirstLine(const char* path, const std::function<bool(const std::string&)>& match)
{
    std::vector<std::string> lines;
    if (!Lines(path, lines))
        return 0;
    for (const std::string& l : lines)
        if (match(Key(l)))
            return 1;
    return 0;
}

// The fuse address on the line after the note.
int SectionAddress(const char* path, const char* note)
{
    if (!HasExtension(path, {".jed"}))
        return 0;
    std::vector<std::string> lines;
    if (!Lines(path, lines))
        return 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (!Contains(Key(lines[i]), note))
            continue;
        const std::string next = Upper(lines[i + 1]);
        const std::size_t l = next.find('L');
        const std::string rest(bkit::Trim(l == std::string::npos ? next : next.substr(l + 1)));
        return static_cast<int>(std::strtol(rest.c_str(), nullptr, 10));
    }
    return 0;
}

// The hexadecimal value after the first ":" of the first line that matches.
int CrcNote(const char* path, const char* key, const char* unless)
{
    std::vector<std::string> lines;
    if (!Lines(path, lines))
        return 0;
    for (const std::string& raw : lines) {
        const std::string l = Key(raw);
        if (!Contains(l, key) || (unless && Contains(l, unless)))
            continue;
        const std::size_t colon = l.find(':');
        return static_cast<int>(HexValue(colon == std::string::npos ? l : l.substr(colon + 1)));
    }
    return 0;
}

std::string TrimmedAfterColon(std::string value)
{
    value = std::string(bkit::Trim(value));
    const std::size_t colon = value.find(':');
    if (colon != std::string::npos)
        value = value.substr(colon + 1);
    return std::string(bkit::Trim(value));
}

std::string JedecDeviceName(const char* path)
{
    static const char* const kKeys[] = {
        "DEVICE BRENVOK:", "DEVICE BRENVOK :", "DEVICE_NAME:", "DEVICE NAME:", "DEVICE NAME",
        "PART NAME:",      "PART NAME",        "PART NUMBER:", "PART:",        "DEVICE:"};
    std::vector<std::string> lines;
    if (!Lines(path, lines))
        return "";
    for (const std::string& raw : lines) {
        const std::string l = Key(raw);
        for (const char* key : kKeys) {
            const std::size_t at = l.find(key);
            if (at == std::string::npos)
                continue;
            // The key word without its colon (and a blank before it) ends where the value starts.
            std::string word = key;
            while (!word.empty() && (word.back() == ':' || word.back() == ' '))
                word.pop_back();
            std::string value = TrimmedAfterColon(l.substr(at + word.size()));
            const std::size_t blank = value.find(' ');
            if (blank != std::string::npos && blank > 0)
                value.resize(blank);
            return value;
        }
    }
    return "";
}

std::string TextBitstreamPart(const char* path)
{
    std::vector<std::string> lines;
    if (!Lines(path, lines))
        return "";
    for (const std::string& raw : lines) {
        const std::string l = Key(raw);
        if (l.rfind("PART", 0) == 0)
            return TrimmedAfterColon(l.substr(4));
    }
    return "";
}

// The records of a binary bitstream header: a key up to ":", its value up
// to the next zero byte (or line break, for ".pcm" files).
std::string BinaryRecord(const char* path, const std::string& wanted, bool pcm, bool topBitStops, bool keyCompact)
{
    std::string bytes;
    if (!path || !jedcodec::ReadDataBytes(path, bytes))
        return "";
    auto recordEnd = [pcm](unsigned char c) { return c == 0 || (pcm && c == '\n'); };
    std::size_t i = 0;
    while (i < bytes.size() && !recordEnd(static_cast<unsigned char>(bytes[i])))
        ++i;
    std::string key;
    for (++i; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (recordEnd(c)) {
            key.clear();
            continue;
        }
        if (topBitStops && !pcm && (c & 0x80))
            return "";
        if (c != ':') {
            key += static_cast<char>(c);
            continue;
        }
        std::string k = keyCompact ? std::string() : std::string(bkit::Trim(key));
        if (keyCompact)
            for (char ch : key)
                if (!bkit::IsBlank(ch))
                    k += ch;
        key.clear();
        if (Upper(k) != wanted) {
            while (i + 1 < bytes.size() && !recordEnd(static_cast<unsigned char>(bytes[i + 1])))
                ++i;
            continue;
        }
        std::string value;
        for (++i; i < bytes.size() && !recordEnd(static_cast<unsigned char>(bytes[i])); ++i) {
            if (pcm && topBitStops && (static_cast<unsigned char>(bytes[i]) & 0x80))
                return "";
            value += bytes[i];
        }
        return std::string(bkit::Trim(value));
    }
    return "";
}

// Rewrites the file with the edited lines and its transmission checksum made
// new; the file is replaced only when the new text is complete.
int ReplaceEdited(const char* path, std::string text)
{
    const jesd3::Transmission t = jesd3::FindTransmission(text);
    if (t.hasStx && t.hasEtx) {
        char marker[8];
        std::snprintf(marker, sizeof marker, "%.4X", jesd3::TransmissionSum(text, t.stx, t.etx, false));
        // The line of the marker becomes the marker alone.
        std::size_t end = text.find('\n', t.etx);
        end = end == std::string::npos ? text.size() : end + 1;
        text.replace(t.etx + 1, end - t.etx - 1, marker);
    }
    return jedcodec::ReplaceFile(path, text);
}

// One note editor: the note lines of a kind set, changed or removed.
struct NoteEdit {
    const char* enabledKey; // the line that announces the value note, or null
    const char* valueKey;   // upper-case key of the value note
    const char* rawKey;     // the keyword as written
    unsigned long value;    // 0 removes the notes
    unsigned long compareMask;
    const char* valueFormat; // " zu_ASSP 0x%.8lX"
    const char* insertEnabled;
    const char* insertValue; // format of the inserted value note, without its '*'
};

std::string Rebuilt(const std::string& line, const NoteEdit& e)
{
    const std::string upper = Upper(line);
    const std::size_t key = upper.find(Upper(e.rawKey));
    std::string before = line.substr(0, key);
    while (!before.empty() && bkit::IsBlank(before.back()))
        before.pop_back();
    // The old value ends at its last hexadecimal digit.
    std::size_t used = 0;
    const std::size_t valueAt = key + std::string_view(e.rawKey).size();
    HexValue(std::string_view(line).substr(valueAt), &used);
    std::string after = line.substr(valueAt + used);
    while (!after.empty() && bkit::IsBlank(after.front()))
        after.erase(0, 1);
    char value[64];
    std::snprintf(value, sizeof value, e.valueFormat, e.value);
    return before + value + after;
}

int EditNotes(const char* path, const NoteEdit& e)
{
    std::vector<std::string> lines;
    if (!Lines(path, lines))
        return kJedFileError;
    std::string out;
    bool found = false;
    auto editValue = [&](const std::string& line) {
        const unsigned long current = HexAfter(Key(line), e.valueKey);
        if (e.value == 0)
            return;
        out += (current & e.compareMask) == e.value ? line : Rebuilt(line, e);
        out += "\r\n";
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string k = Key(lines[i]);
        if (e.enabledKey && Contains(k, e.enabledKey)) {
            found = true;
            if (e.value != 0)
                out += lines[i] + "\r\n";
            if (i + 1 < lines.size() && Contains(Key(lines[i + 1]), e.valueKey))
                editValue(lines[++i]);
            continue;
        }
        if (!e.enabledKey && Contains(k, e.valueKey)) {
            found = true;
            editValue(lines[i]);
            continue;
        }
        out += lines[i] + "\r\n";
    }
    if (!found && e.value != 0) {
        out.clear();
        for (const std::string& line : lines) {
            out += line + "\r\n";
            if (!Contains(Key(line), "NOTE DEVICE NAME:"))
                continue;
            const char* star = line.find('*') != std::string::npos ? "*" : "";
            char note[96];
            if (e.insertEnabled)
                out += std::string(e.insertEnabled) + star + "\r\n";
            std::snprintf(note, sizeof note, e.insertValue, e.value);
            out += std::string(note) + star + "\r\n";
        }
    }
    return ReplaceEdited(path, out);
}

} // namespace

int GetEncrytedFromFile(const char* path)
{
    if (!HasExtension(path, {".jed", ".isc"}))
        return 0;
    return FirstLine(path, [](const std::string& l) { return Contains(l, "AN ENCRYPTED JEDEC"); });
}

int GetJEDEC_Encrypted(const char* path)
{
    if (!path || !*path)
        return 0;
    return FirstLine(path, [](const std::string& l) { return Contains(l, "ENCRYPTED JEDEC"); });
}

int GetJEDEC_zuASSP(const char* path)
{
    return FirstLine(path, [](const std::string& l) { return Contains(l, "ZU_ASSP ENABLED"); });
}

int GetJEDEC_TAGDATA_NOTE(const char* path)
{
    return SectionAddress(path, "NOTE TAG DATA*");
}

int GetJEDEC_EBRDATA_NOTE(const char* path)
{
    return SectionAddress(path, "NOTE EBR_INIT DATA*");
}

int GetJEDEC_ENDDATA_NOTE(const char* path)
{
    return SectionAddress(path, "NOTE END CONFIG DATA*");
}

unsigned long GetISCFuseCountByFilename(const char* path)
{
    if (!HasExtension(path, {".jed", ".isc"}))
        return 0;
    std::vector<std::string> lines;
    if (!Lines(path, lines))
        return 0;
    unsigned long count = 0;
    for (const std::string& raw : lines) {
        const std::string l = Key(raw);
        const std::size_t at = l.find("TOTAL_FUSES");
        if (at == std::string::npos)
            continue;
        std::string rest(bkit::Trim(l.substr(at + 11)));
        const std::size_t eq = rest.find('=');
        if (eq != std::string::npos)
            rest = rest.substr(eq + 1);
        count = std::strtoul(std::string(bkit::Trim(rest)).c_str(), nullptr, 10);
    }
    return count;
}

int GetJEDEC_FirstFrameCRC(const char* path)
{
    return CrcNote(path, "FRAME CRC", "CHAIN");
}

int GetJEDEC_FramesCRC(const char* path)
{
    return CrcNote(path, "DATA CRC", "CHAIN");
}

int GetJEDEC_FirstChainFrameCRC(const char* path)
{
    return CrcNote(path, "CHAIN FRAME CRC", nullptr);
}

int GetJEDEC_ChainFramesCRC(const char* path)
{
    return CrcNote(path, "CHAIN DATA CRC", nullptr);
}

int IsEncryptedJEDEC_CRCUpdated(const char* path)
{
    std::vector<std::string> lines;
    if (!Lines(path, lines))
        return 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (Contains(Key(lines[i]), "CHAIN FRAME CRC") && Contains(Key(lines[i + 1]), "CHAIN DATA CRC"))
            return 1;
    return 0;
}

unsigned long GetJEDEC_USERCODE(const char* path)
{
    std::vector<std::string> lines;
    if (!Lines(path, lines))
        return 0;
    bool enabled = false;
    for (const std::string& raw : lines) {
        const std::string l = Key(raw);
        if (!enabled) {
            enabled = Contains(l, "ZU_ASSP ENABLED");
            continue;
        }
        if (Contains(l, "ZU_ASSP"))
            return HexAfter(l, "ZU_ASSP");
    }
    return 0;
}

void GetDeviceNameFromFile(BCString& name, const char* path)
{
    const std::string e = Extension(path);
    std::string value;
    if (e == ".jed" || e == ".isc")
        value = JedecDeviceName(path);
    else if (e == ".rbt" || e == ".mska" || e == ".rbka")
        value = TextBitstreamPart(path);
    else if (e == ".bit" || e == ".msk" || e == ".rbk")
        value = BinaryRecord(path, "PART", false, true, false);
    else if (e == ".pcm")
        value = BinaryRecord(path, "PART", true, true, false);
    name = BCString(value);
}

void GetBitstreamComment(BCString& value, const char* key, const char* path)
{
    std::string wanted;
    for (const char* p = key; p && *p; ++p)
        if (!bkit::IsBlank(*p))
            wanted += *p;
    wanted = Upper(wanted);
    const std::string e = Extension(path);
    std::string out;
    if (e == ".rbt") {
        std::vector<std::string> lines;
        if (Lines(path, lines)) {
            for (const std::string& raw : lines) {
                const std::string l = Upper(raw);
                const std::size_t colon = l.find(':');
                if (colon == std::string::npos || colon == 0)
                    continue;
                std::string k;
                for (char ch : l.substr(0, colon))
                    if (!bkit::IsBlank(ch))
                        k += ch;
                if (k == wanted) {
                    out = std::string(bkit::Trim(l.substr(colon + 1)));
                    break;
                }
            }
        }
    } else if (e == ".bit") {
        out = BinaryRecord(path, wanted, false, false, true);
    }
    value = BCString(out);
}

int WriteJEDEC_zuASSP(const char* path, unsigned long usercode)
{
    const NoteEdit edit{"ZU_ASSP ENABLED",
                        "ZU_ASSP",
                        "zu_ASSP",
                        usercode,
                        0xFFFFFFFFul,
                        " zu_ASSP 0x%.8lX",
                        "NOTE zu_ASSP Enabled.",
                        "NOTE zu_ASSP 0x%.8lX"};
    return EditNotes(path, edit);
}

int WriteJEDEC_UniqueID(const char* path, unsigned char id)
{
    const NoteEdit edit{nullptr, "SERNOK", "Sernok", id, 0xFFul, " Sernok 0x%lX", nullptr, "NOTE Sernok 0x%lX"};
    return EditNotes(path, edit);
}
