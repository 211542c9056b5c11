// The simulated board's SPI flash programmed live through the FPGA's
// boundary register: the host reads the FPGA's BSDL file into three
// parsers, whose pin maps carry the driven, expected and mask cells.

#include <gmock/gmock.h>

#include "sim/tests/OpenOcdHarness.h"
#include "vecscript/tests/VecScriptTestUtil.h"

namespace vstest {
namespace {

using ::testing::HasSubstr;

class BoundaryScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parsers.ok);
        image = Image(1024, 7);
        WriteBytes(dir.Path("image.bin"), image);
        call.script = Data("bscan.svp");
        call.data = dir.Path("image.bin");
        call.dataSize = image.size();
        parsers.Into(call);
    }
    std::vector<uint8_t> FlashBytes(size_t n)
    {
        const std::vector<uint8_t>& m = flash.Flash().Memory();
        return std::vector<uint8_t>(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(n));
    }

    FlashBoard flash;
    Parsers parsers{FpgaBsdl()};
    svptest::ScratchDir dir{"vecscript", ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::vector<uint8_t> image;
    Call call;
};

TEST_F(BoundaryScan, EraseProgramVerifyLeavesTheImageInTheFlash)
{
    ASSERT_EQ(RunScript(call), 0) << Error();
    EXPECT_EQ(FlashBytes(image.size()), image);
    EXPECT_EQ(flash.Flash().Stats().pagePrograms, 4u);
}

TEST_F(BoundaryScan, ReadAndSaveCollectsTheFlashBytes)
{
    flash.Flash().Fill(0, image);
    call.operation = "Read and Save";
    call.output = dir.Path("readback.bit");
    ASSERT_EQ(RunScript(call), 0) << Error();
    EXPECT_EQ(svptest::ReadBytes(call.output), image);
}

TEST_F(BoundaryScan, ReadAndSaveWritesIntelHexThatSrecordReadsBack)
{
    const std::string srec = simtest::FindProgram("srec_cat");
    if (srec.empty())
        GTEST_SKIP() << "srec_cat (Debian srecord) is not installed";
    flash.Flash().Fill(0, image);
    call.operation = "Read and Save";
    call.output = dir.Path("readback.hex");
    ASSERT_EQ(RunScript(call), 0) << Error();
    simtest::Child child;
    ASSERT_TRUE(child.Start({srec, call.output, "-intel", "-o", dir.Path("readback.bin"), "-binary"}));
    ASSERT_EQ(child.Wait(std::chrono::seconds(30)), 0) << child.Output();
    std::vector<uint8_t> expected;
    for (uint8_t b : image)
        expected.push_back(Reverse(b));
    EXPECT_EQ(svptest::ReadBytes(dir.Path("readback.bin")), expected);
}

TEST_F(BoundaryScan, StoppingInTheProgressCallbackAbortsTheRun)
{
    ScopedHost host;
    host.record.onProgress = [](int value) {
        if (value >= 256)
            g_bstop = true;
    };
    EXPECT_EQ(RunScript(call), -1);
    EXPECT_EQ(Error(), "Process aborted by user.");
    // The flag still stands; the next run clears it at its start.
    host.record.onProgress = nullptr;
    EXPECT_EQ(RunScript(call), 0) << Error();
    EXPECT_EQ(FlashBytes(image.size()), image);
}

TEST_F(BoundaryScan, AStuckBitFailsTheVerifyAtTheAddressOfTheCompare)
{
    flash.Flash().Config().stuckBit = sim::SpiFlashConfig::StuckBit{0x80, 7, (image[0x80] >> 7 & 1) ? 0 : 1};
    EXPECT_EQ(RunScript(call), -1);
    EXPECT_THAT(Error(), HasSubstr("Function:VERIFY"));
    EXPECT_THAT(Error(), HasSubstr("Verified at Address"));
}

} // namespace
} // namespace vstest
