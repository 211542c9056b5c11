/*
 * Runs whole chains through the engine against a scripted board and checks the run status, the
 * status of each row, and the texts in pane, log and status bar. A test adds devices, sets project
 * options, puts results or side effects for an operation on the board, calls ExecuteChain or
 * OnDownload, and reads back what happened. Results listed for an operation are used up one per
 * execution, in order, across devices and repetitions. The board's list of operations keeps
 * growing over several runs in one test, so later counts include the earlier runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cable/CableLink.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/engine/tests/ChainRunSupport.h"

namespace {

class ChainExecutor : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a setup that
    // did not load.
    void SetUp() override { ASSERT_EQ(r.loaded, 0); }
    // The operations run, without the USERCODE check that follows every
    // verify (tested with it).
    std::vector<std::string> Ran() const
    {
        // Collected anew at each call from everything the board has run so far, in the order it
        // ran.
        std::vector<std::string> ran;
        for (const std::string& op : r.board.ran)
            if (op != "Verify USERCODE")
                ran.push_back(op);
        return ran;
    }
    engine::RunState& Run() { return r.engine->Run(); }
    int Status() const { return r.engine->RunStatus(); }

    enginetest::ChainRun r;
};

TEST(ElapsedTime, ShowsMinutesOnlyWhenThereAreAnyAndNoHours)
{
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds; the hour is dropped and "02 min, 05 sec"
    // remains. With 3600 no minutes remain after the hour, so only "00 sec" is shown.
    EXPECT_EQ(engine::ElapsedTimeText(3725), "\tElapsed time: 02 min, 05 sec\r\n\r\n");
    EXPECT_EQ(engine::ElapsedTimeText(59), "\tElapsed time: 59 sec\r\n\r\n");
    EXPECT_EQ(engine::ElapsedTimeText(3600), "\tElapsed time: 00 sec\r\n\r\n");
}

TEST_F(ChainExecutor, RunsEachDeviceInOrderAndEndsSuccessful)
{
    // Takes the first place in the chain, so the two fuse devices appear as Device2 and Device3 in
    // the pane, while Status and GetDevice count from 0 and use 1 and 2.
    r.AddPlaceholder(6);
    r.AddFuse("Erase,Program,Verify");
    r.AddFuse("Verify Only");
    r.engine->ExecuteChain();

    EXPECT_EQ(Status(), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(Ran(), (std::vector<std::string>{"Erase,Program,Verify", "Verify Only"}));
    const std::string& pane = r.Pane();
    const std::size_t first = pane.find("\r\nDevice2 sf256: Erase,Program,Verify\r\n");
    const std::size_t second = pane.find("\r\nDevice3 sf256: Verify Only\r\n");
    // Searched from the first device's heading on, so that it finds the message belonging to that
    // device.
    const std::size_t done = pane.find("\r\n\tOperation Done. No errors.\r\n", first);
    const std::size_t end = pane.find("\r\n\t\tOperation: Successful.\r\n");
    ASSERT_NE(first, std::string::npos) << pane;
    EXPECT_LT(first, done);
    EXPECT_LT(done, second);
    EXPECT_LT(second, end);
    // Needed besides the order checks: npos is the largest value, so a missing end text would pass
    // as coming after the second heading. A missing second heading fails the order check itself.
    EXPECT_NE(end, std::string::npos);
    EXPECT_EQ(r.Status(0), "N/A");
    EXPECT_EQ(r.Status(1), "PASS");
    EXPECT_EQ(r.Status(2), "PASS");
    // Every device, the placeholder too, logs its elapsed time.
    const std::string log = r.shell.Log();
    std::size_t lines = 0;
    for (std::size_t at = log.find("\tElapsed time: "); at != std::string::npos; at = log.find("\tElapsed time: ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 3u);
    // Each device's algorithm file is composed in a private folder and kept
    // in the device.
    const std::filesystem::path file = r.chain->GetDevice(1)->GetSVPFile();
    // The last number in the name follows the device's index in the chain, 1 here and 2 for the
    // next one, so equal parts in one chain do not overwrite each other's file.
    EXPECT_EQ(file.filename(), "sf256_0_1.svp");
    EXPECT_EQ(std::filesystem::path(r.chain->GetDevice(2)->GetSVPFile()).filename(), "sf256_0_2.svp");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_NE(file.parent_path(), r.shell.context.g_strWorkingDir);
}

TEST_F(ChainExecutor, AReadableAlgorithmFileIsNotComposedAgain)
{
    r.AddFuse("Verify Only");
    r.engine->ExecuteChain();
    ASSERT_EQ(Status(), engine::kRunSucceeded) << r.Pane();
    // Without its template the device still runs, from the file of the first run.
    std::filesystem::remove_all(r.shell.context.g_strDatabaseDir + "/Algorithms");
    r.engine->ExecuteChain();
    EXPECT_EQ(Status(), engine::kRunSucceeded) << r.Pane();
    // One operation from each of the two runs.
    EXPECT_EQ(Ran().size(), 2u);
}

TEST_F(ChainExecutor, AFailedRepetitionIsReportedAtTheNextAndFailsTheDevice)
{
    r.AddFuse("Verify Only");
    r.view->SetRepetitions(3, 5);
    // Only the first of the three repetitions fails.
    r.board.results["Verify Only"] = {-7, 0, 0};
    r.engine->ExecuteChain();

    // A failure does not cut the repetitions short.
    EXPECT_EQ(Ran().size(), 3u);
    // The failure of repetition 1 is written when repetition 2 begins, hence the 2, and it is
    // written only once.
    EXPECT_EQ(r.Count("Failed at cycles = 2\r\n"), 1u) << r.Pane();
    EXPECT_EQ(r.Count("\r\nDevice1 sf256: Verify Only\r\n"), 3u);
    // The later good repetitions do not turn the device into a success.
    EXPECT_EQ(Status(), engine::kRunWithErrors);
    EXPECT_NE(r.Pane().find("\r\n\t\tOperation: Unsuccessful.\r\n"), std::string::npos);
}

TEST_F(ChainExecutor, ProgressTextCountsTheRepetitions)
{
    r.AddFuse("Verify Only");
    r.view->SetRepetitions(3, 1);
    r.engine->ExecuteChain();
    std::vector<std::string> waits;
    for (const std::string& text : r.shell.ui.Texts("wait"))
        if (text.rfind("Processing", 0) == 0)
            waits.push_back(text);
    ASSERT_EQ(waits.size(), 3u);
    EXPECT_EQ(waits[0], "Processing number 1 of 3 times...Please wait (Abort to Stop)");
    EXPECT_EQ(waits[2], "Processing number 3 of 3 times...Please wait (Abort to Stop)");
    // The status bar shows each repetition's text, and "Ready" once the
    // device is over.
    const std::vector<std::string> status = r.shell.ui.Texts("status");
    // Three repetition texts and the closing "Ready" make at least four entries.
    ASSERT_GE(status.size(), 4u);
    EXPECT_EQ(status[0], waits[0]);
    EXPECT_EQ(status[2], waits[2]);
    EXPECT_EQ(status.back(), "Ready");
}

TEST_F(ChainExecutor, AnAbortEndsTheRunUnsuccessfulWithoutLaterDevices)
{
    r.AddFuse("Verify Only");
    r.AddFuse("Verify Only");
    r.view->SetRepetitions(3, 1);
    r.shell.ui.abortOnWait = true; // pressed while the first repetition runs
    r.engine->ExecuteChain();

    // One operation out of a possible six, two devices with three repetitions each: the one in
    // progress is finished and nothing follows it.
    EXPECT_EQ(Ran().size(), 1u);
    EXPECT_NE(r.Pane().find("\r\nProcess aborted by user.\r\n"), std::string::npos);
    EXPECT_EQ(r.Pane().find("Operation: "), std::string::npos) << "no final run message";
    EXPECT_EQ(r.Pane().find("Device2"), std::string::npos);
    EXPECT_EQ(Status(), engine::kRunWithErrors);
    // The request is cleared when the run is over; left set, it would abort the next run too.
    EXPECT_FALSE(r.shell.context.g_bUserAbort.load());
}

TEST_F(ChainExecutor, ASingleDeviceRunProcessesTheSelectedDeviceOnly)
{
    r.AddFuse("Verify Only");
    r.AddFuse("Erase,Program,Verify");
    r.AddFuse("Verify Only");
    r.project->GetOptions()->SetProcessType("Single Device");
    // Rows count from 0, so this selects the device the pane calls Device2.
    r.view->Rows().SelectRow(1);
    r.engine->ExecuteChain();

    EXPECT_EQ(Ran(), (std::vector<std::string>{"Erase,Program,Verify"}));
    EXPECT_EQ(Status(), engine::kRunSucceeded);
    EXPECT_EQ(r.Status(1), "PASS");
    EXPECT_EQ(r.Count("\r\n\tOperation Done. No errors.\r\n"), 1u) << r.Pane();
    EXPECT_EQ(r.Pane().find("Operation: Successful"), std::string::npos);
    EXPECT_EQ(r.Pane().find("Device3"), std::string::npos) << "the run ends with the selected device";
    const std::string log = r.shell.Log();
    std::size_t lines = 0;
    for (std::size_t at = log.find("\tElapsed time: "); at != std::string::npos; at = log.find("\tElapsed time: ", at + 1))
        ++lines;
    // The first device is passed over but still logs its time, the selected one logs the second
    // line, and the third is never reached.
    EXPECT_EQ(lines, 2u);
}

TEST_F(ChainExecutor, ASingleDeviceRunThatFailsEndsWithErrors)
{
    r.AddFuse("Verify Only");
    r.project->GetOptions()->SetProcessType("Single Device");
    r.view->Rows().SelectRow(0);
    r.board.results["Verify Only"] = {-7};
    r.engine->ExecuteChain();
    EXPECT_EQ(Status(), engine::kRunWithErrors);
}

TEST_F(ChainExecutor, ASingleDeviceRunWithoutSelectionTouchesNothing)
{
    r.AddFuse("Verify Only");
    r.project->GetOptions()->SetProcessType("Single Device");
    r.view->Rows().ClearSelection();
    r.engine->ExecuteChain();
    // A status of its own, distinct from a run with errors, because the request is refused before
    // any device is touched.
    EXPECT_EQ(Status(), engine::kCannotServe);
    EXPECT_EQ(r.shell.ui.Texts("box"), (std::vector<std::string>{"Select a single device to run the operation!\r\n"}));
    EXPECT_TRUE(Ran().empty());
}

TEST_F(ChainExecutor, ContinueOnErrorRunsEveryDeviceAndReportsTheErrors)
{
    r.AddFuse("Verify Only");
    r.AddFuse("Verify Only");
    r.project->GetOptions()->SetContinueOnError(1);
    // The first device fails and the second succeeds.
    r.board.results["Verify Only"] = {-7, 0};
    r.engine->ExecuteChain();

    EXPECT_EQ(Ran().size(), 2u);
    EXPECT_EQ(Status(), engine::kRunWithErrors);
    EXPECT_NE(r.Pane().find("\r\n\tOperation Done.\r\nThere are errors (see log file for more details).\r\n"),
              std::string::npos);
    EXPECT_EQ(r.Pane().find("Operation: Unsuccessful"), std::string::npos);
    // With errors ignored, a device that ran well is marked "DONE" and not "PASS".
    EXPECT_EQ(r.Status(1), "DONE");
}

TEST_F(ChainExecutor, AFailedDeviceDoesNotStopTheChain)
{
    r.AddFuse("Verify Only");
    r.AddFuse("Verify Only");
    // The same results as in the test above, but without continuing on errors: the second device
    // still runs and now gets "PASS", while the run as a whole ends with errors.
    r.board.results["Verify Only"] = {-7, 0};
    r.engine->ExecuteChain();
    EXPECT_EQ(Ran().size(), 2u);
    EXPECT_EQ(Status(), engine::kRunWithErrors);
    EXPECT_EQ(r.Status(1), "PASS");
}

TEST_F(ChainExecutor, AChainOfOneDeviceIsNeverGrouped)
{
    r.AddFuse("Verify Only");
    r.project->GetOptions()->SetSequentialEnableDisable(0);
    r.engine->ExecuteChain();
    EXPECT_EQ(Status(), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(Ran().size(), 1u);
    // The option was set to 0 above, yet the run turns sequential enable back on, as there is no
    // second device to group with.
    EXPECT_TRUE(Run().sequentialEnableDisable);
}

TEST_F(ChainExecutor, DeviceFailuresOfThePreparationCount)
{
    struct Case {
        const char* name;
        // A plain function pointer, which the rows can fill because their lambdas capture nothing.
        // It spoils one thing after both devices have been added.
        void (*setUp)(enginetest::ChainRun&);
        const char* text;
    };
    const Case cases[] = {
        {"not in the database", [](enginetest::ChainRun& c) { c.chain->GetDevice(1)->SetName("nosuch"); },
         "\r\n\tDevice nosuch is not in the device database.\r\n"},
        {"no header and trailer",
         [](enginetest::ChainRun& c) {
             // The first device is the one spoiled, yet the second is expected to fail: the header
             // and trailer framing a device's data depend on the other devices in its chain.
             c.chain->GetDevice(0)->SetName("JTAG-SVF");
             c.chain->GetDevice(0)->SetFile("/nonexistent/x.svf");
         },
         "\r\n\tFailed to get header and trailer information.\r\n"},
        {"no data file", [](enginetest::ChainRun& c) { c.chain->GetDevice(1)->SetFile("/nonexistent/u3.jed"); },
         "\r\n\tFailed to read Data file.\r\n"},
    };
    for (const Case& c : cases) {
        // A separate run for each row, so a spoiled device or an earlier failure text cannot
        // affect the next one.
        enginetest::ChainRun run;
        run.AddFuse("Bypass");
        run.AddFuse("Erase,Program,Verify");
        c.setUp(run);
        run.engine->ExecuteChain();
        EXPECT_EQ(run.engine->RunStatus(), engine::kRunWithErrors) << c.name;
        EXPECT_EQ(run.Status(1), "FAIL") << c.name;
        EXPECT_NE(run.Pane().find(c.text), std::string::npos) << c.name << ": " << run.Pane();
        EXPECT_NE(run.Pane().find("Operation: Unsuccessful"), std::string::npos) << c.name;
    }
}

TEST_F(ChainExecutor, AChangedDataFileIsNotedReadAgainAndMarksTheProject)
{
    // A private copy, since the test changes the file's time and must leave the shared example
    // alone.
    const std::string jed = r.shell.folder.File("u3.jed");
    std::filesystem::copy_file(std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed", jed);
    XcfChainDev* d = r.AddFuse("Verify Only");
    d->SetFile(jed.c_str());
    r.view->GetDocument().SetTitle("chain.xcf");
    r.engine->ExecuteChain();
    ASSERT_EQ(Status(), engine::kRunSucceeded) << r.Pane();
    // The first run leaves the data it read in the device; the later runs need it there to have
    // something to replace.
    ASSERT_NE(d->GetSvpDataStream(), nullptr);
    // Only the time changes, not the content. A full hour is noticed even where file times are
    // coarse.
    std::filesystem::last_write_time(jed, std::filesystem::last_write_time(jed) + std::chrono::hours(1));
    r.engine->ExecuteChain();
    std::filesystem::last_write_time(jed, std::filesystem::last_write_time(jed) + std::chrono::hours(1));
    r.engine->ExecuteChain();
    EXPECT_EQ(Status(), engine::kRunSucceeded) << r.Pane();
    const std::string log = r.shell.Log();
    EXPECT_NE(log.find("\r\nNOTE: File " + jed + "\r\n      has been modified. Using the modified file.\r\n"),
              std::string::npos);
    // Two changes were noted, but the title carries a single asterisk.
    EXPECT_EQ(r.view->GetDocument().GetTitle(), "chain.xcf*");
    EXPECT_TRUE(r.view->GetDocument().IsModified());
}


TEST_F(ChainExecutor, AFailedConfigurationCheckEndsTheRunUnlessErrorsAreIgnored)
{
    r.AddFuse("Verify Only");
    r.AddFuse("Verify Only");
    // A check that returns 0 has failed.
    r.engine->SetConfigurationCheck([] { return 0; });
    r.engine->ExecuteChain();
    EXPECT_TRUE(Ran().empty());
    EXPECT_EQ(r.Pane().find("Operation: "), std::string::npos);

    r.project->GetOptions()->SetContinueOnError(1);
    r.engine->ExecuteChain();
    // Both come from this second run, as the first one executed nothing.
    EXPECT_EQ(Ran().size(), 2u);
}


TEST_F(ChainExecutor, EachChainOfAMixedProjectDrivesItsOwnQorenLevel)
{
    r.AddFuse("Verify ID");
    r.chain->SetComm("ZEV");
    XcfChain* second = r.project->NewChain();
    second->SetComm("JTAG");
    // AddFuse appends to the chain set here, so the next device goes into the second chain.
    r.chain = second;
    r.AddFuse("Verify ID");
    XcfProjectOption* options = r.project->GetOptions();
    // The project asks for HIGH. The first chain must still run at LOW, and the second must see
    // HIGH again, so the level cannot simply be set once for the whole project.
    options->AddPin("QOREN", HIGH);
    r.view->RefreshView("", r.project);
    // Mixed-chain mode and the recorded QOREN level as each device runs (its
    // operation reads no data file, so the grid is not refreshed meanwhile).
    std::vector<std::pair<bool, int>> seen;
    // Called while the operation runs, which is the only time these values can be seen; after the
    // run just the last chain's would be left.
    r.board.effects["Verify ID"] = [&] { seen.emplace_back(boolIsMixedChain(), options->GetPinState("QOREN")); };
    r.engine->ExecuteChain();

    EXPECT_EQ(Status(), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(seen, (std::vector<std::pair<bool, int>>{{true, LOW}, {false, HIGH}}));
    // Row 0 is the first chain's device and row 1 the mark between the chains.
    EXPECT_EQ(r.Status(2), "PASS") << "the second chain's device is the row after the chain mark";
}


// Two chains with the same part at the same place but different devices
// before it: each keeps an algorithm file framed for its own chain, also
// when a second Download reuses them.
TEST_F(ChainExecutor, TheSamePartInTwoChainsKeepsAnAlgorithmFileForEachChain)
{
    // The length given to the placeholder comes back in the frame: 6 here gives "TIR 6" with six
    // ones, and the 4 in the second chain gives "TIR 4" with four. A file used for the wrong chain
    // therefore shows in its text.
    r.AddPlaceholder(6);
    XcfChainDev* first = r.AddFuse("Erase,Program,Verify");
    r.chain = r.project->NewChain();
    r.chain->SetComm("JTAG");
    r.AddPlaceholder(4);
    XcfChainDev* second = r.AddFuse("Erase,Program,Verify");
    r.view->RefreshView("", r.project);
    // Cuts out the first TIR command up to its semicolon, without it. A file that has none gives
    // an empty string, which then fails the comparison.
    const auto frameOf = [](XcfChainDev* d) {
        const std::string text = shelltest::ReadText(d->GetSVPFile());
        const std::size_t at = text.find("TIR");
        return at == std::string::npos ? std::string() : text.substr(at, text.find(';', at) - at);
    };
    // The first pass composes the files and the second reuses them. Operations add up to 2 and
    // then 4.
    for (int download = 1; download <= 2; ++download) {
        r.engine->ExecuteChain();
        ASSERT_EQ(Status(), engine::kRunSucceeded) << r.Pane();
        EXPECT_EQ(Ran().size(), 2u * static_cast<std::size_t>(download));
        // Converted to strings so that the paths are compared and not the addresses of their
        // characters.
        EXPECT_NE(std::string(first->GetSVPFile()), std::string(second->GetSVPFile()));
        EXPECT_EQ(frameOf(first), "TIR\t6\tTDI (#111111)") << "download " << download;
        EXPECT_EQ(frameOf(second), "TIR\t4\tTDI (#1111)") << "download " << download;
    }
}

// The option's USERCODE reaches the fuse data the device is programmed from
// only when written with "0x" and not overridden; a JEDEC file takes it
// through a copy that does not stay.
TEST_F(ChainExecutor, TheUsercodeOptionGoesThroughAJedecCopyThatDoesNotStay)
{
    // Runs a device of its own with the given option and reads the USERCODE back from the data it
    // was programmed from; "(none)" means it could not be read.
    const auto programmedUsercode = [&](const char* usercode, int overrideUes) {
        enginetest::ChainRun run;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a string.
        EXPECT_EQ(run.loaded, 0);
        XcfChainDev* d = run.AddFuse("Erase,Program,Verify");
        d->GetDeviceOption()->SetUSERCODE(usercode);
        d->GetDeviceOption()->SetOverrideUES(overrideUes);
        run.engine->ExecuteChain();
        EXPECT_EQ(run.engine->RunStatus(), engine::kRunSucceeded) << run.Pane();
        // The temporary copy must be gone from both places, beside the algorithm file and in the
        // test's folder.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(d->GetSVPFile()).parent_path() / "tmp0.jed"));
        EXPECT_FALSE(std::filesystem::exists(run.shell.folder.File("tmp0.jed")));
        std::string text;
        DeviceInfo* record = run.shell.context.g_pDeviceList->GetDeviceWithCodeName("sf256");
        EXPECT_NE(d->GetSvpDataStream(), nullptr);
        if (record == nullptr || d->GetSvpDataStream() == nullptr ||
            SVFPlus2USERCODE(record, 1, d->GetSvpDataStream(), text) < 0)
            return std::string("(none)");
        return text;
    };
    // The file's own USERCODE, the reference for the three other cases.
    const std::string asFiled = programmedUsercode("", 0);
    const std::string given = programmedUsercode("0xCAFEF00D", 0);
    // Gives the later comparisons their meaning: if both texts were equal, for instance both
    // "(none)", the checks that the file's value stays would prove nothing.
    EXPECT_NE(given, asFiled);
    EXPECT_NE(given.find("CAFEF00D"), std::string::npos) << given;
    EXPECT_EQ(programmedUsercode("CAFEF00D", 0), asFiled) << "without 0x the file's own USERCODE stays";
    EXPECT_EQ(programmedUsercode("0xCAFEF00D", 1), asFiled) << "an overridden UES keeps the file's";
}

TEST_F(ChainExecutor, DownloadArmsTheCableMonitorOnlyWhenMonitoringIsOn)
{
    r.AddFuse("Verify Only");
    r.engine->OnDownload();
    // Checked before monitoring is switched on, so the armed state seen later must come from the
    // second download.
    EXPECT_FALSE(r.engine->CableRun().m_bMonitorArmed);
    r.engine->CableRun().g_bMonitorConnection = true;
    r.engine->OnDownload();
    EXPECT_TRUE(r.engine->CableRun().m_bMonitorArmed);
    EXPECT_EQ(Status(), engine::kRunSucceeded);
}

} // namespace
