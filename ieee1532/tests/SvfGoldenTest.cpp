// The SVF files of whole chains, byte for byte.

#include <cstdlib>

#include "algorithm/tests/SvfCheck.h"
#include "ieee1532/ScanUnit.h"
#include "ieee1532/tests/LiveTestUtil.h"

namespace {

using namespace bstest;

// One chain to write. The file name locates the expected text in the test data and also gives the
// test its name, so it has to be unique among the cases.
struct Golden {
    const char* file;
    int action;
    bool nop;
    bool concurrent;
    bool extended;
};

class SvfGolden : public UnitTest, public ::testing::WithParamInterface<Golden> {};

TEST_P(SvfGolden, ProgramChainWritesTheExpectedFile)
{
    const Golden& g = GetParam();
    IscChain chain;
    IscDeviceInfo a = Cpld(g.action, Board("cpld1532_program.isc"));
    chain.PasteDevice(0, &a);
    // The bypassed device goes between two equal CPLDs, so the chain has either one device or
    // three.
    if (g.nop) {
        IscDeviceInfo n = Bypass(4);
        chain.PasteDevice(1, &n);
        IscDeviceInfo b = Cpld(g.action, Board("cpld1532_program.isc"));
        chain.PasteDevice(2, &b);
    }
    if (g.concurrent)
        chain.SetConcurrentProcessing();
    const std::string out = Path("out.svf");
    chain.SetSVFFile(out.c_str());
    ASSERT_GT(ProgramChain(0, &chain, nullptr, g.extended), 0);
    EXPECT_TRUE(svftest::LintPasses(out));
    const std::string golden = Data(g.file);
    // The golden file is rewritten before it is compared, so the comparison below passes in such a
    // run; the lint check above still applies.
    if (std::getenv("TARKON_WRITE_GOLDENS")) // regenerating after a deliberate change
        WriteFile(golden, ReadFile(out));
    EXPECT_EQ(ReadFile(out), ReadFile(golden)) << g.file;
}

INSTANTIATE_TEST_SUITE_P(Files, SvfGolden,
                         ::testing::Values(Golden{"cpld1532_program.svf", kProgram, false, false, false},
                                           Golden{"cpld1532_chain2_verify_extended.svf", kVerify, true, true, true},
                                           Golden{"cpld1532_chain2_read.svf", kRead, true, true, false}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, and
                             // GoogleTest advises against underscores. The ending is cut off and
                             // each '_' becomes 'X': "cpld1532_program.svf" gives
                             // "cpld1532Xprogram".
                             std::string name = info.param.file;
                             name = name.substr(0, name.find('.'));
                             for (char& ch : name)
                                 if (ch == '_')
                                     ch = 'X';
                             return name;
                         });

} // namespace
