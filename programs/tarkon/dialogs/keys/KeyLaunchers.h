#pragma once

#include <memory>
#include <string>

#include "programs/tarkon/shell/data/KeyEntries.h"

class DeviceInfo;
class SecurityOption;

namespace tarkon {
struct ShellContext;
}

namespace dialogs {

// What the key launchers of the device dialogs work with: the key dialogs,
// the device (its record, the name the dialogs show, its family) and the
// operation the keys are for.
struct KeyLaunch {
    tarkon::ShellContext& context;
    tarkon::KeyDialogs& dialogs;
    DeviceInfo* device;
    std::string shownName;
    std::string family;
    std::string operation;
    // The programmer stores the key of "Set Key Fuses with Hashing ON" as
    // the key handler scrambles it.
    bool hashesKeyFuses = false;
};

// The security key shown for key-fuse operations until the user has one of
// his own: a setting ("Encryption", "Default Security Key"), this value when
// unset.
inline constexpr const char* kBuiltInSecurityKey = "7E19C0A4B3F25D68E9A1074BC6D382F5";
std::string DefaultSecurityKey(tarkon::ShellContext& context);

// What the encryption key dialog opens with: the working option's key (from
// its key file, its original key, or for a family that is not a Dunor family
// the shown form of its stored key), the default key for key-fuse
// operations, and the confirmed lock for the operations that lock the key.
tarkon::EncryptionKeyPreset EncryptionKeyPresetFor(const KeyLaunch& launch, const SecurityOption* option);

// "Flash Protection Key Setup" over the working option. OK with a key
// replaces the option by a new one holding the key (and the security key,
// when the operation needs one too); an empty key is no key and changes
// nothing. True when the option was replaced.
bool LaunchProtectionKey(const KeyLaunch& launch, std::unique_ptr<SecurityOption>& option);

// "Erase Feature Row Options" for an erase of the feature row, the
// protection key first for a family and operation that need one, then
// "Entering Encryption Key". The new option keeps the protection key of
// a Dunor or Juvo2 family device. True when a key was entered (the option
// may change without one: an erase of a feature row that had no lock).
// protectionTaken, when given, tells whether the protection key asked on
// the way was entered, so that a caller keeps it when the encryption key
// is then cancelled.
bool LaunchEncryptionKey(const KeyLaunch& launch, std::unique_ptr<SecurityOption>& option,
                         bool* protectionTaken = nullptr);

} // namespace dialogs
