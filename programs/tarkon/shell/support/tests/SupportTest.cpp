#include <gtest/gtest.h>

#include <set>
#include <string>

#include "programs/tarkon/shell/support/CommandTable.h"
#include "programs/tarkon/shell/support/UpdateCheck.h"

namespace {

TEST(CommandTable, EachCommandOnceAndEveryMenuItemInTheTable)
{
    std::set<std::uint32_t> ids;
    std::set<std::string> accelerators;
    for (const tarkon::ShellCommand& c : tarkon::ShellCommands()) {
        EXPECT_TRUE(ids.insert(c.id).second) << c.id;
        const std::string text = c.text;
        // The menu shows the accelerator it has.
        const std::size_t tab = text.find('\t');
        EXPECT_EQ(tab == std::string::npos ? std::string() : text.substr(tab + 1), c.accelerator) << text;
        // The chain window binds the keys of its own commands.
        if (*c.accelerator && !c.chainView) {
            EXPECT_TRUE(accelerators.insert(c.accelerator).second) << c.accelerator;
        }
    }
    for (const int resource : {8, 9})
        for (const tarkon::ShellMenu& menu : tarkon::ShellMenus(resource))
            for (const std::uint32_t id : menu.commands)
                EXPECT_TRUE(id == 0 || tarkon::FindShellCommand(id)) << resource << " " << id;
}

TEST(CommandTable, LaunchersStartTheProgramsByTheirLinuxNames)
{
    EXPECT_STREQ(tarkon::FindLauncher(tarkon::cmd::kKestrad)->program, "kestrad");
    EXPECT_STREQ(tarkon::FindLauncher(tarkon::cmd::kFleet)->program, "tarkon_fleet");
    EXPECT_TRUE(tarkon::FindLauncher(tarkon::cmd::kFleet)->directoryArgument);
    EXPECT_EQ(tarkon::FindLauncher(tarkon::cmd::kViewLog), nullptr);
    EXPECT_EQ(tarkon::NotBuiltText(*tarkon::FindShellCommand(57)), "The USERCODE/UES editor is not part of this build.");
}

TEST(UpdateCheck, VersionsCompareAsNumbers)
{
    struct Case {
        const char* running;
        const char* available;
        bool newer;
    };
    const Case cases[] = {
        {"18.0.2", "18.0.10", true}, {"18.0.2", "18.0.2", false}, {"18.0.2", "9.9", false},
        {"18.0", "18.0.1", true},    {"18.0.2", "18.0.2 ", false}, {"18.0 Beta", "18.0 beta", false},
        {"18.0.2", "19", true},      {"18.1", "18.0.9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tarkon::IsNewerVersion(c.running, c.available), c.newer) << c.running << " " << c.available;
}

TEST(UpdateCheck, TheVersionFileGivesItsQuotedValuesAndOnlyAPlainInstallerName)
{
    struct Case {
        const char* text;
        const char* running;
        bool ok;
        const char* version;
        const char* installer;
    };
    const Case cases[] = {
        {"Version: \"18.1.0\"\r\nFilename: \"TarkonSetup.run\"\r\n", "18.0.2", true, "18.1.0", "TarkonSetup.run"},
        {"Engineer: \"18.2 Eng\" EngFile: \"eng.run\" Version: \"1\" Filename: \"x\"", "18.0 Eng", true, "18.2 Eng",
         "eng.run"},
        {"<html>Not Found</html>", "18.0.2", false, "", ""},
        {"Version: \"18.1.0\" Filename: \"../../.bashrc\"", "18.0.2", false, "", ""},
        {"Version: \"18.1.0\" Filename: \"unterminated", "18.0.2", false, "", ""},
    };
    for (const Case& c : cases) {
        tarkon::AvailableVersion v;
        EXPECT_EQ(tarkon::ParseVersionFile(c.text, c.running, v), c.ok) << c.text;
        EXPECT_EQ(v.version, c.version) << c.text;
        EXPECT_EQ(v.installer, c.installer) << c.text;
    }
    EXPECT_FALSE(tarkon::OffersAutoUpdate("18.0.2"));
    EXPECT_TRUE(tarkon::OffersAutoUpdate("18.1 Beta"));
}

} // namespace
