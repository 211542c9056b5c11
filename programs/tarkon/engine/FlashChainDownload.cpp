// A loader's flash chain on the cable: in one run of the whole chain
// (turbo), or flash after flash with repetitions and stops.

#include <algorithm>
#include <memory>
#include <string>

#include "cable/CableLink.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "dataconv/hex/HexReaders.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "platform/system/Clock.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/FlashPreparation.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"
#include "vecscript/VecScript.h"

using engine::Text;

int ChainEngine::FlashChainDownload(XcfFPGALoader* loader, const engine::HeaderTrailer& frame)
{
    m_view.m_strStartDir = m_context.g_strStartDir;
    m_view.m_strWorkDir = m_context.g_strWorkingDir;
    m_context.g_pbVecScriptStop = &g_bstop;
    m_flashStopped = false;
    fnSetBufferAcess();
    if (loader == nullptr || loader->GetFlashChainInfo() == nullptr)
        return 0;
    const bool start = m_view.m_strStartTAP == "TLR" && m_view.m_bSequentialEnable;
    const bool end = m_view.m_strEndTAP == "TLR" && m_view.m_bSequentialEnable;
    const int result = loader->IsTurboMode() ? TurboFlashChain(*loader, frame, start, end)
                                             : SequentialFlashChain(*loader, frame, start, end);
    StatusBarText("Ready");
    if (InWindowMode())
        m_context.ui->StopWaitWindow();
    return result;
}

int ChainEngine::TurboFlashChain(XcfFPGALoader& loader, const engine::HeaderTrailer& frame, bool start, bool end)
{
    const long long began = platform::GetClock().WallSeconds();
    XcfFlashChain copy(loader.GetFlashChainInfo());
    flashprep::TurboChain turbo;
    turbo.imageDir = m_context.g_strWorkingDir;
    int result = flashprep::PrepareTurboChain(m_context, loader, copy, turbo);
    if (result >= 0) {
        std::string tir, tdr, hir, hdr;
        result = fnVecScript(&copy, "", m_context.g_strLogFileName.c_str(), m_context.g_strStartDir.c_str(), "", true,
                             frame.tirLength, tir.data(), frame.tdrLength, tdr.data(), frame.hirLength, hir.data(),
                             frame.hdrLength, hdr.data(), start ? 1 : 0, end ? 1 : 0,
                             m_view.m_pProject->GetOptions()->GetTCKDelay(), m_view.m_bContinueOnError != 0,
                             loader.IsReInitial());
        // A run the user stopped ends as the stop alone, neither done nor failed.
        if (result < 0 && FlashStopRequested()) {
            result = engine::kRunWithErrors;
        } else if (result < 0) {
            if (m_view.m_bContinueOnError) {
                DisplayMessage(m_context, flashprep::kDoneWithErrors);
            } else {
                DisplayMessage(m_context, flashprep::ProcessorFailureText());
                DisplayMessage(m_context, flashprep::kOperationFailed);
            }
        } else {
            DisplayMessage(m_context, flashprep::RunTimeText("Execution", platform::GetClock().WallSeconds() - began) +
                                          flashprep::kNoError);
        }
    }
    for (const std::string& image : turbo.images)
        svfgen::RemoveFile(image);
    return result;
}

int ChainEngine::SequentialFlashChain(XcfFPGALoader& loader, const engine::HeaderTrailer& frame, bool start, bool end)
{
    XcfFlashChain* chain = loader.GetFlashChainInfo();
    int result = 0;
    int worst = 0;
    m_flashFailures = 0;
    bool endReset = end;
    for (int i = 0; i < chain->GetDeviceCount(); ++i) {
        XcfFlashDevice* flash = chain->GetDevice(i);
        if (flash == nullptr)
            return engine::kFailed;
        m_flashDeviceStart = platform::GetClock().WallSeconds();
        DisplayMessage(m_context, "\r\nFLASH Device" + std::to_string(flash->GetDevicePos()) + " " +
                                      Text(flash->GetName()) + ": " + Text(flash->GetOperation()) + "\r\n");
        fnVgSetIP_ID(true);
        fnVgSetSPIIndex(i);
        // A flash of a chain may carry the long name a programmer device uses.
        std::string op = flashprep::CoreOperation(Text(flash->GetOperation()), true);
        if (loader.IsToggleProgN() && i + 1 == chain->GetDeviceCount()) {
            if (IsBypassInst(op.c_str())) {
                fnVgSetToggleProgramN(false);
                op = "Toggle_ProgramN";
            } else {
                fnVgSetToggleProgramN(true);
            }
        }
        if (IsBypassInst(op.c_str()))
            continue;
        if (op == "Disabled")
            endReset = false;
        ChainFlash job{flash, op, start, endReset};
        const ChainFlashOutcome outcome = RunChainFlash(loader, job, frame, result);
        worst = result < 0 && (worst >= 0 || result < worst) ? result : worst;
        if (outcome == ChainFlashOutcome::kStopped)
            return engine::kRunWithErrors;
        if (outcome == ChainFlashOutcome::kEnd)
            break;
    }
    return worst < 0 ? worst : result;
}

ChainEngine::ChainFlashOutcome ChainEngine::RunChainFlash(XcfFPGALoader& loader, ChainFlash& job,
                                                          const engine::HeaderTrailer& frame, int& result)
{
    XcfFlashDevice* flash = job.flash;
    const DeviceInfo* record =
        m_context.g_pDeviceList ? m_context.g_pDeviceList->GetDeviceWithCodeName(flash->GetName()) : nullptr;
    flashprep::ScriptChoice choice;
    choice.form = flashprep::ScriptForm::kChain;
    choice.flashName = Text(flash->GetName());
    choice.flashFamily = Text(flash->GetFamilyName());
    choice.loader = loader.GetCPLDDeviceInfo();
    choice.flashOperation = job.operation;
    choice.secure = flash->IsSecure();
    std::string script;
    if (flashprep::ChooseScript(m_context, choice, script) < 0) {
        result = engine::kFailed;
        return ChainFlashOutcome::kEnd;
    }
    const std::string own = Text(flash->GetOperation());
    if (flashprep::IsChecksumOperation(own)) {
        flash->SetReadBackFile((m_context.g_strWorkingDir + "/tmpReadBitstream.bit").c_str());
        job.operation = "Read and Save";
        if (flashprep::IsDeviceSizeChecksum(own)) {
            const std::uint64_t bytes = flashprep::RecordBytes(flash->GetDeviceSize(), record);
            const std::uint64_t sector = flashprep::SectorSize(flash->GetDeviceSize(), record);
            flash->SetAddressBase(0);
            flash->SetEndAddress(static_cast<std::uint32_t>(bytes - sector));
            flash->SetDataSize(static_cast<std::uint32_t>(bytes));
        }
    }
    g_intNumberOfDevice = 1;
    const std::string file = Text(flash->GetFile());
    // A programming flash without a file is refused here: run on, it would
    // find no data and program nothing.
    if (flashprep::UsesData(job.operation)) {
        flashprep::ChangedFile change;
        change.required = true;
        change.timeHolder = flash;
        change.flash = flash;
        change.record = record;
        change.dataFile = file;
        change.imagePath = engine::FlashImagePath(m_context.g_strWorkingDir);
        change.stored = [this] { MarkProjectModified(false); };
        if (flashprep::CheckChangedDataFile(m_context, change) < 0) {
            result = engine::kFailed;
            return ChainFlashOutcome::kEnd;
        }
    }
    if (const std::string limit = flashprep::SizeLimitText(flash->GetDataSize(), flash->GetDeviceSize());
        !limit.empty()) {
        DisplayMessage(m_context, limit);
        DisplayMessage(m_context, flashprep::kOperationFailed);
        tarkon::NoteRunEnding(m_context, limit);
        result = engine::kFailed;
        return ChainFlashOutcome::kEnd;
    }
    if (flashprep::FitAddressWindow(*flash, record))
        MarkProjectModified(false);
    std::uint64_t size = flash->GetDataSize();
    if (IsParallelFlashDevice(flash->GetFamilyName()) == 2 && size > 0)
        --size;
    if (size < 1) {
        switch (flashprep::RunWithoutData(job.operation)) {
        case flashprep::WithoutData::kWholeDevice:
            size = flashprep::DeviceBytes(flash->GetDeviceSize());
            break;
        case flashprep::WithoutData::kPassOver:
            return ChainFlashOutcome::kNext;
        case flashprep::WithoutData::kAsItIs:
            // The last flash's PROGRAMN toggle: no script of a flash chain
            // runs it, and no flash follows.
            return ChainFlashOutcome::kEnd;
        case flashprep::WithoutData::kNotOffered:
            NotOffered(*flash, own);
            result = engine::kFailed;
            return ChainFlashOutcome::kEnd;
        }
    }
    m_context.g_nProgressRange = static_cast<int>(std::min<std::uint64_t>(size, 0x7FFFFFFF));
    m_context.g_nProgressAddress = static_cast<int>(flash->GetAddressBase());
    m_context.g_bStopRequested = false;

    flashprep::ScriptRun run;
    run.script = script;
    run.logFile = m_context.g_strLogFileName;
    run.dataSize = size;
    run.operation = job.operation;
    run.programDir = m_context.g_strStartDir;
    run.tirLength = frame.tirLength;
    run.tdrLength = frame.tdrLength;
    run.hirLength = frame.hirLength;
    run.hdrLength = frame.hdrLength;
    run.startReset = job.start ? 1 : 0;
    run.endReset = job.end ? 1 : 0;
    run.tckDelay = m_view.m_pProject->GetOptions()->GetTCKDelay();
    run.busyConnected = flash->IsBUSYConnect() && m_view.BusyLineRead();
    run.deviceId = static_cast<unsigned short>(flash->GetDeviceID() & 0xFFFF);
    run.continueOnError = m_view.m_bContinueOnError != 0;
    run.addressBase = flash->GetAddressBase();
    run.endAddress = flash->GetEndAddress();
    run.deviceSize = flash->GetDeviceSize();
    run.reinitialize = flash->IsReinitialize();
    return RepeatChainFlash(job, run, result);
}

ChainEngine::ChainFlashOutcome ChainEngine::RepeatChainFlash(ChainFlash& job, flashprep::ScriptRun& run, int& result)
{
    XcfFlashDevice* flash = job.flash;
    const int total = std::max(1, m_view.m_nRepeatCount);
    const bool readAndSave = IsReadandSaveInst(job.operation.c_str()) != 0;
    for (int r = 0; r < total; ++r) {
        const std::string status = "Processing number " + std::to_string(r + 1) + " of " + std::to_string(total) +
                                   " times" + (total == 1 ? "...Please wait" : "...Please wait (Abort to Stop)");
        if (FlashStopRequested())
            return ChainFlashOutcome::kStopped;
        StatusBarText(status);
        if (InWindowMode()) {
            m_context.ui->StopWaitWindow();
            m_context.ui->StartWaitWindow(status, m_context.g_bStopRequested);
        }
        if (r > 0)
            DisplayMessage(m_context, "\r\nFLASH Device" + std::to_string(flash->GetDevicePos()) + " " +
                                          Text(flash->GetName()) + ": " + Text(flash->GetOperation()) + "\r\n");
        std::string image;
        if (readAndSave) {
            const std::string readBack = Text(flash->GetReadBackFile());
            if (readBack.empty()) {
                DisplayMessage(m_context, "\r\nPlease enter the readback file in Flash Device Setup Dialog.\r\n"
                                          "\tOperation Failed.\r\n");
                tarkon::NoteRunEnding(m_context, engine::kTextNoReadBackFile);
                result = engine::kFailed;
                return ChainFlashOutcome::kEnd;
            }
            run.dataFile = Text(flash->GetFile());
            run.output = readBack;
        } else {
            std::string data = Text(flash->GetFile());
            if (!data.empty() && !IsFileReadable(data.c_str()))
                data.clear();
            unsigned start = 0;
            const std::string imagePath = engine::FlashImagePath(m_context.g_strWorkingDir);
            const flashprep::Image kind = data.empty() && flashprep::UsesData(job.operation)
                                              ? flashprep::Image::kFailed
                                              : flashprep::MakeImage(data, imagePath, start);
            if (kind == flashprep::Image::kFailed) {
                if (InWindowMode())
                    m_context.ui->StopWaitWindow();
                if (m_view.m_bContinueOnError) {
                    DisplayMessage(m_context, flashprep::kDoneWithErrors);
                } else {
                    const std::string named = Text(flash->GetFile());
                    flashprep::ReportInvalidFile(m_context, named.empty() ? "(no data file)" : named);
                    DisplayMessage(m_context, flashprep::kOperationFailed);
                }
                result = engine::kFailed;
                if (++m_flashFailures >= std::max(1, m_view.m_nStopOnErrorCount))
                    return ChainFlashOutcome::kEnd;
                continue;
            }
            if (kind == flashprep::Image::kConverted)
                image = imagePath;
            run.dataFile = image.empty() ? data : image;
            run.output.clear();
        }
        result = flashprep::RunScript(run);
        if (!image.empty())
            svfgen::RemoveFile(image);
        if (InWindowMode())
            m_context.ui->StopWaitWindow();
        // A run the user stopped ends as the stop alone, neither done nor failed.
        if (result < 0 && FlashStopRequested())
            return ChainFlashOutcome::kStopped;
        if (result < 0) {
            if (m_view.m_bContinueOnError) {
                DisplayMessage(m_context, flashprep::kDoneWithErrors);
            } else {
                DisplayMessage(m_context, flashprep::ProcessorFailureText());
                DisplayMessage(m_context, flashprep::kOperationFailed);
            }
            if (++m_flashFailures >= std::max(1, m_view.m_nStopOnErrorCount))
                return ChainFlashOutcome::kEnd;
            continue;
        }
        if (flashprep::IsChecksumOperation(Text(flash->GetOperation())) && !ShowChainChecksum(*flash, result))
            return ChainFlashOutcome::kNext;
        DisplayMessage(m_context,
                       flashprep::RunTimeText("Execution", platform::GetClock().WallSeconds() - m_flashDeviceStart) +
                           flashprep::kNoError);
    }
    return ChainFlashOutcome::kNext;
}

// The checksum of a flash's read-back, then the read-back removed; false
// (result failed) when there is no read-back to sum.
bool ChainEngine::ShowChainChecksum(XcfFlashDevice& flash, int& result)
{
    const std::string readBack = Text(flash.GetReadBackFile());
    flash.SetReadBackFile("");
    if (!IsFileReadable(readBack.c_str())) {
        flashprep::ReportInvalidFile(m_context, readBack);
        DisplayMessage(m_context, flashprep::kOperationFailed);
        result = engine::kFailed;
        return false;
    }
    char text[128];
    std::snprintf(text, sizeof text, "\r\nFLASH Device%u %s: Device Checksum = 0x%.8X\r\n", flash.GetDevicePos(),
                  Text(flash.GetName()).c_str(), GetBinaryFileChecksum16(readBack.c_str(), true));
    DisplayMessage(m_context, text);
    svfgen::RemoveFile(readBack);
    return true;
}
