#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/BLog.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPFrameModel.h"
#include "bitstream/XFPObjectFactory.h"
#include "devicedb/DeviceList.h"
#include "platform/system/Clock.h"
#include "programs/promwright/app/Documents.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/formats/CBitstreamDevice.h"
#include "programs/promwright/formats/CFormatCascade.h"
#include "programs/promwright/generators/CGenerateBitstream.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"

namespace {

using prwtest::Bytes;
using prwtest::InProcessRun;
using prwtest::Scratch;
using Kind = promwright::PromwrightUi::Kind;

std::vector<std::string> Names(const Scratch& dir, const char* stem, int n, const char* ext)
{
    std::vector<std::string> names{dir.File(std::string(stem) + ext)};
    for (int k = 2; k <= n; ++k)
        names.push_back(dir.File(std::string(stem) + "_" + std::to_string(k) + ext));
    return names;
}

struct CascadeCase {
    const char* name;
    const char* device;
    const char* count;
};

class Cascades : public ::testing::TestWithParam<CascadeCase> {};

TEST_P(Cascades, WriteTheImagesXfpCodecWritesForTheCount)
{
    // Both files carry the time they were written; one clock for both.
    platform::VirtualClock clock(1767225600);
    platform::ScopedClock scoped(clock);
    if (!prwtest::HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat missing";
    const CascadeCase& c = GetParam();
    Scratch dir;
    const std::string bit = prwtest::MakeBitstream(dir, "in.bit", c.device, 100);
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-cascade", "-if", bit, "-count", c.count, "-of", dir.File("c.mcs")}, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    const int n = std::stoi(c.count);
    const auto names = Names(dir, "c", n, ".mcs");
    const auto direct = Names(dir, "d", n, ".mcs");
    ASSERT_GE(XFPObjectFactory::CascadeBitstream(prwtest::Device(c.device), bit.c_str(), dir.File("d.log").c_str(),
                                                 direct, "Intel Hex", false),
              0);
    // The images are staged privately; the log names the files they become.
    const std::string log = prwtest::ReadText(dir.File("d.log"));
    EXPECT_EQ(log.find("tarkon-prom."), std::string::npos) << log;
    std::string listed = "Bitstream cascade successful.  The following files were generated:\n\n";
    for (int i = 0; i < n; ++i) {
        EXPECT_NE(log.find("File " + direct[i] + " is "), std::string::npos) << log;
        EXPECT_EQ(prwtest::ReadBytes(names[i]), prwtest::ReadBytes(direct[i])) << names[i];
        EXPECT_FALSE(prwtest::SrecImage(names[i], "-Intel", dir).empty());
        listed += names[i] + "\n";
    }
    EXPECT_TRUE(run.ui.Has(Kind::Information, listed)) << run.ui.Texts(Kind::Information);
    EXPECT_FALSE(std::filesystem::exists(dir.File("c_" + std::to_string(n + 1) + ".mcs")));
}

INSTANTIATE_TEST_SUITE_P(Handlers, Cascades,
                         ::testing::Values(CascadeCase{"RovipThree", "PR1-S1", "3"}, CascadeCase{"RovipEight", "PR1-S1", "8"},
                                           CascadeCase{"Rovip2Two", "PR2-S1", "2"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MergeCascade, IsTheMergeCascadeXfpCodecWrites)
{
    // Both files carry the time they were written; one clock for both.
    platform::VirtualClock clock(1767225600);
    platform::ScopedClock scoped(clock);
    Scratch dir;
    const std::string a = prwtest::MakeBitstream(dir, "a.bit", "PR1-S1", 101);
    const std::string b = prwtest::MakeBitstream(dir, "b.bit", "PR1-S1", 102);
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-merge-cascade", "-if", a, b, "-count", "2", "-format", "motorola", "-of",
                                dir.File("m.exo")},
                          dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    EXPECT_TRUE(run.ui.Has(Kind::Information, "Format: Merge Cascade Motorola Hex")) << run.ui.Texts(Kind::Information);
    EXPECT_TRUE(run.ui.Has(Kind::Status, "Generating Merge-Cascade Motorola Hex.....")) << run.ui.Texts(Kind::Status);
    std::vector<DeviceInfo*> devices{&prwtest::Device("PR1-S1"), &prwtest::Device("PR1-S1")};
    const auto direct = Names(dir, "d", 2, ".exo");
    ASSERT_GE(XFPObjectFactory::MergeCascadeBitstream(devices, {a, b}, dir.File("d.log").c_str(), direct, nullptr,
                                                      "Motorola Hex", false, nullptr),
              0);
    const auto names = Names(dir, "m", 2, ".exo");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(prwtest::ReadBytes(names[i]), prwtest::ReadBytes(direct[i])) << names[i];
}

struct Failure {
    const char* name;
    std::vector<std::string> args; // "@a" a Rovip bitstream, "@u" one of a device the database lacks
    int code;
    Kind kind;
    const char* message;
    const char* logged = nullptr; // the cause the log gives
};

class CascadeFailures : public ::testing::TestWithParam<Failure> {};

TEST_P(CascadeFailures, EndWithTheirCodeAndWriteNothing)
{
    const Failure& c = GetParam();
    Scratch dir;
    const std::string a = prwtest::MakeBitstream(dir, "a.bit", "PR1-S1", 103);
    std::vector<std::string> args;
    for (const std::string& x : c.args)
        args.push_back(x == "@a"    ? a
                       : x == "@b2" ? prwtest::MakeBitstream(dir, "b2.bit", "PR2-S1", 106)
                       : x == "@u"  ? TARKON_SOURCE_DIR "/fuzz/seeds/bitconv/RK2-T8.bit"
                                    : x);
    args.insert(args.end(), {"-of", dir.File("o.mcs")});
    InProcessRun run;
    prwtest::RunInProcess(run, args, dir);
    EXPECT_EQ(run.code, c.code);
    EXPECT_TRUE(run.ui.Has(c.kind, c.message)) << run.ui.Texts(Kind::Error) << "|" << run.ui.Texts(Kind::Warning);
    EXPECT_FALSE(std::filesystem::exists(dir.File("o.mcs")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("o_2.mcs")));
    if (c.logged) {
        EXPECT_NE(prwtest::ReadText(dir.File("config/state/promwright.log")).find(c.logged), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, CascadeFailures,
    ::testing::Values(
        Failure{"NoCount", {"-oft", "-cascade", "-if", "@a"}, -24, Kind::Error, "Failed to locate the -count parameter."},
        Failure{"CountNine", {"-oft", "-cascade", "-if", "@a", "-count", "9"}, -24, Kind::Error,
                "Cascade size 9 is invalid.  Size must be between 2 and 8."},
        Failure{"MergeCountNine", {"-oft", "-merge-cascade", "-if", "@a", "@a", "-count", "9"}, -24, Kind::Error,
                "Cascade size must be between 2 and 8."},
        Failure{"MergeOneInput", {"-oft", "-merge-cascade", "-if", "@a", "-count", "2"}, -24, Kind::Error,
                "At least two bitstreams are required to merge-cascade."},
        Failure{"UnknownDevice", {"-oft", "-cascade", "-if", "@u", "-count", "2"}, -24, Kind::Error,
                "The output file type -cascade is not supported for a device that is not in the device database."},
        // The Rovip2 template has a PROM setting for two flashes only: a
        // larger count is refused before anything is built.
        Failure{"Rovip2CountThree", {"-oft", "-cascade", "-if", "@b2", "-count", "3"}, -24, Kind::Error,
                "Cascade size 3 is invalid.  Size must be between 2 and 2."},
        Failure{"Rovip2MergeCountFive", {"-oft", "-merge-cascade", "-if", "@b2", "@b2", "-count", "5"}, -24,
                Kind::Error, "Cascade size must be between 2 and 2."},
        Failure{"MergeFrequencyWithUnit", {"-oft", "-merge-cascade", "-if", "@a", "@a", "-frequency", "2.5MHz"}, -24,
                Kind::Error, "2.5MHz MHz is an invalid frequency."}),
    [](const auto& info) { return std::string(info.param.name); });

// Merge-cascade takes inputs of the Rovip and Rovip2 families only: another
// is refused as it opens, naming the families, and one already open goes
// when the format is chosen.
TEST(MergeCascade, TakesOnlyRovipFamiliesAndDropsAnotherWhenChosen)
{
    Scratch dir;
    const std::string a = prwtest::MakeBitstream(dir, "a.bit", "PR1-S1", 104);
    const std::string n = prwtest::RenamedBitstream(dir, "n.bit", "PRN-S1", 105);
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-merge-cascade", "-if", a, n, "-count", "2", "-of", dir.File("o.mcs")}, dir);
    EXPECT_EQ(run.code, -24);
    EXPECT_TRUE(run.ui.Has(Kind::Warning, "Merge-Cascade only supports devices from the following families: \n\n"))
        << run.ui.Texts(Kind::Warning);
    EXPECT_TRUE(run.ui.Has(Kind::Warning, "\nBrenvokRovip\n")) << run.ui.Texts(Kind::Warning);
    EXPECT_FALSE(std::filesystem::exists(dir.File("o.mcs")));

    promwright::RecordingUi ui;
    PromwrightMainWindow window{ui};
    prwtest::GiveProgramDatabase(window);
    CGenerateBitstream generator(&window);
    ASSERT_NE(generator.OpenInputFile(a.c_str()), nullptr);
    generator.GetDeviceHandler()->GetFormatItem()->SetValue("Intel Hex Merge");
    ASSERT_NE(generator.OpenInputFile(n.c_str()), nullptr) << ui.Texts(Kind::Warning);
    generator.GetDeviceHandler()->GetFormatItem()->SetValue("Intel Hex Merge Cascade");
    ASSERT_EQ(generator.GetInputFileCount(), 1);
    EXPECT_EQ(generator.GetInputFile(0)->GetName(), a);
    const std::string removed =
        "Removing file " + n + " because it does not target Rovik/Rovip or Rovik2/Rovip2 devices.\n";
    EXPECT_TRUE(ui.Has(Kind::Warning, removed)) << ui.Texts(Kind::Warning);
    EXPECT_TRUE(ui.Has(Kind::Status, removed));
}

TEST(CascadeNames, TakeTheKindsExtensionAndStayInTheOutputsFolder)
{
    promwright::RecordingUi ui;
    PromwrightMainWindow window{ui};
    prwtest::GiveProgramDatabase(window);
    CGenerateBitstream generator(&window);
    auto h = generator.CreateDeviceHandler("BrenvokRovip", "Intel Hex");
    CFormatCascade motorola(h.get(), "Motorola Hex Cascade", 8);
    EXPECT_EQ(motorola.OutputNames("out", 2), (std::vector<std::string>{"out", "out_2.exo"}));
    EXPECT_EQ(motorola.OutputNames("/tmp/a.b/out", 3),
              (std::vector<std::string>{"/tmp/a.b/out", "/tmp/a.b/out_2.exo", "/tmp/a.b/out_3.exo"}));
    CFormatCascade intel(h.get(), "Intel Hex Cascade", 2);
    EXPECT_EQ(intel.OutputNames("board.mcs", 3),
              (std::vector<std::string>{"board.mcs", "board_2.mcs", "board_3.mcs"}));
    EXPECT_EQ(intel.GetSizeItem()->GetChoiceCount(), 0) << "a largest size of 2 offers no choices";
    EXPECT_EQ(intel.GetSizeItem()->GetValue(), "2");
}

} // namespace

namespace {

// The model's bytes in stream order, and how many of them lead up to the
// end of the Control Register 0 frame, which every PROM of a cascade gets.
Bytes StreamOf(const XFPBitstreamModel& model, std::size_t& common)
{
    Bytes bytes;
    common = 0;
    for (const auto& frame : model.GetFrameModel()) {
        for (const auto& c : frame->GetComponentModel())
            bytes.insert(bytes.end(), c->GetData().begin(), c->GetData().end());
        const int last = frame->GetComponentCount() - 1;
        if (common == 0 && last >= 0 &&
            std::string(frame->GetComponent(last)->GetComponentName()) == "Control Register 0")
            common = bytes.size();
    }
    return bytes;
}

bool BitOf(const Bytes& bytes, std::size_t bit)
{
    return ((bytes[bit / 8] >> (7 - bit % 8)) & 1) != 0;
}

TEST(Cascade, ThreeImagesDeinterleaveIntoTheInputBitstream)
{
    if (!prwtest::HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat missing";
    Scratch dir;
    const std::string bit = prwtest::MakeBitstream(dir, "in.bit", "PR1-S1", 103);
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-cascade", "-if", bit, "-count", "3", "-of", dir.File("c.mcs")}, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);

    // The input as the cascade sends it: its model told of three PROMs.
    XFPBitstreamModel model;
    BLog log;
    ASSERT_GE(XFPObjectFactory::CreateConfigBitstreamModel(model, prwtest::Device("PR1-S1"), log, bit.c_str(), nullptr,
                                                           nullptr),
              0);
    ASSERT_GE(model.SetSPIFlashSize(3, true), 0);
    std::size_t common = 0;
    const Bytes stream = StreamOf(model, common);
    ASSERT_GT(common, 0u);
    ASSERT_LT(common, stream.size());

    std::vector<Bytes> images;
    for (const std::string& name : Names(dir, "c", 3, ".mcs")) {
        images.push_back(prwtest::Hex2BinImage(name, dir));
        EXPECT_EQ(prwtest::SrecImage(name, "-Intel", dir), prwtest::Mirrored(images.back())) << name;
        ASSERT_GE(images.back().size(), common) << name;
        EXPECT_EQ(Bytes(images.back().begin(), images.back().begin() + static_cast<long>(common)),
                  Bytes(stream.begin(), stream.begin() + static_cast<long>(common)))
            << name << " starts with the whole stream up to Control Register 0";
    }
    // After that, bit k of the stream is in PROM k mod 3; each PROM's last
    // byte is filled with ones.
    const std::size_t bits = (stream.size() - common) * 8;
    Bytes joined(common);
    std::copy_n(stream.begin(), common, joined.begin());
    joined.resize(stream.size(), 0);
    for (std::size_t k = 0; k < bits; ++k) {
        const Bytes& image = images[k % 3];
        const std::size_t at = common * 8 + k / 3;
        ASSERT_LT(at / 8, image.size()) << "PROM " << k % 3 << " ends early";
        if (BitOf(image, at))
            joined[common + k / 8] |= static_cast<unsigned char>(0x80 >> (k % 8));
    }
    EXPECT_EQ(joined, stream);
    // The interleaved part is the input file's own last bytes, untouched.
    const Bytes file = prwtest::ReadBytes(bit);
    const long tail = static_cast<long>(stream.size() - common);
    ASSERT_GE(static_cast<long>(file.size()), tail);
    EXPECT_EQ(Bytes(joined.begin() + static_cast<long>(common), joined.end()), Bytes(file.end() - tail, file.end()));
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t own = (bits + 2 - i) / 3;
        EXPECT_EQ(images[i].size(), common + (own + 7) / 8) << "PROM " << i;
        for (std::size_t b = common * 8 + own; b < images[i].size() * 8; ++b)
            EXPECT_TRUE(BitOf(images[i], b)) << "PROM " << i << " pad bit " << b;
    }
}

} // namespace
