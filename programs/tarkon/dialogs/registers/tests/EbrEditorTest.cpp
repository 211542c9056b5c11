// The EBR blocks without their windows: the memory image a block gives and
// takes, the memory text, the editing grid and the editor's flows over a
// JEDEC file of the simulated board's SE-1K.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/FileDoor.h"
#include "dataconv/hex/HexReaders.h"
#include "rules/ConverterRunner.h"
#include "programs/tarkon/dialogs/registers/EbrEditorModel.h"
#include "programs/tarkon/dialogs/registers/EbrImage.h"
#include "programs/tarkon/dialogs/registers/tests/EditorTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace dialogstest;


// Every word starts with the same value, so a test can tell exactly which bits a fill changed.
std::vector<CControlEBRBit> Words(std::size_t count, int value)
{
    std::vector<CControlEBRBit> words(count);
    for (CControlEBRBit& w : words)
        w.SetValue(value);
    return words;
}

// Just the values are taken; addresses and columns do not take part in the comparisons.
std::vector<int> Values(const std::vector<CControlEBRBit>& words)
{
    std::vector<int> values;
    for (const CControlEBRBit& w : words)
        values.push_back(w.GetValue());
    return values;
}

// Fills from bytes; count receives how many were taken.
bool Fill(std::vector<CControlEBRBit>& words, dialogs::EbrScheme scheme, const std::vector<int>& bytes,
          std::size_t* count = nullptr)
{
    // The byte source answers -1 once the bytes are used up and no longer moves at, so count is
    // the number really taken. The tests read the result as true when the image ran out first and
    // false when the block was full.
    std::size_t at = 0;
    const bool ended = dialogs::FillEbrBlock(words, scheme, [&] { return at < bytes.size() ? bytes[at++] : -1; });
    if (count)
        *count = at;
    return ended;
}

// The family name is matched with its case: "Tavrin-ES" still gets four passes, "tavrin" does not.
// A null name falls to one pass.
TEST(EbrFill, TheFamilyChoosesTheScheme)
{
    EXPECT_EQ(dialogs::EbrSchemeOf("Tavrin"), dialogs::EbrScheme::kFourPasses);
    EXPECT_EQ(dialogs::EbrSchemeOf("Tavrin-ES"), dialogs::EbrScheme::kFourPasses);
    EXPECT_EQ(dialogs::EbrSchemeOf("tavrin"), dialogs::EbrScheme::kOnePass);
    EXPECT_EQ(dialogs::EbrSchemeOf("SimFuse"), dialogs::EbrScheme::kOnePass);
    EXPECT_EQ(dialogs::EbrSchemeOf(nullptr), dialogs::EbrScheme::kOnePass);
}

// A set image bit clears its place and a clear one sets it. In one pass the eight bits land on
// bits 7 and 3 of four words, so 0xFF turns 0xFF into 0x77 and 0x00 turns 0x00 into 0x88. For four
// passes 0x0F is tried twice: over set words the four cleared places show, over clear words the
// four set ones.
TEST(EbrFill, OneByteGoesToItsPlacesInverted)
{
    struct Case {
        const char* name;
        dialogs::EbrScheme scheme;
        int before;
        int byte;
        std::vector<std::pair<std::size_t, int>> changed; // word, value
    };
    const Case cases[] = {
        // Characters 0, 16, 8, 24, 4, 20, 12, 28: bits 7 and 3 of words 0 to 3.
        {"one pass, 0xFF", dialogs::EbrScheme::kOnePass, 0xFF, 0xFF, {{0, 0x77}, {1, 0x77}, {2, 0x77}, {3, 0x77}}},
        {"one pass, 0x00", dialogs::EbrScheme::kOnePass, 0x00, 0x00, {{0, 0x88}, {1, 0x88}, {2, 0x88}, {3, 0x88}}},
        // Bits 0 to 3 at characters 0, 64, 32, 96 (words 0, 8, 4, 12), bits 4
        // to 7 at 16, 80, 48, 112 (words 2, 10, 6, 14), all at bit 7.
        {"four passes, 0x0F",
         dialogs::EbrScheme::kFourPasses,
         0xFF,
         0x0F,
         {{0, 0x7F}, {8, 0x7F}, {4, 0x7F}, {12, 0x7F}}},
        {"four passes, 0x0F on clear words",
         dialogs::EbrScheme::kFourPasses,
         0x00,
         0x0F,
         {{2, 0x80}, {10, 0x80}, {6, 0x80}, {14, 0x80}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two groups of 18 words, so a byte landing in the wrong group would show as well.
        std::vector<CControlEBRBit> words = Words(36, c.before);
        std::size_t taken = 0;
        EXPECT_TRUE(Fill(words, c.scheme, {c.byte}, &taken));
        EXPECT_EQ(taken, 1u);
        // The expectation starts as the untouched block, so a change in a word the case does not
        // list fails too.
        std::vector<int> expected(36, c.before);
        for (const auto& [word, value] : c.changed)
            expected[word] = value;
        EXPECT_EQ(Values(words), expected);
    }
}

// A block of 1152 words takes 1024 bytes under either scheme; the bits
// that take no data keep their values.
TEST(EbrFill, AFullBlockTakesSixteenBytesAGroup)
{
    for (const dialogs::EbrScheme scheme : {dialogs::EbrScheme::kOnePass, dialogs::EbrScheme::kFourPasses}) {
        std::vector<CControlEBRBit> words = Words(1152, 0x00);
        std::size_t taken = 0;
        // One byte more than the block takes: the false result and the count of 1024 show that the
        // full block ended the fill, not the image. The sum is 1152 / 18 = 64 groups of 16 bytes.
        EXPECT_FALSE(Fill(words, scheme, std::vector<int>(1025, 0x00), &taken));
        EXPECT_EQ(taken, 1024u);
        // Every data bit is a clear image bit, so it reads 1.
        std::vector<int> group(18, 0xFF);
        // A group has 18 * 8 = 144 bits for 128 data bits, so 16 are left over. Word 8 holds
        // characters 64 to 71, of which just 64 takes data: 0x80. Word 9 starts with character 72,
        // which takes none: 0x7F. Words 13 and 14 repeat this around characters 104 and 112.
        if (scheme == dialogs::EbrScheme::kOnePass) {
            // Characters 65 to 72 and 105 to 112 take no data.
            group[8] = 0x80;
            group[9] = 0x7F;
            group[13] = 0x80;
            group[14] = 0x7F;
        } else {
            // The group's last two words take no data.
            group[16] = 0x00;
            group[17] = 0x00;
        }
        const std::vector<int> values = Values(words);
        // All 64 groups are compared with the same pattern; the number printed on a failure is the
        // group.
        for (std::size_t g = 0; g < 64; ++g)
            EXPECT_EQ(std::vector<int>(values.begin() + 18 * g, values.begin() + 18 * (g + 1)), group) << g;
    }
}

TEST(EbrFill, FourPassesFollowTheGroupCounter)
{
    // An image that ends in the third pass leaves the characters of the
    // fourth (remainder 3: bits 4 and 0) as they were.
    std::vector<CControlEBRBit> words = Words(1152, 0x00);
    // A pass takes 64 groups of 4 bytes, 256 in all. Three passes are 768 bytes, and 761 end seven
    // bytes short of that. The mask 0x11 is bits 4 and 0, which belong to the fourth pass and must
    // still be clear.
    EXPECT_TRUE(Fill(words, dialogs::EbrScheme::kFourPasses, std::vector<int>(64 * 4 * 3 - 7, 0x00)));
    for (const CControlEBRBit& w : words)
        EXPECT_EQ(w.GetValue() & 0x11, 0);
    // A block of 32 groups runs seven passes: 224 groups of 4 bytes.
    std::vector<CControlEBRBit> half = Words(576, 0x00);
    // The 2000 bytes offered are more than the block takes, so the count measures the block: 7
    // passes of 32 groups, 4 bytes each, are 896.
    std::size_t taken = 0;
    EXPECT_FALSE(Fill(half, dialogs::EbrScheme::kFourPasses, std::vector<int>(2000, 0x00), &taken));
    EXPECT_EQ(taken, 224u * 4);
}

TEST(EbrFill, ShortGroupsStayInsideTheirWords)
{
    struct Case {
        const char* name;
        dialogs::EbrScheme scheme;
        std::size_t words;
        std::size_t bytes; // taken from a long image
    };
    // In the one-pass cases a group takes two bytes fewer than it has words: 18 give 16, 17 give
    // 15, 16 give 14 and 2 give none. Under four passes a single missing word decides between 193
    // bytes and none.
    const Case cases[] = {
        {"one pass, 18 + 17 words", dialogs::EbrScheme::kOnePass, 35, 16 + 15},
        {"one pass, 18 + 16 words", dialogs::EbrScheme::kOnePass, 34, 16 + 14},
        {"one pass, 2 words", dialogs::EbrScheme::kOnePass, 2, 0},
        {"four passes, 15 words", dialogs::EbrScheme::kFourPasses, 15, 193},
        {"four passes, 14 words", dialogs::EbrScheme::kFourPasses, 14, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Places past a short group's words are dropped (the sanitizer build
        // sees any write beyond them).
        std::vector<CControlEBRBit> words = Words(c.words, 0x00);
        std::size_t taken = 0;
        // No case comes near 4000 bytes, so the fill has to end at the block and answer false.
        EXPECT_FALSE(Fill(words, c.scheme, std::vector<int>(4000, 0x00), &taken));
        EXPECT_EQ(taken, c.bytes);
    }
    // An empty block takes no byte and still answers false: nothing was waiting for data when the
    // fill ended.
    std::vector<CControlEBRBit> none;
    std::size_t taken = 0;
    EXPECT_FALSE(Fill(none, dialogs::EbrScheme::kFourPasses, {1, 2, 3}, &taken));
    EXPECT_EQ(taken, 0u);
}


// ---- the image of a block ----

// A block of rows of the given entry counts, addresses from first on (down
// when step is -1), each row's columns from 0 in steps of 8.
std::vector<CControlEBRBit> Block(const std::vector<std::size_t>& rows, int first = 0, int step = 1, int value = 0)
{
    // Block({18, 10}) gives 18 words at address 0 with columns 0 to 136 and 10 words at address 1
    // with columns 0 to 72. With first 63 and step -1, 64 rows run from address 63 down to 0.
    std::vector<CControlEBRBit> words;
    int address = first;
    for (std::size_t n : rows) {
        for (std::size_t k = 0; k < n; ++k) {
            CControlEBRBit w;
            w.SetAddress(address);
            w.SetColumn(static_cast<int>(8 * k));
            w.SetValue(value);
            words.push_back(w);
        }
        address += step;
    }
    return words;
}

// The rows are worked out from the same words the image is made of, so the two always match.
std::vector<std::uint8_t> Image(const std::vector<CControlEBRBit>& words, dialogs::EbrScheme scheme)
{
    return dialogs::EbrBlockImage(words, dialogs::EbrRowsByAddress(words), scheme);
}

// Clear words give 0xFF bytes, since the image holds the complement. The top bit of the first word
// is row bit 0 and goes to bit 0 of the first byte, so setting it gives 0xFE. A short last row of
// 10 entries gives 8 bytes, two fewer than its entries.
TEST(EbrImage, AStandardRowGivesSixteenBytesOfItsComplementedBits)
{
    std::vector<CControlEBRBit> words = Block({18});
    EXPECT_EQ(Image(words, dialogs::EbrScheme::kOnePass), std::vector<std::uint8_t>(16, 0xFF));
    words[0].SetValue(0x80); // row bit 0
    std::vector<std::uint8_t> expected(16, 0xFF);
    expected[0] = 0xFE;
    EXPECT_EQ(Image(words, dialogs::EbrScheme::kOnePass), expected);
    // A last row of 10 entries carries 8 bytes.
    EXPECT_EQ(Image(Block({18, 10}), dialogs::EbrScheme::kOnePass).size(), 16u + 8u);
}

TEST(EbrImage, ATavrinBlockTakesFourPassesWithTheirOffsets)
{
    std::vector<CControlEBRBit> words = Block(std::vector<std::size_t>(64, 18));
    // Both bits are set in the first word of every row, so each pass that picks one of them marks
    // the first of the 4 bytes it makes for that row.
    for (std::size_t r = 0; r < 64; ++r)
        words[18 * r].SetValue(0x80 | 0x20); // row bits 0 and 2
    const std::vector<std::uint8_t> image = Image(words, dialogs::EbrScheme::kFourPasses);
    ASSERT_EQ(image.size(), 1024u);
    for (std::size_t b = 0; b < image.size(); ++b) {
        // Offset 0 in the first pass, 2 in the second: byte 0 of each row's word.
        const bool marked = (b < 256 || (b >= 256 && b < 512)) && b % 4 == 0;
        EXPECT_EQ(image[b], marked ? 0xFE : 0xFF) << b;
    }
}

TEST(EbrImage, AnImageFillsBackTheBitsItCameFrom)
{
    for (const auto scheme : {dialogs::EbrScheme::kOnePass, dialogs::EbrScheme::kFourPasses}) {
        std::vector<CControlEBRBit> words = Block({18, 18, 18, 7});
        // An odd factor gives the 61 words 61 different values, so a bit put back in the wrong
        // place is likely to show. The last row is short on purpose, to take the round trip
        // through an incomplete group.
        for (std::size_t i = 0; i < words.size(); ++i)
            words[i].SetValue(static_cast<int>((i * 73 + 19) & 0xFF));
        const std::vector<std::uint8_t> image = Image(words, scheme);
        // The fill runs over a copy that already holds the right values, so bits that the image
        // does not carry cannot differ. The test asks that the bits it does carry go back to their
        // own places, and that every byte is used.
        std::vector<CControlEBRBit> filled = words;
        std::size_t at = 0;
        dialogs::FillEbrRows(filled, dialogs::EbrRowsByAddress(filled), scheme,
                             [&] { return at < image.size() ? image[at++] : -1; });
        EXPECT_EQ(Values(filled), Values(words));
        EXPECT_EQ(at, image.size());
    }
}

// The writer puts a line end between lines, and after the last one just when the third argument
// asks for it. The reader pairs digits across blanks, so "A B" is one byte 0xAB; it drops a lone
// last digit and counts a character that is no digit as 0, so "G1zz" gives 0x01 and 0x00.
TEST(MemoryText, LineEndsAndBlanksAnywhereReadTheSameBytes)
{
    const std::vector<std::uint8_t> bytes = {0x0A, 0x1B, 0xC2, 0xFF, 0x00, 0x10, 0x20, 0x30, 0x40};
    const std::string text = dialogs::MemoryText(bytes, 8);
    EXPECT_EQ(text, "0A1BC2FF00102030\r\n40");
    EXPECT_EQ(dialogs::ReadMemoryText(text), bytes);
    EXPECT_EQ(dialogs::ReadMemoryText("0A 1b\nC"), (std::vector<std::uint8_t>{0x0A, 0x1B}));
    EXPECT_EQ(dialogs::ReadMemoryText("A B"), (std::vector<std::uint8_t>{0xAB}));
    EXPECT_EQ(dialogs::ReadMemoryText("G1zz"), (std::vector<std::uint8_t>{0x01, 0x00}));
    EXPECT_EQ(dialogs::MemoryText({1, 2}, 2, true), "0102\r\n");
}

// ---- the editing grid ----

class EbrEditor : public ::testing::Test {
protected:
    // The model keeps working on the shell and the grid given here, so both must exist before it;
    // the order of the members at the end of the class sees to that.
    EbrEditor() : model(s.shell.context, grid) {}
    // A device of a family with one block of the rows given.
    DeviceInfo* WithBlocks(const char* device, std::vector<std::vector<CControlEBRBit>> blocks)
    {
        DeviceInfo* d = s.Device(device);
        std::vector<CControlEBRList> list;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            CControlEBRList b;
            // The blocks are named EBR0, EBR1 and so on by their position in the list.
            b.SetName(("EBR" + std::to_string(i)).c_str());
            b.SetBitList(blocks[i]);
            list.push_back(b);
        }
        // The whole list is set at once, replacing whatever blocks the device had.
        d->SetlistControlEBR(list);
        return d;
    }
    void Open(const std::string& device)
    {
        // Opens the editor on a device without a data file. The block names are filled in by hand
        // after OnInitDialog, and the first must be selected before LayoutGrid, because the rows
        // follow the selected block.
        model.m_strDeviceName = device;
        model.OnInitDialog();
        DeviceInfo* d = s.Device(device);
        model.ebrNames.Reset();
        for (const CControlEBRList& b : d->GetlistControlEBR())
            model.ebrNames.Add(b.GetName());
        model.ebrNames.Select(0);
        model.LayoutGrid();
    }
    std::string Jedec()
    {
        const std::string path = s.File("se1k.jed");
        // The test works on a copy, so the shared data file is not written. A second call keeps
        // the copy as it is, with any change made to it.
        if (!fs::exists(path))
            fs::copy_file(DataFile("se1k.jed"), path);
        return path;
    }
    std::string Cell(int column, int row) const
    {
        std::string t;
        grid.GetCellText(column, row, t);
        return t;
    }

    // Members are built in the order they are declared and destroyed in reverse, so the model goes
    // before the grid and the shell it was given.
    EditorShell s;
    widgets::BitGridModel grid;
    dialogs::CEBREditorModel model;
};

TEST_F(EbrEditor, WithoutADeviceTheGridIsSixtyFourRowsThatDoNotReact)
{
    model.OnInitDialog();
    EXPECT_EQ(grid.GetRowCount(), 64);
    // One column for each of the 18 * 8 = 144 bits of a row, and column 0 in front of them.
    EXPECT_EQ(grid.GetColumnCount(), 145);
    EXPECT_TRUE(grid.m_bReadOnly);
    EXPECT_EQ(Cell(0, 5), "0");
    EXPECT_EQ(Cell(1, 5), "1");
    EXPECT_TRUE(model.form.buttons.browseShown);
    EXPECT_FALSE(model.form.buttons.readEnabled);
    EXPECT_FALSE(model.form.buttons.writeEnabled);
    EXPECT_FALSE(model.form.buttons.importEnabled);
    // The grid still takes the click but answers with a message, since there is no block to
    // change.
    model.OnGridClick(3, 3);
    EXPECT_EQ(s.LastBox(), "Please Select Device.\r\n");
}

// Column 0 comes before the bits, so bit n stands in column n + 1. Column 130 is bit 129, among
// the last 16 bits of a row that carry no data under four passes; column 70 is bit 69, among bits
// 65 to 72 that carry none in one pass. The two device names differ in case, and so get different
// red columns.
TEST_F(EbrEditor, TheFamilyNameChoosesTheSpecialColumns)
{
    for (const char* device : {"X-Tavrin-ES", "X-tavrin"}) {
        SCOPED_TRACE(device);
        WithBlocks(device, {Block({18})});
        Open(device);
        const bool tavrin = std::string(device) == "X-Tavrin-ES";
        ASSERT_EQ(model.ShowBlock(s.Device(device)), 0);
        dialogs::Colour colour = 0;
        grid.GetCellColor(130, 0, colour);
        EXPECT_EQ(colour == dialogs::kRed, tavrin);
        grid.GetCellColor(70, 0, colour);
        EXPECT_EQ(colour == dialogs::kRed, !tavrin);
        // Clicks on column 0 and a special column change nothing.
        model.OnGridClick(0, 0);
        model.OnGridClick(tavrin ? 130 : 70, 0);
        EXPECT_EQ(Cell(0, 0), "0");
        EXPECT_EQ(Cell(tavrin ? 130 : 70, 0), "1");
    }
}

TEST_F(EbrEditor, RowsFollowTheBlocksAddressesAndAShowCollectsBackUnchanged)
{
    // The addresses run downwards, so the top row must be "Row 63": the order comes from the
    // block, not from the row number.
    std::vector<CControlEBRBit> down = Block(std::vector<std::size_t>(64, 18), 63, -1);
    for (std::size_t i = 0; i < down.size(); ++i)
        down[i].SetValue(static_cast<int>((i * 29 + 3) & 0xFF));
    // The first word is cleared to give the top left cells a known content. A cell shows the
    // complement of its bit, so a clear word reads as eight "1".
    down[0].SetValue(0x00);
    DeviceInfo* d = WithBlocks("X-BrenvokWembo", {down});
    Open("X-BrenvokWembo");
    ASSERT_EQ(grid.GetRowCount(), 64);
    EXPECT_EQ(grid.RowTitle(0), "Row 63");
    EXPECT_EQ(grid.RowTitle(63), "Row 0");
    ASSERT_EQ(model.ShowBlock(d), 0);
    // The first entry (0x00) lies in the top row: eight "1" cells.
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(Cell(c, 0), "1") << c;
    // Collecting straight after showing must bring back every value, the bits without data
    // included, or merely looking at a block would change it.
    ASSERT_EQ(model.CollectBlock(d), 0);
    EXPECT_EQ(Values(d->GetlistControlEBR()[0].GetBitList()), Values(down));

    // Two clicks on a cell that showed "1" leave it "1", now black.
    model.OnGridClick(1, 0);
    EXPECT_EQ(Cell(1, 0), "0");
    model.OnGridClick(1, 0);
    dialogs::Colour colour = 0;
    grid.GetCellColor(1, 0, colour);
    EXPECT_EQ(Cell(1, 0), "1");
    EXPECT_EQ(colour, dialogs::kBlack);
}

TEST_F(EbrEditor, ReadEditWriteAndReadAgainAJedecFile)
{
    const std::string jed = Jedec();
    model.OnInitDialog();
    model.OnBrowse(jed);
    ASSERT_EQ(model.form.device.text, "SE-1K") << s.LastBox();
    EXPECT_EQ(model.ebrNames.items, (std::vector<std::string>{"EBR0", "EBR1", "EBR2", "EBR3"}));
    // Browse alone does not allow a Write; it is the Read that enables it.
    EXPECT_FALSE(model.form.buttons.writeEnabled);
    model.OnRead();
    ASSERT_TRUE(model.form.buttons.writeEnabled) << s.LastBox();
    DeviceInfo* d = s.Device("SE-1K");
    // Taken before the click, as the reference for the comparison after the block is collected.
    const std::vector<int> first = Values(d->GetlistControlEBR()[0].GetBitList());
    model.OnGridClick(1, 0);
    // The change reaches the block when the grid is collected.
    model.OnSelchangeEbrName(3);
    EXPECT_EQ(model.m_strEbrName, "EBR3");
    EXPECT_EQ(grid.GetRowCount(), 18);
    EXPECT_NE(Values(d->GetlistControlEBR()[0].GetBitList()), first);
    const std::vector<int> edited = Values(d->GetlistControlEBR()[0].GetBitList());

    const std::string out = s.File("saved.jed");
    model.OnSaveAs(out);
    ASSERT_EQ(s.LastBox(), "Write to file successful.\r\n");
    // A later Write writes the saved file again, asking first.
    model.OnOK();
    EXPECT_EQ(s.Questions().back(), out + "\nThis file already exists.\nOverwrite existing file?");

    // A second model on the same shell and grid opens the saved file in mode 1. No Read is called:
    // OnInitDialog does it, as the data file is already set.
    dialogs::CEBREditorModel again(s.shell.context, grid);
    again.m_strDataFile = out;
    again.m_nMode = 1;
    again.OnInitDialog();
    EXPECT_FALSE(again.form.buttons.readShown);
    EXPECT_TRUE(grid.m_bReadOnly);
    // After the saved file is read the record must hold the edited values, so the change came
    // through the file unharmed.
    EXPECT_EQ(Values(d->GetlistControlEBR()[0].GetBitList()), edited);
    EXPECT_EQ(Cell(1, 0), "0") << "view mode shows the first block at once";
}

// A file that a chain window holds as a device's data file is refused in
// the door's words before the overwrite question, and stays as it was.
TEST_F(EbrEditor, AWriteOverAFileInUseIsRefusedBeforeTheQuestion)
{
    const std::string jed = Jedec();
    model.OnInitDialog();
    model.OnBrowse(jed);
    model.OnRead();
    const std::string out = s.File("held.jed");
    shelltest::WriteText(out, "held");
    // The entry is kept in a variable to the end of the test, beyond the save that has to meet it.
    const bkit::FileUse held = bkit::FilesInUse::Enter(out, "U3 data");
    model.OnSaveAs(out);
    EXPECT_EQ(s.LastBox(), "Error:  output file " + out + " is the U3 data file\r\n");
    // The empty list shows the order: the refusal comes before the user is asked anything.
    EXPECT_TRUE(s.Questions().empty());
    EXPECT_EQ(shelltest::ReadText(out), "held");
    // Save EBR Only over a held memory file says the same.
    const std::string mem = s.File("held.mem");
    shelltest::WriteText(mem, "held");
    const bkit::FileUse heldMem = bkit::FilesInUse::Enter(mem, "U3 data");
    model.SaveEbrOnly([&] { return mem; });
    EXPECT_EQ(s.LastBox(), "Error:  output file " + mem + " is the U3 data file\r\n");
    EXPECT_EQ(shelltest::ReadText(mem), "held");
}

TEST_F(EbrEditor, AJedecFileOfAnUnknownNameListsTheDevicesOfItsFuseCount)
{
    std::string text = shelltest::ReadText(DataFile("se1k.jed"));
    // Both names have nine characters, so the rest of the file keeps its positions.
    text.replace(text.find("SE1K-SIM8"), 9, "NOSUCHDEV");
    const std::string path = s.File("other.jed");
    shelltest::WriteText(path, text);
    DeviceInfo* twin = s.Device("X-BrenvokWembo");
    // A third record gets the file's count of 1024 fuses, so the list has to hold it beside the
    // two simulated devices. The first entry is the one chosen.
    twin->SetFuseNumber(1024);
    twin->SetPhysicalUESLength(32);
    model.OnInitDialog();
    model.OnBrowse(path);
    EXPECT_EQ(model.form.device.items, (std::vector<std::string>{"SE-1K", "D2-1K", "X-BrenvokWembo"}));
    EXPECT_EQ(model.form.device.text, "SE-1K");
}

// ---- export and import ----

class EbrImages : public EbrEditor {
protected:
    void SetUp() override
    {
        model.OnInitDialog();
        model.OnBrowse(Jedec());
        model.OnRead();
        d = s.Device("SE-1K");
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // file that has been read and a device in d.
        ASSERT_TRUE(model.form.buttons.importEnabled) << s.LastBox();
    }
    // The tests look at the last block because that is the one an import fills first.
    std::vector<int> Last() const { return Values(d->GetlistControlEBR().back().GetBitList()); }
    void Scramble()
    {
        // The list is copied, changed and set again, so the record takes the new words through the
        // same call as everywhere else.
        std::vector<CControlEBRList> blocks = d->GetlistControlEBR();
        for (CControlEBRBit& w : blocks.back().GetBitList())
            w.SetValue(0x5A);
        d->SetlistControlEBR(blocks);
    }
    DeviceInfo* d = nullptr;
};

TEST_F(EbrImages, AnExportImportsBackUnchangedInEveryFormat)
{
    for (const char* name : {"image.mem", "image.bin", "image.hex", "image.xtek"}) {
        SCOPED_TRACE(name);
        // A copy, because the import and Scramble below change the block in the record.
        const std::vector<CControlEBRBit> before = d->GetlistControlEBR().back().GetBitList();
        const std::string path = s.File(name);
        model.SaveEbrOnly([&] { return path; });
        ASSERT_EQ(s.LastBox(), "Write to file successful.\r\n");
        model.OnImport([&] { return path; });
        // Over unchanged contents every value must match, spare bits included, since an import
        // leaves those alone.
        EXPECT_EQ(Last(), Values(before));
        // The device has four blocks: the image is longer than the last one.
        EXPECT_NE(s.LastBox().find("Note:PROM file size is bigger than the memory size."), std::string::npos);
        // Over other contents, the bits the image carries come back.
        Scramble();
        model.OnImport([&] { return path; });
        // After Scramble the images are compared, not the words: the bits that carry no data still
        // hold the scrambled pattern, and the image leaves them out.
        EXPECT_EQ(Image(d->GetlistControlEBR().back().GetBitList(), dialogs::EbrScheme::kOnePass),
                  Image(before, dialogs::EbrScheme::kOnePass));
    }
}

TEST_F(EbrImages, TheImageStartsWithTheLastBlockAndSrecCatReadsTheHexForm)
{
    const std::string bin = s.File("image.bin"), hex = s.File("image.hex");
    // Both forms are exported from the same blocks, so the binary file can serve as the measure
    // for the hex file.
    model.SaveEbrOnly([&] { return bin; });
    model.SaveEbrOnly([&] { return hex; });
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(dialogs::ReadFileBytes(bin, image));
    const std::vector<CControlEBRBit>& last = d->GetlistControlEBR().back().GetBitList();
    const std::vector<std::uint8_t> lastImage = Image(last, dialogs::EbrScheme::kOnePass);
    // The export holds all blocks, the last one first, so just its beginning is compared with the
    // image of that block.
    ASSERT_GE(image.size(), lastImage.size());
    EXPECT_EQ(std::vector<std::uint8_t>(image.begin(), image.begin() + static_cast<long>(lastImage.size())),
              lastImage);
    EXPECT_EQ(model.m_strEbrName, "EBR0") << "the walk ends on the first block";

    if (!fs::exists("/usr/bin/srec_cat"))
        GTEST_SKIP() << "srec_cat (Debian srecord) is not installed";
    const std::string back = s.File("srec.bin");
    // An independent tool turns the hex form into raw bytes; equality with the binary export
    // checks the addresses and records together.
    ASSERT_TRUE(rules::RunProcess("/usr/bin/srec_cat", {hex, "-intel", "-o", back, "-binary"}, "").Succeeded());
    std::vector<std::uint8_t> read;
    ASSERT_TRUE(dialogs::ReadFileBytes(back, read));
    EXPECT_EQ(read, image);
}

// An Intel hex file that another tool wrote: its data bytes, from the
// lowest address on, fill the last block as an image of those bytes.
TEST_F(EbrImages, AnIntelHexFileOfAnotherToolFillsTheLastBlock)
{
    const std::string hex = std::string(TARKON_TESTDATA_DIR) + "/hex/in.hex";
    if (!fs::exists(hex))
        GTEST_SKIP() << "shared test data not found at " << hex;
    if (!fs::exists("/usr/bin/srec_cat"))
        GTEST_SKIP() << "srec_cat (Debian srecord) is not installed";
    const std::string bytes = s.File("srec.bin");
    // The offset subtracts the lowest address of the file, so the raw output starts with the first
    // data byte instead of a gap up to it.
    ASSERT_TRUE(rules::RunProcess("/usr/bin/srec_cat",
                                  {hex, "-intel", "-offset", "-", "-minimum-addr", hex, "-intel", "-o", bytes, "-binary"},
                                  "")
                    .Succeeded());
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(dialogs::ReadFileBytes(bytes, data));
    ASSERT_FALSE(data.empty());

    model.OnImport([&] { return hex; });
    const std::vector<std::uint8_t> image =
        Image(d->GetlistControlEBR().back().GetBitList(), dialogs::EbrScheme::kOnePass);
    // The file can be shorter or longer than the block, so the shorter length is compared, and the
    // message expected below depends on which of the two it is.
    const std::size_t n = std::min(image.size(), data.size());
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::vector<std::uint8_t>(image.begin(), image.begin() + static_cast<long>(n)),
              std::vector<std::uint8_t>(data.begin(), data.begin() + static_cast<long>(n)));
    EXPECT_EQ(s.LastBox(), data.size() > image.size()
                               ? "Successful.\r\nClick on Write to Save.\r\nNote:PROM file size is bigger than the "
                                 "memory size.\r\nTerminated at the end of the EBR block.\r\n"
                               : "Successful. Click on Write to Save.\r\n");
}

TEST_F(EbrImages, ImportRefusalsAndAShortImage)
{
    const std::vector<int> before = Last();
    // A mixed-case extension, an unsupported one and a file that does not exist all get the same
    // message.
    for (const char* name : {"image.Hex", "image.dat", "missing.mem"}) {
        model.OnImport([&] { return s.File(name); });
        EXPECT_EQ(s.LastBox(), "Data file is invalid.\r\n") << name;
    }
    // A hex file that does not convert is said, not passed over.
    shelltest::WriteText(s.File("bad.hex"), ":10000000ZZ\r\n");
    model.OnImport([&] { return s.File("bad.hex"); });
    EXPECT_EQ(s.LastBox(), "Data file is invalid.\r\n");
    // None of the refused imports may have touched the block.
    EXPECT_EQ(Last(), before);

    // Two bytes are far fewer than the block takes. That is no error: the first bits change, the
    // rest keep their values, and the editor ends on the last block.
    shelltest::WriteText(s.File("short.txt"), "00 FF\r\n");
    model.OnImport([&] { return s.File("short.txt"); });
    EXPECT_EQ(s.LastBox(), "Successful. Click on Write to Save.\r\n");
    EXPECT_NE(Last(), before);
    EXPECT_EQ(model.m_strEbrName, "EBR3");
}

TEST_F(EbrImages, AnExportThatCannotBeWrittenIsSaid)
{
    // A folder with a permitted extension passes the check of the name and fails at the writing,
    // while "image.dat" is refused for its name. The two cases have messages of their own.
    fs::create_directories(s.File("dir.mem"));
    model.SaveEbrOnly([&] { return s.File("dir.mem"); });
    EXPECT_EQ(s.LastBox(), s.File("dir.mem") + " write to file unsuccessful\r\n");
    model.SaveEbrOnly([&] { return s.File("image.dat"); });
    EXPECT_EQ(s.LastBox(), s.File("image.dat") + "\r\nData file is invalid.\r\n");
}

} // namespace
