// Kestrad's Control Register 1 editor without its window: the grid from bit
// 0 up with the values on top, its click groups, Default, Program, and the
// ISC-only data files.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "programs/kestrad/dialogs/KestradRegisterEditors.h"
#include "programs/tarkon/dialogs/registers/tests/EditorTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace dialogstest;
using Model = kestrad::CControlRegister1Model;
constexpr int kValues = Model::kValuesRow;
constexpr int kDefaults = Model::kDefaultRow;

// The cells of bits 0 to 31 in order, one character each.
std::string Bits(const widgets::BitGridModel& grid, int row)
{
    // Bit 0 becomes the leftmost character, the reverse of how the hex value is read. The position
    // in the string is therefore the bit number.
    std::string bits;
    for (int b = 0; b < 32; ++b)
        bits += CellOfBit(grid, b, row);
    return bits;
}

// Takes the string by value and returns the changed copy, so kDefault stays usable for the next
// case. The first of each pair is a bit number, which is also the index into a string from Bits.
std::string Replaced(std::string bits, std::initializer_list<std::pair<int, char>> cells)
{
    for (const auto& [bit, c] : cells)
        bits[static_cast<std::size_t>(bit)] = c;
    return bits;
}

// The model is built on the shell's context and the grid, so both are declared before it.
class KestradRegister1 : public ::testing::Test {
protected:
    KestradRegister1() : model(s.shell.context, grid) {}
    // The name and mode must be set before OnInitDialog, which works from them. So must m_strValue
    // and m_strDataFile when a test uses them. Calling Open again starts the same model afresh.
    void Open(const std::string& device, int mode = 2)
    {
        model.m_strDeviceName = device;
        model.m_nMode = mode;
        model.OnInitDialog();
    }
    // The column is found by its title, so a click names a bit and not a position in the grid.
    void Click(int bit, int row = kValues) { model.OnCellClick(dialogs::ColumnTitled(grid, std::to_string(bit)), row); }

    EditorShell s;
    widgets::BitGridModel grid;
    Model model;
};

// The values before anything is read or defaulted: bits 0 to 21 unknown, bits 22 to 31 fixed at 0,
// 32 cells in all.
const std::string kFresh = std::string(22, 'U') + std::string(10, '0');
// Bits 1, 4, 8, 9, 14 and 15 are set. As a number this is 0x12 + 0x300 + 0xC000 = 0xC312, the
// value the tests below read and program.
const std::string kDefault = "01001000110000110000000000000000";

TEST_F(KestradRegister1, TheGridRunsFromBitZeroWithTheValuesOnTop)
{
    Open("SF-256");
    EXPECT_EQ(grid.RowTitle(0), "Values");
    EXPECT_EQ(grid.RowTitle(1), "Default Value");
    ASSERT_EQ(grid.GetColumnCount(), 32);
    EXPECT_EQ(grid.ColumnTitle(0), "0");
    EXPECT_EQ(grid.ColumnTitle(31), "31");
    EXPECT_EQ(Bits(grid, kDefaults), kDefault);
    EXPECT_EQ(Bits(grid, kValues), kFresh);
    // Bit 21 is the last that can be changed and bit 22 the first that is fixed, so these two
    // checks mark the border between green and red.
    EXPECT_EQ(ColourOfBit(grid, 21, kValues), dialogs::kGreen);
    EXPECT_EQ(ColourOfBit(grid, 22, kValues), dialogs::kRed);
    EXPECT_EQ(ColourOfBit(grid, 5, kDefaults), dialogs::kSilver);
    // Mode 2: Program and Cancel, Default; no Read or Browse.
    const dialogs::EditorButtons& b = model.form.buttons;
    EXPECT_EQ(b.writeCaption, "Program");
    EXPECT_EQ(b.closeCaption, "Cancel");
    EXPECT_TRUE(b.writeEnabled && b.defaultShown && b.defaultEnabled);
    EXPECT_FALSE(b.readShown || b.browseShown);
    EXPECT_EQ(model.form.device.text, "SF-256");
}

TEST_F(KestradRegister1, ClicksFollowTheFieldGroups)
{
    struct Case {
        const char* name;
        std::vector<int> clicks;
        std::initializer_list<std::pair<int, char>> expected; // over the Default values
    };
    // In the first case bit 9 is set by default. The click on 12 moves the mark there and the
    // click on 10 moves it on, which leaves 9 at 0, 10 at 1 and 12 at 0 again. The case with bits
    // 18 and 21 works alike but starts with an empty group.
    const Case cases[] = {
        {"phaseBitMovesWithinItsGroup", {12, 10}, {{9, '0'}, {10, '1'}}},
        {"aSetPhaseBitStaysSet", {10, 10}, {{9, '0'}, {10, '1'}}},
        {"resetGroupKeepsOneBit", {0}, {{0, '1'}, {1, '0'}}},
        {"aSetPllBitClears", {19, 19}, {}},
        {"pllBitsAreAGroupOfFour", {18, 21}, {{21, '1'}}},
        {"wakeUpMovesAndClears", {16}, {{15, '0'}, {16, '1'}}},
        {"aSetWakeUpBitClears", {15}, {{15, '0'}}},
        {"syncBitsToggle", {13, 14}, {{13, '1'}, {14, '0'}}},
        {"fixedBitsStay", {22, 27, 31}, {}},
    };
    for (const Case& c : cases) {
        // Every case begins with a new opening and the default values, so clicks of an earlier
        // case cannot carry over.
        Open("SF-256");
        model.OnDefault();
        for (int bit : c.clicks)
            Click(bit);
        EXPECT_EQ(Bits(grid, kValues), Replaced(kDefault, c.expected)) << c.name;
    }
    // An unknown sync bit becomes 0, a 0 becomes 1.
    Open("SF-256");
    Click(13);
    EXPECT_EQ(CellOfBit(grid, 13, kValues), "0");
    Click(13);
    EXPECT_EQ(CellOfBit(grid, 13, kValues), "1");
    // The default row does not react.
    Click(3, kDefaults);
    EXPECT_EQ(Bits(grid, kDefaults), kDefault);
}

TEST_F(KestradRegister1, ClicksNeedADeviceAndNothingChangesInViewMode)
{
    Open("NoSuchPart");
    // The unknown device leads to the box, and the cells keep their fresh values.
    Click(10);
    EXPECT_EQ(s.LastBox(), "Please Select Device.\r\n");
    EXPECT_EQ(Bits(grid, kValues), kFresh);
    // Default needs no device.
    model.OnDefault();
    EXPECT_EQ(Bits(grid, kValues), kDefault);

    Open("SF-256", 1);
    const dialogs::EditorButtons& b = model.form.buttons;
    EXPECT_FALSE(b.readShown || b.writeShown || b.browseShown || b.defaultShown);
    // Mode 1 only shows the register, so the click changes nothing although the device is valid.
    Click(10);
    EXPECT_EQ(Bits(grid, kValues), kFresh);
}

TEST_F(KestradRegister1, AReadValueShowsByBitNumber)
{
    // Set before Open because the opening is what spreads the value over the cells. 0x0000C312 has
    // just the bits that kDefault lists.
    model.m_strValue = "0000C312";
    Open("SF-256", 1);
    EXPECT_EQ(Bits(grid, kValues), kDefault);
    EXPECT_EQ(ColourOfBit(grid, 31, kValues), dialogs::kRed);
}

TEST_F(KestradRegister1, ProgramAsksThenFillsTheEntriesAndTheValue)
{
    Open("SF-256");
    model.OnDefault();
    // Bit 19 is 0 by default, so the click adds 0x00080000 and the value to program becomes
    // 0x0008C312.
    Click(19);
    s.Answer({0});
    EXPECT_FALSE(model.OnOK());
    EXPECT_EQ(s.Questions().back(), "Overwrite the Control Register?\r\n");
    EXPECT_EQ(Bits(grid, kValues), Replaced(kDefault, {{19, '1'}}));
    // The No leaves the clicked cells as they are and hands no value to the caller.
    EXPECT_EQ(model.m_strValue, "");

    DeviceInfo* d = s.Device("SF-256");
    // All entries start at 1, so the loop at the end also proves that the zero bits are written
    // and not just the set ones.
    for (CControlRegOne& e : d->GetlistControlRegOne())
        e.SetValue(1);
    s.Answer({1});
    ASSERT_TRUE(model.OnOK());
    // Bit 31 is the first digit's top bit, as the engine writes it.
    EXPECT_EQ(model.m_strValue, "0008C312");
    EXPECT_EQ(s.LastBox(), "Value = 0x0008C312\n");
    for (const CControlRegOne& e : d->GetlistControlRegOne()) {
        const int bit = std::stoi(e.GetBitName());
        EXPECT_EQ(e.GetValue(), kDefault[static_cast<std::size_t>(bit)] == '1' || bit == 19 ? 1 : 0) << bit;
    }
}

TEST_F(KestradRegister1, ProgramRefusals)
{
    Open("NoSuchPart");
    EXPECT_FALSE(model.OnOK());
    EXPECT_EQ(s.LastBox(), "Invalid Device.\r\n");
    // A device without control register 1 entries.
    Open("X-BrenvokDunor");
    s.Answer({1});
    EXPECT_FALSE(model.OnOK());
    EXPECT_EQ(s.LastBox(), "Cannot Get Control Data Field.\r\n");
    // Write in mode 0 does nothing, even with a valid device.
    const std::size_t boxes = s.Boxes().size(), questions = s.Questions().size();
    Open("SF-256", 0);
    EXPECT_EQ(model.form.buttons.writeCaption, "&Write");
    EXPECT_FALSE(model.OnOK());
    EXPECT_EQ(s.Boxes().size(), boxes);
    EXPECT_EQ(s.Questions().size(), questions);
    EXPECT_EQ(model.m_strValue, "");
}

TEST_F(KestradRegister1, OnlyIscDataFilesNameTheDevice)
{
    const std::string isc = s.File("sf256.isc");
    fs::copy_file(DataFile("sf256.isc"), isc);
    model.m_strDataFile = isc;
    // No device name is given, so the "SF-256" below can come only from the ISC file.
    Open("", 0);
    EXPECT_EQ(model.form.device.text, "SF-256");
    EXPECT_EQ(model.form.caption, isc);
    EXPECT_TRUE(model.form.buttons.readEnabled && model.form.buttons.writeEnabled);
    // Read takes nothing from the file.
    model.OnRead();
    EXPECT_EQ(Bits(grid, kValues), kFresh);

    // A bitstream is no data file here; a broken ISC file says so.
    const std::string bit = s.File("design.bit");
    // The content is the same ISC data that was accepted above; only the extension differs, so the
    // refusal goes by the file name.
    fs::copy_file(isc, bit);
    model.OnBrowse(bit);
    EXPECT_EQ(s.LastBox(), "Data file is invalid.\r\n");
    const std::string broken = s.File("broken.isc");
    shelltest::WriteText(broken, "not an ISC file\r\n");
    // Unlike the browsed file, this one reaches the model before the opening, which reports it and
    // leaves the device empty.
    model.m_strDataFile = broken;
    Open("", 0);
    EXPECT_EQ(s.LastBox(), "Invalid ISC Data file.\r\n");
    EXPECT_EQ(model.form.device.text, "");
}

} // namespace
