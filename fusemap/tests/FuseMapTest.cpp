#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fusemap/engine/FmapEngine.h"
#include "fusemap/tests/TestUtil.h"

namespace {

using fmaptest::Data;

// Which JEDEC fuse feeds a row position, for each way a device file can map its columns.
TEST(FuseMap, ColumnsMapToTheirFuses)
{
    struct Case {
        const char* device;
        long row, position;
        int mode, order;
        long fuse;   // the fuse found, or the code when none is
        long result; // negative: the code MapFuse gives back
    } cases[] = {
        // Plain stride: fuse = row + 4 x column.
        {"stride", 3, 5, 0, 1, 23, 0},
        {"stride", 0, 5, 0, 0, 0, 0}, // counted from the far end: column 0
        // Blocks of 3 columns: the first block of the row takes the last base, and columns
        // from the gap column on add the gap.
        {"block", 0, 0, 0, 1, 0, 0},
        {"block", 0, 2, 0, 1, 5, 0},
        {"block", 1, 3, 0, 1, 13, 0},
        {"block", 0, 5, 0, 1, 17, 0},
        // Segments: an ascending step-3 segment, a segment without fuses, explicit tables.
        {"segment", 1, 2, 0, 1, 7, 0},
        {"segment", 0, 4, 0, 1, -2, -2},
        {"segment", 2, 6, 0, 1, 14, 0},
        {"segment", 0, 7, 0, 1, 15, 0},
        // Keyed lookup: keys 1 and 3 name columns 0 and 2 of the block map.
        {"keyed", 1, 1, 1, 1, 1, 0},
        {"keyed", 0, 3, 1, 1, 4, 0},
        {"keyed", 0, 1, 1, 0, 6, 0},
        {"keyed", 0, 0, 1, 1, -1, -1}, // a greater key comes first
        {"keyed", 0, 2, 1, 1, -1, -1},
        {"keyed", 0, 5, 1, 1, -1, -2}, // past the end of the table
    };
    for (const Case& c : cases) {
        fmap::Engine engine;
        const std::string name = std::string("syn_") + c.device;
        ASSERT_EQ(engine.LoadJdf(Data(name + ".jdf")), 0) << c.device << ": " << engine.LastError();
        ASSERT_EQ(engine.LoadJedec(Data(std::string(c.device) + ".jed")), 0) << c.device << ": " << engine.LastError();
        fmap::ChainPart& part = *engine.LastPart();
        long fuse = -99;
        long r = engine.MapFuse(part, c.row, c.position, c.mode, c.order, &fuse);
        const std::string where =
            std::string(c.device) + " row " + std::to_string(c.row) + " position " + std::to_string(c.position);
        EXPECT_EQ(fuse, c.fuse) << where;
        if (c.result < 0)
            EXPECT_EQ(r, c.result) << where;
        else
            EXPECT_EQ(r, engine.FuseBit(11, 0, c.fuse, 0, part)) << where;
    }
}

TEST(FuseMap, FuseNumbersCountFromTheLowBit)
{
    fmap::Engine engine;
    ASSERT_EQ(engine.LoadJdf(Data("syn_stride.jdf")), 0);
    ASSERT_EQ(engine.LoadJedec(Data("stride.jed")), 0);
    fmap::ChainPart& part = *engine.LastPart();
    part.work->fuseImage.assign(part.work->fuseImage.size(), 0);
    engine.FuseBit(10, 1, 0, 0, part);
    engine.FuseBit(10, 1, 9, 0, part);
    EXPECT_EQ(part.work->fuseImage[0], 0x01);
    EXPECT_EQ(part.work->fuseImage[1], 0x02);
    EXPECT_EQ(engine.FuseBit(11, 0, 9, 0, part), 1);
}

// A column that no segment covers has no fuse: programming the part fails
// and says so.
TEST(FuseMap, AColumnNoSegmentCoversFailsThePart)
{
    std::string text = fmaptest::ReadFile(Data("syn_segment.jdf"));
    text.replace(text.find("0 3 0 3 0 0"), 11, "1 3 0 3 0 0");
    fmaptest::TempDir d;
    fmaptest::WriteFile(d / "syn_gap.jdf", text);
    // The part's results file goes next to its JEDEC file: a copy in the work folder.
    fmaptest::WriteFile(d / "chain", "syn_gap p 6 " + fmaptest::CopyData(d, "segment.jed") + " /;\n");
    const std::vector<std::string> args = {"Tarkon", "-i", d / "chain", "-d", "-z", "512", "-p", d.Path(),
                                           "-s",     "p",  d / "o",     "-a", "128"};
    std::vector<const char*> argv;
    for (const auto& a : args)
        argv.push_back(a.c_str());
    fmap::Engine engine;
    EXPECT_EQ(engine.Run(static_cast<int>(argv.size()), argv.data()), fmap::kRunPartFailed);
    EXPECT_NE(engine.LastError().find("MXix"), std::string::npos) << engine.LastError();
}

} // namespace
