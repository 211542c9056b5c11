// The Juvo2-type register dialogs without their windows: the feature row
// editor over JEDEC files, its security and OTP code, the feature bits and
// the 128-bit manufacturing register.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dataconv/tests/TestSupport.h"
#include "programs/tarkon/dialogs/registers/FeatureRowModels.h"
#include "programs/tarkon/dialogs/registers/tests/EditorTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace dialogstest;
using dialogs::kJuvoValuesRow;

// The "Values" cells of a grid from cell first to cell last.
std::string Cells(const widgets::BitGridModel& grid, int first, int last)
{
    // Runs upwards, so the lowest cell comes first in the text, the reverse of RowBits. A cell may
    // add more than one character: the third grid's cells give strings such as "ONOFFOFFOFF".
    std::string text;
    for (int n = first; n <= last; ++n)
        text += CellOfBit(grid, n, kJuvoValuesRow);
    return text;
}

// The "E" field line of a JEDEC file; empty when it has none.
std::string FeatureField(const std::string& path)
{
    const std::string text = fs::exists(path) ? jedtest::ReadFile(path) : std::string();
    // The newline in the pattern ties the match to the start of a line, so an E inside a note is
    // not taken. For "\nE0001*" the result is "E0001", without the newline and the closing
    // asterisk.
    const std::size_t at = text.find("\nE");
    return at == std::string::npos ? std::string() : text.substr(at + 1, text.find('*', at) - at - 1);
}

// Googletest builds a new fixture for each test, so the shell, its recorded boxes and the three
// grids start fresh every time.
class FeatureRow : public ::testing::Test {
protected:
    FeatureRow() : model(s.shell.context, row1, row2, row3) {}
    // Clicks a cell of the "Values" row by its number. The model is told the grid as 1, 2 or 3,
    // and the column is looked up in the matching grid object, so the two choices must stay in
    // step.
    void Click(int grid, int cell)
    {
        widgets::BitGridModel& g = grid == 1 ? row1 : grid == 2 ? row2 : row3;
        model.OnCellClick(grid, dialogs::ColumnTitled(g, std::to_string(cell)), kJuvoValuesRow);
    }
    // Puts a copy of the sample file in the test's own folder, so that tests may overwrite,
    // replace or remove it without touching the source data.
    std::string Copy(const char* name)
    {
        const std::string path = s.File(name);
        fs::copy_file(DataFile("j2sim.jed"), path);
        return path;
    }

    // Members are built in declaration order and destroyed in reverse. The shell and the grids
    // must stay above the model, whose constructor is given references into them.
    EditorShell s;
    widgets::BitGridModel row1, row2, row3;
    dialogs::CFeatureRowModel model;
};

TEST_F(FeatureRow, TheTextFillsTheCellsFromBitZero)
{
    struct Case {
        const char* text;
        std::string row1;
    };
    // Two digits make one byte, and its high bit goes to the lowest cell: C1 is 1100 0001, so
    // cells 0, 1 and 7 are set.
    const Case cases[] = {
        {"8", std::string(64, '0')},                 // a lone digit is dropped
        {"C1", "11000001" + std::string(56, '0')},   // shorter: the rest "0"
        {"G0", std::string(64, '0')},                // no digit: 0
        {"FFFFFFFFFFFFFFFF0000FF", std::string(64, '1')},
    };
    model.m_strDeviceName = "J2-SIM";
    // Mode 1 is the view mode: the write button stays hidden and clicks are ignored.
    model.m_nMode = 1;
    for (const Case& c : cases) {
        model.m_strFeatureRow = c.text;
        model.OnInitDialog();
        EXPECT_EQ(Cells(row1, 0, 63), c.row1) << c.text;
    }
    // Looks at the last case, still in the grids. Its first 16 digits fill the 64 cells of the
    // first grid, the next four, 0000, fill the 16 cells of the second, and the final FF has no
    // place.
    EXPECT_EQ(Cells(row2, 0, 15), std::string(16, '0')) << "digits after the 20th are not read";
    EXPECT_FALSE(model.form.buttons.writeShown);
    Click(1, 3);
    EXPECT_EQ(CellOfBit(row1, 3, kJuvoValuesRow), "1") << "view mode changes nothing";
}

TEST_F(FeatureRow, TheCustomIdDrivesTheZuAsspBit)
{
    model.m_strDeviceName = "J2-SIM";
    model.OnInitDialog();
    // A lone digit is dropped here too, so "8" leaves the whole ID at zero, and bit 4 of the
    // second grid with it.
    model.OnApplyCustomId("8");
    EXPECT_EQ(Cells(row1, 0, 31), std::string(32, '0'));
    EXPECT_EQ(CellOfBit(row2, 4, kJuvoValuesRow), "0");
    model.OnApplyCustomId("80000000");
    // The ID takes cells 0 to 31 with its highest bit in cell 0, so 80000000 sets cell 0 and
    // 00000001 sets cell 31.
    EXPECT_EQ(Cells(row1, 0, 31), "1" + std::string(31, '0'));
    EXPECT_EQ(CellOfBit(row2, 4, kJuvoValuesRow), "1");
    model.OnApplyCustomId("00000001");
    EXPECT_EQ(Cells(row1, 0, 31), std::string(31, '0') + "1");
    model.OnApplyCustomId("00000000");
    EXPECT_EQ(CellOfBit(row2, 4, kJuvoValuesRow), "0");
    // A click anywhere on the first grid derives it again.
    Click(1, 5);
    // The click on cell 5 made the ID non-zero again. This one lands on a fixed cell, and bit 4
    // must still follow the ID.
    Click(1, 50);
    EXPECT_EQ(CellOfBit(row1, 50, kJuvoValuesRow), "0") << "cell 50 is fixed";
    EXPECT_EQ(CellOfBit(row2, 4, kJuvoValuesRow), "1");
    model.OnApplySernok("A5");
    // The Sernok byte sits right behind the ID in cells 32 to 39, high bit first: A5 is 1010 0101.
    EXPECT_EQ(Cells(row1, 32, 39), "10100101");
}

TEST_F(FeatureRow, DefaultsCollectToTheDefaultRow)
{
    model.m_strDeviceName = "J2-SIM";
    model.OnInitDialog();
    model.OnDefault();
    EXPECT_EQ(model.CollectFeatureRow(), 0);
    // Twenty digits stand for the 80 cells of the first two grids. Only the last byte is non-zero:
    // 6C is 0110 1100.
    EXPECT_EQ(model.m_strFeatureRow, std::string(18, '0') + "6C");
    EXPECT_EQ(model.m_nSecurity, 0);
}

TEST_F(FeatureRow, TheSecurityAndOtpCellsGiveTheCode)
{
    struct Case {
        const char* cells; // Security, SRAM, CFG, UFM
        int previous;
        int result;
        int code;
        const char* question;
    };
    // Security counts 1. The OTP part is 2 for CFG, 4 for CFG with UFM and 6 for SRAM, CFG and UFM
    // together, so "1111" gives 1 + 6 = 7. An 8 in the previous code is carried over while its OTP
    // part is taken anew from the cells: 11 = 8 + 2 + 1 with only Security on becomes 8 + 1 = 9.
    const Case cases[] = {
        {"1000", 0, 0, 1, nullptr},
        {"1000", 11, 0, 9, nullptr},
        {"0010", 0, 0, 2, "Are you sure want to One-Time Programmable(OTP) the FLASH?\r\n"},
        {"0011", 0, 0, 4, "Are you sure want to One-Time Programmable(OTP) the FLASH and the UFM?\r\n"},
        {"1111", 0, 0, 7, "Are you sure want to One-Time Programmable(OTP) the Device?\r\n"},
        {"0110", 0, -99, 0, nullptr},
        {"0001", 0, -99, 0, nullptr},
    };
    model.m_strDeviceName = "J2-SIM";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells);
        model.OnInitDialog();
        // Starts each case from cells that are off, so that a single click turns a cell on.
        model.OnDefault();
        for (int n = 0; n < 4; ++n)
            if (c.cells[n] == '1')
                Click(3, n);
        // Must be set before the collect, which reads the old code and then replaces it.
        model.m_nSecurity = c.previous;
        const std::size_t asked = s.Questions().size();
        // No answer is queued for these cases, and the shell's reply to the OTP question then lets
        // the collect go on.
        EXPECT_EQ(model.CollectFeatureRow(), c.result);
        if (c.result == 0) {
            EXPECT_EQ(model.m_nSecurity, c.code);
        } else {
            EXPECT_EQ(s.LastBox(), "The Feature Row One-Time Programmable(OTP) setting is not allowed.\r\n");
        }
        // Comparing the count with the one taken before the collect also proves that the cases
        // without a question asked none.
        EXPECT_EQ(s.Questions().size(), asked + (c.question ? 1 : 0));
        if (c.question) {
            EXPECT_EQ(s.Questions().back(), c.question);
        }
    }
    // No to the question abandons the collect.
    model.OnDefault();
    // CFG alone is an allowed setting, so the -99 below comes from the answer No and not from a
    // refused combination.
    Click(3, 2);
    s.Answer({0});
    EXPECT_EQ(model.CollectFeatureRow(), -99);
    // A code shown: Security, SRAM, CFG, UFM.
    const std::pair<int, const char*> shown[] = {{0, "OFFOFFOFFOFF"}, {9, "ONOFFOFFOFF"}, {2, "OFFOFFONOFF"},
                                                 {11, "ONOFFONOFF"},   {4, "OFFOFFONON"},  {13, "ONOFFONON"},
                                                 {6, "OFFONONON"},     {15, "ONONONON"}};
    // The reverse direction, from code to cells. 13 is 8 + 4 + 1: Security for the 1, CFG and UFM
    // for the 4, while the 8 has no cell of its own.
    for (const auto& [code, cells] : shown) {
        model.m_nSecurity = code;
        model.m_strFeatureRow = std::string(20, '0');
        model.ShowFeatureRow();
        EXPECT_EQ(Cells(row3, 0, 3), cells) << code;
    }
    // Codes 8, 10, 12 and 14 leave the cells as they stand.
    model.m_strFeatureRow.clear();
    // With an empty row text the dialog opens with "U" in these cells, a value that no code shows,
    // so any cell the code did touch would stand out.
    model.OnInitDialog();
    model.m_nSecurity = 10;
    model.m_strFeatureRow = std::string(20, '0');
    model.ShowFeatureRow();
    EXPECT_EQ(Cells(row3, 0, 3), "UUUU");
}

TEST_F(FeatureRow, ReadWriteAndReadAgainAJedecFile)
{
    const std::string jed = Copy("j2sim.jed");
    model.OnInitDialog();
    model.OnBrowse(jed);
    ASSERT_EQ(model.form.device.text, "J2-SIM") << s.LastBox();
    ASSERT_TRUE(model.form.buttons.readEnabled);
    // Browse only picks the device and enables the buttons; the cells stay "U" until OnRead.
    EXPECT_EQ(Cells(row1, 0, 3), "UUUU");
    model.OnRead();
    ASSERT_EQ(model.m_strFeatureRow.size(), 20u) << s.LastBox();
    const std::string read = model.m_strFeatureRow;
    // Cell 2 belongs to the custom ID, which makes the save add the zu_ASSP note; cell 6 of the
    // second grid lies outside it.
    Click(1, 2);
    Click(2, 6);
    const std::string out = s.File("saved.jed");
    model.OnSaveAs(out);
    ASSERT_EQ(s.LastBox(), "Write to file successful.\r\n");

    // The file passes the JESD3 checks, and reading it gives the edited row.
    const jedtest::Jesd3File checked = jedtest::CheckJesd3(jedtest::ReadFile(out));
    EXPECT_EQ(checked.error, "");
    // A second model with its own grids, so that what it shows can only have come from the saved
    // file.
    widgets::BitGridModel a, b, c;
    dialogs::CFeatureRowModel again(s.shell.context, a, b, c);
    again.OnInitDialog();
    again.OnBrowse(out);
    again.OnRead();
    EXPECT_EQ(again.m_strFeatureRow, model.m_strFeatureRow);
    // Without this the equality above would also hold if the clicks had changed nothing.
    EXPECT_NE(again.m_strFeatureRow, read);
    // The custom ID changed: its note went into the file.
    EXPECT_NE(jedtest::ReadFile(out).find("NOTE zu_ASSP"), std::string::npos);
}

TEST_F(FeatureRow, ANoteThatCannotBeWrittenIsNoSuccess)
{
    const std::string jed = Copy("j2sim.jed");
    // Stands in for the step that writes the custom ID note and makes it fail, whatever the file
    // system would allow.
    model.writeCustomId = [](const char*, unsigned long) { return -1; };
    model.OnInitDialog();
    model.OnBrowse(jed);
    model.OnRead();
    // Changes the custom ID, since the note is written only for a changed ID.
    Click(1, 0);
    model.OnSaveAs(s.File("saved.jed"));
    EXPECT_EQ(s.LastBox(), "Cannot write to file.\r\n");
    // Looks through all the boxes, because LastBox would miss a success message shown before the
    // failure.
    for (const std::string& box : s.Boxes())
        EXPECT_NE(box, "Write to file successful.\r\n");
}

TEST_F(FeatureRow, WriteGoesToTheFileSavedLast)
{
    const std::string jed = Copy("j2sim.jed");
    const std::string original = jedtest::ReadFile(jed), originalField = FeatureField(jed);
    ASSERT_NE(originalField, "");
    model.OnInitDialog();
    // Nothing chosen yet: no device, so nothing is read, changed or written.
    model.OnOK();
    EXPECT_EQ(s.LastBox(), "Invalid Device.\r\n");
    model.OnRead();
    EXPECT_EQ(s.LastBox(), "Data file read error.\r\n");
    // Without a device the click brings up a box and leaves the cell at "U".
    Click(1, 0);
    EXPECT_EQ(s.LastBox(), "Please Select Device.\r\n");
    EXPECT_EQ(CellOfBit(row1, 0, kJuvoValuesRow), "U");

    // The grids show cell 0 on the left; fixed and default cells as laid.
    EXPECT_EQ(row1.GetColumnCount(), 64);
    EXPECT_EQ(row1.ColumnTitle(0), "0");
    EXPECT_EQ(row2.ColumnTitle(15), "15");
    EXPECT_EQ(CellOfBit(row1, 40, kJuvoValuesRow), "0");
    // Red marks the fixed cell 40, green its neighbour 39, the last cell of the Sernok byte.
    EXPECT_EQ(ColourOfBit(row1, 40, kJuvoValuesRow), dialogs::kRed);
    EXPECT_EQ(ColourOfBit(row1, 39, kJuvoValuesRow), dialogs::kGreen);
    EXPECT_EQ(CellOfBit(row3, 4, 0), "OFF");
    EXPECT_EQ(ColourOfBit(row3, 4, 0), dialogs::kSilver);
    EXPECT_EQ(CellOfBit(row3, 4, kJuvoValuesRow), "OFF");
    EXPECT_FALSE(model.entriesEnabled || model.form.buttons.defaultEnabled);

    model.OnBrowse(jed);
    ASSERT_EQ(model.form.device.text, "J2-SIM") << s.LastBox();
    EXPECT_TRUE(model.entriesEnabled && model.form.buttons.defaultEnabled && model.form.buttons.writeEnabled);
    const std::string bad = s.File("saved.txt");
    // The extension is refused before anything is created, and the name is not kept as the save
    // file, so a later Write cannot go there.
    model.OnSaveAs(bad);
    EXPECT_EQ(s.LastBox(), bad + "\r\nData file is invalid.\r\n");
    EXPECT_EQ(model.m_strSaveFile, "");
    EXPECT_FALSE(fs::exists(bad));

    // Without a read the "U" cells are collected as 0.
    const std::string out = s.File("saved.jed");
    model.OnSaveAs(out);
    ASSERT_EQ(s.LastBox(), "Write to file successful.\r\n");
    EXPECT_EQ(model.m_strFeatureRow, std::string(20, '0'));
    const std::string saved = FeatureField(out);

    // Overwrite after Save As asks about the saved file, not the data file;
    // No writes nothing.
    Click(2, 6); // "U" becomes "0"
    // The second click makes the "0" a "1". The row now differs from the all-zero one saved above,
    // so the field comparisons below can tell a written file from an untouched one.
    Click(2, 6);
    s.Answer({0});
    model.OnOK();
    EXPECT_EQ(s.Questions().back(), out + "\nThis file already exists.\nOverwrite existing file?");
    EXPECT_EQ(FeatureField(out), saved);
    s.Answer({1});
    model.OnOK();
    EXPECT_EQ(s.LastBox(), "Write to file successful.\r\n");
    EXPECT_NE(FeatureField(out), saved);
    EXPECT_EQ(jedtest::ReadFile(jed), original);

    // A new Browse forgets the saved file: Write goes to the data file.
    model.OnBrowse(jed);
    // Gives the data file a row that ends in 6C, unlike its original field, so that the write can
    // be seen.
    model.OnDefault();
    s.Answer({1});
    model.OnOK();
    EXPECT_EQ(s.Questions().back(), jed + "\nThis file already exists.\nOverwrite existing file?");
    EXPECT_EQ(s.LastBox(), "Write to file successful.\r\n");
    EXPECT_NE(FeatureField(jed), originalField);
}

TEST_F(FeatureRow, BrowseRefusals)
{
    model.OnInitDialog();
    model.OnBrowse(s.File("x.isc"));
    EXPECT_EQ(s.LastBox(), "Data file is invalid.\r\n");
    // A JEDEC file whose fuse count no device has.
    shelltest::WriteText(s.File("odd.jed"), "\x02\r\nQF7*\r\nL0 0000000*\r\n\x03" "0000");
    model.OnBrowse(s.File("odd.jed"));
    // This refusal shows two boxes, the general one first and the one about the Feature Row last.
    EXPECT_EQ(s.Boxes()[s.Boxes().size() - 2], "Invalid Data file.\r\n");
    EXPECT_EQ(s.LastBox(), "Data file is invalid or \r\nFeature Row is not supported for this device.\r\n");
    EXPECT_FALSE(model.form.buttons.readEnabled);
    const std::string locked = s.File("locked.jed");
    // The literal is split after \x03 because a hex escape takes in every hex digit that follows,
    // and the zeros would become part of it. 02 and 03 are the STX and ETX characters that frame a
    // JEDEC file, and the four digits behind them are the transmission checksum.
    shelltest::WriteText(locked, "\x02NOTE ENCRYPTED JEDEC*\r\nQF768*\r\n\x03" "0000");
    const std::string before = model.m_strDataFile;
    model.OnBrowse(locked);
    EXPECT_EQ(s.LastBox(), "File " + locked + " is encrypted.\r\nThe operation is not supported in this version.\r\n");
    EXPECT_EQ(model.m_strDataFile, before) << "a refused file is not taken";
}

TEST_F(FeatureRow, BrowseTakesTheDeviceOnlyOfAFeatureRowFamily)
{
    model.OnInitDialog();
    EXPECT_FALSE(model.picturesShown) << "no device yet: no header pictures";
    // No fuse count at all.
    shelltest::WriteText(s.File("nofuses.jed"), "\x02\r\nL0 0*\r\n\x03" "0000");
    model.OnBrowse(s.File("nofuses.jed"));
    EXPECT_EQ(s.LastBox(), "File name given is a directory.\r\n");
    EXPECT_EQ(model.m_strDataFile, "");

    // A device of another family is listed, and the dialog says nothing
    // and stays shut.
    const std::string other = s.File("u3.jed");
    fs::copy_file(TARKON_SOURCE_DIR "/examples/u3.jed", other);
    // Counted beforehand, since the boxes of the earlier refusal are still in the list.
    const std::size_t boxes = s.Boxes().size();
    model.OnBrowse(other);
    EXPECT_EQ(model.form.device.text, "SF-256");
    EXPECT_EQ(s.Boxes().size(), boxes);
    EXPECT_FALSE(model.form.buttons.readEnabled || model.form.buttons.writeEnabled || model.entriesEnabled);
    EXPECT_FALSE(model.picturesShown);

    // The device's lengths and fuse count go back to those of its record.
    DeviceInfo* j2 = s.Device("J2-SIM");
    ASSERT_NE(j2, nullptr);
    // Browse copies the backup values over the working ones. For the two lengths the working value
    // is altered and must come back; for the fuse count the backup itself is altered, so the
    // working count must end at fuses + 7.
    const std::uint32_t address = j2->GetBackupAddressLength(), data = j2->GetBackupDataLength(),
                        fuses = j2->GetBackupFuseNumber();
    j2->SetAddressLength(address + 7);
    j2->SetDataLength(data + 7);
    j2->SetBackupFuseNumber(fuses + 7);
    const std::uint32_t listed = j2->GetFuseNumber();
    model.OnBrowse(Copy("j2sim.jed"));
    ASSERT_EQ(model.form.device.text, "J2-SIM") << s.LastBox();
    EXPECT_EQ(j2->GetAddressLength(), address);
    EXPECT_EQ(j2->GetDataLength(), data);
    EXPECT_EQ(j2->GetFuseNumber(), fuses + 7) << "was " << listed;
    EXPECT_TRUE(model.picturesShown);
}

TEST_F(FeatureRow, AReadOrWriteOfAFileChangedSinceBrowseSaysWhy)
{
    const std::string jed = Copy("j2sim.jed");
    model.OnInitDialog();
    model.OnBrowse(jed);
    ASSERT_TRUE(model.form.buttons.readEnabled) << s.LastBox();
    const std::string original = jedtest::ReadFile(jed);

    // Replaced on the disk after Browse took it by one that cannot be read:
    // the read says so and shows nothing; the write names the writer's code.
    shelltest::WriteText(jed, "\x02NOTE ENCRYPTED JEDEC*\r\nQF768*\r\n\x03" "0000");
    // OnRead opens the file on the disk again, so Browse having accepted the earlier content does
    // not help.
    model.OnRead();
    EXPECT_EQ(s.LastBox(), "Invalid Data file.\r\n");
    EXPECT_EQ(model.m_strFeatureRow, "") << "nothing read is shown";
    // The overwrite question comes before the writer runs, so it needs a Yes to reach the failing
    // write.
    s.Answer({1});
    model.OnOK();
    EXPECT_EQ(s.LastBox(), "Cannot write to file. rcode = -1\r\n");

    // Gone.
    fs::remove(jed);
    model.OnRead();
    EXPECT_EQ(s.LastBox(), "Invalid Data file.\r\n");

    // Nowhere to write: the code again, and no success.
    shelltest::WriteText(jed, original);
    // The folder "gone" does not exist, so the file cannot be created there.
    const std::string nowhere = s.File("gone/saved.jed");
    model.OnSaveAs(nowhere);
    const std::string box = s.LastBox();
    // rfind with position 0 tests for a prefix. The number after the minus sign is left open; only
    // its sign and the closing line break are checked.
    EXPECT_EQ(box.rfind("Cannot write to file. rcode = -", 0), 0u) << box;
    EXPECT_EQ(box.substr(box.size() - 2), "\r\n");
    EXPECT_FALSE(fs::exists(nowhere));
}

TEST_F(FeatureRow, WriteCarriesTheNotesAndTheCreator)
{
    const std::string jed = Copy("j2sim.jed");
    model.OnInitDialog();
    model.OnBrowse(jed);
    model.OnRead();
    ASSERT_EQ(model.m_strFeatureRow.size(), 20u) << s.LastBox();
    // Clicks on the "Default Value" row change nothing.
    const std::string defaults = Cells(row1, 0, 63);
    // Column index and cell number agree in this grid, whose first column is titled "0", so c can
    // be passed without a lookup. Row 0 holds the default values.
    for (int c = 0; c < 64; ++c)
        model.OnCellClick(1, c, 0);
    std::string defaultRow;
    for (int n = 0; n < 64; ++n)
        defaultRow += CellOfBit(row1, n, 0);
    EXPECT_EQ(defaultRow, std::string(64, '0'));
    EXPECT_EQ(Cells(row1, 0, 63), defaults);

    model.OnApplySernok("3C");
    const std::string out = s.File("saved.jed");
    model.OnSaveAs(out);
    ASSERT_EQ(s.LastBox(), "Write to file successful.\r\n");
    // The collected row was shown before the write.
    const std::vector<std::string> boxes = s.Boxes();
    // Guards the index size() - 2 below, which would wrap round with fewer than two boxes.
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[boxes.size() - 2], "Value = 0x" + model.m_strFeatureRow + "\n");
    const std::string written = jedtest::ReadFile(out);
    EXPECT_NE(written.find("NOTE Sernok 0x3C\r\n"), std::string::npos) << written;
    // Only the Sernok byte was edited, so its note is there and the one for the custom ID is not.
    EXPECT_EQ(written.find("NOTE zu_ASSP"), std::string::npos) << "the custom ID did not change";
    EXPECT_NE(written.find("CREATED BY: Brenvok Tarkon(R) System Version 18.0.2\r\n"), std::string::npos);

    // An OTP setting not allowed abandons the write: nothing is written.
    const std::string before = jedtest::ReadFile(out);
    // The row is collected before the file is written, so a refused OTP setting leaves the saved
    // file as it was.
    Click(3, 1);
    s.Answer({1});
    model.OnOK();
    EXPECT_EQ(s.LastBox(), "The Feature Row One-Time Programmable(OTP) setting is not allowed.\r\n");
    EXPECT_EQ(jedtest::ReadFile(out), before);
}

TEST(FeatureBits, DefaultsProgramAsTheDeviceTakesThem)
{
    EditorShell s;
    widgets::BitGridModel grid;
    dialogs::CFeatureBitsModel model(s.shell.context, grid);
    model.m_strDeviceName = "j2sim";
    model.m_nMode = 2;
    model.OnInitDialog();
    // With no value handed in, cells 0 to 3, 14 and 15 already show "0" and the others are
    // unknown.
    EXPECT_EQ(Cells(grid, 0, 15), "0000UUUUUUUUUU00");
    model.OnDefault();
    s.Answer({1});
    ASSERT_TRUE(model.OnOK());
    EXPECT_EQ(s.LastBox(), "Value = 0x006C\n");
    // The text handed back is the cell row mirrored, with cell 0 as the lowest bit. The cells read
    // 0000 0000 0110 1100, or 006C as the box shows it; reversed they are 0011 0110 0000 0000, or
    // 3600.
    EXPECT_EQ(model.m_strFeatureBits, "3600");

    // Bits 0, 2 and 3 as read are shown and returned clear; 1, 14 and 15
    // go back as read.
    model.m_strFeatureBits = "F003";
    model.OnInitDialog();
    // On the way in cell 0 takes the highest bit of the text: F fills cells 0 to 3, and the final
    // 3 fills cells 14 and 15.
    EXPECT_EQ(Cells(grid, 0, 15), "1111000000000011");
    EXPECT_EQ(ColourOfBit(grid, 0, kJuvoValuesRow), dialogs::kRed);
    model.OnCellClick(dialogs::ColumnTitled(grid, "2"), kJuvoValuesRow);
    EXPECT_EQ(CellOfBit(grid, 2, kJuvoValuesRow), "1");
    s.Answer({0});
    EXPECT_FALSE(model.OnOK());
    EXPECT_EQ(Cells(grid, 0, 15), "1111000000000011");
    s.Answer({1});
    ASSERT_TRUE(model.OnOK());
    // With cells 0, 2 and 3 cleared the row is 0100 0000 0000 0011. Mirrored for the device it
    // becomes 1100 0000 0000 0010, which is C002.
    EXPECT_EQ(model.m_strFeatureBits, "C002");
}

TEST(MfgRegisterJuvo2, TheRegisterTextFillsFromBit127)
{
    EditorShell s;
    widgets::BitGridModel g1, g2;
    dialogs::CMfgRegisterModel model(s.shell.context, g1, g2);
    model.m_strDeviceName = "J2-SIM";
    model.m_nMode = 2;
    model.OnInitDialog();
    // Unlike the feature row, these grids start with the highest bit on the left.
    EXPECT_EQ(g1.ColumnTitle(0), "63");
    // 5A is 0101 1010 and reads the same from either end, so the upward order of Cells matches the
    // hex digits.
    EXPECT_EQ(Cells(g1, 0, 7), "01011010") << "the key byte 0x5A";
    EXPECT_EQ(CellOfBit(g2, 100, kJuvoValuesRow), "U");

    model.m_strRegister = "0x80";
    model.OnInitDialog();
    EXPECT_EQ(CellOfBit(g2, 127, kJuvoValuesRow), "1");
    // The missing digits count as zero, down to the key byte, which is not put back to 5A when a
    // value is handed in.
    EXPECT_EQ(Cells(g1, 0, 63), std::string(64, '0'));
    // Clicks on the key and reserved cells change nothing.
    model.OnCellClick(1, dialogs::ColumnTitled(g1, "3"), kJuvoValuesRow);
    model.OnCellClick(2, dialogs::ColumnTitled(g2, "120"), kJuvoValuesRow);
    model.OnCellClick(2, dialogs::ColumnTitled(g2, "100"), kJuvoValuesRow);
    EXPECT_EQ(CellOfBit(g1, 3, kJuvoValuesRow), "0");
    EXPECT_EQ(CellOfBit(g2, 120, kJuvoValuesRow), "0");
    EXPECT_EQ(CellOfBit(g2, 100, kJuvoValuesRow), "1");
    s.Answer({1});
    ASSERT_TRUE(model.OnOK());
    // Bit 127 is the top bit of the first digit, giving 8. Bit 100 lies 27 places below it, the
    // lowest bit of the seventh digit, giving 1.
    EXPECT_EQ(model.m_strRegister, "8000001" + std::string(25, '0'));
    // Default puts the key byte back.
    model.OnDefault();
    EXPECT_EQ(Cells(g1, 0, 7), "01011010");
    // A value handed in and back unchanged differs only by its "0x".
    const std::string read = "0x0123456789ABCDEF0123456789ABCDEF";
    // Its last byte is EF and not 5A, so the round trip also shows that OnOK leaves a key byte as
    // it was read.
    model.m_strRegister = read;
    model.OnInitDialog();
    s.Answer({1});
    ASSERT_TRUE(model.OnOK());
    EXPECT_EQ("0x" + model.m_strRegister, read);
}

} // namespace
