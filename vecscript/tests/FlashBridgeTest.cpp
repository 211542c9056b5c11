// Programming the simulated board's SPI flash live through the FPGA's SPI
// bridge: the flash holds the image afterwards, the read-back file holds
// the flash, and the board's faults fail the run with their messages.

#include <gmock/gmock.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"
#include "sim/tests/OpenOcdHarness.h"
#include "vecscript/ScriptEngine.h"
#include "vecscript/tests/VecScriptTestUtil.h"

namespace vstest {
namespace {

using ::testing::HasSubstr;

// Sets up the board, the host record, a scratch directory and a call that runs the bridge script
// on a 64 KiB image. Tests change `call` or the flash's configuration and then run it. Members are
// destroyed in reverse order, so the board outlives the host and the files.
class FlashBridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        fnVgSetVendorID(0x5A);
        image = Image(64 * 1024);
        WriteBytes(dir.Path("image.bin"), image);
        call.script = Data("bridge.svp");
        call.data = dir.Path("image.bin");
        call.dataSize = image.size();
        call.log = dir.Path("tdo.log");
    }
    // The bridge script with one text replaced, as the run's script.
    void ChangeScript(const std::string& from, const std::string& to)
    {
        // Starts from the unchanged bridge script each time, so a second call would drop the first
        // replacement, and just the first match is replaced. If the text is not found, the failure
        // is recorded and this helper returns with call.script as it was.
        std::string script = svptest::ReadFile(Data("bridge.svp"));
        const size_t at = script.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        script.replace(at, from.size(), to);
        svptest::WriteFile(dir.Path("changed.svp"), script);
        call.script = dir.Path("changed.svp");
    }
    // Copies the first n bytes out of the simulated memory, without any scan through the bridge. n
    // must not exceed the size of the flash.
    std::vector<uint8_t> FlashBytes(size_t n)
    {
        const std::vector<uint8_t>& m = flash.Flash().Memory();
        return std::vector<uint8_t>(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(n));
    }

    FlashBoard flash;
    ScopedHost host;
    // Named after the running test, so that tests do not share their scripts, logs and read-back
    // files.
    svptest::ScratchDir dir{"vecscript", ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::vector<uint8_t> image;
    Call call;
};

TEST_F(FlashBridge, EraseProgramVerifyLeavesTheImageInTheFlash)
{
    ASSERT_EQ(RunScript(call), 0) << Error();
    EXPECT_EQ(FlashBytes(image.size()), image);
    EXPECT_EQ(Error(), "");
}

} // namespace
} // namespace vstest

namespace vstest {
namespace {

TEST_F(FlashBridge, EachPageIsProgrammedOnceAfterOneBlockErase)
{
    ASSERT_EQ(RunScript(call), 0) << Error();
    // 64 KiB in pages of 256 bytes makes 256 programs, so a page written twice or left out changes
    // the count. The single erase covers the whole image.
    EXPECT_EQ(flash.Flash().Stats().pagePrograms, 256u);
    EXPECT_EQ(flash.Flash().Stats().erases, 1u);
    EXPECT_EQ(flash.Flash().Stats().ignored, 0u);
    EXPECT_FALSE(flash.Flash().Busy());
}

} // namespace
} // namespace vstest

namespace vstest {
namespace {

TEST_F(FlashBridge, ReadAndSaveWritesIntelHexThatSrecordReadsBack)
{
    const std::string srec = simtest::FindProgram("srec_cat");
    if (srec.empty())
        GTEST_SKIP() << "srec_cat (Debian srecord) is not installed";
    // Puts the image straight into the simulated memory, so the read-back is judged without
    // relying on erase or program.
    flash.Flash().Fill(0, image);
    call.operation = "Read and Save";
    call.output = dir.Path("readback.hex");
    ASSERT_EQ(RunScript(call), 0) << Error();
    simtest::Child child;
    // An independent reader turns the hex file into plain bytes, which checks its records and
    // checksums as well as its data.
    ASSERT_TRUE(child.Start({srec, call.output, "-intel", "-o", dir.Path("readback.bin"), "-binary"}));
    ASSERT_EQ(child.Wait(std::chrono::seconds(30)), 0) << child.Output();
    // The read-back data carry each byte with the first bit read in bit 0.
    std::vector<uint8_t> expected;
    // The hex file holds the bits of each flash byte mirrored, so a 0x12 in the flash reads back
    // as 0x48.
    for (uint8_t b : image)
        expected.push_back(Reverse(b));
    EXPECT_EQ(svptest::ReadBytes(dir.Path("readback.bin")), expected);
}

TEST_F(FlashBridge, ReadAndSaveIntoABitFileGivesTheFlashBytes)
{
    flash.Flash().Fill(0, image);
    call.operation = "Read and Save";
    // Apart from the file's extension this is the call of the hex test, yet the expected bytes are
    // not mirrored: the extension decides the form of the saved data.
    call.output = dir.Path("readback.bit");
    ASSERT_EQ(RunScript(call), 0) << Error();
    EXPECT_EQ(svptest::ReadBytes(call.output), image);
}

// RECEIVE_BYTE with "?" keeps each byte it reads, its first bit in bit 0.
TEST_F(FlashBridge, ReceivedBytesWithoutExpectedDataGoToTheReadBackFile)
{
    // Replaces the burst over the whole image by two single reads, so the file must hold exactly
    // two bytes although the data size is still 64 KiB.
    ChangeScript("VERIFY_BURST (0, ?);", "RECEIVE_BYTE (1, ?, hFF, --);\nRECEIVE_BYTE (1, ?, hFF, --);");
    flash.Flash().Fill(0, image);
    call.operation = "Read and Save";
    call.output = dir.Path("readback.bit");
    ASSERT_EQ(RunScript(call), 0) << Error();
    // Single received bytes are stored mirrored even in a .bit file, unlike the burst read, which
    // gives the flash bytes as they are.
    EXPECT_EQ(svptest::ReadBytes(call.output), std::vector<uint8_t>({Reverse(image[0]), Reverse(image[1])}));
}

TEST_F(FlashBridge, AReadBackFileThatCannotBeCreatedFailsTheSave)
{
    flash.Flash().Fill(0, image);
    call.operation = "Read and Save";
    // The parent directory does not exist, so the file cannot be opened. The run has to report
    // that as a failure and must not leave a file behind.
    call.output = dir.Path("no/such/dir/readback.hex");
    EXPECT_EQ(RunScript(call), -1);
    EXPECT_EQ(Error(), "Read and Save Processor Failed.");
    EXPECT_FALSE(std::filesystem::exists(call.output));
}

TEST_F(FlashBridge, AStuckBitFailsTheVerifyAtItsAddress)
{
    const uint32_t at = 0x1234;
    // The bit is stuck at the opposite of what the image needs there. A fixed value might agree
    // with the image by chance, and the verify would then pass.
    flash.Flash().Config().stuckBit = sim::SpiFlashConfig::StuckBit{at, 3, (image[at] >> 3 & 1) ? 0 : 1};
    EXPECT_EQ(RunScript(call), -1);
    const std::string error = Error();
    EXPECT_THAT(error, HasSubstr("Function:VERIFY"));
    EXPECT_THAT(error, HasSubstr("Failed at Address h00001234"));
}

TEST_F(FlashBridge, StoppingInTheProgressCallbackAbortsTheRun)
{
    // The callback runs inside the run and just raises the global stop flag, which the run then
    // acts on. The value 1000 lies well below the image size of 65536, so the stop comes before
    // the work is complete.
    host.record.onProgress = [](int value) {
        if (value >= 1000)
            g_bstop = true;
    };
    // Asks for a reset at the end, which makes the final state differ from the Run-Test/Idle of a
    // run without it. The check below can then show that the final command is sent even after a
    // stop.
    call.endReset = true;
    EXPECT_EQ(RunScript(call), -1);
    EXPECT_EQ(Error(), "Process aborted by user.");
    // The final state command still went to the board.
    EXPECT_EQ(nlohmann::json::parse(flash.board->DumpState())["devices"][0]["state"], "Test-Logic-Reset");
}

// A stop in the middle of the flash plays the script's own exit: in a run
// that ends in Run-Test/Idle, where no reset would undo it, the FPGA has
// left its bridge instruction.
TEST_F(FlashBridge, AStopLeavesTheFpgaOutOfItsBridgeInstruction)
{
    host.record.onProgress = [](int value) {
        if (value >= 1000)
            g_bstop = true;
    };
    EXPECT_EQ(RunScript(call), -1);
    EXPECT_EQ(Error(), "Process aborted by user.");
    const nlohmann::json fpga = nlohmann::json::parse(flash.board->DumpState())["devices"][0];
    EXPECT_EQ(fpga["state"], "Run-Test/Idle");
    // With the state still Run-Test/Idle, no reset has changed the instruction register, so BYPASS
    // here must come from the script's own exit steps.
    EXPECT_EQ(fpga["instruction"], "BYPASS");
    // Guards the test itself: had all 256 pages been written, the instruction could have been left
    // by the normal end of the script.
    EXPECT_LT(flash.Flash().Stats().pagePrograms, 256u) << "the stop came in the middle";
}

// One fault of the simulated flash: `name` becomes the test's suffix, `fault` changes the
// configuration before the run, and `message` is a part of the error that the host must read.
struct FaultCase {
    const char* name;
    std::function<void(sim::SpiFlashConfig&)> fault;
    const char* message;
};

// FlashBridge already derives from the test base class, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in that base a second time.
class FlashFaults : public FlashBridge, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FlashFaults, FailTheRunWithTheirMessage)
{
    GetParam().fault(flash.Flash().Config());
    EXPECT_EQ(RunScript(call), -1);
    EXPECT_THAT(Error(), HasSubstr(GetParam().message));
}

// Each fault shows up at a different step: the wrong ID at the ID check, the busy bit at the
// status poll, where bit 0 reads 1 instead of 0, and the protected sector at its first address,
// 0x2000. The lambda at the end names the tests, so a name must hold only characters that are
// valid in a test name.
INSTANTIATE_TEST_SUITE_P(Board, FlashFaults,
                         ::testing::Values(FaultCase{"WrongId", [](sim::SpiFlashConfig& c) { c.wrongId = 0xC22014; },
                                                     "Verification Error...when Processing function: 'CHECK_ID'"},
                                           FaultCase{"StuckBusy", [](sim::SpiFlashConfig& c) { c.stuckBusy = true; },
                                                     "Status Register Bit Expected: h00  Actual: h01"},
                                           FaultCase{"ProtectedSector",
                                                     [](sim::SpiFlashConfig& c) { c.protectedSector = 0x2000; },
                                                     "Failed at Address h00002000"}),
                         [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

// The status poll with "CONTINUE": between two reads the poll drives QOREN
// high and low and sends the status command again.
class ContinuedPoll : public FlashBridge {
protected:
    // The base SetUp has to come first, because it points call.script at the plain bridge script
    // and would undo the change if it ran later.
    void SetUp() override
    {
        FlashBridge::SetUp();
        ChangeScript("RECEIVE_BYTE (1, READY, h01, --);", "RECEIVE_BYTE (1, READY, h01, CONTINUE);");
    }
};

TEST_F(ContinuedPoll, ProgramsTheFlash)
{
    ASSERT_EQ(RunScript(call), 0) << Error();
    EXPECT_EQ(FlashBytes(image.size()), image);
}

TEST_F(ContinuedPoll, AFlashThatStaysBusyFailsAfterEveryRetry)
{
    flash.Flash().Config().stuckBusy = true;
    EXPECT_EQ(RunScript(call), -1);
    // The address digits are left out on purpose, since this test fixes the function that fails
    // and not the place it had reached.
    EXPECT_THAT(Error(), HasSubstr("Function:WAIT_READY\nFailed at Address h"));
    EXPECT_THAT(Error(), HasSubstr("Status Register Bit Expected: h00  Actual: h01"));
}

TEST_F(FlashBridge, AFailedVerifyWithReinitializeErasesTheFlashAgain)
{
    flash.Flash().Config().stuckBit = sim::SpiFlashConfig::StuckBit{0x100, 0, (image[0x100] & 1) ? 0 : 1};
    // Makes the run erase the flash after the failed verify. The result is still -1, as the erase
    // does not turn the failure into a success.
    call.reinitialize = true;
    EXPECT_EQ(RunScript(call), -1);
    EXPECT_THAT(host.record.messages, ::testing::Contains("Re-initialize: Erasing..."));
    // The last progress value is the full image size, so the host's display ends complete although
    // the verify stopped at 0x100.
    EXPECT_EQ(host.record.progress.back(), static_cast<int>(image.size()));
    // The flash is blank again, and the host still reads why the run failed.
    EXPECT_EQ(FlashBytes(image.size()), std::vector<uint8_t>(image.size(), 0xFF));
    // The erase is a second piece of work after the failure and must not clear or overwrite the
    // first error.
    EXPECT_THAT(Error(), HasSubstr("Failed at Address h00000100"));
}

TEST_F(FlashBridge, ABlankCheckOfAnErasedFlashPasses)
{
    call.operation = "Blank Check";
    // A new simulated flash is blank, so no erase is needed before this run.
    EXPECT_EQ(RunScript(call), 0) << Error();
    // One byte that is not 0xFF is enough to fail the check, and the message gives its address.
    // The same call is used again, so the first run must leave nothing behind that disturbs the
    // second.
    flash.Flash().Fill(0x20, {0x12});
    EXPECT_EQ(RunScript(call), -1);
    EXPECT_THAT(Error(), HasSubstr("Failed at Address h00000020"));
}

// Both flashes of the board, live through the chain form.
class LiveChain : public FlashBridge {
protected:
    // Adds one device per flash, each with its own image file, script, size and operation, then
    // runs the whole chain in one call. It appends to `chain`, so a second call in the same test
    // would add two more devices. `endReset` picks the final state: Test-Logic-Reset if true,
    // otherwise Run-Test/Idle.
    int RunChain(bool endReset)
    {
        const std::vector<uint8_t>* images[] = {&first, &second};
        const uint32_t sizes[] = {8, 2}; // Mbit: DEVICE_SIZE picks the bridge
        for (int i = 0; i < 2; ++i) {
            const std::string file = dir.Path("flash" + std::to_string(i) + ".bin");
            WriteBytes(file, *images[i]);
            XcfFlashDevice* f = chain.NewDevice();
            f->SetAlgTemplate(Data("bridge_svf.svp").c_str());
            f->SetFile(file.c_str());
            f->SetOperation("Erase,Program,Verify");
            f->SetDeviceID(0x40);
            f->SetDeviceSize(sizes[i]);
            f->SetDataSize(static_cast<uint32_t>(images[i]->size()));
        }
        char empty[] = "";
        return fnVecScript(&chain, "", "", TARKON_BIN_DIR, "", true, 0, empty, 0, empty, 0, empty, 0, empty, 1,
                           endReset ? 1 : 0, 0, false, false);
    }
    // Does for a chosen flash of the board what FlashBytes does for the default one. n must not
    // exceed that flash's size.
    std::vector<uint8_t> Head(size_t flashIndex, size_t n)
    {
        const std::vector<uint8_t>& m = flash.Flash(flashIndex).Memory();
        return std::vector<uint8_t>(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(n));
    }

    // The images differ in length and content, so data written to the wrong flash, or one flash's
    // size used for the other, shows in the comparison.
    std::vector<uint8_t> first = Image(1024, 21), second = Image(512, 22);
    XcfFlashChain chain;
};

TEST_F(LiveChain, ProgramsEveryFlashOfTheChain)
{
    ASSERT_EQ(RunChain(false), 0) << Error();
    EXPECT_EQ(Head(0, first.size()), first);
    EXPECT_EQ(Head(1, second.size()), second);
    EXPECT_EQ(flash.board->Chain().Device(0).State(), sim::TapState::RunTestIdle);
}

TEST_F(LiveChain, AFailingFlashStopsTheChainWhichIsStillLeftInItsFinalState)
{
    // The fault sits in the first flash, so the chain must stop before the second is touched: its
    // memory is compared with 0xFF over the length of its image.
    flash.Flash(0).Config().stuckBit = sim::SpiFlashConfig::StuckBit{0x10, 1, (first[0x10] >> 1 & 1) ? 0 : 1};
    EXPECT_EQ(RunChain(true), -1);
    EXPECT_THAT(Error(), HasSubstr("Verification Error...when Processing function: 'VERIFY'"));
    EXPECT_EQ(Head(1, second.size()), std::vector<uint8_t>(second.size(), 0xFF)) << "the second flash is not reached";
    // The final state is sent and the player closed on the failing path too, which lets a later
    // run start from a known state.
    EXPECT_EQ(flash.board->Chain().Device(0).State(), sim::TapState::TestLogicReset);
    EXPECT_FALSE(vecscript::Engine().Player().Initialised()) << "the player is closed";
}

} // namespace
} // namespace vstest

#include "platform/usblink/UsbLinkFlash.h"
#include "sim/SimEzUsb.h"

namespace vstest {
namespace {

// The same runs over the board's simulated EZ-USB cable: shifts at shift
// level, verification and status polls inside the cable.
class EzUsbBridge : public FlashBridge {
protected:
    // Puts the simulated cable in front of the board the base fixture made, so flash checks and
    // faults work as before. The backend is set before the cable is chosen and its link named, so
    // that opening the link finds the simulated bus.
    void SetUp() override
    {
        FlashBridge::SetUp();
        bus = std::make_shared<sim::SimEzUsbBus>(flash.board);
        platform::usblink::SetBackend(bus);
        fnSetCable("USB");
        fnSetUsbLink("EzUSB-0");
        fnSetMaxMutexDelay(0);
    }
    // Cable, link and backend are global and outlive the fixture. The links are closed while the
    // backend is still set, then the backend is taken away and the cable goes back to SIM for the
    // tests that follow.
    void TearDown() override
    {
        fnDisableUSBSupport();
        platform::usblink::CloseAll();
        platform::usblink::SetBackend(nullptr);
        fnSetCable("SIM");
    }
    std::shared_ptr<sim::SimEzUsbBus> bus;
};

TEST_F(EzUsbBridge, EraseProgramVerifyLeavesTheImageInTheFlash)
{
    ASSERT_EQ(RunScript(call), 0) << Error();
    EXPECT_EQ(FlashBytes(image.size()), image);
}

TEST_F(EzUsbBridge, AStuckBitFailsTheVerifyAtItsAddress)
{
    // Another address and bit than in the test without the cable; here the cable does the
    // comparing, and the address it reports must still come out exact.
    const uint32_t at = 0x321;
    flash.Flash().Config().stuckBit = sim::SpiFlashConfig::StuckBit{at, 5, (image[at] >> 5 & 1) ? 0 : 1};
    EXPECT_EQ(RunScript(call), -1);
    EXPECT_THAT(Error(), HasSubstr("Failed at Address h00000321"));
}

// Words of a parallel flash: the cable's parallel-flash mode goes on when
// a long queue of them is sent, and off again at the end of the run.
TEST_F(EzUsbBridge, ALongQueueOfImageWordsTurnsTheParallelFlashModeOnForTheRun)
{
    // The scan is 24 bits long: a 16-bit word from the image followed by the byte 00. The image
    // gives 32768 such words, enough to fill a long queue.
    svptest::WriteFile(dir.Path("words.svp"), "DATA;\nPATTERN(--, --, FILE(--, --));\nDATA_END;\n"
                                              "FUNCTION WORDS;\nRESET_BURST;\nREPEAT 0;\nSDR 24 TDI(PATTERN[1]+00);\n"
                                              "END_REPEAT;\nEND_FUNCTION;\nOPERATION Go;\nCall WORDS;\nEND_OPERATION;\n");
    call.script = dir.Path("words.svp");
    call.operation = "Go";
    bool seen = false;
    // The mode is off again when the run returns, so it has to be sampled from inside. The flag is
    // kept once set, whichever progress call sees the mode on.
    host.record.onProgress = [&seen](int) { seen = seen || UsbParallelFlash(); };
    ASSERT_EQ(RunScript(call), 0) << Error();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(UsbParallelFlash());
}

TEST_F(EzUsbBridge, ReadAndSaveGivesTheFlashBytes)
{
    flash.Flash().Fill(0, image);
    call.operation = "Read and Save";
    call.output = dir.Path("readback.bit");
    ASSERT_EQ(RunScript(call), 0) << Error();
    EXPECT_EQ(svptest::ReadBytes(call.output), image);
}

TEST_F(EzUsbBridge, AReadBackBeyond64KiBTakesAnExtendedLinearAddress)
{
    const std::vector<uint8_t> big = Image(70000, 5);
    // Overwrites the fixture's data file, so the data size has to be changed with it, or the run
    // would still read back 64 KiB.
    WriteBytes(call.data, big);
    call.dataSize = big.size();
    flash.Flash().Fill(0, big);
    call.operation = "Read and Save";
    call.output = dir.Path("readback.hex");
    ASSERT_EQ(RunScript(call), 0) << Error();
    std::vector<std::string> lines;
    std::istringstream in(svptest::ReadFile(call.output));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, line.find('\r')));
    // 4096 records of 16 bytes from 0000, the upper address 0001, the rest, the end.
    ASSERT_EQ(lines.size(), 4375u + 2u);
    // The nine characters are the colon, the length 10, the address 0000 and the type 00.
    EXPECT_EQ(lines[0].substr(0, 9), ":10000000");
    // The checksum is the two's complement of the byte sum: 02+04+01 is 07, which gives F9. Record
    // 4096 is the first one past 65535, so the upper address must come right before it, and the
    // low address starts again at 0000.
    EXPECT_EQ(lines[4096], ":020000040001F9");
    EXPECT_EQ(lines[4097].substr(0, 9), ":10000000");
    EXPECT_EQ(lines.back(), ":00000001FF");
    const std::string srec = simtest::FindProgram("srec_cat");
    // The checks of the records above have already run at this point, so without the tool just the
    // comparison of the data is left out.
    if (srec.empty())
        GTEST_SKIP() << "srec_cat (Debian srecord) is not installed";
    simtest::Child child;
    ASSERT_TRUE(child.Start({srec, call.output, "-intel", "-o", dir.Path("readback.bin"), "-binary"}));
    ASSERT_EQ(child.Wait(std::chrono::seconds(30)), 0) << child.Output();
    std::vector<uint8_t> expected;
    for (uint8_t b : big)
        expected.push_back(Reverse(b));
    EXPECT_EQ(svptest::ReadBytes(dir.Path("readback.bin")), expected);
}

TEST_F(EzUsbBridge, AStuckBusyFlashFailsThePoll)
{
    flash.Flash().Config().stuckBusy = true;
    EXPECT_EQ(RunScript(call), -1);
    EXPECT_THAT(Error(), HasSubstr("Status Register Bit Expected: h00  Actual: h01"));
}

// Fewer than 100 reads: the whole poll goes to the cable.
class EzUsbShortPoll : public EzUsbBridge {
protected:
    void SetUp() override
    {
        EzUsbBridge::SetUp();
        // 50 reads are below the limit of 100, while the 400 of the plain script are above it, so
        // this change moves the poll from the host into the cable.
        ChangeScript("LOOP 400;", "LOOP 50;");
        // The counters are global, so they are cleared after the cable is set up. The polls
        // counted later then belong to this test's run.
        platform::usblink::ResetStats();
    }
};

TEST_F(EzUsbShortPoll, ProgramsTheFlash)
{
    ASSERT_EQ(RunScript(call), 0) << Error();
    EXPECT_EQ(FlashBytes(image.size()), image);
    // The flash would hold the image with a poll from the host as well; the count is what shows
    // that the cable did the polling.
    EXPECT_GT(platform::usblink::Stats().statusPolls, 0u);
}

TEST_F(EzUsbShortPoll, AFlashThatStaysBusyFailsThePoll)
{
    flash.Flash().Config().stuckBusy = true;
    EXPECT_EQ(RunScript(call), -1);
    // The error text is the same as for a poll done by the host, so a user sees no difference
    // between the two ways.
    EXPECT_THAT(Error(), HasSubstr("Status Register Bit Expected: h00  Actual: h01"));
    EXPECT_GT(platform::usblink::Stats().statusPolls, 0u);
}

TEST_F(EzUsbBridge, ABuiltFunctionIsReplayedFromTheCableQueue)
{
    // After Build the body holds only boundary-scan lines (none here), so
    // the second call works only through the replayed queue.
    svptest::WriteFile(dir.Path("build.svp"), "FUNCTION ENABLE;\nSIR 8 TDI(SPI_PROGRAM);\nEND_FUNCTION;\n"
                                              "OPERATION Go;\nBuild ENABLE;\nSIR 8 TDI(FF);\nBuild ENABLE;\n"
                                              "END_OPERATION;\n");
    // Between the two Build calls the script loads FF, which replaces the instruction. Without
    // that step SPI_PROGRAM would still be there from the first call, and the last check would
    // pass even if the replay did nothing.
    call.script = dir.Path("build.svp");
    call.operation = "Go";
    ASSERT_EQ(RunScript(call), 0) << Error();
    EXPECT_EQ(flash.board->Chain().Device(0).InstructionName(), "SPI_PROGRAM");
}

} // namespace
} // namespace vstest
