#include <gtest/gtest.h>

#include "programs/tarkon/generators/bsdl/ScanPattern.h"

namespace {

struct Case {
    const char* line;
    const char* pattern;
    int result;
    std::vector<std::string> fields;
};

TEST(ScanLine, ReadsFieldsAsTheLibraryScanDoes)
{
    const Case cases[] = {
        {"NOTE PINS DATA(0) : 7 : out*", "NOTE PINS %[^':'] : %[^':'] : %[^'*']*", 3, {"DATA(0) ", "7 ", "out"}},
        {"NOTE LVDS_rx0_P 9*", "NOTE LVDS_%[^'PN']%s %[^'*']", 3, {"rx0_", "P", "9"}},
        {"NOTE", "NOTE %s %s", -1, {}},
        {"NOTE DESIGN", "NOTE %s %s", 1, {"DESIGN"}},
        {"", "CONSTANT %s : PIN_MAP_STRING :=", -1, {}},
        {"CONSTANT SIM24 : PIN_MAP_STRING :=", "CONSTANT %s : PIN_MAP_STRING :=", 1, {"SIM24"}},
        {"ATTRIBUTE X", "CONSTANT %s", 0, {}},
        {"\"TDI   : 1, \" &", "\"%[^':']: %[^',']", 2, {"TDI   ", "1"}},
        {"\"NC    : 24\";", "\"%[^':;,)\"']: %[^'\";,(']\"%[^'&,\"']", 3, {"NC    ", "24", ";"}},
        {"TDI    : in      bit;", "%[^':']: %s %[^';']%s", 4, {"TDI    ", "in", "bit", ";"}},
        {"NC     : linkage bit", "%[^':']: %s %[^';']%s", 3, {"NC     ", "linkage", "bit"}},
        {"-- * IMPORTANT NOTICE *", "-- * %s *", 1, {"IMPORTANT"}},
        {"100%", "100%%", 0, {}},
        {"x", "%[]x]", 1, {"x"}},
        {"abc", "%d", 0, {}},
    };
    // A vector used scan after scan holds only the last scan's fields.
    std::vector<std::string> reused = {"left", "over", "from", "an earlier scan", "x"};
    for (const Case& c : cases) {
        std::vector<std::string> fields;
        EXPECT_EQ(appbsdl::ScanLine(c.line, c.pattern, fields), c.result) << c.line << " / " << c.pattern;
        EXPECT_EQ(fields, c.fields) << c.line << " / " << c.pattern;
        EXPECT_EQ(appbsdl::ScanLine(c.line, c.pattern, reused), c.result) << c.line << " / " << c.pattern;
        EXPECT_EQ(reused, c.fields) << c.line << " / " << c.pattern;
        EXPECT_EQ(appbsdl::Matches(c.line, c.pattern), c.result >= 1 || c.result == -1) << c.line << " / " << c.pattern;
    }
}

TEST(ScanLine, AnEmptyLineMatchesEveryPattern)
{
    EXPECT_TRUE(appbsdl::Matches("", "PORT %s"));
    EXPECT_TRUE(appbsdl::Matches("PORT", "PORT %s"));
    EXPECT_TRUE(appbsdl::Matches("PORT (", "PORT %s"));
    EXPECT_FALSE(appbsdl::Matches("USE STD;", "PORT %s"));
}

} // namespace
