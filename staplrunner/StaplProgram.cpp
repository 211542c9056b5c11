#include "staplrunner/StaplProgram.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

#include "base/Crc.h"
#include "base/WholeFile.h"

namespace stapl {

namespace {

constexpr int kOk = 0;
constexpr int kOutOfMemory = 1;
constexpr int kFileAccess = 2;
constexpr int kSyntax = 3;
constexpr int kUnexpectedEnd = 4;
constexpr int kRedefined = 6;
constexpr int kIllegalName = 17;
constexpr int kPhase = 19;
// A checkpoint every this many statements, and wherever the text has moved
// on by this many bytes since the last one.
constexpr uint32_t kCheckpointStatements = 64;
constexpr size_t kCheckpointBytes = 4096;

constexpr std::string_view kKeywords[] = {
    "ACTION",  "BOOLEAN", "CALL",   "CRC",      "DATA",    "DRSCAN", "DRSTOP",    "ENDDATA", "ENDPROC", "EXIT",
    "EXPORT",  "FOR",     "FREQUENCY", "GOTO",  "IF",      "INTEGER", "IRSCAN",   "IRSTOP",  "LET",     "NEXT",
    "NOTE",    "PADDING", "POP",    "POSTDR",   "POSTIR",  "PREDR",  "PREIR",     "PRINT",   "PROCEDURE", "PUSH",
    "REM",     "RETURN",  "STATE",  "TRST",     "VECTOR",  "VMAP",   "WAIT",
};

// The ASCII letters, digits and '_'.
constexpr std::array<bool, 256> IdentAscii()
{
    std::array<bool, 256> ident{};
    for (unsigned c = 0; c < 256; ++c)
        ident[c] = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    return ident;
}
constexpr std::array<bool, 256> kIdentAscii = IdentAscii();

bool IsIdent(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Characters by what the statement fold does with them, looked up once a
// character instead of compared with each special one in turn: kPlain is
// only copied (upper-cased), kDataStop ends a run of array data.
enum : unsigned char { kPlain = 1, kDataStop = 2 };
constexpr std::array<unsigned char, 256> FoldClasses()
{
    std::array<unsigned char, 256> classes{};
    for (unsigned c = 0; c < 256; ++c)
        classes[c] = kPlain;
    for (unsigned char c : std::string_view("\t\n\r\v\f '\":@]=;"))
        classes[c] = 0;
    for (unsigned char c : std::string_view("\n'\":;"))
        classes[c] |= kDataStop;
    return classes;
}
constexpr std::array<unsigned char, 256> kFoldClass = FoldClasses();

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The sets the fold stops at: the characters that are not plain, and those
// that end a run of array data (as kFoldClass has them).
constexpr const char* kNotPlain = "\t\n\r\v\f '\":@]=;";
// In a statement that is no BOOLEAN declaration, blanks, ']' and '=' are
// copied as they stand as well (runs of blanks folded afterwards).
constexpr const char* kNotPlainBeyondBoolean = "\t\n\r\v\f'\":@;";
constexpr const char* kDataStops = "\n'\":;";
constexpr const char* kIdentChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";

// Whether a statement whose folded text so far is `s` may be a BOOLEAN
// declaration, with a plain character at pos: its text starts with the
// word, or is too short to tell. The first run of a statement is all of
// its start, so its first seven characters tell.
bool MayBeBoolean(const std::string& s, bkit::TextWindow& text, size_t pos)
{
    if (!s.empty())
        return s.size() < 7 || s.compare(0, 7, "BOOLEAN") == 0;
    const char* span = nullptr;
    const size_t n = text.Span(pos, span);
    if ((span[0] & ~0x20) != 'B')
        return false; // most statements tell by their first letter
    if (n < 7)
        return true;
    for (int k = 1; k < 7; ++k)
        if ((span[k] & ~0x20) != "BOOLEAN"[k])
            return false;
    return true;
}

// Upper-cases n characters in place, the ASCII letters only (names and
// keywords are ASCII; a locale's own letters are left as they are), eight
// at a time.
void UpperAscii(char* p, size_t n)
{
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w = 0;
        std::memcpy(&w, p + i, 8);
        const uint64_t ascii = ~w & kHigh;                     // bytes below 0x80
        const uint64_t low = w & ~kHigh;                      // each byte's low seven bits
        const uint64_t fromA = low + 0x1f1f1f1f1f1f1f1full;   // high bit from 'a' (0x61) on
        const uint64_t pastZ = low + 0x0505050505050505ull;   // high bit from '{' (0x7b) on
        w ^= (fromA & ~pastZ & ascii) >> 2;                   // 0x20 off the lower-case letters
        std::memcpy(p + i, &w, 8);
    }
    if (i < n) {
        // The last few as one more word, padded with zeros.
        uint64_t w = 0;
        std::memcpy(&w, p + i, n - i);
        const uint64_t ascii = ~w & kHigh;
        const uint64_t low = w & ~kHigh;
        w ^= ((low + 0x1f1f1f1f1f1f1f1full) & ~(low + 0x0505050505050505ull) & ascii) >> 2;
        std::memcpy(p + i, &w, n - i);
    }
}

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

size_t RunBefore(const char* p, size_t n, const char* stops)
{
    size_t k = std::strcspn(p, stops);
    while (k < n && p[k] == '\0')
        k += 1 + std::strcspn(p + k + 1, stops);
    return k;
}

namespace {

// A word's first eight letters, each with its 0x20 bit cleared (which
// upper-cases an ASCII letter; the keywords are letters), as one number.
constexpr uint64_t PackWord(std::string_view word)
{
    uint64_t key = 0;
    for (size_t j = 0; j < word.size() && j < 8; ++j)
        key |= uint64_t(static_cast<unsigned char>(word[j]) & ~0x20u) << (8 * j);
    return key;
}
constexpr size_t KeywordSlot(uint64_t key)
{
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 58);
}

// The keywords by their packed first letters, in a table of 64 with the
// next free entry taken where two meet: a word is told by one or two
// comparisons instead of one with each keyword of its first letter.
struct KeywordTable {
    uint64_t keys[64] = {};
    unsigned char codes[64] = {}; // Keyword code, 0 for a free entry
};
constexpr KeywordTable MakeKeywordTable()
{
    KeywordTable table;
    for (size_t k = 0; k < std::size(kKeywords); ++k) {
        const uint64_t key = PackWord(kKeywords[k]);
        size_t slot = KeywordSlot(key);
        while (table.codes[slot] != 0)
            slot = (slot + 1) % 64;
        table.keys[slot] = key;
        table.codes[slot] = static_cast<unsigned char>(k + 1);
    }
    return table;
}
constexpr KeywordTable kKeywordTable = MakeKeywordTable();

// The keyword that the text starts with (blanks before it passed), in
// either case: no allocation, and no look further than the longest keyword.
// A word with a letter of another locale in it is no keyword.
int KeywordAt(std::string_view text)
{
    size_t b = 0;
    while (b < text.size() && text[b] == ' ')
        ++b;
    size_t n = 0;
    uint64_t key = 0;
    for (; n < 10 && b + n < text.size() && kIdentAscii[static_cast<unsigned char>(text[b + n])]; ++n)
        if (n < 8)
            key |= uint64_t(static_cast<unsigned char>(text[b + n]) & ~0x20u) << (8 * n);
    if (n < 2 || n > 9 || (b + n < text.size() && IsIdent(text[b + n])))
        return kwNone;
    for (size_t slot = KeywordSlot(key); kKeywordTable.codes[slot] != 0; slot = (slot + 1) % 64) {
        if (kKeywordTable.keys[slot] != key)
            continue;
        const std::string_view keyword = kKeywords[kKeywordTable.codes[slot] - 1];
        // The keys hold eight letters: the length and a ninth tell the rest.
        if (keyword.size() == n && (n < 9 || (text[b + 8] & ~0x20) == keyword[8]))
            return kKeywordTable.codes[slot];
    }
    return kwNone;
}

} // namespace

int LookupKeyword(const std::string& text)
{
    return KeywordAt(text);
}

// The text being read, and the place of the statement read last (a run
// reads on from there). Reads of a running program come from its worker
// and from the window's thread, hence the lock.
struct StaplProgram::Reader {
    std::string own; // the text of Load(std::string)
    bkit::TextWindow text;
    std::mutex lock;
    bool last = false; // the fields below hold a read
    size_t lastIndex = 0, lastStart = 0, lastEnd = 0;
    int lastStartLine = 1, lastEndLine = 1;
    // Where statements read before start (each read notes its own start
    // and the next one's), by statement number modulo the table's size: a
    // loop or a return jumps back to one of them without reading forward
    // from a checkpoint again, in this run and in the next.
    struct Place {
        size_t index = SIZE_MAX;
        size_t pos = 0;
        int line = 1;
    };
    static constexpr size_t kPlaces = 256;
    Place places[kPlaces];
    void Note(size_t index, size_t pos, int line) { places[index % kPlaces] = {index, pos, line}; }
    // Statements read before, as read, in a program no larger than the
    // window: a loop, the next run and a look at a statement's line read
    // them again without a fold. Like the window, it holds text read from
    // the file before; its texts hold at most kFoldedBytes in all.
    struct Folded;
    static constexpr size_t kFolded = 1024;
    static constexpr size_t kFoldedText = 4096;
    static constexpr size_t kFoldedBytes = size_t{256} << 10;
    std::unique_ptr<Folded[]> folded;
    size_t foldedSize = 0; // entries: as many as statements, up to kFolded
    size_t foldedBytes = 0;
    // KeepIntegers: by statement, and how many elements in all.
    std::map<size_t, std::vector<int32_t>> integers;
    size_t integersKept = 0;
    static constexpr size_t kIntegersKept = size_t{1} << 16;
};

struct StaplProgram::Fold : StatementRead {
    size_t start = 0; // position of the first stored character
    // As new, keeping the room of its texts.
    void Clear()
    {
        text.clear();
        label.clear();
        line = keyword = 0;
        hasData = false;
        dataFrom = dataTo = start = 0;
    }
};

StaplProgram::StaplProgram() = default;
StaplProgram::~StaplProgram() = default;
StaplProgram::StaplProgram(StaplProgram&&) noexcept = default;
StaplProgram& StaplProgram::operator=(StaplProgram&&) noexcept = default;

struct StaplProgram::Reader::Folded {
    size_t index = SIZE_MAX;
    Fold read;
    size_t start = 0, end = 0;
    int startLine = 1, endLine = 1;
};

int StaplProgram::Load(std::string text)
{
    m_reader = std::make_unique<Reader>();
    m_reader->own = std::move(text);
    m_reader->text.SetText(m_reader->own);
    return Start();
}

int StaplProgram::LoadFile(const std::string& path, size_t limit, bkit::WholeFile& opened)
{
    m_reader = std::make_unique<Reader>();
    opened = m_reader->text.Open(path, limit);
    if (opened != bkit::WholeFile::kRead) {
        m_reader.reset();
        Start();
        return kFileAccess;
    }
    return Start();
}

int StaplProgram::Start()
{
    try {
        return StartText();
    } catch (const std::bad_alloc&) {
        // Nothing half read stays: the program is empty, and says why.
        m_reader.reset();
        m_checkpoints.clear();
        m_checkpoints.shrink_to_fit();
        m_count = 0;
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
    m_checkpoints.clear();
    m_count = 0;
    m_actions.clear();
    m_blocks.clear();
    m_blockByName.clear();
    m_labels.clear();
    m_notes.clear();
    m_errorLine = 0;
    m_jam1 = false;
    if (!m_reader)
        return kFileAccess;
    const int rc = ReadAll();
    if (rc != kOk) {
        m_count = 0;
        m_checkpoints.clear();
    }
    return rc;
}

int StaplProgram::ReadAt(size_t index, Fold& out, bool keepData) const
{
    if (!m_reader || index >= m_count)
        return kUnexpectedEnd;
    Reader& r = *m_reader;
    if (!keepData && r.folded && r.folded[index % r.foldedSize].index == index) {
        const Reader::Folded& cached = r.folded[index % r.foldedSize];
        out = cached.read;
        r.last = true;
        r.lastIndex = index;
        r.lastStart = cached.start;
        r.lastStartLine = cached.startLine;
        r.lastEnd = cached.end;
        r.lastEndLine = cached.endLine;
        return kOk;
    }
    size_t pos = 0;
    int line = 1;
    if (r.last && r.lastIndex == index) {
        pos = r.lastStart;
        line = r.lastStartLine;
    } else if (r.last && r.lastIndex + 1 == index) {
        pos = r.lastEnd;
        line = r.lastEndLine;
    } else if (const Reader::Place& place = r.places[index % Reader::kPlaces]; place.index == index) {
        pos = place.pos;
        line = place.line;
    } else {
        auto cp = std::upper_bound(m_checkpoints.begin(), m_checkpoints.end(), index,
                                   [](size_t n, const Checkpoint& c) { return n < c.statement; });
        --cp; // the first statement has one
        pos = cp->pos;
        line = cp->line;
        Fold skipped;
        for (size_t n = cp->statement; n < index; ++n) {
            skipped.Clear();
            const int rc = FoldStatement(pos, line, skipped, false);
            if (rc != kOk)
                return r.text.Failed() ? kFileAccess : rc;
            r.Note(n + 1, pos, line);
        }
    }
    const size_t start = pos;
    const int startLine = line;
    out.line = line; // where a read that fails stood
    const int rc = FoldStatement(pos, line, out, keepData);
    if (rc != kOk)
        return r.text.Failed() ? kFileAccess : rc;
    out.keyword = LookupKeyword(out.text);
    r.Note(index, start, startLine);
    r.Note(index + 1, pos, line);
    if (!keepData && out.text.size() + out.label.size() <= Reader::kFoldedText &&
        r.text.Size() <= bkit::TextWindow::kWindow) {
        if (!r.folded) {
            r.foldedSize = std::min(Reader::kFolded, std::bit_ceil(m_count));
            r.folded = std::make_unique<Reader::Folded[]>(r.foldedSize);
        }
        Reader::Folded& cached = r.folded[index % r.foldedSize];
        const size_t bytes = out.text.size() + out.label.size();
        const size_t held = cached.read.text.size() + cached.read.label.size();
        if (r.foldedBytes - held + bytes <= Reader::kFoldedBytes) {
            r.foldedBytes = r.foldedBytes - held + bytes;
            cached.index = index;
            cached.read = Fold(out); // a copy no larger than its text, the old one let go
            cached.start = start;
            cached.startLine = startLine;
            cached.end = pos;
            cached.endLine = line;
        }
    }
    r.last = true;
    r.lastIndex = index;
    r.lastStart = start;
    r.lastStartLine = startLine;
    r.lastEnd = pos;
    r.lastEndLine = line;
    return kOk;
}

bool StaplProgram::KeptIntegers(size_t statement, size_t count, std::vector<int32_t>& values) const
{
    if (!m_reader)
        return false;
    std::lock_guard<std::mutex> hold(m_reader->lock);
    const auto it = m_reader->integers.find(statement);
    if (it == m_reader->integers.end() || it->second.size() != count)
        return false;
    values = it->second;
    return true;
}

void StaplProgram::KeepIntegers(size_t statement, const std::vector<int32_t>& values) const
{
    if (!m_reader)
        return;
    std::lock_guard<std::mutex> hold(m_reader->lock);
    Reader& r = *m_reader;
    if (r.integersKept + values.size() > Reader::kIntegersKept || r.integers.count(statement))
        return;
    r.integers.emplace(statement, values);
    r.integersKept += values.size();
}

int StaplProgram::ReadStatement(size_t index, StatementRead& out) const
{
    if (!m_reader)
        return kUnexpectedEnd;
    std::lock_guard<std::mutex> hold(m_reader->lock);
    Fold read;
    const int rc = ReadAt(index, read, false);
    out = std::move(static_cast<StatementRead&>(read));
    return rc;
}

int StaplProgram::StatementLine(size_t index) const
{
    if (!m_reader)
        return 0;
    std::lock_guard<std::mutex> hold(m_reader->lock);
    Fold read;
    return ReadAt(index, read, false) == kOk ? read.line : 0;
}

std::string StaplProgram::StatementText(size_t index, std::string* label) const
{
    if (!m_reader)
        return "";
    std::lock_guard<std::mutex> hold(m_reader->lock);
    Fold read;
    ReadAt(index, read, true);
    if (label)
        *label = std::move(read.label);
    return std::move(read.text);
}

int StaplProgram::ReadAll()
{
    bkit::TextWindow& text = m_reader->text;
    // Positions are kept in 32 bits; the callers cap a program well below.
    if (text.Size() >= UINT32_MAX) {
        m_errorLine = 1;
        return kSyntax;
    }
    size_t pos = 0;
    {
        // A byte-order mark an editor put before the text is no part of
        // the first statement (the CRC still covers its bytes, as the
        // file holds them).
        char a = 0, b = 0, c = 0;
        if (text.At(0, a) && text.At(1, b) && text.At(2, c) && a == '\xEF' && b == '\xBB' && c == '\xBF')
            pos = 3;
    }
    int line = 1;
    int block = -1, blockLine = 0;
    bool sawProcedure = false;
    Fold read;
    for (size_t n = 0;; ++n) {
        const size_t begin = pos;
        const int beginLine = line;
        read.Clear();
        if (SkimStatement(pos, line, read)) {
            if (m_checkpoints.empty() || n - m_checkpoints.back().statement >= kCheckpointStatements ||
                begin - m_checkpoints.back().pos >= kCheckpointBytes)
                m_checkpoints.push_back({static_cast<uint32_t>(n), static_cast<uint32_t>(begin), beginLine});
            const int indexed = IndexStatement(n, read, block, sawProcedure, blockLine);
            if (indexed != kOk)
                return indexed;
            m_count = n + 1;
            continue;
        }
        read.Clear(); // of what the skim took before it gave up
        const int rc = FoldStatement(pos, line, read, false);
        if (text.Failed()) {
            m_errorLine = line;
            return kFileAccess;
        }
        if (rc == kUnexpectedEnd && read.text.empty() && read.label.empty())
            break;
        if (rc != kOk) {
            m_errorLine = read.line;
            return rc;
        }
        if (m_checkpoints.empty() || n - m_checkpoints.back().statement >= kCheckpointStatements ||
            begin - m_checkpoints.back().pos >= kCheckpointBytes)
            m_checkpoints.push_back({static_cast<uint32_t>(n), static_cast<uint32_t>(begin), beginLine});
        read.keyword = LookupKeyword(read.text);
        const int indexed = IndexStatement(n, read, block, sawProcedure, blockLine);
        if (indexed != kOk)
            return indexed;
        m_count = n + 1;
    }
    if (block >= 0) {
        m_errorLine = blockLine;
        return kUnexpectedEnd;
    }
    m_jam1 = m_blocks.empty() && m_actions.empty();
    return kOk;
}

bool StaplProgram::SkimStatement(size_t& pos, int& line, Fold& out) const
{
    bkit::TextWindow& text = m_reader->text;
    const char* span = nullptr;
    size_t p = pos;
    int lines = 0;
    // Counts the line ends of a run.
    const auto count = [&](const char* from, size_t k) {
        for (const char* end = from + k; (from = static_cast<const char*>(std::memchr(from, '\n', end - from))); ++from)
            ++lines;
    };
    // From the character behind an opening quote or comment mark to the
    // one that closes it, past that: false at the text's end.
    const auto skipTo = [&](const char* stops, bool counted) {
        for (size_t n; (n = text.Span(p, span)) != 0;) {
            const size_t k = RunBefore(span, n, stops);
            if (counted)
                count(span, k);
            p += k;
            if (k < n) {
                lines += span[k] == '\n';
                ++p;
                return true;
            }
        }
        return false;
    };
    size_t start = 0;
    int startLine = 0;
    for (bool ended = false; !ended;) {
        // Blanks and comments before the first character stored.
        for (;;) {
            const size_t n = text.Span(p, span);
            if (n == 0)
                return false;
            const size_t k = std::strspn(span, " \t\n\r\v\f");
            count(span, k);
            p += k;
            if (k == n)
                continue;
            if (span[k] != '\'')
                break;
            ++p;
            if (!skipTo("\n\r", false))
                return false;
        }
        start = p;
        startLine = line + lines;
        {
            // The index tells only the keywords that open and close blocks
            // and those whose text it reads; a statement that starts with
            // none of their first letters is kwNone to it. The first word is
            // as the fold has it but for the case, which the look-up
            // ignores; the word and the character behind it must be in view.
            const size_t n = text.Span(p, span);
            const char first = static_cast<char>(span[0] & ~0x20);
            if (first == 'A' || first == 'D' || first == 'E' || first == 'N' || first == 'P') {
                if (n < 11 && p + n < text.Size())
                    return false;
                out.keyword = KeywordAt(std::string_view(span, std::min<size_t>(n, 11)));
            } else {
                out.keyword = kwNone;
            }
        }
        // The index reads these statements' texts.
        if (out.keyword == kwProcedure || out.keyword == kwData || out.keyword == kwAction || out.keyword == kwNote)
            return false;
        // On to the ';' outside strings and comments.
        for (;;) {
            const size_t n = text.Span(p, span);
            if (n == 0)
                return false;
            const size_t k = RunBefore(span, n, kDataStops);
            p += k;
            if (k == n)
                continue;
            const char c = span[k];
            ++p;
            if (c == ';') {
                ended = true;
                break;
            }
            if (c == ':') {
                // A label that is a plain name, blanks behind it at most,
                // is that name upper-cased; any other (a second one, or a
                // ':' in an array's data) is left to the fold.
                const size_t length = p - 1 - start;
                if (!out.label.empty() || text.Span(start, span) <= length)
                    return false;
                size_t name = 0;
                while (name < length && kIdentAscii[static_cast<unsigned char>(span[name])])
                    ++name;
                if (name == 0 || name > kMaxNameLength || std::strspn(span + name, " \t\n\r\v\f") < length - name)
                    return false;
                out.label.assign(span, name);
                UpperAscii(out.label.data(), name);
                break;
            }
            if (c == '\n')
                ++lines;
            else if (c == '\'' ? !skipTo("\n\r", false) : c == '"' && !skipTo("\"", true))
                return false;
        }
    }
    out.start = start;
    out.line = startLine;
    pos = p;
    line += lines;
    return true;
}

// Reads one statement from pos: comments dropped, strings kept as written,
// runs of blanks and line ends folded into one blank, names upper-cased
// (not the initial data of a BOOLEAN array, nor ACA literals). Without
// `keepData` that initial data is not copied: its place is noted instead.
int StaplProgram::FoldStatement(size_t& pos, int& line, Fold& out, bool keepData) const
{
    bkit::TextWindow& text = m_reader->text;
    std::string& s = out.text;
    bool inString = false;
    bool inAca = false;
    bool keepCase = false;
    bool started = false;
    bool sawEquals = false;
    char c = 0;
    const char* span = nullptr;
    // Past a comment to its line end, which stays to be read.
    const auto skipComment = [&] {
        for (size_t n; (n = text.Span(pos, span)) != 0;) {
            const size_t k = RunBefore(span, n, "\n\r");
            pos += k;
            if (k < n) {
                c = span[k];
                return;
            }
        }
    };
    // The run of characters from pos (the one at pos among them) that the
    // fold copies as they stand, up to one in `stops`: appended, and pos on
    // its last character.
    const auto copyRun = [&](const char* stops, bool upper) {
        const size_t n = text.Span(pos, span);
        const size_t k = stops ? RunBefore(span, n, stops) : std::strspn(span, kIdentChars);
        const size_t at = s.size();
        s.append(span, k);
        if (upper)
            UpperAscii(s.data() + at, k);
        pos += k - 1;
        if (stops == kNotPlainBeyondBoolean && memmem(s.data() + at, k, "  ", 2)) {
            // Blanks in a row are one.
            size_t to = at;
            for (size_t from = at; from < s.size(); ++from)
                if (s[from] != ' ' || s[to - 1] != ' ')
                    s[to++] = s[from];
            s.resize(to);
        }
    };
    for (; text.At(pos, c); ++pos) {
        if (!inString && !inAca && (kFoldClass[static_cast<unsigned char>(c)] & kPlain)) [[likely]] {
            if (!started) {
                out.start = pos;
                out.line = line;
                started = true;
            }
            copyRun(MayBeBoolean(s, text, pos) ? kNotPlain : kNotPlainBeyondBoolean, !keepCase);
            continue;
        }
        if (c == ';' && !inString) {
            // The statement's end, as the steps below would take it.
            if (!started) {
                out.start = pos;
                out.line = line;
            }
            s += c;
            ++pos;
            return kOk;
        }
        if (inString && c != '"' && c != '\n') {
            copyRun("\"\n", false);
            continue;
        }
        if (inAca && !inString && c != '\0' && std::strchr(kIdentChars, c)) {
            // ACA digits are copied as they stand.
            if (!started) {
                out.start = pos;
                out.line = line;
                started = true;
            }
            copyRun(nullptr, false);
            continue;
        }
        if (!inString && IsBlank(c)) {
            // A run of blanks and line ends is one blank, none at the start.
            text.Span(pos, span);
            const size_t k = std::strspn(span, " \t\n\r\v\f");
            const char* const end = span + k;
            for (const char* p = span; (p = static_cast<const char*>(std::memchr(p, '\n', end - p))); ++p)
                ++line;
            if (started && s.back() != ' ')
                s += ' ';
            pos += k - 1;
            continue;
        }
        if (c == '\n')
            ++line;
        if (inString) {
            s += c;
            if (c == '"')
                inString = false;
            continue;
        }
        if (c == '\'') {
            skipComment();
            if (text.Failed())
                return kFileAccess;
            if (pos < text.Size() && c == '\n')
                ++line;
            c = ' ';
        }
        if (c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
            c = ' ';
        if (c == ':') {
            if (!out.label.empty()) {
                out.start = pos;
                out.line = line;
                return kSyntax;
            }
            std::string label = s;
            while (!label.empty() && label.back() == ' ')
                label.pop_back();
            if (label.size() > kMaxNameLength) {
                out.start = pos;
                out.line = line;
                return kIllegalName;
            }
            out.label = label;
            s.clear();
            started = false;
            sawEquals = false;
            continue;
        }
        if (c == ' ' && (!started || s.back() == ' ')) {
            continue;
        }
        if (!started) {
            out.start = pos;
            out.line = line;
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
        if (c == '=' && !sawEquals && !keepData && keepCase && s.compare(0, 8, "BOOLEAN ") == 0) {
            size_t last = s.size();
            while (last > 0 && s[last - 1] == ' ')
                --last;
            if (last > 0 && s[last - 1] == ']') {
                // The array's initial data: only its place is kept.
                s += "=;";
                out.hasData = true;
                out.dataFrom = pos + 1;
                for (++pos; text.At(pos, c); ++pos) {
                    if (!(kFoldClass[static_cast<unsigned char>(c)] & kDataStop)) [[likely]] {
                        const size_t n = text.Span(pos, span);
                        pos += RunBefore(span, n, kDataStops) - 1;
                        continue;
                    }
                    if (c == '\n')
                        ++line;
                    if (c == '\'') {
                        skipComment();
                        if (c == '\n' && pos < text.Size())
                            ++line;
                    } else if (c == '"') {
                        // Not data, but the statement goes on behind it.
                        ++pos;
                        for (size_t n; (n = text.Span(pos, span)) != 0;) {
                            const size_t k = RunBefore(span, n, "\"\n");
                            pos += k;
                            if (k == n)
                                continue;
                            if (span[k] == '"') {
                                c = '"';
                                break;
                            }
                            ++line; // the line end
                            ++pos;
                        }
                    } else if (c == ':') {
                        out.start = pos;
                        out.line = line;
                        return kSyntax;
                    } else if (c == ';') {
                        out.dataTo = pos;
                        ++pos;
                        return kOk;
                    }
                    if (text.Failed())
                        break;
                }
                return text.Failed() ? kFileAccess : kUnexpectedEnd;
            }
        }
        if (c == '=')
            sawEquals = true;
        s += c;
        if (!inAca && !keepCase)
            UpperAscii(&s.back(), 1);
        if (c == ';') {
            ++pos;
            return kOk;
        }
    }
    if (text.Failed())
        return kFileAccess;
    if (!started) {
        out.start = pos;
        out.line = line;
    }
    return kUnexpectedEnd;
}

int StaplProgram::IndexStatement(size_t n, const Fold& read, int& block, bool& sawProcedure, int& blockLine)
{
    const std::string& t = read.text;
    int stBlock = -1;
    {
        // Behind the keyword, for the statements that are read further.
        size_t i = 0;
        const int k = read.keyword;
        if (k == kwProcedure || k == kwData || k == kwAction || k == kwNote) {
            while (i < t.size() && IsIdent(t[i]))
                ++i;
            SkipBlanks(t, i);
        }
        auto fail = [&](int code) {
            m_errorLine = read.line;
            return code;
        };
        switch (read.keyword) {
        case kwProcedure:
        case kwData: {
            if (block >= 0)
                return fail(kPhase);
            Block b;
            b.data = read.keyword == kwData;
            b.name = ReadName(t, i);
            if (b.name.empty())
                return fail(kSyntax);
            if (b.name.size() > kMaxNameLength)
                return fail(kIllegalName);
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
            stBlock = block;
            blockLine = read.line;
            break;
        }
        case kwEndproc:
        case kwEnddata:
            if (block < 0 || m_blocks[block].data != (read.keyword == kwEnddata))
                return fail(kPhase);
            stBlock = block;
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
            stBlock = block;
            break;
        }
        if (!read.label.empty()) {
            if (!m_labels.try_emplace(std::make_pair(stBlock, Upper(read.label)), static_cast<int>(n)).second)
                return fail(kRedefined);
        }
    }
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
    if (!m_reader)
        return kUnexpectedEnd;
    std::lock_guard<std::mutex> hold(m_reader->lock);
    bkit::TextWindow& t = m_reader->text;
    uint16_t crc = 0xFFFF;
    if (t.Size() == 0) {
        actual = static_cast<uint16_t>(~crc);
        return -1; // no text to check
    }
    bool inComment = false, inString = false, open = false, inWord = false;
    uint16_t crcAtWord = 0;
    bool wordAfterBlank = false;
    std::string word;
    char c = 0, previous = 0;
    const char* span = nullptr;
    for (size_t i = 0; t.At(i, c); previous = c, ++i) {
        // A run that changes nothing but the CRC goes into it at once: the
        // inside of a comment or a string, a statement behind its first
        // word, the blanks between statements. The first word runs to a
        // blank or a character that matters behind it: where it ends at
        // another one, it is no "CRC" followed by a blank either way, and
        // what follows counts the same.
        if (!open && !inComment && !inString && kIdentAscii[static_cast<unsigned char>(c)]) {
            // A statement's first word starts, and runs on below.
            open = inWord = true;
            word.clear();
            crcAtWord = crc;
            wordAfterBlank = i > 0 && IsBlank(previous);
        }
        const char* stops = nullptr;
        if (inComment)
            stops = "\n\r";
        else if (inString)
            stops = "\"\r";
        else if (open)
            stops = inWord ? " \t\n\v\f\r'\";" : "\r'\";";
        const bool blanks = !stops && c != '\r' && IsBlank(c);
        if (stops ? !std::strchr(stops, c) : blanks) {
            const size_t n = t.Span(i, span);
            const size_t k = stops ? RunBefore(span, n, stops) : std::strspn(span, " \t\n\v\f");
            if (inWord && word.size() < 4) // enough to tell "CRC" from a longer name
                word.append(span, std::min(k, 4 - word.size()));
            crc = bkit::CrcCcittBytes(crc, reinterpret_cast<const uint8_t*>(span), k);
            c = span[k - 1];
            i += k - 1;
            // The character behind, where it only ends the statement, or
            // ends a first word that cannot be "CRC", goes with the run.
            const char next = k < n ? span[k] : '\0';
            const bool ends = open && !inWord && next == ';';
            const bool endsWord = inWord && next != '\r' && IsBlank(next) && !(wordAfterBlank && word.size() == 3);
            if (ends || endsWord) {
                open = !ends;
                inWord = false;
                crc = bkit::CrcCcittByte(crc, static_cast<uint8_t>(next));
                c = next;
                ++i;
            }
            continue;
        }
        if (c == '\r') {
            // Left out of the CRC; a comment ends there as at a line end,
            // as the statements are read.
            inComment = false;
            continue;
        }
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
            wordAfterBlank = i > 0 && IsBlank(previous);
        } else if (inWord && !IsIdent(c)) {
            inWord = false;
            if (IsBlank(c) && wordAfterBlank && Upper(word) == "CRC") {
                size_t j = i;
                char d = 0;
                while (t.At(j, d) && IsBlank(d))
                    ++j;
                unsigned value = 0;
                for (int k = 0; k < 4; ++k, ++j) {
                    if (!t.At(j, d) || !std::isxdigit(static_cast<unsigned char>(d)))
                        return t.Failed() ? kFileAccess : kSyntax;
                    value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(d))
                                                                   ? d - '0'
                                                                   : std::toupper(d) - 'A' + 10);
                }
                while (t.At(j, d) && IsBlank(d))
                    ++j;
                if (!t.At(j, d) || d != ';')
                    return t.Failed() ? kFileAccess : kSyntax;
                actual = static_cast<uint16_t>(~crcAtWord);
                expected = static_cast<uint16_t>(value);
                return expected == actual ? kOk : 9;
            }
        }
        if (!inComment && !inString && c == ';')
            open = inWord = false;
        if (inWord && word.size() < 4) // enough to tell "CRC" from a longer name
            word += c;
        crc = bkit::CrcCcittByte(crc, static_cast<uint8_t>(c));
    }
    if (t.Failed())
        return kFileAccess;
    actual = static_cast<uint16_t>(~crc);
    return kUnexpectedEnd;
}

namespace {

// The decompression over a reader of the stream's bits, `read(bits, value)`
// giving the next bits, least significant first (false behind its end).
// `reserve`: what the caller holds for the result anyway (up to the
// stream's length), so that it does not grow by doubling.
template <class ReadBits>
bool Decompress(ReadBits&& read, int version, size_t limit, size_t reserve, std::vector<uint8_t>& out)
{
    out.clear();
    uint32_t length = 0;
    if (!read(32, length) || length > limit)
        return false;
    out.reserve(std::min<size_t>(length, reserve));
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

// The 6-bit value of a base-64 character of ACA text, -1 for another.
int AcaDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 36;
    if (c == '_')
        return 62;
    if (c == '@')
        return 63;
    return -1;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

bool AcaTextToStream(const std::string& text, std::vector<uint8_t>& stream)
{
    stream.clear();
    uint32_t acc = 0;
    int have = 0;
    for (char c : text) {
        const int v = AcaDigit(c);
        if (v < 0 && IsBlank(c))
            continue;
        if (v < 0)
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

bool RlcBits(std::string_view text, int64_t count, std::vector<uint8_t>& bits)
{
    bits.assign(static_cast<size_t>((count + 7) / 8), 0);
    int64_t filled = 0;
    size_t i = 0;
    const auto digit = [&](int& v) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        v = i < text.size() ? AcaDigit(text[i++]) : -1;
        return v >= 0;
    };
    for (;;) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        if (i == text.size())
            break;
        // The data end once the array is full: a block behind it is one too many.
        if (filled == count)
            return false;
        const char block = text[i++];
        int kind; // 0 zeros, 1 ones, 2 literal bits
        if (block >= 'A' && block <= 'E')
            kind = 0;
        else if (block >= 'I' && block <= 'M')
            kind = 1;
        else if (block >= 'Q' && block <= 'U')
            kind = 2;
        else
            return false;
        const int digits = block - "AIQ"[kind] + 1;
        int64_t n = 0;
        for (int k = 0; k < digits; ++k) {
            int v = 0;
            if (!digit(v))
                return false;
            n = n * 64 + v;
        }
        // Checked before anything is written: a block never reaches past the array.
        if (n > count - filled)
            return false;
        if (kind < 2) {
            for (int64_t k = 0; k < n; ++k, ++filled)
                if (kind)
                    bits[static_cast<size_t>(filled >> 3)] |= static_cast<uint8_t>(1u << (filled & 7));
            continue;
        }
        for (int64_t left = n; left > 0; left -= 6) {
            int v = 0;
            if (!digit(v))
                return false;
            for (int b = 0; b < 6 && b < left; ++b, ++filled)
                if ((v >> b) & 1)
                    bits[static_cast<size_t>(filled >> 3)] |= static_cast<uint8_t>(1u << (filled & 7));
        }
    }
    return filled == count;
}

bool AcaDecompress(const std::vector<uint8_t>& stream, int version, size_t limit, std::vector<uint8_t>& out)
{
    size_t bit = 0;
    auto read = [&](int bits, uint32_t& value) {
        value = 0;
        if (bit + static_cast<size_t>(bits) > stream.size() * 8)
            return false;
        for (int k = 0; k < bits; ++k, ++bit)
            value |= static_cast<uint32_t>((stream[bit >> 3] >> (bit & 7)) & 1) << k;
        return true;
    };
    return Decompress(read, version, limit, 0, out);
}

int StaplProgram::InitialText(const StatementRead& st, std::string& out) const
{
    out.clear();
    if (!m_reader || !st.hasData)
        return kSyntax;
    std::lock_guard<std::mutex> hold(m_reader->lock);
    bkit::TextWindow& t = m_reader->text;
    char c = 0;
    for (size_t pos = st.dataFrom; pos < st.dataTo && t.At(pos, c); ++pos) {
        if (c == '\'') {
            while (pos + 1 < st.dataTo && t.At(pos + 1, c) && c != '\n' && c != '\r')
                ++pos;
            c = ' ';
        }
        if (IsBlank(c))
            c = ' ';
        if (c != ' ' || (!out.empty() && out.back() != ' '))
            out += c;
    }
    return t.Failed() ? kFileAccess : kOk;
}

int StaplProgram::InitialBits(const StatementRead& st, int64_t count, size_t limit, std::vector<uint8_t>& bits) const
{
    if (!m_reader || !st.hasData || count < 0)
        return kSyntax;
    std::lock_guard<std::mutex> hold(m_reader->lock);
    bkit::TextWindow& t = m_reader->text;
    // The data's characters, blanks and comments left out: each pass walks
    // them with `next`, false at the end (or a failed read).
    size_t pos = 0;
    const auto next = [&](char& c) {
        for (; pos < st.dataTo && t.At(pos, c); ++pos) {
            if (c == '\'') {
                while (pos < st.dataTo && t.At(pos, c) && c != '\n' && c != '\r')
                    ++pos;
                continue;
            }
            if (!IsBlank(c)) {
                ++pos;
                return true;
            }
        }
        return false;
    };
    pos = st.dataFrom;
    char form = 0;
    if (!next(form))
        return t.Failed() ? kFileAccess : kSyntax;
    const size_t first = pos;
    if (form != '#' && form != '$' && form != '@')
        return kSyntax;
    // The first pass counts and checks the digits.
    int64_t digits = 0;
    char c = 0;
    while (next(c)) {
        if (form == '#' ? c != '0' && c != '1' : form == '$' ? HexDigit(c) < 0 : AcaDigit(c) < 0)
            return kSyntax;
        ++digits;
    }
    if (t.Failed())
        return kFileAccess;
    // The data fill the array exactly: a digit more or fewer is a fault of
    // the file, never bits to drop or zeros to make up.
    if (digits == 0 || (form == '#' && digits != count) || (form == '$' && digits != (count + 3) / 4))
        return kSyntax;
    pos = first;
    if (form == '@') {
        // The stream's bits straight from the text, six to a character and
        // zeros to its last whole byte.
        const uint64_t textBits = static_cast<uint64_t>(digits) * 6;
        const uint64_t streamBits = (textBits + 7) / 8 * 8;
        uint64_t at = 0;
        uint32_t held = 0;
        int have = 0;
        const auto read = [&](int n, uint32_t& value) {
            value = 0;
            if (at + static_cast<uint64_t>(n) > streamBits)
                return false;
            for (int k = 0; k < n; ++k, ++at) {
                if (have == 0) {
                    char d = 0;
                    held = at < textBits && next(d) ? static_cast<uint32_t>(AcaDigit(d)) : 0;
                    have = at < textBits ? 6 : 8;
                }
                value |= (held & 1) << k;
                held >>= 1;
                --have;
            }
            return true;
        };
        std::vector<uint8_t> out;
        if (!Decompress(read, 2, limit, static_cast<size_t>((count + 7) / 8), out))
            return t.Failed() ? kFileAccess : kSyntax;
        if (t.Failed())
            return kFileAccess;
        if (out.size() != static_cast<size_t>((count + 7) / 8))
            return kSyntax;
        if (count % 8)
            out.back() &= static_cast<uint8_t>((1u << (count % 8)) - 1);
        bits.swap(out);
        return kOk;
    }
    bits.assign(static_cast<size_t>((count + 7) / 8), 0);
    const int per = form == '#' ? 1 : 4;
    // The last digit holds element 0.
    for (int64_t k = 0; next(c); ++k) {
        const int v = form == '#' ? c - '0' : HexDigit(c);
        const int64_t e = (digits - 1 - k) * per;
        for (int b = 0; b < per; ++b)
            if (e + b < count && ((v >> b) & 1))
                bits[static_cast<size_t>((e + b) >> 3)] |= static_cast<uint8_t>(1u << ((e + b) & 7));
    }
    return t.Failed() ? kFileAccess : kOk;
}

} // namespace stapl
