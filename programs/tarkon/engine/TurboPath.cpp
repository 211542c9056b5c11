#include <string>

#include "algorithm/runner/TurboProject.h"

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
#include "iscmodel/IscModel.h"
#include "platform/system/Clock.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/cablescan/CableInit.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using engine::Text;

namespace {

constexpr const char* kTurboSuccessful = "\r\nTurbo Download Operation: Successful.\r\n";
constexpr const char* kTurboUnsuccessful = "\r\n\t\tTurbo Download Operation: Unsuccessful.\r\n";

bool Is(const char* text, const char* value)
{
    return text != nullptr && std::string(text) == value;
}

bool IsIscDevice(const XcfChainDev* device)
{
    return IsBypassDevice(device, 2) || IsBypassDevice(device, 1);
}

// Operations the second executor runs after the streams.
bool IsLeftover(XcfChainDev* device)
{
    const char* op = device->GetOperation();
    const int program = IsProgramInst(op);
    return IsCalculateChecksumInst(op) || IsCalculateDataCRCInst(op) || IsReadandSaveInst(op) ||
           IsDisplayIDInst(op) || IsDisplayUSERCODEInst(op) || IsReadDONEInst(op) || IsReadInst(op) ||
           IsProgramDONEInst(op) || IsEraseDONEInst(op) || IsProgramQelIOInst(op) || IsVerifyQelIOInst(op) ||
           Is(device->GetName(), "JTAG-SVF") || svfgen::EqualNoCase(op, "Process SVF") ||
           IsControlRegisterInst(op) || program == 10 || program == 11 || program == 12 || IsSecurityInst(op) ||
           IsProtectInst(op) || IsVorpelFamily(device->GetFamily()) || Is(device->GetName(), "JTAG-STAPL");
}

std::string UsercodeCheckOf(const std::string& op)
{
    static const char* const pairs[][2] = {
        {"Verify Only", "Verify USERCODE"},           {"XEE Verify Only", "XEE Verify USERCODE"},
        {"SRAM Verify Only", "SRAM Verify USERCODE"}, {"PCM Verify Only", "PCM Verify USERCODE"},
        {"XSRAM Verify Only", "XSRAM Verify USERCODE"},
    };
    for (const auto& p : pairs)
        if (op == p[0])
            return p[1];
    return op;
}

// The worse of two step results: a failure is never outweighed.
int Worst(int a, int b)
{
    return a < 0 ? a : b;
}

} // namespace

namespace engine {

ProjectSwap::ProjectSwap(chainview::CMyListView& view, XcfProject* copy) : m_view(view), m_kept(view.m_pProject)
{
    view.m_pProject = copy;
}

ProjectSwap::~ProjectSwap()
{
    m_view.m_pProject = m_kept;
}

} // namespace engine

// False when the turbo download asked for the sequential path instead.
bool ChainEngine::ExecuteTurbo()
{
    XcfProject* project = m_view.m_pProject;
    if (!TurboPrePass(project))
        return true;
    m_turbo.streamPlayed = false;
    fnEnableDisableParityCheck(0);
    const long long start = platform::GetClock().WallSeconds();
    int result = 0;
    int flashCount = 0;
    int deviceCount = 0;
    {
        XcfProject copy(project);
        for (int c = 0; c < copy.GetChainCount(); ++c) {
            XcfChain* chain = copy.GetChain(c);
            deviceCount += chain != nullptr ? chain->GetDeviceCount() : 0;
            if (chain == nullptr || Is(chain->GetComm(), "ZEV"))
                continue;
            for (int d = 0; d < chain->GetDeviceCount(); ++d) {
                XcfChainDev* device = engine::StandingDevice(chain->GetDevice(d));
                if (IsFlashInst(device->GetOperation()) && !Is(device->GetName(), "JTAG-STAPL")) {
                    device->SetOperation("Bypass");
                    ++flashCount;
                }
            }
        }
        // Every device does flash work: pass 1 has nothing to play, and the
        // flash pass runs alone. (A chain of the other protocol, or a device
        // of another operation, still needs its pass.)
        if (flashCount == 0 || flashCount != deviceCount) {
            const FirstPass pass = RunFirstPass(copy, start);
            if (pass != FirstPass::kDone)
                return pass == FirstPass::kEndedRun;
        }
    }
    StopProgress();
    if (flashCount > 0) {
        // The flash programmers behind FPGA loaders take their data in a
        // pass of their own (handed off by the loader flash step).
        XcfProject copy(project);
        for (int c = 0; c < copy.GetChainCount(); ++c) {
            XcfChain* chain = copy.GetChain(c);
            if (chain == nullptr || Is(chain->GetComm(), "ZEV"))
                continue;
            for (int d = 0; d < chain->GetDeviceCount(); ++d) {
                XcfChainDev* device = engine::StandingDevice(chain->GetDevice(d));
                device->SetSVPFile("");
                device->SetTurboSVPFile("");
                if (!IsFlashInst(device->GetOperation()))
                    device->SetOperation("Bypass");
            }
        }
        m_turbo.project.reset();
        result = TurboDownload(&copy);
        m_turbo.project.reset();
        if (result != 0)
            return TurboFailure(&copy, result, start);
        PassResults(&copy, false);
        StopProgress();
    }
    result = Worst(result, LeftoverPass(project));
    // The user's stop in a leftover device ends the run there.
    if (m_run.aborted)
        return true;
    result = Worst(result, TurboFlashStep(project));
    if (m_view.m_pIscChain)
        result = Worst(result, TurboIscStep(project));
    if (result < 0 || m_run.record.Met(bkit::RunFailure::kPassedOver)) {
        m_cableRun.g_nRunStatus = engine::kRunWithErrors;
        DisplayMessage(m_context, kTurboUnsuccessful);
    } else {
        m_cableRun.g_nRunStatus = engine::kRunSucceeded;
        DisplayMessage(m_context, kTurboSuccessful);
    }
    StopProgress();
    WriteLogMessage(m_context, engine::ElapsedTimeText(platform::GetClock().WallSeconds() - start));
    dialogs::SetCablePins(m_view);
    return true;
}

// Pass 1 on its copy: the stream of every device but the flash ones, and
// the programmed devices' pins.
ChainEngine::FirstPass ChainEngine::RunFirstPass(XcfProject& copy, long long start)
{
    int result = TurboDownload(&copy);
    TakeAllAlgorithmFiles(&copy);
    result = Worst(result, ProgrammedPinsAfterPass());
    if (result == engine::kTurboFallsBack)
        return FirstPass::kFallBack;
    if (result != 0) {
        TurboFailure(&copy, result, start);
        return FirstPass::kEndedRun;
    }
    PassResults(&copy, true);
    return FirstPass::kDone;
}

// The devices that will be programmed: their configuration pins tested
// before any pass. A failed check ends the run unsuccessful.
bool ChainEngine::TurboPrePass(XcfProject* project)
{
    for (int c = 0; c < project->GetChainCount(); ++c) {
        XcfChain* chain = project->GetChain(c);
        for (int d = 0; chain != nullptr && d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            if (IsFlashProgrammerDevice(device) && device->GetFPGALoader() != nullptr) {
                // A loader whose own device is passed over takes the run
                // over; the run's outcome is its download's.
                const int handed = TurboFlashHandOff(c, d);
                if (handed != kNotHandedOff) {
                    m_cableRun.g_nRunStatus = handed < 0 ? engine::kRunWithErrors : engine::kRunSucceeded;
                    DisplayMessage(m_context, handed < 0 ? kTurboUnsuccessful : kTurboSuccessful);
                    return false;
                }
                device = engine::StandingDevice(device);
            }
            if (!m_context.g_bCommandLineMode)
                Mark(StatusRow(c, d), "N/A", chainview::kImageNone);
            engine::OperationStep step;
            step.chainIndex = c;
            step.deviceIndex = d;
            step.device = device;
            step.record = TurboRecord(device);
            step.operation = Text(device->GetOperation());
            if (ConfigurationPinChecks(step) != engine::Flow::kGoOn) {
                m_cableRun.g_nRunStatus = engine::kRunWithErrors;
                DisplayMessage(m_context, kTurboUnsuccessful);
                return false;
            }
        }
    }
    return true;
}

// After a programming pass: DONE and INITN of the programmed devices.
int ChainEngine::ProgrammedPinsAfterPass()
{
    XcfProject* project = m_view.m_pProject;
    int result = 0;
    for (int c = 0; c < project->GetChainCount(); ++c) {
        XcfChain* chain = project->GetChain(c);
        for (int d = 0; chain != nullptr && d < chain->GetDeviceCount(); ++d) {
            if (!IsProgramInst(engine::StandingDevice(chain->GetDevice(d))->GetOperation()))
                continue;
            if (m_run.doneConnected && GetDONEBit() == 0) {
                DisplayMessage(m_context, "\r\n\tDONE pin (0x00) failed to Program.\r\n");
                result = engine::kFailed;
            }
            if (m_run.initConnected && GetINITBit() == 0) {
                DisplayMessage(m_context, "\r\n\tINITN pin (0x00) failed to go HIGH.\r\n");
                result = engine::kFailed;
            }
        }
    }
    return result;
}

void ChainEngine::TakeAllAlgorithmFiles(XcfProject* copy)
{
    for (int c = 0; c < copy->GetChainCount() && c < m_view.m_pProject->GetChainCount(); ++c)
        TakeAlgorithmFiles(copy, c);
}

void ChainEngine::PassResults(XcfProject* copy, bool firstPass)
{
    for (int c = 0; c < copy->GetChainCount(); ++c) {
        XcfChain* chain = copy->GetChain(c);
        for (int d = 0; chain != nullptr && d < chain->GetDeviceCount(); ++d) {
            const char* op = engine::StandingDevice(chain->GetDevice(d))->GetOperation();
            const int row = StatusRow(c, d);
            if (IsBypassInst(op)) {
                if (firstPass)
                    Mark(row, "N/A", chainview::kImageNone);
            } else if (m_run.continueOnError || Is(op, "Program")) {
                Mark(row, "DONE", chainview::kImageDone);
            } else {
                Mark(row, "PASS", chainview::kImagePass);
            }
        }
    }
    if (m_run.continueOnError && m_run.cableErrorCode != 0) {
        DisplayMessage(m_context, engine::kTextErrors);
        m_cableRun.g_nRunStatus = engine::kRunWithErrors;
        m_run.record.Note(bkit::RunFailure::kPassedOver);
        return;
    }
    DisplayMessage(m_context, m_run.continueOnError ? engine::kTextIgnored : engine::kTextNoErrors);
    m_cableRun.g_nRunStatus = engine::kRunSucceeded;
}

// Pass 3: the operations a stream cannot do, device by device. 0, or -1
// when one of them failed.
int ChainEngine::LeftoverPass(XcfProject* project)
{
    XcfProject copy(project);
    int leftovers = 0;
    DeviceList* list = m_context.g_pDeviceList.get();
    for (int c = 0; c < copy.GetChainCount(); ++c) {
        XcfChain* chain = copy.GetChain(c);
        const bool jtag = chain != nullptr && !Is(chain->GetComm(), "ZEV");
        for (int d = 0; chain != nullptr && d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = engine::StandingDevice(chain->GetDevice(d));
            if (!IsBypassDevice(device, 6))
                engine::UseFamilyBypass(list, device);
            const std::string op = Text(device->GetOperation());
            const std::string mode = Text(device->GetDeviceOption()->GetAccessMode());
            // A part on its own port runs its operation as it stands, after
            // the streams that passed it by.
            const bool ownPort = mode == "Slave SPI Interface Programming" || mode == "I2C Interface Programming";
            if (IsLeftover(device) || ownPort) {
                ++leftovers;
            } else if (IsVerifyOnlyInst(op.c_str())) {
                const bool check = jtag && !Is(device->GetVendor(), "Pelmor") && !Is(device->GetFamily(), "Anvo") &&
                                   !IsFPGADevice(m_context, device->GetFamily()) && !IsFlashInst(op.c_str());
                if (check) {
                    device->SetOperation(UsercodeCheckOf(op).c_str());
                    ++leftovers;
                } else {
                    device->SetOperation("Bypass");
                }
            } else {
                if (mode == "SECURITY" || mode == "SECKEYS" || mode == "SECPRODUCT")
                    ++leftovers;
                else
                    device->SetOperation("Bypass");
            }
        }
    }
    if (leftovers == 0)
        return 0;
    const int result = ExecuteNonTurboOperations(&copy);
    TakeAllAlgorithmFiles(&copy);
    return result < 1 ? engine::kFailed : 0;
}

int ChainEngine::ExecuteNonTurboOperations(XcfProject* project)
{
    m_view.m_strStartDir = m_context.g_strStartDir;
    m_view.m_strWorkDir = m_context.g_strWorkingDir;
    m_run.cableErrorCode = 0;
    m_run.device.Clear();
    int errors = 0;
    struct AfterStreams {
        bool& flag;
        explicit AfterStreams(bool& f) : flag(f) { flag = true; }
        ~AfterStreams() { flag = false; }
    } afterStreams(m_run.afterStreams);
    if (project != nullptr) {
        const engine::ProjectSwap swap(m_view, project);
        for (int c = 0; c < project->GetChainCount(); ++c) {
            XcfChain* chain = project->GetChain(c);
            if (chain == nullptr)
                continue;
            m_run.verifyUsercode = project->GetOptions()->IsVerifyUsercode() != 0;
            const int qoren = m_view.m_nQORENState;
            DriveChainPins(project, chain);
            m_view.m_nQORENState = qoren;
            m_run.sequentialEnableDisable = true;
            for (int d = 0; d < chain->GetDeviceCount(); ++d) {
                m_run.cableErrorCode = 0;
                m_run.device.Clear();
                XcfChainDev* device = engine::StandingDevice(chain->GetDevice(d));
                if (Is(device->GetName(), "JTAG-NOP") || Is(device->GetFamily(), "Custom") ||
                    IsBypassInst(device->GetOperation()) || IsIscDevice(device))
                    continue;
                int result = 0;
                if (!RunRoutedDevice(c, d, result) || AbortRequested())
                    return 0; // aborted: the turbo path fails the run
                StopProgress();
                if (result < 0)
                    ++errors;
                CountIgnoredErrors(result);
            }
        }
    }
    WrapTurboTap();
    m_cableRun.g_nRunStatus = errors != 0 ? engine::kRunWithErrors : engine::kRunSucceeded;
    return errors != 0 ? engine::kRunWithErrors : 1;
}

// The IEEE 1532 devices after the streams: the whole model in one run.
int ChainEngine::TurboIscStep(XcfProject* project)
{
    IscChain copy(m_view.m_pIscChain.get());
    const int result = IEEE1532DeviceDownload(&copy, 1);
    for (int c = 0; c < project->GetChainCount(); ++c) {
        XcfChain* chain = project->GetChain(c);
        for (int d = 0; chain != nullptr && d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            if (!IsIscDevice(device))
                continue;
            const int row = StatusRow(c, d);
            if (IsBypassInst(device->GetOperation()))
                Mark(row, "N/A", chainview::kImageNone);
            else if (m_run.continueOnError)
                Mark(row, "DONE", chainview::kImageDone);
            else if (result > 0)
                Mark(row, "PASS", chainview::kImagePass);
            else
                Mark(row, "FAIL", chainview::kImageFail);
        }
    }
    return result > 0 ? 0 : (result < 0 ? result : engine::kRunWithErrors);
}

bool ChainEngine::TurboFailure(XcfProject* copy, int result, long long start)
{
    if (result == engine::kRunWithErrors)
        ReinitializeDevices(copy);
    for (int c = 0; c < copy->GetChainCount(); ++c) {
        XcfChain* chain = copy->GetChain(c);
        for (int d = 0; chain != nullptr && d < chain->GetDeviceCount(); ++d) {
            const int row = StatusRow(c, d);
            if (IsBypassInst(engine::StandingDevice(chain->GetDevice(d))->GetOperation()))
                Mark(row, "N/A", chainview::kImageNone);
            else if (m_run.continueOnError)
                Mark(row, "DONE", chainview::kImageDone);
            else if (c == 0 && m_turbo.streamPlayed)
                Mark(row, "PASS", chainview::kImagePass);
            else
                Mark(row, "FAIL", chainview::kImageFail);
        }
    }
    if (m_run.continueOnError)
        DisplayMessage(m_context, engine::kTextErrors);
    DisplayMessage(m_context, kTurboUnsuccessful);
    StopProgress();
    dialogs::SetCablePins(m_view);
    m_cableRun.g_nRunStatus = m_run.refused ? engine::kCannotServe : engine::kRunWithErrors;
    WriteLogMessage(m_context, engine::ElapsedTimeText(platform::GetClock().WallSeconds() - start));
    return true;
}
