// The live path of the execution interface: calls on the "SIM" cable, with
// the simulated board behind it, checked by what the board shows afterwards.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "algorithm/SvpPort.h"
#include "algorithm/tests/ProgramSequence.h"
#include "algorithm/tests/SvpTestUtil.h"
#include "cable/CpuFront.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "platform/system/Clock.h"
#include "platform/system/HostCallbacks.h"
#include "platform/system/StopSignals.h"
#include "sim/SimBoard.h"
#include "sim/SimCpuCable.h"
#include "sim/SimParallelPort.h"
#include "sim/SimSession.h"

namespace {

using svptest::Filled;
using svptest::ReadFile;
using svptest::Row;

// A global because the host callback is a plain function pointer with no place for a context.
// SetUp empties it, so a test sees just the lines of its own calls.
std::vector<std::string> g_hostLines;

// Stores a copy of the text, so the recorded line stays valid after the caller's buffer is gone.
void HostMessage(char* text)
{
    g_hostLines.emplace_back(text);
}

// Writes the bytes from index 0 up, high nibble first and without separators, so a result compares
// directly with a literal in row order: twelve bytes give 24 digits.
std::string HexOf(const BByteBuffer& b)
{
    std::string out;
    for (unsigned i = 0; i < b.GetTotalSize(); ++i) {
        static const char digits[] = "0123456789ABCDEF";
        out += digits[b.ReadData(static_cast<int>(i)) >> 4];
        out += digits[b.ReadData(static_cast<int>(i)) & 15];
    }
    return out;
}

// The engine, the current board, the port gate and the callbacks are shared by the whole process,
// so SetUp puts them in a known state and TearDown undoes what a test may have changed. Time is
// virtual: a wait shows in BusyWaited instead of holding up the run.
class SvpPortLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        svptest::ResetEngineSettings();
        platform::ClearHostCallbacks();
        g_hostLines.clear();
        m_clock = std::make_unique<platform::ScopedClock>(m_virtual);
        // The process id and the test name keep the directories apart, so test processes running
        // side by side do not read each other's run.log.
        m_dir = std::filesystem::temp_directory_path() /
                ("svpport_live_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        UseBoard(sim::DefaultBoardText());
    }
    void TearDown() override
    {
        // The log name is cleared before the directory goes, and the cable is deselected before
        // its board is dropped. The calls also suit tests that never opened a log or attached a
        // port.
        fnSetLogFileName("");
        fnSendroSetProcessMode(false);
        fnDisableCPUSupport();
        fnSetCable("");
        sim::SetCurrentBoard(nullptr);
        platform::LptGateReset();
        platform::ClearHostCallbacks();
        m_clock.reset();
        // With an error code, remove_all does not throw, so a directory that cannot be deleted
        // does not fail a test whose checks have passed.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    // A fresh board on the "SIM" cable, as a program chooses it.
    void UseBoard(const std::string& json)
    {
        // May be called again within a test to swap in another board. The ASSERT leaves just this
        // helper, so a bad description stops the test body only when SetUp is the caller.
        std::string error;
        board = sim::SimBoard::Parse(json, "test board", error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        fnSetCable("SIM");
    }

    std::string LogPath() const { return (m_dir / "run.log").string(); }
    void UseLog() { fnSetLogFileName(LogPath().c_str()); }
    std::string Log() const { return ReadFile(LogPath()); }

    // Parses a new dump on each call, so the result is a snapshot: call it again after an
    // operation to see the change. The index counts from 0, which makes U3 device 2.
    nlohmann::json Device(size_t i) const { return nlohmann::json::parse(board->DumpState())["devices"][i]; }
    sim::SimTapChain& Chain() { return board->Chain(); }

    // U3 erased and busy, its STATUS register selected; the scan that polls
    // it is SDRLoopVerify(8, 00, expect 00, mask FF).
    void EraseU3AndSelectStatus(SvpPort& port)
    {
        // U3's 8-bit instruction plus a 14-bit trailer fills the chain's 22 instruction bits. The
        // trailer is all ones, which selects BYPASS in the other two devices, and each of them
        // then adds one data bit, hence the TDR of 2.
        port.InitInterface(JTAG_1149_1);
        port.SetTIR(14, Row("3FFF").get());
        port.SetTDR(2, Row("0").get());
        port.InitState(STATE_UNDEFINED);
        // The order counts: the opcode sent last stays in the instruction register, and PollStatus
        // reads the data register it selects.
        for (const char* opcode : {"E8", "ED", "E5"})
            ASSERT_EQ(port.SIR(8, Row(opcode).get(), nullptr, nullptr), 0);
    }

    // The number of tries and the delay between them are not arguments but port settings, so a
    // test sets SetLoopCountMax, and where needed SetLoopDelay, before it polls.
    int PollStatus(SvpPort& port)
    {
        return port.SDRLoopVerify(8, Row("00").get(), Row("00").get(), Row("FF").get());
    }

    std::shared_ptr<sim::SimBoard> board;
    platform::VirtualClock m_virtual;
    // Declared after m_virtual and therefore destroyed before it, so the installed clock does not
    // outlive the object it was given. Resetting it early returns a test to real time.
    std::unique_ptr<platform::ScopedClock> m_clock;

private:
    std::filesystem::path m_dir;
};

TEST_F(SvpPortLive, AnAlgorithmRunProgramsTheFuseDevice)
{
    {
        SvpPort port;
        ASSERT_EQ(svptest::ProgramU3(port), 0);
    } // the port sends what its run left queued
    const nlohmann::json u3 = Device(2);
    EXPECT_EQ(u3["fuseRows"].get<std::vector<std::string>>(), svptest::FuseRows());
    EXPECT_EQ(u3["secured"], true);
    EXPECT_EQ(u3["programmingMode"], false);
    EXPECT_EQ(u3["state"], "Run-Test/Idle");
    EXPECT_EQ(u3["counters"]["erases"], 1);
    EXPECT_EQ(u3["counters"]["programs"], 8);
    EXPECT_EQ(u3["counters"]["programsLost"], 0);
    EXPECT_FLOAT_EQ(fnGetFrequency(), 1000.0f); // 1 MHz in kilohertz
}

// Ctrl-C during an algorithm's long wait: the wait ends at the next slice,
// so the processor can end the operation at once (on the real clock, with a
// bound far below the wait asked for).
TEST_F(SvpPortLive, AStopCutsALongWaitShort)
{
    // On the virtual clock the wait would take no real time and the signal could not arrive during
    // it.
    m_clock.reset();
    std::atomic<bool> stop{false};
    std::optional<platform::StopSignals> signals(std::in_place, &stop);
    SvpPort port;
    port.InitInterface(JTAG_1149_1);
    port.InitState(STATE_UNDEFINED);
    const auto started = std::chrono::steady_clock::now();
    // The 200 ms give the main thread time to enter RunTest, so the signal arrives in the middle
    // of the wait.
    std::thread signaller([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(::getpid(), SIGINT);
    });
    // The time is in milliseconds: 20 seconds are asked for, and the bound of 10 below is missed
    // clearly if the stop has no effect, yet leaves ample room on a slow machine.
    EXPECT_GE(port.RunTest(IDLE, 0, 20000.0f), 0);
    const auto waited = std::chrono::steady_clock::now() - started;
    signaller.join();
    EXPECT_TRUE(stop.load());
    EXPECT_LT(waited, std::chrono::seconds(10)) << "the wait ran on after the stop";
    // A fresh stop handler forgets the signal for the tests that follow.
    signals.reset();
    signals.emplace(&stop);
}

TEST_F(SvpPortLive, FailedShiftsReturn1000)
{
    struct Case {
        const char* what;
        std::function<int(SvpPort&)> call;
    };
    // Each row reaches kSvpFailed by another route: compared data, a missing buffer or an
    // unsuitable cable. The all-zero IR capture cannot match, since the JTAG standard has every
    // instruction register capture 01 in its two lowest bits.
    const Case cases[] = {
        {"IDCODEs that differ",
         [](SvpPort& p) {
             return p.SDRVerify(96, Filled(12, 0).get(), Filled(12, 0x55).get(), Filled(12, 0xFF).get());
         }},
        {"an IR capture that differs",
         [](SvpPort& p) { return p.SIRVerify(22, Filled(3, 0xFF).get(), Row("000000").get(), Row("3FFFFF").get()); }},
        {"no TDI bits", [](SvpPort& p) { return p.SIR(22, nullptr, nullptr, nullptr); }},
        {"a byte-mode scan off the CPU cable", [](SvpPort& p) { return p.BSDR(8, Row("00").get(), nullptr, nullptr); }},
        {"an exclusive verify that differs",
         [](SvpPort& p) { return p.SDRExclusiveVerify(32, Filled(4, 0).get(), Filled(4, 0).get(), Filled(4, 0xFF).get()); }},
    };
    UseLog();
    for (const Case& c : cases) {
        // A new port and a reset for each case, so that a failed scan leaves nothing behind for
        // the next one and the 96-bit scan again meets the three IDCODE registers.
        SvpPort port;
        port.InitState(RESET);
        EXPECT_EQ(c.call(port), kSvpFailed) << c.what;
    }
    // The message comes from the BSDR case and is still the last problem after the exclusive
    // mismatch that follows it: a compare that differs does not replace it.
    EXPECT_NE(cablelink::Current().Log().LastProblem().find("CPU-parallel cable"), std::string::npos);
}

TEST_F(SvpPortLive, ByteModeScansConfigureAnFpgaOverTheCpuCable)
{
    const std::vector<uint8_t> bytes = sim::SimSlaveParallelFpga::Bitstream({0x10, 0x20, 0x30, 0x40});
    sim::SlaveParallelConfig config;
    config.bytes = bytes.size();
    auto fpga = std::make_shared<sim::SimSlaveParallelFpga>(config);
    // The simulated port is attached before the cable is selected, and TearDown detaches it
    // through LptGateReset.
    sim::AttachPortToLptGate(std::make_shared<sim::SimCpuCablePort>(board, fpga), 0);
    fnSetCable("CPU Parallel");
    fnEnableCPUSupport();
    fnSendroSetProcessMode(true);
    // The device has to be reset for configuration before it takes data, so a failure here ends
    // the test rather than showing up later as wrong bytes.
    ASSERT_TRUE(cablelink::Current().OwnCpuFront().Cable().ResetProgram(256, 256, 2000));
    // Row order: the last byte goes out first.
    auto tdi = std::make_unique<BByteBuffer>();
    // Filled from the back, the buffer holds the first bitstream byte at its highest index. That
    // byte goes out first, so the FPGA receives the original order.
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it)
        svptest::Append(*tdi, *it);
    SvpPort port;
    port.InitState(RESET);
    EXPECT_EQ(port.BSDR(static_cast<int>(8 * bytes.size()), tdi.get(), nullptr, nullptr), 0);
    EXPECT_EQ(fpga->Received(), bytes);
}

// Pin, state and clock calls report kSvpNoCable, while scans report kSvpFailed. The unknown pin
// gives kSvpRefused even here, so the argument is checked before the cable.
TEST_F(SvpPortLive, WithoutACablePinAndStateOperationsDoNothing)
{
    fnSetCable("");
    struct Case {
        const char* what;
        std::function<int(SvpPort&)> call;
        int want;
    };
    const Case cases[] = {
        {"SetPin", [](SvpPort& p) { return p.SetPin(PIN_TMS, HIGH); }, kSvpNoCable},
        {"SetPin of an unknown pin", [](SvpPort& p) { return p.SetPin(static_cast<ePinName>(8), HIGH); }, kSvpRefused},
        {"SetTRST", [](SvpPort& p) { return p.SetTRST(LOW); }, kSvpNoCable},
        {"SetCableEN", [](SvpPort& p) { return p.SetCableEN(HIGH); }, kSvpNoCable},
        {"State", [](SvpPort& p) { return p.State(RESET); }, kSvpNoCable},
        {"InitState", [](SvpPort& p) { return p.InitState(STATE_UNDEFINED); }, kSvpNoCable},
        {"RunTest", [](SvpPort& p) { return p.RunTest(IDLE, 100, 0.0f); }, kSvpNoCable},
        {"_RunTCK", [](SvpPort& p) { return p._RunTCK(10); }, kSvpNoCable},
        {"SIR", [](SvpPort& p) { return p.SIR(22, Filled(3, 0xFF).get(), nullptr, nullptr); }, kSvpFailed},
        {"SDRLoopVerify",
         [](SvpPort& p) {
             // With a count of 3 the failure comes from the missing cable; a count of zero would
             // fail by itself.
             p.SetLoopCountMax(3);
             return p.SDRLoopVerify(8, Row("00").get(), Row("00").get(), Row("FF").get());
         },
         kSvpFailed},
    };
    for (const Case& c : cases) {
        SvpPort port;
        EXPECT_EQ(c.call(port), c.want) << c.what;
    }
    // The board from SetUp still exists though no cable leads to it, so a zero count shows that no
    // case clocked it.
    EXPECT_EQ(Chain().RisingEdges(), 0u);
}

TEST_F(SvpPortLive, SDRwDMASKCapturesWithoutTheDmask)
{
    SvpPort port;
    port.InitState(RESET);
    BByteBuffer* none = nullptr;
    auto tdo = Filled(12, 0);
    // The last argument is an all-zero mask, and still all 96 bits come back: the mask does not
    // blank the capture. The device shifted out first, U3, stands in the last four bytes.
    EXPECT_EQ(port.SDRwDMASK(96, Filled(12, 0).get(), tdo.get(), Filled(12, 0).get()), 0);
    EXPECT_EQ(HexOf(*tdo), "1A5C0EFB2B6D1EFB3C7E2EFB");
    EXPECT_EQ(port.SDRwDMASK(96, Filled(12, 0).get(), none, none), 0);
}

TEST_F(SvpPortLive, AnExclusiveScanShiftsOneDeviceAndRestoresTheOthersLengths)
{
    SvpPort port;
    port.InitInterface(JTAG_1149_1);
    fnSetOS(false);
    port.SetHDR(0, nullptr);
    port.SetTDR(3, Row("5").get()); // trailer bits 1, 0, 1 in shift order
    port.SetENDDR(PAUSE_DR);
    port.InitState(RESET);
    // After reset the chain's DR path is the three IDCODE registers: alone,
    // the exclusive 32-bit scan reads the first of them, U3's.
    auto tdo = Filled(4, 0);
    EXPECT_EQ(port.SDRExclusive(32, Filled(4, 0).get(), tdo.get(), nullptr), 0);
    EXPECT_EQ(HexOf(*tdo), "3C7E2EFB");
    EXPECT_EQ(fnGetCurrentState(), IDLE); // moved on to IDLE after the shift
    EXPECT_EQ(port.GetHDR(), 0);
    EXPECT_EQ(port.GetTDR(), 3);

    // The trailer's bits were kept: a plain scan shifts them after its own.
    Chain().SetTracing(true);
    port.SDR(8, Row("00").get(), nullptr, nullptr);
    std::vector<int> shifted;
    // An edge records the state it leads to, but TDI is taken in the state before it. Testing the
    // earlier state keeps the last bit, whose edge already leaves Shift-DR: 8 data bits and 3
    // trailer bits make 11 entries.
    sim::TapState before = sim::TapState::RunTestIdle;
    for (const sim::TraceEdge& e : Chain().Trace()) {
        if (!e.rising)
            continue;
        if (before == sim::TapState::ShiftDR)
            shifted.push_back(e.tdi);
        before = e.state;
    }
    EXPECT_EQ(shifted, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1}));

    // Also a failed exclusive scan restores the lengths.
    port.SetHDR(2, nullptr);
    EXPECT_EQ(port.SDRExclusiveVerify(32, Filled(4, 0).get(), Filled(4, 0).get(), Filled(4, 0xFF).get()), kSvpFailed);
    EXPECT_EQ(port.GetHDR(), 2);
    EXPECT_EQ(port.GetTDR(), 3);
}

// The setter takes hertz and the getter returns kilohertz, so 2.5e7 reads back as 25000. The 800
// Hz row shows that a fraction, 0.8, survives the division.
TEST_F(SvpPortLive, FrequenciesReachTheEngineInKilohertz)
{
    SvpPort port;
    const struct {
        float hertz;
        float kHz;
    } cases[] = {{1.0e6f, 1000.0f}, {2.5e7f, 25000.0f}, {800.0f, 0.8f}, {1000.0f, 1.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(port.SetFrequency(c.hertz), 0);
        EXPECT_FLOAT_EQ(port.GetFrequency(), c.kHz) << c.hertz;
    }
}

TEST_F(SvpPortLive, SetPinDrivesThePinAndLetsItSettle)
{
    SvpPort port;
    port.InitInterface(JTAG_1149_1); // the driver queue: SetPin sends it
    struct Case {
        ePinName pin;
        eSignal level;
        unsigned char bit; // of the BRENVOK data register
    };
    // TDI and TCK are driven high and then low, so a bit that stuck after the first call would be
    // found. Every call must also add at least 1 ms of busy waiting.
    const Case cases[] = {
        {PIN_TDI, HIGH, kPinTdi}, {PIN_TDI, LOW, kPinTdi}, {PIN_TMS, HIGH, kPinTms},
        {PIN_TCK, HIGH, kPinTck}, {PIN_TCK, LOW, kPinTck}, {PIN_QOREN, HIGH, kPinQoren},
    };
    for (const Case& c : cases) {
        const auto waited = m_virtual.BusyWaited();
        EXPECT_EQ(port.SetPin(c.pin, c.level), 0);
        const bool high = (sim::AttachedPort()->DataRegister() & c.bit) != 0;
        EXPECT_EQ(high, c.level == HIGH) << c.pin << " " << c.level;
        EXPECT_GE(m_virtual.BusyWaited() - waited, std::chrono::milliseconds(1));
    }
}

TEST_F(SvpPortLive, TrstIsActiveLowInSetPinAndPlainInSetTRST)
{
    nlohmann::json doc = nlohmann::json::parse(sim::DefaultBoardText());
    // The TRST line is switched on in the board's description, and the second UseBoard replaces
    // the board that SetUp made.
    doc["cable"]["trst"] = true;
    UseBoard(doc.dump());
    SvpPort port;
    port.SetPin(PIN_TRST, HIGH); // ON: the reset asserted, the line at 0
    EXPECT_TRUE(Chain().TrstAsserted());
    port.SetPin(PIN_TRST, LOW);
    EXPECT_FALSE(Chain().TrstAsserted());
    port.SetTRST(LOW); // the line level itself
    EXPECT_TRUE(Chain().TrstAsserted());
    port.SetTRST(HIGH);
    EXPECT_FALSE(Chain().TrstAsserted());
}

// The log counts the matching scan too: 3/10 means that two scans found the device busy and the
// third, after delays of 60 clocks each, found it ready.
TEST_F(SvpPortLive, APollRepeatsTheScanUntilTheDeviceIsReady)
{
    UseLog();
    SvpPort port;
    EraseU3AndSelectStatus(port);
    port.SetLoopCountMax(10);
    port.SetLoopDelay(IDLE, 60, 0.0f);
    EXPECT_EQ(port.GetLoopDelayTCK(), 60);
    EXPECT_EQ(PollStatus(port), 0);
    EXPECT_NE(Log().find("\nNumber of Loop = 3/10\n"), std::string::npos) << Log();
    EXPECT_EQ(Device(2)["busy"], false);
}

TEST_F(SvpPortLive, APollThatMatchesAtOnceLogsNoLoopCount)
{
    UseLog();
    SvpPort port;
    EraseU3AndSelectStatus(port);
    // The 200 clocks let the erase finish beforehand, so the first scan matches and there is no
    // repetition to report.
    port.RunTest(IDLE, 200, 0.0f);
    port.SetLoopCountMax(10);
    EXPECT_EQ(PollStatus(port), 0);
    EXPECT_EQ(Log().find("Number of Loop"), std::string::npos) << Log();
}

TEST_F(SvpPortLive, APollThatNeverMatchesFailsAndLeavesTheEngineOutOfTheLoop)
{
    UseLog();
    SvpPort port;
    EraseU3AndSelectStatus(port);
    // Two tries with delays of 5 clocks are too few for the erase to finish, so the poll ends with
    // the device still busy.
    port.SetLoopCountMax(2);
    port.SetLoopDelay(IDLE, 5, 0.0f);
    EXPECT_EQ(PollStatus(port), kSvpFailed);
    EXPECT_NE(Log().find("\nNumber of Loop = 2/2\n"), std::string::npos) << Log();
    // Out of the loop, a mismatch is an error of the run again.
    fnSetErrorcode();
    EXPECT_EQ(port.SDRVerify(8, Row("00").get(), Row("00").get(), Row("FF").get()), kSvpFailed);
    EXPECT_EQ(fnGetErrorcode(), 1);
}

TEST_F(SvpPortLive, APollOfNoTriesFailsWithoutAScan)
{
    SvpPort port;
    EraseU3AndSelectStatus(port);
    // Taken after the erase, so an unchanged count shows that neither a scan nor a loop delay was
    // clocked.
    const uint64_t edges = Chain().RisingEdges();
    for (int count : {0, -4}) {
        port.SetLoopCountMax(count);
        EXPECT_EQ(PollStatus(port), kSvpFailed) << count;
    }
    EXPECT_EQ(Chain().RisingEdges(), edges);
}

TEST_F(SvpPortLive, AByteModePollWaitsForCeoThatThisCableNeverRaises)
{
    UseLog();
    SvpPort port;
    port.SetLoopCountMax(3);
    const auto waited = m_virtual.BusyWaited();
    // Unlike SetLoopDelay, this call polls by itself: three tries of 2 ms give the 6 ms checked
    // below. The delay settings are stored even though the poll fails.
    EXPECT_EQ(port.SetByteModeLoopDelay(IDLE, 0, 2.0f), kSvpFailed);
    EXPECT_EQ(port.GetLoopDelayState(), IDLE);
    EXPECT_FLOAT_EQ(port.GetLoopDelayTime(), 2.0f);
    EXPECT_GE(m_virtual.BusyWaited() - waited, std::chrono::milliseconds(6));
    EXPECT_NE(Log().find("\nNumber of Loop = 3/3\n"), std::string::npos) << Log();
    port.SetLoopCountMax(0);
    EXPECT_EQ(port.SetByteModeLoopDelay(IDLE, 0, 2.0f), kSvpFailed);
}

TEST_F(SvpPortLive, RunTestInPauseDrWalksTheDrLoopAndInIdleOnlyClocks)
{
    SvpPort port;
    port.InitState(RESET);
    port.State(PAUSE_DR);
    // Running in Pause-DR with no clocks and no time still goes once round through Update-DR and
    // Capture-DR, so the update counter rises by exactly one.
    const int updates = Device(0)["counters"]["drUpdates"];
    port.RunTest(PAUSE_DR, 0, 0.0f);
    EXPECT_EQ(Device(0)["counters"]["drUpdates"], updates + 1);
    EXPECT_EQ(port.GetRunTestState(), PAUSE_DR);
    EXPECT_FALSE(fnIsStacking());

    // The move to IDLE comes before the count is taken, so its clocks are not mixed with the ten
    // that RunTest adds.
    port.State(IDLE);
    const uint64_t edges = Chain().RisingEdges();
    const auto waited = m_virtual.BusyWaited();
    port.RunTest(IDLE, 10, 5.0f);
    EXPECT_EQ(Chain().RisingEdges(), edges + 10);
    EXPECT_EQ(Device(0)["state"], "Run-Test/Idle");
    EXPECT_GE(m_virtual.BusyWaited() - waited, std::chrono::milliseconds(5));
}

TEST_F(SvpPortLive, LogCommentsAppearOnlyInDebugMode)
{
    platform::RegisterHostCallback("DisplayDLLMessage", &HostMessage);
    UseLog();
    SvpPort port;
    port.WriteLOGComment("! Erase the device");
    port.WriteSVFComment("! not for the log");
    EXPECT_EQ(Log(), "");
    fnSetDebugMode(true);
    // The percent sign must come through unchanged, which shows that the text is not used as a
    // format string. The single host line shows that the two earlier calls reached the host no
    // more than the log.
    port.WriteLOGComment("! Erase the device 100%");
    EXPECT_EQ(Log(), "! Erase the device 100%\n");
    EXPECT_EQ(g_hostLines, std::vector<std::string>{"! Erase the device 100%\n"});
}

TEST_F(SvpPortLive, AMessageGoesToTheLogAndTheHostOutsideDebugMode)
{
    platform::RegisterHostCallback("DisplayDLLMessage", &HostMessage);
    UseLog();
    SvpPort port;
    port.WriteMessageComment("Programming U3");
    EXPECT_EQ(Log(), "\n\tProgramming U3\n");
    EXPECT_EQ(g_hostLines, std::vector<std::string>{"\n\tProgramming U3\n"});
    EXPECT_FALSE(fnGetDebugMode());

    // A selected file output keeps messages out of the log, also unopened.
    port.WriteSVF(1, false);
    // The log must still hold just the first message: selecting SVF output is enough to keep the
    // second one out, with no file name given.
    port.WriteMessageComment("hidden");
    EXPECT_EQ(Log(), "\n\tProgramming U3\n");
}

// The values are set in the engine before the port exists and read back through it, so a
// constructor that applied defaults would be caught. What InitInterface sets does outlast the
// port.
TEST_F(SvpPortLive, ConstructingAPortChangesNothingInTheEngine)
{
    fnSetHDR(5, nullptr, true);
    fnSetEndDR(PAUSE_DR);
    fnSetFrequency(250.0f);
    {
        SvpPort port;
        EXPECT_EQ(port.GetHDR(), 5);
        EXPECT_EQ(port.GetENDDR(), PAUSE_DR);
        EXPECT_FLOAT_EQ(port.GetFrequency(), 250.0f);
        port.InitInterface(ISP_PROTOCOL);
        EXPECT_EQ(port.GetRunTestState(), qorIDLE);
        EXPECT_EQ(port.GetProtocol(), ISP_PROTOCOL);
    }
    EXPECT_EQ(fnGetHDR(), 5);
    EXPECT_EQ(fnGetProtocol(), ISP_PROTOCOL);
}

} // namespace
