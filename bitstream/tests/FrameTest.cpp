/*
 * Exercises frame components and frames directly, with small inputs whose results can be worked
 * out by hand. Component wraps bytes in a component, and Random supplies repeatable data for the
 * round trips through the three compression schemes. The compressors and decompressors replace the
 * data of the component they are called on, so the tests keep the input in a variable of its own
 * for the comparison. The last tests cover what a frame does across its components: lookup,
 * checksum, NOOP and dropping the CRC.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bitstream/XFPCRCFactory.h"
#include "bitstream/XFPFrameModel.h"

namespace {

using Bytes = std::vector<unsigned char>;
using CodeMap = XFPFrameComponentModel::CodeMap;

XFPFrameComponentModel Component(const Bytes& data)
{
    XFPFrameComponentModel c("Data");
    c.SetDataBytes(data);
    return c;
}

// The first draw decides whether a byte is zero, with zeroPercent out of 100. Otherwise about one
// byte in 16 becomes 0x55, a value the nibble code has an entry for, and the rest are random. A
// fixed seed gives the same bytes on each run.
Bytes Random(std::size_t n, unsigned seed, int zeroPercent)
{
    std::mt19937 gen(seed);
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<int>(gen() % 100) < zeroPercent ? 0 : static_cast<unsigned char>(gen() % 16 == 0 ? 0x55 : gen());
    return out;
}

TEST(FrameComponent, BitAccessInComponentOrder)
{
    XFPFrameComponentModel c = Component({0x00});
    // Bit 0 is the top bit of the first byte, and the lowest bit of the value goes to the first
    // position of the range. 0x5 thus sets bits 4 and 6, which reads as 0x0A.
    c.SetBitRange(4, 7, 0x5);
    EXPECT_EQ(c.GetByte(0), 0x0A);
    c.SetBitRange(7, 8, 3); // beyond the bit size: nothing changes
    EXPECT_EQ(c.GetByte(0), 0x0A);
    c.SetBitRange(5, 3, 1); // first above last: nothing changes
    EXPECT_EQ(c.GetByte(0), 0x0A);
    EXPECT_TRUE(c.IsBitSet(4));
    EXPECT_FALSE(c.IsBitSet(8));

    XFPFrameComponentModel s = Component({0x0F});
    // With true the bits pushed out return at the front: 00001111 becomes 11100001. With false
    // zeros move in, and the shift crosses byte borders, so 0xABCD becomes 0x0ABC.
    s.RightShift(3, true);
    EXPECT_EQ(s.GetByte(0), 0xE1);
    XFPFrameComponentModel t = Component({0xAB, 0xCD});
    t.RightShift(4, false);
    EXPECT_EQ(t.GetData(), (Bytes{0x0A, 0xBC}));

    int value = 0;
    Component({0x80, 0x01}).ToInt(value, false);
    EXPECT_EQ(value, 0x8001);
    Component({0x80, 0x01}).ToInt(value, true);
    EXPECT_EQ(value, 0x0001);

    XFPFrameComponentModel text = Component({0x5A, 0x0F});
    EXPECT_STREQ(text.GetDataAsASCIIHex(), "5A0F");
    EXPECT_STREQ(text.GetDataAsASCIIBinary(), "0101101000001111");
}

TEST(FrameComponent, TagsAreTheSeventeenFieldNamesExactly)
{
    XFPFrameComponentModel c("Data");
    EXPECT_TRUE(c.SetSVFPlusTag("FuseArray_TDI", true));
    // Names are compared with case. A refused name changes neither the tag nor the flip flag,
    // which stays true although these calls pass false.
    EXPECT_FALSE(c.SetSVFPlusTag("FuseArray_tdi", false));
    EXPECT_FALSE(c.SetSVFPlusTag(nullptr, false));
    EXPECT_STREQ(c.GetSVFPlusTag(), "FuseArray_TDI");
    EXPECT_TRUE(c.GetSVFPlusFlip());
    EXPECT_EQ(XFPFrameComponentModel("x").GetSVFPlusTag(), nullptr);
}

TEST(FrameComponent, AddDataFeedsTheAttachedCrc)
{
    XFPCRCFactory crc;
    XFPFrameModel frame("Data Frame", nullptr);
    // The factory is attached before the component is created, and the component then feeds it
    // with each AddData. The copied frame points to the same factory, so the factory must outlive
    // both; here it does, being declared first.
    frame.SetCRCFactory(&crc);
    XFPFrameComponentModel* c = frame.CreateComponent("Data");
    for (char ch : std::string("123456789"))
        c->AddData(static_cast<unsigned char>(ch));
    EXPECT_EQ(crc.GetCRC(true), 0xFEE8);
    XFPFrameModel copy(frame);
    EXPECT_EQ(copy.GetComponent(0)->GetCRCFactory(), &crc);
}

TEST(FrameComponent, ZeroSuppressionExamplesAndRoundTrips)
{
    XFPFrameComponentModel c = Component({0, 0, 0, 0, 0, 0, 0, 1});
    // Compression can lengthen data: these eight bytes come out longer, led by 0xFF. For this
    // reason the size check in the loop is limited to inputs of at least 24 bytes with 90 percent
    // zeros.
    c.Compress();
    EXPECT_EQ(c.GetData(), (Bytes{0xFF, 0, 0, 0, 0, 0, 0, 0, 0x01}));
    EXPECT_EQ(c.Decompress(64), 0);
    EXPECT_EQ(c.GetData(), (Bytes{0, 0, 0, 0, 0, 0, 0, 1}));

    for (std::size_t n : {1u, 5u, 8u, 13u, 38u, 200u}) {
        for (int zeros : {0, 50, 90, 100}) {
            const Bytes data = Random(n, static_cast<unsigned>(n * 31 + zeros), zeros);
            XFPFrameComponentModel r = Component(data);
            r.Compress();
            if (data.size() >= 24 && zeros == 90) {
                EXPECT_LT(r.GetByteSize(), static_cast<int>(data.size())) << n;
            }
            // The size to restore is given in bits. Lengths such as 5, 13 and 38 show that the
            // data need not fill whole blocks of eight bytes.
            ASSERT_EQ(r.Decompress(static_cast<int>(n * 8)), 0) << n << " " << zeros;
            EXPECT_EQ(r.GetData(), data) << n << " " << zeros;
        }
    }
    // A stream that announces more bytes than it has is refused unchanged.
    XFPFrameComponentModel shortStream = Component({0xC0, 0x11});
    EXPECT_EQ(shortStream.Decompress(64), -1);
    EXPECT_EQ(shortStream.GetData(), (Bytes{0xC0, 0x11}));
}

CodeMap Rovip3Codes(CodeMap& decode)
{
    CodeMap code = {{0x00, 1}, {0x55, 2}, {0xAA, 3}, {0x12, 4}};
    // The decode table also maps codes 5 to 14 to zero, so it has an entry for each code from 1 to
    // 14. Codes 0 and 15 have none; the command bytes use them for the zero run and the literal.
    decode = {{1, 0x00}, {2, 0x55}, {3, 0xAA}, {4, 0x12}};
    for (int i = 5; i <= 14; ++i)
        decode[static_cast<unsigned char>(i)] = 0x00;
    return code;
}

TEST(FrameComponent, NibbleCodecRoundTripsAndRefusesShortStreams)
{
    CodeMap decode;
    const CodeMap code = Rovip3Codes(decode);
    for (std::size_t n : {1u, 8u, 9u, 16u, 38u, 300u}) {
        for (int zeros : {0, 60, 95, 100}) {
            Bytes data = Random(n, static_cast<unsigned>(n + zeros), zeros);
            // Puts 0xAA at the odd multiples of three, such as 3 and 9, so that longer inputs
            // contain a further coded byte.
            for (std::size_t i = 0; i < data.size(); i += 3)
                data[i] = i % 2 ? 0xAA : data[i];
            XFPFrameComponentModel r = Component(data);
            r.CompressRovip3(code, decode);
            ASSERT_EQ(r.DecompressRovip3(decode, static_cast<int>(n * 8)), 0) << n << " " << zeros;
            EXPECT_EQ(r.GetData(), data) << n << " " << zeros;
        }
    }
    // Command bytes: 0x21 two coded bytes, 0xF3 one literal, 0x05 a zero run
    // with two literals, 0x11 two zero bytes.
    XFPFrameComponentModel known = Component({0x21, 0xF3, 0x77, 0x05, 0x99, 0x88, 0x11, 0x11});
    ASSERT_EQ(known.DecompressRovip3(decode, 128), 0);
    EXPECT_EQ(known.GetData(), (Bytes{0x55, 0x00, 0x77, 0xAA, 0, 0, 0, 0, 0, 0x99, 0, 0x88, 0, 0, 0, 0}));
    XFPFrameComponentModel cut = Component({0xFF, 0x01});
    EXPECT_EQ(cut.DecompressRovip3(decode, 16), -1);
    EXPECT_EQ(cut.GetData(), (Bytes{0xFF, 0x01}));
}

TEST(FrameComponent, BitPrefixCodecExamples)
{
    const CodeMap code = {{0x11, 0x3}};
    const CodeMap decode = {{0x3, 0x11}};
    XFPFrameComponentModel zero = Component({0x00});
    zero.CompressJuvo2({}, {});
    EXPECT_EQ(zero.GetData(), (Bytes{0x00}));
    XFPFrameComponentModel literal = Component({0x5A});
    literal.CompressJuvo2({}, {});
    // Symbols are not aligned to bytes: the eight bits of 0x5A start at bit 9, and the last of
    // them is the top bit of the third byte.
    EXPECT_EQ(literal.GetData(), (Bytes{0x01, 0xAD, 0x00}));

    const Bytes data = {0x11, 0x00, 0x5A, 0x11, 0x11, 0xFE, 0x00, 0x01, 0x11, 0x00};
    XFPFrameComponentModel r = Component(data);
    r.CompressJuvo2(code, decode);
    ASSERT_EQ(r.DecompressJuvo2(decode, 80), 0);
    EXPECT_EQ(r.GetData(), data);

    // A code the table lacks, and a stream that stops inside a symbol.
    XFPFrameComponentModel unknown = Component({0x84, 0x00});
    EXPECT_EQ(unknown.DecompressJuvo2({}, 64), -1);
    EXPECT_EQ(unknown.GetData(), (Bytes{0x84, 0x00}));
    XFPFrameComponentModel truncated = Component({0x00, 0x01});
    EXPECT_EQ(truncated.DecompressJuvo2(decode, 72), -1);
}

TEST(Frame, ComponentLookupNoopAndChecksum)
{
    XFPFrameModel frame("Verify ID Frame", nullptr);
    frame.CreateComponent("CRC")->AddData(1);
    frame.CreateComponent("CRC")->AddData(2);
    // Lookup ignores case and returns the first match, the reverse lookup the last. With true as
    // second argument a missing component is created, and removal takes just the first of two
    // equal names.
    EXPECT_EQ(frame.GetComponent("crc", false)->GetByte(0), 1);
    EXPECT_EQ(frame.GetReverseComponent("CRC")->GetByte(0), 2);
    EXPECT_EQ(frame.GetComponent("absent", false), nullptr);
    frame.GetComponent("absent", true);
    EXPECT_EQ(frame.GetComponentCount(), 3);
    frame.RemoveComponent("CRC");
    EXPECT_EQ(frame.GetComponent("CRC", false)->GetByte(0), 2);

    EXPECT_TRUE(XFPFrameModel("Empty", nullptr).IsNOOP());
    frame.SetNOOP();
    EXPECT_TRUE(frame.IsNOOP());
    EXPECT_EQ(frame.GetByteSize(), 1);

    XFPFrameModel sums("Data Frame", nullptr);
    sums.CreateComponent("Data")->SetDataBytes({0x0F, 0xF0, 0x33});
    sums.CreateComponent("Checksum")->SetDataBytes({0x99, 0x98});
    sums.CreateComponent("Frame Separator")->SetDataBytes({0xAA});
    // 0x0F ^ 0xF0 ^ 0x33 = 0xCC. The old checksum and the separator behind it are not included,
    // and the two old bytes shrink to one.
    sums.AutoCalculateChecksum8();
    EXPECT_EQ(sums.GetComponent("Checksum", false)->GetData(), (Bytes{0xCC}));
}

TEST(Frame, DisableCrcMarksTheCommandAndDropsTheCrc)
{
    XFPFrameModel done("Program Done Frame", nullptr);
    done.CreateComponent("Command")->SetDataBytes({0x7A});
    done.CreateComponent("CommandInfo")->SetDataBytes({0x80, 0x00, 0x00});
    done.CreateComponent("CRC")->SetDataBytes({0x12, 0x34});
    // Sets the top bit of the command, 0x7A to 0xFA, and clears the top bit of the info byte along
    // with removing the CRC. The three changes belong together, since the command would otherwise
    // announce a CRC that is gone.
    done.DisableCRC();
    EXPECT_EQ(done.GetComponent("Command", false)->GetByte(0), 0xFA);
    EXPECT_EQ(done.GetComponent("CommandInfo", false)->GetByte(0), 0x00);
    EXPECT_EQ(done.GetComponent("CRC", false), nullptr);
}

} // namespace
