#include <cstdio>
#include <string>

#include "base/FileDoor.h"
#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "platform/system/Clock.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/ConsoleProgress.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

using engine::Text;

namespace {

constexpr const char* kSelectDevice = "Select a single device to run the operation!\r\n";
constexpr const char* kSuccessful = "\r\n\t\tOperation: Successful.\r\n";
constexpr const char* kErrors = "\r\n\tOperation Done.\r\nThere are errors (see log file for more details).\r\n";

} // namespace

namespace engine {

std::string ElapsedTimeText(long long seconds)
{
    const long long minutes = (seconds % 3600) / 60;
    char line[64];
    if (minutes != 0)
        std::snprintf(line, sizeof line, "\tElapsed time: %02lld min, %02lld sec\r\n\r\n", minutes, seconds % 60);
    else
        std::snprintf(line, sizeof line, "\tElapsed time: %02lld sec\r\n\r\n", seconds % 60);
    return line;
}

} // namespace engine

void ChainEngine::OnDownload()
{
    m_cableRun.m_bMonitorArmed = false;
    {
        // The cable stays this run's from its first check to its last device.
        cablelink::CableRun hold;
        std::string earlier;
        cablelink::TakeCableFailure(earlier); // not this run's
        ExecuteChain();
    }
    // The USB cable is free for other programs between runs.
    if (fnGetUSBSupport())
        fnDisableUSBSupport();
    // The window re-checks the cable from now on while monitoring is on.
    if (m_cableRun.g_bMonitorConnection)
        m_cableRun.m_bMonitorArmed = true;
}

void ChainEngine::ExecuteChain()
{
    if (!PrepareRun())
        return;
    // Every writer of the run (the JEDEC, ISC and bitstream read-backs, a
    // flash read) may write the read-backs' targets, which the chain holds
    // in use as its outputs and which PrepareRun found free otherwise.
    const bkit::PermitScope readBacks(m_view.RunOutputsPermit());
    if (!m_run.record.Met(bkit::RunFailure::kFailed) && !m_run.refused) {
        if (RunMode() == "TURBO" && !m_run.singleDevice && ExecuteTurbo())
            return;
        if (!ExecuteSequential())
            return;
    }
    EndOfRun();
}

std::string ChainEngine::RunMode() const
{
    if (g_nProcessTypeOverride == 1)
        return "TURBO";
    if (g_nProcessTypeOverride == 2)
        return "SEQUENTIAL";
    return Text(m_view.m_pProject->GetOptions()->GetProgramMode());
}

// The run's set-up up to its dispatch; false when the run ends here.
bool ChainEngine::PrepareRun()
{
    XcfProject* project = m_view.m_pProject;
    if (project == nullptr)
        return false;
    m_run.Reset();
    m_view.m_strStartDir = m_context.g_strStartDir;
    m_view.m_strWorkDir = m_context.g_strWorkingDir;
    const XcfProjectOption* options = project->GetOptions();
    m_run.repetitions = m_view.m_nRepeatCount;
    m_run.stopOnErrorNumber = m_view.m_nStopOnErrorCount;
    m_run.continueOnError = options->IsContinueOnError() != 0;
    m_run.tckDelay = options->GetTCKDelay();
    m_run.singleDevice = Text(options->GetProcessType()) != "ENTIRED CHAIN";
    m_selectedRow = -1;
    if (m_run.singleDevice) {
        m_selectedRow = m_view.GetSelectedItem();
        if (m_selectedRow < 0 || m_view.GetRowDevice(m_selectedRow) == nullptr) {
            DisplayMessageBox(m_context, kSelectDevice);
            // On the command line no box is shown in message mode: the
            // reason goes with the run's other messages, or the run ends
            // -12 without a word.
            if (!InWindowMode())
                DisplayMessage(m_context, kSelectDevice);
            m_cableRun.g_nRunStatus = engine::kCannotServe;
            return false;
        }
    }
    // A read-back into a file the chain reads, into another read-back's
    // target or into any other file in use is refused before the cable.
    if (const std::string refused = m_view.RunOutputRefusal(); !refused.empty()) {
        const std::string text = "Error:  " + refused + "\r\n";
        DisplayMessageBox(m_context, text);
        if (!InWindowMode())
            DisplayMessage(m_context, text);
        m_run.refused = true;
        m_cableRun.g_nRunStatus = engine::kOutputFileRefused;
        return false;
    }
    // A turbo run (or turbo frames) its algorithms cannot serve is refused
    // before the cable is touched, not half built after the chain was
    // scanned.
    const bool turbo = !m_run.singleDevice && RunMode() == "TURBO";
    if (turbo ? !TurboOperationsListed(project) : !FrameOperationsListed(project)) {
        DisplayMessage(m_context, engine::TurboFailureLine(turbo ? engine::TurboCaller::kDownload
                                                                 : engine::TurboCaller::kEnable));
        DisplayMessage(m_context, turbo ? "\r\n\t\tTurbo Download Operation: Unsuccessful.\r\n"
                                        : engine::kTextUnsuccessful);
        m_run.refused = true;
        m_cableRun.g_nRunStatus = engine::kCannotServe;
        return false;
    }
    if (RunConfigurationCheck() < 1) {
        if (!m_run.continueOnError)
            return false;
        // Continue-on-error runs the devices after a failed check, but the
        // run does not pass.
        m_run.record.Note(bkit::RunFailure::kPassedOver);
    }
    if (m_view.m_strCableType == "NARV Serial") {
        DisplayMessage(m_context, "\r\nDevProg Download Operation: Start\r\n");
        SerialDownload();
        return false;
    }
    // Continue-on-error passes over a check that failed, not the user's stop
    // in the wait for a cable another program holds, nor a wait that ran
    // out: the devices never play on that cable.
    if (m_cableRun.cableHeld)
        return false;
    BuildIscChain();
    bool capture = false;
    for (int c = 0; c < project->GetChainCount(); ++c) {
        XcfChain* chain = project->GetChain(c);
        for (int d = 0; chain != nullptr && d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            if (!m_context.g_bCommandLineMode)
                Mark(StatusRow(c, d), "N/A", chainview::kImageNone);
            capture = capture || Text(device->GetDeviceOption()->GetIOState(0)) == "Capture";
            if (IsFlashProgrammerDevice(device))
                m_run.flashProgrammerInChain = true;
        }
    }
    fnSetContinueOnError(m_run.continueOnError ? 1 : 0);
    fnSetLogFileName(m_context.g_strLogFileName.c_str());
    m_run.trstConnected = options->IsTRSTConnect() != 0;
    m_run.qorenConnected = options->IsQORENConnect() != 0;
    m_run.progConnected = options->IsPROGConnect() != 0;
    m_run.doneConnected = options->IsDONEConnect() != 0;
    m_run.initConnected = options->IsINITConnect() != 0;
    if (capture) {
        XcfProject copy(project);
        if (CaptureBoundaryScan(&copy) < 0)
            m_run.record.Note(bkit::RunFailure::kFailed);
        else
            m_run.boundaryScanCaptured = true;
    }
    return true;
}

bool ChainEngine::CableFailed()
{
    std::string lost;
    if (cablelink::TakeCableFailure(lost) != kCableOk) {
        DisplayMessage(m_context, "\r\n" + lost + "\r\n");
        tarkon::NoteRunEnding(m_context, lost);
        m_run.cableFailed = true;
    }
    return m_run.cableFailed;
}

void ChainEngine::EndOfRun()
{
    // Pin writes that did not reach the port fail the run, whatever its
    // devices showed.
    if (CableFailed()) {
        m_cableRun.g_nRunStatus = dialogs::kRunDriverFailed;
        StopProgress();
        DisplayMessage(m_context, engine::kTextUnsuccessful);
        return;
    }
    const bool failed = m_run.record.Met(bkit::RunFailure::kFailed);
    if (failed && m_run.repetitionNumber > 1)
        DisplayMessage(m_context, "Failed at cycles = " + std::to_string(m_run.repetitionNumber) + "\r\n");
    const bkit::RunEndings endings{
        {kSuccessful, engine::kRunSucceeded},
        {m_run.continueOnError ? kErrors : engine::kTextUnsuccessful,
         m_run.refused ? engine::kCannotServe : engine::kRunWithErrors},
        {engine::kTextUnsuccessful, engine::kRunWithErrors},
        {engine::kTextAborted, engine::kRunWithErrors},
        {engine::kTextUnsuccessful, engine::kRunWithErrors},
    };
    const bkit::RunEndings::Ending& ending = m_run.record.Ending(endings);
    m_cableRun.g_nRunStatus = ending.code;
    StopProgress();
    DisplayMessage(m_context, ending.line);
}

void ChainEngine::ShowProgress(const std::string& text, const std::string& label)
{
    if (!InWindowMode()) {
        if (m_context.progress)
            m_context.progress->Begin(label);
        return;
    }
    m_context.ui->SetStatusText(text);
    m_context.ui->StopWaitWindow();
    m_context.ui->StartWaitWindow(text, m_context.g_bUserAbort);
}

void ChainEngine::StatusBarText(const std::string& text)
{
    if (m_context.ui != nullptr)
        m_context.ui->SetStatusText(text);
}

// The end of a device, a pass or the run.
void ChainEngine::StopProgress()
{
    if (InWindowMode()) {
        m_context.ui->StopWaitWindow();
        m_context.ui->SetStatusText("Ready");
    } else if (m_context.progress) {
        m_context.progress->End();
    }
}

void ChainEngine::ElapsedTime()
{
    const long long seconds = platform::GetClock().WallSeconds() - m_deviceStart;
    WriteLogMessage(m_context, engine::ElapsedTimeText(seconds));
}

// A device the engine cannot serve: its message, "FAIL", and the run ends
// with the status of a chain that cannot be served.
void ChainEngine::Refuse(int row, const std::string& text)
{
    DisplayMessage(m_context, text);
    Mark(row, "FAIL", chainview::kImageFail);
    m_run.refused = true;
}

int ChainEngine::RunConfigurationCheck()
{
    return m_configurationCheck ? m_configurationCheck() : CheckConfiguration();
}
