/*
 * Checks the comment header at the top of SVF files, both as the string BuildChainHeader returns
 * and as it stands in a file written by BuildSingleSVF. The chain tests need no files, since the
 * header only quotes the paths set on the devices. The single device tests give the engine its
 * project and data file first, then build into the fixture's output path and read the text back.
 * The flags for revision, reset and comments are set on the engine before each build and decide
 * which lines appear.
 */
#include <gtest/gtest.h>

#include "programs/tarkon/svf/SvfSupport.h"
#include "programs/tarkon/svf/tests/SvfTestSupport.h"

namespace svftest {
namespace {

class Headers : public ::testing::Test {
protected:
    Headers() : engine(s.shell.context)
    {
        s.shell.UseLog();
        // The creation date is part of the header, so the clock is replaced by a fixed one; with
        // the real time the expected texts could not be compared.
        engine.m_clock = FixedClock;
    }

    CheckedSvfShell s;
    CGenerateSVFDlg engine;
    std::string out = s.shell.folder.File("single.svf");
};

TEST_F(Headers, TheChainHeaderDescribesEveryDevice)
{
    XcfProject project;
    XcfChain* chain = project.NewChain();
    // The four devices cover the different forms of a chain line. The bypassed one ends with its
    // register length 6, those with a data file end with its path, and the third, which has none,
    // ends after its operation.
    AddPseudoDevice(chain, 1, "JTAG-NOP", 6, "Bypass");
    XcfChainDev* isc = AddPseudoDevice(chain, 2, "JTAG-ISC", 8, "Program");
    isc->SetISCDataFilename("/data/part.isc");
    isc->SetISCDataFileCRC(0x1A2B3C4D);
    XcfChainDev* other = AddPseudoDevice(chain, 3, "JTAG-ISC", 8, "Verify");
    // This name takes the place of JTAG-ISC both in the chain line and in the device note. As the
    // device has no CRC, its place in the checksum note is filled with eight X.
    other->SetPON("ISC2");
    XcfChainDev* fuse = AddFuseDevice(chain, 4, "Erase,Program,Verify", "/data/u3.jed");
    // The 0x prefix is dropped in the note, so 0x1A2B appears as 1A2B.
    fuse->SetJedecChecksum("0x1A2B");
    // Both revision flags are set at once to show that each adds its own line, and that Revision C
    // brings the TCK frequency with it.
    engine.m_bRevD = 1;
    engine.m_bRevCRuntest = 1;
    EXPECT_EQ(engine.BuildChainHeader(chain, "/out/chain.svf"),
              "! Brenvok\n"
              "! Serial Vector Format (.SVF) File.\n"
              "! User information:\n"
              "! Source file: /out/chain.svf\n"
              "! CREATED BY:    Tarkon System Version 18.0.2\n"
              "! CREATION DATE: Thu Jan  1 00:00:00 2026\n"
              "! Chain description.\n"
              "!\t1\tJTAG-NOP\tBypass\t6\n"
              "!\t2\tJTAG-ISC\tProgram\t/data/part.isc\n"
              "!\t3\tISC2\tVerify\n"
              "!\t4\tSF256-SIM8\tErase,Program,Verify\t/data/u3.jed\n"
              "! End chain description\n\n"
              "! BRENVOK_NOTE \"Device\" \"JTAG-NOP,JTAG-ISC,ISC2,SF256-SIM8\"\n"
              "! BRENVOK_NOTE \"Checksum/CRC\" \"XXXX, 1A2B3C4D, XXXXXXXX, 1A2B\"\n"
              "! SVF Revision D Format\n"
              "! SVF Revision C Format\n! TCK Frequency = 1MHz\n\n");
}

TEST_F(Headers, AZelmoPlusDeviceGivesTheExtendedNoticeUnlessTheFileIsStandard)
{
    XcfProject project;
    XcfChain* chain = project.NewChain();
    AddPseudoDevice(chain, 1, "PM-1", 8, "Bypass")->SetFamily("Brenvok Vostrel");
    const std::string header = engine.BuildChainHeader(chain, "c.svf");
    EXPECT_NE(header.find(svfgen::kExtendedNotice), std::string::npos);
    // Counting the line ends fixes the length of the whole header, so a notice written twice would
    // fail here although the search above finds it.
    EXPECT_EQ(std::count(header.begin(), header.end(), '\n'), 23 + 11);
    // With Revision D set, the same device no longer brings the notice.
    engine.m_bRevD = 1;
    EXPECT_EQ(engine.BuildChainHeader(chain, "c.svf").find("Extended"), std::string::npos);
}

TEST_F(Headers, ASingleDeviceFileCarriesTheDeviceHeaderAndItsResetFrame)
{
    XcfProject project;
    XcfChain* chain = project.NewChain();
    chain->SetComm("JTAG");
    XcfChainDev* d = AddFuseDevice(chain, 1, "Erase,Program,Verify", kData + "u3.jed");
    d->SetJedecChecksum("0x12345678");
    engine.m_bWriteReset = 1;
    engine.m_bRevD = 1;
    engine.SetProject(&project);
    engine.m_strDataFile = kData + "u3.jed";
    ASSERT_GE(engine.BuildSingleSVF(out.c_str(), 1, 1), 0) << s.shell.Log();
    const std::string text = shelltest::ReadText(out);
    // The execution interface writes the header as comment lines, blank
    // lines left out.
    const std::string head = "! Brenvok\r\n"
                             "! Serial Vector Format (.SVF) File.\r\n"
                             "! User information:\r\n"
                             "! File name: " +
                             out +
                             "\r\n"
                             "! CREATED BY:    Tarkon System Version 18.0.2\r\n"
                             "! CREATION DATE: Thu Jan  1 00:00:00 2026\r\n"
                             "! Device: SF256-SIM8  Erase,Program,Verify " +
                             kData +
                             "u3.jed\r\n"
                             "! BRENVOK_NOTE \"Device\" \"SF256-SIM8\"\r\n"
                             "! BRENVOK_NOTE \"CRC\" \"12345678\"\r\n"
                             "! SVF Revision D Format\r\n";
    EXPECT_NE(text.find(head), std::string::npos) << text;
    // The header has to start within the first eight characters, which leaves room for a short
    // lead such as a blank line but not for a statement ahead of it.
    EXPECT_LT(text.find(head), 8u);
    // This statement comes with m_bWriteReset, set above.
    EXPECT_NE(text.find("STATE\tRESET;"), std::string::npos);
    EXPECT_NE(text.find("! Verify the fuse rows"), std::string::npos);
    EXPECT_EQ(s.shell.ui.Texts("box").back(), "Build Single SVF File: Successful.");
}

TEST_F(Headers, WithoutCommentsASingleDeviceFileHasNoHeader)
{
    XcfProject project;
    XcfChain* chain = project.NewChain();
    chain->SetComm("JTAG");
    AddFuseDevice(chain, 1, "Erase,Program,Verify", kData + "u3.jed");
    engine.m_bWriteComments = 0;
    engine.SetProject(&project);
    engine.m_strDataFile = kData + "u3.jed";
    ASSERT_GE(engine.BuildSingleSVF(out.c_str(), 1, 0), 0) << s.shell.Log();
    const std::string text = shelltest::ReadText(out);
    EXPECT_EQ(text.find("! Brenvok"), std::string::npos) << text;
    // The instruction scan shows that the device's data is still written, so the missing header is
    // not merely the sign of an empty file.
    EXPECT_NE(text.find("SIR\t8\tTDI  (E2);"), std::string::npos);
}

} // namespace
} // namespace svftest
