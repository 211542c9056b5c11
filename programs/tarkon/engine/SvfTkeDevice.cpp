/*
 * Compiles an SVF device's chain into a temporary TKE file once and plays that file for each
 * repetition. PlaySvfAsTke leads: CompileSvfDevice converts a reduced copy of the project, and a
 * result of kSvf2TkeNoForm sends the device to PlaySvfDevice instead. A cable check precedes each
 * play, and the TAP state recorded after one play decides how the next one starts. As in
 * PlaySvfDevice, false means an abort before a repetition, and true means that result holds the
 * device's outcome.
 */
#include <string>

#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/ProcessSVFFile.h"
#include "tkprocessor/TKProcessor.h"
#include "tools/tke/TSvf2Tke.h"

using engine::Text;

namespace {

// The message for a failed compilation. The return code of the same name is engine::kFailed, so
// the qualifier matters in this file.
constexpr const char* kFailed = "\r\n\tOperation Failed. (see log file for more details.)\r\n";
constexpr const char* kPlayFailed = "\r\n\tOperation fail(see log file for more details).\r\n";

// The file removed at every end of the TKE road.
class TkeFile {
public:
    // Takes only the path; the converter writes the file. The destructor may run when nothing was
    // written, since removing an absent file is no error here.
    explicit TkeFile(std::string path) : m_path(std::move(path)) {}
    ~TkeFile() { engine::RemoveFile(m_path); }
    // Not copyable: a copy would remove the file at its own end while the other object still names
    // it.
    TkeFile(const TkeFile&) = delete;
    TkeFile& operator=(const TkeFile&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace

// The SVF device's chain with only that device real, compiled to TKE: the
// converter's result. The project itself is left as it is.
int ChainEngine::CompileSvfDevice(int chainIndex, int deviceIndex, const std::string& tkePath)
{
    // Everything below changes the copy alone, and the copy lasts only until the converter
    // returns.
    XcfProject copy(m_view.m_pProject);
    XcfChain* own = m_view.m_pProject->GetChain(chainIndex);
    XcfChain* chain = copy.GetChain(chainIndex);
    // Bounded by both counts, so that index j is valid in the project and in its copy.
    for (int j = 0; j < chain->GetDeviceCount() && j < own->GetDeviceCount(); ++j) {
        XcfChainDev* o = own->GetDevice(j);
        XcfChainDev* c = chain->GetDevice(j);
        // A bypassed device still takes up its instruction register's length in the chain, so the
        // length is carried over for all the devices, including those reduced below.
        c->GetByPass()->SetInstrLen(o->GetByPass()->GetInstrLen());
        // The inner cast drops the fraction: 2.5 goes over as 2, and 0.5 as 0.
        c->GetDeviceOption()->SetTCKFrequency(static_cast<float>(static_cast<int>(o->GetDeviceOption()->GetTCKFrequency())));
        if (j == deviceIndex)
            continue;
        // The other devices keep their place in the chain but lose name and file, which leaves the
        // chosen device as the one with a file to convert.
        c->SetName("JTAG");
        c->SetFile("");
    }
    const std::string& folder = chainview::PrivateTempFolder();
    const std::string scratch = (folder.empty() ? m_context.g_strWorkingDir : folder) + "/temp";
    return fnTSvf2Tke(&copy, tkePath.c_str(), scratch.c_str(), 0, nullptr, 0, 0, m_run.sequentialEnableDisable ? 1 : 0,
                      m_view.m_pProject->GetOptions()->IsDeGlitch(), 0);
}

// Under continue-on-error the given text is not used: the row shows DONE and the message is the
// general one about errors.
void ChainEngine::MarkSvfTkeFailure(int row, const char* text)
{
    if (m_run.continueOnError) {
        Mark(row, "DONE", chainview::kImageDone);
        DisplayMessage(m_context, engine::kTextErrors);
    } else {
        Mark(row, "FAIL", chainview::kImageFail);
        DisplayMessage(m_context, text);
    }
}

bool ChainEngine::PlaySvfAsTke(int chainIndex, int deviceIndex, int& result)
{
    XcfChainDev* device = m_view.m_pProject->GetChain(chainIndex)->GetDevice(deviceIndex);
    const int row = StatusRow(chainIndex, deviceIndex);
    const std::string& folder = chainview::PrivateTempFolder();
    // The device index is part of the name, so index 2 gives "svf2.tke". The object is made before
    // the compilation so that a failed conversion is cleaned up too.
    const TkeFile tke((folder.empty() ? m_context.g_strWorkingDir : folder) + "/svf" + std::to_string(deviceIndex) +
                      ".tke");
    result = CompileSvfDevice(chainIndex, deviceIndex, tke.Path());
    // Tested ahead of the general failure: a file that has no TKE form is played as SVF and not
    // marked as failed here.
    if (result == kSvf2TkeNoForm)
        return PlaySvfDevice(chainIndex, deviceIndex, result, true);
    // Only negative results are failures; any other value goes on to the plays.
    if (result < 0) {
        MarkSvfTkeFailure(row, kFailed);
        return true;
    }
    const int total = m_run.repetitions;
    bool failed = false;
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
        // Repeated before each play, so a cable or power problem between repetitions is met before
        // the stream starts.
        const int check = Check_Operating_System(static_cast<short>(m_view.m_wPortStatusAddress),
                                                 static_cast<short>(m_view.m_wPortAddress),
                                                 m_view.m_strCableType.c_str(), m_cableRun.m_nKeyAttach);
        if (check != 0) {
            DisplayMessage(m_context, "\r\nChecking Cable and Power: Process Failed\r\n");
            // A negative code is kept for the caller, and a positive one becomes engine::kFailed.
            // This ends the device at once, without counting a failed repetition.
            result = check < 0 ? check : engine::kFailed;
            return true;
        }
        // A file that begins with a scan, not a state move, starts where the
        // SVF road starts it: in Test-Logic-Reset when no step before left
        // the TAP in a known state (a sequential run leaves it unknown).
        if (fnGetCurrentState() == STATE_UNDEFINED)
            fnJumpState(RESET);
        const int played = Tarkon(tke.Path().c_str(), 0, nullptr, m_context.g_strLogFileName.c_str(),
                                  m_run.continueOnError ? 1 : 0, m_view.m_pProject->GetChainCount() == 2 ? 1 : 0,
                                  &m_run.cableErrorCode, m_run.tckDelay);
        // Called after each play because the next one is handed the same cableErrorCode to write
        // to.
        m_run.KeepCompareErrors();
        // Recorded before the stop check, so it also holds for a stopped play. In a sequential run
        // the undefined state makes the next pass jump to RESET first; otherwise the next pass
        // starts from IDLE without that jump.
        fnSetCurrentState(m_run.sequentialEnableDisable ? STATE_UNDEFINED : IDLE);
        // A play the user stopped is neither failed nor done: the abort
        // check after the device tells it.
        if (played != kTkePlayed && tarkon::RunStopAsked(m_context)) {
            result = engine::kFailed;
            return true;
        }
        if (played != kTkePlayed) {
            failed = true;
            MarkSvfTkeFailure(row, kPlayFailed);
            // At the limit the player's own negative code is returned. With failures below the
            // limit the remaining plays run, and the device ends with engine::kFailed after the
            // loop.
            if (++m_run.failedRepetitions >= m_run.stopOnErrorNumber) {
                result = played < 0 ? played : engine::kFailed;
                return true;
            }
        }
    }
    // A failed play fails the device, though the later plays ran.
    if (failed) {
        result = engine::kFailed;
        return true;
    }
    // Until here result still holds the converter's value, which may be above zero.
    result = 0;
    // The row and message for success are given once, after the last repetition, whereas
    // PlaySvfDevice gives them after each one.
    if (m_run.continueOnError) {
        Mark(row, "DONE", chainview::kImageDone);
        DisplayMessage(m_context, m_run.DeviceCompareErrors() ? engine::kTextErrors : engine::kTextIgnored);
    } else {
        Mark(row, "PASS", chainview::kImagePass);
        DisplayMessage(m_context, engine::kTextNoErrors);
    }
    return true;
}
