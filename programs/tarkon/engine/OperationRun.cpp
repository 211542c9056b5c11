#include <memory>
#include <optional>
#include <string>

#include "algorithm/runner/SvpRunner.h"
#include "cable/CableLink.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/data/KeyForm.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/ProcessSVFFile.h"
#include "rules/OperationRules.h"

namespace {

constexpr std::size_t kProtectKeyBytes = 8;
constexpr int kSramEraseFailed = -2;
constexpr int kProtectKeyMissing = -93;
constexpr const char* kI2CAccess = "I2C Interface Programming";
constexpr const char* kNotInOperationList = "\r\nThe operation is not in the algorithm's operation list.\r\n";

} // namespace

namespace engine {

std::string BasePath(const std::string& path)
{
    // Only the file name's extension goes: a dot in a folder name stays.
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

std::string ReadBackPath(const std::string& algorithmFile)
{
    return BasePath(algorithmFile) + ".bjd";
}

} // namespace engine

void ChainEngine::MarkFail(const engine::OperationStep& step)
{
    Mark(StatusRow(step.chainIndex, step.deviceIndex), "FAIL", chainview::kImageFail);
}

// One more failed step of the run; true when the device must end now.
bool ChainEngine::CountFailure()
{
    ++m_run.failedRepetitions;
    return m_run.failedRepetitions >= m_run.stopOnErrorNumber;
}

void ChainEngine::FailStep(engine::OperationStep& step, const char* text)
{
    DisplayMessage(m_context, text);
    m_lastStepFailure = text;
    MarkFail(step);
    step.deviceFailed = true;
    if (CountFailure())
        step.endDevice = true;
}

// The device ends at once, failed; the end of the device counts it.
void ChainEngine::EndDeviceFailed(engine::OperationStep& step, const std::string& text)
{
    DisplayMessage(m_context, text);
    tarkon::NoteRunEnding(m_context, text);
    MarkFail(step);
    step.deviceFailed = true;
    step.endDevice = true;
}

void ChainEngine::RestartWaitWindow()
{
    if (!InWindowMode())
        return;
    m_context.ui->StopWaitWindow();
    m_context.ui->StartWaitWindow("", m_view.AbortToken());
}

void ChainEngine::AdoptReadBackData(const XcfChainDev* device)
{
    if (m_view.m_pReadBackData == nullptr)
        return;
    SetFuseData(std::unique_ptr<SvpData>(m_view.m_pReadBackData), device);
    m_view.m_pReadBackData = nullptr;
}

void ChainEngine::OperationSteps(engine::OperationStep& step)
{
    PrepareOperation(step);
    if (step.endDevice)
        return;
    RunOperation(step);
    if (step.endDevice)
        return;
    if (step.stepResult >= 0) {
        PostProcess(step);
        return;
    }
    // An operation the user stopped is neither failed nor done: the run's
    // abort check after it tells it.
    if (tarkon::RunStopAsked(m_context)) {
        step.endDevice = true;
        return;
    }
    if (step.stepResult == engine::kProgramDoneInit)
        ReadProgrammingStatus(step);
    Reinitialize(step);
    if (!step.endDevice)
        ReportFailure(step);
}

void ChainEngine::RunOperation(engine::OperationStep& step)
{
    // A device in bypass takes no part in a chain enabled together: the
    // enable frame left it in BYPASS and every other device's scans keep it
    // there, and the group's own operations (of the devices the frame
    // enabled) are not its to run.
    if (!m_run.sequentialEnableDisable && IsBypassInst(step.operation.c_str())) {
        step.stepResult = 0;
        return;
    }
    XcfDevOption* option = step.device->GetDeviceOption();
    fnSetI2CSupport(0);
    if (engine::Text(option->GetAccessMode()) == kI2CAccess) {
        // The second executor erases the SRAM before every I2C operation.
        if ((m_run.afterStreams || step.operation.find("Background") != std::string::npos) &&
            ExecuteSVP(step.algorithmFile, "SRAM Erase Only", step.jtagChain, 1) < 0) {
            step.stepResult = kSramEraseFailed;
            EndDeviceFailed(step, "Failed the Erase the SRAM.\n");
            return;
        }
        fnSetI2CSupport(1);
    }
    step.stepResult = ExecuteSVP(step.algorithmFile, step.operation, step.jtagChain, 1);
    m_run.cableErrorCode = fnGetErrorcode();
    m_run.KeepCompareErrors();
    if (step.stepResult == SvpRunner::kErrNoOperation) {
        // The processor found the operation nowhere in the algorithm and ran
        // nothing: a step that cannot be served, not a verification that
        // failed. Its message stands already unless errors are passed over.
        m_run.refused = true;
        EndDevice(step, m_run.continueOnError ? kNotInOperationList : "", engine::kCannotServe);
        return;
    }
    if (m_run.afterStreams) {
        UsercodeCheckWarns(step);
    } else if (m_serialDoneOnTdo && engine::Text(option->GetAccessMode()) == "SERIAL") {
        // A configured part raises DONE, which the TDO line shows. No
        // verification failed: the run's last line says what did.
        if (IsProgramInst(step.operation.c_str()) && GetTDOBit() == 0) {
            step.stepResult = engine::kFailed;
            m_lastStepFailure = "Process Operation Failed.";
        }
    } else if (IsProgramInst(step.operation.c_str())) {
        // Both pins are read, so that both faults show.
        if (m_run.doneConnected && GetDONEBit() == 0) {
            DisplayMessage(m_context, "\r\n\tDONE pin (0x00) failed to Program.\r\n");
            step.stepResult = engine::kFailed;
        }
        if (m_run.initConnected && GetINITBit() == 0) {
            DisplayMessage(m_context, "\r\n\tINITN pin (0x00) failed to go HIGH.\r\n");
            step.stepResult = engine::kFailed;
        }
    }
    if (step.stepResult == kProtectKeyMissing)
        RetryWithProtectKey(step);
}

// A leftover USERCODE check of a turbo run (what a Verify Only of the stream
// becomes) only warns, as the verification after a sequential Verify Only
// does.
void ChainEngine::UsercodeCheckWarns(engine::OperationStep& step)
{
    const std::string vendor = engine::Text(step.device->GetVendor());
    if (step.stepResult >= 0 || step.jtagChain != 1 || vendor.empty() || vendor == "Pelmor" ||
        engine::Text(step.device->GetFamily()) == "Anvo" || IsVerifyUSERCODEInst(step.operation.c_str()) == 0)
        return;
    DisplayMessage(m_context, "\r\nWarning: USERCODE failed verification. (see log file for more details)\r\n");
    step.stepResult = 0;
}

// The algorithm found no flash protect key or a wrong one: one more run with
// the key the user enters (never on the command line, where -protect gives
// the key).
void ChainEngine::RetryWithProtectKey(engine::OperationStep& step)
{
    if (!DisplayYesNoBox(m_context, "Would you like to enter the Flash Protect Key?"))
        return;
    XcfChainDev* device = step.device;
    XcfDevOption* option = device->GetDeviceOption();
    const std::optional<engine::ProtectKeyEntry> entry =
        Dialogs().FlashProtectKey(engine::Text(device->GetName()), engine::Text(device->GetOperation()));
    // An empty field is no key, as a cancelled dialog: nothing is stored.
    if (entry && !entry->key.empty()) {
        // The device's other key settings stay; only the protect key is new.
        const SecurityOption* old = option->GetSecurityOption();
        auto fresh = old ? std::make_unique<SecurityOption>(old) : std::make_unique<SecurityOption>();
        fresh->SetProtectKey(tarkon::StoredKeyForm(entry->key, kProtectKeyBytes, false).c_str());
        fresh->SetSecurityKeyDisplay(entry->display);
        option->SetSecurityOption(fresh.get());
    }
    const SecurityOption* security = option->GetSecurityOption();
    const std::string key = security ? engine::Text(security->GetProtectKey()) : "";
    if (key.empty()) {
        if (m_pFuseData)
            m_pFuseData->SetProtected(false);
        return;
    }
    if (security->GetProtectKeyOption())
        return;
    SvpData& data = EnsureFuseData(device);
    tarkon::WriteKeyField(data, "ProtectKey", 64, key);
    data.SetProtected(true);
    RestartWaitWindow();
    step.stepResult = ExecuteSVP(step.algorithmFile, step.operation, step.jtagChain, 1);
    m_run.cableErrorCode = fnGetErrorcode();
    m_run.KeepCompareErrors();
}
