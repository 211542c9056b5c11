/*
 * Runs Promwright's SVF output on JEDEC and ISC inputs and checks the written text, the exit code,
 * the messages and the files left behind. A test first puts its input into a fresh scratch folder,
 * some of them editing its text to make a secured, encrypted or damaged variant, and then runs the
 * command line on it. Most runs happen inside the test process, where the messages can be asked
 * for by kind; two tests start the real program because they look at its error stream. Two
 * parameterized suites cover the header switches and the refused option sets. Without "-of" the
 * output lands beside the input, with the extension ".svf".
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "algorithm/tests/SvfCheck.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"

namespace {

using prwtest::InProcessRun;
using prwtest::Scratch;
using Kind = promwright::PromwrightUi::Kind;

// Copies the example JEDEC file into the scratch folder and returns the path of the copy, so that
// an output named after the input falls there and not in the source tree. Call it once per folder:
// copy_file throws when the target already exists.
std::string Example(const Scratch& dir)
{
    std::filesystem::copy_file(TARKON_SOURCE_DIR "/examples/u3.jed", dir.File("u3.jed"));
    return dir.File("u3.jed");
}

TEST(SvfOutput, ErasProgramVerifyOfTheExampleIsCheckedAndLintClean)
{
    Scratch dir;
    const std::string in = Example(dir);
    InProcessRun run;
    // No "-of" here: the output name comes from the input, so u3.jed gives u3.svf in the same
    // folder.
    prwtest::RunInProcess(run, {"-oft", "-svf", "-op", "JPV", "-if", in}, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    const std::string svf = dir.File("u3.svf");
    const std::string text = prwtest::ReadText(svf);
    EXPECT_TRUE(svftest::LintPasses(svf));
    EXPECT_NE(text.find("! SVF Revision: D Format\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Extended Serial Vector Format"), std::string::npos);
    // A JEDEC input is noted under "Checksum/CRC"; an ISC input gets a note named "CRC" instead,
    // as a later test shows.
    EXPECT_NE(text.find("! BRENVOK_NOTE \"Checksum/CRC\" \"1276\"\r\n"), std::string::npos) << text.substr(0, 600);
    // The device line spells the operation out, JPV as "Erase,Program,Verify", and ends with the
    // input path just as the command line gave it.
    EXPECT_NE(text.find("! Device: sf256 Erase,Program,Verify " + in + "\r\n"), std::string::npos);
    // Nothing of the run is left beside the files.
    EXPECT_EQ(prwtest::FilesIn(dir.Dir()), (std::vector<std::string>{"config", "u3.jed", "u3.svf"}));
}

// The kind of an input is its last extension: a JEDEC file whose name or
// folder holds ".isc" is read as JEDEC.
TEST(SvfOutput, AJedecFileWithIscInItsPathIsReadAsJedec)
{
    // The first name holds ".isc" inside the file name, the second in the folder. A search for
    // ".isc" anywhere in the path would take both for ISC files.
    for (const std::string relative : {"u3.isc.jed", "proj.isc/u3.jed"}) {
        Scratch dir;
        const std::string in = dir.File(relative);
        // For "u3.isc.jed" the parent is the scratch folder itself and nothing is created; for
        // "proj.isc/u3.jed" the folder has to exist before the copy.
        std::filesystem::create_directories(std::filesystem::path(in).parent_path());
        std::filesystem::copy_file(TARKON_SOURCE_DIR "/examples/u3.jed", in);
        const auto run = prwtest::RunProgram({"-oft", "-svf", "-op", "JPV", "-if", in}, dir);
        EXPECT_EQ(run.code, 0) << relative << "\n" << run.out << run.err;
        EXPECT_EQ(run.err.find("Error Reading ISC File."), std::string::npos) << relative << "\n" << run.err;
        // Only the last extension is replaced: u3.isc.jed becomes u3.isc.svf, and proj.isc/u3.jed
        // becomes proj.isc/u3.svf.
        const std::string svf = std::filesystem::path(in).replace_extension(".svf").string();
        EXPECT_TRUE(svftest::LintPasses(svf)) << relative;
        EXPECT_NE(prwtest::ReadText(svf).find("! Device: sf256 Erase,Program,Verify " + in + "\r\n"),
                  std::string::npos)
            << relative;
    }
}

// An encrypted ISC file's rows are its cipher's: the device it names takes
// the file's fuse count for the run, and an ISC of that device read next in
// the same process meets the database's count again.
TEST(SvfOutput, AnEncryptedIscLendsItsFuseCountToItsDeviceForTheRunOnly)
{
    Scratch dir;
    const std::string jed = Example(dir);
    const std::string plain = dir.File("u3.isc");
    InProcessRun made;
    prwtest::RunInProcess(made, {"-oft", "-isc", "-if", jed, "-of", plain}, dir);
    ASSERT_EQ(made.code, 0) << made.ui.Texts(Kind::Error);
    std::string text = prwtest::ReadText(plain);
    // The search strings below span lines with a bare "\n", so the carriage returns have to go
    // first. The edited file is then written with "\n" alone.
    std::erase(text, '\r');
    const std::vector<std::string> rows = {"A5A55A5A", "FFFFFFFF", "00000000", "F77DB57B",
                                           "FFFF0000", "0000FFFF", "F7B3D591", "E6A2C480"};
    // The stretch from the row width comment up to "  terminate" holds the whole data table. It is
    // replaced in one piece, so the widths and the rows change together.
    const std::size_t from = text.find("-- ROW_WIDTH = 32\n-- COLUMN_WIDTH = 8");
    const std::size_t to = text.find("  terminate");
    ASSERT_NE(from, std::string::npos) << text;
    ASSERT_NE(to, std::string::npos);
    // Eight rows of 64 bits in place of 32: 512 fuses, as a cipher may make.
    std::string doubled = "-- ROW_WIDTH = 64\n-- COLUMN_WIDTH = 8\n   (\n";
    // Writing a row's 8 hex digits twice makes 16 digits, or 64 bits: A5A55A5A becomes
    // A5A55A5AA5A55A5A. The last row takes no comma, as it closes the list.
    for (std::size_t i = 0; i < rows.size(); ++i)
        doubled += "     " + rows[i] + rows[i] + (i + 1 < rows.size() ? ",\n" : "\n");
    doubled += "   )\n";
    text.replace(from, to - from, doubled);
    const std::size_t total = text.find("-- TOTAL_FUSES = 256");
    ASSERT_NE(total, std::string::npos);
    // 20 is the length of "-- TOTAL_FUSES = 256". The new total agrees with 8 rows of 64 bits, and
    // the added note line is what marks the file as encrypted.
    text.replace(total, 20, "-- TOTAL_FUSES = 512\n-- NOTE AN ENCRYPTED JEDEC FILE");
    const std::string encrypted = dir.File("enc.isc");
    prwtest::WriteBytes(encrypted, prwtest::Bytes(text.begin(), text.end()));

    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-svf", "-op", "JPV", "-if", encrypted}, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    // The shift is 64 bits wide although the device's own rows have 32, so the row width was taken
    // from the file.
    EXPECT_NE(prwtest::ReadText(dir.File("enc.svf")).find("SDR\t64\tTDI  (A5A55A5AA5A55A5A);"), std::string::npos);
    // The order matters: the plain file is read second, in the same process. Were the count of 512
    // still held for the device, this file's 256 fuses would no longer match it.
    InProcessRun after;
    prwtest::RunInProcess(after, {"-oft", "-svf", "-op", "JPV", "-if", plain}, dir);
    ASSERT_EQ(after.code, 0) << after.ui.Texts(Kind::Error);
    EXPECT_NE(prwtest::ReadText(dir.File("u3.svf")).find("SDR\t32\tTDI  (A5A55A5A);"), std::string::npos);
}

// The program itself: an ISC file made from a bitstream, whose device's
// SVF algorithm configures and verifies but cannot erase and program as a
// PROM does, fails with its cause on the error stream and leaves no file.
TEST(SvfOutput, AnIscOfABitstreamDeviceFailsWithItsCause)
{
    Scratch dir;
    const std::string bit = prwtest::MakeBitstream(dir, "dz.bit", "PR1-S1", 9);
    // Making the ISC file has to succeed; only the SVF step that reads it is expected to fail.
    const auto isc = prwtest::RunProgram({"-oft", "-isc", "-if", bit}, dir);
    ASSERT_EQ(isc.code, 0) << isc.err;
    const auto run = prwtest::RunProgram({"-oft", "-svf", "-op", "JPV", "-if", dir.File("dz.isc")}, dir);
    EXPECT_EQ(run.code, -24);
    const std::string cause = "The operation Erase,Program,Verify is not offered for the device of the file " +
                              dir.File("dz.isc") + ": the SVF algorithm of PR1-S1 (family BrenvokRovip) cannot run it.";
    // A failure is an error, not a warning.
    EXPECT_NE(run.err.find("Error: " + cause), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Warning: "), std::string::npos) << run.err;
    std::string log;
    // The log's name is not assumed: the text of all ".log" files anywhere under the config folder
    // is joined and searched as one.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.File("config")))
        if (entry.path().extension() == ".log")
            log += prwtest::ReadText(entry.path().string());
    EXPECT_NE(log.find(cause), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(dir.File("dz.svf")));
    EXPECT_EQ(log.find("dz.svf closed successfully"), std::string::npos) << log;
}

// An ISC input's data CRC, eight digits, is noted as the CRC; the device
// note takes the name the command line gave.
TEST(SvfOutput, AnIscInputNotesItsCrcAndTheDeviceNamedOnTheCommandLine)
{
    Scratch dir;
    const std::string isc = prwtest::MakeIsc(dir, "u3.isc", "sf256", 3);
    InProcessRun run;
    // The device is named in capitals on purpose. The device line keeps the spelling "sf256",
    // while the "Device" note and the message repeat "SF256" as typed.
    prwtest::RunInProcess(run, {"-oft", "-svf", "-op", "JV", "-if", isc, "-dev", "SF256"}, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error);
    EXPECT_TRUE(run.ui.Has(Kind::Information, "Device Name: SF256"));
    const std::string text = prwtest::ReadText(dir.File("u3.svf"));
    EXPECT_NE(text.find("! Device: sf256 Verify Only " + isc + "\r\n"), std::string::npos) << text.substr(0, 600);
    EXPECT_NE(text.find("! BRENVOK_NOTE \"Device\" \"SF256\"\r\n"), std::string::npos) << text.substr(0, 600);
    const std::string note = "! BRENVOK_NOTE \"CRC\" \"";
    const size_t crc = text.find(note);
    ASSERT_NE(crc, std::string::npos) << text.substr(0, 600);
    // Nine characters are taken: the eight digits and the quote that should close them.
    const std::string value = text.substr(crc + note.size(), 9);
    EXPECT_EQ(value.size(), 9u);
    // Position 8 as the first character that is no capital hex digit proves that exactly eight
    // digits stand before it; a shorter value would give a smaller position.
    EXPECT_EQ(value.find_first_not_of("0123456789ABCDEF"), 8u) << value;
    EXPECT_EQ(value[8], '"');
}

// One set of switches and what the header must show for it. The flags are compared with whether a
// line is present, so a false one demands that the line be absent.
struct HeaderCase {
    // Becomes the last part of the test's name, so it has to be unique in the suite and made of
    // letters, digits or underscores.
    const char* name;
    std::vector<std::string> options;
    bool revD;
    bool revC;
    // Expects the line saying that the file does not comply with the SVF standard.
    bool extended;
    bool reset;
};

class SvfHeaders : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(SvfHeaders, RevisionLinesFollowTheSwitches)
{
    Scratch dir;
    const std::string in = Example(dir);
    std::vector<std::string> args{"-oft", "-svf", "-op", "JV", "-if", in};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    InProcessRun run;
    prwtest::RunInProcess(run, args, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error);
    const std::string text = prwtest::ReadText(dir.File("u3.svf"));
    EXPECT_EQ(text.find("! SVF Revision: D Format") != std::string::npos, GetParam().revD);
    EXPECT_EQ(text.find("! SVF Revision: RUNTEST from SVF Rev C") != std::string::npos, GetParam().revC);
    EXPECT_EQ(text.find("! This file does not comply with the SVF Standard.") != std::string::npos,
              GetParam().extended);
    // The RESET wrap adds a move to RESET before and after the algorithm's
    // own; -c alone never switches it on.
    size_t resets = 0;
    for (size_t at = text.find("STATE\tRESET;"); at != std::string::npos; at = text.find("STATE\tRESET;", at + 1))
        ++resets;
    EXPECT_EQ(resets, GetParam().reset ? 3u : 1u);
}

// "-c" adds the Rev C line and leaves the Rev D line in place; dropping that takes "-rev_d off",
// in either letter case. With both lines gone the non-compliance line appears. With "-comment OFF"
// none of the three is written, as they are all SVF comments.
INSTANTIATE_TEST_SUITE_P(Values, SvfHeaders,
                         ::testing::Values(HeaderCase{"Defaults", {}, true, false, false, false},
                                           HeaderCase{"RevCAlone", {"-c"}, true, true, false, false},
                                           HeaderCase{"RevCWithoutD", {"-c", "-rev_d", "off"}, false, true, false,
                                                      false},
                                           HeaderCase{"NeitherRevision", {"-rev_d", "OFF"}, false, false, true,
                                                      false},
                                           HeaderCase{"Reset", {"-reset"}, true, false, false, true},
                                           HeaderCase{"WithoutComments", {"-comment", "OFF"}, false, false, false,
                                                      false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SvfFail {
    const char* name;
    std::vector<std::string> args;
    // Negative for a refusal, but 5 for the device mismatch under "-lever", which still reports
    // the same error and leaves the older file alone.
    int code;
    const char* message;
};

class SvfFailures : public ::testing::TestWithParam<SvfFail> {};

TEST_P(SvfFailures, RefuseBeforeWritingAndLeaveTheOlderOutput)
{
    Scratch dir;
    const std::string in = Example(dir);
    const std::string out = dir.File("out.svf");
    // An older output is put in place first, so that a run that truncated or replaced it before
    // refusing would show.
    prwtest::WriteBytes(out, {'o', 'l', 'd'});
    std::vector<std::string> args{"-oft", "-svf", "-if", in, "-of", out};
    // The case's options go last, so in "CommentWithoutValue" the "-comment" ends the command line
    // and no later argument can be taken for its value.
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    InProcessRun run;
    prwtest::RunInProcess(run, args, dir);
    EXPECT_EQ(run.code, GetParam().code);
    EXPECT_TRUE(run.ui.Has(Kind::Error, GetParam().message)) << run.ui.Texts(Kind::Error);
    EXPECT_EQ(prwtest::ReadText(out), "old");
}

INSTANTIATE_TEST_SUITE_P(
    Values, SvfFailures,
    ::testing::Values(SvfFail{"NoOperation", {}, -24, "Missing operation"},
                      SvfFail{"UnknownOperation", {"-op", "JXYZ"}, -24, "JXYZ is an unrecognized operation."},
                      SvfFail{"CommentWithoutValue", {"-op", "JPV", "-comment"}, -24, "Missing Comment value."},
                      SvfFail{"BadComment", {"-op", "JPV", "-comment", "maybe"}, -24,
                              "maybe is an invalid -comment option."},
                      SvfFail{"BadRevD", {"-op", "JPV", "-rev_d", "maybe"}, -24, "maybe is an invalid Revision D value."},
                      SvfFail{"DeviceMismatch", {"-op", "JV", "-dev", "PR1-S1"}, -23,
                              "Fuse count of the device PR1-S1 does not match"},
                      SvfFail{"DeviceMismatchLever", {"-op", "JV", "-dev", "PR1-S1", "-lever"}, 5,
                              "Fuse count of the device PR1-S1 does not match"}),
    [](const auto& info) { return std::string(info.param.name); });

// The operation a run writes: "Skip Verify" turns a program into "Program
// Only", a secured JEDEC file any operation without "Secure" into the
// secure erase, program and verify, and an erase, which reads no data,
// stays an erase even of a secured file.
TEST(SvfOutput, SkipVerifyAndASecuredFileChangeTheOperationWritten)
{
    Scratch dir;
    const std::string in = Example(dir);
    std::string text = prwtest::ReadText(in);
    // G is the JEDEC field for the security fuse, and G1 asks for it to be set. The replacement
    // has the same length, and replace throws if the example holds no "G0*".
    text.replace(text.find("G0*"), 3, "G1*");
    const std::string secured = dir.File("sec.jed");
    prwtest::WriteBytes(secured, prwtest::Bytes(text.begin(), text.end()));
    const char* const warning = "JEDEC file is secured, Promwright will default operation to use secure.\n";
    // The file's security wins over both choices: a plain verify and a program with its verify
    // skipped are each written as the full Erase,Program,Verify,Secure.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-op", "JV"}, std::vector<std::string>{"-op", "JPV", "-skip"}}) {
        InProcessRun run;
        std::vector<std::string> args{"-oft", "-svf", "-if", secured, "-of", dir.File("out.svf")};
        args.insert(args.end(), options.begin(), options.end());
        prwtest::RunInProcess(run, args, dir);
        ASSERT_EQ(run.code, 0) << options[1] << ": " << run.ui.Texts(Kind::Error);
        EXPECT_TRUE(run.ui.Has(Kind::Warning, warning)) << options[1];
        EXPECT_NE(prwtest::ReadText(dir.File("out.svf")).find("! Device: sf256 Erase,Program,Verify,Secure " + secured
                                                              + "\r\n"),
                  std::string::npos)
            << options[1];
    }
    // The part's SVF lists hold the program without its verify.
    InProcessRun skip;
    // The unsecured example is used here, since with the secured one "-skip" has no effect on the
    // operation written.
    prwtest::RunInProcess(skip, {"-oft", "-svf", "-if", in, "-of", dir.File("skip.svf"), "-op", "JPV", "-skip"}, dir);
    ASSERT_EQ(skip.code, 0) << skip.ui.Texts(Kind::Error);
    EXPECT_NE(prwtest::ReadText(dir.File("skip.svf")).find("! Device: sf256 Program Only " + in + "\r\n"),
              std::string::npos);
    InProcessRun erase;
    prwtest::RunInProcess(erase, {"-oft", "-svf", "-if", secured, "-of", dir.File("erase.svf"), "-op", "JE"}, dir);
    ASSERT_EQ(erase.code, 0) << erase.ui.Texts(Kind::Error);
    EXPECT_FALSE(erase.ui.Has(Kind::Warning, warning));
    EXPECT_NE(prwtest::ReadText(dir.File("erase.svf")).find("! Device: sf256 Erase Only " + secured + "\r\n"),
              std::string::npos);
}

// A data file whose document was taken but whose fuse data cannot be read
// fails the run with the reader's words for its kind.
TEST(SvfOutput, AFileWhoseDataCannotBeReadSaysWhichReaderFailed)
{
    Scratch dir;
    const std::string in = Example(dir);
    std::string text = prwtest::ReadText(in);
    // QF256 declares fuses 0 to 255, so an L field that starts at 300 lies outside the device. The
    // rest of the file stays as it was.
    text.replace(text.find("QF256*"), 6, "QF256*\nL00300 1111*");
    const std::string jed = dir.File("over.jed");
    prwtest::WriteBytes(jed, prwtest::Bytes(text.begin(), text.end()));
    const std::string isc = prwtest::MakeIsc(dir, "bad.isc", "sf256", 3);
    text = prwtest::ReadText(isc);
    const size_t row = text.find(",\r\n");
    ASSERT_NE(row, std::string::npos);
    // Overwrites the two characters before the first comma that ends a line with "ZZ", which are
    // not hex digits. The length of the row is unchanged, so only its content is at fault.
    text.replace(row - 2, 2, "ZZ");
    prwtest::WriteBytes(isc, prwtest::Bytes(text.begin(), text.end()));
    for (const auto& [file, cause] : {std::pair{jed, "Failed to read JEDEC file " + jed},
                                      std::pair{isc, "File " + isc + "\r\nError Reading ISC File.\r\n"}}) {
        InProcessRun run;
        prwtest::RunInProcess(run, {"-oft", "-svf", "-op", "JPV", "-if", file, "-of", dir.File("out.svf")}, dir);
        // Both readers end in the same code, -17, and the same closing message; only the cause
        // before it tells them apart. Refused options give -24 instead.
        EXPECT_EQ(run.code, -17) << file;
        EXPECT_TRUE(run.ui.Has(Kind::Error, cause)) << run.ui.Texts(Kind::Error);
        EXPECT_TRUE(run.ui.Has(Kind::Error, "Failed to build SVF file."));
        EXPECT_FALSE(std::filesystem::exists(dir.File("out.svf")));
    }
}

// The XFLASH operations are offered only for families that program XFLASH:
// for another one the command line refuses them before anything is built.
TEST(SvfOutput, AnXflashOperationOfAFamilyWithoutXflashIsRefusedAndLeavesTheOlderFile)
{
    Scratch dir;
    const std::string in = Example(dir);
    const std::string out = dir.File("out.svf");
    prwtest::WriteBytes(out, {'o', 'l', 'd'});
    InProcessRun run;
    // The operation code contains a space and is passed as a single argument.
    prwtest::RunInProcess(run, {"-oft", "-svf", "-if", in, "-of", out, "-op", "XFLASH JPV"}, dir);
    EXPECT_EQ(run.code, -24);
    // The message gives the operation's long name, the input file, the device and its family, so
    // the user can see which of them rules the operation out.
    EXPECT_TRUE(run.ui.Has(Kind::Error, "The operation XFLASH Erase,Program,Verify is not offered for the device of the "
                                        "file " + in + ": the SVF algorithm of sf256 (family SimFuse) cannot run it."))
        << run.ui.Texts(Kind::Error);
    EXPECT_EQ(prwtest::ReadText(out), "old");
    EXPECT_EQ(prwtest::FilesIn(dir.Dir()), (std::vector<std::string>{"config", "out.svf", "u3.jed"}));
}

} // namespace
