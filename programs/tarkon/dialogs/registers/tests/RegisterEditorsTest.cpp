// The register editors and views without their windows: the bit order of
// the value texts, each family's layout, clicks, the frequency menu, the
// data-file flows over ISC files, and the status and MES views.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ieee1532/ScanUnit.h"
#include "iscmodel/IscModel.h"
#include "programs/tarkon/dialogs/registers/RegisterEditors.h"
#include "programs/tarkon/dialogs/registers/tests/EditorTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace dialogstest;
using dialogs::kGreen;
using dialogs::kRed;

constexpr int kValues = 1; // the "Values" row of the front-inserted grids

// HexBits takes the digits in pairs and puts the top bit of a pair first. The limit counts bits,
// not digits: "FFFF" with a limit of 12 stops in the middle of the second byte. "123" gives 0x12
// and loses the 3.
TEST(RegisterText, BitsOfHexDigitsMostSignificantFirst)
{
    struct Case {
        const char* text;
        std::size_t limit;
        std::string bits;
    };
    const Case cases[] = {
        {"C0", 32, "11000000"},
        {"8", 32, ""},          // a lone last digit is dropped
        {"123", 32, "00010010"}, // ... also after pairs
        {"G1", 32, "00000001"},  // a character that is no digit counts 0
        {"FFFF", 12, "111111111111"},
    };
    for (const Case& c : cases) {
        std::string shown;
        // The elements are the numbers 0 and 1, so adding '0' turns them into text that a failed
        // comparison can show.
        for (int b : dialogs::HexBits(c.text, c.limit))
            shown += static_cast<char>('0' + b);
        EXPECT_EQ(shown, c.bits) << c.text;
    }
    // BitsHex packs the other way, with the first element as the top bit: 1011 0010 becomes B2.
    EXPECT_EQ(dialogs::BitsHex({1, 0, 1, 1, 0, 0, 1, 0}), "B2");
    EXPECT_EQ(dialogs::BitsHex(dialogs::HexBits("80000002", 32)), "80000002");
}

class ControlRegister0 : public ::testing::Test {
protected:
    ControlRegister0() : model(s.shell.context, grid) {}
    // A default of mode 2 makes OnOK ask before it overwrites the register; mode 1 is the view
    // mode. The three fields must be set before OnInitDialog, because that call builds the grid
    // from them.
    void Open(const std::string& device, const std::string& value = {}, int mode = 2)
    {
        model.m_strDeviceName = device;
        model.m_strValue = value;
        model.m_nMode = mode;
        model.OnInitDialog();
    }
    // The column is looked up by its title because the columns run against the bit numbers: bit 31
    // stands in column 0.
    void Click(int bit) { model.OnCellClick(dialogs::ColumnTitled(grid, std::to_string(bit)), kValues); }

    // The declaration order matters: the model is built from the shell's context and the grid, so
    // both must be constructed before it and destroyed after it.
    EditorShell s;
    widgets::BitGridModel grid;
    dialogs::CControlRegister0Model model;
};

TEST_F(ControlRegister0, AValueShowsByBitNumberAndCollectsBackUnchanged)
{
    Open("SF-256", "80000002");
    EXPECT_EQ(grid.RowTitle(0), "Default Value");
    EXPECT_EQ(grid.ColumnTitle(0), "31");
    // RowBits starts at the given bit and goes down. The digit 8 sets bit 31 and the final 2 sets
    // bit 1, with 29 zeros between them.
    EXPECT_EQ(RowBits(grid, 31, kValues), "10000000000000000000000000000010");
    // The reply has to be set before OnOK, which asks its question during the call. 1 stands for
    // Yes and 0 for No.
    s.Answer({1});
    ASSERT_TRUE(model.OnOK());
    EXPECT_EQ(model.m_strValue, "80000002");
    EXPECT_EQ(s.LastBox(), "Value = 0x80000002\n");
    EXPECT_EQ(s.Questions().back(), "Overwrite the Control Register?\r\n");

    // A longer text shows its first 32 bits, a shorter one fills from bit 31.
    model.m_strValue = "FFFFFFFF00";
    model.OnInitDialog();
    EXPECT_EQ(RowBits(grid, 31, kValues), std::string(32, '1'));
    model.m_strValue = "12";
    model.OnInitDialog();
    // 0x12 lands in bits 31 to 24. The 24 zeros also show that opening again clears the ones left
    // by the value before.
    EXPECT_EQ(RowBits(grid, 31, kValues), "00010010" + std::string(24, '0'));
}

TEST_F(ControlRegister0, UnknownCellsAreWrittenAsZeroAndNoKeepsTheValue)
{
    // Without a value the cells open as "U", for unknown, instead of 0.
    Open("SF-256");
    EXPECT_EQ(CellOfBit(grid, 8, kValues), "U");
    s.Answer({0});
    EXPECT_FALSE(model.OnOK());
    // A No must leave the value as it was, here empty. The text "00000000" appears only after the
    // Yes, when the unknown cells are collected as zeros.
    EXPECT_EQ(model.m_strValue, "");
    s.Answer({1});
    ASSERT_TRUE(model.OnOK());
    EXPECT_EQ(model.m_strValue, "00000000");
}

// Each family's layout: the bits a click toggles, the fixed ones and the
// colours Default leaves.
TEST_F(ControlRegister0, EachFamilyHasItsLayout)
{
    struct Case {
        const char* device;
        dialogs::Cr0Layout layout;
        int toggles;
        int fixed;
    };
    // The same bit differs between layouts: 23 toggles on kRovip3 but is fixed on kDirectSpi, and
    // 31 toggles on kDunor1 but is fixed on kRovip3. A layout carried over from the device before
    // would therefore fail here.
    const Case cases[] = {
        {"X-BrenvokJuvo2_ENG", dialogs::Cr0Layout::kJuvo2, 12, 20},
        {"X-BrenvokDunor", dialogs::Cr0Layout::kDunor1, 31, 28},
        {"X-BrenvokRovip3", dialogs::Cr0Layout::kRovip3, 23, 31},
        {"X-BrenvokWembo", dialogs::Cr0Layout::kDirectSpi, 24, 23},
        {"SF-256", dialogs::Cr0Layout::kOther, 17, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Open(c.device);
        EXPECT_EQ(model.layout, c.layout);
        // Default brings both bits to a known 0, so a single click has to show 1 where the layout
        // lets the bit toggle and still 0 where it is fixed.
        model.OnDefault();
        Click(c.toggles);
        Click(c.fixed);
        EXPECT_EQ(CellOfBit(grid, c.toggles, kValues), "1");
        EXPECT_EQ(CellOfBit(grid, c.fixed, kValues), "0");
        EXPECT_EQ(ColourOfBit(grid, c.toggles, kValues), kGreen);
        EXPECT_EQ(ColourOfBit(grid, c.fixed, kValues), kRed);
    }
    // The Juvo2 layout keeps 6-11 and 20-26 red after Default.
    Open("X-BrenvokJuvo2_ENG");
    model.OnDefault();
    // That makes 13 red bits, six in the lower range and seven in the upper one, and 19 green
    // ones.
    for (int b = 0; b < 32; ++b)
        EXPECT_EQ(ColourOfBit(grid, b, kValues), (b >= 6 && b <= 11) || (b >= 20 && b <= 26) ? kRed : kGreen) << b;
}

TEST_F(ControlRegister0, TheFrequencyMenuSetsTheClockAndDividerBits)
{
    int offered = 0;
    // The callback stands in for the popup menu and returns the index of the chosen label, here
    // the last of three. It keeps a reference to a local variable, so it must not be called after
    // the test body ends.
    model.chooseFrequency = [&](const std::vector<std::string>& labels) {
        offered = static_cast<int>(labels.size());
        return 2;
    };
    Open("X-BrenvokDunor");
    model.OnDefault();
    // A click in the clock field, bits 5 to 0, opens the menu instead of toggling the bit. The
    // choice sets bits 3 and 1, whichever bit of the field was clicked.
    Click(3);
    EXPECT_EQ(offered, 3);
    EXPECT_EQ(RowBits(grid, 5, kValues), "001010");
    // These are bits 27 to 22, the divider of this layout; the choice sets its top bit, 27.
    EXPECT_EQ(RowBits(grid, 27, kValues).substr(0, 6), "100000");
    // Juvo2 has no divider; the direct-SPI families keep theirs at 22 to 17.
    Open("X-BrenvokJuvo2_ENG");
    model.OnDefault();
    Click(0);
    // The whole register is compared, so a divider bit set by mistake on this family would show
    // among the 26 leading zeros.
    EXPECT_EQ(RowBits(grid, 31, kValues), std::string(26, '0') + "001010");
    Open("X-BrenvokWembo");
    model.OnDefault();
    Click(5);
    EXPECT_EQ(RowBits(grid, 22, kValues).substr(0, 6), "100000");
    // Dismissed: nothing changes.
    model.chooseFrequency = [](const std::vector<std::string>&) { return -1; };
    Open("X-BrenvokDunor");
    model.OnDefault();
    Click(1);
    // Bit 1 was clicked but stays 0 as well: a dismissed menu does not fall back to toggling the
    // bit.
    EXPECT_EQ(RowBits(grid, 31, kValues), std::string(32, '0'));
}

TEST_F(ControlRegister0, ClicksNeedADeviceAndDoNothingInViewMode)
{
    // A name that is not in the device list still opens the editor; the click is what reports the
    // missing device.
    Open("NoSuchPart");
    Click(8);
    EXPECT_EQ(s.LastBox(), "Please Select Device.\r\n");
    // Mode 1 hides both buttons and makes the grid ignore clicks, so bit 8 keeps the 0 it was
    // opened with.
    Open("SF-256", "00000000", 1);
    EXPECT_FALSE(model.form.buttons.writeShown);
    EXPECT_FALSE(model.form.buttons.readShown);
    Click(8);
    EXPECT_EQ(CellOfBit(grid, 8, kValues), "0");
}

// ---- over data files ----

class RegisterFiles : public ::testing::Test {
protected:
    // The tests work on a copy, since one of them makes the file read-only. The copy fails if the
    // target already exists.
    void SetUp() override
    {
        isc = s.File("sf256.isc");
        fs::copy_file(DataFile("sf256.isc"), isc);
    }
    EditorShell s;
    std::string isc;
};

TEST_F(RegisterFiles, ControlRegister0ReadWriteAndReadAgain)
{
    // The mode is not set here, so the model works on data files: Browse finds the device in the
    // file, and that enables Read.
    widgets::BitGridModel grid;
    dialogs::CControlRegister0Model model(s.shell.context, grid);
    model.OnInitDialog();
    EXPECT_FALSE(model.form.buttons.readEnabled);
    model.OnBrowse(isc);
    ASSERT_EQ(model.form.device.text, "SF-256") << s.LastBox();
    EXPECT_EQ(model.form.caption, isc);
    ASSERT_TRUE(model.form.buttons.readEnabled);
    model.OnRead();
    EXPECT_EQ(model.m_strValue, "80000002") << s.LastBox();
    // Bit 8 is worth 0x100, so the 80000002 just read has to be saved as 80000102. Saving collects
    // the value from the cells, not from the text that was read.
    model.OnCellClick(dialogs::ColumnTitled(grid, "8"), kValues);

    const std::string out = s.File("out.isc");
    model.OnSaveAs(out);
    EXPECT_EQ(s.LastBox(), "Write to file successful.\r\n");
    EXPECT_EQ(model.m_strValue, "80000102");

    // The file the editor wrote reads back the value, and the IEEE 1532
    // data parser takes it.
    dialogs::CControlRegister0Model again(s.shell.context, grid);
    // The second model gets a file but no device name, so the device has to come from the file. It
    // shares the grid with the first model, and its own opening fills that grid anew.
    again.m_strDataFile = out;
    again.OnInitDialog();
    again.OnRead();
    EXPECT_EQ(again.m_strValue, "80000102");
    IscUserInterface parsed;
    EXPECT_GE(ParseData(out.c_str(), &parsed, s.File("parse.log").c_str()), 0);
}

TEST_F(RegisterFiles, WritingAsksAndRefusesAsItShould)
{
    widgets::BitGridModel grid;
    dialogs::CControlRegister0Model model(s.shell.context, grid);
    model.OnInitDialog();
    model.OnBrowse(s.File("missing.isc"));
    EXPECT_EQ(s.LastBox(), "Data file cannot be found.\r\n");
    // x.txt does not exist either, yet the message is about the kind of file: the extension is
    // checked before the file is looked for.
    model.OnBrowse(s.File("x.txt"));
    EXPECT_EQ(s.LastBox(), "Data file is invalid.\r\n");
    fs::create_directories(s.File("dir.isc"));
    model.OnBrowse(s.File("dir.isc"));
    EXPECT_EQ(s.LastBox(), "File name given is a directory.\r\n");

    model.OnBrowse(isc);
    // The contents are kept to prove that neither the No nor the read-only refusal touches the
    // file.
    const std::string before = shelltest::ReadText(isc);
    // Overwriting the source asks first; No writes nothing.
    s.Answer({0});
    model.OnOK();
    EXPECT_EQ(s.Questions().back(), isc + "\nThis file already exists.\nOverwrite existing file?");
    EXPECT_EQ(shelltest::ReadText(isc), before);
    MakeReadOnly(isc);
    model.OnOK();
    EXPECT_EQ(s.LastBox(), "File is read only.\r\n");
    EXPECT_EQ(shelltest::ReadText(isc), before);
    model.OnSaveAs(s.File("new.dat"));
    EXPECT_EQ(s.LastBox(), s.File("new.dat") + "\r\nData file is invalid.\r\n");
    // A refused name is not kept as the save file, so it cannot become the target of a later
    // write.
    EXPECT_EQ(model.m_strSaveFile, "");
}

TEST_F(RegisterFiles, ControlRegister1ValuesTravelThroughTheDeviceRecord)
{
    widgets::BitGridModel grid;
    dialogs::CControlRegister1Model model(s.shell.context, grid);
    model.OnInitDialog();
    model.OnBrowse(isc);
    ASSERT_EQ(model.form.device.text, "SF-256") << s.LastBox();
    model.OnRead();
    // The model and the test work on the same device record. Reading the file stores the bits in
    // its entries, where the index of an entry is its bit number.
    DeviceInfo* d = s.Device("SF-256");
    std::string read;
    for (const CControlRegOne& e : d->GetlistControlRegOne())
        read += static_cast<char>('0' + e.GetValue());
    // Row 8 of the file carries 0x00009200.
    EXPECT_NE(read.find('1'), std::string::npos);
    // The grid must agree with the record for bits 0 to 17. The value 0x9200 has bits 15, 12 and 9
    // set.
    for (int b = 0; b < 18; ++b)
        EXPECT_EQ(CellOfBit(grid, b, kValues), std::string(1, read[static_cast<std::size_t>(b)])) << b;

    model.OnDefault();
    const std::string out = s.File("cr1.isc");
    model.OnSaveAs(out);
    ASSERT_EQ(s.LastBox(), "Write to file successful.\r\n");
    // The default pattern 0x8312 has bits 15, 9, 8, 4 and 1 set.
    EXPECT_EQ(model.m_strValue, "00008312");

    // The entries are overwritten with 7, which no bit can have, so the pattern below can come
    // only from reading the file. The loop variable must be a reference, or the record would keep
    // its old values.
    for (CControlRegOne& e : d->GetlistControlRegOne())
        e.SetValue(7);
    dialogs::CControlRegister1Model again(s.shell.context, grid);
    again.m_strDataFile = out;
    again.OnInitDialog();
    again.OnRead();
    EXPECT_EQ(RowBits(grid, 17, kValues), "001000001100010010");
    IscUserInterface parsed;
    EXPECT_GE(ParseData(out.c_str(), &parsed, s.File("parse.log").c_str()), 0);
}

TEST_F(RegisterFiles, ControlRegister1GroupsAndEntries)
{
    widgets::BitGridModel grid;
    dialogs::CControlRegister1Model model(s.shell.context, grid);
    model.m_strDeviceName = "SF-256";
    model.m_nMode = 2;
    model.OnInitDialog();
    const auto click = [&](int bit) { model.OnCellClick(dialogs::ColumnTitled(grid, std::to_string(bit)), kValues); };
    click(10);
    // The text covers bits 12 to 9, which act as a group: one click sets bit 10 and brings its
    // three neighbours to 0. A second click on the same bit clears the group.
    EXPECT_EQ(RowBits(grid, 12, kValues).substr(0, 4), "0010");
    click(10);
    EXPECT_EQ(RowBits(grid, 12, kValues).substr(0, 4), "0000");
    click(13); // "U" becomes "0", then "1"
    click(13);
    click(20);
    EXPECT_EQ(CellOfBit(grid, 13, kValues), "1");
    EXPECT_EQ(CellOfBit(grid, 20, kValues), "0");
    // Collecting sets the entries of "U" cells to 0.
    DeviceInfo* d = s.Device("SF-256");
    // The entries start at 1 so that the 0 expected for entry 0 must come from collecting its
    // untouched "U" cell, and not from an earlier value.
    for (CControlRegOne& e : d->GetlistControlRegOne())
        e.SetValue(1);
    s.Answer({1});
    ASSERT_TRUE(model.OnOK());
    EXPECT_EQ(d->GetlistControlRegOne()[0].GetValue(), 0);
    EXPECT_EQ(d->GetlistControlRegOne()[13].GetValue(), 1);

    // View mode shows a value in the default pattern.
    model.m_nMode = 1;
    model.m_strValue = "00008312";
    model.OnInitDialog();
    EXPECT_EQ(RowBits(grid, 31, kValues), "00000000000000001000001100010010");
}

TEST_F(RegisterFiles, ControlRegister1GroupTwoWakeUpBitsStayRed)
{
    DeviceInfo* d = s.Device("X-BrenvokRovip2");
    // This part borrows the entries of SF-256, so the difference comes from the device and not
    // from the list. Bit 15 is 1 in the default pattern of SF-256, but here it has to end at 0.
    d->SetlistControlRegOne(s.Device("SF-256")->GetlistControlRegOne());
    widgets::BitGridModel grid;
    dialogs::CControlRegister1Model model(s.shell.context, grid);
    model.m_strDeviceName = "X-BrenvokRovip2";
    model.m_nMode = 2;
    model.OnInitDialog();
    model.OnDefault();
    for (int b : {15, 16, 17}) {
        model.OnCellClick(dialogs::ColumnTitled(grid, std::to_string(b)), kValues);
        EXPECT_EQ(CellOfBit(grid, b, kValues), "0") << b;
        EXPECT_EQ(ColourOfBit(grid, b, kValues), kRed) << b;
    }
}

// ---- registers the engine hands in and back ----

TEST(ConfigRegister, TheTargetArrayBitsAreTheOnlyOnesThatChange)
{
    EditorShell s;
    widgets::BitGridModel grid;
    dialogs::CISCConfigRegisterModel model(s.shell.context, grid);
    model.m_strDeviceName = "SF-256";
    model.m_nMode = 2;
    // The "0x" prefix is skipped, and the register is one byte wide: of 0x70FF below, only the 70
    // is shown.
    model.m_strValue = "0x0E";
    model.OnInitDialog();
    EXPECT_EQ(RowBits(grid, 7, kValues), "00001110");
    EXPECT_EQ(ColourOfBit(grid, 2, kValues), kGreen);
    model.m_strValue = "0x70FF";
    model.OnInitDialog();
    EXPECT_EQ(RowBits(grid, 7, kValues), "01110000");
    EXPECT_EQ(ColourOfBit(grid, 5, kValues), kRed);

    // The engine hands in the value it read.
    model.m_strValue = "0x00";
    model.OnInitDialog();
    // Bit 1 is one of the changeable bits and bit 5 is not, so the two clicks give 0x02. The
    // result is handed back as two digits without the prefix.
    model.OnCellClick(dialogs::ColumnTitled(grid, "1"), kValues);
    model.OnCellClick(dialogs::ColumnTitled(grid, "5"), kValues);
    s.Answer({1});
    ASSERT_TRUE(model.OnOK());
    EXPECT_EQ(model.m_strValue, "02");
    EXPECT_EQ(s.Questions().back(), "Overwrite the Config Register?\r\n");
}

TEST(MfgRegisterEdit, StartLayoutDefaultsAndClicks)
{
    EditorShell s;
    widgets::BitGridModel grid;
    dialogs::CMfgRegisterEditModel model(s.shell.context, grid);
    model.m_strDeviceName = "SF-256";
    model.m_nMode = 2;
    model.OnInitDialog();
    // Here the bits are read upwards, because bit 0 is the most significant one in this register:
    // bits 0 to 7 read 10110010, which is the B2 that opens the collected value.
    auto bits = [&](int from, int to) {
        std::string text;
        for (int b = from; b <= to; ++b)
            text += CellOfBit(grid, b, 0);
        return text;
    };
    EXPECT_EQ(bits(0, 7), "10110010");
    EXPECT_EQ(bits(8, 22), std::string(15, 'U'));
    s.Answer({1});
    ASSERT_TRUE(model.OnOK());
    EXPECT_EQ(model.m_strValue, "B2000000");

    const auto click = [&](int bit) { model.OnCellClick(dialogs::ColumnTitled(grid, std::to_string(bit)), 0); };
    click(23);
    EXPECT_EQ(CellOfBit(grid, 23, 0), "0");
    // OnOK stored B2000000 in the value. It has to be cleared, or the editor would open with that
    // value instead of the start layout with its "U" cells.
    model.m_strValue.clear();
    model.OnInitDialog();
    // The first click turns "U" into "0" and the second gives "1". Row 0 holds the values in this
    // editor and row 1 the defaults, the reverse of the other register grids.
    click(9);
    EXPECT_EQ(CellOfBit(grid, 9, 0), "0");
    click(9);
    EXPECT_EQ(CellOfBit(grid, 9, 0), "1");
    model.OnCellClick(dialogs::ColumnTitled(grid, "9"), 1);
    EXPECT_EQ(CellOfBit(grid, 9, 1), "0") << "the default row does not react";

    // Ten digits are more than the 32 bits of the register; the final AA is dropped and does not
    // come back when the value is collected.
    model.m_strValue = "FFFFFFFFAA";
    model.OnInitDialog();
    s.Answer({1});
    ASSERT_TRUE(model.OnOK());
    EXPECT_EQ(model.m_strValue, "FFFFFFFF");
    model.m_nMode = 1;
    model.OnInitDialog();
    EXPECT_FALSE(model.form.buttons.writeShown);
    EXPECT_FALSE(model.OnOK()) << "view mode never ends with OK";
}

TEST(StatusViews, TheStatusRegisterAndTheMesFuses)
{
    widgets::BitGridModel grid;
    // A short text fills from bit 31 down, so 0xC0 sets bits 31 and 30. Set bits turn red, while
    // bit 29, a 0, is black.
    dialogs::ShowStatusRegister(grid, "0xC0");
    EXPECT_EQ(RowBits(grid, 31, kValues), "11" + std::string(30, '0'));
    EXPECT_EQ(ColourOfBit(grid, 31, kValues), kRed);
    EXPECT_EQ(ColourOfBit(grid, 29, kValues), dialogs::kBlack);
    // A lone digit makes no pair and gives no bits, yet the row counts as a value of zeros in
    // black. The empty text below is a different case and leaves bit 0 red.
    dialogs::ShowStatusRegister(grid, "0x8");
    EXPECT_EQ(RowBits(grid, 31, kValues), std::string(32, '0'));
    EXPECT_EQ(ColourOfBit(grid, 0, kValues), dialogs::kBlack);
    dialogs::ShowStatusRegister(grid, "");
    EXPECT_EQ(ColourOfBit(grid, 0, kValues), kRed);

    dialogs::ShowMesFuses(grid, "0x8000000000000001");
    EXPECT_EQ(grid.ColumnTitle(0), "63");
    EXPECT_EQ(RowBits(grid, 63, kValues), "1" + std::string(62, '0') + "1");
    EXPECT_EQ(CellOfBit(grid, 63, 0), "0");
    // The 64 fuses fill from the top too: 0xFF sets 63 to 56 and not the lowest eight.
    dialogs::ShowMesFuses(grid, "0xFF");
    EXPECT_EQ(RowBits(grid, 63, kValues), std::string(8, '1') + std::string(56, '0'));
}

// ---- the programming pins ----

class DeviceStatus : public ::testing::Test {
protected:
    DeviceStatus() : model(s.shell.context, grid)
    {
        // The pointer leads to the record in the shell's device list, so entries set through it
        // are the ones the model sees. The name without the hyphen has to find the same record.
        d = s.Device("SF-256");
        model.m_strDeviceName = "sf256"; // the chain device's name
    }
    void Entries(const std::vector<CControlStatus>& list) { d->SetlistControlStatus(list); }
    static CControlStatus Entry(const char* name, const char* control, int index)
    {
        CControlStatus e;
        e.SetBitName(name);
        e.SetControl(control);
        e.SetIndex(index);
        return e;
    }
    std::string Cell(const char* title) const
    {
        std::string text;
        grid.GetCellText(dialogs::ColumnTitled(grid, title), 0, text);
        return text;
    }

    EditorShell s;
    widgets::BitGridModel grid;
    dialogs::CDeviceStatusModel model;
    DeviceInfo* d = nullptr;
};

TEST_F(DeviceStatus, AnEightBitRegisterIsTakenAsItsBits)
{
    // Indexes 6 and 1 fall on ones and index 0 on a zero. An input shows 1 or 0 and an output H or
    // L, and the case of the direction does not matter.
    Entries({Entry("A", "in", 6), Entry("B", "in", 0), Entry("C", "OUT", 1)});
    model.m_strStatusBits = "01000010";
    ASSERT_TRUE(model.OnInitDialog());
    EXPECT_EQ(Cell("A"), "1");
    EXPECT_EQ(Cell("B"), "0");
    EXPECT_EQ(Cell("C"), "H");
    // The columns stand in reverse list order; the texts follow them.
    EXPECT_EQ(grid.ColumnTitle(0), "C");
    // The text is replaced on opening by the cell texts in column order: C, B, A gives H, 0, 1.
    EXPECT_EQ(model.m_strStatusBits, "H01");
}

TEST_F(DeviceStatus, ABoundaryCaptureIsReadAsHexadecimal)
{
    d->SetBSCANLength(16);
    Entries({Entry("LOW", "in", 0), Entry("HIGH", "inout", 15), Entry("MID", "out", 7)});
    model.m_strStatusBits = "8001";
    // Four hexadecimal digits become the 16 bits of the boundary length: bits 15 and 0 are set,
    // and bit 7 is clear. An "inout" pin is shown like an output, so HIGH reads H.
    ASSERT_TRUE(model.OnInitDialog());
    EXPECT_EQ(Cell("LOW"), "1");
    EXPECT_EQ(Cell("HIGH"), "H");
    EXPECT_EQ(Cell("MID"), "L");
    EXPECT_EQ(dialogs::CDeviceStatusModel::BitString("8001", 16), "1000000000000001");
}

TEST_F(DeviceStatus, AnUnknownDirectionOrAnIndexPastTheBitsReadsZeroAlone)
{
    Entries({Entry("A", "in", 1), Entry("ODD", "tristate", 2), Entry("B", "out", 3), Entry("FAR", "in", 40)});
    // The index counts from the left character: 1, 2 and 3 are ones. ODD still reads 0 because its
    // direction is unknown, and FAR because 40 lies past the eight bits.
    model.m_strStatusBits = "01110000";
    ASSERT_TRUE(model.OnInitDialog());
    EXPECT_EQ(Cell("A"), "1");
    EXPECT_EQ(Cell("ODD"), "0");
    EXPECT_EQ(Cell("B"), "H") << "the entries after it keep their values";
    EXPECT_EQ(Cell("FAR"), "0");
}

TEST_F(DeviceStatus, ADeviceWithoutAStatusListIsRefused)
{
    // This device is in the list but has no status entries, so opening fails before any column is
    // added.
    model.m_strDeviceName = "SE-1K";
    EXPECT_FALSE(model.OnInitDialog());
    EXPECT_EQ(s.LastBox(), "Device is invalid or\r\ndoes not supported the Status control in this version\r\n");
    EXPECT_EQ(grid.GetColumnCount(), 0);
}

} // namespace
