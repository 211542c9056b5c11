#pragma once

namespace tarkon {

struct ShellContext;

// Builds the device database in force from the database folder (the main
// file, the partial files of its tree and "Custom.xdf" of the working
// directory) beside the one in force, and swaps it in only when every file
// was read; the database dialog's cached custom devices are dropped. A
// failure is reported and leaves the database in force as it was.

// After the database folder changed, or the database installer ran: 0, or
// -1 after the report; a success closes every chain window.
int ReloadDeviceDatabase(ShellContext& context);

// At start-up (no database yet, no chain window): 0; -8 when neither main
// file exists; -9 when a file cannot be read. Reports go to the box and the
// console, since the main frame's views are not there yet.
int LoadStartupDeviceDatabase(ShellContext& context);

} // namespace tarkon
