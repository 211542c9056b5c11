/*
 * Feeds JEDEC texts to ReadFuseFile and checks the fuses, the count, the signature flag and the
 * error codes that come back. ReadText turns a string into an in-memory stream, and WithChecksum
 * first fills in the checksum so that a table row fails only for the fault it is about. The stream
 * handed to the reader begins after the start-of-text character. One test reads a complete file
 * from an assembler and therefore skips to that character itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "converters/qord2i/FuseReader.h"
#include "converters/tests/QorTestSupport.h"

namespace {

using qord2i::FuseBuffer;
using qord2i::FuseFileInfo;

// unique_ptr does not call its deleter on null, so a failed open never reaches fclose.
struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct Read {
    int result = 1;
    FuseFileInfo info;
    std::unique_ptr<FuseBuffer> fuses = std::make_unique<FuseBuffer>();
};

// The text is taken by value because fmemopen wants a writable buffer, and the parameter outlives
// the stream that reads from it.
Read ReadText(std::string text)
{
    Read r;
    std::unique_ptr<std::FILE, Closer> file(fmemopen(text.data(), text.size(), "rb"));
    r.result = qord2i::ReadFuseFile(file.get(), *r.fuses, r.info);
    return r;
}

// %C% becomes the checksum of the fuses the QF field counts, a signature
// after them left out.
std::string WithChecksum(std::string text, const std::string& fuses)
{
    const size_t at = text.find("%C%");
    if (at != std::string::npos) {
        qortest::Bits summed = qortest::BitsOf(fuses);
        const size_t qf = text.find_first_of("Qq");
        // Cuts the sum down to the fuses the QF field counts: for QF8 with 12 expected fuses only
        // the first 8 are summed. The +2 steps over the letters QF, and stoul stops at the star
        // after the number. Without a QF field all the fuses are summed.
        if (qf != std::string::npos)
            summed.resize(std::min<size_t>(summed.size(), std::stoul(text.substr(qf + 2))));
        char sum[8];
        std::snprintf(sum, sizeof sum, "%04X", qortest::JedecChecksum(summed));
        text.replace(at, 3, sum);
    }
    return text;
}

// count and fuses are compared only when result is 0, but ues is checked for failures as well. A
// failing row still needs fuses if its text contains %C%.
struct Case {
    const char* name;
    const char* text; // after the start-of-text character; %C% is the checksum of fuses
    const char* fuses;
    int result;
    uint32_t count;
    bool ues;
};

// The buffer limit runs through several rows: fuse 468807 is the last, so L468808 is refused at
// once, and two fuses from 468807 overrun. ChecksumCountingTheUes offers 008F, the sum over 1111
// and 0001 with the first fuse as the lowest bit; the reader wants 000F, the four QF fuses alone.
// In DefaultOnlyBeforeL an F1 after the L field comes too late to change fuses 4 to 15.
const Case kCases[] = {
    {"QfBeforeF", "x*QF16*F1*L0 0000*C%C%*\x03", "0000111111111111", 0, 16, false},
    {"FBeforeQf", "x*F1*QF16*L0 0000*C%C%*\x03", "0000111111111111", 0, 16, false},
    {"DefaultOnlyBeforeL", "*QF16*L0 0000*F1*C%C%*\x03", "0000000000000000", 0, 16, false},
    {"LowerCaseFields", "*qf4*f0*l0 1011*c%C%*\x03", "1011", 0, 4, false},
    {"UesBinary", "*QF8*F0*L0 10101010*U0110*C%C%*\x03", "101010100110", 0, 12, true},
    {"UesText", "*QF4*F0*L0 1111*UAa *C%C%*\x03", "1111" "01100001" "00100000", 0, 20, true},
    {"UesHex", "*QF4*F0*L0 1111*UH A5*C%C%*\x03", "1111" "10100101", 0, 12, true},
    {"UesBlankThenDigits", "*QF4*F0*L0 1111*U 01*C%C%*\x03", "111101", 0, 6, true},
    {"UesOtherFormGivesNoBits", "*QF4*F0*L0 1111*UX12*C%C%*\x03", "1111", 0, 4, true},
    {"ListedCountWithoutF", "*L0 101*L3 1*\x03", "1011", 0, 4, false},
    {"UesBlankThenText", "*QF4*F0*L0 1111*U A*\x03", "", -9, 0, true},
    {"UesBeforeL", "*QF4*F0*U01*L0 1111*\x03", "", -9, 0, false},
    {"UesPastBuffer", "*F0*L468800 0*QF468806*U0000*\x03", "", -9, 0, true},
    {"NoEndOfText", "*QF4*F0*L0 1111*C%C%*", "1111", -17, 0, false},
    {"NoLNoF", "*QF4*C0000*\x03", "", -17, 0, false},
    {"BadCharacterInL", "*QF4*F0*L0 1x11*\x03", "", -17, 0, false},
    {"ControlCharacterInField", "*QF4*F0*N a\x01z*L0 1111*\x03", "", -17, 0, false},
    {"LStartBeyondBuffer", "*L468808 1*\x03", "", -17, 0, false},
    {"LRunsPastBuffer", "*L468807 11*\x03", "", -10, 0, false},
    {"QfAboveBuffer", "*QF468809*F0*L0 1*\x03", "", -10, 0, false},
    {"ChecksumMismatch", "*QF4*F0*L0 1111*C0001*\x03", "", -18, 0, false},
    {"ChecksumCountingTheUes", "*QF4*F0*L0 1111*U0001*C008F*\x03", "", -18, 0, true},
    {"NoChecksumField", "*QF4*F0*L0 1000*\x03", "", -18, 0, false},
};

class FuseReaderCase : public testing::TestWithParam<Case> {};

TEST_P(FuseReaderCase, ReadsFieldsAndReportsErrors)
{
    const Case& c = GetParam();
    const Read r = ReadText(WithChecksum(c.text, c.fuses));
    ASSERT_EQ(r.result, c.result);
    // Checked before the early return, so a failing row also pins whether a U field had been taken
    // by then.
    EXPECT_EQ(r.info.hadUes, c.ues);
    if (c.result != 0)
        return;
    EXPECT_EQ(r.info.fuseCount, c.count);
    const qortest::Bits expected = qortest::BitsOf(c.fuses);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(r.fuses->Get(static_cast<uint32_t>(i)), expected[i] != 0) << "fuse " << i;
}

INSTANTIATE_TEST_SUITE_P(Fields, FuseReaderCase, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(FuseReader, UesFieldSetsTheRestOfTheBufferToOne)
{
    // The one signature bit lands in fuse 4, straight after the QF count, and everything from fuse
    // 5 to the end of the buffer becomes 1.
    const Read r = ReadText(WithChecksum("*QF4*F0*L0 0000*U0*C%C%*\x03", "00000"));
    ASSERT_EQ(r.result, 0);
    EXPECT_FALSE(r.fuses->Get(4));
    EXPECT_TRUE(r.fuses->Get(5));
    EXPECT_TRUE(r.fuses->Get(qord2i::kFuseBufferFuses - 1));
}

TEST(FuseReader, SecuritySettingComesFromTheGField)
{
    const Read r = ReadText(WithChecksum("*QF2*F0*G1*L0 01*C%C%*\x03", "01"));
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.info.security, 1);
}

TEST(FuseReader, AcceptsAnAssemblersGal22V10File)
{
    const std::string path = qortest::TestData("jedec/galette_GAL22V10_reg.jed");
    if (path.empty())
        GTEST_SKIP() << "third-party test data absent";
    std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
    ASSERT_TRUE(file);
    while (std::getc(file.get()) != 0x02) {
    }
    FuseBuffer fuses;
    FuseFileInfo info;
    EXPECT_EQ(qord2i::ReadFuseFile(file.get(), fuses, info), 0);
    // The count of 5892 is 5828 fuses plus 64 signature fuses. These lie inside the QF count and
    // come without a U field, so hadUes stays false.
    EXPECT_EQ(info.fuseCount, 5892u);
    EXPECT_FALSE(info.hadUes);
    EXPECT_EQ(info.security, 0);
}

} // namespace
