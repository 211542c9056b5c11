#include <gtest/gtest.h>

#include <string>

#include "cable/Engine.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/support/AppOptions.h"
#include "programs/tarkon/shell/support/SupportReport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

TEST(AppOptions, EachOptionIsReadBackAsItWasChosen)
{
    shelltest::TestShell shell;
    for (const int mode : {1, 2, 0}) {
        tarkon::WriteAutoScanMode(shell.context, mode);
        EXPECT_EQ(tarkon::ReadAutoScanMode(shell.context), mode);
    }
    EXPECT_EQ(tarkon::ReadSetting(shell.context, "AutoScan Options", "LimitedScan"), "Yes");
    for (const int mode : {2, 3, 1}) {
        tarkon::WriteUesDisplayMode(shell.context, mode);
        EXPECT_EQ(tarkon::ReadUesDisplayMode(shell.context), mode);
    }
    tarkon::WriteMonitorConnection(shell.context, true);
    EXPECT_TRUE(tarkon::ReadMonitorConnection(shell.context));
    tarkon::WriteMonitorConnection(shell.context, false);
    EXPECT_EQ(tarkon::ReadSetting(shell.context, "Port and Cable Setting", "Monitor Connection"), "FALSE");
}

TEST(AppOptions, UesDisplayRulesTakeTheLastThatFires)
{
    struct Case {
        const char* hex;
        const char* ascii;
        const char* decimal;
        int mode;
    };
    const Case cases[] = {
        {"FALSE", "TRUE", "FALSE", 2},
        {"FALSE", "TRUE", "", 1},
        {"", "", "TRUE", 3},
        {"maybe", "maybe", "maybe", 1},
    };
    for (const Case& c : cases) {
        shelltest::TestShell shell;
        tarkon::WriteSetting(shell.context, "DisplayUES Options", "HexaDecimal", c.hex);
        tarkon::WriteSetting(shell.context, "DisplayUES Options", "ASCII", c.ascii);
        tarkon::WriteSetting(shell.context, "DisplayUES Options", "Decimal", c.decimal);
        EXPECT_EQ(tarkon::ReadUesDisplayMode(shell.context), c.mode) << c.hex << c.ascii << c.decimal;
    }
}

TEST(AppOptions, TheCableLockWaitSwitchesTheRegistryTheSettingAndTheEngine)
{
    shelltest::TestShell shell;
    cablelink::ScopedEngine engine;
    tarkon::SetCableLockWait(shell.context, false);
    EXPECT_FALSE(tarkon::ReadCableLockWait(shell.context));
    EXPECT_EQ(tarkon::ReadSetting(shell.context, "Mutex Setting", "Max Delay Time"), "0");
    EXPECT_EQ(engine.Get().State().maxMutexDelay, 0u);
    tarkon::SetCableLockWait(shell.context, true);
    EXPECT_TRUE(tarkon::ReadCableLockWait(shell.context));
    EXPECT_EQ(tarkon::ReadSetting(shell.context, "Mutex Setting", "Max Delay Time"), "1000000");
    EXPECT_EQ(engine.Get().State().maxMutexDelay, 1000000u);
}

TEST(AppOptions, OnlyLegacySuffixesAreImports)
{
    struct Case {
        const char* path;
        bool import;
    };
    const Case cases[] = {
        {"/home/u/board.dld", true}, {"/home/u/BOARD.WCH", true}, {"/home/u/chains.dld/board.xcf", false},
        {"/home/u/board.wch.xcf", false}, {".dld", false}, {"/home/u/board.xcf", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tarkon::IsImportFile(c.path), c.import) << c.path;
}

TEST(SupportReport, TheReportListsTheChainTheLogsAndAnExistingSettingsFile)
{
    shelltest::TestShell shell;
    const std::string chain = shell.folder.File("chain.xcf");
    shell.context.g_strLogFileName = shell.folder.File("Tarkon.log");
    shell.context.g_strHistoryLogFileName = shell.folder.File("Tarkon_History.log");
    EXPECT_EQ(tarkon::ReportAttachments(shell.context, chain),
              (std::vector<std::string>{chain, shell.context.g_strLogFileName, shell.context.g_strHistoryLogFileName}));
    tarkon::WriteSetting(shell.context, "Personal Information", "Name", "Ann");
    shell.context.g_strHistoryLogFileName.clear();
    EXPECT_EQ(tarkon::ReportAttachments(shell.context, ""),
              (std::vector<std::string>{shell.context.g_strLogFileName, shell.context.profilePath}));
    EXPECT_EQ(tarkon::ReportMailText("It fails.", "Ann", "ACME", "123"), "It fails.\nRegards,\nAnn\nACME\n123\n");
}

} // namespace
