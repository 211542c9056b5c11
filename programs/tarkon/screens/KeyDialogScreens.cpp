// The engine's key and diagnostics dialogs for the screens program, filled
// as a run opens them.
#include <QLineEdit>
#include <QWidget>

#include <functional>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/shell/windows/QtKeyDialogs.h"

// Builds each key dialog as a local in its own block and hands it to the save callback under a
// fixed picture name, so one dialog is destroyed before the next is built. The callback's result
// is not looked at here; whoever passes it has to keep count of failures.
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
}
