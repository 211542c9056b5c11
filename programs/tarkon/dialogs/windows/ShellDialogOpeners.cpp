/*
 * Fills a table of functions through which the shell asks whether a command id has a dialog here
 * and opens it. The editors, the device database and the support list run modally on the stack and
 * are gone when the call returns; the scan linker is created on the heap, shown modeless and
 * returned to the caller.
 */
#include "programs/tarkon/dialogs/windows/ShellDialogOpeners.h"

#include "programs/tarkon/dialogs/selectdevice/windows/DatabaseDeviceDialog.h"
#include "programs/tarkon/dialogs/registers/windows/EbrEditorDialog.h"
#include "programs/tarkon/dialogs/registers/windows/FeatureRowDialogs.h"
#include "programs/tarkon/dialogs/filetools/windows/FileToolDialogs.h"
#include "programs/tarkon/dialogs/selectdevice/windows/OptionDialogs.h"
#include "programs/tarkon/dialogs/registers/windows/RegisterDialogs.h"
#include "programs/tarkon/dialogs/diagnostics/windows/ScanLinkerDialog.h"
#include "programs/tarkon/dialogs/registers/windows/TagMemoryDialog.h"
#include "programs/tarkon/shell/support/CommandTable.h"

namespace dialogwindows {

// The functions keep a reference to context, so it must outlive the returned openers.
tarkon::ShellDialogOpeners MakeShellDialogOpeners(tarkon::ShellContext& context)
{
    tarkon::ShellDialogOpeners openers;
    openers.serves = [](std::uint32_t id) {
        namespace cmd = tarkon::cmd;
        // Keep this list in step with the switch in open: an id named here without a case there
        // falls through to OpenFileTool.
        return id == cmd::kDeviceDatabase || id == cmd::kControlRegister0 || id == cmd::kControlRegister1 ||
               id == cmd::kFeatureRowEditor || id == cmd::kTagMemoryEditor || id == cmd::kEbrEditor ||
               ServesFileTool(id);
    };
    openers.open = [&context](QWidget* parent, std::uint32_t id) {
        namespace cmd = tarkon::cmd;
        // The editors start in their file mode, with no file and no device.
        auto run = [](auto& dialog) {
            // Has to precede exec, which returns only once the dialog is closed.
            dialog.Initialise();
            dialog.exec();
        };
        // The braces give each dialog its own scope; without them a later case label would jump
        // past its construction, which does not compile.
        switch (id) {
        case cmd::kDeviceDatabase: {
            CDatabaseDeviceDlg dialog(context, parent);
            dialog.exec();
            break;
        }
        case cmd::kControlRegister0: {
            CControlRegister0Dlg dialog(context, parent);
            run(dialog);
            break;
        }
        case cmd::kControlRegister1: {
            CControlRegister1Dlg dialog(context, parent);
            run(dialog);
            break;
        }
        case cmd::kFeatureRowEditor: {
            CFeatureRowDlg dialog(context, parent);
            run(dialog);
            break;
        }
        case cmd::kTagMemoryEditor: {
            CTagMemoryDlg dialog(context, parent);
            run(dialog);
            break;
        }
        case cmd::kEbrEditor: {
            CEBREditorDlg dialog(context, parent);
            run(dialog);
            break;
        }
        // Takes the ids that serves accepts through ServesFileTool, and any other id unchecked.
        default: OpenFileTool(context, parent, id); break;
        }
    };
    openers.deviceSupportList = [&context](QWidget* parent) {
        CDeviceSupportListDlg dialog(context, parent);
        dialog.exec();
    };
    openers.scanLinker = [&context](QWidget* parent, int ports, bool asset) -> QWidget* {
        // Without a parent of its own: it stays beside the main window.
        auto* dialog = new CScanLinkerConfigDlg(context, ports, asset, nullptr);
        // Set before show, so the dialog is already modeless when it appears.
        dialog->SetModeless(true);
        dialog->show();
        (void)parent;
        return dialog;
    };
    return openers;
}

} // namespace dialogwindows
