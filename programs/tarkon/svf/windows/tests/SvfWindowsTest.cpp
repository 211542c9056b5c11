// The Generate SVF File dialog as a user finds it: Ctrl+F in the chain
// window, Generate, and the file played by OpenOCD on the simulated board;
// the success box once the file is in place, and an output the system
// cannot take.

#include "programs/tarkon/generators/windows/tests/GeneratorWindowsTestSupport.h"

#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/svf/windows/GenerateSvfDialog.h"
#include "sim/tests/OpenOcdHarness.h"

namespace {

using namespace gentest;
using svfwindows::CGenerateSVFDlg;

// Adds to the shared generator fixture one helper that drives a whole run from the chain window
// and records the message boxes on the way.
class SvfWindows : public GeneratorWindow {
protected:
    // Ctrl+F, the SVF file typed, Generate and Close, every box answered
    // (Yes to a question) and kept; at each box, what the output holds.
    struct Generated {
        std::vector<std::string> boxes;
        // Runs parallel to boxes: outputAtBox[i] is the file's content while boxes[i] was open, or
        // empty if there was no regular file.
        std::vector<std::string> outputAtBox;
    };
    // Message boxes run their own event loop inside the click on "ok", so that click does not
    // return until they are answered. The timer keeps firing in those nested loops and does the
    // answering.
    Generated GenerateInto(chainwindows::ChainListWindow* w, const std::string& svf)
    {
        Generated g;
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            // The active modal widget may be the SVF dialog itself or none at all; the cast gives
            // null for both, and the next tick looks again.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            QAbstractButton* b = box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes) : box->button(QMessageBox::Ok);
            if (!b)
                return;
            g.boxes.push_back(widgets::FromQt(box->text()));
            // The file is read before the click, since the build may go on once the box closes.
            // The regular-file test follows links, so a link to /dev/full counts as no file;
            // reading that device would give zeros without end.
            g.outputAtBox.push_back(fs::is_regular_file(svf) ? shelltest::ReadText(svf) : std::string());
            QTest::mouseClick(b, Qt::LeftButton);
        });
        answer.start();
        // This has to be in place before the key press that opens the dialog. Generating leaves
        // the dialog open, so "cancel" is needed to end it.
        InNext<CGenerateSVFDlg> dialog([&](CGenerateSVFDlg& d) {
            Type(d, "svfFile", svf);
            Click(d, "ok");
            Click(d, "cancel");
        });
        Press(w, Qt::Key_F);
        // An EXPECT is used because googletest's ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_TRUE(WaitFor([&] { return dialog.seen && QApplication::activeModalWidget() == nullptr; }));
        return g;
    }
};

TEST_F(SvfWindows, CtrlFGeneratesTheChainsSvfThatOpenOcdProgramsU3With)
{
    const std::string openocd = simtest::FindProgram("openocd");
    if (openocd.empty())
        GTEST_SKIP() << "openocd is not installed";
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    Boxes ok;
    std::string proposed;
    // Each flag starts as the opposite of what is expected below, so a callback that never ran
    // cannot pass for a good result.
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
    // The device list counts from 0, so index 2 is U3, the third device. Its rows on the simulated
    // board must equal those of its JEDEC file.
    EXPECT_EQ(state["devices"][2]["fuseRows"].get<std::vector<std::string>>(),
              programtest::RowsOfJedec(File("u3.jed")));
}

// The success box shows once the new file stands in the old one's place.
TEST_F(SvfWindows, TheSuccessBoxShowsOnceTheFileIsInPlace)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    const std::string svf = File("chain.svf");
    // This text contains no "SDR", so finding "SDR" while the success box is open proves the old
    // content had already been replaced.
    shelltest::WriteText(svf, "the earlier file\n");
    const Generated g = GenerateInto(w, svf);
    // The size stands for "not found". With two boxes and the message in the second, success
    // becomes 1; without the message it stays 2 and the ASSERT_LT below fails before the index is
    // used.
    std::size_t success = g.boxes.size();
    for (std::size_t i = 0; i < g.boxes.size(); ++i)
        if (g.boxes[i].find("Build Sequential Chain SVF File: Successful.") != std::string::npos)
            success = i;
    ASSERT_LT(success, g.boxes.size()) << shell.Log();
    EXPECT_NE(g.outputAtBox[success].find("SDR"), std::string::npos) << g.outputAtBox[success];
    EXPECT_EQ(programtest::Leftovers(shell.folder.Path()), "");
}

// An output the system cannot take gives the system's reason in the box,
// and the file that stood there before stays: a full file system (the
// build fails beside the output), and a device that takes nothing.
TEST_F(SvfWindows, AnOutputTheSystemCannotTakeSaysWhy)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    const std::string onDevice = File("device.svf");
    // On Linux, writing to /dev/full fails with "No space left on device", which gives a disk-full
    // error without filling a disk.
    fs::create_symlink("/dev/full", onDevice);
    const Generated g = GenerateInto(w, onDevice);
    bool said = false;
    for (const std::string& box : g.boxes)
        said = said || (box.find("Cannot Open the SVF file to write.") != std::string::npos &&
                        box.find("\"/dev/full\": No space left on device") != std::string::npos);
    EXPECT_TRUE(said) << g.boxes.size() << (g.boxes.empty() ? "" : g.boxes.back());
    for (const std::string& box : g.boxes)
        EXPECT_EQ(box.find("Successful"), std::string::npos) << box;

    // Mounting may not be possible where the test runs. The skip comes only here, so the device
    // half above has been checked by then.
    const programtest::FullFileSystem full(File("full"));
    if (!full.Mounted())
        GTEST_SKIP() << "no file system can be mounted here to fill";
    const std::string svf = File("full/chain.svf");
    const Generated f = GenerateInto(w, svf);
    bool named = false;
    // Both parts must stand in the same box: the general failure and the system's reason with the
    // output's path.
    for (const std::string& box : f.boxes)
        named = named || (box.find("Build SVF File Operation Failed.") != std::string::npos &&
                          box.find("cannot write \"" + svf + "\": No space left on device") != std::string::npos);
    EXPECT_TRUE(named) << (f.boxes.empty() ? std::string("no box") : f.boxes.back());
    EXPECT_FALSE(fs::exists(svf));
    EXPECT_EQ(programtest::Leftovers(File("full")), "");
}

// Drives the dialog without exec(), so Initialise() and show() are called by hand; isVisible()
// would be false for each child of a window not shown.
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
    // Only the Rev C box is clicked, yet the reset box must be ticked as well: the model links the
    // two, and the refresh shows it.
    Click(d, "revCRuntest");
    EXPECT_TRUE(Child<QCheckBox>(d, "writeReset")->isChecked());
    Click(d, "singleDevice");
    EXPECT_FALSE(Child<QLineEdit>(d, "sourceFile")->isEnabled());
    // Typing 3 must fill in the device's name and data file and propose an SVF name built on the
    // data file's, u3.jed giving u3.svf.
    Type(d, "deviceNumber", "3");
    EXPECT_EQ(Text(d, "deviceName"), "sf256");
    EXPECT_EQ(Text(d, "dataFile"), File("u3.jed"));
    EXPECT_EQ(Text(d, "svfFile"), File("u3.svf"));
    Boxes ok;
    // Device 3 was accepted and 4 is one too many. The refusal must put the number back to 0 and
    // empty the name and data file rather than leave those of device 3.
    Type(d, "deviceNumber", "4");
    EXPECT_TRUE(WaitFor([&] { return ok.Said("Invalid device index."); }));
    EXPECT_EQ(Text(d, "deviceNumber"), "0");
    EXPECT_EQ(Text(d, "deviceName"), "");
    EXPECT_EQ(Text(d, "dataFile"), "");
}

// The size list completes what is typed to its first matching item and
// takes no key that matches none; a text shortened by Backspace to one that
// is no item refuses the run, and the completed item is taken.
TEST_F(SvfWindows, ATypedRowSizeMustBeOneOfTheList)
{
    CGenerateSVFDlg d(shell.context);
    d.SetProject(nullptr, ExampleCopy());
    d.Initialise();
    d.show();
    d.activateWindow();
    // A line edit gets keyboard focus only in the active window, so the typing below has to wait
    // for the activation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &d; }));
    Click(d, "advanced");
    Click(d, "setMaxDataSize");
    auto* sizes = Child<QComboBox>(d, "maxDataSize");
    ASSERT_TRUE(sizes->isEnabled());
    const std::string svf = File("sized.svf");
    Type(d, "svfFile", svf);
    sizes->lineEdit()->setFocus();
    sizes->lineEdit()->selectAll();
    // The "1" completes to "16 KBits" and both zeros are refused. Below, "12" moves on to "128
    // KBits".
    QTest::keyClicks(sizes->lineEdit(), "100");
    EXPECT_EQ(sizes->currentText(), QStringLiteral("16 KBits")) << "the zeros match no item";
    sizes->lineEdit()->selectAll();
    QTest::keyClicks(sizes->lineEdit(), "12");
    EXPECT_EQ(sizes->currentText(), QStringLiteral("128 KBits"));
    // End drops the selection left by the completion, so that Backspace removes just the final "s"
    // and leaves "128 KBit".
    QTest::keyClick(sizes->lineEdit(), Qt::Key_End);
    QTest::keyClick(sizes->lineEdit(), Qt::Key_Backspace);
    ASSERT_EQ(sizes->currentText(), QStringLiteral("128 KBit"));
    {
        // Each run gets its own Boxes in its own scope, so messages of the refused run cannot
        // satisfy the check on the second.
        Boxes ok;
        Click(d, "ok");
        EXPECT_TRUE(WaitFor([&] { return ok.Said("Max Memory size is not valid."); })) << ok.All();
        EXPECT_FALSE(ok.Said("Successful")) << ok.All();
    }
    EXPECT_FALSE(fs::exists(svf));
    sizes->lineEdit()->selectAll();
    QTest::keyClicks(sizes->lineEdit(), "12");
    {
        Boxes ok;
        Click(d, "ok");
        EXPECT_TRUE(WaitFor([&] { return ok.Said("Successful"); })) << ok.All();
    }
    EXPECT_TRUE(fs::exists(svf));
}

// "When Erase, Program, and Verify, skip Verify" ticked, for device 3 alone
// and for the sequential chain: the file programs U3 without verifying its
// rows, and plays on the board.
TEST_F(SvfWindows, SkipVerifyWritesAProgramOnlyFileThatProgramsU3)
{
    const std::string openocd = simtest::FindProgram("openocd");
    if (openocd.empty())
        GTEST_SKIP() << "openocd is not installed";
    const struct {
        const char* radio;
        const char* built;
    } cases[] = {
        {"singleDevice", "Build Single SVF File: Successful."},
        {"sequentialChain", "Build Sequential Chain SVF File: Successful."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radio);
        CGenerateSVFDlg d(shell.context);
        d.SetProject(nullptr, ExampleCopy(std::string(c.radio) + ".xcf"));
        d.Initialise();
        d.show();
        Click(d, "advanced");
        // Ticked before the mode is chosen, so the setting also has to survive the mode change to
        // reach the file.
        Click(d, "skipVerify");
        ASSERT_TRUE(Child<QCheckBox>(d, "skipVerify")->isChecked());
        Click(d, c.radio);
        if (std::string(c.radio) == "singleDevice")
            Type(d, "deviceNumber", "3");
        // The output is typed last because entering a device number makes the form propose a name
        // of its own.
        const std::string svf = File(std::string(c.radio) + ".svf");
        Type(d, "svfFile", svf);
        Boxes ok;
        Click(d, "ok");
        EXPECT_TRUE(WaitFor([&] { return ok.Said(c.built); })) << ok.All() << shell.Log();
        EXPECT_FALSE(ok.Said("Failed")) << ok.All();
        ASSERT_TRUE(fs::exists(svf)) << shell.Log();
        const std::string text = shelltest::ReadText(svf);
        // The text shows that the program step is there and the verify step is not; playing the
        // file then shows that U3 still ends up with the right rows.
        EXPECT_NE(text.find("Program the fuse rows"), std::string::npos) << text;
        EXPECT_EQ(text.find("Verify the fuse rows"), std::string::npos) << text;
        const nlohmann::json state =
            simtest::PlaySvf(openocd, kSource + "/sim/boards/default.json", svf, File("state.json"));
        ASSERT_TRUE(state.is_object());
        EXPECT_EQ(state["devices"][2]["fuseRows"].get<std::vector<std::string>>(),
                  programtest::RowsOfJedec(File("u3.jed")));
    }
}

} // namespace
