#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "widgets/models/MenuModel.h"

namespace fleet {

// The station's commands, once: id, menu text ("&" mnemonic, a tab before
// the key it shows), keys, picture and when it is enabled. The main frame
// makes one action of each row and places them by the menu table.
namespace fleetcmd {
inline constexpr std::uint32_t kOpen = 57601, kSave = 57603, kSaveAs = 57604, kRecentFirst = 57616,
                               kAbout = 57664, kExit = 57665, kHelp = 32800, kSelectAll = 32801,
                               kSelectBoardFirst = 32802, // boards 1 to 8: 32802 to 32809
    kResetAll = 32811, kResetProcess = 32812, kResetBoardFirst = 32813, // 32813 to 32820
    kClearLog = 32822, kCheckConfiguration = 32823, kDownload = 32824, kViewLog = 32825, kFileOptions = 32826,
                               kProcessWindow = 32827, kRepetitiveDownload = 32828;
inline constexpr int kRecentFiles = 4;
} // namespace fleetcmd

// When a command is enabled, as flags; none: always.
namespace fleetrule {
inline constexpr std::uint32_t kJob = 1u << 0;     // a job is open
inline constexpr std::uint32_t kLogFile = 1u << 1; // a log file name is set
inline constexpr std::uint32_t kIdle = 1u << 2;    // no check or run lasts
} // namespace fleetrule

struct FleetCommand {
    std::uint32_t id;
    const char* text;
    const char* keys;
    widgets::Glyph picture;
    std::uint32_t rules;
};

const std::vector<FleetCommand>& FleetCommands();
const FleetCommand* FindFleetCommand(std::uint32_t id);
// The table as the widgets' command rows.
std::vector<widgets::MenuCommand> FleetMenuCommands();

// The menu bar, as (popup title, commands) pairs; 0 is a separator,
// kRecentFirst stands for the recent-file entries.
struct FleetMenu {
    const char* title;
    std::vector<std::uint32_t> commands;
    const char* parent = nullptr; // a sub menu at the end of that popup
};
const std::vector<FleetMenu>& FleetMenus();
// The tool bar's commands, 0 for a separator.
const std::vector<std::uint32_t>& FleetToolBar();

// What the rules and check marks look at.
struct FleetCommandState {
    bool job = false;
    bool logFile = false;
    bool busy = false;
    std::uint8_t checkedBoards = 0; // bit k - 1 for board k
    bool processWindow = false;
};
bool FleetCommandEnabled(const FleetCommand& command, const FleetCommandState& state);
// Whether the item shows a check mark (the board choices, the process
// window option); false for the other commands.
bool FleetCommandChecked(std::uint32_t id, const FleetCommandState& state);

// The board a board command names (1 to 8), or 0.
int SelectedBoardOf(std::uint32_t id);
int ResetBoardOf(std::uint32_t id);

// The recent-file menu entry: "&1 name" (the path's file name).
std::string RecentFileText(int index, const std::string& path);

} // namespace fleet
