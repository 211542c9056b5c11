// The words SVF statements take, as the players and the converters check
// them: what is SVF passes, what only looks like it does not.

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "base/SvfStatements.h"

namespace {

TEST(SvfWords, NumbersAreSvfsOwnForm)
{
    // A count is a number without a minus sign, so "-5" is a number only. Digits on one side of
    // the point are enough ("5." and ".5"), but an exponent mark needs digits after it. "0x10",
    // "inf" and "nan" are refused although strtod would take them.
    const struct {
        std::string_view word;
        bool number;
        bool count;
    } cases[] = {
        {"100", true, true},      {"1.0E-2", true, true}, {"5.00E+07", true, true}, {".5", true, true},
        {"5.", true, true},       {"+3", true, true},     {"1e6", true, true},      {"-5", true, false},
        {"-1.0E-3", true, false}, {"", false, false},     {"-", false, false},      {".", false, false},
        {"1E", false, false},     {"1E+", false, false},  {"abc", false, false},    {"5x", false, false},
        {"0x10", false, false},   {"inf", false, false},  {"nan", false, false},    {"1 0", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bkit::IsSvfNumber(c.word), c.number) << c.word;
        EXPECT_EQ(bkit::IsSvfCount(c.word), c.count) << c.word;
    }
}

TEST(SvfWords, StatesModesAndVectors)
{
    // Case doesn't matter, even mixed within a word.
    for (std::string_view state : {"RESET", "idle", "DrShift", "IREXIT2", "DRUPDATE"})
        EXPECT_TRUE(bkit::IsSvfStateName(state)) << state;
    // Only whole names count: a trailing semicolon isn't stripped, and "PAUSE" without its DR or
    // IR is no state.
    for (std::string_view word : {"FOO", "SHIFTDR", "IDLE;", "", "PAUSE"})
        EXPECT_FALSE(bkit::IsSvfStateName(word)) << word;
    for (std::string_view mode : {"ON", "off", "Z", "ABSENT"})
        EXPECT_TRUE(bkit::IsSvfTrstMode(mode)) << mode;
    for (std::string_view word : {"MAYBE", "HIGH", "", "ONN"})
        EXPECT_FALSE(bkit::IsSvfTrstMode(word)) << word;
    EXPECT_TRUE(bkit::IsSvfPioVector("HLUDXZ"));
    EXPECT_TRUE(bkit::IsSvfPioVector("hlx"));
    // One character outside the set, a blank or comma included, refuses the whole vector, and so
    // does an empty one.
    for (std::string_view vector : {"HLQ2", "H X", "", "H,L"})
        EXPECT_FALSE(bkit::IsSvfPioVector(vector)) << vector;
}

TEST(SvfWords, FrequencyIsNoneOrHertz)
{
    // No words at all is valid. Otherwise a number that isn't negative comes first, with HZ
    // optional, either as a word of its own or joined on as in "1E6HZ"; a unit alone or a third
    // word is refused.
    const struct {
        std::vector<std::string_view> words;
        bool frequency;
    } cases[] = {
        {{}, true},
        {{"1E6", "HZ"}, true},
        {{"1E6", "hz"}, true},
        {{"500"}, true},
        {{"1E6HZ"}, true},
        {{"xyz", "HZ"}, false},
        {{"-5", "HZ"}, false},
        {{"1E6", "MHZ"}, false},
        {{"1E6", "HZ", "HZ"}, false},
        {{"HZ"}, false},
    };
    for (const auto& c : cases) {
        // Joins the words so that a failure names its case.
        std::string said;
        for (std::string_view w : c.words)
            said += std::string(w) + " ";
        // For the case without words data() may be null, with a size of 0.
        EXPECT_EQ(bkit::IsSvfFrequencyWords(c.words.data(), c.words.size()), c.frequency) << said;
    }
}

} // namespace
