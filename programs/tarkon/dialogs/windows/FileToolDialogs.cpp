/*
 * Claims no command id and opens nothing, whatever id is passed.
 */
#include "programs/tarkon/dialogs/windows/FileToolDialogs.h"

namespace dialogwindows {

bool ServesFileTool(std::uint32_t) { return false; }

void OpenFileTool(tarkon::ShellContext&, QWidget*, std::uint32_t) {}

} // namespace dialogwindows
