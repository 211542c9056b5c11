#include <gtest/gtest.h>

#include "bitstream/XFPBitstreamModel.h"

TEST(BitstreamModel, Placeholder)
{
    XFPBitstreamModel model;
    EXPECT_EQ(model.GetFrameCount(), 0);
}
