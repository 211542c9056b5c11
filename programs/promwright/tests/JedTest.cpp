/*
 * Converts small device files with Promwright and checks the exit code, the messages shown and the
 * file written. Inputs are made in a Scratch folder: copies or edited versions of one example
 * JEDEC file, or bitstreams and ISC files built on the spot; one test reads third-party JEDEC
 * files where they lie. Command-line tests pass an argument list to RunInProcess, which records
 * the messages, or to RunProgram, which gives back the output and error text, and then parse the
 * result with CheckJesd3. Document tests skip the command line: they open a CJEDDoc on a DocBench
 * and ask which device its name or fuse count led to.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPObjectFactory.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/tests/TestSupport.h"
#include "devicedb/DatabaseLoader.h"
#include "devicedb/RecordWatch.h"
#include "devicedb/tests/XdfDump.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/promwright/app/Documents.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/generators/CGenerateSVF.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"

namespace {

using prwtest::InProcessRun;
using prwtest::Scratch;
using Kind = promwright::PromwrightUi::Kind;

// The macro has to expand to a string literal, since it is joined to the path by literal
// concatenation. The example lies in the source tree, so the tests copy it or read its text and
// never write to it.
const std::string kExample = TARKON_SOURCE_DIR "/examples/u3.jed";

// Returns the path of the copy. copy_file without options throws if the target exists, so a name
// can be used once per folder.
std::string Copy(const Scratch& dir, const std::string& from, const std::string& name)
{
    std::filesystem::copy_file(from, dir.File(name));
    return dir.File(name);
}

// u3.jed with its device line and, when given, its fuse count replaced.
std::string Jedec(const Scratch& dir, const std::string& name, const std::string& device, const char* fuses)
{
    // Both edits touch the first match only, and 6 is the length of "SF-256" as well as of
    // "QF256*". If the example loses either text, find gives npos and replace throws
    // std::out_of_range, so the test fails here and not later on a wrong input.
    std::string text = prwtest::ReadText(kExample);
    text.replace(text.find("SF-256"), 6, device);
    // Only the declared count changes; the fuse rows stay those of the example. With fuses "77"
    // the field becomes "QF77*", with a null pointer it stays "QF256*".
    if (fuses)
        text.replace(text.find("QF256*"), 6, std::string("QF") + fuses + "*");
    prwtest::WriteBytes(dir.File(name), prwtest::Bytes(text.begin(), text.end()));
    return dir.File(name);
}

TEST(JedecOutput, AJedecInputKeepsItsFusesAndPassesTheStandardsCheck)
{
    Scratch dir;
    const std::string in = Copy(dir, kExample, "u3.jed");
    InProcessRun run;
    // The type option and the extension are both given in capitals: the option has to be accepted
    // as it is, while the output name is changed to lower case with a warning. That is why the
    // result is read from out.jed below.
    prwtest::RunInProcess(run, {"-oft", "-JED", "-if", in, "-of", dir.File("out.JED")}, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    EXPECT_TRUE(run.ui.Has(Kind::Warning, "Changing output file extension from .JED to .jed."));
    const auto written = jedtest::CheckJesd3(prwtest::ReadText(dir.File("out.jed")));
    EXPECT_EQ(written.error, "");
    // The example is wrapped here in the STX and ETX bytes and the four checksum digits of a JESD3
    // transmission, so that the same parser can read it. "\x03" and "0000" are separate literals
    // because a hex escape takes in all hex digits that follow it, and the zeros would become part
    // of the escape.
    const auto original = jedtest::CheckJesd3("\x02" + prwtest::ReadText(in) + "\x03" "0000", false);
    EXPECT_EQ(written.qf, 256);
    ASSERT_EQ(written.fuses.size(), 256u);
    ASSERT_EQ(original.error, "");
    EXPECT_EQ(written.fuses, original.fuses);
    EXPECT_TRUE(written.bitFields.count('U')) << "the USERCODE is kept by default";
    EXPECT_TRUE(run.ui.Has(Kind::Information, "File " + dir.File("out.jed") + " generated successfully."));
}

// The same input is written twice, with the USERCODE off and with the checksum in its place. The
// two results must differ in the U field and agree in their fuses, which shows that the option
// acts outside the fuse array.
TEST(JedecOutput, DisableWritesNoUsercodeAndOnWritesTheChecksum)
{
    Scratch dir;
    const std::string in = Copy(dir, kExample, "u3.jed");
    InProcessRun off;
    prwtest::RunInProcess(off, {"-oft", "-jed", "-if", in, "-of", dir.File("off.jed"), "-overwriteues", "Disable"}, dir);
    ASSERT_EQ(off.code, 0) << off.ui.Texts(Kind::Error);
    const auto noU = jedtest::CheckJesd3(prwtest::ReadText(dir.File("off.jed")));
    EXPECT_EQ(noU.error, "");
    EXPECT_FALSE(noU.bitFields.count('U'));
    InProcessRun on;
    prwtest::RunInProcess(on, {"-oft", "-jed", "-if", in, "-of", dir.File("on.jed"), "-overwriteues", "on"}, dir);
    ASSERT_EQ(on.code, 0) << on.ui.Texts(Kind::Error);
    const auto withSum = jedtest::CheckJesd3(prwtest::ReadText(dir.File("on.jed")));
    EXPECT_EQ(withSum.error, "");
    // Fatal, because the last check reads the field with at(), which throws when there is no U
    // field.
    ASSERT_TRUE(withSum.bitFields.count('U'));
    const auto kept = jedtest::CheckJesd3(prwtest::ReadText(dir.File("off.jed")));
    EXPECT_EQ(withSum.fuses, kept.fuses);
    // The stored value starts with the field letter, so the value ruled out is "U" followed by 32
    // ones.
    EXPECT_NE(withSum.bitFields.at('U'), std::string("U") + std::string(32, '1')) << "the checksum replaced it";
}

// Goes from JEDEC to ISC through the library call and back to JEDEC through the program. The fuses
// are compared with those of a direct JEDEC to JEDEC run, so both sides have passed through the
// same writer.
TEST(JedecOutput, AnIscInputGivesBackTheJedecsFuses)
{
    Scratch dir;
    const std::string in = Copy(dir, kExample, "u3.jed");
    const std::string isc = dir.File("u3.isc");
    ASSERT_GE(JEDEC2ISC(in.c_str(), &prwtest::Device("sf256"), 1, TARKON_BIN_DIR, dir.Dir().c_str(), nullptr,
                        TARKON_BIN_DIR "/DataBase", "SF256_SIM8", isc.c_str(), 0, "test"),
              0);
    // The ISC's comment comes over without its dashes, and a star (the
    // JEDEC field end) as a blank.
    std::string text = prwtest::ReadText(isc);
    // 18 is the length of "-- DESIGN NAME: u3". The new name holds a star on purpose: copied as it
    // is, it would end the JEDEC field in the middle of the comment, so "a*b" must come out as "a
    // b".
    text.replace(text.find("-- DESIGN NAME: u3"), 18, "-- DESIGN NAME: a*b");
    prwtest::WriteBytes(isc, prwtest::Bytes(text.begin(), text.end()));
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-jed", "-if", isc, "-of", dir.File("back.jed")}, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    const std::string written = prwtest::ReadText(dir.File("back.jed"));
    EXPECT_NE(written.find("\r\nDESIGN NAME: a b\r\nDEVICE NAME: SF-256\r\n"), std::string::npos) << written;
    EXPECT_EQ(written.find("--"), std::string::npos) << written;
    const auto back = jedtest::CheckJesd3(written);
    EXPECT_EQ(back.error, "");
    InProcessRun direct;
    prwtest::RunInProcess(direct, {"-oft", "-jed", "-if", in, "-of", dir.File("direct.jed")}, dir);
    ASSERT_EQ(direct.code, 0);
    EXPECT_EQ(back.fuses, jedtest::CheckJesd3(prwtest::ReadText(dir.File("direct.jed"))).fuses);
}

// No -of is given, so the output name has to be derived from the input: design.bit must give
// design.jed in the same folder. The fuse count expected is 16 * 8192 = 131072.
TEST(JedecOutput, ABitstreamBecomesAJedecOfItsFuses)
{
    Scratch dir;
    const std::string bit = prwtest::MakeBitstream(dir, "design.bit", "PR1-S1", 5);
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-jed", "-if", bit}, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    const auto jed = jedtest::CheckJesd3(prwtest::ReadText(dir.File("design.jed")));
    EXPECT_EQ(jed.error, "");
    EXPECT_EQ(jed.qf, 16 * 8192);
}

// One refused run: what is added to the command line, the exit code, and a message with the kind
// it is shown as. The code does not follow from the kind, since -24 comes with errors as well as
// with warnings. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct JedFail {
    const char* name;
    // Further markers are "@none" for a fuse count no device has and "@txt" for notes.txt. Another
    // word that starts with "@" stands for the file of that name in the scratch folder, as
    // "@junk.isc" does for junk.isc.
    std::vector<std::string> args; // "@in" the example, "@odd" a JEDEC of no known device
    int code;
    Kind kind;
    const char* message;
};

class JedecFailures : public ::testing::TestWithParam<JedFail> {};

TEST_P(JedecFailures, RefuseWithTheirCodeAndLeaveTheOlderOutput)
{
    Scratch dir;
    const std::string in = Copy(dir, kExample, "u3.jed");
    // odd.jed names no device and has the fuse count of several; none.jed
    // has a fuse count no device has.
    const std::string odd = dir.File("odd.jed");
    const std::string none = dir.File("none.jed");
    {
        std::string text = prwtest::ReadText(kExample);
        // The three files are made by editing one text step by step, so the order matters. odd.jed
        // has the unknown name and 256 fuses, none.jed has the same name and 4096, and noqf.jed is
        // none.jed with its count field cut out; the last search finds its text only because the
        // step before wrote it.
        text.replace(text.find("SF-256"), 6, "XY-999");
        prwtest::WriteBytes(odd, prwtest::Bytes(text.begin(), text.end()));
        text.replace(text.find("QF256*"), 6, "QF4096*");
        prwtest::WriteBytes(none, prwtest::Bytes(text.begin(), text.end()));
        text.replace(text.find("QF4096*"), 7, "");
        prwtest::WriteBytes(dir.File("noqf.jed"), prwtest::Bytes(text.begin(), text.end()));
    }
    prwtest::WriteBytes(dir.File("junk.isc"), {'n', 'o', 't', ' ', 'i', 's', 'c', '\n'});
    const std::string out = dir.File("out.jed");
    // The output exists before the run with known content. A run that opened or emptied it before
    // finding its input unusable would fail the last check, which wants "old" back.
    prwtest::WriteBytes(out, {'o', 'l', 'd'});
    std::vector<std::string> args{"-oft", "-jed", "-of", out};
    // The exact markers are tested before the general "@" rule; otherwise "@in" would turn into a
    // file called "in". rfind with position 0 can match only at the start, so a word with "@"
    // further in is passed on unchanged.
    for (const std::string& a : GetParam().args)
        args.push_back(a == "@in"     ? in
                       : a == "@odd"  ? odd
                       : a == "@none" ? none
                       : a == "@txt"  ? dir.File("notes.txt")
                       : a.rfind('@', 0) == 0 ? dir.File(a.substr(1))
                                              : a);
    // Building the arguments needed only the path; the file itself has to be there before the run
    // starts.
    prwtest::WriteBytes(dir.File("notes.txt"), {'n'});
    InProcessRun run;
    prwtest::RunInProcess(run, args, dir);
    EXPECT_EQ(run.code, GetParam().code);
    EXPECT_TRUE(run.ui.Has(GetParam().kind, GetParam().message))
        << run.ui.Texts(Kind::Error) << "|" << run.ui.Texts(Kind::Warning);
    EXPECT_EQ(prwtest::ReadText(out), "old");
}

// The two unknown-device cases differ only in -lever: the message is the same, but the exit code
// is 5 with it and -22 without. An unknown name with a count that several devices share asks for a
// device, while a count that none has is refused with -24.
INSTANTIATE_TEST_SUITE_P(
    Values, JedecFailures,
    ::testing::Values(
        JedFail{"NoInput", {}, -24, Kind::Error, "Input data file was not specified."},
        JedFail{"MissingInput", {"-if", "/none/x.jed"}, -6, Kind::Error, "File /none/x.jed does not exists."},
        JedFail{"BadOverwrite", {"-if", "@in", "-overwriteues", "maybe"}, -24, Kind::Error,
                "maybe is an invalid Overwrite UES value."},
        JedFail{"MissingComment", {"-if", "@in", "-comment", "/none/args.txt"}, -6, Kind::Error,
                "Comment file /none/args.txt does not exists."},
        JedFail{"UnknownDevice", {"-if", "@odd"}, -22, Kind::Warning, "Please select device for input file "},
        JedFail{"UnknownDeviceLever", {"-if", "@odd", "-lever"}, 5, Kind::Warning,
                "Please select device for input file "},
        JedFail{"NoDeviceOfThatSize", {"-if", "@none"}, -24, Kind::Warning,
                "Target device (fuse map number in the JEDEC file) could not be found in the database."},
        JedFail{"WrongInputKind", {"-if", "@txt"}, -24, Kind::Warning, "is not a supported input file type."},
        JedFail{"NoFuseCount", {"-if", "@noqf.jed"}, -24, Kind::Error, "Found invalid fuse map number in JEDEC file."},
        JedFail{"NotAnIscFile", {"-if", "@junk.isc"}, -24, Kind::Error, "Invalid ISC data file."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JedecOutput, TheEncryptionOptionsOfADeviceWithoutSecurityAreUnreferenced)
{
    Scratch dir;
    const std::string in = Copy(dir, kExample, "u3.jed");
    InProcessRun run;
    // SF-256 has no security mode, so the run must succeed and only warn about the option it did
    // not use.
    prwtest::RunInProcess(run, {"-oft", "-jed", "-if", in, "-of", dir.File("o.jed"), "-encryption", "-key", "-hex", std::string(32, 'A')}, dir);
    EXPECT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    EXPECT_TRUE(run.ui.Has(Kind::Warning, "Unreferenced command line argument: -encryption"));
    // All messages are searched, not just the warning, because a report of unused arguments could
    // easily repeat the key that stands among them.
    for (const auto& m : run.ui.messages)
        EXPECT_EQ(m.text.find(std::string(32, 'A')), std::string::npos) << "the key is never shown";
}

// The key options of a device with a security mode: the form words compare
// without case, a key's length and digits are checked, and no message shows it.
TEST(JedecEncryption, TheKeyOptionsAreCheckedAndTheKeyIsNeverShown)
{
    Scratch dir;
    const std::string in = Jedec(dir, "dn.jed", "DN-256", nullptr);
    // Exactly 32 digits, the length accepted for a hex key, with both capital and small letters so
    // that either case has to pass.
    const std::string hex32 = "0123456789ABCDEF0123456789abcdef";
    struct Case {
        std::vector<std::string> options;
        int code;
        Kind kind;
        std::string message;
    };
    // The cases sit on both sides of the limits. For hex, 33 digits fail on length and 32
    // characters starting with "x" fail on a digit. For ASCII, "seventeen letter" has 16
    // characters and passes, while "seventeen letters" has 17 and fails. The stars shown are the
    // same for each of these keys, so they don't give away its length.
    const Case cases[] = {
        {{"-encryption", "maybe"}, -24, Kind::Error, "maybe is an invalid Encryption syntax."},
        {{"-encryption", "-key", "-oct", "12"}, -24, Kind::Error, "-oct is an invalid Encryption syntax."},
        {{"-encryption", "-key", "-hex", hex32 + "0"}, -24, Kind::Error,
         "**************** is not valid a HEX encryption key."},
        {{"-encryption", "-key", "-hex", "x" + hex32.substr(1)}, -24, Kind::Error,
         "**************** is not valid a HEX encryption key."},
        {{"-encryption", "-key", "-ascii", "seventeen letter"}, 0, Kind::Information, "KEY: ****************"},
        {{"-encryption", "-key", "-ascii", "seventeen letters"}, -24, Kind::Error,
         "**************** is not valid a ASCII encryption key."},
        {{"-encryption", "-KEY", "-HEX", hex32}, 0, Kind::Information, "KEY: ****************"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"-oft", "-jed", "-if", in, "-of", dir.File("k.JED")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        InProcessRun run;
        prwtest::RunInProcess(run, args, dir);
        EXPECT_EQ(run.code, c.code) << c.message << run.ui.Texts(Kind::Error);
        EXPECT_TRUE(run.ui.Has(c.kind, c.message)) << c.message << run.ui.Texts(c.kind);
        // Expected from the refused runs too: the change of extension is announced whether or not
        // the options turn out to be valid.
        EXPECT_TRUE(run.ui.Has(Kind::Warning, "Changing output file extension from .JED to .jed."));
        // The size test comes first because the "maybe" case has only two options, and reading
        // options[2] or options[3] would run past its end. The -oct case is left out since its
        // value, "12", is short enough to turn up in a path or a number by chance.
        if (c.options.size() == 4 && c.options[2] != "-oct") {
            for (const auto& m : run.ui.messages)
                EXPECT_EQ(m.text.find(c.options[3]), std::string::npos) << "the key is never shown: " << m.text;
        }
    }
    EXPECT_TRUE(std::filesystem::exists(dir.File("k.jed")));
}

// The program itself: a Dunor JEDEC encrypted under a typed key is a
// standard JEDEC file without the key; given back as an input it is
// refused as encrypted, not looked up as a device of its cipher's size.
TEST(JedecEncryption, AnEncryptedJedecIsWrittenWithoutItsKeyAndRefusedAsInput)
{
    Scratch dir;
    const std::string in = Jedec(dir, "dn.jed", "DN-256", nullptr);
    const std::string key = "0123456789ABCDEF0123456789ABCDEF";
    const auto made = prwtest::RunProgram(
        {"-oft", "-jed", "-if", in, "-of", dir.File("e.jed"), "-encryption", "-key", "-hex", key}, dir);
    ASSERT_EQ(made.code, 0) << made.err;
    const std::string encrypted = prwtest::ReadText(dir.File("e.jed"));
    EXPECT_NE(encrypted.find("NOTE This is an encrypted JEDEC file."), std::string::npos);
    EXPECT_EQ(encrypted.find(key), std::string::npos);
    // find gives npos, the largest size_t, when the key is absent, and the sum wraps round in the
    // same way as 2 * npos. A key found at position 5 of one text would make the sum 4, which is
    // not equal, so one comparison covers both texts.
    EXPECT_EQ(made.out.find(key) + made.err.find(key), 2 * std::string::npos) << "never shown";
    const auto checked = jedtest::CheckJesd3(encrypted);
    EXPECT_EQ(checked.error, "");

    const auto again = prwtest::RunProgram({"-oft", "-jed", "-if", dir.File("e.jed"), "-of", dir.File("again.jed")}, dir);
    // The refusal has a code of its own, apart from the -22 and -24 that the device lookup gives.
    EXPECT_EQ(again.code, -28);
    const std::string refused = "Error: The file " + dir.File("e.jed") + " is encrypted! Promwright cannot convert this file.";
    EXPECT_NE(again.err.find(refused), std::string::npos) << again.err;
    EXPECT_EQ(again.err.find("could not be found in the database"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.File("again.jed")));
}

// Runs one after another in one process share the database: a run that
// changes records of it (encrypting a Dunor JEDEC sets the device's lengths
// to its cipher's) leaves the runs after it the database as it was read,
// and their outputs as they were before it.
TEST(JedecEncryption, ARunThatChangesTheDatabaseLeavesItAsReadToTheRunsAfterIt)
{
    Scratch dir;
    // The outputs are compared byte for byte below, so a date written into them must not change
    // between the runs.
    prwtest::FixedDate date;
    const std::string plain = Copy(dir, kExample, "u3.jed");
    const std::string dunor = Jedec(dir, "dn.jed", "DN-256", nullptr);
    // Dumps the shared database as text, so that two states of it can be compared with ==. The
    // check inside is an EXPECT because a fatal ASSERT returns without a value, which a lambda
    // returning a string can't do; a failed load gives an empty string instead.
    const auto database = [] {
        std::shared_ptr<const DeviceList> db;
        std::vector<std::string> errors;
        EXPECT_EQ(devicedb::LoadSharedDeviceDatabase(TARKON_BIN_DIR, "", db, errors), 0);
        return db ? devicedb_test::DumpDatabase(*db) : std::string();
    };
    // Runs one conversion and returns its output as text. The file is removed after reading, so a
    // name can be used again and a later run that writes nothing can't be taken for a success
    // through an old file.
    const auto convert = [&](const std::string& in, const std::string& out, std::vector<std::string> more = {}) {
        InProcessRun run;
        std::vector<std::string> args{"-oft", "-jed", "-if", in, "-of", dir.File(out)};
        args.insert(args.end(), more.begin(), more.end());
        prwtest::RunInProcess(run, args, dir);
        EXPECT_EQ(run.code, 0) << run.ui.Texts(Kind::Error);
        const std::string written = prwtest::ReadText(dir.File(out));
        std::filesystem::remove(dir.File(out));
        return written;
    };
    // The dump and both plain outputs have to be taken before the encrypting run, as they are the
    // state that the checks at the end compare against.
    const std::string read = database();
    const std::string before = convert(plain, "o.jed");
    const std::string dunorBefore = convert(dunor, "o.jed");
    // Read just before the encrypting run, so that a rise can come only from that run. Without the
    // rise the comparisons below would prove nothing, since there would have been no change to
    // undo.
    const std::uint64_t edits = devicedb::SharedRecordEdits();
    convert(dunor, "e.jed", {"-encryption", "-key", "-hex", "0123456789ABCDEF0123456789ABCDEF"});
    EXPECT_GT(devicedb::SharedRecordEdits(), edits) << "the run changed records of the database it was lent";
    // A JEDEC written without USERCODE zeroes the part's USERCODE length
    // for the writing only.
    convert(plain, "d.jed", {"-overwriteues", "disable"});
    EXPECT_EQ(database(), read);
    EXPECT_EQ(convert(plain, "o.jed"), before);
    EXPECT_EQ(convert(dunor, "o.jed"), dunorBefore);
}

// A command-line main window over the program's database, with an SVF
// generator for the JEDEC documents to belong to.
struct DocBench {
    // Declared before the window, which is built with a reference to it. Members are destroyed in
    // reverse order, so the generator goes first, then the window it points to, then the ui.
    promwright::RecordingUi ui;
    PromwrightMainWindow window{ui};
    // Held by pointer so that it can be built in the constructor body, after the window has its
    // database and is in command-line mode.
    std::unique_ptr<CGenerateSVF> generator;

    DocBench()
    {
        prwtest::GiveProgramDatabase(window);
        window.SetCommandLineMode(true);
        generator = std::make_unique<CGenerateSVF>(&window);
    }
    // Returns the window's own record and not a copy, so a test that changes it changes what
    // documents on this bench see. A missing name throws, which makes the test fail at once
    // without a null check at each caller.
    DeviceInfo& Device(const char* codeName)
    {
        DeviceInfo* d = window.GetDeviceList().GetDeviceWithCodeName(codeName);
        if (!d)
            throw std::runtime_error(std::string("no device ") + codeName);
        return *d;
    }
};

// An encrypted JEDEC file names its device, whose fuse count is not the
// file's: it is found by code name, part number or the name before its
// last "-", and keeps its database values once the match is made and
// after the document closes.
TEST(JedecDocument, AnEncryptedFileFindsTheDeviceItNames)
{
    Scratch dir;
    const std::string key = "0123456789ABCDEF0123456789ABCDEF";
    InProcessRun made;
    prwtest::RunInProcess(made,
                          {"-oft", "-jed", "-if", Jedec(dir, "dn.jed", "DN-256", nullptr), "-of", dir.File("e.jed"),
                           "-encryption", "-key", "-hex", key},
                          dir);
    ASSERT_EQ(made.code, 0) << made.ui.Texts(Kind::Error);
    const std::string encrypted = prwtest::ReadText(dir.File("e.jed"));
    // The loop below replaces this text, and replace would throw if it were not there.
    ASSERT_NE(encrypted.find("DN-256"), std::string::npos) << encrypted;
    // One spelling for each way of matching: code name, part number, and the name before the last
    // "-". Cutting "dn256 - 5" at that dash leaves "dn256 " with a blank at its end, which must
    // not spoil the match.
    for (const char* named : {"dn256", "DN256-SIM8", "dn256 - 5"}) {
        std::string text = encrypted;
        text.replace(text.find("DN-256"), 6, named);
        const std::string path = dir.File("named.jed");
        prwtest::WriteBytes(path, prwtest::Bytes(text.begin(), text.end()));
        DocBench b;
        DeviceInfo& dn = b.Device("dn256");
        // Taken before the document opens, then compared while it is open and again after the
        // inner block has destroyed it.
        const unsigned fuses = dn.GetFuseNumber();
        {
            auto doc = std::make_unique<CJEDDoc>(b.generator.get(), path.c_str(), true, false);
            ASSERT_TRUE(doc->GetDeviceSetting()) << named << b.ui.Texts(Kind::Warning) << b.ui.Texts(Kind::Error);
            // The addresses are compared: the document must refer to the window's record itself,
            // not to a copy with the same values.
            EXPECT_EQ(doc->GetDeviceSetting()->GetDevice(), &dn) << named;
            EXPECT_EQ(dn.GetFuseNumber(), fuses) << named;
            EXPECT_FALSE(b.ui.Has(Kind::Warning, "could not be found in the database")) << named;
        }
        EXPECT_EQ(dn.GetFuseNumber(), fuses) << named;
    }
}

TEST(JedecDocument, AFuseCountOfSeveralDevicesOffersThemAllAndOneOfZevIsRefused)
{
    Scratch dir;
    {
        DocBench b;
        // "XX-1" names no known device, so only the fuse count is left to go by. The path is a
        // temporary string that lives until the constructor returns, so its pointer is good only
        // during that call.
        CJEDDoc doc(b.generator.get(), Jedec(dir, "any.jed", "XX-1", nullptr).c_str(), true, false);
        ASSERT_TRUE(doc.GetDeviceSetting());
        // A count shared by several devices gives a setting with choices but no device chosen. The
        // two blocks below show the other outcome: no setting at all, with a warning that tells
        // the reasons apart.
        EXPECT_FALSE(doc.GetDeviceSetting()->HasDevice());
        std::vector<std::string> choices;
        for (int i = 0; i < doc.GetDeviceSetting()->GetChoiceCount(); ++i)
            choices.emplace_back(doc.GetDeviceSetting()->GetChoice(i));
        for (const char* expected : {"sf256", "dn256", "jv512"})
            EXPECT_NE(std::find(choices.begin(), choices.end(), expected), choices.end()) << expected;
        for (const std::string& c : choices)
            EXPECT_EQ(c.find('<'), std::string::npos) << c;
    }
    {
        DocBench b;
        CJEDDoc doc(b.generator.get(), Jedec(dir, "zev.jed", "XX-1", "15360").c_str(), true, false);
        EXPECT_FALSE(doc.GetDeviceSetting());
        EXPECT_TRUE(b.ui.Has(Kind::Warning, "ZEV devices are not supported by PRW.")) << b.ui.Texts(Kind::Warning);
    }
    {
        DocBench b;
        CJEDDoc doc(b.generator.get(), Jedec(dir, "none.jed", "XX-1", "77").c_str(), true, false);
        EXPECT_FALSE(doc.GetDeviceSetting());
        EXPECT_TRUE(b.ui.Has(Kind::Warning, "could not be found in the database")) << b.ui.Texts(Kind::Warning);
    }
}

// The JEDEC file of a bitstream builds that bitstream's model again: the
// bitstream written from it gives the same JEDEC file's fuses back.
TEST(JedecDocument, AnFpgasJedecBuildsTheBitstreamItCameFrom)
{
    Scratch dir;
    const std::string bit = prwtest::MakeBitstream(dir, "in.bit", "PRF-S1", 80);
    // The chain is in.bit to a.jed to back.bit to b.jed. The comparison is made on the fuses of
    // the two JEDEC files, so it doesn't ask for the two bitstreams to be the same byte for byte.
    InProcessRun toJed, toBit, again;
    prwtest::RunInProcess(toJed, {"-oft", "-jed", "-if", bit, "-of", dir.File("a.jed")}, dir);
    ASSERT_EQ(toJed.code, 0) << toJed.ui.Texts(Kind::Error) << toJed.ui.Texts(Kind::Warning);
    prwtest::RunInProcess(toBit, {"-oft", "-pcm", "-if", dir.File("a.jed"), "-of", dir.File("back.bit")}, dir);
    ASSERT_EQ(toBit.code, 0) << toBit.ui.Texts(Kind::Error) << toBit.ui.Texts(Kind::Warning);
    prwtest::RunInProcess(again, {"-oft", "-jed", "-if", dir.File("back.bit"), "-of", dir.File("b.jed")}, dir);
    ASSERT_EQ(again.code, 0) << again.ui.Texts(Kind::Error) << again.ui.Texts(Kind::Warning);
    const auto first = jedtest::CheckJesd3(prwtest::ReadText(dir.File("a.jed")));
    const auto second = jedtest::CheckJesd3(prwtest::ReadText(dir.File("b.jed")));
    ASSERT_EQ(first.error, "");
    ASSERT_EQ(second.error, "");
    // Guards against a match between two empty fuse arrays.
    EXPECT_GT(first.qf, 0);
    EXPECT_EQ(second.fuses, first.fuses);
}

// An ISC file builds the model its operation names: a configuration for
// Program (P); a readback for Read (R) and a readback mask for Read_Mask
// (RM), which an ISC of configuration data alone cannot give, so the run
// fails and says which field is missing.
TEST(IscDocument, TheOperationChoosesTheModelBuilt)
{
    struct Case {
        const char* operation;
        const char* output;
        int code;
        const char* missing; // the field the log names, for a failure
    };
    Scratch dir;
    const std::string isc = prwtest::MakeIsc(dir, "d.isc", "PRF-S1", 12);
    // The small "r" also shows that the operation's letter case doesn't matter. Two cases expect
    // -29 and a log that names the field the ISC lacks.
    for (const Case& c : {Case{"P", "p.bit", 0, nullptr}, Case{"r", "r.rbk", -29, "FuseArray_TDO"},
                          Case{"RM", "m.msk", -29, "FuseArray_MASK"}}) {
        InProcessRun run;
        prwtest::RunInProcess(run, {"-oft", "-pcm", "-if", isc, "-op", c.operation, "-of", dir.File(c.output)}, dir);
        ASSERT_EQ(run.code, c.code) << c.operation << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
        // A successful run is checked by loading its output as a configuration model with at least
        // one frame; continue then skips the checks meant for failures.
        if (!c.missing) {
            XFPBitstreamModel model;
            BLog log;
            EXPECT_GE(XFPObjectFactory::CreateConfigBitstreamModel(model, prwtest::Device("PRF-S1"), log,
                                                                   dir.File(c.output).c_str()),
                      0);
            EXPECT_GT(model.GetFrameCount(), 0);
            continue;
        }
        const std::string why = std::string("missing the following field: ") + c.missing;
        // Either kind of message will do, as the point is that the missing field is named.
        EXPECT_TRUE(run.ui.Has(Kind::Error, why) || run.ui.Has(Kind::Warning, why))
            << c.operation << "|" << run.ui.Texts(Kind::Error) << "|" << run.ui.Texts(Kind::Warning);
        EXPECT_FALSE(std::filesystem::exists(dir.File(c.output)));
    }
}

// JEDEC files of an open GAL assembler and a CPLD fuse template, read where
// they lie: a fuse count no device has is said so; the one device of 5892
// fuses, reached through either interface, is offered for the user to
// choose; named on the command line it takes the file, whose fuse array
// comes over unchanged.
TEST(JedecDocument, OtherToolsFilesAreMatchedByTheirFuseCount)
{
    const std::filesystem::path folder = std::filesystem::path(TARKON_TESTDATA_DIR) / "jedec";
    // Only this file is looked for; the others are taken to be present with it. GTEST_SKIP leaves
    // the test, so nothing below runs without the data.
    if (!std::filesystem::exists(folder / "galette_GAL22V10_reg.jed"))
        GTEST_SKIP() << "no third-party JEDEC files in " << folder;
    for (const char* name : {"galette_GAL16V8_reg.jed", "galette_GAL20RA10_rst.jed", "galette_security_bit.jed",
                             "prjbureau_ATF1504AS_template.jed"}) {
        DocBench b;
        CJEDDoc doc(b.generator.get(), (folder / name).c_str(), true, false);
        EXPECT_FALSE(doc.GetDeviceSetting()) << name;
        EXPECT_TRUE(b.ui.Has(Kind::Warning, "Target device (fuse map number in the JEDEC file) could not be found"))
            << name << b.ui.Texts(Kind::Warning) << b.ui.Texts(Kind::Error);
    }
    const std::string gal = (folder / "galette_GAL22V10_reg.jed").string();
    {
        DocBench b;
        CJEDDoc doc(b.generator.get(), gal.c_str(), true, false);
        ASSERT_TRUE(doc.GetDeviceSetting()) << b.ui.Texts(Kind::Warning) << b.ui.Texts(Kind::Error);
        EXPECT_FALSE(doc.GetDeviceSetting()->HasDevice());
        std::vector<std::string> choices;
        for (int i = 0; i < doc.GetDeviceSetting()->GetChoiceCount(); ++i)
            choices.emplace_back(doc.GetDeviceSetting()->GetChoice(i));
        // Comparing the whole list also fixes its length: the same name twice and nothing else.
        EXPECT_EQ(choices, (std::vector<std::string>{"qs22", "qs22"})) << "once per interface";
        EXPECT_TRUE(doc.CheckDevice("qs22"));
        // sf256 has 256 fuses and the file declares 5892, so naming it must be refused even though
        // the device exists.
        EXPECT_FALSE(doc.CheckDevice("sf256"));
    }
    Scratch dir;
    InProcessRun unnamed;
    // The same input is run twice. Without -dev the run stops with -22 and writes nothing; with
    // -dev qs22 it goes through to the same output name.
    prwtest::RunInProcess(unnamed, {"-oft", "-jed", "-if", gal, "-of", dir.File("g.jed")}, dir);
    EXPECT_EQ(unnamed.code, -22);
    EXPECT_TRUE(unnamed.ui.Has(Kind::Warning, "Please select device for input file " + gal + "."));
    EXPECT_FALSE(std::filesystem::exists(dir.File("g.jed")));
    InProcessRun named;
    prwtest::RunInProcess(named, {"-oft", "-jed", "-if", gal, "-of", dir.File("g.jed"), "-dev", "qs22"}, dir);
    ASSERT_EQ(named.code, 0) << named.ui.Texts(Kind::Error) << named.ui.Texts(Kind::Warning);
    const auto written = jedtest::CheckJesd3(prwtest::ReadText(dir.File("g.jed")));
    EXPECT_EQ(written.error, "");
    EXPECT_EQ(written.qf, 5892);
    const auto read = jedtest::CheckJesd3(prwtest::ReadText(gal));
    ASSERT_EQ(read.error, "");
    // The form of std::equal used below takes one iterator for the second range and trusts it to
    // be long enough, so the sizes are compared first. 100 rows of 58 make 5800 of the 5892 fuses;
    // the remaining 92 are not compared.
    ASSERT_EQ(written.fuses.size(), read.fuses.size());
    // The device's 100 rows of 58 fuses.
    EXPECT_TRUE(std::equal(read.fuses.begin(), read.fuses.begin() + 5800, written.fuses.begin()));
}

TEST(JedecDocument, ANamedDeviceFitsByItsFuseCountOrByTheTwoKnownExceptions)
{
    struct Case {
        const char* file;   // fuse count of the file
        const char* code;   // code name the device is given
        unsigned deviceFuses;
        bool fits;
    };
    Scratch dir;
    // Equal counts fit, and 257 against 256 shows that one fuse too many is refused. A file of
    // 5892 fits a device of 5828 only under the code name "22LV10". A file of 4988064 fits a
    // device of 4982712 under any name, but not the other way round: a file of 4982712 is refused
    // for a device of 4988064.
    for (const Case& c : {Case{"256", nullptr, 256, true}, Case{"257", nullptr, 256, false},
                          Case{"5892", "22LV10", 5828, true}, Case{"5892", nullptr, 5828, false},
                          Case{"4988064", nullptr, 4982712, true}, Case{"4982712", nullptr, 4988064, false}}) {
        // Each case changes the name or count in the record of qs22, so each works on a bench of
        // its own.
        DocBench b;
        // Opened before the record is changed, so the new values come into play only in
        // CheckDevice.
        CJEDDoc doc(b.generator.get(), Jedec(dir, "f.jed", "SF-256", c.file).c_str(), true, false);
        // The record has to be fetched before SetCodeName, because the lookup goes by code name.
        DeviceInfo& d = b.Device("qs22");
        if (c.code)
            d.SetCodeName(c.code);
        d.SetFuseNumber(c.deviceFuses);
        EXPECT_EQ(doc.CheckDevice("qs22"), c.fits) << c.file << " " << c.deviceFuses;
        // Compared with !fits, so the error must appear on a refusal and must be absent when the
        // device fits.
        EXPECT_EQ(b.ui.Has(Kind::Error, "Fuse count of the device qs22 does not match"), !c.fits) << c.file;
    }
}

} // namespace
