// The data file's dialogs by family and operation, and the instruction
// length from BSDL and SVF files.

#include <gtest/gtest.h>

#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfProject.h"
#include "programs/kestrad/engine/DataFileDialogs.h"
#include "programs/kestrad/engine/tests/KestradTestSupport.h"

namespace {

// One row holds the family's traits and operation in `in`, and the save flag, filter and title
// that DataFileRequest must answer with.
struct DialogCase {
    const char* name;
    kestrad::DataFileCase in;
    bool save;
    const char* filter;
    const char* title;
};

// The trailing flags default to false, so a row spells out only as many as it needs. They are
// positional: to set narv a row must also pass burst, as the Narv row does.
kestrad::DataFileCase Case(const char* family, const char* patterns, bool readAndSave, bool burst = false,
                           bool narv = false, bool fpga = false)
{
    return {family, patterns, readAndSave, burst, narv, fpga};
}

// The spacing in the titles is part of the check. A family with the pattern "*.jed" and one with
// no patterns get the same JED filter, but only the latter gets the title with doubled spaces. The
// burst row also carries "*.jed" and still expects *.bit and *.rbt, so burst outranks the patterns
// when opening.
const DialogCase dialogs[] = {
    {"NarvSavesIsc", Case("Narv", "", true, false, true), true, "ISC (*.isc)|*.isc||", "Save as Data File"},
    {"WemboSavesReadBack", Case("brenvokwembo2", "", true), true, "Read Back File (*.rbk;*.rbka)|*.rbk;*.rbka||",
     "Save as Data File"},
    {"RamOnlyFpgaSavesBitstreams", Case("Pelmor RAM Only", "", true, false, false, true), true,
     "Read Back File (*.rbk;*.bit;*.rbka;*.rbt)|*.rbk;*.bit;*.rbka;*.rbt||", "Save as Data File"},
    {"JedAndIscPatternsSaveBoth", Case("F", "*.jed;*.isc", true), true, "Data File (*.jed;*.isc)|*.jed;*.isc||",
     "Save as Data File"},
    {"JedPatternSavesJed", Case("F", "*.jed", true), true, "JED (*.jed)|*.jed||", "Save as Data File"},
    {"NoPatternsSaveJed", Case("F", "", true), true, "JED (*.jed)|*.jed||", "Save as  JED  File"},
    {"BurstOpensBitstreams", Case("F", "*.jed", false, true), false, "Data File (*.bit;*.rbt)|*.bit;*.rbt||",
     "Open Data File"},
    {"PatternsOpenTheFamilysFiles", Case("F", "*.jed;*.isc", false), false, "Data File (*.jed;*.isc)|*.jed;*.isc||",
     "Open Data File"},
    {"NoPatternsOpenJed", Case("F", "", false), false, "JED (*.jed)|*.jed||", "Open  JED  File"},
};

class DataFileDialogs : public ::testing::TestWithParam<DialogCase> {};

TEST_P(DataFileDialogs, FollowTheFamilyAndOperation)
{
    const kestrad::FileRequest r = kestrad::DataFileRequest(GetParam().in);
    EXPECT_EQ(r.save, GetParam().save);
    EXPECT_EQ(r.filter, GetParam().filter);
    EXPECT_EQ(r.title, GetParam().title);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits only; gtest rejects spaces and punctuation there.
INSTANTIATE_TEST_SUITE_P(Dialogs, DataFileDialogs, ::testing::ValuesIn(dialogs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IrLength, BsdlValuesWithinOneTo256)
{
    std::string message;
    // The value arrives as text. A number in range is returned, and anything else gives -1 with
    // the reason left in message.
    EXPECT_EQ(kestrad::IrLengthOfBsdlValue("8", message), 8);
    EXPECT_EQ(kestrad::IrLengthOfBsdlValue("300", message), -1);
    EXPECT_EQ(message, "Instruction bit length should be within the boundary of 1 to 256.");
    // Twenty digits do not fit even a 64-bit integer, so this checks that an overflowing value
    // ends as -1 and does not wrap round into the range.
    EXPECT_EQ(kestrad::IrLengthOfBsdlValue("99999999999999999999", message), -1);
    EXPECT_EQ(kestrad::IrLengthOfBsdlValue("", message), -1);
    EXPECT_EQ(message, "Failed to read the Instruction Length.");
    // The reader hands its own error text over in place of a value. Such text must come back as
    // the message unchanged, not be replaced by the general "Failed to read" one.
    EXPECT_EQ(kestrad::IrLengthOfBsdlValue("File given not found or cannot opened: /x.bsd", message), -1);
    EXPECT_EQ(message, "File given not found or cannot opened: /x.bsd");
    // The same path for a text ending in a line break: the break is dropped from the message.
    EXPECT_EQ(kestrad::IrLengthOfBsdlValue("INSTRUCTION_LENGTH not found in /b.bsd !!\n", message), -1);
    EXPECT_EQ(message, "INSTRUCTION_LENGTH not found in /b.bsd !!");
}

class PanelFileChoice : public ::testing::Test {
protected:
    // A fatal assertion in SetUp keeps the test body from running, so no test works on a panel
    // whose load failed.
    void SetUp() override { ASSERT_EQ(p.loaded, 0); }
    kestradtest::Panel p;
};

TEST_F(PanelFileChoice, ImportTakesTheLengthOfABsdlFile)
{
    const std::string bsdl = p.shell.folder.File("part.bsd");
    shelltest::WriteText(bsdl, "entity part is\n attribute INSTRUCTION_LENGTH of part : entity is 10;\nend part;\n");
    // The device is chosen first, so that there is a project whose bypass can take the imported
    // length.
    p.Choose("JTAG-NOP");
    // Paths pushed here answer the panel's file dialogs, one for each dialog opened.
    p.ui.files.push_back(bsdl);
    p.panel->ImportIRLength();
    // The one import has to reach three places: the panel's member, the text of the field, and the
    // bypass instruction of the project's device.
    EXPECT_EQ(p.panel->m_nIRLength, 10u) << p.Pane();
    EXPECT_EQ(p.panel->View().controls.at(kestrad::kIrLength).text, "10");
    ASSERT_NE(p.panel->Project(), nullptr);
    EXPECT_EQ(p.panel->Project()->GetChain(0)->GetDevice(0)->GetByPass()->GetInstrLen(), 10);

    // A file without the attribute, or with it malformed: the reader's own
    // words, and the length stays.
    const std::string none = p.shell.folder.File("none.bsd"), bad = p.shell.folder.File("bad.bsd");
    shelltest::WriteText(none, "entity part is\nend part;\n");
    // The value opens a quote that is never closed and has no semicolon. It stands on the second
    // line of the file, hence "row 2" in the expected message.
    shelltest::WriteText(bad, "entity part is\n attribute INSTRUCTION_LENGTH of part : entity is \"10\n");
    for (const std::string& message : {"INSTRUCTION_LENGTH not found in " + none + " !!",
                                       "Syntax Error at row 2 of " + bad}) {
        // The first letter tells the messages apart: "INSTRUCTION_LENGTH..." goes with the file
        // lacking the attribute, "Syntax Error..." with the malformed one.
        p.ui.files.push_back(message[0] == 'I' ? none : bad);
        p.panel->ImportIRLength();
        EXPECT_EQ(p.Count("\r\n\t" + message + "\r\n"), 1u) << p.Pane();
        EXPECT_EQ(p.panel->m_nIRLength, 10u);
    }
    EXPECT_EQ(p.Count("Failed to read the Instruction Length."), 0u);
}

TEST_F(PanelFileChoice, AStaplFileFillsTheOperationListWithItsActions)
{
    const std::string stapl = p.shell.folder.File("Board.STP");
    // VERIFY has no space before its "=", so the name must end at the sign as well as at a space.
    // "Bypass" is not in the file; the panel adds it after the file's actions.
    shelltest::WriteText(stapl, "ACTION PROGRAM = L0;\r\nACTION VERIFY= L1;\r\nIRSCAN 8, $FF;\r\n");
    p.panel->m_nVectorFileKind = 2;
    p.ui.files.push_back(stapl);
    p.panel->BrowseDataFile();
    EXPECT_EQ(p.panel->View().operations.entries, (std::vector<std::string>{"PROGRAM", "VERIFY", "Bypass"}));
    EXPECT_EQ(p.panel->View().operations.Selected(), "PROGRAM");
    EXPECT_EQ(p.panel->View().controls.at(kestrad::kDataFile).text, stapl);
}

TEST_F(PanelFileChoice, ImportOfABsdlFileWithoutTheLengthSaysWhatTheReaderFound)
{
    const std::string bsdl = p.shell.folder.File("part.bsd");
    shelltest::WriteText(bsdl, "entity part is\n attribute IDCODE_REGISTER of part : entity is \"1\";\nend part;\n");
    p.Choose("JTAG-NOP");
    // A length typed beforehand shows that a failed import leaves the field alone and does not
    // clear it.
    p.panel->View()[kestrad::kIrLength].text = "5";
    p.ui.files.push_back(bsdl);
    p.panel->ImportIRLength();
    EXPECT_EQ(p.Count("\r\n\tINSTRUCTION_LENGTH not found in " + bsdl + " !!\r\n"), 1u) << p.Pane();
    EXPECT_EQ(p.panel->View()[kestrad::kIrLength].text, "5");
}

TEST_F(PanelFileChoice, AnSvfFileWithoutExtensionGetsOneAndGivesItsLength)
{
    const std::string svf = p.shell.folder.File("board");
    shelltest::WriteText(svf + ".svf", "SIR 6 TDI (01);\n");
    // Both names exist on disk. If the panel read the chosen path as it stands it would meet
    // "garbage"; the length 6 can only come from the SIR line of board.svf.
    shelltest::WriteText(svf, "garbage");
    p.panel->m_nVectorFileKind = 1;
    p.ui.files.push_back(svf);
    p.panel->BrowseDataFile();
    ASSERT_EQ(p.ui.fileRequests.size(), 1u);
    EXPECT_EQ(p.ui.fileRequests[0].title, "Open  SVF  File");
    EXPECT_EQ(p.panel->View()[kestrad::kDataFile].text, svf + ".svf");
    EXPECT_EQ(p.panel->View()[kestrad::kIrLength].text, "6");
}

TEST_F(PanelFileChoice, AStaplFileWithoutLengthOrActionsAsksForTheLengthAndOffersBypass)
{
    const std::string stapl = p.shell.folder.File("empty.stp");
    // A NOTE alone gives neither an ACTION to list nor an IRSCAN to take a length from, so both
    // fallbacks run in one browse.
    shelltest::WriteText(stapl, "NOTE \"x\" \"y\";\r\n");
    p.panel->m_nVectorFileKind = 2;
    // Both controls are switched off first, so finding them enabled afterwards is the work of the
    // browse.
    p.panel->View().Enable({kestrad::kIrLength, kestrad::kImportButton}, false);
    p.ui.files.push_back(stapl);
    p.panel->BrowseDataFile();
    EXPECT_EQ(p.Count("Failed to read the Instruction Length.\r\nPlease Enter the Instruction Length for this "
                      "device.\r\n"),
              1u)
        << p.Pane();
    EXPECT_TRUE(p.panel->View()[kestrad::kIrLength].enabled);
    EXPECT_TRUE(p.panel->View()[kestrad::kImportButton].enabled);
    EXPECT_EQ(p.shell.ui.Texts("box").back(), "File " + stapl + ": No Action detected.");
    EXPECT_EQ(p.Count("No Action detected"), 0u) << "boxed only";
    EXPECT_EQ(p.panel->View().operations.entries, std::vector<std::string>{"Bypass"});
    // Bypass is offered but not selected, unlike the first action of a file that has some.
    EXPECT_EQ(p.panel->View().operations.selected, -1);
}

// A file chosen by Browse is a change of the project, as a typed one is:
// closing the window asks to save it.
TEST_F(PanelFileChoice, ABrowsedDataFileMarksTheProjectModified)
{
    ASSERT_EQ(p.panel->OpenChainFile(std::string(TARKON_SOURCE_DIR) + "/examples/kestrad.xcf"), 1) << p.Pane();
    // Opening must leave the project unmodified, or the check after the browse would prove
    // nothing.
    ASSERT_FALSE(p.panel->Modified());
    const std::string jedec = std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed";
    p.ui.files.push_back(jedec);
    p.panel->BrowseDataFile();
    EXPECT_EQ(p.panel->View()[kestrad::kDataFile].text, jedec);
    EXPECT_TRUE(p.panel->Modified()) << p.panel->View().title;
}

TEST_F(PanelFileChoice, AStaplDeviceRefusesAnotherExtension)
{
    p.panel->m_nVectorFileKind = 2;
    // The list is recorded before the browse, because a refused file must leave it exactly as it
    // was, whatever it held.
    const std::vector<std::string> before = p.panel->View().operations.entries;
    p.ui.files.push_back(p.shell.folder.File("board.svf"));
    p.panel->BrowseDataFile();
    EXPECT_EQ(p.panel->View().operations.entries, before);
}

} // namespace
