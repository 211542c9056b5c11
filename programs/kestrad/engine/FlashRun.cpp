// One run of a flash-programmer device's operation on the flash behind its
// FPGA loader, through the vector script processor.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "dataconv/hex/HexReaders.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "platform/system/Clock.h"
#include "programs/kestrad/engine/CDeviceSetupPanel.h"
#include "programs/kestrad/engine/PanelText.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/FlashPreparation.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/CharFileUtil.h"
#include "rules/OperationRules.h"
#include "vecscript/VecScript.h"

using kestrad::Text;

namespace {

constexpr const char* kNoLoader = "\r\nFPGA Loader Not found. Operation Failed.\r\n";
constexpr const char* kIgnoredErrors = "\r\n\tOperation Done. Ignored Errors.\r\n";

// The operations that write or compare the data file's bytes.
bool UsesData(const std::string& op)
{
    const char* o = op.c_str();
    return IsProgramInst(o) || IsProgramSecureInst(o) || IsVerifyOnlyInst(o);
}

std::string Line(const char* format, const std::string& text)
{
    std::vector<char> out(text.size() + 128);
    std::snprintf(out.data(), out.size(), format, text.c_str());
    return out.data();
}

} // namespace

int CDeviceSetupPanel::RunFlashOperation(int deviceIndex)
{
    // The message that ends the run is also the command line's last line.
    const auto fail = [this](const std::string& text) {
        DisplayMessage(m_context, text);
        tarkon::NoteRunEnding(m_context, text);
    };
    fnSetBufferAcess();
    XcfProject* project = Project();
    XcfChain* chain = project && project->GetChainCount() > 0 ? project->GetChain(0) : nullptr;
    XcfChainDev* device =
        chain && deviceIndex >= 0 && deviceIndex < chain->GetDeviceCount() ? chain->GetDevice(deviceIndex) : nullptr;
    // Nothing to run is no pass: the caller would count it as programmed.
    if (!device) {
        fail(kNoLoader);
        return -1;
    }
    m_bContinueOnError = project->GetOptions()->IsContinueOnError() != 0;
    const long long start = platform::GetClock().WallSeconds();
    auto elapsed = [start] { return flashprep::RunTimeText("Execution", platform::GetClock().WallSeconds() - start); };
    const std::string operation = flashprep::CoreOperation(Text(device->GetOperation()), true);

    XcfFPGALoader* loader = device->GetFPGALoader();
    XcfFlashDevice* flash = loader ? loader->GetFlashDeviceInfo() : nullptr;
    if (!flash) {
        fail(kNoLoader);
        return -1;
    }
    const std::string flashName = Text(flash->GetName());
    const DeviceInfo* record =
        m_context.g_pDeviceList ? m_context.g_pDeviceList->GetDeviceWithCodeName(flash->GetName()) : nullptr;
    if (!record) {
        fail(Line("\r\n\tFailed to match the device: %s\r\n", flashName));
        DisplayMessage(m_context, flashprep::kOperationFailed);
        return -1;
    }
    const std::string pattern = Text(record->GetAlgTemplate());
    const std::string script = pattern.empty() ? "" : svfgen::FindTemplate(m_context, pattern);
    if (script.empty()) {
        fail(Line("\r\n\tFailed to read algorithm file: %s\r\n", pattern));
        return -1;
    }
    DisplayMessage(m_context, "\r\nDevice" + std::to_string(device->GetPos()) + " " + Text(device->GetName()) + ": " +
                                  flashName + ": " + Text(device->GetOperation()) + "\r\n");
    const std::string readBack = Text(flash->GetReadBackFile());
    g_intNumberOfDevice = 1;
    m_context.g_pbVecScriptStop = &g_bstop;

    const std::string dataFile = Text(device->GetFile());
    const std::string imagePath = engine::FlashImagePath(m_context.g_strWorkingDir);
    if (!dataFile.empty()) {
        flashprep::ChangedFile change;
        change.timeHolder = device;
        change.flash = flash;
        change.record = record;
        change.dataFile = dataFile;
        change.imagePath = imagePath;
        change.askFirst = false;
        change.stored = [this] { SetModified(true); };
        if (flashprep::CheckChangedDataFile(m_context, change) < 0)
            return -1;
    }
    if (const std::string limit = flashprep::SizeLimitText(flash->GetDataSize(), flash->GetDeviceSize());
        !limit.empty()) {
        fail(limit);
        DisplayMessage(m_context, flashprep::kOperationFailed);
        return -1;
    }
    if (flashprep::FitAddressWindow(*flash, record))
        SetModified(true);

    std::uint64_t size = flash->GetDataSize();
    if (Text(flash->GetFamilyName()).find("AMD") != std::string::npos && size > 0)
        --size;
    const char* op = operation.c_str();
    if (IsBypassInst(op))
        return 1;
    if (size < 1) {
        if (flashprep::RunsWithoutData(operation) || operation == "Calculate Checksum") {
            size = flashprep::DeviceBytes(flash->GetDeviceSize());
        } else if (UsesData(operation)) {
            // Programming or verifying nothing would report a flash as done.
            fail(flashprep::InvalidFileText(dataFile.empty() ? "(no data file)" : dataFile));
            DisplayMessage(m_context, flashprep::kOperationFailed);
            return -1;
        } else {
            return 1;
        }
    }

    flashprep::ScriptRun run;
    run.script = script;
    run.logFile = m_context.g_strLogFileName;
    run.dataSize = size;
    run.operation = operation;
    run.programDir = m_context.g_strStartDir;
    run.startReset = 1;
    run.endReset = operation == "Disabled" ? 0 : 1;
    run.tckDelay = project->GetOptions()->GetTCKDelay();
    run.busyConnected = flash->IsBUSYConnect();
    run.deviceId = static_cast<unsigned short>(flash->GetDeviceID() & 0xFFFF);
    run.continueOnError = m_bContinueOnError;
    run.addressBase = flash->GetAddressBase();
    run.endAddress = flash->GetEndAddress();
    run.deviceSize = flash->GetDeviceSize();
    run.reinitialize = flash->IsReinitialize();
    std::string image;
    if (IsReadandSaveInst(op)) {
        if (readBack.empty()) {
            fail("\r\nPlease enter the readback file in Flash Device Setup Dialog.\r\n\tOperation Failed.\r\n");
            return -1;
        }
        run.dataFile = dataFile;
        run.output = readBack;
        run.busyConnected = false;
    } else {
        std::string data = dataFile;
        if (!data.empty() && !IsFileReadable(data.c_str()))
            data.clear();
        if (UsesData(operation) && data.empty()) {
            fail(flashprep::InvalidFileText(dataFile.empty() ? "(no data file)" : dataFile));
            DisplayMessage(m_context, flashprep::kOperationFailed);
            return -1;
        }
        unsigned base = 0;
        switch (flashprep::MakeImage(data, imagePath, base)) {
        case flashprep::Image::kFailed:
            tarkon::NoteRunEnding(m_context, flashprep::InvalidFileText(data));
            if (!m_bContinueOnError) {
                DisplayMessage(m_context, flashprep::InvalidFileText(data));
                DisplayMessage(m_context, flashprep::kOperationFailed);
            } else if (IsITELAndMOTFile(data.c_str()) == 1) {
                DisplayMessage(m_context, flashprep::kDoneWithErrors);
            } else {
                DisplayMessage(m_context, elapsed() + kIgnoredErrors);
            }
            return -1;
        case flashprep::Image::kConverted: image = imagePath; break;
        case flashprep::Image::kOwn: break;
        }
        run.dataFile = image.empty() ? data : image;
    }
    const int result = flashprep::RunScript(run);
    if (!image.empty())
        svfgen::RemoveFile(image);
    // A flash the user stopped is told by the run's abort alone.
    if (result < 0 && StopPending())
        return result;
    if (result < 0) {
        const std::string why = flashprep::ProcessorFailureText();
        tarkon::NoteRunEnding(m_context, why.find_first_not_of(" \t\r\n") != std::string::npos
                                             ? why
                                             : std::string(flashprep::kOperationFailed));
        if (result == kVecScriptErrorsPassedOver) {
            DisplayMessage(m_context, flashprep::kDoneWithErrors);
        } else if (m_bContinueOnError) {
            DisplayMessage(m_context, elapsed() + kIgnoredErrors);
        } else {
            DisplayMessage(m_context, why);
            DisplayMessage(m_context, flashprep::kOperationFailed);
        }
        return result;
    }
    DisplayMessage(m_context, elapsed() + flashprep::kNoError);
    return result;
}
