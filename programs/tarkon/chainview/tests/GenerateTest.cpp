/*
 * Checks when the view allows its generate commands and what those commands hand to their dialogs.
 * A scripted set of dialogs takes down each opening as a plain record, and the tests compare these
 * records with the chain, the settings and the files on disk. Five commands ask to save a modified
 * chain first, and the answer decides whether nothing opens, the unsaved project is used or the
 * file is written. The CPU command instead looks up the chain's device in the database and works
 * out a mask file. Tests that need a real chain file open a changed copy of an example, so saving
 * never touches the source tree.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/tests/ReadOnlyFolder.h"
#include "chain/XcfDevOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/chainview/GeneratorDialogs.h"
#include "programs/tarkon/chainview/tests/ChainViewTestSupport.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "rules/OperationRules.h"

namespace {

namespace fs = std::filesystem;
using chainviewtest::ChainViewShell;

// What each dialog was opened with, taken while it runs.
struct Opened {
    std::string dialog;
    bool project = false;
    // True when the dialog got a project object other than the view's, which is how a test sees
    // that the command passed a duplicate.
    bool ownCopy = false;
    std::string xcfFile;
    std::string lastOperation; // of the last device of the first chain
    std::string device, dataFile, maskFile, operation;
    int fileCount = 0;
};

class ScriptedGenerators : public chainview::GeneratorDialogs {
public:
    explicit ScriptedGenerators(const XcfProject* const& viewProject) : m_view(viewProject) {}

    void GenerateSvfDialog(const XcfProject* p, const std::string& f) override { Project("svf", p, f); }
    void GenerateSspiDialog(const XcfProject* p, const std::string& f) override { Project("sspi", p, f); }
    void GenerateI2cDialog(const XcfProject* p, const std::string& f) override { Project("i2c", p, f); }
    void GenerateAteDialog(const XcfProject* p, const std::string& f) override { Project("ate", p, f); }
    // This dialog gets only a caption and a file name, so its record never has a project. The
    // caption becomes part of the recorded name, as in "tke:Generate TKE".
    void GenerateTkeSheet(const std::string& caption, const std::string& f) override
    {
        opened.push_back(Named("tke:" + caption, f));
    }
    void GenerateCpuDialog(const DeviceInfo& record, const std::string& dataFile, const std::string& maskFile,
                           const std::string& operation) override
    {
        Opened o = Named("cpu", "");
        // A null code name is recorded as an empty text, since a std::string cannot be assigned
        // from a null pointer.
        o.device = record.GetCodeName() ? record.GetCodeName() : "";
        o.dataFile = dataFile;
        o.maskFile = maskFile;
        o.operation = operation;
        opened.push_back(o);
    }
    void TkeProcessorDialog(const std::string& version, const std::string& algorithm, const std::string& data,
                            int count) override
    {
        // The three texts are folded into the recorded name with bars between them, so three empty
        // ones give "processor:||".
        Opened o = Named("processor:" + version + "|" + algorithm + "|" + data, "");
        o.fileCount = count;
        opened.push_back(o);
    }
    void OnlineAssistanceDialog(const std::string& f) override { opened.push_back(Named("assist", f)); }

    std::vector<Opened> opened;

private:
    static Opened Named(const std::string& dialog, const std::string& file)
    {
        Opened o;
        o.dialog = dialog;
        o.xcfFile = file;
        return o;
    }
    // Takes what the tests need out of the project by value and keeps no pointer to it, so the
    // record can still be read after the command has returned.
    void Project(const std::string& dialog, const XcfProject* p, const std::string& f)
    {
        Opened o = Named(dialog, f);
        o.project = p != nullptr;
        o.ownCopy = p != nullptr && p != m_view;
        // A missing project, one with no chains and one whose first chain is empty all leave the
        // last operation blank.
        if (p && p->GetChainCount() > 0) {
            const XcfChain* chain = p->GetChain(0);
            if (chain->GetDeviceCount() > 0)
                o.lastOperation = chain->GetDevice(chain->GetDeviceCount() - 1)->GetOperation();
        }
        opened.push_back(o);
    }
    const XcfProject* const& m_view;
};

struct Generate : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(c.loaded); }

    // examples/chain.xcf, over the simulated board's database, opened from
    // a copy of its own, its last device set to another operation and not
    // saved; empty when it does not open.
    std::string OpenModifiedExample(const std::string& name = "board.xcf")
    {
        const std::string source = TARKON_SOURCE_DIR;
        // Overwriting is allowed because a test may call this helper once per command. The
        // database is put in place and loaded before the chain file, so the chain's devices are
        // read against it.
        fs::copy_file(source + "/data/DataBase/Tarkon_Sim.xdf", c.shell.context.g_strDatabaseDir + "/Tarkon.xdf",
                      fs::copy_options::overwrite_existing);
        if (tarkon::LoadStartupDeviceDatabase(c.shell.context) != 0)
            return "";
        const std::string file = c.shell.folder.File(name);
        // The name may contain a subfolder, as in "media/board.xcf", which has to exist before the
        // copy.
        fs::create_directories(fs::path(file).parent_path());
        // Each call starts again from the untouched example, even when an earlier round saved its
        // change into the same file.
        fs::copy_file(source + "/examples/chain.xcf", file, fs::copy_options::overwrite_existing);
        if (c.view->LoadChainFile(file) != 0 || !c.view->m_pProject)
            return "";
        XcfChain* chain = c.view->m_pProject->GetChain(0);
        chain->GetDevice(chain->GetDeviceCount() - 1)->SetOperation("Verify Only");
        // The operation was set directly on the device, not through an edit command, so the
        // document is marked by hand; the save question depends on this flag.
        c.view->GetDocument().SetModifiedFlag(true);
        return file;
    }

    // A file that cannot be opened reads as an empty string, so callers comparing contents get a
    // mismatch and not an exception.
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Has to stay above the dialogs member: members are initialised in the order they are
    // declared, and the next one's initialiser reads the view.
    ChainViewShell c;
    ScriptedGenerators dialogs{c.view->m_pProject};
};

TEST_F(Generate, EnablingRulesFollowAccessModesInterfacesAndTheGenerateFlag)
{
    struct Case {
        const char* what;
        const char* comm;
        const char* access;
        bool canGenerate;
        bool svf, ate, tke, sspi, i2c;
    };
    // SVF follows the generate flag in these rows and ATE ignores it. A slave SPI or I2C access
    // mode turns ATE and TKE off in either kind of chain, but turns its own command on only in a
    // JTAG chain. Thus slave SPI in ZEV leaves SVF alone.
    const Case cases[] = {
        {"plain JTAG chain", "JTAG", "", true, true, true, true, false, false},
        {"generation not allowed", "JTAG", "", false, false, true, false, false, false},
        {"slave SPI in JTAG", "JTAG", "Slave SPI Interface Programming", true, true, false, false, true, false},
        {"slave SPI in ZEV", "ZEV", "Slave SPI Interface Programming", true, true, false, false, false, false},
        {"I2C in JTAG", "JTAG", "I2C Interface Programming", true, true, false, false, false, true},
        {"I2C in ZEV", "ZEV", "I2C Interface Programming", true, true, false, false, false, false},
    };
    for (const Case& k : cases) {
        // The first chain is always a plain JTAG one, and the case is set up on the last device of
        // the second. A rule that looked only at the first chain or first device would give the
        // plain answers for all cases.
        XcfProject* p = c.Project({{"JTAG", {"nx1"}}, {k.comm, {"j2-7", "nx1"}}});
        p->GetChain(1)->GetDevice(1)->GetDeviceOption()->SetAccessMode(k.access);
        c.view->m_bCanGenerate = k.canGenerate;
        EXPECT_EQ(c.view->CanGenerateSVF(), k.svf) << k.what;
        EXPECT_EQ(c.view->CanGenerateATE(), k.ate) << k.what;
        EXPECT_EQ(c.view->CanGenerateTKE(), k.tke) << k.what;
        EXPECT_EQ(c.view->CanGenerateSSPI(), k.sspi) << k.what;
        EXPECT_EQ(c.view->CanGenerateI2C(), k.i2c) << k.what;
        EXPECT_FALSE(c.view->CanGenerateCPU()) << k.what; // two chains
    }
    delete c.view->m_pProject;
    // Cleared at once after the delete, because the rules called next read this pointer to see
    // whether there is a project.
    c.view->m_pProject = nullptr;
    // The flag is on, so the missing project alone must turn all six rules off.
    c.view->m_bCanGenerate = 1;
    EXPECT_FALSE(c.view->CanGenerateSVF() || c.view->CanGenerateATE() || c.view->CanGenerateTKE() ||
                 c.view->CanGenerateSSPI() || c.view->CanGenerateI2C() || c.view->CanGenerateCPU());
}

TEST_F(Generate, TkeProcessorRuleWritesTheDefaultCableAndPortAndRefusesOthers)
{
    auto& ctx = c.shell.context;
    // Asking the rule is not free of side effects: with no cable or port set by the test, the call
    // itself writes BRENVOK and 0x0378 into the settings and then accepts them.
    EXPECT_TRUE(c.view->CanTKEProcessor());
    EXPECT_EQ(tarkon::ReadSetting(ctx, "Port and Cable Setting", "Cable"), "BRENVOK");
    EXPECT_EQ(tarkon::ReadSetting(ctx, "Port and Cable Setting", "Port"), "0x0378");

    tarkon::WriteSetting(ctx, "Port and Cable Setting", "Port", "0x0278");
    EXPECT_FALSE(c.view->CanTKEProcessor());
    tarkon::WriteSetting(ctx, "Port and Cable Setting", "Port", "0x0378");
    EXPECT_TRUE(c.view->CanTKEProcessor());
    tarkon::WriteSetting(ctx, "Port and Cable Setting", "Cable", "USB");
    // The port is emptied so that a write would show. The rule must refuse the USB cable before it
    // fills in a default port.
    tarkon::WriteSetting(ctx, "Port and Cable Setting", "Port", "");
    EXPECT_FALSE(c.view->CanTKEProcessor());
    EXPECT_EQ(tarkon::ReadSetting(ctx, "Port and Cable Setting", "Port"), "") << "a refused cable writes no port";

    // The settings are still the refused ones, yet the command opens its dialog, with empty names
    // and a count of 1.
    c.view->OnTKEProcessor(dialogs);
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].dialog, "processor:||");
    EXPECT_EQ(dialogs.opened[0].fileCount, 1);
}

// The five commands that ask before they generate, with the dialog each opens.
using GenerateCommand = void (chainview::CMyListView::*)(chainview::GeneratorDialogs&);
// The text is also the name the scripted dialogs record, so it must match exactly; the TKE entry
// therefore includes the caption.
const std::pair<const char*, GenerateCommand> kAskingCommands[] = {
    {"svf", &chainview::CMyListView::OnGenerateSVF},   {"ate", &chainview::CMyListView::OnGenerateATE},
    {"tke:Generate TKE", &chainview::CMyListView::OnGenerateTKE},
    {"sspi", &chainview::CMyListView::OnGenerateSSPI}, {"i2c", &chainview::CMyListView::OnGenerateI2C},
};

TEST_F(Generate, SaveQuestionCancelOpensNothingNoHandsOverTheUnsavedProjectYesSavesFirst)
{
    for (const auto& [name, command] : kAskingCommands) {
        // Opened afresh for each command, since the Yes at the end of a round saves the file and
        // clears the modified flag.
        const std::string file = OpenModifiedExample();
        ASSERT_FALSE(file.empty());
        const std::string before = ReadFile(file);
        dialogs.opened.clear();

        c.shell.ui.answers = {tarkon::kAnswerCancel};
        (c.view.get()->*command)(dialogs);
        EXPECT_TRUE(dialogs.opened.empty()) << name;
        EXPECT_TRUE(c.view->GetDocument().IsModified()) << name;

        c.shell.ui.answers = {tarkon::kAnswerNo};
        (c.view.get()->*command)(dialogs);
        ASSERT_EQ(dialogs.opened.size(), 1u) << name;
        EXPECT_EQ(dialogs.opened[0].dialog, name);
        EXPECT_EQ(dialogs.opened[0].xcfFile, file) << name;
        // Skipped for TKE, whose dialog gets no project. For the others, the unsaved operation in
        // a separate object shows that No passes on the chain as it stands in the window.
        if (dialogs.opened[0].project) {
            EXPECT_TRUE(dialogs.opened[0].ownCopy) << name;
            EXPECT_EQ(dialogs.opened[0].lastOperation, "Verify Only") << name;
        }
        // After No the dialog is given the file's name, but the file keeps its old contents and
        // the document stays modified.
        EXPECT_EQ(ReadFile(file), before) << name;
        EXPECT_TRUE(c.view->GetDocument().IsModified()) << name;

        c.shell.ui.answers = {tarkon::kAnswerYes};
        (c.view.get()->*command)(dialogs);
        // The list was not cleared after the No answer, so 2 means that Yes opened one more
        // dialog.
        EXPECT_EQ(dialogs.opened.size(), 2u) << name;
        EXPECT_FALSE(c.view->GetDocument().IsModified()) << name;
        EXPECT_NE(ReadFile(file).find("<Operation>Verify Only</Operation>"), std::string::npos) << name;
    }
    // Only the five commands that generate from the chain ask.
    const auto asked = c.shell.ui.Texts("yesnocancel");
    // Five commands with three answers each make 15 questions. The exact count also shows that
    // opening the example again in each round asks nothing.
    ASSERT_EQ(asked.size(), 15u);
    EXPECT_EQ(asked[0], "Save current configuration setup?");
}

// Yes to the question before generating, with a save that fails (the chain
// in a read-only folder): no generator opens on the file as it stands on
// disk, and the changes stay marked, so that closing the window still asks
// for them.
TEST_F(Generate, AYesWhoseSaveFailsOpensNoGeneratorAndKeepsTheChangesMarked)
{
    // The chain goes into a folder of its own, so that only that folder has to be made read-only.
    const std::string file = OpenModifiedExample("media/board.xcf");
    ASSERT_FALSE(file.empty());
    const std::string before = ReadFile(file);
    // Comes after the example is opened, because the helper has to create the file in this folder
    // first.
    testsupport::ReadOnlyFolder media(fs::path(file).parent_path().string());
    // Where the folder cannot be made read-only the save would succeed and the test would prove
    // nothing, so it is skipped with the reason.
    if (!media.Ready())
        GTEST_SKIP() << media.Why();
    // One opened example serves all five commands: a failed save must leave the document modified,
    // and without that the next command would have no reason to save.
    for (const auto& [name, command] : kAskingCommands) {
        c.shell.ui.answers = {tarkon::kAnswerYes};
        (c.view.get()->*command)(dialogs);
        const auto boxes = c.shell.ui.Texts("box");
        ASSERT_FALSE(boxes.empty()) << name;
        EXPECT_NE(boxes.back().find(media.Refusal()), std::string::npos) << name << ": " << boxes.back();
    }
    // Checked once after the loop, since the list gathers the openings of all five commands.
    EXPECT_TRUE(dialogs.opened.empty());
    EXPECT_TRUE(c.view->GetDocument().IsModified());
    EXPECT_EQ(ReadFile(file), before);
}

TEST_F(Generate, CommandLineModeSavesWithoutAsking)
{
    const std::string file = OpenModifiedExample();
    ASSERT_FALSE(file.empty());
    // Set after the chain is opened, so it affects only the command. No answer is queued, as the
    // question must not come up at all.
    c.shell.context.g_bCommandLineMode = true;
    c.view->OnGenerateSVF(dialogs);
    EXPECT_TRUE(c.shell.ui.Texts("yesnocancel").empty());
    EXPECT_EQ(dialogs.opened.size(), 1u);
    EXPECT_NE(ReadFile(file).find("<Operation>Verify Only</Operation>"), std::string::npos);
}

TEST_F(Generate, WithoutProjectSvfAndAteOpenEmptyTkeNothingAssistanceNoFile)
{
    // A file name left over without a project makes the commands differ: SVF passes it on as it
    // is, while ATE and the assistance dialog get an empty name.
    c.view->m_strXcfFile = "stale.xcf";
    tarkon::WriteSetting(c.shell.context, "TARKONSYS GUI", "Default XCF", "/boards/default.xcf");
    c.view->OnGenerateSVF(dialogs);
    c.view->OnGenerateATE(dialogs);
    c.view->OnGenerateTKE(dialogs);
    c.view->OnGenerateCPU(dialogs);
    c.view->OnOnlineAssistance(dialogs);
    // Five commands but three openings: TKE and CPU open nothing without a project.
    ASSERT_EQ(dialogs.opened.size(), 3u);
    EXPECT_EQ(dialogs.opened[0].dialog, "svf");
    EXPECT_FALSE(dialogs.opened[0].project);
    EXPECT_EQ(dialogs.opened[0].xcfFile, "stale.xcf");
    EXPECT_EQ(dialogs.opened[1].dialog, "ate");
    EXPECT_FALSE(dialogs.opened[1].project);
    EXPECT_EQ(dialogs.opened[1].xcfFile, "");
    EXPECT_EQ(dialogs.opened[2].dialog, "assist");
    EXPECT_EQ(dialogs.opened[2].xcfFile, "");
    EXPECT_TRUE(c.shell.ui.Texts("yesnocancel").empty());

    // With a project but no file name, the default chain file is named.
    c.Project({{"JTAG", {"nx1"}}});
    c.view->m_strXcfFile.clear();
    c.view->OnOnlineAssistance(dialogs);
    EXPECT_EQ(dialogs.opened.back().xcfFile, "/boards/default.xcf");
    c.view->m_strXcfFile = "mine.xcf";
    c.view->OnOnlineAssistance(dialogs);
    EXPECT_EQ(dialogs.opened.back().xcfFile, "mine.xcf");
}

struct GenerateCpu : Generate {
    void SetUp() override
    {
        // The base set-up comes first because it checks that the database loaded, and the lines
        // below change records in it.
        Generate::SetUp();
        DeviceList& db = *c.shell.context.g_pDeviceList;
        db.GetFamily("BrenvokRovip3")->SetXFPFile("rovip3.xfp");
        // Names the fuse map that the CPU command looks for when an FPGA device has no mask file
        // of its own.
        db.GetDeviceWithCodeName("r3-17")->GetDevicePackage()->GetPackage(0)->SetJDF("R3.JDF");
        // The same fuse map in a subfolder and in the database folder
        // itself: the folder itself is searched last.
        const std::string root = c.shell.context.g_strDatabaseDir;
        fs::create_directories(root + "/old");
        std::ofstream(root + "/old/R3.JDF") << "old";
        std::ofstream(root + "/R3.JDF") << "new";
    }
    // Replaces the view's project with one chain of one device, the shape the CPU command accepts;
    // the two-chain projects above are refused. The returned pointer belongs to that project and
    // is good until the next call replaces it.
    XcfChainDev* OneDevice(const char* name, const char* family, const char* operation)
    {
        XcfProject* p = c.Project({{"JTAG", {name}}});
        XcfChainDev* d = p->GetChain(0)->GetDevice(0);
        d->SetFamily(family);
        d->SetOperation(operation);
        d->SetFile("/designs/top.bit");
        return d;
    }
};

TEST_F(GenerateCpu, FpgaDeviceGetsItsOwnMaskOrTheFuseMapFoundLast)
{
    XcfChainDev* d = OneDevice("r3-17", "BrenvokRovip3", "Fast Program");
    EXPECT_TRUE(c.view->CanGenerateCPU());
    c.view->OnGenerateCPU(dialogs);
    // The same device is run twice: first without a mask, so the fuse map is searched for, then
    // with its own mask, which must win over the search.
    d->SetMaskFile("/designs/top.msk");
    c.view->OnGenerateCPU(dialogs);
    ASSERT_EQ(dialogs.opened.size(), 2u);
    EXPECT_EQ(dialogs.opened[0].device, "r3-17");
    EXPECT_EQ(dialogs.opened[0].dataFile, "/designs/top.bit");
    EXPECT_EQ(dialogs.opened[0].operation, "Fast Program");
    // Compared as paths, not as text, so a doubled separator in the database folder's name makes
    // no difference. The file meant is the one in the folder itself, not the copy under "old".
    EXPECT_EQ(fs::path(dialogs.opened[0].maskFile), fs::path(c.shell.context.g_strDatabaseDir) / "R3.JDF");
    EXPECT_EQ(dialogs.opened[1].maskFile, "/designs/top.msk");
    EXPECT_TRUE(c.shell.ui.Texts("yesnocancel").empty());
}

TEST_F(GenerateCpu, NoMaskForNonFpgaFamilyOrFlashOperation)
{
    // This family gets an XFP file like the FPGA family in the fixture, so that the family's kind,
    // not a missing file, accounts for the empty mask.
    c.shell.context.g_pDeviceList->GetFamily("NarvX")->SetXFPFile("narv.xfp");
    OneDevice("nx1", "NarvX", "Erase,Program,Verify");
    c.view->OnGenerateCPU(dialogs);
    XcfChainDev* d = OneDevice("r3-17", "BrenvokRovip3", "Flash Erase,Program,Verify");
    // Makes sure the operation really counts as a flash one. Otherwise the device would be a plain
    // FPGA case, and the empty mask below would be tested for the wrong reason.
    ASSERT_TRUE(IsFlashInst(d->GetOperation()));
    c.view->OnGenerateCPU(dialogs);
    ASSERT_EQ(dialogs.opened.size(), 2u);
    EXPECT_EQ(dialogs.opened[0].maskFile, "");
    EXPECT_EQ(dialogs.opened[1].maskFile, "");
}

// A chain file's FPGA device takes its record's name when read, and that
// name is what the command finds the record by.
TEST_F(GenerateCpu, FpgaDeviceShownByItsRecordsNameFindsTheRecord)
{
    // Only the display name changes; the code name stays r3-17. The chain device carries the new
    // name, so finding the record by code name alone would fail, while the dialog must still
    // receive the record with its code name.
    c.shell.context.g_pDeviceList->GetDeviceWithCodeName("r3-17")->SetName("R3 17");
    OneDevice("R3 17", "BrenvokRovip3", "Fast Program");
    c.view->OnGenerateCPU(dialogs);
    ASSERT_EQ(dialogs.opened.size(), 1u) << c.shell.ui.Texts("box").size();
    EXPECT_EQ(dialogs.opened[0].device, "r3-17");
}

TEST_F(GenerateCpu, DeviceMissingFromTheDatabaseIsReportedAndOpensNothing)
{
    OneDevice("gone-1", "BrenvokRovip3", "Fast Program");
    c.view->OnGenerateCPU(dialogs);
    EXPECT_TRUE(dialogs.opened.empty());
    const auto boxes = c.shell.ui.Texts("box");
    // Exactly one message is expected, so the failed lookup is reported once and the command stops
    // there.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Device gone-1 is not in the device database.\r\n");
}

} // namespace
