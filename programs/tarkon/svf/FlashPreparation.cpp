#include "programs/tarkon/svf/FlashPreparation.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <vector>

#include "chain/XcfChainDev.h"
#include "chain/XcfFlashDevice.h"
#include "dataconv/hex/HexReaders.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"
#include "vecscript/VecScript.h"

namespace flashprep {

const char* const kOperationFailed = "\r\n\tOperation Failed. (see log file for more details.)\r\n";
const char* const kDoneWithErrors = "\r\n\tOperation Done.\r\nThere are errors (see log file for more details).\r\n";
const char* const kNoError = " Operation Done. No Error.\r\n";

namespace {

const char* const kAll[] = {"Parallel Flash", "SPI Flash",  "SPI MRAM",    "SPI XFlash",
                            "SPI Flash Background", "SPIm Flash", "SPIm XFlash", "SPIm Flash Background"};
const char* const kNoBackground[] = {"Parallel Flash", "SPI Flash",  "SPI MRAM",
                                     "SPI XFlash",     "SPIm Flash", "SPIm XFlash"};
const char* const kNoMram[] = {"Parallel Flash",       "SPI Flash",  "SPI XFlash",  "SPI Flash Background",
                               "SPIm Flash",           "SPIm XFlash", "SPIm Flash Background"};
const char* const kUnlock[] = {"Parallel Flash", "SPI Flash", "SPI Flash Background", "SPIm Flash",
                               "SPIm Flash Background"};
const char* const kChecksumPrefixes[] = {"Parallel Flash", "SPI Flash",  "SPI MRAM",
                                         "SPI Flash Background", "SPIm Flash", "SPIm Flash Background"};

using Table = std::map<std::string, std::string>;

template <std::size_t N>
void AddAll(Table& t, const char* const (&prefixes)[N], const std::string& tail, const std::string& core)
{
    for (const char* p : prefixes)
        t.emplace(std::string(p) + tail, core);
}

// The long names of the flash operations and their core operations; the
// first row of the table that names a long name wins (emplace keeps it).
Table BuildTable()
{
    Table t;
    AddAll(t, kAll, " Program", "Program");
    AddAll(t, kNoBackground, " Refresh,Program", "Program");
    AddAll(t, kAll, " Program,Refresh", "Program,Refresh");
    AddAll(t, kAll, " Erase,Program,Verify", "Erase,Program,Verify");
    AddAll(t, kAll, " Refresh,Erase,Program,Verify", "Erase,Program,Verify");
    AddAll(t, kAll, " Program,Verify", "Program,Verify");
    AddAll(t, kAll, " Refresh,Program,Verify", "Program,Verify");
    AddAll(t, kAll, " Erase,Program,Verify,Refresh", "Erase,Program,Verify,Refresh");
    AddAll(t, kAll, " Program,Verify,Refresh", "Program,Verify,Refresh");
    AddAll(t, kAll, " Verify Only", "Verify Only");
    AddAll(t, kNoMram, " Erase All", "Erase All");
    AddAll(t, kUnlock, " Unlock Device", "Unlock Device");
    t.emplace("SPI Flash Set POWER2 Mode", "Set POWER2 Mode");
    t.emplace("Set POWER2 Mode", "Set POWER2 Mode");
    AddAll(t, kAll, " Blank Check", "Blank Check");
    AddAll(t, kNoBackground, " Disabled", "Disabled");
    AddAll(t, kAll, " Read and Save", "Read and Save");
    AddAll(t, kAll, " Calculate File Size Checksum", "Read and Save");
    AddAll(t, kAll, " Calculate Device Size Checksum", "Read and Save");
    t.emplace("Calculate File Size Checksum", "Read and Save");
    t.emplace("Calculate Device Size Checksum", "Read and Save");
    for (const char* n : {"SPI Erase Sector(s) Only", "Parallel Erase Sector(s) Only", "SPIm Erase Sector(s) Only"})
        t.emplace(n, "Erase Sector(s) Only");
    AddAll(t, kNoMram, " Erase Sector(s) Only", "Erase Sector(s) Only");
    for (const char* n : {"SPI Uploaded", "Parallel Uploaded", "SPI Flash Uploaded", "SPI MRAM Uploaded", "SPIm Uploaded",
                          "SPIm Flash Uploaded", "Parallel FLASH Uploaded"})
        t.emplace(n, "Uploaded");
    for (const char* n : {"SPI Flash Bypass", "SPI MRAM Bypass", "SPI Flash Background Bypass", "Parallel Flash Bypass",
                          "SPI Bypass", "SPIm Flash Bypass", "SPIm Flash Background Bypass", "SPIm Bypass",
                          "Parallel Bypass"})
        t.emplace(n, "Bypass");
    return t;
}

bool IsChecksumName(const std::string& name, const char* tail)
{
    if (name == tail)
        return true;
    for (const char* p : kChecksumPrefixes)
        if (name == std::string(p) + " " + tail)
            return true;
    return false;
}

std::string Stem(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string Format(const char* format, const std::string& text)
{
    std::vector<char> out(text.size() + 128);
    std::snprintf(out.data(), out.size(), format, text.c_str());
    return out.data();
}

} // namespace

std::string CoreOperation(const std::string& name, bool keepScan)
{
    static const Table table = BuildTable();
    if (const auto it = table.find(name); it != table.end())
        return it->second;
    if (!keepScan && IsScanInst(name.c_str()))
        return "Verify ID";
    return name;
}

bool IsFileSizeChecksum(const std::string& name)
{
    return IsChecksumName(name, "Calculate File Size Checksum");
}

bool IsDeviceSizeChecksum(const std::string& name)
{
    return IsChecksumName(name, "Calculate Device Size Checksum");
}

bool RunsWithoutData(const std::string& core)
{
    // Unlocking and the page mode touch no data either: without them here a
    // run of either with no stored size would pass the flash over unseen.
    for (const char* n :
         {"Read and Save", "Blank Check", "Erase Only", "Erase All", "Erase Sector(s) Only",
          "Calculate File Size Checksum", "Calculate Device Size Checksum", "Unlock Device", "Set POWER2 Mode"})
        if (core == n)
            return true;
    return false;
}

bool UsesData(const std::string& core)
{
    const char* o = core.c_str();
    return IsProgramInst(o) || IsProgramSecureInst(o) || IsVerifyOnlyInst(o);
}

WithoutData RunWithoutData(const std::string& core)
{
    if (RunsWithoutData(core))
        return WithoutData::kWholeDevice;
    if (IsBypassInst(core.c_str()))
        return WithoutData::kPassOver;
    // The scripts run these with no data at all.
    if (core == "Verify ID" || core == "Toggle_ProgramN")
        return WithoutData::kAsItIs;
    return WithoutData::kNotOffered;
}

std::string NotOfferedText(const std::string& flash, const std::string& operation)
{
    return "The flash " + flash + " offers no operation \"" + operation + "\".";
}

std::uint64_t DeviceBytes(std::uint32_t code)
{
    if (code == 512)
        return 0x10000;
    if (code == 513)
        return 0x4000000;
    return std::uint64_t{code} * 0x100000 / 8;
}

std::uint64_t RecordBytes(std::uint32_t code, const DeviceInfo* record)
{
    if (code == 512 || code == 513 || record == nullptr)
        return DeviceBytes(code);
    return std::uint64_t{record->GetFuseNumber()} * 0x100000 / 8;
}

namespace {

// Whether bytes of data from byte address base pass the device's end.
bool PassesEnd(std::uint64_t base, std::uint64_t size, std::uint32_t code)
{
    const std::uint64_t bits = (base + size) * 8;
    if (code == 512)
        return bits > 0x80000;
    if (code == 513)
        return bits > 0x20000007;
    return std::uint64_t{code} * 0x100000 < bits;
}

} // namespace

std::string SizeLimitText(std::uint64_t size, std::uint32_t code)
{
    if (!PassesEnd(0, size, code))
        return "";
    char text[160];
    if (code == 512)
        std::snprintf(text, sizeof text,
                      "\r\nData processing size %llu Bytes is bigger than selected device's memory size 65536 "
                      "Bytes.\r\n",
                      static_cast<unsigned long long>(size));
    else
        std::snprintf(text, sizeof text,
                      "\r\nData processing size %llu Bytes is bigger than selected device's memory size %llu "
                      "Bytes.\r\n",
                      static_cast<unsigned long long>(size), static_cast<unsigned long long>(DeviceBytes(code)));
    return text;
}

std::uint64_t SectorSize(std::uint32_t code, const DeviceInfo* record)
{
    if (code == 512 || record == nullptr || record->GetlistAddressRange().empty())
        return 0;
    const std::uint64_t bits = code == 513 ? 0x20000000ull : std::uint64_t{record->GetFuseNumber()} * 0x100000;
    return bits / (record->GetlistAddressRange().size() * 8);
}

bool FitAddressWindow(XcfFlashDevice& flash, const DeviceInfo* record)
{
    const std::uint32_t code = flash.GetDeviceSize();
    const std::uint64_t sector = SectorSize(code, record);
    if (sector == 0)
        return false;
    bool changed = false;
    const std::uint64_t size = flash.GetDataSize();
    if (PassesEnd(flash.GetAddressBase(), size, code)) {
        flash.SetAddressBase(0);
        changed = true;
    }
    const std::uint64_t blocks = size / sector + (size % sector != 0 ? 1 : 0);
    // The start of the last sector that holds data; no data keeps the base.
    std::uint64_t end = flash.GetAddressBase() + (blocks == 0 ? 0 : sector * (blocks - 1));
    if (end == 0)
        end = sector;
    if (flash.GetEndAddress() < end) {
        flash.SetEndAddress(static_cast<std::uint32_t>(end));
        changed = true;
    }
    return changed;
}

namespace {

// The reason the last image of this thread could not be made, and of which
// file: the invalid-file text of that file says it with its line.
struct ImageFailure {
    std::string file;
    std::string reason;
};
thread_local ImageFailure t_imageFailure;

} // namespace

Image MakeImage(const std::string& dataFile, const std::string& imagePath, unsigned& start)
{
    start = 0;
    t_imageFailure = {};
    int rc = 0;
    switch (IsITELAndMOTFile(dataFile.c_str())) {
    case 0: rc = HEX2BIN(dataFile.c_str(), &start, imagePath.c_str()); break;
    case 1: rc = MOT2BIN(dataFile.c_str(), &start, imagePath.c_str()); break;
    case 2: rc = TEKHEX2BIN(dataFile.c_str(), &start, imagePath.c_str()); break;
    default: return Image::kOwn;
    }
    if (rc == 0)
        return Image::kConverted;
    t_imageFailure = {dataFile, HexReadFailure()};
    svfgen::RemoveFile(imagePath);
    return Image::kFailed;
}

std::uint64_t ImageSize(const std::string& path)
{
    const std::size_t n = path.size();
    if (n >= 4 && (path.compare(n - 4, 4, ".rbt") == 0 || path.compare(n - 4, 4, ".RBT") == 0))
        return GetDataFileSize(path);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<std::uint64_t>(size);
}

std::string InvalidFileText(const std::string& path)
{
    std::string text = path + ": file is invalid or not supported in this version.\r\n";
    if (!t_imageFailure.reason.empty() && t_imageFailure.file == path)
        text += path + ": " + t_imageFailure.reason + ".\r\n";
    return text;
}

void ReportInvalidFile(tarkon::ShellContext& context, const std::string& path)
{
    const std::string text = InvalidFileText(path);
    DisplayMessage(context, text);
    tarkon::NoteRunEnding(context, text);
}

int ProtectedSectors(std::uint32_t fuses)
{
    const std::uint64_t bytes = (std::uint64_t{fuses} + 7) / 8;
    return static_cast<int>(bytes / 65536 + (bytes % 65536 != 0 ? 1 : 0));
}

namespace {

// The loader families' settings of the processor after a script of a
// direct-SPI loader was chosen.
void DirectLoaderOptions(tarkon::ShellContext& context, const ScriptChoice& choice, const char* family)
{
    if (IsRovip3Family(family))
        fnVgSetRovip3Device(1);
    else if (IsJuvo2Family(family))
        fnVgSetJuvo2Device(1);
    if (!choice.secure || context.g_pDeviceList == nullptr)
        return;
    if (const DeviceInfo* loader = context.g_pDeviceList->GetDeviceWithCodeName(choice.loader->GetName()))
        fnVgSetSectorProtection(ProtectedSectors(loader->GetFuseNumber()));
}

// The one-flash forms: the suffix and the SPI instruction of a direct-SPI
// loader by the chain device's access mode.
std::string DirectScript(const std::string& stem, int direct, const std::string& access)
{
    if (direct == 1) {
        fnVgSetVondraDevice(1);
        fnVgSetSPIInstruction("DB");
        return stem + "_Wembo_IP.svp";
    }
    if (access == "SPI2 Flash Programming") {
        fnVgSetSPIInstruction(direct == 4 ? "3E" : "3B");
        return stem + "_Wembo_IP.svp";
    }
    if (access == "SSPI Flash Programming" || access == "SSPI2 Flash Programming") {
        fnVgSetSPIInstruction(access == "SSPI Flash Programming" ? "FFFFFF2E" : "FFFFFFAE");
        fnVgSetSSPIMode(1);
        return stem + "_SSPI.svp";
    }
    fnVgSetSPIInstruction("3A");
    return stem + "_Wembo_IP.svp";
}

// A flash chain's flash: the SPI instruction by the flash's own operation.
void ChainDirectOptions(int direct, const std::string& operation)
{
    if (direct == 1) {
        fnVgSetVondraDevice(1);
        fnVgSetSPIInstruction("DB");
    } else if (IsSPImMode(operation.c_str())) {
        fnVgSetSPIInstruction(direct == 4 ? "3E" : "3B");
    } else {
        fnVgSetSPIInstruction("3A");
    }
}

std::string AdjustOneFlash(tarkon::ShellContext& context, const ScriptChoice& choice, const std::string& found)
{
    const char* flashFamily = choice.flashFamily.c_str();
    const char* loaderFamily = choice.loader != nullptr ? choice.loader->GetFamily() : nullptr;
    const bool fpga = IsFPGADevice(context, loaderFamily) != 0;
    const bool spi = choice.flashFamily.find("SPI") != std::string::npos;
    const int parallel = IsParallelFlashDevice(flashFamily);
    const int direct = IsDirectSPIDevice(loaderFamily);
    const std::string stem = Stem(found);
    if (parallel == 1 && fpga)
        return found.empty() ? context.g_strDatabaseDir + "/Flash/SPANSION_IP_Algo.svp" : found;
    if (parallel == 2 && !choice.weConnected)
        return stem + "_full.svp";
    if (spi && !choice.bsdlFile.empty())
        return stem + (choice.weConnected && choice.form != ScriptForm::kSvf ? "_Bscan.svp" : "_Bscan_full.svp");
    if (spi && fpga && direct > 0) {
        const std::string path = DirectScript(stem, direct, choice.accessMode);
        DirectLoaderOptions(context, choice, loaderFamily);
        return path;
    }
    if (spi && fpga)
        return stem + "_IP.svp";
    return found;
}

std::string AdjustChainFlash(tarkon::ShellContext& context, const ScriptChoice& choice, const std::string& found)
{
    const char* loaderFamily = choice.loader != nullptr ? choice.loader->GetFamily() : nullptr;
    const bool fpga = IsFPGADevice(context, loaderFamily) != 0;
    if (IsParallelFlashDevice(choice.flashFamily.c_str()) != 0 && fpga)
        return found.empty() ? context.g_strDatabaseDir + "/Flash/SPANSION_IP_Algo.svp" : found;
    if (choice.flashFamily.find("SPI") == std::string::npos || !fpga)
        return found;
    const int direct = IsDirectSPIDevice(loaderFamily);
    if (direct == 0)
        return Stem(found) + "_IP.svp";
    ChainDirectOptions(direct, choice.flashOperation);
    DirectLoaderOptions(context, choice, loaderFamily);
    return Stem(found) + "_Wembo_IP.svp";
}

} // namespace

int ChooseScript(tarkon::ShellContext& context, const ScriptChoice& choice, std::string& path)
{
    path.clear();
    const DeviceInfo* record =
        context.g_pDeviceList ? context.g_pDeviceList->GetDeviceWithCodeName(choice.flashName.c_str()) : nullptr;
    if (record == nullptr) {
        const std::string text = Format("\r\n\tFailed to match the device: %s\r\n", choice.flashName);
        DisplayMessage(context, text);
        tarkon::NoteRunEnding(context, text);
        return -1;
    }
    const std::string name = svfgen::Str(record->GetAlgTemplate());
    const std::string found = svfgen::FindTemplate(context, name);
    // Only a parallel flash behind an FPGA has a script to fall back on.
    const bool fallback = IsParallelFlashDevice(choice.flashFamily.c_str()) != 0 && choice.loader != nullptr &&
                          IsFPGADevice(context, choice.loader->GetFamily()) != 0;
    if (found.empty() && !fallback) {
        const std::string text = Format("\r\n\tFailed to read algorithm file: %s\r\n", name);
        DisplayMessage(context, text);
        tarkon::NoteRunEnding(context, text);
        return -1;
    }
    if (choice.form == ScriptForm::kChain) {
        path = AdjustChainFlash(context, choice, found);
        return 0;
    }
    fnVgSetSSPIMode(0);
    path = AdjustOneFlash(context, choice, found);
    return 0;
}

int CheckChangedDataFile(tarkon::ShellContext& context, const ChangedFile& change)
{
    const auto fail = [&](const std::string& text) {
        DisplayMessage(context, text);
        tarkon::NoteRunEnding(context, text);
        if (change.failureLine)
            DisplayMessage(context, kOperationFailed);
        return -1;
    };
    struct stat st {};
    if (change.dataFile.empty() || ::stat(change.dataFile.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return change.required ? fail(InvalidFileText(change.dataFile.empty() ? "(no data file)" : change.dataFile))
                               : 0;
    std::tm local{};
    localtime_r(&st.st_mtime, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%m/%d/%y %H:%M:%S", &local);
    const std::string now = svfgen::Trim(stamp);
    // An unchanged file whose size was never stored is measured all the
    // same: a size of 0 would pass the data over as if there were none.
    const bool unchanged = now == svfgen::Str(change.timeHolder->GetFileTime());
    if (unchanged && change.flash->GetDataSize() != 0)
        return 0;
    const std::string note = "\r\nNOTE: File " + change.dataFile +
                             "\r\n      has been modified. Using the modified file.\r\n\r\n";
    if (!unchanged && change.askFirst && !DisplayYesNoBox(context, note)) {
        WriteLogMessage(context, note + "   Answer: No\r\n\r\n");
        return -1;
    }
    if (!unchanged && change.askFirst)
        WriteLogMessage(context, note + "   Answer: Yes\r\n\r\n");
    if (!IsFileReadable(change.dataFile.c_str()))
        return fail(InvalidFileText(change.dataFile));
    unsigned start = 0;
    std::uint64_t size = 0;
    switch (MakeImage(change.dataFile, change.imagePath, start)) {
    case Image::kFailed: return fail(InvalidFileText(change.dataFile));
    case Image::kConverted: {
        size = ImageSize(change.imagePath);
        svfgen::RemoveFile(change.imagePath);
        char text[16];
        std::snprintf(text, sizeof text, "0x%.6X", start);
        if (change.record != nullptr)
            for (const std::string& entry : change.record->GetlistAddressRange())
                if (entry == text) {
                    change.flash->SetAddressBase(start);
                    break;
                }
        break;
    }
    case Image::kOwn: size = ImageSize(change.dataFile); break;
    }
    if (const std::string limit = SizeLimitText(size, change.flash->GetDeviceSize()); !limit.empty())
        return fail(limit);
    change.flash->SetDataSize(static_cast<std::uint32_t>(size));
    change.timeHolder->SetFileTime(now.c_str());
    if (change.stored)
        change.stored();
    return 0;
}

int RunScript(const ScriptRun& r)
{
    std::string tir, tdr, hir, hdr;
    // The processor takes sizes of 32 bits; a size the checks let through fits.
    const unsigned long size = static_cast<unsigned long>(r.dataSize);
    return fnVecScript(r.script.c_str(), r.dataFile.c_str(), r.output.c_str(), r.bsdlFile.c_str(), r.logFile.c_str(),
                       size, r.operation.c_str(), r.programDir.c_str(), r.comment.c_str(), true, r.live, r.tirLength,
                       tir.data(), r.tdrLength, tdr.data(), r.hirLength, hir.data(), r.hdrLength, hdr.data(),
                       r.parsers[0], r.parsers[1], r.parsers[2], r.startReset, r.endReset, r.tckDelay,
                       r.busyConnected, r.deviceId, r.continueOnError, r.addressBase, r.endAddress, r.deviceSize,
                       r.reinitialize);
}

std::string ProcessorFailureText()
{
    const char* error = fnVgGetErrorMessage();
    std::string out;
    for (const char* p = error ? error : ""; *p != '\0'; ++p) {
        if (*p == '\n')
            out += "\r\n";
        else
            out += *p;
    }
    return out + "\r\n";
}

std::string RunTimeText(const char* label, long long seconds)
{
    char text[96];
    std::snprintf(text, sizeof text, "\r\n\t%s time: %02lld hrs %02lld min, %02lld sec.", label, seconds / 3600,
                  seconds % 3600 / 60, seconds % 60);
    return text;
}

} // namespace flashprep

#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "rules/OperationRules.h"

namespace flashprep {

namespace {

bool UsesDataFile(const char* op)
{
    return IsProgramInst(op) || IsProgramSecureInst(op) || IsVerifyOnlyInst(op);
}

// The data of one flash of the copy: a changed file's time taken over, its
// image made and measured. 0, or -1 after the message.
int PrepareTurboData(tarkon::ShellContext& context, XcfFlashDevice& flash, std::size_t index, TurboChain& turbo)
{
    const std::string file = svfgen::Str(flash.GetFile());
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return 0;
    std::tm local{};
    localtime_r(&st.st_mtime, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%m/%d/%y %H:%M:%S", &local);
    const std::string now = svfgen::Trim(stamp);
    const auto invalid = [&] {
        DisplayMessage(context, InvalidFileText(file));
        DisplayMessage(context, kOperationFailed);
        return -1;
    };
    if (now != svfgen::Str(flash.GetFileTime())) {
        if (!IsFileReadable(file.c_str()))
            return invalid();
        flash.SetFileTime(now.c_str());
    }
    // One image per flash: a shared name would leave every flash the last
    // flash's data.
    const std::string image = turbo.imageDir + "/tmpBitstream" + std::to_string(index) + ".bit";
    unsigned start = 0;
    std::uint64_t size = 0;
    switch (MakeImage(file, image, start)) {
    case Image::kFailed: return invalid();
    case Image::kConverted:
        turbo.images.push_back(image);
        size = ImageSize(image);
        break;
    case Image::kOwn: size = ImageSize(file); break;
    }
    if (const std::string limit = SizeLimitText(size, flash.GetDeviceSize()); !limit.empty()) {
        DisplayMessage(context, limit);
        DisplayMessage(context, kOperationFailed);
        return -1;
    }
    flash.SetDataSize(static_cast<std::uint32_t>(size));
    if (!turbo.images.empty() && turbo.images.back() == image)
        flash.SetFile(image.c_str());
    return 0;
}

} // namespace

int PrepareTurboChain(tarkon::ShellContext& context, const XcfFPGALoader& loader, XcfFlashChain& copy,
                      TurboChain& turbo)
{
    for (int i = 0; i < copy.GetDeviceCount(); ++i) {
        XcfFlashDevice* flash = copy.GetDevice(i);
        if (flash == nullptr)
            return -1;
        // The chain run reads each flash's operation: its core operation.
        const std::string op = CoreOperation(svfgen::Str(flash->GetOperation()), true);
        flash->SetOperation(op.c_str());
        if (IsBypassInst(op.c_str()))
            continue;
        ScriptChoice choice;
        choice.form = ScriptForm::kChain;
        choice.flashName = svfgen::Str(flash->GetName());
        choice.flashFamily = svfgen::Str(flash->GetFamilyName());
        choice.loader = loader.GetCPLDDeviceInfo();
        choice.flashOperation = op;
        choice.secure = flash->IsSecure();
        std::string script;
        if (ChooseScript(context, choice, script) < 0)
            return -1;
        flash->SetAlgTemplate(script.c_str());
        // A flash that is to be written or compared needs readable data:
        // without it the run would program it with nothing.
        if (UsesDataFile(op.c_str()) && !IsFileReadable(svfgen::Str(flash->GetFile()))) {
            const std::string named = svfgen::Str(flash->GetFile());
            DisplayMessage(context, InvalidFileText(named.empty() ? "(no data file)" : named));
            DisplayMessage(context, kOperationFailed);
            return -1;
        }
        const bool data = !svfgen::Empty(flash->GetFile()) && (turbo.forSvf || UsesDataFile(op.c_str()));
        if (data && PrepareTurboData(context, *flash, static_cast<std::size_t>(i), turbo) < 0)
            return -1;
        const DeviceInfo* record =
            context.g_pDeviceList ? context.g_pDeviceList->GetDeviceWithCodeName(flash->GetName()) : nullptr;
        if (const std::string limit = SizeLimitText(flash->GetDataSize(), flash->GetDeviceSize()); !limit.empty()) {
            DisplayMessage(context, limit);
            DisplayMessage(context, kOperationFailed);
            return -1;
        }
        FitAddressWindow(*flash, record);
    }
    return 0;
}

} // namespace flashprep
