// The steppers' settings rule and their Log File Options: the profile while
// it can be written, the fallback file beside the log when it cannot.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/PrivateTempDir.h"
#include "base/tests/TextFiles.h"
#include "stepper/LogFileOptions.h"
#include "stepper/StepperSettings.h"

namespace {

using testsupport::ReadText;

using stepper::StepperSettings;


// Gives each test its own temporary folder, so a profile written by one test cannot be read by the
// next.
class Settings : public ::testing::Test {
protected:
    // The order of these members matters: they are initialised as declared, profile takes its path
    // from dir, and settings takes its path from profile.
    bkit::PrivateTempDir dir{"stepper"};
    std::string profile = dir.Path() + "/StaplStepper.ini";
    StepperSettings settings{profile, "StaplStepper.ini"};
};

TEST_F(Settings, TheProfileHoldsEverySettingWhileItCanBeWritten)
{
    EXPECT_TRUE(settings.Write("Log File Options", "Clear", "FALSE"));
    EXPECT_EQ(settings.Read("Log File Options", "Clear"), "FALSE");
    EXPECT_NE(ReadText(profile).find("Clear=FALSE"), std::string::npos);
    // Nothing has written this key, so ReadInt hands back its third argument, 7.
    EXPECT_EQ(settings.ReadInt("Mutex Setting", "Max Delay Time", 7), 7);
}

TEST_F(Settings, WithoutAWritableProfileTheFileBesideTheLogIsUsed)
{
    // A plain file named config makes every path below it impossible to create, whatever the
    // user's permissions. The temporary stream closes at the end of the statement, so the file
    // exists before the next line.
    std::ofstream(dir.Path() + "/config") << "a file where the profile's folder would be";
    StepperSettings blocked{dir.Path() + "/config/StaplStepper.ini", "StaplStepper.ini"};
    // WriteProfile reports the failure of the profile itself. Write, called below once a fallback
    // is set, succeeds with the same blocked profile because it goes to the other file.
    EXPECT_FALSE(blocked.WriteProfile("Stapl Stepper Options", "HIR", "1"));
    std::filesystem::create_directories(dir.Path() + "/logs/a");
    std::filesystem::create_directories(dir.Path() + "/logs/b");
    // The argument is the path of a log, not of a folder: logs/a/StaplStepper.log leads to
    // settings in logs/a/StaplStepper.ini. The log itself need not exist, only its folder is made
    // here.
    blocked.UseFallbackBeside(dir.Path() + "/logs/a/StaplStepper.log");
    EXPECT_FALSE(blocked.ProfileWritable());
    EXPECT_TRUE(blocked.Write("Stapl Stepper Options", "HIR", "3"));
    EXPECT_EQ(blocked.Read("Stapl Stepper Options", "HIR"), "3");
    EXPECT_NE(ReadText(dir.Path() + "/logs/a/StaplStepper.ini").find("HIR=3"), std::string::npos);
    // Another log folder: another settings file.
    StepperSettings other{dir.Path() + "/config/StaplStepper.ini", "StaplStepper.ini"};
    other.UseFallbackBeside(dir.Path() + "/logs/b/StaplStepper.log");
    EXPECT_EQ(other.Read("Stapl Stepper Options", "HIR"), "");
}

TEST_F(Settings, TheClearSettingOfTheDialogAndOfTheStart)
{
    // The two readers treat odd values differently. The dialog shows a tick for an empty value or
    // exactly "TRUE"; the start clears the log unless the value is exactly "FALSE". So "true" and
    // "false" both leave the box unticked and still clear the log.
    struct Case {
        const char* value;
        bool dialogChecked, clearsAtStart;
    } cases[] = {{"", true, true}, {"TRUE", true, true}, {"true", false, true}, {"FALSE", false, false},
                 {"false", false, true}};
    for (const Case& c : cases) {
        settings.Write(stepper::kLogSection, "Clear", c.value);
        EXPECT_EQ(stepper::ReadLogFileOptions(settings, "/d.log").clear, c.dialogChecked) << c.value;
        EXPECT_EQ(stepper::ReadClearAtStart(settings), c.clearsAtStart) << c.value;
    }
    // No Name was stored, so the path passed as second argument comes back as the log's name.
    EXPECT_EQ(stepper::ReadLogFileOptions(settings, "/d.log").name, "/d.log");
}

TEST_F(Settings, LogFileOptionsKeepTheSettingsOfAFileThatCannotBeWritten)
{
    std::string message;
    // The parent folders are missing and are not made for the user, so the log cannot be opened.
    stepper::LogFileOptions options{dir.Path() + "/no/such/folder/x.log", false};
    EXPECT_FALSE(stepper::ApplyLogFileOptions(settings, options, message));
    EXPECT_EQ(message, "Cannot Write the Log file to selected directory. Select an other one .\r\n");
    // The log is tried before anything is stored; otherwise the settings would now name a log that
    // cannot be written.
    EXPECT_EQ(settings.Read(stepper::kLogSection, "Name"), "");

    options.name = dir.Path() + "/new.log";
    EXPECT_TRUE(stepper::ApplyLogFileOptions(settings, options, message));
    EXPECT_TRUE(std::filesystem::exists(options.name)) << "made, empty";
    EXPECT_EQ(settings.Read(stepper::kLogSection, "Name"), options.name);
    EXPECT_EQ(settings.Read(stepper::kLogSection, "Clear"), "FALSE");
}

// A log that is an open document or a settings file would be emptied at the
// next start: refused with the reason, nothing stored, the file as it was.
TEST_F(Settings, LogFileOptionsRefuseAnOpenDocumentAndTheSettings)
{
    const std::string document = dir.Path() + "/a.svf";
    const std::string registry = dir.Path() + "/Registry.ini";
    std::ofstream(document) << "SIR 8 TDI (FF);\n";
    // This write does two jobs: it creates the profile file, giving the second case a text to
    // compare, and it stores the opposite of the false passed below, so a wrongly stored Clear
    // would show.
    ASSERT_TRUE(settings.Write(stepper::kLogSection, "Clear", "TRUE"));
    bkit::LogKeptFiles kept;
    kept.inputs = {document};
    kept.settings = {registry};
    struct Case {
        std::string log;
        std::string message;
    };
    // The "/./" in the first path shows that files are compared, not spellings; the message quotes
    // both forms. The profile is refused although kept does not list it, and the registry is
    // refused although it does not exist yet.
    const Case cases[] = {
        {dir.Path() + "/./a.svf", "log file " + dir.Path() + "/./a.svf is the input file " + document + ".\r\n"},
        {profile, "log file " + profile + " is the settings file.\r\n"},
        {registry, "log file " + registry + " is the settings file.\r\n"},
    };
    for (const Case& c : cases) {
        // The registry file is absent, so its text counts as empty both before and after the call.
        const std::string before = std::filesystem::exists(c.log) ? ReadText(c.log) : "";
        std::string message;
        EXPECT_FALSE(stepper::ApplyLogFileOptions(settings, {c.log, false}, message, kept)) << c.log;
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(settings.Read(stepper::kLogSection, "Clear"), "TRUE") << "nothing stored";
        EXPECT_EQ(std::filesystem::exists(c.log) ? ReadText(c.log) : "", before) << c.log;
        EXPECT_FALSE(std::filesystem::exists(registry)) << "no file made";
    }
}

} // namespace
