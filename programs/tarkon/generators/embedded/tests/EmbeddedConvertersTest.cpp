// The TKE-to-HEX and composite-to-JEDEC commands as a window drives them:
// the form, the checks and their messages, the converters run for real.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "devicedb/DatabaseLoader.h"
#include "programs/tarkon/generators/embedded/EmbeddedConverters.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"

namespace {

namespace fs = std::filesystem;
using namespace tarkon::embedded;

// The composite files and the DataBase folder that the tests read lie under this root. Tests copy
// what they need into their own folder, so nothing here is written.
const fs::path kData = JEDBUILD_TEST_DATA;

// Binary mode keeps \r\n and \n apart, so comparisons see the bytes as stored. A file that cannot
// be opened reads as an empty string.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// The stream is a temporary, so the file is flushed and closed by the end of the statement and a
// converter called next sees it whole. Existing content is replaced.
void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// True if part occurs anywhere inside one of the texts. A box may say more than the piece a test
// cares about, so this is looser than comparing whole texts.
bool Contains(const std::vector<std::string>& texts, const std::string& part)
{
    for (const auto& t : texts)
        if (t.find(part) != std::string::npos)
            return true;
    return false;
}

// Gives each test its own temporary folder, which is also the context's working folder, so files a
// converter drops there never mix between tests. The device database is not loaded here; tests
// that convert composites call LoadDatabase first.
class EmbeddedConverters : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable string and not a
        // literal.
        std::string pattern = (fs::temp_directory_path() / "genembedded_XXXXXX").string();
        m_dir = ::mkdtemp(pattern.data());
        context.ui = &ui;
        context.g_bWriteLogFile = false;
        context.g_strStartDir = TARKON_BIN_DIR;
        context.g_strWorkingDir = m_dir.string();
        context.g_strDatabaseDir = (kData / "DataBase").string();
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path Path(const std::string& name) const { return m_dir / name; }

    // The ASSERT leaves only this helper, not the calling test, but it still marks the test as
    // failed.
    void LoadDatabase()
    {
        devicedb::DatabaseLoadFailure failure;
        ASSERT_EQ(devicedb::LoadDeviceDatabase(TARKON_BIN_DIR, context.g_strDatabaseDir, "", context.g_pDeviceList,
                                               failure),
                  0);
    }

    // The context holds a plain pointer to this UI. Declared first, the UI is destroyed last and
    // outlives the context.
    tarkon::RecordingShellUi ui;
    tarkon::ShellContext context;
    fs::path m_dir;
};

TEST_F(EmbeddedConverters, TkeFormOpensWithVersionAndCName)
{
    // The version is matched without regard to case and returned in its listed spelling, and one
    // the form does not offer, such as V7, falls back to V12. The HEX name swaps the extension for
    // .c, but a name that is nothing but ".tke" counts as having no extension and becomes
    // ".tke.c". Null arguments are accepted.
    const struct {
        const char* version;
        const char* tke;
        const char* wantVersion;
        const char* wantHex;
    } cases[] = {
        {"TarkonE V10", "/work/board.tke", "TarkonE V10", "/work/board.c"},
        {"tarkone v8", "/work.old/board", "TarkonE V8", "/work.old/board.c"}, // a dot in a folder is no extension
        {"TarkonE V7", ".tke", "TarkonE V12", ".tke.c"},
        {nullptr, nullptr, "TarkonE V12", ""},
    };
    for (const auto& c : cases) {
        const TkeToHexForm form = InitTkeToHex(c.version, c.tke);
        // Streaming a null char pointer is not allowed, so the failure text puts the word null in
        // its place.
        EXPECT_EQ(form.version, c.wantVersion) << (c.tke ? c.tke : "null");
        EXPECT_EQ(form.hexFile, c.wantHex) << (c.tke ? c.tke : "null");
    }
}

TEST_F(EmbeddedConverters, TkeChecksBeforeTheConverter)
{
    WriteFile(Path("in.tke"), "____12.1\xF2\x7F");
    const std::string bin = TARKON_BIN_DIR;
    // The rows follow the order of the checks: TKE name given, TKE file present, HEX name given,
    // HEX file writable, converter present. Each row passes the checks before its own, so moving a
    // check changes which message appears. A name of blanks counts as empty. V7 has no converter
    // path of its own, so its message names just the program folder.
    const struct {
        TkeToHexForm form;
        std::string message;
    } cases[] = {
        {{"TarkonE V12", "  ", "o.c"}, "Please enter the TKE filename.\r\n"},
        {{"TarkonE V12", Path("none.tke").string(), "o.c"}, "The file \"" + Path("none.tke").string() + "\" cannot be found.\n"},
        {{"TarkonE V12", Path("in.tke").string(), ""}, "Please enter the HEX filename.\r\n"},
        {{"TarkonE V12", Path("in.tke").string(), "/no/such/dir/o.c"}, "Failed to write the file \"/no/such/dir/o.c\".\n"},
        {{"TarkonE V11", Path("in.tke").string(), Path("o.c").string()},
         "The executable \"" + bin + "/TarkonEmbedded/Version11/tke2hex11\" cannot be found.\n"},
        {{"TarkonE V7", Path("in.tke").string(), Path("o.c").string()}, "The executable \"" + bin + "\" cannot be found.\n"},
    };
    for (const auto& c : cases) {
        // A new UI for each case means its box list starts empty, so comparing the whole list also
        // proves that exactly one message was shown.
        tarkon::RecordingShellUi fresh;
        context.ui = &fresh;
        EXPECT_EQ(GenerateTkeToHex(context, c.form), -1) << c.message;
        EXPECT_EQ(fresh.Texts("box"), std::vector<std::string>{c.message});
    }
    // The converter writes this header into the working folder, so its absence shows that no case
    // got as far as a conversion.
    EXPECT_FALSE(fs::exists(Path("tke_file.h")));
}

TEST_F(EmbeddedConverters, TkeRunsTheConverterAndShowsItsMessages)
{
    WriteFile(Path("in.tke"), "____12.1\xF2\x12\x08\x13\xA5\x70\x7F");
    EXPECT_EQ(GenerateTkeToHex(context, {"TarkonE V12", Path("in.tke").string(), Path("out.c").string()}), 0);
    // The converter puts a number before the extension, so asking for out.c gives out1.c.
    EXPECT_TRUE(fs::exists(Path("out1.c")));
    EXPECT_NE(ui.Pane().find("Tarkon Embedded Files Generated:"), std::string::npos) << ui.Pane();
    // The same version text as before, but with three bytes in front of it, ends in the
    // converter's own code -6 and not in the -1 of the form checks.
    WriteFile(Path("bad.tke"), std::string("\x65\x12\x34", 3) + "____12.1\xF2\x7F");
    EXPECT_EQ(GenerateTkeToHex(context, {"TarkonE V12", Path("bad.tke").string(), Path("b.c").string()}), -6);
    EXPECT_NE(ui.Pane().find("Failed due to crc verification error"), std::string::npos);
    // The same input goes through a different version's converter, which numbers its output in the
    // same way: ten.c gives ten1.c.
    EXPECT_EQ(GenerateTkeToHex(context, {"TarkonE V10", Path("in.tke").string(), Path("ten.c").string()}), 0);
    EXPECT_TRUE(fs::exists(Path("ten1.c")));
}

// The converter asks before it replaces an older tke_file.h or array; the
// window asks each in its box and hands the answers on. A No keeps every
// file as it was.
TEST_F(EmbeddedConverters, TkeAsksBeforeAnOlderHeaderOrArrayIsReplaced)
{
    WriteFile(Path("in.tke"), "____12.1\xF2\x12\x08\x13\xA5\x70\x7F");
    const std::string header = Path("tke_file.h").string();
    const std::string array = Path("out1.c").string();
    // Builds the exact question text, which begins with the full path of the file at risk.
    const auto question = [](const std::string& file) {
        return file + "\r\nThis file already exists\r\nOverwrite existing file?";
    };
    // The header is asked about first, then the array. A 0 is a No and ends the questions, so the
    // first case expects one question and the other two expect both.
    const struct {
        const char* name;
        std::vector<int> answers;
        std::vector<std::string> asked;
        int result;
    } cases[] = {
        {"No to the header", {0}, {question(header)}, -1},
        {"No to the array", {1, 0}, {question(header), question(array)}, -1},
        {"Yes to both", {1, 1}, {question(header), question(array)}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are written anew for each case, so the outcome does not depend on what an
        // earlier case replaced.
        WriteFile(Path("tke_file.h"), "a user's header");
        WriteFile(Path("out1.c"), "an older array");
        tarkon::RecordingShellUi fresh;
        context.ui = &fresh;
        fresh.answers.assign(c.answers.begin(), c.answers.end());
        // The HEX name is relative here, yet the expected question names out1.c in the test's
        // folder: a relative name is resolved against the working folder.
        EXPECT_EQ(GenerateTkeToHex(context, {"TarkonE V12", Path("in.tke").string(), "out.c"}), c.result)
            << fresh.Pane();
        EXPECT_EQ(fresh.Texts("yesno"), c.asked);
        if (c.result == 0) {
            EXPECT_NE(ReadFile(Path("tke_file.h")).find("Tarkon Embedded File"), std::string::npos);
            EXPECT_NE(ReadFile(Path("out1.c")).find("unsigned char tke1"), std::string::npos);
        } else {
            // This also covers Yes to the header followed by No to the array: the header must
            // still be the old one, so nothing may be replaced until both answers are in.
            EXPECT_EQ(ReadFile(Path("tke_file.h")), "a user's header");
            EXPECT_EQ(ReadFile(Path("out1.c")), "an older array");
        }
    }
}

// The JEDEC file never takes the place of the composite file it is made from.
TEST_F(EmbeddedConverters, AJedecFileOverItsCompositeIsRefusedBeforeTheQuestion)
{
    LoadDatabase();
    fs::copy_file(kData / "sf128.cmp", Path("Board.cmp"));
    // The two names differ but lead to the same file, so comparing the paths as text would not
    // notice it. Writing to Board.jed would go through the link and destroy the composite.
    fs::create_symlink(Path("Board.cmp"), Path("Board.jed"));
    const std::string before = ReadFile(Path("Board.cmp"));
    EXPECT_EQ(ConvertComposite(context, {Path("Board.cmp").string(), Path("Board.jed").string(), false}), -1);
    EXPECT_TRUE(Contains(ui.Texts("box"), "Error:  output file " + Path("Board.jed").string() + " is the input file " +
                                              Path("Board.cmp").string() + "\r\n"));
    // Board.jed exists through the link, so the overwrite question would be due. An empty list
    // shows that the refusal comes first.
    EXPECT_TRUE(ui.Texts("yesno").empty());
    EXPECT_EQ(ReadFile(Path("Board.cmp")), before);
}

TEST_F(EmbeddedConverters, CompositeBecomesAJedecFile)
{
    LoadDatabase();
    fs::copy_file(kData / "sf128.cmp", Path("Board.cmp"));
    // The proposal keeps folder and stem and changes .cmp to .jed.
    EXPECT_EQ(ProposedJedec(Path("Board.cmp").string()), Path("Board.jed").string());
    // The last field of the form selects checksum only; false asks for the JEDEC file to be
    // written.
    EXPECT_EQ(ConvertComposite(context, {Path("Board.cmp").string(), Path("Board.jed").string(), false}), 0);
    EXPECT_TRUE(Contains(ui.Texts("box"), "Convert Composite to JEDEC file: Successful.\r\n" + Path("Board.jed").string() +
                                              " File created.\r\nFile Checksum: 0x05E0\r\n"));
    EXPECT_TRUE(fs::exists(Path("Board.jed")));

    // The overwrite question: No keeps the file.
    const std::string before = ReadFile(Path("Board.jed"));
    // A marker text takes the place of the real output, so any rewrite, even one with identical
    // results, would show.
    WriteFile(Path("Board.jed"), "kept");
    // The answer has to be queued before the call, because the question comes up inside
    // ConvertComposite.
    ui.answers.push_back(tarkon::kAnswerNo);
    EXPECT_EQ(ConvertComposite(context, {Path("Board.cmp").string(), Path("Board.jed").string(), false}), -1);
    EXPECT_EQ(ReadFile(Path("Board.jed")), "kept");
    EXPECT_TRUE(Contains(ui.Texts("yesno"), "\r\nThis file already exists\r\nOverwrite existing file?"));

    // Checksum only: no JEDEC file anywhere, no question.
    EXPECT_EQ(ConvertComposite(context, {Path("Board.cmp").string(), "", true}), 0);
    // The checksum equals the one reported when the file was written, and the empty JEDEC name is
    // accepted because no file is asked for.
    EXPECT_TRUE(Contains(ui.Texts("box"), "Calculate JEDEC Checksum: Successful.\r\nFile Checksum: 0x05E0\r\n"));
    // These fixed names must not remain in the working folder after a checksum run.
    EXPECT_FALSE(fs::exists(Path("$$$.jed")));
    EXPECT_FALSE(fs::exists(Path("$$$.tdo")));
}

TEST_F(EmbeddedConverters, CompositeFailures)
{
    LoadDatabase();
    fs::copy_file(kData / "sf128_wrongid.cmp", Path("wrong.cmp"));
    fs::copy_file(kData / "unknown.cmp", Path("stranger.cmp"));
    // Both files exist, so their refusal comes from the name or the content and not from a missing
    // file.
    WriteFile(Path("a.cmp.bak"), "x");
    WriteFile(Path("a.bak"), "x");
    // The wrong.cmp rows differ in the checksum flag alone. With false the empty JEDEC name is
    // refused first, and the message has no name after "File"; with true the run gets as far as
    // comparing device IDs, 0x3C7E1EFB against 0x3C7E2EFB.
    const struct {
        CompositeForm form;
        std::string message;
    } cases[] = {
        {{Path("a.bak").string(), "", true}, "Please Select the Composite File\r\n"},
        {{"  ", "", true}, "Please Select the Composite File\r\n"},
        // ".cmp" inside the name passes the name test; the conversion refuses the file.
        {{Path("a.cmp.bak").string(), "", true}, Path("a.cmp.bak").string() + " File:Process Error.\r\n"},
        {{Path("none.cmp").string(), "", true}, "File" + Path("none.cmp").string() + ": Not Found or Invalid.\r\n"},
        {{Path("wrong.cmp").string(), "", false}, "File: Not Found or Invalid.\r\n"},
        {{Path("wrong.cmp").string(), "", true},
         "SVF Device ID: \t0x3C7E1EFB\t(sf128) \r\nActual Device ID:\t0x3C7E2EFB\t(Unknown) \r\ndoesn't match."},
        // An ID the database does not hold is named in the message.
        {{Path("stranger.cmp").string(), "", true},
         "File " + Path("stranger.cmp").string() + ": \r\nDevice (ID: 0x12345678) is unknown. Cannot continue.\r\n"},
    };
    for (const auto& c : cases) {
        tarkon::RecordingShellUi fresh;
        context.ui = &fresh;
        EXPECT_EQ(ConvertComposite(context, c.form), -1) << c.message;
        // Matched as a part, since the box may hold further text around the message.
        EXPECT_TRUE(Contains(fresh.Texts("box"), c.message)) << c.message;
        // A failed conversion also ends in the log's pane.
        if (c.message.find("doesn't match") != std::string::npos) {
            // The mismatch box does not name the file, so the pane line is what ties the failure
            // to wrong.cmp.
            EXPECT_NE(fresh.Pane().find(Path("wrong.cmp").string() + " File:Process Error.\r\n"), std::string::npos);
        }
    }
}

} // namespace
