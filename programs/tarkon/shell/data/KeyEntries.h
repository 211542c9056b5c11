#pragma once

#include <optional>
#include <string>

class SecurityOption;

namespace tarkon {

// Choices of the "Erase Feature Row Options" dialog.
enum FeatureRowLock : int { kLockedByEncryptionKey = 0, kLockedByProtectKey = 1, kNoFeatureRowLock = 2 };

// "Flash Protection Key Setup": the typed key and its display format.
struct ProtectKeyEntry {
    std::string key;
    int display = 0;
};

// "Entering Encryption Key": the typed key and its settings.
struct EncryptionKeyEntry {
    std::string key;
    int version = 0;
    int display = 0;
    int lock = 0;
    std::string keyFile;
    std::string keyFilePassword;
};

// What a key dialog shows when it opens. An empty key leaves the dialog's
// own; a key fills both the key and the re-entered key.
struct ProtectKeyPreset {
    std::string key;
    std::optional<int> display;
};

struct EncryptionKeyPreset {
    std::string key;
    std::optional<int> display;
    bool lock = false;
    // The built-in default key is shown.
    bool defaultKey = false;
    std::string lockConfirmation;
};

// The key dialogs that only a window can show (the engine's runs and the
// device dialogs ask them). None: the dialog was not closed with its OK
// button.
class KeyDialogs {
public:
    virtual ~KeyDialogs() = default;
    virtual std::optional<int> EraseFeatureRowOptions(const std::string& family) = 0;
    virtual std::optional<ProtectKeyEntry> FlashProtectKey(const std::string& device, const std::string& operation) = 0;
    virtual std::optional<EncryptionKeyEntry> EncryptionKey(const std::string& device,
                                                            const std::string& operation) = 0;
    // The same dialogs opened with what they show first; a dialog that
    // shows no presets opens as above.
    virtual std::optional<ProtectKeyEntry> FlashProtectKey(const std::string& device, const std::string& operation,
                                                           const ProtectKeyPreset& preset)
    {
        (void)preset;
        return FlashProtectKey(device, operation);
    }
    virtual std::optional<EncryptionKeyEntry> EncryptionKey(const std::string& device, const std::string& operation,
                                                            const EncryptionKeyPreset& preset)
    {
        (void)preset;
        return EncryptionKey(device, operation);
    }
};

// Stores what the "Entering Encryption Key" dialog gave: the key in its
// stored form (the last round key first for a Dunor-family device with
// version 0, whose typed key is also kept as the original key unless a key
// file was named), its version, display, lock and key file. Returns the
// stored key.
std::string StoreEncryptionKeyEntry(SecurityOption& option, const EncryptionKeyEntry& entry, bool dunorFamily);

} // namespace tarkon
