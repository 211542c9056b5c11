/*
 * Tests the data file comparison from its naming rules up to whole runs. The first two tests call
 * the name and filter functions alone; the rest use a fixture that loads the device database,
 * writes input files into a temporary folder and passes RunCompare a recording user interface.
 * That interface collects messages and questions and gives a preset answer, so the exact wording
 * can be checked along with the return value and the report on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/PrivateTempDir.h"
#include "base/tests/TextFiles.h"
#include "programs/editor/DataCompare.h"
#include "programs/editor/DataFileDialect.h"
#include "programs/editor/EditorStart.h"
#include "programs/editor/tests/RecordingCompareUi.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ReadText;
using testsupport::WriteText;

using editortest::RecordingCompareUi;

TEST(CompareKinds, AreToldByNameOnALowerCaseCopy)
{
    struct Case {
        const char* path;
        bool jedec, isc, binary;
    };
    // A folder's name counts for the JEDEC and ISC tests, so x.jed inside a.isc is both. The
    // binary test must tell top.rbk from top.rbka, though one name contains the other, and see
    // past blanks around a name.
    const Case cases[] = {
        {"design.JED", true, false, false},  {"c:/a.isc/x.jed", true, true, false},
        {"c:/a.jed/x.isc", true, true, false}, {" top.BIT ", false, false, true},
        {"top.rbka", false, false, false},   {"top.rbk", false, false, true},
        {"m.mska", false, false, false},     {"m.msk", false, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editor::IsJedecName(c.path), c.jedec) << c.path;
        EXPECT_EQ(editor::IsIscName(c.path), c.isc) << c.path;
        EXPECT_EQ(editor::IsBinaryBitstreamName(c.path), c.binary) << c.path;
    }
}

TEST(CompareBrowse, ProposalsAndFiltersFollowTheFirstFile)
{
    EXPECT_EQ(editor::ProposedOutput("/data/Top.bit"), "/data/Top.out") << "the folder is found as it is named";
    EXPECT_EQ(editor::ProposedOutput("/data/top.v2.rbt"), "/data/top.v2.out");
    EXPECT_EQ(editor::ProposedOutput("noext"), ".out");
    EXPECT_EQ(editor::ProposedOutput("/my.files/noext"), ".out") << "a folder's dot is no extension";
    // Starts as true so that the false expected after the next call proves the function wrote it.
    // The variable is then carried through the later calls, where a.isc and a.rbka set it and
    // a.rbt clears it.
    bool mask = true;
    EXPECT_EQ(editor::SecondFileFilter("", mask), "Data File (*.jed;*.isc;*.rbt;*.bit)|*.jed;*.isc;*.rbt;*.bit||");
    EXPECT_FALSE(mask);
    EXPECT_EQ(editor::SecondFileFilter("a.isc", mask), "Data File (*.isc;)|*.isc;||");
    EXPECT_TRUE(mask);
    EXPECT_EQ(editor::SecondFileFilter("a.rbka", mask), "Data File (*.rbt;*.rbka;*.mska)|*.rbt;*.rbka;*.mska||");
    EXPECT_TRUE(mask);
    EXPECT_EQ(editor::SecondFileFilter("a.rbt", mask), "Data File (*.rbt;*.rbka;*.mska)|*.rbt;*.rbka;*.mska||");
    EXPECT_FALSE(mask);
    EXPECT_EQ(editor::SecondFileFilter("a.jed", mask), "Data File (*.jed)|*.jed||");
    EXPECT_EQ(editor::SecondFileFilter("noext", mask), "") << "no box for a name without extension";
    EXPECT_EQ(editor::MaskFileFilter("a.isc"), "Data File (*.isc;*.mska;*.msk)|*.isc;*.mska;*.msk||");
    EXPECT_EQ(editor::MaskFileFilter("a.bit"), "Data File (*.msk)|*.msk||");
    EXPECT_EQ(editor::MaskFileFilter(""), "");
}

// GoogleTest builds a new fixture for each test, so the recorded messages and the loaded database
// are not carried from one test to the next.
class Compare : public ::testing::Test {
protected:
    bkit::PrivateTempDir dir{"qorcompare"};
    editor::EditorContext context;
    RecordingCompareUi ui;
    std::string u3 = ReadText(std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed");

    void SetUp() override
    {
        std::string message;
        ASSERT_TRUE(editor::PrepareEditor(context, TARKON_BIN_DIR, message)) << message;
    }
    std::string File(const std::string& name) const { return dir.Path() + "/" + name; }
    std::string Write(const std::string& name, const std::string& text) const
    {
        WriteText(File(name), text);
        return File(name);
    }
    // u3.jed with its first fuse set (the transmission checksum left as it is).
    std::string OneFuseChanged() const
    {
        std::string text = u3;
        // "L00000" with its CR LF is 8 characters, so the sum points at the first fuse digit. The
        // example file must hold that line with CR LF ends.
        const std::size_t at = text.find("L00000\r\n") + 8;
        text[at] = text[at] == '0' ? '1' : '0';
        return text;
    }
};

TEST_F(Compare, EachFieldIsCheckedInOrderBeforeAnyCompare)
{
    const std::string a = Write("a.jed", u3);
    struct Case {
        editor::CompareFields fields;
        std::string said;
    };
    // The fields stand in the order first file, second file, mask, output. A field of blanks alone
    // counts as empty, as the last two cases show.
    const Case cases[] = {
        {{"", a, "", "r.out"}, "Please Enter Fisrt Data File.\r\n"},
        {{File("none.jed"), a, "", "r.out"}, "File" + File("none.jed") + ": Not Found or Invalid.\r\n"},
        {{a, " ", "", "r.out"}, "Please Enter Second Data File.\r\n"},
        {{a, a, "", "  "}, "Please Enter Output File.\r\n"},
    };
    for (const Case& c : cases) {
        ui.messages.clear();
        EXPECT_FALSE(editor::RunCompare(context, c.fields, ui));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0], c.said);
    }
}

TEST_F(Compare, TwoJedecFilesOfOneFuseApartReportTheDifference)
{
    const std::string a = Write("Design.JED", u3);
    const std::string b = Write("other.jed", OneFuseChanged());
    const std::string report = File("Report.out");
    // True means that the comparison was carried out, not that the files match: these two differ,
    // and the identical pair below returns true as well.
    ASSERT_TRUE(editor::RunCompare(context, {a, b, "", report}, ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "Operation successful.\r\nFile " + a + " and File " + b + "\r\nare different.\r\n");
    EXPECT_TRUE(fs::exists(report)) << "the report under the name as typed";

    ui.messages.clear();
    ui.answer = false;
    EXPECT_FALSE(editor::RunCompare(context, {a, a, "", report}, ui)) << "an existing report is not overwritten on No";
    // The questions are not cleared in between, so a count of one also shows that the first run,
    // with no report there yet, asked nothing.
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0], report + "\r\nThis file already exists.\r\nOverwrite existing file?");
    ui.answer = true;
    ASSERT_TRUE(editor::RunCompare(context, {a, a, "", report}, ui));
    EXPECT_EQ(ui.messages.back(), "Operation Successful.\r\nFile " + a + " and File " + a + "\r\nare identical.\r\n");
}

TEST_F(Compare, TheReportColoursEachBracketedPathWholeThoughItHoldsAHyphen)
{
    std::string other = u3;
    // Only the fuse checksum field changes and the fuses stay the same, so the report has a
    // checksum difference to tell, with both paths in brackets.
    other.replace(other.find("C1276*"), 6, "C1277*");
    // In my-a and my-b the hyphen stands before a hexadecimal digit, the shape of a difference
    // marker, yet inside brackets it must keep the bracket colour.
    const std::string a = Write("my-a.jed", u3);
    const std::string b = Write("my-b.jed", other);
    const std::string report = File("r.out");
    ASSERT_TRUE(editor::RunCompare(context, {a, b, "", report}, ui));
    const std::string text = ReadText(report);
    const std::string line = "read C1276 from [" + a + "], but [" + b + "] specified C1277*";
    ASSERT_NE(text.find(line), std::string::npos) << text;
    std::vector<widgets::ColorBlock> blocks;
    editor::DataFileDialect::Instance().ScanLineColors(0, line, &blocks);
    // A block's colour holds until the next block starts, so the last one starting at or before
    // the character decides. This relies on the blocks being in ascending order; -1 means that
    // none has started yet.
    const auto colourAt = [&](std::size_t at) {
        int colour = -1;
        for (const widgets::ColorBlock& block : blocks)
            if (block.start <= static_cast<int>(at))
                colour = block.color;
        return colour;
    };
    for (const std::string& path : {a, b}) {
        const std::size_t start = line.find("[" + path + "]") + 1;
        // The expected 11 is kInBrackets, and the range covers the path without its two brackets.
        for (std::size_t i = start; i < start + path.size(); ++i)
            EXPECT_EQ(colourAt(i), 11) << "character " << i - start << " of " << path;
    }
}

TEST_F(Compare, AJedecFileAgainstABitstreamIsOfAnotherType)
{
    const std::string a = Write("a.jed", u3);
    const std::string b = Write("b.rbt", "1010\n");
    EXPECT_FALSE(editor::RunCompare(context, {a, b, "", File("r.out")}, ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "Operation Unsuccessful.File " + a + " and File " + b + "\r\nare different Types.\r\n");
    EXPECT_FALSE(fs::exists(File("r.out")));
}

TEST_F(Compare, BitstreamsOfNoKnownDeviceAreRefused)
{
    // The files hold bits alone, with no header to name a device, so there is nothing to look one
    // up by.
    const std::string a = Write("a.rbt", "1010\n");
    const std::string b = Write("b.rbt", "1010\n");
    EXPECT_FALSE(editor::RunCompare(context, {a, b, "", File("r.out")}, ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "Device is invalid or not support in this version.\r\n");
}

TEST_F(Compare, AMaskPromwrightCannotConvertIsSaidAndLeavesNothingBeside)
{
    const std::string a = Write("a.isc", "x");
    const std::string b = Write("b.isc", "x");
    const std::string mask = Write("m.mska", "1\n");
    // This context bypasses PrepareEditor: it has no database, and its program directory is the
    // temporary folder, which holds no converter.
    editor::EditorContext noConverter;
    noConverter.programDirectory = dir.Path();
    EXPECT_FALSE(editor::RunCompare(noConverter, {a, b, mask, File("r.out")}, ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "File" + mask + ": Failed to convert to the ISC file.\r\n");
    // A failed conversion must not leave its output, named after the mask file, in the user's
    // folder.
    EXPECT_FALSE(fs::exists(File("m_mask.isc")));
}

} // namespace
