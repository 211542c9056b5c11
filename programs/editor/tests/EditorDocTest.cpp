/*
 * Tests the editor's document and the start-up steps before it, by writing files into a temporary
 * folder, opening and saving them, and comparing the bytes on disk. A document has two paths, the
 * file whose text is shown and the data file it stands for. They are the same for plain text and
 * differ for a listing or a hex dump, where a save goes by the data file. PrepareEditor has to
 * succeed before PlanOpening can choose what to show, so the later fixture runs it in SetUp.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "base/PrivateTempDir.h"
#include "base/tests/TextFiles.h"
#include "programs/editor/DataFileDialect.h"
#include "programs/editor/EditorDoc.h"
#include "programs/editor/EditorStart.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ReadText;
using testsupport::WriteText;

using editor::CTDoc;
using editor::SaveKind;

class EditorDoc : public ::testing::Test {
protected:
    bkit::PrivateTempDir dir{"qoreditor"};
    std::string File(const std::string& name) const { return dir.Path() + "/" + name; }
    std::string Write(const std::string& name, const std::string& text) const
    {
        WriteText(File(name), text);
        return File(name);
    }
};

struct RoundTrip {
    const char* name;
    std::string bytes;
};

// Test lists name a case by its name rather than by its bytes in memory.
void PrintTo(const RoundTrip& r, std::ostream* os)
{
    *os << r.name;
}

// EditorDoc already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class EditorRoundTrip : public EditorDoc, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(EditorRoundTrip, AnOpenedFileSavesBackByteForByte)
{
    const std::string path = Write("data.isc", GetParam().bytes);
    CTDoc doc;
    std::string error;
    ASSERT_TRUE(doc.OnOpenDocument(path, path, false, true, error)) << error;
    ASSERT_TRUE(doc.Save(error)) << error;
    EXPECT_EQ(ReadText(path), GetParam().bytes);
}

// Opening splits the text into lines and saving joins them again, so the cases hold what could get
// lost on the way: the order of CR and LF, a missing break at the end, a lone CR among LF breaks,
// and a file with no bytes.
const RoundTrip kRoundTrips[] = {
    {"CrLf", "HEADER;\r\nDATA 1;\r\n"},
    {"LfCr", "a\n\rb\n\r"},
    {"Lf", "a\nb"},
    {"Empty", ""},
    {"LoneCrInLfText", "a\rb\nc"},
};
INSTANTIATE_TEST_SUITE_P(Files, EditorRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorDoc, RealDataFilesOpenAndSaveAsTheyStand)
{
    int files = 0;
    for (const char* kind : {"jedec", "svf", "stapl"}) {
        const fs::path folder = fs::path(TARKON_TESTDATA_DIR) / kind;
        std::error_code ec;
        if (!fs::is_directory(folder, ec))
            continue;
        for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
            CTDoc doc;
            std::string error;
            const std::string path = e.path().string();
            ASSERT_TRUE(doc.OnOpenDocument(path, path, false, true, error)) << path << ": " << error;
            // The copy goes to the temporary folder, so the real data is not written to, and it
            // keeps the extension because the save rules go by the file's name.
            const std::string copy = File("copy" + e.path().extension().string());
            ASSERT_TRUE(doc.SaveAs(copy, error)) << path << ": " << error;
            EXPECT_EQ(ReadText(copy), ReadText(path)) << path;
            ++files;
        }
    }
    // A run that found no files is reported as skipped, since a pass would suggest that some had
    // been compared.
    if (files == 0)
        GTEST_SKIP() << "no data files in " << TARKON_TESTDATA_DIR;
}

TEST_F(EditorDoc, ErrorLinesStayMarkedOnlyInAComparisonReport)
{
    // Both files hold the same text, and "+ 0A" has a marker and a hex digit in either. The name
    // alone makes the difference, and the upper-case .OUT counts as a report.
    const std::string text = "same\r\n+ 0A\r\n";
    const std::string report = Write("cmp.OUT", text);
    const std::string plain = Write("cmp.jed", text);
    CTDoc a, b;
    std::string error;
    ASSERT_TRUE(a.OnOpenDocument(report, report, false, true, error));
    ASSERT_TRUE(b.OnOpenDocument(plain, plain, false, true, error));
    EXPECT_TRUE(a.Buffer().GetLineFlags(1) & editor::kErrorLine);
    EXPECT_FALSE(b.Buffer().GetLineFlags(1) & editor::kErrorLine);
}

TEST_F(EditorDoc, SaveRulesFollowTheDataFilesName)
{
    struct Case {
        const char* path;
        bool plainText;
        SaveKind kind;
    };
    // The binary endings are refused even for plain text, as TOP.RBK shows. The endings .rbt,
    // .rbka and .mska save as bit text unless the file was opened as plain text, as the two
    // top.rbt cases show.
    const Case cases[] = {
        {"top.bit", false, SaveKind::kRefused}, {"TOP.RBK", true, SaveKind::kRefused},
        {"m.msk", false, SaveKind::kRefused},   {"top.rbt", false, SaveKind::kBitText},
        {"top.RBKA", false, SaveKind::kBitText}, {"top.mska", false, SaveKind::kBitText},
        {"top.rbt", true, SaveKind::kText},     {"u3.jed", true, SaveKind::kText},
        // Only the file's own name counts, not the folders above it.
        {"/tmp/qoreditor.BiT9x2/data.isc", false, SaveKind::kText},
        {"proj.rbt/u3.jed", false, SaveKind::kText},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor::SaveKindOf(c.path, c.plainText), c.kind) << c.path;
}

TEST_F(EditorDoc, AListingOfABitTextSavesItsDigitsAndSaveAsMovesTheName)
{
    const std::string listing = Write("top.rbt_", "// Header Frame\r\n 1111 0000 \r\n//Row1\r\n 1010 \r\n");
    const std::string rbt = Write("top.rbt", "old");
    CTDoc doc;
    std::string error;
    // The text comes from the listing, but the document stands for top.rbt, which is therefore the
    // file that Save() overwrites.
    ASSERT_TRUE(doc.OnOpenDocument(listing, rbt, false, false, error));
    int line = 0, ch = 0;
    ASSERT_TRUE(doc.Buffer().InsertWithUndo(nullptr, 3, 1, "0", line, ch, widgets::kActionTyping));
    ASSERT_TRUE(doc.IsModified());
    ASSERT_TRUE(doc.Save(error)) << error;
    EXPECT_EQ(ReadText(rbt), "11110000\r\n01010\r\n");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(ReadText(listing), "// Header Frame\r\n 1111 0000 \r\n//Row1\r\n 1010 \r\n") << "the listing is not written";

    ASSERT_TRUE(doc.SaveAs(File("new.rbt"), error));
    EXPECT_EQ(doc.GetPathName(), File("new.rbt"));
    EXPECT_EQ(ReadText(File("new.rbt")), "11110000\r\n01010\r\n");
    // A refused save must leave the path name as it was, or a later Save() would go to a file that
    // was never written.
    EXPECT_FALSE(doc.SaveAs(File("new.bit"), error)) << "a binary name is not written";
    EXPECT_FALSE(fs::exists(File("new.bit")));
    EXPECT_EQ(doc.GetPathName(), File("new.rbt"));
}

TEST_F(EditorDoc, AHexDumpIsReadOnlyAndNeverSaved)
{
    const std::string dump = Write("top.bit_", "00000000 FF 00\r\n");
    // The length is given because a string built from the literal alone would end at the zero
    // byte.
    const std::string bit = Write("top.bit", std::string("\xFF\x00", 2));
    CTDoc doc;
    std::string error;
    ASSERT_TRUE(doc.OnOpenDocument(dump, bit, true, false, error));
    EXPECT_TRUE(doc.Buffer().IsReadOnlyMode());
    EXPECT_FALSE(doc.CanSave());
    EXPECT_FALSE(doc.Save(error));
    EXPECT_TRUE(error.empty()) << "refused without a word";
    EXPECT_EQ(ReadText(bit), std::string("\xFF\x00", 2));
}

TEST_F(EditorDoc, ANewDocumentIsOneEmptyLineCalledOutputN)
{
    CTDoc doc;
    doc.OnNewDocument(2);
    EXPECT_EQ(doc.GetTitle(), "Output2");
    EXPECT_EQ(doc.Buffer().GetLineCount(), 1);
    EXPECT_EQ(doc.Buffer().GetLineEndMode(), 0);
    std::string error;
    EXPECT_FALSE(doc.Save(error)) << "no file to save to yet";
}

// --- start-up and opening ---

class EditorStart : public EditorDoc {
protected:
    editor::EditorContext context;
    void SetUp() override
    {
        std::string message;
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // filled context.
        ASSERT_TRUE(editor::PrepareEditor(context, TARKON_BIN_DIR, message)) << message;
    }
};

TEST_F(EditorStart, TheDatabaseBesideTheProgramResolvesDevicesByNameAndPartNumber)
{
    ASSERT_TRUE(context.database);
    EXPECT_TRUE(editor::ResolveDevice(context.database.get(), "sf256"));
    EXPECT_TRUE(editor::ResolveDevice(context.database.get(), "SF256")) << "code names ignore case";
    EXPECT_TRUE(editor::ResolveDevice(context.database.get(), "SF256 - 7")) << "the name before the last '-'";
    EXPECT_FALSE(editor::ResolveDevice(context.database.get(), ""));
    EXPECT_FALSE(editor::ResolveDevice(context.database.get(), "NO-SUCH"));
    EXPECT_EQ(editor::DeviceNameOf(std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed"), "SF-256");
}

TEST_F(EditorStart, AJedecFileOpensAsItselfUnderTheNameAsTyped)
{
    const std::string jed = Write("U3.JED", ReadText(std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed"));
    // Starts as the opposite of the expected value, so the check below proves that PlanOpening
    // sets it.
    bool listingFailed = true;
    const editor::Opening o = editor::PlanOpening(context, jed, listingFailed);
    ASSERT_TRUE(o.ok) << o.error;
    EXPECT_FALSE(listingFailed);
    EXPECT_TRUE(o.plainText);
    EXPECT_EQ(o.shown, jed);
    EXPECT_EQ(o.dataFile, jed);
}

TEST_F(EditorStart, ABitstreamOfNoKnownDeviceIsAHexDumpOutsideTheUsersFolder)
{
    const std::string bit = Write("top.bit", std::string("0123456789ABCDEF\x00\x7F", 18));
    bool listingFailed = false;
    const editor::Opening o = editor::PlanOpening(context, bit, listingFailed);
    ASSERT_TRUE(o.ok) << o.error;
    EXPECT_TRUE(o.hexDump);
    EXPECT_TRUE(o.temporary);
    EXPECT_NE(fs::path(o.shown).parent_path(), fs::path(dir.Path())) << "never beside the user's file";
    EXPECT_FALSE(fs::exists(bit + "_"));
    // 30 31 32 are the hex codes of the file's first three characters, 0, 1 and 2.
    EXPECT_NE(ReadText(o.shown).find("30 31 32"), std::string::npos);
    // The dump lies outside the test's own folder, so the test removes it itself.
    fs::remove(o.shown);
}

TEST_F(EditorStart, AMissingFileIsToldNotOpened)
{
    bool listingFailed = false;
    const editor::Opening o = editor::PlanOpening(context, File("none.jed"), listingFailed);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.error, "Cannot open " + File("none.jed") + ".\r\n");
}

TEST_F(EditorDoc, StartUpNamesTheFirstMissingSupportFile)
{
    // The support files are added step by step, and each call must get further than the last
    // before it fails. The same context and message are passed each time, so a failed start has to
    // leave both fit for another try.
    fs::create_directories(File("DataBase"));
    editor::EditorContext context;
    std::string message;
    EXPECT_FALSE(editor::PrepareEditor(context, dir.Path(), message));
    EXPECT_NE(message.find("The device list file cannot be opened"), std::string::npos) << message;
    Write("DataBase/Tarkon_All.xdf", "");
    EXPECT_FALSE(editor::PrepareEditor(context, dir.Path(), message));
    // rfind with position 0 matches at the start only, so the text of the earlier failure must not
    // be left in front.
    EXPECT_EQ(message.rfind("File: QorXCF.dtd cannot be opened or ", 0), 0u) << message;
    for (const char* name : {"QorXCF.dtd", "QorXDF.dtd", "SVF_Plus.dtd", "DIV_Avid_Iviz.dtd", "ErrorList.txt",
                             "PackagePinMap.dat"})
        Write(name, "");
    // An empty main file gives the reader nothing to start on.
    EXPECT_FALSE(editor::PrepareEditor(context, dir.Path(), message));
    EXPECT_EQ(message, "Device XDF File Read Failed.\r\n");
}

// A merged database file that does not read says so in its own words, after
// the reader's errors.
TEST_F(EditorDoc, AMergedDatabaseFileThatDoesNotReadIsNamed)
{
    const std::string data = std::string(TARKON_SOURCE_DIR) + "/data/";
    for (const char* name : {"QorXCF.dtd", "QorXDF.dtd", "SVF_Plus.dtd", "DIV_Avid_Iviz.dtd", "ErrorList.txt",
                             "PackagePinMap.dat"})
        fs::copy_file(data + name, File(name));
    fs::create_directories(File("DataBase"));
    fs::copy_file(data + "DataBase/Tarkon.xdf", File("DataBase/Tarkon.xdf"));
    // The main file is the real one, so the failure has to come from this second file, whose text
    // stops in the middle of a tag.
    Write("DataBase/Tarkon_Broken.xdf", "<Tarkon><Family");
    editor::EditorContext context;
    std::string message;
    EXPECT_FALSE(editor::PrepareEditor(context, dir.Path(), message));
    // Differs from the message for the main file, "Read Failed.", in the small f, so the check
    // tells the two failures apart.
    const std::string mergedFailed = "\r\nDevice XDF File Read failed.\r\n";
    // With a shorter message the subtraction below would wrap round and substr would throw.
    ASSERT_GE(message.size(), mergedFailed.size()) << message;
    EXPECT_EQ(message.substr(message.size() - mergedFailed.size()), mergedFailed) << message;
    EXPECT_NE(message.find("Tarkon_Broken.xdf: "), std::string::npos) << message;
}

} // namespace
