#pragma once

#include <string>

#include "programs/tarkon/shell/ShellUi.h"

namespace chainview {
class CMyListView;
}
namespace tarkon {
struct ShellContext;
}

namespace dialogs {

// The "&Cable and I/O Port Setup..." command of the chain window, around the
// two dialogs it shows.

// Brings the stored cable settings in line with the open project's pin
// options; returns the cable type the dialogs open with.
std::string PrepareCableSetup(tarkon::ShellContext& context, chainview::CMyListView& view);

// Carries the setup dialog's choices (closed with OK) into the open project,
// refreshes the view and marks the document modified.
void ApplyCableSetup(chainview::CMyListView& view, const tarkon::CableSetupChoice& choice);

// The whole command: preparation, then the setup dialog or, for the serial
// cable, the serial ports dialog through the shell's windows, switching
// between the two as the user changes the cable type.
void OnCableSetup(tarkon::ShellContext& context, chainview::CMyListView& view);

} // namespace dialogs
