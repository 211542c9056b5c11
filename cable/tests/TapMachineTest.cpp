/*
 * Checks the TAP moves made by fnJumpState against a simulated chain that counts clock edges and
 * knows its real state. Two states have to agree before an ordinary move: the one the engine
 * believes, set with fnSetCurrentState, and the one the chain stands in, set with PutChainIn. The
 * tests then compare the return code, the rising edges, the chain's state and the engine's state.
 * Further tests cover the trace log, the older protocol, modes that clock nothing and the USB
 * cables.
 */
#include "cable/tests/CableFixture.h"

#include "sim/SimShiftPort.h"

namespace cabletest {
namespace {

using sim::TapState;

// CAPTURE_DR can stand beside the looping states because a TAP moves only on a TCK edge: with
// nothing clocked between two calls it stays put. Seven states give the pair test 7 x 7 = 49
// moves.
const eStates kStable[] = {RESET, IDLE, PAUSE_IR, PAUSE_DR, SHIFT_DR, SHIFT_IR, CAPTURE_DR};

TapState SimStateOf(eStates s)
{
    switch (s) {
    case RESET: return TapState::TestLogicReset;
    case IDLE: return TapState::RunTestIdle;
    case PAUSE_IR: return TapState::PauseIR;
    case PAUSE_DR: return TapState::PauseDR;
    case SHIFT_DR: return TapState::ShiftDR;
    case SHIFT_IR: return TapState::ShiftIR;
    case CAPTURE_DR: return TapState::CaptureDR;
    default: return TapState::TestLogicReset;
    }
}

// Drives the board's chain into a state from wherever it stands.
void PutChainIn(sim::SimBoard& board, eStates s)
{
    // The port takes a shared_ptr, but the caller keeps the board, so the empty deleter lets this
    // pointer end without destroying it.
    std::shared_ptr<sim::SimBoard> none(&board, [](sim::SimBoard*) {});
    sim::SimShiftPort port(none);
    // Five clocks with TMS high reach Test-Logic-Reset from any state, so each path below has one
    // known start. Bits go out lowest first: 0x0A over 5 clocks is 0,1,0,1,0, which walks
    // Run-Test/Idle, Select-DR, Capture-DR, Exit1-DR, Pause-DR.
    port.MoveTms(0x1F, 5);
    switch (s) {
    case IDLE: port.MoveTms(0x0, 1); break;
    case PAUSE_IR: port.MoveTms(0x16, 6); break;
    case PAUSE_DR: port.MoveTms(0x0A, 5); break;
    case SHIFT_DR: port.MoveTms(0x02, 4); break;
    case SHIFT_IR: port.MoveTms(0x06, 5); break;
    case CAPTURE_DR: port.MoveTms(0x02, 3); break;
    default: break;
    }
}

// The moves that have no path (protocol 1, no stacking).
bool Refused(eStates from, eStates to)
{
    switch (to) {
    case RESET:
    case IDLE: return false;
    case PAUSE_IR:
    case PAUSE_DR: return from == CAPTURE_DR;
    case SHIFT_DR: return from == SHIFT_DR || from == SHIFT_IR;
    case SHIFT_IR: return from == SHIFT_IR || from == SHIFT_DR || from == CAPTURE_DR;
    // Even CAPTURE_DR to itself is refused, as the one way in is from PAUSE_DR. Over all targets
    // that makes 1 + 1 + 2 + 3 + 6 = 13 refused pairs out of 49.
    case CAPTURE_DR: return from != PAUSE_DR;
    default: return true;
    }
}

using TapMoves = CableTest;

TEST_F(TapMoves, EveryPairOfStableStatesEndsWhereIeee1149Says)
{
    UseParallel("BRENVOK");
    for (eStates from : kStable) {
        for (eStates to : kStable) {
            PutChainIn(*board, from);
            ASSERT_EQ(Chain().State(), SimStateOf(from));
            fnSetCurrentState(from);
            // Read after PutChainIn, whose own clocks would otherwise count against a refused
            // move.
            const uint64_t edges = Chain().RisingEdges();
            const int r = fnJumpState(to);
            SCOPED_TRACE(std::string(m_GetCurrentStateStr(from)) + " -> " + m_GetCurrentStateStr(to));
            if (Refused(from, to)) {
                EXPECT_EQ(r, -2);
                EXPECT_EQ(Chain().RisingEdges(), edges) << "a refused move clocks nothing";
                EXPECT_EQ(fnGetCurrentState(), from);
            } else {
                EXPECT_EQ(r, 0);
                EXPECT_EQ(Chain().State(), SimStateOf(to)) << sim::TapStateName(Chain().State());
                EXPECT_EQ(fnGetCurrentState(), to);
            }
        }
    }
}

TEST_F(TapMoves, IdleFromAnUnknownStateGoesThroughTestLogicReset)
{
    UseParallel("BRENVOK");
    // Wherever the TAP really stands, a move from "no state yet" must land in
    // Run-Test/Idle.
    for (eStates where : kStable) {
        PutChainIn(*board, where);
        fnSetCurrentState(STATE_UNDEFINED);
        EXPECT_EQ(fnJumpState(IDLE), 0);
        EXPECT_EQ(Chain().State(), TapState::RunTestIdle) << m_GetCurrentStateStr(where);
    }
    fnSetCurrentState(STATE_UNDEFINED);
    EXPECT_EQ(fnJumpState(PAUSE_DR), -2);
}

TEST_F(TapMoves, ShiftDrFromResetTakesThreeTracedSteps)
{
    UseParallel("BRENVOK");
    fnSetLogFileName(LogPath().c_str());
    fnSetDebugMode(true);
    std::vector<std::string> mirrored;
    // The lambda captures nothing, so it can serve as a plain function pointer; the static pointer
    // is its way to the local vector.
    static std::vector<std::string>* sink = nullptr;
    sink = &mirrored;
    platform::RegisterHostCallback("DisplayDLLMessage", [](char* text) { sink->push_back(text); });
    PutChainIn(*board, RESET);
    fnSetCurrentState(RESET);
    // Switched on after PutChainIn, so the clocks of the setup stay out of the compared string.
    Chain().SetTracing(true);

    EXPECT_EQ(fnJumpState(SHIFT_DR), 0);

    std::string tms;
    for (const sim::TraceEdge& e : Chain().Trace())
        if (e.rising)
            tms += e.tms ? '1' : '0';
    // One character per rising edge, where a TAP samples TMS. "0" leaves reset for Run-Test/Idle,
    // "1010" goes through Select-DR, Capture-DR and Exit1-DR to Pause-DR, and "10" goes through
    // Exit2-DR to Shift-DR.
    EXPECT_EQ(tms, "0" "1010" "10");
    EXPECT_EQ(Chain().State(), TapState::ShiftDR);
    const std::string expected = "RESET->IDLE\nIDLE->PAUSE-DR\nPAUSE-DR->SHIFT-DR\n";
    EXPECT_EQ(ReadFile(LogPath()), expected);
    ASSERT_EQ(mirrored.size(), 3u);
    EXPECT_EQ(mirrored[2], "PAUSE-DR->SHIFT-DR\n");
}

TEST_F(TapMoves, PauseToSamePauseClocksOnlyWithStacking)
{
    UseParallel("BRENVOK");
    PutChainIn(*board, PAUSE_IR);
    fnSetCurrentState(PAUSE_IR);
    uint64_t edges = Chain().RisingEdges();
    EXPECT_EQ(fnJumpState(PAUSE_IR), 0);
    EXPECT_EQ(Chain().RisingEdges(), edges);

    fnEnableStacking();
    edges = Chain().RisingEdges();
    EXPECT_EQ(fnJumpState(PAUSE_IR), 0);
    // The loop is TMS 1,1,1,1,0,1,0: Exit2-IR, Update-IR, Select-DR, Select-IR, Capture-IR,
    // Exit1-IR and back to Pause-IR.
    EXPECT_EQ(Chain().RisingEdges(), edges + 7);
    EXPECT_EQ(Chain().State(), TapState::PauseIR);
    EXPECT_EQ(Chain().Device(0).Stats().irUpdates, 1u) << "the loop passes through Update-IR";
}

TEST_F(TapMoves, SlaveSpiAndI2cModesMoveNothing)
{
    UseParallel("BRENVOK");
    fnSetCurrentState(IDLE);
    const uint64_t edges = Chain().RisingEdges();
    fnSetSlaveSPISupport(1);
    EXPECT_EQ(fnJumpState(RESET), 0);
    fnSetSlaveSPISupport(0);
    fnSetI2CSupport(1);
    EXPECT_EQ(fnJumpState(RESET), 0);
    EXPECT_EQ(Chain().RisingEdges(), edges);
    EXPECT_EQ(fnGetCurrentState(), IDLE);
}

TEST_F(TapMoves, OlderProtocolClocksOnlyOnAChange)
{
    UseParallel("BRENVOK");
    fnSetProtocol(ISP_PROTOCOL);
    Chain().SetTracing(true);
    EXPECT_EQ(fnJumpState(qorIDLE), 0);
    EXPECT_EQ(fnJumpState(qorIDLE), 0);
    // The total for both calls: the repeated qorIDLE adds nothing to the five edges of the first.
    EXPECT_EQ(Chain().RisingEdges(), 5u);
    for (const sim::TraceEdge& e : Chain().Trace())
        if (e.rising) {
            EXPECT_TRUE(e.tms);
            EXPECT_FALSE(e.tdi);
        }

    fnSetMixedChain(true);
    EXPECT_EQ(fnJumpState(qorSHIFT), 0);
    EXPECT_EQ(Chain().RisingEdges(), 5u + 3u) << "two mixed-chain pulses and the move itself";
    EXPECT_EQ(fnJumpState(RESET), -2);
}

TEST_F(TapMoves, AMoveWhoseTraceCannotBeWrittenIsNotMade)
{
    UseParallel("BRENVOK");
    const std::string bad = LogPath("missing-dir/engine.log");
    fnSetLogFileName(bad.c_str());
    // This setting makes a trace line due for each move, although debug mode is off. With it back
    // at 0 further down, the same unwritable path no longer stops a move.
    fnSetContinueOnError(1);
    struct Case {
        eInterfaceProtocols protocol;
        eStates from;
        eStates target;
    };
    const Case cases[] = {
        {JTAG_1149_1, RESET, IDLE},
        {JTAG_1149_1, RESET, SHIFT_DR},
        {JTAG_1149_1, STATE_UNDEFINED, PAUSE_DR}, // no path either: the log comes first
        {ISP_PROTOCOL, qorIDLE, qorSHIFT},
    };
    for (const Case& c : cases) {
        fnSetProtocol(c.protocol);
        fnSetCurrentState(c.from);
        const uint64_t edges = Chain().RisingEdges();
        EXPECT_EQ(fnJumpState(c.target), kCableFailed) << c.target;
        EXPECT_EQ(Chain().RisingEdges(), edges) << c.target << ": nothing clocked";
        EXPECT_EQ(fnGetCurrentState(), c.from) << c.target;
    }
    EXPECT_NE(Engine().Log().LastProblem().find("missing-dir"), std::string::npos);
    EXPECT_EQ(Engine().Log().FailedFiles().size(), 1u) << "reported once";

    fnSetProtocol(ISP_PROTOCOL);
    fnSetCurrentState(qorIDLE);
    EXPECT_EQ(fnJumpState(qorIDLE), kCableOk) << "no move, nothing to trace";
    fnSetProtocol(JTAG_1149_1);
    fnSetContinueOnError(0);
    fnSetCurrentState(RESET);
    EXPECT_EQ(fnJumpState(IDLE), kCableOk) << "no trace is due";
    EXPECT_EQ(Chain().State(), TapState::RunTestIdle);
}

TEST_F(TapMoves, UsbCablesMoveThroughTheirLibraries)
{
    OpenFtdi();
    fnSetCurrentState(RESET);
    EXPECT_EQ(fnJumpState(SHIFT_IR), 0);
    EXPECT_EQ(Chain().State(), TapState::ShiftIR);
    EXPECT_EQ(fnJumpState(PAUSE_IR), 0);
    EXPECT_EQ(Chain().State(), TapState::PauseIR);

    NewEngine();
    // The FTDI half left the TAP in Pause-IR, so the chain is reset again to match the RESET told
    // to the new engine.
    PutChainIn(*board, RESET);
    OpenEzUsb();
    fnSetCurrentState(RESET);
    EXPECT_EQ(fnJumpState(PAUSE_DR), 0);
    EXPECT_EQ(Chain().State(), TapState::PauseDR);
    EXPECT_EQ(platform::usblink::Stats().pinCommands, 0u) << "the move is one state shift, no pin writes";
}

} // namespace
} // namespace cabletest
