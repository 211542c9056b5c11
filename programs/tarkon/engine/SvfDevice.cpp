/*
 * Plays an SVF file on one device of a chain, once per repetition, with scan frames that account
 * for the other devices. PlaySvfDevice packs the frame's text patterns into bytes, hands them to
 * ProcessSVFFile, logs the time and marks the device's row. Its return value tells whether the
 * device came to an end (true) or an abort was met before a repetition (false), while result
 * carries the outcome. Repetition number, failure count and cable errors are shared with the rest
 * of the engine through m_run.
 */
#include <string>
#include <vector>

#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/Stopwatch.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/ProcessSVFFile.h"

using engine::Text;

namespace {

// An empty pattern packs to an empty vector, which is passed on as null. The pointer is good only
// while the vector lives unchanged.
const unsigned char* DataOf(const std::vector<unsigned char>& bytes)
{
    return bytes.empty() ? nullptr : bytes.data();
}

} // namespace

// Packs a text of '0' and '1' from its last character to its first, filling each byte from the top
// bit down. "1101" is read as 1, 0, 1, 1 and sets 0x80, 0x20 and 0x10, so the first byte is 0xB0.
// An empty text gives an empty vector.
std::vector<unsigned char> engine::PackPattern(const std::string& pattern)
{
    const std::size_t n = pattern.size();
    if (n == 0)
        return {};
    // Rounded up to whole bytes with one zero byte added: 8 characters give 2 bytes, 9 give 3.
    std::vector<unsigned char> bytes((n + 7) / 8 + 1, 0);
    for (std::size_t k = 0; k < n; ++k)
        if (pattern[n - 1 - k] == '1')
            bytes[k / 8] = static_cast<unsigned char>(bytes[k / 8] | (0x80u >> (k % 8)));
    return bytes;
}

bool engine::HasSvfExtension(const std::string& path)
{
    std::string lower = path;
    // Only A to Z are folded, so the result does not depend on the locale and other bytes stay as
    // they are.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower.find(".svf") != std::string::npos;
}

// With afterTke set, this is the fallback of PlaySvfAsTke, and only the wording and marking of
// failures differ. When it returns false, result still holds what the last play left, or 0 if none
// ran.
bool ChainEngine::PlaySvfDevice(int chainIndex, int deviceIndex, int& result, bool afterTke)
{
    XcfProject* project = m_view.m_pProject;
    XcfChainDev* device = project->GetChain(chainIndex)->GetDevice(deviceIndex);
    const int row = StatusRow(chainIndex, deviceIndex);
    engine::HeaderTrailer frame;
    if (BuildHeaderTrailer(project, chainIndex, deviceIndex, frame) == 0) {
        Mark(row, "FAIL", chainview::kImageFail);
        // The player's own road says it as it always has; the road a
        // failed compilation falls back to, as the algorithm path does.
        DisplayMessage(m_context, afterTke ? engine::kTextHeaderTrailerFailed
                                           : "\r\n\tFailed to get header and trailer inforamtion.\r\n");
        // A frame that cannot be built counts as a device that has ended, so the method returns
        // true with the failure in result.
        result = engine::kFailed;
        return true;
    }
    const std::vector<unsigned char> hdr = engine::PackPattern(frame.hdrPattern);
    const std::vector<unsigned char> hir = engine::PackPattern(frame.hirPattern);
    const std::vector<unsigned char> tdr = engine::PackPattern(frame.tdrPattern);
    const std::vector<unsigned char> tir = engine::PackPattern(frame.tirPattern);

    const XcfProjectOption* options = project->GetOptions();
    const XcfDevOption* option = device->GetDeviceOption();
    // A chain that names no start TAP (as the examples and a save write it)
    // starts where the run leaves the TAP between devices, in
    // Test-Logic-Reset: only "RTI" starts the player in Run-Test/Idle.
    const bool fromReset = Text(options->GetStartTAP()) != "RTI" && m_run.sequentialEnableDisable;
    // A device that names no SVF vendor is played as "JTAG STANDARD".
    const std::string vendor = Text(option->GetSVFVendor()).empty() ? "JTAG STANDARD" : Text(option->GetSVFVendor());
    const std::string file = Text(device->GetFile());
    const int total = m_run.repetitions;
    bool failed = false;
    result = 0;
    for (int counter = 0; counter < total; ++counter) {
        m_run.repetitionNumber = counter + 1;
        if (AbortRequested())
            return false;
        const std::string status = "Processing number " + std::to_string(counter + 1) + " of " +
                                   std::to_string(total) + " times" +
                                   (total == 1 ? "...Please wait" : "...Please wait (Abort to Stop)");
        ShowProgress(status, "Device" + std::to_string(device->GetPos()) + " " + Text(device->GetName()) + ": " +
                                 Text(device->GetOperation()));
        if (counter >= 1)
            DisplayMessage(m_context, "\r\nDevice" + std::to_string(device->GetPos()) + " " +
                                          Text(device->GetName()) + ": " + Text(device->GetOperation()) + "\r\n");
        // Starts at 0 in each pass, so the message below speaks of this play's compares alone.
        int compareFailed = 0;
        CStopwatch* watch = m_context.g_TimerRegistry.GetOrCreateTimer("Executed");
        {
            CStopwatchScope scope(watch);
            // The device's own frequency as it stands; the player falls back
            // to 1 MHz when it has none.
            result = ProcessSVFFile(m_context, file.c_str(), frame.tirLength, DataOf(tir), frame.tdrLength,
                                    DataOf(tdr), frame.hirLength, DataOf(hir), frame.hdrLength, DataOf(hdr),
                                    project->GetChainCount() == 2 ? 1 : 0, 1, m_run.continueOnError ? 1 : 0,
                                    option->GetTCKFrequency(), &compareFailed, m_run.tckDelay, "",
                                    vendor.c_str(), fromReset ? 1 : 0, m_run.progConnected ? 1 : 0, 0, 0, 0);
        }
        const double elapsed = m_context.g_TimerRegistry.GetTimer("Executed")->GetTotalTime();
        WriteLogMessage(m_context, "\tExecution time: " + m_context.g_TimerRegistry.FormatTime(elapsed) + "\r\n\r\n");
        m_context.g_TimerRegistry.Clear();
        // Overwritten by each play, so after the loop it holds the last play's compare result.
        m_run.cableErrorCode = compareFailed;
        // The flag is only ever set here; a later good play does not take it back.
        if (result == kCableDriverFailed)
            m_run.cableFailed = true;
        // A play the user stopped is neither failed nor done: the abort
        // check after the device tells it.
        if (result != 0 && tarkon::RunStopAsked(m_context))
            return true;
        if (result != 0) {
            failed = true;
            // The fallback goes through MarkSvfTkeFailure, which shows DONE instead of FAIL under
            // continue-on-error. The direct road marks FAIL in either mode and shows no message of
            // its own.
            if (afterTke)
                MarkSvfTkeFailure(row, "\r\n\tOperation Failed. (see log file for more details.)\r\n");
            else
                Mark(row, "FAIL", chainview::kImageFail);
            // The count lives in m_run and is not reset here, so failures counted before this call
            // weigh in too. Starting from 0 with a limit of 2, the first failure lets the next
            // repetition run and the second leaves the loop.
            if (++m_run.failedRepetitions >= m_run.stopOnErrorNumber)
                break;
            continue;
        }
        // Under continue-on-error even a clean play is shown as DONE with the "ignored" line; PASS
        // is kept for runs that stop at errors.
        if (m_run.continueOnError) {
            Mark(row, "DONE", chainview::kImageDone);
            DisplayMessage(m_context, compareFailed != 0 ? engine::kTextErrors : engine::kTextIgnored);
        } else {
            Mark(row, "PASS", chainview::kImagePass);
            DisplayMessage(m_context, engine::kTextNoErrors);
        }
    }
    // Any failed repetition fails the device, whatever the later ones gave.
    if (failed)
        result = engine::kFailed;
    return true;
}
