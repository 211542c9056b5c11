#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "dataconv/jedec/JedCodec.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/ConfigurationCheck.h"
#include "programs/tarkon/engine/KeyEntry.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/KeyFiles.h"
#include "programs/tarkon/shell/data/KeyForm.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace engine {

namespace {

constexpr std::size_t kProtectKeyBytes = 8;
constexpr std::size_t kSecurityKeyBytes = 16;
constexpr const char* kEncryptionKeyFailed = "Failed to read the Encryption Key.\r\n";
constexpr const char* kNoLockChoice = "The feature row's lock cannot be chosen without the window.\r\n";

std::string Text(const char* text)
{
    return text ? text : "";
}

// A key file's failure in the frame's words.
std::string KeyFileText(std::string frame, const std::string& file, const std::string& why)
{
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{file}", file}, {"{why}", why}})
        for (std::size_t at = frame.find(mark); at != std::string::npos; at = frame.find(mark, at + value.size()))
            frame.replace(at, mark.size(), value);
    return frame;
}

bool Empty(const char* text)
{
    return text == nullptr || *text == '\0';
}

} // namespace

// Keys of -key and -protect serve only a command-line run of a chain file.
bool ConfigurationCheck::CommandLineKeysApply() const
{
    return m_context.g_bCommandLineMode && m_context.g_bCmdChainFileInput;
}

int ConfigurationCheck::FeatureRowChoice(Subject& s, int& choice)
{
    XcfDevOption* options = s.device->GetDeviceOption();
    if (SecurityOption* option = options->GetSecurityOption()) {
        if (!Empty(option->GetProtectKey()) && !option->GetProtectKeyOption()) {
            choice = kLockedByProtectKey;
        } else if (option->GetSecurityKey() == nullptr ||
                   (Empty(option->GetSecurityKey()) && Empty(option->GetBEKFileName()))) {
            option->SetProtectKeyOption(true);
            option->SetProtectKey("");
            choice = kNoFeatureRowLock;
        }
        return 1;
    }
    // The lock has no default answer: without a window the run ends with
    // the reason, not as a cancelled dialog.
    if (!m_engine.Dialogs().CanAsk())
        return Fail(s, DeviceText(s.device, kNoLockChoice), Output::BoxAndLog, Closing::KeyRule);
    SecurityOption* option = options->NewSecurityOption();
    const std::optional<int> answer = m_engine.Dialogs().EraseFeatureRowOptions(Text(s.device->GetFamily()));
    if (!answer)
        return Fail(s, "", Output::None, Closing::KeyRule);
    if (*answer == kLockedByProtectKey) {
        choice = kLockedByProtectKey;
    } else if (*answer == kNoFeatureRowLock) {
        option->SetProtectKeyOption(true);
        option->SetProtectKey("");
        choice = kNoFeatureRowLock;
    }
    return 1;
}

int ConfigurationCheck::ProtectKeyRule(Subject& s, int choice)
{
    XcfChainDev* device = s.device;
    const char* family = device->GetFamily();
    if (!IsDunorFamily(family) && !IsJuvo2Family(family))
        return 1;
    if (!IsOperationNeedFlashProtect(device->GetOperation()) && choice != kLockedByProtectKey)
        return 1;
    XcfDevOption* options = device->GetDeviceOption();
    SecurityOption* option = options->GetSecurityOption();
    if (!option)
        option = options->NewSecurityOption();
    if (!option)
        return 1;
    const std::string& given = m_engine.m_commandLineProtectKey;
    if (CommandLineKeysApply() && !given.empty()) {
        option->SetProtectKey(tarkon::StoredKeyForm(given, kProtectKeyBytes, false).c_str());
        option->SetSecurityKeyDisplay(0);
        return 1;
    }
    if (!Empty(option->GetProtectKey()))
        return 1;
    const std::optional<ProtectKeyEntry> entry =
        m_engine.Dialogs().FlashProtectKey(Text(device->GetName()), Text(device->GetOperation()));
    // OK on an empty field gives no key: an all-zero key is never stored.
    if (!entry || entry->key.empty())
        return Fail(s,
                    DeviceText(device, "Failed to read the Flash Protection Key setup structure.\r\nThe structure "
                                       "can be setup in Device Information Dialog." +
                                           std::string(TextsOf(m_engine).keyMessageEnd)),
                    Output::BoxAndLog, Closing::KeyRule);
    option->SetProtectKey(tarkon::StoredKeyForm(entry->key, kProtectKeyBytes, false).c_str());
    option->SetSecurityKeyDisplay(entry->display);
    return 1;
}

int ConfigurationCheck::EncryptionKeyRule(Subject& s, int choice)
{
    XcfChainDev* device = s.device;
    if (!IsOperationNeedEncryptKey(device->GetOperation()) || choice != kLockedByEncryptionKey)
        return 1;
    XcfDevOption* options = device->GetDeviceOption();
    if (!options->GetSecurityOption()) {
        SecurityOption fresh;
        options->SetSecurityOption(&fresh);
    }
    SecurityOption* option = options->GetSecurityOption();
    const bool dunor = IsDunorFamily(device->GetFamily()) != 0;
    const std::string& given = m_engine.m_commandLineKey;
    if (CommandLineKeysApply() && !given.empty()) {
        if (dunor)
            option->SetOriginalSecurityKey(given.c_str());
        option->SetSecurityKey(tarkon::StoredKeyForm(given, kSecurityKeyBytes, dunor).c_str());
        return 1;
    }
    // A key file is read only when one is named; without one the user is
    // asked below.
    if ((option->GetSecurityKey() == nullptr || Empty(option->GetSecurityKey())) && !Empty(option->GetBEKFileName())) {
        std::string key;
        std::string copy;
        int version = 0;
        if (LoadEncryptionKeyFile(m_context, option->GetBEKFileName(), option->GetBEKFilePassword(), s.record, key,
                                  copy, &version) < 0)
            return Fail(s,
                        DeviceText(device, KeyFileText(TextsOf(m_engine).keyFileFrame, Text(option->GetBEKFileName()),
                                                       kEncryptionKeyFailed)),
                        Output::Log, Closing::KeyRule);
        option->SetSecurityKey(tarkon::StoredKeyForm(key, kSecurityKeyBytes, dunor && version == 0).c_str());
        option->SetSecurityKeyVersion(version);
    }
    if (!Empty(option->GetSecurityKey()))
        return 1;
    const std::optional<EncryptionKeyEntry> entry =
        m_engine.Dialogs().EncryptionKey(Text(device->GetName()), Text(device->GetOperation()));
    if (!entry || entry->key.empty())
        return Fail(s, DeviceText(device, kEncryptionKeyFailed), Output::Log, Closing::KeyRule);
    StoreEncryptionKeyEntry(*option, *entry, dunor);
    return 1;
}

int ConfigurationCheck::EncryptedDunorFile(Subject& s)
{
    XcfChainDev* device = s.device;
    const char* op = device->GetOperation();
    if (!IsDunorFamily(device->GetFamily()) || !IsOperationNeedEncryptFile(op) || device->GetPos() == 1 ||
        IsEncryptedJEDEC_CRCUpdated(Text(device->GetFile()).c_str()))
        return 1;
    return Fail(s,
                DeviceText(device, Text(op) + " The encrypted JEDEC file is not supported for a BrenvokDunor2 device "
                                              "in the chain.\r\nPlease generate a new encrypted JEDEC file.\r\n"),
                Output::Log, Closing::Unsuccessful);
}

int ConfigurationCheck::KeyRules(Subject& s)
{
    XcfDevOption* options = s.device->GetDeviceOption();
    const bool hadOption = options->GetSecurityOption() != nullptr;
    int choice = kLockedByEncryptionKey;
    const bool passed = (IsSecurityInst(s.device->GetOperation()) != 5 || FeatureRowChoice(s, choice)) &&
                        ProtectKeyRule(s, choice) && EncryptionKeyRule(s, choice) && EncryptedDunorFile(s);
    // A cancelled question is no answer: an option this check made and left
    // without a key would read as "no feature row lock" to the next check,
    // which would then not ask.
    const SecurityOption* option = options->GetSecurityOption();
    if (!passed && !hadOption && option && Empty(option->GetProtectKey()) && Empty(option->GetSecurityKey()) &&
        Empty(option->GetBEKFileName()))
        options->SetSecurityOption(nullptr);
    return passed ? 1 : 0;
}

// The keys into fresh fuse data for a security operation without data file.
int ConfigurationCheck::SecurityData(Subject& s)
{
    XcfChainDev* device = s.device;
    m_engine.SetFuseData(nullptr, nullptr);
    const int kind = IsSecurityInst(device->GetOperation());
    if (kind != 1 && kind != 2 && kind != 4 && kind != 5)
        return 1;
    const SecurityOption* option = device->GetDeviceOption()->GetSecurityOption();
    const std::string missing = DeviceText(device, "Failed to read the Security setup structure.\r\nThe structure "
                                                   "can be setup in Device Information Dialog." +
                                                       std::string(TextsOf(m_engine).keyMessageEnd));
    if (!option || option->GetSecurityKey() == nullptr)
        return Fail(s, missing, Output::BoxAndLog, Closing::KeyRule);
    const std::string key = Text(option->GetSecurityKey());
    const std::string protect = Text(option->GetProtectKey());
    if (key.empty() && protect.empty() && !option->GetProtectKeyOption())
        return Fail(s, missing, Output::BoxAndLog, Closing::KeyRule);
    auto data = std::make_unique<SvpData>();
    if (!key.empty() && !tarkon::WriteKeyField(*data, "SecurityKey", 128, key))
        return Fail(s, DeviceText(device, "Error Reading Security Key." + std::string(TextsOf(m_engine).keyMessageEnd)),
                    Output::BoxAndLog, Closing::KeyRule);
    if (!protect.empty()) {
        if (option->GetProtectKeyOption()) {
            data->SetProtected(false);
        } else {
            if (!tarkon::WriteKeyField(*data, "ProtectKey", 64, protect))
                return Fail(s,
                            DeviceText(device, "Error Reading FLASH Protection Key." +
                                                   std::string(TextsOf(m_engine).keyMessageEnd)),
                            Output::BoxAndLog, Closing::KeyRule);
            data->SetProtected(true);
        }
    }
    m_engine.SetFuseData(std::move(data), device);
    return 1;
}

} // namespace engine
