#include <gtest/gtest.h>

#include "algorithm/SvfLint.h"
#include "algorithm/SvpPort.h"
#include "algorithm/runner/SvpRunner.h"
#include "chain/IscActionList.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/svf/tests/SvfTestSupport.h"

namespace svftest {
namespace {

class Sequential : public ::testing::Test {
protected:
    Sequential() : engine(s.shell.context)
    {
        s.shell.UseLog();
        engine.m_clock = FixedClock;
    }
    int Build(XcfProject& project, unsigned char showResult = 0)
    {
        engine.SetProject(&project);
        engine.BuildIscChain();
        const int rc = engine.BuildSequentialChainSVF(out.c_str(), showResult);
        text = shelltest::ReadText(out);
        return rc;
    }

    CheckedSvfShell s;
    CGenerateSVFDlg engine;
    std::string out = s.shell.folder.File("chain.svf");
    std::string text;
};

TEST_F(Sequential, TheDefaultBoardChainIsWrittenWithTheBypassFrame)
{
    ASSERT_EQ(s.loaded, 0);
    auto project = DefaultBoardProject();
    engine.m_bRevD = 1;
    ASSERT_GE(Build(*project), 0) << s.shell.Log();
    EXPECT_NE(text.find("HIR 0;\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("TIR 14 TDI(3FFF);\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("TDR 2 TDI(0);\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("! SVF Revision D Format\r\n"), std::string::npos);
    svflint::Finding finding;
    EXPECT_EQ(svflint::CheckFile(out, &finding), 0) << finding.message << " line " << finding.line;

    // The parts lie in the engine's own folder, which the clean-up removes;
    // an algorithm whose reading the devices share is composed in memory
    // alone, and no device names a file for it.
    const std::string part = engine.TempPath("sf2562.svf");
    EXPECT_FALSE(fs::exists(part));
    EXPECT_FALSE(fs::exists(engine.TempPath("sf2562.svp")));
    for (int d = 0; d < project->GetChain(0)->GetDeviceCount(); ++d) {
        const char* named = engine.m_pProject->GetChain(0)->GetDevice(d)->GetSVPFile();
        EXPECT_TRUE(named == nullptr || *named == '\0') << d << ": " << named;
    }
    engine.DeleteTempFiles();
    EXPECT_FALSE(fs::exists(fs::path(part).parent_path()));
}

// The passes that enable and disable the whole chain read each device's
// algorithm file again: it is written for them. An algorithm held in memory
// is written when its reading cannot be shared, byte for byte as composed.
class AlgorithmLoading : public CGenerateSVFDlg {
public:
    using CGenerateSVFDlg::CGenerateSVFDlg;
    using CGenerateSVFDlg::LoadWithoutCable;
};

TEST_F(Sequential, AlgorithmFilesAreWrittenWhereTheyAreReadAgain)
{
    auto project = DefaultBoardProject();
    project->GetOptions()->SetSequentialEnableDisable(0);
    ASSERT_GE(Build(*project), 0) << s.shell.Log();
    // The fuse device U3 names its file for the passes.
    const char* named = engine.m_pProject->GetChain(0)->GetDevice(2)->GetSVPFile();
    EXPECT_EQ(std::string(named != nullptr ? named : ""), engine.TempPath("sf2562.svp"));

    const std::string bytes = shelltest::ReadText(kData + "DataBase/Algorithms/NOOP.svp");

    AlgorithmLoading loader(s.shell.context);
    const std::string held = loader.TempPath("held.svp");
    for (const std::string& other : {held + ".other", held}) {
        loader.m_pendingAlgorithm = {held, bytes, false};
        SvpRunner runner;
        SvpPort port;
        runner.SetSvpPort(&port);
        ASSERT_GE(runner.Initialize(s.shell.context.g_strStartDir.c_str()), 0);
        const int rc = loader.LoadWithoutCable(runner, other);
        if (other != held) {
            // Another file's composition is not written for it.
            EXPECT_LT(rc, 0);
            EXPECT_FALSE(fs::exists(held));
            continue;
        }
        EXPECT_GE(rc, 0) << s.shell.Log();
        EXPECT_EQ(shelltest::ReadText(held), bytes);
        EXPECT_TRUE(loader.m_pendingAlgorithm.path.empty());
    }
}

// The engine's copy of the project looks its data files up beside the
// chain file it names; the caller's project keeps the chain file's text.
TEST_F(Sequential, DataFilesAreFoundBesideTheChainFileTheEngineNames)
{
    auto project = DefaultBoardProject();
    XcfChainDev* u3 = project->GetChain(0)->GetDevice(2);
    u3->SetFile("u3.jed"); // not in the tests' folder, only beside the chain file
    engine.m_strXcfFile = kData + "chain.xcf";
    ASSERT_GE(Build(*project), 0) << s.shell.Log();
    EXPECT_NE(text.find("TDI  (E6A2C480)"), std::string::npos) << text;
    EXPECT_EQ(std::string(u3->GetFile()), "u3.jed");
}

TEST_F(Sequential, TheSuccessIsShownOnlyWhenAsked)
{
    auto project = DefaultBoardProject();
    ASSERT_GE(Build(*project, 0), 0);
    EXPECT_TRUE(s.shell.ui.Texts("box").empty());
    EXPECT_NE(s.shell.Log().find("Build Sequential Chain SVF File: Successful."), std::string::npos);
    ASSERT_GE(Build(*project, 1), 0);
    ASSERT_FALSE(s.shell.ui.Texts("box").empty());
    EXPECT_EQ(s.shell.ui.Texts("box").back(), "Build Sequential Chain SVF File: Successful.");
}

TEST_F(Sequential, UnframedDevicesEnterAndLeaveProgrammingTogether)
{
    auto project = DefaultBoardProject();
    project->GetOptions()->SetSequentialEnableDisable(0);
    XcfChain* chain = project->GetChain(0);
    chain->GetDevice(0)->SetName("sf256");
    chain->GetDevice(0)->SetFamily("SimFuse");
    chain->GetDevice(0)->SetOperation("Verify Only");
    chain->GetDevice(0)->SetFile((kData + "u3.jed").c_str());
    SetBypass(chain->GetDevice(0), 8, "11111111");
    ASSERT_GE(Build(*project), 0) << s.shell.Log();
    // Both devices enter programming mode in one scan at the start and leave
    // it in one at the end, each time with the frame of the parts cleared.
    const std::string clear = "HDR 0;\r\nHIR 0;\r\nTDR 0;\r\nTIR 0;\r\n";
    const std::size_t enable = text.find(clear + "SIR\t24\tTDI  (E8FFE8);");
    const std::size_t disable = text.find(clear + "SIR\t24\tTDI  (EFFFEF);");
    ASSERT_NE(enable, std::string::npos) << text;
    ASSERT_NE(disable, std::string::npos) << text;
    EXPECT_LT(enable, text.find("! Verify the fuse rows"));
    EXPECT_GT(disable, text.rfind("! Verify the fuse rows"));
    svflint::Finding finding;
    EXPECT_EQ(svflint::CheckFile(out, &finding), 0) << finding.message << " line " << finding.line;
}

// The fuse-array part, then a KORDEL4 part, the chain enabled as a whole.
std::unique_ptr<XcfProject> Kordel4Project(const std::string& readBack = "")
{
    auto project = std::make_unique<XcfProject>();
    project->GetOptions()->SetSequentialEnableDisable(0);
    XcfChain* chain = project->NewChain();
    chain->SetComm("JTAG");
    AddFuseDevice(chain, 1, "Erase,Program,Verify", kData + "u3.jed");
    XcfChainDev* k4 = AddFuseDevice(chain, 2, "Read and Save JEDEC", readBack);
    k4->SetName("k4dev");
    k4->SetFamily("Kordel");
    k4->SetVendor("Pelmor");
    k4->SetPackage("PK44");
    k4->SetPON("K4-32-PK44");
    SetBypass(k4, 6, "101010");
    return project;
}

TEST_F(Sequential, AKordel4DeviceReadsItsUsercodeBeforeTheChainIsEnabled)
{
    auto project = Kordel4Project();
    XcfChainDev* k4 = project->GetChain(0)->GetDevice(1);
    ASSERT_GE(Build(*project), 0) << s.shell.Log();
    const std::size_t pass = text.find("! Read the USERCODE\r\n");
    ASSERT_NE(pass, std::string::npos) << text;
    // Inside the standard bypass of the device before it, and before the
    // chain enters programming mode.
    EXPECT_NE(text.find("HIR 0;\r\nTDR 1 TDI(0);\r\nTIR 8 TDI(FF);", pass), std::string::npos) << text;
    EXPECT_LT(pass, text.find("SIR\t14"));
    EXPECT_FALSE(fs::exists(engine.TempPath("k4pk441$.svp")));

    // The whole file, with the folders named as they are here.
    std::string golden = text;
    for (const std::string& folder : {s.shell.folder.Path(), kData.substr(0, kData.size() - 1)}) {
        for (std::size_t at = golden.find(folder); at != std::string::npos; at = golden.find(folder))
            golden.replace(at, folder.size(), "<dir>");
    }
    if (std::getenv("TARKON_WRITE_GOLDENS")) // regenerating after a deliberate change
        shelltest::WriteText(kData + "kordel4_chain.svf", golden);
    EXPECT_EQ(golden, shelltest::ReadText(kData + "kordel4_chain.svf"));

    // The same part from another vendor gets no USERCODE pass.
    k4->SetVendor("Tarkon");
    ASSERT_GE(Build(*project), 0) << s.shell.Log();
    EXPECT_EQ(text.find("! Read the USERCODE"), std::string::npos);
}

// With the USERCODE check on, a KORDEL4 part that is only verified leaves
// programming mode by the plain disable its algorithm lists, whatever the
// access mode would name for another part.
TEST_F(Sequential, AVerifiedKordel4DeviceLeavesByThePlainDisable)
{
    auto project = Kordel4Project();
    XcfChain* chain = project->GetChain(0);
    chain->GetDevice(0)->SetOperation("Bypass");
    XcfChainDev* k4 = chain->GetDevice(1);
    k4->SetOperation("Verify Only");
    k4->GetDeviceOption()->SetAccessMode("X-EE");
    engine.SetProject(project.get());
    engine.m_bVerifyUsercode = 1;
    EXPECT_GE(engine.BuildChainDisableSVF(out.c_str(), project.get(), 0, chain), 0) << s.shell.Log();
    EXPECT_EQ(s.shell.Log().find("Failed"), std::string::npos) << s.shell.Log();

    // Without the check the access mode names the disable as for any part.
    std::remove(k4->GetTurboSVPFile());
    k4->SetTurboSVPFile("");
    engine.m_bVerifyUsercode = 0;
    EXPECT_LT(engine.BuildChainDisableSVF(out.c_str(), project.get(), 0, chain), 0);
}

// A read and save writes its data file: one not written yet is no input
// of the chain's file, while one that stands there is read as before.
TEST_F(Sequential, AReadAndSaveDeviceNeedsNoDataFileYet)
{
    const std::string readBack = s.shell.folder.File("k4_read.jed");
    auto project = Kordel4Project(readBack);
    ASSERT_GE(Build(*project), 0) << s.shell.Log();
    EXPECT_NE(text.find("! Read the USERCODE"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(readBack));

    shelltest::WriteText(readBack, "no JEDEC file");
    auto again = Kordel4Project(readBack);
    EXPECT_LT(Build(*again), 0) << s.shell.Log();
}

XcfChainDev* MakeIscDevice(XcfChainDev* isc)
{
    isc->SetName("JTAG-ISC");
    isc->SetFamily("IEEE 1532");
    isc->SetOperation("PROGRAM");
    isc->SetPON("JTAG-ISC");
    const std::string boards = std::string(TARKON_SOURCE_DIR) + "/sim/boards/";
    isc->SetBSDLFilename((boards + "cpld1532.bsd").c_str());
    isc->SetISCDataFilename((boards + "cpld1532_program.isc").c_str());
    IscActionList* actions = isc->NewActionList();
    const char* const names[] = {"BYPASS", "PROGRAM", "VERIFY", "ERASE", "READ"};
    const int procedures[] = {0, 8, 4, 3, 3};
    for (int a = 0; a < 5; ++a) {
        XcfAction* action = actions->NewAction();
        action->SetActionName(names[a]);
        action->Initialize(procedures[a]);
    }
    actions->SetSelectedAction(1);
    return isc;
}

TEST_F(Sequential, AnIeee1532DeviceIsWrittenByTheProgrammingUnitWithoutAFrame)
{
    auto project = DefaultBoardProject();
    MakeIscDevice(project->GetChain(0)->GetDevice(1));
    engine.m_bRevD = 1;
    ASSERT_GE(Build(*project), 0) << s.shell.Log();
    EXPECT_NE(s.shell.Log().find("IEEE 1532 SVF Writer: Start"), std::string::npos);
    svflint::Finding finding;
    EXPECT_EQ(svflint::CheckFile(out, &finding), 0) << finding.message << " line " << finding.line;
    // The fuse-array device's part follows in its frame.
    EXPECT_NE(text.find("TIR 14 TDI(3FFF);"), std::string::npos) << text;
    // The unit's scans span the whole chain: its frame statements stay empty.
    const std::size_t unit = text.find("! Ostravel");
    ASSERT_NE(unit, std::string::npos) << text;
    const std::string empty = "HDR 0;\r\nHIR 0;\r\nTDR 0;\r\nTIR 0;\r\n";
    EXPECT_EQ(text.compare(text.find("HDR", unit), empty.size(), empty), 0) << text.substr(unit, 200);
    EXPECT_NE(text.find("SIR     22", unit), std::string::npos);
}

TEST_F(Sequential, ALoneIeee1532DeviceGetsItsOwnHeaderOverTheUnitsFile)
{
    XcfProject project;
    XcfChain* chain = project.NewChain();
    chain->SetComm("JTAG");
    XcfChainDev* isc = MakeIscDevice(AddPseudoDevice(chain, 1, "JTAG-ISC", 8, "PROGRAM"));
    isc->SetISCDataFileCRC(0xC0FFEE01);
    ASSERT_GE(Build(project), 0) << s.shell.Log();
    EXPECT_EQ(text.rfind("! Brenvok\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("! BRENVOK_NOTE \"CRC\" \"C0FFEE01\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("! Ostravel"), std::string::npos);
    EXPECT_FALSE(fs::exists(engine.TempPath("TempISC.svf")));
}

} // namespace
} // namespace svftest
