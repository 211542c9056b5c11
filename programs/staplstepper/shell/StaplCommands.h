/*
 * Declares the ids and tables by which the frame's menus, tool bar and status bar refer to
 * commands. The id ties them together: menus and tool bar hold bare ids, with 0 between groups,
 * and FindStaplCommand leads from an id to its row. The row types are aliases of stepper's, so
 * their shape is changed there.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stepper/FrameTables.h"

namespace staplstepper {

// The command ids of the frame (the editor's own are widgets::textcmd's).
namespace cmd {
// Keep the numbers distinct across both groups, since a lookup tells commands apart by the number
// alone.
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

using StaplCommand = stepper::FrameCommand;
const std::vector<StaplCommand>& StaplCommands();
// Test the pointer before use: it is null for an id without a row.
const StaplCommand* FindStaplCommand(std::uint32_t id);
// The rows CommandActions is built from.
std::vector<widgets::MenuCommand> StaplMenuCommands();

// The menus without a document (36) and with one (37).
using StaplMenu = stepper::FrameMenu;
// The resource is 36 or 37; other values are answered as 36.
const std::vector<StaplMenu>& StaplMenus(int resource);

// Tool bar 36 in button order; 0 a separator.
const std::vector<std::uint32_t>& StaplToolbar();

using StatusPane = stepper::FramePane;
const std::vector<StatusPane>& StaplStatusPanes();
using stepper::kPaneBlank, stepper::kPaneCaps, stepper::kPaneLineEnd, stepper::kPaneNum, stepper::kPaneOverwrite,
    stepper::kPanePosition, stepper::kPaneReadOnly, stepper::kPaneScroll;

} // namespace staplstepper
