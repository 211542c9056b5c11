// The Generate SVF File dialog as a user finds it: Ctrl+F in the chain
// window, Generate, and the file played by OpenOCD on the simulated board.

#include "programs/tarkon/generators/windows/tests/GeneratorWindowsTestSupport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/svf/windows/GenerateSvfDialog.h"
#include "sim/tests/OpenOcdHarness.h"

namespace {

using namespace gentest;
using svfwindows::CGenerateSVFDlg;

class SvfWindows : public GeneratorWindow {};

TEST_F(SvfWindows, CtrlFGeneratesTheChainsSvfThatOpenOcdProgramsU3With)
{
    const std::string openocd = simtest::FindProgram("openocd");
    if (openocd.empty())
        GTEST_SKIP() << "openocd is not installed";
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    Boxes ok;
    std::string proposed;
    bool sequential = false, turboOffered = true, debugAfter = true;
    InNext<CGenerateSVFDlg> dialog([&](CGenerateSVFDlg& d) {
        proposed = Text(d, "svfFile");
        sequential = Child<QRadioButton>(d, "sequentialChain")->isChecked();
        turboOffered = Child<QRadioButton>(d, "turboChain")->isEnabled();
        Click(d, "ok");
        debugAfter = Child<QPushButton>(d, "debug")->isEnabled();
        Click(d, "cancel");
    });
    Press(w, Qt::Key_F);
    ASSERT_TRUE(WaitFor([&] { return dialog.seen && QApplication::activeModalWidget() == nullptr; }));
    const std::string svf = File("chain.svf");
    EXPECT_EQ(proposed, svf);
    EXPECT_TRUE(sequential);
    EXPECT_FALSE(turboOffered);
    EXPECT_FALSE(debugAfter) << "no stepper beside tarkon";
    ASSERT_TRUE(fs::exists(svf)) << shell.Log();
    const nlohmann::json state =
        simtest::PlaySvf(openocd, kSource + "/sim/boards/default.json", svf, File("state.json"));
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["devices"][2]["fuseRows"].get<std::vector<std::string>>(),
              programtest::RowsOfJedec(File("u3.jed")));
}

TEST_F(SvfWindows, SingleDeviceModeByTheFormsFieldsAndTheAdvancedBoxes)
{
    CGenerateSVFDlg d(shell.context);
    d.SetProject(nullptr, ExampleCopy());
    d.Initialise();
    d.show();
    EXPECT_EQ(Child<QPushButton>(d, "advanced")->text(), QStringLiteral("Advanced >>"));
    EXPECT_FALSE(Child<QCheckBox>(d, "revD")->isVisible());
    Click(d, "advanced");
    EXPECT_TRUE(Child<QCheckBox>(d, "revD")->isVisible());
    Click(d, "revCRuntest");
    EXPECT_TRUE(Child<QCheckBox>(d, "writeReset")->isChecked());
    Click(d, "singleDevice");
    EXPECT_FALSE(Child<QLineEdit>(d, "sourceFile")->isEnabled());
    Type(d, "deviceNumber", "3");
    EXPECT_EQ(Text(d, "deviceName"), "sf256");
    EXPECT_EQ(Text(d, "dataFile"), File("u3.jed"));
    EXPECT_EQ(Text(d, "svfFile"), File("u3.svf"));
    Boxes ok;
    Type(d, "deviceNumber", "4");
    EXPECT_TRUE(WaitFor([&] { return ok.Said("Invalid device index."); }));
    EXPECT_EQ(Text(d, "deviceNumber"), "0");
}

} // namespace
