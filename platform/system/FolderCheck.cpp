#include "platform/system/FolderCheck.h"

#include <filesystem>
#include <system_error>

namespace platform {

namespace {

void Tell(const FolderCheckUi& ui, const std::string& text)
{
    if (ui.messageBox)
        ui.messageBox(text);
    if (ui.message)
        ui.message(text);
}

} // namespace

bool CheckChosenFolder(const std::string& folder, const FolderCheckUi& ui)
{
    if (folder.empty() || folder.find_first_of("*?|<>\"") != std::string::npos) {
        Tell(ui, folder + " is not a valid pathname.\r\n");
        return false;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec))
        return true;
    if (!ui.askYesNo || !ui.askYesNo("Directory " + folder + " does not exist.\nCreate this directory?"))
        return false;
    // One level only: a missing parent is the user's mistake, not ours to make.
    if (!std::filesystem::create_directory(folder, ec) || ec) {
        Tell(ui, "There was a problem creating " + folder + ".\r\nThe new directory was not created.\r\n");
        return false;
    }
    return true;
}

} // namespace platform
