#include <gtest/gtest.h>

#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/chainview/DeviceEditors.h"
#include "programs/tarkon/chainview/tests/ChainViewTestSupport.h"
#include "programs/tarkon/chainview/tests/ScriptedEditors.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"

namespace {

using chainview::kEditorCancel;
using chainview::kEditorOk;
using chainview::ProjectSettingsFields;
using chainview::SerialModeFields;
using chainviewtest::Answer;
using chainviewtest::ChainViewShell;
using chainviewtest::ScriptedEditors;

class ProjectSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(c.loaded);
        c.view->SetDeviceEditors(&editors);
    }
    void TearDown() override { EXPECT_TRUE(editors.Done()) << "a scripted dialog was not opened"; }
    XcfProject* Show(std::initializer_list<const char*> names, const char* family = "Kestro CPLD")
    {
        XcfProject* p = c.Project({{"JTAG", names}});
        for (int d = 0; d < p->GetChain(0)->GetDeviceCount(); ++d)
            p->GetChain(0)->GetDevice(d)->SetFamily(family);
        c.view->RefreshView("", p);
        return p;
    }
    XcfChainDev* Device(int d) { return c.view->m_pProject->GetChain(0)->GetDevice(d); }
    XcfProjectOption* Options() { return c.view->m_pProject->GetOptions(); }

    ChainViewShell c;
    ScriptedEditors editors;
};

TEST_F(ProjectSettings, DisabledWithoutAProjectAndForTheSerialCable)
{
    EXPECT_FALSE(c.view->OnUpdateProjectSettings());
    c.view->OnProjectSettings();
    Show({"k64"});
    EXPECT_TRUE(c.view->OnUpdateProjectSettings());
    c.view->m_strCableType = "NARV Serial";
    EXPECT_FALSE(c.view->OnUpdateProjectSettings());
    c.view->OnProjectSettings();
    EXPECT_TRUE(editors.calls.empty());
}

TEST_F(ProjectSettings, SerialModesGetTheSmallDialog)
{
    Show({"k64", "3256"});
    Options()->SetProgramMode("SSPI Flash Programming");
    Options()->SetProcessType("ENTIRED CHAIN");
    Device(1)->GetDeviceOption()->SetAccessMode("SSPI Flash Programming");
    editors.serialMode.push_back([](SerialModeFields& f) {
        EXPECT_EQ(f.access, "Slave SPI");
        f.comment = "serial board";
        f.tckDelay = 4;
        f.continueOnError = 1;
        return kEditorOk;
    });
    c.view->OnProjectSettings();
    EXPECT_STREQ(c.view->m_pProject->GetComment(), "serial board");
    EXPECT_EQ(Options()->GetTCKDelay(), 4);
    EXPECT_EQ(c.state.g_wTCKDelay, 4);
    EXPECT_EQ(Options()->IsContinueOnError(), 1);
    EXPECT_STREQ(Options()->GetProgramMode(), "SSPI Flash Programming");
    EXPECT_STREQ(Options()->GetProcessType(), "ENTIRED CHAIN");
    EXPECT_TRUE(c.view->GetDocument().IsModified());

    c.view->GetDocument().SetModifiedFlag(false);
    editors.serialMode.push_back(Answer<SerialModeFields>(kEditorCancel));
    c.view->OnProjectSettings();
    EXPECT_FALSE(c.view->GetDocument().IsModified());
}

TEST_F(ProjectSettings, FillAndStore)
{
    Show({"k64", "3256", "k5"});
    Device(0)->SetVendor("Pelmor");
    Device(1)->GetDeviceOption()->SetAccessMode("BURST");
    c.view->m_pProject->SetComment("before");
    Options()->SetProgramMode("SEQUENTIAL");
    Options()->SetProcessType("ENTIRED CHAIN");
    Options()->SetOperationOverride("No Override");
    Options()->SetStartTAP("TLR");
    Options()->SetEndTAP("RTI");
    Options()->SetParityCheck(1);
    Options()->SetTCKDelay(3);
    Options()->SetDeglitch(1);
    Options()->SetSequentialEnableDisable(0);
    editors.projectSettings.push_back([](ProjectSettingsFields& f) {
        EXPECT_EQ(f.comment, "before");
        EXPECT_EQ(f.processMode, "SEQUENTIAL");
        EXPECT_EQ(f.endTap, "RTI");
        EXPECT_EQ(f.tckDelay, 3);
        EXPECT_EQ(f.parityCheck, 1);
        EXPECT_EQ(f.deglitch, 1);
        EXPECT_EQ(f.chainKind, 1);
        EXPECT_EQ(f.deviceCount, 3);
        EXPECT_EQ(f.pelmorCount, 1);
        EXPECT_EQ(f.access, "JTAG");
        f.comment = "after";
        f.processMode = "TURBO";
        f.processType = "SELECTED DEVICE";
        f.startTap = "RTI";
        f.avoidTlr = 1;
        f.verifyUsercode = 1;
        f.tckDelay = 7;
        return kEditorOk;
    });
    c.view->OnProjectSettings();
    EXPECT_STREQ(c.view->m_pProject->GetComment(), "after");
    EXPECT_STREQ(Options()->GetProgramMode(), "TURBO");
    EXPECT_EQ(c.view->m_strProgramMode, "TURBO");
    EXPECT_STREQ(Options()->GetProcessType(), "SELECTED DEVICE");
    EXPECT_EQ(c.view->m_strProcessType, "SELECTED DEVICE");
    EXPECT_STREQ(Options()->GetStartTAP(), "RTI");
    EXPECT_EQ(Options()->IsAvoidTLR(), 1);
    EXPECT_EQ(Options()->GetVerifyUsercode(), 1);
    EXPECT_EQ(Options()->GetTCKDelay(), 7);
    EXPECT_EQ(c.state.g_wTCKDelay, 7);
    // The dialog has no parity control; the project keeps its setting.
    EXPECT_EQ(Options()->GetParityCheck(), 1);
    EXPECT_TRUE(c.view->m_bParityCheck);
    EXPECT_TRUE(c.view->GetDocument().IsModified());

    // Cancel changes nothing.
    c.view->GetDocument().SetModifiedFlag(false);
    editors.projectSettings.push_back([](ProjectSettingsFields& f) {
        f.comment = "cancelled";
        return kEditorCancel;
    });
    c.view->OnProjectSettings();
    EXPECT_STREQ(c.view->m_pProject->GetComment(), "after");
    EXPECT_FALSE(c.view->GetDocument().IsModified());
}

TEST_F(ProjectSettings, LeavingContentionReductionRewritesTheBypass)
{
    Show({"k64", "3256"});
    c.view->m_pProject->GetChain(0)->GetDevice(1)->SetFamily("Brenvok Vostrel");
    for (int d = 0; d < 2; ++d) {
        Device(d)->GetByPass()->SetInstrLen(4);
        Device(d)->GetByPass()->SetInstr(std::string("0101").data());
    }
    Device(0)->SetOperation("Verify Only");
    Device(1)->SetOperation("Bypass");
    Options()->SetDeglitch(1);
    Options()->SetSequentialEnableDisable(0);
    editors.projectSettings.push_back([](ProjectSettingsFields& f) {
        f.deglitch = 0;
        return kEditorOk;
    });
    c.view->OnProjectSettings();
    // The family's bypass instruction, all ones for a bypassed device; the
    // platform-manager family's two-bit boundary-scan bypass.
    EXPECT_STREQ(Device(0)->GetByPass()->GetInstr(), "11111111");
    EXPECT_STREQ(Device(0)->GetByPass()->GetBypassVal(), "0");
    EXPECT_STREQ(Device(1)->GetByPass()->GetInstr(), "1111");
    EXPECT_STREQ(Device(1)->GetByPass()->GetBypassVal(), "00");
    EXPECT_EQ(Options()->IsDeGlitch(), 0);
}

TEST_F(ProjectSettings, OutsideContentionReductionTheChainComesBackAsOpened)
{
    Show({"k64"});
    Device(0)->SetOperation("Verify Only");
    Options()->SetDeglitch(0);
    editors.projectSettings.push_back([&](ProjectSettingsFields&) {
        // Changes made meanwhile are not kept.
        Device(0)->SetOperation("Erase Only");
        return kEditorOk;
    });
    c.view->OnProjectSettings();
    EXPECT_STREQ(Device(0)->GetOperation(), "Verify Only");
    EXPECT_FALSE(c.view->m_pBackupProject);
}

TEST_F(ProjectSettings, BackToNoOverrideOffersTheOriginalSetup)
{
    for (int answer : {tarkon::kAnswerNo, tarkon::kAnswerYes}) {
        SCOPED_TRACE(answer);
        Show({"k64"});
        Device(0)->SetOperation("Verify Only");
        Options()->SetOperationOverride("Verify Only");
        Options()->SetDeglitch(1);
        Options()->SetSequentialEnableDisable(0);
        c.view->m_strOperationOverride = "Verify Only";
        delete c.view->m_pPreOverrideProject;
        c.view->m_pPreOverrideProject = new XcfProject(c.view->m_pProject);
        c.view->m_pPreOverrideProject->GetChain(0)->GetDevice(0)->SetOperation("Erase,Program,Verify");
        c.shell.ui.answers.push_back(answer);
        editors.projectSettings.push_back([](ProjectSettingsFields& f) {
            f.operationOverride = "No Override";
            return kEditorOk;
        });
        c.view->OnProjectSettings();
        EXPECT_EQ(c.shell.ui.Texts("yesno").back(), "Do you want to reload the original setup?");
        EXPECT_STREQ(Device(0)->GetOperation(), answer == tarkon::kAnswerYes ? "Erase,Program,Verify" : "Verify Only");
        EXPECT_STREQ(Options()->GetOperationOverride(), "No Override");
    }
}

TEST_F(ProjectSettings, F5TogglesTurboAndSequential)
{
    // A Pelmor device, so that the refresh leaves USERCODE verification alone.
    Show({"k64", "3256"});
    Device(0)->SetVendor("Pelmor");
    Options()->SetProgramMode("TURBO");
    Options()->SetDeglitch(0);
    Options()->SetSequentialEnableDisable(1);
    c.view->OnToggleProcessMode();
    EXPECT_STREQ(Options()->GetProgramMode(), "SEQUENTIAL");
    EXPECT_EQ(Options()->GetVerifyUsercode(), 0);
    EXPECT_EQ(Options()->IsDeGlitch(), 1);
    EXPECT_EQ(Options()->GetSequentialEnableDisable(), 0);
    EXPECT_TRUE(c.view->GetDocument().IsModified());
    c.view->OnToggleProcessMode();
    EXPECT_STREQ(Options()->GetProgramMode(), "TURBO");
    EXPECT_EQ(Options()->GetVerifyUsercode(), 1);

    // A serial mode stays, but the view still refreshes and marks.
    Options()->SetProgramMode("SERIAL");
    Device(1)->GetDeviceOption()->SetAccessMode("SERIAL");
    c.view->GetDocument().SetModifiedFlag(false);
    c.view->OnToggleProcessMode();
    EXPECT_STREQ(Options()->GetProgramMode(), "SERIAL");
    EXPECT_TRUE(c.view->GetDocument().IsModified());
}

TEST_F(ProjectSettings, RepetitionsAndCableLockWait)
{
    editors.repetitive.push_back([](chainview::RepetitiveDownloadFields& f) {
        EXPECT_EQ(f.repetitions, 1u);
        EXPECT_EQ(f.stopOnError, 1u);
        f.repetitions = 50;
        f.stopOnError = 3;
        return kEditorOk;
    });
    // Out of range: the counts stay.
    editors.repetitive.push_back([](chainview::RepetitiveDownloadFields& f) {
        f.repetitions = 1000001;
        return kEditorOk;
    });
    c.view->OnRepetitiveDownload();
    c.view->OnRepetitiveDownload();
    EXPECT_EQ(c.view->m_nRepeatCount, 50);
    EXPECT_EQ(c.view->m_nStopOnErrorCount, 3);
    EXPECT_FALSE(c.view->GetDocument().IsModified());

    editors.delay.push_back([](chainview::DelayOptionFields& f) {
        EXPECT_EQ(f.milliseconds, 1000000u);
        f.milliseconds = 2500;
        return kEditorOk;
    });
    editors.delay.push_back([](chainview::DelayOptionFields& f) {
        EXPECT_EQ(f.milliseconds, 2500u);
        f.milliseconds = 7;
        return kEditorCancel;
    });
    c.view->OnCableLockDelay();
    c.view->OnCableLockDelay();
    EXPECT_EQ(tarkon::ReadSetting(c.shell.context, "Mutex Setting", "Max Delay Time"), "2500");
}

} // namespace
