/*
 * Holds qorEditor's fixed tables of commands, menus, tool bar buttons and status bar panes. The
 * command table carries the commands' texts, keys and pictures, while the menus and the tool bar
 * name a command by its id, so the ids have to agree between them. Each table is a function-local
 * static, built on the first call and handed out by const reference, so a reference to it stays
 * good for the rest of the run. The command lookup and the menu command list are both drawn from
 * the one command table.
 */
#include "programs/editor/EditorCommands.h"

#include "widgets/models/TextEditor.h"

namespace editor {

namespace {

using namespace cmd;
namespace t = widgets::textcmd;

// The ids of widgets::textcmd pass through this in the command table, the menus and the tool bar
// alike; a raw constant in just one of them could break the match by id.
constexpr auto Id = stepper::TextCommandId;

} // namespace

const std::vector<EditorCommand>& EditorCommands()
{
    // A bare id brings no text of its own here, while a braced row spells out its text, keys and
    // tip. Undo shows how two keys share one string.
    static const std::vector<EditorCommand> table = stepper::CommandTable({
        kNew,
        kOpen,
        kClose,
        kSave,
        kSaveAs,
        kPrint,
        kPrintPreview,
        kPrintSetup,
        kRecentFile,
        kExit,
        {Id(t::kUndo), "&Undo", "Ctrl+Z; Alt+Backspace", "Undo the last action", true, {'u', 0x404080}},
        {Id(t::kRedo), "&Redo", "Ctrl+Y", "Redo the previously undone action", true, {'r', 0x404080}},
        Id(t::kCut),
        Id(t::kCopy),
        Id(t::kPaste),
        Id(t::kDelete),
        Id(t::kSelectAll),
        Id(t::kFind),
        Id(t::kFindNext),
        Id(t::kFindPrevious),
        Id(t::kReplace),
        Id(t::kGoTo),
        kToolbar,
        kStatusBar,
        {kLineNumber, "&Line Number", "", "Show or hide the margin of line marks"},
        {kNextError, "&Next Error Line", "F2", "Go to the next line that differs", true, {'n', 0xc00000}},
        {kPrevError, "&Previous Error Line", "Shift+F2", "Go to the previous line that differs", true, {'N', 0xc00000}},
        {kCompare, "&Data Files Comparison...", "", "Compare two data files", true, {'=', 0x008000}},
        {kHexEditor, "HEX Editor...", "", "Edit a file byte by byte", true, {'h', 0x000080}},
        kNewWindow,
        kSplit,
        kCascade,
        kTile,
        kArrange,
        {kHelpTopics, "&Help Topics", "", "Show the help"},
        {kAbout, "&About qorEditor...", "", "Display program information, version number and copyright"},
        kHelp,
        kContextHelp,
        {kNextPane, "Next Pane", "F6", "Go to the next window pane"},
        {kPrevPane, "Previous Pane", "Shift+F6", "Go to the previous window pane"},
    });
    return table;
}

const EditorCommand* FindEditorCommand(std::uint32_t id)
{
    return stepper::FindFrameCommand(EditorCommands(), id);
}

std::vector<widgets::MenuCommand> EditorMenuCommands()
{
    return stepper::MenuCommandsOf(EditorCommands());
}

const std::vector<EditorMenu>& EditorMenus(int resource)
{
    static const std::vector<EditorMenu> none = {
        stepper::FileMenu(false),
        {"&View", {kToolbar, kStatusBar}},
        {"&Options", {kCompare, kHexEditor}},
        {"&Help", {kHelpTopics, 0, kAbout}},
    };
    static const std::vector<EditorMenu> document = {
        stepper::FileMenu(true),
        {"&Edit",
         {Id(t::kUndo), Id(t::kRedo), 0, Id(t::kCut), Id(t::kCopy), Id(t::kPaste), Id(t::kDelete), Id(t::kSelectAll), 0,
          Id(t::kFind), Id(t::kFindNext), Id(t::kFindPrevious), Id(t::kReplace), 0, Id(t::kGoTo)}},
        {"&View", {kToolbar, kStatusBar, 0, kLineNumber}},
        {"&Command", {kNextError, kPrevError, 0, kCompare, kHexEditor}},
        {"&Window", {kNewWindow, kSplit, kCascade, kTile, kArrange}},
        {"&Help", {kAbout}},
    };
    // Only 4 selects the document menus; 3 and any other number get the menus without a document.
    return resource == 4 ? document : none;
}

const std::vector<ToolButton>& EditorToolbar()
{
    // A separator has a null text as well as id 0, so test the id before reading the text.
    static const std::vector<ToolButton> bar = {
        {kNew, "New"},
        {kOpen, "Open"},
        {kSave, "Save"},
        {kPrint, "Print"},
        {0, nullptr},
        {Id(t::kCut), "Cut"},
        {Id(t::kCopy), "Copy"},
        {Id(t::kPaste), "Paste"},
        {0, nullptr},
        {Id(t::kUndo), "Undo"},
        {Id(t::kRedo), "Redo"},
        {0, nullptr},
        {kNextError, "Next"},
        {kPrevError, "Prev"},
        {0, nullptr},
        {kCompare, "Compare"},
        {kHexEditor, "HexEdit"},
    };
    return bar;
}

const std::vector<StatusPane>& EditorStatusPanes()
{
    // The strings set the panes' widths, so the rows of '=' reserve room and are not labels;
    // shortening one narrows its pane.
    static const std::vector<StatusPane> panes = {
        {kPanePosition, "============"}, {kPaneLineEnd, "========"}, {kPaneOverwrite, "OVR"},
        {kPaneReadOnly, "Read"},         {kPaneCaps, "CAP"},         {kPaneNum, "NUM"},
        {kPaneScroll, "SCRL"},
    };
    return panes;
}

} // namespace editor
