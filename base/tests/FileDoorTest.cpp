/*
 * Checks that an output name is matched to the files in use by the file it reaches, however it is
 * spelled, and that writers are refused such a file. Uses come from two sources: holds that a test
 * enters, and the suite's own settings, log and database files found through the environment and
 * the program directory. Find gives the use with its role, Check the refusal text, and a permit
 * exempts a writer's own file. The later tests change one input at a time and count how often the
 * record of the suite's files is made again. The current folder and the environment belong to the
 * whole process, so the fixture saves and restores them around each test.
 */
#include "base/FileDoor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include "base/BFile.h"
#include "base/BLog.h"
#include "base/PrivateTempDir.h"
#include "base/tests/TextFiles.h"

namespace {

namespace fs = std::filesystem;
using bkit::FilesInUse;
using bkit::WritePermit;
using testsupport::ReadText;
using testsupport::WriteText;

// A user's folder made the current one, with the suite's configuration and
// state folders of its own.
class FileDoor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With an empty path the names below would start at the root, such as "/config" and
        // "/work", so the set-up stops before it makes anything.
        ASSERT_FALSE(m_dir.Path().empty());
        m_previous = fs::current_path();
        m_oldConfig = Get("XDG_CONFIG_HOME");
        m_oldState = Get("XDG_STATE_HOME");
        ::setenv("XDG_CONFIG_HOME", (m_dir.Path() + "/config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (m_dir.Path() + "/state").c_str(), 1);
        FilesInUse::SetProgramDirectory(m_dir.Path() + "/bin");
        fs::create_directories(m_dir.Path() + "/work/sub");
        fs::create_directories(m_dir.Path() + "/bin/DataBase");
        // Gives sub a second name, so that link/inner.bsm and sub/inner.bsm reach one file through
        // different folders.
        fs::create_directory_symlink(m_dir.Path() + "/work/sub", m_dir.Path() + "/work/link");
        WriteText(m_dir.Path() + "/work/chain.xcf", "<chain/>");
        WriteText(m_dir.Path() + "/work/u3.jed", "JEDEC");
        // From here on a bare name such as "u3.jed" means the file in work, as it would for a user
        // standing in that folder.
        fs::current_path(m_dir.Path() + "/work");
    }
    void TearDown() override
    {
        // Leaves the test's folder while it still exists: m_dir is destroyed only after TearDown.
        fs::current_path(m_previous);
        Put("XDG_CONFIG_HOME", m_oldConfig);
        Put("XDG_STATE_HOME", m_oldState);
        FilesInUse::SetProgramDirectory(std::string());
    }
    static std::string Get(const char* name)
    {
        const char* v = std::getenv(name);
        return v ? v : "";
    }
    // Get turns an unset variable into an empty string, so an empty value is put back by
    // unsetting. A variable that was set but empty therefore comes back unset, which the XDG rules
    // treat alike.
    static void Put(const char* name, const std::string& value)
    {
        if (value.empty())
            ::unsetenv(name);
        else
            ::setenv(name, value.c_str(), 1);
    }
    std::string Path(const std::string& leaf) const { return m_dir.Path() + "/" + leaf; }

    bkit::PrivateTempDir m_dir;
    fs::path m_previous;
    std::string m_oldConfig, m_oldState;
};

TEST_F(FileDoor, AFileInUseIsFoundUnderEverySpellingAndLink)
{
    fs::create_hard_link("u3.jed", "hard.jed");
    fs::create_symlink("u3.jed", "soft.jed");
    WriteText("sub/inner.bsm", "BSDL");
    bkit::FileUse chain = FilesInUse::Enter("chain.xcf", "chain");
    bkit::FileUse data = FilesInUse::Enter("u3.jed", "U3 data");
    bkit::FileUse bsdl = FilesInUse::Enter("sub/inner.bsm", "U1 BSDL");
    // With no file behind the name there is no inode to compare, so this hold can be matched only
    // by where its name leads.
    bkit::FileUse later = FilesInUse::Enter("r.jed", "U2 read-back"); // not made yet

    struct Case {
        const char* target;
        const char* text; // empty: free
    };
    // The text repeats the target as given and adds the holder's name only where the two differ:
    // "chain.xcf" is named once, "./chain.xcf" is followed by "chain.xcf". The last row has the
    // leaf name of a held file but lies in another folder, so it is free.
    const Case cases[] = {
        {"chain.xcf", "output file chain.xcf is the chain file"},
        {"./chain.xcf", "output file ./chain.xcf is the chain file chain.xcf"},
        {"sub/../u3.jed", "output file sub/../u3.jed is the U3 data file u3.jed"},
        {"hard.jed", "output file hard.jed is the U3 data file u3.jed"},
        {"soft.jed", "output file soft.jed is the U3 data file u3.jed"},
        {"link/inner.bsm", "output file link/inner.bsm is the U1 BSDL file sub/inner.bsm"},
        {"./r.jed", "output file ./r.jed is the U2 read-back file r.jed"},
        {"other.jed", ""},
        {"sub/u3.jed", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilesInUse::Check(c.target), c.text) << c.target;

    // The output named once made is still the same file.
    WriteText("r.jed", "made");
    // The hold was entered before the file existed and must still match now that the file has an
    // inode of its own.
    EXPECT_FALSE(FilesInUse::Check("./r.jed").empty());

    // A hold that ends frees its file.
    data.Release();
    // The hold was entered as u3.jed, yet its release also frees the hard link, which was refused
    // in the table above.
    EXPECT_EQ(FilesInUse::Check("hard.jed"), "");
}

TEST_F(FileDoor, AFileReplacedUnderItsNameStaysInUse)
{
    bkit::FileUse chain = FilesInUse::Enter("chain.xcf", "chain");
    // A save replaces the file by rename: a new inode under the same name.
    WriteText("chain.new", "<chain saved/>");
    fs::rename("chain.new", "chain.xcf");
    // The hold was entered by a relative name and is asked for by a full one, so both must be
    // resolved before they are compared.
    EXPECT_FALSE(FilesInUse::Check(Path("work/chain.xcf")).empty());
    // The file it was before is no longer the one in use: moved to another
    // name (as its inode may be reused by a file made anew), it is free.
    bkit::FileUse data = FilesInUse::Enter("u3.jed", "U3 data");
    fs::rename("u3.jed", "moved.jed");
    WriteText("u3.jed", "JEDEC again");
    // The moved file keeps the inode it had when the hold was entered. A check that remembered
    // that inode would still refuse it, and would miss the new u3.jed tested next.
    EXPECT_EQ(FilesInUse::Check("moved.jed"), "");
    EXPECT_FALSE(FilesInUse::Check("u3.jed").empty());
}

// A permit exempts one hold, not the file: any other hold on the same file still refuses the
// writer.
TEST_F(FileDoor, APermitLetsOnlyItsOwnHoldPass)
{
    bkit::FileUse mine = FilesInUse::Enter("r.jed", "F1 read-back");
    bkit::FileUse theirs = FilesInUse::Enter("./r.jed", "F2 read-back");
    // Two read-backs into one file: neither may write it.
    EXPECT_EQ(FilesInUse::Check("r.jed", WritePermit::Replacing(mine)), "output file r.jed is the F2 read-back file ./r.jed");
    theirs.Release();
    // With the second hold gone, the only one left is the permit's own, so the same call now
    // passes.
    EXPECT_EQ(FilesInUse::Check("r.jed", WritePermit::Replacing(mine)), "");
    EXPECT_FALSE(FilesInUse::Check("r.jed").empty()) << "without the permit it stays in use";
}

TEST_F(FileDoor, TheSuitesOwnFilesAreInUseInEveryProgram)
{
    // This one file brings two more into use: the log it names, and Tarkon_History.log in the
    // working directory it names. Neither is created here, so the table also shows that a log is
    // in use before it exists.
    WriteText(Path("config/tarkon/Tarkon.ini"), "[Log File Options]\nName=" + Path("logs/named.log") +
                                                    "\n[Directory]\nWorking Directory=" + Path("wd") + "\n");
    WriteText(Path("config/tarkon/Kestrad.ini"), "[Log File Options]\nName=" + Path("logs/k.log") + "\n");
    WriteText(Path("config/tarkon/SvfStepper.ini"), "[Options]\nCable=SIM\n");
    WriteText(Path("state/tarkon/Tarkon.log"), "log");
    WriteText(Path("state/tarkon/Kestrad.log"), "log");
    WriteText(Path("state/tarkon/Custom.xdf"), "<x/>");
    WriteText(Path("bin/DataBase/SimFuse.xdf"), "<x/>");
    // Hard links outside the folders are their files all the same.
    fs::create_hard_link(Path("config/tarkon/Kestrad.ini"), Path("work/kestrad-link.ini"));
    fs::create_hard_link(Path("bin/DataBase/SimFuse.xdf"), Path("work/fuse-link.xdf"));

    struct Case {
        std::string target;
        WritePermit permit;
        std::string role; // empty: free
    };
    // A log permit passes the logs of its own program only: "tarkon" opens Tarkon.log and
    // named.log, but not Kestrad.log, k.log or a settings file. A settings permit opens settings,
    // even through a hard link, but not the database. Lying in the state folder is not enough to
    // be in use: Custom.xdf there is refused, out.svf is free.
    const Case cases[] = {
        {Path("config/tarkon/Kestrad.ini"), {}, "settings"},
        {Path("config/tarkon/SvfStepper.ini"), WritePermit::Log("tarkon"), "settings"},
        {Path("config/tarkon/Registry.ini"), {}, "settings"}, // not made yet
        {Path("config/tarkon/Kestrad.ini"), WritePermit::Settings(), ""},
        {Path("state/tarkon/Custom.xdf"), {}, "settings"},
        {Path("state/tarkon/Tarkon.log"), {}, "log"},
        {Path("state/tarkon/Tarkon.log"), WritePermit::Log("tarkon"), ""},
        {Path("state/tarkon/Kestrad.log"), WritePermit::Log("tarkon"), "log"},
        {Path("state/tarkon/Kestrad.log"), WritePermit::Log("kestrad"), ""},
        {Path("logs/named.log"), {}, "log"},
        {Path("logs/named.log"), WritePermit::Log("tarkon"), ""},
        {Path("logs/k.log"), WritePermit::Log("tarkon"), "log"},
        {Path("wd/Tarkon_History.log"), WritePermit::Log("kestrad"), "log"},
        {Path("bin/DataBase/SimFuse.xdf"), WritePermit::Settings(), "database"},
        {Path("state/tarkon/out.svf"), {}, ""},
        {Path("work/kestrad-link.ini"), {}, "settings"},
        {Path("work/kestrad-link.ini"), WritePermit::Settings(), ""},
        {Path("work/fuse-link.xdf"), {}, "database"},
    };
    for (const Case& c : cases) {
        const auto use = FilesInUse::Find(c.target, c.permit);
        EXPECT_EQ(use ? use->role : std::string(), c.role) << c.target;
    }
    // The refusal names the settings file itself, so a user who gave the link learns which file it
    // stands for.
    EXPECT_EQ(FilesInUse::Check("kestrad-link.ini"),
              "output file kestrad-link.ini is the settings file " + Path("config/tarkon/Kestrad.ini"));
}

TEST_F(FileDoor, TheLibrarysOwnWritersAreRefusedAFileInUse)
{
    bkit::FileUse chain = FilesInUse::Enter("chain.xcf", "chain");
    WriteText(Path("config/tarkon/Tarkon.ini"), "[Cable]\nType=SIM\n");

    BFile file;
    // Mode "wb" empties a file as it opens it, so the refusal has to come before the open. The
    // contents are compared at the end of the test.
    EXPECT_NE(file.Open("./chain.xcf", "wb", true), 0);
    EXPECT_EQ(file.Open("./chain.xcf", "rb", true), 0) << "reading is no write";
    file.Close();

    BLog log;
    log.SetLogFilename(Path("config/tarkon/Tarkon.ini").c_str(), "w");
    EXPECT_FALSE(log.IsOpen());
    // The target is already the settings file's full name, so the text does not name it a second
    // time.
    EXPECT_EQ(log.GetRefusal(), "output file " + Path("config/tarkon/Tarkon.ini") + " is the settings file");
    // Writing to and clearing a log that was refused must not reach the file either. The settings
    // text compared below would show it.
    log.WriteMessage("lost\n");
    log.Clear();

    std::string why;
    EXPECT_EQ(bkit::OpenForWriting("chain.xcf", "a", {}, &why), nullptr);
    EXPECT_EQ(why, "output file chain.xcf is the chain file");
    EXPECT_FALSE(bkit::RemoveFile("chain.xcf", {}, &why));

    // Unchanged bytes show that none of the refused calls emptied, extended or removed the file.
    EXPECT_EQ(ReadText("chain.xcf"), "<chain/>");
    EXPECT_EQ(ReadText(Path("config/tarkon/Tarkon.ini")), "[Cable]\nType=SIM\n");

    // A free file is written as before.
    log.SetLogFilename("run.log", "a");
    // The log is still open when the file is read back, so the message must have reached the file
    // by then.
    log.WriteMessage("kept\n");
    EXPECT_NE(ReadText("run.log").find("kept"), std::string::npos);
}

// The check keeps its record of the suite's files between calls: each change
// that the record was made from, made once the record is kept, is seen at
// the next call as the check would see it with no record kept.
struct Change {
    const char* name;
    // Receives a function that turns a leaf into a full path, and the test's own hold, which the
    // last two changes release or replace.
    std::function<void(const std::function<std::string(const std::string&)>& path, bkit::FileUse& hold)> make;
    const char* target; // below the test's folder
    const char* before; // the role it is in use in; empty: free
    const char* after;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Change.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Change& c, std::ostream* os)
{
    *os << c.name;
}

class SuiteRecord : public FileDoor, public ::testing::WithParamInterface<Change> {
protected:
    std::string RoleOf(const std::string& leaf)
    {
        // The permit is for a program that owns none of the logs in these tests, so they are all
        // still reported.
        const auto use = FilesInUse::Find(Path(leaf), WritePermit::Log("fleet"));
        return use ? use->role : std::string();
    }
    // A record made from files this recent is not kept: they settle first.
    static void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(120)); }
};

TEST_P(SuiteRecord, AChangeIsSeenAtTheNextCheck)
{
    const Change& c = GetParam();
    WriteText(Path("config/tarkon/Tarkon.ini"), "[Log File Options]\nName=" + Path("logs/a.log") + "\n");
    WriteText(Path("state/tarkon/Tarkon.log"), "log");
    WriteText(Path("logs/one/t.log"), "one");
    WriteText(Path("logs/two/t.log"), "two");
    // Links.ini names its log through this link, so logs/one/t.log is in use until the link is
    // turned to logs/two.
    fs::create_directory_symlink(Path("logs/one"), Path("logs/now"));
    WriteText(Path("config/tarkon/Links.ini"), "[Log]\nName=" + Path("logs/now/t.log") + "\n");
    // Has no effect until a change points XDG_CONFIG_HOME at "other"; TearDown then puts the
    // variable back.
    WriteText(Path("other/tarkon/Tarkon.ini"), "[Log File Options]\nName=" + Path("logs/z.log") + "\n");
    bkit::FileUse hold = FilesInUse::Enter("chain.xcf", "chain");
    Settle();

    // This first check makes the record, and the count is read only after it. If the next check
    // leaves the count alone, the record was kept, and the change below is really tried against a
    // kept record.
    EXPECT_EQ(RoleOf("work/out.svf"), "");
    const auto made = FilesInUse::CostsSoFar().suiteRecordsMade;
    EXPECT_EQ(RoleOf(c.target), c.before);
    ASSERT_EQ(FilesInUse::CostsSoFar().suiteRecordsMade, made) << "the record is kept";

    c.make([this](const std::string& leaf) { return Path(leaf); }, hold);
    EXPECT_EQ(RoleOf(c.target), c.after);
}

// Each row starts from the same files and names one target whose role the change affects.
// Replacing a.log by b.log keeps the settings file at the same length, so its size alone cannot
// reveal the rewrite.
const Change kChanges[] = {
    {"ANewSettingsFileNamesALog",
     [](auto path, auto&) { WriteText(path("config/tarkon/Kestrad.ini"), "[Log File Options]\nName=" + path("logs/k.log") + "\n"); },
     "logs/k.log", "", "log"},
    {"ASettingsFileRewrittenInPlaceAtItsSizeNamesAnotherLog",
     [](auto path, auto&) { WriteText(path("config/tarkon/Tarkon.ini"), "[Log File Options]\nName=" + path("logs/b.log") + "\n"); },
     "logs/b.log", "", "log"},
    {"ASettingsFileRewrittenInPlaceFreesTheLogItNamedBefore",
     [](auto path, auto&) { WriteText(path("config/tarkon/Tarkon.ini"), "[Log File Options]\nName=" + path("logs/b.log") + "\n"); },
     "logs/a.log", "log", ""},
    {"ASettingsFileRemoved", [](auto path, auto&) { fs::remove(path("config/tarkon/Tarkon.ini")); }, "logs/a.log", "log",
     ""},
    {"ALogRenamedIsTheNewNamesLog",
     [](auto path, auto&) { fs::rename(path("state/tarkon/Tarkon.log"), path("state/tarkon/Kestrad.log")); },
     "state/tarkon/Kestrad.log", "", "log"},
    {"AFolderLinkTurnedElsewhere",
     [](auto path, auto&) {
         // Removes the link, not the folder behind it. It has to go first, as a symbolic link
         // cannot be created over an existing name.
         fs::remove(path("logs/now"));
         fs::create_directory_symlink(path("logs/two"), path("logs/now"));
     },
     "logs/two/t.log", "", "log"},
    {"AFolderLinkTurnedAwayFreesTheFileItReached",
     [](auto path, auto&) {
         fs::remove(path("logs/now"));
         fs::create_directory_symlink(path("logs/two"), path("logs/now"));
     },
     "logs/one/t.log", "log", ""},
    {"AnotherConfigurationFolder", [](auto path, auto&) { ::setenv("XDG_CONFIG_HOME", path("other").c_str(), 1); },
     "logs/z.log", "", "log"},
    {"AHoldAdded",
     [](auto, auto& hold) {
         hold.Release();
         // The new hold goes into the test's own variable because one local to this function would
         // end, and free u3.jed, before the role is asked for.
         hold = FilesInUse::Enter("u3.jed", "U3 data");
     },
     "work/u3.jed", "", "U3 data"},
    {"AHoldReleased", [](auto, auto& hold) { hold.Release(); }, "work/chain.xcf", "chain", ""},
};

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Changes, SuiteRecord, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileDoor, TheRecordIsMadeAgainOnlyWhenWhatItCameFromChanged)
{
    WriteText(Path("config/tarkon/Tarkon.ini"), "[Cable]\nType=SIM\n");
    const auto made = [] { return FilesInUse::CostsSoFar().suiteRecordsMade; };
    // Just written, the file may change again within its time stamp's tick:
    // the record made from it is used once, not kept.
    auto before = made();
    // Nothing changes between these two checks, yet each makes a record, which gives the count of
    // two.
    FilesInUse::Check("out.svf");
    FilesInUse::Check("out.svf");
    EXPECT_EQ(made(), before + 2);

    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    before = made();
    // The first of the five makes the record and the other four use it.
    for (int i = 0; i < 5; ++i)
        FilesInUse::Check("out.svf");
    EXPECT_EQ(made(), before + 1) << "settled, it is kept";

    // The settings writer says when it wrote.
    FilesInUse::SettingsWritten();
    // No file has changed since the loop, which left the count at one. The notice alone makes this
    // check build a second record, and the next check reuses it.
    FilesInUse::Check("out.svf");
    FilesInUse::Check("out.svf");
    EXPECT_EQ(made(), before + 2);

    const auto asked = FilesInUse::CostsSoFar().asked;
    FilesInUse::Check("out.svf");
    // Only the named check before this one adds to the count, hence one and not two.
    FilesInUse::Check("");
    EXPECT_EQ(FilesInUse::CostsSoFar().asked, asked + 1) << "an empty name asks nothing";
}

// Even an explicit hold on a device such as /dev/null refuses nobody, under either spelling, so
// several writers can discard their output there.
TEST_F(FileDoor, ACharacterDeviceIsNoUsersFile)
{
    bkit::FileUse held = FilesInUse::Enter("/dev/null", "log");
    EXPECT_EQ(FilesInUse::Check("/dev/null"), "");
    EXPECT_EQ(FilesInUse::Check("/dev/../dev/null"), "");
    // A file beside it is checked as any other.
    bkit::FileUse chain = FilesInUse::Enter("chain.xcf", "chain");
    EXPECT_EQ(FilesInUse::Check("chain.xcf"), "output file chain.xcf is the chain file");
}

} // namespace
