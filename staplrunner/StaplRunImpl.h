#pragma once

// The inside of a StaplRun: symbols, stack, control position, the TAP
// engine and the evaluator. Shared by the run's source files only.

#include <atomic>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "staplrunner/StaplRun.h"

namespace stapl {

struct Symbol {
    enum Kind { Integer = 2, Boolean = 3, IntArray = 4, BoolArray = 5, ConstBoolArray = 7 };
    Kind kind = Integer;
    int32_t value = 0;
    int statement = -1; // where it was declared: declaring again there is no redefinition
    int64_t count = 0;  // elements of an array
    std::vector<int32_t> ints;
    BitBytes bits;
    bool IsArray() const { return kind == IntArray || kind == BoolArray || kind == ConstBoolArray; }
    bool IsBoolArray() const { return kind == BoolArray || kind == ConstBoolArray; }
};

struct Value {
    int32_t v = 0;
    ValueType type = kTypeNone;
    // Where the value came from, for CEIL and FLOOR: 0, '/', 'L' (LOG2), 'S' (SQRT).
    char origin = 0;
    int64_t a = 0, b = 0;
};

struct StackRecord {
    enum Kind { For, Push, Call } kind = Call;
    // FOR
    std::string variable;
    int body = 0; // the statement behind the FOR
    int32_t end = 0, step = 1;
    // PUSH
    int32_t value = 0;
    // CALL
    int returnTo = -1;   // statement to go on with; -1: back to the action list
    int callerBlock = -1;
    bool data = false;
};

// A bit vector operand: bits `low`..`high` of `bits` (a named array's
// storage or a literal's own).
struct BitOperand {
    const BitBytes* bits = nullptr;
    BitBytes literal;
    int64_t low = 0, high = -1;
    Symbol* symbol = nullptr;
    int64_t Length() const { return high - low + 1; }
};

class TapEngine {
public:
    TapEngine(TapBackend& backend, Output& output, const bool& trace) : m_backend(backend), m_out(output), m_trace(trace) {}
    int Start(const RunRequest& request);
    int End();
    // Brings an undetermined TAP to a known state (the reset of a run's
    // first move), so that a statement traces its line after that reset.
    int Ensure();
    // PRE/POST: which 0 HIR, 1 TIR, 2 HDR, 3 TDR. Kept while fixed
    // lengths replace them, for a run that gives the lengths up again.
    void SetPadding(int which, int64_t count, const BitBytes* data, int64_t first);
    // Fixed lengths (HIR, TIR, HDR, TDR) in place of the program's PRE/POST
    // padding, or the program's own again; changed in the middle of a run.
    void UsePadding(bool fixed, const int counts[4]);
    // expected and mask (both or neither) let a file backend write the compare.
    int Scan(bool ir, int64_t bits, const BitBytes& data, int64_t first, BitBytes* capture,
             const BitOperand* expected = nullptr, const BitOperand* mask = nullptr);
    int GoTo(TapState state);
    int WaitCycles(TapState state, int64_t count);
    int WaitUs(TapState state, int64_t us);
    int Trst(bool asserted);
    int Frequency(double hertz);
    int Flush() { return m_backend.Flush(); }
    void SetStop(bool ir, TapState state) { (ir ? m_irStop : m_drStop) = state; }
    // The TAP was moved outside the engine (by hand) and stands here now.
    void Assume(TapState state, bool known) { Enter(known ? state : TapState::TestLogicReset, known); }
    // Where every state change is also told, for a window that shows the
    // state from another thread while the run goes on.
    void MirrorState(std::atomic<int>* mirror)
    {
        m_mirror = mirror;
        Enter(m_state, m_known);
    }
    TapState State() const { return m_state; }
    bool Known() const { return m_known; }
    // What a scan of the register pads its data with, and where it ends.
    int64_t HeaderBits(bool ir) const { return m_chain[ir ? 0 : 2].count + m_pad[ir ? 0 : 2].count; }
    int64_t TrailerBits(bool ir) const { return m_pad[ir ? 1 : 3].count + m_chain[ir ? 1 : 3].count; }
    TapState Stop(bool ir) const { return ir ? m_irStop : m_drStop; }

private:
    void Enter(TapState state, bool known)
    {
        m_state = state;
        m_known = known;
        if (m_mirror)
            m_mirror->store(known ? static_cast<int>(state) : -1, std::memory_order_relaxed);
    }
    TapBackend& m_backend;
    Output& m_out;
    const bool& m_trace;
    TapState m_state = TapState::TestLogicReset;
    bool m_known = false;
    bool m_started = false;
    TapState m_irStop = TapState::RunTestIdle, m_drStop = TapState::RunTestIdle;
    struct Pad {
        int64_t count = 0;
        BitBytes bits;
    } m_pad[4], m_chain[4]; // HIR, TIR, HDR, TDR: in use and the chain's
    Pad m_programPad[4];    // the program's PRE/POST statements
    bool m_fixedPadding = false;
    std::atomic<int>* m_mirror = nullptr;
};

struct StaplRun::Impl {
    Impl(const StaplProgram& program, TapBackend& backend, Output& output)
        : program(program), out(output), tap(backend, output, trace)
    {
    }
    const StaplProgram& program;
    Output& out;
    RunRequest request;
    bool trace = false;
    bool live = true; // a stepped run reports its values; a Go does not
    TapEngine tap;

    std::unordered_map<std::string, Symbol> symbols;
    std::vector<StackRecord> stack;
    // CALL records, FOR loops and PUSHed values together: a push beyond
    // this is "out of memory".
    static constexpr size_t kMaxStack = 16;
    bool StackFull() const { return stack.size() >= kMaxStack; }
    std::vector<int> initialised; // data blocks already run
    std::vector<std::string> actionList;
    size_t actionPos = 0;
    // The chosen ACTION statement: a procedure of its list that cannot be
    // entered is told on its line.
    int actionStatement = -1;
    std::vector<int> topSteps; // statements outside procedures a Step stands on, the chosen ACTION last
    size_t topPos = 0;
    int topFault = -1; // a statement before the chosen ACTION that is out of place there
    int pc = -1;          // next statement, -1: take the next action item
    int block = -1;       // the running procedure or data block
    std::string pending;  // the statement behind a true IF's THEN
    int pendingStatement = -1;
    int current = -1;     // the statement executing now
    const StatementRead* read = nullptr; // as read from the program (none behind a THEN)
    bool done = false;
    int exitCode = 0;
    bool compareFailed = false;
    bool loopPoll = false;
    ManualTap* manual = nullptr; // set during a Mini Step
    std::vector<std::string> vectorSignals; // of the last VMAP, element 0 first
    int64_t heapBytes = 0; // what the run's arrays hold

    // evaluator
    int Eval(const std::string& text, Value& result);
    int EvalInteger(const std::string& text, int32_t& value);
    int EvalBoolean(const std::string& text, int32_t& value);

    // statements
    int Execute(const std::string& text, int keyword);
    // Clears the variable views while a step shows them; returns rc.
    int Cleared(int rc);
    int Declare(const std::string& text, bool boolean);
    // A Jam 1 BOOLEAN array's initial data: a comma list, or BIN, HEX, RLC
    // or ACA and its digits; element 0 comes first.
    int Jam1InitialBits(std::string_view data, int64_t count, BitBytes& bits);
    int Assign(const std::string& text);
    int For(const std::string& text);
    int Next(const std::string& text);
    int If(const std::string& text);
    int Push(const std::string& text);
    int Pop(const std::string& text);
    int Print(const std::string& text);
    int Export(const std::string& text);
    int Exit(const std::string& text);
    int Call(const std::string& text);
    int Goto(const std::string& text);
    int EndBlock(bool data);
    int Scan(const std::string& text, bool ir);
    int ScanStop(const std::string& text, bool ir);
    int Padding(const std::string& text, int which);
    int State(const std::string& text);
    int Wait(const std::string& text, bool trst);
    int Frequency(const std::string& text);
    int Vmap(const std::string& text);
    int Vector(const std::string& text);

    int EnterProcedure(int block, int returnTo);
    // `element`: a lone index `A[5]` is taken as a one-element vector (the
    // suite's own pin vectors are written so); elsewhere it is refused.
    int BitOperandOf(const std::string& text, BitOperand& op, bool element = false);
    int RangeOf(const Symbol& sym, const std::string& inside, int64_t& low, int64_t& high);
    // A range that names bits to shift or copy: STAPL writes it from the high
    // index down, so one written upwards names no bits (11).
    int BitRangeOf(const Symbol& sym, const std::string& inside, int64_t& low, int64_t& high);
    // A lookup; a stepped run shows the scalar it found.
    Symbol* Find(const std::string& name);
    // A stepped run shows a scalar's value (arrays are not shown).
    void Show(const std::string& name, const Symbol& sym);
    // A stepped run shows a name of its own (a label, a DATA block, the
    // wait's CYCLES or DELAY).
    void Show(const std::string& name, const std::string& value);
    // A stepped run shows a padding register's new count and the total
    // length of a scan the engine shifts.
    void ShowPadding(int which, int64_t count);
    void ShowScanLength(bool ir, int64_t length);
    int LoopPollFlag();
    // Mini Step: the operation goes to the manual TAP; the TAP state comes back.
    int HandOver(const std::string& statement, const std::string& operation);
};

// Bits of a literal: '#' binary, '$' hexadecimal, '@' ACA; element 0 is the
// last digit's lowest bit.
int LiteralBits(char form, const std::string& text, BitBytes& bits, int64_t& count, size_t limit);
std::string Trim(const std::string& s);
// The value of a run of decimal digits as an expression reads it (kept to
// 32 bits as it is read), or false when the text is not only digits.
bool DecimalValue(std::string_view digits, int32_t& value);
// Splits at top-level commas (outside brackets, parentheses and strings).
std::vector<std::string> SplitArgs(const std::string& s);
// Trace words of bits first..first+count-1, most significant word first.
// `fullWidth` keeps the leading zeros of the top word too, so that the
// digits hold all `count` bits (what a Mini Step proposes for its shift).
// A scan's words break after each 20th but the last; a header's or
// trailer's after each 8th, the last one included.
struct TraceBreaks {
    int every = 20;
    bool afterLast = false;
};
std::string TraceWords(const BitBytes& bits, int64_t first, int64_t count, const char* lineBreak,
                       bool fullWidth = false, TraceBreaks breaks = {});

} // namespace stapl
