#include "programs/tarkon/dialogs/windows/ShellDialogOpeners.h"

#include "programs/tarkon/dialogs/windows/DatabaseDeviceDialog.h"
#include "programs/tarkon/dialogs/windows/FileToolDialogs.h"
#include "programs/tarkon/dialogs/windows/OptionDialogs.h"
#include "programs/tarkon/shell/support/CommandTable.h"

namespace dialogwindows {

tarkon::ShellDialogOpeners MakeShellDialogOpeners(tarkon::ShellContext& context)
{
    tarkon::ShellDialogOpeners openers;
    openers.serves = [](std::uint32_t id) {
        namespace cmd = tarkon::cmd;
        return id == cmd::kDeviceDatabase || ServesFileTool(id);
    };
    openers.open = [&context](QWidget* parent, std::uint32_t id) {
        if (id == tarkon::cmd::kDeviceDatabase) {
            CDatabaseDeviceDlg dialog(context, parent);
            dialog.exec();
            return;
        }
        OpenFileTool(context, parent, id);
    };
    openers.deviceSupportList = [&context](QWidget* parent) {
        CDeviceSupportListDlg dialog(context, parent);
        dialog.exec();
    };
    return openers;
}

} // namespace dialogwindows
