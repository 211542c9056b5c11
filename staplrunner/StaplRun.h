#pragma once

// The STAPL (JESD71, and Jam 1) interpreter. One StaplRun holds all the
// state of one run of one program: its statements, symbols, stack, action
// list and TAP engine. A run is driven statement by statement (Step) or to
// its end (Go); the stepper, Tarkon's STAPL device and the command-line
// player all drive it the same way.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "staplrunner/Output.h"
#include "staplrunner/StaplProgram.h"
#include "staplrunner/TapBackend.h"

namespace stapl {

// Result codes of the interpreter's operations: 0 success, 1-21 errors,
// and three codes that stop a Go or a Step without ending the run.
enum Code : int {
    kOk = 0,
    kOutOfMemory = 1,
    kFileAccess = 2,
    kSyntax = 3,
    kUnexpectedEnd = 4,
    kUndefined = 5,
    kRedefined = 6,
    kOverflow = 7,
    kDivideByZero = 8,
    kCrcMismatch = 9,
    kInternal = 10,
    kBounds = 11,
    kTypeMismatch = 12,
    kAssignConstant = 13,
    kNextUnexpected = 14,
    kPopUnexpected = 15,
    kReturnUnexpected = 16,
    kIllegalName = 17,
    kVectorSignal = 18,
    kPhase = 19,
    kScope = 20,
    kActionNotFound = 21,
    kStopped = 22, // asked from outside to stop (the run's stop check)
    kBreakpoint = -1,
    kStepDone = -2,
    kPaused = -3, // a Go stopped from outside; the run stays open
};
const char* ErrorText(int code);
// The text of an EXIT code of a STAPL or a Jam 1 program ("" when it has none).
const char* ExitText(int exitCode, bool jam1);

// How a run is set up.
struct RunRequest {
    std::string action;
    // "NAME=value" entries: OPTIONAL procedures run when their value is
    // nonzero, RECOMMENDED ones unless it is 0.
    std::vector<std::string> initList;
    bool continueOnError = false;     // compares pass, and the trace is written
    bool ignoreHeaderTrailer = false; // the lengths below replace PRE/POST statements
    int hir = 0, tir = 0, hdr = 0, tdr = 0;
    // The chain around the program's device, outside its own PRE and POST
    // padding: header bits are shifted first. Bits in cable order; no bits
    // given: ones for instruction registers, zeros for data registers.
    struct Padding {
        int bits = 0;
        BitBytes data;
    };
    Padding chainHir, chainTir, chainHdr, chainTdr;
    bool startAtIdle = false; // else the TAP is reset before its first move
    bool resetAtEnd = true;   // the TAP goes to Test-Logic-Reset when the run ends
    // Statements a run may execute (0: no limit); past it the run ends with
    // kInternal. Keeps runs of untrusted programs bounded.
    int64_t statementBudget = 0;
    // Bytes all arrays of the run may hold together; past it a declaration
    // fails with kOutOfMemory.
    int64_t heapLimit = int64_t{256} << 20;
    // A debugger's Step stands on every statement outside the procedures
    // before the chosen ACTION (NOTEs, other ACTIONs) and on the ACTION
    // itself, which enters the first procedure; else the first Step runs
    // the first procedure's first statement.
    bool stepTopLevel = false;
    // The cable's lines can be set from a VECTOR (TRST); a debugger that
    // drives the chain only through the TAP refuses every VECTOR over
    // mapped signals rather than pass one it did not apply.
    bool applyVectors = true;
};

// Values of expressions: integer, Boolean, or a literal 0/1 that is both.
enum ValueType : int { kTypeNone = 0, kTypeInteger = 1, kTypeBoolean = 2, kTypeEither = 3 };

// The hand-operated TAP of a Mini Step: a scan, STATE or WAIT statement is
// not carried out by the run but handed here with its statement text and
// the SVF-style text of its operation ("SDR 8 TDI(A5);\r\n" ...). The user
// drives the TAP by hand from `state` and leaves it where it then stands
// (`known` false: undetermined); a COMPARE counts as passed.
class ManualTap {
public:
    virtual ~ManualTap() = default;
    virtual void Operate(const std::string& statement, const std::string& operation, TapState& state,
                         bool& known) = 0;
};

class StaplRun {
public:
    StaplRun(const StaplProgram& program, TapBackend& backend, Output& output);
    ~StaplRun();
    StaplRun(const StaplRun&) = delete;
    StaplRun& operator=(const StaplRun&) = delete;

    // Finds the action and prepares its procedure list; the TAP engine
    // starts. 0 or an error code (21 when the action does not exist).
    int Init(const RunRequest& request);
    // The options a paused run goes on with: continue-on-error (and with it
    // the trace) and the fixed header and trailer lengths in place of the
    // program's padding, or not; the rest of the request stays.
    void UpdateOptions(const RunRequest& options);
    // Executes one statement: kStepDone while the run goes on, 0 when it
    // ended normally (Done(), ExitCode()), or an error code that ended it.
    int Step();
    // Like Step; when the statement is an IRSCAN, DRSCAN, STATE or WAIT, its
    // operation goes to `manual` instead of the TAP backend.
    int MiniStep(ManualTap& manual);
    // Runs to the end: 0 or the error code.
    int Go();
    // Like Go, but stops with kBreakpoint before a statement on one of the
    // lines (1-based), except on `leaveLine` at the first statement, so that
    // a Go from a breakpoint moves on.
    int GoTo(const std::vector<int>& breakLines, int leaveLine = 0);
    // A flag that stops the run from outside: a Go in progress checks it
    // before each statement and ends with kPaused. Its owner sets and
    // clears it, from any thread; a stop asked before the Go began holds.
    void UseStopRequest(const std::atomic<bool>* stop) { m_stopRequest = stop; }
    // Asked before every statement: true ends the run with kStopped, as the
    // program would end (TAP flushed, or reset when the request says so).
    void SetStopCheck(std::function<bool()> check) { m_stopCheck = std::move(check); }
    // Where the run also writes its TAP state (0-15, -1 undetermined) at
    // every change, for a window that reads it from its own thread while a
    // Go goes on; null: nowhere. Set before the run starts.
    void MirrorTapState(std::atomic<int>* mirror);

    bool Done() const { return m_done; }
    // A true IF left its THEN statement to run next.
    bool StatementPending() const;
    int ExitCode() const { return m_exitCode; }
    bool Jam1() const { return m_program.Jam1(); }
    // Whether a compare failed and was passed over (continue on error).
    bool CompareFailed() const { return m_compareFailed; }
    // The line (1-based) of the statement that runs next, or of the one that
    // failed; 0 before the first and after the end.
    int CurrentLine() const;
    int ErrorLine() const { return m_errorLine; }
    TapState CurrentState() const;
    int64_t StatementsExecuted() const { return m_executed; }
    // The padding a scan puts around its data now (PRE/POST, or the fixed
    // lengths), and the states DRSTOP and IRSTOP end scans in: what a
    // shift by hand pads with.
    struct ScanPadding {
        int64_t drHeader = 0, irHeader = 0, drTrailer = 0, irTrailer = 0;
        TapState drStop = TapState::RunTestIdle, irStop = TapState::RunTestIdle;
    };
    ScanPadding Padding() const;

    // Variable values, for the stepper's views and for tests: false when
    // the name is not a declared scalar.
    bool Scalar(const std::string& name, int32_t& value) const;
    // A Boolean array's elements as text, element count-1 first ("" when none).
    std::string BooleanArray(const std::string& name) const;

    // Evaluates an expression in the run's symbols: 0 or an error code.
    int Evaluate(const std::string& text, int32_t& value, ValueType& type);

    struct Impl;

private:
    int InitRun(const RunRequest& request);
    const StaplProgram& m_program;
    std::unique_ptr<Impl> m_impl;
    bool m_done = false;
    int m_exitCode = 0;
    int m_errorLine = 0;
    bool m_compareFailed = false;
    const std::atomic<bool>* m_stopRequest = nullptr;
    std::function<bool()> m_stopCheck;
    int64_t m_executed = 0;
};

} // namespace stapl
