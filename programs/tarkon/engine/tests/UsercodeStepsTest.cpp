// The USERCODE steps after an operation over a scripted algorithm
// processor: the verification after a verify-only operation, the device ID
// update after a zuASSP program and the USERCODE or UES increment.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "algorithm/runner/tests/RunnerTestUtil.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "dataconv/jedec/JedCodec.h"
#include "dataconv/tests/TestSupport.h"
#include "devicedb/DeviceList.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/engine/tests/ChainRunSupport.h"

namespace {

// The follow-up check depends on the operation's name, the vendor and the chain's type together.
// The last four cases each break one of these conditions and expect the operation to run alone.
TEST(UsercodeVerification, RunsForTheNamedVerifiesOfJtagDevicesAndOnlyWarns)
{
    struct Case {
        const char* operation;
        const char* vendor;
        const char* comm;
        const char* verification; // "" none
    };
    const Case cases[] = {
        {"Verify Only", "Tarkon", "JTAG", "Verify USERCODE"},
        {"SRAM Verify Only", "Tarkon", "JTAG", "SRAM Verify USERCODE"},
        {"FLASH Verify Only", "Tarkon", "JTAG", ""},
        {"Verify Only", "Pelmor", "JTAG", ""},
        {"Verify Only", "", "JTAG", ""},
        {"Verify Only", "Tarkon", "ZEV", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.vendor + " " + c.comm);
        enginetest::ChainRun r;
        ASSERT_EQ(r.loaded, 0);
        r.chain->SetComm(c.comm);
        XcfChainDev* d = r.AddFuse(c.operation);
        d->SetVendor(c.vendor);
        // Scripts a failure for the verification, so that the warning in the pane is evidence that
        // it ran and that its result was looked at.
        r.board.results[c.verification] = {-7};
        r.engine->ExecuteChain();
        // The whole list is compared, in order: the operation comes first, its verification
        // second, and an extra step would fail the case too.
        std::vector<std::string> expected{c.operation};
        if (*c.verification)
            expected.push_back(c.verification);
        EXPECT_EQ(r.board.ran, expected);
        const bool warned = r.Pane().find("\r\nWarning: USERCODE failed verification. (see log file for more "
                                          "details)\r\n") != std::string::npos;
        EXPECT_EQ(warned, *c.verification != '\0') << r.Pane();
        // A mismatch never fails the device.
        EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    }
}

// The new ID comes from the zuASSP field when the data has one, its rows joined in order: "1234"
// and "5678" give 0x12345678, and the AAAAAAAA in the plain USERCODE field is passed over. Without
// that field the plain USERCODE is taken.
TEST(DeviceIdUpdate, TheProgrammedUsercodeBecomesTheIdAndMarksTheProjectModified)
{
    struct Case {
        std::vector<std::string> zuAssp; // rows; empty: no such field
        std::vector<std::string> usercode;
        std::uint32_t id;
        const char* text;
    };
    const Case cases[] = {
        {{"1234", "5678"}, {"AAAAAAAA"}, 0x12345678u, "12345678"},
        {{}, {"0BADF00D"}, 0x0BADF00Du, "0BADF00D"},
        // An ID text over eight digits keeps its low 32 bits.
        {{"0102030405"}, {}, 0x02030405u, "0102030405"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        enginetest::ChainRun r;
        ASSERT_EQ(r.loaded, 0);
        XcfChainDev* d = r.AddFuse("Security EPV with zu_ASSP Option");
        // Differs from the ID of each case, so an update that did not happen cannot pass
        // unnoticed.
        d->SetDeviceID(0x3C7E2EFB);
        // The programmed data, from the device's cached set.
        d->SetFile(r.shell.folder.File("zu.jed").c_str());
        SvpData data;
        // Four bits for each hex digit of a row: "1234" makes a field 16 bits wide, "0102030405"
        // one of 40 bits.
        if (!c.zuAssp.empty())
            runnertest::AddField(data, "zuASSP_Usercode_TDI", static_cast<int>(c.zuAssp[0].size() * 4), c.zuAssp);
        if (!c.usercode.empty())
            runnertest::AddField(data, "Usercode_TDI", 32, c.usercode);
        d->SetSvpDataStream(&data);
        r.engine->ExecuteChain();
        EXPECT_EQ(d->GetDeviceID(), c.id) << r.Pane();
        // The message shows the text in full, even where the stored ID is cut: 0102030405 is
        // reported while the device gets 0x02030405.
        EXPECT_NE(r.Pane().find("\r\nDevice1 sf256: The ID has been changed to 0x" + std::string(c.text) +
                                ".\r\nPlease click on the Save button to save the new Device's ID.\r\n"),
                  std::string::npos)
            << r.Pane();
        EXPECT_TRUE(r.view->GetDocument().IsModified());
    }
}

// The programmed USERCODE equals the ID the device already has, so there is neither a message nor
// a project to save.
TEST(DeviceIdUpdate, TheSameIdChangesNothing)
{
    enginetest::ChainRun r;
    ASSERT_EQ(r.loaded, 0);
    XcfChainDev* d = r.AddFuse("Security EPV with zu_ASSP Option");
    d->SetDeviceID(0x3C7E2EFB);
    d->SetFile(r.shell.folder.File("zu.jed").c_str());
    SvpData data;
    runnertest::AddField(data, "Usercode_TDI", 32, {"3C7E2EFB"});
    d->SetSvpDataStream(&data);
    r.engine->ExecuteChain();
    EXPECT_EQ(r.Pane().find("The ID has been changed"), std::string::npos) << r.Pane();
    EXPECT_FALSE(r.view->GetDocument().IsModified());
}

// Only the last eight hex digits count, modulo 2^32. For 0x12FFFFFFFF and an increment of 2,
// FFFFFFFF becomes 00000001 and the leading 12 stays, giving 0x1200000001.
TEST(UsercodeIncrement, CountsTheLowDigitsUpWithoutCarryingIntoTheRest)
{
    struct Case {
        const char* before;
        int increment;
        const char* after;
    };
    const Case cases[] = {
        {"0x000000FF", 1, "0x00000100"},
        {"0xFFFFFFFF", 1, "0x00000000"},
        {"0x12FFFFFFFF", 2, "0x1200000001"},
        {"0x00000010", 0, "0x00000010"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        enginetest::ChainRun r;
        ASSERT_EQ(r.loaded, 0);
        XcfChainDev* d = r.AddFuse("Erase,Program,Verify");
        // A file the project knows: its check would take the file's UES.
        d->SetFileTime(engine::FileTime(d->GetFile()).c_str());
        d->GetDeviceOption()->SetUSERCODE(c.before);
        d->GetDeviceOption()->SetAutoIncrement(c.increment);
        const std::string jedec = jedtest::ReadFile(d->GetFile());
        r.engine->ExecuteChain();
        EXPECT_STREQ(d->GetDeviceOption()->GetUSERCODE(), c.after) << r.Pane();
        // Without the override option the data file stays as it was.
        EXPECT_EQ(jedtest::ReadFile(d->GetFile()), jedec);
        // A wrap to zero is still a change to the project; an increment of 0 is not.
        EXPECT_EQ(r.view->GetDocument().IsModified(), c.increment > 0);
    }
}

// Starting at 0xFF, the three repetitions program FF, 100 and 101. Each one is followed by an
// increment, so the option and the data file both end at 102, the next code to use.
TEST(UsercodeIncrement, RepetitionsProgramConsecutiveCodesIntoTheDataFile)
{
    enginetest::ChainRun r;
    ASSERT_EQ(r.loaded, 0);
    XcfChainDev* d = r.AddFuse("Erase,Program,Verify");
    const std::string file = r.shell.folder.File("u3.jed");
    // The override option makes the run rewrite the device's data file, so the test works on a
    // copy in its own folder.
    jedtest::WriteFile(file, jedtest::ReadFile(d->GetFile()));
    d->SetFile(file.c_str());
    d->SetFileTime(engine::FileTime(file).c_str());
    d->GetDeviceOption()->SetUSERCODE("0x000000FF");
    d->GetDeviceOption()->SetAutoIncrement(1);
    d->GetDeviceOption()->SetOverrideUES(1);
    r.view->SetRepetitions(3, 1);
    // What each repetition programs, from the data file it reads.
    std::vector<std::string> programmed;
    // Runs at the moment the scripted operation is executed, before the increment that follows it,
    // and so records the code that this repetition programs.
    r.board.effects["Erase,Program,Verify"] = [&] {
        programmed.push_back(enginetest::FieldHex(r.engine->FuseData(), "Usercode_TDI"));
    };
    r.engine->ExecuteChain();
    ASSERT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_STREQ(d->GetDeviceOption()->GetUSERCODE(), "0x00000102");
    std::string ues;
    ASSERT_GE(ReadUESInfo(file.c_str(), r.shell.context.g_pDeviceList->GetDeviceWithCodeName("sf256"), 1, ues), 0);
    EXPECT_EQ(ues, "00000102");
    EXPECT_EQ(jedtest::CheckJesd3(jedtest::ReadFile(file)).error, "");
    // Rewrite after rewrite, the file keeps its header and notes as they
    // were: only a U field before its end is new.
    const std::string source = jedtest::ReadFile(std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed");
    const std::string text = jedtest::ReadFile(file);
    // The ETX character ends the JEDEC text and a transmission checksum follows it. That checksum
    // changes with the content, so the comparison stops at ETX.
    const std::size_t etx = source.find('\x03');
    EXPECT_EQ(text.substr(0, etx), source.substr(0, etx));
    // The field holds 32 binary digits, 23 zeros and then 100000010, which is 0x102. As nothing
    // else stands between the old text and ETX, each rewrite must have replaced the U field of the
    // one before instead of adding another.
    EXPECT_EQ(text.substr(etx, text.find('\x03') - etx), "U" + std::string(23, '0') + "100000010*\r\n");
    ASSERT_EQ(programmed.size(), 3u);
    EXPECT_NE(programmed[0], programmed[1]);
    EXPECT_NE(programmed[1], programmed[2]);
    // The rewritten file's time is recorded: the next run takes it as known.
    r.engine->ExecuteChain();
    EXPECT_EQ(r.shell.Log().find("has been modified"), std::string::npos) << r.shell.Log();
}

// The operation itself can run from the cached data set, although gone.jed is never created. The
// increment has to read the UES from the file, fails there, and turns the run into one with
// errors.
TEST(UsercodeIncrement, AFailedUesReadIncrementsNothing)
{
    enginetest::ChainRun r;
    ASSERT_EQ(r.loaded, 0);
    XcfChainDev* d = r.AddFuse("Erase,Program,Verify");
    d->GetDeviceOption()->SetAutoIncrement(1);
    // The data file is gone once the device is programmed.
    d->SetFile(r.shell.folder.File("gone.jed").c_str());
    SvpData data;
    d->SetSvpDataStream(&data);
    r.engine->ExecuteChain();
    EXPECT_NE(r.Pane().find("\r\n\tIncrementing USERCODE/UES: Operation Failed.\r\n"), std::string::npos)
        << r.Pane();
    // The option may hold no USERCODE at all. A null pointer is taken as empty text here, because
    // std::string must not be built from null.
    EXPECT_EQ(std::string(d->GetDeviceOption()->GetUSERCODE() ? d->GetDeviceOption()->GetUSERCODE() : ""), "");
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors);
}

} // namespace
