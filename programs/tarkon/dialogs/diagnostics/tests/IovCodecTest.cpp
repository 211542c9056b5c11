// The I/O vector file as the editor writes and reads it, byte for byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "programs/tarkon/dialogs/diagnostics/IovCodec.h"

namespace {

// The values come in as int so that hex bytes, zeros and character sums such as '0' + c can share
// one list; the cast then narrows each to a byte.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> b;
    for (int v : values)
        b.push_back(static_cast<std::uint8_t>(v));
    return b;
}

void Append(std::vector<std::uint8_t>& to, const std::string& text)
{
    // Copies the characters alone, with neither length nor terminator, so the caller has to push
    // the length byte first.
    to.insert(to.end(), text.begin(), text.end());
}

// A sequential grid of a device with 3 ports, BSDL path a.bsd, cells 1 to 3
// in the states 15, 16 and 6.
widgets::PinGridFile ThreePorts()
{
    widgets::PinGridFile f;
    f.bsdlFile = "a.bsd";
    f.rowLabels = {"Pins 1 to 3"};
    for (int c = 1; c <= 10; ++c)
        f.columnLabels.push_back(std::to_string(c));
    f.rows = {{15, 16, 6, 0, 0, 0, 0, 0, 0, 0}};
    f.pinCount = 3;
    f.tag = "Tarkon";
    f.sequential = 1;
    return f;
}

TEST(IovCodec, WritesTheEditorsExampleByteForByte)
{
    // A short string is one length byte and then its characters: 0x05 before "a.bsd", 0x0B before
    // the eleven characters of "Pins 1 to 3".
    std::vector<std::uint8_t> expected = Bytes({0x05});
    Append(expected, "a.bsd");
    expected.push_back(0x05);
    Append(expected, "Arial");
    for (int v : {0x0A, 0, 0, 0, 0x01, 0, 0, 0, 0x0B})
        expected.push_back(static_cast<std::uint8_t>(v));
    Append(expected, "Pins 1 to 3");
    // The number of column labels as four bytes, low byte first, ahead of the labels themselves.
    for (int v : {0x0A, 0, 0, 0})
        expected.push_back(static_cast<std::uint8_t>(v));
    for (int c = 1; c <= 9; ++c)
        for (int v : {0x01, '0' + c})
            expected.push_back(static_cast<std::uint8_t>(v));
    // Label "10" is the only one of length 2. After it come 1 row and 10 cells as 32-bit numbers,
    // the ten cells at one byte each (15, 16 and 6 are 0F 10 06), the pin count 3 in four bytes,
    // and the length 6 of the tag.
    for (int v : {0x02, int{'1'}, int{'0'}, 0x01, 0, 0, 0, 0x0A, 0, 0, 0, 0x0F, 0x10, 0x06, 0, 0, 0, 0, 0, 0, 0, 0x03,
                  0, 0, 0, 0x06})
        expected.push_back(static_cast<std::uint8_t>(v));
    Append(expected, "Tarkon");
    for (int v : {0x01, 0, 0, 0})
        expected.push_back(static_cast<std::uint8_t>(v));
    EXPECT_EQ(dialogs::IovCodec::Encode(ThreePorts()), expected);
    const std::optional<widgets::PinGridFile> back = dialogs::IovCodec::Decode(expected.data(), expected.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rows, ThreePorts().rows);
    EXPECT_EQ(back->tag, std::optional<std::string>("Tarkon"));
    EXPECT_EQ(back->sequential, std::optional<std::int32_t>(1));
}

TEST(IovCodec, StringLengthsTakeTheArchivesThreeForms)
{
    // The lengths sit on both sides of each change of form: 254 and 255, 0xFFFD and 0xFFFE.
    for (const std::size_t n : {std::size_t{0}, std::size_t{254}, std::size_t{255}, std::size_t{0xFFFD},
                                std::size_t{0xFFFE}}) {
        const std::string text(n, 'x');
        const std::vector<std::uint8_t> bytes = dialogs::IovCodec::EncodeString(text);
        // The longer forms keep the shorter field in front: 1 byte, 1 + 2, or 1 + 2 + 4. A text of
        // 255 characters therefore takes 3 + 255 = 258 bytes.
        const std::size_t head = n < 0xFF ? 1 : n < 0xFFFE ? 3 : 7;
        EXPECT_EQ(bytes.size(), head + n) << n;
        std::size_t used = 0;
        EXPECT_EQ(dialogs::IovCodec::DecodeString(bytes.data(), bytes.size(), used), std::optional<std::string>(text));
        EXPECT_EQ(used, bytes.size());
    }
}

TEST(IovCodec, AFileCutShortOrOfAnotherShapeIsRefused)
{
    // The end of the file is 4 bytes of pin count, 7 of tag and 4 of the sequential flag, 15 in
    // all. The loop stops one short of that, so each cut loses at least the last cell, while the
    // cut at 14 keeps all the cells and one byte more.
    const std::vector<std::uint8_t> whole = dialogs::IovCodec::Encode(ThreePorts());
    // Cut inside the first nine fields: never a grid.
    for (std::size_t cut = 0; cut < whole.size() - 15; ++cut)
        EXPECT_FALSE(dialogs::IovCodec::Decode(whole.data(), cut)) << cut;
    // Cut after the rows: a grid without its tag, which a reader refuses.
    const std::optional<widgets::PinGridFile> headless = dialogs::IovCodec::Decode(whole.data(), whole.size() - 14);
    ASSERT_TRUE(headless);
    EXPECT_FALSE(headless->tag);
    widgets::PinGridFile odd = ThreePorts();
    // Leaves 9 cells under 10 column labels. Encode still writes such a grid; it is Decode that
    // turns it down.
    odd.rows[0].pop_back();
    const std::vector<std::uint8_t> bytes = dialogs::IovCodec::Encode(odd);
    EXPECT_FALSE(dialogs::IovCodec::Decode(bytes.data(), bytes.size())) << "a row of fewer cells than columns";
    // A count larger than the file could hold is refused without reading it.
    std::vector<std::uint8_t> huge = Bytes({0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F});
    // Two empty strings and a zero number lead up to the count 0x7FFFFFFF, after which the data
    // ends.
    EXPECT_FALSE(dialogs::IovCodec::Decode(huge.data(), huge.size()));
}

} // namespace
