#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "base/tests/Unprivileged.h"
#include "programs/tarkon/shell/settings/IniFile.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

using shelltest::ReadText;
using shelltest::TempFolder;
using shelltest::TestShell;
using shelltest::WriteText;

CIniFile Read(const std::string& path)
{
    CIniFile ini;
    ini.SetPath(path);
    EXPECT_TRUE(ini.ReadFile());
    return ini;
}

TEST(IniFile, ReadsKeysValuesAndTheKeyWithoutName)
{
    TempFolder dir;
    const std::string path = dir.File("Tarkon.ini");
    WriteText(path, "top=1\r\n"
                    "[Directory]\r\n"
                    "Working Directory=/w\r\n"
                    "\r\n"
                    "[[Doubled]]\n"
                    "a=b=c\n"
                    "[Directory] \n" // a trailing blank: no key line (and without "=" no value)
                    "[directory]\n"
                    "Working Directory=/lower\n"
                    "[Directory]\n"
                    "Working Directory=/later\n"
                    " Free Disk Space=9 KB\n");
    CIniFile ini = Read(path);
    EXPECT_EQ(ini.GetValue("", "top"), "1");
    EXPECT_EQ(ini.GetValue("Directory", "Working Directory"), "/later"); // the same key twice is one key
    EXPECT_EQ(ini.GetValue("directory", "Working Directory"), "/lower");  // case counts
    EXPECT_EQ(ini.GetValue("Doubled", "a"), "b=c");
    EXPECT_EQ(ini.GetValue("Directory", " Free Disk Space"), "9 KB");
    EXPECT_EQ(ini.GetValue("Directory", "Free Disk Space"), "");
    EXPECT_EQ(ini.KeyCount(), 4);
    EXPECT_EQ(ini.ValueCount("Doubled"), 1);

    ini.GetValue("Missing", "x");
    EXPECT_EQ(ini.GetLastError(), "Unable to locate specified key.");
    ini.GetValue("Directory", "x");
    EXPECT_EQ(ini.GetLastError(), "Unable to locate specified value.");
}

TEST(IniFile, TheEmptyKeyRoundTripsUnderEmptyBrackets)
{
    TempFolder dir;
    const std::string path = dir.File("Tarkon.ini");
    WriteText(path, "top=1\n[S]\nk=v\n");
    CIniFile ini = Read(path);
    ASSERT_TRUE(ini.WriteFile());
    EXPECT_EQ(ReadText(path), "[]\r\ntop=1\r\n\r\n[S]\r\nk=v\r\n\r\n");
    CIniFile again = Read(path);
    EXPECT_EQ(again.GetValue("", "top"), "1");
}

TEST(IniFile, LongLinesAndCommentsSurviveAWrite)
{
    // A line of any length is read; comment lines never come back as values.
    TempFolder dir;
    const std::string path = dir.File("Tarkon.ini");
    const std::string longValue(5000, 'x');
    WriteText(path, "[S]\n; a comment\n# another\nlong=" + longValue + "\nafter=1\nno equals sign\n");
    CIniFile ini = Read(path);
    EXPECT_EQ(ini.GetValue("S", "long"), longValue);
    EXPECT_EQ(ini.GetValue("S", "after"), "1");
    ASSERT_TRUE(ini.WriteFile());
    EXPECT_EQ(ReadText(path), "[S]\r\nlong=" + longValue + "\r\nafter=1\r\n\r\n");
}

TEST(IniFile, SetRemoveAndFind)
{
    CIniFile ini;
    EXPECT_FALSE(ini.SetValue("A", "x", "1", false));
    EXPECT_EQ(ini.KeyCount(), 0);
    EXPECT_TRUE(ini.SetValue("A", "x", "1"));
    EXPECT_TRUE(ini.SetIntValue("A", "n", -42));
    EXPECT_TRUE(ini.SetFloatValue("B", "f", 2.5));
    EXPECT_FALSE(ini.SetValue("A", "y", "1", false));
    EXPECT_EQ(ini.GetIntValue("A", "n"), -42);
    EXPECT_EQ(ini.GetValue("B", "f"), "2.500000e+00");
    EXPECT_DOUBLE_EQ(ini.GetFloatValue("B", "f"), 2.5);
    EXPECT_EQ(ini.FindValue(ini.FindKey("A"), "n"), 1);
    EXPECT_EQ(ini.FindValue(-1, "n"), -1);
    EXPECT_TRUE(ini.RemoveValue("A", "x"));
    EXPECT_FALSE(ini.RemoveValue("A", "x"));
    EXPECT_EQ(ini.FindValue(ini.FindKey("A"), "n"), 0);
    EXPECT_TRUE(ini.RemoveKey("A"));
    EXPECT_FALSE(ini.RemoveKey("A"));
    EXPECT_EQ(ini.ValueCount("A"), -1);
    EXPECT_EQ(ini.FindKey("B"), 0);
}

TEST(IniFile, AnEmptyImageWritesOnlyWhatWasSetSinceAndKeysWithoutValuesNot)
{
    TempFolder dir;
    const std::string path = dir.File("Tarkon.ini");
    CIniFile ini;
    ini.SetPath(path);
    EXPECT_FALSE(ini.ReadFile()); // no file: no error text either
    EXPECT_EQ(ini.GetLastError(), "");
    ini.SetValue("Log File Options", "Write", "TRUE");
    ini.SetValue("Empty", "gone", "");
    ini.RemoveValue("Empty", "gone");
    ASSERT_TRUE(ini.WriteFile());
    EXPECT_EQ(ReadText(path), "[Log File Options]\r\nWrite=TRUE\r\n\r\n");
}

TEST(IniFile, AFailedWriteKeepsTheFileAndTellsWhy)
{
    TempFolder dir;
    CIniFile ini;
    ini.SetPath(dir.File("no/such/folder/Tarkon.ini"));
    ini.SetValue("S", "k", "v");
    EXPECT_FALSE(ini.WriteFile());
    EXPECT_NE(ini.GetLastError().find("Unable to write ini file"), std::string::npos);

    ini.SetPath(dir.Path()); // a folder is no file
    EXPECT_FALSE(ini.ReadFile());
    EXPECT_EQ(ini.GetLastError(), "Unable to open ini file.");
}

TEST(SettingsStore, WithAWritableProfileTheProfileAloneIsUsed)
{
    TestShell shell;
    shell.context.g_strStartDir = shell.folder.File("prog");
    std::filesystem::create_directories(shell.context.g_strStartDir);
    tarkon::OpenSettingsStore(shell.context);
    EXPECT_TRUE(shell.context.g_bProfileWritable);
    EXPECT_EQ(shell.context.g_strWorkingDir, shell.context.g_strStartDir);
    EXPECT_EQ(shell.context.g_strDatabaseDir, shell.folder.File("prog/DataBase"));
    tarkon::WriteSetting(shell.context, "Port and Cable Setting", "Cable", "SIM");
    EXPECT_EQ(tarkon::ReadSetting(shell.context, "port and cable setting", "CABLE"), "SIM");
    EXPECT_EQ(tarkon::ReadSetting(shell.context, "Port and Cable Setting", "Port"), "");
    EXPECT_FALSE(std::filesystem::exists(shell.folder.File("prog/Tarkon.ini")));
    const std::string profile = ReadText(shell.context.profilePath);
    EXPECT_NE(profile.find("Database File=" + shell.folder.File("prog/DataBase")), std::string::npos) << profile;

    tarkon::WriteCounterSetting(shell.context, "History", "Launch Counter", 7);
    EXPECT_EQ(tarkon::ReadCounterSetting(shell.context, "History", "Launch Counter"), 7);
}

TEST(SettingsStore, AReadOnlyConfigurationFolderFallsBackToTheWorkingDirectorysFile)
{
    TestShell shell;
    const std::string config = shell.folder.File("config");
    const std::string work = shell.folder.File("work");
    std::filesystem::create_directories(config + "/tarkon");
    std::filesystem::create_directories(work);
    WriteText(shell.context.profilePath, "[Directory]\r\nWorking Directory=" + work + "\r\n"
                                         "[Port and Cable Setting]\r\nCable=PROFILE\r\n");
    WriteText(work + "/Tarkon.ini", "[Port and Cable Setting]\r\nPort=LPT1\r\n");
    for (const std::string& p : {config, config + "/tarkon", shell.context.profilePath, work, work + "/Tarkon.ini"})
        ASSERT_TRUE(testsupport::GiveToCheckUser(p));
    ::chmod((config + "/tarkon").c_str(), 0555);
    ::chmod(shell.context.profilePath.c_str(), 0444);

    // The checks run as an ordinary user, so that the folder's mode stops the writes even for root.
    const int result = testsupport::RunUnprivileged([&]() -> int {
        tarkon::ShellContext& c = shell.context;
        tarkon::OpenSettingsStore(c);
        if (c.g_bProfileWritable || c.g_strWorkingDir != work || c.g_strIniFileName != work + "/Tarkon.ini")
            return 1;
        // The ini file lacks the cable: the default applies, not the profile's value.
        if (tarkon::ReadSetting(c, "Port and Cable Setting", "Cable") != "" ||
            tarkon::ReadSetting(c, "Port and Cable Setting", "Port") != "LPT1")
            return 2;
        tarkon::WriteSetting(c, "Log File Options", "Write", "TRUE");
        tarkon::WriteCounterSetting(c, "History", "Launch Counter", 3);
        if (tarkon::ReadCounterSetting(c, "History", "Launch Counter") != 3)
            return 3;
        return 0;
    });
    ::chmod((config + "/tarkon").c_str(), 0755);
    ASSERT_NE(result, testsupport::kNotRun);
    EXPECT_EQ(result, 0);
    const std::string ini = ReadText(work + "/Tarkon.ini");
    EXPECT_NE(ini.find("[Directory]\r\nStart Directory=" + shell.folder.Path() + "\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Working Directory=" + work + "\r\n"), std::string::npos);
    EXPECT_NE(ini.find("[Log File Options]\r\nWrite=TRUE\r\n"), std::string::npos);
    EXPECT_NE(ini.find("Launch Counter=3\r\n"), std::string::npos);
    EXPECT_NE(ini.find("Port=LPT1\r\n"), std::string::npos);
    EXPECT_EQ(ReadText(shell.context.profilePath).find("Write=TRUE"), std::string::npos);
}

TEST(SettingsStore, AnUnwritableProgramFolderWorksInTheUsersOwnStateFolder)
{
    TestShell shell;
    const std::string prog = shell.folder.File("prog");
    const std::string state = shell.folder.File("state");
    std::filesystem::create_directories(prog);
    std::filesystem::create_directories(state);
    EXPECT_EQ(tarkon::DefaultWorkingDirectory(prog), prog);

    // As installed: the program's folder is not the user's, so not writable.
    ::chmod(prog.c_str(), 0555);
    ASSERT_TRUE(testsupport::GiveToCheckUser(state));
    const int result = testsupport::RunUnprivileged([&]() -> int {
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
        if (tarkon::DefaultWorkingDirectory(prog) != state + "/tarkon")
            return 1;
        struct stat st {};
        if (::stat((state + "/tarkon").c_str(), &st) != 0 || (st.st_mode & 0777) != 0700)
            return 2;
        // The second run finds the folder made by the first.
        return tarkon::DefaultWorkingDirectory(prog) == state + "/tarkon" ? 0 : 3;
    });
    ::chmod(prog.c_str(), 0755);
    if (result == testsupport::kNotRun)
        GTEST_SKIP() << "cannot run as an ordinary user here";
    EXPECT_EQ(result, 0);
}

// Runs that start together each count their launch.
TEST(SettingsStore, CountersCountedAtOnceLoseNoCount)
{
    TestShell shell;
    constexpr int kRuns = 20;
    std::vector<std::thread> runs;
    for (int i = 0; i < kRuns; ++i) {
        runs.emplace_back([&shell] {
            tarkon::ShellContext c;
            c.profilePath = shell.context.profilePath;
            c.g_strWorkingDir = shell.folder.Path();
            tarkon::UpdateCounterSettings(c, "History", {"Launch Counter", "Reset Launch Counter"},
                                          [](tarkon::Counters& n) { ++n["Launch Counter"]; });
        });
    }
    for (std::thread& t : runs)
        t.join();
    EXPECT_EQ(tarkon::ReadCounterSetting(shell.context, "History", "Launch Counter"), kRuns);
    // An entry that did not change is not written.
    EXPECT_EQ(ReadText(shell.context.profilePath).find("Reset Launch Counter"), std::string::npos);
}

TEST(SettingsStore, AProfileThatStopsAcceptingWritesSwitchesToTheIniFile)
{
    TestShell shell;
    tarkon::OpenSettingsStore(shell.context);
    ASSERT_TRUE(shell.context.g_bProfileWritable);
    shell.context.profilePath.clear(); // the profile is gone
    tarkon::WriteSetting(shell.context, "TARKONSYS GUI", "View Edit Bar", "FALSE");
    EXPECT_FALSE(shell.context.g_bProfileWritable);
    EXPECT_EQ(ReadText(shell.folder.File("Tarkon.ini")), "[TARKONSYS GUI]\r\nView Edit Bar=FALSE\r\n\r\n");
    EXPECT_EQ(tarkon::ReadSetting(shell.context, "TARKONSYS GUI", "View Edit Bar"), "FALSE");
}

TEST(SettingsStore, TheMutexSwitchLivesInTheRegistryFile)
{
    TestShell shell;
    std::uint32_t value = 7;
    EXPECT_FALSE(tarkon::ReadMutexSwitch(shell.context, value)); // the key does not open
    EXPECT_EQ(value, 7u);
    WriteText(shell.context.registryPath, "[Setting]\r\n");
    ASSERT_TRUE(tarkon::ReadMutexSwitch(shell.context, value));
    EXPECT_EQ(value, 1u); // a missing value counts as on
    ASSERT_TRUE(tarkon::WriteMutexSwitch(shell.context, 0));
    ASSERT_TRUE(tarkon::ReadMutexSwitch(shell.context, value));
    EXPECT_EQ(value, 0u);
    // The switch is the key's four raw bytes now; the earlier section stays.
    EXPECT_EQ(ReadText(shell.context.registryPath),
              "[Setting]\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brenvok]\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brenvok\\Tarkon]\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brenvok\\Tarkon\\Setting]\r\nMutex=hex:00,00,00,00\r\n");
}

TEST(SettingsStore, AnEarlierRunsDecimalMutexSwitchIsStillRead)
{
    TestShell shell;
    WriteText(shell.context.registryPath, "[Setting]\r\nMutex=0\r\n");
    std::uint32_t value = 7;
    ASSERT_TRUE(tarkon::ReadMutexSwitch(shell.context, value));
    EXPECT_EQ(value, 0u);
    ASSERT_TRUE(tarkon::WriteMutexSwitch(shell.context, 1)); // the key's value wins from now on
    ASSERT_TRUE(tarkon::ReadMutexSwitch(shell.context, value));
    EXPECT_EQ(value, 1u);
}

TEST(SettingsStore, FontsRoundTripAndAZeroHeightLeavesTheRecord)
{
    TestShell shell;
    tarkon::FontRecord font;
    font.faceName = "Untouched";
    tarkon::ReadFontSettings(shell.context, "Font", font);
    EXPECT_EQ(font.faceName, "Untouched");

    tarkon::FontRecord chosen;
    chosen.height = -13;
    chosen.weight = 700;
    chosen.charSet = 0;
    chosen.faceName = std::string(40, 'F');
    tarkon::FontRecord saved;
    tarkon::WriteFontSettings(shell.context, "Font", chosen, saved);
    EXPECT_EQ(saved.height, -13);
    tarkon::FontRecord read;
    tarkon::ReadFontSettings(shell.context, "Font", read);
    EXPECT_EQ(read.height, -13);
    EXPECT_EQ(read.weight, 700);
    EXPECT_EQ(read.charSet, 0);
    EXPECT_EQ(read.faceName, std::string(31, 'F'));
}

} // namespace
