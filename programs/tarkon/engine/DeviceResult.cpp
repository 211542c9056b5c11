#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/OperationRules.h"

namespace {

constexpr const char* kStatusColumn = "Status";
constexpr const char* kNoErrors = "\r\n\tOperation Done. No errors.\r\n";
constexpr const char* kErrors = "\r\n\tOperation Done.\r\nThere are errors (see log file for more details).\r\n";
constexpr const char* kIgnored = "\r\n\tOperation Done. Ignored errors.\r\n";

bool IsReadOnly(const char* op)
{
    return IsCalculateChecksumInst(op) || IsCalculateDataCRCInst(op) || IsReadandSaveInst(op) ||
           IsDisplayUSERCODEInst(op) || IsReadDONEInst(op) || IsReadInst(op) != 0 || IsDisplayIDInst(op);
}

// What a successful repetition leaves: the cell's text and image (no text:
// the cell stays as it is) and whether the closing message is written.
struct Outcome {
    const char* text = nullptr;
    int image = chainview::kImageNone;
    bool message = true;
};

Outcome Decide(const std::string& operation, bool continueOnError, bool grouped, bool doneConnected)
{
    const char* op = operation.c_str();
    const Outcome unchanged{};
    const Outcome emptied{"", chainview::kImageDone, true};
    const Outcome done{"DONE", chainview::kImageDone, true};
    const Outcome pass{"PASS", chainview::kImagePass, true};
    if (IsReadOnly(op))
        return unchanged;
    if (grouped)
        return emptied;
    if (IsVerifyOnlyInst(op))
        return continueOnError ? done : pass;
    if (!continueOnError && operation == "Program")
        return done;
    if (!continueOnError && operation == "Serial Program")
        return doneConnected ? pass : Outcome{"DONE", chainview::kImageDone, false};
    if (IsBypassInst(op))
        return unchanged;
    return continueOnError ? done : pass;
}

// The operations after the turbo streams mark and report by their own
// rule: without continue-on-error a read or display leaves neither a mark
// nor a closing message; with it every operation reports, and only those
// that change the device are marked.
Outcome DecideAfterStreams(const std::string& operation, bool continueOnError, bool doneConnected)
{
    const char* op = operation.c_str();
    if (continueOnError) {
        const bool unmarked = IsCalculateChecksumInst(op) || IsCalculateDataCRCInst(op) || IsDisplayIDInst(op) ||
                              IsVerifyIDInst(op) || IsDisplayUSERCODEInst(op) || IsReadDONEInst(op) ||
                              IsReadInst(op) != 0 || IsProgramDONEInst(op) || IsEraseDONEInst(op) ||
                              IsReadandSaveInst(op) || IsEraseOnlyInst(op) || IsRefreshInst(op) ||
                              IsBypassInst(op) || (IsControlRegisterInst(op) && IsMDRInst(op) != 1);
        return unmarked ? Outcome{} : Outcome{"DONE", chainview::kImageDone, true};
    }
    if (IsCalculateChecksumInst(op) || IsCalculateDataCRCInst(op) || IsReadandSaveInst(op) ||
        IsDisplayUSERCODEInst(op) || IsReadDONEInst(op) || IsReadInst(op) != 0 || IsDisplayIDInst(op) ||
        IsBypassInst(op))
        return Outcome{nullptr, chainview::kImageNone, false};
    if (operation == "Program" || (operation == "Serial Program" && !doneConnected))
        return Outcome{"DONE", chainview::kImageDone, true};
    return Outcome{"PASS", chainview::kImagePass, true};
}

} // namespace

int ChainEngine::StatusRow(int chainIndex, int deviceIndex) const
{
    if (chainIndex == 0 || m_view.m_pProject == nullptr)
        return deviceIndex;
    const XcfChain* first = m_view.m_pProject->GetChain(0);
    return (first ? first->GetDeviceCount() : 0) + 1 + deviceIndex;
}

void ChainEngine::Mark(int row, const char* text, int image)
{
    chainview::ChainRows& rows = m_view.Rows();
    const chainview::ChainRows::Batch batch(rows);
    rows.SetItemText(row, kStatusColumn, text);
    rows.SetCellImage(row, kStatusColumn, image);
}

void ChainEngine::DeviceResult(int chainIndex, int deviceIndex, int stepResult, const std::string& operation)
{
    if (stepResult < 0)
        return;
    const int row = StatusRow(chainIndex, deviceIndex);
    // A verification that failed earlier in the repetition keeps its mark.
    if (IsVerifyOnlyInst(operation.c_str()) && m_view.Rows().GetItemText(row, kStatusColumn) == "FAIL")
        return;
    const bool grouped = !m_run.sequentialEnableDisable && m_run.verifyUsercode;
    const Outcome outcome = m_run.afterStreams
                                ? DecideAfterStreams(operation, m_run.continueOnError, m_run.doneConnected)
                                : Decide(operation, m_run.continueOnError, grouped, m_run.doneConnected);
    if (outcome.text != nullptr)
        Mark(row, outcome.text, outcome.image);
    // The end of a single device's run says it once, for all its repetitions.
    if (!outcome.message || m_run.singleDevice)
        return;
    if (m_run.continueOnError)
        DisplayMessage(m_context, m_run.DeviceCompareErrors() ? kErrors : kIgnored);
    else
        DisplayMessage(m_context, kNoErrors);
}
