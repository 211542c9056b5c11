#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "base/TextFormat.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "dataconv/bitstream/BitstreamCodec.h"
#include "dataconv/hex/HexReaders.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/dialogs/registers/EbrImage.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using engine::Text;

namespace {

constexpr const char* kReadEbrFailed = "\r\n\tRead EBR: Operation Failed.\r\n";
constexpr const char* kWriteEbrFailed = "\r\n\tWrite EBR: Operation Failed.\r\n";
constexpr const char* kUsfInvalid = "\r\nUser Flash Structure is invalid or not supported.\r\n";
// The static-EBR step keeps the first four blocks as the device holds them.
constexpr int kStaticEbrBlocks = 4;

// A PROM file is taken when its name holds one of these anywhere; the case
// counts.
bool IsPromName(const std::string& name)
{
    for (const char* kind : {".HEX", ".hex", ".MCS", ".mcs", ".BIT", ".bit", ".BIN", ".bin", ".TXT", ".txt", ".XTEK",
                             ".xtek", ".MEM", ".mem"})
        if (name.find(kind) != std::string::npos)
            return true;
    return false;
}

bool IsHexTextName(const std::string& name)
{
    for (const char* kind : {".TXT", ".txt", ".MEM", ".mem"})
        if (name.find(kind) != std::string::npos)
            return true;
    return false;
}

// An image file read one byte at a time; closed with the object.
class ImageFile {
public:
    explicit ImageFile(const std::string& path) : m_file(std::fopen(path.c_str(), "rb")) {}
    ~ImageFile()
    {
        if (m_file != nullptr)
            std::fclose(m_file);
    }
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;
    bool Open() const { return m_file != nullptr; }
    int Next() { return std::fgetc(m_file); }

private:
    std::FILE* m_file;
};

} // namespace

engine::Flow ChainEngine::EbrSteps(engine::OperationStep& step)
{
    const int kind = IsProgramInst(step.operation.c_str());
    if (kind == 11)
        return StaticEbrStep(step);
    if (kind == 12)
        return PromDataStep(step);
    return engine::Flow::kGoOn;
}

// The run was started from the command line with a chain file: nothing
// waits on a window then.
static bool InCommandLineRun(const tarkon::ShellContext& context)
{
    return context.g_bCommandLineMode && context.g_bCmdChainFileInput;
}

// Reads the EBR back from the device and programs the data file with it,
// so that the device keeps its block RAM contents.
engine::Flow ChainEngine::StaticEbrStep(engine::OperationStep& step)
{
    const std::string readBack = engine::ReadBackPath(step.algorithmFile);
    const std::string jedec = engine::TempPath(m_context.g_strWorkingDir, "tmp_rbk.jed");
    auto fail = [&](const char* text) {
        engine::RemoveFile(readBack);
        engine::RemoveFile(jedec);
        return FailRepetition(step, text);
    };
    step.stepResult = ExecuteSVP(step.algorithmFile, "XSRAM Read EBR", step.jtagChain, 1);
    if (step.stepResult < 0)
        return fail(kReadEbrFailed);
    step.stepResult =
        m_view.SaveReadData(readBack.c_str(), jedec, step.record, step.jtagChain, step.device->GetPackage());
    if (step.stepResult < 0)
        return fail(kReadEbrFailed);
    if (InWindowMode())
        m_context.ui->StopWaitWindow();
    StepDialogs().ShowEbr({Text(step.device->GetName()), jedec, false});
    if (!InCommandLineRun(m_context)) {
        Mark(StatusRow(step.chainIndex, step.deviceIndex), "N/A", chainview::kImageNone);
        RestartWaitWindow();
    }
    engine::RemoveFile(readBack);
    step.stepResult =
        ISCReadEBRInfo(jedec.c_str(), step.record, m_context.g_strStartDir.c_str(), m_context.g_strWorkingDir.c_str(),
                       m_context.g_strDatabaseDir.c_str(), kStaticEbrBlocks, m_context.g_strLogFileName.c_str());
    engine::RemoveFile(jedec);
    if (step.stepResult < 0)
        return fail(kReadEbrFailed);
    if (DeviceFuseData(step) != engine::Flow::kGoOn)
        return engine::Flow::kEndDevice;
    if (m_pFuseData) {
        step.stepResult = ISCWriteEBRInfo(m_pFuseData.get(), step.record, kStaticEbrBlocks);
        if (step.stepResult < 0)
            return FailRepetition(step, kWriteEbrFailed);
    }
    return engine::Flow::kGoOn;
}

// The fuse data the device's data file gives (or its cache), with the
// project's USERCODE.
engine::Flow ChainEngine::DeviceFuseData(engine::OperationStep& step)
{
    if (step.device->GetSvpDataStream() != nullptr) {
        SetFuseData(std::make_unique<SvpData>(step.device->GetSvpDataStream()), step.device);
        return engine::Flow::kGoOn;
    }
    return ReadFuseData(step, "\r\n\tFailed to read data file.\r\n");
}

// Programs the data file with a PROM image placed into its EBR blocks.
engine::Flow ChainEngine::PromDataStep(engine::OperationStep& step)
{
    XcfDevOption* option = step.device->GetDeviceOption();
    USFOption* usf = option != nullptr ? option->GetUSFOption() : nullptr;
    if (usf == nullptr) {
        step.stepResult = engine::kFailed;
        const std::string text = "\r\nDevice" + std::to_string(step.device->GetPos()) + " " +
                                 Text(step.device->GetName()) +
                                 ": Failed to read the User FLASH structure.\r\nThe structure can be setup in "
                                 "Device Information Dialog.\r\n\r\n";
        return FailRepetition(step, text.c_str());
    }
    const int endIndex = usf->GetEndEBR();
    const int blockCount = endIndex - usf->GetStartEBR() + 1;
    // The fill starts at block count - 1: a range the record's list does not
    // hold names no block.
    if (blockCount < 1 || static_cast<std::size_t>(blockCount) > step.record->GetlistControlEBR().size()) {
        step.stepResult = engine::kFailed;
        return FailRepetition(step, step.record->GetlistControlEBR().empty() ? "\r\nDevice is not support EBR.\r\n"
                                                                             : kUsfInvalid);
    }
    step.stepResult = ISCReadEBRInfo(step.device->GetFile(), step.record, m_context.g_strStartDir.c_str(),
                                     m_context.g_strWorkingDir.c_str(), m_context.g_strDatabaseDir.c_str(), blockCount,
                                     m_context.g_strLogFileName.c_str());
    if (step.stepResult < 0)
        return FailRepetition(step, kReadEbrFailed);
    const std::string prom = svfgen::Trim(Text(usf->GetUSFFile()));
    std::string image;
    if (PromImage(step, prom, image) != engine::Flow::kGoOn)
        return step.endDevice ? engine::Flow::kEndDevice : engine::Flow::kEndRepetition;
    const engine::Flow filled = FillFromImage(step, prom, image, blockCount, endIndex);
    if (image != prom)
        engine::RemoveFile(image);
    if (filled != engine::Flow::kGoOn)
        return filled;
    if (!InCommandLineRun(m_context)) {
        Mark(StatusRow(step.chainIndex, step.deviceIndex), "N/A", chainview::kImageNone);
        RestartWaitWindow();
    }
    if (DeviceFuseData(step) != engine::Flow::kGoOn)
        return engine::Flow::kEndDevice;
    if (!m_pFuseData)
        return engine::Flow::kGoOn;
    step.stepResult = ISCWriteEBRInfo(m_pFuseData.get(), step.record, blockCount);
    if (step.stepResult < 0)
        return FailRepetition(step, kWriteEbrFailed);
    // The preview only shows what goes in: without it the operation still runs.
    const std::string preview = engine::TempPath(m_context.g_strWorkingDir, "tmp0.jed");
    if (SVFPlus2JEDEC(preview.c_str(), step.record, 1, m_pFuseData.get(), m_context.g_strStartDir.c_str(),
                      m_context.g_strWorkingDir.c_str(), step.device->GetPackage(), m_context.g_strDatabaseDir.c_str(),
                      nullptr, nullptr, false) == 0) {
        if (InWindowMode())
            m_context.ui->StopWaitWindow();
        StepDialogs().ShowEbr({Text(step.device->GetName()), preview, false});
    }
    engine::RemoveFile(preview);
    if (!InCommandLineRun(m_context)) {
        Mark(StatusRow(step.chainIndex, step.deviceIndex), "N/A", chainview::kImageNone);
        RestartWaitWindow();
    }
    step.stepResult = 0;
    return engine::Flow::kGoOn;
}

// The PROM file as a raw image: converted into a temporary file, or the
// file itself.
engine::Flow ChainEngine::PromImage(engine::OperationStep& step, const std::string& prom, std::string& image)
{
    step.stepResult = engine::kFailed;
    const std::string invalid = base::FormatText("\r\nFile %s is invalid or not supported.\r\n", prom.c_str());
    if (!IsPromName(prom))
        return FailRepetition(step, invalid.c_str());
    std::error_code ec;
    if (!std::filesystem::is_regular_file(prom, ec))
        return FailRepetition(step, base::FormatText("\r\nFailed to read file %s.\r\n", prom.c_str()).c_str());
    image = prom;
    const int kind = IsITELAndMOTFile(prom.c_str());
    if (kind < 0 && !IsHexTextName(prom)) {
        step.stepResult = 0;
        return engine::Flow::kGoOn;
    }
    image = engine::TempPath(m_context.g_strWorkingDir, "tmpBitstream.bit");
    int rc = kHexFailed;
    switch (kind) {
    case 0: rc = HEX2BIN(prom.c_str(), nullptr, image.c_str()); break;
    case 1: rc = MOT2BIN(prom.c_str(), nullptr, image.c_str()); break;
    case 2: rc = TEKHEX2BIN(prom.c_str(), nullptr, image.c_str()); break;
    default: rc = HexText2BIN(prom.c_str(), image.c_str()); break;
    }
    if (rc == kHexOk) {
        step.stepResult = 0;
        return engine::Flow::kGoOn;
    }
    engine::RemoveFile(image);
    if (rc == kHexCannotWrite)
        return FailRepetition(step, base::FormatText("\r\nFailed to write file %s.\r\n", image.c_str()).c_str());
    if (rc == kHexFailed && kind < 0)
        return FailRepetition(step, base::FormatText("\r\nFailed to read file %s.\r\n", prom.c_str()).c_str());
    return FailRepetition(step, invalid.c_str());
}

// The image into the last block of the user flash range, under the
// family's placement; the device record keeps the filled words.
engine::Flow ChainEngine::FillFromImage(engine::OperationStep& step, const std::string& prom, const std::string& image,
                                        int blockCount, int endIndex)
{
    step.stepResult = engine::kFailed;
    const std::string invalid = base::FormatText("\r\nFile %s is invalid or not supported.\r\n", prom.c_str());
    unsigned long bits = 0;
    if (BITCheck(image.c_str(), bits) < 0)
        return FailRepetition(step, invalid.c_str());
    ImageFile in(image);
    if (!in.Open())
        return FailRepetition(step, invalid.c_str());
    std::vector<CControlEBRList> blocks = step.record->GetlistControlEBR();
    CControlEBRList& block = blocks[static_cast<std::size_t>(blockCount - 1)];
    if (block.GetBitList().empty())
        return FailRepetition(step, kUsfInvalid);
    dialogs::FillEbrBlock(block.GetBitList(), dialogs::EbrSchemeOf(step.record->GetFamily()),
                         [&in] { return in.Next(); });
    step.record->SetlistControlEBR(std::move(blocks));
    if (in.Next() >= 0)
        DisplayMessage(m_context, "PROM file size is bigger than the memory size.\r\nTerminated at the end of EBR" +
                                      std::to_string(endIndex) + ".");
    step.stepResult = 0;
    return engine::Flow::kGoOn;
}
