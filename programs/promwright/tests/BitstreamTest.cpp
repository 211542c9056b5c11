#include <gtest/gtest.h>

#include <filesystem>

#include "base/BLog.h"
#include "bitstream/XFPBitstreamFile.h"
#include "bitstream/XFPObjectFactory.h"
#include "platform/system/Clock.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"

namespace {

using prwtest::Bytes;
using prwtest::InProcessRun;
using prwtest::Scratch;
using Kind = promwright::PromwrightUi::Kind;

// The bitstream's header comment and its data bytes, as the file holds them.
void Split(const std::string& path, Bytes& comment, Bytes& data)
{
    XFPBitstreamFile file;
    ASSERT_GE(file.OpenFile(path.c_str()), 0);
    std::string text;
    file.GetComment(text, &comment);
    file.SetToBeginningOfData();
    data.clear();
    for (int b = file.GetByte(); b >= 0; b = file.GetByte())
        data.push_back(static_cast<unsigned char>(b));
}

// A bitstream whose header names a device no database holds.
std::string Anonymous(const Scratch& dir)
{
    const std::string bit = prwtest::MakeBitstream(dir, "anon.bit", "PR1-S1", 21);
    Bytes bytes = prwtest::ReadBytes(bit);
    const std::string from = "PR1-S1";
    for (size_t i = 0; i + from.size() <= bytes.size(); ++i)
        if (std::equal(from.begin(), from.end(), bytes.begin() + static_cast<long>(i)))
            std::copy_n("ZZ9-Q9", from.size(), bytes.begin() + static_cast<long>(i));
    prwtest::WriteBytes(bit, bytes);
    return bit;
}

struct HexCase {
    const char* name;
    const char* keyword;
    const char* extension;
    const char* srec;
    const char* objcopy;
};

class SingleHex : public ::testing::TestWithParam<HexCase> {};

TEST_P(SingleHex, ANarvBitstreamIsItsBytesWithTheHeaderBlanked)
{
    if (!prwtest::HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat missing";
    const HexCase& c = GetParam();
    Scratch dir;
    const std::string bit = prwtest::RenamedBitstream(dir, "n.bit", "PRN-S1", 11);
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", c.keyword, "-if", bit, "-dev", "PRN-S1"}, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    const std::string out = dir.File(std::string("n") + c.extension);
    ASSERT_TRUE(std::filesystem::exists(out)) << run.ui.Texts(Kind::Information);
    Bytes comment, data;
    Split(bit, comment, data);
    Bytes expected(comment.size(), 0xFF);
    expected.insert(expected.end(), data.begin(), data.end());
    // Without -mirror each byte is written bit-reversed.
    EXPECT_EQ(prwtest::SrecImage(out, c.srec, dir), prwtest::Mirrored(expected));
    if (c.objcopy) {
        EXPECT_EQ(prwtest::ObjcopyImage(out, c.objcopy, dir), prwtest::Mirrored(expected));
    }
    EXPECT_EQ(prwtest::Hex2BinImage(out, dir), expected);
}

INSTANTIATE_TEST_SUITE_P(Values, SingleHex,
                         ::testing::Values(HexCase{"Intel", "-int", ".mcs", "-Intel", "ihex"},
                                           HexCase{"Motorola", "-MOT", ".exo", "-Motorola", "srec"},
                                           HexCase{"Tektronix", "-xtek", ".xtek", "-Tektronix_Extended", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SingleHexUnknown, ADeviceOfNoKnownFamilyKeepsTheHeaderAndMirrorKeepsTheBitOrder)
{
    if (!prwtest::HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat missing";
    Scratch dir;
    const std::string bit = Anonymous(dir);
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-int", "-if", bit, "-mirror", "-of", dir.File("a.hex")}, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    EXPECT_TRUE(run.ui.Has(Kind::Warning, "Changing output file extension from .hex to .mcs."));
    EXPECT_TRUE(run.ui.Has(Kind::Information, "Bit Mirror: ON"));
    Bytes comment, data;
    Split(bit, comment, data);
    Bytes expected = comment;
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(prwtest::SrecImage(dir.File("a.mcs"), "-Intel", dir), expected);
    EXPECT_EQ(prwtest::Hex2BinImage(dir.File("a.mcs"), dir), prwtest::Mirrored(expected));
}

struct BitFail {
    const char* name;
    std::vector<std::string> args; // "@b" a bitstream of a Rovip device, "@b2" of a Rovip2 one
    int code;
    Kind kind;
    const char* message;
};

class BitstreamFailures : public ::testing::TestWithParam<BitFail> {};

TEST_P(BitstreamFailures, RefuseWithTheirCodeAndLeaveTheOlderOutput)
{
    Scratch dir;
    const std::string bit = prwtest::MakeBitstream(dir, "b.bit", "PR1-S1", 12);
    const std::string bit2 = prwtest::MakeBitstream(dir, "b2.bit", "PR2-S1", 13);
    const std::string out = dir.File("out.mcs");
    prwtest::WriteBytes(out, {'o', 'l', 'd'});
    std::vector<std::string> args{"-of", out};
    for (const std::string& a : GetParam().args)
        args.push_back(a == "@b" ? bit : a == "@b2" ? bit2 : a);
    InProcessRun run;
    prwtest::RunInProcess(run, args, dir);
    EXPECT_EQ(run.code, GetParam().code);
    EXPECT_TRUE(run.ui.Has(GetParam().kind, GetParam().message))
        << run.ui.Texts(Kind::Error) << "|" << run.ui.Texts(Kind::Warning);
    EXPECT_EQ(prwtest::ReadText(out), "old");
}

INSTANTIATE_TEST_SUITE_P(
    Values, BitstreamFailures,
    ::testing::Values(
        BitFail{"NoInput", {"-oft", "-int"}, -24, Kind::Error, "Input data file was not specified."},
        BitFail{"MissingInput", {"-oft", "-int", "-if", "/none/b.bit"}, -6, Kind::Error, "File /none/b.bit does not exists."},
        BitFail{"BadFrequency", {"-oft", "-pcm", "-if", "@b", "-frequency", "2.5MHz"}, -24, Kind::Error,
                "2.5MHz MHz is an invalid frequency."},
        BitFail{"BadCompression", {"-oft", "-pcm", "-if", "@b", "-compress", "maybe"}, -24, Kind::Error,
                "maybe is an invalid compression value."},
        BitFail{"BadType", {"-oft", "-pcm", "-if", "@b", "-type", "x"}, -24, Kind::Error, "x is an unsupported type."},
        // A device of the same geometry is still not the one the bitstream was made for.
        BitFail{"AnotherDevice", {"-oft", "-int", "-if", "@b", "-dev", "PRN-S1"}, -23, Kind::Error,
                "The device PRN-S1 does not match the device of the file "}),
    [](const auto& info) { return std::string(info.param.name); });

// The output's name on the command line: the format's extension replaces
// another or is added, and without -of the input's name with it, which is
// refused when that is the input itself.
TEST(BitstreamOutputName, TakesTheFormatsExtensionAndIsNeverTheInput)
{
    Scratch dir;
    const std::string bit = prwtest::MakeBitstream(dir, "b.bit", "PR1-S1", 14);
    const prwtest::Bytes before = prwtest::ReadBytes(bit);
    InProcessRun added;
    prwtest::RunInProcess(added, {"-oft", "-int", "-if", bit, "-of", dir.File("out")}, dir);
    EXPECT_EQ(added.code, 0) << added.ui.Texts(Kind::Warning);
    EXPECT_TRUE(added.ui.Has(Kind::Warning, "Adding extension .mcs to output file.")) << added.ui.Texts(Kind::Warning);
    EXPECT_TRUE(std::filesystem::exists(dir.File("out.mcs")));

    InProcessRun itself;
    prwtest::RunInProcess(itself, {"-oft", "-pcm", "-if", bit}, dir);
    // Refused before anything is written, as every converter refuses it.
    EXPECT_EQ(itself.code, -6) << itself.ui.Texts(Kind::Error) << "|" << itself.ui.Texts(Kind::Warning);
    EXPECT_TRUE(itself.ui.Has(Kind::Error, "Output file " + bit + " is the input file.")) << itself.ui.Texts(Kind::Error);
    EXPECT_EQ(prwtest::ReadBytes(bit), before);
}

struct RovipCase {
    const char* name;
    std::vector<std::string> options;
    const char* type;     // the library's output type
    const char* output;   // the output file's name
    bool mirror;
    const char* frequency; // null: the input's
    eSecure secure;
};

class RovipSingles : public ::testing::TestWithParam<RovipCase> {};

TEST_P(RovipSingles, AreByteForByteTheLibrarysOwnConversion)
{
    const RovipCase& c = GetParam();
    Scratch dir;
    platform::VirtualClock clock(1767225600);
    platform::ScopedClock scoped(clock);
    const std::string bit = prwtest::MakeBitstream(dir, "r.bit", "PR1-S1", 31);
    std::vector<std::string> args{"-if", bit, "-of", dir.File(c.output)};
    args.insert(args.end(), c.options.begin(), c.options.end());
    InProcessRun run;
    prwtest::RunInProcess(run, args, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    const std::string direct = dir.File(std::string("direct_") + c.output);
    const std::string log = dir.File("direct.log");
    ASSERT_EQ(XFPObjectFactory::GenerateBitstreamFile(prwtest::Device("PR1-S1"), bit.c_str(), log.c_str(), c.type,
                                                      direct.c_str(), "Promwright V2.48 Encryption", "Program", c.mirror,
                                                      eCompressLeave, c.secure, eIgnoreIDLeave, c.frequency, "PR1-S1-TQ144"),
              0)
        << prwtest::ReadText(log);
    EXPECT_EQ(prwtest::ReadBytes(dir.File(c.output)), prwtest::ReadBytes(direct));
}

INSTANTIATE_TEST_SUITE_P(
    Values, RovipSingles,
    ::testing::Values(RovipCase{"Binary", {"-oft", "-pcm"}, "Bitstream Binary", "o.bit", false, nullptr, eSecureLeave},
                      RovipCase{"Ascii", {"-oft", "-pcm", "-type", "A"}, "Bitstream ASCII", "o.rbt", false, nullptr,
                                eSecureLeave},
                      RovipCase{"IntelMirrored", {"-oft", "-int", "-mirror"}, "Intel Hex", "o.mcs", true, nullptr,
                                eSecureLeave},
                      RovipCase{"FrequencyAndSecure", {"-oft", "-pcm", "-frequency", "2.5", "-secure", "on"},
                                "Bitstream Binary", "o.bit", false, "2.5 MHz", eSecureOn}),
    [](const auto& info) { return std::string(info.param.name); });

// A configuration, its readback and its mask written as one ISC file become
// the three bitstreams again, data for data: by the library's conversion for
// the Rovip family, through the model for Rovip2.
class IscInputs : public ::testing::TestWithParam<const char*> {};

TEST_P(IscInputs, GiveBackTheBitstreamOfEachOperation)
{
    const char* device = GetParam();
    Scratch dir;
    const std::string bit = prwtest::MakeBitstream(dir, "d.bit", device, 41);
    const std::string rbk = prwtest::MakeBitstream(dir, "d.rbk", device, 42, "Bitstream Binary", nullptr, "Read");
    const std::string msk = prwtest::MakeBitstream(dir, "d.msk", device, 43, "Bitstream Binary", nullptr, "Read_Mask");
    const std::string isc = dir.File("d.isc");
    InProcessRun written;
    prwtest::RunInProcess(written, {"-oft", "-isc", "-if", bit, rbk, msk, "-of", isc}, dir);
    ASSERT_EQ(written.code, 0) << written.ui.Texts(Kind::Error) << written.ui.Texts(Kind::Warning);
    const struct {
        const char* op;
        const char* report;
        const std::string& original;
        const char* output;
    } ops[] = {{"p", "Operation: Program", bit, "o.bit"},
               {"R", "Operation: Read Back", rbk, "o.rbk"},
               {"rm", "Operation: Read Back Mask", msk, "o.msk"}};
    for (const auto& o : ops) {
        InProcessRun run;
        prwtest::RunInProcess(run, {"-oft", "-pcm", "-if", isc, "-op", o.op, "-of", dir.File(o.output)}, dir);
        ASSERT_EQ(run.code, 0) << o.op << ": " << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
        EXPECT_TRUE(run.ui.Has(Kind::Information, o.report)) << run.ui.Texts(Kind::Information);
        Bytes comment, expected, got;
        Split(o.original, comment, expected);
        Split(dir.File(o.output), comment, got);
        EXPECT_EQ(got, expected) << o.op;
    }
}

INSTANTIATE_TEST_SUITE_P(Families, IscInputs, ::testing::Values("PR1-S1", "PR2-S1"),
                         [](const auto& info) { return std::string(info.param).substr(0, 3); });

} // namespace
