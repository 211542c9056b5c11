#pragma once

#include <string>

namespace tarkon {

// What the update server's version file offers: the version and the
// installer's file name ("Engineer:"/"EngFile:" for engineering builds,
// else "Version:"/"Filename:"), each the text between the first two double
// quotes after its key.
struct AvailableVersion {
    std::string version;
    std::string installer;
};
// False when a key or its quotes are missing, a value is longer than 259
// characters, or the installer is no plain file name (it is saved under it).
bool ParseVersionFile(const std::string& text, const std::string& runningVersion, AvailableVersion& available);

// True when available is a later version than running: dot-separated
// numbers compared as numbers, a part that is no number by its text.
bool IsNewerVersion(const std::string& running, const std::string& available);

// The About button that checks for updates shows in engineering and test
// builds only.
bool OffersAutoUpdate(const std::string& runningVersion);

// The maker's web site and the update server's base address, where the
// settings "Support"/"Web Site" and "Update Address" name none.
inline constexpr const char* kDefaultWebSite = "http://www.brenvok.example";
inline constexpr const char* kDefaultUpdateAddress = "http://www.brenvok.example:8000/qor/download/pc";

} // namespace tarkon
