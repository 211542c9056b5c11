#include <memory>
#include <string>

#include "algorithm/SvpPort.h"
#include "algorithm/runner/SvpRunner.h"
#include "algorithm/runner/TurboProject.h"
#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceInfo.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/ChainShared.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using engine::Text;

namespace {

bool Is(const char* text, const char* value)
{
    return text != nullptr && std::string(text) == value;
}

// Devices that take no part in an enable or disable frame.
bool IsIdleInFrame(XcfChainDev* device)
{
    const char* op = device->GetOperation();
    return svfgen::EqualNoCase(op, "Process SVF") || IsDisplayIDInst(op) || IsDisplayUSERCODEInst(op) ||
           IsReadDONEInst(op) || IsReadInst(op) || IsProgramDONEInst(op) || IsEraseDONEInst(op) ||
           IsBypassInst(op) || IsBypassDevice(device, 4);
}

bool IsKordel4(const DeviceInfo* record)
{
    return record != nullptr && Is(record->GetAlgTemplate(), "KORDEL4.svp");
}

} // namespace

bool ChainEngine::FrameOperationsListed(XcfProject* project)
{
    const XcfProjectOption* options = project->GetOptions();
    // Under continue-on-error a failed enable goes on silently: nothing to
    // refuse.
    if (options->IsSequentialEnableDisable() != 0 || m_run.singleDevice || m_run.continueOnError)
        return true;
    XcfProject copy(project);
    bool listed = true;
    for (int c = 0; c < copy.GetChainCount(); ++c) {
        XcfChain* chain = copy.GetChain(c);
        // The chains the sequential run enables and disables together.
        if (chain == nullptr || chain->GetDeviceCount() == 1 || Is(chain->GetComm(), "ZEV"))
            continue;
        for (int i = 0; i < chain->GetDeviceCount(); ++i) {
            XcfChainDev* device = engine::StandingDevice(chain->GetDevice(i));
            if (IsIdleInFrame(device))
                continue;
            engine::TurboDevice entry;
            entry.device = device;
            entry.record = TurboRecord(device);
            entry.operation = Text(device->GetOperation());
            const svfgen::FrameNames& names = svfgen::FrameNamesFor(device->GetDeviceOption()->GetAccessMode(), true);
            const bool usercode = IsKordel4(entry.record) && options->IsVerifyUsercode() != 0 &&
                                  (IsProgramInst(entry.operation.c_str()) || IsProgramSecureInst(entry.operation.c_str()));
            for (const char* frame : {names.enable, usercode ? "Disable,Verify_usercode" : names.disable})
                listed = TurboOperationListed(chain, c, i, device, frame, 0, frame) && listed;
        }
    }
    return listed;
}

int ChainEngine::TurboEnable(XcfProject* /*copy*/, int chainIndex, XcfChain* chain)
{
    if (chain == nullptr)
        return 0;
    int idle = 0;
    for (int i = 0; i < chain->GetDeviceCount(); ++i) {
        XcfChainDev* device = engine::StandingDevice(chain->GetDevice(i));
        const svfgen::FrameNames& names = svfgen::FrameNamesFor(device->GetDeviceOption()->GetAccessMode(), true);
        const bool isIdle = IsIdleInFrame(device);
        idle += isIdle ? 1 : 0;
        device->SetOperation(isIdle ? names.idle : names.enable);
    }
    if (idle == chain->GetDeviceCount()) {
        // Nothing to enable: each device enables itself around its operation.
        m_run.sequentialEnableDisable = true;
        return 0;
    }
    SVPTurboProject project;
    const int rc = AssembleFrame(project, chainIndex, chain, engine::TurboCaller::kEnable);
    if (rc < 0)
        return rc;
    return RunFrame(project, true);
}

int ChainEngine::TurboDisable(XcfProject* /*copy*/, int chainIndex, XcfChain* chain)
{
    if (chain == nullptr)
        return 0;
    int idle = 0;
    for (int i = 0; i < chain->GetDeviceCount(); ++i) {
        XcfChainDev* device = engine::StandingDevice(chain->GetDevice(i));
        if (IsIdleInFrame(device)) {
            device->SetOperation("Bypass");
            ++idle;
        }
    }
    if (idle == chain->GetDeviceCount())
        return 0;
    SVPTurboProject project;
    const int rc = AssembleFrame(project, chainIndex, chain, engine::TurboCaller::kDisable);
    if (rc < 0)
        return rc;
    return RunFrame(project, false);
}

// The turbo project of an enable or disable frame: its own, never the
// download's kept one, so that a frame never replays a programming stream.
int ChainEngine::AssembleFrame(SVPTurboProject& project, int chainIndex, XcfChain* chain, engine::TurboCaller caller)
{
    project.SetProjectName(m_view.m_strXcfFile.c_str());
    SVPTurboChain* turbo = project.AddNewChain();
    const bool dynamic = engine::HasDynamicIo(chain);
    for (int i = 0; i < chain->GetDeviceCount(); ++i) {
        engine::TurboDevice entry;
        entry.caller = caller;
        entry.chainIndex = chainIndex;
        entry.index = i;
        entry.dynamic = dynamic;
        entry.device = engine::StandingDevice(chain->GetDevice(i));
        entry.record = TurboRecord(entry.device);
        entry.operation = Text(entry.device->GetOperation());
        if (caller == engine::TurboCaller::kDisable) {
            const int rc = DisableOperation(chain, entry);
            if (rc < 0)
                return rc;
        }
        if (const int rc = AddTurboDevice(*turbo, chain, entry); rc < 0)
            return rc;
        if (entry.fuseData)
            turbo->GetLastDevice()->LoadExternalDataStream(entry.fuseData.get());
    }
    return 0;
}

// What a device of a disable frame runs; a KORDEL4 device that was
// programmed also verifies its USERCODE and needs its fuse data for it.
int ChainEngine::DisableOperation(XcfChain* chain, engine::TurboDevice& entry)
{
    const std::string op = entry.operation;
    if (IsKordel4(entry.record) && m_run.verifyUsercode && (IsProgramInst(op.c_str()) || IsProgramSecureInst(op.c_str()))) {
        entry.operation = "Disable,Verify_usercode";
        const int rc = DeviceFuseData(chain, entry.chainIndex, entry.index, entry.device, entry.record, op);
        if (rc < 0) {
            DisplayMessage(m_context, engine::TurboFailureLine(engine::TurboCaller::kDisable));
            return rc;
        }
        if (m_pFuseData)
            entry.fuseData = std::make_unique<SvpData>(m_pFuseData.get());
        return 0;
    }
    if (!IsBypassInst(op.c_str()))
        entry.operation = svfgen::FrameNamesFor(entry.device->GetDeviceOption()->GetAccessMode(), true).disable;
    return 0;
}

// The device's fuse data as its data-file step reads it (the cached copy,
// else the data file with the project USERCODE), into m_pFuseData.
int ChainEngine::DeviceFuseData(XcfChain* /*chain*/, int chainIndex, int deviceIndex, XcfChainDev* device,
                                DeviceInfo* record, const std::string& operation)
{
    engine::OperationStep step;
    step.chainIndex = chainIndex;
    step.deviceIndex = deviceIndex;
    step.device = device;
    step.record = record;
    step.operation = operation;
    step.usercodeWithoutPrefix = true;
    if (DataFileStep(step) != engine::Flow::kGoOn || step.stepResult < 0)
        return step.stepResult < 0 ? step.stepResult : engine::kFailed;
    return 0;
}

int ChainEngine::RunFrame(SVPTurboProject& project, bool enable)
{
    const char* failure = engine::TurboFailureLine(enable ? engine::TurboCaller::kEnable : engine::TurboCaller::kDisable);
    SvpRunner runner;
    int rc = runner.Initialize(m_context.g_strStartDir.c_str());
    if (rc < 0)
        return rc;
    const XcfProjectOption* options = m_view.m_pProject->GetOptions();
    const bool avoidTlr = options->GetAvoidTLR() != 0;
    const bool startRti = Is(options->GetStartTAP(), "RTI");
    const bool endRti = Is(options->GetEndTAP(), "RTI");
    eStates start = IDLE;
    if (enable) {
        start = avoidTlr || startRti ? IDLE : RESET;
        fnSetCurrentState(avoidTlr || startRti ? IDLE : STATE_UNDEFINED);
        fnSetTCKDelay(m_run.tckDelay);
        fnSetErrorcode();
    }
    eStates end = enable || avoidTlr || endRti ? IDLE : RESET;
    SvpPort port;
    runner.SetSvpPort(&port);
    runner.InitSvpPort(JTAG_1149_1);
    port.Delay(1);
    port.InitState(start);
    port.Delay(1);
    if (enable)
        VerifyUsercodeBeforeEnable(new XcfProject(m_view.m_pProject));
    // The frame's scans span the whole chain: the header and trailer that
    // a device's run before it left in force are cleared, as the SVF file
    // written from the chain clears them.
    fnSetHDR(0, nullptr, false);
    fnSetHIR(0, nullptr, false);
    fnSetTDR(0, nullptr, false);
    fnSetTIR(0, nullptr, false);
    runner.SetTurboProject(&project);
    rc = runner.TurboExecute();
    if (rc < 0) {
        end = IDLE;
        // A failed enable under continue-on-error goes on silently; a failed
        // disable is always shown.
        if (!enable || !m_run.continueOnError) {
            svfgen::ReportProcessorErrors(m_context, runner.GetErrorHandler());
            DisplayMessage(m_context, failure);
        }
    }
    port.WrapState(end);
    port.Delay(1);
    fnSetBufferAcess();
    return rc;
}

// The algorithm and turbo algorithm files a copy's steps wrote on its
// devices stay named in the project, for the clean-up after the run.
void ChainEngine::TakeAlgorithmFiles(XcfProject* from, int chainIndex)
{
    XcfChain* source = from->GetChain(chainIndex);
    XcfChain* target = m_view.m_pProject->GetChain(chainIndex);
    for (int d = 0; source != nullptr && target != nullptr && d < source->GetDeviceCount() &&
                    d < target->GetDeviceCount();
         ++d) {
        XcfChainDev* a = engine::StandingDevice(source->GetDevice(d));
        XcfChainDev* b = engine::StandingDevice(target->GetDevice(d));
        if (!Text(a->GetSVPFile()).empty())
            b->SetSVPFile(a->GetSVPFile());
        if (!Text(a->GetTurboSVPFile()).empty())
            b->SetTurboSVPFile(a->GetTurboSVPFile());
        // A data file the copy found changed and checked again is not
        // checked again by the next run: its time and fuse data come back.
        if (Text(a->GetFileTime()) != Text(b->GetFileTime())) {
            b->SetFileTime(a->GetFileTime());
            b->SetSvpDataStream(a->GetSvpDataStream());
        }
    }
}

// False when the enable failed: the run ends after this chain's set-up.
bool ChainEngine::GroupedEnable(XcfProject* project, int chainIndex)
{
    XcfProject copy(project);
    XcfChain* chain = copy.GetChain(chainIndex);
    if (Is(chain->GetComm(), "ZEV")) {
        m_run.sequentialEnableDisable = true;
        return true;
    }
    const int rc = TurboEnable(&copy, chainIndex, chain);
    TakeAlgorithmFiles(&copy, chainIndex);
    if (rc < 0) {
        m_run.record.Note(bkit::RunFailure::kFailed);
        return false;
    }
    return true;
}

void ChainEngine::GroupedDisable(XcfProject* project, int chainIndex)
{
    XcfProject copy(project);
    XcfChain* chain = copy.GetChain(chainIndex);
    if (Is(chain->GetComm(), "ZEV"))
        return;
    if (InWindowMode()) {
        m_context.ui->StopWaitWindow();
        m_context.ui->StartWaitWindow("Processing...Please wait", m_context.g_bUserAbort);
    }
    const int rc = TurboDisable(&copy, chainIndex, chain);
    TakeAlgorithmFiles(&copy, chainIndex);
    if (rc < 0) {
        if (m_run.verifyUsercode)
            VerifyUsercodeAfterDisable(&copy);
        m_run.record.Note(bkit::RunFailure::kFailed);
    }
    if (!m_run.verifyUsercode || m_context.g_bCommandLineMode)
        return;
    XcfChain* own = project->GetChain(chainIndex);
    for (int d = 0; d < own->GetDeviceCount(); ++d) {
        const int row = StatusRow(chainIndex, d);
        const char* op = engine::StandingDevice(own->GetDevice(d))->GetOperation();
        if (m_view.Rows().GetItemText(row, "Status") == "FAIL" || IsCalculateChecksumInst(op) ||
            IsCalculateDataCRCInst(op) || IsReadandSaveInst(op) || IsDisplayUSERCODEInst(op) || IsReadDONEInst(op) ||
            IsReadInst(op) || IsDisplayIDInst(op) || IsBypassInst(op))
            continue;
        if (m_run.continueOnError || Is(op, "Program") || (Is(op, "Serial Program") && !m_run.doneConnected))
            Mark(row, "DONE", chainview::kImageDone);
        else
            Mark(row, "PASS", chainview::kImagePass);
    }
}
