/*
 * Keeps the station's commands in one table and answers questions about them by id. The menus and
 * the tool bar hold ids only, which lead back to the table's rows through FindFleetCommand. The
 * tables are built at first use and not changed afterwards. What varies, such as an open job or
 * the checked boards, comes in with each call as a FleetCommandState, so nothing here has to be
 * kept up to date.
 */
#include "programs/fleet/FleetCommands.h"

#include <filesystem>

namespace fleet {

using namespace fleetcmd;
using namespace fleetrule;

namespace {

// Nothing that touches the job or the log while a check or run holds them.
constexpr std::uint32_t kEdits = kIdle;

// Fixed rows come first, then a select and a reset row for each board, then the recent files. A
// row stores bare pointers to its texts, so these must outlive the table: literals do, a temporary
// string would not.
std::vector<FleetCommand> MakeTable()
{
    // The last value of a row is its rules: 0 is enabled at all times, kJob | kEdits needs an open
    // job and no check or run under way.
    std::vector<FleetCommand> t = {
        {kOpen, "&Open...\tCtrl+O", "Ctrl+O", {'f', 0xd0a060}, kEdits},
        {kSave, "&Save\tCtrl+S", "Ctrl+S", {'s', 0x3060c0}, kEdits},
        {kSaveAs, "Save &As...", "", {}, kEdits},
        {kExit, "E&xit", "", {}, 0},
        {kSelectAll, "&All", "", {}, kEdits},
        {kResetAll, "All Counter", "", {}, kEdits},
        {kResetProcess, "Process Counter", "", {}, kEdits},
        {kClearLog, "Cl&ear Log File", "", {'x', 0x808080}, kLogFile | kEdits},
        {kCheckConfiguration, "&Check Configuration Setup", "", {'k', 0x20a040}, kJob | kEdits},
        {kDownload, "&Download", "", {'u', 0xc03030}, kJob | kEdits},
        {kViewLog, "View &Log File...", "", {'l', 0x808080}, kLogFile | kEdits},
        {kFileOptions, "&File Setup Options...", "", {}, kEdits},
        {kProcessWindow, "&View Process Window Options... ", "", {}, kEdits},
        {kRepetitiveDownload, "&Repetitive Download Options...", "", {}, kEdits},
        {kHelp, "Tarkon_Fleet &Help...", "", {}, 0},
        {kAbout, "&About Tarkon_Fleet...", "", {'i', 0x3070d0}, 0},
    };
    // "Board &1" to "Board &8", kept alive with the table.
    static const char* const kSelectTexts[] = {"Board &1", "Board &2", "Board &3", "Board &4",
                                               "Board &5", "Board &6", "Board &7", "Board &8"};
    static const char* const kResetTexts[] = {"Board 1", "Board 2", "Board 3", "Board 4",
                                              "Board 5", "Board 6", "Board 7", "Board 8"};
    // With k = 0 the ids are 32802 and 32813, with k = 7 they are 32809 and 32820. SelectedBoardOf
    // and ResetBoardOf reverse this and rely on the same eight consecutive ids.
    for (int k = 0; k < 8; ++k) {
        t.push_back({kSelectBoardFirst + static_cast<std::uint32_t>(k), kSelectTexts[k], "", {}, kEdits});
        t.push_back({kResetBoardFirst + static_cast<std::uint32_t>(k), kResetTexts[k], "", {}, kEdits});
    }
    // Ids 57616 to 57619. Their texts depend on the files, so they start empty; RecentFileText
    // makes such a text.
    for (int i = 0; i < kRecentFiles; ++i)
        t.push_back({kRecentFirst + static_cast<std::uint32_t>(i), "", "", {}, kEdits});
    return t;
}

// Consecutive ids from first on: Run(32802, 8) gives 32802 to 32809. A count of 0 gives an empty
// list.
std::vector<std::uint32_t> Run(std::uint32_t first, int count)
{
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(first + static_cast<std::uint32_t>(i));
    return ids;
}

} // namespace

const std::vector<FleetCommand>& FleetCommands()
{
    // Built once, on the first call. As the vector never changes after that, pointers to its rows
    // stay valid.
    static const std::vector<FleetCommand> table = MakeTable();
    return table;
}

// Null for an id without a row, which includes the separator's 0, so callers must test the result.
const FleetCommand* FindFleetCommand(std::uint32_t id)
{
    for (const FleetCommand& c : FleetCommands())
        if (c.id == id)
            return &c;
    return nullptr;
}

// The rules are left out of these rows; whether a command is enabled is asked of
// FleetCommandEnabled.
std::vector<widgets::MenuCommand> FleetMenuCommands()
{
    std::vector<widgets::MenuCommand> rows;
    for (const FleetCommand& c : FleetCommands())
        rows.push_back({c.id, c.text, c.keys, c.picture});
    return rows;
}

const std::vector<FleetMenu>& FleetMenus()
{
    static const std::vector<FleetMenu> menus = [] {
        std::vector<std::uint32_t> select = {kSelectAll, 0};
        for (std::uint32_t id : Run(kSelectBoardFirst, 8))
            select.push_back(id);
        std::vector<std::uint32_t> reset = {kResetAll, kResetProcess, 0};
        for (std::uint32_t id : Run(kResetBoardFirst, 8))
            reset.push_back(id);
        return std::vector<FleetMenu>{
            {"&File", {kOpen, kSave, kSaveAs, 0, kRecentFirst, 0, kExit}},
            {"&Edit", {kClearLog}},
            {"&Select Active Channel", select, "&Edit"},
            {"Reset &Counter", reset, "&Edit"},
            {"&Project", {kCheckConfiguration, kDownload, 0, kViewLog}},
            {"&Options", {kFileOptions, kProcessWindow, kRepetitiveDownload}},
            {"&Help", {kHelp, 0, kAbout}},
        };
    }();
    return menus;
}

const std::vector<std::uint32_t>& FleetToolBar()
{
    static const std::vector<std::uint32_t> bar = {kOpen, kSave, 0, kCheckConfiguration, kDownload, 0, kAbout};
    return bar;
}

bool FleetCommandEnabled(const FleetCommand& c, const FleetCommandState& s)
{
    // A flag the command does not carry is met whatever the state. kClearLog carries kLogFile and
    // kIdle, so it needs a log file name and s.busy false, but no job.
    const auto needs = [&c](std::uint32_t flag, bool have) { return !(c.rules & flag) || have; };
    return needs(kJob, s.job) && needs(kLogFile, s.logFile) && needs(kIdle, !s.busy);
}

int SelectedBoardOf(std::uint32_t id)
{
    // 32804 gives board 3; 32810 lies just past the range and gives 0.
    return id >= kSelectBoardFirst && id < kSelectBoardFirst + 8 ? static_cast<int>(id - kSelectBoardFirst) + 1 : 0;
}

int ResetBoardOf(std::uint32_t id)
{
    return id >= kResetBoardFirst && id < kResetBoardFirst + 8 ? static_cast<int>(id - kResetBoardFirst) + 1 : 0;
}

bool FleetCommandChecked(std::uint32_t id, const FleetCommandState& s)
{
    // Needs all eight bits, one for each board.
    if (id == kSelectAll)
        return s.checkedBoards == 0xFF;
    // The 0 for other ids doubles as false here. With checkedBoards 0x05, bits 0 and 2 are set, so
    // boards 1 and 3 show a mark.
    if (const int k = SelectedBoardOf(id))
        return (s.checkedBoards >> (k - 1)) & 1u;
    if (id == kProcessWindow)
        return s.processWindow;
    return false;
}

std::string RecentFileText(int index, const std::string& path)
{
    // The index counts from 0, the menu from 1: index 0 with "/jobs/a.job" gives "&1 a.job".
    return "&" + std::to_string(index + 1) + " " + std::filesystem::path(path).filename().string();
}

} // namespace fleet
