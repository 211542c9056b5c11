// The chain SVF files of the engine, played by OpenOCD (an independent SVF
// player) over remote_bitbang on a fresh simulated board, program the fuse
// rows of the addressed devices and leave the others alone.

#include <gtest/gtest.h>

#include "chain/XcfProjectOption.h"
#include "programs/tarkon/svf/tests/SvfTestSupport.h"
#include "sim/tests/OpenOcdHarness.h"

namespace svftest {
namespace {

// The rows of u3.jed as the device holds them after programming.
const std::vector<std::string> kU3Rows = {"A5A55A5A", "FFFFFFFF", "00000000", "F77DB57B",
                                          "FFFF0000", "0000FFFF", "F7B3D591", "E6A2C480"};

std::string Board(const char* name)
{
    return std::string(TARKON_SOURCE_DIR) + "/sim/boards/" + name;
}

class OpenOcdPlay : public ::testing::Test {
protected:
    OpenOcdPlay() : engine(s.shell.context) { s.shell.UseLog(); }
    nlohmann::json BuildAndPlay(XcfProject& project, const char* board)
    {
        engine.SetProject(&project);
        engine.BuildIscChain();
        const int rc = engine.BuildSequentialChainSVF(out.c_str(), 0);
        EXPECT_GE(rc, 0) << s.shell.Log();
        engine.DeleteTempFiles();
        return simtest::PlaySvf(openocd, Board(board), out, s.shell.folder.File("state.json"));
    }
    static std::vector<std::string> Rows(const nlohmann::json& state, int device)
    {
        return state["devices"][device]["fuseRows"].get<std::vector<std::string>>();
    }

    CheckedSvfShell s;
    CGenerateSVFDlg engine;
    std::string out = s.shell.folder.File("chain.svf");
    std::string openocd = simtest::FindProgram("openocd");
};

TEST_F(OpenOcdPlay, TheDefaultBoardsThirdDeviceIsProgrammedThroughTheBypassFrame)
{
    if (openocd.empty())
        GTEST_SKIP() << "openocd is not installed";
    for (int revD : {0, 1}) {
        engine.m_bRevD = revD;
        auto project = DefaultBoardProject();
        const nlohmann::json state = BuildAndPlay(*project, "default.json");
        ASSERT_TRUE(state.is_object());
        EXPECT_EQ(Rows(state, 2), kU3Rows) << "Rev D " << revD;
    }
}

TEST_F(OpenOcdPlay, FramedDevicesOfAFuseChainAreProgrammedAndTheOthersLeftErased)
{
    if (openocd.empty())
        GTEST_SKIP() << "openocd is not installed";
    auto project = std::make_unique<XcfProject>();
    project->GetOptions()->SetSequentialEnableDisable(0);
    XcfChain* chain = project->NewChain();
    chain->SetComm("JTAG");
    for (int i = 0; i < 8; ++i) {
        const bool programmed = i == 1 || i == 4;
        AddFuseDevice(chain, i + 1, programmed ? "Erase,Program,Verify" : "Bypass", kData + "u3.jed");
    }
    const nlohmann::json state = BuildAndPlay(*project, "fuse_chain8.json");
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(Rows(state, 1), kU3Rows);
    EXPECT_EQ(Rows(state, 4), kU3Rows);
    EXPECT_EQ(Rows(state, 0), std::vector<std::string>(8, "FFFFFFFF"));
    const std::string text = shelltest::ReadText(out);
    // The first device of the list is the farthest from TDO: its byte leads.
    EXPECT_NE(text.find("SIR\t64\tTDI  (FFE8FFFFE8FFFFFF);"), std::string::npos) << text;
    EXPECT_NE(text.find("SIR\t64\tTDI  (FFEFFFFFEFFFFFFF);"), std::string::npos) << text;
}

} // namespace
} // namespace svftest
