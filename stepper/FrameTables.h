#pragma once

// The tables a stepper's main frame is built from: its commands, its
// menus and the panes of its status bar.

#include <cstdint>
#include <vector>

#include "widgets/models/MenuModel.h"

namespace stepper {

// The command ids both steppers' frames share (the framework's own, the
// log and read-only commands, and the stepping ones).
namespace framecmd {
inline constexpr std::uint32_t kNew = 57600, kClose = 57602, kSave = 57603, kSaveAs = 57604, kPrint = 57607,
                               kPrintPreview = 57609, kNewWindow = 57648;
inline constexpr std::uint32_t kOpen = 57601, kPrintSetup = 57606, kRecentFile = 57616, kExit = 57665, kToolbar = 59392,
                               kStatusBar = 59393, kArrange = 57649, kCascade = 57650, kTile = 57651, kHelp = 57670,
                               kContextHelp = 57669;
inline constexpr std::uint32_t kReadOnly = 43, kClearLog = 166, kViewLog = 169, kLogOptions = 172, kStep = 35,
                               kGo = 160, kReset = 161, kOptions = 162, kOutput = 163;
} // namespace framecmd

// One command: its id, its "&" text, its keys ("; " between several, the
// first shown in the menu), the tip of the status bar, whether the program
// offers it (false: always greyed), and the suite's picture when it has one.
struct FrameCommand {
    std::uint32_t id;
    const char* text;
    const char* accelerator;
    const char* tip;
    bool built = true;
    widgets::Glyph picture = {};
};

// A menu: its title and ids (0 a separator); a title starting with ">" is
// a sub menu of the popup before it.
struct FrameMenu {
    const char* title;
    std::vector<std::uint32_t> commands;
};

// A status bar pane after the message pane, with the text its width is
// measured by.
struct FramePane {
    std::uint32_t id;
    const char* widthText;
};

// The status bar's panes that both steppers show.
inline constexpr std::uint32_t kPanePosition = 121, kPaneBlank = 118, kPaneLineEnd = 120, kPaneOverwrite = 59140,
                               kPaneReadOnly = 119, kPaneCaps = 59137, kPaneNum = 59138, kPaneScroll = 59139;

// A command of a table by its id (null: none), and the rows the frame's
// actions are built from.
const FrameCommand* FindFrameCommand(const std::vector<FrameCommand>& table, std::uint32_t id);
std::vector<widgets::MenuCommand> MenuCommandsOf(const std::vector<FrameCommand>& table);

} // namespace stepper
