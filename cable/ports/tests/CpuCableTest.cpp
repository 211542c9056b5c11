/*
 * Runs the CPU-parallel cable against a simulated port that drives a simulated slave-parallel FPGA
 * on a simulated board. The fixture builds board, device and port and attaches the port to the LPT
 * gate, through which the cable reaches it. The tests then change the board, or read the port's
 * write log and the device's state, to judge what the cable did. Each test runs once with SetNT
 * false and once with true and expects the same outcome. The gate is shared by the process, so it
 * is reset before and after each test.
 */
#include "cable/ports/CabCpuCable.h"

#include <gtest/gtest.h>

#include <memory>

#include "cable/ports/LptGate.h"
#include "sim/SimCpuCable.h"
#include "sim/SimSession.h"

using platform::PortRegister;

namespace {

// The simulated CPU-parallel port whose status register answers /INIT high
// for the first `initHighReads` reads, whatever the device says.
class ScriptedStatus final : public platform::PortIo {
public:
    ScriptedStatus(std::shared_ptr<sim::SimCpuCablePort> inner, int initHighReads)
        : m_inner(std::move(inner)), m_left(initHighReads)
    {
    }
    std::string Name() const override { return m_inner->Name(); }
    int Read(PortRegister reg) override
    {
        // The inner port is read even when the answer gets altered, so the simulated device sees
        // the same accesses as without this wrapper.
        const int v = m_inner->Read(reg);
        if (reg != PortRegister::Status || m_left <= 0)
            return v;
        // Only status reads use up the count. With initHighReads at 5, reads one to five have bit
        // 4 forced high and the sixth shows the real level.
        --m_left;
        return v | 0x10;
    }
    int Write(PortRegister reg, uint8_t value) override { return m_inner->Write(reg, value); }
    int SetDataDirection(bool input) override { return m_inner->SetDataDirection(input); }

private:
    std::shared_ptr<sim::SimCpuCablePort> m_inner;
    int m_left;
};

class CpuCable : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        platform::LptGateReset();
        std::string error;
        board = sim::SimBoard::Parse(sim::DefaultBoardText(), "default", error);
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs with a null board.
        ASSERT_TRUE(board) << error;
        sim::SlaveParallelConfig config;
        config.bytes = 8;
        fpga = std::make_shared<sim::SimSlaveParallelFpga>(config);
        port = std::make_shared<sim::SimCpuCablePort>(board, fpga);
        sim::AttachPortToLptGate(port, 0);
        cable.SetNT(GetParam());
    }
    void TearDown() override
    {
        sim::DetachFromLptGate();
        platform::LptGateReset();
    }

    // Built from the bytes 1 to 6; the read-back test expects the first five of them again, in
    // this order.
    std::vector<uint8_t> Payload() const { return sim::SimSlaveParallelFpga::Bitstream({1, 2, 3, 4, 5, 6}); }

    std::shared_ptr<sim::SimBoard> board;
    std::shared_ptr<sim::SimSlaveParallelFpga> fpga;
    std::shared_ptr<sim::SimCpuCablePort> port;
    cabCPUCableInterface cable;
};

INSTANTIATE_TEST_SUITE_P(DirectAndQueued, CpuCable, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Queued" : "Direct"; });

TEST_P(CpuCable, InitializeWritesTheSelectSequenceAndLatchesTheControlLines)
{
    port->SetWriteLog(true);
    cable.InitializeCPU();
    using W = sim::SimCpuCablePort::LoggedWrite;
    // The last three writes take control bit 3 from high to low and back. That is the pulse after
    // which the control latch holds the 0x3F put on the data register before.
    const std::vector<W> expected = {
        {PortRegister::Control, 0x03}, {PortRegister::Control, 0x0F}, {PortRegister::Control, 0x0B},
        {PortRegister::Control, 0x0F}, {PortRegister::Data, 0x3F},    {PortRegister::Control, 0x0B},
        {PortRegister::Control, 0x0B}, {PortRegister::Control, 0x03}, {PortRegister::Control, 0x0B},
    };
    const std::vector<W>& log = port->WriteLog();
    // Fatal, because the loop indexes both lists by the same position.
    ASSERT_EQ(log.size(), expected.size());
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].reg, expected[i].reg) << i;
        EXPECT_EQ(log[i].value, expected[i].value) << i;
    }
    EXPECT_EQ(cable.CpuControlImage(), 0x3F);
    EXPECT_EQ(cable.ControlImage(), 0x0B);
    EXPECT_EQ(port->ControlLatch(), 0x3F) << "the CCLK pulse loads the control latch";
}

TEST_P(CpuCable, SettersChangeTheirBitWithTheirPolarity)
{
    struct Case {
        void (cabCPUCableInterface::*set)(bool, bool);
        bool value;
        uint8_t (cabCPUCableInterface::*image)() const;
        uint8_t expected;
    };
    // The first three rows pin down inverted lines: SetINITB(true) leaves bit 7 clear and false
    // sets it (0x80), and SetDONE(false) sets bit 6. The other setters set their bit for true.
    const Case cases[] = {
        {&cabCPUCableInterface::SetINITB, true, &cabCPUCableInterface::CpuControlImage, 0x00},
        {&cabCPUCableInterface::SetINITB, false, &cabCPUCableInterface::CpuControlImage, 0x80},
        {&cabCPUCableInterface::SetDONE, false, &cabCPUCableInterface::CpuControlImage, 0x40},
        {&cabCPUCableInterface::SetCFG1, true, &cabCPUCableInterface::CpuControlImage, 0x20},
        {&cabCPUCableInterface::SetD7, true, &cabCPUCableInterface::DataImage, 0x80},
        {&cabCPUCableInterface::SetD0, true, &cabCPUCableInterface::DataImage, 0x01},
        {&cabCPUCableInterface::SetTMS, true, &cabCPUCableInterface::JtagImage, 0x04},
        {&cabCPUCableInterface::SetCableEn, true, &cabCPUCableInterface::JtagImage, 0x20},
    };
    for (const Case& c : cases) {
        // A new cable for each case keeps the bits of earlier cases out of the image, so the
        // expected value is one bit alone or zero.
        cabCPUCableInterface fresh;
        (fresh.*c.set)(c.value, false);
        EXPECT_EQ((fresh.*c.image)(), c.expected);
    }
    EXPECT_EQ(port->Writes(), 0u) << "without write nothing reaches the port";
}

TEST_P(CpuCable, ClocksAndOptimisedWrites)
{
    cable.InitializeCPU();
    const uint64_t clocks = fpga->Clocks();
    cable.SetOptimizeCPUData(true);
    cable.WriteCPUData(0x00);
    cable.WriteCPUData(0x00);
    EXPECT_EQ(fpga->Clocks(), clocks + 2) << "every byte has its CCLK pulse, written or not";

    cable.SetOptimizeCPUControl(true);
    cable.SetCS0B(true, false); // unchanged
    port->SetWriteLog(true);
    cable.WriteCPUControl2Port();
    ASSERT_EQ(port->WriteLog().size(), 1u) << "only the latch selection is written";
    EXPECT_EQ(port->WriteLog()[0].reg, PortRegister::Control);

    // Cleared so that the sizes below count from here: zero TCK pulses cost no write, while zero
    // CCLK pulses still cost one.
    port->ClearWriteLog();
    cable.ToggleTCK(0);
    EXPECT_TRUE(port->WriteLog().empty());
    cable.ToggleCCLK(0);
    EXPECT_EQ(port->WriteLog().size(), 1u) << "the data latch is selected, nothing clocked";
    EXPECT_TRUE(cable.IsCPUData());
}

TEST_P(CpuCable, DetectsTheCableByItsLoopBackAndThePowerByStatusBit3)
{
    EXPECT_TRUE(cable.DetectCable());
    EXPECT_TRUE(cable.DetectVCC());
    board->SetPowered(false);
    EXPECT_FALSE(cable.DetectVCC());
    board->SetPlugged(false); // the status lines float
    EXPECT_FALSE(cable.DetectCable());
}

TEST_P(CpuCable, ResetProgramLeavesTheDeviceSelectedForWriting)
{
    cable.InitializeCPU();
    ASSERT_TRUE(cable.ResetProgram(256, 256, 2000));
    EXPECT_EQ(fpga->State(), sim::SimSlaveParallelFpga::Phase::Loading);
    // The mask 0x0D looks at bits 0, 2 and 3 alone: bit 3 must be high and the other two low,
    // whatever the remaining bits hold.
    EXPECT_EQ(port->ControlLatch() & 0x0D, 0x08) << "/CS and /WRITE low, /PROGRAM high";
    cable.WriteCPUDataArray(Payload());
    EXPECT_EQ(fpga->Received(), Payload());
}

TEST_P(CpuCable, ResetProgramFailsWhenTheDeviceDoesNotAnswerAndLetsProgramGo)
{
    board->SetPlugged(false); // /INIT reads high whatever happens
    cable.InitializeCPU();
    EXPECT_FALSE(cable.ResetProgram(256, 16, 2000));
    EXPECT_EQ(cable.CpuControlImage() & 0x08, 0x08) << "/PROGRAM is released again";
}

TEST_P(CpuCable, EachWaitMakesItsStatedNumberOfTries)
{
    // With five forced high reads, five tries must fail and six must succeed, which catches a wait
    // that tests once too often or too seldom.
    for (int tries : {5, 6}) {
        // Each round gets its own device, port, gate state and script, so nothing from the round
        // before shifts the count. The script counts from the attachment on: a status read added
        // to InitializeCPU would use up one of the five.
        sim::SlaveParallelConfig config;
        config.bytes = 8;
        fpga = std::make_shared<sim::SimSlaveParallelFpga>(config);
        port = std::make_shared<sim::SimCpuCablePort>(board, fpga);
        platform::LptGateReset();
        // /INIT reads low only on the sixth test.
        sim::AttachPortToLptGate(std::make_shared<ScriptedStatus>(port, 5), 0);
        cabCPUCableInterface fresh;
        fresh.SetNT(GetParam());
        fresh.InitializeCPU();
        EXPECT_EQ(fresh.ResetProgram(256, tries, 2000), tries == 6) << tries << " tries";
    }
}

TEST_P(CpuCable, ReadBackSamplesEveryByteAfterItsOwnClock)
{
    cable.InitializeCPU();
    ASSERT_TRUE(cable.ResetProgram(256, 256, 2000));
    cable.WriteCPUDataArray(Payload());
    // The device has to report done before the read-back starts, so these clocks come before the
    // second initialisation.
    cable.ToggleCCLK(2); // the start-up clocks
    ASSERT_TRUE(fpga->Done());
    cable.InitializeCPU();
    cable.ResetReadback(2000);
    std::vector<uint8_t> bytes;
    cable.ReadCPUDataArray(4, bytes);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
    // Single reads go on where the array read stopped, so byte 5 follows the first four.
    EXPECT_EQ(cable.ReadCPUDataByte(true), 5);
    EXPECT_EQ(cable.ReadCPUDataByte(false), 5) << "the last sample, no port access";
}

TEST_P(CpuCable, FeedbackWithoutReleaseAnswersFromTheLastSample)
{
    cable.InitializeCPU();
    EXPECT_TRUE(cable.GetINITR(true));
    const uint64_t writes = port->Writes();
    // Power goes off after the sample was taken. The calls with false must still report /INIT high
    // and leave the write count alone.
    board->SetPowered(false);
    EXPECT_TRUE(cable.GetINITR(false));
    EXPECT_FALSE(cable.GetDONER(false));
    EXPECT_EQ(port->Writes(), writes);
    EXPECT_FALSE(cable.GetINITR(true)) << "a new sample sees the power gone";
}

} // namespace
