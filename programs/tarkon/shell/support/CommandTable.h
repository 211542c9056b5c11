#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "programs/tarkon/shell/support/AppOptions.h"
#include "widgets/models/MenuModel.h"

namespace tarkon {

// Who carries a command out: the main window, or the active chain window
// (whose keys it is then; the main window's item mirrors the window's).
enum class CommandOwner : std::uint8_t { Frame, ChainView };

// When a command is enabled, as flags; none: always.
namespace rule {
inline constexpr std::uint32_t kChainWindow = 1u << 0;   // a chain window is active
inline constexpr std::uint32_t kProject = 1u << 1;       // the window holds a chain project
inline constexpr std::uint32_t kChangesProject = 1u << 2; // not while the window's own run or cable check lasts
inline constexpr std::uint32_t kUsesCable = 1u << 3;     // not while a run holds the cable
inline constexpr std::uint32_t kSelection = 1u << 4;     // a grid row is selected
inline constexpr std::uint32_t kDeviceSlot = 1u << 5;    // Cut or Copy left a device to paste
inline constexpr std::uint32_t kUnsaved = 1u << 6;       // the chain has changes or no chain file to go to
inline constexpr std::uint32_t kRows = 1u << 7;          // the grid shows rows
inline constexpr std::uint32_t kProgram = 1u << 8;       // the command's program or file is beside tarkon
inline constexpr std::uint32_t kLogFile = 1u << 9;       // a log file is kept
inline constexpr std::uint32_t kScanner = 1u << 10;      // the program's chain windows can scan the board
inline constexpr std::uint32_t kNotSerialCable = 1u << 11; // the cable is not the serial one
inline constexpr std::uint32_t kDialogWindow = 1u << 12; // start-up handed in the command's dialog
inline constexpr std::uint32_t kLinkerDialog = 1u << 13;   // start-up handed in the scan-linker dialog, none open
inline constexpr std::uint32_t kGeneratorDialog = 1u << 14; // start-up handed in the BSDL file generator
inline constexpr std::uint32_t kOwnRule = 1u << 15;         // the window's own rule for the command holds
} // namespace rule

// One command of Tarkon, once: its id, its menu text ("&" mnemonic, a tab
// before the key it shows), its keys (the shown one first, "; " between
// several), its picture, who carries it out and when it is enabled. The
// owner's OnCommand carries it out.
struct ShellCommand {
    std::uint32_t id;
    const char* text;
    const char* keys;
    widgets::Glyph picture;
    CommandOwner owner;
    std::uint32_t rules;
    // The text and keys the frame's menus give it while a chain window is
    // active, when they differ (Import); null: the same.
    const char* chainText = nullptr;
    const char* chainKeys = nullptr;
    // The prompt of the item: the status bar's text, a line feed, the tip;
    // null: none.
    const char* prompt = nullptr;
};

namespace cmd {
inline constexpr std::uint32_t kNew = 57600, kOpen = 57601, kSave = 57603, kSaveAs = 57604, kPrint = 57607,
                               kPrintPreview = 57609, kExit = 57665, kAbout = 57664, kBackground = 230,
                               kViewLog = 49, kClearLog = 360, kEditBar = 188, kKestrad = 506, kSvfStepper = 1028,
                               kStaplStepper = 1293, kPromwright = 734, kQorEditor = 918, kFleet = 960,
                               kDatabaseInstall = 771, kHelp = 909, kTutorials = 707, kShowMain = 1357,
                               kImport = 54, kScanChain = 56, kScanMixed = 64, kLimitedScan = 253, kFullScan = 254,
                               kCustomScan = 995, kUesHex = 344, kUesAscii = 499, kUesDecimal = 345,
                               kLockWaitOn = 1302, kLockWaitOff = 1303, kMonitorOn = 1366, kMonitorOff = 1367,
                               kCableSetup = 60, kFileLocations = 62, kCompositeToJedec = 458,
                               kDeviceDatabase = 505, kDriverInstaller = 500, kUsbDriverInstaller = 727,
                               kPrintSetup = 57606, kSupportRequest = 884, kClearStatus = 53, kDeviceTree = 943,
                               kDownload = 35, kCheckConfiguration = 359, kCut = 57635, kCopy = 57634,
                               kPaste = 57637, kAddDevice = 40, kDeleteDevice = 41, kEditDevice = 42,
                               kAddChainMark = 38, kDeleteChainMark = 39, kMoveUp = 43, kMoveDown = 44,
                               kReverse = 46, kProjectSettings = 48, kRepetitiveDownload = 186, kDelayOption = 970,
                               kBoardDiagnostics = 363, kArrangeColumn = 51, kFont = 57696, kViewDataFile = 460,
                               kSwitchProcessMode = 673, kControlRegister0 = 784, kControlRegister1 = 787,
                               kFeatureRowEditor = 1390, kTagMemoryEditor = 1240, kEbrEditor = 915,
                               kGenerateSvf = 36, kGenerateAte = 37, kGenerateTke = 640,
                               kGenerateCpu = 945, kGenerateSspi = 1340, kGenerateI2c = 1430, kGenerateStapl = 1252,
                               kTkeProcessor = 643, kStaplProcessor = 1251, kUesEditor = 57, kSecurityEditor = 921,
                               kIscConverter = 463, kJedecCompare = 629, kDataFrameEditor = 1226,
                               kHelpKey = 57670, kContextHelp = 57669, kRecentFile = 57616;
// The recent chain files of the File menus: kRecentFile and the three ids after it.
inline constexpr int kRecentFileCount = 4;
}

// Every command of Tarkon, once.
const std::vector<ShellCommand>& ShellCommands();
const ShellCommand* FindShellCommand(std::uint32_t id);
// The table as the widgets' command rows of a window: the frame gets every
// command, a chain window its own; only the owner's rows carry keys.
std::vector<widgets::MenuCommand> MenuCommands(CommandOwner window);

// What the enabling rules look at, as the main window (frame commands) or
// the chain window that carries the command out sees it.
struct CommandState {
    bool chainWindow = false;
    bool project = false;
    bool windowBusy = false;
    bool cableBusy = false;
    bool selection = false;
    bool deviceSlot = false;
    bool unsaved = false;
    bool rows = false;
    bool logFile = false;
    bool scanner = false;
    bool serialCable = false;
    // Whether the start-up handed in the dialog of a command; null: none.
    std::function<bool(std::uint32_t id)> dialogPresent;
    bool linkerDialog = false;
    bool linkerOpen = false;
    bool generatorDialog = false;
    // The window's own rule of a command (kOwnRule); null: none holds.
    std::function<bool(std::uint32_t id)> ownRule;
    // Whether a command's program or file is beside tarkon; null: none is.
    std::function<bool(std::uint32_t id)> programPresent;
};
bool CommandEnabled(const ShellCommand& command, const CommandState& state);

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

// The program a launcher starts beside tarkon: its Linux name, whether it
// takes the program directory as its argument (after the prefix), whether
// Tarkon waits for it, and what of the cable it lets go of first; null for
// other ids.
struct Launcher {
    const char* program;
    bool directoryArgument;
    bool waits;
    const char* directoryPrefix = "";
    CableRelease release = CableRelease::kNone;
};
const Launcher* FindLauncher(std::uint32_t id);
// The file beside tarkon that a command needs (a launcher's program, the
// tutorial); null for other ids.
const char* FileBeside(std::uint32_t id);

// The pages the help commands open, under the program's folder.
inline constexpr const char* kHelpPage = "webhelp/html/index.htm";
inline constexpr const char* kTutorialFile = "tarkon-tutor.chm";

} // namespace tarkon
