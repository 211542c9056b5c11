// Promwright's small dialogs without their forms: File Settings' checks and
// choosers, the Device List's tree and the splash screen's text, over the
// program's real window start-up and a recording interface.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/promwright/app/FileSettings.h"
#include "programs/promwright/app/InfoDialogs.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Startup.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"

namespace {

using prwtest::Scratch;
using Kind = promwright::PromwrightUi::Kind;
using Chooser = promwright::PromwrightUi::Chooser;
using Place = promwright::FileSettingsModel::Place;

class Dialogs : public ::testing::Test {
public:
    int Start(const std::function<void(PromwrightMainWindow&)>& body) { return prwtest::StartWindow(dir, ui, body); }
    // A start folder with the program's data files, less the one named.
    std::string StartFolder(const std::string& without)
    {
        const std::string folder = dir.File("start");
        std::filesystem::create_directories(folder);
        for (const char* name : promwright::RequiredDataFiles())
            if (name != without)
                std::ofstream(folder + "/" + name) << "x";
        return folder;
    }
    std::string IniText() { return prwtest::ReadText(dir.File("config/promwright.ini")); }
    // The ini file's line "key = value" (its line end either way).
    bool IniHas(const std::string& key, const std::string& value)
    {
        const std::string text = IniText(), line = key + " = " + value;
        return text.find(line + "\n") != std::string::npos || text.find(line + "\r\n") != std::string::npos;
    }

    Scratch dir;
    promwright::RecordingUi ui;
};

struct OkCase {
    const char* name;
    // Changes the fields (the start-up's values) before OK.
    std::function<void(promwright::FileSettingsModel&, Dialogs&, const Scratch&)> edit;
    bool accepted;
    const char* warning; // the one warning, a part of it; null for none
};

class FileSettingsOk : public Dialogs, public ::testing::WithParamInterface<OkCase> {};

TEST_P(FileSettingsOk, ChecksEachPlaceInTurnAndStopsAtTheFirstRefusal)
{
    const OkCase& c = GetParam();
    Start([&](PromwrightMainWindow& w) {
        promwright::FileSettingsModel model(w);
        model.Load();
        ui.messages.clear();
        c.edit(model, *this, dir);
        EXPECT_EQ(model.Ok(), c.accepted);
        if (c.warning) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].kind, Kind::Warning);
            EXPECT_NE(ui.messages[0].text.find(c.warning), std::string::npos) << ui.messages[0].text;
            EXPECT_NE(prwtest::ReadText(w.GetLogFileName()).find(c.warning), std::string::npos)
                << "and the same text in the log";
        } else {
            EXPECT_TRUE(ui.messages.empty()) << ui.Texts(Kind::Warning);
        }
    });
}

const OkCase kOkCases[] = {
    {"UnchangedValuesAreAccepted", [](auto&, auto&, auto&) {}, true, nullptr},
    {"EmptyWorkingFolder", [](auto& m, auto&, auto&) { m.working = "  "; }, false,
     "Please select a working directory."},
    {"UnwritableWorkingFolder", [](auto& m, auto&, const Scratch& d) { m.working = d.File("gone") + "/"; }, false,
     "is not writable.  Please select a different directory."},
    {"EmptyDatabaseFolder", [](auto& m, auto&, auto&) { m.database = ""; }, false,
     "Please select a database directory."},
    {"DatabaseFolderWithoutTheDatabase", [](auto& m, auto&, const Scratch& d) { m.database = d.Dir(); }, false,
     "Device list file cannot be found in the database directory "},
    {"EmptyStartFolder", [](auto& m, auto&, auto&) { m.start = " "; }, false, "Please select a start directory."},
    {"StartFolderWithoutPackagePinMap",
     [](auto& m, auto& t, auto&) { m.start = t.StartFolder("PackagePinMap.dat"); }, false,
     "The file PackagePinMap.dat cannot be found in the the start directory.  This file is necessary to run "
     "Promwright V2.48."},
    {"StartFolderWithoutTheFirstDtd", [](auto& m, auto& t, auto&) { m.start = t.StartFolder("REDO_Dare.dtd"); },
     false, "The file REDO_Dare.dtd cannot"},
    {"StartFolderWithEveryFile", [](auto& m, auto& t, auto&) { m.start = t.StartFolder(""); }, true, nullptr},
    {"EmptyLogFile", [](auto& m, auto&, auto&) { m.log = "\t"; }, false, "Please select the log file name."},
    {"UnwritableLogFile", [](auto& m, auto&, const Scratch& d) { m.log = d.File("gone/promwright.log"); }, false,
     "Log file " /* the path */},
};
INSTANTIATE_TEST_SUITE_P(Cases, FileSettingsOk, ::testing::ValuesIn(kOkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dialogs, AWorkingFolderTypedWithATrailingSlashIsStoredWithoutIt)
{
    Start([&](PromwrightMainWindow& w) {
        std::filesystem::create_directories(dir.File("work"));
        promwright::FileSettingsModel model(w);
        model.Load();
        model.working = "  " + dir.File("work") + "/ ";
        model.start = StartFolder("") + "/";
        EXPECT_TRUE(model.Ok()) << ui.Texts(Kind::Warning);
        EXPECT_EQ(w.GetWorkingDirectory(), dir.File("work"));
        EXPECT_EQ(w.GetStartDirectory(), dir.File("start"));
        EXPECT_TRUE(IniHas("Working Directory", dir.File("work"))) << IniText();
        EXPECT_TRUE(IniHas("Start Directory", dir.File("start"))) << IniText();
    });
}

TEST_F(Dialogs, ARefusedDatabaseFolderKeepsTheWorkingFolderOfTheSameOk)
{
    Start([&](PromwrightMainWindow& w) {
        std::filesystem::create_directories(dir.File("work"));
        const std::string database = w.GetDatabaseDirectory();
        promwright::FileSettingsModel model(w);
        model.Load();
        model.working = dir.File("work");
        model.database = dir.Dir();
        EXPECT_FALSE(model.Ok());
        EXPECT_EQ(w.GetWorkingDirectory(), dir.File("work")) << "stored before the refusal";
        EXPECT_EQ(w.GetDatabaseDirectory(), database);
        EXPECT_TRUE(ui.Has(Kind::Warning, "Device list file cannot be found in the database directory " + dir.Dir()
                                              + ".  This file is necessary to run Promwright V2.48."));
        // The user mends the entry and presses OK again: every check runs anew.
        model.database = database;
        EXPECT_TRUE(model.Ok());
    });
}

TEST_F(Dialogs, TheSameLogFileLeavesTheLogAsItIs)
{
    Start([&](PromwrightMainWindow& w) {
        WriteLogLine("a line before");
        const std::string before = prwtest::ReadText(w.GetLogFileName());
        promwright::FileSettingsModel model(w);
        model.Load();
        EXPECT_EQ(model.log, dir.File("config/state/promwright.log"));
        EXPECT_TRUE(model.Ok());
        EXPECT_EQ(prwtest::ReadText(w.GetLogFileName()), before);
        EXPECT_TRUE(ui.questions.empty());
    });
}

TEST_F(Dialogs, ANewLogFileStartsEmptyWithTheHeaderAndAnExistingOneIsAskedFor)
{
    Start([&](PromwrightMainWindow& w) {
        const std::string fresh = dir.File("fresh.log");
        promwright::FileSettingsModel model(w);
        model.Load();
        model.log = fresh;
        EXPECT_TRUE(model.Ok());
        EXPECT_TRUE(ui.questions.empty()) << "a new file needs no question";
        EXPECT_EQ(w.GetLogFileName(), fresh);
        EXPECT_TRUE(IniHas("Log File", fresh)) << IniText();
        WriteLogLine("after the switch");
        const std::string text = prwtest::ReadText(fresh);
        EXPECT_EQ(text.find("Brenvok"), text.find_first_not_of("\t")) << text;
        EXPECT_NE(text.find("Promwright V2.48 Encryption"), std::string::npos) << text;
        EXPECT_NE(text.find("after the switch"), std::string::npos);

        // A file of the user's is emptied only when the user says so.
        const std::string notes = dir.File("notes.txt");
        std::ofstream(notes) << "keep me\n";
        model.log = notes;
        ui.answer = 0;
        EXPECT_FALSE(model.Ok());
        EXPECT_EQ(prwtest::ReadText(notes), "keep me\n");
        EXPECT_EQ(w.GetLogFileName(), fresh);
        ASSERT_EQ(ui.questions.size(), 1u);
        EXPECT_EQ(ui.questions[0], "The file " + notes + " already exists.  Overwrite existing file?");
        ui.answer = 1;
        EXPECT_TRUE(model.Ok());
        EXPECT_EQ(prwtest::ReadText(notes).find("keep me"), std::string::npos);
        EXPECT_EQ(w.GetLogFileName(), notes);
    });
}

TEST_F(Dialogs, BrowseAsksInTheLastKnownFolderAndACancelKeepsTheField)
{
    Start([&](PromwrightMainWindow& w) {
        w.SetLastKnownDirectory(dir.Dir());
        promwright::FileSettingsModel model(w);
        model.Load();
        const std::string working = model.working;
        EXPECT_FALSE(model.Browse(Place::Working));
        EXPECT_EQ(model.working, working);
        ui.fileAnswers = {dir.File("db"), dir.File("s"), dir.File("w"), dir.File("x.log")};
        for (Place p : {Place::Database, Place::Start, Place::Working, Place::Log})
            EXPECT_TRUE(model.Browse(p));
        EXPECT_EQ(model.database, dir.File("db"));
        EXPECT_EQ(model.start, dir.File("s"));
        EXPECT_EQ(model.working, dir.File("w"));
        EXPECT_EQ(model.log, dir.File("x.log"));
        EXPECT_EQ(w.GetLastKnownDirectory(), dir.Dir()) << "the log file's folder";
        ASSERT_EQ(ui.fileRequests.size(), 5u);
        struct Want {
            Chooser kind;
            const char* caption;
            std::string start;
            const char* filter;
        };
        const Want want[] = {
            {Chooser::Directory, "Select Working Directory Path", dir.Dir(), ""},
            {Chooser::Directory, "Select Database Directory Path", dir.Dir(), ""},
            {Chooser::Directory, "Select Start Directory Path", dir.File("db"), ""},
            {Chooser::Directory, "Select Working Directory Path", dir.File("s"), ""},
            {Chooser::Save, "Select Log File", dir.File("config/state/promwright.log"), "Log (*.log)"},
        };
        for (size_t i = 0; i < std::size(want); ++i) {
            SCOPED_TRACE(want[i].caption);
            EXPECT_EQ(ui.fileRequests[i].kind, want[i].kind);
            EXPECT_EQ(ui.fileRequests[i].caption, want[i].caption);
            EXPECT_EQ(ui.fileRequests[i].start, want[i].start);
            EXPECT_EQ(ui.fileRequests[i].filter, want[i].filter);
        }
        // Nothing is stored before OK.
        EXPECT_NE(w.GetWorkingDirectory(), dir.File("w"));
    });
}

TEST_F(Dialogs, TheSplashNamesEachFurtherDatabaseFileInWindowModeOnly)
{
    ASSERT_EQ(Start([](PromwrightMainWindow&) {}), 0);
    ASSERT_GE(ui.splash.size(), 3u);
    EXPECT_EQ(ui.splash.front(), "shown");
    EXPECT_EQ(ui.splash.back(), "closed");
    size_t partial = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(TARKON_BIN_DIR "/DataBase"))
        if (e.path().filename().string().rfind("Tarkon_", 0) == 0 && e.path().extension() == ".xdf")
            ++partial;
    EXPECT_EQ(ui.splash.size(), partial + 2);
    for (size_t i = 1; i + 1 < ui.splash.size(); ++i)
        EXPECT_NE(ui.splash[i].find("/Tarkon_"), std::string::npos) << ui.splash[i];

    prwtest::InProcessRun run;
    prwtest::RunInProcess(run, {"-if", dir.File("none.jed")}, dir);
    EXPECT_TRUE(run.ui.splash.empty()) << "a command-line run loads the database without one";
}

TEST(SplashText, GrowsByTwoDotsAndCutsAWideMessage)
{
    // One pixel a character: a label of 30 leaves 10 for the message.
    const auto width = [](const std::string& t) { return static_cast<int>(t.size()); };
    struct Case {
        const char* message;
        const char* shown;
    } const cases[] = {
        {"short", "Loading.....\r\nshort"},
        {"0123456789", "Loading.......\r\n0123456789"},
        {"0123456789A", "Loading.........\r\n0123456789....."},
        {"", "Loading...........\r\n"},
    };
    std::string status = "Loading...";
    for (const Case& c : cases)
        EXPECT_EQ(promwright::SplashText(status, c.message, 30, width), c.shown);
    EXPECT_EQ(status, "Loading...........");
}

TEST(DeviceListTree, KeepsTheDatabaseOrderAndLeavesOutHiddenFamilies)
{
    DeviceList db;
    db.SetVersion("3.1");
    FamilyList* hidden = db.NewFamily();
    hidden->SetName("Hidden");
    hidden->SetHidden(true);
    hidden->NewDevice()->SetCodeName("H1");
    FamilyList* cpld = db.NewFamily();
    cpld->SetName("ZT4000");
    DeviceInfo* first = cpld->NewDevice();
    first->SetCodeName("ZT4256");
    Package* p = first->GetDevicePackage()->NewPackage();
    p->SetType("TQFP100");
    p->SetPON("ZT4256-10T100C");
    first->GetDevicePackage()->NewPackage()->SetType("BGA256");
    cpld->NewDevice()->SetCodeName("ZT4064");

    EXPECT_EQ(promwright::DeviceListTitle(db), "Database v3.1");
    const auto tree = promwright::DeviceListTree(db);
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree[0].text, "ZT4000");
    ASSERT_EQ(tree[0].children.size(), 2u);
    EXPECT_EQ(tree[0].children[0].text, "ZT4256");
    ASSERT_EQ(tree[0].children[0].children.size(), 2u);
    EXPECT_EQ(tree[0].children[0].children[0].text, "TQFP100---ZT4256-10T100C");
    EXPECT_EQ(tree[0].children[0].children[1].text, "BGA256---") << "an empty part number";
    EXPECT_EQ(tree[0].children[1].text, "ZT4064");
    EXPECT_TRUE(tree[0].children[1].children.empty()) << "a device without packages is a leaf";

    cpld->SetHidden(true);
    EXPECT_TRUE(promwright::DeviceListTree(db).empty()) << "every family hidden: only the title";
}

} // namespace
