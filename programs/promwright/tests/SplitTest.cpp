#include <gtest/gtest.h>

#include <filesystem>

#include "bitstream/XFPBitstreamFile.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"

namespace {

using prwtest::Bytes;
using prwtest::InProcessRun;
using prwtest::Scratch;
using Kind = promwright::PromwrightUi::Kind;

// A bitstream's image as the split writes it: its comment as 0xFF bytes,
// then its data.
Bytes SplitImage(const std::string& path)
{
    XFPBitstreamFile file;
    EXPECT_GE(file.OpenFile(path.c_str()), 0);
    std::string text;
    Bytes comment;
    file.GetComment(text, &comment);
    file.SetToBeginningOfData();
    Bytes image(comment.size(), 0xFF);
    for (int b = file.GetByte(); b >= 0; b = file.GetByte())
        image.push_back(static_cast<unsigned char>(b));
    return image;
}

TEST(Split, CutsTheImageIntoPiecesOfTheSizeEachReadBackFromAddressZero)
{
    if (!prwtest::HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat missing";
    Scratch dir;
    const std::string bit = prwtest::MakeBitstream(dir, "big.bit", "PR1-S2", 90);
    const Bytes image = SplitImage(bit);
    ASSERT_GT(image.size(), 3u * 32768);
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-split", "-if", bit, "-size", "32", "-of", dir.File("s.mcs")}, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    EXPECT_TRUE(run.ui.Has(Kind::Information, "Intel Hex Split successful.  The following files were generated:\n\n"
                                                  + dir.File("s.mcs") + "\n"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("s_4.mcs"))) << "four pieces of 32 KB at most";
    Bytes joined;
    for (int k = 0; k * 32768 < static_cast<int>(image.size()); ++k) {
        const std::string piece = k == 0 ? dir.File("s.mcs") : dir.File("s_" + std::to_string(k) + ".mcs");
        ASSERT_TRUE(std::filesystem::exists(piece)) << piece;
        const Bytes bytes = prwtest::SrecImage(piece, "-Intel", dir);
        EXPECT_LE(bytes.size(), 32768u);
        joined.insert(joined.end(), bytes.begin(), bytes.end());
    }
    EXPECT_EQ(joined, prwtest::Mirrored(image));
}

TEST(Split, ASetThatCannotBeWrittenWholeLeavesTheOlderSetAsItWas)
{
    Scratch dir;
    const std::string bit = prwtest::MakeBitstream(dir, "big.bit", "PR1-S2", 91);
    for (const char* name : {"s.mcs", "s_1.mcs"})
        prwtest::WriteBytes(dir.File(name), {'o', 'l', 'd'});
    // The third piece's name is taken by a folder.
    std::filesystem::create_directory(dir.File("s_2.mcs"));
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-split", "-if", bit, "-size", "32", "-of", dir.File("s.mcs")}, dir);
    EXPECT_EQ(run.code, -29);
    EXPECT_TRUE(run.ui.Has(Kind::Warning, "An error occurred while splitting the bitstream file."));
    EXPECT_EQ(prwtest::ReadText(dir.File("s.mcs")), "old");
    EXPECT_EQ(prwtest::ReadText(dir.File("s_1.mcs")), "old");
    EXPECT_FALSE(std::filesystem::exists(dir.File("s_3.mcs")));
}

TEST(Split, AnIscOfTheRubo1FamilyIsTheModelOfTheOperation)
{
    if (!prwtest::HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat missing";
    Scratch dir;
    const std::string isc = prwtest::MakeIsc(dir, "r.isc", "PRB-S1", 92);
    InProcessRun split, single;
    prwtest::RunInProcess(split, {"-oft", "-split", "-if", isc, "-dev", "PRB-S1", "-size", "4096", "-op", "rm", "-of",
                                  dir.File("split.mcs")},
                          dir);
    ASSERT_EQ(split.code, 0) << split.ui.Texts(Kind::Error) << split.ui.Texts(Kind::Warning);
    EXPECT_TRUE(split.ui.Has(Kind::Information, "Operation: Read Mask"));
    prwtest::RunInProcess(single,
                          {"-oft", "-int", "-if", isc, "-dev", "PRB-S1", "-op", "RM", "-of", dir.File("single.mcs")}, dir);
    ASSERT_EQ(single.code, 0);
    EXPECT_EQ(prwtest::SrecImage(dir.File("split.mcs"), "-Intel", dir),
              prwtest::SrecImage(dir.File("single.mcs"), "-Intel", dir));
}

// A Glimbo JEDEC file goes through a temporary ISC file into the image
// the single hex format writes of it; one the conversion refuses names the
// output that could not be made.
TEST(Split, AGlimboJedecIsItsConfigurationAndAFailedConversionNamesTheOutput)
{
    if (!prwtest::HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat missing";
    Scratch dir;
    const std::string jed = dir.File("g.jed");
    prwtest::MakeIsc(dir, "g.isc", "PRG-S1", 95, &jed);
    if (!std::filesystem::exists(jed))
        GTEST_SKIP() << "no JEDEC file for the Glimbo device";
    InProcessRun split, single;
    prwtest::RunInProcess(split, {"-oft", "-split", "-if", jed, "-dev", "PRG-S1", "-size", "4096", "-of",
                                  dir.File("split.mcs")},
                          dir);
    ASSERT_EQ(split.code, 0) << split.ui.Texts(Kind::Error) << split.ui.Texts(Kind::Warning);
    prwtest::RunInProcess(single, {"-oft", "-int", "-if", jed, "-dev", "PRG-S1", "-op", "P", "-of",
                                   dir.File("single.mcs")},
                          dir);
    ASSERT_EQ(single.code, 0) << single.ui.Texts(Kind::Warning);
    EXPECT_EQ(prwtest::SrecImage(dir.File("split.mcs"), "-Intel", dir),
              prwtest::SrecImage(dir.File("single.mcs"), "-Intel", dir));

    std::string text = prwtest::ReadText(jed);
    const size_t end = text.rfind('*');
    ASSERT_NE(end, std::string::npos);
    text.insert(end + 1, "\nL99999999 1*");
    const std::string bad = dir.File("bad.jed");
    prwtest::WriteBytes(bad, Bytes(text.begin(), text.end()));
    InProcessRun failed;
    prwtest::RunInProcess(failed, {"-oft", "-split", "-if", bad, "-dev", "PRG-S1", "-size", "4096", "-of",
                                   dir.File("bad.mcs")},
                          dir);
    EXPECT_EQ(failed.code, -29) << failed.ui.Texts(Kind::Error) << failed.ui.Texts(Kind::Warning);
    EXPECT_TRUE(failed.ui.Has(Kind::Warning, "Failed to generate file " + dir.File("bad.mcs") + ".\n"))
        << failed.ui.Texts(Kind::Warning);
    EXPECT_FALSE(failed.ui.Has(Kind::Warning, "to temporary ISC data file."));
    EXPECT_FALSE(std::filesystem::exists(dir.File("bad.mcs")));
}

struct Refusal {
    const char* name;
    std::vector<std::string> args; // "@b" a Rovip bitstream, "@i" a Rubo1 ISC
    const char* message;
};

class SplitRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(SplitRefusals, EndWithWrongArgumentAndWriteNothing)
{
    Scratch dir;
    const std::string bit = prwtest::MakeBitstream(dir, "b.bit", "PR1-S1", 93);
    const std::string isc = prwtest::MakeIsc(dir, "i.isc", "PRB-S1", 94);
    std::vector<std::string> args;
    for (const std::string& a : GetParam().args)
        args.push_back(a == "@b" ? bit : a == "@i" ? isc : a);
    args.insert(args.end(), {"-of", dir.File("o.mcs")});
    InProcessRun run;
    prwtest::RunInProcess(run, args, dir);
    EXPECT_EQ(run.code, -24);
    EXPECT_TRUE(run.ui.Has(Kind::Error, GetParam().message)) << run.ui.Texts(Kind::Error);
    EXPECT_FALSE(std::filesystem::exists(dir.File("o.mcs")));
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, SplitRefusals,
    ::testing::Values(Refusal{"NoSize", {"-oft", "-split", "-if", "@b"}, "Failed to locate the -size parameter."},
                      Refusal{"SizeNotPowerOfTwo", {"-oft", "-split", "-if", "@b", "-size", "1000"},
                              "Split size 1000 is invalid.  Must be a power of 2 from the range 2-4096."},
                      Refusal{"BadFormat", {"-oft", "-split", "-if", "@b", "-size", "2", "-format", "bin"},
                              "bin is an unsupported format."},
                      Refusal{"Rubo1WithoutOperation", {"-oft", "-split", "-if", "@i", "-dev", "PRB-S1", "-size", "2"},
                              "Missing operation"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
