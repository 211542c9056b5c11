#pragma once

#include "programs/tarkon/shell/windows/ChildFrame.h"

namespace tarkon {
struct ShellContext;
}

namespace dialogwindows {

// The shell's openers of this library's dialogs: the device database dialog
// of Tools > Add/Remove Device..., the register, feature row, TAG memory and
// EBR editors and the file tools of the Tools menu, and About's device
// support list, each run modally over the given parent; the modeless
// scan-linker dialog of the TAPLINK2 commands. The generators' library adds
// its own (generatorwindows::AddShellDialogOpeners).
tarkon::ShellDialogOpeners MakeShellDialogOpeners(tarkon::ShellContext& context);

} // namespace dialogwindows
