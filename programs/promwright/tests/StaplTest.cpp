#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "algorithm/tests/StaplCheck.h"
#include "platform/system/Clock.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/generators/CGenerateSTAPL.h"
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
    // A failure that ends the run is an error, never a warning.
    EXPECT_TRUE(run.ui.Has(Kind::Error, "Failed to build STAPL file.")) << run.ui.Texts(Kind::Warning);
    EXPECT_FALSE(run.ui.Has(Kind::Warning, "Failed to build STAPL file."));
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
                      StaplOption{"OddDebug", {"-debug", "loud"}, "!loud is an unrecognized debug option, defaulting to OFF."},
                      StaplOption{"OddVerify", {"-verify", "maybe"},
                                  "!maybe is an unrecognized verification option, defaulting to OFF."},
                      StaplOption{"OperationAnnounced", {}, "Operation: Erase,Program,Verify"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without verify a program operation becomes its program-only form; a
// secured JEDEC file turns an erase, program and verify secure (this
// part's algorithm has no such operation: the run fails); a device
// of a family without STAPL is refused when generating.
TEST(StaplOutput, SkipVerifySecuredFilesAndFamiliesWithoutStapl)
{
    Scratch dir;
    const auto in = Copies(dir, 1);
    std::string text = prwtest::ReadText(in[0]);
    const std::string plain = text;
    text.replace(text.find("G0*"), 3, "G1*");
    prwtest::WriteBytes(dir.File("sec.jed"), prwtest::Bytes(text.begin(), text.end()));
    text = plain;
    text.replace(text.find("SF-256"), 6, "DN-256");
    prwtest::WriteBytes(dir.File("dn.jed"), prwtest::Bytes(text.begin(), text.end()));
    const auto run = [&](const std::string& input, std::vector<std::string> more, const char* out) {
        auto r = std::make_unique<InProcessRun>();
        std::vector<std::string> args{"-oft", "-stp", "-op", "JPV", "-if", input, "-of", dir.File(out)};
        args.insert(args.end(), more.begin(), more.end());
        prwtest::RunInProcess(*r, args, dir);
        return r;
    };
    const auto skip = run(in[0], {"-verify", "OFF"}, "skip.stp");
    EXPECT_EQ(skip->code, 0) << skip->ui.Texts(Kind::Error);
    EXPECT_NE(prwtest::ReadText(dir.File("skip.stp")).find("' Device0: sf256 Program Only " + in[0] + "\r\n"),
              std::string::npos);
    const auto odd = run(in[0], {"-verify", "maybe"}, "odd.stp");
    EXPECT_EQ(odd->code, 0);
    EXPECT_NE(prwtest::ReadText(dir.File("odd.stp")).find("' Device0: sf256 Erase,Program,Verify "), std::string::npos)
        << "an unknown value leaves the verify in";

    const auto secured = run(dir.File("sec.jed"), {}, "sec.stp");
    EXPECT_EQ(secured->code, -32);
    EXPECT_TRUE(secured->ui.Has(Kind::Warning, "JEDEC file is secured, Promwright will default operation to use secure.\n"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("sec.stp")));

    const auto family = run(dir.File("dn.jed"), {}, "dn.stp");
    EXPECT_EQ(family->code, -32);
    EXPECT_TRUE(family->ui.Has(Kind::Error, "BrenvokDunor2 is not a supported family for STAPL."))
        << family->ui.Texts(Kind::Warning);
    EXPECT_FALSE(std::filesystem::exists(dir.File("dn.stp")));
}

// A device reached only by plain JTAG, or with STAPL switched off, is
// refused when its file is added, and says which.
TEST(StaplInputs, ADeviceWithoutStaplIsRefusedWhenItsFileIsAdded)
{
    Scratch dir;
    const auto in = Copies(dir, 1);
    for (const bool jtagOnly : {true, false}) {
        promwright::RecordingUi ui;
        PromwrightMainWindow window{ui};
        prwtest::GiveProgramDatabase(window);
        window.SetCommandLineMode(true);
        DeviceInfo* device = window.GetDeviceList().GetDeviceWithCodeName("sf256");
        ASSERT_NE(device, nullptr);
        if (jtagOnly)
            device->SetAccess("JTAG");
        else
            device->SetDisableDeviceSTAPLSupport(true);
        CGenerateSTAPL generator(&window);
        EXPECT_EQ(generator.OpenInputFile(in[0].c_str()), nullptr);
        EXPECT_EQ(generator.GetInputFileCount(), 0);
        EXPECT_TRUE(ui.Has(Kind::Warning, jtagOnly ? "sf256is not a supported device for STAPL."
                                                   : "sf256is not a supported device for STAPL generation."))
            << ui.Texts(Kind::Warning);
    }
}

// "Multiple" puts every offered operation of the family into one program,
// and is refused for a direct-SPI family, which has no such file.
TEST(StaplOutput, AMultipleOperationFileHoldsTheFamilysOperationsUnlessItsFamilyHasNone)
{
    Scratch dir;
    const auto in = Copies(dir, 1);
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-stp", "-op", "multiple", "-if", in[0]}, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error);
    EXPECT_TRUE(run.ui.Has(Kind::Information, "Operation: Multiple Operation File"));
    const std::string text = prwtest::ReadText(dir.File("u0.stp"));
    EXPECT_NE(text.find("' Device0: sf256 Multiple Operation File " + in[0] + "\r\n"), std::string::npos);
    EXPECT_EQ(Joined(svptest::CheckStapl(text)), "");

    const std::string spi = prwtest::MakeBitstream(dir, "d.bit", "PR2-S2", 3);
    InProcessRun refused;
    prwtest::RunInProcess(refused, {"-oft", "-stp", "-op", "Multiple", "-if", spi}, dir);
    EXPECT_EQ(refused.code, -24);
    EXPECT_TRUE(refused.ui.Has(Kind::Error, "Multiple is an unrecognized operation or not supported for this device."))
        << refused.ui.Texts(Kind::Error);
    EXPECT_FALSE(std::filesystem::exists(dir.File("d.stp")));
}

// A code the command line knows but the device's STAPL algorithm does not
// run is said as such, naming the operation and the device, and leaves the
// older output whole; the operation that Skip Verify makes of it runs.
TEST(StaplOutput, AnOperationTheAlgorithmDoesNotRunIsNamedAndKeepsTheOlderFile)
{
    Scratch dir;
    const auto in = Copies(dir, 1);
    const std::string out = dir.File("out.stp");
    prwtest::WriteBytes(out, prwtest::Bytes{'o', 'l', 'd'});
    struct Case {
        const char* code;
        const char* operation;
    };
    for (const Case& c : {Case{"JVID", "Verify ID"}, Case{"JPVS", "Erase,Program,Verify,Secure"},
                          Case{"JS", "Secure Device"}, Case{"FJVID", "FLASH Verify ID"}}) {
        SCOPED_TRACE(c.code);
        InProcessRun run;
        prwtest::RunInProcess(run, {"-oft", "-stp", "-op", c.code, "-if", in[0], "-of", out}, dir);
        EXPECT_EQ(run.code, -32);
        EXPECT_TRUE(run.ui.Has(Kind::Error, std::string("The operation ") + c.operation
                                                + " is not offered for the device of the file " + in[0]
                                                + ": the STAPL algorithm of sf256 (family SimFuse) cannot run it."))
            << run.ui.Texts(Kind::Error);
        EXPECT_TRUE(run.ui.Has(Kind::Error, "Failed to build STAPL file.\n"));
        EXPECT_EQ(run.ui.Texts(Kind::Error).find("Security EPV"), std::string::npos) << "no other operation is named";
        EXPECT_EQ(prwtest::ReadText(out), "old");
    }
    InProcessRun skip;
    prwtest::RunInProcess(skip, {"-oft", "-stp", "-op", "JPVS", "-verify", "OFF", "-if", in[0], "-of", out}, dir);
    EXPECT_EQ(skip.code, 0) << skip.ui.Texts(Kind::Error);
    EXPECT_NE(prwtest::ReadText(out).find("' Device0: sf256 Program Only "), std::string::npos);
}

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
