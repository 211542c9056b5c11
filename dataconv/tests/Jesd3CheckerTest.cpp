// The JESD3 checker that the tests judge written JEDEC files by, on files
// that other tools wrote and on damaged copies of the example's file: a
// checker that passed everything would let every such test pass.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dataconv/tests/TestSupport.h"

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
    };
    const Case cases[] = {
        {"galette_GAL16V8_reg.jed", 2194},
        {"galette_GAL22V10_reg.jed", 5892},
        {"galette_GAL20RA10_rst.jed", 3274},
        {"galette_security_bit.jed", 2194},
        {"prjbureau_ATF1504AS_template.jed", 34192}, // the dummy transmission sum
    };
    for (const Case& c : cases) {
        const jedtest::Jesd3File r = jedtest::CheckJesd3(jedtest::ReadFile(kTestData + "/" + c.file));
        EXPECT_EQ(r.error, "") << c.file;
        EXPECT_EQ(r.fuses.size(), c.fuses) << c.file;
    }
}

TEST(Jesd3Checker, TheExampleFileCarriesItsFuseChecksum)
{
    const jedtest::Jesd3File r = jedtest::CheckJesd3(jedtest::ReadFile(kExampleJedec));
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.fuses.size(), 256u);
    // Row 0 of the file starts 00000001: fuse 7 is the first one set.
    EXPECT_EQ(r.fuses[6], 0);
    EXPECT_EQ(r.fuses[7], 1);
    EXPECT_EQ(r.c, 0x1276);
}

TEST(Jesd3Checker, RefusesDamagedFiles)
{
    const std::string good = jedtest::ReadFile(kExampleJedec);
    struct Case {
        const char* name;
        std::string from;
        std::string to;
        const char* error;
    };
    const Case cases[] = {
        // Fuses 6 and 7 swapped: the same characters, so only the fuse
        // checksum can see it.
        {"fuses swapped", "00000001001000110100010101100111", "00000010001000110100010101100111",
         "C field differs from the fuses"},
        {"note changed", "Tarkon example", "Tarkon Example", "transmission checksum"},
        {"fuse count short", "QF256*", "QF255*", "fuse list past QF"},
        {"fuses left out", "QF256*\r\nQP8*\r\nF0*", "QF264*\r\nQP8*", "set by no field"},
        {"no STX", std::string(1, '\x02'), "", "no STX"},
        {"bad fuse state", "00000000000000000000000000000000", "0000000000000000000000000000000x", "bad digit"},
    };
    for (const Case& c : cases) {
        std::string text = good;
        const std::size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.name;
        text.replace(at, c.from.size(), c.to);
        // Past the transmission sum where the damage is not the sum's to see.
        const bool sumCase = std::string(c.name) == "note changed";
        const jedtest::Jesd3File r = jedtest::CheckJesd3(text, sumCase);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
    }
}

} // namespace
