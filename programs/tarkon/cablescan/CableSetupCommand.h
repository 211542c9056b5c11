#pragma once

#include <functional>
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
// The same from the main window with no chain window: the stored settings
// alone.
void OnCableSetup(tarkon::ShellContext& context);

// The two dialogs in turn as the user switches between the serial cable and
// the others: setupOk gets the setup dialog's choice after its OK, serialOk
// runs after the serial dialog's.
void RunCableDialogs(tarkon::ShellContext& context, std::string cable,
                     const std::function<void(const tarkon::CableSetupChoice&)>& setupOk,
                     const std::function<void()>& serialOk);

} // namespace dialogs
