/*
 * Builds the command, menu and tool bar tables of a frame from one shared list of rows plus each
 * program's own parts. A bare id in a command table is looked up in the shared list when its
 * CommandRow is made, while menus and tool bars carry ids alone, with 0 for a separator. The id is
 * therefore the only link between the tables. A frame's command table needs a row for each id its
 * menus and bars use if that id is to be found there.
 */
#include "stepper/FrameTables.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "widgets/models/TextEditor.h"

namespace stepper {

namespace {

using namespace framecmd;
namespace t = widgets::textcmd;

// The order of these rows is part of their meaning: StepperCommandTable copies everything up to
// and including kStatusBar. A row added before that point enters each table it builds, while one
// added after it appears only where a program lists its id. Stepping, Options, Output and About
// have no row here, so a program that uses them must supply its own.
const std::vector<FrameCommand>& SharedRows()
{
    static const std::vector<FrameCommand> rows = {
        {kNew, "&New", "Ctrl+N", "Create a new document", true, {'d', 0xffffff}},
        {kOpen, "&Open...", "Ctrl+O", "Open an existing document", true, {'f', 0xe0b040}},
        {kClose, "&Close", "", "Close the active document"},
        {kSave, "&Save", "Ctrl+S", "Save the active document", true, {'s', 0x3060c0}},
        {kSaveAs, "Save &As...", "", "Save the active document with a new name"},
        {kPrintSetup, "P&rint Setup...", "", "Change the printer and printing options"},
        {kPrint, "&Print...", "Ctrl+P", "Print the active document", true, {'p', 0x606060}},
        {kPrintPreview, "Print Pre&view", "", "Display full pages"},
        {kRecentFile, "Recent File", "", "Open this document"},
        {kExit, "E&xit", "", "Quit the application; prompts to save documents"},
        {TextCommandId(t::kUndo), "&Undo", "Ctrl+Z; Alt+Backspace", "Undo the last action"},
        {TextCommandId(t::kRedo), "&Redo", "Ctrl+Y", "Redo the previously undone action"},
        {TextCommandId(t::kCut),
         "Cu&t",
         "Ctrl+X; Shift+Del",
         "Cut the selection and put it on the Clipboard",
         true,
         {'x', 0x404040}},
        {TextCommandId(t::kCopy),
         "&Copy",
         "Ctrl+C; Ctrl+Ins",
         "Copy the selection and put it on the Clipboard",
         true,
         {'d', 0xd0d0ff}},
        {TextCommandId(t::kPaste), "&Paste", "Ctrl+V; Shift+Ins", "Insert Clipboard contents", true, {'f', 0xd0a060}},
        {TextCommandId(t::kDelete), "&Delete", "Del", "Erase the selection"},
        {TextCommandId(t::kSelectAll), "Select &All", "Ctrl+A", "Select the entire document"},
        {TextCommandId(t::kFind), "&Find...", "Ctrl+F", "Find the specified text"},
        {TextCommandId(t::kFindNext), "Find &Next", "F3", "Repeat the last find"},
        {TextCommandId(t::kFindPrevious), "Find Previous", "Shift+F3", "Find the previous match"},
        {TextCommandId(t::kReplace), "R&eplace...", "Ctrl+H", "Replace specific text with different text"},
        {TextCommandId(t::kGoTo), "&Go to...", "Ctrl+G", "Go to a specified location"},
        {kReadOnly, "Read &Only", "", "Make the document read-only or editable"},
        {kClearLog, "Clear &Log File", "", "Empty the log file"},
        {kToolbar, "&Toolbar", "", "Show or hide the toolbar"},
        {kStatusBar, "&Status Bar", "", "Show or hide the status bar"},
        {kViewLog, "&View Log File", "", "Show the log file"},
        {kCableSetup, "&Cable and I/O Port Setup...", "", "Set up the cable and its port"},
        {kLogOptions, "&Log File Options...", "", "Choose the log file"},
        {TextCommandId(t::kToggleBreakpoint), "&Set BreakPoint", "Ctrl+F2", "Set or clear a breakpoint"},
        {TextCommandId(t::kNextBreakpoint), "&Next Breakpoint", "F2", "Go to the next breakpoint"},
        {TextCommandId(t::kPrevBreakpoint), "&Previous Breakpoint", "Shift+F2", "Go to the previous breakpoint"},
        {TextCommandId(t::kClearBreakpoints), "&Clear All Breakpoints", "Ctrl+Shift+F2", "Clear every breakpoint"},
        {kNewWindow, "&New Window", "", "Open another window for the active document"},
        {kSplit, "S&plit", "", "Split the active window into panes"},
        {kCascade, "&Cascade", "", "Arrange windows so they overlap"},
        {kTile, "&Tile", "", "Arrange windows as non-overlapping tiles"},
        {kArrange, "&Arrange Icons", "", "Arrange icons at the bottom of the window"},
        {kHelp, "Help", "F1", "Show the help"},
        {kContextHelp, "Context Help", "Shift+F1", "Show the help"},
        {kNextPane, "Next Pane", "F6", "Switch to the next window pane"},
        {kPrevPane, "Previous Pane", "Shift+F6", "Switch back to the previous window pane"},
    };
    return rows;
}

} // namespace

CommandRow::CommandRow(std::uint32_t id)
{
    // A row that gives an id alone must be in the shared list. An unknown id throws while the
    // table is being built, so a mistyped id shows at once instead of leaving an empty command.
    const FrameCommand* shared = FindFrameCommand(SharedRows(), id);
    if (!shared)
        throw std::logic_error("no shared command " + std::to_string(id));
    command = *shared;
}

// Only the pointers to the texts are kept, so the strings must outlive every table the row is
// copied into, as string literals do.
CommandRow::CommandRow(std::uint32_t id, const char* text, const char* accelerator, const char* tip, bool built,
                       widgets::Glyph picture)
    : command{id, text, accelerator, tip, built, picture}
{
}

std::vector<FrameCommand> CommandTable(std::initializer_list<CommandRow> rows)
{
    std::vector<FrameCommand> table;
    table.reserve(rows.size());
    for (const CommandRow& row : rows)
        table.push_back(row.command);
    return table;
}

std::vector<FrameCommand> StepperCommandTable(std::initializer_list<CommandRow> rest)
{
    const auto& shared = SharedRows();
    // The shared list must keep its kStatusBar row. Without it the search would give end(), and
    // the range below would run one past it.
    const auto statusBar =
        std::find_if(shared.begin(), shared.end(), [](const FrameCommand& c) { return c.id == kStatusBar; });
    // The first part has 26 rows, from New to Status Bar, so three rows in rest give a table of
    // 29. Repeated ids are not filtered out, and a lookup by id finds the earlier row, so rest
    // cannot override a shared one.
    std::vector<FrameCommand> table(shared.begin(), statusBar + 1);
    for (const CommandRow& row : rest)
        table.push_back(row.command);
    return table;
}

const std::vector<FramePane>& StepperStatusPanes()
{
    static const std::vector<FramePane> panes = {
        {kPanePosition, "============"}, {kPaneBlank, "========="}, {kPaneLineEnd, "========"}, {kPaneOverwrite, "OVR"},
        {kPaneReadOnly, "Read"},         {kPaneCaps, "CAP"},        {kPaneNum, "NUM"},          {kPaneScroll, "SCRL"},
    };
    return panes;
}

FrameMenu FileMenu(bool document)
{
    // Without a document, the commands that act on one (Close, the saves, Print and its preview)
    // are left out rather than greyed. Print Setup stays in both forms.
    if (!document)
        return {"&File", {kNew, kOpen, 0, kPrintSetup, 0, kRecentFile, 0, kExit}};
    return {"&File",
            {kNew, kOpen, kClose, kSave, kSaveAs, 0, kPrint, kPrintPreview, kPrintSetup, 0, kRecentFile, 0, kExit}};
}

std::vector<FrameMenu> StepperMenus(int resource, const StepperMenuParts& parts)
{
    // Puts more in front of the entry at index at, which must not exceed the size of ids. For the
    // View menu, index 3 places the extra commands after the separator and before kViewLog; an
    // empty more leaves the list unchanged.
    const auto with = [](std::vector<std::uint32_t> ids, const std::vector<std::uint32_t>& more, std::size_t at) {
        ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(at), more.begin(), more.end());
        return ids;
    };
    // Any resource number other than 37 gets the short set of menus for a frame without a
    // document.
    if (resource != 37)
        return {FileMenu(false),
                {"&View", {kToolbar, kStatusBar}},
                {"&Configuration", {kCableSetup, kLogOptions, parts.tool}},
                {"&Help", {parts.helpContents, kAbout}}};
    // The breakpoint menu must directly follow Command, because its ">" title hangs it under the
    // popup before it. A menu inserted between the two would take it over.
    return {FileMenu(true),
            {"&Edit",
             {TextCommandId(t::kUndo), TextCommandId(t::kRedo), 0, TextCommandId(t::kCut), TextCommandId(t::kCopy),
              TextCommandId(t::kPaste), TextCommandId(t::kDelete), TextCommandId(t::kSelectAll), 0,
              TextCommandId(t::kFind), TextCommandId(t::kFindNext), TextCommandId(t::kFindPrevious),
              TextCommandId(t::kReplace), TextCommandId(t::kGoTo), 0, kReadOnly, 0, kClearLog}},
            {"&View", with({kToolbar, kStatusBar, 0, kViewLog}, parts.view, 3)},
            {"&Configuration", {kCableSetup, kLogOptions, parts.tool, 0, kOptions, kOutput}},
            {"Co&mmand", {kStep, parts.miniStep, kGo, kReset}},
            {">Brea&kpoint...",
             {TextCommandId(t::kToggleBreakpoint), TextCommandId(t::kNextBreakpoint), TextCommandId(t::kPrevBreakpoint),
              TextCommandId(t::kClearBreakpoints)}},
            {"&Window", with({kNewWindow, kCascade, kTile, kArrange}, parts.window, 1)},
            {"&Help", {parts.helpContents, kAbout}}};
}

std::vector<std::uint32_t> StepperToolbar(const std::vector<std::uint32_t>& afterEdit, std::uint32_t miniStep,
                                          const std::vector<std::uint32_t>& last)
{
    std::vector<std::uint32_t> bar = {
        kNew, kOpen, kSave, kPrint, 0, TextCommandId(t::kCut), TextCommandId(t::kCopy), TextCommandId(t::kPaste), 0};
    // The extra buttons start at index 9 and already have a separator on both sides, so afterEdit
    // needs none at its ends. The entries in last follow kOutput directly and must begin with 0 if
    // they are to stand apart.
    bar.insert(bar.end(), afterEdit.begin(), afterEdit.end());
    bar.insert(bar.end(), {0, TextCommandId(t::kToggleBreakpoint), TextCommandId(t::kNextBreakpoint),
                           TextCommandId(t::kPrevBreakpoint), TextCommandId(t::kClearBreakpoints), 0, kStep, miniStep,
                           kGo, kReset, 0, kOptions, kOutput});
    bar.insert(bar.end(), last.begin(), last.end());
    return bar;
}

// Searches from the front, so the first of several rows with the same id wins. The pointer refers
// into the table passed in: it must not be kept once that table changes or is destroyed, and a
// temporary table must not be searched for a lasting result.
const FrameCommand* FindFrameCommand(const std::vector<FrameCommand>& table, std::uint32_t id)
{
    for (const FrameCommand& c : table)
        if (c.id == id)
            return &c;
    return nullptr;
}

// The rows keep the table's order, but the tip and the built flag are not carried over. Code that
// shows tips or greys commands has to find the FrameCommand again by its id.
std::vector<widgets::MenuCommand> MenuCommandsOf(const std::vector<FrameCommand>& table)
{
    std::vector<widgets::MenuCommand> rows;
    for (const FrameCommand& c : table)
        rows.push_back({c.id, c.text, c.accelerator, c.picture});
    return rows;
}

} // namespace stepper
