#pragma once

// StaplStepper's debugging run without its windows: Step, Go with
// breakpoints, Reset and the current line over a StaplDocument, the STAPL
// interpreter and a TAP backend; the run's reports go to a stapl::Output.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/Settings.h"
#include "programs/staplstepper/debugger/CablePreparation.h"
#include "programs/staplstepper/debugger/StaplDocument.h"
#include "staplrunner/StaplRun.h"

namespace staplstepper {

// "Stapl Stepper Options", re-read before every Step and Go.
struct StaplStepperOptions {
    int hir = 0, tir = 0, hdr = 0, tdr = 0;
    bool ignoreHeaderTrailer = false;
    bool continueOnError = false;
    bool startAtReset = true; // "TLR" or empty; else Run-Test/Idle is assumed
};
StaplStepperOptions ReadStaplStepperOptions(const platform::Settings& settings);

// The entries of the action box for a document: each ACTION's name and its
// quoted description, or the one entry "Action Selection..." when the text
// holds no program with actions.
std::vector<std::string> ActionEntries(const StaplDocument& document);

// What the debugger asks of its window.
class DebuggerUi {
public:
    virtual ~DebuggerUi() = default;
    virtual bool AskYesNo(const std::string& question) = 0;
    // Saves the document; false when it was not saved.
    virtual bool Save() = 0;
    // A No to saving takes every edit back while the buffer can undo, so
    // the run plays the file as it was read (Redo brings the edits back).
    virtual void UndoEdits(StaplDocument& document);
    // An information box (none in hidden mode) whose text the window also
    // writes to the log as a time-stamped line: a cable that is not ready.
    virtual void ShowMessageBox(const std::string& text) { (void)text; }
    // An information box alone, for a report the status pane and the log
    // already have: a stop at a breakpoint, the exit code, an error.
    virtual void ShowBox(const std::string& text) { (void)text; }
};

// A command's result when its run did not open (an empty document, an
// unsaved edit kept, a cable that is not ready, no action chosen): the
// reason has been told, and nothing ran.
inline constexpr int kRunNotOpened = -4;

class StaplDebugger {
public:
    StaplDebugger(StaplDocument& document, stapl::TapBackend& backend, stapl::Output& output, DebuggerUi& ui);
    ~StaplDebugger();

    void SetOptions(const StaplStepperOptions& options) { m_options = options; }
    // The cable each run prepares before its first statement (none: the
    // backend needs no cable).
    void UseCable(RunCable* cable) { m_cable = cable; }
    // The action box's text: the action's name, a blank and its description.
    void SetAction(const std::string& text) { m_actionText = text; }
    const std::string& Action() const { return m_actionText; }

    // One statement (opening the run first when none is open). Results are
    // the interpreter's: kStepDone while the run goes on, 0 when it ended,
    // an error code when it failed, kBreakpoint when it stopped at one,
    // kPaused when Stop ended a Go (the run stays open), kRunNotOpened or
    // the file's error code when the run did not open.
    int Step();
    // Step with the statement's scan, STATE or WAIT carried out by hand
    // through `manual` (the Manual TAP Operations window).
    int MiniStep(stapl::ManualTap& manual);
    // To the end, a breakpoint, or Stop. An open run stops only at
    // breakpoints below the line it last stood on, or below `caretLine`
    // when the user has moved the caret further down (-1: not known).
    int Go(int caretLine = -1);
    // Asks a Go in progress to stop before its next statement; safe from
    // another thread, even before the Go has opened its run. A command
    // waiting for a cable that another program holds stops waiting.
    void Stop() { m_stop = true; }
    // Called before each Step, Mini Step or Go starts, on the thread that
    // calls Stop, so that a stop belongs to the run it was asked of.
    void ClearStop() { m_stop = false; }
    void Reset();

    bool Running() const { return m_run != nullptr; }
    // The run in hand, for the variable views; null without one.
    const stapl::StaplRun* Run() const { return m_run.get(); }
    // The 0-based line of the statement that runs next, -1 without a run.
    int CurrentLine() const;
    // The 0-based line the last command failed on, -1 when it did not fail.
    int FailedLine() const { return m_failedLine; }
    // The TAP state of the run in hand as it moves (0-15, -1 undetermined),
    // safe to read from another thread while a Go runs; the last run's
    // after it ended.
    int MirroredTapState() const { return m_tapState.load(std::memory_order_relaxed); }

private:
    // 0 when the run is open, else what the command returns.
    int Open();
    stapl::RunRequest OptionsRequest() const;
    int Finish(int rc);
    // A report for the status pane and the log, and in a box.
    void Tell(const std::string& text);
    void MoveBreakpointsToStatements();

    StaplDocument& m_document;
    stapl::TapBackend& m_backend;
    stapl::Output& m_out;
    DebuggerUi& m_ui;
    StaplStepperOptions m_options;
    std::string m_actionText;
    stapl::StaplProgram m_program;
    std::unique_ptr<stapl::StaplRun> m_run;
    // The 0-based line of the open run's last stop or step, -1 without a
    // run: a Go passes the breakpoints up to it.
    int m_lastStop = -1;
    int m_failedLine = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_tapState{-1};
    RunCable* m_cable = nullptr;
};

} // namespace staplstepper
