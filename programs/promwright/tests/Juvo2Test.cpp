#include <gtest/gtest.h>

#include "base/BLog.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPFrameModel.h"
#include "bitstream/XFPObjectFactory.h"
#include "bitstream/tests/TestStreams.h"
#include "fusedata/SvpData.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"

namespace {

using prwtest::InProcessRun;
using prwtest::Scratch;
using Kind = promwright::PromwrightUi::Kind;

// A Juvo2 bitstream file of the program's database device, written by
// XfpCodec from a stream of known structure.
std::string Juvo2Bitstream(const Scratch& dir)
{
    DeviceInfo& d = prwtest::Device("PRJ-S1");
    BLog log(dir.File("j.log").c_str(), "a");
    XFPBitstreamModel model;
    EXPECT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, d, log, modeltest::Juvo2Stream(4, true)), 0)
        << prwtest::ReadText(dir.File("j.log"));
    SvpData data;
    EXPECT_TRUE(model.GetSvpData(data));
    const std::string out = dir.File("in.bit");
    EXPECT_EQ(XFPObjectFactory::GenerateBitstreamFile(d, data, dir.File("j.log").c_str(), "Bitstream Binary",
                                                      out.c_str(), "1.0", "Program", false, eCompressLeave,
                                                      eSecureLeave, eIgnoreIDLeave, nullptr, nullptr),
              0)
        << prwtest::ReadText(dir.File("j.log"));
    return out;
}

struct Layout {
    int dataFrames = 0;
    int dataCrcs = 0;
    int crcFrames = 0;
    bool crcFrameFollowsLastData = false;
};

Layout LayoutOf(const std::string& file)
{
    BLog log;
    XFPBitstreamModel model;
    Layout l;
    EXPECT_GE(XFPObjectFactory::CreateConfigBitstreamModel(model, prwtest::Device("PRJ-S1"), log, file.c_str(),
                                                           nullptr, nullptr),
              0);
    int lastData = -1;
    for (int i = 0; i < model.GetFrameCount(); ++i) {
        const XFPFrameModel& f = *model.GetFrame(i);
        if (f.FrameName() == "Data Frame") {
            ++l.dataFrames;
            l.dataCrcs += f.GetComponent("CRC") ? 1 : 0;
            lastData = i;
        } else if (f.FrameName() == "Write CRC Frame") {
            ++l.crcFrames;
            l.crcFrameFollowsLastData = l.crcFrameFollowsLastData || i == lastData + 1;
        }
    }
    return l;
}

struct CrcCase {
    const char* name;
    const char* value; // "-DIS_CRC"
    bool everyDataCrc;
    bool crcFrame;
};

class Juvo2Crc : public ::testing::TestWithParam<CrcCase> {};

TEST_P(Juvo2Crc, LaysOutTheCrcsAsChosen)
{
    const CrcCase& c = GetParam();
    Scratch dir;
    const std::string in = Juvo2Bitstream(dir);
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-pcm", "-if", in, "-DIS_CRC", c.value, "-of", dir.File("o.bit")}, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    const Layout l = LayoutOf(dir.File("o.bit"));
    ASSERT_GT(l.dataFrames, 0);
    EXPECT_EQ(l.dataCrcs == l.dataFrames, c.everyDataCrc);
    EXPECT_EQ(l.crcFrames > 0, c.crcFrame);
    if (c.crcFrame) {
        EXPECT_EQ(l.dataCrcs, 0);
        EXPECT_TRUE(l.crcFrameFollowsLastData);
    }
}

INSTANTIATE_TEST_SUITE_P(Choices, Juvo2Crc,
                         ::testing::Values(CrcCase{"On", "OFF", true, false}, CrcCase{"Off", "ON", false, false},
                                           CrcCase{"WriteCrcFrame", "FRAME", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

TEST(Juvo2Header, HasNoSecurityItemSoTheHeaderSaysOffAndTheFrameCrcMode)
{
    Scratch dir;
    const prwtest::FixedDate date;
    const std::string in = Juvo2Bitstream(dir);
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-pcm", "-type", "a", "-if", in, "-DIS_CRC", "FRAME", "-of", dir.File("o.rbt")},
                          dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    const std::string expected = "Brenvok ASCII Bitstream\r\n"
                                 "Version:         Promwright V2.48 Encryption\r\n"
                                 "Design name:     " +
                                 in +
                                 "\r\n"
                                 "Architecture:    PRJ-S1\r\n"
                                 "Part:            PRJ-S1-TQ144\r\n"
                                 "Date:            Thu Jan  1 00:00:00 2026  \r\n"
                                 "Rows:            8\r\n"
                                 "Cols:            128\r\n"
                                 "Bits:            1024\r\n"
                                 "Readback:        On\r\n"
                                 "Security:        Off\r\n"
                                 "Bitstream CRC:   0xC430\r\n"
                                 "CRC Calculation Mode: Global CRC Only\r\n"
                                 "File Format:     Bitstream\r\n"
                                 "\r\n";
    EXPECT_EQ(prwtest::AsciiHeader(dir.File("o.rbt")), expected);
}

} // namespace

namespace {

// A Juvo2 bitstream is compressed before it becomes a JEDEC file; this
// one's single short row would grow, so the file is refused and an older
// output of that name stays.
TEST(Juvo2Jedec, ABitstreamThatWouldGrowWhenCompressedIsRefused)
{
    Scratch dir;
    const std::string bit = Juvo2Bitstream(dir);
    const std::string out = dir.File("j.jed");
    prwtest::WriteBytes(out, {'o', 'l', 'd'});
    prwtest::InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-jed", "-if", bit, "-of", out}, dir);
    EXPECT_EQ(run.code, -25);
    EXPECT_TRUE(run.ui.Has(Kind::Error, "Failed to compress file " + out + ".\n")) << run.ui.Texts(Kind::Error);
    EXPECT_EQ(prwtest::ReadText(out), "old");
}

} // namespace
