// The port's mode and the BRENVOK cable generation on it.

#include "cable/tests/CableFixture.h"

#include "base/tests/FullFolder.h"

#include <regex>

namespace cabletest {
namespace {

using cablelink::Format;

// The simulated port with the loop-back lines of the cable cut: status bits
// 0x10, 0x20 and 0x80 read 0.
class NoLoopBack final : public platform::PortIo {
public:
    explicit NoLoopBack(std::shared_ptr<sim::SimBoard> board) : m_inner(std::move(board)) {}
    std::string Name() const override { return "port without loop-back"; }
    int Read(platform::PortRegister reg) override
    {
        // Clears 0x80, 0x20 and 0x10 and passes the rest on: a status of 0xF8 reads as 0x48. Bit
        // 0x08 survives, so supply voltage is still seen and only the loop-back is gone.
        const int v = m_inner.Read(reg);
        return reg == platform::PortRegister::Status ? (v & ~0xB0) : v;
    }
    int Write(platform::PortRegister reg, uint8_t v) override { return m_inner.Write(reg, v); }
    int SetDataDirection(bool input) override { return m_inner.SetDataDirection(input); }

private:
    sim::SimParallelPort m_inner;
};

// A cable generation to simulate and the text the check has to report for it, both in the log and
// as the recorded description.
struct GenerationCase {
    sim::CableGeneration generation;
    const char* name;
};

// The bool of the tuple chooses the queued or the direct path, so every generation is recognised
// through both.
class Generations : public CableTest, public ::testing::WithParamInterface<std::tuple<GenerationCase, bool>> {};

TEST_P(Generations, EachGenerationIsKnownByItsLoopBack)
{
    const auto& [c, queued] = GetParam();
    // Set before UseParallel and the check, because the check identifies the cable only by what
    // the port reads back.
    board->Cable().generation = c.generation;
    UseParallel("BRENVOK", queued);
    fnSetLogFileName(LogPath().c_str());
    EXPECT_EQ(fnCheckParallelPort(), kCableOk);
    EXPECT_EQ(State().cableDescription, c.name);
    EXPECT_EQ(ReadFile(LogPath()),
              std::string("Current LPT Port Mode: SPP\nBrenvok Cable Detected at 0x378: ") + c.name + "\nVcc: On\n\n");
    EXPECT_TRUE(Engine().HoldsCableLock("CableLinkParallel")) << "the cable stays locked while used";
}

const GenerationCase kGenerations[] = {
    {sim::CableGeneration::CB1, "CB1"},         {sim::CableGeneration::CB2, "CB2"},
    {sim::CableGeneration::CB3, "CB3"},         {sim::CableGeneration::CB3A, "CB3A"},
    {sim::CableGeneration::CB3ABC, "CB3A/B/C"},
};

INSTANTIATE_TEST_SUITE_P(All, Generations, ::testing::Combine(::testing::ValuesIn(kGenerations), ::testing::Bool()),
                         [](const auto& info) {
                             std::string name = std::get<0>(info.param).name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the slashes go: "CB3A/B/C" on the queued path becomes
                             // "CB3ABCQueued".
                             name.erase(std::remove(name.begin(), name.end(), '/'), name.end());
                             return name + (std::get<1>(info.param) ? "Queued" : "Direct");
                         });

using PortModes = CableTest;

TEST_F(PortModes, ASignatureOfBitSevenAloneIsNoCableOutsideSppMode)
{
    board->Cable().generation = sim::CableGeneration::CB3A;
    // The mode is in the top three bits, here 011. The same CB3A cable is accepted in the
    // generations test, where the port is in SPP mode, so the mode alone makes the difference.
    board->Cable().ecr = 0x75; // ECP
    UseParallel("BRENVOK");
    fnSetLogFileName(LogPath().c_str());
    EXPECT_EQ(fnCheckParallelPort(), kCableFailed);
    EXPECT_EQ(ReadFile(LogPath()), "Current LPT Port Mode: ECP\n(It's recommend that the LPT Port Mode be changed to "
                                   "\"SPP\" mode by using the Cable and I/O Port Setup->Auto Detect.)\n"
                                   "No Cable Detected at 0x378\n\n");
    EXPECT_FALSE(Engine().HoldsCableLock("CableLinkParallel")) << "no cable: the lock is let go";
}

TEST_F(PortModes, TheShiftTestFindsACableWithoutLoopBack)
{
    auto b = board;
    platform::LptGateSetPortFactory([b](int i, int& result, std::string& error) -> std::unique_ptr<platform::PortIo> {
        if (i != 0) {
            result = platform::kPortAbsent;
            error = "absent";
            return nullptr;
        }
        // The result must be set on success as well as on failure, since the gate learns from it
        // whether the returned port may be used.
        result = platform::kPortOk;
        return std::make_unique<NoLoopBack>(b);
    });
    fnSetCable("BRENVOK");
    const unsigned char shifted = Shift_Test_Cable_Detect();
    // A line stuck low or high would shift in as 0x00 or 0xFF, so a cable is proved only by a byte
    // that mixes both levels.
    EXPECT_NE(shifted, 0x00);
    EXPECT_NE(shifted, 0xFF);
    fnSetLogFileName(LogPath().c_str());
    EXPECT_EQ(fnCheckParallelPort(), kCableOk);
    // The check runs the shift test again by itself and logs its byte. Comparing with the byte
    // from the direct call also shows that the test gives the same answer twice.
    EXPECT_NE(ReadFile(LogPath()).find(Format("A Brenvok Cable Detected at 0x378 using shift test(%.2X).\n", shifted)),
              std::string::npos)
        << ReadFile(LogPath());
    EXPECT_EQ(Chain().State(), sim::TapState::TestLogicReset) << "the test leaves the chain reset";
}

TEST_F(PortModes, NoCableOnAnUnpluggedPort)
{
    board->SetPlugged(false);
    UseParallel("BRENVOK");
    fnSetLogFileName(LogPath().c_str());
    EXPECT_EQ(fnCheckParallelPort(), kCableFailed);
    EXPECT_NE(ReadFile(LogPath()).find("No Cable Detected at 0x378\n\n"), std::string::npos);
}

TEST_F(PortModes, PelmorCableAndAnUnnamedLog)
{
    UseParallel("PELMOR");
    fnSetLogFileName(LogPath().c_str());
    EXPECT_EQ(fnCheckParallelPort(), kCableOk);
    EXPECT_EQ(ReadFile(LogPath()), "Current LPT Port Mode: SPP\nPelmor Cable detected at 0x378.\n\n");

    // A new engine has no log file name, so the check below runs without a log; it must still find
    // the cable and record its description.
    NewEngine();
    board->Cable().generation = sim::CableGeneration::CB2;
    UseParallel("BRENVOK");
    EXPECT_EQ(fnCheckParallelPort(), kCableOk);
    EXPECT_EQ(State().cableDescription, "CB2") << "found and recorded without a log";
}

TEST_F(PortModes, ModeNamesAndTheShortReport)
{
    UseParallel("BRENVOK", true);
    char mode[9] = "unset";
    fnReadRegInit(mode);
    EXPECT_STREQ(mode, "SPP");
    // Changes the mode behind the engine's back, at 0x77A. 0x35 has 001 in its top three bits,
    // which the report has to name as BiDir.
    platform::LptGateDirectWrite(0x378 + 0x402, 0x35);
    fnSetLogFileName(LogPath().c_str());
    fnReadParallelPortRegInit();
    EXPECT_EQ(ReadFile(LogPath()),
              "Current LPT Port Mode: BiDir\nBrenvok Cable Detected at 0x378: CB3A/B/C\nVcc: On\n\n");
    EXPECT_EQ(State().cableDescription, "") << "the short report records nothing";
    EXPECT_FALSE(Engine().HoldsCableLock("CableLinkParallel"));

    OpenFtdi();
    // On a USB cable fnReadRegInit leaves the caller's buffer alone, so the text placed here must
    // still be there afterwards.
    char untouched[9] = "unset";
    fnReadRegInit(untouched);
    EXPECT_STREQ(untouched, "unset");
    EXPECT_EQ(fnCheckParallelPort(), kCableOk) << "nothing to check on a USB cable";
}

TEST_F(PortModes, ALogThatCannotBeOpenedEndsTheCheckBeforeTheCable)
{
    for (const char* cable : {"BRENVOK", "PELMOR"}) {
        NewEngine();
        UseParallel(cable);
        // The folder does not exist, so opening the log fails, unlike a log that opens and then
        // refuses its lines.
        fnSetLogFileName(LogPath("no-such-dir/engine.log").c_str());
        auto port = sim::AttachedPort();
        // Switched on after the cable is opened, so the write log holds only what the check and
        // the short report send. An empty log then means that the port was not touched.
        port->SetWriteLog(true);
        EXPECT_EQ(fnCheckParallelPort(), kCableFailed) << cable;
        EXPECT_FALSE(Engine().HoldsCableLock("CableLinkParallel")) << cable;
        EXPECT_EQ(State().cableDescription, "") << cable;
        EXPECT_TRUE(port->WriteLog().empty()) << cable << ": no loop-back test";
        fnReadParallelPortRegInit();
        EXPECT_TRUE(port->WriteLog().empty()) << cable << ": the short report stops there too";
    }
}

// A log that opens but takes no line (a full disk) is no missing cable:
// the check finds the cable and the log's trouble is told apart.
TEST_F(PortModes, ALogOnAFullDiskIsToldAndTheCableStillFound)
{
    testsupport::FullFolder disk(LogPath("disk"));
    // Where the full disk cannot be set up the test is skipped with the reason, not failed.
    if (!disk.Ready())
        GTEST_SKIP() << disk.Why();
    disk.Fill();
    for (const char* cable : {"BRENVOK", "PELMOR"}) {
        NewEngine();
        UseParallel(cable);
        const std::string log = LogPath("disk/engine.log");
        fnSetLogFileName(log.c_str());
        EXPECT_EQ(fnCheckParallelPort(), kCableOk) << cable;
        // The check itself returns kCableOk, so LastProblem is the place where the log's failure
        // can be seen.
        EXPECT_EQ(Engine().Log().LastProblem(),
                  "Cannot write the log file \"" + log + "\": " + testsupport::FullFolder::Refusal())
            << cable;
    }
}

TEST_F(PortModes, APortThatWillNotTakeSppIsPutBack)
{
    UseParallel("BRENVOK");
    ASSERT_EQ(fnCheckParallelPort(), kCableOk);
    // Kept as the reference for both restores: the one fnSetPort makes by itself when it fails,
    // and the later one by fnResetRegisters.
    const int ecr = platform::LptGateDirectRead(0x378 + 0x402);
    EXPECT_EQ(fnSetPort(true), kCablePortMode) << "mode 010 reads back as Fast";
    EXPECT_EQ(platform::LptGateDirectRead(0x378 + 0x402), ecr) << "the registers are restored";
    fnSetReadRegInit(true); // the saved copy holds the port as it was
    EXPECT_EQ(fnSetPort(false), kCableOk);
    // fnSetPort(false) really changes the register this time, so the equality after
    // fnResetRegisters shows a restore and not merely an untouched port.
    EXPECT_EQ(platform::LptGateDirectRead(0x378 + 0x402), 0x15); // SPP, the FIFO empty
    fnResetRegisters();
    EXPECT_EQ(platform::LptGateDirectRead(0x378 + 0x402), ecr);
}

} // namespace
} // namespace cabletest
