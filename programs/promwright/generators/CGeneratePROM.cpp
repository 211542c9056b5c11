#include "programs/promwright/generators/CGeneratePROM.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "base/FileDoor.h"
#include "base/TextFormat.h"
#include "bitstream/XFPGenerateFile.h"
#include "bitstream/XFPHeader.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "platform/system/PrivateTempFolder.h"
#include "programs/promwright/app/Documents.h"
#include "programs/promwright/app/ExitCodes.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/formats/FamilyLists.h"
#include "rules/FamilyRules.h"

using namespace promwright;

namespace {

const char* const kFailedProm = "Failed to generate the PROM file.  Please see the log file for more information.\n";

void RemoveFile(const std::string& path)
{
    if (!path.empty())
        bkit::RemoveFile(path, {});
}

} // namespace

CGeneratePROM::CGeneratePROM(PromwrightMainWindow* owner) : CGenerateFile(owner), m_prom(this)
{
    m_knownExtensions = {".bit", ".rbt", ".rbk", ".rbka", ".msk", ".mska"};
    SetInputFileRules();
    SetOutputFileRules();
}

CGeneratePROM::~CGeneratePROM()
{
    // The documents go first: their removal refreshes items that still exist.
    DeleteDocuments();
    DeleteTemporaryPrimary();
    m_prom.Forget();
    DeleteDualBootItems(true);
    DeleteItem(m_outputFormat);
    DeleteItem(m_mirror);
    DeleteItem(m_promSize);
}

void CGeneratePROM::DeleteItem(CSettings*& item)
{
    delete item;
    item = nullptr;
}

CSettings* CGeneratePROM::GetItem(const char* label) const
{
    const std::string l = label;
    for (CSettings* item : {m_promSize, m_mirror, m_outputFormat, m_dualBoot, m_verifyId, m_protect, m_primary,
                            m_golden})
        if (item && item->GetLabel() == l)
            return item;
    return nullptr;
}

void CGeneratePROM::DeleteTemporaryPrimary()
{
    RemoveFile(m_tempPrimary);
    m_tempPrimary.clear();
}

void CGeneratePROM::CreateSettings()
{
    CSettings* root = m_owner->GetSettingsItem();
    m_promSize = new CSettings(root, "PROM Size");
    for (const char* c : {"1 Mb", "2 Mb", "4 Mb", "8 Mb", "16 Mb", "32 Mb", "64 Mb", "128 Mb"})
        m_promSize->AddChoice(c);
    m_promSize->AddHandler(this);
    m_promSize->SetValue("1 Mb");
    m_mirror = CSettings::Make(root, "Byte Wide Bit Mirroring", {"ON", "OFF"}, "OFF");
    m_outputFormat = CSettings::Make(root, "Output Format", {"Intel Hex", "Motorola Hex", "Extended Tektronix Hex"},
                             "Intel Hex");
    m_outputFormat->AddHandler(this);
    m_dualBoot = CSettings::Make(root, "Dual Boot", {"Yes", "No"}, "No");
    m_dualBoot->AddHandler(this);
}

void CGeneratePROM::SetInputFileRules()
{
    m_inputRules.Clear();
    for (const std::string& e : m_knownExtensions)
        m_inputRules.AddFileType(10000, e.c_str());
}

void CGeneratePROM::SetOutputFileRules()
{
    m_outputRules.Clear();
    const std::string format = m_outputFormat ? ToLower(m_outputFormat->GetValue()) : "intel hex";
    const char* ext = ".mcs";
    if (format == "motorola hex")
        ext = ".exo";
    else if (format == "extended tektronix hex")
        ext = ".xtek";
    while (GetOutputFileCount() > 1) {
        CTextDoc* extra = GetOutputFile(1);
        CloseFile(extra);
    }
    m_outputRules.AddFileType(1, ext);
}

void CGeneratePROM::CreateVerifyAndProtect()
{
    CSettings* root = m_owner->GetSettingsItem();
    if (!m_verifyId)
        m_verifyId = CSettings::Make(root, "Verify ID Code", {"ON", "OFF"}, "ON");
    if (!m_protect) {
        m_protect = CSettings::Make(root, "Protect Golden Sectors", {"ON", "OFF"}, "OFF");
        m_protect->AddHandler(this);
    }
}

void CGeneratePROM::CreateDualBootFileItems()
{
    m_primary = new CSettings(m_dualBoot, "Primary File");
    m_primary->AddKeyValue("Insert Bitstream", "...");
    m_primary->AddHandler(this);
    m_golden = new CSettings(m_dualBoot, "Golden File");
    m_golden->AddKeyValue("Insert Bitstream", "...");
    m_golden->AddHandler(this);
}

void CGeneratePROM::DeleteDualBootItems(bool withDualBoot)
{
    DeleteItem(m_verifyId);
    DeleteItem(m_protect);
    DeleteItem(m_golden);
    if (m_primary) {
        DeleteTemporaryPrimary();
        DeleteItem(m_primary);
    }
    if (withDualBoot)
        DeleteItem(m_dualBoot);
}

bool CGeneratePROM::AcceptDevice(CSettingDevice* setting)
{
    if (!setting)
        return false;
    DeviceInfo* device = setting->GetDevice();
    if (!device) {
        if (setting->GetDocument())
            m_unknownDevices.push_back(setting->GetDocument()->GetName());
        return true;
    }
    const char* family = device->GetFamily();
    if (!m_owner->GetTemplateFamilies().IsEncryptingTemplateFamily(family)) {
        DeleteDualBootItems(true);
    } else {
        DeleteItem(m_verifyId);
        DeleteItem(m_protect);
        if (!m_dualBoot) {
            m_dualBoot = CSettings::Make(m_owner->GetSettingsItem(), "Dual Boot", {"Yes", "No"}, "No");
            m_dualBoot->AddHandler(this);
        } else {
            if (m_dualBoot->GetValue() == "Yes") {
                CTextDoc* first = GetInputFile(0);
                const DeviceInfo* firstDevice =
                    first && first->GetDeviceSetting() ? first->GetDeviceSetting()->GetDevice() : nullptr;
                if (GetInputFileCount() > 1 && firstDevice && std::string(firstDevice->GetName()) != device->GetName()) {
                    ShowWarningMessage("Only one device type allowed for Dual Boot.");
                    return false;
                }
                CreateVerifyAndProtect();
            }
            if (IsRovip3Family(family))
                m_jumpPage = true;
        }
        m_deviceBytes = (device->GetFuseNumber() + 7) >> 3;
        m_deviceSectors = static_cast<int>(m_deviceBytes / 65536 + (m_deviceBytes % 65536 ? 1 : 0));
        m_prom.SetDeviceSectorCount(m_deviceSectors);
    }
    if (std::string(family ? family : "") == "Tavrin") {
        WarnAndLog((std::string("Bitstream file cannot be generated for ") + device->GetCodeName()
                    + ".\nTavrin devices are not supported.")
                       .c_str());
        return false;
    }
    return true;
}

void CGeneratePROM::OnSettingChanged(CSettings* item)
{
    if (!item)
        return;
    if (item == m_outputFormat) {
        SetOutputFileRules();
        ChangeOutputExtensions();
        return;
    }
    if (item == m_promSize) {
        m_prom.SetPromSize(item->GetValue(), item);
        RefreshDualBootChoices();
        if (m_dualBoot && m_dualBoot->GetValue() == "Yes") {
            m_prom.LockSectors();
            if (m_golden)
                m_golden->SetValue("");
            if (m_primary)
                m_primary->SetValue("");
        }
        return;
    }
    if (item == m_dualBoot) {
        DeleteItem(m_golden);
        if (m_primary) {
            DeleteTemporaryPrimary();
            DeleteItem(m_primary);
        }
        if (item->GetValue() != "Yes") {
            m_prom.ClearAll();
            DeleteItem(m_verifyId);
            DeleteItem(m_protect);
            return;
        }
        CreateVerifyAndProtect();
        CreateDualBootFileItems();
        RefreshDualBootChoices();
        m_prom.SetDeviceSectorCount(m_deviceSectors);
        if (GetInputFileCount() >= 2) {
            CTextDoc* first = GetInputFile(0);
            const DeviceInfo* d = first->GetDeviceSetting() ? first->GetDeviceSetting()->GetDevice() : nullptr;
            if (!d) {
                ShowWarningMessage("Unable to determine device.");
                return;
            }
            bool closed = false;
            for (int i = 1; i < GetInputFileCount();) {
                CTextDoc* doc = GetInputFile(i);
                const DeviceInfo* other = doc->GetDeviceSetting() ? doc->GetDeviceSetting()->GetDevice() : nullptr;
                if (other && std::string(other->GetName()) == d->GetName()) {
                    ++i;
                    continue;
                }
                CloseFile(doc);
                closed = true;
            }
            if (closed)
                ShowWarningMessage("Only one device type allowed for Dual Boot. \nRemoved mismatched devices.");
        }
        return;
    }
    if (item == m_protect) {
        if (!m_dualBoot)
            return;
        if (m_golden)
            m_golden->SetValue("");
        if (m_primary)
            m_primary->SetValue("");
        m_prom.ResetInsertMenus();
        m_prom.ClearAll();
        m_prom.LockSectors();
        return;
    }
    if (m_dualBoot && m_dualBoot->GetValue() == "Yes")
        OnDualBootFileChanged(item);
}

void CGeneratePROM::AddDocument(CTextDoc* doc)
{
    CGenerateFile::AddDocument(doc);
    if (doc->IsInputFile())
        RefreshDualBootChoices();
}

void CGeneratePROM::RemoveDocument(CTextDoc* doc)
{
    const bool input = doc->IsInputFile();
    for (auto it = m_unknownDevices.begin(); it != m_unknownDevices.end(); ++it)
        if (*it == doc->GetName()) {
            m_unknownDevices.erase(it);
            break;
        }
    CGenerateFile::RemoveDocument(doc);
    if (input)
        RefreshDualBootChoices();
}

void CGeneratePROM::RefreshDualBootChoices()
{
    m_prom.ResetInsertMenus();
    m_prom.FillInsertMenus();
    if (!m_dualBoot || m_dualBoot->GetValue() != "Yes")
        return;
    std::vector<std::string> names;
    GetInputFileNames(names);
    if (!names.empty() && m_golden && m_primary) {
        for (CSettings* item : {m_golden, m_primary}) {
            item->ClearChoices();
            for (const std::string& n : names)
                item->AddKeyValue("Insert Bitstream", n.c_str());
            const std::string v = item->GetValue();
            bool present = false;
            for (const std::string& n : names)
                present = present || n == v;
            if (!v.empty() && !present && !(item == m_primary && v == m_tempPrimary)) {
                item->SetValue("");
                m_prom.ClearFile(v, item == m_golden);
            }
        }
        m_prom.LockSectors();
        return;
    }
    m_prom.ClearAll();
    DeleteItem(m_golden);
    if (m_primary) {
        DeleteTemporaryPrimary();
        DeleteItem(m_primary);
    }
    CreateDualBootFileItems();
}

int CGeneratePROM::PromSectorCount() const
{
    const int m = m_promSize ? std::atoi(m_promSize->GetText()) : 0;
    const long long bytes = (static_cast<long long>(m) * 1048576 + 7) / 8;
    return static_cast<int>(bytes / 65536 + (bytes % 65536 ? 1 : 0));
}

CGeneratePROM::Layout CGeneratePROM::DualBootLayout(bool protection) const
{
    const unsigned p = static_cast<unsigned>(PromSectorCount());
    const unsigned d = static_cast<unsigned>(m_deviceSectors);
    const unsigned golden = protection ? p / 2 : d + 1;
    const unsigned jumpSector = m_jumpPage ? p - 1 : 0;
    Layout l{golden, CSectorCommand(jumpSector * 0x10000, golden * 0x10000)};
    if (m_jumpPage)
        l.jump.setJUMPPageAddr(0xFF00);
    return l;
}

void CGeneratePROM::LogGoldenSectors(bool protection) const
{
    const unsigned d = static_cast<unsigned>(m_deviceSectors);
    if (protection) {
        const unsigned h = static_cast<unsigned>(PromSectorCount()) / 2;
        WriteLogLine(base::FormatText("  Protection Golden Sectors: Start 0x%.6X End 0x%.6X\n\n", h * 0x10000,
                                      (d + h) * 0x10000)
                         .c_str());
    } else if (m_jumpPage) {
        WriteLogLine(base::FormatText("  Golden Sectors:  Start 0x%X End 0x%X\n", (d + 1) * 0x10000, 2 * d * 0x10000)
                         .c_str());
    } else {
        WriteLogLine(
            base::FormatText("  Golden Sectors:  Start 0x%.6X End 0x%.6X\n", (d + 1) * 0x10000, 2 * d * 0x10000)
                .c_str());
    }
}

void CGeneratePROM::LogPrimarySectors() const
{
    WriteLogLine(base::FormatText("  Primary Sectors: Start 0x%.6X End 0x%.6X\n\n", 0x010000u,
                                  static_cast<unsigned>(m_deviceSectors) * 0x10000)
                     .c_str());
}

bool CGeneratePROM::PlaceGolden(const std::string& file, bool protection, std::string& error, bool jumpFirst)
{
    const Layout l = DualBootLayout(protection);
    const unsigned d = static_cast<unsigned>(m_deviceSectors);
    const CSectorCommand golden(l.goldenSector * 0x10000, file.c_str());
    if (protection)
        m_prom.ClearRange(l.goldenSector * 0x10000, (d + l.goldenSector) * 0x10000, false);
    else
        m_prom.ClearRange((d + 1) * 0x10000, (2 * d + 1) * 0x10000, true);
    if (protection || jumpFirst)
        return m_prom.AddSectorCommand(l.jump, error) && m_prom.AddSectorCommand(golden, error);
    return m_prom.AddSectorCommand(golden, error) && m_prom.AddSectorCommand(l.jump, error);
}

bool CGeneratePROM::TemporaryPrimary(const std::string& primary, std::string& path, int& format) const
{
    // The rebuilt primary is the run's own file: it lives in the private
    // folder and never lands beside the user's bitstream.
    const bool ascii = LowerFileExtension(primary) == ".rbt";
    format = ascii ? eBitstreamASCII : eBitstreamBinary;
    const std::string& folder = platform::PrivateTempFolder();
    if (folder.empty())
        return false;
    const std::string base = std::filesystem::path(WithoutExtension(primary)).filename().string();
    path = folder + "/" + (base.empty() ? std::string("primary") : base) + (ascii ? "_tmp.rbt" : "_tmp.bit");
    return true;
}

void CGeneratePROM::OnDualBootFileChanged(CSettings* item)
{
    if (item != m_golden && item != m_primary)
        return;
    const std::string v = item->GetValue();
    if (v == "...") {
        WarnAndLog("Add bitstream by selecting 'Input Data File'.\n");
        return;
    }
    if (v.empty())
        return;
    RefreshDualBootChoices();
    std::string error;
    const bool protection = m_protect && m_protect->IsOn();
    if (item == m_golden) {
        if (!PlaceGolden(v, protection, error)) {
            ErrorAndLog(error.c_str());
            if (protection)
                m_owner->SetExitCode(kExitWrongArgument);
            else
                m_golden->SetValue("");
            return;
        }
        LogGoldenSectors(protection);
        m_prom.LockSectors();
        return;
    }
    std::string temporary;
    int format = 0;
    int r = -1;
    if (TemporaryPrimary(v, temporary, format)) {
        m_tempPrimary = temporary;
        r = WritePrimaryBitstream(v, temporary, format);
    }
    if (r < 0) {
        ShowStatusMessage(kFailedProm);
        WarnAndLog(kFailedProm);
        m_primary->SetValue("");
        m_prom.LockSectors();
        return;
    }
    const std::string file = r == 0 ? temporary : v;
    RefreshDualBootChoices();
    m_prom.ClearRange(0x10000, static_cast<unsigned>(m_deviceSectors) * 0x10000, false);
    if (!m_prom.AddSectorCommand(CSectorCommand(0x10000, file.c_str()), error, v)) {
        ErrorAndLog(error.c_str());
        m_primary->SetValue("");
        return;
    }
    LogPrimarySectors();
    m_prom.LockSectors();
}

int CGeneratePROM::WritePrimaryBitstream(const std::string& file, const std::string& temporary, int format)
{
    BusyCursor busy;
    if (file.empty() || temporary.empty())
        return kExitWrongArgument;
    if (!CheckWriteLocation(temporary.c_str()))
        return kExitWorkingDirectory;
    // A document of its own, outside the generator's list: the primary is
    // read for its model and never becomes one more input.
    std::unique_ptr<CTextDoc> doc = MakeDocument(this, file, true, false);
    XFPBitstreamModel model;
    if (!doc || !doc->BuildModel(model, "Program"))
        return kExitModel;
    if (m_verifyId)
        model.VerifyID(eIgnoreIDOff, true);
    std::string frequency;
    model.GetFrequency(frequency);
    if (std::atof(frequency.c_str()) > 10.0)
        model.SetBitstreamFrequency("10.0 MHz", true);
    DeviceInfo* device = doc->GetDeviceSetting() ? doc->GetDeviceSetting()->GetDevice() : nullptr;
    if (!device)
        return kExitNoHandler;
    if (model.IsEncrypted()) {
        const std::string comment = model.GetComment();
        const size_t at = comment.find("Config Mode:");
        std::string mode;
        if (at != std::string::npos && comment.size() > at + 13) {
            mode = comment.substr(at + 13);
            const size_t b = mode.find_first_not_of(" \t");
            mode = b == std::string::npos ? std::string() : mode.substr(b);
            mode = mode.substr(0, mode.find_first_of(" \t\r\n"));
        }
        if (mode.empty()) {
            ErrorAndLog(("The Encrypted Bitstream file: " + file + "is missing the configuration mode. Cannot continued.")
                            .c_str());
            return kExitModel;
        }
        if (mode == "SPI" || mode == "SPIM" || mode == "SPIm")
            return 1;
        ErrorAndLog(("The Encrypted Bitstream file " + file + ":\n" + mode
                     + " configuration mode is not supported for Dual Boot.")
                        .c_str());
        return kExitModel;
    }
    XFPHeader header;
    header.SetVersion(PromwrightMainWindow::GetTitle());
    header.SetOperation("Program");
    header.SetDeviceProperties(*device, nullptr);
    header.SetDesignName(doc->GetName().c_str());
    header.SetBitstreamFormat(format);
    header.SetReadBack(true);
    header.SetSecurity(model.IsSecured() ? eSecureOn : eSecureOff);
    header.SetCRCMode(eCRCModeDefault);
    header.SetTransmissionCRC(model.CalculateCRC());
    XFPGenerateBitstream writer(static_cast<eBitstreamFormat>(format));
    writer.SetHeader(&header);
    if (writer.Generate(temporary.c_str(), model, false, m_owner->GetLogFile(), nullptr) < 0)
        return kExitModel;
    StatusAndLog(("Successfully generate file(s) \n" + temporary + "\n").c_str());
    return 0;
}

int CGeneratePROM::Generate()
{
    CTextDoc* first = GetInputFile(0);
    DeviceInfo* device = first && first->GetDeviceSetting() ? first->GetDeviceSetting()->GetDevice() : nullptr;
    if (GetOutputFileCount() == 0) {
        WarnAndLog("Please select an output file.");
        return kExitWrongArgument;
    }
    for (int i = 0; i < GetOutputFileCount(); ++i) {
        const char* name = GetOutputFile(i)->GetName().c_str();
        if (!ConfirmOverwrite(name))
            return kExitOverwriteRefused;
        if (!CheckWriteLocation(name))
            return kExitWorkingDirectory;
    }
    const bool mirror = m_mirror && m_mirror->IsOn();
    const std::string format = m_outputFormat ? m_outputFormat->GetValue() : "Intel Hex";
    BusyCursor busy;
    std::vector<CSectorCommand> commands;
    m_prom.CollectSectorCommands(commands);
    if (commands.empty()) {
        WarnAndLog("PROM does not contain any data. Please insert a bitstream into a PROM address");
        return kExitWrongArgument;
    }
    for (CSectorCommand& c : commands) {
        if (!c.isJUMPCommand())
            continue;
        if (!device) {
            WarnAndLog("Unknown device for bitstream.");
            return kExitDeviceUnsettled;
        }
        const std::string family = device->GetFamily() ? device->GetFamily() : "";
        if (family == "BrenvokRovip3" || family == "BrenvokRovip3EA" || family == "BrenvokRovip3_ES")
            c.setJUMPPageAddr(0xFF00);
    }
    CTextDoc* out = GetOutputFile(0);
    if (!out)
        return kExitOverwriteRefused;
    if (format == "Intel Hex")
        StatusAndLog("Generating Intel Hex PROM File.....");
    else if (format == "Motorola Hex")
        StatusAndLog("Generating Motorola Hex PROM File.....");
    else
        StatusAndLog("Generating Extended Tektronix Hex PROM File.....");
    if (WriteHexFile(format, out->GetName(), commands, mirror) < 0) {
        // The writer replaces the file only when all was written, so an
        // older file of that name is still whole: nothing to delete.
        ShowStatusMessage(kFailedProm);
        WarnAndLog(kFailedProm);
        return kExitPromWriter;
    }
    std::string text = "Successfully generate file(s) \n";
    for (int i = 0; i < GetOutputFileCount(); ++i)
        text += GetOutputFile(i)->GetName() + "\n";
    ShowStatusMessage(text.c_str());
    InformAndLog(text.c_str());
    return kExitOk;
}

int CGeneratePROM::WriteHexFile(const std::string& format, const std::string& file,
                                std::vector<CSectorCommand>& commands, bool mirror)
{
    std::unique_ptr<XFPGenerateHexFile> writer;
    if (format == "Intel Hex")
        writer = std::make_unique<XFPGenerateIntelHex>();
    else if (format == "Motorola Hex")
        writer = std::make_unique<XFPGenerateMotorolaHex>();
    else if (format == "Extended Tektronix Hex")
        writer = std::make_unique<XFPGenerateExtendedTektronixHex>();
    if (!writer)
        return 0;
    writer->SetUnknownDeviceVector(m_unknownDevices);
    return writer->Generate(file.c_str(), commands, mirror, m_owner->GetLogFile(), PromwrightMainWindow::GetCaption());
}
