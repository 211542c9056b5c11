// The Key button: the flash protection key and the encryption key of the
// panel's security option copy.

#include "base/Blanks.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/kestrad/engine/CDeviceSetupPanel.h"
#include "programs/kestrad/engine/PanelText.h"
#include "programs/tarkon/engine/KeyEntry.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/KeyFiles.h"
#include "programs/tarkon/shell/data/KeyForm.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using kestrad::Text;

namespace {

constexpr std::size_t kProtectKeyBytes = 8;
constexpr std::size_t kSecurityKeyBytes = 16;
constexpr int kEraseFeatureRow = 5;
constexpr int kKeyFuses = 2;
// Shown for key-fuse operations until the user has a key of his own; a
// setting ("Encryption", "Default Security Key"), this value when unset.
constexpr const char* kDefaultSecurityKey = "7E19C0A4B3F25D68E9A1074BC6D382F5";

// Operations that lock the key: the dialog opens with the lock confirmed.
bool LocksTheKey(const std::string& op)
{
    return op == "Manufacturing Program Lock Fuses" || op == "Manufacturing Program dummy Lock Fuses" ||
           op == "Security Program Key Lock";
}

} // namespace

bool CDeviceSetupPanel::LookUpPanelDevice()
{
    m_strDeviceName = std::string(bkit::TrimSpace(m_view[kestrad::kDeviceName].text));
    const DeviceList* db = m_context.g_pDeviceList.get();
    const DeviceInfo* info = db ? db->GetDeviceWithCodeName(m_strDeviceName.c_str()) : nullptr;
    if (!info) {
        Report("Please Select Device.\r\n");
        return false;
    }
    m_strFamily = Text(info->GetFamily());
    std::string op = m_view.operations.Selected();
    if (op.empty())
        op = m_view[kestrad::kOperationList].text;
    m_strOperation = std::string(bkit::TrimSpace(op));
    return true;
}

void CDeviceSetupPanel::OnKey()
{
    std::string op = m_view.operations.Selected();
    if (op.empty())
        op = m_view[kestrad::kOperationList].text;
    m_strOperation = std::string(bkit::TrimSpace(op));
    if (IsOperationNeedEncryptKey(m_strOperation.c_str()))
        EditEncryptionKeys();
    else if ((IsDunorFamily(m_strFamily.c_str()) || IsJuvo2Family(m_strFamily.c_str())) &&
             IsOperationNeedFlashProtect(m_strOperation.c_str()))
        SetupSecurityKeys();
}

void CDeviceSetupPanel::SetupSecurityKeys()
{
    if (!LookUpPanelDevice())
        return;
    engine::ProtectKeyPreset preset;
    if (m_pSecurityOption && !Text(m_pSecurityOption->GetProtectKey()).empty()) {
        preset.display = m_pSecurityOption->GetSecurityKeyDisplay();
        // The stored form is the typed key reversed; reversing again gives it back.
        preset.key = tarkon::StoredKeyForm(Text(m_pSecurityOption->GetProtectKey()), kProtectKeyBytes, false);
    }
    const std::optional<engine::ProtectKeyEntry> entry =
        m_ui->KeyDialogs().FlashProtectKey(m_strDeviceName, m_strOperation, preset);
    // An empty key is no key: its stored all-zero form would be programmed.
    if (!entry || entry->key.empty())
        return;
    std::string securityKey;
    std::string original;
    const bool needsEncryption = IsOperationNeedEncryptKey(m_strOperation.c_str()) != 0;
    if (m_pSecurityOption && needsEncryption && !Text(m_pSecurityOption->GetSecurityKey()).empty()) {
        securityKey = Text(m_pSecurityOption->GetSecurityKey());
        original = Text(m_pSecurityOption->GetOriginalSecurityKey());
    }
    m_pSecurityOption = std::make_unique<SecurityOption>();
    m_pSecurityOption->SetSecurityKey(securityKey.c_str());
    if (!original.empty())
        m_pSecurityOption->SetOriginalSecurityKey(original.c_str());
    m_pSecurityOption->SetProtectKey(tarkon::StoredKeyForm(entry->key, kProtectKeyBytes, false).c_str());
    m_pSecurityOption->SetSecurityKeyDisplay(entry->display);
    if (XcfChainDev* device = ProjectDevice()) {
        device->GetDeviceOption()->SetSecurityOption(m_pSecurityOption.get());
        SetModified(true);
    }
}

void CDeviceSetupPanel::EditEncryptionKeys()
{
    if (!LookUpPanelDevice())
        return;
    const char* op = m_strOperation.c_str();
    const bool dunor = IsDunorFamily(m_strFamily.c_str()) != 0;
    const bool protectFamily = dunor || IsJuvo2Family(m_strFamily.c_str()) != 0;
    if (IsSecurityInst(op) == kEraseFeatureRow) {
        const std::optional<int> choice = m_ui->KeyDialogs().EraseFeatureRowOptions(m_strFamily);
        if (!choice)
            return;
        m_pSecurityOption = std::make_unique<SecurityOption>();
        if (*choice == engine::kLockedByProtectKey) {
            SetupSecurityKeys();
            return;
        }
        if (*choice == engine::kNoFeatureRowLock) {
            m_pSecurityOption->SetProtectKeyOption(1);
            m_pSecurityOption->SetProtectKey("");
            m_pSecurityOption->SetSecurityKey("");
            m_pSecurityOption->SetOriginalSecurityKey("");
            return;
        }
    }
    if (protectFamily && IsOperationNeedFlashProtect(op))
        SetupSecurityKeys();
    const std::optional<engine::EncryptionKeyEntry> entry =
        m_ui->KeyDialogs().EncryptionKey(m_strDeviceName, m_strOperation, EncryptionPreset(dunor));
    if (!entry || entry->key.empty())
        return;
    std::string protectKey;
    int protectOption = 0;
    if (m_pSecurityOption) {
        if (protectFamily && IsOperationNeedFlashProtect(op) && !m_pSecurityOption->GetProtectKeyOption())
            protectKey = Text(m_pSecurityOption->GetProtectKey());
        protectOption = m_pSecurityOption->GetProtectKeyOption();
    }
    m_pSecurityOption = std::make_unique<SecurityOption>();
    engine::StoreEncryptionKeyEntry(*m_pSecurityOption, *entry, dunor);
    if (IsOperationNeedFlashProtect(op)) {
        m_pSecurityOption->SetProtectKey(protectKey.c_str());
        m_pSecurityOption->SetProtectKeyOption(protectOption);
    }
    if (XcfChainDev* device = ProjectDevice()) {
        device->GetDeviceOption()->SetSecurityOption(m_pSecurityOption.get());
        SetModified(true);
    }
}

engine::EncryptionKeyPreset CDeviceSetupPanel::EncryptionPreset(bool dunor)
{
    engine::EncryptionKeyPreset preset;
    const SecurityOption* option = m_pSecurityOption.get();
    if (option) {
        preset.display = option->GetSecurityKeyDisplay();
        preset.lock = option->GetSecurityLock();
        std::string fromFile;
        if (!Text(option->GetBEKFileName()).empty()) {
            const DeviceList* db = m_context.g_pDeviceList.get();
            DeviceInfo* info = db ? db->GetDeviceWithCodeName(m_strDeviceName.c_str()) : nullptr;
            std::string copy;
            int version = 0;
            if (LoadEncryptionKeyFile(m_context, option->GetBEKFileName(), option->GetBEKFilePassword(), info,
                                      fromFile, copy, &version) < 0)
                fromFile.clear();
        }
        if (!fromFile.empty())
            preset.key = fromFile;
        else if (!Text(option->GetOriginalSecurityKey()).empty())
            preset.key = Text(option->GetOriginalSecurityKey());
        else if (!dunor && !Text(option->GetSecurityKey()).empty())
            // A Dunor key may be stored as its last round key, which cannot be shown again.
            preset.key = tarkon::StoredKeyForm(Text(option->GetSecurityKey()), kSecurityKeyBytes, false);
    } else if (IsSecurityInst(m_strOperation.c_str()) == kKeyFuses) {
        preset.display = 1;
        const std::string configured = tarkon::ReadSetting(m_context, "Encryption", "Default Security Key");
        preset.key = configured.empty() ? std::string(kDefaultSecurityKey) : configured;
        preset.defaultKey = true;
    }
    if (LocksTheKey(m_strOperation)) {
        preset.lock = true;
        preset.lockConfirmation = "yes";
    }
    return preset;
}
