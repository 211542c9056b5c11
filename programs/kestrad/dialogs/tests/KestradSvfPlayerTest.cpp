// Kestrad's SVF player entry on the simulated board.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "programs/kestrad/dialogs/KestradSvfPlayer.h"
#include "programs/tarkon/cablescan/tests/BoardTestSupport.h"
#include "sim/SimTapChain.h"

namespace {

class KestradSvf : public dialogstest::BoardTest {
protected:
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = shell.folder.File(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    int Play(const std::string& svf, int continueOnError = 0, int startReset = 1, int qorenSetup = 0)
    {
        return kestrad::ProcessSVFFile(shell.context, svf.c_str(), 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr,
                                       qorenSetup, continueOnError, 1, &errorSeen, 0, "JTAG STANDARD", startReset);
    }
    int errorSeen = -1;
};

TEST_F(KestradSvf, PassesSourceAndTheFilesHeadersOver)
{
    // The file's HDR would shift the IDs by five bits; SOURCE would fail in
    // Tarkon, which loads the file it names.
    const std::string svf = Write("ids.svf", "SOURCE PROMFILE \"/nonexistent/data.hex\";\nHDR 5 TDI (1F);\n"
                                             "SIR 22 TDI (010101);\n"
                                             "SDR 96 TDI (0) TDO (1A5C0EFB2B6D1EFB3C7E2EFB);\n");
    EXPECT_EQ(Play(svf), 0) << shell.Console();
    EXPECT_EQ(errorSeen, 0);
}

TEST_F(KestradSvf, AFailingInstructionScanIsReportedBitByBit)
{
    shell.UseLog();
    const std::string svf = Write("ir.svf", "SIR 22 TDI (010101) TDO (010103) MASK (3FFFFF);\n");
    EXPECT_EQ(Play(svf), -11);
    EXPECT_EQ(errorSeen, 1);
    const std::string log = shell.Log();
    EXPECT_NE(log.find("SIR 22   TDI(010101)\r\nExpected TDO(010103)\r\nExpected MASK(3FFFFF)\r\n"
                       "Received TDO(010101)\r\nBits Error 0002: Expected: 1 Received: 0\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("File " + svf + ": fail at line#:1"), std::string::npos) << log;
    // With continue-on-error the run goes on and only the flag tells.
    EXPECT_EQ(Play(svf, 1), 0);
    EXPECT_EQ(errorSeen, 1);
}

// Under continue-on-error every scan is reported, one without TDO by its
// TDI alone; a bit that differs under a MASK of 0 is no error. The texts
// hold as many digits as the length needs.
TEST_F(KestradSvf, ContinueOnErrorReportsEveryInstructionScanAndTheMaskHidesBits)
{
    shell.UseLog();
    const std::string svf = Write("each.svf", "SIR 5 TDI (1F);\nSIR 4 TDI (F) TDO (0) MASK (0);\n"
                                              "SIR 12 TDI (FFF) TDO (000) MASK (000);\n");
    EXPECT_EQ(Play(svf, 1), 0);
    EXPECT_EQ(errorSeen, 0);
    const std::string log = shell.Log();
    EXPECT_NE(log.find("--------------Line1--------------:\r\nSIR 5   TDI(1F)\r\n\r\n--------------Line2"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("SIR 4   TDI(F)\r\nExpected TDO(0)\r\nExpected MASK(0)\r\nReceived TDO("), std::string::npos)
        << log;
    EXPECT_NE(log.find("SIR 12   TDI(FFF)\r\nExpected TDO(000)\r\nExpected MASK(000)\r\nReceived TDO("),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Bits Error"), std::string::npos) << log;
}

TEST_F(KestradSvf, AZeroLengthScanIsShownAndLogged)
{
    shell.UseLog();
    const std::string svf = Write("zero.svf", "SIR 0 TDI (0);\n");
    EXPECT_EQ(Play(svf), -16);
    ASSERT_FALSE(shell.ui.Texts("box").empty());
    EXPECT_NE(shell.ui.Texts("box").back().find("Device is not supported. Cannot continued."), std::string::npos);
    EXPECT_NE(shell.Log().find("Device is not supported."), std::string::npos);
}

// A play that starts from a reset stays where the file leaves the TAP; one
// that starts from Run-Test/Idle (the project's starting state "RTI") goes
// back there.
TEST_F(KestradSvf, TheStartingStateDecidesWhereThePlayEnds)
{
    const std::string svf = Write("pause.svf", "! only the state\n// changes\nSTATE IRPAUSE;\n");
    struct Case {
        int startReset;
        sim::TapState end;
    };
    for (const Case& c : {Case{1, sim::TapState::PauseIR}, Case{0, sim::TapState::RunTestIdle}}) {
        EXPECT_EQ(Play(svf, 0, c.startReset), 0) << c.startReset;
        EXPECT_EQ(board->Chain().State(), c.end) << c.startReset;
    }
}

// TRST ON drives the line low (the chain held in reset), OFF high; Z drives
// nothing. The QOREN set-up raises TRST before anything plays.
TEST_F(KestradSvf, TrstOnAndOffDriveTheLineAndTheQorenSetUpRaisesIt)
{
    UseBoard("pelmor.json"); // a cable with its TRST line wired
    struct Step {
        const char* svf;
        int qorenSetup;
        bool asserted; // after the play
    };
    const Step steps[] = {
        {"TRST ON;\n", 0, true},
        {"TRST Z;\n", 0, true},
        {"STATE IDLE;\n", 1, false},
        {"TRST ON;\n", 0, true},
        {"TRST OFF;\n", 0, false},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(Play(Write("trst.svf", s.svf), 0, 0, s.qorenSetup), 0) << s.svf << shell.Console();
        EXPECT_EQ(board->Chain().TrstAsserted(), s.asserted) << s.svf;
    }
}

// A data scan under CMASK ends the play with the CRC of the bits it masked
// in, shown and logged; a play without one says nothing of it.
TEST_F(KestradSvf, ACrcMaskedScanEndsWithItsDataCrc)
{
    shell.UseLog();
    EXPECT_EQ(Play(Write("plain.svf", "SIR 22 TDI (3FFFFF);\n")), 0);
    EXPECT_EQ(shell.Log().find("Data CRC Calculation"), std::string::npos) << shell.Log();
    EXPECT_TRUE(shell.ui.Texts("box").empty());

    const std::string svf = Write("crc.svf", "SIR 22 TDI (010101);\n"
                                             "SDR 96 TDI (0) TDO (1A5C0EFB2B6D1EFB3C7E2EFB) CMASK (FFFFFFFFFFFFFFFFFFFFFFFF);\n");
    EXPECT_EQ(Play(svf), 0) << shell.Console();
    ASSERT_EQ(shell.ui.Texts("box").size(), 1u);
    const std::string box = shell.ui.Texts("box").back();
    const std::string lead = "\r\n\tData CRC Calculation: ";
    ASSERT_EQ(box.rfind(lead, 0), 0u) << box;
    const std::string crc = box.substr(lead.size());
    ASSERT_EQ(crc.size(), 8u + 2u) << box;
    EXPECT_EQ(crc.find_first_not_of("0123456789ABCDEF"), 8u) << box;
    EXPECT_NE(shell.Log().find(box), std::string::npos) << shell.Log();
}

} // namespace
