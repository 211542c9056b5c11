#include <string>

#include "algorithm/SvpReader.h"
#include "algorithm/runner/TurboProject.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/ChainShared.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using engine::Text;

namespace engine {

const char* TurboFailureLine(TurboCaller caller)
{
    switch (caller) {
    case TurboCaller::kEnable:
        return "\r\n\t\tTurbo Enable Operation Failed.\r\n";
    case TurboCaller::kDisable:
        return "\r\n\t\tTurbo Disable Operation Failed.\r\n";
    default:
        return "\r\n\t\tTurbo Operation Failed.\r\n";
    }
}

XcfChainDev* StandingDevice(XcfChainDev* device)
{
    if (IsFlashProgrammerDevice(device) && device->GetFPGALoader() != nullptr &&
        device->GetFPGALoader()->GetCPLDDeviceInfo() != nullptr)
        return device->GetFPGALoader()->GetCPLDDeviceInfo();
    return device;
}

bool HasDynamicIo(XcfChain* chain)
{
    for (int i = 0; chain != nullptr && i < chain->GetDeviceCount(); ++i) {
        if (Text(StandingDevice(chain->GetDevice(i))->GetDeviceOption()->GetIOState(0)) == "Dynamic IO")
            return true;
    }
    return false;
}

} // namespace engine

std::string ChainEngine::TurboAlgorithmPath(const XcfChainDev* device, DeviceInfo* record, int chainIndex,
                                            int index) const
{
    std::string name = "turbo" + svfgen::DeviceFileStem(device, record) + "_" + std::to_string(chainIndex) + "_" +
                       std::to_string(index) + ".svp";
    std::erase(name, '/');
    const std::string& folder = chainview::PrivateTempFolder();
    return (folder.empty() ? m_context.g_strWorkingDir : folder) + "/" + name;
}

// One device's entry of the turbo chain and its turbo algorithm file. A
// device the database does not know keeps the chain's length with a
// bypass-only entry. 0, or the code that ends the caller (after its line).
int ChainEngine::AddTurboDevice(SVPTurboChain& turbo, XcfChain* chain, const engine::TurboDevice& entry)
{
    const char* failure = engine::TurboFailureLine(entry.caller);
    XcfChainDev* device = entry.device;
    DeviceInfo* record = entry.record;
    const XcfDevBypass* bypass = device->GetByPass();
    SVPTurboDevice* t = turbo.AddNewDevice();
    t->SetDeviceName(device->GetName());
    t->SetBypassInstructionLength(bypass->GetInstrLen());
    t->SetBypassDataLength(bypass->GetBypassLen());
    const bool bypassed = record == nullptr || IsBypassInst(entry.operation.c_str()) != 0;
    t->SetDataLength(bypassed ? bypass->GetBypassLen() : static_cast<int>(record->GetDataLength()));
    t->SetAddressLength(bypassed ? 0 : static_cast<int>(record->GetAddressLength()));
    // Bit by bit from the texts: an instruction of any length keeps its bits.
    jtagShiftBitStream instruction = svfgen::StreamOfText(Text(bypass->GetInstr()), bypass->GetInstrLen());
    jtagShiftBitStream data = svfgen::StreamOfText(Text(bypass->GetBypassVal()), bypass->GetBypassLen());
    t->SetBypassInstruction(instruction);
    t->SetBypassData(data);
    t->SetOperationGoup(entry.operationGroup);
    t->SetSelectedOperation(record == nullptr ? "Bypass" : entry.operation.c_str());
    const std::string path = TurboAlgorithmPath(device, record, entry.chainIndex, entry.index);
    const char* kept = device->GetTurboSVPFile();
    if (kept != nullptr && *kept != '\0' && IsFileReadable(kept))
        return LoadTurboReader(*t, kept, failure);
    if (record == nullptr) {
        if (!svfgen::WriteBypassOnlyAlgorithm(path)) {
            DisplayMessage(m_context, failure);
            return engine::kFailed;
        }
    } else if (const int rc = WriteTurboAlgorithm(chain, device, record, path, instruction, data, entry.dynamic);
               rc < 0) {
        DisplayMessage(m_context, failure);
        return rc;
    }
    device->SetTurboSVPFile(path.c_str());
    return LoadTurboReader(*t, path, failure);
}

int ChainEngine::LoadTurboReader(SVPTurboDevice& entry, const std::string& file, const char* failure)
{
    const int rc = entry.InitSvpReader(m_context.g_strStartDir.c_str(), file.c_str());
    if (rc >= 0)
        return 0;
    svfgen::ReportProcessorErrors(m_context, entry.GetErrorHandler());
    DisplayMessage(m_context, failure);
    return rc;
}

int ChainEngine::WriteTurboAlgorithm(XcfChain* chain, XcfChainDev* device, DeviceInfo* record,
                                     const std::string& path, jtagShiftBitStream& instruction,
                                     jtagShiftBitStream& data, bool dynamic)
{
    const std::string name = Text(record->GetTurboAlgTemplate()).empty() ? "NOOP.svp" : record->GetTurboAlgTemplate();
    const std::string templatePath = svfgen::FindTemplate(m_context, name);
    if (templatePath.empty()) {
        DisplayMessage(m_context, "\r\n\tFailed to read algorithm file: " + name + "\r\n");
        return engine::kFailed;
    }
    XcfDevOption* options = device->GetDeviceOption();
    const std::string keyword = svfgen::BoundaryScanKeyword(device, true, dynamic);
    SvpReader composer;
    int rc = composer.InitSVPFile(record, path.c_str(), m_context.g_strStartDir.c_str(), "WRITE", 0, "", 0, "", 0, "",
                                  0, "", Text(chain->GetComm()).c_str(), options->GetIOVector(), keyword.c_str(),
                                  &instruction, &data, options->GetIOVectorMask(), options->GetIOLVDS(),
                                  options->GetMDROption(), options->GetSecurityOption());
    if (rc < 0)
        return rc;
    rc = composer.Write(templatePath.c_str());
    if (rc < 0)
        engine::RemoveFile(path);
    return rc;
}

// The database record of a chain device with its lengths as the device
// asks for them; null when the database does not know it.
DeviceInfo* ChainEngine::TurboRecord(XcfChainDev* device)
{
    DeviceList* list = m_context.g_pDeviceList.get();
    DeviceInfo* record = list ? list->GetDeviceWithCodeName(device->GetName()) : nullptr;
    if (record == nullptr)
        return nullptr;
    record->SetAddressLength(record->GetBackupAddressLength());
    record->SetDataLength(record->GetBackupDataLength());
    record->SetFuseNumber(record->GetBackupFuseNumber());
    if (device->GetFuseNumber() > 0)
        record->SetFuseNumber(device->GetFuseNumber());
    if (device->GetAddressLength() > 0)
        record->SetAddressLength(device->GetAddressLength());
    if (device->GetDataLength() > 0)
        record->SetDataLength(device->GetDataLength());
    return record;
}

