#include "programs/tarkon/dialogs/keys/KeyLaunchers.h"

#include "bitstream/CAES.h"
#include "chain/XcfDevOption.h"
#include "programs/tarkon/shell/data/KeyFiles.h"
#include "programs/tarkon/shell/data/KeyForm.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace dialogs {

namespace {

constexpr std::size_t kProtectKeyBytes = 8;
constexpr std::size_t kSecurityKeyBytes = 16;
constexpr int kEraseFeatureRow = 5;
constexpr int kKeyFuses = 2;

std::string Text(const char* text) { return text ? text : ""; }

// Operations that lock the key: the dialog opens with the lock confirmed.
bool LocksTheKey(const std::string& op)
{
    return op == "Manufacturing Program Lock Fuses" || op == "Manufacturing Program dummy Lock Fuses" ||
           op == "Security Program Key Lock";
}

bool ProtectFamily(const std::string& family)
{
    return IsDunorFamily(family.c_str()) || IsJuvo2Family(family.c_str());
}

} // namespace

std::string DefaultSecurityKey(tarkon::ShellContext& context)
{
    const std::string configured = tarkon::ReadSetting(context, "Encryption", "Default Security Key");
    return configured.empty() ? std::string(kBuiltInSecurityKey) : configured;
}

tarkon::EncryptionKeyPreset EncryptionKeyPresetFor(const KeyLaunch& launch, const SecurityOption* option)
{
    tarkon::EncryptionKeyPreset preset;
    const bool dunor = IsDunorFamily(launch.family.c_str()) != 0;
    if (option) {
        preset.display = option->GetSecurityKeyDisplay();
        preset.lock = option->GetSecurityLock();
        // The file's key as it was typed; a Dunor device's last round key
        // is no key to show.
        std::string fromFile;
        if (!Text(option->GetBEKFileName()).empty()) {
            std::string programmed;
            int version = 0;
            if (LoadEncryptionKeyFile(launch.context, option->GetBEKFileName(), option->GetBEKFilePassword(),
                                      launch.device, programmed, fromFile, &version) < 0)
                fromFile.clear();
        }
        if (!fromFile.empty())
            preset.key = fromFile;
        else if (!Text(option->GetOriginalSecurityKey()).empty())
            preset.key = Text(option->GetOriginalSecurityKey());
        else if (!dunor && !Text(option->GetSecurityKey()).empty())
            // A Dunor key may be stored as its last round key, which cannot be shown again.
            preset.key = tarkon::StoredKeyForm(Text(option->GetSecurityKey()), kSecurityKeyBytes, false);
    } else if (IsSecurityInst(launch.operation.c_str()) == kKeyFuses) {
        preset.display = 1;
        preset.key = DefaultSecurityKey(launch.context);
        preset.defaultKey = true;
    }
    if (LocksTheKey(launch.operation)) {
        preset.lock = true;
        preset.lockConfirmation = "yes";
    }
    return preset;
}

bool LaunchProtectionKey(const KeyLaunch& launch, std::unique_ptr<SecurityOption>& option)
{
    tarkon::ProtectKeyPreset preset;
    if (option && !Text(option->GetProtectKey()).empty()) {
        preset.display = option->GetSecurityKeyDisplay();
        // The stored form is the typed key reversed; reversing again gives it back.
        preset.key = tarkon::StoredKeyForm(Text(option->GetProtectKey()), kProtectKeyBytes, false);
    }
    const std::optional<tarkon::ProtectKeyEntry> entry =
        launch.dialogs.FlashProtectKey(launch.shownName, launch.operation, preset);
    // An empty key is no key: its stored all-zero form would be programmed.
    if (!entry || entry->key.empty())
        return false;
    std::string securityKey;
    std::string original;
    if (option && IsOperationNeedEncryptKey(launch.operation.c_str()) && !Text(option->GetSecurityKey()).empty()) {
        securityKey = Text(option->GetSecurityKey());
        original = Text(option->GetOriginalSecurityKey());
    }
    option = std::make_unique<SecurityOption>();
    option->SetSecurityKey(securityKey.c_str());
    if (!original.empty())
        option->SetOriginalSecurityKey(original.c_str());
    option->SetProtectKey(tarkon::StoredKeyForm(entry->key, kProtectKeyBytes, false).c_str());
    option->SetSecurityKeyDisplay(entry->display);
    return true;
}

bool LaunchEncryptionKey(const KeyLaunch& launch, std::unique_ptr<SecurityOption>& option, bool* protectionTaken)
{
    if (protectionTaken)
        *protectionTaken = false;
    const char* op = launch.operation.c_str();
    const bool dunor = IsDunorFamily(launch.family.c_str()) != 0;
    const bool protect = ProtectFamily(launch.family) && IsOperationNeedFlashProtect(op);
    if (IsSecurityInst(op) == kEraseFeatureRow) {
        const std::optional<int> choice = launch.dialogs.EraseFeatureRowOptions(launch.family);
        if (!choice)
            return false;
        option = std::make_unique<SecurityOption>();
        if (*choice == tarkon::kLockedByProtectKey)
            return LaunchProtectionKey(launch, option);
        if (*choice == tarkon::kNoFeatureRowLock) {
            option->SetProtectKeyOption(true);
            option->SetProtectKey("");
            option->SetSecurityKey("");
            option->SetOriginalSecurityKey("");
            return false;
        }
    }
    if (protect && LaunchProtectionKey(launch, option) && protectionTaken)
        *protectionTaken = true;
    const std::optional<tarkon::EncryptionKeyEntry> entry =
        launch.dialogs.EncryptionKey(launch.shownName, launch.operation, EncryptionKeyPresetFor(launch, option.get()));
    if (!entry || entry->key.empty())
        return false;
    std::string protectKey;
    bool protectOption = false;
    if (option) {
        // A Juvo2 device keeps its protection key as a Dunor device does.
        if (protect && !option->GetProtectKeyOption())
            protectKey = Text(option->GetProtectKey());
        protectOption = option->GetProtectKeyOption();
    }
    option = std::make_unique<SecurityOption>();
    tarkon::EncryptionKeyEntry typed = *entry;
    if (launch.hashesKeyFuses && launch.operation == "Set Key Fuses with Hashing ON") {
        CKHandler handler(tarkon::KeyBytes(typed.key, kSecurityKeyBytes));
        handler.begin(100);
        static const char kDigits[] = "0123456789ABCDEF";
        typed.key.clear();
        for (std::size_t i = 0; i < kSecurityKeyBytes; ++i) {
            typed.key += kDigits[handler.getValue()[i] >> 4];
            typed.key += kDigits[handler.getValue()[i] & 0xF];
        }
    }
    tarkon::StoreEncryptionKeyEntry(*option, typed, dunor);
    // The key as it was typed is what the dialog shows again.
    if (!Text(option->GetOriginalSecurityKey()).empty())
        option->SetOriginalSecurityKey(entry->key.c_str());
    if (IsOperationNeedFlashProtect(op)) {
        option->SetProtectKey(protectKey.c_str());
        option->SetProtectKeyOption(protectOption);
    }
    return true;
}

} // namespace dialogs
