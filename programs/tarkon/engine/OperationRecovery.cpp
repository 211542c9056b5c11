#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/Package.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/FileFinder.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/CharFileUtil.h"
#include "rules/OperationRules.h"

namespace engine {

std::string StatusRegisterBits(const std::string& hex, int length)
{
    // Eight characters are taken as the bits themselves.
    if (hex.size() == 8)
        return hex;
    if (length <= 0)
        return "";
    const std::size_t n = (static_cast<std::size_t>(length) + 7) / 8;
    std::vector<unsigned char> bytes(n, 0);
    for (std::size_t k = 0; k < n && 2 * k < hex.size(); ++k) {
        const unsigned char high = HexAnsi2Hex(hex[2 * k]);
        const unsigned char low = 2 * k + 1 < hex.size() ? HexAnsi2Hex(hex[2 * k + 1]) : 0x0F;
        bytes[k] = static_cast<unsigned char>(high << 4 | low);
    }
    std::string bits;
    for (std::size_t k = n; k-- > 0 && bits.size() < static_cast<std::size_t>(length);)
        for (int b = 0; b < 8 && bits.size() < static_cast<std::size_t>(length); ++b)
            bits += (bytes[k] >> b) & 1 ? '1' : '0';
    return bits;
}

std::vector<std::string> StatusBitValues(const std::vector<CControlStatus>& bits, const std::string& registerBits)
{
    // The record carries no value text of its own: an entry not evaluated
    // shows none.
    std::vector<std::string> values(bits.size());
    if (registerBits.empty())
        return values;
    for (std::size_t i = 0; i < bits.size(); ++i) {
        std::string kind = bits[i].GetControl();
        std::transform(kind.begin(), kind.end(), kind.begin(), [](unsigned char c) { return std::tolower(c); });
        const int index = bits[i].GetIndex();
        // An index past the register reads as a clear bit.
        const bool set = index >= 0 && static_cast<std::size_t>(index) < registerBits.size() &&
                         registerBits[static_cast<std::size_t>(index)] == '1';
        if (kind == "inout" || kind == "out") {
            values[i] = set ? "H" : "L";
        } else if (kind == "in") {
            values[i] = set ? "1" : "0";
        } else {
            values[i] = "0";
            break;
        }
    }
    return values;
}

std::string ReinitializeOperation(const std::string& accessMode, ReinitTable table)
{
    struct Row {
        const char* access;
        const char* operation;
    };
    static const Row rows[] = {
        {"X-EE", "XEE Re-Initialize"},
        {"SRAM", "SRAM Re-Initialize"},
        {"X-SRAM", "XSRAM Re-Initialize"},
        {"CPU", "PCM Re-Initialize"},
        {"FLASH", "FLASH Re-Initialize"},
        {"SECURITY", "FLASH Re-Initialize"},
        {"SECKEYS", "FLASH Re-Initialize"},
        {"SECPRODUCT", "FLASH Re-Initialize"},
        {"XFLASH", "XFLASH Re-Initialize"},
        {"ATDI", "ATDI Re-Initialize"},
        {"Slave SPI Interface Programming", "Slave SPI Re-Initialize"},
        {"I2C Interface Programming", "I2C Re-Initialize"},
    };
    for (const Row& row : rows) {
        const std::string operation = row.operation;
        const bool ownRow = operation == "ATDI Re-Initialize" || operation == "Slave SPI Re-Initialize" ||
                            operation == "I2C Re-Initialize";
        const std::string access = row.access;
        const bool keyMode = access == "SECKEYS" || access == "SECPRODUCT";
        const bool left = (table != ReinitTable::kTarkon && ownRow) || (table == ReinitTable::kKestrad && keyMode);
        if (accessMode == access && !left)
            return row.operation;
    }
    return "Re-Initialize";
}

} // namespace engine

// What the device's status bits said when programming failed, for the log.
// The device keeps its failure whatever this read finds.
void ChainEngine::ReadProgrammingStatus(engine::OperationStep& step)
{
    XcfChainDev* device = step.device;
    const std::string readBack = engine::ReadBackPath(step.algorithmFile);
    if (ExecuteSVP(step.algorithmFile, "Read Programming Status", step.jtagChain, 1) < 0) {
        DisplayMessage(m_context, "\r\n\tRead Status: Operation Failed.\r\n");
        return;
    }
    const std::vector<CControlStatus> bits =
        step.record ? step.record->GetlistControlStatus() : std::vector<CControlStatus>{};
    if (bits.empty() || m_view.DisplayBoundaryScanRegister(readBack.c_str(), device) < 0) {
        engine::RemoveFile(readBack);
        return;
    }
    AdoptReadBackData(device);
    XcfDevOption* option = device->GetDeviceOption();
    const int bscan = static_cast<int>(step.record->GetBSCANLength());
    const int length = option->GetPreloadLength() != 0 ? option->GetPreloadLength() : bscan;
    const std::string hex = length > 0 ? engine::Text(option->GetTDOIOVector()) : "";
    const std::vector<std::string> values =
        engine::StatusBitValues(bits, hex.empty() ? "" : engine::StatusRegisterBits(hex, bscan));
    for (std::size_t i = bits.size(); i-- > 0;)
        WriteLogMessage(m_context, "\r\n" + bits[i].GetBitName() + " (Yes=1,No=0) = " + values[i] + "\r\n");
    engine::RemoveFile(readBack);
}

// A "Pelmor" device whose package names an initialize pattern: the pattern
// found below the database folder and read as the fuse data. 0 when the
// device has none, 1 when read, else the failure with its message.
int ChainEngine::ReadInitializePattern(XcfChainDev* device, DeviceInfo* record, int jtag, std::string& failure)
{
    const Package* package = nullptr;
    if (engine::Text(device->GetVendor()) == "Pelmor" && record && device->GetPackage())
        package = record->GetDevicePackage()->GetPackage(device->GetPackage());
    const std::string ini = package ? engine::Text(package->GetINI()) : "";
    if (ini.empty())
        return 0;
    CFileFinder finder;
    finder.ClearFolders();
    finder.ClearFiles();
    finder.Recursive() = true;
    finder.SetFolder(m_context.g_strDatabaseDir);
    // A search that finds no file of that name fails like one that cannot search.
    if (!finder.FindFiles(ini, true) || finder.GetFiles().empty()) {
        failure = "\r\n\tFailed to read initialize pattern: " + ini + "\r\n";
        return engine::kFailed;
    }
    const int read = m_view.ReadIniData(finder.GetFiles().back().name, record, jtag, device->GetPackage());
    if (read < 0) {
        failure = "\r\n\tFailed to read initialize pattern.\r\n";
        return read;
    }
    AdoptReadBackData(device);
    return 1;
}

void ChainEngine::Reinitialize(engine::OperationStep& step)
{
    const char* op = step.operation.c_str();
    XcfChainDev* device = step.device;
    XcfDevOption* option = device->GetDeviceOption();
    const bool programming = IsProgramInst(op) || IsProgramSecureInst(op) || IsProgramQelIOInst(op);
    if (!programming || !option->IsReinitialize())
        return;
    DisplayMessage(m_context,
                   "\r\nDevice" + std::to_string(device->GetPos()) + " " + engine::Text(device->GetName()) + ":Re-Initialize\r\n");
    std::string failure;
    if (const int read = ReadInitializePattern(device, step.record, step.jtagChain, failure); read < 0) {
        step.stepResult = read;
        EndDeviceFailed(step, failure);
        return;
    }
    // Its result does not change the operation's failure.
    ExecuteSVP(step.algorithmFile,
               engine::ReinitializeOperation(engine::Text(option->GetAccessMode()),
                                             m_run.afterStreams   ? engine::ReinitTable::kSecondExecutor
                                             : m_kestradReinitTable ? engine::ReinitTable::kKestrad
                                                                    : engine::ReinitTable::kTarkon),
               step.jtagChain, 0);
}
