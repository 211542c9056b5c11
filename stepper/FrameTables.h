#pragma once

// The tables a stepper's main frame is built from: its commands, its
// menus and the panes of its status bar.

#include <cstdint>
#include <initializer_list>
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
inline constexpr std::uint32_t kSplit = 57653, kNextPane = 57680, kPrevPane = 57681, kAbout = 57664;
inline constexpr std::uint32_t kReadOnly = 43, kClearLog = 166, kViewLog = 169, kLogOptions = 172, kCableSetup = 175,
                               kStep = 35, kGo = 160, kReset = 161, kOptions = 162, kOutput = 163;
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
const std::vector<FramePane>& StepperStatusPanes();

// The File menu without a document and with one, as the steppers and
// qorEditor have it.
FrameMenu FileMenu(bool document);

// What sets one stepper's menus apart: the tool after Log File Options,
// the View menu's own commands before View Log File, the Window menu's
// after New Window, and its ids of Mini Step and of its help.
struct StepperMenuParts {
    std::uint32_t tool;
    std::vector<std::uint32_t> view;
    std::vector<std::uint32_t> window;
    std::uint32_t miniStep;
    std::uint32_t helpContents;
};
// The menus without a document (36) and with one (37).
std::vector<FrameMenu> StepperMenus(int resource, const StepperMenuParts& parts);

// A stepper's tool bar in button order (0 a separator): the file and
// clipboard buttons, `afterEdit`, the breakpoints, Step, Mini Step (its
// id), Go and Reset, Options and Output, then `last`.
std::vector<std::uint32_t> StepperToolbar(const std::vector<std::uint32_t>& afterEdit, std::uint32_t miniStep,
                                          const std::vector<std::uint32_t>& last);

// A text command's id in a frame's tables.
constexpr std::uint32_t TextCommandId(int textCommand)
{
    return static_cast<std::uint32_t>(textCommand);
}

// A row of a command table: one of the rows the steppers and qorEditor
// share (the file, edit, view, log, breakpoint and window commands), by its
// id alone, or one of the program's own.
struct CommandRow {
    CommandRow(std::uint32_t id);
    CommandRow(std::uint32_t id, const char* text, const char* accelerator, const char* tip, bool built = true,
               widgets::Glyph picture = {});
    FrameCommand command;
};
std::vector<FrameCommand> CommandTable(std::initializer_list<CommandRow> rows);
// The rows both steppers' tables begin with (New to Exit, Undo to Go to,
// Read Only, Clear Log File, Toolbar and Status Bar), then `rest`.
std::vector<FrameCommand> StepperCommandTable(std::initializer_list<CommandRow> rest);

// A command of a table by its id (null: none), and the rows the frame's
// actions are built from.
const FrameCommand* FindFrameCommand(const std::vector<FrameCommand>& table, std::uint32_t id);
std::vector<widgets::MenuCommand> MenuCommandsOf(const std::vector<FrameCommand>& table);

} // namespace stepper
