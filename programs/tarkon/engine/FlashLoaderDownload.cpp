// The flash memories behind FPGA loaders on the cable: every flash
// programmer device of the project, or those at one index of their chain,
// prepared as the SVF twins prepare them and run by the vector script
// processor, repeated, stopped, timed and reported in the Status cells.

#include <algorithm>
#include <memory>
#include <string>

#include "bsdl/BScanParser.h"
#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFPGADevice.h"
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
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/FlashPreparation.h"
#include "programs/tarkon/svf/ProcessSVFFile.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"
#include "vecscript/VecScript.h"

using engine::Text;

namespace {

// Cuts at the last dot. PrepareFlashOf puts "_0.hex" or "_1.hex" behind the rest, so "read.hex"
// becomes "read_0.hex" for the first flash of a pair.
std::string Stem(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string DeviceLine(const XcfChainDev* device, const XcfFlashDevice* flash, const char* separator)
{
    return "\r\nDevice" + std::to_string(device->GetPos()) + " " + Text(device->GetName()) + separator +
           Text(flash->GetName()) + ": " + Text(device->GetOperation()) + "\r\n";
}

// The worse of two results: a failure stays a failure for the whole call.
int Worse(int kept, int result)
{
    // Results that are not negative leave the kept value alone: (0, 1) stays 0, (0, -1) gives -1,
    // (-1, 0) stays -1 and (-1, -3) gives -3.
    return result < 0 && (kept >= 0 || result < kept) ? result : kept;
}

} // namespace

// The three parsers of the loader's BSDL file that a boundary-scan script
// reads its pins from.
struct ChainEngine::LoaderParsers {
    // Owned here, while a script run gets the bare pointers; the struct must therefore outlive the
    // run. A slot is empty when the loader names no BSDL file, and Get() then returns null.
    std::unique_ptr<BScanParser> parser[3];
    BScanParser* Get(int i) const { return parser[i].get(); }
};

int ChainEngine::FPGALoaderDownload()
{
    // -1 stands for no index filter: the flash programmers of each chain are run.
    return LoaderDownload(-1);
}

int ChainEngine::FPGALoaderChainDownload(int deviceIndex)
{
    // The error mode is taken afresh from the project options, as 0 or 1, before it decides below
    // between DONE and FAIL marks.
    if (m_view.m_pProject != nullptr)
        m_view.m_bContinueOnError = m_view.m_pProject->GetOptions()->IsContinueOnError() != 0 ? 1 : 0;
    return LoaderDownload(deviceIndex);
}

// Walks the chains and hands the devices to LoaderDevice. A failed device does not stop the walk;
// a user's stop and a Verify ID run do. The return value is the lowest failure met or, without
// one, the result of the last device that set it.
int ChainEngine::LoaderDownload(int onlyIndex)
{
    m_view.m_strStartDir = m_context.g_strStartDir;
    m_view.m_strWorkDir = m_context.g_strWorkingDir;
    // The context gets the address of g_bstop, so a stop set through the context reaches that flag
    // directly.
    m_context.g_pbVecScriptStop = &g_bstop;
    fnSetBufferAcess();
    XcfProject* project = m_view.m_pProject;
    if (project == nullptr)
        return 0;
    // Counts failures over the whole call, across devices, flashes and repetitions, and not per
    // device.
    m_flashFailures = 0;
    m_flashOneDevice = onlyIndex >= 0;
    // Handed on by reference from device to device. One that is no flash programmer leaves it
    // alone, and folding the same value into worst again changes nothing.
    int result = 0;
    int worst = 0;
    for (int j = 0; j < project->GetChainCount(); ++j) {
        XcfChain* chain = project->GetChain(j);
        if (chain == nullptr)
            continue;
        for (int k = 0; k < chain->GetDeviceCount(); ++k) {
            if (onlyIndex >= 0 && k != onlyIndex)
                continue;
            const LoaderOutcome outcome = LoaderDevice(j, k, result);
            worst = Worse(worst, result);
            // A stop overrides what the devices gave before it, so the caller sees kRunWithErrors.
            if (outcome == LoaderOutcome::kStopped)
                return engine::kRunWithErrors;
            // This comes from a Verify ID run: its result goes back at once and the remaining
            // devices are not visited.
            if (outcome == LoaderOutcome::kReturn)
                return result;
        }
    }
    // If the first device gives -1 and the second 0, result holds 0 at the end, but worst still
    // holds -1 and is returned.
    return worst < 0 ? worst : result;
}

ChainEngine::LoaderOutcome ChainEngine::LoaderDevice(int chainIndex, int deviceIndex, int& result)
{
    XcfChainDev* device = m_view.m_pProject->GetChain(chainIndex)->GetDevice(deviceIndex);
    const int row = StatusRow(chainIndex, deviceIndex);
    // The time base for the device's messages. It is not reset between flashes or repetitions, so
    // the printed times add up over them.
    m_flashDeviceStart = platform::GetClock().WallSeconds();
    if (device == nullptr || !IsFlashProgrammerDevice(device))
        return EndLoaderDevice(LoaderOutcome::kNext);
    engine::HeaderTrailer frame;
    // Here 0 is the failure. Without the header and trailer lengths the script could not reach
    // this device among the others in its chain, so it is left out and the walk goes on.
    if (BuildHeaderTrailer(m_view.m_pProject, chainIndex, deviceIndex, frame) == 0) {
        Mark(row, "FAIL", chainview::kImageFail);
        DisplayMessage(m_context, "\r\n\tFailed to get header and trailer information.\r\n");
        result = engine::kFailed;
        return EndLoaderDevice(LoaderOutcome::kNext);
    }
    // 1 means that nothing has run yet. It remains when the flash is passed over, which lets
    // DetectFlashByTrial tell that case from a script that ended with 0.
    result = 1;
    XcfFPGALoader* loader = device->GetFPGALoader();
    XcfFlashDevice* flash = loader != nullptr ? loader->GetFlashDeviceInfo() : nullptr;
    XcfFlashChain* flashChain = loader != nullptr ? loader->GetFlashChainInfo() : nullptr;
    // A loader needs either a single flash or a flash chain with at least one device in it.
    if (loader == nullptr || (flash == nullptr && (flashChain == nullptr || flashChain->GetDeviceCount() == 0))) {
        Mark(row, "FAIL", chainview::kImageFail);
        DisplayMessage(m_context, "\r\nFPGA Loader Not found. Operation Failed.\r\n");
        tarkon::NoteRunEnding(m_context, "FPGA Loader Not found. Operation Failed.");
        result = engine::kFailed;
        return EndLoaderDevice(LoaderOutcome::kNext);
    }
    // The placeholder that DetectFlashByTrial leaves behind; there is no real flash to run.
    if (flash != nullptr && Text(flash->GetName()) == "Unknown")
        return LoaderOutcome::kNext;
    // A flash chain that has devices goes before the single flash, even when both are set.
    if (flashChain != nullptr && flashChain->GetDeviceCount() > 0) {
        result = FlashChainDownload(loader, frame);
        // The code alone does not tell a stop from other errors, so m_flashStopped is asked as
        // well.
        if (result == engine::kRunWithErrors && m_flashStopped)
            return LoaderOutcome::kStopped;
        if (result < 0)
            Mark(row, m_view.m_bContinueOnError ? "DONE" : "FAIL",
                 m_view.m_bContinueOnError ? chainview::kImageDone : chainview::kImageFail);
        else
            Mark(row, "PASS", chainview::kImagePass);
        return EndLoaderDevice(LoaderOutcome::kNext);
    }
    LoaderFlash job;
    job.chainIndex = chainIndex;
    job.deviceIndex = deviceIndex;
    job.row = row;
    job.device = device;
    job.loader = loader;
    job.flash = flash;
    job.frame = frame;
    // Taken from the device's operation, not the flash's. PrepareFlashOf starts from it again for
    // each flash, as a checksum changes job.operation.
    job.core = flashprep::CoreOperation(Text(device->GetOperation()));
    return EndLoaderDevice(RunLoaderFlash(job, result));
}

ChainEngine::LoaderOutcome ChainEngine::EndLoaderDevice(LoaderOutcome outcome)
{
    // After a stop, FlashStopRequested has already reset the status bar and the wait window. A
    // Verify ID run opens no wait window and sets no status text.
    if (outcome == LoaderOutcome::kReturn || outcome == LoaderOutcome::kStopped)
        return outcome;
    StatusBarText("Ready");
    if (InWindowMode())
        m_context.ui->StopWaitWindow();
    return outcome;
}

// The loader device's BSDL file read three times; 0, or the reader's code
// after its message.
int ChainEngine::ReadLoaderBsdl(const LoaderFlash& job, LoaderParsers& parsers)
{
    const XcfChainDev* cpld = job.loader->GetCPLDDeviceInfo();
    const std::string bsdl = cpld != nullptr ? Text(cpld->GetBSDLFile()) : "";
    // No BSDL file is no error: the parsers stay empty and the run goes on without them.
    if (bsdl.empty())
        return 0;
    for (auto& parser : parsers.parser) {
        parser = std::make_unique<BScanParser>();
        if (parser->Initialize(bsdl.c_str(), m_context.g_strStartDir.c_str()) < 0)
            continue;
        const int read = parser->Read();
        // Closed before the result is judged, so that a failed read leaves no open file either.
        parser->CloseFile();
        if (read < 0) {
            Mark(job.row, "FAIL", chainview::kImageFail);
            DisplayMessage(m_context, "\r\n\tFailed to read BSDL file: " + bsdl + "\r\n");
            tarkon::NoteRunEnding(m_context, "Failed to read BSDL file: " + bsdl);
            return read;
        }
    }
    return 0;
}

ChainEngine::LoaderOutcome ChainEngine::RunLoaderFlash(LoaderFlash& job, int& result)
{
    // Lives until the last flash of the device is done, because the script runs hold pointers into
    // it.
    LoaderParsers parsers;
    if (const int read = ReadLoaderBsdl(job, parsers); read < 0) {
        result = read;
        return LoaderOutcome::kNext;
    }
    XcfChainDev* cpld = job.loader->GetCPLDDeviceInfo();
    flashprep::ScriptChoice choice;
    choice.form = flashprep::ScriptForm::kDownload;
    choice.flashName = Text(job.flash->GetName());
    choice.flashFamily = Text(job.flash->GetFamilyName());
    choice.loader = cpld;
    choice.accessMode = Text(job.device->GetDeviceOption()->GetAccessMode());
    choice.bsdlFile = cpld != nullptr ? Text(cpld->GetBSDLFile()) : "";
    choice.weConnected = job.flash->IsWEConnect();
    choice.secure = job.flash->IsSecure();
    // Chosen once per device: both flashes of a pair run the same script.
    if (flashprep::ChooseScript(m_context, choice, job.script) < 0) {
        Mark(job.row, "FAIL", chainview::kImageFail);
        result = engine::kFailed;
        return LoaderOutcome::kNext;
    }
    job.bsdlFile = choice.bsdlFile;
    // Resets apply when the TAP state is set to "TLR" and sequential mode is on. The end reset is
    // also dropped for "Disabled".
    job.startReset = m_view.m_strStartTAP == "TLR" && m_view.m_bSequentialEnable ? 1 : 0;
    job.endReset = m_view.m_strEndTAP == "TLR" && m_view.m_bSequentialEnable && job.core != "Disabled" ? 1 : 0;
    for (int i = 0; i < job.flash->GetNumberFlash(); ++i) {
        // The parsers go to the first flash alone; the second runs with null parser pointers.
        const LoaderOutcome outcome = RunFlashOf(job, i, i == 0 ? &parsers : nullptr, result);
        if (outcome != LoaderOutcome::kNext)
            return outcome;
        // Ends this device's flashes only. The outcome is still kNext, so LoaderDownload goes on
        // with the next device.
        if (job.endFlashLoop)
            break;
    }
    return LoaderOutcome::kNext;
}

// The set-up of one of the device's flashes, up to its processing size;
// false when the device ends here (result set).
bool ChainEngine::PrepareFlashOf(LoaderFlash& job, int index, int& result)
{
    XcfFlashDevice* flash = job.flash;
    const DeviceInfo* record =
        m_context.g_pDeviceList ? m_context.g_pDeviceList->GetDeviceWithCodeName(flash->GetName()) : nullptr;
    // Two operations are in play: the flash's own decides on scan and checksum, the device's core
    // operation on what the script does.
    const std::string own = Text(flash->GetOperation());
    job.operation = job.core;
    const std::string readBackImage = m_context.g_strWorkingDir + "/tmpReadBitstream.bit";
    // A scan tries one candidate after another, so a device line per trial is left out here.
    if (!IsScanInst(own.c_str())) {
        DisplayMessage(m_context, DeviceLine(job.device, flash, ": "));
        // A checksum is a read-back into a temporary file, which EvaluateFlashRun sums up and
        // deletes; hence the change of operation.
        if (flashprep::IsChecksumOperation(own)) {
            flash->SetReadBackFile(readBackImage.c_str());
            job.operation = "Read and Save";
        }
        if (flashprep::IsDeviceSizeChecksum(own)) {
            const std::uint64_t bytes = flashprep::RecordBytes(flash->GetDeviceSize(), record);
            const std::uint64_t sector = flashprep::SectorSize(flash->GetDeviceSize(), record);
            flash->SetAddressBase(0);
            // The end address is the start of the last sector: 2,097,152 bytes with sectors of
            // 65,536 give 0x1F0000, while the data size stays 0x200000. A sector size of 0 leaves
            // the byte count as the end.
            flash->SetEndAddress(static_cast<std::uint32_t>(sector == 0 ? bytes : bytes - sector));
            flash->SetDataSize(static_cast<std::uint32_t>(bytes));
        }
    }
    const std::string readBack = Text(flash->GetReadBackFile());
    // Second flash of a pair. QorEN is low for it and high for the first, and its data comes from
    // the loader's FPGA mask file instead of the device's file.
    if (index == 1) {
        job.readBack = readBack.empty() ? "" : Stem(readBack) + "_1.hex";
        g_intNumberOfDevice = 2;
        jtagSetQorEN(LOW);
        jtagSetTRST(HIGH);
        if (m_flashOneDevice)
            fnSetBufferAcess();
        XcfFPGADevice* fpga = job.loader->GetFPGADeviceInfo();
        job.dataFile = fpga != nullptr ? Text(fpga->GetMaskFile()) : "";
    } else {
        job.readBack = readBack;
        // With a single flash the lines are left alone and the read-back file keeps its name. With
        // two, a common name would let the second flash overwrite the first one's data.
        if (flash->GetNumberFlash() == 2) {
            jtagSetQorEN(HIGH);
            jtagSetTRST(HIGH);
            if (m_flashOneDevice)
                fnSetBufferAcess();
            job.readBack = readBack.empty() ? "" : Stem(readBack) + "_0.hex";
        }
        g_intNumberOfDevice = 1;
        job.dataFile = Text(job.device->GetFile());
        // An erase, for example, needs no data file, so the check of a changed file is left to
        // operations that use one.
        if (flashprep::UsesData(job.operation)) {
            flashprep::ChangedFile change;
            change.required = true;
            change.timeHolder = job.device;
            change.flash = flash;
            change.record = record;
            change.dataFile = job.dataFile;
            change.imagePath = engine::FlashImagePath(m_context.g_strWorkingDir);
            // Called back by the check; the list is refreshed because the stored values can show
            // in it.
            change.stored = [this] { MarkProjectModified(true); };
            if (flashprep::CheckChangedDataFile(m_context, change) < 0) {
                Mark(job.row, "FAIL", chainview::kImageFail);
                result = engine::kFailed;
                return false;
            }
        }
    }
    // An empty text means that the data fits the device.
    if (const std::string limit = flashprep::SizeLimitText(flash->GetDataSize(), flash->GetDeviceSize());
        !limit.empty()) {
        Mark(job.row, "FAIL", chainview::kImageFail);
        DisplayMessage(m_context, limit);
        DisplayMessage(m_context, flashprep::kOperationFailed);
        tarkon::NoteRunEnding(m_context, limit);
        result = engine::kFailed;
        return false;
    }
    if (flashprep::FitAddressWindow(*flash, record))
        MarkProjectModified(false);
    // For parallel flashes of kind 2 the size passed on is one less, so 1024 becomes 1023. The
    // test for 0 keeps the unsigned value from wrapping round.
    std::uint64_t size = flash->GetDataSize();
    if (IsParallelFlashDevice(flash->GetFamilyName()) == 2 && size > 0)
        --size;
    // Without a data size the operation decides: take the whole device, pass over, go on with 0 or
    // refuse.
    if (size < 1) {
        switch (flashprep::RunWithoutData(job.operation)) {
        case flashprep::WithoutData::kWholeDevice:
            size = flashprep::DeviceBytes(flash->GetDeviceSize());
            break;
        case flashprep::WithoutData::kPassOver:
            return false; // nothing to run; the result stays
        case flashprep::WithoutData::kAsItIs:
            break;
        case flashprep::WithoutData::kNotOffered:
            Mark(job.row, "FAIL", chainview::kImageFail);
            NotOffered(*flash, own);
            result = engine::kFailed;
            return false;
        }
    }
    job.size = size;
    // The progress fields are ints, so a size above 0x7FFFFFFF is capped before the cast.
    m_context.g_nProgressRange = static_cast<int>(std::min<std::uint64_t>(size, 0x7FFFFFFF));
    m_context.g_nProgressAddress = static_cast<int>(flash->GetAddressBase());
    // A request left over from before would otherwise end the first repetition at once. A stop of
    // the whole run is tracked apart from this flag.
    m_context.g_bStopRequested = false;
    return true;
}

void ChainEngine::NotOffered(XcfFlashDevice& flash, const std::string& operation)
{
    const std::string text = flashprep::NotOfferedText(Text(flash.GetName()), operation);
    DisplayMessage(m_context, "\r\n\t" + text + "\r\n");
    DisplayMessage(m_context, flashprep::kOperationFailed);
    tarkon::NoteRunEnding(m_context, text);
}

// A stop asked for by Escape, by the address window or for the whole run (a
// window's Abort or Exit, Ctrl-C, SIGTERM): its messages.
bool ChainEngine::FlashStopRequested()
{
    // Calling this uses the request up: it clears the flags, prints the messages and marks the
    // flash as stopped. A caller that gets true has to return kStopped. The whole-run stop is read
    // first, as it needs more done below.
    const bool runStop = tarkon::RunStopAsked(m_context);
    if (!runStop && !m_view.IsEscapePressed() && !m_context.g_bStopRequested.load())
        return false;
    StatusBarText("Ready");
    if (InWindowMode())
        m_context.ui->StopWaitWindow();
    m_context.g_bStopRequested = false;
    DisplayMessage(m_context, "\r\n\tProcess aborted by user.\r\n");
    if (runStop) {
        // Told here once: the run's abort checks after the flash end it
        // without saying it again.
        m_context.g_bUserAbort = false;
        tarkon::NoteRunEnding(m_context, engine::kTextAborted);
        // Escape or the address window ends the flash download alone; a stop of the whole run must
        // also be seen by the code around it.
        m_run.aborted = true;
        m_cableRun.g_nRunStatus = engine::kRunWithErrors;
    }
    const long long e = platform::GetClock().WallSeconds() - m_flashDeviceStart;
    char text[64];
    // 45 seconds print as "45 sec", 125 as "02 min, 05 sec".
    if (e % 3600 / 60 == 0)
        std::snprintf(text, sizeof text, "\tExecution time: %02lld sec\r\n\r\n", e % 60);
    else
        std::snprintf(text, sizeof text, "\tExecution time: %02lld min, %02lld sec\r\n\r\n", e % 3600 / 60, e % 60);
    WriteLogMessage(m_context, text);
    // LoaderDevice reads this to recognise a stop inside FlashChainDownload.
    m_flashStopped = true;
    return true;
}

ChainEngine::LoaderOutcome ChainEngine::RunFlashOf(LoaderFlash& job, int index, LoaderParsers* parsers, int& result)
{
    // Prepared once for all repetitions. When it returns false, result is already right and the
    // second flash of a pair is not started.
    if (!PrepareFlashOf(job, index, result)) {
        job.endFlashLoop = true;
        return LoaderOutcome::kNext;
    }
    const bool verifyId = job.operation == "Verify ID";
    // A repeat count of 0 or less still gives one run.
    const int total = std::max(1, m_view.m_nRepeatCount);
    for (int r = 0; r < total; ++r) {
        // Verify ID runs once and quietly: no stop check, no status text, no wait window, and
        // EvaluateFlashRun returns after the first round.
        if (!verifyId) {
            const std::string status = "Processing number " + std::to_string(r + 1) + " of " +
                                       std::to_string(total) + " times" +
                                       (total == 1 ? "...Please wait" : "...Please wait (Abort to Stop)");
            if (FlashStopRequested())
                return LoaderOutcome::kStopped;
            StatusBarText(status);
            if (InWindowMode()) {
                m_context.ui->StopWaitWindow();
                Mark(job.row, "N/A", chainview::kImageNone);
                // The window is given the stop flag that FlashStopRequested looks at before the
                // next repetition.
                m_context.ui->StartWaitWindow(status, m_context.g_bStopRequested);
            }
            // The first repetition already had its line from PrepareFlashOf.
            if (r > 0)
                DisplayMessage(m_context, DeviceLine(job.device, job.flash, ":"));
        }
        const LoaderOutcome outcome = RunFlashOnce(job, parsers, verifyId, result);
        // A failed repetition alone does not end the loop. With a stop count of 3 and ten failing
        // repetitions, the third failure sets endFlashLoop and leaves here.
        if (outcome != LoaderOutcome::kNext || job.endFlashLoop)
            return outcome;
    }
    return LoaderOutcome::kNext;
}

// One run of the flash and its evaluation.
ChainEngine::LoaderOutcome ChainEngine::RunFlashOnce(LoaderFlash& job, LoaderParsers* parsers, bool verifyId,
                                                     int& result)
{
    XcfFlashDevice* flash = job.flash;
    const char* op = job.operation.c_str();
    // Bypass leaves result as it was, and repeating it would change nothing.
    if (IsBypassInst(op)) {
        Mark(job.row, "N/A", chainview::kImageNone);
        job.endFlashLoop = true;
        return LoaderOutcome::kNext;
    }
    flashprep::ScriptRun run;
    run.script = job.script;
    run.bsdlFile = job.bsdlFile;
    run.logFile = verifyId ? "" : m_context.g_strLogFileName;
    run.dataSize = job.size;
    run.operation = job.operation;
    run.programDir = m_context.g_strStartDir;
    run.tirLength = job.frame.tirLength;
    run.tdrLength = job.frame.tdrLength;
    run.hirLength = job.frame.hirLength;
    run.hdrLength = job.frame.hdrLength;
    for (int i = 0; i < 3 && parsers != nullptr; ++i)
        run.parsers[i] = parsers->Get(i);
    run.startReset = job.startReset;
    run.endReset = job.endReset;
    run.tckDelay = m_view.m_pProject->GetOptions()->GetTCKDelay();
    // The busy line is used when the flash is set up with it and the view says it is read; a
    // read-back switches it off again below.
    run.busyConnected = flash->IsBUSYConnect() && m_view.BusyLineRead();
    run.deviceId = static_cast<unsigned short>(flash->GetDeviceID() & 0xFFFF);
    run.continueOnError = m_view.m_bContinueOnError != 0;
    run.addressBase = flash->GetAddressBase();
    run.endAddress = flash->GetEndAddress();
    run.deviceSize = flash->GetDeviceSize();
    run.reinitialize = flash->IsReinitialize();
    std::string image;
    if (IsReadandSaveInst(op)) {
        // A read-back without a target ends the device here, before the script touches the flash.
        if (job.readBack.empty()) {
            Mark(job.row, "FAIL", chainview::kImageFail);
            DisplayMessage(m_context, "\r\nPlease enter the readback file in Flash Device Setup Dialog.\r\n\tOperation "
                                      "Failed.\r\n");
            tarkon::NoteRunEnding(m_context, engine::kTextNoReadBackFile);
            result = engine::kFailed;
            job.endFlashLoop = true;
            return LoaderOutcome::kNext;
        }
        run.dataFile = job.dataFile;
        run.output = job.readBack;
        run.busyConnected = false;
    } else {
        std::string data = job.dataFile;
        // An unreadable file counts as none. Operations that use no data go on with the empty
        // name.
        if (!data.empty() && !IsFileReadable(data.c_str()))
            data.clear();
        // A run that writes or compares data needs readable data: none would
        // program the flash with nothing.
        if (flashprep::UsesData(job.operation) && data.empty())
            return ConversionFailed(job, result);
        unsigned start = 0;
        const std::string imagePath = engine::FlashImagePath(m_context.g_strWorkingDir);
        switch (flashprep::MakeImage(data, imagePath, start)) {
        case flashprep::Image::kFailed: return ConversionFailed(job, result);
        // A converted image is a temporary file that this run has to delete. Otherwise the name
        // stays empty and the data file itself is used.
        case flashprep::Image::kConverted: image = imagePath; break;
        case flashprep::Image::kOwn: break;
        }
        run.dataFile = image.empty() ? data : image;
    }
    result = flashprep::RunScript(run);
    // Removed before the result is looked at, so that the stop and failure paths leave no image
    // behind.
    if (!image.empty())
        svfgen::RemoveFile(image);
    if (InWindowMode())
        m_context.ui->StopWaitWindow();
    // A run the user stopped ends as the stop alone, neither done nor failed.
    if (result < 0 && FlashStopRequested())
        return LoaderOutcome::kStopped;
    return EvaluateFlashRun(job, parsers, verifyId, result);
}

ChainEngine::LoaderOutcome ChainEngine::ConversionFailed(LoaderFlash& job, int& result)
{
    if (InWindowMode())
        m_context.ui->StopWaitWindow();
    // Continuing on errors softens the mark and the message, not the outcome: result is kFailed in
    // both cases.
    if (m_view.m_bContinueOnError) {
        Mark(job.row, "DONE", chainview::kImageDone);
        if (m_flashOneDevice)
            DisplayMessage(m_context, flashprep::RunTimeText("Execution", platform::GetClock().WallSeconds() -
                                                                              m_flashDeviceStart) +
                                          "\r\n\tOperation Done. Ignored Errors.\r\n");
        else
            DisplayMessage(m_context, flashprep::kDoneWithErrors);
    } else {
        Mark(job.row, "FAIL", chainview::kImageFail);
        flashprep::ReportInvalidFile(m_context, job.dataFile.empty() ? "(no data file)" : job.dataFile);
        DisplayMessage(m_context, flashprep::kOperationFailed);
    }
    result = engine::kFailed;
    // Shares its count with EvaluateFlashRun. The limit is at least 1, so a setting of 0 ends the
    // loop at the first failure.
    if (++m_flashFailures >= std::max(1, m_view.m_nStopOnErrorCount))
        job.endFlashLoop = true;
    return LoaderOutcome::kNext;
}

ChainEngine::LoaderOutcome ChainEngine::EvaluateFlashRun(LoaderFlash& job, LoaderParsers* parsers, bool verifyId,
                                                         int result)
{
    // Marked DONE whatever the script returned; the caller has the result itself and kReturn
    // carries it out of LoaderDownload. The parsers are freed, as no further run follows.
    if (verifyId) {
        Mark(job.row, "DONE", chainview::kImageDone);
        if (parsers != nullptr)
            *parsers = LoaderParsers{};
        return LoaderOutcome::kReturn;
    }
    if (result < 0) {
        if (m_view.m_bContinueOnError) {
            Mark(job.row, "DONE", chainview::kImageDone);
            DisplayMessage(m_context, flashprep::kDoneWithErrors);
        } else {
            Mark(job.row, "FAIL", chainview::kImageFail);
            DisplayMessage(m_context, flashprep::ProcessorFailureText());
            DisplayMessage(m_context, flashprep::kOperationFailed);
        }
        // Below the limit the next repetition still runs, even after a FAIL mark.
        if (++m_flashFailures >= std::max(1, m_view.m_nStopOnErrorCount))
            job.endFlashLoop = true;
        return LoaderOutcome::kNext;
    }
    XcfFlashDevice* flash = job.flash;
    if (flashprep::IsChecksumOperation(Text(flash->GetOperation()))) {
        const std::string readBack = Text(flash->GetReadBackFile());
        // An unreadable read-back has no sum: 0xFFFFFFFF is the reader's "none".
        if (!IsFileReadable(readBack.c_str())) {
            Mark(job.row, "FAIL", chainview::kImageFail);
            flashprep::ReportInvalidFile(m_context, readBack);
            DisplayMessage(m_context, flashprep::kOperationFailed);
            // The name was set for the checksum by PrepareFlashOf and must not stay in the flash's
            // settings.
            flash->SetReadBackFile("");
            return LoaderOutcome::kNext;
        }
        const std::uint32_t sum = GetBinaryFileChecksum16(readBack.c_str(), true);
        char text[64];
        // Padded to eight digits: a sum of 0x1A2B shows as 0x00001A2B in the Status cell.
        std::snprintf(text, sizeof text, "0x%.8X", sum);
        Mark(job.row, text, chainview::kImagePass);
        DisplayMessage(m_context, std::string("\r\n\tChecksum = ") + text + "\r\n");
        svfgen::RemoveFile(readBack);
        flash->SetReadBackFile("");
    } else if (job.operation.find("Verify") != std::string::npos) {
        Mark(job.row, "PASS", chainview::kImagePass);
    } else {
        Mark(job.row, "DONE", chainview::kImageDone);
    }
    DisplayMessage(m_context,
                   flashprep::RunTimeText("Execution", platform::GetClock().WallSeconds() - m_flashDeviceStart) +
                       flashprep::kNoError);
    return LoaderOutcome::kNext;
}

void ChainEngine::MarkProjectModified(bool refresh)
{
    // A refresh is asked for where stored file data changed, and it keeps the marks already set in
    // the Status cells.
    if (refresh)
        RefreshKeepingStatus();
    m_view.GetDocument().SetModifiedFlag(true);
    m_view.UpdateModifiedState();
}
