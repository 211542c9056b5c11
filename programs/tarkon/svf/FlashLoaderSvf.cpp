// The flash memories behind FPGA loaders written into SVF: the download's
// preparation of each flash, then the vector script processor in file
// mode appending the flash's statements to the builder's file.

#include <cstdio>
#include <ctime>
#include <algorithm>
#include <memory>
#include <string>

#include "bsdl/BScanParser.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "platform/system/Clock.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/FlashPreparation.h"
#include "programs/tarkon/svf/GenerateSVF.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"
#include "vecscript/VecScript.h"

using svfgen::Equal;
using svfgen::Str;

namespace {

// Operations an SVF file cannot express: it cannot answer what a read
// would bring back.
bool IsRefusedInSvf(const std::string& op, bool turbo)
{
    // The predicates sort operations by kind, while the file size checksums further down are
    // matched by exact spelling. A variant spelled differently passes this function unless a
    // predicate catches it or its name is added.
    const char* o = op.c_str();
    if (IsReadandSaveInst(o) || IsReadInst(o) || IsScanInst(o) || IsCalculateChecksumInst(o))
        return true;
    for (const char* n : {"Calculate File Size Checksum", "SPI Flash Calculate File Size Checksum",
                          "SPI MRAM Calculate File Size Checksum", "SPIm Flash Calculate File Size Checksum",
                          "Parallel Flash Calculate File Size Checksum"})
        if (op == n)
            return true;
    // These two background checksums are refused only when the caller passes turbo as true. The
    // flash chain code passes false, and the sequential path adds its own IsFileSizeChecksum test
    // beside this one.
    return turbo && (op == "SPI Flash Background Calculate File Size Checksum" ||
                     op == "SPIm Flash Background Calculate File Size Checksum");
}

// Only the difference between two calls is used, for the run times shown in the messages.
long long Now()
{
    return platform::GetClock().WallSeconds();
}

} // namespace

// The position counts from 1 within a chain, not across the project: position 1 selects device
// index 0 of each chain, provided that device is a flash programmer.
int CGenerateSVFDlg::BuildFPGALoaderSVF(std::string svfFile, int position)
{
    return FlashLoaderSvf(svfFile, position, false);
}

// The position 0 passed here is never compared, because turbo skips the position test. Every flash
// programmer device of every chain is therefore handled.
int CGenerateSVFDlg::BuildTurboFPGALoaderSVF(std::string svfFile)
{
    return FlashLoaderSvf(svfFile, 0, true);
}

// Walks the chains and hands each matching device to FlashLoaderSvfDevice, going on after a
// failure. The result is 0 when there is no project or nothing matches, the lowest negative status
// when any device failed, and otherwise the status of the last device handled.
int CGenerateSVFDlg::FlashLoaderSvf(const std::string& svfFile, int position, bool turbo)
{
    if (!m_pProject)
        return 0;
    m_context.g_pbVecScriptStop = &g_bstop;
    int status = 0;
    int worst = 0;
    bool handled = false;
    for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
        XcfChain* chain = m_pProject->GetChain(c);
        if (chain == nullptr)
            continue;
        for (int j = 0; j < chain->GetDeviceCount(); ++j) {
            XcfChainDev* device = chain->GetDevice(j);
            if ((!turbo && j + 1 != position) || !IsFlashProgrammerDevice(device))
                continue;
            handled = true;
            status = FlashLoaderSvfDevice(svfFile, c, j, turbo);
            // Keeps the lowest negative status. For -1, 0, -3 the first sets worst to -1, the 0
            // leaves it alone and -3 replaces it, so -3 is returned although a flash in between
            // succeeded.
            if (status < 0 && (worst >= 0 || status < worst))
                worst = status;
        }
    }
    // A failed flash fails the file, whatever the flashes after it gave.
    return handled && worst < 0 ? worst : status;
}

// Chooses the route for one device: a loader with a filled flash chain goes to BuildFlashChainSVF,
// any other goes to FlashSvfPart with its single flash. A negative result means failure.
int CGenerateSVFDlg::FlashLoaderSvfDevice(const std::string& svfFile, int chainIndex, int index, bool turbo)
{
    const long long start = Now();
    XcfChainDev* device = m_pProject->GetChain(chainIndex)->GetDevice(index);
    HeaderTrailerInfo frame;
    // Here 0 means failure, unlike the statuses elsewhere in this code, where failure is negative.
    // The frame is fetched first because both routes need its header and trailer lengths.
    if (GetHeaderTrailerInfo(m_pProject.get(), chainIndex, index, frame) == 0) {
        DisplayMessage(m_context, "\r\n\tFailed to get header and trailer information.\r\n");
        return kRefused;
    }
    // Only the single flash route uses this value. In a flash chain each flash has an operation of
    // its own, and its core is worked out there.
    const std::string core = flashprep::CoreOperation(Str(device->GetOperation()), true);
    XcfFPGALoader* loader = device->GetFPGALoader();
    XcfFlashChain* flashChain = loader != nullptr ? loader->GetFlashChainInfo() : nullptr;
    XcfFlashDevice* flash = loader != nullptr ? loader->GetFlashDeviceInfo() : nullptr;
    // An empty flash chain counts as no chain, so a loader that has one can still fall back to its
    // single flash device.
    const bool hasChain = flashChain != nullptr && flashChain->GetDeviceCount() > 0;
    // Past this test, flash is not null whenever hasChain is false. The dereference in the
    // FlashSvfPart call at the end depends on that.
    if (loader == nullptr || (!hasChain && flash == nullptr)) {
        // A loader with no flash has nothing an SVF file could program.
        DisplayMessage(m_context, turbo ? "\r\nFPGA Loader Not found. Operation failed.\r\n"
                                        : "\r\nFPGA Loader Not found. Operation Failed.\r\n");
        return kRefused;
    }
    if (hasChain) {
        // The time reported after this call covers the whole chain, measured from the start of
        // this function. The chain code also reports times of its own for what it runs.
        const int rc = BuildFlashChainSVF(loader, svfFile, frame);
        if (rc < 0)
            DisplayMessage(m_context, flashprep::kOperationFailed);
        else
            DisplayMessage(m_context, flashprep::RunTimeText("Elapsed", Now() - start) + flashprep::kNoError);
        return rc;
    }
    return FlashSvfPart(svfFile, device, *loader, *flash, frame, core, turbo, start);
}

// Does the checks and fills the ScriptRun for a single flash, then leaves the image and the actual
// run to RunFlashSvf. Each check returns before anything is handed to the script processor, so a
// refusal here adds no statements for this flash.
int CGenerateSVFDlg::FlashSvfPart(const std::string& svfFile, XcfChainDev* device, XcfFPGALoader& loader,
                                  XcfFlashDevice& flash, const HeaderTrailerInfo& frame, const std::string& core,
                                  bool turbo, long long start)
{
    // The record stays null when no device list is loaded. It is passed on in that state to the
    // changed file check and to FitAddressWindow.
    const DeviceInfo* record =
        m_context.g_pDeviceList ? m_context.g_pDeviceList->GetDeviceWithCodeName(flash.GetName()) : nullptr;
    const std::string dataFile = Str(device->GetFile());
    if (!dataFile.empty()) {
        flashprep::ChangedFile change;
        change.timeHolder = device;
        change.flash = &flash;
        change.record = record;
        change.dataFile = dataFile;
        change.imagePath = TempPath("tmpBitstream.bit");
        change.failureLine = false;
        if (flashprep::CheckChangedDataFile(m_context, change) < 0)
            return kRefused;
    }
    // The returned text is also the verdict: an empty string means the data fits, and anything
    // else is both the reason to stop and the message to show.
    if (const std::string limit = flashprep::SizeLimitText(flash.GetDataSize(), flash.GetDeviceSize());
        !limit.empty()) {
        DisplayMessage(m_context, limit);
        return kRefused;
    }
    // Comes before the address base and end address are copied into the run below, so the run
    // carries the window as this call leaves it.
    flashprep::FitAddressWindow(flash, record);
    XcfChainDev* cpld = loader.GetCPLDDeviceInfo();
    const std::string bsdl = cpld != nullptr ? Str(cpld->GetBSDLFile()) : "";
    // Three separate parsers each read the same BSDL file, and the slots stay null when the loader
    // names none. This function owns them and the run gets only raw pointers, so they have to live
    // until RunFlashSvf returns.
    std::unique_ptr<BScanParser> parsers[3];
    if (!bsdl.empty()) {
        for (auto& parser : parsers) {
            parser = std::make_unique<BScanParser>();
            if (parser->Initialize(bsdl.c_str(), m_context.g_strStartDir.c_str()) < 0)
                continue;
            const int read = parser->Read();
            // Closed before the result is looked at, so a failed read does not leave the file open
            // on the early return.
            parser->CloseFile();
            if (read < 0) {
                DisplayMessage(m_context, "\r\n\tFailed to read BSDL file: " + bsdl + "\r\n");
                return read;
            }
        }
    }
    // A flash the database lacks has no script: nothing is written for it.
    flashprep::ScriptChoice choice;
    // A single flash uses the kSvf form and is chosen with access mode, BSDL file and WE setting.
    // The flashes of a chain use kChain and pass their operation instead.
    choice.form = flashprep::ScriptForm::kSvf;
    choice.flashName = Str(flash.GetName());
    choice.flashFamily = Str(flash.GetFamilyName());
    choice.loader = cpld;
    choice.accessMode = Str(device->GetDeviceOption()->GetAccessMode());
    choice.bsdlFile = bsdl;
    choice.weConnected = flash.IsWEConnect();
    choice.secure = flash.IsSecure();
    std::string script;
    if (flashprep::ChooseScript(m_context, choice, script) < 0)
        return kRefused;

    const XcfProjectOption* options = m_pProject->GetOptions();
    flashprep::ScriptRun run;
    run.script = script;
    run.output = svfFile;
    run.bsdlFile = bsdl;
    run.logFile = m_context.g_strLogFileName;
    run.operation = core;
    run.programDir = m_context.g_strStartDir;
    run.live = false;
    run.tirLength = frame.tirLength;
    run.tdrLength = frame.tdrLength;
    run.hirLength = frame.hirLength;
    run.hdrLength = frame.hdrLength;
    for (int i = 0; i < 3; ++i)
        run.parsers[i] = parsers[i].get();
    // The opening reset needs both the project's TLR start option and the sequential
    // enable/disable setting; either one alone gives 0.
    run.startReset = Equal(options->GetStartTAP(), "TLR") && m_bSequentialEnableDisable ? 1 : 0;
    // Follows the rule of the opening reset with one more condition: a "Disabled" operation never
    // asks for the closing reset. SequentialFlashChainSvf keeps the same exception by clearing
    // endReset.
    run.endReset = Equal(options->GetEndTAP(), "TLR") && m_bSequentialEnableDisable && core != "Disabled" ? 1 : 0;
    run.tckDelay = 1;
    run.busyConnected = flash.IsBUSYConnect();
    // Only the low 16 bits of the ID go to the script, so 0x12345 would be passed as 0x2345.
    run.deviceId = static_cast<unsigned short>(flash.GetDeviceID() & 0xFFFF);
    run.addressBase = flash.GetAddressBase();
    run.endAddress = flash.GetEndAddress();
    run.deviceSize = flash.GetDeviceSize();
    run.reinitialize = flash.IsReinitialize();
    std::uint64_t size = flash.GetDataSize();
    // For this kind of parallel flash the size is passed as one less than stored: 4096 becomes
    // 4095. A stored size of 1 becomes 0 and is then treated below as no size at all.
    if (IsParallelFlashDevice(flash.GetFamilyName()) == 2 && size > 0)
        --size;
    // With no size stored an operation without data covers the whole part,
    // as the cable run does: one byte would make a blank check of byte 0.
    if (size == 0 && flashprep::RunsWithoutData(core))
        size = flashprep::DeviceBytes(flash.GetDeviceSize());
    // The run never gets a size of 0. What is still 0 here, such as an operation that needs data
    // but has no size stored, goes out as 1.
    run.dataSize = size == 0 ? 1 : size;
    // The progress range is an int, so the size is capped at 2147483647 for it. A size of
    // 3221225472 would not fit; the cap touches only the progress range, not run.dataSize.
    m_context.g_nProgressRange = static_cast<int>(std::min<std::uint64_t>(run.dataSize, 0x7FFFFFFF));
    m_context.g_nProgressAddress = static_cast<int>(flash.GetAddressBase());
    // Shown before the bypass and refusal tests, so a refusal message below follows the line
    // naming its device, flash and full operation.
    DisplayMessage(m_context, "\r\nDevice" + std::to_string(device->GetPos()) + " " + Str(device->GetName()) + ": " +
                                  Str(flash.GetName()) + ": " + Str(device->GetOperation()) + "\r\n");
    // A bypass succeeds without writing anything, but only after the data file, size limit, BSDL
    // and script checks above. A failure in one of those still fails a bypassed device.
    if (IsBypassInst(core.c_str()))
        return 0;
    if (IsRefusedInSvf(core, turbo)) {
        DisplayMessageBox(m_context, "Operation is not supported.\r\n");
        DisplayMessage(m_context, core + ": Operation is not supported.\r\n");
        return kRefused;
    }
    return RunFlashSvf(run, device, flash, dataFile, turbo, start);
}

// Completes the run prepared by FlashSvfPart with its comment and data file, then executes it. The
// data file name is taken by value because the turbo case may clear it.
int CGenerateSVFDlg::RunFlashSvf(flashprep::ScriptRun& run, XcfChainDev* device, XcfFlashDevice& flash,
                                 std::string dataFile, bool turbo, long long start)
{
    const bool window = !m_context.g_bCmdChainFileInput && !m_context.g_bCmdLegacyChainInput && m_context.ui;
    // Cleared before the wait window receives it and again by the stop lambda, so a stop requested
    // during one flash does not carry over to the next.
    m_context.g_bStopRequested = false;
    if (window) {
        m_context.ui->StopWaitWindow();
        m_context.ui->StartWaitWindow("Address", m_context.g_bStopRequested);
    }
    // Every line starts with "!", which marks a comment in SVF, so a player skips this block. Both
    // settings must be on, and the revision lines then follow their own settings.
    if (m_bWriteHeader && m_bWriteComments) {
        run.comment = "\n! Device: " + std::string(Str(device->GetName())) + ": " + Str(flash.GetName()) + "  " +
                      Str(device->GetOperation()) + " " + dataFile + "\n";
        run.comment += "! BRENVOK_NOTE \"Device\" \"" + std::string(Str(flash.GetName())) + "\"\n";
        if (m_bRevD)
            run.comment += "! SVF Revision D Format\n";
        if (m_bRevCRuntest)
            run.comment += "! SVF Revision C Format\n! TCK Frequency = 1MHz\n\n";
    }
    // In turbo a name whose file is missing counts as no file. Operations that need no data then
    // go on with an empty name, while those that do are refused below as "(no data file)".
    if (turbo && !dataFile.empty() && !svfgen::FileExists(dataFile))
        dataFile.clear();
    const char* op = run.operation.c_str();
    const bool usesData = IsProgramInst(op) || IsProgramSecureInst(op) || IsVerifyOnlyInst(op);
    const std::string imagePath = TempPath("tmpBitstream.bit");
    unsigned first = 0;
    // A programming run without readable data would write an empty part.
    const flashprep::Image kind = usesData && (dataFile.empty() || !svfgen::FileExists(dataFile))
                                      ? flashprep::Image::kFailed
                                      : flashprep::MakeImage(dataFile, imagePath, first);
    // Has to run on every way out from here, since it closes the wait window as well as clearing
    // the stop flag. On the invalid file path it comes before the message box.
    const auto stop = [&] {
        if (window)
            m_context.ui->StopWaitWindow();
        m_context.g_bStopRequested = false;
    };
    if (kind == flashprep::Image::kFailed) {
        stop();
        const std::string shown = flashprep::InvalidFileText(dataFile.empty() ? "(no data file)" : dataFile);
        DisplayMessageBox(m_context, shown);
        DisplayMessage(m_context, shown);
        return kRefused;
    }
    // A converted image is a temporary file and is deleted after the run. Otherwise the script
    // reads the user's own file, which must stay, so the removal below tests the same kind.
    run.dataFile = kind == flashprep::Image::kConverted ? imagePath : dataFile;
    g_intNumberOfDevice = 1;
    // These switches are not fields of ScriptRun but are set through separate calls, so they must
    // be made before RunScript.
    if (m_bRevCRuntest || m_bRevD)
        fnVgSetWriteStandardSVF(true);
    if (m_bSetMaxDataSize)
        fnVgSetSplitSVF(true);
    if (turbo)
        fnVgSetTurbo(1);
    const int status = flashprep::RunScript(run);
    stop();
    // Removed before the status is tested, so a failed run does not leave the image behind either.
    if (kind == flashprep::Image::kConverted)
        svfgen::RemoveFile(imagePath);
    if (status < 0) {
        DisplayMessage(m_context, flashprep::ProcessorFailureText());
        DisplayMessage(m_context, flashprep::kOperationFailed);
        return status;
    }
    DisplayMessage(m_context, flashprep::RunTimeText("Elapsed", Now() - start) + flashprep::kNoError);
    return status;
}

// Works out the two resets and picks the route: turbo mode gives the whole chain to the processor
// in one call, otherwise each flash gets a script run of its own. A missing loader or chain
// returns 0 with nothing written.
int CGenerateSVFDlg::BuildFlashChainSVF(XcfFPGALoader* loader, std::string svfFile, const HeaderTrailerInfo& frame)
{
    if (loader == nullptr || loader->GetFlashChainInfo() == nullptr)
        return 0;
    const XcfProjectOption* options = m_pProject->GetOptions();
    const bool start = Equal(options->GetStartTAP(), "TLR") && m_bSequentialEnableDisable;
    const bool end = Equal(options->GetEndTAP(), "TLR") && m_bSequentialEnableDisable;
    m_context.g_pbVecScriptStop = &g_bstop;
    if (loader->IsTurboMode())
        return TurboFlashChainSvf(*loader, svfFile, frame, start, end);
    return SequentialFlashChainSvf(*loader, svfFile, frame, start, end);
}

// Prepares a copy of the chain and writes it with a single fnVecScript call. That call is made
// only when preparation and the operation check both passed, so one refused flash keeps the whole
// chain out of the file.
int CGenerateSVFDlg::TurboFlashChainSvf(XcfFPGALoader& loader, const std::string& svfFile,
                                        const HeaderTrailerInfo& frame, bool start, bool end)
{
    const long long began = Now();
    XcfFlashChain copy(loader.GetFlashChainInfo());
    flashprep::TurboChain turbo;
    turbo.forSvf = true;
    turbo.imageDir = TempPath("");
    int result = flashprep::PrepareTurboChain(m_context, loader, copy, turbo);
    // The result is part of the loop condition, so the first refused operation ends the check and
    // only that one is reported. Bypassed flashes are not tested.
    for (int i = 0; result >= 0 && i < copy.GetDeviceCount(); ++i) {
        const std::string op = Str(copy.GetDevice(i)->GetOperation());
        if (!IsBypassInst(op.c_str()) && IsRefusedInSvf(flashprep::CoreOperation(op, true), false)) {
            DisplayMessageBox(m_context, op + ": Operation is not supported.\r\n");
            DisplayMessage(m_context, op + ": Operation is not supported.\r\n");
            result = kRefused;
        }
    }
    if (result >= 0) {
        if (m_bRevD || m_bRevCRuntest)
            fnVgSetWriteStandardSVF(true);
        if (m_bSetMaxDataSize)
            fnVgSetSplitSVF(true);
        std::string tir, tdr, hir, hdr;
        result = fnVecScript(&copy, svfFile.c_str(), m_context.g_strLogFileName.c_str(),
                             m_context.g_strStartDir.c_str(), "", false, frame.tirLength, tir.data(), frame.tdrLength,
                             tdr.data(), frame.hirLength, hir.data(), frame.hdrLength, hdr.data(), start ? 1 : 0,
                             end ? 1 : 0, 1, false, loader.IsReInitial());
        if (result < 0) {
            DisplayMessage(m_context, flashprep::ProcessorFailureText());
            DisplayMessage(m_context, flashprep::kOperationFailed);
        } else {
            DisplayMessage(m_context, flashprep::RunTimeText("Execution", Now() - began) + flashprep::kNoError);
        }
    }
    // Reached on success, refusal and processor failure alike, which is why the steps above record
    // a result instead of returning. An early return there would leave the prepared images on
    // disk.
    for (const std::string& image : turbo.images)
        svfgen::RemoveFile(image);
    return result;
}

// Checks and runs the flashes one after another in chain order. The first failure ends the work,
// and by then the flashes before it have already had their runs, unlike turbo, where the
// operations are all checked before anything is written.
int CGenerateSVFDlg::SequentialFlashChainSvf(XcfFPGALoader& loader, const std::string& svfFile,
                                             const HeaderTrailerInfo& frame, bool start, bool end)
{
    XcfFlashChain* chain = loader.GetFlashChainInfo();
    int result = 0;
    bool endReset = end;
    for (int i = 0; i < chain->GetDeviceCount(); ++i) {
        XcfFlashDevice* flash = chain->GetDevice(i);
        if (flash == nullptr)
            return kRefused;
        const long long began = Now();
        fnVgSetIP_ID(true);
        // Set again for each flash, ahead of its run, because the index goes to the processor
        // through this call and not through ScriptRun. It counts from 0.
        fnVgSetSPIIndex(i);
        std::string op = flashprep::CoreOperation(Str(flash->GetOperation()), true);
        // The toggle belongs to the last flash only. If that flash has a real operation, the flag
        // makes the toggle accompany it. If it is bypassed, the flag is off and the operation
        // itself becomes "Toggle_ProgramN", so there is still something to run.
        if (loader.IsToggleProgN() && i + 1 == chain->GetDeviceCount()) {
            fnVgSetToggleProgramN(!IsBypassInst(op.c_str()));
            if (IsBypassInst(op.c_str()))
                op = "Toggle_ProgramN";
        }
        DisplayMessage(m_context, "\r\nFLASH Device" + std::to_string(flash->GetDevicePos()) + " " +
                                      Str(flash->GetName()) + ": " + op + "\r\n");
        // endReset lives outside the loop and is never set back, so a "Disabled" flash drops the
        // closing reset for itself and for every flash after it.
        if (op == "Disabled")
            endReset = false;
        flashprep::ScriptChoice choice;
        choice.form = flashprep::ScriptForm::kChain;
        choice.flashName = Str(flash->GetName());
        choice.flashFamily = Str(flash->GetFamilyName());
        choice.loader = loader.GetCPLDDeviceInfo();
        choice.flashOperation = op;
        choice.secure = flash->IsSecure();
        std::string script;
        if (flashprep::ChooseScript(m_context, choice, script) < 0)
            return kRefused;
        const DeviceInfo* record =
            m_context.g_pDeviceList ? m_context.g_pDeviceList->GetDeviceWithCodeName(flash->GetName()) : nullptr;
        std::string dataFile = Str(flash->GetFile());
        if (!dataFile.empty()) {
            flashprep::ChangedFile change;
            change.timeHolder = flash;
            change.flash = flash;
            change.record = record;
            change.dataFile = dataFile;
            change.imagePath = TempPath("tmpBitstream.bit");
            if (flashprep::CheckChangedDataFile(m_context, change) < 0)
                return kRefused;
        }
        if (const std::string limit = flashprep::SizeLimitText(flash->GetDataSize(), flash->GetDeviceSize());
            !limit.empty()) {
            DisplayMessage(m_context, limit);
            DisplayMessage(m_context, flashprep::kOperationFailed);
            return kRefused;
        }
        // As for a single flash, this precedes the reading of the address base and end address
        // into the run.
        flashprep::FitAddressWindow(*flash, record);
        std::uint64_t size = flash->GetDataSize();
        if (IsParallelFlashDevice(flash->GetFamilyName()) == 2 && size > 0)
            --size;
        // A flash without data ends the file only where nothing follows it
        // (the last flash's PROGRAMN toggle); a programming without a file
        // or an operation the flash does not offer fails by name, where it
        // ended the file early and as a success.
        if (size < 1) {
            // Inside this switch, break leaves only the switch and goes on with the size just set,
            // while continue moves the loop to the next flash. Returning at kAsItIs gives the
            // status of the last run, or 0 if no flash has run yet.
            switch (flashprep::RunWithoutData(op)) {
            case flashprep::WithoutData::kWholeDevice:
                size = flashprep::DeviceBytes(flash->GetDeviceSize());
                break;
            case flashprep::WithoutData::kPassOver:
                continue;
            case flashprep::WithoutData::kAsItIs:
                return result;
            case flashprep::WithoutData::kNotOffered:
                // An operation that uses data is reported as having an invalid file. Any other is
                // reported as not offered, under the flash's full operation name rather than the
                // shortened op.
                DisplayMessage(m_context, flashprep::UsesData(op)
                                              ? flashprep::InvalidFileText(dataFile.empty() ? "(no data file)" : dataFile)
                                              : "\r\n\t" + flashprep::NotOfferedText(Str(flash->GetName()),
                                                                                   Str(flash->GetOperation())) +
                                                    "\r\n");
                DisplayMessage(m_context, flashprep::kOperationFailed);
                return kRefused;
            }
        }
        // A bypassed flash with a data size reaches this point only after passing the script, file
        // and size checks above, so one of those can still fail the chain.
        if (IsBypassInst(op.c_str()))
            continue;
        if (IsRefusedInSvf(op, false) || flashprep::IsFileSizeChecksum(op)) {
            DisplayMessageBox(m_context, op + ": Operation is not supported.\r\n");
            DisplayMessage(m_context, op + ": Operation is not supported.\r\n");
            return kRefused;
        }
        flashprep::ScriptRun run;
        run.script = script;
        run.output = svfFile;
        run.logFile = m_context.g_strLogFileName;
        run.dataSize = size;
        run.operation = op;
        run.programDir = m_context.g_strStartDir;
        run.live = false;
        run.tirLength = frame.tirLength;
        run.tdrLength = frame.tdrLength;
        run.hirLength = frame.hirLength;
        run.hdrLength = frame.hdrLength;
        // Each flash is a separate script run, so the opening reset is requested for every one of
        // them, and the closing reset too until a "Disabled" operation clears it.
        run.startReset = start ? 1 : 0;
        run.endReset = endReset ? 1 : 0;
        run.tckDelay = 1;
        run.busyConnected = flash->IsBUSYConnect();
        run.deviceId = static_cast<unsigned short>(flash->GetDeviceID() & 0xFFFF);
        run.addressBase = flash->GetAddressBase();
        run.endAddress = flash->GetEndAddress();
        run.deviceSize = flash->GetDeviceSize();
        run.reinitialize = flash->IsReinitialize();
        if (m_bWriteComments)
            run.comment = "\n! FLASH Device" + std::to_string(flash->GetDevicePos()) + ": " + Str(flash->GetName()) +
                          ": " + op + "  " + dataFile + "\n! BRENVOK_NOTE \"Device\" \"" + Str(flash->GetName()) +
                          "\"\n";
        const bool usesData = flashprep::UsesData(op);
        // A missing file is treated as no file. An operation that needs no data then runs with an
        // empty name, and one that does need it becomes kFailed just below.
        if (!dataFile.empty() && !svfgen::FileExists(dataFile))
            dataFile.clear();
        const std::string imagePath = TempPath("tmpBitstream.bit");
        unsigned first = 0;
        const flashprep::Image kind = usesData && dataFile.empty() ? flashprep::Image::kFailed
                                                                   : flashprep::MakeImage(dataFile, imagePath, first);
        if (kind == flashprep::Image::kFailed) {
            // The local name may have been cleared above, so the message takes the name from the
            // flash again and can still show which file was missing.
            const std::string named = Str(flash->GetFile());
            DisplayMessage(m_context, flashprep::InvalidFileText(named.empty() ? "(no data file)" : named));
            DisplayMessage(m_context, flashprep::kOperationFailed);
            return kRefused;
        }
        run.dataFile = kind == flashprep::Image::kConverted ? imagePath : dataFile;
        g_intNumberOfDevice = 1;
        if (m_bRevD || m_bRevCRuntest)
            fnVgSetWriteStandardSVF(true);
        if (m_bSetMaxDataSize)
            fnVgSetSplitSVF(true);
        result = flashprep::RunScript(run);
        // Removed ahead of the status test so that a failure cleans up too. The next flash in the
        // chain asks for its image under the same name.
        if (kind == flashprep::Image::kConverted)
            svfgen::RemoveFile(imagePath);
        if (result < 0) {
            DisplayMessage(m_context, flashprep::ProcessorFailureText());
            DisplayMessage(m_context, flashprep::kOperationFailed);
            return result;
        }
        DisplayMessage(m_context, flashprep::RunTimeText("Execution", Now() - began) + flashprep::kNoError);
    }
    // The status of the last flash that ran, or 0 when every flash was passed over.
    return result;
}
