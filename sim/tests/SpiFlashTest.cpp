// The simulated SPI memories at their pins: the block protection a status
// write sets and clears, the page-mode command, and the MRAM's writes.
#include "sim/SimSpiFlash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/system/Clock.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One command: chip select, the bytes sent first bit first, then as many
// bytes read; the bytes read.
Bytes Command(sim::SimSpiFlash& flash, const Bytes& out, size_t in = 0)
{
    flash.Select(true);
    Bytes read;
    for (size_t i = 0; i < out.size() + in; ++i) {
        const uint8_t b = i < out.size() ? out[i] : 0;
        uint8_t r = 0;
        for (int bit = 7; bit >= 0; --bit) {
            // MISO before the clock: the bit the flash drives for it.
            r = static_cast<uint8_t>(r << 1 | (flash.Miso() ? 1 : 0));
            flash.Clock((b >> bit & 1) != 0);
        }
        if (i >= out.size())
            read.push_back(r);
    }
    flash.Select(false);
    return read;
}

struct SpiFlash : ::testing::Test {
    SpiFlash() : scoped(clock) {}
    // Time enough for any busy spell of the test's memories to end.
    void Wait() { clock.Advance(std::chrono::seconds(1)); }
    sim::SimSpiFlash Make(bool mram, uint8_t protect)
    {
        sim::SpiFlashConfig c;
        c.size = 8192;
        c.mram = mram;
        c.blockProtect = protect;
        return sim::SimSpiFlash(c);
    }
    platform::VirtualClock clock;
    platform::ScopedClock scoped;
};

TEST_F(SpiFlash, TheBlockProtectionRefusesWritesUntilAStatusWriteClearsIt)
{
    sim::SimSpiFlash flash = Make(false, 0x1C);
    EXPECT_EQ(Command(flash, {0x05}, 1), Bytes{0x1C});
    const auto program = [&] {
        Command(flash, {0x06});
        Command(flash, {0x02, 0x00, 0x00, 0x10, 0x12, 0x34});
        Wait();
        return Command(flash, {0x03, 0x00, 0x00, 0x10}, 2);
    };
    EXPECT_EQ(program(), (Bytes{0xFF, 0xFF})) << "a protected array keeps its bytes";
    Command(flash, {0x01, 0x00});
    EXPECT_EQ(flash.Config().blockProtect, 0x1C) << "a status write needs the write-enable latch";
    Command(flash, {0x06});
    Command(flash, {0x01, 0x00});
    Wait();
    EXPECT_EQ(flash.Config().blockProtect, 0);
    EXPECT_EQ(program(), (Bytes{0x12, 0x34}));
    // Setting them again protects against erases too.
    Command(flash, {0x06});
    Command(flash, {0x01, 0x0C});
    Wait();
    Command(flash, {0x06});
    Command(flash, {0xC7});
    Wait();
    EXPECT_EQ(Command(flash, {0x03, 0x00, 0x00, 0x10}, 2), (Bytes{0x12, 0x34}));
    EXPECT_EQ(Command(flash, {0x05}, 1), Bytes{0x0C});
}

TEST_F(SpiFlash, OnlyTheWholePageModeSequenceSetsTheMode)
{
    sim::SimSpiFlash flash = Make(false, 0);
    EXPECT_EQ(Command(flash, {0xD7}, 1), Bytes{0x00});
    for (const Bytes& wrong :
         {Bytes{0x3D, 0x2A, 0x80}, Bytes{0x3D, 0x2A, 0x80, 0xA7}, Bytes{0x3D, 0x2A, 0x80, 0xA6, 0x00}})
        Command(flash, wrong);
    EXPECT_FALSE(flash.Config().power2);
    Command(flash, {0x3D, 0x2A, 0x80, 0xA6});
    Wait();
    EXPECT_TRUE(flash.Config().power2);
    EXPECT_EQ(Command(flash, {0xD7}, 1), Bytes{0x01});
}

// A flash only clears bits and wraps in its page; an MRAM takes the bytes
// as sent, past any page, at once, and has nothing to erase.
TEST_F(SpiFlash, AnMramWritesItsBytesAsSentAndAnEraseLeavesThem)
{
    Bytes run(300);
    for (size_t i = 0; i < run.size(); ++i)
        run[i] = static_cast<uint8_t>(i * 7 + 1);
    for (const bool mram : {false, true}) {
        SCOPED_TRACE(mram ? "MRAM" : "flash");
        sim::SimSpiFlash flash = Make(mram, 0);
        flash.Fill(0x100, Bytes(300, 0x0F));
        Bytes write = {0x02, 0x00, 0x01, 0x00};
        write.insert(write.end(), run.begin(), run.end());
        Command(flash, {0x06});
        Command(flash, write);
        EXPECT_EQ(flash.Busy(), !mram);
        Wait();
        const Bytes back = Command(flash, {0x03, 0x00, 0x01, 0x00}, run.size());
        if (mram) {
            EXPECT_EQ(back, run);
        } else {
            EXPECT_NE(back, run);
        }
        Command(flash, {0x06});
        Command(flash, {0xC7});
        Wait();
        EXPECT_EQ(flash.Memory()[0x100] == 0xFF, !mram);
    }
}

} // namespace
