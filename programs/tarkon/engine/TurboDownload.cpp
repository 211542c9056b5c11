/*
 * Serves the devices of a chain together by building one TKE stream and playing it as often as the
 * view asks. For each chain outside the ZEV protocol, unsuitable devices are first turned to
 * "Bypass", then the rest are gathered with their fuse data into a turbo project, which a runner
 * records as a stream. Project and stamp stay in m_turbo, so an unchanged chain goes straight to
 * the play. Classification has to come before the stamp, because the stamp contains the
 * operations. TurboOperationsListed makes the same choices on a copy, only to check that the
 * algorithms have the operations.
 */
#include <algorithm>
#include <memory>
#include <string>

#include "algorithm/SvpPort.h"
#include "algorithm/runner/SvpRunner.h"
#include "algorithm/runner/TurboProject.h"
#include "base/BByteBuffer.h"
#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"
#include "platform/system/StopSignals.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/Stopwatch.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/ChainShared.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"
#include "tkprocessor/TKProcessor.h"

using engine::Text;

namespace {

// Null matches nothing, not even an empty value, so callers can pass a getter's result directly.
bool Is(const char* text, const char* value)
{
    return text != nullptr && std::string(text) == value;
}

// Operations a stream cannot carry: they run device by device afterwards.
bool OutsideTheStream(XcfChainDev* device)
{
    const char* op = device->GetOperation();
    // IsProgramInst gives a kind number rather than a plain yes or no: three of its kinds are kept
    // out of the stream here, while its other kinds are not excluded by this test.
    return svfgen::EqualNoCase(op, "Process SVF") || IsCalculateChecksumInst(op) || IsCalculateDataCRCInst(op) ||
           IsDisplayIDInst(op) || IsDisplayUSERCODEInst(op) || IsReadDONEInst(op) || IsReadInst(op) ||
           IsProgramDONEInst(op) || IsEraseDONEInst(op) || IsReadandSaveInst(op) || IsProgramQelIOInst(op) ||
           IsVerifyQelIOInst(op) || IsControlRegisterInst(op) || IsBypassDevice(device, 4) ||
           IsProgramInst(op) == 10 || IsProgramInst(op) == 11 || IsProgramInst(op) == 12 || IsSecurityInst(op) ||
           IsProtectInst(op) || IsVorpelFamily(device->GetFamily());
}

// The modes are compared exactly, including case.
bool IsSecuredAccess(const std::string& mode)
{
    return mode == "SECURITY" || mode == "SECKEYS" || mode == "SECPRODUCT";
}

// A part reached through its own port is no member of the chain's stream.
bool IsOwnPortAccess(const std::string& mode)
{
    return mode == "Slave SPI Interface Programming" || mode == "I2C Interface Programming";
}

} // namespace

namespace engine {

// Defined here, where TurboProject.h is included, because destroying the owned project needs its
// full type.
TurboCache::TurboCache() = default;
TurboCache::~TurboCache() = default;

} // namespace engine

// Project, stamp, played flag and packed stream are dropped together, so that none of them can
// outlast the stream it describes.
void ChainEngine::DropTurboCache()
{
    m_turbo.project.reset();
    m_turbo.stamp.clear();
    m_turbo.streamPlayed = false;
    DropPackedStream();
}

// Returns 0 for a null project and for one without chains to serve. The first chain with a nonzero
// result, positive or negative, ends the walk.
int ChainEngine::TurboDownload(XcfProject* project)
{
    // Refreshed before any chain is handled, since the runner is later initialized from the view's
    // start folder.
    m_view.m_strStartDir = m_context.g_strStartDir;
    m_view.m_strWorkDir = m_context.g_strWorkingDir;
    if (project == nullptr)
        return 0;
    int result = 0;
    for (int c = 0; c < project->GetChainCount(); ++c) {
        XcfChain* chain = project->GetChain(c);
        if (chain == nullptr)
            continue;
        result = Is(chain->GetComm(), "ZEV") ? TurboDownloadZevChain(project, chain)
                                              : TurboDownloadChain(project, c, chain);
        if (result != 0)
            return result;
    }
    return result;
}

// The chain's classification: the devices a stream cannot serve become
// "Bypass"; the algorithm mask of the others. False when none is left.
bool ChainEngine::ClassifyTurboChain(XcfChain* chain, int& mask, bool& pelmor)
{
    // Starts with all eight bits set and is narrowed by each device taking part, so only
    // algorithms common to them remain: devices with 0x07 and 0x05 leave 0x05.
    mask = 0xFF;
    pelmor = false;
    bool work = false;
    for (int i = 0; i < chain->GetDeviceCount(); ++i) {
        // For a flash programmer this is the device held in its loader record, so the operation
        // judged and changed is that one's.
        XcfChainDev* device = engine::StandingDevice(chain->GetDevice(i));
        // The IEEE 1532 devices run after the streams, all in one model.
        const std::string mode = Text(device->GetDeviceOption()->GetAccessMode());
        // This changes the chain that was passed in. A caller that still needs the chosen
        // operations has to pass a copy.
        if (OutsideTheStream(device) || IsSecuredAccess(mode) || IsOwnPortAccess(mode) || IsBypassDevice(device, 2) ||
            IsBypassDevice(device, 1))
            device->SetOperation("Bypass");
        // Read after the change above, so that a device just turned to "Bypass" neither narrows
        // the mask nor counts as work.
        const char* op = device->GetOperation();
        // A device without a database record leaves the mask alone but can still count as work
        // below.
        if (DeviceInfo* record = TurboRecord(device); record != nullptr && !IsBypassInst(op)) {
            // A device of this kind has no say in the mask, though its vendor is still looked at.
            if (!IsBypassDevice(device, 6))
                mask &= record->GetTurboAlgIndex();
            pelmor = pelmor || Is(record->GetVendor(), "Pelmor");
        }
        work = work || !IsBypassInst(op);
    }
    return work;
}

bool ChainEngine::TurboOperationsListed(XcfProject* project)
{
    // A copy: the classification turns operations into "Bypass".
    XcfProject copy(project);
    // Becomes false at the first missing operation and stays so, but the walk goes on.
    bool listed = true;
    for (int c = 0; c < copy.GetChainCount(); ++c) {
        XcfChain* chain = copy.GetChain(c);
        int mask = 0xFF;
        bool pelmor = false;
        // ZEV chains are not checked here, and a chain with nothing left for a stream needs no
        // algorithm.
        if (chain == nullptr || Is(chain->GetComm(), "ZEV") || !ClassifyTurboChain(chain, mask, pelmor))
            continue;
        // The same choice as in TurboDownloadChain. The two must agree, or the check would look at
        // another operation group than the download uses.
        const int select = m_view.m_bDeglitch && pelmor ? 0 : engine::OperationSelect(mask);
        // The call below stands to the left of the &&, so each device is checked and reported even
        // after an earlier one has failed.
        for (int i = 0; i < chain->GetDeviceCount(); ++i) {
            XcfChainDev* device = engine::StandingDevice(chain->GetDevice(i));
            const std::string operation = KelmixOperation(device);
            const int group = IsBypassDevice(device, 6) || IsBypassInst(operation.c_str()) ? 0 : select;
            // The operation as the user chose it, not its stream form.
            listed = TurboOperationListed(chain, c, i, device, operation, group, Text(device->GetOperation())) &&
                     listed;
        }
    }
    return listed;
}

// The check looks up operation, the form used in the stream, while shown is used only for the
// message. False means the device has been reported and its row marked.
bool ChainEngine::TurboOperationListed(XcfChain* chain, int chainIndex, int index, XcfChainDev* device,
                                       const std::string& operation, int group, const std::string& shown)
{
    svfgen::TurboEntry e;
    e.chain = chain;
    e.device = device;
    e.record = TurboRecord(device);
    e.operation = operation;
    e.operationGroup = group;
    e.dynamic = engine::HasDynamicIo(chain);
    e.algorithmPath = TurboAlgorithmPath(device, e.record, chainIndex, index);
    if (!svfgen::TurboAlgorithmLacks(m_context, e))
        return true;
    svfgen::ReportTurboCannotRun(m_context, *device, shown);
    Mark(StatusRow(chainIndex, index), "FAIL", chainview::kImageFail);
    return false;
}

// Works in three stages, each skipped when its result is already there: the turbo project, its
// stream, then the play. A kept project is used again only if its stamp matches the chain as it is
// now.
int ChainEngine::TurboDownloadChain(XcfProject* project, int chainIndex, XcfChain* chain)
{
    DisplayMessage(m_context, "\r\nTurbo Download Operation: Start\r\n");
    int mask = 0xFF;
    bool pelmor = false;
    // A chain with nothing left for a stream lets the next chain go on.
    if (!ClassifyTurboChain(chain, mask, pelmor))
        return 0;
    // Taken after the classification, so that "Bypass" in place of a chosen operation is part of
    // the comparison.
    const std::string stamp = TurboStamp(chain);
    if (m_turbo.project && m_turbo.stamp != stamp)
        m_turbo.project.reset();
    if (!m_turbo.project) {
        int select = engine::OperationSelect(mask);
        if (m_view.m_bDeglitch && pelmor)
            select = 0;
        DisplayMessage(m_context, "\r\nOperation Select:" + std::to_string(select) + "\r\n");
        const int rc = BuildTurboProject(chainIndex, chain, select);
        if (rc < 0) {
            // A half-filled project must not be left behind, or the next call could take it for a
            // finished one.
            m_turbo.project.reset();
            return rc;
        }
        // Taken again because building can itself set operations to "Bypass"; the kept stamp has
        // to describe the chain as built.
        m_turbo.stamp = TurboStamp(chain);
    }
    // Tested apart from the project: when the runner cannot be initialized, the project stays
    // without a stream, and a later call with the same stamp builds only the stream.
    if (m_turbo.project->GetTKEByteStream() == nullptr) {
        const int rc = BuildTurboStream(project, chain);
        if (rc < 0)
            return rc;
    }
    return PlayTurboStream();
}

// What a kept stream was built from: the devices, their operations and
// files with the files' times, so that a changed chain or data file builds
// the stream again.
std::string ChainEngine::TurboStamp(XcfChain* chain) const
{
    // One line per device, fields parted by '|'. A file's time is empty when its status cannot be
    // read, so a file that appears or vanishes changes the stamp as well.
    std::string stamp = m_view.m_strXcfFile + "\n";
    for (int i = 0; i < chain->GetDeviceCount(); ++i) {
        XcfChainDev* device = engine::StandingDevice(chain->GetDevice(i));
        const std::string file = Text(device->GetFile());
        stamp += Text(device->GetName()) + "|" + Text(device->GetOperation()) + "|" + file + "|" +
                 engine::FileTime(file) + "|" + Text(device->GetByPass()->GetInstr()) + "|" +
                 Text(device->GetDeviceOption()->GetUSERCODE()) + "|" +
                 Text(device->GetDeviceOption()->GetAccessMode()) + "|" +
                 Text(device->GetDeviceOption()->GetIOState(0)) + "|" +
                 Text(device->GetDeviceOption()->GetIOVector()) + "\n";
    }
    return stamp;
}

// Adds an entry for each device, bypassed ones included, in chain order. A negative code ends the
// build, and the caller then drops the project.
int ChainEngine::BuildTurboProject(int chainIndex, XcfChain* chain, int select)
{
    m_turbo.project = std::make_unique<SVPTurboProject>();
    m_turbo.project->SetProjectName(m_view.m_strXcfFile.c_str());
    // The project gets this one chain, which is why BuildTurboStream asks for chain 0 whatever
    // chainIndex was.
    SVPTurboChain* turbo = m_turbo.project->AddNewChain();
    const bool dynamic = engine::HasDynamicIo(chain);
    for (int i = 0; i < chain->GetDeviceCount(); ++i) {
        XcfChainDev* original = chain->GetDevice(i);
        XcfChainDev* device = engine::StandingDevice(original);
        if (device != original) {
            // The standing device takes over the position of the flash device it stands for, so
            // that messages name the place in the real chain.
            device->SetPos(original->GetPos());
            DisplayMessage(m_context, "\r\nDevice" + std::to_string(original->GetPos()) + " " +
                                          Text(original->GetName()) + ": " + Text(device->GetName()) + ": " +
                                          Text(device->GetOperation()) + "\r\n");
            WriteLogMessage(m_context, "File Name: " + Text(device->GetFile()) + "\r\n\r\n");
        } else {
            DisplayMessage(m_context, "\r\nDevice" + std::to_string(device->GetPos()) + " " + Text(device->GetName()) +
                                          ":" + Text(device->GetOperation()) + "\r\n");
        }
        if (IsBypassDevice(device, 2) || IsBypassDevice(device, 1))
            device->SetOperation("Bypass");
        engine::TurboDevice entry;
        entry.caller = engine::TurboCaller::kDownload;
        entry.chainIndex = chainIndex;
        entry.index = i;
        entry.dynamic = dynamic;
        entry.device = device;
        entry.record = TurboRecord(device);
        entry.operation = KelmixOperation(device);
        const bool bypass = IsBypassDevice(device, 6) || IsBypassInst(entry.operation.c_str());
        // Bypass entries use group 0; the selected algorithm group applies to working devices
        // only.
        entry.operationGroup = bypass ? 0 : select;
        // The data step comes before the entry is added because it may replace entry.operation,
        // which AddTurboDevice reads.
        if (const int rc = TurboDataStep(entry); rc < 0)
            return rc;
        if (const int rc = AddTurboDevice(*turbo, chain, entry); rc < 0)
            return rc;
        // This has to follow AddTurboDevice, so that the last device of the turbo chain is the one
        // this data belongs to.
        if (entry.fuseData)
            turbo->GetLastDevice()->LoadExternalDataStream(entry.fuseData.get());
    }
    return 0;
}

// An MDR operation whose PROGRAMN is wired to QOREN runs its QOREN form.
std::string ChainEngine::KelmixOperation(XcfChainDev* device) const
{
    return KelmixQorenOperation(device);
}

// The fuse data of a device that programs or verifies: its data file step
// (a changed file checked again, the project USERCODE applied), then the
// checks the stream needs of it.
int ChainEngine::TurboDataStep(engine::TurboDevice& entry)
{
    const char* op = entry.operation.c_str();
    XcfChainDev* device = entry.device;
    // These cases need no data file: returning 0 leaves entry.fuseData null, and the caller then
    // loads nothing.
    if (entry.record == nullptr || IsVerifyIDInst(op) || IsBypassInst(op) || IsRefreshInst(op) ||
        IsMDRInst(op) == 1 || IsBypassDevice(device, 5))
        return 0;
    // Cleared first, so that the previous device's data cannot be taken for this one's when the
    // step loads none.
    m_pFuseData.reset();
    engine::OperationStep step;
    step.chainIndex = entry.chainIndex;
    step.deviceIndex = entry.index;
    step.device = device;
    step.record = entry.record;
    step.operation = entry.operation;
    // A step fails either by its flow or by a negative result. The negative result is passed on as
    // it is; a stop without one becomes engine::kFailed.
    if (DataFileStep(step) != engine::Flow::kGoOn || step.stepResult < 0) {
        DisplayMessage(m_context, engine::TurboFailureLine(engine::TurboCaller::kDownload));
        return step.stepResult < 0 ? step.stepResult : engine::kFailed;
    }
    // An erase of a device with an initialize pattern programs the pattern.
    entry.operation = step.operation;
    if (IsProgramTAGInst(op) && m_pFuseData) {
        const char* field = IsJuvo2Family(device->GetFamily()) ? "EFuseArray_TDI" : "ArchArray_TDI";
        // Which field holds the TAG data depends on the family. A file without it is refused here,
        // before a stream is built.
        if (m_pFuseData->GetDataField(field) == nullptr) {
            DisplayMessage(m_context, "\r\n\tFile " + Text(device->GetFile()) +
                                          "\r\n\tFailed to read the TAG Memory field.\r\n");
            return engine::kFailed;
        }
    }
    if (IsBurstInst(op))
        entry.operation = svfgen::EncryptedBurstOperation(entry.operation, m_pFuseData.get());
    // The entry gets an SvpData object of its own because m_pFuseData is reset when the next
    // device is handled.
    if (m_pFuseData)
        entry.fuseData = std::make_unique<SvpData>(m_pFuseData.get());
    return 0;
}

// Records the whole run instead of sending it: the pins, the start state, the devices' operations
// and the closing state all go between the two WriteTKE calls. Their order is therefore their
// order in the stream.
int ChainEngine::BuildTurboStream(XcfProject* project, XcfChain* chain)
{
    SVPTurboChain* turbo = m_turbo.project->GetChain(0);
    long long size = 0;
    bool progPulse = false;
    for (int i = 0; turbo != nullptr && i < turbo->GetNumberDevice(); ++i) {
        SVPTurboDevice* t = turbo->GetDevice(i);
        // Multiplied in 64 bits, since address length times data length can pass the int range:
        // 100000 by 50000 is 5000000000.
        size += static_cast<long long>(t->GetAddressLength()) * t->GetDataLength();
        const char* op = t->GetSelectedOperation();
        // One programming device is enough to ask for the pulse, provided that the PROG pin is
        // connected.
        progPulse = progPulse || (m_run.progConnected && op != nullptr && IsProgramInst(op) && !IsMDRInst(op));
    }
    SvpRunner runner;
    if (const int rc = runner.Initialize(m_view.m_strStartDir.c_str()); rc < 0)
        return rc;
    SvpPort port;
    runner.SetSvpPort(&port);
    runner.InitSvpPort(JTAG_1149_1);
    const XcfProjectOption* options = m_view.m_pProject->GetOptions();
    const bool startRti = Is(options->GetStartTAP(), "RTI");
    const bool endRti = Is(options->GetEndTAP(), "RTI");
    // This pair stays for a captured boundary scan: it starts in IDLE, and only the end follows
    // the project's setting.
    eStates start = IDLE;
    eStates end = endRti ? IDLE : RESET;
    if (m_run.boundaryScanCaptured || options->GetAvoidTLR() != 0) {
        fnSetCurrentState(IDLE);
        // When only the avoid-TLR option applies, the end is forced to IDLE too, so neither end
        // passes through Test-Logic-Reset.
        if (!m_run.boundaryScanCaptured)
            end = IDLE;
    } else {
        start = startRti ? IDLE : RESET;
        // For a start from reset the current state is recorded as undefined, so no earlier state
        // is taken for granted.
        fnSetCurrentState(startRti ? IDLE : STATE_UNDEFINED);
    }
    RestartWaitWindow();
    // 1024 bytes are added and the sum is held to 1 << 30, which fits the int. Four addresses of
    // 256 give 1024, so 2048 is passed.
    const int streamSize = static_cast<int>(std::min<long long>(size + 1024, 1 << 30));
    runner.WriteTKE(true, streamSize);
    StreamPins(port, project, chain, progPulse);
    port.InitState(start);
    runner.SetTurboProject(m_turbo.project.get());
    int rc = runner.TurboExecute();
    // The closing move is made while recording is still on, so it becomes part of the stream.
    port.WrapState(end);
    // Recording is ended even if the execution failed.
    const int closed = runner.WriteTKE(false, streamSize);
    // An error from closing is taken only when the run itself went well, so the first failure is
    // the one kept.
    if (rc >= 0 && closed != 0)
        rc = closed < 0 ? closed : engine::kRunWithErrors;
    if (rc < 0 || m_turbo.project->GetTKEByteStream() == nullptr) {
        StopProgress();
        svfgen::ReportProcessorErrors(m_context, runner.GetErrorHandler());
        // Dropped after the errors are reported, so that the next download builds project and
        // stream anew.
        m_turbo.project.reset();
        return engine::kRunWithErrors;
    }
    DisplayMessage(m_context, "\r\nTurbo Download Build qorSTREAM: Successful.\r\n");
    return 0;
}

// The pins as the chain needs them, at the head of the stream.
void ChainEngine::StreamPins(SvpPort& port, XcfProject* project, XcfChain* chain, bool progPulse)
{
    // A low level followed by a high one makes the pulse. When PROG is connected but no device
    // programs, the line is only held high.
    if (progPulse) {
        port.SetPROG(LOW);
        port.SetPROG(HIGH);
    } else if (m_run.progConnected) {
        port.SetPROG(HIGH);
    }
    if (m_run.doneConnected)
        port.SetTRST(HIGH);
    const XcfProjectOption* options = project->GetOptions();
    const bool jtag = Is(chain->GetComm(), "JTAG");
    const bool twoChains = project->GetChainCount() == 2;
    for (int i = 0; i < options->GetPinCount(); ++i) {
        const std::string name = Text(options->GetPinName(i));
        const eSignal state = options->GetPinState(i);
        // With two chains the JTAG chain drives QOREN high. A single JTAG chain with the pin
        // connected uses the project's state. In the remaining cases the line goes low, unless the
        // project marks it absent.
        if (name == "QOREN") {
            if (twoChains && jtag)
                port.SetQorEN(HIGH);
            else if (!twoChains && m_run.qorenConnected && jtag)
                port.SetQorEN(state);
            else if (state != ABSENT)
                port.SetQorEN(LOW);
        } else if (name == "TRST") {
            if (state != ABSENT)
                port.SetTRST(state);
        } else if (name == "TMS") {
            port.SetTMS(state);
        } else if (name == "TCK") {
            port.SetTCK(state);
        } else if (name == "TDI") {
            port.SetTDI(state);
        } else if (name == "TDO") {
            port.SetTDO(state);
        } else if (name == "CableEN") {
            // Driven high whenever the project lists the pin; the state given there is not used.
            port.SetCableEN(HIGH);
        }
    }
    fnSetBufferAcess();
}

// The kept stream played as often as the repetitions ask. A failed play
// fails the download, though the later plays still run.
int ChainEngine::PlayTurboStream()
{
    // The count comes from the view, not from m_run.repetitions. Zero plays nothing and returns 0.
    const int total = m_view.m_nRepeatCount;
    int failures = 0;
    int result = 0;
    for (int i = 1; i <= total; ++i) {
        const std::string status = "Processing number " + std::to_string(i) + " of " + std::to_string(total) +
                                   " times" + (total == 1 ? "...Please wait" : "...Please wait (Abort to Stop)");
        // Asked before each play and again after it, since a stop that arrives during the play is
        // held back until the block below ends.
        if (m_view.IsEscapePressed() || m_context.g_bUserAbort.load()) {
            ReportAbort();
            return engine::kRunWithErrors;
        }
        ShowProgress(status, "Turbo download");
        DisplayMessage(m_context, "\r\n\tProcessing JTAG chain\r\n");
        const int check = Check_Operating_System(static_cast<short>(m_view.m_wPortStatusAddress),
                                                 static_cast<short>(m_view.m_wPortAddress),
                                                 m_view.m_strCableType.c_str(), m_cableRun.m_nKeyAttach);
        if (check != 0) {
            DisplayMessage(m_context, "\r\nTurbo Process Failed.ErrorCode " + std::to_string(check) + "\r\n");
            // A failed cable check also gives up the kept stream, so the next download builds it
            // again. A negative code is returned as it is.
            m_turbo.project.reset();
            return check < 0 ? check : engine::kRunWithErrors;
        }
        // Declared outside the block because the result is judged only after the deferral has
        // ended and the abort check has been made.
        int played = 0;
        {
            CStopwatchScope scope(m_context.g_TimerRegistry.GetOrCreateTimer("Executed"));
            // The stream puts every part in programming mode and takes them
            // out at its end: a stop asked meanwhile is met after it.
            const platform::StopsDeferred deferred;
            played = Tarkon(m_turbo.project->GetTKEByteStream(), 0, nullptr, m_context.g_strLogFileName.c_str(),
                            m_run.continueOnError ? 1 : 0, 0, &m_run.cableErrorCode, m_run.tckDelay);
            // The stream's last writes (the parts' exit) wait in the cable's
            // queue: out before a stop ends the run here.
            fnSetBufferAcess();
        }
        // Comes before the result is looked at, so a play during which the user stopped is
        // reported as an abort and not counted as a failure.
        if (m_view.IsEscapePressed() || m_context.g_bUserAbort.load()) {
            ReportAbort();
            return engine::kRunWithErrors;
        }
        const double elapsed = m_context.g_TimerRegistry.GetTimer("Executed")->GetTotalTime();
        WriteLogMessage(m_context, "\tExecution time: " + m_context.g_TimerRegistry.FormatTime(elapsed) + "\r\n\r\n");
        m_context.g_TimerRegistry.Clear();
        // The result is never set back to 0, so a later good play does not hide this one.
        if (played != kTkePlayed) {
            DisplayMessage(m_context, "\r\nTurbo Process Failed.\r\n");
            result = engine::kRunWithErrors;
            // The failures are counted for this call alone. With a limit of 2 and five plays,
            // failures in the first and third end the loop after the third.
            if (++failures >= m_run.stopOnErrorNumber) {
                // Reaching the limit drops the stream; with fewer failures it stays for the next
                // download.
                m_turbo.project.reset();
                break;
            }
        }
    }
    StopProgress();
    return result;
}
