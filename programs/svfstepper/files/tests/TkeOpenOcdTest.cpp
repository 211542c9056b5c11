// A TKE 12.1 file of U3's programming, as the execution interface writes it:
// turned into SVF by the reader and played by OpenOCD (an independent SVF
// player) on a fresh simulated board, it must leave the board as the suite's
// TKE player leaves it on the "SIM" cable.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "algorithm/SvpPort.h"
#include "algorithm/tests/ProgramSequence.h"
#include "algorithm/tests/SvfCheck.h"
#include "algorithm/tests/SvpTestUtil.h"
#include "cable/CableLink.h"
#include "programs/svfstepper/files/TkeToSvf.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "tkprocessor/TKProcessor.h"

namespace fs = std::filesystem;

namespace {

std::string DefaultBoard()
{
    return std::string(TARKON_SOURCE_DIR) + "/sim/boards/default.json";
}

struct Form {
    const char* name;
    bool compress;
    int maxPiece; // 0: the writer's default
};

class TkeThroughOpenOcd : public ::testing::TestWithParam<Form> {
protected:
    void SetUp() override
    {
        if (svftest::OpenOcd().empty())
            GTEST_SKIP() << "openocd is not installed";
        m_dir = fs::temp_directory_path() / ("tke-ocd-" + std::to_string(getpid()) + "-" + GetParam().name);
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        fnSetCable("");
        sim::SetCurrentBoard(nullptr);
        if (!m_dir.empty())
            fs::remove_all(m_dir);
    }
    fs::path m_dir;
};

TEST_P(TkeThroughOpenOcd, TheSvfOfATkeFileLeavesTheBoardAsThePlayerDoes)
{
    const Form& form = GetParam();
    svptest::ResetEngineSettings();
    const std::string tke = (m_dir / "program_u3.tke").string();
    {
        SvpPort port;
        if (form.maxPiece > 0)
            port.SetTKEMaxSize(form.maxPiece);
        port.SetTKEFilename(tke.c_str());
        ASSERT_EQ(port.WriteTKE(1, 100000, "U3", form.compress, true, false), 0);
        ASSERT_EQ(svptest::ProgramU3(port), 0);
        ASSERT_EQ(port.WriteTKE(0), 0);
    }

    // The suite's player on the "SIM" cable.
    svptest::ResetEngineSettings();
    std::string error;
    std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Load(DefaultBoard(), error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    fnSetCable("SIM");
    int cableError = -1;
    ASSERT_EQ(Tarkon(tke.c_str(), 0, nullptr, nullptr, 0, 0, &cableError, 0), kTkePlayed);
    EXPECT_EQ(cableError, 0);
    // The reader closes its SVF with a walk to Test-Logic-Reset.
    fnJumpState(RESET);
    const nlohmann::json ours = nlohmann::json::parse(board->DumpState());
    fnSetCable("");
    sim::SetCurrentBoard(nullptr);

    // The reader's SVF, checked and played by OpenOCD on a fresh board.
    const std::string svf = (m_dir / "program_u3.svf").string();
    ASSERT_EQ(ConvertTkeToSvf(tke.c_str(), svf.c_str()), 0);
    std::ifstream in(svf);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(svftest::SuiteStatementIn(text), "") << "the SVF is not standard";
    const nlohmann::json theirs = svftest::CheckWrittenSvf(svf, DefaultBoard(), (m_dir / "state.json").string());
    ASSERT_TRUE(theirs.is_object());

    svftest::ExpectSameDevices(ours, theirs);
    const nlohmann::json& u3 = ours["devices"][2];
    EXPECT_EQ(u3["fuseRows"].get<std::vector<std::string>>(), svptest::FuseRows());
    EXPECT_EQ(u3["secured"], true);
}

INSTANTIATE_TEST_SUITE_P(Forms, TkeThroughOpenOcd,
                         ::testing::Values(Form{"raw", false, 0}, Form{"compressed", true, 0},
                                           Form{"pieces", true, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
