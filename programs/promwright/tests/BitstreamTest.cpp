#include <gtest/gtest.h>

#include <filesystem>

#include "base/BLog.h"
#include "bitstream/XFPBitstreamFile.h"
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
    const std::string bit = prwtest::MakeBitstream(dir, "n.bit", "PR1-S1", 11);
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
    std::vector<std::string> args; // "@b" a bitstream of a Rovip device
    int code;
    Kind kind;
    const char* message;
};

class BitstreamFailures : public ::testing::TestWithParam<BitFail> {};

TEST_P(BitstreamFailures, RefuseWithTheirCodeAndLeaveTheOlderOutput)
{
    Scratch dir;
    const std::string bit = prwtest::MakeBitstream(dir, "b.bit", "PR1-S1", 12);
    const std::string out = dir.File("out.mcs");
    prwtest::WriteBytes(out, {'o', 'l', 'd'});
    std::vector<std::string> args{"-of", out};
    for (const std::string& a : GetParam().args)
        args.push_back(a == "@b" ? bit : a);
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
        // A format this build does not hold leaves the handler without one,
        // so the run fails rather than writing another kind.
        BitFail{"SplitNotBuilt", {"-oft", "-split", "-if", "@b", "-dev", "PRN-S1"}, -29, Kind::Warning,
                "Failed to generate bitstream.  Please check the input file(s) and device selection."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
