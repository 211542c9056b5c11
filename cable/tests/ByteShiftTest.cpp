// Byte-mode shifts: a data register eight bits a clock over the CPU cable's
// data lines.

#include "cable/tests/CableFixture.h"

#include "cable/CpuFront.h"
#include "sim/SimCpuCable.h"

namespace cabletest {
namespace {

// What the byte engine asked of the CPU cable front, in order: "W12" a byte
// written, "C" a clock, "R" a byte read (answered from `reads`).
class RecordingFront final : public cablelink::CpuCableFront {
public:
    std::vector<std::string> ops;
    std::vector<uint8_t> reads;
    // Index of the next answer in `reads`. Once they are used up ReadByte gives 0, so a test that
    // sets none receives all zeros.
    size_t next = 0;

    // The single-pin calls are accepted but not recorded, so `ops` holds byte traffic and clocks
    // alone.
    void SetOS(bool) override {}
    void SetPin(unsigned char, unsigned char) override {}
    unsigned char ReadTdo() override { return 0; }
    int ReadCeo() override { return 0; }
    void BufferAccess() override {}
    void WriteByte(unsigned char b) override { ops.push_back(cablelink::Format("W%.2X", b)); }
    unsigned char ReadByte() override
    {
        ops.push_back("R");
        return next < reads.size() ? reads[next++] : 0;
    }
    void ClockTck() override { ops.push_back("C"); }
};

// Puts the recording front into the engine in place of its own CPU front, selects the CPU cable
// and starts from IDLE, so that a test sees just what its scan asked for.
class ByteShift : public CableTest {
protected:
    void SetUp() override
    {
        CableTest::SetUp();
        // Has to follow the base set-up, which makes the engine that receives the pointer.
        Engine().SetCpuCableFront(&front);
        fnSetCable("CPU Parallel");
        fnSetEndDR(IDLE);
        fnSetCurrentState(IDLE);
    }
    void TearDown() override
    {
        // Taken out while the engine still exists: the base tear-down destroys it, and Engine()
        // could not be used afterwards.
        Engine().SetCpuCableFront(nullptr);
        CableTest::TearDown();
    }

    RecordingFront front;
};

TEST_F(ByteShift, WritesEachChangedByteWithAClockBetween)
{
    auto tdi = Row("00001234");
    EXPECT_EQ(jtagShiftByteData(kScanDR, 32, tdi.get(), nullptr, nullptr), kCableOk);
    // The row holds 00 00 12 34 and goes out from its last byte. The fourth byte equals the 00
    // already on the lines, so it is not written again; four bytes have three clocks between them.
    EXPECT_EQ(front.ops, (std::vector<std::string>{"W34", "C", "W12", "C", "W00", "C"}));
    EXPECT_EQ(fnGetCurrentState(), IDLE);
}

TEST_F(ByteShift, AnInstructionScanDoesNothing)
{
    auto tdi = Row("12");
    fnSetCurrentState(RESET);
    // Without kScanDR the call returns success before it touches the lines or the TAP state. A
    // data scan without a TDI row, below, is an error instead.
    EXPECT_EQ(jtagShiftByteData(0, 8, tdi.get(), nullptr, nullptr), kCableOk);
    EXPECT_TRUE(front.ops.empty());
    EXPECT_EQ(fnGetCurrentState(), RESET);
    EXPECT_EQ(jtagShiftByteData(kScanDR, 8, nullptr, nullptr, nullptr), kCableNoTdi);
}

TEST_F(ByteShift, CapturesTheByteOnTheLinesBeforeEachClock)
{
    front.reads = {0x11, 0x22, 0x33, 0x44};
    auto tdi = Row("0000AABB");
    auto tdo = Zeros(4);
    EXPECT_EQ(jtagShiftByteData(kScanDR, 32, tdi.get(), tdo.get(), nullptr), kCableOk);
    // The first byte read belongs to the last byte of the row, so 11, 22, 33, 44 come back as
    // 44332211.
    EXPECT_EQ(Hex(tdo.get()), "44332211");
    // Here the repeated 00 is written again: after a read every byte is put back on the lines,
    // unlike in a scan that only writes.
    EXPECT_EQ(front.ops, (std::vector<std::string>{"R", "WBB", "C", "R", "WAA", "C", "R", "W00", "C", "R", "W00"}));
}

TEST_F(ByteShift, AFailedCompareIsReportedAlsoInsideALoop)
{
    fnSetLogFileName(LogPath().c_str());
    fnSetLoop(3);
    // The low byte arrives first, so these reads make up the received row 1234.
    front.reads = {0x34, 0x12};
    auto tdi = Row("0000");
    auto expected = Row("9234"); // bit 7 of the first byte differs
    EXPECT_EQ(jtagShiftByteData(kScanDR | kScanCompare, 16, tdi.get(), expected.get(), nullptr), kCableFailed);
    EXPECT_EQ(fnGetErrorcode(), 1);
    const std::string log = ReadFile(LogPath());
    EXPECT_NE(log.find("SDR 16   TDI(0000)\nExpected  TDO(9234)\nReceived  TDO(1234)\n"), std::string::npos) << log;
    // The number counts mismatches and is not a bit position: the differing bit is the top one of
    // sixteen, yet it is logged as 0001.
    EXPECT_NE(log.find("Bits Error 0001: Expected: 1 Received: 0\n\n"), std::string::npos) << log;
}

TEST_F(ByteShift, ElevenMismatchesWriteTenLinesAndAndMore)
{
    fnSetLogFileName(LogPath().c_str());
    auto tdi = Row("0000");
    auto expected = Row("FFFF");
    // With no reads set the received row is 0000, so all sixteen bits differ. Ten are listed, and
    // the eleventh brings "and more...".
    EXPECT_EQ(jtagShiftByteData(kScanDR | kScanCompare, 16, tdi.get(), expected.get(), nullptr), kCableFailed);
    const std::string log = ReadFile(LogPath());
    EXPECT_NE(log.find("Bits Error 0010: Expected: 1 Received: 0\n\nand more...\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Bits Error 0011"), std::string::npos);
}

// A report that is due (debug mode on) needs its log and, when one is named,
// the output file, which is opened and left as it was: the bit map is the
// bit-by-bit engine's alone.
TEST_F(ByteShift, ADueReportWhoseFilesCannotBeOpenedFailsTheScan)
{
    struct Case {
        const char* name;
        const char* log;
        const char* output;
        int result;
    };
    const Case cases[] = {
        {"both files open", "engine.log", "map.txt", kCableOk},
        {"no output file named", "engine.log", nullptr, kCableOk},
        {"the log cannot be opened", "no-such-dir/engine.log", "map.txt", kCableFailed},
        {"the output file cannot be opened", "engine.log", "no-such-dir/map.txt", kCableFailed},
    };
    fnSetDebugMode(true);
    for (const Case& c : cases) {
        // Files left by the case before would make its report or bit map look like this case's.
        std::filesystem::remove(LogPath("engine.log"));
        std::filesystem::remove(LogPath("map.txt"));
        fnSetLogFileName(LogPath(c.log).c_str());
        fnSetOutputFileName(c.output ? LogPath(c.output).c_str() : "");
        front.reads = {0x34, 0x12};
        front.next = 0;
        auto tdi = Row("0000");
        // The expected row matches what is read, so a failing result can come only from the files.
        auto expected = Row("1234");
        EXPECT_EQ(jtagShiftByteData(kScanDR | kScanCompare, 16, tdi.get(), expected.get(), nullptr), c.result)
            << c.name;
        // The shift itself is finished even when the report fails, so the TAP still arrives in the
        // end state.
        EXPECT_EQ(fnGetCurrentState(), IDLE) << c.name;
        const bool logged = ReadFile(LogPath("engine.log")).find("Received  TDO(1234)") != std::string::npos;
        // The log stays without the received row also when only the output file cannot be opened:
        // a failure of either file stops the report.
        EXPECT_EQ(logged, c.result == kCableOk) << c.name;
        if (c.output && c.result == kCableOk) {
            EXPECT_TRUE(std::filesystem::exists(LogPath(c.output))) << c.name;
            EXPECT_EQ(ReadFile(LogPath(c.output)), "") << c.name;
        }
        if (c.result != kCableOk) {
            EXPECT_NE(Engine().Log().LastProblem().find("no-such-dir"), std::string::npos) << c.name;
        }
    }
}

TEST_F(ByteShift, AUsbCableOnlyPassesThroughShiftDr)
{
    OpenFtdi();
    auto tdi = Row("1234");
    // The scan succeeds and ends in IDLE, but its data never reaches the CPU front.
    EXPECT_EQ(jtagShiftByteData(kScanDR, 16, tdi.get(), nullptr, nullptr), kCableOk);
    EXPECT_TRUE(front.ops.empty());
    EXPECT_EQ(fnGetCurrentState(), IDLE);
}

TEST_F(ByteShift, OtherParallelCablesRefuseByteScans)
{
    fnSetCable("BRENVOK");
    auto tdi = Row("1234");
    // The cable type is checked before the TAP leaves its state, so a refused scan needs no
    // recovery.
    EXPECT_EQ(jtagShiftByteData(kScanDR, 16, tdi.get(), nullptr, nullptr), kCableFailed);
    EXPECT_NE(Engine().Log().LastProblem().find("CPU-parallel cable"), std::string::npos);
    EXPECT_EQ(fnGetCurrentState(), IDLE) << "nothing moved";
}

TEST_F(ByteShift, TheBytesReachTheDataLinesOfTheCpuCable)
{
    // With no front set, the engine goes back to its own CPU front, which drives the simulated
    // port attached below.
    Engine().SetCpuCableFront(nullptr);
    const std::vector<uint8_t> pins = sim::SimSlaveParallelFpga::Bitstream({0x10, 0x20, 0x30, 0x40});
    sim::SlaveParallelConfig config;
    // The FPGA's byte count comes from the built stream, not from the four payload bytes given to
    // Bitstream.
    config.bytes = pins.size();
    auto fpga = std::make_shared<sim::SimSlaveParallelFpga>(config);
    sim::AttachPortToLptGate(std::make_shared<sim::SimCpuCablePort>(board, fpga), 0);
    fnSendroSetProcessMode(true);
    cabCPUCableInterface& cable = Engine().OwnCpuFront().Cable();
    // The FPGA has to be reset for configuration before the data bytes are clocked in.
    ASSERT_TRUE(cable.ResetProgram(256, 256, 2000));
    // Row order: the last byte goes out first.
    auto tdi = std::make_unique<BByteBuffer>();
    for (auto it = pins.rbegin(); it != pins.rend(); ++it)
        Append(*tdi, *it);
    // The scan length is in bits, hence eight times the byte count.
    EXPECT_EQ(jtagShiftByteData(kScanDR, static_cast<int>(8 * pins.size()), tdi.get(), nullptr, nullptr), kCableOk);
    EXPECT_EQ(fpga->Received(), pins);
}

} // namespace
} // namespace cabletest
