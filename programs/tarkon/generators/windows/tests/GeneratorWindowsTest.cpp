// The generator windows as a user finds them, each through its command in
// the chain window or its Tools item where it has one: what they write is
// played by the suite's players on a fresh simulated board, converted by
// the outside tools, or matched with what the engines write without them.

#include "programs/tarkon/generators/windows/tests/GeneratorWindowsTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>

#include "chain/XcfProject.h"
#include "programs/tarkon/generators/embedded/tests/EmbeddedTestShell.h"
#include "programs/tarkon/generators/embedded/tests/SlimPlayer.h"
#include "programs/tarkon/generators/windows/AteDialogs.h"
#include "programs/tarkon/generators/windows/EmbeddedDialogs.h"
#include "programs/tarkon/generators/windows/TkeDialogs.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "rules/ConverterRunner.h"
#include "sim/tests/OpenOcdHarness.h"
#include "widgets/Combos.h"
#include "tkprocessor/TKProcessor.h"

namespace {

using namespace gentest;
using Bytes = std::vector<unsigned char>;

Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A check box or radio button clicked on its mark at the left, as a user
// does: the middle of a wide box lies past its text, where a click misses.
void Tick(QWidget& parent, const char* name)
{
    if (auto* b = Child<QAbstractButton>(parent, name)) {
        EXPECT_TRUE(b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
}

// The rows of U3 after the TKE file played on a fresh default board.
std::vector<std::string> PlayTkeOnFreshBoard(const std::string& tke, int& result)
{
    std::string error;
    std::shared_ptr<sim::SimBoard> fresh = sim::SimBoard::Parse(sim::DefaultBoardText(), "fresh", error);
    sim::SetCurrentBoard(fresh);
    fnSetCable("SIM");
    const Bytes file = ReadBytes(tke);
    result = tkprocessor::Play(file.data(), file.size(), tkprocessor::PlayOptions{}).result;
    fnSetCable("");
    std::vector<std::string> rows;
    for (const sim::Bits& r : fresh->Chain().Device(2).FuseRows())
        rows.push_back(sim::BitsToHex(r));
    return rows;
}

class GeneratorWindows : public GeneratorWindow {
protected:
    // A program of the build's bin folder, where the dialogs look for it below
    // the program folder.
    void Install(const std::string& below, const std::string& program)
    {
        const std::string place = shell.context.g_strStartDir + below;
        fs::create_directories(fs::path(place).parent_path());
        fs::create_symlink(std::string(TARKON_BIN_DIR) + "/" + program, place);
    }
};

TEST_F(GeneratorWindows, CtrlAGeneratesTesterVectorsThatSimulateOnTheBoard)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    Boxes ok;
    bool simulateBefore = true, simulateAfter = false;
    std::string status;
    InNext<generatorwindows::CGenerateATEDlg> dialog([&](generatorwindows::CGenerateATEDlg& d) {
        EXPECT_TRUE(Child<QRadioButton>(d, "genericVectors")->isChecked());
        EXPECT_EQ(Text(d, "outputFile"), File("chain.TST"));
        simulateBefore = Child<QPushButton>(d, "simulate")->isEnabled();
        Click(d, "ok");
        simulateAfter = Child<QPushButton>(d, "simulate")->isEnabled();
        InNext<generatorwindows::CATESimulationDlg> simulation([&](generatorwindows::CATESimulationDlg& s) {
            EXPECT_EQ(Text(s, "fileName"), File("chain.TST"));
            Click(s, "ok");
            status = widgets::FromQt(Child<QPlainTextEdit>(s, "status")->toPlainText());
            Click(s, "cancel");
        });
        if (simulateAfter)
            Click(d, "simulate");
        Click(d, "cancel");
    });
    Press(w, Qt::Key_A);
    ASSERT_TRUE(WaitFor([&] { return dialog.seen && QApplication::activeModalWidget() == nullptr; }, 120));
    EXPECT_FALSE(simulateBefore);
    ASSERT_TRUE(simulateAfter) << ok.All() << shell.Log();
    EXPECT_NE(status.find("Simulation Done. No error."), std::string::npos) << status.substr(0, 2000);
    EXPECT_TRUE(ok.Said("Simulation Done. No error."));
    std::vector<std::string> u3;
    for (const sim::Bits& r : board->Chain().Device(2).FuseRows())
        u3.push_back(sim::BitsToHex(r));
    EXPECT_EQ(u3, programtest::RowsOfJedec(File("u3.jed")));
}

// "When Erase, Program, and Verify, skip Verify" ticked: the tester vectors
// program U3 without its verify (a shorter program) and simulate on the
// board; the box reaches the turbo algorithm of the simulated part.
TEST_F(GeneratorWindows, SkipVerifyGivesTesterVectorsWithoutTheVerifyThatStillProgramU3)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    std::vector<std::uintmax_t> sizes;
    std::string status;
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        Boxes ok;
        UseBoard(sim::DefaultBoardText());
        InNext<generatorwindows::CGenerateATEDlg> dialog([&](generatorwindows::CGenerateATEDlg& d) {
            fs::remove(File("chain.TST"));
            Click(d, "options");
            if (skip)
                Tick(d, "skipVerify");
            Click(d, "ok");
            std::error_code ec;
            sizes.push_back(fs::file_size(File("chain.TST"), ec));
            InNext<generatorwindows::CATESimulationDlg> simulation([&](generatorwindows::CATESimulationDlg& s) {
                Click(s, "ok");
                status = widgets::FromQt(Child<QPlainTextEdit>(s, "status")->toPlainText());
                Click(s, "cancel");
            });
            if (Child<QPushButton>(d, "simulate")->isEnabled())
                Click(d, "simulate");
            Click(d, "cancel");
        });
        Press(w, Qt::Key_A);
        ASSERT_TRUE(WaitFor([&] { return dialog.seen && QApplication::activeModalWidget() == nullptr; }, 120));
        EXPECT_TRUE(ok.Said("Generate ATE Vectors Successful.")) << ok.All() << shell.Log();
        EXPECT_NE(status.find("Simulation Done. No error."), std::string::npos) << status.substr(0, 2000);
        std::vector<std::string> u3;
        for (const sim::Bits& r : board->Chain().Device(2).FuseRows())
            u3.push_back(sim::BitsToHex(r));
        EXPECT_EQ(u3, programtest::RowsOfJedec(File("u3.jed")));
    }
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_LT(sizes[1], sizes[0]);
}

// A chain file in a folder whose name holds a blank, typed key by key into
// the source field of Generate STAPL File and of Generate ATE File: the
// field keeps the blank, the chain loads and the output is proposed beside it.
TEST_F(GeneratorWindows, ASourcePathWithABlankTypedKeyByKeyKeepsTheBlankAndLoads)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    const std::string folder = File("my boards");
    fs::create_directories(folder);
    fs::copy_file(File("chain.xcf"), folder + "/board.xcf");
    fs::copy_file(File("u3.jed"), folder + "/u3.jed");
    const std::string typed = folder + "/board.xcf";
    struct Case {
        Qt::Key key;
        const char* dialog;
        const char* proposed;
    };
    for (const Case& c : {Case{Qt::Key_T, "GenerateSTAPLDlg", "/board.stp"},
                          Case{Qt::Key_A, "GenerateATEDlg", "/board.TST"}}) {
        SCOPED_TRACE(c.dialog);
        Boxes ok;
        std::string shown, field, proposed;
        InNext<QDialog> dialog([&](QDialog& d) {
            shown = widgets::FromQt(d.objectName());
            Type(d, "sourceFile", typed);
            field = Text(d, "sourceFile");
            proposed = Text(d, "outputFile");
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        Press(w, c.key);
        ASSERT_TRUE(WaitFor([&] { return dialog.seen && QApplication::activeModalWidget() == nullptr; }));
        EXPECT_EQ(shown, c.dialog);
        EXPECT_EQ(field, typed);
        EXPECT_EQ(proposed, folder + c.proposed);
        EXPECT_EQ(ok.All(), "");
    }
}

// What a user typed in Advanced stays while the form redraws for Split
// File, Delete and Reset, and OK keeps it: the signals left, the typed
// count, and the node names Reset did not touch.
TEST_F(GeneratorWindows, AdvancedKeepsWhatWasTypedAcrossItsButtons)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    Boxes ok;
    std::vector<std::string> afterSplit, afterReset, listed;
    bool withoutInitKept = false, lowKept = false, closedByOk = false;
    std::string typedOutput;
    InNext<generatorwindows::CGenerateATEDlg> dialog([&](generatorwindows::CGenerateATEDlg& d) {
        Tick(d, "hp3070");
        Click(d, "options");
        Tick(d, "qorDcdFormat"); // the qorDCD pins: QOREN, TMS, TCK, TDI, TDO
        InNext<generatorwindows::CATEAdvancedOptionsDlg> advanced([&](generatorwindows::CATEAdvancedOptionsDlg& a) {
            Click(a, "more");
            Type(a, "tckNode", "MY_TCK");
            Type(a, "vectorCycle", "700");
            Tick(a, "splitFile");
            Type(a, "maxVectors", "1234");
            Tick(a, "activeLow");
            Tick(a, "withoutInit");
            // Off and on again: the form redraws twice.
            Tick(a, "splitFile");
            Tick(a, "splitFile");
            afterSplit = {Text(a, "tckNode"), Text(a, "vectorCycle"), Text(a, "maxVectors")};
            withoutInitKept = !Child<QCheckBox>(a, "withoutInit")->isChecked();
            lowKept = Child<QRadioButton>(a, "activeLow")->isChecked();
            auto* list = Child<QListWidget>(a, "signalOrder");
            const QList<QListWidgetItem*> qoren = list->findItems(QStringLiteral("QOREN"), Qt::MatchExactly);
            ASSERT_EQ(qoren.size(), 1);
            list->setCurrentItem(qoren.front());
            Type(a, "tmsNode", "MY_TMS");
            Click(a, "deleteSignal");
            EXPECT_EQ(Text(a, "tmsNode"), "MY_TMS");
            for (int i = 0; i < list->count(); ++i)
                listed.push_back(widgets::FromQt(list->item(i)->text()));
            Click(a, "reset");
            afterReset = {Text(a, "tckNode"), Text(a, "tmsNode"), Text(a, "vectorCycle"), Text(a, "maxVectors")};
            Click(a, "ok");
            closedByOk = !a.isVisible();
            if (!closedByOk)
                a.reject();
        });
        Type(d, "outputFile", File("mine.pcf"));
        Click(d, "advancedOptions");
        EXPECT_TRUE(advanced.seen);
        typedOutput = Text(d, "outputFile");
        Click(d, "cancel");
    });
    Press(w, Qt::Key_A);
    ASSERT_TRUE(WaitFor([&] { return dialog.seen && QApplication::activeModalWidget() == nullptr; }, 60));
    EXPECT_TRUE(closedByOk) << ok.All();
    EXPECT_EQ(afterSplit, (std::vector<std::string>{"MY_TCK", "700", "1234"}));
    EXPECT_TRUE(withoutInitKept);
    EXPECT_TRUE(lowKept);
    EXPECT_EQ(listed, (std::vector<std::string>{"TMS", "TCK", "TDI", "TDO"}));
    EXPECT_EQ(typedOutput, File("mine.pcf"));
    // Reset puts the nodes and timing back, never the typed count.
    EXPECT_EQ(afterReset, (std::vector<std::string>{"TCK_NODE", "TMS_NODE", "500", "1234"}));
    EXPECT_EQ(tarkon::ReadSetting(shell.context, "ATE Parameters", "Max Vectors"), "1234");
    EXPECT_EQ(tarkon::ReadSetting(shell.context, "ATE Parameters", "Auto Split file option"), "FALSE");
}

// For a tester that is no HP tester the HP panel, Reset and the split level
// stay greyed, labels included, even with Split File ticked; the vector
// count and its label wait for Split File.
TEST_F(GeneratorWindows, AdvancedGreysTheHpPanelForGenRadAndTheCountUntilSplitFile)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    Boxes ok;
    std::vector<std::string> usable;
    InNext<generatorwindows::CGenerateATEDlg> dialog([&](generatorwindows::CGenerateATEDlg& d) {
        Tick(d, "genRad");
        InNext<generatorwindows::CATEAdvancedOptionsDlg> advanced([&](generatorwindows::CATEAdvancedOptionsDlg& a) {
            Click(a, "more");
            // The vector count and its label wait for Split File.
            const auto countLabel = [&] {
                for (QLabel* l : a.findChildren<QLabel*>())
                    if (l->buddy() == Child<QWidget>(a, "maxVectors"))
                        return l;
                return static_cast<QLabel*>(nullptr);
            };
            ASSERT_NE(countLabel(), nullptr);
            EXPECT_FALSE(countLabel()->isEnabled());
            EXPECT_FALSE(Child<QWidget>(a, "maxVectors")->isEnabled());
            Tick(a, "splitFile");
            EXPECT_TRUE(Child<QCheckBox>(a, "splitFile")->isChecked());
            EXPECT_TRUE(countLabel()->isEnabled());
            for (QWidget* c : Child<QWidget>(a, "hpPanel")->findChildren<QWidget*>())
                if (c->isEnabled())
                    usable.push_back(widgets::FromQt(c->objectName()));
            for (const char* name : {"activeHigh", "activeLow"})
                if (Child<QWidget>(a, name)->isEnabled())
                    usable.push_back(name);
            EXPECT_TRUE(Child<QWidget>(a, "maxVectors")->isEnabled());
            a.reject();
        });
        Click(d, "advancedOptions");
        EXPECT_TRUE(advanced.seen);
        Click(d, "cancel");
    });
    Press(w, Qt::Key_A);
    ASSERT_TRUE(WaitFor([&] { return dialog.seen && QApplication::activeModalWidget() == nullptr; }, 60));
    EXPECT_TRUE(usable.empty()) << usable.size() << (usable.empty() ? "" : usable.front());
}

TEST_F(GeneratorWindows, CtrlEWritesATke12FileThePlayerProgramsU3WithAndItsCFormCompiles)
{
    Install("/TarkonEmbedded/Version12/svf2tke12", "svf2tke12");
    Install("/TarkonEmbedded/Version12/tke2hex12", "tke2hex12");
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    Boxes ok;
    std::string proposed, hexProposed;
    InNext<generatorwindows::CGenerateTKEPropSheet> sheet([&](generatorwindows::CGenerateTKEPropSheet& s) {
        EXPECT_EQ(s.Tabs()->count(), 6);
        QWidget* page = s.Tabs()->currentWidget();
        proposed = Text(*page, "tkeFile");
        Click(s, "ok");
        InNext<generatorwindows::CConvertTKEToHexDlg> hex([&](generatorwindows::CConvertTKEToHexDlg& h) {
            EXPECT_EQ(Text(h, "version"), "TarkonE V12");
            hexProposed = Text(h, "hexFile");
            Click(h, "ok");
            Click(h, "cancel");
        });
        Click(s, "tke2hex");
        Click(s, "cancel");
    });
    Press(w, Qt::Key_E);
    ASSERT_TRUE(WaitFor([&] { return sheet.seen && QApplication::activeModalWidget() == nullptr; }, 120));
    const std::string tke = File("chain.tke");
    EXPECT_EQ(proposed, tke);
    ASSERT_TRUE(fs::exists(tke)) << ok.All() << shell.Log();
    int result = 0;
    EXPECT_EQ(PlayTkeOnFreshBoard(tke, result), programtest::RowsOfJedec(File("u3.jed")));
    EXPECT_EQ(result, kTkePlayed);

    // The converter writes the arrays as chain1.c, chain2.c ... with their
    // header beside them, which compile.
    EXPECT_EQ(hexProposed, File("chain.c"));
    ASSERT_TRUE(fs::exists(File("chain1.c"))) << ok.All() << shell.Log();
    EXPECT_TRUE(fs::exists(File("tke_file.h")));
    EXPECT_NE(shell.Log().find("The converter ended with exit code 0."), std::string::npos) << shell.Log();
    std::string output;
    const rules::ProcessResult cc = rules::RunProcess(
        "/usr/bin/gcc", {"-Dxdata=", "-Wall", "-c", "-o", File("chain1.o"), File("chain1.c")}, shell.folder.Path(),
        output);
    EXPECT_TRUE(cc.Succeeded()) << output;
}

// A box a user changed keeps its state when the page redraws for another
// source type chosen from the keyboard.
TEST_F(GeneratorWindows, TheTke12PagesBoxesStayAsClickedWhenTheSourceTypeChanges)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    Boxes ok;
    std::vector<bool> before, after;
    std::string type;
    bool turboEnabled = true;
    InNext<generatorwindows::CGenerateTKEPropSheet> sheet([&](generatorwindows::CGenerateTKEPropSheet& s) {
        QWidget* page = s.Tabs()->currentWidget();
        Tick(*page, "includeHeader");
        Tick(*page, "compress");
        Tick(*page, "comments");
        const auto boxes = [&] {
            std::vector<bool> states;
            for (const char* name : {"includeHeader", "compress", "comments"})
                states.push_back(Child<QCheckBox>(*page, name)->isChecked());
            return states;
        };
        before = boxes();
        auto* combo = Child<QComboBox>(*page, "sourceType");
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        type = Text(*page, "sourceType");
        turboEnabled = Child<QCheckBox>(*page, "turbo")->isEnabled();
        after = boxes();
        Click(s, "cancel");
    });
    Press(w, Qt::Key_E);
    ASSERT_TRUE(WaitFor([&] { return sheet.seen && QApplication::activeModalWidget() == nullptr; }, 60));
    EXPECT_EQ(before, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(type, "*.SVF");
    EXPECT_FALSE(turboEnabled);
    EXPECT_EQ(after, before);
}

// The row memory box keeps what is typed key by key: a text that is not one
// of its entries, whole, is refused before anything is written (the
// converter is never started), and an entry typed whole in any case is the
// size the converter is given.
TEST_F(GeneratorWindows, TheTke12PageTakesARowMemoryOnlyAsTyped)
{
    // The real converter behind a script that records its arguments.
    const std::string converter = shell.context.g_strStartDir + "/TarkonEmbedded/Version12/svf2tke12";
    const std::string args = File("converter.args");
    fs::create_directories(fs::path(converter).parent_path());
    shelltest::WriteText(converter, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + args +
                                        "'\nexec '" + std::string(TARKON_BIN_DIR) + "/svf2tke12' \"$@\"\n");
    fs::permissions(converter, fs::perms::owner_all);
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    Boxes ok;
    struct Refusal {
        std::string typed, shown;
        bool refused = false, written = true, converted = true;
    };
    std::vector<Refusal> refusals = {{"100 KBytes", ""}, {"128", ""}, {"16 KBytes extra", ""}, {"", ""}};
    std::string taken;
    InNext<generatorwindows::CGenerateTKEPropSheet> sheet([&](generatorwindows::CGenerateTKEPropSheet& s) {
        QWidget* page = s.Tabs()->currentWidget();
        for (Refusal& r : refusals) {
            const std::size_t before = ok.texts.size();
            Type(*page, "rowMemory", r.typed);
            r.shown = Text(*page, "rowMemory");
            Click(s, "ok");
            r.refused = ok.texts.size() == before + 1 &&
                        ok.texts.back().rfind("Max Memory size is not valid.", 0) == 0;
            r.written = fs::exists(File("chain.tke"));
            r.converted = fs::exists(args);
        }
        Type(*page, "rowMemory", "32 kbytes");
        taken = Text(*page, "rowMemory");
        Click(s, "ok");
        Click(s, "cancel");
    });
    Press(w, Qt::Key_E);
    ASSERT_TRUE(WaitFor([&] { return sheet.seen && QApplication::activeModalWidget() == nullptr; }, 120));
    for (const Refusal& r : refusals) {
        EXPECT_EQ(r.shown, r.typed);
        EXPECT_TRUE(r.refused) << r.typed << ": " << ok.All();
        EXPECT_FALSE(r.written) << r.typed;
        EXPECT_FALSE(r.converted) << r.typed;
    }
    EXPECT_EQ(taken, "32 kbytes");
    const std::string recorded = shelltest::ReadText(args);
    EXPECT_NE(recorded.find("-max_size\n32\n"), std::string::npos) << recorded;
    EXPECT_TRUE(fs::exists(File("chain.tke"))) << ok.All() << shell.Log();
}

// No to the overwrite question leaves the file generated before, and
// TKE2HEX still offers it; a version typed into the converter's box that
// the list does not offer is kept and Generate names the converter it
// cannot find.
// The sheet's buttons stand Generate, Run, TKE2HEX, Close from the left,
// whatever order the desktop gives a button box's roles.
TEST_F(GeneratorWindows, TheTkeSheetsButtonsStandGenerateRunTke2HexClose)
{
    generatorwindows::CGenerateTKEPropSheet sheet(shell.context, "Generate TKE", "", nullptr);
    sheet.show();
    std::vector<int> lefts;
    for (const char* b : {"ok", "run", "tke2hex", "cancel"})
        lefts.push_back(Child<QPushButton>(sheet, b)->mapTo(&sheet, QPoint(0, 0)).x());
    ASSERT_EQ(lefts.size(), 4u);
    EXPECT_LT(lefts[0], lefts[1]);
    EXPECT_LT(lefts[1], lefts[2]);
    EXPECT_LT(lefts[2], lefts[3]);
}

// A source type typed into its box is the one the page takes, as one picked
// from the list is: the source and output names are cleared, the options
// set by hand stay, and Generate takes the SVF road with the typed file.
TEST_F(GeneratorWindows, ATypedSourceTypeIsThePagesSourceType)
{
    const std::string converter = File("TarkonEmbedded/Version8/svf2tke8");
    fs::create_directories(fs::path(converter).parent_path());
    StandIn(converter, File("converter.args"), 1);
    generatorwindows::CGenerateTKEPropSheet sheet(shell.context, "Generate TKE", ExampleCopy(), nullptr);
    sheet.show();
    sheet.Tabs()->setCurrentIndex(4);
    QWidget& page = *sheet.Tabs()->currentWidget();
    ASSERT_EQ(page.objectName(), QStringLiteral("TKE8Page"));
    auto* compress = Child<QCheckBox>(page, "compress");
    ASSERT_TRUE(compress->isChecked());
    compress->click();
    Type(page, "sourceType", "*.S");
    EXPECT_EQ(Text(page, "sourceType"), "*.SVF");
    EXPECT_EQ(Text(page, "sourceFile"), "");
    EXPECT_EQ(Text(page, "tkeFile"), "");
    EXPECT_FALSE(compress->isChecked());
    const std::string svf = File("board.svf");
    shelltest::WriteText(svf, "RUNTEST 1 TCK;\n");
    Type(page, "sourceFile", svf);
    Type(page, "tkeFile", File("board.tke"));
    Boxes ok;
    Click(sheet, "ok");
    const std::vector<std::string> args = [&] {
        std::vector<std::string> lines;
        std::istringstream in(shelltest::ReadText(File("converter.args")));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }();
    ASSERT_EQ(args.size(), 4u) << shelltest::ReadText(File("converter.args"));
    EXPECT_EQ(args[0], "-f");
    EXPECT_EQ(args[1], svf);
    EXPECT_EQ(args[2], "-o");
}

// Each older page's TKE2HEX runs its version's converter on the file the
// page wrote; versions 11 and 9 have no converter of the suite's, and the
// dialog names the one it looked for.
TEST_F(GeneratorWindows, Tke2HexOfTheOlderPagesRunsTheirConverterOrNamesTheMissingOne)
{
    struct Page {
        int tab;
        const char* version;
        const char* converter; // nullptr where the suite delivers none
    } pages[] = {{1, "11", nullptr}, {2, "10", "tke2hex10"}, {3, "9", nullptr}, {4, "8", "tke2hex8"}};
    for (const Page& p : pages) {
        SCOPED_TRACE(p.version);
        const std::string v = p.version;
        Install("/TarkonEmbedded/Version" + v + "/svf2tke" + v, "svf2tke" + v);
        if (p.converter)
            Install("/TarkonEmbedded/Version" + v + "/" + p.converter, p.converter);
    }
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    for (const Page& p : pages) {
        SCOPED_TRACE(p.version);
        const std::string v = p.version;
        const std::string stem = "v" + v;
        Boxes ok;
        std::string version, hexProposed;
        bool hexEnabled = false;
        InNext<generatorwindows::CGenerateTKEPropSheet> sheet([&](generatorwindows::CGenerateTKEPropSheet& s) {
            s.Tabs()->setCurrentIndex(p.tab);
            QWidget* page = s.Tabs()->currentWidget();
            Type(*page, "tkeFile", File(stem + ".tke"));
            Click(s, "ok");
            hexEnabled = Child<QPushButton>(s, "tke2hex")->isEnabled();
            InNext<generatorwindows::CConvertTKEToHexDlg> hex([&](generatorwindows::CConvertTKEToHexDlg& h) {
                version = Text(h, "version");
                hexProposed = Text(h, "hexFile");
                Click(h, "ok");
                Click(h, "cancel");
            });
            Click(s, "tke2hex");
            Click(s, "cancel");
        });
        Press(w, Qt::Key_E);
        ASSERT_TRUE(WaitFor([&] { return sheet.seen && QApplication::activeModalWidget() == nullptr; }, 120));
        ASSERT_TRUE(fs::exists(File(stem + ".tke"))) << ok.All() << shell.Log();
        EXPECT_TRUE(hexEnabled);
        EXPECT_EQ(version, "TarkonE V" + v);
        EXPECT_EQ(hexProposed, File(stem + ".c"));
        if (p.converter) {
            EXPECT_TRUE(fs::exists(File(stem + "1.c"))) << ok.All() << shell.Log();
            {
                std::ifstream in(File(stem + "1.c"));
                const std::string text((std::istreambuf_iterator<char>(in)), {});
                EXPECT_NE(text.find("unsigned char tke1"), std::string::npos) << text.substr(0, 300);
            }
            EXPECT_NE(shell.Log().find("The converter ended with exit code 0."), std::string::npos) << shell.Log();
            fs::remove(File("tke_file.h"));
        } else {
            EXPECT_TRUE(ok.Said("The executable \"" + shell.context.g_strStartDir + "/TarkonEmbedded/Version" + v +
                                "/tke2hex" + v + "\" cannot be found."))
                << ok.All();
            EXPECT_FALSE(fs::exists(File(stem + "1.c")));
        }
    }
}

// The TKE 12 page without its converter: Generate names it and writes
// nothing, TKE2HEX then has no file to offer; with the converter in place
// the same sheet's Generate writes the file.
TEST_F(GeneratorWindows, AfterAMissingConverterTheSameSheetGeneratesOnceItIsThere)
{
    Boxes ok;
    generatorwindows::CGenerateTKEPropSheet sheet(shell.context, "Generate TKE", ExampleCopy());
    sheet.show();
    Click(sheet, "ok");
    const std::string converter = shell.context.g_strStartDir + "/TarkonEmbedded/Version12/svf2tke12";
    EXPECT_TRUE(ok.Said("Error running " + converter)) << ok.All();
    EXPECT_FALSE(fs::exists(File("chain.tke")));
    // Nor is the chain's SVF left behind.
    for (const fs::directory_entry& e : fs::directory_iterator(shell.folder.Path())) {
        std::string ext = e.path().extension().string();
        for (char& c : ext)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_NE(ext, ".svf") << e.path();
    }
    std::string offered = "not shown";
    InNext<generatorwindows::CConvertTKEToHexDlg> hex([&](generatorwindows::CConvertTKEToHexDlg& h) {
        offered = Text(h, "tkeFile");
        Click(h, "ok");
        Click(h, "cancel");
    });
    Click(sheet, "tke2hex");
    EXPECT_EQ(offered, "");
    EXPECT_TRUE(ok.Said("Please enter the TKE filename.")) << ok.All();
    Install("/TarkonEmbedded/Version12/svf2tke12", "svf2tke12");
    Click(sheet, "ok");
    EXPECT_TRUE(fs::exists(File("chain.tke"))) << ok.All() << shell.Log();
}

TEST_F(GeneratorWindows, AfterNoToOverwriteTke2HexOffersTheEarlierFileAndKeepsATypedVersion)
{
    Install("/TarkonEmbedded/Version12/svf2tke12", "svf2tke12");
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    Boxes no(QMessageBox::Ok, QMessageBox::No);
    std::string offered, typed;
    InNext<generatorwindows::CGenerateTKEPropSheet> sheet([&](generatorwindows::CGenerateTKEPropSheet& s) {
        Click(s, "ok");
        Click(s, "ok");
        InNext<generatorwindows::CConvertTKEToHexDlg> hex([&](generatorwindows::CConvertTKEToHexDlg& h) {
            offered = Text(h, "tkeFile");
            Type(h, "version", "TarkonE V7");
            typed = Text(h, "version");
            Click(h, "ok");
            Click(h, "cancel");
        });
        Click(s, "tke2hex");
        Click(s, "cancel");
    });
    Press(w, Qt::Key_E);
    ASSERT_TRUE(WaitFor([&] { return sheet.seen && QApplication::activeModalWidget() == nullptr; }, 120));
    EXPECT_TRUE(no.Said("The file " + File("chain.tke") + " already exists.  Overwrite the existing file?"))
        << no.All();
    EXPECT_EQ(offered, File("chain.tke"));
    EXPECT_EQ(typed, "TarkonE V7");
    EXPECT_TRUE(no.Said("The executable \"" + shell.context.g_strStartDir + "\" cannot be found.")) << no.All();
}

TEST_F(GeneratorWindows, TheSlimPageWritesAPairTheSlimPlayerProgramsU3With)
{
    Boxes ok;
    generatorwindows::CGenerateTKEPropSheet sheet(shell.context, "Generate TKE", ExampleCopy());
    sheet.show();
    sheet.Tabs()->setCurrentIndex(5);
    QWidget* page = sheet.Tabs()->currentWidget();
    EXPECT_EQ(Text(*page, "algoFile"), File("chain_ALGO.TKE"));
    EXPECT_EQ(Text(*page, "dataFile"), File("chain_DATA.TKE"));
    EXPECT_FALSE(Child<QPushButton>(sheet, "tke2hex")->isEnabled());
    Click(sheet, "ok");
    EXPECT_TRUE(ok.Said("The following file(s) generated successfully:")) << ok.All();
    const slimtest::Played played =
        slimtest::PlaySlim(File("chain_ALGO.TKE"), File("chain_DATA.TKE"), "default.json");
    ASSERT_EQ(played.code, 0) << played.error;
    EXPECT_EQ(played.state["devices"][2]["fuseRows"].get<std::vector<std::string>>(),
              programtest::RowsOfJedec(File("u3.jed")));
}

// The shipped turbo example on the Slim page: the turbo builder's pair
// programs all eight parts of its board; then its C forms, with the names
// the HEX box gives, and the TKE names back when the box is cleared.
TEST_F(GeneratorWindows, TheSlimPageWritesTheTurboExamplesPairAndItsCForms)
{
    fs::copy_file(kSource + "/examples/u3.jed", File("u3.jed"));
    fs::copy_file(kSource + "/examples/turbo.xcf", File("turbo.xcf"));
    Boxes ok;
    generatorwindows::CGenerateTKEPropSheet sheet(shell.context, "Generate TKE", File("turbo.xcf"));
    sheet.show();
    sheet.Tabs()->setCurrentIndex(5);
    QWidget* page = sheet.Tabs()->currentWidget();
    EXPECT_EQ(Text(*page, "modeLabel"), "Programming Mode: Turbo");
    Click(sheet, "ok");
    ASSERT_TRUE(ok.Said("The following file(s) generated successfully:")) << ok.All();
    const slimtest::Played played =
        slimtest::PlaySlim(File("turbo_ALGO.TKE"), File("turbo_DATA.TKE"), "fuse_chain8.json", nullptr, false);
    ASSERT_EQ(played.code, 0) << played.error;
    for (int d = 0; d < 8; ++d)
        EXPECT_EQ(played.state["devices"][d]["fuseRows"].get<std::vector<std::string>>(),
                  programtest::RowsOfJedec(File("u3.jed")))
            << d;

    Tick(*page, "generateHex");
    EXPECT_EQ(Text(*page, "algoFile"), File("turbo_ALGO.C"));
    EXPECT_EQ(Text(*page, "dataFile"), File("turbo_DATA.C"));
    Click(sheet, "ok");
    EXPECT_TRUE(ok.Said(File("turbo_DATA.C"))) << ok.All();
    std::ifstream in(File("turbo_ALGO.C"));
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("g_iAlgoSize = " + std::to_string(fs::file_size(File("turbo_ALGO.TKE"))) + ";"),
              std::string::npos)
        << text.substr(0, 800);
    Tick(*page, "generateHex");
    EXPECT_EQ(Text(*page, "algoFile"), File("turbo_ALGO.TKE"));
    EXPECT_EQ(Text(*page, "dataFile"), File("turbo_DATA.TKE"));
}

TEST_F(GeneratorWindows, CtrlBWritesACpuBitstreamWhoseMirroredIntelHexFormHoldsTheBinarysBytes)
{
    if (simtest::FindProgram("srec_cat").empty())
        GTEST_SKIP() << "srec_cat is not installed";
    // The shipped example, as a user opens it.
    const std::string data = kSource + "/examples/embedded";
    fs::copy_file(data + "/cpu.xcf", File("cpu.xcf"));
    fs::copy_file(data + "/tkcrv8.isc", File("tkcrv8.isc"));
    Boxes ok;
    chainwindows::ChainListWindow* w = Open(File("cpu.xcf"));
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->Action(945)->isEnabled()) << ok.All();
    InNext<generatorwindows::CGenerateCPUEmbeddedDlg> dialog([&](generatorwindows::CGenerateCPUEmbeddedDlg& d) {
        Type(d, "outputFile", File("board.cpu"));
        Click(d, "ok");
        auto* format = Child<widgets::CMultiColumnCombo>(d, "format");
        format->setCurrentIndex(2);
        emit format->activated(2);
        EXPECT_EQ(Text(d, "outputFile"), File("board.hex"));
        Click(d, "advanced");
        Click(d, "bitMirror");
        Click(d, "ok");
        Click(d, "cancel");
    });
    Press(w, Qt::Key_B);
    ASSERT_TRUE(WaitFor([&] { return dialog.seen && QApplication::activeModalWidget() == nullptr; }, 120))
        << ok.All();
    ASSERT_TRUE(fs::exists(File("board.cpu"))) << ok.All();
    ASSERT_TRUE(fs::exists(File("board.hex"))) << ok.All();
    std::string output;
    ASSERT_TRUE(rules::RunProcess("/usr/bin/srec_cat",
                                  {File("board.hex"), "-intel", "-o", File("board.bin"), "-binary"},
                                  shell.folder.Path(), output)
                    .Succeeded())
        << output;
    // The Intel Hex file was written with each byte's bits mirrored.
    Bytes mirrored = ReadBytes(File("board.cpu"));
    ASSERT_FALSE(mirrored.empty());
    for (unsigned char& b : mirrored) {
        unsigned char m = 0;
        for (int i = 0; i < 8; ++i)
            m = static_cast<unsigned char>(m | (((b >> i) & 1) << (7 - i)));
        b = m;
    }
    EXPECT_EQ(ReadBytes(File("board.bin")), mirrored);
}

// The processes running the program with these words, by their ids.
std::vector<int> ProcessesWith(const std::string& program, const std::string& word)
{
    std::vector<int> found;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(e.path() / "cmdline", std::ios::binary);
        const std::string line((std::istreambuf_iterator<char>(in)), {});
        if (line.find(program) != std::string::npos && line.find(word) != std::string::npos)
            found.push_back(std::stoi(name));
    }
    return found;
}

// After an emulation of the shipped example's Binary file, View opens the
// emulator's output in the suite's editor, which keeps running on it.
TEST_F(GeneratorWindows, TheCpuEmulationsViewOpensItsOutputInTheEditor)
{
    const std::string data = kSource + "/examples/embedded";
    fs::copy_file(data + "/cpu.xcf", File("cpu.xcf"));
    fs::copy_file(data + "/tkcrv8.isc", File("tkcrv8.isc"));
    Install("/qoreditor", "qoreditor");
    const std::string emulator = shell.context.g_strStartDir + "/CPUEmbedded/CPUEmulation/cpu_32";
    fs::create_directories(fs::path(emulator).parent_path());
    {
        std::ofstream out(emulator);
        out << "#!/bin/sh\necho \"emulated $1\"\n";
    }
    fs::permissions(emulator, fs::perms::owner_all);
    Boxes ok;
    chainwindows::ChainListWindow* w = Open(File("cpu.xcf"));
    ASSERT_TRUE(w);
    bool viewBefore = true, viewAfter = false;
    InNext<generatorwindows::CGenerateCPUEmbeddedDlg> dialog([&](generatorwindows::CGenerateCPUEmbeddedDlg& d) {
        Type(d, "outputFile", File("board.cpu"));
        Click(d, "ok");
        viewBefore = Child<QPushButton>(d, "viewEmulation")->isVisible();
        Click(d, "emulate");
        viewAfter = Child<QPushButton>(d, "viewEmulation")->isVisible();
        if (viewAfter)
            Click(d, "viewEmulation");
        Click(d, "cancel");
    });
    Press(w, Qt::Key_B);
    ASSERT_TRUE(WaitFor([&] { return dialog.seen && QApplication::activeModalWidget() == nullptr; }, 120))
        << ok.All();
    EXPECT_FALSE(viewBefore);
    ASSERT_TRUE(viewAfter) << ok.All();
    EXPECT_TRUE(ok.Said("Generated CPU emulation file " + File("board.txt") + " is successful.")) << ok.All();
    {
        std::ifstream in(File("board.txt"));
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(text, "emulated " + File("board.cpu") + "\n");
    }
    std::vector<int> editors;
    ASSERT_TRUE(WaitFor([&] { return !(editors = ProcessesWith("qoreditor", File("board.txt"))).empty(); }, 20))
        << ok.All();
    // Still running on the file a moment later: it opened it.
    QTest::qWait(1500);
    EXPECT_FALSE(ProcessesWith("qoreditor", File("board.txt")).empty());
    for (const int pid : editors)
        ::kill(pid, SIGTERM);
}

// The shipped examples of the serial-interface parts open their generators
// from the chain window's Generate menu, and each writes its pair.
TEST_F(GeneratorWindows, TheSerialInterfaceExamplesOpenTheirGeneratorsFromTheChainWindow)
{
    fs::copy(kSource + "/examples/embedded", shell.folder.Path(), fs::copy_options::recursive);
    struct Case {
        const char* project;
        std::uint32_t command;
        const char* algo;
        const char* data;
    };
    for (const Case& c : {Case{"i2c.xcf", tarkon::cmd::kGenerateI2c, "i2c_ALGO.IEA", "i2c_DATA.IED"},
                          Case{"sspi.xcf", tarkon::cmd::kGenerateSspi, "sspi_ALGO.SEA", "sspi_DATA.SED"}}) {
        SCOPED_TRACE(c.project);
        Boxes ok;
        chainwindows::ChainListWindow* w = Open(File(c.project));
        ASSERT_TRUE(w);
        // The chain example enables neither.
        ASSERT_TRUE(w->Action(c.command)->isEnabled()) << ok.All();
        std::string algo, data;
        InNext<generatorwindows::EmbeddedPairWindow> dialog([&](generatorwindows::EmbeddedPairWindow& d) {
            algo = Text(d, "algoFile");
            data = Text(d, "dataFile");
            Click(d, "ok");
            Click(d, "cancel");
        });
        w->Action(c.command)->trigger();
        ASSERT_TRUE(WaitFor([&] { return dialog.seen && QApplication::activeModalWidget() == nullptr; }, 120))
            << ok.All();
        EXPECT_EQ(algo, File(c.algo));
        EXPECT_EQ(data, File(c.data));
        EXPECT_TRUE(ok.Said("generated successfully")) << ok.All();
        EXPECT_GT(fs::file_size(File(c.algo)), 0u);
        EXPECT_GT(fs::file_size(File(c.data)), 0u);
    }
    chainwindows::ChainListWindow* chain = Open(ExampleCopy());
    ASSERT_TRUE(chain);
    for (const std::uint32_t id : {tarkon::cmd::kGenerateI2c, tarkon::cmd::kGenerateSspi, tarkon::cmd::kGenerateCpu})
        EXPECT_FALSE(chain->Action(id)->isEnabled()) << id;
}

// The shipped I2C example with its part set to Bypass: the dialog tells the
// refusal and offers only Close; no file is written.
TEST_F(GeneratorWindows, TheI2cDialogOfARefusedChainOffersOnlyClose)
{
    fs::copy(kSource + "/examples/embedded", shell.folder.Path(), fs::copy_options::recursive);
    {
        std::ifstream in(File("i2c.xcf"));
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const std::string from = "<Operation>I2C Erase,Program,Verify</Operation>";
        ASSERT_NE(text.find(from), std::string::npos);
        text.replace(text.find(from), from.size(), "<Operation>Bypass</Operation>");
        std::ofstream(File("i2c.xcf"), std::ios::trunc) << text;
    }
    Boxes ok;
    chainwindows::ChainListWindow* w = Open(File("i2c.xcf"));
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->Action(tarkon::cmd::kGenerateI2c)->isEnabled()) << ok.All();
    bool generate = true, run = true;
    InNext<generatorwindows::EmbeddedPairWindow> dialog([&](generatorwindows::EmbeddedPairWindow& d) {
        generate = Child<QPushButton>(d, "ok")->isEnabled();
        run = Child<QPushButton>(d, "run")->isEnabled();
        Click(d, "cancel");
    });
    w->Action(tarkon::cmd::kGenerateI2c)->trigger();
    ASSERT_TRUE(WaitFor([&] { return dialog.seen && QApplication::activeModalWidget() == nullptr; }, 60)) << ok.All();
    EXPECT_TRUE(ok.Said("I2C Embedded does not support all bypass chain.")) << ok.All();
    EXPECT_FALSE(generate);
    EXPECT_FALSE(run);
    EXPECT_FALSE(fs::exists(File("i2c_ALGO.IEA")));
    EXPECT_FALSE(fs::exists(File("i2c_DATA.IED")));
}

// The shipped slave-SPI example: Emulation shows only after a Generate and
// names the emulator the suite does not deliver; Run hands the pair to
// Process TKE, whose Run names the missing player.
TEST_F(GeneratorWindows, TheSspiDialogsEmulationAndRunAfterAGenerate)
{
    fs::copy(kSource + "/examples/embedded", shell.folder.Path(), fs::copy_options::recursive);
    Boxes ok;
    chainwindows::ChainListWindow* w = Open(File("sspi.xcf"));
    ASSERT_TRUE(w);
    bool before = true, after = false;
    std::string version, file, data;
    InNext<generatorwindows::EmbeddedPairWindow> dialog([&](generatorwindows::EmbeddedPairWindow& d) {
        before = Child<QPushButton>(d, "emulation")->isVisible();
        Click(d, "ok");
        after = Child<QPushButton>(d, "emulation")->isVisible();
        if (after)
            Click(d, "emulation");
        InNext<generatorwindows::CEmbeddedProcessorDlg> run([&](generatorwindows::CEmbeddedProcessorDlg& p) {
            version = Text(p, "version");
            file = Text(p, "tkeFile");
            data = Text(p, "dataFile");
            Click(p, "ok");
            Click(p, "cancel");
        });
        Click(d, "run");
        Click(d, "cancel");
    });
    w->Action(tarkon::cmd::kGenerateSspi)->trigger();
    ASSERT_TRUE(WaitFor([&] { return dialog.seen && QApplication::activeModalWidget() == nullptr; }, 120)) << ok.All();
    EXPECT_FALSE(before);
    ASSERT_TRUE(after) << ok.All();
    const std::string bin = shell.context.g_strStartDir;
    EXPECT_TRUE(ok.Said("Failed to locate the executable\r\n" + bin + "/RERIVorozavi/Version4/rezara_sim")) << ok.All();
    EXPECT_EQ(file, File("sspi_ALGO.SEA"));
    EXPECT_EQ(data, File("sspi_DATA.SED"));
    EXPECT_EQ(version.rfind("SSPI V", 0), 0u) << version;
    EXPECT_TRUE(ok.Said("Failed to locate the executable\r\n" + bin + "/RERIVorozavi/Version4/rezara_nt")) << ok.All();
}

// With an emulator in place (a stand-in for the outside rezara_sim that
// writes an SVF file and ends with 2), the slave-SPI Emulation opens that
// file in the suite's SvfStepper, which keeps running on it.
TEST_F(GeneratorWindows, TheSspiEmulationOpensItsSvfInSvfStepper)
{
    fs::copy(kSource + "/examples/embedded", shell.folder.Path(), fs::copy_options::recursive);
    Install("/svfstepper", "svfstepper");
    const std::string emulator = shell.context.g_strStartDir + "/RERIVorozavi/Version4/rezara_sim";
    fs::create_directories(fs::path(emulator).parent_path());
    {
        std::ofstream out(emulator);
        out << "#!/bin/sh\ncp '" << kSource << "/examples/u2_usercode.svf' \"$3\" && exit 2\n";
    }
    fs::permissions(emulator, fs::perms::owner_all);
    Boxes ok;
    chainwindows::ChainListWindow* w = Open(File("sspi.xcf"));
    ASSERT_TRUE(w);
    InNext<generatorwindows::EmbeddedPairWindow> dialog([&](generatorwindows::EmbeddedPairWindow& d) {
        Click(d, "ok");
        Click(d, "emulation");
        Click(d, "cancel");
    });
    w->Action(tarkon::cmd::kGenerateSspi)->trigger();
    ASSERT_TRUE(WaitFor([&] { return dialog.seen && QApplication::activeModalWidget() == nullptr; }, 120)) << ok.All();
    const std::string svf = File("sspi.svf");
    ASSERT_TRUE(fs::exists(svf)) << ok.All() << shell.Log();
    std::vector<int> steppers;
    ASSERT_TRUE(WaitFor([&] { return !(steppers = ProcessesWith("svfstepper", svf)).empty(); }, 20))
        << ok.All() << shell.Log();
    QTest::qWait(1500);
    EXPECT_FALSE(ProcessesWith("svfstepper", svf).empty()) << "it ended instead of showing the file";
    for (const int pid : ProcessesWith("svfstepper", svf))
        ::kill(pid, SIGTERM);
}

// In the I2C dialog "Include Comments" is a box a user ticks with Alt+M,
// and only then does the algorithm file carry the header text; the buttons
// stand Generate, Close, Run down the side.
TEST_F(GeneratorWindows, TheI2cDialogsCommentsBoxPutsTheHeaderIntoTheAlgorithmFile)
{
    fs::copy(kSource + "/examples/embedded", shell.folder.Path(), fs::copy_options::recursive);
    Boxes yes;
    chainwindows::ChainListWindow* w = Open(File("i2c.xcf"));
    ASSERT_TRUE(w);
    std::string plain, commented;
    bool enabled = false, ticked = false, cleared = false;
    std::vector<int> tops;
    InNext<generatorwindows::EmbeddedPairWindow> dialog([&](generatorwindows::EmbeddedPairWindow& d) {
        auto* comments = Child<QCheckBox>(d, "includeComments");
        enabled = comments->isEnabled();
        for (const char* b : {"ok", "cancel", "run"})
            tops.push_back(Child<QPushButton>(d, b)->mapTo(&d, QPoint(0, 0)).y());
        d.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        QTest::keyClick(&d, Qt::Key_M, Qt::AltModifier);
        // A mnemonic clicks its box a moment later: the click is animated.
        ticked = WaitFor([&] { return comments->isChecked(); }, 5);
        Click(d, "ok");
        commented = shelltest::ReadText(File("i2c_ALGO.IEA"));
        d.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        QTest::keyClick(&d, Qt::Key_M, Qt::AltModifier);
        cleared = WaitFor([&] { return !comments->isChecked(); }, 5);
        Click(d, "ok");
        plain = shelltest::ReadText(File("i2c_ALGO.IEA"));
        Click(d, "cancel");
    });
    w->Action(tarkon::cmd::kGenerateI2c)->trigger();
    ASSERT_TRUE(WaitFor([&] { return dialog.seen && QApplication::activeModalWidget() == nullptr; }, 120))
        << yes.All();
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(cleared);
    ASSERT_EQ(tops.size(), 3u);
    EXPECT_LT(tops[0], tops[1]);
    EXPECT_LT(tops[1], tops[2]);
    ASSERT_FALSE(plain.empty()) << yes.All();
    EXPECT_EQ(plain.find("CREATED BY:"), std::string::npos) << yes.All();
    EXPECT_EQ(commented.rfind("_I2C1.0%CREATED BY: ", 0), 0u) << commented.substr(0, 40);
    EXPECT_TRUE(yes.Said("already exists.  Overwrite the existing file?")) << yes.All();
}

// The slave-SPI pair the window writes is the engine's, against the golden
// files checked in beside the engine's tests.
TEST(EmbeddedPairWindows, TheSlaveSpiWindowWritesTheGoldenPair)
{
    embeddedtest::EmbeddedShell env;
    ASSERT_GE(env.loaded, 0);
    generatorwindows::CRERIVorozaviDlg d(env.shell.context);
    d.Core().m_clock = [] { return static_cast<std::time_t>(1709647629); };
    auto project = embeddedtest::PartProject(
        "Slave SPI Erase,Program,Verify", "ss256", "EmbSimSspi", "SS256-SIM8", "Slave SPI Interface Programming",
        embeddedtest::kSource + "/programs/tarkon/generators/embedded/tests/data/flash256.jed");
    d.SetProject(project.get(), "");
    d.Initialise();
    d.show();
    EXPECT_EQ(Text(d, "version"), "SSPI V4.0");
    Type(d, "algoFile", env.shell.folder.File("board_ALGO.SEA"));
    Type(d, "dataFile", env.shell.folder.File("board_DATA.SED"));
    EXPECT_FALSE(Child<QPushButton>(d, "emulation")->isVisible());
    Click(d, "ok");
    EXPECT_TRUE(Child<QPushButton>(d, "emulation")->isVisible());
    const std::string golden = embeddedtest::kSource + "/programs/tarkon/generators/sspi/tests/data/ss256_epv";
    // The header names the data file by its path and the algorithm's
    // checksum covers it: both are left out, as the engine's test does.
    const auto placeless = [](Bytes b, bool algorithm) {
        if (b.size() < 258 || b[0] != 0xA0)
            return b;
        std::fill(b.begin() + 1, b.begin() + 257, 0);
        if (algorithm) {
            const auto sum = std::find(b.begin() + 258, b.end(), 0xA8);
            if (b.end() - sum > 2)
                sum[1] = sum[2] = 0;
        }
        return b;
    };
    EXPECT_EQ(placeless(ReadBytes(env.shell.folder.File("board_ALGO.SEA")), true), ReadBytes(golden + ".SEA"));
    EXPECT_EQ(placeless(ReadBytes(env.shell.folder.File("board_DATA.SED")), false), ReadBytes(golden + ".SED"));
}

// A version the list does not offer, typed key by key, is the one used:
// "SSPI V1.0" for an erase makes no data file, and Run hands the player's
// dialog that version with the one file; a TKE version typed there that no
// player has is refused by name.
TEST(EmbeddedPairWindows, ATypedVersionIsTakenAsTyped)
{
    embeddedtest::EmbeddedShell env;
    ASSERT_GE(env.loaded, 0);
    generatorwindows::CRERIVorozaviDlg d(env.shell.context);
    auto project = embeddedtest::PartProject("Slave SPI Erase Only", "ss256", "EmbSimSspi", "SS256-SIM8",
                                             "Slave SPI Interface Programming", "");
    d.SetProject(project.get(), "");
    d.Initialise();
    d.show();
    Type(d, "version", "SSPI V1.0");
    EXPECT_EQ(Text(d, "version"), "SSPI V1.0");
    EXPECT_FALSE(Child<QLineEdit>(d, "dataFile")->isEnabled());
    EXPECT_EQ(Text(d, "dataFile"), "");
    const std::string algo = env.shell.folder.File("erase_ALGO.SEA");
    Type(d, "algoFile", algo);
    const auto said = [&env](const std::string& text) {
        const std::vector<std::string> boxes = env.shell.ui.Texts("box");
        return std::find(boxes.begin(), boxes.end(), text) != boxes.end();
    };
    Click(d, "ok");
    EXPECT_TRUE(said("The following file(s) generated successfully:\r\n\r\n" + algo + "\r\n"));
    EXPECT_TRUE(fs::exists(algo));
    for (const auto& entry : fs::directory_iterator(fs::path(algo).parent_path()))
        EXPECT_NE(entry.path().extension(), ".SED") << entry.path();
    std::string version, data, files;
    InNext<generatorwindows::CEmbeddedProcessorDlg> player([&](generatorwindows::CEmbeddedProcessorDlg& p) {
        version = Text(p, "version");
        data = Text(p, "dataFile");
        files = Text(p, "fileCount");
        Type(p, "version", "TarkonE V13");
        Click(p, "ok");
        p.reject();
    });
    Click(d, "run");
    EXPECT_TRUE(player.seen);
    EXPECT_EQ(version, "SSPI V1.0");
    EXPECT_EQ(data, "");
    EXPECT_EQ(files, "1");
    EXPECT_TRUE(said("Processor version is not valid.\r\n"));
}

// The HEX box renames both edits by the name's length before its extension
// is cut, so short names typed by hand turn as long ones do.
TEST(EmbeddedPairWindows, TheHexBoxTurnsShortI2cNamesToCAndBack)
{
    embeddedtest::EmbeddedShell env;
    ASSERT_GE(env.loaded, 0);
    generatorwindows::CI2CEmbeddedDlg d(env.shell.context);
    auto project = embeddedtest::PartProject("I2C Erase,Program,Verify", "si256", "EmbSimI2c", "SI256-SIM8",
                                             "I2C Interface Programming", "");
    d.SetProject(project.get(), "");
    d.Initialise();
    d.show();
    struct Case {
        const char* typed;
        const char* set;
        const char* cleared;
    };
    const Case algo[] = {{"abc.IEA", "abc.C", "abc.IEA"}, {"x.IEA", "x.C", "x.IEA"}, {"abc", "abc", "abc.IEA"},
                         {"x_ALGO.IEA", "x_ALGO.C", "x_ALGO.IEA"}};
    const Case data[] = {{"d.IED", "d.C", "d.IED"}, {"ab", "ab", "ab.IED"}, {"q", "q", "q"}};
    auto* hex = Child<QCheckBox>(d, "generateHex");
    for (std::size_t i = 0; i < std::size(algo); ++i) {
        const Case& a = algo[i];
        const Case& b = data[i % std::size(data)];
        Type(d, "algoFile", a.typed);
        Type(d, "dataFile", b.typed);
        hex->click();
        EXPECT_EQ(Text(d, "algoFile"), a.set) << a.typed;
        EXPECT_EQ(Text(d, "dataFile"), b.set) << b.typed;
        hex->click();
        EXPECT_EQ(Text(d, "algoFile"), a.cleared) << a.typed;
        EXPECT_EQ(Text(d, "dataFile"), b.cleared) << b.typed;
    }
}

// The I2C pair the window writes is the one the engine writes without it.
TEST(EmbeddedPairWindows, TheI2cWindowWritesWhatTheEngineWrites)
{
    embeddedtest::EmbeddedShell env;
    ASSERT_GE(env.loaded, 0);
    const auto clock = [] { return static_cast<std::time_t>(1709647629); };
    const auto project = [] {
        return embeddedtest::PartProject(
            "I2C Erase,Program,Verify", "si256", "EmbSimI2c", "SI256-SIM8", "I2C Interface Programming",
            embeddedtest::kSource + "/programs/tarkon/generators/embedded/tests/data/flash256.jed");
    };
    const std::string window = env.shell.folder.File("window");
    const std::string engine = env.shell.folder.File("engine");
    fs::create_directories(window);
    fs::create_directories(engine);
    {
        generatorwindows::CI2CEmbeddedDlg d(env.shell.context);
        d.Core().m_clock = clock;
        auto p = project();
        d.SetProject(p.get(), "");
        d.Initialise();
        d.show();
        EXPECT_FALSE(Child<QPushButton>(d, "emulation")->isVisible());
        Type(d, "algoFile", window + "/x_ALGO.IEA");
        Type(d, "dataFile", window + "/x_DATA.IED");
        Click(d, "ok");
    }
    ::CI2CEmbeddedDlg core(env.shell.context);
    core.m_clock = clock;
    auto p = project();
    core.SetProject(p.get());
    ASSERT_TRUE(core.OnInitDialog());
    core.m_strAlgoEdit = engine + "/x_ALGO.IEA";
    core.m_strDataEdit = engine + "/x_DATA.IED";
    ASSERT_GE(core.OnOK(), 0);
    for (const char* f : {"/x_ALGO.IEA", "/x_DATA.IED"}) {
        EXPECT_FALSE(ReadBytes(engine + f).empty()) << f;
        EXPECT_EQ(ReadBytes(window + f), ReadBytes(engine + f)) << f;
    }
}

// The number of files steps with its arrows, between 1 and 10: one step up
// from the generator's single file makes Run give the player the second
// file beside it.
TEST_F(GeneratorWindows, TheTkeProcessorsFileCountStepsWithItsArrows)
{
    const std::string player = File("TarkonEmbedded/Version9/TarkonE9");
    fs::create_directories(fs::path(player).parent_path());
    StandIn(player, File("player.args"), 0);
    shelltest::WriteText(File("board.tke"), "x");
    shelltest::WriteText(File("board2.tke"), "x");
    dialogs::WritePortCableSetting(shell.context, dialogs::kKeyCable, "BRENVOK");
    generatorwindows::CEmbeddedProcessorDlg d(shell.context, "TarkonE V9", nullptr, File("board.tke").c_str(), 1);
    d.show();
    auto* count = Child<QWidget>(d, "fileCount");
    count->setFocus();
    QTest::keyClick(count, Qt::Key_Down);
    EXPECT_EQ(Text(d, "fileCount"), "1");
    QTest::keyClick(count, Qt::Key_Up);
    EXPECT_EQ(Text(d, "fileCount"), "2");
    Click(d, "ok");
    EXPECT_EQ(shelltest::ReadText(File("player.args")), File("board.tke") + "\n" + File("board2.tke") + "\n");
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(count, Qt::Key_Up);
    EXPECT_EQ(Text(d, "fileCount"), "10");
}

// With a USB cable set, Run after a Generate hands the files just written to
// Process TKE, whose Run looks for the page's USB player and says it is not
// there (the players are outside the suite).
TEST_F(GeneratorWindows, RunAfterAGenerateHandsTheFilesToProcessTke)
{
    Install("/TarkonEmbedded/Version12/svf2tke12", "svf2tke12");
    dialogs::WritePortCableSetting(shell.context, dialogs::kKeyCable, "USB");
    const std::string chain = ExampleCopy();
    struct Page {
        int tab;
        std::string version, file, data;
        int files;
        std::string missing;
    } pages[] = {
        {0, "TarkonE V12", File("chain.tke"), "", 1,
         "\r\nError running " + shell.context.g_strStartDir + "/TarkonEmbedded/Version12/TKE_usb"},
        {5, "Slim TKE V1.3", File("chain_ALGO.TKE"), File("chain_DATA.TKE"), 2,
         "Failed to locate the executable\r\n" + shell.context.g_strStartDir + "/qorSlimTKEmbedded/Version1/slim_usb"},
    };
    for (const Page& p : pages) {
        SCOPED_TRACE(p.version);
        Boxes ok;
        generatorwindows::CGenerateTKEPropSheet sheet(shell.context, "Generate TKE", chain);
        sheet.show();
        sheet.Tabs()->setCurrentIndex(p.tab);
        Click(sheet, "ok");
        ASSERT_TRUE(fs::exists(p.file)) << ok.All() << shell.Log();
        ASSERT_TRUE(Child<QPushButton>(sheet, "run")->isEnabled());
        std::string version, file, data;
        int files = 0;
        InNext<generatorwindows::CEmbeddedProcessorDlg> run([&](generatorwindows::CEmbeddedProcessorDlg& d) {
            version = Text(d, "version");
            file = Text(d, "tkeFile");
            data = Text(d, "dataFile");
            files = Child<QSpinBox>(d, "fileCount")->value();
            Click(d, "ok");
            Click(d, "cancel");
        });
        Click(sheet, "run");
        ASSERT_TRUE(run.seen);
        EXPECT_EQ(version, p.version);
        EXPECT_EQ(file, p.file);
        EXPECT_EQ(data, p.data);
        EXPECT_EQ(files, p.files);
        EXPECT_TRUE(ok.Said(p.missing)) << ok.All();
    }
}

TEST_F(GeneratorWindows, TheTkeProcessorHandsThePlayerItsWordsAndShowsWhatItSaid)
{
    const std::string player = File("TarkonEmbedded/Version10/TarkonE10");
    fs::create_directories(fs::path(player).parent_path());
    StandIn(player, File("player.args"), 0, "played\\n");
    shelltest::WriteText(File("board.tke"), "x");
    shelltest::WriteText(File("board2.tke"), "x");
    dialogs::WritePortCableSetting(shell.context, dialogs::kKeyCable, "BRENVOK");
    Boxes ok;
    generatorwindows::CEmbeddedProcessorDlg d(shell.context, "tarkone v10", nullptr, File("board.tke").c_str(), 2);
    d.show();
    EXPECT_EQ(Text(d, "version"), "TarkonE V10");
    EXPECT_TRUE(Child<QLineEdit>(d, "delay")->isEnabled());
    EXPECT_FALSE(Child<QLineEdit>(d, "dataFile")->isEnabled());
    Type(d, "delay", "20");
    Click(d, "ok");
    EXPECT_EQ(shelltest::ReadText(File("player.args")),
              "-t\n20\n" + File("board.tke") + "\n" + File("board2.tke") + "\n");
    const std::string pane = widgets::FromQt(Child<QPlainTextEdit>(d, "output")->toPlainText());
    EXPECT_NE(pane.find("played"), std::string::npos) << pane;
    EXPECT_NE(pane.find("The player ended with exit code 0."), std::string::npos) << pane;
    // A player that is not there is told, and nothing runs.
    auto* version = Child<widgets::CMultiColumnCombo>(d, "version");
    version->setCurrentIndex(4);
    Click(d, "ok");
    EXPECT_TRUE(ok.Said("\r\nError running " + File("TarkonEmbedded/Version8/TarkonE8"))) << ok.All();
}

} // namespace
