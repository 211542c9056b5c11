// The JESD3 checker of the end-to-end tests, on JEDEC files that other
// tools wrote and on damaged copies of the example's file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "programs/tarkon/shell/startup/tests/Jesd3Checker.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

const std::string kTestData = std::string(TARKON_TESTDATA_DIR) + "/jedec";
const std::string kExampleJedec = std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed";

TEST(Jesd3Checker, AcceptsTheFilesOfOtherTools)
{
    if (!std::filesystem::is_directory(kTestData))
        GTEST_SKIP() << "no third-party JEDEC files at " << kTestData;
    struct Case {
        const char* file;
        std::size_t fuses;
        // False for a file that carries 0000 after ETX, where the checker skips the comparison.
        bool realTransmissionSum;
    };
    const Case cases[] = {
        {"galette_GAL16V8_reg.jed", 2194, true},
        {"galette_GAL22V10_reg.jed", 5892, true},
        {"galette_GAL20RA10_rst.jed", 3274, true},
        {"galette_security_bit.jed", 2194, true},
        {"prjbureau_ATF1504AS_template.jed", 34192, false},
    };
    for (const Case& c : cases) {
        const jesd3check::Report r = jesd3check::CheckFile(kTestData + "/" + c.file);
        // EXPECT rather than ASSERT, so one refused file doesn't keep the remaining ones from
        // being checked.
        EXPECT_TRUE(r.ok) << c.file << ": " << r.problem;
        EXPECT_EQ(r.fuses.size(), c.fuses) << c.file;
        // Must stop the test here, since the next line dereferences the optional.
        ASSERT_TRUE(r.transmissionChecksum.has_value()) << c.file;
        EXPECT_EQ(*r.transmissionChecksum != 0, c.realTransmissionSum) << c.file;
    }
}

TEST(Jesd3Checker, TheExampleFileCarriesBothSums)
{
    const jesd3check::Report r = jesd3check::CheckFile(kExampleJedec);
    ASSERT_TRUE(r.ok) << r.problem;
    // Guards the indexing below, which would run out of bounds on a shorter list.
    ASSERT_EQ(r.fuses.size(), 256u);
    // Row 0 of the file starts 00000001: fuse 7 is the first one set.
    EXPECT_EQ(r.fuses[6], 0);
    EXPECT_EQ(r.fuses[7], 1);
    // Comparing with an optional also fails when the field is absent, so this proves that the file
    // really holds a C field.
    EXPECT_EQ(r.fuseChecksum, std::optional<std::uint16_t>(0x1276));
    EXPECT_EQ(r.transmissionChecksum, std::optional<std::uint16_t>(0x63E7));
}

TEST(Jesd3Checker, RefusesDamagedFiles)
{
    const std::string good = shelltest::ReadText(kExampleJedec);
    struct Case {
        const char* name;
        std::string from;
        std::string to;
        const char* problem;
    };
    // Most edits change the transmission sum as well, yet the expected text names the fuse
    // problem, because Check compares that sum last. Changing the order of its steps would break
    // these cases. In the first one, a set bit moves from weight 128 to 64, so the fuse sum drops
    // by 64. In the second, 'e' to 'E' lowers only the character sum, by 32.
    const Case cases[] = {
        // Fuses 6 and 7 swapped: the same characters, so only the fuse
        // checksum can see it.
        {"fuses swapped", "00000001001000110100010101100111", "00000010001000110100010101100111",
         "fuse checksum mismatch"},
        {"note changed", "Tarkon example", "Tarkon Example", "transmission checksum mismatch"},
        {"fuse count short", "QF256*", "QF255*", "past the QF count"},
        {"fuses left out", "QF256*\r\nQP8*\r\nF0*", "QF264*\r\nQP8*", "given neither by F nor by L or K"},
        {"no STX", std::string(1, '\x02'), "", "no STX"},
        {"bad fuse state", "00000000000000000000000000000000", "0000000000000000000000000000000x", "bad fuse state"},
        {"bad C field", "C1276*", "C12G6*", "C field must be four hexadecimal digits"},
    };
    for (const Case& c : cases) {
        std::string text = good;
        const std::size_t at = text.find(c.from);
        // Without this, an edit that no longer matches the example would leave nothing damaged to
        // test.
        ASSERT_NE(at, std::string::npos) << c.name;
        text.replace(at, c.from.size(), c.to);
        const jesd3check::Report r = jesd3check::Check(text);
        EXPECT_FALSE(r.ok) << c.name;
        // Matches a part of the message, since some messages also carry a fuse number or the
        // offending character.
        EXPECT_NE(r.problem.find(c.problem), std::string::npos) << c.name << ": " << r.problem;
    }
}

TEST(Jesd3Checker, TheFuseChecksumAddsBytesWithFuseZeroLowest)
{
    // Fuses 0 and 9 set: bytes 0x01 and 0x02; a last short byte is padded.
    std::vector<std::uint8_t> fuses(10, 0);
    fuses[0] = 1;
    fuses[9] = 1;
    EXPECT_EQ(jesd3check::FuseChecksum(fuses), 0x0003);
    // 300 bytes of 0xFF add up to 76500, past 16 bits, so the expected result wraps to 76500 -
    // 65536 = 10964.
    EXPECT_EQ(jesd3check::FuseChecksum(std::vector<std::uint8_t>(8 * 300, 1)), static_cast<std::uint16_t>(255 * 300));
}

} // namespace
