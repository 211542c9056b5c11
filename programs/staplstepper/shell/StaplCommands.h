#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "widgets/models/MenuModel.h"

namespace staplstepper {

// The command ids of the frame (the editor's own are widgets::textcmd's).
namespace cmd {
inline constexpr std::uint32_t kNew = 57600, kOpen = 57601, kClose = 57602, kSave = 57603, kSaveAs = 57604,
                               kPrintSetup = 57606, kPrint = 57607, kPrintDirect = 57608, kPrintPreview = 57609,
                               kRecentFile = 57616, kExit = 57665, kAbout = 57664, kToolbar = 59392,
                               kStatusBar = 59393, kNewWindow = 57648, kArrange = 57649, kCascade = 57650,
                               kTile = 57651, kHelpFinder = 57667, kHelp = 57670, kContextHelp = 57669,
                               kDefaultHelp = 57671, kNextPane = 57680, kPrevPane = 57681;
inline constexpr std::uint32_t kReadOnly = 43, kClearLog = 166, kViewLog = 169, kLogOptions = 172,
                               kCableSetup = 175, kHelpContents = 189, kActionCombo = 270, kConvertSvf = 275,
                               kStep = 35, kMiniStep = 252, kGo = 160, kReset = 161, kOptions = 162,
                               kOutput = 163, kDebugWindow = 274, kClearStatus = 269;
} // namespace cmd

// One command of StaplStepper: its id, its "&" text, its keys ("; "
// between several, the first shown in the menu; the editor takes those of
// its own table while it has the focus), the tip of the status bar, whether
// its window is part of this build, and the suite's picture when it has
// one (the others are painted by the windows).
struct StaplCommand {
    std::uint32_t id;
    const char* text;
    const char* accelerator;
    const char* tip;
    bool built = true;
    widgets::Glyph picture = {};
};
const std::vector<StaplCommand>& StaplCommands();
const StaplCommand* FindStaplCommand(std::uint32_t id);
// The rows CommandActions is built from.
std::vector<widgets::MenuCommand> StaplMenuCommands();
inline constexpr const char* kNotBuiltTip = "Not part of this build";

// The menus without a document (36) and with one (37): (title, ids; 0 a
// separator), a title starting with ">" a sub menu of the popup before it.
struct StaplMenu {
    const char* title;
    std::vector<std::uint32_t> commands;
};
const std::vector<StaplMenu>& StaplMenus(int resource);

// Tool bar 36 in button order; 0 a separator.
const std::vector<std::uint32_t>& StaplToolbar();

// The status bar's panes after the message pane: their ids and the texts
// their width is measured by.
struct StatusPane {
    std::uint32_t id;
    const char* widthText;
};
const std::vector<StatusPane>& StaplStatusPanes();
inline constexpr std::uint32_t kPanePosition = 121, kPaneBlank = 118, kPaneLineEnd = 120, kPaneOverwrite = 59140,
                               kPaneReadOnly = 119, kPaneCaps = 59137, kPaneNum = 59138, kPaneScroll = 59139;

} // namespace staplstepper
