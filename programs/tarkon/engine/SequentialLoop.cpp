#include <string>

#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "platform/system/Clock.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/cablescan/CableInit.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using engine::Text;

namespace {


bool Is(const char* text, const char* value)
{
    return text != nullptr && std::string(text) == value;
}

std::string Header(const XcfChainDev* device)
{
    return "\r\nDevice" + std::to_string(device->GetPos()) + " " + Text(device->GetName()) + ": " +
           Text(device->GetOperation()) + "\r\n";
}

} // namespace

// Each chain drives the pins afresh, so that a second chain of the other
// protocol starts from its own pin state.
void ChainEngine::DriveChainPins(XcfProject* project, XcfChain* chain)
{
    XcfProjectOption* options = project->GetOptions();
    const bool mixed = project->GetChainCount() == 2;
    const bool zev = Is(chain->GetComm(), "ZEV");
    fnSetMixedChain(mixed && zev);
    if (!mixed) {
        if (m_run.doneConnected)
            jtagSetTRST(HIGH);
        if (m_run.progConnected)
            jtagSetPROG(HIGH);
    }
    for (int i = 0; i < options->GetPinCount(); ++i) {
        const std::string name = Text(options->GetPinName(i));
        const eSignal state = options->GetPinState(i);
        if (name == "QOREN") {
            if (mixed && !zev) {
                options->SetPin(i, "QOREN", HIGH);
                m_view.m_nQORENState = HIGH;
                jtagSetQorEN(HIGH);
            } else if (!mixed && m_run.qorenConnected && Is(chain->GetComm(), "JTAG")) {
                jtagSetQorEN(state);
            } else if (state != ABSENT) {
                options->SetPin(i, "QOREN", LOW);
                m_view.m_nQORENState = LOW;
                jtagSetQorEN(LOW);
            }
        } else if (name == "TRST") {
            if (state != ABSENT)
                jtagSetTRST(state);
        } else if (name == "CableEN") {
            jtagSetCableEN(HIGH);
        }
    }
    dialogs::DriveLinePins(*options);
    fnSetBufferAcess();
}

bool ChainEngine::ExecuteSequential()
{
    XcfProject* project = m_view.m_pProject;
    const XcfProjectOption* options = project->GetOptions();
    for (int c = 0; c < project->GetChainCount(); ++c) {
        XcfChain* chain = project->GetChain(c);
        if (chain == nullptr)
            continue;
        m_run.sequentialEnableDisable = options->IsSequentialEnableDisable() != 0;
        m_run.verifyUsercode = options->IsVerifyUsercode() != 0;
        DriveChainPins(project, chain);
        if (!m_context.g_bCommandLineMode) {
            for (int d = 0; d < chain->GetDeviceCount(); ++d)
                Mark(StatusRow(c, d), "N/A", chainview::kImageNone);
        }
        if (chain->GetDeviceCount() == 1 || m_run.singleDevice || Is(chain->GetComm(), "ZEV"))
            m_run.sequentialEnableDisable = true;
        if (!m_run.sequentialEnableDisable && !GroupedEnable(project, c))
            return true;
        int result = 0;
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            if (!ProcessDevice(c, d, result))
                return false;
        }
        if (!m_run.sequentialEnableDisable)
            GroupedDisable(project, c);
        dialogs::SetCablePins(m_view);
    }
    return true;
}

bool ChainEngine::IsSelected(int chainIndex, int deviceIndex) const
{
    return StatusRow(chainIndex, deviceIndex) == m_selectedRow;
}

bool ChainEngine::ProcessDevice(int chainIndex, int deviceIndex, int& result)
{
    m_deviceStart = platform::GetClock().WallSeconds();
    m_run.cableErrorCode = 0;
    m_run.device.Clear();
    m_run.flashProgrammerInChain = false;
    // Each device starts clean: an earlier device's failure is counted once,
    // at its own end.
    result = 0;
    // What ended an earlier failed device stays the run's word unless this
    // one fails too.
    const std::string ending = m_context.runEnding;
    if (!RunRoutedDevice(chainIndex, deviceIndex, result))
        return false;
    // A stop that came during the device's last step: the run ends without
    // a result of its own.
    if (AbortRequested())
        return false;
    // Writes of the device that did not all reach the port fail it, and the
    // run ends with it.
    if (CableFailed() && result >= 0) {
        Mark(StatusRow(chainIndex, deviceIndex), "FAIL", chainview::kImageFail);
        result = engine::kFailed;
    }
    const bool goOn = EndOfDevice(chainIndex, deviceIndex, result);
    if (result >= 0 && !m_run.DeviceCompareErrors())
        m_context.runEnding = ending;
    if (m_run.endRunWithErrors || m_run.cableFailed) {
        EndOfRun();
        return false;
    }
    return goOn;
}

// The device's prologue and its road; false when the user aborted.
bool ChainEngine::RunRoutedDevice(int chainIndex, int deviceIndex, int& result)
{
    bool repeat = false;
    m_svfDevice = false;
    m_svfTke = false;
    m_routedDevice = nullptr;
    if (RouteDevice(chainIndex, deviceIndex, result, repeat) != engine::Flow::kGoOn || !repeat)
        return true;
    if (!m_svfDevice)
        return RunRepetitions(chainIndex, deviceIndex, result);
    return m_svfTke ? PlaySvfAsTke(chainIndex, deviceIndex, result) : PlaySvfDevice(chainIndex, deviceIndex, result);
}

// The prologue: the header line and the road of the device. repetitions is
// set when the device goes on to its repetitions.
engine::Flow ChainEngine::RouteDevice(int chainIndex, int deviceIndex, int& result, bool& repetitions)
{
    XcfChainDev* device = m_view.m_pProject->GetChain(chainIndex)->GetDevice(deviceIndex);
    const int row = StatusRow(chainIndex, deviceIndex);
    const bool inScope = !m_run.singleDevice || IsSelected(chainIndex, deviceIndex);
    if (IsFlashProgrammerDevice(device) && device->GetFPGALoader() != nullptr) {
        if (!inScope)
            return engine::Flow::kEndDevice;
        return RouteFlashProgrammer(chainIndex, deviceIndex, result, repetitions);
    }
    // A flash programmer without a loader is processed as itself, without a header.
    if (!IsFlashProgrammerDevice(device))
        DisplayMessage(m_context, Header(device));
    if (Is(device->GetName(), "JTAG-NOP") || Is(device->GetFamily(), "Custom")) {
        Mark(row, "N/A", chainview::kImageNone);
        return engine::Flow::kEndDevice;
    }
    // The IEEE 1532 devices run through the chain model whatever the scope.
    if ((Is(device->GetName(), "JTAG-ISC") || IsBypassDevice(device, 1)) && m_view.m_pIscChain) {
        result = IscDeviceStep(chainIndex, deviceIndex);
        return engine::Flow::kEndDevice;
    }
    if (!inScope)
        return engine::Flow::kEndDevice;
    // Without a chain model the device has no IEEE 1532 work: in bypass the
    // other devices' scans pass it by.
    if (Is(device->GetName(), "JTAG-ISC") && IsBypassInst(device->GetOperation())) {
        Mark(row, "N/A", chainview::kImageNone);
        return engine::Flow::kEndDevice;
    }
    if (Is(device->GetName(), "JTAG-ISC")) {
        Refuse(row, "\r\n\tIEEE 1532 programming is not available.\r\n");
        result = engine::kCannotServe;
        return engine::Flow::kEndDevice;
    }
    if (Is(device->GetName(), "JTAG-STAPL")) {
        result = StaplDeviceStep(chainIndex, deviceIndex);
        return engine::Flow::kEndDevice;
    }
    if (Is(device->GetName(), "JTAG-SVF")) {
        // An SVF device plays only for "Process SVF" and a file named ".svf"
        // in any case.
        if (!Is(device->GetOperation(), "Process SVF") || !engine::HasSvfExtension(Text(device->GetFile())))
            return engine::Flow::kEndDevice;
        m_svfDevice = true;
        m_svfTke = Is(device->GetDeviceOption()->GetSVFProcessor(), "Tarkon");
        repetitions = true;
        return engine::Flow::kGoOn;
    }
    repetitions = true;
    return engine::Flow::kGoOn;
}

// The end of a device; false when the run ends with it.
bool ChainEngine::EndOfDevice(int chainIndex, int deviceIndex, int result)
{
    StopProgress();
    ElapsedTime();
    if (m_run.singleDevice && IsSelected(chainIndex, deviceIndex)) {
        if (result < 0) {
            m_cableRun.g_nRunStatus = m_run.refused ? engine::kCannotServe : engine::kRunWithErrors;
            return false;
        }
        const int row = StatusRow(chainIndex, deviceIndex);
        if (m_run.continueOnError) {
            Mark(row, "DONE", chainview::kImageDone);
            DisplayMessage(m_context, m_run.DeviceCompareErrors() ? engine::kTextErrors : engine::kTextIgnored);
        } else {
            Mark(row, "PASS", chainview::kImagePass);
            DisplayMessage(m_context, engine::kTextNoErrors);
        }
        CountIgnoredErrors(result);
        const bool passedOver = m_run.record.Met(bkit::RunFailure::kPassedOver);
        m_cableRun.g_nRunStatus = passedOver ? engine::kRunWithErrors : engine::kRunSucceeded;
        if (passedOver)
            DisplayMessage(m_context, engine::kTextUnsuccessful);
        return false;
    }
    if (result < 0)
        m_run.record.Note(bkit::RunFailure::kFailed);
    CountIgnoredErrors(result);
    return true;
}

// Errors passed over do not make a success: the run goes on as asked, and
// ends unsuccessful.
void ChainEngine::CountIgnoredErrors(int result)
{
    if (result >= 0 && m_run.continueOnError && m_run.DeviceCompareErrors())
        m_run.record.Note(bkit::RunFailure::kPassedOver);
}
