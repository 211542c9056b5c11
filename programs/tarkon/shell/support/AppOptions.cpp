/*
 * Translates the user's options between small numbers or flags and the text kept in the settings,
 * and lets go of the cable for other programs. Each reader and writer pair must agree on section,
 * key and spelling, and the readers turn unknown text into a default instead of failing. The lock
 * wait goes further than the settings: it also reaches the registry switch and the cable engine.
 */
#include "programs/tarkon/shell/support/AppOptions.h"

#include <cctype>
#include <cstdint>

#include "cable/CableLink.h"
#include "platform/system/UsbAccess.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"

namespace tarkon {
namespace {

// Must stay equal to the number SetCableLockWait stores as text under "Max Delay Time".
constexpr unsigned kMutexWaitOn = 1000000;

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

int ReadAutoScanMode(ShellContext& context)
{
    const std::string scan = ReadSetting(context, "AutoScan Options", "LimitedScan");
    // The key asks whether the scan is limited, so "No" means the full scan, 1. Anything else but
    // "Custom", an empty value included, gives 0.
    return scan == "No" ? 1 : scan == "Custom" ? 2 : 0;
}

void WriteAutoScanMode(ShellContext& context, int mode)
{
    WriteSetting(context, "AutoScan Options", "LimitedScan", mode == 1 ? "No" : mode == 2 ? "Custom" : "Yes");
}

// The last rule that fires decides; a value other than empty or "TRUE"
// leaves the mode as it was.
int ReadUesDisplayMode(ShellContext& context)
{
    struct Rule {
        const char* key;
        int mode;
    };
    int mode = 1;
    // The order matters: with HexaDecimal "FALSE", ASCII "TRUE" and Decimal empty, the mode goes
    // 1, 2 and back to 1. The writer therefore stores all three keys, with "FALSE" for those not
    // chosen.
    for (const Rule& r : {Rule{"HexaDecimal", 1}, Rule{"ASCII", 2}, Rule{"Decimal", 3}}) {
        const std::string v = ReadSetting(context, "DisplayUES Options", r.key);
        if (v.empty())
            mode = 1;
        else if (v == "TRUE")
            mode = r.mode;
    }
    return mode;
}

void WriteUesDisplayMode(ShellContext& context, int mode)
{
    const auto put = [&](const char* key, bool on) { WriteSetting(context, "DisplayUES Options", key, on ? "TRUE" : "FALSE"); };
    if (mode == 2) {
        put("ASCII", true);
        put("HexaDecimal", false);
        put("Decimal", false);
    } else {
        // A mode other than 2 or 3 is stored as hexadecimal.
        put("HexaDecimal", mode != 3);
        put("ASCII", false);
        put("Decimal", mode == 3);
    }
}

bool ReadMonitorConnection(ShellContext& context)
{
    return ReadSetting(context, "Port and Cable Setting", "Monitor Connection") == "TRUE";
}

void WriteMonitorConnection(ShellContext& context, bool on)
{
    WriteSetting(context, "Port and Cable Setting", "Monitor Connection", on ? "TRUE" : "FALSE");
}

void SetCableLockWait(ShellContext& context, bool on)
{
    WriteMutexSwitch(context, on ? 1 : 0);
    WriteSetting(context, "Mutex Setting", "Max Delay Time", on ? "1000000" : "0");
    fnSetMaxMutexDelay(on ? kMutexWaitOn : 0);
    if (!on)
        fnReleaseMutex();
}

bool ReadCableLockWait(ShellContext& context)
{
    // Starts as on, so the wait counts as enabled if the read leaves the value untouched.
    std::uint32_t value = 1;
    ReadMutexSwitch(context, value);
    return value != 0;
}

void ReleaseCable(ShellContext& context, CableRelease how)
{
    if (how == CableRelease::kNone)
        return;
    const std::string cable = ReadSetting(context, "Port and Cable Setting", "Cable");
    const bool usb = cable == "USB" || cable == "USB2";
    // With kByCable, "USB2" frees only the USB side, and a setting other than "USB" or "USB2",
    // even an empty one, only the parallel port driver; kAll does both.
    if ((how == CableRelease::kAll || usb) && fnGetUSBSupport())
        fnDisableUSBSupport();
    if (how == CableRelease::kAll || !usb)
        fnDisableNTDriver();
}

bool IsImportFile(const std::string& path)
{
    const std::string lower = Lower(path);
    const auto endsWith = [&](const char* s) {
        const std::string suffix(s);
        // The strict comparison keeps the subtraction from wrapping and refuses a bare suffix:
        // "A.DLD" passes, ".dld" does not.
        return lower.size() > suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    return endsWith(".dld") || endsWith(".wch");
}

std::string CableRulesInstructions(const std::string& programDir)
{
    const std::string rules = platform::InstalledCableRules(programDir);
    return "On Linux the download cables need no driver. To let your user open USB cables, install the udev\r\n"
           "rules once (" + rules + ") into " + platform::UdevRulesFolders().front() + ":\r\n" +
           platform::CableRulesInstallSteps(rules, platform::UdevRulesFolders().front()) +
           "Parallel-port cables need the ppdev module (sudo modprobe ppdev) and the group that owns\r\n"
           "/dev/parport0 (usually lp). qordriverinstl checks both.\r\n";
}

} // namespace tarkon
