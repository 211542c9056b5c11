#include <gtest/gtest.h>

#include <filesystem>

#include "algorithm/tests/StaplCheck.h"
#include "platform/system/Clock.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"

namespace {

using prwtest::InProcessRun;
using prwtest::Scratch;
using Kind = promwright::PromwrightUi::Kind;

std::vector<std::string> Copies(const Scratch& dir, int count)
{
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        const std::string p = dir.File("u" + std::to_string(i) + ".jed");
        std::filesystem::copy_file(TARKON_SOURCE_DIR "/examples/u3.jed", p);
        paths.push_back(p);
    }
    return paths;
}

std::string Joined(const std::vector<std::string>& errors)
{
    std::string all;
    for (const std::string& e : errors)
        all += e + "\n";
    return all;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(StaplOutput, OneDeviceWithAFixedClockHasItsHeaderAndPassesTheStandardsCheck)
{
    Scratch dir;
    const auto in = Copies(dir, 1);
    platform::VirtualClock clock(1767225600); // 2026-01-01 00:00:00 UTC
    platform::ScopedClock scoped(clock);
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-stp", "-op", "JPV", "-if", in[0], "-of", dir.File("one.stp")}, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    const std::string text = prwtest::ReadText(dir.File("one.stp"));
    const std::string golden = "' Brenvok\n' STAPL File Format (.stp) File.\n' User information:\n"
                               "' File name: " + dir.File("one.stp") + "\n"
                               "' CREATION DATE: Thu Jan  1 00:00:00 2026\n"
                               "' Device0: sf256 Erase,Program,Verify " + in[0] + "\n"
                               "\nNOTE \"DATE\" \"2026/01/01\";\n"
                               "NOTE \"CREATOR\" \"Promwright V2.48 Encryption\";\n"
                               "NOTE \"STAPL_VERSION\" \"JESD00-A\";\nNOTE \"ALG_VERSION\" \"1\";\n"
                               "NOTE \"STACK_DEPTH\" \"2\";\nNOTE \"MAX_FREQ\" \"25000000\"; '25MHz\n"
                               "NOTE \"TARGET\" \"1\";\nNOTE \"DEVICE\" \"sf256\";\nNOTE \"CHECKSUM\" \"1276\";\n"
                               "NOTE \"USERCODE\" \"FFFFFFFF\";\nNOTE \"IDCODE\" \"3C7E2EFB\";\n";
    // The file keeps the suite's line ends.
    std::string crlf;
    for (char c : golden)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(text.substr(0, crlf.size()), crlf);
    EXPECT_EQ(Joined(svptest::CheckStapl(text)), "");
    EXPECT_EQ(Count(text, "\nCRC "), 1u);
}

TEST(StaplOutput, ThreeInputsMakeOneChainFileWithOneCrc)
{
    Scratch dir;
    const auto in = Copies(dir, 3);
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-stp", "-op", "JPV", "-if", in[0], in[1], in[2], "-of", dir.File("c.stp")},
                          dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    EXPECT_TRUE(run.ui.Has(Kind::Information, "Multiple files detected. Generating chain STAPL file."));
    const std::string text = prwtest::ReadText(dir.File("c.stp"));
    EXPECT_EQ(Joined(svptest::CheckStapl(text)), "");
    for (int d = 0; d < 3; ++d)
        EXPECT_NE(text.find("' Device" + std::to_string(d) + ": sf256 Erase,Program,Verify " + in[d] + "\r\n"),
                  std::string::npos);
    EXPECT_NE(text.find("NOTE \"TARGET\" \"2\";\r\n"), std::string::npos);
    EXPECT_NE(text.find("NOTE \"TARGET\" \"3\";\r\n"), std::string::npos);
    EXPECT_EQ(Count(text, "\nCRC "), 1u);
    EXPECT_EQ(prwtest::FilesIn(dir.Dir()),
              (std::vector<std::string>{"c.stp", "config", "u0.jed", "u1.jed", "u2.jed"}))
        << "nothing of the run is left beside it";
}

TEST(StaplOutput, AChainFailingAtItsThirdDeviceLeavesTheOlderFile)
{
    Scratch dir;
    auto in = Copies(dir, 3);
    // The third input's fuse list runs past its fuse count: its data cannot
    // be read once the first two devices are written.
    std::string text = prwtest::ReadText(in[2]);
    text.replace(text.find("QF256*"), 6, "QF256*\nL00300 1111*");
    prwtest::WriteBytes(in[2], prwtest::Bytes(text.begin(), text.end()));
    const std::string out = dir.File("c.stp");
    prwtest::WriteBytes(out, {'o', 'l', 'd'});
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-stp", "-op", "JPV", "-if", in[0], in[1], in[2], "-of", out}, dir);
    EXPECT_EQ(run.code, -32);
    EXPECT_TRUE(run.ui.Has(Kind::Warning, "Failed to build STAPL file."));
    EXPECT_EQ(prwtest::ReadText(out), "old");
    EXPECT_EQ(prwtest::FilesIn(dir.Dir()), (std::vector<std::string>{"c.stp", "config", "u0.jed", "u1.jed", "u2.jed"}));
}

struct StaplOption {
    const char* name;
    std::vector<std::string> options;
    const char* message; // information, or an error when it starts with "!"
};

class StaplOptions : public ::testing::TestWithParam<StaplOption> {};

TEST_P(StaplOptions, AreAnnouncedOrReportedWithoutChangingTheResult)
{
    Scratch dir;
    const auto in = Copies(dir, 1);
    std::vector<std::string> args{"-oft", "-stp", "-op", "JPV", "-if", in[0]};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    InProcessRun run;
    prwtest::RunInProcess(run, args, dir);
    EXPECT_EQ(run.code, 0) << run.ui.Texts(Kind::Error);
    const std::string m = GetParam().message;
    if (m[0] == '!')
        EXPECT_TRUE(run.ui.Has(Kind::Error, m.substr(1))) << run.ui.Texts(Kind::Error);
    else
        EXPECT_TRUE(run.ui.Has(Kind::Information, m)) << run.ui.Texts(Kind::Information);
    EXPECT_EQ(Joined(svptest::CheckStapl(prwtest::ReadText(dir.File("u0.stp")))), "");
}

INSTANTIATE_TEST_SUITE_P(
    Values, StaplOptions,
    ::testing::Values(StaplOption{"Uncompressed", {"-compress", "off"}, "ACA Compression: OFF"},
                      StaplOption{"Debug", {"-debug", "ON"}, "Print Debug: ON"},
                      StaplOption{"Verify", {"-verify", "on"}, "Verification: ON"},
                      StaplOption{"MaskLowerF", {"-mask", "f"}, "Mask Value: F"},
                      StaplOption{"MaskZero", {"-mask", "0"}, "Mask Value: 0"},
                      StaplOption{"OddCompress", {"-compress", "maybe"},
                                  "!maybe is an unrecognized compression option, defaulting to ON."},
                      StaplOption{"OddMask", {"-mask", "7"}, "!7 is an unrecognized mask value. Defaulting to F."},
                      StaplOption{"OperationAnnounced", {}, "Operation: Erase,Program,Verify"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StaplOutput, UnknownOperationsAreRefused)
{
    Scratch dir;
    const auto in = Copies(dir, 1);
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-stp", "-op", "FXYZ", "-if", in[0]}, dir);
    EXPECT_EQ(run.code, -24);
    EXPECT_TRUE(run.ui.Has(Kind::Error, "FXYZ is an unrecognized operation."));
    EXPECT_FALSE(std::filesystem::exists(dir.File("u0.stp")));
}

} // namespace
