/*
 * Runs the Add Device command in passes. A pass turns the grid selection into a target, lets the
 * user pick a device, tests the mixing rules and only then opens a slot in the chain. Three kinds
 * of entry share this path and differ in which further dialog they need and how their slot is
 * filled. If no project is open, one is made on the way, and it is taken back if the pass ends
 * early.
 */
#include <memory>
#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/chainview/DeviceEditors.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"

namespace chainview {

namespace {

// Regular is filled from the device dialog alone, Isc from a second dialog's fields, and Loader
// from a record that its set-up dialog fills and that is copied whole into the slot.
enum class EntryKind { Regular, Isc, Loader };

// Where the new entry goes: the placement, the receiving chain and, after
// a selected device, that device's position.
struct Target {
    Placement placement = Placement::NewProject;
    int chain = 0;
    // A device position, which counts from 1, not a list index. It is read only for AfterSelected.
    int position = 0;
};

// A new empty slot for the entry; its position is set, the following
// devices move one up.
XcfChainDev* NewSlot(XcfChain& chain, const Target& target)
{
    XcfChainDev* slot = nullptr;
    int position = 1;
    if (target.placement == Placement::AfterSelected) {
        slot = chain.AddNewDevice(target.position);
        position = target.position + 1;
    } else if (chain.GetDeviceCount() == 0) {
        // The first device of an empty chain takes position 1, the starting value above.
        slot = chain.InsertNewDevice(1);
    } else {
        // A working chain and a chain below a mark both take the entry at their end: a last
        // position of 4 gives the new slot 5.
        const int last = chain.GetLastDevice()->GetPos();
        slot = chain.AddNewDevice(last);
        position = last + 1;
    }
    slot->SetPos(static_cast<uint16_t>(position));
    return slot;
}

} // namespace

void CMyListView::OnAddDevice()
{
    if (!m_editors)
        return;
    // "< Back" of a set-up dialog starts the command over.
    while (AddDeviceAttempt()) {}
}

// True only asks for another pass. Success, cancel and refusal all return false.
bool CMyListView::AddDeviceAttempt()
{
    if (m_pProject) {
        m_strProgramMode = Text(m_pProject->GetOptions()->GetProgramMode());
        if (!CheckProgramModeRules())
            return false;
    }
    const int selected = GetSelectedItem();
    const int rowCount = m_rows.GetItemCount();
    Target target;
    if (m_pProject) {
        const ChainRows::Row* row = m_rows.GetRow(selected);
        if (!row) {
            target.placement = Placement::WorkingChain;
            // With two chains the second one, index 1, is the working chain.
            target.chain = m_pProject->GetChainCount() == 2 ? 1 : 0;
        } else if (row->device < 0) {
            // The chain mark opens the chain below it.
            const ChainRows::Row* below = m_rows.GetRow(selected + 1);
            target.placement = below ? Placement::BelowMarkWithDevices : Placement::BelowMarkEmptyChain;
            target.chain = below ? below->chain : row->chain;
        } else {
            target.placement = Placement::AfterSelected;
            target.chain = row->chain;
            XcfChain* chain = m_pProject->GetChain(row->chain);
            XcfChainDev* device = chain ? chain->GetDevice(row->device) : nullptr;
            if (!device)
                return false;
            target.position = device->GetPos();
        }
        XcfChain* receiving = m_pProject->GetChain(target.chain);
        // A mark with no row below it must stand for an empty chain. This is tested before the
        // first dialog opens, so nothing needs undoing.
        if (!receiving || (target.placement == Placement::BelowMarkEmptyChain && receiving->GetDeviceCount() > 0))
            return false;
    }

    DeviceInfoFields dialog;
    const int result = m_editors->RunDeviceInformation(dialog);
    EntryKind kind = EntryKind::Regular;
    // Cancel does not always end the command: the name and family left in the dialog can call for
    // another editor. A cancel with any other device falls through to the last branch.
    if (result == kEditorCancel && IsFlashProgrammerName(dialog.name.c_str()))
        kind = EntryKind::Loader;
    else if (result == kEditorCancel && (dialog.name == "JTAG-ISC" || dialog.family == "IEEE 1532"))
        kind = EntryKind::Isc;
    else if (result != kEditorOk)
        return false;

    JtagIscFields isc;
    if (kind == EntryKind::Isc) {
        FillJtagIscForPicked(isc, dialog.family, dialog.name);
        if (m_editors->RunJtagIscDeviceInformation(isc) != kEditorOk)
            return false;
    }
    const NewDeviceEntry entry{kind == EntryKind::Regular, dialog.comm, dialog.accessMode};

    // A project made here lives only once the entry is in it.
    std::unique_ptr<XcfProject> made;
    // The view's pointer is lent to the new project so that the rules can run on it, while made
    // stays its owner. The default target, chain 0, is the chain just created.
    if (!m_pProject) {
        made.reset(NewProjectWithDefaults());
        made->NewChain();
        m_pProject = made.get();
    }
    auto dropMade = [&] {
        if (made) {
            // The view's pointer is cleared before the project is deleted, so it never dangles.
            // With a project that was already open, this does nothing.
            m_pProject = nullptr;
            made.reset();
        }
    };
    XcfChain* chain = m_pProject->GetChain(target.chain);
    // The set-up dialogs open after the rules; a cancelled one leaves the
    // chain's interface as it was.
    const std::string comm = Text(chain->GetComm());
    if (!CheckChainMixing(target.placement, entry, target.chain)) {
        dropMade();
        return false;
    }

    if (kind == EntryKind::Loader) {
        // The dialogs work on this separate record, so a cancelled set-up leaves the device list
        // untouched.
        XcfChainDev record;
        if (made)
            record.SetPos(1);
        int setup = 0;
        if (dialog.name == "Flash Programmer" && target.placement == Placement::BelowMarkWithDevices)
            setup = m_editors->RunMultiFlashProgrammer(record);
        else
            setup = m_editors->RunFpgaLoaderWizard(FpgaLoaderSheet{}, record);
        if (setup != kEditorOk) {
            // The interface goes back first, because dropMade may delete the project that owns
            // this chain.
            chain->SetComm(comm.c_str());
            dropMade();
            return setup == kEditorBack;
        }
        XcfChainDev* slot = NewSlot(*chain, target);
        const uint16_t position = slot->GetPos();
        record.SetPos(position);
        // SetDevice is given the list index, one below the position: position 3 goes to index 2.
        chain->SetDevice(position - 1, &record);
    } else {
        XcfChainDev* slot = NewSlot(*chain, target);
        if (kind == EntryKind::Regular) {
            dialog.loaderRecord = dialog.loaderWorkingDevice.get();
            FillNewDeviceRecord(*chain, *slot, dialog);
        } else {
            StoreJtagIscFields(*slot, isc);
        }
    }

    // The new entry shows below the selected row, or after the old rows: with 3 rows and no
    // selection, row 3 is the fourth.
    int select = selected >= 0 ? selected + 1 : rowCount;
    if (made) {
        // Ownership passes to m_pProject here. Without the release, the project would be deleted
        // on return.
        made.release();
        m_nQORENState = 8;
        select = 0;
    }
    FinishChange(select);
    return false;
}

} // namespace chainview
