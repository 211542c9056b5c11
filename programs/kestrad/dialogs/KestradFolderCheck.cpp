/*
 * Connects the shared folder check to Kestrad's message functions through three callbacks, and
 * turns its yes or no into the 0 or 1 that the folder chooser expects.
 */
#include "programs/kestrad/dialogs/KestradFolderCheck.h"

#include "platform/system/FolderCheck.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace kestrad {

int ChosenFolderOk(tarkon::ShellContext& context, const std::string& folder)
{
    platform::FolderCheckUi ui;
    ui.messageBox = [&context](const std::string& text) { DisplayMessageBox(context, text); };
    ui.message = [&context](const std::string& text) { DisplayMessage(context, text); };
    ui.askYesNo = [&context](const std::string& text) { return DisplayYesNoBox(context, text); };
    return platform::CheckChosenFolder(folder, ui) ? 0 : 1;
}

} // namespace kestrad
