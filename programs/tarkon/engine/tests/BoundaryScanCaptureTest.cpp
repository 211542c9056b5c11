// The boundary registers of the devices set to "Capture", read before the
// run on the default board and shown in the sheet a window offers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chain/XcfDevOption.h"
#include "programs/tarkon/engine/tests/LiveChainSupport.h"

namespace {

// Stands in for the window: it keeps the pages it is offered, then either declines with null, the
// default, or hands back a changed project.
struct RecordingSheet : engine::CaptureDialogs {
    std::unique_ptr<XcfProject> BoundaryScanRegister(const std::vector<engine::CapturePage>& shown,
                                                     const XcfProject& project) override
    {
        pages = shown;
        if (!take)
            return nullptr;
        // The project comes in as const, so the change is made in a copy that the caller then
        // owns. The first device's captured TDO value becomes its I/O vector.
        auto changed = std::make_unique<XcfProject>(&project);
        changed->GetChain(0)->GetDevice(0)->GetDeviceOption()->SetIOVector(shown[0].device->GetDeviceOption()->GetTDOIOVector());
        return changed;
    }
    std::vector<engine::CapturePage> pages;
    bool take = false;
};

class Capture : public enginetest::LiveChainTest {};

TEST_F(Capture, TheRegisterIsCapturedBeforeTheRun)
{
    // Just this device is set to "Capture", which is why a single page is expected below.
    r.chain->GetDevice(0)->GetDeviceOption()->SetIOState(0, "Capture");
    RecordingSheet sheet;
    r.engine->SetCaptureDialogs(&sheet);
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_NE(r.Pane().find("\r\nBoundary Scan Register:\r\n\r\n\tTDO(5A5A5A)\r\n"), std::string::npos) << r.Pane();
    ASSERT_EQ(sheet.pages.size(), 1u);
    EXPECT_EQ(sheet.pages[0].title, "Device1: sb24");
    // The capture comes in addition to the run: the third device is still processed afterwards.
    EXPECT_EQ(r.Status(2), "PASS");
}

TEST_F(Capture, TakingTheCapturedValuesChangesTheProject)
{
    r.chain->GetDevice(0)->GetDeviceOption()->SetIOState(0, "Capture");
    RecordingSheet sheet;
    sheet.take = true;
    r.engine->SetCaptureDialogs(&sheet);
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    // Looked up through the view, because it is the view's project that must hold the values
    // taken.
    XcfChainDev* first = r.view->m_pProject->GetChain(0)->GetDevice(0);
    EXPECT_STREQ(first->GetDeviceOption()->GetIOVector(), "5A5A5A");
    EXPECT_TRUE(r.view->GetDocument().IsModified());
}

// Taking the values drops the algorithm files the project names, from the
// disk too: the run after the capture composes its own instead of playing
// a stale one.
TEST_F(Capture, TakenValuesDropTheProjectsAlgorithmFiles)
{
    r.chain->GetDevice(0)->GetDeviceOption()->SetIOState(0, "Capture");
    const std::string stale = r.shell.folder.File("stale.svp");
    // Unplayable on purpose: the run can pass only if this file is not used.
    std::ofstream(stale) << "not an algorithm";
    r.chain->GetDevice(2)->SetSVPFile(stale.c_str());
    RecordingSheet sheet;
    sheet.take = true;
    r.engine->SetCaptureDialogs(&sheet);
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(r.Status(2), "PASS");
    EXPECT_FALSE(std::filesystem::exists(stale));
}

TEST_F(Capture, AProjectWithoutCaptureDevicesCapturesNothing)
{
    RecordingSheet sheet;
    r.engine->SetCaptureDialogs(&sheet);
    XcfProject copy(r.project);
    // Called directly and not through a download, so the 0 is the capture's own result and not
    // that of a whole run.
    EXPECT_EQ(r.engine->CaptureBoundaryScan(&copy), 0);
    EXPECT_TRUE(sheet.pages.empty());
}

TEST(CapturedBits, FromTheHexadecimalText)
{
    // The last hexadecimal digit supplies the first bits, lowest bit first: "01" gives a 1
    // followed by seven zeros, and "8000" has its only 1 in the last of 16 places. The count sets
    // the length, so 0 gives an empty result whatever the text.
    EXPECT_EQ(engine::CapturedBits("3FF", 10), std::vector<unsigned char>(10, 1));
    EXPECT_EQ(engine::CapturedBits("01", 8), (std::vector<unsigned char>{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(engine::CapturedBits("8000", 16).back(), 1);
    EXPECT_TRUE(engine::CapturedBits("FF", 0).empty());
    // The number is read from the start of the text after blanks are skipped; "SIM8" starts with
    // letters and gives 0 in spite of its digit.
    EXPECT_EQ(engine::PackagePins(" 208-PQFP "), 208);
    EXPECT_EQ(engine::PackagePins("SIM8"), 0);
}

} // namespace
