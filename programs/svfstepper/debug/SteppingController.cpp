/*
 * Plays a text statement by statement: Step and MiniStep take the one at the cursor, Go loops
 * until a breakpoint, a stop, an error or the end. Step and Go pass the comment-free text to
 * PlayerRunner, which keeps one player run open across calls; MiniStep gives it to a ManualTap
 * instead. Failures gather in m_record until the pass ends, and m_resume holds the line where the
 * next Go starts, 0 meaning a new pass. Lines count from zero here, but from one for the player
 * and in messages.
 */
#include "programs/svfstepper/debug/SteppingController.h"

#include "cable/CableLink.h"
#include "cable/StopAwareWaits.h"
#include "stepper/StepperEndings.h"

namespace svfstepper {

namespace {

constexpr const char* kProcessingError = "Processing Error (Check the log file for further details)\r\n";
constexpr const char* kBreakpoint = "Breakpoint detected.\r\n";
constexpr const char* kMovedNext =
    "One or more breakpoint are not positioned on valid lines.\r\nThese breakpoint have been moved to the next valid line";
constexpr const char* kMovedPrevious = "One or more breakpoint are not positioned on valid lines.\r\nThese breakpoint "
                                       "have been moved to the previous valid line";

// Blank text comes back empty, which the callers take as nothing to play.
std::string Trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const std::size_t from = text.find_first_not_of(blanks);
    if (from == std::string::npos)
        return {};
    return text.substr(from, text.find_last_not_of(blanks) - from + 1);
}

} // namespace

// The first statement begins the player's run and later calls join it, whether they come from Step
// or Go. The last statement or any non-zero result ends it, so the call after that begins afresh.
int PlayerRunner::Run(const std::string& text, int line, bool last)
{
    if (!m_started) {
        m_player.Begin(m_options);
        m_started = true;
    }
    const int result = m_player.PlayText(text, line);
    if (last || result != 0) {
        m_player.End(result);
        m_started = false;
    }
    return result;
}

// Closes a run left open between statements, reporting it as failed. Does nothing when Run has
// already ended it.
void PlayerRunner::EndRun()
{
    if (m_started)
        m_player.End(svfplayer::kPlayFailed);
    m_started = false;
}

bool SteppingController::NoStatementFrom(int line) const
{
    return line >= m_lines.GetLineCount() || (m_lines.ValidateLine(line) < 0 && m_lines.IsLastValidLine(line));
}

std::string SteppingController::StatementText(int from, int to) const
{
    // To the end of the text when no statement follows: the last line
    // plays whole, with or without a line end.
    if (to < 0)
        to = m_lines.GetLineCount();
    return Trimmed(m_lines.GetTextWithoutComments({0, from}, {0, to}));
}

// The end of a pass names every failure it met, also one of a statement
// stepped long before the last.
void SteppingController::Done()
{
    m_view.Message(std::string(stepper::DoneText(m_record, m_continueOnError)) + "\r\n", true);
    // Cleared only after DoneText has read it, so the next pass starts without this one's
    // failures.
    m_record.Clear();
}

// Sorts a result into the record: an error counts as a failure, a success with failed compares as
// passed over. A cancelled cable wait leaves no note.
void SteppingController::Keep(int result)
{
    if (result != 0 && result != kCableWaitCancelled)
        m_record.Note(bkit::RunFailure::kFailed);
    else if (result == 0 && m_runner.ComparesFailed())
        m_record.Note(bkit::RunFailure::kPassedOver);
}

std::optional<SteppingController::Found> SteppingController::FindStatement()
{
    const int cur = m_view.CursorLine();
    m_view.PlaceCursor(cur);
    Found f;
    f.start = m_lines.ValidateLine(cur);
    if (f.start < 0)
        f.start = m_lines.GetNextValidLine(cur);
    if (f.start < 0)
        return std::nullopt;
    f.next = m_lines.GetNextValidLine(cur);
    // The run ends with the statement after which none follows.
    f.last = f.next < 0 || NoStatementFrom(f.next);
    f.text = StatementText(f.start, f.next);
    return f;
}

void SteppingController::Step()
{
    const cablelink::CableWaitStop waitStop(m_stop);
    m_stopped = false;
    const std::optional<Found> f = FindStatement();
    if (!f)
        return;
    // The mark moves on before the statement plays, and an error does not take it back.
    if (f->next >= 0 && f->next < m_lines.GetLineCount())
        m_view.MarkLine(f->next);
    if (f->text.empty())
        return;
    const int result = m_runner.Run(f->text, f->start + 1, f->last);
    Keep(result);
    if (result != 0) {
        // A cancelled wait for the cable has said so already.
        if (result != kCableWaitCancelled)
            m_view.Message(kProcessingError, true);
        // The last statement's error is the pass's end.
        if (f->last)
            m_record.Clear();
        return;
    }
    if (f->last)
        Done();
}

// Returns false, with nothing played or marked, for a statement that has none of the words below;
// true means it was handled here or there was nothing to do.
bool SteppingController::MiniStep(ManualTap& tap)
{
    const cablelink::CableWaitStop waitStop(m_stop);
    m_stopped = false;
    const std::optional<Found> f = FindStatement();
    if (!f || f->text.empty())
        return true;
    bool moves = false;
    for (const char* word : {"SIR", "SDR", "STATE", "RUNTEST", "LSDR"})
        moves = moves || f->text.find(word) != std::string::npos;
    if (!moves)
        return false;
    tap.Operate(f->text);
    if (f->last)
        Done();
    else if (f->next >= 0 && f->next < m_lines.GetLineCount())
        m_view.MarkLine(f->next);
    return true;
}

// Go jumps from statement to statement and would pass over a flag on a line between them, so such
// flags are first moved to a line it visits.
void SteppingController::MoveStrayBreakpoints()
{
    bool told = false;
    for (int i = 0; i < m_lines.GetLineCount(); ++i) {
        if (!(m_lines.GetLineFlags(i) & kBreakpointFlag) || m_lines.ValidateLine(i) >= 0)
            continue;
        int to = m_lines.GetNextValidLine(i);
        const bool forward = to >= 0 && to < m_lines.GetLineCount();
        if (!forward)
            to = m_lines.GetPrevValidLine(i);
        // With no valid line in either direction the breakpoint stays where it is.
        if (to < 0 || to >= m_lines.GetLineCount())
            continue;
        // Two stray breakpoints with the same target merge into one flag.
        m_lines.SetLineFlag(to, kBreakpointFlag, true);
        m_lines.SetLineFlag(i, kBreakpointFlag, false);
        if (!told)
            m_view.Message(forward ? kMovedNext : kMovedPrevious, false);
        told = true;
    }
}

void SteppingController::Go()
{
    const cablelink::CableWaitStop waitStop(m_stop);
    m_stopped = false;
    MoveStrayBreakpoints();
    if (m_resume == 0) {
        m_view.PlaceCursor(0);
        m_record.Clear();
    } else {
        // The later of the two lines wins: with m_resume 10, a cursor at 14 starts at 14 and one
        // at 4 starts at 10.
        if (m_resume <= m_view.CursorLine())
            m_resume = m_view.CursorLine();
        m_view.PlaceCursor(m_resume);
    }
    const int count = m_lines.GetLineCount();
    // Stays fixed while j advances, so that a Go resumed on a breakpoint can leave it: after a
    // stop at 7, j > from is false at 7 and the statement plays.
    const int from = m_resume;
    bool ran = false;
    for (int j = from; j < count;) {
        // Checked between statements. The player's run stays open, and the next Go carries on from
        // j.
        if (m_stop) {
            m_stopped = true;
            m_resume = j;
            return;
        }
        if ((m_lines.GetLineFlags(j) & kBreakpointFlag) && j > from) {
            m_view.PlaceCursor(j);
            m_resume = j;
            m_view.GoStopped(SteppingView::GoStop::Breakpoint);
            m_view.Message(kBreakpoint, false);
            return;
        }
        if (m_lines.ValidateLine(j) < 0) {
            const int f = m_lines.GetNextValidLine(j);
            // Without a later valid line j still advances by one, so the loop always reaches its
            // end.
            j = f > j ? f : j + 1;
            continue;
        }
        const int g = m_lines.GetNextValidLine(j);
        const bool last = g < 0 || NoStatementFrom(g);
        const std::string text = StatementText(j, g);
        ran = true;
        const int result = text.empty() ? 0 : m_runner.Run(text, j + 1, last);
        Keep(result);
        if (result != 0) {
            // A failed Go ends the run: the next Go or Step starts a new one.
            // The view shows where the failure left the TAP before the run ends.
            m_view.GoStopped(SteppingView::GoStop::Error);
            m_runner.EndRun();
            // A LOOP block fails at its ENDLOOP line; the player got the
            // block's first line, so that its log counts the real lines.
            const int at = g > j && text.find("ENDLOOP") != std::string::npos ? g - 1 : j;
            if (result != kCableWaitCancelled) {
                char message[64];
                std::snprintf(message, sizeof message, "%s at line#:%d\r\n", "Process Error", at + 1);
                m_view.Message(message, true);
            }
            m_view.PlaceCursor(at);
            return;
        }
        if (last)
            break;
        j = g;
    }
    if (!ran)
        return;
    m_view.GoStopped(SteppingView::GoStop::Done);
    Done();
    // The pass is complete, so the next Go starts at the top with an empty record.
    m_resume = 0;
    m_view.PlaceCursor(0);
}

void SteppingController::ResetAll()
{
    // Step, MiniStep and Go reset m_stopped but leave m_stop as they find it.
    m_stop = false;
    m_view.PlaceCursor(0);
    m_resume = 0;
    m_record.Clear();
    m_runner.EndRun();
}

} // namespace svfstepper
