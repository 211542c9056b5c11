#pragma once

#include <string>

namespace tarkon {

struct ShellContext;

// The user options of the application's commands, kept in the settings:
// the AutoScan mode (0 limited, 1 full, 2 custom), the display form of
// USERCODE/UES values (1 hexadecimal, 2 ASCII, 3 decimal), the cable-lock
// wait and the cable-connection monitor.
int ReadAutoScanMode(ShellContext& context);
void WriteAutoScanMode(ShellContext& context, int mode);
int ReadUesDisplayMode(ShellContext& context);
void WriteUesDisplayMode(ShellContext& context, int mode);
bool ReadMonitorConnection(ShellContext& context);
void WriteMonitorConnection(ShellContext& context, bool on);
// On: the registry switch (when the key can be made), the wait limit in the
// settings and in the cable engine; off also lets go of a held cable lock.
void SetCableLockWait(ShellContext& context, bool on);
bool ReadCableLockWait(ShellContext& context);

// What another program of the suite needs of the cable before it starts:
// nothing; the USB cables or the parallel port, as the cable setting names
// the cable in use; or both.
enum class CableRelease { kNone, kByCable, kAll };
// Lets go of the cable this program holds, so that the program started
// next can open it.
void ReleaseCable(ShellContext& context, CableRelease how);

// A legacy chain description or chain window file, by its suffix in any case.
bool IsImportFile(const std::string& path);

// What the driver installer commands say on Linux: the cables need the
// udev rules, not a driver; they name the rules file of the programs in
// programDir as installed.
std::string CableRulesInstructions(const std::string& programDir);

} // namespace tarkon
