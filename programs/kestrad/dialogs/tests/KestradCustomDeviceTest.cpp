// Kestrad's Custom Device Information dialog without its window: how it
// opens, and its BSDL scan through Kestrad's item reader, on a file nobody
// here wrote and on one whose keywords that reader does not take.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "programs/kestrad/dialogs/KestradCustomDevice.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

using dialogs::CustomDeviceStep;

// The opening steps are compared as a whole vector, so their order counts as well as their
// presence, and an added step fails the test too.
TEST(KestradCustomDevice, OpensCompactWithItsListsAndNoIconOfItsOwn)
{
    const dialogs::CustomDeviceVariant& v = kestrad::CustomDevice();
    EXPECT_EQ(v.opening, (std::vector<CustomDeviceStep>{CustomDeviceStep::kCompactLayout,
                                                        CustomDeviceStep::kIrLengthRange,
                                                        CustomDeviceStep::kOperationList,
                                                        CustomDeviceStep::kInterfaceList}));
    EXPECT_EQ(v.irLengthFrom, 0);
    EXPECT_EQ(v.irLengthTo, 1000);
    EXPECT_EQ(v.operations, std::vector<std::string>{"Bypass"});
    EXPECT_EQ(v.interfaces, (std::vector<std::string>{"JTAG", "ZEV"}));
}

// Follows one file from the scan through to OK, which checks the chosen operation and interface
// against Kestrad's lists.
TEST(KestradCustomDevice, ScanOfAThirdPartyFileFillsTheFields)
{
    const std::string path = std::string(TARKON_TESTDATA_DIR) + "/bsdl/xc9572xl_pc44.bsd";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no third-party BSDL file " << path;
    shelltest::TestShell shell;
    dialogs::CustomDeviceModel m(shell.context, kestrad::CustomDevice());
    // On failure the last box text is printed as the reason; the check for an empty list keeps
    // back() from being called on nothing.
    ASSERT_EQ(m.OnUpdateBsdlFile(path), 1) << (shell.ui.Texts("box").empty() ? "" : shell.ui.Texts("box").back());
    EXPECT_EQ(m.fields.name, "xc9572xl_pc44");
    EXPECT_EQ(m.fields.package, "pc44");
    EXPECT_EQ(m.fields.idLength, 32);
    EXPECT_EQ(m.fields.id, "0x09604093");
    // The mask leaves out the top four bits, which hold the version in a JTAG ID code, so the ID
    // shows 0 there and every version of the device matches.
    EXPECT_EQ(m.fields.idMask, "0x0FFFFFFF");
    EXPECT_EQ(m.fields.irLength, 8);
    // The eight-bit instruction 11111110, written in hex.
    EXPECT_EQ(m.fields.readIdInstruction, "0xFE");
    EXPECT_EQ(m.fields.bypassPattern, "11111111");
    EXPECT_TRUE(shell.ui.Texts("box").empty());

    // OK takes Kestrad's lists.
    m.fields.bypassPattern = "11111111";
    // "Erase" is not in the operation list, whose single entry is "Bypass", so OK is refused with
    // a message.
    EXPECT_FALSE(m.OnOK("Erase", "JTAG"));
    EXPECT_EQ(shell.ui.Texts("box").back(), "Operation is not Valid.\r\n");
    // Spaces and case are ignored when the operation is looked up, and the list's own spelling is
    // what gets stored.
    ASSERT_TRUE(m.OnOK(" bypass ", "ZEV"));
    EXPECT_EQ(m.fields.interface, "ZEV");
    EXPECT_EQ(m.fields.operations, std::vector<std::string>{"Bypass"});
}

// Both models read the same upper-case file, so the outcomes differ only through the reader each
// one uses.
TEST(KestradCustomDevice, KestradsReaderTakesOnlyLowerCaseKeywordsAndSaysWhatItMissed)
{
    shelltest::TestShell shell;
    const std::string path = shell.folder.File("upper.bsd");
    shelltest::WriteText(path, "ENTITY CHIP IS\n"
                               "ATTRIBUTE INSTRUCTION_LENGTH OF CHIP : ENTITY IS 8;\n"
                               "END CHIP;\n");
    dialogs::CustomDeviceModel kestrads(shell.context, kestrad::CustomDevice());
    EXPECT_EQ(kestrads.OnUpdateBsdlFile(path), 0);
    // The dialog adds its own line end to the reader's message, which already ends in one; hence
    // the "\n\r\n".
    EXPECT_EQ(shell.ui.Texts("box").back(), "INSTRUCTION_LENGTH not found in " + path + " !!\n\r\n");
    // Tarkon's reader ignores the keywords' case.
    dialogs::CustomDeviceModel tarkons(shell.context);
    EXPECT_EQ(tarkons.OnUpdateBsdlFile(path), 1);
    // This reader gives the name in lower case, whereas Kestrad's keeps it as the file writes it,
    // such as "CHIP" in the next test.
    EXPECT_EQ(tarkons.fields.name, "chip");
}

// A bad IDCODE does not stop the scan: it still returns 1 with the name filled, and the ID fields
// stay empty instead of receiving the reader's error text.
TEST(KestradCustomDevice, AMalformedItemOrAMissingFileFillsNoFieldWithItsMessage)
{
    shelltest::TestShell shell;
    const std::string path = shell.folder.File("idcode.bsd");
    // The IDCODE's quoted piece has neither "&" nor ";" after its quote.
    shelltest::WriteText(path, "entity CHIP is\n"
                               "attribute INSTRUCTION_LENGTH of CHIP : entity is 8;\n"
                               "attribute IDCODE_REGISTER of CHIP : entity is \"0001\"\n"
                               "end CHIP;\n");
    dialogs::CustomDeviceModel m(shell.context, kestrad::CustomDevice());
    EXPECT_EQ(m.OnUpdateBsdlFile(path), 1);
    EXPECT_EQ(m.fields.name, "CHIP");
    EXPECT_TRUE(m.fields.id.empty()) << m.fields.id;
    EXPECT_TRUE(m.fields.idMask.empty()) << m.fields.idMask;
    EXPECT_EQ(m.fields.idLength, 0);

    // The same model is used again, still holding "CHIP" from the first scan, so the empty name
    // below shows that a failed scan clears the old fields.
    const std::string none = shell.folder.File("none.bsd");
    EXPECT_EQ(m.OnUpdateBsdlFile(none), 0);
    EXPECT_EQ(shell.ui.Texts("box").back(), "File given not found or cannot opened: " + none + "\r\n");
    EXPECT_TRUE(m.fields.name.empty()) << m.fields.name;
    EXPECT_TRUE(m.fields.package.empty()) << m.fields.package;
}

} // namespace
