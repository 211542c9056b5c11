/*
 * Drives the copy, cut, paste, chain-mark and view-file commands of a CMyListView and checks the
 * grid rows, the project behind them, the modified flag and the boxes shown. Show comes before the
 * commands in each test that works on a filled window: it sets up the chains, refreshes the view
 * and notes how many boxes exist, so that NewBoxes returns the later ones. A copied device lies in
 * a slot of c.state, which a second view built on the same state shares. The last test writes a
 * shell script as the editor and waits for the file that script leaves behind.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/tests/ChainViewTestSupport.h"

namespace {

using chainviewtest::ChainViewShell;
using Names = std::vector<std::string>;

class ChainClipboard : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(c.loaded); }
    // Each pair is a chain's comm name and its device names. The box count is taken last, so a box
    // raised by the refresh itself does not count as new.
    void Show(std::initializer_list<std::pair<const char*, std::initializer_list<const char*>>> chains)
    {
        c.Project(chains);
        c.view->RefreshView("", c.view->m_pProject);
        m_boxes = c.shell.ui.Texts("box").size();
    }
    // The boxes shown since the last Show.
    std::vector<std::string> NewBoxes() const
    {
        const std::vector<std::string> all = c.shell.ui.Texts("box");
        return std::vector<std::string>(all.begin() + static_cast<long>(m_boxes), all.end());
    }
    std::size_t m_boxes = 0;
    // Joins the Index and Device List cells of each row, as in "1:3256". A chain mark has an empty
    // index and so reads ":CHAIN-MARK".
    Names DeviceColumn(chainview::CMyListView& view) const
    {
        Names names;
        for (int r = 0; r < view.Rows().GetItemCount(); ++r)
            names.push_back(view.Rows().GetItemText(r, "Index") + ":" + view.Rows().GetItemText(r, "Device List"));
        return names;
    }
    ChainViewShell c;
};

TEST_F(ChainClipboard, CopyThenPasteInsertsACopyAfterTheSelectedDevice)
{
    Show({{"JTAG", {"3256", "k64"}}});
    c.view->Rows().SelectRow(0);
    c.view->OnEditCopy();
    // Copy also puts the row on the text clipboard, with tabs between the columns and a newline at
    // the end; empty columns leave adjoining tabs.
    EXPECT_EQ(c.requests.clipboard, "3256\t\t\tN/A\t\n");
    EXPECT_FALSE(c.view->GetDocument().IsModified());
    // Rows count from 0 and the Index column from 1: with k64 at row 1 selected, the copy lands in
    // row 2, shows index 3 and becomes the selection.
    c.view->Rows().SelectRow(1);
    c.view->OnEditPaste();
    EXPECT_EQ(DeviceColumn(*c.view), (Names{"1:3256", "2:k64", "3:3256"}));
    EXPECT_EQ(c.view->GetSelectedItem(), 2);
    EXPECT_TRUE(c.view->GetDocument().IsModified());
    // A second paste from the same slot.
    c.view->OnEditPaste();
    EXPECT_EQ(c.view->Rows().GetItemCount(), 4);
}

TEST_F(ChainClipboard, ACopyIsTakenWhenCopiedAndClosingAnyWindowEmptiesTheSlot)
{
    Show({{"JTAG", {"3256"}}});
    c.view->Rows().SelectRow(0);
    c.view->OnEditCopy();
    // Changed after the copy. The pasted device must not show it, which proves that the slot keeps
    // the values from the time of copying.
    c.view->m_pProject->GetChain(0)->GetDevice(0)->SetOperation("Verify Only");
    c.view->OnEditPaste();
    ASSERT_EQ(DeviceColumn(*c.view), (Names{"1:3256", "2:3256"}));
    EXPECT_STRNE(c.view->m_pProject->GetChain(0)->GetDevice(1)->GetOperation(), "Verify Only");
    // Another window stays open while the one copied from closes.
    chainview::CMyListView other(c.shell.context, c.state, &c.requests);
    other.InitColumns();
    ASSERT_TRUE(other.CanPaste());
    // Destroying the view that was copied from empties the shared slot while the other view is
    // still open. The paste that follows does nothing and does not even create a project.
    c.view.reset();
    EXPECT_FALSE(other.CanPaste());
    other.OnEditPaste();
    EXPECT_FALSE(other.m_pProject);
}

TEST_F(ChainClipboard, CutOfTheOnlyDeviceDropsTheProjectAndPasteBringsItBack)
{
    Show({{"JTAG", {"3256"}}});
    c.view->Rows().SelectRow(0);
    c.view->OnEditCut();
    EXPECT_EQ(c.view->Rows().GetItemCount(), 0);
    // Removing the last device removes the project too, so the paste below has to work from the
    // slot alone and bring a project into being.
    EXPECT_EQ(c.view->m_pProject, nullptr);
    EXPECT_EQ(c.requests.clipboard, "3256\t\t\tN/A\t\n");
    ASSERT_TRUE(c.view->CanPaste());
    c.view->OnEditPaste();
    EXPECT_EQ(DeviceColumn(*c.view), (Names{"1:3256"}));
}

TEST_F(ChainClipboard, RefusalsChangeNothing)
{
    // programMode goes into the project's options, slotAccess into the copied device and
    // chainAccess into the second device of the chain. The first two cases are refused for the
    // program mode; the last two use SEQUENTIAL so that the access modes decide.
    struct Case {
        const char* name;
        const char* programMode;
        const char* slotAccess;
        const char* chainAccess;
        const char* message;
    };
    const Case cases[] = {
        {"serial mode", "SERIAL", "", "", "Support only one(1) device on Serial mode in this version.\r\n"},
        {"slave SPI mode", "Slave SPI Interface Programming", "", "",
         "Support only one(1) device on Slave SPI Interface Programming mode in this version.\r\n"},
        {"serial into JTAG", "SEQUENTIAL", "SERIAL", "JTAG", "Cannot mix JTAG Mode and SERIAL Mode.\r\n"},
        {"fast into serial", "SEQUENTIAL", "BURST", "SERIAL", "Cannot mix JTAG Fast Mode and SERIAL Mode.\r\n"},
    };
    for (const Case& k : cases) {
        Show({{"JTAG", {"3256", "k64"}}});
        c.view->m_pProject->GetChain(0)->GetDevice(1)->GetDeviceOption()->SetAccessMode(k.chainAccess);
        c.view->Rows().SelectRow(0);
        c.view->OnEditCopy();
        // Written straight into the slot after the copy, so that the slot and the chain can differ
        // in access mode although both devices come from one project.
        c.state.clipboardDevice->GetDeviceOption()->SetAccessMode(k.slotAccess);
        c.view->m_pProject->GetOptions()->SetProgramMode(k.programMode);
        c.view->OnEditPaste();
        EXPECT_EQ(NewBoxes(), (std::vector<std::string>{k.message})) << k.name;
        EXPECT_EQ(c.view->m_pProject->GetChain(0)->GetDeviceCount(), 2) << k.name;
        EXPECT_FALSE(c.view->GetDocument().IsModified()) << k.name;
    }
}

TEST_F(ChainClipboard, ChainMarksAreAddedAtTheEndAndDeletedOnlyWhenEmpty)
{
    Show({{"JTAG", {"3256", "k64"}}});
    c.view->Rows().SelectRow(1);
    c.view->OnAddChainMark();
    ASSERT_EQ(c.view->m_pProject->GetChainCount(), 2);
    EXPECT_STREQ(c.view->m_pProject->GetChain(1)->GetComm(), "ZEV");
    EXPECT_EQ(DeviceColumn(*c.view), (Names{"1:3256", "2:k64", ":CHAIN-MARK"}));
    EXPECT_EQ(c.view->GetSelectedItem(), 2);
    EXPECT_TRUE(c.view->GetDocument().IsModified());
    // The selection now stands on the new mark, and adding from there is refused with a box.
    c.view->OnAddChainMark();
    EXPECT_EQ(NewBoxes().back(), "Cannot add new chain in the middle of the chain.\r\n");

    // Cut of the only device in front of a mark changes nothing.
    Show({{"JTAG", {"3256"}}, {"ZEV", {"1016"}}});
    c.view->Rows().SelectRow(0);
    c.view->OnEditCut();
    EXPECT_EQ(DeviceColumn(*c.view), (Names{"1:3256", ":CHAIN-MARK", "1:1016"}));
    EXPECT_TRUE(NewBoxes().empty());
    // Row 1 is the mark itself. Device 1016 still stands below it, so the deletion is refused,
    // this time with a box, unlike the silent cut above.
    c.view->Rows().SelectRow(1);
    c.view->OnDeleteChainMark();
    EXPECT_EQ(NewBoxes().back(), "Please delete all devices below CHAIN-MARK first.\r\n");
    EXPECT_EQ(c.view->m_pProject->GetChainCount(), 2);

    Show({{"JTAG", {"3256"}}, {"ZEV", {}}});
    c.view->Rows().SelectRow(1);
    c.view->OnDeleteChainMark();
    EXPECT_EQ(c.view->m_pProject->GetChainCount(), 1);
    EXPECT_EQ(DeviceColumn(*c.view), (Names{"1:3256"}));
    EXPECT_EQ(c.view->GetSelectedItem(), 0);

    // An empty window: Add does nothing, Delete tells what to select.
    chainview::CMyListView empty(c.shell.context, c.state, &c.requests);
    empty.InitColumns();
    empty.OnAddChainMark();
    EXPECT_EQ(empty.Rows().GetItemCount(), 0);
    EXPECT_FALSE(empty.m_pProject);
    empty.OnDeleteChainMark();
    EXPECT_EQ(NewBoxes().back(), "Please select CHAIN-MARK.\r\n");
}

TEST_F(ChainClipboard, ViewDataFileStartsTheEditorWithoutWaitingAndReportsAMissingOne)
{
    Show({{"JTAG", {"3256"}}, {"ZEV", {"1016"}}});
    c.view->m_pProject->GetChain(1)->GetDevice(0)->SetFile("zev.jed");
    c.view->Rows().SelectRow(2); // the first device below the mark
    c.view->ViewDataFile();
    const std::string editor = c.shell.context.g_strStartDir + "/qoreditor";
    // No editor exists in the start folder yet, so the launch fails and the box names the full
    // path that was tried.
    EXPECT_EQ(NewBoxes(), (std::vector<std::string>{"\r\nError loading \r\n" + editor + "."}));

    const std::string seen = c.shell.folder.File("seen.txt");
    // The script writes its argument to a .tmp name and renames it afterwards, so seen.txt appears
    // complete and the wait loop cannot read half of it.
    shelltest::WriteText(editor, "#!/bin/sh\nprintf '%s' \"$1\" > " + seen + ".tmp && mv " + seen + ".tmp " + seen + "\n");
    std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
    c.view->ViewDataFile();
    // ViewDataFile returns before the editor has run, so this polls up to 500 times 10 ms, about 5
    // seconds.
    for (int i = 0; i < 500 && !std::filesystem::exists(seen); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(shelltest::ReadText(seen), "zev.jed");
    EXPECT_EQ(NewBoxes().size(), 1u);

    // The file beside the chain file, whatever folder the program runs in.
    std::filesystem::remove(seen);
    shelltest::WriteText(c.shell.folder.File("boards/zev.jed"), "beside");
    // With the chain file in boards, the bare name zev.jed is found beside it and the editor gets
    // the full path. The name stored in the device stays as it was, as the last check of this step
    // shows.
    c.view->m_strXcfFile = c.shell.folder.File("boards/chain.xcf");
    c.view->ViewDataFile();
    for (int i = 0; i < 500 && !std::filesystem::exists(seen); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(shelltest::ReadText(seen), c.shell.folder.File("boards/zev.jed"));
    EXPECT_EQ(std::string(c.view->m_pProject->GetChain(1)->GetDevice(0)->GetFile()), "zev.jed");

    c.view->Rows().SelectRow(-1);
    c.view->ViewDataFile();
    EXPECT_EQ(NewBoxes().back(), "Please select a device.\r\n");
}

} // namespace
