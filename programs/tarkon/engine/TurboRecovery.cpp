#include <memory>
#include <string>

#include "algorithm/SvpPort.h"
#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/cablescan/CableInit.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using engine::Text;

namespace {

bool Is(const char* text, const char* value)
{
    return text != nullptr && std::string(text) == value;
}

bool IsKordel4Pelmor(const XcfChainDev* device, const DeviceInfo* record)
{
    return Is(device->GetVendor(), "Pelmor") && record != nullptr && Is(record->GetAlgTemplate(), "KORDEL4.svp");
}

void AllOnesBypass(XcfChainDev* device)
{
    XcfDevBypass* bypass = device->GetByPass();
    std::string ones(static_cast<std::size_t>(bypass->GetInstrLen() > 0 ? bypass->GetInstrLen() : 0), '1');
    std::string zero = "0";
    bypass->SetInstr(ones.data());
    bypass->SetBypassLen(1);
    bypass->SetBypassVal(zero.data());
}

} // namespace

// One operation of a device on its own, with its normal algorithm file
// (written when it has none; with `fresh` always written anew and removed
// after the run) and, when asked, its fuse data. The algorithm run's
// result, or a negative code when it could not run; `ran` tells which.
int ChainEngine::RunDeviceOperation(int chainIndex, int deviceIndex, XcfChainDev* device, DeviceInfo* record,
                                    const std::string& operation, bool fuseData, bool fresh, bool* ran)
{
    if (ran != nullptr)
        *ran = false;
    engine::OperationStep step;
    step.chainIndex = chainIndex;
    step.deviceIndex = deviceIndex;
    step.device = device;
    step.record = record;
    step.operation = Text(device->GetOperation());
    XcfChain* chain = m_view.m_pProject->GetChain(chainIndex);
    step.jtagChain = chain != nullptr && Is(chain->GetComm(), "ZEV") ? 0 : 1;
    if (fresh)
        device->SetSVPFile("");
    if (AlgorithmFile(step) != engine::Flow::kGoOn)
        return step.stepResult < 0 ? step.stepResult : engine::kFailed;
    struct Written {
        const std::string& path;
        bool remove;
        ~Written()
        {
            if (remove)
                engine::RemoveFile(path);
        }
    } written{step.algorithmFile, fresh};
    if (fuseData) {
        if (const int rc = DeviceFuseData(chain, chainIndex, deviceIndex, device, record, step.operation); rc < 0)
            return rc;
    }
    if (ran != nullptr)
        *ran = true;
    return ExecuteSVP(step.algorithmFile, operation, step.jtagChain, 0);
}

// The copy's devices around the checked one are shifted with the standard
// all-ones BYPASS, whatever the chain file says of them; the check's
// algorithm files are its own and go with it.
void ChainEngine::VerifyUsercodeBeforeEnable(XcfProject* copy)
{
    const std::unique_ptr<XcfProject> project(copy);
    if (!project)
        return;
    for (int c = 0; c < project->GetChainCount(); ++c) {
        XcfChain* chain = project->GetChain(c);
        if (chain == nullptr || Is(chain->GetComm(), "ZEV"))
            continue;
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = engine::StandingDevice(chain->GetDevice(d));
            if (!IsBypassDevice(device, 6))
                AllOnesBypass(device);
        }
    }
    const engine::ProjectSwap swap(m_view, project.get());
    for (int c = 0; c < project->GetChainCount(); ++c) {
        XcfChain* chain = project->GetChain(c);
        if (chain == nullptr || Is(chain->GetComm(), "ZEV"))
            continue;
        if (!m_context.g_bCommandLineMode) {
            for (int d = 0; d < chain->GetDeviceCount(); ++d)
                Mark(StatusRow(c, d), "N/A", chainview::kImageNone);
        }
        m_run.sequentialEnableDisable = project->GetOptions()->IsSequentialEnableDisable() != 0;
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = engine::StandingDevice(chain->GetDevice(d));
            const char* op = device->GetOperation();
            if (IsBypassDevice(device, 6) || (!IsReadandSaveInst(op) && !IsVerifyOnlyInst(op)))
                continue;
            DeviceInfo* record = TurboRecord(device);
            if (!IsKordel4Pelmor(device, record))
                continue;
            DisplayMessage(m_context, "\r\nDevice" + std::to_string(device->GetPos()) + " " + Text(device->GetName()) +
                                          ": Verify USERCODE\r\n");
            const bool verify = IsVerifyOnlyInst(op) != 0;
            bool ran = false;
            const int rc = RunDeviceOperation(c, d, device, record, verify ? "Verify USERCODE" : "Read and Save USERCODE",
                                              verify, true, &ran);
            // A device that could not be prepared was reported by its step.
            if (rc < 0 && ran) {
                Mark(StatusRow(c, d), "FAIL", chainview::kImageFail);
                DisplayMessage(m_context, "\r\n\tVerify Usercode Operation Failed.\r\n");
            }
            // A check that failed, or could not run, fails the run: its
            // device is not known to hold what the user asked for.
            if (rc < 0)
                m_run.record.Note(bkit::RunFailure::kFailed);
        }
    }
}

// The devices around the checked one are shifted with their family's
// BYPASS instruction from the database, as the failed disable may have
// left them.
void ChainEngine::VerifyUsercodeAfterDisable(XcfProject* project)
{
    if (project == nullptr)
        return;
    DeviceList* list = m_context.g_pDeviceList.get();
    for (int c = 0; c < project->GetChainCount(); ++c) {
        XcfChain* chain = project->GetChain(c);
        if (chain == nullptr || Is(chain->GetComm(), "ZEV"))
            continue;
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = engine::StandingDevice(chain->GetDevice(d));
            if (!IsBypassDevice(device, 6))
                engine::UseFamilyBypass(list, device);
        }
    }
    XcfProject copy(project);
    const engine::ProjectSwap swap(m_view, &copy);
    for (int c = 0; c < copy.GetChainCount(); ++c) {
        XcfChain* chain = copy.GetChain(c);
        if (chain == nullptr || Is(chain->GetComm(), "ZEV"))
            continue;
        m_run.sequentialEnableDisable = copy.GetOptions()->IsSequentialEnableDisable() != 0;
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = engine::StandingDevice(chain->GetDevice(d));
            const char* op = device->GetOperation();
            if (IsBypassDevice(device, 6) ||
                !(IsProgramInst(op) || IsProgramSecureInst(op) || IsVerifyOnlyInst(op) || IsVerifyUSERCODEInst(op)))
                continue;
            DeviceInfo* record = TurboRecord(device);
            if (!IsKordel4Pelmor(device, record))
                continue;
            bool ran = false;
            const int rc = RunDeviceOperation(c, d, device, record, "Verify USERCODE", true, false, &ran);
            if (rc < 0 && !m_context.g_bCommandLineMode)
                Mark(StatusRow(c, d), "FAIL", chainview::kImageFail);
            if (rc < 0 && ran)
                DisplayMessage(m_context, "\r\n\tVerify Usercode Operation Failed.\r\n");
        }
    }
    WrapTurboTap();
}

// The TAP after the recovery runs: Run-Test/Idle when the project avoids
// Test-Logic-Reset or ends in Run-Test/Idle, else Test-Logic-Reset.
void ChainEngine::WrapTurboTap()
{
    const XcfProjectOption* options = m_view.m_pProject->GetOptions();
    const eStates end = options->GetAvoidTLR() != 0 || Is(options->GetEndTAP(), "RTI") ? IDLE : RESET;
    SvpPort port;
    port.WrapState(end);
    fnSetCurrentState(end);
    port.Delay(1);
}

int ChainEngine::ReinitializeDevices(XcfProject* project)
{
    m_view.m_strStartDir = m_context.g_strStartDir;
    m_view.m_strWorkDir = m_context.g_strWorkingDir;
    const int init = dialogs::InitCable(m_context, m_view, m_cableRun);
    if (init < 1)
        return init;
    int result = 0;
    DeviceList* list = m_context.g_pDeviceList.get();
    for (int c = 0; project != nullptr && c < project->GetChainCount(); ++c) {
        XcfChain* chain = project->GetChain(c);
        for (int d = 0; chain != nullptr && d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = engine::StandingDevice(chain->GetDevice(d));
            DeviceInfo* record = IsBypassDevice(device, 6) ? nullptr : TurboRecord(device);
            const char* op = device->GetOperation();
            if (record == nullptr || !(IsProgramInst(op) || IsProgramSecureInst(op) || IsProgramQelIOInst(op)))
                continue;
            if (device->GetDeviceOption()->IsReinitialize()) {
                DisplayMessage(m_context, "\r\nDevice" + std::to_string(device->GetPos()) + " " +
                                              Text(device->GetName()) + ":Re-Initialize\r\n");
                // A pattern that cannot be read leaves the device as it is.
                const int jtag = Is(device->GetComm(), "ZEV") ? 0 : 1;
                std::string failure;
                if (const int read = ReadInitializePattern(device, record, jtag, failure); read < 0) {
                    DisplayMessage(m_context, failure);
                    result = read;
                    continue;
                }
                result = RunDeviceOperation(
                    c, d, device, record,
                    engine::ReinitializeOperation(Text(device->GetDeviceOption()->GetAccessMode())), false);
            }
            const FamilyList* family = list ? list->GetFamily(device->GetFamily()) : nullptr;
            if (family != nullptr && family->IsCDRFixed()) {
                m_run.cdrFixed = true;
                result = RunDeviceOperation(c, d, device, record, "Verify ID", false);
            }
        }
    }
    return result;
}
