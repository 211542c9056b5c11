/*
 * Checks the padding that lets one device of a JTAG chain be addressed while the others are in
 * bypass, and the statements that carry it. GetHeaderTrailerInfo is asked for the frame of one
 * target: devices listed before it make up the trailer (TIR, TDR) and those after it the header
 * (HIR, HDR). The instruction bits come from a device's bypass record or, for SVF and STAPL
 * devices, from a scan in its file. PairStatements tests the next step on its own, turning a
 * length and a bit pattern into statement text.
 */
#include <gtest/gtest.h>

#include "programs/tarkon/svf/SvfSupport.h"
#include "programs/tarkon/svf/tests/SvfTestSupport.h"

namespace svftest {
namespace {

class HeaderTrailer : public ::testing::Test {
protected:
    HeaderTrailer() : engine(s.shell.context)
    {
        chain = project.NewChain();
        chain->SetComm("JTAG");
    }
    // The index counts from 0 while device positions count from 1, so Frame(1, f) targets the
    // device at position 2. The result is 1 on success and 0 when a length cannot be found.
    int Frame(int index, HeaderTrailerInfo& out) { return engine.GetHeaderTrailerInfo(&project, 0, index, out); }

    CheckedSvfShell s;
    CGenerateSVFDlg engine;
    XcfProject project;
    XcfChain* chain = nullptr;
};

TEST_F(HeaderTrailer, TheDevicesAroundTheTargetGiveTheirBypassBits)
{
    SetBypass(AddPseudoDevice(chain, 1, "A", 4, "Bypass"), 4, "1111");
    AddFuseDevice(chain, 2, "Erase,Program,Verify");
    SetBypass(AddPseudoDevice(chain, 3, "B", 8, "Bypass"), 8, "11111111");
    HeaderTrailerInfo f;
    ASSERT_EQ(Frame(1, f), 1);
    EXPECT_EQ(f.tirLength, 4);
    EXPECT_EQ(f.tirPattern, "1111");
    EXPECT_EQ(f.tdrLength, 1);
    EXPECT_EQ(f.tdrPattern, "0");
    EXPECT_EQ(f.hirLength, 8);
    EXPECT_EQ(f.hirPattern, "11111111");
    EXPECT_EQ(f.hdrLength, 1);
    EXPECT_EQ(f.hdrPattern, "0");

    // The same f is used again, so values of the earlier target must be cleared: nothing stands
    // before the first device. After it stand the fuse device and B with 8 instruction bits each,
    // 16 in all, and one data bit each.
    ASSERT_EQ(Frame(0, f), 1);
    EXPECT_EQ(f.tirLength, 0);
    EXPECT_EQ(f.tirPattern, "");
    EXPECT_EQ(f.hirLength, 16);
    EXPECT_EQ(f.hdrPattern, "00");
    ASSERT_EQ(Frame(2, f), 1);
    EXPECT_EQ(f.hirLength, 0);
    EXPECT_EQ(f.hdrPattern, "");
    // Ahead of the last device are A with 4 bits and the fuse device with 8, which gives twelve
    // ones.
    EXPECT_EQ(f.tirPattern, "111111111111");
}

TEST_F(HeaderTrailer, PatternsAreFittedToTheirCounts)
{
    // An instruction text shorter than its register and a longer one.
    SetBypass(AddPseudoDevice(chain, 1, "A", 6, "Bypass"), 6, "11");
    AddFuseDevice(chain, 2, "Erase,Program,Verify");
    // The count decides and the text is fitted to it: A's "11" is filled up to six ones, while B's
    // "1111" is cut to the two bits of its register.
    SetBypass(AddPseudoDevice(chain, 3, "B", 2, "Bypass"), 2, "1111", "0");
    HeaderTrailerInfo f;
    ASSERT_EQ(Frame(1, f), 1);
    EXPECT_EQ(f.tirPattern, "111111");
    EXPECT_EQ(f.tirLength, 6);
    EXPECT_EQ(f.hirPattern, "11");
    EXPECT_EQ(f.hirLength, 2);
}

TEST_F(HeaderTrailer, AJtagSvfDeviceCountsTheLengthOfItsFileAndFailsWithoutOne)
{
    const std::string svf = s.shell.folder.File("part.svf");
    shelltest::WriteText(svf, "STATE RESET;\nSIR 10 TDI (3FF);\n");
    // The device is given a length of 4, but the SIR 10 in its file is what counts, so the trailer
    // has ten ones.
    XcfChainDev* d = AddPseudoDevice(chain, 1, "JTAG-SVF", 4, "Bypass");
    d->SetFamily("");
    d->SetFile(svf.c_str());
    AddFuseDevice(chain, 2, "Erase,Program,Verify");
    HeaderTrailerInfo f;
    ASSERT_EQ(Frame(1, f), 1);
    EXPECT_EQ(f.tirLength, 10);
    EXPECT_EQ(f.tirPattern, "1111111111");

    // Without an SIR statement no length can be read. The frame then fails with a box instead of
    // falling back to the device's own 4.
    shelltest::WriteText(svf, "STATE RESET;\n");
    EXPECT_EQ(Frame(1, f), 0);
    const std::vector<std::string> boxes = s.shell.ui.Texts("box");
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("Failed to read the Instruction Length!"), std::string::npos);
}

TEST_F(HeaderTrailer, AJtagStaplDeviceWithoutIrscanCountsItsBypassRecord)
{
    const std::string stp = s.shell.folder.File("part.stp");
    // The program has no IRSCAN to take a length from. Unlike an SVF device, this one falls back
    // to its bypass record, here 5 bits.
    shelltest::WriteText(stp, "ACTION PROGRAM = P;\n");
    XcfChainDev* d = AddPseudoDevice(chain, 1, "JTAG-STAPL", 5, "Bypass");
    d->SetFile(stp.c_str());
    AddFuseDevice(chain, 2, "Erase,Program,Verify");
    HeaderTrailerInfo f;
    ASSERT_EQ(Frame(1, f), 1);
    EXPECT_EQ(f.tirLength, 5);
}

// A file device as a chain file gives it, with no bypass record: its
// BYPASS register still stands in the data path.
TEST_F(HeaderTrailer, FileDevicesWithoutABypassRecordCountOneDataBit)
{
    const std::string svf = s.shell.folder.File("part.svf");
    shelltest::WriteText(svf, "SIR 8 TDI (03);\n");
    const std::string stp = s.shell.folder.File("part.stp");
    shelltest::WriteText(stp, "IRSCAN 8, $03;\n");
    for (const auto& [name, file] : {std::pair{"JTAG-SVF", svf}, std::pair{"JTAG-STAPL", stp}}) {
        XcfProject p;
        XcfChain* c = p.NewChain();
        c->SetComm("JTAG");
        SetBypass(AddPseudoDevice(c, 1, "JTAG-NOP", 6, "Bypass"), 6, "111111");
        // The device is set up by hand instead of through AddPseudoDevice, so that it has no
        // bypass record.
        XcfChainDev* d = c->NewDevice();
        d->SetPos(2);
        d->SetName(name);
        d->SetFile(file.c_str());
        d->SetOperation("Bypass");
        AddFuseDevice(c, 3, "Erase,Program,Verify");
        HeaderTrailerInfo f;
        ASSERT_EQ(engine.GetHeaderTrailerInfo(&p, 0, 2, f), 1) << name;
        // The trailer of the third device is 6 bits of JTAG-NOP plus the 8 read from the file, and
        // one data bit for each of the two.
        EXPECT_EQ(f.tirLength, 14) << name;
        EXPECT_EQ(f.tdrLength, 2) << name;
        EXPECT_EQ(f.tdrPattern, "00") << name;
        ASSERT_EQ(engine.GetHeaderTrailerInfo(&p, 0, 0, f), 1) << name;
        EXPECT_EQ(f.hdrLength, 2) << name;
    }
}

// One call of PairStatement and the text it must give. The fill character is the bit used when the
// pattern is shorter than the length.
struct PairCase {
    const char* keyword;
    int length;
    std::string pattern;
    char fill;
    std::string statement;
};

class PairStatements : public ::testing::TestWithParam<PairCase> {};

TEST_P(PairStatements, AreWrittenInHexadecimalFromTheLeft)
{
    const PairCase& c = GetParam();
    EXPECT_EQ(svfgen::PairStatement(c.keyword, c.length, c.pattern, c.fill), c.statement);
}

// Bits are grouped in fours from the right, so 10001 gives 11. Fitting also works at the left end:
// "11" filled with ones to 6 bits is 3F, and the 14 characters for TIR 11 keep their last 11,
// which is 001. A length with an empty pattern is written without TDI. 320 bits make 80 digits, of
// which 78 fit on the first line and two go to the next.
INSTANTIATE_TEST_SUITE_P(Merger, PairStatements,
                         ::testing::Values(PairCase{"HDR", 0, "", '0', "HDR 0;\n"},
                                           PairCase{"HDR", 3, "", '0', "HDR 3;\n"},
                                           PairCase{"TIR", 1, "1", '1', "TIR 1 TDI(1);\n"},
                                           PairCase{"TDR", 8, "10100101", '0', "TDR 8 TDI(A5);\n"},
                                           PairCase{"HIR", 12, "111100001010", '1', "HIR 12 TDI(F0A);\n"},
                                           PairCase{"HDR", 5, "10001", '0', "HDR 5 TDI(11);\n"},
                                           PairCase{"HDR", 16, std::string(16, '1'), '0', "HDR 16 TDI(FFFF);\n"},
                                           // Fitted to the count: filled at the top, or cut there.
                                           PairCase{"HIR", 6, "11", '1', "HIR 6 TDI(3F);\n"},
                                           PairCase{"HDR", 2, "0001", '0', "HDR 2 TDI(1);\n"},
                                           PairCase{"HIR", 20, "0", '1', "HIR 20 TDI(FFFFE);\n"},
                                           PairCase{"TDR", 10, "1", '0', "TDR 10 TDI(001);\n"},
                                           PairCase{"TIR", 11, "10000000000001", '1', "TIR 11 TDI(001);\n"},
                                           PairCase{"HDR", 320, std::string(320, '1'), '0',
                                                    "HDR 320 TDI(" + std::string(78, 'F') + "\n\t\t\t FF);\n"}),
                         [](const ::testing::TestParamInfo<PairCase>& info) {
                             // gtest demands unique test names made of letters, digits and
                             // underscores. The index at the end keeps them unique even if a
                             // keyword and length are listed twice, as in HDR0_0.
                             return std::string(info.param.keyword) + std::to_string(info.param.length) + "_" +
                                    std::to_string(info.index);
                         });

} // namespace
} // namespace svftest
