/*
 * Checks where the PROM generator puts its pieces and what it says while doing so. Seeded
 * bitstreams go in through the program's command line, and the hex file that comes out is read
 * back as a flat byte image. The expected bytes come from DirectImage, or from a hex writer called
 * in the test, fed with a hand-written list of sector commands; a mismatch therefore points at
 * placement rather than at the hex encoding. In-process runs keep their messages in a recording UI
 * that the assertions search. The image comparisons depend on srec_cat and are skipped where it is
 * missing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "base/BLog.h"
#include "bitstream/CSectorCommand.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPGenerateFile.h"
#include "bitstream/XFPObjectFactory.h"
#include "platform/system/PrivateTempFolder.h"
#include "devicedb/DeviceList.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/generators/CGeneratePROM.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"

namespace {

using prwtest::Bytes;
using prwtest::InProcessRun;
using prwtest::Scratch;
using Kind = promwright::PromwrightUi::Kind;

// The image the hex writer makes of these commands alone, as srec_cat reads it.
Bytes DirectImage(const std::vector<CSectorCommand>& commands, const Scratch& dir, bool mirror = false)
{
    // The names are fixed, so a second call with the same directory overwrites the first call's
    // log and hex file; the image is returned by value and is not affected.
    BLog log(dir.File("direct.log").c_str(), "w");
    XFPGenerateIntelHex writer;
    const std::string file = dir.File("direct.mcs");
    // EXPECT and not ASSERT: a fatal assertion needs a function that returns void. After a failed
    // write the conversion below still runs and reports its own failure.
    EXPECT_EQ(writer.Generate(file.c_str(), commands, mirror, log, "Promwright V2.48"), 0);
    return prwtest::SrecImage(file, "-Intel", dir);
}

// The bytes after the header's date line, which differ by the second the
// image was made.
Bytes AfterDate(const Bytes& image)
{
    // Built from a range, so zero bytes in the image do not end the text and offsets in it equal
    // offsets in the image.
    const std::string text(image.begin(), image.end());
    const std::size_t date = text.find("Date: ");
    // A missing label passes npos on, so that one check covers both a missing "Date: " and a date
    // line that never ends.
    const std::size_t end = date == std::string::npos ? date : text.find('\n', date);
    EXPECT_NE(end, std::string::npos);
    // The newline itself is dropped as well. Two images without a date would both come back empty
    // and compare equal; it is the expectation above that makes such a test fail.
    return end == std::string::npos ? Bytes() : Bytes(image.begin() + static_cast<std::ptrdiff_t>(end + 1), image.end());
}

// Bytes of the half-open range [from, to), where index and PROM address are the same number. The
// end is clipped to the image: with 0x40000 bytes, 0x30000 to 0x50000 gives 0x10000 bytes. A start
// at or past the end gives an empty result. Callers must keep from <= to.
Bytes Slice(const Bytes& image, size_t from, size_t to)
{
    if (from >= image.size())
        return {};
    return Bytes(image.begin() + static_cast<long>(from), image.begin() + static_cast<long>(std::min(to, image.size())));
}

// True for an empty range too. EXPECT_FALSE(AllFF(...)) therefore also fails when the image ends
// before the slice begins, which is how the tests notice data that was never written.
bool AllFF(const Bytes& b)
{
    return std::all_of(b.begin(), b.end(), [](unsigned char c) { return c == 0xFF; });
}

// googletest makes a new fixture object for each test, so every test has an empty directory and an
// empty message record. The messages of a second Run in one test would land in the same record.
class PromRun : public ::testing::Test {
protected:
    void Run(std::vector<std::string> args) { prwtest::RunInProcess(run, std::move(args), dir); }
    // Looks at the names directly in the scratch directory, without going into subfolders such as
    // config.
    bool NoTemporaryLeft() const
    {
        for (const std::string& f : prwtest::FilesIn(dir.Dir()))
            if (f.find("_tmp") != std::string::npos)
                return false;
        return true;
    }
    Scratch dir;
    InProcessRun run;
};

// An 8 Mb PROM spans 0x000000 to 0x0FFFFF in sectors of 0x10000 bytes. Without protection the
// golden follows directly after the two sectors of the primary: 0x010000 + 2 * 0x10000 = 0x030000,
// which is also the target of the JUMP in sector 0.
TEST_F(PromRun, DualBootPlacesJumpPrimaryAndGoldenAtTheirSectors)
{
    if (!prwtest::HaveTool("srec_cat") || !prwtest::HaveTool("objcopy"))
        GTEST_SKIP() << "srec_cat or objcopy missing";
    // 25 MHz lies above the 10.0 MHz that a rebuilt primary is limited to, so the rebuild has
    // something to change. The golden has another seed, hence other fuse data, and a mix-up of the
    // two would show.
    const std::string p = prwtest::MakeBitstream(dir, "p.bit", "PR2-S2", 1, "Bitstream Binary", "25 MHz");
    const std::string g = prwtest::MakeBitstream(dir, "g.bit", "PR2-S2", 2);
    const std::string out = dir.File("out.mcs");
    Run({"-if", p, "-oft", "-prom", "-prom_size", "8", "-dual", "-golden", g, "-primary", p, "-of", out});
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    EXPECT_TRUE(run.ui.Has(Kind::Information, "Output File: " + out));
    EXPECT_EQ(run.ui.Texts(Kind::Warning), "");
    // The recorded messages are in the order they were given, so positions in this text stand for
    // the order of the placements.
    const std::string said = run.ui.Texts(Kind::Information);
    const size_t jumpAt = said.find("Sector 0x000000: JUMP: 0x030000.");
    ASSERT_NE(jumpAt, std::string::npos) << said;
    EXPECT_LT(jumpAt, said.find("Sector 0x030000: " + g + ".")) << "the JUMP is placed before the golden";

    const Bytes image = prwtest::SrecImage(out, "-Intel", dir);
    // A second, unrelated reader must see the same bytes, which rules out that a quirk of one tool
    // hides a malformed hex file.
    EXPECT_EQ(prwtest::ObjcopyImage(out, "ihex", dir), image);
    // The suite's reader gives the bytes back in bitstream bit order.
    EXPECT_EQ(prwtest::Hex2BinImage(out, dir), prwtest::Mirrored(image));
    // D = 2 sectors: JUMP at 0 to 0x030000, primary 0x010000-0x02FFFF, golden
    // from 0x030000, as the hex writer lays out that list itself.
    const Bytes direct = DirectImage(
        {CSectorCommand(0, 0x30000), CSectorCommand(0x10000, p.c_str()), CSectorCommand(0x30000, g.c_str())}, dir);
    // The whole JUMP sector is compared, including the fill behind the command.
    EXPECT_EQ(Slice(image, 0, 0x10000), Slice(direct, 0, 0x10000));
    // Vector equality includes the length. Since both slices are clipped at the end of their own
    // image, an image that ended elsewhere within this range would fail here too.
    EXPECT_EQ(Slice(image, 0x30000, 0x50000), Slice(direct, 0x30000, 0x50000));
    // The 4 KiB from 0x31000 to 0x31FFF lie inside the golden. Without this check two blank
    // regions would satisfy the comparison above.
    EXPECT_FALSE(AllFF(Slice(image, 0x30000 + 0x1000, 0x31000 + 0x1000)));
    // The primary is rebuilt (frequency capped, ID verified, new header): it
    // differs from the file as given but fills its sectors.
    const Bytes primary = Slice(image, 0x10000, 0x30000);
    // Offsets are now relative to the slice: 0x1000 here is PROM address 0x11000.
    EXPECT_FALSE(AllFF(Slice(primary, 0x1000, 0x2000)));
    EXPECT_NE(primary, Slice(direct, 0x10000, 0x30000));
    EXPECT_TRUE(NoTemporaryLeft());
    // Intermediate files may live in the private temporary folder instead of the scratch
    // directory, so both places are checked.
    EXPECT_TRUE(prwtest::FilesIn(platform::PrivateTempFolder()).empty())
        << "the rebuilt primary and the run's log went with the run";
}

// An encrypted primary cannot be rebuilt: one for an SPI mode goes into the
// image byte for byte, any other mode (or none) is refused by name.
TEST(PromRunEncryptedPrimary, IsPlacedAsItIsForAnSpiModeAndRefusedForAnother)
{
    // One row for each mode. A null "before" marks the row that must succeed; in the other rows
    // "before" and "after" frame the path of the primary in the expected message.
    struct Case {
        const char* name;
        const char* mode;  // of the encryption
        const char* cut;   // header text made unreadable
        int code;
        const char* before; // the refusal: "The Encrypted Bitstream file" before path after
        const char* after;
    };
    // The texts are compared in full, spacing and line break included. For SlaveSpi the message
    // reads "...file", a blank, the path, then a colon and the reason on a new line; for NoMode
    // the colon stands before the path.
    const Case cases[] = {
        {"Spi", "spi", nullptr, 0, nullptr, nullptr},
        {"SlaveSpi", "slave_spi", nullptr, -24, " ", ":\nSSPI configuration mode is not supported for Dual Boot."},
        {"NoMode", "spi", "Config Mode:", -24, ": ", "is missing the configuration mode. Cannot continued."},
    };
    for (const Case& c : cases) {
        // A new directory for each row: the refused rows check that out.mcs does not exist, which
        // an earlier successful row would have spoilt.
        Scratch dir;
        const std::string g = prwtest::MakeBitstream(dir, "g.bit", "PR2E-S1", 2);
        const std::string plain = prwtest::MakeBitstream(dir, "plain.bit", "PR2E-S1", 1);
        const std::string p = dir.File("p.bit");
        // The primary is encrypted by the program itself in a first run, so the mode reaches the
        // file in the way the second run expects to read it. The two runs have separate records,
        // and the messages of the first cannot satisfy a check on the second.
        InProcessRun enc;
        prwtest::RunInProcess(enc,
                              {"-oft", "-pcm", "-if", plain, "-encryption", "-key", "-hex",
                               "0123456789ABCDEF0123456789ABCDEF", "-config_mode", c.mode, "-of", p},
                              dir);
        ASSERT_EQ(enc.code, 0) << c.name << enc.ui.Texts(Kind::Error);
        if (c.cut) {
            // Both labels have 12 characters, and only the blank changes to an underscore. The
            // file keeps its length and every later offset, while the label can no longer be found
            // by its text.
            prwtest::Bytes bytes = prwtest::ReadBytes(p);
            const std::string from = c.cut;
            auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
            ASSERT_NE(at, bytes.end()) << c.name;
            std::copy_n("Config_Mode:", from.size(), at);
            prwtest::WriteBytes(p, bytes);
        }
        const std::string out = dir.File("out.mcs");
        InProcessRun run;
        prwtest::RunInProcess(
            run, {"-if", g, "-oft", "-prom", "-prom_size", "4", "-dual", "-golden", g, "-primary", p, "-of", out}, dir);
        EXPECT_EQ(run.code, c.code) << c.name << run.ui.Texts(Kind::Error);
        // A refusal must come before the output file is created. There is no image to look at
        // then, so the row ends here.
        if (c.before) {
            const std::string text = std::string("The Encrypted Bitstream file") + c.before + p + c.after;
            EXPECT_TRUE(run.ui.Has(Kind::Error, text)) << c.name << run.ui.Texts(Kind::Error);
            EXPECT_FALSE(std::filesystem::exists(out)) << c.name;
            continue;
        }
        // Without the tool this row has still checked the exit code; just the byte comparison is
        // left out.
        if (!prwtest::HaveTool("srec_cat"))
            continue;
        const Bytes image = prwtest::SrecImage(out, "-Intel", dir);
        // The encrypted file alone at 0x10000 is enough as a reference, since the comparison below
        // is confined to the bytes that this file covers.
        const Bytes direct = DirectImage({CSectorCommand(0x10000, p.c_str())}, dir);
        const size_t end = 0x10000 + std::filesystem::file_size(p);
        // Slice clips silently, so the reference is first shown to have the full length of the
        // file. A truncated reference could otherwise agree with an equally truncated image.
        ASSERT_EQ(Slice(direct, 0x10000, end).size(), end - 0x10000);
        EXPECT_EQ(Slice(image, 0x10000, end), Slice(direct, 0x10000, end)) << "the file as it is";
    }
}

// 8 Mb are 0x100000 bytes, so the upper half begins at 0x80000. Both the golden and the JUMP
// target move there from 0x30000, while the primary stays at 0x10000.
TEST_F(PromRun, ProtectionPutsTheGoldenIntoTheUpperHalf)
{
    if (!prwtest::HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat missing";
    const std::string p = prwtest::MakeBitstream(dir, "p.bit", "PR2-S2", 1);
    const std::string g = prwtest::MakeBitstream(dir, "g.bit", "PR2-S2", 2);
    const std::string out = dir.File("out.mcs");
    Run({"-if", p, "-oft", "-prom", "-prom_size", "8", "-dual", "-protection", "-golden", g, "-primary", p, "-of", out});
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error);
    EXPECT_TRUE(run.ui.Has(Kind::Information, "Protection: ON"));
    const Bytes image = prwtest::SrecImage(out, "-Intel", dir);
    // The primary is listed as given, although the run rebuilds it; its sectors are left out of
    // the comparisons for that reason.
    const Bytes direct = DirectImage(
        {CSectorCommand(0, 0x80000), CSectorCommand(0x10000, p.c_str()), CSectorCommand(0x80000, g.c_str())}, dir);
    EXPECT_EQ(Slice(image, 0, 0x10000), Slice(direct, 0, 0x10000));
    EXPECT_EQ(Slice(image, 0x80000, 0xA0000), Slice(direct, 0x80000, 0xA0000));
    // The primary's two sectors end at 0x2FFFF. Everything from there to the upper half has to be
    // blank, so a second copy of the golden at its unprotected address would be caught.
    EXPECT_TRUE(AllFF(Slice(image, 0x30000, 0x80000)));
}

// For this device the JUMP is at the top of the PROM instead of in sector 0: sector 0xF0000 plus
// page 0xFF00 gives 0x0FFF00, the last 256 bytes of an 8 Mb PROM. The golden is still at 0x030000.
TEST_F(PromRun, Rovip3JumpSitsInTheLastSectorWithItsPageAddress)
{
    if (!prwtest::HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat missing";
    const std::string p = prwtest::MakeBitstream(dir, "p.bit", "PR3-S2", 1);
    const std::string g = prwtest::MakeBitstream(dir, "g.bit", "PR3-S2", 2);
    const std::string out = dir.File("out.mcs");
    Run({"-if", p, "-oft", "-prom", "-prom_size", "8", "-dual", "-golden", g, "-primary", p, "-of", out});
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error);
    EXPECT_TRUE(run.ui.Has(Kind::Information, "Sector 0x0FFF00: JUMP: 0x030000."));
    // The command takes the sector in its constructor and the page inside that sector through the
    // setter. Without the setter call the reference would not have the page the message above
    // names.
    CSectorCommand jump(0xF0000, 0x30000);
    jump.setJUMPPageAddr(0xFF00);
    const Bytes image = prwtest::SrecImage(out, "-Intel", dir);
    // The list is in rising address order, with the JUMP last because it has the highest address.
    const Bytes direct =
        DirectImage({CSectorCommand(0x10000, p.c_str()), CSectorCommand(0x30000, g.c_str()), jump}, dir);
    // Comparing the whole sector also covers the 0xFF00 bytes below the page, so a JUMP at the
    // start of the sector would be noticed.
    EXPECT_EQ(Slice(image, 0xF0000, 0x100000), Slice(direct, 0xF0000, 0x100000));
    EXPECT_FALSE(AllFF(Slice(image, 0xFFF00, 0x100000)));
}

// Each -sector_address belongs to the input named just before it, so one -if can carry several
// files. Here the first goes to 0x000000 and the second to 0x020000, in a 4 Mb PROM of 0x80000
// bytes.
TEST_F(PromRun, SectorAddressInputsAreWrittenWithoutDualBoot)
{
    if (!prwtest::HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat missing";
    const std::string a = prwtest::MakeBitstream(dir, "a.bit", "PR1-S1", 3);
    const std::string b = prwtest::MakeBitstream(dir, "b.bit", "PR1-S1", 4);
    const std::string out = dir.File("ab.exo");
    Run({"-oft", "-prom", "-if", a, "-sector_address", "0x000000", b, "-sector_address", "0x020000", "-prom_size",
         "4", "-format", "Motorola", "-mirror", "-of", out});
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    // DirectImage writes Intel hex, so the reference is made here with the Motorola writer. The
    // "true" in the call is the counterpart of -mirror on the command line.
    BLog log(dir.File("direct.log").c_str(), "w");
    XFPGenerateMotorolaHex writer;
    const std::string direct = dir.File("direct.exo");
    ASSERT_EQ(writer.Generate(direct.c_str(), {CSectorCommand(0, a.c_str()), CSectorCommand(0x20000, b.c_str())}, true,
                              log, "Promwright V2.48"),
              0);
    // The two files are written one after the other and may carry different times. Cutting both
    // behind the date line leaves the bytes that have to agree.
    const Bytes expected = AfterDate(prwtest::SrecImage(direct, "-Motorola", dir));
    EXPECT_EQ(AfterDate(prwtest::SrecImage(out, "-Motorola", dir)), expected);
    EXPECT_EQ(AfterDate(prwtest::ObjcopyImage(out, "srec", dir)), expected);
}

// A name that does not fit the format is no error: the run warns, succeeds and writes under the
// changed name. The name that was asked for must not appear as well.
TEST_F(PromRun, TheOutputTakesTheFormatsExtension)
{
    const std::string a = prwtest::MakeBitstream(dir, "a.bit", "PR1-S1", 3);
    Run({"-oft", "-prom", "-if", a, "-sector_address", "0x010000", "-prom_size", "2", "-format", "XTEK", "-of",
         dir.File("out.mcs")});
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error);
    EXPECT_TRUE(run.ui.Has(Kind::Warning, "Changing output file extension from .mcs to .xtek."));
    EXPECT_TRUE(std::filesystem::exists(dir.File("out.xtek")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.mcs")));
    // The file names are checked on every machine; just the look into the data needs the tool. The
    // 4 KiB start at the sector address given above.
    if (prwtest::HaveTool("srec_cat")) {
        EXPECT_FALSE(AllFF(Slice(prwtest::SrecImage(dir.File("out.xtek"), "-Tektronix_Extended", dir), 0x10000,
                                 0x11000)));
    }
}

// One refused command line. Besides "@a", "@r" in args stands for a bitstream of a second device,
// PR1-S2. The name becomes part of the test's name, so it has to be unique and made of letters and
// digits. The kind matters because one of the refusals is given as a warning.
struct FailCase {
    const char* name;
    std::vector<std::string> args; // "@a" is the input bitstream
    int code;
    Kind kind;
    const char* message;
};

class PromFailures : public ::testing::TestWithParam<FailCase> {};

// The arguments common to the rows come first and those of the row are appended, with the
// placeholders replaced by paths that exist only once the scratch directory has been made.
TEST_P(PromFailures, RefuseWithTheirCodeAndLeaveTheOlderOutput)
{
    Scratch dir;
    const std::string a = prwtest::MakeBitstream(dir, "a.bit", "PR2-S2", 3);
    const std::string r = prwtest::MakeBitstream(dir, "r.bit", "PR1-S2", 4);
    const std::string out = dir.File("out.mcs");
    // Stands for the result of an earlier run. A refusal that had already opened the output for
    // writing would have emptied it.
    prwtest::WriteBytes(out, {'o', 'l', 'd'});
    std::vector<std::string> args{"-oft", "-prom", "-of", out};
    for (const std::string& x : GetParam().args)
        args.push_back(x == "@a" ? a : x == "@r" ? r : x);
    InProcessRun run;
    prwtest::RunInProcess(run, args, dir);
    EXPECT_EQ(run.code, GetParam().code);
    EXPECT_TRUE(run.ui.Has(GetParam().kind, GetParam().message))
        << run.ui.Texts(Kind::Error) << "|" << run.ui.Texts(Kind::Warning);
    // Read back last, after the run has ended, so that a late write to the output would be seen as
    // well.
    EXPECT_EQ(prwtest::ReadText(out), "old");
}

// Two rows rest on arithmetic: 1 Mb is 0x20000 bytes, so a golden at 0x030000 does not fit, and 4
// Mb are 0x80000 bytes, so sector 0x100000 lies outside. EmptyImage gives an input but neither a
// sector address nor -dual, so nothing is placed. GoldenMissing is the one row with -6, the code
// for a file that is not there; the rest expect -24.
INSTANTIATE_TEST_SUITE_P(
    Values, PromFailures,
    ::testing::Values(
        FailCase{"SizeMissing", {"-if", "@a"}, -24, Kind::Error, "Failed to locate the -prom_size parameter."},
        FailCase{"SizeThree", {"-if", "@a", "-prom_size", "3"}, -24, Kind::Error,
                 "PROM size 3 is invalid.  Possible values are 1, 2, 4, 8, 16, 32, 64, and 128."},
        FailCase{"EmptyImage", {"-if", "@a", "-prom_size", "4"}, -24, Kind::Warning,
                 "PROM does not contain any data. Please insert a bitstream into a PROM address"},
        FailCase{"BurstFlash", {"-if", "@a", "-prom_size", "4", "-burst_flash"}, -24, Kind::Error,
                 "Device does not support Burst Flash."},
        FailCase{"Multi", {"-if", "@a", "-prom_size", "4", "-multi"}, -24, Kind::Error,
                 "Device does not support Multi-boot."},
        FailCase{"NoGolden", {"-if", "@a", "-prom_size", "8", "-dual"}, -24, Kind::Error,
                 "Input Golden data file(s) were not specified."},
        FailCase{"NoPrimary", {"-if", "@a", "-prom_size", "8", "-dual", "-golden", "@a"}, -24, Kind::Error,
                 "Input Primary data file(s) were not specified."},
        FailCase{"GoldenMissing", {"-if", "@a", "-prom_size", "8", "-dual", "-golden", "/none/g.bit"}, -6,
                 Kind::Error, "File /none/g.bit does not exists."},
        FailCase{"NoDualBootFamily", {"-if", "@r", "-prom_size", "8", "-dual", "-golden", "@r", "-primary", "@r"},
                 -24, Kind::Error, "Device does not support Dual Boot."},
        FailCase{"GoldenBeyondProm", {"-if", "@a", "-prom_size", "1", "-dual", "-golden", "@a", "-primary", "@a"},
                 -24, Kind::Error, "Address 0x030000 exceeds the selected 1 Mb PROM."},
        FailCase{"BadFormat", {"-if", "@a", "-sector_address", "0x000000", "-prom_size", "4", "-format", "bin"}, -24,
                 Kind::Error, "bin is an unsupported format."},
        FailCase{"SectorBeyondProm", {"-if", "@a", "-sector_address", "0x100000", "-prom_size", "4"}, -24,
                 Kind::Error, "Address 0x100000 exceeds the selected 4 Mb PROM."}),
    [](const auto& info) { return std::string(info.param.name); });

// The program itself: golden and primary of one device type, as the
// window has them; either of another device is refused before any file.
TEST(PromRunArguments, DualBootRefusesAGoldenOrPrimaryOfAnotherDevice)
{
    // The output path is shared by the runs below. The refused ones have to come first, because
    // they check that the file does not exist and the accepted run may create it.
    Scratch dir;
    const std::string p2 = prwtest::MakeBitstream(dir, "p2.bit", "PR2-S2", 1);
    const std::string g3 = prwtest::MakeBitstream(dir, "g3.bit", "PR3-S2", 2);
    const std::string g2 = prwtest::MakeBitstream(dir, "g2.bit", "PR2-S2", 3);
    const std::string out = dir.File("out.mcs");
    // The first pair has the foreign device as golden, the second as primary. The input given with
    // -if is a PR2-S2 bitstream in both, so each role is checked on its own.
    const std::vector<std::pair<std::string, std::string>> cases = {{g3, p2}, {g2, g3}};
    for (const auto& [golden, primary] : cases) {
        const auto r = prwtest::RunProgram(
            {"-if", p2, "-oft", "-prom", "-prom_size", "8", "-dual", "-golden", golden, "-primary", primary, "-of", out},
            dir);
        // RunProgram has already turned the 8-bit exit status back into a negative code, so the
        // value can be compared as in the in-process tests.
        EXPECT_EQ(r.code, -24) << golden << " " << primary;
        EXPECT_NE(r.err.find("Only one device type allowed for Dual Boot."), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // The counterpart with a single device type: it shows that the refusals above come from the
    // device and not from something else in the command line.
    const auto same = prwtest::RunProgram(
        {"-if", p2, "-oft", "-prom", "-prom_size", "8", "-dual", "-golden", g2, "-primary", p2, "-of", out}, dir);
    EXPECT_EQ(same.code, 0) << same.err;
}

// The misspelt -mirorr is consumed by no option. It must be named in a warning, since the user
// would otherwise believe it had taken effect, but it does not change the exit code.
TEST(PromRunArguments, AnArgumentNoOneReadIsReportedAndTheRunGoesOn)
{
    Scratch dir;
    const std::string a = prwtest::MakeBitstream(dir, "a.bit", "PR1-S1", 3);
    InProcessRun run;
    prwtest::RunInProcess(run,
                          {"-oft", "-prom", "-if", a, "-sector_address", "0x000000", "-prom_size", "2", "-mirorr", "-of",
                           dir.File("o.mcs")},
                          dir);
    EXPECT_EQ(run.code, 0) << run.ui.Texts(Kind::Error);
    EXPECT_TRUE(run.ui.Has(Kind::Warning, "Unreferenced command line argument: -mirorr"));
}

namespace primary {

// The format has to agree with the input: 0 writes a binary .bit file and 2 an ASCII .rbt file.
// The frequencies are compared as text, so "10.0 MHz" and "10 MHz" would be different values.
struct PrimaryCase {
    const char* name;
    const char* input;     // file name and so its kind
    const char* type;      // how the test writes it
    const char* frequency; // of the input
    const char* expected;  // of the rebuilt primary
    int format;
};

class PrimaryRebuild : public ::testing::TestWithParam<PrimaryCase> {};

// Drives the generator directly instead of through the command line, because a complete run
// removes the rebuilt primary at its end. The result is judged by loading it again as a model.
TEST_P(PrimaryRebuild, CapsTheFrequencyVerifiesTheIdAndWritesAFreshHeader)
{
    const PrimaryCase& c = GetParam();
    Scratch dir;
    const std::string p = prwtest::MakeBitstream(dir, c.input, "PR2-S2", 7, c.type, c.frequency);
    BLog log(dir.File("check.log").c_str(), "w");
    XFPBitstreamModel before;
    // The input is loaded first to prove that it really carries the frequency of the row.
    // Otherwise an input already at 10.0 MHz could pass without any capping.
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(before, prwtest::Device("PR2-S2"), log, p.c_str()), 0);
    std::string frequency;
    before.GetFrequency(frequency);
    ASSERT_EQ(frequency, c.frequency);

    // The order of these declarations matters: the window refers to the UI and the generator to
    // the window, and objects are destroyed in reverse, so each outlives its user.
    promwright::RecordingUi ui;
    PromwrightMainWindow window(ui);
    // The window takes ownership of its list, so it gets one built from the shared database
    // instead of the shared object itself.
    window.SetDeviceList(std::make_unique<DeviceList>(&prwtest::Database()));
    CGeneratePROM generator(&window);
    generator.CreateSettings();
    // The input is opened before the Dual Boot item is looked up and set, and the primary is
    // written after that. Items are found by their displayed text, and a null result stops the
    // test before it is dereferenced.
    ASSERT_NE(generator.OpenInputFile(p.c_str()), nullptr) << ui.Texts(Kind::Warning);
    ASSERT_NE(generator.GetItem("Dual Boot"), nullptr);
    generator.GetItem("Dual Boot")->SetValue("Yes");
    ASSERT_NE(generator.GetItem("Verify ID Code"), nullptr);
    // The extension follows the format because the file is loaded again below by its path.
    const std::string rebuilt = dir.File(std::string("rebuilt") + (c.format == 2 ? ".rbt" : ".bit"));
    ASSERT_EQ(generator.WritePrimaryBitstream(p, rebuilt, c.format), 0) << ui.Texts(Kind::Warning);
    EXPECT_EQ(generator.GetInputFileCount(), 1) << "the primary was read without joining the inputs";

    XFPBitstreamModel after;
    // Loaded for the same device as the input; the load itself is the first check that the rebuilt
    // file is well formed.
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(after, prwtest::Device("PR2-S2"), log, rebuilt.c_str()), 0);
    after.GetFrequency(frequency);
    EXPECT_EQ(frequency, c.expected);
    // A rebuilt primary must have its ID checked, whatever the input said.
    EXPECT_FALSE(after.IsIDIgnored());
    EXPECT_NE(std::string(after.GetComment()).find("Promwright V2.48 Encryption"), std::string::npos)
        << after.GetComment();
    // Just the last 1000 characters are examined, since the header at the front is readable text
    // in either kind. The length test comes first and keeps the subtraction from wrapping around
    // for a short file.
    const std::string text = prwtest::ReadText(rebuilt);
    // The frames of an ASCII bitstream are lines of "0" and "1".
    const bool ascii = text.size() > 1000 && text.find_first_not_of("01\r\n", text.size() - 1000) == std::string::npos;
    EXPECT_EQ(ascii, c.format == 2);
}

// 25 and 20 MHz come down to 10.0 MHz, in binary and in ASCII; 2.5 MHz is below the limit and must
// stay as it is, so the limit is not simply written into every file.
INSTANTIATE_TEST_SUITE_P(
    Values, PrimaryRebuild,
    ::testing::Values(PrimaryCase{"FastBinary", "p.bit", "Bitstream Binary", "25 MHz", "10.0 MHz", 0},
                      PrimaryCase{"SlowBinary", "p.bit", "Bitstream Binary", "2.5 MHz", "2.5 MHz", 0},
                      PrimaryCase{"FastAscii", "p.rbt", "Bitstream ASCII", "20 MHz", "10.0 MHz", 2}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace primary

} // namespace
