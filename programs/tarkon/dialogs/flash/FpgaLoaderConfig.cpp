// The configuration data page of the FPGA loader's sheet without its
// window, and its merge list.
#include "programs/tarkon/dialogs/flash/FpgaLoaderConfig.h"

#include <cstdio>

#include "base/BCString.h"
#include "bitstream/XFPObjectFactory.h"
#include "chain/XcfDevOption.h"
#include "dataconv/hex/HexReaders.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/dialogs/ChoiceBox.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoSupport.h"
#include "programs/tarkon/dialogs/flash/FlashSettings.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/CharFileUtil.h"

namespace dialogs {

using deviceinfo::Str;

// --- The merge list ---------------------------------------------------------

void BitstreamList::Add(const std::string& file) { m_items.push_back({file, std::nullopt}); }

void BitstreamList::Delete(int i)
{
    if (i >= 0 && i < static_cast<int>(m_items.size()))
        m_items.erase(m_items.begin() + i);
}

void BitstreamList::MoveUp(int i)
{
    if (i > 0 && i < static_cast<int>(m_items.size()))
        std::swap(m_items[static_cast<std::size_t>(i)], m_items[static_cast<std::size_t>(i - 1)]);
}

void BitstreamList::MoveDown(int i) { MoveUp(i + 1); }

void BitstreamList::SetText(int i, const std::string& file)
{
    if (i < 0 || i >= static_cast<int>(m_items.size()))
        return;
    BitstreamItem& item = m_items[static_cast<std::size_t>(i)];
    item.file = file;
    // A file typed over the one of the entry leaves the entry behind.
    if (item.entry && item.entry->GetFile() != file)
        item.entry.reset();
}

void BitstreamList::SetEntry(int i, const std::string& indexText, const std::string& name, const std::string& file)
{
    if (i < 0 || i >= static_cast<int>(m_items.size()))
        return;
    const int index = indexText == "N/A" ? -99 : std::atoi(indexText.c_str());
    BitstreamItem& item = m_items[static_cast<std::size_t>(i)];
    item.file = file;
    item.entry = CLocalFPGAChain(index, name.c_str(), file.c_str());
}

void BitstreamList::EntryShown(int i, std::string& indexText, std::string& name, std::string& file) const
{
    const BitstreamItem* item = i >= 0 && i < static_cast<int>(m_items.size()) ? &m_items[static_cast<std::size_t>(i)]
                                                                               : nullptr;
    if (!item || !item->entry) {
        indexText = "N/A";
        name = "Unknown";
        file = item ? item->file : "";
        return;
    }
    indexText = std::to_string(item->entry->GetIndex());
    name = item->entry->GetName();
    file = item->entry->GetFile();
}

DeviceInfo* FindBitstreamDevice(const DeviceList& database, const std::string& name)
{
    if (name.empty())
        return nullptr;
    if (DeviceInfo* d = database.GetDeviceWithCodeName(name.c_str()))
        return d;
    if (DeviceInfo* d = database.GetDeviceWithPON(name.c_str(), false))
        return d;
    const std::size_t dash = name.rfind('-');
    if (dash == std::string::npos)
        return nullptr;
    const std::string cut = Trimmed(name.substr(0, dash));
    return cut.empty() ? nullptr : database.GetDeviceWithCodeName(cut.c_str());
}

namespace {

// An empty list handed to the device keeps its entries: only the null entry
// clears them.
void EmptyLocalChain(XcfFPGADevice& device)
{
    device.SetLocalFPGAChain(static_cast<const CLocalFPGAChain*>(nullptr));
}

std::string DeviceNameOfFile(const std::string& path)
{
    BCString name;
    GetDeviceNameFromFile(name, path.c_str());
    return Str(name.c_str());
}

} // namespace

// --- The page ---------------------------------------------------------------

ConfigPageModel::ConfigPageModel(tarkon::ShellContext& context, FpgaLoaderRequests& requests, FpgaLoaderState& state,
                                 std::unique_ptr<XcfFPGADevice>& record)
    : m_context(context), m_requests(requests), m_state(state), m_pFPGADevice(record)
{
    for (int id : {kCfBrowse, kCfDataFile, kCfSecondFile, kCfMerge, kCfIntelligent, kCfCombine})
        m_controls[id];
}

void ConfigPageModel::Box(const std::string& text) { DisplayMessageBox(m_context, text); }
bool ConfigPageModel::Ask(const std::string& text) { return DisplayYesNoBox(m_context, text); }

void ConfigPageModel::OnInitDialog()
{
    m_controls[kCfIntelligent].checked = m_bIntelligentMerge;
    m_controls[kCfCombine].checked = !m_bIntelligentMerge;
    m_controls[kCfMerge].enabled = true;
    m_state.configDataFile.clear();
    if (m_pFPGADevice && m_pFPGADevice->GetFile() && *m_pFPGADevice->GetFile()) {
        m_strDataFile = m_pFPGADevice->GetFile();
        m_controls[kCfDataFile].text = m_strDataFile;
    }
    if (m_pFPGADevice && m_pFPGADevice->GetMaskFile())
        m_controls[kCfSecondFile].text = m_pFPGADevice->GetMaskFile();
    list.Clear();
    OnShowPage();
}

void ConfigPageModel::OnShowPage()
{
    m_controls[kCfMerge].enabled = true;
    m_controls[kCfSecondFile].shown = m_state.flashDeviceCount > 1;
}

void ConfigPageModel::OnEditText(int id, const std::string& text)
{
    m_controls[id].text = text;
    if (id == kCfDataFile && m_pFPGADevice && text != m_strDataFile)
        EmptyLocalChain(*m_pFPGADevice);
    if (id == kCfIntelligent || id == kCfCombine) {
        m_controls[kCfIntelligent].checked = id == kCfIntelligent;
        m_controls[kCfCombine].checked = id == kCfCombine;
    }
}

void ConfigPageModel::OnBrowse()
{
    FileRequest r{"Open Data File", "Bitstream (*.bit;*.hex;*.mcs;*.exo;*.xtek)|*.bit;*.hex;*.mcs;*.exo;*.xtek||",
                  "Data File"};
    const std::optional<std::string> path = m_requests.ChooseFile(r);
    if (!path)
        return;
    m_strDataFile = Trimmed(*path);
    m_controls[kCfDataFile].text = m_strDataFile;
    if (m_pFPGADevice)
        EmptyLocalChain(*m_pFPGADevice);
}

void ConfigPageModel::OnMerge()
{
    if (m_pFPGADevice)
        EmptyLocalChain(*m_pFPGADevice);
    if (list.Items().empty()) {
        Box("Please Select Input File(s).\r\n");
        return;
    }
    m_strDataFile = m_controls[kCfDataFile].text;
    if (m_strDataFile.empty()) {
        Box("Please Select Output File.\r\n");
        return;
    }
    std::vector<std::string> inputs;
    for (const BitstreamItem& item : list.Items()) {
        inputs.push_back(item.file);
        if (item.entry)
            inputs.push_back(item.entry->GetFile());
    }
    if (tarkon::RefuseOutputOverInput(m_context, {m_strDataFile}, tarkon::GenerationInputs("", nullptr, inputs)))
        return;
    if (IsFileReadable(m_strDataFile.c_str()) &&
        !Ask(m_strDataFile + "\nThis file already exists.\nOverwrite existing file?"))
        return;
    if (list.Items().size() < 2) {
        Box("At least two bitstreams are required to merge.\r\n");
        return;
    }
    m_bIntelligentMerge = m_controls[kCfIntelligent].checked;
    std::vector<std::string> files;
    std::vector<DeviceInfo*> devices;
    const DeviceList* db = m_context.g_pDeviceList.get();
    int position = 0;
    for (const BitstreamItem& item : list.Items()) {
        ++position;
        // An item without an entry is its own file: the device from the
        // file's header, the chain index its place in the list.
        const CLocalFPGAChain entry = item.entry ? *item.entry
                                                 : CLocalFPGAChain(position, DeviceNameOfFile(item.file).c_str(),
                                                                   item.file.c_str());
        DeviceInfo* device = db ? FindBitstreamDevice(*db, entry.GetName()) : nullptr;
        if (!device) {
            if (!Ask("The file: " + entry.GetFile() +
                     "\r\ncontains an unknown device or not support in this version.\r\nContinue with Combine Merge "
                     "Option?"))
                return;
            m_bIntelligentMerge = false;
        }
        if (m_pFPGADevice)
            m_pFPGADevice->SetLocalFPGAChain(entry.GetIndex(), device ? device->GetName() : "Unknown",
                                             entry.GetFile().c_str());
        files.push_back(entry.GetFile());
        devices.push_back(m_bIntelligentMerge ? device : nullptr);
    }
    const auto has = [this](const char* part) { return m_strDataFile.find(part) != std::string::npos; };
    const char* format = nullptr;
    if (has(".hex") || has(".HEX") || has(".mcs") || has(".MCS"))
        format = "Intel Hex";
    else if (has(".exo") || has(".EXO"))
        format = "Motorola Hex";
    else if (has(".xtek") || has(".XTEK"))
        format = "Extended Tektronix Hex";
    if (!format) {
        Box("Only Hex format Output File is supported on merging.\r\n");
        return;
    }
    const std::string log = m_context.g_strLogFileName;
    const std::string out = m_strDataFile;
    const int rc = m_requests.RunLong([&] {
        return XFPObjectFactory::MergeBitstream(devices, files, log.c_str(), out.c_str(), "2.5 MHz", format, false,
                                                true, nullptr, nullptr);
    });
    if (rc == 0) {
        Box("Merging Bitstream File: Successful.\r\n" + out + " Created.\r\n");
        m_bMerged = true;
    } else {
        Box("An error occurred while merging the bitstream files.\r\nPlease see the log file for more information.\r\n");
    }
}

int ConfigPageModel::SaveSetting(bool interactive)
{
    m_strDataFile = m_controls[kCfDataFile].text;
    // A loader without an FPGA device gets one, as the other pages make
    // their records, so that the file named here is kept.
    if (!m_pFPGADevice)
        m_pFPGADevice = std::make_unique<XcfFPGADevice>();
    if (!list.Items().empty() && !m_bMerged && interactive) {
        OnMerge();
        if (!m_bMerged)
            return -100;
        list.Clear();
    }
    m_pFPGADevice->SetPos(1);
    if (!m_strDataFile.empty()) {
        std::FILE* f = std::fopen(m_strDataFile.c_str(), "rb");
        if (!f) {
            if (interactive)
                Box("Error Openning file " + m_strDataFile + ".");
            return -100;
        }
        std::fclose(f);
    }
    m_pFPGADevice->SetFile(m_strDataFile.c_str());
    if (!m_strDataFile.empty() && m_pFPGADevice->Get_LocalFPGAChain().empty()) {
        const DeviceList* db = m_context.g_pDeviceList.get();
        const DeviceInfo* device = db ? FindBitstreamDevice(*db, DeviceNameOfFile(m_strDataFile)) : nullptr;
        m_pFPGADevice->SetLocalFPGAChain(-99, device ? device->GetName() : "Unknown", m_strDataFile.c_str());
    }
    m_state.configDataFile = m_strDataFile;
    if (m_state.flashDeviceCount > 1) {
        const std::string second = Trimmed(m_controls[kCfSecondFile].text);
        if (second.empty()) {
            if (interactive)
                Box("Please Enter Bitstream Data File for Second Device.");
            return -100;
        }
        m_pFPGADevice->SetMaskFile(second.c_str());
        if (!IsFileReadable(second.c_str())) {
            if (interactive)
                Box("Error Openning file " + second + ".");
            return -100;
        }
        // A PROM hex file must convert; its image goes to a private file.
        if (interactive && IsITELAndMOTFile(second.c_str()) >= 0 && !FlashSettings::MeasureDataFile(second)) {
            Box(second + ": file is invalid or not supported in this version.\r\n");
            return -100;
        }
    }
    XcfDevOption* o = m_pFPGADevice->GetDeviceOption();
    o->SetIOState(0, "");
    o->SetTCKFrequency(1.0f);
    o->SetSVFProcessor("");
    o->SetSVFVendor("");
    return 0;
}

} // namespace dialogs
