/*
 * Runs the Scanner over small text files and checks its tokens, line counts and error texts. Scan
 * writes the text to a temporary file and opens it as a FileChannel, which holds the token, its
 * kind, its radix and the line number after each call. Errors reach Recorder, which keeps the text
 * and throws Stop, so a scan ends at its first error.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "fusemap/runtime/ScanChannel.h"
#include "fusemap/tests/TestUtil.h"

namespace {

using fmap::rt::FileChannel;

struct Recorder : fmap::rt::Reporter {
    std::vector<std::string> errors;
    void Report(int level, const std::string& text, FileChannel*, bool) override
    {
        // Only errors are kept and thrown; reports of other levels are dropped, and the scan goes
        // on.
        if (level == fmap::rt::kError) {
            errors.push_back(text);
            throw fmap::rt::Stop{};
        }
    }
};

// The order of the members matters: scanner is bound to rec, so rec must be constructed before it.
struct Scan {
    fmaptest::TempDir dir;
    Recorder rec;
    fmap::rt::Scanner scanner{rec, fmap::rt::ScanConfig{}};
    FileChannel ch;
    explicit Scan(const std::string& text)
    {
        fmaptest::WriteFile(dir / "in.txt", text);
        ch.name = dir / "in.txt";
        // Binary mode hands CR characters to the scanner unchanged on every platform, which the CR
        // LF test needs.
        ch.stream = std::fopen(ch.name.c_str(), "rb");
    }
    // The next non-blank token, or "" with the error text in errors.
    std::string Next()
    {
        try {
            scanner.NextToken(ch);
        } catch (const fmap::rt::Stop&) {
            return "";
        }
        return ch.token;
    }
};

TEST(Scanner, NumbersNamesAndRadixes)
{
    // Rows with an error text check only that text. Letters need a radix mark to be a number: FF#H
    // is hexadecimal, while FFFF and 4k are names. The long row has 40 digits against a maximum of
    // 38.
    struct Case {
        const char* text;
        const char* token;
        int kind;
        int radix;
        const char* error;
    } cases[] = {
        {"1010#B ", "1010#B", fmap::rt::kNumber, fmap::rt::kBinary, ""},
        {"12 ", "12", fmap::rt::kNumber, fmap::rt::kDecimal, ""},
        {"4k ", "4k", fmap::rt::kName, fmap::rt::kNoRadix, ""},
        {"FF#H ", "FF#H", fmap::rt::kNumber, fmap::rt::kHex, ""},
        {"FFFF ", "FFFF", fmap::rt::kName, fmap::rt::kNoRadix, ""},
        {"17#O ", "17#O", fmap::rt::kNumber, fmap::rt::kOctal, ""},
        {"12#Q ", "", 0, 0, "invalid number or name"},
        {"102#B ", "", 0, 0, "Not binary or invalid name"},
        {"1234567890123456789012345678901234567890 ", "", 0, 0, "Beyond max number width [38]"},
    };
    for (const Case& c : cases) {
        Scan s(c.text);
        std::string tok = s.Next();
        if (*c.error) {
            ASSERT_EQ(s.rec.errors.size(), 1u) << c.text;
            EXPECT_EQ(s.rec.errors[0], c.error) << c.text;
            continue;
        }
        EXPECT_EQ(tok, c.token) << c.text;
        EXPECT_EQ(s.ch.kind, c.kind) << c.text;
        EXPECT_EQ(s.ch.radix, c.radix) << c.text;
    }
}

TEST(Scanner, SemicolonDropsTheRestOfItsLine)
{
    Scan s("a ; b\nc\n");
    EXPECT_EQ(s.Next(), "a");
    // The semicolon is itself delivered as a token; only the b behind it is dropped.
    EXPECT_EQ(s.Next(), ";");
    EXPECT_EQ(s.Next(), "c");
}

TEST(Scanner, LongLineIsCutWithoutABlankAndCountedOnce)
{
    std::string line(1000, 'x');
    line[0] = 'a';
    Scan s(line + "\nnext\n");
    // A name stops at 77 characters; read the line character by character instead.
    std::string got;
    // A thousand reads give the leading blank and 999 characters of the line, so one x is left
    // over for the Next call below.
    while (got.size() < 1000)
        got.push_back(static_cast<char>(s.scanner.NextChar(s.ch)));
    EXPECT_EQ(got.substr(1), line.substr(0, 999)); // the first character is the blank before line 1
    EXPECT_EQ(s.ch.line, 1);
    EXPECT_EQ(s.Next().substr(0, 1), "x");
    EXPECT_EQ(s.Next(), "next");
    Scan shortLines("a\nnext\n");
    shortLines.Next();
    shortLines.Next();
    // However many pieces the long line was read in, it must count as one line, just like the
    // single a in the short text.
    EXPECT_EQ(s.ch.line, shortLines.ch.line);
}

TEST(Scanner, CrLfIsOneLineEnd)
{
    Scan s("a\r\nb\r\nc\r\n");
    Scan lf("a\nb\nc\n");
    for (const char* t : {"a", "b", "c"}) {
        EXPECT_EQ(s.Next(), t);
        EXPECT_EQ(lf.Next(), t);
        EXPECT_EQ(s.ch.line, lf.ch.line);
    }
}

TEST(Scanner, EndMarkAndUnexpectedEof)
{
    Scan s("end.\n");
    // The full stop is split from the name in front of it and becomes a token of its own.
    EXPECT_EQ(s.Next(), "end");
    EXPECT_EQ(s.Next(), ".");
    EXPECT_TRUE(s.ch.endMarkSeen);
    EXPECT_EQ(s.ch.kind, fmap::rt::kEndMark);

    Scan t("7");
    EXPECT_EQ(t.Next(), "7");
    EXPECT_EQ(t.Next(), " "); // the end of the file is delivered once as a blank
    EXPECT_EQ(t.Next(), "");
    ASSERT_EQ(t.rec.errors.size(), 1u);
    EXPECT_EQ(t.rec.errors[0], "Unexpected EOF");
}

TEST(Scanner, ReadIntegerRefusesNegativesWhenAsked)
{
    Scan s("-5 -6");
    EXPECT_EQ(s.scanner.ReadInteger(true, s.ch), -5);
    // Calls the scanner directly, because Next would catch the Stop that is expected here.
    EXPECT_THROW(s.scanner.ReadInteger(false, s.ch), fmap::rt::Stop);
    EXPECT_EQ(s.rec.errors.back(), "Only positive numbers expected");
}

TEST(Scanner, ReadIntegerClampsNumbersOfAnyLength)
{
    // Twenty digits and more stay defined: they clamp far above every limit.
    Scan s("99999999999999999999 -123456789012345678901234567890 2305843009213693951 ");
    // With a 64-bit long the limit is 2305843009213693951, exactly the third number, so that one
    // passes unchanged while the longer ones are cut to the limit with their sign kept.
    const long clamp = LONG_MAX / 4;
    EXPECT_EQ(s.scanner.ReadInteger(true, s.ch), clamp);
    EXPECT_EQ(s.scanner.ReadInteger(true, s.ch), -clamp);
    EXPECT_EQ(s.scanner.ReadInteger(true, s.ch), clamp);
}

TEST(Scanner, ReplaceExtension)
{
    // The dot in the directory name must not be taken for the start of an extension.
    EXPECT_EQ(fmap::rt::ReplaceExtension("dir.x/name.jed", ".cjf"), "dir.x/name.cjf");
    EXPECT_EQ(fmap::rt::ReplaceExtension("dir.x/name", ".out"), "dir.x/name.out");
}

} // namespace
