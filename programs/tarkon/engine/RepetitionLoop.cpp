#include <string>

#include "algorithm/SvpReader.h"
#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/ChainShared.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using engine::Text;

namespace {

constexpr const char* kWriteFailed = "\r\n\tFailed to write algorithm file.\r\n";

bool Is(const char* text, const char* value)
{
    return text != nullptr && std::string(text) == value;
}

} // namespace

bool ChainEngine::AbortRequested()
{
    if (m_run.aborted)
        return true;
    const bool escape = m_view.IsEscapePressed();
    if (!escape && !m_context.g_bUserAbort.load())
        return false;
    ReportAbort();
    if (!m_run.afterStreams)
        ElapsedTime();
    return true;
}

void ChainEngine::ReportAbort()
{
    StopProgress();
    m_context.g_bUserAbort = false;
    DisplayMessage(m_context, engine::kTextAborted);
    tarkon::NoteRunEnding(m_context, engine::kTextAborted);
    m_run.aborted = true;
    m_run.record.Note(bkit::RunFailure::kStopped);
    // An aborted run did not do what it was asked: it ends unsuccessful.
    m_cableRun.g_nRunStatus = engine::kRunWithErrors;
}

bool ChainEngine::RunRepetitions(int chainIndex, int deviceIndex, int& result)
{
    XcfChain* chain = m_view.m_pProject->GetChain(chainIndex);
    XcfChainDev* device = m_routedDevice != nullptr ? m_routedDevice : chain->GetDevice(deviceIndex);
    const int total = m_run.repetitions;
    engine::OperationStep step;
    step.chainIndex = chainIndex;
    step.deviceIndex = deviceIndex;
    step.device = device;
    step.jtagChain = Is(chain->GetComm(), "ZEV") ? 0 : 1;
    step.stepResult = result;
    for (int counter = 0; counter < total; ++counter) {
        const std::string status = "Processing number " + std::to_string(counter + 1) + " of " +
                                   std::to_string(total) + " times" +
                                   (total == 1 ? "...Please wait" : "...Please wait (Abort to Stop)");
        m_run.repetitionNumber = counter + 1;
        if (step.stepResult < 0 && m_run.repetitionNumber > 1 && !m_run.afterStreams)
            DisplayMessage(m_context, "Failed at cycles = " + std::to_string(m_run.repetitionNumber) + "\r\n");
        if (AbortRequested())
            return false;
        std::string label = "Device" + std::to_string(device->GetPos()) + " " + Text(device->GetName()) + ": " +
                            Text(device->GetOperation());
        if (total > 1)
            label += " (" + std::to_string(counter + 1) + "/" + std::to_string(total) + ")";
        ShowProgress(status, label);
        if (counter >= 1) {
            DisplayMessage(m_context, "\r\nDevice" + std::to_string(device->GetPos()) + " " +
                                          Text(device->GetName()) + ": " + Text(device->GetOperation()) + "\r\n");
        }
        step.stepResult = 0;
        step.endDevice = false;
        RunRepetition(step);
        // A stop that came during the repetition ends the run right after it.
        if (m_context.g_bUserAbort.load() && AbortRequested())
            return false;
        // The flash behind a loader follows its loader's first good repetition.
        if (step.stepResult >= 0 && m_run.flashProgrammerInChain && !m_run.afterStreams) {
            step.stepResult = FlashProgrammerStep(chainIndex, deviceIndex);
            if (m_run.endRunWithErrors)
                step.endDevice = true;
        }
        if (step.stepResult < 0)
            step.deviceFailed = true;
        if (step.endDevice)
            break;
    }
    result = step.stepResult;
    // One failed repetition fails the device, whatever the later ones gave.
    if (step.deviceFailed && result >= 0)
        result = engine::kFailed;
    return true;
}

// The steps of one repetition in their order, up to the device result.
void ChainEngine::RunRepetition(engine::OperationStep& step)
{
    if (PrepareRepetition(step) == engine::Flow::kEndDevice || TagFieldCheck(step) != engine::Flow::kGoOn ||
        ConfigurationPinChecks(step) != engine::Flow::kGoOn || RegisterSteps(step) != engine::Flow::kGoOn)
        return;
    CdrFlagAndDebugTrace(step);
    if (EbrSteps(step) != engine::Flow::kGoOn)
        return;
    if (SecurityKeyStep(step.device, step.operation) == engine::kEndDevice) {
        EndDevice(step, "", engine::kFailed);
        return;
    }
    OperationSteps(step);
}

engine::Flow ChainEngine::PrepareRepetition(engine::OperationStep& step)
{
    if (DeviceRecord(step) == engine::Flow::kEndDevice)
        return engine::Flow::kEndDevice;
    if (AlgorithmFile(step) == engine::Flow::kEndDevice)
        return engine::Flow::kEndDevice;
    return DataFileStep(step);
}

// Ends the device failed after text (none: already written); a result
// that is already negative stays.
engine::Flow ChainEngine::EndDevice(engine::OperationStep& step, const std::string& text, int result)
{
    if (text.empty()) {
        MarkFail(step);
        step.deviceFailed = true;
        step.endDevice = true;
    } else {
        EndDeviceFailed(step, text);
    }
    step.stepResult = result < 0 ? result : engine::kFailed;
    return engine::Flow::kEndDevice;
}

engine::Flow ChainEngine::DeviceRecord(engine::OperationStep& step)
{
    DeviceList* list = m_context.g_pDeviceList.get();
    step.record = list ? list->GetDeviceWithCodeName(step.device->GetName()) : nullptr;
    if (step.record == nullptr) {
        return EndDevice(step, "\r\n\tDevice " + Text(step.device->GetName()) + " is not in the device database.\r\n",
                         engine::kFailed);
    }
    DeviceInfo* record = step.record;
    record->SetAddressLength(record->GetBackupAddressLength());
    record->SetDataLength(record->GetBackupDataLength());
    record->SetFuseNumber(record->GetBackupFuseNumber());
    if (step.device->GetFuseNumber() > 0)
        record->SetFuseNumber(step.device->GetFuseNumber());
    if (step.device->GetAddressLength() > 0)
        record->SetAddressLength(step.device->GetAddressLength());
    if (step.device->GetDataLength() > 0)
        record->SetDataLength(step.device->GetDataLength());
    return engine::Flow::kGoOn;
}

engine::Flow ChainEngine::AlgorithmFile(engine::OperationStep& step)
{
    // Named by chain and place: the same part at the same place of two
    // chains has a frame of its own in each, and a recorded file is reused.
    std::string name = svfgen::DeviceFileStem(step.device, step.record) + "_" + std::to_string(step.chainIndex) + "_" +
                       std::to_string(step.deviceIndex) + ".svp";
    std::erase(name, '/');
    const std::string& folder = chainview::PrivateTempFolder();
    step.algorithmFile = (folder.empty() ? m_context.g_strWorkingDir : folder) + "/" + name;
    const char* recorded = step.device->GetSVPFile();
    if (recorded != nullptr && *recorded != '\0' && IsFileReadable(recorded)) {
        step.algorithmFile = recorded;
        return engine::Flow::kGoOn;
    }
    return ComposeAlgorithmFile(step);
}

engine::Flow ChainEngine::ComposeAlgorithmFile(engine::OperationStep& step)
{
    engine::HeaderTrailer frame;
    if (BuildHeaderTrailer(m_view.m_pProject, step.chainIndex, step.deviceIndex, frame) == 0)
        return EndDevice(step, engine::kTextHeaderTrailerFailed, engine::kFailed);
    const std::string templateName = engine::TemplateName(step.record->GetComm(), step.record->GetAlgTemplate(),
                                                          step.record->GetZEVAlgTemplate(), ChainOf(step)->GetComm());
    // A part configured through its CPU port has no JTAG algorithm: in the
    // chain it only stays in bypass.
    if (templateName.empty() && IsBypassInst(step.device->GetOperation()) && m_context.g_pDeviceList &&
        m_context.g_pDeviceList->IsCpuPortOnly(step.record)) {
        std::string why;
        if (!svfgen::WriteBypassOnlyAlgorithm(step.algorithmFile, &why))
            return EndDevice(step, "\r\n\tFailed to write algorithm file: " + why + "\r\n", engine::kFailed);
        return engine::Flow::kGoOn;
    }
    const std::string templatePath = svfgen::FindTemplate(m_context, templateName);
    if (templatePath.empty())
        return EndDevice(step, "\r\n\tFailed to read algorithm file: " + templateName + "\r\n", engine::kFailed);
    XcfDevOption* option = step.device->GetDeviceOption();
    const std::string keyword = svfgen::BoundaryScanKeyword(step.device, false, false);
    SvpReader composer;
    int rc = composer.InitSVPFile(step.record, step.algorithmFile.c_str(), m_view.m_strStartDir.c_str(), "WRITE",
                                  frame.hdrLength, frame.hdrPattern.c_str(), frame.hirLength, frame.hirPattern.c_str(),
                                  frame.tdrLength, frame.tdrPattern.c_str(), frame.tirLength, frame.tirPattern.c_str(),
                                  Text(ChainOf(step)->GetComm()).c_str(), option->GetIOVector(), keyword.c_str(), nullptr,
                                  nullptr, option->GetIOVectorMask(), option->GetIOLVDS(), option->GetMDROption(),
                                  option->GetSecurityOption());
    if (rc < 0)
        return EndDevice(step, kWriteFailed, rc);
    rc = composer.Write(templatePath.c_str());
    if (rc < 0) {
        engine::RemoveFile(step.algorithmFile);
        return EndDevice(step, kWriteFailed, rc);
    }
    step.device->SetSVPFile(step.algorithmFile.c_str());
    return engine::Flow::kGoOn;
}

XcfChain* ChainEngine::ChainOf(const engine::OperationStep& step) const
{
    return m_view.m_pProject->GetChain(step.chainIndex);
}

// For every operation: the hint of clock-data-recovery families for the
// next algorithm run, and the cable engine's debug trace.
void ChainEngine::CdrFlagAndDebugTrace(const engine::OperationStep& step)
{
    DeviceList* list = m_context.g_pDeviceList.get();
    const FamilyList* family = list ? list->GetFamily(step.device->GetFamily()) : nullptr;
    if (family != nullptr && family->IsCDRFixed())
        m_run.cdrFixed = true;
    // The second executor leaves the cable engine's trace as it was.
    if (m_run.afterStreams)
        return;
    const bool debug = step.device->GetDeviceOption()->IsDebugMode() != 0;
    fnSetDebugMode(debug);
    fnSetDebugFileName("");
    if (!debug)
        engine::RemoveFile(m_context.g_strWorkingDir + "/$Debug$.txt");
}
