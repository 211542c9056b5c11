#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "chain/Cx0714Settings.h"
#include "platform/system/Settings.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the test's duration.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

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

TEST(CipherSettings, OverridesReplaceTheDefaultsAndBadValuesKeepThem)
{
    std::random_device rd;
    const fs::path dir = fs::temp_directory_path() / ("cipherconf-" + std::to_string(rd()));
    fs::create_directories(dir / "tarkon");
    {
        std::ofstream ini(dir / "tarkon" / "Tarkon.ini");
        ini << "[FileCipher]\n"
               "KeyRegister0=0x0123456789ABCDEF\n"
               "KeyRegister2=12\n"
               "KeyRegister3=not a number\n"
               "Taps0=31, 3\n"
               "Taps1=0,3\n"
               "Taps2=33,2\n"
               "Taps3=20,9,5,3,2,1\n"
               "Taps4=\n"
               "Taps15=17,3,2,1\n";
    }
    ScopedEnv xdg("XDG_CONFIG_HOME", dir.c_str());
    const chain::CipherConstants c = chain::ReadCipherConstants(platform::Settings::ForUser());
    const chain::CipherConstants& d = chain::kDefaultCipherConstants;
    EXPECT_EQ(c.keyRegisters[0], 0x0123456789ABCDEFull);
    EXPECT_EQ(c.keyRegisters[1], d.keyRegisters[1]);
    EXPECT_EQ(c.keyRegisters[2], 12u);
    EXPECT_EQ(c.keyRegisters[3], d.keyRegisters[3]);
    EXPECT_EQ(c.taps[0], (std::array<std::uint16_t, 5>{31, 3, 0, 0, 0}));
    for (int i : {1, 2, 3, 4})
        EXPECT_EQ(c.taps[i], d.taps[i]) << "row " << i;
    EXPECT_EQ(c.taps[15], (std::array<std::uint16_t, 5>{17, 3, 2, 1, 0}));
    fs::remove_all(dir);
}

} // namespace
