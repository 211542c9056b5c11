// Runs into files: the TKE 2.0 file and the SVF-like vector file of the
// boundary-scan script, the chain form over two flashes, and the head and
// tail lines as the options shape them. Goldens are rewritten with
// VECSCRIPT_UPDATE_GOLDENS=1.

#include <gmock/gmock.h>

#include <cstdlib>
#include <sstream>

#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"
#include "vecscript/tests/VecScriptTestUtil.h"

namespace vstest {
namespace {

using ::testing::HasSubstr;

void ExpectGolden(const std::string& name, const std::string& actual)
{
    const std::string path = Data(name);
    if (std::getenv("VECSCRIPT_UPDATE_GOLDENS"))
        svptest::WriteFile(path, actual);
    EXPECT_TRUE(svptest::ReadFile(path) == actual) << name << " differs from the file written";
}

class VectorFiles : public ::testing::Test {
protected:
    // A file run of the operation "Go" of a script of the test's own.
    Call GoCall(const std::string& script, const std::string& output)
    {
        svptest::WriteFile(dir.Path("s.svp"), script);
        Call call;
        call.script = dir.Path("s.svp");
        call.operation = "Go";
        call.live = false;
        call.output = dir.Path(output);
        return call;
    }

    svptest::ScratchDir dir{"vecscript", ::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(VectorFiles, TheTkeFileOfABoundaryScanRunMatchesItsGolden)
{
    Parsers parsers(FpgaBsdl());
    ASSERT_TRUE(parsers.ok);
    Call call;
    call.script = Data("bscan.svp");
    call.operation = "Verify ID";
    call.live = false;
    call.output = dir.Path("verify_id.tke");
    parsers.Into(call);
    ASSERT_EQ(RunScript(call), 0) << Error();
    const std::string tke = svptest::ReadFile(call.output);
    // The head: the signature and 30 bytes of settings when every length is below 128.
    ASSERT_GE(tke.size(), 38u);
    EXPECT_EQ(tke.substr(0, 8), "__TKE2.0");
    EXPECT_EQ(tke.substr(8, 3), std::string("\xF2\x19\xE8", 3));
    EXPECT_EQ(tke.substr(tke.size() - 4), std::string("\x10\x01\x7F\xFF", 4));
    ExpectGolden("bscan_verify_id.tke", tke);
}

TEST_F(VectorFiles, TheVectorFileOfABoundaryScanRunMatchesItsGolden)
{
    Parsers parsers(FpgaBsdl());
    ASSERT_TRUE(parsers.ok);
    Call call;
    call.script = Data("bscan.svp");
    call.operation = "Verify ID";
    call.live = false;
    call.quiet = false;
    call.output = dir.Path("verify_id.svf");
    call.head = "// Flash F1 behind FLASH_FPGA\n";
    parsers.Into(call);
    fnVgSetVendorID(0x5A);
    ASSERT_EQ(RunScript(call), 0) << Error();
    ExpectGolden("bscan_verify_id.svf", svptest::ReadFile(call.output));
}

TEST_F(VectorFiles, TheChainFormWritesEveryFlashOfTheChainIntoOneFile)
{
    const std::vector<uint8_t> first = Image(256, 11), second = Image(256, 12);
    WriteBytes(dir.Path("first.bin"), first);
    WriteBytes(dir.Path("second.bin"), second);
    XcfFlashChain chain;
    const struct {
        const std::vector<uint8_t>* image;
        const char* file;
        uint32_t size;
    } devices[] = {{&first, "first.bin", 8}, {&second, "second.bin", 2}};
    for (const auto& d : devices) {
        XcfFlashDevice* f = chain.NewDevice();
        f->SetAlgTemplate(Data("bridge_svf.svp").c_str());
        f->SetFile(dir.Path(d.file).c_str());
        f->SetOperation("Erase,Program,Verify");
        f->SetDeviceID(0x40);
        f->SetDeviceSize(d.size);
        f->SetDataSize(static_cast<uint32_t>(d.image->size()));
    }
    fnVgSetVendorID(0x5A);
    const std::string out = dir.Path("chain.svf");
    char empty[] = "";
    ASSERT_EQ(fnVecScript(&chain, out.c_str(), "", TARKON_BIN_DIR, "// two flashes\n", false, 0, empty, 0, empty, 0,
                          empty, 0, empty, 1, 0, 0, false, false),
              0)
        << Error();
    const std::string svf = svptest::ReadFile(out);
    EXPECT_THAT(svf, HasSubstr("SIR 8 TDI(38) ;"));
    EXPECT_THAT(svf, HasSubstr("SIR 8 TDI(3A) ;"));
    // One final state, after the last device.
    EXPECT_EQ(svf.find("STATE IDLE ;"), svf.rfind("STATE IDLE ;"));
    ExpectGolden("chain_two_flashes.svf", svf);
}

TEST_F(VectorFiles, AnEmptyChainWritesTheHeadAndTheFinalState)
{
    XcfFlashChain chain;
    const std::string out = dir.Path("empty.svf");
    char empty[] = "";
    ASSERT_EQ(fnVecScript(&chain, out.c_str(), "", TARKON_BIN_DIR, "// nothing\n", false, 0, empty, 0, empty, 0, empty,
                          0, empty, 0, 1, 0, false, false),
              0);
    EXPECT_EQ(svptest::ReadFile(out), "// nothing\nHDR\t0 ;\nHIR\t0 ;\nTDR\t0 ;\nTIR\t0 ;\nENDDR IDLE ;\n"
                                      "ENDIR IDLE ;\nFREQUENCY\t1.00e+006 HZ ;\nSTATE\tIDLE ;\nSTATE RESET ;\n");
}

struct HeaderCase {
    const char* name;
    int tir, tdr, hir, hdr;
    const char* hirData;
    const char* expected;
};

class HeaderLines : public VectorFiles, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderLines, CarryTheChainsLengthsAndFill)
{
    const HeaderCase& c = GetParam();
    svptest::WriteFile(dir.Path("s.svp"), "OPERATION Go;\nEND_OPERATION;\n");
    Call call;
    call.script = dir.Path("s.svp");
    call.operation = "Go";
    call.live = false;
    call.startReset = false;
    call.output = dir.Path("out.svf");
    call.tir = c.tir;
    call.tdr = c.tdr;
    call.hir = c.hir;
    call.hdr = c.hdr;
    call.hirData = c.hirData;
    ASSERT_EQ(RunScript(call), 0) << Error();
    EXPECT_THAT(svptest::ReadFile(call.output), HasSubstr(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Lengths, HeaderLines,
                         ::testing::Values(HeaderCase{"ZeroHdr", 0, 0, 0, 0, "", "HDR\t0 ;\n"},
                                           HeaderCase{"FiveHdrBitsOfZeros", 0, 0, 0, 5, "", "HDR\t5  TDI(00) ;\n"},
                                           HeaderCase{"EightTirBitsOfOnes", 8, 0, 0, 0, "", "TIR\t8  TDI(FF) ;\n"},
                                           HeaderCase{"HirWithItsData", 0, 0, 6, 0, "2A", "HIR\t6  TDI(2A) ;\n"}),
                         [](const ::testing::TestParamInfo<HeaderCase>& i) { return std::string(i.param.name); });

TEST_F(VectorFiles, AWemboScriptCountsOneHeaderBitMoreThanItWrites)
{
    const std::string script = dir.Path("Wembo_IP_flash.svp");
    svptest::WriteFile(script, "OPERATION Go;\nSDR 8 TDI(HDR+FF);\nEND_OPERATION;\n");
    Call call;
    call.script = script;
    call.operation = "Go";
    call.live = false;
    call.startReset = false;
    call.hdr = 2;
    call.output = dir.Path("out.svf");
    ASSERT_EQ(RunScript(call), 0) << Error();
    const std::string svf = svptest::ReadFile(call.output);
    EXPECT_THAT(svf, HasSubstr("HDR\t2  TDI(0) ;\n"));
    // The SDR item HDR counts 3 header bits.
    EXPECT_THAT(svf, HasSubstr("SDR 11 TDI(00FF) ;\n"));
}

// A poll delay above a second carries the 0x8000 flag in every TKE wait
// that names it, once: a second wait writes the same bytes as the first.
TEST_F(VectorFiles, TkeLoopDelaysAndWaitsCarryTheirCountsAndFlagTheLongDelay)
{
    svptest::WriteFile(dir.Path("s.svp"), "OPERATION Go;\nLOOP 3;\nLDELAY IDLE 5 TCK 1.5 SEC;\nEND_LOOP;\n"
                                          "DELAY 5 TCK;\nDELAY 5 TCK;\nEND_OPERATION;\n");
    Call call;
    call.script = dir.Path("s.svp");
    call.operation = "Go";
    call.live = false;
    call.output = dir.Path("delays.tke");
    ASSERT_EQ(RunScript(call), 0) << Error();
    const std::string tke = svptest::ReadFile(call.output);
    // 1500 + 0x8000 = 34268 in groups of seven bits, the lowest first.
    const std::string wait("\x1A\xDC\x8B\x02\x70", 5);
    const std::string loop = std::string("\x63\x03\x64\x10\x01\x1B\x05", 7) + wait;
    EXPECT_NE(tke.find(loop + wait + wait), std::string::npos);
}

TEST_F(VectorFiles, AnOutputFileThatDoesNotOpenFailsTheRun)
{
    Call call = GoCall("OPERATION Go;\nEND_OPERATION;\n", "no/such/dir/out.svf");
    EXPECT_EQ(RunScript(call), -1);
    EXPECT_EQ(Error(), "Error Opening Vector File : " + call.output);
}

TEST_F(VectorFiles, AVectorFileThatExistsKeepsItsTextAndTheRunGoesAfterIt)
{
    Call call = GoCall("OPERATION Go;\nSDR 8 TDI(A5);\nEND_OPERATION;\n", "both.svf");
    call.startReset = false;
    call.head = "// second run\n";
    svptest::WriteFile(call.output, "// first run\nSTATE IDLE ;\n");
    ASSERT_EQ(RunScript(call), 0) << Error();
    const std::string svf = svptest::ReadFile(call.output);
    EXPECT_EQ(svf.rfind("// first run\nSTATE IDLE ;\n// second run\nHDR\t0 ;\n", 0), 0u) << svf;
    EXPECT_THAT(svf, ::testing::EndsWith("SDR 8 TDI(A5) ;\nSTATE IDLE ;\n"));
}

// The signal-name heading comes before the first vector and again every
// 601 vector writes (each write begins its line with "// ").
TEST_F(VectorFiles, TheSignalHeadingComesBackEvery601VectorWrites)
{
    std::string script = "SIGNAL_DECL;\nout TMS;\nout TCK;\nSIGNAL_DECL_END;\nOPERATION Go;\n";
    for (int i = 0; i < 700; ++i)
        script += "STATE RESET;\nSTATE DRSHIFT;\n";
    Call call = GoCall(script + "END_OPERATION;\n", "heading.svf");
    call.quiet = false;
    call.startReset = false;
    ASSERT_EQ(RunScript(call), 0) << Error();
    std::istringstream in(svptest::ReadFile(call.output));
    std::vector<int> headingsAt; // the vector writes before each heading
    int vectors = 0;
    for (std::string line; std::getline(in, line);) {
        if (line == "// Signal Name and Order")
            headingsAt.push_back(vectors);
        else if (line.size() == 5 && line.rfind("// ", 0) == 0 && line.find_first_not_of("01X", 3) == std::string::npos)
            ++vectors;
    }
    ASSERT_GT(vectors, 1300);
    std::vector<int> expected;
    for (int at = 0; at < vectors; at += 601)
        expected.push_back(at);
    EXPECT_EQ(headingsAt, expected);
}

TEST_F(VectorFiles, ATkeRunThatFailsMidwayStillClosesItsFile)
{
    Call call = GoCall("OPERATION Go;\nSDR 8 TDI(FF);\nFROB 3;\nEND_OPERATION;\n", "early.tke");
    EXPECT_EQ(RunScript(call), -1);
    EXPECT_THAT(Error(), HasSubstr("Undeclared Signal or Invalid Keyword."));
    const std::string tke = svptest::ReadFile(call.output);
    ASSERT_GE(tke.size(), 12u);
    EXPECT_EQ(tke.substr(0, 8), "__TKE2.0");
    EXPECT_EQ(tke.substr(tke.size() - 4), std::string("\x10\x01\x7F\xFF", 4)) << "the tail is written";
}

} // namespace
} // namespace vstest
