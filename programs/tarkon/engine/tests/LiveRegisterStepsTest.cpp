// The register edits before an operation, on the "SIM" cable with the
// real configuration check and algorithm: the editors are scripted, the
// board's registers show what reached the device.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/engine/tests/LiveChainSupport.h"

namespace {

namespace fs = std::filesystem;

class LiveRegisterSteps : public enginetest::LiveChainTest {
protected:
    void SetUp() override
    {
        enginetest::LiveChainTest::SetUp();
        r.engine->SetStepDialogs(&editors);
    }
    std::string Register(const char* name) const
    {
        return nlohmann::json::parse(board->DumpState())["devices"][2]["registers"][name].get<std::string>();
    }
    // Nothing of a step is left beside the algorithm file.
    bool ReadBackLeft() const
    {
        const char* svp = u3->GetSVPFile();
        return svp != nullptr && fs::exists(engine::ReadBackPath(svp));
    }
    void Run(const char* operation)
    {
        u3->SetOperation(operation);
        r.engine->OnDownload();
    }

    enginetest::ScriptedStepDialogs editors;
};

TEST_F(LiveRegisterSteps, TheWrittenValueReachesTheRegisterAndReadsBackNextRun)
{
    struct Case {
        const char* operation;
        const char* reg;
        engine::RegisterEditor editor;
        const char* erased; // what the editor first shows
        const char* written;
        const char* status; // a CONFIG edit counts as a read: its cell stays
    };
    const Case cases[] = {
        {"Program Control Register0", "CTRL0", engine::RegisterEditor::kControlRegister0, "00000000", "1234ABCD", "PASS"},
        {"Program Control Register1", "CTRL1", engine::RegisterEditor::kControlRegister1, "00000000", "80000001", "PASS"},
        {"Program Manufacturing Register", "MFG", engine::RegisterEditor::kMfgRegisterEdit, "00000000", "0BADF00D", "PASS"},
        {"Program CONFIG Register", "CONFIG", engine::RegisterEditor::kConfigRegister, "0x00", "A5", "N/A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        editors.requests.clear();
        editors.answers = {c.written};
        Run(c.operation);
        ASSERT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
        EXPECT_EQ(r.Status(2), c.status);
        ASSERT_EQ(editors.requests.size(), 1u);
        EXPECT_EQ(editors.requests[0].editor, c.editor);
        EXPECT_EQ(editors.requests[0].mode, 2);
        EXPECT_EQ(editors.requests[0].device, "sf256");
        EXPECT_EQ(editors.requests[0].value, c.erased);
        EXPECT_FALSE(ReadBackLeft());

        // Over a power cycle the device still holds the value: the next run
        // shows it in the editor.
        board->SetPowered(false);
        board->SetPowered(true);
        editors.answers = {std::nullopt};
        Run(c.operation);
        ASSERT_EQ(editors.requests.size(), 2u);
        const std::string shown = editors.requests[1].value;
        EXPECT_EQ(shown.substr(shown.size() - std::string(c.written).size()), c.written) << r.Pane();
    }
    EXPECT_EQ(Register("CTRL0"), "1234ABCD");
    EXPECT_EQ(Register("CTRL1"), "80000001");
    EXPECT_EQ(Register("MFG"), "0BADF00D");
    EXPECT_EQ(Register("CONFIG"), "A5");
}

TEST_F(LiveRegisterSteps, ACancelledEditFailsWithoutWriting)
{
    editors.answers = {std::nullopt};
    Run("Program Control Register0");
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors);
    EXPECT_NE(r.Pane().find("\r\n\tProgram Control Register: Operation Cancelled.\r\n"), std::string::npos)
        << r.Pane();
    EXPECT_EQ(r.Status(2), "FAIL");
    EXPECT_EQ(Register("CTRL0"), "00000000");
    EXPECT_FALSE(ReadBackLeft());
}

TEST_F(LiveRegisterSteps, BelowTheStopCountACancelEndsOnlyItsRepetition)
{
    // Three repetitions, the second cancelled: the operation runs in the
    // other two only, and the device fails.
    r.view->SetRepetitions(3, 5);
    editors.answers = {std::string("00000011"), std::nullopt, std::string("00000033")};
    Run("Program Control Register0");
    EXPECT_EQ(editors.requests.size(), 3u);
    EXPECT_EQ(Register("CTRL0"), "00000033");
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors) << r.Pane();
    EXPECT_EQ(r.Count("\r\n\tProgram Control Register: Operation Cancelled.\r\n"), 1u);
}

TEST_F(LiveRegisterSteps, TheCommandLineCancelsEveryEdit)
{
    r.shell.context.g_bCommandLineMode = true;
    r.shell.context.g_bCmdChainFileInput = true;
    Run("Program CONFIG Register");
    EXPECT_TRUE(editors.requests.empty());
    EXPECT_NE(r.shell.Log().find("\r\n\tProgram CONFIG Register: Operation Cancelled.\r\n"), std::string::npos)
        << r.shell.Log();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors);
    EXPECT_EQ(Register("CONFIG"), "00");
}

// The board's values as the read displays show them.
TEST_F(LiveRegisterSteps, ReadDisplaysShowTheBoardsValues)
{
    std::string text = sim::DefaultBoardText();
    auto set = [&text](const std::string& from, const std::string& to) { text.replace(text.find(from), from.size(), to); };
    set("\"usercode\": \"0xFFFFFFFF\"", "\"usercode\": \"0x0000C0DE\"");
    set("\"name\": \"CTRL0\", \"length\": 32, \"capture\": \"0x00000000\"",
        "\"name\": \"CTRL0\", \"length\": 32, \"capture\": \"0x1234ABCD\"");
    set("\"name\": \"MFG\", \"length\": 32, \"capture\": \"0x00000000\"",
        "\"name\": \"MFG\", \"length\": 32, \"capture\": \"0x0BADF00D\"");
    std::string error;
    board = sim::SimBoard::Parse(text, "test board", error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);

    Run("Display USERCODE");
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(r.Status(2), "0x0000C0DE") << r.Pane();
    EXPECT_FALSE(ReadBackLeft());

    Run("Read Control Register0");
    ASSERT_EQ(editors.requests.size(), 1u) << r.Pane();
    EXPECT_TRUE(editors.requests[0].readBack);
    EXPECT_EQ(editors.requests[0].editor, engine::RegisterEditor::kControlRegister0);
    EXPECT_EQ(editors.requests[0].value, "1234ABCD");
    EXPECT_EQ(Register("CTRL0"), "1234ABCD") << "a read writes nothing";

    // The command line shows no editor: the value is logged.
    r.shell.context.g_bCommandLineMode = true;
    r.shell.context.g_bCmdChainFileInput = true;
    Run("Read Manufacturing Register");
    EXPECT_EQ(editors.requests.size(), 1u);
    EXPECT_NE(r.shell.Log().find("\r\n\t0BADF00D\r\n"), std::string::npos) << r.shell.Log();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded);
}

TEST_F(LiveRegisterSteps, TheDonePinIsReadFromTheCable)
{
    r.project->GetOptions()->SetDONEConnect(1);
    for (const bool done : {true, false}) {
        board->SetDone(done);
        Run("Read DONE Bit");
        EXPECT_EQ(r.Status(2), done ? "0x01" : "0x00") << r.Pane();
    }
}

// The Juvo2-type part alone on its board, whose registers hold what a scan
// leaves in them.
class LiveJuvo2Reads : public LiveRegisterSteps {
protected:
    void SetUp() override
    {
        std::ifstream in(std::string(TARKON_SOURCE_DIR) + "/sim/boards/juvo2.json", std::ios::binary);
        StartCable(std::string(std::istreambuf_iterator<char>(in), {}));
        r.engine->SetStepDialogs(&editors);
        j1 = r.Add("j2sim", 8, "Display ID");
        j1->SetFamily("BrenvokJuvo2");
        j1->SetVendor("Tarkon");
        j1->SetPackage("SIM8");
        j1->SetDeviceID(0x6A2B5EFB);
        r.project->SetVersion("18.0.2");
        r.view->RefreshView("", r.project);
    }
    nlohmann::json Registers() const { return nlohmann::json::parse(board->DumpState())["devices"][0]["registers"]; }
    XcfChainDev* j1 = nullptr;
};

TEST_F(LiveJuvo2Reads, AReadLeavesTheBoardAsItWasAndTheNextReadSeesTheSame)
{
    struct Case {
        const char* operation;
        const char* shown; // the part of the read value the editor or the log shows
    };
    const Case cases[] = {
        {"Read Manufacturing Register", "5A"},
        {"Security Read Feature Row", nullptr},
        // The editors cancelled: the reads before them are all that runs.
        {"Security Program Feature Bits", nullptr},
        {"Program Manufacturing Register", "5A"},
        {"XFLASH Read and Program UFM", nullptr},
    };
    const nlohmann::json fresh = Registers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        std::vector<std::string> values;
        for (int run = 0; run < 2; ++run) {
            editors.requests.clear();
            editors.tagBytes.clear();
            j1->SetOperation(c.operation);
            r.engine->OnDownload();
            EXPECT_EQ(Registers(), fresh) << r.Pane();
            values.push_back(!editors.requests.empty() ? editors.requests[0].value
                             : !editors.tagBytes.empty() ? editors.tagBytes[0]
                                                         : std::string());
        }
        EXPECT_FALSE(values[0].empty()) << r.Pane();
        EXPECT_EQ(values[1], values[0]);
        if (c.shown) {
            EXPECT_NE(values[0].find(c.shown), std::string::npos) << values[0];
        }
    }
}

// The same part with its feature row locked: the check before the erase
// fails with the code that asks how the row was locked, and the answer
// decides whether the row is erased.
class LiveLockedFeatureRow : public LiveJuvo2Reads {
protected:
    // Key dialogs answering from a script; each one shown is recorded.
    class Keys : public engine::KeyDialogs {
    public:
        std::optional<int> EraseFeatureRowOptions(const std::string&) override
        {
            shown.push_back("choice");
            return choice;
        }
        std::optional<engine::ProtectKeyEntry> FlashProtectKey(const std::string&, const std::string&) override
        {
            shown.push_back("protect");
            return engine::ProtectKeyEntry{"0123456789ABCDEF", 0};
        }
        std::optional<engine::EncryptionKeyEntry> EncryptionKey(const std::string&, const std::string&) override
        {
            shown.push_back("encryption");
            return std::nullopt;
        }
        std::optional<int> choice;
        std::vector<std::string> shown;
    };

    void SetUp() override
    {
        LiveJuvo2Reads::SetUp();
        LockedBoard();
        r.engine = std::make_unique<ChainEngine>(r.shell.context, *r.view, &keys);
        r.engine->SetStepDialogs(&editors);
        j1->SetOperation("Security Erase Feature Row");
    }
    void LockedBoard()
    {
        std::ifstream in(std::string(TARKON_SOURCE_DIR) + "/sim/boards/juvo2_locked.json", std::ios::binary);
        std::string error;
        board = sim::SimBoard::Parse(std::string(std::istreambuf_iterator<char>(in), {}), "juvo2_locked.json", error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
    }
    std::string FeatureRow() const { return Registers()["FEATROW"].get<std::string>(); }

    Keys keys;
};

TEST_F(LiveLockedFeatureRow, TheAnswerToTheLockQuestionDecidesTheErase)
{
    const std::string locked = FeatureRow();
    ASSERT_EQ(locked.substr(0, 2), "A5") << locked;

    struct Case {
        const char* name;
        std::optional<int> choice;
        bool ownOption; // the device has a security option before the run
        std::vector<std::string> shown;
        const char* status;
    };
    const Case cases[] = {
        // The run's own check asks first when the device has no option;
        // the locked row asks again.
        {"not locked", engine::kNoFeatureRowLock, false, {"choice", "choice"}, "PASS"},
        {"by the protection key", engine::kLockedByProtectKey, false, {"choice", "protect", "choice"}, "PASS"},
        {"cancelled", std::nullopt, true, {"choice"}, "FAIL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LockedBoard();
        ASSERT_EQ(FeatureRow(), locked);
        j1->GetDeviceOption()->SetSecurityOption(nullptr);
        if (c.ownOption)
            j1->GetDeviceOption()->NewSecurityOption();
        keys.shown.clear();
        keys.choice = c.choice;
        const std::size_t before = r.Pane().size();
        r.engine->OnDownload();
        const std::string pane = r.Pane().substr(before);
        EXPECT_EQ(keys.shown, c.shown) << pane;
        EXPECT_EQ(r.Status(0), c.status) << pane;
        const bool erased = *c.status == 'P';
        EXPECT_EQ(FeatureRow(), erased ? "00000000000000000000" : locked);
        EXPECT_EQ(pane.find("Failed the Protection Fuses checking.") != std::string::npos, !erased) << pane;
        if (c.choice == engine::kLockedByProtectKey) {
            EXPECT_STREQ(j1->GetDeviceOption()->GetSecurityOption()->GetProtectKey(), "F7B3D591E6A2C480");
        }
        if (erased) {
            // Unlocked now: the next erase asks nothing.
            keys.shown.clear();
            r.engine->OnDownload();
            EXPECT_TRUE(keys.shown.empty()) << keys.shown.front();
            EXPECT_EQ(r.Status(0), "PASS") << r.Pane();
        }
    }
}

} // namespace

namespace {

// The part's feature row locked with the flash protection key: new feature
// bits need that key. A run that finds it missing or wrong asks for it,
// keeps it in the project and runs the operation once more.
class LiveProtectKeyRetry : public LiveJuvo2Reads {
protected:
    class Keys : public engine::KeyDialogs {
    public:
        std::optional<int> EraseFeatureRowOptions(const std::string&) override { return std::nullopt; }
        std::optional<engine::ProtectKeyEntry> FlashProtectKey(const std::string&, const std::string&) override
        {
            ++asked;
            return key;
        }
        std::optional<engine::EncryptionKeyEntry> EncryptionKey(const std::string&, const std::string&) override
        {
            return std::nullopt;
        }
        std::optional<engine::ProtectKeyEntry> key;
        int asked = 0;
    };

    void SetUp() override
    {
        LiveJuvo2Reads::SetUp();
        r.engine = std::make_unique<ChainEngine>(r.shell.context, *r.view, &keys);
        r.engine->SetStepDialogs(&editors);
    }
    std::string Reg(const char* name) const { return Registers()[name].get<std::string>(); }

    Keys keys;
};

TEST_F(LiveProtectKeyRetry, TheKeyEnteredAfterTheAlgorithmAsksRunsTheOperationAgain)
{
    // The row locked with the key typed as 0000000000000001.
    j1->GetDeviceOption()->NewSecurityOption()->SetProtectKey("8000000000000000");
    j1->SetOperation("Security Program Flash Protect Key with Lock");
    r.engine->OnDownload();
    ASSERT_EQ(Reg("FRLOCK"), "02") << r.Pane();
    ASSERT_EQ(Reg("PKEY"), "8000000000000000");
    const std::string bits = Reg("FEATURE");

    struct Case {
        const char* name;
        std::optional<engine::ProtectKeyEntry> key;
        const char* status;
    };
    const Case cases[] = {
        {"cancelled", std::nullopt, "FAIL"},
        {"another key", engine::ProtectKeyEntry{"0000000000000002", 0}, "FAIL"},
        {"the key", engine::ProtectKeyEntry{"0000000000000001", 0}, "PASS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The project holds no key for the feature bits.
        j1->GetDeviceOption()->SetSecurityOption(nullptr);
        keys.key = c.key;
        keys.asked = 0;
        editors.answers = {std::string("0400")};
        j1->SetOperation("Security Program Feature Bits");
        const std::size_t questions = r.shell.ui.Texts("yesno").size();
        r.engine->OnDownload();
        const std::vector<std::string> asked = r.shell.ui.Texts("yesno");
        ASSERT_EQ(asked.size(), questions + 1) << r.Pane();
        EXPECT_EQ(asked.back(), "Would you like to enter the Flash Protect Key?");
        EXPECT_EQ(keys.asked, 1);
        EXPECT_EQ(r.Status(0), c.status) << r.Pane();
        const bool written = *c.status == 'P';
        EXPECT_EQ(Reg("FEATURE") != bits, written) << Reg("FEATURE");
        EXPECT_EQ(Reg("PKEY"), "8000000000000000") << "the check leaves the key register as it was";
        if (c.key) {
            // Kept in the project in its stored form, bits reversed.
            const SecurityOption* kept = j1->GetDeviceOption()->GetSecurityOption();
            ASSERT_NE(kept, nullptr);
            EXPECT_STREQ(kept->GetProtectKey(), written ? "8000000000000000" : "4000000000000000");
        }
    }
}

} // namespace
