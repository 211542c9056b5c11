/*
 * Turns the stored texts of the cable section into usable values, reading the store afresh on each
 * call and putting defaults in place of unusable texts without writing them back.
 */
#include "programs/tarkon/cablescan/PortCableSettings.h"

#include <cstdio>
#include <cstdlib>

#include "programs/tarkon/shell/settings/SettingsStore.h"

namespace dialogs {

std::string ReadPortCableSetting(tarkon::ShellContext& context, const char* key)
{
    return tarkon::ReadSetting(context, kPortCableSection, key);
}

void WritePortCableSetting(tarkon::ShellContext& context, const char* key, const std::string& value)
{
    tarkon::WriteSetting(context, kPortCableSection, key, value);
}

std::string ReadCableSetting(tarkon::ShellContext& context)
{
    std::string cable = ReadPortCableSetting(context, kKeyCable);
    return cable.empty() ? kCableBrenvok : cable;
}

std::string ReadPortSetting(tarkon::ShellContext& context)
{
    std::string port = ReadPortCableSetting(context, kKeyPort);
    return port.empty() ? kDefaultPort : port;
}

bool ReadFlagSetting(tarkon::ShellContext& context, const char* key)
{
    return ReadPortCableSetting(context, key) == "TRUE";
}

int ReadBaudRateSetting(tarkon::ShellContext& context)
{
    const std::string text = ReadPortCableSetting(context, kKeyBaudRate);
    char* end = nullptr;
    const long rate = std::strtol(text.c_str(), &end, 10);
    // Text after the digits is ignored, so "9600x" gives 9600, while zero, negative and
    // overflowing numbers take the default.
    if (text.empty() || end == text.c_str() || rate <= 0 || rate > 10000000)
        return kDefaultBaudRate;
    return static_cast<int>(rate);
}

std::string FormatText(const char* format, const std::string& value)
{
    const int size = std::snprintf(nullptr, 0, format, value.c_str());
    // An empty result counts like an error here and returns the format unfilled.
    if (size <= 0)
        return format;
    // The extra byte holds the terminator snprintf writes: "[%s]" with "USB" measures 5, needs 6
    // and is cut back to 5.
    std::string out(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, value.c_str());
    out.resize(static_cast<size_t>(size));
    return out;
}

} // namespace dialogs
