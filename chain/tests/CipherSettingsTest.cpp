#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "chain/Cx0714Settings.h"
#include "platform/system/Settings.h"
#include "platform/system/tests/ScopedEnv.h"

namespace {

namespace fs = std::filesystem;

using platform::test::ScopedEnv;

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
