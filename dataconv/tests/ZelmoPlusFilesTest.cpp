/*
 * Splits a combined JEDEC file into a main part and a flash part, merges the parts again, and
 * compares the results with what CheckJesd3 reads from the files on disk. Each test works in its
 * own temporary folder, and the merge step takes the files that the split before it wrote. Beyond
 * the plain round trip, the tests cover a device set up without flash or user bits, and the error
 * codes of failing calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "dataconv/jedec/JedCodec.h"
#include "dataconv/tests/TestSupport.h"

namespace {

using jedtest::Data;

TEST(ZelmoPlusFiles, SplitThenMergeRestoresTheFuses)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    auto combined = db.Get("ZP416");
    auto main = db.Get("ZP416M");
    auto flash = db.Get("ZP416F");
    const std::string m = dir / "main.jed", f = dir / "flash.jed", out = dir / "merged.jed";
    // Fatal on failure, because everything below reads the two files this call writes.
    ASSERT_EQ(SplitZelmoPlusJedecFiles(Data("zelmoplus.jed").c_str(), m.c_str(), f.c_str(), combined.get(), "Me"), 0);
    const jedtest::Jesd3File original = jedtest::CheckJesd3(jedtest::ReadFile(Data("zelmoplus.jed")));
    const jedtest::Jesd3File mainFile = jedtest::CheckJesd3(jedtest::ReadFile(m));
    const jedtest::Jesd3File flashFile = jedtest::CheckJesd3(jedtest::ReadFile(f));
    // Both parts must parse before their fields count for anything; the at('U') calls below throw
    // when the field is absent.
    ASSERT_EQ(mainFile.error, "");
    ASSERT_EQ(flashFile.error, "");
    EXPECT_EQ(mainFile.qf, 256);
    EXPECT_EQ(flashFile.qf, 160);
    // Order matters here: the 256 main fuses come first and the 160 flash fuses follow, together
    // the 416 of the combined file.
    EXPECT_EQ(jedtest::Bits(mainFile.fuses) + jedtest::Bits(flashFile.fuses), jedtest::Bits(original.fuses));
    EXPECT_EQ(mainFile.bitFields.at('U'), original.bitFields.at('U'));
    EXPECT_EQ(mainFile.g, 3);
    EXPECT_EQ(VerifyJEDECfile(m.c_str(), main.get(), 1), 0);
    EXPECT_EQ(VerifyJEDECfile(f.c_str(), flash.get(), 1), 0);

    ASSERT_EQ(MergeZelmoPlusJedecFiles(m.c_str(), main.get(), f.c_str(), flash.get(), out.c_str(), combined.get(), "Me",
                                       "", "", ""),
              0);
    const jedtest::Jesd3File merged = jedtest::CheckJesd3(jedtest::ReadFile(out));
    ASSERT_EQ(merged.error, "");
    EXPECT_EQ(jedtest::Bits(merged.fuses), jedtest::Bits(original.fuses));
    EXPECT_EQ(merged.c, original.c);
    EXPECT_EQ(merged.bitFields.at('U'), original.bitFields.at('U'));
    EXPECT_EQ(merged.g, 1); // G3 merges as security 1
    EXPECT_EQ(fnJEDFileCompare(out.c_str(), Data("zelmoplus.jed").c_str(), (dir / "r.txt").c_str()), 0);
}

TEST(ZelmoPlusFiles, PartsWithoutUserFlashOrSignature)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    auto d = db.Get("ZP416");
    // These three settings describe a device whose 256 fuses are all main array, so the split has
    // nothing to put in the flash file.
    d->SetERow(0);
    d->SetFuseNumber(256);
    d->SetjtagLogicalUESLength(0);
    // The main-array fuses of the platform-manager file as a file of their own.
    std::string text = jedtest::ReadFile(Data("zelmoplus.jed"));
    const jedtest::Jesd3File original = jedtest::CheckJesd3(text);
    std::string fuses = jedtest::Bits(original.fuses).substr(0, 256);
    // Fuse checksum as JEDEC files carry it: eight fuses to a byte, the first in bit 0, bytes
    // summed modulo 65536. With only fuses 0 and 9 set the sum is 1 + 2 = 3, written C0003.
    unsigned sum = 0;
    for (std::size_t k = 0; k < fuses.size(); ++k)
        if (fuses[k] == '1')
            sum += 1u << (k % 8);
    char c[16];
    std::snprintf(c, sizeof c, "C%04X*", sum & 0xFFFF);
    // "\x03" and "0000" are separate literals because a hex escape swallows every hex digit after
    // it.
    jedtest::WriteFile(dir / "in.jed", std::string("\x02x*QF256*G2*F0*L0 ") + fuses + "*" + c + "\x03" + "0000");
    const std::string m = dir / "m.jed", f = dir / "f.jed";
    ASSERT_EQ(SplitZelmoPlusJedecFiles((dir / "in.jed").c_str(), m.c_str(), f.c_str(), d.get(), nullptr), 0);
    const jedtest::Jesd3File flash = jedtest::CheckJesd3(jedtest::ReadFile(f));
    ASSERT_EQ(flash.error, "");
    // The flash file is still written and well formed, only with no fuses, a zero checksum and no
    // U field.
    EXPECT_EQ(flash.qf, 0);
    EXPECT_EQ(flash.c, 0);
    EXPECT_EQ(flash.bitFields.count('U'), 0u);
    EXPECT_EQ(jedtest::CheckJesd3(jedtest::ReadFile(m)).g, 2);
    // A merge of G2 parts gives security 0.
    auto main = db.Get("ZP416M");
    main->SetjtagLogicalUESLength(0);
    main->SetPhysicalUESLength(0);
    auto flashDevice = db.Get("ZP416F");
    auto combined = db.Get("ZP416");
    const std::string f2 = dir / "f2.jed";
    // F1 sets the default to 1 and L0 clears just fuse 0, so the other 159 fuses are 1.
    jedtest::WriteFile(f2, std::string("\x02y*QF160*F1*L0 0*\x03") + "0000");
    ASSERT_EQ(MergeZelmoPlusJedecFiles(m.c_str(), main.get(), f2.c_str(), flashDevice.get(), (dir / "o.jed").c_str(),
                                       combined.get(), nullptr, "", "", ""),
              0);
    EXPECT_EQ(jedtest::CheckJesd3(jedtest::ReadFile(dir / "o.jed")).g, 0);
}

TEST(ZelmoPlusFiles, FailuresWriteNothing)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    auto d = db.Get("ZP416");
    const std::string m = dir / "m.jed";
    // The folder "no" does not exist, so the flash file cannot be created; the main file must not
    // be left behind either.
    EXPECT_EQ(SplitZelmoPlusJedecFiles(Data("zelmoplus.jed").c_str(), m.c_str(), (dir / "no/f.jed").c_str(), d.get(),
                                       nullptr),
              kJedFileError);
    EXPECT_FALSE(std::filesystem::exists(m));
    EXPECT_EQ(SplitZelmoPlusJedecFiles(Data("plain.jed").c_str(), m.c_str(), (dir / "f.jed").c_str(), d.get(), nullptr),
              kJedFileError);
    EXPECT_EQ(
        SplitZelmoPlusJedecFiles(Data("zelmoplus.jed").c_str(), m.c_str(), (dir / "f.jed").c_str(), nullptr, nullptr),
        kJedNullArgument);
    // Checked after all three failed splits, so a leftover of either output from any of them
    // shows.
    EXPECT_TRUE(dir.Files().empty());
    EXPECT_EQ(MergeZelmoPlusJedecFiles("", d.get(), "", d.get(), m.c_str(), d.get(), nullptr, "", "", ""),
              kJedFileError);
    // Same empty paths as the call before, but the null device is reported ahead of the unreadable
    // files.
    EXPECT_EQ(MergeZelmoPlusJedecFiles("", nullptr, "", d.get(), m.c_str(), d.get(), nullptr, "", "", ""),
              kJedNullArgument);
}

} // namespace
