// SvfStepper's documents: SVF files through the editor's buffer, TKE files
// as SVF text in memory saved back through svf2tke10, and what a failed
// load, save or conversion leaves.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "platform/system/PrivateTempFolder.h"
#include "programs/svfstepper/files/TkeToSvf.h"
#include "programs/svfstepper/player/SvfStepperPlayer.h"
#include "programs/svfstepper/shell/SvfStepperDoc.h"
#include "rules/ConverterRunner.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace {

namespace fs = std::filesystem;
using svfstepper::CSvfStepperDoc;

const char* const kPass = "SIR 22 TDI (010101) TDO (010101) MASK (030303);\r\nSDR 96 TDI (0) TDO "
                          "(1A5C0EFB2B6D1EFB3C7E2EFB);\r\n";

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
        dir = fs::temp_directory_path() / ("svfstepper_doc_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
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
        const auto run = rules::RunProcess(std::string(TARKON_BIN_DIR) + svfstepper::kSvf2Tke10,
                                           {"-infile", svf, "-outfile", tke}, dir.string());
        EXPECT_TRUE(run.Succeeded()) << "svf2tke10 ended with " << run.exitCode;
        fs::remove(svf);
        return tke;
    }
    fs::path dir;
};

TEST_F(Documents, AnSvfFileIsItsLinesCutAtANul)
{
    CSvfStepperDoc doc;
    std::string error;
    const std::string path = Write("a.svf", std::string("SIR 8 TDI (01);\r\nSDR 8\0junk TDI (00);\r\n", 39));
    ASSERT_TRUE(doc.OnOpenDocument(path, error)) << error;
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
    EXPECT_FALSE(doc.OnOpenDocument((dir / "none.tke").string(), error));
    EXPECT_NE(error.find("none.tke"), std::string::npos) << error;
    const std::string bad = Write("bad.tke", "not a TKE file at all");
    error.clear();
    EXPECT_FALSE(doc.OnOpenDocument(bad, error));
    EXPECT_NE(error.find("Cannot read the TKE file"), std::string::npos) << error;

    ASSERT_TRUE(doc.OnOpenDocument(Write("a.svf", kPass), error)) << error;
    int line = 0, ch = 0;
    ASSERT_TRUE(doc.Buffer().InsertWithUndo(nullptr, 0, 0, "! note\r\n", line, ch, widgets::kActionTyping));
    error.clear();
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
    ASSERT_GE(svfstepper::TkeToSvfText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), expected),
              0);

    CSvfStepperDoc doc(TARKON_BIN_DIR);
    std::string error;
    ASSERT_TRUE(doc.OnOpenDocument(tke, error)) << error;
    EXPECT_TRUE(doc.IsTke());
    EXPECT_EQ(doc.Buffer().Text(), expected);
    EXPECT_FALSE(fs::exists(dir / "chain$.svf")) << "no SVF file beside the user's";

    int line = 0, ch = 0;
    ASSERT_TRUE(doc.Buffer().InsertWithUndo(nullptr, 0, 0, "! edited\r\n", line, ch, widgets::kActionTyping));
    const std::string copy = (dir / "copy.tke").string();
    ASSERT_TRUE(doc.OnSaveDocument(copy, error)) << error;
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), copy);

    CSvfStepperDoc again(TARKON_BIN_DIR);
    ASSERT_TRUE(again.OnOpenDocument(copy, error)) << error;
    // The converter frames the statements anew; they come back as they were.
    const std::string back = again.Buffer().Text();
    EXPECT_NE(back.find("SIR 22 TDI (010101)\n\t\tTDO (010101)\n\t\tMASK (030303);"), std::string::npos) << back;
    EXPECT_NE(back.find("TDO (1A5C0EFB2B6D1EFB3C7E2EFB);"), std::string::npos) << back;

    // Nothing is left behind: the private folder is empty, and beside the
    // user's files stand only those.
    const std::string& temp = platform::PrivateTempFolder();
    EXPECT_TRUE(fs::is_empty(temp)) << temp;
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir))
        ++files;
    EXPECT_EQ(files, 2);

    // The reopened text plays on the simulated board as the original did.
    std::string boardError;
    std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Parse(sim::DefaultBoardText(), "default", boardError);
    ASSERT_TRUE(board) << boardError;
    sim::SetCurrentBoard(board);
    fnSetCable("SIM");
    struct Ready : svfstepper::CableStarter {
        bool Start(CInterface&) override { return true; }
    } starter;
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

TEST_F(Documents, AFailedConversionIsSaidAndLeavesTheTargetAndTheModifiedText)
{
    // A stand-in converter that fails.
    const fs::path program = dir / "bin" / "TarkonEmbedded" / "Version10" / "svf2tke10";
    Write("bin/TarkonEmbedded/Version10/svf2tke10", "#!/bin/sh\necho conversion refused\nexit 1\n");
    fs::permissions(program, fs::perms::owner_all);
    const std::string target = Write("old.tke", "the old file");

    CSvfStepperDoc doc((dir / "bin").string());
    std::string error;
    ASSERT_TRUE(doc.OnOpenDocument(Write("a.svf", kPass), error)) << error;
    int line = 0, ch = 0;
    ASSERT_TRUE(doc.Buffer().InsertWithUndo(nullptr, 0, 0, "! edited\r\n", line, ch, widgets::kActionTyping));
    EXPECT_FALSE(doc.OnSaveDocument(target, error));
    EXPECT_NE(error.find("svf2tke10 ended with code 1"), std::string::npos) << error;
    EXPECT_NE(error.find("conversion refused"), std::string::npos) << error;
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ReadAll(target), "the old file");
    EXPECT_EQ(doc.GetPathName(), (dir / "a.svf").string());
    EXPECT_TRUE(fs::is_empty(platform::PrivateTempFolder()));
}

} // namespace
