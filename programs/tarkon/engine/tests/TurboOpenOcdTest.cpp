// The turbo run of four fuse-array devices as an outside player sees it:
// the processor writes the kept turbo project's joined run as SVF, OpenOCD
// plays it on a fresh board, and the board must end as the engine's turbo
// download (the stream on the TKE player) left it.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "algorithm/SvpPort.h"
#include "algorithm/runner/SvpRunner.h"
#include "algorithm/runner/TurboProject.h"
#include "algorithm/tests/SvfCheck.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/engine/tests/FuseChainSupport.h"
#include "programs/svfstepper/files/TkeToSvf.h"

namespace {

class TurboOnOpenOcd : public enginetest::FuseChainTest {};

TEST_F(TurboOnOpenOcd, TheJoinedRunAsSvfLeavesTheBoardAsTheStreamDoes)
{
    if (svftest::OpenOcd().empty())
        GTEST_SKIP() << "openocd is not installed";
    UseChain(4);
    r.project->GetOptions()->SetProgramMode("TURBO");
    r.engine->OnDownload();
    ASSERT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    const nlohmann::json ours = nlohmann::json::parse(board->DumpState());
    SVPTurboProject* project = r.engine->Turbo().project.get();
    ASSERT_NE(project, nullptr);

    // The same joined run, written as standard SVF.
    const std::string svf = r.shell.folder.File("turbo.svf");
    {
        SvpRunner runner;
        ASSERT_GE(runner.Initialize(r.shell.context.g_strStartDir.c_str()), 0);
        SvpPort port;
        runner.SetSvpPort(&port);
        runner.InitSvpPort(JTAG_1149_1);
        ASSERT_GE(runner.WriteSVF(2, false, false, svf.c_str(), nullptr, false), 0);
        port.InitState(RESET);
        runner.SetTurboProject(project);
        ASSERT_GE(runner.TurboExecute(), 0);
        port.WrapState(RESET);
        ASSERT_GE(runner.WriteSVF(0, false, false, nullptr, nullptr, false), 0);
    }
    std::ifstream in(std::string(TARKON_SOURCE_DIR) + "/sim/boards/fuse_chain8.json");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json description = nlohmann::json::parse(text.str());
    description["devices"].erase(description["devices"].begin() + 4, description["devices"].end());
    const std::string boardFile = r.shell.folder.File("fuse_chain4.json");
    std::ofstream(boardFile) << description.dump(2);
    const nlohmann::json theirs = svftest::CheckWrittenSvf(svf, boardFile, r.shell.folder.File("state.json"));
    ASSERT_TRUE(theirs.is_object());
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(theirs["devices"][d]["fuseRows"], ours["devices"][d]["fuseRows"]) << d;
        EXPECT_NE(theirs["devices"][d]["fuseRows"][0], "FFFFFFFF") << d;
    }
}

// The turbo stream the TKE player played, turned into SVF by SvfStepper's
// reader in the memory stream's layout: OpenOCD on a fresh board of all
// eight devices must leave what the player left.
TEST_F(TurboOnOpenOcd, ThePlayedStreamAsSvfLeavesTheBoardAsThePlayerDid)
{
    if (svftest::OpenOcd().empty())
        GTEST_SKIP() << "openocd is not installed";
    UseChain(8);
    r.project->GetOptions()->SetProgramMode("TURBO");
    r.engine->OnDownload();
    ASSERT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    const nlohmann::json ours = nlohmann::json::parse(board->DumpState());
    const BByteBuffer* stream = r.engine->Turbo().project->GetTKEByteStream();
    ASSERT_NE(stream, nullptr);
    std::string bytes(static_cast<std::size_t>(stream->GetTotalSize()), '\0');
    bkit::CopyBytes(stream, 0, reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    const std::string tke = r.shell.folder.File("turbo.tke");
    std::ofstream(tke, std::ios::binary) << bytes;

    const std::string svf = r.shell.folder.File("turbo.svf");
    EXPECT_EQ(ConvertTkeToSvf(tke.c_str(), svf.c_str(), tkedecode::Tke10Layout::kFixedWidth), kTke10End);
    // Read as svf2tke8's two-byte file the same bytes mean something else.
    const std::string wrong = r.shell.folder.File("two_byte.svf");
    EXPECT_NE(ConvertTkeToSvf(tke.c_str(), wrong.c_str()), kTke10End);

    // The stream's head sets the chain's QOREN pin, a statement of the
    // suite's dialect: it drives no JTAG line, so the outside player gets it
    // as a comment. Everything else must be standard SVF.
    std::ifstream written(svf);
    std::string line, standard;
    int pins = 0;
    while (std::getline(written, line)) {
        const bool qoren = line.rfind("QOREN ", 0) == 0;
        pins += qoren ? 1 : 0;
        standard += (qoren ? "// " : "") + line + "\n";
    }
    EXPECT_EQ(pins, 1);
    const std::string played = r.shell.folder.File("standard.svf");
    std::ofstream(played) << standard;
    const nlohmann::json theirs = svftest::CheckWrittenSvf(
        played, std::string(TARKON_SOURCE_DIR) + "/sim/boards/fuse_chain8.json", r.shell.folder.File("state.json"));
    ASSERT_TRUE(theirs.is_object());
    for (int d = 0; d < 8; ++d) {
        EXPECT_EQ(theirs["devices"][d]["fuseRows"], ours["devices"][d]["fuseRows"]) << d;
        EXPECT_NE(theirs["devices"][d]["fuseRows"][0], "FFFFFFFF") << d;
    }
}

} // namespace
