// The CPU-parallel cable end to end: the engine's CPU cable front on the
// simulated CPU-parallel port, with a slave-parallel FPGA and the board's
// TAP chain behind it.

#include "cable/tests/CableFixture.h"

#include "base/tests/NonRegularFiles.h"
#include "cable/CpuFront.h"
#include "sim/SimCpuCable.h"

namespace cabletest {
namespace {

using cablelink::Format;

// 0x80, 0x02 and 0x33 change when their bits are reversed (0x80 becomes 0x01, 0x33 becomes 0xCC),
// so a missed or doubled reversal shows up. 0x5A, 0xC3, 0x00 and 0xFF read the same both ways and
// could not reveal it.
const std::vector<uint8_t> kPayload = {0x80, 0x02, 0x5A, 0xC3, 0x00, 0xFF, 0x10, 0x20, 0x33, 0x44};

// Converts between file order and data-line order in either direction, since reversing twice gives
// back the original. The argument is taken by value, so the caller's vector stays as it was.
std::vector<uint8_t> ReversedBytes(std::vector<uint8_t> bytes)
{
    for (uint8_t& b : bytes)
        b = Reversed(b);
    return bytes;
}

// The bool parameter goes to fnSetOS, so each test runs once with false (Direct) and once with
// true (Queued) and must give the same results on both paths.
class CpuFrontTest : public CableTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        CableTest::SetUp();
        // Computed first because the FPGA's expected length and both files below derive from it.
        pins = sim::SimSlaveParallelFpga::Bitstream(kPayload);
        sim::SlaveParallelConfig config;
        // The FPGA is told the exact length, which is why a file one byte short leaves DONE low.
        config.bytes = pins.size();
        fpga = std::make_shared<sim::SimSlaveParallelFpga>(config);
        port = std::make_shared<sim::SimCpuCablePort>(board, fpga);
        // Gate 0 is the one the tests reach at 0x378; nothing is attached for 0x278.
        sim::AttachPortToLptGate(port, 0);
        fnSetCable("CPU Parallel");
        fnEnableCPUSupport();
        fnSetOS(GetParam());
        // The data lines carry each file byte bit-reversed.
        dataFile = WriteFile("design.bin", ReversedBytes(pins));
        // One mask byte per data byte, with all bits set, so Verify compares everything.
        maskFile = WriteFile("design.msk", std::vector<uint8_t>(pins.size(), 0xFF));
    }

    std::string WriteFile(const char* name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = LogPath(name);
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the engine can open the path as soon as it is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // In data-line order, as the FPGA receives it; the files on disk hold the reversed form.
    std::vector<uint8_t> pins;
    std::shared_ptr<sim::SimSlaveParallelFpga> fpga;
    std::shared_ptr<sim::SimCpuCablePort> port;
    std::string dataFile;
    std::string maskFile;
    // Receives the read-back of a "Read" run, in file bit order.
    std::vector<unsigned char> bytes;
};

INSTANTIATE_TEST_SUITE_P(DirectAndQueued, CpuFrontTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Queued" : "Direct"; });

TEST_P(CpuFrontTest, ConfiguresTheFpga)
{
    // Detection is checked here only; the other programming tests run without it, so it is no
    // precondition for fnProcessByteArray.
    ASSERT_TRUE(fnSendroCableDetect(0x378));
    ASSERT_TRUE(fnSendroVCCDetect(0x378));
    fnSendroSetProcessMode(true);
    EXPECT_EQ(fnProcessByteArray(dataFile.c_str(), "Program", bytes), kCableOk);
    EXPECT_TRUE(fpga->Done());
    EXPECT_EQ(fpga->Received(), pins) << "each file byte reaches the data lines reversed";
    EXPECT_EQ(ReversedBytes(pins)[0], 0x01);
    EXPECT_EQ(fpga->Received()[0], 0x80) << "the file's 0x01";
    EXPECT_EQ(fnSendroReadCEO(), 1);
    EXPECT_EQ(port->ControlLatch() & 0x01, 0x01) << "/CS raised at the end";
}

TEST_P(CpuFrontTest, AWrongBitstreamLeavesDoneLowAndTheRunFails)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int result;
    };
    std::vector<uint8_t> corrupted = ReversedBytes(pins);
    // Flips one bit and keeps the length, so this case differs from the good file in content
    // alone. Bit 0x10 in the file is 0x08 on the data lines.
    corrupted[3] ^= 0x10;
    std::vector<uint8_t> shorter = ReversedBytes(pins);
    shorter.pop_back();
    const Case cases[] = {
        {"corrupted.bin", corrupted, kCpuInitStayedLow}, // the CRC fails: /INIT low
        {"short.bin", shorter, kCpuDoneStayedLow},
    };
    fnSendroSetProcessMode(true);
    // Both cases share one FPGA, so the second run also shows that a failed configuration does not
    // block the next attempt from starting afresh.
    for (const Case& c : cases) {
        EXPECT_EQ(fnProcessByteArray(WriteFile(c.name, c.file).c_str(), "Program", bytes), c.result) << c.name;
        EXPECT_FALSE(fpga->Done()) << c.name;
        EXPECT_EQ(fnSendroReadCEO(), 0);
    }
}

TEST_P(CpuFrontTest, DataFilesThatDoNotReadAreErrorsAndTouchNothing)
{
    const std::string empty = WriteFile("empty.bin", {});
    // Taken before the failing calls; the same count afterwards proves that the file is checked
    // before the port is driven.
    const uint64_t writes = port->Writes();
    EXPECT_EQ(fnProcessByteArray(nullptr, "Program", bytes), kCableFailed);
    EXPECT_EQ(fnProcessByteArray(LogPath("missing.bin").c_str(), "Program", bytes), kCableFailed);
    EXPECT_EQ(fnProcessByteArray(empty.c_str(), "Read", bytes), kCableFailed);
    bkittest::NonRegularFiles nonRegular;
    for (const std::string& path : nonRegular.Paths())
        EXPECT_EQ(fnProcessByteArray(path.c_str(), "Program", bytes), kCableFailed) << path;
    EXPECT_EQ(fnProcessByteArray(dataFile.c_str(), "Erase", bytes), kCableOk) << "other operations only read the file";
    EXPECT_EQ(port->Writes(), writes);
    EXPECT_EQ(fnGenerateProgramVector(LogPath("out.vec").c_str(), empty.c_str(), false), kCableFailed);
    EXPECT_FALSE(std::filesystem::exists(LogPath("out.vec")));
}

TEST_P(CpuFrontTest, ReadBackAndVerify)
{
    fnSendroSetProcessMode(true);
    ASSERT_EQ(fnProcessByteArray(dataFile.c_str(), "Program", bytes), kCableOk);
    EXPECT_EQ(fnProcessByteArray(dataFile.c_str(), "Read", bytes), kCableOk);
    // The FPGA returns data-line order, so the engine has to reverse each byte again for this to
    // match the file.
    EXPECT_EQ(bytes, ReversedBytes(pins)) << "the read-back in the file's bit order";

    const std::string log = LogPath("verify.log");
    EXPECT_EQ(fnProcessByteArray(dataFile.c_str(), maskFile.c_str(), "Verify", bytes, log.c_str()), kCableOk);

    // The fault stays set for the rest of the test, and the later Verify calls depend on it.
    fpga->SetReadbackFault(0, 0x01);
    EXPECT_EQ(fnProcessByteArray(dataFile.c_str(), maskFile.c_str(), "Verify", bytes, log.c_str()), kCablePortMode);
    const uint8_t expected = ReversedBytes(pins)[0];
    const uint8_t read = Reversed(static_cast<uint8_t>(pins[0] ^ 0x01));
    // The log counts bytes from 1, so index 0 is "Byte 1". With pins[0] at 0x80 the fault gives
    // 0x81, which reads the same reversed: expected 0x01, read 0x81.
    EXPECT_EQ(ReadFile(log), Format("\nError Byte 1: Expected 0x%.2X Read 0x%.2X\n", expected, read));

    std::vector<uint8_t> mask(pins.size(), 0xFF);
    mask[0] = 0x00; // that byte is not compared
    const std::string skip = WriteFile("skip.msk", mask);
    EXPECT_EQ(fnProcessByteArray(dataFile.c_str(), skip.c_str(), "Verify", bytes, log.c_str()), kCableOk);

    // A mask shorter than the data is refused outright, both by Verify and by the vector
    // generator.
    const std::string shortMask = WriteFile("short.msk", {0xFF, 0xFF});
    EXPECT_EQ(fnProcessByteArray(dataFile.c_str(), shortMask.c_str(), "Verify", bytes, log.c_str()), kCableFailed);
    EXPECT_EQ(fnGenerateReadVector(LogPath("read.vec").c_str(), dataFile.c_str(), shortMask.c_str(), false),
              kCableFailed);
    // The full mask exposes the fault again, so there is a difference to write, and the unopenable
    // log turns the result from kCablePortMode into kCableFailed.
    EXPECT_EQ(
        fnProcessByteArray(dataFile.c_str(), maskFile.c_str(), "Verify", bytes, LogPath("no/such/dir/v.log").c_str()),
        kCableFailed)
        << "the difference cannot be logged";
}

TEST_P(CpuFrontTest, ReadBackDumpGoesToTheFileTheSettingNames)
{
    fnSendroSetProcessMode(true);
    ASSERT_EQ(fnProcessByteArray(dataFile.c_str(), "Program", bytes), kCableOk);
    const std::string dump = LogPath("dump.tst");
    fnSetCPUReadBackFile(dump.c_str());
    EXPECT_EQ(fnCPUReadByteArray(), 1);
    const std::string text = ReadFile(dump);
    // 1024 bytes make 2048 hex digits. At 40 bytes a line that is 25 full lines, each ended by CR
    // LF, and a last line of 24 bytes without one: 2098 characters.
    ASSERT_EQ(text.size(), 1024u * 2 + 25 * 2) << "40 bytes a line";
    std::string first;
    for (uint8_t b : ReversedBytes(pins))
        first += Format("%.2X", b);
    // Holds only while the bitstream fits in the first 40 bytes, because a longer one would have a
    // line break inside the compared text.
    EXPECT_EQ(text.substr(0, first.size()), first);
    EXPECT_EQ(text.substr(80, 2), "\r\n");
}

TEST_P(CpuFrontTest, VectorFilesOfTheTwoRuns)
{
    const std::string program = LogPath("program.vec");
    ASSERT_EQ(fnGenerateProgramVector(program.c_str(), dataFile.c_str(), false), kCableOk);
    const std::string text = ReadFile(program);
    EXPECT_NE(text.find("// Start Write Data Array"), std::string::npos);
    // The file's first byte, 0x01, is on the data columns reversed.
    const size_t array = text.find("// Start Write Data Array\t\t\t\t\r\n");
    ASSERT_NE(array, std::string::npos);
    // The marker is 25 characters plus four tabs and CR LF, 31 in all, so this is the line after
    // it: 7 control columns, then 8 data columns.
    const std::string firstLine = text.substr(array + 31, 15);
    EXPECT_EQ(firstLine.substr(7), "10000000") << firstLine;
    EXPECT_EQ(firstLine.substr(0, 7), "0101X0X") << "/CS and /WRITE low, /PROGRAM high";
    const std::string read = LogPath("read.vec");
    ASSERT_EQ(fnGenerateReadVector(read.c_str(), dataFile.c_str(), maskFile.c_str(), true), kCableOk);
    EXPECT_NE(ReadFile(read).find("// Begin Write Read Array"), std::string::npos);
    EXPECT_EQ(fnGenerateProgramVector(LogPath("no/such/dir/x.vec").c_str(), dataFile.c_str(), false), kCableFailed);
    // Compared with zero, not a baseline, so the setup must not write to the port either.
    EXPECT_EQ(port->Writes(), 0u) << "vector files never touch the cable";
}

TEST_P(CpuFrontTest, JtagThroughTheCpuCable)
{
    fnSendroSetProcessMode(false);
    EXPECT_EQ(IdcodesAfterReset(), kDefaultIdcodes);

    fnSendroSetProcessMode(true);
    // Counted after the mode switch, so that writes made by the switch itself do not matter.
    const uint64_t writes = port->Writes();
    fnSendroCableSetPin(kPinTck, 1);
    EXPECT_EQ(port->Writes(), writes) << "no JTAG pins in CPU mode";
    EXPECT_EQ(fnSendroReadTDO(), 0);
}

TEST_P(CpuFrontTest, PortZeroKeepsThePortSet)
{
    fnSendroCableSetPort(0x278);
    // Port 0 means the port already set, here 0x278, and the failed detection must leave that
    // setting in place.
    EXPECT_FALSE(fnSendroCableDetect(0)) << "nothing at LPT2";
    EXPECT_EQ(Engine().OwnCpuFront().Cable().port, 0x278);
    EXPECT_TRUE(fnSendroCableDetect(0x378));
    EXPECT_EQ(fnCPUCableGetOS(), GetParam());
}

} // namespace
} // namespace cabletest
