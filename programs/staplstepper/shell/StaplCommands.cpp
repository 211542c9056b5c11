#include "programs/staplstepper/shell/StaplCommands.h"

#include "widgets/models/TextEditor.h"

namespace staplstepper {

namespace {

using namespace cmd;
namespace t = widgets::textcmd;

} // namespace

const std::vector<StaplCommand>& StaplCommands()
{
    static const std::vector<StaplCommand> table = {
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
        {static_cast<std::uint32_t>(t::kUndo), "&Undo", "Ctrl+Z; Alt+Backspace", "Undo the last action"},
        {static_cast<std::uint32_t>(t::kRedo), "&Redo", "Ctrl+Y", "Redo the previously undone action"},
        {static_cast<std::uint32_t>(t::kCut), "Cu&t", "Ctrl+X; Shift+Del", "Cut the selection and put it on the Clipboard", true,
         {'x', 0x404040}},
        {static_cast<std::uint32_t>(t::kCopy), "&Copy", "Ctrl+C; Ctrl+Ins", "Copy the selection and put it on the Clipboard",
         true, {'d', 0xd0d0ff}},
        {static_cast<std::uint32_t>(t::kPaste), "&Paste", "Ctrl+V; Shift+Ins", "Insert Clipboard contents", true,
         {'f', 0xd0a060}},
        {static_cast<std::uint32_t>(t::kDelete), "&Delete", "Del", "Erase the selection"},
        {static_cast<std::uint32_t>(t::kSelectAll), "Select &All", "Ctrl+A", "Select the entire document"},
        {static_cast<std::uint32_t>(t::kFind), "&Find...", "Ctrl+F", "Find the specified text"},
        {static_cast<std::uint32_t>(t::kFindNext), "Find &Next", "F3", "Repeat the last find"},
        {static_cast<std::uint32_t>(t::kFindPrevious), "Find Previous", "Shift+F3", "Find the previous match"},
        {static_cast<std::uint32_t>(t::kReplace), "R&eplace...", "Ctrl+H", "Replace specific text with different text"},
        {static_cast<std::uint32_t>(t::kGoTo), "&Go to...", "Ctrl+G", "Go to a line"},
        {kReadOnly, "Read &Only", "", "Make the document read-only or editable"},
        {kClearLog, "Clear &Log File", "", "Empty the log file"},
        {kToolbar, "&Toolbar", "", "Show or hide the toolbar"},
        {kStatusBar, "&Status Bar", "", "Show or hide the status bar"},
        {kDebugWindow, "View &Debug Window...", "", "Show or hide the debugging information"},
        {kViewLog, "&View Log File", "", "Show the log file"},
        {kCableSetup, "&Cable and I/O Port Setup...", "", "Set up the cable and its port"},
        {kLogOptions, "&Log File Options...", "", "Choose the log file"},
        {kConvertSvf, "Convert SVF to &STAPL File...", "", "Convert an SVF file into a STAPL file"},
        {kOptions, "STAPL &Options...", "", "Process Setup Options"},
        {kOutput, "STAPL Out&put...", "", "Process Output Dialog"},
        {static_cast<std::uint32_t>(t::kToggleBreakpoint), "&Set BreakPoint", "Ctrl+F2", "Set or clear a breakpoint"},
        {static_cast<std::uint32_t>(t::kNextBreakpoint), "&Next Breakpoint", "F2", "Go to the next breakpoint"},
        {static_cast<std::uint32_t>(t::kPrevBreakpoint), "&Previous Breakpoint", "Shift+F2",
         "Go to the previous breakpoint"},
        {static_cast<std::uint32_t>(t::kClearBreakpoints), "&Clear All Breakpoints", "Ctrl+Shift+F2",
         "Clear every breakpoint"},
        {kStep, "&Step", "F11", "Step Over STAPL Line"},
        {kMiniStep, "&Mini Step...", "Ctrl+F11", "Manual Stepping the TAP Machine"},
        {kGo, "&Go", "F5", "Process STAPL File"},
        {kReset, "&Reset", "Ctrl+F10", "Reset All"},
        {kNewWindow, "&New Window", "", "Open another window for the active document"},
        {kCascade, "&Cascade", "", "Arrange windows so they overlap"},
        {kTile, "&Tile", "", "Arrange windows as non-overlapping tiles"},
        {kArrange, "&Arrange Icons", "", "Arrange icons at the bottom of the window"},
        {kHelpContents, "StaplStepper &Help...", "", "Show the help"},
        {kAbout, "&About StaplStepper...", "", "Display program information, version number and copyright"},
        {kHelp, "Help", "F1", "Show the help"},
        {kContextHelp, "Context Help", "Shift+F1", "Show the help"},
        {kNextPane, "Next Pane", "F6", "Switch to the next window pane"},
        {kPrevPane, "Previous Pane", "Shift+F6", "Switch back to the previous window pane"},
    };
    return table;
}

const StaplCommand* FindStaplCommand(std::uint32_t id)
{
    for (const StaplCommand& c : StaplCommands())
        if (c.id == id)
            return &c;
    return nullptr;
}

std::vector<widgets::MenuCommand> StaplMenuCommands()
{
    std::vector<widgets::MenuCommand> rows;
    for (const StaplCommand& c : StaplCommands())
        rows.push_back({c.id, c.text, c.accelerator, c.picture});
    return rows;
}

const std::vector<StaplMenu>& StaplMenus(int resource)
{
    static const std::vector<StaplMenu> none = {
        {"&File", {kNew, kOpen, 0, kPrintSetup, 0, kRecentFile, 0, kExit}},
        {"&View", {kToolbar, kStatusBar}},
        {"&Configuration", {kCableSetup, kLogOptions, kConvertSvf}},
        {"&Help", {kHelpContents, kAbout}},
    };
    static const std::vector<StaplMenu> document = {
        {"&File", {kNew, kOpen, kClose, kSave, kSaveAs, 0, kPrint, kPrintPreview, kPrintSetup, 0, kRecentFile, 0, kExit}},
        {"&Edit",
         {static_cast<std::uint32_t>(t::kUndo), static_cast<std::uint32_t>(t::kRedo), 0,
          static_cast<std::uint32_t>(t::kCut), static_cast<std::uint32_t>(t::kCopy),
          static_cast<std::uint32_t>(t::kPaste), static_cast<std::uint32_t>(t::kDelete),
          static_cast<std::uint32_t>(t::kSelectAll), 0, static_cast<std::uint32_t>(t::kFind),
          static_cast<std::uint32_t>(t::kFindNext), static_cast<std::uint32_t>(t::kFindPrevious),
          static_cast<std::uint32_t>(t::kReplace), static_cast<std::uint32_t>(t::kGoTo), 0, kReadOnly, 0,
          kClearLog}},
        {"&View", {kToolbar, kStatusBar, 0, kDebugWindow, kViewLog}},
        {"&Configuration", {kCableSetup, kLogOptions, kConvertSvf, 0, kOptions, kOutput}},
        {"Co&mmand", {kStep, kMiniStep, kGo, kReset}},
        {">Brea&kpoint...",
         {static_cast<std::uint32_t>(t::kToggleBreakpoint), static_cast<std::uint32_t>(t::kNextBreakpoint),
          static_cast<std::uint32_t>(t::kPrevBreakpoint), static_cast<std::uint32_t>(t::kClearBreakpoints)}},
        {"&Window", {kNewWindow, kCascade, kTile, kArrange}},
        {"&Help", {kHelpContents, kAbout}},
    };
    return resource == 37 ? document : none;
}

const std::vector<std::uint32_t>& StaplToolbar()
{
    static const std::vector<std::uint32_t> bar = {
        kNew,
        kOpen,
        kSave,
        kPrint,
        0,
        static_cast<std::uint32_t>(t::kCut),
        static_cast<std::uint32_t>(t::kCopy),
        static_cast<std::uint32_t>(t::kPaste),
        0,
        kActionCombo,
        0,
        static_cast<std::uint32_t>(t::kToggleBreakpoint),
        static_cast<std::uint32_t>(t::kNextBreakpoint),
        static_cast<std::uint32_t>(t::kPrevBreakpoint),
        static_cast<std::uint32_t>(t::kClearBreakpoints),
        0,
        kStep,
        kMiniStep,
        kGo,
        kReset,
        0,
        kOptions,
        kOutput,
        kViewLog,
    };
    return bar;
}

const std::vector<StatusPane>& StaplStatusPanes()
{
    static const std::vector<StatusPane> panes = {
        {kPanePosition, "============"}, {kPaneBlank, "========="}, {kPaneLineEnd, "========"},
        {kPaneOverwrite, "OVR"},          {kPaneReadOnly, "Read"},     {kPaneCaps, "CAP"},
        {kPaneNum, "NUM"},                {kPaneScroll, "SCRL"},
    };
    return panes;
}

} // namespace staplstepper
