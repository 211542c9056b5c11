// The application-specific BSDL file generator on the SB-24 device: the
// data file's device found in the database, the files' devices matched, and
// the generic BSDL file rewritten for the design, checked by both BSDL
// readers.

#include <fstream>

#include "bsdl/BScanParser.h"
#include "ieee1532/ScanUnit.h"
#include "iscmodel/IscModel.h"
#include "programs/tarkon/generators/bsdl/AppBsdlGenerator.h"
#include "programs/tarkon/generators/bsdl/tests/GenBsdlFixture.h"

namespace {

// Returns the text of the newest error, since errors are indexed from 0 and the last one stands at
// count - 1. A reader without a handler, without errors or with a null text gives an empty string,
// so the result can go straight into an assertion message.
std::string ReaderError(BScanParser& reader)
{
    ErrorHandler* e = reader.GetErrorHandler();
    const int n = e ? e->GetNumberOfErrorOccured() : 0;
    return n > 0 && e->GetErrorOccured(n - 1) ? e->GetErrorOccured(n - 1) : "";
}

using appbsdl::AppBsdlGenerator;

// Shared setup for the tests that need a fully prepared generator. The fixture owns it through g,
// so a second Prepare in one test destroys the first generator and leaves any earlier reference
// dangling. Tests that check single steps build their own generator on the same shell.context, and
// the messages of all of them land in one list.
class AppBsdl : public genbsdltest::GenBsdlTest {
protected:
    // The two files browsed and the option set, as the user does.
    AppBsdlGenerator& Prepare(const std::string& data, const std::string& bsdl, bool convert)
    {
        g = std::make_unique<AppBsdlGenerator>(shell.context);
        g->Init();
        g->BrowsedDataFile(data);
        g->BrowsedBsdlFile(bsdl);
        // Set after Init and both browses, so the value the test asked for is the one Generate
        // sees.
        g->m_bConvertBidir = convert;
        return *g;
    }
    // Reads the path held in m_strOutputFile rather than the edit's text, and needs Prepare to
    // have run because g is null until then.
    std::string Output() const { return shelltest::ReadText(g->m_strOutputFile); }

    std::unique_ptr<AppBsdlGenerator> g;
};

TEST(PartNames, NormalizedWithoutSpeedGradeAndWithThePackageLetters)
{
    // Only the group after the last hyphen changes: the speed digits become XX and the package
    // word shrinks to its letters. AB1234-75TQFP100C loses 75 and turns TQFP into T, giving
    // AB1234-XXT100C, while AB-64/32-10VC keeps its 64/32. An underscore becomes a hyphen, a name
    // without a suffix stays as it is, and an already normalized name comes back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"AB1234-75TQFP100C", "AB1234-XXT100C"}, {"AB1234-5FTBGA256I", "AB1234-XXFT256I"},
        {"AB1234_10T44C", "AB1234-XXT44C"},      {"AB1234-XXT44C", "AB1234-XXT44C"},
        {"AB1234", "AB1234"},                    {"AB-64/32-10VC", "AB-64/32-XXVC"},
        {"AB1-3CSBGA132C", "AB1-XXM132C"},       {"AB1-3PQFP208C", "AB1-XXQ208C"},
    };
    for (const auto& [name, normal] : cases)
        EXPECT_EQ(appbsdl::NormalizePartName(name), normal) << name;
    // An absent substring gives an empty optional rather than the unchanged text, and only the
    // first occurrence is replaced, which is why the second hyphen of a-b-c survives.
    EXPECT_FALSE(appbsdl::ReplaceSubString("abc", "x", "y"));
    EXPECT_EQ(appbsdl::ReplaceSubString("a-b-c", "-", "+"), std::optional<std::string>("a+b-c"));
}

TEST_F(AppBsdl, TheDataFilesNameTheirDevice)
{
    // One data file and what CheckDataFile must make of it. The box member is the beginning of the
    // expected message, and is null for accepted files because it is read only for refused ones.
    struct Case {
        const char* name;
        std::string file;
        bool accepted;
        const char* type;
        const char* box;
    };
    const std::string jed = genbsdltest::kData + "/design.jed";
    // The extension alone picks the type, in any case: code.jed holds BSDL text, yet its type is
    // jed and it fails only at the device name. The unknown extension and the missing file both
    // leave the type empty.
    const Case cases[] = {
        {"JEDEC", Copy(jed, "design.jed"), true, "jed", nullptr},
        {"ALT in capitals", Copy(jed, "design.ALT"), true, "alt", nullptr},
        {"ISC", Copy(genbsdltest::kData + "/design.isc", "design.isc"), true, "isc", nullptr},
        {"no device name", Copy(genbsdltest::kSb24, "code.jed"), false, "jed",
         "Device name not found in data file."},
        {"unknown kind", Copy(jed, "design.txt"), false, "", "Unknown file type: ."},
        {"missing", shell.folder.File("none.jed"), false, "", "Invalid Data File"},
    };
    for (const Case& c : cases) {
        // Clears the messages of earlier cases, so that the check for exactly one box counts this
        // case alone.
        shell.ui = {};
        shell.context.ui = &shell.ui;
        AppBsdlGenerator gen(shell.context);
        EXPECT_EQ(gen.CheckDataFile(c.file), c.accepted) << c.name;
        EXPECT_EQ(gen.m_strDataType, c.type) << c.name;
        if (c.accepted) {
            EXPECT_EQ(gen.m_strDataDeviceName, "SB24-SIM24") << c.name;
            EXPECT_EQ(gen.m_strDataDeviceCode, "sb24") << c.name;
            // The title comes from the file's name and not from the design's, which is top in
            // these files. It starts with an underscore so that it can be put behind the BSDL
            // file's base name when the output name is formed.
            EXPECT_EQ(gen.m_strDataTitle, "_design") << c.name;
        } else {
            ASSERT_EQ(Boxes().size(), 1u) << c.name;
            // Calling rfind with position 0 is a prefix test, needed because some messages go on
            // after the part given in the table.
            EXPECT_EQ(Boxes()[0].rfind(c.box, 0), 0u) << c.name << ": " << Boxes()[0];
        }
    }
}

// The device a data file names is looked up by code name, by part number
// once an 'H' before the last '-' is dropped, and by device name once the
// name is cut before its last '-'; a name the database has under none of
// them is refused.
TEST_F(AppBsdl, TheDataFilesDeviceNameIsLookedUpInItsForms)
{
    // SB24H-SIM24 becomes the part number SB24-SIM24 once its H is dropped, and SB-24-SIM99
    // becomes the device name SB-24 once it is cut. A null code marks the name that must be
    // refused.
    const std::pair<const char*, const char*> cases[] = {
        {"sb24", "sb24"}, {"SB24H-SIM24", "sb24"}, {"SB-24-SIM99", "sb24"}, {"XY99-ZZ", nullptr}};
    for (const auto& [name, code] : cases) {
        SCOPED_TRACE(name);
        const std::string file = shell.folder.File("named.jed");
        // The smallest JEDEC text that serves here: eight fuses declared, the device note, and
        // eight fuse values. The same file is overwritten in each round.
        shelltest::WriteText(file, std::string("QF8*\nNOTE DEVICE NAME: ") + name + "*\nL0 00000000*\n");
        // Messages add up over the rounds, so each round compares with the count taken here.
        const std::size_t said = Boxes().size();
        AppBsdlGenerator gen(shell.context);
        EXPECT_EQ(gen.CheckDataFile(file), code != nullptr);
        EXPECT_EQ(gen.m_strDataDeviceName, name);
        // The branch also keeps the null code out of a std::string comparison, which would be
        // undefined. A refused name is still kept as the file gave it, while the device code stays
        // empty.
        if (code != nullptr) {
            EXPECT_EQ(gen.m_strDataDeviceCode, code);
            EXPECT_EQ(Boxes().size(), said);
        } else {
            EXPECT_EQ(gen.m_strDataDeviceCode, "");
            ASSERT_EQ(Boxes().size(), said + 1);
            EXPECT_EQ(Boxes().back(), "Unable to determine device,");
        }
    }
}

TEST_F(AppBsdl, TheOutputNameFollowsTheBsdlFileAndTheDesign)
{
    AppBsdlGenerator gen(shell.context);
    gen.Init();
    EXPECT_FALSE(gen.outputEnabled);
    const std::string bsdl = Copy(genbsdltest::kSb24, "sb24.Bsm");
    gen.BrowsedBsdlFile(bsdl);
    EXPECT_EQ(gen.m_strBsdlEntity, "SB24_SIM24") << "an extension of any case is a BSDL file's";
    // Without a data file there is no title to add, so the proposed output is the BSDL file's own
    // path. Once design.jed is known, its title goes between base name and extension, giving
    // sb24_design.Bsm with the extension's case kept.
    EXPECT_EQ(gen.outputEdit, shell.folder.File("sb24.Bsm"));
    EXPECT_FALSE(gen.generateEnabled);
    gen.BrowsedDataFile(Copy(genbsdltest::kData + "/design.jed", "design.jed"));
    EXPECT_EQ(gen.outputEdit, shell.folder.File("sb24_design.Bsm"));
    EXPECT_TRUE(gen.generateEnabled);
    EXPECT_TRUE(gen.outputEnabled);
}

TEST_F(AppBsdl, ATypedDataFileIsCheckedOnceItsEditEnds)
{
    AppBsdlGenerator gen(shell.context);
    gen.Init();
    // No such file exists, so the edit is emptied and one box appears. The good path that follows
    // must add none, hence the same count of 1 at the end.
    gen.DataFileEdited(shell.folder.File("des"));
    EXPECT_EQ(gen.dataEdit, "");
    EXPECT_EQ(Boxes().size(), 1u);
    gen.DataFileEdited(Copy(genbsdltest::kData + "/design.jed", "design.jed"));
    EXPECT_EQ(gen.dataEdit, shell.folder.File("design.jed"));
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(AppBsdl, TheWriteTestOfAnOutputNameLeavesNoFile)
{
    AppBsdlGenerator gen(shell.context);
    // The name is tried by writing, which must not leave a file behind. The second path fails
    // because its folder does not exist. Comparing the whole list of boxes also proves that the
    // first name raised no message.
    gen.BrowsedOutputFile(shell.folder.File("chosen.bsm"));
    EXPECT_EQ(gen.m_strOutputChoice, shell.folder.File("chosen.bsm"));
    EXPECT_FALSE(std::filesystem::exists(shell.folder.File("chosen.bsm")));
    gen.BrowsedOutputFile(shell.folder.File("no/such/folder.bsm"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Invalid BSDL File"});
}

TEST_F(AppBsdl, GenerateRefusesMissingFilesAndFilesOfTwoDevices)
{
    AppBsdlGenerator gen(shell.context);
    // With both files missing the BSDL file is the one reported, and naming a data file does not
    // change the message. Only when both are present are their devices compared.
    EXPECT_FALSE(gen.Generate());
    gen.dataEdit = Copy(genbsdltest::kData + "/design.jed", "design.jed");
    EXPECT_FALSE(gen.Generate());
    // This second generator shares the shell with the first, so its message follows the other two
    // in the same list.
    AppBsdlGenerator& other = Prepare(gen.dataEdit, std::string(TARKON_SOURCE_DIR) + "/sim/boards/cpld1532.bsd", true);
    EXPECT_FALSE(other.Generate());
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"BSDL File is not available.", "BSDL File is not available.",
                                                 "Device in both files does not match."}));
}

// Pins of the design take its signal names and directions: an output and an
// input, an LVDS pair whose negative pin the design leaves, a VREF pin.
TEST_F(AppBsdl, TheDesignsPinsRewriteTheGenericFile)
{
    AppBsdlGenerator& gen = Prepare(Copy(genbsdltest::kData + "/design.jed", "design.jed"),
                                    Copy(genbsdltest::kSb24, "sb24.bsm"), true);
    ASSERT_TRUE(gen.Generate()) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(Boxes().back(), "Application Specific BSDL File Generation Successful.");
    const std::string out = Output();
    // Each line is searched for by itself, with its exact padding and CRLF ending. DATA_0 is an
    // output, so its bidirectional cell 1 becomes OUTPUT3; DATA_1 is an input, so cell 3 stays its
    // INPUT and cell 2 loses its port and turns INTERNAL. The pair's negative pin keeps the
    // generic name IO3, and its cell 7 turns INTERNAL with that name left as a remark.
    for (const char* expected : {
             "-- *   Application Specific BSDL File                                 *\r\n",
             "-- * Created by qorAppBSDL Version 2.4",
             "-- * The following is an application specific BSDL file created from: *\r\n",
             "-- * NOTE DESIGN top                                                  *\r\n",
             "-- *  - Created application specific BSDL file.                       *\r\n",
             "      B_DATA_0    :  out bit;\r\n",
             "      B_DATA_1    :  in bit;\r\n",
             "      B_VREF0     :  linkage bit;\r\n",
             "      B_CTRL      :  inout bit;\r\n",
             "      IO3         :  out bit;\r\n",
             "      \"    B_DATA_0:    7, \" &\r\n",
             "attribute PORT_GROUPING of SB24_SIM24 : entity is\r\n",
             "  \"(B_TX0_P, IO3))\";\r\n",
             "      \"1 (BC_1, B_DATA_0, OUTPUT3, X, 0, 1, Z),\"&\r\n",
             "      \"3 (BC_2, B_DATA_1, INPUT, X),\"&\r\n",
             "      \"2 (BC_1,    *, INTERNAL, 1),\"&\r\n",
             "      \"5 (BC_1, B_TX0_P, OUTPUT3, X, 4, 1, Z),\"&\r\n",
             "      \"7 (BC_1,    *, INTERNAL, X),\"&  -- IO3\r\n",
             "      \"9 (BC_2,    *, INTERNAL, 0          ),\"&\r\n",
             "      \"20 (BC_2, B_RESETN, INPUT, X            ),\"&\r\n",
             "      \"0 (BC_2, *, CONTROL, 1)\";\r\n",
             "end SB24_SIM24;\r\n"})
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
    // From the highest cell down, whatever order the generic file had.
    EXPECT_LT(out.find("\"23 (BC_2"), out.find("\"22 (BC_2"));
    // Cell 0 has to come last because its entry carries the closing quote and semicolon of the
    // attribute.
    EXPECT_LT(out.find("\"1 (BC_1"), out.find("\"0 (BC_2"));

    // Reading the result back checks it as BSDL and not just as text: cells 0 to 23 give a length
    // of 24, B_DATA_0 sits on pin 7 as in the pin map, and the one pair is B_TX0_P with IO3.
    BScanParser reader;
    ASSERT_EQ(reader.Initialize(gen.m_strOutputFile.c_str(), shell.context.g_strStartDir.c_str()), 0);
    ASSERT_EQ(reader.Read(), 0) << ReaderError(reader);
    BScanPinMap* map = reader.GetPinMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetBScanLength(), 24);
    EXPECT_EQ(map->GetPinNumberwPortName("B_DATA_0"), 7);
    EXPECT_EQ(reader.GetDifferentialPairCount(), 1);
    // The second reader parses the same file independently, and a result of 0 or more counts as
    // accepted.
    IscUserInterface none;
    EXPECT_GE(ParseBsdl(gen.m_strOutputFile.c_str(), &none, nullptr), 0);
}

TEST_F(AppBsdl, WithoutConversionBidirectionalPinsStayAndAnIscDataFileServesAlike)
{
    AppBsdlGenerator& gen = Prepare(Copy(genbsdltest::kData + "/design.isc", "design.isc"),
                                    Copy(genbsdltest::kSb24, "sb24.bsm"), false);
    ASSERT_TRUE(gen.Generate()) << ::testing::PrintToString(Boxes());
    const std::string out = Output();
    // The design uses this pin as an output, but without conversion the port stays inout and cell
    // 1 stays a BC_7 BIDIR cell. Only the signal name is taken over.
    EXPECT_NE(out.find("      B_DATA_0    :  inout bit;\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("      \"1 (BC_7, B_DATA_0, BIDIR, X, 0, 1, Z),\"&\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("-- * DESIGN top"), std::string::npos) << "the ISC file's notes";
}

TEST_F(AppBsdl, AGroupingOfTheGenericFileTakesTheDesignsPairs)
{
    AppBsdlGenerator& gen = Prepare(Copy(genbsdltest::kData + "/design.jed", "design.jed"),
                                    Copy(genbsdltest::kData + "/sb24_grouped.bsm", "grouped.bsm"), true);
    ASSERT_TRUE(gen.Generate()) << ::testing::PrintToString(Boxes());
    EXPECT_TRUE(gen.m_bHasPortGrouping);
    const std::string out = Output();
    // The design's pair goes in front of the existing one, so it ends in a comma and a
    // continuation, while the old pair keeps the closing brackets and semicolon.
    EXPECT_NE(out.find("      \t\t\"(B_TX0_P, IO3),\" &\r\n    \"(IO6, IO7))\";\r\n"), std::string::npos) << out;
}

TEST_F(AppBsdl, KeepingAnExistingFileWritesNothing)
{
    AppBsdlGenerator& gen = Prepare(Copy(genbsdltest::kData + "/design.jed", "design.jed"),
                                    Copy(genbsdltest::kSb24, "sb24.bsm"), true);
    // Prepare has already proposed the output path, so a file written there makes Generate ask
    // before overwriting. The scripted answer is No, and exactly one question must have been
    // asked.
    shelltest::WriteText(gen.outputEdit, "mine");
    shell.ui.answers = {tarkon::kAnswerNo};
    EXPECT_FALSE(gen.Generate());
    EXPECT_EQ(shelltest::ReadText(gen.outputEdit), "mine");
    ASSERT_EQ(shell.ui.Texts("yesno").size(), 1u);
}

// The generated file never takes the place of the BSDL or data file it is
// made from, whatever the answer to the overwrite question would be.
TEST_F(AppBsdl, AnOutputThatIsAnInputIsRefusedBeforeTheQuestion)
{
    AppBsdlGenerator& gen = Prepare(Copy(genbsdltest::kData + "/design.jed", "design.jed"),
                                    Copy(genbsdltest::kSb24, "sb24.bsm"), true);
    for (const std::string* field : {&gen.dataEdit, &gen.bsdlEdit}) {
        // The path is copied because field points into the generator, whose edits Generate may
        // change before the checks below use it.
        const std::string input = *field;
        const std::string before = shelltest::ReadText(input);
        gen.outputEdit = input;
        EXPECT_FALSE(gen.Generate()) << input;
        EXPECT_EQ(Boxes().back(), "Error:  output file " + input + " is the input file\r\n");
        EXPECT_EQ(shelltest::ReadText(input), before);
    }
    // No question in either round shows that the comparison with the inputs comes before the one
    // about overwriting.
    EXPECT_TRUE(shell.ui.Texts("yesno").empty());
}

TEST_F(AppBsdl, AGenericFileCutShortIsReportedAndLeavesNoFile)
{
    std::string text = shelltest::ReadText(genbsdltest::kSb24);
    // Cuts just before the register's description, so the entity is still found on browsing and
    // the failure comes only during generation. The text must contain this attribute, since
    // resizing to npos would throw.
    text.resize(text.find("attribute BOUNDARY_LENGTH"));
    shelltest::WriteText(shell.folder.File("short.bsm"), text);
    AppBsdlGenerator& gen = Prepare(Copy(genbsdltest::kData + "/design.jed", "design.jed"),
                                    shell.folder.File("short.bsm"), true);
    EXPECT_FALSE(gen.Generate());
    EXPECT_EQ(Boxes().back(), "BSDL file ends unexpectedly.\r\n");
    EXPECT_FALSE(std::filesystem::exists(gen.m_strOutputFile));
}

// Generic BSDL files nobody here wrote: the entity is found by browsing, a
// design using one of each file's scanned pins is written into it, and the
// result reads back with the same register and that pin under the design's
// signal name, or a layout the generator's line rules do not read (several
// pin-map entries a line, lower-case names it writes back upper-cased) is
// refused in its own words.
TEST_F(AppBsdl, RealGenericFilesTakeADesignPin)
{
    const std::string dir = TARKON_TESTDATA_DIR;
    if (dir.empty() || !std::filesystem::is_directory(dir + "/bsdl"))
        GTEST_SKIP() << "no shared BSDL files in \"" << dir << "\"";
    // Both counters exist for the last check, which fails the test when the folder held no file
    // that got as far as generation.
    int written = 0;
    int refused = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir + "/bsdl")) {
        const std::string path = entry.path().string();
        SCOPED_TRACE(path);
        BScanParser generic;
        if (generic.Initialize(path.c_str(), shell.context.g_strStartDir.c_str()) != 0 || generic.Read() < 0)
            continue; // a file the reader refuses has nothing to rewrite
        BScanPinMap* map = generic.GetPinMap();
        ASSERT_NE(map, nullptr);
        // Pins count from 1, so 0 means none found. The first pin that has a boundary cell, a name
        // and a port type not beyond ePortInout is taken, and a file without one is skipped.
        int port = 0;
        for (int n = 1; n <= map->GetNumberOfPins() && port == 0; ++n)
            if (map->HasBScanCell(n) && map->GetPinName(n) && map->GetPortType(n) <= ePortInout)
                port = n;
        if (port == 0)
            continue;
        const std::string pin = map->GetPinName(port);
        const std::string data = shell.folder.File("real.jed");
        shelltest::WriteText(data, "QF8*\nNOTE DESIGN real*\nNOTE PINS SIG(0) : " + pin + " : in*\nL0 00000000*\n");
        AppBsdlGenerator gen(shell.context);
        gen.Init();
        gen.BrowsedBsdlFile(path);
        EXPECT_FALSE(gen.m_strBsdlEntity.empty());
        // The data file has no device note, so CheckDataFile would refuse it. Its path is
        // therefore set directly, and the three steps are called in place of Generate.
        gen.dataEdit = gen.m_strDataFile = data;
        // The output goes to the test's own folder under a prefixed name, which keeps the shared
        // input files untouched.
        gen.m_strOutputFile = shell.folder.File("out_" + entry.path().filename().string());
        gen.m_bConvertBidir = true;
        const std::size_t said = Boxes().size();
        // The steps depend on each other in this order, and the first failure stops the chain.
        // That failure must have added a message beyond the count taken above.
        if (!(gen.ReadDataFile() && gen.ReadBsdlFile() && gen.WriteAppSpecificBsdl())) {
            // A layout the generator does not read is refused in its words.
            ASSERT_GT(Boxes().size(), said);
            const std::string why = Boxes().back();
            EXPECT_TRUE(why == "Cannot locate PIN_MAP_STRING." || why == "No application specific I/O matches found." ||
                        why == "Error reading BSDL file: PIN_MAP_STRING." ||
                        why == "BSDL failed Tarkon syntax checker. Please contact Brenvok techsupport.\r\n")
                << why;
            ++refused;
            continue;
        }
        ++written;
        // From here to the end of the loop body this name hides the counter, so the counter has to
        // be raised before this declaration.
        BScanParser written;
        ASSERT_EQ(written.Initialize(gen.m_strOutputFile.c_str(), shell.context.g_strStartDir.c_str()), 0);
        ASSERT_GE(written.Read(), 0) << ReaderError(written);
        ASSERT_NE(written.GetPinMap(), nullptr);
        EXPECT_EQ(written.GetPinMap()->GetBScanLength(), map->GetBScanLength());
        // The brackets of SIG(0) are not legal in a BSDL name, so the signal is written as
        // B_SIG_0. Looking up that port must lead back to the pin chosen from the generic file.
        const int renamed = written.GetPinMap()->GetPinNumberwPortName("B_SIG_0");
        ASSERT_GT(renamed, 0) << shelltest::ReadText(gen.m_strOutputFile);
        EXPECT_EQ(std::string(written.GetPinMap()->GetPinName(renamed)), pin);
    }
    EXPECT_GT(written + refused, 0);
}

// JEDEC files of other makers' tools name their device in no NOTE line the
// generator reads: each is refused with the text that says how to make one
// that does, and the edit is emptied.
TEST_F(AppBsdl, RealJedecFilesWithoutADeviceNoteAreRefused)
{
    const std::string dir = std::string(TARKON_TESTDATA_DIR) + "/jedec";
    if (!std::filesystem::is_directory(dir))
        GTEST_SKIP() << "no shared JEDEC files in \"" << dir << "\"";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().string());
        AppBsdlGenerator gen(shell.context);
        gen.Init();
        gen.DataFileTyped(entry.path().string());
        // Boxes add up over the files, so the newest one is examined, and only by its beginning
        // because the message continues.
        ASSERT_FALSE(Boxes().empty());
        EXPECT_EQ(Boxes().back().rfind("Device name not found in data file.\nRegenerate the data file", 0), 0u)
            << Boxes().back();
        EXPECT_EQ(gen.dataEdit, "");
        EXPECT_FALSE(gen.generateEnabled);
    }
}

// View opens the output edit's file in the text editor: nothing for an empty
// edit, the error text and no editor for a file that is not there, and the
// launch error when no editor starts.
TEST_F(AppBsdl, ViewOpensTheOutputInTheEditorOrSaysWhyNot)
{
    AppBsdlGenerator gen(shell.context);
    std::vector<std::string> opened;
    bool starts = true;
    // Stands in for launching a real editor. It notes the path before returning, so a failed
    // launch is recorded too, and it captures starts by reference, so changing that variable later
    // makes the same callback fail.
    gen.openEditor = [&](const std::string& path) {
        opened.push_back(path);
        return starts;
    };
    const std::string present = Copy(genbsdltest::kSb24, "shown.bsm");
    const std::string missing = shell.folder.File("missing.bsm");
    gen.outputEdit = "";
    gen.View();
    gen.outputEdit = missing;
    gen.View();
    gen.outputEdit = present;
    gen.View();
    starts = false;
    gen.View();
    // Four calls to View give two launches: the empty edit does nothing at all, and the missing
    // file is reported without reaching the editor.
    EXPECT_EQ(opened, (std::vector<std::string>{present, present}));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "\nError opening Application Specific BSDL file\n" + missing + ".\nFile not Opened.\n",
                           "Error launching external text editor to view file.\r\n"}));
}

} // namespace
