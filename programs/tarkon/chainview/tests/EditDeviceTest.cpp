#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "chain/IscActionList.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/DeviceEditors.h"
#include "programs/tarkon/chainview/tests/ChainViewTestSupport.h"

namespace {

// The dialog as the user answers it: what it showed is kept, the edit is
// applied, then OK or Cancel.
struct EditingDialog : chainview::DeviceEditors {
    int DeviceInformationDialog(chainview::DeviceInformation& fields) override
    {
        shownName = fields.name;
        shownUsercode = fields.usercode;
        shownFile = fields.dataFile;
        shownDescription = fields.description;
        ++calls;
        if (edit)
            edit(fields);
        return result;
    }
    int JtagIscDialog(chainview::JtagIscFields& fields) override
    {
        ++iscCalls;
        iscShownOperation = fields.operation;
        iscShownInstruction = fields.bypassInstruction;
        if (iscEdit)
            iscEdit(fields);
        return iscResult;
    }
    int FpgaLoaderWizard(XcfChainDev&) override { return chainview::kEditorCancel; }
    int MultiFlashProgrammerDialog(XcfChainDev&) override { return chainview::kEditorCancel; }
    int result = chainview::kEditorOk;
    int iscResult = chainview::kEditorOk;
    std::function<void(chainview::JtagIscFields&)> iscEdit;
    std::string iscShownOperation, iscShownInstruction;
    int iscCalls = 0;
    std::function<void(chainview::DeviceInformation&)> edit;
    std::string shownName, shownUsercode, shownFile, shownDescription;
    int calls = 0;
};

class EditDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(c.loaded);
        XcfProject* p = c.Project({{"JTAG", {"3256", "k64"}}, {"ZEV", {"1016"}}});
        XcfChainDev* d = p->GetChain(0)->GetDevice(1);
        d->SetFamily("Kestro CPLD");
        d->SetFile("k64.jed");
        d->SetRef("U7");
        d->SetDeviceID(0x01234567);
        d->SetByteShiftControl(true);
        d->GetDeviceOption()->SetUSERCODE("0x0000ABCD");
        d->SetSVPFile(c.shell.folder.File("k64.svp").c_str());
        shelltest::WriteText(c.shell.folder.File("k64.svp"), "stale");
        c.view->RefreshView("", p);
    }
    XcfChainDev* Edited() const { return c.view->m_pProject->GetChain(0)->GetDevice(1); }
    chainviewtest::ChainViewShell c;
    EditingDialog dialog;
};

TEST_F(EditDevice, TheDialogShowsTheRowsDeviceAndOkStoresItsEntries)
{
    dialog.edit = [](chainview::DeviceInformation& f) {
        f.operation = "Verify Only";
        f.usercode = "00001234";
    };
    EXPECT_TRUE(c.view->EditDevice(1, dialog));
    EXPECT_EQ(dialog.shownName, "k64");
    EXPECT_EQ(dialog.shownFile, "k64.jed");
    EXPECT_EQ(dialog.shownUsercode, "0000ABCD");
    EXPECT_EQ(dialog.shownDescription, "U7");
    EXPECT_STREQ(Edited()->GetOperation(), "Verify Only");
    EXPECT_STREQ(Edited()->GetDeviceOption()->GetUSERCODE(), "0x00001234");
    // What the dialog does not show stays the device's.
    EXPECT_EQ(Edited()->GetDeviceID(), 0x01234567u);
    EXPECT_TRUE(Edited()->GetByteShiftControl());
    EXPECT_STREQ(Edited()->GetRef(), "U7");
    EXPECT_EQ(c.view->Rows().GetItemText(1, "Operation"), "Verify Only");
    EXPECT_EQ(c.view->GetSelectedItem(), 1);
    EXPECT_TRUE(c.view->GetDocument().IsModified());
}

TEST_F(EditDevice, CancelKeepsTheSettingsButDropsTheStaleAlgorithmFile)
{
    dialog.result = chainview::kEditorCancel;
    dialog.edit = [](chainview::DeviceInformation& f) { f.operation = "Erase Only"; };
    c.view->EditDevice(1, dialog);
    EXPECT_STRNE(Edited()->GetOperation(), "Erase Only");
    EXPECT_FALSE(std::filesystem::exists(c.shell.folder.File("k64.svp")));
    EXPECT_STREQ(Edited()->GetSVPFile(), "");
    EXPECT_FALSE(c.view->GetDocument().IsModified());
}

TEST_F(EditDevice, RowsWithoutAnEditAndRefusals)
{
    EXPECT_TRUE(c.view->EditDevice(-1, dialog));
    EXPECT_EQ(c.shell.ui.Texts("box").back(), "Please select a device.\r\n");
    EXPECT_TRUE(c.view->EditDevice(2, dialog)); // the chain mark
    EXPECT_EQ(dialog.calls, 0);

    // A ZEV device into the JTAG chain is refused before anything is stored.
    dialog.edit = [](chainview::DeviceInformation& f) {
        f.name = "1016";
        f.family = "Zev CPLD";
    };
    c.view->EditDevice(1, dialog);
    EXPECT_NE(c.shell.ui.Texts("box").back().find("Cannot mix"), std::string::npos) << c.shell.ui.Texts("box").back();
    EXPECT_STREQ(Edited()->GetName(), "k64");

    // A device of the second chain is edited in its own chain.
    dialog.edit = [](chainview::DeviceInformation& f) { f.operation = "Verify Only"; };
    c.view->EditDevice(3, dialog);
    EXPECT_STREQ(c.view->m_pProject->GetChain(1)->GetDevice(0)->GetOperation(), "Verify Only");
    EXPECT_STRNE(c.view->m_pProject->GetChain(0)->GetDevice(0)->GetOperation(), "Verify Only");

    // A flash programmer needs editors of its own.
    c.view->m_pProject->GetChain(0)->GetDevice(0)->SetName("FPGA Loader");
    c.view->RefreshView("", c.view->m_pProject);
    const int before = dialog.calls;
    EXPECT_FALSE(c.view->EditDevice(0, dialog));
    EXPECT_EQ(dialog.calls, before);
}

TEST_F(EditDevice, AJtagIscDeviceRoundTripsItsBypassBitsAndActions)
{
    XcfChainDev* d = c.view->m_pProject->GetChain(0)->GetDevice(0);
    d->SetName("JTAG-ISC");
    d->SetFamily("IEEE 1532");
    d->GetByPass()->SetInstrLen(11);
    std::string instr = "10110011101";
    d->GetByPass()->SetInstr(instr.data());
    d->GetByPass()->SetBypassLen(2);
    std::string value = "01";
    d->GetByPass()->SetBypassVal(value.data());
    d->GetDeviceOption()->SetUSERCODE("0x0000ABCD");
    d->GetDeviceOption()->SetIOState(0, "");
    d->GetDeviceOption()->SetSVFVendor("JTAG STANDARD");
    IscActionList* actions = d->NewActionList();
    actions->NewAction()->SetActionName("VERIFY");
    actions->NewAction()->SetActionName("PROGRAM");
    actions->SetSelectedAction(1);
    d->SetOperation("PROGRAM");
    c.view->RefreshView("", c.view->m_pProject);

    EXPECT_TRUE(c.view->EditDevice(0, dialog));
    EXPECT_EQ(dialog.iscCalls, 1);
    EXPECT_EQ(dialog.iscShownOperation, "PROGRAM");
    EXPECT_EQ(dialog.iscShownInstruction, "10110011101");
    XcfChainDev* stored = c.view->m_pProject->GetChain(0)->GetDevice(0);
    EXPECT_STREQ(stored->GetByPass()->GetInstr(), "10110011101");
    EXPECT_STREQ(stored->GetByPass()->GetBypassVal(), "01");
    EXPECT_STREQ(stored->GetDeviceOption()->GetUSERCODE(), "0000ABCD");
    EXPECT_STREQ(stored->GetDeviceOption()->GetIOState(0), "HIGHZ");
    EXPECT_STREQ(stored->GetDeviceOption()->GetSVFVendor(), "");
    ASSERT_TRUE(stored->GetActionList());
    EXPECT_EQ(stored->GetActionList()->GetActionCount(), 2);
    EXPECT_STREQ(stored->GetOperation(), "PROGRAM");
    EXPECT_TRUE(c.view->GetDocument().IsModified());

    // An operation that is not the selected action opens as Bypass alone.
    stored->SetOperation("ERASE");
    c.view->EditDevice(0, dialog);
    EXPECT_EQ(dialog.iscShownOperation, "Bypass");
    EXPECT_EQ(stored->GetActionList()->GetActionCount(), 1);
    EXPECT_STREQ(stored->GetOperation(), "Bypass");
}

TEST_F(EditDevice, PickingAnotherDeviceInTheJtagIscDialogGoesOnInTheDeviceInformationDialog)
{
    XcfChainDev* d = c.view->m_pProject->GetChain(0)->GetDevice(0);
    d->SetName("JTAG-ISC");
    c.view->RefreshView("", c.view->m_pProject);
    dialog.iscResult = chainview::kEditorCancel;
    dialog.iscEdit = [](chainview::JtagIscFields& f) {
        f.name = "3256";
        f.family = "Kestro CPLD";
        f.reference = "U9";
    };
    dialog.edit = [](chainview::DeviceInformation& f) { f.operation = "Verify Only"; };
    c.view->EditDevice(0, dialog);
    EXPECT_EQ(dialog.shownName, "3256");
    EXPECT_EQ(dialog.shownDescription, "U9"); // the reference text as the description
    EXPECT_STREQ(c.view->m_pProject->GetChain(0)->GetDevice(0)->GetName(), "3256");
    EXPECT_STREQ(c.view->m_pProject->GetChain(0)->GetDevice(0)->GetRef(), "U9");
}

} // namespace
