#include "programs/editor/EditorCommands.h"

#include "widgets/models/TextEditor.h"

namespace editor {

namespace {

using namespace cmd;
namespace t = widgets::textcmd;

constexpr std::uint32_t Id(int textCommand)
{
    return static_cast<std::uint32_t>(textCommand);
}

} // namespace

const std::vector<EditorCommand>& EditorCommands()
{
    static const std::vector<EditorCommand> table = {
        {kNew, "&New", "Ctrl+N", "Create a new document", {'d', 0xffffff}},
        {kOpen, "&Open...", "Ctrl+O", "Open an existing document", {'f', 0xe0b040}},
        {kClose, "&Close", "", "Close the active document"},
        {kSave, "&Save", "Ctrl+S", "Save the active document", {'s', 0x3060c0}},
        {kSaveAs, "Save &As...", "", "Save the active document with a new name"},
        {kPrint, "&Print...", "Ctrl+P", "Print the active document", {'p', 0x606060}},
        {kPrintPreview, "Print Pre&view", "", "Display full pages"},
        {kPrintSetup, "P&rint Setup...", "", "Change the printer and printing options"},
        {kRecentFile, "Recent File", "", "Open this document"},
        {kExit, "E&xit", "", "Quit the application; prompts to save documents"},
        {Id(t::kUndo), "&Undo", "Ctrl+Z; Alt+Backspace", "Undo the last action", {'u', 0x404080}},
        {Id(t::kRedo), "&Redo", "Ctrl+Y", "Redo the previously undone action", {'r', 0x404080}},
        {Id(t::kCut), "Cu&t", "Ctrl+X; Shift+Del", "Cut the selection and put it on the Clipboard", {'x', 0x404040}},
        {Id(t::kCopy), "&Copy", "Ctrl+C; Ctrl+Ins", "Copy the selection and put it on the Clipboard", {'d', 0xd0d0ff}},
        {Id(t::kPaste), "&Paste", "Ctrl+V; Shift+Ins", "Insert Clipboard contents", {'f', 0xd0a060}},
        {Id(t::kDelete), "&Delete", "Del", "Erase the selection"},
        {Id(t::kSelectAll), "Select &All", "Ctrl+A", "Select the entire document"},
        {Id(t::kFind), "&Find...", "Ctrl+F", "Find the specified text"},
        {Id(t::kFindNext), "Find &Next", "F3", "Repeat the last find"},
        {Id(t::kFindPrevious), "Find Previous", "Shift+F3", "Find the previous match"},
        {Id(t::kReplace), "R&eplace...", "Ctrl+H", "Replace specific text with different text"},
        {Id(t::kGoTo), "&Go to...", "Ctrl+G", "Go to a line"},
        {kToolbar, "&Toolbar", "", "Show or hide the toolbar"},
        {kStatusBar, "&Status Bar", "", "Show or hide the status bar"},
        {kLineNumber, "&Line Number", "", "Show or hide the margin of line marks"},
        {kNextError, "&Next Error Line", "F2", "Go to the next line that differs", {'n', 0xc00000}},
        {kPrevError, "&Previous Error Line", "Shift+F2", "Go to the previous line that differs", {'N', 0xc00000}},
        {kCompare, "&Data Files Comparison...", "", "Compare two data files", {'=', 0x008000}},
        {kHexEditor, "HEX Editor...", "", "Edit a file byte by byte", {'h', 0x000080}},
        {kNewWindow, "&New Window", "", "Open another window for the active document"},
        {kSplit, "S&plit", "", "Split the active window into panes"},
        {kCascade, "&Cascade", "", "Arrange windows so they overlap"},
        {kTile, "&Tile", "", "Arrange windows as non-overlapping tiles"},
        {kArrange, "&Arrange Icons", "", "Arrange icons at the bottom of the window"},
        {kHelpTopics, "&Help Topics", "", "Show the help"},
        {kAbout, "&About qorEditor...", "", "Display program information, version number and copyright"},
        {kHelp, "Help", "F1", "Show the help"},
        {kContextHelp, "Context Help", "Shift+F1", "Show the help"},
        {kNextPane, "Next Pane", "F6", "Go to the next window pane"},
        {kPrevPane, "Previous Pane", "Shift+F6", "Go to the previous window pane"},
    };
    return table;
}

const EditorCommand* FindEditorCommand(std::uint32_t id)
{
    for (const EditorCommand& c : EditorCommands())
        if (c.id == id)
            return &c;
    return nullptr;
}

std::vector<widgets::MenuCommand> EditorMenuCommands()
{
    std::vector<widgets::MenuCommand> rows;
    for (const EditorCommand& c : EditorCommands())
        rows.push_back({c.id, c.text, c.accelerator, c.picture});
    return rows;
}

const std::vector<EditorMenu>& EditorMenus(int resource)
{
    static const std::vector<EditorMenu> none = {
        {"&File", {kNew, kOpen, 0, kPrintSetup, 0, kRecentFile, 0, kExit}},
        {"&View", {kToolbar, kStatusBar}},
        {"&Options", {kCompare, kHexEditor}},
        {"&Help", {kHelpTopics, 0, kAbout}},
    };
    static const std::vector<EditorMenu> document = {
        {"&File",
         {kNew, kOpen, kClose, kSave, kSaveAs, 0, kPrint, kPrintPreview, kPrintSetup, 0, kRecentFile, 0, kExit}},
        {"&Edit",
         {Id(t::kUndo), Id(t::kRedo), 0, Id(t::kCut), Id(t::kCopy), Id(t::kPaste), Id(t::kDelete), Id(t::kSelectAll), 0,
          Id(t::kFind), Id(t::kFindNext), Id(t::kFindPrevious), Id(t::kReplace), 0, Id(t::kGoTo)}},
        {"&View", {kToolbar, kStatusBar, 0, kLineNumber}},
        {"&Command", {kNextError, kPrevError, 0, kCompare, kHexEditor}},
        {"&Window", {kNewWindow, kSplit, kCascade, kTile, kArrange}},
        {"&Help", {kAbout}},
    };
    return resource == 4 ? document : none;
}

const std::vector<ToolButton>& EditorToolbar()
{
    static const std::vector<ToolButton> bar = {
        {kNew, "New"},       {kOpen, "Open"},       {kSave, "Save"},           {kPrint, "Print"},
        {0, nullptr},        {Id(t::kCut), "Cut"},  {Id(t::kCopy), "Copy"},    {Id(t::kPaste), "Paste"},
        {0, nullptr},        {Id(t::kUndo), "Undo"}, {Id(t::kRedo), "Redo"},   {0, nullptr},
        {kNextError, "Next"}, {kPrevError, "Prev"}, {0, nullptr},              {kCompare, "Compare"},
        {kHexEditor, "HexEdit"},
    };
    return bar;
}

const std::vector<StatusPane>& EditorStatusPanes()
{
    static const std::vector<StatusPane> panes = {
        {kPanePosition, "============"}, {kPaneLineEnd, "========"}, {kPaneOverwrite, "OVR"},
        {kPaneReadOnly, "Read"},          {kPaneCaps, "CAP"},         {kPaneNum, "NUM"},
        {kPaneScroll, "SCRL"},
    };
    return panes;
}

} // namespace editor
