// Kestrad's BSDL item reader on BSDL files nobody here wrote: the instruction
// length equals the full BSDL reader's, and the messages read as users see them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bsdl/BScanParser.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "programs/kestrad/dialogs/KestradBsdlItem.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

// Uses the full BSDL parser as the reference, so no expected lengths are written down here.
TEST(KestradBsdlItem, InstructionLengthEqualsTheBsdlReadersOnThirdPartyFiles)
{
    const std::filesystem::path dir = std::string(TARKON_TESTDATA_DIR) + "/bsdl";
    // The files may be absent on a given machine; that skips the test instead of failing it.
    if (!std::filesystem::is_directory(dir))
        GTEST_SKIP() << "no third-party BSDL files in " << dir;
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string path = entry.path().string();
        BScanParser parser;
        // A file the full parser cannot read gives nothing to compare with, so it is passed over
        // and not counted.
        if (parser.Initialize(path.c_str(), "") < 0 || parser.Read() < 0 || !parser.GetInstructionRegisterDescription())
            continue;
        const std::string text = kestrad::GetBsdlAttribute(path, "INSTRUCTION_LENGTH");
        // An error message does not start with a digit, so atoi makes it 0 and the failed read
        // shows up as a wrong length.
        EXPECT_EQ(std::atoi(text.c_str()), parser.GetInstructionRegisterDescription()->GetInstructionLength())
            << path << ": " << text;
        ++compared;
    }
    // Without this count the test would pass when every file had been passed over.
    EXPECT_GT(compared, 0) << "no file of " << dir << " read";
}

// Results and errors come back through the same string, so each case compares the whole text, line
// ends included.
TEST(KestradBsdlItem, MessagesForAMissingItemAMalformedValueAndAMissingFile)
{
    shelltest::TempFolder folder("bsdl");
    const std::string path = folder.File("dev.bsd");
    // The rows matter, as one expected message names row 10. Counting from 1, that is the
    // INSTRUCTION_OPCODE line, whose quoted text is followed by neither "&" nor ";".
    // BOUNDARY_LENGTH has its value on the next row, and IDCODE_REGISTER is split in two pieces
    // that must be joined to "00011111".
    shelltest::WriteText(path, "entity DEV is\n"
                               "  generic (PHYSICAL_PIN_MAP : string := \"TQ100\");\n"
                               "attribute INSTRUCTION_LENGTH of DEV : entity is 8;\n"
                               "attribute BOUNDARY_LENGTH of DEV : entity is\n"
                               "  24;\n"
                               "ATTRIBUTE INSTRUCTION_CAPTURE OF DEV : ENTITY IS \"01\";\n"
                               "attribute IDCODE_REGISTER of DEV : entity is\n"
                               "  \"0001\" &\n"
                               "  \"1111\";\n"
                               "attribute INSTRUCTION_OPCODE of DEV : entity is \"BYPASS (11111111)\"\n"
                               "end DEV;\n");
    struct Case {
        const char* item;
        std::string result;
    };
    const Case cases[] = {
        {"INSTRUCTION_LENGTH", "8"},
        {"IDCODE_REGISTER", "00011111"},
        // Case-sensitive: the item as the file writes it, nothing else.
        {"instruction_length", "instruction_length not found in " + path + " !!\n"},
        {"INSTRUCTION_OPCODE", "Syntax Error at row 10 of " + path + "\n"},
        {"BOUNDARY_LENGTH", "24"},
        {"NAME", "DEV"},
        {"PHYSICAL_PIN_MAP", "TQ100"},
        // Keywords count only in lower case.
        {"INSTRUCTION_CAPTURE", "INSTRUCTION_CAPTURE not found in " + path + " !!\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kestrad::GetBsdlAttribute(path, c.item), c.result) << c.item;
    EXPECT_EQ(kestrad::GetBsdlAttribute(folder.File("none.bsd"), "NAME"),
              "File given not found or cannot opened: " + folder.File("none.bsd"));
}

} // namespace

namespace {

// The call can also rename the device: "SPI Flash Programmer" becomes "Flash Programmer", while
// the other names stay. Each case therefore checks the name after the call as well as the answer.
// Names are matched with their case, as "fpga loader" shows.
TEST(KestradFlashProgrammer, PseudoDevicesAndKestradsThreeAccessModes)
{
    struct Case {
        const char* name;
        const char* access; // null: none set
        bool expected;
        const char* nameAfter;
    };
    const Case cases[] = {
        {"FPGA Loader", nullptr, true, "FPGA Loader"},
        {"SPI Flash Programmer", nullptr, true, "Flash Programmer"},
        {"Parallel Flash Programmer", nullptr, true, "Parallel Flash Programmer"},
        {"fpga loader", nullptr, false, "fpga loader"},
        {"sf256", "SSPI Flash Programming", true, "sf256"},
        {"sf256", "Parallel Flash Programming", true, "sf256"},
        // Tarkon's further modes are not Kestrad's.
        {"sf256", "SPI2 Flash Programming", false, "sf256"},
        {"sf256", "Dual Boot SPI Flash Programming", false, "sf256"},
        {"sf256", nullptr, false, "sf256"},
    };
    for (const Case& c : cases) {
        // A new device for each case keeps an access mode or a changed name from reaching the next
        // one.
        XcfChainDev device;
        device.SetName(c.name);
        // With null the mode is left as the constructor made it, so the answer depends on the name
        // alone.
        if (c.access)
            device.GetDeviceOption()->SetAccessMode(c.access);
        EXPECT_EQ(kestrad::IsFlashProgrammerDevice(&device), c.expected) << c.name << " / " << (c.access ? c.access : "-");
        EXPECT_STREQ(device.GetName(), c.nameAfter);
    }
    // A null device is answered with false, so callers may pass one on without a check of their
    // own.
    EXPECT_FALSE(kestrad::IsFlashProgrammerDevice(nullptr));
}

} // namespace
