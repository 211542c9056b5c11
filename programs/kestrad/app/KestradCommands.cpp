/*
 * Holds Kestrad's commands in one table and answers from it what the menus, the toolbar and the
 * enabling of commands need. The menu and toolbar lists name commands by id only, with 0 as a
 * separator, so texts, keys and rules are kept in the table alone. KestradCommandEnabled weighs a
 * row's rules against a state the caller fills in. The table and both lists are built on first use
 * and not changed afterwards.
 */
#include "programs/kestrad/app/KestradCommands.h"

#include <filesystem>

namespace kestrad {

using namespace kcmd;
using namespace krule;

namespace {

std::vector<KestradCommand> MakeTable()
{
    // The key after the tab in the menu text is only text; the keys field holds it separately, so
    // a changed shortcut has to be changed in both. Ids must stay unique, since a search stops at
    // the first match.
    std::vector<KestradCommand> t = {
        {kOpen, "&Open...\tCtrl+O", "Ctrl+O", {'f', 0xd0a060}, kIdle, "Open Device configuration Seup File"},
        {kImport, "&Import File...\tCtrl+I", "Ctrl+I", {}, kIdle, "Import Device configuration Seup File"},
        {kSave, "&Save\tCtrl+S", "Ctrl+S", {'s', 0x3060c0}, kIdle, "Save the Active Device Setup"},
        {kSaveAs, "Save &As...", "", {}, kIdle, nullptr},
        {kExit, "E&xit", "", {}, 0, nullptr},
        {kProjectSettings, "Project &Settings...", "", {}, kUnitInUse | kIdle, "Project Settings"},
        {kCheckConfiguration, "&Check Configuration Setup", "", {'k', 0x20a040}, kUnitInUse | kIdle,
         "Check Configuration Setup", "Check Configuration Setup "},
        {kBoardDiagnostics, "&Board Diagnostics...", "", {}, kUnitInUse | kIdle, "Detect problems in board setup"},
        {kDownload, "&Download", "", {'u', 0xc03030}, kUnitInUse | kIdle, "Download"},
        {kViewLog, "View &Log File...", "", {'l', 0x808080}, kLogFile | kIdle, "View Log File"},
        {kClearLog, "Cl&ear Log File", "", {}, kLogFile | kIdle, "Clear Log File"},
        {kPromwright, "Promwright...", "", {'c', 0x4080c0}, 0, "Promwright"},
        {kFileLocations, "&File Locations...", "", {}, kIdle, "File Locations"},
        {kRepetitiveDownload, "&Repetitive Download...", "", {}, kUnitInUse | kIdle, "Repetitive Download"},
        {kSvfStepper, "&Svf Stepper...", "", {'g', 0x40a040}, kStepperDevice | kUnitInUse | kIdle,
         "Launch Svf Stepper"},
        {kJedecCompare, "&Jedec Files Comparison...", "", {}, 0, "Jedec Files Comparison"},
        // No item of the classic menus carries these two; here the Options
        // menu does, or they could not be reached.
        {kDatabaseDevices, "&Add/Remove Device(s) in Database List...", "", {}, kIdle,
         "Add/Remove Device(s) in Database List"},
        {kIscConverter, "&Generate ISC Data File...", "", {}, 0, "Generate ISC Data File", "Generate ISC Data Files"},
        {kHpTest, "&HP Characterization Test...", "", {}, kIdle, "HP Characterization Test"},
        {kEnableProgrammer, "Enable Kestrad Programmer", "", {}, kUnitInUse | kIdle, "Enable Kestrad Programmer"},
        {kScanDevice, "Scan Device", "", {}, kNever, "Scan Device"},
        {kHelp, "Kestrad &Help...", "F1", {}, 0, "Kestrad Help"},
        {kManual, "&Manual...", "", {}, 0, "Manual"},
        {kAbout, "&About Kestrad...", "", {'i', 0x3070d0}, 0, nullptr},
    };
    // The four recent-file rows take ids 57616 to 57619, with no text because file names are known
    // only at run time. A count above 48 would run into kAbout at 57664.
    for (int i = 0; i < kRecentFiles; ++i)
        t.push_back({kRecentFirst + static_cast<std::uint32_t>(i), "", "", {}, kIdle, nullptr});
    return t;
}

} // namespace

const std::vector<KestradCommand>& KestradCommands()
{
    // Pointers from FindKestradCommand lead into this vector; they stay valid because it is const
    // and lives until the program ends.
    static const std::vector<KestradCommand> table = MakeTable();
    return table;
}

// Searches row by row and gives null for an id without a row, which includes the separator's 0, so
// callers must test the result.
const KestradCommand* FindKestradCommand(std::uint32_t id)
{
    for (const KestradCommand& c : KestradCommands())
        if (c.id == id)
            return &c;
    return nullptr;
}

// Builds a new list on each call, in the table's order. Rules, prompts and tips are left out and
// have to be looked up by id.
std::vector<widgets::MenuCommand> KestradMenuCommands()
{
    std::vector<widgets::MenuCommand> rows;
    for (const KestradCommand& c : KestradCommands())
        rows.push_back({c.id, c.text, c.keys, c.picture});
    return rows;
}

const std::vector<KestradMenu>& KestradMenus()
{
    // A row added to the table gets no place in the menu bar until its id is listed here.
    // kRecentFirst stands once for the whole group of recent files.
    static const std::vector<KestradMenu> menus = {
        {"&File", {kOpen, kImport, 0, kSave, kSaveAs, 0, kRecentFirst, 0, kExit}},
        {"&Project", {kProjectSettings, 0, kCheckConfiguration, kBoardDiagnostics, kDownload, 0, kViewLog, kClearLog}},
        {"&Options",
         {kPromwright, kFileLocations, kRepetitiveDownload, kSvfStepper, kJedecCompare, 0, kDatabaseDevices,
          kIscConverter, kHpTest}},
        {"&Help", {kHelp, kManual, 0, kAbout}},
    };
    return menus;
}

const std::vector<std::uint32_t>& KestradToolBar()
{
    // Each command listed here has a picture in its table row; one added without it would have
    // none to show.
    static const std::vector<std::uint32_t> bar = {kOpen,       kSave, 0, kCheckConfiguration, kDownload, 0,
                                                   kPromwright, kSvfStepper, 0, kViewLog};
    return bar;
}

// All rules of a row must hold together. kDownload carries kUnitInUse and kIdle, so it needs a
// unit in use and no run going on; kExit carries none and stays enabled even while busy.
bool KestradCommandEnabled(const KestradCommand& c, const KestradCommandState& s)
{
    if ((c.rules & kNever) || ((c.rules & kIdle) && s.busy))
        return false;
    if ((c.rules & kUnitInUse) && !s.unitInUse)
        return false;
    if ((c.rules & kLogFile) && !s.logFile)
        return false;
    // Reached only when the other rules have passed: a row without kStepperDevice is enabled, one
    // with it follows svfStepper.
    return !(c.rules & kStepperDevice) || s.svfStepper;
}

// The index counts from 0 and the label from 1: index 0 with "/work/board.xcf" gives "&1
// board.xcf", the digit being the mnemonic. The folder is dropped, so equal names from two folders
// differ only in their number.
std::string KestradRecentFileText(int index, const std::string& path)
{
    return "&" + std::to_string(index + 1) + " " + std::filesystem::path(path).filename().string();
}

} // namespace kestrad
