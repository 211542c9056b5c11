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

// The flash protection key the key dialog offers when none is stored: a
// setting beside the default password ("Default Protection Key"), this
// value when unset.
inline constexpr const char* kDefaultProtectKeyEntry = "Default Protection Key";
inline constexpr const char* kBuiltInProtectKey = "A3D0917BE62C58F1";
std::string DefaultFlashProtectKey(ShellContext& context);

// The refusal of the key file password dialog's OK (empty: it closes): the
// password typed once (reading a file) or twice (writing one).
std::string KeyFilePasswordProblem(const std::string& password, const std::string& again, bool singleEntry);

// Key formats a file records in the top two bits of its format byte.
inline constexpr int kKeyFormHex = 1;   // 01 (and 10)
inline constexpr int kKeyFormAscii = 0; // 00

} // namespace tarkon

// Reads the 128-bit encryption key of a key file (".bek") enciphered under
// password (null or empty: the default password). On success key and
// keyCopy hold the key of bytes 16-31 as 32 upper-case hexadecimal digits
// (for a device of a Dunor family, key holds the key's last round key of
// bytes 48-63; a file written for another family holds none there, and the
// last round key is then computed from the key) and mode the low four bits
// of the format byte; 0. Every failure gives -1 after its message (in a box
// and the log; no key ever reaches a message). A null path or device gives
// -1 at once.
int LoadEncryptionKeyFile(tarkon::ShellContext& context, const char* path, const char* password, DeviceInfo* device,
                          std::string& key, std::string& keyCopy, int* mode, int* form = nullptr);
// The same for a device known only by whether its family is a Dunor family.
int LoadEncryptionKeyFile(tarkon::ShellContext& context, const char* path, const char* password, bool dunor,
                          std::string& key, std::string& keyCopy, int* mode, int* form = nullptr);

// The checks of a key file (either kind) that need no password: its CRC,
// that it opens and that it has a header. 0 when the password may be
// asked for; -1 after the same message the loaders give.
int CheckKeyFile(tarkon::ShellContext& context, const char* path);
// The same container holding a 64-bit flash protection key: key gets 16
// hexadecimal digits, mode the low four bits of byte 24. form, when given,
// takes the top two bits of the format byte (kKeyFormAscii: typed as ASCII).
int LoadFlashProtectionKeyFile(tarkon::ShellContext& context, const char* path, const char* password,
                               std::string& key, int* mode, int* form = nullptr);

// Whether a key file may be saved at path, asked before the password: a
// file in use (the chain, a data file, the suite's settings or logs) is
// refused in a box in the door's words, then an existing file is replaced
// only after a Yes. False when the save must not go on.
bool KeyFileTargetAccepted(tarkon::ShellContext& context, const std::string& path);

// Writes key (hexadecimal digits; a shorter key is a right-aligned number)
// into a key file at path under password (null or empty: the default
// password), with the format byte (0x44 hexadecimal, 0x04 ASCII) and the
// device name in its header. The file is replaced only once it is whole.
// 0 after the success box and log line; -1 after the failure's box.
int SaveFlashProtectionKeyFile(tarkon::ShellContext& context, const char* path, const std::string& key, int format,
                               const std::string& device, const char* password);

// The same for a 128-bit encryption key (format 0x41 hexadecimal, 0x01
// ASCII). For a device of a Dunor family (dunor) the last round key of the
// key's AES expansion is stored beside it.
int SaveEncryptionKeyFile(tarkon::ShellContext& context, const char* path, const std::string& key, int format,
                          const std::string& device, bool dunor, const char* password);
