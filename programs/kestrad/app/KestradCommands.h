#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "widgets/models/MenuModel.h"

namespace kestrad {

// The programmer's commands, once: id, menu text ("&" mnemonic, a tab
// before the key it shows), keys, picture, status-bar prompt and when it
// is enabled. The main frame makes one action of each row and places them
// by the menu table.
namespace kcmd {
inline constexpr std::uint32_t kOpen = 57601, kSave = 57603, kSaveAs = 57604, kRecentFirst = 57616,
                               kExit = 57665, kAbout = 57664, kImport = 181, kProjectSettings = 91,
                               kCheckConfiguration = 131, kBoardDiagnostics = 197, kDownload = 126,
                               kViewLog = 128, kClearLog = 186, kPromwright = 352, kFileLocations = 108,
                               kRepetitiveDownload = 194, kSvfStepper = 200, kJedecCompare = 312,
                               kDatabaseDevices = 212, kIscConverter = 348, kHpTest = 1001,
                               kEnableProgrammer = 191, kScanDevice = 214, kHelp = 360, kManual = 350;
inline constexpr int kRecentFiles = 4;
} // namespace kcmd

// When a command is enabled, as flags; none: always.
namespace krule {
inline constexpr std::uint32_t kUnitInUse = 1u << 0;  // the Hardware Setting panel found the unit
inline constexpr std::uint32_t kLogFile = 1u << 1;    // a log file name is set
inline constexpr std::uint32_t kIdle = 1u << 2;       // no run lasts
inline constexpr std::uint32_t kStepperDevice = 1u << 3; // SvfStepper beside kestrad, a JTAG-SVF or -STAPL device
inline constexpr std::uint32_t kNever = 1u << 4;
} // namespace krule

struct KestradCommand {
    std::uint32_t id;
    const char* text;
    const char* keys;
    widgets::Glyph picture;
    std::uint32_t rules;
    const char* prompt; // the status-bar text; null: none
    const char* tip = nullptr; // a toolbar button's tip where it is not the prompt
};

const std::vector<KestradCommand>& KestradCommands();
const KestradCommand* FindKestradCommand(std::uint32_t id);
std::vector<widgets::MenuCommand> KestradMenuCommands();

// The menu bar as (popup title, commands); 0 a separator, kRecentFirst the
// recent-file entries.
struct KestradMenu {
    const char* title;
    std::vector<std::uint32_t> commands;
};
const std::vector<KestradMenu>& KestradMenus();
const std::vector<std::uint32_t>& KestradToolBar();

// What the rules look at.
struct KestradCommandState {
    bool unitInUse = false;
    bool logFile = false;
    bool busy = false;
    bool svfStepper = false; // the program is there and the device is an SVF or STAPL one
};
bool KestradCommandEnabled(const KestradCommand& command, const KestradCommandState& state);

// The recent-file entry: "&1 name".
std::string KestradRecentFileText(int index, const std::string& path);

} // namespace kestrad
