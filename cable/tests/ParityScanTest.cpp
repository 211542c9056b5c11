#include "cable/tests/CableFixture.h"

namespace cabletest {
namespace {

class ParityScans : public CableTest {
protected:
    // U2's instruction register (8 bits) between U3 (header) and U1 (trailer).
    void SetUpChain()
    {
        fnSetEndIR(IDLE);
        fnSetEndDR(IDLE);
        fnEnableDisableParityCheck(true);
        fnSetHIR(8, nullptr, true);
        fnSetTIR(6, nullptr, true);
        fnSetCurrentState(STATE_UNDEFINED);
        fnJumpState(RESET);
    }
};

TEST_F(ParityScans, IntactChainReturnsThePattern)
{
    UseParallel("BRENVOK");
    SetUpChain();
    const uint64_t edges = Chain().RisingEdges();
    auto ir = Row("01");
    EXPECT_EQ(jtagShiftData(0, 8, ir.get(), nullptr, nullptr), 0);
    EXPECT_EQ(Chain().Device(1).InstructionName(), "IDCODE");
    EXPECT_EQ(Chain().Device(0).InstructionName(), "BYPASS");
    // Reset -> Shift-IR (1 + 5 + 2), the pattern, header, data and trailer
    // (2 x 8 + 8 + 6 - 1) and the move to IDLE (3): one attempt only.
    EXPECT_EQ(Chain().RisingEdges() - edges, 8u + 29u + 3u);
}

TEST_F(ParityScans, ExtraDeviceFailsBothAttemptsAndRestoresTheDelay)
{
    UseParallel("BRENVOK");
    SetUpChain();
    sim::DeviceDescription extra;
    extra.name = "X";
    extra.irLength = 4;
    extra.idcode = 0x0000A001;
    ASSERT_EQ(sim::CompleteDescription(extra), "");
    Chain().Insert(0, std::make_unique<sim::SimDevice>(extra));
    fnSetLogFileName(LogPath().c_str());
    const uint64_t edges = Chain().RisingEdges();

    auto ir = Row("01");
    EXPECT_EQ(jtagShiftData(0, 8, ir.get(), nullptr, nullptr), -1);
    EXPECT_EQ(fnGetErrorcode(), 1);
    EXPECT_EQ(fnGetTCKDelay(), 1);
    // The failed scan also moves to IDLE once more (one clock from IDLE).
    EXPECT_EQ(Chain().RisingEdges() - edges, 8u + 2u * 29u + 3u + 1u) << "the scan was made twice";
    const std::string log = ReadFile(LogPath());
    EXPECT_NE(log.find("\n---------Parity Bits pattern----------:\nSIR 8   TDI(15)\nReceived  TDO("),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Received  TDO(01"), std::string::npos) << "no captured TDO without full mode";
}

TEST_F(ParityScans, SlowCableSucceedsOnTheRetryWithALongerTckDelay)
{
    // The status lines lag one port write behind: with a TCK delay of 1 the
    // sample after each pulse still shows the previous bit.
    UseRecording("BRENVOK", /*lagging=*/true);
    SetUpChain();
    const uint64_t edges = Chain().RisingEdges();
    auto ir = Row("01");
    EXPECT_EQ(jtagShiftData(0, 8, ir.get(), nullptr, nullptr), 0);
    EXPECT_EQ(Chain().RisingEdges() - edges, 8u + 2u * 29u + 3u);
    EXPECT_EQ(fnGetTCKDelay(), 1);
    EXPECT_EQ(Chain().Device(1).InstructionName(), "IDCODE");
}

TEST_F(ParityScans, OnlyShortScansWithoutTdoTakeTheParityPath)
{
    UseParallel("BRENVOK");
    SetUpChain();
    fnSetHIR(0, nullptr, true);
    fnSetTIR(0, nullptr, true);
    fnSetLogFileName(LogPath().c_str());
    fnSetDebugMode(true);
    // 22 bits of BYPASS for all three devices: not a parity length.
    auto all = Row("3FFFFF");
    EXPECT_EQ(jtagShiftData(0, 22, all.get(), nullptr, nullptr), 0);
    EXPECT_EQ(ReadFile(LogPath()).find("Parity"), std::string::npos);
    // With a TDO buffer an 8-bit scan goes the usual way as well.
    fnSetHIR(8, nullptr, true);
    fnSetTIR(6, nullptr, true);
    auto ir = Row("01");
    auto tdo = Zeros(1);
    EXPECT_EQ(jtagShiftData(0, 8, ir.get(), tdo.get(), nullptr), 0);
    EXPECT_EQ(ReadFile(LogPath()).find("Parity"), std::string::npos);
    EXPECT_EQ(Hex(tdo.get()), "01") << "the captured instruction register ends in 01";
}

TEST_F(ParityScans, FullModeExtractsTheTargetRegister)
{
    UseParallel("BRENVOK");
    SetUpChain();
    fnSetLogFileName(LogPath().c_str());
    fnSetContinueOnError(1);
    auto ir = Row("01");
    ASSERT_EQ(fnJumpState(SHIFT_IR), 0);
    EXPECT_EQ(ShiftDataWithParity(0, 8, ir.get(), nullptr, nullptr), 0);
    const std::string log = ReadFile(LogPath());
    EXPECT_NE(log.find("SIR 8   TDI(01)\nReceived  TDO(01)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Received  TDO(15)\n"), std::string::npos) << log;

    // The report needs its output file too, which gets nothing of it.
    fnSetOutputFileName(LogPath("map.txt").c_str());
    ASSERT_EQ(fnJumpState(IDLE), 0);
    ASSERT_EQ(fnJumpState(SHIFT_IR), 0);
    EXPECT_EQ(ShiftDataWithParity(0, 8, ir.get(), nullptr, nullptr), 0);
    EXPECT_EQ(ReadFile(LogPath("map.txt")), "");
    EXPECT_TRUE(std::filesystem::exists(LogPath("map.txt")));
    fnSetOutputFileName(LogPath("no-such-dir/map.txt").c_str());
    ASSERT_EQ(fnJumpState(IDLE), 0);
    ASSERT_EQ(fnJumpState(SHIFT_IR), 0);
    EXPECT_EQ(ShiftDataWithParity(0, 8, ir.get(), nullptr, nullptr), kCableFailed);
}

TEST_F(ParityScans, QueuedPathReadsTheSamplesBack)
{
    UseParallel("BRENVOK", /*queued=*/true);
    SetUpChain();
    auto ir = Row("01");
    EXPECT_EQ(jtagShiftData(0, 8, ir.get(), nullptr, nullptr), 0);
    fnSetBufferAcess();
    EXPECT_EQ(Chain().Device(1).InstructionName(), "IDCODE");
}

} // namespace
} // namespace cabletest
