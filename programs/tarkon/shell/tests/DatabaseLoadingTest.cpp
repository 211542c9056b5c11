#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;
using shelltest::TestShell;
using shelltest::WriteText;

std::string Xdf(const std::string& family)
{
    return "<?xml version='1.0' encoding='utf-8' ?>\n<!DOCTYPE qorXDF SYSTEM \"QorXDF.dtd\" >\n<qorXDF version=\"2.0\">\n"
           "\t<Family name=\"" + family + "\">\n\t\t<Device name=\"" + family + "-1\">\n\t\t\t<Comm>JTAG</Comm>\n"
           "\t\t</Device>\n\t\t<Operation>\n\t\t\t&quot;Bypass&quot;\n\t\t</Operation>\n\t</Family>\n</qorXDF>\n";
}

class DatabaseLoading : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* f : {"QorXDF.dtd", "ErrorList.txt"})
            fs::copy_file(std::string(TARKON_SOURCE_DIR) + "/data/" + f, shell.folder.File(f));
        Put("Tarkon.xdf", "Main");
    }
    void Put(const std::string& relative, const std::string& family)
    {
        WriteText(shell.context.g_strDatabaseDir + "/" + relative, Xdf(family));
    }
    std::vector<std::string> Families() const
    {
        std::vector<std::string> names;
        const DeviceList* db = shell.context.g_pDeviceList.get();
        for (int i = 0; db && i < db->GetFamilyCount(); ++i)
            names.push_back(db->GetFamily(i)->GetName());
        return names;
    }
    TestShell shell;
};

TEST_F(DatabaseLoading, PartsMergeInDescendingNameOrderDeepestFoldersFirstThenTheWorkingDirectorysCustomFile)
{
    Put("sub/Tarkon_a.xdf", "a");
    Put("Tarkon_B.xdf", "B root");
    Put("x/Tarkon_B.xdf", "B below");
    Put("deep/er/Tarkon_c.xdf", "c");
    Put("Custom.xdf", "custom of the database folder");
    WriteText(shell.folder.File("Custom.xdf"), Xdf("Custom"));
    shell.context.g_pCustomDeviceList = std::make_unique<DeviceList>();

    EXPECT_EQ(tarkon::ReloadDeviceDatabase(shell.context), 0);
    EXPECT_EQ(Families(), (std::vector<std::string>{"Main", "c", "B below", "B root", "a", "Custom"}));
    EXPECT_EQ(shell.context.g_pCustomDeviceList, nullptr);
    EXPECT_EQ(shell.ui.ChainWindowsClosed(), 1);
    EXPECT_EQ(shell.ui.Texts("wait"), std::vector<std::string>{"Loading Device Database... Please Wait..."});
    EXPECT_FALSE(shell.ui.WaitWindowShown());
}

TEST_F(DatabaseLoading, TheCompleteDatabaseShadowsEveryPart)
{
    Put("Tarkon_All.xdf", "All");
    Put("Tarkon_B.xdf", "B");
    EXPECT_EQ(tarkon::ReloadDeviceDatabase(shell.context), 0);
    EXPECT_EQ(Families(), std::vector<std::string>{"All"});
}

TEST_F(DatabaseLoading, AFailingFileKeepsTheDatabaseInForceAndTheChainWindows)
{
    ASSERT_EQ(tarkon::ReloadDeviceDatabase(shell.context), 0);
    shell.ui.hasChainWindow = true; // a chain window opened since
    const DeviceList* before = shell.context.g_pDeviceList.get();
    struct Case {
        const char* name;
        const char* file;
        std::string closing;
    };
    const Case cases[] = {
        {"partial", "Tarkon_Broken.xdf", "\r\nDevice XDF File Read failed.\r\n"},
        {"main", "Tarkon.xdf", "\r\nDevice XDF File Read Failed.\r\n"},
    };
    for (const Case& c : cases) {
        const std::size_t boxes = shell.ui.Texts("box").size();
        WriteText(shell.context.g_strDatabaseDir + "/" + c.file, "<qorXDF><Family name=\"F\">");
        EXPECT_EQ(tarkon::ReloadDeviceDatabase(shell.context), -1) << c.name;
        EXPECT_EQ(shell.context.g_pDeviceList.get(), before) << c.name;
        EXPECT_EQ(Families(), std::vector<std::string>{"Main"}) << c.name;
        ASSERT_EQ(shell.ui.Texts("box").size(), boxes + 1) << c.name;
        const std::string text = shell.ui.Texts("box").back();
        EXPECT_GT(text.size(), c.closing.size());
        EXPECT_EQ(text.substr(text.size() - c.closing.size()), c.closing) << c.name;
        EXPECT_EQ(shell.ui.Pane().substr(shell.ui.Pane().size() - c.closing.size()), c.closing) << "DisplayMessage too";
        EXPECT_FALSE(shell.ui.WaitWindowShown());
    }
    EXPECT_EQ(shell.ui.ChainWindowsClosed(), 1) << "only the first, successful load closed them";
}

TEST_F(DatabaseLoading, ABrokenCustomFileIsNamedAsSuch)
{
    WriteText(shell.folder.File("Custom.xdf"), "not xml");
    EXPECT_EQ(tarkon::ReloadDeviceDatabase(shell.context), -1);
    const std::string text = shell.ui.Texts("box").back();
    EXPECT_NE(text.find("\r\nCustom Device XDF file Read failed.\r\n"), std::string::npos) << text;
    EXPECT_EQ(shell.context.g_pDeviceList, nullptr);
}

TEST_F(DatabaseLoading, StartupCodesAndTheConsole)
{
    shell.context.g_bCommandLineMode = true;
    shell.context.g_bCmdChainFileInput = true; // no wait window for a chain run
    EXPECT_EQ(tarkon::LoadStartupDeviceDatabase(shell.context), 0);
    EXPECT_EQ(shell.ui.Texts("wait").size(), 0u);
    EXPECT_EQ(shell.ui.ChainWindowsClosed(), 0);

    WriteText(shell.context.g_strDatabaseDir + "/Tarkon_x.xdf", "<qorXDF>");
    EXPECT_EQ(tarkon::LoadStartupDeviceDatabase(shell.context), -9);
    EXPECT_NE(shell.Console().find("\r\nDevice XDF File Read failed.\r\n"), std::string::npos);

    fs::remove(shell.context.g_strDatabaseDir + "/Tarkon.xdf");
    EXPECT_EQ(tarkon::LoadStartupDeviceDatabase(shell.context), -8);
    EXPECT_NE(shell.Console().find("File: Tarkon.xdf cannot be opened or cannot be found in the same directory as "
                                   "Tarkon.EXE.\r\n This file is necessary to run Tarkon.EXE.\r\n"),
              std::string::npos);
    EXPECT_NE(shell.context.g_pDeviceList, nullptr) << "the first load stays in force";
}

TEST_F(DatabaseLoading, WithoutAMainFileTheReloadFailsAndSaysSoInBoxAndConsole)
{
    fs::remove(shell.context.g_strDatabaseDir + "/Tarkon.xdf");
    EXPECT_EQ(tarkon::ReloadDeviceDatabase(shell.context), -1);
    ASSERT_EQ(shell.ui.Texts("box").size(), 1u);
    EXPECT_EQ(shell.ui.Texts("box")[0].rfind("File: Tarkon.xdf cannot be opened", 0), 0u);
    EXPECT_EQ(shell.ui.Pane(), "") << "the console, not the pane, gets the second copy";
}

} // namespace
