#include "staplrunner/StaplProgram.h"

#include <algorithm>
#include <new>
#include <cctype>
#include <cstring>

#include "base/Crc.h"
#include "base/WholeFile.h"

namespace stapl {

namespace {

constexpr int kOk = 0;
constexpr int kOutOfMemory = 1;
constexpr int kSyntax = 3;
constexpr int kUnexpectedEnd = 4;
constexpr int kRedefined = 6;
constexpr int kIllegalName = 17;
constexpr int kPhase = 19;
constexpr size_t kMaxLabel = 32;

const char* const kKeywords[] = {
    "ACTION",  "BOOLEAN", "CALL",   "CRC",      "DATA",    "DRSCAN", "DRSTOP",    "ENDDATA", "ENDPROC", "EXIT",
    "EXPORT",  "FOR",     "FREQUENCY", "GOTO",  "IF",      "INTEGER", "IRSCAN",   "IRSTOP",  "LET",     "NEXT",
    "NOTE",    "PADDING", "POP",    "POSTDR",   "POSTIR",  "PREDR",  "PREIR",     "PRINT",   "PROCEDURE", "PUSH",
    "REM",     "RETURN",  "STATE",  "TRST",     "VECTOR",  "VMAP",   "WAIT",
};

bool IsIdent(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void SkipBlanks(const std::string& s, size_t& i)
{
    while (i < s.size() && s[i] == ' ')
        ++i;
}

std::string ReadName(const std::string& s, size_t& i)
{
    size_t b = i;
    if (i >= s.size() || !std::isalpha(static_cast<unsigned char>(s[i])))
        return "";
    while (i < s.size() && IsIdent(s[i]))
        ++i;
    return s.substr(b, i - b);
}

// A quoted text at i: false when there is no closing quote.
bool ReadQuoted(const std::string& s, size_t& i, std::string& out)
{
    if (i >= s.size() || s[i] != '"')
        return false;
    size_t close = s.find('"', i + 1);
    if (close == std::string::npos)
        return false;
    out = s.substr(i + 1, close - i - 1);
    i = close + 1;
    return true;
}

} // namespace

int LookupKeyword(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    size_t b = i;
    while (i < text.size() && IsIdent(text[i]))
        ++i;
    if (i == b)
        return kwNone;
    const std::string word = Upper(text.substr(b, i - b));
    for (size_t k = 0; k < std::size(kKeywords); ++k)
        if (word == kKeywords[k])
            return static_cast<int>(k) + 1;
    return kwNone;
}

int StaplProgram::Load(std::string text)
{
    m_file.reset();
    m_own = std::move(text);
    m_text = m_own;
    return Start();
}

int StaplProgram::Load(std::shared_ptr<const bkit::MappedFile> file)
{
    m_own.clear();
    m_file = std::move(file);
    m_text = m_file ? m_file->View() : std::string_view();
    return Start();
}

int StaplProgram::Start()
{
    try {
        return StartText();
    } catch (const std::bad_alloc&) {
        // Nothing half read stays: the program is empty, and says why.
        m_file.reset();
        m_own.clear();
        m_own.shrink_to_fit();
        m_text = std::string_view();
        m_statements.clear();
        m_statements.shrink_to_fit();
        m_actions.clear();
        m_blocks.clear();
        m_blockByName.clear();
        m_labels.clear();
        m_notes.clear();
        m_errorLine = 0;
        return kOutOfMemory;
    }
}

int StaplProgram::StartText()
{
    m_statements.clear();
    m_actions.clear();
    m_blocks.clear();
    m_blockByName.clear();
    m_labels.clear();
    m_notes.clear();
    m_errorLine = 0;
    int rc = ReadAll();
    if (rc == kOk)
        rc = Index();
    return rc;
}

int StaplProgram::LineOf(size_t position) const
{
    const size_t end = std::min(position, m_text.size());
    return 1 + static_cast<int>(std::count(m_text.begin(), m_text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

std::string StaplProgram::StatementText(size_t index, std::string* label) const
{
    if (index >= m_statements.size())
        return "";
    size_t pos = index == 0 ? 0 : m_statements[index - 1].end;
    Read read;
    ReadStatement(pos, read);
    if (label)
        *label = std::move(read.label);
    return std::move(read.text);
}

int StaplProgram::ReadAll()
{
    // Positions are kept in 32 bits; the callers cap a program well below.
    if (m_text.size() >= UINT32_MAX) {
        m_errorLine = 1;
        return kSyntax;
    }
    size_t pos = 0;
    size_t counted = 0; // lines counted up to here
    int line = 1;
    for (;;) {
        Read read;
        const int rc = ReadStatement(pos, read);
        if (rc == kUnexpectedEnd && read.text.empty() && read.label.empty())
            return kOk;
        const size_t at = std::min(read.start, m_text.size());
        line += static_cast<int>(std::count(m_text.begin() + static_cast<std::ptrdiff_t>(counted),
                                            m_text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
        counted = at;
        if (rc != kOk) {
            m_errorLine = line;
            return rc;
        }
        Statement st;
        st.end = static_cast<uint32_t>(pos);
        st.line = line;
        st.keyword = LookupKeyword(read.text);
        m_statements.push_back(st);
    }
}

// Reads one statement from pos: comments dropped, strings kept as written,
// runs of blanks and line ends folded into one blank, names upper-cased
// (not the initial data of a BOOLEAN array, nor ACA literals).
int StaplProgram::ReadStatement(size_t& pos, Read& out) const
{
    std::string& s = out.text;
    bool inString = false;
    bool inAca = false;
    bool keepCase = false;
    bool started = false;
    for (; pos < m_text.size(); ++pos) {
        char c = m_text[pos];
        if (inString) {
            s += c;
            if (c == '"')
                inString = false;
            continue;
        }
        if (c == '\'') {
            while (pos < m_text.size() && m_text[pos] != '\n' && m_text[pos] != '\r')
                ++pos;
            c = ' ';
        }
        if (c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
            c = ' ';
        if (c == ':') {
            if (!out.label.empty()) {
                out.start = pos;
                return kSyntax;
            }
            std::string label = s;
            while (!label.empty() && label.back() == ' ')
                label.pop_back();
            if (label.size() > kMaxLabel) {
                out.start = pos;
                return kIllegalName;
            }
            out.label = label;
            s.clear();
            started = false;
            continue;
        }
        if (c == ' ' && (!started || s.back() == ' ')) {
            continue;
        }
        if (!started) {
            out.start = pos;
            started = true;
        }
        if (c == '"') {
            inString = true;
            inAca = false;
            s += c;
            continue;
        }
        if (c == '@')
            inAca = true;
        else if (inAca && !IsIdent(c) && c != ' ')
            inAca = false;
        if (c == ']' && !keepCase && s.compare(0, 7, "BOOLEAN") == 0)
            keepCase = true;
        s += (inAca || keepCase) ? c : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (c == ';') {
            ++pos;
            return kOk;
        }
    }
    if (!started)
        out.start = pos;
    return kUnexpectedEnd;
}

int StaplProgram::Index()
{
    int block = -1;
    bool sawProcedure = false;
    for (size_t n = 0; n < m_statements.size(); ++n) {
        Statement& st = m_statements[n];
        size_t from = n == 0 ? 0 : m_statements[n - 1].end;
        Read read;
        ReadStatement(from, read);
        const std::string& t = read.text;
        size_t i = 0;
        while (i < t.size() && IsIdent(t[i]))
            ++i;
        SkipBlanks(t, i);
        auto fail = [&](int code) {
            m_errorLine = st.line;
            return code;
        };
        switch (st.keyword) {
        case kwProcedure:
        case kwData: {
            if (block >= 0)
                return fail(kPhase);
            Block b;
            b.data = st.keyword == kwData;
            b.name = ReadName(t, i);
            if (b.name.empty())
                return fail(kSyntax);
            SkipBlanks(t, i);
            if (!b.data && t.compare(i, 4, "USES") == 0 && i + 4 < t.size() && !IsIdent(t[i + 4])) {
                i += 4;
                for (;;) {
                    SkipBlanks(t, i);
                    std::string name = ReadName(t, i);
                    if (name.empty())
                        return fail(kSyntax);
                    b.uses.push_back(name);
                    SkipBlanks(t, i);
                    if (i < t.size() && t[i] == ',') {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            if (i >= t.size() || t[i] != ';')
                return fail(kSyntax);
            if (m_blockByName.count(b.name))
                return fail(kRedefined);
            b.first = static_cast<int>(n);
            block = static_cast<int>(m_blocks.size());
            m_blockByName[b.name] = block;
            m_blocks.push_back(std::move(b));
            sawProcedure = true;
            st.block = block;
            break;
        }
        case kwEndproc:
        case kwEnddata:
            if (block < 0 || m_blocks[block].data != (st.keyword == kwEnddata))
                return fail(kPhase);
            st.block = block;
            m_blocks[block].last = static_cast<int>(n);
            block = -1;
            break;
        case kwAction: {
            if (block >= 0 || sawProcedure)
                return fail(kPhase);
            Action a;
            a.statement = static_cast<int>(n);
            a.name = ReadName(t, i);
            if (a.name.empty())
                return fail(kSyntax);
            SkipBlanks(t, i);
            if (i < t.size() && t[i] == '"') {
                if (!ReadQuoted(t, i, a.description))
                    return fail(kSyntax);
                SkipBlanks(t, i);
            }
            if (i >= t.size() || t[i] != '=')
                return fail(kSyntax);
            ++i;
            for (;;) {
                SkipBlanks(t, i);
                ActionItem item;
                item.procedure = ReadName(t, i);
                if (item.procedure.empty())
                    return fail(kSyntax);
                SkipBlanks(t, i);
                const std::string word = ReadName(t, i);
                if (word == "OPTIONAL")
                    item.kind = ActionItem::Optional;
                else if (word == "RECOMMENDED")
                    item.kind = ActionItem::Recommended;
                else if (!word.empty())
                    return fail(kSyntax);
                a.items.push_back(item);
                SkipBlanks(t, i);
                if (i < t.size() && t[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < t.size() && t[i] == ';')
                    break;
                return fail(kSyntax);
            }
            m_actions.push_back(std::move(a));
            break;
        }
        case kwNote: {
            if (block >= 0)
                return fail(kPhase);
            std::string key, value;
            if (i < t.size() && t[i] == '"') {
                if (!ReadQuoted(t, i, key))
                    return fail(kSyntax);
            } else {
                size_t b = i;
                while (i < t.size() && t[i] != ' ' && t[i] != ';')
                    ++i;
                key = t.substr(b, i - b);
            }
            SkipBlanks(t, i);
            if (i < t.size() && t[i] == '"') {
                if (!ReadQuoted(t, i, value))
                    return fail(kSyntax);
            } else {
                size_t b = i;
                while (i < t.size() && t[i] != ' ' && t[i] != ';')
                    ++i;
                value = t.substr(b, i - b);
            }
            SkipBlanks(t, i);
            if (key.empty() || value.empty() || i >= t.size() || t[i] != ';')
                return fail(kSyntax);
            m_notes.emplace_back(key, value);
            break;
        }
        default:
            st.block = block;
            break;
        }
        if (!read.label.empty()) {
            auto key = std::make_pair(st.block, Upper(read.label));
            if (m_labels.count(key))
                return fail(kRedefined);
            m_labels[key] = static_cast<int>(n);
        }
    }
    if (block >= 0) {
        m_errorLine = m_statements[m_blocks[block].first].line;
        return kUnexpectedEnd;
    }
    m_jam1 = m_blocks.empty() && m_actions.empty();
    return kOk;
}

std::string StaplProgram::Note(const std::string& key) const
{
    for (const auto& [k, v] : m_notes)
        if (Upper(k) == Upper(key))
            return v;
    return "";
}

int StaplProgram::FindBlock(const std::string& name) const
{
    auto it = m_blockByName.find(Upper(name));
    return it == m_blockByName.end() ? -1 : it->second;
}

int StaplProgram::FindLabel(int block, const std::string& name) const
{
    auto it = m_labels.find(std::make_pair(block, Upper(name)));
    return it == m_labels.end() ? -1 : it->second;
}

int StaplProgram::CheckCrc(uint16_t& expected, uint16_t& actual) const
{
    uint16_t crc = 0xFFFF;
    bool inComment = false, inString = false, open = false, inWord = false;
    uint16_t crcAtWord = 0;
    bool wordAfterBlank = false;
    std::string word;
    const std::string_view t = m_text;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '\r')
            continue;
        if (inComment) {
            if (c == '\n')
                inComment = false;
        } else if (inString) {
            if (c == '"')
                inString = false;
        } else if (c == '\'') {
            inComment = true;
            inWord = false;
        } else if (c == '"') {
            inString = true;
            inWord = false;
        } else if (!open && IsIdent(c)) {
            open = inWord = true;
            word.clear();
            crcAtWord = crc;
            wordAfterBlank = i > 0 && IsBlank(t[i - 1]);
        } else if (inWord && !IsIdent(c)) {
            inWord = false;
            if (IsBlank(c) && wordAfterBlank && Upper(word) == "CRC") {
                size_t j = i;
                while (j < t.size() && IsBlank(t[j]))
                    ++j;
                if (j + 4 > t.size())
                    return kSyntax;
                unsigned value = 0;
                for (int k = 0; k < 4; ++k, ++j) {
                    if (!std::isxdigit(static_cast<unsigned char>(t[j])))
                        return kSyntax;
                    value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(t[j]))
                                                                   ? t[j] - '0'
                                                                   : std::toupper(t[j]) - 'A' + 10);
                }
                while (j < t.size() && IsBlank(t[j]))
                    ++j;
                if (j >= t.size() || t[j] != ';')
                    return kSyntax;
                actual = static_cast<uint16_t>(~crcAtWord);
                expected = static_cast<uint16_t>(value);
                return expected == actual ? kOk : 9;
            }
        }
        if (!inComment && !inString && c == ';')
            open = inWord = false;
        if (inWord)
            word += c;
        crc = bkit::CrcCcittByte(crc, static_cast<uint8_t>(c));
    }
    actual = static_cast<uint16_t>(~crc);
    return kUnexpectedEnd;
}

bool AcaTextToStream(const std::string& text, std::vector<uint8_t>& stream)
{
    stream.clear();
    uint32_t acc = 0;
    int have = 0;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'A' && c <= 'Z')
            v = c - 'A' + 10;
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 36;
        else if (c == '_')
            v = 62;
        else if (c == '@')
            v = 63;
        else if (IsBlank(c))
            continue;
        else
            return false;
        acc |= static_cast<uint32_t>(v) << have;
        have += 6;
        if (have >= 8) {
            stream.push_back(static_cast<uint8_t>(acc & 0xFF));
            acc >>= 8;
            have -= 8;
        }
    }
    if (have > 0)
        stream.push_back(static_cast<uint8_t>(acc & 0xFF));
    return true;
}

bool AcaDecompress(const std::vector<uint8_t>& stream, int version, size_t limit, std::vector<uint8_t>& out)
{
    out.clear();
    size_t bit = 0;
    auto read = [&](int bits, uint32_t& value) {
        value = 0;
        if (bit + static_cast<size_t>(bits) > stream.size() * 8)
            return false;
        for (int k = 0; k < bits; ++k, ++bit)
            value |= static_cast<uint32_t>((stream[bit >> 3] >> (bit & 7)) & 1) << k;
        return true;
    };
    uint32_t length = 0;
    if (!read(32, length) || length > limit)
        return false;
    const size_t window = version == 2 ? 8191 : 8192;
    while (out.size() < length) {
        uint32_t flag = 0;
        if (!read(1, flag))
            return false;
        if (flag == 0) {
            for (int j = 0; j < 3 && out.size() < length; ++j) {
                uint32_t byte = 0;
                if (!read(8, byte))
                    return false;
                out.push_back(static_cast<uint8_t>(byte));
            }
            continue;
        }
        const size_t reach = std::min(window, out.size());
        int bits = 1;
        while (reach >> bits)
            ++bits;
        uint32_t offset = 0, count = 0;
        if (!read(bits, offset) || !read(8, count))
            return false;
        // A reference behind the start of the data: the stream is corrupt.
        if (offset == 0 || offset > out.size())
            return false;
        for (uint32_t j = 0; j < count && out.size() < length; ++j)
            out.push_back(out[out.size() - offset]);
    }
    return true;
}

} // namespace stapl
