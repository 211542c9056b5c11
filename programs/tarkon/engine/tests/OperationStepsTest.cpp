#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/BByteBuffer.h"
#include "cable/CableLink.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceRegisterLists.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/engine/tests/OperationTestSupport.h"
#include "programs/tarkon/shell/data/KeyForm.h"
#include "rules/OperationRules.h"

namespace {

namespace fs = std::filesystem;
using enginetest::StepShell;
using enginetest::FieldHex;

constexpr const char* kProcessFailed = "\r\n\t\tProcess Operation Failed.\r\n";
constexpr const char* kNoErrors = "\r\n\tOperation Done. No errors.\r\n";

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(OperationPaths, ReadBackFileTakesTheAlgorithmFilesName)
{
    struct Case {
        const char* path;
        const char* base;
    };
    const Case cases[] = {
        {"/w/dev3.svp", "/w/dev3"},
        {"/w/top.final.jed", "/w/top.final"},
        {"/w/dev3", "/w/dev3"},
        // a dot in a folder name is no extension
        {"/tmp/tarkon.x1/dev3", "/tmp/tarkon.x1/dev3"},
        {"dev", "dev"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::BasePath(c.path), c.base) << c.path;
    EXPECT_EQ(engine::ReadBackPath("/w/dev3.svp"), "/w/dev3.bjd");
}

TEST(OperationOutcome, SuccessEndsInTheDeviceResult)
{
    StepShell t;
    t.Operation("Erase,Program,Verify");
    const engine::OperationStep& step = t.Steps();
    EXPECT_EQ(t.board.ran, std::vector<std::string>{"Erase,Program,Verify"});
    EXPECT_EQ(step.stepResult, 0);
    EXPECT_FALSE(step.endDevice);
    EXPECT_EQ(t.Status(), "PASS");
    EXPECT_TRUE(Has(t.s.Pane(), kNoErrors));
}

TEST(OperationOutcome, FirstFailureEndsTheDeviceWithoutPostProcessing)
{
    StepShell t;
    t.Operation("Read and Save JEDEC");
    t.device->SetFile(t.s.shell.folder.File("a.jed").c_str());
    t.board.results["Read and Save JEDEC"] = {-7};
    const engine::OperationStep& step = t.Steps();
    EXPECT_EQ(step.stepResult, engine::kFailed);
    EXPECT_TRUE(step.endDevice);
    EXPECT_TRUE(step.deviceFailed);
    EXPECT_EQ(t.Status(), "FAIL");
    EXPECT_EQ(t.s.engine->Run().failedRepetitions, 1);
    EXPECT_EQ(t.s.Pane(), kProcessFailed);
    EXPECT_FALSE(fs::exists(t.s.shell.folder.File("a.jed")));
}

TEST(OperationOutcome, NarvDeviceMayBeSecuredUnlessProgramming)
{
    struct Case {
        const char* operation;
        bool secured;
    };
    for (const Case& c : {Case{"Verify Only", true}, Case{"Erase,Program,Verify", false}}) {
        StepShell t;
        t.device->SetFamily("BrenvokNarv");
        t.Operation(c.operation);
        t.board.results[c.operation] = {-7};
        t.Steps();
        EXPECT_TRUE(Has(t.s.Pane(), kProcessFailed));
        EXPECT_EQ(Has(t.s.Pane(), "\r\n\t\tThe Device could be Secured.\r\n"), c.secured) << c.operation;
    }
}

TEST(OperationOutcome, OneFailedRepetitionFailsTheDevice)
{
    StepShell t;
    t.s.engine->Run().stopOnErrorNumber = 3;
    t.Operation("Erase,Program,Verify");
    t.board.results["Erase,Program,Verify"] = {-7, 0};
    engine::OperationStep& first = t.Steps();
    EXPECT_FALSE(first.endDevice);
    EXPECT_LT(first.stepResult, 0);
    EXPECT_TRUE(first.deviceFailed);
    EXPECT_FALSE(Has(t.s.Pane(), kNoErrors));
    // The next repetition succeeds; the device stays failed.
    const engine::OperationStep& second = t.Steps();
    EXPECT_EQ(second.stepResult, 0);
    EXPECT_TRUE(second.deviceFailed);
    EXPECT_EQ(t.Status(), "FAIL");
    EXPECT_FALSE(Has(t.s.Pane(), kNoErrors));
    EXPECT_EQ(t.s.engine->Run().failedRepetitions, 1);
}

TEST(OperationRecovery, StatusRegisterBitsAndTheirValues)
{
    struct Case {
        const char* hex;
        int length;
        const char* bits;
    };
    const Case cases[] = {
        {"A50F", 16, "1111000010100101"},
        {"A50F", 12, "111100001010"},
        // an odd count of digits: 0xF below the last one
        {"A5F", 12, "111111111010"},
        // eight characters are the bits themselves
        {"10110000", 64, "10110000"},
        {"A5", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::StatusRegisterBits(c.hex, c.length), c.bits) << c.hex << " " << c.length;

    auto bit = [](const char* name, const char* kind, int index) {
        CControlStatus s;
        s.SetBitName(name);
        s.SetControl(kind);
        s.SetIndex(index);
        return s;
    };
    const std::vector<CControlStatus> list = {bit("DONE", "out", 0), bit("INIT", "InOut", 1), bit("ERR", "in", 2),
                                              bit("BUSY", "in", 9),  bit("X", "other", 3),    bit("Y", "in", 0)};
    EXPECT_EQ(engine::StatusBitValues(list, "101"), (std::vector<std::string>{"H", "L", "1", "0", "0", ""}));
    EXPECT_EQ(engine::StatusBitValues(list, ""), std::vector<std::string>(6));
}

TEST(OperationRecovery, ReinitializeOperationFollowsTheAccessMode)
{
    struct Case {
        const char* access;
        const char* operation;
        const char* secondExecutor; // the turbo path's leftovers
        const char* kestrad;
    };
    const Case cases[] = {
        {"", "Re-Initialize", "Re-Initialize", "Re-Initialize"},
        {"CPU", "PCM Re-Initialize", "PCM Re-Initialize", "PCM Re-Initialize"},
        {"SECURITY", "FLASH Re-Initialize", "FLASH Re-Initialize", "FLASH Re-Initialize"},
        {"SECKEYS", "FLASH Re-Initialize", "FLASH Re-Initialize", "Re-Initialize"},
        {"SECPRODUCT", "FLASH Re-Initialize", "FLASH Re-Initialize", "Re-Initialize"},
        {"X-SRAM", "XSRAM Re-Initialize", "XSRAM Re-Initialize", "XSRAM Re-Initialize"},
        {"I2C Interface Programming", "I2C Re-Initialize", "Re-Initialize", "Re-Initialize"},
        {"Slave SPI Interface Programming", "Slave SPI Re-Initialize", "Re-Initialize", "Re-Initialize"},
        {"ATDI", "ATDI Re-Initialize", "Re-Initialize", "Re-Initialize"},
        {"Flash", "Re-Initialize", "Re-Initialize", "Re-Initialize"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::ReinitializeOperation(c.access), c.operation) << c.access;
        EXPECT_EQ(engine::ReinitializeOperation(c.access, engine::ReinitTable::kSecondExecutor), c.secondExecutor)
            << c.access;
        EXPECT_EQ(engine::ReinitializeOperation(c.access, engine::ReinitTable::kKestrad), c.kestrad) << c.access;
    }
}

FamilyList& TestFamily()
{
    static DeviceList db;
    static FamilyList* family = db.NewFamily();
    return *family;
}

// A record with three status bits and a 16-bit boundary-scan register.
std::unique_ptr<DeviceInfo> StatusRecord()
{
    auto record = std::make_unique<DeviceInfo>(TestFamily());
    record->SetBSCANLength(16);
    std::vector<CControlStatus> bits(3);
    const char* names[] = {"DONE", "INIT", "ERR"};
    const char* kinds[] = {"out", "inout", "in"};
    for (int i = 0; i < 3; ++i) {
        bits[i].SetBitName(names[i]);
        bits[i].SetControl(kinds[i]);
        bits[i].SetIndex(i);
    }
    record->SetlistControlStatus(bits);
    return record;
}

TEST(OperationRecovery, StatusReadLogsTheBitsAndTheDeviceStillFails)
{
    StepShell t;
    auto record = StatusRecord();
    t.step.record = record.get();
    t.Operation("Erase,Program,Verify");
    t.device->GetDeviceOption()->SetReinitialize(1);
    t.device->GetDeviceOption()->SetAccessMode("FLASH");
    t.board.results["Erase,Program,Verify"] = {engine::kProgramDoneInit};
    t.board.results["FLASH Re-Initialize"] = {-3};
    t.board.effects["Read Programming Status"] = [&] {
        SvpData data;
        chainview::AddByteField(data, "BSCAN_TDO", {0xA5, 0x0E});
        enginetest::WriteFuseData(t.s.shell.folder.Path(), t.ReadBack(), &data);
    };
    const engine::OperationStep& step = t.Steps();
    EXPECT_EQ(t.board.ran, (std::vector<std::string>{"Erase,Program,Verify", "Read Programming Status",
                                                     "FLASH Re-Initialize"}));
    EXPECT_STREQ(t.device->GetDeviceOption()->GetTDOIOVector(), "A50E");
    const std::string log = t.s.shell.Log();
    // Bit 0 of 0xA50E is clear, bits 1 and 2 are set; the last entry first.
    const std::size_t err = log.find("\r\nERR (Yes=1,No=0) = 1\r\n");
    const std::size_t init = log.find("\r\nINIT (Yes=1,No=0) = H\r\n");
    const std::size_t done = log.find("\r\nDONE (Yes=1,No=0) = L\r\n");
    ASSERT_NE(err, std::string::npos) << log;
    ASSERT_NE(init, std::string::npos);
    ASSERT_NE(done, std::string::npos);
    EXPECT_LT(err, init);
    EXPECT_LT(init, done);
    EXPECT_FALSE(fs::exists(t.ReadBack()));
    EXPECT_TRUE(Has(t.s.Pane(), "\r\nDevice1 A:Re-Initialize\r\n"));
    EXPECT_TRUE(Has(t.s.Pane(), kProcessFailed));
    EXPECT_EQ(step.stepResult, engine::kFailed);
    EXPECT_TRUE(step.deviceFailed);
    EXPECT_EQ(t.Status(), "FAIL");
    EXPECT_EQ(t.s.engine->Run().failedRepetitions, 1);
}

TEST(OperationRecovery, FailedOrEmptyStatusReadStillFailsAndCounts)
{
    struct Case {
        int statusRead;
        bool withBits;
        const char* message; // "" none
    };
    const Case cases[] = {
        {-4, true, "\r\n\tRead Status: Operation Failed.\r\n"},
        {0, false, ""},
    };
    for (const Case& c : cases) {
        StepShell t;
        auto record = c.withBits ? StatusRecord() : std::make_unique<DeviceInfo>(TestFamily());
        t.step.record = record.get();
        t.Operation("Erase,Program,Verify");
        t.board.results["Erase,Program,Verify"] = {engine::kProgramDoneInit};
        t.board.results["Read Programming Status"] = {c.statusRead};
        const engine::OperationStep& step = t.Steps();
        if (*c.message) {
            EXPECT_TRUE(Has(t.s.Pane(), c.message)) << t.s.Pane();
        }
        EXPECT_FALSE(Has(t.s.shell.Log(), "(Yes=1,No=0)"));
        EXPECT_TRUE(Has(t.s.Pane(), kProcessFailed));
        EXPECT_LT(step.stepResult, 0);
        EXPECT_EQ(t.Status(), "FAIL");
        EXPECT_EQ(t.s.engine->Run().failedRepetitions, 1);
    }
}

TEST(OperationRecovery, OnlyFailedProgrammingWithTheOptionReinitializes)
{
    struct Case {
        const char* operation;
        int reinitialize;
        bool runs;
    };
    const Case cases[] = {
        {"Erase,Program,Verify", 1, true},
        {"Erase,Program,Verify", 0, false},
        {"Verify Only", 1, false},
    };
    for (const Case& c : cases) {
        StepShell t;
        t.Operation(c.operation);
        t.device->GetDeviceOption()->SetReinitialize(c.reinitialize);
        t.board.results[c.operation] = {-7};
        t.Steps();
        const bool ran = t.board.ran.size() == 2 && t.board.ran[1] == "Re-Initialize";
        EXPECT_EQ(ran, c.runs) << c.operation << " " << c.reinitialize;
        EXPECT_EQ(t.board.ran.size(), c.runs ? 2u : 1u);
    }
}

TEST(OperationRecovery, PelmorPatternMissingFailsTheDevice)
{
    StepShell t;
    DeviceInfo record(TestFamily());
    Package* package = record.GetDevicePackage()->NewPackage();
    package->SetType("PLCC44");
    package->SetINI("absent.ini");
    t.step.record = &record;
    t.device->SetVendor("Pelmor");
    t.device->SetPackage("PLCC44");
    t.device->GetDeviceOption()->SetReinitialize(1);
    t.Operation("Erase,Program,Verify");
    t.board.results["Erase,Program,Verify"] = {-7};
    const engine::OperationStep& step = t.Steps();
    EXPECT_TRUE(Has(t.s.Pane(), "\r\n\tFailed to read initialize pattern: absent.ini\r\n")) << t.s.Pane();
    EXPECT_TRUE(step.endDevice);
    EXPECT_EQ(step.stepResult, engine::kFailed);
    EXPECT_TRUE(step.deviceFailed);
    EXPECT_EQ(t.Status(), "FAIL");
    EXPECT_EQ(t.board.ran.size(), 1u);
}

// Key dialogs answering from a script.
class ScriptedKeyDialogs : public engine::KeyDialogs {
public:
    std::optional<int> EraseFeatureRowOptions(const std::string&) override { return std::nullopt; }
    std::optional<engine::ProtectKeyEntry> FlashProtectKey(const std::string&, const std::string&) override
    {
        ++shown;
        return protect;
    }
    std::optional<engine::EncryptionKeyEntry> EncryptionKey(const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    std::optional<engine::ProtectKeyEntry> protect;
    int shown = 0;
};

TEST(OperationRun, MissingProtectKeyIsAskedForAndTheOperationRunsAgain)
{
    StepShell t;
    ScriptedKeyDialogs dialogs;
    dialogs.protect = engine::ProtectKeyEntry{"0123456789ABCDEF", 1};
    t.UseDialogs(&dialogs);
    t.Operation("Erase,Program,Verify");
    t.device->GetDeviceOption()->NewSecurityOption()->SetSecurityKey("00112233445566778899AABBCCDDEEFF");
    t.board.results["Erase,Program,Verify"] = {-93, 0};
    const engine::OperationStep& step = t.Steps();
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(t.board.ran, (std::vector<std::string>{"Erase,Program,Verify", "Erase,Program,Verify"}));
    EXPECT_EQ(t.board.protectedFlags.back(), true);
    EXPECT_EQ(step.stepResult, 0);
    const SecurityOption* security = t.device->GetDeviceOption()->GetSecurityOption();
    // Stored with its 64 bits reversed; the encryption key stays.
    EXPECT_STREQ(security->GetProtectKey(), "F7B3D591E6A2C480");
    EXPECT_STREQ(security->GetSecurityKey(), "00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ(FieldHex(t.s.engine->FuseData(), "ProtectKey"), "F7B3D591E6A2C480");
    EXPECT_EQ(t.Status(), "PASS");
    // the key shows nowhere
    for (const std::string& text : {t.s.Pane(), t.s.shell.Log()})
        for (const char* key : {"0123456789ABCDEF", "F7B3D591E6A2C480"})
            EXPECT_FALSE(Has(text, key)) << key;
}

// OK on an empty field gives no key: no all-zero key is stored for later
// runs, and the operation stays failed.
TEST(OperationRun, AnEmptyProtectKeyIsNoKeyAndTheOperationFails)
{
    StepShell t;
    ScriptedKeyDialogs dialogs;
    dialogs.protect = engine::ProtectKeyEntry{"", 1};
    t.UseDialogs(&dialogs);
    t.Operation("Erase,Program,Verify");
    t.board.results["Erase,Program,Verify"] = {-93, 0};
    const engine::OperationStep& step = t.Steps();
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(t.board.ran.size(), 1u) << "no second run with a key nobody gave";
    EXPECT_LT(step.stepResult, 0);
    const SecurityOption* security = t.device->GetDeviceOption()->GetSecurityOption();
    EXPECT_TRUE(security == nullptr || security->GetProtectKey() == nullptr || *security->GetProtectKey() == '\0');
    EXPECT_EQ(t.Status(), "FAIL");
}

TEST(OperationRun, CommandLineShowsNoKeyDialogAndTheOperationFails)
{
    StepShell t;
    ScriptedKeyDialogs dialogs;
    dialogs.protect = engine::ProtectKeyEntry{"0123456789ABCDEF", 1};
    t.UseDialogs(&dialogs);
    t.s.shell.context.g_bCommandLineMode = true;
    t.s.engine->SetFuseData(std::make_unique<SvpData>(), t.device);
    t.s.engine->FuseData()->SetProtected(true);
    t.Operation("Erase,Program,Verify");
    t.board.results["Erase,Program,Verify"] = {-93};
    const engine::OperationStep& step = t.Steps();
    EXPECT_EQ(dialogs.shown, 0);
    EXPECT_EQ(t.board.ran.size(), 1u);
    EXPECT_FALSE(t.s.engine->FuseData()->GetProtected());
    EXPECT_EQ(step.stepResult, engine::kFailed);
    EXPECT_TRUE(step.deviceFailed);
}

TEST(OperationRun, AProtectKeyOptionStoresTheKeyButDoesNotRunAgain)
{
    StepShell t;
    ScriptedKeyDialogs dialogs;
    dialogs.protect = engine::ProtectKeyEntry{"A1", 0};
    t.UseDialogs(&dialogs);
    t.Operation("Erase,Program,Verify");
    t.device->GetDeviceOption()->NewSecurityOption()->SetProtectKeyOption(true);
    t.board.results["Erase,Program,Verify"] = {-93};
    t.Steps();
    EXPECT_EQ(t.board.ran.size(), 1u);
    EXPECT_STREQ(t.device->GetDeviceOption()->GetSecurityOption()->GetProtectKey(), "0000000000000085");
    EXPECT_EQ(t.Status(), "FAIL");
}

TEST(OperationRun, BackgroundI2COperationErasesTheSramFirst)
{
    struct Case {
        const char* operation;
        int erase;
        std::vector<std::string> ran;
        bool ends;
    };
    const Case cases[] = {
        {"I2C Background EPV with Flash Protect", 0, {"SRAM Erase Only", "I2C Background EPV with Flash Protect"},
         false},
        {"I2C Background EPV with Flash Protect", -5, {"SRAM Erase Only"}, true},
        {"Erase,Program,Verify", -5, {"Erase,Program,Verify"}, false},
    };
    for (const Case& c : cases) {
        StepShell t;
        t.device->GetDeviceOption()->SetAccessMode("I2C Interface Programming");
        t.Operation(c.operation);
        t.board.results["SRAM Erase Only"] = {c.erase};
        const engine::OperationStep& step = t.Steps();
        EXPECT_EQ(t.board.ran, c.ran) << c.operation;
        EXPECT_EQ(step.endDevice, c.ends) << c.operation;
        if (c.ends) {
            EXPECT_EQ(step.stepResult, -2);
            EXPECT_EQ(t.s.Pane(), "Failed the Erase the SRAM.\n");
            EXPECT_EQ(t.Status(), "FAIL");
        }
    }
    // The cable engine's I2C mode stays on after an I2C device; not for the next test.
    fnSetI2CSupport(0);
}

TEST(OperationPrepare, ProtectKeyOfADunorDeviceGoesIntoTheFuseData)
{
    StepShell t;
    t.device->SetFamily("BrenvokDunor2");
    t.Operation("Security EPV with Flash Protect");
    ASSERT_NE(IsOperationNeedFlashProtect("Security EPV with Flash Protect"), 0);
    ASSERT_EQ(IsSecurityInst("Security EPV with Flash Protect"), 0);
    SecurityOption* security = t.device->GetDeviceOption()->NewSecurityOption();
    security->SetProtectKey("0123456789abcdefFFFF");
    t.s.engine->SetFuseData(std::make_unique<SvpData>(), t.device);
    tarkon::WriteKeyField(*t.s.engine->FuseData(), "ProtectKey", 64, "11");
    t.Steps();
    EXPECT_EQ(t.board.ran, (std::vector<std::string>{"Security Check Protect Fuses", "Security EPV with Flash Protect"}));
    EXPECT_EQ(t.board.protectedFlags, (std::vector<bool>{true, true}));
    // one field of 64 bits, cut after sixteen digits
    int fields = 0;
    for (int i = 0; i < t.s.engine->FuseData()->GetDataFieldCount(); ++i)
        fields += std::string(t.s.engine->FuseData()->GetDataField(i)->GetFieldName()) == "ProtectKey";
    EXPECT_EQ(fields, 1);
    EXPECT_EQ(FieldHex(t.s.engine->FuseData(), "ProtectKey"), "0123456789ABCDEF");
}

TEST(OperationPrepare, ChecksByFamilyOperationAndAccessMode)
{
    struct Case {
        const char* family;
        const char* operation;
        const char* access;
        bool security;
        std::vector<std::string> ran;
    };
    const Case cases[] = {
        // without a security option: no key, the check still runs
        {"BrenvokDunor2", "Security EPV with Flash Protect", "", false,
         {"Security Check Protect Fuses", "Security EPV with Flash Protect"}},
        {"BrenvokDunor2", "Security EPV with Flash Protect", "Slave SPI Interface Programming", true,
         {"Slave SPI Check Protect Fuses", "Security EPV with Flash Protect"}},
        // a security operation gets the key but no check
        {"BrenvokDunor2", "Security Program Flash Protect Key", "", true, {"Security Program Flash Protect Key"}},
        {"SimFuse", "Security EPV with Flash Protect", "", true, {"Security EPV with Flash Protect"}},
        // the feature row check on any family
        {"SimFuse", "Security Erase Feature Row", "I2C Interface Programming", false,
         {"I2C Check Feature Row", "Security Erase Feature Row"}},
    };
    for (const Case& c : cases) {
        StepShell t;
        t.device->SetFamily(c.family);
        t.device->GetDeviceOption()->SetAccessMode(c.access);
        if (c.security)
            t.device->GetDeviceOption()->NewSecurityOption()->SetProtectKey("0102030405060708");
        t.Operation(c.operation);
        t.Steps();
        EXPECT_EQ(t.board.ran, c.ran) << c.family << " " << c.operation;
    }
}

TEST(OperationPrepare, ProtectedFlagOnlyWithTheKey)
{
    // Another family's operation without the key clears a flag left set.
    StepShell t;
    t.Operation("Erase,Program,Verify");
    t.s.engine->SetFuseData(std::make_unique<SvpData>(), t.device);
    t.s.engine->FuseData()->SetProtected(true);
    t.Steps();
    EXPECT_EQ(t.board.protectedFlags, std::vector<bool>{false});

    // A Dunor device without a security option keeps its flag.
    StepShell d;
    d.device->SetFamily("BrenvokDunor2");
    d.Operation("Security EPV with Flash Protect");
    d.s.engine->SetFuseData(std::make_unique<SvpData>(), d.device);
    d.s.engine->FuseData()->SetProtected(true);
    d.Steps();
    EXPECT_EQ(d.board.protectedFlags, (std::vector<bool>{true, true}));
    EXPECT_EQ(d.s.engine->FuseData()->GetDataField("ProtectKey"), nullptr);
}

TEST(OperationPrepare, FailedProtectionCheckEndsTheDeviceUncounted)
{
    StepShell t;
    t.s.shell.context.g_bCommandLineMode = true;
    t.device->SetFamily("BrenvokDunor2");
    t.Operation("Security EPV with Flash Protect");
    t.board.results["Security Check Protect Fuses"] = {-93};
    const engine::OperationStep& step = t.Steps();
    EXPECT_EQ(t.board.ran, std::vector<std::string>{"Security Check Protect Fuses"});
    EXPECT_TRUE(Has(t.s.shell.Log(), "\r\n\tFailed the Protection Fuses checking.\r\n"));
    EXPECT_TRUE(step.endDevice);
    EXPECT_TRUE(step.deviceFailed);
    EXPECT_LT(step.stepResult, 0);
    EXPECT_EQ(t.s.engine->Run().failedRepetitions, 0);
}

TEST(OperationPrepare, ProgramUsercodeGoesIntoTheFuseData)
{
    ASSERT_EQ(IsProgramInst("Program USERCODE"), 7);
    auto run = [](const char* usercode, int overrideUes, bool& copied) {
        StepShell t;
        DeviceInfo record(TestFamily());
        record.SetPhysicalUESLength(32);
        record.SetjtagLogicalUESLength(32);
        t.step.record = &record;
        t.Operation("Program USERCODE");
        t.device->GetDeviceOption()->SetUSERCODE(usercode);
        t.device->GetDeviceOption()->SetOverrideUES(overrideUes);
        auto data = std::make_unique<SvpData>();
        chainview::AddByteField(*data, "Usercode_TDI", {0, 0, 0, 0});
        t.s.engine->SetFuseData(std::move(data), t.device);
        t.Steps();
        copied = t.device->GetSvpDataStream() != nullptr;
        return FieldHex(t.s.engine->FuseData(), "Usercode_TDI");
    };
    bool copied = false;
    const std::string plain = run("1234ABCD", 0, copied);
    EXPECT_NE(plain, "00000000");
    EXPECT_TRUE(copied);
    // "0x" goes; the rest is the same code
    EXPECT_EQ(run("0x1234ABCD", 0, copied), plain);
    EXPECT_NE(run("0x0000FFFF", 0, copied), plain);
    // the data file's own UES stays, and so does an empty option
    EXPECT_EQ(run("0x1234ABCD", 1, copied), "00000000");
    EXPECT_FALSE(copied);
    EXPECT_EQ(run("", 0, copied), "00000000");
    EXPECT_FALSE(copied);
}

} // namespace
