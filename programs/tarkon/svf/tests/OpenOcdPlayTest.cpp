// The chain SVF files of the engine, played by OpenOCD (an independent SVF
// player) over remote_bitbang on a fresh simulated board, program the fuse
// rows of the addressed devices and leave the others alone.

#include <gtest/gtest.h>

#include <fstream>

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

// A STAPL program for U3 alone that programs the rows as u3.jed does: the
// chain around it is the engine's to add.
std::string U3ProgramStapl()
{
    std::string p = "ACTION PROGRAM \"Program U3\" = P;\nPROCEDURE P;\nBOOLEAN R;\nINTEGER BRENVOK_LOOP = 0;\n"
                    "IRSCAN 8, $E8;\nIRSCAN 8, $ED;\nWAIT 100 CYCLES;\nIRSCAN 8, $E1;\nDRSCAN 3, #000;\n"
                    "IRSCAN 8, $E2;\n";
    for (const std::string& row : kU3Rows)
        p += "DRSCAN 32, $" + row + ";\nWAIT 100 CYCLES;\n";
    p += "IRSCAN 8, $E1;\nDRSCAN 3, #000;\nIRSCAN 8, $E3;\n";
    for (const std::string& row : kU3Rows)
        p += "DRSCAN 32, $00000000, COMPARE $" + row + ", $FFFFFFFF, R;\nIF (!R) THEN EXIT 11;\n";
    return p + "IRSCAN 8, $EF;\nEXIT 0;\nENDPROC;\n";
}

TEST_F(OpenOcdPlay, AStaplDeviceIsPlayedIntoTheChainFile)
{
    if (openocd.empty())
        GTEST_SKIP() << "openocd is not installed";
    const std::string stapl = s.shell.folder.File("u3.stp");
    std::ofstream(stapl, std::ios::binary) << U3ProgramStapl();
    auto project = DefaultBoardProject();
    XcfChainDev* u3 = project->GetChain(0)->GetDevice(2);
    u3->SetName("JTAG-STAPL");
    u3->SetFamily("");
    u3->SetFile(stapl.c_str());
    u3->SetOperation("PROGRAM \"Program U3\"");
    const nlohmann::json state = BuildAndPlay(*project, "default.json");
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(Rows(state, 2), kU3Rows);
    // The two bypassed devices' 14 instruction ones follow U3's ENABLE.
    EXPECT_NE(shelltest::ReadText(out).find("SIR 22 TDI (3FFFE8)"), std::string::npos) << shelltest::ReadText(out);
}

} // namespace
} // namespace svftest
