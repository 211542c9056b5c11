#include "fusemap/tdotool/TdoTool.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/WholeFile.h"
#include "fusemap/tdotool/tdotool.h"
#include "platform/filewriter/AtomicFile.h"

namespace tdo {

using fmap::rt::FileChannel;
using fmap::rt::Format;

namespace {
fmap::rt::ScanConfig ToolScanConfig()
{
    fmap::rt::ScanConfig c;
    c.lineMax = 131;
    c.nameLimit = 37;
    c.lowerCase = true;
    c.semicolonDropsLine = false;
    c.bangComments = true;
    c.slashComments = true;
    return c;
}
bool AtEnd(const FileChannel& ch)
{
    return ch.atEof && ch.eofDelivered && ch.kind == fmap::rt::kBlank;
}
} // namespace

Tool::Tool() : m_scanner(*this, ToolScanConfig()) {}
Tool::~Tool() = default;

void Tool::Report(int level, const std::string& text, FileChannel* ch, bool /*pushBack*/)
{
    std::string full = text;
    if (ch)
        full += Format(" (file [%s] line %d, last item read [%s])", ch->name.c_str(), ch->line, ch->token.c_str());
    if (level == fmap::rt::kError)
        m_lastError = full;
    if (m_sink && !(m_debug & 512))
        m_sink(level, full);
    if (level == fmap::rt::kError)
        throw Stop{};
}

bool Tool::Start(int argc, const char* const* argv)
{
    const char* prog = "snagout";
    int next = 1;
    auto fail = [&](const std::string& text) {
        m_lastError = text;
        if (m_sink)
            m_sink(fmap::rt::kError, text);
        return false;
    };
    while (next < argc && argv[next] && argv[next][0] == '-') {
        std::string group = argv[next++];
        for (std::size_t i = 1; i < group.size(); ++i) {
            char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(group[i])));
            if (next < argc && argv[next] == nullptr)
                return fail("missing argument");
            if (letter == 'I') {
                if (next >= argc)
                    return fail("missing InputFile filename");
                m_input = argv[next++];
                // A FIFO would hold the run until someone writes it.
                if (!bkit::CanReadRegularFile(m_input))
                    return fail("missing input filename");
            } else if (letter == 'O') {
                if (next >= argc)
                    return fail("missing Expecting filename with TDO information filename");
                m_output = argv[next++];
                m_haveOutput = true;
            } else if (letter == 'Z') {
                if (next >= argc)
                    return fail(Format("%s: specify debug key", prog));
                m_debug = std::strtol(argv[next++], nullptr, 10);
            } else {
                return fail(Format("%s: [.] ?\n", prog));
            }
        }
    }
    if (m_input.empty())
        return fail(Format("SNAGOUT(tm) 1.00\nUsage: %s -i <CMP file> -o <TDO output file>", prog));
    if (m_haveOutput) {
        // The results file, a settings file or a log: refused before any question.
        m_inputUse = bkit::FilesInUse::Enter(m_input, "input");
        if (const std::string refused = platform::AtomicFile::InUse(m_output); !refused.empty())
            return fail(refused);
        struct stat st {};
        if (!m_overwrite && ::stat(m_output.c_str(), &st) == 0) {
            char answer = 'E'; // the default answer without anybody to ask
            if (m_prompter)
                answer = static_cast<char>(std::toupper(static_cast<unsigned char>(
                    m_prompter(Format("[%s] exists; Overwrite or Exit (o/e)? ", m_output.c_str()), "OE"))));
            if (answer != 'O')
                return fail(Format("[%s] exists", m_output.c_str()));
        }
        m_atomic = std::make_unique<platform::AtomicFile>();
        if (!m_atomic->Open(m_output)) {
            m_atomic.reset();
            return fail("missing TDO output file filename");
        }
        m_out = m_atomic->Stream();
    }
    m_in = std::make_unique<FileChannel>(m_input);
    m_in->stream = std::fopen(m_input.c_str(), "rb");
    if (!m_in->stream)
        return fail(Format("(%s) cannot open <%s>", prog, m_input.c_str()));
    // The data is read from the first line on: a banner line holds no
    // numbered scan, and the composite file SvfStepper writes starts with
    // its first statement, its first comment coming only after the results.
    return true;
}

void Tool::Finish()
{
    m_out = nullptr;
    m_in.reset();
    m_inputUse.Release();
}

bool Tool::CommitOutput()
{
    m_out = nullptr;
    const std::unique_ptr<platform::AtomicFile> atomic = std::move(m_atomic);
    return atomic && atomic->Commit();
}

void Tool::SkipTo(char c)
{
    for (;;) {
        int d = m_scanner.NextChar(*m_in);
        if (d == c)
            return;
        if (m_in->atEof && m_in->eofDelivered)
            return;
    }
}

// Reads "(" hex ")" of the current scan into bits, bit 0 the least
// significant. A value of the SVF text (not whole) may leave its leading
// zeros out, as SVF does; a response is written whole.
bool Tool::ReadHex(std::vector<int>* bits, bool whole)
{
    m_scanner.ExpectChar('(', true, *m_in);
    std::string hex;
    bool ok = true;
    for (;;) {
        int c = m_scanner.NextChar(*m_in);
        if (c == ')')
            break;
        if (m_in->atEof && m_in->eofDelivered) {
            ok = false;
            break;
        }
        if (c == ' ' || c == '\t')
            continue;
        if (!std::isxdigit(c)) {
            ok = false;
            continue;
        }
        hex.push_back(static_cast<char>(c));
    }
    const long digits = static_cast<long>(hex.size());
    if (digits > m_digits || (whole && digits != m_digits) || (digits == 0 && m_digits > 0))
        ok = false;
    if (!ok) {
        m_good = false;
        return false;
    }
    if (bits) {
        bits->clear();
        for (long d = static_cast<long>(hex.size()) - 1; d >= 0 && static_cast<long>(bits->size()) < m_scanLength;
             --d) {
            int v = std::isdigit(static_cast<unsigned char>(hex[static_cast<std::size_t>(d)]))
                        ? hex[static_cast<std::size_t>(d)] - '0'
                        : std::tolower(hex[static_cast<std::size_t>(d)]) - 'a' + 10;
            for (int b = 0; b < 4 && static_cast<long>(bits->size()) < m_scanLength; ++b)
                bits->push_back((v >> b) & 1);
        }
        bits->resize(static_cast<std::size_t>(m_scanLength), 0);
    }
    return true;
}

void Tool::WriteBits(const std::vector<int>& bits)
{
    std::string s;
    const std::size_t n = bits.size();
    for (std::size_t c = 1; c <= n; ++c) {
        s += bits[n - c] ? '1' : '0';
        if (c % 60 == 0)
            s += '\n';
        else if (c % 4 == 0)
            s += ' ';
    }
    if (n % 60 != 0)
        s += '\n';
    fmap::rt::WriteText(m_out, s);
}

// Reads the next token; a scan statement sets the current scan length. Returns false at the end.
bool Tool::NextStatementToken()
{
    for (;;) {
        m_scanner.ReadToken(*m_in, false);
        if (AtEnd(*m_in))
            return false;
        // A comment has dropped the rest of its line already.
        if (m_in->token == "!")
            continue;
        if (m_in->kind == fmap::rt::kNumber) {
            m_scanner.ReadToken(*m_in, false);
            if (AtEnd(*m_in))
                return false;
            const std::string word = m_in->token;
            if (word == "!")
                continue;
            const bool scan = word == "sir" || word == "sdr";
            if (scan || word == "hir" || word == "hdr" || word == "tir" || word == "tdr") {
                // A header or trailer's bits are checked as its own data,
                // and are no scan of the device.
                m_headerTrailer = !scan;
                m_scanLength = m_scanner.ReadInteger(false, *m_in);
                if (m_scanLength > 1L << 20) {
                    m_good = false;
                    m_scanLength = 0;
                }
                m_digits = (m_scanLength + 3) / 4;
                m_scanner.SkipLine(*m_in);
                continue;
            }
        }
        return true;
    }
}

int Tool::GetTdo(int argc, const char* const* argv, int rowLimit, int rowWidth)
{
    try {
        if (!Start(argc, argv) || !m_haveOutput) {
            Finish();
            return kToolBadData;
        }
        long row = 0, written = 0;
        int capture = 0;
        bool seen32 = false;
        while (NextStatementToken()) {
            const std::string t = m_in->token;
            if (m_headerTrailer && (t == "tdo" || t == "rsp" || t == "mask")) {
                SkipTo(')');
            } else if (t == "tdo") {
                if (m_scanLength == 32 && !seen32) {
                    capture = 1;
                    seen32 = true;
                } else if (rowWidth > 0 && m_scanLength == rowWidth && written < rowLimit) {
                    capture = 2;
                } else if (rowWidth > 0 && m_scanLength != rowWidth && m_scanLength != 32 && m_scanLength != 20 &&
                           m_scanLength != 6212) {
                    // A status or register scan of the device's algorithm.
                    capture = 0;
                } else if (m_scanLength == 32) {
                    capture = 2;
                    row = -1;
                } else if (m_scanLength == 20 || m_scanLength == 6212) {
                    capture = 2;
                    row = -3;
                } else {
                    if (written >= rowLimit)
                        row = -2;
                    capture = 2;
                }
                SkipTo(')');
            } else if (t == "rsp") {
                if (capture < 2) {
                    SkipTo(')');
                    continue;
                }
                // The row is numbered before the count moves on (a -3 row must not become a -2 one).
                const long current = row;
                if (current != -2) {
                    fmap::rt::WriteText(m_out, Format("%5ld\n", current));
                    ++row;
                    ++written;
                }
                std::vector<int> bits;
                bool ok = ReadHex(&bits);
                if (current == -2)
                    fmap::rt::WriteText(m_out, Format("%5d\n", -2));
                if (ok)
                    WriteBits(bits);
                capture = 0;
            } else if (t == "tdi") {
                ReadHex(nullptr, false);
            } else if (t == "mask" || t == "cmp" || t == "rmsk") {
                SkipTo(')');
            } else {
                m_scanner.SkipLine(*m_in);
            }
        }
        fmap::rt::WriteText(m_out, ".\n");
        std::fputc(0xFF, m_out);
    } catch (const Stop&) {
        m_good = false;
    }
    Finish();
    if (m_good && !CommitOutput())
        m_good = false;
    m_atomic.reset();
    return m_good ? kToolOk : kToolBadData;
}

int Tool::GetId(int argc, const char* const* argv, std::string* idRead, std::string* idExpected)
{
    int result = kToolBadData;
    try {
        if (!Start(argc, argv)) {
            Finish();
            return kToolBadData;
        }
        if (!m_haveOutput)
            m_good = false;
        std::vector<int> mask, expected;
        bool haveMask = false, haveExpected = false, capture = false;
        auto text = [](const std::vector<int>& bits) {
            std::string s;
            for (int b : bits)
                s += b ? '1' : '0';
            return s;
        };
        bool answered = false;
        while (!answered && NextStatementToken()) {
            const std::string t = m_in->token;
            if (m_headerTrailer && (t == "tdo" || t == "rsp" || t == "mask")) {
                SkipTo(')');
            } else if ((t == "mask" || t == "tdo") && m_scanLength == 32) {
                std::vector<int> bits;
                if (ReadHex(&bits, false)) {
                    if (t == "mask") {
                        mask = bits;
                        haveMask = true;
                    } else {
                        expected = bits;
                        haveExpected = true;
                        if (idExpected)
                            *idExpected = text(bits);
                    }
                }
                capture = true;
            } else if (t == "mask" || t == "tdo") {
                capture = false;
                SkipTo(')');
            } else if (t == "rsp" && capture) {
                std::vector<int> bits;
                bool ok = ReadHex(&bits);
                if (idRead)
                    *idRead = ok ? text(bits) : std::string();
                bool match = ok && haveExpected;
                for (std::size_t i = 0; match && i < bits.size(); ++i) {
                    int m = haveMask && i < mask.size() ? mask[i] : 1;
                    if ((bits[i] & m) != (i < expected.size() ? expected[i] & m : 0))
                        match = false;
                }
                if (!m_good || !ok)
                    result = kToolBadData;
                else
                    result = match ? kToolOk : kToolIdMismatch;
                answered = true;
            } else if (t == "rsp" || t == "cmp" || t == "rmsk") {
                SkipTo(')');
            } else if (t == "tdi") {
                ReadHex(nullptr, false);
            } else {
                m_scanner.SkipLine(*m_in);
            }
        }
        // The ID check writes no output: what the output file held stays.
        Finish();
        m_atomic.reset();
        if (!answered) {
            // No ID response in the file: nothing was compared, which is no match.
            m_lastError = "No 32-bit ID response in the results file";
            if (m_sink)
                m_sink(fmap::rt::kError, m_lastError);
            result = kToolBadData;
        }
    } catch (const Stop&) {
        Finish();
        result = kToolBadData;
    }
    return result;
}

} // namespace tdo

namespace {
void CopyOut(const std::string& s, char* dest)
{
    if (!dest)
        return;
    std::size_t n = std::min<std::size_t>(s.size(), 1279);
    std::memcpy(dest, s.data(), n);
    dest[n] = '\0';
}
} // namespace

extern "C" int ProcessGetTDO(int argc, char** argv, int rowLimit)
{
    try {
        tdo::Tool tool;
        return tool.GetTdo(argc, argv, rowLimit);
    } catch (...) {
        return tdo::kToolBadData;
    }
}

extern "C" int ProcessGetID(int argc, char** argv, char* idRead, char* idExpected)
{
    try {
        tdo::Tool tool;
        std::string read, expected;
        int r = tool.GetId(argc, argv, &read, &expected);
        CopyOut(read, idRead);
        CopyOut(expected, idExpected);
        return r;
    } catch (...) {
        return tdo::kToolBadData;
    }
}

extern "C" int TDO_ROWS_OUT(const char* resultsFile, const char* outputFile, int rowLimit, int rowWidth)
{
    if (!resultsFile || !outputFile)
        return -1;
    const char* args[] = {"snagout", "-i", resultsFile, "-o", outputFile};
    try {
        tdo::Tool tool;
        tool.SetOverwrite(true); // the caller names the file to write
        return tool.GetTdo(5, args, rowLimit, rowWidth) == tdo::kToolOk ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

extern "C" int TDO_OUT(const char* resultsFile, const char* outputFile, int getId, char* idRead, char* idExpected,
                       int rowLimit)
{
    if (!resultsFile || !outputFile)
        return -2;
    if (!bkit::CanReadRegularFile(resultsFile))
        return -2;
    const char* args[] = {"snagout", "-i", resultsFile, "-o", outputFile};
    int r;
    try {
        tdo::Tool tool;
        tool.SetOverwrite(true); // the caller names the file to write
        if (getId) {
            std::string read, expected;
            r = tool.GetId(5, args, &read, &expected);
            CopyOut(read, idRead);
            CopyOut(expected, idExpected);
        } else {
            r = tool.GetTdo(5, args, rowLimit);
        }
    } catch (...) {
        r = tdo::kToolBadData;
    }
    // A job that failed put no output in place.
    if (r == 0)
        return 0;
    return r == tdo::kToolIdMismatch ? -2 : -1;
}
