/*
 * Checks three things: which start, tracked and end states the engine picks for a run, how
 * ExecuteSVP drives an algorithm session, and that calibrating the stopwatches leaves none behind.
 * The ExecuteSVP tests hand the engine a fake session factory whose sessions take their answers
 * from a shared Script and note their calls in it. A test therefore fills in the Script and the
 * run flags first, calls ExecuteSVP, and then compares the noted calls, the return value and the
 * text in the pane or log. States appear in the noted calls as plain numbers.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cable/CableLink.h"
#include "chain/XcfProjectOption.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/engine/StopwatchCalibration.h"
#include "programs/tarkon/engine/tests/EngineTestSupport.h"
#include "programs/tarkon/shell/data/Stopwatch.h"

namespace {

using enginetest::EngineShell;

TEST(AlgorithmRun, StatesByModeAndProjectOptions)
{
    struct Case {
        // Inputs for ChooseRunStates, followed by the three states it must return for them.
        engine::StateInputs in;
        int start;
        // Empty means that no state is tracked, which is a different answer from tracking state 0.
        std::optional<int> tracked;
        int end;
    };
    engine::StateInputs base;
    // Works on a copy of the defaults, so a row differs from them only in the fields it sets and
    // no change leaks into the next row.
    auto with = [&](auto change) {
        engine::StateInputs in = base;
        change(in);
        return in;
    };
    // The rows go by stateMode: 2, then 1, then 0. Plain mode 2 goes from RESET to IDLE and plain
    // mode 1 from RESET to RESET; the other rows show what a single flag changes. With avoidTLR
    // set, for example, mode 2 starts in IDLE and tracks IDLE instead of 0.
    const Case cases[] = {
        {with([](auto& i) {
             i.stateMode = 2;
             i.avoidTLR = true;
         }),
         IDLE, IDLE, IDLE},
        {with([](auto& i) {
             i.stateMode = 2;
             i.jtagChain = false;
         }),
         qorIDLE, 0, qorIDLE},
        {with([](auto& i) { i.stateMode = 2; }), RESET, 0, IDLE},
        {with([](auto& i) {
             i.stateMode = 2;
             i.startRTI = true;
         }),
         IDLE, IDLE, IDLE},
        {with([](auto& i) { i.stateMode = 1; }), RESET, 0, RESET},
        {with([](auto& i) {
             i.stateMode = 1;
             i.endRTI = true;
         }),
         RESET, 0, IDLE},
        {with([](auto& i) {
             i.stateMode = 1;
             i.boundaryScanCaptured = true;
         }),
         IDLE, IDLE, RESET},
        {with([](auto& i) {
             // A chain that is not JTAG outranks the captured boundary scan: both ends are
             // qorIDLE, where the row before, on a JTAG chain, starts in IDLE and ends in RESET.
             i.stateMode = 1;
             i.jtagChain = false;
             i.boundaryScanCaptured = true;
         }),
         qorIDLE, 0, qorIDLE},
        {with([](auto& i) {
             // Without sequential enable nothing is tracked and the start moves to IDLE, but the
             // end stays RESET as in plain mode 1.
             i.stateMode = 1;
             i.sequentialEnableDisable = false;
         }),
         IDLE, std::nullopt, RESET},
        {with([](auto& i) {
             // Mode 0 gives IDLE, nothing tracked, IDLE in this row and the two after it, so
             // avoidTLR, jtagChain and endRTI do not alter it.
             i.stateMode = 0;
             i.avoidTLR = true;
         }),
         IDLE, std::nullopt, IDLE},
        {with([](auto& i) {
             i.stateMode = 0;
             i.jtagChain = false;
         }),
         IDLE, std::nullopt, IDLE},
        {with([](auto& i) {
             i.stateMode = 0;
             i.endRTI = true;
         }),
         IDLE, std::nullopt, IDLE},
    };
    // Zero-based row number, printed with a failure because the rows carry no names.
    int n = 0;
    for (const Case& c : cases) {
        const engine::RunStates s = engine::ChooseRunStates(c.in);
        EXPECT_EQ(s.start, c.start) << n;
        EXPECT_EQ(s.tracked, c.tracked) << n;
        EXPECT_EQ(s.end, c.end) << n;
        ++n;
    }
}

// A processor that records what the engine asks of it and answers from a
// script.
struct Script {
    // Answers for Load, Execute and ReturnCode. Zero is success, and the failure cases below use
    // negative values.
    int load = 0;
    int execute = 0;
    int returnCode = 0;
    std::string lastError;
    std::vector<std::string> calls;
    // The pointer last given to SetData, null until then. The script does not own it.
    SvpData* data = nullptr;
};

// Make returns a new session each time, but all of them refer to the one Script, so the calls of
// successive sessions add up in one list. The Script has to outlive the factory and its sessions.
class ScriptedSessions : public engine::AlgorithmSessions {
public:
    explicit ScriptedSessions(Script& script) : m_script(script) {}
    class Session : public engine::AlgorithmSession {
    public:
        explicit Session(Script& s) : m(s) {}
        int Load(const std::string&, const std::string& file) override
        {
            // Noted before the answer is returned, so a load that fails is in the list too.
            m.calls.push_back("load " + file);
            return m.load;
        }
        // Not noted in the calls; a test that cares compares the stored pointer instead.
        void SetData(SvpData* data, bool) override { m.data = data; }
        void InitState(int start, std::optional<int> tracked, int) override
        {
            // A dash stands for no tracked state, which keeps "init 2 -" apart from "init 1 0".
            m.calls.push_back("init " + std::to_string(start) + " " + (tracked ? std::to_string(*tracked) : "-"));
        }
        int Execute(const std::string& operation, int group) override
        {
            m.calls.push_back(operation + " group " + std::to_string(group));
            return m.execute;
        }
        void WrapState(int end) override { m.calls.push_back("wrap " + std::to_string(end)); }
        int ReturnCode() const override { return m.returnCode; }
        std::string LastError() const override { return m.lastError; }

    private:
        Script& m;
    };
    std::unique_ptr<engine::AlgorithmSession> Make() override { return std::make_unique<Session>(m_script); }

private:
    Script& m_script;
};

class ExecuteSvp : public ::testing::Test {
protected:
    void SetUp() override
    {
        s.Chain({"A"});
        s.engine->SetAlgorithmSessions(&sessions);
        s.shell.UseLog();
    }
    EngineShell s;
    // Declared before the factory that refers to it, so it is built first and destroyed last.
    Script script;
    ScriptedSessions sessions{script};
};

TEST_F(ExecuteSvp, RunsTheOperationBetweenItsStatesAndLogsTheTime)
{
    EXPECT_EQ(s.engine->ExecuteSVP("/w/A0.svp", "Erase,Program,Verify", 1, 1), 0);
    // The whole list is compared, so an extra, lost or reordered call fails the test as well as a
    // wrong argument.
    EXPECT_EQ(script.calls,
              (std::vector<std::string>{"load /w/A0.svp", "init 1 0", "Erase,Program,Verify group 0", "wrap 1"}));
    EXPECT_NE(s.shell.Log().find("\tExecution time: "), std::string::npos);
    // The stopwatch that timed the run must be out of the registry once its time is logged.
    EXPECT_FALSE(s.shell.context.g_TimerRegistry.HasTimer("Executed"));
}

TEST_F(ExecuteSvp, WithoutSequentialEnableItRunsGroupTwoAndEndsInIdle)
{
    // This one flag changes three arguments against the test above: no tracked state in init,
    // group 2 instead of 0, and state 2 instead of 1 in wrap.
    s.engine->Run().sequentialEnableDisable = false;
    EXPECT_EQ(s.engine->ExecuteSVP("/w/A0.svp", "Verify Only", 1, 1), 0);
    EXPECT_EQ(script.calls, (std::vector<std::string>{"load /w/A0.svp", "init 2 -", "Verify Only group 2", "wrap 2"}));
}

TEST_F(ExecuteSvp, FailuresAndTheirTexts)
{
    struct Case {
        int load, execute, returnCode;
        bool continueOnError;
        const char* error;
        int result;
        const char* shown; // "" none
    };
    // The same Execute result can end in different ways. A -5 with an error text becomes -99 and
    // is shown with its tab turned into a space and its line end into "\r\n"; with continueOnError
    // it stays -5 and nothing is shown. A -98 passes through without being shown, while a -7
    // passes through with its text.
    const Case cases[] = {
        // the algorithm's own return code, silently, even after a good Execute
        {0, 0, -37, false, "x", -37, ""},
        {0, -98, 0, false, "printed", -98, ""},
        {0, -5, 0, false, "Error in\tVERIFY_PROGRAM_DONE_INIT\n", -99, "Error in VERIFY_PROGRAM_DONE_INIT\r\n"},
        {0, -5, 0, true, "Error in VERIFY_PROGRAM_DONE_INIT", -5, ""},
        {0, -7, 0, false, "Bad verify", -7, "Bad verify"},
        {-3, 0, 0, false, "Can't open", -3, "Can't open"},
    };
    for (const Case& c : cases) {
        // A new shell and script for each row, because pane text and noted calls add up and would
        // mix the rows.
        EngineShell t;
        Script sc;
        sc.load = c.load;
        sc.execute = c.execute;
        sc.returnCode = c.returnCode;
        sc.lastError = c.error;
        ScriptedSessions ss(sc);
        t.engine->SetAlgorithmSessions(&ss);
        t.engine->Run().continueOnError = c.continueOnError;
        EXPECT_EQ(t.engine->ExecuteSVP("/w/A0.svp", "Program", 1, 1), c.result) << c.error;
        EXPECT_EQ(t.Pane(), c.shown) << c.error;
        // A failed Execute does not skip the closing state move: wrap is still the last call.
        if (c.execute < 0) {
            EXPECT_EQ(sc.calls.back(), "wrap 2") << c.error;
        }
        if (c.load < 0) {
            EXPECT_EQ(sc.calls.size(), 1u) << "no state move after a failed load";
        }
    }
}

TEST_F(ExecuteSvp, HandsTheCurrentFuseDataToTheProcessor)
{
    // The engine takes ownership here, so the check below compares addresses: the session must get
    // the engine's own object and not a copy.
    s.engine->SetFuseData(std::make_unique<SvpData>(), nullptr);
    s.engine->ExecuteSVP("/w/A0.svp", "Program", 1, 1);
    EXPECT_EQ(script.data, s.engine->FuseData());
}

TEST_F(ExecuteSvp, CdrFixedFamilyGetsTheReadIdHintOnce)
{
    script.execute = -7;
    script.lastError = "Failed READ_ID";
    // Works as a one-shot flag: the first READ_ID failure prints the hint and clears it, so the
    // second failure has nothing left to trigger the hint.
    s.engine->Run().cdrFixed = true;
    s.engine->ExecuteSVP("/w/A0.svp", "Program", 1, 1);
    s.engine->ExecuteSVP("/w/A0.svp", "Program", 1, 1);
    const std::string& pane = s.Pane();
    const std::string hint = "\r\n\tError Code 100 - qelHSI Configuration Error\r\n";
    ASSERT_NE(pane.find(hint), std::string::npos);
    // Searching on from one character past the first hit finds nothing, so the hint is there
    // exactly once although both runs failed.
    EXPECT_EQ(pane.find(hint, pane.find(hint) + 1), std::string::npos);
    EXPECT_FALSE(s.engine->Run().cdrFixed);
}

TEST(StopwatchCalibration, MeasuresAndLeavesNoStopwatchBehind)
{
    CTimerRegistry registry;
    const CStopwatchCalibration c = CStopwatchCalibration::Calibrate(registry);
    EXPECT_GT(c.ticksPerMillisecond, 0.0);
    for (double overhead : {c.counterOverhead, c.nestedStopwatchOverhead, c.nestedStartOverhead}) {
        // Zero is accepted, since an overhead can be too small to measure; a negative value would
        // mean a wrong subtraction.
        EXPECT_GE(overhead, 0.0);
        EXPECT_LT(overhead, 1.0); // well under a millisecond per measurement
    }
    for (const char* name : {"ss overhead", "nested", "sub"})
        EXPECT_FALSE(registry.HasTimer(name)) << name;
    EXPECT_TRUE(registry.IsCalibrated());
    // Timing starts from zero after calibration, with no plain start already counted.
    EXPECT_EQ(registry.GetTiming().plainStarts, 0u);
}

} // namespace
