// SvfStepper's documents: SVF files through the editor's buffer, TKE files
// as SVF text in memory saved back through svf2tke10, and what a failed
// load, save or conversion leaves.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "platform/system/PrivateTempFolder.h"
#include "programs/svfstepper/files/TkeSplice.h"
#include "programs/svfstepper/files/TkeToSvf.h"
#include "programs/svfstepper/player/SvfStepperPlayer.h"
#include "programs/svfstepper/shell/SvfStepperDoc.h"
#include "rules/ConverterRunner.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace {

namespace fs = std::filesystem;
using svfstepper::CSvfStepperDoc;

// A 22-bit instruction scan, then a 96-bit data scan whose TDO is 24 hex digits, that is three
// 32-bit values of 8 digits each. MASK 030303 limits the first compare to the two lowest bits of
// each byte. The lines end in CR LF, as in a file from Windows.
const char* const kPass = "SIR 22 TDI (010101) TDO (010101) MASK (030303);\r\nSDR 96 TDI (0) TDO "
                          "(1A5C0EFB2B6D1EFB3C7E2EFB);\r\n";

// Binary mode keeps CR LF and NUL bytes as they are on disk, which the byte compares below need. A
// file that cannot be opened gives an empty string and no error, so it shows up as a mismatch
// against text that is not empty.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Documents : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number and the test's name keep two test programs, or two tests, that run at
        // the same time out of each other's files.
        dir = fs::temp_directory_path() / ("svfstepper_doc_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Makes the folders on the way as well, so a name such as "bin/x/y" works. The stream is a
    // temporary that closes at the end of its statement, so the file is complete before its path
    // is returned. The text goes out by its length, with NULs included.
    std::string Write(const std::string& name, const std::string& text)
    {
        const fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // A TKE file of the text, made by the suite's converter.
    std::string MakeTke(const std::string& name, const std::string& svfText)
    {
        const std::string svf = Write(name + ".svf", svfText);
        const std::string tke = (dir / (name + ".tke")).string();
        // The constant is joined without a separator because it starts with its own slash and
        // carries the subfolders below the programs' folder.
        const auto run = rules::RunProcess(std::string(TARKON_BIN_DIR) + svfstepper::kSvf2Tke10,
                                           {"-infile", svf, "-outfile", tke}, dir.string());
        // An ASSERT would need a function that returns nothing, so a failed conversion is only
        // recorded here and the path is returned all the same.
        EXPECT_TRUE(run.Succeeded()) << "svf2tke10 ended with " << run.exitCode;
        // Only the TKE file may stay: the round-trip test counts the files in the folder
        // afterwards.
        fs::remove(svf);
        return tke;
    }
    fs::path dir;
};

TEST_F(Documents, AnSvfFileIsItsLinesCutAtANul)
{
    CSvfStepperDoc doc;
    std::string error;
    // The length 39 is given because the text has a NUL inside: 17 bytes for the first line with
    // its CR LF, 5 for "SDR 8", 1 for the NUL, 14 for the rest and 2 for the last CR LF. Without
    // it the string would end at the NUL, after 22 bytes.
    const std::string path = Write("a.svf", std::string("SIR 8 TDI (01);\r\nSDR 8\0junk TDI (00);\r\n", 39));
    ASSERT_TRUE(doc.OnOpenDocument(path, error)) << error;
    // Two ended lines and the empty one behind the last CR LF. The cut is made within its line:
    // had the whole file ended at the NUL, there would be two lines.
    ASSERT_EQ(doc.Buffer().GetLineCount(), 3);
    EXPECT_EQ(doc.Buffer().Line(1), "SDR 8");
    EXPECT_EQ(doc.GetTitle(), "a.svf");
    EXPECT_FALSE(doc.IsTke());
}

TEST_F(Documents, AFailedOpenOrSaveSaysWhyAndKeepsTheText)
{
    CSvfStepperDoc doc;
    std::string error;
    EXPECT_FALSE(doc.OnOpenDocument((dir / "none.svf").string(), error));
    EXPECT_FALSE(error.empty());
    // A name ending in ".tke" takes the conversion path even when the file is missing, and the
    // message has to name the file.
    EXPECT_FALSE(doc.OnOpenDocument((dir / "none.tke").string(), error));
    EXPECT_NE(error.find("none.tke"), std::string::npos) << error;
    const std::string bad = Write("bad.tke", "not a TKE file at all");
    // Cleared so that the text looked for next can only come from this call and not from the
    // failed open before it.
    error.clear();
    EXPECT_FALSE(doc.OnOpenDocument(bad, error));
    EXPECT_NE(error.find("Cannot read the TKE file"), std::string::npos) << error;

    // The same document is used after three failed opens, which shows that they leave it able to
    // load a file.
    ASSERT_TRUE(doc.OnOpenDocument(Write("a.svf", kPass), error)) << error;
    int line = 0, ch = 0;
    // The insertion sets the modified flag. The save that follows must leave it set, or the user
    // could close the window and lose the edit.
    ASSERT_TRUE(doc.Buffer().InsertWithUndo(nullptr, 0, 0, "! note\r\n", line, ch, widgets::kActionTyping));
    error.clear();
    // The path is put together without Write, so its two folders do not exist and the file cannot
    // be made. The document must go on naming a.svf, or the next plain save would aim at a place
    // that never worked.
    EXPECT_FALSE(doc.OnSaveDocument((dir / "no" / "such" / "b.svf").string(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), (dir / "a.svf").string());
}

TEST_F(Documents, ATkeFileOpensAsItsSvfTextAndSavesBackThroughTheConverter)
{
    const std::string tke = MakeTke("chain", kPass);
    const std::string bytes = ReadAll(tke);
    std::string expected;
    // The expected text comes straight from the converter function, so the document is measured
    // against it and not against a copy typed in here. A negative result means the bytes could not
    // be converted.
    ASSERT_GE(svfstepper::TkeToSvfText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), expected),
              0);

    // The document gets the folder of the programs because saving as TKE runs the converter found
    // below it.
    CSvfStepperDoc doc(TARKON_BIN_DIR);
    std::string error;
    ASSERT_TRUE(doc.OnOpenDocument(tke, error)) << error;
    EXPECT_TRUE(doc.IsTke());
    EXPECT_EQ(doc.Buffer().Text(), expected);
    EXPECT_FALSE(fs::exists(dir / "chain$.svf")) << "no SVF file beside the user's";

    int line = 0, ch = 0;
    ASSERT_TRUE(doc.Buffer().InsertWithUndo(nullptr, 0, 0, "! edited\r\n", line, ch, widgets::kActionTyping));
    const std::string copy = (dir / "copy.tke").string();
    // Saving under another name moves the document to that name and clears the modified flag, as
    // the two checks below demand.
    ASSERT_TRUE(doc.OnSaveDocument(copy, error)) << error;
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), copy);

    CSvfStepperDoc again(TARKON_BIN_DIR);
    ASSERT_TRUE(again.OnOpenDocument(copy, error)) << error;
    // The converter frames the statements anew; they come back as they were.
    const std::string back = again.Buffer().Text();
    // One statement now stands on three lines, with TDO and MASK each behind a line feed and two
    // tabs, so the test looks for pieces of the text instead of comparing it with kPass.
    EXPECT_NE(back.find("SIR 22 TDI (010101)\n\t\tTDO (010101)\n\t\tMASK (030303);"), std::string::npos) << back;
    EXPECT_NE(back.find("TDO (1A5C0EFB2B6D1EFB3C7E2EFB);"), std::string::npos) << back;

    // Nothing is left behind: the private folder is empty, and beside the
    // user's files stand only those.
    const std::string& temp = platform::PrivateTempFolder();
    EXPECT_TRUE(fs::is_empty(temp)) << temp;
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir))
        ++files;
    // The two are chain.tke and copy.tke. The count has to come before played.svf is written
    // further down, which would make it three.
    EXPECT_EQ(files, 2);

    // The reopened text plays on the simulated board as the original did.
    std::string boardError;
    std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Parse(sim::DefaultBoardText(), "default", boardError);
    ASSERT_TRUE(board) << boardError;
    // The board and the cable name are set for the whole process, so both are put back at the end
    // of the test. Between here and there only EXPECT is used, since an ASSERT would return early
    // and leave them set for the next test.
    sim::SetCurrentBoard(board);
    fnSetCable("SIM");
    // Reports the cable ready without touching it, so the play depends on the statements and the
    // board alone.
    struct Ready : svfstepper::CableStarter {
        bool Start(CInterface&) override { return true; }
    } starter;
    // Collects what the player would show, so that a failed play prints its reason.
    struct Quiet : svfstepper::StepperHost {
        void MessageBox(const std::string& text) override { said += text; }
        std::string said;
    } host;
    svfstepper::StepperPlayer player(host, starter);
    const std::string played = Write("played.svf", again.Buffer().Text());
    EXPECT_EQ(player.ProcessSVFFile(played, 0, 0, 0, 0, 0, 0, 0, 1, 1), 0) << host.said;
    fnSetCable("");
    sim::SetCurrentBoard(nullptr);
}

// A TKE file saved again: without an edit it is the same file; with one,
// what was not edited keeps its bytes (comments, waits and the records the
// converter would write otherwise), and the file reads back as the text.
TEST_F(Documents, SavingATkeFileKeepsWhatWasNotEdited)
{
    const std::string svf = "! the chain's IDCODEs\n"
                            "FREQUENCY 1E6 HZ;\n"
                            "STATE RESET;\n"
                            "SIR 22 TDI (3FFFFF);\n"
                            "// the first read\n"
                            "SDR 96 TDI (0) TDO (1A5C0EFB2B6D1EFB3C7E2EFB);\n"
                            "RUNTEST 100 TCK;\n"
                            "SDR 32 TDI (00000000);\n"
                            "SDR 32 TDI (12345678) TDO (00000000);\n"
                            "// the end\n"
                            "STATE IDLE;\n";
    struct Case {
        // The three forms differ in the converter and in its switches, and the same checks run on
        // each. The options go ahead of the file arguments.
        const char* name;
        const char* converter;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"v20", "svf2tke10", {}},
        {"v30WithComments", "svf2tke11", {"-comment"}},
        {"v30Raw", "svf2tke11", {"-comment", "-full"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = Write(std::string(c.name) + ".svf", svf);
        const std::string tke = (dir / (std::string(c.name) + ".tke")).string();
        std::vector<std::string> args = c.options;
        for (const std::string& a : {std::string("-infile"), source, std::string("-outfile"), tke})
            args.push_back(a);
        ASSERT_TRUE(rules::RunProcess(std::string(TARKON_BIN_DIR) + "/" + c.converter, args, dir.string()).Succeeded());
        const std::string original = ReadAll(tke);

        // Held by a pointer so that the document can be ended in the middle of the test; the
        // reference below is valid only until the reset.
        auto first = std::make_unique<CSvfStepperDoc>(TARKON_BIN_DIR);
        CSvfStepperDoc& doc = *first;
        std::string error;
        ASSERT_TRUE(doc.OnOpenDocument(tke, error)) << error;
        const std::string text = doc.Buffer().Text();
        const std::string same = (dir / (std::string(c.name) + "-same.tke")).string();
        ASSERT_TRUE(doc.OnSaveDocument(same, error)) << error;
        EXPECT_EQ(ReadAll(same), original) << "a save without an edit is the same file";

        // One TDI edited (its length and form kept), one statement added.
        std::vector<std::string> lines;
        for (int l = 0; l < doc.Buffer().GetLineCount(); ++l)
            lines.emplace_back(doc.Buffer().Line(l));
        // The line is looked up by its text since the converted text need not have the line
        // numbers of the source. Its index serves twice: as the place of the edit in the buffer
        // and as the key to the unit in the original's map.
        const auto edited = std::find(lines.begin(), lines.end(), "SDR 32 TDI (00000000);");
        ASSERT_NE(edited, lines.end()) << text;
        const int at = static_cast<int>(edited - lines.begin());
        // From column 0 of the line to column 0 of the next, so the line end goes too. The
        // insertion then brings two full lines with their own ends, and the text grows by exactly
        // one line.
        ASSERT_TRUE(doc.Buffer().DeleteWithUndo(nullptr, at, 0, at + 1, 0, widgets::kActionTyping));
        int line = 0, ch = 0;
        ASSERT_TRUE(doc.Buffer().InsertWithUndo(nullptr, at, 0, "SDR 32 TDI (0000FFFF);\r\nSTATE IDLE;\r\n", line, ch,
                                                widgets::kActionTyping));
        const std::string wanted = doc.Buffer().Text();
        const std::string changed = (dir / (std::string(c.name) + "-edited.tke")).string();
        ASSERT_TRUE(doc.OnSaveDocument(changed, error)) << error;
        const std::string saved = ReadAll(changed);
        // Its window is closed before the file opens again: a file open in
        // one window is in use, and no other document may replace it.
        first.reset();
        CSvfStepperDoc again(TARKON_BIN_DIR);
        ASSERT_TRUE(again.OnOpenDocument(changed, error)) << error;
        // The compare after the edited scan read its TDI: it is written anew.
        EXPECT_EQ(again.Buffer().Text(), wanted);
        // Ahead of the edited scan and behind that compare the file is the
        // original, byte for byte (a CRC in front is made anew).
        svfstepper::TkeOriginal read;
        ASSERT_TRUE(svfstepper::ReadTkeOriginal(original, read));
        // The map is made from the bytes before the edit, and its line numbers match the text as
        // first opened. That is why the index found there picks out the unit of the edited scan.
        const auto unit = std::find_if(read.map.units.begin(), read.map.units.end(),
                                       [&](const svfstepper::TkeUnit& u) { return u.lineFrom == at; });
        // Two units behind the edited one are looked at, so both must exist before they are read.
        ASSERT_TRUE(unit != read.map.units.end() && unit + 2 < read.map.units.end());
        // This unit relies on data left by the scan before it. Its old bytes would mean something
        // else after the edit, so they cannot simply be copied.
        EXPECT_TRUE((unit + 1)->usesHeld) << "the compare with the TDI held";
        // A file starting with the byte 0x65 has its first three bytes left out, as the CRC there
        // changes with the content. Other files are compared from byte 0.
        const std::size_t from = original[0] == '\x65' ? 3 : 0;
        // The head is an offset from the start and the tail a length up to the end. With 100
        // original bytes and the second unit behind at 70, the tail is 30; a saved file of 110
        // bytes is then compared from 80, because the added statement shifts what follows.
        const std::size_t head = unit->byteFrom, tail = original.size() - (unit + 2)->byteFrom;
        EXPECT_EQ(saved.substr(from, head - from), original.substr(from, head - from));
        EXPECT_EQ(saved.substr(saved.size() - tail), original.substr(original.size() - tail));
        const tkedecode::Header h = tkedecode::ReadHeader(reinterpret_cast<const unsigned char*>(saved.data()), saved.size());
        EXPECT_TRUE(h.CrcMatches());
        // A second save without an edit changes nothing.
        ASSERT_TRUE(again.OnSaveDocument(changed, error)) << error;
        EXPECT_EQ(ReadAll(changed), saved);
    }
    EXPECT_TRUE(fs::is_empty(platform::PrivateTempFolder()));
}

TEST_F(Documents, AFailedConversionIsSaidAndLeavesTheTargetAndTheModifiedText)
{
    // A stand-in converter that fails.
    const fs::path program = dir / "bin" / "TarkonEmbedded" / "Version10" / "svf2tke10";
    // A shell script that prints a line and ends with 1. Both the code and the printed line must
    // reach the user's message.
    Write("bin/TarkonEmbedded/Version10/svf2tke10", "#!/bin/sh\necho conversion refused\nexit 1\n");
    // The file is written without the right to execute, which has to be added or the script would
    // not start at all.
    fs::permissions(program, fs::perms::owner_all);
    const std::string target = Write("old.tke", "the old file");

    CSvfStepperDoc doc((dir / "bin").string());
    std::string error;
    ASSERT_TRUE(doc.OnOpenDocument(Write("a.svf", kPass), error)) << error;
    int line = 0, ch = 0;
    ASSERT_TRUE(doc.Buffer().InsertWithUndo(nullptr, 0, 0, "! edited\r\n", line, ch, widgets::kActionTyping));
    // The ".tke" in the target's name asks for the conversion, although the document was opened
    // from an SVF file.
    EXPECT_FALSE(doc.OnSaveDocument(target, error));
    EXPECT_NE(error.find("svf2tke10 ended with code 1"), std::string::npos) << error;
    EXPECT_NE(error.find("conversion refused"), std::string::npos) << error;
    EXPECT_TRUE(doc.IsModified());
    // The old file must not be emptied or removed before the conversion has succeeded.
    EXPECT_EQ(ReadAll(target), "the old file");
    EXPECT_EQ(doc.GetPathName(), (dir / "a.svf").string());
    EXPECT_TRUE(fs::is_empty(platform::PrivateTempFolder()));
}

// A converter that is not there, or that the system will not start, is
// named with the cause; the target and the edited text stay.
TEST_F(Documents, AConverterThatIsMissingOrCannotStartIsNamed)
{
    const std::string program = (dir / "bin").string() + svfstepper::kSvf2Tke10;
    // The order of the cases matters: the second one creates the program and nothing removes it,
    // so the missing case has to run first.
    struct Case {
        const char* name;
        bool present;
        std::string error;
    } cases[] = {
        {"missing", false, "\r\nError running \r\n" + program + "."},
        {"not executable", true, "\r\nError running \r\n" + program + ".\r\nPermission denied"},
    };
    const std::string target = Write("old.tke", "the old file");
    for (const Case& c : cases) {
        if (c.present) {
            Write("bin/TarkonEmbedded/Version10/svf2tke10", "#!/bin/sh\nexit 0\n");
            // The given rights replace the old ones, so no execute bit is left and the system
            // refuses the start with "Permission denied".
            fs::permissions(program, fs::perms::owner_read | fs::perms::owner_write);
        }
        CSvfStepperDoc doc((dir / "bin").string());
        std::string error;
        ASSERT_TRUE(doc.OnOpenDocument(Write("a.svf", kPass), error)) << error;
        int line = 0, ch = 0;
        ASSERT_TRUE(doc.Buffer().InsertWithUndo(nullptr, 0, 0, "! edited\r\n", line, ch, widgets::kActionTyping));
        EXPECT_FALSE(doc.OnSaveDocument(target, error)) << c.name;
        // The whole message is compared. A missing program ends at the full stop, while a refused
        // start adds the system's cause on a line of its own.
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_TRUE(doc.IsModified()) << c.name;
        EXPECT_EQ(ReadAll(target), "the old file") << c.name;
    }
}

} // namespace
