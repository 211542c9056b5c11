// The STAPL generator's options as the window's boxes and mode buttons set
// them, and the operation a skipped verify leaves.

#include <gtest/gtest.h>

#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/generators/stapl/GenerateSTAPL.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "programs/tarkon/svf/SvfSupport.h"

namespace {

// GoogleTest builds a new fixture for each test, so the options start from their defaults every
// time. The shell is declared first because the dialog is built on its context and must be
// destroyed before it.
class StaplOptions : public ::testing::Test {
protected:
    shelltest::TestShell shell;
    CGenerateSTAPLDlg dialog{shell.context};
};

TEST_F(StaplOptions, EachClickTurnsItsBoxOver)
{
    // The box says "off" while the field says "on", so the two are opposites: a clear box goes
    // with m_bACA at 1.
    EXPECT_EQ(dialog.m_bACA, 1);
    dialog.OnTurnOffACACompression();
    EXPECT_EQ(dialog.m_bACA, 0);
    dialog.OnTurnOffACACompression();
    EXPECT_EQ(dialog.m_bACA, 1);
    EXPECT_FALSE(dialog.m_boxes.acaOff);
    dialog.OnTurnOnPrintStatements();
    EXPECT_EQ(dialog.m_bPrint, 1);
    dialog.OnSkipVerify();
    EXPECT_EQ(dialog.m_bSkipVerify, 1);
    EXPECT_TRUE(dialog.m_boxes.skipVerify);
}

TEST_F(StaplOptions, TheTurboModeClearsAndLocksSkipVerifyAndTheSequentialModeFreesIt)
{
    dialog.OnSkipVerify();
    // A number other than 0 is set first, so that the reset by the turbo mode can be seen.
    dialog.m_nDeviceNumber = 2;
    dialog.OnTurboChain();
    EXPECT_EQ(dialog.m_nBuildMode, CGenerateSTAPLDlg::kModeTurbo);
    EXPECT_EQ(dialog.m_bSkipVerify, 0);
    EXPECT_FALSE(dialog.m_boxes.skipVerify);
    EXPECT_FALSE(dialog.m_boxes.skipVerifyEnabled);
    EXPECT_EQ(dialog.m_nDeviceNumber, 0);
    dialog.OnSkipVerify(); // a disabled box takes no click
    EXPECT_EQ(dialog.m_bSkipVerify, 0);

    // Going back to the sequential mode unlocks the box but does not bring back the tick that the
    // turbo mode cleared.
    dialog.OnSequentialChain();
    EXPECT_EQ(dialog.m_nBuildMode, CGenerateSTAPLDlg::kModeSequential);
    EXPECT_TRUE(dialog.m_boxes.skipVerifyEnabled);
    EXPECT_FALSE(dialog.m_boxes.skipVerify);
    dialog.OnSkipVerify();
    EXPECT_EQ(dialog.m_bSkipVerify, 1);
}

TEST_F(StaplOptions, ALoadedChainChoosesItsModeAndTheOutputFollowsTheChainFile)
{
    XcfProject project;
    project.GetOptions()->SetProgramMode("TURBO");
    dialog.SetProject(&project);
    dialog.m_strXcfFile = "/Work/Boards/Main.XCF";
    dialog.SelectChainMode();
    EXPECT_EQ(dialog.m_nBuildMode, CGenerateSTAPLDlg::kModeTurbo);
    // The path keeps the case it was typed in; its ".xcf" in any case goes.
    EXPECT_EQ(dialog.m_strOutputName, "/Work/Boards/Main.stp");

    // The mode is set through the dialog's own pointer, so the test holds whether the dialog keeps
    // the project itself or a copy.
    dialog.m_pProject->GetOptions()->SetProgramMode("SEQUENTIAL");
    dialog.SelectChainMode();
    EXPECT_EQ(dialog.m_nBuildMode, CGenerateSTAPLDlg::kModeSequential);

    // In a device mode the output name follows the data file instead of the chain file, and only
    // the last extension is replaced: "u3.v2.jed" becomes "u3.v2.stp".
    dialog.m_nBuildMode = CGenerateSTAPLDlg::kModeFullDevice;
    dialog.m_strDataFile = "/Work/u3.v2.jed";
    dialog.UpdateOutputFileName();
    EXPECT_EQ(dialog.m_strOutputName, "/Work/u3.v2.stp");
    // A dot of a folder is no extension.
    dialog.m_strDataFile = "/Work.d/u3";
    dialog.UpdateOutputFileName();
    EXPECT_EQ(dialog.m_strOutputName, "/Work.d/u3.stp");
}

TEST_F(StaplOptions, ADeviceModeWithoutADeviceBuildsNothing)
{
    // The project is handed over as constructed, with no chain or device added, so the index 1
    // given to BuildForMode finds nothing.
    XcfProject project;
    dialog.SetProject(&project);
    dialog.m_nBuildMode = CGenerateSTAPLDlg::kModeFullDevice;
    dialog.m_strOutputName = shell.folder.File("none.stp");
    EXPECT_EQ(dialog.BuildForMode(1), CGenerateSTAPLDlg::kStaplFailed);
    EXPECT_EQ(shell.ui.Texts("box").back(), "Please Enter the correct chain index.\r\n");
    // Closing lets go of the project and clears the output name, so neither is left for a later
    // use of the dialog.
    dialog.OnClose();
    EXPECT_EQ(dialog.m_pProject, nullptr);
    EXPECT_TRUE(dialog.m_strOutputName.empty());
}

// "XFLASH" holds "FLASH" inside it and still has to keep its own name. The flash kinds end in
// "Program", while SRAM and an operation without a mark end in "Program Only". A trailing "Secure"
// goes together with the verify.
TEST(StaplSkipVerify, TheFirstFlashOrSramMarkDecidesTheProgramming)
{
    const std::pair<const char*, const char*> cases[] = {
        {"FLASH Erase,Program,Verify", "FLASH Program"},    {"XFLASH Erase,Program,Verify", "XFLASH Program"},
        {"SRAM Erase,Program,Verify", "SRAM Program Only"}, {"Erase,Program,Verify", "Program Only"},
        {"Erase,Program,Verify,Secure", "Program Only"},
    };
    for (const auto& [operation, skipped] : cases)
        EXPECT_EQ(svfgen::OperationWithoutVerify(operation), skipped) << operation;
}

} // namespace
