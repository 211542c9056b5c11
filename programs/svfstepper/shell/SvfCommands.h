/*
 * Declares the command table, menus, tool bar and status panes from which SvfStepper's frame is
 * built. The id constants tie them together: the tool bar is a plain list of ids, and
 * FindSvfCommand looks a command up by the same number. The command, menu and pane types are
 * aliases of the stepper library's, so this program supplies its own tables in a common form.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stepper/FrameTables.h"

namespace svfstepper {

// The command ids of the frame (the editor's own are widgets::textcmd's).
namespace cmd {
inline constexpr std::uint32_t kNew = 57600, kOpen = 57601, kClose = 57602, kSave = 57603, kSaveAs = 57604,
                               kPrintSetup = 57606, kPrint = 57607, kPrintPreview = 57609, kRecentFile = 57616,
                               kExit = 57665, kAbout = 57664, kToolbar = 59392, kStatusBar = 59393,
                               kNewWindow = 57648, kArrange = 57649, kCascade = 57650, kTile = 57651,
                               kSplit = 57653, kHelp = 57670, kContextHelp = 57669;
// These ids share one number space with the group above: the largest here is 258, the smallest
// there 57600. A new id must differ from both groups, as the lookup goes by number alone.
inline constexpr std::uint32_t kReadOnly = 43, kClearLog = 166, kViewLog = 169, kLogOptions = 172,
                               kCableSetup = 175, kTkeEditor = 192, kHelpContents = 195, kStep = 35,
                               kMiniStep = 258, kGo = 160, kReset = 161, kOptions = 162, kOutput = 163;
} // namespace cmd

using SvfCommand = stepper::FrameCommand;
const std::vector<SvfCommand>& SvfCommands();
const SvfCommand* FindSvfCommand(std::uint32_t id);
std::vector<widgets::MenuCommand> SvfMenuCommands();

// The menus without a document (36) and with one (37).
using SvfMenu = stepper::FrameMenu;
const std::vector<SvfMenu>& SvfMenus(int resource);

// Tool bar 36 in button order; 0 a separator.
const std::vector<std::uint32_t>& SvfToolbar();

using StatusPane = stepper::FramePane;
const std::vector<StatusPane>& SvfStatusPanes();
using stepper::kPaneBlank, stepper::kPaneCaps, stepper::kPaneLineEnd, stepper::kPaneNum, stepper::kPaneOverwrite,
    stepper::kPanePosition, stepper::kPaneReadOnly, stepper::kPaneScroll;

} // namespace svfstepper
