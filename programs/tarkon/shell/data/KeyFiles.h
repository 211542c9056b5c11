#pragma once

#include <string>

class DeviceInfo;

namespace tarkon {

struct ShellContext;

// The password of key files saved without one of the user's: a setting
// shared with the key-file writers (section "Key File", entry "Default
// Password"), with this value when unset.
inline constexpr const char* kKeyFileSection = "Key File";
inline constexpr const char* kDefaultPasswordEntry = "Default Password";
inline constexpr const char* kBuiltInKeyFilePassword = "QUOLDRAXPYN";
std::string DefaultKeyFilePassword(ShellContext& context);

} // namespace tarkon

// Reads the 128-bit encryption key of a key file (".bek") enciphered under
// password (null or empty: the default password). On success key and
// keyCopy hold the key of bytes 16-31 as 32 upper-case hexadecimal digits
// (for a device of a Dunor family, key holds the second key of bytes
// 48-63) and mode the low four bits of the format byte; 0. Every failure
// gives -1 after its message (through DisplayMessage; no key ever reaches
// a message). A null path or device gives -1 at once.
int LoadEncryptionKeyFile(tarkon::ShellContext& context, const char* path, const char* password, DeviceInfo* device,
                          std::string& key, std::string& keyCopy, int* mode);

// The same container holding a 64-bit flash protection key: key gets 16
// hexadecimal digits, mode the low four bits of byte 24.
int LoadFlashProtectionKeyFile(tarkon::ShellContext& context, const char* path, const char* password,
                               std::string& key, int* mode);
