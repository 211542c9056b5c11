#include "fusemap/runtime/ScanChannel.h"

#include <cctype>
#include <climits>
#include <cstdarg>
#include <ctime>
#include <vector>

namespace fmap::rt {

std::string Format(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        std::vector<char> buf(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), fmt, ap);
        out.assign(buf.data(), static_cast<std::size_t>(n));
    }
    va_end(ap);
    return out;
}

void FileChannel::Reset()
{
    current = 0;
    mark = 0;
    kind = kBlank;
    radix = kNoRadix;
    line = 0;
    cursor = 0;
    atEof = eofDelivered = endMarkSeen = false;
    errors = warnings = 0;
    pushBack = false;
    lineCut = false;
    pending = -1;
    atLineStart = false;
    endMarker = false;
    token.clear();
    lineBuf.clear();
    scan.clear();
    prev.clear();
}

void Scanner::ReadLine(FileChannel& ch)
{
    if (ch.atEof) {
        if (ch.eofDelivered)
            Error("Unexpected EOF", ch, false);
        ch.eofDelivered = true;
        return;
    }
    if (!ch.lineCut)
        ++ch.line;
    else
        ch.lineCut = false;
    ch.lineBuf.clear();
    ch.pending = -1;
    bool end = ch.stream == nullptr;
    while (!end) {
        int c = std::fgetc(ch.stream);
        if (c == EOF) {
            end = true;
            break;
        }
        if (c == '\n')
            break;
        if (c == '\r') {
            // A CR LF pair is one line end.
            int d = std::fgetc(ch.stream);
            if (d != '\n' && d != EOF)
                std::ungetc(d, ch.stream);
            if (d == EOF)
                end = true;
            break;
        }
        ch.lineBuf.push_back(static_cast<char>(c));
        if (ch.lineBuf.size() >= m_cfg.lineMax) {
            ch.lineCut = true;
            break;
        }
    }
    if (end)
        ch.atEof = true;
    ch.mark = 0;
    ch.cursor = 0;
}

int Scanner::NextChar(FileChannel& ch)
{
    if (ch.pending >= 0) {
        ch.current = ch.pending;
        ch.pending = -1;
        return ch.current;
    }
    if (ch.cursor < ch.lineBuf.size()) {
        ch.atLineStart = false;
        ch.current = static_cast<unsigned char>(ch.lineBuf[ch.cursor++]);
        return ch.current;
    }
    if (ch.atEof) {
        if (ch.eofDelivered)
            Error("Unexpected EOF", ch, false);
        ch.eofDelivered = true;
        ch.current = ' ';
        return ch.current;
    }
    bool wasCut = ch.lineCut;
    ReadLine(ch);
    if (wasCut && ch.cursor < ch.lineBuf.size()) {
        ch.current = static_cast<unsigned char>(ch.lineBuf[ch.cursor++]);
        return ch.current;
    }
    ch.atLineStart = !wasCut;
    ch.current = ' ';
    return ch.current;
}

void Scanner::GiveBack(FileChannel& ch)
{
    ch.pending = ch.current;
}

static bool IsBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 26;
}

void Scanner::ScanToken(FileChannel& ch)
{
    ch.endMarker = false;
    int c = NextChar(ch);
    ch.scan.clear();
    if (c == 0xFE) {
        ch.scan = "-2";
        ch.kind = kOther;
        ch.endMarker = true;
        if (!ch.endMarkSeen)
            Error("Unexpected EOF", ch, false);
    } else if (std::isdigit(c)) {
        ScanNumber(ch, c);
    } else if (std::isalpha(c) || c == '_') {
        ch.mark = static_cast<int>(ch.cursor);
        ch.scan.push_back(static_cast<char>(c));
        for (;;) {
            int d = NextChar(ch);
            if (!(std::isalnum(d) || d == '_' || d == '#')) {
                GiveBack(ch);
                break;
            }
            ch.scan.push_back(static_cast<char>(d));
            if (ch.scan.size() >= m_cfg.nameLimit) {
                while (!IsBlank(NextChar(ch))) {}
                Error(Format("name exceeds %d characters", static_cast<int>(m_cfg.nameLimit)), ch);
                break;
            }
        }
        const std::string& s = ch.scan;
        std::size_t n = s.size();
        if (n > 2 && std::isxdigit(static_cast<unsigned char>(s[0])) && s[n - 2] == '#' &&
            std::string("bBoOhHdD").find(s[n - 1]) != std::string::npos) {
            CheckRadix(ch);
        } else {
            ch.kind = kName;
            ch.radix = kNoRadix;
        }
    } else if (IsBlank(c)) {
        ch.scan = " ";
        ch.kind = kBlank;
        ch.radix = kNoRadix;
        if (c == '\n' || c == '\r')
            ch.mark = 0;
    } else if (std::ispunct(c)) {
        ch.kind = kPunct;
        ch.radix = kNoRadix;
        ch.mark = static_cast<int>(ch.cursor);
        ch.scan.push_back(static_cast<char>(c));
        if (c == '.' && ch.prev == "end") {
            ch.kind = kEndMark;
        } else if (c == ';' && m_cfg.semicolonDropsLine) {
            SkipLine(ch);
        } else if (c == '!' && m_cfg.bangComments) {
            SkipLine(ch);
        } else if (c == '/' && m_cfg.slashComments && ch.cursor < ch.lineBuf.size() && ch.lineBuf[ch.cursor] == '/' &&
                   ch.pending < 0) {
            SkipLine(ch);
            ch.scan = " ";
            ch.kind = kBlank;
        }
    } else {
        ch.scan.push_back(static_cast<char>(c));
        ch.kind = kOther;
        ch.radix = kNoRadix;
    }
    if (m_cfg.lowerCase)
        for (char& x : ch.scan)
            x = static_cast<char>(std::tolower(static_cast<unsigned char>(x)));
}

void Scanner::ScanNumber(FileChannel& ch, int first)
{
    ch.mark = static_cast<int>(ch.cursor);
    ch.scan.push_back(static_cast<char>(first));
    bool hash = false;
    for (;;) {
        int d = NextChar(ch);
        if (IsBlank(d) || d == 0xFE || (std::ispunct(d) && d != '_' && d != '#')) {
            GiveBack(ch);
            break;
        }
        ch.scan.push_back(static_cast<char>(d));
        if (ch.scan.size() > m_cfg.numberMax) {
            while (!IsBlank(NextChar(ch))) {}
            Error(Format("Beyond max number width [%d]", static_cast<int>(m_cfg.numberMax) + 1), ch);
            break;
        }
        if (hash)
            break; // the radix letter ends the number
        if (d == '#')
            hash = true;
    }
    ch.kind = kNumber;
    ch.radix = kNoRadix;
    if (hash) {
        if (std::string("BDHObdho").find(ch.scan.back()) == std::string::npos)
            Error("invalid number or name", ch);
    } else {
        ch.scan += "#X";
    }
    if (ch.scan.size() < 2) {
        Error("Rad[#]", ch);
    } else if (ch.scan[ch.scan.size() - 2] != '#') {
        Error("Fatal -> put [#]", ch);
    } else {
        CheckRadix(ch);
    }
}

void Scanner::CheckRadix(FileChannel& ch)
{
    std::string& s = ch.scan;
    char letter = s.back();
    const char* set = nullptr;
    int radix = kNoRadix;
    const char* msg = nullptr;
    switch (letter) {
    case 'B':
    case 'b':
        set = "01#";
        radix = kBinary;
        msg = "Not binary or invalid name";
        break;
    case 'O':
    case 'o':
        set = "01234567#";
        radix = kOctal;
        msg = "Not octal or invalid name";
        break;
    case 'D':
    case 'd':
        set = "0123456789#";
        radix = kDecimal;
        msg = "Not decimal or invalid name";
        break;
    case 'H':
    case 'h':
        set = "0123456789abcdefABCDEF#";
        radix = kHex;
        msg = "Not hexadecimal or invalid name";
        break;
    case 'X':
    case 'x':
        set = "0123456789#";
        radix = kDecimal;
        break;
    default: Error(Format("[%c]: invalid radix or [%s] is an invalid name", letter, s.c_str()), ch); return;
    }
    std::string body = s.substr(0, s.size() - 1);
    bool ok = body.find_first_not_of(set) == std::string::npos;
    if (!ok) {
        if (msg == nullptr) { // "4k" and the like: a name
            s.erase(s.size() - 2);
            ch.kind = kName;
            ch.radix = kNoRadix;
            return;
        }
        Error(msg, ch);
        return;
    }
    ch.kind = kNumber;
    ch.radix = radix;
    if (radix == kDecimal)
        s.erase(s.find('#'));
}

int Scanner::ReadToken(FileChannel& ch, bool keepBlank)
{
    for (;;) {
        ScanToken(ch);
        if (ch.endMarker)
            return -2;
        if (ch.kind != kBlank) {
            ch.token = ch.scan;
            if (ch.prev == "end" && !ch.token.empty() && ch.token[0] == '.')
                ch.endMarkSeen = true;
            ch.prev = ch.token;
            return -1;
        }
        if (ch.atEof && ch.eofDelivered) {
            ch.token = " ";
            ch.kind = kBlank;
            return -1;
        }
        if (keepBlank) {
            ch.kind = kBlank;
            return -1;
        }
    }
}

void Scanner::NextToken(FileChannel& ch, bool keepBlank)
{
    if (ch.pushBack) {
        ch.pushBack = false;
        return;
    }
    if (ReadToken(ch, keepBlank) == -2)
        Error("Unexpected EOF", ch, false);
}

void Scanner::SkipLine(FileChannel& ch)
{
    // When the scanner has already looked past the line end, the rest of the line is gone.
    if (ch.atLineStart) {
        ch.atLineStart = false;
        ch.pending = -1;
        return;
    }
    while (ch.lineCut)
        ReadLine(ch);
    if (!ch.atEof)
        ReadLine(ch);
}

long Scanner::ReadInteger(bool allowNegative, FileChannel& ch, bool skipSeparators)
{
    const char* sep = m_cfg.bangComments ? "!" : ";";
    NextToken(ch);
    while (skipSeparators && ch.token == sep)
        NextToken(ch);
    bool negative = false;
    if (ch.token == "-") {
        NextToken(ch);
        negative = true;
        if (!allowNegative)
            Error("Only positive numbers expected", ch);
    }
    if (ch.kind == kBlank && ch.atEof && ch.eofDelivered)
        Error("Unexpected EOF", ch, false);
    if (ch.kind != kNumber) {
        Error("integer expected", ch);
        return 0;
    }
    // Clamped before it could overflow: far beyond every limit, so the
    // range checks reject it.
    constexpr long long kClamp = LONG_MAX / 4;
    long long v = 0;
    for (char c : ch.token) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        if (v > (kClamp - 9) / 10) {
            v = kClamp;
            continue;
        }
        v = v * 10 + (c - '0');
    }
    return static_cast<long>(negative ? -v : v);
}

bool Scanner::ExpectToken(const std::string& text, bool repeat, FileChannel& ch)
{
    do {
        NextToken(ch);
        if (ch.token == text)
            return true;
    } while (repeat && !(ch.atEof && ch.eofDelivered));
    Error(Format("Expecting [%s]", text.c_str()), ch);
    return false;
}

bool Scanner::ExpectChar(int c, bool repeat, FileChannel& ch)
{
    do {
        if (NextChar(ch) == c)
            return true;
    } while (repeat);
    Error(Format("Expecting [%c]", c), ch);
    return false;
}

std::string ReplaceExtension(const std::string& source, const std::string& extension)
{
    std::string s = source;
    for (std::size_t i = s.size(); i-- > 0;) {
        if (s[i] == '/' || s[i] == '\\')
            break;
        if (s[i] == '.') {
            s.erase(i);
            break;
        }
    }
    return s + extension;
}

std::string CalendarTime()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y", &tm);
    return buf;
}

void WriteText(std::FILE* f, const std::string& text)
{
    if (!f)
        return;
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
    std::fwrite(out.data(), 1, out.size(), f);
}

} // namespace fmap::rt
