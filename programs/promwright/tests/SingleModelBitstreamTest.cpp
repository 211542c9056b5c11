/*
 * Runs Promwright in this process on generated inputs and judges it by its exit code, its recorded
 * messages and the files it leaves. An input is written into a Scratch folder, RunInProcess
 * converts it, and the result is parsed again through ReadBack or examined as a hex image or as
 * text. The exit code is mostly asserted first, because the later checks need an output to read.
 * Refusal tests put "old" into the output beforehand and expect it untouched. One encryption test
 * drives a window and generator of its own, since it changes the device database and looks at the
 * generator's settings afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "base/BLog.h"
#include "bitstream/XFPBitstreamFile.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPFrameModel.h"
#include "bitstream/XFPGenerateFile.h"
#include "bitstream/XFPObjectFactory.h"
#include "devicedb/DeviceInfo.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/formats/CBitstreamEncryptionMap.h"
#include "programs/promwright/generators/CGenerateBitstream.h"
#include "programs/promwright/formats/CBitstreamDevice.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "devicedb/FamilyList.h"
#include "devicedb/DeviceList.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"

namespace {

using prwtest::Bytes;
using prwtest::InProcessRun;
using prwtest::Scratch;
using Kind = promwright::PromwrightUi::Kind;

// The output read back by XfpCodec for the device.
bool ReadBack(XFPBitstreamModel& model, const std::string& file, const char* device)
{
    // The log lives only for this call, so whatever the reader reports is dropped with it and the
    // caller learns no more than true or false.
    BLog log;
    // A negative result means failure; zero and positive results both count as read.
    return XFPObjectFactory::CreateConfigBitstreamModel(model, prwtest::Device(device), log, file.c_str(), nullptr,
                                                        nullptr)
           >= 0;
}

// Counts by the presence of a "CRC" component and does not look at its value. Of three frames with
// the wanted name, two of them holding the component, it returns 2; a model without such frames
// gives 0, the same as frames without CRCs, so callers pair it with FrameCount.
int FramesWithCrc(const XFPBitstreamModel& model, const char* frame)
{
    int n = 0;
    for (int i = 0; i < model.GetFrameCount(); ++i) {
        // The dereference relies on GetFrame giving a frame for each index below GetFrameCount.
        const XFPFrameModel& f = *model.GetFrame(i);
        if (f.FrameName() == frame && f.GetComponent("CRC"))
            ++n;
    }
    return n;
}

// Counts frames by exact name whether or not they have a CRC. It lets a test tell "no frame has a
// CRC" from "there are no such frames".
int FrameCount(const XFPBitstreamModel& model, const char* frame)
{
    int n = 0;
    for (int i = 0; i < model.GetFrameCount(); ++i)
        n += model.GetFrame(i)->FrameName() == frame ? 1 : 0;
    return n;
}

// One conversion to try. The name becomes the suffix of the test's name, so it has to be unique
// and made of letters and digits; output is a file name inside the scratch folder, not a path.
struct RunCase {
    const char* name;
    const char* device;
    std::vector<std::string> options;
    const char* output;
};

// The parameterised cases are registered as Families/ModelFormats. The plain TESTs further down
// that share the suite name do not derive from this class and have no parameter.
class ModelFormats : public ::testing::TestWithParam<RunCase> {};

// Proves that the output is well formed for its device: XfpCodec parses it and finds at least one
// frame. The frames' contents are not compared with the input here.
TEST_P(ModelFormats, WriteABitstreamXfpCodecReadsBack)
{
    const RunCase& c = GetParam();
    Scratch dir;
    const std::string in = prwtest::MakeBitstream(dir, "in.bit", c.device, 80);
    std::vector<std::string> args{"-if", in, "-of", dir.File(c.output)};
    // The case's options follow the fixed input and output arguments, so a case lists just what
    // sets it apart.
    args.insert(args.end(), c.options.begin(), c.options.end());
    InProcessRun run;
    prwtest::RunInProcess(run, args, dir);
    // Stops the test here, as there may be no output to read after a failed run; the recorded
    // errors and warnings go into the failure text.
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    XFPBitstreamModel model;
    EXPECT_TRUE(ReadBack(model, dir.File(c.output), c.device));
    EXPECT_GT(model.GetFrameCount(), 0);
}

// The ASCII type is asked for once as "a" and once as "A", so both spellings of the letter stay
// covered. The function at the end takes each test's suffix from the case's name.
INSTANTIATE_TEST_SUITE_P(
    Families, ModelFormats,
    ::testing::Values(RunCase{"Rovip2Binary", "PR2-S1", {"-oft", "-pcm"}, "o.bit"},
                      RunCase{"Rovip2Ascii", "PR2-S1", {"-oft", "-pcm", "-type", "a"}, "o.rbt"},
                      RunCase{"Rovip2Secure", "PR2-S1", {"-oft", "-pcm", "-secure", "on", "-id_noop", "on"}, "o.bit"},
                      RunCase{"FerrikBinary", "PRF-S1", {"-oft", "-pcm", "-frequency", "10"}, "o.bit"},
                      RunCase{"FerrikRamAscii", "PRFR-S1", {"-oft", "-pcm", "-type", "A"}, "o.rbt"}),
    [](const auto& info) { return std::string(info.param.name); });

// The header text stands in the image as it is, ahead of the data.
bool HoldsText(const Bytes& image, const std::string& text)
{
    // The text should stay within ASCII: where char is signed, a character above 0x7F compares as
    // a negative number and would not match the unsigned byte in the image.
    return std::search(image.begin(), image.end(), text.begin(), text.end()) != image.end();
}

// A Ferrik hex image of a JEDEC file starts with the program's header text;
// one of a bitstream carries none.
TEST(ModelFormats, AFerrikHexOfAJedecCarriesTheProgramsHeaderText)
{
    if (!prwtest::HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat missing";
    Scratch dir;
    const std::string jed = dir.File("f.jed");
    prwtest::MakeIsc(dir, "f.isc", "PRF-S1", 85, &jed);
    // The JEDEC file is a by-product of MakeIsc and may not come about for a device, so its
    // existence decides whether the test can run.
    if (!std::filesystem::exists(jed))
        GTEST_SKIP() << "no JEDEC file for the Ferrik device";
    const std::string bit = prwtest::MakeBitstream(dir, "f.bit", "PRF-S1", 86);
    // Two separate runs keep the messages of each conversion apart. The JEDEC run is told its
    // device with "-dev"; the bitstream run goes without.
    InProcessRun fromJed, fromBit;
    prwtest::RunInProcess(fromJed, {"-oft", "-int", "-if", jed, "-dev", "PRF-S1", "-of", dir.File("j.mcs")}, dir);
    ASSERT_EQ(fromJed.code, 0) << fromJed.ui.Texts(Kind::Error) << fromJed.ui.Texts(Kind::Warning);
    prwtest::RunInProcess(fromBit, {"-oft", "-int", "-if", bit, "-of", dir.File("b.mcs")}, dir);
    ASSERT_EQ(fromBit.code, 0) << fromBit.ui.Texts(Kind::Error) << fromBit.ui.Texts(Kind::Warning);
    // The positive check asks for the name with its version, the negative one for the bare name,
    // so that a header with another version would also be noticed in the bitstream's image.
    EXPECT_TRUE(HoldsText(prwtest::SrecImage(dir.File("j.mcs"), "-Intel", dir), "Promwright V2.48"));
    EXPECT_FALSE(HoldsText(prwtest::SrecImage(dir.File("b.mcs"), "-Intel", dir), "Promwright"));
}

// One value of "-DIS_CRC" for one device, with the outcome expected for the data frames alone;
// other frames are not judged.
struct CrcCase {
    const char* name;
    const char* device;
    const char* value; // "-DIS_CRC"
    bool dataCrcs;     // data frames keep their CRCs
};

class CrcLayouts : public ::testing::TestWithParam<CrcCase> {};

// Reads both the input and the output back into models, so that the output's CRCs can be judged by
// themselves and also against what the input had.
TEST_P(CrcLayouts, DecideWhichFramesCarryACrc)
{
    const CrcCase& c = GetParam();
    Scratch dir;
    const std::string in = prwtest::MakeBitstream(dir, "in.bit", c.device, 81);
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-pcm", "-if", in, "-of", dir.File("o.bit"), "-DIS_CRC", c.value}, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    XFPBitstreamModel input, output;
    ASSERT_TRUE(ReadBack(input, in, c.device));
    ASSERT_TRUE(ReadBack(output, dir.File("o.bit"), c.device));
    // Without data frames the count of CRCs would be 0 and the cases expecting none would pass
    // without testing anything.
    ASSERT_GT(FrameCount(output, "Data Frame"), 0);
    // Turns the count into yes or no before comparing. For FerrikOff a count of 0 gives false and
    // matches; a single data frame with a CRC gives true and fails.
    EXPECT_EQ(FramesWithCrc(output, "Data Frame") > 0, c.dataCrcs);
    // The conversion may keep or drop the CRCs of data frames but must not end up with more than
    // the input had. Equal counts pass, which the default cases need.
    EXPECT_GE(FramesWithCrc(input, "Data Frame"), FramesWithCrc(output, "Data Frame"));
}

// ON and FRAME both leave the data frames without CRCs, while off keeps them. The Rovip2 and
// Ferrik defaults spell the value differently, "off" and "OFF", and must be understood alike.
INSTANTIATE_TEST_SUITE_P(Families, CrcLayouts,
                         ::testing::Values(CrcCase{"Rovip2Off", "PR2-S1", "ON", false},
                                           CrcCase{"Rovip2Frame", "PR2-S1", "FRAME", false},
                                           CrcCase{"Rovip2Default", "PR2-S1", "off", true},
                                           CrcCase{"FerrikOff", "PRF-S1", "ON", false},
                                           CrcCase{"FerrikDefault", "PRF-S1", "OFF", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A Rovip2 bitstream encrypted with a key of the model; empty when the
// template does not encrypt the device.
std::string EncryptedInput(const Scratch& dir)
{
    const std::string in = prwtest::MakeBitstream(dir, "in.bit", "PR2-S1", 82);
    XFPBitstreamModel model;
    // EXPECT is used throughout this helper because the ASSERT macros return without a value,
    // which a function returning a string does not allow.
    EXPECT_TRUE(ReadBack(model, in, "PR2-S1"));
    // The key is 16 bytes of 0x5A. A negative result is no test failure: the empty path tells the
    // callers to skip.
    if (model.Encrypt(std::vector<unsigned char>(16, 0x5A), eConfigSSPI) < 0)
        return "";
    BLog log;
    // The encrypted file is written by XfpCodec's own writer and not by a run of Promwright, so
    // these tests do not depend on the program's encryption.
    XFPGenerateBitstream writer(eBitstreamBinary);
    const std::string enc = dir.File("enc.bit");
    EXPECT_GE(writer.Generate(enc.c_str(), model, false, log, nullptr), 0);
    return enc;
}

TEST(ModelFormats, AnEncryptedRovip2InputIsRefusedForBothBitstreamForms)
{
    Scratch dir;
    const std::string enc = EncryptedInput(dir);
    if (enc.empty())
        GTEST_SKIP() << "the template does not encrypt this device";
    // Each form gets its own output name and extension: "b" leads to ob.bit and "a" to oa.rbt.
    for (const char* type : {"b", "a"}) {
        const std::string out = dir.File(std::string("o") + type + (type[0] == 'b' ? ".bit" : ".rbt"));
        // The older content is what the last check looks for; an output opened or truncated before
        // the refusal would lose it.
        prwtest::WriteBytes(out, {'o', 'l', 'd'});
        InProcessRun run;
        prwtest::RunInProcess(run, {"-oft", "-pcm", "-type", type, "-if", enc, "-dev", "PR2-S1", "-of", out}, dir);
        // This refusal ends with -29 and is shown as a warning, unlike the encrypted JEDEC file
        // further down, which ends with -28 and an error.
        EXPECT_EQ(run.code, -29) << type;
        EXPECT_TRUE(run.ui.Has(Kind::Warning, "Encrypted bitstream file " + enc
                                                  + " cannot be converted without the encryption key."))
            << run.ui.Texts(Kind::Warning);
        EXPECT_EQ(prwtest::ReadText(out), "old");
    }
}

// A hex image of an encrypted input takes the default settings (said
// once) and carries the header comment as 0xFF bytes.
TEST(ModelFormats, AnEncryptedRovip2InputBecomesAHexImageWithTheDefaultSettings)
{
    if (!prwtest::HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat missing";
    Scratch dir;
    const std::string enc = EncryptedInput(dir);
    if (enc.empty())
        GTEST_SKIP() << "the template does not encrypt this device";
    InProcessRun run;
    // Compression and mirroring are asked for on purpose: the checks below show that the run
    // succeeds but goes back to its defaults.
    prwtest::RunInProcess(run, {"-oft", "-int", "-if", enc, "-dev", "PR2-S1", "-compress", "on", "-mirror", "-of",
                                dir.File("o.mcs")},
                          dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Warning);
    // The two blanks after the first sentence and the final line break belong to the expected
    // text. The same string must turn up both as a warning and in the status output.
    const std::string note = enc + " is an encrypted bitstream file.  Generating file using default settings.\n";
    EXPECT_TRUE(run.ui.Has(Kind::Warning, note)) << run.ui.Texts(Kind::Warning);
    EXPECT_TRUE(run.ui.Has(Kind::Status, note));
    EXPECT_EQ(prwtest::ReadText(dir.File("config/state/promwright.log")).find("is an encrypted bitstream file."),
              std::string::npos)
        << "shown, not logged";
    XFPBitstreamFile file;
    ASSERT_GE(file.OpenFile(enc.c_str()), 0);
    std::string text;
    Bytes comment;
    // The comment is taken from the encrypted input to learn how many filler bytes the image
    // should begin with.
    file.GetComment(text, &comment);
    ASSERT_FALSE(comment.empty());
    const Bytes image = prwtest::SrecImage(dir.File("o.mcs"), "-Intel", dir);
    // Makes sure that the image reaches past the filler, so that the range below and the index of
    // the first data byte stay within it.
    ASSERT_GT(image.size(), comment.size());
    EXPECT_EQ(Bytes(image.begin(), image.begin() + static_cast<long>(comment.size())), Bytes(comment.size(), 0xFF));
    // Mirroring went back to OFF: the data is written bit-reversed.
    file.SetToBeginningOfData();
    // GetByte returns an int, so a failure can be told from a byte; the value is narrowed only
    // after the check for a negative number.
    const int first = file.GetByte();
    ASSERT_GE(first, 0);
    // The first data byte follows straight after the filler: with a comment of 40 bytes it is
    // image[40]. An input byte of 0x01 has to appear there as 0x80.
    EXPECT_EQ(image[comment.size()], prwtest::Mirrored(Bytes{static_cast<unsigned char>(first)}).front());
}

TEST(ModelFormats, AnEncryptedJedecForAFerrikDeviceFailsAsAnErrorAndKeepsTheOutput)
{
    Scratch dir;
    const std::string in = dir.File("enc.jed");
    // The fuse count comes from the database, so the QF field fits the device whatever size the
    // database gives it.
    const std::string fuses = std::to_string(prwtest::Device("PRF-S1").GetFuseNumber());
    // The text is framed by the start and end characters of a JEDEC file, 0x02 and 0x03. A hex
    // escape takes in as many hex digits as follow, so the letter after \x02 must not be one of A
    // to F; the N of NOTE ends it.
    const std::string text = "\x02NOTE AN ENCRYPTED JEDEC FILE*\nQF" + fuses + "*\nF0*\n\x03";
    prwtest::WriteBytes(in, Bytes(text.begin(), text.end()));
    const std::string out = dir.File("o.bit");
    prwtest::WriteBytes(out, {'o', 'l', 'd'});
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-pcm", "-if", in, "-dev", "PRF-S1", "-of", out}, dir);
    EXPECT_EQ(run.code, -28);
    const std::string said = "The file " + in + " is encrypted! Promwright cannot convert this file.";
    EXPECT_TRUE(run.ui.Has(Kind::Error, said)) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    EXPECT_FALSE(run.ui.Has(Kind::Warning, said)) << "a refusal that fails the run is no warning";
    EXPECT_EQ(prwtest::ReadText(out), "old");
}

// The usercode as an encrypted header shows it: last byte first, each
// byte's bits reversed, upper-case hex.
std::string UsercodeText(const XFPBitstreamModel& model)
{
    const XFPFrameModel* frame = model.GetFrame("Usercode Frame");
    const XFPFrameComponentModel* c = frame ? frame->GetComponent("Usercode") : nullptr;
    // A missing frame or a missing component both give an empty text, which the caller catches by
    // asking for eight digits.
    if (!c)
        return "";
    std::string text;
    char buf[3];
    // Runs from byte 3 down to byte 0, so the component must hold at least four bytes. The bytes
    // 01 02 03 04 become 20, C0, 40 and 80, together "20C04080".
    for (int i = 3; i >= 0; --i) {
        const Bytes mirrored = prwtest::Mirrored({c->GetByte(i)});
        std::snprintf(buf, sizeof buf, "%.2X", mirrored[0]);
        text += buf;
    }
    return text;
}

// A Rovip3 family that encrypts: its key item carries the family's name,
// and a frequency above 20 MHz is noted in the output pane only.
TEST(Rovip2Encryption, ARovip3KeyAbove20MHzIsNotedAndStillWritten)
{
    Scratch dir;
    const std::string in = prwtest::MakeBitstream(dir, "in.bit", "PR3-S2", 84);
    // The test builds its own window instead of using RunInProcess, because it has to alter a
    // family before the run and look at the generator's settings after it.
    promwright::RecordingUi ui;
    PromwrightMainWindow window{ui};
    // The window gets a database of its own, so the change to the family below does not reach the
    // shared one that the other tests read.
    prwtest::GiveProgramDatabase(window);
    window.SetCommandLineMode(true);
    FamilyList* family = window.GetDeviceList().GetFamily("BrenvokRovip3");
    ASSERT_NE(family, nullptr);
    // Gives the family the SECURITY mode in this window's database. It has to be in place before
    // the generator runs, as a family without a security mode is refused a key.
    family->SetListProgrammingModeControl(std::vector<std::string>{"SECURITY"});
    // Unlike the arguments handed to RunInProcess, this list starts with the program's name. The
    // frequency of 25 lies above the 20 MHz limit and so brings out the note.
    window.StoreArguments({"promwright", "-oft", "-pcm", "-if", in, "-encryption", "-key", "-hex",
                           "0123456789ABCDEF0123456789ABCDEF", "-config_mode", "slave_spi", "-frequency", "25", "-of",
                           dir.File("e.bit")});
    CGenerateBitstream generator(&window);
    generator.RunCommandLine();
    ASSERT_EQ(window.GetExitCode(), 0) << ui.Texts(Kind::Error) << ui.Texts(Kind::Warning);
    EXPECT_TRUE(ui.Has(Kind::Status, "NOTE: 20 MHz is the Maximum Frequency recommended for BrenvokRovip3 Encrypt "
                                     "Bitstream.\n"))
        << ui.Texts(Kind::Status);
    EXPECT_FALSE(ui.Has(Kind::Warning, "20 MHz is the Maximum")) << "a note, no warning";
    // The cast gives null both when no child has that label and when the child is of another type;
    // the assertion below covers the two together.
    auto* encryption = dynamic_cast<CSettingEncryption*>(
        generator.GetDeviceHandler()->GetFormatItem()->FindChildByLabel("Encryption"));
    ASSERT_NE(encryption, nullptr);
    EXPECT_EQ(encryption->GetFamilyName(), "BrenvokRovip3");
    EXPECT_TRUE(std::filesystem::exists(dir.File("e.bit")));
}

TEST(Rovip2Encryption, ForSlaveSpiWritesAnEncryptedModelWithModeAndUsercodeInTheHeader)
{
    Scratch dir;
    const std::string in = prwtest::MakeBitstream(dir, "in.bit", "PR2E-S1", 83);
    XFPBitstreamModel plain;
    ASSERT_TRUE(ReadBack(plain, in, "PR2E-S1"));
    // The expected digits come from the unencrypted input, read before the run, so the header is
    // compared with the source and not with the program's own output.
    const std::string usercode = UsercodeText(plain);
    // An empty usercode would reduce the later search to "0x", which could be found without any
    // usercode in the header.
    ASSERT_EQ(usercode.size(), 8u);
    InProcessRun run;
    prwtest::RunInProcess(run,
                          {"-oft", "-pcm", "-if", in, "-encryption", "-key", "-hex", "0123456789ABCDEF0123456789ABCDEF",
                           "-config_mode", "slave_spi", "-of", dir.File("e.bit")},
                          dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    EXPECT_TRUE(run.ui.Has(Kind::Information, "Encryption: ON\nKey: ****************\nConfiguration Mode: slave_spi"))
        << run.ui.Texts(Kind::Information);
    // The key is these sixteen digits twice over, so searching for one half finds the key even if
    // just a part of it were shown.
    EXPECT_EQ(run.ui.Texts(Kind::Information).find("0123456789ABCDEF"), std::string::npos);
    const std::string text = prwtest::ReadText(dir.File("e.bit"));
    EXPECT_NE(text.find("0x" + usercode), std::string::npos) << usercode;
    EXPECT_NE(text.find("SSPI"), std::string::npos);
    EXPECT_EQ(text.find("0123456789ABCDEF"), std::string::npos) << "the key is never written";
    XFPBitstreamModel encrypted;
    ASSERT_TRUE(ReadBack(encrypted, dir.File("e.bit"), "PR2E-S1"));
    EXPECT_TRUE(encrypted.IsEncrypted());
}

TEST(Rovip2Encryption, AShortHexadecimalKeyIsThatKeyBehindZeros)
{
    Scratch dir;
    // The header carries a date. With the calendar fixed across all three runs, a difference
    // between the files can only come from the key.
    const prwtest::FixedDate date;
    const std::string in = prwtest::MakeBitstream(dir, "in.bit", "PR2E-S1", 85);
    // Encrypts the same input with the given key and returns the bytes of the file. Each call has
    // its own run, so messages and exit codes do not mix.
    const auto encrypt = [&](const std::string& key, const std::string& out) {
        InProcessRun run;
        prwtest::RunInProcess(run,
                              {"-oft", "-pcm", "-if", in, "-encryption", "-key", "-hex", key, "-config_mode", "spi",
                               "-of", dir.File(out)},
                              dir);
        EXPECT_EQ(run.code, 0) << key << run.ui.Texts(Kind::Error);
        return prwtest::ReadBytes(dir.File(out));
    };
    const Bytes shortKey = encrypt("ABC", "short.bit");
    // Two runs that wrote nothing would compare as equal, so the first result must hold data
    // before it is compared.
    ASSERT_FALSE(shortKey.empty());
    EXPECT_EQ(shortKey, encrypt("00000000000000000000000000000ABC", "full.bit"));
    // Changing the last digit must change the file; otherwise the equality above would also hold
    // for a program that ignores its key.
    EXPECT_NE(shortKey, encrypt("ABD", "other.bit"));
}

// PR2-S1 gets the same kind of command line that succeeds for PR2E-S1 in the tests above, so the
// refusal comes from the device's family and not from the options.
TEST(Rovip2Encryption, AKeyForAFamilyWithoutASecurityModeIsRefused)
{
    Scratch dir;
    const std::string in = prwtest::MakeBitstream(dir, "in.bit", "PR2-S1", 84);
    InProcessRun run;
    prwtest::RunInProcess(run,
                          {"-oft", "-pcm", "-if", in, "-encryption", "-key", "-hex", "0123456789ABCDEF0123456789ABCDEF",
                           "-config_mode", "spi", "-of", dir.File("e.bit")},
                          dir);
    EXPECT_EQ(run.code, -24);
    EXPECT_TRUE(run.ui.Has(Kind::Error, "device does not support Encryption.")) << run.ui.Texts(Kind::Error);
    EXPECT_FALSE(std::filesystem::exists(dir.File("e.bit")));
}

} // namespace

namespace {

// The options of one run and the complete header expected from it, line ends and trailing blanks
// included.
struct HeaderCase {
    const char* name;
    const char* device;
    std::vector<std::string> options;
    const char* header; // "@in" stands for the input file's path
};

class GoldenHeaders : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(GoldenHeaders, AsciiOutputsCarryTheFamilysHeaderLines)
{
    const HeaderCase& c = GetParam();
    Scratch dir;
    const prwtest::FixedDate date;
    // The CRC lines in the expected headers belong to the fuse data of seed 90; another seed means
    // new values there.
    const std::string in = prwtest::MakeBitstream(dir, "in.bit", c.device, 90);
    std::vector<std::string> args{"-oft", "-pcm", "-type", "a", "-if", in, "-of", dir.File("o.rbt")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    InProcessRun run;
    prwtest::RunInProcess(run, args, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    std::string expected = c.header;
    // Fills in the path, which is known only at run time. Just the first "@in" is replaced, and
    // each header must contain it: replace throws when given the position of a text that was not
    // found.
    expected.replace(expected.find("@in"), 3, in);
    EXPECT_EQ(prwtest::AsciiHeader(dir.File("o.rbt")), expected);
}

// Bits is the product of Rows and Cols: 16 x 8192 = 131072 for PR2-S1 and 8 x 64 = 512 for PRF-S1.
// Switching the CRC off changes two lines together, the value to 0x0000 and the mode to Off;
// "-secure on" shows in the Security line.
INSTANTIATE_TEST_SUITE_P(Families, GoldenHeaders,
                         ::testing::Values(HeaderCase{"Rovip2",
                                                      "PR2-S1",
                                                      {},
                                                      "Brenvok ASCII Bitstream\r\n"
                                                      "Version:         Promwright V2.48 Encryption\r\n"
                                                      "Design name:     @in\r\n"
                                                      "Architecture:    PR2-S1\r\n"
                                                      "Part:            PR2-S1-TQ144\r\n"
                                                      "Date:            Thu Jan  1 00:00:00 2026  \r\n"
                                                      "Rows:            16\r\n"
                                                      "Cols:            8192\r\n"
                                                      "Bits:            131072\r\n"
                                                      "Readback:        On\r\n"
                                                      "Security:        Off\r\n"
                                                      "Bitstream CRC:   0x94F0\r\n"
                                                      "CRC Calculation Mode: Default\r\n"
                                                      "File Format:     Bitstream\r\n"
                                                      "\r\n"},
                                           HeaderCase{"Rovip2CrcOff",
                                                      "PR2-S1",
                                                      {"-DIS_CRC", "ON"},
                                                      "Brenvok ASCII Bitstream\r\n"
                                                      "Version:         Promwright V2.48 Encryption\r\n"
                                                      "Design name:     @in\r\n"
                                                      "Architecture:    PR2-S1\r\n"
                                                      "Part:            PR2-S1-TQ144\r\n"
                                                      "Date:            Thu Jan  1 00:00:00 2026  \r\n"
                                                      "Rows:            16\r\n"
                                                      "Cols:            8192\r\n"
                                                      "Bits:            131072\r\n"
                                                      "Readback:        On\r\n"
                                                      "Security:        Off\r\n"
                                                      "Bitstream CRC:   0x0000\r\n"
                                                      "CRC Calculation Mode: Off\r\n"
                                                      "File Format:     Bitstream\r\n"
                                                      "\r\n"},
                                           HeaderCase{"FerrikSecure",
                                                      "PRF-S1",
                                                      {"-secure", "on"},
                                                      "Brenvok ASCII Bitstream\r\n"
                                                      "Version:         Promwright V2.48 Encryption\r\n"
                                                      "Design name:     @in\r\n"
                                                      "Architecture:    PRF-S1\r\n"
                                                      "Part:            PRF-S1-TQ144\r\n"
                                                      "Date:            Thu Jan  1 00:00:00 2026  \r\n"
                                                      "Rows:            8\r\n"
                                                      "Cols:            64\r\n"
                                                      "Bits:            512\r\n"
                                                      "Readback:        On\r\n"
                                                      "Security:        On\r\n"
                                                      "Bitstream CRC:   0xCA43\r\n"
                                                      "CRC Calculation Mode: Default\r\n"
                                                      "File Format:     Bitstream\r\n"
                                                      "\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
