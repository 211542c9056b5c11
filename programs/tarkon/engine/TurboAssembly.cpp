#include <string>

#include "algorithm/SvpReader.h"
#include "algorithm/runner/SvpRunner.h"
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

void UseFamilyBypass(DeviceList* list, XcfChainDev* device)
{
    char* instruction = list != nullptr ? list->GetBypassInstwfamilyName(device->GetFamily()) : nullptr;
    if (instruction == nullptr)
        return;
    std::string value = IsZelmoPlusFamily(device->GetFamily()) ? "00" : "0";
    device->GetByPass()->SetInstr(instruction);
    device->GetByPass()->SetBypassLen(static_cast<int>(value.size()));
    device->GetByPass()->SetBypassVal(value.data());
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
    svfgen::TurboEntry e;
    e.chain = chain;
    e.device = entry.device;
    // Sized from the device again: reading a bitstream in the data step
    // leaves the shared record at the database's fuse count and frames, and
    // the algorithm file would shift those instead of the device's file.
    e.record = entry.record != nullptr ? TurboRecord(entry.device) : nullptr;
    e.operation = entry.operation;
    e.operationGroup = entry.operationGroup;
    e.dynamic = entry.dynamic;
    e.algorithmPath = TurboAlgorithmPath(entry.device, entry.record, entry.chainIndex, entry.index);
    e.failure = engine::TurboFailureLine(entry.caller);
    e.refuseUnlisted = true;
    const int rc = svfgen::AddTurboDevice(m_context, turbo, e);
    // Refused before anything was played: a chain this run cannot serve.
    if (rc == SvpRunner::kErrNoOperation)
        m_run.refused = true;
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

