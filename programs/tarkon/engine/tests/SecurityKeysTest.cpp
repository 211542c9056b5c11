#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "base/BByteBuffer.h"
#include "chain/XcfDevOption.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/engine/tests/EngineTestSupport.h"
#include "programs/tarkon/shell/data/KeyForm.h"

namespace {

using enginetest::EngineShell;
using enginetest::FieldHex;

TEST(KeyForm, StoredFormIsTheBitReversalOfTheTypedKey)
{
    struct Case {
        const char* typed;
        std::size_t bytes;
        bool aes;
        const char* stored;
    };
    const Case cases[] = {
        // the first two digits become the last two, bits reversed
        {"A1", 8, false, "0000000000000085"},
        {"0123456789ABCDEF", 8, false, "F7B3D591E6A2C480"},
        {"0123456789abcdef0011", 8, false, "F7B3D591E6A2C480"},
        {"zz", 8, false, "0000000000000000"},
        // FIPS-197 A.1: the key and its last round key d014f9a8 c9ee2589 e13f0cc8 b6630ca6
        {"2b7e151628aed2a6abf7158809cf4f3c", 16, false, "3CF2F39011A8EFD5654B751468A87ED4"},
        {"2b7e151628aed2a6abf7158809cf4f3c", 16, true, "6530C66D1330FC8791A47793159F280B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tarkon::StoredKeyForm(c.typed, c.bytes, c.aes), c.stored) << c.typed;
}

// Key dialogs answering from a script; every dialog shown is recorded.
class ScriptedKeyDialogs : public engine::KeyDialogs {
public:
    std::optional<int> EraseFeatureRowOptions(const std::string&) override
    {
        shown.push_back("choice");
        return choice;
    }
    std::optional<engine::ProtectKeyEntry> FlashProtectKey(const std::string&, const std::string&) override
    {
        shown.push_back("protect");
        return protect;
    }
    std::optional<engine::EncryptionKeyEntry> EncryptionKey(const std::string&, const std::string&) override
    {
        shown.push_back("encryption");
        return encryption;
    }
    std::optional<int> choice;
    std::optional<engine::ProtectKeyEntry> protect;
    std::optional<engine::EncryptionKeyEntry> encryption;
    std::vector<std::string> shown;
};

class SecurityKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = std::make_unique<ChainEngine>(s.shell.context, *s.view, &dialogs);
        chain = s.Chain({"KD-1200", "KD-1200"});
        first = chain->GetDevice(0);
        second = chain->GetDevice(1);
        first->SetFamily("BrenvokDunor2");
    }
    EngineShell s;
    ScriptedKeyDialogs dialogs;
    std::unique_ptr<ChainEngine> engine;
    XcfChain* chain = nullptr;
    XcfChainDev* first = nullptr;
    XcfChainDev* second = nullptr;
};

TEST_F(SecurityKeys, ProtectKeyChoiceStoresTheKeyAndWritesItsField)
{
    dialogs.choice = engine::kLockedByProtectKey;
    dialogs.protect = engine::ProtectKeyEntry{"0123456789ABCDEF", 1};
    EXPECT_EQ(engine->PrepareSecurityKeys(first, -91), 0);
    const SecurityOption* option = first->GetDeviceOption()->GetSecurityOption();
    ASSERT_NE(option, nullptr);
    EXPECT_STREQ(option->GetProtectKey(), "F7B3D591E6A2C480");
    EXPECT_EQ(FieldHex(engine->FuseData(), "ProtectKey"), "F7B3D591E6A2C480");
    EXPECT_TRUE(engine->FuseData()->GetProtected());
}

TEST_F(SecurityKeys, ProtectKeyChoiceWithAKeyAlreadyStoredAsksNothing)
{
    first->GetDeviceOption()->NewSecurityOption()->SetProtectKey("00000000000000FF");
    dialogs.choice = engine::kLockedByProtectKey;
    EXPECT_EQ(engine->PrepareSecurityKeys(first, -91), 0);
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"choice"});
}

TEST_F(SecurityKeys, NoLockChoiceChangesNothing)
{
    dialogs.choice = engine::kNoFeatureRowLock;
    EXPECT_EQ(engine->PrepareSecurityKeys(first, -91), 0);
    EXPECT_EQ(first->GetDeviceOption()->GetSecurityOption(), nullptr);
    EXPECT_EQ(engine->FuseData(), nullptr);
}

TEST_F(SecurityKeys, DunorKeyOfVersionZeroIsStoredAsItsLastRoundKey)
{
    dialogs.choice = engine::kLockedByEncryptionKey;
    engine::EncryptionKeyEntry entry;
    entry.key = "2b7e151628aed2a6abf7158809cf4f3c";
    entry.lock = 1;
    dialogs.encryption = entry;
    EXPECT_EQ(engine->PrepareSecurityKeys(first, -91), 0);
    const SecurityOption* option = first->GetDeviceOption()->GetSecurityOption();
    EXPECT_STREQ(option->GetSecurityKey(), "6530C66D1330FC8791A47793159F280B");
    EXPECT_STREQ(option->GetOriginalSecurityKey(), "2b7e151628aed2a6abf7158809cf4f3c");
    EXPECT_TRUE(option->GetSecurityLock());
    EXPECT_EQ(FieldHex(engine->FuseData(), "SecurityKey"), "6530C66D1330FC8791A47793159F280B");

    // version 1, or another family: the typed key bit-reversed
    entry.version = 1;
    dialogs.encryption = entry;
    EXPECT_EQ(engine->PrepareSecurityKeys(first, -94), 0);
    EXPECT_STREQ(option->GetSecurityKey(), "3CF2F39011A8EFD5654B751468A87ED4");
}

TEST_F(SecurityKeys, RefusalsAndCancelsFailWithoutAsking)
{
    // -92 in slave SPI mode: refused before any key dialog
    first->GetDeviceOption()->SetAccessMode("Slave SPI Interface Programming");
    EXPECT_EQ(engine->PrepareSecurityKeys(first, -92), engine::kFailed);
    EXPECT_NE(s.Pane().find("The operation is not supported in Slave SPI mode.\r\nPlease select the JTAG Mode.\r\n"),
              std::string::npos);
    // No to the question
    s.shell.ui.answers = {0};
    EXPECT_EQ(engine->PrepareSecurityKeys(second, -93), engine::kFailed);
    // a cancelled dialog, an empty key, an unknown code
    EXPECT_EQ(engine->PrepareSecurityKeys(second, -93), engine::kFailed);
    dialogs.protect = engine::ProtectKeyEntry{"", 0};
    EXPECT_EQ(engine->PrepareSecurityKeys(second, -93), engine::kFailed);
    EXPECT_EQ(engine->PrepareSecurityKeys(second, -95), engine::kFailed);
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"protect", "protect"}));
}

// OK on an empty field is no key: nothing is stored that a later run
// could take for one.
TEST_F(SecurityKeys, AnEmptyKeyIsNoKeyAndLeavesNothingStored)
{
    dialogs.protect = engine::ProtectKeyEntry{"", 1};
    dialogs.encryption = engine::EncryptionKeyEntry{"", 0, 0, 0, "", ""};
    dialogs.choice = engine::kLockedByProtectKey;
    EXPECT_EQ(engine->PrepareSecurityKeys(first, -91), engine::kFailed);
    dialogs.choice = engine::kLockedByEncryptionKey;
    EXPECT_EQ(engine->PrepareSecurityKeys(second, -91), engine::kFailed);
    EXPECT_EQ(engine->PrepareSecurityKeys(second, -94), engine::kFailed);
    for (XcfChainDev* device : {first, second}) {
        const SecurityOption* option = device->GetDeviceOption()->GetSecurityOption();
        ASSERT_NE(option, nullptr);
        EXPECT_TRUE(option->GetProtectKey() == nullptr || *option->GetProtectKey() == '\0')
            << option->GetProtectKey();
        EXPECT_TRUE(option->GetSecurityKey() == nullptr || *option->GetSecurityKey() == '\0')
            << option->GetSecurityKey();
    }
    EXPECT_TRUE(engine->FuseData() == nullptr || engine->FuseData()->GetDataField("SecurityKey") == nullptr);
    // The key step then finds no key and ends the device with its message.
    dialogs.shown.clear();
    EXPECT_EQ(engine->SecurityKeyStep(second, "Security Program Encryption Key"), engine::kEndDevice);
    EXPECT_NE(s.Pane().find("Failed the Encryption Fuses checking."), std::string::npos) << s.Pane();
}

TEST_F(SecurityKeys, CommandLineModeShowsNoKeyDialog)
{
    s.shell.context.g_bCommandLineMode = true;
    dialogs.encryption = engine::EncryptionKeyEntry{"11", 0, 0, 0, "", ""};
    EXPECT_EQ(engine->PrepareSecurityKeys(first, -94), engine::kFailed);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(s.shell.ui.Texts("yesno").empty());
}

// A recording processor: the operations asked for, each ending with result.
class RecordingSessions : public engine::AlgorithmSessions {
public:
    class Session : public engine::AlgorithmSession {
    public:
        explicit Session(RecordingSessions& owner) : m_owner(owner) {}
        int Load(const std::string&, const std::string& file) override
        {
            m_owner.calls.push_back("load " + file);
            return 0;
        }
        void SetData(SvpData*, bool) override {}
        void InitState(int, std::optional<int>, int) override {}
        int Execute(const std::string& operation, int) override
        {
            m_owner.calls.push_back(operation);
            return m_owner.result;
        }
        void WrapState(int) override {}
        int ReturnCode() const override { return 0; }
        std::string LastError() const override { return ""; }

    private:
        RecordingSessions& m_owner;
    };
    std::unique_ptr<engine::AlgorithmSession> Make() override { return std::make_unique<Session>(*this); }
    std::vector<std::string> calls;
    int result = 0;
};

TEST_F(SecurityKeys, ProgrammingTheProtectKeyRunsItsOperationAndReportsIt)
{
    RecordingSessions sessions;
    engine->SetAlgorithmSessions(&sessions);
    first->SetSVPFile("/work/KD-12000.svp");
    first->SetOperation("Erase,Program,Verify");
    first->GetDeviceOption()->NewSecurityOption()->SetSecurityKey("FFFF");
    dialogs.protect = engine::ProtectKeyEntry{"A1", 0};
    EXPECT_EQ(engine->PrepareSecurityKeys(first, -92), 0);
    EXPECT_EQ(sessions.calls,
              (std::vector<std::string>{"load /work/KD-12000.svp", "Security Program Flash Protect Key Only"}));
    // the new option replaced the device's earlier settings
    EXPECT_STREQ(first->GetDeviceOption()->GetSecurityOption()->GetSecurityKey(), "");
    std::vector<std::string> waits;
    for (const auto& e : s.shell.ui.Events())
        if (e.kind == "wait" || e.kind == "stopwait")
            waits.push_back(e.kind);
    EXPECT_EQ(waits, (std::vector<std::string>{"stopwait", "wait", "stopwait"}));
    EXPECT_NE(s.Pane().find("\r\nDevice1 KD-1200: Security Program Flash Protect Key Only\r\n"
                            "\r\n\tOperation Done. No errors.\r\n\r\nDevice1 KD-1200: Erase,Program,Verify\r\n"),
              std::string::npos);

    sessions.result = -11;
    EXPECT_EQ(engine->PrepareSecurityKeys(first, -92), -11);
    EXPECT_NE(s.Pane().find("\r\n\tOperation Done.\r\nThere are errors (see log file for more details).\r\n"),
              std::string::npos);
}

// The security key step before an operation that uses the key.
TEST_F(SecurityKeys, KeyStepChecksTheKeysAndWritesTheCurrentDevicesKey)
{
    const std::string op = "Security Program Encryption Key";
    // no security option: passes untouched
    EXPECT_EQ(engine->SecurityKeyStep(first, op), 0);
    EXPECT_EQ(engine->FuseData(), nullptr);

    // both keys empty, no protect-key option: the device ends
    SecurityOption* one = first->GetDeviceOption()->NewSecurityOption();
    EXPECT_EQ(engine->SecurityKeyStep(first, op), engine::kEndDevice);
    EXPECT_NE(s.Pane().find("\r\n\tFailed the Encryption Fuses checking.\r\n"), std::string::npos);
    one->SetProtectKeyOption(true);
    EXPECT_EQ(engine->SecurityKeyStep(first, op), 0);
    EXPECT_EQ(engine->FuseData()->GetDataField("SecurityKey"), nullptr);

    // an 8-digit key fills the first 4 bytes
    one->SetSecurityKey("89ABCDEF");
    EXPECT_EQ(engine->SecurityKeyStep(first, op), 0);
    EXPECT_EQ(FieldHex(engine->FuseData(), "SecurityKey"), "89ABCDEF000000000000000000000000");

    // the next device, with no data file read, never gets the first one's key
    second->GetDeviceOption()->NewSecurityOption()->SetSecurityKey("11");
    EXPECT_EQ(engine->SecurityKeyStep(second, op), 0);
    EXPECT_EQ(FieldHex(engine->FuseData(), "SecurityKey"), "11000000000000000000000000000000");
    second->GetDeviceOption()->GetSecurityOption()->SetSecurityKey("");
    second->GetDeviceOption()->GetSecurityOption()->SetProtectKey("01");
    first->GetDeviceOption()->GetSecurityOption()->SetSecurityKey("22");
    EXPECT_EQ(engine->SecurityKeyStep(first, op), 0);
    EXPECT_EQ(engine->SecurityKeyStep(second, op), 0);
    EXPECT_EQ(engine->FuseData()->GetDataField("SecurityKey"), nullptr);

    // reading security data skips the step
    EXPECT_EQ(engine->SecurityKeyStep(first, "Security Read Encryption Key"), 0);
}

TEST_F(SecurityKeys, KeyFieldOfTheDevicesOwnDataFileStays)
{
    auto data = std::make_unique<SvpData>();
    ASSERT_TRUE(tarkon::WriteKeyField(*data, "SecurityKey", 128, "AB"));
    engine->SetFuseData(std::move(data), first);
    first->GetDeviceOption()->NewSecurityOption()->SetSecurityKey("CD");
    EXPECT_EQ(engine->SecurityKeyStep(first, "Security Program Encryption Key"), 0);
    EXPECT_EQ(FieldHex(engine->FuseData(), "SecurityKey"), "AB000000000000000000000000000000");
}

} // namespace
