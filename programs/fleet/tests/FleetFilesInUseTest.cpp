// The files a job has in use while the station holds it (the job, each
// board's chain and the files that chain names) against every writer of
// the station: Save As and the log at start. Each refuses in the door's
// words before any question and leaves every byte as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/tests/InUseKinds.h"
#include "platform/system/Clock.h"
#include "platform/system/Settings.h"
#include "programs/fleet/FleetOutput.h"
#include "programs/fleet/FleetSettings.h"
#include "programs/fleet/FleetUi.h"
#include "programs/fleet/FleetView.h"
#include "programs/fleet/JOBProject.h"
#include "programs/fleet/tests/FleetTestSupport.h"
#include "programs/fleet/tests/ScriptedChildren.h"

namespace {

namespace fs = std::filesystem;

// A job of two boards: board 1 runs the example chain, whose U3 reads
// u3.jed beside it; board 2, unchecked, runs a chain of its own.
class FleetFilesInUse : public ::testing::Test {
protected:
    FleetFilesInUse()
    {
        fs::create_directories(work);
        for (const char* name : {"chain.xcf", "u3.jed"})
            fs::copy_file(std::string(TARKON_SOURCE_DIR) + "/examples/" + name, work + "/" + name);
        fs::copy_file(work + "/chain.xcf", work + "/spare.xcf");
        fleet::RecordingUi ui;
        fleet::FleetOutput out(ui);
        fleet::FleetView writer(ui, out, m_children, m_cables, m_clock, {fleettest::BinDir(), ""});
        for (const auto& [k, chain] : {std::pair{1, work + "/chain.xcf"}, std::pair{2, work + "/spare.xcf"}}) {
            writer.ToggleBoard(k);
            writer.ApplyBoardSetup(k, {chain, "", "", "USB2", "FTUSB-" + std::to_string(k), ""});
        }
        writer.ToggleBoard(2);
        ui.savePath = job;
        writer.SaveJobAs();
        EXPECT_TRUE(fs::exists(job)) << ui.status;
    }

    // The files of the job's folder as they are.
    std::map<std::string, std::string> Files() const { return inuse::Snapshot(work); }

    fleettest::Folder m_folder;
    const std::string work = m_folder.File("work");
    const std::string job = work + "/line.job";
    platform::VirtualClock m_clock;
    fleettest::ScriptedChildren m_children{m_clock};
    fleettest::FakeCables m_cables;
};

// The files in use and the words their refusal gives them.
struct Kind {
    const char* name;
    std::string file; // in the job's folder
    std::string role;
};

std::vector<Kind> KindsOf(const std::string& work)
{
    return {
        {"the active board's chain", work + "/chain.xcf", "chain"},
        {"the data file its chain names", work + "/u3.jed", "U3 data"},
        {"an unchecked board's chain", work + "/spare.xcf", "chain"},
    };
}

TEST_F(FleetFilesInUse, SaveAsOverAFileOfTheJobIsRefusedUnderEveryNameBeforeAnyQuestion)
{
    fleet::RecordingUi ui;
    fleet::FleetOutput out(ui);
    out.SetViewReady(true);
    fleet::FleetView view(ui, out, m_children, m_cables, m_clock, {fleettest::BinDir(), ""});
    ASSERT_EQ(view.OpenJob(job), 1);
    ui.yesNoAnswer = true; // a question would be answered Yes
    for (const Kind& kind : KindsOf(work)) {
        for (const inuse::Spelling& name : inuse::Spellings(kind.file)) {
            SCOPED_TRACE(std::string(kind.name) + " as " + name.how);
            view.SetModified(true);
            const auto before = Files();
            ui.boxes.clear();
            ui.questions.clear();
            ui.status.clear();
            ui.savePath = name.name;
            view.SaveJobAs();

            const std::string refusal = "output file " + name.name + " is the " + kind.role + " file";
            ASSERT_EQ(ui.boxes.size(), 1u) << ui.status;
            EXPECT_EQ(ui.boxes[0].rfind(refusal, 0), 0u) << ui.boxes[0];
            EXPECT_NE(ui.status.find(refusal), std::string::npos) << ui.status;
            EXPECT_EQ(ui.questions, std::vector<std::string>{});
            EXPECT_EQ(inuse::Changed(before, Files()), std::vector<std::string>{});
            EXPECT_EQ(view.JobPath(), job);
            EXPECT_TRUE(view.Modified());
        }
    }
}

// The job's own file, under another name, and a file nobody uses are asked
// about as the save box asked: Yes replaces, No keeps every byte.
TEST_F(FleetFilesInUse, SaveAsOverTheJobItselfOrAnOlderFileAsksFirst)
{
    fleet::RecordingUi ui;
    fleet::FleetOutput out(ui);
    fleet::FleetView view(ui, out, m_children, m_cables, m_clock, {fleettest::BinDir(), ""});
    ASSERT_EQ(view.OpenJob(job), 1);
    const std::string older = work + "/older.job";
    fleettest::WriteText(older, "an older job\n");
    const std::string link = work + "/hard-line.job";
    fs::create_hard_link(job, link);
    const std::string text = fleettest::ReadText(job);
    struct Case {
        const char* name;
        std::string target;
        bool yes;
    };
    const Case cases[] = {
        {"No over an older file", older, false},
        {"No over a hard link of the job", link, false},
        {"Yes over a hard link of the job", link, true},
        {"Yes over an older file", older, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string kept = fleettest::ReadText(c.target);
        view.Project()->SetComment(c.name);
        ui.questions.clear();
        ui.yesNoAnswer = c.yes;
        ui.savePath = c.target;
        view.SaveJobAs();

        EXPECT_EQ(ui.questions,
                  std::vector<std::string>{fs::path(c.target).filename().string() +
                                           " already exists.\nDo you want to replace it?"});
        EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front();
        if (c.yes) {
            EXPECT_NE(fleettest::ReadText(c.target).find(std::string("<Comment>") + c.name), std::string::npos);
            EXPECT_EQ(view.JobPath(), c.target);
        } else {
            EXPECT_EQ(fleettest::ReadText(c.target), kept);
        }
    }
    EXPECT_NE(fleettest::ReadText(job), text) << "the link's Yes wrote the job under both names";
}

// A log named while no job held the file takes no line once a job that
// names it opens: the station says why and goes on without a log.
TEST_F(FleetFilesInUse, AJobOpenedOverTheLogStopsTheLogAndSaysWhy)
{
    const std::string data = work + "/u3.jed";
    fleet::RecordingUi ui;
    fleet::FleetOutput out(ui);
    out.SetViewReady(true);
    out.SetLogFileName(data);
    out.DisplayMessage("before the job\r\n");
    const std::string logged = fleettest::ReadText(data);
    ASSERT_NE(logged.find("before the job"), std::string::npos);
    fleet::FleetView view(ui, out, m_children, m_cables, m_clock, {fleettest::BinDir(), ""});
    ASSERT_EQ(view.OpenJob(job), 1);
    out.DisplayMessage("after the job\r\n");

    const std::string said = "log file " + data + " is the U3 data file.\r\n";
    EXPECT_EQ(ui.boxes, std::vector<std::string>{said});
    EXPECT_NE(ui.status.find(said), std::string::npos) << ui.status;
    EXPECT_EQ(out.LogFileName(), "");
    EXPECT_EQ(fleettest::ReadText(data), logged);
}

// A log that is a file of the job named at start would be emptied to the
// log's header at start: refused with the reason and File Options asked;
// so is an existing chain that no job names.
TEST_F(FleetFilesInUse, ALogThatIsAFileOfTheJobNamedAtStartOrAChainIsNeverEmptied)
{
    fleet::StartPlaces places;
    places.exePath = fleettest::BinDir() + "/tarkon_fleet";
    places.profilePath = m_folder.File("config/tarkon_fleet.ini");
    places.stateDir = m_folder.File("state/tarkon");
    fs::create_directories(m_folder.File("config"));
    fleettest::WriteText(work + "/other.xcf", fleettest::ReadText(work + "/chain.xcf"));
    struct Case {
        const char* name;
        std::string log;
        std::string job; // named at start
        std::string refusal;
    };
    std::vector<Case> cases;
    for (const Kind& kind : KindsOf(work))
        for (const inuse::Spelling& name : inuse::Spellings(kind.file))
            cases.push_back({kind.name, name.name, job, "log file " + name.name + " is the " + kind.role + " file"});
    cases.push_back({"a chain no job names", work + "/other.xcf", "", "log file " + work + "/other.xcf is a chain file"});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " as " + c.log);
        ASSERT_TRUE(platform::Settings::WriteValue(places.profilePath, "Log File Options", "Name", c.log));
        const auto before = Files();
        fleet::RecordingUi ui;
        fleet::FleetOutput out(ui);
        fleet::FleetSettings settings;
        EXPECT_FALSE(fleet::StartUp(places, ui, out, m_cables, settings, c.job));
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].rfind(c.refusal, 0), 0u) << ui.boxes[0];
        EXPECT_EQ(ui.fileOptionsShown, 1);
        EXPECT_EQ(inuse::Changed(before, Files()), std::vector<std::string>{});
    }
}

} // namespace
