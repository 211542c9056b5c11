/*
 * Drives the editing commands of the chain view by calling their handlers directly, then reads the
 * outcome back from the device model, the grid rows and the document title. A test has the support
 * shell build a project, which thereby becomes the view's own, and keeps the returned pointer to
 * look at the same devices after a command. Commands that act on a row need the grid filled first
 * and a row selected; the chain-wide ones work on the project alone. The modified flag and the
 * asterisk in the title are the shared trace that edits leave, so many tests end by checking them
 * or their absence.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceList.h"
#include "iscmodel/IscModel.h"
#include "programs/tarkon/chainview/tests/ChainViewTestSupport.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"

namespace {

using chainviewtest::ChainViewShell;

// Joins the stored position and the name, so that one comparison covers both order and numbering.
// The position comes from the device and not from the loop: a swap that forgot to renumber would
// give "2:3256" in first place instead of "1:3256".
std::vector<std::string> Names(XcfChain* chain)
{
    std::vector<std::string> names;
    for (int i = 0; i < chain->GetDeviceCount(); ++i)
        names.push_back(std::to_string(chain->GetDevice(i)->GetPos()) + ":" + chain->GetDevice(i)->GetName());
    return names;
}

class ChainEditing : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a shell
    // that failed to load.
    void SetUp() override { ASSERT_TRUE(c.loaded); }
    // Prepares the grid for commands that work on rows. Families are filled in before the refresh
    // so that the rows can show them, and a family that a test has set earlier is kept. The fixed
    // title gives the tests a known text to which the asterisk is added.
    void Show(XcfProject* p)
    {
        for (int i = 0; i < p->GetChainCount(); ++i)
            for (int d = 0; d < p->GetChain(i)->GetDeviceCount(); ++d)
                if (!p->GetChain(i)->GetDevice(d)->GetFamily())
                    p->GetChain(i)->GetDevice(d)->SetFamily("Kestro CPLD");
        c.view->RefreshView("", p);
        c.view->GetDocument().SetTitle("/boards/main.xcf");
    }
    ChainViewShell c;
};

TEST_F(ChainEditing, MoveUpSwapsPositionsAndKeepsTheRowSelected)
{
    // Rows count from 0 and positions from 1: row 1 is the 3256 at position 2.
    XcfProject* p = c.Project({{"JTAG", {"k64", "3256", "k5"}}});
    Show(p);
    c.view->Rows().SelectRow(1);
    c.view->OnMoveDeviceUp();
    EXPECT_EQ(Names(p->GetChain(0)), (std::vector<std::string>{"1:3256", "2:k64", "3:k5"}));
    // The selection follows the device to row 0. The move down below relies on this: it selects
    // nothing itself and still takes the 3256 back to position 2.
    EXPECT_EQ(c.view->GetSelectedItem(), 0);
    EXPECT_EQ(c.view->Rows().GetItemText(0, "Device List"), "3256");
    EXPECT_TRUE(c.view->GetDocument().IsModified());
    EXPECT_EQ(c.view->GetDocument().GetTitle(), "/boards/main.xcf*");
    c.view->OnMoveDeviceDown();
    EXPECT_EQ(Names(p->GetChain(0)), (std::vector<std::string>{"1:k64", "2:3256", "3:k5"}));
    EXPECT_EQ(c.view->GetSelectedItem(), 1);
    // Still one mark after further edits.
    EXPECT_EQ(c.view->GetDocument().GetTitle(), "/boards/main.xcf*");
}

TEST_F(ChainEditing, MovesStopAtChainEdgesAndChainMarks)
{
    // Both chains hold a k64 at position 1: the row names one of them only.
    XcfProject* p = c.Project({{"ZEV", {"1016", "k64"}}, {"JTAG", {"k64", "3256"}}});
    // The mark between the chains takes a row of its own: rows 0 and 1 are the first chain, row 2
    // is the mark, rows 3 and 4 are the second chain.
    Show(p);
    c.view->Rows().SelectRow(3); // first device below the mark
    c.view->OnMoveDeviceUp();
    c.view->Rows().SelectRow(1); // last device above the mark
    c.view->OnMoveDeviceDown();
    c.view->Rows().SelectRow(2); // the mark itself
    c.view->OnMoveDeviceUp();
    c.view->OnDeleteDevice();
    // One check covers the four refused commands, since any accepted edit among them would have
    // set the flag.
    EXPECT_FALSE(c.view->GetDocument().IsModified());
    EXPECT_EQ(Names(p->GetChain(0)), (std::vector<std::string>{"1:1016", "2:k64"}));
    EXPECT_EQ(Names(p->GetChain(1)), (std::vector<std::string>{"1:k64", "2:3256"}));
    // Row 4 is the 3256 at position 2, so this move is allowed. It swaps with the k64 of its own
    // chain; the first chain, which has a k64 too, must stay as it was.
    c.view->Rows().SelectRow(4);
    c.view->OnMoveDeviceUp();
    EXPECT_EQ(Names(p->GetChain(0)), (std::vector<std::string>{"1:1016", "2:k64"}));
    EXPECT_EQ(Names(p->GetChain(1)), (std::vector<std::string>{"1:3256", "2:k64"}));
}

TEST_F(ChainEditing, DeleteRenumbersAndTheLastDeleteDropsTheProject)
{
    XcfProject* p = c.Project({{"JTAG", {"k64", "3256", "k5"}}});
    Show(p);
    c.view->Rows().SelectRow(0);
    c.view->OnDeleteDevice();
    EXPECT_EQ(Names(p->GetChain(0)), (std::vector<std::string>{"1:3256", "2:k5"}));
    // Deleting row 0 leaves nothing selected, so the next delete has to select its row. Deleting
    // row 1 selects row 0 instead, and the last delete works on that without a new selection.
    EXPECT_EQ(c.view->GetSelectedItem(), -1);
    c.view->Rows().SelectRow(1);
    c.view->OnDeleteDevice();
    EXPECT_EQ(c.view->GetSelectedItem(), 0);
    c.view->OnDeleteDevice();
    // Once its only chain has lost the last device, the view holds no project at all, not an empty
    // one. The pointer p is not read from here on.
    EXPECT_EQ(c.view->m_pProject, nullptr);
    EXPECT_EQ(c.view->Rows().GetItemCount(), 0);
}

TEST_F(ChainEditing, FirstChainKeepsItsOnlyDeviceBeforeAChainMark)
{
    // Row 0 is the 1016, row 1 the mark. Deleting the 1016 would leave the mark with no device
    // above it, so the command keeps it, unlike the last delete in a project with a single chain.
    XcfProject* p = c.Project({{"ZEV", {"1016"}}, {"JTAG", {"k64"}}});
    Show(p);
    c.view->Rows().SelectRow(0);
    c.view->OnDeleteDevice();
    EXPECT_EQ(p->GetChain(0)->GetDeviceCount(), 1);
}

TEST_F(ChainEditing, NoSelectionIsRefused)
{
    XcfProject* p = c.Project({{"JTAG", {"k64"}}});
    Show(p);
    c.view->Rows().ClearSelection();
    c.view->OnMoveDeviceUp();
    c.view->OnMoveDeviceDown();
    // The whole list of boxes is compared, so each command must show its message exactly once.
    EXPECT_EQ(c.shell.ui.Texts("box"),
              (std::vector<std::string>{"Please select a device.\r\n", "Please select a device.\r\n"}));
    EXPECT_FALSE(c.view->GetDocument().IsModified());
}

TEST_F(ChainEditing, ReverseTwiceRestoresTheOrder)
{
    XcfProject* p = c.Project({{"JTAG", {"k64", "3256", "k5"}}});
    Show(p);
    // Acts on the whole chain and needs no selected row. With three devices the k64 goes from
    // position 1 to 3 while the 3256 in the middle stays at 2.
    c.view->OnReverseChainOrder();
    EXPECT_EQ(Names(p->GetChain(0)), (std::vector<std::string>{"1:k5", "2:3256", "3:k64"}));
    EXPECT_EQ(c.view->Rows().GetItemText(0, "Device List"), "k5");
    c.view->OnReverseChainOrder();
    EXPECT_EQ(Names(p->GetChain(0)), (std::vector<std::string>{"1:k64", "2:3256", "3:k5"}));
}

TEST_F(ChainEditing, ModifiedStateDropsRunFilesAndSaveClearsTheMark)
{
    XcfProject* p = c.Project({{"JTAG", {"k64"}}});
    Show(p);
    const std::string algorithm = c.shell.folder.File("k64.svp");
    shelltest::WriteText(algorithm, "x");
    shelltest::WriteText(c.view->m_szTurboStreamFile, "x");
    // The device carries the path of its algorithm file, and that is how the view finds the file
    // to delete. The stream file's path is held by the view itself.
    p->GetChain(0)->GetDevice(0)->SetSVPFile(algorithm.c_str());
    c.view->m_pIscChain = std::make_unique<IscChain>();
    c.view->m_nScanUnitHandle = 7; // not registered: the unit ignores it
    // No edit command runs here: the flag is set by hand so that the cleanup in
    // UpdateModifiedState is tested by itself.
    c.view->GetDocument().SetModifiedFlag(true);
    c.view->UpdateModifiedState();
    EXPECT_EQ(c.view->m_pIscChain, nullptr);
    EXPECT_EQ(c.view->m_nScanUnitHandle, 0);
    EXPECT_FALSE(std::filesystem::exists(algorithm));
    EXPECT_FALSE(std::filesystem::exists(c.view->m_szTurboStreamFile));
    // EXPECT_STREQ tells null from empty, so the path has to be reset to an empty text and not to
    // null.
    EXPECT_STREQ(p->GetChain(0)->GetDevice(0)->GetSVPFile(), "");
    c.view->GetDocument().SetModifiedFlag(false);
    // With the flag cleared, the title is cut at the asterisk and whatever follows goes too: the
    // two blanks and "extra" disappear together with the mark.
    c.view->GetDocument().SetTitle("/boards/main.xcf*  extra");
    c.view->UpdateModifiedState();
    EXPECT_EQ(c.view->GetDocument().GetTitle(), "/boards/main.xcf");
}

// The engine writes its stream files in the process's private folder:
// files of those names in the working folder are a user's and stay, through
// a change and the window's close.
TEST_F(ChainEditing, StreamFilesOfTheWorkingFolderAreNotTheViews)
{
    Show(c.Project({{"JTAG", {"k64"}}}));
    const std::string folder = c.shell.context.g_strWorkingDir;
    std::vector<std::string> users;
    for (const char* name : {"TSTREAM.tke", "ISTREAM.tke"}) {
        users.push_back(folder + "/" + name);
        shelltest::WriteText(users.back(), "kept");
    }
    // The view's own stream file is the counterpart: a change must remove this one while the two
    // in the working folder survive.
    shelltest::WriteText(c.view->m_szInitStreamFile, "stale");
    c.view->GetDocument().SetModifiedFlag(true);
    c.view->UpdateModifiedState();
    EXPECT_FALSE(std::filesystem::exists(c.view->m_szInitStreamFile));
    // Destroying the view runs its closing cleanup as well, so the check below covers both
    // occasions. The view's own file had to be checked before this, as its path is a member of the
    // view.
    c.view.reset();
    for (const std::string& file : users)
        EXPECT_EQ(shelltest::ReadText(file), "kept") << file;
}

// Set Chain Operations.

struct OperationCase {
    // Also becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits only.
    const char* name;
    // A pointer to a member function, so that a table row can choose the menu command to call.
    void (chainview::CMyListView::*command)();
    const char* device;
    const char* family;
    // Empty means that the access mode is left unset, not that it is set to an empty text.
    const char* access;
    const char* before;
    const char* after;
};

// Takes the shell and its load check from ChainEditing and adds only the table row as parameter.
class ChainOperations : public ChainEditing, public ::testing::WithParamInterface<OperationCase> {};

TEST_P(ChainOperations, PicksTheFamilysWording)
{
    const OperationCase& k = GetParam();
    XcfProject* p = c.Project({{"JTAG", {k.device}}});
    XcfChainDev* d = p->GetChain(0)->GetDevice(0);
    d->SetFamily(k.family);
    d->SetOperation(k.before);
    if (*k.access)
        d->GetDeviceOption()->SetAccessMode(k.access);
    (c.view.get()->*k.command)();
    EXPECT_STREQ(d->GetOperation(), k.after);
    // Expected for every row, also for those where the operation stays the same, such as
    // CustomUnchanged: the command marks the document whether or not a device changed.
    EXPECT_TRUE(c.view->GetDocument().IsModified());
}

using V = chainview::CMyListView;
// The first three rows show how the access mode steers one command: verify gives "FLASH Verify
// Only" without a mode, "XEE Verify Only" with X-EE and "Security Verify Only" with SECURITY. In
// the rows with equal before and after texts the device must keep its operation, be it for its
// family or because no operation fits. The lambda at the end turns the name field into the test's
// name.
INSTANTIATE_TEST_SUITE_P(
    Table, ChainOperations,
    ::testing::Values(
        OperationCase{"VerifyFirstFitting", &V::OnChainVerifyOnly, "k64", "Kestro CPLD", "", "Bypass", "FLASH Verify Only"},
        OperationCase{"VerifyXee", &V::OnChainVerifyOnly, "k64", "Kestro CPLD", "X-EE", "Bypass", "XEE Verify Only"},
        OperationCase{"VerifySecurity", &V::OnChainVerifyOnly, "k64", "Kestro CPLD", "SECURITY", "Bypass",
                      "Security Verify Only"},
        OperationCase{"ProgramSerial", &V::OnChainEraseProgramVerify, "k64", "Kestro CPLD", "SERIAL", "Bypass",
                      "Serial Program"},
        OperationCase{"NopAlwaysBypass", &V::OnChainReadAndSaveJedec, "JTAG-NOP", "Generic JTAG Device", "",
                      "Verify Only", "Bypass"},
        OperationCase{"CustomUnchanged", &V::OnChainBypass, "custom-8", "Custom", "", "Verify Only", "Verify Only"},
        OperationCase{"IscUnchanged", &V::OnChainVerifyOnly, "JTAG-ISC", "IEEE 1532", "", "Erase Only", "Erase Only"},
        OperationCase{"SvfProcess", &V::OnChainVerifyOnly, "JTAG-SVF", "Generic JTAG Device", "", "Bypass",
                      "Process SVF"},
        OperationCase{"SvfBypass", &V::OnChainBypass, "JTAG-SVF", "Generic JTAG Device", "", "Process SVF", "Bypass"},
        OperationCase{"StaplKept", &V::OnChainVerifyOnly, "JTAG-STAPL", "Generic JTAG Device", "", "Process", "Process"},
        OperationCase{"NoneFits", &V::OnChainDisplayUsercode, "1016", "Zev CPLD", "", "Verify Only", "Verify Only"},
        OperationCase{"UnknownFamily", &V::OnChainEraseOnly, "k64", "Not In Database", "", "Verify Only",
                      "Verify Only"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChainEditing, SerialCableChangesOnlyItsRulesYetMarksModified)
{
    // Written before the commands run, because the cable setting decides which devices they may
    // change.
    tarkon::WriteSetting(c.shell.context, "Port and Cable Setting", "Cable", "NARV Serial");
    XcfProject* p = c.Project({{"JTAG", {"k64", "3256", "k5"}}});
    Show(p);
    XcfChain* chain = p->GetChain(0);
    chain->GetDevice(0)->GetDeviceOption()->SetAccessMode("SERIAL");
    chain->GetDevice(1)->GetDeviceOption()->SetAccessMode("JTAG");
    chain->GetDevice(2)->SetOperation("Verify Only");
    c.view->OnChainVerifyOnly();
    EXPECT_TRUE(c.view->GetDocument().IsModified());
    // Still null, as no operation was ever given: verify changes nothing on this device, yet the
    // document counts as modified.
    EXPECT_EQ(chain->GetDevice(0)->GetOperation(), nullptr);
    // Under this cable the command reaches devices by access mode: SERIAL gives "Serial Program",
    // JTAG gives "Program", and the third device, with no mode set here, keeps "Verify Only".
    c.view->OnChainEraseProgramVerify();
    EXPECT_STREQ(chain->GetDevice(0)->GetOperation(), "Serial Program");
    EXPECT_STREQ(chain->GetDevice(1)->GetOperation(), "Program");
    EXPECT_STREQ(chain->GetDevice(2)->GetOperation(), "Verify Only");
}

TEST_F(ChainEditing, FamilyBypassInstructionIsCopiedWithOnes)
{
    XcfProject* p = c.Project({{"JTAG", {"k64", "QuivoV640"}}});
    p->GetChain(0)->GetDevice(0)->SetFamily("Kestro CPLD");
    p->GetChain(0)->GetDevice(1)->SetFamily("Brenvok Vostrel");
    // Eight bits, the same length as the family's instruction text that is copied below.
    p->GetChain(0)->GetDevice(0)->GetByPass()->SetInstrLen(8);
    c.view->OnChainVerifyOnly();
    // Points into the device, so after the second command it shows the new values without being
    // fetched again.
    const XcfDevBypass* bypass = p->GetChain(0)->GetDevice(0)->GetByPass();
    EXPECT_STREQ(bypass->GetInstr(), "11111111");
    EXPECT_EQ(bypass->GetBypassLen(), 1);
    EXPECT_STREQ(bypass->GetBypassVal(), "0");
    // The database text has an X in its second place. The device receives a 1 there, while the
    // entry in the shared list must keep its X.
    EXPECT_STREQ(c.shell.context.g_pDeviceList->GetBypassInstwfamilyName("Kestro CPLD"), "1X111111");
    EXPECT_EQ(p->GetChain(0)->GetDevice(1)->GetByPass()->GetBypassLen(), 2);
    // The bypass value has one zero for each bit of the bypass length: "0" for 1, "00" for 2.
    EXPECT_STREQ(p->GetChain(0)->GetDevice(1)->GetByPass()->GetBypassVal(), "00");
    // Bypass: ones over the instruction register, the family text unused.
    p->GetChain(0)->GetDevice(0)->GetByPass()->SetInstrLen(-1);
    c.view->OnChainBypass();
    EXPECT_STREQ(p->GetChain(0)->GetDevice(0)->GetOperation(), "Bypass");
    // A length of -1 yields no ones at all. The empty text also shows that the eight ones of the
    // previous command were replaced.
    EXPECT_STREQ(bypass->GetInstr(), "");
}

TEST_F(ChainEditing, RowBypassAndMenuOperationActOnTheRowsDevice)
{
    // Rows are k64, mark, k64, JTAG-SVF. Both chains have a k64 at position 1, so the checks on
    // the first chain prove that the row's chain is used and not just name and position.
    XcfProject* p = c.Project({{"ZEV", {"k64"}}, {"JTAG", {"k64", "JTAG-SVF"}}});
    Show(p);
    p->GetChain(0)->GetDevice(0)->SetOperation("Verify Only");
    c.view->Rows().SelectRow(1); // the chain mark
    c.view->SetSelectedDeviceBypass();
    EXPECT_FALSE(c.view->GetDocument().IsModified());
    c.view->Rows().SelectRow(2);
    c.view->SetSelectedDeviceBypass();
    EXPECT_STREQ(p->GetChain(1)->GetDevice(0)->GetOperation(), "Bypass");
    EXPECT_STREQ(p->GetChain(0)->GetDevice(0)->GetOperation(), "Verify Only");

    const auto choose = [&](int row, const char* op) {
        c.view->Rows().SelectRow(row);
        c.view->SetDeviceOperationFromMenu(op);
    };
    choose(2, "Display ID");
    EXPECT_STREQ(p->GetChain(1)->GetDevice(0)->GetOperation(), "Display ID");
    EXPECT_STREQ(p->GetChain(0)->GetDevice(0)->GetOperation(), "Verify Only");
    // A text that is none of the device's operations falls back to "Bypass" and does not keep
    // "Display ID".
    choose(2, "Not Listed");
    EXPECT_STREQ(p->GetChain(1)->GetDevice(0)->GetOperation(), "Bypass");
    // For a JTAG-SVF device a choice other than bypass turns into its own wording, here "Process
    // SVF".
    choose(3, "Verify Only");
    EXPECT_STREQ(p->GetChain(1)->GetDevice(1)->GetOperation(), "Process SVF");
    choose(3, "Bypass");
    EXPECT_STREQ(p->GetChain(1)->GetDevice(1)->GetOperation(), "Bypass");
}

TEST_F(ChainEditing, RepetitionsAndCableLockDelay)
{
    // Two refused calls and one accepted: 0 is too small for the repeat count, 1000001 too large
    // for the stop count, and 1000000 is still a valid repeat count.
    EXPECT_FALSE(c.view->SetRepetitions(0, 1));
    EXPECT_FALSE(c.view->SetRepetitions(1, 1000001));
    EXPECT_TRUE(c.view->SetRepetitions(1000000, 3));
    EXPECT_EQ(c.view->m_nRepeatCount, 1000000);
    EXPECT_EQ(c.view->m_nStopOnErrorCount, 3);
    // Nothing has been stored yet, so this is the default. The call below writes its number to the
    // settings as text, and reading converts it back.
    EXPECT_EQ(c.view->ReadCableLockDelay(), 1000000UL);
    c.view->OnCableLockDelay(2500);
    EXPECT_EQ(tarkon::ReadSetting(c.shell.context, "Mutex Setting", "Max Delay Time"), "2500");
    EXPECT_EQ(c.view->ReadCableLockDelay(), 2500UL);
}

TEST_F(ChainEditing, FileLocationsSwitchTheLog)
{
    const std::string first = c.shell.folder.File("first.log");
    const std::string second = c.shell.folder.File("second.log");
    shelltest::WriteText(second, "old run\r\n");
    c.view->OnFileLocations(first);
    EXPECT_EQ(c.shell.context.g_strLogFileName, first);
    const std::string header = shelltest::ReadText(first);
    EXPECT_NE(header.find("18.0.2"), std::string::npos);
    // Naming the file that is already the log must not write a second header.
    c.view->OnFileLocations(first);
    EXPECT_EQ(shelltest::ReadText(first), header);
    // A file the user names keeps what it held; the header follows.
    c.view->OnFileLocations(second);
    const std::string taken = shelltest::ReadText(second);
    EXPECT_EQ(taken.find("old run\r\n"), 0u) << taken;
    EXPECT_NE(taken.find("18.0.2"), std::string::npos) << taken;
    // An empty name turns logging off: the stored name is cleared and the file closed.
    c.view->OnFileLocations("");
    EXPECT_TRUE(c.shell.context.g_strLogFileName.empty());
    EXPECT_FALSE(c.shell.context.log.IsOpen());
    // The logs stay where they are.
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(second));
}

TEST_F(ChainEditing, NewFontRebuildsColumnsAndRows)
{
    // A font change can come before any project is loaded; it must then leave an empty grid.
    c.view->OnFontChanged();
    EXPECT_EQ(c.view->Rows().GetItemCount(), 0);
    XcfProject* p = c.Project({{"JTAG", {"k64", "3256"}}});
    Show(p);
    // Changed after the grid was built, so the new columns can appear only if the font change
    // rebuilds them. "Index" is not in this list: the view puts it in front by itself.
    c.state.columns = {"Device List", "Device Family"};
    c.view->OnFontChanged();
    EXPECT_EQ(c.view->GridColumns(), (std::vector<std::string>{"Index", "Device List", "Device Family"}));
    EXPECT_EQ(c.view->Rows().GetItemCount(), 2);
    EXPECT_EQ(c.view->Rows().GetItemText(1, "Device Family"), "Kestro CPLD");
}

TEST_F(ChainEditing, EscapeIsSeenOnce)
{
    EXPECT_FALSE(c.view->IsEscapePressed());
    // Asking for the state also clears it, so one key press stops one operation and is not seen
    // again by the next.
    c.view->AbortToken() = true;
    EXPECT_TRUE(c.view->IsEscapePressed());
    EXPECT_FALSE(c.view->IsEscapePressed());
}

} // namespace
