/*
 * Drives the view's EditDevice on a real chain project while scripted dialogs stand in for the
 * user, then checks what landed in the chain, the grid rows and the document's modified flag. A
 * test sets the callbacks and results on the dialog object, calls EditDevice with a row number,
 * and the dialog records what it was shown before it applies the edit. EditDevice may open several
 * dialogs in one call, passing from one editor to another when the picked device or a Back result
 * asks for it. Rows count across both chains with a mark between them, so row 3 of the fixture is
 * the first device of the second chain.
 */
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "chain/IscActionList.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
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
        // The fields are copied before the edit runs, so the shown values are what EditDevice
        // filled in. The call counter also goes up first, which lets an edit callback read it as 1
        // on the first opening and 2 on the second.
        shownName = fields.name;
        shownUsercode = fields.usercode;
        shownFile = fields.dataFile;
        shownDescription = fields.description;
        ++calls;
        if (edit)
            edit(fields);
        // The result is read after the edit, so a callback can change the answer of the very call
        // it runs in. The JTAG-ISC picking test uses this to turn Cancel into OK on the second
        // opening.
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
    int FpgaLoaderWizard(XcfChainDev& record) override { return SetUp("wizard", record); }
    int MultiFlashProgrammerDialog(XcfChainDev& record) override { return SetUp("multi", record); }
    int TitledFpgaLoaderWizard(const chainview::FpgaLoaderSheet& sheet, XcfChainDev& record) override
    {
        // Both titles are joined with a bar, so an empty title still shows: root "The FPGA Loader"
        // with no title gives "The FPGA Loader|". The other two set-up editors leave this string
        // as it was.
        sheetTitles = sheet.rootTitle + "|" + sheet.title;
        return SetUp("wizard", record);
    }
    // Common body of the three set-up editors. The edit is applied to the record whatever the
    // result will be, so a test can tell a discarded copy from a chain device that was changed in
    // place.
    int SetUp(const char* which, XcfChainDev& record)
    {
        opened.push_back(which);
        // A null reference text becomes an empty string here, because a std::string must not be
        // assigned from a null pointer.
        setUpShownRef = record.GetRef() ? record.GetRef() : "";
        if (setUpEdit)
            setUpEdit(record);
        // Each opening takes one result from the front of the queue. An empty queue answers
        // Cancel, so an unexpected extra opening ends there and does not loop on Back.
        const int r = setUpResults.empty() ? chainview::kEditorCancel : setUpResults.front();
        if (!setUpResults.empty())
            setUpResults.pop_front();
        return r;
    }
    std::deque<int> setUpResults;
    std::function<void(XcfChainDev&)> setUpEdit;
    std::vector<std::string> opened;
    std::string sheetTitles, setUpShownRef;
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
        // The rows become 0 for 3256, 1 for k64, 2 for the mark between the chains and 3 for 1016.
        // Most edits go to row 1, whose device gets distinct values below so that a lost or
        // mixed-up field shows.
        XcfProject* p = c.Project({{"JTAG", {"3256", "k64"}}, {"ZEV", {"1016"}}});
        XcfChainDev* d = p->GetChain(0)->GetDevice(1);
        d->SetFamily("Kestro CPLD");
        d->SetFile("k64.jed");
        d->SetFileTime("2026-12-01 10:00");
        d->SetRef("U7");
        d->SetDeviceID(0x01234567);
        d->SetByteShiftControl(true);
        d->GetDeviceOption()->SetUSERCODE("0x0000ABCD");
        d->SetSVPFile(c.shell.folder.File("k64.svp").c_str());
        // The file has to exist on disk, since the Cancel test checks that it is deleted as well
        // as that the device forgets its path.
        shelltest::WriteText(c.shell.folder.File("k64.svp"), "stale");
        // The grid is built only after the device has its settings, so the rows start out in step
        // with the chain.
        c.view->RefreshView("", p);
    }
    // Looks the device up again on each call. An edit can put another object in the row's place,
    // and a pointer kept from before would then miss the result.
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
    // The dialog works on the bare digits: the stored 0x0000ABCD is shown as 0000ABCD, and the
    // typed 00001234 goes back into the device as 0x00001234.
    EXPECT_EQ(dialog.shownUsercode, "0000ABCD");
    EXPECT_EQ(dialog.shownDescription, "U7");
    EXPECT_STREQ(Edited()->GetOperation(), "Verify Only");
    EXPECT_STREQ(Edited()->GetDeviceOption()->GetUSERCODE(), "0x00001234");
    // What the dialog does not show stays the device's.
    EXPECT_EQ(Edited()->GetDeviceID(), 0x01234567u);
    EXPECT_TRUE(Edited()->GetByteShiftControl());
    EXPECT_STREQ(Edited()->GetFileTime(), "2026-12-01 10:00");
    EXPECT_STREQ(Edited()->GetRef(), "U7");
    EXPECT_EQ(c.view->Rows().GetItemText(1, "Operation"), "Verify Only");
    EXPECT_EQ(c.view->GetSelectedItem(), 1);
    EXPECT_TRUE(c.view->GetDocument().IsModified());
}

TEST_F(EditDevice, CancelKeepsTheSettingsButDropsTheStaleAlgorithmFile)
{
    dialog.result = chainview::kEditorCancel;
    // The edit still changes the dialog's fields, so the unchanged operation below shows that
    // Cancel throws those fields away.
    dialog.edit = [](chainview::DeviceInformation& f) { f.operation = "Erase Only"; };
    c.view->EditDevice(1, dialog);
    EXPECT_STRNE(Edited()->GetOperation(), "Erase Only");
    // The old algorithm file goes even on Cancel, both from the disk and from the device, but that
    // alone does not mark the document as modified.
    EXPECT_FALSE(std::filesystem::exists(c.shell.folder.File("k64.svp")));
    EXPECT_STREQ(Edited()->GetSVPFile(), "");
    EXPECT_FALSE(c.view->GetDocument().IsModified());
}

TEST_F(EditDevice, RowsWithoutAnEditAndRefusals)
{
    // With no row selected the call puts up a message and still returns true. The chain mark in
    // row 2 also returns true, and neither case opens a dialog.
    EXPECT_TRUE(c.view->EditDevice(-1, dialog));
    EXPECT_EQ(c.shell.ui.Texts("box").back(), "Please select a device.\r\n");
    EXPECT_TRUE(c.view->EditDevice(2, dialog)); // the chain mark
    EXPECT_EQ(dialog.calls, 0);

    // A ZEV device into the JTAG chain is refused before anything is stored.
    dialog.edit = [](chainview::DeviceInformation& f) {
        f.name = "1016";
        f.family = "Zev CPLD";
    };
    // The scripted dialog answers OK here, so the refusal comes from EditDevice's own check of the
    // entries against the chain. The device must keep its old name, not end up half changed.
    c.view->EditDevice(1, dialog);
    EXPECT_NE(c.shell.ui.Texts("box").back().find("Cannot mix"), std::string::npos) << c.shell.ui.Texts("box").back();
    EXPECT_STREQ(Edited()->GetName(), "k64");

    // A device of the second chain is edited in its own chain.
    dialog.edit = [](chainview::DeviceInformation& f) { f.operation = "Verify Only"; };
    c.view->EditDevice(3, dialog);
    EXPECT_STREQ(c.view->m_pProject->GetChain(1)->GetDevice(0)->GetOperation(), "Verify Only");
    // The device at the same position in the first chain is checked too, because an edit that took
    // the position but not the chain from the row would land there.
    EXPECT_STRNE(c.view->m_pProject->GetChain(0)->GetDevice(0)->GetOperation(), "Verify Only");
}

TEST_F(EditDevice, AJtagIscDeviceRoundTripsItsBypassBitsAndActions)
{
    XcfChainDev* d = c.view->m_pProject->GetChain(0)->GetDevice(0);
    d->SetName("JTAG-ISC");
    d->SetFamily("IEEE 1532");
    // The lengths match the texts they describe: 11 bits for the instruction 10110011101 and 2
    // bits for the bypass value 01.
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
    // The index counts from zero, so 1 selects PROGRAM, the same name as the operation set next.
    // The two must agree for the dialog to open on PROGRAM; the last part of the test breaks that
    // agreement on purpose.
    actions->SetSelectedAction(1);
    d->SetOperation("PROGRAM");
    c.view->RefreshView("", c.view->m_pProject);

    EXPECT_TRUE(c.view->EditDevice(0, dialog));
    EXPECT_EQ(dialog.iscCalls, 1);
    EXPECT_EQ(dialog.iscShownOperation, "PROGRAM");
    EXPECT_EQ(dialog.iscShownInstruction, "10110011101");
    // This pointer is used again after later EditDevice calls, so the test relies on OK in the
    // JTAG-ISC dialog writing into the existing device and not replacing the object.
    XcfChainDev* stored = c.view->m_pProject->GetChain(0)->GetDevice(0);
    EXPECT_STREQ(stored->GetByPass()->GetInstr(), "10110011101");
    EXPECT_STREQ(stored->GetByPass()->GetBypassVal(), "01");
    // Some values change form on this path even without an edit: the user code is stored without
    // its 0x prefix, an empty I/O state becomes HIGHZ, and the SVF vendor JTAG STANDARD becomes an
    // empty text.
    EXPECT_STREQ(stored->GetDeviceOption()->GetUSERCODE(), "0000ABCD");
    EXPECT_STREQ(stored->GetDeviceOption()->GetIOState(0), "HIGHZ");
    EXPECT_STREQ(stored->GetDeviceOption()->GetSVFVendor(), "");
    ASSERT_TRUE(stored->GetActionList());
    EXPECT_EQ(stored->GetActionList()->GetActionCount(), 2);
    EXPECT_STREQ(stored->GetOperation(), "PROGRAM");
    EXPECT_TRUE(c.view->GetDocument().IsModified());

    // The preload vector is read only as far as its length reaches, and a
    // short text reads as zeros.
    struct Preload {
        int length;
        const char* text;
        const char* stored;
    };
    // Length 12 keeps four hex digits, so 0xABCDEF12 becomes 0xABCD and not 0xABC. Length 16 also
    // needs four; 0xA has only one, and the result is 0x0000, not a padded 0x000A.
    for (const Preload& k : {Preload{12, "0xABCDEF12", "0xABCD"}, Preload{16, "0xA", "0x0000"}}) {
        stored->GetDeviceOption()->SetPreloadLength(k.length);
        stored->GetDeviceOption()->SetIOVector(k.text);
        c.view->EditDevice(0, dialog);
        EXPECT_STREQ(stored->GetDeviceOption()->GetIOVector(), k.stored) << k.text;
        EXPECT_EQ(stored->GetDeviceOption()->GetPreloadLength(), k.length);
    }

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
    // The JTAG-ISC dialog answers Cancel, yet the edit goes on: the changed device name in its
    // fields is what leads to the Device Information dialog. That dialog's own OK then stores the
    // device.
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

// A flash programmer row opens the set-up editor its name and access mode
// call for, on a copy: OK puts the copy in the row's place, Cancel leaves
// the chain and the document alone.
TEST_F(EditDevice, AFlashProgrammerOpensItsSetUpEditor)
{
    struct Case {
        const char* name;
        const char* access;
        const char* editor;
        const char* titles;
    };
    const Case cases[] = {
        {"Flash Programmer", "FPGA Loader Programming", "multi", ""},
        {"Flash Programmer", "JTAG", "wizard", "The Flash Programmer|Flash Programmer"},
        {"SPI Flash Programmer", "", "wizard", "The Flash Programmer|Flash Programmer"},
        {"FPGA Loader", "", "wizard", "The FPGA Loader|"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name + std::string(" ") + k.access);
        // Row 0 and row 1 belong to the first chain and row 2 is the mark, so the edited device is
        // row 3. The device in row 1 serves as a decoy.
        XcfProject* p = c.Project({{"JTAG", {"3256", "x"}}, {"JTAG", {"x"}}});
        XcfChainDev* d = p->GetChain(1)->GetDevice(0);
        d->SetName(k.name);
        d->SetRef("before");
        d->GetDeviceOption()->SetAccessMode(k.access);
        p->GetChain(0)->GetDevice(1)->SetName(k.name); // the same name and position in the first chain
        // The decoy is second in its chain, so its position is overwritten with 1 to equal that of
        // the edited device. Finding the row's device by name and position without its chain would
        // hit the decoy and change its reference text.
        p->GetChain(0)->GetDevice(1)->SetPos(1);
        p->GetChain(0)->GetDevice(1)->SetRef("first chain");
        c.view->RefreshView("", p);
        // The OK of the previous round left the document modified. Without this reset the check
        // after Cancel would fail from the second case on.
        c.view->GetDocument().SetModifiedFlag(false);
        dialog.opened.clear();
        dialog.sheetTitles.clear();
        dialog.setUpEdit = [](XcfChainDev& record) { record.SetRef("after"); };
        // The two results serve the two EditDevice calls below, Cancel first. The edit writes
        // "after" both times, so "before" in the chain after the first call, and again in the
        // second opening, shows that the editor had only a copy.
        dialog.setUpResults = {chainview::kEditorCancel, chainview::kEditorOk};

        EXPECT_TRUE(c.view->EditDevice(3, dialog));
        EXPECT_STREQ(c.view->m_pProject->GetChain(1)->GetDevice(0)->GetRef(), "before");
        EXPECT_FALSE(c.view->GetDocument().IsModified());

        c.view->EditDevice(3, dialog);
        EXPECT_EQ(dialog.opened, (std::vector<std::string>{k.editor, k.editor}));
        EXPECT_EQ(dialog.setUpShownRef, "before");
        EXPECT_EQ(dialog.sheetTitles, k.titles);
        const XcfChainDev* stored = c.view->m_pProject->GetChain(1)->GetDevice(0);
        EXPECT_STREQ(stored->GetRef(), "after");
        // The copy that replaces the device has to carry the row's position, as well as the edited
        // reference text.
        EXPECT_EQ(stored->GetPos(), 1);
        EXPECT_STREQ(c.view->m_pProject->GetChain(0)->GetDevice(1)->GetRef(), "first chain");
        EXPECT_EQ(c.view->GetSelectedItem(), 3);
        EXPECT_TRUE(c.view->GetDocument().IsModified());
        EXPECT_EQ(dialog.calls, 0);
    }
}

// Back in a set-up editor opens the Device Information dialog on the
// loader's CPLD or FPGA device alone; its OK stores that device.
TEST_F(EditDevice, BackInASetUpEditorGoesToTheDeviceInformationDialog)
{
    // The second name covers a loader whose CPLD has not been chosen: N/A is shown as an empty
    // name, while its family, package and reference text still come through.
    for (const char* cpldName : {"3256", "N/A"}) {
        SCOPED_TRACE(cpldName);
        XcfProject* p = c.Project({{"JTAG", {"Flash Programmer"}}});
        XcfChainDev* d = p->GetChain(0)->GetDevice(0);
        d->GetDeviceOption()->SetAccessMode("FPGA Loader Programming");
        d->SetOperation("Program");
        XcfFPGALoader loader;
        XcfChainDev* cpld = loader.NewCPLDDevice();
        cpld->SetName(cpldName);
        cpld->SetFamily("Kestro CPLD");
        cpld->SetPackage("PC44");
        cpld->SetRef("U5");
        d->SetFPGALoader(&loader);
        c.view->RefreshView("", p);
        // One Back and nothing more. The Device Information dialog that follows answers OK by
        // default, so the path is set-up editor, dialog, store.
        dialog.setUpResults = {chainview::kEditorBack};
        dialog.calls = 0;
        dialog.edit = [](chainview::DeviceInformation& f) {
            EXPECT_EQ(f.package, "PC44");
            EXPECT_EQ(f.family, "Kestro CPLD");
            EXPECT_EQ(f.operation, ""); // nothing of the chain device
            f.name = "3256";
        };
        c.view->EditDevice(0, dialog);
        EXPECT_EQ(dialog.calls, 1);
        EXPECT_EQ(dialog.shownName, std::string(cpldName) == "N/A" ? "" : cpldName);
        EXPECT_EQ(dialog.shownDescription, "U5");
        const XcfChainDev* stored = c.view->m_pProject->GetChain(0)->GetDevice(0);
        EXPECT_STREQ(stored->GetName(), "3256");
        EXPECT_STREQ(stored->GetRef(), "U5");
        // The stored device is now the plain CPLD, so the loader that the flash programmer carried
        // must be gone from it.
        EXPECT_EQ(stored->GetFPGALoader(), nullptr);
    }
}

// Picking a flash programmer in the Device Information dialog opens the
// wizard on the dialog's loader record when it holds one, else on the
// chain device; Back there reopens the dialog, and OK replaces the device.
TEST_F(EditDevice, PickingAFlashProgrammerInTheDeviceInformationDialog)
{
    // Lives on the test's stack and is handed over by address, so it has to outlast the EditDevice
    // call that uses it.
    XcfChainDev loaderRecord;
    loaderRecord.SetName("SPI Flash Programmer");
    loaderRecord.SetRef("from the dialog");
    dialog.result = chainview::kEditorCancel;
    dialog.edit = [&](chainview::DeviceInformation& f) {
        f.name = "SPI Flash Programmer";
        // The first opening gives no loader record, so the wizard works on the chain device and
        // answers Back. The dialog then opens a second time and supplies the record, and the
        // wizard's OK on it ends the edit.
        if (dialog.calls == 2)
            f.loaderRecord = &loaderRecord;
    };
    dialog.setUpResults = {chainview::kEditorBack, chainview::kEditorOk};
    dialog.setUpEdit = [](XcfChainDev& record) { record.SetName("SPI Flash Programmer"); };
    c.view->EditDevice(1, dialog);
    EXPECT_EQ(dialog.calls, 2);
    EXPECT_EQ(dialog.opened, (std::vector<std::string>{"wizard", "wizard"}));
    EXPECT_EQ(dialog.sheetTitles, "The Flash Programmer|Flash Programmer");
    EXPECT_EQ(dialog.setUpShownRef, "from the dialog");
    // The grid shows an SPI flash programmer under the common name.
    EXPECT_STREQ(Edited()->GetName(), "Flash Programmer");
    EXPECT_STREQ(Edited()->GetRef(), "from the dialog");
    // The loader record was never given a position here, so 2 must come from the row it replaces.
    EXPECT_EQ(Edited()->GetPos(), 2);
    EXPECT_EQ(c.view->Rows().GetItemText(1, "Device List"), "Flash Programmer");

    // Without a loader record the wizard gets the chain device and no title.
    dialog.calls = 0;
    // The edit callback from above is still set and renames the record, so finding 3256 in the
    // chain afterwards shows that Cancel dropped the wizard's changes.
    dialog.setUpResults = {chainview::kEditorCancel};
    dialog.edit = [](chainview::DeviceInformation& f) { f.name = "FPGA Loader"; };
    c.view->EditDevice(0, dialog);
    EXPECT_EQ(dialog.sheetTitles, "The FPGA Loader|");
    EXPECT_STREQ(c.view->m_pProject->GetChain(0)->GetDevice(0)->GetName(), "3256");
}

// Picking a JTAG-ISC device in the Device Information dialog goes on in
// the JTAG-ISC dialog, and picking a regular device there comes back.
TEST_F(EditDevice, PickingAJtagIscDeviceInTheDeviceInformationDialog)
{
    dialog.result = chainview::kEditorCancel;
    dialog.edit = [&](chainview::DeviceInformation& f) {
        // First opening: pick the JTAG-ISC device, with the dialog answering Cancel. Second
        // opening, after the JTAG-ISC dialog has picked 3256: choose an operation and answer OK,
        // which stores the device.
        if (dialog.calls == 1) {
            f.name = "JTAG-ISC";
            f.family = "IEEE 1532";
        } else {
            dialog.result = chainview::kEditorOk;
            f.operation = "Verify Only";
        }
    };
    std::string iscShownName, iscShownFamily;
    dialog.iscResult = chainview::kEditorCancel;
    dialog.iscEdit = [&](chainview::JtagIscFields& f) {
        iscShownName = f.name;
        iscShownFamily = f.family;
        f.name = "3256";
        f.family = "Kestro CPLD";
        f.reference = "U8";
    };
    c.view->EditDevice(1, dialog);
    EXPECT_EQ(iscShownName, "JTAG-ISC");
    EXPECT_EQ(iscShownFamily, "IEEE 1532");
    EXPECT_EQ(dialog.calls, 2);
    EXPECT_EQ(dialog.shownName, "3256");
    EXPECT_EQ(dialog.shownDescription, "U8");
    EXPECT_STREQ(Edited()->GetName(), "3256");
    EXPECT_STREQ(Edited()->GetOperation(), "Verify Only");

    // OK in the JTAG-ISC dialog stores it into the row's device.
    dialog.calls = 0;
    // The callback above switched the result to OK during the first edit, so it is set back.
    // Picking JTAG-ISC has to lead on to the next dialog without an OK.
    dialog.result = chainview::kEditorCancel;
    dialog.edit = [](chainview::DeviceInformation& f) {
        f.name = "JTAG-ISC";
        f.family = "IEEE 1532";
    };
    dialog.iscResult = chainview::kEditorOk;
    dialog.iscEdit = [&](chainview::JtagIscFields& f) {
        iscShownName = f.name;
        iscShownFamily = f.family;
        // The length of 3 matches the three bits of the instruction 101 entered with it.
        f.irLength = 3;
        f.bypassInstruction = "101";
    };
    c.view->EditDevice(1, dialog);
    EXPECT_STREQ(Edited()->GetName(), "JTAG-ISC");
    EXPECT_STREQ(Edited()->GetFamily(), "IEEE 1532");
    EXPECT_STREQ(Edited()->GetByPass()->GetInstr(), "101");

    // The name "JTAG-ISC" of another family fills nothing in: the dialog
    // starts on the generic device.
    dialog.edit = [](chainview::DeviceInformation& f) { f.name = "JTAG-ISC"; };
    c.view->EditDevice(0, dialog);
    EXPECT_EQ(iscShownName, "JTAG-ISC");
    // The captured family was IEEE 1532 after the previous edit, so the new value also proves that
    // the JTAG-ISC dialog opened again for this row.
    EXPECT_EQ(iscShownFamily, "Generic JTAG Device");
}

} // namespace
