// A "JTAG-SVF" device whose file the engine compiles to TKE and plays with
// the TKE player, on the default board between the other devices.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "chain/XcfDevOption.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/engine/tests/LiveChainSupport.h"

namespace {

class SvfTkeDevice : public enginetest::LiveChainTest {
protected:
    XcfChainDev* SvfDevice(const std::string& file)
    {
        XcfChainDev* d = r.chain->GetDevice(1);
        d->SetName("JTAG-SVF");
        d->SetFamily("");
        d->SetFile(file.c_str());
        d->SetOperation("Process SVF");
        d->GetDeviceOption()->SetSVFProcessor("Tarkon");
        r.view->RefreshView("", r.project);
        return d;
    }
    static bool TkeFileLeft()
    {
        return std::filesystem::exists(chainview::PrivateTempFolder() + "/svf1.tke");
    }
};

TEST_F(SvfTkeDevice, TheCompiledFilePlaysBetweenTheOtherDevices)
{
    SvfDevice(std::string(TARKON_SOURCE_DIR) + "/examples/u2_usercode.svf");
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_NE(r.Pane().find("Device2 JTAG-SVF: Process SVF\r\n\r\n\tOperation Done. No errors.\r\n"),
              std::string::npos)
        << r.Pane();
    EXPECT_EQ(r.Status(1), "PASS");
    EXPECT_EQ(r.Status(2), "PASS") << "U3 after it still sees the right bypass bits";
    EXPECT_NE(r.shell.Log().find("TKE Player: "), std::string::npos) << "played by the TKE player";
    EXPECT_FALSE(TkeFileLeft());
}

// A file that begins with its first scan (no STATE statement) plays from
// Test-Logic-Reset, as the SVF player plays it, after the devices before it
// left the TAP in no known state.
TEST_F(SvfTkeDevice, AFileThatBeginsWithAScanPlaysFromReset)
{
    const std::string svf = r.shell.folder.File("u2_id.svf");
    shelltest::WriteText(svf, "SIR 8 TDI (01);\nSDR 32 TDI (0) TDO (2B6D1EFB);\n");
    SvfDevice(svf);
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane() << r.shell.Log();
    EXPECT_EQ(r.Status(1), "PASS");
    EXPECT_NE(r.shell.Log().find("TKE Player: 2 scans played, 0 compares failed."), std::string::npos)
        << r.shell.Log();
}

TEST_F(SvfTkeDevice, AFailedPlayFailsTheDeviceAndKeepsItsPath)
{
    // In capitals: the extension is found in any case, and the path kept.
    const std::string svf = r.shell.folder.File("U2_WRONG.SVF");
    shelltest::WriteText(svf, "STATE RESET;\nSTATE IDLE;\nSIR 8 TDI (03);\nSDR 32 TDI (0) TDO (CAFE0002);\n");
    XcfChainDev* d = SvfDevice(svf);
    r.view->m_nRepeatCount = 2;
    r.view->m_nStopOnErrorCount = 3;
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors) << r.Pane();
    EXPECT_EQ(r.Count("\r\n\tOperation fail(see log file for more details).\r\n"), 2u) << r.Pane();
    EXPECT_EQ(r.Status(1), "FAIL");
    EXPECT_NE(r.shell.Log().find("TKE Player: the play failed"), std::string::npos);
    EXPECT_EQ(std::string(d->GetFile()), svf);
    EXPECT_FALSE(TkeFileLeft());
}

} // namespace
