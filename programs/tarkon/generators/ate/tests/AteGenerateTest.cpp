// Tester programs of the example chain: Generate in every tester form, the
// generic vectors played on a fresh simulated board, the files' names and
// reports, and the refusals that stop a build before any file is written.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "chain/IscActionList.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/generators/ate/AteSimulation.h"
#include "programs/tarkon/generators/ate/tests/AteTestSupport.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "programs/tarkon/generators/tke/tests/FlashChain.h"
#include "tkprocessor/tests/VectorBench.h"

namespace {

using atetest::AteShell;
using shelltest::ReadText;

// A fresh default board on the "SIM" cable, with an engine of its own.
class Board {
public:
    // The scoped engine is a member, so it is already in place when this body selects the cable.
    // The board is made current before "SIM" is chosen, so the cable has a board to talk to. A
    // failed load is reported through EXPECT, since a constructor cannot use ASSERT.
    explicit Board(const std::string& file = "sim/boards/default.json")
    {
        platform::LptGateReset();
        std::string error;
        m_board = sim::SimBoard::Load(atetest::Source(file), error);
        EXPECT_TRUE(m_board) << error;
        sim::SetCurrentBoard(m_board);
        fnSetCable("SIM");
    }
    // Teardown deselects the cable before the board stops being current, so the cable never
    // outlasts the board behind it. The members go after this body, the board first and the engine
    // last.
    ~Board()
    {
        fnSetCable("");
        sim::SetCurrentBoard(nullptr);
        platform::LptGateReset();
    }
    sim::SimBoard& Sim() { return *m_board; }
    // The rows come from the board's JSON state dump, where device is a zero-based index into the
    // devices array and each string is one fuse row. Callers compare the list directly with
    // programtest::RowsOfJedec, so row order and digit form must match on both sides.
    std::vector<std::string> Rows(int device) const
    {
        const nlohmann::json dump = nlohmann::json::parse(m_board->DumpState(), nullptr, false);
        return dump["devices"][device]["fuseRows"].get<std::vector<std::string>>();
    }
    std::vector<std::string> U3Rows() const { return Rows(2); }

private:
    // Declared before m_board, so it is built first and destroyed last. Swapping the two members
    // would end the engine while the board still exists.
    cablelink::ScopedEngine m_engine;
    std::shared_ptr<sim::SimBoard> m_board;
};

struct TesterCase {
    // Becomes the suffix of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    int type;
    const char* output; // the file Generate writes, beside the chain
    const char* header; // a line only this form's program has
};

class AteTesterForms : public ::testing::TestWithParam<TesterCase> {};

TEST_P(AteTesterForms, GenerateWritesTheProgramAndRemovesTheIntermediateFiles)
{
    const TesterCase& c = GetParam();
    AteShell s;
    ASSERT_GE(s.loaded, 0);
    auto dlg = s.Dialog();
    // Choosing the tester also changes the proposed output name, for example from chain.TST to
    // chain.PCF. That is why the program is looked for under c.output, although the test never
    // sets a name itself.
    dlg->OnTesterType(c.type);
    ASSERT_EQ(dlg->OnOK(), 0) << s.shell.Console();
    const std::string program = ReadText(s.File(c.output));
    ASSERT_FALSE(program.empty()) << c.output;
    EXPECT_NE(program.find(c.header), std::string::npos) << program.substr(0, 400);
    // The same device note is expected in every tester form, so it must not depend on which header
    // the tester gets.
    EXPECT_NE(program.find("N$BRENVOK_NOTE \"DEVICE\" \"sb24, sb16, sf256\""), std::string::npos);
    EXPECT_TRUE(dlg->SimulateEnabled());
    EXPECT_EQ(dlg->m_nFilesCreated, 1);
    // Nothing but the program and the example's files is left beside them.
    for (const auto& entry : std::filesystem::directory_iterator(s.shell.folder.Path()))
        EXPECT_EQ(entry.path().filename().string().find("Stream"), std::string::npos) << entry.path();
}

// Simulate after Generate, as the dialog hands the result over, on a fresh
// board behind the "SIM" cable.
struct Simulated {
    // What the simulation's OnOK returned, such as kPass or kTdoMismatch. The initial 0 is
    // overwritten by every run.
    int result = 0;
    std::string status;
    std::vector<std::string> u3; // the rows of the device looked at
};

// The rows of the board's device `rowsOf` after the run; a readback fault
// on the device readbackFaultOn when it is one.
Simulated SimulateGeneration(AteShell& s, const CGenerateATEDlg& dlg, int readbackFaultOn = -1,
                             const std::string& boardFile = "sim/boards/default.json", int rowsOf = 2)
{
    // XDG_RUNTIME_DIR must name a folder that its owner alone can enter, so the mode is replaced
    // by 0700 rather than left to the umask. The folder lies inside the shell's own folder, which
    // keeps runs of different tests apart.
    const std::string run = s.File("run");
    std::filesystem::create_directories(run);
    std::filesystem::permissions(run, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    // The cable choice is stored in the context before the simulation dialog is built on that same
    // context.
    dialogs::WritePortCableSetting(s.shell.context, dialogs::kKeyCable, "SIM");
    // The board is declared outside the block below, so it outlives the dialog and its rows can
    // still be read after the run.
    Board board(boardFile);
    // A negative index means no fault. The fault is set after the board is loaded and before the
    // first vector, so it holds for the whole run.
    if (readbackFaultOn >= 0)
        board.Sim().Chain().Device(readbackFaultOn).SetReadbackFault(true);
    Simulated out;
    {
        // The status callback writes into out by reference. The inner block ends the dialog before
        // out is returned, so the callback cannot be called on a result that has moved on.
        CATESimulationDlg simulation(s.shell.context);
        // The pane keeps only its last 20,000 characters; the whole run is kept here.
        simulation.m_onStatus = [&out](const std::string& text) { out.status += text; };
        // OnSimulate has to come before OnOK, because it fills in the file name, the file count,
        // the pins and the tester type. The next line already reads m_nTesterType to find the
        // position that OnOK expects.
        dlg.OnSimulate(simulation);
        out.result = simulation.OnOK(ate::PositionOfTesterType(simulation.m_nTesterType));
    }
    out.u3 = board.Rows(rowsOf);
    return out;
}

TEST_P(AteTesterForms, SimulateReplaysTheProgramOnAFreshBoard)
{
    const TesterCase& c = GetParam();
    AteShell s;
    auto dlg = s.Dialog();
    // Generate and Simulate share one dialog, since the output name and the number of files made
    // are handed over from it and not found again on disk.
    dlg->OnTesterType(c.type);
    ASSERT_EQ(dlg->OnOK(), 0) << s.shell.Console();
    const Simulated sim = SimulateGeneration(s, *dlg);
    EXPECT_EQ(sim.result, CATESimulationDlg::kPass) << sim.status.substr(0, 2000);
    EXPECT_NE(sim.status.find("\r\nSimulation Done. No error.\r\n"), std::string::npos);
    // A pass shows that the strobes matched. The rows are compared as well, to show that the
    // vectors really programmed the part with the contents of u3.jed.
    EXPECT_EQ(sim.u3, programtest::RowsOfJedec(s.File("u3.jed")));
}

// Both HP forms expect chain.PCF and the same header text, and both Teradyne forms expect
// chain.ASC. Forms sharing a name do not collide, because each test opens its own shell and
// folder.
INSTANTIATE_TEST_SUITE_P(
    AllTesters, AteTesterForms,
    ::testing::Values(TesterCase{"GenRad", CGenerateATEDlg::kGenRad, "chain.GR", "N$"},
                      TesterCase{"Hp3070", CGenerateATEDlg::kHp3070, "chain.PCF", "TEST PROGRAM HEADER"},
                      TesterCase{"Hp3065", CGenerateATEDlg::kHp3065, "chain.PCF", "TEST PROGRAM HEADER"},
                      TesterCase{"Teradyne1800", CGenerateATEDlg::kTeradyne1800, "chain.ASC", "'ZEV PROGRAMMING"},
                      TesterCase{"TeradyneL200", CGenerateATEDlg::kTeradyneL200, "chain.ASC",
                                 "!Sample Header File For Teradyne"},
                      TesterCase{"Generic", CGenerateATEDlg::kGenericVectors, "chain.TST", "N$"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AteGenerate, TheGenericVectorsProgramU3OnAFreshBoard)
{
    AteShell s;
    auto dlg = s.Dialog();
    ASSERT_EQ(dlg->OnOK(), 0) << s.shell.Console();
    Board board;
    // U3 starts with eight rows of 32 one bits. Checking this first means that the match at the
    // end can come only from the vectors.
    ASSERT_EQ(board.U3Rows(), std::vector<std::string>(8, "FFFFFFFF"));
    const vectorbench::Outcome outcome = vectorbench::Play(s.File("chain.TST"), {});
    ASSERT_TRUE(outcome.opened);
    // The lower bound keeps a nearly empty program from passing, since a file with hardly any
    // vectors would not produce a mismatch either.
    EXPECT_GT(outcome.vectors, 1000);
    // Zero stands for no failed strobe; a failure gives the number of the vector, which is above
    // zero.
    EXPECT_EQ(outcome.firstMismatch, 0);
    EXPECT_EQ(board.U3Rows(), programtest::RowsOfJedec(s.File("u3.jed")));
}

TEST(AteGenerate, AReadbackFaultIsFoundAtAStrobe)
{
    AteShell s;
    auto dlg = s.Dialog();
    ASSERT_EQ(dlg->OnOK(), 0);
    Board board;
    // The fault is set on the simulated device after Generate has finished, so the program is an
    // ordinary one and only its replay differs.
    board.Sim().Chain().Device(2).SetReadbackFault(true);
    const vectorbench::Outcome outcome = vectorbench::Play(s.File("chain.TST"), {});
    EXPECT_GT(outcome.firstMismatch, 0);
}

TEST(AteGenerate, ASplitSetIsSimulatedFileByFile)
{
    // Split at clocks with TMS high (level 1) and after waits (level 0).
    const std::pair<int, int> cases[] = {{CGenerateATEDlg::kHp3070, 1}, {CGenerateATEDlg::kHp3065, 1},
                                         {CGenerateATEDlg::kTeradyne1800, 0}, {CGenerateATEDlg::kGenericVectors, 0},
                                         {CGenerateATEDlg::kGenRad, 0}, {CGenerateATEDlg::kTeradyneL200, 0}};
    // Each tester is paired with a split level because the two must suit each other: level 1 for
    // the HP forms and level 0 for the other four.
    for (const auto& [type, level] : cases) {
        SCOPED_TRACE(type);
        // A new shell per tester gives a new folder, so files of an earlier set with the same
        // extension cannot be played by mistake.
        AteShell s;
        auto dlg = s.Dialog();
        dlg->OnTesterType(type);
        dlg->m_bSplitFile = 1;
        dlg->m_nSplitLevel = level;
        // The limit is far below the length of the whole program; the generic form has over 1000
        // vectors, so at 300 it needs several files. The assertion on m_nFilesCreated confirms
        // that a split took place for each tester.
        dlg->m_nMaxVectors = 300;
        ASSERT_EQ(dlg->OnOK(), 0) << s.shell.Console();
        ASSERT_GT(dlg->m_nFilesCreated, 1);
        const Simulated sim = SimulateGeneration(s, *dlg);
        EXPECT_EQ(sim.result, CATESimulationDlg::kPass) << sim.status.substr(0, 2000);
        char last[32];
        // The numbers start at 0000, so the last file carries the count less one: a set of five
        // ends with 0004.
        std::snprintf(last, sizeof last, "%.4d", dlg->m_nFilesCreated - 1);
        // Finding the start message of the last file shows that the run went through to the end of
        // the set. A run that played just the first file could also report success.
        EXPECT_NE(sim.status.find(std::string(last) + ate::TesterExtension(type) + " : Simulation started."),
                  std::string::npos)
            << "every file of the set is played";
        EXPECT_EQ(sim.u3, programtest::RowsOfJedec(s.File("u3.jed")));
    }
}

TEST(AteGenerate, SimulateStopsAtTheVectorOfAReadbackFault)
{
    AteShell s;
    auto dlg = s.Dialog();
    ASSERT_EQ(dlg->OnOK(), 0);
    long expected = 0;
    {
        Board board;
        board.Sim().Chain().Device(2).SetReadbackFault(true);
        // The bench plays the same program against the same fault, which gives the expected vector
        // number without writing a constant into the test.
        expected = vectorbench::Play(s.File("chain.TST"), {}).firstMismatch;
    }
    ASSERT_GT(expected, 0);
    const Simulated sim = SimulateGeneration(s, *dlg, 2);
    EXPECT_EQ(sim.result, CATESimulationDlg::kTdoMismatch);
    // The simulation dialog must name the very vector the bench found. The text before and after
    // the number is part of the search, so 12 cannot match inside 112 or 123.
    EXPECT_NE(sim.status.find(" Vector#: " + std::to_string(expected) + "\r\nTDO Expected : "), std::string::npos)
        << sim.status.substr(0, 2000);
    // The closing line must be missing, which shows that the run stopped at the failure and did
    // not play on to the end.
    EXPECT_EQ(sim.status.find("Simulation Done."), std::string::npos);
}

TEST(AteGenerate, EachGenerateBuildsTheStreamAgain)
{
    AteShell s;
    auto dlg = s.Dialog();
    ASSERT_EQ(dlg->OnOK(), 0);
    // The first program is kept as text, because the second Generate writes to the same file name.
    const std::string programming = ReadText(s.File("chain.TST"));
    // The same opening of the dialog, another operation: not the old stream.
    dlg->m_pProject->GetChain(0)->GetDevice(2)->SetOperation("Verify Only");
    ASSERT_EQ(dlg->OnOK(), 0);
    EXPECT_NE(ReadText(s.File("chain.TST")), programming);
    Board erased;
    // The text differing is not enough to show the right operation was built. A verify changes
    // nothing on the part, so on a fresh board its strobes meet erased fuses and one must fail.
    EXPECT_GT(vectorbench::Play(s.File("chain.TST"), {}).firstMismatch, 0) << "a verify of an erased U3 fails";
}

TEST(AteGenerate, SplitSetsAreNumberedAsTheyAreReportedAndSimulated)
{
    AteShell s;
    auto dlg = s.Dialog();
    dlg->OnTesterType(CGenerateATEDlg::kHp3070);
    dlg->m_bSplitFile = 1;
    dlg->m_nMaxVectors = 4000;
    ASSERT_EQ(dlg->OnOK(), 0) << s.shell.Console();
    ASSERT_GT(dlg->m_nFilesCreated, 1);
    const std::string console = s.shell.Console();
    // At most the numbers 0000 to 0010 are checked, which includes the step from one digit to two
    // when the set is that long.
    for (int n = 0; n < dlg->m_nFilesCreated && n < 11; ++n) {
        char name[32];
        // A split name has eight characters before the extension: the first four of the output
        // name and a four-digit number. So chain.PCF gives chai0000.PCF, chai0001.PCF and so on.
        std::snprintf(name, sizeof name, "chai%.4d.PCF", n);
        EXPECT_TRUE(std::filesystem::exists(s.File(name))) << name;
        EXPECT_NE(console.find(s.File(name)), std::string::npos) << name;
    }
    // Simulate is handed the first file of the set, not chain.PCF, and counts on from there.
    EXPECT_EQ(dlg->Simulation().fileName, s.File("chai0000.PCF"));
}

TEST(AteGenerate, InputErrorsStopBeforeAnyFileIsWritten)
{
    // setUp spoils one input of a dialog that would otherwise generate, so the message can come
    // from that input alone.
    struct Case {
        const char* name;
        std::function<void(CGenerateATEDlg&, AteShell&)> setUp;
        const char* message;
    };
    const Case cases[] = {
        {"no source", [](CGenerateATEDlg& d, AteShell&) { d.m_strSourceFile.clear(); }, "Please enter a XCF file."},
        {"no output", [](CGenerateATEDlg& d, AteShell&) { d.m_strOutputFile.clear(); },
         "Please enter the ATE filename."},
        {"wrong extension",
         [](CGenerateATEDlg& d, AteShell& s) {
             // The tester is chosen first because doing so replaces the proposed output name; in
             // the other order the mismatching name would be lost.
             d.OnTesterType(CGenerateATEDlg::kTeradyne1800);
             d.m_strOutputFile = s.File("board.pcf");
         },
         "is not match to the tester type."},
        {"header unreadable",
         [](CGenerateATEDlg& d, AteShell& s) {
             // The header file is also set after the tester, since a change of tester can clear
             // it.
             d.OnTesterType(CGenerateATEDlg::kHp3070);
             d.m_strHeaderFile = s.File("missing.hdr");
         },
         "Cannot Open Header File"},
        {"output folder missing",
         [](CGenerateATEDlg& d, AteShell& s) { d.m_strOutputFile = s.File("nowhere/chain.TST"); },
         "Cannot Open the file to write."},
    };
    for (const Case& c : cases) {
        AteShell s;
        s.shell.context.g_bCommandLineMode = false; // the boxes are seen
        auto dlg = s.Dialog();
        c.setUp(*dlg, s);
        EXPECT_LT(dlg->OnOK(), 0) << c.name;
        // A message may be written to the console or shown in a box, so both are gathered into one
        // text before the search.
        std::string said = s.shell.Console();
        for (const auto& event : s.shell.ui.Events())
            said += event.text;
        EXPECT_NE(said.find(c.message), std::string::npos) << c.name << ": " << said;
        EXPECT_FALSE(std::filesystem::exists(s.File("chain.TST"))) << c.name;
        // Simulate stays disabled after a refusal, as there is no new program to play.
        EXPECT_FALSE(dlg->SimulateEnabled()) << c.name;
    }
}

TEST(AteGenerate, ADeclinedOverwriteKeepsTheOldProgram)
{
    AteShell s;
    // Command-line mode is switched off so that the overwrite question reaches the user interface,
    // where the queued answer is waiting.
    s.shell.context.g_bCommandLineMode = false;
    shelltest::WriteText(s.File("chain.TST"), "earlier");
    auto dlg = s.Dialog();
    // The answer 0 declines. It has to be queued before OnOK, which asks the question while it
    // runs.
    s.shell.ui.answers.push_back(0);
    EXPECT_LT(dlg->OnOK(), 0);
    EXPECT_EQ(ReadText(s.File("chain.TST")), "earlier");
}

TEST(AteGenerate, OperationsATesterCannotReplayAreRefused)
{
    AteShell s;
    auto dlg = s.Dialog();
    // Device 2 gets the operation that cannot be replayed, while device 1 keeps one that can. One
    // such device is enough to refuse the whole chain.
    dlg->m_pProject->GetChain(0)->GetDevice(2)->SetOperation("Display ID");
    dlg->m_pProject->GetChain(0)->GetDevice(1)->SetOperation("Erase,Program,Verify");
    // The exact code is checked, not just a negative result, so that a failure for another reason
    // does not count as this refusal.
    EXPECT_EQ(dlg->OnOK(), CGenerateATEDlg::kRefusedDevice);
    EXPECT_NE(s.shell.Console().find("Operation Display ID is not supported."), std::string::npos);
    EXPECT_NE(s.shell.Console().find("Generate ATE Vectors Unsuccessful."), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(s.File("chain.TST")));
}

TEST(AteGenerate, AProcessorThatCannotStartFailsTheBuild)
{
    AteShell s;
    auto dlg = s.Dialog();
    // The processor's message list is missing from the program folder.
    std::filesystem::remove(s.File("ErrorList.txt"));
    // The dialog was opened while the list was still there, so the failure comes from the build
    // and not from loading the chain.
    EXPECT_LT(dlg->OnOK(), 0);
    EXPECT_NE(s.shell.Console().find("Generate ATE File Process Failed."), std::string::npos) << s.shell.Console();
    EXPECT_NE(s.shell.Console().find("Generate ATE Vectors Unsuccessful."), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(s.File("chain.TST")));
}

} // namespace

namespace {

// A chain of one simulated IEEE 1532 CPLD that programs its ISC data.
std::unique_ptr<XcfProject> IscProject()
{
    auto project = std::make_unique<XcfProject>();
    XcfChain* chain = project->NewChain();
    chain->SetComm("JTAG");
    XcfChainDev* isc = chain->NewDevice();
    isc->SetPos(1);
    isc->SetName("JTAG-ISC");
    isc->SetFamily("IEEE 1532");
    isc->SetPON("JTAG-ISC");
    isc->SetOperation("PROGRAM");
    // Eight ones match the length set on the next line; all ones is the BYPASS instruction of IEEE
    // 1149.1. It is a named string because SetInstr is given a writable pointer, which a literal
    // could not supply.
    std::string ir = "11111111";
    isc->GetByPass()->SetInstrLen(8);
    isc->GetByPass()->SetInstr(ir.data());
    const std::string boards = atetest::Source("sim/boards/");
    isc->SetBSDLFilename((boards + "cpld1532.bsd").c_str());
    isc->SetISCDataFilename((boards + "cpld1532_program.isc").c_str());
    IscActionList* actions = isc->NewActionList();
    // The two arrays run in parallel, so names[1], "PROGRAM", is initialised with procedure 8. An
    // entry added to one needs its partner in the other, and the loop bound of 5 must follow.
    const char* const names[] = {"BYPASS", "PROGRAM", "VERIFY", "ERASE", "READ"};
    const int procedures[] = {0, 8, 4, 3, 3};
    for (int a = 0; a < 5; ++a) {
        XcfAction* action = actions->NewAction();
        action->SetActionName(names[a]);
        action->Initialize(procedures[a]);
    }
    // The index counts from zero in the order above, so 1 selects PROGRAM, the same name that
    // SetOperation was given.
    actions->SetSelectedAction(1);
    // This project is built in memory, so its pins are put in order here. With no TRST or QOREN
    // added, the four JTAG pins are what remains.
    CGenerateATEDlg::NormalisePins(*project);
    return project;
}

TEST(AteGenerate, AnIeee1532ChainAddsTheProgrammingUnitsPiece)
{
    AteShell s;
    auto project = IscProject();
    CGenerateATEDlg dlg(s.shell.context);
    // No isc.xcf is written: the project is handed over by SetProject, and the name serves only as
    // the source field that OnOK requires to be filled.
    dlg.m_strSourceFile = s.File("isc.xcf");
    dlg.m_strOutputFile = s.File("ISC.TST");
    dlg.SetProject(project.get());
    ASSERT_EQ(dlg.OnOK(), 0) << s.shell.Console();
    EXPECT_NE(s.shell.Console().find("IEEE 1532 Generate ATE Vectors: Start"), std::string::npos);
    // The board file differs from the default one, and its device 0 is the part whose rows are
    // compared.
    const Simulated sim = SimulateGeneration(s, dlg, -1, "sim/boards/cpld1532.json", 0);
    EXPECT_EQ(sim.result, CATESimulationDlg::kPass) << sim.status.substr(0, 2000);
    // The data comes from the ISC file and not from a JEDEC file, so the eight expected rows are
    // spelled out here.
    EXPECT_EQ(sim.u3, (std::vector<std::string>{"12345678", "9ABCDEF0", "0F0F0F0F", "F0F0F0F0", "DEADBEEF", "00000000",
                                               "FFFFFFFF", "A5A5A5A5"}));
}

} // namespace

namespace {

// F1, the flash-array part X2 with a FLASH operation, F3.
TEST(AteGenerate, AFlashOperationAddsTheFlashPieceAndEveryDeviceIsProgrammed)
{
    AteShell s;
    // The chain file is written before the dialog opens, since Dialog reads it by name.
    shelltest::WriteText(s.File("flash.xcf"), tketest::FlashChainText("TURBO"));
    auto dlg = s.Dialog("flash.xcf");
    ASSERT_EQ(dlg->OnOK(), 0) << s.shell.Console();
    const std::string console = s.shell.Console();
    EXPECT_NE(console.find("JTAG Chain: Generate ATE File Flash Operation: Start"), std::string::npos) << console;
    EXPECT_NE(console.find("Build Flash Chain TKE File: Successful."), std::string::npos);
    // The flash piece is built in a file of its own, which must be gone once its vectors are part
    // of the program.
    EXPECT_FALSE(std::filesystem::exists(s.File("FlashTurbo.tst")));
    const std::vector<std::string> programmed = programtest::RowsOfJedec(s.File("u3.jed"));
    // SimulateGeneration returns the rows of one device, so the program is replayed three times,
    // each time on a fresh board. All three devices are expected to hold the contents of u3.jed.
    for (int d = 0; d < 3; ++d) {
        SCOPED_TRACE(d);
        const Simulated sim = SimulateGeneration(s, *dlg, -1, "sim/boards/flash_chain3.json", d);
        EXPECT_EQ(sim.result, CATESimulationDlg::kPass) << sim.status.substr(0, 2000);
        EXPECT_EQ(sim.u3, programmed);
    }
    // The flash piece is checked as it programs.
    const Simulated bad = SimulateGeneration(s, *dlg, 1, "sim/boards/flash_chain3.json", 1);
    // Device 1 is the flash part, so a fault there can be noticed only if the flash piece has
    // strobes of its own.
    EXPECT_EQ(bad.result, CATESimulationDlg::kTdoMismatch);
}

TEST(AteGenerate, AChainOfFlashWorkAloneIsTheFlashPieceAlone)
{
    AteShell s;
    std::string text = tketest::FlashChainText("TURBO");
    const std::string epv = "<Operation>Erase,Program,Verify</Operation>";
    // Every device with this operation is set to Bypass, which leaves the flash work. The new text
    // does not contain the searched one, so going on from at + 1 finishes after the last match.
    for (std::size_t at = text.find(epv); at != std::string::npos; at = text.find(epv, at + 1))
        text.replace(at, epv.size(), "<Operation>Bypass</Operation>");
    shelltest::WriteText(s.File("flash.xcf"), text);
    auto dlg = s.Dialog("flash.xcf");
    ASSERT_EQ(dlg->OnOK(), 0) << s.shell.Console();
    // Only device 1 is looked at, because the other devices have nothing to program now.
    const Simulated sim = SimulateGeneration(s, *dlg, -1, "sim/boards/flash_chain3.json", 1);
    EXPECT_EQ(sim.result, CATESimulationDlg::kPass) << sim.status.substr(0, 2000);
    EXPECT_EQ(sim.u3, programtest::RowsOfJedec(s.File("u3.jed")));
}

} // namespace
