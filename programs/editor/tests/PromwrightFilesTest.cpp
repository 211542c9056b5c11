// qorEditor over the files Promwright writes: a bitstream of a known device
// opens as its listing, and a readback mask is turned into an ISC file by
// the real promwright for the comparison of two ISC files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/tests/TextFiles.h"
#include "platform/system/PrivateTempFolder.h"
#include "programs/editor/DataCompare.h"
#include "programs/editor/DataFileDialect.h"
#include "programs/editor/EditorDoc.h"
#include "programs/editor/EditorStart.h"
#include "programs/editor/tests/RecordingCompareUi.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"

namespace fs = std::filesystem;

namespace {

using prwtest::Scratch;
using testsupport::ReadText;

using editortest::RecordingCompareUi;

// The tests need the database from PrepareEditor, since a bitstream of an unknown device would
// open as a hex dump and not as a listing. Input files go into data/ and settings into config/,
// both in one scratch folder.
class PromwrightFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string message;
        ASSERT_TRUE(editor::PrepareEditor(context, TARKON_BIN_DIR, message)) << message;
        // The promwright the comparison starts keeps its settings and log
        // in the test's folders.
        fs::create_directories(dir.File("config/state"));
        // Holds the input files apart from the settings, so that its names before and after a call
        // show whatever the call left beside them.
        fs::create_directories(dir.File("data"));
        ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", dir.File("config/state").c_str(), 1);
    }
    std::string Data(const std::string& name) const { return dir.File("data/" + name); }
    // The files of a folder.
    static std::vector<std::string> Names(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        // A directory_iterator gives names in no fixed order, so they are sorted to let two lists
        // be compared with ==.
        std::sort(names.begin(), names.end());
        return names;
    }
    Scratch dir;
    editor::EditorContext context;
};

TEST_F(PromwrightFiles, ABitstreamOfAKnownDeviceOpensAsItsListingFromThePrivateFolder)
{
    const std::string bit = prwtest::MakeBitstream(dir, "data/Top.bit", "PR1-S1", 4);
    const std::vector<std::string> before = Names(dir.File("data"));
    bool listingFailed = true;
    const editor::Opening o = editor::PlanOpening(context, bit, listingFailed);
    ASSERT_TRUE(o.ok) << o.error;
    EXPECT_FALSE(listingFailed);
    EXPECT_FALSE(o.hexDump) << "the device is known: a listing, not a dump";
    EXPECT_FALSE(o.plainText);
    EXPECT_TRUE(o.temporary);
    EXPECT_EQ(o.dataFile, bit);
    EXPECT_EQ(fs::path(o.shown).parent_path(), fs::path(platform::PrivateTempFolder()));
    EXPECT_EQ(fs::path(o.shown).filename(), "Top.bit_") << "named after the file as typed";
    EXPECT_EQ(Names(dir.File("data")), before) << "nothing beside the user's file";

    // The listing names the frames of the bitstream, one block a frame.
    const std::string listing = ReadText(o.shown);
    EXPECT_NE(listing.find("--Architecture: PR1-S1\r\n"), std::string::npos) << listing.substr(0, 400);
    EXPECT_NE(listing.find("// Header Frame\r\n"), std::string::npos);
    size_t rows = 0;
    for (size_t at = listing.find("//Row"); at != std::string::npos; at = listing.find("//Row", at + 1))
        ++rows;
    EXPECT_EQ(rows, 16u) << "one block for each of the device's rows";

    editor::CTDoc doc;
    std::string error;
    // The text comes from the listing in the private folder, while the path name comes from the
    // bitstream.
    ASSERT_TRUE(doc.OnOpenDocument(o.shown, o.dataFile, o.hexDump, o.plainText, error)) << error;
    EXPECT_EQ(doc.GetPathName(), bit) << "the document stands for the bitstream";
    EXPECT_FALSE(doc.IsHexDump());
    // Its header and frame names are comments, the data plain.
    int header = -1, row = -1;
    // header keeps the first matching line, and row the line after //Row1, where that frame's data
    // starts. The -1 they begin with means not found, and the checks below end the test before it
    // could be used as a line number.
    for (int l = 0; l < doc.Buffer().GetLineCount(); ++l) {
        const std::string line(doc.Buffer().Line(l));
        if (header < 0 && line == "// Header Frame")
            header = l;
        if (row < 0 && line == "//Row1")
            row = l + 1;
    }
    ASSERT_GE(header, 0);
    ASSERT_GE(row, 0);
    std::vector<widgets::ColorBlock> blocks;
    const auto& dialect = editor::DataFileDialect::Instance();
    dialect.ScanLineColors(0, "// Header Frame", &blocks);
    // The colour in force at a place: the last block starting at or before it.
    const auto colourAt = [&blocks](int at) {
        // The lambda holds blocks by reference, so it answers for the line scanned last. It relies
        // on the blocks being in order of their starts, and gives -1 if none starts at or before
        // the place.
        int colour = -1;
        for (const widgets::ColorBlock& b : blocks)
            if (b.start <= at)
                colour = b.color;
        return colour;
    };
    EXPECT_EQ(colourAt(0), editor::kCommentColor);
    EXPECT_EQ(colourAt(10), editor::kCommentColor);
    // Cleared so that no block of the header line can answer for the data line.
    blocks.clear();
    const std::string data(doc.Buffer().Line(row));
    dialect.ScanLineColors(0, data, &blocks);
    for (int at : {0, 1, static_cast<int>(data.size()) - 1})
        EXPECT_EQ(colourAt(at), editor::kNormal) << data.substr(0, 40);
    // The next test makes a folder of this same name in the private folder, which a file left
    // behind could prevent.
    fs::remove(o.shown);
}

// Where no listing can be written the opening says so, and a bitstream
// that is no text is not shown at all.
TEST_F(PromwrightFiles, AListingThatCannotBeWrittenIsToldAndTheBitstreamStaysShut)
{
    const std::string bit = prwtest::MakeBitstream(dir, "data/Top.bit", "PR1-S1", 4);
    const std::vector<std::string> before = Names(dir.File("data"));
    const std::string folder = platform::PrivateTempFolder();
    ASSERT_FALSE(folder.empty());
    // A folder where the listing would go: no file can be written there.
    const std::string blocked = folder + "/Top.bit_";
    // A folder in the listing's place makes the write fail whatever rights the user has; taking
    // away write permission would not stop root.
    fs::create_directory(blocked);
    bool listingFailed = false;
    const editor::Opening o = editor::PlanOpening(context, bit, listingFailed);
    // Removed before the checks, whatever their outcome, so that a listing of this name can be
    // written again.
    fs::remove(blocked);
    EXPECT_TRUE(listingFailed);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.error, "Cannot open " + bit + ".\r\n");
    EXPECT_EQ(Names(dir.File("data")), before) << "nothing beside the user's file";
}

TEST_F(PromwrightFiles, BitstreamsOfTwoDevicesAskBeforeTheyAreCompared)
{
    const std::string a = prwtest::MakeBitstream(dir, "data/a.bit", "PR1-S1", 4);
    const std::string b = prwtest::MakeBitstream(dir, "data/b.bit", "PR1-S2", 4);
    const std::string report = Data("r.out");
    const std::string nameA = editor::DeviceNameOf(a), nameB = editor::DeviceNameOf(b);
    ASSERT_FALSE(nameA.empty());
    ASSERT_NE(nameA, nameB);
    // Built from the names read out of the files, so the check covers the wording and which device
    // goes with which file, whatever spelling the files use.
    const std::string question = "The device " + nameA + " in file " + a + " is different with device " + nameB +
                                 " in file " + b + ". Continue?\r\n";

    RecordingCompareUi no;
    no.answer = false;
    // The four paths are the two files, the mask and the report. The No has to take effect before
    // the report is created, as the check for its absence shows.
    EXPECT_FALSE(editor::RunCompare(context, {a, b, "", report}, no));
    EXPECT_EQ(no.questions, std::vector<std::string>{question});
    EXPECT_TRUE(no.messages.empty()) << "No ends the compare without a word";
    EXPECT_FALSE(fs::exists(report));

    RecordingCompareUi yes;
    // Here answer is left as constructed, and the compare goes ahead, so the recorder says yes by
    // default.
    ASSERT_TRUE(editor::RunCompare(context, {a, b, "", report}, yes));
    EXPECT_EQ(yes.questions, std::vector<std::string>{question});
    ASSERT_EQ(yes.messages.size(), 1u);
    EXPECT_EQ(yes.messages[0].rfind("Operation ", 0), 0u) << yes.messages[0];
    EXPECT_NE(yes.messages[0].find("File " + a + " and File " + b), std::string::npos) << yes.messages[0];
    EXPECT_TRUE(fs::exists(report));
}

TEST_F(PromwrightFiles, AMaskTurnsIntoAnIscFileThroughPromwrightForTheComparison)
{
    // Both files are for one device and differ in the last argument, 7 against 8, which gives the
    // comparison its differences.
    const std::string a = prwtest::MakeIsc(dir, "data/a.isc", "PR1-S1", 7);
    const std::string b = prwtest::MakeIsc(dir, "data/b.isc", "PR1-S1", 8);
    const std::string mask =
        prwtest::MakeBitstream(dir, "data/m.msk", "PR1-S1", 9, "Bitstream Binary", nullptr, "Read_Mask");
    // Taken once all inputs exist, so a name added later comes from the comparison.
    const std::vector<std::string> before = Names(dir.File("data"));
    RecordingCompareUi ui;
    const std::string report = Data("report.out");
    ASSERT_TRUE(editor::RunCompare(context, {a, b, mask, report}, ui))
        << (ui.messages.empty() ? "" : ui.messages[0]);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "Operation successful.\r\nFile " + a + " and File " + b
                                  + "\r\nare different.\r\n");
    std::vector<std::string> after = Names(dir.File("data"));
    // The report was asked for and belongs there, so it is taken out before the lists are
    // compared.
    after.erase(std::remove(after.begin(), after.end(), "report.out"), after.end());
    EXPECT_EQ(after, before) << "the mask's ISC file is never left beside the user's files";
    // The turned file is named after the mask, m.msk giving m_mask.isc, and is looked for in the
    // private folder.
    const std::string& folder = platform::PrivateTempFolder();
    EXPECT_FALSE(fs::exists(folder + "/m_mask.isc")) << "and removed after the comparison";

    // The mask takes bits out of the comparison: its report's difference
    // lines show more of them as equal ('.') than the plain comparison's.
    ASSERT_TRUE(editor::RunCompare(context, {a, b, "", Data("plain.out")}, ui));
    // Counts the dots between a tab with '[' and the next ']', so a tab followed by "[..1.]" gives
    // 3. Dots elsewhere in the report, such as those in file names, stay out of the count.
    const auto equalDigits = [](const std::string& text) {
        size_t dots = 0;
        for (size_t open = text.find("\t[", 0); open != std::string::npos; open = text.find("\t[", open + 1))
            for (size_t i = open + 2; i < text.size() && text[i] != ']'; ++i)
                dots += text[i] == '.';
        return dots;
    };
    const size_t masked = equalDigits(ReadText(report)), plain = equalDigits(ReadText(Data("plain.out")));
    // Proves that the counter finds the bracketed digits in a plain report, so that the comparison
    // with the masked one means something.
    EXPECT_GT(plain, 0u);
    EXPECT_GT(masked, plain);
}

} // namespace
