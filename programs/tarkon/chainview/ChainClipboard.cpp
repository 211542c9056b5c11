// Chain marks, Cut, Copy and Paste of one device, and the data file editor.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/ConverterRunner.h"
#include "rules/OperationRules.h"

namespace chainview {

// Opens a second chain with its mark row at the end of the list. It needs exactly one chain, and
// either no selection or the last row selected, so a project gets at most two chains this way.
void CMyListView::OnAddChainMark()
{
    const int count = m_rows.GetItemCount();
    if (count == 0)
        return;
    // A mark found among the rows sets the flag here too, so a mark that did not come from this
    // command also blocks a second one. OnDeleteChainMark clears the flag again.
    for (int r = 0; r < count && !m_bChainMarkPending; ++r)
        if (m_rows.GetItemText(r, "Device List") == kChainMarkText)
            m_bChainMarkPending = 1;
    const int selected = GetSelectedItem();
    if ((selected >= 0 && selected != count - 1) || m_bChainMarkPending) {
        Refuse("Cannot add new chain in the middle of the chain.\r\n");
        return;
    }
    if (!m_pProject || m_pProject->GetChainCount() != 1)
        return;
    const std::string comm = Text(m_pProject->GetChain(0)->GetComm());
    // The two chains get different interfaces: a JTAG chain is followed by a ZEV one, and a chain
    // with any other setting by a JTAG one.
    m_pProject->NewChain()->SetComm(comm == "JTAG" ? "ZEV" : "JTAG");
    {
        const ChainRows::Batch batch(m_rows);
        const int row = m_rows.InsertItem(count, "", kImageChainMark, 1, -1);
        for (const std::string& title : m_state.columns)
            m_rows.SetItemText(row, title, title == "Device List" ? kChainMarkText : "");
        m_rows.SelectRow(row);
    }
    m_bChainMarkPending = 1;
    m_document.SetModifiedFlag(true);
    UpdateModifiedState();
}

void CMyListView::OnDeleteChainMark()
{
    const int selected = GetSelectedItem();
    if (selected < 0) {
        Refuse("Please select CHAIN-MARK.\r\n");
        return;
    }
    if (!m_rows.IsChainMark(selected) || selected != m_rows.GetItemCount() - 1) {
        Refuse("Please delete all devices below CHAIN-MARK first.\r\n");
        return;
    }
    if (!m_pProject)
        return;
    // One empty chain is deleted and the loop stops at once, since the indexes and the count
    // change with the deletion.
    for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
        if (m_pProject->GetChain(c)->GetDeviceCount() == 0) {
            m_pProject->DeleteChain(c);
            break;
        }
    }
    {
        const ChainRows::Batch batch(m_rows);
        m_rows.DeleteItem(selected);
        m_rows.SelectRow(selected - 1);
    }
    m_bChainMarkPending = 0;
    m_document.SetModifiedFlag(true);
    UpdateModifiedState();
}

// Each cell is followed by a tab, the last one too, and the row ends in a newline: cells A and B
// give A, tab, B, tab, newline. A chain mark or no selection gives nothing, and Cut and Copy then
// stop before they touch the clipboard.
std::optional<std::string> CMyListView::MakeClipboardText() const
{
    const int row = GetSelectedItem();
    if (row < 0 || m_rows.IsChainMark(row))
        return std::nullopt;
    std::string text;
    for (const std::string& title : m_state.columns)
        text += m_rows.GetItemText(row, title) + "\t";
    return text + "\n";
}

void CMyListView::DropEmptyProject()
{
    if (m_rows.GetItemCount() != 0 || !m_pProject)
        return;
    // The run-time data is released while the project still exists, and the pointer is cleared
    // after the delete because a null m_pProject is how the other commands tell an empty window.
    ReleaseRunTimeData();
    delete m_pProject;
    m_pProject = nullptr;
}

void CMyListView::OnEditCut()
{
    const int row = GetSelectedItem();
    if (row < 0) {
        Refuse("Please select a device.\r\n");
        DropEmptyProject();
        return;
    }
    const std::optional<std::string> text = MakeClipboardText();
    if (!text)
        return;
    // The text goes out before the device is looked at, so a device that must stay in front of the
    // mark is still copied as text, but clipboardDevice keeps what it held.
    m_requests->SetClipboardText(*text);
    // The only device of the first chain stays in front of the mark.
    const bool onlyBeforeMark = row == 0 && m_rows.IsChainMark(1);
    const std::optional<ChainRow> r = m_rows.GetRow(row);
    XcfChain* chain = m_pProject && r ? m_pProject->GetChain(r->chain) : nullptr;
    XcfChainDev* device = chain ? chain->GetDevice(r->device) : nullptr;
    if (!onlyBeforeMark && device) {
        // DeleteDevice takes the position, not the row's device index, and hands back the record,
        // which clipboardDevice owns from here; the record held before is destroyed.
        m_state.clipboardDevice.reset(chain->DeleteDevice(device->GetPos()));
        FinishChange(row - 1);
    }
    DropEmptyProject();
}

void CMyListView::OnEditCopy()
{
    if (GetSelectedItem() < 0) {
        Refuse("Please select a device.\r\n");
        return;
    }
    const std::optional<std::string> text = MakeClipboardText();
    if (!text)
        return;
    m_requests->SetClipboardText(*text);
    if (const XcfChainDev* device = GetRowDevice(GetSelectedItem()))
        m_state.clipboardDevice = std::make_unique<XcfChainDev>(device);
}

// Every rule is tested before the chain changes.
bool CMyListView::CheckPaste(const XcfChainDev& device, int receivingChain)
{
    const std::string access = Text(device.GetDeviceOption()->GetAccessMode());
    // The access mode has to suit every chain of the project, while the interface scan below is
    // given the receiving chain alone.
    for (int c = 0; c < m_pProject->GetChainCount(); ++c)
        if (!CheckAccessModes(m_pProject->GetChain(c), access))
            return false;
    XcfChain* receiving = m_pProject->GetChain(receivingChain);
    const std::string comm = Text(device.GetComm());
    bool sawZev = false;
    bool sawOther = false;
    if (!ScanInterfaces(receiving, comm, sawZev, sawOther))
        return false;
    if (m_pProject->GetChainCount() == 2)
        return CheckMixedProject(receiving, comm);
    // A single chain takes its interface from the scan: ZEV as soon as one was seen, JTAG
    // otherwise. With two chains this line is not reached and CheckMixedProject decides.
    receiving->SetComm(sawZev ? "ZEV" : "JTAG");
    return true;
}

void CMyListView::OnEditPaste()
{
    // slot is tested after the mode rules, so a refused mode is reported even with nothing to
    // paste. The record stays in clipboardDevice afterwards, ready for another paste.
    const XcfChainDev* slot = m_state.clipboardDevice.get();
    if (m_pProject) {
        m_strProgramMode = Text(m_pProject->GetOptions()->GetProgramMode());
        for (const char* mode : {"SERIAL", "Slave SPI Interface Programming", "I2C Interface Programming"}) {
            if (m_strProgramMode == mode) {
                Refuse(Format("Support only one(1) device on %s mode in this version.\r\n",
                              m_strProgramMode == "SERIAL" ? "Serial" : m_strProgramMode));
                return;
            }
        }
        if (m_strCableType == "NARV Serial") {
            for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
                const XcfChain* chain = m_pProject->GetChain(c);
                for (int d = 0; d < chain->GetDeviceCount(); ++d) {
                    if (IsReadandSaveInst(chain->GetDevice(d)->GetOperation())) {
                        Refuse("Support only one (1) device on Read Back mode in this version.\r\n");
                        return;
                    }
                }
            }
        }
    }
    if (!slot)
        return;
    if (!m_pProject) {
        m_pProject = NewProjectWithDefaults();
        XcfChain* chain = m_pProject->NewChain();
        chain->SetComm(slot->GetComm());
        chain->PasteBeforeDevice(1, slot);
        FinishChange(0);
        return;
    }
    const int selected = GetSelectedItem();
    if (selected < 0)
        return;
    // Below a chain mark the device goes after the first device of the
    // second chain.
    const int anchorRow = m_rows.IsChainMark(selected) ? selected + 1 : selected;
    // With the mark as the last row there is no row below it, and the paste ends without a
    // message.
    const std::optional<ChainRow> anchor = m_rows.GetRow(anchorRow);
    if (!anchor || anchor->device < 0 || !GetRowDevice(anchorRow))
        return;
    if (!CheckPaste(*slot, anchor->chain))
        return;
    // The row's device index counts from 0, while PasteDevice is given a position that counts from
    // 1: for the row of device 0 it gets 1.
    m_pProject->GetChain(anchor->chain)->PasteDevice(anchor->device + 1, slot);
    FinishChange(selected + 1);
}

void CMyListView::ViewDataFile()
{
    const int row = GetSelectedItem();
    if (row < 0) {
        Refuse("Please select a device.\r\n");
        return;
    }
    // Every device row is served, the first one below a chain mark too.
    const XcfChainDev* device = GetRowDevice(row);
    // The editor runs in the program's folder: it gets the file the chain
    // file's folder holds.
    const std::string file = device ? tarkon::ResolveDataFile(m_strXcfFile, Text(device->GetFile())) : std::string();
    if (file.empty())
        return;
    const std::string editor = m_context.g_strStartDir + "/qoreditor";
    std::error_code ec;
    // An editor that is not there and a process that did not start give the same message; the test
    // with ec reports a failed look-up as false instead of throwing.
    if (!std::filesystem::is_regular_file(editor, ec) || rules::StartProcess(editor, {file}, m_context.g_strStartDir) <= 0)
        Refuse(Format("\r\nError loading \r\n%s.", editor));
}

} // namespace chainview
