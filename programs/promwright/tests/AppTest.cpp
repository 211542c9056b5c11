/*
 * Tests the settings file, the database folder search, the command-line parsing and the start-up
 * checks. Tests that touch files work in a Scratch folder of their own, and a RecordingUi collects
 * the messages, so texts and exit codes can be compared without a terminal. The parameterised
 * suites each run one test body over a table of cases, whose name field becomes the test's name.
 * The start-up tests copy real data files from TARKON_BIN_DIR, so those must have been built
 * first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/FileStamp.h"
#include "base/tests/Unprivileged.h"
#include "programs/promwright/app/CSADirRead.h"
#include "programs/promwright/app/Inifile.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/app/Startup.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"

namespace {

using prwtest::Scratch;

void Write(const std::string& path, const std::string& text)
{
    // An ofstream does not create folders, so they are made first; this lets a test lay out a
    // whole tree just by naming its files.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Binary mode keeps line ends as given. The unnamed stream closes at the end of the statement,
    // so the file is complete when the function returns.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(Inifile, ReadsHandWrittenLinesWholeAndWritesSorted)
{
    Inifile ini;
    ini.ReadText("# comment\r\n"
                 "[Font]\r\n"
                 "Font Size = 12\r\n"
                 "[Directory\n"          // no closing bracket: the whole name stays
                 "Working Directory=/w\n" // no blanks around "="
                 "Log File   =  /a   b.log  \n"
                 "Log File = /c.log\n"    // a key twice keeps the last value
                 "; another comment\n"
                 "no equals sign here\n");
    EXPECT_EQ(ini.GetValue("Font", "Font Size", "10"), "12");
    EXPECT_EQ(ini.GetValue("Directory", "Working Directory", "?"), "/w");
    // The key occurs twice with different blanks before the equals sign. Both spellings must reach
    // the same key for the later value to win.
    EXPECT_EQ(ini.GetValue("Directory", "Log File", "?"), "/c.log");
    // "[Directory" has no closing bracket. A reader that simply cut the last character would make
    // a group "Director", which must not exist.
    EXPECT_EQ(ini.GetGroup("Director"), nullptr);
    // This call changes the settings: the default it stores shows up as the Font line in the text
    // compared next, so the two checks must keep this order.
    EXPECT_EQ(ini.GetValue("Font", "Font", "Courier New"), "Courier New") << "a missing key stores its default";
    // Groups and keys come out sorted, with one blank around the equals sign, \r\n ends and an
    // empty line after each group. Comments and the line without an equals sign are gone.
    EXPECT_EQ(ini.WrittenText(), "[Directory]\r\nLog File = /c.log\r\nWorking Directory = /w\r\n\r\n"
                                 "[Font]\r\nFont = Courier New\r\nFont Size = 12\r\n\r\n");
}

TEST(Inifile, InnerBlankRunsBecomeOneBlankAndLongLinesStayWhole)
{
    Inifile ini;
    // 3000 characters are more than a small fixed line buffer would hold, so a reader that cuts
    // long lines fails the second check.
    const std::string longValue(3000, 'x');
    ini.ReadText("[G]\nK = a    b\nL = " + longValue + "\n");
    EXPECT_EQ(ini.GetValue("G", "K", ""), "a b");
    EXPECT_EQ(ini.GetValue("G", "L", ""), longValue);
}

TEST(Inifile, WriteThenReadGivesTheSameSettings)
{
    Scratch dir;
    Inifile out;
    out.SetPath(dir.File("p.ini"));
    out.SetValue("Directory", "Start Directory", "/opt/prw");
    // An empty value has to survive the trip too, rather than being dropped as if the key were
    // missing.
    out.SetValue("Directory", "Last Known Directory", "");
    ASSERT_TRUE(out.Write());
    Inifile in;
    in.SetPath(dir.File("p.ini"));
    ASSERT_TRUE(in.Read());
    // Comparing the written texts covers each group, key and value at once, since the text is made
    // from all the settings.
    EXPECT_EQ(in.WrittenText(), out.WrittenText());
    Inifile missing;
    // The folder "absent" does not exist. Reading reports that, and writing must fail rather than
    // create the folder.
    missing.SetPath(dir.File("absent/p.ini"));
    EXPECT_FALSE(missing.Read());
    EXPECT_FALSE(missing.Write()) << "no folder to write into";
}

// A write that would give the file the text it holds, as this one read or
// wrote it, leaves it alone; a file changed or removed since is written.
TEST(Inifile, AFileHoldingTheTextAlreadyIsNotReplacedButAChangedOneIs)
{
    Scratch dir;
    const std::string path = dir.File("p.ini");
    // The inode shows whether the file was replaced, which its text cannot show when the same text
    // is written again. An absent file counts as 0.
    const auto inode = [&] { return std::filesystem::exists(path) ? bkit::FileStamp::Of(path).inode : 0; };
    Inifile ini;
    ini.SetPath(path);
    ini.SetValue("Directory", "Working Directory", "/w");
    ASSERT_TRUE(ini.Write());
    const auto written = inode();
    ASSERT_TRUE(ini.Write());
    EXPECT_EQ(inode(), written) << "the same text again";
    // This object never wrote the file. It has to skip the write just because the text it read
    // equals the text it would write.
    Inifile reader;
    reader.SetPath(path);
    ASSERT_TRUE(reader.Read());
    ASSERT_TRUE(reader.Write());
    EXPECT_EQ(inode(), written) << "the text it read";
    ini.SetValue("Directory", "Working Directory", "/x");
    ASSERT_TRUE(ini.Write());
    EXPECT_NE(inode(), written);
    const std::string text = prwtest::ReadText(path);
    // The first round puts foreign text in place of the file; the empty string stands for the
    // second round, where the file stays removed. In both, ini must write again although its own
    // settings have not changed since its last write.
    for (const std::string& change : {std::string("[Other]\r\nKey=1\r\n"), std::string()}) {
        std::filesystem::remove(path);
        if (!change.empty())
            std::ofstream(path, std::ios::binary) << change;
        ASSERT_TRUE(ini.Write());
        EXPECT_EQ(prwtest::ReadText(path), text);
    }
}

TEST(DirectorySearch, RootFilesFirstExactNamesAndSortedListings)
{
    Scratch dir;
    const std::string root = dir.File("db");
    // The same name lies in the root and in folder b, so the search below has to show that the
    // root's file wins.
    Write(root + "/b/Tarkon.xdf", "");
    Write(root + "/Tarkon.xdf", "");
    Write(root + "/tarkon_lower.xdf", "");
    Write(root + "/Tarkon_Z.xdf", "");
    Write(root + "/a/Tarkon_B.xdf", "");
    Write(root + "/a/deep/Tarkon_A.xdf", "");
    Write(root + "/c/other.txt", "");
    CSADirRead reader;
    reader.SetDirectory(root);
    EXPECT_EQ(reader.FindFile("Tarkon.xdf"), root + "/Tarkon.xdf");
    EXPECT_EQ(reader.FindFile("Tarkon_A.xdf"), root + "/a/deep/Tarkon_A.xdf");
    // Names are compared with their case, even where only the case differs.
    EXPECT_EQ(reader.FindFile("TARKON.XDF"), "");
    // A filter narrows the root's and its direct subfolders' listings only.
    EXPECT_EQ(reader.FindFile("Tarkon.xdf", "*.txt"), "");
    // Tarkon_A.xdf lies two levels down, in a/deep, where the filter no longer applies, so it is
    // found although it does not match "*.txt".
    EXPECT_EQ(reader.FindFile("Tarkon_A.xdf", "*.txt"), root + "/a/deep/Tarkon_A.xdf");
    EXPECT_EQ(reader.FindFile("other.txt", "*.txt"), root + "/c/other.txt");
    // The result holds bare names sorted across folders: Tarkon_Z.xdf is in the root yet comes
    // last. Tarkon.xdf has no underscore and tarkon_lower.xdf differs in case, so neither matches.
    EXPECT_EQ(reader.FindFiles("Tarkon_*.xdf"), (std::vector<std::string>{"Tarkon_A.xdf", "Tarkon_B.xdf", "Tarkon_Z.xdf"}));
    // A folder that does not exist gives empty results, not an error.
    reader.SetDirectory(dir.File("none"));
    EXPECT_EQ(reader.FindFile("Tarkon.xdf"), "");
    EXPECT_TRUE(reader.FindFiles("*").empty());
}

TEST(DirectorySearch, AnUnreadableFolderIsSkipped)
{
    Scratch dir;
    const std::string root = dir.File("db");
    Write(root + "/a/Tarkon_A.xdf", "");
    Write(root + "/b/Tarkon_B.xdf", "");
    // The permissions are taken away only after both files are written, since nothing could be
    // created in the folder afterwards.
    std::filesystem::permissions(root + "/a", std::filesystem::perms::none);
    // Permission bits do not stop root: as root the search runs as an
    // ordinary user, to whom only the scratch folder is handed.
    ASSERT_TRUE(testsupport::GiveToCheckUser(dir.Dir()));
    // The lambda hands its verdict back as a number, 0 for the expected list. Were folder a
    // readable here, Tarkon_A.xdf would be listed as well and the result would be 1.
    const int found = testsupport::RunUnprivileged([&] {
        CSADirRead reader;
        reader.SetDirectory(root);
        return reader.FindFiles("Tarkon_*.xdf") == std::vector<std::string>{"Tarkon_B.xdf"} ? 0 : 1;
    });
    EXPECT_EQ(found, 0) << "the search gave another list than Tarkon_B.xdf";
}

// One lookup: the arguments after the program name, the option with an alias that may be null,
// whether the value is cut to its folder, and the value expected.
struct LookupCase {
    const char* name;
    std::vector<std::string> args;
    const char* option;
    const char* alias;
    bool cut;
    const char* value;
};

class CommandLineLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(CommandLineLookup, FirstOccurrenceWithAnyCaseAndItsValue)
{
    promwright::RecordingUi ui;
    PromwrightMainWindow w(ui);
    // Element 0 is the program's name, as in argv, so the options of each case start at index 1.
    std::vector<std::string> args{"promwright"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    w.StoreArguments(args);
    // The starting text shows that the value is overwritten even when nothing is found: the case
    // LastArgumentHasNoValue expects an empty string, not "stale".
    std::string value = "stale";
    w.GetCommandLineValue(value, GetParam().option, GetParam().alias, GetParam().cut);
    EXPECT_EQ(value, GetParam().value);
}

// UpperCase matches "-OFT" against "-oft", yet the value "-PROM" keeps its case. The two cut cases
// differ in the folder part: "/x/y.mcs" gives "/x", while the bare "y.mcs" gives ".".
INSTANTIATE_TEST_SUITE_P(
    Values, CommandLineLookup,
    ::testing::Values(LookupCase{"UpperCase", {"-OFT", "-PROM"}, "-oft", "-outfiletype", false, "-PROM"},
                      LookupCase{"Alias", {"-outfile", "/x/y.mcs"}, "-of", "-outfile", false, "/x/y.mcs"},
                      LookupCase{"CutToFolder", {"-of", "/x/y.mcs"}, "-of", "-outfile", true, "/x"},
                      LookupCase{"BareNameIsDot", {"-of", "y.mcs"}, "-of", "-outfile", true, "."},
                      LookupCase{"LastArgumentHasNoValue", {"-oft"}, "-oft", nullptr, false, ""},
                      LookupCase{"OnlyTheFirstCounts", {"-of", "a", "-of", "b"}, "-of", nullptr, false, "a"},
                      LookupCase{"ValueMayStartWithDash", {"-of", "-x"}, "-of", nullptr, false, "-x"}),
    [](const auto& info) { return std::string(info.param.name); });

// A null error marks a case that must succeed without any message. Otherwise the text has to match
// as a whole, including a closing line break.
struct RecordCase {
    const char* name;
    std::vector<std::string> args;
    bool ok;
    size_t records;
    const char* error;
};

class EncryptionRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(EncryptionRecords, ParseOrRefuseWithTheMessage)
{
    promwright::RecordingUi ui;
    PromwrightMainWindow w(ui);
    std::vector<std::string> args{"promwright"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    w.StoreArguments(args);
    std::vector<CCommandLineFile> files;
    EXPECT_EQ(w.ParseEncryptionOptions(files), GetParam().ok);
    // The refused cases expect 0 records although each names an input, so a refusal must not leave
    // a half-filled list behind.
    EXPECT_EQ(files.size(), GetParam().records);
    if (GetParam().error) {
        EXPECT_EQ(ui.Texts(promwright::PromwrightUi::Kind::Error), GetParam().error);
        // The literal pins the exit value that scripts see, so changing the constant behind it
        // breaks this test.
        EXPECT_EQ(w.GetExitCode(), -24);
    } else {
        EXPECT_EQ(ui.Texts(promwright::PromwrightUi::Kind::Error), "");
    }
}

// 32 digits are the longest hexadecimal key accepted. HexKey33 adds one more and is refused.
const std::string k32(32, 'A');

// The limits are tested from both sides: 32 and 33 hexadecimal digits, 16 and 17 ASCII characters.
// A refused key is shown as the same run of asterisks whether it has 33 characters or 3, so
// neither its text nor its length is given away. Key forms work with and without the dash, as in
// "-hex" and "hex". A sector address needs the "0x", exactly six hexadecimal digits and a sector
// start: 0x010000 passes, while 0x010001 lies one byte too far.
INSTANTIATE_TEST_SUITE_P(
    Values, EncryptionRecords,
    ::testing::Values(
        RecordCase{"TwoPlainInputs", {"-if", "a.jed", "b.jed", "-oft", "-jed"}, true, 2, nullptr},
        RecordCase{"NoInputs", {"-oft", "-jed"}, true, 0, nullptr},
        RecordCase{"HexKey32", {"-if", "a.bit", "-encryption", "-key", "-hex", k32, "-config_mode", "spi"}, true, 1,
                   nullptr},
        RecordCase{"HexKey33", {"-if", "a.bit", "-encryption", "-key", "-hex", k32 + "A"}, false, 0,
                   "**************** is not valid a hexadecimal encryption key."},
        RecordCase{"HexKeyShort", {"-if", "a.bit", "-encryption", "-key", "hex", "ABC", "-config_mode", "spi"}, true,
                   1, nullptr},
        RecordCase{"HexKeyNotHex", {"-if", "a.bit", "-encryption", "-key", "hex", "ABx"}, false, 0,
                   "**************** is not valid a hexadecimal encryption key."},
        RecordCase{"Ascii16", {"-if", "a.bit", "-encryption", "-config_mode", "spi", "-key", "ascii",
                               "0123456789abcdef"},
                   true, 1, nullptr},
        RecordCase{"Ascii17", {"-if", "a.bit", "-encryption", "-config_mode", "spi", "-key", "ascii",
                               "0123456789abcdefg"},
                   false, 0, "**************** is not valid a ASCII encryption key."},
        RecordCase{"WrongKeyForm", {"-if", "a.bit", "-encryption", "-key", "octal", "1"}, false, 0,
                   "octal is not valid key format."},
        RecordCase{"WrongMode", {"-if", "a.bit", "-encryption", "-config_mode", "serial"}, false, 0,
                   "serial is not a valid configuration mode."},
        RecordCase{"SecondKey", {"-if", "a.bit", "-encryption", "-key", "hex", k32, "-key", "hex", k32}, false, 0,
                   "Encryption key has already been assigned."},
        RecordCase{"UnknownOption", {"-if", "a.bit", "-encryption", "-salt", "x"}, false, 0,
                   "-salt is not a valid encryption argument."},
        RecordCase{"SectorAddress", {"-if", "a.bit", "-sector_address", "0x010000", "b.bit"}, true, 2, nullptr},
        RecordCase{"SectorNotAtStart", {"-if", "a.bit", "-sector_address", "0x010001"}, false, 0,
                   "Sector address '0x010001' does not target the beginning of the sector.\n"},
        RecordCase{"SectorWithoutPrefix", {"-if", "a.bit", "-sector_address", "010000"}, false, 0,
                   "Sector address '010000' must begin with '0x'.\n"},
        RecordCase{"SectorTooShort", {"-if", "a.bit", "-sector_address", "0x1000"}, false, 0,
                   "Sector address '0x1000' must be exactly 3-bytes (24-bits).\n"},
        RecordCase{"SectorNotHex", {"-if", "a.bit", "-sector_address", "0x01G000"}, false, 0,
                   "Sector address '0x01G000' must contain only hex characters.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EncryptionRecords, KeepTheirValuesAndAddresses)
{
    promwright::RecordingUi ui;
    PromwrightMainWindow w(ui);
    // The encryption options follow a.bit and belong to it, while the sector address follows
    // b.bit. The mode is given as "SPI" to show that it is stored in lower case.
    w.StoreArguments({"promwright", "-if", "a.bit", "-encryption", "-config_mode", "SPI", "-hashing", "on", "-key",
                      "ascii", "secret", "b.bit", "-sector_address", "0x020000", "-oft", "-prom"});
    std::vector<CCommandLineFile> files;
    ASSERT_TRUE(w.ParseEncryptionOptions(files));
    // The count is asserted, not just expected, because the lines below index both records.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].GetConfigMode(), "spi");
    EXPECT_TRUE(files[0].GetHashing());
    EXPECT_FALSE(files[0].IsHexKey());
    EXPECT_EQ(files[0].GetKey(), "secret");
    EXPECT_EQ(files[1].GetInputFile(), "b.bit");
    EXPECT_EQ(files[1].GetSectorAddress(), 0x20000);
}

} // namespace

namespace startup {

using Kind = promwright::PromwrightUi::Kind;

// A program folder with the data files of the build, less what a case drops.
std::string ProgramFolder(const prwtest::Scratch& dir, const char* missing, bool brokenDatabase)
{
    // The folder is always called "bin", which the expected message for a missing file relies on
    // when it begins with "/bin/".
    const std::string folder = dir.File("bin");
    std::filesystem::create_directories(folder + "/DataBase");
    // A null missing copies all six files; otherwise the named one is left out. copy_file throws
    // when its source is absent, so an incomplete build fails the test instead of passing for the
    // wrong reason.
    for (const char* name :
         {"REDO_Dare.dtd", "QorXDF.dtd", "SVF_Plus.dtd", "DIV_Avid_Iviz.dtd", "ErrorList.txt", "PackagePinMap.dat"})
        if (!missing || std::string(name) != missing)
            std::filesystem::copy_file(std::string(TARKON_BIN_DIR) + "/" + name, folder + "/" + name);
    std::filesystem::copy_file(TARKON_BIN_DIR "/DataBase/Tarkon.xdf", folder + "/DataBase/Tarkon.xdf");
    // The extra database is four bytes long, a tag that is opened and not closed, so it cannot be
    // parsed. It lies beside the good Tarkon.xdf, which shows that one unreadable file is enough
    // to stop the start.
    if (brokenDatabase)
        prwtest::WriteBytes(folder + "/DataBase/Tarkon_Broken.xdf", {'<', 'q', 'o', 'r'});
    return folder;
}

// One way to spoil the program folder: missing names the data file to leave out, or is null, and
// broken adds the unreadable database. The message leaves out the scratch folder's path, which
// differs from run to run.
struct StartCase {
    const char* name;
    const char* missing;
    bool broken;
    const char* message;
};

class StartupChecks : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartupChecks, AMissingDataFileOrABrokenDatabaseEndsWithDataFiles)
{
    prwtest::Scratch dir;
    const std::string folder = ProgramFolder(dir, GetParam().missing, GetParam().broken);
    const promwright::StartupPaths paths{folder, dir.File("config/promwright.ini"), dir.File("promwright.log")};
    {
        // This block keeps the first run's messages in a RecordingUi of its own, so the second run
        // below cannot pass on a warning left from the first.
        promwright::RecordingUi ui;
        // The arguments are those of a generation, so this run takes the command-line path. The
        // second call has the program name alone and takes the window's path.
        const int rc = promwright::PromwrightMain({"promwright", "-oft", "-prom", "-of", dir.File("o.mcs")}, ui, paths);
        EXPECT_EQ(rc, -19);
        EXPECT_TRUE(ui.Has(Kind::Warning, GetParam().message)) << ui.Texts(Kind::Warning);
        EXPECT_FALSE(std::filesystem::exists(dir.File("promwright.log"))) << "a failed start leaves no log";
    }
    // The window's start fails the same way, and its log goes too.
    promwright::RecordingUi ui;
    bool shown = false;
    // The callback stands in for showing the window. It would return 0, so both the exit code and
    // shown reveal whether it was reached.
    const int rc = promwright::PromwrightMain({"promwright"}, ui, paths, [&](PromwrightMainWindow&) {
        shown = true;
        return 0;
    });
    EXPECT_EQ(rc, -19);
    // The checks must end the start before any window appears.
    EXPECT_FALSE(shown);
    EXPECT_TRUE(ui.Has(Kind::Warning, GetParam().message)) << ui.Texts(Kind::Warning);
    EXPECT_FALSE(std::filesystem::exists(dir.File("promwright.log")));
}

INSTANTIATE_TEST_SUITE_P(
    Values, StartupChecks,
    ::testing::Values(StartCase{"PinMapMissing", "PackagePinMap.dat", false,
                                "/bin/PackagePinMap.dat.  This file is necessary to run Promwright V2.48."},
                      StartCase{"BrokenExtraDatabase", nullptr, true, "Failed to read XDF file."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Startup, AGoodFolderRunsTheGeneration)
{
    prwtest::Scratch dir;
    const std::string folder = ProgramFolder(dir, nullptr, false);
    promwright::RecordingUi ui;
    const promwright::StartupPaths paths{folder, dir.File("config/promwright.ini"), dir.File("promwright.log")};
    // The result -24 instead of -19 shows that the start-up checks passed. The run reached the
    // generation, which then refused it because no input file was given.
    EXPECT_EQ(promwright::PromwrightMain({"promwright", "-oft", "-prom", "-of", dir.File("o.mcs")}, ui, paths), -24);
    EXPECT_TRUE(ui.Has(Kind::Error, "Input data file(s) were not specified."));
}

} // namespace startup
