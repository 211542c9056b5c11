#include <string>

#include "algorithm/SvpPort.h"
#include "algorithm/runner/SvpRunner.h"
#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "ieee1532/ScanUnit.h"
#include "iscmodel/IscModel.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/cablescan/CableInit.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/ChainShared.h"
#include "rules/OperationRules.h"

using engine::Text;

namespace {

bool Is(const char* text, const char* value)
{
    return text != nullptr && std::string(text) == value;
}

} // namespace

namespace engine {

RunStates IscRunStates(bool initCable, const XcfProjectOption* options)
{
    if (!initCable || options == nullptr || options->GetAvoidTLR() != 0)
        return {IDLE, IDLE, IDLE};
    const bool startRti = Is(options->GetStartTAP(), "RTI");
    const bool endRti = Is(options->GetEndTAP(), "RTI");
    return {startRti ? IDLE : RESET, startRti ? IDLE : STATE_UNDEFINED, endRti ? IDLE : RESET};
}

} // namespace engine

void ChainEngine::BuildIscChain()
{
    if (m_view.m_pIscChain || m_view.m_pProject == nullptr)
        return;
    if (m_view.m_nScanUnitHandle != 0)
        Release(m_view.m_nScanUnitHandle);
    m_view.m_nScanUnitHandle = 0;
    m_view.m_pIscChain = svfgen::BuildIscChainModel(m_context, m_view.m_pProject);
}

int ChainEngine::IEEE1532DeviceDownload(IscChain* chain, int initCable)
{
    engine::IscLoop loop;
    loop.repetitions = m_view.m_nRepeatCount;
    loop.escapePressed = [this] { return m_view.IsEscapePressed(); };
    return RunIscChain(chain, initCable, loop);
}

int ChainEngine::RunIscChain(IscChain* chain, int initCable, const engine::IscLoop& loop)
{
    SvpRunner runner;
    SvpPort port;
    m_view.m_strStartDir = m_context.g_strStartDir;
    m_view.m_strWorkDir = m_context.g_strWorkingDir;
    if (initCable && loop.setUpCable) {
        const int rc = dialogs::InitCable(m_context, m_view, m_cableRun);
        if (rc < 1 && !m_run.continueOnError)
            return rc;
    }
    if (chain == nullptr)
        return 1;
    m_run.continueOnError = loop.continueOnError.value_or(chain->IsIgnoreError());
    m_view.m_bContinueOnError = m_run.continueOnError ? 1 : 0;
    runner.SetSvpPort(&port);
    runner.Initialize(m_context.g_strStartDir.c_str());
    fnSetContinueOnError(m_run.continueOnError ? 1 : 0);
    fnSetLogFileName(m_context.g_strLogFileName.c_str());
    DisplayMessage(m_context, "\r\nIEEE 1532 Download Operation: Start\r\n");
    const XcfProjectOption* options = m_view.m_pProject ? m_view.m_pProject->GetOptions() : nullptr;
    const engine::RunStates states = engine::IscRunStates(initCable != 0, options);
    for (int i = 1; i <= loop.repetitions; ++i) {
        // The wait comes first, so that a stop asked for during it is seen
        // before the next run starts.
        if (i > 1 && loop.repetitionDelayMs > 0)
            fnTestDelay(static_cast<float>(loop.repetitionDelayMs));
        const std::string status = "Processing number " + std::to_string(i) + " of " +
                                   std::to_string(loop.repetitions) + " times" +
                                   (loop.repetitions == 1 && !loop.abortHintAlways ? "...Please wait" : "...Please wait (Abort to Stop)");
        if ((loop.escapePressed && loop.escapePressed()) || m_context.g_bUserAbort.load()) {
            ReportAbort();
            if (loop.aborted)
                loop.aborted();
            // An aborted run did not do what it was asked.
            return engine::kRunWithErrors;
        }
        ShowProgress(status, "IEEE 1532 download");
        fnSetHDR(0, nullptr, false);
        fnSetHIR(0, nullptr, false);
        fnSetTDR(0, nullptr, false);
        fnSetTIR(0, nullptr, false);
        fnSetEndDR(PAUSE_DR);
        fnSetEndIR(PAUSE_IR);
        fnSetTCKDelay(m_run.tckDelay);
        port.Delay(1);
        port.InitState(static_cast<eStates>(states.start));
        if (states.tracked)
            fnSetCurrentState(static_cast<eStates>(*states.tracked));
        port.Delay(1);
        fnSetErrorcode();
        chain->SetSVFFile(nullptr);
        const int result = ProgramChain(m_view.m_nScanUnitHandle, chain, m_context.g_strLogFileName.c_str(), true);
        port.WrapState(static_cast<eStates>(states.end));
        fnSetCurrentState(static_cast<eStates>(states.end));
        port.Delay(1);
        StopProgress();
        if (result < 0) {
            // The unit's context of a failed run is of no use to the next.
            if (m_view.m_nScanUnitHandle != 0)
                Release(m_view.m_nScanUnitHandle);
            m_view.m_nScanUnitHandle = 0;
            return result;
        }
        m_view.m_nScanUnitHandle = result;
    }
    return 1;
}

// An IEEE 1532 device of the sequential path: the cached chain model runs
// with this device selected, the others in bypass.
int ChainEngine::IscDeviceStep(int chainIndex, int deviceIndex)
{
    XcfChainDev* device = m_view.m_pProject->GetChain(chainIndex)->GetDevice(deviceIndex);
    IscChain copy(m_view.m_pIscChain.get());
    copy.SetSequentialProcessing();
    copy.SetSelectedDevicePos(deviceIndex);
    const int result = IEEE1532DeviceDownload(&copy, m_run.sequentialEnableDisable ? 1 : 0);
    const bool bypass = IsBypassInst(device->GetOperation()) != 0;
    const int row = StatusRow(chainIndex, deviceIndex);
    const char* text = m_run.continueOnError ? "DONE" : (result < 0 ? "FAIL" : "PASS");
    const int image =
        m_run.continueOnError ? chainview::kImageDone : (result < 0 ? chainview::kImageFail : chainview::kImagePass);
    if (bypass)
        Mark(row, "N/A", chainview::kImageNone);
    else
        Mark(row, text, image);
    if (result < 0)
        DisplayMessage(m_context, m_run.continueOnError ? engine::kTextErrors
                                                        : "\r\n\tOperation Failed. (see log file for more details.)\r\n");
    else
        DisplayMessage(m_context, m_run.continueOnError ? engine::kTextIgnored : engine::kTextNoErrors);
    return result;
}
