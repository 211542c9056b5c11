// The enable-only mode of a chain: the devices enter and leave their
// programming mode together in one turbo run each, around the device loop.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chain/XcfDevOption.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/engine/tests/FuseChainSupport.h"
#include "programs/tarkon/svf/ChainShared.h"

namespace {

class TurboFrames : public enginetest::FuseChainTest {};

TEST_F(TurboFrames, EnablingTogetherLeavesTheBoardAsTheSequentialRunDoes)
{
    UseChain(4);
    r.engine->OnDownload();
    ASSERT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    const auto sequential = Programmed();
    long long sequentialIr = 0;
    for (int d = 0; d < 4; ++d)
        sequentialIr += Device(d)["counters"]["irUpdates"].get<long long>();

    UseChain(4);
    r.project->GetOptions()->SetSequentialEnableDisable(0);
    r.engine->OnDownload();
    ASSERT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(Programmed(), sequential);
    long long groupedIr = 0;
    for (int d = 0; d < 4; ++d)
        groupedIr += Device(d)["counters"]["irUpdates"].get<long long>();
    // The two frames each reach every device of the chain on the cable.
    EXPECT_GT(groupedIr, sequentialIr);
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(r.Status(d), "PASS") << d;
}

TEST_F(TurboFrames, AChainWithNothingToEnableFallsBackToEachDevicesOwnEnable)
{
    UseChain(2, "Bypass");
    r.project->GetOptions()->SetSequentialEnableDisable(0);
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(r.chain->GetDevice(0)->GetTurboSVPFile(), nullptr);
}

// A failed enable frame fails the run; it says so, and ends the run before
// any device runs, unless errors are passed over.
TEST_F(TurboFrames, AFailedEnableEndsTheRunWithItsLine)
{
    for (const bool continueOnError : {false, true}) {
        SCOPED_TRACE(continueOnError ? "continue on error" : "stop on error");
        UseChain(2);
        r.project->GetOptions()->SetSequentialEnableDisable(0);
        r.project->GetOptions()->SetContinueOnError(continueOnError ? 1 : 0);
        // The enable checks the ID code: one that turns wrong after the chain
        // was verified fails the frame.
        r.engine->SetConfigurationCheck([this] {
            const int rc = r.engine->CheckConfiguration();
            board->Chain().Device(1).SetIdcode(0x12345678);
            return rc;
        });
        const std::size_t before = r.Pane().size();
        r.engine->OnDownload();
        const std::string run = r.Pane().substr(before);
        EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors) << run;
        EXPECT_EQ(run.find("\r\n\t\tTurbo Enable Operation Failed.\r\n") != std::string::npos, !continueOnError)
            << run;
        if (!continueOnError)
            EXPECT_EQ(Device(0)["fuseRows"][0], "FFFFFFFF") << "no device ran after the failed enable";
    }
}

TEST_F(TurboFrames, TheFramesNamesOfAnAccessMode)
{
    struct Case {
        const char* mode;
        const char* enable;
        const char* idle;
        const char* disable;
        const char* svfDisable;
    };
    const Case cases[] = {
        {"SRAM", "SRAM Enable Only", "SRAM Bypass", "SRAM Disable Only", "SRAM Disable Only"},
        {"Byte-wide", "Byte-wide Enable Only", "Bypass", "Disable Only", "Disable Only"},
        {"BURST", "JTAG Burst Enable Only", "Bypass", "JTAG Burst Disable Only", "Disable Only"},
        {"I2C Interface Programming", "I2C Enable Only", "Bypass", "I2C Disable Only", "Disable Only"},
        {"FLASH", "Enable Only", "Bypass", "Disable Only", "Disable Only"},
    };
    for (const Case& c : cases) {
        const svfgen::FrameNames& engine = svfgen::FrameNamesFor(c.mode, true);
        EXPECT_STREQ(engine.enable, c.enable) << c.mode;
        EXPECT_STREQ(engine.idle, c.idle) << c.mode;
        EXPECT_STREQ(engine.disable, c.disable) << c.mode;
        EXPECT_STREQ(svfgen::FrameNamesFor(c.mode, false).disable, c.svfDisable) << c.mode;
    }
}

TEST_F(TurboFrames, BypassStreamsKeepEveryBitOfLongInstructions)
{
    // 40 bits: more than a 32-bit accumulator holds.
    const std::string text = "1000000000000000000000000000000000000001";
    jtagShiftBitStream s = svfgen::StreamOfText(text, 40);
    EXPECT_EQ(s.GetBufferBitSize(), 40);
    EXPECT_NE(s.ReadByte(0), 0);
    EXPECT_NE(s.ReadByte(4), 0);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(s.ReadByte(i), 0) << i;
    EXPECT_EQ(svfgen::StreamOfText("11111111", 8).ReadByte(0), 0xFF);
    EXPECT_EQ(svfgen::StreamOfText("", 0).GetBufferBitSize(), 1);
}

} // namespace

namespace {

// The USERCODE check before the enable frames its KORDEL4 device with the
// standard all-ones BYPASS of the devices around it, whatever the chain
// file gives them, in an algorithm file of its own that goes with it.
TEST(UsercodeBeforeEnable, FramesTheDeviceWithAllOnesBypassInAFileOfItsOwn)
{
    enginetest::ChainRun r;
    ASSERT_EQ(r.loaded, 0);
    XcfChainDev* fuse = r.AddFuse("Erase,Program,Verify");
    std::string odd = "10101010";
    fuse->GetByPass()->SetInstr(odd.data());
    XcfChainDev* k4 = r.Add("k4dev", 6, "Read and Save JEDEC");
    k4->SetFamily("Kordel");
    k4->SetVendor("Pelmor");
    k4->SetPackage("PK44");
    k4->SetPON("K4-32-PK44");
    const std::string file = engine::TempPath(r.shell.context.g_strWorkingDir, "k4pk44_0_1.svp");
    std::string composed;
    r.board.effects["Read and Save USERCODE"] = [&] { composed = shelltest::ReadText(file); };
    r.engine->VerifyUsercodeBeforeEnable(new XcfProject(r.project));
    EXPECT_EQ(r.board.ran, std::vector<std::string>{"Read and Save USERCODE"}) << r.Pane();
    EXPECT_NE(r.Pane().find("\r\nDevice2 k4dev: Verify USERCODE\r\n"), std::string::npos) << r.Pane();
    EXPECT_NE(composed.find("TIR\t8\tTDI (#11111111);"), std::string::npos) << composed;
    EXPECT_EQ(composed.find("#10101010"), std::string::npos) << composed;
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(std::string(fuse->GetByPass()->GetInstr()), odd) << "the project keeps its own bypass";
    EXPECT_EQ(r.Status(1), "N/A");
}

} // namespace

namespace {

TEST(UsercodeBeforeEnable, AFailedCheckMarksTheDeviceAndSaysSo)
{
    enginetest::ChainRun r;
    ASSERT_EQ(r.loaded, 0);
    r.AddFuse("Erase,Program,Verify");
    XcfChainDev* k4 = r.Add("k4dev", 6, "Read and Save JEDEC");
    k4->SetFamily("Kordel");
    k4->SetVendor("Pelmor");
    k4->SetPackage("PK44");
    k4->SetPON("K4-32-PK44");
    r.board.results["Read and Save USERCODE"] = {-7};
    r.engine->VerifyUsercodeBeforeEnable(new XcfProject(r.project));
    EXPECT_EQ(r.Count("\r\n\tVerify Usercode Operation Failed.\r\n"), 1u) << r.Pane();
    EXPECT_EQ(r.Status(1), "FAIL");
    EXPECT_EQ(r.Status(0), "N/A");
}

} // namespace

namespace {

// After a failed disable frame, the KORDEL4 devices that were programmed or
// verified have their USERCODE verified one by one; a failed check is said
// and, in a window, marks the device's Status cell.
struct AfterDisableCase {
    const char* name;
    const char* vendor;
    const char* operation;
    int result;
    bool commandLine;
    bool checked;
    bool failed;
};

TEST(UsercodeAfterDisable, ChecksTheProgrammedKordel4DevicesAndMarksTheFailures)
{
    const AfterDisableCase cases[] = {
        {"failed check in a window", "Pelmor", "Verify Only", -7, false, true, true},
        {"failed check on the command line", "Pelmor", "Verify Only", -7, true, true, true},
        {"passed check", "Pelmor", "Erase,Program,Verify", 0, false, true, false},
        {"another vendor", "Tarkon", "Verify Only", -7, false, false, false},
        {"a read is not checked", "Pelmor", "Read and Save JEDEC", -7, false, false, false},
    };
    for (const AfterDisableCase& c : cases) {
        SCOPED_TRACE(c.name);
        enginetest::ChainRun r;
        ASSERT_EQ(r.loaded, 0);
        r.shell.context.g_bCommandLineMode = c.commandLine;
        r.AddFuse("Erase,Program,Verify");
        XcfChainDev* k4 = r.Add("k4dev", 6, c.operation);
        k4->SetFamily("Kordel");
        k4->SetVendor(c.vendor);
        k4->SetPackage("PK44");
        k4->SetPON("K4-32-PK44");
        const std::string jed = r.shell.folder.File("k4.jed");
        std::ofstream(jed, std::ios::binary) << "\x02*QF256*F0*L0000 " << std::string(256, '1') << "*\x03" << "0000";
        k4->SetFile(jed.c_str());
        r.view->Rows().SetItemText(1, "Status", "N/A");
        r.board.results["Verify USERCODE"] = {c.result};
        r.engine->VerifyUsercodeAfterDisable(r.project);
        EXPECT_EQ(r.board.ran, c.checked ? std::vector<std::string>{"Verify USERCODE"} : std::vector<std::string>{})
            << r.Pane();
        // The command line tells it in its log, a window in its pane.
        const std::string told = c.commandLine ? r.shell.Log() : r.Pane();
        EXPECT_EQ(told.find("\r\n\tVerify Usercode Operation Failed.\r\n") != std::string::npos, c.failed) << told;
        EXPECT_EQ(r.Status(1), c.failed && !c.commandLine ? "FAIL" : "N/A");
    }
}

} // namespace
