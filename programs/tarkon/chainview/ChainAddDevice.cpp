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
            // The mark is the last row: the empty chain behind it.
            for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
                XcfChain* chain = m_pProject->GetChain(c);
                if (chain->GetDeviceCount() != 0)
                    continue;
                if (!CheckChainMixing(Placement::BelowMarkEmptyChain, entry, c))
                    return refuse();
                XcfChainDev* device = chain->InsertNewDevice(1);
                device->SetPos(1);
                return device;
            }
            return nullptr;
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

bool CMyListView::AddFlashProgrammer(const std::string& name, DeviceEditors& editors)
{
    NewDeviceEntry entry;
    entry.regular = false;
    entry.comm = "JTAG";
    const int selected = GetSelectedItem();
    const int rowCount = m_rows.GetItemCount();
    const bool newProject = !m_pProject;
    int chainIndex = 0;
    int insertAt = 0;
    bool belowMarkWithDevices = false;
    if (!newProject) {
        // The placement and its rules, before the set-up dialog opens.
        Placement placement = Placement::WorkingChain;
        if (selected < 0) {
            chainIndex = m_pProject->GetChainCount() == 2 ? 1 : 0;
        } else if (m_rows.IsChainMark(selected)) {
            const std::optional<ChainRow> below = m_rows.GetRow(selected + 1);
            if (below && below->device >= 0) {
                chainIndex = below->chain;
                placement = Placement::BelowMarkWithDevices;
                belowMarkWithDevices = true;
            } else {
                placement = Placement::BelowMarkEmptyChain;
                chainIndex = -1;
                for (int c = 0; c < m_pProject->GetChainCount() && chainIndex < 0; ++c)
                    if (m_pProject->GetChain(c)->GetDeviceCount() == 0)
                        chainIndex = c;
                if (chainIndex < 0)
                    return false;
            }
        } else {
            const std::optional<ChainRow> row = m_rows.GetRow(selected);
            const XcfChainDev* anchor = GetRowDevice(selected);
            if (!row || !anchor)
                return false;
            chainIndex = row->chain;
            placement = Placement::AfterSelected;
            insertAt = anchor->GetPos();
        }
        XcfChain* chain = m_pProject->GetChain(chainIndex);
        if (placement != Placement::AfterSelected)
            insertAt = chain->GetDeviceCount();
        if (placement != Placement::BelowMarkEmptyChain && !CheckChainMixing(placement, entry, chainIndex))
            return false;
    } else {
        m_pProject = NewProjectWithDefaults();
        m_pProject->NewChain()->SetComm("JTAG");
    }
    auto record = std::make_unique<XcfChainDev>();
    if (newProject)
        record->SetPos(1);
    const int result = name == "Flash Programmer" && belowMarkWithDevices ? editors.MultiFlashProgrammerDialog(*record)
                                                                          : editors.FpgaLoaderWizard(*record);
    if (result != kEditorOk) {
        // Nothing was added: a project made for the entry goes again, and an
        // existing one is not marked modified.
        if (newProject) {
            delete m_pProject;
            m_pProject = nullptr;
        }
        return result == kEditorBack;
    }
    XcfChain* chain = m_pProject->GetChain(chainIndex);
    XcfChainDev* slot = chain->AddNewDevice(insertAt);
    slot->SetPos(static_cast<uint16_t>(insertAt + 1));
    record->SetPos(static_cast<uint16_t>(insertAt + 1));
    chain->SetDevice(insertAt, record.get());
    if (newProject)
        m_nQORENState = 8;
    FinishChange(newProject ? 0 : selected < 0 ? rowCount : selected + 1);
    return false;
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
