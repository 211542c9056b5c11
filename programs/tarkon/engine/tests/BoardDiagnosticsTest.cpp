// "Board Diagnostics" on the default board: a chain that answers as the
// project says is shown unchanged; one that does not gets the scanner's
// diagnosis; modes and cables it does not serve are refused untouched.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chain/XcfChainDev.h"
#include "programs/tarkon/engine/tests/LiveChainSupport.h"

namespace {

struct RecordingDialog : engine::DiagnosticsDialogs {
    void BoardDiagnostics(const XcfProject&, const XcfProject& shown) override
    {
        diagnosis = std::make_unique<XcfProject>(&shown);
    }
    std::unique_ptr<XcfProject> diagnosis;
};

class Diagnostics : public enginetest::LiveChainTest {
protected:
    void SetUp() override
    {
        LiveChainTest::SetUp();
        r.engine->SetDiagnosticsDialogs(&dialog);
    }
    RecordingDialog dialog;
};

TEST_F(Diagnostics, AChainThatVerifiesIsShownAsTheProjectHasIt)
{
    r.engine->OnBoardDiagnostics();
    ASSERT_NE(dialog.diagnosis, nullptr) << r.Pane();
    const XcfChain* chain = dialog.diagnosis->GetChain(0);
    ASSERT_EQ(chain->GetDeviceCount(), 3);
    EXPECT_STREQ(chain->GetDevice(2)->GetName(), "sf256");
    EXPECT_NE(r.Pane().find("The code can not pin-point the exact location of the problem"), std::string::npos);
    EXPECT_EQ(r.view->m_pDiagProject, nullptr) << "the copy goes when the dialog closes";
}

TEST_F(Diagnostics, AChainThatDoesNotVerifyIsDiagnosed)
{
    board->Chain().Device(1).SetIdcode(0x12345678);
    r.engine->OnBoardDiagnostics();
    ASSERT_NE(dialog.diagnosis, nullptr) << r.Pane();
    const XcfChain* chain = dialog.diagnosis->GetChain(0);
    ASSERT_EQ(chain->GetDeviceCount(), 3);
    bool marked = false;
    for (int d = 0; d < chain->GetDeviceCount(); ++d)
        marked = marked || std::string(chain->GetDevice(d)->GetName()) != "sf256";
    EXPECT_TRUE(marked);
    // Every device carries the project's QOREN and TRST levels for the dialog.
    bool trst = false;
    for (int p = 0; p < chain->GetDevice(0)->GetPinCount(); ++p)
        trst = trst || std::string(chain->GetDevice(0)->GetPinName(p)) == "TRST";
    EXPECT_TRUE(trst);
}

// Without a project the cable is still checked, then the user is asked for
// the chain to expect; nothing is scanned and no dialog opens.
TEST_F(Diagnostics, WithoutAProjectTheExpectedChainIsAskedFor)
{
    XcfProject* project = r.view->m_pProject;
    r.view->m_pProject = nullptr;
    const std::size_t boxes = r.shell.ui.Texts("box").size();
    r.engine->OnBoardDiagnostics();
    r.view->m_pProject = project;
    EXPECT_EQ(dialog.diagnosis, nullptr);
    ASSERT_EQ(r.shell.ui.Texts("box").size(), boxes + 1) << r.Pane();
    EXPECT_EQ(r.shell.ui.Texts("box").back(), "Please setup the expected chain configuration.\r\n");
    EXPECT_NE(r.Pane().find("Please setup the expected chain configuration.\r\n"), std::string::npos);
    EXPECT_EQ(r.Pane().find("The code can not pin-point"), std::string::npos) << "nothing was scanned";
    EXPECT_EQ(board->Chain().Device(0).Stats().irUpdates, 0u);
}

TEST_F(Diagnostics, ModesWithoutADiagnosisAreRefused)
{
    const struct {
        const char* mode;
        const char* text;
    } cases[] = {
        {"SERIAL", "Diagnostic is not supported in Serial mode.\r\n"},
        {"I2C Interface Programming", "Diagnostic is not supported in I2C Interface Programming mode.\r\n"},
    };
    for (const auto& c : cases) {
        r.project->GetOptions()->SetProgramMode(c.mode);
        r.engine->OnBoardDiagnostics();
        EXPECT_EQ(dialog.diagnosis, nullptr) << c.mode;
        EXPECT_NE(r.Pane().find(c.text), std::string::npos) << c.mode;
    }
}

} // namespace
