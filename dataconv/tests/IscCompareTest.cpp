/*
 * Exercises fnISCFileCompare, which compares two IEEE 1532 data files, optionally under a mask
 * file, and writes a text report. The tests derive variants from fixture texts by string
 * replacement, run Compare, then check the return value and the report. The larger text serves as
 * the reference and, at equal size, the first file, so the length of a variant settles which side
 * that is. Result 0 means a match, 1 a difference, and kIsc codes mark files that are invalid or
 * cannot be opened.
 */
#include <gtest/gtest.h>

#include <string>

#include "dataconv/isc/IscCodec.h"
#include "dataconv/tests/BitTestSupport.h"

namespace {

using isctest::Fixture;

// Loads an expected report and puts the paths of this run in place of its markers, since the
// temporary folder is part of the report text.
std::string Golden(const std::string& name, const std::string& report, const std::string& a, const std::string& b)
{
    std::string text = jedtest::ReadFile(jedtest::Data("golden/" + name));
    // The first pair spells out its type because the loop takes its element type from it; the bare
    // braces after it give none. The search resumes behind the inserted text, so a path that
    // contained a marker could not keep the loop running.
    for (const auto& [from, to] : {std::pair{std::string("<report>"), report}, {"<a>", a}, {"<b>", b}})
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    return text;
}

class IscCompare : public ::testing::Test {
protected:
    bittest::Bench bench; // the fixed clock of the report's creation date
    // Uses bench.dir, so it must stay declared after bench: members are initialised in order of
    // declaration.
    std::string report = bench.dir / "report.txt";

    // Each comparison in a test writes to the same report path, so Report() has to be read before
    // the next call.
    int Compare(const std::string& a, const std::string& b, const std::string& mask = "")
    {
        return fnISCFileCompare(a.c_str(), b.c_str(), mask.c_str(), report.c_str());
    }
    // Drops the carriage returns so that expected texts can be written with plain line ends.
    std::string Report() const { return jedtest::WithoutCr(jedtest::ReadFile(report)); }
};

TEST_F(IscCompare, CopiesAreEqualAndADigitDiffers)
{
    const std::string a = Fixture("cmp_a.isc"), b = Fixture("cmp_b.isc");
    EXPECT_EQ(Compare(a, a), 0);
    EXPECT_EQ(Report(), Golden("isc_compare_same.txt", report, a, a));
    // Another creation date and one digit of the array: the first file is the reference (same size).
    EXPECT_EQ(Compare(a, b), 1);
    EXPECT_EQ(Report(), Golden("isc_compare_diff.txt", report, a, b));
    // Reads the file itself and not Report(), which would have removed the carriage returns looked
    // for here.
    EXPECT_NE(jedtest::ReadFile(report).find("\r\n"), std::string::npos);
}

TEST_F(IscCompare, TheMaskDecidesWhichBitsOfTheArrayCount)
{
    const std::string a = Fixture("cmp_a.isc"), c = Fixture("cmp_c.isc");
    EXPECT_EQ(Compare(a, c), 1);
    // Mask digit 0 under the differing digit: it matches.
    EXPECT_EQ(Compare(a, c, Fixture("cmp_mask.isc")), 0);
    EXPECT_NE(Report().find("\t\t\t!FF0"), std::string::npos);
    // Digits that differ only in case match.
    std::string lower = jedtest::ReadFile(a);
    lower.replace(lower.find("ABC"), 3, "abc");
    jedtest::WriteFile(bench.dir / "lower.isc", lower);
    EXPECT_EQ(Compare(a, bench.dir / "lower.isc"), 0);
}

TEST_F(IscCompare, EverySectionNameIsCompared)
{
    // The authored file holds every section name, the read-back registers among them.
    const std::string full = Fixture("full.isc");
    EXPECT_EQ(Compare(full, full), 0);
    const std::string text = Report();
    for (const char* name :
         {"sed_crc_tdi", "sed_crc_tdo", "control_register_0_tdo", "control_register_1_tdo", "e_fuse_mask", "qelio"})
        EXPECT_NE(text.find(std::string("\tdata ") + name), std::string::npos) << name;
    EXPECT_EQ(text.find("is invalid"), std::string::npos);
    EXPECT_EQ(text.find("missing"), std::string::npos);
    // The configuration rows of a Vorpel part.
    EXPECT_EQ(Compare(Fixture("vorpel.isc"), Fixture("vorpel.isc")), 0);
    EXPECT_NE(Report().find("\tdata cfg_vfy"), std::string::npos);
    EXPECT_NE(Report().find("\tdata cfg_pgm"), std::string::npos);
}

TEST_F(IscCompare, SectionsOnOneSideAreListed)
{
    const std::string a = Fixture("cmp_a.isc");
    std::string text = jedtest::ReadFile(a);
    const std::size_t from = text.find(" data usercode");
    std::string shorter = text.substr(0, from);
    // Cutting before the usercode section leaves a trailing comma and an open outer bracket. The
    // last "),", becoming a bracket, a line end and another bracket, closes the list again;
    // otherwise the file would be a syntax error and not one with a section missing.
    shorter.replace(shorter.rfind("),"), 2, ")\n)");
    jedtest::WriteFile(bench.dir / "short.isc", shorter);
    EXPECT_EQ(Compare(a, bench.dir / "short.isc"), 1);
    EXPECT_NE(Report().find("[File " + (bench.dir / "short.isc") + " is missing \"usercode\" field.]"),
              std::string::npos);
    // Each of the eight digits without a counterpart is shown as an x.
    EXPECT_NE(Report().find("\t\t\t 89ABCDEF \n\t\t\t[xxxxxxxx]"), std::string::npos);
}

TEST_F(IscCompare, RowsOfOtherLengthsAndCounts)
{
    const std::string a = Fixture("cmp_a.isc");
    const std::string text = jedtest::ReadFile(a);
    struct Case {
        const char* what;
        std::string from, to;
        const char* shown; // what the surplus shows, the longer file being the reference
    };
    // The leading spaces and the line end pin each replacement to a whole row. In the first two
    // rows the changed file is longer and becomes the reference, in the last one the original
    // does.
    const Case cases[] = {
        {"a longer row", "     123\n", "     1234\n", "\t\t\t 4 \n\t\t\t[x]"},
        {"one more row", "     123\n", "     123,\n     456\n", "456"},
        {"one row less", "     ABC,\n     123\n", "     ABC\n", "123"},
    };
    for (const Case& c : cases) {
        std::string changed = text;
        changed.replace(changed.find(c.from), c.from.size(), c.to);
        const std::string path = bench.dir / "rows.isc";
        jedtest::WriteFile(path, changed);
        for (const bool forward : {true, false}) {
            // Both argument orders must give the same outcome, because the longer file is the
            // reference wherever it stands.
            EXPECT_EQ(forward ? Compare(a, path) : Compare(path, a), 1) << c.what;
            const std::string report = Report();
            EXPECT_EQ(report.find("invalid"), std::string::npos) << c.what << "\n" << report;
            EXPECT_NE(report.find(c.shown), std::string::npos) << c.what << "\n" << report;
            EXPECT_NE(report.find("x"), std::string::npos) << c.what;
            // The usercode section after the array is compared as before.
            EXPECT_NE(report.find("\t\t\t 89ABCDEF \n\t\t\t[........]"), std::string::npos) << c.what << "\n" << report;
            EXPECT_EQ(report.substr(report.size() - 8), "\n)\n1234\n") << c.what;
        }
    }
}

TEST_F(IscCompare, SharedFlagsEntityCountsAndTheReferencesOwnMask)
{
    const std::string a = jedtest::ReadFile(Fixture("cmp_a.isc"));
    // Writes a copy of cmp_a.isc with the first occurrence of from replaced. If from is not found,
    // replace throws on the position npos, so a changed fixture cannot pass unnoticed as an
    // unaltered copy.
    auto variant = [&](const std::string& name, const std::string& from, const std::string& to) {
        std::string text = a;
        text.replace(text.find(from), from.size(), to);
        const std::string path = bench.dir / name;
        jedtest::WriteFile(path, text);
        return path;
    };
    const std::string usercode = " data usercode (\n  initialize\n   (\n     89ABCDEF\n   )\n )";
    // "qelio" and "cfg_pgm" share a flag: the reference's block is reported missing, the other is not listed.
    const std::string qelio = variant("qelio.isc", usercode, " data qelio   ( initialize ( 5A ) )");
    const std::string cfg = variant("cfg.isc", usercode, " data cfg_pgm ( initialize ( 5A ) )");
    EXPECT_EQ(Compare(qelio, cfg), 1);
    EXPECT_NE(Report().find("[File " + cfg + " is missing \"qelio\" field.]"), std::string::npos) << Report();
    EXPECT_EQ(Report().find("missing \"cfg_pgm\""), std::string::npos) << Report();
    // Compared entity names beyond the reference's are neither shown nor counted.
    const std::string padded = variant("padded.isc", "IEEE_1532_Data (", "IEEE_1532_Data (      ");
    const std::string more = variant("more.isc", "IS_R12_44", "IS_R12_44, IS_X");
    EXPECT_EQ(Compare(padded, more), 0) << Report();
    EXPECT_EQ(Report().find("IS_X"), std::string::npos);
    // A mask file without an "array_mask" block leaves the reference's own block as the mask.
    const std::string maskBlock = " ),\n data array_mask ( repeat ( FF0, FFF ) ),\n data usercode";
    std::string own = a;
    // 18 is the length of the text searched for, which maskBlock repeats at its two ends around
    // the new section. The mask row FF0 ignores the last digit of the first array row, so changing
    // ABC to ABD below still counts as a match.
    own.replace(own.find(" ),\n data usercode"), 18, maskBlock);
    jedtest::WriteFile(bench.dir / "own.isc", own);
    own.replace(own.find("ABC"), 3, "ABD");
    jedtest::WriteFile(bench.dir / "ownd.isc", own);
    EXPECT_EQ(Compare(bench.dir / "own.isc", bench.dir / "ownd.isc", Fixture("cmp_a.isc")), 0) << Report();
    EXPECT_EQ(Compare(bench.dir / "own.isc", bench.dir / "ownd.isc", Fixture("cmp_mask.isc")), 1);
}

TEST_F(IscCompare, InvalidFilesAreNegative)
{
    const std::string a = Fixture("cmp_a.isc");
    std::string text = jedtest::ReadFile(a);
    struct Case {
        const char* what;
        std::string from, to;
        bool reference; // the broken file is the reference (padded to the larger text), else the compared one
        int result;
        const char* message;
    };
    const Case cases[] = {
        {"a lower-case version", "STD_1532_2001", "std_1532_2001", true, kIscSyntax,
         "File <p> is invalid. Missing \"STD_1532_2001\" field."},
        {"an unknown section", "data usercode", "data nonsense", true, kIscSyntax,
         "File <p> \"data\" field nonsense is invalid."},
        {"a word in field-block place", "  initialize", "  expand", true, kIscBadData,
         "File <p> FIELDBLOCK is invalid"},
        {"a compared file without header", "Header", "Head", false, kIscSyntax,
         "[File <p> is invalid. Missing \"HEADER\" field.]"},
    };
    for (const Case& c : cases) {
        std::string broken = text;
        broken.replace(broken.find(c.from), c.from.size(), c.to);
        // The 42 added characters outweigh whatever the replacement removed, four at most, so the
        // broken file is the larger one. The compared case needs none: Head is shorter than
        // Header, and the intact file stays the reference.
        if (c.reference)
            broken += "\n" + std::string(40, ' ') + "\n";
        const std::string path = bench.dir / "broken.isc";
        jedtest::WriteFile(path, broken);
        EXPECT_EQ(c.reference ? Compare(path, a) : Compare(a, path), c.result) << c.what;
        std::string message = c.message;
        message.replace(message.find("<p>"), 3, path);
        // The line ends on both sides make this a check of the whole line, including the square
        // brackets that appear when the compared file is the invalid one.
        EXPECT_NE(Report().find("\n" + message + "\n"), std::string::npos) << c.what << "\n" << Report();
    }
    // A damaged file whose data block ends early is found invalid, not read
    // past its end.
    const std::string early = Fixture("bad_block_end.isc");
    EXPECT_EQ(Compare(early, early), kIscSyntax);
    // A text that is no data file at all is invalid, even against itself.
    const std::string other = bench.dir / "other.txt";
    jedtest::WriteFile(other, "-\n");
    // Comparing a file with itself does not shortcut to 0: its form is checked even though the two
    // texts are identical.
    EXPECT_EQ(Compare(other, other), kIscSyntax);
    EXPECT_NE(Report().find("\nFile " + other + " is invalid. Missing \"IEEE_1532_DATA\" field.\n"), std::string::npos)
        << Report();
    EXPECT_EQ(Compare(bench.dir / "none.isc", a), kIscFailed);
    EXPECT_NE(Report().find("Cannot open file " + (bench.dir / "none.isc") + " to read"), std::string::npos);
    EXPECT_EQ(Compare(a, a, bench.dir / "none.isc"), kIscFailed);
    // The folder of this report path was not created, so the comparison fails although the two
    // files are equal.
    EXPECT_EQ(fnISCFileCompare(a.c_str(), a.c_str(), "", (bench.dir / "no/r.txt").c_str()), kIscFailed);
}

} // namespace
