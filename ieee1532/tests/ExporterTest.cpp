// The exporters: the SVF file, its line formatter, the file exporter's
// failures and the JTAG exporter's own faults.

#include <csignal>
#include <sys/resource.h>

#include <cstring>

#include "cable/CableLink.h"
#include "ieee1532/BsErrors.h"
#include "ieee1532/BsSvfExporter.h"
#include "ieee1532/ScanUnit.h"
#include "ieee1532/tests/LiveTestUtil.h"

namespace {

using namespace bstest;

std::string Crlf(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

BsBitString Bits(const char* text)
{
    return BsBitString(text, 2);
}

class Exporter : public UnitTest {
protected:
    // The file an SVF exporter writes for the states.
    std::string Svf(const std::vector<BsState>& states, bool extended = false, uint16_t width = 0)
    {
        const std::string file = Path("out.svf");
        {
            BsSvfExporter svf(file, extended, width, '0');
            svf.EnsureOpen();
            for (const BsState& s : states)
                svf.Export(s);
        }
        return ReadFile(file);
    }
    static BsState Capture(const char* expected, const char* mask, const char* read = "", const char* crc = "")
    {
        BsState s(Bits(expected), Bits(mask));
        s.SetOutputPair(Bits(read), Bits(std::string(std::strlen(read), '1').c_str()));
        s.SetCrcPair(Bits(crc), Bits(std::string(std::strlen(crc), '1').c_str()));
        return s;
    }
};

TEST_F(Exporter, EveryStatementOfTheStandardDialect)
{
    BsState sir(Bits("1011001110"), true);
    sir.SetComment("[0: ISC_ENABLE] ");
    const std::vector<BsState> states = {
        BsState(),
        sir,
        BsState(Bits("00000001"), false),
        BsState(BsBitString(), false),
        Capture("1010", "1111"),
        Capture("1010", "0011", "1100", "0110"),
        Capture("", "0011", "0000"),
        BsState(0, 0.0),
        BsState(1000, 0.0),
        BsState(0, 0.001),
    };
    const std::string expected =
        "! Ostravel Release 1.01\n\n"
        "\n\n! Initialize\n\nHDR\t0;\nHIR\t0;\nTDR\t0;\nTIR\t0;\nENDDR\tDRPAUSE;\nENDIR\tIRPAUSE;\n"
        "FREQUENCY\t1.00E+006 HZ;\nSTATE\tIDLE;\n\n"
        "\n! [0: ISC_ENABLE] \nSIR\t10\n\tTDI\t(2CE);\n"
        "SDR\t8\n\tTDI\t(01);\n"
        "SDR\t0\n\tTDI\t();\n"
        "SDR\t4\n\tTDI\t(0)\n\tTDO\t(A)\n\tMASK\t(F);\n" // every bit compared: an all-ones MASK
        "SDR\t4\n\tTDI\t(0)\n\tTDO\t(A)\n\tMASK\t(3);\n\t!CRC\t(6)\n\t!CMASK\t(F)\n\t!READ\t(C)\n\t!RMASK\t(F)\n"
        "SDR\t4\n\tTDI\t(0);\n\t!MASK\t(3)\n" // no TDO; all-zero READ: none
        "RUNTEST\tIDLE;\n"
        "RUNTEST\tIDLE\t1000 TCK;\n"
        "RUNTEST\tIDLE\t1.000000E-003 SEC;\n"
        "\n\n! This is the end of SVF file \n";
    EXPECT_EQ(Svf(states), Crlf(expected));
}

TEST_F(Exporter, TheExtendedDialectWritesReadAndCrcFieldsIntoTheStatement)
{
    const std::string svf = Svf({Capture("1010", "0011", "1100", "0110"), Capture("", "1111", "1")}, true);
    EXPECT_NE(svf.find(Crlf("SDR\t4\n\tTDI\t(0)\n\tTDO\t(A)\n\tMASK\t(3)\n\tCRC\t(6)\n\tCMASK\t(F)\n\tREAD\t(C)\n"
                            "\tRMASK\t(F);\n")),
              std::string::npos);
    EXPECT_NE(svf.find(Crlf("SDR\t4\n\tTDI\t(0)\n\tREAD\t(1)\n\tRMASK\t(1);\n")), std::string::npos);
}

TEST_F(Exporter, TheFormatterExpandsTabsAndWrapsUnderTheFirstCharacter)
{
    BsState comment(Bits("11101000"), true);
    comment.SetComment("[0: ISC_ENABLE] [1: ISC_ENABLE] ");
    const std::string svf = Svf({BsState(), comment, BsState(BsBitString(300, '1'), false)}, false, 80);
    std::vector<std::string> lines;
    std::istringstream in(svf);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l.substr(0, l.size() - (l.empty() || l.back() != '\r' ? 0 : 1)));
    EXPECT_TRUE(HasLine(lines, "HDR     0;"));
    EXPECT_TRUE(HasLine(lines, "! [0: ISC_ENABLE] "));
    EXPECT_TRUE(HasLine(lines, "! [1: ISC_ENABLE] "));
    EXPECT_TRUE(HasLine(lines, "        TDI     (" + std::string(63, 'F')));
    EXPECT_TRUE(HasLine(lines, std::string(16, ' ') + std::string(12, 'F') + ");"));
    for (const std::string& l : lines)
        EXPECT_LE(l.size(), 80u) << l;
    EXPECT_EQ(lines.back(), "! This is the end of SVF file ");
    // Widths up to 40 format at 40.
    const std::string narrow = Svf({BsState(BsBitString(100, '1'), false)}, false, 10);
    EXPECT_NE(narrow.find(Crlf("        TDI     (" + std::string(23, 'F') + "\n" + std::string(16, ' '))),
              std::string::npos);
}

TEST_F(Exporter, AnIllegalStateIsWrittenAndFailsTheRun)
{
    const std::string file = Path("bad.svf");
    BsSvfExporter svf(file, false, 0, '0');
    svf.EnsureOpen();
    BsState odd;
    odd.SetTypeForTest(static_cast<TypeOfState>(9));
    EXPECT_THROW(svf.Export(odd), BsErrorList);
    svf.EnsureClosed();
    EXPECT_NE(ReadFile(file).find("! ILLEGAL STATE\r\n"), std::string::npos);
    EXPECT_THROW(BsSvfExporter(file, false, 0, 'x'), BsErrorBadParameter);
    EXPECT_THROW(BsJtagExporter('2'), BsErrorBadParameter);
    EXPECT_THROW(BsJtagExporter('0', 0.0), BsErrorBadParameter);
    BsJtagExporter closed('0');
    EXPECT_THROW(closed.Export(BsState()), BsErrorNoContext);
}

TEST_F(Exporter, AFileThatCannotBeCreatedLeavesNoContextOpen)
{
    BsSvfExporter svf(Path("missing/dir/out.svf"), false, 0, '0');
    try {
        svf.EnsureOpen();
        FAIL() << "opened";
    } catch (const BsErrorList& list) {
        EXPECT_EQ(list.Messages().messages.back().Format(),
                  "Error: file exporter - " + Path("missing/dir/out.svf") + ": cannot write");
    }
    EXPECT_FALSE(svf.IsOpen());
    EXPECT_NO_THROW(BsMessageLog::Instance().Begin("next"));
    BsMessageLog::Instance().End();
}

TEST_F(Exporter, AWriteThatFailsAtTheEndFailsTheCallAndKeepsTheOldFile)
{
    const std::string file = Write("keep.svf", "old");
    IscChain chain;
    IscDeviceInfo d = Cpld(kProgram, Board("cpld1532_program.isc"));
    chain.PasteDevice(0, &d);
    chain.SetSVFFile(file.c_str());
    const std::string log = Path("run.log");
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto* handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int r = ProgramChain(0, &chain, log.c_str(), false);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(r, kScanUnitRunErrors);
    EXPECT_EQ(ReadFile(file), "old");
    EXPECT_TRUE(HasLine(Lines(log), "Error: file exporter - " + file + ": cannot write"));
}

TEST_F(Exporter, AJtagCloseThatCannotReachIdleEndsItsContextAndKeepsTheError)
{
    fnSetCable("");
    PrepareCable();
    BsJtagExporter jtag('0');
    jtag.EnsureOpen();
    fnSetProtocol(ISP_PROTOCOL); // the older protocol has no Run-Test/Idle
    ASSERT_LT(fnJumpState(IDLE), 0);
    try {
        jtag.EnsureClosed();
        FAIL() << "closed";
    } catch (const BsErrorList& list) {
        EXPECT_EQ(list.Messages().messages.back().Format(), "Error: jtag exporter: jump to RUN_TEST_IDLE");
    }
    EXPECT_FALSE(jtag.IsOpen());
    EXPECT_EQ(BsMessageLog::Instance().Depth(), 0u);
    EXPECT_NO_THROW(jtag.EnsureClosed()); // nothing more to close
    PrepareCable();
}

} // namespace
