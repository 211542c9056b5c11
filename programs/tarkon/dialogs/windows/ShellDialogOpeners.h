#pragma once

#include "programs/tarkon/shell/windows/ChildFrame.h"

namespace tarkon {
struct ShellContext;
}

namespace dialogwindows {

// The shell's openers of this library's dialogs: the device database dialog
// of Tools > Add/Remove Device..., the file tools of the Tools menu and
// About's device support list, each run modally over the given parent.
tarkon::ShellDialogOpeners MakeShellDialogOpeners(tarkon::ShellContext& context);

} // namespace dialogwindows
