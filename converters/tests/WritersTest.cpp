/*
 * Checks the run-length coder and the three writers that turn a held packing into files. The
 * packing lives in the library, not in PackOut, so the order of calls matters: the stream and
 * stripped writers leave it in place, while a successful TKE write releases it. The tests pin down
 * the result codes, the state after a refusal or failure, and exact bytes or sizes worked out by
 * hand from the part dimensions.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "converters/qord2i/Writers.h"
#include "converters/qord2i/qorD2i.h"
#include "converters/tests/PackTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Repeat(uint8_t b, size_t n)
{
    return Bytes(n, b);
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct RleCase {
    const char* name;
    Bytes plain;
    Bytes coded;
};

TEST(RunLengthCoding, FillRunsAreCountedUpTo255)
{
    // A count says how many fill bytes follow the first, so one pair covers at most 256. 300
    // splits into 256 + 44, coded FF FF and FF 2B; 257 leaves a lone byte, which still needs its
    // count of 00.
    const RleCase cases[] = {
        {"300Ones", Repeat(0xFF, 300), {0xFF, 0xFF, 0xFF, 0x2B}},
        {"LoneFill", {0xFF}, {0xFF, 0x00}},
        {"FillThenOther", {0xFF, 0xFF, 0x12}, {0xFF, 0x01, 0x12}},
        {"Exactly256", Repeat(0xFF, 256), {0xFF, 0xFF}},
        {"Exactly257", Repeat(0xFF, 257), {0xFF, 0xFF, 0xFF, 0x00}},
        {"NoFill", {0x01, 0x02}, {0x01, 0x02}},
        {"TwoRuns", Join({Repeat(0xFF, 3), {0x00}, Repeat(0xFF, 2)}), {0xFF, 0x02, 0x00, 0xFF, 0x01}},
    };
    for (const RleCase& c : cases) {
        Bytes out;
        qord2i::RunLengthCoder coder(out, 0xFF);
        for (uint8_t b : c.plain)
            coder.Push(b);
        // Close marks the end of the input, so the output is compared only after it, also where
        // the data ends in a run.
        coder.Close();
        EXPECT_EQ(out, c.coded) << c.name;
        EXPECT_EQ(qortest::RunLengthDecode(out, 0xFF), c.plain) << c.name;
    }
}

// Ten parts of 240-bit rows verified against all-ones files: every data slot
// is 300 bytes 0xFF, and a verify run is never compacted.
TEST(TkeCompression, ARunOf300OnesIsCodedInFourBytes)
{
    qortest::ChainFiles files;
    // 57600 fuses make 240 rows of 240 bits.
    const std::string jed = files.Fuses("ones.jed", {qortest::Ones(57600), "", 0, 0});
    for (int i = 0; i < 10; ++i)
        files.Add("1048", "V", jed);
    const qortest::PackOut p = files.Pack();
    ASSERT_EQ(p.result, 0);
    const std::string out = files.Out("STREAM.tke");
    ASSERT_EQ(qortest::WriteTke(p, out), 0);
    const Bytes tke = qortest::ReadBytes(out);
    // The length 0x0960 is 2400 bits, ten parts of 240. After the data opcode 0x0A, compression 2
    // names 0xFF as the fill byte, and the 300 bytes follow as two pairs.
    const Bytes record = {0x09, 0x00, 0x00, 0x09, 0x60, 0x0A, 0x02, 0xFF, 0xFF, 0xFF, 0x2B};
    EXPECT_NE(std::search(tke.begin(), tke.end(), record.begin(), record.end()), tke.end());
    // The short identification shift stays plain.
    const Bytes identification = {0x02, 0x00, 0x00, 0x00, 0x50, 0x04, 0x00};
    EXPECT_NE(std::search(tke.begin(), tke.end(), identification.begin(), identification.end()), tke.end());
}

// Gives each test a fresh packing of a single part. If packing fails, the fatal assertion in SetUp
// keeps the test body from running.
struct Held : testing::Test {
    qortest::ChainFiles files;
    qortest::PackOut p;
    void SetUp() override
    {
        files.Add("N16", "PV", files.Fuses("n.jed", {qortest::RandomBits(219, 11), "", 0, 0}));
        p = files.Pack();
        ASSERT_EQ(p.result, 0);
    }
};

TEST_F(Held, WritersRefuseValuesThePackingDidNotReturn)
{
    qortest::PackOut wrong = p;
    wrong.lastSegment += 1;
    const std::string out = files.Out("x.bin");
    EXPECT_EQ(qortest::WriteStream(wrong, out, 1), -15);
    EXPECT_EQ(qortest::WriteStripped(wrong, out, 0), -15);
    EXPECT_EQ(qortest::WriteTke(wrong, out), -15);
    wrong = p;
    wrong.programPulse = 0;
    EXPECT_EQ(qortest::WriteStream(wrong, out, 1), -15);
    EXPECT_FALSE(std::filesystem::exists(out));
    // Values a writer does not use are not compared.
    wrong = p;
    // The stripper still succeeds here, which also shows that the refused TKE write above did not
    // release the packing.
    wrong.longestSegment = 1;
    EXPECT_EQ(qortest::WriteStripped(wrong, out, 0), 0);
}

TEST_F(Held, TkeWriterReleasesThePackingTheOthersKeepIt)
{
    EXPECT_EQ(qortest::WriteStream(p, files.Out("a.bin"), 1), 0);
    EXPECT_EQ(qortest::WriteStripped(p, files.Out("b.bin"), 1), 0);
    EXPECT_EQ(qortest::WriteTke(p, files.Out("c.tke")), 0);
    // The same values that were accepted a line earlier are now refused, as nothing is held any
    // more.
    EXPECT_EQ(qortest::WriteTke(p, files.Out("d.tke")), -15);
    EXPECT_EQ(qortest::WriteStream(p, files.Out("e.bin"), 1), -15);
    EXPECT_FALSE(std::filesystem::exists(files.Out("d.tke")));
}

TEST_F(Held, AChangedListCannotChangeTheStreamWritten)
{
    ASSERT_EQ(qortest::WriteStream(p, files.Out("before.bin"), 0), 0);
    // The new list names other parts and files that do not exist, so a writer that read it again
    // would fail or write something else.
    qortest::WriteText(files.ListPath(), "6512  PV    other.jed\n1016  V    b.jed\n");
    ASSERT_EQ(qortest::WriteStripped(p, files.Out("strip.bin"), 0), 0);
    ASSERT_EQ(qortest::WriteStream(p, files.Out("after.bin"), 0), 0);
    EXPECT_EQ(qortest::ReadBytes(files.Out("before.bin")), qortest::ReadBytes(files.Out("after.bin")));
    // Calls qorbinary directly to pass the path of the changed list, where WriteTke passes a fixed
    // name. It comes after the stream writes because it releases the packing. The check inside is
    // an EXPECT because a fatal assertion cannot be used in a lambda that returns a value.
    const Bytes tke = [&] {
        std::string list = files.ListPath();
        std::string out = files.Out("a.tke");
        EXPECT_EQ(qorbinary(list.data(), out.data(), p.lastSegment, p.erasePulse, p.programPulse, p.lastDevice,
                            p.longestSegment, p.headerSegments, 1),
                  0);
        return qortest::ReadBytes(out);
    }();
    const qortest::DecodedTke decoded = qortest::DecodeTke(tke);
    ASSERT_FALSE(decoded.ops.empty());
    EXPECT_EQ(decoded.ops[0].bits, qortest::Lsb(112, 8)) << "still the packed Nesko part";
}

TEST_F(Held, FailedPackingLeavesNothingToWrite)
{
    // The failed packing belongs to another chain, yet it drops the one made in SetUp: the library
    // holds one packing at a time, whatever ChainFiles object started it.
    qortest::ChainFiles other;
    other.Add("9999", "PV", "x.jed");
    ASSERT_EQ(other.Pack().result, -16);
    EXPECT_EQ(qortest::WriteStream(p, files.Out("a.bin"), 1), -15);
}

TEST_F(Held, UncreatableOutputIsNotFound)
{
    EXPECT_EQ(qortest::WriteStream(p, files.Out("missing/dir/a.bin"), 1), -8);
    // Expects -8 again and not -15: the failed stream write must leave the packing held.
    EXPECT_EQ(qortest::WriteTke(p, files.Out("missing/dir/a.tke")), -8);
}

TEST_F(Held, WritingReplacesAnOlderFileWhole)
{
    const std::string out = files.Out("STREAM.tke");
    // If bytes of the older file stayed behind the new ones, the trailer would not be found at the
    // end.
    qortest::WriteText(out, std::string(100000, 'x'));
    ASSERT_EQ(qortest::WriteTke(p, out), 0);
    const Bytes tke = qortest::ReadBytes(out);
    EXPECT_TRUE(qortest::DecodeTke(tke).trailerOk);
    // No file with .tmp in its path may be left beside the output.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(out).parent_path()))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST(NoPacking, WritersRefuseBeforeAnyPacking)
{
    qortest::TempDir dir;
    // The values follow the declaration order of PackOut, where headerSegments comes before
    // longestSegment, so the 9 is headerSegments.
    const qortest::PackOut none{0, 0, 0, 0, 0, 9, 0};
    // Another test's packing may be held: release it the documented way.
    char list[] = "x";
    char out[] = "/nonexistent/x";
    // The result is ignored because it depends on what earlier tests left held.
    qorbinary(list, out, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(qortest::WriteStream(none, dir.File("a"), 0), -15);
    EXPECT_EQ(qortest::WriteStripped(none, dir.File("a"), 0), -15);
    EXPECT_EQ(qortest::WriteTke(none, dir.File("a")), -15);
}

TEST(StrippedStream, DifferentPartsCannotBeStripped)
{
    qortest::ChainFiles files;
    const std::string jed = files.Fuses("n.jed", {qortest::RandomBits(219, 12), "", 0, 0});
    files.Add("N16", "PV", jed);
    // The same fuse file serves both part codes, and packing accepts the mixed chain; only the
    // stripper needs equal parts.
    files.Add("N20", "PV", jed);
    const qortest::PackOut p = files.Pack();
    ASSERT_EQ(p.result, 0);
    EXPECT_EQ(qortest::WriteStripped(p, files.Out("s.bin"), 0), -17);
    EXPECT_FALSE(std::filesystem::exists(files.Out("s.bin")));
}

TEST(StrippedStream, SamePartsGiveTheirIdentificationAndRows)
{
    qortest::ChainFiles files;
    // 15360 fuses are 192 rows of 80 bits, and the U field below has the length of one more row.
    const qortest::Bits fuses = qortest::RandomBits(15360, 13);
    const std::string jed = files.Fuses("a.jed", {fuses, std::string(80, '0'), 0, 0});
    files.Add("1016", "PV", jed);
    files.Add("1016", "PV", jed);
    const qortest::PackOut p = files.Pack();
    ASSERT_EQ(p.result, 0);
    const std::string out = files.Out("s.bin");
    ASSERT_EQ(qortest::WriteStripped(p, out, 0), 0);
    const Bytes s = qortest::ReadBytes(out);
    ASSERT_GE(s.size(), 11u);
    // w is two rows of 80 bits; the UES row has the same length; N / 6 + 0x2000.
    const unsigned type = (s[5] << 8) | s[6];
    // The division is integral: 1159 / 6 = 193, so the field holds 0x20C1.
    EXPECT_EQ(type, static_cast<unsigned>((1168 - 9) / 6 + 0x2000));
    EXPECT_EQ((s[7] << 8) | s[8], 160);
    // Eight identification bits for each of the two devices.
    EXPECT_EQ((s[9] << 8) | s[10], 16);
    // Identification, 192 row steps of both devices and the UES row.
    EXPECT_EQ(s.size(), 11u + (16 + 193 * 160) / 8);
    // Each device's identification is 1, sent lowest bit first and packed from the top bit down,
    // hence 0x80.
    EXPECT_EQ(s[11], 0x80);
    EXPECT_EQ(s[12], 0x80);
}

// Fourteen parts of 4688-bit rows make data slots too long for the 16-bit
// length fields of the stream files; TKE lengths have four bytes.
TEST(FieldWidths, ValuesTooWideForTheStreamFileAreRefused)
{
    qortest::ChainFiles files;
    const std::string jed = files.Fuses("big.jed", {qortest::RandomBits(464112, 14), "", 0, 0});
    // 14 * 4688 = 65632 bits just exceed 65535; thirteen parts, with 60944, would still fit.
    for (int i = 0; i < 14; ++i)
        files.Add("6512", "V", jed);
    const qortest::PackOut p = files.Pack();
    ASSERT_EQ(p.result, 0);
    EXPECT_GT(p.longestSegment, 65535u);
    EXPECT_EQ(qortest::WriteStream(p, files.Out("a.bin"), 0), -17);
    EXPECT_EQ(qortest::WriteStripped(p, files.Out("b.bin"), 0), -17);
    EXPECT_FALSE(std::filesystem::exists(files.Out("a.bin")));
    EXPECT_FALSE(std::filesystem::exists(files.Out("b.bin")));
    // Both refusals leave the packing held, so the TKE writer can still use it; it goes last
    // because it releases it.
    EXPECT_EQ(qortest::WriteTke(p, files.Out("c.tke")), 0);
}

} // namespace
