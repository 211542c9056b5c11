#include "programs/svfstepper/shell/SvfCommands.h"

#include "widgets/models/TextEditor.h"

namespace svfstepper {

namespace {

using namespace cmd;
namespace t = widgets::textcmd;

constexpr std::uint32_t Id(int textCommand)
{
    return static_cast<std::uint32_t>(textCommand);
}

} // namespace

const std::vector<SvfCommand>& SvfCommands()
{
    static const std::vector<SvfCommand> table = {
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
        {Id(t::kUndo), "&Undo", "Ctrl+Z; Alt+Backspace", "Undo the last action"},
        {Id(t::kRedo), "&Redo", "Ctrl+Y", "Redo the previously undone action"},
        {Id(t::kCut), "Cu&t", "Ctrl+X; Shift+Del", "Cut the selection and put it on the Clipboard", true,
         {'x', 0x404040}},
        {Id(t::kCopy), "&Copy", "Ctrl+C; Ctrl+Ins", "Copy the selection and put it on the Clipboard", true,
         {'d', 0xd0d0ff}},
        {Id(t::kPaste), "&Paste", "Ctrl+V; Shift+Ins", "Insert Clipboard contents", true, {'f', 0xd0a060}},
        {Id(t::kDelete), "&Delete", "Del", "Erase the selection"},
        {Id(t::kSelectAll), "Select &All", "Ctrl+A", "Select the entire document"},
        {Id(t::kFind), "&Find...", "Ctrl+F", "Find the specified text"},
        {Id(t::kFindNext), "Find &Next", "F3", "Repeat the last find"},
        {Id(t::kFindPrevious), "Find Previous", "Shift+F3", "Find the previous match"},
        {Id(t::kReplace), "R&eplace...", "Ctrl+H", "Replace specific text with different text"},
        {Id(t::kGoTo), "&Go to...", "Ctrl+G", "Go to a line"},
        {kReadOnly, "Read &Only", "", "Make the document read-only or editable"},
        {kClearLog, "Clear &Log File", "", "Empty the log file"},
        {kToolbar, "&Toolbar", "", "Show or hide the toolbar"},
        {kStatusBar, "&Status Bar", "", "Show or hide the status bar"},
        {kViewLog, "&View Log File", "", "Show the log file"},
        {kCableSetup, "&Cable and I/O Port Setup...", "", "Set up the cable and its port"},
        {kLogOptions, "&Log File Options...", "", "Choose the log file"},
        {kTkeEditor, "&TKE Editor...", "", "Open a TKE file in the hex editor"},
        {kOptions, "SVF &Options...", "", "Set the options of a run"},
        {kOutput, "SVF Out&put...", "", "Show the pins, TAP state and scans of a run", false},
        {Id(t::kToggleBreakpoint), "&Set BreakPoint", "Ctrl+F2", "Set or clear a breakpoint"},
        {Id(t::kNextBreakpoint), "&Next Breakpoint", "F2", "Go to the next breakpoint"},
        {Id(t::kPrevBreakpoint), "&Previous Breakpoint", "Shift+F2", "Go to the previous breakpoint"},
        {Id(t::kClearBreakpoints), "&Clear All Breakpoints", "Ctrl+Shift+F2", "Clear every breakpoint"},
        {kStep, "&Step", "F11", "Run one statement"},
        {kMiniStep, "&Mini Step...", "Ctrl+F11", "Run one statement with its TAP operations by hand"},
        {kGo, "&Go", "F5", "Run to the end or the next breakpoint"},
        {kReset, "&Reset", "Ctrl+F10", "End the run"},
        {kNewWindow, "&New Window", "", "Open another window for the active document"},
        {kSplit, "S&plit", "", "Split the active window into panes"},
        {kCascade, "&Cascade", "", "Arrange windows so they overlap"},
        {kTile, "&Tile", "", "Arrange windows as non-overlapping tiles"},
        {kArrange, "&Arrange Icons", "", "Arrange icons at the bottom of the window"},
        {kHelpContents, "SvfStepper &Help...", "", "Show the help"},
        {kAbout, "&About SvfStepper...", "", "Display program information, version number and copyright"},
        {kHelp, "Help", "F1", "Show the help"},
        {kContextHelp, "Context Help", "Shift+F1", "Show the help"},
    };
    return table;
}

const SvfCommand* FindSvfCommand(std::uint32_t id)
{
    for (const SvfCommand& c : SvfCommands())
        if (c.id == id)
            return &c;
    return nullptr;
}

std::vector<widgets::MenuCommand> SvfMenuCommands()
{
    std::vector<widgets::MenuCommand> rows;
    for (const SvfCommand& c : SvfCommands())
        rows.push_back({c.id, c.text, c.accelerator, c.picture});
    return rows;
}

const std::vector<SvfMenu>& SvfMenus(int resource)
{
    static const std::vector<SvfMenu> none = {
        {"&File", {kNew, kOpen, 0, kPrintSetup, 0, kRecentFile, 0, kExit}},
        {"&View", {kToolbar, kStatusBar}},
        {"&Configuration", {kCableSetup, kLogOptions, kTkeEditor}},
        {"&Help", {kHelpContents, kAbout}},
    };
    static const std::vector<SvfMenu> document = {
        {"&File", {kNew, kOpen, kClose, kSave, kSaveAs, 0, kPrint, kPrintPreview, kPrintSetup, 0, kRecentFile, 0, kExit}},
        {"&Edit",
         {Id(t::kUndo), Id(t::kRedo), 0, Id(t::kCut), Id(t::kCopy), Id(t::kPaste), Id(t::kDelete), Id(t::kSelectAll), 0,
          Id(t::kFind), Id(t::kFindNext), Id(t::kFindPrevious), Id(t::kReplace), Id(t::kGoTo), 0, kReadOnly, 0,
          kClearLog}},
        {"&View", {kToolbar, kStatusBar, 0, kViewLog}},
        {"&Configuration", {kCableSetup, kLogOptions, kTkeEditor, 0, kOptions, kOutput}},
        {"Co&mmand", {kStep, kMiniStep, kGo, kReset}},
        {">Brea&kpoint...",
         {Id(t::kToggleBreakpoint), Id(t::kNextBreakpoint), Id(t::kPrevBreakpoint), Id(t::kClearBreakpoints)}},
        {"&Window", {kNewWindow, kSplit, kCascade, kTile, kArrange}},
        {"&Help", {kHelpContents, kAbout}},
    };
    return resource == 37 ? document : none;
}

const std::vector<std::uint32_t>& SvfToolbar()
{
    static const std::vector<std::uint32_t> bar = {
        kNew, kOpen, kSave, kPrint, 0, Id(t::kCut), Id(t::kCopy), Id(t::kPaste), 0, Id(t::kUndo), Id(t::kRedo), 0,
        Id(t::kToggleBreakpoint), Id(t::kNextBreakpoint), Id(t::kPrevBreakpoint), Id(t::kClearBreakpoints), 0, kStep,
        kMiniStep, kGo, kReset, 0, kOptions, kOutput, 0, kTkeEditor, kViewLog,
    };
    return bar;
}

const std::vector<StatusPane>& SvfStatusPanes()
{
    static const std::vector<StatusPane> panes = {
        {kPanePosition, "============"}, {kPaneBlank, "========="}, {kPaneLineEnd, "========"},
        {kPaneOverwrite, "OVR"},          {kPaneReadOnly, "Read"},     {kPaneCaps, "CAP"},
        {kPaneNum, "NUM"},                {kPaneScroll, "SCRL"},
    };
    return panes;
}

} // namespace svfstepper
