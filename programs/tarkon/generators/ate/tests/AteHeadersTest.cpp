// The default tester headers built from the project's pins, the output name
// rule, the pins the source file leaves and what Simulate is handed.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/generators/ate/AteAdvanced.h"
#include "programs/tarkon/generators/ate/AteSimulation.h"
#include "programs/tarkon/generators/ate/tests/AteTestSupport.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"

namespace {

using atetest::AteShell;

struct Pin {
    const char* name;
    eSignal state;
};

// The project is replaced by a new one, so the pins stand exactly in the order given. They do not
// pass through NormalisePins, which lets a test use orders and pins that a loaded chain would not
// keep.
void SetPins(CGenerateATEDlg& dlg, std::initializer_list<Pin> pins)
{
    dlg.m_pProject = std::make_unique<XcfProject>();
    for (const Pin& p : pins)
        dlg.m_pProject->GetOptions()->AddPin(p.name, p.state);
}

// The newline is part of the constant, so it can be joined into the expected text as a whole line.
const char* const kStar = "! ******************************************************************\n";

TEST(AteHeaders, ThePcfHeaderOfTheFourJtagPins)
{
    AteShell s;
    CGenerateATEDlg dlg(s.shell.context);
    SetPins(dlg, {{"QOREN", ABSENT}, {"TMS", LOW}, {"TCK", LOW}, {"TDI", LOW}, {"TDO", LOW}});
    // The whole header is compared, blank lines included. With no stored settings, a node is named
    // after its pin with _NODE added, and the timing is 500n and 400n. The absent QOREN appears
    // neither in the assignments nor in the lists.
    const std::string golden =
        std::string(kStar) + "!                        TEST PROGRAM HEADER                        \n" + kStar +
        "!\n! Created:\n! JEDEC input:\n!\n" + kStar +
        "!                        DECLARATION SECTION                        \n" + kStar +
        "! SINGLE-PIN ASSIGNMENTS:\n"
        "assign TMS     to nodes \"TMS_NODE\"\n"
        "assign TCK     to nodes \"TCK_NODE\"\n"
        "assign TDI     to nodes \"TDI_NODE\"\n"
        "assign TDO     to nodes \"TDO_NODE\"\n"
        "\nvector cycle 500n\nreceive delay 400n\n\nfamily TTL\n"
        "! TYPE CLASSIFICATIONS:\ninputs TMS,TCK,TDI\noutputs TDO\npcf order is TMS,TCK,TDI,TDO\n" +
        kStar + "!                      VECTOR EXECUTION SECTION                     \n" + kStar;
    EXPECT_EQ(dlg.BuildPCFHeader(), golden);
}

TEST(AteHeaders, PcfListsAreCommaJoinedWhateverThePinOrder)
{
    struct Case {
        const char* name;
        std::initializer_list<Pin> pins;
        const char* inputs;
        const char* order;
    };
    // TDO is the output, so it stays out of the inputs but keeps its place in the order. A present
    // QOREN is written as BSCAN, and PROG, which is none of the known signals, is left out of both
    // lists without leaving a comma behind.
    const Case cases[] = {
        {"TDO first",
         {{"TDO", LOW}, {"TMS", LOW}, {"TCK", LOW}, {"TDI", LOW}},
         "inputs TMS,TCK,TDI\n",
         "pcf order is TDO,TMS,TCK,TDI\n"},
        {"BSCAN and TRST",
         {{"TRST", HIGH}, {"QOREN", LOW}, {"TMS", LOW}, {"TCK", LOW}, {"TDI", LOW}, {"TDO", LOW}},
         "inputs TRST,BSCAN,TMS,TCK,TDI\n",
         "pcf order is TRST,BSCAN,TMS,TCK,TDI,TDO\n"},
        {"an unknown pin last",
         {{"TMS", LOW}, {"TCK", LOW}, {"TDI", LOW}, {"TDO", LOW}, {"PROG", LOW}},
         "inputs TMS,TCK,TDI\n",
         "pcf order is TMS,TCK,TDI,TDO\n"},
    };
    for (const Case& c : cases) {
        AteShell s;
        CGenerateATEDlg dlg(s.shell.context);
        SetPins(dlg, c.pins);
        const std::string header = dlg.BuildPCFHeader();
        // The searched lines end in a newline, so a stray comma or an extra pin at the end of a
        // list would fail.
        EXPECT_NE(header.find(c.inputs), std::string::npos) << c.name << "\n" << header;
        EXPECT_NE(header.find(c.order), std::string::npos) << c.name << "\n" << header;
    }
}

TEST(AteHeaders, ThePcfHeaderTakesTheStoredNodesAndTiming)
{
    AteShell s;
    // The settings are stored before the dialog is built, so they are found whether it reads them
    // at construction or when the header is made.
    tarkon::WriteSetting(s.shell.context, "ATE Parameters", "TCK node name", "J1_TCK");
    tarkon::WriteSetting(s.shell.context, "ATE Parameters", "QOREN/BSCAN node name", "J1_EN");
    tarkon::WriteSetting(s.shell.context, "ATE Parameters", "Vector Cycle value", "1000");
    CGenerateATEDlg dlg(s.shell.context);
    // QOREN is present this time, so its assignment is written, with the name BSCAN and the node
    // stored under the shared key.
    SetPins(dlg, {{"QOREN", HIGH}, {"TMS", LOW}, {"TCK", LOW}, {"TDI", LOW}, {"TDO", LOW}});
    const std::string header = dlg.BuildPCFHeader();
    EXPECT_NE(header.find("assign BSCAN     to nodes \"J1_EN\"\n"), std::string::npos) << header;
    EXPECT_NE(header.find("assign TCK     to nodes \"J1_TCK\"\n"), std::string::npos);
    // Only the cycle was stored, so the receive delay must still show its default of 400n beside
    // the new value.
    EXPECT_NE(header.find("vector cycle 1000n\nreceive delay 400n\n"), std::string::npos);
}

TEST(AteHeaders, TheTeradyneHeaders)
{
    AteShell s;
    CGenerateATEDlg dlg(s.shell.context);
    // The dialog has no project yet. The PCF header is then empty, while the Teradyne 1800 header
    // still has its title line.
    EXPECT_EQ(dlg.BuildPCFHeader(), "");
    EXPECT_EQ(dlg.BuildTeradyne1800Header(), "'ZEV PROGRAMMING\n");
    // Numbers 1 and 2 go to the two timing lines, so the pins start at 3. The absent QOREN uses up
    // 3 without a line, and TMS to TDO become 4 to 7. NPINS counts lines and not the highest
    // number: 2 plus 4 pins gives 6.
    SetPins(dlg, {{"QOREN", ABSENT}, {"TMS", LOW}, {"TCK", LOW}, {"TDI", LOW}, {"TDO", LOW}});
    // An absent pin leaves a gap in the numbers.
    EXPECT_EQ(dlg.BuildTeradyne1800Header(), "'ZEV PROGRAMMING\nNPINS = 6\n1,\t10ms,\tI;\n2,\t1ms,\tI;\n"
                                             "4,    TMS,   I;\n5,    TCK,   I;\n6,    TDI,   I;\n7,    TDO,   O;\n"
                                             "\nMAXRATE 1  MHZ\nMDELAY  1000 NS\n\n");
    const std::string l200 = dlg.BuildTeradyneL200Header();
    // Position 0 means that the header begins with this line, where a plain search would accept it
    // anywhere.
    EXPECT_EQ(l200.find("!Sample Header File For Teradyne Modle L200/300 Tester\n"), 0u);
    // QOREN is named whatever its state.
    EXPECT_NE(l200.find("!IOX TDO MH TMS ML  BSCAN  TCK  TDI FTEST;\n!to:\n!IOX TDO MH TMS ML  BSCAN  TCK  TDI "
                        "use tset 2 FTEST;\n\n"),
              std::string::npos)
        << l200;
}

TEST(AteNames, TheOutputNameMustFitTheTester)
{
    struct Case {
        const char* given;
        int type;
        int passes;
        const char* becomes;
    };
    // Spaces around a name are trimmed before the extension is added. A dot counts as an extension
    // only inside the file name and not at its start, so /work/.hidden gains .GR and /work.d/board
    // gains .TST. A name that fails the check is left unchanged.
    const Case cases[] = {
        // The name stays as typed; its extension counts in any case.
        {"/work/board.pcf", CGenerateATEDlg::kHp3065, 1, "/work/board.pcf"},
        {"/work/Board.PcF", CGenerateATEDlg::kHp3070, 1, "/work/Board.PcF"},
        {"/work/board.pcf", CGenerateATEDlg::kTeradyne1800, 0, "/work/board.pcf"},
        {" /work/board ", CGenerateATEDlg::kHp3070, 1, "/work/board.PCF"},
        {"/work/.hidden", CGenerateATEDlg::kGenRad, 1, "/work/.hidden.GR"},
        {"/work.d/board", CGenerateATEDlg::kGenericVectors, 1, "/work.d/board.TST"},
    };
    for (const Case& c : cases) {
        AteShell s;
        CGenerateATEDlg dlg(s.shell.context);
        // The type is set directly, because OnTesterType would propose a name of its own over the
        // one under test.
        dlg.m_nTesterType = c.type;
        dlg.m_strOutputFile = c.given;
        EXPECT_EQ(dlg.CheckOutputFileName(), c.passes) << c.given;
        EXPECT_EQ(dlg.m_strOutputFile, c.becomes) << c.given;
    }
}

TEST(AteNames, TheTesterChoosesTheProposedNameAndTheHeaderControls)
{
    AteShell s;
    auto dlg = s.Dialog();
    EXPECT_EQ(dlg->m_strOutputFile, s.File("chain.TST"));
    EXPECT_FALSE(dlg->HeaderEnabled());
    dlg->OnTesterType(CGenerateATEDlg::kHp3070);
    EXPECT_EQ(dlg->m_strOutputFile, s.File("chain.PCF"));
    EXPECT_TRUE(dlg->HeaderEnabled());
    // GenRad has no use for a header file, so the name entered for the HP tester must be cleared
    // and not carried along unseen.
    dlg->m_strHeaderFile = "my.hdr";
    dlg->OnTesterType(CGenerateATEDlg::kGenRad);
    EXPECT_EQ(dlg->m_strHeaderFile, "");
}

TEST(AtePins, TheSourceLeavesTrstAndQorenWhenPresentThenTheFourJtagPins)
{
    AteShell s;
    XcfProject project;
    // The pins are given out of order, with TMS and TDI missing and a PROG pin that does not
    // belong, so that sorting, filling in and dropping are tested together.
    for (const Pin& p : {Pin{"TDO", LOW}, Pin{"QOREN", HIGH}, Pin{"TCK", HIGH}, Pin{"TRST", LOW}, Pin{"PROG", LOW}})
        project.GetOptions()->AddPin(p.name, p.state);
    CGenerateATEDlg::NormalisePins(project);
    const XcfProjectOption* o = project.GetOptions();
    std::vector<std::string> names;
    for (int i = 0; i < o->GetPinCount(); ++i)
        names.push_back(std::string(o->GetPinName(i)) + "=" + std::to_string(o->GetPinState(i)));
    // TRST and QOREN keep their states, here 0 and 1. The JTAG pins are written anew as low: TCK
    // went in HIGH and comes out as 0, and the missing TMS and TDI appear.
    EXPECT_EQ(names, (std::vector<std::string>{"TRST=0", "QOREN=1", "TMS=0", "TCK=0", "TDI=0", "TDO=0"}));

    // An absent QOREN is dropped.
    XcfProject absent;
    absent.GetOptions()->AddPin("QOREN", ABSENT);
    CGenerateATEDlg::NormalisePins(absent);
    EXPECT_EQ(absent.GetOptions()->GetPinCount(), 4);
}

TEST(AtePins, SimulateIsHandedTheNameAndThePins)
{
    AteShell s;
    CGenerateATEDlg none(s.shell.context);
    // Without a project there are no pins to read, so the four JTAG names are the fallback.
    EXPECT_EQ(none.Simulation().pins, (std::vector<std::string>{"TMS", "TCK", "TDI", "TDO"}));

    auto dlg = s.Dialog();
    dlg->m_pProject->GetOptions()->DeleteAllPin();
    for (const Pin& p :
         {Pin{"TRST", ABSENT}, Pin{"QOREN", HIGH}, Pin{"TMS", LOW}, Pin{"TCK", LOW}, Pin{"TDI", LOW}, Pin{"TDO", LOW}})
        dlg->m_pProject->GetOptions()->AddPin(p.name, p.state);
    // The tester is chosen before the name is set, since choosing it would replace BOARD.PCF with
    // a proposal.
    dlg->OnTesterType(CGenerateATEDlg::kHp3070);
    dlg->m_strOutputFile = s.File("BOARD.PCF");
    CGenerateATEDlg::SimulationArguments a = dlg->Simulation();
    EXPECT_EQ(a.fileName, s.File("BOARD.PCF"));
    EXPECT_EQ(a.testerType, CGenerateATEDlg::kHp3070);
    EXPECT_FALSE(a.legacyChain);
    // The absent TRST is left out, and QOREN keeps its own name here, unlike in the PCF header.
    EXPECT_EQ(a.pins, (std::vector<std::string>{"QOREN", "TMS", "TCK", "TDI", "TDO"}));
    dlg->m_bSplitFile = 1;
    // For a split set the first four characters are put in lower case and numbered, while the
    // folder and the extension stay as typed: BOARD.PCF becomes boar0000.PCF.
    EXPECT_EQ(dlg->Simulation().fileName, s.File("boar0000.PCF"));
    dlg->m_strOutputFile = s.File("My.Board.PCF");
    EXPECT_EQ(dlg->Simulation().fileName, s.File("my.b0000.PCF")) << "only the last dot starts the extension";

    // A last chain of legacy devices; a TRST that is present stays, other pins go.
    dlg->m_pProject->GetOptions()->DeleteAllPin();
    // QOREN is absent and ENABLE is not a known signal, so both must be missing from the names.
    // TRST stands after TDO to show that the project's order is kept.
    for (const Pin& p : {Pin{"QOREN", ABSENT}, Pin{"TMS", LOW}, Pin{"TCK", LOW}, Pin{"TDI", LOW}, Pin{"TDO", LOW},
                         Pin{"TRST", HIGH}, Pin{"ENABLE", HIGH}})
        dlg->m_pProject->GetOptions()->AddPin(p.name, p.state);
    dlg->m_pProject->NewChain()->SetComm("ZEV");
    // Nothing is generated in this test, so the count is set by hand to show that OnSimulate
    // passes it on.
    dlg->m_nFilesCreated = 3;
    CATESimulationDlg simulation(s.shell.context);
    dlg->OnSimulate(simulation);
    // Splitting is still switched on from above, so the dialog receives the first file of the set.
    EXPECT_EQ(simulation.m_strFileName, s.File("my.b0000.PCF"));
    EXPECT_EQ(simulation.m_nTesterType, CGenerateATEDlg::kHp3070);
    EXPECT_EQ(simulation.m_nFileCount, 3u);
    EXPECT_TRUE(simulation.m_bLegacyChain);
    EXPECT_EQ(simulation.m_PinNames, (std::vector<std::string>{"TMS", "TCK", "TDI", "TDO", "TRST"}));
}

TEST(AtePins, QorDcdFormatReplacesThePinsAndClearingItBringsThemBack)
{
    AteShell s;
    auto dlg = s.Dialog();
    dlg->m_pProject->GetOptions()->DeleteAllPin();
    // The pins now differ from those of the chain file, so it can be told later which of the two
    // lists comes back.
    dlg->m_pProject->GetOptions()->AddPin("TRST", HIGH);
    dlg->OnQorDCDFormat(true);
    ASSERT_EQ(dlg->OnOK(), 0) << s.shell.Console();
    const XcfProjectOption* o = dlg->m_pProject->GetOptions();
    // The pins are looked at after OnOK, so the replacement is also shown to survive a Generate.
    ASSERT_EQ(o->GetPinCount(), 5);
    EXPECT_STREQ(o->GetPinName(0), "QOREN");
    // GetPinState answers 9 for a name that is not in the list, so this is a test for absence and
    // not for a signal level.
    EXPECT_EQ(o->GetPinState("TRST"), 9) << "TRST is gone";
    dlg->OnQorDCDFormat(false);
    // Four pins and not one: the list is taken from the source again, and the TRST added by hand
    // above is not restored.
    EXPECT_EQ(dlg->m_pProject->GetOptions()->GetPinCount(), 4) << "the chain file's pins again";
}

TEST(AteAdvanced, NewOptionsDropTheOldProjectsFilesAndStream)
{
    AteShell s;
    auto dlg = s.Dialog();
    ASSERT_EQ(dlg->OnOK(), 0);
    // A copy is passed in, so the new options do not share the object that the dialog is about to
    // replace.
    XcfProject changed(dlg->m_pProject.get());
    dlg->ApplyAdvanced(5000, 1, 0, changed);
    EXPECT_EQ(dlg->m_nMaxVectors, 5000);
    EXPECT_EQ(dlg->m_bSplitFile, 1);
    EXPECT_EQ(dlg->m_nSplitLevel, 0);
    // Generate ran first so that there was something to drop. Keeping a project made from the old
    // options would let the next build use outdated data.
    EXPECT_EQ(dlg->m_pTurboProject, nullptr);
    CGenerateATEDlg empty(s.shell.context);
    empty.ApplyAdvanced(7, 1, 1, changed);
    EXPECT_EQ(empty.m_nMaxVectors, 0) << "without a project Advanced does nothing";
}

// The signal order: QOREN and TRST may go, the four JTAG signals stay, and
// OK leaves the project exactly the listed pins; the HP fields and the
// split level are offered for the HP testers only.
TEST(AteAdvanced, TheSignalListDropsQorenAndTrstAndOkKeepsTheListedPins)
{
    AteShell s;
    XcfProject project;
    XcfProjectOption* o = project.GetOptions();
    o->DeleteAllPin();
    for (const auto& [name, state] : std::vector<std::pair<const char*, eSignal>>{
             {"TRST", HIGH}, {"QOREN", LOW}, {"TMS", LOW}, {"TCK", LOW}, {"TDI", LOW}, {"TDO", LOW}, {"EXTRA", LOW}})
        o->AddPin(name, state);
    CATEAdvancedOptionsDlg dlg(s.shell.context);
    // The dialog works on the caller's project through this pointer, so OK changes the project in
    // place. The fields are set before OnInitDialog, which builds its list from them.
    dlg.m_pProject = &project;
    dlg.m_nTesterType = CGenerateATEDlg::kHp3070;
    dlg.m_bSplitFile = 1;
    dlg.m_nSplitLevel = 0;
    dlg.OnInitDialog();
    // The list is taken from the project's pins, but EXTRA is not offered, so OK will remove it
    // from the project.
    EXPECT_EQ(dlg.m_signals, (std::vector<std::string>{"TRST", "QOREN", "TMS", "TCK", "TDI", "TDO"}));
    EXPECT_EQ(dlg.m_nSplitLevel, 1) << "the dialog opens on active high";
    EXPECT_TRUE(dlg.SplitLevelEnabled());
    // The deletions run from the highest index down, so an earlier one does not shift a later
    // target. TMS at 2 is refused, then QOREN goes from 1 and TRST from 0.
    dlg.OnDelete(2); // TMS cannot go
    dlg.OnDelete(1);
    dlg.OnDelete(0);
    EXPECT_EQ(dlg.m_signals, (std::vector<std::string>{"TMS", "TCK", "TDI", "TDO"}));
    // OnOK returns a message, and an empty one means that the options were accepted.
    ASSERT_EQ(dlg.OnOK(), "");
    ASSERT_EQ(o->GetPinCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::string(o->GetPinName(i)), dlg.m_signals[static_cast<std::size_t>(i)]);

    for (const int tester : {static_cast<int>(CGenerateATEDlg::kGenRad), 4, 5, 6}) {
        dlg.m_nTesterType = tester;
        EXPECT_FALSE(dlg.HpFieldsEnabled()) << tester;
        EXPECT_FALSE(dlg.SplitLevelEnabled()) << tester;
    }
    // An absent TRST is not listed.
    o->SetPin(0, "TRST", ABSENT);
    // Opening the dialog again rebuilds the list from the project, which now has an absent TRST in
    // place 0.
    dlg.OnInitDialog();
    EXPECT_EQ(std::count(dlg.m_signals.begin(), dlg.m_signals.end(), "TRST"), 0);
}

} // namespace
