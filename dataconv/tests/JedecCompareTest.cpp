#include <gtest/gtest.h>

#include <string>

#include "dataconv/jedec/JedCodec.h"
#include "dataconv/jedec/JedecFields.h"
#include "dataconv/tests/TestSupport.h"

namespace {

using jedtest::Data;

std::string Edited(const jedtest::TempDir& dir, const std::string& fixture, const std::string& from,
                   const std::string& to)
{
    std::string text = jedtest::ReadFile(Data(fixture));
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    jedtest::WriteFile(dir / "edited.jed", text);
    return dir / "edited.jed";
}

int Count(const std::string& text, char c)
{
    int n = 0;
    for (char x : text)
        n += x == c;
    return n;
}

// The fuse marks of a report: the lines of its fuse lists.
std::string Marks(const std::string& report)
{
    std::string marks;
    std::size_t at = report.find("\r\nL");
    while (at != std::string::npos) {
        const std::size_t line = report.find("\r\n", at + 2);
        const std::size_t star = report.find("*", line);
        for (std::size_t i = line; i < star; ++i)
            if (report[i] == '0' || report[i] == '1' || report[i] == '+' || report[i] == '-')
                marks += report[i];
        at = report.find("\r\nL", star);
    }
    return marks;
}

TEST(JedecCompare, IdenticalFilesAgree)
{
    jedtest::TempDir dir;
    const std::string report = dir / "report.txt";
    EXPECT_EQ(fnJEDFileCompare(Data("plain.jed").c_str(), Data("plain.jed").c_str(), report.c_str()), 0);
    const std::string text = jedtest::ReadFile(report);
    EXPECT_EQ(text.substr(0, 3), "\x02\r\n");
    for (const char* line :
         {"FILE NAME:   ", "\r\nCREATED BY:    Brenvok Tarkon(R) System\r\nCREATION DATE: ", "QF128*\r\n", "QP44*\r\n",
          "G2*\r\n", "F0*\r\n", "N Checksum*\r\n", "% Error count:  0*\r\n", "//Key:\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(Count(Marks(text), '-') + Count(Marks(text), '+'), 0);
    EXPECT_EQ(Marks(text).size(), 128u);
}

TEST(JedecCompare, DifferencesAreMarkedAndCounted)
{
    jedtest::TempDir dir;
    const std::string report = dir / "report.txt";
    const std::string text = jedtest::ReadFile(Data("plain.jed"));
    const std::size_t first = text.find("L00000\r\n") + 8;
    // One fuse read as 0 where the expected file has 1 (and its C adjusted by hand is not
    // needed: the compare does not check checksums against the fuses).
    std::string flipped = text;
    const std::size_t one = flipped.find('1', first);
    flipped[one] = '0';
    jedtest::WriteFile(dir / "read.jed", flipped);
    EXPECT_EQ(fnJEDFileCompare((dir / "read.jed").c_str(), Data("plain.jed").c_str(), report.c_str()), 1);
    const std::string r = jedtest::ReadFile(report);
    EXPECT_EQ(Count(Marks(r), '-'), 1);
    EXPECT_EQ(Count(Marks(r), '+'), 0);
    EXPECT_NE(r.find("% Error count:  1*"), std::string::npos);

    // Different fuse counts stop the compare.
    const std::string qf = Edited(dir, "plain.jed", "QF128*", "QF127*");
    EXPECT_EQ(fnJEDFileCompare(qf.c_str(), Data("plain.jed").c_str(), report.c_str()), -2);
    EXPECT_NE(jedtest::ReadFile(report).find("read QF127 from [" + qf + "], but [" + Data("plain.jed") +
                                             "] specified QF128*"),
              std::string::npos);
    // Different pin counts are reported and the compare goes on.
    const std::string qp = Edited(dir, "plain.jed", "QP44*", "QP28*");
    EXPECT_EQ(fnJEDFileCompare(qp.c_str(), Data("plain.jed").c_str(), report.c_str()), 0);
    EXPECT_NE(jedtest::ReadFile(report).find("read QP28 from"), std::string::npos);
    // A read file without a U field only warns.
    const std::size_t u = text.find("N User");
    const std::string noU = Edited(dir, "plain.jed", text.substr(u, text.find("*", text.find("\nU", u)) + 1 - u), "");
    EXPECT_EQ(fnJEDFileCompare(noU.c_str(), Data("plain.jed").c_str(), report.c_str()), 0);
    EXPECT_NE(jedtest::ReadFile(report).find("Warning: Cannot read U field from [" + noU + "]"), std::string::npos);
}

TEST(JedecCompare, FusesArePairedByAddress)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    // The same fuses written with other L field splits compare equal.
    auto d = db.Get("ZP416");
    SvpData data;
    ASSERT_EQ(JEDEC2SVFPlus(Data("zelmoplus.jed").c_str(), d.get(), 1, &data, "", "", "", ""), 0);
    ASSERT_EQ(SVFPlus2JEDEC((dir / "w.jed").c_str(), d.get(), 1, &data, "", "", "", "", nullptr, nullptr, false), 0);
    EXPECT_EQ(fnJEDFileCompare((dir / "w.jed").c_str(), Data("zelmoplus.jed").c_str(), (dir / "r.txt").c_str()), 0);
    // Fuse lists split at other fuses, and an expected file that leaves fuses to its F field.
    jedtest::WriteFile(dir / "split.jed", std::string("\x02x*QF8*L00000 1100*L00004 1101*C0000*\x03") + "0000");
    jedtest::WriteFile(dir / "dense.jed", std::string("\x02y*QF8*F0*L00000 11001101*C0000*\x03") + "0000");
    jedtest::WriteFile(dir / "gaps.jed", std::string("\x02y*QF8*F1*L00000 1100*L00006 01*C0000*\x03") + "0000");
    EXPECT_EQ(fnJEDFileCompare((dir / "split.jed").c_str(), (dir / "dense.jed").c_str(), (dir / "r.txt").c_str()), 0);
    EXPECT_EQ(fnJEDFileCompare((dir / "dense.jed").c_str(), (dir / "gaps.jed").c_str(), (dir / "r.txt").c_str()), 0);
    jedtest::WriteFile(dir / "other.jed", std::string("\x02y*QF8*F1*L00000 1100*L00006 10*C0000*\x03") + "0000");
    EXPECT_EQ(fnJEDFileCompare((dir / "dense.jed").c_str(), (dir / "other.jed").c_str(), (dir / "r.txt").c_str()), 2);
}

TEST(JedecCompare, MissingAndInvalidFiles)
{
    jedtest::TempDir dir;
    const std::string report = dir / "report.txt";
    EXPECT_EQ(fnJEDFileCompare((dir / "none.jed").c_str(), Data("plain.jed").c_str(), report.c_str()), -1);
    EXPECT_NE(jedtest::ReadFile(report).find("Cannot open file " + (dir / "none.jed") + " to read*"),
              std::string::npos);
    jedtest::WriteFile(dir / "text.jed", "no JEDEC here");
    EXPECT_EQ(fnJEDFileCompare(Data("plain.jed").c_str(), (dir / "text.jed").c_str(), report.c_str()), -4);
    EXPECT_NE(jedtest::ReadFile(report).find("File " + (dir / "text.jed") + " Invalid Jedec file*"), std::string::npos);
    EXPECT_EQ(fnJEDFileCompare(Data("plain.jed").c_str(), Data("plain.jed").c_str(), (dir / "no/dir").c_str()), -1);
    // A read file cut before its ETX.
    std::string cut = jedtest::ReadFile(Data("plain.jed"));
    cut.resize(cut.find('\x03'));
    jedtest::WriteFile(dir / "cut.jed", cut);
    EXPECT_EQ(fnJEDFileCompare((dir / "cut.jed").c_str(), Data("plain.jed").c_str(), report.c_str()), -2);
    EXPECT_NE(jedtest::ReadFile(report).find("Cannot read end jedec character"), std::string::npos);
}

TEST(JedecFieldComparers, BitFieldsAndFuseLists)
{
    struct Case {
        const char* first;
        const char* second;
        const char* listing;
        unsigned long differences;
    } cases[] = {
        {"1010*", "H A*", "1010----------------------------*\n", 28},
        {"1010*", "1010*", "1010*\n", 0},
        {"10 1*", "0 1 0*", "+-+*\n", 3},
        {"1*", "10*", "1+*\n", 1},
    };
    for (const Case& c : cases) {
        jesd3::Cursor a(c.first), b(c.second);
        JedecCompareState state;
        EXPECT_EQ(CompareJEDECUField(a, b, state), 0) << c.first;
        EXPECT_EQ(state.listing.substr(0, state.listing.size()), c.listing) << c.first << " / " << c.second;
        EXPECT_EQ(state.differences, c.differences) << c.first;
    }
    // Bits beyond the other file's end: the E listing goes on breaking its lines, the U listing does not.
    const std::string longer = std::string(100, '0') + "*";
    for (const bool e : {false, true}) {
        jesd3::Cursor first("1*"), second(longer);
        JedecCompareState tail;
        EXPECT_EQ(e ? CompareJEDECEField(first, second, tail) : CompareJEDECUField(first, second, tail), 0);
        EXPECT_EQ(tail.listing,
                  e ? std::string(79, '+') + "\n" + std::string(21, '+') + "*\n" : std::string(100, '+') + "*\n");
        EXPECT_EQ(tail.differences, 100u);
    }
    jesd3::Cursor a(" 0110*C1*"), b(" 0011*C1*");
    JedecCompareState state;
    EXPECT_EQ(CompareJEDECLFields(a, b, state, 0, 0), 'C');
    EXPECT_EQ(state.listing, "0+1-*\n");
    EXPECT_EQ(state.differences, 2u);
    jesd3::Cursor x("1x*"), y("11*");
    JedecCompareState bad;
    EXPECT_EQ(CompareJEDECUField(x, y, bad), kJedBadCharacter);
    EXPECT_NE(bad.listing.find("read invalid [X] value from file1, but file2 specified a [1]"), std::string::npos);
}

} // namespace

namespace {

TEST(JedecFieldComparers, AFuseChecksumOfZeroAlwaysPasses)
{
    // Fuses 0 and 9 set: with fuse k weighing 2^(k mod 8), byte 0 gives 1
    // and byte 1 gives 2; a last partial byte counts only its own fuses.
    jedcodec::FuseBits fuses(12, 0x00);
    fuses.Set(0, 1);
    fuses.Set(9, 1);
    fuses.Set(11, 1);
    EXPECT_EQ(VerifyJEDECFuseChecksum(fuses, 0x000B, 12), 0);
    EXPECT_EQ(VerifyJEDECFuseChecksum(fuses, 0x0003, 11), 0);
    EXPECT_NE(VerifyJEDECFuseChecksum(fuses, 0x0003, 12), 0);
    EXPECT_EQ(VerifyJEDECFuseChecksum(fuses, 0, 12), 0);
}

} // namespace
