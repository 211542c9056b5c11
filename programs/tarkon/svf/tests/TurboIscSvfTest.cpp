// Turbo chain SVF files of chains that hold IEEE 1532 devices or flash
// operations: the chain's run, then the programming unit's concurrent part
// or the flash pass, in one file that OpenOCD plays on a fresh simulated
// board.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "algorithm/tests/SvfCheck.h"
#include "chain/IscActionList.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "programs/tarkon/svf/GenerateSVF.h"
#include "programs/tarkon/svf/tests/SvfTestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string kSource = TARKON_SOURCE_DIR;
const std::string kBoards = kSource + "/sim/boards/";
const std::vector<std::string> kIscRows = {"12345678", "9ABCDEF0", "0F0F0F0F", "F0F0F0F0",
                                           "DEADBEEF", "00000000", "FFFFFFFF", "A5A5A5A5"};
const std::vector<std::string> kU3Rows = {"A5A55A5A", "FFFFFFFF", "00000000", "F77DB57B",
                                          "FFFF0000", "0000FFFF", "F7B3D591", "E6A2C480"};

void SetBypass(XcfChainDev* d)
{
    std::string ones = "11111111", zero = "0";
    d->GetByPass()->SetInstrLen(8);
    d->GetByPass()->SetInstr(ones.data());
    d->GetByPass()->SetBypassLen(1);
    d->GetByPass()->SetBypassVal(zero.data());
}

std::vector<std::string> Rows(const nlohmann::json& state, int device)
{
    return state["devices"][device]["fuseRows"].get<std::vector<std::string>>();
}

// The turbo chain SVF of the project in the standard (Rev D) form.
int BuildTurbo(CGenerateSVFDlg& engine, XcfProject& project, const std::string& out)
{
    engine.SetProject(&project);
    engine.BuildIscChain();
    engine.m_bRevD = 1;
    const int rc = engine.BuildTurboChainSVF(out.c_str(), 0);
    engine.DeleteTempFiles();
    return rc;
}

class TurboIsc : public ::testing::Test {
protected:
    TurboIsc()
    {
        loaded = svftest::UseSuiteDatabase(shell);
        XcfChain* chain = project.NewChain();
        chain->SetComm("JTAG");
        isc = chain->NewDevice();
        isc->SetPos(1);
        isc->SetName("JTAG-ISC");
        isc->SetFamily("IEEE 1532");
        isc->SetPON("JTAG-ISC");
        isc->SetOperation("PROGRAM");
        isc->SetBSDLFilename((kBoards + "cpld1532.bsd").c_str());
        isc->SetISCDataFilename((kBoards + "cpld1532_program.isc").c_str());
        SetBypass(isc);
        IscActionList* actions = isc->NewActionList();
        const char* const names[] = {"BYPASS", "PROGRAM", "VERIFY", "ERASE", "READ"};
        const int procedures[] = {0, 8, 4, 3, 3};
        for (int a = 0; a < 5; ++a) {
            XcfAction* action = actions->NewAction();
            action->SetActionName(names[a]);
            action->Initialize(procedures[a]);
        }
        actions->SetSelectedAction(1);
        fuse = chain->NewDevice();
        fuse->SetPos(2);
        fuse->SetName("sf256");
        fuse->SetFamily("SimFuse");
        fuse->SetPackage("SIM8");
        fuse->SetOperation("Erase,Program,Verify");
        fuse->SetFile((kSource + "/examples/u3.jed").c_str());
        SetBypass(fuse);
    }

    int Build() { return BuildTurbo(engine, project, out); }
    nlohmann::json Play()
    {
        return svftest::CheckWrittenSvf(out, kBoards + "cpld1532_fuse.json", shell.folder.File("state.json"));
    }

    shelltest::TestShell shell;
    int loaded = -1;
    XcfProject project;
    XcfChainDev* isc = nullptr;
    XcfChainDev* fuse = nullptr;
    CGenerateSVFDlg engine{shell.context};
    std::string out = shell.folder.File("turbo.svf");
};

TEST_F(TurboIsc, TheChainsRunAndTheIeee1532PartProgramEveryDevice)
{
    ASSERT_EQ(loaded, 0);
    ASSERT_GE(Build(), 0) << shell.Log();
    const std::string text = shelltest::ReadText(out);
    const std::size_t unit = text.find("! Ostravel");
    ASSERT_NE(unit, std::string::npos) << text.substr(0, 2000);
    // The fuse device is programmed in the chain's run, before the unit's part.
    const std::size_t program = text.find("! Program the fuse rows");
    ASSERT_NE(program, std::string::npos);
    EXPECT_LT(program, unit);
    EXPECT_NE(shell.Log().find("IEEE 1532 SVF Writer: Start"), std::string::npos);
    // The unit's file is a part of this one only.
    for (const auto& e : fs::recursive_directory_iterator(shell.folder.Path()))
        EXPECT_NE(e.path().filename(), "iscTurbo.svf");
    const nlohmann::json state = Play();
    if (state.is_null())
        return; // no OpenOCD: the checker alone, said by the check
    EXPECT_EQ(Rows(state, 0), kIscRows);
    EXPECT_EQ(Rows(state, 1), kU3Rows);
}

TEST_F(TurboIsc, WithOnlyIeee1532WorkTheFileIsTheHeaderAndTheUnitsPart)
{
    fuse->SetOperation("Bypass");
    engine.m_bWriteReset = 1;
    ASSERT_GE(Build(), 0) << shell.Log();
    const std::string text = shelltest::ReadText(out);
    EXPECT_EQ(text.find("! Ostravel"), text.find("\nSTATE RESET;\n\n") + 15) << text.substr(0, 3000);
    EXPECT_EQ(text.find("! Program the fuse rows"), std::string::npos) << "no run of the fuse device";
    const nlohmann::json state = Play();
    if (state.is_null())
        return;
    EXPECT_EQ(Rows(state, 0), kIscRows);
    EXPECT_EQ(Rows(state, 1).front(), "FFFFFFFF"); // left erased
}

// A generated file's table gives masks 4 to 30 the list 2 (the cable's own
// turbo runs take the flash list 3 for most of them): a family whose turbo
// index is 15 programs from its list 2.
TEST_F(TurboIsc, AFileOfTurboIndexFifteenRunsTheFamilysSecondList)
{
    ASSERT_EQ(loaded, 0);
    DeviceInfo* record = shell.context.g_pDeviceList->GetDeviceWithCodeName("sf256");
    ASSERT_NE(record, nullptr);
    record->SetTurboAlgIndex(15);
    const std::string tpl = shell.context.g_strDatabaseDir + "/Algorithms/SimFuse_Turbo.tpl";
    std::string text = shelltest::ReadText(tpl);
    const std::string list2 = "<Operation_List label=\"Select 2\">\n";
    const std::size_t at = text.find(list2);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + list2.size(), "\t\t\"Erase,Program,Verify\" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] "
                                   "! Erase from list 2, fnProgram [PROGRAM], fnVerify [VERIFY], fnExit };\n");
    shelltest::WriteText(tpl, text);
    ASSERT_GE(Build(), 0) << shell.Log();
    EXPECT_NE(shell.Log().find("\r\nOperation Select:2\r\n"), std::string::npos) << shell.Log();
    EXPECT_NE(shelltest::ReadText(out).find("! Erase from list 2"), std::string::npos);
    const nlohmann::json state = Play();
    if (state.is_null())
        return;
    EXPECT_EQ(Rows(state, 1), kU3Rows);
}

TEST_F(TurboIsc, AFailingUnitFailsTheFileAndLeavesNone)
{
    isc->SetISCDataFilename(shell.folder.File("missing.isc").c_str());
    shelltest::WriteText(out, "old");
    EXPECT_LT(Build(), 0) << shell.Log();
    EXPECT_FALSE(fs::exists(out));
    EXPECT_NE(shell.Log().find("Build SVF File Operation Failed."), std::string::npos) << shell.Log();
    const std::vector<std::string> boxes = shell.ui.Texts("box");
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "\r\nBuild Turbo Chain SVF File: Unsuccessful."), boxes.end());
}

} // namespace

namespace {

// A chain of the board with a flash-array part between two fuse-array
// devices: the flash operation runs in a pass of its own after the chain's.
class TurboFlash : public ::testing::Test {
protected:
    TurboFlash()
    {
        loaded = svftest::UseSuiteDatabase(shell);
        chain = project.NewChain();
        chain->SetComm("JTAG");
    }
    XcfChainDev* Add(const char* name, const char* family, const char* operation)
    {
        XcfChainDev* d = chain->NewDevice();
        d->SetPos(static_cast<uint16_t>(chain->GetDeviceCount()));
        d->SetName(name);
        d->SetFamily(family);
        d->SetPackage("SIM8");
        d->SetOperation(operation);
        d->SetFile((kSource + "/examples/u3.jed").c_str());
        SetBypass(d);
        return d;
    }
    int Build() { return BuildTurbo(engine, project, out); }
    static int Erases(const nlohmann::json& state, int device)
    {
        return state["devices"][device]["counters"]["erases"].get<int>();
    }

    shelltest::TestShell shell;
    int loaded = -1;
    XcfProject project;
    XcfChain* chain = nullptr;
    CGenerateSVFDlg engine{shell.context};
    std::string out = shell.folder.File("turbo.svf");
};

TEST_F(TurboFlash, TheFlashOperationFollowsTheChainsRunInTheSameFile)
{
    ASSERT_EQ(loaded, 0);
    Add("sf256", "SimFuse", "Erase,Program,Verify");
    Add("sx256", "SimFuseX", "FLASH Erase,Program,Verify");
    Add("sf256", "SimFuse", "Erase,Program,Verify");
    ASSERT_GE(Build(), 0) << shell.Log();
    const std::string log = shell.Log();
    const std::size_t jtag = log.find("\r\n\tProcessing JTAG Chain\r\n");
    const std::size_t flash = log.find("\r\n\tProcessing FLASH Chain\r\n");
    ASSERT_NE(flash, std::string::npos) << log;
    EXPECT_LT(jtag, flash);
    EXPECT_EQ(log.find("Operation is not supported"), std::string::npos) << log;
    const nlohmann::json state =
        svftest::CheckWrittenSvf(out, kBoards + "flash_chain3.json", shell.folder.File("state.json"));
    if (state.is_null())
        return; // no OpenOCD: the checker alone, said by the check
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(Rows(state, d), kU3Rows) << d;
        EXPECT_EQ(Erases(state, d), 1) << d; // each device in one pass only
    }
}

// "Write RESET in SVF file" puts one start move before the chain's run and
// one closing move at the end of the file, after the flash pass when there
// is one; without it the file has neither.
TEST_F(TurboFlash, WriteResetGivesOneStartAndOneClosingMove)
{
    ASSERT_EQ(loaded, 0);
    Add("sf256", "SimFuse", "Erase,Program,Verify");
    XcfChainDev* second = Add("sx256", "SimFuseX", "Bypass");
    auto resets = [](const std::string& text) {
        int n = 0;
        for (std::size_t at = text.find("STATE\tRESET;"); at != std::string::npos; at = text.find("STATE\tRESET;", at + 1))
            ++n;
        return n;
    };
    for (const char* operation : {"Bypass", "FLASH Erase,Program,Verify"}) {
        SCOPED_TRACE(operation);
        second->SetOperation(operation);
        std::string files[2];
        for (int reset : {0, 1}) {
            engine.m_bWriteReset = reset;
            ASSERT_GE(Build(), 0) << shell.Log();
            files[reset] = shelltest::ReadText(out);
        }
        EXPECT_EQ(resets(files[1]), resets(files[0]) + 2);
        const std::string last = files[1].substr(files[1].find_last_not_of("\r\n") - 11);
        EXPECT_EQ(last, "STATE\tRESET;\r\n") << files[1].substr(files[1].size() - 300);
    }
}

TEST_F(TurboFlash, AChainOfFlashWorkAloneIsTheHeaderAndTheFlashPass)
{
    Add("sx256", "SimFuseX", "FLASH Erase,Program,Verify");
    ASSERT_GE(Build(), 0) << shell.Log();
    // The board's flash-array part alone.
    nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(kBoards + "flash_chain3.json"));
    board["devices"] = nlohmann::json::array({board["devices"][1]});
    const std::string alone = shell.folder.File("x2.json");
    shelltest::WriteText(alone, board.dump());
    const nlohmann::json state = svftest::CheckWrittenSvf(out, alone, shell.folder.File("state.json"));
    if (state.is_null())
        return;
    EXPECT_EQ(Rows(state, 0), kU3Rows);
}

TEST_F(TurboFlash, AFlashAccessModeWithoutATurboFormIsRefused)
{
    Add("sf256", "SimFuse", "Erase,Program,Verify");
    Add("sx256", "SimFuseX", "FLASH Erase,Program,Verify")->GetDeviceOption()->SetAccessMode("SECURITY");
    shelltest::WriteText(out, "old");
    EXPECT_EQ(Build(), CGenerateSVFDlg::kRefused) << shell.Log();
    EXPECT_FALSE(fs::exists(out));
    EXPECT_NE(shell.Log().find("Operation is not supported in SVF Turbo mode."), std::string::npos) << shell.Log();
}

// One stream for the chain: the devices that play files of their own are
// held in bypass with a notice, the others are programmed through them.
// An operation one stream cannot carry puts its device in bypass with the
// turbo notice, shown whether or not the result is asked for.
TEST_F(TurboFlash, AnOperationOutsideTheStreamIsBypassedWithTheTurboNotice)
{
    ASSERT_EQ(loaded, 0);
    Add("sf256", "SimFuse", "Display ID");
    Add("sf256", "SimFuse", "Erase,Program,Verify");
    const std::string notice = "\r\nDevice sf256: Display ID \r\nOperation is not supported in SVF Turbo mode."
                               "\r\nDevice will be put in bypass mode.\r\n";
    for (unsigned char showResult : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(showResult));
        const std::size_t boxes = shell.ui.Texts("box").size();
        engine.SetProject(&project);
        ASSERT_GE(engine.BuildTurboChainSVF(out.c_str(), showResult), 0) << shell.Log();
        engine.DeleteTempFiles();
        const std::vector<std::string> shown = shell.ui.Texts("box");
        EXPECT_NE(std::find(shown.begin() + static_cast<long>(boxes), shown.end(), notice), shown.end());
        EXPECT_NE(shell.Log().find("\r\nDevice1 sf256:Bypass\r\n"), std::string::npos) << shell.Log();
    }
}

TEST_F(TurboFlash, DevicesWithFilesOfTheirOwnAreHeldInBypass)
{
    ASSERT_EQ(loaded, 0);
    XcfChainDev* stapl = Add("JTAG-STAPL", "", "PROGRAM \"Program U3\"");
    const std::string staplFile = shell.folder.File("f1.stp");
    shelltest::WriteText(staplFile, "ACTION PROGRAM \"Program U3\" = P;\nPROCEDURE P;\nIRSCAN 8, $E8;\nEXIT 0;\nENDPROC;\n");
    stapl->SetFile(staplFile.c_str());
    XcfChainDev* svf = Add("JTAG-SVF", "", "Process SVF");
    const std::string svfFile = shell.folder.File("x2.svf");
    shelltest::WriteText(svfFile, "SIR 8 TDI (E8);\n");
    svf->SetFile(svfFile.c_str());
    Add("sf256", "SimFuse", "Erase,Program,Verify");
    for (unsigned char showResult : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(showResult));
        const std::size_t boxes = shell.ui.Texts("box").size();
        engine.SetProject(&project);
        engine.BuildIscChain();
        engine.m_bRevD = 1;
        ASSERT_GE(engine.BuildTurboChainSVF(out.c_str(), showResult), 0) << shell.Log();
        engine.DeleteTempFiles();
        const std::string notice = "\r\nDevice JTAG-SVF: Process SVF \r\nOperation is not supported in SVF Turbo "
                                   "mode.\r\nDevice will be put in bypass mode.\r\n";
        EXPECT_NE(shell.Log().find(notice), std::string::npos) << shell.Log();
        EXPECT_NE(shell.Log().find("Device JTAG-STAPL: PROGRAM \"Program U3\" \r\n"), std::string::npos);
        const std::vector<std::string> shown = shell.ui.Texts("box");
        EXPECT_EQ(std::find(shown.begin() + static_cast<long>(boxes), shown.end(), notice) != shown.end(),
                  showResult != 0);
    }
    const nlohmann::json state =
        svftest::CheckWrittenSvf(out, kBoards + "flash_chain3.json", shell.folder.File("state.json"));
    if (state.is_null())
        return;
    EXPECT_EQ(Rows(state, 0), std::vector<std::string>(8, "FFFFFFFF"));
    EXPECT_EQ(Rows(state, 1), std::vector<std::string>(8, "FFFFFFFF"));
    EXPECT_EQ(Rows(state, 2), kU3Rows);
}

} // namespace
