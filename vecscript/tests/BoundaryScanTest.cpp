// The simulated board's SPI flash programmed live through the FPGA's
// boundary register: the host reads the FPGA's BSDL file into three
// parsers, whose pin maps carry the driven, expected and mask cells.

#include <gmock/gmock.h>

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

TEST_F(BoundaryScan, AStuckBitFailsTheVerifyAtTheAddressOfTheCompare)
{
    flash.Flash().Config().stuckBit = sim::SpiFlashConfig::StuckBit{0x80, 7, (image[0x80] >> 7 & 1) ? 0 : 1};
    EXPECT_EQ(RunScript(call), -1);
    EXPECT_THAT(Error(), HasSubstr("Function:VERIFY"));
    EXPECT_THAT(Error(), HasSubstr("Verified at Address"));
}

} // namespace
} // namespace vstest
