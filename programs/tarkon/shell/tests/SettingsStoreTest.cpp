/*
 * Checks where settings are kept and how they are read back. OpenSettingsStore decides between the
 * user's profile and a Tarkon.ini in the working directory, and settles the working and database
 * folders; later reads and writes follow the flag it leaves in the context. The tests therefore
 * prepare folders, file modes and XDG_STATE_HOME before opening, and then look at both the
 * returned values and the raw files. The mutex switch lives apart from this, in the registry file,
 * and fonts go through the same settings as records.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "base/tests/Unprivileged.h"
#include "platform/system/tests/ScopedEnv.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

using shelltest::ReadText;
using shelltest::TempFolder;
using shelltest::TestShell;
using shelltest::WriteText;

TEST(SettingsStore, WithAWritableProfileTheProfileAloneIsUsed)
{
    TestShell shell;
    // Keeps the default working directory inside the test's folder instead of the real user's
    // state folder.
    const platform::test::ScopedEnv state("XDG_STATE_HOME", shell.folder.File("state").c_str());
    shell.context.g_strStartDir = shell.folder.File("prog");
    std::filesystem::create_directories(shell.context.g_strStartDir);
    tarkon::OpenSettingsStore(shell.context);
    EXPECT_TRUE(shell.context.g_bProfileWritable);
    // TestShell had set the working directory to its own folder; opening a store whose profile
    // names none replaces it with the default.
    EXPECT_EQ(shell.context.g_strWorkingDir, shell.folder.File("state/tarkon"));
    EXPECT_EQ(shell.context.g_strDatabaseDir, shell.folder.File("prog/DataBase"));
    tarkon::WriteSetting(shell.context, "Port and Cable Setting", "Cable", "SIM");
    // Section and entry names are matched without regard to case.
    EXPECT_EQ(tarkon::ReadSetting(shell.context, "port and cable setting", "CABLE"), "SIM");
    // A missing entry reads as an empty string, so a caller can't tell it from an entry stored
    // empty.
    EXPECT_EQ(tarkon::ReadSetting(shell.context, "Port and Cable Setting", "Port"), "");
    EXPECT_FALSE(std::filesystem::exists(shell.folder.File("prog/Tarkon.ini")));
    const std::string profile = ReadText(shell.context.profilePath);
    // Opening also records the database folder it derived from the start directory.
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
    // The profile holds a cable and a port, the ini file below only a port. That lets the reads
    // tell an inherited value from one that was replaced.
    WriteText(shell.context.profilePath, "[Directory]\r\nWorking Directory=" + work + "\r\n"
                                         "[Port and Cable Setting]\r\nCable=PROFILE\r\nPort=LPT2\r\n");
    WriteText(work + "/Tarkon.ini", "[Port and Cable Setting]\r\nPort=LPT1\r\n");
    // The user who runs the checks must own the files and be able to write in the work folder. The
    // modes set next then stop writes to the profile: 0555 keeps new files out of its folder and
    // 0444 protects the file itself.
    for (const std::string& p : {config, config + "/tarkon", shell.context.profilePath, work, work + "/Tarkon.ini"})
        ASSERT_TRUE(testsupport::GiveToCheckUser(p));
    ::chmod((config + "/tarkon").c_str(), 0555);
    ::chmod(shell.context.profilePath.c_str(), 0444);

    // The checks run as an ordinary user, so that the folder's mode stops the writes even for root.
    const int result = testsupport::RunUnprivileged([&]() -> int {
        tarkon::ShellContext& c = shell.context;
        tarkon::OpenSettingsStore(c);
        // Each failing step returns a number of its own, since only the result reaches the
        // assertions below: 1 for the wrong store, 2 for the merged values, 3 for the counter.
        if (c.g_bProfileWritable || c.g_strWorkingDir != work || c.g_strIniFileName != work + "/Tarkon.ini")
            return 1;
        // The ini file lacks the cable, which was never changed: the profile's
        // value stands. The port it holds replaces the profile's.
        if (tarkon::ReadSetting(c, "Port and Cable Setting", "Cable") != "PROFILE" ||
            tarkon::ReadSetting(c, "Port and Cable Setting", "Port") != "LPT1")
            return 2;
        // These writes must land in the ini file; its text is compared after the run.
        tarkon::WriteSetting(c, "Log File Options", "Write", "TRUE");
        tarkon::WriteCounterSetting(c, "History", "Launch Counter", 3);
        if (tarkon::ReadCounterSetting(c, "History", "Launch Counter") != 3)
            return 3;
        return 0;
    });
    ::chmod((config + "/tarkon").c_str(), 0755);
    // If the checks did not run, the ini file would say nothing about the store, so the test stops
    // here.
    ASSERT_NE(result, testsupport::kNotRun);
    EXPECT_EQ(result, 0);
    const std::string ini = ReadText(work + "/Tarkon.ini");
    // Opening the fallback store writes the directories into the ini file as well. The start
    // directory is the one TestShell set.
    EXPECT_NE(ini.find("[Directory]\r\nStart Directory=" + shell.folder.Path() + "\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Working Directory=" + work + "\r\n"), std::string::npos);
    EXPECT_NE(ini.find("[Log File Options]\r\nWrite=TRUE\r\n"), std::string::npos);
    EXPECT_NE(ini.find("Launch Counter=3\r\n"), std::string::npos);
    // The port that was there before survives the new sections.
    EXPECT_NE(ini.find("Port=LPT1\r\n"), std::string::npos);
    // The setting must not have reached the profile too.
    EXPECT_EQ(ReadText(shell.context.profilePath).find("Write=TRUE"), std::string::npos);
}

// A new profile works in the user's own state folder, never in the
// program's (a build tree or an install every user shares), even where the
// user may write there; a stored working folder stays.
TEST(SettingsStore, ANewProfileWorksInTheUsersOwnStateFolder)
{
    TestShell shell;
    // The folders the other user works in lie where that user can reach them.
    const shelltest::TempFolder reach("settings", testsupport::CheckUserTempBase());
    const std::string prog = reach.File("prog");
    const std::string state = reach.File("state");
    std::filesystem::create_directories(prog);
    std::filesystem::create_directories(state);
    // Only the state folder is handed over; the program's folder stays with whoever runs the test.
    ASSERT_TRUE(testsupport::GiveToCheckUser(state));
    const int result = testsupport::RunUnprivileged([&]() -> int {
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
        // The first call has to create the folder as well as name it.
        if (tarkon::DefaultWorkingDirectory(prog) != state + "/tarkon")
            return 1;
        struct stat st {};
        // Mode 0700 keeps other users out of the folder.
        if (::stat((state + "/tarkon").c_str(), &st) != 0 || (st.st_mode & 0777) != 0700)
            return 2;
        // The second run finds the folder made by the first.
        if (tarkon::DefaultWorkingDirectory(prog) != state + "/tarkon")
            return 3;
        // Without a state folder to make, the program's folder is all there is.
        ::setenv("XDG_STATE_HOME", (prog + "/file/below").c_str(), 1);
        // A state folder below "file" can't be made: either "file" is now a regular file, or this
        // user may not write in the program's folder and so can create neither. That is why a
        // failed fopen is no error here.
        std::FILE* f = std::fopen((prog + "/file").c_str(), "w");
        if (f)
            std::fclose(f);
        return tarkon::DefaultWorkingDirectory(prog) == prog ? 0 : 4;
    });
    if (result == testsupport::kNotRun)
        GTEST_SKIP() << "cannot run as an ordinary user here";
    EXPECT_EQ(result, 0);

    // The remaining checks run in the test's own process and need the variable set here, restored
    // at the end of the test.
    const platform::test::ScopedEnv stateHome("XDG_STATE_HOME", state.c_str());
    // This context has no profile yet, so the working directory comes from the state folder
    // although the program's folder is known.
    tarkon::ShellContext fresh;
    fresh.profilePath = shell.folder.File("fresh/Tarkon.ini");
    fresh.g_strStartDir = prog;
    tarkon::OpenSettingsStore(fresh);
    EXPECT_EQ(fresh.g_strWorkingDir, state + "/tarkon");
    tarkon::ShellContext stored;
    stored.profilePath = shell.folder.File("stored/Tarkon.ini");
    stored.g_strStartDir = prog;
    // The same program folder, but stored in the profile before opening. An explicit choice is
    // kept, even one that the default would not make.
    ASSERT_TRUE(tarkon::WriteProfileString(stored, "Directory", "Working Directory", prog));
    tarkon::OpenSettingsStore(stored);
    EXPECT_EQ(stored.g_strWorkingDir, prog);
}

// Runs that start together each count their launch.
TEST(SettingsStore, CountersCountedAtOnceLoseNoCount)
{
    TestShell shell;
    constexpr int kRuns = 20;
    std::vector<std::thread> runs;
    for (int i = 0; i < kRuns; ++i) {
        runs.emplace_back([&shell] {
            // Each thread has its own context and shares only the profile's path, as separate runs
            // of the program would.
            tarkon::ShellContext c;
            c.profilePath = shell.context.profilePath;
            c.g_strWorkingDir = shell.folder.Path();
            // The lambda changes the values just read, and the result is stored in the same call.
            // If another run could read between the two steps, both would store the same number
            // and one launch would be lost.
            tarkon::UpdateCounterSettings(c, "History", {"Launch Counter", "Reset Launch Counter"},
                                          [](tarkon::Counters& n) { ++n["Launch Counter"]; });
        });
    }
    // All threads must be done before the total is read.
    for (std::thread& t : runs)
        t.join();
    EXPECT_EQ(tarkon::ReadCounterSetting(shell.context, "History", "Launch Counter"), kRuns);
    // An entry that did not change is not written.
    EXPECT_EQ(ReadText(shell.context.profilePath).find("Reset Launch Counter"), std::string::npos);
}

TEST(SettingsStore, AProfileThatStopsAcceptingWritesSwitchesToTheIniFile)
{
    TestShell shell;
    const platform::test::ScopedEnv state("XDG_STATE_HOME", shell.folder.File("state").c_str());
    tarkon::OpenSettingsStore(shell.context);
    ASSERT_TRUE(shell.context.g_bProfileWritable);
    shell.context.profilePath.clear(); // the profile is gone
    tarkon::WriteSetting(shell.context, "TARKONSYS GUI", "View Edit Bar", "FALSE");
    // The failed write itself switches the store. The caller sees no error, and later reads and
    // writes use the ini file.
    EXPECT_FALSE(shell.context.g_bProfileWritable);
    // The file holds just the entry being written; the profile's other entries are not copied
    // over.
    EXPECT_EQ(ReadText(shell.folder.File("state/tarkon/Tarkon.ini")), "[TARKONSYS GUI]\r\nView Edit Bar=FALSE\r\n\r\n");
    EXPECT_EQ(tarkon::ReadSetting(shell.context, "TARKONSYS GUI", "View Edit Bar"), "FALSE");
}

TEST(SettingsStore, TheMutexSwitchLivesInTheRegistryFile)
{
    TestShell shell;
    // A value that neither 0 nor 1 could be mistaken for, to show that a failed read leaves it
    // alone.
    std::uint32_t value = 7;
    EXPECT_FALSE(tarkon::ReadMutexSwitch(shell.context, value)); // the key does not open
    EXPECT_EQ(value, 7u);
    // The file's mere presence is enough for the key to open; it holds no Mutex entry yet.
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
    // The older form is a decimal entry in a plain [Setting] section. It counts only while the key
    // itself has no value.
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
    // Nothing is stored yet, so there is no height to read and the record keeps what the caller
    // put in it.
    tarkon::ReadFontSettings(shell.context, "Font", font);
    EXPECT_EQ(font.faceName, "Untouched");

    tarkon::FontRecord chosen;
    chosen.height = -13;
    chosen.weight = 700;
    chosen.charSet = 0;
    // Longer than a stored face name may be: 40 letters go in and 31 come back.
    chosen.faceName = std::string(40, 'F');
    tarkon::FontRecord saved;
    // The record passed last receives what was written, so the caller can keep it as the current
    // font.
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
