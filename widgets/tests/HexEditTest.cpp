/*
 * Drives the hex editor's model without a window, through the calls a view would make: hits,
 * drags, key presses, typed characters and clipboard commands. Editor() builds a laid-out block
 * whose bytes count up from 0, so a value in a result tells which byte it was. Mouse positions are
 * worked out from that layout, and FakeClipboard records what a command put there. The tests then
 * read back data, caret, mode and selection. Selections are pairs whose second value lies one past
 * the last byte once normalised.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "widgets/models/HexEdit.h"

namespace {

using widgets::HexEditModel;
using Bytes = std::vector<std::uint8_t>;

class FakeClipboard : public widgets::HexClipboard {
public:
    void Put(const Bytes& b, bool isBinary) override
    {
        bytes = b;
        binary = isBinary;
        full = true;
    }
    // Leaves out untouched and returns false until something was put. Taking does not empty it, so
    // the same bytes can be pasted twice.
    bool Take(Bytes& out) override
    {
        if (full)
            out = bytes;
        return full;
    }
    Bytes bytes;
    bool binary = false;
    bool full = false;
};

// The tag memory editor's set-up: 16 bytes a row, 8-digit addresses, a
// character cell of 8 x 12 pixels.
HexEditModel Editor(int length, int clientHeight = 120)
{
    Bytes data(static_cast<std::size_t>(length));
    // Each byte equals its own index up to a length of 256; beyond that the values wrap round to
    // 0.
    std::iota(data.begin(), data.end(), 0);
    HexEditModel m;
    m.SetOptions(true, true, true, true);
    m.SetBytesPerRow(16);
    m.SetData(data.data(), length, 0);
    m.Layout(8, 12, clientHeight);
    return m;
}

TEST(HexEditLayout, RowsLabelsAndPadding)
{
    HexEditModel m = Editor(20);
    // 120 pixels have room for ten rows of 12, but 20 bytes fill only two, so the page is cut to
    // the data.
    EXPECT_EQ(m.RowsPerPage(), 2);
    EXPECT_TRUE(m.HalfPage());
    EXPECT_EQ(m.RowLabel(16), "00000010");
    // The row at 16 holds bytes 16 to 19; the twelve missing ones become three blanks each, which
    // keeps the character column in line.
    EXPECT_EQ(m.HexRowText(16), "10 11 12 13 " + std::string(12 * 3, ' '));
    EXPECT_EQ(m.CharRowText(0).size(), 16u);
    // An address counts only if it is written exactly as a label and starts an existing row: 0x11
    // is inside a row, "10" is too short, and 0x20 lies past the 20 bytes.
    EXPECT_TRUE(m.IsRowAddress("00000010"));
    EXPECT_TRUE(m.IsRowAddress("00000000"));
    EXPECT_FALSE(m.IsRowAddress("00000011"));
    EXPECT_FALSE(m.IsRowAddress("10"));
    EXPECT_FALSE(m.IsRowAddress("00000020"));
    // Eight address digits and a blank make 9 cells of 8 pixels; the characters start after
    // another 16 bytes of 3 cells each.
    EXPECT_EQ(m.HexOffset(), 9 * 8);
    EXPECT_EQ(m.CharOffset(), 9 * 8 + 16 * 3 * 8);

    // With the last option off the labels have four digits, and the eight-digit form is no longer
    // accepted.
    m.SetOptions(true, true, true, false);
    EXPECT_TRUE(m.IsRowAddress("0010"));
    EXPECT_FALSE(m.IsRowAddress("00000010"));
}

TEST(HexEditLayout, MarkAndLimitColours)
{
    HexEditModel m = Editor(20);
    m.SetMarkPosition(0x10);
    EXPECT_EQ(m.ByteColour(0x0F), HexEditModel::Colour::Normal);
    EXPECT_EQ(m.ByteColour(0x10), HexEditModel::Colour::Mark);
    m.SetMarkPosition(0);
    // The limit is the first editable byte, so 0x0F is protected and 0x10 is not.
    m.SetEditLimit(0x10);
    EXPECT_EQ(m.ByteColour(0x0F), HexEditModel::Colour::Protected);
    EXPECT_EQ(m.ByteColour(0x10), HexEditModel::Colour::Normal);
}

TEST(HexEditTyping, EachModeChangesWhatItShould)
{
    HexEditModel m = Editor(4);
    ASSERT_EQ(m.EditMode(), HexEditModel::HighDigit);
    EXPECT_FALSE(m.TypeChar('g'));
    EXPECT_FALSE(m.TypeChar('G'));
    EXPECT_EQ(m.Data()[0], 0x00);
    // A digit replaces one half of the byte: 0x00 becomes 0xA0, then F fills the low half to give
    // 0xAF.
    EXPECT_TRUE(m.TypeChar('a'));
    EXPECT_EQ(m.Data()[0], 0xA0);
    EXPECT_EQ(m.EditMode(), HexEditModel::LowDigit);
    EXPECT_TRUE(m.TypeChar('F')); // upper case as the digits are shown
    EXPECT_EQ(m.Data()[0], 0xAF);
    // A new model, because the two digits above have already moved the caret off byte 0.
    m = Editor(4);
    EXPECT_TRUE(m.TypeChar('a'));
    EXPECT_TRUE(m.TypeChar('7'));
    EXPECT_EQ(m.Data()[0], 0xA7);
    EXPECT_EQ(m.CurrentByte(), 1);
    EXPECT_EQ(m.EditMode(), HexEditModel::HighDigit);

    FakeClipboard clip;
    m.KeyDown(HexEditModel::Tab, false, false, clip);
    EXPECT_EQ(m.EditMode(), HexEditModel::CharMode);
    // In character mode one key replaces the whole byte and moves on, where the digit modes need
    // two.
    EXPECT_TRUE(m.TypeChar('Z'));
    EXPECT_EQ(m.Data()[1], 'Z');
    EXPECT_EQ(m.CurrentByte(), 2);
    EXPECT_EQ(m.GetDataLength(), 4); // typing overwrites, never inserts

    ASSERT_TRUE(m.HitTest(0, 0)); // the address column
    EXPECT_EQ(m.EditMode(), HexEditModel::RowMode);
    // Row mode has no digit or character to overwrite, so typing is refused and the data stays.
    EXPECT_FALSE(m.TypeChar('1'));
    EXPECT_EQ(m.Data(), (Bytes{0xA7, 'Z', 2, 3}));
}

TEST(HexEditTyping, RightAtTheLastDigitStaysOnTheLastByte)
{
    HexEditModel m = Editor(2);
    FakeClipboard clip;
    // The presses go to low digit 0, high digit 1, low digit 1, then back to high digit 1, as
    // there is no next byte.
    for (int i = 0; i < 4; ++i)
        m.KeyDown(HexEditModel::Right, false, false, clip);
    EXPECT_EQ(m.CurrentByte(), 1);
    EXPECT_EQ(m.EditMode(), HexEditModel::HighDigit);
    m.KeyDown(HexEditModel::Right, false, false, clip);
    EXPECT_EQ(m.EditMode(), HexEditModel::LowDigit);
}

TEST(HexEditTyping, BackspaceDeletesTheByteBeforeTheCaret)
{
    HexEditModel m = Editor(3);
    EXPECT_FALSE(m.TypeChar(8));
    // Two steps cross both digits of byte 0 and reach byte 1; Backspace then removes byte 0 and
    // the caret follows to its place.
    m.MoveStep(1, 0);
    m.MoveStep(1, 0);
    EXPECT_TRUE(m.TypeChar(8));
    EXPECT_EQ(m.Data(), (Bytes{1, 2}));
    EXPECT_EQ(m.CurrentByte(), 0);
}

TEST(HexEditSelection, ShiftArrowsAndShiftCtrlHome)
{
    HexEditModel m = Editor(64, 24); // two rows a page
    FakeClipboard clip;
    m.KeyDown(HexEditModel::Down, false, false, clip);
    // The two flags are Shift and Ctrl, in that order. Moving within a byte already selects it
    // whole, hence an end of 17.
    m.KeyDown(HexEditModel::Right, true, false, clip); // high to low digit of byte 16
    EXPECT_EQ(m.GetSel(), (std::pair<int, int>{16, 17}));
    // The caret goes to byte 32, which is included, so the end is 33. Its row is the third, so a
    // two-row view must scroll.
    m.KeyDown(HexEditModel::Down, true, false, clip);
    EXPECT_EQ(m.GetSel(), (std::pair<int, int>{16, 33}));
    EXPECT_EQ(m.TopIndex(), 16); // the view followed one line
    m.KeyDown(HexEditModel::Home, true, true, clip);
    // The raw pair is anchor then caret and may run backwards; NormalisedSel() puts the lower one
    // first.
    EXPECT_EQ(m.GetSel(), (std::pair<int, int>{16, 0}));
    EXPECT_EQ(m.NormalisedSel(), (std::pair<int, int>{0, 16}));
    EXPECT_EQ(m.TopIndex(), 0);
    m.KeyDown(HexEditModel::Left, false, false, clip);
    EXPECT_FALSE(m.IsSelection());

    HexEditModel one = Editor(20);
    one.KeyDown(HexEditModel::End, false, true, clip);
    // Both rows fit in the view, so going to the last byte must not scroll.
    EXPECT_EQ(one.TopIndex(), 0);
    EXPECT_EQ(one.CurrentByte(), 19);
}

TEST(HexEditSelection, MouseHitsDigitsCharactersAndTheBlanksBetween)
{
    struct Case {
        const char* name;
        // Counted in character cells from the left edge. Every case hits the second row, so its
        // first byte is 16.
        int cell;
        int current, mode;
    };
    // Address 0-7, blank 8, hex from 9 (3 cells a byte), characters from 57.
    const Case cases[] = {
        {"address", 3, 16, HexEditModel::RowMode},   {"blankAfterAddress", 8, 16, HexEditModel::HighDigit},
        {"high0", 9, 16, HexEditModel::HighDigit},   {"low0", 10, 16, HexEditModel::LowDigit},
        {"blank0", 11, 17, HexEditModel::HighDigit}, {"lastBlank", 56, 16, HexEditModel::CharMode},
        {"char5", 62, 21, HexEditModel::CharMode},
    };
    for (const Case& c : cases) {
        HexEditModel m = Editor(64);
        // The extra 3 and 5 pixels fall inside a cell and a row, so the hit has to round down.
        ASSERT_TRUE(m.HitTest(c.cell * 8 + 3, 12 + 5)) << c.name;
        EXPECT_EQ(m.CurrentByte(), c.current) << c.name;
        EXPECT_EQ(m.EditMode(), c.mode) << c.name;
    }
    HexEditModel m = Editor(64);
    // The characters end before cell 73 and the data has four rows, so both points miss.
    EXPECT_FALSE(m.HitTest(80 * 8, 5));
    EXPECT_FALSE(m.HitTest(10 * 8, 12 * 20));
    m.MouseDown(9 * 8, 5, false);
    m.BeginDrag();
    // Cell 12 in the second row is byte 17, so a drag from byte 0 ends at 18.
    EXPECT_TRUE(m.MouseDrag(12 * 8 + 1, 12 + 2, 120));
    EXPECT_EQ(m.NormalisedSel(), (std::pair<int, int>{0, 18}));
}

TEST(HexEditClipboard, CharacterCopyMasksUnprintables)
{
    const Bytes data{0x41, 0x00, 0x42};
    HexEditModel m;
    m.SetData(data.data(), 3, 0);
    FakeClipboard clip;
    // The mode decides the form of the copy: character mode puts text, with a dot for the zero
    // byte, while the digit modes put raw bytes.
    m.KeyDown(HexEditModel::Tab, false, false, clip);
    m.SelectAll();
    ASSERT_TRUE(m.Copy(clip));
    EXPECT_FALSE(clip.binary);
    EXPECT_EQ(clip.bytes, (Bytes{'A', '.', 'B'}));
}

TEST(HexEditClipboard, CutThenPasteGivesTheSameBytesAndKeepsTheClipboard)
{
    HexEditModel m = Editor(40);
    FakeClipboard clip;
    m.HitTest(9 * 8 + 3 * 4 * 8, 0); // byte 4, high digit
    m.KeyDown(HexEditModel::Right, true, false, clip);
    m.KeyDown(HexEditModel::Right, true, false, clip);
    m.KeyDown(HexEditModel::Right, true, false, clip); // bytes 4 and 5
    ASSERT_EQ(m.NormalisedSel(), (std::pair<int, int>{4, 6}));
    const Bytes before = m.Data();
    ASSERT_TRUE(m.Cut(clip));
    EXPECT_EQ(clip.bytes, (Bytes{4, 5}));
    EXPECT_TRUE(clip.binary);
    EXPECT_EQ(m.GetDataLength(), 38);
    // Puts the caret back at byte 4. With no selection a paste inserts, so 38 bytes become 40 and
    // the order is restored.
    m.HitTest(9 * 8 + 3 * 4 * 8, 0);
    ASSERT_TRUE(m.Paste(clip));
    EXPECT_EQ(m.Data(), before);
    EXPECT_TRUE(clip.full);
    ASSERT_TRUE(m.Paste(clip)); // still there for a second paste
    EXPECT_EQ(m.GetDataLength(), 42);

    FakeClipboard empty;
    EXPECT_FALSE(m.Paste(empty));
    EXPECT_EQ(m.GetDataLength(), 42);
}

TEST(HexEditClipboard, PasteOverASelectionReplacesItAndNeverGrowsPastTheEnd)
{
    HexEditModel m = Editor(8);
    FakeClipboard clip;
    clip.Put(Bytes{0xEE, 0xEE, 0xEE, 0xEE}, true);
    m.HitTest(9 * 8 + 3 * 6 * 8, 0);
    m.KeyDown(HexEditModel::Right, true, false, clip);
    m.KeyDown(HexEditModel::Right, true, false, clip); // bytes 6 and 7
    ASSERT_EQ(m.NormalisedSel(), (std::pair<int, int>{6, 8}));
    // Only two of the four clipboard bytes land, as the selection is two long; the length stays 8,
    // unlike a paste without a selection.
    ASSERT_TRUE(m.Paste(clip));
    EXPECT_EQ(m.Data(), (Bytes{0, 1, 2, 3, 4, 5, 0xEE, 0xEE}));
    EXPECT_FALSE(m.IsSelection());
}

TEST(HexEditLimit, EveryCommandLeavesTheProtectedBytesAlone)
{
    struct Case {
        const char* name;
        int current;   // where the caret stands
        // Only the sign is tested; the drag itself starts where current has put the caret.
        int selFrom;   // -1 for no selection, else a drag from the caret
        int selTo;
        int action;    // 0 type, 1 backspace, 2 cut, 3 clear, 4 paste, 5 delete key, 6 insert key
    };
    // Bytes 0 to 7 are protected. Backspace at 8 is refused because it would remove byte 7, and a
    // selection from 10 back to 6 is refused whole, not trimmed to its editable part.
    const Case cases[] = {
        {"typeBelow", 3, -1, -1, 0}, {"backspaceAtLimit", 8, -1, -1, 1}, {"backspaceBelow", 5, -1, -1, 1},
        {"cutReaching", 10, 10, 6, 2}, {"clearReaching", 9, 9, 6, 3}, {"pasteOverReaching", 10, 10, 4, 4},
        {"pasteBelow", 2, -1, -1, 4}, {"deleteKeyReaching", 12, 12, 7, 5}, {"insertKeyReaching", 12, 12, 7, 6},
    };
    for (const Case& c : cases) {
        HexEditModel m = Editor(16);
        m.SetEditLimit(8);
        FakeClipboard clip;
        // Filled beforehand, so that a paste which changes nothing was refused and did not merely
        // lack data.
        clip.Put(Bytes{0xAA}, true);
        m.HitTest(9 * 8 + 3 * c.current * 8, 0);
        ASSERT_EQ(m.CurrentByte(), c.current) << c.name;
        if (c.selFrom >= 0) {
            m.BeginDrag();
            m.HitTest(9 * 8 + 3 * c.selTo * 8, 0);
            m.MouseDrag(9 * 8 + 3 * c.selTo * 8, 0, 120);
        }
        const Bytes before = m.Data();
        switch (c.action) {
        case 0: m.TypeChar('f'); break;
        case 1: m.TypeChar(8); break;
        case 2: m.Cut(clip); break;
        case 3: m.Clear(); break;
        case 4: m.Paste(clip); break;
        case 5: m.KeyDown(HexEditModel::Delete, false, false, clip); break;
        case 6: m.KeyDown(HexEditModel::Insert, false, false, clip); break;
        }
        EXPECT_EQ(m.Data(), before) << c.name;
    }
    // At and above the limit everything works.
    HexEditModel m = Editor(16);
    m.SetEditLimit(8);
    m.HitTest(9 * 8 + 3 * 9 * 8, 0);
    // The caret is at 9, so this removes byte 8, the lowest one that may go.
    EXPECT_TRUE(m.TypeChar(8));
    EXPECT_EQ(m.GetDataLength(), 15);
    EXPECT_FALSE(m.CanUndo());
}

TEST(HexEditData, SetDataChecksItsRangeAndAnEmptyBlockTakesNoTyping)
{
    HexEditModel m = Editor(8);
    const Bytes patch{0xAB, 0xCD};
    m.SetData(patch.data(), 2, 6);
    EXPECT_EQ(m.Data()[6], 0xAB);
    // 7 + 2 passes the end of 8 bytes and -3 lies before the start; both calls are dropped whole,
    // so byte 7 keeps 0xCD.
    m.SetData(patch.data(), 2, 7);
    m.SetData(patch.data(), 2, -3);
    EXPECT_EQ(m.Data(), (Bytes{0, 1, 2, 3, 4, 5, 0xAB, 0xCD}));
    Bytes out(4);
    // Copies no more than the 4 bytes asked for, but returns the full length.
    EXPECT_EQ(m.GetData(out.data(), 4), 8);
    EXPECT_EQ(out, (Bytes{0, 1, 2, 3}));

    m.SetData(nullptr, 0, 0);
    // An empty block still counts as data; it just has no byte to type over or delete.
    EXPECT_TRUE(m.HasData());
    EXPECT_EQ(m.GetDataLength(), 0);
    EXPECT_FALSE(m.TypeChar('a'));
    EXPECT_FALSE(m.TypeChar(8));
    FakeClipboard clip;
    m.KeyDown(HexEditModel::Down, true, false, clip);
    m.KeyDown(HexEditModel::Right, false, false, clip);
    EXPECT_EQ(m.CurrentByte(), 0); // no byte to move to
}

} // namespace
