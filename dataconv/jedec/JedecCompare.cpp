/*
 * Compares a fuse file that was read with an expected one and writes the result as a report.
 * CompareJedecFiles loads both texts, lets Compare::Run append to the report text, and writes it
 * out at the end. Walk goes through the read file field by field and looks up each counterpart in
 * the expected file; FinalChecks then tells of E and U fields that one side lacks. The L, E and U
 * comparisons share one JedecCompareState, whose listing is moved into the report before the next
 * field and whose difference count becomes the result.
 */
#include <cstdio>
#include <string>

#include "dataconv/jedec/JedCodec.h"
#include "dataconv/jedec/JedecFields.h"
#include "dataconv/jedec/JedecSupport.h"
#include "fusemap/jesd3/Jesd3.h"

using jesd3::Cursor;
using jesd3::Status;

namespace {

// Negative, so that it cannot be taken for an error count or for the 1 with which Field asks to go
// on.
constexpr int kStopped = -2;

std::string Hex4(std::uint64_t v)
{
    char text[24];
    std::snprintf(text, sizeof text, "%.4llX", static_cast<unsigned long long>(v));
    return text;
}

std::string Address(std::uint64_t v)
{
    // Room for the L, the 20 digits of the largest 64-bit number and the closing null. Shorter
    // addresses are filled to eight digits: 128 gives L00000128.
    char text[24];
    std::snprintf(text, sizeof text, "L%.8llu", static_cast<unsigned long long>(v));
    return text;
}

std::string NoLField(const std::string& path)
{
    return "File " + path + " cannot find L field. Invalid Jedec*";
}

// Moves to the next field of the given letter (and second letter, for the Q
// fields), just behind its letters; false at ETX or the end of the file.
bool FindField(Cursor& in, int letter, int second = 0)
{
    for (;;) {
        const int c = jesd3::Upper(in.SkipWhite());
        if (c == jesd3::kEnd || !jesd3::IsPrintable(c))
            return false;
        in.Get();
        // With a second letter given, a field such as QP20* met while QF is sought falls through
        // to SkipField. On a match the cursor stands at the field's value.
        if (c == letter && (!second || jesd3::Upper(in.Peek()) == second)) {
            if (second)
                in.Get();
            return true;
        }
        if (jesd3::SkipField(in) != Status::kOk)
            return false;
    }
}

// A number of the field, the rest of the field passed over.
std::uint64_t FieldNumber(Cursor& in, int base)
{
    std::uint64_t v = 0;
    if (base == 16)
        jesd3::ReadHex(in, 0xFFFFFFFFu, v);
    else
        jesd3::ReadDecimal(in, 0xFFFFFFFFu, v);
    // Leaves the cursor behind the field, where Walk and FindField expect the next letter.
    jesd3::SkipField(in);
    return v;
}

class Compare {
public:
    Compare(const std::string& readPath, const std::string& expectedPath, std::string& report)
        : m_readPath(readPath), m_expectedPath(expectedPath), m_out(report)
    {
    }
    // The error count, or kStopped.
    int Run(const std::string& readText, const std::string& expectedText);

private:
    int Walk();
    int Field(int letter);
    int BitField(int letter);
    int FinalChecks();
    int Stop(const std::string& message);
    void Line(const std::string& text) { m_out += text + "\n"; }

    const std::string& m_readPath;
    const std::string& m_expectedPath;
    std::string& m_out;
    // m_expected moves on with the Q and L fields. m_expectedStart stays at the first field behind
    // the design text, and the lookups for F, C, E and U work on copies of it.
    Cursor m_read, m_expected, m_expectedStart;
    JedecCompareState m_state;
    bool m_readL = false, m_expectedL = false, m_readE = false, m_readU = false;
    bool m_readEtx = false;
};

int Compare::Stop(const std::string& message)
{
    // Differences found before the stop go out ahead of its message.
    m_out += m_state.listing;
    m_state.listing.clear();
    if (!message.empty())
        Line(message);
    Line(std::string(1, static_cast<char>(jesd3::kStx)) + "0000");
    if (m_state.differences != 0) {
        Line("*" + jedcodec::AscTimeNow() + "\n*");
        Line("% Bits Error count:  " + std::to_string(m_state.differences) + "*");
    }
    return kStopped;
}

int Compare::Run(const std::string& readText, const std::string& expectedText)
{
    m_read = Cursor(readText);
    m_expected = Cursor(expectedText);
    m_read.SkipPast(jesd3::kStx);
    m_expected.SkipPast(jesd3::kStx);
    // The design field is free text and is passed over whole; a letter L in it would otherwise be
    // taken for a fuse field.
    jesd3::SkipField(m_read);
    jesd3::SkipField(m_expected);
    m_expectedStart = m_expected;
    Cursor f = m_expectedStart;
    if (FindField(f, 'F'))
        m_state.expectedDefault = FieldNumber(f, 10) == 0 ? 0 : 1;
    const int r = Walk();
    if (r != kJedOk)
        return r;
    return FinalChecks();
}

int Compare::Walk()
{
    for (;;) {
        // Flushed at the top of the loop, so that the listing of the last field gets out before
        // the return at ETX as well.
        m_out += m_state.listing;
        m_state.listing.clear();
        const int c = m_read.SkipWhite();
        if (c == jesd3::kEtx) {
            m_readEtx = true;
            return kJedOk;
        }
        // Text that ends without ETX returns the same code, but m_readEtx stays false and
        // FinalChecks stops on it.
        if (c == jesd3::kEnd || !jesd3::IsPrintable(c))
            return kJedOk;
        m_read.Get();
        const int r = Field(jesd3::Upper(c));
        if (r != 1)
            return r;
    }
}

// 1 to go on, kJedOk when the walk ends, or the stop result.
int Compare::Field(int letter)
{
    switch (letter) {
    case 'C': {
        // A C, QF or QP field the expected file does not give is not compared.
        const std::uint64_t read = FieldNumber(m_read, 16);
        Cursor e = m_expectedStart;
        const bool given = FindField(e, 'C');
        const std::uint64_t expected = given ? FieldNumber(e, 16) : read;
        // A checksum mismatch is only reported; it neither stops the walk nor adds to the
        // difference count.
        if (read != expected)
            Line("read C" + Hex4(read) + " from [" + m_readPath + "], but [" + m_expectedPath + "] specified C" +
                 Hex4(expected) + "*");
        Line("N Checksum*");
        Line("C" + Hex4(read) + "*");
        return 1;
    }
    case 'F':
    case 'G': Line(static_cast<char>(letter) + std::to_string(FieldNumber(m_read, 10)) + "*"); return 1;
    case 'Q': {
        const int kind = jesd3::Upper(m_read.Get());
        if (kind != 'F' && kind != 'P') {
            jesd3::SkipField(m_read);
            return 1;
        }
        const std::uint64_t read = FieldNumber(m_read, 10);
        // Searched on a copy, because a failed search runs to the end and m_expected would then
        // have lost the L fields still to come.
        Cursor e = m_expected;
        const bool given = FindField(e, 'Q', kind);
        if (given)
            m_expected = e;
        const std::uint64_t expected = given ? FieldNumber(m_expected, 10) : read;
        const std::string q = std::string("Q") + static_cast<char>(kind);
        const std::string mismatch = "read " + q + std::to_string(read) + " from [" + m_readPath + "], but [" +
                                     m_expectedPath + "] specified " + q + std::to_string(expected) + "*";
        // A differing QF ends the comparison, while a differing QP is reported and the walk goes
        // on.
        if (read == expected)
            Line(q + std::to_string(read) + "*");
        else if (kind == 'F')
            return Stop(mismatch);
        else
            Line(mismatch);
        return 1;
    }
    case 'L': {
        std::uint64_t read = 0, expected = 0;
        jesd3::ReadDecimal(m_read, UINT64_MAX / 2, read);
        m_readL = true;
        // Fields are paired by order, not by address: the next L field of the expected file is
        // taken, and both addresses go to CompareJEDECLFields.
        if (!FindField(m_expected, 'L'))
            return kJedOk;
        jesd3::ReadDecimal(m_expected, UINT64_MAX / 2, expected);
        m_expectedL = true;
        m_out += "\n" + Address(read) + " \n";
        const int next = CompareJEDECLFields(m_read, m_expected, m_state, read, expected);
        if (next < 0)
            return Stop("");
        return 1;
    }
    case 'E':
    case 'U': return BitField(letter);
    default: jesd3::SkipField(m_read); return 1;
    }
}

int Compare::BitField(int letter)
{
    // An E or U field is compared only once both files have shown an L field.
    if (!m_readL)
        return Stop(NoLField(m_readPath));
    if (!m_expectedL)
        return Stop(NoLField(m_expectedPath));
    (letter == 'E' ? m_readE : m_readU) = true;
    // From the start, so that the field is found wherever it stands and m_expected keeps its place
    // among the L fields.
    Cursor e = m_expectedStart;
    if (!FindField(e, letter)) {
        // A field the expected file lacks is passed over here; the flag set above lets FinalChecks
        // tell of it.
        jesd3::SkipField(m_read);
        return 1;
    }
    m_out += "\n";
    m_out += static_cast<char>(letter);
    const int r = letter == 'E' ? CompareJEDECEField(m_read, e, m_state) : CompareJEDECUField(m_read, e, m_state);
    return r == kJedOk ? 1 : Stop("");
}

int Compare::FinalChecks()
{
    // Walk looks for E and U only when the read file has them, so the expected file is scanned
    // once more for those the read file lacks.
    Cursor e = m_expectedStart;
    bool expectedE = false, expectedU = false;
    for (;;) {
        const int c = jesd3::Upper(e.SkipWhite());
        if (c == jesd3::kEnd || !jesd3::IsPrintable(c))
            break;
        e.Get();
        expectedE = expectedE || c == 'E';
        expectedU = expectedU || c == 'U';
        if (jesd3::SkipField(e) != Status::kOk)
            break;
    }
    if (!m_readEtx)
        return Stop("Cannot read end jedec character. Invalid Jedec file.");
    const auto missing = [&](const std::string& what, const std::string& without, const std::string& with) {
        return std::string(what == "U" ? "Warning: " : "") + "Cannot read " + what + " field from [" + without +
               "], but [" + with + "] specified a" + (what == "E" ? "n " : " ") + what + " field*";
    };
    // A one-sided E field stops the comparison; a one-sided U field is a warning that leaves the
    // count alone.
    if (m_readE && !expectedE)
        return Stop(missing("E", m_expectedPath, m_readPath));
    if (!m_readE && expectedE)
        return Stop(missing("E", m_readPath, m_expectedPath));
    if (m_readU && !expectedU)
        Line(missing("U", m_expectedPath, m_readPath));
    if (!m_readU && expectedU)
        Line(missing("U", m_readPath, m_expectedPath));
    if (!m_readL)
        return Stop(NoLField(m_readPath));
    if (!m_expectedL)
        return Stop(NoLField(m_expectedPath));
    Line(std::string(1, static_cast<char>(jesd3::kStx)) + "0000");
    Line("*" + jedcodec::AscTimeNow() + "\n*");
    Line("% Error count:  " + std::to_string(m_state.differences) + "*");
    return static_cast<int>(m_state.differences);
}

std::string ReportHeader(const std::string& report, const std::string& readPath, const std::string& expectedPath)
{
    std::string h;
    h += static_cast<char>(jesd3::kStx);
    h += "\n";
    h += "FILE NAME:   " + report + "\n";
    h += "CREATED BY:    Brenvok Tarkon(R) System\n";
    h += "CREATION DATE: " + jedcodec::AscTimeNow() + "\n\n";
    h += "*\n";
    h += "// N => Verify fuse data in " + readPath + " against [" + expectedPath + "]\n";
    h += "//Key:\n";
    h += "//\t'-' = read  LOW/0 value from " + readPath + ", but " + expectedPath + " specified a HIGH/1\n";
    h += "//\t'+' = read HIGH/1 value from " + readPath + ", but " + expectedPath + " specified a  LOW/0\n";
    return h;
}

} // namespace

int jedcodec::CompareJedecFiles(const char* readPath, const char* expectedPath, const char* reportPath,
                                bool& reportWritten)
{
    reportWritten = false;
    if (!reportPath || !*reportPath)
        return kJedFileError;
    const std::string read = readPath ? readPath : "", expected = expectedPath ? expectedPath : "";
    std::string report = ReportHeader(reportPath, read, expected);
    std::string readText, expectedText;
    int result;
    if (!jedcodec::ReadText(readPath, readText) || !jedcodec::ReadText(expectedPath, expectedText)) {
        // Reading again tells which file failed; when both do, the read file is named.
        const std::string& missing = jedcodec::ReadText(readPath, readText) ? expected : read;
        report += "Cannot open file " + missing + " to read*\n";
        result = kJedFileError;
    } else if (readText.find(static_cast<char>(jesd3::kStx)) == std::string::npos ||
               expectedText.find(static_cast<char>(jesd3::kStx)) == std::string::npos) {
        const bool readOk = readText.find(static_cast<char>(jesd3::kStx)) != std::string::npos;
        report += "File " + (readOk ? expected : read) + " Invalid Jedec file*\n";
        result = kJedNoStxEtx;
    } else {
        result = Compare(read, expected, report).Run(readText, expectedText);
    }
    // Written after failures too, so that their message reaches the report. A failed write
    // replaces whatever result the comparison gave.
    if (jedcodec::ReplaceFile(reportPath, jedcodec::WithCrLf(report)) != 0)
        return kJedFileError;
    reportWritten = true;
    return result;
}

int fnJEDFileCompare(const char* readPath, const char* expectedPath, const char* reportPath)
{
    bool written = false;
    // With the flag dropped, kJedFileError may stand for an input that could not be read or a
    // report that could not be written.
    return jedcodec::CompareJedecFiles(readPath, expectedPath, reportPath, written);
}
