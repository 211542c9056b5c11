// Add Device: the Device Information dialog, the placement by the
// selection, the mixing rules, then the new record.
#include <optional>
#include <string>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"

namespace chainview {

// The chain slot of the new device, after every rule of its placement
// passed; null when nothing qualifies or a rule refused (refused set).
XcfChainDev* CMyListView::PlaceNewDevice(const DeviceInformation& fields, bool& newProject, bool& refused)
{
    const DeviceList* db = m_context.g_pDeviceList.get();
    const DeviceInfo* info = db ? db->GetDeviceWithCodeName(fields.name.c_str()) : nullptr;
    NewDeviceEntry entry;
    entry.regular = true;
    entry.comm = info ? Text(info->GetComm()) : "JTAG";
    entry.accessMode = fields.accessMode;
    refused = false;
    newProject = !m_pProject;
    if (newProject) {
        m_pProject = NewProjectWithDefaults();
        m_pProject->NewChain();
        CheckChainMixing(Placement::NewProject, entry, 0);
        XcfChainDev* device = m_pProject->GetChain(0)->NewDevice();
        device->SetPos(1);
        return device;
    }
    const int selected = GetSelectedItem();
    const auto refuse = [&] {
        refused = true;
        return nullptr;
    };
    if (selected < 0) {
        const int c = m_pProject->GetChainCount() == 2 ? 1 : 0;
        XcfChain* chain = m_pProject->GetChain(c);
        if (!chain || !CheckChainMixing(Placement::WorkingChain, entry, c))
            return refuse();
        XcfChainDev* device = chain->AddNewDevice(chain->GetDeviceCount());
        device->SetPos(static_cast<uint16_t>(chain->GetDeviceCount()));
        return device;
    }
    if (m_rows.IsChainMark(selected)) {
        const std::optional<ChainRow> below = m_rows.GetRow(selected + 1);
        if (!below) {
            // The mark is the last row: the empty chain it opens.
            const int c = EmptyChainOfLastMark(selected);
            if (c < 0)
                return nullptr;
            if (!CheckChainMixing(Placement::BelowMarkEmptyChain, entry, c))
                return refuse();
            XcfChainDev* device = m_pProject->GetChain(c)->InsertNewDevice(1);
            device->SetPos(1);
            return device;
        }
        XcfChain* chain = below->device >= 0 ? m_pProject->GetChain(below->chain) : nullptr;
        if (!chain)
            return nullptr;
        if (!CheckChainMixing(Placement::BelowMarkWithDevices, entry, below->chain))
            return refuse();
        XcfChainDev* device = chain->AddNewDevice(chain->GetDeviceCount());
        device->SetPos(static_cast<uint16_t>(chain->GetDeviceCount()));
        return device;
    }
    const std::optional<ChainRow> row = m_rows.GetRow(selected);
    const XcfChainDev* anchor = GetRowDevice(selected);
    if (!row || !anchor)
        return nullptr;
    if (!CheckChainMixing(Placement::AfterSelected, entry, row->chain))
        return refuse();
    XcfChain* chain = m_pProject->GetChain(row->chain);
    const int position = anchor->GetPos();
    XcfChainDev* device = chain->AddNewDevice(position);
    device->SetPos(static_cast<uint16_t>(position + 1));
    return device;
}

// The placement of a JTAG-ISC device, loader or flash programmer and its
// rules; a project is made for it in an empty window. False when nothing
// qualifies or a rule refused.
bool CMyListView::PlaceSpecialEntry(SpecialEntryPlace& place)
{
    NewDeviceEntry entry;
    entry.regular = false;
    entry.comm = "JTAG";
    const int selected = GetSelectedItem();
    place = SpecialEntryPlace();
    place.newProject = !m_pProject;
    if (place.newProject) {
        m_pProject = NewProjectWithDefaults();
        m_pProject->NewChain()->SetComm("JTAG");
        return true;
    }
    Placement placement = Placement::WorkingChain;
    if (selected < 0) {
        place.chain = m_pProject->GetChainCount() == 2 ? 1 : 0;
    } else if (m_rows.IsChainMark(selected)) {
        const std::optional<ChainRow> below = m_rows.GetRow(selected + 1);
        if (below && below->device >= 0) {
            place.chain = below->chain;
            placement = Placement::BelowMarkWithDevices;
            place.belowMarkWithDevices = true;
        } else {
            // The mark is the last row: the chain it opens, which is empty.
            placement = Placement::BelowMarkEmptyChain;
            place.chain = EmptyChainOfLastMark(selected);
            if (place.chain < 0)
                return false;
        }
    } else {
        const std::optional<ChainRow> row = m_rows.GetRow(selected);
        const XcfChainDev* anchor = GetRowDevice(selected);
        if (!row || !anchor)
            return false;
        place.chain = row->chain;
        placement = Placement::AfterSelected;
        place.insertAt = anchor->GetPos();
    }
    XcfChain* chain = m_pProject->GetChain(place.chain);
    if (!chain)
        return false;
    // An empty chain takes the entry at position 1.
    if (placement != Placement::AfterSelected)
        place.insertAt = chain->GetDeviceCount();
    return placement == Placement::BelowMarkEmptyChain || CheckChainMixing(placement, entry, place.chain);
}

// The chain a chain mark in the last row opens, when it has no device;
// otherwise -1.
int CMyListView::EmptyChainOfLastMark(int markRow) const
{
    const std::optional<ChainRow> mark = m_rows.GetRow(markRow);
    const XcfChain* chain = mark && m_pProject ? m_pProject->GetChain(mark->chain) : nullptr;
    return chain && chain->GetDeviceCount() == 0 ? mark->chain : -1;
}

// A new project made for an entry that did not go in goes again.
void CMyListView::DropProjectMadeFor(const SpecialEntryPlace& place)
{
    if (place.newProject) {
        delete m_pProject;
        m_pProject = nullptr;
    }
}

// The new slot of a placed entry, its position set.
XcfChainDev* CMyListView::InsertSpecialEntry(const SpecialEntryPlace& place, const XcfChainDev* record)
{
    XcfChain* chain = m_pProject->GetChain(place.chain);
    XcfChainDev* slot = chain->AddNewDevice(place.insertAt);
    slot->SetPos(static_cast<uint16_t>(place.insertAt + 1));
    if (record)
        slot = chain->SetDevice(place.insertAt, record);
    if (place.newProject)
        m_nQORENState = 8;
    return slot;
}

bool CMyListView::AddFlashProgrammer(const std::string& name, DeviceEditors& editors)
{
    const int selected = GetSelectedItem();
    const int rowCount = m_rows.GetItemCount();
    // The placement and its rules, before the set-up dialog opens.
    SpecialEntryPlace place;
    if (!PlaceSpecialEntry(place))
        return false;
    auto record = std::make_unique<XcfChainDev>();
    if (place.newProject)
        record->SetPos(1);
    const int result = name == "Flash Programmer" && place.belowMarkWithDevices
                           ? editors.MultiFlashProgrammerDialog(*record)
                           : editors.FpgaLoaderWizard(*record);
    if (result != kEditorOk) {
        // Nothing was added: a project made for the entry goes again, and an
        // existing one is not marked modified.
        DropProjectMadeFor(place);
        return result == kEditorBack;
    }
    record->SetPos(static_cast<uint16_t>(place.insertAt + 1));
    InsertSpecialEntry(place, record.get());
    FinishChange(place.newProject ? 0 : selected < 0 ? rowCount : selected + 1);
    return false;
}

// A JTAG-ISC device: its dialog first, then the placement and the record.
void CMyListView::AddJtagIscDevice(const DeviceInformation& picked, DeviceEditors& editors)
{
    const int selected = GetSelectedItem();
    const int rowCount = m_rows.GetItemCount();
    JtagIscFields fields = PickedJtagIscFields(picked.family, picked.name);
    if (editors.JtagIscDialog(fields) != kEditorOk)
        return;
    SpecialEntryPlace place;
    if (!PlaceSpecialEntry(place))
        return;
    XcfChainDev* slot = InsertSpecialEntry(place, nullptr);
    StoreJtagIscFields(fields, *slot);
    FinishChange(place.newProject ? 0 : selected < 0 ? rowCount : selected + 1);
}

void CMyListView::OnAddDevice(DeviceEditors& editors)
{
    // Back in a flash programmer's set-up dialog starts the command again.
    while (AddDeviceOnce(editors)) {
    }
}

bool CMyListView::AddDeviceOnce(DeviceEditors& editors)
{
    if (m_pProject) {
        m_strProgramMode = Text(m_pProject->GetOptions()->GetProgramMode());
        if (!CheckProgramModeRules())
            return false;
    }
    const int selected = GetSelectedItem();
    const int rowCount = m_rows.GetItemCount();
    DeviceInformation fields;
    int result = kEditorBack;
    while (result == kEditorBack) {
        fields = DeviceInformation();
        result = editors.DeviceInformationDialog(fields);
        if (result == kEditorCancel && IsFlashProgrammerName(fields.name.c_str()))
            return AddFlashProgrammer(fields.name, editors);
        if (result == kEditorCancel && (fields.name == "JTAG-ISC" || fields.family == "IEEE 1532")) {
            AddJtagIscDevice(fields, editors);
            return false;
        }
    }
    if (result != kEditorOk)
        return false;
    bool newProject = false;
    bool refused = false;
    XcfChainDev* device = PlaceNewDevice(fields, newProject, refused);
    if (!device)
        return false;
    XcfChain* chain = nullptr;
    for (int c = 0; c < m_pProject->GetChainCount() && !chain; ++c)
        for (int d = 0; d < m_pProject->GetChain(c)->GetDeviceCount(); ++d)
            if (m_pProject->GetChain(c)->GetDevice(d) == device)
                chain = m_pProject->GetChain(c);
    FillNewDeviceRecord(*chain, *device, fields);
    if (newProject)
        m_nQORENState = 8;
    FinishChange(newProject ? 0 : selected < 0 ? rowCount : selected + 1);
    return false;
}

} // namespace chainview
