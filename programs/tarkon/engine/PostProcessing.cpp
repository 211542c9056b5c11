#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "base/FileDoor.h"
#include "base/BByteBuffer.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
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
    // The turbo path checks the USERCODE of a verified device as its own
    // leftover operation.
    if (!m_run.afterStreams)
        VerifyUsercode(step);
    UpdateDeviceId(step);
    if (IsProgramInst(op) == 10)
        SaveReadBackIsc(step);
    if (step.endDevice || step.stepResult < 0)
        return;
    if (IsProgramInst(op) || IsProgramSecureInst(op)) {
        IncrementUsercode(step);
    } else if (ReadDisplay(step)) {
    } else if (IsReadInst(op) == 12) {
        ReadEbr(step);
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

// After a verify-only operation the USERCODE is verified too; a mismatch
// only warns. A part whose record gives it no USERCODE has none to compare.
void ChainEngine::VerifyUsercode(engine::OperationStep& step)
{
    const char* vendor = step.device->GetVendor();
    const std::string family = engine::Text(step.device->GetFamily());
    if (step.jtagChain != 1 || IsVerifyOnlyInst(step.operation.c_str()) == 0 || vendor == nullptr ||
        *vendor == '\0' || std::string(vendor) == "Pelmor" || family == "Anvo" || family == "Sendra" ||
        IsFPGADevice(m_context, family.c_str()) != 0 ||
        (step.record != nullptr && step.record->GetPhysicalUESLength() == 0))
        return;
    static const std::map<std::string, std::string> kVerifications = {
        {"Verify Only", "Verify USERCODE"},           {"XEE Verify Only", "XEE Verify USERCODE"},
        {"SRAM Verify Only", "SRAM Verify USERCODE"}, {"PCM Verify Only", "PCM Verify USERCODE"},
        {"XSRAM Verify Only", "XSRAM Verify USERCODE"},
    };
    const auto verification = kVerifications.find(step.operation);
    if (verification == kVerifications.end())
        return;
    if (ExecuteSVP(step.algorithmFile, verification->second, step.jtagChain, 1) < 0)
        DisplayMessage(m_context, "\r\nWarning: USERCODE failed verification. (see log file for more details)\r\n");
    step.stepResult = 0;
}

// A zuASSP program gives the device a new ID from the programmed data.
void ChainEngine::UpdateDeviceId(engine::OperationStep& step)
{
    const int secure = IsProgramSecureInst(step.operation.c_str());
    if ((secure != 2 && secure != 5 && secure != 7) || !m_pFuseData)
        return;
    SVFDataField* field = m_pFuseData->GetDataField("zuASSP_Usercode_TDI");
    if (field == nullptr)
        field = m_pFuseData->GetDataField("Usercode_TDI");
    if (field == nullptr)
        return;
    std::string text;
    for (int r = 1; r <= field->GetRowCount(); ++r) {
        BByteBuffer* row = field->GetRow(r);
        for (unsigned i = 0; row != nullptr && i < row->GetTotalSize(); ++i) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%.2X", row->ReadData(static_cast<int>(i)));
            text += hex;
        }
    }
    // The ID is 32 bits wide: a longer text keeps its last eight digits.
    std::uint32_t id = 0;
    for (char c : text.size() > 8 ? text.substr(text.size() - 8) : text)
        id = id << 4 | static_cast<std::uint32_t>(_CharToHex(c));
    if (id == step.device->GetDeviceID())
        return;
    step.device->SetDeviceID(id);
    DisplayMessage(m_context, "\r\nDevice" + std::to_string(step.device->GetPos()) + " " +
                                  engine::Text(step.device->GetName()) + ": The ID has been changed to 0x" + text +
                                  ".\r\nPlease click on the Save button to save the new Device's ID.\r\n");
    m_view.GetDocument().SetModifiedFlag(true);
    m_view.UpdateModifiedState();
}

namespace {

bool IsIscLikeFile(const std::string& file)
{
    for (const char* kind : {".MSK", ".msk", ".ISC", ".isc", ".BIT", ".bit", ".RBT", ".rbt"})
        if (file.find(kind) != std::string::npos)
            return true;
    return false;
}

// The last eight digits counted up as one 32-bit number; the digits
// before them never take a carry.
std::string Incremented(const std::string& code, int increment)
{
    const std::size_t head = code.size() > 8 ? code.size() - 8 : 0;
    std::uint32_t value = 0;
    for (char c : code.substr(head))
        value = value << 4 | static_cast<std::uint32_t>(_CharToHex(c));
    value += static_cast<std::uint32_t>(increment);
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08X", value);
    return code.substr(0, head) + digits;
}

} // namespace

// Production runs count each programmed device's USERCODE (or UES) up; with
// the override option the data file holds the new code too.
void ChainEngine::IncrementUsercode(engine::OperationStep& step)
{
    XcfChainDev* device = step.device;
    XcfDevOption* option = device->GetDeviceOption();
    const int increment = option->GetAutoIncrement();
    if (increment <= 0 || step.record == nullptr)
        return;
    constexpr const char* kFailed = "\r\n\tIncrementing USERCODE/UES: Operation Failed.\r\n";
    step.record->RestoreDeviceBackupValue();
    std::string code = engine::Text(option->GetUSERCODE());
    if (code.find("0x") != std::string::npos)
        code = code.substr(2);
    const std::string file = engine::Text(device->GetFile());
    const bool isc = IsIscLikeFile(file);
    const char* package = device->GetPackage();
    if (code.empty()) {
        step.stepResult = isc ? ISCReadUESInfo(file.c_str(), step.record, step.jtagChain, code,
                                               m_context.g_strStartDir.c_str(), m_context.g_strWorkingDir.c_str(),
                                               package, m_context.g_strDatabaseDir.c_str(),
                                               m_context.g_strLogFileName.c_str())
                              : ReadUESInfo(file.c_str(), step.record, step.jtagChain, code);
        // Without the code there is nothing to count up from.
        if (step.stepResult < 0) {
            FailStep(step, kFailed);
            return;
        }
    }
    const std::string digits = Incremented(code, increment);
    option->SetUSERCODE(("0x" + digits).c_str());
    if (option->IsOverrideUES() != 0) {
        // The data file the chain holds in use is the one file this rewrite
        // exists to write.
        const bkit::PermitScope permit(m_view.DeviceFilePermit(file));
        // The writers take the digits alone (a "0x" would count as digits);
        // both replace the file only once the new one is complete.
        step.stepResult = isc ? ISCWriteUESInfo(file.c_str(), step.record, 1, digits.c_str(),
                                                m_context.g_strStartDir.c_str(), m_context.g_strWorkingDir.c_str(),
                                                package, m_context.g_strDatabaseDir.c_str(),
                                                "Tarkon(R) System Version 18.0.2", m_context.g_strLogFileName.c_str())
                              : WriteUESInfo(file.c_str(), step.record, step.jtagChain, digits.c_str(), nullptr);
        if (step.stepResult < 0) {
            FailStep(step, kFailed);
        } else if (const std::string time = engine::FileTime(file); !time.empty()) {
            device->SetFileTime(time.c_str());
        }
    }
    RefreshKeepingStatus();
    device->SetSvpDataStream(nullptr);
    chainview::ChainDocument& document = m_view.GetDocument();
    document.SetModifiedFlag(true);
    if (document.GetTitle().find('*') == std::string::npos)
        document.SetTitle(document.GetTitle() + "*");
}

// False when the user keeps the file: the device then ends quietly.
bool ChainEngine::ConfirmOverwrite(engine::OperationStep& step, const std::string& path)
{
    if (!IsFileReadable(path.c_str()))
        return true;
    if (InWindowMode())
        m_context.ui->StopWaitWindow();
    if (!DisplayYesNoBox(m_context, path + "\r\nThis file already exists.\r\nOverwrite existing file?")) {
        // The device still passes: the user kept the file, but the run must
        // not read as if the read-out were saved.
        DisplayMessage(m_context, "\r\n\tFile " + path + " kept: the read-out was not saved.\r\n");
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
