// The operation run: the configuration check, the pins, each device by its
// route with its repetitions, the result on the Hardware Setting panel.

#include <cctype>
#include <chrono>

#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/kestrad/dialogs/KestradBsdlItem.h"
#include "programs/kestrad/dialogs/KestradSvfPlayer.h"
#include "programs/kestrad/engine/CDeviceSetupPanel.h"
#include "programs/kestrad/engine/PanelText.h"
#include "programs/tarkon/cablescan/CableInit.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/startup/CommandLineSettings.h"
#include "programs/tarkon/svf/ProcessSVFFile.h"
#include "staplrunner/QorStapl.h"

using kestrad::Text;

namespace {

constexpr const char* kDoneThereAreErrors =
    "\r\n\tOperation Done.\r\nThere are errors (see log file for more details).\r\n";

long long Now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The main frame's status bar; the command line has none.
void StatusBar(tarkon::ShellContext& context, const std::string& text)
{
    if (context.ui != nullptr)
        context.ui->SetStatusText(text);
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string DeviceLine(const XcfChainDev& device)
{
    return "\r\nDevice" + std::to_string(device.GetPos()) + " " + Text(device.GetName()) + ":" +
           Text(device.GetOperation()) + "\r\n";
}

std::string ElapsedLine(long long seconds)
{
    char text[64];
    std::snprintf(text, sizeof text, "\tElapsed time:(%02lld:%02lld)\r\n", (seconds % 3600) / 60, seconds % 60);
    return text;
}

enum class Route { kNothing, kIeee1532, kSvf, kStapl, kFlash, kAlgorithm };

} // namespace

void CDeviceSetupPanel::DriveRunPins(const XcfProjectOption& pins, int count)
{
    for (int i = 0; i < count && i < pins.GetPinCount(); ++i) {
        const std::string name = Text(pins.GetPinName(i));
        const eSignal level = pins.GetPinState(i);
        if (name == "QOREN" && level != ABSENT)
            jtagSetQorEN(LOW);
        else if (name == "TRST" && level != ABSENT)
            jtagSetTRST(level);
        else if (name == "CableEN")
            jtagSetCableEN(HIGH);
    }
    dialogs::DriveLinePins(pins);
    fnSetBufferAcess();
}

void CDeviceSetupPanel::RunPins(const XcfProjectOption& project, XcfProjectOption& pins)
{
    bool trstSeen = false;
    for (int i = 0; i < project.GetPinCount(); ++i) {
        const std::string name = Text(project.GetPinName(i));
        if (name == "TRST" && !trstSeen) {
            trstSeen = true;
            continue;
        }
        pins.AddPin(name.c_str(), project.GetPinState(i));
    }
    pins.AddPin("TRST", LOW);
}

void CDeviceSetupPanel::ReleasePins()
{
    if (XcfProject* project = Project())
        ReleasePinsOf(*project);
}

void CDeviceSetupPanel::ReleasePinsOf(const XcfProject& project)
{
    const XcfProjectOption* options = project.GetOptions();
    dialogs::DriveLinePins(*options);
    for (int i = 0; i < options->GetPinCount(); ++i)
        if (Text(options->GetPinName(i)) == "CableEN")
            jtagSetCableEN(LOW);
    fnSetBufferAcess();
    fnDisableNTDriver();
}

int CDeviceSetupPanel::Download()
{
    XcfProject* project = Project();
    m_aborted = false;
    // A stop confirmed in the window is kept: it may come before the worker
    // gets here. The window clears it once its run has ended.
    m_record.Clear();
    if (!project) {
        // A run of nothing is no pass: the user is told what is missing.
        Report(kestrad::Framed("Please setup the expected chain configuration."));
        m_record.Note(bkit::RunFailure::kFailed);
        EndOfRun();
        return 0;
    }
    // A read-back into a file in use is refused before the cable moves.
    if (!CheckRunOutputs()) {
        m_record.Note(bkit::RunFailure::kNotWritten);
        ShowUnpassed("FAILED");
        return 0;
    }
    // The shared read-back writers open their targets without this panel's
    // permit: the targets' holds wait for the run's end, when no command
    // that writes a file can run.
    m_readBackUses.clear();
    struct HoldAgain {
        CDeviceSetupPanel* panel;
        ~HoldAgain() { panel->EnterFilesInUse(); }
    } holdAgain{this};
    // Continue-on-error lets the run go on past a failed check, but such a
    // run does not pass; a file the user kept is never written over.
    const bool checkFailed = CheckConfiguration() < 1;
    if (checkFailed && (!m_bContinueOnError || m_checkRefused)) {
        m_record.Note(bkit::RunFailure::kFailed);
        ShowUnpassed("FAILED");
        ReleasePins();
        return 0;
    }
    if (m_hardware)
        m_hardware->SwitchVcc(true);
    fnSetContinueOnError(m_bContinueOnError ? 1 : 0);
    fnEnableDisableParityCheck(m_bParityCheck);
    fnSetLogFileName(m_context.g_strLogFileName.c_str());
    // TRST is held low for the run on a copy of the pins: the project, which
    // may be saved later, keeps the user's levels.
    XcfProjectOption pins;
    RunPins(*project->GetOptions(), pins);
    const int count = project->GetOptions()->GetPinCount();
    int failedDevices = 0;
    int errorCount = 0;
    engine::RunState& run = m_engine->Run();
    run.Reset();
    run.continueOnError = m_bContinueOnError;
    run.tckDelay = m_nTCKDelay;
    run.repetitions = 1;
    run.stopOnErrorNumber = 1;
    for (int c = 0; c < project->GetChainCount(); ++c) {
        fnSetMixedChain(false);
        DriveRunPins(pins, count);
        XcfChain* chain = project->GetChain(c);
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            RunDevice(chain, c, d, failedDevices, errorCount);
            // An aborted run did not do what was asked: it is no pass.
            if (m_aborted) {
                ShowUnpassed("ABORTED");
                ReleasePins();
                return 0;
            }
        }
    }
    ReleasePins();
    if (checkFailed)
        m_record.Note(bkit::RunFailure::kPassedOver);
    EndOfRun();
    return m_record.Clean() ? 1 : 0;
}

void CDeviceSetupPanel::RunDevice(XcfChain* chain, int chainIndex, int deviceIndex, int& failedDevices, int& errorCount)
{
    XcfChainDev* device = chain->GetDevice(deviceIndex);
    m_bErrorsOccurred = false;
    const std::string endingBefore = m_context.runEnding;
    m_engine->m_lastStepFailure.clear();
    DisplayMessage(m_context, DeviceLine(*device));
    const long long start = Now();
    const std::string name = Text(device->GetName());
    const std::string family = Text(device->GetFamily());
    const std::string operation = Text(device->GetOperation());
    const std::string file = Lower(Text(device->GetFile()));
    Route route = Route::kNothing;
    if (name == "JTAG-NOP" || family == "Custom")
        route = Route::kNothing;
    else if (name == "JTAG-ISC" || family == "IEEE 1532")
        route = Route::kIeee1532;
    else if (name == "JTAG-SVF")
        route = chainview::LowerExtension(file) == ".svf" && operation == "Process SVF" ? Route::kSvf : Route::kNothing;
    else if (name == "JTAG-STAPL")
        route = chainview::LowerExtension(file) == ".stp" && operation != "Bypass" ? Route::kStapl : Route::kNothing;
    else if (kestrad::IsFlashProgrammerDevice(device))
        route = Route::kFlash;
    else if (m_context.g_pDeviceList && m_context.g_pDeviceList->GetDeviceWithCodeName(device->GetName()))
        route = Route::kAlgorithm;
    int result = 0;
    bool failed = false;
    bool errorsPassedOver = false;
    // The user's stop (the Stop key, or Ctrl-C, which may end a step before
    // it reaches the key) asked about where need be and reported once.
    const auto stopAsked = [&] {
        // A stop answered Yes in the window is not asked about again, nor a
        // stop signal (Ctrl-C, SIGTERM), which is the user's answer itself.
        HoldForAbortAnswer();
        const bool confirmed = TakeConfirmedStop();
        const bool asked = PollStopKey() != 0;
        if (!confirmed && (!asked || !DisplayYesNoBox(m_context, "Abort Operation?")))
            return false;
        ReportStop(start);
        return true;
    };
    if (route == Route::kIeee1532) {
        if (m_hardware) {
            m_hardware->SetStatusText("Processing...");
            m_hardware->SetLamp(kestrad::kLampBusy);
        }
        result = IEEE1532Download(FreshIscChain(), 1);
        if (m_aborted) {
            WriteLogMessage(m_context, ElapsedLine(Now() - start));
            return;
        }
        // The download runs each pass whole; a stop that came during the
        // last one ends the run before its result is told, as after a
        // repetition of the other routes.
        if (stopAsked())
            return;
        if (result < 0) {
            failed = true;
            DisplayMessage(m_context, m_bContinueOnError ? kDoneThereAreErrors
                                                         : "\r\n\tOperation fail (see log file for more details).\r\n");
        } else {
            DisplayMessage(m_context, m_bContinueOnError ? "\r\n\tOperation Done. Ignored errors.\r\n"
                                                         : "\r\n\tOperation Done. No errors.\r\n");
        }
    } else if (route != Route::kNothing) {
        const int total = m_run.repetitions < 1 ? 1 : m_run.repetitions;
        const int limit = m_run.stopOnErrors < 1 ? 1 : m_run.stopOnErrors;
        for (int i = 0; i < total; ++i) {
            StatusBar(m_context, "Processing number " + std::to_string(i + 1) + " of " + std::to_string(total) +
                                     " times...Please wait(ESC to stop)");
            if (m_hardware) {
                m_hardware->SetStatusText("Processing...");
                m_hardware->SetLamp(kestrad::kLampBusy);
                if (i > 0) {
                    if (route == Route::kAlgorithm && m_run.powerOffBetween) {
                        m_hardware->SwitchVcc(false);
                        fnTestDelay(static_cast<float>(m_run.delayBetween));
                        m_hardware->SwitchVcc(true);
                        if (m_run.delayAfterPowerOn > 0)
                            fnTestDelay(static_cast<float>(m_run.delayAfterPowerOn));
                    } else {
                        fnTestDelay(static_cast<float>(m_run.delayBetween));
                    }
                }
            }
            if (stopAsked())
                return;
            if (i > 0) {
                DisplayMessage(m_context, DeviceLine(*device));
                DisplayMessage(m_context, "Processing number " + std::to_string(i + 1) + " of " +
                                              std::to_string(total) + " times");
            }
            if (route == Route::kStapl) {
                const std::string action = stapl::ActionOfOperation(operation);
                // No action to play: nothing runs, nothing fails.
                if (action.empty() || action == "Bypass")
                    break;
                result = StaplRepetition(chainIndex, deviceIndex, action);
            } else if (route == Route::kFlash) {
                result = RunFlashOperation(deviceIndex);
            } else {
                result = route == Route::kSvf ? SvfRepetition(chainIndex, deviceIndex)
                                              : AlgorithmRepetition(chainIndex, deviceIndex);
            }
            // A stop that came during the repetition ends the run before its
            // result is told.
            if (stopAsked())
                return;
            // Any failed repetition fails the device, whatever the sign of
            // the route's code.
            if (result != 0 && (route == Route::kSvf || route == Route::kStapl || result < 0)) {
                failed = true;
                if (++errorCount >= limit)
                    break;
                continue;
            }
            // The flash runner reports its own run.
            if (route == Route::kFlash)
                continue;
            if (!m_bContinueOnError)
                DisplayMessage(m_context, "\r\n\tOperation Done. No error.\r\n");
            else
                DisplayMessage(m_context,
                               m_bErrorsOccurred ? kDoneThereAreErrors : "\r\n\tOperation Done. Ignored error.\r\n");
            errorsPassedOver = errorsPassedOver || (m_bContinueOnError && m_bErrorsOccurred);
        }
    }
    StatusBar(m_context, "Ready");
    WriteLogMessage(m_context, ElapsedLine(Now() - start));
    if (failed) {
        ++failedDevices;
        m_record.Note(bkit::RunFailure::kFailed);
    }
    if (failed && m_context.runEnding == endingBefore)
        NoteDeviceFailure(route == Route::kIeee1532);
    // Errors that continue-on-error passed over let the run go on; it does
    // not pass.
    else if (errorsPassedOver)
        m_record.Note(bkit::RunFailure::kPassedOver);
}

// The command line's last line names what failed, where the device's step
// has not said it already; a failed verification keeps its exit code's words.
void CDeviceSetupPanel::NoteDeviceFailure(bool ieee1532)
{
    if (!m_engine->m_lastStepFailure.empty())
        tarkon::NoteRunEnding(m_context, m_engine->m_lastStepFailure);
    else if (ieee1532)
        tarkon::NoteRunEnding(m_context, "IEEE 1532 Download Operation: Failed.");
}

int CDeviceSetupPanel::AlgorithmRepetition(int chainIndex, int deviceIndex)
{
    XcfChain* chain = Project()->GetChain(chainIndex);
    engine::OperationStep step;
    step.chainIndex = chainIndex;
    step.deviceIndex = deviceIndex;
    step.device = chain->GetDevice(deviceIndex);
    step.jtagChain = Text(chain->GetComm()) == "ZEV" ? 0 : 1;
    ++m_engine->Run().repetitionNumber;
    // The compares of all the repetition's algorithm runs: the USERCODE
    // check after a verify starts the cable's code afresh.
    m_engine->Run().device.Clear();
    m_engine->RunDeviceRepetition(step);
    m_bErrorsOccurred = m_engine->Run().DeviceCompareErrors();
    if (step.deviceFailed && step.stepResult >= 0)
        return engine::kFailed;
    return step.stepResult;
}

int CDeviceSetupPanel::GetBypassHeaderTrailer(XcfProject* project, int chainIndex, int deviceIndex,
                                              engine::HeaderTrailer& place)
{
    if (!project)
        return 1;
    // A target outside the chain has no place in it.
    if (chainIndex < 0 || chainIndex >= project->GetChainCount() || deviceIndex < 0 ||
        deviceIndex >= project->GetChain(chainIndex)->GetDeviceCount())
        return 0;
    const XcfProjectOption* options = project->GetOptions();
    m_bContinueOnError = options->IsContinueOnError() != 0;
    m_bDisableCheckConfig = options->IsDisableCheckConfig() != 0;
    m_nTCKDelay = options->GetTCKDelay();
    return m_engine->BuildHeaderTrailer(project, chainIndex, deviceIndex, place);
}

int CDeviceSetupPanel::SvfRepetition(int chainIndex, int deviceIndex)
{
    engine::HeaderTrailer place;
    if (!GetBypassHeaderTrailer(Project(), chainIndex, deviceIndex, place)) {
        const char* text = "\r\n\tFailed to get header and trailer inforamtion.\r\n";
        DisplayMessageBox(m_context, text);
        DisplayMessage(m_context, text);
        return engine::kFailed;
    }
    const XcfChainDev* device = Project()->GetChain(chainIndex)->GetDevice(deviceIndex);
    const std::vector<unsigned char> tir = engine::PackPattern(place.tirPattern);
    const std::vector<unsigned char> tdr = engine::PackPattern(place.tdrPattern);
    const std::vector<unsigned char> hir = engine::PackPattern(place.hirPattern);
    const std::vector<unsigned char> hdr = engine::PackPattern(place.hdrPattern);
    const XcfDevOption* option = device->GetDeviceOption();
    int errors = 0;
    const int rc =
        kestrad::ProcessSVFFile(m_context, device->GetFile(), place.tirLength, tir.data(), place.tdrLength, tdr.data(),
                                place.hirLength, hir.data(), place.hdrLength, hdr.data(), 1, m_bContinueOnError ? 1 : 0,
                                static_cast<float>(static_cast<int>(option->GetTCKFrequency())), &errors, m_nTCKDelay,
                                option->GetSVFVendor(), m_strStartTAP == "TLR" ? 1 : 0);
    m_bErrorsOccurred = errors != 0;
    return rc;
}

int CDeviceSetupPanel::StaplRepetition(int chainIndex, int deviceIndex, const std::string& action)
{
    engine::HeaderTrailer place;
    if (!GetBypassHeaderTrailer(Project(), chainIndex, deviceIndex, place)) {
        const char* text = "\r\n\tFailed to get header and trailer inforamtion.\r\n";
        DisplayMessageBox(m_context, text);
        DisplayMessage(m_context, text);
        return engine::kFailed;
    }
    const XcfChainDev* device = Project()->GetChain(chainIndex)->GetDevice(deviceIndex);
    const XcfDevOption* option = device->GetDeviceOption();
    const int tck = option ? static_cast<int>(option->GetTCKFrequency()) : 0;
    // The other devices' padding goes without bit texts: the player fills
    // ones for instructions and zeros for data.
    stapl::QorStaplOutcome outcome;
    const int rc =
        qorSTAPL(Text(device->GetFile()).c_str(), action.c_str(), place.tirLength, nullptr, place.tdrLength, nullptr,
                 place.hirLength, nullptr, place.hdrLength, nullptr, 1, m_bContinueOnError ? 1 : 0, tck, 0, "",
                 m_context.g_strLogFileName.c_str(), m_context.g_strStartDir.c_str(), m_strStartTAP == "TLR" ? 1 : 0,
                 m_strEndTAP == "TLR" ? 1 : 0, Project()->GetChainCount() == 2 ? 1 : 0, 0, &outcome);
    // Compares passed over under continue-on-error are the run's errors, not
    // the action's failure.
    const bool passedOver = rc == 1 && outcome.comparesPassedOver;
    m_bErrorsOccurred = passedOver;
    m_engine->ReportStaplOutcome(outcome.text, rc != 0 && !passedOver);
    return passedOver ? 0 : rc;
}

void CDeviceSetupPanel::ConfirmAbort()
{
    m_context.g_bStopRequested = true;
}

bool CDeviceSetupPanel::StopPending() const
{
    return m_abortRequest.load() || m_context.g_bStopRequested.load() || tarkon::RunStopAsked(m_context);
}

void CDeviceSetupPanel::ShowUnpassed(const char* text)
{
    if (!m_hardware)
        return;
    m_hardware->SetStatusText(text);
    m_hardware->SetLamp(kestrad::kLampFailed);
}

namespace {

// Kestrad's closing lines and command-line exit codes.
const bkit::RunEndings& KestradEndings(bool continueOnError)
{
    static const bkit::RunEndings kEndings[2] = {
        {{"\r\n\t\tOperation: Successful.\r\n", tarkon::kExitSuccess},
         {engine::kTextUnsuccessful, tarkon::kExitVerifyFailed},
         {engine::kTextUnsuccessful, tarkon::kExitVerifyFailed},
         {engine::kTextAborted, tarkon::kExitVerifyFailed},
         {engine::kTextUnsuccessful, tarkon::kExitVerifyFailed}},
        // The devices that passed over errors said so already; a failed one
        // did not.
        {{"\r\n\t\tOperation: Successful.\r\n", tarkon::kExitSuccess},
         {kDoneThereAreErrors, tarkon::kExitVerifyFailed},
         {engine::kTextUnsuccessful, tarkon::kExitVerifyFailed},
         {engine::kTextAborted, tarkon::kExitVerifyFailed},
         {engine::kTextUnsuccessful, tarkon::kExitVerifyFailed}},
    };
    return kEndings[continueOnError ? 1 : 0];
}

} // namespace

void CDeviceSetupPanel::EndOfRun()
{
    // A stop that came after the last device's check still ends the run as
    // a stop: no success line comes before its word.
    HoldForAbortAnswer();
    if (TakeConfirmedStop()) {
        ReportStop(-1);
        ShowUnpassed("ABORTED");
        return;
    }
    StatusBar(m_context, "Ready");
    if (m_record.Clean()) {
        if (m_hardware) {
            m_hardware->SetStatusText("PASSED");
            m_hardware->SetLamp(kestrad::kLampPassed);
        }
    } else {
        ShowUnpassed("FAILED");
    }
    DisplayMessage(m_context, m_record.Ending(KestradEndings(m_bContinueOnError)).line);
}

int CDeviceSetupPanel::ExitCode() const
{
    return m_record.Ending(KestradEndings(m_bContinueOnError)).code;
}

bool CDeviceSetupPanel::TakeConfirmedStop()
{
    const bool signalled = m_context.g_bUserAbort.exchange(false);
    return m_context.g_bStopRequested.exchange(false) || signalled;
}

// The stop's word, said once; start is the device's start for the log's
// elapsed time (none before the first device or after the last).
void CDeviceSetupPanel::ReportStop(long long start)
{
    StatusBar(m_context, "Ready");
    DisplayMessage(m_context, engine::kTextAborted);
    tarkon::NoteRunEnding(m_context, engine::kTextAborted);
    if (start >= 0)
        WriteLogMessage(m_context, ElapsedLine(Now() - start));
    m_aborted = true;
    m_record.Note(bkit::RunFailure::kStopped);
}

void CDeviceSetupPanel::AbortQuestionOpened()
{
    const std::lock_guard<std::mutex> lock(m_questionMutex);
    m_questionOpen = true;
}

void CDeviceSetupPanel::AbortQuestionAnswered(bool yes)
{
    // The stop is in place before the run is let go, so that its check finds it.
    if (yes)
        ConfirmAbort();
    {
        const std::lock_guard<std::mutex> lock(m_questionMutex);
        m_questionOpen = false;
    }
    m_questionAnswered.notify_all();
}

void CDeviceSetupPanel::HoldForAbortAnswer()
{
    std::unique_lock<std::mutex> lock(m_questionMutex);
    m_questionAnswered.wait(lock, [this] { return !m_questionOpen; });
}
