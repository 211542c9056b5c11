#pragma once

#include <cstdint>
#include <vector>

#include "stepper/FrameTables.h"
#include "widgets/models/MenuModel.h"

namespace editor {

// The command ids of the frame (the editor's own are widgets::textcmd's).
namespace cmd {
inline constexpr std::uint32_t kNew = 57600, kOpen = 57601, kClose = 57602, kSave = 57603, kSaveAs = 57604,
                               kPrintSetup = 57606, kPrint = 57607, kPrintPreview = 57609, kRecentFile = 57616,
                               kExit = 57665, kAbout = 57664, kHelpTopics = 57667, kToolbar = 59392, kStatusBar = 59393,
                               kNewWindow = 57648, kArrange = 57649, kCascade = 57650, kTile = 57651, kSplit = 57653,
                               kHelp = 57670, kContextHelp = 57669, kNextPane = 57680, kPrevPane = 57681;
inline constexpr std::uint32_t kNextError = 78, kPrevError = 79, kLineNumber = 143, kCompare = 131, kHexEditor = 144;
} // namespace cmd

// One command of qorEditor: its id, its "&" text, its keys ("; " between
// several), the tip of the status bar and its picture.
using EditorCommand = stepper::FrameCommand;
const std::vector<EditorCommand>& EditorCommands();
const EditorCommand* FindEditorCommand(std::uint32_t id);
std::vector<widgets::MenuCommand> EditorMenuCommands();

// The menus without a document (3) and with one (4): (title, ids; 0 a
// separator).
using EditorMenu = stepper::FrameMenu;
const std::vector<EditorMenu>& EditorMenus(int resource);

// Tool bar 3 in button order (0 a separator), with the buttons' texts.
struct ToolButton {
    std::uint32_t id;
    const char* text;
};
const std::vector<ToolButton>& EditorToolbar();

// The status bar's panes after the message pane, with the texts their
// width is measured by.
using StatusPane = stepper::FramePane;
const std::vector<StatusPane>& EditorStatusPanes();
inline constexpr std::uint32_t kPanePosition = 83, kPaneLineEnd = 82, kPaneOverwrite = 59140, kPaneReadOnly = 81,
                               kPaneCaps = 59137, kPaneNum = 59138, kPaneScroll = 59139;

} // namespace editor
