/*
 * Drives the view's settings commands without a window and checks what reaches the project, the
 * view's own members, the shared state and the settings store. The fixture builds a two-device
 * JTAG chain with known options and hands it to the view; a test then scripts the answers in the
 * dialogs object, calls a view command with it and compares the results. The dialogs object
 * records what it was shown before it edits, so a test can check both directions of the exchange.
 * Commands may replace the view's project, so the checks fetch it again after a call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/ProjectSettings.h"
#include "programs/tarkon/chainview/tests/ChainViewTestSupport.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"

namespace {

using chainview::ProjectSettingsFields;
using chainview::RepetitionFields;
using chainview::SerialModeFields;

// The dialogs as a user answers them: what they were shown is kept, the
// edit is applied, and OK or Cancel.
struct ScriptedProjectDialogs : chainview::ProjectDialogs {
    // Copies the fields before the edit runs, so the record holds what the view offered, not what
    // the test typed. The edit is applied even when ok is false: a Cancel test thus hands back
    // changed fields, and the view has to drop them because of the false result.
    bool ProjectSettings(ProjectSettingsFields& fields) override
    {
        shown = fields;
        ++settingsCalls;
        if (edit)
            edit(fields);
        return ok;
    }
    bool SerialMode(SerialModeFields& fields) override
    {
        serialShown = fields;
        ++serialCalls;
        if (serialEdit)
            serialEdit(fields);
        return ok;
    }
    bool RepetitiveDownload(RepetitionFields& fields) override
    {
        repetitionsShown.push_back(fields);
        if (repetitionsEdit)
            repetitionsEdit(fields);
        return ok;
    }
    // Works on a bare number instead of a fields struct, so the answer is a plain value and not a
    // function. With nothing entered, the number goes back as it came.
    bool DelayOption(unsigned long& milliseconds) override
    {
        delaysShown.push_back(milliseconds);
        if (delayEntered)
            milliseconds = *delayEntered;
        return ok;
    }
    // Shared by the four dialogs, and it stays as set until the test changes it, so a test that
    // cancels has to turn it on again before it confirms.
    bool ok = true;
    std::function<void(RepetitionFields&)> repetitionsEdit;
    // Optional, so that an entered 0 differs from no entry at all.
    std::optional<unsigned long> delayEntered;
    // This record and the one for delays grow with each call, while the two settings records below
    // keep just the last call and a counter.
    std::vector<RepetitionFields> repetitionsShown;
    std::vector<unsigned long> delaysShown;
    std::function<void(ProjectSettingsFields&)> edit;
    std::function<void(SerialModeFields&)> serialEdit;
    ProjectSettingsFields shown;
    SerialModeFields serialShown;
    int settingsCalls = 0;
    int serialCalls = 0;
};

// Each test gets a fresh fixture from gtest, so the edits, answers and counters of one test do not
// reach the next.
class ProjectSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, which would otherwise work with a
        // shell that did not load.
        ASSERT_TRUE(c.loaded);
        XcfProject* p = c.Project({{"JTAG", {"3256", "k64"}}});
        // Device 0 gets a family, an operation and an instruction length of 8 because the bypass
        // and override tests depend on them. Device 1 is left as built, and tests that need more
        // of it set it themselves.
        p->GetChain(0)->GetDevice(0)->SetFamily("Kestro CPLD");
        p->GetChain(0)->GetDevice(0)->SetOperation("Verify Only");
        p->GetChain(0)->GetDevice(0)->GetByPass()->SetInstrLen(8);
        options = p->GetOptions();
        options->SetProgramMode("TURBO");
        options->SetProcessType("ENTIRED CHAIN");
        options->SetOperationOverride("No Override");
        // Starts at 1 so that a test can leave contention reduction by setting the field to 0.
        options->SetDeglitch(1);
        options->SetSequentialEnableDisable(0);
        options->SetParityCheck(1);
        // Comes last, so the view is refreshed with a project whose options are already complete.
        c.view->RefreshView("", p);
    }
    // Reads the view's pointer at each call, so after a command it gives the project the view
    // holds by then, even if that is another object than the one built in SetUp.
    XcfProject* Project() const { return c.view->m_pProject; }
    chainviewtest::ChainViewShell c;
    XcfProjectOption* options = nullptr;
    ScriptedProjectDialogs dialogs;
};

TEST_F(ProjectSettings, ConfirmedFieldsGoIntoTheProjectAndTheViewAndTheParityCheckStays)
{
    dialogs.edit = [](ProjectSettingsFields& f) {
        f.comment = "board A";
        f.processType = "SELECTED DEVICE";
        f.startTAP = "RTI";
        f.continueOnError = 1;
        f.tckDelay = 4;
    };
    c.view->OnProjectSettings(dialogs);
    // The first group checks what the dialog was offered, taken from SetUp: TURBO, parity check 1
    // and two devices. The edit touches none of these.
    EXPECT_EQ(dialogs.shown.programMode, "TURBO");
    EXPECT_EQ(dialogs.shown.parityCheck, 1);
    EXPECT_EQ(dialogs.shown.chainKind, 1);
    EXPECT_EQ(dialogs.shown.deviceCount, 2);
    EXPECT_STREQ(Project()->GetComment(), "board A");
    EXPECT_STREQ(Project()->GetOptions()->GetProcessType(), "SELECTED DEVICE");
    EXPECT_STREQ(Project()->GetOptions()->GetStartTAP(), "RTI");
    EXPECT_EQ(Project()->GetOptions()->IsContinueOnError(), 1);
    EXPECT_EQ(Project()->GetOptions()->GetTCKDelay(), 4);
    // The edit leaves the parity check alone, so the 1 from SetUp has to survive the writing back
    // of the other fields.
    EXPECT_EQ(Project()->GetOptions()->GetParityCheck(), 1);
    // The process type and the TCK delay are also held outside the project, in the view and in the
    // shared state, and those copies have to follow the confirmed values.
    EXPECT_EQ(c.view->m_strProcessType, "SELECTED DEVICE");
    EXPECT_EQ(c.state.g_wTCKDelay, 4);
    EXPECT_TRUE(c.view->GetDocument().IsModified());
}

TEST_F(ProjectSettings, CancelChangesNothingAndTheSerialCableOrNoProjectDisableIt)
{
    dialogs.ok = false;
    dialogs.edit = [](ProjectSettingsFields& f) { f.comment = "lost"; };
    c.view->OnProjectSettings(dialogs);
    EXPECT_STREQ(Project()->GetComment(), "");
    EXPECT_FALSE(c.view->GetDocument().IsModified());
    c.view->m_strCableType = "NARV Serial";
    EXPECT_FALSE(c.view->CanProjectSettings());
    c.view->OnProjectSettings(dialogs);
    // Still 1, from the cancelled call above: with the serial cable the command returns without
    // opening the dialog.
    EXPECT_EQ(dialogs.settingsCalls, 1);
}

TEST_F(ProjectSettings, ASerialModeProjectGetsTheSmallDialog)
{
    // The program mode alone selects the dialog here; the cable and the chain stay as SetUp left
    // them.
    options->SetProgramMode("SSPI Flash Programming");
    dialogs.serialEdit = [](SerialModeFields& f) {
        f.comment = "spi";
        f.tckDelay = 3;
        f.continueOnError = 1;
    };
    c.view->OnProjectSettings(dialogs);
    EXPECT_EQ(dialogs.settingsCalls, 0);
    ASSERT_EQ(dialogs.serialCalls, 1);
    EXPECT_STREQ(Project()->GetComment(), "spi");
    EXPECT_EQ(Project()->GetOptions()->GetTCKDelay(), 3);
    EXPECT_EQ(Project()->GetOptions()->IsContinueOnError(), 1);
}

TEST_F(ProjectSettings, LeavingContentionReductionRewritesTheBypassFromTheDatabase)
{
    // SetUp stored 1, so this is the change from 1 to 0 that triggers the rewrite. The 8
    // characters expected below match the instruction length given to device 0.
    dialogs.edit = [](ProjectSettingsFields& f) { f.deglitch = 0; };
    c.view->OnProjectSettings(dialogs);
    XcfDevBypass* bypass = Project()->GetChain(0)->GetDevice(0)->GetByPass();
    EXPECT_STREQ(bypass->GetInstr(), "11111111"); // the family's 1X111111, X as 1
    EXPECT_EQ(bypass->GetBypassLen(), 1);
    EXPECT_STREQ(bypass->GetBypassVal(), "0");
    EXPECT_EQ(Project()->GetOptions()->IsDeGlitch(), 0);
}

TEST_F(ProjectSettings, BackToNoOverrideOffersTheChainBeforeTheOverride)
{
    // The copy is made before device 1 is changed, so it still has the old operation. That
    // difference tells a reloaded chain from a kept one.
    c.view->m_pPreOverrideProject = new XcfProject(Project());
    Project()->GetChain(0)->GetDevice(1)->SetOperation("Erase Only");
    c.view->m_strOperationOverride = "Erase Only";
    options->SetOperationOverride("Erase Only");
    // 1 answers the question with yes, 0 with no.
    c.shell.ui.answers = {1};
    dialogs.edit = [](ProjectSettingsFields& f) { f.operationOverride = "No Override"; };
    c.view->OnProjectSettings(dialogs);
    EXPECT_EQ(c.shell.ui.Texts("yesno"), (std::vector<std::string>{"Do you want to reload the original setup?"}));
    EXPECT_STRNE(Project()->GetChain(0)->GetDevice(1)->GetOperation(), "Erase Only");
    EXPECT_STREQ(Project()->GetOptions()->GetOperationOverride(), "No Override");
}

// Each override keeps the chain as it stood when that override began: a
// reload after a later override brings back the edits made between the two.
TEST_F(ProjectSettings, ASecondOverrideReloadsTheChainAsItStoodBeforeIt)
{
    // The two devices start with different operations, Verify Only and Erase,Program,Verify, and
    // neither is Erase Only. The final check can therefore tell which copy of the chain was
    // reloaded.
    XcfChain* chain = Project()->GetChain(0);
    chain->GetDevice(1)->SetFamily("Kestro CPLD");
    chain->GetDevice(1)->SetOperation("Erase,Program,Verify");
    // Runs the dialog once with the given override. Assigning the answers replaces one that an
    // earlier call did not use, so it cannot slip into a later question.
    const auto settings = [&](const char* override, int answer) {
        c.shell.ui.answers = {answer};
        dialogs.edit = [override](ProjectSettingsFields& f) { f.operationOverride = override; };
        c.view->OnProjectSettings(dialogs);
    };
    // Fetches the chain anew, since a reload may put another project in the view; the chain
    // pointer taken at the start of the test is not used for this.
    const auto operations = [&] {
        XcfChain* shown = Project()->GetChain(0);
        return std::vector<std::string>{shown->GetDevice(0)->GetOperation(), shown->GetDevice(1)->GetOperation()};
    };
    settings("Verify ID", 1);
    EXPECT_EQ(operations(), (std::vector<std::string>{"Verify ID", "Verify ID"}));
    settings("No Override", 0); // keeps the overridden operations
    c.view->OnChainEraseOnly();
    ASSERT_EQ(operations(), (std::vector<std::string>{"Erase Only", "Erase Only"}));
    settings("Display ID", 1);
    EXPECT_EQ(operations(), (std::vector<std::string>{"Display ID", "Display ID"}));
    // The yes now has to bring back Erase Only on both devices, the state when Display ID began. A
    // copy left over from Verify ID would give Verify Only and Erase,Program,Verify instead.
    settings("No Override", 1);
    EXPECT_EQ(c.shell.ui.Texts("yesno").size(), 2u);
    EXPECT_EQ(operations(), (std::vector<std::string>{"Erase Only", "Erase Only"}));
    // The reload uses up the saved chain, so the next override has to start with a new copy.
    EXPECT_EQ(c.view->m_pPreOverrideProject, nullptr);
}

// A project that its backup or its copy from before the override replaces
// leaves no algorithm file of its devices behind.
TEST_F(ProjectSettings, AReplacedProjectReleasesItsAlgorithmFiles)
{
    struct Case {
        const char* name;
        bool preOverride;
    };
    for (const Case k : {Case{"the backup", false}, Case{"the copy before the override", true}}) {
        SCOPED_TRACE(k.name);
        const std::string algorithm = c.shell.folder.File("k64.svp");
        const std::string turbo = c.shell.folder.File("k64_turbo.svp");
        // Written again for each case, because the case before is expected to have deleted both
        // files. The content does not matter, only whether the files exist.
        shelltest::WriteText(algorithm, "cached");
        shelltest::WriteText(turbo, "cached");
        if (k.preOverride) {
            c.view->m_pPreOverrideProject = new XcfProject(Project());
            c.view->m_strOperationOverride = "Erase Only";
            options->SetOperationOverride("Erase Only");
            c.shell.ui.answers = {1};
        }
        // Cached after the copies were made, as a run makes them.
        Project()->GetChain(0)->GetDevice(1)->SetSVPFile(algorithm.c_str());
        Project()->GetChain(0)->GetDevice(1)->SetTurboSVPFile(turbo.c_str());
        dialogs.edit = [&](ProjectSettingsFields& f) {
            f.deglitch = 0;
            if (k.preOverride)
                f.operationOverride = "No Override";
        };
        c.view->OnProjectSettings(dialogs);
        EXPECT_FALSE(std::filesystem::exists(algorithm));
        EXPECT_FALSE(std::filesystem::exists(turbo));
    }
}

TEST_F(ProjectSettings, F5SwitchesBetweenTurboAndSequentialWithTheirCompanions)
{
    // TURBO goes to SEQUENTIAL and back, so the companion options are checked after a full round
    // trip.
    c.view->OnToggleProcessMode();
    EXPECT_STREQ(Project()->GetOptions()->GetProgramMode(), "SEQUENTIAL");
    c.view->OnToggleProcessMode();
    EXPECT_STREQ(Project()->GetOptions()->GetProgramMode(), "TURBO");
    EXPECT_EQ(Project()->GetOptions()->GetVerifyUsercode(), 1);
    EXPECT_EQ(Project()->GetOptions()->IsDeGlitch(), 1);
    EXPECT_EQ(Project()->GetOptions()->GetSequentialEnableDisable(), 0);
    EXPECT_TRUE(c.view->GetDocument().IsModified());
}

// Reads in binary mode, so line ends are compared as stored. A file that cannot be opened gives an
// empty string, which is why the caller first asserts that its result is not empty.
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST_F(ProjectSettings, RepetitiveDownloadKeepsOnlyValuesInRangeInTheWindow)
{
    struct Case {
        int repeat;
        int stopOnError;
        bool kept;
    };
    // Both counts have to lie in 1 to 1000000. The cases take both ends and the values just
    // outside, such as 0 and 1000001, with the other count valid, so each limit is tested by
    // itself.
    const Case cases[] = {{7, 3, true},      {1000000, 1000000, true}, {1, 1, true},
                          {0, 1, false},     {1, 0, false},            {1000001, 1, false},
                          {1, 1000001, false}, {-1, 1, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.repeat) + " / " + std::to_string(k.stopOnError));
        // Sets a known pair before each case, so a rejected entry shows as 4 and 9 and not as a
        // leftover of the case before.
        ASSERT_TRUE(c.view->SetRepetitions(4, 9));
        dialogs.repetitionsShown.clear();
        dialogs.repetitionsEdit = [&](RepetitionFields& f) {
            f.repeatCount = k.repeat;
            f.stopOnErrorCount = k.stopOnError;
        };
        EXPECT_EQ(c.view->OnRepetitiveDownload(dialogs), k.kept);
        ASSERT_EQ(dialogs.repetitionsShown.size(), 1u);
        EXPECT_EQ(dialogs.repetitionsShown[0].repeatCount, 4);
        EXPECT_EQ(dialogs.repetitionsShown[0].stopOnErrorCount, 9);
        // A pair is taken or refused as a whole: for 1 and 0 the valid repeat count is dropped
        // too, and the window keeps 4 and 9.
        EXPECT_EQ(c.view->m_nRepeatCount, k.kept ? k.repeat : 4);
        EXPECT_EQ(c.view->m_nStopOnErrorCount, k.kept ? k.stopOnError : 9);
    }
    dialogs.ok = false;
    dialogs.repetitionsEdit = [](RepetitionFields& f) { f.repeatCount = 2; };
    EXPECT_FALSE(c.view->OnRepetitiveDownload(dialogs));
    EXPECT_EQ(c.view->m_nRepeatCount, 4);
}

TEST_F(ProjectSettings, RepetitionsAreNotPartOfTheChain)
{
    c.requests.saveAs = c.shell.folder.File("before");
    c.view->OnFileSaveAs();
    const std::string before = Bytes(c.shell.folder.File("before.xcf"));
    // Without this, two saves that both failed would compare as equal below.
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(c.view->m_nRepeatCount, 1);
    EXPECT_EQ(c.view->m_nStopOnErrorCount, 1);

    dialogs.repetitionsEdit = [](RepetitionFields& f) {
        f.repeatCount = 250;
        f.stopOnErrorCount = 17;
    };
    ASSERT_TRUE(c.view->OnRepetitiveDownload(dialogs));
    // The save before cleared the modified mark, so a change to the counts that touched the
    // document would show here.
    EXPECT_FALSE(c.view->GetDocument().IsModified());
    c.requests.saveAs = c.shell.folder.File("after");
    c.view->OnFileSaveAs();
    EXPECT_EQ(Bytes(c.shell.folder.File("after.xcf")), before);
    EXPECT_EQ(c.view->m_nRepeatCount, 250);
}

TEST_F(ProjectSettings, DelayOptionShowsTheStoredWaitAndWritesTheEnteredOne)
{
    // Reads the store each time, so the checks see what was written and not what the view
    // remembers.
    const auto stored = [&] { return tarkon::ReadSetting(c.shell.context, "Mutex Setting", "Max Delay Time"); };
    ASSERT_EQ(stored(), "");
    dialogs.delayEntered = 2500;
    EXPECT_TRUE(c.view->OnCableLockDelay(dialogs));
    EXPECT_EQ(stored(), "2500");

    // Cancel, and a wait the cable library cannot hold, leave the setting.
    dialogs.ok = false;
    // The dialog still passes 7 back, so the stored 2500 proves that the view heeds the cancel.
    dialogs.delayEntered = 7;
    EXPECT_FALSE(c.view->OnCableLockDelay(dialogs));
    dialogs.ok = true;
    // This is 2 to the power of 32, one more than an unsigned 32-bit number can hold. The dialog
    // is confirmed, so the refusal comes from the value.
    dialogs.delayEntered = 4294967296UL;
    EXPECT_FALSE(c.view->OnCableLockDelay(dialogs));
    EXPECT_EQ(stored(), "2500");

    // Zero is a valid wait and is stored as "0", unlike the empty text of a setting never written.
    dialogs.delayEntered = 0;
    EXPECT_TRUE(c.view->OnCableLockDelay(dialogs));
    EXPECT_EQ(stored(), "0");
    // One entry per call: 1000000 while nothing is stored, then 2500 for the cancelled, the
    // refused and the zero entry, since each is shown the value stored before it.
    EXPECT_EQ(dialogs.delaysShown, (std::vector<unsigned long>{1000000, 2500, 2500, 2500}));
}

} // namespace
