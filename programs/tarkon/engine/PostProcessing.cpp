#include <cstdio>
#include <filesystem>
#include <string>

#include "chain/XcfChainDev.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace {

constexpr const char* kSaveFailed = "\r\n\tRead and Save Data File: Operation Failed.\r\n";

} // namespace

void ChainEngine::ReportFailure(engine::OperationStep& step)
{
    DisplayMessage(m_context, "\r\n\t\tProcess Operation Failed.\r\n");
    if (!IsProgramInst(step.operation.c_str()) && IsNarvFamily(engine::Text(step.device->GetFamily()).c_str()))
        DisplayMessage(m_context, "\r\n\t\tThe Device could be Secured.\r\n");
    MarkFail(step);
    step.deviceFailed = true;
    if (CountFailure()) {
        step.stepResult = engine::kFailed;
        step.endDevice = true;
    }
    // Below the stop count the next repetition follows; nothing of a failed
    // run is post-processed.
}

void ChainEngine::PostProcess(engine::OperationStep& step)
{
    const char* op = step.operation.c_str();
    // The USERCODE check after a verify-only operation only ever warns; it is
    // not carried out yet. The ID update, the USERCODE increment and the
    // reads not displayed here are refused before the run
    // (engine::UnbuiltOperationStep).
    if (IsProgramInst(op) == 10)
        SaveReadBackIsc(step);
    if (step.endDevice || step.stepResult < 0)
        return;
    if (IsProgramInst(op) || IsProgramSecureInst(op)) {
        // families whose steps are refused before the run, or that have none
    } else if (ReadDisplay(step)) {
    } else if (IsReadInst(op)) {
        // reads refused before the run
    } else if (IsReadandSaveInst(op)) {
        ReadAndSave(step);
    } else if (IsCalculateChecksumInst(op)) {
        ShowChecksum(step, false);
    } else if (IsCalculateDataCRCInst(op)) {
        ShowChecksum(step, true);
    }
    if (step.endDevice || step.stepResult < 0)
        return;
    // A device that failed in an earlier repetition keeps its mark.
    if (step.deviceFailed)
        return;
    DeviceResult(step.chainIndex, step.deviceIndex, step.stepResult, step.operation);
}

// False when the user keeps the file: the device then ends quietly.
bool ChainEngine::ConfirmOverwrite(engine::OperationStep& step, const std::string& path)
{
    if (!IsFileReadable(path.c_str()))
        return true;
    if (InWindowMode())
        m_context.ui->StopWaitWindow();
    if (!DisplayYesNoBox(m_context, path + "\r\nThis file already exists.\r\nOverwrite existing file?")) {
        step.endDevice = true;
        return false;
    }
    RestartWaitWindow();
    return true;
}

void ChainEngine::SaveReadBackIsc(engine::OperationStep& step)
{
    const std::string readBack = engine::ReadBackPath(step.algorithmFile);
    const std::string isc = engine::BasePath(engine::Text(step.device->GetFile())) + "_rbk.isc";
    if (!ConfirmOverwrite(step, isc))
        return;
    step.stepResult = m_view.SaveReadData(readBack.c_str(), isc, step.record, step.jtagChain, step.device->GetPackage());
    engine::RemoveFile(readBack);
    if (step.stepResult < 0) {
        FailStep(step, kSaveFailed);
        return;
    }
    DisplayMessage(m_context, "\r\nOperation Successful: file " + isc + " created.\r\n");
}

// The data file is replaced only once the whole new one is written.
void ChainEngine::ReadAndSave(engine::OperationStep& step)
{
    const std::string readBack = engine::ReadBackPath(step.algorithmFile);
    const std::string dataFile = engine::Text(step.device->GetFile());
    if (!ConfirmOverwrite(step, dataFile))
        return;
    step.stepResult =
        m_view.SaveReadData(readBack.c_str(), dataFile, step.record, step.jtagChain, step.device->GetPackage());
    engine::RemoveFile(readBack);
    if (step.stepResult < 0) {
        FailStep(step, kSaveFailed);
        return;
    }
    Mark(StatusRow(step.chainIndex, step.deviceIndex), "DONE", chainview::kImageDone);
}

void ChainEngine::ShowChecksum(engine::OperationStep& step, bool dataCrc)
{
    const std::string readBack = engine::ReadBackPath(step.algorithmFile);
    // Its ".isc" only asks for the data CRC; the file is not made.
    const std::string crcName = engine::BasePath(step.algorithmFile) + "0.isc";
    unsigned long value = 0;
    step.stepResult = m_view.DisplayChecksum(dataCrc ? crcName.c_str() : nullptr, readBack.c_str(), step.record,
                                             step.jtagChain, step.device->GetPackage(), &value);
    engine::RemoveFile(readBack);
    if (dataCrc)
        engine::RemoveFile(crcName);
    if (step.stepResult < 0) {
        FailStep(step, dataCrc ? "\r\n\tCalculate Dat CRC: Operation Failed.\r\n"
                               : "\r\n\tCalculate Checksum: Operation Failed.\r\n");
        return;
    }
    char text[16];
    std::snprintf(text, sizeof text, dataCrc ? "0x%08lX" : "0x%04lX", value);
    Mark(StatusRow(step.chainIndex, step.deviceIndex), text, chainview::kImagePass);
}
