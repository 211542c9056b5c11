/*
 * Checks how MergeChainSVF joins the SVF parts of a chain's devices into one file. Part writes a
 * part file and SvfEntry pairs its path with a frame; the merger copies the part's lines and puts
 * that frame in place of the part's own header and trailer statements. The whole output is
 * compared as text, including the CR LF line ends, so the order of header, states and parts is
 * checked too. Tests whose files are not meant to pass as SVF switch off checkSvfFiles first.
 */
#include <gtest/gtest.h>

#include "programs/tarkon/svf/tests/SvfTestSupport.h"

namespace svftest {
namespace {

class Merge : public ::testing::Test {
protected:
    Merge() : engine(s.shell.context) {}
    std::string Part(const std::string& name, const std::string& text)
    {
        const std::string path = s.shell.folder.File(name);
        shelltest::WriteText(path, text);
        return path;
    }
    // Describes a part with a device of 6 instruction bits before it in the chain and 8 header
    // bits after it. The HDR length of 0 covers the form without data, "HDR 0;".
    static SequentialSvfEntry SvfEntry(const std::string& path)
    {
        SequentialSvfEntry e;
        e.kind = "SVF";
        e.path = path;
        e.frame.tirLength = 6;
        e.frame.tirPattern = "111111";
        e.frame.tdrLength = 1;
        e.frame.tdrPattern = "1";
        e.frame.hirLength = 8;
        e.frame.hirPattern = "11111111";
        e.frame.hdrLength = 0;
        return e;
    }

    CheckedSvfShell s;
    CGenerateSVFDlg engine;
    std::string out = s.shell.folder.File("chain.svf");
};

// The part holds forms that are easy to get wrong: an HIR statement whose semicolon is on the next
// line, and a remark containing "HDR 3;" that must stay as it is. FTDR comes out as TDR 0, and
// UTDR as a TDR that keeps its own length and data.
const char* const kPart = "! Program the device\r\n"
                          "// a remark\r\n"
                          "HDR 0;\r\n"
                          "HIR 0\r\n"
                          "\t;\r\n"
                          "FTDR 4 TDI(F);\r\n"
                          "UTDR 4 TDI(0);\r\n"
                          "SIR 8 TDI (E8); ! not HDR 3;\r\n"
                          "TIR 0;\r\n"
                          "TDR 0;\r\n";

TEST_F(Merge, RewritesTheFrameStatementsAndFramesTheFileWithItsStates)
{
    s.checkSvfFiles = false; // its part files hold the forms the merger rewrites
    engine.m_bWriteReset = 1;
    std::vector<SequentialSvfEntry> entries(4);
    // Only the SVF entry adds lines to the output; the JTAG entry and the empty one are passed
    // over without making the merge fail.
    entries[0].kind = "JTAG";
    entries[1] = SvfEntry(Part("U2.svf", kPart));
    // entries[2] stays empty: nothing is known of it.
    ASSERT_EQ(engine.MergeChainSVF(3, entries, out.c_str(), "! Header\n", 2, 1), 1);
    EXPECT_EQ(shelltest::ReadText(out), "! Header\r\n"
                                        "\r\nSTATE IDLE;\r\n"
                                        "! Program the device\r\n"
                                        "// a remark\r\n"
                                        "HDR 0;\r\n"
                                        "HIR 8 TDI(FF);\r\n"
                                        "TDR 0;\r\n"
                                        "TDR 4 TDI(0);\r\n\r\n"
                                        "SIR 8 TDI (E8); ! not HDR 3;\r\n"
                                        "TIR 6 TDI(3F);\r\n"
                                        "TDR 1 TDI(1);\r\n"
                                        "\r\nSTATE RESET;\r\n");
}

TEST_F(Merge, WithoutCommentsRemarksAndTheHeaderAreLeftOut)
{
    engine.m_bWriteComments = 0;
    // Only the // remark is dropped; a line starting with ! stays even with comments switched off,
    // while the header passed in is left out.
    std::vector<SequentialSvfEntry> entries = {SvfEntry(Part("U1.svf", "! kept\n// dropped\nSIR 8 TDI (E8);\n"))};
    ASSERT_EQ(engine.MergeChainSVF(1, entries, out.c_str(), "! Header\n", 1, 1), 1);
    EXPECT_EQ(shelltest::ReadText(out), "! kept\r\nSIR 8 TDI (E8);\r\n");
}

TEST_F(Merge, UnframedChainsAreAppendedWithoutHeaderOrStates)
{
    s.checkSvfFiles = false; // the output starts with a marker line
    // The marker must still be the first line afterwards, which shows that this merge adds to the
    // file instead of starting it anew.
    shelltest::WriteText(out, "ENABLE\r\n");
    engine.m_bSequentialEnableDisable = 0;
    // Reset is asked for, yet no STATE line is expected: with m_bSequentialEnableDisable at 0 the
    // chain gets no states of its own.
    engine.m_bWriteReset = 1;
    std::vector<SequentialSvfEntry> entries = {SvfEntry(Part("U1.svf", "SIR 8 TDI (E8);\n"))};
    ASSERT_EQ(engine.MergeChainSVF(1, entries, out.c_str(), "! Header\n", 2, 2), 1);
    EXPECT_EQ(shelltest::ReadText(out), "ENABLE\r\n\r\nSIR 8 TDI (E8);\r\n");
}

TEST_F(Merge, AMissingPartFileIsReportedAsUnopenable)
{
    s.checkSvfFiles = false; // a failed merge
    std::vector<SequentialSvfEntry> entries = {SvfEntry(s.shell.folder.File("missing.svf"))};
    EXPECT_EQ(engine.MergeChainSVF(1, entries, out.c_str(), nullptr, 1, 1), CGenerateSVFDlg::kCannotOpen);
    EXPECT_EQ(engine.MergeChainSVF(1, entries, s.shell.folder.File("no/such/dir.svf").c_str(), nullptr, 1, 1),
              CGenerateSVFDlg::kCannotOpen);
}

} // namespace
} // namespace svftest
