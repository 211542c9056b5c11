#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "widgets/models/MenuModel.h"

namespace svfstepper {

// The command ids of the frame (the editor's own are widgets::textcmd's).
namespace cmd {
inline constexpr std::uint32_t kNew = 57600, kOpen = 57601, kClose = 57602, kSave = 57603, kSaveAs = 57604,
                               kPrintSetup = 57606, kPrint = 57607, kPrintPreview = 57609, kRecentFile = 57616,
                               kExit = 57665, kAbout = 57664, kToolbar = 59392, kStatusBar = 59393,
                               kNewWindow = 57648, kArrange = 57649, kCascade = 57650, kTile = 57651,
                               kSplit = 57653, kHelp = 57670, kContextHelp = 57669;
inline constexpr std::uint32_t kReadOnly = 43, kClearLog = 166, kViewLog = 169, kLogOptions = 172,
                               kCableSetup = 175, kTkeEditor = 192, kHelpContents = 195, kStep = 35,
                               kMiniStep = 258, kGo = 160, kReset = 161, kOptions = 162, kOutput = 163;
} // namespace cmd

// One command of SvfStepper: its id, its "&" text, its keys ("; " between
// several), the tip of the status bar, whether its window is part of this
// build, and the suite's picture when it has one.
struct SvfCommand {
    std::uint32_t id;
    const char* text;
    const char* accelerator;
    const char* tip;
    bool built = true;
    widgets::Glyph picture = {};
};
const std::vector<SvfCommand>& SvfCommands();
const SvfCommand* FindSvfCommand(std::uint32_t id);
std::vector<widgets::MenuCommand> SvfMenuCommands();
inline constexpr const char* kNotBuiltTip = "Not part of this build";

// The menus without a document (36) and with one (37): (title, ids; 0 a
// separator), a title starting with ">" a sub menu of the popup before it.
struct SvfMenu {
    const char* title;
    std::vector<std::uint32_t> commands;
};
const std::vector<SvfMenu>& SvfMenus(int resource);

// Tool bar 36 in button order; 0 a separator.
const std::vector<std::uint32_t>& SvfToolbar();

// The status bar's panes after the message pane, with the texts their
// width is measured by.
struct StatusPane {
    std::uint32_t id;
    const char* widthText;
};
const std::vector<StatusPane>& SvfStatusPanes();
inline constexpr std::uint32_t kPanePosition = 121, kPaneBlank = 118, kPaneLineEnd = 120, kPaneOverwrite = 59140,
                               kPaneReadOnly = 119, kPaneCaps = 59137, kPaneNum = 59138, kPaneScroll = 59139;

} // namespace svfstepper
