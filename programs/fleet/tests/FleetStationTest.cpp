// The production run end to end: the core starts real tarkon children, each
// programming its own board of the simulated station over its own FTDI
// channel.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "dataconv/tests/TestSupport.h"
#include "platform/system/Clock.h"
#include "platform/system/PrivateTempFolder.h"
#include "platform/system/tests/ScopedEnv.h"
#include "programs/fleet/ChildLauncher.h"
#include "programs/fleet/FleetCables.h"
#include "programs/fleet/FleetOutput.h"
#include "programs/fleet/FleetUi.h"
#include "programs/fleet/FleetView.h"
#include "programs/fleet/JOBProject.h"
#include "programs/fleet/JobCodec.h"
#include "programs/fleet/tests/FleetTestSupport.h"
#include "rules/ConverterRunner.h"

namespace {

namespace fs = std::filesystem;
using fleet::BoardState;
using platform::test::ScopedEnv;

// Root of the source tree. The tests read the default board, the example chain and u3.jed from
// here and write only to private folders.
const std::string kSource = TARKON_SOURCE_DIR;

// Names of the entries directly in the folder, files and subfolders alike. A set makes comparisons
// independent of the order in which the system lists them. A folder that does not exist throws and
// so fails the test.
std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// Fuse rows of device U3 from a board's state file. ReadText gives an empty text for a missing
// file and the parse is told not to throw, so a board that was never programmed yields no rows and
// the caller's comparison fails with its board number.
std::vector<std::string> U3Rows(const std::string& dump)
{
    const nlohmann::json board = nlohmann::json::parse(fleettest::ReadText(dump), nullptr, false);
    if (!board.is_object())
        return {};
    for (const auto& d : board["devices"])
        if (d["name"] == "U3")
            return d["fuseRows"].get<std::vector<std::string>>();
    return {};
}

// A station of eight boards in a private folder, the job that programs
// them, and the core that runs it with the system's children and cables.
class FleetStation : public ::testing::Test {
protected:
    // The initialisers run in the order the members are declared: the folders first, then the
    // environment that points at them, then the launcher, the cables and the view. The simulated
    // boards, the chain file and the log name are in place before a test body starts.
    FleetStation()
        : m_station(Make("station")), m_work(Make("work")), m_run(Make("run")),
          m_config(Make("config")),
          m_env{{"TARKON_SIM_STATION", m_station.c_str()},
                {"XDG_RUNTIME_DIR", m_run.c_str()},
                {"XDG_CONFIG_HOME", m_config.c_str()},
                {"XDG_STATE_HOME", Make("state").c_str()}}
    {
        // create_directories leaves the mode to the umask, while a runtime directory has to belong
        // to its owner alone. Replacing the mode removes whatever group and others were given.
        fs::permissions(m_run, fs::perms::owner_all, fs::perm_options::replace);
        const std::string board = fleettest::ReadText(kSource + "/sim/boards/default.json");
        for (int k = 1; k <= 8; ++k) {
            nlohmann::json b = nlohmann::json::parse(board);
            // The fault sits in the read-back of U3 on this one board: its fuses are programmed
            // like the others', but the verification fails.
            if (k == m_faulty)
                b["faults"]["readbackFault"] = "U3";
            fleettest::WriteText(m_station + "/board" + std::to_string(k) + ".json", b.dump(2));
        }
        // The example names u3.jed without a folder. The copy of the chain lies in the work
        // folder, so the name is replaced by the full path into the source tree. Should the
        // example stop containing that element, find gives npos and replace throws.
        std::string chain = fleettest::ReadText(kSource + "/examples/chain.xcf");
        const std::string file = "<File>u3.jed</File>";
        chain.replace(chain.find(file), file.size(), "<File>" + kSource + "/examples/u3.jed</File>");
        fleettest::WriteText(Work("chain.xcf"), chain);
        m_out.SetLogFileName(Work("Tarkon_Fleet.log"));
        m_out.SetViewReady(true);
    }

    // Creates missing parents too, so "config/tarkon" works, and accepts a folder that already
    // exists.
    std::string Make(const std::string& name)
    {
        const std::string path = m_folder.File(name);
        fs::create_directories(path);
        return path;
    }
    std::string Work(const std::string& name) const { return m_work + "/" + name; }

    // The job file: every board active on its own port (or the ports given).
    std::string WriteJob(bool serial, const std::vector<std::string>& ports)
    {
        // One board per entry of ports: entry 0 becomes position 1, entry 7 position 8. They all
        // use the same chain file, so what tells the boards apart is the port.
        JOBProject job;
        job.SetSerialProgramMode(serial);
        JOBChain* chain = job.NewChain();
        for (size_t i = 0; i < ports.size(); ++i) {
            JOBChainBoard* b = chain->NewBoard();
            b->SetPos(static_cast<uint16_t>(i + 1));
            b->SetActive(true);
            b->SetFile(Work("chain.xcf").c_str());
            b->SetCable("USB2");
            b->SetPortAdd(ports[i].c_str());
        }
        const std::string path = Work("station.job");
        JobCodec codec;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return the path. The file is named first, then the project is set, then it is written.
        EXPECT_EQ(codec.InitJOBFile(path.c_str(), fleettest::BinDir().c_str(), "WRITE"), 0);
        codec.SetJOB(&job);
        EXPECT_EQ(codec.Write(), 0);
        return path;
    }

    // Declared first, so it exists when Make fills the paths below and is removed after everything
    // that uses them is gone.
    fleettest::Folder m_folder;
    const int m_faulty = 5;
    // These stand after m_folder, which Make needs, and before m_env, which takes their c_str().
    std::string m_station, m_work, m_run, m_config;
    ScopedEnv m_env[4];
    fleet::RecordingUi m_ui;
    fleet::FleetOutput m_out{m_ui};
    fleet::SystemChildLauncher m_children;
    fleet::SystemCables m_cables;
    // Stands last because it is handed the objects above. With the real clock and launcher a run
    // here takes real time, unlike in FleetViewState.
    fleet::FleetView m_view{m_ui, m_out, m_children, m_cables, platform::GetClock(), {fleettest::BinDir(), ""}};
};

// Parallel mode with ports FTUSB-0 to FTUSB-7 for boards 1 to 8. The test follows the run from the
// window's states through the simulated devices, the children's logs and the saved job to the
// files left on disk.
TEST_F(FleetStation, EightBoardsAreProgrammedInParallel)
{
    std::vector<std::string> ports;
    for (int k = 0; k < 8; ++k)
        ports.push_back("FTUSB-" + std::to_string(k));
    const std::string job = WriteJob(false, ports);
    ASSERT_EQ(m_view.OpenJob(job), 1);
    // Taken before the run, to compare with the same folder at the end.
    const std::set<std::string> binBefore = Names(fleettest::BinDir());

    // The checks below read states, logs and state files at once, so Download may return only
    // after the last child has ended.
    m_view.Download();

    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(m_ui.Board(k).state, k == m_faulty ? BoardState::Fail : BoardState::Pass) << "board " << k << "\n"
                                                                                               << m_ui.status;
    // One failure and seven successes add up to the eight boards: no result is missing or reported
    // twice.
    EXPECT_EQ(fleettest::Count(m_ui.status, "\r\n\tError Code = -11 (Verification Failed.)\r\n"), 1) << m_ui.status;
    EXPECT_EQ(fleettest::Count(m_ui.status, "\tProcess Successfull.\r\n"), 7);

    // Every board holds the JEDEC file: the fault is in board 5's read-back.
    const std::vector<std::string> rows =
        jedtest::RowsOfFuses(jedtest::CheckJesd3(fleettest::ReadText(kSource + "/examples/u3.jed")).fuses);
    // U3Rows also returns an empty list when it finds nothing. Without this line an empty
    // reference would match boards that hold no data.
    ASSERT_FALSE(rows.empty());
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(U3Rows(m_station + "/board" + std::to_string(k) + ".state.json"), rows) << "board " << k;

    // Each child wrote its own log to its end.
    for (int k = 1; k <= 8; ++k) {
        const std::string log = fleettest::ReadText(Work("Tarkon_Board" + std::to_string(k) + ".log"));
        EXPECT_NE(log.find(k == m_faulty ? "Operation: Unsuccessful." : "Operation: Successful."), std::string::npos)
            << "board " << k << ":\n"
            << log;
    }

    // The job written back holds the counters and the texts the children got.
    m_view.SaveJob();
    EXPECT_FALSE(m_view.Modified());
    JobCodec codec;
    ASSERT_EQ(codec.InitJOBFile(job.c_str(), fleettest::BinDir().c_str(), "READ"), 0);
    ASSERT_EQ(codec.Read(), 0);
    const JOBProject& saved = *codec.GetJOB();
    // The project counts runs, not boards: eight boards in one Download make 1.
    EXPECT_EQ(saved.GetCounter(), 1);
    for (int i = 0; i < 8; ++i) {
        // The index starts at 0 and the position at 1. The faulty position 5 is index 4: pass 0,
        // fail 1, port ftusb-4.
        const JOBChainBoard& b = *saved.GetChain(0)->GetBoard(i);
        EXPECT_EQ(b.GetPassCounter(), b.GetPos() == m_faulty ? 0 : 1) << b.GetPos();
        EXPECT_EQ(b.GetFailCounter(), b.GetPos() == m_faulty ? 1 : 0) << b.GetPos();
        // The job was written with USB2 and FTUSB-0. JobCodec keeps the case of such texts, so the
        // lower case arises between opening and saving in the view.
        EXPECT_STREQ(b.GetCable(), "usb2");
        EXPECT_EQ(std::string(b.GetPortAdd()), "ftusb-" + std::to_string(i));
    }

    // Nothing else was left anywhere.
    std::set<std::string> station, work = {"chain.xcf", "station.job", "Tarkon_Fleet.log"};
    // Two files per board make 16 in the station folder. The work folder holds three files plus
    // eight logs, 11 in all. Sets are compared whole, so a forgotten temporary or lock file fails
    // the test.
    for (int k = 1; k <= 8; ++k) {
        station.insert("board" + std::to_string(k) + ".json");
        station.insert("board" + std::to_string(k) + ".state.json");
        work.insert("Tarkon_Board" + std::to_string(k) + ".log");
    }
    EXPECT_EQ(Names(m_station), station);
    EXPECT_EQ(Names(m_work), work);
    EXPECT_EQ(Names(fleettest::BinDir()), binBefore);
}

// The user's Tarkon works on the simulated board; a Fleet run of two USB
// boards leaves that cable in Tarkon's profile, and Tarkon's next Download
// uses it.
TEST_F(FleetStation, ARunLeavesTarkonsCableAndPortAsTheyWere)
{
    // Lies under m_config, which the fixture exports as XDG_CONFIG_HOME.
    const std::string profile = Make("config/tarkon") + "/Tarkon.ini";
    fleettest::WriteText(profile, "[Port and Cable Setting]\r\nCable=SIM\r\nPort=0x0378\r\n");
    ASSERT_EQ(m_view.OpenJob(WriteJob(false, {"FTUSB-0", "FTUSB-1"})), 1);
    const std::set<std::string> configBefore = Names(m_config + "/tarkon");

    m_view.Download();

    for (int k = 1; k <= 2; ++k)
        ASSERT_EQ(m_ui.Board(k).state, BoardState::Pass) << "board " << k << "\n" << m_ui.status;
    const std::string stored = fleettest::ReadText(profile);
    EXPECT_NE(stored.find("Cable=SIM\r\n"), std::string::npos) << stored;
    EXPECT_NE(stored.find("Port=0x0378\r\n"), std::string::npos) << stored;
    // Finding Cable=SIM is not enough: a second Cable line added by a child would leave the first
    // one in place.
    EXPECT_EQ(fleettest::Count(stored, "Cable="), 1) << stored;
    EXPECT_EQ(Names(m_config + "/tarkon"), configBefore);
    // The boards' copies went when their Tarkons ended.
    for (const std::string& name : Names(platform::PrivateTempFolder()))
        EXPECT_NE(name.rfind("settings.", 0), 0u) << name;

    // At the user's desk: no station, only the board the SIM cable drives.
    const ScopedEnv desk("TARKON_SIM_STATION", nullptr);
    // The arguments name no cable, so Tarkon has to take it from the profile checked above.
    const rules::ProcessResult tarkon =
        rules::RunProcess(fleettest::BinDir() + "/tarkon", {"-if", Work("chain.xcf"), "-o", "-logfile", Work("Tarkon.log")},
                          m_work);
    EXPECT_TRUE(tarkon.Succeeded()) << "tarkon ended with " << tarkon.exitCode << ":\n"
                                    << fleettest::ReadText(Work("Tarkon.log"));
    EXPECT_NE(fleettest::ReadText(profile).find("Cable=SIM\r\n"), std::string::npos);
}

TEST_F(FleetStation, InSerialModeTwoBoardsMayShareAPort)
{
    // Boards 1 and 2 on the first board's cable, board 3 on its own: each
    // child takes the cable after the one before it let go.
    ASSERT_EQ(m_view.OpenJob(WriteJob(true, {"FTUSB-0", "FTUSB-0", "FTUSB-2"})), 1);
    m_view.Download();
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(m_ui.Board(k).state, BoardState::Pass) << "board " << k << "\n" << m_ui.status;
    // Three children ran, although two of them worked on the same simulated board.
    EXPECT_EQ(fleettest::Count(m_ui.status, "Processing Board"), 3);
    const std::set<std::string> names = Names(m_station);
    EXPECT_TRUE(names.count("board1.state.json") && names.count("board3.state.json"));
    // The port picks the simulated board: FTUSB-0 drives board1 and FTUSB-2 drives board3. Job
    // board 2 also went to FTUSB-0, so nothing touched board2.
    EXPECT_FALSE(names.count("board2.state.json")) << "no child drove board 2";
}

// Parallel mode, where a port can serve one board at a time. The two ports differ only in case and
// still count as the same.
TEST_F(FleetStation, TwoBoardsOnOnePortFailTheCheckAndNothingStarts)
{
    ASSERT_EQ(m_view.OpenJob(WriteJob(false, {"FTUSB-0", "ftusb-0"})), 1);
    m_view.Download();
    // Pass is the result of the check here, not of programming: board 1 was the first to claim the
    // port, and board 2 then found it taken.
    EXPECT_EQ(m_ui.Board(1).state, BoardState::Pass);
    EXPECT_EQ(m_ui.Board(2).state, BoardState::Fail);
    EXPECT_NE(m_ui.status.find("\tBoard 2 : the USB Port Address ftusb-0 already selected."), std::string::npos)
        << m_ui.status;
    // A run stopped by the check is not counted.
    EXPECT_EQ(m_view.Project()->GetCounter(), 0);
    // No Tarkon_Board log exists, so no child was started, not even for board 1.
    EXPECT_EQ(Names(m_work), (std::set<std::string>{"chain.xcf", "station.job", "Tarkon_Fleet.log"}));
    for (const std::string& name : Names(m_station))
        EXPECT_EQ(name.find(".state.json"), std::string::npos) << name;
}

} // namespace
