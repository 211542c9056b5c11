/*
 * Fills in the parts of an imported device that come from the database and from its data file: the
 * bypass register, the file's time and checksum, and the option defaults. Each function writes
 * straight into the device it is given. Unreadable files end up as empty texts, not as errors, so
 * an import goes on without its data files.
 */
#include <cstdio>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <string>

#include "base/Blanks.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/shell/import/LegacyImport.h"
#include "rules/FamilyRules.h"

namespace tarkon {

namespace {

// A null text equals nothing; without the test, building the string from it would be undefined.
bool Is(const char* text, const char* expected)
{
    return text && std::string(text) == expected;
}

} // namespace

std::string DataFileTimeText(const std::string& file)
{
    // The error-code overloads report a failed file access here instead of throwing, and each
    // failure yields an empty text.
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec))
        return {};
    const auto stamp = std::filesystem::last_write_time(file, ec);
    if (ec)
        return {};
    const std::time_t t =
        std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(stamp));
    std::tm local{};
    if (!localtime_r(&t, &local))
        return {};
    char text[64];
    const std::size_t n = std::strftime(text, sizeof text, "%m/%d/%y %H:%M:%S", &local);
    return std::string(bkit::Trim(std::string_view(text, n)));
}

void ApplyLegacyBypass(const DeviceList& db, XcfChainDev& device, const DeviceInfo& info, bool familyInstruction,
                       bool customPattern, bool wideFamily)
{
    const int length = info.GetIRLength();
    // All ones is the starting value and stays if nothing better is found: a length of 8 gives
    // "11111111", a length of 0 or less an empty string.
    std::string instruction(length > 0 ? static_cast<std::size_t>(length) : 0, '1');
    const char* family = info.GetFamily();
    // A "Custom" device with customPattern set takes its own pattern regardless of
    // familyInstruction, and never the family's.
    if (!customPattern || !Is(family, "Custom")) {
        const char* fromFamily = db.GetBypassInstwfamilyName(family);
        if (familyInstruction && fromFamily && *fromFamily)
            instruction = fromFamily;
    } else if (const char* own = info.GetInstructionBypassPattern(); own && *own) {
        instruction = own;
    }
    XcfDevBypass* bypass = device.GetByPass();
    bypass->SetInstrLen(length);
    bypass->SetInstr(instruction.data());
    const bool wide = wideFamily && IsZelmoPlusFamily(family) != 0;
    std::string value = wide ? "00" : "0";
    bypass->SetBypassLen(wide ? 2 : 1);
    bypass->SetBypassVal(value.data());
}

void ApplyDataFileStamp(XcfChainDev& device, const std::string& file)
{
    // Time and checksum are independent: a file without a readable checksum still gets its time.
    device.SetFileTime(DataFileTimeText(file).c_str());
    unsigned long checksum = 0;
    if (file.empty() || Jedec_read_Checksum(file.c_str(), checksum) < 0) {
        device.SetJedecChecksum("");
        return;
    }
    char text[32];
    // Padded to at least four digits: 0x1F becomes "0x001F".
    std::snprintf(text, sizeof text, "0x%04lX", checksum);
    device.SetJedecChecksum(text);
}

void ApplyLegacyOptionDefaults(const DeviceList* db, XcfChainDev& device, bool setReinitialize)
{
    XcfDevOption* options = device.GetDeviceOption();
    options->SetIOState(0, "HighZ");
    options->SetAutoIncrement(0);
    options->SetTCKFrequency(1.0f);
    options->SetSVFProcessor("Tarkon");
    options->SetSVFVendor("JTAG STANDARD");
    options->SetUSERCODE("");
    // The family must already be set on the device; without a database or family, the option keeps
    // its value.
    if (setReinitialize && db && device.GetFamily())
        options->SetReinitialize(db->GetReInitializewfamilyName(device.GetFamily()) ? 1 : 0);
    options->SetOverrideUES(1);
}

} // namespace tarkon
