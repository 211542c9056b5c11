// A device's place in a chain of 8, 5 and 10 instruction bits.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "programs/kestrad/engine/tests/KestradTestSupport.h"

namespace {

struct PlaceCase {
    const char* name;
    int target;
    int tir;
    const char* tirBits;
    int tdr;
    int hir;
    const char* hirBits;
    int hdr;
};

const PlaceCase places[] = {
    {"First", 0, 0, "", 0, 15, "111110000000000", 2},
    {"Middle", 1, 8, "10101010", 1, 10, "0000000000", 1},
    {"Last", 2, 13, "1010101011111", 2, 0, "", 0},
};

class ChainPlace : public ::testing::TestWithParam<PlaceCase> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(p.loaded, 0);
        XcfChain* chain = project.NewChain();
        chain->SetComm("JTAG");
        for (const char* bits : {"10101010", "11111", "0000000000"}) {
            XcfChainDev* d = chain->NewDevice();
            d->SetPos(static_cast<uint16_t>(chain->GetDeviceCount()));
            d->SetName("sf256");
            std::string instr = bits;
            std::string zero = "0";
            d->GetByPass()->SetInstrLen(static_cast<int>(instr.size()));
            d->GetByPass()->SetInstr(instr.data());
            d->GetByPass()->SetBypassLen(1);
            d->GetByPass()->SetBypassVal(zero.data());
        }
    }
    kestradtest::Panel p;
    XcfProject project;
};

TEST_P(ChainPlace, HeaderAndTrailerHoldTheOtherDevicesInBypass)
{
    const PlaceCase& c = GetParam();
    engine::HeaderTrailer place;
    ASSERT_EQ(p.panel->GetBypassHeaderTrailer(&project, 0, c.target, place), 1);
    EXPECT_EQ(place.tirLength, c.tir);
    EXPECT_EQ(place.tirPattern, c.tirBits);
    EXPECT_EQ(place.tdrLength, c.tdr);
    EXPECT_EQ(place.hirLength, c.hir);
    EXPECT_EQ(place.hirPattern, c.hirBits);
    EXPECT_EQ(place.hdrLength, c.hdr);
}

INSTANTIATE_TEST_SUITE_P(Places, ChainPlace, ::testing::ValuesIn(places),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChainPlace, ATargetOutsideTheChainFails)
{
    engine::HeaderTrailer place;
    EXPECT_EQ(p.panel->GetBypassHeaderTrailer(&project, 0, 3, place), 0);
    EXPECT_EQ(p.panel->GetBypassHeaderTrailer(&project, 1, 0, place), 0);
    EXPECT_EQ(p.panel->GetBypassHeaderTrailer(&project, 0, -1, place), 0);
}

TEST_F(ChainPlace, AnSvfDeviceWithoutAnInstructionLengthEndsThePlaceOnALineOfItsOwn)
{
    const std::string svf = ::testing::TempDir() + "kestrad-place-no-sir.svf";
    std::ofstream(svf) << "SDR 8 TDI (00);\n";
    XcfChainDev* device = project.GetChain(0)->GetDevice(1);
    device->SetName("JTAG-SVF");
    device->SetFile(svf.c_str());
    engine::HeaderTrailer place;
    EXPECT_EQ(p.panel->GetBypassHeaderTrailer(&project, 0, 2, place), 0);
    EXPECT_EQ(p.Count("\r\nFile " + svf + ": Failed to read the Instruction Length!\r\n"), 1u) << p.Pane();
}

} // namespace
