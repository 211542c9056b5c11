/*
 * Drives the models behind three device editing dialogs, and a bit string to hex conversion,
 * without any window. A test sets a model's texts or fields, calls the handler that a user action
 * would trigger, then reads back the result, the fields and the message boxes recorded by the test
 * shell. The custom device tests write small BSDL files into the shell's folder and let the model
 * scan them. Results and boxes are checked along with the fields because a failed scan can still
 * leave values behind. Where a dialog works on texts, OnInitDialog has to run before OnOK.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "programs/tarkon/dialogs/selectdevice/DeviceEditorModels.h"
#include "programs/tarkon/dialogs/selectdevice/tests/SelectDeviceTestSupport.h"

namespace {

using namespace dialogs;

// The count is the register length in bits and sets the size of the first group; the remaining
// bits go in groups of eight. With 10 bits, 10 % 8 = 2 leading bits give one digit and the last
// eight give two, so "0000001110" becomes 0 and 0E, or "00E". A first group of five or six bits
// needs two digits, as in "11111" to 1F. An x is read as 0.
struct BitCase {
    const char* bits;
    int count;
    const char* hex;
};

TEST(BitStringToHex, ShortFirstBytesGiveOneDigit)
{
    const BitCase cases[] = {
        {"00001110", 8, "0E"},
        {"0000001110", 10, "00E"},
        {"011110", 6, "1E"},
        {"1", 1, "1"},
        {"1010", 4, "A"},
        {"11111", 5, "1F"},
        {"x1x1", 4, "5"},
        // Characters past the last full byte are dropped.
        {"111111111", 8, "FF"},
        // An opcode longer than its register keeps every digit.
        {"0000000100000010", 8, "0102"},
        {"", 8, ""},
    };
    for (const BitCase& c : cases)
        EXPECT_EQ(BitStringToHex(c.bits, c.count), c.hex) << c.bits << " / " << c.count;
}

class CustomDeviceDialog : public ::testing::Test {
protected:
    // The attributes land between the port clause and the end line, so they must be whole
    // statements with their own semicolons and newlines. The entity is CHIP whatever the file is
    // called, which lets a test tell the entity name from the file name.
    std::string Bsdl(const std::string& name, const std::string& attributes)
    {
        const std::string path = shell.folder.File(name);
        shelltest::WriteText(path, "entity CHIP is\n generic (PHYSICAL_PIN_MAP : string := \"TQ44\");\n"
                                   " port (TCK : in bit; TDO : out bit);\n" +
                                       attributes + "end CHIP;\n");
        return path;
    }
    std::vector<std::string> Boxes() const { return shell.ui.Texts("box"); }
    shelltest::TestShell shell;
};

TEST_F(CustomDeviceDialog, ScanTakesNamesIdMaskInstructionsAndBypass)
{
    const std::string path =
        Bsdl("chip.bsd", "attribute INSTRUCTION_LENGTH of CHIP : entity is 8;\n"
                         "attribute INSTRUCTION_OPCODE of CHIP : entity is\n \"IDCODE (00000110), \" &\n"
                         " \"BYPASS (11111111, 1111XX11)\";\n"
                         "attribute IDCODE_REGISTER of CHIP : entity is \"XXXX0001001000110100010101100111\";\n");
    CustomDeviceModel m(shell.context);
    EXPECT_EQ(m.OnUpdateBsdlFile(path), 1);
    EXPECT_EQ(m.fields.name, "chip");
    EXPECT_EQ(m.fields.package, "tq44");
    // The length is the number of characters in the IDCODE_REGISTER string. Its four leading X
    // bits count as 0 in the ID and clear the same bits of the mask, which gives 0x01234567 and
    // 0x0FFFFFFF.
    EXPECT_EQ(m.fields.idLength, 32);
    EXPECT_EQ(m.fields.id, "0x01234567");
    EXPECT_EQ(m.fields.idMask, "0x0FFFFFFF");
    EXPECT_EQ(m.fields.irLength, 8);
    EXPECT_EQ(m.fields.readIdInstruction, "0x06");
    // BYPASS lists two opcodes and the first one is kept, so the X bits of the second do not reach
    // the pattern.
    EXPECT_EQ(m.fields.bypassPattern, "11111111");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CustomDeviceDialog, PathKeepsItsLettersWhileTheExtensionTestIgnoresCase)
{
    const std::string path = Bsdl("Mixed.BSD", "attribute INSTRUCTION_LENGTH of CHIP : entity is 4;\n");
    CustomDeviceModel m(shell.context);
    // Blanks around the typed path are trimmed before the extension is tested and the path is
    // stored.
    EXPECT_EQ(m.OnUpdateBsdlFile("  " + path + " "), 1);
    EXPECT_EQ(m.fields.bsdlFile, path);
    EXPECT_EQ(m.fields.name, "chip");
    // notes.txt is not written first, so -1 stands for a refused extension; a missing file with a
    // BSDL extension gives 0 instead.
    EXPECT_EQ(m.OnUpdateBsdlFile(shell.folder.File("notes.txt")), -1);
}

TEST_F(CustomDeviceDialog, ScanStopsAtABadInstructionLengthKeepingWhatItRead)
{
    CustomDeviceModel m(shell.context);
    // 257 is one past the upper limit. The entity name was read before the length, so it stays in
    // the fields although the scan returns 0.
    EXPECT_EQ(m.ScanBsdlFile(Bsdl("wide.bsd", "attribute INSTRUCTION_LENGTH of CHIP : entity is 257;\n")), 0);
    EXPECT_EQ(m.fields.name, "chip");
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"Instruction bit length should be within the boundary of 1 to 256.\r\n"});

    const std::string missing = shell.folder.File("gone.bsd");
    // The model still holds "chip" from the scan above, so the empty name shows that a new path
    // clears the old name even when the file cannot be opened.
    EXPECT_EQ(m.OnUpdateBsdlFile(missing), 0);
    EXPECT_EQ(Boxes().back(), "File given not found or cannot opened: " + missing + "\r\n");
    EXPECT_EQ(m.fields.name, "");
}

// BSDL files of real parts that nobody here wrote: the scan fills the
// fields a user would otherwise type.
TEST_F(CustomDeviceDialog, ScanOfRealBsdlFiles)
{
    const std::string dir = std::string(TARKON_TESTDATA_DIR) + "/bsdl/";
    // Without the shared folder the test is skipped. Once the folder exists, a single absent file
    // is a failure, and the other parts are still scanned.
    if (!std::filesystem::is_directory(dir))
        GTEST_SKIP() << "no shared BSDL files in " << dir;
    struct Part {
        const char* file;
        const char* name;
        int idLength;
        const char* id;
        const char* mask;
        int irLength;
        const char* bypass;
        const char* readId; // empty: no IDCODE opcode, the opcode text stays
    };
    const Part parts[] = {
        // A version field of don't-care bits clears the mask's first digit.
        {"xc9572xl_pc44.bsd", "xc9572xl_pc44", 32, "0x09604093", "0x0FFFFFFF", 8, "11111111", "0xFE"},
        // One don't-care bit inside the part number.
        {"1502AS_J44.bsd", "f1502as_j44", 32, "0x0150203F", "0xFFFFEFFF", 10, "1111111111", "0x059"},
        // No IDCODE register; BYPASS lists five opcodes, the first is taken.
        {"sctm002.bsm", "sn74bct8244a", 0, "", "", 8, "11111111", ""},
    };
    for (const Part& p : parts) {
        const std::string path = dir + p.file;
        if (!std::filesystem::exists(path)) {
            ADD_FAILURE() << "missing " << path;
            continue;
        }
        // A new model for each part keeps one file's values from passing for the next one's, which
        // matters for the part without an ID.
        CustomDeviceModel m(shell.context);
        EXPECT_EQ(m.OnUpdateBsdlFile(path), 1) << p.file;
        EXPECT_EQ(m.fields.name, p.name) << p.file;
        EXPECT_EQ(m.fields.idLength, p.idLength) << p.file;
        EXPECT_EQ(m.fields.id, p.id) << p.file;
        EXPECT_EQ(m.fields.idMask, p.mask) << p.file;
        EXPECT_EQ(m.fields.irLength, p.irLength) << p.file;
        EXPECT_EQ(m.fields.bypassPattern, p.bypass) << p.file;
        if (*p.readId)
            EXPECT_EQ(m.fields.readIdInstruction, p.readId) << p.file;
        else
            EXPECT_EQ(m.fields.readIdInstruction.find("IDCODE"), std::string::npos) << p.file;
    }
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

// The steps share one model, and each step after the first fills one more field, so every OnOK
// stops at the next field still missing. This pins the order of the checks, not just their
// wording.
TEST_F(CustomDeviceDialog, OkChecksInOrder)
{
    struct Step {
        void (*fill)(CustomDeviceFields&);
        const char* refusal;
    };
    CustomDeviceModel m(shell.context);
    // Zero counts as not entered, so the refusal for the ID length can appear at its turn.
    m.fields.idLength = 0;
    const Step steps[] = {
        {[](CustomDeviceFields&) {}, "Please Enter Device Name."},
        {[](CustomDeviceFields& f) { f.name = "d"; }, "Please Enter Device ID."},
        {[](CustomDeviceFields& f) { f.id = "0x1"; }, "Please Enter Device ID Mask."},
        {[](CustomDeviceFields& f) { f.idMask = "0xF"; }, "Please Enter Device Read ID Instruction."},
        {[](CustomDeviceFields& f) { f.readIdInstruction = "0x2"; }, "Please Enter Device ID Length."},
        {[](CustomDeviceFields& f) { f.idLength = 8; }, "Please Enter Device IR Length."},
        {[](CustomDeviceFields& f) { f.irLength = 4; }, "Please Enter Device BYPASS Pattern."},
    };
    for (const Step& s : steps) {
        s.fill(m.fields);
        EXPECT_FALSE(m.OnOK("Bypass", "JTAG"));
        EXPECT_EQ(Boxes().back(), std::string(s.refusal) + "\r\n");
    }
    m.fields.bypassPattern = "1111";
    // With the fields complete, the operation is checked before the interface. Case is ignored in
    // both, and the stored values take the fixed spelling: " bypass " becomes Bypass and "zev"
    // becomes ZEV.
    EXPECT_FALSE(m.OnOK("Erase", "JTAG"));
    EXPECT_EQ(Boxes().back(), "Operation is not Valid.\r\n");
    EXPECT_FALSE(m.OnOK("bypass", "SPI"));
    EXPECT_EQ(Boxes().back(), "Comm is not Valid.\r\n");
    EXPECT_TRUE(m.OnOK(" bypass ", "zev"));
    EXPECT_EQ(m.fields.interface, "ZEV");
    EXPECT_EQ(m.fields.operations, std::vector<std::string>{"Bypass"});
}

TEST(Ieee1532DeviceDialog, BsdlFileFillsTheBoxesAndAFailureNamesTheDeviceBypass)
{
    shelltest::TestShell shell;
    shell.UseLog();
    // The texts are what the boxes show and the fields are the parsed values; OnOK turns "0xFF" in
    // a text into the number 0xFF in its field.
    Ieee1532DeviceModel m(shell.context);
    m.OnInitDialog();
    EXPECT_EQ(m.texts.idLength, "32");
    EXPECT_EQ(m.texts.bypassValue, "0x00");
    EXPECT_EQ(m.texts.idMask, "0xFFFFFFFF");
    // A name whose extension mixes cases is not parsed.
    EXPECT_EQ(m.OnBsdlFileChanged(TARKON_SOURCE_DIR "/sim/boards/x.Bsd"), 1);

    ASSERT_GE(m.OnBrowse(TARKON_SOURCE_DIR "/sim/boards/cpld1532.bsd"), 0);
    EXPECT_EQ(m.texts.name, "SIM_CPLD32");
    EXPECT_EQ(m.texts.package, "QFN16");
    EXPECT_EQ(m.texts.irLength, "8");
    EXPECT_EQ(m.texts.idInstruction, "0x1");
    EXPECT_EQ(m.texts.usercodeInstruction, "0x3");
    EXPECT_EQ(m.texts.bypassInstruction, "0xFF");
    EXPECT_EQ(m.texts.bypassLength, "1") << "not taken from the file";
    EXPECT_FALSE(m.fields.bsdlFileTime.empty());
    // The same file typed again, unchanged, is not parsed again.
    m.texts.name = "kept";
    EXPECT_EQ(m.OnBsdlFileChanged(TARKON_SOURCE_DIR "/sim/boards/cpld1532.bsd"), 1);
    EXPECT_EQ(m.texts.name, "kept");

    // Mask and IR length are spoiled together: only the IR length is refused, so an empty mask is
    // accepted here, unlike in the custom device dialog.
    m.texts.idMask.clear();
    m.texts.irLength = "0";
    EXPECT_FALSE(m.OnOK());
    EXPECT_EQ(shell.ui.Texts("box").back(), "Please Enter Device IR Length.\r\n");
    m.texts.irLength = "8";
    ASSERT_TRUE(m.OnOK());
    EXPECT_EQ(m.fields.idMask, 0u) << "an empty mask is 0";
    EXPECT_EQ(m.fields.bypassInstruction, 0xFFu);

    const std::string bad = shell.folder.File("bad.bsd");
    shelltest::WriteText(bad, "entity broken is\n");
    // A negative result marks a failed parse. The fields then describe a bypass device and the
    // file box is emptied, while the message still names the rejected file.
    EXPECT_LT(m.OnBsdlFileChanged(bad), 0);
    EXPECT_EQ(m.fields.name, "JTAG-NOP");
    EXPECT_EQ(m.texts.bsdlFile, "");
    EXPECT_EQ(shell.ui.Texts("box").back(),
              "File: " + bad +
                  " \r\nError parsing BSDL file. Defaulting to Bypass\r\n(see log file for more details)\r\n");
}

// A density code is a number of megabits, except that 512 means kilobits and 513 stands for 512
// megabits. Each code must survive the way through the text and back.
TEST(CustomSpiFlashDialog, DensityTextsBothWays)
{
    shelltest::TestShell shell;
    CustomSpiFlashModel m(shell.context);
    for (const auto& [code, text] :
         std::vector<std::pair<int, std::string>>{{512, "512 KBits"}, {513, "512 Mbits"}, {16, "16 Mbits"}}) {
        m.fields.density = code;
        m.OnInitDialog();
        EXPECT_EQ(m.texts.density, text);
        m.texts.name = "n", m.texts.id = "15";
        ASSERT_TRUE(m.OnOK());
        EXPECT_EQ(m.fields.density, code) << "Edit keeps the density";
    }
    // The unit is recognised in another case too, and a text without a number gives density 0
    // rather than a refusal.
    m.texts.density = "32 MBits";
    m.texts.sectorSize = "32768";
    ASSERT_TRUE(m.OnOK());
    EXPECT_EQ(m.fields.density, 32);
    EXPECT_EQ(m.fields.sectorSize, 0u);
    m.texts.density = "big";
    ASSERT_TRUE(m.OnOK());
    EXPECT_EQ(m.fields.density, 0);

    CustomSpiFlashModel empty(shell.context);
    empty.OnInitDialog();
    EXPECT_EQ(empty.texts.sectorSize, "65536");
    empty.texts.vendor.clear();
    // Name and vendor are both missing here, and the name is reported first; the vendor gets its
    // turn once a name is given.
    EXPECT_FALSE(empty.OnOK());
    empty.texts.name = "n", empty.texts.id = "1";
    EXPECT_FALSE(empty.OnOK());
    EXPECT_EQ(shell.ui.Texts("box"),
              (std::vector<std::string>{"Please Enter Device Name.\r\n", "Please Enter Device Vendor.\r\n"}));
}

} // namespace
