// The user's ini settings: any file, read and asked for every kind of value.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/system/Settings.h"

// Loads the input as a settings file, asks for fixed section and key pairs in several types, then
// gives the whole input to the static parsers. An input that does not load reaches neither step.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::Settings settings;
    if (!settings.Load(fuzz::WriteInput("Tarkon.ini", data, size)))
        return 0;
    for (const char* section : {"", "Cable", "cable", "Options"})
        for (const char* key : {"Port", "Speed", "Frequency", "Enabled", "Name", "x"}) {
            // Each pair is read as every type here, so a stored 300 fits the int read but is out
            // of range for uint8_t.
            settings.Get<int>(section, key, 0);
            settings.Get<std::int64_t>(section, key, 0);
            settings.Get<std::uint8_t>(section, key, 0);
            settings.Get<std::uint64_t>(section, key, 0);
            settings.Get<double>(section, key, 0.0);
            settings.Get<float>(section, key, 0.0f);
            settings.Get<bool>(section, key, false);
            settings.Get(section, key, "");
        }
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::Settings::ParseBool(text);
    platform::Settings::ParseSigned(text);
    platform::Settings::ParseUnsigned(text);
    platform::Settings::ParseDouble(text);
    return 0;
}
