// The sizing pass of the TKE-to-C converters on streams built byte by byte
// from the TKE formats.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "tools/tkehex/TkeSizing.h"
#include "tools/tkehex/tests/TkeBytes.h"

namespace {

using tkehex::Bytes;
using tkehex::Dialect;
using tkehex::Maxima;
using tkehextest::Tke;

struct Case {
    const char* name;
    Bytes body; // the stream from the compression byte on
    int result;
    Maxima expect;
};

Maxima With(std::initializer_list<std::pair<std::uint64_t Maxima::*, std::uint64_t>> values)
{
    Maxima m;
    for (const auto& [field, value] : values)
        m.*field = value;
    return m;
}

void ExpectMaxima(const Maxima& got, const Maxima& want)
{
    EXPECT_EQ(got.tdi, want.tdi);
    EXPECT_EQ(got.tdo, want.tdo);
    EXPECT_EQ(got.mask, want.mask);
    EXPECT_EQ(got.dmask, want.dmask);
    EXPECT_EQ(got.hir, want.hir);
    EXPECT_EQ(got.tdr, want.tdr);
    EXPECT_EQ(got.heap, want.heap);
    EXPECT_EQ(got.lcount, want.lcount);
    EXPECT_EQ(got.lvds, want.lvds);
    EXPECT_EQ(got.crc, want.crc);
}

class Strict : public ::testing::TestWithParam<Case> {};

TEST_P(Strict, SizesOrRefusesTheStream)
{
    const Case& c = GetParam();
    Bytes file = Tke::Text("____12.1");
    file.insert(file.end(), c.body.begin(), c.body.end());
    Maxima got;
    EXPECT_EQ(tkehex::SizeTke(Dialect::kTke12, file, 8, got), c.result);
    if (c.result == 0)
        ExpectMaxima(got, c.expect);
}

const Case kStrictCases[] = {
    {"NoScans", Tke().B(0xF2).B(0x19).N(64).B(0x56).B(1).B(0x7F).bytes, 0, {}},
    {"ScanFields",
     Tke().B(0xF2).B(0x12).N(16).B(0x13).Raw({1, 2}).B(0x14).Raw({3, 4}).B(0x15).Raw({5, 6}).B(0x70).B(0x7F).bytes, 0,
     With({{&Maxima::tdi, 16}, {&Maxima::tdo, 16}, {&Maxima::mask, 16}})},
    {"TdiAlsoSizesTdo", Tke().B(0xF2).B(0x11).N(10).B(0x13).Raw({1, 2}).B(0x70).B(0x7F).bytes, 0,
     With({{&Maxima::tdi, 10}, {&Maxima::tdo, 10}})},
    {"XtdoHasNoData",
     Tke().B(0xF2).B(0x16).N(24).B(0x18).B(0x70).B(0x12).N(8).B(0x14).B(0xAA).B(0x70).B(0x7F).bytes, 0,
     With({{&Maxima::tdo, 24}})},
    {"DmaskOnly", Tke().B(0xF2).B(0x12).N(8).B(0x62).B(0x0F).B(0x70).B(0x7F).bytes, 0, With({{&Maxima::dmask, 8}})},
    {"CmaskSizesNothing", Tke().B(0xF2).B(0x12).N(8).B(0x48).B(0x0F).B(0x70).B(0x7F).bytes, 0, {}},
    {"CrcField", Tke().B(0xF2).B(0x12).N(8).B(0x47).B(0x0F).B(0x70).B(0x7F).bytes, -4, {}},
    {"RmaskField", Tke().B(0xF2).B(0x12).N(8).B(0x49).B(0x0F).B(0x70).B(0x7F).bytes, -4, {}},
    {"ReadField", Tke().B(0xF2).B(0x12).N(8).B(0x50).B(0x0F).B(0x70).B(0x7F).bytes, -4, {}},
    {"BadCompressionByte", Tke().B(0xF3).B(0x7F).bytes, -4, {}},
    {"UnknownOpcode", Tke().B(0xF2).B(0x20).B(0x7F).bytes, -4, {}},
    {"NoEndFile", Tke().B(0xF2).B(0x12).N(8).B(0x13).B(0xAA).B(0x70).bytes, -4, {}},
    {"EndsInsideANumber", Tke().B(0xF2).B(0x12).B(0x80).bytes, -4, {}},
    {"NumberPast32Bits", Tke().B(0xF2).B(0x1B).Raw({0xFF, 0xFF, 0xFF, 0xFF, 0x7F}).B(0x7F).bytes, -4, {}},
    {"BlockPastTheEnd", Tke().B(0xF2).B(0x12).N(800).B(0x13).Raw({1, 2, 3}).bytes, -4, {}},
    {"CompressedForms",
     Tke()
         .B(0xF1)
         .B(0x12).N(64).B(0x13).Raw({0x01, 0x00, 0x08}).B(0x70)              // a run open at the end
         .B(0x12).N(40).B(0x13).Raw({0xFF, 0x00, 0x10, 0x50}).B(0x70)        // fill and bit map
         .B(0x12).N(48).B(0x13).Raw({0x04, 0x12, 0x34}).B(0x70)              // nibble pattern
         .B(0x12).N(16).B(0x14).Raw({0x00, 0x01, 0x02}).B(0x70)              // plain
         .B(0x7F)
         .bytes,
     0, With({{&Maxima::tdi, 64}, {&Maxima::tdo, 64}})},
    {"LengthsPast16Bits",
     Tke().B(0xF1).B(0x12).N(100000).B(0x13).Raw({0x02, 0xFF}).N(12499).B(0x70).B(0x7F).bytes, 0,
     With({{&Maxima::tdi, 100000}, {&Maxima::tdo, 100000}})},
    {"HeaderAndTrailer",
     Tke().B(0xF1).B(0x06).N(8).B(0x13).B(0xFF).B(0x70).B(0x09).N(3).B(0x13).B(0x00).B(0x70).B(0x08).N(0).B(0x7F).bytes,
     0, With({{&Maxima::hir, 8}, {&Maxima::tdr, 3}})},
    {"HeaderWithoutEndScan", Tke().B(0xF2).B(0x06).N(8).B(0x13).B(0xFF).B(0x71).bytes, -4, {}},
    // Three passes of a heap whose TDI varies: each pass takes its block
    // from the file, so the walk must end exactly at ENDFILE.
    {"RepeatWithVaryingData",
     Tke()
         .B(0xF1).B(0x32).B(0x60).N(6).B(0x33).N(3)
         .Raw({0x12, 0x08, 0x13, 0x55, 0x70, 0x59})
         .Raw({0x00, 0xAB, 0x00, 0xCD, 0x02, 0xFF, 0x00})
         .B(0x7F)
         .bytes,
     0, With({{&Maxima::tdi, 8}, {&Maxima::tdo, 8}, {&Maxima::heap, 6}})},
    {"RepeatFullFormVaryingData",
     Tke().B(0xF2).B(0x32).B(0x60).N(6).B(0x33).N(2).Raw({0x12, 0x10, 0x13, 0x55, 0x70, 0x59}).Raw({1, 2, 3, 4}).B(0x7F).bytes,
     0, With({{&Maxima::tdi, 16}, {&Maxima::tdo, 16}, {&Maxima::heap, 6}})},
    {"HeapWithoutEndLoop", Tke().B(0xF2).B(0x32).B(0x60).N(2).B(0x33).N(1).Raw({0x61, 0x61}).B(0x7F).bytes, -4, {}},
    {"LoopSizeWithoutMark", Tke().B(0xF2).B(0x32).B(0x61).N(1).B(0x33).N(1).B(0x59).B(0x7F).bytes, -4, {}},
    {"HeapPastTheEnd", Tke().B(0xF2).B(0x32).B(0x60).N(1000).B(0x33).N(1).B(0x59).bytes, -4, {}},
    {"LcountBlock", Tke().B(0xF2).B(0x66).N(5).N(6).Raw({0x12, 0x08, 0x13, 0xAA, 0x70, 0x59}).B(0x7F).bytes, 0,
     With({{&Maxima::tdi, 8}, {&Maxima::tdo, 8}, {&Maxima::lcount, 6}})},
    {"LvdsLastCountDecides", Tke().B(0xF2).B(0x71).N(2).Raw({1, 2, 3, 4}).B(0x71).N(1).Raw({5, 6}).B(0x7F).bytes, 0,
     With({{&Maxima::lvds, 1}})},
    {"LvdsCountPastTheEnd", Tke().B(0xF2).B(0x71).N(1000000).Raw({1, 2}).bytes, -4, {}},
    {"CommentSkipped", Tke().B(0xF2).B(0x63).N(3).Raw({'a', 'b', 'c'}).B(0x7F).bytes, 0, {}},
};

INSTANTIATE_TEST_SUITE_P(Tke12, Strict, ::testing::ValuesIn(kStrictCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TkeSizing, LoopsNestedPastTheLimitAreRefused)
{
    // 100 LCOUNT blocks, each the whole rest of the stream.
    Bytes inner = {0x59};
    for (int i = 0; i < 100; ++i) {
        Tke t;
        t.B(0x66).N(1).N(inner.size() + 1);
        t.bytes.insert(t.bytes.end(), inner.begin(), inner.end());
        t.B(0x59);
        inner = t.bytes;
    }
    Bytes file = Tke::Text("____12.1");
    file.push_back(0xF2);
    file.insert(file.end(), inner.begin(), inner.end());
    Maxima got;
    EXPECT_EQ(tkehex::SizeTke(Dialect::kTke12, file, 8, got), -4);
}

TEST(TkeSizing, LenientWalkSizesCrcFieldsAndStopsWhereItCannotGoOn)
{
    Bytes file = Tke::Text("__TKE3.0");
    const Bytes body = Tke()
                           .B(0xF2)
                           .B(0x12).N(16).B(0x47).Raw({1, 2}).B(0x49).Raw({3, 4}).B(0x50).Raw({5, 6}).B(0x70)
                           .B(0x16).N(8).B(0x18).B(0x70)               // XSDR: XTDO carries no data
                           .B(0x12).N(24).B(0x17).Raw({1, 2, 3}).B(0x70)
                           .B(0x7F)
                           .bytes;
    file.insert(file.end(), body.begin(), body.end());
    Maxima got;
    EXPECT_EQ(tkehex::SizeTke(Dialect::kTke10, file, 8, got), 0);
    EXPECT_EQ(got.crc, 16u);
    EXPECT_EQ(got.tdo, 8u);
    EXPECT_EQ(got.tdi, 24u);
}

// A file that ends inside a record, or after whole records but before its
// end record, is refused by every walk with where it ends.
TEST(TkeSizing, AFileCutShortFailsWithWhereItEnds)
{
    Bytes v10 = Tke::Text("__TKE3.0");
    v10.push_back(0xF2);
    const std::size_t at = v10.size();
    const Bytes scan = Tke().B(0x12).N(16).B(0x13).Raw({0xA5, 0x5A}).B(0x70).bytes;
    v10.insert(v10.end(), scan.begin(), scan.end());
    const Bytes inBlock(v10.begin(), v10.end() - 2);
    Bytes v1 = Tke::Text("__TKE1.0");
    const Bytes head = Tke().B(0xF2).B(0x12).Raw({0x00, 0x04}).bytes; // full, MEM 4 bytes
    v1.insert(v1.end(), head.begin(), head.end());
    const auto tke1 = [&](std::initializer_list<unsigned char> records) {
        Bytes b = v1;
        b.insert(b.end(), records);
        return b;
    };
    const struct {
        const char* name;
        Dialect dialect;
        Bytes file;
        std::size_t start;
        bool inside;
        std::size_t offset;
    } cases[] = {
        {"12, inside the block", Dialect::kTke12, inBlock, 8, true, at},
        {"10, inside the block", Dialect::kTke10, inBlock, 8, true, at},
        {"10, no end record", Dialect::kTke10, v10, 8, false, v10.size()},
        {"10, inside the header", Dialect::kTke10, Bytes(v10.begin(), v10.begin() + 5), 8, true, 0},
        {"8, inside a count", Dialect::kTke8, tke1({0x07, 0x00}), 0, true, 12},
        {"8, no end record after a scan", Dialect::kTke8, tke1({0x02, 0x00, 0x08, 0x03, 0x5A}), 0, false, 17},
        {"8, inside the header", Dialect::kTke8, Bytes(v1.begin(), v1.begin() + 10), 0, true, 0},
    };
    for (const auto& c : cases) {
        Maxima got;
        tkehex::UnknownRecord unknown;
        tkedecode::Cut cut;
        EXPECT_EQ(tkehex::SizeTke(c.dialect, c.file, c.start, got, &unknown, &cut), -4) << c.name;
        EXPECT_TRUE(cut.found) << c.name;
        EXPECT_EQ(cut.insideRecord, c.inside) << c.name;
        EXPECT_EQ(cut.offset, c.offset) << c.name;
    }
    // The same records with their end record pass.
    Maxima got;
    Bytes whole = v10;
    whole.push_back(0x7F);
    EXPECT_EQ(tkehex::SizeTke(Dialect::kTke10, whole, 8, got), 0);
    EXPECT_EQ(tkehex::SizeTke(Dialect::kTke8, tke1({0x02, 0x00, 0x08, 0x03, 0x5A, 0x00}), 0, got), 0);
}

// Every record the converters write is walked over, and the scans after it
// size the buffers, in each dialect.
TEST(TkeSizing, WalksOverEveryRecordTheConvertersWrite)
{
    const struct {
        const char* name;
        Dialect dialect;
        Bytes records; // between the compression byte (and for 1.0 its MEM) and a 40-bit TDI scan
    } cases[] = {
        {"Tke10Frequency", Dialect::kTke10, Tke().B(0x0B).N(100).bytes},
        {"Tke10Flow", Dialect::kTke10, Tke().B(0x30).N(2).B(0x31).N(2).bytes},
        {"Tke10Comment", Dialect::kTke10, Tke().B(0x63).N(2).Raw({'h', 'i'}).bytes},
        {"Tke10Lcount", Dialect::kTke10, Tke().B(0x66).N(1).N(2).Raw({0x61, 0x59}).bytes},
        {"Tke10TrstQorenLvds", Dialect::kTke10, Tke().B(0x05).B(1).B(0x0A).B(0).B(0x71).N(1).Raw({1, 2}).bytes},
        {"Tke12Frequency", Dialect::kTke12, Tke().B(0x0B).N(100).bytes},
        {"Tke1Frequency", Dialect::kTke8, Tke().B(0x16).Raw({0x00, 0x64}).bytes},
        {"Tke1ChainRecords", Dialect::kTke8, Tke().B(0x0E).Raw({0x00, 0x08}).B(0x03).B(0xFF).B(0x11).Raw({0, 0}).bytes},
    };
    for (const auto& c : cases) {
        const bool v1 = c.dialect == Dialect::kTke8;
        Bytes file = Tke::Text(v1 ? "__TKE1.0" : c.dialect == Dialect::kTke12 ? "____12.1" : "__TKE2.0");
        Tke body;
        body.B(0xF2);
        if (v1)
            body.B(0x12).Raw({0x00, 0x05});
        body.bytes.insert(body.bytes.end(), c.records.begin(), c.records.end());
        if (v1)
            body.B(0x02).Raw({0x00, 40}).B(0x03).Raw({1, 2, 3, 4, 5}).B(0x00);
        else
            body.B(0x12).N(40).B(0x13).Raw({1, 2, 3, 4, 5}).B(0x70).B(0x7F);
        file.insert(file.end(), body.bytes.begin(), body.bytes.end());
        Maxima got;
        tkehex::UnknownRecord unknown;
        EXPECT_EQ(tkehex::SizeTke(c.dialect, file, v1 ? 0 : 8, got, &unknown), 0) << c.name;
        EXPECT_FALSE(unknown.found) << c.name;
        if (v1)
            EXPECT_TRUE(got.hasTdi) << c.name;
        else
            EXPECT_EQ(got.tdi, 40u) << c.name;
    }
}

// A record no walk knows fails every dialect, with the place of its opcode
// in the file, also inside a loop body.
TEST(TkeSizing, AnUnknownRecordFailsWithItsOffset)
{
    const struct {
        const char* name;
        Dialect dialect;
        Bytes file;
        std::size_t offset;
        unsigned char opcode;
    } cases[] = {
        {"Tke12", Dialect::kTke12, Tke::Text("____12.1\xF2\x1B\x05\x2E\x7F"), 11, 0x2E},
        {"Tke10", Dialect::kTke10, Tke::Text("__TKE2.0\xF2\x1B\x05\x04\x12\x08\x13\x01\x70\x7F"), 11, 0x04},
        {"Tke10InLcount", Dialect::kTke10, Tke::Text("__TKE3.0\xF2\x66\x01\x02\x1C\x59\x7F"), 12, 0x1C},
        {"Tke1", Dialect::kTke8, Tke{Tke::Text("__TKE1.0")}.Raw({0xF2, 0x12, 0x00, 0x04, 0x07, 0x00, 0x03, 0x13, 0x00}).bytes, 15,
         0x13},
    };
    for (const auto& c : cases) {
        Maxima got;
        tkehex::UnknownRecord unknown;
        EXPECT_EQ(tkehex::SizeTke(c.dialect, c.file, c.dialect == Dialect::kTke8 ? 0 : 8, got, &unknown), -4) << c.name;
        EXPECT_TRUE(unknown.found) << c.name;
        EXPECT_EQ(unknown.offset, c.offset) << c.name;
        EXPECT_EQ(unknown.opcode, c.opcode) << c.name;
    }
}

TEST(TkeSizing, LenientWalkSkipsAHeapWithoutEndLoop)
{
    Bytes file = Tke::Text("__TKE2.0");
    const Bytes body =
        Tke().B(0xF2).B(0x32).B(0x60).N(2).B(0x33).N(4).Raw({0x61, 0x61}).B(0x12).N(8).B(0x13).B(1).B(0x70).B(0x7F).bytes;
    file.insert(file.end(), body.begin(), body.end());
    Maxima got;
    EXPECT_EQ(tkehex::SizeTke(Dialect::kTke10, file, 8, got), 0);
    EXPECT_EQ(got.tdi, 8u);
    EXPECT_EQ(got.heap, 2u);
}

TEST(TkeSizing, Tke10MarksKindsAndTakesTheBufferFromTheHeader)
{
    Bytes file = Tke::Text("__TKE1.0");
    const Bytes body = Tke()
                           .B(0xF1).B(0x12).Raw({0x00, 0x20})            // compressed, MEM 32 bytes
                           .B(0x0E).Raw({0x00, 0x08}).B(0x03).B(0xFF)    // HIR 8 with its bits
                           .B(0x01).Raw({0x00, 0x08}).B(0x03).B(0xA5)    // SIR 8 TDI, never compressed
                           .B(0x02).Raw({0x00, 0x10}).B(0x04).Raw({0x01, 0x00, 0x01}).B(0x00)  // SDR TDO runs
                           .B(0x06).B(0x01)                              // STATE IDLE
                           .B(0x00)
                           .bytes;
    file.insert(file.end(), body.begin(), body.end());
    Maxima got;
    EXPECT_EQ(tkehex::SizeTke(Dialect::kTke8, file, 0, got), 0);
    EXPECT_EQ(got.buffer, 32u);
    EXPECT_TRUE(got.hasTdi);
    EXPECT_TRUE(got.hasTdo);
    EXPECT_FALSE(got.hasMask);
}

} // namespace
