/*
 * Runs the program in-process on generated Vondra bitstreams and checks the files it leaves in a
 * scratch folder. The tests pass command-line words to RunInProcess, insist on exit code 0 and
 * then either read the output back into a model or make the same file by a direct XFPObjectFactory
 * call and compare the bytes. The two comparing tests install a virtual clock before any file is
 * written, because both outputs carry the time and a tick between the two writes would make them
 * differ.
 */
#include <gtest/gtest.h>

#include "platform/system/Clock.h"

#include "base/BLog.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPObjectFactory.h"
#include "bitstream/templates/XFPTemplateCipherConfig.h"
#include "bitstream/tests/TestStreams.h"
#include "fusedata/SvpData.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"

namespace {

using prwtest::InProcessRun;
using prwtest::Scratch;
using Kind = promwright::PromwrightUi::Kind;

// A Vondra bitstream file of the program's database device.
std::string VondraBitstream(const Scratch& dir, const std::string& name, unsigned seed)
{
    return prwtest::StructuredBitstream(dir, name, "PRV-S1", modeltest::VondraStream(modeltest::StructuredRows(12, 64, seed)));
}

// Success is the factory's return of zero or more; a negative value means the file was refused.
// The device is fixed to PRV-S1, so this helper only suits files of that device.
bool ReadBack(XFPBitstreamModel& model, const std::string& file)
{
    BLog log;
    return XFPObjectFactory::CreateConfigBitstreamModel(model, prwtest::Device("PRV-S1"), log, file.c_str(), nullptr,
                                                        nullptr)
           >= 0;
}

TEST(Vondra, CompressionFollowsTheOptionAndTheAsciiHeaderKeepsOnlyItsOwnLines)
{
    Scratch dir;
    const std::string in = VondraBitstream(dir, "in.bit", 7);
    InProcessRun on, ascii;
    prwtest::RunInProcess(on, {"-oft", "-pcm", "-if", in, "-compress", "on", "-of", dir.File("c.bit")}, dir);
    ASSERT_EQ(on.code, 0) << on.ui.Texts(Kind::Error) << on.ui.Texts(Kind::Warning);
    XFPBitstreamModel compressed;
    ASSERT_TRUE(ReadBack(compressed, dir.File("c.bit")));
    EXPECT_TRUE(compressed.IsCompressed());
    prwtest::RunInProcess(ascii, {"-oft", "-pcm", "-type", "a", "-if", in, "-of", dir.File("a.rbt")}, dir);
    ASSERT_EQ(ascii.code, 0) << ascii.ui.Texts(Kind::Error) << ascii.ui.Texts(Kind::Warning);
    const std::string text = prwtest::ReadText(dir.File("a.rbt"));
    // Both texts must be absent: find gives npos when it meets no match, so a single leftover line
    // of either kind fails the test.
    EXPECT_EQ(text.find("Security:"), std::string::npos);
    EXPECT_EQ(text.find("Bitstream CRC:"), std::string::npos);
    XFPBitstreamModel back;
    EXPECT_TRUE(ReadBack(back, dir.File("a.rbt")));
}

struct PinCase {
    const char* name;
    std::vector<std::string> options;
    // Serves twice: it is the pin argument of the direct MergeBitstream call, and its opposite
    // tells whether the QOUT message is expected. It therefore has to agree with options: no
    // options go with true, "qout" goes with false.
    bool dout;
};

class VondraMerges : public ::testing::TestWithParam<PinCase> {};

TEST_P(VondraMerges, PassTheOutputPinToXfpCodec)
{
    // Both files carry the time they were written; one clock for both.
    platform::VirtualClock clock(1767225600);
    platform::ScopedClock scoped(clock);
    const PinCase& c = GetParam();
    Scratch dir;
    // "-merge" is a Rovip word: a Rovip first input, then a Vondra chain.
    const std::string r = prwtest::MakeBitstream(dir, "r.bit", "PR1-S1", 11);
    const std::string a = VondraBitstream(dir, "a.bit", 8);
    const std::string b = VondraBitstream(dir, "b.bit", 9);
    std::vector<std::string> args{"-oft", "-merge", "-if", r, a, b, "-of", dir.File("m.mcs")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    InProcessRun run;
    prwtest::RunInProcess(run, args, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    // One device for each input, in the order of {r, a, b}: the Rovip part first, then PRV-S1
    // twice for the two chained files.
    std::vector<DeviceInfo*> devices{&prwtest::Device("PR1-S1"), &prwtest::Device("PRV-S1"), &prwtest::Device("PRV-S1")};
    std::vector<CEncryptionKeyMode> keys;
    const std::string direct = dir.File("direct.mcs");
    ASSERT_GE(XFPObjectFactory::MergeBitstream(devices, {r, a, b}, dir.File("d.log").c_str(), direct.c_str(), nullptr,
                                               "Intel Hex", false, c.dout, &keys, "Promwright V2.48 Encryption"),
              0);
    EXPECT_EQ(prwtest::ReadBytes(dir.File("m.mcs")), prwtest::ReadBytes(direct));
    EXPECT_EQ(run.ui.Has(Kind::Information, "Vondra Output: QOUT"), !c.dout);
}

INSTANTIATE_TEST_SUITE_P(Pins, VondraMerges,
                         ::testing::Values(PinCase{"Dout", {}, true},
                                           PinCase{"Qout", {"-vondra_output_pin", "qout"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Vondra, CascadeOfThreeIsXfpCodecsOwn)
{
    // Both files carry the time they were written; one clock for both.
    platform::VirtualClock clock(1767225600);
    platform::ScopedClock scoped(clock);
    Scratch dir;
    const std::string in = VondraBitstream(dir, "in.bit", 10);
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-cascade", "-if", in, "-count", "3", "-of", dir.File("c.mcs")}, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    const std::vector<std::string> direct{dir.File("d.mcs"), dir.File("d_2.mcs"), dir.File("d_3.mcs")};
    ASSERT_GE(XFPObjectFactory::CascadeBitstream(prwtest::Device("PRV-S1"), in.c_str(), dir.File("d.log").c_str(),
                                                 direct, "Intel Hex", false),
              0);
    // The program gets one -of name and numbers the later files from it: c.mcs, c_2.mcs, c_3.mcs.
    // The direct call has its three names spelled out, and pairs are compared by index.
    const std::vector<std::string> ours{dir.File("c.mcs"), dir.File("c_2.mcs"), dir.File("c_3.mcs")};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(prwtest::ReadBytes(ours[i]), prwtest::ReadBytes(direct[i])) << ours[i];
}

} // namespace
