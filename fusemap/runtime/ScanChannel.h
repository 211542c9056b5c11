#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace fmap::rt {

// Message levels of the engine's reports.
enum Level { kError = 3, kWarning = 4, kNote = 5, kPlain = 6 };

// Token kinds delivered by the scanner.
enum TokenKind { kEndMark = 1, kName = 2, kNumber = 3, kBlank = 5, kPunct = 6, kOther = 7 };

// Number radixes of number tokens.
enum Radix { kBinary = 0, kOctal = 1, kDecimal = 2, kHex = 3, kNoRadix = 4 };

// What differs between the engine's scanner and the TDO tool's.
struct ScanConfig {
    std::size_t lineMax = 799;  // characters kept per line before it is cut
    std::size_t nameLimit = 77; // a name of this many characters or more is an error
    std::size_t numberMax = 37; // characters of a number token
    bool lowerCase = false;     // deliver every token in lower case
    bool semicolonDropsLine = true;
    bool bangComments = false;  // "!" drops the rest of its line
    bool slashComments = false; // "//" starts a comment to the end of the line
};

// One text file being scanned (or written).
struct FileChannel {
    int current = 0;
    int mark = 0;
    int kind = kBlank;
    int radix = kNoRadix;
    int line = 0;
    std::size_t cursor = 0;
    bool atEof = false;
    bool eofDelivered = false;
    bool endMarkSeen = false;
    int errors = 0;
    int warnings = 0;
    bool pushBack = false;
    bool lineCut = false;
    int pending = -1;         // a character given back to the line
    bool atLineStart = false; // the last character delivered was the end of the previous line
    bool endMarker = false;   // the last scanned token was the 0xFE end marker
    std::string name;
    std::string token; // current token: the "last item read"
    std::string lineBuf;
    std::string scan; // token being scanned
    std::string prev; // token delivered before the current one
    std::FILE* stream = nullptr;

    FileChannel() = default;
    explicit FileChannel(std::string fileName) : name(std::move(fileName)) {}
    FileChannel(const FileChannel&) = delete;
    FileChannel& operator=(const FileChannel&) = delete;
    ~FileChannel() { Close(); }

    void Close()
    {
        if (stream)
            std::fclose(stream);
        stream = nullptr;
    }
    // Back to the state of a channel that has read nothing.
    void Reset();
};

// Thrown when an Error report returns to the scanner; reporters normally throw their own.
struct Stop {};

// Receives the scanner's messages; an implementation may stop the run by throwing.
class Reporter {
public:
    virtual ~Reporter() = default;
    // pushBack: the offending token is to be delivered again by the next NextToken.
    virtual void Report(int level, const std::string& text, FileChannel* ch, bool pushBack) = 0;
};

// printf-style formatting into a std::string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The line-oriented token scanner over a FileChannel.
class Scanner {
public:
    Scanner(Reporter& reporter, ScanConfig config) : m_rep(reporter), m_cfg(config) {}

    const ScanConfig& Config() const { return m_cfg; }

    void ReadLine(FileChannel& ch);
    int NextChar(FileChannel& ch);
    void ScanToken(FileChannel& ch);
    int ReadToken(FileChannel& ch, bool keepBlank);
    void NextToken(FileChannel& ch, bool keepBlank = false);
    void SkipLine(FileChannel& ch);
    long ReadInteger(bool allowNegative, FileChannel& ch, bool skipSeparators = true);
    bool ExpectToken(const std::string& text, bool repeat, FileChannel& ch);
    // Reads characters until c; one try only when !repeat.
    bool ExpectChar(int c, bool repeat, FileChannel& ch);

private:
    void ScanNumber(FileChannel& ch, int first);
    void CheckRadix(FileChannel& ch);
    void GiveBack(FileChannel& ch);
    void Error(const std::string& text, FileChannel& ch, bool pushBack = true)
    {
        m_rep.Report(kError, text, &ch, pushBack);
    }

    Reporter& m_rep;
    ScanConfig m_cfg;
};

// Replaces (or adds) the extension of a file name; a '/' or '\' ends the search.
std::string ReplaceExtension(const std::string& source, const std::string& extension);

// Current local time in the C library's 24-character calendar form.
std::string CalendarTime();

// Writes text as a text-mode file would: every "\n" becomes "\r\n".
void WriteText(std::FILE* f, const std::string& text);

} // namespace fmap::rt
