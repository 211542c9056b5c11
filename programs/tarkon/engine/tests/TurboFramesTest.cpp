// The enable-only mode of a chain: the devices enter and leave their
// programming mode together in one turbo run each, around the device loop.

#include <gtest/gtest.h>

#include <string>

#include "chain/XcfDevOption.h"
#include "programs/tarkon/engine/tests/FuseChainSupport.h"
#include "programs/tarkon/svf/ChainShared.h"

namespace {

class TurboFrames : public enginetest::FuseChainTest {};

TEST_F(TurboFrames, EnablingTogetherLeavesTheBoardAsTheSequentialRunDoes)
{
    UseChain(4);
    r.engine->OnDownload();
    ASSERT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    const auto sequential = Programmed();
    long long sequentialIr = 0;
    for (int d = 0; d < 4; ++d)
        sequentialIr += Device(d)["counters"]["irUpdates"].get<long long>();

    UseChain(4);
    r.project->GetOptions()->SetSequentialEnableDisable(0);
    r.engine->OnDownload();
    ASSERT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(Programmed(), sequential);
    long long groupedIr = 0;
    for (int d = 0; d < 4; ++d)
        groupedIr += Device(d)["counters"]["irUpdates"].get<long long>();
    // The two frames each reach every device of the chain on the cable.
    EXPECT_GT(groupedIr, sequentialIr);
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(r.Status(d), "PASS") << d;
}

TEST_F(TurboFrames, AChainWithNothingToEnableFallsBackToEachDevicesOwnEnable)
{
    UseChain(2, "Bypass");
    r.project->GetOptions()->SetSequentialEnableDisable(0);
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(r.chain->GetDevice(0)->GetTurboSVPFile(), nullptr);
}

TEST_F(TurboFrames, AFailedEnableEndsTheRunWithItsLine)
{
    UseChain(2);
    r.project->GetOptions()->SetSequentialEnableDisable(0);
    // The enable checks the ID code: one that turns wrong after the chain
    // was verified fails the frame.
    r.engine->SetConfigurationCheck([this] {
        const int rc = r.engine->CheckConfiguration();
        board->Chain().Device(1).SetIdcode(0x12345678);
        return rc;
    });
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors);
    EXPECT_NE(r.Pane().find("\r\n\t\tTurbo Enable Operation Failed.\r\n"), std::string::npos) << r.Pane();
    EXPECT_EQ(Device(0)["fuseRows"][0], "FFFFFFFF") << "no device ran after the failed enable";
}

TEST_F(TurboFrames, TheFramesNamesOfAnAccessMode)
{
    struct Case {
        const char* mode;
        const char* enable;
        const char* idle;
        const char* disable;
        const char* svfDisable;
    };
    const Case cases[] = {
        {"SRAM", "SRAM Enable Only", "SRAM Bypass", "SRAM Disable Only", "SRAM Disable Only"},
        {"Byte-wide", "Byte-wide Enable Only", "Bypass", "Disable Only", "Disable Only"},
        {"BURST", "JTAG Burst Enable Only", "Bypass", "JTAG Burst Disable Only", "Disable Only"},
        {"I2C Interface Programming", "I2C Enable Only", "Bypass", "I2C Disable Only", "Disable Only"},
        {"FLASH", "Enable Only", "Bypass", "Disable Only", "Disable Only"},
    };
    for (const Case& c : cases) {
        const svfgen::FrameNames& engine = svfgen::FrameNamesFor(c.mode, true);
        EXPECT_STREQ(engine.enable, c.enable) << c.mode;
        EXPECT_STREQ(engine.idle, c.idle) << c.mode;
        EXPECT_STREQ(engine.disable, c.disable) << c.mode;
        EXPECT_STREQ(svfgen::FrameNamesFor(c.mode, false).disable, c.svfDisable) << c.mode;
    }
}

TEST_F(TurboFrames, BypassStreamsKeepEveryBitOfLongInstructions)
{
    // 40 bits: more than a 32-bit accumulator holds.
    const std::string text = "1000000000000000000000000000000000000001";
    jtagShiftBitStream s = svfgen::StreamOfText(text, 40);
    EXPECT_EQ(s.GetBufferBitSize(), 40);
    EXPECT_NE(s.ReadByte(0), 0);
    EXPECT_NE(s.ReadByte(4), 0);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(s.ReadByte(i), 0) << i;
    EXPECT_EQ(svfgen::StreamOfText("11111111", 8).ReadByte(0), 0xFF);
    EXPECT_EQ(svfgen::StreamOfText("", 0).GetBufferBitSize(), 1);
}

} // namespace
