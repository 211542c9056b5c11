#include "programs/tarkon/dialogs/windows/ShellDialogOpeners.h"

#include "programs/tarkon/dialogs/windows/DatabaseDeviceDialog.h"
#include "programs/tarkon/dialogs/windows/OptionDialogs.h"
#include "programs/tarkon/dialogs/windows/ScanLinkerDialog.h"
#include "programs/tarkon/generators/windows/BsdlGeneratorDialog.h"

namespace dialogwindows {

tarkon::ShellDialogOpeners MakeShellDialogOpeners(tarkon::ShellContext& context)
{
    tarkon::ShellDialogOpeners openers;
    openers.deviceDatabase = [&context](QWidget* parent) {
        CDatabaseDeviceDlg dialog(context, parent);
        dialog.exec();
    };
    openers.deviceSupportList = [&context](QWidget* parent) {
        CDeviceSupportListDlg dialog(context, parent);
        dialog.exec();
    };
    openers.scanLinker = [&context](QWidget* parent, int ports, bool asset) -> QWidget* {
        // Without a parent of its own: it stays beside the main window.
        auto* dialog = new CScanLinkerConfigDlg(context, ports, asset, nullptr);
        dialog->SetModeless(true);
        dialog->show();
        (void)parent;
        return dialog;
    };
    openers.bsdlGenerator = [&context](QWidget* parent) { generatorwindows::RunBsdlGenerator(context, parent); };
    return openers;
}

} // namespace dialogwindows
