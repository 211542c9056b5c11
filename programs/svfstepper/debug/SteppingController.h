#pragma once

// Step and Go over the lines of an SVF text: which statement runs next,
// breakpoints, the messages, and where the cursor goes; the editor is a
// seam (SteppingView) and so is what runs a statement (StatementRunner).

#include <atomic>
#include <cstdio>
#include <optional>
#include <string>

#include "base/RunRecord.h"
#include "programs/svfstepper/debug/SvfLines.h"
#include "svfplayer/SvfPlayer.h"

namespace svfstepper {

class SteppingView {
public:
    virtual ~SteppingView() = default;
    virtual int CursorLine() const = 0;
    // The cursor at the start of the line, nothing selected.
    virtual void PlaceCursor(int line) = 0;
    // The next statement shown: its first four characters selected.
    virtual void MarkLine(int line) = 0;
    // A message box, and the log when `log` is set.
    virtual void Message(const std::string& text, bool log) = 0;
    // Where a Go stopped, told before its message: at a breakpoint, at a
    // failing statement, or at the end of the text (a stop asked for, or a
    // Go that ran nothing, is not told).
    enum class GoStop { Breakpoint, Error, Done };
    virtual void GoStopped(GoStop /*how*/) {}
};

class StatementRunner {
public:
    virtual ~StatementRunner() = default;
    // One statement text whose first line is `line` (1-based); `last` ends
    // the run after it. 0 or a negative code.
    virtual int Run(const std::string& text, int line, bool last) = 0;
    // Ends a started run without a further statement (a failed Go, Reset).
    virtual void EndRun() = 0;
    // Compares have failed since the run's first statement (continue-on-error
    // passed them over).
    virtual bool ComparesFailed() const = 0;
};

// The shared player as a statement runner: the run starts at the first
// statement and ends after the last one.
class PlayerRunner : public StatementRunner {
public:
    PlayerRunner(svfplayer::SvfPlayer& player, svfplayer::PlayOptions options)
        : m_player(player), m_options(std::move(options))
    {
    }
    int Run(const std::string& text, int line, bool last) override;
    void EndRun() override;
    bool ComparesFailed() const override { return m_player.CompareFailed(); }
    bool Started() const { return m_started; }

private:
    svfplayer::SvfPlayer& m_player;
    svfplayer::PlayOptions m_options;
    bool m_started = false;
};

// The Manual TAP Operations window of a Mini Step: the statement's text
// shown and handed to its tools, the player left alone.
class ManualTap {
public:
    virtual ~ManualTap() = default;
    virtual void Operate(const std::string& statement) = 0;
};

class SteppingController {
public:
    SteppingController(SvfLines& lines, SteppingView& view, StatementRunner& runner, bool continueOnError)
        : m_lines(lines), m_view(view), m_runner(runner), m_continueOnError(continueOnError)
    {
    }
    void Step();
    // The statement at the cursor by hand when it moves the TAP (a scan,
    // STATE or RUNTEST), nothing going to the runner; then the next
    // statement is marked, or the run's end said. False for any other
    // statement: the caller steps it.
    bool MiniStep(ManualTap& tap);
    void Go();
    void ResetAll();
    int ResumeLine() const { return m_resume; }
    // The option of the next Step or Go: its closing message says so.
    void SetContinueOnError(bool on) { m_continueOnError = on; }
    // Breakpoints off statement lines go to the next statement (or the one
    // before); Go does it first. A window that runs Go on a worker calls it
    // beforehand on its own thread, since it changes the buffer's marks.
    void MoveStrayBreakpoints();
    // Asked from another thread: a Go stops before its next statement, and
    // so does every later one until ResetAll clears the request; a wait for
    // a cable that another program holds ends.
    void RequestStop() { m_stop = true; }
    bool Stopped() const { return m_stopped; }

private:
    // The statement at the cursor: where it starts, where the next one
    // does (-1 none), whether it is the last, and its text.
    struct Found {
        int start = 0;
        int next = -1;
        bool last = false;
        std::string text;
    };
    std::optional<Found> FindStatement();
    bool NoStatementFrom(int line) const;
    std::string StatementText(int from, int to) const;
    void Done();
    // The statement's result kept in the record of the pass through the text.
    void Keep(int result);

    SvfLines& m_lines;
    SteppingView& m_view;
    StatementRunner& m_runner;
    bool m_continueOnError;
    int m_resume = 0;
    std::atomic<bool> m_stop{false};
    bool m_stopped = false;
    // What the pass through the text met, from its first statement (after a
    // Reset, the end of the last pass, or a Go from the top) to its end.
    bkit::RunRecord m_record;
};

} // namespace svfstepper
