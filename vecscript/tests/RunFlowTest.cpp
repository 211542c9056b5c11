// One call from start to end: options that last one call, the error text,
// DISABLE after a failure, the re-initialisation, the PROGRAMN toggle, a
// missing cable, and the host without callbacks.

#include <gmock/gmock.h>

#include "vecscript/tests/VecScriptTestUtil.h"

namespace vstest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class RunFlow : public ::testing::Test {
protected:
    // Writes the script and returns a Call that runs its operation "Go" into a file without a
    // cable. The script and output names are the same each time, so a second FileCall replaces the
    // script that an earlier Call names. Removing the old output ensures that what a test reads
    // was written by its own run.
    Call FileCall(const std::string& script)
    {
        svptest::WriteFile(dir.Path("s.svp"), script);
        Call call;
        call.script = dir.Path("s.svp");
        call.operation = "Go";
        call.live = false;
        call.startReset = false;
        call.output = dir.Path("out.svf");
        std::remove(call.output.c_str());
        return call;
    }
    std::string Output() { return svptest::ReadFile(dir.Path("out.svf")); }

    // The directory carries the name of the running test, so tests do not share the fixed file
    // names inside it.
    svptest::ScratchDir dir{"vecscript", ::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(RunFlow, OptionsLastOneCall)
{
    Call call = FileCall("OPERATION Go;\nHDR 2 TDI(0);\nEND_OPERATION;\n");
    call.hdr = 2;
    // Turbo is set for the first run alone. The same Call then runs again, and the header changes
    // from HDR to FHDR because the option went back to its default when the first call ended.
    fnVgSetTurbo(1);
    ASSERT_EQ(RunScript(call), 0) << Error();
    EXPECT_THAT(Output(), HasSubstr("\nHDR 2 TDI(0) ;\n"));
    std::remove(call.output.c_str());
    ASSERT_EQ(RunScript(call), 0) << Error();
    EXPECT_THAT(Output(), HasSubstr("\nFHDR 2 TDI(0) ;\n"));
}

TEST_F(RunFlow, SectorProtectionStaysOnUntilTheEndOfTheCall)
{
    Call call = FileCall("SIGNAL;\nINT32 S;\nS = _SECURE_;\nEND_SIGNAL;\n"
                         "OPERATION Go;\nIF (S Equal 1);\nSDR 8 TDI(01);\nELSE;\nSDR 8 TDI(00);\nEND_IF;\n"
                         "END_OPERATION;\n");
    // The later 0 does not take back the 3: the script still reads 1 for _SECURE_ and runs the
    // first part of its IF. The second run sets nothing, reads 0 and runs the ELSE part.
    fnVgSetSectorProtection(3);
    fnVgSetSectorProtection(0);
    ASSERT_EQ(RunScript(call), 0) << Error();
    EXPECT_THAT(Output(), HasSubstr("SDR 8 TDI(01) ;"));
    std::remove(call.output.c_str());
    ASSERT_EQ(RunScript(call), 0) << Error();
    EXPECT_THAT(Output(), HasSubstr("SDR 8 TDI(00) ;"));
}

TEST_F(RunFlow, TheErrorTextIsTrimmedAndEmptyAfterASuccess)
{
    Call call = FileCall("OPERATION Go;\nSEND_BYTE (1,h06);\nEND_OPERATION;\n");
    // The missing third operand makes the statement fail. The message is compared as a whole, so a
    // blank or line end left around it would show. The successful run after it must also clear
    // this text.
    EXPECT_EQ(RunScript(call), -1);
    EXPECT_EQ(Error(), "Fatal Error: Overflow handle option required.");
    call = FileCall("OPERATION Go;\nEND_OPERATION;\n");
    EXPECT_EQ(RunScript(call), 0);
    EXPECT_EQ(Error(), "");
}

TEST_F(RunFlow, DisableRunsAfterAFailureAndTheFirstMessageStays)
{
    // Two statements fail here: the scan of length 0 in the operation, then SEND_BYTE with a count
    // of 0 inside DISABLE. The caller must see the message of the first, which is the cause, and
    // DISABLE's scan before its own failure must still be in the file.
    Call call = FileCall("FUNCTION DISABLE;\nSDR 8 TDI(DD);\nSEND_BYTE (0,h00,--);\nEND_FUNCTION;\n"
                         "OPERATION Go;\nSDR 0 TDI(00);\nEND_OPERATION;\n");
    EXPECT_EQ(RunScript(call), -1);
    EXPECT_EQ(Error(), "Invalid Bit Length.");
    const std::string svf = Output();
    EXPECT_THAT(svf, HasSubstr("SDR 8 TDI(DD) ;"));
    // The file ends with the final state also after a failure.
    EXPECT_THAT(svf, ::testing::EndsWith("STATE IDLE ;\n"));
}

// Functions may call one another as deep as a script has need; one that
// calls itself without end fails at the bound, with its name, instead of
// running the stack out. Build takes the same bound.
TEST_F(RunFlow, AFunctionThatCallsItselfWithoutEndFailsAtTheBound)
{
    // Three functions deep, A to B to C, is ordinary nesting and must pass; the bound is there for
    // endless recursion.
    Call call = FileCall("FUNCTION A;\nCall B;\nEND_FUNCTION;\nFUNCTION B;\nCall C;\nEND_FUNCTION;\n"
                         "FUNCTION C;\nSDR 8 TDI(C3);\nEND_FUNCTION;\nOPERATION Go;\nCall A;\nEND_OPERATION;\n");
    ASSERT_EQ(RunScript(call), 0) << Error();
    EXPECT_THAT(Output(), HasSubstr("SDR 8 TDI(C3) ;"));
    for (const char* statement : {"Call", "Build"}) {
        call = FileCall(std::string("FUNCTION LOOPS;\nSDR 8 TDI(01);\n") + statement + " LOOPS;\nEND_FUNCTION;\n" +
                        "OPERATION Go;\n" + statement + " LOOPS;\nEND_OPERATION;\n");
        EXPECT_EQ(RunScript(call), -1) << statement;
        EXPECT_THAT(Error(), HasSubstr("Function 'LOOPS' is called inside 256 functions still running.")) << statement;
    }
}

// After the SPI program instruction, the Rovip3 option puts one "SDR 8
// TDI(FF)" before the second statement that follows it, the Juvo2 option
// one "SDR 16 TDI(68FE)" before the first; once per call, and not in
// slave-SPI mode.
TEST_F(RunFlow, TheOneTimeInsertionsFollowTheSpiProgramInstruction)
{
    const std::string script = "FUNCTION F;\nSDR 8 TDI(SPI_PROGRAM);\nSDR 8 TDI(01);\nSDR 8 TDI(02);\n"
                               "SDR 8 TDI(SPI_PROGRAM);\nSDR 8 TDI(03);\nSDR 8 TDI(04);\nEND_FUNCTION;\n"
                               "OPERATION Go;\nCall F;\nEND_OPERATION;\n";
    // 38 is what SPI_PROGRAM becomes when the host has set no instruction.
    const std::string plain = "SDR 8 TDI(38) ;\nSDR 8 TDI(01) ;\nSDR 8 TDI(02) ;\nSDR 8 TDI(38) ;\nSDR 8 TDI(03) ;\n"
                              "SDR 8 TDI(04) ;\n";
    struct Case {
        const char* name;
        void (*set)();
        std::string body;
    };
    // The order of the cases matters. The last one sets no option and expects the plain text, and
    // that shows something only because the cases before it set theirs: an option that outlived
    // its call would put an insertion here.
    const Case cases[] = {
        {"Rovip3", [] { fnVgSetRovip3Device(1); },
         "SDR 8 TDI(38) ;\nSDR 8 TDI(01) ;\nSDR 8 TDI(FF) ;\nSDR 8 TDI(02) ;\nSDR 8 TDI(38) ;\nSDR 8 TDI(03) ;\n"
         "SDR 8 TDI(04) ;\n"},
        {"Juvo2", [] { fnVgSetJuvo2Device(1); },
         "SDR 8 TDI(38) ;\nSDR 16 TDI(68FE) ;\nSDR 8 TDI(01) ;\nSDR 8 TDI(02) ;\nSDR 8 TDI(38) ;\nSDR 8 TDI(03) ;\n"
         "SDR 8 TDI(04) ;\n"},
        {"slave SPI",
         [] {
             fnVgSetRovip3Device(1);
             fnVgSetJuvo2Device(1);
             fnVgSetSSPIMode(1);
         },
         plain},
        {"options of the call before", [] {}, plain},
    };
    for (const Case& c : cases) {
        Call call = FileCall(script);
        c.set();
        ASSERT_EQ(RunScript(call), 0) << c.name << ": " << Error();
        const std::string svf = Output();
        // The piece compared runs from the first program instruction up to the final STATE IDLE,
        // so an insertion in the wrong place, or a second one after the second SPI_PROGRAM, also
        // breaks the match.
        const size_t from = svf.find("SDR 8 TDI(38)");
        ASSERT_NE(from, std::string::npos) << c.name << "\n" << svf;
        EXPECT_EQ(svf.substr(from, svf.rfind("STATE IDLE ;") - from), c.body) << c.name;
    }
}

TEST_F(RunFlow, AMissingScriptFailsWithItsName)
{
    Call call = FileCall("");
    // The Call is made by FileCall for its other options, then pointed at a name that was not
    // written.
    call.script = dir.Path("none.svp");
    EXPECT_EQ(RunScript(call), -1);
    EXPECT_EQ(Error(), "Cannot open the vector script : " + call.script);
}

TEST_F(RunFlow, TheProgramnToggleFollowsASuccessfulRun)
{
    Call call = FileCall("FUNCTION TOGGLE_PROGRAMN;\nSDR 8 TDI(7E);\nEND_FUNCTION;\nOPERATION Go;\nEND_OPERATION;\n");
    ScopedHost host;
    fnVgSetToggleProgramN(true);
    ASSERT_EQ(RunScript(call), 0) << Error();
    const std::string svf = Output();
    // The toggle's scan stands after the operation's last line and before the final state, so the
    // file still ends in IDLE.
    EXPECT_THAT(svf, HasSubstr("ENDIR IDLE ;\nSDR 8 TDI(7E) ;\nSTATE IDLE ;\n"));
    EXPECT_THAT(host.record.messages, ElementsAre("Transition the PROGRAMN..."));
}

TEST_F(RunFlow, InATkeFileTheProgramnToggleRepeatsTheHeaderCodesBeforeTheTail)
{
    // The toggle function holds a comment and no scan, so it adds no codes of its own to the file.
    Call call = FileCall("FUNCTION TOGGLE_PROGRAMN;\n& toggling;\nEND_FUNCTION;\nOPERATION Go;\nEND_OPERATION;\n");
    call.output = dir.Path("out.tke");
    call.hdr = 3;
    call.tir = 5;
    ScopedHost host;
    fnVgSetToggleProgramN(true);
    ASSERT_EQ(RunScript(call), 0) << Error();
    const std::string tke = svptest::ReadFile(call.output);
    // The file is 38 bytes up to the toggle, then the 12 bytes of header codes, then a tail of 4.
    ASSERT_EQ(tke.size(), 38u + 12u + 4u);
    // The length 16 is given because the bytes contain zeros, and a string built from the literal
    // alone would end at the first of them.
    EXPECT_EQ(tke.substr(38), std::string("\x08\x03\x09\x00\x06\x00\x07\x05\x02\x01\x03\x01"
                                          "\x10\x01\x7F\xFF",
                                          16));
    EXPECT_THAT(host.record.messages, ElementsAre("Transition the PROGRAMN..."));
}

TEST_F(RunFlow, MessageLinesOfTheOperationReachTheHostWithTheSectorRange)
{
    // The message line of the operation that does not run must not reach the host, which is why
    // exactly one message is expected. The blank after "Sector(s)" is trimmed and the range
    // follows directly; its addresses are padded to six digits, 0x10000 becoming 010000.
    Call call = FileCall("OPERATION Other;\n$ not this\nEND_OPERATION;\nOPERATION Go;\n$ Erasing Sector(s) \n"
                         "END_OPERATION;\n");
    call.start = 0x10000;
    call.end = 0x1FFFF;
    ScopedHost host;
    ASSERT_EQ(RunScript(call), 0) << Error();
    EXPECT_THAT(host.record.messages, ElementsAre("Erasing Sector(s)from 010000 to 01FFFF"));
    EXPECT_THAT(Output(), HasSubstr("// Erasing Sector(s)from 010000 to 01FFFF\n"));
}

TEST_F(RunFlow, AHostWithoutCallbacksGetsTheResultAndTheText)
{
    Call call = FileCall("FUNCTION F;\n& another;\nEND_FUNCTION;\nOPERATION Go;\n$ a message\nCall F;\n"
                         "END_OPERATION;\n");
    // No ScopedHost is made in this test, so the message and comment statements have no callback
    // to go to. They must still run, and the comment must still be in the file.
    EXPECT_EQ(RunScript(call), 0) << Error();
    EXPECT_THAT(Output(), HasSubstr("// another\n"));
}

TEST_F(RunFlow, WithoutACableTheRunSaysSo)
{
    // No board stands behind this run, so the live call finds no cable at the port named here. The
    // names are cleared at the end; the checks before that are EXPECTs, which do not leave the
    // test early.
    svptest::ResetEngineSettings();
    fnSetCable("USB");
    fnSetUsbLink("EzUSB-9");
    Call call = FileCall("OPERATION Go;\nEND_OPERATION;\n");
    call.live = true;
    call.startReset = true;
    EXPECT_EQ(RunScript(call), -1);
    EXPECT_EQ(Error(), "qorDOWNLOAD cable not detected.");
    fnSetCable("");
    fnSetUsbLink("");
}

// Adds a simulated board, which the live calls find as their cable, and a host that records
// messages and progress. DONE, the INIT line and the waited time are set or read through the
// board.
class LiveRunFlow : public RunFlow {
protected:
    FlashBoard flash;
    ScopedHost host;
};

TEST_F(LiveRunFlow, ReinitializeWithOnlyEraseAllRunsItsFourFunctions)
{
    // Each function sends its own name as a comment, so the recorded messages show the order of
    // the calls. VERIFY expects 01 under a full mask and reads FF, which makes the run fail.
    Call call = FileCall("FUNCTION CHECK_ID;\n& CHECK_ID;\nEND_FUNCTION;\nFUNCTION ENABLE;\n& ENABLE;\nEND_FUNCTION;\n"
                         "FUNCTION ERASE_ALL;\n& ERASE_ALL;\nEND_FUNCTION;\nFUNCTION DISABLE;\n& DISABLE;\n"
                         "END_FUNCTION;\nFUNCTION VERIFY;\nRECEIVE_BYTE (1,h01,hFF,--);\nEND_FUNCTION;\n"
                         "OPERATION Erase,Program,Verify;\nCall VERIFY;\nEND_OPERATION;\n");
    call.live = true;
    call.startReset = true;
    call.reinitialize = true;
    call.operation = "Erase,Program,Verify";
    call.dataSize = 100;
    // The erase that follows succeeds, but the call still returns the failure of VERIFY together
    // with its text.
    EXPECT_EQ(RunScript(call), -1);
    // DISABLE after the failed statement, then the erase of the re-initialisation.
    EXPECT_THAT(host.record.messages,
                ElementsAre("DISABLE", "Function:VERIFY\nData Expected: h01  Actual: hFF",
                            "Re-initialize: Erasing All...", "CHECK_ID", "ENABLE", "ERASE_ALL", "DISABLE"));
    EXPECT_EQ(host.record.progress.back(), 100);
    EXPECT_THAT(Error(), HasSubstr("Data Expected: h01  Actual: hFF"));
}

// Live, the sector range is written with an "h" after each address, and
// every statement of the operation begins with the progress count at 0.
TEST_F(LiveRunFlow, MessageLinesAndStatementsOfTheOperationReachTheHost)
{
    Call call = FileCall("OPERATION Go;\n$ Erasing Sector(s) \nDELAY 1;\nDELAY 1;\nEND_OPERATION;\n");
    call.live = true;
    call.startReset = true;
    call.start = 0x10000;
    call.end = 0x1FFFF;
    ASSERT_EQ(RunScript(call), 0) << Error();
    EXPECT_THAT(host.record.messages, ElementsAre("Erasing Sector(s)from 010000h to 01FFFFh"));
    // The operation holds two DELAY statements, so the count 0 is reported exactly twice.
    EXPECT_THAT(host.record.progress, ::testing::Contains(0).Times(2));
}

// With two flashes the second answers on the cable's INIT line, which the
// board holds low here while TDO reads ones.
TEST_F(LiveRunFlow, WithTwoFlashesAReceivedByteIsReadFromTheInitLine)
{
    flash.board->SetInitnFault(sim::SimBoard::InitnFault::StuckLow);
    Call call = FileCall("OPERATION Go;\nRECEIVE_BYTE (1,h00,hFF,--);\nEND_OPERATION;\n");
    call.live = true;
    call.startReset = true;
    // With one flash the byte comes from TDO, whose ones read as FF where 00 is expected. With two
    // devices the same script reads the low INIT line and gets 00, so the same Call passes.
    EXPECT_EQ(RunScript(call), -1);
    EXPECT_THAT(Error(), HasSubstr("Data Expected: h00  Actual: hFF"));
    g_intNumberOfDevice = 2;
    EXPECT_EQ(RunScript(call), 0) << Error();
}

TEST_F(LiveRunFlow, AScanThePlayerRefusesFailsWithAProcessingError)
{
    // FFFF needs sixteen bits and the scan has four. The player refuses such a text, and the run
    // reports that with one general message.
    Call call = FileCall("OPERATION Go;\nSDR 4 TDI(FFFF);\nEND_OPERATION;\n");
    call.live = true;
    call.startReset = true;
    EXPECT_EQ(RunScript(call), -1);
    EXPECT_EQ(Error(), "Processing Error...");
}

TEST_F(LiveRunFlow, GetpinInALoopPollsTheDonePinWithTheLoopDelay)
{
    // The poll time is 1.0E-2 seconds, so five rounds with DONE low must wait at least 5 x 10 = 50
    // ms before the run fails. Once DONE is high the same script passes.
    Call call = FileCall("SIGNAL;\nLDELAY IDLE 0 TCK 1.0E-2 SEC;\nEND_SIGNAL;\n"
                         "OPERATION Go;\nLOOP 5;\nGETPIN jtagDONE_PIN 1;\nEND_LOOP;\nEND_OPERATION;\n");
    call.live = true;
    call.startReset = true;
    const auto before = flash.clock.BusyWaited();
    EXPECT_EQ(RunScript(call), -1) << "DONE stays low";
    EXPECT_GE(flash.clock.BusyWaited() - before, std::chrono::milliseconds(50)) << "five reads, each 10 ms apart";
    flash.board->SetDone(true);
    EXPECT_EQ(RunScript(call), 0) << Error();
}

TEST_F(LiveRunFlow, AFailureInsideAKnownFunctionAddsItsDiagnosis)
{
    struct Case {
        const char* function;
        const char* text;
    };
    const Case cases[] = {
        {"CHECK_IP_ID", "Failed to read the 8-bit IP functionality ID\nCould be an invalid softIP or the FPGA device "
                        "did not configure and wake up properly."},
        {"CHECKPOWER2", "Failed to set the page size of the main memory array to \"power of 2\" binary page size "
                        "(1024 bytes).\nPlease power-cycle the device and try again."},
        {"ERASE", "\nFailed to Erase the sector address h000000. The sector could be secured."},
        {"ERASE_ALL", "\nFailed to Erase the device.The device could be secured."},
        {"CHECK_ID", nullptr},
    };
    for (const Case& c : cases) {
        const std::string f = c.function;
        Call call = FileCall("FUNCTION " + f + ";\nRECEIVE_BYTE (1,h01,hFF,--);\nEND_FUNCTION;\nOPERATION Go;\nCall " + f +
                             ";\nEND_OPERATION;\n");
        call.live = true;
        EXPECT_EQ(RunScript(call), -1) << f;
        const std::string error = Error();
        // The message begins with the failed compare whatever the function is called; the
        // diagnosis is added behind it and depends on the function's name. The script is otherwise
        // the same in each case.
        EXPECT_THAT(error, ::testing::StartsWith("Function:" + f + "\nData Expected: h01  Actual: hFF")) << f;
        // A null text marks a function name that has no diagnosis, and then nothing of the kind
        // may follow.
        if (c.text)
            EXPECT_THAT(error, ::testing::EndsWith(c.text)) << f;
        else
            EXPECT_THAT(error, Not(HasSubstr("Failed to"))) << f;
    }
}

} // namespace
} // namespace vstest
