/*
 * Checks how settings are found, read and written in ini files. Reading goes from a path or a text
 * through Load or Parse into sections and keys, and from there through Get, which converts the
 * text or hands back the caller's default. Writing goes through WriteValue, UpdateValues and
 * RewriteFile, which change a file in place of its old text while keeping the lines they do not
 * touch. The writing tests compare whole files byte for byte, and also cover refused names,
 * folders that cannot be written, several processes at once and the failure report that
 * SettingsCheck collects. SettingsFolder gives each of them a path of its own.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/BFile.h"
#include "base/tests/FileReplacements.h"
#include "base/tests/NonRegularFiles.h"
#include "base/tests/Unprivileged.h"

#include "platform/system/IniFile.h"
#include "platform/system/Settings.h"
#include "platform/system/SettingsCheck.h"
#include "platform/system/tests/ScopedEnv.h"

namespace {

using platform::test::ScopedEnv;

// The folder comes from XDG_CONFIG_HOME when that is an absolute path, else from .config below
// HOME; with neither there is no path at all.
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
        // Without a path the user's settings are simply empty, so callers get their defaults.
        EXPECT_FALSE(platform::Settings::ForUser().Has("any", "key"));
    }
}

TEST(Settings, ReadsSectionsAndTypedValuesWithDefaults)
{
    platform::Settings s;
    // Mixes both line ends and opens the same section twice, the second time with blanks inside
    // the brackets and another case. Both blocks count as one section, so port=second comes after
    // Port = LPT1 and loses, while Extra is still found.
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
    // A negative number does not wrap around to a large unsigned one; it gives the default.
    EXPECT_EQ(s.Get<unsigned>("Cable", "Negative", 7u), 7u);
    // 99999999999 is beyond a 32-bit int, so the default comes back and not a cut-off number; the
    // 64-bit read below takes it.
    EXPECT_EQ(s.Get<int>("Cable", "Big", 3), 3);
    EXPECT_EQ(s.Get<std::int64_t>("Cable", "Big", 3), 99999999999);
    EXPECT_TRUE(s.Get<bool>("Cable", "On", false));
    EXPECT_FALSE(s.Get<bool>("Cable", "Off", true));
    EXPECT_TRUE(s.Get<bool>("Cable", "Port", true)); // not a truth value: the default
    EXPECT_DOUBLE_EQ(s.Get<double>("Cable", "Ratio", 0.0), 2.5);
    EXPECT_EQ(s.Get<int>("Cable", "Junk", -1), -1);
    EXPECT_EQ(s.Get<int>("Cable", "Extra", 0), 1);
    EXPECT_EQ(s.Get<int>("Cable", "Missing", 42), 42);
    // A line without an equals sign makes no key, not even one with an empty value.
    EXPECT_FALSE(s.Has("Cable", "novalue"));
    EXPECT_EQ(s.Get("Other", "Port", "none"), "none");
}

TEST(Settings, AMissingFileIsEmpty)
{
    platform::Settings s;
    // Filled first, so that the check below shows a failed Load dropping what was held before.
    s.Parse("[a]\nb=1\n");
    EXPECT_FALSE(s.Load("/nonexistent/dir/Tarkon.ini"));
    EXPECT_FALSE(s.Has("a", "b"));
}

TEST(Settings, NumbersAreTheWholeTextInAnyLocale)
{
    // One text and what each of the three parsers makes of it; nullopt means the text is refused
    // as a whole.
    struct Case {
        const char* text;
        std::optional<std::int64_t> asSigned;
        std::optional<std::uint64_t> asUnsigned;
        std::optional<double> asDouble;
    };
    // The parsers skip no blanks, so " 5" and "5 " fail. Hex is taken for integers but not for
    // doubles, and an exponent the other way round: 0x1F gives 31 and no double, 1e3 gives 1000.0
    // and no integer. One sign is allowed, so +3 passes and +-1 does not.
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
    // A float ends near 3.4e38, so 1e300 would turn into infinity if it were merely cast.
    EXPECT_FLOAT_EQ(s.Get<float>("n", "huge", 1.5f), 1.5f); // beyond a float: the default
    EXPECT_FLOAT_EQ(s.Get<float>("n", "small", 1.5f), 0.5f);
    EXPECT_DOUBLE_EQ(s.Get<double>("n", "huge", 0.0), 1e300);
}

// A device or FIFO in place of the file holds no settings and is not read.
TEST(Settings, OnlyARegularFileHoldsSettings)
{
    bkittest::NonRegularFiles nonRegular;
    for (const std::string& path : nonRegular.Paths()) {
        platform::Settings s;
        // Opening a FIFO for reading normally waits for a writer, so Load must find out what the
        // path is without getting stuck there.
        EXPECT_FALSE(s.Load(path)) << path;
    }
}

TEST(Settings, ADirectoryIsNoSettingsFile)
{
    platform::Settings s;
    s.Parse("[a]\nb=1\n");
    // On Linux a directory can be opened for reading and fails only when read, so a successful
    // open does not yet prove a settings file.
    EXPECT_FALSE(s.Load(std::filesystem::temp_directory_path().string()));
    EXPECT_FALSE(s.Has("a", "b"));
}

} // namespace

namespace {

// A fresh folder for one test, removed afterwards.
class SettingsFolder {
public:
    // The process id keeps test programs running side by side apart, the counter the folders
    // within one program. The folder is only cleared here and not created: a test that puts files
    // into it directly has to create it first.
    SettingsFolder()
        : m_path(std::filesystem::temp_directory_path() /
                 ("settings_write_" + std::to_string(::getpid()) + "_" + std::to_string(++s_count)))
    {
        std::filesystem::remove_all(m_path);
    }
    ~SettingsFolder() { std::filesystem::remove_all(m_path); }
    // Only joins the path; nothing needs to exist there, and name may hold folders of its own.
    std::string File(const char* name) const { return (m_path / name).string(); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    static inline int s_count = 0;
    std::filesystem::path m_path;
};

std::string Text(const std::string& path)
{
    std::string text;
    bkit::ReadWholeFile(path, text);
    return text;
}

// The folder must exist already. ASSERT_NE needs a function returning void, and when it fails it
// leaves only Put, not the test that called it.
void Put(const std::string& path, const std::string& text)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

} // namespace

TEST(SettingsWrite, CreatesFolderFileAndSection)
{
    SettingsFolder dir;
    const std::string path = dir.File("tarkon/Tarkon.ini");
    // Neither the test's folder nor tarkon in it exists yet, so this one call has to create both
    // and then the file.
    ASSERT_TRUE(platform::Settings::WriteValue(path, "Directory", "Start Directory", "/opt/tarkon"));
    ASSERT_TRUE(platform::Settings::WriteValue(path, "Directory", "Database File", "/opt/tarkon/DataBase"));
    ASSERT_TRUE(platform::Settings::WriteValue(path, "History", "Launch Counter", "3"));
    // A new file gets \r\n line ends, and a section added after another one is set off by an empty
    // line.
    EXPECT_EQ(Text(path), "[Directory]\r\nStart Directory=/opt/tarkon\r\nDatabase File=/opt/tarkon/DataBase\r\n"
                          "\r\n[History]\r\nLaunch Counter=3\r\n");
    platform::Settings s;
    ASSERT_TRUE(s.Load(path));
    EXPECT_EQ(s.Get("directory", "database file", ""), "/opt/tarkon/DataBase");
}

TEST(SettingsWrite, ReplacesTheValueTheReaderSeesAndKeepsEveryOtherLine)
{
    // before and after are the complete file texts, so a line changed by mistake fails the case as
    // well.
    struct Case {
        const char* name;
        const char* before;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    };
    // An existing file keeps its kind of line end, while an empty one gets \r\n. A replaced line
    // takes the caller's spelling, so " PORT = 1" becomes "Port=LPT2". A last line without an end
    // is closed before the new one follows. In a value each of \r and \n turns into one blank,
    // which is why "one\r\nevil=1" is stored with two blanks and stays a single line.
    const Case cases[] = {
        {"first of two equal keys, case-free, own line ends kept", "; mine\n[cable]\n PORT = 1\nport=2\n[Other]\nx=1\n",
         "Cable", "Port", "LPT2", "; mine\n[cable]\nPort=LPT2\nport=2\n[Other]\nx=1\n"},
        {"new key after the last value of the section's first block", "[A]\r\na=1\r\n\r\n[B]\r\nb=1\r\n[a]\r\nc=1\r\n",
         "a", "new", "v", "[A]\r\na=1\r\nnew=v\r\n\r\n[B]\r\nb=1\r\n[a]\r\nc=1\r\n"},
        {"key of a later block of the same section", "[A]\na=1\n[B]\n[A]\nk=old\n", "A", "K", "new",
         "[A]\na=1\n[B]\n[A]\nK=new\n"},
        {"last line without a line end", "[A]\na=1", "A", "b", "2", "[A]\na=1\nb=2\n"},
        {"comment that looks like a key stays", "[A]\n;k=commented\n", "A", "k", "v", "[A]\n;k=commented\nk=v\n"},
        {"values of no section go before the first section", "[A]\na=1\n", "", "top", "1", "top=1\n[A]\na=1\n"},
        {"a line break in the value cannot add a key", "", "S", "k", "one\r\nevil=1", "[S]\r\nk=one  evil=1\r\n"},
        {"a name's leading blank is written, over the line without it", "[History]\r\nFree Disk Space=1 KB\r\n",
         "History", " Free Disk Space", "9 KB", "[History]\r\n Free Disk Space=9 KB\r\n"},
    };
    for (const Case& c : cases) {
        SettingsFolder dir;
        std::filesystem::create_directories(dir.Path());
        const std::string path = dir.File("p.ini");
        Put(path, c.before);
        EXPECT_TRUE(platform::Settings::WriteValue(path, c.section, c.key, c.value)) << c.name;
        EXPECT_EQ(Text(path), c.after) << c.name;
    }
}

TEST(SettingsWrite, RefusesNamesAnIniFileCannotHold)
{
    SettingsFolder dir;
    const std::string path = dir.File("p.ini");
    std::string error;
    // No name, a name that would be split at its equals sign, one that reads as a section line,
    // and one that would spill onto a second line. A line break is blanked in a value but refused
    // in a name.
    for (const char* key : {"", "a=b", "[x]", "a\nb"}) {
        EXPECT_FALSE(platform::Settings::WriteValue(path, "S", key, "v", &error)) << key;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(platform::Settings::WriteValue(path, "S]", "k", "v"));
    // The names are checked before anything is created, so a refusal leaves no empty file behind.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(SettingsWrite, AReadOnlyFolderFailsAndLeavesTheFileAsItWas)
{
    SettingsFolder dir;
    std::filesystem::create_directories(dir.Path());
    const std::string path = dir.File("p.ini");
    Put(path, "[S]\nk=old\n");
    // With the lock file in place, the write gets past the lock and has to fail at the folder
    // itself.
    Put(path + ".lock", ""); // left by an earlier writer: the lock can be taken
    for (const std::string& p : {dir.Path().string(), path, path + ".lock"})
        ASSERT_TRUE(testsupport::GiveToCheckUser(p));
    // Without the write permission no file can be created, renamed or removed in the folder,
    // though those in it can still be opened. Root is not bound by this, hence the unprivileged
    // run below.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // The result tells which step went wrong: 1 when the new value was accepted or refused without
    // a reason, 2 when the unchanged value was accepted, 3 when it was refused without a reason, 0
    // when both were refused properly.
    const int rc = testsupport::RunUnprivileged([&] {
        std::string error;
        if (platform::Settings::WriteValue(path, "S", "k", "new", &error) || error.empty())
            return 1;
        // The value the file holds already is refused as well: the caller
        // learns that its settings reach no file.
        error.clear();
        return platform::Settings::WriteValue(path, "S", "k", "old", &error) ? 2 : (error.empty() ? 3 : 0);
    });
    // Given back before the folder goes out of scope, since its destructor has to delete the files
    // in it.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(Text(path), "[S]\nk=old\n");
}

// A write that fails is noted, with its reason, in the check that stands;
// a check within it hands its failure on unless it was forgotten; a write
// that succeeds notes nothing.
TEST(SettingsWrite, AFailedWriteIsToldToTheCheckThatStands)
{
    SettingsFolder dir;
    std::filesystem::create_directories(dir.Path());
    // A regular file where a folder is needed makes every write below it fail, for root too, so
    // this test needs no change of permissions.
    Put(dir.File("plain"), "a file, no folder");
    const std::string lost = dir.File("plain/p.ini"); // no folder can be made there
    const std::string kept = dir.File("p.ini");
    CIniFile ini;
    ini.SetPath(dir.File("plain/fallback.ini"));
    ini.SetValue("S", "k", "v");
    struct Case {
        const char* what;
        std::function<void()> write;
        // What the outer check must report once write has returned.
        bool stored;
    } cases[] = {
        {"a value written", [&] { platform::Settings::WriteValue(kept, "S", "k", "v"); }, true},
        {"a value refused", [&] { platform::Settings::WriteValue(lost, "S", "k", "v"); }, false},
        {"an ini file refused", [&] { ini.WriteFile(); }, false},
        {"a refusal forgotten within",
         [&] {
             // Forget must come before inner goes out of scope at the end of this lambda, as that
             // is when its failure would be handed on.
             platform::SettingsCheck inner;
             platform::Settings::WriteValue(lost, "S", "k", "v");
             inner.Forget();
         },
         true},
        {"a refusal handed on from within",
         [&] {
             // Ends with the lambda, so its failure has reached the outer check before Stored is
             // asked.
             const platform::SettingsCheck inner;
             platform::Settings::WriteValue(lost, "S", "k", "v");
         },
         false},
    };
    for (const Case& c : cases) {
        // Has to stand before the write runs, and is made anew for each case so that no earlier
        // failure counts.
        const platform::SettingsCheck check;
        c.write();
        EXPECT_EQ(check.Stored(), c.stored) << c.what;
        if (!c.stored) {
            // rfind with position 0 matches only at the start, so this tests the prefix.
            EXPECT_EQ(check.Message().rfind("The settings cannot be saved:\r\n", 0), 0u) << check.Message();
            EXPECT_NE(check.Message().find(dir.File("plain")), std::string::npos) << c.what << ": " << check.Message();
        }
    }
    // Without a check nothing is kept for a later one.
    platform::Settings::WriteValue(lost, "S", "k", "v");
    const platform::SettingsCheck later;
    EXPECT_TRUE(later.Stored());
}

// A write reads the whole file and puts a changed one in its place. Two processes doing so at once
// without a common lock would each start from the same text, and the later one would wipe out the
// other's value. Here 4 writers store 25 values each, and all 100 must be there at the end.
TEST(SettingsWrite, WritersInSeveralProcessesLoseNoValue)
{
    SettingsFolder dir;
    const std::string path = dir.File("p.ini");
    constexpr int kWriters = 4;
    constexpr int kValues = 25;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit, so it neither runs on into the remaining tests nor
        // destroys dir, which would delete the folder under the other writers.
        if (pid == 0) {
            bool ok = true;
            // The write stands before && ok, so the later values are still written after a
            // failure, which the exit code then reports.
            for (int i = 0; i < kValues; ++i)
                ok = platform::Settings::WriteValue(path, "W" + std::to_string(w), "k" + std::to_string(i), "v") && ok;
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    // All writers must be done before the file is loaded, or values still on their way would count
    // as lost.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    platform::Settings s;
    ASSERT_TRUE(s.Load(path));
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kValues; ++i)
            EXPECT_TRUE(s.Has("W" + std::to_string(w), "k" + std::to_string(i))) << w << " " << i;
}

TEST(SettingsWrite, AFileIsReplacedOnceForManyValuesAndNotForTheTextItHolds)
{
    SettingsFolder dir;
    std::filesystem::create_directories(dir.Path());
    const std::string path = dir.File("p.ini");
    Put(path, "[A]\r\na=1\r\n");
    // Starts watching after Put, so the first writing of the file is not counted.
    testsupport::FileReplacements replaced(path);
    ASSERT_TRUE(replaced.Watching());
    const std::vector<platform::Settings::Value> values = {{"A", "a", "2"}, {"A", "b", "3"}, {"B", "c", "4"}};
    // The callback is handed the settings and returns the values to store; this one gives the same
    // three whatever the file holds.
    const auto give = [&values](const platform::Settings&) { return values; };

    ASSERT_TRUE(platform::Settings::UpdateValues(path, give));
    // Three values in two sections, yet one replacement. Take also starts the count afresh, so the
    // later checks see only what came after it.
    EXPECT_EQ(replaced.Take(), 1);
    EXPECT_EQ(Text(path), "[A]\r\na=2\r\nb=3\r\n\r\n[B]\r\nc=4\r\n");
    // The same values again, one by one or together: the file stays.
    ASSERT_TRUE(platform::Settings::UpdateValues(path, give));
    ASSERT_TRUE(platform::Settings::WriteValue(path, "A", "a", "2"));
    // The callback leaves the text as it is and returns true: success alone does not cause a
    // replacement, only a changed text does.
    ASSERT_TRUE(platform::Settings::RewriteFile(path, [](std::string&) { return true; }));
    EXPECT_EQ(replaced.Take(), 0);
    // A name no file can hold refuses the whole step.
    EXPECT_FALSE(platform::Settings::UpdateValues(
        path, [](const platform::Settings&) { return std::vector<platform::Settings::Value>{{"A", "a", "5"}, {"A", "x=y", "6"}}; }));
    EXPECT_EQ(replaced.Take(), 0);
    // The valid a=5 stood before the refused name in the same step, and still a stays 2: the
    // values are stored together or not at all.
    EXPECT_EQ(Text(path), "[A]\r\na=2\r\nb=3\r\n\r\n[B]\r\nc=4\r\n");
}
