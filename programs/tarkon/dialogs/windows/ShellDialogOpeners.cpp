#include "programs/tarkon/dialogs/windows/ShellDialogOpeners.h"

#include "programs/tarkon/dialogs/windows/DatabaseDeviceDialog.h"
#include "programs/tarkon/dialogs/windows/OptionDialogs.h"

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
    return openers;
}

} // namespace dialogwindows
