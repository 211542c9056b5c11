#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarkon {

// One command of Tarkon's main window: its id, its menu text ("&"
// mnemonic, a tab before the accelerator), its accelerator, and, when the
// dialog it opens is not in this build, that dialog's name.
struct ShellCommand {
    std::uint32_t id;
    const char* text;
    const char* accelerator;
    const char* missingDialog; // null: built
    // A command of the chain view: its window handles it; the frame's item
    // waits disabled until a chain view takes it (the accelerator then
    // belongs to the chain window).
    bool chainView = false;
};

// A menu item of a menu resource: a popup (its text, id 0 and items) or a
// command (id; 0 and no text: a separator).
struct ShellMenuItem {
    std::uint32_t id;
    const char* popup; // non-null: a popup with the items that follow up to its end marker
};

namespace cmd {
inline constexpr std::uint32_t kNew = 57600, kOpen = 57601, kSave = 57603, kPrint = 57607, kExit = 57665,
                               kAbout = 57664, kBackground = 230, kViewLog = 49, kClearLog = 360, kEditBar = 188,
                               kKestrad = 506, kSvfStepper = 1028, kStaplStepper = 1293, kPromwright = 734,
                               kQorEditor = 918, kFleet = 960, kDatabaseInstall = 771, kHelp = 909, kTutorials = 707,
                               kShowMain = 1357, kImport = 54, kScanChain = 56, kScanMixed = 64, kLimitedScan = 253,
                               kFullScan = 254, kCustomScan = 995, kUesHex = 344, kUesAscii = 499, kUesDecimal = 345,
                               kLockWaitOn = 1302, kLockWaitOff = 1303, kMonitorOn = 1366, kMonitorOff = 1367,
                               kCableSetup = 60, kFileLocations = 62, kCompositeToJedec = 458, kDeviceDatabase = 505,
                               kDriverInstaller = 500, kUsbDriverInstaller = 727, kPrintSetup = 57606,
                               kSupportRequest = 884, kClearStatus = 53, kDeviceTree = 943, kSaveAs = 57604;
}

// Every command of the main window, once.
const std::vector<ShellCommand>& ShellCommands();
const ShellCommand* FindShellCommand(std::uint32_t id);

// The menus of the frame without a chain window (8) and with one (9), as
// (popup title, commands) pairs; 0 is a separator.
struct ShellMenu {
    const char* title;
    std::vector<std::uint32_t> commands;
    const char* parent = nullptr; // a sub menu at the end of that popup
};
const std::vector<ShellMenu>& ShellMenus(int resource);

// Menu 1039 of the notification-area icon: its own texts for commands of
// the table (0 and no text: a separator).
struct TrayMenuItem {
    std::uint32_t id;
    const char* text;
};
const std::vector<TrayMenuItem>& TrayMenu();
// The icon's tip.
std::string TrayToolTip();

// The text shown and logged when a command would open a dialog this build
// does not have, and the tip of its disabled menu item.
std::string NotBuiltText(const ShellCommand& command);
inline constexpr const char* kNotBuiltTip = "Not part of this build";

// The program a launcher starts beside tarkon: its Linux name, and whether
// it takes the program directory as its argument; empty for other ids.
struct Launcher {
    const char* program;
    bool directoryArgument;
    bool waits;
};
const Launcher* FindLauncher(std::uint32_t id);

} // namespace tarkon
