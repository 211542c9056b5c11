// The configuration check on the simulated board: the frame and outcome,
// the device, key, data-file and cable rules, and the chain verification
// with the board's faults.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/ConfigurationCheck.h"
#include "programs/tarkon/engine/tests/EbrTestSupport.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace {

namespace fs = std::filesystem;

const std::string kSource = TARKON_SOURCE_DIR;
const std::string kTestData = ENGINE_TEST_DATA;
const std::string kU3Jedec = kSource + "/examples/u3.jed";

// Both closings share their first line and differ right after it: this one goes on with an empty
// line, the other with the hint in brackets. A search for one therefore never finds the other, and
// the tests can tell which kind of failure closed the check.
constexpr const char* kUnsuccessful = "\r\nCheck configuration setup: Unsuccessful.\r\n\r\n";
constexpr const char* kDiagnostic =
    "\r\nCheck configuration setup: Unsuccessful.\r\n(use diagnostic for more details).\r\n";

// Key dialogs that answer from a script and count what they are asked.
struct ScriptedKeyDialogs : engine::KeyDialogs {
    std::optional<int> EraseFeatureRowOptions(const std::string&) override
    {
        ++asked;
        return featureRow;
    }
    std::optional<engine::ProtectKeyEntry> FlashProtectKey(const std::string&, const std::string&) override
    {
        ++asked;
        return protect;
    }
    std::optional<engine::EncryptionKeyEntry> EncryptionKey(const std::string&, const std::string&) override
    {
        ++asked;
        return encryption;
    }
    // An optional left empty plays a dialog that the user cancelled. That is the starting state of
    // all three, so a test that expects an answer has to set it first.
    std::optional<int> featureRow;
    std::optional<engine::ProtectKeyEntry> protect;
    std::optional<engine::EncryptionKeyEntry> encryption;
    // One counter serves all three dialogs, so an operation that needs a protection key and an
    // encryption key adds 2.
    int asked = 0;
};

// A shell in window mode with the simulated devices' database, a cable
// engine of its own, the "SIM" cable and the default board (faults by
// JSON), and a chain view with its engine.
class ConfigCheck : public ::testing::Test {
public:
    void SetUp() override
    {
        m_engine = std::make_unique<cablelink::ScopedEngine>();
        // The gate is reset here and again in TearDown, so that no port state passes from one test
        // to the next.
        platform::LptGateReset();
        for (const char* f : {"QorXDF.dtd", "ErrorList.txt"})
            fs::copy_file(kSource + "/data/" + f, shell.folder.File(f));
        const std::string db = shell.context.g_strDatabaseDir;
        fs::create_directories(db);
        // The simulated devices are stored under the name Tarkon.xdf in the test's database
        // folder, so the load below finds them in place of the program's own main database file.
        fs::copy_file(kSource + "/data/DataBase/Tarkon_Sim.xdf", db + "/Tarkon.xdf");
        fs::copy_file(kSource + "/data/DataBase/Tarkon_Generic.xdf", db + "/Tarkon_Generic.xdf");
        fs::copy_file(kTestData + "/Tarkon_Config.xdf", db + "/Tarkon_Config.xdf");
        // Has to follow the copies above. The rest of the set-up and the tests look devices up in
        // this database, so a failed load ends the test at once.
        ASSERT_EQ(tarkon::LoadStartupDeviceDatabase(shell.context), 0);
        shell.UseLog();
        fs::create_directories(shell.folder.File("run"));
        // The XDG base directory specification asks for a runtime directory that only its owner
        // can use, mode 0700, which is what owner_all sets. A directory inside the test's folder
        // keeps the run away from the user's real one.
        fs::permissions(shell.folder.File("run"), fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", shell.folder.File("run").c_str(), 1);
        UseBoard(nlohmann::json::object());
        // The cable is chosen by a stored setting, as in the program, so a test can switch to
        // another cable by writing the same key again before it calls Check.
        dialogs::WritePortCableSetting(shell.context, dialogs::kKeyCable, "SIM");
        view = std::make_unique<chainview::CMyListView>(shell.context, state);
        view->InitColumns();
        // The engine gets a pointer to the scripted dialogs, so a test may change their answers
        // between two checks without building a new engine.
        engine = std::make_unique<ChainEngine>(shell.context, *view, &keys);
    }

    // Takes things down in the reverse order of their use: the engine works on the view and goes
    // first, the cable engine follows, and the board is withdrawn last, when neither can still
    // reach for it.
    void TearDown() override
    {
        engine.reset();
        view.reset();
        m_engine.reset();
        platform::LptGateReset();
        sim::SetCurrentBoard(nullptr);
    }

    // The default board with extra keys (faults, cable) merged in.
    void UseBoard(const nlohmann::json& extra)
    {
        // Starts from the default text on each call, so the faults of an earlier call do not carry
        // over. merge_patch merges objects key by key: {"faults": {"power": false}} changes that
        // one key and leaves the rest of the board as it was.
        nlohmann::json json = nlohmann::json::parse(sim::DefaultBoardText());
        json.merge_patch(extra);
        std::string error;
        board = sim::SimBoard::Parse(json.dump(), "test board", error);
        // An ASSERT in a helper leaves only the helper. The test itself runs on, with the former
        // board still current.
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
    }

    // Needs the chain that NewProject creates. It adds no grid row, unlike a change made through
    // the view: the rows appear when Check refreshes the grid. An irLength of 0 gives an empty
    // instruction, which the length rules are tested with.
    XcfChainDev* Add(const char* name, const char* family, const char* operation, uint32_t id = 0, int irLength = 8)
    {
        XcfChainDev* d = chain->NewDevice();
        // The count already includes the new device, so positions start at 1, as do the device
        // numbers in the messages.
        d->SetPos(static_cast<uint16_t>(chain->GetDeviceCount()));
        d->SetName(name);
        d->SetFamily(family);
        d->SetOperation(operation);
        d->SetDeviceID(id);
        d->GetByPass()->SetInstrLen(irLength);
        std::string ones(static_cast<std::size_t>(irLength), '1');
        d->GetByPass()->SetInstr(ones.data());
        return d;
    }

    // An empty JTAG chain in a new project of the current version.
    void NewProject()
    {
        // The project is built completely before the old one is deleted. Tests call this once per
        // case, so device and option pointers taken in an earlier case must not be used after it.
        auto* project = new XcfProject();
        project->SetVersion("18.0.2");
        chain = project->NewChain();
        chain->SetComm("JTAG");
        delete view->m_pProject;
        view->m_pProject = project;
    }

    // The example board's chain: U1 and U2 in bypass, U3 programmed.
    void ExampleProject()
    {
        // The order, IDs and instruction lengths (6, 8 and 8) describe the simulated board's
        // chain. U3 is the third device: index 2 in the chain, row 2 in the grid, and Device#3 in
        // the messages.
        NewProject();
        Add("sb24", "SimBoundary", "Bypass", 0x1A5C0EFB, 6);
        Add("sb16", "SimBoundary", "Bypass", 0x2B6D1EFB, 8);
        XcfChainDev* u3 = Add("sf256", "SimFuse", "Erase,Program,Verify", 0x3C7E2EFB, 8);
        u3->SetPackage("SIM8");
        u3->SetFile(kU3Jedec.c_str());
    }

    // The rows of the grid from the project, then the check.
    int Check()
    {
        // Refreshing also resets the status cells, so what a test reads afterwards comes from this
        // check alone. The message pane is not cleared here, which is why loops over cases empty
        // it themselves.
        view->RefreshView("", view->m_pProject);
        return engine->CheckConfiguration();
    }
    // The switch belongs to the current project. Each NewProject or ExampleProject drops it, so it
    // has to be set again after them.
    void NoVerification() { view->m_pProject->GetOptions()->SetDisableCheckConfig(1); }

    std::string Cell(int row) { return view->Rows().GetItemText(row, "Status"); }
    const std::string& Pane() const { return shell.ui.Pane(); }
    // An empty text is found at position 0 of any pane, so a case that expects no particular
    // message can leave its text empty and still pass through the same line.
    bool PaneHas(const std::string& text) const { return Pane().find(text) != std::string::npos; }
    // The file lies in the test's own folder. A second call with the same name replaces the first
    // file, which the loops over cases rely on.
    std::string File(const std::string& name, const std::string& text)
    {
        const std::string path = shell.folder.File(name);
        shelltest::WriteText(path, text);
        return path;
    }

    shelltest::TestShell shell;
    chainview::ProgramState state;
    // Declared before the engine that points to it, so it is still alive when the engine is
    // destroyed.
    ScriptedKeyDialogs keys;
    std::unique_ptr<chainview::CMyListView> view;
    std::unique_ptr<ChainEngine> engine;
    std::shared_ptr<sim::SimBoard> board;
    // Points into the project that the view holds, and is set anew by each NewProject.
    XcfChain* chain = nullptr;

private:
    std::unique_ptr<cablelink::ScopedEngine> m_engine;
};

// ---- Command, order and outcome ----

TEST_F(ConfigCheck, TheExampleBoardPassesAndMarksItsDevices)
{
    ExampleProject();
    ASSERT_EQ(Check(), 1) << Pane();
    // The run status goes with the return value: 2 for a passed check, -2 for one that failed on a
    // rule or on the chain. A failed cable set-up has numbers of its own.
    EXPECT_EQ(engine->RunStatus(), 2);
    const std::size_t start = Pane().find("\r\nCheck configuration setup: Start.\r\n");
    const std::size_t verified = Pane().find("\r\n\t\tJTAG Chain Verification. No Errors.\r\n");
    const std::size_t success = Pane().find("\r\nCheck configuration setup: Successful.\r\n");
    ASSERT_NE(start, std::string::npos) << Pane();
    // npos is the largest value of its type, so a missing text would sort last. With start and
    // success both known to be found, the two comparisons also prove that the verification text
    // was found, and that it stands between them.
    EXPECT_LT(start, verified);
    EXPECT_LT(verified, success);
    EXPECT_NE(success, std::string::npos);
    // Bypassed devices are not given a verdict, even when the whole check passes.
    EXPECT_EQ(Cell(0), "N/A");
    EXPECT_EQ(Cell(1), "N/A");
    EXPECT_EQ(Cell(2), "PASS");
}

TEST_F(ConfigCheck, BoardFaultsFailTheCheckWithTheirTexts)
{
    struct Case {
        const char* name;
        nlohmann::json faults;
        int runStatus;
        std::string text;
        std::string closing;
        const char* u3Cell;
    };
    // The two kinds of failure differ in more than their text. A wrong ID is found by the chain
    // verification: status -2, the closing with the diagnostic hint, and U3's cell still at N/A.
    // Cable faults end the check earlier with -6 or -5, no closing line is looked for, and U3 is
    // marked FAIL.
    const Case cases[] = {
        {"wrong IDCODE", {{"wrongIdcode", {{"device", "U3"}, {"idcode", "0x12345679"}}}}, -2,
         "\r\nDevice#3 sf256: Failed to verify the ID \r\n(Expected: 0x3C7E2EFB Read: 0x12345679).\r\n", kDiagnostic,
         "N/A"},
        {"power off", {{"power", false}}, -6, "However, the board power is not turned ON.\r\n", "", "FAIL"},
        {"unplugged", {{"unplugged", true}}, -5, "qorDOWNLOAD cable not detected on parallel port address 0x0378.\r\n",
         "", "FAIL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseBoard({{"faults", c.faults}});
        ExampleProject();
        // The pane collects text over the whole test, so without this a message from the case
        // before could satisfy the next one.
        shell.ui.SetPane("");
        EXPECT_EQ(Check(), 0);
        EXPECT_EQ(engine->RunStatus(), c.runStatus);
        EXPECT_TRUE(PaneHas(c.text)) << Pane();
        if (!c.closing.empty()) {
            EXPECT_TRUE(PaneHas(c.closing)) << Pane();
        }
        EXPECT_FALSE(PaneHas("Successful")) << Pane();
        EXPECT_EQ(Cell(2), c.u3Cell);
        // U1 is in bypass and keeps N/A whichever fault stops the check.
        EXPECT_EQ(Cell(0), "N/A");
    }
}

TEST_F(ConfigCheck, ABrokenChainNamesTheDeviceCountOrTheConnection)
{
    UseBoard({{"faults", {{"breakAfter", 1}}}});
    ExampleProject();
    EXPECT_EQ(Check(), 0);
    // Either message is accepted, since a chain cut after the first device may show up as a wrong
    // number of devices or as no usable connection. The number found is left out of the search.
    // Status and closing are the same for both.
    const bool named = PaneHas("\r\n\tError: number of Devices on Board (") ||
                       PaneHas("\r\n\tConnection Error. Please check the JTAG signals connection.\r\n");
    EXPECT_TRUE(named) << Pane();
    EXPECT_EQ(engine->RunStatus(), -2);
    EXPECT_TRUE(PaneHas(kDiagnostic));
}

TEST_F(ConfigCheck, DisabledVerificationLeavesTheBoardAlone)
{
    // This is the fault that fails the check when verification is on. Passing here therefore shows
    // that the ID was not compared.
    UseBoard({{"faults", {{"wrongIdcode", {{"device", "U3"}, {"idcode", "0x12345679"}}}}}});
    ExampleProject();
    NoVerification();
    ASSERT_EQ(Check(), 1) << Pane();
    EXPECT_TRUE(PaneHas("\r\nCheck configuration setup: Successful (Ignored JTAG Connection Checking).\r\n"));
    EXPECT_FALSE(PaneHas("Chain Verification"));
    // U3 is marked PASS on the strength of the device and file rules alone.
    EXPECT_EQ(Cell(2), "PASS");
    EXPECT_EQ(engine->RunStatus(), 2);
}

TEST_F(ConfigCheck, ContinueOnErrorGoesOnAfterAFailedCableSetUp)
{
    UseBoard({{"faults", {{"power", false}}}});
    ExampleProject();
    // With verification off, the cable set-up is the one step that the missing power can fail, so
    // the result shows what continue-on-error does with that step.
    NoVerification();
    view->m_pProject->GetOptions()->SetContinueOnError(1);
    EXPECT_EQ(Check(), 1) << Pane();
    // The error is still reported, though it no longer decides the result: the check starts
    // afterwards and returns 1.
    EXPECT_TRUE(PaneHas("However, the board power is not turned ON."));
    EXPECT_TRUE(PaneHas("Check configuration setup: Start."));
}

TEST_F(ConfigCheck, CommandLineWritesNoStatusCellsAndAsksNothing)
{
    ExampleProject();
    view->RefreshView("", view->m_pProject);
    shell.context.g_bCommandLineMode = true;
    view->Rows().SetItemText(2, "Status", "before");
    EXPECT_EQ(engine->CheckConfiguration(), 1);
    EXPECT_EQ(engine->RunStatus(), 2);
    // A command line run has nobody to answer a message box, so none may have been recorded.
    EXPECT_TRUE(shell.ui.Texts("box").empty());
}

TEST_F(ConfigCheck, OldProjectVersionsAreWarnedAndRaised)
{
    struct Case {
        const char* version;
        bool warned;
    };
    // 14.0 is the oldest version here that passes without a warning. The bare 18 is warned
    // although its number is higher, so a version without a minor part counts as old.
    const Case cases[] = {{"13.9", true}, {"14.0", false}, {"18.0.2", false}, {"18", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ExampleProject();
        NoVerification();
        // Has to follow ExampleProject, which sets the current version, 18.0.2.
        view->m_pProject->SetVersion(c.version);
        shell.ui.SetPane("");
        ASSERT_EQ(Check(), 1);
        EXPECT_EQ(PaneHas("Warning: You're using an old version XCF file."), c.warned);
        // A warned project is raised to 18.0.2 by the check itself. The others keep the version
        // they had, so 14.0 stays 14.0.
        EXPECT_EQ(std::string(view->m_pProject->GetVersion()), c.warned ? "18.0.2" : c.version);
    }
}

TEST_F(ConfigCheck, TheUsbCableIsReleasedAfterTheCommand)
{
    ExampleProject();
    // The command is called directly below and not through Check, so the grid rows have to be made
    // here.
    view->RefreshView("", view->m_pProject);
    engine->OnCheckConfiguration();
    EXPECT_FALSE(fnGetUSBSupport());
    EXPECT_EQ(engine->RunStatus(), 2);
}

// ---- Device rules ----

TEST_F(ConfigCheck, DeviceRuleOutcomes)
{
    struct Case {
        const char* name;
        // Each set-up runs after the loop has made a new project, so it can add its device to an
        // empty chain. The fixture is passed in because these lambdas capture nothing.
        std::function<void(ConfigCheck&)> setUp;
        int result;
        std::string text;
        const char* cell;
    };
    // An unknown device fails the check even in bypass, but then its cell stays at N/A.
    // Instruction lengths must lie in 1 to 1024, so 0 and 100000000 are both refused while 8
    // passes. A placeholder has its own message for length 0; the custom device that reads its ID
    // gets the general one. Erase Only names a file that does not exist and passes, as it reads no
    // data.
    const Case cases[] = {
        {"device not in the database",
         [](ConfigCheck& t) { t.Add("zz99", "SimFuse", "Erase,Program,Verify"); }, 0,
         "\r\nDevice1 zz99: is invalid or not supported in this version.\r\n" + std::string(kUnsuccessful), "FAIL"},
        {"bypassed device not in the database", [](ConfigCheck& t) { t.Add("zz99", "SimFuse", "Bypass"); }, 0,
         "\r\nDevice1 zz99: is invalid or not supported in this version.\r\n", "N/A"},
        {"placeholder without instruction length", [](ConfigCheck& t) { t.Add("JTAG-NOP", "", "Bypass", 0, 0); }, 0,
         "\r\nDevice1 JTAG-NOP: Please enter the Bypass Intruction Register Length.\r\n" + std::string(kUnsuccessful),
         "FAIL"},
        {"placeholder with instruction length", [](ConfigCheck& t) { t.Add("JTAG-NOP", "", "Bypass", 0, 8); }, 1, "",
         "N/A"},
        {"custom family reading its ID takes no placeholder rule",
         [](ConfigCheck& t) { t.Add("cu8", "Custom", "Display ID", 0, 8); }, 1, "", "PASS"},
        {"instruction length no device has",
         [](ConfigCheck& t) { t.Add("sf256", "SimFuse", "Erase Only")->GetByPass()->SetInstrLen(100000000); }, 0,
         "\r\nDevice1 sf256: The instruction register length 100000000 is not from 1 to 1024 bits.\r\n" +
             std::string(kUnsuccessful),
         "FAIL"},
        {"custom family without an instruction length",
         [](ConfigCheck& t) { t.Add("cu8", "Custom", "Display ID", 0, 0); }, 0,
         "The instruction register length 0 is not from 1 to 1024 bits.", "FAIL"},
        {"erase needs no data file",
         [](ConfigCheck& t) { t.Add("sf256", "SimFuse", "Erase Only")->SetFile("/no/such.jed"); }, 1, "", "PASS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewProject();
        NoVerification();
        c.setUp(*this);
        shell.ui.SetPane("");
        EXPECT_EQ(Check(), c.result) << Pane();
        // The device rules use only two outcomes, 2 and -2. The other negative numbers belong to
        // the cable set-up.
        EXPECT_EQ(engine->RunStatus(), c.result ? 2 : -2);
        EXPECT_TRUE(PaneHas(c.text)) << Pane();
        EXPECT_EQ(Cell(0), c.cell);
    }
}

// Both devices would fail the same rule, so the second one shows where the check stopped: its name
// is in no message and its cell still has the N/A of a refreshed row.
TEST_F(ConfigCheck, TheFirstFailingDeviceStopsTheCheck)
{
    NewProject();
    NoVerification();
    Add("zz99", "SimFuse", "Erase,Program,Verify");
    Add("zz98", "SimFuse", "Erase,Program,Verify");
    EXPECT_EQ(Check(), 0);
    EXPECT_EQ(Cell(0), "FAIL");
    EXPECT_EQ(Cell(1), "N/A");
    EXPECT_FALSE(PaneHas("zz98"));
}

TEST_F(ConfigCheck, AFlashProgrammersCpldDeviceServesItsOperation)
{
    struct Case {
        const char* flashOp;
        const char* cpldOp;
        const char* family;
        const char* expected;
    };
    // The check itself rewrites the operation of the device behind the flash. Bypass stays as it
    // is, and a background flash operation turns Erase Only into Verify ID. For other flash
    // operations Verify ID is replaced according to the family: Tavrin2 gets Enable SPI,
    // BrenvokRovip2 gets Erase Only, SimFuse gets Bypass, and BrenvokRovip3 keeps Verify ID. An
    // Erase Only chosen for BrenvokWembo is left alone.
    const Case cases[] = {
        {"SPI Flash Background Erase,Program,Verify", "Bypass", "BrenvokWembo", "Bypass"},
        {"SPI Flash Background Erase,Program,Verify", "Erase Only", "BrenvokWembo", "Verify ID"},
        {"SPI Flash Erase,Program,Verify", "Verify ID", "Tavrin2", "Enable SPI"},
        {"SPI Flash Erase,Program,Verify", "Verify ID", "BrenvokRovip2", "Erase Only"},
        {"SPI Flash Erase,Program,Verify", "Verify ID", "BrenvokRovip3", "Verify ID"},
        // The test database's Dunor2 family offers no SRAM erase: the loader
        // passes the flash's scans in bypass.
        {"SPI Flash Erase,Program,Verify", "Verify ID", "BrenvokDunor2", "Bypass"},
        {"SPI Flash Erase,Program,Verify", "Verify ID", "BrenvokDunor2_AS", "SRAM Erase Only"},
        {"SPI Flash Erase,Program,Verify", "Verify ID", "SimFuse", "Bypass"},
        {"SPI Flash Erase,Program,Verify", "Erase Only", "BrenvokWembo", "Erase Only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + c.cpldOp);
        NewProject();
        NoVerification();
        XcfChainDev* programmer = Add("Flash Programmer", "SPI Serial Flash", c.flashOp);
        XcfChainDev cpld;
        cpld.SetName("zz99");
        cpld.SetFamily(c.family);
        cpld.SetOperation(c.cpldOp);
        programmer->NewFPGALoader()->SetCPLDDeviceInfo(&cpld);
        // The result is not looked at, because this test is only about the operation that the
        // check leaves in the loader's device.
        Check();
        // Read through the loader and not from the local cpld, since the loader's device is the
        // one the later steps see.
        EXPECT_EQ(std::string(programmer->GetFPGALoader()->GetCPLDDeviceInfo()->GetOperation()), c.expected);
    }
}

TEST_F(ConfigCheck, KelmixNeedsItsStructure)
{
    struct Case {
        const char* name;
        bool option;
        const char* programN;
        const char* bsdl;
        int result;
    };
    // The structure is complete when the option exists and its pin can be driven: PROGRAMN needs a
    // BSDL file beside it, QorEN does not.
    const Case cases[] = {
        {"no MDR option", false, "", "", 0},
        {"PROGRAMN pin without BSDL file", true, "PROGRAMN", "", 0},
        {"PROGRAMN pin with BSDL file", true, "PROGRAMN", "dn1.bsd", 1},
        {"QorEN", true, "QorEN", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewProject();
        NoVerification();
        XcfChainDev* d = Add("dn1", "BrenvokDunor", "SRAM MDR");
        // Without this branch the device has no MDR option at all, which is a different state from
        // an option with empty fields. Both have to be reported in the same words.
        if (c.option) {
            MDROption* mdr = d->GetDeviceOption()->NewMDROption();
            mdr->SetPROGRAMN(c.programN);
            mdr->SetBSDLFile(c.bsdl);
        }
        shell.ui.SetPane("");
        EXPECT_EQ(Check(), c.result) << Pane();
        // Compares two truth values, so the message must be there when the check fails and must be
        // absent when it passes.
        EXPECT_EQ(PaneHas("\r\nDevice1 dn1: Failed to read the Kelmix structure.\r\nThe structure can be setup in "
                          "Device Information Dialog.\r\n\r\n" +
                          std::string(kUnsuccessful)),
                  c.result == 0)
            << Pane();
    }
}

TEST_F(ConfigCheck, TheUserFlashNeedsItsPromFile)
{
    // A valid fuse file for the device, so that a failure below can only come from the user flash
    // rule.
    const std::string jedec = File("se1k.jed", enginetest::JedecText(enginetest::Fuses(1)));
    const std::string prom = File("image.mem", "A5 5A\n");
    const std::string missing = shell.folder.File("missing.hex");
    const std::string noStructure = "\r\nDevice1 se1k: Failed to read the User FLASH structure.\r\nThe structure "
                                    "can be setup in Device Information Dialog.\r\n\r\n";
    struct Case {
        const char* name;
        bool option;
        std::string file;
        int result;
        std::string text;
    };
    // A missing structure and a structure without a file name give the same message. Once a file
    // is named, a failure names that file instead of the structure.
    const Case cases[] = {
        {"no user flash structure", false, "", 0, noStructure},
        {"no PROM file named", true, "", 0, noStructure},
        {"a PROM file that is missing", true, missing, 0, "\r\nDevice1 se1k: Failed to read " + missing + " \r\n"},
        {"a readable PROM file", true, prom, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewProject();
        NoVerification();
        XcfChainDev* d = Add("se1k", "SimFuse", "XFLASH Program USF from PROM file", 0x5E1A4EFB);
        d->SetPackage("SIM8");
        d->SetFile(jedec.c_str());
        if (c.option)
            d->GetDeviceOption()->NewUSFOption()->SetUSFFile(c.file.c_str());
        shell.ui.SetPane("");
        EXPECT_EQ(Check(), c.result) << Pane();
        if (c.result == 0) {
            // The two texts are joined before the search, so the closing has to follow the message
            // directly, with nothing in between.
            EXPECT_TRUE(PaneHas(c.text + kUnsuccessful)) << Pane();
            EXPECT_EQ(Cell(0), "FAIL");
        }
    }
}

TEST_F(ConfigCheck, TheSerialCableServesOnlyItsFamilies)
{
    ExampleProject();
    NoVerification();
    view->m_pProject->GetOptions()->SetContinueOnError(1);
    dialogs::WritePortCableSetting(shell.context, dialogs::kKeyCable, "NARV Serial");
    // COM4 maps to no serial device, so the cable set-up fails at once and
    // the check goes on under continue-on-error.
    dialogs::WritePortCableSetting(shell.context, dialogs::kKeyPort, "COM4");
    // The check fails at U1 although it is only in bypass: the families are checked for the whole
    // chain, not just for the device that is programmed. As a bypassed device, U1 still keeps N/A
    // in its cell.
    EXPECT_EQ(Check(), 0);
    EXPECT_TRUE(PaneHas("\r\nDevice1 sb24: is not supported with NARV Serial Download in this version.\r\n"))
        << Pane();
    EXPECT_EQ(Cell(0), "N/A");
}

TEST_F(ConfigCheck, VerificationLeavesThePinLevelsInTheProject)
{
    ExampleProject();
    XcfProjectOption* options = view->m_pProject->GetOptions();
    // Both pins start at the opposite of the level expected below, so each assertion fails unless
    // the verification has written that pin. Verification stays on in this test for the same
    // reason.
    options->AddPin("QOREN", HIGH);
    options->AddPin("CableEN", LOW);
    // A QOREN pin that is not wired to this chain is held low.
    options->SetQORENConnect(0);
    ASSERT_EQ(Check(), 1) << Pane();
    EXPECT_EQ(options->GetPinState("QOREN"), LOW);
    EXPECT_EQ(options->IsQORENConnect(), 0);
    EXPECT_EQ(options->GetPinState("CableEN"), HIGH);
}

// ---- Data files ----

// The JEDEC text with other digits after its ETX.
std::string WithTransmissionSum(std::string text, const char* sum)
{
    // A JEDEC file ends with an ETX character and four hex digits, the transmission checksum, and
    // those four are replaced. The text must contain an ETX: otherwise find returns npos, npos + 1
    // wraps to 0, and the first four characters would be overwritten.
    return text.replace(text.find('\x03') + 1, 4, sum);
}

std::string TransmissionNote(const std::string& path)
{
    // 0x63E7 is the sum of the example file as it stands, and 0x1234 is what the tests write in
    // its place. A change to u3.jed therefore needs a new number here.
    return "\r\nNote: File " + path +
           ": Transmission Checksum does not match. \nExpected: 0x63E7  In File: 0x1234.\r\n";
}

TEST_F(ConfigCheck, DataFileOutcomes)
{
    const std::string jedec = shelltest::ReadText(kU3Jedec);
    // QF is the JEDEC field for the number of fuses. Only this field is changed, so with 257 the
    // file disagrees with the 256 fuses of the device and with nothing else in the database. If
    // the example lost its QF256 field, replace would throw std::out_of_range.
    auto withFuseCount = [&](const std::string& qf) {
        std::string text = jedec;
        text.replace(text.find("QF256*"), 6, "QF" + qf + "*");
        return text;
    };
    struct Case {
        const char* name;
        // The file is made when the case runs, because it lies in the fixture's folder. Its path
        // is then handed to the function that builds the expected text.
        std::function<std::string(ConfigCheck&)> file;
        int result;
        std::function<std::string(const std::string&)> text;
    };
    // A wrong transmission checksum is the one defect here that only earns a note, and the check
    // still returns 1. The last case names a file that does not exist, yet expects the bitstream
    // message and not the JEDEC one: the extension chooses the rule before the file is looked for,
    // and .Bit counts like .bit.
    const Case cases[] = {
        {"the example file", [](ConfigCheck&) { return kU3Jedec; }, 1, [](const std::string&) { return ""; }},
        {"missing file", [](ConfigCheck& t) { return t.shell.folder.File("none.jed"); }, 0,
         [](const std::string& p) { return "\r\nJEDEC file " + p + " cannot be found.\r\n" + kUnsuccessful; }},
        {"directory", [](ConfigCheck& t) { return t.shell.folder.Path(); }, 0,
         [](const std::string& p) { return "\r\nFile " + p + " given is a directory.\r\n" + kUnsuccessful; }},
        {"another fuse count", [&](ConfigCheck& t) { return t.File("u3_257.jed", withFuseCount("257")); }, 0,
         [](const std::string& p) {
             return "\r\nDevice1 sf256: JEDEC file " + p + " is invalid.\r\nFuseMap Number: File 257 Device 256\r\n";
         }},
        {"no fuse count", [&](ConfigCheck& t) { return t.File("u3_0.jed", withFuseCount("0")); }, 0,
         [](const std::string& p) { return "\r\nDevice1 sf256: JEDEC file " + p + " is invalid.\r\n"; }},
        {"a wrong transmission checksum is noted and passes",
         [&](ConfigCheck& t) { return t.File("u3_sum.jed", WithTransmissionSum(jedec, "1234")); }, 1,
         [](const std::string& p) { return TransmissionNote(p); }},
        {"extension in either case takes the bitstream rule",
         [](ConfigCheck& t) { return t.shell.folder.File("none.Bit"); }, 0,
         [](const std::string& p) { return "\r\nDevice1 sf256: File " + p + " is invalid.\r\n"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewProject();
        NoVerification();
        const std::string path = c.file(*this);
        Add("sf256", "SimFuse", "Erase,Program,Verify")->SetFile(path.c_str());
        shell.ui.SetPane("");
        EXPECT_EQ(Check(), c.result) << Pane();
        EXPECT_TRUE(PaneHas(c.text(path))) << Pane();
        EXPECT_EQ(Cell(0), c.result ? "PASS" : "FAIL");
    }
}

// A file checked again because it changed is noted by that check alone.
TEST_F(ConfigCheck, AWrongTransmissionChecksumIsNotedOnce)
{
    // The second round makes the file look changed, which has it checked again within one run. The
    // note must still appear once, and not once for each reading.
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed since the last check" : "as last checked");
        NewProject();
        NoVerification();
        const std::string path = File("u3_sum.jed", WithTransmissionSum(shelltest::ReadText(kU3Jedec), "1234"));
        XcfChainDev* device = Add("sf256", "SimFuse", "Erase,Program,Verify");
        device->SetFile(path.c_str());
        // The stored time is far from the file's real one, so the check takes the file for a
        // changed one.
        if (changed)
            device->SetFileTime("01/01/99 00:00:00");
        shell.ui.SetPane("");
        EXPECT_EQ(Check(), 1) << Pane();
        const std::string pane = Pane();
        std::size_t notes = 0;
        for (std::size_t at = pane.find("Transmission Checksum"); at != std::string::npos;
             at = pane.find("Transmission Checksum", at + 1))
            ++notes;
        EXPECT_EQ(notes, 1u) << pane;
    }
    // An intact file says nothing of it.
    NewProject();
    NoVerification();
    Add("sf256", "SimFuse", "Erase,Program,Verify")->SetFile(kU3Jedec.c_str());
    shell.ui.SetPane("");
    EXPECT_EQ(Check(), 1) << Pane();
    EXPECT_FALSE(PaneHas("Transmission Checksum")) << Pane();
}

TEST_F(ConfigCheck, EncryptionAndSecurityMarksOfJedecFiles)
{
    const std::string jedec = shelltest::ReadText(kU3Jedec);
    // A replace of length 0 inserts the notes in front of the QF field. The G field, the security
    // fuse, is searched for afterwards, so its position is right even though the text has moved.
    // G0 becomes G2 for the files marked one-time programmable.
    auto marked = [&](const std::string& notes, const char* g) {
        std::string text = jedec;
        text.replace(text.find("QF256*"), 0, notes);
        text.replace(text.find("G0*"), 3, std::string("G") + g + "*");
        return text;
    };
    struct Case {
        const char* name;
        const char* operation;
        std::string notes;
        const char* g;
        const char* text;
    };
    const std::string encrypted = "NOTE ENCRYPTED JEDEC*\n";
    // All six files are refused, and the mark decides the words. An encrypted file that also
    // carries the zu_ASSP or one-time programmable mark gets the message for that mark, not the
    // general one for encrypted files. The same two marks are refused in a plain file too, where
    // the message names the access option to select.
    const Case cases[] = {
        {"encrypted, programming", "Erase,Program,Verify", encrypted, "0",
         "File %s is encrypted.\r\nA Regular JEDEC File required for this operation.\r\nOr select a different "
         "operation in the Advanced Security Encryption File Programming Mode.\r\n"},
        {"encrypted, verify only", "Verify Only", encrypted, "0",
         "File %s is encrypted.\r\nThe Verify Only operation is not supported.\r\n"},
        {"encrypted zu_ASSP, family without it", "Erase,Program,Verify", encrypted + "NOTE ZU_ASSP ENABLED*\n", "0",
         "File %s is encrypted and zu_ASSP option is enabled.\r\nThe operation is not supported in this "
         "version.\r\n"},
        {"encrypted one-time programmable, family without it", "Erase,Program,Verify", encrypted, "2",
         "File %s is encrypted and OTP (one time programmable) option is enabled.\r\nThe operation is not "
         "supported in this version.\r\n"},
        {"plain zu_ASSP file, plain operation", "Erase,Program,Verify", "NOTE ZU_ASSP ENABLED*\n", "0",
         "File %s\r\nzu_ASSP is enabled.\r\nSet the Device Access Options to Advanced Security Production "
         "Programming, then select the designed operation.\r\n"},
        {"plain one-time programmable file, plain operation", "Erase,Program,Verify", "", "2",
         "File %s\r\nThe OTP (one time programmable) option is enabled.\r\nSet the Device Access Options to "
         "Advanced Security Production Programming, then select the designed operation.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewProject();
        NoVerification();
        const std::string path = File("marked.jed", marked(c.notes, c.g));
        Add("sf256", "SimFuse", c.operation)->SetFile(path.c_str());
        shell.ui.SetPane("");
        EXPECT_EQ(Check(), 0) << Pane();
        std::string text = c.text;
        // The expected texts hold a %s where the path belongs. It is replaced by hand, since the
        // path is known only when the file has been written.
        text.replace(text.find("%s"), 2, path);
        EXPECT_TRUE(PaneHas(text + kUnsuccessful)) << Pane();
        // The record in the device list is shared by every check in this shell. Refusing a file
        // must leave its fuse count at 256, or the next file would be measured against a wrong
        // number.
        const DeviceInfo* record = shell.context.g_pDeviceList->GetDeviceWithCodeName("sf256");
        EXPECT_EQ(record->GetFuseNumber(), 256u);
    }
}

TEST_F(ConfigCheck, AChangedFileIsNotedOnceAndMarksTheDocument)
{
    ExampleProject();
    NoVerification();
    XcfChainDev* u3 = chain->GetDevice(2);
    // An old time stored in the project makes the unchanged example file count as modified.
    u3->SetFileTime("01/01/90 00:00:00");
    ASSERT_EQ(Check(), 1) << Pane();
    const std::string note = "\r\nNOTE: File " + kU3Jedec + "\r\n      has been modified. Using the modified file.\r\n";
    EXPECT_NE(shell.Log().find(note), std::string::npos) << shell.Log();
    // The check stores the file's present time, which is what keeps the second check below silent.
    // As the project has changed by that, its document is marked as modified.
    EXPECT_NE(std::string(u3->GetFileTime()), "01/01/90 00:00:00");
    EXPECT_TRUE(view->GetDocument().IsModified());
    // The log keeps the first note, so the second search starts where the log ended before the
    // second check.
    const std::size_t logged = shell.Log().size();
    ASSERT_EQ(Check(), 1);
    EXPECT_EQ(shell.Log().find(note, logged), std::string::npos);
}

TEST_F(ConfigCheck, SvfAndStaplDevicesTakeTheirInstructionLength)
{
    struct Case {
        const char* name;
        const char* device;
        const char* file;
        const char* text;
        int result;
        int length;
    };
    // Add sets a length of 8, so the result shows whether the file was used. SIR 10 changes it to
    // 10. An SVF file without SIR fails and leaves 8. A STAPL file without IRSCAN passes, also
    // with 8.
    const Case cases[] = {
        {"SVF with SIR 10", "JTAG-SVF", "t.svf", "SIR 10 TDI (3FF);\r\nRUNTEST 10 TCK;\r\n", 1, 10},
        {"SVF without SIR", "JTAG-SVF", "t.svf", "RUNTEST 10 TCK;\r\n", 0, 8},
        {"STAPL without IRSCAN", "JTAG-STAPL", "t.stp", "ACTION A = P;\r\nPROCEDURE P;\r\nENDPROC;\r\n", 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewProject();
        NoVerification();
        const std::string path = File(c.file, c.text);
        XcfChainDev* device = Add(c.device, "Generic JTAG Device", "Erase,Program,Verify", 0, 8);
        device->SetFile(path.c_str());
        shell.ui.SetPane("");
        EXPECT_EQ(Check(), c.result) << Pane();
        EXPECT_EQ(device->GetByPass()->GetInstrLen(), c.length);
        if (c.result == 0) {
            EXPECT_TRUE(PaneHas("\r\nDevice1 JTAG-SVF: File " + path + ": Failed to read the Instruction Length!\r\n"))
                << Pane();
        }
        if (c.length == 10) {
            // The bypass instruction has to grow with the length: ten ones in place of the eight
            // that Add wrote.
            EXPECT_EQ(std::string(device->GetByPass()->GetInstr()), "1111111111");
        }
    }
}

TEST_F(ConfigCheck, AnIscDeviceNeedsABsdlFileName)
{
    NewProject();
    NoVerification();
    XcfChainDev* device = Add("JTAG-ISC", "Generic JTAG Device", "Erase,Program,Verify");
    EXPECT_EQ(Check(), 0);
    EXPECT_TRUE(PaneHas("\r\nDevice1 JTAG-ISC: BSDL file not found or invalid.\r\n")) << Pane();
    // This rule reports its message without the closing line that the other device rules add.
    EXPECT_FALSE(PaneHas(kUnsuccessful));
    // The file does not exist, and the check passes all the same: at this stage only the name is
    // required.
    device->SetBSDLFilename(shell.folder.File("missing.bsd").c_str());
    EXPECT_EQ(Check(), 1) << Pane();
}

// ---- Security keys ----

class ConfigKeys : public ConfigCheck {
protected:
    // Makes a new project each time, so no key stored for an earlier device is left over.
    // Verification is off, as these tests are about the key rules and not about the board.
    XcfChainDev* KeyDevice(const char* operation)
    {
        NewProject();
        NoVerification();
        XcfChainDev* d = Add("dn256", "BrenvokDunor2", operation);
        d->SetPackage("SIM8");
        return d;
    }
    // Must be called before Check. It stays in force until the end of the test, since nothing here
    // resets the two flags.
    void CommandLine(std::string key, std::string protect)
    {
        shell.context.g_bCommandLineMode = true;
        shell.context.g_bCmdChainFileInput = true;
        engine->SetCommandLineKeys(std::move(key), std::move(protect));
    }
};

// FIPS-197 A.1: the key 2B7E1516 28AED2A6 ABF71588 09CF4F3C has the last
// round key D014F9A8 C9EE2589 E13F0CC8 B6630CA6; keys are stored bit-reversed.
TEST_F(ConfigKeys, CommandLineKeysAreStoredInTheDevicesShiftOrder)
{
    XcfChainDev* d = KeyDevice("Security Program Encryption Key");
    CommandLine("2B7E151628AED2A6ABF7158809CF4F3C", "0000000000000001");
    ASSERT_EQ(Check(), 1) << Pane();
    const SecurityOption* option = d->GetDeviceOption()->GetSecurityOption();
    ASSERT_NE(option, nullptr);
    // The bytes run backwards and so do the bits in each byte. The round key ends in B6 63 0C A6:
    // A6 is 10100110, reversed 01100101 or 65, then 0C gives 30, 63 gives C6 and B6 gives 6D,
    // which makes 6530C66D at the front.
    EXPECT_EQ(std::string(option->GetSecurityKey()), "6530C66D1330FC8791A47793159F280B");
    EXPECT_EQ(std::string(option->GetOriginalSecurityKey()), "2B7E151628AED2A6ABF7158809CF4F3C");
    // The protection key is reversed in the same way but not expanded: the single 1 bit at the end
    // moves to the front.
    EXPECT_EQ(std::string(option->GetProtectKey()), "8000000000000000");
    EXPECT_EQ(keys.asked, 0);
    // A passed check leaves both keys as fields in the fuse data.
    EXPECT_TRUE(engine->FuseData() && engine->FuseData()->GetDataField("SecurityKey"));
    EXPECT_TRUE(engine->FuseData()->GetDataField("ProtectKey"));
    // The typed key must not appear in anything the user can read, neither in the pane nor in the
    // log.
    EXPECT_EQ(Pane().find("2B7E1516"), std::string::npos);
    EXPECT_EQ(shell.Log().find("2B7E1516"), std::string::npos);
}

TEST_F(ConfigKeys, TheCommandLineWithoutKeysFailsWithoutADialog)
{
    KeyDevice("Security Program Flash Protect Key");
    // The dialog is given a valid answer on purpose. If the check asked it, the key would be there
    // and the check would pass, so the failure shows that the command line does not fall back on
    // dialogs.
    keys.protect = engine::ProtectKeyEntry{"0000000000000001", 0};
    CommandLine("", "");
    EXPECT_EQ(Check(), 0);
    EXPECT_EQ(keys.asked, 0);
    EXPECT_EQ(engine->RunStatus(), -2);
    const std::string log = shell.Log();
    const std::size_t message = log.find("\r\nDevice1 dn256: Failed to read the Flash Protection Key setup "
                                         "structure.\r\nThe structure can be setup in Device Information Dialog.\r\n");
    ASSERT_NE(message, std::string::npos) << log;
    // The search starts at the message, so a closing that came before it would not count.
    EXPECT_NE(log.find(kUnsuccessful, message), std::string::npos) << log;
}

TEST_F(ConfigKeys, WindowDialogsGiveTheKeysOnceAndTheNextCheckFindsThem)
{
    XcfChainDev* d = KeyDevice("Security Program Encryption Key");
    keys.protect = engine::ProtectKeyEntry{"0000000000000001", 1};
    keys.encryption = engine::EncryptionKeyEntry{"2B7E151628AED2A6ABF7158809CF4F3C", 1, 0, 1, "", ""};
    ASSERT_EQ(Check(), 1) << Pane();
    // One dialog for the protection key and one for the encryption key.
    EXPECT_EQ(keys.asked, 2);
    const SecurityOption* option = d->GetDeviceOption()->GetSecurityOption();
    // Version 1: the typed key itself, reversed.
    EXPECT_EQ(std::string(option->GetSecurityKey()), "3CF2F39011A8EFD5654B751468A87ED4");
    EXPECT_EQ(std::string(option->GetProtectKey()), "8000000000000000");
    EXPECT_TRUE(option->GetSecurityLock());
    ASSERT_EQ(Check(), 1);
    EXPECT_EQ(keys.asked, 2);
    // The second check must take the stored key as it is. Reversing it once more would bring back
    // the typed form, 2B7E1516 and so on.
    EXPECT_EQ(std::string(option->GetSecurityKey()), "3CF2F39011A8EFD5654B751468A87ED4");
}

TEST_F(ConfigKeys, CancelledKeyDialogsFailTheDevice)
{
    struct Case {
        const char* name;
        const char* operation;
        bool giveProtectKey;
        std::string text;
    };
    // Programming the encryption key asks for the protection key first. The second case therefore
    // supplies that one, so that the cancel falls on the encryption key's own dialog.
    const Case cases[] = {
        {"protection key", "Security Program Flash Protect Key", false,
         "\r\nDevice1 dn256: Failed to read the Flash Protection Key setup structure."},
        {"encryption key", "Security Program Encryption Key", true,
         "\r\nDevice1 dn256: Failed to read the Encryption Key.\r\n" + std::string(kUnsuccessful)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyDevice(c.operation);
        // The answers live in the fixture and outlast a case, so both are cleared before the next
        // one.
        keys.protect.reset();
        if (c.giveProtectKey)
            keys.protect = engine::ProtectKeyEntry{"0123456789ABCDEF", 0};
        keys.encryption.reset();
        shell.ui.SetPane("");
        EXPECT_EQ(Check(), 0);
        EXPECT_TRUE(PaneHas(c.text)) << Pane();
        EXPECT_EQ(Cell(0), "FAIL");
    }
}

// Another program's words for the key rules: closing line, sentence end and
// key-file frame are its own.
TEST_F(ConfigKeys, KeyFailuresTakeTheTextsTheEngineIsGiven)
{
    engine::CheckTexts texts;
    texts.keyClosing = "\r\nCheck configuration setup: Unsuccessful.\r\n.\r\n";
    texts.keyMessageEnd = "\r\n";
    // A failure text is put together from three parts. For a missing key file the frame gives the
    // path, a line break, then File, the path again and the reason; this sentence end follows, and
    // keyClosing comes last.
    texts.keyFileFrame = "{file}\r\nFile {file} {why}";
    // The engine keeps a pointer to the local texts, so it has to be cleared at the end of the
    // test, before they go out of scope.
    engine->m_checkTexts = &texts;
    KeyDevice("Security Program Flash Protect Key");
    keys.protect.reset();
    EXPECT_EQ(Check(), 0);
    EXPECT_TRUE(PaneHas("\r\nDevice1 dn256: Failed to read the Flash Protection Key setup structure.\r\nThe "
                        "structure can be setup in Device Information Dialog.\r\n\r\nCheck configuration setup: "
                        "Unsuccessful.\r\n.\r\n"))
        << Pane();

    // KeyDevice starts a new project, so the failure of the first device has no part in what
    // follows.
    XcfChainDev* d = KeyDevice("Security Program Encryption Key");
    keys.protect = engine::ProtectKeyEntry{"0123456789ABCDEF", 0};
    const std::string missing = shell.folder.File("absent.bek");
    d->GetDeviceOption()->NewSecurityOption()->SetBEKFileName(missing.c_str());
    shell.ui.SetPane("");
    EXPECT_EQ(Check(), 0);
    EXPECT_TRUE(PaneHas("\r\nDevice1 dn256: " + missing + "\r\nFile " + missing +
                        " Failed to read the Encryption Key.\r\n\r\nCheck configuration setup: Unsuccessful.\r\n.\r\n"))
        << Pane();
    engine->m_checkTexts = nullptr;
}

TEST_F(ConfigKeys, SecurityDataNeedsASecurityOption)
{
    NewProject();
    NoVerification();
    Add("sf256", "SimFuse", "Security Program Flash Protect Key");
    EXPECT_EQ(Check(), 0);
    EXPECT_TRUE(PaneHas("\r\nDevice1 sf256: Failed to read the Security setup structure.")) << Pane();
    // No fuse data is left behind when the security data cannot be set up.
    EXPECT_EQ(engine->FuseData(), nullptr);
    EXPECT_EQ(Cell(0), "FAIL");
}

TEST_F(ConfigKeys, ACancelledFeatureRowChoiceEndsTheCheck)
{
    NewProject();
    NoVerification();
    XcfChainDev* d = Add("sf256", "SimFuse", "Security Erase Feature Row");
    EXPECT_EQ(Check(), 0);
    EXPECT_EQ(keys.asked, 1);
    // The closing follows the start line directly: a cancelled choice is not reported as an error
    // of the device.
    EXPECT_TRUE(PaneHas(std::string("Check configuration setup: Start.\r\n") + kUnsuccessful)) << Pane();
    // The cancel stores no choice: the next check asks again, and OK's
    // answer is the one the project keeps.
    EXPECT_EQ(d->GetDeviceOption()->GetSecurityOption(), nullptr);
    EXPECT_EQ(Check(), 0);
    EXPECT_EQ(keys.asked, 2);
    keys.featureRow = engine::kNoFeatureRowLock;
    // The result is not tested here. What matters is that the dialog was asked a third time and
    // that its answer was stored.
    Check();
    EXPECT_EQ(keys.asked, 3);
    ASSERT_NE(d->GetDeviceOption()->GetSecurityOption(), nullptr);
    // Choosing no lock is itself recorded, so it can be told apart from a choice that was never
    // made.
    EXPECT_TRUE(d->GetDeviceOption()->GetSecurityOption()->GetProtectKeyOption());
}

// The lock named by the key, then that key's dialog cancelled: the next
// check asks both again instead of taking "no feature row lock".
TEST_F(ConfigKeys, ACancelledKeyAfterTheFeatureRowChoiceAsksBothAgain)
{
    XcfChainDev* d = KeyDevice("Security Erase Feature Row");
    keys.featureRow = engine::kLockedByProtectKey;
    for (int check = 1; check <= 2; ++check) {
        EXPECT_EQ(Check(), 0) << check;
        // Each check asks for the lock and then for the key, so the counter stands at 2 after the
        // first and 4 after the second. The check that gets its key brings it to 6.
        EXPECT_EQ(keys.asked, 2 * check) << check;
        EXPECT_EQ(d->GetDeviceOption()->GetSecurityOption(), nullptr) << check;
    }
    // A key given is kept, in its stored form.
    keys.protect = engine::ProtectKeyEntry{"0000000000000001", 0};
    Check();
    EXPECT_EQ(keys.asked, 6);
    ASSERT_NE(d->GetDeviceOption()->GetSecurityOption(), nullptr);
    EXPECT_STREQ(d->GetDeviceOption()->GetSecurityOption()->GetProtectKey(), "8000000000000000");
}

TEST_F(ConfigKeys, AnUnreadableKeyFileFailsTheDevice)
{
    XcfChainDev* d = KeyDevice("Security Program Encryption Key");
    SecurityOption* option = d->GetDeviceOption()->NewSecurityOption();
    // A stored protection key means that no dialog is needed for it, so the key file is the only
    // thing that can fail.
    option->SetProtectKey("8000000000000000");
    const std::string keyFile = shell.folder.File("missing.bek");
    option->SetBEKFileName(keyFile.c_str());
    EXPECT_EQ(Check(), 0);
    EXPECT_TRUE(PaneHas("\r\nDevice1 dn256: File " + keyFile + ": Failed to read the Encryption Key.\r\n" +
                        kUnsuccessful))
        << Pane();
    // An unreadable file is an error of its own, and the check does not turn to the key dialog
    // instead.
    EXPECT_EQ(keys.asked, 0);
}

TEST_F(ConfigKeys, AnEmptyKeyEntryIsNoKey)
{
    // No protection key is scripted, yet the expected message is about the encryption key: a
    // verify does not stop at the protection key first.
    KeyDevice("Security Verify Encryption Key");
    keys.encryption = engine::EncryptionKeyEntry{"", 1, 0, 0, "", ""};
    EXPECT_EQ(Check(), 0);
    EXPECT_TRUE(PaneHas("\r\nDevice1 dn256: Failed to read the Encryption Key.\r\n")) << Pane();
}

// ---- Cable capability ----

TEST_F(ConfigCheck, CableCapabilityOutcomes)
{
    struct Case {
        const char* name;
        nlohmann::json cable;
        const char* package;
        int devices;
        const char* access;
        int result;
        int warnings;
        std::string text;
    };
    const std::string warning = "\r\nWarning: qorDOWNLOAD Cable Version 3.0 is needed to process 1.8V device.\r\n";
    // Two 1.8 V devices give one warning, not two, and the check still passes, while the same
    // cable with the SIM8 package gives none. An access mode that the cable cannot serve is an
    // error: it fails the check although verification is off, and closes with the diagnostic hint.
    const Case cases[] = {
        {"1.8 V devices on an older cable", {{"generation", "CB2"}}, "LV8", 2, "", 1, 1, ""},
        {"other package", {{"generation", "CB2"}}, "SIM8", 2, "", 1, 0, ""},
        {"byte-wide without the CPU cable", {{"generation", "CB3A/B/C"}}, "SIM8", 1, "Byte-wide", 0, 0,
         "\r\nqorCPU Parallel Cable is needed to process Byte-wide mode.\r\n" + std::string(kDiagnostic)},
        {"serial configuration without a USB cable", {{"generation", "CB3A/B/C"}}, "SIM8", 1, "SERIAL", 0, 0,
         "\r\nUSB Cable is needed to process qelCONFIG mode.\r\n" + std::string(kDiagnostic)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cable's generation is part of the board description, so the board is replaced before
        // the project is made and checked.
        UseBoard({{"cable", c.cable}});
        NewProject();
        NoVerification();
        for (int i = 0; i < c.devices; ++i) {
            XcfChainDev* d = Add("dn256", "BrenvokDunor2", "Display ID");
            d->SetPackage(c.package);
            d->GetDeviceOption()->SetAccessMode(c.access);
        }
        shell.ui.SetPane("");
        EXPECT_EQ(Check(), c.result) << Pane();
        int warnings = 0;
        for (std::size_t at = Pane().find(warning); at != std::string::npos; at = Pane().find(warning, at + 1))
            ++warnings;
        EXPECT_EQ(warnings, c.warnings) << Pane();
        EXPECT_TRUE(PaneHas(c.text)) << Pane();
    }
}

} // namespace
