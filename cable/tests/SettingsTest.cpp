#include "cable/tests/CableFixture.h"

namespace cabletest {
namespace {

using Settings = CableTest;

TEST_F(Settings, DefaultsOfAFreshEngine)
{
    EXPECT_EQ(fnGetOutputPort(), 0x378);
    EXPECT_EQ(fnGetInputPort(), 0x379);
    EXPECT_FLOAT_EQ(fnGetFrequency(), 1000.0f);
    EXPECT_EQ(fnGetTCKDelay(), 1);
    EXPECT_EQ(fnGetProtocol(), JTAG_1149_1);
    EXPECT_EQ(fnGetCurrentState(), STATE_UNDEFINED);
    EXPECT_EQ(fnGetRowCount(), -1);
    EXPECT_STREQ(fnGetUsbLink(), "EzUSB-0");
    EXPECT_EQ(fnGetNTDriver(), nullptr);
    EXPECT_FALSE(boolIsNT_System());
}

TEST_F(Settings, AnEngineOfItsOwnStartsFromTheDefaults)
{
    fnSetCable("PELMOR");
    fnSetTCKDelay(7);
    fnSetHDR(3, nullptr, false);
    fnSetCurrentState(IDLE);
    EXPECT_STREQ(Engine().Cable().Name(), "PELMOR");
    NewEngine();
    EXPECT_STREQ(fnGetCable(), "");
    EXPECT_EQ(fnGetTCKDelay(), 1);
    EXPECT_EQ(fnGetHDR(), 0);
    EXPECT_EQ(fnGetCurrentState(), STATE_UNDEFINED);
    EXPECT_STREQ(Engine().Cable().Name(), "BRENVOK");
}

// The CPU cable front as the engine sees it: what reached it.
class RecordingFront final : public cablelink::CpuCableFront {
public:
    std::vector<bool> os;
    std::vector<std::pair<int, int>> pins;
    int flushes = 0;
    unsigned char tdo = 1;

    void SetOS(bool nt) override { os.push_back(nt); }
    void SetPin(unsigned char code, unsigned char level) override { pins.emplace_back(code, level); }
    unsigned char ReadTdo() override { return tdo; }
    int ReadCeo() override { return 1; }
    void BufferAccess() override { ++flushes; }
    void WriteByte(unsigned char) override {}
    unsigned char ReadByte() override { return 0; }
    void ClockTck() override {}
};

TEST_F(Settings, CpuCableIsSelectedByNameIgnoringCase)
{
    RecordingFront front;
    Engine().SetCpuCableFront(&front);
    fnSetCable("cpu parallel");
    EXPECT_STREQ(Engine().Cable().Name(), "CPU Parallel");
    fnSetOS(true);
    EXPECT_FALSE(boolIsNT_System()) << "the CPU cable never takes the driver path";
    EXPECT_EQ(front.os, (std::vector<bool>{true})) << "the front still gets the flag";
    fnSetCable("BRENVOK");
    EXPECT_STREQ(Engine().Cable().Name(), "BRENVOK");
    fnSetOS(true);
    EXPECT_TRUE(boolIsNT_System());
    EXPECT_EQ(front.os, (std::vector<bool>{true, true}));
}

TEST_F(Settings, CpuCablePinsAndReadsGoThroughTheFront)
{
    RecordingFront front;
    Engine().SetCpuCableFront(&front);
    fnSetCable("BRENVOK");
    fnEnableCPUSupport();
    SetPin(kPinTms, 1);
    SetPin(0x03, 1); // no pin
    SetBit(kPinTdi, 1);
    EXPECT_EQ(front.pins, (std::vector<std::pair<int, int>>{{kPinTms, 1}}));
    EXPECT_EQ(fnGetqorPin(), kPinTms | kPinTdi) << "the image follows the BRENVOK bits";
    EXPECT_EQ(GetTDO(), 1);
    EXPECT_EQ(GetCEOPin(), 1);
    EXPECT_EQ(read_buff(0), 0);
    fnSetBufferAcess();
    EXPECT_EQ(front.flushes, 1);
    fnDisableCPUSupport();
    EXPECT_STREQ(Engine().Cable().Name(), "BRENVOK");
    SetPin(kPinTck, 1);
    EXPECT_EQ(front.pins.size(), 1u) << "no longer the CPU cable";
}

TEST_F(Settings, TextFieldsKeepTheirLimits)
{
    const std::string longName(400, 'x');
    fnSetCable(longName.c_str());
    EXPECT_EQ(std::string(fnGetCable()).size(), 255u);
    const std::string longFile(2000, 'f');
    fnSetLogFileName(longFile.c_str());
    EXPECT_EQ(std::string(fnGetLogFileName()).size(), 1023u);
    fnSetOutputFileName("out.txt");
    fnSetLogFileName("log.txt");
    EXPECT_STREQ(fnGetOutputFileName(), "") << "a new log name empties the output file name";
    fnSetDebugFileName(nullptr);
    EXPECT_STREQ(fnGetDebugFileName(), "");
    fnSetNTDriver("data");
    EXPECT_STREQ(fnGetNTDriver(), "data");
    fnSetNTDriver(nullptr);
    EXPECT_EQ(fnGetNTDriver(), nullptr);
}

TEST_F(Settings, StateNames)
{
    struct Case {
        int state;
        const char* name;
    };
    const Case cases[] = {{0, "STATE_UNDEFINED"}, {1, "RESET"},      {2, "IDLE"},      {3, "PAUSE-IR"},
                          {4, "PAUSE-DR"},        {5, "SHIFT-DR"},   {6, "SHIFT-IR"},  {7, "qorIDLE"},
                          {8, "qorEXECUTE"},      {9, "qorSHIFT"},   {10, "STATE_UNDEFINED"},
                          {42, "STATE_UNDEFINED"}};
    for (const Case& c : cases)
        EXPECT_STREQ(m_GetCurrentStateStr(static_cast<eStates>(c.state)), c.name) << c.state;
}

TEST_F(Settings, LowFrequencyStretchAddsToTheDelayInForce)
{
    OpenEzUsb();
    fnSetTCKDelay(1);
    fnSetFrequency(100.0f);
    EXPECT_EQ(fnGetTCKDelay(), 11);
    EXPECT_EQ(platform::usblink::Stats().tckDelay, 11);
    fnSetFrequency(100.0f);
    EXPECT_EQ(fnGetTCKDelay(), 21) << "the stretch adds to the delay in force";
    EXPECT_EQ(platform::usblink::Stats().tckDelay, 21);
    fnSetFrequency(800.0f);
    EXPECT_EQ(fnGetTCKDelay(), 21) << "at speed the delay stays";
    fnSetFrequency(0.0f);
    EXPECT_EQ(fnGetTCKDelay(), 21) << "no frequency, no stretch";
}

TEST_F(Settings, FtdiFrequencyAndDelaySetTheClockDivisor)
{
    OpenFtdi();
    const auto opened = Clock().BusyWaited();
    fnSetTCKDelay(0);
    fnSetFrequency(100.0f);
    EXPECT_EQ(fnGetTCKDelay(), 11) << "10, and 1 more from a delay of 0";
    EXPECT_EQ(platform::ftdi::Stats().divisor, 10u);

    fnSetLogFileName(LogPath().c_str());
    fnSetTCKDelay(1);
    EXPECT_EQ(ReadFile(LogPath()), "");
    fnSetTCKDelay(3);
    EXPECT_EQ(ReadFile(LogPath()), "\nFrequency setting= 10000000 Hz\n") << "30 MHz / 3 on the high-speed chip";
    EXPECT_EQ(Clock().BusyWaited() - opened, std::chrono::milliseconds(20 + 20 + 20 + 20 + 20 + 20));
    fnSetFrequency(100.0f);
    EXPECT_EQ(fnGetTCKDelay(), 13) << "3 in force, and 10";

    fnSetI2CSupport(1);
    fnSetTCKDelay(5);
    EXPECT_EQ(fnGetTCKDelay(), 5);
    EXPECT_EQ(platform::ftdi::Stats().divisor, 12u) << "I2C mode leaves the cable alone";
    fnSetFrequency(100.0f);
    EXPECT_EQ(fnGetTCKDelay(), 5);
}

TEST_F(Settings, I2cConditionsReachTheFtdiCableOnlyInI2cMode)
{
    EXPECT_EQ(fnSetI2CStart(), 0) << "no FTDI cable";
    OpenFtdi();
    EXPECT_EQ(fnSetI2CStop(), 0);
    EXPECT_EQ(platform::ftdi::Stats().lastCall, "") << "I2C mode off: no call";

    fnSetLogFileName(LogPath().c_str());
    FtdiBus().FailWrites(1);
    fnSetI2CSupport(1);
    EXPECT_TRUE(fnGetI2CSupport());
    EXPECT_EQ(ReadFile(LogPath()),
              "Error communicating with FTUSB cable.\nI2C_InitDevice function: General device IO error.\n\n");
    fnSetI2CSupport(1);

    struct Case {
        int (*call)();
        const char* name;
    };
    const Case cases[] = {{fnSetI2CStart, "I2C_SetStartCondition"},
                          {fnSetI2CReStart, "I2C_SetReStartCondition"},
                          {fnSetI2CStop, "I2C_SetStopCondition"}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), 0) << c.name;
        EXPECT_EQ(platform::ftdi::Stats().lastCall, c.name);
    }
    FtdiBus().FailWrites(1);
    EXPECT_EQ(fnSetI2CStart(), static_cast<int>(FTC_IO_ERROR)) << "the library's status comes back";
    EXPECT_EQ(fnSetI2CStop(), static_cast<int>(FTC_IO_ERROR)) << "kept until the library's buffer is flushed";
}

TEST_F(Settings, HostCallbackIsUsedOnlyInDebugMode)
{
    char text[] = "hello";
    EXPECT_EQ(fnExportDLLMessage(text), 0);
    fnSetDebugMode(true);
    EXPECT_EQ(fnExportDLLMessage(text), -1) << "no DisplayDLLMessage registered";
    static std::string seen;
    platform::RegisterHostCallback("DisplayDLLMessage", [](char* t) { seen = t; });
    EXPECT_EQ(fnExportDLLMessage(text), 42);
    EXPECT_EQ(seen, "hello");
    EXPECT_EQ(fnExportDLLMessage(nullptr), 0);
}

TEST_F(Settings, LoopNumberLine)
{
    fnPrintNumberLoop(2, 5);
    fnSetLogFileName(LogPath().c_str());
    fnPrintNumberLoop(3, 5);
    EXPECT_EQ(ReadFile(LogPath()), "\nNumber of Loop = 3/5\n");
}

} // namespace
} // namespace cabletest

namespace cabletest {
namespace {

TEST_F(Settings, SimulatedCableWithoutABoardSaysSo)
{
    // A port that stands for the computer's own: the "SIM" cable without a
    // board must not drive it.
    std::string error;
    std::shared_ptr<sim::SimBoard> other(sim::SimBoard::Parse(sim::DefaultBoardText(), "other", error));
    sim::AttachToLptGate(other);
    const std::shared_ptr<sim::SimParallelPort> port = sim::AttachedPort();
    ASSERT_TRUE(port);
    sim::SetCurrentBoard(nullptr);
    const std::string missing = LogPath("no-board.json");
    ::setenv("TARKON_SIM_BOARD", missing.c_str(), 1);
    fnSetCable("SIM");
    ::unsetenv("TARKON_SIM_BOARD");
    const std::string& problem = Engine().Log().LastProblem();
    EXPECT_NE(problem.find("The simulated board cannot be used"), std::string::npos);
    EXPECT_NE(problem.find("no-board.json"), std::string::npos) << problem;
    const uint64_t writes = port->Writes();
    EXPECT_EQ(fnJumpState(RESET), 0) << "moves still run; nothing answers";
    EXPECT_EQ(port->Writes(), writes);
}

// The simulated board answers the cable "SIM" only: once another cable is
// chosen, the parallel port is the computer's again.
TEST_F(Settings, AnotherCableNoLongerReachesTheSimulatedBoard)
{
    if (std::filesystem::exists("/dev/parport0"))
        GTEST_SKIP() << "this computer has a parallel port, which the other cable would drive";
    for (const char* other : {"BRENVOK", "PELMOR", "CPU Parallel"}) {
        SCOPED_TRACE(other);
        fnSetCable("SIM");
        EXPECT_EQ(IdcodesAfterReset(), kDefaultIdcodes);
        const std::shared_ptr<sim::SimParallelPort> port = sim::AttachedPort();
        ASSERT_TRUE(port);
        fnSetCable(other);
        EXPECT_FALSE(sim::AttachedPort());
        const uint64_t writes = port->Writes();
        fnJumpState(RESET);
        for (int i = 0; i < 8; ++i)
            fnTClock();
        fnSetBufferAcess();
        EXPECT_EQ(port->Writes(), writes) << "the board's port got writes";
        EXPECT_LT(platform::LptGateDirectWrite(0x378, 0), 0) << "the port is the computer's";
    }
}

} // namespace
} // namespace cabletest
