/*
 * Runs the generator from command line to finished ISC file and checks the result from outside:
 * the scan unit's parser must accept it, its CRC must match one computed by a Python library, and
 * converting it back must give the same fuses. Other tests pin the exit codes and messages for
 * inputs that are refused. The last one skips the command line and drives CGenerateISC directly,
 * to watch its input rules change as files are opened and closed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "dataconv/tests/TestSupport.h"
#include "ieee1532/ScanUnit.h"
#include "iscmodel/IscModel.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/generators/CGenerateISC.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"

namespace {

using prwtest::InProcessRun;
using prwtest::Scratch;
using Kind = promwright::PromwrightUi::Kind;

// Works on a copy because a run without -of writes its output beside the input. Call it once per
// scratch folder: copy_file throws when the target already exists.
std::string Example(const Scratch& dir)
{
    std::filesystem::copy_file(TARKON_SOURCE_DIR "/examples/u3.jed", dir.File("u3.jed"));
    return dir.File("u3.jed");
}

// The transmission CRC as python3-crcmod's X-25 computes it over the text
// before the CRC, carriage returns removed; empty when python3-crcmod is
// missing.
std::string IndependentCrc(const std::string& file, const Scratch& dir)
{
    // The pattern drops the last run of hex digits and any white space after it, the same run
    // StoredCrc picks out; the two must agree on where the CRC begins. The result is printed as
    // four upper-case digits, and the comparison is case-sensitive.
    const std::string script = "import sys, re, crcmod.predefined\n"
                               "text = open(sys.argv[1], 'rb').read().replace(b'\\r', b'')\n"
                               "body = re.sub(rb'[0-9A-Fa-f]+\\s*$', b'', text)\n"
                               "print('%04X' % crcmod.predefined.mkCrcFun('x-25')(body))\n";
    const std::string out = dir.File("crc.txt");
    // Any nonzero exit gives the empty result, so a script that fails for another reason looks the
    // same as an absent module.
    if (prwtest::RunTool({"/usr/bin/python3", "-c", script, file}, out) != 0)
        return {};
    std::string text = prwtest::ReadText(out);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Takes the last run of hex digits, ignoring white space at the end. For "END 1A2B\r\n", end is 7
// (the B) and begin is 3 (the space), so four characters from index 4 give "1A2B". If the whole
// text is hex, begin is npos and the unsigned wrap-around still yields all of it.
std::string StoredCrc(const std::string& text)
{
    size_t end = text.find_last_not_of(" \t\r\n");
    size_t begin = text.find_last_not_of("0123456789ABCDEFabcdef", end);
    return text.substr(begin + 1, end - begin);
}

TEST(IscOutput, AJedecBecomesAnIscThatTheUnitReadsAndThatGoesBackToTheSameFuses)
{
    Scratch dir;
    const std::string in = Example(dir);
    const std::string isc = dir.File("u3.isc");
    InProcessRun run;
    // No -of is given, so this also checks the default output name: u3.jed becomes u3.isc in the
    // same folder.
    prwtest::RunInProcess(run, {"-oft", "-isc", "-if", in}, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    ASSERT_TRUE(std::filesystem::exists(isc));
    EXPECT_TRUE(run.ui.Has(Kind::Information, "Output File: " + isc));

    IscUserInterface unit;
    EXPECT_EQ(ParseData(isc.c_str(), &unit, nullptr), kScanUnitOk);
    const std::string text = prwtest::ReadText(isc);
    const std::string crc = IndependentCrc(isc, dir);
    if (crc.empty()) {
        ADD_FAILURE() << "python3 with crcmod (Debian python3-crcmod) is needed";
    } else {
        EXPECT_EQ(StoredCrc(text), crc);
    }

    InProcessRun back;
    prwtest::RunInProcess(back, {"-oft", "-jed", "-if", isc, "-of", dir.File("back.jed")}, dir);
    ASSERT_EQ(back.code, 0) << back.ui.Texts(Kind::Error) << back.ui.Texts(Kind::Warning);
    InProcessRun direct;
    // The reference is the input passed through the same JEDEC writer, not the input itself, so
    // anything that writer does to the fuses affects both sides alike and a difference points to
    // the trip through ISC.
    prwtest::RunInProcess(direct, {"-oft", "-jed", "-if", in, "-of", dir.File("direct.jed")}, dir);
    ASSERT_EQ(direct.code, 0);
    const auto fromIsc = jedtest::CheckJesd3(prwtest::ReadText(dir.File("back.jed")));
    EXPECT_EQ(fromIsc.error, "");
    EXPECT_EQ(fromIsc.fuses, jedtest::CheckJesd3(prwtest::ReadText(dir.File("direct.jed"))).fuses);
}

TEST(IscOutput, ABitstreamBecomesAnIscTheUnitReads)
{
    Scratch dir;
    const std::string bit = prwtest::MakeBitstream(dir, "design.bit", "PR1-S1", 9);
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-isc", "-if", bit, "-overwriteues"}, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    EXPECT_TRUE(run.ui.Has(Kind::Information, "Overwrite UES: ON"));
    IscUserInterface unit;
    EXPECT_EQ(ParseData(dir.File("design.isc").c_str(), &unit, nullptr), kScanUnitOk);
    const std::string crc = IndependentCrc(dir.File("design.isc"), dir);
    // Without the Python module the comparison is skipped quietly here; the JEDEC test above
    // already reports its absence as a failure.
    if (!crc.empty()) {
        EXPECT_EQ(StoredCrc(prwtest::ReadText(dir.File("design.isc"))), crc);
    }
}

TEST(IscOutput, AJedecInputBlocksAnyFurtherInput)
{
    Scratch dir;
    const std::string in = Example(dir);
    std::filesystem::copy_file(in, dir.File("second.jed"));
    InProcessRun run;
    // The second file is a copy of the first, so a differing device can't be the reason it is
    // turned away; the count of inputs is.
    prwtest::RunInProcess(run, {"-oft", "-isc", "-if", in, dir.File("second.jed"), "-of", dir.File("o.isc")}, dir);
    EXPECT_EQ(run.code, -24);
    EXPECT_TRUE(run.ui.Has(Kind::Warning, "Maximum number of input files has been reached."))
        << run.ui.Texts(Kind::Warning);
    EXPECT_FALSE(std::filesystem::exists(dir.File("o.isc")));
}

TEST(IscOutput, ADeviceThatDoesNotFitTheFileEndsWithMismatch)
{
    Scratch dir;
    const std::string in = Example(dir);
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-isc", "-if", in, "-dev", "PR1-S1"}, dir);
    // A device that doesn't fit has its own code, -23, apart from the -24 of refused or absent
    // inputs.
    EXPECT_EQ(run.code, -23);
    EXPECT_TRUE(run.ui.Has(Kind::Error, "Fuse count of the device PR1-S1 does not match the fuse count of the file "))
        << run.ui.Texts(Kind::Error);
}

// A readback and a mask go with their bitstream into one ISC file; a
// readback of another device is refused by name.
TEST(IscOutput, ABitstreamWithItsReadbackAndMaskBecomesOneIscAndAnotherDevicesIsRefused)
{
    Scratch dir;
    const std::string bit = prwtest::MakeBitstream(dir, "d.bit", "PR2-S2", 3);
    const std::string rbk = prwtest::MakeBitstream(dir, "d.rbk", "PR2-S2", 4, "Bitstream Binary", nullptr, "Read");
    const std::string msk = prwtest::MakeBitstream(dir, "d.msk", "PR2-S2", 5, "Bitstream Binary", nullptr, "Read_Mask");
    const std::string other = prwtest::MakeBitstream(dir, "o.rbk", "PR1-S1", 6, "Bitstream Binary", nullptr, "Read");
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-isc", "-if", bit, rbk, msk, "-of", dir.File("d.isc")}, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    EXPECT_TRUE(run.ui.Has(Kind::Information, "File " + dir.File("d.isc") + " generated successfully."))
        << run.ui.Texts(Kind::Information);
    IscUserInterface unit;
    EXPECT_EQ(ParseData(dir.File("d.isc").c_str(), &unit, nullptr), kScanUnitOk);

    InProcessRun refused;
    // The bitstream comes first and settles the device as PR2-S2; the readback made for PR1-S1 is
    // then refused, and the whole run ends without output rather than going on with the bitstream
    // alone.
    prwtest::RunInProcess(refused, {"-oft", "-isc", "-if", bit, other, "-of", dir.File("o.isc")}, dir);
    EXPECT_EQ(refused.code, -24);
    EXPECT_TRUE(refused.ui.Has(Kind::Warning, "Device name PR1-S1 does not match already selected device name."))
        << refused.ui.Texts(Kind::Warning);
    EXPECT_FALSE(std::filesystem::exists(dir.File("o.isc")));
}

// The comment file must be there to be named; a missing input says which.
TEST(IscOutput, AMissingCommentOrInputFileEndsTheRunWithItsName)
{
    Scratch dir;
    const std::string in = Example(dir);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string error;
    };
    // A named file that isn't there ends with -6, whether it is the comment or the input; naming
    // no input at all ends with -24. In the first row the input is good, so u3.isc would appear if
    // the comment were checked too late.
    const Case cases[] = {
        {{"-oft", "-isc", "-if", in, "-comment", dir.File("none.txt")}, -6,
         "Comment file " + dir.File("none.txt") + " does not exists."},
        {{"-oft", "-isc", "-if", dir.File("gone.jed")}, -6, "File " + dir.File("gone.jed") + " does not exists."},
        {{"-oft", "-isc", "-of", dir.File("u3.isc")}, -24, "Input data file(s) were not specified."},
    };
    for (const Case& c : cases) {
        InProcessRun run;
        prwtest::RunInProcess(run, c.args, dir);
        EXPECT_EQ(run.code, c.code) << c.error;
        EXPECT_TRUE(run.ui.Has(Kind::Error, c.error)) << run.ui.Texts(Kind::Error);
        EXPECT_FALSE(std::filesystem::exists(dir.File("u3.isc"))) << c.error;
    }
}

// A bitstream first leaves room for its readback and mask only; with the
// inputs gone any kind may come first again.
TEST(IscInputs, ABitstreamFirstTakesNoSecondBitstreamOrJedecUntilAllAreClosed)
{
    Scratch dir;
    const std::string a = prwtest::MakeBitstream(dir, "a.bit", "PR2-S2", 1);
    const std::string b = prwtest::MakeBitstream(dir, "b.rbt", "PR2-S2", 2, "Bitstream ASCII");
    const std::string jed = Example(dir);
    promwright::RecordingUi ui;
    PromwrightMainWindow window{ui};
    // With no command line to do it, the database and the settings have to be in place before the
    // first file is opened.
    prwtest::GiveProgramDatabase(window);
    CGenerateISC generator(&window);
    generator.CreateSettings();
    ASSERT_NE(generator.OpenInputFile(a.c_str()), nullptr) << ui.Texts(Kind::Warning);
    // One bitstream, one readback and one mask make three.
    EXPECT_EQ(generator.GetInputFileEnforcer().GetMaxFileCount(), 3);
    // Refused although two of the three places are free: the .rbt counts as a second bitstream
    // beside a.bit, and the limit for that type is one.
    EXPECT_EQ(generator.OpenInputFile(b.c_str()), nullptr);
    EXPECT_TRUE(ui.Has(Kind::Warning, "Maximum number of input files of type .RBT has been reached."))
        << ui.Texts(Kind::Warning);
    // The message differs from the one above because a JEDEC file is no longer an accepted type at
    // all once a bitstream is open, rather than a type that is full.
    EXPECT_EQ(generator.OpenInputFile(jed.c_str()), nullptr);
    EXPECT_TRUE(ui.Has(Kind::Warning, "The file " + jed + " is not a supported input file type."));
    ASSERT_TRUE(generator.CloseAllFiles());
    // The same file that was just refused is now taken, which shows that closing the inputs
    // restores the opening rules and not just the count.
    EXPECT_NE(generator.OpenInputFile(jed.c_str()), nullptr) << ui.Texts(Kind::Warning);
}

} // namespace
