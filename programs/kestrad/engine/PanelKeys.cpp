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
#include "programs/tarkon/dialogs/keys/KeyLaunchers.h"
#include "programs/tarkon/engine/KeyEntry.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/KeyFiles.h"
#include "programs/tarkon/shell/data/KeyForm.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using kestrad::Text;

// Refreshes the panel's device name, family and operation before a key dialog opens. For an
// unknown device the name has already been replaced, while family and operation keep their old
// values.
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
    // With nothing selected, Selected() is empty and the text held by the list control is taken.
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
    RunKeyEntry();
}

void CDeviceSetupPanel::RunKeyEntry()
{
    // The encryption test comes first because an operation can need both keys, and that path can
    // take the protection key on its way. With the tests swapped, such an operation in these
    // families would not ask for its encryption key.
    if (IsOperationNeedEncryptKey(m_strOperation.c_str()))
        EditEncryptionKeys();
    else if ((IsDunorFamily(m_strFamily.c_str()) || IsJuvo2Family(m_strFamily.c_str())) &&
             IsOperationNeedFlashProtect(m_strOperation.c_str()))
        SetupSecurityKeys();
}

// Call LookUpPanelDevice first: the launch is built from the members it fills in.
dialogs::KeyLaunch CDeviceSetupPanel::KeyLaunchOfPanel()
{
    const DeviceList* db = m_context.g_pDeviceList.get();
    DeviceInfo* info = db ? db->GetDeviceWithCodeName(m_strDeviceName.c_str()) : nullptr;
    return {m_context, m_ui->KeyDialogs(), info, m_strDeviceName, m_strFamily, m_strOperation, true};
}

void CDeviceSetupPanel::StoreSecurityOption()
{
    // Without a project device the keys stay in the panel's copy, and nothing is marked as
    // changed.
    if (XcfChainDev* device = ProjectDevice()) {
        device->GetDeviceOption()->SetSecurityOption(m_pSecurityOption.get());
        SetModified(true);
    }
}

void CDeviceSetupPanel::SetupSecurityKeys()
{
    if (!LookUpPanelDevice())
        return;
    if (dialogs::LaunchProtectionKey(KeyLaunchOfPanel(), m_pSecurityOption))
        StoreSecurityOption();
}

void CDeviceSetupPanel::EditEncryptionKeys()
{
    if (!LookUpPanelDevice())
        return;
    // A protection key entered on the way is the device's even when the
    // encryption key is then cancelled.
    bool protectionTaken = false;
    // The launch is the left operand, so it has already set protectionTaken when that flag is
    // read.
    if (dialogs::LaunchEncryptionKey(KeyLaunchOfPanel(), m_pSecurityOption, &protectionTaken) || protectionTaken)
        StoreSecurityOption();
}
