// SvfStepper's start without windows: the command line, the hidden run on
// the simulated board with its log, and the player's cable initialisation.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "cable/CableSetting.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "programs/svfstepper/shell/SvfCableStarter.h"
#include "programs/svfstepper/shell/SvfOptionSnapshot.h"
#include "programs/svfstepper/shell/SvfOptions.h"
#include "widgets/models/RecordingHost.h"
#include "programs/svfstepper/shell/SvfStepperStart.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace {

namespace fs = std::filesystem;
using svfstepper::CommandLine;

// The default board's three IDCODEs read and compared.
const char* const kPass = "SIR 22 TDI (010101) TDO (010101) MASK (030303);\nSDR 96 TDI (0) TDO "
                          "(1A5C0EFB2B6D1EFB3C7E2EFB);\n";
const char* const kFail = "SIR 22 TDI (010101) TDO (010101) MASK (030303);\nSDR 96 TDI (0) TDO "
                          "(1A5C0EFB2B6D1EFB3C7E2EFA);\n";

// A log that was never written reads as an empty string, so a search for a text in it fails
// instead of stopping the test.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test its own folders for home and runtime data, so that a run finds no settings or
// lock files of the user who starts the tests.
class Folder : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("svfstepper_shell_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "home");
        fs::create_directories(dir / "run");
        // A runtime folder is expected to be open to its owner alone, so the rights are set and
        // not left to the process's defaults.
        fs::permissions(dir / "run", fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir); }
    // No folders are made here: the name has to lie in the test's folder or in one that SetUp
    // created, such as "home/".
    std::string Write(const std::string& name, const std::string& text)
    {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    fs::path dir;
};

using CommandLines = Folder;

TEST_F(CommandLines, EachArgumentIsAWholeSwitchOrAName)
{
    // The path contains "/h" inside "/home/" and its extension is in capitals. It must be taken as
    // a file, neither as a switch nor as an unknown type.
    const std::string svf = Write("home/Chain.SVF", kPass);
    const std::string tke = Write("a.tke", "x");
    Write("notes.txt", "x");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool valid, hidden, kestrad;
        std::string file, word;
    } cases[] = {
        {"a file in a folder named home is no switch", {svf}, true, false, false, svf, ""},
        {"hidden, in any case", {svf, "/H"}, true, true, false, svf, ""},
        {"hidden alone names nothing", {"/h"}, true, true, false, "", ""},
        {"windows again", {svf, "/h", "/w"}, true, false, false, svf, ""},
        {"a TKE file", {tke, "/h"}, true, true, false, tke, ""},
        {"the Kestrad word", {svf, "/m", "10101010"}, true, false, true, svf, "10101010"},
        {"the word keeps eleven characters", {svf, "/m", "101010101010101"}, true, false, true, svf, "10101010101"},
        {"a text file", {(dir / "notes.txt").string()}, false, false, false, "", ""},
        {"a missing file", {(dir / "none.svf").string()}, false, false, false, "", ""},
        {"a third argument without /m", {svf, "/h", "more"}, false, true, false, svf, ""},
    };
    for (const Case& c : cases) {
        const CommandLine line = svfstepper::ParseCommandLine(c.args);
        EXPECT_EQ(line.valid, c.valid) << c.name << ": " << line.error;
        // The remaining fields of a refused line are not compared, so what the table holds for
        // them in such a case has no effect.
        if (!c.valid)
            continue;
        EXPECT_EQ(line.hidden, c.hidden) << c.name;
        EXPECT_EQ(line.kestradMode, c.kestrad) << c.name;
        EXPECT_EQ(line.file, c.file) << c.name;
        // At most kKestradCommandSize characters are kept: of the 15 typed in the longest case the
        // first 11 remain, and the line stays valid.
        EXPECT_EQ(line.kestradCommand, c.word) << c.name;
    }
    EXPECT_EQ(svfstepper::ConvertedSvfName("/a.b/c.tke"), "/a.b/c.svf");
    // The last "." of this path belongs to the folder. Cutting there would give "/a.svf", so only
    // a "." in the file's own name counts.
    EXPECT_EQ(svfstepper::ConvertedSvfName("/a.b/c"), "/a.b/c.svf");
}

// A hidden run's places are the test's folder; the cable is the simulated one.
class HiddenRun : public Folder {
protected:
    void SetUp() override
    {
        // The base comes first because it makes the folder that the paths below are built from.
        Folder::SetUp();
        places.exePath = (dir / "bin" / "svfstepper").string();
        places.profilePath = (dir / "home" / "SvfStepper.ini").string();
        places.stateDir = (dir / "state").string();
        // The settings must be on disk before a run, as the cable type is taken from them.
        std::ofstream(places.profilePath) << "[Port and Cable Setting]\nCable=SIM\n";
        platform::LptGateReset();
        std::string error;
        board = sim::SimBoard::Parse(sim::DefaultBoardText(), "default", error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
    }
    // Taken down in the order of dependence: the engine ends while the board is still set, then
    // the board goes, and the folder is removed last.
    void TearDown() override
    {
        engine.reset();
        platform::LptGateReset();
        sim::SetCurrentBoard(nullptr);
        Folder::TearDown();
    }
    // Each call stands for one start of the program, with a context of its own, and returns the
    // exit code. The log is left in the member for the caller to search.
    int Run(const std::vector<std::string>& args)
    {
        svfstepper::SvfStepperContext context(places);
        const CommandLine line = svfstepper::ParseCommandLine(args);
        EXPECT_TRUE(line.valid) << line.error;
        // A hidden run has nobody to answer it. A message box therefore fails the test, and the
        // question about the log file would be answered with a cancel.
        struct Ui : svfstepper::StartupUi {
            void InfoBox(const std::string&) override {}
            void MessageBox(const std::string& text) override { ADD_FAILURE() << text; }
            bool AskLogFileOptions(stepper::StepperContext&, std::string&) override { return false; }
        } ui;
        const int code = svfstepper::RunHidden(context, ui, line);
        // Read while the context still exists, since the log's name is kept in it.
        log = ReadAll(context.LogFileName);
        return code;
    }

    // Made with the fixture, before SetUp runs, and held by a pointer so that TearDown can end it
    // ahead of the board.
    std::unique_ptr<cablelink::ScopedEngine> engine = std::make_unique<cablelink::ScopedEngine>();
    std::shared_ptr<sim::SimBoard> board;
    svfstepper::StartPlaces places;
    std::string log;
};

TEST_F(HiddenRun, APassingFileEndsWithZeroAndTheLogHasItsHeader)
{
    EXPECT_EQ(Run({Write("pass.svf", kPass), "/h"}), svfstepper::kExitDone) << log;
    // The text joins the program's title and kProgramVersion, so it has to change together with
    // that constant.
    EXPECT_NE(log.find("Svf Stepper Version 7.1"), std::string::npos) << log;
    EXPECT_EQ(log.find("Processing Error"), std::string::npos) << log;
}

TEST_F(HiddenRun, AFailingOrRefusedRunEndsWithMinusOneAndSaysWhy)
{
    struct Case {
        const char* name;
        const char* text;
        bool powered;
        const char* said;
    } cases[] = {
        {"wrong IDs", kFail, true, "fail at line#:2"},
        {"board power off", kPass, false, "However, the board power is not turned ON."},
    };
    for (const Case& c : cases) {
        // Set in each round because the board is shared by both. The second case plays the passing
        // file, which leaves the missing power as the only reason to fail.
        board->SetPowered(c.powered);
        EXPECT_EQ(Run({Write("run.svf", c.text), "/h"}), svfstepper::kExitFailed) << c.name;
        EXPECT_NE(log.find(c.said), std::string::npos) << c.name << ":\n" << log;
        EXPECT_NE(log.find("Processing Error (Check the log file for further details)"), std::string::npos)
            << c.name;
    }
}

// A file without compares would pass on any board: on a type that names no
// cable the run is refused before its first statement.
TEST_F(HiddenRun, ACableTypeThatNamesNoCableFailsTheRun)
{
    // There is no TDO in either statement, so nothing read from the board could make this file
    // fail.
    const std::string svf = Write("nocompare.svf", "SIR 22 TDI (010101);\nSDR 96 TDI (0);\n");
    for (const char* type : {"brenvok", "NARV Serial"}) {
        std::ofstream(places.profilePath) << "[Port and Cable Setting]\nCable=" << type << "\n";
        EXPECT_EQ(Run({svf, "/h"}), svfstepper::kExitFailed) << type;
        // The message must carry the type exactly as the settings have it. Its position is kept so
        // that the search below accepts only a processing error logged after it.
        const std::size_t refused = log.find(std::string("\r\nCable ") + type + " is not supported.\r\n");
        ASSERT_NE(refused, std::string::npos) << type << ":\n" << log;
        EXPECT_NE(log.find("Processing Error", refused), std::string::npos) << type;
    }
    std::ofstream(places.profilePath) << "[Port and Cable Setting]\nCable=SIM\n";
    // The same file passes once the type is SIM, which shows that the refusals came from the cable
    // type alone.
    EXPECT_EQ(Run({svf, "/h"}), svfstepper::kExitDone) << log;
}

TEST_F(HiddenRun, HiddenAloneEndsAtOnceWithZero)
{
    // With no file there is nothing to play, which counts as done and not as a failure. The log is
    // still started and gets its header.
    EXPECT_EQ(Run({"/h"}), svfstepper::kExitDone);
    EXPECT_NE(log.find("Svf Stepper Version 7.1"), std::string::npos);
}

// Keeps what is shown apart from what is logged with a stamp. Texts are appended, so a message
// given twice would no longer equal the expected one.
class Host : public svfstepper::StepperHost {
public:
    void MessageBox(const std::string& text) override { boxes += text; }
    void LogStamped(const std::string& text) override { stamped += text; }
    std::string boxes, stamped;
};

class CableStart : public HiddenRun {
protected:
    // Replaces the whole settings file, so a key left out of the lines is absent and not carried
    // over from the case before.
    void Set(const std::string& lines)
    {
        std::ofstream(places.profilePath) << "[Port and Cable Setting]\n" << lines;
    }
    // The cable object is new each time while the starter stays the same, so whatever lasts
    // between two calls is not held in the cable.
    bool Start()
    {
        CInterface cable;
        return starter->Start(cable);
    }
    void SetUp() override
    {
        HiddenRun::SetUp();
        // The starter works on these settings and on the host, so they are made before it. Being
        // declared ahead of it, they are also destroyed after it.
        settings = std::make_unique<stepper::StepperSettings>(places.profilePath, "SvfStepper.ini");
        starter = std::make_unique<svfstepper::SvfCableStarter>(*settings, "", logName, host);
    }
    std::unique_ptr<stepper::StepperSettings> settings;
    std::string logName;
    Host host;
    std::unique_ptr<svfstepper::SvfCableStarter> starter;
};

TEST_F(CableStart, TheSettingsAreReadAfreshAndThePortsKeptBetweenCalls)
{
    struct Case {
        const char* name;
        const char* settings;
        // An int and not a bool, since the case without a cable line depends on the machine: true
        // becomes 1, false 0, and -1 skips the check.
        int ready; // -1: whatever this machine's ports say
        uint16_t output;
        const char* type;
        bool key;
    } cases[] = {
        {"the simulated cable", "Cable=SIM\n", true, 0x378, "SIM", false},
        // No cable answers at an address the board is not wired to.
        {"a hexadecimal port", "Cable=SIM\nPort=3F8\n", false, 0x3F8, "SIM", false},
        {"a USB name keeps the pair", "Cable=SIM\nPort=EzUSB-1\n", false, 0x3F8, "SIM", false},
        {"a key on the port", "Cable=SIM\nPort=0x0378\nKeyPort=TRUE\n", true, 0x378, "SIM", true},
        {"a lower-case type is refused", "Cable=brenvok\n", false, 0x378, "brenvok", false},
        {"an empty section is the parallel cable", "", -1, 0x378, "BRENVOK", false},
    };
    EXPECT_EQ(starter->PlayerCableType(), "BRENVOK");
    // The cases build on each other and must keep their order. The USB name, for instance, expects
    // 0x3F8 only because the case before it set that port.
    for (const Case& c : cases) {
        Set(c.settings);
        // Emptied in place so that a failure prints this case's messages only; the starter goes on
        // using the same host object.
        host = Host{};
        const bool ready = Start();
        if (c.ready >= 0) {
            EXPECT_EQ(ready, c.ready == 1) << c.name << ": " << host.boxes;
        }
        EXPECT_EQ(starter->Prepared().outputPort, c.output) << c.name;
        // The input port is the one after the output port, as on a parallel port where the status
        // register follows the data register: 0x378 gives 0x379 and 0x3F8 gives 0x3F9.
        EXPECT_EQ(starter->Prepared().inputPort, c.output + 1) << c.name;
        EXPECT_EQ(starter->PlayerCableType(), c.type) << c.name;
        EXPECT_EQ(starter->Prepared().keyAttached, c.key) << c.name;
    }
    // The name came from the third case. The later ones give a port address or none, and neither
    // clears it.
    EXPECT_STREQ(fnGetUsbLink(), "EzUSB-1");
}

TEST_F(CableStart, AFailureIsShownAndLoggedStamped)
{
    Set("Cable=SIM\n");
    board->SetPowered(false);
    EXPECT_FALSE(Start());
    // Built by the cable code's own function for the default port, so the test checks that the
    // text arrives in both places and not how it is worded.
    const std::string text = cablelink::ParallelPowerOffText(0x378, "");
    EXPECT_EQ(host.boxes, text);
    EXPECT_EQ(host.stamped, text);
}

TEST_F(CableStart, ARefusedTypeIsShownAndLoggedStamped)
{
    Set("Cable=NARV Serial\n");
    EXPECT_FALSE(Start());
    EXPECT_TRUE(starter->Refused());
    // A refused type and a wait the user cancelled both make the start fail, and a caller can tell
    // them apart by these two answers.
    EXPECT_FALSE(starter->WaitCancelled());
    EXPECT_EQ(host.boxes, "\r\nCable NARV Serial is not supported.\r\n");
    EXPECT_EQ(host.stamped, host.boxes);
    Set("Cable=SIM\n");
    EXPECT_TRUE(Start());
    // The refusal belongs to the last start only: a good one clears it.
    EXPECT_FALSE(starter->Refused());
    // The manual TAP tools' silent bring-up tells nothing and refuses nothing.
    Set("Cable=NARV Serial\n");
    host = Host{};
    // The last argument makes this starter silent. It meets the same type that was refused above,
    // yet reports success and shows no box.
    svfstepper::SvfCableStarter silent(*settings, "", logName, host, true);
    CInterface cable;
    EXPECT_TRUE(silent.Start(cable));
    EXPECT_EQ(host.boxes, "");
}

using OptionSnapshot = Folder;

TEST_F(OptionSnapshot, StepAndGoReadTheOptionsAfresh)
{
    const std::string profile = (dir / "home" / "SvfStepper.ini").string();
    stepper::StepperSettings settings(profile, "SvfStepper.ini");
    // No settings file exists yet, so these are the defaults.
    svfstepper::StatementRecord r = svfstepper::ReadOptionSnapshot(settings);
    EXPECT_EQ(r.frequencyMHz, 1);
    EXPECT_EQ(r.vendor, "JTAG STANDARD");
    EXPECT_TRUE(r.startInReset);
    EXPECT_FALSE(r.writeComposite);

    // Written after the settings object was made, so the values below can only be right if the
    // snapshot reads the file again.
    std::ofstream(profile) << "[Svf Stepper Options]\nfrequency=10\nVendor=xilinx\nHIR=3\nTIR=x\nHDR=1\nTDR=2\n"
                              "Ignore Data Option=TRUE\nContinueOnError Option=true\nMix Chain Option=TRUE\n"
                              "StartTAP Option=tlr\nWrite Composite file=FALSE\nComposite Filename=/a/b.CMP\n";
    r = svfstepper::ReadOptionSnapshot(settings);
    EXPECT_EQ(r.frequencyMHz, 10);
    EXPECT_EQ(r.vendor, "XILINX") << "the item the dialog took";
    EXPECT_EQ(r.hirLength, 3);
    EXPECT_EQ(r.tirLength, 0) << "a text that is no number";
    EXPECT_EQ(r.hdrLength, 1);
    EXPECT_EQ(r.tdrLength, 2);
    EXPECT_TRUE(r.ignoreHeaderTrailer);
    // The case of the letters counts here, unlike for the vendor and the start state: "true" is
    // stored and is taken as off.
    EXPECT_FALSE(r.continueOnError) << "only TRUE counts";
    EXPECT_TRUE(r.mixedChain);
    EXPECT_TRUE(r.startInReset) << "tlr is the TLR the dialog took";
    // The file does hold a composite name, but the switch beside it is FALSE and the name is
    // dropped.
    EXPECT_EQ(r.compositeFile, "") << "no composite file while none is written";

    // The file is replaced, and "rti" now turns the start in reset off. A vendor outside the list
    // keeps its own spelling, where "xilinx" was turned into the list's capitals.
    std::ofstream(profile) << "[Svf Stepper Options]\nVendor=Acme\nStartTAP Option=rti\n";
    r = svfstepper::ReadOptionSnapshot(settings);
    EXPECT_EQ(r.vendor, "Acme") << "a vendor of no list item as stored";
    EXPECT_FALSE(r.startInReset);
}

TEST(SvfOptionExtras, TheCompositeFileIsCheckedLastAndKeptAsTyped)
{
    using svfstepper::ExtrasResult;
    const std::string key = "Svf Stepper Options/Composite Filename";
    struct Case {
        const char* name;
        bool write;
        const char* path;
        bool exists, overwrite;
        ExtrasResult::Outcome outcome;
        const char* stored; // the file name afterwards
    } cases[] = {
        {"lower case .cmp", true, " /b/run.cmp ", false, true, ExtrasResult::kSaved, "/b/run.cmp"},
        {".cmp before another extension", true, "/b/run.cmp.old", false, true, ExtrasResult::kSaved,
         "/b/run.cmp.old"},
        {"another extension", true, "/b/run.txt", false, true, ExtrasResult::kRefused, "/old.CMP"},
        {"empty", true, "", false, true, ExtrasResult::kRefused, "/old.CMP"},
        {"an existing file kept", true, "/b/run.CMP", true, false, ExtrasResult::kKept, "/old.CMP"},
        {"an existing file overwritten", true, "/b/run.CMP", true, true, ExtrasResult::kSaved, "/b/run.CMP"},
        {"not written", false, "", false, true, ExtrasResult::kSaved, "/old.CMP"},
    };
    for (const Case& c : cases) {
        widgets::RecordingHost host;
        // An earlier name is stored first, so that a refused or declined new name can be seen to
        // leave it alone.
        host.profile[key] = "/old.CMP";
        // The answer given when asked whether to overwrite; it matters only where the file exists.
        host.answer = c.overwrite;
        svfstepper::SvfOptionExtras e;
        e.mixedChain = true;
        e.writeComposite = c.write;
        e.compositeFile = c.path;
        // Whether the file exists is told by the case through this function, so no disk is
        // involved. Blanks around the name are removed before it is stored: " /b/run.cmp " becomes
        // "/b/run.cmp".
        const ExtrasResult r = svfstepper::ApplySvfOptionExtras(host, e, [&](const std::string&) { return c.exists; });
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        EXPECT_EQ(host.profile[key], c.stored) << c.name;
        // Expected after a refusal as well: the other options are stored before the file name is
        // checked, so a bad name does not undo them.
        EXPECT_EQ(host.profile["Svf Stepper Options/Write Composite file"], c.write ? "TRUE" : "FALSE") << c.name;
        EXPECT_EQ(host.profile["Svf Stepper Options/Mix Chain Option"], "TRUE") << c.name;
        if (c.outcome == ExtrasResult::kRefused) {
            // The name follows "File" without a space, so an empty one gives "File: Not Found or
            // Invalid."
            EXPECT_EQ(r.message, std::string("File") + c.path + ": Not Found or Invalid.\r\n") << c.name;
        }
    }
}

} // namespace
