// The Generate SVF File dialog's handlers without the window: the names it
// proposes, its boxes, the device fields, Generate's checks and the files
// it leaves, and Debug.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "chain/XcfProjectOption.h"
#include "programs/tarkon/svf/GenerateSvfModel.h"
#include "programs/tarkon/svf/tests/SvfTestSupport.h"

namespace svftest {
namespace {

// Every test gets a fresh shell and a model built on its context. Members are made in the order
// they are declared, so s has to stay above m, whose initializer reads s.shell.context. The tests
// set the model's public fields directly where the window would fill them, then call the handlers.
class SvfDialog : public ::testing::Test {
protected:
    SvfDialog() { s.shell.UseLog(); }
    // The default board's chain as a chain file of the test's folder.
    std::string ChainFile(const char* mode = "SEQUENTIAL", const char* name = "board.xcf")
    {
        auto project = DefaultBoardProject();
        // The mode is stored in the project's options before the file is written, so a later load
        // of the file finds it there and can choose the chain radio from it.
        project->GetOptions()->SetProgramMode(mode);
        const std::string path = s.shell.folder.File(name);
        // A failed write is recorded with EXPECT because gtest's ASSERT macros return without a
        // value and cannot be used in a function that returns a string.
        EXPECT_TRUE(WriteChainFile(*project, path));
        return path;
    }
    static bool WriteChainFile(XcfProject& project, const std::string& path);
    // The last message box, or "" when none showed.
    std::string LastBox()
    {
        // The list holds all boxes shown so far, so the last one may stem from an earlier step. A
        // test that must know whether a new box came up compares the size of the list as well.
        const std::vector<std::string>& boxes = s.shell.ui.Texts("box");
        return boxes.empty() ? std::string() : boxes.back();
    }

    SvfShell s;
    CGenerateSVFModel m{s.shell.context};
};

} // namespace
} // namespace svftest

#include "chain/XcfCodec.h"

namespace svftest {
namespace {

// The codec is opened on the target path with the source tree's data folder, is then given the
// project, and only then writes. A negative result of either call makes the helper return false,
// and callers check that before they use the file.
bool SvfDialog::WriteChainFile(XcfProject& project, const std::string& path)
{
    XcfCodec codec;
    if (codec.InitXCFFile(path.c_str(), (std::string(TARKON_SOURCE_DIR) + "/data").c_str(), "WRITE") < 0)
        return false;
    codec.SetXCF(&project);
    return codec.Write() >= 0;
}

TEST_F(SvfDialog, TheNamesProposedKeepTheirCaseAndLoseTheirLastKnownExtension)
{
    struct Case {
        bool chain;
        const char* source;
        const char* proposed;
    };
    // The extension is matched without regard to case and only at the end of the name:
    // /work.xcf.d/board.xcf loses its last .xcf while the folder keeps its own. An extension that
    // is not known stays, so image.hex becomes image.hex.svf, and the dot in /work.d does not
    // count as one.
    const Case cases[] = {
        {true, "/Work/Board.XCF", "/Work/Board.svf"},
        {true, "/work.xcf.d/board.xcf", "/work.xcf.d/board.svf"},
        {false, "/Work/Design.jed", "/Work/Design.svf"},
        {false, "/work/board.ISC", "/work/board.svf"},
        {false, "/work/image.hex", "/work/image.hex.svf"},
        {false, "/work.d/image", "/work.d/image.svf"},
    };
    for (const Case& c : cases) {
        // The mode decides which field the name is taken from. The other field keeps its text from
        // earlier rows, so in the data file rows a name wrongly taken from the chain field would
        // show up as a mismatch.
        m.m_bChainMode = c.chain ? 1 : 0;
        (c.chain ? m.m_strXcfFile : m.m_strDataFile) = c.source;
        m.SuggestSvfFileName();
        EXPECT_EQ(m.m_strSvfFile, c.proposed) << c.source;
    }
}

TEST_F(SvfDialog, TheChainFilesModeLeavesOneChainRadioAndSingleDeviceFillsItsDevice)
{
    m.m_strXcfFile = ChainFile("TURBO");
    ASSERT_TRUE(m.OnInitDialog());
    EXPECT_EQ(m.m_nRadio, CGenerateSVFModel::kTurboChain);
    EXPECT_TRUE(m.m_bTurboEnabled);
    EXPECT_FALSE(m.m_bSequentialEnabled);
    EXPECT_EQ(m.m_strSvfFile, s.shell.folder.File("board.svf"));
    // Loading a second file must undo what the first one set: the radio moves from turbo to
    // sequential, the turbo radio is disabled and the proposed name follows the new file with its
    // capital O.
    m.OnUpdateXcfFile(ChainFile("SEQUENTIAL", "Other.XCF"));
    EXPECT_EQ(m.m_nRadio, CGenerateSVFModel::kSequentialChain);
    EXPECT_FALSE(m.m_bTurboEnabled);
    EXPECT_EQ(m.m_strSvfFile, s.shell.folder.File("Other.svf"));

    m.OnSingleDevice();
    EXPECT_FALSE(m.m_bXcfEnabled);
    // Device numbers count from 1, so 3 is the last device of the default board, the one
    // GetDevice(2) returns elsewhere. Its operation and data file are filled in, and the SVF name
    // is proposed anew from the data file, beside it in the data folder.
    m.OnUpdateDeviceNumber(3);
    EXPECT_EQ(m.m_strDeviceName, "sf256");
    EXPECT_EQ(m.m_strDeviceOperation, "Erase,Program,Verify");
    EXPECT_EQ(m.m_strDataFile, kData + "u3.jed");
    EXPECT_EQ(m.m_strSvfFile, kData + "u3.svf");
    // The board has three devices, so 4 is the first number out of range.
    m.OnUpdateDeviceNumber(4);
    EXPECT_EQ(m.m_nDeviceNumber, 0);
    EXPECT_EQ(m.m_strDeviceCount, "3");
    EXPECT_EQ(LastBox(), "Invalid device index.\n");
    // The number reset to 0 leaves no device's file or name behind.
    EXPECT_TRUE(m.m_strDataFile.empty());
    EXPECT_TRUE(m.m_strDeviceName.empty());
    // Device 3 is chosen again so that the fields are filled when 0 is entered; otherwise the two
    // checks would pass on fields that were already empty.
    m.OnUpdateDeviceNumber(3);
    m.OnUpdateDeviceNumber(0);
    EXPECT_TRUE(m.m_strDataFile.empty());
    EXPECT_TRUE(m.m_strDeviceName.empty());
}

// A source file that is no chain file is refused and the chain loaded
// before stays; a chain beside a ZEV chain is loaded with one notice, in the
// wording of the way it was chosen.
TEST_F(SvfDialog, SourceFilesThatAreRefusedOrMixed)
{
    m.m_strXcfFile = ChainFile();
    ASSERT_TRUE(m.OnInitDialog());
    const std::string text = s.shell.folder.File("text.xcf");
    shelltest::WriteText(text, "not a chain\n");
    auto mixed = DefaultBoardProject();
    // This second chain raises the project's chain count to 2, which is how the table below tells
    // a loaded mixed file from a refused one.
    XcfChain* zev = mixed->NewChain();
    zev->SetComm("ZEV");
    AddFuseDevice(zev, 1, "Erase,Program,Verify", kData + "u3.jed");
    const std::string mixedFile = s.shell.folder.File("mixed.xcf");
    ASSERT_TRUE(WriteChainFile(*mixed, mixedFile));

    struct Case {
        const char* name;
        std::string path;
        bool browse;
        const char* box; // "" none
        int chains;      // of the project afterwards
    };
    // The first row is given a path at which no file is written, the second an existing file with
    // the wrong contents; both end in the same box. The count of 2 in the mixed rows shows that
    // the ZEV chain stays in the project although the notice says it is ignored.
    const Case cases[] = {
        {"no chain file name", s.shell.folder.File("board.txt"), true, "XCF Source File is not valid\r\n", 1},
        {"no chain file inside", text, false, "XCF Source File is not valid\r\n", 1},
        {"mixed, typed", mixedFile, false, "This is a Mixed Chain. ZEV chain will be ignored.\n", 2},
        {"mixed, browsed", mixedFile, true, "This is a Mixed Chain! ZEV chain will be ignored!\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reloading the plain chain puts the project back to one chain, so no row sees the result
        // of the row before. The boxes are counted after the reload, so only those of the step
        // under test are measured.
        m.OnUpdateXcfFile(ChainFile());
        const std::size_t boxes = s.shell.ui.Texts("box").size();
        if (c.browse)
            m.OnXcfFileChosen(c.path);
        else
            m.OnUpdateXcfFile(c.path);
        ASSERT_EQ(s.shell.ui.Texts("box").size(), boxes + 1);
        EXPECT_EQ(LastBox(), c.box);
        ASSERT_TRUE(m.m_pProject);
        EXPECT_EQ(m.m_pProject->GetChainCount(), c.chains);
    }
}

TEST_F(SvfDialog, TheBoxesAndTheRowSize)
{
    m.OnRevCRuntest();
    EXPECT_TRUE(m.m_boxWriteReset);
    EXPECT_EQ(m.m_bWriteReset, 1);
    // The handler is a toggle: the second call clears the write reset box that the first one
    // ticked.
    m.OnRevCRuntest();
    EXPECT_FALSE(m.m_boxWriteReset);
    m.OnNoComments();
    EXPECT_EQ(m.m_bWriteComments, 0);
    m.m_strXcfFile = ChainFile();
    ASSERT_TRUE(m.OnInitDialog());
    m.OnSetMaxDataSize();
    // The typed text is turned into a number by OnOK, with a kilobit taken as 1000 bits: 128 kbits
    // gives 128000, not 131072.
    m.m_strMaxDataSizeText = "128 kbits";
    m.m_strSvfFile = s.shell.folder.File("x.svf");
    ASSERT_GE(m.OnOK(), 0) << s.shell.Log();
    EXPECT_EQ(m.m_nMaxDataSize, 128000);
    EXPECT_EQ(m.m_bSetMaxDataSize, 1);
    m.m_strMaxDataSizeText = "100 KBits";
    EXPECT_EQ(m.OnOK(), CGenerateSVFDlg::kRefused);
    EXPECT_EQ(LastBox(), "Max Memory size is not valid.\r\n");
}

TEST_F(SvfDialog, GenerateAsksBeforeReplacingAFileAndAFailedBuildKeepsIt)
{
    m.m_strXcfFile = ChainFile();
    ASSERT_TRUE(m.OnInitDialog());
    const std::string svf = m.m_strSvfFile;
    shelltest::WriteText(svf, "older");
    // The queued answer 0 declines the overwrite question, so OnOK returns kRefused and the file
    // keeps its text.
    s.shell.ui.answers = {0};
    EXPECT_EQ(m.OnOK(), CGenerateSVFDlg::kRefused);
    EXPECT_EQ(s.shell.ui.Texts("yesno").back(), "SVF File already exist!\nOverwrite Existing file?");
    EXPECT_EQ(shelltest::ReadText(svf), "older");
    // A build that fails (the data file is gone) leaves the file too.
    m.m_pProject->GetChain(0)->GetDevice(2)->SetFile(s.shell.folder.File("gone.jed").c_str());
    // With the data file gone the build itself fails, which OnOK reports as a negative value, and
    // Debug stays disabled.
    EXPECT_LT(m.OnOK(), 0);
    EXPECT_EQ(shelltest::ReadText(svf), "older");
    EXPECT_FALSE(m.m_bDebugEnabled);
    // A good build replaces it, named in the file as the output.
    m.m_pProject->GetChain(0)->GetDevice(2)->SetFile((kData + "u3.jed").c_str());
    EXPECT_GE(m.OnOK(), 0) << s.shell.Log();
    const std::string written = shelltest::ReadText(svf);
    const std::size_t named = written.find("! Source file: " + svf);
    ASSERT_NE(named, std::string::npos) << written.substr(0, 200);
    // The text "! Source file: " is 15 characters long, so this looks at the character right after
    // the path. It must end the line; a longer path, such as one with a temporary suffix, would
    // match the search above but fail here.
    EXPECT_TRUE(written[named + 15 + svf.size()] == '\r' || written[named + 15 + svf.size()] == '\n');
    for (const auto& e : std::filesystem::directory_iterator(s.shell.folder.Path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(SvfDialog, SingleDeviceRefusalsBeforeAnythingIsWritten)
{
    m.m_strXcfFile = ChainFile();
    ASSERT_TRUE(m.OnInitDialog());
    m.OnSingleDevice();
    struct Case {
        int number;
        const char* operation;
        const char* data;
        const char* box;
    };
    const std::string missing = s.shell.folder.File("none.jed");
    // The rows follow the order of the checks, each one passing those before it. The second row
    // has no data file either, yet the box is about the operation, so the operation is checked
    // before the file name.
    const Case cases[] = {
        {0, "Erase,Program,Verify", "", "Please Enter the correct chain index.\r\n"},
        {3, "Process SVF", "", "Operation is not supported.\r\n"},
        {3, "Erase,Program,Verify", "", "Please Enter a JEDEC filename.\r\n"},
        {3, "Erase,Program,Verify", missing.c_str(), "JEDEC File does not exist.\r\n"},
    };
    for (const Case& c : cases) {
        // The fields are set directly instead of through OnUpdateDeviceNumber, which would fill in
        // the device's own operation and data file and hide the refusals.
        m.m_nDeviceNumber = c.number;
        m.m_strDeviceOperation = c.operation;
        m.m_strDataFile = c.data;
        m.m_strSvfFile = s.shell.folder.File("single.svf");
        EXPECT_EQ(m.OnOK(), CGenerateSVFDlg::kRefused) << c.box;
        EXPECT_EQ(LastBox(), c.box);
    }
    EXPECT_FALSE(std::filesystem::exists(s.shell.folder.File("single.svf")));
}

TEST_F(SvfDialog, DebugStartsTheStepperOnTheFileAndAMissingOneIsToldNotStarted)
{
    m.m_strSvfFile = s.shell.folder.File("x.svf");
    // No svfstepper exists in the shell's folder yet, so the start fails with -1 and the log names
    // the full path that was tried.
    EXPECT_EQ(m.OnDebug(), -1);
    EXPECT_NE(s.shell.Log().find("\r\nError running \r\n" + s.shell.folder.File("svfstepper") + "."),
              std::string::npos);
    const std::string args = s.shell.folder.File("stepper.args");
    // A small shell script stands in for the stepper and writes its arguments to a file, which
    // lets the test see what it was started with.
    shelltest::WriteText(s.shell.folder.File("svfstepper"), "#!/bin/sh\necho \"$@\" > '" + args + "'\n");
    ::chmod(s.shell.folder.File("svfstepper").c_str(), 0755);
    ASSERT_EQ(m.OnDebug(), 0);
    // OnDebug may return before the script has written anything, so the test polls up to 500 times
    // 10 ms, five seconds in all. It waits for text rather than for the file, because the
    // redirection creates the file before echo fills it.
    for (int i = 0; i < 500 && shelltest::ReadText(args).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(shelltest::ReadText(args), s.shell.folder.File("x.svf") + "\n");
}

} // namespace
} // namespace svftest
