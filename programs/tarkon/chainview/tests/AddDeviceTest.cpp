/*
 * Tests adding a device to the chain view, from the first dialog to the grid rows, the selection
 * and the modified flag. ScriptedEditors stands in for the dialogs: queued results say how each
 * one closes, and its lists and counter record what was opened. The AddDevice fixture owns a shell
 * with a view, and its tests build a project, select a row, call OnAddDevice and compare the rows
 * as text. Queues are used up as dialogs open, so a test refills them before another call that
 * must not end in OK.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/DeviceEditors.h"
#include "programs/tarkon/chainview/tests/ChainViewTestSupport.h"

namespace {

using Names = std::vector<std::string>;

// The Device Information dialog as the user fills it: each call takes the
// next result; OK fills the device picked.
struct ScriptedEditors : chainview::DeviceEditors {
    // The fields are filled whatever the result, Cancel included. That matters because the view
    // reads the name after a Cancel: "3256" then adds nothing, while a flash programmer or
    // JTAG-ISC name goes on to its own dialog. With an empty queue the dialog closes with OK.
    int DeviceInformationDialog(chainview::DeviceInformation& fields) override
    {
        ++calls;
        const int result = results.empty() ? chainview::kEditorOk : results.front();
        if (!results.empty())
            results.pop_front();
        fields.name = name;
        fields.family = family;
        fields.operation = "Erase,Program,Verify";
        fields.irLength = 8;
        fields.bypassInstruction = "11111111";
        return result;
    }
    // The name and family are recorded as they arrive, before the fields change, so a test can see
    // what the view passed in. The 4-bit bypass and "U1" differ from the first dialog's values and
    // show which dialog a stored value came from.
    int JtagIscDialog(chainview::JtagIscFields& fields) override
    {
        iscShown.push_back(fields.name + "/" + fields.family);
        fields.irLength = 4;
        fields.bypassInstruction = "1111";
        fields.reference = "U1";
        return iscResult;
    }
    int iscResult = chainview::kEditorOk;
    std::vector<std::string> iscShown;
    int FpgaLoaderWizard(XcfChainDev& record) override { return SetUp(record, "wizard"); }
    int MultiFlashProgrammerDialog(XcfChainDev& record) override { return SetUp(record, "multi"); }
    // Shared by both flash programmer dialogs; the label tells them apart in opened. The record is
    // renamed even on Cancel, so a device picked as "FPGA Loader" appears in the grid as "Flash
    // Programmer".
    int SetUp(XcfChainDev& record, const char* which)
    {
        opened.push_back(which);
        const int result = setUpResults.empty() ? chainview::kEditorOk : setUpResults.front();
        if (!setUpResults.empty())
            setUpResults.pop_front();
        record.SetName("Flash Programmer");
        return result;
    }
    std::deque<int> setUpResults;
    std::vector<std::string> opened;
    std::deque<int> results;
    // The default pick is a regular device, which goes in straight from the first dialog with OK.
    std::string name = "3256";
    std::string family = "Kestro CPLD";
    int calls = 0;
};

class AddDevice : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on a shell that did
    // not load.
    void SetUp() override { ASSERT_TRUE(c.loaded); }
    void Show(std::initializer_list<std::pair<const char*, std::initializer_list<const char*>>> chains)
    {
        c.Project(chains);
        c.view->RefreshView("", c.view->m_pProject);
    }
    // Joins the index and the device cell of each grid row. A chain mark has no index and reads
    // ":CHAIN-MARK", and numbering starts again at 1 below it.
    Names Rows() const
    {
        Names rows;
        for (int r = 0; r < c.view->Rows().GetItemCount(); ++r)
            rows.push_back(c.view->Rows().GetItemText(r, "Index") + ":" + c.view->Rows().GetItemText(r, "Device List"));
        return rows;
    }
    chainviewtest::ChainViewShell c;
    ScriptedEditors editors;
};

TEST_F(AddDevice, IntoAnEmptyWindowMakesAProjectOfTheDevicesInterface)
{
    // No project exists yet, so the chain's interface has to come from the picked device: this
    // family must give a ZEV chain, not a JTAG one.
    editors.name = "1016";
    editors.family = "Zev CPLD";
    c.view->OnAddDevice(editors);
    ASSERT_TRUE(c.view->m_pProject);
    EXPECT_STREQ(c.view->m_pProject->GetVersion(), "18.0.2");
    ASSERT_EQ(c.view->m_pProject->GetChainCount(), 1);
    EXPECT_STREQ(c.view->m_pProject->GetChain(0)->GetComm(), "ZEV");
    EXPECT_EQ(Rows(), (Names{"1:1016"}));
    EXPECT_EQ(c.view->GetSelectedItem(), 0);
    EXPECT_TRUE(c.view->GetDocument().IsModified());
}

TEST_F(AddDevice, ThePlacementFollowsTheSelection)
{
    // Rows count from 0 and include marks, and -1 means no selection. In the first case row 2 is
    // the third device, so the new one lands in row 3 with index 4.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::vector<const char*>>> chains;
        int selected;
        Names rows;
        int selectedAfter;
    };
    // The selection need not end on the new device. In the third case the mark is row 1 and the
    // device goes to the end of the chain, row 4, but row 2, the first below the mark, is
    // selected.
    const Case cases[] = {
        {"after the third of five", {{"JTAG", {"k64", "k64", "k64", "k64", "k64"}}}, 2,
         {"1:k64", "2:k64", "3:k64", "4:3256", "5:k64", "6:k64"}, 3},
        {"no selection: end of the second chain", {{"ZEV", {"1016"}}, {"JTAG", {"k64"}}}, -1,
         {"1:1016", ":CHAIN-MARK", "1:k64", "2:3256"}, 3},
        {"below a mark: end of the chain below", {{"ZEV", {"1016"}}, {"JTAG", {"k64", "k64"}}}, 1,
         {"1:1016", ":CHAIN-MARK", "1:k64", "2:k64", "3:3256"}, 2},
        {"a last mark: the empty chain", {{"ZEV", {"1016"}}, {"JTAG", {}}}, 1, {"1:1016", ":CHAIN-MARK", "1:3256"}, 2},
        // Not the empty chain above the mark, which would show the device
        // above it (and refuse it there for its interface).
        {"a last mark: the chain it opens", {{"ZEV", {}}, {"JTAG", {}}}, 0, {":CHAIN-MARK", "1:3256"}, 1},
    };
    for (const Case& k : cases) {
        auto* project = new XcfProject();
        for (const auto& [comm, names] : k.chains) {
            XcfChain* chain = project->NewChain();
            chain->SetComm(comm);
            for (const char* n : names) {
                XcfChainDev* d = chain->NewDevice();
                // The count is read after NewDevice, so it includes the new device and positions
                // start at 1.
                d->SetPos(static_cast<uint16_t>(chain->GetDeviceCount()));
                d->SetName(n);
            }
        }
        // The view is shared by all cases, so the previous case's project is deleted before the
        // next takes its place.
        delete c.view->m_pProject;
        c.view->m_pProject = project;
        c.view->RefreshView("", project);
        c.view->Rows().SelectRow(k.selected);
        // The result queue is empty throughout this test, so the dialog closes with OK every time.
        c.view->OnAddDevice(editors);
        // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the case
        // name tells which one failed.
        EXPECT_EQ(Rows(), k.rows) << k.name;
        EXPECT_EQ(c.view->GetSelectedItem(), k.selectedAfter) << k.name;
    }
}

TEST_F(AddDevice, CancelBackAndRefusalsBeforeTheDialog)
{
    Show({{"JTAG", {"k64"}}});
    editors.results = {chainview::kEditorCancel};
    c.view->OnAddDevice(editors);
    EXPECT_EQ(Rows(), (Names{"1:k64"}));
    EXPECT_FALSE(c.view->GetDocument().IsModified());
    // A plain Cancel must also be silent: no message box appears.
    EXPECT_TRUE(c.shell.ui.Texts("box").empty());

    // "< Back" starts again from the Device Information dialog.
    editors.calls = 0;
    editors.results = {chainview::kEditorBack, chainview::kEditorOk};
    c.view->OnAddDevice(editors);
    // Two calls but one new row: the round ended by Back must leave nothing in the chain.
    EXPECT_EQ(editors.calls, 2);
    EXPECT_EQ(Rows(), (Names{"1:k64", "2:3256"}));

    editors.calls = 0;
    c.view->m_pProject->GetOptions()->SetProgramMode("SERIAL");
    c.view->OnAddDevice(editors);
    // A count of 0 shows that the refusal comes before the dialog opens; the message alone would
    // not prove that.
    EXPECT_EQ(editors.calls, 0);
    EXPECT_EQ(c.shell.ui.Texts("box").back(), "Support only one (1) device on Serial mode in this version.\r\n");
}

TEST_F(AddDevice, AFlashProgrammerGoesInThroughItsSetUpDialog)
{
    Show({{"JTAG", {"k64", "k64", "k64"}}});
    c.view->Rows().SelectRow(2);
    editors.name = "FPGA Loader";
    editors.results = {chainview::kEditorCancel}; // the dialog hands over to the set-up
    c.view->OnAddDevice(editors);
    // With a device row selected the wizard opens. The same kind of pick below a chain mark opens
    // the multiple dialog instead.
    EXPECT_EQ(editors.opened, (Names{"wizard"}));
    EXPECT_EQ(Rows(), (Names{"1:k64", "2:k64", "3:k64", "4:Flash Programmer"}));
    EXPECT_TRUE(c.view->GetDocument().IsModified());
}

TEST_F(AddDevice, ACancelledSetUpChangesNothingAndBackStartsAgain)
{
    Show({{"JTAG", {"k64"}}});
    editors.name = "Flash Programmer";
    editors.results = {chainview::kEditorCancel};
    // Both queues say Cancel, but with different effects: the first hands over to the set-up
    // dialog, the second abandons the device.
    editors.setUpResults = {chainview::kEditorCancel};
    c.view->Rows().SelectRow(0);
    c.view->OnAddDevice(editors);
    EXPECT_EQ(Rows(), (Names{"1:k64"}));
    EXPECT_FALSE(c.view->GetDocument().IsModified());

    // Back: an empty Device Information dialog again, then one entry.
    editors.calls = 0;
    editors.results = {chainview::kEditorCancel, chainview::kEditorCancel};
    // Back in the set-up leads to a second Device Information dialog, whose Cancel hands over
    // again, and the OK then adds one entry. Hence two calls and a single new row.
    editors.setUpResults = {chainview::kEditorBack, chainview::kEditorOk};
    c.view->OnAddDevice(editors);
    EXPECT_EQ(editors.calls, 2);
    EXPECT_EQ(Rows(), (Names{"1:k64", "2:Flash Programmer"}));

    // In an empty window a cancelled set-up leaves no project behind.
    chainview::CMyListView empty(c.shell.context, c.state, &c.requests);
    // A second view on the same shell and state starts without a project, which the fixture's view
    // can no longer show at this point.
    empty.InitColumns();
    editors.results = {chainview::kEditorCancel};
    editors.setUpResults = {chainview::kEditorCancel};
    empty.OnAddDevice(editors);
    // Null, not an empty project: whatever is prepared for the set-up dialog must not stay behind
    // in the view.
    EXPECT_EQ(empty.m_pProject, nullptr);
}

TEST_F(AddDevice, BelowAMarkAFlashProgrammerOpensTheMultipleDialog)
{
    Show({{"ZEV", {"1016"}}, {"JTAG", {"k64"}}});
    // Row 1 is the mark, so the device belongs to the chain below and goes to its end, after the
    // device already there.
    c.view->Rows().SelectRow(1);
    editors.name = "Flash Programmer";
    editors.results = {chainview::kEditorCancel};
    c.view->OnAddDevice(editors);
    EXPECT_EQ(editors.opened, (Names{"multi"}));
    EXPECT_EQ(Rows(), (Names{"1:1016", ":CHAIN-MARK", "1:k64", "2:Flash Programmer"}));
}

// The generic JTAG-ISC device, picked in the Device Information dialog,
// opens its dialog on the generic device and goes in by that name.
TEST_F(AddDevice, TheGenericJtagIscDeviceKeepsItsNameInItsDialog)
{
    editors.name = "JTAG-ISC";
    editors.family = "Generic JTAG Device";
    editors.results = {chainview::kEditorCancel};
    c.view->OnAddDevice(editors);
    // The dialog must receive the generic name and family unchanged, and the row below must carry
    // the same name.
    EXPECT_EQ(editors.iscShown, (Names{"JTAG-ISC/Generic JTAG Device"}));
    EXPECT_EQ(Rows(), (Names{"1:JTAG-ISC"}));
}

// A JTAG-ISC device picked in the Device Information dialog goes in
// through the JTAG-ISC dialog, by the placement and rules of the entries
// that are not regular devices.
TEST_F(AddDevice, AJtagIscDeviceGoesInThroughItsDialog)
{
    // A null refusal means the device must go in; otherwise the text is the message expected while
    // the rows stay unchanged.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::vector<const char*>>> chains; // none: an empty window
        int selected;
        Names rows;
        const char* refusal;
    };
    // The ZEV case still expects the JTAG-ISC dialog to have been shown, as the loop checks that
    // for every case. The refusal for a mixed interface therefore comes after the dialog, unlike
    // the one for serial mode.
    const Case cases[] = {
        {"an empty window", {}, -1, {"1:JTAG-ISC"}, nullptr},
        {"after the selected device", {{"JTAG", {"k64", "k64"}}}, 0, {"1:k64", "2:JTAG-ISC", "3:k64"}, nullptr},
        {"an empty working chain", {{"JTAG", {}}}, -1, {"1:JTAG-ISC"}, nullptr},
        {"below a mark", {{"ZEV", {"1016"}}, {"JTAG", {"k64"}}}, 1, {"1:1016", ":CHAIN-MARK", "1:k64", "2:JTAG-ISC"},
         nullptr},
        {"a last mark", {{"ZEV", {}}, {"JTAG", {}}}, 0, {":CHAIN-MARK", "1:JTAG-ISC"}, nullptr},
        {"a ZEV chain", {{"ZEV", {"1016"}}}, 0, {"1:1016"}, "Cannot mix JTAG devices into ZEV chain.\r\n"},
    };
    editors.name = "JTAG-ISC";
    editors.family = "IEEE 1532";
    editors.results = {};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        delete c.view->m_pProject;
        // A case without chains leaves the pointer null, which is what makes the window empty.
        // Deleting null is allowed, so the first round needs no check.
        c.view->m_pProject = nullptr;
        if (!k.chains.empty()) {
            auto* project = new XcfProject();
            for (const auto& [comm, names] : k.chains) {
                XcfChain* chain = project->NewChain();
                chain->SetComm(comm);
                for (const char* n : names) {
                    XcfChainDev* d = chain->NewDevice();
                    d->SetPos(static_cast<uint16_t>(chain->GetDeviceCount()));
                    d->SetName(n);
                }
            }
            c.view->m_pProject = project;
        }
        c.view->RefreshView("", c.view->m_pProject);
        c.view->Rows().SelectRow(k.selected);
        // Cleared every round, as the check below compares the whole list and an entry from the
        // previous case would fail it.
        editors.iscShown.clear();
        editors.results = {chainview::kEditorCancel};
        c.view->OnAddDevice(editors);
        EXPECT_EQ(editors.iscShown, (Names{"JTAG-ISC/IEEE 1532"}));
        EXPECT_EQ(Rows(), k.rows);
        if (k.refusal) {
            ASSERT_FALSE(c.shell.ui.Texts("box").empty());
            EXPECT_EQ(c.shell.ui.Texts("box").back(), k.refusal);
            // A refused device is in no chain, so the search and the checks on its fields are
            // skipped.
            continue;
        }
        // The new device's chain and position differ from case to case, so it is found by name; no
        // case starts with a device of that name.
        const XcfChainDev* added = nullptr;
        for (int ch = 0; ch < c.view->m_pProject->GetChainCount(); ++ch)
            for (int d = 0; d < c.view->m_pProject->GetChain(ch)->GetDeviceCount(); ++d)
                if (std::string(c.view->m_pProject->GetChain(ch)->GetDevice(d)->GetName()) == "JTAG-ISC")
                    added = c.view->m_pProject->GetChain(ch)->GetDevice(d);
        // Must be fatal, since the next lines dereference the pointer.
        ASSERT_TRUE(added);
        // "1111" is the JTAG-ISC dialog's bypass. The first dialog's "11111111" here would mean
        // that the later entry was ignored.
        EXPECT_STREQ(added->GetByPass()->GetInstr(), "1111");
        EXPECT_STREQ(added->GetRef(), "U1");
        // An existing first chain keeps its interface, ZEV included; an empty window gets a JTAG
        // chain.
        EXPECT_STREQ(c.view->m_pProject->GetChain(0)->GetComm(), k.chains.empty() ? "JTAG" : k.chains[0].first);
    }

    // A cancelled JTAG-ISC dialog adds nothing, and an empty window keeps
    // no project.
    delete c.view->m_pProject;
    c.view->m_pProject = nullptr;
    c.view->RefreshView("", nullptr);
    // The cases above may leave the document modified, so the flag is reset; otherwise the last
    // check could fail for a change made earlier.
    c.view->GetDocument().SetModifiedFlag(false);
    editors.iscResult = chainview::kEditorCancel;
    editors.results = {chainview::kEditorCancel};
    c.view->OnAddDevice(editors);
    EXPECT_EQ(c.view->m_pProject, nullptr);
    EXPECT_FALSE(c.view->GetDocument().IsModified());
}

} // namespace
