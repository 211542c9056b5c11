#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/cablescan/CChainScanner.h"
#include "programs/tarkon/cablescan/tests/BoardTestSupport.h"
#include "sim/SimDevice.h"
#include "sim/SimLegacyChain.h"

namespace {

using dialogstest::BoardTest;

class ChainScanTest : public BoardTest {
protected:
    // Scans the board into a fresh project and lists it from the TDI side,
    // as the AutoScan commands do.
    int Scan(int option = 0)
    {
        project = std::make_unique<XcfProject>();
        CChainScanner scanner(shell.context);
        EXPECT_EQ(scanner.InitCable(), 0);
        scanner.m_nScanOption = option;
        const int result = scanner.ScanBoard(project.get(), false, false);
        for (int c = 0; c < project->GetChainCount(); ++c)
            project->GetChain(c)->FlipDeviceOrder();
        return result;
    }

    // Verifies chain 0 of the project on the board as the configuration
    // check does.
    int Verify(int* failIndex)
    {
        CChainScanner scanner(shell.context);
        scanner.InitCable();
        XcfChain* chain = project->GetChain(0);
        scanner.MoveToIDState(project.get(), chain, false, true, false, false);
        return scanner.VerifyChain(project.get(), chain, failIndex);
    }

    std::string Messages() { return shell.ui.Pane() + shell.Console(); }

    XcfChainDev* Device(int index) { return project->GetChain(0)->GetDevice(index); }

    std::unique_ptr<XcfProject> project;
};

TEST_F(ChainScanTest, DefaultBoardScansIntoThreeNamedRecords)
{
    ASSERT_EQ(Scan(), kScanOk);
    ASSERT_EQ(project->GetChainCount(), 1);
    XcfChain* chain = project->GetChain(0);
    EXPECT_STREQ(chain->GetComm(), "JTAG");
    ASSERT_EQ(chain->GetDeviceCount(), 3);
    struct Expect {
        const char* name;
        uint32_t id;
        int irLength;
        const char* bypass;
        const char* package;
    };
    const Expect expected[] = {
        {"sl64", 0x1A5C0EFB, 6, "111111", "SIM6"},
        {"sl128", 0x2B6D1EFB, 8, "11111111", "SIM8"},
        {"sf256", 0x3C7E2EFB, 8, "11111111", "SIM8"},
    };
    for (int i = 0; i < 3; ++i) {
        XcfChainDev* d = chain->GetDevice(i);
        EXPECT_STREQ(d->GetName(), expected[i].name) << i;
        EXPECT_EQ(d->GetDeviceID(), expected[i].id) << i;
        EXPECT_EQ(d->GetByPass()->GetInstrLen(), expected[i].irLength) << i;
        EXPECT_STREQ(d->GetByPass()->GetInstr(), expected[i].bypass) << i;
        EXPECT_STREQ(d->GetPackage(), expected[i].package) << i;
        EXPECT_STREQ(d->GetOperation(), "Erase,Program,Verify") << i;
        EXPECT_STREQ(d->GetComm(), "JTAG") << i;
    }
}

TEST_F(ChainScanTest, ScannedBoardVerifies)
{
    ASSERT_EQ(Scan(), kScanOk);
    int failIndex = -1;
    EXPECT_EQ(Verify(&failIndex), 1);
    EXPECT_EQ(failIndex, 0);
}

TEST_F(ChainScanTest, DeviceWithoutIdcodeIsABypassPlaceholder)
{
    UseBoard("scan_noidcode.json");
    ASSERT_EQ(Scan(), kScanOk);
    ASSERT_EQ(project->GetChain(0)->GetDeviceCount(), 3);
    EXPECT_STREQ(Device(0)->GetName(), "sl64");
    EXPECT_STREQ(Device(1)->GetName(), "JTAG-NOP");
    EXPECT_EQ(Device(1)->GetDeviceID(), 0u);
    EXPECT_STREQ(Device(1)->GetOperation(), "Bypass");
    EXPECT_EQ(Device(1)->GetByPass()->GetInstrLen(), 0);
    EXPECT_STREQ(Device(2)->GetName(), "sf256");
}

TEST_F(ChainScanTest, DualCandidateBecomesTheDualDeviceOnAFullScan)
{
    UseBoard("scan_dual.json");
    ASSERT_EQ(Scan(1), kScanOk);
    ASSERT_EQ(project->GetChain(0)->GetDeviceCount(), 2);
    EXPECT_STREQ(Device(0)->GetName(), "sd32");
    EXPECT_STREQ(Device(0)->GetComm(), "DUAL");
    EXPECT_EQ(Device(0)->GetDeviceID(), 0x3Bu);
    EXPECT_EQ(Device(0)->GetByPass()->GetInstrLen(), 5);
    EXPECT_STREQ(Device(1)->GetName(), "sl128");

    // The limited scan leaves the placeholder.
    ASSERT_EQ(Scan(0), kScanOk);
    EXPECT_STREQ(Device(0)->GetName(), "JTAG-NOP");
}

TEST_F(ChainScanTest, FiveBitRegisterWithAnotherCaptureIsNoDualCandidate)
{
    std::string error;
    board = sim::SimBoard::Parse(R"({"devices":[
        {"name":"D1","irLength":5,"irCapture":"00101","registers":[{"name":"DUALID","length":8,"capture":"0x5A"}],
         "instructions":[{"name":"DUALID","opcode":"10101","register":"DUALID"}]},
        {"name":"U2","irLength":8,"idcode":"0x2B6D1EFB"}]})",
                                 "five bits", error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    ASSERT_EQ(Scan(1), kScanOk);
    EXPECT_STREQ(Device(0)->GetName(), "JTAG-NOP");
    EXPECT_STREQ(Device(1)->GetName(), "sl128");
}

// Each DUAL ID goes to the candidate it was read from: two candidates get
// their own devices, and a placeholder that is no candidate (its 5-bit
// register captures another value) stays a placeholder even when it lies
// nearer TDO than the candidate.
TEST_F(ChainScanTest, EachDualIdNamesTheCandidateItWasReadFrom)
{
    const auto candidate = [](const char* name, const char* capture, const char* id) {
        return std::string(R"({"name":")") + name + R"(","irLength":5,"irCapture":")" + capture +
               R"(","registers":[{"name":"DUALID","length":8,"capture":")" + id +
               R"("}],"instructions":[{"name":"DUALID","opcode":"10101","register":"DUALID"}]})";
    };
    const std::string idcode = R"({"name":"U3","irLength":8,"idcode":"0x2B6D1EFB"})";
    struct Case {
        const char* what;
        std::string devices; // from TDI
        const char* names[3];
        const char* comms[3];
    };
    const Case cases[] = {
        {"two candidates", candidate("D1", "11001", "0x3C") + "," + candidate("D2", "11001", "0x3B") + "," + idcode,
         {"sd33", "sd32", "sl128"},
         {"DUAL", "DUAL", "JTAG"}},
        {"a placeholder nearer TDO", candidate("D1", "11001", "0x3B") + "," + candidate("P", "00101", "0x3C") + "," + idcode,
         {"sd32", "JTAG-NOP", "sl128"},
         {"DUAL", "JTAG", "JTAG"}},
    };
    for (const Case& c : cases) {
        std::string error;
        board = sim::SimBoard::Parse("{\"devices\":[" + c.devices + "]}", c.what, error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        ASSERT_EQ(Scan(1), kScanOk) << c.what;
        ASSERT_EQ(project->GetChain(0)->GetDeviceCount(), 3) << c.what;
        for (int i = 0; i < 3; ++i) {
            EXPECT_STREQ(Device(i)->GetName(), c.names[i]) << c.what << " " << i;
            EXPECT_STREQ(Device(i)->GetComm(), c.comms[i]) << c.what << " " << i;
        }
    }
}

// A bypass instruction of more than 32 bits goes out whole: the 40 ones of
// BYPASS, not the 32 of them and 8 zeros that select another register.
TEST_F(ChainScanTest, AFortyBitBypassInstructionIsShiftedWhole)
{
    std::string error;
    board = sim::SimBoard::Parse(R"({"devices":[
        {"name":"D1","irLength":40,"registers":[{"name":"R","length":32,"capture":"0x00000000"}],
         "instructions":[{"name":"NOTBYPASS","opcode":"0x00FFFFFFFF","register":"R"}]},
        {"name":"U2","irLength":8,"idcode":"0x2B6D1EFB",
         "instructions":[{"name":"IDCODE","opcode":"0x01","register":"IDCODE"}]}]})",
                                 "forty bits", error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    ASSERT_EQ(Scan(), kScanOk);
    ASSERT_EQ(project->GetChain(0)->GetDeviceCount(), 2);
    ASSERT_STREQ(Device(0)->GetName(), "JTAG-NOP");
    std::string ones(40, '1');
    Device(0)->GetByPass()->SetInstrLen(40);
    Device(0)->GetByPass()->SetInstr(ones.data());
    int failIndex = -1;
    EXPECT_EQ(Verify(&failIndex), 1) << Messages();

    // A length no device has is refused with its device, before the cable.
    Device(0)->GetByPass()->SetInstrLen(100000000);
    EXPECT_EQ(Verify(&failIndex), kScanChainFailed);
    EXPECT_NE(Messages().find("Device#1 JTAG-NOP: The instruction register length 100000000 is not from 1 to 1024 bits."),
              std::string::npos)
        << Messages();
}

TEST_F(ChainScanTest, UnlistedIdBecomesAPlaceholderCarryingTheId)
{
    board->Chain().Device(0).SetIdcode(0x0BADC0DF);
    ASSERT_EQ(Scan(), kScanOk);
    EXPECT_STREQ(Device(0)->GetName(), "JTAG-NOP");
    EXPECT_EQ(Device(0)->GetDeviceID(), 0x0BADC0DFu);
    EXPECT_STREQ(Device(0)->GetOperation(), "Bypass");
}

TEST_F(ChainScanTest, SharedIdGivesTheNameList)
{
    ASSERT_EQ(Scan(), kScanOk);
    const XcfChainDev* u3 = Device(2);
    ASSERT_EQ(u3->GetNameListCount(), 2);
    EXPECT_STREQ(u3->GetListName(0), "sf256");
    EXPECT_STREQ(u3->GetListName(1), "sf256b");
}

TEST_F(ChainScanTest, BoardFaultsFailTheScan)
{
    struct Case {
        const char* name;
        const char* board;
        int stuckTdo; // -1: none
        int result;
    };
    const Case cases[] = {
        {"stuck TDO high", "default.json", 1, kScanChainFailed},
        {"stuck TDO low", "default.json", 0, kScanChainFailed},
        {"101 devices", "scan_101.json", -1, kScanTooManyDevices},
    };
    for (const Case& c : cases) {
        UseBoard(c.board);
        if (c.stuckTdo >= 0)
            board->Chain().SetStuckTdo(c.stuckTdo);
        EXPECT_EQ(Scan(), c.result) << c.name;
    }
}

TEST_F(ChainScanTest, DatabaseWithoutPlaceholderFailsABypassScan)
{
    UseBoard("scan_noidcode.json");
    DeviceList* database = shell.context.g_pDeviceList.get();
    ASSERT_NE(database->GetDeviceWithCodeName("JTAG-NOP"), nullptr);
    database->DeleteFamily("Generic JTAG Device");
    EXPECT_EQ(Scan(), kScanChainFailed);
}

// ---- ID verification ----

TEST_F(ChainScanTest, WrongIdcodeFailsWithExpectedAndRead)
{
    ASSERT_EQ(Scan(), kScanOk);
    board->Chain().Device(1).SetIdcode(0x2B6D1EFD);
    int failIndex = -1;
    EXPECT_EQ(Verify(&failIndex), kScanChainFailed);
    EXPECT_EQ(failIndex, 1);
    EXPECT_NE(Messages().find("Device#2 sl128: Failed to verify the ID \r\n(Expected: 0x2B6D1EFB Read: 0x2B6D1EFD)."),
              std::string::npos)
        << Messages();
}

TEST_F(ChainScanTest, PlaceholderWithoutItsBypassTextIsShiftedAsOnes)
{
    ASSERT_EQ(Scan(), kScanOk);
    // U1 (on the TDI side) stands in the file as a placeholder of six
    // instruction bits; the board's U1 takes 000000 as EXTEST.
    XcfChainDev* placeholder = Device(0);
    placeholder->SetName("JTAG-NOP");
    placeholder->GetByPass()->SetInstrLen(6);
    struct Case {
        const char* name;
        std::string instruction; // empty: none in the file
        int result;
        const char* text;
    };
    const Case cases[] = {
        {"no text", "", 1, ""},
        {"short text", "11", 1, ""},
        {"extest", "000000", kScanChainFailed,
         "Device#1 JTAG-NOP: Failed to verify the bypass register \r\n(Instruction 000000 selects no 1-bit register"},
    };
    for (const Case& c : cases) {
        std::string text = c.instruction;
        placeholder->GetByPass()->SetInstr(text.data());
        int failIndex = -1;
        EXPECT_EQ(Verify(&failIndex), c.result) << c.name << Messages();
        if (*c.text) {
            EXPECT_NE(Messages().find(c.text), std::string::npos) << c.name << Messages();
        }
    }
}

TEST_F(ChainScanTest, DebugModeWarnsAndVerifiesTheOtherDevices)
{
    ASSERT_EQ(Scan(), kScanOk);
    Device(2)->GetDeviceOption()->SetDebugMode(1);
    board->Chain().Device(2).SetIdcode(0x0BADC0DF);
    board->Chain().Device(0).SetIdcode(0x0BADC0DF);
    int failIndex = -1;
    EXPECT_EQ(Verify(&failIndex), kScanChainFailed);
    const std::string log = Messages();
    EXPECT_NE(log.find("Warning: Device#3 sf256: Failed to verify the ID"), std::string::npos) << log;
    // The device after the ignored one was still examined.
    EXPECT_NE(log.find("Device#1 sl64: Failed to verify the ID"), std::string::npos) << log;
    EXPECT_EQ(failIndex, 0);
}

// A placeholder whose instruction selects a one-bit register that captures
// 1 instead of BYPASS: the check warns and still counts it as verified.
TEST_F(ChainScanTest, ABypassDeviceShiftingOutAOneIsWarnedAndVerified)
{
    std::string error;
    board = sim::SimBoard::Parse(R"({"devices":[
        {"name":"P","irLength":6,"registers":[{"name":"ONE","length":1,"capture":"0x1"}],
         "instructions":[{"name":"ONE","opcode":"000010","register":"ONE"}]},
        {"name":"U2","irLength":8,"idcode":"0x2B6D1EFB",
         "instructions":[{"name":"IDCODE","opcode":"0x01","register":"IDCODE"}]}]})",
                                 "a one from bypass", error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    ASSERT_EQ(Scan(), kScanOk);
    ASSERT_STREQ(Device(0)->GetName(), "JTAG-NOP");
    std::string instruction = "000010";
    Device(0)->GetByPass()->SetInstrLen(6);
    Device(0)->GetByPass()->SetInstr(instruction.data());
    int failIndex = -1;
    EXPECT_EQ(Verify(&failIndex), 1) << Messages();
    EXPECT_NE(Messages().find("\r\nWarning: Device#1 JTAG-NOP: Shift out '1' instead of '0' from Bypass register.\r\n"),
              std::string::npos)
        << Messages();

    // Its BYPASS shifts 0: no warning.
    instruction = "111111";
    Device(0)->GetByPass()->SetInstr(instruction.data());
    const auto warnings = [this] {
        std::size_t n = 0;
        const std::string text = Messages();
        for (std::size_t at = text.find("Shift out '1'"); at != std::string::npos; at = text.find("Shift out '1'", at + 1))
            ++n;
        return n;
    };
    const std::size_t before = warnings();
    EXPECT_EQ(Verify(&failIndex), 1) << Messages();
    EXPECT_EQ(warnings(), before);
}

TEST_F(ChainScanTest, CommandLineAnswersNoToANewDeviceId)
{
    ASSERT_EQ(Scan(), kScanOk);
    // The project names U2 with the board's ID, but the database lists
    // sl128 under another one.
    DeviceInfo* record = shell.context.g_pDeviceList->GetDeviceWithCodeName("sl128");
    board->Chain().Device(1).SetIdcode(0x2B6D1EFD);
    Device(1)->SetDeviceID(0x2B6D1EFD);
    shell.context.g_bCommandLineMode = true;
    shell.context.g_bConsoleOutput = true;
    int failIndex = -1;
    EXPECT_EQ(Verify(&failIndex), kScanChainFailed);
    EXPECT_EQ(record->GetjtagDeviceID(), 0x2B6D1EFBu);
    EXPECT_NE(Messages().find("Detected New Device ID (0x2B6D1EFD)"), std::string::npos);

    shell.context.g_bCommandLineMode = false;
    shell.ui.answers = {tarkon::kAnswerYes};
    EXPECT_EQ(Verify(&failIndex), 1);
    EXPECT_EQ(record->GetjtagDeviceID(), 0x2B6D1EFDu);
}

// A device stored under the alias of the record the board's ID finds is
// renamed after the record; its stale ID is corrected and the algorithm
// file generated for that ID goes. A name that is neither fails.
TEST_F(ChainScanTest, AnAliasNameTakesTheRecordsNameAndDropsTheStaleAlgorithmFile)
{
    ASSERT_EQ(Scan(), kScanOk);
    DeviceInfo* record = shell.context.g_pDeviceList->GetDeviceWithCodeName("sl128");
    ASSERT_NE(record, nullptr);
    record->SetAliasName("sl128old");
    const std::string svp = shell.folder.File("sl128old_0_1.svp");
    { std::ofstream(svp) << "generated for the old ID"; }
    Device(1)->SetName("sl128old");
    Device(1)->SetDeviceID(0x2B6D1EFD);
    Device(1)->SetSVPFile(svp.c_str());
    int failIndex = -1;
    EXPECT_EQ(Verify(&failIndex), 1) << Messages();
    EXPECT_STREQ(Device(1)->GetName(), "sl128");
    EXPECT_STREQ(Device(1)->GetPON(), "SL-128");
    EXPECT_STREQ(Device(1)->GetPackage(), "SIM8");
    EXPECT_EQ(Device(1)->GetDeviceID(), 0x2B6D1EFBu);
    EXPECT_FALSE(std::filesystem::exists(svp));
    EXPECT_STREQ(Device(1)->GetSVPFile(), "");

    // Another listed part of the same instruction length: no alias of the record.
    Device(1)->SetName("sf256b");
    EXPECT_EQ(Verify(&failIndex), kScanChainFailed);
    EXPECT_EQ(failIndex, 1);
    EXPECT_NE(Messages().find("Device#2 sf256b: Failed to verify the ID \r\n(Expected: 0x2B6D1EFB Read: 0x2B6D1EFB)."),
              std::string::npos)
        << Messages();
}

TEST_F(ChainScanTest, DeviceCountAndConnectionFaults)
{
    struct Case {
        const char* name;
        std::string fault; // board text after "faults":
        std::string text;
    };
    const Case cases[] = {
        {"extra device", R"({ "extraDevice": { "position": 1, "name": "X", "irLength": 4, "idcode": "0x0000A001" } })",
         "Error: number of Devices on Board (4) do not match number of Devices Setup (3)."},
        {"broken chain", R"({ "breakAfter": 1 })", "Connection Error. Please check the JTAG signals connection."},
    };
    for (const Case& c : cases) {
        UseBoard("default.json");
        ASSERT_EQ(Scan(), kScanOk) << c.name;
        std::string text = sim::DefaultBoardText();
        text = text.substr(0, text.rfind('}')) + ", \"faults\": " + c.fault + "}";
        std::string error;
        board = sim::SimBoard::Parse(text, c.name, error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        int failIndex = -1;
        EXPECT_EQ(Verify(&failIndex), kScanChainFailed) << c.name;
        EXPECT_NE(Messages().find(c.text), std::string::npos) << c.name << Messages();
    }
}

TEST_F(ChainScanTest, MissingDeviceIsCountedFromTheBypassRegisters)
{
    ASSERT_EQ(Scan(), kScanOk);
    XcfChainDev* extra = project->GetChain(0)->NewDevice();
    extra->SetName("sl128");
    extra->SetDeviceID(0x2B6D1EFB);
    int failIndex = -1;
    EXPECT_EQ(Verify(&failIndex), kScanChainFailed);
    EXPECT_NE(Messages().find("number of Devices on Board (3) do not match number of Devices Setup (4)"),
              std::string::npos)
        << Messages();
}

// A board of simple 8-bit devices, and a chain file of another number of
// them: the device count names the board's own number, past the 100
// registers a short chain is counted in.
TEST_F(ChainScanTest, LongChainsAreCountedByTheBoardsOwnNumber)
{
    const auto boardOf = [](int devices) {
        std::string text = R"({ "name": "long", "devices": [)";
        for (int i = 0; i < devices; ++i)
            text += std::string(i ? "," : "") + R"({ "name": "D)" + std::to_string(i) +
                    R"(", "irLength": 8, "idcode": "0x2B6D1EFB" })";
        return text + "] }";
    };
    struct Case {
        const char* name;
        int board;
        int setup;
    };
    const Case cases[] = {
        {"fewer on the board", 997, 1000},
        {"more on the board", 1000, 998},
        {"a short chain file", 1000, 3},
    };
    for (const Case& c : cases) {
        std::string error;
        board = sim::SimBoard::Parse(boardOf(c.board), c.name, error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        project = std::make_unique<XcfProject>();
        XcfChain* chain = project->NewChain();
        chain->SetComm("JTAG");
        for (int i = 0; i < c.setup; ++i) {
            XcfChainDev* device = chain->NewDevice();
            device->SetName("sl128");
            device->SetDeviceID(0x2B6D1EFB);
            device->GetByPass()->SetInstrLen(8);
        }
        int failIndex = -1;
        EXPECT_EQ(Verify(&failIndex), kScanChainFailed) << c.name;
        const std::string expected = "number of Devices on Board (" + std::to_string(c.board) +
                                     ") do not match number of Devices Setup (" + std::to_string(c.setup) + ")";
        EXPECT_NE(Messages().find(expected), std::string::npos) << c.name << Messages();
    }
}

TEST_F(ChainScanTest, LegacyChainScansAsZevAndVerifies)
{
    auto legacy = std::make_shared<sim::SimLegacyChain>();
    legacy->Add(std::make_unique<sim::SimLegacyDevice>("L1", 0xA7, 4, 16, 2));
    legacy->Add(std::make_unique<sim::SimLegacyDevice>("L2", 0x5C, 4, 16, 2));
    board->SetResponder(legacy);
    ASSERT_EQ(Scan(), kScanOk);
    XcfChain* chain = project->GetChain(0);
    EXPECT_STREQ(chain->GetComm(), "ZEV");
    ASSERT_EQ(chain->GetDeviceCount(), 2);
    EXPECT_STREQ(Device(0)->GetName(), "zla7");
    EXPECT_EQ(Device(0)->GetDeviceID(), 0xA7u);
    EXPECT_STREQ(Device(1)->GetName(), "zl5c");
    EXPECT_STREQ(Device(1)->GetOperation(), "Erase,Program,Verify");
    EXPECT_STREQ(Device(1)->GetPackage(), "PLCC44");
    int failIndex = -1;
    EXPECT_EQ(Verify(&failIndex), 1);

    // A setup of one device fewer: the byte after it is the other device's
    // ID, not the closing 0xFE, and the check says so.
    delete project->GetChain(0)->DeleteDevice(1);
    EXPECT_EQ(Verify(&failIndex), kScanChainFailed);
    EXPECT_NE(Messages().find("Chain Verification: the byte after the last device reads 0xA7, not 0xFE."),
              std::string::npos)
        << Messages();

    // A device the database does not know stops the scan.
    legacy->Add(std::make_unique<sim::SimLegacyDevice>("L3", 0x33, 4, 16, 2));
    EXPECT_EQ(Scan(), kScanChainFailed);
}

// The program's own database: the default board's devices and the
// generic entries.
class ProgramDatabaseScan : public ChainScanTest {
protected:
    void SetUp() override
    {
        ChainScanTest::SetUp();
        namespace fs = std::filesystem;
        const std::string db = shell.context.g_strDatabaseDir;
        fs::remove_all(db);
        fs::copy(std::string(TARKON_SOURCE_DIR) + "/data/DataBase", db, fs::copy_options::recursive);
        ASSERT_EQ(tarkon::LoadStartupDeviceDatabase(shell.context), 0);
    }
};

TEST_F(ProgramDatabaseScan, DefaultBoardIsNamedVerifiedAndHasItsOperations)
{
    ASSERT_EQ(Scan(), kScanOk);
    // A part without a fuse array is offered no programming: its first operation is Bypass.
    const char* names[] = {"sb24", "sb16", "sf256"};
    const char* operations[] = {"Bypass", "Bypass", "Erase,Program,Verify"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(Device(i)->GetName(), names[i]) << i;
        EXPECT_STREQ(Device(i)->GetOperation(), operations[i]) << i;
        EXPECT_STRNE(Device(i)->GetPackage(), "All") << i;
    }
    int failIndex = -1;
    EXPECT_EQ(Verify(&failIndex), 1) << Messages();

    UseBoard("scan_noidcode.json");
    ASSERT_EQ(Scan(), kScanOk);
    EXPECT_STREQ(Device(1)->GetName(), "JTAG-NOP");
}

// The full scan of the simulated DUAL board with the program's database:
// the device without IDCODE is the database's DUAL device, and the
// configuration check verifies it through its 8-bit ID.
TEST_F(ProgramDatabaseScan, TheDualBoardsDeviceIsFoundAndVerifiedByItsOlderId)
{
    UseBoard("scan_dual.json");
    ASSERT_EQ(Scan(1), kScanOk);
    ASSERT_EQ(project->GetChain(0)->GetDeviceCount(), 2);
    EXPECT_STREQ(Device(0)->GetName(), "Tevlo3256E");
    EXPECT_STREQ(Device(0)->GetComm(), "DUAL");
    EXPECT_STREQ(Device(0)->GetFamily(), "SimDual");
    EXPECT_EQ(Device(0)->GetDeviceID(), 0x3Bu);
    EXPECT_STREQ(Device(0)->GetOperation(), "Bypass");
    EXPECT_EQ(Device(0)->GetNameListCount(), 0) << "no other device shares the ID";
    int failIndex = -1;
    EXPECT_EQ(Verify(&failIndex), 1) << Messages();
}

// The simulated board of the older protocol: its devices are the
// database's QS-22, scanned as a ZEV chain and verified.
TEST_F(ProgramDatabaseScan, TheOlderProtocolBoardScansAndVerifies)
{
    UseBoard("legacy_chain.json");
    ASSERT_EQ(Scan(), kScanOk);
    XcfChain* chain = project->GetChain(0);
    EXPECT_STREQ(chain->GetComm(), "ZEV");
    ASSERT_EQ(chain->GetDeviceCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_STREQ(Device(i)->GetName(), "qs22") << i;
        EXPECT_EQ(Device(i)->GetDeviceID(), 0x22u) << i;
    }
    int failIndex = -1;
    EXPECT_EQ(Verify(&failIndex), 1) << Messages();
}

// The check loads a family's ID instruction as its text reads in
// hexadecimal: an Orbit CPLD answers with its IDCODE only to 0x16, and
// every other opcode (0x10 among them) selects BYPASS.
TEST_F(ProgramDatabaseScan, AnOrbitCpldVerifiesThroughItsFamilysIdInstruction)
{
    std::string error;
    board = sim::SimBoard::Parse(R"({"devices":[{"name":"OR64","irLength":8,"idcode":"0x0106456B",
        "instructions":[{"name":"IDCODE","opcode":"0x16","register":"IDCODE"}]}]})",
                                 "one Orbit CPLD", error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    ASSERT_EQ(Scan(), kScanOk);
    EXPECT_STREQ(Device(0)->GetName(), "or64");
    int failIndex = -1;
    EXPECT_EQ(Verify(&failIndex), 1) << Messages();
}

TEST(TevloNames, AreMatchedIgnoringCase)
{
    EXPECT_EQ(CChainScanner::IsTevlo3KPart("tevlo3256e"), 1);
    EXPECT_EQ(CChainScanner::IsTevlo3KPart("6192"), 1);
    EXPECT_EQ(CChainScanner::IsTevlo3KPart("Tevlo1016"), 0);
    EXPECT_EQ(CChainScanner::IsTevlo3KPart(nullptr), 0);
}

// ---- Diagnosis ----

class DiagnosisTest : public ChainScanTest {
protected:
    // The diagnosis project as the board diagnostics command builds it.
    std::unique_ptr<XcfProject> DiagnosisProject()
    {
        auto diagnosis = std::make_unique<XcfProject>();
        for (int c = 0; c < project->GetChainCount(); ++c) {
            XcfChain* chain = diagnosis->NewChain();
            chain->SetComm(project->GetChain(c)->GetComm());
            for (int j = 0; j < project->GetChain(c)->GetDeviceCount(); ++j) {
                XcfChainDev* d = chain->NewDevice();
                d->SetPos(static_cast<uint16_t>(j + 1));
                d->SetName("????");
                d->SetDeviceID(0);
            }
        }
        return diagnosis;
    }

    static std::string Marks(const XcfChainDev* device)
    {
        std::string marks;
        for (int i = 0; i < device->GetPinCount(); ++i)
            if (device->GetPinState(i) == 9)
                marks += std::string(marks.empty() ? "" : ",") + device->GetPinName(i);
        return marks;
    }

    int Diagnose(XcfProject* diagnosis, int chainIndex = 0)
    {
        CChainScanner scanner(shell.context);
        scanner.InitCable();
        int suspect = -1;
        scanner.MoveToIDState(project.get(), project->GetChain(chainIndex), false, true, false, false);
        scanner.DiagnoseChain(project.get(), diagnosis, &suspect, false, true, chainIndex);
        return suspect;
    }
};

TEST_F(DiagnosisTest, HealthyChainGetsOnlyTheTdiMark)
{
    ASSERT_EQ(Scan(), kScanOk);
    auto diagnosis = DiagnosisProject();
    EXPECT_EQ(Diagnose(diagnosis.get()), 0);
    XcfChain* d = diagnosis->GetChain(0);
    EXPECT_EQ(Marks(d->GetDevice(0)), "TDI");
    EXPECT_EQ(Marks(d->GetDevice(1)), "");
    EXPECT_STREQ(d->GetDevice(1)->GetName(), "sl128");
    EXPECT_EQ(d->GetDevice(2)->GetDeviceID(), 0x3C7E2EFBu);
}

TEST_F(DiagnosisTest, BrokenChainMarksTheSignalsAtTheBreak)
{
    ASSERT_EQ(Scan(), kScanOk);
    // The two devices nearest TDO answer; the one before them does not.
    board->Chain().Device(0).SetIdcode(0x0BADC0DF);
    auto diagnosis = DiagnosisProject();
    EXPECT_EQ(Diagnose(diagnosis.get()), 0);
    XcfChain* d = diagnosis->GetChain(0);
    EXPECT_EQ(Marks(d->GetDevice(0)), "TMS,TCK,TDO");
    EXPECT_EQ(Marks(d->GetDevice(1)), "TDI");
    EXPECT_STREQ(d->GetDevice(0)->GetName(), "????");
    EXPECT_EQ(d->GetDevice(0)->GetDeviceID(), 0x0BADC0DFu);
}

TEST_F(DiagnosisTest, TheChainCalledForIsDiagnosed)
{
    ASSERT_EQ(Scan(), kScanOk);
    // Chain 0 a copy that does not match the board; chain 1 the board's.
    XcfChain* other = project->NewChain();
    other->SetComm("JTAG");
    for (int j = 0; j < 3; ++j) {
        XcfChainDev* d = other->NewDevice();
        d->SetName(Device(j)->GetName());
    }
    Device(0)->SetName("sl128");
    auto diagnosis = DiagnosisProject();
    Diagnose(diagnosis.get(), 1);
    EXPECT_STREQ(diagnosis->GetChain(1)->GetDevice(0)->GetName(), "sl64");
    EXPECT_EQ(diagnosis->GetChain(0)->GetDevice(0)->GetDeviceID(), 0u);
    EXPECT_EQ(Marks(diagnosis->GetChain(0)->GetDevice(0)), "");
}

// The older protocol's diagnosis on a legacy chain. The devices' 5-bit
// instruction registers hold 0 until an instruction is shifted in, so the
// five-bit check of every case below reads only zero groups and the marks
// follow from the IDs read.
struct ZevDiagnosisCase {
    const char* what;
    std::vector<uint8_t> board;          // the IDs on the board, from TDI
    int suspect;                         // list index the marks centre on
    std::vector<std::string> names;      // diagnosis names, from TDI
    std::vector<uint32_t> ids;           // diagnosis IDs, from TDI
    std::vector<std::string> marks;      // suspect marks per device, from TDI
};

class ZevDiagnosisTest : public DiagnosisTest, public ::testing::WithParamInterface<ZevDiagnosisCase> {};

TEST_P(ZevDiagnosisTest, MarksTheSignalsWhereTheChainStopsAnswering)
{
    const ZevDiagnosisCase& c = GetParam();
    // The configured chain as a scan of the healthy board makes it.
    auto configured = std::make_shared<sim::SimLegacyChain>();
    const uint8_t healthy[] = {0xA7, 0x5C};
    for (size_t i = 0; i < c.board.size(); ++i)
        configured->Add(std::make_unique<sim::SimLegacyDevice>("L", healthy[i], 4, 16, 2));
    board->SetResponder(configured);
    ASSERT_EQ(Scan(), kScanOk);
    ASSERT_STREQ(project->GetChain(0)->GetComm(), "ZEV");

    auto faulty = std::make_shared<sim::SimLegacyChain>();
    for (uint8_t id : c.board)
        faulty->Add(std::make_unique<sim::SimLegacyDevice>("L", id, 4, 16, 2));
    board->SetResponder(faulty);
    auto diagnosis = DiagnosisProject();
    EXPECT_EQ(Diagnose(diagnosis.get()), c.suspect);
    XcfChain* d = diagnosis->GetChain(0);
    for (int j = 0; j < d->GetDeviceCount(); ++j) {
        EXPECT_STREQ(d->GetDevice(j)->GetName(), c.names[static_cast<size_t>(j)].c_str()) << j;
        EXPECT_EQ(d->GetDevice(j)->GetDeviceID(), c.ids[static_cast<size_t>(j)]) << j;
        EXPECT_EQ(Marks(d->GetDevice(j)), c.marks[static_cast<size_t>(j)]) << j;
    }
}

INSTANTIATE_TEST_SUITE_P(
    OlderProtocol, ZevDiagnosisTest,
    ::testing::Values(
        // Every device recognised and nothing in the five-bit groups: the
        // signals around the TDI end.
        ZevDiagnosisCase{"one device answers", {0xA7}, 0, {"zla7"}, {0xA7}, {"QOREN,TCK,TDO"}},
        ZevDiagnosisCase{"two devices answer", {0xA7, 0x5C}, 0, {"zla7", "zl5c"}, {0xA7, 0x5C}, {"QOREN,TDO", "TDI"}},
        // Nothing recognised, the only ID 0: the mode line.
        ZevDiagnosisCase{"a device reads 0", {0x00}, 0, {"????"}, {0}, {"TMS"}},
        // The device nearest TDO unlisted, the other recognised: its input.
        ZevDiagnosisCase{"an unlisted ID at TDO", {0xA7, 0x33}, 0, {"zla7", "????"}, {0xA7, 0x33}, {"TDI", ""}},
        // An unlisted ID after a recognised one: the second look reads no
        // known ID either, so the clock of that device is suspect.
        ZevDiagnosisCase{"an unlisted ID behind a recognised one", {0x33, 0x5C}, 0, {"????", "zl5c"}, {0x33, 0x5C},
                         {"TCK", ""}}),
    [](const ::testing::TestParamInfo<ZevDiagnosisCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

} // namespace
