// Start-up: the program directory, the log file, profile or ini mode, the
// clear flag and the cable-lock switch.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/system/OwnPath.h"
#include "platform/system/Settings.h"
#include "platform/system/tests/ScopedEnv.h"
#include "programs/fleet/FleetOutput.h"
#include "programs/fleet/FleetSettings.h"
#include "programs/fleet/FleetUi.h"
#include "programs/fleet/tests/FleetTestSupport.h"
#include "programs/fleet/tests/ScriptedChildren.h"
#include "rules/ConverterRunner.h"

namespace {

namespace fs = std::filesystem;

// Runs the station's start-up against folders of its own and checks which log and settings file it
// ends up using. A test first writes the profile, ini or registry file it needs, then calls
// StartUp, and reads the result from the settings, the files on disk and the recorded ui. StartUp
// returns false when no usable log is found, after showing a message and File Options. The last
// test starts the built program itself as a child process.
class FleetStartUp : public ::testing::Test {
protected:
    FleetStartUp()
    {
        fs::create_directories(m_folder.File("bin"));
        fs::create_directories(m_folder.File("config"));
        m_places.exePath = m_folder.File("bin/tarkon_fleet");
        m_places.profilePath = m_folder.File("config/tarkon_fleet.ini");
        m_places.registryPath = m_folder.File("config/Registry.ini");
        // The state folder is not created here, unlike bin and config, so the default-log test
        // also shows that start-up makes it.
        m_places.stateDir = m_folder.File("state/tarkon");
    }

    // Starts without naming a job; the test of a log that is the job calls StartUp itself to pass
    // one.
    bool Start() { return fleet::StartUp(m_places, m_ui, m_out, m_cables, m_settings); }
    void Profile(const std::string& key, const std::string& value)
    {
        // A fatal assertion in a helper leaves the helper alone: the test is marked failed but
        // runs on.
        ASSERT_TRUE(platform::Settings::WriteValue(m_places.profilePath, "Log File Options", key, value));
    }

    fleettest::Folder m_folder;
    fleet::StartPlaces m_places;
    fleet::RecordingUi m_ui;
    fleet::FleetOutput m_out{m_ui};
    fleettest::FakeCables m_cables;
    fleet::FleetSettings m_settings;
};

TEST_F(FleetStartUp, TheDefaultLogGoesUnderTheStateDirectory)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(m_settings.programDir, m_folder.File("bin"));
    const std::string log = m_folder.File("state/tarkon/Tarkon_Fleet.log");
    EXPECT_EQ(m_settings.logFileName, log);
    EXPECT_FALSE(m_settings.IniMode());
    // Exact equality: a fresh log holds the header and nothing more.
    EXPECT_EQ(fleettest::ReadText(log), fleet::FleetLogHeader("1.0"));
    platform::Settings profile;
    ASSERT_TRUE(profile.Load(m_places.profilePath));
    EXPECT_EQ(profile.Get("Log File Options", "Name", ""), log); // the value in use, written back
    EXPECT_EQ(m_cables.maxLockWait, -1); // no Registry.ini: the engine's default
}

TEST_F(FleetStartUp, ProgramDirectoryOfAPath)
{
    EXPECT_EQ(platform::ProgramDirectory("/opt/Tarkon/Bin/tarkon_fleet"), "/opt/Tarkon/Bin"); // never upper-cased
    // A name without a folder is taken to lie in the current directory.
    EXPECT_EQ(platform::ProgramDirectory("tarkon_fleet"), fs::current_path().string());
}

// The comparison is by exact text: "false" and an empty value both clear the log, and "FALSE"
// alone keeps it.
TEST_F(FleetStartUp, OnlyFalseInCapitalsKeepsTheLog)
{
    const std::string log = m_folder.File("kept.log");
    Profile("Name", log);
    for (const char* value : {"false", "FALSE", ""}) {
        // Written again for each value, because the start before has emptied the log or added to
        // it.
        fleettest::WriteText(log, "earlier run\r\n");
        Profile("Clear", value);
        fleet::FleetSettings settings;
        fleet::FleetOutput out(m_ui);
        ASSERT_TRUE(fleet::StartUp(m_places, m_ui, out, m_cables, settings));
        // Closes this round's log before the file is read here and rewritten by the next round.
        out.CloseLog();
        // Tests for the old text at the very beginning, since a kept log may have new lines after
        // it.
        const bool kept = fleettest::ReadText(log).rfind("earlier run\r\n", 0) == 0;
        EXPECT_EQ(kept, std::string(value) == "FALSE") << value;
        EXPECT_EQ(settings.clearLog, std::string(value) != "FALSE") << value;
    }
}

// A path below a regular file is unwritable for every user, root as well.
TEST_F(FleetStartUp, AnUnwritableLogAsksForAnotherAndCancelEnds)
{
    fleettest::WriteText(m_folder.File("plain"), "a file, no folder\n");
    Profile("Name", m_folder.File("plain/fleet.log"));
    // The ui has no replacement log to offer yet, which acts as Cancel in File Options and ends
    // the start.
    EXPECT_FALSE(Start());
    ASSERT_EQ(m_ui.boxes.size(), 1u);
    EXPECT_EQ(m_ui.boxes[0], "Cannot Write The Log file to the selected directory. Select an other one .\r\n");
    EXPECT_EQ(m_ui.fileOptionsShown, 1);

    // With a name to offer, the same start goes through File Options and takes the chosen log
    // instead of the one in the profile.
    m_ui.fileOptionsLog = m_folder.File("chosen.log");
    EXPECT_TRUE(Start());
    EXPECT_EQ(m_settings.logFileName, m_folder.File("chosen.log"));
}

// A log that is the job named at start or a settings file would be emptied
// to the log's header: refused with the reason, and File Options asked.
TEST_F(FleetStartUp, ALogThatIsTheJobOrASettingsFileIsRefused)
{
    const std::string job = m_folder.File("board.job");
    // Lies in neither the config nor the state folder that this start uses, and is still refused
    // as a settings file.
    const std::string beside = m_folder.File("Tarkon_Fleet.ini");
    const std::string profileText = "[Tarkon Directory]\r\nDirectory=/opt/t/tarkon\r\n";
    struct Case {
        std::string log;
        std::string refusal;
    };
    const Case cases[] = {
        {job, "log file " + job + " is the input file.\r\n"},
        {m_places.profilePath, "log file " + m_places.profilePath + " is the settings file.\r\n"},
        {beside, "log file " + beside + " is the settings file.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        // All three files are put back for each case, so a case cannot pass or fail because of
        // what an earlier one did.
        fleettest::WriteText(job, "<JOB/>\r\n");
        fleettest::WriteText(beside, "[Log File Options]\r\nClear=FALSE\r\n");
        fleettest::WriteText(m_places.profilePath, profileText);
        Profile("Name", c.log);
        // Read after Profile, which itself changes the profile file; a copy taken earlier would
        // differ in the case where the log is the profile.
        const std::string before = fleettest::ReadText(c.log);
        // The ui is shared by the cases, so its boxes and the File Options count start again from
        // nothing.
        m_ui.boxes.clear();
        m_ui.fileOptionsShown = 0;
        EXPECT_FALSE(fleet::StartUp(m_places, m_ui, m_out, m_cables, m_settings, job));
        ASSERT_EQ(m_ui.boxes.size(), 1u);
        EXPECT_EQ(m_ui.boxes[0], c.refusal);
        EXPECT_EQ(m_ui.fileOptionsShown, 1);
        EXPECT_EQ(fleettest::ReadText(c.log), before) << "the file is as it was";
    }
}

TEST_F(FleetStartUp, AProfileThatCannotBeWrittenSwitchesToTheIniFile)
{
    fleettest::WriteText(m_folder.File("plain"), "a file, no folder\n");
    // The parent is a regular file, so the profile can be neither created nor written there.
    m_places.profilePath = m_folder.File("plain/tarkon_fleet.ini");
    // Created by the test this time, because the ini file must be in place before the start.
    fs::create_directories(m_places.stateDir);
    const std::string iniPath = m_places.stateDir + "/Tarkon_Fleet.ini";
    fleettest::WriteText(iniPath, "[Log File Options]\r\nClear=FALSE\r\n[Tarkon Directory]\r\nDirectory=/opt/t/tarkon\r\n");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(m_settings.IniMode());
    // Clearing is the default, so false here shows that the value was read from the ini file.
    EXPECT_FALSE(m_settings.clearLog);
    EXPECT_EQ(m_settings.TarkonSetting(), "/opt/t/tarkon");
    // File Options writes there as well.
    EXPECT_NE(m_settings.StoreTarkonProgram("/opt/u/tarkon"), "");
    // Read back through the same settings object; the file itself is checked below, so a value
    // held in memory alone would not pass.
    EXPECT_EQ(m_settings.TarkonSetting(), "/opt/u/tarkon");
    const std::string ini = fleettest::ReadText(iniPath);
    // The log in use is written back to the ini file, as it is to the profile in a normal start.
    EXPECT_NE(ini.find("Name=" + m_places.stateDir + "/Tarkon_Fleet.log\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Directory=/opt/u/tarkon\r\n"), std::string::npos) << ini;
}

TEST_F(FleetStartUp, AWritableRegistryFileLeavesTheCableLocksToTheChildren)
{
    fleettest::WriteText(m_places.registryPath, "[Setting]\r\nMutex=1\r\n");
    ASSERT_TRUE(Start());
    // 0 replaces the -1 that a start without this file leaves, so the file's presence is what
    // makes the difference.
    EXPECT_EQ(m_cables.maxLockWait, 0);
}

} // namespace

namespace {

namespace fs = std::filesystem;

// Runs the real program with no display to connect to. The environment is changed before the child
// starts, because the child takes its configuration and state folders from there.
TEST(FleetProgram, WithoutADisplayItSaysSoAndFails)
{
    fleettest::Folder folder;
    platform::test::ScopedEnv config("XDG_CONFIG_HOME", folder.File("config").c_str());
    platform::test::ScopedEnv state("XDG_STATE_HOME", folder.File("state").c_str());
    platform::test::ScopedEnv display("DISPLAY", nullptr);
    platform::test::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    // Names the X11 platform plugin of Qt, so a setting inherited from the test machine, such as
    // offscreen, cannot let the program run without a display.
    platform::test::ScopedEnv qpa("QT_QPA_PLATFORM", "xcb");
    std::string output;
    const rules::ProcessResult r = rules::RunProcess(fleettest::BinDir() + "/tarkon_fleet", {}, folder.Path(), output);
    // Checked first, since an exit code means something only if the program ended by itself and
    // not by a signal.
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(output.find("tarkon_fleet: no display"), std::string::npos) << output;
    // Start-up ran: the log and the profile are where they belong.
    EXPECT_EQ(fleettest::ReadText(folder.File("state/tarkon/Tarkon_Fleet.log")), fleet::FleetLogHeader("1.0"));
    EXPECT_TRUE(fs::exists(folder.File("config/tarkon/tarkon_fleet.ini")));
}

} // namespace
