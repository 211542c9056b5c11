#include <memory>
#include <string>

#include "bitstream/scripts/XfpCodec.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/chainview/GeneratorDialogs.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/data/FileFinder.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "rules/OperationRules.h"

namespace chainview {

namespace {

constexpr const char* kSlaveSpiMode = "Slave SPI Interface Programming";
constexpr const char* kI2cMode = "I2C Interface Programming";
constexpr const char* kCableSection = "Port and Cable Setting";

std::string AccessMode(const XcfChainDev* device)
{
    return Text(device->GetDeviceOption()->GetAccessMode());
}

// True when some device (of a "JTAG" chain only, when asked) has the mode.
bool AnyDeviceInMode(const XcfProject& project, const std::string& mode, bool jtagChainsOnly)
{
    for (int c = 0; c < project.GetChainCount(); ++c) {
        const XcfChain* chain = project.GetChain(c);
        if (!chain || (jtagChainsOnly && Text(chain->GetComm()) != "JTAG"))
            continue;
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            const XcfChainDev* device = chain->GetDevice(d);
            if (device && AccessMode(device) == mode)
                return true;
        }
    }
    return false;
}

bool AnySerialInterfaceDevice(const XcfProject& project)
{
    return AnyDeviceInMode(project, kSlaveSpiMode, false) || AnyDeviceInMode(project, kI2cMode, false);
}

} // namespace

bool CMyListView::CanGenerateSVF() const
{
    return m_pProject && m_bCanGenerate;
}

bool CMyListView::CanGenerateATE() const
{
    return m_pProject && !AnySerialInterfaceDevice(*m_pProject);
}

bool CMyListView::CanGenerateTKE() const
{
    return m_pProject && m_bCanGenerate && !AnySerialInterfaceDevice(*m_pProject);
}

bool CMyListView::CanGenerateCPU() const
{
    if (!m_pProject || !m_context.g_pDeviceList)
        return false;
    XfpCodec codec;
    codec.SetXCF(*m_pProject);
    codec.SetDeviceList(*m_context.g_pDeviceList);
    return codec.IsEmbeddedBitstreamSupported();
}

bool CMyListView::CanGenerateSSPI() const
{
    return m_pProject && AnyDeviceInMode(*m_pProject, kSlaveSpiMode, true);
}

bool CMyListView::CanGenerateI2C() const
{
    return m_pProject && AnyDeviceInMode(*m_pProject, kI2cMode, true);
}

bool TkeProcessorCableRule(tarkon::ShellContext& context)
{
    const std::string cable = tarkon::ReadSetting(context, kCableSection, "Cable");
    if (cable.empty())
        tarkon::WriteSetting(context, kCableSection, "Cable", "BRENVOK");
    else if (cable != "BRENVOK")
        return false;
    const std::string port = tarkon::ReadSetting(context, kCableSection, "Port");
    if (port.empty()) {
        tarkon::WriteSetting(context, kCableSection, "Port", "0x0378");
        return true;
    }
    return port == "0x0378";
}

bool CMyListView::CanTKEProcessor() { return TkeProcessorCableRule(m_context); }

bool CMyListView::AskSaveBeforeGenerating()
{
    if (!m_pProject || !m_document.IsModified())
        return true;
    const int answer = AskYesNoCancel("Save current configuration setup?");
    if (answer == tarkon::kAnswerCancel)
        return false;
    if (answer == tarkon::kAnswerNo)
        return true;
    // The save clears the mark itself once the file is written; a generator
    // would read the file as it was, so a failed save stops here.
    OnFileSave();
    return !m_document.IsModified();
}

void CMyListView::OnGenerateSVF(GeneratorDialogs& dialogs)
{
    std::unique_ptr<XcfProject> copy;
    if (m_pProject) {
        copy = std::make_unique<XcfProject>(m_pProject);
        if (!AskSaveBeforeGenerating())
            return;
    }
    dialogs.GenerateSvfDialog(copy.get(), m_strXcfFile);
}

void CMyListView::OnGenerateSSPI(GeneratorDialogs& dialogs)
{
    std::unique_ptr<XcfProject> copy;
    if (m_pProject) {
        copy = std::make_unique<XcfProject>(m_pProject);
        if (!AskSaveBeforeGenerating())
            return;
    }
    dialogs.GenerateSspiDialog(copy.get(), m_strXcfFile);
}

void CMyListView::OnGenerateI2C(GeneratorDialogs& dialogs)
{
    std::unique_ptr<XcfProject> copy;
    if (m_pProject) {
        copy = std::make_unique<XcfProject>(m_pProject);
        if (!AskSaveBeforeGenerating())
            return;
    }
    dialogs.GenerateI2cDialog(copy.get(), m_strXcfFile);
}

void CMyListView::OnGenerateATE(GeneratorDialogs& dialogs)
{
    if (!m_pProject) {
        dialogs.GenerateAteDialog(nullptr, "");
        return;
    }
    if (!AskSaveBeforeGenerating())
        return;
    const auto copy = std::make_unique<XcfProject>(m_pProject);
    dialogs.GenerateAteDialog(copy.get(), m_strXcfFile);
}

void CMyListView::OnGenerateTKE(GeneratorDialogs& dialogs)
{
    if (!m_pProject || !AskSaveBeforeGenerating())
        return;
    dialogs.GenerateTkeSheet("Generate TKE", m_strXcfFile);
}

void CMyListView::OnGenerateCPU(GeneratorDialogs& dialogs)
{
    // The menu offers this only for one chain of one device; a command that
    // comes in any other way finds nothing to hand over.
    if (!m_pProject || m_pProject->GetChainCount() < 1)
        return;
    const XcfChain* chain = m_pProject->GetChain(0);
    const XcfChainDev* device = chain && chain->GetDeviceCount() > 0 ? chain->GetDevice(0) : nullptr;
    if (!device)
        return;
    const std::string name = Text(device->GetName());
    const DeviceList* db = m_context.g_pDeviceList.get();
    const DeviceInfo* record = db ? db->GetDeviceWithCodeName(name.c_str()) : nullptr;
    // An FPGA device read from a chain file shows its record's name, which
    // need not be its code name.
    if (!record && db)
        record = db->GetDeviceWithName(name.c_str());
    if (!record) {
        Refuse("Device " + name + " is not in the device database.\r\n");
        return;
    }
    // The window keeps the chain file's texts; the dialog gets the files they
    // name.
    const std::string dataFile = tarkon::ResolveDataFile(m_strXcfFile, Text(device->GetFile()));
    const std::string operation = Text(device->GetOperation());
    const std::string family = Text(device->GetFamily());
    std::string maskFile;
    if (IsFPGADevice(m_context, family.c_str()) && !IsFlashInst(operation.c_str())) {
        maskFile = tarkon::ResolveDataFile(m_strXcfFile, Text(device->GetMaskFile()));
        const Package* package = record->GetDevicePackage()->GetPackage(0);
        const std::string jdf = package ? Text(package->GetJDF()) : std::string();
        if (maskFile.empty() && Family(family.c_str()) && !jdf.empty()) {
            CFileFinder finder;
            finder.ClearFolders();
            finder.ClearFiles();
            finder.Recursive() = true;
            finder.SetFolder(m_context.g_strDatabaseDir);
            finder.FindFiles(jdf, true);
            if (!finder.GetFiles().empty())
                maskFile = finder.GetFiles().back().name;
        }
    }
    dialogs.GenerateCpuDialog(*record, dataFile, maskFile, operation);
}

void CMyListView::OnTKEProcessor(GeneratorDialogs& dialogs)
{
    dialogs.TkeProcessorDialog("", "", "", 1);
}

void CMyListView::OnOnlineAssistance(GeneratorDialogs& dialogs)
{
    std::string file;
    if (m_pProject) {
        file = m_strXcfFile;
        if (file.empty())
            file = tarkon::ReadSetting(m_context, "TARKONSYS GUI", "Default XCF");
    }
    dialogs.OnlineAssistanceDialog(file);
}

} // namespace chainview
