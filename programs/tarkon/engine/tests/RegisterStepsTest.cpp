// The steps before an operation (register edits, the TAG memory field
// check, the serial mode's pin warnings) over a scripted
// algorithm processor: which read runs, what the editor shows, what the
// operation is given and where a failure leaves the device.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "algorithm/runner/tests/RunnerTestUtil.h"
#include "chain/XcfDevOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceRegisterLists.h"
#include "devicedb/DeviceList.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/engine/tests/ChainRunSupport.h"

namespace {

namespace fs = std::filesystem;

// Runs a chain through the engine while the scripted board stands in for the algorithm processor
// and the scripted editors for the user. A test says what a read leaves behind, what the user
// answers and which field to look at, then calls ExecuteChain and checks the operations that ran.
class RegisterSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(r.loaded, 0);
        // No answers are queued at first, so an editor that opens is cancelled unless the test
        // adds one.
        r.engine->SetStepDialogs(&editors);
    }
    // Names are added over all runs of a test, in the order they ran. A test that runs the chain
    // several times clears the list if it wants one run alone.
    const std::vector<std::string>& Ran() const { return r.board.ran; }
    // The read operation leaves a read-back file with field name holding hex.
    void ReadGives(const std::string& read, const char* field, int width, const std::string& hex, int device = 0)
    {
        // The file is written when the read runs, so the device has to exist by then but not yet
        // when this is called. Effects are kept by operation name: a second call for the same read
        // replaces the first, and the file goes to the given device's path whichever device runs
        // the read. The width is in bits, four for each digit of hex.
        r.board.effects[read] = [this, field, width, hex, device] {
            SvpData data;
            runnertest::AddField(data, field, width, {hex});
            enginetest::WriteFuseData(r.shell.context.g_strStartDir, ReadBack(device), &data);
        };
    }
    // What the operation op is given in field, as hexadecimal bytes.
    void Capture(const std::string& op, const char* field)
    {
        // The board calls an effect while the operation is executing, so this sees the fuse data
        // the engine holds at that moment. Each run of op adds one entry to given, and an empty
        // given means that op never ran. The field name is kept as a bare pointer and has to
        // outlive the run.
        r.board.effects[op] = [this, field] { given.push_back(enginetest::FieldHex(r.engine->FuseData(), field)); };
    }
    std::string ReadBack(int device = 0) const
    {
        return engine::ReadBackPath(r.chain->GetDevice(device)->GetSVPFile());
    }
    // Looked up anew on each call, so it is still the current record after a test has reloaded the
    // database. Setting its family is not the same as setting the family of a chain device: some
    // steps here are steered through the record, others through the device.
    DeviceInfo* Record() const { return r.shell.context.g_pDeviceList->GetDeviceWithCodeName("sf256"); }

    enginetest::ChainRun r;
    enginetest::ScriptedStepDialogs editors;
    std::vector<std::string> given;
};

TEST_F(RegisterSteps, TheReadFollowsTheAccessMode)
{
    struct Case {
        const char* operation;
        const char* access;
        const char* read;
    };
    // Most access modes put their own prefix before "Display", while "" and SECKEYS give the plain
    // "Read" name. SECURITY leads to the FLASH read. The operation in small letters shows that its
    // name is matched without regard to case, while the name of the read keeps its fixed spelling.
    const Case cases[] = {
        {"Program Control Register0", "", "Read Control Register0"},
        {"Program Control Register0", "SECURITY", "FLASH Display Control Register0"},
        {"Program Control Register0", "SECKEYS", "Read Control Register0"},
        {"Program Control Register1", "SRAM", "SRAM Display Control Register1"},
        {"Program Control Register1", "XFLASH", "XFLASH Display Control Register1"},
        {"Program Control Register0", "Slave SPI Interface Programming", "Slave SPI Display Control Register0"},
        {"security program feature bits", "", "Security Read Feature Bits"},
        {"Security Program Feature Bits with Flash Protect", "", "Security Read Feature Bits with Flash Protect"},
        {"Program Manufacturing Register", "", "Read Manufacturing Register"},
        {"Manufacturing Program CONFIG Register", "", "Read CONFIG Register"},
    };
    // One device serves all the cases. Its operation and access mode are set anew for each.
    XcfChainDev* d = r.AddFuse("");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation + std::string(" / ") + c.access);
        d->SetOperation(c.operation);
        d->GetDeviceOption()->SetAccessMode(c.access);
        r.board.ran.clear();
        r.engine->ExecuteChain();
        // No read-back file: the read gives no value, and the operation
        // never runs on what the step left.
        EXPECT_EQ(Ran(), std::vector<std::string>{c.read});
        EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors);
        EXPECT_EQ(r.Status(0), "FAIL");
    }
    // Checked once for all the cases: with no value to show, no editor was opened in any of them.
    EXPECT_TRUE(editors.requests.empty());
}

TEST_F(RegisterSteps, AReadThatGivesNoRegisterOpensNoEditor)
{
    XcfChainDev* d = r.AddFuse("Program Control Register1");
    d->GetDeviceOption()->SetAccessMode("I2C Interface Programming");
    // Unlike in the test before, a read-back file is there. The step then does not fail: the
    // operation runs after the read without an edit, and the file is removed.
    ReadGives("I2C Display Control Register1", "Control_Register_1_TDI", 32, "00000001");
    r.engine->ExecuteChain();
    EXPECT_EQ(Ran(), (std::vector<std::string>{"I2C Display Control Register1", "Program Control Register1"}));
    EXPECT_TRUE(editors.requests.empty());
    EXPECT_FALSE(fs::exists(ReadBack()));
}

TEST_F(RegisterSteps, TheOperationIsGivenOnlyTheWrittenRegister)
{
    r.AddFuse("Program Control Register0");
    ReadGives("Read Control Register0", "Control_Register_0_TDI", 32, "000000FF");
    Capture("Program Control Register0", "Control_Register_0_TDI");
    // The answer stands for what the user typed over the value read. The editor has to open with
    // 000000FF, the value the read left, and not with anything from the data file.
    editors.answers = {std::string("CAFE0123")};
    r.engine->ExecuteChain();
    ASSERT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    ASSERT_EQ(editors.requests.size(), 1u);
    EXPECT_EQ(editors.requests[0].value, "000000FF");
    ASSERT_EQ(given.size(), 1u);
    EXPECT_FALSE(given[0].empty());
    // After the edit the engine's fuse data holds the register to write and the ID, but no longer
    // the fuse rows loaded from the data file.
    EXPECT_EQ(r.engine->FuseData()->GetDataField("FuseArray_TDI"), nullptr) << "the JEDEC rows are gone";
    EXPECT_NE(r.engine->FuseData()->GetDataField("ID"), nullptr);
    EXPECT_FALSE(fs::exists(ReadBack()));
}

TEST_F(RegisterSteps, Juvo2FeatureBitsShowReversedAndOtherFamiliesOpenNoEditor)
{
    // The first run has the record's own family. The read runs and its value is dropped, and the
    // operation still follows.
    r.AddFuse("Security Program Feature Bits");
    ReadGives("Security Read Feature Bits", "STATUS_BIT", 16, "0001");
    r.engine->ExecuteChain();
    EXPECT_TRUE(editors.requests.empty());
    EXPECT_EQ(Ran(), (std::vector<std::string>{"Security Read Feature Bits", "Security Program Feature Bits"}));

    // The same device and the same scripted read are used again, so the change of the record's
    // family alone makes the editor open.
    Record()->SetFamily("Tavrin2");
    editors.answers = {std::string("8001")};
    Capture("Security Program Feature Bits", "Config_Register_TDI");
    r.engine->ExecuteChain();
    ASSERT_EQ(editors.requests.size(), 1u);
    EXPECT_EQ(editors.requests[0].editor, engine::RegisterEditor::kFeatureBits);
    // The read gave 0001, which is bit 0 of 16. Reversed it becomes bit 15, so the editor shows
    // 8000.
    EXPECT_EQ(editors.requests[0].value, "8000");
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0].size(), 4u) << "16 bits";
}

TEST_F(RegisterSteps, Juvo2ManufacturingRegisterUsesTheStatusRoutineAndWide)
{
    Record()->SetFamily("BrenvokJuvo2");
    r.AddFuse("Program Manufacturing Register");
    ReadGives("Read Manufacturing Register", "STATUS_BIT", 16, "1234");
    Capture("Program Manufacturing Register", "Config_Register_TDI");
    // 32 digits for 128 bits, although the read gives a register of 16. The editor is opened with
    // the short value and its 0x prefix, and the operation is given the full width of the answer.
    editors.answers = {std::string("00000000000000000000000000001234")};
    r.engine->ExecuteChain();
    ASSERT_EQ(editors.requests.size(), 1u);
    EXPECT_EQ(editors.requests[0].editor, engine::RegisterEditor::kMfgRegister);
    EXPECT_EQ(editors.requests[0].value, "0x1234");
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0].size(), 32u) << "128 bits";
}

TEST_F(RegisterSteps, AnUnwritableValueFailsTheStepWithItsText)
{
    r.AddFuse("Program CONFIG Register");
    ReadGives("Read CONFIG Register", "STATUS_BIT", 8, "00");
    // Not hexadecimal digits, so the value cannot be put into the register. The failure falls
    // between the read and the operation: the read has run, the operation never does, and the
    // read-back file is removed all the same.
    editors.answers = {std::string("ZZ")};
    r.engine->ExecuteChain();
    EXPECT_NE(r.Pane().find("\r\n\tProgram CONFIG Register: Operation Failed.\r\n"), std::string::npos) << r.Pane();
    EXPECT_EQ(Ran(), std::vector<std::string>{"Read CONFIG Register"});
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors);
    EXPECT_FALSE(fs::exists(ReadBack()));
}

// The value goes into the field the editor's value would take.
struct MfgCase {
    const char* name;
    const char* family;
    const char* readField; // what the read of the second device gives
    int readWidth;
    // The field looked at while the programming operation runs. For Juvo2 it differs from the
    // field the read fills.
    const char* field;
    // The expected digits at the full width of the register, leading zeros included.
    const char* given;
};

// The fixture of the other tests, run once for each MfgCase.
class MfgOption : public RegisterSteps, public ::testing::WithParamInterface<MfgCase> {};

TEST_P(MfgOption, WritesTheFirstDeviceAndTheSecondIsAskedAsUsual)
{
    const MfgCase& c = GetParam();
    Record()->SetFamily(c.family);
    // Both flags are set before the chain runs, so that the engine takes this for a command-line
    // run.
    r.shell.context.g_bCommandLineMode = true;
    r.shell.context.g_bCmdChainFileInput = true;
    // 128 bits are given. The 32-bit register takes the last eight digits, 0BADF00D, which is
    // possible because all the digits before them are 0.
    r.engine->SetCommandLineMfgValue("0000000000000000000000000BADF00D");
    r.AddFuse("Program Manufacturing Register");
    r.AddFuse("Program Manufacturing Register");
    // Scripted for the second device, index 1, with zeros of the register's width: 32 bits make 8
    // digits and 16 bits make 4.
    ReadGives("Read Manufacturing Register", c.readField, c.readWidth, std::string(c.readWidth / 4, '0'), 1);
    Capture("Program Manufacturing Register", c.field);
    r.engine->ExecuteChain();
    // The first without a read; the second read, and cancelled on the
    // command line.
    EXPECT_EQ(Ran(), (std::vector<std::string>{"Program Manufacturing Register", "Read Manufacturing Register"}));
    // One entry, since both devices have the same operation but only the first gets as far as
    // running it.
    EXPECT_EQ(given, std::vector<std::string>{c.given});
    EXPECT_TRUE(editors.requests.empty());
    EXPECT_NE(r.shell.Log().find("\r\n\tProgram Manufacturing Register: Operation Cancelled.\r\n"), std::string::npos)
        << r.shell.Log();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors);
}

// The last argument names each instance by its case, so a failure shows SimFuse or Juvo2 instead
// of an index. Such names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Families, MfgOption,
    ::testing::Values(
        MfgCase{"SimFuse", "SimFuse", "Control_Register_0_TDI", 32, "Control_Register_0_TDI", "0BADF00D"},
        MfgCase{"Juvo2", "BrenvokJuvo2", "STATUS_BIT", 16, "Config_Register_TDI", "0000000000000000000000000BADF00D"}),
    [](const auto& info) { return std::string(info.param.name); });

// A 32-bit register cannot take a value of more digits: the device ends
// failed before anything runs.
TEST_F(RegisterSteps, AnMfgValueWiderThanTheRegisterFailsTheDevice)
{
    r.shell.context.g_bCommandLineMode = true;
    r.shell.context.g_bCmdChainFileInput = true;
    // One digit more than fits: 10BADF00D has bit 32 set and needs 33 bits. The value is refused
    // as a whole and not cut to its last eight digits.
    r.engine->SetCommandLineMfgValue("0000000000000000000000010BADF00D");
    r.AddFuse("Program Manufacturing Register");
    r.engine->ExecuteChain();
    EXPECT_TRUE(Ran().empty());
    EXPECT_EQ(r.Status(0), "FAIL");
    const std::string log = r.shell.Log();
    EXPECT_NE(log.find("The -mfg value is wider than the manufacturing register (32 bits)."), std::string::npos) << log;
    EXPECT_NE(log.find("\r\n\tProgram Manufacturing Register: Operation Failed.\r\n"), std::string::npos);
}

TEST_F(RegisterSteps, AMissingTagFieldEndsTheDeviceFailed)
{
    struct Case {
        const char* family;
        const char* field; // the data holds only this one
        bool passes;
    };
    // SimFuse needs ArchArray_TDI and Tavrin2 needs EFuseArray_TDI. The field of the other family
    // does not count, even though the data is there.
    const Case cases[] = {
        {"SimFuse", "ArchArray_TDI", true},
        {"SimFuse", "EFuseArray_TDI", false},
        {"Tavrin2", "ArchArray_TDI", false},
        {"Tavrin2", "EFuseArray_TDI", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + c.field);
        // A run of its own for each case, so that the pane, the board's list and the cached data
        // start empty.
        enginetest::ChainRun run;
        ASSERT_EQ(run.loaded, 0);
        XcfChainDev* d = run.AddFuse("XFLASH TAG Program,Verify");
        d->SetFamily(c.family);
        // The data comes from the device's cached set: no file to check again.
        d->SetFile((run.shell.folder.File("gone.jed")).c_str());
        SvpData data;
        runnertest::AddField(data, c.field, 8, {"01"});
        d->SetSvpDataStream(&data);
        run.engine->ExecuteChain();
        const bool failed = run.Pane().find("\tFailed to read the TAG Memory field.\r\n") != std::string::npos;
        // In a passing case this rules out the message. The run state and the Status cell are
        // looked at only where the field is missing.
        EXPECT_EQ(failed, !c.passes) << run.Pane();
        if (!c.passes) {
            EXPECT_TRUE(run.board.ran.empty());
            EXPECT_EQ(run.engine->RunStatus(), engine::kRunWithErrors);
            EXPECT_EQ(run.Status(0), "FAIL");
        }
    }
}

TEST_F(RegisterSteps, SerialModeWarnsOfEachMissingPinInOrderAndGoesOn)
{
    XcfChainDev* d = r.AddFuse("Erase,Program,Verify");
    d->GetDeviceOption()->SetAccessMode("SERIAL");
    r.engine->ExecuteChain();
    const std::string& pane = r.Pane();
    // The warnings are compared by their place in the pane, so both their presence and their order
    // count.
    const std::size_t prog = pane.find("\r\n\tWarning: PROGRAMN pin needs to connect and set in the Cable and I/O Port "
                                       "Setup in Serial mode.\r\n");
    const std::size_t done = pane.find("\r\n\tWarning: DONE pin needs to connect");
    const std::size_t init = pane.find("\r\n\tWarning: INITN pin needs to connect");
    ASSERT_NE(prog, std::string::npos) << pane;
    EXPECT_LT(prog, done);
    EXPECT_LT(done, init);
    // Needed on its own: npos is the largest value, so a missing INITN warning would satisfy done
    // < init. A missing DONE warning already fails there, as npos is less than nothing.
    EXPECT_NE(init, std::string::npos);
    EXPECT_EQ(Ran(), std::vector<std::string>{"Erase,Program,Verify"});
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded);
}

TEST_F(RegisterSteps, IdAndDoneBitReadsFillTheStatusCell)
{
    struct Case {
        const char* operation;
        const char* access;
        const char* field;
        const char* hex;
        const char* shown;
    };
    // The bits are counted from 1. 04 is binary 100, so the third bit is set and the cell shows
    // 0x01, while in the serial mode the lowest bit is taken and the cell shows 0x00.
    const Case cases[] = {
        {"Display ID", "", "ID", "3C7E2EFB", "0x3C7E2EFB"},
        // Bit 3 of the DONE bits, bit 1 in the serial access mode.
        {"Read DONE Bit", "", "DONE_BIT", "04", "0x01"},
        {"Read DONE Bit", "SERIAL", "DONE_BIT", "04", "0x00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.access);
        enginetest::ChainRun run;
        ASSERT_EQ(run.loaded, 0);
        XcfChainDev* d = run.AddFuse(c.operation);
        d->GetDeviceOption()->SetAccessMode(c.access);
        const std::string field = c.field, hex = c.hex;
        run.board.effects[c.operation] = [&run, d, field, hex] {
            SvpData data;
            // The width follows from the digits: "3C7E2EFB" is a field of 32 bits and "04" one of
            // 8.
            runnertest::AddField(data, field, static_cast<int>(hex.size() * 4), {hex});
            enginetest::WriteFuseData(run.shell.context.g_strStartDir, engine::ReadBackPath(d->GetSVPFile()), &data);
        };
        run.engine->ExecuteChain();
        EXPECT_EQ(run.Status(0), c.shown) << run.Pane();
        EXPECT_FALSE(fs::exists(engine::ReadBackPath(d->GetSVPFile())));
    }
}

TEST_F(RegisterSteps, StatusRegisterBitsAreLoggedOnTheCommandLineAndShownInAWindow)
{
    std::vector<CControlStatus> list(8);
    for (int i = 0; i < 8; ++i)
        list[static_cast<std::size_t>(i)].SetBitName(("BIT" + std::to_string(i)).c_str());
    // The entries are put on the record, which the device finds by its code name, while the
    // families set below are the device's own.
    Record()->SetlistControlStatus(list);
    XcfChainDev* d = r.AddFuse("Read Status Register");
    d->SetFamily("Tavrin");
    ReadGives("Read Status Register", "STATUS_BIT", 8, "01");
    r.shell.context.g_bCommandLineMode = true;
    r.shell.context.g_bCmdChainFileInput = true;
    r.engine->ExecuteChain();
    const std::string log = r.shell.Log();
    // Byte 0x01 gives the bits 10000000: the list's last entry takes the first.
    EXPECT_NE(log.find("\r\nBIT7 (Yes=1,No=0) = 1\r\n"), std::string::npos) << log;
    // The other entries have to be logged as well, with 0, and not left out.
    for (int i = 0; i < 7; ++i)
        EXPECT_NE(log.find("\r\nBIT" + std::to_string(i) + " (Yes=1,No=0) = 0\r\n"), std::string::npos) << i;
    EXPECT_TRUE(editors.statusShown.empty());

    // The scripted read stays in force, so the same byte now goes to the dialog instead of the
    // log.
    r.shell.context.g_bCommandLineMode = false;
    r.shell.context.g_bCmdChainFileInput = false;
    r.engine->ExecuteChain();
    EXPECT_EQ(editors.statusShown, std::vector<std::string>{"sf256:10000000"});
    d->SetFamily("Tavrin2");
    r.engine->ExecuteChain();
    // For Tavrin2 the value goes to the other dialog, as the hexadecimal byte and a kind instead
    // of a string of bits.
    EXPECT_EQ(editors.statusRegisters, std::vector<std::string>{"0x01:3"});
}

TEST_F(RegisterSteps, TheTagMemoryIsReadEditedAndProgrammedByTheAccessModesNames)
{
    struct Case {
        const char* family;
        const char* access;
        const char* operation;
        const char* read;
        const char* program;
        const char* field;
    };
    // One operation of the chain becomes two on the board, a read and a program, whose names
    // depend on the access mode. The field edited follows the family, as in the test of the
    // missing TAG field.
    const Case cases[] = {
        {"Tavrin2", "FLASH", "FLASH Read and Program UFM", "FLASH Display UFM", "FLASH UFM Program,Verify",
         "EFuseArray_TDI"},
        {"SimFuse", "", "XFLASH Read and Program TAG Memory", "XFLASH Display TAG", "XFLASH TAG Program,Verify",
         "ArchArray_TDI"},
        {"SimFuse", "Slave SPI Interface Programming", "Slave SPI TAG Read and Program", "Slave SPI Display TAG",
         "Slave SPI TAG Program,Verify", "ArchArray_TDI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        enginetest::ChainRun run;
        ASSERT_EQ(run.loaded, 0);
        enginetest::ScriptedStepDialogs tags;
        run.engine->SetStepDialogs(&tags);
        XcfChainDev* d = run.AddFuse(c.operation);
        d->SetFamily(c.family);
        d->GetDeviceOption()->SetAccessMode(c.access);
        const std::string field = c.field;
        run.board.effects[c.read] = [&run, d, field] {
            SvpData data;
            runnertest::AddField(data, field, 16, {"0102"});
            enginetest::WriteFuseData(run.shell.context.g_strStartDir, engine::ReadBackPath(d->GetSVPFile()), &data);
        };
        std::string given;
        // Captures by reference: given, run and c all live until the end of this pass of the loop,
        // after the chain has run.
        run.board.effects[c.program] = [&] { given = enginetest::FieldHex(run.engine->FuseData(), c.field); };
        auto edited = std::make_unique<SvpData>();
        runnertest::AddField(*edited, c.field, 16, {"A5A5"});
        // The edited set passes to the dialogs and from there to the engine, so it can be handed
        // out for one edit only.
        tags.tagAnswer = std::move(edited);
        run.engine->ExecuteChain();
        EXPECT_EQ(run.board.ran, (std::vector<std::string>{c.read, c.program})) << run.Pane();
        // Each row's bytes from the last, each bit-reversed.
        EXPECT_EQ(tags.tagBytes, std::vector<std::string>{"\x40\x80"});
        EXPECT_EQ(given, "A5A5");
        EXPECT_EQ(run.engine->RunStatus(), engine::kRunSucceeded);
        EXPECT_FALSE(fs::exists(engine::ReadBackPath(d->GetSVPFile())));
    }
}

TEST_F(RegisterSteps, ACancelledTagEditProgramsNothing)
{
    r.AddFuse("XFLASH Read and Program TAG Memory");
    // No tagAnswer is set, so the editor opens with the bytes read and is then cancelled. The one
    // entry in tagBytes below shows that it did open.
    ReadGives("XFLASH Display TAG", "ArchArray_TDI", 8, "01");
    r.engine->ExecuteChain();
    EXPECT_EQ(Ran(), std::vector<std::string>{"XFLASH Display TAG"});
    EXPECT_EQ(editors.tagBytes.size(), 1u);
    EXPECT_NE(r.Pane().find("\r\nProcess aborted by user.\r\n\r\n\tProgram TAG Memory: Operation Failed.\r\n"),
              std::string::npos)
        << r.Pane();
    EXPECT_EQ(r.Status(0), "FAIL");
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors);
    EXPECT_FALSE(fs::exists(ReadBack()));
}

TEST_F(RegisterSteps, MesDtrAndFeatureRowReadsAreDecoded)
{
    struct Case {
        const char* operation;
        const char* family; // of the record
        const char* hex;    // the register read
        std::vector<std::string> lines;
    };
    // The MES rows fix where the values lie, counted from the lowest bit: X starts at bit 0, Y at
    // bit 9 and the wafer at bit 18. 3FE00 has bits 9 to 17 set, so Y is 511; 040001 has bits 18
    // and 0 set, so wafer and X are 1. For DTR the top bit marks a valid code: 9F gives 70
    // degrees, and 1F, the same without that bit, is invalid. In the feature row, 0100 comes out
    // with its first byte 01 as the last byte 80.
    const Case cases[] = {
        {"Manufacturing Read MES Fuses", "SimFuse", "00000000000001",
         {"\r\nX coordinate = 1\r\n", "\r\nY coordinate = 0\r\n", "\r\nWafer # = 0\r\n",
          "\r\nLot # = 0x00000000\r\n"}},
        {"Manufacturing Read MES Fuses", "SimFuse", "0000000003FE00", {"\r\nY coordinate = 511\r\n"}},
        // A short register reads its missing bits as 0.
        {"Manufacturing Read MES Fuses", "SimFuse", "040001", {"\r\nX coordinate = 1\r\n", "\r\nWafer # = 1\r\n"}},
        {"Manufacturing Read DTR Fuses", "SimFuse", "9F", {"\r\nDTR =0x9F\r\nTemp.Reading(C) = 70\r\n"}},
        {"Manufacturing Read DTR Fuses", "SimFuse", "80", {"\r\nDTR =0x80\r\nTemp.Reading(C) = -58\r\n"}},
        {"Manufacturing Read DTR Fuses", "SimFuse", "1F", {"\r\nDTR = 0x1F -- invalid code\r\n"}},
        // The feature row is logged on the command line, reordered.
        {"Security Read Feature Row", "Tavrin2", "01000000000000000080", {"\r\n\t01000000000000000080\r\n"}},
        {"Security Read Feature Row", "Tavrin2", "0100", {"\r\n\t00000000000000000080\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.hex);
        enginetest::ChainRun run;
        ASSERT_EQ(run.loaded, 0);
        run.shell.context.g_bCommandLineMode = true;
        run.shell.context.g_bCmdChainFileInput = true;
        // The family is set on the record before the device is added. The lines are then looked
        // for in the log, because the run is a command-line one.
        run.shell.context.g_pDeviceList->GetDeviceWithCodeName("sf256")->SetFamily(c.family);
        XcfChainDev* d = run.AddFuse(c.operation);
        const std::string hex = c.hex;
        run.board.effects[c.operation] = [&run, d, hex] {
            SvpData data;
            runnertest::AddField(data, "STATUS_BIT", static_cast<int>(hex.size() * 4), {hex});
            enginetest::WriteFuseData(run.shell.context.g_strStartDir, engine::ReadBackPath(d->GetSVPFile()), &data);
        };
        run.engine->ExecuteChain();
        for (const std::string& line : c.lines)
            EXPECT_NE(run.shell.Log().find(line), std::string::npos) << line << run.shell.Log();
        EXPECT_EQ(run.engine->RunStatus(), engine::kRunSucceeded);
    }
}

TEST_F(RegisterSteps, ProgrammingPinsAreLoggedByTheirStatusEntries)
{
    // The database's record without its status entries.
    const std::string xdf = r.shell.context.g_strDatabaseDir + "/Tarkon_Sim.xdf";
    std::string text = shelltest::ReadText(xdf);
    // Cuts out the first status block together with its end tag: the length runs from the start
    // tag to the end of the closing one.
    const std::size_t from = text.find("<Status_Control>"), to = text.find("</Status_Control>");
    ASSERT_NE(to, std::string::npos);
    text.erase(from, to + std::strlen("</Status_Control>") - from);
    shelltest::WriteText(xdf, text);
    // The edited file has no effect until the database is loaded again. The check after it makes
    // sure that the block removed was the one of this record.
    ASSERT_EQ(tarkon::LoadStartupDeviceDatabase(r.shell.context), 0);
    ASSERT_TRUE(Record()->GetlistControlStatus().empty());

    XcfChainDev* d = r.AddFuse("Read Programming Status");
    d->GetDeviceOption()->SetPreloadLength(8);
    ReadGives("Read Programming Status", "BSCAN_TDO", 8, "10");
    r.shell.context.g_bCommandLineMode = true;
    r.shell.context.g_bCmdChainFileInput = true;
    // Without a status list the operation is counted as not supported, and
    // below the stop count the register is still read.
    r.view->SetRepetitions(1, 2);
    r.engine->ExecuteChain();
    EXPECT_NE(r.shell.Log().find("\r\nOperation Read Programming Status is not supported in this version.\r\n"),
              std::string::npos)
        << r.shell.Log();
    // The register is still logged as it was captured, in hexadecimal, although the operation
    // counts as failed.
    EXPECT_NE(r.shell.Log().find("TDO(10)"), std::string::npos);
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors);

    // With its entries, each pin is logged as the Device Programming Status
    // dialog shows it, not as a digit of the hexadecimal capture: the
    // record's 16-bit register captured as "0005" holds DONE (bit 0) and
    // PROGRAMN (bit 2) high.
    struct Entry {
        const char* name;
        const char* control;
        int index;
    };
    // The direction decides how a pin is written: "out" and "inout" give H or L, "in" gives 1 or
    // 0. From 0005, binary 0101, bit 0 makes DONE H, bit 1 makes INITN L, bit 2 makes PROGRAMN 1
    // and bit 3 makes CFG0 0.
    const Entry entries[] = {{"DONE", "out", 0}, {"INITN", "inout", 1}, {"PROGRAMN", "in", 2}, {"CFG0", "in", 3}};
    std::vector<CControlStatus> list;
    for (const Entry& e : entries) {
        CControlStatus s;
        s.SetBitName(e.name);
        s.SetControl(e.control);
        s.SetIndex(e.index);
        list.push_back(s);
    }
    Record()->SetlistControlStatus(list);
    // The record's length has to agree with the 16 bits preloaded and captured below.
    ASSERT_EQ(Record()->GetBSCANLength(), 16u);
    d->GetDeviceOption()->SetPreloadLength(16);
    // Replaces the 8-bit capture of the first run, as both are scripted for the same read.
    ReadGives("Read Programming Status", "BSCAN_TDO", 16, "0005");
    r.view->SetRepetitions(1, 1);
    r.engine->ExecuteChain();
    const std::string log = r.shell.Log();
    for (const char* line : {"\r\nDONE = H\r\n", "\r\nINITN = L\r\n", "\r\nPROGRAMN = 1\r\n", "\r\nCFG0 = 0\r\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    // 5 is the last digit of the capture. It would appear here if a pin's index picked a
    // hexadecimal digit instead of a bit.
    EXPECT_EQ(log.find("DONE = 5"), std::string::npos) << log;
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded);
}

} // namespace
