#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/tests/SpecialFiles.h"
#include "platform/system/Settings.h"
#include "platform/system/tests/ScopedEnv.h"

namespace {

using platform::test::ScopedEnv;

TEST(Settings, UserFileLiesUnderTheConfigurationDirectory)
{
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/srv/conf");
        ScopedEnv home("HOME", "/home/u");
        EXPECT_EQ(platform::Settings::UserFile(), "/srv/conf/tarkon/Tarkon.ini");
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "relative/conf"); // not absolute: ignored
        ScopedEnv home("HOME", "/home/u");
        EXPECT_EQ(platform::Settings::UserFile("Other.ini"), "/home/u/.config/tarkon/Other.ini");
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
        ScopedEnv home("HOME", nullptr);
        EXPECT_EQ(platform::Settings::UserFile(), "");
        EXPECT_FALSE(platform::Settings::ForUser().Has("any", "key"));
    }
}

TEST(Settings, ReadsSectionsAndTypedValuesWithDefaults)
{
    platform::Settings s;
    s.Parse("; comment\r\n"
            "top=outside\r\n"
            "[Cable]\r\n"
            "  Port = LPT1  \r\n"
            "Speed=0x20\r\n"
            "Delay=010\r\n"
            "Negative=-5\r\n"
            "Big=99999999999\r\n"
            "On=Yes\r\n"
            "Off=off\r\n"
            "Ratio=2.5\r\n"
            "Junk=12abc\r\n"
            "# another comment\n"
            "port=second\n"
            "[ cable ]\n"
            "Extra=1\n"
            "novalue\n");
    EXPECT_EQ(s.Get("", "top", ""), "outside");
    EXPECT_EQ(s.Get("cable", "PORT", ""), "LPT1"); // names are case-blind; the first key holds
    EXPECT_EQ(s.Get<int>("Cable", "Speed", 0), 32);
    EXPECT_EQ(s.Get<int>("Cable", "Delay", 0), 10); // a leading zero is still decimal
    EXPECT_EQ(s.Get<int>("Cable", "Negative", 0), -5);
    EXPECT_EQ(s.Get<unsigned>("Cable", "Negative", 7u), 7u);
    EXPECT_EQ(s.Get<int>("Cable", "Big", 3), 3);
    EXPECT_EQ(s.Get<std::int64_t>("Cable", "Big", 3), 99999999999);
    EXPECT_TRUE(s.Get<bool>("Cable", "On", false));
    EXPECT_FALSE(s.Get<bool>("Cable", "Off", true));
    EXPECT_TRUE(s.Get<bool>("Cable", "Port", true)); // not a truth value: the default
    EXPECT_DOUBLE_EQ(s.Get<double>("Cable", "Ratio", 0.0), 2.5);
    EXPECT_EQ(s.Get<int>("Cable", "Junk", -1), -1);
    EXPECT_EQ(s.Get<int>("Cable", "Extra", 0), 1);
    EXPECT_EQ(s.Get<int>("Cable", "Missing", 42), 42);
    EXPECT_FALSE(s.Has("Cable", "novalue"));
    EXPECT_EQ(s.Get("Other", "Port", "none"), "none");
}

TEST(Settings, AMissingFileIsEmpty)
{
    platform::Settings s;
    s.Parse("[a]\nb=1\n");
    EXPECT_FALSE(s.Load("/nonexistent/dir/Tarkon.ini"));
    EXPECT_FALSE(s.Has("a", "b"));
}

TEST(Settings, NumbersAreTheWholeTextInAnyLocale)
{
    struct Case {
        const char* text;
        std::optional<std::int64_t> asSigned;
        std::optional<std::uint64_t> asUnsigned;
        std::optional<double> asDouble;
    };
    const Case cases[] = {
        {"12", 12, 12u, 12.0},
        {"-7", -7, std::nullopt, -7.0},
        {"+3", 3, 3u, 3.0},
        {"0x1F", 31, 31u, std::nullopt},
        {" 5", std::nullopt, std::nullopt, std::nullopt},
        {" -5", std::nullopt, std::nullopt, std::nullopt},
        {"5 ", std::nullopt, std::nullopt, std::nullopt},
        {"2.5", std::nullopt, std::nullopt, 2.5},
        {"1e3", std::nullopt, std::nullopt, 1000.0},
        {"inf", std::nullopt, std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt, std::nullopt},
        {"+-1", std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::Settings::ParseSigned(c.text), c.asSigned) << "[" << c.text << "]";
        EXPECT_EQ(platform::Settings::ParseUnsigned(c.text), c.asUnsigned) << "[" << c.text << "]";
        EXPECT_EQ(platform::Settings::ParseDouble(c.text), c.asDouble) << "[" << c.text << "]";
    }

    platform::Settings s;
    s.Parse("[n]\nhuge=1e300\nsmall=0.5\n");
    EXPECT_FLOAT_EQ(s.Get<float>("n", "huge", 1.5f), 1.5f); // beyond a float: the default
    EXPECT_FLOAT_EQ(s.Get<float>("n", "small", 1.5f), 0.5f);
    EXPECT_DOUBLE_EQ(s.Get<double>("n", "huge", 0.0), 1e300);
}

// A device or FIFO in place of the file holds no settings and is not read.
TEST(Settings, OnlyARegularFileHoldsSettings)
{
    bkittest::SpecialFiles special;
    for (const std::string& path : special.Paths()) {
        platform::Settings s;
        EXPECT_FALSE(s.Load(path)) << path;
    }
}

TEST(Settings, ADirectoryIsNoSettingsFile)
{
    platform::Settings s;
    s.Parse("[a]\nb=1\n");
    EXPECT_FALSE(s.Load(std::filesystem::temp_directory_path().string()));
    EXPECT_FALSE(s.Has("a", "b"));
}

} // namespace
