#include "base/BString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/BCString.h"
#include "base/tests/LogStamp.h"

namespace {

const BString str;

TEST(BStringTest, Searches)
{
    struct Case {
        const char* what;
        int got;
        int want;
    };
    const Case cases[] = {
        {"Find SDR in SIR", str.Find("SIR 8 TDI (FF);", "SDR"), -1},
        {"Find SDR at start", str.Find("SDR 16", "SDR"), 0},
        {"Find empty sub", str.Find("abc", ""), 0},
        {"Find in empty", str.Find("", "a"), -1},
        {"Find char", str.Find("abc", 'c'), 2},
        {"Find char 0", str.Find("abc", '\0'), 0},
        {"Find char in empty", str.Find("", 'a'), -1},
        {"FindOneOf", str.FindOneOf("TDI (0A);", "(;"), 4},
        {"FindOneOf none", str.FindOneOf("abc", "xyz"), -1},
        {"FindOneOf empty text", str.FindOneOf("", "a"), -1},
        {"ReverseFindOneOf", str.ReverseFindOneOf("TDI (0A);", "(;"), 8},
        {"ReverseFindOneOf empty", str.ReverseFindOneOf("", "a"), -1},
        {"ReverseFind char", str.ReverseFind("banana", 'a'), 5},
        {"ReverseFind an", str.ReverseFind("banana", "an"), 3},
        {"ReverseFind overlapping ana", str.ReverseFind("banana", "ana"), 3},
        {"ReverseFind overlapping aa", str.ReverseFind("aaa", "aa"), 1},
        {"ReverseFind absent", str.ReverseFind("banana", "x"), -1},
        {"ReverseFind longer sub", str.ReverseFind("ab", "abc"), -1},
        {"ReverseFind empty sub", str.ReverseFind("abc", ""), -1},
        {"ReverseFind char 0", str.ReverseFind("abc", '\0'), -1},
        {"ReverseFind in empty", str.ReverseFind("", "a"), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(BStringTest, CutsIntoCallerBuffers)
{
    struct Case {
        char op;
        int start;
        int count;
        const char* want;
    };
    const Case cases[] = {
        {'L', 0, 3, "ABC"}, {'L', 0, 10, "ABCDEF"}, {'L', 0, 0, ""},   {'L', 0, -2, ""},
        {'R', 0, 2, "EF"},  {'R', 0, 10, "ABCDEF"}, {'R', 0, 0, ""},   {'M', 2, 3, "CDE"},
        {'M', 4, 10, "EF"}, {'M', -3, 2, "AB"},     {'M', 6, 1, ""},   {'M', 1, 0, ""},
    };
    for (const auto& c : cases) {
        char dest[16] = "untouched";
        std::string sdest = "untouched";
        if (c.op == 'L') {
            str.Left(dest, "ABCDEF", c.count);
            str.Left(sdest, "ABCDEF", c.count);
        } else if (c.op == 'R') {
            str.Right(dest, "ABCDEF", c.count);
            str.Right(sdest, "ABCDEF", c.count);
        } else {
            str.Mid(dest, "ABCDEF", c.start, c.count);
            str.Mid(sdest, "ABCDEF", c.start, c.count);
        }
        EXPECT_STREQ(dest, c.want) << c.op << " " << c.start << " " << c.count;
        EXPECT_EQ(sdest, c.want) << c.op << " " << c.start << " " << c.count;
    }
}

TEST(BStringTest, CutsMayShareTheBufferAndIgnoreNulls)
{
    char buf[] = "ABCDEF";
    str.Right(buf, buf, 3);
    EXPECT_STREQ(buf, "DEF");
    str.Mid(buf, buf, 1, 1);
    EXPECT_STREQ(buf, "E");
    char dest[] = "keep";
    str.Left(dest, nullptr, 2);
    str.Left(nullptr, "abc", 2);
    EXPECT_STREQ(dest, "keep");
    str.Left(dest, "", 2);
    EXPECT_STREQ(dest, "");
}

TEST(BStringTest, TrimsKeepOnlyPrintableAsciiAtTheEnds)
{
    struct Case {
        bool right;
        const char* in;
        const char* want;
    };
    const Case cases[] = {
        {true, "abc \t\r\n", "abc"},     {false, "\t  x y ", "x y "}, {true, "caf\xE9", "caf"},
        {false, "\x7F\x01!a", "!a"},     {true, " \t\n", ""},         {false, " \t\n", ""},
        {true, "a b", "a b"},            {false, "", ""},
    };
    for (const auto& c : cases) {
        char buf[32];
        std::strcpy(buf, c.in);
        c.right ? str.TrimRight(buf) : str.TrimLeft(buf);
        EXPECT_STREQ(buf, c.want) << (c.right ? "TrimRight" : "TrimLeft");
    }
    str.TrimRight(nullptr);
    str.TrimLeft(nullptr);
}

TEST(BStringTest, FindSubStringFindsMatchesInsidePartialMatches)
{
    struct Case {
        const char* text;
        const char* sub;
        int start;
        bool ignoreCase;
        int want;
    };
    const Case cases[] = {
        {"aab", "ab", 0, false, 1},
        {"aaab", "aab", 0, false, 1},
        {"xab", "ab", 0, false, 1},
        {"abc", "b", 0, false, 1},
        {"abab", "ab", 1, false, 2},
        {"program, verify", "VERIFY", 0, true, 9},
        {"program, verify", "VERIFY", 0, false, -1},
        {"abc", "", 2, false, 2},
        {"abc", "", 3, false, -1},
        {"abc", "bc", 2, false, -1},
        {"abc", "a", -1, false, -1},
        {"ab", "abc", 0, false, -1},
        {nullptr, "a", 0, false, -1},
        {"a", nullptr, 0, false, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindSubString(c.text, c.sub, c.start, c.ignoreCase), c.want)
            << (c.text ? c.text : "(null)") << " / " << (c.sub ? c.sub : "(null)") << " from " << c.start;
}

TEST(BStringTest, HexStr2Hex16StripsTheFirstTwoCharactersWhenTheTextHoldsTheLowerCasePrefix)
{
    struct Case {
        const char* text;
        unsigned short want;
        const char* left; // the caller's buffer afterwards
    };
    const Case cases[] = {
        {"0x1F", 0x001F, "1F"}, {"ABCDE", 0xBCDE, "ABCDE"}, {"12345", 0x2345, "12345"},
        {"0X12", 0x0012, "0X12"}, // 'X' is no prefix and counts as the digit 0
        {"ff", 0x00FF, "ff"},     {"10x5", 0x0005, "x5"},   // the prefix is expected first
        {"0x", 0, ""},            {"", 0, ""},              {"0x0x7", 0x0007, "0x7"},
    };
    for (const auto& c : cases) {
        char buf[16];
        std::strcpy(buf, c.text);
        EXPECT_EQ(util_HexStr2Hex16(buf), c.want) << c.text;
        EXPECT_STREQ(buf, c.left) << c.text;
    }
    EXPECT_EQ(util_HexStr2Hex16(nullptr), 0);
}

TEST(BStringTest, HexDigitConversions)
{
    EXPECT_EQ(util_Hex2HexAnsi(0), '0');
    EXPECT_EQ(util_Hex2HexAnsi(11), 'B');
    EXPECT_EQ(util_Hex2HexAnsi(16), '\0');
    EXPECT_EQ(util_HexAnsi2Hex('f'), 15);
    EXPECT_EQ(util_HexAnsi2Hex('A'), 10);
    EXPECT_EQ(util_HexAnsi2Hex('g'), 0);

    unsigned char high = 0, low = 0;
    util_SplitBin2Char(0x3C, high, low);
    EXPECT_EQ(high, '3');
    EXPECT_EQ(low, 'C');

    const unsigned char bytes[] = {0x01, 0xAB};
    unsigned char out[5] = {'x', 'x', 'x', 'x', 'x'};
    util_Bin2HexAnsi(bytes, out, 2);
    EXPECT_STREQ(reinterpret_cast<char*>(out), "01AB");
    util_Bin2HexAnsi(bytes, out, 0);
    EXPECT_EQ(out[0], 0);
    util_Bin2HexAnsi(nullptr, out, 2);
    EXPECT_EQ(out[0], 0);

    char c = 0x01;
    util_FlipByte(c);
    EXPECT_EQ(static_cast<unsigned char>(c), 0x80);
    c = 0x12;
    util_FlipByte(c);
    EXPECT_EQ(static_cast<unsigned char>(c), 0x48);
}

TEST(BStringTest, CaseConvertersOfStandardStrings)
{
    std::string s = "MiXeD 1";
    strlwr(s);
    EXPECT_EQ(s, "mixed 1");
    strupr(s);
    EXPECT_EQ(s, "MIXED 1");
}

TEST(BStringTest, TimeStampHasTheAsctimeLayoutAndTwoBlanks)
{
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 20;
    when.tm_wday = 0;
    when.tm_hour = 5;
    when.tm_min = 2;
    when.tm_sec = 54;
    EXPECT_EQ(base::AscTimeStamp(when), "Sun Dec 20 05:02:54 2026  ");
    when.tm_mday = 7;
    EXPECT_EQ(base::AscTimeStamp(when), "Sun Dec  7 05:02:54 2026  ");

    BCString stamp("old");
    util_GetTime(stamp);
    EXPECT_EQ(stamp.GetLength(), 26);
    EXPECT_TRUE(base::test::IsLogStamp(stamp.c_str())) << stamp.c_str();
    EXPECT_FALSE(base::test::IsLogStamp("Sun Dec 20 05:02:54 2026\n "));
}

} // namespace
