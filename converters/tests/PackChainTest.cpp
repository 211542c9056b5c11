/*
 * Packs whole chains and checks the resulting segments and files bit by bit against layouts worked
 * out in the tests. ChainFiles gathers the fuse files and the list, Pack turns them into segments,
 * and the writers make stream or TKE files that are decoded again for comparison. The segments
 * have a fixed frame: 9 leading ones, then groups of 12 that hold two row steps each, so most
 * segment numbers read as 9 + 12 * group + slot. Fuses are pseudo-random with fixed seeds, which
 * makes a row in the wrong place show up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "converters/tests/PackTestSupport.h"

namespace {

using qortest::Bits;
using qortest::Concat;
using qortest::Lsb;
using qortest::Lsb5;
using qortest::Ones;
using qortest::Slice;

// A row without a zero is what the compaction removes, so the tests use this to decide whether a
// row may be expected in the output.
bool HasZero(const Bits& b)
{
    return std::find(b.begin(), b.end(), 0) != b.end();
}

// The fuses of a JEDEC file as its L fields and F field give them.
Bits FusesOf(const std::string& path, size_t count)
{
    // Reads the file without the converter's own reader, so that an error there cannot hide in the
    // expected values. Fuses that no L field lists stay 0, the value an F0 field gives.
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    Bits fuses(count, 0);
    for (size_t at = text.find("*L"); at != std::string::npos; at = text.find("*L", at + 1)) {
        std::istringstream field(text.substr(at + 2));
        size_t address = 0;
        field >> address;
        // Anything but 0 and 1, such as line breaks between the fuse rows, is passed over; the
        // star ends the field.
        for (char c; field.get(c) && c != '*';) {
            if ((c == '0' || c == '1') && address < count)
                fuses[address++] = static_cast<uint8_t>(c - '0');
        }
    }
    return fuses;
}

// The 22V10's row steps as the stream carries them: columns of its fuse map,
// the architecture bits in swapped pairs, the UES row and the security row.
std::vector<Bits> V22Steps(const Bits& f)
{
    std::vector<Bits> steps;
    // Step v collects every 44th fuse from v on: step 1 takes fuses 1, 45, 89 up to 5765. The step
    // number follows as a 6-bit address, which makes 138 bits.
    for (int v = 0; v < 44; ++v) {
        Bits row;
        for (int j = 0; j < 132; ++j)
            row.push_back(f[j * 44 + v]);
        steps.push_back(Concat({row, Lsb(v, 6)}));
    }
    Bits architecture;
    // The 20 architecture bits go out as 5809, 5808, 5811, 5810 and so on. This step has no
    // address, so it is the only one that can consist of ones alone and drop out.
    for (int a = 5808; a < 5828; a += 2) {
        architecture.push_back(f[a + 1]);
        architecture.push_back(f[a]);
    }
    steps.push_back(architecture);
    // The 64 signature bits are padded with ones to the 132 data bits of a normal row. The address
    // is 44 although this is step 45, because the architecture step used up a number without
    // sending it.
    steps.push_back(Concat({Slice(f, 5828, 64), Ones(68), Lsb(44, 6)}));
    steps.push_back(Concat({Ones(132), Lsb(61, 6)}));
    return steps;
}

// The pointers refer into tke.ops, so the decoded file must outlive the returned vector.
std::vector<const qortest::TkeOp*> Ops(const qortest::DecodedTke& tke, uint8_t opcode)
{
    std::vector<const qortest::TkeOp*> found;
    for (const auto& op : tke.ops) {
        if (op.opcode == opcode)
            found.push_back(&op);
    }
    return found;
}

class Gal22V10 : public testing::TestWithParam<const char*> {};

TEST_P(Gal22V10, TkeCarriesTheFusesThroughTheColumnOrder)
{
    const std::string jed = qortest::TestData("jedec/galette_GAL22V10_reg.jed");
    if (jed.empty())
        GTEST_SKIP() << "third-party test data absent";
    const bool secure = std::string(GetParam()) == "PVS";
    qortest::ChainFiles files;
    files.Add("22V10", GetParam(), jed);
    const qortest::PackOut p = files.Pack();
    ASSERT_EQ(p.result, 0);
    // Steps 0 to 46 fill groups 0 to 23. Step 46 opens group 23 at 9 + 12 * 23 = 285, and the last
    // segment lies 7 further on.
    EXPECT_EQ(p.lastSegment, 292);
    EXPECT_EQ(p.erasePulse, 160);
    EXPECT_EQ(p.programPulse, 40);

    const std::string out = files.Out("STREAM.tke");
    ASSERT_EQ(qortest::WriteTke(p, out), 0);
    const qortest::DecodedTke tke = qortest::DecodeTke(qortest::ReadBytes(out));
    ASSERT_TRUE(tke.headerOk);
    ASSERT_TRUE(tke.trailerOk);
    EXPECT_EQ(tke.mem, p.longestSegment / 8 + 1);

    // Identification: device code 8; bulk erase: code 3.
    ASSERT_GE(tke.ops.size(), 2u);
    EXPECT_EQ(tke.ops[0].opcode, 0x02);
    EXPECT_EQ(tke.ops[0].bits, Lsb(8, 8));
    EXPECT_EQ(tke.ops[1].opcode, 0x01);
    EXPECT_EQ(Lsb5(tke.ops[1].bits), 3);

    // The rows, all but those of ones only, which the compaction drops.
    std::vector<Bits> expected;
    for (const Bits& step : V22Steps(FusesOf(jed, 5892))) {
        if (HasZero(step))
            expected.push_back(step);
    }
    std::vector<Bits> rows;
    for (const auto* op : Ops(tke, 0x09))
        rows.push_back(op->bits);
    EXPECT_EQ(rows, expected);
    ASSERT_GE(rows.size(), 3u);
    // Counted from the end, because the architecture step may be missing from the rows. The
    // signature and security rows both have a zero in their address and so always remain.
    EXPECT_EQ(Slice(rows[rows.size() - 2], 0, 64), Slice(FusesOf(jed, 5892), 5828, 64)) << "UES at step 45";

    // The security row is programmed only for PVS, and never verified.
    size_t last = 0;
    // Finds the last data shift, which is the security row in both modes. The instructions after
    // it tell the modes apart: PVS sends program code 7, PV the pass-through 14, and the verify
    // place holds 14 either way.
    for (size_t i = 0; i < tke.ops.size(); ++i) {
        if (tke.ops[i].opcode == 0x09)
            last = i;
    }
    std::vector<int> after;
    for (size_t i = last + 1; i < tke.ops.size(); ++i) {
        if (tke.ops[i].opcode == 0x01)
            after.push_back(Lsb5(tke.ops[i].bits));
    }
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[0], secure ? 7 : 14);
    EXPECT_EQ(after[1], 14);
}

INSTANTIATE_TEST_SUITE_P(Operations, Gal22V10, testing::Values("PV", "PVS"));

TEST(Gal22V10Files, WrongPartOrChangedChecksumIsRefused)
{
    const std::string gal16 = qortest::TestData("jedec/galette_GAL16V8_reg.jed");
    const std::string gal22 = qortest::TestData("jedec/galette_GAL22V10_reg.jed");
    if (gal16.empty() || gal22.empty())
        GTEST_SKIP() << "third-party test data absent";
    {
        qortest::ChainFiles files;
        files.Add("22V10", "PV", gal16);
        EXPECT_EQ(files.Pack().result, -9);
    }
    const std::vector<uint8_t> bytes = qortest::ReadBytes(gal22);
    std::string text(bytes.begin(), bytes.end());
    const size_t at = text.find("*C865b");
    ASSERT_NE(at, std::string::npos);
    // The replacement has the same length and touches only the checksum digits, so the refusal can
    // come from nothing but the sum.
    text.replace(at, 6, "*C865c");
    qortest::ChainFiles files;
    files.Add("22V10", "PV", files.RawFile("changed.jed", text));
    EXPECT_EQ(files.Pack().result, -18);
}

// One address-register part of 96 rows of 80 bits with its UES.
struct Tevlo1016 : testing::Test {
    qortest::ChainFiles files;
    // 96 rows of two 80-bit halves, so 192 row steps and 15360 fuses.
    Bits fuses = qortest::RandomBits(15360, 1);
    std::string ues = "";

    // Appends to ues and writes the fuse file at once. Call it once per test, and change fuses
    // before the call, or the file will not contain the change.
    void Write(const std::string& operation)
    {
        const Bits uesBits = qortest::RandomBits(80, 2);
        for (uint8_t b : uesBits)
            ues += static_cast<char>('0' + b);
        files.Add("1016", operation, files.Fuses("a.jed", {fuses, ues, 0, 0}));
    }
};

TEST_F(Tevlo1016, RowsAddressAndUesLieInTheirSlots)
{
    Write("PV");
    const qortest::PackOut p = files.Pack();
    ASSERT_EQ(p.result, 0);
    EXPECT_EQ(p.lastSegment, 1168);
    const std::vector<Bits> s = qortest::Segments(p, files);
    ASSERT_EQ(s.size(), 1169u);

    // Slot 3 of a group carries the even row step and slot 8 the odd one: group 1 has fuses 160 to
    // 239 in segment 24 and 240 to 319 in segment 29.
    for (int g = 0; g < 96; ++g) {
        EXPECT_EQ(s[9 + 12 * g + 3], Slice(fuses, 2 * g * 80, 80)) << "group " << g;
        EXPECT_EQ(s[9 + 12 * g + 8], Slice(fuses, (2 * g + 1) * 80, 80)) << "group " << g;
    }
    EXPECT_EQ(Lsb5(s[9]), 1);
    EXPECT_EQ(s[10], Concat({Bits(95, 0), Bits{1}}));
    EXPECT_EQ(s[22], Bits{0}) << "one bit moves the one-hot address on";
    // The first half shifts data with 2, programs with 7 and verifies with 10; the second half
    // uses 2, 8 and 11.
    const std::map<int, int> codes = {{11, 2}, {13, 7}, {14, 10}, {16, 2}, {18, 8}, {19, 11}};
    for (const auto& [segment, code] : codes)
        EXPECT_EQ(Lsb5(s[segment]), code) << segment;
    EXPECT_TRUE(s[15].empty() && s[20].empty()) << "equal rows need no read-back";

    // The UES group: address instruction, all address bits, the UES row,
    // its program and verify, and the final read-back.
    EXPECT_EQ(Lsb5(s[1160]), 2);
    EXPECT_EQ(Lsb5(s[1161]), 14);
    EXPECT_EQ(s[1162], Bits(96, 0));
    EXPECT_EQ(Lsb5(s[1163]), 2);
    EXPECT_EQ(s[1164], qortest::BitsOf(ues));
    EXPECT_EQ(Lsb5(s[1165]), 15);
    EXPECT_EQ(Lsb5(s[1166]), 17);
    EXPECT_EQ(Lsb5(s[1167]), 2);
    EXPECT_TRUE(s[1168].empty()) << "no security cell";
}

TEST_F(Tevlo1016, SecureProgrammingKeepsTheFinalSegment)
{
    Write("PVS");
    const qortest::PackOut p = files.Pack();
    ASSERT_EQ(p.result, 0);
    const std::vector<Bits> s = qortest::Segments(p, files);
    ASSERT_EQ(s.size(), 1169u);
    // Segment 1168, empty after PV, carries the instruction for the security cell when the
    // operation is PVS.
    EXPECT_EQ(Lsb5(s[1168]), 9);
}

TEST_F(Tevlo1016, VerifyRunHasNoEraseNoProgramAndNoPulses)
{
    Write("V");
    const qortest::PackOut p = files.Pack();
    ASSERT_EQ(p.result, 0);
    EXPECT_EQ(p.erasePulse, 0);
    EXPECT_EQ(p.programPulse, 0);
    const std::vector<Bits> s = qortest::Segments(p, files);
    ASSERT_EQ(s.size(), 1169u);
    // Segment 8 is the bulk erase, and segments 13 and 18 are the program instructions of the two
    // halves of group 0. The verify instruction in 14 must survive.
    EXPECT_TRUE(s[8].empty());
    EXPECT_TRUE(s[13].empty() && s[18].empty());
    EXPECT_EQ(Lsb5(s[14]), 10);
}

TEST_F(Tevlo1016, CompactionDropsRowsOfOnesWithTheirShifts)
{
    std::fill(fuses.begin() + 80, fuses.begin() + 160, 1); // row step 1
    Write("PV");
    const qortest::PackOut p = files.Pack();
    ASSERT_EQ(p.result, 0);
    const std::vector<Bits> s = qortest::Segments(p, files);
    ASSERT_EQ(s.size(), 1169u);
    // Step 1 is the second half of group 0, so its data shift, data, program and verify all go.
    // The neighbouring steps 0 and 2 keep their segments, since numbering does not close up.
    for (int segment : {16, 17, 18, 19})
        EXPECT_TRUE(s[segment].empty()) << segment;
    EXPECT_EQ(s[12], Slice(fuses, 0, 80));
    EXPECT_EQ(s[9 + 12 + 3], Slice(fuses, 160, 80));
}

TEST_F(Tevlo1016, WithoutUesTheUesRowIsClosedUp)
{
    files.Add("1016", "PV", files.Fuses("a.jed", {fuses, "", 0, 0}));
    const qortest::PackOut p = files.Pack();
    ASSERT_EQ(p.result, 0);
    const std::vector<Bits> s = qortest::Segments(p, files);
    ASSERT_EQ(s.size(), 1169u);
    // The address segment before these stays, but the signature's data shift, data, program,
    // verify and read-back are emptied.
    for (int segment = 1163; segment <= 1167; ++segment)
        EXPECT_TRUE(s[segment].empty()) << segment;
    EXPECT_EQ(s[1162], Bits(96, 0));
}

TEST_F(Tevlo1016, TkeComparesEachRowAfterItsSecondHalf)
{
    Write("PV");
    const qortest::PackOut p = files.Pack();
    ASSERT_EQ(p.result, 0);
    const std::string out = files.Out("STREAM.tke");
    ASSERT_EQ(qortest::WriteTke(p, out, 0), 0);
    const qortest::DecodedTke tke = qortest::DecodeTke(qortest::ReadBytes(out), false);
    // Group 0: the two data shifts follow one another without a read-back,
    // so the second is compared at once.
    std::vector<uint8_t> opcodes;
    for (const auto& op : tke.ops)
        opcodes.push_back(op.opcode);
    const auto first = std::find(opcodes.begin(), opcodes.end(), 0x09);
    ASSERT_NE(first, opcodes.end());
    const auto second = std::find(first + 1, opcodes.end(), 0x09);
    ASSERT_NE(second, opcodes.end());
    EXPECT_NE(*(first + 1), 0x0B);
    EXPECT_EQ(*(second + 1), 0x0B);
    // The final read-back reads the UES row back.
    const auto readBack = std::find_if(tke.ops.rbegin(), tke.ops.rend(), [](const qortest::TkeOp& op) {
        return op.opcode == 0x02 && op.dataOpcode == 0x0B;
    });
    ASSERT_NE(readBack, tke.ops.rend());
    // The read-back length is the 80 bits of the signature row, which shows that the last
    // comparison covers that row.
    EXPECT_EQ(readBack->value, 80u);
}

TEST_F(Tevlo1016, CompressedFilesReadBackAsThePlainOnes)
{
    std::fill(fuses.begin() + 400, fuses.begin() + 3000, 1); // long runs of ones
    for (int i = 400; i < 3000; i += 160)
        fuses[i] = 0; // but no row of ones only
    Write("V");
    const qortest::PackOut p = files.Pack();
    ASSERT_EQ(p.result, 0);
    const std::string plain = files.Out("plain.bin");
    const std::string coded = files.Out("coded.bin");
    ASSERT_EQ(qortest::WriteStream(p, plain, 0), 0);
    ASSERT_EQ(qortest::WriteStream(p, coded, 1), 0);
    const auto a = qortest::DecodePackedStream(qortest::ReadBytes(plain));
    // The decoder takes the coding from the stream itself and undoes it, so both files must give
    // equal segments, each with a matching byte sum.
    const auto b = qortest::DecodePackedStream(qortest::ReadBytes(coded));
    EXPECT_TRUE(a.sumMatches && b.sumMatches);
    EXPECT_EQ(a.segments, b.segments);
    EXPECT_LT(qortest::ReadBytes(coded).size(), qortest::ReadBytes(plain).size());

    const std::string tkePlain = files.Out("plain.tke");
    const std::string tkeCoded = files.Out("coded.tke");
    ASSERT_EQ(qortest::WriteTke(p, tkePlain, 0), 0);
    ASSERT_EQ(qortest::Pack(files.ListPath()).result, 0);
    ASSERT_EQ(qortest::WriteTke(p, tkeCoded, 1), 0);
    const auto x = qortest::DecodeTke(qortest::ReadBytes(tkePlain), false);
    const auto y = qortest::DecodeTke(qortest::ReadBytes(tkeCoded), true);
    // Stops here on different lengths, since the loop indexes both lists with one counter.
    ASSERT_EQ(x.ops.size(), y.ops.size());
    for (size_t i = 0; i < x.ops.size(); ++i)
        EXPECT_EQ(x.ops[i].bits, y.ops[i].bits) << i;
}

TEST(NeskoPart, RowStepsMixRowNumbersAndFuses)
{
    qortest::ChainFiles files;
    const Bits fuses = qortest::RandomBits(219, 3);
    files.Add("N16", "PV", files.Fuses("n.jed", {fuses, "", 0, 0}));
    const qortest::PackOut p = files.Pack();
    ASSERT_EQ(p.result, 0);
    EXPECT_EQ(p.lastSegment, 105);
    const std::vector<Bits> s = qortest::Segments(p, files);
    ASSERT_EQ(s.size(), 106u);
    EXPECT_EQ(Lsb5(s[8]), 3);
    EXPECT_TRUE(s[9].empty() && s[10].empty() && s[105].empty()) << "no address register";
    // Counts the fuses used so far; only positions not fixed by the row number take one, in file
    // order. Of 16 * 24 = 384 bits, 32 are the top two of each row, 55 the ones in rows 0 to 10,
    // and 78 the six fixed bits in rows 0 to 12, which leaves 219.
    size_t next = 0;
    for (int v = 0; v < 16; ++v) {
        Bits row;
        for (int b = 0; b < 24; ++b) {
            // Bits 18 to 21 hold the row number up to 12, lowest bit first: row 5 gives 1, 0, 1,
            // 0. Bits 22 and 23 hold the row number less 12 from row 12 on, so row 13 gives 1, 0.
            if (b <= 4 && v <= 10)
                row.push_back(1);
            else if ((b == 16 || b == 17) && v <= 12)
                row.push_back(1);
            else if (b >= 18 && b <= 21 && v <= 12)
                row.push_back(static_cast<uint8_t>((v >> (b - 18)) & 1));
            else if (b >= 22)
                row.push_back(v <= 11 ? 0 : static_cast<uint8_t>(((v - 12) >> (b - 22)) & 1));
            else
                row.push_back(fuses[next++]);
        }
        // Even steps go to slot 3 and odd ones to slot 8: step 5 is in group 2, segment 9 + 24 + 8
        // = 41.
        const int segment = 9 + 12 * (v / 2) + (v % 2 ? 8 : 3);
        // Only row 15 has ones in both top bits, so only it can be all ones and vanish; each other
        // row contains a zero.
        if (HasZero(row))
            EXPECT_EQ(s[segment], row) << "step " << v;
        else
            EXPECT_TRUE(s[segment].empty()) << "step " << v;
    }
    EXPECT_EQ(next, 219u);
}

// The code-67 part alone: the late-address layout in wide-row mode.
TEST(LateAddressLayout, RowsRunInReverseGroupOrder)
{
    qortest::ChainFiles files;
    // 99 rows of 4688 fuses.
    const Bits fuses = qortest::RandomBits(464112, 4);
    const Bits ues = qortest::RandomBits(32, 5);
    std::string uesText;
    for (uint8_t b : ues)
        uesText += static_cast<char>('0' + b);
    files.Add("6512", "PV", files.Fuses("big.jed", {fuses, uesText, 0, 0}));
    const qortest::PackOut p = files.Pack();
    ASSERT_EQ(p.result, 0);
    EXPECT_EQ(p.lastSegment, 1216);
    EXPECT_EQ(p.erasePulse, 200);
    EXPECT_EQ(p.programPulse, 12);
    const std::vector<Bits> s = qortest::Segments(p, files);
    ASSERT_EQ(s.size(), 1217u);
    for (int g = 0; g < 99; ++g) {
        const int b = 9 + 12 * g;
        // The data sits in slot 1, before the address in slot 3, the reverse of the usual order.
        // Group 0 carries row 98, which starts at fuse 98 * 4688 = 459424, and group 98 carries
        // row 0.
        ASSERT_EQ(s[b + 1], Slice(fuses, static_cast<size_t>(98 - g) * 4688, 4688)) << "group " << g;
        EXPECT_EQ(Lsb5(s[b + 0]), 2);
        EXPECT_EQ(Lsb5(s[b + 2]), 1);
        EXPECT_EQ(Lsb5(s[b + 4]), 7);
        for (int slot = 7; slot <= 11; ++slot)
            EXPECT_TRUE(s[b + slot].empty()) << "second half of group " << g;
    }
    EXPECT_EQ(s[12], Concat({Bits(98, 0), Bits{1}}));
    // Group 99 gives way to the UES row at group 100, slot 1; in wide-row mode
    // its read-back two before the UES row is emptied with the second halves.
    for (int segment = 9 + 12 * 99; segment <= 9 + 12 * 99 + 11; ++segment)
        EXPECT_TRUE(s[segment].empty()) << segment;
    // Group 100 starts at 9 + 12 * 100 = 1209. The signature data follows in slot 1, and the 99
    // address bits come after it, all zero so that no row is selected.
    EXPECT_EQ(Lsb5(s[1209]), 17);
    EXPECT_EQ(s[1210], ues);
    EXPECT_EQ(Lsb5(s[1211]), 14);
    EXPECT_EQ(s[1212], Bits(99, 0));
    EXPECT_EQ(Lsb5(s[1213]), 15);
}

// A wide part beside a narrow one, which counts double.
TEST(WideRowMode, NarrowPartSpreadsItsRowHalvesOverTwoGroups)
{
    qortest::ChainFiles files;
    // 118 rows of 160 bits for the wide part; the narrow one has 192 halves of 80 bits and so
    // decides the length of the run.
    const Bits wide = qortest::RandomBits(18880, 6);
    const Bits narrow = qortest::RandomBits(15360, 7);
    files.Add("2064V", "PV", files.Fuses("w.jed", {wide, std::string(80, '0'), 0, 0}));
    files.Add("1016", "PV", files.Fuses("n.jed", {narrow, std::string(80, '1'), 0, 0}));
    const qortest::PackOut p = files.Pack();
    ASSERT_EQ(p.result, 0);
    EXPECT_EQ(p.lastSegment, 2320);
    const std::vector<Bits> s = qortest::Segments(p, files);
    ASSERT_EQ(s.size(), 2321u);
    for (int g = 0; g < 192; ++g) {
        const int b = 9 + 12 * g;
        // The last device's bits come first.
        Bits data = Slice(narrow, static_cast<size_t>(g) * 80, 80);
        // From group 118 on the wide part has no rows left, and the segment holds the narrow
        // part's 80 bits alone.
        if (g < 118)
            data = Concat({data, Slice(wide, static_cast<size_t>(g) * 160, 160)});
        ASSERT_EQ(s[b + 3], data) << "group " << g;
        // Instructions take 5 bits per device, so offset 0 is the narrow part and offset 5 the
        // wide one. The narrow part alternates between the programs for its first and second half
        // and shifts its address only in odd groups, while the wide part programs a full row and
        // shifts in each group.
        EXPECT_EQ(Lsb5(s[b + 4], 0), g % 2 == 0 ? 7 : 8) << "group " << g;
        EXPECT_EQ(Lsb5(s[b + 0], 0), g % 2 == 0 ? 14 : 1) << "group " << g;
        if (g < 118) {
            EXPECT_EQ(Lsb5(s[b + 4], 5), 7) << "group " << g;
            EXPECT_EQ(Lsb5(s[b + 0], 5), 1) << "group " << g;
        }
        for (int slot = 7; slot <= 11; ++slot)
            EXPECT_TRUE(s[b + slot].empty()) << "group " << g;
    }
    // UES row: the narrow part's 80 bits, then the wide part's ones and UES;
    // the short-address part alone takes the address shift before it.
    EXPECT_EQ(s[2316], Concat({Ones(80), Bits(80, 1), Bits(80, 0)}));
    EXPECT_EQ(Lsb5(s[2313], 0), 14);
    EXPECT_EQ(Lsb5(s[2313], 5), 1);
    EXPECT_EQ(Lsb5(s[2317], 0), 15);
}

TEST(ChainSize, SixtyFourDevicesPackAndASixtyFifthIsRefused)
{
    qortest::ChainFiles files;
    const std::string jed = files.Fuses("n.jed", {qortest::RandomBits(219, 8), "", 0, 0});
    for (int i = 0; i < 64; ++i)
        files.Add("N20", "PV", jed);
    const qortest::PackOut p = files.Pack();
    ASSERT_EQ(p.result, 0);
    EXPECT_EQ(p.lastDevice, 63);
    const std::vector<Bits> s = qortest::Segments(p, files);
    ASSERT_FALSE(s.empty());
    // Each device has 8 bits of identification, and 8 more follow for the whole chain: 520 bits
    // for 64 devices.
    EXPECT_EQ(s[0].size(), 8u + 8 * 64);
    EXPECT_EQ(s[12].size(), 24u * 64);
    // The same list grows by one device and is packed again, so the refusal depends on the count
    // alone.
    files.Add("N20", "PV", jed);
    EXPECT_EQ(files.Pack().result, -10);
}

TEST(FuseFiles, MissingIncompleteOrWrongSizedFilesAreRefused)
{
    qortest::ChainFiles files;
    struct Case {
        std::string file;
        int result;
    };
    // The part needs 219 fuses: 218 are refused, while 219 with an additional 32-bit signature
    // pass.
    const Case cases[] = {
        {files.Out("absent.jed"), -8},
        {files.RawFile("nostx.jed", "*QF219*F0*L0 1*C0001*\x03"), -9},
        {files.RawFile("binary.jed", std::string("ab\x01\x02*QF1*F0*L0 0*\x03", 19)), -9},
        {files.Fuses("short.jed", {qortest::RandomBits(218, 9), "", 0, 0}), -9},
        {files.Fuses("ues.jed", {qortest::RandomBits(219, 9), std::string(32, '1'), 0, 0}), 0},
    };
    for (const Case& c : cases) {
        // A new list for each case keeps an earlier faulty file from deciding the result; files
        // stays in scope to hold the paths.
        qortest::ChainFiles list;
        list.Add("N24", "PV", c.file);
        EXPECT_EQ(list.Pack().result, c.result) << c.file;
    }
}

// The QS-22 (its code name as the database gives it, in either case) packs
// into a TKE file; a list that mixes it with another part, and the stream
// files whose players know only the row groups, are refused.
TEST(SequentialPart, TheQs22PacksAloneAndOnlyIntoATkeFile)
{
    qortest::ChainFiles files;
    const std::string jed = files.Fuses("q.jed", {qortest::RandomBits(5892, 3), "", 0, 0});
    files.Add("qs22", "PV", jed);
    // The NOP entry has no fuse file, and the upper-case name must still count as the same part,
    // or the list would be refused as mixed.
    files.Add("QS22", "NOP");
    const qortest::PackOut p = files.Pack();
    ASSERT_EQ(p.result, 0);
    EXPECT_EQ(qortest::WriteStream(p, files.Out("q.bin"), 0), -17);
    EXPECT_EQ(qortest::WriteStripped(p, files.Out("q.str"), 0), -17);
    EXPECT_EQ(qortest::WriteTke(p, files.Out("q.tke")), 0);
    EXPECT_FALSE(qortest::ReadBytes(files.Out("q.tke")).empty());

    qortest::ChainFiles mixed;
    // Both files have the right fuse count for their parts, so -14 comes from the combination and
    // not from a file.
    mixed.Add("qs22", "PV", mixed.Fuses("q.jed", {qortest::RandomBits(5892, 3), "", 0, 0}));
    mixed.Add("N20", "PV", mixed.Fuses("n.jed", {qortest::RandomBits(219, 8), "", 0, 0}));
    EXPECT_EQ(mixed.Pack().result, -14);
}

} // namespace
