/*
 * Drives the SVF builder with small device chains and checks three things: the code it returns,
 * the message boxes it raises and the text of the file it writes. Most tests alter a project, hand
 * it over with SetProject, run BuildIscChain and then start a sequential or a single-device build.
 * The engine works on its own copy of the project, so a later edit reaches it only through another
 * SetProject. Failing chains are table rows run through one parameterised test. The key and suffix
 * tests need no engine and call the svfgen functions directly.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>

#include "chain/XcfFPGALoader.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "fusedata/SvpData.h"
#include "iscmodel/IscModel.h"
#include "programs/tarkon/svf/tests/SvfTestSupport.h"

namespace svftest {
namespace {

class Engine : public ::testing::Test {
protected:
    Engine() : engine(s.shell.context) { s.shell.UseLog(); }
    // The order matters: SetProject stores the copy that the next two calls work from. The
    // caller's project stays as it was, so a test that wants to see what the build changed has to
    // look at engine.m_pProject.
    int Build(XcfProject& project)
    {
        engine.SetProject(&project);
        engine.BuildIscChain();
        return engine.BuildSequentialChainSVF(out.c_str(), 0);
    }

    // Stands before engine and out because members are initialised in the order of declaration and
    // both take something from it: the context and the temporary folder. Destruction runs the
    // other way, so the engine goes first.
    CheckedSvfShell s;
    CGenerateSVFDlg engine;
    std::string out = s.shell.folder.File("chain.svf");
};

TEST_F(Engine, SetProjectKeepsADeepCopyAndNullChangesNothing)
{
    EXPECT_EQ(engine.SetProject(nullptr), nullptr);
    XcfProject project;
    XcfProject* copy = engine.SetProject(&project);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &project);
    EXPECT_EQ(engine.m_pProject.get(), copy);
    // Besides clearing temporary files this lets go of the project copy, so the pointer taken
    // above must not be used afterwards.
    engine.DeleteTempFiles();
    EXPECT_EQ(engine.m_pProject, nullptr);
}

TEST_F(Engine, WithoutAProjectOrWithOnlyZevChainsNothingIsWritten)
{
    // Runs before any SetProject, while the engine still has no project at all.
    EXPECT_EQ(engine.BuildSequentialChainSVF(out.c_str(), 0), 0);
    EXPECT_EQ(engine.BuildSingleSVF(out.c_str(), 1, 0), 0);
    auto project = DefaultBoardProject();
    project->GetChain(0)->SetComm("ZEV");
    EXPECT_EQ(Build(*project), 0);
    // A result of 0 is no error here, so only the absent file shows that nothing was written.
    EXPECT_FALSE(fs::exists(out));
}

struct Refusal {
    // Names the test and also selects the extra step for "two chains" in the test body, so that
    // text must stay the same in both places.
    const char* what;
    // Receives the first chain only, before the engine copies the project.
    std::function<void(XcfChain*)> change;
    int code;
    // A fragment to be found in the boxes, not a whole box text.
    const char* message;
};

class Refusals : public Engine, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, EndTheBuildWithTheirCodeAndMessage)
{
    auto project = DefaultBoardProject();
    GetParam().change(project->GetChain(0));
    // A second chain has to be added to the project, which the row's change function cannot reach,
    // so that row's function is empty and the work is done here.
    if (std::string(GetParam().what) == "two chains") {
        XcfChain* second = project->NewChain();
        second->SetComm("JTAG");
        AddFuseDevice(second, 1, "Erase,Program,Verify", kData + "u3.jed");
    }
    EXPECT_EQ(Build(*project), GetParam().code);
    // Joins the texts of all boxes, so the expected message may stand in whichever of them.
    const std::string boxes = [&] {
        std::string all;
        for (const std::string& t : s.shell.ui.Texts("box"))
            all += t;
        return all;
    }();
    EXPECT_NE(boxes.find(GetParam().message), std::string::npos) << boxes;
}

INSTANTIATE_TEST_SUITE_P(
    Engine, Refusals,
    ::testing::Values(
        Refusal{"stapl action missing",
                [](XcfChain* c) {
                    c->GetDevice(0)->SetName("JTAG-STAPL");
                    c->GetDevice(0)->SetFamily("");
                    c->GetDevice(0)->SetFile((kData + "stapl_one.stp").c_str());
                    c->GetDevice(0)->SetOperation("NOSUCH");
                },
                CGenerateSVFDlg::kRefused, "Build SVF File Operation Failed."},
        Refusal{"loader",
                [](XcfChain* c) {
                    c->GetDevice(1)->SetName("FPGA Loader");
                    c->GetDevice(1)->NewFPGALoader();
                },
                CGenerateSVFDlg::kLoaderNotExpressible, "FPGA Loader is not supported in this version."},
        Refusal{"unknown part", [](XcfChain* c) { c->GetDevice(2)->SetName("nosuchpart"); }, CGenerateSVFDlg::kRefused,
                "the device is not in the device database."},
        Refusal{"two chains", [](XcfChain*) {}, CGenerateSVFDlg::kRefused, "one SVF file can hold only one chain"},
        Refusal{"static EBR", [](XcfChain* c) { c->GetDevice(2)->SetOperation("Program with Static EBR"); },
                CGenerateSVFDlg::kRefused, "Only support single device in this version."},
        Refusal{"no instruction length",
                [](XcfChain* c) {
                    c->GetDevice(0)->SetName("JTAG-SVF");
                    c->GetDevice(0)->SetFamily("");
                },
                CGenerateSVFDlg::kRefused, "Failed to read the Instruction Length!"}),
    [](const ::testing::TestParamInfo<Refusal>& info) {
        std::string name;
        // GoogleTest accepts only letters, digits and underscores in these names, so "two chains"
        // becomes "two_chains". The cast keeps a negative char away from std::isalnum, where it
        // would be undefined.
        for (const char* p = info.param.what; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(Engine, AStaplDeviceIsPlayedIntoASingleDeviceFile)
{
    auto project = DefaultBoardProject();
    XcfChainDev* u1 = project->GetChain(0)->GetDevice(0);
    u1->SetName("JTAG-STAPL");
    u1->SetFamily("");
    u1->SetFile((kData + "stapl_one.stp").c_str());
    // The action, a blank and its description.
    u1->SetOperation("CHECK \"Read the IDCODE\"");
    engine.SetProject(project.get());
    engine.BuildIscChain();
    ASSERT_GE(engine.BuildSingleSVF(out.c_str(), 1, 0), 0) << s.shell.Log();
    const std::string text = shelltest::ReadText(out);
    // U1's IDCODE instruction after the ones of U2 and U3 (16 bits, shifted first).
    EXPECT_NE(text.find("SIR 22 TDI (01FFFF)"), std::string::npos) << text;
    // The scan is 34 bits long: 32 of the IDCODE above one bypass bit each for U2 and U3. Shifting
    // 069703BEC right by two gives 1A5C0EFB, and the mask 3FFFFFFFC leaves just the two bypass
    // bits uncompared.
    EXPECT_NE(text.find("TDO (069703BEC) MASK (3FFFFFFFC)"), std::string::npos) << text;
}

TEST_F(Engine, OperationsSvfCannotExpressPutTheDeviceInBypass)
{
    s.checkSvfFiles = false; // every device in bypass: a file of comments alone
    for (const char* operation : {"Calculate Data CRC", "Process SVF", "FLASH Recovery", "Calculate Checksum"}) {
        auto project = DefaultBoardProject(operation);
        ASSERT_GE(Build(*project), 0) << operation << s.shell.Log();
        EXPECT_NE(s.shell.ui.Texts("box").back().find("Device will be put in bypass mode."), std::string::npos);
        EXPECT_EQ(shelltest::ReadText(out).find("SIR\t8\tTDI  (E2)"), std::string::npos) << operation;
    }
}

TEST_F(Engine, AJtagSvfDeviceWithProcessSvfIsSetToBypass)
{
    auto project = DefaultBoardProject();
    XcfChainDev* d = project->GetChain(0)->GetDevice(0);
    const std::string svf = s.shell.folder.File("u1.svf");
    shelltest::WriteText(svf, "SIR 6 TDI (3F);\n");
    d->SetName("JTAG-SVF");
    d->SetFamily("");
    d->SetFile(svf.c_str());
    d->SetOperation("Process SVF");
    ASSERT_GE(Build(*project), 0) << s.shell.Log();
    EXPECT_STREQ(engine.m_pProject->GetChain(0)->GetDevice(0)->GetOperation(), "Bypass");
    // The trailing header for U3 covers the 6 bits of U1 and the 8 of U2, all ones for BYPASS: 14
    // bits, 3FFF.
    EXPECT_NE(shelltest::ReadText(out).find("TIR 14 TDI(3FFF);"), std::string::npos);
}

TEST_F(Engine, AnEmptyDataFileNameIsRefusedAndLeavesTheFuseDataAlone)
{
    // Fuse data put there beforehand, so that the pointer comparison below can tell whether the
    // refused call replaced it.
    engine.m_pSvpData = std::make_unique<SvpData>();
    SvpData* before = engine.m_pSvpData.get();
    XcfChainDev device;
    DeviceInfo* record = s.shell.context.g_pDeviceList->GetDeviceWithCodeName("sf256");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(engine.ReadDataFile("", record, 1, "SIM8", &device), CGenerateSVFDlg::kRefused);
    EXPECT_EQ(engine.m_pSvpData.get(), before);
    EXPECT_NE(s.shell.ui.Texts("box").back().find("The Data file is required"), std::string::npos);
}

TEST_F(Engine, TheDataFileKindIsItsLastExtension)
{
    // A folder whose name holds ".isc" does not make a JEDEC file an ISC file.
    const std::string folder = s.shell.folder.File("design.isc.d");
    fs::create_directories(folder);
    fs::copy_file(kData + "u3.jed", folder + "/u3.jed");
    XcfChainDev device;
    device.SetOperation("Erase,Program,Verify");
    device.SetPos(1);
    DeviceInfo* record = s.shell.context.g_pDeviceList->GetDeviceWithCodeName("sf256");
    ASSERT_GE(engine.ReadDataFile(folder + "/u3.jed", record, 1, "SIM8", &device), 0) << s.shell.Log();
    ASSERT_NE(engine.m_pSvpData->GetDataField("FuseArray_TDI"), nullptr);
    EXPECT_EQ(engine.m_pSvpData->GetDataField("FuseArray_TDI")->GetRowCount(), 8);
}

TEST_F(Engine, TheIeee1532ChainIsBuiltFromACopyWithStandardBypass)
{
    XcfProject project;
    XcfChain* chain = project.NewChain();
    chain->SetComm("JTAG");
    AddPseudoDevice(chain, 1, "JTAG-NOP", 6, "Bypass");
    XcfChainDev* fuse = AddFuseDevice(chain, 2, "Erase,Program,Verify");
    SetBypass(fuse, 8, "10101010", "1");
    // Without an IEEE 1532 device there is no IEEE 1532 work.
    engine.SetProject(&project);
    engine.BuildIscChain();
    EXPECT_EQ(engine.m_pIscChain, nullptr);

    AddPseudoDevice(chain, 3, "JTAG-ISC", 8, "PROGRAM")->SetFamily("IEEE 1532");
    // The device was added to the test's project, not to the engine's earlier copy, so the project
    // is handed over again before the chain is rebuilt.
    engine.SetProject(&project);
    engine.BuildIscChain();
    ASSERT_NE(engine.m_pIscChain, nullptr);
    ASSERT_EQ(engine.m_pIscChain->GetDeviceCount(), 3);
    // The fuse-array part bypasses with its family's instruction; the
    // project keeps its own bypass texts.
    IscDeviceInfo* entry = engine.m_pIscChain->GetDevice(1);
    EXPECT_STREQ(entry->GetDeviceName(), "JTAG-NOP");
    EXPECT_EQ(entry->GetBypassInstruction()->GetBufferBitSize(), 8);
    // All ones is the standard BYPASS. The text 10101010 given to the device above would not
    // produce FF.
    EXPECT_EQ(entry->GetBypassInstruction()->ReadByte(0), 0xFF);
    EXPECT_STREQ(engine.m_pProject->GetChain(0)->GetDevice(1)->GetByPass()->GetInstr(), "10101010");
}

TEST_F(Engine, TkeOutputWritesTheDevicesStraightIntoTheFile)
{
    s.checkSvfFiles = false; // the file holds TKE
    auto project = DefaultBoardProject();
    engine.m_nTkeMode = 1;
    ASSERT_GE(Build(*project), 0) << s.shell.Log();
    EXPECT_EQ(shelltest::ReadText(out).substr(0, 8), "____12.1");
    EXPECT_EQ(engine.m_nTkeDevicesWritten, 1);
}

} // namespace
} // namespace svftest

#include "programs/tarkon/svf/SvfSupport.h"

namespace svftest {
namespace {

// The second argument is the key length in bytes; shorter input is filled up with zeros. "A"
// becomes A0 and seven zero bytes; reversing the bits of A0 gives 05, which ends up last because
// the byte order is turned round too. With true as the third argument the round key is derived
// first and then stored by the same rule: its last byte A6 comes out first, as 65.
TEST(KeyTransform, StoresTheBytesFromLastToFirstWithTheirBitsReversed)
{
    // One digit is the high nibble of the first byte, the rest counts as 0.
    EXPECT_EQ(svfgen::TransformKey("A", 8, false), "0000000000000005");
    EXPECT_EQ(svfgen::TransformKey("0102030405060708", 8, false), "10E060A020C04080");
    EXPECT_EQ(svfgen::TransformKey("80", 16, false), std::string(30, '0') + "01");
    // The Dunor key of version 0 is stored as its last AES-128 round key:
    // for the FIPS-197 key 2B7E1516... that is D014F9A8C9EE2589E13F0CC8B6630CA6.
    EXPECT_EQ(svfgen::TransformKey("2B7E151628AED2A6ABF7158809CF4F3C", 16, true), "6530C66D1330FC8791A47793159F280B");
}

// The refusal has the same code as the loader row of the table, here through the single-device
// build, and it comes before an output file exists.
TEST_F(Engine, AFlashProgrammerWithoutALoaderSetupIsRefusedInASingleDeviceFile)
{
    XcfProject project;
    XcfChain* chain = project.NewChain();
    chain->SetComm("JTAG");
    AddPseudoDevice(chain, 1, "Flash Programmer", 8, "FLASH Erase,Program,Verify")->SetFamily("");
    engine.SetProject(&project);
    EXPECT_EQ(engine.BuildSingleSVF(out.c_str(), 1, 0), CGenerateSVFDlg::kLoaderNotExpressible);
    EXPECT_FALSE(fs::exists(out));
}

} // namespace
} // namespace svftest

namespace {

// One suffix rule for the data files of every builder and of the USERCODE
// step: the last extension, in any case; anything else reads as JEDEC.
TEST(SvfDataKind, ByTheLastExtensionInAnyCase)
{
    using svfgen::DataKind;
    // Only the file name counts: "/d.isc/a" has its dot in the folder, so the file has no
    // extension and reads as JEDEC. With two extensions the last decides, so "a.isc.jed" is JEDEC
    // and "a.jed.bit" is Bit. The suffix msk shares the Rbt kind.
    const std::pair<const char*, DataKind> cases[] = {
        {"/d/u3.jed", DataKind::Jedec},     {"/d/u3.JeD", DataKind::Jedec},    {"/d/a.isc", DataKind::Isc},
        {"/d/a.IsC", DataKind::Isc},        {"/d/a.Bit", DataKind::Bit},       {"/d/a.RBT", DataKind::Rbt},
        {"/d/a.msk", DataKind::Rbt},        {"/d/a.isc.jed", DataKind::Jedec}, {"/d.isc/a", DataKind::Jedec},
        {"/d/a.jed.bit", DataKind::Bit},
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(svfgen::KindOf(path), kind) << path;
}

} // namespace
