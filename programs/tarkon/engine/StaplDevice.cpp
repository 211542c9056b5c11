// A "JTAG-STAPL" chain device: its STAPL file's action played by the STAPL
// player while the other devices of the chain sit in bypass, once per
// repetition.

#include <string>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/data/Stopwatch.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/ProcessSVFFile.h"
#include "staplrunner/QorStapl.h"

namespace {

// The step keeps its own copies of the closing lines in this namespace instead of using the
// engine::kText ones from StepSupport.h, so a change of wording there does not reach this step.
constexpr const char* kHeaderTrailerFailed = "\r\n\tFailed to get header and trailer inforamtion.\r\n";
constexpr const char* kNoErrors = "\r\n\tOperation Done. No errors.\r\n";
// Shown only under continue-on-error, when DeviceCompareErrors() reports errors for the device;
// kIgnored is shown when it reports none.
constexpr const char* kErrors = "\r\n\tOperation Done.\r\nThere are errors (see log file for more details).\r\n";
constexpr const char* kIgnored = "\r\n\tOperation Done. Ignored errors.\r\n";

// The text pattern decides, not the vector: a frame part without bits goes to the player as null.
// The pointer borrows from packed, which must outlive its use.
const unsigned char* Bytes(const std::string& pattern, const std::vector<unsigned char>& packed)
{
    return pattern.empty() ? nullptr : packed.data();
}

} // namespace

// Returns 0 or engine::kFailed. A failure in one repetition stays in the result: when the second
// of three fails and the third succeeds, the device still returns kFailed.
int ChainEngine::StaplDeviceStep(int chainIndex, int deviceIndex)
{
    XcfChainDev* device = m_view.m_pProject->GetChain(chainIndex)->GetDevice(deviceIndex);
    const int row = StatusRow(chainIndex, deviceIndex);
    engine::HeaderTrailer frame;
    // Zero means that no frame could be built. Without the frame the scans would not line up with
    // the other devices of the chain, so the step ends before anything is played.
    if (BuildHeaderTrailer(m_view.m_pProject, chainIndex, deviceIndex, frame) == 0) {
        Mark(row, "FAIL", chainview::kImageFail);
        DisplayMessage(m_context, kHeaderTrailerFailed);
        return engine::kFailed;
    }
    // Packed once, ahead of the loop, since the frame is the same for each repetition. The vectors
    // stay in scope to the end of the method because the player gets raw pointers into them.
    const std::vector<unsigned char> tir = engine::PackPattern(frame.tirPattern),
                                     tdr = engine::PackPattern(frame.tdrPattern),
                                     hir = engine::PackPattern(frame.hirPattern),
                                     hdr = engine::PackPattern(frame.hdrPattern);
    // With a count of zero the loop is skipped, and the method returns 0 without marking the row.
    const int total = m_run.repetitions;
    int result = 0;
    for (int counter = 0; counter < total; ++counter) {
        m_run.repetitionNumber = counter + 1;
        // An abort leaves the row's cell as it is; only the return code tells the caller that the
        // device did not finish.
        if (AbortRequested())
            return engine::kFailed;
        std::string label = "Device" + std::to_string(device->GetPos()) + " " + engine::Text(device->GetName()) +
                            ": " + engine::Text(device->GetOperation());
        ShowProgress("Processing number " + std::to_string(counter + 1) + " of " + std::to_string(total) +
                         " times" + (total == 1 ? "...Please wait" : "...Please wait (Abort to Stop)"),
                     label);
        // From the second pass on the device line is shown again, so that each result in the
        // output has its own heading.
        if (counter >= 1)
            DisplayMessage(m_context, "\r\n" + label + "\r\n");
        // The action is worked out from the device's operation text. No action, or a bypass,
        // leaves the player uncalled and ends the method with the result so far, which is 0 on the
        // first pass.
        const std::string action = stapl::ActionOfOperation(engine::Text(device->GetOperation()));
        if (action.empty() || action == "Bypass")
            return result;
        // Both resets need a sequential run; without one the player gets 0 for each, whatever TAP
        // states the view names.
        const bool startReset = m_view.m_strStartTAP == "TLR" && m_run.sequentialEnableDisable;
        const bool endReset = m_view.m_strEndTAP == "TLR" && m_run.sequentialEnableDisable;
        const XcfDevOption* option = device->GetDeviceOption();
        // The frequency loses its fraction here, so 2.5 is passed as 2. A device without options
        // passes 0.
        const int tck = option ? static_cast<int>(option->GetTCKFrequency()) : 0;
        int rc;
        stapl::QorStaplOutcome outcome;
        {
            // The timer is fetched anew in each pass because the registry is cleared at the end of
            // the pass. The inner block closes the stopwatch scope before the total is read below.
            CStopwatch* watch = m_context.g_TimerRegistry.GetOrCreateTimer("Executed");
            CStopwatchScope scope(watch);
            // Each length travels with its packed bytes, in the order TIR, TDR, HIR, HDR. The flag
            // after the two resets is set only when the project has exactly two chains.
            rc = qorSTAPL(engine::Text(device->GetFile()).c_str(), action.c_str(), frame.tirLength,
                          Bytes(frame.tirPattern, tir), frame.tdrLength, Bytes(frame.tdrPattern, tdr), frame.hirLength,
                          Bytes(frame.hirPattern, hir), frame.hdrLength, Bytes(frame.hdrPattern, hdr), 1,
                          m_run.continueOnError ? 1 : 0, tck, 0, "", m_context.g_strLogFileName.c_str(),
                          m_view.m_strStartDir.c_str(), startReset ? 1 : 0, endReset ? 1 : 0,
                          m_view.m_pProject->GetChainCount() == 2 ? 1 : 0, 0, &outcome);
        }
        // Compares that continue-on-error passed over are the device's
        // ignored errors; any other result is its failure, with its reason.
        const bool passedOver = rc == 1 && outcome.comparesPassedOver;
        // A result of 1 alone is not enough to count as passed over; the outcome must say so too.
        // The error code is stored before KeepCompareErrors(), the same order as on the TKE road.
        if (passedOver) {
            m_run.cableErrorCode = 1;
            m_run.KeepCompareErrors();
        }
        ReportStaplOutcome(outcome.text, rc != 0 && !passedOver);
        const double elapsed = m_context.g_TimerRegistry.GetTimer("Executed")->GetTotalTime();
        WriteLogMessage(m_context, "\tExecution time: " + m_context.g_TimerRegistry.FormatTime(elapsed) + "\r\n\r\n");
        // Cleared only after the total has been read and logged, so that the next repetition is
        // timed by itself.
        m_context.g_TimerRegistry.Clear();
        // A run the user stopped is neither failed nor done: the abort check
        // after the device tells it.
        if (rc != 0 && !passedOver && tarkon::RunStopAsked(m_context))
            return engine::kFailed;
        if (rc != 0 && !passedOver) {
            Mark(row, "FAIL", chainview::kImageFail);
            result = engine::kFailed;
            // True from CountFailure() ends the device at once; otherwise the next repetition runs
            // with the failure already held in result.
            if (CountFailure())
                return result;
            continue;
        }
        if (m_run.singleDevice)
            continue; // the end of the device gives the single device its cell and message
        if (m_run.continueOnError) {
            Mark(row, "DONE", chainview::kImageDone);
            DisplayMessage(m_context, m_run.DeviceCompareErrors() ? kErrors : kIgnored);
        } else {
            Mark(row, "PASS", chainview::kImagePass);
            DisplayMessage(m_context, kNoErrors);
        }
    }
    return result;
}

// The player's last word: shown when the action failed (it is why), else
// only logged.
void ChainEngine::ReportStaplOutcome(const std::string& text, bool failed)
{
    // A run the user stopped is told by the stop alone.
    if (text.empty() || (failed && tarkon::RunStopAsked(m_context)))
        return;
    if (!failed) {
        WriteLogMessage(m_context, text + "\r\n");
        return;
    }
    DisplayMessage(m_context, "\r\n\t" + text + "\r\n");
    // Reached only by a failure, so the text of a successful action is never noted as the run's
    // ending.
    tarkon::NoteRunEnding(m_context, text);
}
