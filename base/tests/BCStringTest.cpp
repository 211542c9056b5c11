/*
 * Pins down how the string class behaves at its edges: null pointers, embedded NUL bytes, indexes
 * and counts out of range, and bytes above ASCII. Most tests build small strings, call one group
 * of operations and compare the result. The length is held apart from the C string view, so text
 * that may contain a NUL is compared by length. The last test covers buffers reserved by capacity,
 * which follow rules of their own.
 */
#include "base/BCString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(const BCString& s)
{
    // Built from the stored length, not up to the first NUL, so a wrong length or a byte behind a
    // NUL shows in the comparison.
    return std::string(s.c_str(), static_cast<size_t>(s.GetLength()));
}

TEST(BCStringTest, NullAndCharConstructors)
{
    const BCString fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNull.GetLength(), 0);
    EXPECT_TRUE(fromNull.IsEmpty());
    EXPECT_STREQ(fromNull.c_str(), "");

    // The one character counts, so the length is 1, but comparing with a C string sees the NUL
    // first and finds the text equal to "".
    const BCString zero('\0');
    EXPECT_EQ(zero.GetLength(), 1);
    EXPECT_TRUE(zero == "");

    const BCString withZero(std::string("a\0b", 3));
    EXPECT_EQ(withZero.GetLength(), 3);
    EXPECT_EQ(withZero.GetAt(2), 'b');
}

TEST(BCStringTest, IndexAccessAtTheEdges)
{
    BCString s("abc");
    // Reading past the end gives the last character, not an error. Index 3, the length, gives the
    // terminating NUL through the brackets, and 4 is again held to the last one.
    EXPECT_EQ(s.GetAt(5), 'c');
    EXPECT_EQ(s[3], '\0');
    EXPECT_EQ(s[4], 'c');
    EXPECT_EQ(s[size_t{1}], 'b');
    // Writing is stricter than reading: an index outside the text, the terminator's included, is
    // refused and not moved to the nearest character.
    EXPECT_FALSE(s.SetAt(3, 'x'));
    EXPECT_FALSE(s.SetAt(-1, 'x'));
    EXPECT_TRUE(s.SetAt(0, 'X'));
    EXPECT_STREQ(s.c_str(), "Xbc");

    const BCString empty;
    EXPECT_EQ(empty.GetAt(0), '\0');
    EXPECT_EQ(empty.GetAt(3), '\0');
    EXPECT_EQ(empty[0], '\0');
    EXPECT_EQ(s.GetAt(-1), '\0');
}

TEST(BCStringTest, Substrings)
{
    // For L and R the count is a, and b is not used; for M a is the start and b the count.
    struct Case {
        const char* op;
        int a;
        int b;
        const char* text;
        const char* want;
    };
    // Counts that are too large are cut to the text and negative ones give an empty string. A
    // negative start is moved to 0 with the count kept: M(-2,3) gives "abc", not the single
    // character that would be left of the range.
    const Case cases[] = {
        {"L", 0, 0, "hello", ""},      {"L", -1, 0, "hello", ""},   {"L", 2, 0, "hello", "he"},
        {"L", 9, 0, "hello", "hello"}, {"L", 3, 0, "", ""},         {"R", 3, 0, "hello", "llo"},
        {"R", 9, 0, "hello", "hello"}, {"R", 0, 0, "hello", ""},    {"M", 2, 3, "abcdef", "cde"},
        {"M", -2, 3, "abcdef", "abc"}, {"M", 4, 10, "abcdef", "ef"}, {"M", 6, 1, "abcdef", ""},
        {"M", 1, 0, "abcdef", ""},
    };
    for (const auto& c : cases) {
        const BCString s(c.text);
        const BCString got = c.op[0] == 'L' ? s.Left(c.a) : c.op[0] == 'R' ? s.Right(c.a) : s.Mid(c.a, c.b);
        EXPECT_EQ(Text(got), c.want) << c.op << "(" << c.a << "," << c.b << ") of '" << c.text << "'";
    }
}

TEST(BCStringTest, Searches)
{
    const BCString abc("abc");
    const BCString abcab("abcab");
    const BCString empty;
    // An empty text is found at once from either side, at 0 forwards and at the length, 3,
    // backwards. A NUL character is found at the terminator, also 3.
    EXPECT_EQ(abc.Find(""), 0);
    EXPECT_EQ(abc.Find("bc"), 1);
    EXPECT_EQ(abc.Find("x"), -1);
    EXPECT_EQ(abc.Find(static_cast<const char*>(nullptr)), -1);
    EXPECT_EQ(abc.ReverseFind(""), 3);
    EXPECT_EQ(abc.Find('\0'), 3);
    EXPECT_EQ(abc.ReverseFind('\0'), 3);
    EXPECT_EQ(abcab.ReverseFind("ab"), 3);
    EXPECT_EQ(abcab.ReverseFind('b'), 4);
    EXPECT_EQ(abcab.ReverseFindOneOf("ba"), 4);
    // The earliest place of any listed character counts, not the order of the list: b at 1 comes
    // before c at 2.
    EXPECT_EQ(abcab.FindOneOf("cb"), 1);
    EXPECT_EQ(abcab.FindOneOf(""), -1);
    EXPECT_EQ(abcab.ReverseFindOneOf(""), -1);
    EXPECT_EQ(abcab.ReverseFind("zz"), -1);
    // An empty string finds nothing, not even "" or a NUL, both of which a string with text finds.
    for (int r : {empty.Find("a"), empty.Find(""), empty.Find('a'), empty.Find('\0'), empty.FindOneOf("a"),
                  empty.ReverseFind("a"), empty.ReverseFind(""), empty.ReverseFind('a'),
                  empty.ReverseFindOneOf("a")})
        EXPECT_EQ(r, -1);
}

TEST(BCStringTest, Comparisons)
{
    const BCString a("Abc");
    const BCString b("aBC");
    EXPECT_EQ(a.CompareNoCase(b), 0);
    EXPECT_NE(a.Compare(b), 0);
    // Capitals come before small letters in ASCII: 'A' is 0x41, 'a' is 0x61.
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(BCString("x") == BCString("x"));
    // Null is equal to no string and is not treated as "", though the constructor turns null into
    // an empty text.
    EXPECT_FALSE(a == static_cast<const char*>(nullptr));
    EXPECT_TRUE(a != static_cast<const char*>(nullptr));
    EXPECT_TRUE(a == "Abc");
    // Bytes compare as unsigned values.
    EXPECT_TRUE(BCString("\xE9") > BCString("z"));
}

TEST(BCStringTest, TrimsRemoveEveryByteOutsidePrintableAscii)
{
    // Both ends carry bytes that are no blanks in ASCII, 0xA0 and 0x7F, and they go as well.
    // Trimming the left must leave the right end alone.
    BCString s("\xA0\t\x7F x\n\xA0");
    s.TrimLeft();
    EXPECT_EQ(Text(s), "x\n\xA0");
    s.TrimRight();
    EXPECT_EQ(Text(s), "x");
    EXPECT_EQ(s.GetLength(), 1);

    BCString w(" a b\tc ");
    w.RemoveWhiteSpaces();
    EXPECT_EQ(Text(w), "abc");
    EXPECT_EQ(w.GetLength(), 3);

    BCString blank(" \t ");
    blank.TrimRight();
    EXPECT_EQ(blank.GetLength(), 0);
}

TEST(BCStringTest, CaseReverseAndConcatenation)
{
    // The bracket follows Z directly in ASCII, so a range one too wide would change it; 0xE9 shows
    // that bytes above ASCII keep their value.
    BCString s("aZ[9\xE9");
    s.MakeUpper();
    EXPECT_EQ(Text(s), "AZ[9\xE9");
    s.MakeLower();
    EXPECT_EQ(Text(s), "az[9\xE9");
    s.MakeReverse();
    // The literal is in two parts because the 9 would otherwise be read as a further digit of the
    // hex escape.
    EXPECT_EQ(Text(s), "\xE9" "9[za");

    BCString t("ab");
    // The text appended is the string's own, which growing may move or overwrite, so it must still
    // be read correctly.
    t += t;
    EXPECT_EQ(Text(t), "abab");
    const BCString joined = BCString(std::string("x\0", 2)) + BCString("y");
    EXPECT_EQ(joined.GetLength(), 3);

    BCString copy(t);
    copy.SetAt(0, 'Z');
    EXPECT_STREQ(t.c_str(), "abab");
    copy = copy;
    EXPECT_STREQ(copy.c_str(), "Zbab");
}

TEST(BCStringTest, AddStringFillsAReservedBufferToCapacityMinusOne)
{
    BCString buf(4);
    ASSERT_NE(buf.AddString(2, "ab"), nullptr);
    // A capacity of 4 holds 3 characters and the NUL. After "ab" one place is left, so just the c
    // of the five is taken; the next call finds no room and returns null.
    EXPECT_STREQ(buf.AddString(5, "cdefg"), "abc");
    EXPECT_EQ(buf.AddString(1, "z"), nullptr);
    // For a reserved buffer the length is the capacity, not that of the text in it.
    EXPECT_EQ(buf.GetLength(), 4);

    buf.Reallocate(3);
    // A count of 0 gives null even with room. The result of the next line, "x" alone, shows that
    // reallocating dropped the earlier text.
    EXPECT_EQ(buf.AddString(0, "a"), nullptr);
    EXPECT_STREQ(buf.AddString(5, "x"), "x"); // a shorter text stops at its end

    BCString made("abc");
    BCString empty;
    // Strings not made with a capacity take nothing this way, and their text stays as it was.
    EXPECT_EQ(made.AddString(2, "zz"), nullptr);
    EXPECT_EQ(empty.AddString(2, "zz"), nullptr);
    EXPECT_STREQ(BTEXT(made), "abc");
}

} // namespace
