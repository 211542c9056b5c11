/*
 * Keeps a chain window's project, grid rows and run-time data in step. The commands that rearrange
 * devices change the chain first and then call FinishChange, which rebuilds the rows and marks the
 * document modified. That mark drops the stream files, device caches and engine chain made for the
 * former state. At window creation, the request in the shared program state picks what to load or
 * scan, and the outcome is written back to the same field. The project pointers are raw and owned
 * by the view.
 */
#include "base/FileDoor.h"
#include "programs/tarkon/chainview/CMyListView.h"

#include <filesystem>
#include <limits>
#include <system_error>

#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceList.h"
#include "fusedata/SvpData.h"
#include "ieee1532/ScanUnit.h"
#include "iscmodel/IscModel.h"
#include "platform/system/SettingsCheck.h"
#include "programs/tarkon/chainview/ChainFiles.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/LogFile.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"

namespace chainview {

namespace {

// A file the view made for a run; a missing file is no error.
void RemoveFile(const std::string& path)
{
    if (!path.empty())
        bkit::RemoveFile(path, {});
}


// Used when the settings hold no usable width. A title not listed here gets 120.
int DefaultWidth(const std::string& title)
{
    if (title == "Device List" || title == "Operation")
        return 120;
    if (title == "BSDL FileName" || title == "FileName/IR-Length")
        return 200;
    if (title == "Status")
        return 70;
    return 120;
}

} // namespace

// Accepts null. The generated files are deleted before their names are emptied, since the path is
// read from the device, and the empty name makes a second call skip them.
void DropDeviceCaches(XcfChainDev* device)
{
    if (!device)
        return;
    if (device->GetSvpDataStream())
        device->SetSvpDataStream(nullptr);
    if (device->GetIniSvpDataStream())
        device->SetIniSvpDataStream(nullptr);
    if (device->GetSVPFile() && *device->GetSVPFile()) {
        RemoveFile(device->GetSVPFile());
        device->SetSVPFile("");
    }
    if (device->GetTurboSVPFile() && *device->GetTurboSVPFile()) {
        RemoveFile(device->GetTurboSVPFile());
        device->SetTurboSVPFile("");
    }
}

// The first time recorded stays: a device that already has one is left alone, and false tells the
// caller so.
bool TakeFirstFileTime(XcfChainDev& device, const std::string& time)
{
    if (device.GetFileTime() && *device.GetFileTime())
        return false;
    device.SetFileTime(time.c_str());
    return true;
}

// Without a stored count, the columns already in the state stay. Otherwise the list is replaced as
// a whole.
void LoadColumnList(tarkon::ShellContext& context, ProgramState& state)
{
    const std::string count = tarkon::ReadSetting(context, "Column", "Number Column");
    if (count.empty())
        return;
    const int n = std::atoi(count.c_str());
    std::vector<std::string> columns;
    for (int i = 0; i < n; ++i) {
        std::string title = tarkon::ReadSetting(context, "Column", "Column" + std::to_string(i));
        if (title == "JEDEC Checksum")
            title = "Checksum/CRC";
        else if (title == "JEDEC UES/USERCODE")
            title = "UES/USERCODE";
        // Missing titles are skipped: a count of 3 with "Operation", nothing and "Status" ends as
        // "Device List", "Operation", "Status".
        if (!title.empty())
            columns.push_back(title);
    }
    if (columns.empty() || columns.front() != "Device List")
        columns.insert(columns.begin(), "Device List");
    state.columns = columns;
}

// Null requests select the view's own console answers. Only the address of m_console is taken
// here, because that member is constructed after m_requests.
CMyListView::CMyListView(tarkon::ShellContext& context, ProgramState& state, ChainViewRequests* requests)
    : m_context(context), m_state(state), m_requests(requests ? requests : &m_console)
{
    m_strStartDir = context.g_strStartDir;
    m_strWorkDir = context.g_strWorkingDir;
    // The stream files are where the engine writes them: a file of the same
    // name in the working directory is not the view's to delete.
    m_szTurboStreamFile = PrivateRunFile("TSTREAM.tke", m_strWorkDir);
    m_szInitStreamFile = PrivateRunFile("ISTREAM.tke", m_strWorkDir);
}

// Deleting the projects, the read-back data and the IscChain needs their full types, which the
// header only declares.
CMyListView::~CMyListView()
{
    // This walks the project's devices and deletes their generated files, so it must come before
    // the project is deleted.
    if (m_pProject)
        ReleaseRunTimeData();
    delete m_pProject;
    delete m_pPreOverrideProject;
    delete m_pDiagProject;
    delete m_pBackupProject;
    m_bChainMarkPending = 0;
    // A closing chain window empties the device slot of every window.
    m_state.clipboardDevice.reset();
    delete m_pReadBackData;
    RemoveFile(m_szInitStreamFile);
    RemoveFile(m_szTurboStreamFile);
    m_pIscChain.reset();
    if (fnGetUSBSupport())
        fnDisableUSBSupport();
}

void CMyListView::InitColumns()
{
    // Both lists start anew, so a repeated call adds no columns twice. "Index" is not in the
    // shared list, so setting "Column0size" belongs to grid column 1.
    m_gridColumns = {"Index"};
    m_columnWidths = {50};
    for (std::size_t j = 0; j < m_state.columns.size(); ++j) {
        const std::string& title = m_state.columns[j];
        int width = tarkon::ReadProfileInt(m_context, "Column", "Column" + std::to_string(j) + "size", 0);
        // A missing setting reads as 0 and so takes the default width too.
        if (width > 1000 || width < 1)
            width = DefaultWidth(title);
        m_gridColumns.push_back(title);
        m_columnWidths.push_back(width);
    }
    m_rows.SetColumns(m_gridColumns);
}

// A request that no case names, such as the initial 0, falls through to the default chain file
// from the settings.
void CMyListView::OnInitialUpdate()
{
    InitColumns();
    switch (m_state.g_nOpenRequest) {
    case kRequestOpen:
        OpenPendingChainFile();
        return;
    case kRequestImport:
        ImportPendingChainFile();
        return;
    case kRequestOpenAndRun:
    case kRequestImportAndRun:
        // The request is read before the call, which leaves its outcome in the same field.
        if (m_state.g_nOpenRequest == kRequestOpenAndRun)
            OpenPendingChainFile();
        else
            ImportPendingChainFile();
        // Both failure codes, -1 and -9, are negative, so a failed open or import never reaches
        // the download.
        if (m_state.g_nOpenRequest < 0)
            return;
        // The view refused the project it read: the run ends on that.
        if (m_pProject && !ChainCountTaken(*m_pProject)) {
            m_state.g_nOpenRequest = kRequestInvalidFile;
            return;
        }
        if (m_state.download)
            m_state.download(*this);
        ReleaseRunTimeData();
        if (fnGetUSBSupport())
            fnDisableUSBSupport();
        return;
    case kRequestScan:
    case kRequestScanMixed: {
        const int found = m_state.g_nOpenRequest == kRequestScan ? ScanBoardChain() : ScanMixedBoardChains();
        // A scan result of 0 means failure; any other counts as found.
        m_state.g_nOpenRequest = found ? kRequestDone : kRequestFailed;
        return;
    }
    case kRequestDone:
        return;
    default:
        break;
    }
    const std::string file = tarkon::ReadSetting(m_context, "TARKONSYS GUI", "Default XCF");
    if (file.empty())
        return;
    m_strXcfFile = file;
    const int rc = LoadChainFile(file);
    // The file joins the recent list whether or not it loaded.
    NoteRecentFile(file);
    m_state.g_nOpenRequest = kRequestDone;
    if (rc != 0) {
        const std::string text = OpenFailureText(file);
        DisplayMessageBox(m_context, text);
        DisplayMessage(m_context, text);
        m_state.g_nOpenRequest = kRequestInvalidFile;
    }
}

// A row holds indices and no pointer, so the device is looked up in the current project on each
// call.
XcfChainDev* CMyListView::GetRowDevice(int row) const
{
    const std::optional<ChainRows::Row> r = m_rows.GetRow(row);
    if (!r || r->device < 0 || !m_pProject)
        return nullptr;
    XcfChain* chain = m_pProject->GetChain(r->chain);
    return chain ? chain->GetDevice(r->device) : nullptr;
}

// A refusal in the middle of a refresh waits for its end: a box from the
// worker waits for the GUI thread, which may want the rows meanwhile.
void CMyListView::Refuse(const std::string& text)
{
    // The text is captured by value, because the callback may run after the caller's string is
    // gone.
    m_rows.AfterBatch([this, text] {
        DisplayMessageBox(m_context, text);
        DisplayMessage(m_context, text);
    });
}

// selectRow counts rows as they stand after the rebuild. A negative value selects none.
void CMyListView::FinishChange(int selectRow)
{
    // The batch lasts until the method returns, so the refresh and the selection fall inside it
    // together.
    const ChainRows::Batch batch(m_rows);
    RefreshView(m_strXcfFile, m_pProject);
    if (selectRow >= 0)
        m_rows.SelectRow(selectRow);
    // The flag must be set first, as UpdateModifiedState acts on it.
    m_document.SetModifiedFlag(true);
    UpdateModifiedState();
}

void CMyListView::ReleaseRunTimeData()
{
    if (!m_pProject)
        return;
    for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
        XcfChain* chain = m_pProject->GetChain(c);
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            DropDeviceCaches(device);
            // A flash programmer carries a second device inside its loader, with caches of its
            // own.
            if (IsFlashProgrammerDevice(device) && device->GetFPGALoader())
                DropDeviceCaches(device->GetFPGALoader()->GetCPLDDeviceInfo());
        }
    }
}

void CMyListView::NoteRecentFile(const std::string& path)
{
    if (m_context.ui)
        m_context.ui->AddRecentFile(path);
}

// Besides the title's star, this decides whether run-time data survives: each call on a modified
// document drops it, even if the star is already there.
void CMyListView::UpdateModifiedState()
{
    std::string title = m_document.GetTitle();
    if (m_document.IsModified()) {
        if (title.find('*') == std::string::npos)
            title += "*";
        RemoveFile(m_szInitStreamFile);
        RemoveFile(m_szTurboStreamFile);
        ReleaseRunTimeData();
        m_pIscChain.reset();
        if (m_nScanUnitHandle != 0) {
            Release(m_nScanUnitHandle);
            // Zero means no handle, so clearing it keeps a later call from releasing the same
            // handle twice.
            m_nScanUnitHandle = 0;
        }
    } else if (const std::size_t star = title.find('*'); star != std::string::npos) {
        // Cuts the title from the star on: "a.xcf*" becomes "a.xcf".
        title.resize(star);
    }
    m_document.SetTitle(title);
}

// Moving, deleting and reversing devices.

void CMyListView::OnMoveDeviceUp()
{
    const int row = GetSelectedItem();
    if (row < 0) {
        Refuse("Please select a device.\r\n");
        return;
    }
    const std::optional<ChainRows::Row> r = m_rows.GetRow(row);
    // A device never moves across the start of its chain or a chain mark.
    if (!r || r->device <= 0 || !m_pProject)
        return;
    XcfChain* chain = m_pProject->GetChain(r->chain);
    XcfChainDev* device = chain ? chain->GetDevice(r->device) : nullptr;
    XcfChainDev* before = chain ? chain->GetDevice(r->device - 1) : nullptr;
    if (!device || !before)
        return;
    // Only the positions are swapped, and the sort then brings the list into their order. Without
    // it, list indices and positions would disagree. Devices at 2 and 3 trade numbers, and the
    // selection follows the moved one to row - 1.
    const uint16_t pos = device->GetPos();
    device->SetPos(before->GetPos());
    before->SetPos(pos);
    chain->SortDeviceList();
    FinishChange(row - 1);
}

void CMyListView::OnMoveDeviceDown()
{
    const int row = GetSelectedItem();
    if (row < 0) {
        Refuse("Please select a device.\r\n");
        return;
    }
    const std::optional<ChainRows::Row> r = m_rows.GetRow(row);
    // A mark has a negative device index. Index 0 is allowed here, unlike in moving up, because a
    // chain's first device may move down.
    if (!r || r->device < 0 || !m_pProject)
        return;
    XcfChain* chain = m_pProject->GetChain(r->chain);
    XcfChainDev* device = chain ? chain->GetDevice(r->device) : nullptr;
    XcfChainDev* after = chain ? chain->GetDevice(r->device + 1) : nullptr;
    // A missing neighbour ends the command before any position has changed.
    if (!device || !after)
        return;
    const uint16_t pos = device->GetPos();
    device->SetPos(after->GetPos());
    after->SetPos(pos);
    chain->SortDeviceList();
    FinishChange(row + 1);
}

void CMyListView::OnDeleteDevice()
{
    const int row = GetSelectedItem();
    if (row < 0) {
        Refuse("Please select a device.\r\n");
    } else if (const std::optional<ChainRows::Row> r = m_rows.GetRow(row); r && r->device >= 0 && m_pProject) {
        XcfChain* chain = m_pProject->GetChain(r->chain);
        // A device in row 0 with a mark right below it is not deleted, so the grid cannot be left
        // starting with a mark. This is read before the rows change.
        const bool lastBeforeMark = row == 0 && m_rows.IsChainMark(1);
        XcfChainDev* device = chain ? chain->GetDevice(r->device) : nullptr;
        if (device && !lastBeforeMark) {
            // DeleteDevice is given the position, not the list index. The device it returns is
            // deleted here.
            delete chain->DeleteDevice(device->GetPos());
            FinishChange(row - 1);
            // For row 0 the call above got -1 and selected nothing, so the selection is cleared
            // explicitly.
            if (row == 0)
                m_rows.ClearSelection();
        }
    }
    // Reached after a refusal too: a project that shows no rows is dropped, its caches first while
    // its devices still exist.
    if (m_rows.GetItemCount() == 0 && m_pProject) {
        ReleaseRunTimeData();
        delete m_pProject;
        m_pProject = nullptr;
    }
}

void CMyListView::OnReverseChainOrder()
{
    if (!m_pProject)
        return;
    // Each chain is reversed within itself, so no device crosses a chain mark.
    for (int c = 0; c < m_pProject->GetChainCount(); ++c)
        m_pProject->GetChain(c)->FlipDeviceOrder();
    FinishChange(-1);
}

// Repetitions, the cable lock wait and the abort key.

bool CMyListView::SetRepetitions(int repeatCount, int stopOnErrorCount)
{
    constexpr int kMost = RepetitionFields::kMostRepetitions;
    // Both numbers must lie in 1 to kMost or neither is stored: 5 repetitions with a stop count of
    // 0 leave the old pair in force.
    if (repeatCount < 1 || repeatCount > kMost || stopOnErrorCount < 1 || stopOnErrorCount > kMost)
        return false;
    m_nRepeatCount = repeatCount;
    m_nStopOnErrorCount = stopOnErrorCount;
    return true;
}

void CMyListView::OnFileLocations(const std::string& logFileName)
{
    tarkon::SwitchLogFile(m_context, logFileName);
}

// Goes round FinishChange, whose modified flag would drop the run-time data for a mere change of
// font.
void CMyListView::OnFontChanged()
{
    if (!m_pProject)
        return;
    m_rows.DeleteAllItems();
    InitColumns();
    RefreshView(m_strXcfFile, m_pProject);
}

// With no setting stored, the wait is 1000000.
unsigned long CMyListView::ReadCableLockDelay()
{
    const std::string text = tarkon::ReadSetting(m_context, "Mutex Setting", "Max Delay Time");
    return text.empty() ? 1000000UL : std::strtoul(text.c_str(), nullptr, 10);
}

// The delay must fit an unsigned int, since the cast narrows it. The dialog overload tests this
// before calling.
void CMyListView::OnCableLockDelay(unsigned long delay)
{
    fnSetMaxMutexDelay(static_cast<unsigned int>(delay));
    tarkon::WriteSetting(m_context, "Mutex Setting", "Max Delay Time", std::to_string(delay));
}

bool CMyListView::OnRepetitiveDownload(ProjectDialogs& dialogs)
{
    // The dialog edits a copy, so Cancel leaves the view's numbers as they were.
    RepetitionFields fields;
    fields.repeatCount = m_nRepeatCount;
    fields.stopOnErrorCount = m_nStopOnErrorCount;
    if (!dialogs.RepetitiveDownload(fields))
        return false;
    return SetRepetitions(fields.repeatCount, fields.stopOnErrorCount);
}

bool CMyListView::OnCableLockDelay(ProjectDialogs& dialogs)
{
    unsigned long delay = ReadCableLockDelay();
    if (!dialogs.DelayOption(delay))
        return false;
    // The cable library takes a 32-bit wait; a larger one would wrap to a short wait.
    if (delay > std::numeric_limits<unsigned int>::max())
        return false;
    // Must be created before the setting is written, because Stored() is asked afterwards about
    // that write.
    const platform::SettingsCheck stored;
    OnCableLockDelay(delay);
    // The wait is in force for this run of the program all the same.
    if (!stored.Stored())
        Refuse(stored.Message() + "\r\n");
    return true;
}

// The exchange reads and clears the flag in one atomic step, so a press from another thread cannot
// be lost between the two.
bool CMyListView::IsEscapePressed()
{
    // One press is one abort: the engine sees it once, as it would see the key.
    return m_abort.exchange(false);
}

} // namespace chainview
