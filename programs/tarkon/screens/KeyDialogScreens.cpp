// The engine's key and step dialogs for the screens program, filled as a run
// opens them.
#include <QLineEdit>
#include <QWidget>

#include <functional>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/shell/windows/QtKeyDialogs.h"
#include "programs/tarkon/shell/windows/QtStepDialogs.h"

void KeyDialogScreens(const std::function<bool(const QString&, QWidget&)>& save)
{
    {
        CEraseFeatureRowDlg dialog("Dunor2");
        save(QStringLiteral("TarkonEraseFeatureRow"), dialog);
    }
    {
        CFlashProtectKeyDlg dialog("U1 (TV1024)", "Security Program Flash Protect Key", {});
        save(QStringLiteral("TarkonFlashProtectKey"), dialog);
    }
    {
        engine::EncryptionKeyPreset preset;
        preset.key = "7E19C0A4B3F25D68E9A1074BC6D382F5";
        preset.display = 0;
        preset.lock = true;
        CEncryptionKeyDlg dialog("U2 (TV2048)", "Security Program Key Lock", preset);
        save(QStringLiteral("TarkonEncryptionKey"), dialog);
    }
    {
        engine::RegisterEdit request;
        request.editor = engine::RegisterEditor::kControlRegister0;
        request.value = "0000A5F0";
        request.device = "U1 (TV1024)";
        CRegisterValueDlg dialog(request);
        save(QStringLiteral("TarkonRegisterValue"), dialog);
    }
    {
        CDeviceStatusDlg dialog("U3 (TV512)", "1001011100001111");
        save(QStringLiteral("TarkonDeviceStatus"), dialog);
    }
    {
        CStatusRegisterDlg dialog("0x80A5000F", 3);
        save(QStringLiteral("TarkonStatusRegister"), dialog);
    }
}
