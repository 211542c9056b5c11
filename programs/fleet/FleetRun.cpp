// The production run: one Tarkon child per active board, one after another
// or started three seconds apart and waited for together.

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "base/TextFormat.h"
#include "platform/system/Clock.h"
#include "programs/fleet/ChildLauncher.h"
#include "programs/fleet/FleetCables.h"
#include "programs/fleet/FleetOutput.h"
#include "programs/fleet/FleetView.h"
#include "programs/fleet/JOBProject.h"

namespace fleet {

namespace {

using std::chrono::milliseconds;

// Fixed waits of the run.
constexpr milliseconds kSerialLook{500};
constexpr milliseconds kStagger{3000};
constexpr milliseconds kParallelLook{50};
constexpr milliseconds kAfterQuestion{500};

// Tarkon's exit codes -1 to -20 and their texts.
const char* const kExitTexts[] = {
    "Error Log File.",
    "Chain and Configuration File Do Not Match.",
    "Not Enough PC Memory.",
    "Can't Find the NT Driver.",
    "The USB Download Cable Error.",
    "The VCC on Board Is Not On.",
    "Device Check Failed.",
    "Can't Find the File.",
    "The File Is Not Valid.",
    "Output File Error.",
    "Verification Failed.",
    "The File Contains Improper Operation.",
    "Wrong Input File Type.",
    "Wrong Output File Type.",
    "Error Building SVP file",
    "Error Building BJD file",
    "Error Building SVF file",
    "Error Building TKE file",
    "Error Command Line Syntax",
    "Kestrad programmer Failed Detection.",
};

// Null becomes an empty text. The cast keeps bytes above 127 legal for tolower, which may not get
// a negative char.
std::string Lower(const char* text)
{
    std::string out = text ? text : "";
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

const char* StatusText(BoardState state)
{
    switch (state) {
    case BoardState::Pass: return "PASS";
    case BoardState::Fail: return "FAIL";
    default: return "NA";
    }
}

std::string FleetView::TarkonProgram() const
{
    if (!m_paths.tarkonSetting.empty())
        return m_paths.tarkonSetting;
    return m_paths.programDir + "/tarkon";
}

// Puts the board's log in the folder of the station's log, or in the program directory when no log
// is named. With logs/fleet.log and the working directory /work, board 3 gets
// /work/logs/Tarkon_Board3.log.
std::string FleetView::ChildLogFile(int k) const
{
    const std::string& log = m_out.LogFileName();
    std::error_code ec;
    // Absolute: the children run in the program directory.
    const std::filesystem::path dir = log.empty() ? std::filesystem::path(m_paths.programDir)
                                                  : std::filesystem::absolute(log, ec).parent_path();
    return (dir / ("Tarkon_Board" + std::to_string(k) + ".log")).string();
}

// Although const, this rewrites the board's cable and port in the job itself. Both setters run
// before the list is built, so the child gets the lower-case texts.
std::vector<std::string> FleetView::ChildArguments(JOBChainBoard& board) const
{
    // The job keeps the texts as the child gets them.
    board.SetCable(Lower(board.GetCable()).c_str());
    board.SetPortAdd(Lower(board.GetPortAdd()).c_str());
    // A std::string cannot be built from a null pointer, so a board without a file passes an empty
    // value after -if.
    std::vector<std::string> args = {"-if", board.GetFile() ? board.GetFile() : "",
                                     "-ct", board.GetCable(),
                                     "-pa", board.GetPortAdd(),
                                     "-logfile", ChildLogFile(board.GetPos())};
    if (m_processWindow)
        args.push_back("-o");
    return args;
}

int64_t FleetView::Seconds() const
{
    return std::chrono::duration_cast<std::chrono::seconds>(m_clock.Now()).count();
}

// board picks the short form for one child; the run's form leaves out the minutes while they are
// zero. 75 seconds give (01:15) for a board and 01 min, 15 sec for a run.
std::string FleetView::Elapsed(int64_t t, bool board) const
{
    // Minutes count the hours too: a 4,000-second run took 66:40.
    const long m = static_cast<long>(t / 60);
    const long s = static_cast<long>(t % 60);
    if (board)
        return base::FormatText("\tElapsed time:(%02ld:%02ld)\r\n", m, s);
    if (m == 0)
        return base::FormatText("\r\n\tElapsed time: %02ld sec\r\n\r\n", s);
    return base::FormatText("\r\n\tElapsed time: %02ld min, %02ld sec\r\n\r\n", m, s);
}

void FleetView::Sleep(milliseconds d)
{
    m_clock.Sleep(d);
}

// Logs the totals kept in the job, not those of one Download. Download calls it before
// ResetAllCounters can clear them.
void FleetView::WriteRunSummary()
{
    if (!m_project)
        return;
    for (int c = 0; c < m_project->GetChainCount(); ++c) {
        m_out.WriteLogMessage(base::FormatText("\r\nTotal Process: %d\r\n", m_project->GetCounter()));
        const JOBChain* chain = m_project->GetChain(c);
        for (int i = 0; i < chain->GetBoardCount(); ++i) {
            const JOBChainBoard* b = chain->GetBoard(i);
            if (!b->GetActive())
                continue;
            m_out.WriteLogMessage(base::FormatText("\r\nBoard%d:\r\n", b->GetPos()));
            m_out.WriteLogMessage(base::FormatText("PASS: %d\r\n", b->GetPassCounter()));
            m_out.WriteLogMessage(base::FormatText("FAILED: %d\r\n", b->GetFailCounter()));
        }
    }
}

bool FleetView::BoardFails(JOBChainBoard& board)
{
    const int k = board.GetPos();
    SetBoardFail(k);
    board.SetFailCounter(static_cast<uint16_t>(board.GetFailCounter() + 1));
    ShowFailCounter(k, board.GetFailCounter());
    // The stop test counts this Download's failures of the board.
    auto it = std::find_if(m_runFailures.begin(), m_runFailures.end(),
                           [&](const auto& e) { return e.first == &board; });
    // The first failure in this Download adds an entry at 0, which the increment makes 1. Entries
    // are keyed by the board's address, so they hold only while the boards stay in place.
    if (it == m_runFailures.end())
        it = m_runFailures.insert(m_runFailures.end(), {&board, 0});
    ++it->second;
    return m_stopOnError >= it->second;
}

void FleetView::BoardPasses(JOBChainBoard& board)
{
    const int k = board.GetPos();
    SetBoardPass(k);
    board.SetPassCounter(static_cast<uint16_t>(board.GetPassCounter() + 1));
    ShowPassCounter(k, board.GetPassCounter());
}

// Writes the result of an ended child and counts it for the board; true tells the caller to stop.
// Only a normal exit with a code of 0 or more passes. start must come from Seconds(), taken before
// the child was started.
bool FleetView::ChildEnded(JOBChainBoard& board, const ChildStatus& status, int64_t start)
{
    const std::string elapsed = Elapsed(Seconds() - start, true);
    if (status.state == ChildStatus::Exited && status.code >= 0) {
        m_out.DisplayMessage("\tProcess Successfull.\r\n" + elapsed +
                             base::FormatText("\tReturn Code = %d\r\n", status.code));
        BoardPasses(board);
        return false;
    }
    m_out.DisplayMessage("\tProcess Unsuccessfull.\r\n" + elapsed);
    // Codes of 0 and above have returned already, so -code - 1 stays within the table: -11 gives
    // index 10, "Verification Failed." A code below -20 adds no line, but the board still fails.
    if (status.state == ChildStatus::Exited && status.code >= -20)
        m_out.DisplayMessage(base::FormatText("\r\n\tError Code = %d (%s)\r\n", status.code,
                                              kExitTexts[-status.code - 1]));
    else if (status.state == ChildStatus::Signalled)
        m_out.DisplayMessage("\r\n\tEnded by the signal " + status.signalName + ".\r\n");
    else if (status.state == ChildStatus::Lost)
        m_out.DisplayMessage("\r\n\tThe process cannot be queried for its end.\r\n");
    return BoardFails(board);
}

// Returns the child's id, or 0 when it could not be started. A failed start counts as a failure of
// the board, and stops then carries the answer of BoardFails.
int FleetView::StartChild(JOBChainBoard& board, bool& stops)
{
    stops = false;
    std::string error;
    const int id = m_children.Start(TarkonProgram(), ChildArguments(board), m_paths.programDir, error);
    if (id > 0)
        return id;
    m_out.DisplayMessage("\t" + (error.empty() ? std::string("Unknown error.") : error) + "\r\n\r\n");
    stops = BoardFails(board);
    return 0;
}

// Esc and an abort take hold here, before each pass, so a pass already begun is carried through.
// False ends the run, with its elapsed time written to the log.
bool FleetView::PassStart(int p, int n, int64_t runStart)
{
    const std::string text = base::FormatText("Processing number %d of %d times", p, n);
    m_out.DisplayMessage(text);
    const std::string bar = text + (n == 1 ? "...Please wait" : "...Please wait (ESC to Stop)");
    m_ui.SetStatusBar(bar);
    // Read before the test, so that a pending Esc is used up even when m_abort is set as well.
    const bool escape = m_ui.TakeEscape();
    if (escape || m_abort) {
        // Cleared here, or the next Download would end at its first pass.
        m_abort = false;
        m_ui.SetStatusBar("Ready");
        m_out.DisplayMessage("\r\nProcess aborted by user.\r\n");
        m_out.WriteLogMessage(Elapsed(Seconds() - runStart, false));
        return false;
    }
    m_ui.SetWaitCursor(true);
    m_ui.SetStatusBar(bar);
    return true;
}

FleetView::PassEnd FleetView::SerialPass()
{
    JOBChain* chain = m_project->GetChain(0);
    for (int i = 0; i < chain->GetBoardCount(); ++i) {
        JOBChainBoard& board = *chain->GetBoard(i);
        if (!board.GetActive())
            continue;
        m_out.DisplayMessage(base::FormatText("\r\nProcessing Board%d: Start.\r\n\r\n", board.GetPos()));
        const int64_t start = Seconds();
        bool stops = false;
        const int id = StartChild(board, stops);
        if (id == 0) {
            if (stops)
                return PassEnd::Stopped;
            continue;
        }
        ChildStatus status;
        // Wait can return while the child still runs; ChildEnded must get a final state.
        do
            status = m_children.Wait(id, kSerialLook);
        while (status.state == ChildStatus::Running);
        m_ui.Repaint();
        stops = ChildEnded(board, status, start);
        if (stops)
            return PassEnd::Stopped;
        m_cables.ReleaseLock();
    }
    return PassEnd::Done;
}

// Starts the children of the first chain, then collects them as their ends are noticed. Slot k - 1
// belongs to board k and ties the child to its board and start time; a child of 0 means there is
// nothing to wait for.
FleetView::PassEnd FleetView::ParallelPass()
{
    JOBChain* chain = m_project->GetChain(0);
    Slot slots[kBoards];
    bool stopped = false;
    for (int i = 0; i < chain->GetBoardCount() && !stopped; ++i) {
        Sleep(kStagger);
        JOBChainBoard& board = *chain->GetBoard(i);
        const int k = board.GetPos();
        // The position becomes an index into slots, so one outside 1 to kBoards is skipped first.
        if (!board.GetActive() || k < 1 || k > kBoards)
            continue;
        Slot& slot = slots[k - 1];
        slot.start = Seconds();
        slot.board = &board;
        bool stops = false;
        // A failed start leaves 0 here and is already counted, so the loop below neither waits for
        // it nor counts it again.
        slot.child = StartChild(board, stops);
        stopped = stops;
    }
    // A stop waits for the children already running and counts them, so
    // that no board runs on unseen; only the stop test is no longer applied.
    for (;;) {
        bool any = false;
        for (int k = 1; k <= kBoards; ++k) {
            Slot& slot = slots[k - 1];
            if (slot.child == 0)
                continue;
            any = true;
            const ChildStatus status = m_children.Wait(slot.child, kParallelLook);
            if (status.state == ChildStatus::Running)
                continue;
            // Later sweeps skip the slot from here on, so the board is counted once.
            slot.child = 0;
            m_ui.Repaint();
            m_out.DisplayMessage(base::FormatText("\r\nProcessing Board%d: \r\n\r\n", k));
            if (ChildEnded(*slot.board, status, slot.start))
                stopped = true;
        }
        // The sweep that collects the last child still sets any, so one empty sweep follows it.
        if (!any)
            break;
    }
    return stopped ? PassEnd::Stopped : PassEnd::Done;
}

// Runs the job's first chain once for each repetition. The process counter rises by one for each
// Download, not for each pass.
void FleetView::Download()
{
    if (!CheckConfigurationSetup())
        return;
    m_ui.SetWaitCursor(true);
    SetAllBoardsNA();
    m_runFailures.clear();
    if (m_cables.UsbOpen())
        m_cables.CloseUsb();
    if (m_project && m_project->GetChainCount() > 0) {
        const int64_t runStart = Seconds();
        bool run = true;
        // A limit of 0 turns the question off. With a limit of 100 it appears once the counter
        // stands at 100, before the next run is counted.
        if (m_maxProcessCounter > 0 && m_project->GetCounter() >= m_maxProcessCounter) {
            WriteRunSummary();
            const int answer = m_out.DisplayYesNoCancelBox(base::FormatText(
                "Exceeded the setting maximum number process counter of %d.\r\nClick 'Yes' to reset all counters, "
                "'No' to continue or 'Cancel' to stop.",
                m_maxProcessCounter));
            // 2 is Cancel and skips the run; 1 resets the counters first, and 0 goes on with them
            // as they are.
            if (answer == 2) {
                run = false;
            } else {
                if (answer == 1)
                    ResetAllCounters();
                m_ui.Repaint();
                Sleep(kAfterQuestion);
            }
        }
        if (run) {
            m_project->SetCounter(static_cast<uint16_t>(m_project->GetCounter() + 1));
            m_ui.ShowProcessCounter(m_project->GetCounter());
            // A setting of 0 or less still gives one pass.
            const int n = std::max(1, m_repetitions);
            for (int p = 1; p <= n; ++p) {
                if (!PassStart(p, n, runStart))
                    break;
                if (m_project->GetSerialProgramMode())
                    SerialPass();
                else
                    ParallelPass();
            }
        }
    }
    m_ui.SetStatusBar("Ready");
    m_ui.SetWaitCursor(false);
}

} // namespace fleet
