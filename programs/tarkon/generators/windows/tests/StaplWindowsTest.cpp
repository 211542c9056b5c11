// The STAPL windows as a user finds them: Ctrl+T in the chain window, the
// file written and played, Run in the STAPL Processor with each cable.

#include "programs/tarkon/generators/windows/tests/GeneratorWindowsTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <set>

#include "algorithm/tests/StaplCheck.h"
#include "cable/CableLink.h"
#include "programs/tarkon/generators/windows/StaplDialogs.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "staplrunner/CableBackend.h"
#include "staplrunner/Output.h"
#include "staplrunner/StaplProgram.h"
#include "staplrunner/StaplRun.h"

namespace {

using namespace gentest;
using generatorwindows::CGenerateSTAPLDlg;
using generatorwindows::CStaplRunnerDlg;

// The STAPL player of the suite runs the file's PROGRAM on a fresh default
// board: its exit code and the third device's rows.
struct Played {
    // Stays at -100 when the load, Init or Go fails, so a test that expects 0 cannot mistake a run
    // that broke off for a program that ended well.
    int exitCode = -100;
    std::vector<std::string> u3;
};
Played PlayOnFreshBoard(const std::string& stp, const std::string& action = "PROGRAM")
{
    // The file is judged by its effect: it is loaded, run with the named action on a new simulated
    // board, and the third device's fuse rows are read back as hex, in the form the tests compare
    // with the rows of a JEDEC file.
    Played p;
    std::string error;
    std::shared_ptr<sim::SimBoard> fresh = sim::SimBoard::Parse(sim::DefaultBoardText(), "fresh", error);
    // The local pointer and the current board are the same object, so the rows read after the run
    // come from the board the program worked on and not from what an earlier test left.
    sim::SetCurrentBoard(fresh);
    fnSetCable("SIM");
    stapl::StaplProgram program;
    // A file that does not parse returns here with exitCode -100 and no rows, so both comparisons
    // in a caller fail.
    if (program.Load(shelltest::ReadText(stp)) != 0)
        return p;
    stapl::CableBackend cable;
    stapl::RecordingOutput out;
    stapl::StaplRun run(program, cable, out);
    stapl::RunRequest request;
    request.action = action;
    // A zero from Init and Go means only that the program ran to its end; the code the program
    // itself chose comes from ExitCode and is taken only then.
    if (run.Init(request) == 0 && run.Go() == 0)
        p.exitCode = run.ExitCode();
    // Chain positions count from zero here, so 2 is the third device, u3. The rows are read after
    // a failed run as well, which shows how far it got.
    for (const sim::Bits& r : fresh->Chain().Device(2).FuseRows())
        p.u3.push_back(sim::BitsToHex(r));
    fnSetCable("");
    return p;
}

class StaplWindows : public GeneratorWindow {
protected:
    // The processor shown on a STAPL file, its Generate SVF box checked.
    std::unique_ptr<CStaplRunnerDlg> SvfRunner(const std::string& stp)
    {
        auto runner = std::make_unique<CStaplRunnerDlg>(shell.context);
        runner->SetStaplFile(stp);
        runner->Initialise();
        runner->show();
        // The click toggles the box, so this relies on a new window starting with it unchecked,
        // and it comes after show() because the click goes to the visible control.
        Click(*runner, "generateSvf");
        return runner;
    }
};

TEST_F(StaplWindows, CtrlTGeneratesAFileThePlayerProgramsU3WithAndRunHandsItToTheProcessor)
{
    const std::string chain = ExampleCopy();
    chainwindows::ChainListWindow* w = Open(chain);
    ASSERT_TRUE(w);
    StandIn(File("qorSTAPL"), File("player.args"), 0, "Exit code = 0... Success\\n");
    // Only the cable is stored, no port. The arguments checked at the end therefore also show the
    // default port, 0x0378, and the cable name in lower case.
    dialogs::WritePortCableSetting(shell.context, dialogs::kKeyCable, "BRENVOK");
    Boxes ok;
    // These outlive the windows: the handlers copy the texts out while the dialogs are open, and
    // the checks run after both have closed.
    std::string proposed, pane, action;
    bool runEnabled = false;
    // Set up before Ctrl+T is pressed, because the window is modal and the handler has to work
    // inside it.
    InNext<CGenerateSTAPLDlg> generate([&](CGenerateSTAPLDlg& d) {
        proposed = Text(d, "outputFile");
        Click(d, "ok");
        runEnabled = Child<QPushButton>(d, "run")->isEnabled();
        // The second handler is set up inside the first, just before Run is clicked, because the
        // processor opens on top of the Generate window. It must close its own window, or the
        // click on Run would not return.
        InNext<CStaplRunnerDlg> processor([&](CStaplRunnerDlg& r) {
            action = Text(r, "action");
            Click(r, "ok");
            pane = widgets::FromQt(Child<QPlainTextEdit>(r, "output")->toPlainText());
            Click(r, "cancel");
        });
        // Without this guard a disabled Run would leave the processor's handler waiting for a
        // window that never opens; the assertion on runEnabled below then reports the real cause.
        if (runEnabled)
            Click(d, "run");
        Click(d, "cancel");
    });
    Press(w, Qt::Key_T);
    // Waits for both conditions: the handler has run, and no modal window is left that could block
    // the rest of the test.
    ASSERT_TRUE(WaitFor([&] { return generate.seen && QApplication::activeModalWidget() == nullptr; }));
    const std::string stp = File("chain.stp");
    EXPECT_EQ(proposed, stp);
    EXPECT_TRUE(ok.Said("Build Sequential Chain STAPL File: Successful.")) << ok.All();
    ASSERT_TRUE(fs::exists(stp)) << shell.Log();
    // Each problem the checker finds becomes a failure of its own, and the test goes on to play
    // the file, so one run shows both the format errors and their effect.
    for (const std::string& e : svptest::CheckStapl(shelltest::ReadText(stp)))
        ADD_FAILURE() << e;
    const Played played = PlayOnFreshBoard(stp);
    EXPECT_EQ(played.exitCode, 0);
    EXPECT_EQ(played.u3, programtest::RowsOfJedec(File("u3.jed")));

    ASSERT_TRUE(runEnabled);
    EXPECT_EQ(action, "PROGRAM");
    EXPECT_EQ(shelltest::ReadText(File("player.args")),
              "-if\n" + stp + "\n-a\nPROGRAM\n-ct\nbrenvok\n-pa\n0x0378\n");
    EXPECT_NE(pane.find("Exit code = 0... Success"), std::string::npos) << pane;
    EXPECT_NE(pane.find("The STAPL player ended with exit code 0."), std::string::npos) << pane;
}

TEST_F(StaplWindows, AFullSingleDeviceFileHoldsEveryActionOfTheFamilyAndDebugMovesNoButton)
{
    const std::string chain = ExampleCopy();
    chainwindows::ChainListWindow* w = Open(chain);
    ASSERT_TRUE(w);
    Boxes ok;
    std::string name, proposed;
    bool debugShown = false;
    QRect generateBefore, closeBefore, generateAfter, closeAfter;
    InNext<CGenerateSTAPLDlg> generate([&](CGenerateSTAPLDlg& d) {
        // Maps a control's corner into the dialog's coordinates, so the rectangles taken before
        // and after the build compare even if a control sits in a nested widget or the window
        // moves.
        const auto place = [&d](const char* n) {
            QWidget* b = Child<QWidget>(d, n);
            return QRect(b->mapTo(&d, QPoint(0, 0)), b->size());
        };
        // Taken before anything is clicked, so the later comparison covers the switch to a single
        // device as well as the appearance of Debug.
        generateBefore = place("ok");
        closeBefore = place("cancel");
        Click(d, "singleDevice");
        // Device numbers count from one in the window: 3 selects the chain's third device, so the
        // name field is expected to turn to sf256 and the proposed output to u3.stp beside the
        // chain file.
        Type(d, "deviceNumber", "3");
        name = Text(d, "deviceName");
        proposed = Text(d, "outputFile");
        Click(d, "ok");
        // Visibility is read before the window closes, since a closed dialog's children no longer
        // count as visible.
        debugShown = Child<QPushButton>(d, "debug")->isVisible();
        generateAfter = place("ok");
        closeAfter = place("cancel");
        Click(d, "cancel");
    });
    Press(w, Qt::Key_T);
    ASSERT_TRUE(WaitFor([&] { return generate.seen && QApplication::activeModalWidget() == nullptr; }));
    EXPECT_EQ(name, "sf256");
    const std::string stp = File("u3.stp");
    EXPECT_EQ(proposed, stp);
    EXPECT_TRUE(ok.Said("Build Single STAPL File: Successful.")) << ok.All();
    EXPECT_TRUE(debugShown);
    EXPECT_EQ(generateAfter, generateBefore);
    EXPECT_EQ(closeAfter, closeBefore);

    ASSERT_TRUE(fs::exists(stp)) << shell.Log();
    const std::string file = shelltest::ReadText(stp);
    for (const std::string& e : svptest::CheckStapl(file))
        ADD_FAILURE() << e;
    // Every programming, erasing and verifying action of the family, and
    // none that only reads; the device line names no single operation.
    for (const char* action : {"\"Erase,Program,Verify\" =", "\"Erase Only\" =", "\"Verify Only\" ="})
        EXPECT_NE(file.find(action), std::string::npos) << action << "\n" << file;
    // Searching the whole text, not only the action lines, also catches these names in the notes
    // of the header.
    EXPECT_EQ(file.find("\"Read and Save JEDEC\""), std::string::npos);
    EXPECT_EQ(file.find("\"Display ID\""), std::string::npos);
    // The header names the part alone, and a device without a checksum of
    // its own the mark of none; the file is its own program, target 1.
    for (const char* line : {"' Device: SF256-SIM8\r\n\r\n", "\r\nNOTE \"DEVICE\" \"SF256-SIM8\";\r\nNOTE \"DATE\"",
                             "\r\nNOTE \"CHECKSUM\" \"XXXX\";\r\nNOTE \"STAPL_VERSION\" \"JESD00-A\";\r\n",
                             "\r\nNOTE \"MAX_FREQ\" \"25000000\"; '25MHz\r\nNOTE \"TARGET\" \"1\";\r\n"})
        EXPECT_NE(file.find(line), std::string::npos) << line << "\n" << file.substr(0, 1200);
    // The file describes one device but is played on the whole simulated chain, so the rows match
    // only if its scans reach the third device. The action is EPV here, not the default PROGRAM.
    const Played played = PlayOnFreshBoard(stp, "EPV");
    EXPECT_EQ(played.exitCode, 0);
    EXPECT_EQ(played.u3, programtest::RowsOfJedec(File("u3.jed")));
}

// Each row sets the cable, the port and whether a player exists. A row with words expects the
// player to run with exactly those arguments; a row without them expects a message and no run.
TEST_F(StaplWindows, TheProcessorRunsThePlayerForTheCableOrSaysWhyNot)
{
    const std::string stp = File("x.stp");
    // The two lines differ on purpose: one has a description and spaces around the equals sign,
    // the other has neither, and both must end up in the action list.
    shelltest::WriteText(stp, "ACTION PROGRAM \"Program the device\" = DO_PROGRAM;\nACTION VERIFY=DO_VERIFY;\n");
    struct Case {
        const char* name;
        const char* cable;
        const char* port;
        bool player;
        const char* words; // what the player got; null: it did not run
        const char* said;
    };
    // An empty port falls back to 0x0378 for the parallel cable, while a stored 0x0278 is passed
    // on as it is. The USB cable gets no -pa argument at all, and the simulated board is turned
    // down although a player is present.
    const Case cases[] = {
        {"parallel cable", "BRENVOK", "", true, "-ct\nbrenvok\n-pa\n0x0378\n", nullptr},
        {"parallel cable at its port", "BRENVOK", "0x0278", true, "-ct\nbrenvok\n-pa\n0x0278\n", nullptr},
        {"USB cable", "USB2", "", true, "-ct\nusb2\n", nullptr},
        {"the simulated board", "SIM", "", true, nullptr, "Not Supporting Cable."},
        {"no player", "BRENVOK", "", false, nullptr, "Error running"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are removed first, or the player or the recorded arguments of the previous
        // row could decide the result of this one.
        fs::remove(File("qorSTAPL"));
        fs::remove(File("player.args"));
        if (c.player)
            StandIn(File("qorSTAPL"), File("player.args"), 0);
        // The settings are written before the dialog is built, so the order holds whether it reads
        // them when it is made, initialised or run.
        dialogs::WritePortCableSetting(shell.context, dialogs::kKeyCable, c.cable);
        dialogs::WritePortCableSetting(shell.context, dialogs::kKeyPort, c.port);
        Boxes ok;
        CStaplRunnerDlg runner(shell.context);
        runner.SetStaplFile(stp);
        runner.Initialise();
        runner.show();
        auto* action = Child<QComboBox>(runner, "action");
        ASSERT_EQ(action->count(), 2);
        // The list shows the description in upper case after the name, and the name alone where
        // there is no description. The argument checked below is still only PROGRAM, so the item's
        // full text is not what the player receives.
        EXPECT_EQ(widgets::FromQt(action->itemText(0)), "PROGRAM \"PROGRAM THE DEVICE\"");
        EXPECT_EQ(widgets::FromQt(action->itemText(1)), "VERIFY");
        Click(runner, "ok");
        if (c.words) {
            EXPECT_EQ(shelltest::ReadText(File("player.args")), "-if\n" + stp + "\n-a\nPROGRAM\n" + c.words);
        } else {
            // The missing argument file proves that no player was started, which the message alone
            // would not show.
            EXPECT_FALSE(fs::exists(File("player.args")));
            EXPECT_TRUE(ok.Said(c.said)) << ok.All();
        }
    }
}

// The two modes give a user the controls of their own mode only, the chain
// command's label and example included; Generate SVF is cleared by a switch.
TEST_F(StaplWindows, TheProcessorsModesEnableTheirOwnControls)
{
    CStaplRunnerDlg runner(shell.context);
    runner.Initialise();
    runner.show();
    const auto enabled = [&](const char* name) { return Child<QWidget>(runner, name)->isEnabled(); };
    // Labels are found by their exact text, with the ampersand that marks the shortcut key, so a
    // changed caption makes the test fail here instead of passing unnoticed.
    const auto label = [&](const char* text) {
        for (QLabel* l : runner.findChildren<QLabel*>())
            if (l->text() == QString::fromLatin1(text))
                return l->isEnabled();
        ADD_FAILURE() << text;
        return false;
    };
    // Clicks near the left edge, on the indicator. Qt takes clicks on such a button only over its
    // indicator and text, so the middle of a wide one could miss.
    const auto radio = [&](const char* name) {
        auto* b = Child<QAbstractButton>(runner, name);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    };
    // With no file and no click yet, the window is in single-device mode.
    EXPECT_FALSE(enabled("chainCommand"));
    EXPECT_FALSE(label("Input Co&mmand for Multiple STAPL Files"));
    EXPECT_FALSE(enabled("example"));
    EXPECT_TRUE(enabled("staplFile"));
    auto* svf = Child<QAbstractButton>(runner, "generateSvf");
    // The box is checked before the mode changes, and the assertion confirms it; otherwise the
    // later check that the switch clears it would hold for a box that was never checked.
    QTest::mouseClick(svf, Qt::LeftButton, {}, QPoint(6, svf->height() / 2));
    ASSERT_TRUE(svf->isChecked());
    radio("chainDevices");
    EXPECT_TRUE(enabled("chainCommand"));
    EXPECT_TRUE(label("Input Co&mmand for Multiple STAPL Files"));
    EXPECT_TRUE(enabled("example"));
    EXPECT_FALSE(enabled("staplFile"));
    EXPECT_FALSE(enabled("action"));
    EXPECT_FALSE(enabled("generateSvf"));
    EXPECT_FALSE(svf->isChecked());
    // Going back enables the box again but does not bring its check mark back.
    radio("singleDevice");
    EXPECT_FALSE(enabled("chainCommand"));
    EXPECT_FALSE(enabled("example"));
    EXPECT_TRUE(enabled("generateSvf"));
    EXPECT_FALSE(svf->isChecked());
}

TEST_F(StaplWindows, TheProcessorsSvfIsWrittenByThePlayerAndAFailedRunKeepsTheOldOne)
{
    const std::string stp = File("x.stp");
    const std::string svf = File("x.svf");
    shelltest::WriteText(stp, "ACTION PROGRAM = DO_PROGRAM;\n");
    shelltest::WriteText(svf, "the old file");
    // A player that writes the SVF it is asked for, or fails.
    const auto player = [&](int code) {
        // The script drops arguments until the first is -of, so the second is the path to write.
        // It writes that file even when it is to fail, so with code 3 the old SVF survives only if
        // the runner keeps a failed player's output away from it.
        shelltest::WriteText(File("qorSTAPL"), "#!/bin/sh\nwhile [ \"$1\" != -of ]; do shift; done\necho 'RUNTEST 1 TCK;' > "
                                               "\"$2\"\nexit " + std::to_string(code) + "\n");
        // Owner rights include execute, without which the script could not be started.
        fs::permissions(File("qorSTAPL"), fs::perms::owner_all);
    };
    // The failing player comes first, while the old file is still there to be kept. In the other
    // order the successful run would already have replaced it.
    for (const int code : {3, 0}) {
        player(code);
        Boxes yes;
        const std::unique_ptr<CStaplRunnerDlg> dialog = SvfRunner(stp);
        CStaplRunnerDlg& runner = *dialog;
        // The proposed SVF takes the STAPL file's folder and base name: x.stp gives x.svf.
        EXPECT_EQ(Text(runner, "svfFile"), svf);
        Click(runner, "ok");
        EXPECT_TRUE(yes.Said("SVF File already exist!\nOverwrite Existing file?")) << yes.All();
        const std::string pane = widgets::FromQt(Child<QPlainTextEdit>(runner, "output")->toPlainText());
        EXPECT_NE(pane.find("exit code " + std::to_string(code)), std::string::npos) << pane;
        // Code 3 leaves the old text and Debug disabled; code 0 leaves the script's one line and
        // Debug enabled. The pane names the exit code in both rounds.
        EXPECT_EQ(shelltest::ReadText(svf), code == 0 ? "RUNTEST 1 TCK;\n" : "the old file");
        EXPECT_EQ(Child<QPushButton>(runner, "debug")->isEnabled(), code == 0);
    }
}

// The SVF file the player writes never takes the STAPL file's place: the
// refusal comes before the overwrite question and the player is not run.
TEST_F(StaplWindows, TheProcessorsSvfOverItsStaplFileIsRefused)
{
    const std::string stp = File("x.stp");
    const std::string program = "ACTION PROGRAM = DO_PROGRAM;\n";
    shelltest::WriteText(stp, program);
    StandIn(File("qorSTAPL"), File("player.args"), 0);
    Boxes yes;
    const std::unique_ptr<CStaplRunnerDlg> runner = SvfRunner(stp);
    // Replaces the proposed x.svf with the STAPL file's own path.
    Type(*runner, "svfFile", stp);
    Click(*runner, "ok");
    EXPECT_TRUE(yes.Said("Error:  output file " + stp + " is the input file")) << yes.All();
    EXPECT_FALSE(yes.Said("already exist")) << yes.All();
    EXPECT_FALSE(fs::exists(File("player.args")));
    EXPECT_EQ(shelltest::ReadText(stp), program);
}

// After a build, the source cleared or loaded again leaves no Run or Debug
// that acts on a file of another chain or on none; a build makes them
// again, and Esc leaves the folder with the STAPL file alone.
TEST_F(StaplWindows, ClearingOrReloadingTheSourceTakesRunAndDebugAway)
{
    const std::string chain = ExampleCopy();
    chainwindows::ChainListWindow* w = Open(chain);
    ASSERT_TRUE(w);
    StandIn(File("qorSTAPL"), File("player.args"), 0);
    std::set<std::string> before;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(shell.folder.File("")))
        before.insert(e.path().string());
    Boxes ok;
    struct Buttons {
        bool run, debug;
    };
    std::vector<Buttons> seen;
    std::string outputAfterClear;
    InNext<CGenerateSTAPLDlg> generate([&](CGenerateSTAPLDlg& d) {
        // Run is judged by being enabled and Debug by being visible, because Debug is hidden
        // rather than greyed.
        const auto look = [&] {
            seen.push_back({Child<QPushButton>(d, "run")->isEnabled(), Child<QPushButton>(d, "debug")->isVisible()});
        };
        // Five looks follow: after a build, after the source is cleared, after it is typed again,
        // after a second build, and after a click on the sequential chain choice. Only the two
        // builds may show the buttons.
        Click(d, "ok");
        look();
        Type(d, "sourceFile", "");
        look();
        outputAfterClear = Text(d, "outputFile");
        // Generate without a source must ask for an XCF file and build nothing.
        Click(d, "ok");
        Type(d, "sourceFile", chain);
        look();
        Click(d, "ok");
        look();
        Click(d, "sequentialChain");
        look();
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    Press(w, Qt::Key_T);
    ASSERT_TRUE(WaitFor([&] { return generate.seen && QApplication::activeModalWidget() == nullptr; }));
    // Asserted first, because the loop indexes an array of five expected values.
    ASSERT_EQ(seen.size(), 5u);
    const bool expected[5] = {true, false, false, true, false};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].run, expected[i]) << i;
        EXPECT_EQ(seen[i].debug, expected[i]) << i;
    }
    EXPECT_EQ(outputAfterClear, "");
    EXPECT_TRUE(ok.Said("Please Enter a XCF file.")) << ok.All();
    std::vector<std::string> added;
    // The log is left out because the program writes it by itself. A second chain.stp cannot
    // appear, since both builds use the same name, so exactly one new file is expected.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(shell.folder.File("")))
        if (!before.count(e.path().string()) && e.path().filename() != "Tarkon.log")
            added.push_back(e.path().filename().string());
    EXPECT_EQ(added, std::vector<std::string>{"chain.stp"});
}

} // namespace
