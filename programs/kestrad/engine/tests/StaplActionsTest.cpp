// The action names a STAPL file offers as the operations of a STAPL device.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "programs/kestrad/engine/StaplActions.h"

namespace {

struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> actions;
};

// A name runs from the word ACTION to the equals sign, without the blanks around it and in upper
// case. Without an equals sign after the word there is no name, even when one stands before it, as
// in the row with X = 1. The rows also mix CRLF, LF and a last line with no end.
const Case cases[] = {
    {"BlanksAroundTheName", "ACTION PROGRAM = L0;\r\nACTION VERIFY = L1;\r\n", {"PROGRAM", "VERIFY"}},
    {"NoBlankBeforeEquals", "ACTION PROGRAM= L0;\nACTION VERIFY=L1;\n", {"PROGRAM", "VERIFY"}},
    {"LowerCaseIsUpperCased", "action erase = l2;\n", {"ERASE"}},
    {"ALineWithoutEqualsNamesNothing", "ACTION\nNOTE \"ACTION\";\n", {}},
    {"EqualsBeforeTheWordOnly", "X = 1; ACTION\n", {}},
    {"LastLineWithoutLineEnd", "ACTION READ_USERCODE = L25, L27;", {"READ_USERCODE"}},
};

class StaplActionNamesCases : public ::testing::TestWithParam<Case> {};

TEST_P(StaplActionNamesCases, GivesTheNamesInOrder)
{
    EXPECT_EQ(kestrad::StaplActionNames(GetParam().text), GetParam().actions);
}

INSTANTIATE_TEST_SUITE_P(Texts, StaplActionNamesCases, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StaplActions, ALineLongerThanThreeThousandCharactersIsReadWhole)
{
    // The name alone has 3500 characters, so a cut at three thousand would show in its size.
    const std::string text = "ACTION " + std::string(3500, 'A') + " = L0;\n";
    const std::vector<std::string> actions = kestrad::StaplActionNames(text);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].size(), 3500u);
}

TEST(StaplActions, AMissingFileCannotBeRead)
{
    // The entry shows that a failed read leaves the caller's list as it was.
    std::vector<std::string> actions{"kept"};
    EXPECT_FALSE(kestrad::ReadStaplActions("/nonexistent/x.jam", actions));
    EXPECT_EQ(actions, std::vector<std::string>{"kept"});
}

TEST(StaplActions, TheRecoveryProgramOffersItsSixActions)
{
    const std::string path = std::string(TARKON_TESTDATA_DIR) + "/stapl/aero-rtf-recovery.jam";
    // The file need not be there; the test is then skipped and does not fail.
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "third-party STAPL file absent: " << path;
    std::vector<std::string> actions;
    ASSERT_TRUE(kestrad::ReadStaplActions(path, actions));
    // Comparing whole vectors checks the order as well as the names.
    EXPECT_EQ(actions,
              (std::vector<std::string>{"PROGRAM", "BLANKCHECK", "VERIFY", "ERASE", "READ_USERCODE", "CHECK_IDCODE"}));
}

} // namespace
