#include <string>

#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/FileUtilities.h"
#include "programs/tarkon/shell/data/KeyForm.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace {

constexpr const char* kProtectionCheckFailed = "\r\n\tFailed the Protection Fuses checking.\r\n";

// The checks run in the interface the device is programmed through.
std::string AccessPrefix(const XcfDevOption& option)
{
    const std::string access = engine::Text(option.GetAccessMode());
    if (access == "Slave SPI Interface Programming")
        return "Slave SPI ";
    if (access == "I2C Interface Programming")
        return "I2C ";
    return "Security ";
}

} // namespace

void ChainEngine::PrepareOperation(engine::OperationStep& step)
{
    XcfChainDev* device = step.device;
    const char* op = step.operation.c_str();
    const char* family = device->GetFamily() ? device->GetFamily() : "";
    const bool needsProtectKey = IsOperationNeedFlashProtect(op) != 0;
    const bool keyed = (IsDunorFamily(family) || IsJuvo2Family(family)) &&
                       (needsProtectKey || IsSlaveSPIEncryptionInst(op));
    if (keyed) {
        if (const SecurityOption* security = device->GetDeviceOption()->GetSecurityOption()) {
            SvpData& data = EnsureFuseData(device);
            if (security->GetProtectKeyOption())
                data.SetProtected(false);
            else
                WriteProtectKey(step);
        } else if (m_run.afterStreams && m_pFuseData && !needsProtectKey) {
            // A slave SPI encryption without keys of its own: no protection
            // stays from an earlier operation's data.
            m_pFuseData->SetProtected(false);
        }
    } else if (m_pFuseData && !needsProtectKey) {
        m_pFuseData->SetProtected(false);
    }
    if (step.endDevice)
        return;
    if (keyed && IsSecurityInst(op) == 0)
        CheckProtection(step, "Check Protect Fuses");
    if (step.endDevice)
        return;
    if (IsSecurityInst(op) == 5)
        CheckProtection(step, "Check Feature Row");
    if (step.endDevice)
        return;
    if (IsProgramInst(op) == 7 && m_pFuseData)
        ProgramUsercodeIntoData(step);
}

void ChainEngine::WriteProtectKey(engine::OperationStep& step)
{
    SvpData& data = *m_pFuseData;
    const std::string key = engine::Text(step.device->GetDeviceOption()->GetSecurityOption()->GetProtectKey());
    if (!tarkon::WriteKeyField(data, "ProtectKey", 64, key)) {
        FailStep(step, "\r\n\tWrite Flash Protect Key: Operation Failed.\r\n");
        if (step.endDevice) {
            step.stepResult = engine::kFailed;
            return;
        }
    }
    data.SetProtected(true);
}

// A failing check may be rescued by a key the user gives for it.
void ChainEngine::CheckProtection(engine::OperationStep& step, const std::string& check)
{
    const std::string name = AccessPrefix(*step.device->GetDeviceOption()) + check;
    step.stepResult = ExecuteSVP(step.algorithmFile, name, step.jtagChain, 1);
    if (step.stepResult >= 0)
        return;
    step.stepResult = PrepareSecurityKeys(step.device, step.stepResult);
    if (step.stepResult >= 0) {
        RestartWaitWindow();
        return;
    }
    EndDeviceFailed(step, kProtectionCheckFailed);
}

void ChainEngine::ProgramUsercodeIntoData(engine::OperationStep& step)
{
    XcfDevOption* option = step.device->GetDeviceOption();
    std::string usercode = engine::Text(option->GetUSERCODE());
    if (usercode.find("0x") != std::string::npos)
        usercode = usercode.substr(2);
    if (usercode.empty() || option->IsOverrideUES())
        return;
    const int result = ReplaceUsercodeField(m_pFuseData.get(), step.record, usercode.c_str(), step.jtagChain);
    if (result < 0) {
        step.stepResult = result;
        EndDeviceFailed(step, "\r\n\tFailed to read USERCODE pattern.\r\n");
        return;
    }
    step.device->SetSvpDataStream(m_pFuseData.get());
}
