/*
 * Collects the protect and encryption keys of a device, keeps them in its security option and
 * writes them into its fuse data as fields of 64 and 128 bits. PrepareSecurityKeys takes a
 * negative code and lets PrepareKeyFor choose the dialog; a negative result tells the caller that
 * the request did not go through. SecurityKeyStep takes an operation name instead, asks nothing,
 * and works from the keys already stored in the option. Both paths share m_keyFieldDevice, which
 * tells for which device the engine itself wrote the SecurityKey field.
 */
#include <cstdio>
#include <string>

#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/KeyEntry.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/data/KeyForm.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace {

constexpr std::size_t kProtectKeyBytes = 8;
constexpr const char* kEncryptionCheckFailed = "\r\n\tFailed the Encryption Fuses checking.\r\n";
constexpr const char* kProgramProtectKey = "Security Program Flash Protect Key Only";

// A null pointer becomes an empty string, since building a std::string from null is undefined; the
// key tests below therefore treat null and empty alike.
std::string Text(const char* text)
{
    return text ? text : "";
}

// Position 2, a device named ABC and the operation Erase give "Device2 ABC: Erase" on a line of
// its own, with no space before the number.
std::string DeviceLine(int position, const XcfChainDev* device, const std::string& operation)
{
    return "\r\nDevice" + std::to_string(position) + " " + Text(device->GetName()) + ": " + operation + "\r\n";
}

} // namespace

// The option takes the key before the fuse data does, so a failed field write still leaves the new
// key in the option. Callers that must keep the device's old option on failure pass a local one
// and hand it over only on success.
int ChainEngine::EnterProtectKey(XcfChainDev* device, SecurityOption& option)
{
    const std::optional<engine::ProtectKeyEntry> entry =
        Dialogs().FlashProtectKey(Text(device->GetName()), Text(device->GetOperation()));
    // OK on an empty field gives no key: its all-zero stored form would be
    // kept in the project and used by later runs.
    if (!entry || entry->key.empty())
        return engine::kFailed;
    const std::string stored = tarkon::StoredKeyForm(entry->key, kProtectKeyBytes, false);
    option.SetProtectKey(stored.c_str());
    option.SetSecurityKeyDisplay(entry->display);
    SvpData& data = EnsureFuseData(device);
    // With the protect key option set, the key stays in the option alone: the fuse data is marked
    // unprotected and gets no ProtectKey field.
    if (option.GetProtectKeyOption()) {
        data.SetProtected(false);
        return 0;
    }
    // The width is in bits and matches kProtectKeyBytes: 8 bytes times 8 is 64. The protected mark
    // follows only after the field is written.
    if (!tarkon::WriteKeyField(data, "ProtectKey", 64, stored))
        return engine::kFailed;
    data.SetProtected(true);
    return 0;
}

int ChainEngine::EnterSecurityKey(XcfChainDev* device, SecurityOption& option)
{
    const std::optional<engine::EncryptionKeyEntry> entry =
        Dialogs().EncryptionKey(Text(device->GetName()), Text(device->GetOperation()));
    if (!entry || entry->key.empty())
        return engine::kFailed;
    const std::string stored =
        engine::StoreEncryptionKeyEntry(option, *entry, IsDunorFamily(device->GetFamily()) != 0);
    // This has to come before the write and before m_keyFieldDevice changes, because that member
    // still names the device of the previous key.
    DropForeignSecurityKey(device);
    if (!tarkon::WriteKeyField(EnsureFuseData(device), "SecurityKey", 128, stored))
        return engine::kFailed;
    // From here on SecurityKeyStep may overwrite the field for this device; without this mark it
    // would take the field for one from the data file and leave it.
    m_keyFieldDevice = device;
    return 0;
}

// Runs the device's SVP file once for the key alone. On success the device's own operation is
// announced again, so that the messages that follow stand under the right heading.
int ChainEngine::ProgramProtectKey(XcfChainDev* device, int position)
{
    if (InWindowMode())
        m_context.ui->StartWaitWindow("", m_view.AbortToken());
    DisplayMessage(m_context, DeviceLine(position, device, kProgramProtectKey));
    const int result = ExecuteSVP(Text(device->GetSVPFile()), kProgramProtectKey, 1, 1);
    if (result < 0) {
        DisplayMessage(m_context, "\r\n\tOperation Done.\r\nThere are errors (see log file for more details).\r\n");
        return result;
    }
    DisplayMessage(m_context, "\r\n\tOperation Done. No errors.\r\n");
    DisplayMessage(m_context, DeviceLine(position, device, Text(device->GetOperation())));
    return result;
}

// The key dialogs must not hide behind the wait window.
int ChainEngine::PrepareSecurityKeys(XcfChainDev* device, int code)
{
    if (device == nullptr)
        return engine::kFailed;
    if (InWindowMode())
        m_context.ui->StopWaitWindow();
    const int result = PrepareKeyFor(device, code);
    // Programming the key under code -92 opens a wait window of its own, so the one closed above
    // may be back by now.
    if (result >= 0 && InWindowMode())
        m_context.ui->StopWaitWindow();
    return result;
}

int ChainEngine::PrepareKeyFor(XcfChainDev* device, int code)
{
    XcfDevOption* options = device->GetDeviceOption();
    // The user picks how the feature row is locked. Cancelling fails, no lock needs no key, and
    // the other choices lead to one of the two key dialogs.
    if (code == -91) {
        const std::optional<int> choice = Dialogs().EraseFeatureRowOptions(Text(device->GetFamily()));
        if (!choice)
            return engine::kFailed;
        if (*choice == engine::kNoFeatureRowLock)
            return 0;
        SecurityOption* option = options->GetSecurityOption();
        if (option == nullptr)
            option = options->NewSecurityOption();
        // A protect key already in the option is used as it is, without a dialog. The encryption
        // choice below has no such shortcut and asks each time.
        if (*choice == engine::kLockedByProtectKey) {
            if (!Text(option->GetProtectKey()).empty())
                return 0;
            return EnterProtectKey(device, *option);
        }
        return EnterSecurityKey(device, *option);
    }
    if (code == -92) {
        if (!DisplayYesNoBox(m_context, "Would you like to program the Flash Protect Key?"))
            return engine::kFailed;
        // The access mode is tested before the key dialog opens, so nobody types a key for a mode
        // that is then refused.
        const std::string access = Text(options->GetAccessMode());
        const char* refusal = nullptr;
        if (access == "Slave SPI Interface Programming")
            refusal = "The operation is not supported in Slave SPI mode.\r\nPlease select the JTAG Mode.";
        else if (access == "I2C Interface Programming")
            refusal = "The operation is not supported in I2C mode.\r\nPlease select the JTAG Mode.";
        if (refusal) {
            DisplayMessage(m_context, std::string(refusal) + "\r\n");
            return engine::kFailed;
        }
        // A local option collects the key: a cancelled dialog returns before SetSecurityOption,
        // and the device keeps the option it had.
        SecurityOption fresh;
        if (EnterProtectKey(device, fresh) < 0)
            return engine::kFailed;
        options->SetSecurityOption(&fresh);
        return ProgramProtectKey(device, device->GetPos());
    }
    // Same entry as for -92, but the key is only stored; nothing is programmed here.
    if (code == -93) {
        if (!DisplayYesNoBox(m_context, "Would you like to re-enter the Flash Protect Key?"))
            return engine::kFailed;
        SecurityOption fresh;
        if (EnterProtectKey(device, fresh) < 0)
            return engine::kFailed;
        options->SetSecurityOption(&fresh);
        return 0;
    }
    if (code == -94) {
        if (!DisplayYesNoBox(m_context, "Would you like to re-enter the Original Encryption Protect Key?"))
            return engine::kFailed;
        // The existing option is edited in place, so a protect key already in it is not replaced
        // along with the encryption key.
        SecurityOption* option = options->GetSecurityOption();
        if (option == nullptr)
            option = options->NewSecurityOption();
        return EnterSecurityKey(device, *option);
    }
    return engine::kFailed;
}

int ChainEngine::SecurityKeyStep(XcfChainDev* device, const std::string& operation)
{
    const int kind = IsSecurityInst(operation.c_str());
    // Other kinds of operation need no key, and 0 lets the device go on.
    if (kind != 1 && kind != 2 && kind != 4 && kind != 5)
        return 0;
    DropForeignSecurityKey(device);
    const SecurityOption* option = device->GetDeviceOption()->GetSecurityOption();
    // The text is built before the checks because three of them share it. A setup message, when
    // there is one, is shown with the device's position and name; otherwise the general fuse text
    // is used.
    const std::string missing =
        m_securitySetupMissing ? "\r\nDevice" + std::to_string(device->GetPos()) + " " + Text(device->GetName()) +
                                     ": " + m_securitySetupMissing
                               : std::string(kEncryptionCheckFailed);
    // A device without any security option passes unless a setup message is waiting; only then
    // does it end here.
    if (option == nullptr) {
        if (!m_securitySetupMissing)
            return 0;
        DisplayMessage(m_context, missing);
        return engine::kEndDevice;
    }
    if (option->GetSecurityKey() == nullptr) {
        DisplayMessage(m_context, missing);
        return engine::kEndDevice;
    }
    const std::string key = Text(option->GetSecurityKey());
    // One of three things is enough to go on: an encryption key, a protect key or the protect key
    // option. With just one of the last two, the step later returns 0 without writing a
    // SecurityKey field.
    if (key.empty() && Text(option->GetProtectKey()).empty() && !option->GetProtectKeyOption()) {
        DisplayMessage(m_context, missing);
        return engine::kEndDevice;
    }
    SvpData& data = EnsureFuseData(device);
    if (key.empty())
        return 0;
    // A key field of the device's own data file stays.
    if (data.GetDataField("SecurityKey") != nullptr && m_keyFieldDevice != device)
        return 0;
    if (!tarkon::WriteKeyField(data, "SecurityKey", 128, key)) {
        DisplayMessage(m_context, kEncryptionCheckFailed);
        return engine::kEndDevice;
    }
    m_keyFieldDevice = device;
    return 0;
}
