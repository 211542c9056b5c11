#include "programs/tarkon/dialogs/filetools/DataFrameEditor.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "programs/tarkon/dialogs/filetools/FileToolSteps.h"
#include "base/BCString.h"
#include "base/BLog.h"
#include "base/Blanks.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPFrameModel.h"
#include "bitstream/XFPGenerateFile.h"
#include "bitstream/XFPHeader.h"
#include "bitstream/XFPNames.h"
#include "bitstream/XFPObjectFactory.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace {

std::string Trim(const std::string& text) { return std::string(bkit::TrimSpace(text)); }

std::string LastExtension(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string ext = path.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool IsBitstream(const std::string& path)
{
    const std::string ext = LastExtension(path);
    return ext == ".rbt" || ext == ".bit";
}

// The leading digits of a cell, 0 without.
int Number(const std::string& cell)
{
    const std::string t = Trim(cell);
    std::size_t n = 0;
    while (n < t.size() && std::isdigit(static_cast<unsigned char>(t[n])))
        ++n;
    return n == 0 ? 0 : std::atoi(t.substr(0, n).c_str());
}

bool HasNumber(const std::string& cell)
{
    const std::string t = Trim(cell);
    return !t.empty() && std::isdigit(static_cast<unsigned char>(t[0]));
}

// A compressed bitstream holds its frames' bits only once expanded: 1 when
// the model was compressed and is expanded now, 0 when it was not
// compressed, negative when it cannot be expanded.
int Expand(XFPBitstreamModel& model)
{
    const XFPFrameComponentModel* cr0 = model.GetComponent("Control Register 0 Frame", "Control Register 0", false);
    const bool rovip = xfp::EqualsNoCase(model.GetTemplateType(), "Rovip Template") && cr0 && cr0->IsBitSet(20);
    if (!rovip && !model.IsCompressed())
        return 0;
    return model.Compress(eCompressOff, true) < 0 ? -1 : 1;
}

XFPFrameComponentModel* DataOf(XFPBitstreamModel& model, int frame)
{
    XFPFrameModel* f = model.GetFuseDataFrame(frame);
    return f ? f->GetComponent("Data", false) : nullptr;
}

} // namespace

CDataFrameEditorDlg::CDataFrameEditorDlg(tarkon::ShellContext& context) : m_context(context) {}

bool CDataFrameEditorDlg::Refuse(const std::string& text)
{
    DisplayMessageBox(m_context, text + "\r\n");
    return false;
}

void CDataFrameEditorDlg::OnInitDialog()
{
    m_rows.assign(32, Row{});
    m_rows[0].value = "?";
    m_strRowTitle = "Row";
    m_strColumnTitle = "Column";
}

void CDataFrameEditorDlg::OnInsert(int before)
{
    Row fresh{"", "", "?"};
    if (before < 0 || before >= static_cast<int>(m_rows.size()))
        m_rows.push_back(fresh);
    else
        m_rows.insert(m_rows.begin() + before, fresh);
}

void CDataFrameEditorDlg::OnDelete(const std::vector<int>& rows)
{
    std::vector<int> sorted = rows;
    std::sort(sorted.rbegin(), sorted.rend());
    for (const int r : sorted)
        if (r >= 0 && r < static_cast<int>(m_rows.size()))
            m_rows.erase(m_rows.begin() + r);
}

void CDataFrameEditorDlg::CollectEntries()
{
    m_entries.clear();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const Row& r = m_rows[i];
        if (Trim(r.row).empty() || Trim(r.column).empty())
            continue;
        CFrameEditEntry e;
        e.m_strName = std::to_string(i);
        e.m_nRow = HasNumber(r.row) ? Number(r.row) : -1;
        e.m_nColumn = HasNumber(r.column) ? Number(r.column) : -1;
        const std::string v = Trim(r.value);
        e.m_nValue = v == "0" ? 0 : v == "1" ? 1 : -1;
        m_entries.push_back(e);
    }
}

void CDataFrameEditorDlg::ShowEntries()
{
    m_rows.clear();
    for (const CFrameEditEntry& e : m_entries)
        m_rows.push_back({std::to_string(e.m_nRow), std::to_string(e.m_nColumn),
                          e.m_nValue < 0 ? "?" : std::to_string(e.m_nValue)});
}

DeviceInfo* CDataFrameEditorDlg::Device() const
{
    const DeviceList* db = m_context.g_pDeviceList.get();
    return db ? db->GetDeviceWithName(Trim(m_strDevice).c_str()) : nullptr;
}

void CDataFrameEditorDlg::IdentifyDevice()
{
    m_devices.clear();
    m_strDevice.clear();
    m_strFileDevice.clear();
    if (!IsBitstream(m_strDataFile))
        return;
    BCString name;
    GetDeviceNameFromFile(name, m_strDataFile.c_str());
    m_strFileDevice = Trim(name.c_str() ? name.c_str() : "");
    const DeviceList* db = m_context.g_pDeviceList.get();
    if (m_strFileDevice.empty() || db == nullptr)
        return;
    DeviceInfo* device = db->GetDeviceWithCodeName(m_strFileDevice.c_str());
    if (device == nullptr)
        device = db->GetDeviceWithPON(m_strFileDevice.c_str(), false);
    if (device == nullptr && m_strFileDevice.rfind('-') != std::string::npos) {
        m_strFileDevice = Trim(m_strFileDevice.substr(0, m_strFileDevice.rfind('-')));
        device = db->GetDeviceWithCodeName(m_strFileDevice.c_str());
    }
    if (device == nullptr || device->GetName() == nullptr)
        return;
    m_devices = {device->GetName()};
    m_strDevice = device->GetName();
    for (Row& r : m_rows)
        r.value = "?";
}

bool CDataFrameEditorDlg::OnBrowse(const std::string& given)
{
    const std::string path = Trim(given);
    if (!IsBitstream(path))
        return Refuse("Data file is invalid.");
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return Refuse("Data file cannot be found.");
    if (std::filesystem::is_directory(path, ec))
        return Refuse("File name given is a directory.");
    m_strDataFile = path;
    m_strSaveFile.clear();
    m_strCaption = path;
    IdentifyDevice();
    return true;
}

int CDataFrameEditorDlg::OnRead()
{
    DeviceInfo* device = Device();
    if (device == nullptr)
        return Refuse("Data file read error."), -1;
    if (!IsBitstream(m_strDataFile))
        return Refuse("Invalid Data file."), -1;
    CollectEntries();
    BLog log(m_context.g_strLogFileName.c_str(), "a");
    XFPBitstreamModel model;
    if (XFPObjectFactory::CreateConfigBitstreamModel(model, *device, log, m_strDataFile.c_str()) < 0)
        return Refuse("Invalid Data file."), -1;
    if (model.IsEncrypted())
        return Refuse("Data file is encrypted."), -1;
    if (Expand(model) < 0)
        return Refuse("Invalid Data file."), -1;
    const int frames = model.GetFuseDataFrameCount();
    if (model.GetFuseDataFrame(0) != nullptr) {
        m_strRowTitle = "Row (start from 0 to " + std::to_string(frames - 1) + ")";
        if (XFPFrameComponentModel* first = DataOf(model, 0))
            m_strColumnTitle = "Column (start from 0 to " + std::to_string(first->GetBitSize() - 1) + ")";
    }
    // Every row names a frame of the file, or nothing is read.
    for (const CFrameEditEntry& e : m_entries)
        if (e.m_nRow < 0 || e.m_nRow >= frames || e.m_nColumn < 0 || DataOf(model, e.m_nRow) == nullptr)
            return Refuse("Row " + m_rows[static_cast<std::size_t>(std::stoi(e.m_strName))].row +
                          " names no data frame of the file (0 to " + std::to_string(frames - 1) + ")."),
                   -1;
    for (CFrameEditEntry& e : m_entries) {
        XFPFrameComponentModel* data = DataOf(model, e.m_nRow);
        e.m_nValue = e.m_nColumn < data->GetBitSize() && data->IsBitSet(e.m_nColumn) ? 1 : 0;
    }
    ShowEntries();
    return 0;
}

int CDataFrameEditorDlg::OnWrite()
{
    DeviceInfo* device = Device();
    if (device == nullptr)
        return Refuse("Invalid Device."), -1;
    CollectEntries();
    if (m_entries.empty())
        return 0;
    if (m_strSaveFile.empty())
        m_strSaveFile = m_strDataFile;
    if (!IsBitstream(m_strDataFile))
        return 0;
    if (dialogs::RefusedInUse(m_context, m_strSaveFile))
        return -1;
    BLog log(m_context.g_strLogFileName.c_str(), "a");
    XFPBitstreamModel model;
    if (XFPObjectFactory::CreateConfigBitstreamModel(model, *device, log, m_strDataFile.c_str()) < 0)
        return Refuse("Failed to write."), -1;
    if (model.IsEncrypted())
        return Refuse("Data file is encrypted."), -1;
    // Compressed again before it is written.
    const int expanded = Expand(model);
    if (expanded < 0)
        return Refuse("Failed to write."), -1;
    const bool compressed = expanded == 1;
    const int frames = model.GetFuseDataFrameCount();
    // Nothing is written unless every row names a frame and has a value.
    for (const CFrameEditEntry& e : m_entries) {
        const std::string& shown = m_rows[static_cast<std::size_t>(std::stoi(e.m_strName))].row;
        if (e.m_nRow < 0 || e.m_nRow >= frames || e.m_nColumn < 0 || DataOf(model, e.m_nRow) == nullptr)
            return Refuse("Row " + shown + " names no data frame of the file (0 to " + std::to_string(frames - 1) +
                          ")."),
                   -1;
        if (e.m_nValue < 0)
            return Refuse("Row " + shown + ", column " + std::to_string(e.m_nColumn) +
                          " has no value: read it or choose 0 or 1."),
                   -1;
    }
    for (const CFrameEditEntry& e : m_entries) {
        XFPFrameComponentModel* data = DataOf(model, e.m_nRow);
        if (e.m_nColumn < data->GetBitSize())
            data->SetBit(e.m_nColumn, e.m_nValue != 0);
        model.AutoCalculateCRC();
    }
    bool secured = false;
    if (XFPFrameModel* security = model.GetFrame("Program Security Frame"))
        for (int c = 0; c < security->GetComponentCount(); ++c)
            for (int b = 0; b < security->GetComponent(c)->GetByteSize(); ++b)
                secured = secured || security->GetComponent(c)->GetByte(b) != 0xFF;
    bool persistent = false;
    if (!device->GetlistPersistent_fuse().empty()) {
        const CPersistent_fuse& p = device->GetlistPersistent_fuse().front();
        const XFPFrameComponentModel* data = DataOf(model, p.GetAddress());
        persistent = data && p.GetColumn() >= 0 && p.GetColumn() < data->GetBitSize() && data->IsBitSet(p.GetColumn());
    }
    const bool binary = LastExtension(m_strSaveFile) == ".bit";
    XFPHeader header;
    header.SetDeviceProperties(*device, nullptr);
    header.SetDesignName(m_strDataFile.c_str());
    header.SetBitstreamFormat(binary ? eBitstreamBinary : eBitstreamASCII);
    const std::string version = std::string("Tarkon(R) System Version ") + tarkon::kProgramVersion;
    header.SetVersion(version.c_str());
    header.SetOperation("Program");
    if (compressed)
        model.Compress(eCompressOn, true);
    header.SetReadBack(!persistent);
    if (secured)
        header.SetSecurity(eSecureOn);
    header.SetTransmissionCRC(model.CalculateCRC());
    std::unique_ptr<XFPGenerateFile> writer(
        XFPObjectFactory::CreateGenerateFileObject(binary ? "Bitstream Binary" : "Bitstream ASCII"));
    platform::AtomicFile out;
    int rc = -1;
    if (writer && out.OpenForPath(m_strSaveFile)) {
        writer->SetHeader(&header);
        rc = writer->Generate(out.GetPath().c_str(), model, false, log, nullptr);
        if (rc == 0 && !out.Commit())
            rc = -1;
    }
    if (rc != 0)
        return Refuse("Cannot write to file. rcode = " + std::to_string(rc)), -1;
    DisplayMessageBox(m_context, "Write to file successful.\r\n");
    return 0;
}

int CDataFrameEditorDlg::OnSaveAs(const std::string& given)
{
    const std::string path = Trim(given);
    if (!IsBitstream(path)) {
        m_strSaveFile.clear();
        DisplayMessageBox(m_context, path + "\r\nData file is invalid.\r\n");
        return -1;
    }
    m_strSaveFile = path;
    return OnWrite();
}
