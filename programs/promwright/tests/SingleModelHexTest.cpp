/*
 * Checks the hex and PCM files made from ISC data by comparing them with independent results:
 * XfpCodec called directly, outside hex readers, or a second run with other options. MakeIsc
 * supplies the input, RunInProcess converts it, and images or raw bytes are compared. The bit
 * order runs through these tests: hex files hold each byte reversed unless "-mirror" is given,
 * while PCM files hold the model's own order. Further tests cover the temporary ISC file behind a
 * JEDEC input, refusals that must leave an older output alone, and the device check of a PCM
 * document.
 */
#include <gtest/gtest.h>

#include "platform/system/Clock.h"

#include <filesystem>
#include <memory>

#include "base/BLog.h"
#include "bitstream/XFPBitstreamFile.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPGenerateFile.h"
#include "bitstream/XFPObjectFactory.h"
#include "dataconv/isc/IscCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/Package.h"
#include "fusedata/SvpData.h"
#include "platform/system/PrivateTempFolder.h"
#include "programs/promwright/app/Documents.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/formats/CFormatSingleHexRubo1.h"
#include "programs/promwright/generators/CGenerateBitstream.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"

namespace {

using prwtest::Bytes;
using prwtest::InProcessRun;
using prwtest::Scratch;
using Kind = promwright::PromwrightUi::Kind;

// The Intel hex file XfpCodec writes for the ISC file's model of the
// operation, called directly.
Bytes DirectIntelHex(const std::string& isc, const char* device, const char* operation, const Scratch& dir)
{
    DeviceInfo& d = prwtest::Device(device);
    SvpData data;
    // Fills data with the fuse data of the ISC file; the 1 is the number of devices passed. The
    // checks in this helper are EXPECTs because it returns a value, which ASSERT does not permit.
    EXPECT_GE(ISC2SVFPlus(isc.c_str(), &d, 1, &data, TARKON_BIN_DIR, dir.Dir().c_str(), nullptr, TARKON_BIN_DIR,
                          std::vector<std::string>{}, nullptr, nullptr),
              0);
    BLog log;
    XFPBitstreamModel model;
    // Held as a std::string so that the comparison below is one of text and not of pointers.
    const std::string op = operation;
    // "Read" builds a readback model and every other text a configuration model, so a new case
    // with another operation would need its own branch here.
    const int rc = op == "Read" ? XFPObjectFactory::CreateReadBackBitstreamModel(model, d, log, data, nullptr, nullptr)
                                : XFPObjectFactory::CreateConfigBitstreamModel(model, d, log, data, nullptr, nullptr);
    EXPECT_GE(rc, 0);
    // The name differs from d.mcs, which the program derives from d.isc, so the two results do not
    // overwrite each other in the shared folder.
    const std::string out = dir.File("direct.mcs");
    XFPGenerateIntelHex writer;
    EXPECT_GE(writer.Generate(out.c_str(), model, false, log, nullptr), 0);
    return prwtest::ReadBytes(out);
}

// op is the spelling given on the command line and operation the name DirectIntelHex compares; the
// two must mean the same operation or the files cannot match.
struct OpCase {
    const char* name;
    const char* device;
    const char* op;
    const char* operation;
};

class Rubo1Hex : public ::testing::TestWithParam<OpCase> {};

TEST_P(Rubo1Hex, IsTheModelOfTheOperationAsXfpCodecWritesIt)
{
    // Both files carry the time they were written; one clock for both.
    platform::VirtualClock clock(1767225600);
    // Must come before both files are made and last until they are compared; otherwise their times
    // could differ and so would the bytes.
    platform::ScopedClock scoped(clock);
    if (!prwtest::HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat missing";
    const OpCase& c = GetParam();
    Scratch dir;
    const std::string isc = prwtest::MakeIsc(dir, "d.isc", c.device, 5);
    const Bytes direct = DirectIntelHex(isc, c.device, c.operation, dir);
    InProcessRun run;
    // No "-of" is given, so this also checks the default output: the input's path with the
    // extension .mcs.
    prwtest::RunInProcess(run, {"-oft", "-int", "-if", isc, "-dev", c.device, "-op", c.op}, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    const std::string out = dir.File("d.mcs");
    EXPECT_TRUE(run.ui.Has(Kind::Information, "File " + out + " generated successfully."));
    const Bytes written = prwtest::ReadBytes(out);
    EXPECT_EQ(written, direct);
    const Bytes image = prwtest::SrecImage(out, "-Intel", dir);
    // An empty image would also match an empty result from the other readers, so the comparisons
    // below need this check.
    EXPECT_FALSE(image.empty());
    EXPECT_EQ(prwtest::ObjcopyImage(out, "ihex", dir), image);
    // The suite's reader gives the bytes in the model's bit order.
    EXPECT_EQ(prwtest::Hex2BinImage(out, dir), prwtest::Mirrored(image));
}

INSTANTIATE_TEST_SUITE_P(Families, Rubo1Hex,
                         ::testing::Values(OpCase{"Rubo1Program", "PRB-S1", "p", "Program"},
                                           OpCase{"GlimboRead", "PRG-S1", "R", "Read"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three runs on one ISC file differ only in format and mirroring. The mirrored image serves as the
// model's bit order, and the plain image and the PCM file are measured against it.
TEST(Rubo1Hex, MirrorWritesTheModelsBitOrderAndPcmCarriesTheSameBytes)
{
    if (!prwtest::HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat missing";
    Scratch dir;
    const std::string isc = prwtest::MakeIsc(dir, "m.isc", "PRB-S1", 6);
    InProcessRun plain, mirrored, pcm;
    prwtest::RunInProcess(plain, {"-oft", "-mot", "-if", isc, "-dev", "PRB-S1", "-op", "P", "-of", dir.File("p.exo")},
                          dir);
    prwtest::RunInProcess(mirrored, {"-oft", "-mot", "-if", isc, "-dev", "PRB-S1", "-op", "P", "-mirror", "-of",
                                     dir.File("m.exo")},
                          dir);
    prwtest::RunInProcess(pcm, {"-oft", "-pcm", "-if", isc, "-dev", "PRB-S1", "-op", "P", "-of", dir.File("b.pcm")},
                          dir);
    ASSERT_EQ(plain.code, 0) << plain.ui.Texts(Kind::Warning);
    ASSERT_EQ(mirrored.code, 0) << mirrored.ui.Texts(Kind::Warning);
    ASSERT_EQ(pcm.code, 0) << pcm.ui.Texts(Kind::Error) << pcm.ui.Texts(Kind::Warning);
    EXPECT_TRUE(mirrored.ui.Has(Kind::Information, "Bit Mirror: ON"));
    const Bytes model = prwtest::SrecImage(dir.File("m.exo"), "-Motorola", dir);
    EXPECT_EQ(prwtest::SrecImage(dir.File("p.exo"), "-Motorola", dir), prwtest::Mirrored(model));
    EXPECT_EQ(prwtest::Hex2BinImage(dir.File("p.exo"), dir), model) << "MOT2BIN undoes the bit reversal";
    EXPECT_TRUE(pcm.ui.Has(Kind::Status, "Generating Binary PCM....."));
    // The PCM file is the header, then the model's bytes unreversed.
    const Bytes file = prwtest::ReadBytes(dir.File("b.pcm"));
    // Ensures that stepping back by the model's size stays within the file.
    ASSERT_GE(file.size(), model.size());
    // Compares the tail alone: with a file of 1000 bytes and a model of 900, the first 100 are
    // left out as header.
    EXPECT_EQ(Bytes(file.end() - static_cast<long>(model.size()), file.end()), model);
}

TEST(Pcm, HexTypeWritesOneLineOfUpperCaseDigitsPerFrame)
{
    Scratch dir;
    const std::string isc = prwtest::MakeIsc(dir, "h.isc", "PRG-S1", 7);
    InProcessRun run;
    // The operation is given in its short form "rm" and reported as Read Mask. Without "-of" the
    // output is h.pcm beside the input.
    prwtest::RunInProcess(run, {"-oft", "-pcm", "-type", "H", "-if", isc, "-dev", "PRG-S1", "-op", "rm"}, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    EXPECT_TRUE(run.ui.Has(Kind::Information, "Format: Hex"));
    EXPECT_TRUE(run.ui.Has(Kind::Information, "Operation: Read Mask"));
    const std::string text = prwtest::ReadText(dir.File("h.pcm"));
    ASSERT_FALSE(text.empty());
    // The search starts one character before the end to step over the final line break. For
    // "AB\nCD\n" it finds the break at index 2 and the last line is "CD\n"; with a single line
    // nothing is found, and npos + 1 is 0, which takes the whole text.
    const std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
    EXPECT_NE(last.find_first_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(last.find_first_of("abcdef"), std::string::npos);
}

TEST(Rubo1Hex, AGlimboJedecGoesThroughATemporaryIscThatIsRemoved)
{
    Scratch dir;
    const std::string jed = dir.File("g.jed");
    // Both files come from the same fuse data, so the two runs below must give identical hex files
    // if the way through the temporary ISC loses nothing.
    const std::string isc = prwtest::MakeIsc(dir, "g.isc", "PRG-S1", 8, &jed);
    if (!std::filesystem::exists(jed))
        GTEST_SKIP() << "no JEDEC file for the Glimbo device";
    InProcessRun fromJed, fromIsc;
    prwtest::RunInProcess(fromJed, {"-oft", "-int", "-if", jed, "-dev", "PRG-S1", "-op", "P", "-of", dir.File("j.mcs")},
                          dir);
    ASSERT_EQ(fromJed.code, 0) << fromJed.ui.Texts(Kind::Error) << fromJed.ui.Texts(Kind::Warning);
    prwtest::RunInProcess(fromIsc, {"-oft", "-int", "-if", isc, "-dev", "PRG-S1", "-op", "P", "-of", dir.File("i.mcs")},
                          dir);
    ASSERT_EQ(fromIsc.code, 0);
    EXPECT_EQ(prwtest::ReadBytes(dir.File("j.mcs")), prwtest::ReadBytes(dir.File("i.mcs")));
    // The temporary file is looked for in the private temporary folder and then, by part of its
    // name, among the files directly in the scratch folder.
    EXPECT_FALSE(std::filesystem::exists(platform::PrivateTempFolder() + "/TEMP.ISC"));
    for (const std::string& f : prwtest::FilesIn(dir.Dir()))
        EXPECT_EQ(f.find("TEMP.ISC"), std::string::npos) << f;
}

// The temporary ISC file of a JEDEC input names the device's part-order
// numbers as its entity: blanks dropped, '-', '/' and brackets as '_',
// each separator's comma and blank kept.
TEST(Rubo1Hex, TheTemporaryIscNamesThePartOrderNumbersCleaned)
{
    Scratch dir;
    const std::string jed = dir.File("g.jed");
    prwtest::MakeIsc(dir, "g.isc", "PRG-S1", 8, &jed);
    if (!std::filesystem::exists(jed))
        GTEST_SKIP() << "no JEDEC file for the Glimbo device";
    promwright::RecordingUi ui;
    PromwrightMainWindow window{ui};
    prwtest::GiveProgramDatabase(window);
    DeviceInfo& device = *window.GetDeviceList().GetDeviceWithCodeName("PRG-S1");
    // Pins the database text that the expected entity depends on. Dropping its blanks gives
    // PRG-S1/CS132(ES), and replacing the separators gives PRG_S1_CS132_ES_, with the closing
    // bracket as the last underscore.
    ASSERT_EQ(device.GetDevicePackage()->GetPackage(1)->GetBackupPON(), std::string("PRG-S1 / CS132 (ES)"));
    const std::string isc = dir.File("TEMP.ISC");
    // The conversion is called directly with a path in the scratch folder, so the file is still
    // there to be read.
    ASSERT_EQ(ConvertJedecToTempIsc(isc.c_str(), jed.c_str(), device), 0) << ui.Texts(Kind::Warning);
    EXPECT_NE(prwtest::ReadText(isc).find("Entity \tPRG_S1_TQ144, \r\n\t\t\t\t\t\tPRG_S1_CS132_ES_\r\n"),
              std::string::npos)
        << prwtest::ReadText(isc);
}

// One command line that must be refused, with the exit code, the kind of message and the text
// expected from it.
struct Refusal {
    const char* name;
    std::vector<std::string> args; // "@i" an ISC, "@j" a JEDEC file, of the device
    const char* device;
    int code;
    Kind kind;
    const char* message;
};

class Rubo1Refusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(Rubo1Refusals, EndWithTheirCodeAndLeaveTheOlderOutput)
{
    const Refusal& c = GetParam();
    Scratch dir;
    const std::string jed = dir.File("r.jed");
    const std::string isc = prwtest::MakeIsc(dir, "r.isc", c.device, 9, &jed);
    const std::string out = dir.File("out.mcs");
    prwtest::WriteBytes(out, {'o', 'l', 'd'});
    std::vector<std::string> args{"-dev", c.device, "-of", out};
    // A placeholder is replaced only when it is the whole argument; anything else is passed on as
    // it stands.
    for (const std::string& a : c.args)
        args.push_back(a == "@i" ? isc : a == "@j" ? jed : a);
    InProcessRun run;
    prwtest::RunInProcess(run, args, dir);
    EXPECT_EQ(run.code, c.code);
    EXPECT_TRUE(run.ui.Has(c.kind, c.message)) << run.ui.Texts(Kind::Error) << "|" << run.ui.Texts(Kind::Warning);
    EXPECT_EQ(prwtest::ReadText(out), "old");
}

// All four end with -24, so the message and its kind tell the refusals apart. The JEDEC input for
// a Rubo1 device is reported as a warning, the other three as errors.
INSTANTIATE_TEST_SUITE_P(
    Values, Rubo1Refusals,
    ::testing::Values(
        Refusal{"MissingOperation", {"-oft", "-int", "-if", "@i"}, "PRB-S1", -24, Kind::Error, "Missing operation"},
        Refusal{"UnknownOperation", {"-oft", "-int", "-if", "@i", "-op", "erase"}, "PRB-S1", -24, Kind::Error,
                "erase is an unrecognized operation."},
        Refusal{"UnknownPcmType", {"-oft", "-pcm", "-type", "a", "-if", "@i", "-op", "P"}, "PRG-S1", -24, Kind::Error,
                "a is an unsupported format type."},
        Refusal{"Rubo1TakesNoJedec", {"-oft", "-int", "-if", "@j", "-op", "P"}, "PRB-S1", -24, Kind::Warning,
                "is not a supported input file type for the selected format."}),
    [](const auto& info) { return std::string(info.param.name); });

// A PCM document checks a device named on the command line against the
// device its file names: another device of the database is refused with
// both names; a name the database does not hold is no reason to refuse.
TEST(PcmInput, ADeviceNamedOnTheCommandLineMustBeTheFilesOwn)
{
    Scratch dir;
    const std::string isc = prwtest::MakeIsc(dir, "m.isc", "PRB-S1", 7);
    InProcessRun made;
    prwtest::RunInProcess(made, {"-oft", "-pcm", "-if", isc, "-dev", "PRB-S1", "-op", "P", "-of", dir.File("a.pcm")},
                          dir);
    ASSERT_EQ(made.code, 0) << made.ui.Texts(Kind::Error) << made.ui.Texts(Kind::Warning);
    promwright::RecordingUi ui;
    PromwrightMainWindow window{ui};
    prwtest::GiveProgramDatabase(window);
    window.SetCommandLineMode(true);
    // The document below is given this generator's address, so the generator is declared first and
    // is destroyed after it.
    CGenerateBitstream generator(&window);
    const std::unique_ptr<CTextDoc> doc = promwright::MakeDocument(&generator, dir.File("a.pcm"), true, false);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetDocumentType(), "PCM Document");
    EXPECT_TRUE(doc->CheckDevice("PRB-S1"));
    EXPECT_TRUE(doc->CheckDevice("ZZ99")) << "not in the database";
    // Has to stand before the refused calls: the interface keeps its messages, and the mismatch
    // with PR1-S1 below adds the very text that must be absent here.
    EXPECT_FALSE(ui.Has(Kind::Error, "does not match")) << ui.Texts(Kind::Error);
    // A null name is refused, unlike a name that is merely unknown to the database.
    EXPECT_FALSE(doc->CheckDevice(nullptr));
    EXPECT_FALSE(doc->CheckDevice("PR1-S1"));
    EXPECT_TRUE(ui.Has(Kind::Error, "The device PR1-S1 does not match the device of the file " + dir.File("a.pcm") + "."))
        << ui.Texts(Kind::Error);
}

} // namespace
